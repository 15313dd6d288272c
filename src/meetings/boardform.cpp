/*
 * Runs one record window in three variants, meetings, actions and issues, chosen by a Kind.
 * descriptorFor turns the kind's setup row and field map into settings for RecordForm, and the
 * constructor adds the hooks that build the boxes, clear them, fill them from the current row and
 * write them back to datPrimaryRS. Columns are addressed by slot number in the field map, which
 * lets the three tables share one showRow and one writeRow. The minutes commands keep their
 * position in libraryFileNumber, which each handler sets before ShowLibraryFile looks the file up.
 */
#include "meetings/boardform.h"

#include "cases/FormRegistry.h"
#include "cases/RecordList.h"
#include "cases/RecordReport.h"
#include "common/mainfrm.h"
#include "common/meetingkeys.h"
#include "common/meetinglines.h"
#include "common/msgbox.h"
#include "common/services.h"
#include "controls/TulnXPButton.h"
#include "dialogs/DateBox.h"
#include "dialogs/browse.h"
#include "dialogs/dialogkit.h"
#include "dialogs/frmAbout.h"
#include "documents/Library.h"
#include "documents/NotepadFrm.h"
#include "documents/placeholders.h"
#include "meetings/meetingtables.h"

#include <QComboBox>
#include <QCursor>
#include <QDateEdit>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTimeEdit>
#include <QTreeView>

using dialogkit::place;

namespace {
QString crlf() { return QStringLiteral("\r\n"); }

// Holds what differs between the kinds apart from layout. The text in what goes into visible
// captions: "Actions" gives "Actions for project:" and "&Exit Actions".
struct KindSetup {
  const char* objectName;
  const char* caption;
  int code;
  const char* libraryCode;
  int help;
  const char* ownButton;
  const char* file;
  const char* table;
  const char* key;
  const char* caseField;
  const char* unvoid;
  const char* what;  // "Meetings", "Actions", "Issues"
};

// The rows are picked by the enum's number, so they must stand in the order of Kind. A kind added
// without a row here would read past the end of the array.
const KindSetup& setupOf(BoardForm::Kind kind) {
  static const KindSetup setups[] = {
      {"meetingsfrm", "Meeting Management", kMeetingsWindow, "04", 450, "iMeetings", "meeting.mdb", "MEETING", "RECNO",
       "MRECNO", "", "Meetings"},
      {"actionfrm", " Board Actions", kActionsWindow, "08", 590, "iActions", "actions.mdb", "ACTIONS", "SEQ", "APRECNO",
       "O", "Actions"},
      {"issuesfrm", " Board Issues", kIssuesWindow, "12", 680, "iIssues", "issues.mdb", "ISSUES", "SEQ", "ISRECNO", "O",
       "Issues"},
  };
  return setups[int(kind)];
}

// The rest of the code asks for columns by slot, so a slot used for all kinds must mean the same
// in all three maps: 4 is the date, 8 the name, 16 the status code.
FieldMap mapOf(BoardForm::Kind kind) {
  switch (kind) {
    case BoardForm::Kind::Meetings: return LoadFieldMapMEETING();
    case BoardForm::Kind::Actions: return LoadFieldMapACTIONS();
    case BoardForm::Kind::Issues: return LoadFieldMapISSUES();
  }
  return {};
}

// Fills Combo1. The words must start with different letters, because writeRow stores the first
// letter as the status code, and a new word also needs an entry in statusWord or its rows will
// show an empty status. V is already taken by Voided.
const QStringList& statusList(BoardForm::Kind kind) {
  static const QStringList actions = {"Open", "Approved", "Disapproved", "Pending", "Tabled", "Canceled"};
  static const QStringList issues = {"Open", "Resolved", "Approved", "Disapproved", "Pending", "Tabled", "Canceled"};
  return kind == BoardForm::Kind::Issues ? issues : actions;
}

// The comparison is exact: "a" or an unknown code gives an empty string, and R is known only when
// withResolved is set. V is listed here but not in statusList, so a voided row can be shown
// although Voided is not among the choices.
QString statusWord(const QString& code, bool withResolved) {
  static const char* const words[][2] = {{"O", "Open"},   {"A", "Approved"}, {"D", "Disapproved"}, {"C", "Canceled"},
                                         {"T", "Tabled"}, {"P", "Pending"},  {"V", "Voided"}};
  for (const auto& w : words)
    if (code == QLatin1String(w[0])) return QString::fromLatin1(w[1]);
  if (withResolved && code == QLatin1String("R")) return QStringLiteral("Resolved");
  return {};
}

// Times are stored as text, so showRow and writeRow must use one fixed locale. The machine's own
// might spell AM and PM differently, and a row saved on one machine could then not be read on
// another.
const QLocale& english() {
  static const QLocale locale(QLocale::English, QLocale::UnitedStates);
  return locale;
}

// A stored value is shown whole, whatever the box lets a person type.
void showText(QLineEdit* box, const QString& value, int limit) {
  box->setMaxLength(qMax(limit, int(value.size())));
  box->setText(value);
  box->setMaxLength(limit);
  // setText leaves the cursor at the end; moving it back makes a long value show from its start.
  box->setCursorPosition(0);
}

// Takes the top of the box the caption belongs to and sets the label 30 units lower, so a box at
// 540 has its caption at 570. Right alignment ends the text beside the box.
QLabel* caption(QWidget* parent, const char* name, const QString& text, int left, int top, int width) {
  QLabel* l = dialogkit::label(parent, name, text, left, top + 30, width, 300);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return l;
}

// The limits of the typed boxes: their columns' widths.
constexpr int kRoomWidth = 12, kNameWidth = 30, kLocationWidth = 80, kByWidth = 30, kDurationWidth = 20,
              kExtraWidth = 20;
}  // namespace

// ---------------------------------------------------------------------------------
// Configuration
// ---------------------------------------------------------------------------------
namespace {
// The print command: a list of the case's rows and a detail of the shown row.
void addBoardPrinting(RecordFormDescriptor& s, BoardForm::Kind kind, const FieldMap& map) {
  using K = ReportColumn::Kind;
  // Column names come from the kind's own map by slot, so one routine serves three tables whose
  // columns are named differently.
  const QString date = map.entry(4).field, time = map.entry(5).field, name = map.entry(8).field,
                location = map.entry(9).field, status = map.entry(16).field;
  RecordReport r;
  QString list, detail;
  switch (kind) {
    case BoardForm::Kind::Meetings:
      list = QStringLiteral("List Meetings");
      detail = QStringLiteral("Meeting Detail");
      r.title = QStringLiteral("MEETINGS FOR PROJECT ");
      r.headTemplate = QStringLiteral("mtghead.rtf");
      r.detailTemplate = QStringLiteral("meetingsd.rtf");
      break;
    case BoardForm::Kind::Actions:
      list = QStringLiteral("List Actions");
      detail = QStringLiteral("Action Detail");
      r.title = QStringLiteral("ACTIONS FOR PROJECT ");
      r.headTemplate = QStringLiteral("actionshead.rtf");
      r.detailTemplate = QStringLiteral("actionsd.rtf");
      break;
    case BoardForm::Kind::Issues:
      list = QStringLiteral("List Issues");
      detail = QStringLiteral("Issues Detail");
      r.title = QStringLiteral("ISSUES FOR PROJECT ");
      r.headTemplate = QStringLiteral("issueshead.rtf");
      r.detailTemplate = QStringLiteral("issuesd.rtf");
      break;
  }
  // Issues print neither time nor location, and actions print no status. An empty columns list is
  // not possible, as the last branch takes the remaining kind.
  if (kind == BoardForm::Kind::Issues)
    r.columns = {{date, 12, K::Date}, {name, 35}, {status, 0, K::Word, [](const QString& code) {
                                                     // The flag is fixed at true because this column
                                                     // belongs to issues, where R means Resolved.
                                                     return statusWord(code, true);
                                                   }}};
  else if (kind == BoardForm::Kind::Actions)
    r.columns = {{date, 12, K::Date}, {time, 12, K::Time}, {name, 33}, {location, 35}};
  else {
    // The layout of the meetings heading, which the dashboard's events report shares.
    namespace ml = meetinglines;
    r.columns = {{date, ml::kDate, K::Date}, {time, ml::kTime, K::Time}, {name, ml::kName}, {location, ml::kLocation}};
    const QString by = map.entry(12).field, notes = map.entry(22).field;
    // The field names are captured by value because the function is handed on in the descriptor
    // and must not refer to locals of this call. Each field is first formatted alone as a
    // one-column line, then Lines receives the pieces in the order date, time, name, location,
    // recorder, notes.
    r.line = [date, time, name, location, by, notes](const ReportValue& value) {
      const auto text = [&value](const QString& field, ReportColumn::Kind kind) {
        return ReportLine({{field, 0, kind}}, value);
      };
      QString lines = meetinglines::Lines({text(date, K::Date), text(time, K::Time), text(name, K::Text),
                                           text(location, K::Text), text(by, K::Text), FieldText(value(notes))});
      lines.chop(1);  // the list ends each row's line itself
      return lines;
    };
  }
  s.printChoices = RecordReportChoices(list, detail, r);
  s.placeholdersWithTime = kind == BoardForm::Kind::Meetings;
  s.richPlaceholderFields = {QStringLiteral("MINUTES")};
}
}  // namespace

// Works from the kind alone, since it runs before the RecordForm base exists. Settings that need a
// window pointer are added by the constructor instead.
RecordFormDescriptor BoardForm::descriptorFor(Kind kind) {
  const KindSetup& k = setupOf(kind);
  RecordFormDescriptor s;
  s.objectName = QString::fromLatin1(k.objectName);
  s.caption = QString::fromLatin1(k.caption);
  s.windowCode = k.code;
  s.libraryCode = QString::fromLatin1(k.libraryCode);
  s.helpTopic = k.help;
  s.ownButton = QString::fromLatin1(k.ownButton);
  s.projectLabel = QStringLiteral("Label32");
  s.caseLabel = QStringLiteral("Label78");
  s.databaseFile = QString::fromLatin1(k.file);
  s.table = QString::fromLatin1(k.table);
  s.keyField = QString::fromLatin1(k.key);
  s.caseField = QString::fromLatin1(k.caseField);
  // kind is captured by value, so the base form can load the map after this call has ended. The
  // map loaded below serves only to look up column names here.
  s.loadFieldMap = [kind] { return mapOf(kind); };
  const FieldMap map = mapOf(kind);
  s.statusField = map.entry(16).field;
  // V, and the O that actions and issues use as their unvoid letter, must stay codes that
  // statusWord knows, or rows carrying them would show an empty status.
  s.voidLetter = QStringLiteral("V");
  s.unvoidLetter = QString::fromLatin1(k.unvoid);
  if (s.unvoidLetter.isNull()) s.unvoidLetter = QStringLiteral("");
  s.confirmsVoid = false;
  s.writesByUser = true;
  s.boxCount = 0;
  // These are the object names set in buildBoardDetail. They are plain strings, so a control
  // renamed on one side alone still compiles. Combo1 is added just for the kinds that create it.
  s.inputControls = {"Text2", "Text3", "Text4", "Text5", "Text7", "DTPicker1", "DTPicker3"};
  if (kind != Kind::Meetings) s.inputControls << QStringLiteral("Combo1");
  const QString key = s.keyField, date = map.entry(4).field, time = map.entry(5).field, name = map.entry(8).field;
  // Lets the list show the status word in place of the stored letter. It holds its own copy of
  // kind because it is kept in the column description.
  auto status = [kind](const QVariant& v) { return statusWord(listText(v), kind == Kind::Issues); };
  switch (kind) {
    case Kind::Meetings:
      // The key column is 10 units wide against 1300 or more for the others, so each item carries
      // its row's key while taking up almost no room.
      s.listColumns = {{"SEQ", 10, key, listText},
                       {" Date ", 1300, date, listDate, true},
                       {" Time ", 1300, time, listText},
                       {" Description ", 3400, name, listText},
                       {" Location ", 3400, map.entry(9).field, listText}};
      break;
    case Kind::Actions:
      s.listColumns = {{"SEQ", 10, key, listText},
                       {" Date ", 1300, date, listDate, true},
                       {" Time ", 1300, time, listText},
                       {" Description ", 3500, name, listText},
                       {" Status ", 1500, s.statusField, status}};
      break;
    case Kind::Issues:
      s.listColumns = {{"SEQ", 10, key, listText},
                       {" Date ", 1300, date, listDate, true},
                       {" Issues ", 3600, name, listText},
                       {" Status ", 1500, s.statusField, status}};
      break;
  }
  s.itemTextField = key;
  s.extraStates = {{"printreceipt", "- - - - -"}};
  s.width = 11085;
  s.height = 7770;
  s.deleteAfterCtrlU = QPoint(150, 3225);
  s.deleteTopWhenEmpty = 8500;
  s.duplicateTitle = QStringLiteral(" Duplicate Permit");
  s.duplicateText = QStringLiteral("The permit number entered already exists.") + crlf() +
                    QStringLiteral("You cannot change this permit to a number already used.");
  // The same folder name is written out again in minutesDocument and ShowLibraryFile; the three
  // must change together.
  s.documentsFolder = QStringLiteral("mins");
  s.printTip = kind == Kind::Meetings ? QStringLiteral(" Print Current Record ")
               : kind == Kind::Issues ? QStringLiteral(" Print Current Permit ")
                                      : QStringLiteral(" Print ");
  s.deleteCaption = QStringLiteral("Delete");
  s.captions = {{"IDoc", " Documents "}};
  s.quitCaption = QStringLiteral("&Exit ") + QString::fromLatin1(k.what);
  s.receiptEntry = RecordFormDescriptor::ReceiptEntry::Hidden;
  s.recordOnlyFileMenu = true;
  s.listsMinutesSearch = kind == Kind::Meetings;
  s.separatorBeforeAbout = true;
  addBoardPrinting(s, kind, map);
  return s;
}

// The base is built from a descriptor made on the spot, and m_kind is set only after the base
// constructor returns. The hooks must not run before the body has filled m_fields:
// buildBoardDetail branches on m_kind, and showRow and writeRow find their columns through
// m_fields.
BoardForm::BoardForm(Kind kind)
    : RecordForm([kind] {
        RecordFormDescriptor s = descriptorFor(kind);
        // The downcasts in these hooks hold because the descriptor goes to the RecordForm part of
        // a BoardForm and to no other form.
        s.buildDetail = [](RecordForm* f, QWidget* d) { static_cast<BoardForm*>(f)->buildBoardDetail(d); };
        s.afterShow = [](RecordForm* f) { static_cast<BoardForm*>(f)->showRow(); };
        s.afterClear = [](RecordForm* f) { static_cast<BoardForm*>(f)->clearBoxes(); };
        s.beforeStore = [](RecordForm* f) { static_cast<BoardForm*>(f)->writeRow(); };
        s.validateRecord = [](RecordForm* f) { static_cast<BoardForm*>(f)->validate(); };
        s.onActivate = [](RecordForm* f) { static_cast<BoardForm*>(f)->activated(); };
        // A new row names no room: not the one of the row shown before. The date box
        // takes what is typed next: the button pressed may have gone off with the focus.
        s.afterNew = [](RecordForm* f) {
          auto* w = static_cast<BoardForm*>(f);
          // clearBoxes leaves Text1 alone, so without this writeRow would copy the earlier row's
          // slot 7 into the new row.
          w->Text1->clear();
          w->DTPicker3->setFocus(Qt::OtherFocusReason);
        };
        return s;
      }()),
      m_kind(kind) {
  for (const FieldEntry& e : fieldMap().entries()) m_fields << e.field;
  // The order matters: showRow and clearBoxes use the boxes without testing the pointers, Combo1
  // excepted, so the boxes must exist before a recordset is bound.
  completeDetail();
  BindRecordset();
  norm();
}

// Slots count from 1 and the list from 0, so field(4) reads index 3. A slot past the end gives an
// empty name rather than a failed assertion.
QString BoardForm::field(int slot) const { return m_fields.value(slot - 1); }

// Resolved exists for issues alone; for the other kinds the code R gives an empty text.
QString BoardForm::verboseStatus(const QString& code) const { return statusWord(code, m_kind == Kind::Issues); }

// ---------------------------------------------------------------------------------
// Layout
// ---------------------------------------------------------------------------------
void BoardForm::buildBoardDetail(QWidget* d) {
  // Creates this window's own boxes and also moves controls it does not create, such as ListView3,
  // IDoc, recinfod, iPrint and iDelete, so those must already exist. Positions use the same units
  // as the 11085 by 7770 size in descriptorFor.
  const KindSetup& k = setupOf(m_kind);
  const bool meetings = m_kind == Kind::Meetings, issues = m_kind == Kind::Issues;
  const QString what = QString::fromLatin1(k.what);

  caption(d, "Label25", what + QStringLiteral(" for project:"), 120, 120, 2100);
  // This label carries data: activated fills it from the case window, and writeRow stores its text
  // in slot 18, or in slot 17 for issues.
  Label32 = dialogkit::label(d, "Label32", QString(), 2300, 150, 4700, 300);
  caption(d, "Label33", QStringLiteral("Case #"), 7050, 120, 700);
  Label78 = dialogkit::label(d, "Label78", QString(), 7850, 150, 1700, 300);
  for (QLabel* l : {Label32, Label78}) l->setStyleSheet(QStringLiteral("font-weight: bold;"));

  const QString dateCaption = meetings ? QStringLiteral("Meeting Date:")
                              : issues ? QStringLiteral("Issue Date:")
                                       : QStringLiteral("Action Date:");
  caption(d, "Label98", dateCaption, 120, 540, 2100);
  // writeRow casts this box back to DateBox to take over a half-typed date. With another editor
  // class the cast would give null and that step would be skipped without notice.
  DTPicker3 = new DateBox(d);
  DTPicker3->setObjectName(QStringLiteral("DTPicker3"));
  DTPicker3->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
  DTPicker3->setCalendarPopup(true);
  place(DTPicker3, 2300, 540, 1700, 315);
  QLabel* timeLabel = caption(d, "Label1", QStringLiteral("Time:"), 4100, 540, 800);
  DTPicker1 = new QTimeEdit(d);
  DTPicker1->setObjectName(QStringLiteral("DTPicker1"));
  DTPicker1->setDisplayFormat(QStringLiteral("hh:mm AP"));
  DTPicker1->setLocale(english());
  place(DTPicker1, 5000, 540, 1500, 315);

  const QString statusCaption = meetings ? QStringLiteral("Duration:")
                                : issues ? QStringLiteral("Issue Status:")
                                         : QStringLiteral("Action Status:");
  caption(d, "Label2", statusCaption, 6550, 540, 1300);
  Text4 = dialogkit::textBox(d, "Text4", QString(), 7950, 540, 1500, 315, kDurationWidth);
  if (!meetings) {
    // Hidden rather than left out, because clearBoxes and showRow use Text4 for every kind, and
    // actions still write it to slot 6.
    Text4->hide();
    // Meetings get no combo box. showRow and writeRow test the pointer for that reason, so it has
    // to be null there.
    Combo1 = new QComboBox(d);
    Combo1->setObjectName(QStringLiteral("Combo1"));
    // Being editable lets showRow put in a word that is not among the choices, such as Voided.
    // NoInsert keeps typed words from being added to the list.
    Combo1->setEditable(true);
    Combo1->setInsertPolicy(QComboBox::NoInsert);
    Combo1->addItems(statusList(m_kind));
    place(Combo1, 7950, 540, 1600, 315);
  }

  const QString nameCaption = meetings ? QStringLiteral("Purpose / Meeting Name:")
                              : issues ? QStringLiteral("Issue:")
                                       : QStringLiteral("Action Description:");
  caption(d, "Label97", nameCaption, 120, 960, 2100);
  Text2 = dialogkit::textBox(d, "Text2", QString(), 2300, 960, 4200, 315, kNameWidth);
  QLabel* locationLabel = caption(d, "Label4", QStringLiteral("Location:"), 120, 1380, 2100);
  Text3 = dialogkit::textBox(d, "Text3", QString(), 2300, 1380, 7200, 315, kLocationWidth);
  QLabel* byLabel = caption(d, "Label5", QStringLiteral("By / Recorder:"), 120, 1800, 2100);
  Text5 = dialogkit::textBox(d, "Text5", QString(), 2300, 1800, 4200, 315, kByWidth);
  const QString notesCaption = meetings ? QStringLiteral("Remarks / Notes:")
                               : issues ? QStringLiteral("Issues Details / Notes:")
                                        : QStringLiteral("Action Remarks / Notes:");
  // The issues window keeps no location or recorder in view: its notes take their place.
  const int notesTop = issues ? 1380 : 2220, notesHeight = issues ? 1995 : 1095;
  QLabel* notesLabel = caption(d, "Label3", notesCaption, 120, notesTop, 2100);
  notesLabel->setWordWrap(true);
  notesLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
  // The box ends at 3375 for issues (1380 + 1995) and at 3315 otherwise (2220 + 1095), both above
  // the list, which starts at 3600.
  Text7 = dialogkit::memo(d, "Text7", 2300, notesTop, 7200, notesHeight);
  // Text3 and Text5 are hidden and not dropped, since showRow and writeRow pass slots 9 and 12
  // through them for issues as well.
  if (issues)
    for (QWidget* w :
         {static_cast<QWidget*>(Text3), static_cast<QWidget*>(Text5), static_cast<QWidget*>(DTPicker1),
          static_cast<QWidget*>(locationLabel), static_cast<QWidget*>(byLabel), static_cast<QWidget*>(timeLabel)})
      w->hide();

  // Below the client area: they carry columns nobody types.
  Text1 = dialogkit::textBox(d, "Text1", QString(), 120, 8100, 1200, 315, kRoomWidth);
  Text1->setText(QStringLiteral("Text1"));
  // Text6 goes one way: showRow fills it from EXTRA2, but writeRow does not store it. Text1 goes
  // both ways through slot 7.
  Text6 = dialogkit::textBox(d, "Text6", QStringLiteral(" Zone Permit number assigned"), 1400, 8100, 1500, 315,
                             kExtraWidth);
  for (QWidget* w : {static_cast<QWidget*>(Text1), static_cast<QWidget*>(Text6)}) {
    w->hide();
    w->setFocusPolicy(Qt::NoFocus);
  }

  // The list under the boxes, always in view.
  ListView3->setParent(central);
  place(ListView3, 120, 3600, 10845, 2900);
  // QWidget::setParent hides the widget it moves, so the list must be shown again. The three tool
  // strip buttons get the same treatment below.
  ListView3->show();

  // The tool strip on the right.
  IDoc->setParent(d);
  place(IDoc, 9650, 960, 1335, 360);
  iLook = dialogkit::button(d, "iLook", QStringLiteral(" Search "), QStringLiteral(" Search Minutes  "), 9650, 1380,
                            1335, 360);
  // Without the two minutes buttons the others move up.
  const int strip = meetings ? 1800 : 960;
  recinfod->setParent(d);
  // The strip runs in steps of 420. For meetings 960 and 1380 are taken by the minutes buttons, so
  // these three go to 1800, 2220 and 2640; for the other kinds they go to 960, 1380 and 1800,
  // where the minutes buttons are hidden.
  place(recinfod, 9650, strip, 1335, 360);
  iPrint->setParent(d);
  place(iPrint, 9650, strip + 420, 1335, 360);
  mexit =
      dialogkit::button(d, "mexit", meetings ? QStringLiteral(" Exit Meetings") : QStringLiteral(" Exit ") + what + " ",
                        9650, strip + 840, 1335, 360);
  for (QWidget* w : {static_cast<QWidget*>(IDoc), static_cast<QWidget*>(recinfod), static_cast<QWidget*>(iPrint)})
    w->show();
  if (!meetings) {
    IDoc->hide();
    iLook->hide();
  }
  // Out of view: never offered here.
  for (TulnXPButton* b : {IPic, ILocate, iBrowse, iNote}) {
    b->setParent(d);
    b->setTop(8100);
    b->hide();
    b->setFocusPolicy(Qt::NoFocus);
  }

  // The void band beside the recorder.
  Label14->setParent(d);
  place(Label14, 6700, 1750, 2300, 420);
  Image4->setParent(d);
  place(Image4, 9000, 1750, 480, 480);
  Label14->hide();
  Image4->hide();

  // 8500 lies below the form's height of 7770, so the button starts out of view. It matches
  // deleteTopWhenEmpty in descriptorFor.
  iDelete->setTop(8500);

  // The minutes are this window's own documents command.
  disconnect(IDoc, &TulnXPButton::Click, nullptr, nullptr);
  // A null receiver and method drop every connection made to the signal so far, so no earlier
  // handler runs beside this window's own. The connects must therefore come after both
  // disconnects.
  disconnect(IDoc, &TulnXPButton::MouseDown, nullptr, nullptr);
  connect(IDoc, &TulnXPButton::Click, this, &BoardForm::IDoc_Click);
  connect(IDoc, &TulnXPButton::MouseDown, this, [this](int& button, int&, float&, float&) { IDoc_MouseDown(button); });
  connect(iLook, &TulnXPButton::Click, this, &BoardForm::sminutes_Click);
  connect(mexit, &TulnXPButton::Click, this, &QWidget::close);
}

// ---------------------------------------------------------------------------------
// Showing, clearing and writing a row
// ---------------------------------------------------------------------------------
void BoardForm::clearBoxes() {
  // Sets the date and time that showRow falls back on, so it has to run before showRow at each
  // change of row. Otherwise a row with an unreadable date would keep the date of the row before
  // it.
  for (QLineEdit* e : {Text2, Text3, Text4, Text5}) e->clear();
  Text7->clear();
  DTPicker1->setTime(QTime(9, 0));
  DTPicker3->setDate(Today());
}

void BoardForm::showRow() {
  // An empty or unreadable date or time keeps the cleared value (today, 09:00 AM).
  const QDate date = storedDate(datPrimaryRS.value(field(4)));
  if (date.isValid()) DTPicker3->setDate(date);
  // Issues have no time in view, so slot 5 is neither read here nor written in writeRow for them.
  if (m_kind != Kind::Issues) {
    // The text has to fit the pattern with its AM or PM: "02:30 PM" gives 14:30, while "14:30" is
    // invalid and leaves the box as it was.
    const QTime time = english().toTime(getdata(field(5)).trimmed(), QStringLiteral("hh:mm AP"));
    if (time.isValid()) DTPicker1->setTime(time);
  }
  showText(Text4, getdata(field(6)), kDurationWidth);
  showText(Text1, getdata(field(7)), kRoomWidth);
  showText(Text2, getdata(field(8)), kNameWidth);
  showText(Text3, getdata(field(9)), kLocationWidth);
  showText(Text6, getdata(QStringLiteral("EXTRA2")), kExtraWidth);
  showText(Text5, getdata(field(12)), kByWidth);
  // minutesDocument takes its library key from this label, so the minutes follow the case number
  // stored in the row.
  Label78->setText(getdata(field(21)));
  Text7->setPlainText(getdata(field(22)));
  if (Combo1) Combo1->setEditText(verboseStatus(getdata(field(16))));
}

// Runs as the beforeStore hook: it copies the boxes into the current row and leaves the storing
// itself to the base form.
void BoardForm::writeRow() {
  // A date still being typed when Add or Save is pressed by its key counts as typed.
  if (auto* typed = qobject_cast<DateBox*>(DTPicker3)) typed->commitTyped();
  // Read after commitTyped; read earlier, it would be the date from before the typing.
  const QDate date = DTPicker3->date();
  // Writes a column of the current row by slot. Slots 2, 3 and 4 hold one date in three forms, a
  // month key, a day number and the date itself, so they must be set together from the same value.
  auto set = [this](int slot, const QVariant& value) { datPrimaryRS.setValue(field(slot), value); };
  set(2, meetingcal::MonthKey(date.month(), date.year()));
  set(3, DateToDayNumber(date.year(), date.month(), date.day()));
  set(4, date);
  // For issues, slots 5 and 6 are left as the row has them. The time is written in the pattern
  // showRow parses, so 14:05 becomes "02:05 PM".
  if (m_kind != Kind::Issues) {
    set(5, english().toString(DTPicker1->time(), QStringLiteral("hh:mm AP")));
    set(6, Text4->text());
  }
  set(7, Text1->text());
  set(8, Text2->text());
  set(9, Text3->text());
  set(12, Text5->text());
  // Every save here is of a one-time meeting on the date shown: a recurring calendar
  // meeting saved here keeps that date, so its recurrence (MREC, EXTRA2, kept as they
  // were) no longer applies.
  set(10, QStringLiteral("O"));
  set(21, windowCase().trimmed());
  set(22, Text7->toPlainText());
  set(m_kind == Kind::Issues ? 17 : 18, Label32->text());
  if (Combo1) {
    // The whole text goes to slot 14 and its first letter, in upper case, to slot 16, which the
    // list and statusWord read. "Disapproved" gives D, and a typed "pending" gives P; an empty box
    // stores two empty texts.
    const QString status = Combo1->currentText();
    set(14, status);
    set(16, status.left(1).toUpper());
  }
}

// The verdict is left in dialogAnswer, where true means a required text is missing. It is reset
// first because it outlives this call, and an old true would otherwise remain after a good check.
// Text2 is the one box tested, and blanks alone count as missing.
void BoardForm::validate() {
  dialogAnswer = false;
  if (!Text2->text().trimmed().isEmpty()) return;
  const QString missing =
      (m_kind == Kind::Issues ? QStringLiteral("-- Issues") : QStringLiteral("-- Purpose / Description")) + crlf();
  dialogAnswer = true;
  response = MsgBox(QStringLiteral("Missing: ") + missing + crlf() + QStringLiteral("Please ensure required") + crlf() +
                        QStringLiteral("fields are filled in correctly."),
                    vb::vbOKOnly | vb::vbCritical, QStringLiteral(" Missing Information"));
}

void BoardForm::activated() {
  // If the case window is not found, Label32 keeps the text it had, and writeRow goes on storing
  // that.
  if (QWidget* caseWindow = FindWindow(QStringLiteral("ZPermits")))
    Label32->setText(controlText(caseWindow->findChild<QWidget*>(QStringLiteral("Text1(69)"))).trimmed());
  FormLoadHook(this);
}

// ---------------------------------------------------------------------------------
// Minutes and library files
// ---------------------------------------------------------------------------------
void BoardForm::IDoc_MouseDown(int button) {
  // A mouse press arrives before its click, so both mode flags are already set when the click
  // reaches IDoc_Click.
  libraryPicMode = false;
  libraryDocMode = true;
  if (button == 2) medit->popup(QCursor::pos());
}

void BoardForm::IDoc_Click() {
  // Each click starts again at file 1, however far NextDoc had gone.
  libraryFileNumber = 1;
  ShowLibraryFile();
}

void BoardForm::NextDoc() {
  // There is no upper bound here, because a missing file sends the number back to 0 in
  // ShowLibraryFile. With files 1 and 2, going on from 2 asks for 3, finds nothing and leaves 0,
  // and the next call shows 1 again.
  libraryFileNumber = libraryFileNumber + 1;
  ShowLibraryFile();
}

void BoardForm::PrevDoc() {
  // The number cannot fall below 1: both 1 and the 0 left by a missing file give 1.
  libraryFileNumber = qMax(1, libraryFileNumber - 1);
  ShowLibraryFile();
}

// Finds the name of minutes file number n for the shown case. An empty result has two meanings,
// told apart by refused: true means the lookup could not be done, false that no such file exists.
// refused starts as true so that the early returns need not set it, and it must not be null.
QString BoardForm::minutesDocument(int n, bool* refused) {
  *refused = true;
  const QString key = Label78->text();
  // The key is checked before any work on the folder, so a refused key creates nothing on disk.
  const QString refusal = library::keyRefusal(key);
  if (!refusal.isEmpty()) {
    MsgBox(refusal, vb::vbOKOnly | vb::vbExclamation, QStringLiteral(" Library"));
    return {};
  }
  const QString folder = library::folderPath(QStringLiteral("mins"));
  // mkpath also makes missing parent folders, so the first use needs no folder prepared by hand.
  if (!QDir(folder).exists() && !QDir().mkpath(folder)) {
    MsgBox(QStringLiteral("The minutes folder ") + QDir::toNativeSeparators(folder) +
               QStringLiteral(" could not be created: the data folder cannot be written."),
           vb::vbOKOnly | vb::vbExclamation, QStringLiteral(" Library"));
    return {};
  }
  *refused = false;
  // libraryPrefix is shared state. The refusals above leave it as it was, but a failed listing
  // below returns with it already changed.
  libraryPrefix = folder + QLatin1Char('/');
  const library::Listing listing = library::list({folder, descriptor().libraryCode, key});
  if (listing.error.failed()) {
    library::showLibraryError(listing.error);
    *refused = true;
    return {};
  }
  // Only the rich-text file of that number is a minutes document.
  for (const auto& [number, name] : listing.files)
    if (number == n && name.endsWith(QStringLiteral(".rtf"), Qt::CaseInsensitive)) return name;
  return {};
}

void BoardForm::ShowLibraryFile() {
  bool refused = false;
  const QString name = minutesDocument(libraryFileNumber, &refused);
  // After a refusal nothing is opened, and libraryFileNumber keeps the number that was asked for.
  if (refused) return;
  // A missing file does not stop the command: ShowMinutes still runs, with an empty name.
  if (name.isEmpty()) libraryFileNumber = 0;
  ShowMinutes(descriptor().libraryCode, name, datPrimaryRS);
  // Set once more after ShowMinutes, so the prefix names the mins folder whatever ran in between.
  libraryPrefix = dataFolder + QStringLiteral("/mins/");
}

// ---------------------------------------------------------------------------------
// The other commands
// ---------------------------------------------------------------------------------
