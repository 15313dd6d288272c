// New, Add, Save and Cancel of the case window: proposed numbers, the checks before a
// store, taken numbers, the transfer into the row and the parcel repository.

#include "casefixture.h"
#include "dialogs/TaskFrm.h"
#include "dialogs/dupe.h"
#include "parcels/Postit.h"

#include <QTest>
#include <chrono>
#include <functional>
#include <future>
#include <thread>

#include <sqlite3.h>

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QGuiApplication>

namespace casetest {
namespace {

// Tables are read straight through the cases and parcels connections, so an expectation rests on
// what was stored and not on what the window shows. The counters and flags the tests set are
// globals that outlive a window, which is why several tests clear them or set them back
// themselves.
class EnterCase : public CaseFixture {
 protected:
  // The base runs first, so the values set here replace whatever it leaves in these globals.
  void SetUp() override {
    CaseFixture::SetUp();
    // The proposed numbers start with the two-digit year of this clock, hence the 24- in the
    // expectations below.
    setFixedClock(QDateTime(QDate(2024, 6, 3), QTime(9, 0)));
    // With "-1" the counter is kept in zhi.txt; a start such as "200" moves it to pnb.txt. In both
    // cases the first number tried comes from caseNumberLast.
    caseNumberStart = "-1";
    caseNumberLast = "200";
  }
  // Every required input of a case on parcel 12-1-5.
  static void fill(ZPermits* w, const QString& number) {
    // Boxes 2, 3 and 4 together form the parcel key. The date in box 62 is left alone, so the one
    // New put there stays. A test that needs another value has to set it after fill(), which
    // overwrites the number New proposed as well.
    const std::pair<int, QString> values[] = {{1, number},      {2, "12"},          {3, "1"},
                                              {4, "5"},         {7, "1 Main St"},   {8, "Applicant"},
                                              {9, "2 Side Rd"}, {12, "Owner Name"}, {13, "Owner Mail"}};
    for (const auto& [box, text] : values) RecordForm::setControlText(w->box(box), text);
    w->Combo10->setEditText("Initial Submission");
  }
  // The key is built from the boxes as they stand, so call this after fill(); on empty boxes it
  // would not match the case about to be stored.
  QString parcelKey(ZPermits* w) { return mdb::MakeSBL(w); }
  // A column name cannot be bound as an SQL parameter, so the field is pasted into the text while
  // the key is bound. A missing row gives "<no row>", which keeps it apart from a row whose field
  // is empty or null.
  QVariant parcel(const QString& key, const QString& field) {
    const auto rows = parcels->rows(QString("SELECT %1 FROM SBL WHERE SBLF = ?").arg(field), {key});
    return rows.empty() ? QVariant(QStringLiteral("<no row>")) : rows.front().front();
  }
  int parcelRows() { return parcels->scalar("SELECT COUNT(*) FROM SBL").toInt(); }
  int caseRows() { return cases->scalar("SELECT COUNT(*) FROM PBPROJ").toInt(); }
  QString counterFile(const char* name) {
    const QStringList lines = testsupport::TempFolders::readLines(folders.data() + "/" + name);
    return lines.isEmpty() ? "<none>" : lines.first();
  }
};

// New counts up from the last number until one is free: with 24-200 and 24-201 taken it proposes
// 24-202 and writes 202 to the counter file in use. If the first number is free, no file is
// written. A last number that is empty, negative, not numeric or too long falls back to 200.
TEST_F(EnterCase, NewProposesTheFirstFreeNumberAndKeepsTheCounter) {
  struct Row {
    const char* name;
    QStringList taken;
    // pnb and zhi are the start and last number before New; the two After fields are the first
    // lines of the files once it has run.
    QString pnb, zhi, expected, pnbAfter, zhiAfter;
  } rows[] = {
      {"empty table", {}, "-1", "200", "24-200", "<none>", "<none>"},
      {"two taken, computer numbers", {"24-200", "24-201"}, "-1", "200", "24-202", "<none>", "202"},
      {"two taken, own start", {"24-200", "24-201"}, "200", "200", "24-202", "202", "<none>"},
      {"start value never proposed", {}, "500", "200", "24-200", "<none>", "<none>"},
      {"letters", {}, "-1", "abc", "24-200", "<none>", "<none>"},
      {"empty", {}, "-1", "", "24-200", "<none>", "<none>"},
      {"negative", {}, "-1", "-5", "24-200", "<none>", "<none>"},
      {"too long", {}, "-1", "1234567890123456789012345", "24-200", "<none>", "<none>"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    cases->execute("DELETE FROM PBPROJ");
    // Counter files left by an earlier row would hide whether this row wrote one.
    QFile::remove(folders.data() + "/pnb.txt");
    QFile::remove(folders.data() + "/zhi.txt");
    for (const QString& n : r.taken) addCase(n);
    // caseCounter survives the unload of the window, so without this a row would go on from the
    // number the previous row reached.
    caseCounter.clear();
    caseNumberStart = r.pnb;
    caseNumberLast = r.zhi;
    ZPermits* w = open();
    w->INew_Click();
    EXPECT_EQ(text(w, 1), r.expected);
    EXPECT_EQ(counterFile("pnb.txt"), r.pnbAfter);
    EXPECT_EQ(counterFile("zhi.txt"), r.zhiAfter);
    // The next row needs a new window that starts from its own counters and table.
    ZPermits::unload();
  }
}

// The year is read at each New and not once when the window opens. The cancelled 26-200 uses up
// nothing: after New Year the same window proposes 27-200.
TEST_F(EnterCase, NewDatesTheCaseTodayAndNumbersWithTodaysYear) {
  setFixedClock(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
  ZPermits* w = open();
  w->INew_Click();
  EXPECT_EQ(text(w, 62), "12-15-2026");
  EXPECT_EQ(text(w, 1), "26-200");
  w->ICancel_Click();
  setFixedClock(QDateTime(QDate(2027, 1, 2), QTime(9, 0)));  // the run goes on past New Year
  w->INew_Click();
  EXPECT_EQ(text(w, 1), "27-200");
}

// The digits right after the dash are read up to the first other character and raised by one: 7A
// gives 8, and 1E2 gives 2 because it is not read as an exponent. Without a dash the count starts
// at zero, so "24" becomes "24-1" and an empty box "-1".
TEST_F(EnterCase, BumpPermitTakesTheLeadingDigitsOnePastAndWritesNoFile) {
  const std::pair<QString, QString> rows[] = {
      {"24-17", "24-18"}, {"24-7A", "24-8"}, {"24", "24-1"}, {"", "-1"}, {"24-1E2", "24-2"}};
  ZPermits* w = open();
  for (const auto& [before, after] : rows) {
    RecordForm::setControlText(w->box(1), before);
    w->BumpPermit();
    EXPECT_EQ(text(w, 1), after) << before.toStdString();
  }
  // A last bump from a known number fixes what the counter must hold: 17 becomes 18 in memory,
  // while the counter file is still not written.
  w->setControlText(w->box(1), "24-17");
  w->BumpPermit();
  EXPECT_EQ(caseCounter, "18");
  EXPECT_EQ(counterFile("zhi.txt"), "<none>");
}

// ask() answers true when the number is left to the user, and false when the program may bump it.
// Continue without the tick therefore counts the same as Cancel or the close box.
TEST_F(EnterCase, DuplicateNumberDialogAnswers) {
  dupe* d = dupe::instance();
  EXPECT_EQ(d->windowTitle(), "  Duplicate Record Number");
  EXPECT_EQ(d->Label1->text(),
            "The Case Number entered already exist. You cannot add a new case with the same number.");
  EXPECT_EQ(d->Label2->text(),
            "If your operation does not utilize pre-numbered cases, the program can resolve duplicate case numbers "
            "simply by incrementing your case number automatically. If you want for the program to resolve this "
            "automatically, simply check the box \"Resolve duplicate numbers automatically.\"");
  EXPECT_EQ(d->Check1->text(), "Resolve Duplicate Numbers Automatically");
  // The instance used for the text checks is dropped before ask() shows the dialog.
  dupe::unload();
  struct Row {
    const char* name;
    std::function<void(dupe*)> act;
    bool answer, automatic;
  } rows[] = {
      {"continue", [](dupe* x) { x->iContinue->Click(); }, true, false},
      {"cancel", [](dupe* x) { x->ICancel->Click(); }, true, false},
      {"close box", [](dupe* x) { x->close(); }, true, false},
      {"continue ticked",
       [](dupe* x) {
         x->Check1->setChecked(true);
         x->iContinue->Click();
       },
       false, true},
      {"cancel after", [](dupe* x) { x->ICancel->Click(); }, true, true},  // the tick holds for the run
  };
  // The rows depend on their order: the last one expects the flag that the ticked Continue before
  // it has set, and shows that a later Cancel does not take it back.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    // The action has to be registered before ask(), which does not return until the dialog is
    // closed.
    testsupport::onNextModal([&](QWidget* m) { r.act(static_cast<dupe*>(m)); });
    EXPECT_EQ(dupe::ask(), r.answer);
    EXPECT_EQ(autoResolveDuplicates, r.automatic);
  }
}

// All gaps are gathered into one message. The three key boxes share a single S-B-L line, whether
// one of them is empty or all three.
TEST_F(EnterCase, MissingInputsAreListedOnceAndNothingIsStored) {
  const QString tail = "\r\nPlease ensure required\r\nfields are filled in correctly.";
  struct Row {
    const char* name;
    std::vector<int> emptied;
    bool noStatus;
    QString text;
  } rows[] = {
      {"number, applicant and key",
       {1, 8, 2, 3, 4},
       false,
       "Missing: --Case Number\r\n--Applicant\r\n--S-B-L\r\n" + tail},
      {"status only", {}, true, "Missing: --Application Status\r\n" + tail},
      {"one key box", {3}, false, "Missing: --S-B-L\r\n" + tail},
      {"address and location", {9, 7}, false, "Missing: --Applicant Address\r\n--Property Location\r\n" + tail},
  };
  ZPermits* w = open();
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    boxes.clear();
    w->INew_Click();
    fill(w, "24-5");
    // Two blanks must count as empty, so a test for an empty string alone would let these rows
    // through.
    for (int b : r.emptied) RecordForm::setControlText(w->box(b), "  ");
    // The placeholder text counts as no status, although the combo box is not empty.
    if (r.noStatus) w->Combo10->setEditText("<select>");
    w->IAdd_Click();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].title, " Missing Information");
    EXPECT_EQ(boxes.calls()[0].text, r.text);
    EXPECT_EQ(boxes.calls()[0].icon(), vb::vbCritical);
    // The form stays in Add, so the user can fill the gaps without typing the rest again.
    EXPECT_EQ(w->state(), FormState::Add);
    w->ICancel_Click();
  }
  EXPECT_EQ(caseRows(), 0);
}

// A refusal leaves Add open, so one New serves all rows. The single message per row also shows
// that these checks stop the store before the question about the unknown parcel could come up.
TEST_F(EnterCase, BadNumberOrDateIsRefusedWithAMessage) {
  const std::tuple<QString, QString, QString> rows[] = {{"24/17", "06-03-2024", " Invalid Case Number"},
                                                        {"24..1", "06-03-2024", " Invalid Case Number"},
                                                        {"24-1?", "06-03-2024", " Invalid Case Number"},
                                                        {"24-17", "31-31-2024", " Invalid Date"},
                                                        {"24-17", "soon", " Invalid Date"}};
  ZPermits* w = open();
  w->INew_Click();
  for (const auto& [number, date, title] : rows) {
    boxes.clear();
    fill(w, number);
    RecordForm::setControlText(w->box(62), date);
    w->IAdd_Click();
    ASSERT_EQ(boxes.calls().size(), 1u) << number.toStdString();
    EXPECT_EQ(boxes.calls()[0].title, title);
  }
  // The recorder is cleared at the start of each pass, so this is the message of the last row, the
  // date "soon".
  EXPECT_EQ(boxes.calls()[0].text, "The File Date is not a valid date.\r\nPlease enter it as mm/dd/yyyy.");
  EXPECT_EQ(caseRows(), 0);
  EXPECT_EQ(parcelRows(), 0);
}

// The question comes before any write, and No leaves both tables empty. After Yes the new parcel
// row gets the case number with PB in front, and its history holds two entries, *PB24-17 and
// *Z24-17.
TEST_F(EnterCase, UnknownParcelIsAddedOnYesAfterTheCaseIsStored) {
  ZPermits* w = open();
  w->INew_Click();
  fill(w, "24-17");
  boxes.answer(vb::vbNo);
  w->IAdd_Click();
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].title, " SBL not found");
  EXPECT_EQ(boxes.calls()[0].text,
            "The Section, Block and Lot info cannot be found.\r\nIf this is a new S-B-L, click 'Yes' to add this as a "
            "new record.");
  EXPECT_EQ(w->state(), FormState::Add);
  EXPECT_EQ(caseRows(), 0);
  EXPECT_EQ(parcelRows(), 0);

  boxes.answer(vb::vbYes);
  w->IAdd_Click();
  EXPECT_EQ(w->state(), FormState::BrowseRows);
  EXPECT_EQ(stored("24-17", "PBAPPNAME1"), "Applicant");
  // The key is taken from the window after the store and then used for the later edit and the
  // second case, which must both reach this same parcel row.
  const QString key = w->caseKey;
  EXPECT_EQ(parcel(key, "PERMIT"), "PB24-17");
  EXPECT_EQ(parcel(key, "HISTORICAL"), "*PB24-17*Z24-17");
  EXPECT_EQ(parcel(key, "ASSOC"), "Owner Name");
  EXPECT_EQ(parcel(key, "LOCN1"), "1 Main St");
  EXPECT_EQ(caseCounter, "201");  // proposed 200, stored: the next starts one past
  EXPECT_EQ(counterFile("zhi.txt"), "201");
  EXPECT_EQ(w->listModel->rowCount(), 1);

  // An edit refreshes owner and location and leaves the history.
  w->IEdit_Click();
  RecordForm::setControlText(w->box(12), "New Owner");
  w->ISave_Click();
  EXPECT_EQ(w->state(), FormState::BrowseRows);
  EXPECT_EQ(parcel(key, "ASSOC"), "New Owner");
  EXPECT_EQ(parcel(key, "HISTORICAL"), "*PB24-17*Z24-17");

  // A later case on the parcel appends its number.
  w->INew_Click();
  fill(w, "24-30");
  w->IAdd_Click();
  EXPECT_EQ(parcel(key, "HISTORICAL"), "*PB24-17*Z24-17*Z24-30");
  // The second case updates the existing parcel row and adds no other.
  EXPECT_EQ(parcelRows(), 1);
}

// Add asks about an unknown parcel, but Save does not: the case is stored without a message and no
// parcel row appears.
TEST_F(EnterCase, AnEditOnAnUnknownParcelLeavesTheParcelTableAlone) {
  addCase("24-1", {{"PBSTATUS", "P"}});
  ZPermits* w = open();
  w->IEdit_Click();
  fill(w, "24-1");
  w->ISave_Click();
  EXPECT_TRUE(boxes.calls().empty());
  EXPECT_EQ(stored("24-1", "PBAPPNAME1"), "Applicant");
  EXPECT_EQ(parcelRows(), 0);
}

// Each row runs its store twice. The first meets a lock that is never released and must fail with
// one message; the second meets a lock that is given up during the wait and must succeed.
TEST_F(EnterCase, AStoreThatMeetsAnotherWorkstationsLockEndsTheWaitCursorBeforeItSaysSo) {
  // Every write of the window that may wait for a lock: the add, the save, void and unvoid.
  struct Row {
    const char* name;
    const char* status;  // of the stored case before the write
    std::function<void(ZPermits*)> prepare, store;
    const char* field;
    QString expected;
  } rows[] = {
      {"save", "P",
       [](ZPermits* w) {
         w->IEdit_Click();
         fill(w, "24-1");
         RecordForm::setControlText(w->box(8), "Changed");
       },
       [](ZPermits* w) { w->ISave_Click(); }, "PBAPPNAME1", "Changed"},
      {"add", "P",
       [](ZPermits* w) {
         w->INew_Click();
         fill(w, "24-2");
         RecordForm::setControlText(w->box(8), "Changed");
       },
       [](ZPermits* w) { w->IAdd_Click(); }, "PBAPPNAME1", "Changed"},
      {"void", "P", [](ZPermits*) {}, [](ZPermits* w) { w->delr->trigger(); }, "PBSTATUS", "V"},
      {"unvoid", "V", [](ZPermits*) {}, [](ZPermits* w) { w->delr->trigger(); }, "PBSTATUS", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ZPermits::unload();
    ASSERT_TRUE(cases->execute("DELETE FROM PBPROJ"));
    addCase("24-1", {{"PBSTATUS", row.status}});
    // The longer wait is set just around open() and then put back, so it is meant for the window
    // and not for the connections opened later in the test.
    const int timeout = db::busyTimeoutMs();
    // Long enough that the other workstation below, polling for the wait cursor, is
    // scheduled within it on a loaded machine; short enough for the refusal first.
    db::setBusyTimeoutMs(1000);
    ZPermits* w = open();
    db::setBusyTimeoutMs(timeout);
    row.prepare(w);
    // The name is compared as a std::string, because comparing two char pointers would compare
    // addresses. For the add row this key has no stored case yet, so the value read next stands
    // for a missing row.
    const QString key = row.name == std::string("add") ? "24-2" : "24-1";
    const QVariant before = stored(key, row.field);
    auto other = db::Connection::open(folders.data() + "/pbproj.mdb");
    ASSERT_TRUE(other);
    // This lock belongs to a second connection on the same thread. Nothing can release it while
    // the store runs, so the first attempt is bound to time out.
    auto held = std::make_unique<db::Transaction>(*other);  // the other workstation's write lock
    ASSERT_TRUE(held->isActive());
    std::vector<bool> cursorAtMessage;
    QStringList failures;
    // The hook notes at each message whether a wait cursor is still set. It answers Yes to the
    // question, since otherwise void and unvoid would end before they reached the lock, and it
    // collects the other messages as failures.
    setMsgBoxHook([&](const MsgBoxCall& c) {
      cursorAtMessage.push_back(QGuiApplication::overrideCursor() != nullptr);
      if (c.style & vb::vbYesNo) return int(vb::vbYes);  // the void question
      failures << c.text;
      return int(vb::vbOK);
    });
    row.store(w);
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].startsWith("The record could not be stored.")) << failures[0].toStdString();
    // Comparing with a list of the same length that is all false covers both kinds of row: void
    // and unvoid may show their question first, add and save go straight to the failure.
    EXPECT_EQ(cursorAtMessage, std::vector<bool>(cursorAtMessage.size(), false));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(stored(key, row.field), before);
    // A failed store must leave the typed text in the form, because the second attempt below
    // stores it without filling anything in again.
    if (row.field == std::string("PBAPPNAME1")) EXPECT_EQ(RecordForm::controlText(w->box(8)), "Changed");
    held.reset();
    // Another workstation holds the lock until it sees the wait cursor (at most 5 s):
    // the store waits under the cursor and then goes through.
    std::promise<void> locked;
    bool cursorSeen = false;
    // The thread opens its own SQLite handle, and BEGIN IMMEDIATE asks for the write lock at once
    // instead of at the first write. The path is copied into the lambda.
    std::thread otherWorkstation([&, path = (folders.data() + "/pbproj.mdb").toStdString()] {
      sqlite3* handle = nullptr;
      sqlite3_open(path.c_str(), &handle);
      sqlite3_exec(handle, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
      locked.set_value();
      for (int waited = 0; waited < 5000 && !cursorSeen; waited += 5) {
        cursorSeen = QGuiApplication::overrideCursor() != nullptr;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
      sqlite3_exec(handle, "COMMIT", nullptr, nullptr, nullptr);
      sqlite3_close(handle);
    });
    locked.get_future().wait();
    row.store(w);
    // cursorSeen is a plain bool written by the thread, so it may be read here only after the
    // join.
    otherWorkstation.join();
    EXPECT_TRUE(cursorSeen);
    // The count still stands at the one failure of the first attempt, so the second added no
    // message.
    EXPECT_EQ(failures.size(), 1);
    EXPECT_EQ(stored(key, row.field).toString(), row.expected);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
  }
}

// A parcel with an open violation brings up the note on Add and on Save. Rejecting it stops the
// store and keeps the form in its state; the override button lets the same store go through.
TEST_F(EnterCase, ViolationNoteOnAddAndSave) {
  ZPermits* w = open();
  w->INew_Click();
  fill(w, "24-17");
  const QString key = parcelKey(w);
  // The parcel must exist before the store, under the key of the filled boxes, or the question
  // about an unknown parcel would come up instead of the note.
  addParcel(key, "Open violation", 0, 1);
  for (bool editing : {false, true}) {
    SCOPED_TRACE(editing ? "save" : "add");
    if (editing) {
      w->IEdit_Click();
      RecordForm::setControlText(w->box(8), "Changed");
    }
    testsupport::onNextModalOf("Postit", [](QWidget* p) { static_cast<Postit*>(p)->reject(); });
    editing ? w->ISave_Click() : w->IAdd_Click();
    EXPECT_EQ(w->state(), editing ? FormState::Edit : FormState::Add);
    EXPECT_EQ(caseRows(), editing ? 1 : 0);
    testsupport::onNextModalOf("Postit", [](QWidget* p) { static_cast<Postit*>(p)->NoteOveride->Click(); });
    editing ? w->ISave_Click() : w->IAdd_Click();
    EXPECT_EQ(w->state(), FormState::BrowseRows);
    EXPECT_EQ(stored("24-17", "PBAPPNAME1"), editing ? "Changed" : "Applicant");
  }
  // The parcel was already known, so there is no *PB entry, and the save did not append the number
  // a second time.
  EXPECT_EQ(parcel(key, "HISTORICAL"), "*Z24-17");
}

// Cancel stores nothing and keeps the form in Add. With the tick, the same click on Add bumps
// 24-17 to 24-18 and adds the unknown parcel without asking.
TEST_F(EnterCase, TakenNumbersGoThroughTheDialogOrAreBumped) {
  addCase("24-17");
  ZPermits* w = open();
  w->INew_Click();
  fill(w, "24-17");
  // Starting at true makes the check fail if the dialog never appears, not just if the wait window
  // is still open behind it.
  bool waitWindowOpen = true;
  testsupport::onNextModalOf("dupe", [&](QWidget* d) {
    waitWindowOpen = TaskFrm::exists() && TaskFrm::instance()->isVisible();
    static_cast<dupe*>(d)->ICancel->Click();
  });
  w->IAdd_Click();
  EXPECT_FALSE(waitWindowOpen);
  EXPECT_EQ(w->state(), FormState::Add);
  EXPECT_EQ(caseRows(), 1);
  EXPECT_EQ(parcelRows(), 0);

  testsupport::onNextModalOf("dupe", [](QWidget* d) {
    static_cast<dupe*>(d)->Check1->setChecked(true);
    static_cast<dupe*>(d)->iContinue->Click();
  });
  w->IAdd_Click();
  EXPECT_TRUE(boxes.calls().empty());  // no " SBL not found" after a bump
  EXPECT_EQ(stored("24-18", "PBAPPNAME1"), "Applicant");
  // A parcel added after a bump starts its history with the Z entry alone, unlike one added by
  // answering Yes, which has *PB in front.
  EXPECT_EQ(parcel(w->caseKey, "HISTORICAL"), "*Z24-18");
  EXPECT_EQ(caseCounter, "19");
}

// The check for a taken number passes here, and the clash shows up only when the row is written.
// That late refusal must lead to the same two outcomes as the early check: a bump to 24-18, or the
// dialog.
TEST_F(EnterCase, ALateCollisionIsBumpedOrAskedAndCancelStoresNothing) {
  // Another workstation stores the number after the checks: the key refuses the row.
  for (bool automatic : {true, false}) {
    SCOPED_TRACE(automatic ? "flag on" : "flag off");
    cases->execute("DELETE FROM PBPROJ");
    parcels->execute("DELETE FROM SBL");
    autoResolveDuplicates = automatic;
    ZPermits* w = open();
    w->INew_Click();
    fill(w, "24-17");
    addParcel(parcelKey(w), QString());
    // As context object of the connection, guard ends it with the pass. Otherwise the wait window
    // of a later store would add another 24-17.
    QObject guard;
    // The parcel is known: the checks show no dialog, so the other row lands right before the store.
    QObject::connect(TaskFrm::instance(), &QObject::destroyed, &guard, [this] { addCase("24-17"); });
    if (!automatic) testsupport::onNextModalOf("dupe", [](QWidget* d) { static_cast<dupe*>(d)->ICancel->Click(); });
    w->IAdd_Click();
    if (automatic) {
      EXPECT_EQ(stored("24-18", "PBAPPNAME1"), "Applicant");
      EXPECT_EQ(parcel(w->caseKey, "HISTORICAL"), "*Z24-18");
    } else {
      EXPECT_EQ(caseRows(), 1);
      // The parcel history is still empty, so a cancelled store has not touched the parcel either.
      EXPECT_EQ(parcel(w->caseKey, "HISTORICAL").toString(), "");
      EXPECT_EQ(w->state(), FormState::Add);
    }
    ZPermits::unload();
  }
}

// Handlers are called directly and menu actions triggered, because hiding or disabling a button
// does not stop a call that takes another way.
TEST_F(EnterCase, AReadOnlyUserCannotStartOrStoreACase) {
  readOnlyUser = true;
  ZPermits* w = open();
  w->INew_Click();
  w->newr->trigger();
  EXPECT_NE(w->state(), FormState::Add);
  EXPECT_FALSE(w->INew->isVisible() && w->INew->isEnabled());
  EXPECT_FALSE(w->addr->isEnabled() && w->addr->isVisible());
  EXPECT_EQ(caseCounter, "");
  EXPECT_EQ(caseRows(), 0);

  // Nor do Add and Save, by button handler or menu, over a case typed or shown.
  addCase("24-5", {{"PBAPPNAME1", "Kept"}});
  // The window has to load the new row first, so that Edit is refused for the user's rights and
  // not for want of a case.
  w->rereadAll();
  w->IEdit_Click();
  EXPECT_NE(w->state(), FormState::Edit);
  RecordForm::setControlText(w->box(8), "Changed");
  w->ISave_Click();
  w->saver->trigger();
  w->IAdd_Click();
  w->addr->trigger();
  EXPECT_FALSE(w->ISave->isVisible() || w->IAdd->isVisible() || w->IEdit->isVisible());
  EXPECT_FALSE(w->saver->isEnabled());
  EXPECT_EQ(stored("24-5", "PBAPPNAME1"), "Kept");
  EXPECT_EQ(caseRows(), 1);
  readOnlyUser = false;
}

// What Cancel shows depends on the table: without rows the boxes are cleared and the empty state
// returns, otherwise the case shown before New comes back.
TEST_F(EnterCase, CancelReturnsToTheKeptCaseOrClearsAnEmptyTable) {
  ZPermits* w = open();
  w->INew_Click();
  fill(w, "24-9");
  w->ICancel_Click();
  EXPECT_EQ(w->state(), FormState::BrowseEmpty);
  for (int b : {1, 7, 8, 12}) EXPECT_EQ(text(w, b), "") << b;
  EXPECT_EQ(w->Label40->text(), "empty database");
  EXPECT_EQ(caseRows(), 0);

  addCase("24-1");
  addCase("24-2");
  w->rereadAll();
  // Moving to 24-2 first makes it the case to return to; a Cancel that went to the first row would
  // show 24-1.
  w->IMoveLast_Click();
  w->INew_Click();
  w->ICancel_Click();
  EXPECT_EQ(text(w, 1), "24-2");
  EXPECT_EQ(w->listModel->rowCount(), 2);
}

// With sharing off, a store leaves one line in changed.txt holding the field name PBCASE and the
// case number; with sharing on it leaves none.
TEST_F(EnterCase, EachStoreLeavesOneChangeMarkerUnlessTheParcelsAreShared) {
  const QString changed = folders.data() + "/changed.txt";
  ZPermits* w = open();
  for (bool sharing : {false, true}) {
    SCOPED_TRACE(sharing);
    QFile::remove(changed);
    shareSiblingParcels = sharing;
    const QString number = sharing ? "24-31" : "24-30";
    w->INew_Click();
    fill(w, number);
    // A known parcel keeps the question about a new S-B-L out of this test.
    addParcel(parcelKey(w), QString());
    w->IAdd_Click();
    ASSERT_EQ(stored(number, "PBCASE"), number);
    const QStringList lines = testsupport::TempFolders::readLines(changed);
    if (sharing) {
      EXPECT_TRUE(lines.isEmpty());
    } else {
      ASSERT_EQ(lines.size(), 1);
      EXPECT_TRUE(lines[0].startsWith("20            PBCASE        " + number)) << lines[0].toStdString();
    }
    // Both passes use the same parcel key, so the row must go before the next addParcel().
    parcels->execute("DELETE FROM SBL");
  }
  shareSiblingParcels = false;
}

// The trigger aborts inserts into SBL but leaves reads alone, so the search for the parcel still
// works and just the later write fails. By then the case is stored, and it is not taken back.
TEST_F(EnterCase, AParcelFileThatRefusesTheWriteIsReportedAndTheCaseStays) {
  ASSERT_TRUE(
      parcels->execute("CREATE TRIGGER refuse BEFORE INSERT ON SBL BEGIN SELECT RAISE(ABORT, 'disk says no'); END"));
  ZPermits* w = open();
  w->INew_Click();
  fill(w, "24-40");
  boxes.answer(vb::vbYes);  // " SBL not found": add it
  w->IAdd_Click();
  EXPECT_EQ(stored("24-40", "PBAPPNAME1"), "Applicant");
  EXPECT_EQ(w->state(), FormState::BrowseRows);
  // The " SBL not found" question is among the recorded messages too, so the whole list is
  // searched for the database's own error text.
  bool reported = false;
  for (const MsgBoxCall& c : boxes.calls()) reported |= c.text.contains("disk says no");
  EXPECT_TRUE(reported) << boxes.texts().join(" | ").toStdString();
  EXPECT_EQ(parcelRows(), 0);
}

// Unreadable content must not stop New or raise a message; the proposal falls back to 24-200 as if
// the files held nothing.
TEST_F(EnterCase, BinaryCounterFilesCountAsTheirDefault) {
  for (const char* file : {"zhi.txt", "pnb.txt"}) {
    QFile f(folders.data() + "/" + file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The length is passed because the data begins with a zero byte, at which a plain C string
    // would end. The literal is split after \xfe because a hex escape takes in all hex digits that
    // follow, here the 7.
    f.write(
        QByteArray("\x00\xff\xfe"
                   "7\x01\r\n",
                   7));
  }
  // The files were written after the set-up, so the counters have to be loaded again to take them
  // in.
  LoadCaseCounters();
  caseCounter.clear();
  ZPermits* w = open();
  w->INew_Click();
  EXPECT_EQ(text(w, 1), "24-200");
  EXPECT_TRUE(boxes.calls().empty());
}

// The description has 100003 characters and ends in an accented one, so a cut or a wrong encoding
// at the far end would show in the comparison.
TEST_F(EnterCase, AccentsEmojiAndALongDescriptionAreStoredWholeAndFound) {
  const QString owner = QString::fromUtf8("Zo\u00eb M\u00fcller \U0001F3E0");
  const QString description = QString(100000, QLatin1Char('d')) + QString::fromUtf8("\u00e9nd");
  ZPermits* w = open();
  w->INew_Click();
  fill(w, "24-50");
  addParcel(parcelKey(w), QString());
  RecordForm::setControlText(w->box(12), owner);
  RecordForm::setControlText(w->box(24), description);
  w->IAdd_Click();
  EXPECT_EQ(stored("24-50", "PBOWNRNAME1").toString(), owner);
  EXPECT_EQ(stored("24-50", "PBPROJDESC").toString(), description);
  // Reading the rows again makes the boxes show what was stored and not what was typed before.
  w->rereadAll();
  EXPECT_EQ(text(w, 12), owner);
  EXPECT_EQ(text(w, 24), description);
  // The first click opens the find form and the second runs the search. The owner is found by the
  // emoji alone, so a part of the text is enough.
  w->ILocate_Click();
  RecordForm::setControlText(w->box(12), QString::fromUtf8("\U0001F3E0"));
  w->ILocate_Click();
  EXPECT_EQ(w->recordCount, 1);
  EXPECT_EQ(text(w, 1), "24-50");
}

// The quote in 24-1'7 must reach the database as data: failed starts at true, and the call has to
// set it to false. 24-1 is the beginning of a stored number and must still not match.
TEST_F(EnterCase, PermitExistsComparesExactly) {
  addCase("24-17");
  ZPermits* w = open();
  bool failed = true;
  EXPECT_FALSE(w->PermitExists("24-1'7", &failed));
  EXPECT_FALSE(failed);
  EXPECT_FALSE(w->PermitExists("24-1"));
  EXPECT_TRUE(w->PermitExists("24-17"));
}

// One store covers the conversions. Section 12.3 is split into SEC 12 and SUD 3, number 24-17 into
// 24 and 17, and the year 2026 is kept as 26. A user name of 25 characters is cut to 18, a type of
// 40 to 30.
TEST_F(EnterCase, TheTransferWritesEveryControlIntoTheRow) {
  currentUser = QString(25, 'u');
  ZPermits* w = open();
  w->INew_Click();
  fill(w, "24-17");
  addParcel(parcelKey(w), QString());
  RecordForm::setControlText(w->box(2), "12.3");
  RecordForm::setControlText(w->box(62), "12-15-2026");
  w->Combo1->setEditText(QString(40, 'x'));
  w->findChild<QCheckBox*>("Check3")->setChecked(true);
  w->findChild<QRadioButton*>("Option2")->setChecked(true);
  w->IAdd_Click();
  const std::pair<const char*, QVariant> expected[] = {{"SEC", "12"},
                                                       {"SUD", "3"},
                                                       {"PBFILEDATE", "2026-12-15"},
                                                       {"FILEMONTH", 12},
                                                       {"FILEDATE", 15},
                                                       {"FILEYEAR", 26},
                                                       {"BLDGPERMYY", "24"},
                                                       {"BLDGPRM", "17"},
                                                       {"BYUSER", QString(18, 'u')},
                                                       {"PBSTATUS", "I"},
                                                       {"PBTYPE", QString(30, 'x')},
                                                       {"PBSITEPLAN", 1},
                                                       {"PBSIGNLIGHTED", 0},
                                                       {"PBFW", "1"},
                                                       {"PBFS", "0"}};
  // Both sides are compared as text, so a number and a text column with the same content count as
  // equal.
  for (const auto& [field, value] : expected) EXPECT_EQ(stored("24-17", field).toString(), value.toString()) << field;
  // The typed "Initial Submission" is stored as I, and the text shown afterwards is the one that
  // belongs to that code.
  EXPECT_EQ(w->Combo10->currentText(), "Initial Application");

  // A section without a dot keeps SUD; an empty date box writes no date; a four-digit year stays.
  w->IEdit_Click();
  RecordForm::setControlText(w->box(2), "14");
  RecordForm::setControlText(w->box(62), "");
  w->ISave_Click();
  EXPECT_EQ(stored("24-17", "SEC").toString(), "14");
  EXPECT_EQ(stored("24-17", "SUD").toString(), "3");
  EXPECT_EQ(stored("24-17", "PBFILEDATE").toString(), "2026-12-15");
  w->IEdit_Click();
  RecordForm::setControlText(w->box(62), "03-05-2028");
  w->ISave_Click();
  EXPECT_EQ(stored("24-17", "PBFILEDATE").toString(), "2028-03-05");
  EXPECT_EQ(stored("24-17", "FILEYEAR").toInt(), 28);
}

// The picker writes slashes where New writes dashes, and a date set by code marks the find just as
// a typed one does.
TEST_F(EnterCase, FileDatePickerMarksTheFindAndWritesTheBox) {
  ZPermits* w = open();
  w->INew_Click();
  // The flag is cleared before each pick, so that a true afterwards must come from that pick.
  fileDatePicked = false;
  w->DTPicker3->setDate(QDate(2024, 2, 9));
  EXPECT_TRUE(fileDatePicked);
  EXPECT_EQ(text(w, 62), "02/09/2024");
  // A whole date typed into the picker counts as a pick too.
  fileDatePicked = false;
  w->DTPicker3->setFocus();
  // The digits fill month, day and year in turn without separators, and Return completes the
  // entry: 03152025 becomes 03/15/2025.
  QTest::keyClicks(w->DTPicker3, "03152025");
  QTest::keyClick(w->DTPicker3, Qt::Key_Return);
  EXPECT_TRUE(fileDatePicked);
  EXPECT_EQ(text(w, 62), "03/15/2025");
}

// 24-0 is taken and bumped to 24-1, which adds the parcel row. 24-2 is free and finds that row, so
// the history reads *Z24-1*Z24-2.
TEST_F(EnterCase, ParcelRepositoryRowsForOwnersAndTheNoParcelKey) {
  // A bumped number adds its parcel without asking; the no-parcel key keeps one row, and
  // the owner is cut to the layout's width.
  addCase("24-0");
  autoResolveDuplicates = true;
  ZPermits* w = open();
  for (const char* number : {"24-0", "24-2"}) {
    w->INew_Click();
    fill(w, number);
    // Zeros in all three boxes give the no-parcel key, whose row holds "?" as PERMIT in place of a
    // case number.
    for (int b : {2, 3, 4}) RecordForm::setControlText(w->box(b), "0");
    RecordForm::setControlText(w->box(12), QString(45, 'o'));
    w->IAdd_Click();
  }
  EXPECT_TRUE(boxes.calls().empty());
  const QString key = "0-0-0-0-0-0-0-0";
  EXPECT_EQ(parcels->scalar("SELECT COUNT(*) FROM SBL WHERE SBLF = ?", {key}).toInt(), 1);
  EXPECT_EQ(parcel(key, "PERMIT"), "?");
  EXPECT_EQ(parcel(key, "ASSOC").toString(), QString(mdb::ownerWidth(), 'o'));
  EXPECT_EQ(parcel(key, "HISTORICAL").toString(), "*Z24-1*Z24-2");

  w->IEdit_Click();
  RecordForm::setControlText(w->box(12), "");
  // An empty owner is written as well and clears the old one; it does not count as nothing to
  // change.
  w->ISave_Click();
  EXPECT_EQ(parcel(key, "ASSOC").toString(), "");
}

// The taken 24-200 makes New move on to 24-201 and write its counter. With a free first number it
// would write no file, and the failure would not show until the store.
TEST_F(EnterCase, ACounterFileThatCannotBeWrittenIsReportedAndTheCaseStays) {
  addCase("24-200");
  QDir(folders.data()).mkdir("zhi.txt");  // a folder where the file should be
  ZPermits* w = open();
  w->INew_Click();
  EXPECT_EQ(text(w, 1), "24-201");
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].title, " Case Number Counter");
  boxes.clear();
  fill(w, "24-201");
  // With the parcel known there is no question to answer, so the one message counted at the end is
  // the second failed write of the counter.
  addParcel(parcelKey(w), QString());
  w->IAdd_Click();
  EXPECT_EQ(stored("24-201", "PBAPPNAME1"), "Applicant");
  EXPECT_EQ(boxes.calls().size(), 1u);
}

}  // namespace
}  // namespace casetest
