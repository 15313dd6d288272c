// Finding cases: the find state, the query of what was typed, Reset, and the parcel
// finders that fill the parcel part of the case.

#include "casefixture.h"
#include "dialogs/TaskFrm.h"
#include "parcels/ParcelFinder.h"
#include "parcels/adloc.h"
#include "parcels/rps.h"
#include "parcels/rpsloc.h"
#include "parcels/sblloc.h"

#include <QCalendarWidget>
#include <QDateEdit>
#include <QPointer>
#include <QTest>
#include <functional>

namespace casetest {
namespace {

// The five cases are near misses of one another: section 12 and 120, "Main" and "MAINE", "O'Brien"
// and "OBrien", "50%" and "500", 24-17 and 24-170. Changing one of these values can leave a find
// below passing without testing the difference it was written for.
class FindCase : public CaseFixture {
 protected:
  void SetUp() override {
    CaseFixture::SetUp();
    // With today fixed in June, none of the May file dates below can match merely because a date
    // control shows the current day.
    setFixedClock(QDateTime(QDate(2024, 6, 3), QTime(9, 0)));
    addCase("24-1", {{"SEC", "12"},
                     {"BLK", "1"},
                     {"LOT", "5"},
                     {"PBLOCN1", "10 Main St"},
                     {"PBOWNRNAME1", "Pat O'Brien"},
                     {"PBOWNRADDR1", "PO Box 1"},
                     {"PBTYPE", "Addition"},
                     {"PBFILEDATE", "2024-05-01"},
                     {"PBSTATUS", "A"},
                     {"PBSCHOOLDIST", "North"}});
    addCase("24-2", {{"SEC", "120"},
                     {"BLK", "1"},
                     {"LOT", "5"},
                     {"PBLOCN1", "22 MAINE AVE"},
                     {"PBCONTACTADDR1", "PO Box 7"},
                     {"PBPROJDESC", "50% of the lot"},
                     {"PBFILEDATE", "2024-05-02"}});
    addCase("24-3", {{"SEC", "12"},
                     {"SUD", "3"},
                     {"BLK", "2"},
                     {"LOT", "1"},
                     {"PBLOCN1", "5 Elm St"},
                     {"PBPROJDESC", "500 sq ft"},
                     {"PBSTATUS", "P"},
                     {"PBFILEDATE", "2024-05-01"}});
    addCase("24-17", {{"PBLOCN1", "Route 9"}, {"PBOWNRNAME1", "OBrien"}, {"PBPROJDESC", "lot_line"}});
    addCase("24-170", {{"PBLOCN1", "Route 90"}, {"PBPROJDESC", "Note! new"}});
  }
  void TearDown() override {
    // The finders are reached through their classes and not owned by the fixture, so each is
    // unloaded here, before the base teardown, and does not carry over into the next test.
    adloc::unload();
    sblloc::unload();
    rpsloc::unload();
    rps::unload();
    CaseFixture::TearDown();
  }
  // The cases the window holds, in its order (through its row set and its list).
  static QStringList held(ZPermits* w) {
    // The bookmark is taken before the walk and put back after it, so callers can still check
    // which case the window shows. The list is compared with EXPECT because a function that
    // returns a value cannot use ASSERT.
    QStringList rows, lines;
    const QVariant at = w->datPrimaryRS.bookmark();
    for (w->datPrimaryRS.moveFirst(); w->datPrimaryRS.hasCurrentRow(); w->datPrimaryRS.moveNext())
      rows << w->datPrimaryRS.text("PBCASE");
    w->datPrimaryRS.setBookmark(at);
    for (int i = 0; i < w->listModel->rowCount(); ++i) lines << w->listModel->index(i, 1).data().toString();
    EXPECT_EQ(lines, rows);
    return rows;
  }
  // Going through setControlText lets one helper fill line edits and memo boxes such as 24 alike.
  static void type(ZPermits* w, int box, const QString& text) { RecordForm::setControlText(w->box(box), text); }
};

TEST_F(FindCase, TheFindShowsExactlyTheCasesThatMatchWhatWasTyped) {
  // A Kelvin sign is not a "K" to the find, though the text index takes it for one.
  addCase("24-4", {{"PBLOCN1", "4 Oak Ln"}, {"PBAPPNAME1", "Kirsch"}});
  addCase("24-5", {{"PBLOCN1", QString("5 Oa") + QChar(0x212A) + " Ln"}, {"PBAPPNAME1", "Kirsch"}});
  // This is text order, not the order of adding: 24-17 and 24-170 come before 24-2.
  const QStringList all = {"24-1", "24-17", "24-170", "24-2", "24-3", "24-4", "24-5"};
  // Matching differs by box. Section is compared whole, and "12" without a point accepts any
  // sub-section, so it finds 24-3 too, while "12.3" finds only 24-3. The case number is trimmed
  // and compared whole, so " 24-17 " does not bring 24-170. Texts match anywhere in the field,
  // with %, _ and ! taken as plain characters.
  struct Row {
    const char* name;
    std::function<void(ZPermits*)> typeIn;
    QStringList found;  // empty: nothing matched
  } rows[] = {
      {"section 12, not 120", [](ZPermits* w) { type(w, 2, "12"); }, {"24-1", "24-3"}},
      {"section with sub-section", [](ZPermits* w) { type(w, 2, "12.3"); }, {"24-3"}},
      {"section, block and lot",
       [](ZPermits* w) {
         // The conditions are combined with AND: section 12 alone finds 24-1 and 24-3, and block 1
         // then drops 24-3, whose block is 2.
         type(w, 2, "12");
         type(w, 3, "1");
         type(w, 4, "5");
       },
       {"24-1"}},
      {"location anywhere, any case", [](ZPermits* w) { type(w, 7, "main"); }, {"24-1", "24-2"}},
      {"an apostrophe", [](ZPermits* w) { type(w, 12, "O'Brien"); }, {"24-1"}},
      {"a quote alone", [](ZPermits* w) { type(w, 12, "'"); }, {"24-1"}},
      {"per cent literally", [](ZPermits* w) { type(w, 24, "50%"); }, {"24-2"}},
      {"a lone per cent", [](ZPermits* w) { type(w, 24, "%"); }, {"24-2"}},
      {"underscore literally", [](ZPermits* w) { type(w, 24, "_"); }, {"24-17"}},
      {"the escape character", [](ZPermits* w) { type(w, 24, "!"); }, {"24-170"}},
      {"the case number alone", [](ZPermits* w) { type(w, 1, " 24-17 "); }, {"24-17"}},
      {"the contact address", [](ZPermits* w) { type(w, 21, "box 7"); }, {"24-2"}},
      {"lists at <select> and the status do not restrict",
       [](ZPermits* w) {
         type(w, 7, "main");
         // 24-1 is approved and 24-2 has no status, so if the status counted, neither would be
         // found.
         w->Combo10->setEditText("Pending");
       },
       {"24-1", "24-2"}},
      {"a list's text", [](ZPermits* w) { w->Combo1->setEditText("Addit"); }, {"24-1"}},
      {"the file date only once picked", [](ZPermits* w) { type(w, 7, "St"); }, {"24-1", "24-3"}},
      {"the picked file date",
       [](ZPermits* w) {
         // Both "St" cases were filed on 1 May, so this row only shows that a picked date keeps
         // its matches; the later row with "main" shows it excluding one.
         type(w, 7, "St");
         w->DTPicker3->setDate(QDate(2024, 5, 1));
       },
       {"24-1", "24-3"}},
      {"the file date picked again as shown",
       [](ZPermits* w) {
         type(w, 7, "main");
         // The picker is put on 2 May first, and then the box and the flag are cleared as if
         // nothing had been picked. Clicking the day already selected changes no date, so
         // dateChanged is not emitted and the calendar's clicked signal has to fill box 62 and set
         // the condition. 24-1, filed on 1 May, then drops out.
         w->DTPicker3->setDate(QDate(2024, 5, 2));
         type(w, 62, "");
         fileDatePicked = false;
         emit w->DTPicker3->calendarWidget()->clicked(QDate(2024, 5, 2));
         EXPECT_EQ(text(w, 62), "05/02/2024");
       },
       {"24-2"}},
      {"the picked file date narrows",
       [](ZPermits* w) {
         type(w, 7, "main");
         w->DTPicker3->setDate(QDate(2024, 5, 2));
       },
       {"24-2"}},
      {"a common text of plain letters", [](ZPermits* w) { type(w, 7, "OAK"); }, {"24-4"}},
      {"two boxes",
       [](ZPermits* w) {
         // Both 24-4 and 24-5 have the applicant Kirsch, so the location has to tell them apart:
         // the "k" typed here does not match the Kelvin sign in 24-5.
         type(w, 7, "oak l");
         type(w, 8, "kirsch");
       },
       {"24-4"}},
      {"the Kelvin sign itself", [](ZPermits* w) { type(w, 7, QString("a") + QChar(0x212A) + " "); }, {"24-5"}},
      {"nothing matches", [](ZPermits* w) { type(w, 7, "Nowhere"); }, {}},
      {"an injection attempt", [](ZPermits* w) { type(w, 7, "' OR 1=1 --"); }, {}},
  };
  // One window serves all rows. The first ILocate_Click enters the find state and the second runs
  // the find, and each row must leave all seven cases held for the next one.
  ZPermits* w = open();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    boxes.clear();
    w->ILocate_Click();
    ASSERT_EQ(w->state(), FormState::Find);
    EXPECT_EQ(w->ILocate->Caption(), "Find");
    EXPECT_FALSE(w->iBrowse->isEnabled());
    // Earlier rows pick a date, so entering the find state has to clear the flag, or that date
    // would restrict this row as well.
    EXPECT_FALSE(fileDatePicked);
    r.typeIn(w);
    w->ILocate_Click();
    EXPECT_EQ(w->state(), FormState::BrowseRows);
    EXPECT_EQ(w->ILocate->Caption(), "&Locate");
    if (r.found.isEmpty()) {
      // ASSERT guards the calls()[0] reads that follow.
      ASSERT_EQ(boxes.calls().size(), 1u);
      EXPECT_EQ(boxes.calls()[0].title, " Record not Found");
      EXPECT_EQ(boxes.calls()[0].text,
                "Unable to locate a matching record.\r\nPlease check info for accuracy and try again.");
      EXPECT_EQ(boxes.calls()[0].icon(), vb::vbCritical);
      // A find without a match leaves the full set in place, so there is nothing to reset and the
      // button stays hidden.
      EXPECT_EQ(held(w), all);
      EXPECT_FALSE(w->iReset->isVisibleTo(w));
    } else {
      EXPECT_TRUE(boxes.calls().empty());
      EXPECT_EQ(held(w), r.found);
      EXPECT_EQ(w->recordCount, r.found.size());
      EXPECT_EQ(text(w, 1), r.found.first());
      EXPECT_TRUE(w->iReset->isVisibleTo(w));
      // Without this reset the next row would begin with the narrowed set and a visible Reset
      // button.
      w->iReset_Click();
      EXPECT_EQ(held(w), all);
      EXPECT_FALSE(w->iReset->isVisibleTo(w));
    }
  }
}

TEST_F(FindCase, NothingTypedKeepsTheFindStateAndOnlyTheCaseFieldsAreSearched) {
  ZPermits* w = open();
  // This is a copy, so it can be compared with the record source after the find attempt.
  const db::Query before = formRecordSources[kCaseWindow];
  w->ILocate_Click();
  // The status list, the districts and the file date box are not find conditions.
  w->Combo10->setEditText("Approved");
  // North, Approved and 05/01/2024 are all values of 24-1, so that case would be found if any of
  // them counted. Text typed into box 62 is not a picked date.
  type(w, 63, "North");
  type(w, 62, "05/01/2024");
  w->ILocate_Click();
  EXPECT_TRUE(dialogAnswer);
  EXPECT_EQ(w->state(), FormState::Find);
  EXPECT_EQ(w->ILocate->Caption(), "Find");
  EXPECT_EQ(text(w, 63), "North");
  EXPECT_EQ(formRecordSources[kCaseWindow].sql, before.sql);
  EXPECT_TRUE(boxes.calls().empty());
  // Cancel returns to the case shown before, with all cases.
  w->ICancel_Click();
  EXPECT_EQ(w->state(), FormState::BrowseRows);
  EXPECT_EQ(text(w, 1), "24-1");
  // Starting from the last case, 24-3, shows that Cancel returns to the case left and not simply
  // to the first one.
  w->IMoveLast_Click();
  w->ILocate_Click();
  type(w, 7, "main");
  w->ICancel_Click();
  EXPECT_EQ(text(w, 1), "24-3");
  EXPECT_EQ(w->recordCount, 5);
}

TEST_F(FindCase, AFindAfterAFindSearchesTheWholeTable) {
  ZPermits* w = open();
  w->find->trigger();  // the menu's find is the same command
  type(w, 7, "Route");
  w->ILocate_Click();
  ASSERT_EQ(held(w), QStringList({"24-17", "24-170"}));
  // The record source in force is the whole table again, for the next find and for Add.
  EXPECT_FALSE(formRecordSources[kCaseWindow].sql.contains("LIKE"));
  w->ILocate_Click();
  // No reset comes between the two finds. Neither Route 9 nor Route 90 contains "St", so a search
  // within the first result would find nothing.
  type(w, 7, "St");
  w->ILocate_Click();
  EXPECT_EQ(held(w), QStringList({"24-1", "24-3"}));
}

TEST_F(FindCase, TheFindIsTypedIntoTheFormEvenFromTheList) {
  ZPermits* w = open();
  w->iBrowse_Click();
  ASSERT_TRUE(w->ListView3->isVisibleTo(w));
  w->find->trigger();
  EXPECT_FALSE(w->ListView3->isVisibleTo(w));
  // A box on a tab page that is not current is not visible, so box 1 is only required to show when
  // the first tab is selected.
  EXPECT_TRUE(w->box(1)->isVisibleTo(w) || w->SSTab1->currentIndex() != 0);
  EXPECT_EQ(w->state(), FormState::Find);
}

TEST_F(FindCase, Image6FillsTheParcelFromTheTaxRollFirstThenTheParcelRegister) {
  auto roll = db::Connection::open(folders.data() + "/rps.mdb");
  ASSERT_TRUE(roll);
  ASSERT_TRUE(
      roll->execute("INSERT INTO RPS (RSBLF, RCONTACT, RLOCN1, RADDR1) VALUES ('12-0-0-1-5-0-0-0', "
                    "'ROLL OWNER', 'ROLL LOCATION', 'ROLL MAIL')"));
  // The register also holds the parcel that is in the tax roll, with different texts, so the first
  // row below would show REG OWNER if the register were asked first. Block 2, lot 1 is in the
  // register alone, and block 9, lot 9 is in neither.
  for (const char* key : {"12-0-0-1-5-0-0-0", "12-0-0-2-1-0-0-0"})
    ASSERT_TRUE(
        parcels->execute("INSERT INTO SBL (SBLF, ASSOC, LOCN1, MAILING) VALUES (?, 'REG OWNER', 'REG LOCATION', "
                         "'REG MAIL')",
                         {QString(key)}));
  rpsImported = true;
  ZPermits* w = open();
  w->INew_Click();
  ASSERT_TRUE(w->control("image6")->isEnabled());
  struct Row {
    const char *block, *lot, *owner, *location, *mailing;
  } rows[] = {{"1", "5", "ROLL OWNER", "ROLL LOCATION", "ROLL MAIL"},
              {"2", "1", "REG OWNER", "REG LOCATION", "REG MAIL"},
              {"9", "9", "kept", "kept", "kept"}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.block);
    // Filling the boxes beforehand makes a failed lookup visible: it must leave all three texts
    // alone, and without a message.
    for (int b : {7, 12, 13}) type(w, b, "kept");
    type(w, 2, "12");
    // Section 12, block 1 and lot 5 must lead to the key 12-0-0-1-5-0-0-0, where the parts left
    // empty count as 0.
    type(w, 3, r.block);
    type(w, 4, r.lot);
    w->image6_Click();
    EXPECT_EQ(text(w, 12), r.owner);
    EXPECT_EQ(text(w, 7), r.location);
    EXPECT_EQ(text(w, 13), r.mailing);
  }
  EXPECT_TRUE(boxes.calls().empty());

  // No key at all: the tax-roll finder.
  for (int b : {2, 3, 4, 5, 6}) type(w, b, "");
  QString shown;
  // The handler is registered before the click because a modal dialog holds up image6_Click until
  // it is closed. The class name tells which finder came up.
  testsupport::onNextModal([&](QWidget* d) {
    shown = d->metaObject()->className();
    static_cast<QDialog*>(d)->reject();
  });
  w->image6_Click();
  EXPECT_EQ(shown, "rpsloc");
  w->ICancel_Click();
  // The flag is global, so it is put back for the tests that follow.
  rpsImported = false;
}

TEST_F(FindCase, APickInTheFindStateFillsTheParcelAndTheFindRequiresIt) {
  ASSERT_TRUE(
      parcels->execute("INSERT INTO SBL (SBLF, ASSOC, LOCN1, MAILING) VALUES ('12-0-0-1-5-0-0-0', "
                       "'Pat O''Brien', '10 Main St', 'PO Box 1')"));
  // This case shares the parcel and location of 24-1 and differs in its owner, so it is left out
  // only if the picked owner is a condition of the find too.
  addCase("24-4",
          {{"SEC", "12"}, {"BLK", "1"}, {"LOT", "5"}, {"PBLOCN1", "10 Main St"}, {"PBOWNRNAME1", "Someone Else"}});
  ZPermits* w = open();
  w->ILocate_Click();
  // "main" matches the single register row, so row 0 is that parcel. The pick happens while
  // click() is still waiting for the dialog.
  testsupport::onNextModal([](QWidget* d) {
    auto* finder = static_cast<ParcelFinder*>(d);
    finder->Text1->setText("main");
    finder->search();
    finder->pickRow(0);
  });
  auto* addressLocator = w->findChild<TulnXPButton*>("finda");
  ASSERT_TRUE(addressLocator->isEnabled());
  addressLocator->click();
  EXPECT_EQ(text(w, 2), "12");
  EXPECT_EQ(text(w, 3), "1");
  EXPECT_EQ(text(w, 4), "5");
  EXPECT_EQ(text(w, 12), "Pat O'Brien");
  EXPECT_EQ(text(w, 13), "PO Box 1");
  EXPECT_EQ(text(w, 7), "10 Main St");
  w->ILocate_Click();
  EXPECT_EQ(held(w), QStringList({"24-1"}));  // 24-4 has another owner

  // The key finder from its button and the tax-roll finder from the menu, both modal.
  w->ILocate_Click();
  // It returns the class name of the dialog that the command opens and rejects it without a pick.
  // Capturing the local by reference works because the modal command returns only after the
  // handler has run.
  const auto modalOf = [](const std::function<void()>& open) {
    QString shown;
    testsupport::onNextModal([&](QWidget* d) {
      shown = d->metaObject()->className();
      static_cast<QDialog*>(d)->reject();
    });
    open();
    return shown;
  };
  EXPECT_EQ(modalOf([w] { w->findChild<TulnXPButton*>("iSBLLoc")->click(); }), "sblloc");
  w->ICancel_Click();
  EXPECT_EQ(modalOf([w] { w->findChild<QAction*>("rpslook")->trigger(); }), "rpsloc");
  EXPECT_FALSE(rpsloc::instance()->isVisible());
}

// A command that reaches the window at once after its activation, before any event was
// delivered (a quick Enter, a key held down), gets a wait window of its own: the one the
// activation let go is not handed out again.
TEST_F(FindCase, AFindRightAfterActivationUsesAWaitWindowOfItsOwn) {
  ZPermits* w = ZPermits::instance();
  w->show();
  // A QPointer turns null when its object is destroyed, which lets the checks below tell a window
  // that was let go from one already deleted.
  QPointer<TaskFrm> earlier = TaskFrm::instance();  // the wait window of the command that opened the window
  earlier->show();
  w->Form_Activate();
  // After activation the old wait window is hidden and no longer handed out, yet the object is
  // still alive, since its deletion waits for an event.
  EXPECT_FALSE(TaskFrm::exists());
  ASSERT_TRUE(earlier);
  EXPECT_FALSE(earlier->isVisible());
  w->ILocate_Click();
  type(w, 1, "24-3");
  w->ILocate_Click();
  // Only the pending deletions are delivered here. The find has already finished by then, so it
  // ran while the old window still existed.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(earlier);
  EXPECT_EQ(held(w), QStringList{"24-3"});
}

}  // namespace
}  // namespace casetest
