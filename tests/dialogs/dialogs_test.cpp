// The shared confirmations, notices and wait windows.
#include "controls/TulnXPButton.h"
#include "fixtures.h"
#include "dialogs/Delconfirm.h"
#include "dialogs/TaskFrm.h"
#include "common/mainfrm.h"
#include "dialogs/mtgprompt.h"
#include "dialogs/rconfirm.h"
#include "dialogs/recinfo.h"
#include "dialogs/updatenotice.h"
#include "dialogs/waitfrm.h"
#include "support/support.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

using dialogtest::screenshot;
using dialogtest::withModal;

namespace {

// Presses Enter where the keyboard focus is, as a user would right after the box opens.
void pressEnter(QWidget* dialog) {
  // focusWidget() is null when no window of the program is active; the key then goes to the dialog
  // itself, where the default button can take it.
  QWidget* target = QApplication::focusWidget();
  QTest::keyClick(target ? target : dialog, Qt::Key_Return);
}

// Opens the dialog, lets `drive` answer it and returns the shared dialogAnswer. Callers mostly
// pass the opposite of what they expect as `before`, so a dialog that never sets its answer fails
// the check. `drive` must end the dialog, or exec() does not return.
template <class Dialog>
bool answerOf(bool before, const std::function<void(Dialog*)>& drive) {
  dialogAnswer = before;
  withModal([&](QWidget* w) { drive(static_cast<Dialog*>(w)); }, [] { Dialog::instance()->exec(); });
  EXPECT_FALSE(Dialog::exists()) << "the dialog is unloaded after it answered";
  return dialogAnswer;
}

// The answer reads the opposite way from the question: true means No, keep the record, and false
// means Yes, delete it. A dialog that is merely dismissed must therefore come out true.
template <class Dialog>
void checkDeletionAnswers(const char* name) {
  SCOPED_TRACE(name);
  // Enter right after opening answers No, whatever an earlier dialog answered.
  EXPECT_TRUE(answerOf<Dialog>(false, [&](Dialog* d) {
    // Focus and default button are both checked, so that Enter reaches Command2 whether it goes to
    // the focused control or to the dialog.
    EXPECT_EQ(QApplication::focusWidget(), d->Command2);
    EXPECT_TRUE(d->Command2->isDefault());
    screenshot(d, QString::fromLatin1(name));
    pressEnter(d);
  }));
  // The close box answers True.
  EXPECT_TRUE(answerOf<Dialog>(false, [](Dialog* d) { d->close(); }));
  // Escape too.
  EXPECT_TRUE(answerOf<Dialog>(false, [](Dialog* d) { QTest::keyClick(d, Qt::Key_Escape); }));
  // Yes is the one way to say delete.
  EXPECT_FALSE(answerOf<Dialog>(true, [](Dialog* d) { d->Command1->click(); }));
  EXPECT_TRUE(answerOf<Dialog>(false, [](Dialog* d) { d->Command2->click(); }));
}

}  // namespace

TEST(DeletionConfirmation, AnswersNoUnlessYesIsChosen) {
  resetProgramValues();
  checkDeletionAnswers<Delconfirm>("Delconfirm");
  checkDeletionAnswers<rconfirm>("rconfirm");
}

TEST(DeletionConfirmation, CaptionTextsAndBoldWordInTheGap) {
  // Both boxes share DeletionPrompt, so their common texts are checked through the base class.
  // They are created by instance() but not opened, which is enough for texts and positions.
  for (DeletionPrompt* d :
       {static_cast<DeletionPrompt*>(Delconfirm::instance()), static_cast<DeletionPrompt*>(rconfirm::instance())}) {
    EXPECT_EQ(d->windowTitle(), QString(36, ' ') + "Confirm Deletion");
    EXPECT_EQ(d->Label1->text(), "The displayed record will be                          removed");
    EXPECT_EQ(d->Label2->text(), "permanently");
    EXPECT_TRUE(d->Label2->font().bold());
    EXPECT_EQ(d->Label3->text(),
              "from the database. This option cannot be reversed. Are you sure you want to delete this record? "
              "(selecting \"Yes\"  removes the record permanently)");
    // The bold word lies inside the blanks of the first line, between "be" and "removed".
    const QFontMetrics fm(d->Label1->font());
    // The gap runs from the end of "be " to the start of "removed", which is the width of the
    // whole line less that last word. The bold word is measured in its own font, since bold
    // letters can be wider, and has to end before the gap does.
    const int gapStart = d->Label1->x() + fm.horizontalAdvance("The displayed record will be ");
    const int gapEnd = d->Label1->x() + fm.horizontalAdvance(d->Label1->text()) - fm.horizontalAdvance("removed");
    EXPECT_GE(d->Label2->x(), gapStart);
    EXPECT_LE(d->Label2->x() + QFontMetrics(d->Label2->font()).horizontalAdvance("permanently"), gapEnd);
    EXPECT_EQ(d->Command1->Caption(), "Yes");
    EXPECT_EQ(d->Command2->Caption(), "No");
  }
  rconfirm* r = rconfirm::instance();
  EXPECT_EQ(r->Label4->text(),
            "You are about to delete a recurring meeting. Doing so will remove the meeting not only "
            "from this month but from");
  EXPECT_EQ(r->Label5->text(), "all other months.");
  // No answer closed these two, so they are unloaded by hand; otherwise a later instance() would
  // return them again.
  Delconfirm::unload();
  rconfirm::unload();
}

TEST(MeetingPrompt, ShowsTheCaseAndAnswersTrueUnlessThisCaseIsChosen) {
  resetProgramValues();
  // Set before answerOf creates the prompt, whose Label2 is expected to hold this case number.
  currentCase = "2008-17";
  EXPECT_TRUE(answerOf<mtgprompt>(false, [](mtgprompt* d) {
    EXPECT_EQ(d->windowTitle(), "  Schedule New Meeting");
    EXPECT_EQ(d->Label1->text(), "Schedule a New Meeting for case");
    EXPECT_EQ(d->Label2->text(), "2008-17");
    EXPECT_EQ(d->Label3->text(), "What do you want to do?");
    // The answer was false before the prompt was created, so true at this point comes from loading
    // it. That is why closing it without a button answers true.
    EXPECT_TRUE(dialogAnswer) << "loading the prompt answers True until a button says otherwise";
    screenshot(d, "mtgprompt");
    d->close();
  }));
  // TulnXPButton1 is the one way here to get false. It starts from true, as TulnXPButton2 below
  // starts from false, so both answers have to be written.
  EXPECT_FALSE(answerOf<mtgprompt>(true, [](mtgprompt* d) { d->TulnXPButton1->click(); }));
  EXPECT_TRUE(answerOf<mtgprompt>(false, [](mtgprompt* d) { d->TulnXPButton2->click(); }));
}

TEST(UpdateNotice, ContinueAnswersFalseEverythingElseTrue) {
  resetProgramValues();
  // False means go on with the update, and iContinue is the button that gives it.
  EXPECT_FALSE(answerOf<updatenotice>(true, [](updatenotice* d) {
    EXPECT_EQ(d->windowTitle(), "   Check for updates");
    EXPECT_EQ(d->Label1->text(),
              "If you are on a network, please make sure that no one else   has TAMROPB currently open/running.");
    EXPECT_EQ(d->Label3->text(), "no");
    EXPECT_EQ(d->Label4->text(), "one else");
    EXPECT_EQ(d->iContinue->ToolTipText(), "Continue with update ");
    EXPECT_EQ(d->ICancel->Caption(), "&Cancel");
    EXPECT_EQ(d->ICancel->ToolTipText(), " Cancel ");
    screenshot(d, "updatenotice");
    d->iContinue->click();
  }));
  EXPECT_TRUE(answerOf<updatenotice>(false, [](updatenotice* d) { d->ICancel->click(); }));
  // Enter straight after opening must not start the update, so it has to land on something other
  // than iContinue.
  EXPECT_TRUE(answerOf<updatenotice>(false, [](updatenotice* d) { pressEnter(d); }));
  EXPECT_TRUE(answerOf<updatenotice>(false, [](updatenotice* d) { d->close(); }));
}

TEST(RecordInformation, ShowsTheCallersTextsAndAnswersNothing) {
  resetProgramValues();
  // Run from both values, because a box that wrote a fixed answer would pass with one of them.
  for (bool before : {true, false}) {
    recinfo* box = recinfo::instance();
    // The caller fills the shared box before it is opened. answerOf calls instance() again and
    // gets this same box, so the texts are still there; after the answer it is unloaded, and the
    // second pass fills a new one.
    box->Text1->setText("JSMITH");
    box->Text2->setPlainText("11/12/2008 10:30:00 AM");
    const bool after = answerOf<recinfo>(before, [](recinfo* d) {
      EXPECT_EQ(d->windowTitle(), QString(15, ' ') + "Record Information");
      EXPECT_EQ(QApplication::focusWidget(), d->Command1);
      EXPECT_EQ(d->Text1->text(), "JSMITH");
      EXPECT_EQ(d->Text2->toPlainText(), "11/12/2008 10:30:00 AM");
      EXPECT_EQ(d->Text1->toolTip(), " User ID of record");
      EXPECT_EQ(d->Text2->toolTip(), " Last modified date and time");
      screenshot(d, "recinfo");
      pressEnter(d);
    });
    EXPECT_EQ(after, before);
  }
}

TEST(WaitWindows, TaskWindowProgressAndTexts) {
  TaskFrm* task = TaskFrm::instance();
  EXPECT_EQ(task->Label1->text(), "One moment please..");
  // The window is not shown yet, so isVisible() would be false for any of its children.
  // isVisibleTo(task) tells whether the bar itself is hidden.
  EXPECT_FALSE(task->Label2->isVisibleTo(task));
  // Sizes are given in twips, 15 to a pixel: 4305 is a window 287 pixels wide.
  EXPECT_EQ(task->width() * 15, 4305);
  EXPECT_EQ(task->Label2->geometry(), QRect(0, 0, 1, 9));  // 15 x 135 twips, top left
  EXPECT_TRUE(task->windowFlags() & Qt::FramelessWindowHint);
  task->Label1->setText("Generating List...");
  task->show();
  // Ten equal steps up to the full width; the bar was hidden before and is expected to be visible
  // afterwards.
  for (int step = 1; step <= 10; ++step) task->setProgress(TaskFrm::kFullWidth * step / 10);
  EXPECT_TRUE(task->Label2->isVisible());
  // 4360 / 15 is 290.67, which rounds to 291 pixels, and 291 x 15 is 4365. Those 291 pixels also
  // cover the window's 287, as the next check wants.
  EXPECT_EQ(task->progress(), 4365);  // 4360 twips, to the nearest pixel
  EXPECT_GE(task->Label2->width(), task->width());
  screenshot(task, "TaskFrm");
  TaskFrm::unload();

  waitfrm* wait = waitfrm::instance();
  EXPECT_EQ(wait->Label1->text(), "Establishing connection with database...");
  EXPECT_TRUE(wait->windowFlags() & Qt::FramelessWindowHint);
  // A null pixmap would mean that the picture had not been loaded, which leaves the label empty
  // without any error.
  EXPECT_FALSE(wait->Image1->pixmap().isNull());
  wait->show();
  screenshot(wait, "waitfrm");
  waitfrm::unload();
}
