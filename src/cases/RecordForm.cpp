/*
 * Runs a record window from its descriptor: builds the common controls, binds a row set to a table
 * and moves values between the current row and the controls named in the field map. Binding waits
 * for activation and goes through RequeryRecords, which opens the rows, shows the first and fills
 * the list. New and Edit only unlock the boxes and change the state; Add and Save validate, copy
 * the boxes into the row and store it. The shared dialogAnswer carries verdicts, true meaning stop
 * or nothing found, and m_busy keeps commands from running inside one another.
 */
#include "cases/RecordForm.h"

#include "cases/FormRegistry.h"
#include "cases/RecordList.h"
#include "common/mainfrm.h"
#include "common/roleguard.h"
#include "common/msgbox.h"
#include "common/WaitCursor.h"
#include "controls/RowTable.h"
#include "controls/TulnXPButton.h"
#include "dialogs/Delconfirm.h"
#include "dialogs/browse.h"
#include "dialogs/frmAbout.h"
#include "dialogs/TaskFrm.h"
#include "dialogs/dialogkit.h"
#include "dialogs/recinfo.h"
#include "documents/RichTextBox.h"
#include "documents/placeholders.h"
#include "common/services.h"
#include "platform/db/textindex.h"

#include <QRegularExpression>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QPalette>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QShortcut>
#include <cstdio>

using dialogkit::place;
using dialogkit::px;

// One hook serves all record windows, so replacing it changes the sound for each of them. An empty
// function means silence, as ListView3_ItemClick tests it before the call.
std::function<void()> RecordForm::beepHook = [] { QApplication::beep(); };

// ---------------------------------------------------------------------------------
// List column texts
// ---------------------------------------------------------------------------------
QString listText(const QVariant& stored) { return stored.isNull() ? QString() : stored.toString(); }

// An invalid date stands for "no date", so callers test isValid. The text "2023-02-30" has the
// right shape and is read by hand, but QDate knows the calendar and makes it invalid; it does not
// go on to ParseDate.
QDate storedDate(const QVariant& stored) {
  if (stored.isNull()) return {};
  if (stored.typeId() == QMetaType::QDate) return stored.toDate();
  // Read by hand: a list of 100 000 dates would spend most of its time parsing formats.
  const QString s = stored.toString();
  // Gives -1 at the first character that is not an ASCII digit, which keeps a failed group apart
  // from a real 0. It does not check the length, so the caller has to do that first.
  auto digits = [&s](int from, int count) {
    int n = 0;
    for (int i = from; i < from + count; ++i) {
      const char16_t c = s[i].unicode();
      if (c < u'0' || c > u'9') return -1;
      n = n * 10 + (c - u'0');
    }
    return n;
  };
  // Only the first ten characters count, so "2024-03-07 10:15:00" yields 2024, 3 and 7 and its
  // time is ignored. The length test must come first, because the indexing after it relies on it.
  if (s.size() >= 10 && s[4] == u'-' && s[7] == u'-') {
    const int y = digits(0, 4), m = digits(5, 2), d = digits(8, 2);
    if (y >= 0 && m >= 0 && d >= 0) return QDate(y, m, d);
  }
  return ParseDate(s);
}

QString listDate(const QVariant& stored) {
  const QDate d = storedDate(stored);
  if (!d.isValid()) return {};
  // March 7, 2024 becomes "03/07/2024": ten characters and the terminator, well within the buffer.
  // snprintf cuts the text if a year should ever be longer.
  char text[16];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", d.month(), d.day(), d.year());
  return QString::fromLatin1(text);
}

QString listStatus(const QVariant& stored) { return statusVerbose(listText(stored)); }

namespace {
// Object names of buttons in the case window. lockCaseWindow looks them up at run time and passes
// over a name it does not find, so a button renamed there would drop out of the lock without any
// error.
const char* const kCaseWindowButtons[] = {"ifees",   "iMeetings", "iReview", "iBonds", "iActions",  "iMaps",
                                          "iParcel", "iWetlands", "iIssues", "iSEQRA", "iAdjacents"};

QString lineBreak() { return QStringLiteral("\r\n"); }

// A record is shown with its boxes disabled; Qt draws disabled text pale grey on grey,
// tiring to read. The boxes keep their disabled frame and background, their text keeps
// its normal colour. Set once on the window's own controls (not on the command buttons,
// whose disabled look says they cannot be pressed).
void keepDisabledTextReadable(QWidget* controls) {
  QPalette palette = controls->palette();
  for (QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
    palette.setColor(QPalette::Disabled, role, palette.color(QPalette::Active, role));
  // Child widgets inherit the palette, including those added afterwards. That is why the
  // constructor can call this before the boxes of the detail exist.
  controls->setPalette(palette);
}
}  // namespace

// ---------------------------------------------------------------------------------
// Construction
// ---------------------------------------------------------------------------------
RecordForm::RecordForm(RecordFormDescriptor descriptor, QWidget* parent)
    : QMainWindow(parent), m_desc(std::move(descriptor)) {
  setObjectName(m_desc.objectName);
  setWindowTitle(m_desc.caption);
  setFont(dialogkit::formFont());
  // The map has to be in place before completeDetail, which takes the box limits from it. A window
  // without a loader gets an empty map and therefore no mapped boxes.
  m_map = m_desc.loadFieldMap ? m_desc.loadFieldMap() : FieldMap();
  // Other windows start on the case that is current now. Form_Activate later compares the two
  // values to notice that the case has changed.
  if (m_desc.windowCode != kCaseWindow) m_case = currentCase;
  buildStandardControls();
  keepDisabledTextReadable(detail);
  buildLibraryCommands();
  buildPrintCommand();
  buildHelpCommands();
  // A window that builds its own detail does so from its constructor, once it exists.
  if (!m_desc.buildDetail) completeDetail();
  // From here on the registry and the PlugVars callback can reach this object, so both come after
  // the controls are built. The callback captures this, and the destructor has to unregister it
  // for the same reason.
  RegisterOpenRecordForm(m_desc.windowCode, this);
  RegisterPlugVars(m_desc.windowCode, [this](RichTextBox* b) { PlugVars(b); });
}

// The limits come last because setBoxLimit finds each box by its name and can only set one that
// already exists. A width of -1 sets no limit.
void RecordForm::completeDetail() {
  if (m_desc.buildDetail) m_desc.buildDetail(this, detail);
  else buildDefaultDetail();
  // Box limits hold for typing; a stored value is shown whole (see showValue).
  for (const FieldEntry& e : m_map.entries())
    if (e.box > 0 && e.width > 0) setBoxLimit(e.box, e.width);
}

RecordForm::~RecordForm() {
  recordFormOpen[m_desc.windowCode] = false;
  UnregisterOpenRecordForm(m_desc.windowCode, this);
  UnregisterPlugVars(m_desc.windowCode);
  // Another window may have made its own row set the current one since, in updatethermo; the
  // pointer is cleared only if it would otherwise be left pointing into this object.
  if (reportRecordset == &datPrimaryRS) reportRecordset = nullptr;
  if (m_desc.windowCode != kCaseWindow) EnableCaseWindowButtons(m_desc.windowCode);
}

QAction* RecordForm::addCommand(QMenu* menu, const char* name, const QString& text) {
  QAction* a = menu->addAction(text);
  a->setObjectName(QString::fromLatin1(name));
  return a;
}

// Sizes and positions are in the descriptor's units and become pixels in px and place. The list
// and the detail get the same rectangle, so one covers the other and iBrowse_Click decides which
// is seen.
void RecordForm::buildStandardControls() {
  const int W = m_desc.width, H = m_desc.height;
  // A window's own caption for a standard command, where it has one, is the only one set.
  auto caption = [this](const char* name, const QString& standard) {
    return m_desc.captions.value(QString::fromLatin1(name), standard);
  };
  central = new QWidget(this);
  central->setObjectName(QStringLiteral("central"));
  setCentralWidget(central);
  central->setFixedSize(px(W), px(H));

  File = menuBar()->addMenu(QStringLiteral("&File"));
  File->setObjectName(QStringLiteral("File"));
  newr = addCommand(File, "newr", QStringLiteral("&New Record"));
  addr = addCommand(File, "addr", QStringLiteral("&Add Record"));
  delr = addCommand(File, "delr",
                    caption("delr", m_desc.recordOnlyFileMenu ? QStringLiteral("Void Record")
                                                              : QStringLiteral("&Void Record")));
  saver = addCommand(File, "saver", QStringLiteral("&Save Changes"));
  File->addSeparator();
  find = addCommand(File, "find", QStringLiteral("&Locate - Search"));
  doprint = addCommand(File, "doprint", QStringLiteral("&Print.."));
  sminutes = addCommand(File, "sminutes", QStringLiteral("Search Minutes.."));
  File->addSeparator();
  Quit = addCommand(File, "Quit", m_desc.quitCaption.isEmpty() ? QStringLiteral("E&xit") : m_desc.quitCaption);
  // Needs all the entries above: it inserts in front of sminutes, and may empty the menu and fill
  // it again in another order.
  buildFileMenu();
  help = new QMenu(QStringLiteral("&Help"), this);
  help->setObjectName(QStringLiteral("help"));
  dohelp = addCommand(help, "dohelp", QStringLiteral("Help.."));
  contact = addCommand(help, "contact", QStringLiteral("Contact Vantry.."));
  if (m_desc.separatorBeforeAbout) help->addSeparator();
  About = addCommand(help, "About", QStringLiteral("&About.."));
  menuBar()->addMenu(help);

  // The lowest 1200 units belong to the two button frames. With a height of 9000 the detail ends
  // at 7800, and the frames run from 7860 to 8940.
  const int detailTop = 0, detailHeight = H - 1200;
  detail = new QWidget(central);
  detail->setObjectName(QStringLiteral("detail"));
  place(detail, m_desc.detailLeft, detailTop, W - m_desc.detailLeft, detailHeight);

  listModel = new RecordListModel(this);
  listModel->setColumns(m_desc.listColumns);
  ListView3 = new RowTable(central);
  ListView3->setObjectName(QStringLiteral("ListView3"));
  ListView3->setModel(listModel);
  ListView3->header()->setSectionsClickable(true);
  ListView3->header()->setStretchLastSection(false);
  ListView3->header()->setMinimumSectionSize(1);  // a 10-twip column stays practically invisible
  // A very narrow column can come out of px as 0, so at least one pixel is asked for, in line with
  // the minimum set above.
  for (int c = 0; c < m_desc.listColumns.size(); ++c)
    ListView3->header()->resizeSection(c, qMax(1, px(m_desc.listColumns[c].width)));
  place(ListView3, m_desc.detailLeft, detailTop, W - m_desc.detailLeft, detailHeight);
  ListView3->hide();
  // Qt counts header sections from 0, while ListView3_ColumnClick takes columns from 1 and
  // subtracts the one again for the model.
  connect(ListView3->header(), &QHeaderView::sectionClicked, this, [this](int c) { ListView3_ColumnClick(c + 1); });
  connect(ListView3, &QTableView::clicked, this, [this](const QModelIndex& i) { ListView3_ItemClick(i.row()); });

  // The void mark and its picture are built hidden; updatethermo shows them whenever the current
  // row carries the void letter.
  Label14 = dialogkit::label(central, "Label14", QStringLiteral("V  O  I  D"), W - 4100, H - 1830, 2700, 480);
  Label14->setStyleSheet(QStringLiteral("color: red; font-weight: bold; font-size: 18pt;"));
  Label14->hide();
  Image4 = new QLabel(central);
  Image4->setObjectName(QStringLiteral("Image4"));
  Image4->setPixmap(dialogkit::picture(dialogkit::Picture::Delete, 28));
  place(Image4, W - 1300, H - 1830, 480, 480);
  Image4->hide();

  const int top = H - 1140;
  Frame3 = new QGroupBox(central);
  Frame3->setObjectName(QStringLiteral("Frame3"));
  place(Frame3, m_desc.detailLeft + 60, top, 4020, 1080);
  IMoveFirst = dialogkit::button(Frame3, "IMoveFirst", QStringLiteral("|<"), 120, 180, 900, 330);
  IMovePrev = dialogkit::button(Frame3, "IMovePrev", QStringLiteral("<"), 1080, 180, 900, 330);
  IMoveNext = dialogkit::button(Frame3, "IMoveNext", QStringLiteral(">"), 2040, 180, 900, 330);
  IMoveLast = dialogkit::button(Frame3, "IMoveLast", QStringLiteral(">|"), 3000, 180, 900, 330);
  IMoveFirst->setToolTipText(QStringLiteral(" Move to the first record "));
  IMovePrev->setToolTipText(QStringLiteral(" Move to the previous record "));
  IMoveNext->setToolTipText(QStringLiteral(" Move to the next record "));
  IMoveLast->setToolTipText(QStringLiteral(" Move to the last record "));
  Label40 = dialogkit::label(Frame3, "Label40", QStringLiteral("empty database"), 120, 600, 3780, 330);
  Label40->setAlignment(Qt::AlignCenter);

  Frame17 = new QGroupBox(central);
  Frame17->setObjectName(QStringLiteral("Frame17"));
  place(Frame17, m_desc.detailLeft + 4140, top, W - m_desc.detailLeft - 4200, 1080);
  // Holds the address of the member pointer, not its value, so that the loop below can put each
  // new button into its own member.
  struct B {
    TulnXPButton** slot;
    const char* name;
    const char* caption;
    const char* tip;
  };
  // The editing commands' captions and tips are the same in every record window.
  const B row1[] = {{&INew, "INew", "&New", " Add a New Record to the Database"},
                    {&IAdd, "IAdd", "&Add", " Add the current screen to the database "},
                    {&IEdit, "IEdit", "&Edit", " Edit the current record "},
                    {&ISave, "ISave", "&Save", " Save Changes to this record "},
                    {&ICancel, "ICancel", "&Cancel", " Cancel "},
                    {&ILocate, "ILocate", "&Locate", " Find a certain Record "}};
  // The print button's tip is the window's (printTip).
  const B row2[] = {{&iBrowse, "iBrowse", "List", " List / Detail "},
                    {&IDoc, "IDoc", " Docs ", " Documents Associated with this Record "},
                    {&IPic, "IPic", " Pics ", " Pictures Associated with this Record "},
                    {&iNote, "iNote", " Notes ", " Parcel notes"},
                    {&recinfod, "recinfod", " Record Info ", " Record Info "},
                    {&iPrint, "iPrint", " Print ", nullptr}};
  // Six buttons with gaps of 30 share the frame. For a width of 12000 and a detailLeft of 0 this
  // gives 7620 / 6 - 30 = 1240, and the last button ends at 7680 in a frame 7800 wide. Wider
  // windows stop at 1260.
  const int bw = qMin(1260, (W - m_desc.detailLeft - 4200 - 180) / 6 - 30);
  for (int i = 0; i < 6; ++i) {
    *row1[i].slot = dialogkit::button(Frame17, row1[i].name, QString::fromLatin1(row1[i].caption), 90 + i * (bw + 30),
                                      180, bw, 330);
    (*row1[i].slot)->setToolTipText(QString::fromLatin1(row1[i].tip));
    *row2[i].slot =
        dialogkit::button(Frame17, row2[i].name, caption(row2[i].name, QString::fromLatin1(row2[i].caption)),
                          90 + i * (bw + 30), 600, bw, 330);
    if (row2[i].tip) (*row2[i].slot)->setToolTipText(QString::fromLatin1(row2[i].tip));
  }
  iPrint->setToolTipText(m_desc.printTip);
  if (!m_desc.hasFind) ILocate->hide();

  iReset = dialogkit::button(central, "iReset", caption("iReset", QStringLiteral(" Reread the entire database")),
                             m_desc.detailLeft + 60, top - 420, 3000, 360);
  iReset->setToolTipText(QStringLiteral(" Reread the entire database"));
  iReset->hide();
  // Out of view and out of reach until an administrator asks for it (Ctrl+U).
  iDelete = dialogkit::button(central, "iDelete", m_desc.deleteCaption, m_desc.deleteAfterCtrlU.x(),
                              m_desc.deleteAfterCtrlU.y(), 1200, 330);
  if (!m_desc.deleteTip.isEmpty()) iDelete->setToolTipText(m_desc.deleteTip);
  iDelete->hide();
  iDelete->setFocusPolicy(Qt::NoFocus);

  connect(IMoveFirst, &TulnXPButton::Click, this, &RecordForm::IMoveFirst_Click);
  connect(IMovePrev, &TulnXPButton::Click, this, &RecordForm::IMovePrev_Click);
  connect(IMoveNext, &TulnXPButton::Click, this, &RecordForm::IMoveNext_Click);
  connect(IMoveLast, &TulnXPButton::Click, this, &RecordForm::IMoveLast_Click);
  connect(INew, &TulnXPButton::Click, this, &RecordForm::INew_Click);
  connect(IAdd, &TulnXPButton::Click, this, &RecordForm::IAdd_Click);
  connect(IEdit, &TulnXPButton::Click, this, &RecordForm::IEdit_Click);
  connect(ISave, &TulnXPButton::Click, this, &RecordForm::ISave_Click);
  connect(ICancel, &TulnXPButton::Click, this, &RecordForm::ICancel_Click);
  connect(iDelete, &TulnXPButton::Click, this, &RecordForm::iDelete_Click);
  connect(iReset, &TulnXPButton::Click, this, &RecordForm::iReset_Click);
  connect(recinfod, &TulnXPButton::Click, this, &RecordForm::recinfod_Click);
  connect(iBrowse, &TulnXPButton::Click, this, &RecordForm::iBrowse_Click);
  // Menu entries and buttons run the same slots. The slots therefore check the state and the
  // user's access themselves and do not count on a button being disabled.
  connect(newr, &QAction::triggered, this, &RecordForm::INew_Click);
  connect(addr, &QAction::triggered, this, &RecordForm::IAdd_Click);
  connect(saver, &QAction::triggered, this, &RecordForm::ISave_Click);
  connect(delr, &QAction::triggered, this, &RecordForm::delr_Click);
  connect(Quit, &QAction::triggered, this, &QWidget::close);
  auto* ctrlUKey = new QShortcut(QKeySequence(QStringLiteral("Ctrl+U")), this);
  connect(ctrlUKey, &QShortcut::activated, this, &RecordForm::ctrlU);
}

// The receipt entry follows Print..; a window that keeps only its record commands
// lists Void Record, Search Minutes.., Print.., Print Receipt and its exit.
void RecordForm::buildFileMenu() {
  using Receipt = RecordFormDescriptor::ReceiptEntry;
  if (m_desc.receiptEntry != Receipt::None) {
    printreceipt = new QAction(QStringLiteral("Print Receipt"), this);
    printreceipt->setObjectName(QStringLiteral("printreceipt"));
    // Every value but None creates the action, yet only Listed makes it visible.
    printreceipt->setVisible(m_desc.receiptEntry == Receipt::Listed);
    File->insertAction(sminutes, printreceipt);
  }
  if (!m_desc.recordOnlyFileMenu) return;
  // Removing an action does not delete it, so those wanted can be added again in the new order;
  // New, Add, Save and Locate stay out of the menu but keep their connections. actions() gives a
  // copy of the list, so the loop is not disturbed by the removals.
  for (QAction* a : File->actions()) File->removeAction(a);
  File->addActions({delr, sminutes});
  sminutes->setVisible(m_desc.listsMinutesSearch);
  if (m_desc.separatorBeforePrint) File->addSeparator();
  File->addAction(doprint);
  if (printreceipt) File->addAction(printreceipt);
  File->addSeparator();
  File->addAction(Quit);
}

// Without a layout of its own a window shows each mapped box under its field's name.
void RecordForm::buildDefaultDetail() {
  if (!m_desc.projectLabel.isEmpty())
    dialogkit::label(detail, m_desc.projectLabel.toLatin1().constData(), QString(), 120, 120, 5000, 330);
  if (!m_desc.caseLabel.isEmpty())
    dialogkit::label(detail, m_desc.caseLabel.toLatin1().constData(), QString(), 5200, 120, 2000, 330);
  int row = 0;
  const int colWidth = (m_desc.width - m_desc.detailLeft) / 2;
  for (const FieldEntry& e : m_map.entries()) {
    // A box number that occurs twice in the map gets one control: the second time round, box()
    // already finds the first.
    if (e.box <= 0 || box(e.box)) continue;
    // Boxes fill two columns from left to right. Row 3 goes to the right column on the second
    // line, with its top at 600 + 420 = 1020.
    const int left = 120 + (row % 2) * colWidth, top = 600 + (row / 2) * 420;
    dialogkit::label(detail, "", e.field, left, top + 30, 1500, 300);
    QWidget* w = e.width < 0 ? static_cast<QWidget*>(new QPlainTextEdit(detail)) : new QLineEdit(detail);
    w->setObjectName(QStringLiteral("%1(%2)").arg(m_desc.boxArray).arg(e.box));
    place(w, left + 1560, top, colWidth - 1800, 330);
    ++row;
  }
  // Names resolved while the detail was being built are forgotten, so later look-ups search the
  // finished window.
  m_controls.clear();
}

// ---------------------------------------------------------------------------------
// Controls by name
// ---------------------------------------------------------------------------------
QWidget* RecordForm::control(const QString& name) const {
  if (name.isEmpty()) return nullptr;
  auto it = m_controls.constFind(name);
  if (it != m_controls.constEnd() && it.value()) return qobject_cast<QWidget*>(it.value());
  QWidget* w = findChild<QWidget*>(name);
  if (w) m_controls.insert(name, w);
  return w;
}

// Boxes are found by names made like "Text1(7)". A window that builds its own detail has to name
// them exactly so, or showing and storing pass them by.
QWidget* RecordForm::box(int index) const { return control(QStringLiteral("%1(%2)").arg(m_desc.boxArray).arg(index)); }

// The limit is remembered apart from the control, because showValue may widen the control for a
// long stored value and needs the real limit to come back to. Zero or less means unlimited, given
// to Qt as 32767.
void RecordForm::setBoxLimit(int index, int limit) {
  m_boxLimits.insert(index, limit);
  if (auto* edit = qobject_cast<QLineEdit*>(box(index))) edit->setMaxLength(limit > 0 ? limit : 32767);
}

// Check boxes and radio buttons answer "1" or "0", the form movefieldsintodb stores. A null
// pointer or another kind of control gives an empty text, which lets callers pass the result of a
// failed look-up.
QString RecordForm::controlText(const QWidget* c) {
  if (auto* e = qobject_cast<const QLineEdit*>(c)) return e->text();
  if (auto* p = qobject_cast<const QPlainTextEdit*>(c)) return p->toPlainText();
  if (auto* cb = qobject_cast<const QComboBox*>(c)) return cb->currentText();
  if (auto* r = qobject_cast<const QRadioButton*>(c)) return r->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
  if (auto* ch = qobject_cast<const QCheckBox*>(c)) return ch->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
  if (auto* l = qobject_cast<const QLabel*>(c)) return l->text();
  return {};
}

// Radio buttons and check boxes are left alone here; showValue deals with them before it falls
// back to this.
void RecordForm::setControlText(QWidget* c, const QString& text) {
  if (auto* e = qobject_cast<QLineEdit*>(c)) e->setText(text);
  else if (auto* p = qobject_cast<QPlainTextEdit*>(c)) p->setPlainText(text);
  else if (auto* cb = qobject_cast<QComboBox*>(c)) cb->setEditText(text);
  else if (auto* l = qobject_cast<QLabel*>(c)) l->setText(text);
}

void RecordForm::showValue(QWidget* c, const QString& value) {
  if (!c) return;
  if (auto* e = qobject_cast<QLineEdit*>(c)) {
    // A line edit cuts what is set into it at its limit; a stored value is never cut.
    // A named box outside the box array (the adjacent owners' Text5) keeps its own limit.
    const QString name = c->objectName();
    const bool inArray = name.startsWith(m_desc.boxArray + QLatin1Char('(')) && name.endsWith(QLatin1Char(')'));
    // For "Text1(12)" the part after the bracket is "12)", and dropping its last character leaves
    // 12.
    const int index = inArray ? name.section(QLatin1Char('('), 1).chopped(1).toInt() : 0;
    const int limit = !inArray ? e->maxLength() : boxLimit(index) > 0 ? boxLimit(index) : 32767;
    // Has to come before setText, which would cut the value. With a limit of 20, a stored text of
    // 26 characters raises the maximum to 26, and the next short value in a box of the array
    // brings it back to 20.
    e->setMaxLength(qMax(limit, int(value.size())));
    e->setText(value);
  } else if (auto* r = qobject_cast<QRadioButton*>(c)) {
    // A radio button is only ever switched on here. Its being off beforehand is left to
    // ClearFields, which placedata calls first.
    if (value == QLatin1String("1")) r->setChecked(true);
  } else if (auto* ch = qobject_cast<QCheckBox*>(c)) {
    bool ok = false;
    // Any number but zero ticks the box, so "1" and "-1" both do; an empty or non-numeric text
    // clears it.
    const double n = value.trimmed().toDouble(&ok);
    ch->setChecked(ok && n != 0);
  } else {
    setControlText(c, value);
  }
}

// ---------------------------------------------------------------------------------
// Data
// ---------------------------------------------------------------------------------
bool RecordForm::dbisempty() const { return !datPrimaryRS.isOpen() || datPrimaryRS.isEmpty(); }

QString RecordForm::getdata(const QString& field) const { return datPrimaryRS.text(field); }

// updatethermo also asks this when there are no rows, so a missing current row counts as not
// voided, as do a null status and a table without a status field.
bool RecordForm::isVoided() const {
  if (m_desc.statusField.isEmpty() || !datPrimaryRS.hasCurrentRow()) return false;
  const QVariant v = datPrimaryRS.value(m_desc.statusField);
  return !v.isNull() && v.toString() == m_desc.voidLetter;
}

// Table, field and order names come from the descriptor and are joined in as text; the case number
// is data and goes in as a parameter. BindRecordset and iReset_Click both start from this query,
// so it defines what "all rows" means for a window.
db::Query RecordForm::defaultRecordSource() const {
  db::Query q;
  q.sql = QStringLiteral("SELECT * FROM ") + m_desc.table;
  if (!m_desc.caseField.isEmpty()) {
    q.sql += QStringLiteral(" WHERE ") + m_desc.caseField + QStringLiteral(" = ?");
    q.params << m_case;
  }
  if (!m_desc.orderBy.isEmpty()) q.sql += QStringLiteral(" ORDER BY ") + m_desc.orderBy;
  // Every row of a long table in the order of one column: the keys kept from the last
  // opening serve again while the file has not changed.
  static const QRegularExpression oneColumn(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
  // "PBCASE" qualifies, while "PBCASE DESC" or "SEC, BLK" does not and is left to the ORDER BY of
  // the query. A list limited to one case does not take this way either.
  if (m_desc.caseField.isEmpty() && oneColumn.match(m_desc.orderBy).hasMatch()) {
    // The lambda owns copies of both names, because the query is kept in formRecordSources after
    // this call has returned.
    q.keys = [table = m_desc.table, column = m_desc.orderBy](db::Connection& connection, QVector<qint64>* keys,
                                                             db::Error* error) {
      return db::orderedTableKeys(connection, table, column, keys, error) == db::IndexedKeys::Read
                 ? db::Query::KeysRead::Read
                 : db::Query::KeysRead::ByQuery;  // the query then tells what is wrong
    };
  }
  return q;
}

// Both paths are cleaned, so a doubled or trailing slash does not look like a change of folder.
// Before the first binding m_boundPath does not match, which is how Form_Activate comes to bind a
// new window.
bool RecordForm::boundToCurrentFolder() const {
  return QDir::cleanPath(m_boundPath) == QDir::cleanPath(dataFolder + QLatin1Char('/') + m_desc.databaseFile);
}

void RecordForm::BindRecordset() {
  m_map = m_desc.loadFieldMap ? m_desc.loadFieldMap() : FieldMap();
  listColumnCount = int(m_desc.listColumns.size());
  // The shared column arrays are filled from slot 1, and no slot above 20 is written.
  for (int i = 0; i < m_desc.listColumns.size() && i < 20; ++i) {
    listColumnCaptions[i + 1] = m_desc.listColumns[i].caption;
    listColumnWidths[i + 1] = m_desc.listColumns[i].width;
  }
  const QString path = dataFolder + QLatin1Char('/') + m_desc.databaseFile;
  if (m_desc.windowCode == kCaseWindow) currentDatabase = path;
  formConnStrings[m_desc.windowCode] =
      QStringLiteral("PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source=") + path + QLatin1Char(';');
  formRecordSources[m_desc.windowCode] = defaultRecordSource();
  // Closing first is what makes a new folder take effect: with the row set still open and the
  // query text unchanged, openRecordset would merely requery over the old connection.
  datPrimaryRS.close();
  m_boundPath = path;
  RequeryRecords();
}

bool RecordForm::openRecordset() {
  const int code = m_desc.windowCode;
  const db::Query& source = formRecordSources[code];
  // The same query is simply run again, and a failure there is reported at once. A different query
  // is tried on the open connection first; if that fails, control passes to the last branch, which
  // opens it afresh from the connection string. The parameters are compared as well, since two
  // cases share one SQL text.
  if (datPrimaryRS.isOpen() && datPrimaryRS.query().sql == source.sql && datPrimaryRS.query().params == source.params) {
    if (datPrimaryRS.requery()) return true;
  } else if (datPrimaryRS.isOpen() && datPrimaryRS.open(datPrimaryRS.connection(), source)) {
    return true;
  } else if (datPrimaryRS.open(formConnStrings[code], source)) {
    return true;
  }
  // Taken before close(), so the messages below do not depend on what closing does to the row
  // set's error.
  const db::Error error = datPrimaryRS.lastError();
  datPrimaryRS.close();
  if (error.kind == db::ErrorKind::FileMissing)
    MsgBox(QStringLiteral("DB ") + db::dataSourceOf(formConnStrings[code]) + QStringLiteral(" not found."));
  else MsgBox(error.text, vb::vbExclamation);
  return false;
}

// Leaves dialogAnswer false when there are rows and true when there are none, which ILocate_Click
// reads as "not found". A failed open takes the same path as an empty table, so a caller that must
// tell them apart has to check whether the row set is open. Either way the window ends on the
// first record or on cleared boxes, so a caller wanting another row must set it afterwards.
void RecordForm::RequeryRecords() {
  const bool opened = openRecordset();
  recordCount = opened ? datPrimaryRS.recordCount() : 0;
  if (recordCount >= 1) {
    dialogAnswer = false;
    datPrimaryRS.moveFirst();
    placedata();
    updatethermo(0);
    if (m_desc.afterRequeryRows) m_desc.afterRequeryRows(this);
    if (!datPrimaryRS.isOpen() || datPrimaryRS.isEmpty()) return;  // a hook read everything again
    RecsIntoView();
    norm();
  } else {
    listModel->clear();
    ClearFields();
    norm();
    updatethermo(0);
    iDelete->setTop(m_desc.deleteTopWhenEmpty);
    dialogAnswer = true;
    if (m_desc.afterRequeryEmpty) m_desc.afterRequeryEmpty(this);
  }
}

void RecordForm::RecsIntoView() {
  // The wait window while the list is filled (a wait window the caller shows stays up;
  // this one takes no focus from the window).
  const bool ownWait = !TaskFrm::exists();
  TaskFrm* wait = TaskFrm::instance();
  wait->Label1->setText(QStringLiteral("Reading database.."));
  wait->setProgress(0);
  if (ownWait) {
    wait->setAttribute(Qt::WA_ShowWithoutActivating);
    wait->show();
    wait->repaint();
  }
  QString error;
  const bool filled = listModel->fill(datPrimaryRS, &error);
  // Asked for again instead of using the pointer from above, because the wait window may have been
  // unloaded while the list was filling.
  if (TaskFrm* shown = TaskFrm::existing()) shown->setProgress(TaskFrm::kFullWidth);
  if (ownWait) TaskFrm::unload();
  if (!filled) MsgBox(error, vb::vbExclamation);
  // The list marks the line of the current record; a negative number means the list does not hold
  // it, and the selection is then left alone.
  const int line = listModel->lineOf(datPrimaryRS.bookmark());
  if (line >= 0) ListView3->setCurrentIndex(listModel->index(line, 0));
  if (m_desc.afterListChange) m_desc.afterListChange(this);
}

// Only the line of the current row is read again, so a save in a long table does not refill the
// whole list.
void RecordForm::refreshListLine() {
  listModel->refreshLine(datPrimaryRS.bookmark(), [this](const QString& f) { return datPrimaryRS.value(f); });
  if (m_desc.afterListChange) m_desc.afterListChange(this);
}

void RecordForm::ShowCurrentRecord() {
  if (QWidget* caseBox = box(1)) caseBox->setStyleSheet(QString());
  Image4->hide();
  Label14->hide();
  placedata();
  updatethermo(0);
}

// Clearing comes first because not every control is overwritten: fields with neither box nor
// control are skipped, and showValue never switches a radio button off. Whatever the map cannot
// express is left to the afterShow hook, which runs when all mapped values are in place.
void RecordForm::placedata() {
  ClearFields();
  for (const FieldEntry& e : m_map.entries()) {
    if (e.box > 0) showValue(box(e.box), getdata(e.field));
    else if (!e.control.isEmpty()) showValue(control(e.control), getdata(e.field));
  }
  if (m_desc.afterShow) m_desc.afterShow(this);
}

// A position of 0 means "ask the row set"; ISave_Click passes the number it noted before storing.
// At record 1 of 5 First and Previous are off, at 5 of 5 Next and Last are, and outside browsing
// all four are off. The state must therefore be right before this is called.
void RecordForm::updatethermo(int position) {
  const int pos = position ? position : datPrimaryRS.absolutePosition();
  QString text = QStringLiteral("Record %1 of %2").arg(pos).arg(recordCount);
  if (!dbisempty()) {
    const bool browsing = m_state == FormState::BrowseRows;
    IMoveFirst->setEnabled(browsing && pos >= 2);
    IMovePrev->setEnabled(browsing && pos >= 2);
    IMoveNext->setEnabled(browsing && pos != int(recordCount));
    IMoveLast->setEnabled(browsing && pos != int(recordCount));
  } else {
    text = QStringLiteral("empty database");
  }
  Label40->setText(text);
  const bool voided = isVoided();
  Image4->setVisible(voided);
  Label14->setVisible(voided);
  const int line = listModel->lineOf(datPrimaryRS.bookmark());
  if (line >= 0) {
    ListView3->setCurrentIndex(listModel->index(line, 0));
    if (ListView3->isVisible()) ListView3->scrollTo(listModel->index(line, 0));
  }
  // The window that last showed a record supplies the rows for reports. The pointer leads to a
  // member of this window, so the destructor has to withdraw it.
  reportRecordset = &datPrimaryRS;
  if (m_desc.afterThermo) m_desc.afterThermo(this);
}

// ---------------------------------------------------------------------------------
// Navigation
// ---------------------------------------------------------------------------------
void RecordForm::IMoveFirst_Click() {
  datPrimaryRS.moveFirst();
  if (datPrimaryRS.bof()) return;
  ShowCurrentRecord();
}

void RecordForm::IMovePrev_Click() {
  // Stepping back from the first record returns to it, so the window never stands on a position
  // without a row.
  if (!datPrimaryRS.movePrevious() || datPrimaryRS.bof()) datPrimaryRS.moveFirst();
  ShowCurrentRecord();
}

void RecordForm::IMoveNext_Click() {
  // The mirror of the step back: going past the end returns to the last record and shows it again.
  if (!datPrimaryRS.moveNext() || datPrimaryRS.eof()) datPrimaryRS.moveLast();
  ShowCurrentRecord();
}

void RecordForm::IMoveLast_Click() {
  datPrimaryRS.moveLast();
  if (datPrimaryRS.eof()) return;
  ShowCurrentRecord();
}

// ---------------------------------------------------------------------------------
// New, Add, Edit, Save, Cancel
// ---------------------------------------------------------------------------------
void RecordForm::INew_Click() {
  // The row set is not touched yet. addNew waits for storeNewRecord, so Cancel finds the current
  // row where it was and shows it again.
  if (ReadOnlyUserRefused() || m_busy) return;
  UnlockFields();
  ClearFields();
  SetAddMode();
  if (m_desc.afterNew) m_desc.afterNew(this);
}

// Fills the row's pending values from the controls; nothing reaches the file until update(). False
// means that the key was refused. A refused value in another text field does not stop the loop, so
// a caller cannot learn of it from the result.
bool RecordForm::movefieldsintodb() {
  const db::Table* table = db::findTable(datPrimaryRS.table());
  for (const FieldEntry& e : m_map.entries()) {
    // The same choice as in placedata: the box if there is one, otherwise the named control. The
    // two must stay alike, or a value would be shown in one place and stored from another.
    QWidget* c = e.box > 0 ? box(e.box) : (e.control.isEmpty() ? nullptr : control(e.control));
    if (!c) continue;
    QString text = controlText(c).trimmed();
    // The record's key is never cut: the row set refuses one that does not fit.
    const bool key = table && table->key.compare(e.field, Qt::CaseInsensitive) == 0;
    // At a width of 4, "ABCDEF" is stored as "ABCD"; a memo with width -1 goes in whole.
    if (e.width > 0 && !key) text = text.left(e.width);
    const int index = datPrimaryRS.fieldIndex(e.field);
    // A map may name a field this table does not have; it is passed over.
    if (index < 0) continue;
    const db::Kind kind = datPrimaryRS.column(index).kind;
    if (kind == db::Kind::Double || kind == db::Kind::Single) datPrimaryRS.setValue(index, Val(text));
    else if (qobject_cast<QCheckBox*>(c) && kind != db::Kind::Text) datPrimaryRS.setValue(index, text.toInt());
    else if (!datPrimaryRS.setValue(index, text) && key) return false;
  }
  // These two come after the loop, so the user and the time win over anything a mapped control
  // supplied. The hook after them runs last and can still change any pending value.
  if (m_desc.writesByUser && datPrimaryRS.hasField(QStringLiteral("BYUSER")))
    datPrimaryRS.setValue(QStringLiteral("BYUSER"), currentUser.left(18));
  if (datPrimaryRS.hasField(QStringLiteral("TSTAMP"))) datPrimaryRS.setValue(QStringLiteral("TSTAMP"), Now());
  if (m_desc.beforeStore) m_desc.beforeStore(this);
  return true;
}

void RecordForm::reportStoreFailure(const db::Error& failure) {
  const db::Error error = failure;  // dropping the change clears the row set's error
  if (error.kind == db::ErrorKind::Changed) {
    // The row set keeps the values this window read: another Save is refused again
    // until the person has seen the record as it is now saved.
    MsgBox(QStringLiteral("The record could not be stored.") + lineBreak() + error.text,
           vb::vbOKOnly | vb::vbExclamation);
    // Outside an edit (void, unvoid) there is no input to keep: the saved record is shown.
    if (m_state != FormState::Edit ||
        MsgBox(QStringLiteral("Load the record as it is now saved? What you typed here will be replaced."),
               vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2, QStringLiteral(" Record Changed")) == vb::vbYes)
      ICancel_Click();
    dialogAnswer = true;
    return;
  }
  // The change is dropped from the row set, but the boxes keep what was typed. The next attempt
  // starts with a fresh addNew or copies the boxes into the row again.
  datPrimaryRS.cancelUpdate();
  if (error.kind == db::ErrorKind::DuplicateKey)
    MsgBox(m_desc.duplicateText, vb::vbOKOnly | vb::vbCritical, m_desc.duplicateTitle);
  else
    MsgBox(QStringLiteral("The record could not be stored.") + lineBreak() + error.text, vb::vbOKOnly | vb::vbCritical);
  dialogAnswer = true;
}

// A store may wait for another workstation's lock: the wait cursor says so, and is
// gone again before any message about the outcome.
bool RecordForm::updateShowingWait() {
  return WaitCursor::during([this] { return datPrimaryRS.update(); });
}

bool RecordForm::storeNewRecord() {
  // An earlier failed reading leaves the row set closed, so it is opened here before anything is
  // added. openRecordset has already shown the reason when it fails.
  if (!datPrimaryRS.isOpen() && !openRecordset()) {
    dialogAnswer = true;
    return false;
  }
  // When the hook answers true, the current row is updated and no row is added, so the hook must
  // have made the intended row current.
  if (m_desc.addOntoExisting && m_desc.addOntoExisting(this)) return SaveRecordEdits();
  if (!datPrimaryRS.addNew()) {
    reportStoreFailure(datPrimaryRS.lastError());
    return false;
  }
  // m_case is used, not currentCase: the user may have moved to another case while typing, and the
  // record belongs to the one it was begun under. It is set before the boxes are copied, so a
  // mapped box for the same field would replace it.
  if (!m_desc.caseField.isEmpty()) datPrimaryRS.setValue(m_desc.caseField, m_case);
  if (!movefieldsintodb()) {
    reportStoreFailure(datPrimaryRS.lastError());
    return false;
  }
  if (!updateShowingWait()) {
    if (datPrimaryRS.lastError().kind == db::ErrorKind::DuplicateKey && m_desc.retryDuplicateAdd) {
      // The refused row has to go before the retry, which begins again with addNew. The hook ends
      // the repetition by answering false, and then no message is shown here.
      datPrimaryRS.cancelUpdate();
      if (m_desc.retryDuplicateAdd(this)) return storeNewRecord();
      dialogAnswer = true;
      return false;
    }
    reportStoreFailure(datPrimaryRS.lastError());
    return false;
  }
  dialogAnswer = false;
  return true;
}

void RecordForm::IAdd_Click() {
  if (ReadOnlyUserRefused() || m_busy || m_state != FormState::Add) return;
  dialogAnswer = false;
  // A validator refuses by setting dialogAnswer to true, which is why it is cleared just before.
  if (m_desc.validateRecord) m_desc.validateRecord(this);
  if (dialogAnswer) return;
  if (!storeNewRecord()) return;  // the input stays for another try
  if (m_desc.afterStore) m_desc.afterStore(this, true);
  // Noted before the reread, which ends on the first row. If the new record is not among the rows
  // read, that first row simply stays on screen.
  const QVariant added = datPrimaryRS.bookmark();
  RequeryRecords();
  if (datPrimaryRS.setBookmark(added)) ShowCurrentRecord();
  dialogAnswer = false;
}

void RecordForm::IEdit_Click() {
  if (ReadOnlyUserRefused() || m_busy || dbisempty()) return;
  UnlockFields();
  SetEditMode();
}

bool RecordForm::SaveRecordEdits() {
  // update() is not tried when the key was refused. Both failures leave their reason in lastError,
  // so one report serves for either.
  if (!movefieldsintodb() || !updateShowingWait()) {
    reportStoreFailure(datPrimaryRS.lastError());
    return false;
  }
  dialogAnswer = false;
  return true;
}

void RecordForm::ISave_Click() {
  if (ReadOnlyUserRefused() || m_busy || m_state != FormState::Edit) return;
  // Stays true through validation and storing, so a hook can tell a save from an add. Each way
  // through the rest of the method ends at the line that resets it.
  isEditing = true;
  dialogAnswer = false;
  if (m_desc.validateRecord) m_desc.validateRecord(this);
  if (!dialogAnswer) {
    const int position = datPrimaryRS.absolutePosition();
    if (SaveRecordEdits()) {
      if (m_desc.afterStore) m_desc.afterStore(this, false);
      // Reached only after a successful store; otherwise the window stays in Edit with its input.
      // norm() has to come before updatethermo, which enables the move buttons only while
      // browsing. The boxes are filled again so that they show what was stored, cut to width, and
      // not what was typed.
      LockFields();
      norm();
      refreshListLine();
      placedata();
      updatethermo(position);
    }
  }
  isEditing = false;
}

void RecordForm::ICancel_Click() {
  // The pending change is dropped first, because the boxes are then filled again from the row set.
  // closeEvent does the same before the window goes.
  datPrimaryRS.cancelUpdate();
  norm();
  if (dbisempty()) {
    ClearFields();
    updatethermo(0);
  } else {
    ShowCurrentRecord();
  }
}

// ---------------------------------------------------------------------------------
// Void, delete, record information
// ---------------------------------------------------------------------------------
void RecordForm::delr_Click() {
  if (ReadOnlyUserRefused() || m_busy || m_desc.statusField.isEmpty() || !datPrimaryRS.hasCurrentRow()) return;
  // One command works both ways, depending on whether the record is voided now. Without
  // confirmsVoid it acts at once; otherwise it asks first.
  if (!m_desc.confirmsVoid) {
    if (isVoided()) UnvoidRecord();
    else VoidRecord();
    return;
  }
  if (isVoided()) {
    const int answer = MsgBox(QStringLiteral("This record is already voided. Do you want to reset it?") + lineBreak() +
                                  QStringLiteral("Clicking 'Yes' will restore/unvoid it"),
                              vb::vbYesNo | vb::vbExclamation, QStringLiteral(" Record Void"));
    if (answer != vb::vbNo) UnvoidRecord();
  } else {
    const int answer = MsgBox(QStringLiteral("Are you sure you want to void this record?") + lineBreak() +
                                  QStringLiteral("Clicking 'Yes' will void the record."),
                              vb::vbYesNo | vb::vbExclamation, QStringLiteral(" Void a Record"));
    if (answer != vb::vbNo) VoidRecord();
  }
}

void RecordForm::VoidRecord() { storeStatus(m_desc.voidLetter); }

void RecordForm::UnvoidRecord() { storeStatus(m_desc.unvoidLetter); }

// Voiding removes nothing: only the status letter changes. Unvoiding writes the descriptor's fixed
// letter, so an approved record that was voided does not get its "A" back unless that is the
// letter set there.
void RecordForm::storeStatus(const QString& letter) {
  if (!datPrimaryRS.setValue(m_desc.statusField, letter) || !updateShowingWait()) {
    reportStoreFailure(datPrimaryRS.lastError());
    return;
  }
  refreshListLine();
  placedata();
  updatethermo(0);
}

void RecordForm::iDelete_Click() {
  // Needs a writing user, and an administrator unless the descriptor opens removal to every
  // writer. The button being hidden is not relied on.
  if ((!isAdmin && !m_desc.removeForEveryWriter) || ReadOnlyUserRefused() || m_busy || !datPrimaryRS.hasCurrentRow())
    return;
  // The hook answers true for "go ahead", the opposite sense of dialogAnswer, hence the negation.
  // The standard dialog is expected to leave its answer in dialogAnswer itself.
  if (m_desc.confirmRemoval) dialogAnswer = !m_desc.confirmRemoval(this);
  else Delconfirm::instance()->exec();
  if (dialogAnswer) return;
  // Set before processEvents, which lets the wait window paint but also delivers waiting clicks;
  // the other commands see the flag and return. Every way out below has to clear it, or the window
  // would take no more commands and refuse to close.
  m_busy = true;
  TaskFrm::instance()->show();
  QApplication::processEvents();
  const bool deleted = datPrimaryRS.deleteCurrent();
  // Copied before the wait window goes and the message is built, so the text shown is that of the
  // failed deletion.
  const db::Error error = datPrimaryRS.lastError();
  TaskFrm::unload();
  if (!deleted) {
    MsgBox(QStringLiteral("The record could not be deleted.") + lineBreak() + error.text,
           vb::vbOKOnly | vb::vbCritical);
    m_busy = false;
    return;
  }
  PauseSeconds(1);
  RequeryRecords();
  updatethermo(0);
  m_busy = false;
}

void RecordForm::recinfod_Click() { ShowRecordInfo(); }

void RecordForm::ShowRecordInfo() {
  recinfo* info = recinfo::instance();
  info->Text1->setText(getdata(QStringLiteral("BYUSER")));
  const QVariant stamp = datPrimaryRS.value(QStringLiteral("TSTAMP"));
  QDateTime when = stamp.toDateTime();
  if (!when.isValid() && stamp.typeId() == QMetaType::QDate) when = QDateTime(stamp.toDate(), QTime(0, 0));
  const QLocale english(QLocale::English, QLocale::UnitedStates);
  // A stamp gives, for example, "Thursday, March 07, 2024" and on the next line "Recorded time:
  // 02:05 PM". The locale is fixed, so every workstation shows the same wording. A null or
  // unreadable stamp leaves the text empty.
  info->Text2->setPlainText(stamp.isNull() || !when.isValid()
                                ? QString()
                                : english.toString(when, QStringLiteral("dddd, MMMM dd, yyyy")) + lineBreak() +
                                      QStringLiteral("Recorded time: ") +
                                      english.toString(when, QStringLiteral("hh:mm AP")));
  info->exec();
}

// ---------------------------------------------------------------------------------
// Reread, list and keys
// ---------------------------------------------------------------------------------
void RecordForm::iReset_Click() {
  if (m_busy) return;
  m_busy = true;
  TaskFrm::instance()->show();
  QApplication::processEvents();
  // Puts the default query in place of whatever a search left there, so the next reading covers
  // all the window's rows. The list is filled anew as well, which also ends an order chosen by a
  // column click.
  formRecordSources[m_desc.windowCode] = defaultRecordSource();
  RequeryRecords();
  norm();
  iReset->hide();
  TaskFrm::unload();
  m_busy = false;
}

void RecordForm::iBrowse_Click() {
  // The caption is the state of this switch: "List" means the detail is showing. The comparison
  // and the captions set below have to be changed together.
  const bool toList = iBrowse->Caption() == QLatin1String("List");
  m_listShown = toList;
  ListView3->setVisible(toList);
  if (toList) ListView3->raise();
  iBrowse->setCaption(toList ? QStringLiteral("Detail") : QStringLiteral("List"));
  static const char* const names[] = {"ILocate",   "INew",      "ISave",   "IAdd",       "IEdit",
                                      "iNote",     "recinfod",  "ICancel", "IMoveFirst", "IMovePrev",
                                      "IMoveNext", "IMoveLast", "Line10",  "Label40"};
  for (const char* n : names) {
    QWidget* w = control(QString::fromLatin1(n));
    if (!w) continue;
    // Coming back to the detail must not bring up what is hidden for good reason: Locate in a
    // window without a search, and the editing buttons of a read-only user.
    const bool hiddenAnyway =
        (w == ILocate && !m_desc.hasFind) || (readOnlyUser && (w == INew || w == IAdd || w == IEdit || w == ISave));
    w->setVisible(!toList && !hiddenAnyway);
  }
  if (toList) {
    // updatethermo does not scroll a hidden list, so moves made in the detail are caught up with
    // here.
    const int line = listModel->lineOf(datPrimaryRS.bookmark());
    if (line >= 0) ListView3->scrollTo(listModel->index(line, 0));
  }
  showFileAccess();
}

void RecordForm::ListView3_ColumnClick(int column) {
  if (m_busy || column < 1) return;
  m_busy = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // One flag serves all columns and turns at each click, so from 0 the first click sorts downwards
  // and the next upwards, even on another column.
  sortDescending = sortDescending == 0 ? 1 : 0;
  listModel->sortBy(column - 1, sortDescending == 1);
  const int line = listModel->lineOf(datPrimaryRS.bookmark());
  if (line >= 0) ListView3->setCurrentIndex(listModel->index(line, 0));
  // Only the list has been sorted, not the row set, so Next would jump about in the list. The
  // buttons stay off until updatethermo sets them again, and the reread button offers the way back
  // to the common order.
  for (TulnXPButton* b : {IMoveFirst, IMovePrev, IMoveNext, IMoveLast}) b->setEnabled(false);
  iReset->show();
  QApplication::restoreOverrideCursor();
  m_busy = false;
}

void RecordForm::ListView3_ItemClick(int line) {
  if (m_busy || line < 0 || line >= listModel->rowCount()) return;
  const RecordListModel::Line& l = listModel->line(line);
  const QVariant before = datPrimaryRS.bookmark();
  // The row must still be the one the line shows: another workstation may have
  // deleted it or given it another number since the list was read.
  bool present = false;
  if (auto connection = datPrimaryRS.connection()) {
    // Row number and first column must both agree. If the line says row 42 with the text "Z-17"
    // and row 42 now holds "Z-18", the count is 0 and the click is refused.
    const QVariant found =
        connection->scalar(QStringLiteral("SELECT COUNT(*) FROM ") + m_desc.table +
                               QStringLiteral(" WHERE rowid = ? AND ") + m_desc.itemTextField + QStringLiteral(" = ?"),
                           {l.key, l.texts.value(0)});
    present = found.toInt() > 0;
  }
  if (present && datPrimaryRS.setBookmark(l.key) && datPrimaryRS.hasCurrentRow()) {
    ShowCurrentRecord();
    return;
  }
  if (beepHook) beepHook();
  // The attempt may have moved the row set, so it goes back to the row it stood on, or to the
  // first if that one is gone too.
  if (!datPrimaryRS.setBookmark(before)) datPrimaryRS.moveFirst();
}

void RecordForm::ctrlU() {
  // Where every writer may remove records, the button is not reserved for administrators and the
  // key has nothing to reveal.
  if (!isAdmin || m_desc.removeForEveryWriter) return;
  iDelete->setLeft(m_desc.deleteAfterCtrlU.x());
  // The position is set again because RequeryRecords moves the button elsewhere when the table is
  // empty.
  iDelete->setTop(m_desc.deleteAfterCtrlU.y());
  iDelete->setFocusPolicy(Qt::StrongFocus);
  iDelete->show();
  iDelete->raise();
}

// ---------------------------------------------------------------------------------
// Activation, locking the case window, closing
// ---------------------------------------------------------------------------------
bool RecordForm::event(QEvent* e) {
  // Activation is only noticed here, not consumed: the event still goes on to QMainWindow.
  if (e->type() == QEvent::WindowActivate) Form_Activate();
  return QMainWindow::event(e);
}

// Keeps the case window from moving to another case while this window is open. It runs at each
// activation, so controls the case window has enabled in the meantime are locked again. The button
// named in ownButton is the one left enabled.
void RecordForm::lockCaseWindow() {
  QWidget* caseWindow = FindWindow(QStringLiteral("ZPermits"));
  if (!caseWindow) return;
  for (const char* n : kCaseWindowButtons)
    if (QWidget* b = caseWindow->findChild<QWidget*>(QString::fromLatin1(n)))
      b->setEnabled(QString::fromLatin1(n) == m_desc.ownButton);
  for (const char* n : {"Label25", "Image1", "SSTab1", "Frame3", "Frame17"})
    if (QWidget* w = caseWindow->findChild<QWidget*>(QString::fromLatin1(n))) w->setEnabled(false);
  // Its File menu leads to another case (Locate - Search, New Record) as its buttons do.
  if (auto* file = caseWindow->findChild<QMenu*>(QStringLiteral("File"))) file->menuAction()->setEnabled(false);
}

void RecordForm::Form_Activate() {
  static bool activating = false;  // a message shown while binding activates windows again
  if (activating) return;
  // The flag is static and so covers all record windows at once. Do not add a return between here
  // and the last line: activation would then stay switched off for every one of them.
  activating = true;
  const int code = m_desc.windowCode;
  isEditing = false;
  if (m_desc.setsActiveFormCode) activeFormCode = code;
  SetFormOpenFlag(code);
  // Loading again is not wasted: a loader such as LoadFieldMapPBPROJ also publishes its map, and
  // the shared arrays may still hold that of the window used before.
  if (m_desc.loadFieldMap) m_map = m_desc.loadFieldMap();
  libraryFileNumber = 0;
  // Activation events are still being delivered to the wait window: it goes once they are.
  TaskFrm::unloadLater();
  if (code != kCaseWindow) {
    lockCaseWindow();
    // A window with unsaved input stays on its old case, so the input is neither lost nor stored
    // under the wrong number. It follows at the first activation after the input is stored or
    // cancelled.
    if (m_case != currentCase && m_state != FormState::Add && m_state != FormState::Edit) {
      m_case = currentCase;
      BindRecordset();
    }
    if (m_desc.setsCurrentProject) currentProject = m_case;
    // Box 69 is PBPROJNAME in the case map. The name is copied from the box on screen, and
    // control() gives nullptr when this window has no project label.
    if (QWidget* caseWindow = FindWindow(QStringLiteral("ZPermits")))
      if (QWidget* project = control(m_desc.projectLabel))
        setControlText(project, controlText(caseWindow->findChild<QWidget*>(QStringLiteral("Text1(69)"))));
    if (QWidget* number = control(m_desc.caseLabel)) setControlText(number, m_case);
  }
  // Binds a new window that the case check above has not bound, and any window after dataFolder
  // has changed. If that check did bind, the path already matches and nothing is read twice.
  if (!boundToCurrentFolder() && m_state != FormState::Add && m_state != FormState::Edit) BindRecordset();
  if (m_desc.onActivate) m_desc.onActivate(this);
  if (readOnlyUser) applyState(m_state);
  activating = false;
}

// Only Add and Edit hold input worth asking about; values typed for a search are dropped without a
// question. No is the default button, so a hasty Enter keeps the window open.
bool RecordForm::confirmDiscard() {
  if (m_state != FormState::Add && m_state != FormState::Edit) return true;
  const int answer = MsgBox(QStringLiteral("The changes to this record have not been stored.") + lineBreak() +
                                QStringLiteral("Close the window and discard them?"),
                            vb::vbYesNo | vb::vbQuestion | vb::vbDefaultButton2, QStringLiteral(" Unsaved Changes"));
  return answer == vb::vbYes;
}

void RecordForm::closeEvent(QCloseEvent* e) {
  // A close can arrive through processEvents while a command is running, and that command still
  // uses the window afterwards, so it is refused until the command is done.
  if (m_busy || !confirmDiscard()) {
    e->ignore();
    return;
  }
  datPrimaryRS.cancelUpdate();
  QMainWindow::closeEvent(e);
}

// ---------------------------------------------------------------------------------
// Finding: the query-by-example state (windows with hasFind)
// ---------------------------------------------------------------------------------
void RecordForm::ILocate_Click() {
  if (!m_desc.hasFind || !m_desc.buildFindQuery || m_busy) return;
  if (datPrimaryRS.hasCurrentRow()) savedBookmark = datPrimaryRS.bookmark();
  const QString caption = ILocate->Caption();
  // The caption tells which half of the search is due: "&Locate" empties the boxes for typing,
  // "Find" runs the query made from them. Any other caption does nothing.
  if (caption == QLatin1String("&Locate")) {
    // The values are typed into the detail form, never behind the list.
    if (m_listShown) iBrowse_Click();
    fileDatePicked = false;
    UnlockFields();
    ClearFields();
    SetFindMode();
    if (QWidget* first = box(1)) first->setFocus();
    // Keeps the list from being raised over the boxes while values are typed into them.
    iBrowse->setEnabled(false);
    return;
  }
  if (caption != QLatin1String("Find")) return;
  dialogAnswer = false;
  m_desc.buildFindQuery(this);
  if (dialogAnswer) return;  // nothing to look for: the values typed so far stay
  hopCase.clear();
  m_busy = true;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  RequeryRecords();
  QApplication::restoreOverrideCursor();
  // Must be cleared before the calls below, since iReset_Click returns at once while the flag is
  // set and the window would be left without its rows.
  m_busy = false;
  // Has to be tested before dialogAnswer, which is also true after a failed open; otherwise the
  // error message would be followed by one saying that nothing matched.
  if (!datPrimaryRS.isOpen()) {
    iReset_Click();  // the query failed, and said why: back to all rows
    return;
  }
  if (dialogAnswer) {
    MsgBox(QStringLiteral("Unable to locate a matching record.") + lineBreak() +
               QStringLiteral("Please check info for accuracy and try again."),
           vb::vbOKOnly | vb::vbCritical, QStringLiteral(" Record not Found"));
    iReset_Click();
    return;
  }
  // The window now holds only the matches, and this button leads back to all rows.
  iReset->show();
  norm();
}

// ---------------------------------------------------------------------------------
// Help menu and Search Minutes of every record window
// ---------------------------------------------------------------------------------
void RecordForm::buildHelpCommands() {
  connect(sminutes, &QAction::triggered, this, &RecordForm::sminutes_Click);
  connect(dohelp, &QAction::triggered, this, &RecordForm::dohelp_Click);
  connect(contact, &QAction::triggered, this, &RecordForm::contact_Click);
  connect(About, &QAction::triggered, this, &RecordForm::About_Click);
}

// Works only if a window has been registered under this exact name; otherwise ShowForm gives
// nullptr and the command does nothing.
void RecordForm::sminutes_Click() { ShowForm(QStringLiteral("scanmin")); }

void RecordForm::dohelp_Click() {
  ShowHelpTopic(this, programFolder + QStringLiteral("/Quilla.chm"), m_desc.helpTopic);
}

void RecordForm::contact_Click() { ShowContactPage(); }

void RecordForm::About_Click() {
  frmAbout* about = frmAbout::instance();
  ShowAboutBox({about->Label3, about->Label5});
}
