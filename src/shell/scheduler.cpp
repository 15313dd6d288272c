/*
 * Runs the dashboard: a month calendar, the list of that month's meetings and a panel to add, edit
 * and delete them. BuildMonthGrid copies the calendar's month into the shared shown values and the
 * meeting grid, LoadMonthMeetings then opens the month's rows and fills the list and the day
 * marks, and ShowCurrentRecord moves the current row into the panel. That order matters, because
 * loading relies on the key and grid built before it. The panel's state decides which buttons
 * work. Dialogs opened from here answer through the shared dialogAnswer, where true means the user
 * declined.
 */
#include "shell/scheduler.h"

#include "cases/FormRegistry.h"
#include "cases/ZPermits.h"
#include "controls/Calendar.h"
#include "controls/TulnXPButton.h"
#include "documents/Editor.h"
#include "documents/RichTextBox.h"
#include "documents/placeholders.h"
#include "parcels/sblfrm.h"
#include "parcels/taxroll.h"
#include "parcels/taxrollwait.h"
#include "dialogs/Delconfirm.h"
#include "shell/PrefFrm.h"
#include "dialogs/TaskFrm.h"
#include "shell/UserMgr.h"
#include "shell/backup.h"
#include "dialogs/browse.h"
#include "common/msgbox.h"
#include "common/services.h"
#include "dialogs/dialogkit.h"
#include "dialogs/dtrange.h"
#include "shell/eventsreport.h"
#include "dialogs/frmAbout.h"
#include "common/mainfrm.h"
#include "common/roleguard.h"
#include "shell/meetingcalendar.h"
#include "shell/meetingrow.h"
#include "dialogs/supportinfo.h"
#include "dialogs/updatenotice.h"
#include "parcels/webmap.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTimeEdit>
#include <QTimer>
#include <QTreeView>

using namespace dialogkit;

namespace {

// Twips of the window frame around the client area (the widths are outer widths).
constexpr int kFrameTwips = 180;
// The height stays fixed; opening and closing the meeting panel changes the width alone.
constexpr int kClientHeight = 8115;

// The order counts: OccurrenceDigit turns a position into the stored digit and ShowCurrentRecord
// turns it back, with "Last" at position 4 standing for 6.
const char* const kOccurrences[] = {"First", "Second", "Third", "Fourth", "Last"};
// The position plus one is the weekday digit stored in MREC, so Sunday has to stay first.
const char* const kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
// IntervalMonths reads the first two characters, and IntervalText produces the same wording, so a
// stored interval of 3, 6 or 12 is found in the list again.
const char* const kIntervals[] = {"03 months", "06 months", "12 months"};

// The look the dashboard keeps for its calendar.
QVariantMap calendarLook() {
  QFont font(QStringLiteral("Liberation Sans"));
  font.setPointSizeF(8.25);
  return {{"arrowcolor", 0xC00000},
          {"backcolor", 0xE0E0E0},
          {"buttoncolor", 0xC0C0C0},
          {"buttongradientcolor", 0xFFFFFF},
          {"buttongradientstyle", 4},
          {"celldayofyearbackcolor", 0x80FF80},
          {"celldayofyearforecolor", 0xC000C0},
          {"celldayofyearstyle", 6},
          {"cellforecolorsunday", 0xFF},
          {"cellforecolormonday", 0x800080},
          {"cellforecolortuesday", 0x800080},
          {"cellforecolorwednesday", 0x800080},
          {"cellforecolorthursday", 0x800080},
          {"cellforecolorfriday", 0x800080},
          {"cellforecolorsaturday", 0xC00000},
          {"cellheaderbackcolor", 0xFFFFC0},
          {"cellheaderstyle", 6},
          {"cellothermonthforecolor", 0xC0C0C0},
          {"cellothermonthview", true},
          {"cellselectforecolor", 0xC00000},
          {"cellselectheaderforecolor", 0xC0C0C0},
          {"cellselectstyle", 4},
          {"dateformat", 1},
          {"firstweekday", 1},
          {"font", font},
          {"gridcolor", 0xFF0000},
          {"gridstyle", 1},
          {"selecteddaymark", false},
          {"showinfobar", 0},
          {"shownavigationbar", 0},
          {"showtooltiptext", false},
          {"weekdayviewchar", 3},
          {"weeknumberforecolor", 0xC000}};
}

// The print button's picture: a small printer with a sheet.
QPixmap printerPicture(int size) {
  QPixmap pm(size, size);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // The drawing is written for a 32 by 32 field and scaled to the size asked for.
  p.scale(size / 32.0, size / 32.0);
  p.setPen(QPen(QColor(60, 60, 60), 1.2));
  p.setBrush(Qt::white);
  p.drawRect(QRectF(9, 3, 14, 11));
  p.setBrush(QColor(170, 175, 185));
  p.drawRoundedRect(QRectF(3, 12, 26, 11), 2, 2);
  p.setBrush(Qt::white);
  p.drawRect(QRectF(8, 19, 16, 10));
  p.setPen(QPen(QColor(90, 90, 90), 1));
  for (int y : {22, 25}) p.drawLine(QPointF(10, y), QPointF(22, y));
  p.setBrush(QColor(40, 170, 60));
  p.setPen(Qt::NoPen);
  p.drawEllipse(QPointF(25, 15.5), 1.3, 1.3);
  return pm;
}

QLineEdit* textBox(QWidget* parent, const char* name, int maxLength, int left, int top, int width) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  // A length of 0 or less leaves the line edit's own limit in place.
  if (maxLength > 0) e->setMaxLength(maxLength);
  place(e, left, top, width, 315);
  return e;
}

QComboBox* picker(QWidget* parent, const char* name, const QStringList& items, int left, int top, int width) {
  auto* c = new QComboBox(parent);
  c->setObjectName(QString::fromLatin1(name));
  // Editable, so that a value outside the list can still be shown, such as an interval of "05
  // months". Typed text is not inserted as an entry, which would shift the positions that are
  // turned into digits.
  c->setEditable(true);
  c->setInsertPolicy(QComboBox::NoInsert);
  c->addItems(items);
  c->setCurrentIndex(-1);
  place(c, left, top, width, 315);
  return c;
}

QStringList names(const char* const* list, int count) {
  QStringList out;
  for (int i = 0; i < count; ++i) out << QString::fromLatin1(list[i]);
  return out;
}

// The position of a picker's text in its list, -1 when the text is typed and not
// one of its entries.
int listIndex(const QComboBox* c) { return c->findText(c->currentText().trimmed(), Qt::MatchFixedString); }

void setPickerText(QComboBox* c, const QString& text) {
  const int i = c->findText(text, Qt::MatchFixedString);
  if (i >= 0) c->setCurrentIndex(i);
  else {
    // The index is cleared before the text is set, because clearing it also empties the edit
    // field.
    c->setCurrentIndex(-1);
    c->setEditText(text);
  }
}

}  // namespace

// =====================================================================================
// Load and unload
// =====================================================================================
scheduler::scheduler() {
  setObjectName(QStringLiteral("scheduler"));
  // No meeting file is open at this point, so the title can reflect just the user's role.
  // openMonth sets it again once the file is known.
  showMeetingAccess();
  buildMenus();
  // The controls have to exist before setWidth, which sizes the central widget, and before
  // ClearFields, which writes into the panel.
  buildControls();
  setWidth(kBrowseWidth);
  ClearFields();

  // The list and its columns.
  lookupListColumnCount = 4;
  const char* const captions[] = {"", " Date ", " Time ", " Scheduled "};
  const int widths[] = {10, 1080, 1120, 2700};
  for (int i = 0; i < 4; ++i) {
    // The caption and width arrays count from 1, hence the shift. The first column carries RECNO,
    // which SelectMeeting needs, and is made 10 twips wide so that it hardly shows.
    lookupListColumnCaptions[i + 1] = QString::fromLatin1(captions[i]);
    lookupListColumnWidths[i + 1] = widths[i];
  }
  SetupListColumns();

  // The pickers and the calendar; the first choices act as the user's would.
  const int year = Today().year();
  // Gives 21 years with the current one in the middle, at index 10, which is the index chosen
  // below.
  for (int y = year - 10; y <= year + 10; ++y) cmbYear->addItem(QString::number(y));
  setupCalendar();
  cmbYear->setCurrentIndex(10);
  // The pickers are connected to activated, which Qt does not emit when the index is set in code,
  // so the handlers are called by hand.
  cmbYear_Click(10);
  // The names come from the calendar itself, so calDemo_DateChanged can later find the entry by
  // the same text.
  for (int m = 1; m <= 12; ++m) cmbMonth->addItem(calDemo->GetMonthName(m));
  cmbMonth->setCurrentIndex(Today().month() - 1);
  cmbMonth_Click(Today().month() - 1);
  BuildMonthGrid();

  LockFields();
  SetBrowseMode();
  // Installed on the application, so that Ctrl+U is seen whichever control of the window has the
  // focus.
  qApp->installEventFilter(this);
  // Letters merged for the dashboard take its placeholders.
  RegisterPlugVars(kDashboard, [this](RichTextBox* box) { PlugVars(box); });
  // The case window's ways back to the dashboard.
  RegisterFormOpener(kDashboard, [] { return static_cast<QWidget*>(scheduler::instance()); });
}

scheduler::~scheduler() {
  // The registered callback holds a pointer to this window, so it must be gone before the window
  // is. The event filter and the open flag are taken back for the same reason.
  UnregisterPlugVars(kDashboard);
  qApp->removeEventFilter(this);
  recordFormOpen[kDashboard] = false;
  EnableCaseWindowButtons(kDashboard);
}

// Reverses setWidth: the client width in twips plus the frame allowance. Rounding to whole pixels
// can make the result differ slightly from the value that was set.
int scheduler::Width() const { return centralWidget()->width() * kTwipsPerPixel + kFrameTwips; }

// Takes an outer width in twips and subtracts the frame. The menu bar's height is added to the
// window because the central widget lies below it, so the menus should be built first.
void scheduler::setWidth(int twips) {
  const int client = px(twips - kFrameTwips);
  centralWidget()->setFixedSize(client, px(kClientHeight));
  setFixedSize(client, px(kClientHeight) + menuBar()->sizeHint().height());
}

QAction* scheduler::addCommand(QMenu* menu, const char* name, const QString& caption) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(QString::fromLatin1(name));
  return action;
}

// Creates the menus and connects their commands. Commands that need nothing from this window call
// free functions through small lambdas; the rest go to methods. Quit shares ExitApp with the Quit
// button and the closing of the window, so there is one way out of the program.
void scheduler::buildMenus() {
  mfile = menuBar()->addMenu(QStringLiteral("&File"));
  mfile->setObjectName(QStringLiteral("mfile"));
  planningb = addCommand(mfile, "planningb", QStringLiteral("&Virevoda Varid"));
  runtamro = addCommand(mfile, "runtamro", QStringLiteral("&Tamro"));
  maplookup = addCommand(mfile, "maplookup", QStringLiteral("Coordinates lookup.."));
  mfile->addSeparator();
  Quit = addCommand(mfile, "Quit", QStringLiteral("&Quit"));

  moptions = menuBar()->addMenu(QStringLiteral("&Options"));
  moptions->setObjectName(QStringLiteral("moptions"));
  backr = addCommand(moptions, "backr", QStringLiteral("&Backup.."));
  backupto = addCommand(moptions, "backupto", QStringLiteral("Backup To.."));
  repair = addCommand(moptions, "repair", QStringLiteral("&Repair Attempt.."));
  hittheroad = addCommand(moptions, "hittheroad", QStringLiteral("download.."));
  remotein = addCommand(moptions, "remotein", QStringLiteral("upload.."));
  moptions->addSeparator();
  changepsw = addCommand(moptions, "changepsw", QStringLiteral("Change &Password"));
  doappinfo = addCommand(moptions, "doappinfo", QStringLiteral("Application Info"));
  hittheroad->setVisible(false);
  remotein->setVisible(false);

  mhelp = menuBar()->addMenu(QStringLiteral("&Help"));
  mhelp->setObjectName(QStringLiteral("mhelp"));
  dohelp = addCommand(mhelp, "dohelp", QStringLiteral("Help.."));
  contact = addCommand(mhelp, "contact", QStringLiteral("Contact Vantry.."));
  mhelp->addSeparator();
  About = addCommand(mhelp, "About", QStringLiteral("&About.."));

  report = menuBar()->addMenu(QStringLiteral("&Admin"));
  report->setObjectName(QStringLiteral("report"));
  dosbl = addCommand(report, "dosbl", QStringLiteral("SBL Repository"));
  usermanage = addCommand(report, "usermanage", QStringLiteral("User Management"));
  convert = addCommand(report, "convert", QStringLiteral("Convert DB"));
  convert->setVisible(false);
  checkupdates = addCommand(report, "checkupdates", QStringLiteral("Check for updates.."));
  defaults = addCommand(report, "defaults", QStringLiteral("&Preferences Settings.."));
  report->addSeparator();
  updateparcel = addCommand(report, "updateparcel", QStringLiteral("Import Tax Parcels.."));
  viewparcel = addCommand(report, "viewparcel", QStringLiteral("View Imported Parcels"));
  syncSBL = addCommand(report, "syncSBL", QStringLiteral("Synchronize SBL Repository"));

  medit = menuBar()->addMenu(QStringLiteral("Edit"));
  medit->setObjectName(QStringLiteral("medit"));
  addCommand(medit, "mcopy", QStringLiteral("Copy"));
  addCommand(medit, "mpaste", QStringLiteral("Paste"));
  addCommand(medit, "loadp", QStringLiteral("Obtain from File.."));
  addCommand(medit, "savep", QStringLiteral("Save to File.."));
  medit->menuAction()->setVisible(false);

  connect(planningb, &QAction::triggered, this, &scheduler::planningb_Click);
  connect(runtamro, &QAction::triggered, this, &scheduler::runtamro_Click);
  connect(maplookup, &QAction::triggered, this, []() { showCoordinateLookup(); });
  connect(Quit, &QAction::triggered, this, &scheduler::ExitApp);
  // "&Backup.." and "Backup To.." are there and do nothing: the backup runs on exit.
  connect(repair, &QAction::triggered, this, &scheduler::repair_Click);
  connect(changepsw, &QAction::triggered, this, &scheduler::changepsw_Click);
  connect(doappinfo, &QAction::triggered, this, &scheduler::doappinfo_Click);
  connect(dohelp, &QAction::triggered, this, &scheduler::dohelp_Click);
  connect(contact, &QAction::triggered, this, &scheduler::contact_Click);
  connect(About, &QAction::triggered, this, &scheduler::About_Click);
  connect(dosbl, &QAction::triggered, this, []() { openParcelRepository(); });
  connect(usermanage, &QAction::triggered, this, &scheduler::usermanage_Click);
  connect(checkupdates, &QAction::triggered, this, &scheduler::checkupdates_Click);
  connect(defaults, &QAction::triggered, this, &scheduler::defaults_Click);
  connect(updateparcel, &QAction::triggered, this, []() { ImportTaxParcels(); });
  connect(viewparcel, &QAction::triggered, this, []() { ViewImportedParcels(); });
  connect(syncSBL, &QAction::triggered, this, []() { SynchronizeSBLRepository(); });
}

void scheduler::buildControls() {
  auto* body = new QWidget(this);
  body->setObjectName(QStringLiteral("body"));
  body->setFont(formFont());  // laid out in twips for this face and size
  // From here on Width and setWidth can use the central widget.
  setCentralWidget(body);

  iPlaning = button(body, "iPlaning", QStringLiteral("Virevoda Varid"), 120, 240, 1440, 1320);
  iPlaning->setPictureNormal(picture(Picture::Database, px(600)));
  iPlaning->setPicturePosition(2);
  iTamro = button(body, "iTamro", QStringLiteral("Tamro"), 120, 1680, 1440, 1320);
  iTamro->setPictureNormal(picture(Picture::Logo, px(600)));
  iTamro->setPicturePosition(2);
  mexit = button(body, "mexit", QStringLiteral("      Quit       "), 120, 6960, 1440, 915);
  mexit->setToolTipText(QStringLiteral(" Exit"));

  cmbMonth = picker(body, "cmbMonth", {}, 1800, 180, 1680);
  cmbYear = picker(body, "cmbYear", {}, 3600, 180, 1080);
  Label2 = label(body, "Label2", QString(), 4800, 210, 2880, 300);
  QFont bold = Label2->font();
  bold.setBold(true);
  bold.setPointSizeF(bold.pointSizeF() + 2);
  Label2->setFont(bold);
  Label2->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

  calDemo = new Calendar(body);
  calDemo->setObjectName(QStringLiteral("calDemo"));
  place(calDemo, 2100, 600, 5265, 3990);

  Label8 = label(body, "Label8", QStringLiteral("This month's scheduled meetings:"), 1800, 4740, 4200, 255);
  ListView1 = new QTreeView(body);
  ListView1->setObjectName(QStringLiteral("ListView1"));
  ListView1->setRootIsDecorated(false);
  ListView1->setUniformRowHeights(true);
  ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
  ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
  ListView1->setAllColumnsShowFocus(true);
  // Column 0 of this model holds the RECNO as text. Clicks, reselection after a reload and
  // listedMeetings all read the meeting from there.
  m_list = new QStandardItemModel(ListView1);
  ListView1->setModel(m_list);
  place(ListView1, 1800, 5010, 5880, 2250);

  iPrint = button(body, "iPrint", QString(), 1800, 7380, 615, 555);
  iPrint->setPictureNormal(printerPicture(px(450)));
  iPrint->setPicturePosition(4);
  iPrint->setToolTipText(QStringLiteral(" Print Current Permit "));
  iManage = button(body, "iManage", QStringLiteral("&Manage Meetings ->"), 5040, 7440, 2640, 435);
  iManage->setToolTipText(QStringLiteral(" Add the current screen to the database "));

  // Hidden boxes through which the date range dialog hands back its answer. iPrint_Click empties
  // the first three and then reads the two dates from Pass1 and Pass2.
  QLineEdit** pass[] = {&Pass1, &Pass2, &Pass3, &Pass4};
  for (int i = 0; i < 4; ++i) {
    *pass[i] = new QLineEdit(body);
    (*pass[i])->setObjectName(QStringLiteral("Pass%1").arg(i + 1));
    (*pass[i])->setVisible(false);
  }

  // The panel's controls are made on the same body, whatever the window's present width.
  buildPanel(body);

  // activated fires on a user's choice and not on setCurrentIndex, so calDemo_DateChanged can
  // update both pickers without starting another load.
  connect(cmbMonth, qOverload<int>(&QComboBox::activated), this, &scheduler::cmbMonth_Click);
  connect(cmbYear, qOverload<int>(&QComboBox::activated), this, &scheduler::cmbYear_Click);
  connect(calDemo, &Calendar::DateChanged, this, &scheduler::calDemo_DateChanged);
  connect(ListView1, &QTreeView::clicked, this, &scheduler::ListView1_ItemClick);
  connect(iPlaning, &TulnXPButton::Click, this, &scheduler::iPlaning_Click);
  connect(iTamro, &TulnXPButton::Click, this, &scheduler::runtamro_Click);
  connect(mexit, &TulnXPButton::Click, this, &scheduler::ExitApp);
  connect(iPrint, &TulnXPButton::Click, this, &scheduler::iPrint_Click);
  connect(iManage, &TulnXPButton::Click, this, &scheduler::iManage_Click);
}

// Builds the right-hand part of the window, from 7860 twips on, beyond the list and the calendar.
// iManage_Click and iClose_Click show and hide it by changing the window's width; the controls
// themselves stay in place, so their contents survive closing the panel.
void scheduler::buildPanel(QWidget* body) {
  auto* edge = new QFrame(body);
  edge->setFrameStyle(QFrame::VLine | QFrame::Sunken);
  place(edge, 7860, 120, 30, 7875);

  QLabel* heading = label(body, "Label1", QStringLiteral("Manage Meetings"), 8160, 120, 4500, 300);
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);

  label(body, "Label3", QStringLiteral("Purpose / Meeting Name:"), 8160, 480, 4500, 240);
  Text2 = textBox(body, "Text2", 30, 8160, 720, 4500);
  label(body, "Label4", QStringLiteral("Location:"), 8160, 1110, 4500, 240);
  Text3 = textBox(body, "Text3", 80, 8160, 1350, 4500);
  label(body, "Label5", QStringLiteral("Meeting / Room Number:"), 8160, 1740, 2220, 240);
  Text1 = textBox(body, "Text1", 12, 8160, 1980, 2160);
  label(body, "Label6", QStringLiteral("Booked by:"), 10500, 1740, 2160, 240);
  Text5 = textBox(body, "Text5", 30, 10500, 1980, 2160);

  label(body, "Label7", QStringLiteral("Time:"), 8160, 2370, 1500, 240);
  DTPicker1 = new QTimeEdit(body);
  DTPicker1->setObjectName(QStringLiteral("DTPicker1"));
  // panelInput writes the time in this same format and ShowCurrentRecord parses it, so the three
  // have to agree.
  DTPicker1->setDisplayFormat(QStringLiteral("hh:mm AP"));
  place(DTPicker1, 8160, 2610, 1500, 315);
  label(body, "Label9", QStringLiteral("Anticipated duration:"), 9840, 2370, 2400, 240);
  Text4 = textBox(body, "Text4", 5, 9840, 2610, 720);
  label(body, "Label10", QStringLiteral("hrs"), 10650, 2655, 600, 240);

  QLabel* basis = label(body, "Label11", QStringLiteral("This meeting is scheduled on the following basis:"), 8160,
                        3030, 4500, 240);
  basis->setFont(bold);
  // Both options share one parent, which makes Qt treat them as one exclusive group. ClearFields
  // has to lift that for a moment.
  Option1 = new QRadioButton(QStringLiteral("Once Only, on currently selected date"), body);
  Option1->setObjectName(QStringLiteral("Option1"));
  place(Option1, 8160, 3300, 4500, 270);
  Option2 = new QRadioButton(QStringLiteral("On a recurring basis"), body);
  Option2->setObjectName(QStringLiteral("Option2"));
  place(Option2, 8160, 3600, 4500, 270);

  label(body, "Label12", QStringLiteral("Every"), 8400, 3945, 540, 240);
  // The positions in these two lists become the digits of MREC, and the text of Combo3 becomes the
  // month list in EXTRA2.
  Combo1 = picker(body, "Combo1", names(kOccurrences, 5), 8940, 3900, 1140);
  Combo2 = picker(body, "Combo2", names(kWeekdays, 7), 10140, 3900, 1260);
  label(body, "Label13", QStringLiteral("of the month"), 11460, 3945, 1200, 240);
  Combo3 = picker(body, "Combo3", names(kIntervals, 3), 8940, 4290, 1140);
  label(body, "Label14", QStringLiteral("(Quarterly, Annually)"), 10140, 4335, 2520, 240);

  label(body, "Label15", QStringLiteral("Associated Case Number (if any):"), 8160, 4710, 4500, 240);
  Text6 = textBox(body, "Text6", 20, 8160, 4950, 2400);
  Text6->setToolTip(QStringLiteral(" Zone Permit number assigned"));
  label(body, "Label16", QStringLiteral("Remarks:"), 8160, 5340, 4500, 240);
  Text7 = new QPlainTextEdit(body);
  Text7->setObjectName(QStringLiteral("Text7"));
  place(Text7, 8160, 5580, 4500, 1020);

  INew = button(body, "INew", QStringLiteral("Schedule a &New Meeting"), 8160, 6720, 2190, 405);
  INew->setToolTipText(QStringLiteral(" Add a New Record to the Database"));
  IAdd = button(body, "IAdd", QStringLiteral("&Add Meeting"), 10470, 6720, 2190, 405);
  IAdd->setToolTipText(QStringLiteral(" Add the current screen to the database "));
  IEdit = button(body, "IEdit", QStringLiteral("&Edit"), 8160, 7200, 1020, 405);
  IEdit->setToolTipText(QStringLiteral(" Edit the current record "));
  ISave = button(body, "ISave", QStringLiteral("&Save"), 9270, 7200, 1020, 405);
  ISave->setToolTipText(QStringLiteral(" Save Changes to this record "));
  ICancel = button(body, "ICancel", QStringLiteral("&Cancel"), 10380, 7200, 1020, 405);
  ICancel->setToolTipText(QStringLiteral(" Cancel "));
  iClose = button(body, "iClose", QStringLiteral("<- Close"), 11490, 7200, 1170, 405);
  iClose->setToolTipText(QStringLiteral(" Cancel "));
  // Out of sight until an administrator asks for it with Ctrl+U.
  iDelete = button(body, "iDelete", QStringLiteral("Delete"), 11490, 7680, 1170, 375);
  iDelete->setToolTipText(QStringLiteral(" Cancel "));
  iDelete->setVisible(false);
  iMinutes = button(body, "iMinutes", QStringLiteral("Minutes"), 8160, 7680, 1020, 375);
  iMinutes->setVisible(false);
  iMinutes->setEnabled(false);

  connect(INew, &TulnXPButton::Click, this, &scheduler::INew_Click);
  connect(IAdd, &TulnXPButton::Click, this, &scheduler::IAdd_Click);
  connect(IEdit, &TulnXPButton::Click, this, &scheduler::IEdit_Click);
  connect(ISave, &TulnXPButton::Click, this, &scheduler::ISave_Click);
  connect(ICancel, &TulnXPButton::Click, this, &scheduler::ICancel_Click);
  connect(iClose, &TulnXPButton::Click, this, &scheduler::iClose_Click);
  connect(iDelete, &TulnXPButton::Click, this, &scheduler::iDelete_Click);
}

void scheduler::setupCalendar() {
  calDemo->setLocked(true);
  calDemo->ReadProperties(calendarLook());
  calDemo->setShowNavigationBar(0);
  calDemo->setShowInfoBar(0);
  calDemo->setCellOtherMonthView(true);
  calDemo->setShowToolTipText(false);
  calDemo->setLocked(false);
}

// =====================================================================================
// Window events
// =====================================================================================
void scheduler::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  // The event arrives when the window gains activation and also when it loses it; the second test
  // keeps the gain.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) activated();
}

// Makes the dashboard the current form in the shared state, then refreshes the list. Add and Edit
// are left alone, as a reload would replace what is being typed with a stored row.
void scheduler::activated() {
  postitForChecklist = false;
  SetFormOpenFlag(kDashboard);
  MakeNotTopmost(this);
  activeFormCode = kDashboard;
  // The rest after one turn of the message loop, as the window has settled by then.
  QTimer::singleShot(0, this, [this]() {
    ListView1->setFocus();
    // Coming back from a message box or another window must not overwrite a meeting
    // being typed in.
    if (m_state != PanelState::Add && m_state != PanelState::Edit) {
      // A meeting added or changed in another window shows at once; the meeting that
      // was selected stays selected.
      const PanelState before = m_state;
      // Noted before the reload, because LoadMonthMeetings reopens the row set and selects the
      // first meeting listed.
      const QString recno = datPrimaryRS.hasCurrentRow() ? datPrimaryRS.text(QStringLiteral("RECNO")) : QString();
      LoadMonthMeetings(shownMonthKey);
      // Runs only if a meeting was selected before. If that meeting has gone, the loop finds
      // nothing and the first one stays shown.
      for (int row = 0; before == PanelState::Selected && !recno.isEmpty() && row < m_list->rowCount(); ++row)
        if (m_list->item(row, 0)->text() == recno) {
          ListView1->setCurrentIndex(m_list->index(row, 0));
          SelectMeeting(recno);
          break;
        }
      ShowCurrentRecord();
    }
    // Asked for again, since LoadMonthMeetings moves the focus to the month picker when it has
    // listed something.
    ListView1->setFocus();
  });
}

bool scheduler::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // Masking keeps other flags, such as the keypad's, out of the comparison, so that Control and
    // no other modifier must be held.
    const Qt::KeyboardModifiers held =
        key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // The filter sees key presses of the whole program, so the window is checked as well. A match
    // is swallowed; other keys go on to their control.
    if (widget && widget->window() == this && key->key() == Qt::Key_U && held == Qt::ControlModifier && isAdmin) {
      iDelete->setVisible(true);
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void scheduler::closeEvent(QCloseEvent* event) {
  // The window closes only as the program ends.
  event->ignore();
  ExitApp();
}

// The leading :: picks the free function; without it the name would mean this method.
bool scheduler::ExitApp() { return ::ExitApp(this); }

// =====================================================================================
// Public members
// =====================================================================================
bool scheduler::dbisempty() const { return !datPrimaryRS.isOpen() || datPrimaryRS.isEmpty(); }

QString scheduler::getdata(const QString& field) const { return datPrimaryRS.text(field); }

QString scheduler::FirstSunday(int year, int month) const { return meetingcal::FirstSunday(year, month); }

double scheduler::Julianday(int day, int month, int year, double fraction) const {
  return meetingcal::Julianday(day, month, year, fraction);
}

void scheduler::PlugVars(RichTextBox* box) { eventsreport::PlugVars(box, shownMonth, shownYear); }

// =====================================================================================
// The calendar
// =====================================================================================
void scheduler::BuildMonthGrid() {
  // Takes the calendar's month as the shown month and renews everything derived from it: the
  // caption, the key and the weekday grid. Call it after the calendar has changed and before
  // LoadMonthMeetings, which would otherwise mix the old key or grid with the new month.
  shownMonth = calDemo->CalMonth();
  shownYear = calDemo->CalYear();
  // Held within the month: day 31 becomes 30 in a month of 30 days.
  shownDay = qMin(calDemo->CalDay(), calDemo->GetMonthDays());
  shownMonthCaption = meetingcal::MonthName(shownMonth) + QLatin1Char(' ') + QString::number(shownYear);
  Label2->setText(shownMonthCaption);
  shownMonthKey = meetingcal::MonthKey(shownMonth, shownYear);
  meetingcal::FillMeetingGrid(shownYear, shownMonth, meetingGrid);
}

// Opens the rows of a month and keeps the connection for the next one. On failure it tells the
// user, closes the row set and drops the connection, so callers need just return.
bool scheduler::openMonth(const QString& monthKey) {
  const QString path = dataFolder + QStringLiteral("/meeting.mdb");
  currentDatabase = path;
  db::Error error;
  // The path is compared because the data folder can be changed in the preferences while the
  // program runs; a different path opens a new connection.
  if (!m_conn || m_conn->path() != path) m_conn = db::Connection::open(path, &error);
  if (m_conn && datPrimaryRS.open(m_conn, meetingcal::MonthQuery(monthKey))) {
    // Whether the file can be written is known once it is open, so the title is brought up to date
    // here.
    showMeetingAccess();
    return true;
  }
  // With a connection in hand it was the query that failed, so the row set has the reason.
  // Otherwise the error from opening the file stands.
  if (m_conn) error = datPrimaryRS.lastError();
  // The next attempt opens the file afresh; the data folder stays what it is.
  m_conn.reset();
  datPrimaryRS.close();
  MsgBox(QStringLiteral("The meetings cannot be read from ") + path + QStringLiteral(":\n") + error.text,
         vb::vbExclamation);
  return false;
}

void scheduler::LoadMonthMeetings(QString& monthKey) {
  // The year is the last four characters of the key, while the month comes from shownMonth, so
  // both must have been set by the same BuildMonthGrid.
  const int year = monthKey.right(4).toInt();
  const int month = shownMonth;
  // The list, marks and count are emptied before the file is opened. If that fails, an empty month
  // is shown and not the meetings of the previous one.
  m_list->removeRows(0, m_list->rowCount());
  m_markedDays.clear();
  meetingCount = 0;
  if (!openMonth(monthKey)) {
    markMeetingDays();
    return;
  }
  // Counts the rows of the query, which include recurring meetings not held this month, so it can
  // be larger than the number listed.
  meetingCount = datPrimaryRS.recordCount();
  if (meetingCount == 0) {
    markMeetingDays();  // the last meeting of the month may just have been deleted
    return;
  }

  const auto listed = meetingcal::MonthMeetings(datPrimaryRS, year, month, meetingGrid);
  for (const meetingcal::ListedMeeting& m : listed) {
    QList<QStandardItem*> row;
    // The texts follow the order of the columns, with RECNO first. An invalid date gives an empty
    // text.
    for (const QString& text : {m.recno, m.date.toString(QStringLiteral("MM/dd/yyyy")), m.time, m.name})
      row << new QStandardItem(text);
    m_list->appendRow(row);
    // A row can carry a date outside the shown month; it is listed but must not mark a day here.
    if (m.date.isValid() && m.date.month() == month && m.date.year() == year) m_markedDays.insert(m.date.day());
  }
  markMeetingDays();

  if (!listed.empty()) {
    const QModelIndex first = m_list->index(0, 0);
    ListView1->setCurrentIndex(first);
    ListView1->scrollTo(first);
    SelectMeeting(listed.front().recno);
  }
  // SelectMeeting has just switched to the selected state. Going back to browsing leaves the first
  // meeting on show, while Edit stays off until the user clicks a row.
  SetBrowseMode();
  cmbMonth->setFocus();
}

// Days that no longer have a meeting lose their mark as well.
void scheduler::markMeetingDays() {
  for (int day = 1; day <= 31; ++day) calDemo->DayMarking(day, 5, m_markedDays.contains(day));
  calDemo->Refresh();
}

// Showing another day repaints the calendar, which drops its marks: they go back on.
void scheduler::moveCalendarDay(int day) {
  calDemo->setCalDay(day);
  markMeetingDays();
}

// Moves the row set to a meeting and shows it in the panel, with Edit available if the file and
// the role allow writing. If the meeting cannot be found it beeps and returns to browsing, leaving
// the panel's contents as they were.
void scheduler::SelectMeeting(const QString& recno) {
  bool found = false;
  if (datPrimaryRS.isOpen() && !datPrimaryRS.isEmpty()) {
    datPrimaryRS.moveLast();
    datPrimaryRS.moveFirst();
    findCriteria = QStringLiteral("[RECNO] = '") + recno + QLatin1Char('\'');
    bool number = false;
    // The search goes by number, so a text that is not a number counts as not found. findCriteria
    // keeps a text form and takes no part in this search.
    const int key = recno.toInt(&number);
    found = number && datPrimaryRS.find(QStringLiteral("RECNO"), key) && !datPrimaryRS.eof();
  }
  if (found) {
    ShowCurrentRecord();
    SetSelectedMode();
  } else {
    QApplication::beep();
    SetBrowseMode();
  }
  QApplication::processEvents();
}

void scheduler::SetupListColumns() {
  // clear removes the columns along with the rows, so the column count, captions and widths are
  // set again afterwards.
  m_list->clear();
  QStringList captions;
  for (int i = 1; i <= lookupListColumnCount && i <= 20; ++i) captions << lookupListColumnCaptions[i];
  m_list->setColumnCount(captions.size());
  m_list->setHorizontalHeaderLabels(captions);
  // Without this the header would hold the narrow RECNO column at its usual minimum width.
  ListView1->header()->setMinimumSectionSize(1);
  ListView1->header()->setStretchLastSection(false);
  for (int i = 1; i <= lookupListColumnCount && i <= 20; ++i)
    ListView1->setColumnWidth(i - 1, qMax(1, px(lookupListColumnWidths[i])));
  ListView1->viewport()->update();
}

QStringList scheduler::listedMeetings() const {
  QStringList out;
  for (int r = 0; r < m_list->rowCount(); ++r) out << m_list->item(r, 0)->text();
  return out;
}

// Remembers the query, the row and the count before the report takes over the same row set.
// RestorePosition brings them back.
void scheduler::SavePosition() {
  m_savedQuery = datPrimaryRS.query();
  m_savedBookmark = datPrimaryRS.bookmark();
  m_savedCount = meetingCount;
}

void scheduler::RestorePosition() {
  // The conditions run in order: an empty query means there was nothing to reopen, and the
  // bookmark is set only after the saved query has been opened again.
  if (m_conn && !m_savedQuery.sql.isEmpty() && datPrimaryRS.open(m_conn, m_savedQuery) && m_savedBookmark.isValid())
    datPrimaryRS.setBookmark(m_savedBookmark);
  meetingCount = m_savedCount;
  ShowCurrentRecord();
}

void scheduler::cmbMonth_Click(int index) {
  // The list starts at January with index 0, while the calendar counts months from 1.
  calDemo->setCalMonth(index + 1);
  BuildMonthGrid();
  LoadMonthMeetings(shownMonthKey);
  SetBrowseMode();
  ShowCurrentRecord();
}

void scheduler::cmbYear_Click(int index) {
  calDemo->setCalYear(cmbYear->itemText(index).toInt());
  BuildMonthGrid();
  LoadMonthMeetings(shownMonthKey);
  ShowCurrentRecord();
}

// Follows the calendar when its date changes. The caption and the pickers are updated first; a
// year outside the list is shown as typed text.
void scheduler::calDemo_DateChanged(int& /*buttonId*/) {
  const int month = calDemo->CalMonth(), year = calDemo->CalYear();
  const QString caption = meetingcal::MonthName(month) + QLatin1Char(' ') + QString::number(year);
  Label2->setText(caption);
  setPickerText(cmbYear, QString::number(year));
  setPickerText(cmbMonth, calDemo->GetMonthName(month));
  // The caption holds month and year, so it differs only when the month shown has changed. A move
  // to another day within the month causes no reload and keeps the list as it is.
  if (caption != shownMonthCaption) {
    BuildMonthGrid();
    LoadMonthMeetings(shownMonthKey);
  }
  markMeetingDays();
  QApplication::processEvents();
}

void scheduler::ListView1_ItemClick(const QModelIndex& index) {
  if (!index.isValid()) return;
  // Reads column 0 of the clicked row, whichever column was clicked.
  SelectMeeting(m_list->item(index.row(), 0)->text());
}

// =====================================================================================
// The panel
// =====================================================================================
void scheduler::ShowCurrentRecord() {
  // Without a current row the panel keeps what it shows.
  if (dbisempty() || !datPrimaryRS.hasCurrentRow()) return;
  const db::Recordset& rs = datPrimaryRS;
  const bool recurring = rs.text(QStringLiteral("MFREQ")) == QLatin1String("R");
  // A recurring meeting is placed on its day in the shown month and not on the date stored when it
  // was written.
  const QDate date = meetingcal::MeetingDate(rs, shownYear, shownMonth, meetingGrid);
  if (date.isValid()) moveCalendarDay(date.day());

  Combo3->setCurrentIndex(-1);
  setPickerText(Combo3, meetingcal::IntervalText(rs.text(QStringLiteral("EXTRA2"))));

  QString time = rs.text(QStringLiteral("MTIME"));
  FormatTime12(time);
  const QTime t = QTime::fromString(time, QStringLiteral("hh:mm AP"));
  // A time that cannot be read is shown as midnight.
  DTPicker1->setTime(t.isValid() ? t : QTime(0, 0));
  Text4->setText(rs.text(QStringLiteral("MDUR")));
  Text1->setText(rs.text(QStringLiteral("MRMID")));
  Text2->setText(rs.text(QStringLiteral("MNAME")));
  Text3->setText(rs.text(QStringLiteral("MLOC")));

  if (!recurring) {
    Option1->setChecked(true);
    Combo1->setCurrentIndex(-1);
    Combo1->setEditText(QString());
    Combo2->setCurrentIndex(-1);
    Combo2->setEditText(QString());
  } else {
    Option2->setChecked(true);
    int n = 0, w = 0;
    const bool known = meetingcal::ParseRecurrenceCode(rs.text(QStringLiteral("MREC")), &n, &w);
    // Reverses the digits into list positions: "62" selects position 4, "Last", and position 1,
    // "Monday". A code that cannot be read leaves both pickers without a selection.
    Combo1->setCurrentIndex(known ? (n == 6 ? 4 : n - 1) : -1);
    Combo2->setCurrentIndex(known ? w - 1 : -1);
  }
  Text5->setText(rs.text(QStringLiteral("MBY")));
  Text6->setText(rs.text(QStringLiteral("MRECNO")));
  Text7->setPlainText(rs.text(QStringLiteral("MNOTES")));
  markMeetingDays();
}

// Takes one copy of the panel, which both the checks and the writing work from, so that neither
// needs to know the controls.
MeetingPanelInput scheduler::panelInput() const {
  MeetingPanelInput in;
  in.name = Text2->text();
  in.location = Text3->text();
  in.room = Text1->text();
  in.bookedBy = Text5->text();
  in.caseNumber = Text6->text();
  in.remarks = Text7->toPlainText();
  in.duration = Text4->text();
  in.time = DTPicker1->time().toString(QStringLiteral("hh:mm AP"));
  in.once = Option1->isChecked();
  in.recurring = Option2->isChecked();
  in.occurrenceText = Combo1->currentText();
  // The position is looked up from the text and not taken from the picker, so a typed "last"
  // counts as the fifth entry. Text that is not in the list gives -1, for which OccurrenceDigit
  // and WeekdayDigit fall back to the first and to Monday.
  in.occurrenceIndex = listIndex(Combo1);
  in.weekdayText = Combo2->currentText();
  in.weekdayIndex = listIndex(Combo2);
  in.intervalText = Combo3->currentText();
  return in;
}

// Hands the panel to the free function of the same name, with the date now selected in the
// calendar. A once-only meeting is stored on that date; a recurring one gets its day from the
// grid. The row set must already be on the row to be written or on a new one.
bool scheduler::WriteMeetingRow() {
  return ::WriteMeetingRow(datPrimaryRS, panelInput(), calDemo->CalYear(), calDemo->CalMonth(), calDemo->CalDay(),
                           shownMonthKey, meetingGrid);
}

void scheduler::ClearFields() {
  for (QLineEdit* box : {Text1, Text2, Text3, Text5, Text6}) box->clear();
  Text7->clear();
  Text4->setText(QStringLiteral("1"));
  DTPicker1->setTime(QTime(9, 0));
  // Neither option is on until the user picks one.
  Option1->setAutoExclusive(false);
  Option2->setAutoExclusive(false);
  // While a group is exclusive, Qt keeps its checked button checked, so exclusion is lifted around
  // these two calls and then restored.
  Option1->setChecked(false);
  Option2->setChecked(false);
  Option1->setAutoExclusive(true);
  Option2->setAutoExclusive(true);
  // "First" and "Monday" are preset, the same choices that the digit functions fall back to.
  Combo1->setCurrentIndex(0);
  Combo2->setCurrentIndex(1);
  Combo3->setCurrentIndex(-1);
  Combo3->setEditText(QString());
}

void scheduler::LockFields() {
  // UnlockFields names the same controls; one added to the panel belongs in both lists.
  for (QWidget* w : std::initializer_list<QWidget*>{Combo1, Combo2, Combo3, Text1, Text2, Text3, Text4, Text5, Text6,
                                                    Text7, Option1, Option2, DTPicker1})
    w->setEnabled(false);
}

void scheduler::UnlockFields() {
  for (QWidget* w : std::initializer_list<QWidget*>{Combo1, Combo2, Combo3, Text1, Text2, Text3, Text4, Text5, Text6,
                                                    Text7, Option1, Option2, DTPicker1})
    w->setEnabled(true);
}

namespace {
void setButtons(std::initializer_list<std::pair<TulnXPButton*, bool>> states) {
  for (const auto& [button, on] : states) button->setEnabled(on);
}
}  // namespace

// Without an open file this is false, so New stays available to a user who may write, and
// IAdd_Click tries to open the file again.
bool scheduler::meetingsReadOnly() const { return m_conn && m_conn->readOnly(); }

bool scheduler::meetingsWritable() const { return !meetingsReadOnly() && !readOnlyUser; }

void scheduler::showMeetingAccess() {
  static const QString kTitle = QStringLiteral(" Tamro Dashboard");
  // A file that cannot be written is named before the user's role, as it holds for every user.
  setWindowTitle(meetingsReadOnly() ? kTitle + QStringLiteral("  (meetings read-only: changes cannot be saved)")
                 : readOnlyUser ? kTitle + QStringLiteral("  (meetings read-only: your user role allows viewing only)")
                                : kTitle);
}

void scheduler::SetBrowseMode() {
  // A meeting file that may not be written offers nothing that stores.
  setButtons(
      {{INew, meetingsWritable()}, {IAdd, false}, {IEdit, false}, {ISave, false}, {ICancel, false}, {iClose, true}});
  // Browsing locks the panel. The add and edit modes do not unlock it themselves; INew_Click and
  // IEdit_Click do that before they switch.
  LockFields();
  m_state = PanelState::Browse;
}

void scheduler::SetAddMode() {
  setButtons({{INew, false}, {IAdd, true}, {IEdit, false}, {ISave, false}, {ICancel, true}, {iClose, false}});
  m_state = PanelState::Add;
}

void scheduler::SetEditMode() {
  setButtons({{INew, false}, {IAdd, false}, {IEdit, false}, {ISave, true}, {ICancel, true}, {iClose, false}});
  m_state = PanelState::Edit;
}

void scheduler::SetSelectedMode() {
  setButtons({{INew, meetingsWritable()},
              {IAdd, false},
              {IEdit, meetingsWritable()},
              {ISave, false},
              {ICancel, false},
              {iClose, true}});
  m_state = PanelState::Selected;
}

void scheduler::reportFailure(const QString& what) {
  // The reason is read before cancelUpdate, so that it belongs to the call that failed. The
  // pending row is then dropped, while the panel and its state stay as they are and the user can
  // correct the input and try again.
  QString reason = datPrimaryRS.lastError().text;
  if (reason.isEmpty()) reason = QStringLiteral("The meeting database is not open.");
  datPrimaryRS.cancelUpdate();
  MsgBox(what + QStringLiteral("\n") + reason, vb::vbExclamation);
}

void scheduler::INew_Click() {
  // The handlers that store or delete check the role themselves, so the state of the buttons is
  // not the only guard.
  if (ReadOnlyUserRefused()) return;
  ClearFields();
  UnlockFields();
  SetAddMode();
}

void scheduler::IAdd_Click() {
  if (ReadOnlyUserRefused()) return;
  const QString message = MeetingValidationMessage(panelInput(), true);
  if (!message.isEmpty()) {
    MsgBox(message);
    return;
  }
  // The month may have failed to open earlier, in which case the row set is closed and gets
  // another chance here.
  if (!datPrimaryRS.isOpen() && !openMonth(shownMonthKey)) return;
  // The steps run in order and stop at the first that fails; reportFailure then cancels the
  // half-written row.
  if (!datPrimaryRS.addNew() || !WriteMeetingRow() || !datPrimaryRS.update()) {
    reportFailure(QStringLiteral("The meeting could not be added."));
    return;
  }
  meetingCount = datPrimaryRS.recordCount();
  // Reloading puts the new meeting into the list in query order and renews the day marks.
  LoadMonthMeetings(shownMonthKey);
  ShowCurrentRecord();
}

void scheduler::IEdit_Click() {
  if (ReadOnlyUserRefused()) return;
  UnlockFields();
  SetEditMode();
}

void scheduler::ISave_Click() {
  if (ReadOnlyUserRefused()) return;
  // The false leaves out the interval check, so a meeting stored with another interval can still
  // be saved.
  const QString message = MeetingValidationMessage(panelInput(), false);
  if (!message.isEmpty()) {
    MsgBox(message);
    return;
  }
  TaskFrm* wait = TaskFrm::instance();
  wait->show();
  wait->repaint();
  QApplication::processEvents();
  if (!datPrimaryRS.hasCurrentRow() || !WriteMeetingRow() || !datPrimaryRS.update()) {
    // The wait window goes before the message appears, and it is unloaded on both ways out.
    TaskFrm::unload();
    reportFailure(QStringLiteral("The changes to this meeting could not be saved."));
    return;
  }
  meetingCount = datPrimaryRS.recordCount();
  LoadMonthMeetings(shownMonthKey);
  ShowCurrentRecord();
  // LoadMonthMeetings returns early when it finds no rows, so leaving the edit state is done here
  // in any case.
  SetBrowseMode();
  TaskFrm::unload();
}

void scheduler::ICancel_Click() {
  // Nothing reaches the row set before Add or Save, so reading the current row again is enough to
  // undo what was typed.
  ShowCurrentRecord();
  SetBrowseMode();
}

void scheduler::iDelete_Click() {
  // Only an administrator deletes, whatever brought the button into view.
  if (!isAdmin || ReadOnlyUserRefused()) return;
  Delconfirm::instance()->exec();
  // The confirmation answers with true for no.
  if (dialogAnswer) return;
  TaskFrm* wait = TaskFrm::instance();
  wait->show();
  QApplication::processEvents();
  QApplication::processEvents();
  if (!datPrimaryRS.hasCurrentRow() || !datPrimaryRS.deleteCurrent()) {
    TaskFrm::unload();
    reportFailure(QStringLiteral("The meeting could not be deleted."));
    return;
  }
  datPrimaryRS.moveNext();
  PauseSeconds(1);
  // Runs the query again, so that the deleted row is no longer counted before the list is rebuilt.
  datPrimaryRS.requery();
  meetingCount = datPrimaryRS.recordCount();
  LoadMonthMeetings(shownMonthKey);
  ShowCurrentRecord();
  TaskFrm::unload();
}

void scheduler::iClose_Click() { setWidth(kBrowseWidth); }

void scheduler::iManage_Click() { setWidth(kManageWidth); }

// =====================================================================================
// The scheduled events report
// =====================================================================================
void scheduler::iPrint_Click() {
  // Cleared so that an answer left by an earlier dialog is not taken for a cancelled one.
  dialogAnswer = false;
  // The picker answers into the Pass boxes; old values must not make a report.
  for (QLineEdit* box : {Pass1, Pass2, Pass3}) box->clear();
  activeFormCode = kDashboard;
  dtrange::instance()->exec();
  if (dialogAnswer) return;
  const QDate after = ParseDate(Pass1->text()), before = ParseDate(Pass2->text());
  // Both dates must be readable; the boxes were emptied above, so an unanswered range ends here
  // without a message.
  if (!after.isValid() || !before.isValid()) return;
  // openMonth drops the connection when it fails, so it may have to be opened again for the
  // report.
  if (!m_conn && !openMonth(shownMonthKey)) return;

  TaskFrm* wait = TaskFrm::instance();
  wait->Label1->setText(QStringLiteral("Generating List..."));
  wait->setProgress(0);
  wait->show();
  wait->repaint();
  QApplication::processEvents();

  // The report is given the dashboard's own row set, so the place in it has to be saved first.
  // RestorePosition runs whether or not the report was built.
  SavePosition();
  const bool built = eventsreport::Build(datPrimaryRS, m_conn,
                                         {after, before, shownMonthKey, shownMonth, shownYear,
                                          [this](RichTextBox* box) { PlugVars(box); }});
  TaskFrm::unload();
  // The editor is shown after the wait window has gone and holds this method until it is closed.
  if (built) Editor::existing()->exec();
  RestorePosition();
}

// =====================================================================================
// Buttons and menu commands that lead elsewhere
// =====================================================================================
// The button shows the wait window while the case window loads its cases; the case
// window closes it when it becomes active. The menu command opens the window alone.
void scheduler::iPlaning_Click() {
  TaskFrm::instance()->show();
  QApplication::processEvents();
  planningb_Click();
  // Without a window manager the case window may never be activated; the wait window,
  // which takes every command while it is up, must not outlive the load it covered.
  QApplication::processEvents();
  // The case window may already have closed the wait window, hence the check.
  if (TaskFrm::exists()) TaskFrm::unload();
}

void scheduler::planningb_Click() {
  ZPermits* cases = ZPermits::instance();
  // The window may already be open behind others, so it is also raised and activated.
  cases->show();
  cases->raise();
  cases->activateWindow();
}

void scheduler::runtamro_Click() {
  if (siblingFolder.trimmed().isEmpty()) {
    MsgBox(QStringLiteral("Tamro is not installed on this computer."), vb::vbInformation);
    return;
  }
  RunNamedProgram(siblingFolder + QStringLiteral("/Tamro"));
}

void scheduler::repair_Click() {
  // The program ends only if the repair tool could be started; otherwise the user stays in the
  // dashboard.
  if (RunNamedProgram(programFolder + QStringLiteral("/vexaRepair"))) EndProgram();
}

void scheduler::checkupdates_Click() {
  if (AdminOnlyRefused(QStringLiteral("check for updates"))) return;
  updatenotice::instance()->exec();
  if (dialogAnswer) return;
  // The program gives way to the updater only once the updater runs.
  if (RunNamedProgram(programFolder + QStringLiteral("/Updater"))) EndProgram();
}

void scheduler::doappinfo_Click() {
  const QString file = programFolder + QStringLiteral("/appinfo.txt");
  // The file is written afresh for each call and then loaded as plain text, so a failed write
  // stops here and no older copy is shown.
  if (!WriteAppInfo()) {
    MsgBox(QStringLiteral("The application information could not be written to ") + file + QLatin1Char('.'),
           vb::vbExclamation);
    return;
  }
  Editor* editor = Editor::fresh();
  editor->clearBoxes();
  editor->RichTextBox1->loadFile(file, RichTextBox::FileType::Text);
  editor->exec();
}

void scheduler::dohelp_Click() { ShowHelpTopic(this, programFolder + QStringLiteral("/Quilla.chm"), 0); }

void scheduler::contact_Click() { ShowContactPage(); }

void scheduler::About_Click() { ShowAboutBox(); }

void scheduler::usermanage_Click() {
  // The flag is shared, so it is set before the user window opens and can read it.
  editingOwnPassword = false;
  UserMgr::instance()->exec();
}

void scheduler::defaults_Click() {
  const QString before = dataFolder;
  PrefFrm::instance()->exec();
  // A data folder switched to at once shows its own meetings.
  if (dataFolder != before) LoadMonthMeetings(shownMonthKey);
}

void scheduler::changepsw_Click() { ChangeOwnPassword(); }
