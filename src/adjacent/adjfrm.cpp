/*
 * Builds the window that lists and edits the adjacent parcels of one case on top of the general
 * RecordForm. adjacentDescriptor describes the table, list and captions, and the constructor adds
 * the callbacks through which the base form reaches this class to build, show, check and store a
 * record. A parcel's key lives in the key boxes while it is edited; mdb::MakeSBL reads it from
 * there for storing and for lookups. The automatic search is handed to Surrounding with a key and
 * the case, and writes its rows itself. Clearing, lookups and the search do not start while busy()
 * holds.
 */
#include "adjacent/adjfrm.h"

#include "adjacent/Surrounding.h"
#include "adjacent/remconfirm.h"
#include "cases/FormRegistry.h"
#include "common/mainfrm.h"
#include "common/roleguard.h"
#include "common/msgbox.h"
#include "common/services.h"
#include "controls/TulnXPButton.h"
#include "dialogs/TaskFrm.h"
#include "dialogs/browse.h"
#include "dialogs/dialogkit.h"
#include "dialogs/frmAbout.h"
#include "parcels/adloc.h"
#include "parcels/mdb.h"
#include "parcels/rps.h"
#include "parcels/rpsloc.h"
#include "parcels/sblloc.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTreeView>

using dialogkit::place;

namespace {
QString crlf() { return QStringLiteral("\r\n"); }

QLabel* caption(QWidget* parent, const QString& text, int left, int top, int width) {
  QLabel* l = dialogkit::label(parent, text, left, top, width, 285);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return l;
}
}  // namespace

// Ties the ADJ columns to the controls: a name in the last place is the control, and the 7 of
// ALOCN1 is the box Text1(7). STATUS, ASBLF and ASBLS have neither, so beforeStore in the
// constructor sets them.
FieldMap LoadFieldMapADJ() {
  FieldMap map({{"SEQ", 0, -1},
                {"ACASE", 0, 20},
                {"STATUS", 0, 1},
                {"ASBLF", 0, 40},
                {"ASBLS", 0, 30},
                {"AASSOC", 0, 30, "Text5"},
                {"ALOCN1", 7, 80},
                {"AMAILING", 0, 80, "Text8"},
                {"AGISLINKR", 0, 24},  // shown in Text2 by the window; never read back
                {"ANOTES", 0, 0, "Text7"},
                {"EXTRA1", 0, 30},
                {"BYUSER", 0, 20},
                {"TSTAMP", 0, 8},
                {"WPHONE", 0, 14, "Text9"}});
  map.publish();
  return map;
}

// Plain data only, without a window: the constructor calls this before its base form exists and
// adds the callbacks to the result.
RecordFormDescriptor adjfrm::adjacentDescriptor() {
  RecordFormDescriptor s;
  s.objectName = QStringLiteral("adjfrm");
  s.caption = QStringLiteral("  Adjacent Parcels ");
  s.windowCode = kAdjacentWindow;
  s.libraryCode = QStringLiteral("14");
  s.helpTopic = 740;
  s.ownButton = QStringLiteral("iAdjacents");
  s.projectLabel = QStringLiteral("Label32");
  s.caseLabel = QStringLiteral("Label78");
  s.databaseFile = QStringLiteral("pbadj.mdb");
  s.table = QStringLiteral("ADJ");
  s.keyField = QStringLiteral("SEQ");
  s.caseField = QStringLiteral("ACASE");
  // The rows in the order they were added, not as the (ACASE, ASBLF) index would give them.
  s.orderBy = QStringLiteral("SEQ");
  s.statusField = QStringLiteral("STATUS");
  s.loadFieldMap = LoadFieldMapADJ;
  s.boxCount = 7;
  // These are the object names given in buildAdjacentDetail; a control renamed there has to be
  // renamed here too.
  s.inputControls = {"Text5", "Text7", "Text8", "Text9", "Check2", "finda", "iSBLLoc", "image6"};
  s.listColumns = {{"SEQ", 10, "SEQ", listText},
                   {" SBL ", 1400, "ASBLS", listText},
                   {" Location ", 3000, "ALOCN1", listText},
                   {" Contact ", 3000, "AASSOC", listText},
                   {" Mailing ", 3400, "AMAILING", listText}};
  s.itemTextField = QStringLiteral("SEQ");
  s.width = 11085;
  s.height = 7770;
  // Also the top of the whole command bar in arrangeStandardControls. With its height of 390 the
  // bar ends at 7590, inside the window height of 7770.
  s.deleteTopWhenEmpty = 7200;
  s.setsActiveFormCode = true;
  s.duplicateTitle = QStringLiteral(" Duplicate Record");
  s.duplicateText = QStringLiteral("The record number entered already exists.") + crlf() +
                    QStringLiteral("You cannot change this record to a number already used.");
  s.removeForEveryWriter = true;
  s.printTip = QStringLiteral(" Print Current Permit ");
  s.deleteCaption = QStringLiteral("Remove");
  s.deleteTip = QStringLiteral(" Remove the highlighted parcel from the list ");
  s.quitCaption = QStringLiteral("&Exit Adjacents");
  s.captions = {
      {"recinfod", "Record Info"}, {"iPrint", "Print"}, {"IDoc", "Docs"}, {"IPic", "Pics"}, {"iReset", "Reread"}};
  s.receiptEntry = RecordFormDescriptor::ReceiptEntry::Listed;  // no command here
  s.recordOnlyFileMenu = true;
  s.separatorBeforePrint = false;
  s.confirmsVoid = false;
  return s;
}

adjfrm::adjfrm()
    : RecordForm([] {
        // Runs before the base form is constructed, so no member may be used here. For the same
        // reason the callbacks capture nothing and cast the form they are given when they are
        // called.
        RecordFormDescriptor s = adjacentDescriptor();
        s.buildDetail = [](RecordForm* f, QWidget* d) { static_cast<adjfrm*>(f)->buildAdjacentDetail(d); };
        s.afterShow = [](RecordForm* f) { static_cast<adjfrm*>(f)->showAdjacentValues(); };
        s.afterClear = [](RecordForm* f) {
          auto* w = static_cast<adjfrm*>(f);
          for (QLineEdit* e : {w->Text5, w->Text8, w->Text9}) e->clear();
          w->Text7->clear();
        };
        s.validateRecord = [](RecordForm* f) { static_cast<adjfrm*>(f)->ValidateRecord(); };
        s.beforeStore = [](RecordForm* f) {
          // The row's parcel is the key in the boxes, in both forms; a store makes it current.
          const QString key = mdb::MakeSBL(f);
          f->datPrimaryRS.setValue(QStringLiteral("STATUS"), QStringLiteral("A"));
          f->datPrimaryRS.setValue(QStringLiteral("ASBLF"), key);
          f->datPrimaryRS.setValue(QStringLiteral("ASBLS"), mdb::mysbl2SBL(key));
        };
        s.addOntoExisting = [](RecordForm* f) { return static_cast<adjfrm*>(f)->rewriteListedParcel(); };
        s.confirmRemoval = [](RecordForm*) { return remconfirm::confirm(); };
        s.onActivate = [](RecordForm* f) { static_cast<adjfrm*>(f)->onActivation(); };
        s.afterRequeryEmpty = [](RecordForm* f) { static_cast<adjfrm*>(f)->afterEmptyRequery(); };
        addOwnerPrinting(s);
        return s;
      }()) {
  // The order matters: ApplyFieldWidths needs the boxes made by buildAdjacentDetail, and
  // afterEmptyRequery asks whether the record set is open, so it follows BindRecordset. It comes
  // last so that the buttons it disables stay disabled.
  completeDetail();
  arrangeStandardControls();
  ApplyFieldWidths();
  printMode = 0;
  BindRecordset();
  norm();
  afterEmptyRequery();
}

// ---------------------------------------------------------------------------------
// Layout
// ---------------------------------------------------------------------------------
void adjfrm::buildAdjacentDetail(QWidget* d) {
  place(d, 0, 0, m_desc.width, m_desc.height);
  Label25 = dialogkit::label(d, "Label25", QStringLiteral("Adjacents for project:"), 120, 90, 1800, 285);
  Label32 = dialogkit::label(d, "Label32", QString(), 1950, 90, 5700, 285);
  QFont bold = Label32->font();
  bold.setBold(true);
  Label32->setFont(bold);
  Label33 = dialogkit::label(d, "Label33", QStringLiteral("Case #"), 7900, 90, 700, 285);
  Label78 = dialogkit::label(d, "Label78", QString(), 8640, 90, 1500, 285);
  Label78->setFont(bold);

  dialogkit::keyBoxes(d, 120, 3210, QStringLiteral("Section    Block       Lot"));
  image6 = dialogkit::button(d, "image6", QStringLiteral("Tax Roll"), QStringLiteral(" Fill from the tax roll "), 3870,
                             3210, 900, 330);
  Image7 = dialogkit::button(d, "Image7", QStringLiteral("GPS"), QStringLiteral(" Coordinates and web map "), 4830,
                             3210, 700, 330);
  dialogkit::label(d, QStringLiteral("Property Location:"), 5700, 2970);
  // No member keeps this box; the other methods reach it as box(7).
  auto* location = dialogkit::textBox(d, "Text1(7)", QStringLiteral(" Site Location"), 5700, 3210, 4440, 330, 80);
  Q_UNUSED(location);

  iSBLLoc = dialogkit::button(d, "iSBLLoc", QStringLiteral("SBL Locator"), QStringLiteral(" Find specific SBL "), 120,
                              3690, 1560, 360);
  finda = dialogkit::button(d, "finda", QStringLiteral("Address Locator"), QStringLiteral(" Find Specific Address  "),
                            1740, 3690, 1560, 360);
  iClear = dialogkit::button(d, "iClear", QStringLiteral("Clear List"), QStringLiteral(" Clear the current list "),
                             3360, 3690, 1560, 360);
  iAuto = dialogkit::button(d, "iAuto", QStringLiteral("Auto Calculate "),
                            QStringLiteral(" Find Adjacents Automatically   "), 4980, 3690, 1560, 360);

  caption(d, QStringLiteral(" Contact:"), 120, 4200, 1260);
  Text5 = dialogkit::textBox(d, "Text5", QStringLiteral(" To whom the document was sent "), 1440, 4170, 4200, 330, 30);
  caption(d, QStringLiteral("Contact Phone:"), 5700, 4200, 1380);
  Text9 = dialogkit::textBox(d, "Text9", QStringLiteral(" Contact Phone Number "), 7140, 4170, 1800, 330, 14);
  Check2 = new QCheckBox(QStringLiteral("Same as property Location"), d);
  Check2->setObjectName(QStringLiteral("Check2"));
  place(Check2, 1440, 4560, 3000, 285);
  caption(d, QStringLiteral("Mailing Address:"), 120, 4920, 1260);
  Text8 = dialogkit::textBox(d, "Text8", QStringLiteral(" Destination address"), 1440, 4890, 6960, 330, 80);
  mexit =
      dialogkit::button(d, "mexit", QStringLiteral(" Exit Adjacents"), QStringLiteral(" Exit"), 8520, 4860, 1620, 390);

  dialogkit::label(d, QStringLiteral("Remarks / Notes:"), 120, 5310);
  Text7 = dialogkit::memo(d, "Text7", 120, 5550, 10020, 1380);
  Text7->setToolTip(QStringLiteral(" Comments related to this parcel "));
  // Only shows the row's GIS link; out of sight, as the position is handled by Image7.
  Text2 = dialogkit::textBox(d, "Text2", QString(), 0, m_desc.height + 600, 1200, 330);
  Text2->hide();

  // clicked comes from the user only, unlike toggled, so a tick set by code does not overwrite the
  // mailing address.
  connect(Check2, &QCheckBox::clicked, this, &adjfrm::Check2_Click);
  connect(iClear, &TulnXPButton::Click, this, &adjfrm::iClear_Click);
  connect(iAuto, &TulnXPButton::Click, this, &adjfrm::iAuto_Click);
  connect(finda, &TulnXPButton::Click, this, &adjfrm::finda_Click);
  connect(iSBLLoc, &TulnXPButton::Click, this, &adjfrm::iSBLLoc_Click);
  connect(image6, &TulnXPButton::Click, this, &adjfrm::image6_Click);
  connect(Image7, &TulnXPButton::Click, this, &adjfrm::Image7_Click);
  connect(mexit, &TulnXPButton::Click, this, &QWidget::close);
}

// The record form's own controls go where this window has them: the list under the
// title line, one bar of commands along the bottom, a narrow strip on the right.
void adjfrm::arrangeStandardControls() {
  place(ListView3, 120, 420, 10020, 2475);
  ListView3->show();
  ListView3->raise();

  struct Cmd {
    QWidget* w;
    int width;
  };
  const Cmd bar[] = {{INew, 780},      {IAdd, 780},     {iDelete, 900},   {IMoveFirst, 480},
                     {IMovePrev, 480}, {Label40, 1860}, {IMoveNext, 480}, {IMoveLast, 480},
                     {IEdit, 780},     {ISave, 780},    {recinfod, 1140}, {ICancel, 900}};
  // Each control starts 30 after the end of the one before: INew at 120, IAdd at 930, iDelete at
  // 1740. The last ends at 10290 of the window's 11085, which is the room left for a wider or
  // further button.
  int left = 120;
  for (const Cmd& c : bar) {
    // Changing a widget's parent hides it, so show() has to come after this.
    c.w->setParent(central);
    place(c.w, left, m_desc.deleteTopWhenEmpty, c.width, 390);
    c.w->show();
    left += c.width + 30;
  }
  iDelete->setFocusPolicy(Qt::StrongFocus);

  // The strip starts at 10260, clear of the list that ends at 10140. The four buttons stand at
  // 420, 960, 1500 and 2040.
  int top = 420;
  for (TulnXPButton* b : {iPrint, IDoc, IPic, iReset}) {
    b->setParent(central);
    place(b, 10260, top, 720, 480);
    b->show();
    top += 540;
  }
  // What this window does not have of the record form.
  for (QWidget* w : std::initializer_list<QWidget*>{Frame3, Frame17, ILocate, iBrowse, iNote}) w->hide();
  place(Label14, 5700, 4470, 2700, 390);
  place(Image4, 8500, 4440, 420, 420);
}

// The same limits appear in the textBox calls and in the field map; a column that changes width
// needs all three changed.
void adjfrm::ApplyFieldWidths() {
  Text5->setMaxLength(30);
  Text8->setMaxLength(80);
  Text9->setMaxLength(14);
}

// ---------------------------------------------------------------------------------
// Showing, activation, the state of a missing file
// ---------------------------------------------------------------------------------
void adjfrm::showAdjacentValues() {
  // The field map links no control to ASBLF, so the key boxes are filled here; on a store MakeSBL
  // reads them back.
  mdb::ExtractSBL(this, getdata(QStringLiteral("ASBLF")));
  Text2->setText(getdata(QStringLiteral("AGISLINKR")));
}

void adjfrm::onActivation() {
  postitForChecklist = false;
  currentDatabase = dataFolder + QStringLiteral("/pbadj.mdb");
  afterEmptyRequery();
  // The project is read again at each activation, so an edit in the case window shows up here.
  // Without a case window the label keeps its last text.
  if (QWidget* caseWindow = FindWindow(QStringLiteral("ZPermits")))
    if (auto* project = caseWindow->findChild<QLineEdit*>(QStringLiteral("Text1(69)")))
      Label32->setText(project->text().trimmed());
  // Hiding is not the only bar: iClear_Click and iAuto_Click also refuse a read-only user
  // themselves.
  if (readOnlyUser)
    for (QWidget* w : std::initializer_list<QWidget*>{iDelete, iClear, iAuto}) w->hide();
}

// Despite the name, an open record set without rows changes nothing here; only one that is not
// open disables the buttons. Nothing in this method enables them again.
void adjfrm::afterEmptyRequery() {
  // Without its file the window has nothing to store into: it shows the empty list only.
  if (datPrimaryRS.isOpen()) return;
  for (QWidget* w : std::initializer_list<QWidget*>{INew, iClear, iAuto}) w->setEnabled(false);
}

// ---------------------------------------------------------------------------------
// Entry
// ---------------------------------------------------------------------------------
void adjfrm::ValidateRecord() {
  // The answer is inverted: dialogAnswer True means the record was rejected, False that it may be
  // stored. All gaps are collected first, so the user gets one message for them together.
  dialogAnswer = false;
  QString missing;
  const auto blank = [](const QWidget* w) { return controlText(w).trimmed().isEmpty(); };
  if (blank(box(7))) missing += QStringLiteral("--Property Location") + crlf();
  if (blank(Text5)) missing += QStringLiteral("--Contact Name") + crlf();
  if (blank(Text8)) missing += QStringLiteral("--Contact Mailing Address") + crlf();
  // One blank part makes the whole key count as missing, and it is named once however many parts
  // are blank.
  if (blank(box(2)) || blank(box(3)) || blank(box(4))) missing += QStringLiteral("--S-B-L") + crlf();
  if (missing.isEmpty()) return;
  dialogAnswer = true;
  response = MsgBox(QStringLiteral("Missing: ") + missing + crlf() + QStringLiteral("Please ensure required") + crlf() +
                        QStringLiteral("fields are filled in correctly."),
                    vb::vbOKOnly | vb::vbCritical, QStringLiteral(" Missing Information"));
}

// On True the record set stands on the case's row with this key. False means that the list is
// empty or does not hold the parcel.
bool adjfrm::rewriteListedParcel() {
  // One row per parcel within the case: the case's row of this key takes the input.
  const QString key = mdb::MakeSBL(this);
  if (!datPrimaryRS.moveFirst()) return false;
  return datPrimaryRS.find(QStringLiteral("ASBLF"), key) && datPrimaryRS.hasCurrentRow();
}

// Copies once, at the tick: a later change of the location does not follow, and removing the tick
// leaves the mailing address as it is.
void adjfrm::Check2_Click() {
  if (Check2->isChecked()) Text8->setText(controlText(box(7)));
}

void adjfrm::iClear_Click() {
  if (ReadOnlyUserRefused() || busy() || !datPrimaryRS.isOpen() || datPrimaryRS.recordCount() < 1) return;
  auto connection = datPrimaryRS.connection();
  // Drops a pending edit first, as the row it belongs to is about to be deleted.
  datPrimaryRS.cancelUpdate();
  // Set before events are processed, so that a click arriving during the clearing finds the window
  // busy. It is released only after the list has been reread.
  m_busy = true;
  TaskFrm* wait = TaskFrm::instance();
  wait->Label1->setText(QStringLiteral("Clearing List.."));
  wait->setProgress(0);
  wait->show();
  QApplication::processEvents();
  // One statement: every row of the case goes, or none.
  const bool cleared = connection->execute(QStringLiteral("DELETE FROM ADJ WHERE ACASE = ?"), {m_case});
  // Taken before events run again, since a later statement on this connection could replace the
  // error text.
  const QString why = connection->lastError().text;
  if (TaskFrm* still = TaskFrm::existing()) still->setProgress(TaskFrm::kFullWidth);
  QApplication::processEvents();
  TaskFrm::unload();
  if (!cleared) MsgBox(QStringLiteral("The list could not be cleared.") + crlf() + why, vb::vbOKOnly | vb::vbCritical);
  // Reread after a failure too, so the list shows what the table really holds.
  RequeryRecords();
  norm();
  m_busy = false;
}

// ---------------------------------------------------------------------------------
// Lookups
// ---------------------------------------------------------------------------------
void adjfrm::setPickedParcel(const QString& owner, const QString& mailing, const QString& location) {
  // Fills the boxes only; the record set and the key boxes are not touched.
  Text5->setText(owner);
  Text8->setText(mailing);
  setControlText(box(7), location);
}

void adjfrm::finda_Click() {
  if (!finda->isEnabled() || busy()) return;
  activeFormCode = kAdjacentWindow;
  adloc::instance()->exec();
}

void adjfrm::iSBLLoc_Click() {
  if (!iSBLLoc->isEnabled() || busy()) return;
  activeFormCode = kAdjacentWindow;
  sblloc::instance()->exec();
}

void adjfrm::image6_Click() {
  if (!image6->isEnabled() || busy()) return;
  activeFormCode = kAdjacentWindow;
  // With an incomplete key there is nothing to look up, so the user searches in the rpsloc dialog
  // instead. A complete key is looked up directly, without a dialog.
  if (!mdb::SBLfilled(this)) {
    rpsloc::instance()->exec();
    return;
  }
  // A key the tax roll does not hold leaves the boxes as they are, without a word.
  rps* roll = rps::instance();
  if (roll->RPSSBLExists(mdb::MakeSBL(this))) {
    Text5->setText(roll->box(4)->text());
    setControlText(box(7), roll->box(5)->text());
    Text8->setText(roll->box(6)->text());
  }
  // Comes after the texts are copied, as `roll` must not be used once the form is unloaded.
  rps::unload();
}

void adjfrm::Image7_Click() {
  // The reverse of the other lookups: this one works only while the contact box is locked. The 24
  // is the width of AGISLINKR, and Text2 is set by hand afterwards because the field map does not
  // link it.
  if (Text5->isEnabled() || busy()) return;
  coordinateLookup(QStringLiteral("AGISLINKR"), 24);
  Text2->setText(getdata(QStringLiteral("AGISLINKR")));
}

void adjfrm::iAuto_Click() {
  if (ReadOnlyUserRefused() || busy()) return;
  // The target is the parcel now in the case window's key boxes; the rows go to the
  // case this window shows now, whatever the case window shows later.
  const QWidget* caseWindow = FindWindow(QStringLiteral("ZPermits"));
  // Without a case window the key is empty; the search window still opens, but its Continue stops
  // at "Invalid SBL".
  const QString key = caseWindow ? mdb::MakeSBL(caseWindow) : QString();
  // show() does not wait, so the search gets its own copy of key and case before it appears. If it
  // is already open, the new target replaces the old one; during a pass the busy() test above has
  // returned already.
  Surrounding* search = Surrounding::instance();
  search->setTarget(key, m_case);
  search->show();
  search->raise();
  search->activateWindow();
  updatethermo(0);
}

// ---------------------------------------------------------------------------------
// Menus
// ---------------------------------------------------------------------------------
