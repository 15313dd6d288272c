// The automatic search: the distance, the square and its edges, what is written for
// the parcels found, the notice, and the windows Surrounding and noauto.
#include "adjfixture.h"

#include <QApplication>
#include <QComboBox>
#include <QTest>
#include <QTimer>
#include <sqlite3.h>

#include <chrono>
#include <future>
#include <thread>

using namespace adjtest;

namespace {
// The stored form of a key has eight parts. The display form leaves out the zero parts, so
// 12-0-0-3-4-0-0-0 is shown as 12-3-4.
const QString kTarget = "1-0-0-1-1-0-0-0";
}

// Tests place parcels at chosen coordinates, run the search through its window and read the case's
// rows back from ADJ.
class AdjSearch : public AdjFixture {
 protected:
  void SetUp() override {
    AdjFixture::SetUp();
    caseSbl = "9-9-9";  // the case's own parcel, display form
  }
  // Runs Continue on a distance for the target; gives the notice's caption ("" = none).
  QString run(const QString& distance, const QString& caseNumber = "08-001", const QString& target = kTarget) {
    // Binds the target and the case before the window is shown. The case bound here decides where
    // the rows are written.
    Surrounding* s = Surrounding::instance();
    s->setTarget(target, caseNumber);
    s->show();
    s->Combo1->setEditText(distance);
    // The notice may or may not come: whichever appears is answered and recorded.
    QString notice;
    // Whether the notice comes depends on the search, so a timer polls for it. The notice blocks
    // iContinue_Click in its own event loop, where the timer still fires and can press OK.
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (auto* n = qobject_cast<noauto*>(QApplication::activeModalWidget())) {
        notice = n->windowTitle();
        n->iOK->Click();
      }
    });
    watch.start(10);
    s->iContinue_Click();
    watch.stop();
    if (Surrounding::exists()) Surrounding::unload();  // closed: gone, as after the event loop
    return notice;
  }
  // Sorted by key, so the result does not depend on the order of writing. A parcel written twice
  // would appear twice.
  QStringList listed(const QString& caseNumber = "08-001") {
    QStringList out;
    for (const QVariantList& r : adj->rows("SELECT ASBLF FROM ADJ WHERE ACASE = ? ORDER BY ASBLF", {caseNumber}))
      out << r[0].toString();
    return out;
  }
};

TEST_F(AdjSearch, DistancesAndHalfWidths) {
  // Just below 1, just above 2000, empty, not a number, with a thousands separator, negative, far
  // too large and zero. Each gives the same message, and the window stays open for another try.
  for (const char* bad : {"0.5", "2000.5", "", "abc", "2,000", "-5", "1e9", "0"}) {
    boxes.clear();
    Surrounding* s = Surrounding::instance();
    s->setTarget(kTarget, "08-001");
    s->Combo1->setEditText(bad);
    s->iContinue_Click();
    ASSERT_EQ(boxes.texts(), QStringList({"Distance out of range."})) << bad;
    EXPECT_TRUE(Surrounding::exists());
  }
  boxes.clear();
  // 500 digits are beyond the range of a double, so this must also end in the message and not in
  // an infinite distance.
  Surrounding::instance()->Combo1->setEditText(QString(500, '7'));
  Surrounding::instance()->iContinue_Click();
  EXPECT_EQ(boxes.texts(), QStringList({"Distance out of range."}));
  // Both limits are allowed, blanks around the number are ignored and fractions are accepted.
  for (const char* good : {"1", "2000", "1234", " 250 ", "12.5"}) EXPECT_TRUE(Surrounding::readDistance(good)) << good;
  const struct {
    double feet, half;
  } widths[] = {{250, 76}, {500, 152}, {750, 228}, {2000, 609}, {1, 0}, {2, 0}, {3, 0}, {3.28, 1}};
  // The pairs fit feet divided by 3.28 with the fraction dropped, not rounded: 750 / 3.28 = 228.66
  // gives 228, and 3 / 3.28 = 0.91 gives 0.
  for (const auto& w : widths) EXPECT_EQ(Surrounding::halfWidthOf(w.feet), w.half) << w.feet;
}

// 250 feet give a half-width of 76, so from 1000 the square runs from 924 to 1076 with both ends
// left out: 925 and 1075.9 are in, 924 and 1076 are not. A zero, null or non-numeric coordinate
// keeps a parcel out.
TEST_F(AdjSearch, TheSquareIsOpenAtItsEdgesAndNeedsBothCoordinates) {
  addParcel(kTarget, 1000, 1000);
  const struct {
    const char* key;
    QVariant north, east;
    bool taken;
  } parcels[] = {{"2-0-0-1-1-0-0-0", 1075, 1000, true},   {"2-0-0-1-2-0-0-0", 1076, 1000, false},
                 {"2-0-0-1-3-0-0-0", 924, 1000, false},   {"2-0-0-1-4-0-0-0", 925, 1000, true},
                 {"2-0-0-1-5-0-0-0", 0, 1050, false},     {"2-0-0-1-6-0-0-0", QVariant(), 1010, false},
                 {"2-0-0-1-7-0-0-0", 1000, 1000, true},   {"2-0-0-1-8-0-0-0", 1000, 1075.9, true},
                 {"2-0-0-1-9-0-0-0", 1000, "abc", false}, {"9-0-0-9-9-0-0-0", 1001, 1001, false}};
  // Filled in the order of the table, which is also key order, so it can be compared directly with
  // the sorted result of listed().
  QStringList expected;
  for (const auto& p : parcels) {
    addParcel(p.key, p.north, p.east);
    if (p.taken) expected << p.key;
  }
  open("08-001");
  EXPECT_EQ(run("250"), "");
  EXPECT_EQ(listed(), expected);  // neither the target nor the case's own parcel 9-9-9
  EXPECT_TRUE(boxes.calls().empty());
  // The case window has reloaded and stands on the last of the four parcels taken.
  EXPECT_EQ(adjfrm::existing()->Label40->text(), QString("Record %1 of %1").arg(expected.size()));

  // Half-width 0: not even the parcel on the target's point.
  adj->execute("DELETE FROM ADJ");
  // 2 feet give a half-width of 0. No number lies strictly between 1000 and 1000, so the square is
  // empty and the notice comes.
  EXPECT_EQ(run("2"), " Unable to Locate Adjacent Parcels");
  EXPECT_TRUE(listed().isEmpty());
}

TEST_F(AdjSearch, AListedParcelIsRefreshedAndKeepsWhatTheUserWrote) {
  addParcel(kTarget, 5000, 5000);
  addParcel("3-0-0-3-3-0-0-0", 5010, 5010, "NEWOWNER");
  // Longer than the case's row keeps: the link is cut from 255 characters to 24, and the user name
  // set below from 25 to 18.
  parcels->execute("UPDATE SBL SET GISLINK = ? WHERE SBLF = '3-0-0-3-3-0-0-0'", {QString(255, '4')});
  const qint64 seq = addParcelRow("08-001", "3-0-0-3-3-0-0-0", "OLDOWNER");
  // Puts a value in the status, which the search sets back to A, and in the notes and phone, which
  // it must leave alone.
  adj->execute("UPDATE ADJ SET STATUS = 'V', ANOTES = 'call first', WPHONE = '555' WHERE SEQ = ?", {seq});
  currentUser = QString(25, 'x');
  open("08-001");
  EXPECT_EQ(run("250"), "");  // one parcel found: written and listed, no notice
  EXPECT_EQ(countRows("08-001"), 1);
  EXPECT_EQ(stored(seq, "AASSOC"), "NEWOWNER");
  EXPECT_EQ(stored(seq, "STATUS"), "A");
  EXPECT_EQ(stored(seq, "ANOTES"), "call first");
  EXPECT_EQ(stored(seq, "WPHONE"), "555");
  EXPECT_EQ(stored(seq, "AGISLINKR"), QString(24, '4'));
  EXPECT_EQ(stored(seq, "BYUSER"), QString(18, 'x'));
  // The open window must show the new owner, not only the table.
  EXPECT_EQ(adjfrm::existing()->Text5->text(), "NEWOWNER");
}

// The pass must decide between update and insert on what the table holds once it has the lock. A
// list read earlier would update a deleted row, which loses the parcel, or insert one that is
// already there, which doubles it.
TEST_F(AdjSearch, RowsAnotherWorkstationChangedWhileThePassWaitedAreNeitherLostNorDoubled) {
  addParcel(kTarget, 5000, 5000);
  addParcel("3-0-0-3-3-0-0-0", 5010, 5010, "LISTED");    // listed, removed elsewhere meanwhile
  addParcel("3-0-0-3-4-0-0-0", 5011, 5011, "UNLISTED");  // added elsewhere meanwhile
  const qint64 seq = addParcelRow("08-001", "3-0-0-3-3-0-0-0", "LISTED");
  open("08-001");
  // Another workstation holds the file while the pass starts, then removes one row of
  // the case and adds another.
  std::promise<void> locked;
  // The path is built in the capture, on the test's own thread. The promise and seq are used by
  // reference, so the thread has to be joined before they go.
  std::thread other([&, path = (folders.data() + "/pbadj.mdb").toStdString()] {
    sqlite3* handle = nullptr;
    sqlite3_open(path.c_str(), &handle);
    // BEGIN IMMEDIATE takes SQLite's write lock at once and not at the first change, so the lock
    // is held when the promise is set.
    sqlite3_exec(handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    locked.set_value();
    // Keeps the lock long enough for the pass to start and run into it. The changes come only
    // after this wait.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    sqlite3_exec(handle, ("DELETE FROM ADJ WHERE SEQ = " + std::to_string(seq)).c_str(), nullptr, nullptr, nullptr);
    sqlite3_exec(handle, "INSERT INTO ADJ (ACASE, STATUS, ASBLF) VALUES ('08-001', 'A', '3-0-0-3-4-0-0-0')", nullptr,
                 nullptr, nullptr);
    sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(handle);
  });
  // Without this wait the search could finish before the other thread has the lock, and nothing
  // would be tested.
  locked.get_future().wait();
  run("250");
  other.join();
  EXPECT_TRUE(boxes.calls().empty()) << boxes.texts().join('|').toStdString();
  EXPECT_EQ(listed(), QStringList({"3-0-0-3-3-0-0-0", "3-0-0-3-4-0-0-0"}));
}

// Three endings: a target without usable coordinates and a target alone in its square both give
// the notice, while a target that is not in the repository gives a message box and no notice. At
// 750 feet the square reaches 228, so the parcel at 9000 is far from 7000.
TEST_F(AdjSearch, WhatEndsInTheNoticeOrInSblNotFound) {
  addParcel("4-0-0-0-0-0-0-0", 0, QVariant());
  addParcel("5-0-0-0-0-0-0-0", 7000, 7000);  // alone in its square
  addParcel("5-0-0-0-1-0-0-0", 9000, 9000);
  open("08-001");
  EXPECT_EQ(run("750", "08-001", "4-0-0-0-0-0-0-0"), " Unable to Locate Adjacent Parcels");
  EXPECT_EQ(run("750", "08-001", "5-0-0-0-0-0-0-0"), " Unable to Locate Adjacent Parcels");
  EXPECT_EQ(run("750", "08-001", "6-0-0-0-0-0-0-0"), "");
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].title, " SBL not found");
  EXPECT_EQ(boxes.calls()[0].text,
            "The Section, Block and Lot info cannot be found.\r\nPlease ensure the S-B-L format is followed\r\n");
  EXPECT_FALSE(Surrounding::exists() && Surrounding::existing()->isVisible());
  EXPECT_TRUE(listed().isEmpty());
}

TEST_F(AdjSearch, TheThirteenFieldLayoutHasNoCoordinates) {
  // The fixture's connection is closed first, so the file can be removed and made anew with
  // another layout.
  parcels.reset();
  const QString path = folders.data() + "/sbl.mdb";
  QFile::remove(path);
  {
    auto c = db::Connection::open(path, nullptr, db::Connection::Mode::CreateIfMissing);
    QSqlDatabase d = c->database();
    QString why;
    // Takes the field list of SBL13 but names the table SBL, the name the insert below uses.
    ASSERT_TRUE(db::createTable(d, *db::findTable("SBL13"), &why, "SBL")) << why.toStdString();
    // The target itself is present, so the search gets past the lookup and ends in the notice for
    // want of coordinates, not in SBL not found.
    ASSERT_TRUE(c->execute("INSERT INTO SBL (SBLF) VALUES (?)", {kTarget}));
  }
  open("08-001");
  EXPECT_EQ(run("750"), " Unable to Locate Adjacent Parcels");
}

// The search window keeps the case it was given. If it read currentCase while writing, the parcels
// would land in 08-002.
TEST_F(AdjSearch, RowsGoToTheCaseBoundWhenTheSearchOpened) {
  addParcel(kTarget, 1000, 1000);
  addParcel("2-0-0-2-2-0-0-0", 1010, 1010);
  adjfrm* w = open("08-001");
  Surrounding* s = Surrounding::instance();
  s->setTarget(kTarget, w->windowCase());
  currentCase = "08-002";  // the case window moved on meanwhile
  w->Form_Activate();
  // run() sets the target again, so it is handed the bound case to leave the binding as it was.
  EXPECT_EQ(run("250", s->boundCase()), "");
  EXPECT_EQ(listed("08-001"), QStringList({"2-0-0-2-2-0-0-0"}));
  EXPECT_TRUE(listed("08-002").isEmpty());
}

TEST_F(AdjSearch, ContinueAndTheWindowRestDuringAPass) {
  addParcel(kTarget, 1000, 1000);
  for (int i = 0; i < 20; ++i) addParcel(QString("2-0-0-3-%1-0-0-0").arg(i + 1), 1001 + i, 1001);
  adjfrm* w = open("08-001");
  // Both start with the opposite of what is expected, so the test also fails if the timer never
  // fires during the pass.
  bool continueOn = true, windowBusy = false;
  // A zero timer fires as soon as events are handled. None are handled between here and run(),
  // which creates the search window first, so existing() is valid inside.
  QTimer::singleShot(0, [&] {
    continueOn = Surrounding::existing()->iContinue->isEnabled();
    windowBusy = w->isBusy();
  });
  EXPECT_EQ(run("250"), "");
  EXPECT_FALSE(continueOn);
  EXPECT_TRUE(windowBusy);
  // The mark is lifted once the pass is over, and all 20 parcels are written, the farthest at 1020
  // and well inside 1076.
  EXPECT_FALSE(w->isBusy());
  EXPECT_EQ(countRows("08-001"), 20);
}

TEST_F(AdjSearch, TheWindowsSayWhatTheyShouldSay) {
  open("08-001");
  adjfrm::existing()->iAuto_Click();  // no case window: no target
  Surrounding* s = Surrounding::existing();
  ASSERT_TRUE(s && s->isVisible());
  EXPECT_EQ(s->windowTitle(), " Surrounding Parcels");
  EXPECT_EQ(s->Label1->text(), "Select the distance from the target parcel:");
  EXPECT_EQ(s->Label2->text(), "feet");
  EXPECT_EQ(s->Combo1->count(), 3);
  EXPECT_EQ(s->Combo1->itemText(2), "750");
  EXPECT_EQ(s->Combo1->currentText(), "");
  // Key presses need a window that is active and a box with the focus.
  QApplication::setActiveWindow(s);
  s->Combo1->setFocus();
  QTest::keyClicks(s->Combo1->lineEdit(), "2");  // typed, not completed to the list's 250
  EXPECT_EQ(s->Combo1->currentText(), "2");
  s->setTarget("12-0-0-3-4-0-0-0", "08-001");
  EXPECT_EQ(s->Label3->text(), "Target 12-3-4");
  testsupport::screenshot(s, "Surrounding");
  testsupport::expectLaidOut(s, "Surrounding");
  s->iCancel_Click();
  // Cancel leaves dialogAnswer set to true.
  EXPECT_TRUE(dialogAnswer);

  noauto* n = noauto::instance();
  EXPECT_EQ(n->windowTitle(), " Unable to Locate Adjacent Parcels");
  EXPECT_EQ(n->Label3->text(),
            "No surrounding parcels can be found using the automated method. Either the parcel stands outside the "
            "selected distance or the parcels in your current SBL Repository do not have coordinates information "
            "that can be used for automatic distance calculation from the target parcel.");
  EXPECT_EQ(n->Label2->text(),
            "In the last case, you can enter the surrounding parcels manually by adding them to the list. You can use "
            "the tools such as the SBL and Address Locator.");
  n->show();
  testsupport::screenshot(n, "noauto");
  testsupport::expectLaidOut(n, "noauto");
}

TEST_F(AdjSearch, APassThatFailsHalfWayWritesNothingAndSaysWhy) {
  addParcel(kTarget, 1000, 1000);
  for (int i = 0; i < 5; ++i) addParcel(QString("2-0-0-4-%1-0-0-0").arg(i + 1), 1001 + i, 1001);
  // The trigger lets two rows in and stops the third, so the pass fails after it has already
  // written something. A count of 0 afterwards shows that those two were rolled back.
  ASSERT_TRUE(
      adj->execute("CREATE TRIGGER full BEFORE INSERT ON ADJ WHEN (SELECT count(*) FROM ADJ) >= 2 "
                   "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END"));
  open("08-001");
  EXPECT_EQ(run("250"), "");  // no notice: the failure was said
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_TRUE(boxes.calls()[0].text.startsWith("The record could not be stored.\r\n"));
  // The database's own reason follows the general sentence, so the user can see what went wrong.
  EXPECT_TRUE(boxes.calls()[0].text.contains("the disk is full"));
  EXPECT_EQ(countRows("08-001"), 0);
  // The busy mark must be lifted on failure too, or the case window would stay blocked.
  EXPECT_FALSE(adjfrm::existing()->isBusy());
}
