// The fees and bonds windows beside the case window: states, the case window's lock,
// following the case window, Ctrl+U, moving, deleting, the read-only role, the party
// options and a data file that cannot be opened.
#include "feesfixture.h"

#include "cases/FormRegistry.h"
#include "dialogs/Delconfirm.h"
#include "dialogs/dialogkit.h"

#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMenuBar>
#include <QTest>

using namespace feestest;

namespace {
const char* const kRecordButtons[] = {"ifees",   "iMeetings", "iReview", "iBonds", "iActions",  "iMaps",
                                      "iParcel", "iWetlands", "iIssues", "iSEQRA", "iAdjacents"};
// Tries a menu, then a control, then an action, as the tests mix all three kinds of name. A menu's
// state is that of its menuAction. An unknown name records a failure, so a misspelt one cannot
// slip through an EXPECT_FALSE.
bool enabled(RecordForm* w, const char* name) {
  if (auto* m = w->findChild<QMenu*>(name)) return m->menuAction()->isEnabled();
  if (QWidget* c = w->control(name)) return c->isEnabled();
  if (auto* a = w->findChild<QAction*>(name)) return a->isEnabled();
  ADD_FAILURE() << "no control " << name;
  return false;
}
// Needs an open case window and a name it really holds, because both pointers are used directly.
bool onCaseWindow(const char* name) { return ZPermits::existing()->findChild<QWidget*>(name)->isEnabled(); }
}  // namespace

// Opens on 24-1, which has no fees, then moves to 24-2 with its single fee and walks through
// browse, add and edit, checking at each stage which controls are offered.
TEST_F(FeesFixture, StatesOfAnEmptyCaseAndOfACaseWithRows) {
  addCase("24-1");
  addCase("24-2");
  addFee("24-2", {{"PBFPAYDESC", "fee"}, {"PBFAMOUNT", 10.0}});
  feesfrm* w = openFees();
  EXPECT_EQ(w->windowTitle(), "Fees Management");
  EXPECT_EQ(w->Label40->text(), "empty database");
  for (int i = 1; i <= 9; ++i) {
    EXPECT_EQ(text(w, i), "") << i;
    EXPECT_FALSE(w->Text3(i)->isEnabled()) << i;
  }
  EXPECT_EQ(w->Combo11->currentText(), "<select>");
  for (QDateEdit* d : {w->DTPicker1, w->DTPicker2, w->DTPicker4}) EXPECT_EQ(d->date(), Today());
  for (QRadioButton* r : {w->Option9, w->Option10, w->Option11, w->Option12}) EXPECT_FALSE(r->isChecked());
  for (const char* c : {"IMoveFirst", "IMovePrev", "IMoveNext", "IMoveLast", "IAdd", "IEdit", "ISave", "ICancel",
                        "iDelete", "ILocate", "IDoc", "IPic", "recinfod", "iPrint", "doprint", "delr", "printreceipt"})
    EXPECT_FALSE(enabled(w, c)) << c;
  EXPECT_TRUE(enabled(w, "INew"));
  // The key press below is meant for this window, so it is made the active one first.
  QApplication::setActiveWindow(w);
  QTest::keyClick(w, Qt::Key_U, Qt::ControlModifier);
  // With no row to delete, the shortcut leaves the delete button hidden.
  EXPECT_FALSE(w->iDelete->isVisibleTo(w));

  // Rows: the first is shown.
  ZPermits* cw = ZPermits::existing();
  // The case window moves first; the fees window notices the new case only when it is activated
  // afterwards.
  cw->Form_Activate();
  cw->IMoveNext_Click();
  w->Form_Activate();
  EXPECT_EQ(w->Label40->text(), "Record 1 of 1");
  EXPECT_EQ(text(w, 1), "fee");
  for (const char* c : {"INew", "IEdit", "iDelete", "ILocate", "IDoc", "IPic", "recinfod", "iPrint", "options", "delr"})
    EXPECT_TRUE(enabled(w, c)) << c;
  // A single row is both the first and the last, so none of the four move buttons has anywhere to
  // go.
  for (const char* c : {"IMoveFirst", "IMovePrev", "IMoveNext", "IMoveLast", "IAdd", "ISave", "ICancel"})
    EXPECT_FALSE(enabled(w, c)) << c;
  EXPECT_EQ(w->ILocate->Caption(), "&Locate");

  w->INew_Click();
  EXPECT_EQ(w->Label40->text(), "enter data");
  for (const char* c : {"IAdd", "ICancel", "Text3(1)", "Combo11", "DTPicker2", "Option12"})
    EXPECT_TRUE(enabled(w, c)) << c;
  for (const char* c : {"INew", "IEdit", "ISave", "ILocate", "iDelete", "IDoc", "File", "options", "help"})
    EXPECT_FALSE(enabled(w, c)) << c;
  w->ICancel_Click();
  // Cancelling an Add brings back the row that was shown before it.
  EXPECT_EQ(text(w, 1), "fee");
  w->IEdit_Click();
  for (const char* c : {"ISave", "ICancel", "Text3(2)"}) EXPECT_TRUE(enabled(w, c)) << c;
  for (const char* c : {"INew", "IAdd", "IEdit", "recinfod", "iPrint", "File", "options", "help"})
    EXPECT_FALSE(enabled(w, c)) << c;
  w->ICancel_Click();
}

// Each record window locks the case window while it is open, and the lock must last until the last
// of them has closed, whichever closes first.
TEST_F(FeesFixture, LocksTheCaseWindowAndFreesItWhenTheLastRecordWindowCloses) {
  addCase("24-1");
  ZPermits* cw = open();
  for (auto [code, button] : {std::pair{kFeesWindow, "ifees"}, std::pair{kBondsWindow, "iBonds"}}) {
    // The first pass leaves SSTab1 disabled by the fees window's lock. It is enabled by hand
    // before the second window opens, so the check below also proves that this window locks it
    // again.
    cw->SSTab1->setEnabled(true);
    cw->openRecordWindow(code);
    RecordForm* w = OpenRecordForm(code);
    ASSERT_TRUE(w);
    w->Form_Activate();
    EXPECT_EQ(activeFormCode, code);
    EXPECT_TRUE(recordFormOpen[code]);
    // Of the eleven buttons, only the one belonging to the window just activated stays enabled.
    for (const char* b : kRecordButtons) EXPECT_EQ(onCaseWindow(b), QString(b) == button) << b;
    // Held as the other record windows hold it: the case window cannot move to another case.
    for (const char* c : {"Label25", "Image1", "SSTab1", "Frame3", "Frame17"}) EXPECT_FALSE(onCaseWindow(c)) << c;
  }
  // Closing the fees window keeps the bonds window's lock; closing both frees the buttons.
  feesfrm::unload();
  // The bonds window is still open, so even the closed window's own button stays disabled.
  EXPECT_FALSE(onCaseWindow("ifees"));
  bondsfrm::unload();
  for (const char* b : kRecordButtons) EXPECT_TRUE(onCaseWindow(b)) << b;
  EXPECT_TRUE(boxes.calls().empty()) << boxes.texts().join("|").toStdString();
}

// The window keeps its own bound case and changes it only on an activation while browsing. Stores
// made while the case window is searching or has moved on must still carry the bound case.
TEST_F(FeesFixture, FollowsTheCaseWindowOnlyInBrowseAndKeepsTheBoundCaseOfARow) {
  addCase("24-1", {{"PBPROJNAME", "Project A"}});
  addCase("24-2", {{"PBPROJNAME", "Project B"}});
  addFee("24-1", {{"PBFPAYDESC", "A's fee"}, {"PBFAMOUNT", 10.0}});
  addFee("24-2", {{"PBFPAYDESC", "B's fee"}, {"PBFAMOUNT", 20.0}});
  ZPermits* cw = open();
  feesfrm* w = openFees();
  EXPECT_EQ(w->Label32->text(), "Project A");
  EXPECT_EQ(w->Label78->text(), "24-1");

  cw->Form_Activate();
  cw->IMoveNext_Click();
  w->Form_Activate();
  EXPECT_EQ(text(w, 1), "B's fee");
  EXPECT_EQ(w->Label32->text(), "Project B");
  EXPECT_EQ(w->Label78->text(), "24-2");
  // Rebinding also moves the shared currentCase and currentProject, not just the window's labels.
  EXPECT_EQ(currentCase, "24-2");
  EXPECT_EQ(currentProject, "24-2");

  // Without a change of case an activation reads nothing again: a row added elsewhere
  // meanwhile stays out of the list.
  addFee("24-2", {{"PBFPAYDESC", "added elsewhere"}});
  w->Form_Activate();
  // The table now holds two fees for 24-2, but the list still has the one read when the case was
  // bound.
  EXPECT_EQ(w->listModel->rowCount(), 1);

  // The case window searching (its boxes empty) while a fee is edited and saved.
  cw->Form_Activate();
  cw->SetFindMode();
  // Empties the boxes a store could otherwise read the case and project from, so the values
  // checked below can only come from what the window kept.
  cw->ClearFields();
  w->Form_Activate();
  EXPECT_EQ(w->Label32->text(), "Project B");
  w->IEdit_Click();
  type(w, 1, "B's fee, edited");
  w->ISave_Click();
  // The doubled quote is SQL's way of writing one apostrophe inside a string.
  EXPECT_EQ(feeValue("PBFCASE", "PBFPAYDESC = 'B''s fee, edited'"), "24-2");
  EXPECT_EQ(feeValue("PBFPROJNAME", "PBFPAYDESC = 'B''s fee, edited'"), "Project B");
  cw->norm();

  // Moving the case window while a fee is typed keeps the window's case and the input.
  cw->IMoveFirst_Click();
  // The case window already shows 24-1, but the fees window has not been activated since, so this
  // new fee belongs to 24-2.
  w->INew_Click();
  type(w, 1, "typed");
  // An activation during Add must not rebind, or the typed text would be lost and the fee stored
  // under 24-1.
  w->Form_Activate();
  EXPECT_EQ(w->Label78->text(), "24-2");
  EXPECT_EQ(w->Label32->text(), "Project B");
  EXPECT_EQ(text(w, 1), "typed");
  type(w, 2, "1");
  w->IAdd_Click();
  EXPECT_EQ(feeValue("PBFCASE", "PBFPAYDESC = 'typed'"), "24-2");
  // The next activation binds to the case the case window shows.
  w->Form_Activate();
  // The store has ended the Add state, so this activation is free to follow the case window again.
  EXPECT_EQ(w->Label78->text(), "24-1");
  EXPECT_EQ(text(w, 1), "A's fee");
}

// The modifiers must be exactly Ctrl, and the user an administrator; Ctrl+Shift+U does nothing.
// The one case that shows the button comes last, so the others start with it hidden.
TEST_F(FeesFixture, CtrlUShowsDeleteToAdministratorsOnly) {
  addCase("24-1");
  addFee("24-1", {{"PBFPAYDESC", "fee"}});
  feesfrm* w = openFees();
  const struct {
    Qt::KeyboardModifiers mods;
    bool admin;
    bool shown;
  } cases[] = {{Qt::NoModifier, true, false},
               {Qt::ControlModifier | Qt::ShiftModifier, true, false},
               {Qt::ControlModifier, false, false},
               {Qt::ControlModifier, true, true}};
  QApplication::setActiveWindow(w);
  for (const auto& c : cases) {
    isAdmin = c.admin;
    QTest::keyClick(w, Qt::Key_U, c.mods);
    EXPECT_EQ(w->iDelete->isVisibleTo(w), c.shown);
  }
  EXPECT_EQ(w->iDelete->pos(), QPoint(dialogkit::px(120), dialogkit::px(2610)));
}

TEST_F(FeesFixture, MovingClickingAndDeleting) {
  addCase("24-1");
  for (const char* d : {"one", "two", "three"}) addFee("24-1", {{"PBFPAYDESC", d}});
  feesfrm* w = openFees();
  // Read in the order first, previous, next, last: on the first of three rows only the last two
  // are enabled, and on the last row only the first two.
  auto buttons = [w] {
    return QList<bool>{w->IMoveFirst->isEnabled(), w->IMovePrev->isEnabled(), w->IMoveNext->isEnabled(),
                       w->IMoveLast->isEnabled()};
  };
  EXPECT_EQ(buttons(), QList<bool>({false, false, true, true}));
  w->IMoveLast_Click();
  EXPECT_EQ(w->Label40->text(), "Record 3 of 3");
  EXPECT_EQ(buttons(), QList<bool>({true, true, false, false}));
  w->ListView3_ItemClick(1);
  EXPECT_EQ(text(w, 1), "two");
  EXPECT_EQ(w->Label40->text(), "Record 2 of 3");
  EXPECT_EQ(w->ListView3->currentIndex().row(), 1);

  // A line whose row is gone beeps and leaves the shown row current.
  int beeps = 0;
  RecordForm::beepHook = [&beeps] { ++beeps; };
  fees->execute("DELETE FROM PBFEES WHERE PBFPAYDESC = 'three'");
  w->ListView3_ItemClick(2);
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(w->getdata("PBFPAYDESC"), "two");

  // Delete answered No, then Yes on each row.
  testsupport::onNextModal([](QWidget* d) { static_cast<Delconfirm*>(d)->Command2->click(); });
  w->iDelete_Click();
  // Two remain of the three: "three" was removed behind the window's back, and the No deleted
  // nothing.
  EXPECT_EQ(feeValue("COUNT(*)").toInt(), 2);
  // Counts the rows expected after each Yes: 1, then 0, at which point the window must fall back
  // to its empty state.
  for (int left = 1; left >= 0; --left) {
    testsupport::onNextModal([](QWidget* d) { static_cast<Delconfirm*>(d)->Command1->click(); });
    w->iDelete_Click();
    EXPECT_EQ(feeValue("COUNT(*)").toInt(), left);
  }
  EXPECT_EQ(w->Label40->text(), "empty database");
  EXPECT_FALSE(w->iDelete->isVisibleTo(w));
  // The hook is shared by all record windows and refers to the local counter, so it is replaced
  // before that counter goes out of scope.
  RecordForm::beepHook = [] {};
}

TEST_F(FeesFixture, AReadOnlyUserBrowsesOnly) {
  addCase("24-1");
  addFee("24-1", {{"PBFPAYDESC", "fee"}, {"PBFAMOUNT", 10.0}});
  // Set before the window opens, so that the buttons are already hidden when it first appears.
  readOnlyUser = true;
  feesfrm* w = openFees();
  for (TulnXPButton* b : {w->INew, w->IAdd, w->IEdit, w->ISave})
    EXPECT_FALSE(b->isVisibleTo(w)) << b->objectName().toStdString();
  EXPECT_FALSE(w->delr->isEnabled());
  // Called directly, past the hidden buttons and the disabled menu entry: the handlers themselves
  // must refuse a read-only user.
  w->INew_Click();
  w->IEdit_Click();
  w->delr_Click();
  EXPECT_EQ(w->state(), FormState::BrowseRows);
  // The row was added without a status, so a null here shows that delr_Click wrote nothing.
  EXPECT_TRUE(feeValue("PBFSTATUS").isNull());
  // Being an administrator as well does not lift the read-only role. No answer is arranged for a
  // confirmation, since none may appear.
  isAdmin = true;
  w->iDelete_Click();  // no confirmation, nothing deleted
  EXPECT_EQ(feeValue("COUNT(*)").toInt(), 1);
  EXPECT_TRUE(w->recinfod->isEnabled());
  readOnlyUser = false;
}

// The options read the boxes of the case window, not the stored case, and fill boxes 6 to 9 with
// name, address, telephone and e-mail.
TEST_F(FeesFixture, PartyOptionsCopyTheCaseWindowsBoxesUntrimmed) {
  addCase("24-1", {{"PBAPPNAME1", "Ann Applicant"},
                   {"PBAPPADDR1", "1 Main St, Town"},
                   {"PBAPPTEL", "555-1"},
                   {"PBAPPEMAIL", "ann@example.org"},
                   {"PBCONTACTNAME1", "Carl Contact"},
                   {"PBCONTACTTEL", "555-9"}});
  ZPermits* cw = open();
  feesfrm* w = openFees();
  w->INew_Click();
  w->Option9->click();
  EXPECT_EQ(QStringList({text(w, 6), text(w, 7), text(w, 8), text(w, 9)}),
            QStringList({"Ann Applicant", "1 Main St, Town", "555-1", "ann@example.org"}));
  // Changes only the box on screen. The surrounding blanks must arrive in box 6 as they are, which
  // a copy from the saved row could not give.
  RecordForm::setControlText(cw->box(20), "  Carl Contact ");
  w->Option12->click();
  EXPECT_EQ(QStringList({text(w, 6), text(w, 7), text(w, 8), text(w, 9)}),
            QStringList({"  Carl Contact ", "", "555-9", ""}));
  EXPECT_TRUE(w->Option12->isChecked());
  w->Option10->click();  // no owner: the boxes empty
  EXPECT_EQ(QStringList({text(w, 6), text(w, 7), text(w, 8), text(w, 9)}), QStringList({"", "", "", ""}));
}

TEST_F(FeesFixture, AFeesFileThatCannotBeOpenedIsReportedAndNothingIsOffered) {
  addCase("24-1");
  const QString file = folders.data() + "/pbfees.mdb";
  // Drops the test's own connection before the file underneath it is removed and replaced.
  fees.reset();
  const struct {
    const char* name;
    QByteArray content;
    bool remove;
  } cases[] = {{"missing", {}, true},
               {"Access", QByteArray("\x00\x01\x00\x00Standard Jet DB", 19) + QByteArray(2000, 0), false}};
  for (const auto& c : cases) {
    QFile::remove(file);
    // The first case leaves no file at all; the second writes one that exists but cannot be opened
    // as a fees file.
    if (!c.remove) {
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(c.content);
    }
    boxes.clear();
    feesfrm* w = openFees();
    // At least one message must be there before the first is read; further ones are allowed.
    ASSERT_GE(boxes.calls().size(), 1u) << c.name;
    EXPECT_TRUE(boxes.calls()[0].text.contains("pbfees.mdb")) << boxes.calls()[0].text.toStdString();
    EXPECT_EQ(w->Label40->text(), "empty database");
    for (const char* x : {"IAdd", "IEdit", "ISave", "iDelete", "delr", "IDoc"}) EXPECT_FALSE(enabled(w, x)) << x;
    // New and Add say so again and keep the input.
    w->INew_Click();
    type(w, 1, "fee");
    type(w, 2, "5");
    // Clears the messages from opening and from New, so the one found below must come from Add.
    boxes.clear();
    w->IAdd_Click();
    EXPECT_EQ(w->state(), FormState::Add) << c.name;
    EXPECT_EQ(text(w, 1), "fee");
    EXPECT_FALSE(boxes.calls().empty());
    // The next pass needs a window that opens its data file afresh.
    feesfrm::unload();
  }
}

// The row disappears between Edit and Save, so the save finds nothing to update. It must report
// this once and stay in Edit with the typed text, not drop the clerk's input.
TEST_F(FeesFixture, ASaveOfAFeeDeletedElsewhereSaysSoAndKeepsTheInput) {
  addCase("24-1");
  addFee("24-1", {{"PBFPAYDESC", "fee"}, {"PBFAMOUNT", 10.0}});
  feesfrm* w = openFees();
  w->IEdit_Click();
  type(w, 1, "edited");
  fees->execute("DELETE FROM PBFEES");
  w->ISave_Click();
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_TRUE(boxes.calls()[0].text.contains("deleted")) << boxes.calls()[0].text.toStdString();
  EXPECT_EQ(w->state(), FormState::Edit);
  EXPECT_EQ(text(w, 1), "edited");
}
