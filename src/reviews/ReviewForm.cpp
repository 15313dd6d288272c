/*
 * Runs four kinds of per-case record windows (environmental reviews, agency referrals, maps and
 * wetland permits) from one implementation. A kind is turned into a configuration of tables,
 * columns, captions and switches; the constructor adds hooks to its descriptor and hands that to
 * RecordForm, which calls back to build the boxes and to show, clear, check and store a row. Row
 * values pass through datPrimaryRS. The order of construction matters: the boxes come first, then
 * their places and widths, then the recordset. Some boxes exist only in some kinds and are null in
 * the others.
 */
#include "reviews/ReviewForm.h"

#include "cases/FormRegistry.h"
#include "cases/LookupLists.h"
#include "cases/RecordList.h"
#include "cases/RecordReport.h"
#include "common/mainfrm.h"
#include "common/msgbox.h"
#include "common/services.h"
#include "controls/TulnXPButton.h"
#include "dialogs/DateBox.h"
#include "dialogs/browse.h"
#include "dialogs/dialogkit.h"
#include "dialogs/frmAbout.h"
#include "reviews/ReviewTables.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QSignalBlocker>
#include <QToolButton>
#include <QTreeView>
#include <QWidgetAction>

using dialogkit::place;

namespace {
QString crlf() { return QStringLiteral("\r\n"); }

// The response date as the list shows it: a text that reads as a date in "mm/dd/yyyy",
// any other text as it stands.
QString listDateOrText(const QVariant& stored) {
  // An empty result marks a text that is no date, so a remark typed in place of a date still
  // appears in the list.
  const QString date = listDate(stored);
  return date.isEmpty() ? listText(stored) : date;
}

// The wetland list shows the start of the action and explanation texts.
QString listCut35(const QVariant& stored) { return listText(stored).left(35); }

// What every configuration shares: the record form's values of a per-case review window.
RecordFormDescriptor commonDescriptor() {
  // The table, its fields and the captions are left unset here; ReviewConfigFor() fills them for
  // each kind.
  RecordFormDescriptor s;
  s.projectLabel = QStringLiteral("Label32");
  s.caseLabel = QStringLiteral("Label78");
  s.keyField = QStringLiteral("SEQ");
  s.itemTextField = QStringLiteral("SEQ");
  s.boxCount = 0;  // the boxes are named, not an array
  // Object names as buildReviewDetail() gives them. Text11 exists only for maps and DTPicker1 only
  // for reviews and referrals, so this is the union over all kinds.
  s.inputControls = {"Text2", "Text3",  "Text4",  "Text5",  "Text7",     "Text8",
                     "Text9", "Text10", "Text11", "Check1", "DTPicker1", "DTPicker3"};
  // Sizes and places are in units of 15 to a pixel, the factor used in buildReviewDetail(): 11085
  // by 7770 is 739 by 518 pixels.
  s.width = 11085;
  s.height = 7770;
  s.deleteAfterCtrlU = QPoint(135, 2820);
  s.deleteTopWhenEmpty = 8465;
  s.duplicateTitle = QStringLiteral(" Duplicate Record");
  s.duplicateText = QStringLiteral("The record number entered already exists.") + crlf() +
                    QStringLiteral("You cannot change this record to a number already used.");
  s.documentsFolder = QStringLiteral("docs");
  s.confirmsVoid = false;
  return s;
}

// Shared by reviews and referrals; maps and wetlands set their own labels in ReviewConfigFor().
void setReviewLabels(ReviewConfig& c) {
  c.docLabel = QStringLiteral("Document / Review Name:");
  c.dateLabel = QStringLiteral("Sent Date:");
  c.originatorLabel = QStringLiteral("Originator:");
  c.toLabel = QStringLiteral("Sent to -- Review Authority / Agency:");
  c.addressLabel = QStringLiteral("Authority Address / Location:");
  c.notesLabel = QStringLiteral("Remarks / Notes:");
  c.responseLabel = QStringLiteral("Status / Response:");
}
// The print command: a list of the case's rows and, but for wetland permits, a detail
// of the shown row; the wetland list is printed at once.
void addReviewPrinting(RecordFormDescriptor& s, ReviewKind kind) {
  using K = ReportColumn::Kind;
  // Two blanks between columns. Here the first value is the text to print, while in the other
  // columns it is a field name.
  const ReportColumn gap{QStringLiteral("  "), 0, K::Literal};
  RecordReport r;
  // `detail` stays empty for wetlands, which have no detail print.
  QString list, detail;
  switch (kind) {
    case ReviewKind::Seqra:
    case ReviewKind::Agency: {
      // The two reports have the same columns and widths; only the field names and the detail
      // template differ.
      const bool seqra = kind == ReviewKind::Seqra;
      list = QStringLiteral("List Reviews");
      detail = QStringLiteral("Review Detail");
      r.title = QStringLiteral("REVIEWS FOR PROJECT ");
      r.headTemplate = QStringLiteral("revhead.rtf");
      r.detailTemplate = seqra ? QStringLiteral("pbseqrad.rtf") : QStringLiteral("pbagencyad.rtf");
      r.columns = {{seqra ? "SDATE" : "ACDATE", 12, K::Date},
                   {seqra ? "STO" : "ATO", 29},
                   gap,
                   {seqra ? "SDOC" : "AGDOC", 29},
                   gap,
                   {seqra ? "SRDATE" : "ARDATE", 12, K::Date}};
      break;
    }
    case ReviewKind::Maps:
      list = QStringLiteral("List Maps");
      detail = QStringLiteral("Map Detail");
      r.title = QStringLiteral("MAPS FOR PROJECT ");
      r.headTemplate = QStringLiteral("maphead.rtf");
      r.detailTemplate = QStringLiteral("pbseqmap.rtf");
      r.emptyText = QStringLiteral("NO MAPS FOUND FOR PROJECT ");
      // MPRES is the map's status, so it is printed as text and not as a date like the last column
      // of the reviews.
      r.columns = {{"MPDATE", 12, K::Date}, {"MPORIGINATOR", 29}, gap, {"MPDOC", 29}, gap, {"MPRES", 12}};
      break;
    case ReviewKind::Wetlands:
      list = QStringLiteral("List Permits");
      r.title = QStringLiteral("WETLAND PERMITS FOR PROJECT ");
      r.headTemplate = QStringLiteral("wethead.rtf");
      r.emptyText = QStringLiteral("NO WETLAND PERMITS FOUND FOR PROJECT ");
      r.columns = {{"WDATE", 12, K::Date}, {"WPERMIT", 14}, {"WNOTES", 30}, gap, {"WEXPL", 30}};
      r.printAtOnce = true;
      break;
  }
  r.titleLineBreak = false;
  s.printChoices = RecordReportChoices(list, detail, r);
}
}  // namespace

// Works in layers: the shared descriptor, then defaults for all kinds, then the branch of the
// kind, which may overwrite a default. Anything a branch sets must therefore come after the
// defaults.
ReviewConfig ReviewConfigFor(ReviewKind kind) {
  ReviewConfig c;
  c.kind = kind;
  c.form = commonDescriptor();
  // A reference into `c`, so whatever is set through it is part of the returned value.
  RecordFormDescriptor& s = c.form;
  // A default: the agency branch moves the exit, print and pictures buttons, and the other kinds
  // keep these places.
  c.exitPlace = QRect(8475, 4110, 1650, 450);
  s.printTip = QStringLiteral(" Print Current Permit ");
  s.deleteCaption = QStringLiteral("Delete");
  s.captions = {{"recinfod", "Info"}, {"iPrint", "Print"}, {"IDoc", "Docs"}, {"IPic", "Pics"}, {"iReset", "Reread"}};
  s.recordOnlyFileMenu = true;
  s.separatorBeforeAbout = true;
  c.printPlace = QPoint(105, 645);
  c.picturesPlace = QPoint(120, 2025);
  c.requiredLine = QStringLiteral("-- Document / Review name");
  switch (kind) {
    case ReviewKind::Seqra:
    case ReviewKind::Agency: {
      const bool seqra = kind == ReviewKind::Seqra;
      s.objectName = seqra ? QStringLiteral("SEQRAfrm") : QStringLiteral("Agencyfrm");
      s.caption = seqra ? QStringLiteral("  State Environmental Quality Review") : QStringLiteral("  Reviews ");
      s.windowCode = seqra ? kSeqraWindow : kAgencyWindow;
      s.libraryCode = seqra ? QStringLiteral("13") : QStringLiteral("05");
      s.helpTopic = seqra ? 710 : 520;
      s.ownButton = seqra ? QStringLiteral("iSEQRA") : QStringLiteral("iReview");
      s.databaseFile = seqra ? QStringLiteral("pbseqra.mdb") : QStringLiteral("pbagency.mdb");
      s.table = seqra ? QStringLiteral("PBSEQRA") : QStringLiteral("PBAGENCY");
      s.caseField = seqra ? QStringLiteral("SCASE") : QStringLiteral("ACASE");
      s.statusField = seqra ? QStringLiteral("STATUS") : QStringLiteral("ASTATUS");
      // Must belong to the same table as s.table: widthOf() takes the widths of the boxes from
      // this map.
      s.loadFieldMap = seqra ? LoadFieldMapPBSEQRA : LoadFieldMapPBAGENCY;
      // The SEQRA window leaves "%proj" to the case window.
      s.setsCurrentProject = !seqra;
      const QString p = seqra ? QStringLiteral("S") : QStringLiteral("A");
      // SEQ is 10 wide, less than a pixel at 15 units each, so the key is in the list without
      // being seen. The other four columns add up to 9400 of the list's 10020.
      s.listColumns = {{"SEQ", 10, "SEQ", listText},
                       {" Sent Date ", 1300, seqra ? "SDATE" : "ACDATE", listDate, true},
                       {" Agency ", 3400, seqra ? "STO" : "ATO", listText},
                       {" Document ", 3400, seqra ? "SDOC" : "AGDOC", listText},
                       {" Resp Date ", 1300, seqra ? "SRDATE" : "ARDATE", listDateOrText}};
      c.dateField = seqra ? QStringLiteral("SDATE") : QStringLiteral("ACDATE");
      // Left empty for referrals, and storeReviewValues() then skips the field.
      c.caseStatusField = seqra ? QStringLiteral("SCSTATUS") : QString();
      c.formsListFile = seqra ? QStringLiteral("sforms.txt") : QStringLiteral("aforms.txt");
      c.formsListShown = true;
      // Creates the calendar button beside Text10 and makes showReviewValues() read Text10 as a
      // date. For the other kinds DTPicker1Calendar stays null.
      c.responseDatePicker = true;
      // Goes into Text3 of each new record through the afterNew hook, which is set only when this
      // text is not empty.
      c.originatorPreset = QStringLiteral("Virevoda Varid");
      c.projectCaption = QStringLiteral("Reviews for project:");
      c.exitCaption = seqra ? QStringLiteral(" Exit SEQR ") : QStringLiteral(" Exit Reviews ");
      s.quitCaption = seqra ? QStringLiteral("&Exit SEQR") : QStringLiteral("&Exit Reviews");
      // A receipt belongs to fees; the entry is kept in its place without a command.
      s.receiptEntry = RecordFormDescriptor::ReceiptEntry::Listed;
      if (!seqra) {
        c.exitPlace = QRect(8220, 4005, 1905, 450);
        s.printTip = QStringLiteral(" Print Current Record ");
        c.printPlace = QPoint(120, 630);
        c.picturesPlace = QPoint(120, 2055);
      }
      setReviewLabels(c);
      break;
    }
    case ReviewKind::Maps:
    case ReviewKind::Wetlands: {
      // Each choice below has only two sides, so a further kind sent through this branch would
      // take the wetland values wherever it is not maps.
      const bool maps = kind == ReviewKind::Maps;
      s.objectName = maps ? QStringLiteral("mapsfrm") : QStringLiteral("wetlfrm");
      s.caption = maps ? QStringLiteral("  Maps") : QStringLiteral("  Wetland Permits");
      s.windowCode = maps ? kMapsWindow : kWetlandsWindow;
      s.libraryCode = maps ? QStringLiteral("09") : QStringLiteral("13");
      s.helpTopic = maps ? 620 : 650;
      s.ownButton = maps ? QStringLiteral("iMaps") : QStringLiteral("iWetlands");
      s.databaseFile = maps ? QStringLiteral("pbmaps.mdb") : QStringLiteral("pbwetl.mdb");
      s.table = maps ? QStringLiteral("PBMAPS") : QStringLiteral("PBWETL");
      s.caseField = maps ? QStringLiteral("MPCASE") : QStringLiteral("WCASE");
      s.statusField = QStringLiteral("STATUS");
      s.loadFieldMap = maps ? LoadFieldMapPBMAPS : LoadFieldMapPBWETL;
      // The two lists differ in which columns are wide and in how the texts are cut, so each is
      // written out whole.
      if (maps)
        s.listColumns = {{"SEQ", 10, "SEQ", listText},
                         {" File Date ", 1300, "MPDATE", listDate, true},
                         {" Architect / Engineer ", 3400, "MPORIGINATOR", listText},
                         {" Map Name ", 3400, "MPDOC", listText},
                         {" Status ", 1300, "MPRES", listText}};
      else
        s.listColumns = {{"SEQ", 10, "SEQ", listText},
                         {" Date ", 1300, "WDATE", listDate, true},
                         {" Permit ", 1400, "WPERMIT", listText},
                         {" Action ", 3400, "WNOTES", listCut35},
                         {" Expl ", 3400, "WEXPL", listCut35}};
      c.dateField = maps ? QStringLiteral("MPDATE") : QStringLiteral("WDATE");
      // Needed by every kind, because LoadFormsList() reads it on each activation whether or not
      // the box is shown.
      c.formsListFile = maps ? QStringLiteral("mforms.txt") : QStringLiteral("sforms.txt");
      // Text10 then holds the liber and Text11 its page.
      c.liberBoxes = maps;
      // Creates Combo9, Label9 and the Ctrl+G shortcut, which the other kinds do not have.
      c.gisProviders = !maps;
      c.libraryShown = maps;
      if (!maps) c.requiredLine = QStringLiteral("-- Permit #");
      c.projectCaption = maps ? QStringLiteral("Maps for project:") : QStringLiteral("Wetland Permits for project:");
      c.exitCaption = maps ? QStringLiteral(" Exit Maps ") : QStringLiteral(" Exit Wetlands ");
      s.quitCaption = maps ? QStringLiteral("&Exit Maps") : QStringLiteral("&Exit Wetlands");
      c.docLabel = maps ? QStringLiteral("Map Name:") : QStringLiteral("Permit #:");
      c.dateLabel = maps ? QStringLiteral("File Date:") : QStringLiteral("Date:");
      c.originatorLabel = maps ? QStringLiteral("Architect / Engineer:") : QStringLiteral("Originator:");
      c.toLabel = maps ? QStringLiteral("Version / Revision:") : QStringLiteral("Contact:");
      c.addressLabel = maps ? QStringLiteral("Contact Address / Location:") : QStringLiteral("Contact Address:");
      c.notesLabel = maps ? QStringLiteral("Remarks / Notes:") : QStringLiteral("Action:");
      c.responseLabel = maps ? QStringLiteral("Status:") : QStringLiteral("Status / Explanation:");
      break;
    }
  }
  addReviewPrinting(s, kind);
  return c;
}

// ---------------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------------
ReviewForm::ReviewForm(ReviewConfig config, QWidget* parent)
    : RecordForm(
          [&config] {
            // A copy, made while `config` is still whole: the base is built before m_cfg, which
            // takes `config` by move afterwards. The hooks read m_cfg only when they run, so none
            // of them may run before the constructor's body.
            RecordFormDescriptor s = config.form;
            // The cast holds because these hooks are set only here, for a form that is a
            // ReviewForm.
            auto self = [](RecordForm* f) { return static_cast<ReviewForm*>(f); };
            s.buildDetail = [self](RecordForm* f, QWidget* d) { self(f)->buildReviewDetail(d); };
            s.afterShow = [self](RecordForm* f) { self(f)->showReviewValues(); };
            s.afterClear = [self](RecordForm* f) { self(f)->clearReviewValues(); };
            s.beforeStore = [self](RecordForm* f) { self(f)->storeReviewValues(); };
            s.validateRecord = [self](RecordForm* f) { self(f)->ValidateRecord(); };
            s.onActivate = [self](RecordForm* f) { self(f)->onReviewActivate(); };
            if (!config.originatorPreset.isEmpty())
              s.afterNew = [self](RecordForm* f) { self(f)->Text3->setText(self(f)->m_cfg.originatorPreset); };
            // After this hook the focus goes back to the list; only the kind with GIS providers
            // needs it.
            if (config.gisProviders) s.afterThermo = [self](RecordForm* f) { self(f)->ListView3->setFocus(); };
            return s;
          }(),
          parent),
      m_cfg(std::move(config)) {
  // The calls below depend on this order: arrangeStandardControls() raises Check1 and
  // ApplyFieldWidths() walks the line boxes, so the boxes must have been made by then.
  completeDetail();
  arrangeStandardControls();
  ApplyFieldWidths();
  printMode = 0;
  // Set before BindRecordset(), after which isOpen() tells whether the table could be opened.
  currentDatabase = dataFolder + QLatin1Char('/') + m_desc.databaseFile;
  BindRecordset();
  // A table that did not open is only noted here; the window is still built in full.
  m_loadFailed = !datPrimaryRS.isOpen();
  norm();
}

ReviewForm::~ReviewForm() = default;

// Runs once, through the buildDetail hook. Object names matter as much as the members: widthOf()
// finds a box's column by its name, and some labels are looked up again by theirs.
void ReviewForm::buildReviewDetail(QWidget* d) {
  const ReviewConfig& c = m_cfg;
  place(d, 0, 0, c.form.width, c.form.height);
  // The panel is as large as the window; lowered, it leaves the controls beside it in the same
  // parent on top.
  d->lower();
  // Takes the top of the box it belongs to and goes 240 above it: for a box at 3450 the caption
  // runs from 3210 to 3435.
  auto caption = [d](const char* name, const QString& text, int left, int top, int width = 4890) {
    return dialogkit::label(d, name, text, left, top - 240, width, 225);
  };
  auto line = [d](const char* name, const QString& tip, int left, int top, int width) {
    QLineEdit* e = dialogkit::textBox(d, name, tip, left, top, width, 330);
    return e;
  };
  auto memo = [d](const char* name, const QString& tip, int left, int top) {
    QPlainTextEdit* m = dialogkit::memo(d, name, left, top, 4890, 885);
    m->setToolTip(tip);
    return m;
  };

  // The wetland window's caption is longer than the others: the project text moves on.
  Label25 = dialogkit::label(d, "Label25", c.projectCaption, 75, 210, 1900, 300);
  // The measured pixels plus 4 to spare, times 15, but not less than 1900: a text of 140 pixels
  // gives 144 * 15 = 2160.
  const int captionWidth = qMax(1900, (Label25->fontMetrics().horizontalAdvance(c.projectCaption) + 4) * 15);
  Label25->setFixedWidth(dialogkit::px(captionWidth));
  // With a caption of 2160 the project text starts at 75 + 2160 + 60 = 2295. Its right end stays
  // at 7620, short of the case number, so a longer caption leaves it less room.
  const int projectLeft = qMax(2025, 75 + captionWidth + 60);
  Label32 = dialogkit::label(d, "Label32", QString(), projectLeft, 210, 7620 - projectLeft, 300);
  Label33 = dialogkit::label(d, "Label33", QStringLiteral("Case #"), 7710, 225, 780, 300);
  Label78 = dialogkit::label(d, "Label78", QString(), 8550, 225, 1590, 300);
  QFont bold = Label32->font();
  bold.setBold(true);
  Label32->setFont(bold);
  Label78->setFont(bold);

  caption("Label97", c.docLabel, 120, 3450);
  // The only box that ValidateRecord() requires to be filled.
  Text2 = line("Text2",
               c.kind == ReviewKind::Wetlands ? QStringLiteral(" Enter the permit number ")
                                              : QStringLiteral(" Enter sent document name here "),
               120, 3450, 4890);
  caption("Label7", c.originatorLabel, 120, 4155);
  Text3 = line("Text3", QStringLiteral(" Enter who sent the document "), 120, 4155, 4890);
  caption("Label4", c.toLabel, 120, 4830);
  Text5 = line("Text5", QStringLiteral(" To whom the document was sent "), 120, 4830, 4890);
  caption("Label5", c.addressLabel, 120, 5400, 6435);
  Text8 = line("Text8", QStringLiteral(" Destination address"), 120, 5400, 6435);
  caption("Label8", QStringLiteral("Contact Phone:"), 8025, 5460, 2145);
  Text9 = line("Text9", QStringLiteral(" Contact Phone Number "), 8025, 5460, 2145);
  caption("Label3", c.notesLabel, 120, 6075, 4875);
  // Text7 and Text4 take several lines, so they are not among lineBoxes() and get no maximum
  // length; clearReviewValues() clears them separately.
  Text7 = memo("Text7", QStringLiteral(" Comments related to this document "), 120, 6075);
  caption("Label2", c.responseLabel, 5280, 6045);
  Text4 = memo("Text4", QStringLiteral(" The response from the agency / authority "), 5280, 6045);

  caption("Label98", c.dateLabel, 5280, 4170, 1800);
  DTPicker3 = new DateBox(d);
  DTPicker3->setObjectName(QStringLiteral("DTPicker3"));
  DTPicker3->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
  DTPicker3->setCalendarPopup(true);
  DTPicker3->setToolTip(QStringLiteral(" Sent date "));
  place(DTPicker3, 5280, 4170, 1695, 330);

  // The response date is a box of its own that the calendar button beside it fills.
  caption("Label1", QStringLiteral("Response Date:"), 5280, 4830, 1800);
  // Made for every kind and placed again below, since its use depends on the kind: response date,
  // liber, or hidden for wetlands.
  Text10 = line("Text10", QStringLiteral(" If they responded, response date "), 5280, 4830, 1335);
  // Set to null first, because neither branch below creates all three and wetlands create none.
  Text11 = nullptr;
  DTPicker1 = nullptr;
  DTPicker1Calendar = nullptr;
  if (c.responseDatePicker) {
    place(Text10, 5280, 4830, 1335, 330);
    DTPicker1 = new QToolButton(d);
    DTPicker1->setObjectName(QStringLiteral("DTPicker1"));
    DTPicker1->setArrowType(Qt::DownArrow);
    DTPicker1->setPopupMode(QToolButton::InstantPopup);
    DTPicker1->setToolTip(QStringLiteral(" Pick the response date "));
    place(DTPicker1, 6615, 4830, 285, 330);
    auto* menu = new QMenu(DTPicker1);
    DTPicker1Calendar = new QCalendarWidget(menu);
    DTPicker1Calendar->setObjectName(QStringLiteral("DTPicker1Calendar"));
    DTPicker1Calendar->setSelectedDate(Today());
    // A menu can hold a widget only through such an action. The menu is a child of the button, so
    // the calendar goes when the button does.
    auto* holder = new QWidgetAction(menu);
    holder->setDefaultWidget(DTPicker1Calendar);
    menu->addAction(holder);
    DTPicker1->setMenu(menu);
    // The menu is closed by hand, since a click inside an embedded widget does not close it.
    connect(DTPicker1Calendar, &QCalendarWidget::clicked, this, [this, menu](const QDate& date) {
      DTPicker1_Change(date);
      menu->close();
    });
  } else if (c.liberBoxes) {
    // Found by name because caption() keeps no pointer to the labels it makes.
    findChild<QLabel*>(QStringLiteral("Label1"))->setText(QStringLiteral("Liber:"));
    Text10->setToolTip(QStringLiteral(" Liber of the map's recording "));
    place(Text10, 5280, 4830, 1695, 330);
    caption("Label11", QStringLiteral("Liber Page:"), 7140, 4830, 1200);
    Text11 = line("Text11", QStringLiteral(" Page of the liber "), 7140, 4830, 1200);
  }
  // The boxes are hidden, not left out, so lineBoxes() still clears and limits them, with the
  // fallback widths of widthOf() where no column names them.
  if (c.kind == ReviewKind::Wetlands) {
    // Kept from the maps form but carrying nothing here.
    for (const char* n : {"Text3", "Label7", "Text10", "Label1"})
      d->findChild<QWidget*>(QString::fromLatin1(n))->hide();
  }

  // A child of `central` and not of the panel, because it lies on the coloured band that
  // arrangeStandardControls() places; there it is raised above the band.
  Check1 = new QCheckBox(QStringLiteral("Completed / No Further Review"), central);
  Check1->setObjectName(QStringLiteral("Check1"));
  place(Check1, 7515, 2865, 2790, 300);

  Label6 = dialogkit::label(d, "Label6", QStringLiteral("Forms Repository:"), 5280, 3210, 4890, 225);
  Combo1 = new QComboBox(d);
  Combo1->setObjectName(QStringLiteral("Combo1"));
  Combo1->setEditable(true);
  Combo1->lineEdit()->setReadOnly(true);
  Combo1->setToolTip(QStringLiteral(" Blank forms and reference documents "));
  place(Combo1, 5280, 3450, 4890, 330);
  Combo1->setEditText(QStringLiteral("<none>"));
  // `activated` comes only from the user's choice, so refilling the box in LoadFormsList() opens
  // no form.
  connect(Combo1, qOverload<int>(&QComboBox::activated), this, &ReviewForm::Combo1_Click);
  // Hidden, the box still exists, and LoadFormsList() may fill it without a test.
  Label6->setVisible(c.formsListShown);
  Combo1->setVisible(c.formsListShown);

  Label9 = nullptr;
  Combo9 = nullptr;
  if (c.gisProviders) {
    // Where the hidden forms list would be: the providers take its place once loaded.
    Label9 = dialogkit::label(d, "Label9", QStringLiteral("GIS Provider:"), 5280, 3210, 4890, 225);
    Combo9 = new QComboBox(d);
    Combo9->setObjectName(QStringLiteral("Combo9"));
    Combo9->setEditable(true);
    Combo9->lineEdit()->setReadOnly(true);
    place(Combo9, 5280, 3450, 4890, 330);
    Combo9->setEditText(QStringLiteral("<select GIS provider>"));
    // Both start hidden; LoadGISLinks() shows the label once providers have been loaded.
    Label9->hide();
    Combo9->hide();
    connect(Combo9, qOverload<int>(&QComboBox::activated), this, &ReviewForm::Combo9_Click);
    connect(new QShortcut(QKeySequence(QStringLiteral("Ctrl+G")), this), &QShortcut::activated, this,
            &ReviewForm::LoadGISLinks);
  }

  mexit = dialogkit::button(d, "mexit", c.exitCaption, QStringLiteral(" Exit"), c.exitPlace.x(), c.exitPlace.y(),
                            c.exitPlace.width(), c.exitPlace.height());
  // The same path as closing the window from its title bar, so both ways out are handled alike.
  connect(mexit, &TulnXPButton::Click, this, &QWidget::close);
}

// The record form's buttons in this window's places: the list on top, the bottom bar
// with the commands and the counter, the tool strip on the right.
void ReviewForm::arrangeStandardControls() {
  const ReviewConfig& c = m_cfg;
  place(ListView3, 120, 570, 10020, 2250);
  ListView3->show();
  // The list keeps the table's order, so that line k is row k.
  ListView3->header()->setSectionsClickable(false);
  ListView3->header()->setSectionsMovable(false);

  // A plain colour band under the list: the picture is taken away so that only the style's colour
  // shows.
  place(Image4, 120, 2820, 9720, 330);
  Image4->setPixmap(QPixmap());
  Image4->setStyleSheet(QStringLiteral("background-color: #b00000;"));
  place(Label14, 630, 2850, 3000, 300);
  Label14->setStyleSheet(QStringLiteral("color: white; font-weight: bold;"));
  // This label and Check1 lie within the band, which runs from 2820 to 3150, and would be covered
  // by it if it were on top.
  Label14->raise();
  Check1->raise();

  place(Frame3, 105, 7005, 10230, 690);
  struct Spot {
    TulnXPButton* button;
    int left, width;
  };
  // Left and width inside Frame3; top and height are the same for all. IMovePrev ends at 3030 and
  // IMoveNext starts at 5340, which leaves room for the counter Label40 from 3060 to 5310.
  const Spot bar[] = {
      {INew, 120, 900},       {IAdd, 1080, 900},      {IMoveFirst, 2100, 450}, {IMovePrev, 2580, 450},
      {IMoveNext, 5340, 450}, {IMoveLast, 5820, 450}, {IEdit, 6420, 900},      {ISave, 7380, 900},
      {recinfod, 8340, 660},  {ICancel, 9060, 1050},
  };
  for (const Spot& s : bar) {
    // setParent() hides a widget and moves it to the corner of its new parent, so placing and
    // showing must follow it.
    s.button->setParent(Frame3);
    place(s.button, s.left, 180, s.width, 390);
    s.button->show();
  }
  Label40->setParent(Frame3);
  place(Label40, 3060, 240, 2250, 300);
  Label40->show();

  place(Frame17, 10305, -75, 750, 7770);
  place(iPrint, c.printPlace.x(), c.printPlace.y(), 555, 555);
  place(IDoc, 120, 1335, 555, 555);
  place(IPic, c.picturesPlace.x(), c.picturesPlace.y(), 555, 555);
  IDoc->setVisible(c.libraryShown);
  IPic->setVisible(c.libraryShown);
  iReset->setParent(Frame17);
  place(iReset, 120, 2715, 555, 555);
  iReset->hide();
  // RecordForm brings these buttons along, and this layout has no place for them.
  for (TulnXPButton* b : {iBrowse, iNote, ILocate}) b->hide();
}


// ---------------------------------------------------------------------------------
// Boxes and the row
// ---------------------------------------------------------------------------------
QList<QLineEdit*> ReviewForm::lineBoxes() const {
  // Clearing, width limits and showing all go through this list, so a new single-line box has to
  // be added here. Text11 is null except for maps, hence the test.
  QList<QLineEdit*> boxes;
  for (QLineEdit* e : {Text2, Text3, Text5, Text8, Text9, Text10, Text11})
    if (e) boxes << e;
  return boxes;
}

int ReviewForm::widthOf(const QWidget* box) const {
  // The first entry that names the box decides, even with a width of 0; the fallbacks are reached
  // only when no entry names it. A result of 0 means no known limit.
  for (const FieldEntry& e : fieldMap().entries())
    if (e.control == box->objectName()) return e.width;
  // Boxes that carry no column here still take no more than their column elsewhere.
  if (box == Text3) return 40;
  // Enough for "mm/dd/yyyy", which takes 10 characters.
  if (box == Text10) return 12;
  return 0;
}

void ReviewForm::ApplyFieldWidths() {
  for (QLineEdit* e : lineBoxes()) {
    const int width = widthOf(e);
    // 32767 is Qt's own default limit for a line edit, so an unknown width leaves the box as good
    // as unlimited.
    e->setMaxLength(width > 0 ? width : 32767);
  }
}

// Runs through the afterClear hook. It also sets the limits back, because showReviewValues() may
// have raised one for a long stored text, and the next entry could then outgrow its column.
void ReviewForm::clearReviewValues() {
  for (QLineEdit* e : lineBoxes()) e->clear();
  Text4->clear();
  Text7->clear();
  ApplyFieldWidths();
  if (DTPicker1Calendar) DTPicker1Calendar->setSelectedDate(Today());
}

void ReviewForm::showReviewValues() {
  // A stored text longer than its box is shown whole; typing stays within the width.
  for (QLineEdit* e : lineBoxes()) {
    const int width = widthOf(e);
    // In a box 40 wide, a stored text of 45 characters raises the limit to 45, while one of 10
    // leaves it at 40.
    e->setMaxLength(qMax(width > 0 ? width : 32767, int(e->text().size())));
  }
  const QDate date = datPrimaryRS.value(m_cfg.dateField).toDate();
  if (date.isValid()) {
    // Showing a row must not look like an edit, so the box's signals are held back until the end
    // of this block.
    const QSignalBlocker quiet(DTPicker3);
    DTPicker3->setDate(date);
  }
  // In the maps window Text10 holds a liber, which must not be read as a date, hence the switch.
  if (m_cfg.responseDatePicker) {
    // A response date that reads as a date is shown as the picker would write it; any
    // other text stays as it was stored, the picker at today.
    const QString stored = Text10->text().trimmed();
    const QDate response = ParseDate(stored);
    // A day or month of one digit gains its leading zero here. setSelectedDate() does not emit
    // `clicked`, so DTPicker1_Change() does not run.
    if (!stored.isEmpty() && response.isValid()) {
      DTPicker1Calendar->setSelectedDate(response);
      Text10->setText(response.toString(QStringLiteral("MM/dd/yyyy")));
    }
  }
}

void ReviewForm::storeReviewValues() {
  // The case is the one the window is bound to, whatever the case window shows now.
  datPrimaryRS.setValue(m_desc.caseField, windowCase().trimmed());
  datPrimaryRS.setValue(m_desc.statusField, QStringLiteral("A"));
  // Only the SEQRA configuration names this field; the test keeps the other kinds from setting a
  // column without a name.
  if (!m_cfg.caseStatusField.isEmpty()) datPrimaryRS.setValue(m_cfg.caseStatusField, QStringLiteral(""));
  // Written on each store, whether or not the user changed it, since the date box is filled and
  // stored by this class.
  datPrimaryRS.setValue(m_cfg.dateField, DTPicker3->date());
}

// Answers through dialogAnswer: true means that something is missing and the user has been told.
// It is reset first, so that an earlier answer does not linger.
void ReviewForm::ValidateRecord() {
  dialogAnswer = false;
  QString missing;
  if (Text2->text().trimmed().isEmpty()) {
    // Lines are gathered, so one message could name several boxes; Text2 is the one checked. For
    // wetlands the line reads "-- Permit #".
    missing += m_cfg.requiredLine + crlf();
    dialogAnswer = true;
  }
  if (dialogAnswer)
    response = MsgBox(QStringLiteral("Missing: ") + missing + crlf() + QStringLiteral("Please ensure required") +
                          crlf() + QStringLiteral("fields are filled in correctly."),
                      vb::vbOKOnly | vb::vbCritical, QStringLiteral(" Missing Information"));
}

void ReviewForm::DTPicker1_Change(const QDate& date) {
  // A disabled Text10 cannot be typed into, and the calendar must not get round that.
  if (!date.isValid() || !Text10->isEnabled()) return;
  Text10->setText(date.toString(QStringLiteral("MM/dd/yyyy")));
}

// ---------------------------------------------------------------------------------
// Activation, forms list, GIS providers
// ---------------------------------------------------------------------------------
void ReviewForm::onReviewActivate() {
  // Done on every activation, so the label follows the case window. When that window is not found,
  // the label keeps its text.
  if (QWidget* caseWindow = FindWindow(QStringLiteral("ZPermits")))
    Label32->setText(controlText(caseWindow->findChild<QWidget*>(QStringLiteral("Text1(69)"))).trimmed());
  LoadFormsList();
}

void ReviewForm::LoadFormsList() {
  // Emptied first, or the names would pile up with each activation.
  Combo1->clear();
  const FormsList list = ReadFormsList(formsFolder + QLatin1Char('/') + m_cfg.formsListFile);
  Combo1->addItems(list.names);
  // Set after the items, because the first item added to an empty box becomes current and would
  // replace this text.
  Combo1->setEditText(list.found ? QStringLiteral("<Select>") : QStringLiteral("<None>"));
}

void ReviewForm::Combo1_Click(int index) {
  const QString path = FormsListFilePath(index);
  if (path.isEmpty()) {
    // The box counts from 0 and formsListFiles from 1: the first line reads element 1, the
    // twentieth element 20. The range is tested before the element is read, and an entry without a
    // file name gives no message.
    if (index >= 0 && index < 20 && !formsListFiles[index + 1].isEmpty())
      MsgBox(QStringLiteral("The form ") + formsListFiles[index + 1] +
                 QStringLiteral(" is not in the forms folder and is not opened."),
             vb::vbOKOnly | vb::vbExclamation, QStringLiteral(" Forms Repository"));
    return;
  }
  if (FileExists(path)) OpenWithBrowser(path);
}

void ReviewForm::LoadGISLinks() {
  // Tested from left to right: the box exists only for wetlands, the user must be an
  // administrator, and only then are the providers loaded. The label appears when all three hold.
  if (Combo9 && isAdmin && LoadGisProviders(Combo9)) Label9->show();
}

void ReviewForm::Combo9_Click(int index) { OpenGisProvider(index); }

// ---------------------------------------------------------------------------------
// Menus
// ---------------------------------------------------------------------------------
