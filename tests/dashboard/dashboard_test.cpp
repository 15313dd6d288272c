// The dashboard window: its widths, roles, the meeting calendar and panel as a user
// works them, the report, the programs it starts and the way out.
#include "controls/Calendar.h"
#include "controls/TulnXPButton.h"
#include "documents/Editor.h"
#include "documents/RichTextBox.h"
#include "fixture.h"
#include "cases/ZPermits.h"
#include "platform/db/connection.h"
#include "dialogs/Delconfirm.h"
#include "dialogs/TaskFrm.h"
#include "shell/backup.h"
#include "dialogs/dtrange.h"
#include "shell/meetingrow.h"
#include "shell/scheduler.h"
#include "dialogs/updatenotice.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTest>
#include <QTimeEdit>
#include <QTreeView>

using testsupport::MsgBoxScript;
using testsupport::TempFolders;

namespace {

// A program folder with databases, the clock on 12 March 2024 and a dashboard on it.
struct Dashboard : TempFolders {
  bool ended = false;
  // Sets the clock and stores the meetings but opens no window, so that a test can still change
  // the role, remove a file or alter its permissions before open().
  explicit Dashboard(const QList<QVariantMap>& meetings = {}) {
    // The window's starting month and its list of years follow from this date, so the expected
    // texts hold whatever day the tests run on.
    setFixedClock(QDateTime(QDate(2024, 3, 12), QTime(10, 0)));
    // Indexed from 1 for January, and in English whatever the machine's locale, since the labels
    // are compared with names such as "March 2024".
    for (int m = 1; m <= 12; ++m) monthNames[m] = QLocale(QLocale::English).monthName(m);
    currentUser = "CLERK";
    keys = dashtest::addMeetings(meetings);
    setProgramEndHook([this]() { ended = true; });
  }
  // Unloads the windows while the temporary folders still exist, as the base class is destroyed
  // only after this body. The hook goes last because it refers to `ended` in this object.
  ~Dashboard() {
    if (Editor::exists()) Editor::unload();
    if (scheduler::exists()) scheduler::unload();
    setProgramEndHook({});
  }
  // Shows the single dashboard instance and lets its pending events run, so that the list, the
  // calendar and the panel are filled before a test reads them.
  scheduler* open() {
    scheduler* d = scheduler::instance();
    d->show();
    testsupport::processEvents(20);
    return d;
  }
  QStringList keys;
};

// The names of the listed meetings with their dates, as the list shows them.
QStringList listed(scheduler* d) {
  // Column 3 holds the name and column 1 the date. The rows keep the list's order, so comparisons
  // check the sorting too.
  QStringList out;
  auto* model = d->ListView1->model();
  for (int r = 0; r < model->rowCount(); ++r)
    out << model->index(r, 3).data().toString() + " " + model->index(r, 1).data().toString();
  return out;
}

// The days the calendar shows marked; they must be the days of the listed meetings.
QList<int> marked(scheduler* d) {
  // Compares the window's own set of days with what the calendar draws and returns the latter. The
  // first is sorted because the second is gathered in ascending order.
  QList<int> days = d->markedDays().values();
  std::sort(days.begin(), days.end());
  QList<int> shown;
  // Going to 31 in every month also catches a mark left on a day that the shown month does not
  // have.
  for (int day = 1; day <= 31; ++day)
    if (d->calDemo->IsDayMarked(day, 5)) shown << day;
  EXPECT_EQ(shown, days);
  return shown;
}

// Qt emits activated() only for a user's choice and not for setCurrentIndex(), so the signal is
// sent by hand. Months count from 1 and the entries from 0: May is index 4.
void pickMonth(scheduler* d, int month) {
  d->cmbMonth->setCurrentIndex(month - 1);
  emit d->cmbMonth->activated(month - 1);
}

void fillMeeting(scheduler* d, const QString& name, const QString& location) {
  d->Text2->setText(name);
  d->Text3->setText(location);
}

// Four rows, of which March 2024 shows two: Planning Board on the 12th and Budget review on the
// last Friday, the 29th. Quarterly belongs to February, May, August and November, and April
// session to April alone.
const QList<QVariantMap> kMarch = {
    dashtest::once(QDate(2024, 3, 12), "Planning Board"),
    dashtest::recurring(QDate(2024, 1, 26), "66", "", "Budget review"),
    dashtest::recurring(QDate(2024, 2, 13), "23", "02050811", "Quarterly"),
    dashtest::once(QDate(2024, 4, 3), "April session"),
};

}  // namespace

TEST(DashboardWindow, WidthsCaptionAndScreenshots) {
  Dashboard run(kMarch);
  scheduler* d = run.open();
  EXPECT_EQ(d->windowTitle(), " Tamro Dashboard");
  EXPECT_EQ(d->Width(), 7980);
  // Closing the panel when it is not open leaves the width alone.
  d->iClose->click();
  EXPECT_EQ(d->Width(), 7980);
  testsupport::screenshot(d, "dashboard_browse");
  // The second click must not close the panel again: the button opens it and does not toggle.
  d->iManage->click();
  d->iManage->click();
  EXPECT_EQ(d->Width(), 12960);
  // The panel's inputs start 8160 twips from the left edge.
  EXPECT_EQ(d->Text2->x(), 8160 / 15);
  // Calling the view's signal stands in for a mouse click on the first row.
  d->ListView1->clicked(d->ListView1->model()->index(0, 0));
  testsupport::screenshot(d, "dashboard_manage");
  d->iClose->click();
  EXPECT_EQ(d->Width(), 7980);
  EXPECT_EQ(d->mexit->Caption(), "      Quit       ");
  EXPECT_EQ(d->iPrint->ToolTipText(), " Print Current Permit ");
  EXPECT_FALSE(d->medit->menuAction()->isVisible());
  EXPECT_FALSE(d->hittheroad->isVisible());
  EXPECT_FALSE(d->convert->isVisible());
}

// Each way out runs on a fresh dashboard, because the exit closes the window. All three must ask
// the backup question and write the version file.
TEST(DashboardWindow, TheCloseBoxQuitsLikeQuit) {
  for (const char* way : {"close box", "Quit", "button"}) {
    Dashboard run;
    MsgBoxScript boxes;
    boxes.answer(vb::vbNo);
    backupOption = 0;
    sblVersion = 18;
    scheduler* d = run.open();
    if (QLatin1String(way) == "close box") d->close();
    else if (QLatin1String(way) == "Quit") d->Quit->trigger();
    else d->mexit->click();
    EXPECT_TRUE(run.ended) << way;
    // Exactly one question: quitting also closes the dashboard, and if that led into the exit a
    // second time the question would appear twice.
    ASSERT_EQ(boxes.calls().size(), 1u) << way;
    EXPECT_EQ(boxes.calls()[0].title, " Backup database");
    EXPECT_EQ(TempFolders::readAll(run.data() + "/sblversion.txt"), " 18 \r\n");
  }
}

TEST(DashboardWindow, CtrlURevealsDeleteForTheAdministratorOnly) {
  struct Case {
    bool admin;
    Qt::KeyboardModifiers keys;
    bool shown;
  };
  // The modifiers must match exactly, so adding Shift reveals nothing, and neither does the right
  // key for a user without the role.
  for (const Case c :
       {Case{true, Qt::ControlModifier, true}, Case{true, Qt::ControlModifier | Qt::ShiftModifier, false},
        Case{false, Qt::ControlModifier, false}}) {
    Dashboard run;
    isAdmin = c.admin;
    scheduler* d = run.open();
    d->iManage->click();
    // The button starts hidden for an administrator too; only the key brings it up.
    EXPECT_FALSE(d->iDelete->isVisible());
    // The key is sent to the list, which is where the shortcut has to work while a user browses.
    QTest::keyClick(d->ListView1, Qt::Key_U, c.keys);
    EXPECT_EQ(d->iDelete->isVisible(), c.shown);
  }
}

TEST(MeetingCalendar, TheMonthsMeetingsAreListedAndMarked) {
  Dashboard run(kMarch);
  scheduler* d = run.open();
  EXPECT_EQ(d->Label2->text(), "March 2024");
  EXPECT_EQ(d->shownMonthKey, "032024");
  EXPECT_EQ(d->cmbYear->count(), 21);
  EXPECT_EQ(d->cmbYear->currentText(), "2024");
  EXPECT_EQ(d->cmbMonth->currentText(), "March");
  // Row 6 of the grid is the last occurrence in the month and column 6 is Friday, so this is the
  // 29th.
  EXPECT_EQ(meetingGrid[6][6], 29);
  // By day number: the recurring row keeps the day it was saved on.
  EXPECT_EQ(listed(d), QStringList({"Budget review 03/29/2024", "Planning Board 03/12/2024"}));
  EXPECT_EQ(marked(d), QList<int>({12, 29}));
  // The first meeting is shown and is the calendar's day; the panel is in its browse state.
  EXPECT_EQ(d->Text2->text(), "Budget review");
  EXPECT_EQ(d->calDemo->CalDay(), 29);
  EXPECT_TRUE(d->Option2->isChecked());
  EXPECT_EQ(d->Combo1->currentText(), "Last");
  EXPECT_EQ(d->Combo2->currentText(), "Friday");
  EXPECT_EQ(d->panelState(), scheduler::PanelState::Browse);
  EXPECT_FALSE(d->Text2->isEnabled());

  // In May the last Friday is the 31st and the second Tuesday the 14th. Planning Board was for one
  // day in March and drops out.
  pickMonth(d, 5);
  EXPECT_EQ(listed(d), QStringList({"Budget review 05/31/2024", "Quarterly 05/14/2024"}));
  EXPECT_EQ(marked(d), QList<int>({14, 31}));
  // Budget review has no list of months, so it shows no interval.
  EXPECT_EQ(d->Combo3->currentText(), "");

  d->ListView1->clicked(d->ListView1->model()->index(1, 0));
  EXPECT_EQ(d->Text2->text(), "Quarterly");
  // The interval is read back from the stored months: from 02 to 05 in "02050811" is three.
  EXPECT_EQ(d->Combo3->currentText(), "03 months");
  EXPECT_EQ(d->panelState(), scheduler::PanelState::Selected);
  EXPECT_EQ(marked(d), QList<int>({14, 31}));  // selecting a day keeps the marks
}

TEST(MeetingCalendar, AMeetingAddedElsewhereIsListedWhenTheDashboardIsActiveAgain) {
  Dashboard run(kMarch);
  scheduler* d = run.open();
  // Activated explicitly first, so that the later return from the other window is a real change of
  // activation.
  d->activateWindow();
  testsupport::processEvents(20);
  d->ListView1->clicked(d->ListView1->model()->index(1, 0));
  ASSERT_EQ(d->Text2->text(), "Planning Board");
  // A case's meetings window stores a meeting while the dashboard is behind it.
  QWidget other;
  other.show();
  other.activateWindow();
  testsupport::processEvents(20);
  dashtest::addMeetings({dashtest::once(QDate(2024, 3, 20), "Site visit")});
  // The new row is in the database already, but the list is read again only when the window
  // becomes active.
  EXPECT_EQ(listed(d).size(), 2);
  d->activateWindow();
  testsupport::processEvents(50);
  EXPECT_EQ(listed(d), QStringList({"Budget review 03/29/2024", "Planning Board 03/12/2024", "Site visit 03/20/2024"}));
  EXPECT_EQ(marked(d), QList<int>({12, 20, 29}));
  EXPECT_EQ(d->Text2->text(), "Planning Board");  // the selected meeting stays selected
}

TEST(MeetingCalendar, AYearWithoutMeetingsLeavesThePanelButTheMonthPickerBrowses) {
  Dashboard run({dashtest::once(QDate(2024, 3, 12), "Planning Board")});
  scheduler* d = run.open();
  d->ListView1->clicked(d->ListView1->model()->index(0, 0));
  EXPECT_EQ(d->panelState(), scheduler::PanelState::Selected);
  // The list has 21 years and starts ten before the clock's 2024, so index 0 is 2014.
  d->cmbYear->setCurrentIndex(0);
  emit d->cmbYear->activated(0);
  EXPECT_EQ(d->Label2->text(), "March 2014");
  EXPECT_TRUE(listed(d).isEmpty());
  EXPECT_EQ(d->Text2->text(), "Planning Board");
  // An empty result after a change of year leaves the panel and its state alone. The month picker
  // below keeps the text as well but goes back to browsing.
  EXPECT_EQ(d->panelState(), scheduler::PanelState::Selected);
  pickMonth(d, 6);
  EXPECT_TRUE(listed(d).isEmpty());
  EXPECT_EQ(d->Text2->text(), "Planning Board");
  EXPECT_EQ(d->panelState(), scheduler::PanelState::Browse);
}

TEST(MeetingCalendar, AClickOnTheNextMonthsDayMovesEverything) {
  Dashboard run(kMarch);
  scheduler* d = run.open();
  Calendar* cal = d->calDemo;
  // The last cell of the grid holds a day of April.
  const int cw = (cal->width() - 2) / 8, ch = (cal->height() - 1) / 7;
  // The calendar is divided into 8 columns and 7 rows counted from 0, so column 7 in row 6 is the
  // bottom right cell; half a cell more in each direction hits its middle.
  QTest::mouseClick(cal, Qt::LeftButton, {}, QPoint(7 * cw + cw / 2, 6 * ch + ch / 2));
  EXPECT_EQ(cal->CalMonth(), 4);
  EXPECT_EQ(d->Label2->text(), "April 2024");
  EXPECT_EQ(d->cmbMonth->currentText(), "April");
  EXPECT_EQ(d->cmbYear->currentText(), "2024");
  // The click moves the month as well as the day, so the list is April's: the last Friday is the
  // 26th.
  EXPECT_EQ(listed(d), QStringList({"Budget review 04/26/2024", "April session 04/03/2024"}));
  EXPECT_EQ(marked(d), QList<int>({3, 26}));
}

TEST(MeetingCalendar, AFailedMonthQueryKeepsTheFolders) {
  Dashboard run(kMarch);
  MsgBoxScript boxes;
  // Removed after the fixture stored its meetings and before the window first reads them, so the
  // very first query fails.
  QFile::remove(run.data() + "/meeting.mdb");
  scheduler* d = run.open();
  EXPECT_EQ(dataFolder, run.data());
  EXPECT_EQ(formsFolder, run.forms());
  EXPECT_TRUE(listed(d).isEmpty());
  ASSERT_FALSE(boxes.calls().empty());
  // Only the start is compared, since the database's own reason may follow it.
  EXPECT_TRUE(boxes.calls()[0].text.startsWith("The meetings cannot be read from " + run.data() + "/meeting.mdb"));
  // With no records to read, the window reports itself empty and a field reads as an empty string.
  EXPECT_TRUE(d->dbisempty());
  EXPECT_EQ(d->getdata("MNAME"), "");
}

TEST(MeetingPanel, AddOnceAndRecurringMeetings) {
  Dashboard run;
  scheduler* d = run.open();
  d->iManage->click();

  // New fills in a start at nine and a duration of 1; the first meeting is stored with both
  // untouched.
  d->INew->click();
  EXPECT_EQ(d->panelState(), scheduler::PanelState::Add);
  EXPECT_EQ(d->DTPicker1->time(), QTime(9, 0));
  EXPECT_EQ(d->Text4->text(), "1");
  fillMeeting(d, "Site visit", "Elm Street");
  d->Option1->setChecked(true);
  // A meeting held once takes its date from the day chosen in the calendar, here 20 March.
  d->calDemo->setCalDay(20);
  d->IAdd->click();
  EXPECT_EQ(d->panelState(), scheduler::PanelState::Browse);
  EXPECT_EQ(listed(d), QStringList({"Site visit 03/20/2024"}));

  d->INew->click();
  fillMeeting(d, "Board meeting", "Town Hall");
  d->Option2->setChecked(true);
  // The stored code is "66": the first digit 6 stands for the last occurrence and the second for
  // Friday, as weekdays count from 1 for Sunday. The list positions 4 and 5 are therefore not the
  // digits themselves.
  d->Combo1->setCurrentIndex(4);  // Last
  d->Combo2->setCurrentIndex(5);  // Friday
  d->Combo3->setCurrentIndex(0);  // 03 months
  d->DTPicker1->setTime(QTime(19, 30));
  d->Text4->setText("2.5");
  d->IAdd->click();
  // The recurring meeting gets the date its rule gives in the shown month, 29 March, and not the
  // 20th picked for the meeting before it.
  EXPECT_EQ(listed(d), QStringList({"Site visit 03/20/2024", "Board meeting 03/29/2024"}));
  EXPECT_EQ(marked(d), QList<int>({20, 29}));

  const auto rows =
      dashtest::meetingRows({"MNAME", "MFREQ", "MREC", "EXTRA2", "MDATE", "MYEAR", "MTIME", "MDUR", "BYUSER"});
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0], QStringList({"Site visit", "O", "", "", "03/20/2024", "032024", "09:00 AM", "1", "CLERK"}));
  // The months start at the shown one and go on by the interval: 3, 6, 9 and 12 give "03060912".
  EXPECT_EQ(rows[1],
            QStringList({"Board meeting", "R", "66", "03060912", "03/29/2024", "032024", "07:30 PM", "2.5", "CLERK"}));

  // April is not among those months, and the site visit was for one day in March.
  pickMonth(d, 4);
  EXPECT_EQ(listed(d), QStringList());
  pickMonth(d, 6);
  EXPECT_EQ(listed(d), QStringList({"Board meeting 06/28/2024"}));
}

// Three attempts, each getting one check further: no name, no choice between once and recurring,
// and then an incomplete recurrence. Each shows one message and stores nothing.
TEST(MeetingPanel, ValidationStopsWithThePanelAsItWas) {
  Dashboard run;
  MsgBoxScript boxes;
  scheduler* d = run.open();
  d->INew->click();
  d->Text3->setText("Town Hall");
  d->IAdd->click();
  d->Text2->setText("Workshop");
  d->IAdd->click();
  d->Option2->setChecked(true);
  // A blank typed into the box counts as no choice.
  d->Combo1->setEditText(" ");
  d->IAdd->click();
  EXPECT_EQ(boxes.texts(), QStringList({"Please enter a meeting name first.",
                                        "Please select the option for the schedule\n(once only or recurring.)",
                                        "Please select the options for a recurring event."}));
  EXPECT_EQ(boxes.calls()[0].title, "Tamro");
  EXPECT_EQ(d->panelState(), scheduler::PanelState::Add);
  EXPECT_EQ(d->Text2->text(), "Workshop");
  EXPECT_EQ(d->Text3->text(), "Town Hall");
  EXPECT_TRUE(dashtest::meetingRows({"MNAME"}).isEmpty());
}

TEST(MeetingPanel, EditSaveCancelAndTheirFailures) {
  Dashboard run(kMarch);
  MsgBoxScript boxes;
  scheduler* d = run.open();
  d->ListView1->clicked(d->ListView1->model()->index(1, 0));  // Planning Board
  EXPECT_EQ(d->panelState(), scheduler::PanelState::Selected);
  d->IEdit->click();
  d->Text2->setText("Changed");
  // Cancel brings back the stored values and ends the selection, so the row has to be clicked
  // again before the next edit.
  d->ICancel->click();
  EXPECT_EQ(d->Text2->text(), "Planning Board");
  EXPECT_EQ(d->panelState(), scheduler::PanelState::Browse);

  d->ListView1->clicked(d->ListView1->model()->index(1, 0));
  d->IEdit->click();
  d->Text2->setText("Planning Board (special)");
  d->Combo3->setEditText("02");  // Save takes an interval Add would refuse
  d->ISave->click();
  EXPECT_TRUE(boxes.calls().empty());
  EXPECT_EQ(d->panelState(), scheduler::PanelState::Browse);
  // Starting in March with the typed interval of 2, the months are 3, 5, 7 and 9, hence
  // "03050709". The name and the interval were both saved.
  EXPECT_EQ(dashtest::meetingRows({"MNAME", "EXTRA2"})[0], QStringList({"Planning Board (special)", "03050709"}));

  // The database refuses: the message names the reason and the input stays.
  d->ListView1->clicked(d->ListView1->model()->index(1, 0));
  d->IEdit->click();
  d->Text2->setText("Will not be stored");
  auto other = db::Connection::open(dashtest::meetingDb());
  // Renaming the table through a second connection makes the window's next write fail, while the
  // file itself stays in place.
  ASSERT_TRUE(other->execute("ALTER TABLE MEETING RENAME TO MEETING_AWAY"));
  d->ISave->click();
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_TRUE(boxes.calls()[0].text.startsWith("The changes to this meeting could not be saved.\n"));
  // The panel stays in its edit state with the typed text, so the user can try again without
  // entering it anew.
  EXPECT_EQ(d->panelState(), scheduler::PanelState::Edit);
  EXPECT_EQ(d->Text2->text(), "Will not be stored");
  EXPECT_FALSE(TaskFrm::exists() && TaskFrm::existing()->isVisible());
  ASSERT_TRUE(other->execute("ALTER TABLE MEETING_AWAY RENAME TO MEETING"));
}

TEST(MeetingPanel, AnAdministratorDeletesAfterConfirming) {
  Dashboard run(kMarch);
  isAdmin = true;
  scheduler* d = run.open();
  d->ListView1->clicked(d->ListView1->model()->index(1, 0));  // Planning Board
  // Command2 declines and Command1 confirms. The handler is set before the click, since the click
  // does not return until the dialog is closed.
  dashtest::onModal<Delconfirm>([](Delconfirm* w) { w->Command2->click(); });
  d->iDelete->click();
  // All four rows are still there after the refusal.
  EXPECT_EQ(dashtest::meetingRows({"MNAME"}).size(), 4);
  testsupport::processEvents(10);
  dashtest::onModal<Delconfirm>([](Delconfirm* w) { w->Command1->click(); });
  d->iDelete->click();
  EXPECT_EQ(dashtest::meetingRows({"MNAME"}).size(), 3);
  // Quarterly and April session remain in the database too, but neither belongs to March.
  EXPECT_EQ(listed(d), QStringList({"Budget review 03/29/2024"}));
  EXPECT_EQ(marked(d), QList<int>({29}));

  // The month's last meeting goes, and so does its mark.
  d->ListView1->clicked(d->ListView1->model()->index(0, 0));
  testsupport::processEvents(10);
  dashtest::onModal<Delconfirm>([](Delconfirm* w) { w->Command1->click(); });
  d->iDelete->click();
  EXPECT_TRUE(listed(d).isEmpty());
  EXPECT_TRUE(marked(d).isEmpty());

  // Without the role nothing is deleted, however the button was reached.
  isAdmin = false;
  // No handler waits for a confirmation here: the role is checked at the moment of the click,
  // though the window was opened by an administrator.
  d->iDelete->click();
  EXPECT_EQ(dashtest::meetingRows({"MNAME"}).size(), 2);
}

TEST(EventsReportOnTheDashboard, BuiltShownAndThePositionRestored) {
  Dashboard run(kMarch);
  scheduler* d = run.open();
  d->ListView1->clicked(d->ListView1->model()->index(1, 0));  // Planning Board
  QString body;
  // The two dialogs follow one another, so the handler for the report's window is set inside the
  // picker's handler, before the click on ok that leads to it.
  dashtest::onModal<dtrange>([&body](dtrange* picker) {
    picker->DTPicker1->setDate(QDate(2024, 4, 1));
    picker->DTPicker2->setDate(QDate(2024, 4, 3));
    dashtest::onModal<Editor>([&body](Editor* editor) {
      EXPECT_TRUE(editor->RichTextBox1->isReadOnly());
      body = editor->RichTextBox1->text();
      testsupport::screenshot(editor, "dashboard_report");
      editor->iContinue->click();
    });
    picker->ok->click();
  });
  d->iPrint->click();
  EXPECT_TRUE(body.startsWith("SCHEDULED EVENTS\n")) << body.toStdString();
  EXPECT_TRUE(body.contains("03/29/2024  07:30 PM  Budget review")) << body.toStdString();
  EXPECT_TRUE(body.contains("04/03/2024  09:00 AM  April session")) << body.toStdString();
  EXPECT_TRUE(body.contains("03/12/2024  09:00 AM  Planning Board")) << body.toStdString();
  // Every recurring row is listed, dated in the shown month.
  EXPECT_TRUE(body.contains("03/12/2024  07:30 PM  Quarterly")) << body.toStdString();
  // Building the report uses other records; afterwards the window must be back on the month's
  // query and on the meeting selected before.
  EXPECT_EQ(d->datPrimaryRS.query().sql, meetingcal::MonthQuery("032024").sql);
  EXPECT_EQ(d->getdata("MNAME"), "Planning Board");
  // The chosen range of 1 to 3 April is kept one day wider at both ends, and these dates are
  // written without leading zeros.
  EXPECT_EQ(d->Pass1->text(), "3/31/2024");
  EXPECT_EQ(d->Pass2->text(), "4/4/2024");
}

TEST(DashboardPrograms, UpdaterAndRepairToolStartByPathOrSaySo) {
  Dashboard run;
  MsgBoxScript boxes;
  scheduler* d = run.open();
  // Prepares the consent to one notice, so it has to be called again before each check for updates
  // that is expected to show one.
  auto agree = [] { dashtest::onModal<updatenotice>([](updatenotice* w) { w->iContinue->click(); }); };

  // The Admin menu's command asks for the administrator itself: no notice, no updater.
  bool noticeShown = false;
  // A modal notice would block trigger(), so it is looked for from a timer that runs inside the
  // dialog's own event loop. If one does appear it is dismissed, and the test fails instead of
  // hanging.
  QTimer::singleShot(200, d, [&noticeShown] {
    if (auto* w = qobject_cast<updatenotice*>(QApplication::activeModalWidget())) {
      noticeShown = true;
      w->reject();
    }
  });
  d->checkupdates->trigger();
  // Longer than the timer's 200 ms, so the look for a notice has taken place before the result is
  // checked.
  testsupport::processEvents(300);
  EXPECT_FALSE(noticeShown);
  EXPECT_FALSE(run.ended);
  EXPECT_EQ(boxes.texts(), QStringList{"Only an administrator can check for updates."});
  boxes.clear();
  isAdmin = true;

  agree();
  d->checkupdates->trigger();
  EXPECT_FALSE(run.ended);  // no updater: the dashboard stays
  ASSERT_EQ(boxes.calls().size(), 1u);
  // The message names the missing program and who can mend it.
  const QString folder = QFileInfo(run.program() + "/Updater").absolutePath();
  EXPECT_EQ(boxes.calls()[0].text, "The program Updater is missing from the folder " + folder +
                                       ".\nPlease ask your administrator to reinstall it.");
  d->repair->trigger();
  EXPECT_FALSE(run.ended);
  EXPECT_EQ(boxes.calls().back().text, "The program vexaRepair is missing from the folder " + folder +
                                           ".\nPlease ask your administrator to reinstall it.");

  // Small scripts that end at once take the place of the two programs, so that starting them
  // succeeds.
  for (const char* name : {"Updater", "vexaRepair"}) {
    QFile f(run.program() + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\nexit 0\n");
    // Closed before it is started, because Linux refuses to run a file that is still open for
    // writing.
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  testsupport::processEvents(10);
  agree();
  d->checkupdates->trigger();
  EXPECT_TRUE(run.ended);
  // Reset so that the next check shows the repair tool ending the program and not the updater
  // before it.
  run.ended = false;
  d->repair->trigger();
  EXPECT_TRUE(run.ended);

  // An empty folder is how the window knows that the other program is not installed.
  siblingFolder.clear();
  boxes.clear();
  d->iTamro->click();
  EXPECT_EQ(boxes.texts(), QStringList({"Tamro is not installed on this computer."}));
}

TEST(DashboardPrograms, ApplicationInfoInThePreviewAndAMissingContactPage) {
  Dashboard run;
  MsgBoxScript boxes;
  scheduler* d = run.open();
  QString shown;
  dashtest::onModal<Editor>([&shown](Editor* editor) {
    shown = editor->RichTextBox1->text();
    editor->iContinue->click();
  });
  d->doappinfo->trigger();
  EXPECT_TRUE(QFile::exists(run.program() + "/appinfo.txt"));
  EXPECT_FALSE(shown.isEmpty());
  EXPECT_EQ(shown.trimmed(),
            QString::fromLatin1(TempFolders::readAll(run.program() + "/appinfo.txt")).replace("\r\n", "\n").trimmed());

  d->contact->trigger();  // no contact.htm: nothing happens
  d->backr->trigger();    // the backup menu items do nothing at all
  d->backupto->trigger();
  EXPECT_TRUE(boxes.calls().empty());
  EXPECT_FALSE(run.ended);
}

TEST(DashboardPrograms, TheCaseRegisterOpensTheCaseWindow) {
  Dashboard run;
  MsgBoxScript boxes;
  scheduler* d = run.open();
  d->iPlaning->click();
  testsupport::processEvents(20);
  ASSERT_TRUE(ZPermits::exists());
  EXPECT_TRUE(ZPermits::existing()->isVisible());
  EXPECT_FALSE(TaskFrm::exists() && TaskFrm::existing()->isVisible());
  // Unloaded before the menu command is tried, so that the window found next can only have come
  // from the menu.
  ZPermits::unload();
  d->planningb->trigger();
  ASSERT_TRUE(ZPermits::exists());
  EXPECT_TRUE(ZPermits::existing()->isVisible());
  EXPECT_TRUE(boxes.calls().empty());
  ZPermits::unload();
}

TEST(MeetingCalendar, AReadOnlyMeetingFileIsShownAsSuchAndOffersNothingThatStores) {
  Dashboard run(kMarch);
  const QString path = dataFolder + "/meeting.mdb";
  // Set after the fixture has stored its meetings and before the window opens, as the window's
  // title and buttons depend on whether the file can be written.
  ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
  const QByteArray before = TempFolders::readAll(path);
  scheduler* d = run.open();
  EXPECT_EQ(d->windowTitle(), " Tamro Dashboard  (meetings read-only: changes cannot be saved)");
  EXPECT_EQ(listed(d), QStringList({"Budget review 03/29/2024", "Planning Board 03/12/2024"}));
  EXPECT_FALSE(d->INew->isEnabled());
  d->ListView1->clicked(d->ListView1->model()->index(1, 0));
  EXPECT_EQ(d->panelState(), scheduler::PanelState::Selected);
  // Checked again after the selection, because a change of panel state sets the buttons anew and
  // must not bring New back.
  EXPECT_FALSE(d->INew->isEnabled());
  EXPECT_FALSE(d->IEdit->isEnabled());
  // Listing and selecting must leave the file as it was, to the byte.
  EXPECT_EQ(TempFolders::readAll(path), before);
}
