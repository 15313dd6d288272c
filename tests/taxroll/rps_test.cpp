// The tax-roll table service, its dialog and the viewer.
#include "controls/TulnXPButton.h"
#include "fixture.h"
#include "parcels/taxroll.h"
#include "dialogs/dialogkit.h"

#include <QFile>
#include <QLabel>
#include <QScrollBar>
#include <QTreeView>

using RpsTest = TaxRollTest;

namespace {
QString args[11];
QString* a = args;
void setArgs(std::initializer_list<const char*> values) {
  int i = 0;
  for (const char* v : values) args[i++] = QString::fromLatin1(v);
}
bool add(rps* t) { return t->RPSSBLAdd(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10]); }
bool update(rps* t) { return t->RPSSBLUpdate2(a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10]); }
}  // namespace

TEST_F(RpsTest, AddLookupAndRewrite) {
  rps* t = rps::instance();
  t->box(4)->setText("untouched");
  QString key = "12-0-0-1-23-0-0-0";
  EXPECT_FALSE(t->RPSSBLExists(key));  // empty table
  EXPECT_EQ(t->box(4)->text(), "untouched");

  setArgs({"12345-1-0-123456-123456-1234-5678-0", "", "", "", "1", "2", "", "", "", "", ""});
  ASSERT_TRUE(add(t));
  EXPECT_FALSE(dialogAnswer);
  EXPECT_EQ(args[1], "?");  // the prepared values come back
  auto r = rows("rps.mdb", "SELECT RSSBL, RASSOC, RCONTACT, RLOCN1, RADDR1, RMAP, FLAG, TSTAMP FROM RPS");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0][0].toString(), "12345.1-123456-12345");  // printable key cut to 20
  EXPECT_EQ(r[0][1].toString(), "?");
  EXPECT_EQ(r[0][2].toString(), "?");
  EXPECT_EQ(r[0][3].toString(), "?");
  EXPECT_EQ(r[0][4].toString(), "");
  EXPECT_EQ(r[0][5].toString(), "");
  EXPECT_EQ(r[0][7].toString(), "2008-11-12 10:30:00");

  setArgs({"12-0-0-1-23-0-0-0", "Contact", "Owner", "1 Main St", "", "", "PO Box 1", "", "", "note", "F"});
  ASSERT_TRUE(add(t));
  setArgs({"12-0-0-1-23-0-0-0", "Contact", "Owner", "1 Main St", "", "", "PO Box 1", "", "", "", ""});
  EXPECT_FALSE(add(t));  // the key has its row already
  EXPECT_TRUE(dialogAnswer);
  EXPECT_EQ(count("rps.mdb", "RPS"), 2);

  key = "12-0-0-1-23-0-0-0";
  key = key.toLower();
  ASSERT_TRUE(t->RPSSBLExists(key));
  EXPECT_EQ(key, "12-0-0-1-23-0-0-0");
  EXPECT_EQ(t->box(4)->text(), "Contact");
  EXPECT_EQ(t->box(5)->text(), "1 Main St");
  EXPECT_EQ(t->box(6)->text(), "PO Box 1");
  EXPECT_EQ(t->box(11)->text(), "note");
  EXPECT_EQ(t->box(12)->text(), "");
  EXPECT_EQ(t->box(13)->text(), "F");

  setFixedClock(QDateTime(QDate(2010, 2, 3), QTime(4, 5, 6)));
  setArgs({"12-0-0-1-23-0-0-0", "New Contact", "New Owner", "", "", "", "", "", "", "", ""});
  ASSERT_TRUE(update(t));
  r = rows("rps.mdb", "SELECT RCONTACT, RLOCN1, RNOTES, TSTAMP FROM RPS WHERE RSBLF = '12-0-0-1-23-0-0-0'");
  EXPECT_EQ(r[0][0].toString(), "New Contact");
  EXPECT_EQ(r[0][1].toString(), "?");
  EXPECT_EQ(r[0][2].toString(), "");
  EXPECT_EQ(r[0][3].toString(), "2010-02-03 04:05:06");

  // A failed lookup leaves no row to rewrite.
  EXPECT_FALSE(t->RPSSBLExists(QString("99-0-0-1-1-0-0-0")));
  EXPECT_FALSE(update(t));
  EXPECT_TRUE(dialogAnswer);
}

// Two workstations rewrite one tax parcel: the later rewrite of the row as first read is refused.
TEST_F(RpsTest, ARewriteOfARowChangedElsewhereIsRefusedUntilLookedUpAgain) {
  rps* t = rps::instance();
  setArgs({"12-0-0-1-23-0-0-0", "Contact", "Owner", "1 Main St", "", "", "PO Box 1", "", "", "", ""});
  ASSERT_TRUE(add(t));
  auto other = db::Connection::open(data("rps.mdb"));
  ASSERT_TRUE(other);
  const auto contact = [&] { return other->scalar("SELECT RCONTACT FROM RPS").toString(); };
  for (const bool lookedUp : {false, true}) {  // right after the add, and after a lookup
    SCOPED_TRACE(lookedUp ? "looked up" : "added");
    if (lookedUp) {
      ASSERT_TRUE(t->RPSSBLExists(QString("12-0-0-1-23-0-0-0")));
    }
    ASSERT_TRUE(other->execute("UPDATE RPS SET RCONTACT = 'Theirs'"));
    for (int attempt = 1; attempt <= 2; ++attempt) {
      setArgs({"12-0-0-1-23-0-0-0", "Mine", "Owner", "1 Main St", "", "", "PO Box 1", "", "", "", ""});
      EXPECT_FALSE(update(t)) << attempt;
      EXPECT_TRUE(dialogAnswer);
      EXPECT_EQ(t->lastError(), db::kChangedElsewhere);
      EXPECT_EQ(args[1], "Mine");
      EXPECT_EQ(contact(), "Theirs");
    }
    ASSERT_TRUE(t->RPSSBLExists(QString("12-0-0-1-23-0-0-0")));
    EXPECT_EQ(t->box(4)->text(), "Theirs");
    for (const char* mine : {"Mine", "Mine again"}) {
      setArgs({"12-0-0-1-23-0-0-0", mine, "Owner", "1 Main St", "", "", "PO Box 1", "", "", "", ""});
      ASSERT_TRUE(update(t)) << t->lastError().toStdString();
      EXPECT_EQ(contact(), mine);
    }
  }
  // Deleted on the other workstation: the rewrite says so and writes nothing back.
  ASSERT_TRUE(other->execute("DELETE FROM RPS"));
  setArgs({"12-0-0-1-23-0-0-0", "Mine once more", "Owner", "1 Main St", "", "", "PO Box 1", "", "", "", ""});
  EXPECT_FALSE(update(t));
  EXPECT_EQ(t->lastError(), "The tax parcel 12-0-0-1-23-0-0-0 is no longer in the table.");
  EXPECT_EQ(other->scalar("SELECT COUNT(*) FROM RPS").toInt(), 0);
}

// The rewrite is checked against every column it was read with, the last one too, and
// texts exactly: a change elsewhere of letter case only is a change.
TEST_F(RpsTest, AChangeElsewhereInAnyReadColumnIsNotWrittenOver) {
  rps* t = rps::instance();
  auto other = db::Connection::open(data("rps.mdb"));
  ASSERT_TRUE(other);
  const struct {
    const char* column;
    const char* theirs;
  } changes[] = {{"FLAG", "X"}, {"RNOTES", "their note"}, {"RASSOC", "OWNER"}};
  for (const auto& c : changes) {
    SCOPED_TRACE(c.column);
    ASSERT_TRUE(other->execute("DELETE FROM RPS"));
    setArgs({"12-0-0-1-23-0-0-0", "Contact", "Owner", "1 Main St", "", "", "PO Box 1", "", "", "note", "F"});
    ASSERT_TRUE(add(t));
    ASSERT_TRUE(t->RPSSBLExists(QString("12-0-0-1-23-0-0-0")));
    ASSERT_TRUE(other->execute(QString("UPDATE RPS SET %1 = ?").arg(c.column), {c.theirs}));
    setArgs({"12-0-0-1-23-0-0-0", "Mine", "Owner", "1 Main St", "", "", "PO Box 1", "", "", "note", "F"});
    EXPECT_FALSE(update(t));
    EXPECT_EQ(t->lastError(), db::kChangedElsewhere);
    EXPECT_EQ(other->scalar(QString("SELECT %1 || '/' || RCONTACT FROM RPS").arg(c.column)).toString(),
              QString(c.theirs) + "/Contact");
  }
}

TEST_F(RpsTest, StripMe) {
  struct Case {
    QString in, out, result;
  } cases[] = {{"\"abc\"", "abc", "abc"}, {"\" \"", " ", "?"}, {" \"x\" ", " \"x\" ", " \"x\" "}, {"", "", "?"}};
  for (auto& c : cases) {
    QString t = c.in;
    EXPECT_EQ(rps::StripMe(t), c.result);
    EXPECT_EQ(t, c.out);
  }
}

TEST_F(RpsTest, ViewerListsTheTable) {
  viewRPS* v = viewRPS::instance();  // nothing imported: headings only
  EXPECT_EQ(v->list()->model()->columnCount(), 5);
  EXPECT_EQ(v->list()->model()->rowCount(), 0);
  EXPECT_EQ(v->list()->model()->headerData(4, Qt::Horizontal).toString(), " Address ");
  EXPECT_EQ(v->recordsLabel()->text(), "");
  EXPECT_EQ(v->entriesLabel()->text(), "");
  viewRPS::unload();

  rps* t = rps::instance();
  for (const char* k : {"3-0-0-1-1-0-0-0", "1-0-0-1-1-0-0-0", "2-0-0-1-1-0-0-0"}) {
    setArgs({k, "C", "", "Site", "", "", "Addr", "", "", "", ""});
    ASSERT_TRUE(add(t));
  }
  v = viewRPS::instance();
  auto* m = v->list()->model();
  ASSERT_EQ(m->rowCount(), 3);
  EXPECT_EQ(m->index(0, 0).data().toString(), "3-1-1");  // table order
  EXPECT_EQ(m->index(2, 0).data().toString(), "2-1-1");
  EXPECT_EQ(m->index(0, 1).data().toString(), "?");
  EXPECT_EQ(m->index(0, 2).data().toString(), "Site");
  EXPECT_EQ(m->index(0, 3).data().toString(), "C");
  EXPECT_EQ(m->index(0, 4).data().toString(), "Addr");
  EXPECT_EQ(v->recordsLabel()->text(), "3 records");
  EXPECT_EQ(v->entriesLabel()->text(), "3 entries.");
  EXPECT_EQ(lookupListColumnCount, 5);
  EXPECT_EQ(lookupListColumnCaptions[1], " S-B-L ");
  EXPECT_EQ(lookupListColumnWidths[5], 3200);
  EXPECT_EQ(v->list()->columnWidth(1), dialogkit::px(2200));
  viewRPS::unload();

  // A long address is shown whole; the list scrolls sideways to it.
  const char* longAddress = "PO BOX 12345, 1200 OLD KINGS HIGHWAY NORTH, SPRINGFIELD CENTER NY 12345-6789";
  setArgs({"4-0-0-1-1-0-0-0", "C", "", "Site", "", "", longAddress, "", "", "", ""});
  ASSERT_TRUE(add(t));
  v = viewRPS::instance();
  v->show();
  testsupport::processEvents(20);
  EXPECT_GE(v->list()->columnWidth(4), v->list()->fontMetrics().horizontalAdvance(longAddress));
  EXPECT_GT(v->list()->horizontalScrollBar()->maximum(), 0);
  viewRPS::unload();

  // The dashboard's command shows it modal; "Continue" closes it.
  bool seen = false;
  testsupport::onNextModal([&](QWidget* w) {
    seen = w->objectName() == "viewRPS";
    w->findChild<TulnXPButton*>("iContinue")->click();
  });
  ViewImportedParcels();
  EXPECT_TRUE(seen);
}

TEST_F(RpsTest, CustomImport) {
  ImportTaxParcels();
  ASSERT_TRUE(rps::existing()->isVisible());
  rps::existing()->findChild<TulnXPButton*>("iCustom")->click();
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.texts()[0],
            "There is no custom import module in your Tamro program.\nContact Tamro if you need a custom import "
            "solution.");
  EXPECT_EQ(boxes.calls()[0].style, 0);
  ASSERT_TRUE(rps::existing() && rps::existing()->isVisible());

  const QString marker = folders.path("custom-ran");
  const QString program = QDir(folders.program()).filePath("custom");
  QFile script(program);
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  script.write(("#!/bin/sh\ntouch '" + marker + "'\n").toUtf8());
  script.close();
  QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // Reached by anyone but the administrator, it starts nothing.
  isAdmin = false;
  boxes.clear();
  CustomImport();
  EXPECT_EQ(boxes.texts(), QStringList{"Only an administrator can start a custom import."});
  testsupport::processEvents(100);
  EXPECT_FALSE(QFile::exists(marker));
  isAdmin = true;
  boxes.clear();
  CustomImport();
  flush();
  EXPECT_FALSE(rps::exists());
  EXPECT_TRUE(boxes.calls().empty());
  for (int i = 0; i < 200 && !QFile::exists(marker); ++i) testsupport::processEvents(10);
  EXPECT_TRUE(QFile::exists(marker));
}

TEST_F(RpsTest, CancellingTheFileDialogEndsTheImport) {
  ImportTaxParcels();
  testsupport::onNextModal([](QWidget* w) { static_cast<QDialog*>(w)->reject(); });
  dialogAnswer = false;
  rps::existing()->proceedToImport();
  flush();
  EXPECT_TRUE(dialogAnswer);
  EXPECT_FALSE(rps::exists());
  EXPECT_FALSE(rpsimport::exists());
}

TEST_F(RpsTest, CancelButtons) {
  ImportTaxParcels();
  rps::existing()->findChild<TulnXPButton*>("iCancel")->click();
  flush();
  EXPECT_TRUE(dialogAnswer);
  EXPECT_FALSE(rps::exists());

  rollgen::Options o;
  o.records = 3;
  rpsimport* w = analyse(roll(o));
  dialogAnswer = false;
  w->findChild<TulnXPButton*>("iCancel")->click();
  flush();
  EXPECT_TRUE(dialogAnswer);
  EXPECT_FALSE(rpsimport::exists());
  EXPECT_EQ(count("rps.mdb", "RPS"), 0);
}
