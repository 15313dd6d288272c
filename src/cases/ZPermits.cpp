/*
 * Builds and runs the case window over the PBPROJ table. caseDescriptor gives the RecordForm base
 * its table, columns and captions, and the constructor adds the hooks through which the base calls
 * back here to show, clear, check, store and find. The text boxes are known by number: the numbers
 * handed out in buildCaseDetail are the ones the later methods pass to box(n). A save goes through
 * ValidateRecord, which leaves its verdict in dialogAnswer and two parcel flags; afterCaseStored
 * then acts on those flags and moves the case counter on. The left pane opens the record windows
 * of the shown case, and these must close before this window can.
 */
#include "cases/ZPermits.h"

#include "cases/FormRegistry.h"
#include "cases/LookupLists.h"
#include "cases/RecordList.h"
#include "common/services.h"
#include "dialogs/browse.h"
#include "dialogs/frmAbout.h"
#include "parcels/Postit.h"
#include "parcels/ccalc.h"
#include "parcels/webmap.h"
#include "common/mainfrm.h"
#include "common/msgbox.h"
#include "controls/TulnXPButton.h"
#include "dialogs/DateBox.h"
#include "documents/Editor.h"
#include "dialogs/TaskFrm.h"
#include "dialogs/dialogkit.h"
#include "dialogs/dupe.h"
#include "parcels/Postit.h"
#include "parcels/adloc.h"
#include "parcels/mdb.h"
#include "parcels/rps.h"
#include "parcels/rpsloc.h"
#include "parcels/sblloc.h"
#include "platform/db/textindex.h"
#include "platform/db/values.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QShortcut>
#include <QTabWidget>

#include <cmath>

using dialogkit::place;

namespace {
// These are object names that enableWhenAlone looks up to switch the left pane on again. They must
// match the names given in buildCaseDetail, since a name that finds no widget is passed over in
// silence.
const char* const kRecordButtons[] = {"ifees",   "iMeetings", "iReview", "iBonds", "iActions",  "iMaps",
                                      "iParcel", "iWetlands", "iIssues", "iSEQRA", "iAdjacents"};

// Design lists, shown until a list file replaces them.
const QStringList kCombo1 = {"New Structure",      "Addition",           "Replacement",     "Alteration", "Demolition",
                             "Sub-division minor", "Sub-division major", "Lot Realignment", "Signage"};
// Like the lists for Combo1, Combo3 and Combo4, this one gives way to a file in the data folder
// when LoadCaseLists can read it.
const QStringList kCombo2 = {"Accessory",
                             "Residential",
                             "Res. One Family",
                             "Res. Two Family",
                             "Res. Multi Family",
                             "Res. Apartments",
                             "Res. Town House",
                             "Res. Others",
                             "Non-Residential",
                             "Non-Res. Hotel/Motel",
                             "Non-Res. Resort",
                             "Non-Res. Retail/Store",
                             "Non-Res. Religious",
                             "Non-Res. Bar/Restaurant",
                             "Non-Res. Service",
                             "Non-Res. Bank",
                             "Non-Res. Entertainment",
                             "Non-Res. Office",
                             "Non-Res. Others"};
const QStringList kCombo3 = {"Deck / Patio", "Attached Garage", "Detached Garage", "Driveway",        "Shed", "Fence",
                             "AG Pool",      "IG Pool",         "Boat Landing",    "Ham/Radio Tower", "Sign"};
const QStringList kCombo4 = {"Agricultural",      "Residential",          "Agricultural Residential",
                             "Rural Residential", "Suburban Residential", "Historical",
                             "Commercial",        "Industrial",           "Floodplain"};
// No file replaces this list or the two after it: LoadCaseLists covers Combo1 to Combo4, so a
// change to these choices is made here.
const QStringList kCombo6 = {"Frame", "Concrete", "Metal", "Combo"};
const QStringList kCombo7 = {"Brick", "Metal", "Vinyl Siding", "Aluminum Siding", "Stone", "Concrete", "Other"};
const QStringList kCombo8 = {"White",      "Off-white",  "Tan",         "Light Yellow", "Dark Yellow", "Light Red",
                             "Dark Red",   "Light Blue", "Dark Blue",   "Light Brown",  "Dark Brown",  "Earth Tone",
                             "Light Grey", "Dark Grey",  "Multi-color", "Chrome",       "Glass",       "Other"};

QString crlf() { return QStringLiteral("\r\n"); }

// Places captions and boxes of one page or frame in twips.
struct Placer {
  // Receives each widget as a child, and positions count from its top left corner. That is why a
  // group box gets a Placer of its own instead of sharing the page's.
  QWidget* parent;
  // The number becomes part of the object name, "Text1(7)" for 7, and is the one later code uses
  // for this box, so renumbering a box means following it through showing, storing, finding and
  // the parcel code.
  QLineEdit* box(int index, const QString& caption, int left, int top, int labelWidth, int boxWidth) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QStringLiteral("Text1(%1)").arg(index));
    // The label width is the distance from `left` to the box, and the caption stops 60 twips short
    // of it. For the case number, left 120 and label width 1560 put the box at 1680 and end the
    // caption at 1620.
    place(e, left + labelWidth, top, boxWidth, 315);
    if (!caption.isEmpty()) {
      QLabel* l = dialogkit::label(parent, "", caption, left, top + 30, labelWidth - 60, 300);
      l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
      l->setBuddy(e);
    }
    return e;
  }
  // The unit written after a box ("SQ FT").
  QLabel* unit(QLineEdit* box, const QString& text, int width = 600) {
    // geometry() is in pixels while the label is placed in twips, hence the factor 15. right()
    // names the last pixel inside the box, so one is added: a box whose last pixel is 179 puts its
    // unit at 180 * 15 + 60 = 2760. The box must already have been placed.
    const QRect g = box->geometry();
    QLabel* l = dialogkit::label(parent, "", text, (g.right() + 1) * 15 + 60, g.top() * 15 + 30, width, 300);
    l->setBuddy(box);
    return l;
  }
  // `height` is that of the editor alone; the caption's height comes on top. The project
  // description at 1860 with a two-line caption thus ends at 1860 + 480 + 2220 = 4560, just above
  // the next memo at 4650.
  QPlainTextEdit* memo(int index, const QString& caption, int left, int top, int width, int height) {
    // A long caption wraps onto a second line above its box.
    const int captionHeight = caption.size() * 90 > width ? 480 : 300;
    if (!caption.isEmpty()) dialogkit::label(parent, "", caption, left, top, width, captionHeight)->setWordWrap(true);
    auto* e = new QPlainTextEdit(parent);
    e->setObjectName(QStringLiteral("Text1(%1)").arg(index));
    place(e, left, top + (caption.isEmpty() ? 0 : captionHeight), width, height);
    return e;
  }
  QComboBox* combo(const char* name, const QString& caption, const QStringList& items, int left, int top,
                   int labelWidth, int width) {
    QLabel* l = dialogkit::label(parent, "", caption, left, top + 30, labelWidth - 60, 300);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    c->addItems(items);
    // The user may type a value that is not listed. Without this setting, pressing Enter would add
    // the typed text to the list for as long as the window lives.
    c->setInsertPolicy(QComboBox::NoInsert);
    place(c, left + labelWidth, top, width, 315);
    return c;
  }
  QCheckBox* check(const char* name, const QString& caption, int left, int top, int width) {
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    place(c, left, top, width, 300);
    return c;
  }
  // The returned box serves as the parent of a further Placer, so positions inside it start again
  // near zero.
  QGroupBox* frame(const char* name, const QString& caption, int left, int top, int width, int height) {
    auto* f = new QGroupBox(caption, parent);
    f->setObjectName(QString::fromLatin1(name));
    place(f, left, top, width, height);
    return f;
  }
};

// Joins one prefix with each number in the given order: "Combo" with 1, 2 gives "Combo1",
// "Combo2".
QStringList namesOf(const char* prefix, std::initializer_list<int> numbers) {
  QStringList out;
  for (int n : numbers) out << QString::fromLatin1(prefix) + QString::number(n);
  return out;
}
}  // namespace

// ---------------------------------------------------------------------------------
// The descriptor
// ---------------------------------------------------------------------------------
RecordFormDescriptor ZPermits::caseDescriptor() {
  // Holds plain settings and needs no window, so it can be called before a ZPermits exists. The
  // hooks that do need one are added in the constructor.
  RecordFormDescriptor s;
  s.objectName = QStringLiteral("ZPermits");
  s.caption = QStringLiteral(" Projects");
  s.windowCode = kCaseWindow;
  s.libraryCode = QStringLiteral("01");
  s.addsToLibraryFromMenu = true;
  s.helpTopic = 360;
  s.databaseFile = QStringLiteral("pbproj.mdb");
  s.table = QStringLiteral("PBPROJ");
  s.keyField = QStringLiteral("PBCASE");
  s.orderBy = QStringLiteral("PBCASE");
  s.statusField = QStringLiteral("PBSTATUS");
  s.loadFieldMap = LoadFieldMapPBPROJ;
  // The highest box number. buildCaseDetail makes the boxes 0 to 72 without a gap, so a new box
  // there needs this raised too.
  s.boxCount = 72;
  // Number 5 is left out because buildCaseDetail makes no such box, and 9 because Combo9 is the
  // picker for GIS providers and holds no field of the case.
  const QStringList combos = namesOf("Combo", {1, 2, 3, 4, 6, 7, 8, 10});
  const QStringList checks = namesOf("Check", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
  const QStringList opts = namesOf("Option", {1, 2, 3, 4, 5, 6, 7, 8});
  s.inputControls = QStringList{"iSBLLoc", "finda", "image6", "Image5", "DTPicker3"} + combos + checks + opts;
  s.enabledWhileLocked = {QStringLiteral("Image7")};
  s.offInBrowse =
      QStringList{"image6", "Check1", "Check2", "Check3", "Check11", "Check7", "Check6", "Image5", "DTPicker3"} +
      namesOf("Combo", {1, 2, 3, 4, 6, 7, 8}) + opts;
  s.listColumns = {{"SEQ", 10, "PBCASE", listText},
                   {" Case ", 1400, "PBCASE", listText},
                   {" Date ", 1200, "PBFILEDATE", listDate, true},
                   {" Project ", 2000, "PBPROJNAME", listText},
                   {" Applicant ", 2200, "PBAPPNAME1", listText},
                   {" Phone ", 1500, "PBAPPTEL", listText},
                   {" Status ", 1600, "PBSTATUS", listStatus}};
  s.itemTextField = QStringLiteral("PBCASE");
  s.extraStates = {{"options", "- + - - -"}, {"Image7", "- + - - -"}};
  s.width = 13200;
  s.height = 9600;
  s.detailLeft = 1700;
  s.hasFind = true;
  s.deleteAfterCtrlU = QPoint(1780, 45);
  s.deleteTopWhenEmpty = 7465;
  s.setsActiveFormCode = true;
  s.duplicateTitle = QStringLiteral(" Duplicate Permit");
  s.duplicateText = QStringLiteral("The permit number entered already exists.") + crlf() +
                    QStringLiteral("You cannot change this permit to a number already used.");
  s.printTip = QStringLiteral(" Print Current Project");
  s.quitCaption = QStringLiteral("&Exit Cases");
  s.captions = {{"iReset", "   Reset   "}};
  s.receiptEntry = RecordFormDescriptor::ReceiptEntry::Listed;
  addCasePrinting(s);
  return s;
}

// ---------------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------------
ZPermits::ZPermits()
    : RecordForm([] {
        // This runs while the base class is still waiting for its argument, so there is no
        // finished ZPermits to capture. Each hook casts the form it is handed instead, which holds
        // because this descriptor copy goes to this window alone.
        RecordFormDescriptor s = caseDescriptor();
        // The hooks reach the window through the form they are given.
        s.buildDetail = [](RecordForm* f, QWidget* d) { static_cast<ZPermits*>(f)->buildCaseDetail(d); };
        s.afterShow = [](RecordForm* f) { static_cast<ZPermits*>(f)->showCaseValues(); };
        s.afterClear = [](RecordForm* f) { static_cast<ZPermits*>(f)->clearCaseValues(); };
        s.afterThermo = [](RecordForm* f) { static_cast<ZPermits*>(f)->showParcelAlert(); };
        s.afterRequeryRows = [](RecordForm* f) { static_cast<ZPermits*>(f)->hopToCase(); };
        s.afterRequeryEmpty = [](RecordForm* f) { static_cast<ZPermits*>(f)->hopOnEmptyTable(); };
        s.onActivate = [](RecordForm* f) { static_cast<ZPermits*>(f)->enableWhenAlone(); };
        s.beforeStore = [](RecordForm* f) { static_cast<ZPermits*>(f)->storeCaseValues(); };
        s.afterNew = [](RecordForm* f) { static_cast<ZPermits*>(f)->INew_Number(); };
        s.validateRecord = [](RecordForm* f) { static_cast<ZPermits*>(f)->ValidateRecord(); };
        // Unlike most of the hooks this one answers: true asks for the store to be tried again
        // with the number now in the box.
        s.retryDuplicateAdd = [](RecordForm* f) { return static_cast<ZPermits*>(f)->retryDuplicateAdd(); };
        s.afterStore = [](RecordForm* f, bool added) { static_cast<ZPermits*>(f)->afterCaseStored(added); };
        s.buildFindQuery = [](RecordForm* f) { static_cast<ZPermits*>(f)->BuildFindQuery(); };
        return s;
      }()) {
  completeDetail();
  // Looks up the locator buttons and uses DTPicker3, all of which buildCaseDetail creates, so the
  // detail has to be complete by now.
  buildFindTools();
  activeFormCode = kCaseWindow;
  ApplyFieldWidths();
  // Filling in from the tax roll is offered only where a roll has been imported; the menu entry
  // "rpslook" follows the same flag.
  if (QWidget* w = control(QStringLiteral("image6"))) w->setVisible(rpsImported);
  printMode = 0;
  LoadBoardMembers();
  // Refilling a combo box resets its current text. The list files are therefore read before the
  // records are bound, so that no shown value of a case is lost to it.
  LoadCaseLists();
  BindRecordset();
  norm();
  PauseSeconds(1);
  SSTab1->setCurrentIndex(0);
  // Set by hand because selecting a page that is already current raises no currentChanged, and the
  // handler that normally keeps caseTab would not run.
  caseTab = 0;
  RegisterFormOpener(kCaseWindow, [] { return static_cast<QWidget*>(ZPermits::instance()); });
  // The owners' letters and labels offered after the status and active-case reports.
  Editor::setListPrintRunner([](int mode) {
    // The runner belongs to Editor and captures nothing, so it asks first whether a window exists;
    // instance() here would be the wrong call, as a report should not bring up the case window.
    if ((mode == 81 || mode == 82) && ZPermits::exists()) ZPermits::existing()->labexpexpired(mode);
  });
}

// Takes the runner back, so Editor keeps no callback to a window that is gone.
ZPermits::~ZPermits() { Editor::setListPrintRunner({}); }

void ZPermits::buildCaseDetail(QWidget* d) {
  // The tabs fill what the left pane and the strip below leave free: 13200 - 1700 = 11500 by 9600
  // - 1200 = 8400 twips.
  const int W = descriptor().width - descriptor().detailLeft, H = descriptor().height - 1200;
  SSTab1 = new QTabWidget(d);
  SSTab1->setObjectName(QStringLiteral("SSTab1"));
  place(SSTab1, 0, 0, W, H);
  auto* page0 = new QWidget;
  auto* page1 = new QWidget;
  auto* page2 = new QWidget;
  SSTab1->addTab(page0, QStringLiteral("Case"));
  SSTab1->addTab(page1, QStringLiteral("Project"));
  SSTab1->addTab(page2, QStringLiteral("Structure"));
  // Connected after the three pages are added, because adding the first tab already raises
  // currentChanged. From then on a change of page records the page and loads the field map again.
  connect(SSTab1, &QTabWidget::currentChanged, this, [this](int i) {
    caseTab = short(i);
    LoadFieldMapPBPROJ();
  });

  // ---- Case ----
  Placer p{page0};
  p.box(1, QStringLiteral("Case Number:"), 120, 150, 1560, 1500);
  // An empty sunken patch beside the case number. showParcelAlert colours it according to what is
  // known of the parcel.
  Label28 = dialogkit::label(page0, "Label28", QString(), 3240, 150, 315, 315);
  Label28->setAutoFillBackground(true);
  Label28->setFrameShape(QFrame::Panel);
  Label28->setFrameShadow(QFrame::Sunken);
  Combo10 = p.combo("Combo10", QStringLiteral("Status:"), kCaseStatusList, 3660, 150, 780, 2100);
  p.box(62, QStringLiteral("File Date:"), 6600, 150, 960, 1200)->setToolTip(QStringLiteral(" File Date "));
  // The picker is a companion to box 62. The store reads the file date from the box; the picker
  // writes into it through DTPicker3_Change.
  DTPicker3 = new DateBox(page0);
  DTPicker3->setObjectName(QStringLiteral("DTPicker3"));
  DTPicker3->setToolTip(QStringLiteral(" Filing Date"));
  DTPicker3->setCalendarPopup(true);
  DTPicker3->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
  place(DTPicker3, 8820, 150, 1500, 315);
  // dateChanged also fires when code sets the date. The test for an enabled picker, together with
  // the signal blocking in the show and clear methods, keeps such changes from counting as a pick
  // by the user.
  connect(DTPicker3, &QDateEdit::dateChanged, this, [this] {
    if (DTPicker3->isEnabled()) DTPicker3_Change();
  });
  p.box(7, QStringLiteral("Property Location:"), 120, 570, 1560, 4800);
  p.box(60, QStringLiteral("Subdivision:"), 6600, 570, 1100, 2600);
  p.box(2, QStringLiteral("Section"), 120, 990, 1560, 1150);
  p.box(3, QStringLiteral("Block"), 2900, 990, 600, 800);
  p.box(4, QStringLiteral("Lot"), 4400, 990, 450, 800);
  QLineEdit* s1 = p.box(5, QStringLiteral("s1"), 5700, 990, 360, 600);
  QLineEdit* s2 = p.box(6, QStringLiteral("s2"), 6700, 990, 360, 600);
  s1->setToolTip(QStringLiteral("Sublot 1"));
  s2->setToolTip(QStringLiteral("Sublot 2"));
  // Their places and the tax roll button's picture come with the find tools.
  dialogkit::button(page0, "iSBLLoc", QStringLiteral("SBL Locator"), 7760, 990, 700, 315)
      ->setToolTipText(QStringLiteral(" Find parcel by SBL"));
  dialogkit::button(page0, "finda", QStringLiteral("Address Locator"), 8500, 990, 700, 315)
      ->setToolTipText(QStringLiteral(" Find Specific SBL  "));
  dialogkit::button(page0, "image6", QString(), 9240, 990, 900, 315)
      ->setToolTipText(QStringLiteral(" Fill in owner and location from the tax roll "));
  dialogkit::button(page0, "Image7", QStringLiteral("GPS"), 10180, 990, 700, 315)
      ->setToolTipText(QStringLiteral(" Coordinates and web map"));
  p.box(69, QStringLiteral("Project Name:"), 120, 1410, 1560, 4800);
  p.box(59, QStringLiteral("Map No:"), 6600, 1410, 1100, 2600);
  // One row per party. The numbers stand in the order name, address, e-mail, phone and do not
  // simply count up: the applicant's e-mail is 11 and the phone 10, and the contact uses 57 and
  // 25. sameAs repeats the same numbers and has to change with them.
  struct Who {
    const char* frame;
    const char* caption;
    int name, addr, mail, tel;
    const char* check;
    const char* checkText;
  };
  const Who people[] = {{"Frame1", " Applicant ", 8, 9, 11, 10, "Check7", "Same as Owner below"},
                        {"Frame2", " Owner ", 12, 13, 15, 14, "Check1", "Same as Applicant info above"},
                        {"Frame4", " Proxy / Attorney ", 16, 17, 19, 18, "Check2", "Same as Applicant info above"},
                        {"Frame5", " Project Main Contact / Notify ", 20, 21, 57, 25, "Check6",
                         "Same as Applicant info above"}};
  for (int i = 0; i < 4; ++i) {
    const Who& w = people[i];
    // Two frames to a row: i % 2 picks the column and i / 2 the row. The last party, i = 3, lands
    // at left 120 + 5640 = 5760 and top 1890 + 2280 = 4170.
    QGroupBox* f =
        p.frame(w.frame, QString::fromLatin1(w.caption), 120 + (i % 2) * 5640, 1890 + (i / 2) * 2280, 5520, 2160);
    Placer q{f};
    q.box(w.name, QStringLiteral("Name:"), 60, 300, 1020, 4320);
    q.box(w.addr, QStringLiteral("Address:"), 60, 690, 1020, 4320);
    q.box(w.mail, QStringLiteral("Email:"), 60, 1080, 1020, 4320);
    q.box(w.tel, QStringLiteral("Phone:"), 60, 1470, 1020, 2000);
    q.check(w.check, QString::fromLatin1(w.checkText), 1080, 1830, 4300);
  }
  // Never shown: kept where they always were, below the page.
  for (int parked : {0, 33}) p.box(parked, QString(), 120, 9000 + parked * 10, 0, 600)->hide();

  // ---- Project ----
  Placer r{page1};
  Combo1 = r.combo("Combo1", QStringLiteral("Type/Improvement:"), kCombo1, 120, 150, 1800, 2700);
  Combo2 = r.combo("Combo2", QStringLiteral("Proposed Use:"), kCombo2, 120, 570, 1800, 2700);
  Combo3 = r.combo("Combo3", QStringLiteral("Accesory / Structure:"), kCombo3, 120, 990, 1800, 2700);
  Combo4 = r.combo("Combo4", QStringLiteral("Current Zoning:"), kCombo4, 120, 1410, 1800, 2700);
  r.memo(24, QStringLiteral("Describe project, if changes, describe current use and proposed changes:"), 120, 1860,
         4620, 2220);
  r.memo(58, QStringLiteral("Variances, Restrictions, and notes"), 120, 4650, 4620, 2400);
  r.box(22, QStringLiteral("Cost of project:"), 4860, 150, 1800, 1500);
  r.box(23, QStringLiteral("Value after project:"), 4860, 570, 1800, 1500);
  QGroupBox* lot = r.frame("Frame6", QStringLiteral(" Lot Info "), 4860, 960, 6480, 2280);
  Placer l{lot};
  l.box(26, QStringLiteral("Lot Width:"), 60, 300, 1440, 1000);
  l.box(27, QStringLiteral("Depth:"), 2700, 300, 900, 1000);
  // Boxes 28, 29, 31 and 32 are the ones Image5_Click fills; it reads 26, 27, 30 and 34.
  l.unit(l.box(28, QStringLiteral("Lot Area:"), 60, 690, 1440, 1200), QStringLiteral("SQ FT"));
  // With no caption and a label width of 0 the box stands exactly at `left`, next to the area in
  // square feet.
  l.unit(l.box(29, QString(), 3420, 690, 0, 1000), QStringLiteral("AC"));
  l.unit(l.box(30, QStringLiteral("Total area of buildings and accessory structures:"), 60, 1080, 3960, 1200),
         QStringLiteral("SQ FT"));
  l.unit(l.box(34, QStringLiteral("Total area of all man-made improvements:"), 60, 1470, 3960, 1200),
         QStringLiteral("SQ FT"));
  l.box(31, QStringLiteral("Lot Coverage:"), 60, 1860, 1440, 800)->setToolTip(QStringLiteral("Percent"));
  QLineEdit* improved = l.box(32, QString(), 4680, 1860, 0, 800);
  improved->setToolTip(QStringLiteral("Percent"));
  // The caption keeps its run of blanks: it breaks over two lines beside its box.
  QLabel* improvedCaption =
      dialogkit::label(lot, "", QStringLiteral("Improved Lot       Coverage:"), 2520, 1800, 2100, 420);
  improvedCaption->setWordWrap(true);
  improvedCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  improvedCaption->setBuddy(improved);
  r.check("Check3", QStringLiteral("Plans / Drawings submitted and on file"), 4920, 3360, 5000);
  r.check("Check4", QStringLiteral("Environmental Studies Required"), 4920, 3720, 5000);
  r.check("Check5", QStringLiteral("Traffic Studies Required"), 4920, 4080, 5000);
  QGroupBox* districts = r.frame("Frame14", QStringLiteral("Districts"), 4860, 4500, 5800, 1680);
  Placer dq{districts};
  dq.box(63, QStringLiteral("School:"), 60, 300, 900, 1800);
  dq.box(67, QStringLiteral("Ambu:"), 2820, 300, 900, 1800);
  dq.box(64, QStringLiteral("Fire:"), 60, 720, 900, 1800);
  dq.box(66, QStringLiteral("Light:"), 2820, 720, 900, 1800);
  dq.box(65, QStringLiteral("Water:"), 60, 1140, 900, 1800);
  dq.box(68, QStringLiteral("Sewer:"), 2820, 1140, 900, 1800);
  // Only made here. buildCaseTools finds it by its name "Image5" and connects the click.
  auto* calc = dialogkit::button(lot, "Image5", QStringLiteral("Calc"), 5580, 300, 700, 315);
  calc->setToolTipText(QStringLiteral(" Calculate values for me "));

  // ---- Structure ----
  Placer t{page2};
  const struct {
    int box;
    const char* caption;
  } left[] = {{36, "Usable Floor Area:"},   {61, "Struct. Height:"},      {35, "Number of Stories:"},
              {38, "Load per floor:"},      {37, "Number of Units:"},     {40, "Number of Bedrooms:"},
              {41, "Number of bathrooms:"}, {42, "Number of Buildings:"}, {43, "Handicapped Units:"}};
  int y = 150;
  for (const auto& l : left) {
    t.box(l.box, QString::fromLatin1(l.caption), 120, y, 2000, 1300);
    // Nine boxes 400 twips apart, starting at 150, leave y at 3750. The three combo boxes below
    // continue the same rhythm at 3750, 4150 and 4550, so a row added to the table moves them down
    // by itself.
    y += 400;
  }
  Combo6 = t.combo("Combo6", QStringLiteral("Structure Type:"), kCombo6, 120, y, 2000, 1900);
  Combo8 = t.combo("Combo8", QStringLiteral("Color:"), kCombo8, 120, y + 400, 2000, 1900);
  Combo7 = t.combo("Combo7", QStringLiteral("Exterior:"), kCombo7, 120, y + 800, 2000, 1900);
  QGroupBox* setbacks = t.frame("Frame9", QStringLiteral("Setbacks"), 4200, 90, 3000, 3270);
  Placer sb{setbacks};
  sb.box(44, QStringLiteral("Front:"), 60, 300, 1100, 1000);
  sb.box(47, QStringLiteral("Left Side:"), 60, 690, 1100, 1000);
  sb.box(46, QStringLiteral("Right Side:"), 60, 1080, 1100, 1000);
  sb.box(45, QStringLiteral("Rear:"), 60, 1470, 1100, 1000);
  sb.memo(48, QStringLiteral("Other:"), 120, 1830, 2760, 1080);
  t.box(55, QStringLiteral("Driveway Width:"), 7320, 150, 2400, 900);
  t.box(53, QStringLiteral("Number of off-street Parking:"), 7320, 550, 2400, 900);
  t.box(54, QStringLiteral("Number of off-street Loading:"), 7320, 950, 2400, 900);
  t.box(39, QStringLiteral("Sign Dimension:"), 7320, 1350, 2400, 1500);
  t.check("Check11", QStringLiteral("Lighted Sign"), 9720, 1750, 1700);
  dialogkit::label(page2, "", QStringLiteral("Misc."), 7380, 2130, 1000, 300);
  t.memo(56, QStringLiteral("Other:"), 7380, 2430, 3900, 930);
  QGroupBox* utility = t.frame("Frame10", QStringLiteral("Utility"), 4200, 3480, 7200, 2280);
  Placer u{utility};
  // The option numbers follow no pattern: Private is 5, 2, 7 and 3, Public is 6, 1, 8 and 4.
  // clearCaseValues checks the Public ones by these names, so the pairs must not be swapped by
  // guess.
  const struct {
    int box;
    const char* caption;
    const char* priv;
    const char* pub;
  } utilities[] = {{51, "Electric:", "Option5", "Option6"},
                   {49, "Water:", "Option2", "Option1"},
                   {52, "Gas:", "Option7", "Option8"},
                   {50, "Sewage:", "Option3", "Option4"}};
  int uy = 300;
  for (const auto& x : utilities) {
    u.box(x.box, QString::fromLatin1(x.caption), 60, uy, 1000, 2400);
    // Each utility needs a group of its own. All eight radio buttons share one parent, and without
    // groups Qt would allow a single choice among them all instead of one per utility.
    auto* group = new QButtonGroup(utility);
    auto* priv = new QRadioButton(QStringLiteral("Private"), utility);
    priv->setObjectName(QString::fromLatin1(x.priv));
    place(priv, 3600, uy, 1300, 300);
    auto* pub = new QRadioButton(QStringLiteral("Public"), utility);
    pub->setObjectName(QString::fromLatin1(x.pub));
    place(pub, 4950, uy, 1300, 300);
    group->addButton(priv);
    group->addButton(pub);
    uy += 390;
  }
  // Four rows of 390 from 300 put this check at 1860, directly below the last utility.
  u.check("Check10", QStringLiteral("None / Not Applicable"), 1060, uy, 3000);
  // The alarm frame lies below the shown part of the window; its fields are kept all the same.
  QGroupBox* alarm = t.frame("Frame18", QStringLiteral("Alarm"), 4200, 9000, 7200, 1800);
  Placer a{alarm};
  a.box(70, QStringLiteral("Knox Box location:"), 60, 300, 1800, 2400);
  a.box(71, QString(), 60, 690, 1800, 2400);
  a.box(72, QStringLiteral("Call Center Monitoring:"), 60, 1080, 1800, 2400);
  a.check("Check8", QStringLiteral("Fire"), 4500, 300, 1200);
  a.check("Check9", QStringLiteral("Burglar"), 4500, 690, 1200);

  // Made hidden and without a position; buildCaseTools places it and connects it, and Ctrl+G has
  // it loaded.
  Combo9 = new QComboBox(page0);
  Combo9->setObjectName(QStringLiteral("Combo9"));
  Combo9->setEditable(true);
  Combo9->hide();

  // ---- left pane ----
  const struct {
    // Address of the member that takes the new button, so that one loop can fill all the members
    // of the pane.
    TulnXPButton** slot;
    const char* name;
    const char* caption;
    int top;
  } pane[] = {{&iMeetings, "iMeetings", "Meetings", 1350}, {&ifees, "ifees", "Fees", 2325},
              {&iReview, "iReview", "Referrals", 2895},    {&iBonds, "iBonds", "Bonds", 3465},
              {&iActions, "iActions", "Actions", 4035},    {&iMaps, "iMaps", "Maps", 4605},
              {&iWetlands, "iWetlands", "Wetlands", 5175}, {&iIssues, "iIssues", "Issues", 5745},
              {&iSEQRA, "iSEQRA", "SEQRA", 6315},          {&iAdjacents, "iAdjacents", "Adjacents", 6885},
              {&iParcel, "iParcel", "Parcel", 8670}};
  for (const auto& b : pane) {
    *b.slot = dialogkit::button(central, b.name, QString::fromLatin1(b.caption), 75, b.top, 1500, 330);
    (*b.slot)->setToolTipText(QStringLiteral(" ") + QString::fromLatin1(b.caption) + QStringLiteral(" "));
  }
  Image1 = new QLabel(central);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setPixmap(dialogkit::picture(dialogkit::Picture::Logo, 32));
  place(Image1, 75, 120, 480, 480);
  Label25 = dialogkit::label(central, "Label25", QStringLiteral("Scheduler"), 600, 210, 1000, 300);
  Label25->setToolTip(QStringLiteral(" Scheduler"));
  mexit = dialogkit::button(central, "mexit", QStringLiteral(" Exit Cases"), 75, 7950, 1500, 360);
  connect(mexit, &TulnXPButton::Click, this, &ZPermits::mexit_Click);
  iContinue = dialogkit::button(central, "iContinue", QStringLiteral("Checklist"), 75, 7455, 1500, 330);
  iContinue->setToolTipText(QStringLiteral(" Checklist "));
  for (int i = 1; i <= 4; ++i) {
    QLineEdit* pass = new QLineEdit(central);
    pass->setObjectName(QStringLiteral("Pass%1").arg(i));
    pass->hide();
    (i == 1 ? Pass1 : i == 2 ? Pass2 : i == 3 ? Pass3 : Pass4) = pass;
  }

  // ---- menus ----
  options = new QMenu(QStringLiteral("&Reports"), this);
  options->setObjectName(QStringLiteral("options"));
  // The library pop-up's further entries carry no action.
  for (const char* n : {"doins", "doaffi", "docerts", "doviol"})
    medit->addAction(QString::fromLatin1(n))->setObjectName(QString::fromLatin1(n));
  QAction* rpslook = File->addAction(QStringLiteral(" Tax Parcel Locator"));
  rpslook->setObjectName(QStringLiteral("rpslook"));
  rpslook->setVisible(rpsImported);
  // addMenu appends at the end. Clearing the bar and adding the three again is what puts the
  // reports between File and help.
  menuBar()->clear();
  menuBar()->addMenu(File);
  menuBar()->addMenu(options);
  menuBar()->addMenu(help);
  // Comes after the controls because it looks buttons up by name and uses Image1, Label25,
  // iContinue and Combo9 directly, without testing them.
  buildCaseTools();
  buildCasePrinting();
  auto* ctrlI = new QShortcut(QKeySequence(QStringLiteral("Ctrl+I")), this);
  // The shortcut stays active on an empty table, so the test for a record is made when the key is
  // pressed.
  connect(ctrlI, &QShortcut::activated, this, [this] {
    if (!dbisempty()) ShowRecordInfo();
  });
}

// ---------------------------------------------------------------------------------
// Design lists and box limits
// ---------------------------------------------------------------------------------
void ZPermits::ApplyFieldWidths() {
  // The section box holds SEC, "." and SUD: 6 + 1 + 4 characters.
  for (const FieldEntry& e : fieldMap().entries())
    if (e.box > 0 && e.width > 0) setBoxLimit(e.box, e.box == 2 ? 11 : e.width);
}

// Replaces the design lists of four combo boxes with the lines of their files. A file that cannot
// be opened leaves its list as designed, and each file is judged by itself, so one bad file does
// not hold up the rest.
void ZPermits::LoadCaseLists() {
  // The lists are short; a file far beyond that is not a list, and is not read whole.
  constexpr qint64 kMaxBytes = 1 << 20;
  constexpr int kMaxItems = 2000, kMaxItemLength = 200;
  const struct {
    const char* file;
    QComboBox* combo;
  } lists[] = {{"zpt.txt", Combo1}, {"zpu.txt", Combo2}, {"zps.txt", Combo3}, {"zpz.txt", Combo4}};
  for (const auto& l : lists) {
    QFile f(dataFolder + QLatin1Char('/') + QString::fromLatin1(l.file));
    if (!f.open(QIODevice::ReadOnly)) continue;
    const QByteArray bytes = f.read(kMaxBytes);
    if (bytes.contains('\0')) continue;  // not a text file: the design list stays
    // A line ends at CR LF (or CR); a long line is split at its line feeds, so a file
    // written with line feeds alone still gives one item per line.
    QString text = DecodeText(bytes);
    // Turning CR LF into CR leaves one separator to split at. A file with line feeds alone
    // contains none, and comes out of the split as a single long line that is taken apart below.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\r"));
    QStringList lines = text.split(QLatin1Char('\r'));
    // A file that ends in a line break gives an empty last piece, which would show up as a blank
    // choice.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    QStringList items;
    for (const QString& line : lines) {
      // Up to 20 characters a line is taken as it is. A longer one is split at its line feeds, and
      // each part is cut to 200 characters.
      if (line.size() <= 20) items << line;
      else
        for (const QString& part : line.split(QLatin1Char('\n'))) items << part.left(kMaxItemLength);
      // Tested once per line, although one line can yield many parts, so the count may run past
      // the limit. The mid() below cuts the list back to exactly 2000.
      if (items.size() >= kMaxItems) break;
    }
    l.combo->clear();
    l.combo->addItems(items.mid(0, kMaxItems));
  }
}

// ---------------------------------------------------------------------------------
// Display
// ---------------------------------------------------------------------------------
void ZPermits::clearCaseValues() {
  Combo9->setEditText(QString::fromLatin1(kSelectText));
  // A style sheet takes precedence over a palette. The alert colour from showParcelAlert has to be
  // removed first, or the palette set next would not show.
  Label28->setStyleSheet(QString());
  Label28->setPalette(palette());
  if (QWidget* caseBox = box(1))
    caseBox->setStyleSheet(QStringLiteral("background: white; color: black;"));  // readable when disabled too
  Label14->hide();
  // With signals on, setting the date would run DTPicker3_Change: it would write today into box 62
  // and set fileDatePicked, and the next find would compare a file date nobody chose.
  DTPicker3->blockSignals(true);
  DTPicker3->setDate(Today());
  DTPicker3->blockSignals(false);
  // These are the four Public buttons, so a cleared case starts with public water, sewage,
  // electricity and gas. Their groups uncheck the Private ones.
  for (const char* name : {"Option1", "Option4", "Option6", "Option8"})
    if (auto* r = findChild<QRadioButton*>(QString::fromLatin1(name))) r->setChecked(true);
}

// Adds what copying one field into one box cannot give: the joined section, the date in both of
// its controls and the status in words. It also refreshes the texts that describe the current
// case, such as caseOwner and caseProperty.
void ZPermits::showCaseValues() {
  // The section box shows "SEC.SUD" unless SUD is empty or "0".
  const QString sud = getdata(QStringLiteral("SUD"));
  if (QWidget* section = box(2); section && !sud.isEmpty() && sud != QLatin1String("0")) {
    const QString text = getdata(QStringLiteral("SEC")) + QLatin1Char('.') + sud;
    auto* e = static_cast<QLineEdit*>(section);
    // setText cuts at the maximum length. The limit is widened when the stored parts are longer
    // than the box normally allows, so the stored value is shown whole.
    e->setMaxLength(qMax(boxLimit(2), int(text.size())));
    e->setText(text);
  }
  const QVariant fileDate = datPrimaryRS.value(QStringLiteral("PBFILEDATE"));
  // The field may come as a date or as text. A text that ParseDate cannot read leaves the picker
  // and box 62 as they were, so the stored wording is not replaced.
  QDate date = fileDate.typeId() == QMetaType::QDate ? fileDate.toDate() : ParseDate(fileDate.toString().trimmed());
  if (date.isValid()) {
    // Showing a stored date is no pick; blocked signals keep fileDatePicked as it is.
    DTPicker3->blockSignals(true);
    DTPicker3->setDate(date);
    DTPicker3->blockSignals(false);
    setControlText(box(62), date.toString(QStringLiteral("MM/dd/yyyy")));
  }
  currentProject = getdata(QStringLiteral("PBCASE"));
  // The field holds a short code and the box shows it in words. caseStatusText is taken from the
  // box afterwards and so holds the words too.
  Combo10->setEditText(statusVerbose(getdata(QStringLiteral("PBSTATUS"))));
  caseStatusText = Combo10->currentText();
  currentCase = controlText(box(1)).trimmed();

  caseSbl = mdb::mysbl2SBL(mdb::MakeSBL(this));
  // The trim removes the separating blank when either the parcel or the location is empty.
  caseProperty = (caseSbl + QLatin1Char(' ') + controlText(box(7))).trimmed();
  // Name and address, with the comma only between two parts that are there.
  QStringList owner;
  for (int part : {12, 13})
    if (const QString text = controlText(box(part)).trimmed(); !text.isEmpty()) owner << text;
  caseOwner = owner.join(QStringLiteral(", "));
  caseProject = controlText(box(24)).trimmed();
}

// Colours the patch and sets the tip of the case number by the gravest thing known of the parcel.
// The tests run from mild to grave and each one overwrites the last, so their order is the
// ranking: notes, failed inspection, complaint, violation. A parcel with a failed inspection and a
// violation turns yellow first and ends red.
void ZPermits::showParcelAlert() {
  // Set even when the table is empty, before the early return, so that the key of an earlier case
  // does not linger.
  caseKey = mdb::currentSBL([this](const QString& f) { return datPrimaryRS.value(f); });
  if (dbisempty()) return;
  QPalette face = palette();
  QColor colour = face.color(QPalette::Button);
  QString tip = QStringLiteral(" Permit Number ");
  mdb* parcels = mdb::instance();
  // The tests without a key rely on the SBLExists call before them, which names the parcel. The
  // three graver tests are reached only when there are notes.
  if (parcels->SBLExists(caseKey) && parcels->SBLHasNotes()) {
    colour = QColor(0, 255, 0);
    tip = QStringLiteral(" This property had note-it notes ");
    if (parcels->SBLHasFailed()) {
      colour = QColor(255, 255, 0);
      tip = QStringLiteral(" This property had a failed inspection ");
    }
    if (parcels->SBLHasComplaint()) {
      colour = QColor(255, 0, 255);
      tip = QStringLiteral(" This property had a complaint ");
    }
    if (parcels->SBLHasViol()) {
      colour = QColor(255, 0, 0);
      tip = QStringLiteral(" This property had a Violation ");
    }
  }
  // A case whose parcel is not registered shows the button face, not the last case's alert.
  Label28->setStyleSheet(QStringLiteral("background-color: %1;").arg(colour.name()));
  if (QWidget* caseBox = box(1)) caseBox->setToolTip(tip);
}

// ---------------------------------------------------------------------------------
// Reread and the hop to a named case
// ---------------------------------------------------------------------------------
void ZPermits::rereadAll() {
  // The source has to be set before the requery that reads it. This drops a find or a hop and
  // brings back the full set of cases, which is why the reset button is hidden at the end.
  formRecordSources[kCaseWindow] = defaultRecordSource();
  RequeryRecords();
  norm();
  iReset->hide();
}

// Runs after each reread that brought rows, and does its search only when another window has left
// a case number in hopCase. A case that is not found is reported, and the whole table is shown.
void ZPermits::hopToCase() {
  if (!hopCase.isEmpty()) {
    const QString wanted = hopCase;
    // Emptied before anything else happens, because rereadAll below requeries and can lead back
    // into this method. With the name still set, a missing case would be searched and reported
    // over and over.
    hopCase.clear();
    findCriteria = QStringLiteral("PBCASE = '") + wanted + QLatin1Char('\'');
    datPrimaryRS.moveLast();
    datPrimaryRS.moveFirst();
    if (datPrimaryRS.find(QStringLiteral("PBCASE"), wanted) && datPrimaryRS.hasCurrentRow()) {
      // Offers the way back to the full set; rereadAll hides the button again.
      iReset->show();
      placedata();
      updatethermo(0);
    } else {
      MsgBox(QStringLiteral("Permit ") + wanted + QStringLiteral(" to hop, is not found.") + crlf() +
                 QStringLiteral("Entire recordset will be displayed."),
             vb::vbOKOnly | vb::vbInformation, QStringLiteral(" Record(s) not Found"));
      rereadAll();
    }
  }
  // BuildFindQuery saved the source that was in force before its find. Putting it back means the
  // next requery reads that set, not the find once more. An empty statement means that no find has
  // saved one.
  if (!returnRecordSource.sql.isEmpty()) formRecordSources[kCaseWindow] = returnRecordSource;
}

// Counterpart of hopToCase for a reread without rows: there is nothing to search, so a waiting hop
// is reported at once.
void ZPermits::hopOnEmptyTable() {
  if (hopCase.isEmpty()) return;
  const QString wanted = hopCase;
  // Emptied before rereadAll for the same reason as in hopToCase: if the full table is empty too,
  // the reread would come back here.
  hopCase.clear();
  MsgBox(QStringLiteral("Case ") + wanted + QStringLiteral(" to hop, is not found.") + crlf() +
             QStringLiteral("Entire recordset will be displayed."),
         vb::vbOKOnly | vb::vbInformation, QStringLiteral(" Record(s) not Found"));
  rereadAll();
}

// ---------------------------------------------------------------------------------
// Activation, store rules, picks, closing
// ---------------------------------------------------------------------------------
void ZPermits::enableWhenAlone() {
  // Runs whenever the window is activated. The exit button comes back in any case; the pane, the
  // tabs and the menu come back only when no record window is open.
  postitForChecklist = false;
  mexit->setEnabled(true);
  // The codes 3 to 14 are the record windows. As long as one of them is open the rest of the
  // window stays as it is, since that window works on the case shown here.
  for (int i = 3; i <= 14; ++i)
    if (recordFormOpen[i]) return;
  for (const char* n : kRecordButtons)
    if (QWidget* b = findChild<QWidget*>(QString::fromLatin1(n))) b->setEnabled(true);
  for (QWidget* w : std::initializer_list<QWidget*>{Label25, Image1, SSTab1, Frame3, Frame17}) w->setEnabled(true);
  // The menu stays off during add, edit and find, where its commands would leave a half-entered
  // case behind.
  File->menuAction()->setEnabled(state() == FormState::BrowseEmpty || state() == FormState::BrowseRows);
}

void ZPermits::storeCaseValues() {
  // The section box holds SEC and, after the first dot, SUD.
  const QString section = controlText(box(2)).trimmed();
  // The first dot divides: "12.5" stores "12" and "5", and "1.2.3" stores "1" and "2.3". The cuts
  // to 6 and 4 characters match the limit of the section box, 6 + 1 + 4 = 11.
  const int dot = section.indexOf(QLatin1Char('.'));
  if (dot >= 0) {
    datPrimaryRS.setValue(QStringLiteral("SEC"), section.left(dot).left(6));
    datPrimaryRS.setValue(QStringLiteral("SUD"), section.mid(dot + 1).left(4));
  } else {
    datPrimaryRS.setValue(QStringLiteral("SEC"), section.left(6));
  }
  const QString typed = controlText(box(62)).trimmed();
  if (!typed.isEmpty()) {
    const QDate date = ParseDate(NormalizeDate(typed));
    if (date.isValid()) {
      datPrimaryRS.setValue(QStringLiteral("PBFILEDATE"), date);
      // Month, day and year are kept apart beside the full date and must change together with it.
      // The year keeps two digits as a number: 2024 gives 24 and 2005 gives 5.
      datPrimaryRS.setValue(QStringLiteral("FILEMONTH"), date.month());
      datPrimaryRS.setValue(QStringLiteral("FILEDATE"), date.day());
      datPrimaryRS.setValue(QStringLiteral("FILEYEAR"), date.year() % 100);
    }
  }
  const QString number = controlText(box(1)).trimmed();
  // Splits by position: "24-17" gives "24" and "17", the character at the third place being
  // dropped whatever it is. BumpPermit relies on the same layout.
  datPrimaryRS.setValue(QStringLiteral("BLDGPERMYY"), number.left(2));
  datPrimaryRS.setValue(QStringLiteral("BLDGPRM"), number.mid(3));
}

// Fills the owner's name and address and the property location. Only the boxes change; the record
// takes the values when the case is stored.
void ZPermits::setPickedParcel(const QString& owner, const QString& mailing, const QString& location) {
  setControlText(box(12), owner);
  setControlText(box(13), mailing);
  setControlText(box(7), location);
}

void ZPermits::closeEvent(QCloseEvent* event) {
  // The record windows belong to the shown case: they close first, and one that keeps
  // its input keeps the case window open too.
  for (int code = 3; code <= 14; ++code)
    if (RecordForm* form = OpenRecordForm(code); form && form != this && !form->close()) {
      // Windows closed earlier in the loop stay closed; the refusal only keeps this one and those
      // not yet reached.
      event->ignore();
      return;
    }
  RecordForm::closeEvent(event);
}

// ---------------------------------------------------------------------------------
// The doors to the case's record windows
// ---------------------------------------------------------------------------------
const QList<ZPermits::RecordDoor>& ZPermits::recordDoors() {
  // One row per door: button, window code and window name. The code -1 marks a window that is not
  // opened through openRecordWindow; buildCaseTools skips those rows. The list is made at the
  // first call and shared from then on.
  static const QList<RecordDoor> doors = {{"iMeetings", kMeetingsWindow, "meetingsfrm"},
                                          {"ifees", kFeesWindow, "feesfrm"},
                                          {"iReview", kAgencyWindow, "Agencyfrm"},
                                          {"iBonds", kBondsWindow, "bondsfrm"},
                                          {"iActions", kActionsWindow, "actionfrm"},
                                          {"iMaps", kMapsWindow, "mapsfrm"},
                                          {"iWetlands", kWetlandsWindow, "wetlfrm"},
                                          {"iIssues", kIssuesWindow, "issuesfrm"},
                                          {"iSEQRA", kSeqraWindow, "SEQRAfrm"},
                                          {"iAdjacents", kAdjacentWindow, "adjfrm"},
                                          {"iContinue", -1, "checklist"},
                                          {"sminutes", -1, "scanmin"}};
  return doors;
}

// Answers through dialogAnswer: true means that there is no stored case and the user has been
// told. Callers have to read it right after the call, because many other steps write the same
// flag.
void ZPermits::CheckCurrentCase() {
  dialogAnswer = false;
  // A case typed in add or find state is not stored: rows of a record window opened
  // then would belong to no case.
  if (!dbisempty() && state() != FormState::Add && state() != FormState::Find) return;
  MsgBox(QStringLiteral("You have no case or no case selected. All selections on the left pane  ") + crlf() +
             QStringLiteral("are related to the currently displayed case record."),
         vb::vbOKOnly | vb::vbCritical, QStringLiteral(" No current case "));
  dialogAnswer = true;
}

// Opens a record window for the shown case, or brings it forward. A code that is missing from
// recordDoors opens nothing, even if a form is registered under it.
void ZPermits::openRecordWindow(int windowCode) {
  CheckCurrentCase();
  if (dialogAnswer) return;
  for (const RecordDoor& door : recordDoors()) {
    if (door.windowCode != windowCode) continue;
    QWidget* window = OpenForm(windowCode);
    if (!window) return;
    window->show();
    window->raise();
    window->activateWindow();
    // Beside the left pane, so that the case's other doors stay in view.
    window->move(pos() + QPoint(dialogkit::px(1760), dialogkit::px(320)));
    return;
  }
}

// The test for a case applies only when the checklist has yet to be opened; one that is already
// open is simply brought up, even while a new case is being typed.
void ZPermits::iContinue_Click() {
  // A checklist is kept per case: without a stored case there is none to open.
  if (!FindWindow(QStringLiteral("checklist"))) {
    CheckCurrentCase();
    if (dialogAnswer) return;
  }
  ShowForm(QStringLiteral("checklist"));
}

void ZPermits::showDashboard() {
  if (QWidget* dashboard = OpenForm(kDashboard)) {
    dashboard->show();
    dashboard->raise();
    dashboard->activateWindow();
  }
}

// The dashboard comes up first, restored if it was minimized, and pending events are handled so
// that it is in place before this window goes. close() can still be refused by closeEvent, in
// which case both stay open.
void ZPermits::mexit_Click() {
  if (QWidget* dashboard = OpenForm(kDashboard)) {
    dashboard->showNormal();
    dashboard->raise();
    dashboard->activateWindow();
  }
  QApplication::processEvents();
  close();
}

// ---------------------------------------------------------------------------------
// Keys, provider links, tabs, focus, menus
// ---------------------------------------------------------------------------------
void ZPermits::buildCaseTools() {
  // The click handler copies the window code, so it does not depend on the loop variable. A door
  // without a button of its name is skipped.
  for (const RecordDoor& door : recordDoors())
    if (door.windowCode >= 0)
      if (auto* b = findChild<TulnXPButton*>(QString::fromLatin1(door.button)))
        connect(b, &TulnXPButton::Click, this, [this, code = door.windowCode] { openRecordWindow(code); });
  connect(iContinue, &TulnXPButton::Click, this, &ZPermits::iContinue_Click);
  // Labels have no click signal, so the picture and the "Scheduler" text get theirs through
  // eventFilter.
  Image1->installEventFilter(this);
  Label25->installEventFilter(this);
  // Removes every handler the action already has. Quitting then goes through close() alone, and
  // with it through closeEvent, where the record windows are asked first.
  disconnect(Quit, nullptr, nullptr, nullptr);
  connect(Quit, &QAction::triggered, this, &QWidget::close);

  // A QShortcut matches its modifiers exactly: Ctrl+Shift+G is not Ctrl+G.
  connect(new QShortcut(QKeySequence(QStringLiteral("Ctrl+F")), this), &QShortcut::activated, this,
          &ZPermits::locateByAddressKey);
  connect(new QShortcut(QKeySequence(QStringLiteral("Ctrl+G")), this), &QShortcut::activated, this,
          &ZPermits::LoadGISLinks);
  // Below the parties, where the list has room once Ctrl+G loads it.
  place(Combo9, 120, 6600, 4200, 315);
  Combo9->setEditText(QStringLiteral("<select GIS provider>"));
  // activated comes from a choice by the user and not from setEditText or a refill, so loading the
  // list opens no provider.
  connect(Combo9, qOverload<int>(&QComboBox::activated), this, &ZPermits::Combo9_Click);

  // The browse button goes with the first page and is hidden on the other two. This is a second
  // handler on the same signal; the one in buildCaseDetail keeps caseTab.
  connect(SSTab1, &QTabWidget::currentChanged, this, [this](int page) { iBrowse->setVisible(page == 0); });
  connect(SSTab1, &QTabWidget::tabBarDoubleClicked, this, [this](int) { caseTab = short(SSTab1->currentIndex()); });

  if (auto* calc = findChild<TulnXPButton*>(QStringLiteral("Image5")))
    connect(calc, &TulnXPButton::Click, this, &ZPermits::Image5_Click);
  if (auto* gps = findChild<TulnXPButton*>(QStringLiteral("Image7")))
    connect(gps, &TulnXPButton::Click, this, &ZPermits::Image7_Click);
  connect(iNote, &TulnXPButton::Click, this, &ZPermits::ShowParcelNotes);
  // clicked fires for the user's own click and not when code sets a check. With toggled, showing a
  // stored case with its checks set would copy one party over another.
  for (int n : {7, 1, 2, 6})
    if (auto* check = findChild<QCheckBox*>(QStringLiteral("Check%1").arg(n)))
      connect(check, &QCheckBox::clicked, this, [this, n] { sameAs(n); });
}

// A filter sees mouse events of disabled widgets as well, hence the test: while the labels are
// off, a click must not bring up the dashboard. Returning true ends the handling of a click that
// was used.
bool ZPermits::eventFilter(QObject* watched, QEvent* event) {
  if ((watched == Image1 || watched == Label25) && event->type() == QEvent::MouseButtonRelease &&
      static_cast<QWidget*>(watched)->isEnabled()) {
    showDashboard();
    return true;
  }
  return RecordForm::eventFilter(watched, event);
}

void ZPermits::changeEvent(QEvent* event) {
  // Leaving the window takes " Exit Cases" away until the window is back.
  if (event->type() == QEvent::ActivationChange && !isActiveWindow()) mexit->setEnabled(false);
  RecordForm::changeEvent(event);
}

void ZPermits::locateByAddressKey() { LocateByAddress(); }

void ZPermits::LoadGISLinks() { LoadGisProviders(Combo9); }

void ZPermits::Combo9_Click(int index) { OpenGisProvider(index); }

// ---------------------------------------------------------------------------------
// Coordinates, parcel notes, the lot calculator, the same-as checks
// ---------------------------------------------------------------------------------
void ZPermits::Image7_Click() { coordinateLookup(QStringLiteral("PBGISCOORD"), 20); }

// Shows the notes of the parcel entered in the window and leaves its key in caseKey. dialogAnswer
// ends false when the notes were shown and true when the parcel is unknown.
void ZPermits::ShowParcelNotes() {
  QString key = mdb::MakeSBL(this);
  caseKey = key;
  dialogAnswer = false;
  workPath.clear();
  mdb* parcels = mdb::instance();
  if (parcels->SBLExists(key)) {
    parcels->SBLHasNotes(key);
    parcels->SBLHasComplaint(key);
    parcels->SBLHasFailed(key);
    parcels->SBLHasOther(key);
    parcels->SBLHasViol(key);
    Postit::showNotes(key, controlText(box(12)), workPath);
    return;
  }
  response = MsgBox(QStringLiteral("The Section, Block and Lot info cannot be found.") + crlf() +
                        QStringLiteral("Please ensure the S-B-L format is followed") + crlf(),
                    vb::vbOKOnly | vb::vbCritical, QStringLiteral(" SBL not found"));
  dialogAnswer = true;
}

// Works out the lot figures from width, depth and the two built-up areas. A lot of 100 by 200 has
// an area of 20000; with 1500 in box 30 and 500 in box 34 the coverage is 7.5 percent and the
// improved coverage 2000 / 20000, or 10 percent.
void ZPermits::Image5_Click() {
  const auto number = [this](int index) { return float(Val(controlText(box(index)))); };
  const float area = number(26) * number(27);
  // The area is the divisor of both percentages, so zero has to stop here. The four result boxes
  // keep what they show.
  if (area == 0.0f) {
    MsgBox(QStringLiteral("Lot Area cannot be zero."), vb::vbOKOnly, QString::fromLatin1(kProgramTitle));
    return;
  }
  const float footprint = number(30), improvements = number(34);
  // Turns the SQ FT of box 28 into the AC of box 29: 20000 square feet come to about 0.46.
  const float acres = area * 0.09290304f / 4046.8564224f;
  const float coverage = footprint / area * 100.0f;
  const float improved = (footprint + improvements) / area * 100.0f;
  // A result too large for a number leaves the boxes as they were.
  for (float v : {area, acres, coverage, improved})
    if (!std::isfinite(v)) return;
  setControlText(box(28), FormatNumberPattern(area, QStringLiteral("#####.#0")));
  setControlText(box(29), FormatNumberPattern(acres, QStringLiteral("####0.#0")));
  setControlText(box(31), FormatNumberPattern(coverage, QStringLiteral("#0.#0")));
  setControlText(box(32), FormatNumberPattern(improved, QStringLiteral("#0.#0")));
}

// Copies one party's four boxes to another at the moment its check is set. The copy is made once:
// later changes to the source do not follow, and clearing the check leaves the copied text in
// place.
void ZPermits::sameAs(int checkNumber) {
  const auto* check = findChild<QCheckBox*>(QStringLiteral("Check%1").arg(checkNumber));
  if (!check || !check->isChecked()) return;
  // name, address, e-mail, phone of each party
  const int applicant[] = {8, 9, 11, 10}, owner[] = {12, 13, 15, 14}, proxy[] = {16, 17, 19, 18},
            contactBoxes[] = {20, 21, 57, 25};
  // Check 7 is the one that copies from the owner to the applicant. The others start from the
  // applicant and go to the owner (1), the proxy (2) or the contact (6).
  const int* from = checkNumber == 7 ? owner : applicant;
  const int* to = checkNumber == 7 ? applicant : checkNumber == 1 ? owner : checkNumber == 2 ? proxy : contactBoxes;
  // Works by position, so all four arrays must list name, address, e-mail and phone in the same
  // order.
  for (int i = 0; i < 4; ++i) setControlText(box(to[i]), controlText(box(from[i])));
}

// ---------------------------------------------------------------------------------
// Entering cases: numbering, the checks before a store, the parcel repository
// ---------------------------------------------------------------------------------
namespace {
const QString kNoParcelKey = QStringLiteral("0-0-0-0-0-0-0-0");

// A counter is used only when it is a plain whole number of at most nine digits, so a
// proposed number never carries letters, a sign or an exponent.
bool plainCounter(const QString& text, qint64* value) {
  static const QRegularExpression plain(QStringLiteral("^[0-9]{1,9}$"));
  const QString t = text.trimmed();
  // Accepts "017" as 17 and refuses "-5", "1e3", an empty text or ten digits. On a refusal the
  // caller's value is left untouched.
  if (!plain.match(t).hasMatch()) return false;
  *value = t.toLongLong();
  return true;
}

// The number formed by the text's leading digits (at most nine), 0 when there are none.
qint64 leadingNumber(const QString& text) {
  // "17B" gives 17 and "B17" gives 0. isDigit also accepts digits of other scripts, for which
  // subtracting '0' would give nonsense, so the code point is held below 128. Nine digits cannot
  // overflow the result.
  qint64 n = 0;
  for (int i = 0; i < text.size() && i < 9 && text[i].isDigit() && text[i].unicode() < 128; ++i)
    n = n * 10 + (text[i].unicode() - '0');
  return n;
}
}  // namespace

QString ZPermits::typedText(int index) const { return controlText(box(index)).trimmed(); }

// Tells whether a case number is stored. A lookup that fails also returns true, after a message,
// so a caller that ignores `failed` treats the number as taken instead of using it twice.
bool ZPermits::PermitExists(const QString& caseNumber, bool* failed) {
  if (failed) *failed = false;
  // Uses the connection of the shown records when they are open. Otherwise it opens one of its
  // own, which ends with this call.
  std::shared_ptr<db::Connection> conn = datPrimaryRS.isOpen() ? datPrimaryRS.connection() : nullptr;
  db::Error openError;
  if (!conn) conn = db::Connection::open(dataFolder + QStringLiteral("/pbproj.mdb"), &openError);
  bool ok = false;
  QVariant found;
  if (conn) found = conn->scalar(QStringLiteral("SELECT 1 FROM PBPROJ WHERE PBCASE = ? LIMIT 1"), {caseNumber}, &ok);
  if (!ok) {
    // Without a connection the reason lies in the error from opening it; with one, in the
    // connection's last error.
    const QString why = conn ? conn->lastError().text : openError.text;
    MsgBox(QStringLiteral("The case number could not be looked up.") + crlf() + why, vb::vbOKOnly | vb::vbCritical,
           QStringLiteral(" Case Number"));
    if (failed) *failed = true;
    return true;
  }
  return found.isValid() && !found.isNull();
}

// Fills a new case with today's date and the first free number. The row shown until now is
// bookmarked before anything changes.
void ZPermits::INew_Number() {
  if (datPrimaryRS.hasCurrentRow()) savedBookmark = datPrimaryRS.bookmark();
  setControlText(box(62), Today().toString(QStringLiteral("MM-dd-yyyy")));
  qint64 counter = 0;
  // The running counter comes first, then the last number kept, then 200. A counter that is not a
  // plain number, or is below 1, counts as not there.
  if (!plainCounter(caseCounter, &counter) || counter < 1)
    if (!plainCounter(caseNumberLast, &counter)) counter = 200;
  // The year of today, not of the start: a run past New Year numbers the new year.
  const QString year = QString::number(Today().year()).right(2);
  bool moved = false;
  // With counter 17 and both 24-17 and 24-18 stored, the loop ends at 24-19. A failed lookup has
  // to end it too: PermitExists returns true then, and the loop would count on and repeat the
  // message without end. The number reached so far stays in the box.
  for (;;) {
    const QString number = year + QLatin1Char('-') + QString::number(counter);
    setControlText(box(1), number);
    bool failed = false;
    if (!PermitExists(number, &failed) || failed) break;
    ++counter;
    moved = true;
  }
  caseCounter = QString::number(counter);
  // Written at this point only if numbers were skipped. The step past the number actually used
  // follows in afterCaseStored, so an abandoned entry uses up no number.
  if (moved) SaveCaseCounter();
  if (QWidget* caseBox = box(1)) caseBox->setFocus();
}

// Makes the running counter the last number and writes it to one of two files: pnb.txt when a
// start number above zero is in use, else zhi.txt. False means that the file could not be written
// and the user was told; the counter in memory stands all the same.
bool ZPermits::SaveCaseCounter() {
  caseNumberLast = caseCounter;
  qint64 start = 0;
  const bool numbered = plainCounter(caseNumberStart, &start) && start > 0;
  // The start number moves along with the counter, so the next call chooses the same file.
  if (numbered) caseNumberStart = caseNumberLast;
  const QString path = dataFolder + (numbered ? QStringLiteral("/pnb.txt") : QStringLiteral("/zhi.txt"));
  QString why;
  if (WriteTextLines(path, {caseNumberLast}, &why)) return true;
  MsgBox(QStringLiteral("The case number counter could not be written to ") + path + QStringLiteral(": ") + why +
             crlf() + QStringLiteral("The next number will be proposed from the cases already stored."),
         vb::vbOKOnly | vb::vbExclamation, QStringLiteral(" Case Number Counter"));
  return false;
}

// Raises the number by one and keeps the first two characters: "24-17" becomes "24-18". Anything
// after the digits is dropped, so "24-17B" also becomes "24-18", and "24-X" becomes "24-1".
// caseCounter follows, so that the counter saved later fits the number used.
void ZPermits::BumpPermit() {
  const QString old = controlText(box(1));
  caseCounter = QString::number(leadingNumber(old.mid(3)) + 1);
  setControlText(box(1), old.left(2) + QLatin1Char('-') + caseCounter);
}

// Records that a date was chosen. BuildFindQuery compares the file date only with this mark set,
// since the picker always shows some date.
void ZPermits::DTPicker3_Change() {
  fileDatePicked = true;
  setControlText(box(62), DTPicker3->date().toString(QStringLiteral("MM/dd/yyyy")));
}

// True refuses the store, after a message that names the fault. An empty file date passes.
bool ZPermits::refuseBadStoreInput() {
  // The number becomes part of the names of the case's library files.
  const QString number = typedText(1);
  static const QString kBadCharacters = QStringLiteral("/\\:*?\"<>|");
  const bool badNumber = number.contains(QStringLiteral("..")) ||
                         std::any_of(number.begin(), number.end(), [](QChar c) { return kBadCharacters.contains(c); });
  if (badNumber) {
    response = MsgBox(QStringLiteral("A case number may not contain any of these characters: / \\ : * ? \" < > | nor "
                                     "two dots in a row."),
                      vb::vbOKOnly | vb::vbCritical, QStringLiteral(" Invalid Case Number"));
    return true;
  }
  const QString date = typedText(62);
  // Uses the same two steps as storeCaseValues, so a date accepted here is one that the store can
  // read.
  if (!date.isEmpty() && !ParseDate(NormalizeDate(date)).isValid()) {
    response = MsgBox(QStringLiteral("The File Date is not a valid date.") + crlf() +
                          QStringLiteral("Please enter it as mm/dd/yyyy."),
                      vb::vbOKOnly | vb::vbCritical, QStringLiteral(" Invalid Date"));
    return true;
  }
  return false;
}

// True once the number in the box is free. The box is read again on each round: with 24-17 and
// 24-18 stored, bumping goes from 17 to 18 and then to 19, and each new number is tested in turn.
bool ZPermits::resolveTakenNumber() {
  for (;;) {
    bool failed = false;
    if (!PermitExists(typedText(1), &failed)) return true;
    // PermitExists has already shown its message; without this exit the failed lookup would pass
    // for a taken number.
    if (failed) return false;
    if (autoResolveDuplicates) {
      BumpPermit();
      continue;
    }
    TaskFrm::unload();
    // A true answer gives up the store. On false the loop tests whatever number the box holds now.
    if (dupe::ask()) return false;
  }
}

// Decides whether the case may be stored and what is to happen to its parcel afterwards. The
// verdict is dialogAnswer, true for refused. The two flags tell afterCaseStored whether to add the
// parcel, update it, or both; nothing is written to the parcel table here.
void ZPermits::ValidateRecord() {
  dialogAnswer = false;
  m_addParcelAfterStore = m_updateParcelAfterStore = false;
  QString missing;
  const struct {
    int box;
    const char* label;
  } required[] = {{1, "--Case Number"}, {8, "--Applicant"}, {9, "--Applicant Address"}, {7, "--Property Location"}};
  for (const auto& r : required)
    if (typedText(r.box).isEmpty()) missing += QString::fromLatin1(r.label) + crlf();
  // A status text that begins with "<" counts as a prompt and not as a choice.
  if (Combo10->currentText().trimmed().startsWith(QLatin1Char('<')))
    missing += QStringLiteral("--Application Status") + crlf();
  if (typedText(2).isEmpty() || typedText(3).isEmpty() || typedText(4).isEmpty())
    missing += QStringLiteral("--S-B-L") + crlf();
  // The missing fields are collected and named in one message, so the user need not store again to
  // learn of the next.
  if (!missing.isEmpty()) {
    dialogAnswer = true;
    response = MsgBox(QStringLiteral("Missing: ") + missing + crlf() + QStringLiteral("Please ensure required") +
                          crlf() + QStringLiteral("fields are filled in correctly."),
                      vb::vbOKOnly | vb::vbCritical, QStringLiteral(" Missing Information"));
    return;
  }
  if (refuseBadStoreInput()) {
    dialogAnswer = true;
    return;
  }
  // The wait window's activation clears isEditing; the checks keep what they were run for.
  const bool editing = isEditing;
  // No second command while the checks wait on a dialog.
  m_busy = true;
  TaskFrm::instance()->show();
  QApplication::processEvents();
  // The checks sit in a function of their own so that each way out passes through the lines after
  // it. There the wait window is closed and m_busy cleared; a return straight from ValidateRecord
  // would leave the window locked.
  const bool refused = [this, editing] {
    caseKey = mdb::MakeSBL(this);
    mdb* parcels = mdb::instance();
    // Known parcel: a violation brings up the notes, where the user may stop. Otherwise the case
    // may be stored and the parcel's row is brought up to date afterwards.
    if (parcels->SBLExists(caseKey)) {
      if (parcels->SBLHasViol()) {
        TaskFrm::unload();
        if (Postit::showNotes(caseKey, typedText(8), workPath)) return true;
      }
      // An edited case is already stored under its number, and testing that would find the case
      // itself.
      if (!editing && !resolveTakenNumber()) return true;
      m_updateParcelAfterStore = true;
      return false;
    }
    if (editing) return false;  // an edit leaves an unknown parcel alone
    bool failed = false;
    if (PermitExists(typedText(1), &failed)) {
      // The lookup failed and said so. A taken number, by contrast, can be resolved below.
      if (failed) return true;
      if (!autoResolveDuplicates) {
        TaskFrm::unload();
        if (dupe::ask()) return true;
      }
      // A bumped number adds its parcel without asking.
      if (!resolveTakenNumber()) return true;
      // The update alone is enough for an unknown parcel, because UpdateParcelRepository adds a
      // row when it finds none.
      m_updateParcelAfterStore = true;
      return false;
    }
    // The wait window has to go before the question appears, as before the other dialogs here.
    TaskFrm::unload();
    response = MsgBox(QStringLiteral("The Section, Block and Lot info cannot be found.") + crlf() +
                          QStringLiteral("If this is a new S-B-L, click 'Yes' to add this as a new record."),
                      vb::vbYesNo | vb::vbCritical, QStringLiteral(" SBL not found"));
    if (response != vb::vbYes) return true;
    // Both flags are set: the parcel is added first, and the update then works on the new row.
    m_addParcelAfterStore = m_updateParcelAfterStore = true;
    return false;
  }();
  TaskFrm::unload();
  m_busy = false;
  dialogAnswer = refused;
  // A refused store must leave no flags behind, or the next successful one would write a parcel
  // the user did not agree to.
  if (refused) m_addParcelAfterStore = m_updateParcelAfterStore = false;
}

bool ZPermits::retryDuplicateAdd() {
  // Another workstation took the number between the checks and the store.
  TaskFrm::unload();
  // True stands for another try. The bumped number is not tested here; should it be taken as well,
  // the store itself finds out.
  if (autoResolveDuplicates) {
    BumpPermit();
    return true;
  }
  if (!dupe::ask()) return true;
  // The user gave up, so the parcel work planned by ValidateRecord is dropped with the case.
  m_addParcelAfterStore = m_updateParcelAfterStore = false;
  return false;
}

void ZPermits::afterCaseStored(bool added) {
  // Read from the box again, since a bump or the user may have changed the number after the
  // checks.
  const QString number = typedText(1);
  currentProject = number;
  StampChangeMarkers(QStringLiteral("20"), QStringLiteral("PBCASE"), number);
  // The parcel table is written only now, with the number actually stored.
  if (m_addParcelAfterStore) {
    QString key = caseKey;
    mdb::instance()->SBLAdd18(key, QStringLiteral("PB") + number, typedText(8), QString(), typedText(7), typedText(12),
                              typedText(13));
  }
  if (m_updateParcelAfterStore) {
    // UpdateParcelRepository looks at isEditing to decide whether the case is new to the parcel's
    // history. It is set from what was really done and cleared right after.
    isEditing = !added;
    UpdateParcelRepository();
    isEditing = false;
  }
  m_addParcelAfterStore = m_updateParcelAfterStore = false;
  if (added) {
    qint64 counter = 0;
    // Moves on by one from the proposed number: with 24-19 proposed, the counter is saved as 20.
    // INew_Number skips any number that is taken by then.
    if (plainCounter(caseCounter, &counter)) {
      caseCounter = QString::number(counter + 1);
      SaveCaseCounter();
    }
  }
}

// Brings the parcel named by caseKey up to date with owner and location, and enters a new case in
// its history. A parcel without a row gets one. Called after the store, with caseKey left by
// ValidateRecord.
void ZPermits::UpdateParcelRepository() {
  const QString number = typedText(1);
  const QString owner = typedText(12).left(mdb::ownerWidth());
  const QString location = typedText(7);
  mdb* parcels = mdb::instance();
  QString key = caseKey;
  using Values = std::vector<std::pair<QString, QVariant>>;
  // Builds the values of a new row. The last field differs by caller, while the three counters or
  // marks start at 0.
  auto newRow = [&](const QString& lastField, const QString& lastValue) {
    return Values{{QStringLiteral("SBLF"), key.left(40)},
                  {QStringLiteral("ASSOC"), owner},
                  {QStringLiteral("LOCN1"), location},
                  {QStringLiteral("OTHER"), 0},
                  {QStringLiteral("FAILED"), 0},
                  {QStringLiteral("VIOL"), 0},
                  {lastField, lastValue}};
  };
  // The key of a case without a real parcel gets its one row, then is kept like any parcel.
  if (key == kNoParcelKey && !parcels->SBLExists(key))
    if (!parcels->SBLAddFields(key, newRow(QStringLiteral("PERMIT"), QStringLiteral("?")))) return;
  // fieldText and writeFields below name no parcel and work on the one found here, so no other
  // lookup may come between.
  if (parcels->SBLExists(key)) {
    Values values = {{QStringLiteral("ASSOC"), owner}, {QStringLiteral("LOCN1"), location}};
    // The history grows by "*Z" and the number: "*Z24-16" becomes "*Z24-16*Z24-17". An edit leaves
    // it alone, or each save would enter the same case again.
    if (!isEditing)
      values.emplace_back(QStringLiteral("HISTORICAL"),
                          parcels->fieldText(QStringLiteral("HISTORICAL")) + QStringLiteral("*Z") + number);
    parcels->writeFields(values);
  } else {
    parcels->SBLAddFields(key, newRow(QStringLiteral("HISTORICAL"), QStringLiteral("*Z") + number));
  }
}

// ---------------------------------------------------------------------------------
// Finding cases: the find query and the parcel finders
// ---------------------------------------------------------------------------------
void ZPermits::buildFindTools() {
  connect(ILocate, &TulnXPButton::Click, this, &RecordForm::ILocate_Click);
  connect(find, &QAction::triggered, this, &RecordForm::ILocate_Click);
  place(iReset, descriptor().detailLeft + 60, descriptor().height - 1560, 1500, 360);
  // This button and the next two are used without a test, so the names must stay as
  // buildCaseDetail gives them. The places set below replace the first ones and make room for the
  // wider captions.
  auto* sblLocator = findChild<TulnXPButton*>(QStringLiteral("iSBLLoc"));
  auto* addressLocator = findChild<TulnXPButton*>(QStringLiteral("finda"));
  auto* fromRoll = findChild<TulnXPButton*>(QStringLiteral("image6"));
  fromRoll->setPictureNormal(dialogkit::picture(dialogkit::Picture::Database, 18));
  place(sblLocator, 7760, 990, 1050, 315);
  place(addressLocator, 8850, 990, 1400, 315);
  place(fromRoll, 10290, 990, 420, 315);
  if (auto* gps = findChild<TulnXPButton*>(QStringLiteral("Image7"))) place(gps, 10750, 990, 600, 315);
  connect(sblLocator, &TulnXPButton::Click, this, &ZPermits::iSBLLoc_Click);
  connect(addressLocator, &TulnXPButton::Click, this, &ZPermits::LocateByAddress);
  connect(fromRoll, &TulnXPButton::Click, this, &ZPermits::image6_Click);
  if (auto* rpslook = findChild<QAction*>(QStringLiteral("rpslook")))
    connect(rpslook, &QAction::triggered, this, &ZPermits::rpslook_Click);
  // Picking the date the picker already shows changes nothing, yet it is a pick: the
  // find then compares the file date.
  connect(DTPicker3->calendarWidget(), &QCalendarWidget::clicked, this, [this] {
    if (DTPicker3->isEnabled()) DTPicker3_Change();
  });
}

// Turns the filled boxes into the window's next record source. With nothing to search for,
// dialogAnswer is true and the source stays as it is.
void ZPermits::BuildFindQuery() {
  dialogAnswer = false;
  // Kept so that hopToCase can put it back after the reread.
  returnRecordSource = formRecordSources[kCaseWindow];
  QStringList conditions;
  QVariantList values;
  // Appends a condition and its value together. The values are bound by position, so the two lists
  // must keep the same order.
  const auto equals = [&](const QString& field, const QString& value) {
    conditions << field + QStringLiteral(" = ?");
    values << value;
  };
  // The "contains" boxes: their keys come from the data layer's find, the equal boxes
  // narrowing them.
  std::vector<db::ContainsTest> containing;
  const auto contains = [&](const QString& field, const QString& text) { containing.push_back({{field}, text}); };
  // Only the case's own fields: the districts and alarm fields after entry 91 are not
  // searched, nor are the status, the dates, the checks and the options.
  constexpr int kSearchedEntries = 91;
  const FieldMap& map = fieldMap();
  QSet<QString> searched;
  // Entries count from 1, so the upper bound is included.
  for (int i = 1; i <= qMin(kSearchedEntries, map.count()); ++i) {
    const FieldEntry& e = map.entry(i);
    // A field can stand in the map more than once; its first entry with a box decides and later
    // ones are passed over.
    if (e.box <= 0 || searched.contains(e.field)) continue;
    searched.insert(e.field);
    const QString text = typedText(e.box);
    if (text.isEmpty()) continue;
    // The case number, block, lot and the two sublots must match exactly: a search for lot 1
    // should not bring up lots 10 to 19. The remaining boxes match on a part of the text.
    if (e.box == 1 || (e.box >= 3 && e.box <= 6)) {
      equals(e.field, text);
    } else if (e.box == 2) {
      // The section box shows SEC and, after the first dot, SUD: it is read as the store reads it.
      const int dot = text.indexOf(QLatin1Char('.'));
      // "12.5" asks for SEC 12 and SUD 5, "12" for SEC alone, and ".5" for SUD alone.
      const QString sec = dot < 0 ? text : text.left(dot).trimmed(),
                    sud = dot < 0 ? QString() : text.mid(dot + 1).trimmed();
      if (!sec.isEmpty()) equals(QStringLiteral("SEC"), sec);
      if (!sud.isEmpty()) equals(QStringLiteral("SUD"), sud);
    } else {
      contains(e.field, text);
    }
  }
  for (const char* name : {"Combo1", "Combo2", "Combo3", "Combo4", "Combo6", "Combo7", "Combo8"}) {
    const auto* combo = findChild<QComboBox*>(QString::fromLatin1(name));
    // The map gives the field that belongs to each combo box. One without an entry adds no
    // condition, nor does one that is empty or still shows the select text.
    const auto entry = std::find_if(map.entries().begin(), map.entries().end(),
                                    [name](const FieldEntry& e) { return e.control == QLatin1String(name); });
    if (!combo || entry == map.entries().end()) continue;
    const QString text = combo->currentText();
    if (text.isEmpty() || text == QLatin1String(kSelectText)) continue;
    contains(entry->field, text);
  }
  if (fileDatePicked) equals(QStringLiteral("PBFILEDATE"), DTPicker3->date().toString(Qt::ISODate));
  if (conditions.isEmpty() && containing.empty()) {
    dialogAnswer = true;
    return;
  }
  // The equal conditions and their values are copied now, because containsCondition below adds
  // values of its own to the list. The key query takes the equal part alone, and would otherwise
  // get more values than it has places for.
  const QString equal = conditions.join(QStringLiteral(" AND "));
  const QVariantList equalValues = values;
  if (!containing.empty()) conditions << db::containsCondition(containing, &values);
  db::Query found{QStringLiteral("SELECT * FROM PBPROJ WHERE ") + conditions.join(QStringLiteral(" AND ")) +
                      QStringLiteral(" ORDER BY PBCASE"),
                  values};
  if (!containing.empty())
    found.keys = db::containsQueryKeys(m_desc.table, containing, QStringLiteral("PBCASE"), equal, equalValues);
  // Only the source is replaced; the rows change when the window is next requeried.
  formRecordSources[kCaseWindow] = found;
}

void ZPermits::LocateByAddress() { adloc::instance()->exec(); }

void ZPermits::iSBLLoc_Click() { sblloc::instance()->exec(); }

void ZPermits::rpslook_Click() { rpsloc::instance()->exec(); }

// Fills owner, mailing address and location for the parcel in the window. Without a complete
// parcel number the roll's locator opens instead. The tax roll is asked first and the parcel file
// second; if neither knows the parcel, the boxes stay as they are.
void ZPermits::image6_Click() {
  if (!mdb::SBLfilled(this)) {
    rpsloc::instance()->exec();
    return;
  }
  const QString key = mdb::MakeSBL(this);
  rps* roll = rps::instance();
  const bool inRoll = roll->RPSSBLExists(key);
  // The texts are copied out before rps::unload, since the boxes they come from belong to the
  // window that is closed there.
  const QString owner = inRoll ? roll->box(4)->text() : QString(), location = inRoll ? roll->box(5)->text() : QString(),
                mailing = inRoll ? roll->box(6)->text() : QString();
  rps::unload();
  if (inRoll) {
    setPickedParcel(owner, mailing, location);
    return;
  }
  mdb* parcels = mdb::instance();
  // Read from the found row itself: a parcel file of the older layout has no mailing
  // address, and must not show the one of the parcel looked up before.
  if (parcels->SBLExists(key))
    setPickedParcel(parcels->fieldText(QStringLiteral("ASSOC")), parcels->fieldText(QStringLiteral("MAILING")),
                    parcels->fieldText(QStringLiteral("LOCN1")));
}
