// The parcel finders: searching, the list they show, and the pick written into the
// calling window.
#include "controls/TulnXPButton.h"
#include "fixture.h"
#include "parcels/adloc.h"
#include "parcels/mdb.h"
#include "parcels/rps.h"
#include "parcels/rpsloc.h"
#include "parcels/sblloc.h"
#include "platform/db/connection.h"
#include "common/mainfrm.h"
#include "support/support.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

using finderstest::FakeCaller;
using finderstest::seedParcels;
using testsupport::MsgBoxScript;
using testsupport::TempFolders;

// Each test works on two databases in temporary folders: the parcel table, seeded in SetUp, and
// the tax roll, which starts empty and is filled by addRoll. A test sets the criteria on a finder,
// calls search(), reads the list through column(), and may call pickRow() to write into a
// FakeCaller. The finders are single instances steered by globals such as parcelDbPath,
// activeFormCode and dialogAnswer, so a test sets those it depends on.
struct Finders : ::testing::Test {
  // Declared first and so destroyed last: the connections below let go of their files before the
  // folders go.
  TempFolders folders;
  MsgBoxScript boxes;
  std::shared_ptr<db::Connection> sbl, roll;

  void SetUp() override {
    // Set anew for every test, because the folder changes and one test points it at a missing
    // file.
    parcelDbPath = folders.data() + "/sbl.mdb";
    sbl = db::Connection::open(parcelDbPath);
    roll = db::Connection::open(folders.data() + "/rps.mdb");
    ASSERT_TRUE(sbl && roll);
    seedParcels(*sbl);
  }
  // The single instances would otherwise carry their rows and texts into the next test, whose
  // databases lie elsewhere. Unloading also covers finders that the test left open.
  void TearDown() override {
    adloc::unload();
    sblloc::unload();
    rpsloc::unload();
    rps::unload();
    mdb::unload();
  }
  // The key is the full eight-part form, "12-0-0-1-23-0-0-0", and printable the short one,
  // "12-1-23". Both are stored, so a test must pass a matching pair.
  void addRoll(const char* key, const char* printable, const char* assoc, const char* contact, const char* location,
               const char* address) {
    ASSERT_TRUE(roll->execute("INSERT INTO RPS (RSBLF, RSSBL, RASSOC, RCONTACT, RLOCN1, RADDR1) VALUES (?,?,?,?,?,?)",
                              {key, printable, assoc, contact, location, address}));
  }
  // Reads the cells as text from the finder, so the hidden key column 0 can be checked like the
  // others.
  static QStringList column(const ParcelFinder* f, int c) {
    QStringList out;
    for (int r = 0; r < f->rowCount(); ++r) out << f->cellText(r, c);
    return out;
  }
};

// The text is trimmed and found anywhere in the location, whatever its case, so "  oak " finds
// both OAKWOOD and OAK. Column 0 keeps the full key for the pick, while column 1 shows it without
// its zero parts: "1-0-0-10-5-0-0-0" becomes "1-10-5".
TEST_F(Finders, LocationSearchListsMatchesByKey) {
  adloc* f = adloc::instance();
  f->show();
  EXPECT_FALSE(f->isExpanded());
  f->Text1->setText("  oak ");
  f->search();
  EXPECT_EQ(f->matchCount, 2);
  EXPECT_EQ(f->Label5->text(), " 2");
  EXPECT_TRUE(f->isExpanded());
  EXPECT_EQ(column(f, 0), QStringList({"1-0-0-10-5-0-0-0", "12-0-0-1-23-0-0-0"}));
  EXPECT_EQ(column(f, 1), QStringList({"1-10-5", "12-1-23"}));
  EXPECT_EQ(column(f, 2), QStringList({"77 OAKWOOD DR", "14 OAK ST"}));
  EXPECT_EQ(column(f, 3), QStringList({"--", "SMITH JOHN"}));  // Null shows "--"
  EXPECT_EQ(column(f, 4), QStringList({"2007-3", "2008-01"}));
  EXPECT_TRUE(f->ListView1->isColumnHidden(0));
  EXPECT_EQ(f->ListView1->model()->headerData(2, Qt::Horizontal).toString(), " Location ");
  EXPECT_TRUE(boxes.calls().empty());
}

// Quotes and the LIKE wildcards count as plain characters. As a wildcard, "50%" would also find
// "500 LOT RD", and the underscore in "0_L" would match the blank in that same location.
TEST_F(Finders, SearchTextsAreTakenLiterally) {
  const struct {
    const char* text;
    QStringList locations;
  } cases[] = {
      {"O'Brien", {"9 O'BRIEN LN"}},
      {"50%", {"50% LOT RD"}},
      {"0_L", {}},
      {"' OR 1=1 --", {}},
  };
  adloc* f = adloc::instance();
  for (const auto& c : cases) {
    f->Text1->setText(c.text);
    f->search();
    EXPECT_EQ(column(f, 2), c.locations) << c.text;
  }
  EXPECT_TRUE(boxes.calls().empty());  // the location finder has no no-match message
  // A search that ran sets dialogAnswer even when it found nothing; a blank one leaves it alone.
  EXPECT_TRUE(dialogAnswer);
  EXPECT_EQ(f->Label5->text(), "0");
  EXPECT_FALSE(f->isExpanded());
}

TEST_F(Finders, BlankSearchChangesNothing) {
  adloc* f = adloc::instance();
  f->Text1->setText("MAIN");
  f->search();
  ASSERT_EQ(f->rowCount(), 2);
  const auto query = f->finderQuery.params;
  // Cleared after the first search, so that a blank search which set it again would show.
  dialogAnswer = false;
  f->Text1->setText("   ");
  f->search();
  EXPECT_EQ(f->rowCount(), 2);
  EXPECT_EQ(f->Label5->text(), " 2");
  EXPECT_EQ(f->finderQuery.params, query);
  EXPECT_FALSE(dialogAnswer);

  // With all key boxes empty this finder also stops before searching. Its no-match message
  // therefore stays away, although the list is empty.
  sblloc* k = sblloc::instance();
  k->search();
  EXPECT_EQ(k->rowCount(), 0);
  EXPECT_TRUE(boxes.calls().empty());
}

// The flags are applied in turn and a later one replaces the colour: FAILED wins over OTHER, and
// VIOL over FAILED. In FAILED, 1 gives yellow and 2 magenta, so the parcel with OTHER 1 and FAILED
// 2 ends up magenta.
TEST_F(Finders, FlaggedKeysAreBoldAndColouredLastFlagWins) {
  adloc* f = adloc::instance();
  f->Text1->setText(" ");
  f->Text1->setText("R");  // every location with an R
  f->search();
  QMap<QString, QColor> colours;
  // Collected by location, so these checks do not depend on the order of the rows.
  for (int r = 0; r < f->rowCount(); ++r) colours[f->cellText(r, 2)] = f->keyColour(r);
  EXPECT_EQ(colours["500 LOT RD"], QColor(255, 0, 0));       // violation and complaint: red
  EXPECT_EQ(colours["77 OAKWOOD DR"], QColor(255, 0, 255));  // complaint and other: magenta
  EXPECT_FALSE(colours["50% LOT RD"].isValid());             // Null flags: plain
  EXPECT_FALSE(colours["9 O'BRIEN LN"].isValid());
  f->Text1->setText("MAIN");
  f->search();
  EXPECT_EQ(f->keyColour(0), QColor(255, 255, 0));  // failed inspection
  EXPECT_EQ(f->keyColour(1), QColor(0, 255, 0));    // other
  // Only the key cell in column 1 carries the bold font and the colour; the location beside it has
  // no colour of its own.
  const QModelIndex key = f->ListView1->model()->index(0, 1);
  EXPECT_TRUE(key.data(Qt::FontRole).value<QFont>().bold());
  EXPECT_EQ(key.data(Qt::ForegroundRole).value<QColor>(), QColor(255, 255, 0));
  EXPECT_FALSE(f->ListView1->model()->index(0, 2).data(Qt::ForegroundRole).isValid());
}

TEST_F(Finders, KeyFinderSearchesThePartialKey) {
  sblloc* f = sblloc::instance();
  f->show();
  f->keyBox(2)->setText("12");
  f->keyBox(3)->setText("1");
  f->search();
  // Box 2 stands for three parts of the key, so "12" is padded to "12-0-0" before the "1" of box 3
  // follows. The other parcel beginning with 12 has the key "12-3-0-1-2-4-0-0" and does not match.
  EXPECT_EQ(f->finderQuery.params, QVariantList({"%12-0-0-1%"}));
  EXPECT_EQ(column(f, 1), QStringList({"12-1-23"}));
  EXPECT_EQ(column(f, 2), QStringList({"14 OAK ST"}));
  EXPECT_EQ(f->ListView1->model()->columnCount(), 3);

  // Box 3 still holds "1", so the search is for 99 and 1 together. Finding nothing empties the
  // list, folds the window up again and, unlike in the location finder, shows a message.
  f->keyBox(2)->setText("99");
  f->search();
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].text, "No matching SBL found.");
  EXPECT_EQ(boxes.calls()[0].style, vb::vbOKOnly);
  EXPECT_EQ(f->rowCount(), 0);
  EXPECT_EQ(f->Label5->text(), "0");
  EXPECT_TRUE(dialogAnswer);
  EXPECT_FALSE(f->isExpanded());
}

// A filled box adds one condition and one parameter; an empty box adds neither. AND appears only
// between two conditions, so a single criterion must leave it out.
TEST_F(Finders, TaxRollLocatorJoinsOnlyTheGivenCriteria) {
  addRoll("12-0-0-1-23-0-0-0", "12-1-23", "SMITH JOHN", "JOHN SMITH", "14 OAK ST", "PO BOX 5");
  addRoll("7-0-0-1-1-0-0-0", "7-1-1", "O'NEIL PAT", "PAT O'NEIL", "1 ELM ST", "1 ELM ST");
  rpsloc* f = rpsloc::instance();
  f->Text2->setText("o'neil");
  f->search();
  EXPECT_EQ(f->finderQuery.params.size(), 1);
  EXPECT_FALSE(f->finderQuery.sql.contains("AND"));
  EXPECT_TRUE(f->finderQuery.sql.contains("RASSOC LIKE"));
  EXPECT_EQ(column(f, 1), QStringList({"7-1-1"}));
  EXPECT_EQ(column(f, 3), QStringList({"PAT O'NEIL"}));

  // Text2 still holds the name. OAK and O'NEIL each occur in the roll but never in the same row,
  // which gives the no-match message.
  f->Text1->setText("OAK");
  f->search();
  EXPECT_TRUE(f->finderQuery.sql.contains("RLOCN1 LIKE ? ESCAPE '!' AND RASSOC LIKE ?"));
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].text, "No matches found.");

  // Clearing the box removes its condition altogether, and the OAK row is found again.
  f->Text2->clear();
  f->search();
  EXPECT_EQ(column(f, 2), QStringList({"14 OAK ST"}));
}

// Both callers are open the whole time and start with "old" in their boxes, so activeFormCode
// alone decides where a pick goes. Each round must reach the window it names.
TEST_F(Finders, PickGoesToTheWindowActivatedLast) {
  FakeCaller caseWindow("ZPermits", {"Text1(12)", "Text1(13)", "Text1(7)"});
  FakeCaller adjacent("adjfrm", {"Text5", "Text8", "Text1(7)"});
  for (int code : {kAdjacentWindow, kCaseWindow}) {
    activeFormCode = code;
    adloc* f = adloc::instance();
    f->show();
    // "OAK ST" leaves out OAKWOOD, so row 0 is the only row and the expected owner is certain.
    f->Text1->setText("OAK ST");
    f->search();
    ASSERT_EQ(f->rowCount(), 1);
    QPointer<adloc> guard(f);
    f->pickRow(0);
    EXPECT_FALSE(f->isVisible());
    // Delivers the pending deletion, so the next round's instance() creates a new finder.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(guard.isNull());
  }
  for (FakeCaller* w : {&caseWindow, &adjacent}) {
    EXPECT_EQ(w->keyBoxes(), QStringList({"12", "1", "23", "", ""}));
    EXPECT_EQ(w->texts(), QStringList({"SMITH JOHN", "PO BOX 5", "14 OAK ST"}));
  }
  // The criterion uses the full stored key, not the short form shown in the list.
  EXPECT_EQ(findCriteria, "[SBLF] = '12-0-0-1-23-0-0-0'");
}

TEST_F(Finders, PickEmptiesTheBoxesThatHaveNothing) {
  FakeCaller caseWindow("ZPermits", {"Text1(12)", "Text1(13)", "Text1(7)"});
  activeFormCode = kCaseWindow;
  sblloc* f = sblloc::instance();
  // The point separates parts of the key: "12.3" searches for 12-3-0, and the pick writes it back
  // in the same form. The remaining parts 1, 2 and 4 go to boxes of their own, and a zero part
  // leaves its box empty.
  f->keyBox(2)->setText("12.3");
  f->search();
  ASSERT_EQ(f->rowCount(), 1);
  f->pickRow(0);  // MAILING and PERMIT are Null
  EXPECT_EQ(caseWindow.keyBoxes(), QStringList({"12.3", "1", "2", "4", ""}));
  EXPECT_EQ(caseWindow.texts(), QStringList({"O'BRIEN MARY", "", "9 O'BRIEN LN"}));

  // A parcel deleted between search and pick: the key is still written, the rest emptied.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  f = sblloc::instance();
  f->keyBox(2)->setText("5");
  f->keyBox(3)->setText("1");
  f->search();
  ASSERT_EQ(f->rowCount(), 1);
  EXPECT_EQ(f->cellText(0, 1), "5-1-1");  // the row as the user saw it
  // The list keeps its row, but the pick reads owner, mailing and location from the table again.
  // The key boxes come from the row's key and are filled even though the parcel is gone.
  ASSERT_TRUE(sbl->execute("DELETE FROM SBL WHERE SBLF = ?", {"5-0-0-1-1-0-0-0"}));
  f->pickRow(0);
  EXPECT_EQ(caseWindow.keyBoxes(), QStringList({"5", "1", "1", "", ""}));
  EXPECT_EQ(caseWindow.texts(), QStringList({"", "", ""}));
}

// The dashboard takes no picks, and the case window's code has no open window behind it. The open
// adjacent window must not be used as a substitute, so its boxes keep "old".
TEST_F(Finders, PickForNoOpenCallerWritesNothingAndCloses) {
  FakeCaller adjacent("adjfrm", {"Text5", "Text8", "Text1(7)"});
  for (int code : {kDashboard, kCaseWindow}) {  // the case window is not open
    activeFormCode = code;
    adloc* f = adloc::instance();
    f->show();
    f->Text1->setText("MAIN");
    f->search();
    f->pickRow(0);
    EXPECT_FALSE(f->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_EQ(adjacent.texts(), QStringList({"old", "old", "old"}));
}

// The same parcel is in both databases under different names. "JOHN SMITH" shows that the owner
// comes from the roll's RCONTACT, not from RASSOC or the parcel table, which both have "SMITH
// JOHN".
TEST_F(Finders, TaxRollPickTakesTheRollRow) {
  addRoll("12-0-0-1-23-0-0-0", "12-1-23", "SMITH JOHN", "JOHN SMITH", "14 OAK ST", "PO BOX 5");
  FakeCaller adjacent("adjfrm", {"Text5", "Text8", "Text1(7)"});
  activeFormCode = kAdjacentWindow;
  rpsloc* f = rpsloc::instance();
  f->show();  // modeless, as from the case window's menu
  f->Text1->setText("oak");
  f->search();
  ASSERT_EQ(f->rowCount(), 1);
  f->pickRow(0);
  EXPECT_EQ(adjacent.keyBoxes(), QStringList({"12", "1", "23", "", ""}));
  EXPECT_EQ(adjacent.texts(), QStringList({"JOHN SMITH", "PO BOX 5", "14 OAK ST"}));
  EXPECT_FALSE(rps::exists());  // the tax-roll service is closed with the locator
  EXPECT_FALSE(f->isVisible());
}

// Row 0 of an empty list and row -1, meaning no selection, are both ignored, and the finder stays
// open for another search.
TEST_F(Finders, NothingToPickDoesNothing) {
  adloc* f = adloc::instance();
  f->show();
  f->pickRow(0);
  f->pickRow(-1);
  EXPECT_TRUE(f->isVisible());
}

TEST_F(Finders, CancelClosesWithoutWriting) {
  FakeCaller caseWindow("ZPermits", {"Text1(12)", "Text1(13)", "Text1(7)"});
  adloc* f = adloc::instance();
  f->show();
  f->Text1->setText("OAK");
  // A match is listed before Cancel, so the untouched boxes show that searching alone writes
  // nothing.
  f->search();
  f->cancel();
  EXPECT_FALSE(f->isVisible());
  EXPECT_EQ(caseWindow.texts(), QStringList({"old", "old", "old"}));
}

// The location finder keeps quiet about no matches but not about a database it cannot open. The
// list and the count are left as after an empty result.
TEST_F(Finders, AFailedSearchIsReported) {
  parcelDbPath = folders.data() + "/missing.mdb";
  adloc* f = adloc::instance();
  f->Text1->setText("OAK");
  f->search();
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_TRUE(boxes.calls()[0].text.startsWith("The search could not be run:"));
  EXPECT_EQ(f->rowCount(), 0);
  EXPECT_EQ(f->Label5->text(), "0");
}

TEST_F(Finders, WindowsAsLaidOut) {
  const struct {
    ParcelFinder* f;
    const char *name, *caption;
    int collapsed, expanded;
  } cases[] = {
      {adloc::instance(), "adloc", "    Address Locator", 1950, 5775},
      {sblloc::instance(), "sblloc", "    S-B-L Locator", 2175, 5460},
      {rpsloc::instance(), "rpsloc", "    Tax Parcel Locator", 2250, 5850},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.f->objectName(), c.name);
    EXPECT_EQ(c.f->windowTitle(), c.caption);
    // No search has run, so the windows have their collapsed height: for adloc (1950 - 450) / 15 =
    // 100 pixels, for sblloc 115 and for rpsloc 120.
    EXPECT_EQ(c.f->height(), (c.collapsed - 450) / 15);
  }
  EXPECT_EQ(sblloc::instance()->keyBox(2)->maxLength(), 6);
  EXPECT_EQ(sblloc::instance()->keyBox(4)->toolTip(), " Lot");
  EXPECT_EQ(adloc::instance()->Text1->maxLength(), 26);
  EXPECT_EQ(adloc::instance()->iLook->toolTip(), " Find Specific SBL  ");
}

}  // namespace
