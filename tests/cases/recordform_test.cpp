// The record form base through a second configuration that exists only here: a
// per-case window over PBMAPS, made of its descriptor alone.
#include "casefixture.h"

#include "cases/FormRegistry.h"
#include "documents/RichTextBox.h"
#include "documents/placeholders.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QCloseEvent>
#include <QTimer>
#include <QDir>
#include <QMenu>
#include <QFile>
#include <QGroupBox>
#include <QTabWidget>

#include <cmath>

using namespace casetest;

namespace {
// Object names of the case window's buttons, looked up by exact spelling. While record windows are
// open, the button of the one activated last is the only one of these left enabled.
const char* const kRecordButtons[] = {"ifees",   "iMeetings", "iReview", "iBonds", "iActions",  "iMaps",
                                      "iParcel", "iWetlands", "iIssues", "iSEQRA", "iAdjacents"};
}  // namespace

// Opens record windows built from mapsDescriptor beside the case window and checks how they follow
// it, lock it and store their rows. The fixture has its own connection to pbmaps.mdb, so rows can
// be prepared and read back without going through the window under test. Most tests add cases
// first, then open the case window, then the record window, because the record window takes its
// case from the case window.
class PerCaseWindow : public CaseFixture {
 protected:
  void SetUp() override {
    CaseFixture::SetUp();
    maps = db::Connection::open(folders.data() + "/pbmaps.mdb");
    // A fatal failure in SetUp makes the test framework skip the test body, so the tests can use
    // maps without checking it.
    ASSERT_TRUE(maps);
  }
  // The values are bound, not pasted into the statement, so a case number with an apostrophe can
  // be stored. MPTO is not given and stays Null, which the PlugVars test relies on.
  void addMap(const QString& caseNumber, const QString& from, const QString& date = "2024-01-02") {
    ASSERT_TRUE(
        maps->execute("INSERT INTO PBMAPS (MPCASE, MPORIGINATOR, MPDATE) VALUES (?, ?, ?)", {caseNumber, from, date}));
  }
  // Form_Activate is called by hand so that loading and locking do not depend on the window system
  // giving the window focus. The window deletes itself on close, so the pointer must not be used
  // after close and processEvents.
  RecordForm* openForm(int code = 9, const QString& button = "iMaps") {
    auto* f = new RecordForm(mapsDescriptor(code, button));
    f->setAttribute(Qt::WA_DeleteOnClose);
    f->show();
    f->Form_Activate();
    return f;
  }
  // Needs an open case window and an existing child of that name. A widget also counts as disabled
  // when one of its parents is.
  bool on(const char* name) { return ZPermits::existing()->findChild<QWidget*>(name)->isEnabled(); }
  std::shared_ptr<db::Connection> maps;
};

TEST_F(PerCaseWindow, OpeningLocksTheCaseWindowAndClosingTheLastFreesIt) {
  addCase("24-1");
  ZPermits* cw = open();
  ASSERT_EQ(currentCase, "24-1");
  RecordForm* m = openForm();
  // The case has no map yet, so New is the one command that makes sense and the others listed
  // below are off.
  EXPECT_EQ(m->Label40->text(), "empty database");
  EXPECT_TRUE(m->INew->isEnabled());
  for (TulnXPButton* b :
       {m->IAdd, m->IEdit, m->ISave, m->ICancel, m->IMoveFirst, m->IMoveLast, m->iDelete, m->recinfod})
    EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
  for (const char* b : kRecordButtons) EXPECT_EQ(on(b), QString(b) == "iMaps") << b;
  for (const char* c : {"Label25", "Image1", "SSTab1", "Frame3", "Frame17"}) EXPECT_FALSE(on(c)) << c;
  // The File menu's Locate - Search and New Record would lead it away as well.
  EXPECT_FALSE(cw->File->menuAction()->isEnabled());
  EXPECT_TRUE(recordFormOpen[9]);
  EXPECT_EQ(OpenRecordForm(9), m);
  // Both lookups go by the window's code. A code with no open window gives null, not a new window.
  EXPECT_EQ(OpenRecordForm(5), nullptr);
  EXPECT_TRUE(bool(RegisteredPlugVars(9)));

  // A second window (the fees window's code) holds the case window the same way.
  RecordForm* f = openForm(3, "ifees");
  for (const char* b : kRecordButtons) EXPECT_EQ(on(b), QString(b) == "ifees") << b;
  // The parts are enabled again behind the window's back. Its next activation has to lock them
  // anew, not trust that they are still locked.
  cw->findChild<QWidget*>("SSTab1")->setEnabled(true);
  cw->Frame3->setEnabled(true);
  cw->Frame17->setEnabled(true);
  f->Form_Activate();
  for (const char* c : {"Label25", "SSTab1", "Frame3", "Frame17"}) EXPECT_FALSE(on(c)) << c;

  // Closing one of two keeps the other's lock.
  m->Form_Activate();
  f->close();
  testsupport::processEvents();
  EXPECT_FALSE(recordFormOpen[3]);
  for (const char* b : kRecordButtons) EXPECT_EQ(on(b), QString(b) == "iMaps") << b;

  m->close();
  // The window is deleted through the event loop, so the loop has to run before its code can be
  // expected to be free again.
  testsupport::processEvents();
  EXPECT_EQ(OpenRecordForm(9), nullptr);
  EXPECT_FALSE(bool(RegisteredPlugVars(9)));
  for (const char* b : kRecordButtons) EXPECT_TRUE(on(b)) << b;
  // The command buttons are already free after the last close. The remaining parts are checked
  // after the case window's own activation.
  cw->Form_Activate();
  for (const char* c : {"Label25", "Image1", "SSTab1", "Frame3", "Frame17"}) EXPECT_TRUE(on(c)) << c;
  EXPECT_TRUE(cw->File->menuAction()->isEnabled());
}

TEST_F(PerCaseWindow, ShowsOnlyItsCaseAndFollowsTheCaseWindow) {
  addCase("24-1");
  addCase("24-17", {{"PBPROJNAME", "Project 17"}});
  addCase("24-'5");
  addMap("24-1", "first A");
  addMap("24-1", "second A", "2024-02-01");
  addMap("24-17", "other");
  addMap("24-'5", "quoted");
  // The apostrophe sorts before the digits, which puts 24-'5 first and makes one Next arrive at
  // 24-1.
  ZPermits* cw = open();  // in number order: 24-'5, 24-1, 24-17
  cw->IMoveNext_Click();
  RecordForm* m = openForm();
  // Two of the four maps belong to 24-1. The one of 24-17 must stay out although its number begins
  // the same way.
  EXPECT_EQ(m->Label40->text(), "Record 1 of 2");
  EXPECT_EQ(m->getdata("MPORIGINATOR"), "first A");
  EXPECT_EQ(m->listModel->rowCount(), 2);
  m->IMoveNext_Click();

  m->Form_Activate();  // no change of case: the position stays
  EXPECT_EQ(m->getdata("MPORIGINATOR"), "second A");

  // The case window is activated before each move, as it would be when a user goes back to it. The
  // record window follows at its own next activation.
  cw->Form_Activate();
  cw->IMoveNext_Click();  // 24-17
  m->Form_Activate();
  EXPECT_EQ(m->windowCase(), "24-17");
  EXPECT_EQ(RecordForm::controlText(m->control("Label5")), "Project 17");
  EXPECT_EQ(RecordForm::controlText(m->control("Label6")), "24-17");
  EXPECT_EQ(currentProject, "24-17");
  EXPECT_EQ(m->Label40->text(), "Record 1 of 1");
  EXPECT_EQ(m->getdata("MPORIGINATOR"), "other");

  cw->Form_Activate();
  cw->IMoveFirst_Click();  // 24-'5
  m->Form_Activate();
  // The apostrophe in the case number must not break the query that selects the case's rows.
  EXPECT_EQ(m->getdata("MPORIGINATOR"), "quoted");
  EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(PerCaseWindow, NewAddEditSaveCancelAndTheirFailures) {
  addCase("24-1");
  // With this index a second row with the same case and originator is refused by the database
  // itself, which is the failure the first Add runs into.
  ASSERT_TRUE(maps->execute("CREATE UNIQUE INDEX one_per_originator ON PBMAPS (MPCASE, MPORIGINATOR)"));
  addMap("24-1", "taken");
  open();
  RecordForm* m = openForm();
  m->INew_Click();
  EXPECT_EQ(m->state(), FormState::Add);
  RecordForm::setControlText(m->box(1), "taken");
  RecordForm::setControlText(m->box(2), "planner");
  m->IAdd_Click();
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].title, " Duplicate Record");
  // True tells the caller that the save did not go through. The window stays in Add with its
  // input, so the clerk can correct it and try again.
  EXPECT_TRUE(dialogAnswer);
  EXPECT_EQ(m->state(), FormState::Add);
  EXPECT_EQ(RecordForm::controlText(m->box(2)), "planner");
  EXPECT_EQ(maps->scalar("SELECT COUNT(*) FROM PBMAPS").toInt(), 1);

  RecordForm::setControlText(m->box(1), "new one");
  RecordForm::setControlText(m->box(4), "12/31/2024");
  m->IAdd_Click();
  EXPECT_FALSE(dialogAnswer);
  EXPECT_EQ(m->state(), FormState::BrowseRows);
  EXPECT_EQ(m->getdata("MPORIGINATOR"), "new one");
  EXPECT_EQ(m->Label40->text(), "Record 2 of 2");
  // The case number and the user are filled in by the window: the test typed neither of them.
  EXPECT_EQ(maps->scalar("SELECT MPCASE FROM PBMAPS WHERE MPORIGINATOR = 'new one'").toString(), "24-1");
  EXPECT_EQ(maps->scalar("SELECT BYUSER FROM PBMAPS WHERE MPORIGINATOR = 'new one'").toString(), "clerk");

  // Another workstation holds the write lock past the (lowered) busy timeout.
  boxes.clear();
  // Lowered on the window's own connection, since that is the one that waits for the lock. The
  // Save then fails after a tenth of a second.
  ASSERT_TRUE(m->datPrimaryRS.connection()->execute("PRAGMA busy_timeout=100"));
  auto other = db::Connection::open(folders.data() + "/pbmaps.mdb");
  // Takes SQLite's write lock at once without changing a row, so reading still works while the
  // window's Save is kept out.
  ASSERT_TRUE(other->execute("BEGIN IMMEDIATE"));
  m->IEdit_Click();
  RecordForm::setControlText(m->box(2), "edited");
  m->ISave_Click();
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_TRUE(boxes.calls()[0].text.startsWith("The record could not be stored."));
  EXPECT_TRUE(dialogAnswer);
  EXPECT_EQ(m->state(), FormState::Edit);
  EXPECT_EQ(RecordForm::controlText(m->box(2)), "edited");
  // With the lock gone, the same Save goes through on the input that was kept, with nothing typed
  // again.
  other->execute("ROLLBACK");
  m->ISave_Click();
  EXPECT_FALSE(dialogAnswer);
  EXPECT_EQ(maps->scalar("SELECT MPTO FROM PBMAPS WHERE MPORIGINATOR = 'new one'").toString(), "edited");

  m->IEdit_Click();
  RecordForm::setControlText(m->box(2), "dropped");
  m->ICancel_Click();
  EXPECT_EQ(RecordForm::controlText(m->box(2)), "edited");
  EXPECT_EQ(m->state(), FormState::BrowseRows);
}

// Two workstations edit one record: the case window and a window on the record form base.
TEST_F(PerCaseWindow, ASaveRefusedAsChangedElsewhereStaysRefusedUntilTheRecordIsReloaded) {
  // One window under test: how to open it, and the file, table, field and box through which its
  // edit is followed.
  struct Row {
    const char* name;
    std::function<RecordForm*()> open;
    QString file, table, field;
    int box;
  };
  const Row rows[] = {
      {"case window", [this] { return static_cast<RecordForm*>(open()); }, "pbproj.mdb", "PBPROJ", "PBAPPNAME1", 8},
      {"maps window",
       [this] {
         // The case window has to be open first, because the maps window shows the rows of its
         // current case.
         open();
         return openForm();
       },
       "pbmaps.mdb", "PBMAPS", "MPTO", 2},
  };
  addCase("24-1", {{"PBAPPNAME1", "first"},
                   {"PBAPPADDR1", "2 Side Rd"},
                   {"PBLOCN1", "1 Main St"},
                   {"SEC", "12"},
                   {"BLK", "1"},
                   {"LOT", "5"},
                   {"PBSTATUS", "P"}});
  // Written out because addMap does not fill MPTO, the field that is edited here.
  ASSERT_TRUE(maps->execute("INSERT INTO PBMAPS (MPCASE, MPORIGINATOR, MPTO) VALUES ('24-1', 'planner', 'first')"));
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The counts of 2, 4 and 6 messages below start from zero for each window.
    boxes.clear();
    RecordForm* w = row.open();
    auto other = db::Connection::open(folders.data() + "/" + row.file);
    ASSERT_TRUE(other);
    // Reads through the second connection, so it sees what is stored and not what the window
    // holds. It names no record because each table has a single row.
    const auto saved = [&] { return other->scalar(QString("SELECT %1 FROM %2").arg(row.field, row.table)).toString(); };
    ASSERT_EQ(RecordForm::controlText(w->box(row.box)), "first");
    w->IEdit_Click();
    RecordForm::setControlText(w->box(row.box), "mine");
    // Comes after Edit, so the window still holds "first" as the stored value while the file
    // already says "theirs".
    ASSERT_TRUE(other->execute(QString("UPDATE %1 SET %2 = 'theirs'").arg(row.table, row.field)));

    // Refused, then refused again by a second Save of the same input.
    for (int attempt = 1; attempt <= 2; ++attempt) {
      // Each refused Save shows two boxes, the message and then the question whether to reload. OK
      // closes the first and No keeps the input.
      boxes.answer(vb::vbOK).answer(vb::vbNo);
      w->ISave_Click();
      ASSERT_EQ(boxes.calls().size(), size_t(2 * attempt)) << attempt;
      // The message has index 0 in the first round and 2 in the second. The question follows it at
      // 1 and 3.
      EXPECT_EQ(boxes.calls()[2 * attempt - 2].text, "The record could not be stored.\r\n" + db::kChangedElsewhere);
      EXPECT_EQ(w->state(), FormState::Edit);
      EXPECT_EQ(RecordForm::controlText(w->box(row.box)), "mine");
      EXPECT_EQ(saved(), "theirs");
    }

    // Reloading shows the saved record; an edit of it is stored.
    boxes.answer(vb::vbOK).answer(vb::vbYes);
    w->ISave_Click();
    EXPECT_EQ(w->state(), FormState::BrowseRows);
    EXPECT_EQ(RecordForm::controlText(w->box(row.box)), "theirs");
    EXPECT_EQ(saved(), "theirs");
    w->IEdit_Click();
    RecordForm::setControlText(w->box(row.box), "mine");
    w->ISave_Click();
    // Still six: after the reload the same edit is stored without a message.
    EXPECT_EQ(boxes.calls().size(), 6u);
    EXPECT_EQ(saved(), "mine");
    // The window may save its own record again without reading it first.
    w->IEdit_Click();
    RecordForm::setControlText(w->box(row.box), "mine again");
    w->ISave_Click();
    EXPECT_EQ(saved(), "mine again");
    EXPECT_EQ(boxes.calls().size(), 6u);
    w->close();
    testsupport::processEvents();
  }
}

// Typing or pasting into a box stops at its column's width; a key that would still be
// cut on store is refused, naming the field.
TEST_F(PerCaseWindow, BoxesTakeNoMoreThanTheirColumnsAndAKeyIsNeverCut) {
  addCase("24-1");
  const struct {
    const char* name;
    std::function<RecordForm*()> open;
    const char* table;
  } windows[] = {
      {"case window", [this] { return static_cast<RecordForm*>(open()); }, "PBPROJ"},
      {"maps window",
       [this] {
         open();
         return openForm();
       },
       "PBMAPS"},
  };
  for (const auto& window : windows) {
    SCOPED_TRACE(window.name);
    RecordForm* w = window.open();
    w->IEdit_Click();
    const db::Table* table = db::findTable(window.table);
    ASSERT_TRUE(table);
    int checked = 0;
    for (const db::Column& column : table->columns) {
      // Only text columns with a set width limit what may be typed.
      if (column.kind != db::Kind::Text || column.width <= 0) continue;
      const FieldEntry* entry = nullptr;
      // Finds the box that shows this column. Entries without a box number are passed over, and a
      // column without a box is skipped below.
      for (const FieldEntry& e : w->fieldMap().entries())
        if (e.box > 0 && e.field == column.name) entry = &e;
      if (!entry || (QString(window.table) == "PBPROJ" && entry->box == 2)) continue;  // 2: SEC, "." and SUD
      auto* edit = qobject_cast<QLineEdit*>(w->box(entry->box));
      ASSERT_TRUE(edit) << column.name.toStdString() << " is shown in a box without a limit";
      edit->clear();
      // Insert obeys the box's maximum length. For PBCASE with its 20 characters, 70 go in and 20
      // must remain.
      edit->insert(QString(column.width + 50, 'x'));  // what a paste does
      EXPECT_EQ(edit->text().size(), column.width) << column.name.toStdString();
      ++checked;
    }
    // Guards against a pass in which no column was matched and so nothing was compared.
    EXPECT_GT(checked, 0);
    w->ICancel_Click();
  }

  // A case number past its width set into the box by code is refused, not cut.
  ZPermits* cw = ZPermits::existing();
  cw->INew_Click();
  auto* number = qobject_cast<QLineEdit*>(cw->box(1));
  // Lifts the limit tested above, so that 21 characters stay in the box and reach the check made
  // on storing.
  number->setMaxLength(100);
  const std::pair<int, QString> values[] = {{1, QString(21, '7')}, {2, "12"},        {3, "1"},        {4, "5"},
                                            {7, "1 Main St"},      {8, "Applicant"}, {9, "2 Side Rd"}};
  for (const auto& [b, text] : values) RecordForm::setControlText(cw->box(b), text);
  cw->Combo10->setEditText("Initial Submission");
  boxes.clear();
  boxes.answer(vb::vbYes);  // a new parcel
  cw->IAdd_Click();
  EXPECT_TRUE(
      boxes.texts().contains("The record could not be stored.\r\n"
                             "PBCASE takes at most 20 characters; the value given is longer, so nothing was stored."))
      << boxes.texts().join("|").toStdString();
  EXPECT_EQ(cw->state(), FormState::Add);
  EXPECT_EQ(RecordForm::controlText(cw->box(1)), QString(21, '7'));
  // The one row is the case added at the start. The refused one left nothing behind.
  EXPECT_EQ(cases->scalar("SELECT COUNT(*) FROM PBPROJ").toInt(), 1);
}

TEST_F(PerCaseWindow, PlugVarsFillsCommonCodesProjectAndTheConfiguredFields) {
  addCase("24-1");
  addMap("24-1", "Smith", "2024-03-05");
  open();
  // Both passes use the same table and record and differ in code and button. With code 9 the %~
  // form of the date is filled in, with code 5 it stays in the text as written.
  for (bool withTime : {true, false}) {
    RecordForm* m = openForm(withTime ? 9 : 5, withTime ? "iMaps" : "iReview");
    RichTextBox box;
    box.setText("[%proj] [%MPORIGINATOR] [%&MPDATE] [%~MPDATE] [%MPTO] [%ds]");
    // The function is found by the window's code and changes the box's text in place. It is
    // registered while the window is open, so this has to come before the close.
    RegisteredPlugVars(withTime ? 9 : 5)(&box);
    const QString t = box.text();
    EXPECT_TRUE(t.startsWith("[24-1] [Smith] [03/05/2024] [")) << t.toStdString();
    EXPECT_EQ(t.contains("%~MPDATE"), !withTime) << t.toStdString();
    EXPECT_TRUE(t.contains("[] [")) << t.toStdString();  // a Null field fills empty
    EXPECT_FALSE(t.contains("%ds")) << t.toStdString();
    m->close();
    testsupport::processEvents();
  }
}

TEST_F(PerCaseWindow, ClosingTheCaseWindowAsksForARecordWindowsInput) {
  addCase("24-1");
  ZPermits* cw = open();
  RecordForm* m = openForm();
  m->INew_Click();
  boxes.answer(vb::vbNo);
  // New alone counts as input, even with nothing typed. One No keeps both windows open, and close
  // returns false.
  EXPECT_FALSE(cw->close());
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].title, " Unsaved Changes");
  EXPECT_EQ(boxes.calls()[0].text,
            "The changes to this record have not been stored.\r\nClose the window and discard them?");
  // The second button is the default, so pressing Enter without reading keeps the input.
  EXPECT_EQ(boxes.calls()[0].style, vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2);
  EXPECT_TRUE(m->isVisible());
  EXPECT_TRUE(cw->isVisible());

  m->ICancel_Click();  // in browse the windows close without a question
  boxes.clear();
  // Closing the case window takes the record window with it, so both are gone after the events
  // have run.
  EXPECT_TRUE(cw->close());
  testsupport::processEvents();
  EXPECT_TRUE(boxes.calls().empty());
  EXPECT_EQ(OpenRecordForm(9), nullptr);
  EXPECT_FALSE(ZPermits::exists());
}

TEST_F(PerCaseWindow, AChangedDataFolderIsBoundAtTheNextActivation) {
  addCase("24-1");
  addMap("24-1", "old folder");
  open();
  RecordForm* m = openForm();
  EXPECT_EQ(m->getdata("MPORIGINATOR"), "old folder");
  const QString other = folders.path("other");
  ASSERT_TRUE(QDir().mkpath(other));
  ASSERT_TRUE(QFile::copy(testsupport::blankDatabaseFolder() + "/pbmaps.mdb", other + "/pbmaps.mdb"));
  auto c = db::Connection::open(other + "/pbmaps.mdb");
  ASSERT_TRUE(c->execute("INSERT INTO PBMAPS (MPCASE, MPORIGINATOR) VALUES ('24-1', 'new folder')"));
  SetDataFolder(other);
  // The case is the same as before, so the window must notice the changed folder as well as a
  // changed case. Otherwise it would go on showing the old file's row.
  m->Form_Activate();
  EXPECT_EQ(m->getdata("MPORIGINATOR"), "new folder");
}

TEST_F(PerCaseWindow, AReadOnlyUserIsToldWhyInTheCaption) {
  addCase("24-1");
  addMap("24-1", "kept");
  open();
  readOnlyUser = true;
  RecordForm* m = openForm();
  EXPECT_EQ(m->windowTitle(), " Maps  (read-only: your user role allows viewing only)");
  for (const char* name : {"INew", "IAdd", "IEdit", "ISave"}) EXPECT_TRUE(m->control(name)->isHidden()) << name;
  // Switches to the list and back, which must neither drop the note from the caption nor add it a
  // second time.
  m->iBrowse_Click();
  m->iBrowse_Click();
  EXPECT_EQ(m->windowTitle(), " Maps  (read-only: your user role allows viewing only)");
  readOnlyUser = false;
}

namespace {
// The contrast ratio of two colours (1 to 21), as the accessibility guidelines define it.
double contrast(const QColor& a, const QColor& b) {
  // Relative luminance, from 0 for black to 1 for white: each channel is turned from its sRGB
  // value into linear light, then weighted by how bright the eye sees it.
  const auto luminance = [](const QColor& c) {
    const auto channel = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
  };
  // The 0.05 keeps black from causing a division by zero. White on black gives 1.05 / 0.05 = 21,
  // the highest ratio.
  const double x = luminance(a) + 0.05, y = luminance(b) + 0.05;
  // The lighter colour is put on top, so the order of the arguments does not matter.
  return std::max(x, y) / std::min(x, y);
}
}  // namespace

TEST_F(PerCaseWindow, DisabledBoxesOfABrowsedRecordAreDrawnAtReadableContrast) {
  addCase("24-1");
  addMap("24-1", "kept");
  ZPermits* cases = open();
  RecordForm* m = openForm();
  // The cast gives both list entries the same type, which a braced list in a loop needs.
  for (RecordForm* w : {static_cast<RecordForm*>(cases), m}) {
    SCOPED_TRACE(w->objectName().toStdString());
    int checked = 0;
    for (QWidget* box : w->detail->findChildren<QWidget*>()) {
      // Only disabled boxes that are not hidden within the window are of interest.
      if (box->isEnabled() || !box->isVisibleTo(w)) continue;
      const QPalette p = box->palette();
      double ratio = 0;
      // Each kind of widget is measured with the pair of palette roles it is drawn with: Text on
      // Base for edits and scroll areas, ButtonText on Button for combo boxes, WindowText on
      // Window for check boxes and the like.
      if (qobject_cast<QLineEdit*>(box) || qobject_cast<QAbstractScrollArea*>(box))
        ratio = contrast(p.color(QPalette::Disabled, QPalette::Text), p.color(QPalette::Disabled, QPalette::Base));
      else if (qobject_cast<QComboBox*>(box))
        ratio =
            contrast(p.color(QPalette::Disabled, QPalette::ButtonText), p.color(QPalette::Disabled, QPalette::Button));
      else if (qobject_cast<QAbstractButton*>(box) && !qobject_cast<TulnXPButton*>(box))
        ratio =
            contrast(p.color(QPalette::Disabled, QPalette::WindowText), p.color(QPalette::Disabled, QPalette::Window));
      else continue;
      ++checked;
      // 4.5 is the guidelines' minimum for normal text. A middle grey of 128 on white reaches
      // about 3.95 and would fail.
      EXPECT_GE(ratio, 4.5) << box->objectName().toStdString() << " " << box->metaObject()->className();
    }
    EXPECT_GT(checked, 3);  // the browsed record's boxes are disabled
  }
  // The command buttons keep their disabled look.
  EXPECT_FALSE(m->ISave->isEnabled());
  EXPECT_EQ(m->ISave->palette().color(QPalette::Disabled, QPalette::ButtonText),
            QApplication::palette().color(QPalette::Disabled, QPalette::ButtonText));
}

TEST_F(PerCaseWindow, AReadOnlyFileIsShownAsSuchAndNeverWritten) {
  addCase("24-1");
  addMap("24-1", "kept");
  open();
  const QString path = folders.data() + "/pbmaps.mdb";
  // Gives up the fixture's connection, which was opened while the file could still be written,
  // before the permissions change.
  maps.reset();
  ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
  // The whole file is compared byte for byte at the end, so even a write that changes no row would
  // be noticed.
  const QByteArray before = testsupport::TempFolders::readAll(path);
  RecordForm* m = openForm();
  EXPECT_TRUE(m->readOnlyFile());
  // The caption gives the file as the reason here, not the user's role.
  EXPECT_EQ(m->windowTitle(), " Maps  (read-only: changes cannot be saved)");
  for (const char* name : {"INew", "IAdd", "IEdit", "ISave"}) EXPECT_TRUE(m->control(name)->isHidden()) << name;
  for (const char* name : {"newr", "addr", "saver", "delr"})
    EXPECT_FALSE(m->findChild<QAction*>(name)->isEnabled()) << name;
  // Still hidden after the list and back.
  m->iBrowse_Click();
  m->iBrowse_Click();
  EXPECT_TRUE(m->INew->isHidden());
  EXPECT_EQ(m->getdata("MPORIGINATOR"), "kept");

  // A command reached anyway is refused in words a clerk understands, and the input stays.
  m->INew_Click();
  RecordForm::setControlText(m->box(1), "typed");
  m->IAdd_Click();
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].text, "The record could not be stored.\r\n" + QDir::toNativeSeparators(path) +
                                       " is read-only: nothing can be stored in it. Ask your administrator for write "
                                       "access to the file.");
  EXPECT_EQ(RecordForm::controlText(m->box(1)), "typed");
  m->ICancel_Click();
  EXPECT_EQ(testsupport::TempFolders::readAll(path), before);

  // Bound to a folder whose file may be written, the window is as usual again.
  const QString other = folders.path("other");
  ASSERT_TRUE(QDir().mkpath(other));
  ASSERT_TRUE(QFile::copy(testsupport::blankDatabaseFolder() + "/pbmaps.mdb", other + "/pbmaps.mdb"));
  // QFile::copy also copies the permissions, so write access is set explicitly and does not depend
  // on how the blank file was installed.
  ASSERT_TRUE(QFile::setPermissions(other + "/pbmaps.mdb", QFile::ReadOwner | QFile::WriteOwner));
  SetDataFolder(other);
  // The read-only state is worked out again at this activation, so caption, buttons and menu
  // entries must all come back.
  m->Form_Activate();
  EXPECT_FALSE(m->readOnlyFile());
  EXPECT_EQ(m->windowTitle(), " Maps");
  EXPECT_FALSE(m->INew->isHidden());
  EXPECT_TRUE(m->findChild<QAction*>("newr")->isEnabled());
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

TEST_F(PerCaseWindow, AddToLibraryCarriesNoCommandOutsideTheCaseWindow) {
  addCase("24-1");
  open();
  RecordForm* m = openForm();
  QAction* loadp = m->findChild<QAction*>("loadp");
  ASSERT_TRUE(loadp);
  EXPECT_EQ(loadp->text(), "Add to Library");
  bool asked = false;  // a file picker would be the first step of a command
  // Set before the trigger, because a modal picker would block there. In that case the timer fires
  // in the picker's own event loop, notes it and closes it, so the test fails and does not hang.
  QTimer::singleShot(0, [&asked] {
    if (QWidget* modal = QApplication::activeModalWidget()) {
      asked = true;
      modal->close();
    }
  });
  loadp->trigger();
  // Without a dialog the timer fires here. It has to fire before the test returns, since it writes
  // to the local variable asked.
  testsupport::processEvents(5);
  EXPECT_FALSE(asked);
  EXPECT_TRUE(boxes.calls().empty());
}
