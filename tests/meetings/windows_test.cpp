// The windows as a clerk meets them: the state table control by control, the case
// window's lock, the plain user role, Ctrl+U, an empty case, the list after Save and
// Add, the record information and a case window that moved on.
#include "fixture.h"

#include "dialogs/dialogkit.h"
#include "dialogs/recinfo.h"

#include <QApplication>
#include <QTest>
#include <QMenu>
#include <QTabWidget>

using namespace mtgtest;
using dialogkit::px;

namespace {
bool on(BoardForm* w, const char* name) {
  if (auto* m = w->findChild<QMenu*>(name)) return m->menuAction()->isEnabled();
  if (QWidget* c = w->findChild<QWidget*>(name)) return c->isEnabled();
  if (auto* a = w->findChild<QAction*>(name)) return a->isEnabled();
  ADD_FAILURE() << "no control " << name;
  return false;
}
}  // namespace

class Windows : public Board {};

TEST_F(Windows, TheStateTableControlByControl) {
  // Columns: browse with rows, browse without rows, add, edit ("." unchanged).
  struct Rule {
    const char* control;
    const char* cells;
  };
  const Rule rules[] = {{"INew", "+ + - -"},      {"IAdd", "- - + -"},       {"IEdit", "+ - - -"},
                        {"ISave", "- - - +"},     {"ICancel", "- - + +"},    {"iDelete", "+ - - -"},
                        {"IMoveNext", "+ - - -"}, {"IMoveFirst", "- - - -"}, {"IDoc", "+ - - -"},
                        {"recinfod", "+ - . -"},  {"iPrint", "+ - . -"},     {"Text2", "- - + +"},
                        {"Text7", "- - + +"},     {"DTPicker1", "- - + +"},  {"DTPicker3", "- - + +"},
                        {"File", "+ + - -"},      {"doprint", "+ - . ."},    {"help", "+ + - -"},
                        {"iLook", "+ + + +"},     {"mexit", "+ + + +"}};
  insert("meeting.mdb", "MEETING", {{"MRECNO", kCase}, {"MNAME", "One"}});
  insert("meeting.mdb", "MEETING", {{"MRECNO", kCase}, {"MNAME", "Two"}});
  meetingsfrm* w = open<meetingsfrm>();
  auto check = [&](int column, const char* label40) {
    for (const Rule& r : rules) {
      const QChar cell = QString(r.cells).split(' ')[column][0];
      if (cell != '.') EXPECT_EQ(on(w, r.control), cell == '+') << r.control << " in column " << column;
    }
    EXPECT_EQ(w->Label40->text(), label40) << column;
  };
  check(0, "Record 1 of 2");
  click(w->IEdit);
  check(3, "Record 1 of 2");
  click(w->ICancel);
  click(w->INew);
  check(2, "enter data");
  click(w->ICancel);
  file("meeting.mdb")->execute("DELETE FROM MEETING");
  w->iReset_Click();
  check(1, "empty database");
  EXPECT_EQ(w->iDelete->y(), px(8500));
  EXPECT_FALSE(on(w, "delr"));
  // New then Cancel in an empty case empties the boxes and comes back to the empty state.
  click(w->INew);
  w->Text2->setText("typed");
  click(w->ICancel);
  EXPECT_EQ(w->Text2->text(), "");
  check(1, "empty database");
}

TEST_F(Windows, TheCaseWindowIsLockedWhileARecordWindowIsOpen) {
  ZPermits* z = caseWindow();
  const char* const buttons[] = {"ifees",   "iMeetings", "iReview", "iBonds", "iActions",  "iMaps",
                                 "iParcel", "iWetlands", "iIssues", "iSEQRA", "iAdjacents"};
  meetingsfrm* m = open<meetingsfrm>();
  for (const char* b : buttons) EXPECT_EQ(z->findChild<QWidget*>(b)->isEnabled(), QString(b) == "iMeetings") << b;
  for (const char* n : {"Label25", "Image1", "SSTab1", "Frame3", "Frame17"})
    EXPECT_FALSE(z->findChild<QWidget*>(n)->isEnabled()) << n;
  EXPECT_TRUE(recordFormOpen[kMeetingsWindow]);
  actionfrm* a = open<actionfrm>();
  EXPECT_TRUE(z->iActions->isEnabled());
  EXPECT_FALSE(z->iMeetings->isEnabled());
  delete a;
  EXPECT_FALSE(recordFormOpen[kActionsWindow]);
  EXPECT_FALSE(z->iIssues->isEnabled());  // the meetings window is still open
  delete m;
  for (const char* b : buttons) EXPECT_TRUE(z->findChild<QWidget*>(b)->isEnabled()) << b;
}

TEST_F(Windows, ThePlainUserRoleAndCtrlU) {
  insert("issues.mdb", "ISSUES", {{"ISRECNO", kCase}, {"ISNAME", "One"}});
  readOnlyUser = true;
  isAdmin = false;
  issuesfrm* w = open<issuesfrm>();
  QApplication::setActiveWindow(w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  for (const char* hidden : {"INew", "IAdd", "IEdit", "ISave"})
    EXPECT_FALSE(w->findChild<QWidget*>(hidden)->isVisible()) << hidden;
  EXPECT_FALSE(w->delr->isEnabled());
  w->Form_Activate();
  EXPECT_FALSE(w->delr->isEnabled());
  // The handlers refuse too.
  w->INew_Click();
  EXPECT_EQ(w->state(), FormState::BrowseRows);
  w->delr_Click();
  EXPECT_EQ(w->getdata("ISTATUS"), "");
  QTest::keyClick(w, Qt::Key_U, Qt::ControlModifier);
  EXPECT_FALSE(w->iDelete->isVisibleTo(w));

  readOnlyUser = false;
  isAdmin = true;
  QTest::keyClick(w, Qt::Key_U, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_FALSE(w->iDelete->isVisibleTo(w));
  QTest::keyClick(w, Qt::Key_U, Qt::ControlModifier);
  EXPECT_TRUE(w->iDelete->isVisibleTo(w));
  EXPECT_EQ(w->iDelete->pos(), QPoint(px(150), px(3225)));
}

TEST_F(Windows, SaveRewritesItsLineAddRefillsAndTheRecordInformation) {
  insert("meeting.mdb", "MEETING", {{"MRECNO", kCase}, {"MNAME", "Zeta"}, {"MDATE", "2024-05-01"}});
  insert("meeting.mdb", "MEETING",
         {{"MRECNO", kCase},
          {"MNAME", "Alpha"},
          {"MDATE", "2024-01-01"},
          {"TSTAMP", "2009-03-02 14:05:00"},
          {"BYUSER", "ann"}});
  meetingsfrm* w = open<meetingsfrm>();
  w->IMoveNext_Click();
  QString info, user;
  testsupport::onNextModal([&](QWidget* d) {
    info = static_cast<recinfo*>(d)->Text2->toPlainText();
    user = static_cast<recinfo*>(d)->Text1->text();
    d->close();
  });
  w->recinfod_Click();
  EXPECT_EQ(user, "ann");
  EXPECT_EQ(info, "Monday, March 02, 2009\nRecorded time: 02:05 PM");
  click(w->IEdit);
  w->Text2->setText("Beta");
  click(w->ISave);
  EXPECT_EQ(listLine(w, 0).value(3), "Zeta");
  EXPECT_EQ(listLine(w, 1).value(3), "Beta");
  EXPECT_EQ(w->Label40->text(), "Record 2 of 2");
  fillNew(w, "Gamma", QDate(2024, 2, 1));
  click(w->IAdd);
  EXPECT_EQ(w->listModel->rowCount(), 3);
  EXPECT_EQ(w->ListView3->currentIndex().row(), 2);
  EXPECT_EQ(w->Label40->text(), "Record 3 of 3");
  EXPECT_EQ(w->Text2->text(), "Gamma");
}

TEST_F(Windows, AnEmptyDateOrTimeShowsTheClearedValuesAndActivationRebinds) {
  insert("actions.mdb", "ACTIONS", {{"APRECNO", kCase}, {"ANAME", "Undated"}});
  addCase("07-13", "Hilltop");
  insert("actions.mdb", "ACTIONS", {{"APRECNO", "07-13"}, {"ANAME", "Other case"}});
  actionfrm* a = open<actionfrm>();
  EXPECT_EQ(a->DTPicker3->date(), Today());
  EXPECT_EQ(a->DTPicker1->time(), QTime(9, 0));
  EXPECT_EQ(a->Combo1->currentText(), "");
  // In the edit state activation keeps the input, whatever the case window shows.
  click(a->IEdit);
  a->Text2->setText("typed");
  // The date box takes a whole typed date.
  a->DTPicker3->setFocus();
  QTest::keyClicks(a->DTPicker3, "12/1/26");
  QTest::keyClick(a->DTPicker3, Qt::Key_Return);
  EXPECT_EQ(a->DTPicker3->date(), QDate(2026, 12, 1));
  ZPermits::existing()->IMoveNext_Click();
  a->Form_Activate();
  EXPECT_EQ(a->Text2->text(), "typed");
  click(a->ICancel);
  a->Form_Activate();
  EXPECT_EQ(a->Label78->text(), "07-13");
  EXPECT_EQ(a->Label32->text(), "Hilltop");
  EXPECT_EQ(a->Text2->text(), "Other case");
  EXPECT_EQ(currentProject, "07-13");
}

// After Edit and Save the Save button that had the focus is off; New then gives the
// focus to the date box, so a date typed at once is the new meeting's, also when Add is
// pressed by its key before the box was left.
TEST_F(Windows, NewAfterEditAndSaveTakesATypedDate) {
  insert("meeting.mdb", "MEETING", {{"MRECNO", kCase}, {"MNAME", "Zeta"}, {"MDATE", "2024-05-01"}});
  meetingsfrm* w = open<meetingsfrm>();
  w->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(w, 2000));
  QTest::mouseClick(w->IEdit, Qt::LeftButton);
  w->Text2->setText("Zeta 2");
  QTest::mouseClick(w->ISave, Qt::LeftButton);
  ASSERT_EQ(w->Label40->text(), "Record 1 of 1");
  QTest::mouseClick(w->INew, Qt::LeftButton);
  ASSERT_EQ(QApplication::focusWidget(), w->DTPicker3);
  QTest::keyClicks(QApplication::focusWidget(), "5/14/26");
  w->Text2->setText("Site walk");
  click(w->IAdd);  // as Alt+A: the date box keeps the focus
  EXPECT_EQ(file("meeting.mdb")->scalar("SELECT MDATE FROM MEETING WHERE MNAME = 'Site walk'").toString(),
            "2026-05-14");
}
