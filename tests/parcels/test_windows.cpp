// The parcel windows: the repository, the notes pop-up, the edit, information and
// history dialogs and the add dialog, driven as a user drives them.
#include "parcelfixture.h"

#include "controls/TulnXPButton.h"
#include "parcels/Postit.h"
#include "parcels/SBLEdit.h"
#include "parcels/Scan.h"
#include "parcels/addrinfo.h"
#include "parcels/sblfrm.h"
#include "parcels/sblinfo.h"
#include "parcels/mdb.h"
#include "platform/db/textindex.h"
#include "platform/db/values.h"
#include "documents/Editor.h"
#include "documents/RichTextBox.h"
#include "dialogs/Delconfirm.h"
#include "support/casegen.h"

#include <QApplication>
#include <functional>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTimer>
#include <QtTest/QTest>

using parceltest::Parcel;
using parceltest::ParcelFixture;
using testsupport::onNextModal;

namespace {

// Fixture for the window tests. Its helpers find rows by the stored key, never by position, so a
// test does not depend on the sort direction an earlier one left behind. Modal dialogs are
// answered by a handler passed to onNextModal before the command that opens them, since that
// command does not return until the dialog closes.
class WindowTest : public ParcelFixture {
 protected:
  // The repository belongs to the Admin menu: its tests work as the administrator.
  void SetUp() override {
    ParcelFixture::SetUp();
    // Set after the base set-up so that nothing there can take it back. Tests of other users clear
    // it themselves.
    isAdmin = true;
  }
  void TearDown() override {
    // Unloaded before the base tear-down, so the window does not outlive the fixture it works on.
    sblfrm::unload();
    ParcelFixture::TearDown();
  }
  // The flags are QVariants so that a test can store a null as well as a number. Owner and
  // location contain the key, which makes the texts of each row its own.
  Parcel flagged(const QString& key, QVariant other, QVariant failed, QVariant viol, const QString& notes = {}) {
    Parcel p(key, "OWNER " + key, "LOC " + key, "P");
    p.other = other;
    p.failed = failed;
    p.viol = viol;
    p.notes = notes;
    return p;
  }
  sblfrm* open() {
    sblfrm* w = sblfrm::instance();
    w->show();
    return w;
  }
  // Gives a negative number for a key that is not in the list.
  int rowOf(sblfrm* w, const QString& key) { return w->model->indexOfKey(key); }
  void select(sblfrm* w, const QString& key) {
    const int row = rowOf(w, key);
    ASSERT_GE(row, 0) << key.toStdString();
    const QModelIndex index = w->model->index(row, 1);
    // A row outside the view has a rectangle outside the viewport, and a click there would select
    // nothing.
    w->ListView1->scrollTo(index);
    QTest::mouseClick(w->ListView1->viewport(), Qt::LeftButton, {}, w->ListView1->visualRect(index).center());
    // Proves that the click reached the row. A failure here leaves this helper only, and the
    // calling test goes on.
    ASSERT_EQ(w->selectedKey(), key);
  }
  // Types a Quick Locate search into the open search panel.
  void fillSearch(sblfrm* w, const QStringList& keyBoxes, const QString& owner, const QString& permit,
                  const QString& location, const QString& notes) {
    // The first entry goes into Text1(2), the next into Text1(3) and so on. An empty list leaves
    // the key boxes as they are, so emptying them is up to iLook_Click.
    for (int i = 0; i < keyBoxes.size(); ++i)
      w->searchPanel->findChild<QLineEdit*>(QString("Text1(%1)").arg(i + 2))->setText(keyBoxes[i]);
    w->Text2->setText(owner);
    w->Text4->setText(permit);
    w->Text5->setText(location);
    w->Text3->setPlainText(notes);
  }
  // Reads through the model, so the row need not be visible. The role chooses between text, colour
  // and font.
  QVariant cell(sblfrm* w, const QString& key, int column, int role = Qt::DisplayRole) {
    return w->model->data(w->model->index(rowOf(w, key), column), role);
  }
  static void click(QWidget* dialog, const char* name) {
    auto* b = dialog->findChild<QPushButton*>(name);
    ASSERT_TRUE(b) << name;
    b->click();
  }
};

// ---- repository list ------------------------------------------------------------------

TEST_F(WindowTest, ListShowsCountsPrintFormsPlaceholdersAndFlagColours) {
  // The three numbers are other, failed and violation. A failed value of 1 shows yellow and 2, a
  // complaint, shows magenta.
  add(flagged("1-0-0-1-1-0-0-0", 0, 0, 0));
  add(flagged("2-0-0-1-1-0-0-0", 1, 0, 0));
  add(flagged("3-0-0-1-1-0-0-0", 0, 1, 0));
  add(flagged("4-0-0-1-1-0-0-0", 0, 2, 0));
  add(flagged("5-0-0-1-1-0-0-0", 0, 1, 1));  // violation and failed: red wins
  add(flagged("6-0-0-1-1-0-0-0", 1, 2, 0));  // other and complaint: magenta
  // Null flags have to count as not flagged, like zeros.
  add(flagged("7-3-0-1-1-4-0-0", QVariant(), QVariant(), QVariant()));
  add(Parcel("8-0-0-1-1-0-0-0"));  // no owner, location or permit
  sblfrm* w = open();
  EXPECT_EQ(w->countLabel->text(), "8");
  EXPECT_EQ(w->model->rowCount(), 8);
  // Opening a list that has parcels leaves dialogAnswer false; opening an empty one leaves it
  // true.
  EXPECT_FALSE(dialogAnswer);

  struct Case {
    const char* key;
    QColor colour;  // invalid: not flagged
  } cases[] = {
      {"1-0-0-1-1-0-0-0", QColor()},
      {"2-0-0-1-1-0-0-0", QColor(0, 255, 0)},
      {"3-0-0-1-1-0-0-0", QColor(255, 255, 0)},
      {"4-0-0-1-1-0-0-0", QColor(255, 0, 255)},
      {"5-0-0-1-1-0-0-0", QColor(255, 0, 0)},
      {"6-0-0-1-1-0-0-0", QColor(255, 0, 255)},
      {"7-3-0-1-1-4-0-0", QColor()},
  };
  for (const auto& c : cases) {
    // An unflagged parcel gives no colour at all rather than black, so an invalid QColor stands
    // for it on both sides of the comparison.
    const QVariant colour = cell(w, c.key, 1, Qt::ForegroundRole);
    EXPECT_EQ(colour.isValid() ? colour.value<QColor>() : QColor(), c.colour) << c.key;
    const QVariant font = cell(w, c.key, 1, Qt::FontRole);
    // Bold goes with the colour: a flagged key has both, an unflagged one neither.
    EXPECT_EQ(font.isValid() && font.value<QFont>().bold(), c.colour.isValid()) << c.key;
    EXPECT_FALSE(cell(w, c.key, 2, Qt::ForegroundRole).isValid()) << "only the key column is coloured";
  }
  // The second part follows the first after a dot and the sixth follows the fifth in the same way.
  // Zero parts are left out, so 7-3-0-1-1-4-0-0 becomes 7.3-1-1.4.
  EXPECT_EQ(cell(w, "7-3-0-1-1-4-0-0", 1).toString(), "7.3-1-1.4");
  // An empty owner, location or permit shows as two dashes. They belong to the display and must
  // never reach the table.
  EXPECT_EQ(cell(w, "8-0-0-1-1-0-0-0", 2).toString(), "--");
  EXPECT_EQ(cell(w, "8-0-0-1-1-0-0-0", 3).toString(), "--");
  EXPECT_EQ(cell(w, "8-0-0-1-1-0-0-0", 4).toString(), "--");
  EXPECT_TRUE(w->ListView1->isColumnHidden(0));
  EXPECT_EQ(w->model->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), " Name ");
  EXPECT_EQ(w->windowTitle(), "  S-B-L Repository");
  // The flag is asked for only when the window is active, because a platform need not activate a
  // window that it shows.
  EXPECT_TRUE(recordFormOpen[kParcelList] || !w->isActiveWindow());
}

TEST_F(WindowTest, AnEmptyTableDisablesTheRowCommands) {
  sblfrm* w = open();
  EXPECT_EQ(w->model->rowCount(), 0);
  // No parcels give an empty label, not a 0.
  EXPECT_EQ(w->countLabel->text(), "");
  EXPECT_FALSE(w->iNote->isEnabled());
  EXPECT_FALSE(w->recinfod->isEnabled());
  EXPECT_FALSE(w->iLook->isEnabled());
  EXPECT_FALSE(w->iReset->isVisibleTo(w));
  // The counterpart of the list with parcels, where the same flag is false.
  EXPECT_TRUE(dialogAnswer);
}

TEST_F(WindowTest, QuickLocateCriteria) {
  Parcel a("12-0-0-1-23-0-0-0", "O'BRIEN", "1 MAIN ST", "08-1");
  // The word fence stands in the notes of this parcel and in the history of the next, so a search
  // for it has to look at both fields.
  a.notes = "fence";
  Parcel b("1-0-0-12-0-0-0-0", "SMITH", "50% LANE", "08-2");
  b.historical = "*08-2*fence permit";
  Parcel c("3-0-0-3-3-0-0-0", "SMITH", "9 OAK ST", "08-3");
  // The owner without an apostrophe must not be found by o'brien, nor may the quote break the
  // search.
  Parcel d("4-0-0-4-4-0-0-0", "OBRIEN", "5 ELM", "08-4");
  for (const auto& p : {a, b, c, d}) add(p);

  struct Case {
    QStringList keyBoxes;
    const char *owner, *permit, *location, *notes;
    QStringList expected;  // empty: nothing found
  } cases[] = {
      // The shortened key "12" is found anywhere in the stored key, not only at its start.
      {{"12", "", "", "", ""}, "", "", "", "", {"1-0-0-12-0-0-0-0", "12-0-0-1-23-0-0-0"}},
      {{}, "o'brien", "", "", "", {"12-0-0-1-23-0-0-0"}},
      {{}, "", "", "50%", "", {"1-0-0-12-0-0-0-0"}},
      {{}, "", "08-3", "", "", {"3-0-0-3-3-0-0-0"}},
      {{}, "smith", "", "", "fence", {"1-0-0-12-0-0-0-0"}},  // notes or history, and the owner
      {{}, "", "", "", "fence", {"1-0-0-12-0-0-0-0", "12-0-0-1-23-0-0-0"}},
      {{}, "nobody", "", "", "", {}},
  };
  sblfrm* w = open();
  for (const auto& c : cases) {
    // Opening the panel also has to empty it. The first case types 12 into a key box, and the
    // permit search for 08-3 would not find 3-0-0-3-3-0-0-0 if the 12 were still there.
    w->iLook_Click();
    EXPECT_FALSE(w->ListView1->isVisibleTo(w));
    fillSearch(w, c.keyBoxes, c.owner, c.permit, c.location, c.notes);
    w->ILocate_Click();
    QStringList keys;
    for (int r = 0; r < w->model->rowCount(); ++r) keys << w->model->row(r).key;
    // Order counts as well. Keys sort as text, so 1-0-0-12 comes before 12-0-0-1: the hyphen sorts
    // below the 2.
    EXPECT_EQ(keys, c.expected) << c.owner << "|" << c.notes;
    // Reset is offered even when nothing was found, as it is the way back to the full list.
    EXPECT_TRUE(w->iReset->isVisibleTo(w));
    // With no result the list stays hidden and the search panel stays up for another try.
    EXPECT_EQ(w->ListView1->isVisibleTo(w), !c.expected.isEmpty());
    if (c.expected.isEmpty()) {
      EXPECT_LT(w->width(), 450) << "stays at the search panel's size";
    } else {
      EXPECT_GT(w->width(), 600);
    }
  }
  // Drops the criteria of the last search, so all four parcels are back and the button hides
  // itself.
  w->iReset_Click();
  EXPECT_EQ(w->model->rowCount(), 4);
  EXPECT_FALSE(w->iReset->isVisibleTo(w));
}

TEST_F(WindowTest, QuickLocateListsWhatThePlainLikeSearchFindsInTheKeysOrder) {
  // Generated parcels give the searches a table of realistic size. The count is checked so that a
  // failed generation does not pass as a table with few matches.
  ASSERT_EQ(testsupport::generateCases(folders.data(), 0, 3000).parcelKeys.size(), 3000);
  // Values the search must take literally or compare without case, and keys that sort
  // apart from their case.
  Parcel a("9-0-0-1-1-0-0-0a", "o'brien_jr", "12 Oak 50% Lane", "7_21");
  // Matches parcel 9999 as well, but its owner is not a Smith. The search for both must leave it
  // out.
  a.notes = "Parcel 9999 FENCE";
  // Raw character codes put the key ending in B before the one ending in a, while an order without
  // case turns them round. The list has to agree with whichever order ORDER BY SBLF gives.
  Parcel b("9-0-0-1-1-0-0-0B", "Émile Smith", "12 OAKS", "7-21");
  // With the owner smith, parcel 9999 is found here through the history alone, as part of 99990.
  b.historical = "*7-21*parcel 99990";
  Parcel c("9-0-0-1-1-0-0-0", "SMITH!", "", "");
  // No owner; letters outside A-Z that other alphabets' rules would take for k and e.
  Parcel d("9-0-0-1-2-0-0-0", {}, QString::fromUtf8("\u212Aelvin Road \u00C9MILE"), "");
  // Folding by Unicode rules would turn U+212A into k and U+017F into s. The searches for kelvin,
  // kelp and sood show whether the window folds letters the database does not.
  d.notes = QString::fromUtf8("\u212Aelp \u017Food, 50%_ of parcel 7");
  for (const auto& p : {a, b, c, d}) add(p);

  // The searches carry no expected keys: what each should find is computed below by a query over
  // the same table.
  struct Search {
    QStringList keyBoxes;
    const char *owner, *permit, *location, *notes;
  } searches[] = {
      {{"17"}, "", "", "", ""},
      {{"1", "", "", "2"}, "", "", "", ""},
      {{"9"}, "smith", "", "", ""},
      {{}, "o'brien", "", "", ""},
      {{}, "O'BRIEN_", "", "", ""},
      {{}, "_", "", "", ""},
      {{}, "émile", "", "", ""},
      {{}, "smith!", "", "", ""},
      {{}, "", "7-21", "", ""},
      {{}, "", "7_2", "", ""},
      {{}, "", "", "12 oak", ""},
      {{}, "", "", "50%", ""},
      {{}, "smith", "", "", "parcel 9999"},
      {{}, "", "", "", "FENCE"},
      {{}, "", "", "", "parcel 9"},
      {{}, "jackson", "3-", "oak", ""},
      {{}, "nobody at all", "", "", ""},
      {{}, "", "", "kelvin", ""},
      {{}, "", "", "ÉMILE", ""},
      {{}, "", "", "émile", ""},
      {{}, "", "", "", "kelp"},
      {{}, "", "", "", "sood, 50"},
      {{}, "", "", "", "ELP"},
      {{}, "", "", "", "50%_ OF"},
      {{}, "", "", "", "of parcel 1"},
      {{}, "", "", "oak", "parcel 7"},
  };
  sblfrm* w = open();
  int found = 0;
  for (const auto& s : searches) {
    w->iLook_Click();
    fillSearch(w, s.keyBoxes, s.owner, s.permit, s.location, s.notes);
    // The same search as a plain LIKE query, sorted by the key.
    QStringList where;
    QVariantList params;
    // Adds a condition and its value together, so the values stay in the order of the question
    // marks.
    auto like = [&](const QString& field, const QString& text) {
      where << field + " LIKE ?" + db::kLikeEscape;
      params << db::likePattern(text, db::LikeMatch::Contains);
    };
    // Builds the key from the boxes of the panel, so it has to run after fillSearch. Boxes 12 and
    // 1 give 12-0-0-1, with the zeros at the end cut off.
    if (!s.keyBoxes.isEmpty()) like("SBLF", mdb::TrimSBL(mdb::MakeSBL(w->searchPanel)).trimmed());
    for (const auto& [field, text] : {std::pair{"ASSOC", s.owner}, {"PERMIT", s.permit}, {"LOCN1", s.location}})
      if (*text) like(field, text);
    if (*s.notes) {
      where << QString("(NOTES LIKE ?%1 OR HISTORICAL LIKE ?%1)").arg(db::kLikeEscape);
      // The notes condition has two question marks, so its pattern is added twice. The brackets
      // around its OR keep the other criteria binding for both fields.
      params << db::likePattern(s.notes, db::LikeMatch::Contains) << db::likePattern(s.notes, db::LikeMatch::Contains);
    }
    QStringList expected;
    // Sorted by the database over the keys as stored; the capitals are applied afterwards and do
    // not change the order.
    for (const QVariantList& r :
         conn->rows("SELECT SBLF FROM SBL WHERE " + where.join(" AND ") + " ORDER BY SBLF", params))
      expected << r[0].toString().toUpper();  // the list shows keys in capitals
    w->ILocate_Click();
    QStringList listed;
    for (int r = 0; r < w->model->rowCount(); ++r) listed << w->model->row(r).key;
    EXPECT_EQ(listed.join(' ').toStdString(), expected.join(' ').toStdString())
        << where.join(" AND ").toStdString() << " " << params.value(0).toString().toStdString();
    // Two empty lists also compare equal. Counting the searches that find something keeps the 26
    // comparisons from passing with nothing found.
    found += expected.isEmpty() ? 0 : 1;
  }
  EXPECT_GE(found, 12) << "most searches find parcels";
  // No search may raise a message box, whatever quotes, percent signs or underscores it holds.
  EXPECT_TRUE(msgs.calls().empty()) << msgs.texts().join('|').toStdString();
}

TEST_F(WindowTest, QuickLocateOverTextsOfMoreThanAMegabyteListsWhatThePlainSearchFinds) {
  // Long locations, so the texts held for the search run to several megabytes.
  {
    // One transaction for all 16000 rows saves a commit per row. The inner block ends it, and the
    // insert query with it, before the window opens.
    db::Transaction t(*conn);
    // These statements have to run before the first insert, inside the same transaction.
    for (const QString& s : db::textIndexDeferStatements(*conn, "SBL")) ASSERT_TRUE(conn->execute(s));
    QSqlQuery insert(conn->database());
    ASSERT_TRUE(insert.prepare("INSERT INTO SBL (SBLF, ASSOC, LOCN1) VALUES (?, ?, ?)"));
    for (int i = 0; i < 16000; ++i) {
      // The remainder and the quotient by 97 together determine i, so no key comes twice. For i =
      // 15991 it is 83-0-0-164-3-0-0-0.
      insert.addBindValue(QString("%1-0-0-%2-%3-0-0-0").arg(i % 97).arg(i / 97).arg(i % 7));
      // When i divides by 11 the owner is null, and a search by owner must pass over that parcel
      // without losing its place.
      insert.addBindValue(i % 11 ? QVariant(QString("Owner %1").arg(i % 13)) : QVariant());
      insert.addBindValue(QString("%1 %2 Road, lot %3 of the subdivision by the river bend, unit %4")
                              .arg(i)
                              .arg(i % 3 ? "North" : "south")
                              .arg(i % 1000)
                              .arg(i % 17));
      ASSERT_TRUE(insert.exec()) << insert.lastError().text().toStdString();
    }
    ASSERT_TRUE(t.commit());
  }
  sblfrm* w = open();
  // Parcel 15991 has the location 15991 North Road, lot 991 and the owner Owner 1, so the last
  // search finds it. The text owner 1 also fits Owner 10, 11 and 12.
  for (const char* location : {"SOUTH ROAD, LOT 99", "9 north", "unit 16", "15991 North"}) {
    w->iLook_Click();
    fillSearch(w, {}, "owner 1", "", location, "");
    w->ILocate_Click();
    QStringList listed, expected;
    for (int r = 0; r < w->model->rowCount(); ++r) listed << w->model->row(r).key;
    // The window must agree with this query in both content and order.
    for (const QVariantList& r : conn->rows(
             QString("SELECT SBLF FROM SBL WHERE LOCN1 LIKE ?%1 AND ASSOC LIKE ?%1 ORDER BY SBLF").arg(db::kLikeEscape),
             {db::likePattern(location, db::LikeMatch::Contains), db::likePattern("owner 1", db::LikeMatch::Contains)}))
      expected << r[0].toString();
    // Without this, a search that finds nothing on either side would pass.
    EXPECT_FALSE(expected.isEmpty()) << location;
    EXPECT_EQ(listed, expected) << location;
  }
}

TEST_F(WindowTest, QuickLocateFindsWhatWasWrittenSinceTheSearchBefore) {
  add(Parcel("2-0-0-1-1-0-0-0", "SMITH", "1 OAK ST"));
  add(Parcel("4-0-0-1-1-0-0-0", "JONES", "2 OAK ST"));
  add(Parcel("6-0-0-1-1-0-0-0", {}, "3 OAK ST"));  // no owner
  sblfrm* w = open();
  // Runs one whole search in the open window and returns the listed keys joined by spaces. The
  // window stays open between calls, so whatever it holds from one search is there for the next.
  auto locate = [&](const QStringList& keyBoxes, const QString& owner) {
    w->iLook_Click();
    fillSearch(w, keyBoxes, owner, "", "", "");
    w->ILocate_Click();
    QStringList listed;
    for (int r = 0; r < w->model->rowCount(); ++r) listed << w->model->row(r).key;
    return listed.join(' ').toStdString();
  };
  EXPECT_EQ(locate({}, "smith"), "2-0-0-1-1-0-0-0");
  // Finds nothing yet, which matters: the same search is repeated after the parcel is added and
  // must not return the old empty result.
  EXPECT_EQ(locate({"17"}, ""), "");
  // Another workstation adds, rewrites and deletes parcels between two searches.
  add(Parcel("17-0-0-1-1-0-0-0", "SMITHERS", "4 OAK ST"));
  // Written over the test's own connection, so the window is not told and has to notice the change
  // itself.
  ASSERT_TRUE(conn->execute("UPDATE SBL SET ASSOC = 'JONES & SMITH' WHERE SBLF = '4-0-0-1-1-0-0-0'"));
  ASSERT_TRUE(conn->execute("UPDATE SBL SET ASSOC = 'Smithson' WHERE SBLF = '6-0-0-1-1-0-0-0'"));
  ASSERT_TRUE(conn->execute("DELETE FROM SBL WHERE SBLF = '2-0-0-1-1-0-0-0'"));
  // The deleted parcel is gone, the two rewritten owners now match and the new one is there. As
  // text, 17 sorts before 4.
  EXPECT_EQ(locate({}, "smith"), "17-0-0-1-1-0-0-0 4-0-0-1-1-0-0-0 6-0-0-1-1-0-0-0");  // in key order
  EXPECT_EQ(locate({"17"}, ""), "17-0-0-1-1-0-0-0");
  // A parcel renamed through the program's own data service moves in the key order.
  ASSERT_TRUE(mdb::instance()->SBLExists("17-0-0-1-1-0-0-0"));
  QString renamed = "3-0-0-1-1-0-0-0";
  ASSERT_TRUE(mdb::instance()->SBLUpdate2(renamed, "", "SMITHERS", "", "4 OAK ST"));
  EXPECT_EQ(locate({}, "smith"), "3-0-0-1-1-0-0-0 4-0-0-1-1-0-0-0 6-0-0-1-1-0-0-0");
  // A header sort lists the same parcels in the column's order.
  w->headerClicked(2);
  QStringList sorted;
  for (int r = 0; r < w->model->rowCount(); ++r) sorted << w->model->row(r).owner;
  sorted.sort(Qt::CaseInsensitive);
  EXPECT_EQ(sorted.join('|').toStdString(), "JONES & SMITH|SMITHERS|Smithson");
  // Another file put in the file's place (a backup brought back) is searched as itself.
  const QString other = folders.path("other.mdb");
  ASSERT_TRUE(QFile::copy(parcelDbPath, other));
  {
    // The copy is changed over its own connection, which the block closes before the file is
    // moved.
    auto c = db::Connection::open(other);
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->execute("DELETE FROM SBL WHERE SBLF <> '4-0-0-1-1-0-0-0'"));
  }
  ASSERT_TRUE(QFile::remove(parcelDbPath));
  // The path is the same but the file is another. Results kept for the path alone would still list
  // three parcels, where the new file holds one.
  ASSERT_TRUE(QFile::rename(other, parcelDbPath));
  EXPECT_EQ(locate({}, "smith"), "4-0-0-1-1-0-0-0");
  EXPECT_TRUE(msgs.calls().empty()) << msgs.texts().join('|').toStdString();
}

TEST_F(WindowTest, QuickLocateWithoutCriteriaDoesNothingAndTheKeyBecomesTheSelection) {
  add(Parcel("12-0-0-1-23-0-0-0", "A", "B"));
  add(Parcel("13-0-0-1-23-0-0-0", "A", "B"));
  sblfrm* w = open();
  w->iLook_Click();
  // With all boxes empty the search does not run: the panel stays open and the list keeps its two
  // parcels.
  w->ILocate_Click();
  EXPECT_FALSE(w->ListView1->isVisibleTo(w));
  EXPECT_EQ(w->model->rowCount(), 2);
  w->searchPanel->findChild<QLineEdit*>("Text1(2)")->setText("12");
  w->searchPanel->findChild<QLineEdit*>("Text1(3)")->setText("1");
  w->ILocate_Click();
  EXPECT_EQ(w->model->rowCount(), 1);
  // The selection is the shortened search key, not the full key 12-0-0-1-23-0-0-0 of the row
  // found. Such a key names no stored parcel.
  EXPECT_EQ(w->selectedKey(), "12-0-0-1");
}

TEST_F(WindowTest, HeaderClicksToggleTheSortDirection) {
  // Added out of order, so the order of insertion cannot pass for a sorted list.
  for (const char* k : {"2-0-0-1-1-0-0-0", "1-0-0-1-1-0-0-0", "3-0-0-1-1-0-0-0"}) add(Parcel(k, "O", "L"));
  sblfrm* w = open();
  // The direction outlives the window and may have been left either way by an earlier test, so the
  // expected values are worked out from it.
  const int before = sblfrm::sortDirection();
  auto first = [&] { return w->model->row(0).key; };
  w->headerClicked(1);
  EXPECT_EQ(sblfrm::sortDirection(), before == 0 ? 1 : 0);
  // A direction of 1 means descending, 0 ascending.
  const bool descending = sblfrm::sortDirection() == 1;
  EXPECT_EQ(first(), descending ? "3-0-0-1-1-0-0-0" : "1-0-0-1-1-0-0-0");
  w->headerClicked(1);
  EXPECT_EQ(first(), descending ? "1-0-0-1-1-0-0-0" : "3-0-0-1-1-0-0-0");
  w->headerClicked(3);  // the direction alternates whichever column is clicked
  // Three clicks in all: the third undoes the second, so the direction is that of the first click
  // again.
  EXPECT_EQ(sblfrm::sortDirection() == 1, descending);
  // Kept when the window opens again.
  const int kept = sblfrm::sortDirection();
  sblfrm::unload();
  open();
  EXPECT_EQ(sblfrm::sortDirection(), kept);
}

TEST_F(WindowTest, ALongListShowsEveryStoredRowInEachOrderAndKeepsTheCurrentParcel) {
  // More rows than the list keeps read at once, so walking it reads blocks again.
  const int count = ParcelListModel::kRowsPerBlock * ParcelListModel::kBlocksKept + 300;
  ASSERT_EQ(testsupport::generateCases(folders.data(), 0, count).parcelKeys.size(), count);
  // Hides the fixture's stored() for the rest of this test, as the local count hides count().
  QHash<QString, QStringList> stored;  // key -> owner, location, permit
  for (const QVariantList& r : conn->rows("SELECT SBLF, ASSOC, LOCN1, PERMIT FROM SBL"))
    stored.insert(r[0].toString(), {r[1].toString(), r[2].toString(), r[3].toString()});
  sblfrm* w = open();
  ASSERT_EQ(w->model->rowCount(), count);
  // Near the end of the list, far from the rows that are read first.
  const QString picked = w->model->row(count - 7).key;
  select(w, picked);
  // Four columns in two directions make eight full walks over the list.
  for (int column = 1; column <= 4; ++column)
    for (bool descending : {false, true}) {
      SCOPED_TRACE(testing::Message() << "column " << column << (descending ? " descending" : " ascending"));
      ASSERT_TRUE(w->model->sortByColumn(column, descending));
      QSet<QString> seen;
      QString previous;
      for (int i = 0; i < count; ++i) {
        const ParcelListModel::Row& row = w->model->row(i);
        ASSERT_TRUE(stored.contains(row.key)) << i;
        // All three texts are checked against the key of the same row, which catches a block read
        // for the wrong position.
        EXPECT_EQ(QStringList({row.owner, row.location, row.permit}), stored[row.key]) << i;
        // The key column is ordered by the stored key, not by its print form. The other columns
        // are compared as they are shown, with the dashes for empty values.
        const QString sorted = column == 1 ? row.key : w->model->text(i, column);
        if (i > 0) {
          const int c = previous.compare(sorted, Qt::CaseInsensitive);
          // Equal neighbours are allowed, because owners and locations can repeat.
          ASSERT_TRUE(descending ? c >= 0 : c <= 0)
              << i << ": " << previous.toStdString() << " / " << sorted.toStdString();
        }
        previous = sorted;
        seen.insert(row.key);
      }
      // With equal values a row could be listed twice and another left out while the order still
      // looks right. The number of different keys rules that out.
      EXPECT_EQ(seen.size(), count);
    }
  w->headerClicked(2);
  // The row number has changed with the order, but the current row must still be the picked
  // parcel.
  EXPECT_EQ(w->model->row(w->ListView1->currentIndex().row()).key, picked);
  // End and Home go to the last and the first parcel.
  QTest::keyClick(w->ListView1, Qt::Key_End);
  EXPECT_EQ(w->ListView1->currentIndex().row(), count - 1);
  QTest::keyClick(w->ListView1, Qt::Key_Home);
  EXPECT_EQ(w->ListView1->currentIndex().row(), 0);

  // A parcel another workstation deletes after the list was read shows empty, not another's values.
  ASSERT_TRUE(w->model->sortByColumn(2, false));
  const QString first = conn->scalar("SELECT SBLF FROM SBL ORDER BY ASSOC LIMIT 1").toString();
  ASSERT_TRUE(conn->execute("DELETE FROM SBL WHERE SBLF = ?", {first}));
  // The deleted parcel keeps its place as an empty row. Closing the gap would give the rows below
  // it the values of their neighbours.
  EXPECT_EQ(w->model->row(0).key, "");
  EXPECT_EQ(w->model->text(0, 2), "--");
  // The row below still shows the owner of its own key.
  EXPECT_EQ(w->model->text(1, 2), stored[w->model->row(1).key][0]);
  EXPECT_EQ(w->model->rowCount(), count);
}

// ---- notes and flags ---------------------------------------------------------------------

TEST_F(WindowTest, FlagViolationCancelledLeavesTheParcelUnflagged) {
  add(Parcel("1-0-0-1-1-0-0-0", "OWNER", "LOC"));
  isAdmin = true;
  sblfrm* w = open();
  select(w, "1-0-0-1-1-0-0-0");
  onNextModal([](QWidget* d) {
    auto* note = qobject_cast<Postit*>(d);
    ASSERT_TRUE(note);
    EXPECT_TRUE(note->isEditing()) << "empty notes open ready for typing";
    note->Text1->setPlainText("typed but cancelled");
    note->NoteCancel->click();
  });
  // Takes the text of the menu entry. It returns after the handler above has closed the pop-up.
  w->flagCommand("Flag Violation");
  // True stands for cancelled and false for saved, here and in the other dialogs.
  EXPECT_TRUE(dialogAnswer);
  // Cancelling the notes cancels the flag too: nothing is written until the notes are saved.
  EXPECT_EQ(stored("1-0-0-1-1-0-0-0", "VIOL").toInt(), 0);
  EXPECT_TRUE(stored("1-0-0-1-1-0-0-0", "NOTES").toString().isEmpty());
}

TEST_F(WindowTest, FlagViolationWithNotesThenClearFlag) {
  add(Parcel("1-0-0-1-1-0-0-0", "OWNER", "LOC"));
  isAdmin = true;
  sblfrm* w = open();
  select(w, "1-0-0-1-1-0-0-0");
  onNextModal([](QWidget* d) {
    auto* note = qobject_cast<Postit*>(d);
    note->Text1->setPlainText("unpermitted deck");
    note->NoteOveride->click();
  });
  w->flagCommand("Flag Violation");
  EXPECT_FALSE(dialogAnswer);
  EXPECT_EQ(stored("1-0-0-1-1-0-0-0", "VIOL").toInt(), 1);
  EXPECT_EQ(stored("1-0-0-1-1-0-0-0", "NOTES").toString(), "unpermitted deck");
  // Saving the notes must leave the other fields of the parcel as they were.
  EXPECT_EQ(stored("1-0-0-1-1-0-0-0", "ASSOC").toString(), "OWNER");
  // The list shows the new colour after the next refresh only.
  EXPECT_FALSE(cell(w, "1-0-0-1-1-0-0-0", 1, Qt::ForegroundRole).isValid());
  // Reads the parcels again, which brings the colour into the list.
  w->resetdb();
  EXPECT_EQ(cell(w, "1-0-0-1-1-0-0-0", 1, Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));

  // Selected again because the list has just been reloaded.
  select(w, "1-0-0-1-1-0-0-0");
  // Clears the notes together with the flag. No handler waits for a dialog, so one opening here
  // would block the test.
  w->flagCommand("Clear Flag");  // no pop-up, no question
  EXPECT_EQ(stored("1-0-0-1-1-0-0-0", "VIOL").toInt(), 0);
  EXPECT_EQ(stored("1-0-0-1-1-0-0-0", "NOTES").toString(), "");
  EXPECT_TRUE(msgs.calls().empty());
}

TEST_F(WindowTest, SavingNotesOfAParcelWithoutOwnerNeverStoresThePlaceholder) {
  // The parcel has no owner, so the list shows two dashes for it. The test makes sure that saving
  // the notes does not write them back as the owner.
  Parcel p("1-0-0-1-1-0-0-0");
  p.notes = "old notes";
  add(p);
  sblfrm* w = open();
  select(w, "1-0-0-1-1-0-0-0");
  ASSERT_EQ(cell(w, "1-0-0-1-1-0-0-0", 2).toString(), "--");
  onNextModal([](QWidget* d) {
    auto* note = qobject_cast<Postit*>(d);
    EXPECT_FALSE(note->isEditing());
    EXPECT_EQ(note->Label1->text(), "old notes");
    // The pop-up shows the stored key, which names the parcel to write to.
    EXPECT_EQ(note->Pass1->text(), "1-0-0-1-1-0-0-0");
    note->noteEdit->click();
    // The notes get into the text box when Edit is clicked; until then the label shows them.
    EXPECT_EQ(note->Text1->toPlainText(), "old notes");
    note->Text1->setPlainText("new notes");
    note->NoteOveride->click();
  });
  w->iNote_Click();
  EXPECT_EQ(stored("1-0-0-1-1-0-0-0", "NOTES").toString(), "new notes");
  EXPECT_NE(stored("1-0-0-1-1-0-0-0", "ASSOC").toString(), "--");
  // A save also leaves the new notes in workPath for the caller.
  EXPECT_EQ(workPath, "new notes");
}

TEST_F(WindowTest, NotesPopupShowingStateAndSpacesOnlyNotes) {
  Parcel p("1-0-0-1-1-0-0-0", "OWNER", "L");
  // Three spaces are not empty, so the pop-up opens in its showing state instead of ready for
  // typing.
  p.notes = "   ";
  add(p);
  sblfrm* w = open();
  select(w, "1-0-0-1-1-0-0-0");
  onNextModal([](QWidget* d) {
    auto* note = qobject_cast<Postit*>(d);
    EXPECT_FALSE(note->isEditing());
    note->noteEdit->click();
    EXPECT_TRUE(note->isEditing());
    EXPECT_EQ(note->Text1->toPlainText(), "") << "blank notes are not copied";
    note->NoteCancel->click();
  });
  w->iNote_Click();
  // workPath was filled with the stored notes on opening, and cancelling does not change it.
  EXPECT_EQ(workPath, "   ") << "Cancel Action leaves workPath";
  // Save/Continue without Edit writes nothing and leaves the notes in workPath.
  onNextModal([](QWidget* d) { qobject_cast<Postit*>(d)->NoteOveride->click(); });
  w->iNote_Click();
  EXPECT_FALSE(dialogAnswer);
  EXPECT_EQ(workPath, "   ");
  EXPECT_EQ(stored("1-0-0-1-1-0-0-0", "ASSOC").toString(), "OWNER");
}

TEST_F(WindowTest, NotesOfAParcelThatIsGoneSaySo) {
  add(Parcel("1-0-0-1-1-0-0-0", "OWNER", "L"));
  sblfrm* w = open();
  select(w, "1-0-0-1-1-0-0-0");
  // Deleted behind the window's back: the row is still listed and selected, but the record is
  // gone.
  ASSERT_TRUE(conn->execute("DELETE FROM SBL"));
  // The command must report this without opening the pop-up, for which no handler is registered.
  w->flagCommand("Flag Other");
  EXPECT_TRUE(dialogAnswer);
  ASSERT_EQ(msgs.calls().size(), 1u);
  EXPECT_EQ(msgs.calls()[0].title, " SBL not found");
  EXPECT_EQ(msgs.calls()[0].text,
            "The Section, Block and Lot info cannot be found.\r\nPlease ensure the S-B-L format is followed");
}

TEST_F(WindowTest, ChecklistModeWritesThroughTheChecklistWindow) {
  QString written;
  // The writer holds a reference to a local variable, so it has to be removed again before the
  // test ends.
  Postit::setChecklistNotesWriter([&](const QString& notes) {
    written = notes;
    return true;
  });
  // Sends the notes to the writer instead of to a parcel, which is why the calls below need no
  // key.
  postitForChecklist = true;
  onNextModal([](QWidget* d) {
    auto* note = qobject_cast<Postit*>(d);
    note->Text1->setPlainText("call the engineer");
    note->NoteOveride->click();
  });
  // Returns false after a save and true after a cancel, like dialogAnswer.
  EXPECT_FALSE(Postit::showNotes("", "", ""));
  EXPECT_EQ(written, "call the engineer");
  Postit::setChecklistNotesWriter({});
  // Without a checklist window nothing is written and the note stays open to cancel.
  onNextModal([](QWidget* d) {
    auto* note = qobject_cast<Postit*>(d);
    note->Text1->setPlainText("lost?");
    note->NoteOveride->click();
    EXPECT_TRUE(note->isVisible());
    note->NoteCancel->click();
  });
  EXPECT_TRUE(Postit::showNotes("", "", ""));
  // The one message comes from the save that had no writer. The first save was silent.
  EXPECT_EQ(msgs.calls().size(), 1u);
  // The flag is global and would turn the notes of later tests into checklist notes.
  postitForChecklist = false;
}

TEST_F(WindowTest, ReadOnlyUsersGetNoWritingCommands) {
  add(Parcel("1-0-0-1-1-0-0-0", "OWNER", "L"));
  // Set before the window opens. It outweighs the administrator's rights, which this fixture has
  // switched on.
  readOnlyUser = true;
  sblfrm* w = open();
  EXPECT_FALSE(w->IAdd->isVisibleTo(w));
  EXPECT_FALSE(w->IEdit->isVisibleTo(w));
  select(w, "1-0-0-1-1-0-0-0");
  onNextModal([](QWidget* d) {
    auto* note = qobject_cast<Postit*>(d);
    EXPECT_FALSE(note->noteEdit->isEnabled());
    EXPECT_FALSE(note->isEditing()) << "no editing state, not even for empty notes";
    // Saving without having edited has to leave the parcel as it is.
    note->NoteOveride->click();
  });
  w->iNote_Click();
  EXPECT_EQ(stored("1-0-0-1-1-0-0-0", "ASSOC").toString(), "OWNER");
}

TEST_F(WindowTest, AReadOnlyParcelFileIsShownAsSuchAndOffersNoWritingCommands) {
  add(Parcel("1-0-0-1-1-0-0-0", "OWNER", "L"));
  // The data service is closed first, so that it opens the file again under the new permissions.
  mdb::unload();
  ASSERT_TRUE(QFile::setPermissions(parcelDbPath, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
  // A file that cannot be written still has to open, for reading.
  ASSERT_TRUE(mdb::instance()->isOpen());
  sblfrm* w = open();
  EXPECT_EQ(w->windowTitle(), "  S-B-L Repository  (read-only: changes cannot be saved)");
  // The file alone takes the buttons away here: the user is an administrator without the read-only
  // mark.
  EXPECT_FALSE(w->IAdd->isVisibleTo(w));
  EXPECT_FALSE(w->IEdit->isVisibleTo(w));
  EXPECT_EQ(w->model->rowCount(), 1);
  // The notes show, but cannot be edited.
  select(w, "1-0-0-1-1-0-0-0");
  onNextModal([](QWidget* d) {
    auto* note = qobject_cast<Postit*>(d);
    EXPECT_FALSE(note->noteEdit->isEnabled());
    EXPECT_FALSE(note->isEditing());
    note->NoteCancel->click();
  });
  w->iNote_Click();
}

TEST_F(WindowTest, CtrlUAndCtrlRRevealDeleteAndXRefForAdministratorsOnly) {
  add(Parcel("1-0-0-1-1-0-0-0", "OWNER", "L"));
  sblfrm* w = open();
  // Sends the key straight to the list, so the test does not depend on which widget has the focus.
  auto press = [&](Qt::Key key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::ControlModifier);
    QApplication::sendEvent(w->ListView1, &e);
  };
  // The window was opened by an administrator. The right is checked when the key is pressed, so
  // taking it away now is enough.
  isAdmin = false;
  press(Qt::Key_U);
  EXPECT_FALSE(w->iDelete->isVisibleTo(w));
  isAdmin = true;
  press(Qt::Key_U);
  press(Qt::Key_R);
  EXPECT_TRUE(w->iDelete->isVisibleTo(w));
  // Comes to pixel (259, 411). The other button is at (322, 376).
  EXPECT_EQ(w->iDelete->pos(), QPoint(3885 / 15, 6165 / 15));
  EXPECT_TRUE(w->iXREF->isVisibleTo(w));
  EXPECT_EQ(w->iXREF->pos(), QPoint(4830 / 15, 5640 / 15));
}

TEST_F(WindowTest, DeleteAfterConfirmation) {
  add(Parcel("1-0-0-1-1-0-0-0", "A", "L"));
  add(Parcel("2-0-0-1-1-0-0-0", "B", "L"));
  sblfrm* w = open();
  select(w, "2-0-0-1-1-0-0-0");
  onNextModal([](QWidget* d) { d->findChild<QPushButton*>("Command2")->click(); });  // No
  w->iDelete_Click();
  // After No both parcels are there and the selection is kept, so Delete can be given again
  // without another click.
  EXPECT_EQ(count(), 2);
  onNextModal([](QWidget* d) { d->findChild<QPushButton*>("Command1")->click(); });  // Yes
  w->iDelete_Click();
  EXPECT_EQ(count(), 1);
  EXPECT_FALSE(stored("2-0-0-1-1-0-0-0", "SBLF").isValid());
  EXPECT_EQ(w->model->rowCount(), 1);
  EXPECT_FALSE(mdb::exists()) << "the data service reopens the table when next used";
}

// ---- add dialog ------------------------------------------------------------------------------

struct ScanInput {
  // The entries fill the boxes from Text1(2) on. 12.3, 1, 23a and 4 make the key
  // 12-3-0-1-23A-4-0-0: the dot splits the first box into two parts.
  QStringList key;
  const char *owner, *permit, *location;
};

// Fills the add dialog without saving. Empty texts are set too, so nothing from an earlier use
// stays in those boxes.
void fill(Scan* s, const ScanInput& in) {
  for (int i = 0; i < in.key.size(); ++i) s->findChild<QLineEdit*>(QString("Text1(%1)").arg(i + 2))->setText(in.key[i]);
  s->Text2->setText(in.owner);
  s->Text3->setText(in.permit);
  s->Text4->setText(in.location);
}

// Every command of the repository that writes asks for the administrator itself, not
// only the Admin menu that leads there: a MEMBER reaching one changes nothing.
TEST_F(WindowTest, EveryWritingCommandRefusesAnyoneButTheAdministrator) {
  Parcel p("1-0-0-1-1-0-0-0", "OWNER", "LOC", "08-1");
  p.historical = "*08-1";
  add(p);
  sblfrm* w = open();
  select(w, p.key);
  // Taken away after the window is open and a parcel selected, so the commands get as far as their
  // own check.
  isAdmin = false;
  // The test's connection and the data service are both closed before the file is read, so nothing
  // is still on its way to it.
  conn.reset();
  mdb::unload();
  const QByteArray before = testsupport::TempFolders::readAll(parcelDbPath);
  const std::function<void()> commands[] = {
      [&] { w->IAdd_Click(); },
      [&] { w->IEdit_Click(); },
      [&] { w->iDelete_Click(); },
      [&] { w->flagCommand("Flag Violation"); },
      [&] {
        // The dialog is used directly, because the command that normally opens it is refused
        // already. Its own button has to refuse as well.
        Scan* s = Scan::instance();
        fill(s, {{"2", "0", "0", "1", "1"}, "NEW OWNER", "", "NEW ST"});
        s->Command1_Click();
        Scan::unload();
      },
      [&] {
        // The edit dialog likewise has to check the right when it saves, not rely on how it was
        // opened.
        SBLEdit* e = SBLEdit::instance();
        e->Text2->setText("CHANGED");
        e->ILocate->click();
        SBLEdit::unload();
      },
  };
  // Looks at the first message after the last clear, so msgs has to be cleared before each
  // command.
  const auto refused = [this] {
    ASSERT_FALSE(msgs.calls().empty());
    EXPECT_TRUE(msgs.calls()[0].text.startsWith("Only an administrator can ")) << msgs.calls()[0].text.toStdString();
    EXPECT_EQ(msgs.calls()[0].title, " Administrator Only");
  };
  for (const auto& command : commands) {
    msgs.clear();
    // A refused command opens no dialog; one that does is closed, so that a check gone
    // missing fails here instead of waiting for an answer.
    int opened = 0;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&opened] {
      // The timer also fires inside the event loop of a modal dialog, so it can close one while
      // command() has not returned yet.
      if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
        ++opened;
        d->reject();
      }
    });
    watch.start(10);
    command();
    // Zero means the refusal came before any dialog, not after the user had filled one in.
    EXPECT_EQ(opened, 0);
    refused();
  }
  // The history editor: its Continue stores nothing.
  ASSERT_TRUE(mdb::instance()->SBLExists(p.key));
  msgs.clear();
  onNextModal([](QWidget* d) {
    auto* h = qobject_cast<sblinfo*>(d);
    h->noteEdit->click();
    h->Text1->setPlainText("*99-9");
    h->NoteOveride->click();
    // A refused save leaves the editor open. Without the cancel its event loop would not end.
    if (h->isVisible()) h->NoteCancel->click();
  });
  sblinfo::showHistory("*08-1");
  refused();
  sblfrm::unload();
  // The service is closed again so that the file can be compared at rest.
  mdb::unload();
  msgs.clear();
  openParcelRepository();
  // Opening the repository is refused before its window is created.
  EXPECT_FALSE(sblfrm::exists());
  EXPECT_EQ(msgs.texts(), QStringList{"Only an administrator can open the S-B-L Repository."});
  // The bytes are compared, so even a write that leaves the visible values alone would show.
  EXPECT_EQ(testsupport::TempFolders::readAll(parcelDbPath), before);
}

TEST_F(WindowTest, AddDialogMissingItemsInTheirOrder) {
  struct Case {
    // A single key box is not enough: 12 alone is reported, while 12, 1 and 23 pass. Owner and
    // location made of spaces count as empty. The permit is never asked for.
    ScanInput in;
    const char* text;
  } cases[] = {
      {{{"12", "", "", "", ""}, "O", "", "L"},
       "Missing S-B-L\r\nPlease ensure required\r\nfields are filled in correctly."},
      {{{"", "", "", "", ""}, "  ", "", " "},
       "Missing S-B-L\r\nAssociation/Owner\r\nProperty Location\r\nPlease ensure required\r\nfields are filled in correctly."},
      {{{"12", "1", "23", "", ""}, "", "", "L"},
       "Missing Association/Owner\r\nPlease ensure required\r\nfields are filled in correctly."},
  };
  for (const auto& c : cases) {
    msgs.clear();
    Scan* s = Scan::instance();
    fill(s, c.in);
    s->Command1_Click();
    // All that is left out is named in one message, not one message for each field.
    ASSERT_EQ(msgs.calls().size(), 1u);
    EXPECT_EQ(msgs.calls()[0].text, c.text);
    EXPECT_EQ(msgs.calls()[0].title, " Missing Information");
    EXPECT_EQ(msgs.calls()[0].icon(), vb::vbCritical);
    // The dialog has not saved, so the answer stays on cancelled.
    EXPECT_TRUE(dialogAnswer);
    Scan::unload();
  }
  EXPECT_EQ(count(), 0);
}

TEST_F(WindowTest, AddDialogInvalidKeyDuplicateAndNew) {
  // Has a history, notes and a flag, to show which of them an update through the add dialog keeps.
  Parcel old("12-0-0-1-23-0-0-0", "OLD OWNER", "OLD ST", "21-1");
  old.historical = "*21-1";
  old.notes = "keep";
  old.viol = 1;
  add(old);

  Scan* s = Scan::instance();
  // The three boxes are filled in, so this is not reported as left out. A key of zeros only is
  // refused as invalid.
  fill(s, {{"0", "0", "0", "", ""}, "O", "", "L"});
  s->Command1_Click();
  ASSERT_EQ(msgs.calls().size(), 1u);
  EXPECT_EQ(msgs.calls()[0].text, "Invalid SBL.");
  EXPECT_EQ(msgs.calls()[0].title, "Tamro");
  EXPECT_EQ(msgs.calls()[0].icon(), 0);
  Scan::unload();

  // Existing key, No: nothing changes.
  msgs.clear();
  // The answer has to be queued before the click, since the question is asked while Command1_Click
  // runs.
  msgs.answer(vb::vbNo);
  s = Scan::instance();
  fill(s, {{"12", "1", "23", "", ""}, "NEW OWNER", "21-3", "NEW ST"});
  s->Command1_Click();
  ASSERT_EQ(msgs.calls().size(), 1u);
  EXPECT_EQ(msgs.calls()[0].title, " Duplicate SBL");
  EXPECT_EQ(msgs.calls()[0].text,
            "The Section, Block and Lot already exist.\r\nDo you want to UPDATE the information instead?");
  EXPECT_EQ(msgs.calls()[0].buttons(), vb::vbYesNo);
  // After No the stored parcel is untouched, although the dialog held new values for it.
  EXPECT_EQ(stored(old.key, "ASSOC").toString(), "OLD OWNER");
  Scan::unload();

  // Existing key, Yes: owner, location and permit history rewritten; flags and notes kept.
  msgs.clear();
  msgs.answer(vb::vbYes);
  s = Scan::instance();
  fill(s, {{"12", "1", "23", "", ""}, "NEW OWNER", "21-3", "NEW ST"});
  s->Command1_Click();
  EXPECT_EQ(stored(old.key, "ASSOC").toString(), "NEW OWNER");
  EXPECT_EQ(stored(old.key, "LOCN1").toString(), "NEW ST");
  // The new permit is put in front of the old history: *21-3 and then *21-1.
  EXPECT_EQ(stored(old.key, "HISTORICAL").toString(), "*21-3*21-1");
  EXPECT_EQ(stored(old.key, "NOTES").toString(), "keep");
  EXPECT_EQ(stored(old.key, "VIOL").toInt(), 1);
  Scan::unload();

  // A new key: the owner is the contact too; mailing and notes empty.
  msgs.clear();
  s = Scan::instance();
  // The spaces around owner and location are cut off and the a becomes a capital. The empty permit
  // box is accepted.
  fill(s, {{"12.3", "1", "23a", "4", ""}, " NEW ", "", " 9 OAK "});
  s->Command1_Click();
  EXPECT_TRUE(msgs.calls().empty());
  const QString key = "12-3-0-1-23A-4-0-0";
  EXPECT_EQ(stored(key, "ASSOC").toString(), "NEW");
  EXPECT_EQ(stored(key, "CONTACT").toString(), "NEW");
  EXPECT_EQ(stored(key, "LOCN1").toString(), "9 OAK");
  EXPECT_EQ(stored(key, "MAILING").toString(), "");
  // A new parcel without a permit starts with a star and nothing after it.
  EXPECT_EQ(stored(key, "HISTORICAL").toString(), "*");
  Scan::unload();
  // The old parcel and the new one: the two saves to the existing key added no row.
  EXPECT_EQ(count(), 2);
}

TEST_F(WindowTest, AddFromTheRepositoryReloadsTheList) {
  sblfrm* w = open();
  EXPECT_EQ(w->model->rowCount(), 0);
  onNextModal([](QWidget* d) {
    auto* s = qobject_cast<Scan*>(d);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->windowTitle(), "  Parcel Handler");
    // A save with all required fields closes the dialog without a message, and IAdd_Click goes on
    // to reload the list.
    fill(s, {{"5", "6", "7", "", ""}, "OWNER", "", "LOC"});
    s->Command1->click();
  });
  w->IAdd_Click();
  EXPECT_EQ(w->model->rowCount(), 1);
  EXPECT_EQ(w->countLabel->text(), "1");
}

// ---- edit dialog -------------------------------------------------------------------------------

TEST_F(WindowTest, EditDialogInBothLayouts) {
  // Runs the same edit against both table layouts. The fields for contact, mailing and coordinates
  // are used in the 18 layout only.
  for (int layout : {18, 13}) {
    useLayout(layout);
    Parcel p("12-3-0-1-23-4-0-0", "OWNER", "LOC", "08-1");
    p.historical = "*08-1";
    // Added after the switch, so that it is stored in the layout under test.
    add(p);
    if (layout == 18) {
      ASSERT_TRUE(conn->execute("UPDATE SBL SET CONTACT = 'C', MAILING = 'M', EASTCOORD = 5, NORTHCOORD = 6"));
    }
    sblfrm* w = open();
    select(w, p.key);
    onNextModal([layout](QWidget* d) {
      auto* e = qobject_cast<SBLEdit*>(d);
      ASSERT_TRUE(e);
      // The key 12-3-0-1-23-4-0-0 is spread over the boxes: 12.3 in the first, 4 in the fourth.
      // They are disabled, so the key cannot be changed here.
      EXPECT_EQ(e->findChild<QLineEdit*>("Text1(2)")->text(), "12.3");
      EXPECT_EQ(e->findChild<QLineEdit*>("Text1(5)")->text(), "4");
      EXPECT_FALSE(e->findChild<QLineEdit*>("Text1(2)")->isEnabled());
      EXPECT_EQ(e->Text2->text(), "OWNER");
      EXPECT_EQ(e->Text3->toPlainText(), "*08-1");
      // The limits follow the layout, so a text cannot be typed longer than it allows.
      EXPECT_EQ(e->Text2->maxLength(), layout == 18 ? 30 : 20);
      EXPECT_EQ(e->Text5->maxLength(), layout == 18 ? 80 : 70);
      EXPECT_EQ(e->isExtendedLayout(), layout == 18);
      // Gives a height of 410 in the 18 layout and 204 in the other, which shows fewer fields.
      EXPECT_EQ(e->height(), layout == 18 ? 6600 / 15 - 30 : 3510 / 15 - 30);
      e->Text2->setText("  NEW OWNER  ");
      e->Text4->setText(" 08-9 ");
      if (layout == 18) {
        EXPECT_EQ(e->Text7->text(), "C");
        // A coordinate is read as far as it is a number: 123.5abc is stored as 123.5, and north as
        // 0.
        e->Text8->setText("123.5abc");
        e->Text9->setText("north");
        e->Text10->setText(" 40.7,-73.9 ");
      }
      e->ILocate->click();
    });
    w->IEdit_Click();
    EXPECT_FALSE(dialogAnswer);
    EXPECT_EQ(stored(p.key, "ASSOC").toString(), "NEW OWNER");
    EXPECT_EQ(stored(p.key, "PERMIT").toString(), "08-9");
    if (layout == 18) {
      EXPECT_EQ(stored(p.key, "EASTCOORD").toDouble(), 123.5);
      EXPECT_EQ(stored(p.key, "NORTHCOORD").toDouble(), 0.0);
      EXPECT_EQ(stored(p.key, "GISLINK").toString(), "40.7,-73.9");
      // Left alone in the dialog, the contact has to come through the save unchanged.
      EXPECT_EQ(stored(p.key, "CONTACT").toString(), "C");
    }
    // Closed in each pass, so that the next one opens a new window on the other layout.
    sblfrm::unload();
  }
}

TEST_F(WindowTest, EditDialogFillsOnceAndClosesByItselfWithoutAParcel) {
  add(Parcel("1-0-0-1-1-0-0-0", "OWNER", "LOC"));
  SBLEdit* e = SBLEdit::instance();
  // The dialog finds its parcel by the key in this box, so it has to be set before exec.
  e->Text11->setText("1-0-0-1-1-0-0-0");
  onNextModal([](QWidget* d) {
    auto* e = qobject_cast<SBLEdit*>(d);
    e->Text2->setText("TYPED");
    // Becoming active or shown again must not refill.
    QEvent activate(QEvent::WindowActivate);
    // Both events are sent by hand, as they would come when the user switches windows. Filling
    // again would wipe out what was typed.
    QApplication::sendEvent(e, &activate);
    QShowEvent show;
    QApplication::sendEvent(e, &show);
    EXPECT_EQ(e->Text2->text(), "TYPED");
    e->ICancel->click();
  });
  e->exec();
  EXPECT_TRUE(dialogAnswer);
  SBLEdit::unload();

  // Set to false so that the check below can tell an untouched flag from a cancel.
  dialogAnswer = false;
  e = SBLEdit::instance();
  e->Text11->setText("1-0-0-1");  // a shortened search key: no such parcel
  // No handler is registered, so exec has to return by itself when the key finds nothing.
  EXPECT_EQ(e->exec(), QDialog::Rejected);
  EXPECT_FALSE(dialogAnswer) << "left as it was";
  SBLEdit::unload();
  EXPECT_EQ(stored("1-0-0-1-1-0-0-0", "ASSOC").toString(), "OWNER");
}

TEST_F(WindowTest, EditDialogKeepsTheInputWhenAnotherWorkstationSavedFirst) {
  add(Parcel("1-0-0-1-1-0-0-0", "OWNER", "LOC"));
  SBLEdit* e = SBLEdit::instance();
  e->Text11->setText("1-0-0-1-1-0-0-0");
  onNextModal([this](QWidget* d) {
    auto* e = qobject_cast<SBLEdit*>(d);
    // Saved after the dialog has read the parcel, so what the dialog holds is out of date by now.
    ASSERT_TRUE(conn->execute("UPDATE SBL SET LOCN1 = 'THEIRS'"));
    e->Text2->setText("TYPED");
    // Two answers for one click: OK for the notice, then No to loading the saved parcel.
    msgs.answer(vb::vbOK).answer(vb::vbNo);
    e->ILocate->click();  // refused; the typed owner stays
    EXPECT_TRUE(e->isVisible());
    EXPECT_EQ(e->Text2->text(), "TYPED");
    EXPECT_EQ(e->Text5->text(), "LOC");
    msgs.answer(vb::vbOK).answer(vb::vbYes);
    e->ILocate->click();  // refused again; this time the saved parcel is loaded
    // Loading brings in the other workstation's location but gives up the typed owner.
    EXPECT_EQ(e->Text2->text(), "OWNER");
    EXPECT_EQ(e->Text5->text(), "THEIRS");
    e->Text2->setText("SECOND");
    // This save goes through, because the dialog now starts from the values last stored.
    e->ILocate->click();
  });
  e->exec();
  SBLEdit::unload();
  EXPECT_FALSE(dialogAnswer);
  // Two refusals with a notice and a question each. The final save adds no message.
  EXPECT_EQ(msgs.calls().size(), 4u);
  EXPECT_EQ(msgs.calls()[0].text, db::kChangedElsewhere);
  EXPECT_EQ(stored("1-0-0-1-1-0-0-0", "ASSOC").toString(), "SECOND");
  // The other workstation's location survives the save of the new owner.
  EXPECT_EQ(stored("1-0-0-1-1-0-0-0", "LOCN1").toString(), "THEIRS");
}

TEST_F(WindowTest, EditWithoutASelectedParcel) {
  add(Parcel("1-0-0-1-1-0-0-0", "OWNER", "LOC"));
  sblfrm* w = open();
  // Opening the window selects nothing, so the command has no parcel to work on. It must say so
  // and open no dialog.
  w->IEdit_Click();
  ASSERT_EQ(msgs.calls().size(), 1u);
  EXPECT_EQ(msgs.calls()[0].text, "You must click and highlight a parcel\r\nfirst before you can edit it.");
}

// ---- related information and history ---------------------------------------------------------

TEST(AddrInfo, OtherInfoText) {
  // A star at the start is dropped and any other becomes a line break, so *21-3*21-1 gives two
  // lines and 08-1* leaves an empty line. A flag count above zero repeats the notes after a blank
  // line. Notes of spaces only are left out.
  struct Case {
    const char *historical, *notes;
    int flags;
    const char* text;
  } cases[] = {
      {"*21-3*21-1", "", 0, "Associated Permits: 21-3\n21-1\nAssociated Notes: "},
      {"", "", 0, "Associated Permits: \nAssociated Notes: "},
      {"*08-1", "deck", 1, "Associated Permits: 08-1\nAssociated Notes: deck\n\ndeck"},
      {"08-1*", "  ", 0, "Associated Permits: 08-1\n\nAssociated Notes: "},
  };
  for (const auto& c : cases)
    EXPECT_EQ(addrinfo::otherInfoText(c.historical, c.notes, c.flags), c.text) << c.historical;
}

TEST_F(WindowTest, RecordInformationShowsTheParcel) {
  Parcel p("12-0-0-1-23-0-0-0", "OWNER", "1 MAIN ST");
  p.historical = "*21-3*21-1";
  p.notes = "deck";
  p.viol = 1;
  add(p);
  sblfrm* w = open();
  select(w, p.key);
  onNextModal([](QWidget* d) {
    auto* box = qobject_cast<addrinfo*>(d);
    ASSERT_TRUE(box);
    EXPECT_EQ(box->windowTitle(), " Related Information");
    // The key is shown in its print form, so 12-0-0-1-23-0-0-0 becomes 12-1-23.
    EXPECT_EQ(box->Text1->text(), "12-1-23");
    EXPECT_EQ(box->Text2->text(), "OWNER");
    EXPECT_EQ(box->Text3->text(), "1 MAIN ST");
    // The deck note appears twice because the parcel has a violation flag.
    EXPECT_EQ(box->Text4->toPlainText(), "Associated Permits: 21-3\n21-1\nAssociated Notes: deck\n\ndeck");
    box->iContinue->click();
  });
  w->recinfod_Click();
  // Closing the information box must leave the repository open behind it.
  EXPECT_TRUE(w->isVisible());
}

TEST_F(WindowTest, HistoryEditorWritesTheEditedHistory) {
  Parcel p("1-0-0-1-1-0-0-0", "OWNER", "LOC");
  p.historical = "*08-1";
  add(p);
  mdb* service = mdb::instance();
  // Finds the parcel first, which makes it the service's current record. Its history is read from
  // there, and the editor writes back to the same record.
  auto showHistory = [&] {
    ASSERT_TRUE(service->SBLExists(p.key));
    sblinfo::showHistory(service->fieldText(QStringLiteral("HISTORICAL")));
  };
  onNextModal([](QWidget* d) {
    auto* h = qobject_cast<sblinfo*>(d);
    ASSERT_TRUE(h);
    EXPECT_EQ(h->Text1->toPlainText(), "*08-1");
    // The text is locked until Edit is clicked, so an accidental key changes nothing.
    EXPECT_TRUE(h->Text1->isReadOnly());
    h->noteEdit->click();
    h->Text1->setPlainText("*08-2*08-1");
    h->NoteOveride->click();
  });
  showHistory();
  EXPECT_FALSE(dialogAnswer);
  EXPECT_EQ(stored(p.key, "HISTORICAL").toString(), "*08-2*08-1");

  // Continue without Edit stores the history it shows and hands it back.
  workPath.clear();
  onNextModal([](QWidget* d) { qobject_cast<sblinfo*>(d)->NoteOveride->click(); });
  showHistory();
  EXPECT_FALSE(dialogAnswer);
  EXPECT_EQ(workPath, "*08-2*08-1");
  EXPECT_EQ(stored(p.key, "HISTORICAL").toString(), "*08-2*08-1");
}

TEST_F(WindowTest, PrintListsTheListedParcelsInTheReportPreview) {
  // All three flags are set and the notes are empty, so the word Notes in the printed line stands
  // for the other flag, not for a text.
  add(flagged("1-0-0-1-1-0-0-0", 1, 2, 1));
  add(flagged("2-0-0-1-1-0-0-0", 0, 0, 0));
  Parcel plain("7-3-0-1-1-4-0-0", "A VERY LONG OWNER NAME THAT DOES NOT FIT ITS COLUMN");
  add(plain);
  sblfrm* w = open();
  QString shown;
  // The text is copied out while the preview is open, because the checks run after it has closed.
  onNextModal([&](QWidget* d) {
    auto* editor = qobject_cast<Editor*>(d);
    ASSERT_TRUE(editor);
    shown = editor->RichTextBox1->text();
    editor->ICancel->click();
  });
  w->iPrint_Click();
  const QStringList lines = shown.split('\n');
  // Four lines of heading, then one for each of the three parcels.
  ASSERT_GE(lines.size(), 7) << shown.toStdString();
  EXPECT_EQ(lines[0], "S-B-L REPOSITORY");
  EXPECT_TRUE(lines[1].endsWith("3 parcel(s)")) << lines[1].toStdString();
  // simplified() reduces runs of spaces to one, so these comparisons look at the words and not at
  // the column positions.
  EXPECT_EQ(lines[3].simplified(), "S-B-L Owner Location Flags");
  EXPECT_EQ(lines[4].simplified(), "1-1-1 OWNER 1-0-0-1-1-0-0-0 LOC 1-0-0-1-1-0-0-0 Notes Complaint Violation");
  EXPECT_EQ(lines[5].simplified(), "2-1-1 OWNER 2-0-0-1-1-0-0-0 LOC 2-0-0-1-1-0-0-0");
  // Columns keep their places: a long owner is cut, never pushes the location along.
  EXPECT_EQ(lines[6].indexOf("--"), lines[4].indexOf("LOC")) << lines[6].toStdString();
  // The owner column starts at character 22, counted from 0, and shows 27 characters of the name,
  // which here ends after THAT.
  EXPECT_EQ(lines[6].mid(22, 27), QStringLiteral("A VERY LONG OWNER NAME THAT"));
}

}  // namespace
