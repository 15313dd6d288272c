// The review windows as the case window opens them: states, the case window's lock,
// keys, the counter and the list, New and Cancel, the response date, menus.
#include "reviewfixture.h"

#include <QGroupBox>
#include <QMenuBar>
#include <QTest>

using namespace reviewtest;

namespace {
// Object names of the case window's buttons that open record windows: the four of kTables and
// seven others. The lock tests go through all eleven.
const char* const kRecordButtons[] = {"ifees",   "iMeetings", "iReview", "iBonds", "iActions",  "iMaps",
                                      "iParcel", "iWetlands", "iIssues", "iSEQRA", "iAdjacents"};
}

class ReviewWindow : public ReviewFixture {
 protected:
  // Asks the case window by object name, so that window must be open and the name must exist in
  // it. isEnabled also gives false when a parent is disabled.
  bool caseOn(const char* name) { return ZPermits::existing()->findChild<QWidget*>(name)->isEnabled(); }
};

TEST_F(ReviewWindow, EachButtonOpensItsWindowWhichLocksTheCaseWindow) {
  const struct {
    ReviewKind kind;
    const char* name;
    const char* caption;
    const char* label;
  } windows[] = {{ReviewKind::Agency, "Agencyfrm", "  Reviews ", "Reviews for project:"},
                 {ReviewKind::Maps, "mapsfrm", "  Maps", "Maps for project:"},
                 {ReviewKind::Wetlands, "wetlfrm", "  Wetland Permits", "Wetland Permits for project:"},
                 {ReviewKind::Seqra, "SEQRAfrm", "  State Environmental Quality Review", "Reviews for project:"}};
  // The windows stay open from one pass to the next, so the checks also cover a window opened on
  // top of others: only the button of the newest one is on.
  for (const auto& c : windows) {
    SCOPED_TRACE(c.name);
    // Set again on each pass, so a value left by the previous window cannot pass for the work of
    // this one.
    currentProject = "other";
    ReviewForm* w = openReview(c.kind);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->objectName(), c.name);
    EXPECT_EQ(w->windowTitle(), c.caption);
    EXPECT_EQ(w->Label25->text(), c.label);
    // The fixture stores the project name with blanks around it; the label shows it trimmed.
    EXPECT_EQ(w->Label32->text(), "Mill Pond Estates");
    EXPECT_EQ(w->Label78->text(), "24-1");
    EXPECT_TRUE(w->isVisible());
    // The comparison expects true for the window's own button and false for the ten others.
    for (const char* b : kRecordButtons) EXPECT_EQ(caseOn(b), QString(b) == tableOf(c.kind).button) << b;
    for (const char* n : {"Label25", "Image1", "SSTab1", "Frame3", "Frame17"}) EXPECT_FALSE(caseOn(n)) << n;
    EXPECT_TRUE(recordFormOpen[tableOf(c.kind).code]);
    EXPECT_EQ(currentProject, QString(c.kind == ReviewKind::Seqra ? "other" : "24-1"))
        << "the SEQRA window leaves %proj alone";
  }
  EXPECT_TRUE(boxes.calls().empty()) << boxes.texts().join("|").toStdString();
  // Closing one record window while others are open leaves the buttons off.
  SEQRAfrm::existing()->close();
  // Lets the close run to its end before the window is asked for.
  QApplication::processEvents();
  EXPECT_FALSE(SEQRAfrm::exists());
  EXPECT_FALSE(recordFormOpen[kSeqraWindow]);
  EXPECT_FALSE(caseOn("iSEQRA"));
  // With these three gone no record window is open, and only then do the eleven buttons come back
  // on.
  Agencyfrm::unload();
  mapsfrm::unload();
  wetlfrm::unload();
  for (const char* b : kRecordButtons) EXPECT_TRUE(caseOn(b)) << b;
}

// The state table, control by control, over a case with rows and one without.
TEST_F(ReviewWindow, StatesControlByControl) {
  ReviewForm* w = openReview(ReviewKind::Seqra);
  // One control with its expected state in each column: '+' is enabled and '-' is disabled. A
  // string shorter than four leaves the later columns unchecked, so "-+" for recinfod says nothing
  // of add and edit, which are checked by hand further down.
  struct Row {
    QObject* control;
    const char* cells;
  };  // browse empty, browse rows, add, edit
  auto rows = [w]() -> std::vector<Row> {
    return {{w->INew, "++--"},
            {w->IAdd, "--+-"},
            {w->IEdit, "-+--"},
            {w->ISave, "---+"},
            {w->ICancel, "--++"},
            {w->iDelete, "-+--"},
            {w->recinfod, "-+"},
            {w->iPrint, "-+"},
            {w->Text2, "--++"},
            {w->Text10, "--++"},
            {w->DTPicker1, "--++"},
            {w->DTPicker3, "--++"},
            {w->Check1, "--++"},
            {w->Text4, "--++"},
            {w->Combo1, "++++"},
            {w->ListView3, "++++"},
            {w->mexit, "++++"},
            {w->IMoveFirst, "-"},
            {w->File->menuAction(), "++--"},
            {w->help->menuAction(), "++--"},
            {w->doprint, "-+"},
            {w->delr, "-+"}};
  };
  // Menu entries are QActions and the rest are widgets. Both have isEnabled but share no base
  // class that declares it, hence the two casts. Anything put in the table must be one of the two.
  auto on = [](QObject* o) {
    if (auto* a = qobject_cast<QAction*>(o)) return a->isEnabled();
    return static_cast<QWidget*>(o)->isEnabled();
  };
  // Compares one column of the table with the window as it stands. Column 2 of "++--" is '-', so
  // INew must be off while adding.
  auto check = [&](int column, const char* what) {
    for (const Row& r : rows())
      if (column < int(strlen(r.cells)))
        EXPECT_EQ(on(r.control), r.cells[column] == '+') << what << " " << r.control->objectName().toStdString();
  };
  check(0, "browse empty");
  EXPECT_EQ(w->Label40->text(), "empty database");
  click(w->INew);
  check(2, "add from empty");
  EXPECT_EQ(w->Label40->text(), "enter data");
  // New fills in Text3 and today's date by itself but leaves the response date in Text10 empty.
  EXPECT_EQ(w->Text3->text(), "Virevoda Varid");
  EXPECT_EQ(w->DTPicker3->date(), Today());
  EXPECT_EQ(w->Text10->text(), "");
  click(w->ICancel);
  check(0, "cancel back to empty");
  // With no row to go back to, Cancel has to clear what New filled in.
  EXPECT_EQ(w->Text3->text(), "");

  // The row goes straight into the table, so the open window does not know of it until
  // iReset_Click rereads.
  addRow(ReviewKind::Seqra, {{"SDOC", "Doc"}, {"SRDATE", "2024-04-07"}});
  w->iReset_Click();
  check(1, "browse rows");
  // The date is stored as 2024-04-07 and shown month first; the calendar must select the same day.
  EXPECT_EQ(w->Text10->text(), "04/07/2024");
  EXPECT_EQ(w->DTPicker1Calendar->selectedDate(), QDate(2024, 4, 7));
  click(w->INew);
  // recinfod and iPrint keep their browse state in add.
  EXPECT_TRUE(w->recinfod->isEnabled());
  EXPECT_TRUE(w->iPrint->isEnabled());
  check(2, "add");
  click(w->ICancel);
  EXPECT_EQ(w->Text2->text(), "Doc") << "Cancel shows the row shown before";
  click(w->IEdit);
  check(3, "edit");
  // Unlike add, edit turns these two off.
  EXPECT_FALSE(w->recinfod->isEnabled());
  EXPECT_FALSE(w->iPrint->isEnabled());
  click(w->ICancel);
  check(1, "back");
}

TEST_F(ReviewWindow, CounterNavigationAndListClick) {
  for (int i = 1; i <= 3; ++i) addRow(ReviewKind::Maps, {{"MPDOC", QString("Map %1").arg(i)}});
  ReviewForm* w = openReview(ReviewKind::Maps);
  // Four digits for First, Previous, Next and Last, 1 when enabled. On record 1 of 3 the text is
  // "0011": there is nowhere to go back to, but two records lie ahead.
  auto nav = [w] {
    return QString("%1%2%3%4")
        .arg(w->IMoveFirst->isEnabled())
        .arg(w->IMovePrev->isEnabled())
        .arg(w->IMoveNext->isEnabled())
        .arg(w->IMoveLast->isEnabled());
  };
  EXPECT_EQ(w->Label40->text(), "Record 1 of 3");
  EXPECT_EQ(nav(), "0011");
  w->IMoveNext_Click();
  EXPECT_EQ(w->Label40->text(), "Record 2 of 3");
  EXPECT_EQ(nav(), "1111");
  w->IMoveLast_Click();
  EXPECT_EQ(w->Label40->text(), "Record 3 of 3");
  EXPECT_EQ(nav(), "1100");
  EXPECT_EQ(w->Text2->text(), "Map 3");
  w->ListView3_ItemClick(1);
  EXPECT_EQ(w->Text2->text(), "Map 2");
  EXPECT_EQ(w->Label40->text(), "Record 2 of 3");
  EXPECT_EQ(w->ListView3->currentIndex().row(), 1);

  addRow(ReviewKind::Wetlands, {{"WPERMIT", "P-1"}});
  ReviewForm* wet = openReview(ReviewKind::Wetlands);
  EXPECT_EQ(wet->Label40->text(), "Record 1 of 1");
  // A single record is first and last at once, which turns all four buttons off.
  EXPECT_EQ(QString("%1%2%3%4")
                .arg(wet->IMoveFirst->isEnabled())
                .arg(wet->IMovePrev->isEnabled())
                .arg(wet->IMoveNext->isEnabled())
                .arg(wet->IMoveLast->isEnabled()),
            "0000");
  // Qt gives a widget the focus only in the active window, so hasFocus below depends on this.
  QApplication::setActiveWindow(wet);
  wet->Text2->setFocus();
  // The handler is called directly, because the button itself is disabled with one record. It
  // displays the record again, and that moves the focus to the list.
  wet->IMoveFirst_Click();
  EXPECT_TRUE(wet->ListView3->hasFocus()) << "the wetland list has the focus after every display";
}

TEST_F(ReviewWindow, PlainUserAndCtrlKeys) {
  addRow(ReviewKind::Wetlands, {{"WPERMIT", "P-1"}});
  // After the heading line come a name and its address. The heading is what Combo9 shows at first.
  testsupport::TempFolders::writeLines(folders.program() + "/GIS.txt", {"1,Pick", "County", "https://county.example/"});
  // The two globals are set before the window opens, as the buttons are expected to be hidden from
  // the start.
  isAdmin = false;
  readOnlyUser = true;
  ReviewForm* w = openReview(ReviewKind::Wetlands);
  w->show();
  QApplication::setActiveWindow(w);
  for (TulnXPButton* b : {w->INew, w->IAdd, w->IEdit, w->ISave})
    EXPECT_TRUE(b->isHidden()) << b->objectName().toStdString();
  EXPECT_FALSE(w->delr->isEnabled());
  // Activating the window again must not bring back what a plain user may not use.
  w->Form_Activate();
  EXPECT_TRUE(w->INew->isHidden());
  EXPECT_FALSE(w->delr->isEnabled());
  // Neither shortcut has an effect for this user: Delete and the GIS list stay hidden.
  QTest::keyClick(w, Qt::Key_U, Qt::ControlModifier);
  QTest::keyClick(w, Qt::Key_G, Qt::ControlModifier);
  EXPECT_TRUE(w->iDelete->isHidden());
  EXPECT_TRUE(w->Combo9->isHidden());

  // The same window is still open, so the shortcuts must go by the user's rights at the moment of
  // the key and not by those at opening.
  readOnlyUser = false;
  isAdmin = true;
  QTest::keyClick(w, Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_TRUE(w->iDelete->isHidden()) << "Ctrl+Shift+U does nothing";
  QTest::keyClick(w, Qt::Key_U, Qt::ControlModifier);
  EXPECT_FALSE(w->iDelete->isHidden());
  // Ctrl+U both shows the button and moves it into view. The position is checked because Delete is
  // also put away by its place, as the end of this test shows.
  EXPECT_EQ(w->iDelete->pos(), QPoint(dialogkit::px(135), dialogkit::px(2820)));
  QTest::keyClick(w, Qt::Key_G, Qt::ControlModifier);
  EXPECT_FALSE(w->Combo9->isHidden());
  EXPECT_FALSE(w->findChild<QLabel*>("Label9")->isHidden());
  EXPECT_EQ(w->Combo9->currentText(), "Pick");
  // Choosing the first entry opens its address, which the fixture's hook records instead of
  // starting a browser.
  w->Combo9_Click(0);
  EXPECT_EQ(opens, QStringList({"https://county.example/"}));

  // Deleting the last row puts Delete out of view again.
  testsupport::onNextModal([](QWidget* dialog) { dialog->findChild<QAbstractButton*>("Command1")->click(); });
  // The answer to the question was set up beforehand, since the click does not return until the
  // modal dialog is closed.
  click(w->iDelete);
  // lastSeq gives 0 for an empty table, so the row is really gone and not just off the screen.
  EXPECT_EQ(lastSeq(ReviewKind::Wetlands), 0);
  EXPECT_EQ(w->Label40->text(), "empty database");
  EXPECT_GE(w->iDelete->y(), dialogkit::px(8465));
  EXPECT_FALSE(w->delr->isEnabled()) << "no void while the case has no rows";
}

// Each field is typed one character past its width: 51 for 50, 15 for 14, 13 for 12 and 31 for 30.
// New comes first because the fields are disabled while browsing. The characters are sent as key
// strokes, so they pass through the same input handling as a user's typing.
TEST_F(ReviewWindow, TypingIsHeldToTheColumnWidths) {
  ReviewForm* maps = openReview(ReviewKind::Maps);
  click(maps->INew);
  QTest::keyClicks(maps->Text2, QString(51, 'm'));
  EXPECT_EQ(maps->Text2->text().size(), 50);
  QTest::keyClicks(maps->Text9, QString(15, '5'));
  EXPECT_EQ(maps->Text9->text().size(), 14);
  ReviewForm* seqra = openReview(ReviewKind::Seqra);
  click(seqra->INew);
  QTest::keyClicks(seqra->Text10, "1234567890123");
  // The differing digits show that the last character typed is the one refused, and that nothing
  // before it is pushed out.
  EXPECT_EQ(seqra->Text10->text(), "123456789012");
  ReviewForm* wet = openReview(ReviewKind::Wetlands);
  click(wet->INew);
  QTest::keyClicks(wet->Text2, QString(31, 'p'));
  EXPECT_EQ(wet->Text2->text().size(), 30);
}

TEST_F(ReviewWindow, HelpContactAndMinutesSearch) {
  QList<int> topics;
  // Takes the place of the help viewer and notes the topic numbers. It writes to a local list;
  // TearDown removes the handler.
  setHelpTopicHandler([&topics](QWidget*, const QString&, int context) {
    topics << context;
    return true;
  });
  for (const Table& t : kTables) openReview(t.kind)->dohelp->trigger();
  // The topics come in the order of kTables: SEQRA, Agency, Maps and Wetlands.
  EXPECT_EQ(topics, QList<int>({710, 520, 620, 650}));
  // No contact.htm: nothing happens.
  QFile::remove(folders.program() + "/contact.htm");
  SEQRAfrm::existing()->contact->trigger();
  EXPECT_TRUE(boxes.calls().empty());
  // The minutes search opens through the registry, modeless.
  QWidget search;
  RegisterFormOpener(QString("scanmin"), [&search] { return &search; });
  mapsfrm::existing()->sminutes->trigger();
  EXPECT_TRUE(search.isVisible());
  // A modeless window leaves the review window usable beside it.
  EXPECT_FALSE(search.isModal());
  // The opener refers to a widget on this function's stack, so it must leave the registry before
  // the test returns.
  RegisterFormOpener(QString("scanmin"), FormOpener());
}

TEST_F(ReviewWindow, MenusOfTheWindow) {
  ReviewForm* w = openReview(ReviewKind::Seqra);
  QStringList file;
  // A separator has no text of its own and is written as "-", which lets one list check both order
  // and grouping.
  for (QAction* a : w->File->actions()) file << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(file,
            QStringList({"Void Record", "Search Minutes..", "-", "&Print..", "Print Receipt", "-", "&Exit SEQR"}));
  QStringList help;
  for (QAction* a : w->help->actions()) help << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(help, QStringList({"Help..", "Contact Vantry..", "-", "&About.."}));
  ReviewForm* wet = openReview(ReviewKind::Wetlands);
  EXPECT_EQ(wet->Quit->text(), "&Exit Wetlands");
  EXPECT_EQ(wet->mexit->Caption(), " Exit Wetlands ");
  // isHidden reads the control's own flag, so the answer does not depend on whether the parent
  // window is on the screen. The document button shows in the Maps window only, among the three
  // compared here.
  EXPECT_TRUE(wet->IDoc->isHidden());
  EXPECT_FALSE(openReview(ReviewKind::Maps)->IDoc->isHidden());
  EXPECT_TRUE(w->IDoc->isHidden());
  EXPECT_FALSE(w->Combo1->isHidden());
  EXPECT_TRUE(wet->Combo1->isHidden());

  // Each window's File menu, print tip and the record commands' texts.
  using T = testsupport::ControlText;
  // The menus differ in two ways: Print Receipt is found only with SEQRA and Agency, and the exit
  // entry names its window. The print tip says Record for Agency and Permit for the other three.
  const struct {
    ReviewKind kind;
    QStringList file;
    const char* printTip;
  } windows[] = {{ReviewKind::Seqra,
                  {"Void Record", "Search Minutes..", "-", "&Print..", "Print Receipt", "-", "&Exit SEQR"},
                  " Print Current Permit "},
                 {ReviewKind::Agency,
                  {"Void Record", "Search Minutes..", "-", "&Print..", "Print Receipt", "-", "&Exit Reviews"},
                  " Print Current Record "},
                 {ReviewKind::Maps,
                  {"Void Record", "Search Minutes..", "-", "&Print..", "-", "&Exit Maps"},
                  " Print Current Permit "},
                 {ReviewKind::Wetlands,
                  {"Void Record", "Search Minutes..", "-", "&Print..", "-", "&Exit Wetlands"},
                  " Print Current Permit "}};
  for (const auto& x : windows) {
    ReviewForm* f = openReview(x.kind);
    EXPECT_EQ(testsupport::menuEntries(f->File), x.file) << f->objectName().toStdString();
    EXPECT_EQ(testsupport::menuEntries(f->help), QStringList({"Help..", "Contact Vantry..", "-", "&About.."}));
    testsupport::expectTexts(f, {{"iPrint", T::Tip, x.printTip},
                                 {"INew", T::Caption, "&New"},
                                 {"INew", T::Tip, " Add a New Record to the Database"},
                                 {"IAdd", T::Tip, " Add the current screen to the database "},
                                 {"IEdit", T::Tip, " Edit the current record "},
                                 {"ISave", T::Tip, " Save Changes to this record "},
                                 {"ICancel", T::Tip, " Cancel "},
                                 {"IMovePrev", T::Tip, " Move to the previous record "},
                                 {"IMoveNext", T::Tip, " Move to the next record "},
                                 {"recinfod", T::Caption, "Info"},
                                 {"recinfod", T::Tip, " Record Info "},
                                 {"IDoc", T::Tip, " Documents Associated with this Record "},
                                 {"IPic", T::Tip, " Pictures Associated with this Record "},
                                 {"iReset", T::Caption, "Reread"},
                                 {"iReset", T::Tip, " Reread the entire database"},
                                 {"iDelete", T::Caption, "Delete"}});
  }
}

TEST_F(ReviewWindow, ADatabaseThatCannotBeOpenedIsNamedAndTheWindowGoes) {
  // The case is added here and marked as added, so openReview does not insert it a second time.
  addCase("24-1");
  caseAdded = true;
  // Removed before any call opens it, so the window meets the missing file on its first access.
  QFile::remove(folders.data() + "/pbmaps.mdb");
  ReviewForm* w = openReview(ReviewKind::Maps);
  // An assertion and not an expectation, because the next line reads the first entry and needs it
  // to exist.
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_TRUE(boxes.calls()[0].text.contains("pbmaps.mdb")) << boxes.texts()[0].toStdString();
  // A QPointer turns null when its object is destroyed, so it can be asked afterwards without
  // touching freed memory.
  QPointer<ReviewForm> gone = w;
  QApplication::processEvents();
  // processEvents does not by itself deliver every deferred deletion, so these are sent explicitly
  // before the pointer is checked.
  QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(gone.isNull());
  // The failed opening must not leave the case window locked.
  EXPECT_TRUE(caseOn("iMaps"));
}
