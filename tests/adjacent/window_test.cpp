// The adjacent-owners window: binding to the case, the list, navigation, the states,
// activation, the case window's lock and closing.
#include "adjfixture.h"
#include "common/roleguard.h"

#include <QApplication>

using namespace adjtest;

namespace {
// Object names of the case window's record buttons, looked up by findChild. iAdjacents is left out
// because it stays enabled while the adjacent-owners window is open.
const char* const kRecordButtons[] = {"ifees", "iMeetings", "iReview",   "iBonds",  "iActions",
                                      "iMaps", "iParcel",   "iWetlands", "iIssues", "iSEQRA"};

// Returns the names that are on, in the order given, so a comparison with an expected list also
// checks order. A widget must be enabled and not hidden within w, while an action need only be
// enabled. A closed menu is itself a hidden widget, so its menuAction answers for it. A name found
// nowhere is left out just like a disabled one.
QStringList enabledOf(QWidget* w, const QStringList& names) {
  QStringList on;
  for (const QString& n : names) {
    QObject* o = w->findChild<QWidget*>(n);
    if (!o) o = w->findChild<QAction*>(n);
    if (auto* a = qobject_cast<QAction*>(o); a && a->isEnabled()) on << n;
    if (auto* c = qobject_cast<QWidget*>(o); c && c->isEnabled() && c->isVisibleTo(w)) on << n;
    if (auto* m = qobject_cast<QMenu*>(o); m && m->menuAction()->isEnabled()) on << n;
  }
  return on;
}
// (In add and edit the File menu is off, whatever its entries say.)
const QStringList kCommands = {"INew",      "IAdd",   "IEdit",   "ISave",   "ICancel",    "iDelete",   "iClear",
                               "iAuto",     "iReset", "Image7",  "mexit",   "IDoc",       "IPic",      "recinfod",
                               "iPrint",    "finda",  "iSBLLoc", "image6",  "IMoveFirst", "IMovePrev", "IMoveNext",
                               "IMoveLast", "File",   "help",    "doprint", "delr",       "Text5",     "Check2"};
}  // namespace

class AdjWindow : public AdjFixture {};

TEST_F(AdjWindow, ACaseWithoutRowsOpensEmptyWithOnlyItsFewCommands) {
  adjfrm* w = open("08-001");
  EXPECT_EQ(w->windowTitle(), "  Adjacent Parcels ");
  EXPECT_EQ(w->Label40->text(), "empty database");
  EXPECT_TRUE(dialogAnswer);
  // The whole list is compared, so a command that is wrongly on fails the test as surely as one
  // that is wrongly off.
  EXPECT_EQ(enabledOf(w, kCommands),
            QStringList({"INew", "iClear", "iAuto", "iReset", "Image7", "mexit", "File", "help"}));
  EXPECT_EQ(w->Label78->text(), "08-001");
  EXPECT_EQ(activeFormCode, kAdjacentWindow);
  EXPECT_TRUE(recordFormOpen[kAdjacentWindow]);
  // Only the last piece of the path is compared, since the folder in front of it is temporary.
  EXPECT_EQ(currentDatabase.section('/', -1), "pbadj.mdb");
  testsupport::screenshot(w, "adjfrm_empty");
  testsupport::expectLaidOut(w, "adjfrm");
  EXPECT_EQ(testsupport::menuEntries(w->File),
            QStringList({"Void Record", "Search Minutes..", "&Print..", "Print Receipt", "-", "&Exit Adjacents"}));
  using T = testsupport::ControlText;
  testsupport::expectTexts(w, {{"iDelete", T::Caption, "Remove"},
                               {"iDelete", T::Tip, " Remove the highlighted parcel from the list "},
                               {"iPrint", T::Caption, "Print"},
                               {"iPrint", T::Tip, " Print Current Permit "},
                               {"INew", T::Caption, "&New"},
                               {"INew", T::Tip, " Add a New Record to the Database"},
                               {"IAdd", T::Tip, " Add the current screen to the database "},
                               {"IEdit", T::Tip, " Edit the current record "},
                               {"ISave", T::Tip, " Save Changes to this record "},
                               {"ICancel", T::Tip, " Cancel "},
                               {"IMoveFirst", T::Tip, " Move to the first record "},
                               {"IMoveLast", T::Tip, " Move to the last record "},
                               {"recinfod", T::Caption, "Record Info"},
                               {"recinfod", T::Tip, " Record Info "},
                               {"IDoc", T::Tip, " Documents Associated with this Record "},
                               {"IPic", T::Tip, " Pictures Associated with this Record "},
                               {"iReset", T::Caption, "Reread"},
                               {"iReset", T::Tip, " Reread the entire database"}});
}

// Walks one window through browse, add and edit and compares the full command list in each. There
// is a single row, so the four move buttons stay off even while browsing.
TEST_F(AdjWindow, StatesOfBrowseAddAndEdit) {
  addParcelRow("08-001", "1-0-0-2-3-0-0-0", "SMITH");
  adjfrm* w = open("08-001");
  EXPECT_EQ(enabledOf(w, kCommands),
            QStringList({"INew", "IEdit", "iDelete", "iClear", "iAuto", "iReset", "Image7", "mexit", "IDoc", "IPic",
                         "recinfod", "iPrint", "File", "help", "doprint", "delr"}));
  w->INew_Click();
  EXPECT_EQ(w->Label40->text(), "enter data");
  // Against browsing, the entry fields and lookups come on, while New, Edit, Remove, documents and
  // pictures go off.
  EXPECT_EQ(enabledOf(w, kCommands),
            QStringList({"IAdd", "ICancel", "iClear", "iAuto", "iReset", "Image7", "mexit", "recinfod", "iPrint",
                         "finda", "iSBLLoc", "image6", "doprint", "delr", "Text5", "Check2"}));
  fillEntry(w, {"9", "9", "9"}, "JONES");
  testsupport::screenshot(w, "adjfrm_add");
  // The add is cancelled first, so that Edit starts from the stored row and not from the JONES
  // entry.
  w->ICancel_Click();
  w->IEdit_Click();
  // Unlike the add state, editing also turns off recinfod and iPrint, and ISave takes the place of
  // IAdd.
  EXPECT_EQ(enabledOf(w, kCommands), QStringList({"ISave", "ICancel", "iClear", "iAuto", "iReset", "Image7", "mexit",
                                                  "finda", "iSBLLoc", "image6", "doprint", "delr", "Text5", "Check2"}));
}

// Covers the record counter, the move buttons, the list's columns and a click in the list, over
// seven rows of one case with a row of another case beside them.
TEST_F(AdjWindow, NavigationListAndItemClick) {
  for (int i = 1; i <= 7; ++i) addParcelRow("08-001", QString("1-0-0-2-%1-0-0-0").arg(i), QString("OWNER%1").arg(i));
  addRow("08-001", {{"STATUS", "V"}, {"ASBLS", "VOIDED"}});
  // The eighth row is deleted again straight in the table, so the window must count the seven that
  // are left.
  adj->execute("DELETE FROM ADJ WHERE ASBLS = 'VOIDED'");
  // The third row is voided in place. It still counts as record 3 of 7 and keeps its line in the
  // list.
  adj->execute("UPDATE ADJ SET STATUS = 'V' WHERE AASSOC = 'OWNER3'");
  // A row of another case, which must not appear in the count of 7.
  addParcelRow("08-002", "5-0-0-5-5-0-0-0", "OTHER");
  adjfrm* w = open("08-001");
  EXPECT_EQ(w->Label40->text(), "Record 1 of 7");
  const auto nav = [w] {
    return QList<bool>{w->IMoveFirst->isEnabled(), w->IMovePrev->isEnabled(), w->IMoveNext->isEnabled(),
                       w->IMoveLast->isEnabled()};
  };
  EXPECT_EQ(nav(), QList<bool>({false, false, true, true}));
  w->IMoveLast_Click();
  EXPECT_EQ(w->Label40->text(), "Record 7 of 7");
  EXPECT_EQ(nav(), QList<bool>({true, true, false, false}));
  EXPECT_EQ(w->Text5->text(), "OWNER7");
  // The zero parts of the key are not shown: 1-0-0-2-7-0-0-0 fills the boxes with 1, 2 and 7 and
  // leaves the next one empty.
  EXPECT_EQ(text(w, 2), "1");
  EXPECT_EQ(text(w, 3), "2");
  EXPECT_EQ(text(w, 4), "7");
  EXPECT_EQ(text(w, 5), "");

  // The list: SEQ, printable key, location, contact, mailing; the voided row unmarked.
  EXPECT_EQ(listColumn(w, 1).size(), 7);
  EXPECT_EQ(listColumn(w, 3).at(2), "OWNER3");
  // The printable key drops the zero parts too, so 1-0-0-2-3-0-0-0 reads 1-2-3.
  EXPECT_EQ(listColumn(w, 1).at(2), "1-2-3");
  EXPECT_EQ(listColumn(w, 2).at(2), "1 OWNER3 RD");
  EXPECT_EQ(listColumn(w, 4).at(2), "PO BOX 1");
  // The lowest SEQ of the whole table belongs to this case, because its rows were added before
  // those of 08-002. Reading it back through stored gives the same text form as the list.
  EXPECT_EQ(listColumn(w, 0).at(0), stored(adj->scalar("SELECT min(SEQ) FROM ADJ").toLongLong(), "SEQ").toString());
  // The list index counts from 0 and the record label from 1, so index 2 is record 3.
  w->ListView3_ItemClick(2);
  EXPECT_EQ(w->Label40->text(), "Record 3 of 7");
  EXPECT_EQ(w->Text5->text(), "OWNER3");
  testsupport::screenshot(w, "adjfrm_filled");

  // One row: all four off.
  w->close();
  // The first window is unloaded before the other case is opened, and w is not used after this.
  adjfrm::unload();
  adjfrm* one = open("08-002");
  EXPECT_EQ(one->Label40->text(), "Record 1 of 1");
  EXPECT_EQ(QList<bool>({one->IMoveFirst->isEnabled(), one->IMovePrev->isEnabled(), one->IMoveNext->isEnabled(),
                         one->IMoveLast->isEnabled()}),
            QList<bool>({false, false, false, false}));
}

// Form_Activate is called by hand here, after currentCase is changed the way a move to another
// case would change it.
TEST_F(AdjWindow, ActivationRebindsToTheCaseWindowsCaseAndRereadHidesItself) {
  addParcelRow("08-001", "1-0-0-1-1-0-0-0", "FIRST");
  addParcelRow("08-002", "2-0-0-2-2-0-0-0", "SECOND");
  adjfrm* w = open("08-001");
  EXPECT_EQ(w->Text5->text(), "FIRST");
  currentCase = "08-002";
  w->Form_Activate();
  EXPECT_EQ(w->Text5->text(), "SECOND");
  EXPECT_EQ(w->Label78->text(), "08-002");
  // The published record source must follow the rebinding too: its parameter is the new case
  // number, and the rows are ordered by SEQ.
  EXPECT_EQ(formRecordSources[kAdjacentWindow].params, QVariantList({"08-002"}));
  EXPECT_TRUE(formRecordSources[kAdjacentWindow].sql.contains("ORDER BY SEQ"));

  // A case being entered keeps its input when the window comes back.
  w->INew_Click();
  // The typed text stands for unsaved input. If activation rebound the window during an add, FIRST
  // would replace it.
  w->Text5->setText("TYPED");
  currentCase = "08-001";
  w->Form_Activate();
  EXPECT_EQ(w->Text5->text(), "TYPED");
  w->ICancel_Click();

  // Visibility is checked before the click as well, so a button that was hidden from the start
  // could not pass.
  EXPECT_TRUE(w->iReset->isVisible());
  w->iReset_Click();
  EXPECT_FALSE(w->iReset->isVisible());
}

// Both rows carry nothing but their case number. Null fields must show as empty text, and moving
// between such rows must raise no message box.
TEST_F(AdjWindow, RowsNullInEveryFieldAreShownAndNavigated) {
  addRow("08-001");
  addRow("08-001");
  adjfrm* w = open("08-001");
  EXPECT_EQ(w->Label40->text(), "Record 1 of 2");
  EXPECT_EQ(w->Text5->text(), "");
  EXPECT_EQ(text(w, 2), "");
  w->IMoveNext_Click();
  EXPECT_EQ(w->Label40->text(), "Record 2 of 2");
  EXPECT_TRUE(boxes.calls().empty());
}

// Runs twice, first with no file at all and then with a file in Access format. Both must give one
// message naming the file and a window in which nothing can be added.
TEST_F(AdjWindow, AMissingOrAccessFileIsNamedAndLeavesNothingToStoreInto) {
  for (const bool access : {false, true}) {
    SCOPED_TRACE(access);
    // The fixture's own connection is dropped before the file under it is removed or replaced.
    adj.reset();
    QFile::remove(folders.data() + "/pbadj.mdb");
    if (access) {
      QFile f(folders.data() + "/pbadj.mdb");
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      // The length is passed because the header begins with a zero byte, at which a plain C string
      // would end. Four bytes and the 15 letters and blanks of the signature make 19.
      f.write(QByteArray("\x00\x01\x00\x00Standard Jet DB", 19) + QByteArray(2000, '\0'));
    }
    boxes.clear();
    adjfrm* w = open("08-001");
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls()[0].text.contains("pbadj.mdb"));
    EXPECT_EQ(w->Label40->text(), "empty database");
    // In a readable but empty file New stays on, so here its being off shows that the window knows
    // it has no table to write to.
    EXPECT_FALSE(w->INew->isEnabled());
    EXPECT_FALSE(w->iClear->isEnabled());
    EXPECT_FALSE(w->iAuto->isEnabled());
    // Each round needs a window opened afresh, or the second would meet the state left by the
    // first.
    adjfrm::unload();
  }
}

// Follows the lock on the case window through two openings: the first close happens while another
// record window counts as open, the second with none left.
TEST_F(AdjWindow, TheCaseWindowOpensItLocksItselfAndGetsItsButtonsBackOnClose) {
  // The project name is stored with blanks around it, and Label32 must show it trimmed.
  ASSERT_TRUE(cases->execute("INSERT INTO PBPROJ (PBCASE, PBPROJNAME) VALUES ('08-001', '  Garage  ')"));
  ZPermits* z = ZPermits::instance();
  z->show();
  z->Form_Activate();
  static_cast<TulnXPButton*>(z->iAdjacents)->Click();
  ASSERT_TRUE(adjfrm::exists());
  adjfrm* w = adjfrm::existing();
  EXPECT_TRUE(w->isVisible());
  w->Form_Activate();
  EXPECT_EQ(w->Label78->text(), "08-001");
  EXPECT_EQ(w->Label32->text(), "Garage");
  EXPECT_TRUE(z->iAdjacents->isEnabled());
  for (const char* n : kRecordButtons) EXPECT_FALSE(z->findChild<QWidget*>(n)->isEnabled()) << n;
  for (const char* n : {"Label25", "Image1", "SSTab1", "Frame3", "Frame17"})
    EXPECT_FALSE(z->findChild<QWidget*>(n)->isEnabled()) << n;

  // Another record window still open keeps the buttons off.
  recordFormOpen[kFeesWindow] = true;
  w->close();
  // Lets the work queued by the close run before the test asks whether the window still exists.
  QApplication::processEvents();
  EXPECT_FALSE(adjfrm::exists());
  EXPECT_FALSE(recordFormOpen[kAdjacentWindow]);
  EXPECT_FALSE(z->iMaps->isEnabled());
  recordFormOpen[kFeesWindow] = false;
  // The window is opened once more because the buttons are given back as part of closing, now with
  // no other flag set.
  static_cast<TulnXPButton*>(z->iAdjacents)->Click();
  adjfrm::existing()->Form_Activate();
  adjfrm::existing()->close();
  QApplication::processEvents();
  for (const char* n : kRecordButtons) EXPECT_TRUE(z->findChild<QWidget*>(n)->isEnabled()) << n;
}

// Checks both layers for a read-only user: the buttons are hidden, and the handlers refuse even
// when called directly.
TEST_F(AdjWindow, AReadOnlyUserSeesNoDataCommandsAndTheHandlersRefuse) {
  const qint64 seq = addParcelRow("08-001", "1-0-0-2-3-0-0-0", "SMITH");
  readOnlyUser = true;
  adjfrm* w = open("08-001");
  // The list's type is written out so that buttons of different classes can stand in it as plain
  // widgets.
  for (QWidget* b :
       std::initializer_list<QWidget*>{w->INew, w->IAdd, w->IEdit, w->ISave, w->iDelete, w->iClear, w->iAuto})
    EXPECT_FALSE(b->isVisible()) << b->objectName().toStdString();
  // delr is a menu action, so it is checked for being disabled, not hidden.
  EXPECT_FALSE(w->delr->isEnabled());
  w->INew_Click();
  EXPECT_EQ(w->state(), FormState::BrowseRows);
  w->IEdit_Click();
  EXPECT_EQ(w->state(), FormState::BrowseRows);
  w->delr_Click();
  w->iDelete_Click();
  w->iClear_Click();
  w->iAuto_Click();
  // iAuto_Click would otherwise have opened this window.
  EXPECT_FALSE(Surrounding::exists());
  EXPECT_EQ(stored(seq, "STATUS"), "A");
  EXPECT_EQ(countRows("08-001"), 1);
  // Each handler reached says why it did nothing.
  EXPECT_EQ(boxes.texts(), QStringList(6, kReadOnlyUserText));
}
