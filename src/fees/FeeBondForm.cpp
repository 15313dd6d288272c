/*
 * Runs one record window in two forms, the fees and the bonds of a case. A FeeBondTable holds what
 * differs, and descriptorFor turns it into the descriptor the RecordForm base works from, with
 * hooks back into FeeBondForm: showValues fills the controls from a row, validate checks them and
 * storeValues writes them to the row. Amounts are reckoned in whole cents, and the balance is
 * derived from amount and paid. Rows are stored under windowCase(), the case the window is bound
 * to, which can differ from the one the case window shows.
 */
#include "fees/FeeBondForm.h"

#include "cases/FormRegistry.h"
#include "cases/RecordList.h"
#include "common/mainfrm.h"
#include "common/msgbox.h"
#include "common/services.h"
#include "controls/TulnXPButton.h"
#include "dialogs/DateBox.h"
#include "dialogs/browse.h"
#include "dialogs/dialogkit.h"
#include "dialogs/frmAbout.h"
#include "platform/db/connection.h"
#include "platform/db/money.h"

#include <QComboBox>
#include <QEvent>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStandardPaths>
#include <QTreeView>

using dialogkit::place;

namespace {
QString crlf() { return QStringLiteral("\r\n"); }

// Builds the names and captions of one of the two forms. Most fields are a prefix and a common
// ending: "CASE" gives PBFCASE for fees and BCASE for bonds.
FeeBondTable makeTable(bool fees) {
  FeeBondTable t;
  t.fees = fees;
  const QString p = fees ? QStringLiteral("PBF") : QStringLiteral("B");
  t.prefix = p;
  t.objectName = fees ? QStringLiteral("feesfrm") : QStringLiteral("bondsfrm");
  t.caption = fees ? QStringLiteral("Fees Management") : QStringLiteral("Bonds Management");
  t.databaseFile = fees ? QStringLiteral("pbfees.mdb") : QStringLiteral("bonds.mdb");
  t.table = fees ? QStringLiteral("PBFEES") : QStringLiteral("BONDS");
  t.windowCode = fees ? kFeesWindow : kBondsWindow;
  t.helpTopic = fees ? 480 : 560;
  t.ownButton = fees ? QStringLiteral("ifees") : QStringLiteral("iBonds");
  t.caseField = p + "CASE";
  t.statusField = p + "STATUS";
  t.extraField = p + "EXTRA";
  t.fileDate = p + "FILEDATE";
  t.dueDate = p + "DUEDATE";
  // The bond names for the paid date, month and year do not follow the prefix rule, so they are
  // written out in full.
  t.paidDate = fees ? QStringLiteral("PBFPAIDDATE") : QStringLiteral("BPDDATE");
  t.payMethod = p + "PAYMETHOD";
  t.payId = p + "PAYID";
  t.payDesc = p + "PAYDESC";
  t.amount = p + "AMOUNT";
  t.paid = p + "PAID";
  t.balance = p + "BALDUE";
  t.partyName = p + "APPNAME1";
  t.partyAddress = p + "APPADDR1";
  t.partyEmail = p + "APPEMAIL";
  t.partyPhone = p + "APPTEL";
  t.projectName = p + "PROJNAME";
  t.paidMonth = fees ? QStringLiteral("PBFPAIDMM") : QStringLiteral("BPIDMM");
  t.paidYear = fees ? QStringLiteral("PBFPAIDYY") : QStringLiteral("BPIDYY");
  t.dueMonth = p + "DUEMM";
  t.dueYear = p + "DUEYY";
  t.projectCaption = fees ? QStringLiteral("Fees for project:") : QStringLiteral("Bonds for project:");
  // In the order of Text3(1) to Text3(9): the label of box n is entry n - 1. validate() also takes
  // the names in its messages from here.
  t.boxLabels = fees ? QStringList{"Purpose/Description of Payment:",
                                   "Amount Charged:",
                                   "Amount Paid:",
                                   "Balance Due:",
                                   "Payment ID (e.g. check #)",
                                   "Name:",
                                   "Address:",
                                   "Phone:",
                                   "Email:"}
                     : QStringList{"Bond / Description:",
                                   "Amount:",
                                   "Paid:",
                                   "Balance Due:",
                                   "Bond ID:",
                                   "Name:",
                                   "Address:",
                                   "Phone:",
                                   "Email:"};
  t.pickerLabels = fees ? QStringList{"Date Entered:", "Date Paid:", "Date Due:"}
                        : QStringList{"Transaction Date:", "Bond Date:", "Expiration Date:"};
  t.comboLabel = fees ? QStringLiteral("Method of Payment:") : QStringLiteral("Transaction Type:");
  t.partyFrame = fees ? QStringLiteral(" Responsible Party ") : QStringLiteral(" Bond Contact ");
  t.exitCaption = fees ? QStringLiteral(" Exit Fees ") : QStringLiteral(" Exit Bonds ");
  t.quitCaption = fees ? QStringLiteral("&Exit Fees") : QStringLiteral("&Exit Bonds");
  // The wording of "Paid-Out" matters: storeValues() tells a paid-out bond by the first four
  // letters of this text.
  t.comboItems =
      fees ? QStringList{"Check", "Credit/Debit Card", "Cash", "Money Order", "Bank Check", "Draft", "Invoice"}
           : QStringList{"Received", "Paid-Out"};
  return t;
}

// Only the exact text "V" marks a voided row; a Null status counts as live.
bool voidedStatus(const QVariant& status) { return !status.isNull() && status.toString() == QLatin1String("V"); }

// Here more holds the row's status. For an empty list value(0) is an invalid variant, which counts
// as not voided.
QString markVoided(const QVariant& text, const QVariantList& more) {
  const QString shown = listText(text);
  return voidedStatus(more.value(0)) ? QStringLiteral("** VOIDED ** ") + shown : shown;
}

// Works on a copy, so the caller's text stays as it was whatever FormatMoney does to its argument.
QString money(const QString& text, int width) {
  QString t = text;
  return FormatMoney(t, width);
}

bool zeroAmount(const QVariant& stored) { return db::centsFromVariant(stored) == 0; }

// A bond is listed with what was received or with what was paid out; a voided bond
// with both, "--" for nothing.
QString bondAmount(const QVariant& amount, const QVariantList& more) {
  // For this column more holds the paid amount first and the status second, in the order
  // descriptorFor() lists them.
  const QVariant& paid = more.value(0);
  if (voidedStatus(more.value(1))) return zeroAmount(amount) ? QStringLiteral("--") : money(listText(amount), 14);
  // Example: a live bond of 500 with nothing paid shows 500 here and nothing under Paid. Once 500
  // is stored as paid, this column is blank and bondPaid() shows the 500.
  if (!zeroAmount(paid)) return QStringLiteral(" ");
  const QString text = listText(amount);
  return text.isEmpty() ? QString(14, QLatin1Char(' ')) : money(text, 14);
}

// Unlike in bondAmount(), the status is the first entry of more here, because the column asks for
// no other field.
QString bondPaid(const QVariant& paid, const QVariantList& more) {
  if (voidedStatus(more.value(0))) return zeroAmount(paid) ? QStringLiteral("--") : money(listText(paid), 14);
  return zeroAmount(paid) ? QString() : money(listText(paid), 14);
}

void setBoxText(QLineEdit* box, const QString& text) {
  // Text the program puts into a box is never cut at the typing limit.
  if (!box) return;
  // A line edit cuts text at its limit, so the limit is raised first: 40 characters going into a
  // box limited to 35 raise it to 40. It is not lowered again, so later typing has that room too.
  box->setMaxLength(qMax(box->maxLength(), int(text.size())));
  box->setText(text);
}
}  // namespace

// Built on first use and kept until the program ends, so references to it stay valid.
const FeeBondTable& feesTable() {
  static const FeeBondTable t = makeTable(true);
  return t;
}

const FeeBondTable& bondsTable() {
  static const FeeBondTable t = makeTable(false);
  return t;
}

// Each entry gives a field, the number of its Text3 box (0 for none) and a length; the payment
// method names its combo box instead. The box numbers must agree with buildFeeDetail(), where box
// 2 is the amount, 3 the paid amount and 4 the balance.
FieldMap LoadFieldMapFeeBond(const FeeBondTable& t) {
  // The amount boxes take 14 characters: room for "$99,999,999.99".
  FieldMap map({{"SEQ", 0, -1},          {t.caseField, 0, 20},
                {t.statusField, 0, 1},   {t.extraField, 0, 30},
                {t.fileDate, 0, 8},      {t.dueDate, 0, 8},
                {t.paidDate, 0, 8},      {t.payMethod, 0, 20, QStringLiteral("Combo11")},
                {t.payId, 5, 14},        {t.payDesc, 1, 35},
                {t.amount, 2, 14},       {t.paid, 3, 14},
                {t.balance, 4, 14},      {t.partyName, 6, 40},
                {t.partyAddress, 7, 80}, {t.partyEmail, 9, 40},
                {t.partyPhone, 8, 20},   {t.projectName, 0, 50},
                {t.paidMonth, 0, 4},     {t.paidYear, 0, 4},
                {t.dueMonth, 0, 4},      {t.dueYear, 0, 4},
                {"BYUSER", 0, 20},       {"TSTAMP", 0, 8}});
  map.publish();
  // The nine boxes Text3(1) to Text3(9); boxCount in descriptorFor() must give the same number.
  fieldBoxCount[t.windowCode] = 9;
  return map;
}

FieldMap LoadFieldMapPBFEES() { return LoadFieldMapFeeBond(feesTable()); }
FieldMap LoadFieldMapBONDS() { return LoadFieldMapFeeBond(bondsTable()); }

// An empty text is the amount 0, while a text that cannot be read gives no value. validate() and
// recomputeBalance() depend on that difference.
std::optional<qint64> typedAmount(const QString& text) {
  if (text.trimmed().isEmpty()) return 0;
  return ParseAmount(text);
}

// Drops the zeros at the end of the decimals: 125050 cents become "1250.5" and 125000 become
// "1250". This relies on the decimal point in centsToText(), which stops the loop before it
// reaches the zeros of the whole number.
QString plainAmount(qint64 cents) {
  QString t = db::centsToText(cents);
  while (t.endsWith(QLatin1Char('0'))) t.chop(1);
  if (t.endsWith(QLatin1Char('.'))) t.chop(1);
  return t;
}

// "--" stands for a value without text. A stored 0 has text and is shown as money.
QString listMoney(const QVariant& stored, int width) {
  const QString text = listText(stored);
  return text.isEmpty() ? QStringLiteral("--") : money(text, width);
}

QString feesTotalsLine(qint64 charged, qint64 paid, qint64 balance) {
  auto m = [](qint64 cents) { return money(db::centsToText(cents), 10); };
  // The widths and spaces line up because Label1 uses a fixed-pitch font.
  return QStringLiteral("  Grand Total ") + m(charged) + QStringLiteral("   ") + m(paid) +
         QStringLiteral("        Bal Due ") + m(balance);
}

// ---------------------------------------------------------------------------------
// The window
// ---------------------------------------------------------------------------------
RecordFormDescriptor FeeBondForm::descriptorFor(const FeeBondTable& t) {
  RecordFormDescriptor s;
  s.objectName = t.objectName;
  s.caption = t.caption;
  s.windowCode = t.windowCode;
  s.libraryCode = QStringLiteral("03");
  s.helpTopic = t.helpTopic;
  s.ownButton = t.ownButton;
  s.projectLabel = QStringLiteral("Label32");
  s.caseLabel = QStringLiteral("Label78");
  s.databaseFile = t.databaseFile;
  s.table = t.table;
  s.keyField = QStringLiteral("SEQ");
  s.caseField = t.caseField;
  s.orderBy = QStringLiteral("SEQ");
  s.statusField = t.statusField;
  s.confirmsVoid = false;  // Void Record voids and unvoids at once
  // Keeps a reference to t, so t must outlive the window's descriptor. The tables of feesTable()
  // and bondsTable() do.
  s.loadFieldMap = [&t] { return LoadFieldMapFeeBond(t); };
  s.boxArray = QStringLiteral("Text3");
  s.boxCount = 9;
  s.inputControls = {"Combo11", "DTPicker1", "DTPicker2", "DTPicker4", "Option9", "Option10", "Option11", "Option12"};
  // Where a column names extra fields in braces, their values reach its last function as more, in
  // the same order. Changing that order means changing the index the function reads.
  if (t.fees) {
    // The money columns hold the largest amount, negative ("-$9,999,999.99"), and the
    // whole list stays within the window, the description giving up the room.
    s.listColumns = {{"SEQ", 10, "SEQ", listText},
                     {" Case ", 1200, t.caseField, listText},
                     {" Description ", 2000, t.payDesc, listText, false, {t.statusField}, markVoided},
                     {"  Charged ", 1620, t.amount, [](const QVariant& v) { return listMoney(v); }},
                     {"   Paid ", 1620, t.paid, [](const QVariant& v) { return listMoney(v); }},
                     {"  Date ", 1300, t.paidDate, listDate},
                     {"  Balance ", 1620, t.balance, [](const QVariant& v) { return listMoney(v); }}};
  } else {
    s.listColumns = {{"SEQ", 10, "SEQ", listText},
                     {" Description ", 3000, t.payDesc, listText, false, {t.statusField}, markVoided},
                     {"    Amount  ", 1860, t.amount, listText, false, {t.paid, t.statusField}, bondAmount},
                     {"    Paid ", 1800, t.paid, listText, false, {t.statusField}, bondPaid},
                     {"   Date ", 1300, t.paidDate, listDate},
                     {" Exp Date", 1360, t.dueDate, listDate}};
  }
  s.itemTextField = QStringLiteral("SEQ");
  s.extraStates = {{"options", ". + . - -"}, {"printreceipt", "- + . . ."}};
  s.printTip = QStringLiteral(" Print Current Record ");
  s.deleteCaption = QStringLiteral("Delete");
  s.quitCaption = t.quitCaption;
  s.captions = {
      {"recinfod", "Info"}, {"iPrint", "Print"}, {"IDoc", "Documents"}, {"IPic", "Pictures"}, {"delr", "Void Record"}};
  s.receiptEntry = RecordFormDescriptor::ReceiptEntry::Listed;
  s.separatorBeforeAbout = true;
  s.width = 11085;
  s.height = 7770;
  s.deleteAfterCtrlU = QPoint(120, 2610);
  s.deleteTopWhenEmpty = 8000;
  s.setsActiveFormCode = true;
  s.duplicateTitle = QStringLiteral(" Duplicate Permit");
  s.duplicateText = QStringLiteral("The permit number entered already exists.") + crlf() +
                    QStringLiteral("You cannot change this permit to a number already used.");
  // All fees and bonds of a case share one library: the key is the case.
  addPrinting(s, t);
  s.libraryKey = [](const RecordForm* f) { return f->windowCase(); };
  s.documentsFolder = QStringLiteral("docs");

  // The hooks receive the base type, so this cast holds only while the descriptor is used for a
  // FeeBondForm.
  auto self = [](RecordForm* f) { return static_cast<FeeBondForm*>(f); };
  s.buildDetail = [self](RecordForm* f, QWidget* d) { self(f)->buildFeeDetail(d); };
  s.validateRecord = [self](RecordForm* f) { self(f)->validate(); };
  s.beforeStore = [self](RecordForm* f) { self(f)->storeValues(); };
  s.afterShow = [self](RecordForm* f) { self(f)->showValues(); };
  s.afterClear = [self](RecordForm* f) { self(f)->clearValues(); };
  s.onActivate = [self](RecordForm* f) { self(f)->activated(); };
  // Typing starts in the description, a box validate() requires for fees and bonds alike.
  s.afterNew = [self](RecordForm* f) { self(f)->Text3(1)->setFocus(); };
  s.afterListChange = [self](RecordForm* f) { self(f)->showTotals(); };
  // With the last row gone the totals line has to go too, and there is nothing left for Delete to
  // act on.
  s.afterRequeryEmpty = [self](RecordForm* f) {
    self(f)->showTotals();
    f->iDelete->hide();
  };
  return s;
}

FeeBondForm::FeeBondForm(const FeeBondTable& table, QWidget* parent)
    : RecordForm(descriptorFor(table), parent), m_table(table) {
  // The detail is built here and not in the base constructor, because buildFeeDetail() reads
  // m_table, which is set only after the base is constructed. The calls below need the controls it
  // creates, Image5 among them.
  completeDetail();
  arrangeStandardControls();
  buildMenus();
  m_calculator = findCalculator();
  // The Calc button shows only if a calculator was found when the window was built.
  Image5->setVisible(!m_calculator.isEmpty());
}

// Gives null if the box does not exist or is no line edit. setBoxText() accepts that, while code
// that reads the box needs an index from 1 to 9.
QLineEdit* FeeBondForm::Text3(int index) const { return qobject_cast<QLineEdit*>(box(index)); }

void FeeBondForm::buildFeeDetail(QWidget* d) {
  const FeeBondTable& t = m_table;
  place(d, 0, 0, 11085, 6960);
  Label25 = dialogkit::label(d, "Label25", t.projectCaption, 105, 165, 1500, 285);
  Label32 = dialogkit::label(d, "Label32", QString(), 1650, 165, 5300, 285);
  Label32->setStyleSheet(QStringLiteral("font-weight: bold;"));
  Label33 = dialogkit::label(d, "Label33", QStringLiteral("Case #"), 7100, 165, 700, 285);
  Label78 = dialogkit::label(d, "Label78", QString(), 7850, 165, 2200, 285);
  Label78->setStyleSheet(QStringLiteral("font-weight: bold;"));

  // The object name, such as "Text3(5)", and the event filter belong together: eventFilter() knows
  // these boxes by the start of that name.
  auto textBox = [&](int index, int left, int top, int width, const QString& tip = QString(), QWidget* in = nullptr) {
    QLineEdit* e = dialogkit::textBox(in ? in : d, QStringLiteral("Text3(%1)").arg(index).toLatin1().constData(), tip,
                                      left, top, width, 315);
    e->installEventFilter(this);
    return e;
  };
  auto caption = [&](int index, int left, int top, int width) {
    return dialogkit::label(d, "", t.boxLabels.at(index - 1), left, top, width, 240);
  };
  // The record's own values, between Top 3480 and 4710.
  caption(1, 105, 3480, 3800);
  textBox(1, 105, 3720, 3750);
  QLabel* paidLabel = nullptr;
  QLabel* balanceLabel = nullptr;
  caption(2, 4000, 3480, 1450);
  textBox(2, 4000, 3720, 1400);
  if (t.fees) {
    paidLabel = caption(3, 5500, 3480, 1450);
    textBox(3, 5500, 3720, 1400);
    balanceLabel = caption(4, 7000, 3480, 1450);
    textBox(4, 7000, 3720, 1400);
  } else {
    // A bond's paid amount follows from its transaction type, and its balance from
    // that: neither is typed.
    paidLabel = caption(3, 11385, 3480, 1450);
    // The boxes are made for bonds as well, to the right of the 11085 wide pane, because
    // storeValues() writes and reads both amounts through them.
    textBox(3, 11385, 3720, 1400);
    balanceLabel = caption(4, 11355, 3480, 1450);
    textBox(4, 11355, 3720, 1400);
    for (QWidget* w : std::initializer_list<QWidget*>{paidLabel, balanceLabel, box(3), box(4)}) {
      w->hide();
      w->setFocusPolicy(Qt::NoFocus);
    }
  }
  Image5 = dialogkit::button(d, "Image5", QStringLiteral("Calc"), QStringLiteral(" Calculate values for me "), 8520,
                             3705, 660, 345);
  connect(Image5, &TulnXPButton::Click, this, &FeeBondForm::Image5_Click);

  caption(5, 105, 4155, 2150);
  textBox(5, 105, 4395, 2050);
  dialogkit::label(d, "", t.comboLabel, 2300, 4155, 2250, 240);
  Combo11 = new QComboBox(d);
  Combo11->setObjectName(QStringLiteral("Combo11"));
  Combo11->setEditable(true);
  Combo11->addItems(t.comboItems);
  Combo11->setEditText(QString::fromLatin1(kSelectText));
  // The same 20 characters that the field map gives the payment method and storeValues() cuts it
  // to.
  Combo11->lineEdit()->setMaxLength(20);
  place(Combo11, 2300, 4395, 2250, 315);
  struct Picker {
    QDateEdit** slot;
    const char* name;
    int left;
  };
  // In the order of pickerLabels. showValues() and storeValues() tie DTPicker1 to the file date,
  // DTPicker2 to the paid date and DTPicker4 to the due date, so a label and its picker have to
  // move together.
  const Picker pickers[] = {{&DTPicker1, "DTPicker1", 4700},
                            {&DTPicker2, "DTPicker2", 6200},
                            {&DTPicker4, "DTPicker4", 7700}};
  for (int i = 0; i < 3; ++i) {
    dialogkit::label(d, "", t.pickerLabels.at(i), pickers[i].left, 4155, 1450, 240);
    auto* picker = new DateBox(d);
    picker->setObjectName(QString::fromLatin1(pickers[i].name));
    picker->setDisplayFormat(QStringLiteral("MM/dd/yyyy"));
    picker->setDate(Today());
    place(picker, pickers[i].left, 4395, 1400, 315);
    *pickers[i].slot = picker;
  }

  Frame19 = new QGroupBox(t.partyFrame, d);
  Frame19->setObjectName(QStringLiteral("Frame19"));
  place(Frame19, 105, 4860, 10005, 2040);
  dialogkit::label(Frame19, "Label110", QStringLiteral("Same As (from Case Tab):"), 150, 330, 2100, 285);
  struct Option {
    QRadioButton** slot;
    int number;
    const char* caption;
    int left;
    int width;
  };
  // The number ties a button to its row in partyOption(): 9 is the first row and 12 the last. A
  // caption moved to another number would copy another person's data.
  const Option opts[] = {{&Option9, 9, "Applicant", 2350, 1200},
                         {&Option10, 10, "Owner", 3650, 1000},
                         {&Option11, 11, "Proxy/Attorney", 4750, 1700},
                         {&Option12, 12, "Contact", 6550, 1100}};
  for (const Option& o : opts) {
    auto* r = new QRadioButton(QString::fromLatin1(o.caption), Frame19);
    r->setObjectName(QStringLiteral("Option%1").arg(o.number));
    place(r, o.left, 300, o.width, 315);
    // Qt sends clicked for a user's choice but not for setChecked(), so clearValues() can reset
    // the buttons without overwriting the party boxes.
    connect(r, &QRadioButton::clicked, this, [this, n = o.number] { partyOption(n); });
    *o.slot = r;
  }
  dialogkit::label(Frame19, "Label106", t.boxLabels.at(5), 150, 810, 800, 285);
  textBox(6, 1000, 780, 3900, QStringLiteral(" Name"), Frame19);
  dialogkit::label(Frame19, "Label107", t.boxLabels.at(6), 5050, 810, 850, 285);
  textBox(7, 5950, 780, 3900, QStringLiteral(" Address "), Frame19);
  dialogkit::label(Frame19, "Label108", t.boxLabels.at(7), 150, 1320, 800, 285);
  textBox(8, 1000, 1290, 2500, QStringLiteral(" Phone "), Frame19);
  dialogkit::label(Frame19, "Label109", t.boxLabels.at(8), 5050, 1320, 850, 285);
  textBox(9, 5950, 1290, 3900, QStringLiteral(" Email "), Frame19);

  // The hidden parameter boxes the month picker writes.
  QLineEdit** passes[] = {&Pass1, &Pass2, &Pass3, &Pass4};
  for (int i = 0; i < 4; ++i) {
    *passes[i] = new QLineEdit(d);
    (*passes[i])->setObjectName(QStringLiteral("Pass%1").arg(i + 1));
    // Placed below the visible area as well as hidden, and left out of the focus order, so typing
    // cannot end up in them.
    place(*passes[i], 120 + i * 1200, 8700, 1100, 315);
    (*passes[i])->hide();
    (*passes[i])->setFocusPolicy(Qt::NoFocus);
  }
}

// Places the controls the base made and adds the totals label and the exit button. It needs the
// base's widgets and frames to exist, so it runs after completeDetail().
void FeeBondForm::arrangeStandardControls() {
  ListView3->setFont(QFont(QStringLiteral("Courier New"), 9));
  place(ListView3, 105, 570, 10005, 2025);
  ListView3->header()->setSectionsClickable(false);  // the list keeps the order of the rows
  ListView3->show();
  ListView3->raise();

  Label1 = dialogkit::label(central, "Label1", QString(), 1440, 2640, 8670, 285);
  Label1->setFont(QFont(QStringLiteral("Courier New"), 9));
  // Stays hidden until showTotals() has a sum to show.
  Label1->hide();
  place(Label14, 4000, 2985, 2700, 450);
  place(Image4, 6800, 2985, 450, 450);

  // The bottom strip: moving, the record commands and the record information.
  place(Frame3, 105, 7005, 9600, 720);
  struct Slot {
    TulnXPButton* button;
    int left;
    int width;
  };
  // The gap from 990, where IMovePrev ends, to 3420, where IMoveNext begins, is left for Label40,
  // placed below at 1020 with a width of 2370.
  const Slot strip[] = {{IMoveFirst, 60, 450}, {IMovePrev, 540, 450}, {IMoveNext, 3420, 450}, {IMoveLast, 3900, 450},
                        {INew, 4440, 850},     {IAdd, 5330, 850},     {IEdit, 6220, 850},     {ISave, 7110, 850},
                        {recinfod, 8000, 620}, {ICancel, 8660, 880}};
  for (const Slot& s : strip) {
    s.button->setParent(Frame3);
    place(s.button, s.left, 180, s.width, 420);
    // Qt hides a widget that gets a new parent, so each button has to be shown again.
    s.button->show();
  }
  place(Label40, 1020, 240, 2370, 330);

  // The right-hand strip beside the list.
  place(Frame17, 10185, 570, 840, 2025);
  place(iPrint, 60, 150, 720, 420);
  iReset->setParent(Frame17);
  place(iReset, 60, 660, 720, 420);
  // Kept as a control in its new frame but not offered to the user.
  iReset->hide();

  for (TulnXPButton* b : {IDoc, IPic, ILocate}) b->setParent(central);
  place(IDoc, 9300, 3150, 1700, 390);
  place(IPic, 9300, 3600, 1700, 390);
  place(ILocate, 9300, 4050, 1700, 390);
  for (TulnXPButton* b : {IDoc, IPic, ILocate}) b->show();
  iBrowse->hide();
  iNote->hide();

  mexit = dialogkit::button(central, "mexit", m_table.exitCaption, QStringLiteral(" Exit"), 9780, 7110, 1230, 450);
  connect(mexit, &TulnXPButton::Click, this, &QWidget::close);

  // Ctrl+U over a case without rows leaves Delete out of view.
  for (auto* key : findChildren<QShortcut*>())
    if (key->key() == QKeySequence(QStringLiteral("Ctrl+U")))
      connect(key, &QShortcut::activated, this, [this] {
        // Qt runs slots in the order they were connected, so this comes after any handler
        // connected to the shortcut earlier and has the last word on the button.
        if (dbisempty()) iDelete->hide();
      });
}

void FeeBondForm::buildMenus() {
  for (QAction* a : {newr, addr, saver, find, sminutes}) a->setVisible(false);
  connect(printreceipt, &QAction::triggered, this, &FeeBondForm::printreceipt_Click);

  // Bonds get no Reports menu. For fees it goes in just before Help.
  if (m_table.fees) {
    options = new QMenu(QStringLiteral("&Reports"), this);
    options->setObjectName(QStringLiteral("options"));
    menuBar()->insertMenu(help->menuAction(), options);
    struct Item {
      const char* name;
      const char* caption;
      bool shown;
      std::function<void()> run;
    };
    const Item items[] = {{"monthlynumber", "Fees by Month", true, [this] { monthlyReport(1); }},
                          {"monthlyAllnumber", "Fees by Month (All Projects)", true, [this] { monthlyReport(2); }},
                          {"sep5", nullptr, true, {}},
                          {"exppermits", "Report of Receivables..", true, [this] { PrintRecordReport(1); }},
                          {"expiringsoon", "Report of Receivables..", false, {}},
                          {"lettersofexppermits", "Receivables (All Projects)", true,
                           [this] { PrintFeeReport(0, QString(), 3); }},
                          {"sep3", nullptr, false, {}},
                          {"reportfu", "Report of Permits requiring a Follow-Up", false, {}}};
    // An item without a caption becomes a separator, and one without a function stays unconnected.
    // Items not shown are still created, so they can be found by object name.
    for (const Item& i : items) {
      QAction* a = i.caption ? options->addAction(QString::fromLatin1(i.caption)) : options->addSeparator();
      a->setObjectName(QString::fromLatin1(i.name));
      a->setVisible(i.shown);
      if (i.run) connect(a, &QAction::triggered, this, i.run);
    }
  }
}

// ---------------------------------------------------------------------------------
// Showing, checking and storing a row
// ---------------------------------------------------------------------------------
void FeeBondForm::showValues() {
  const FeeBondTable& t = m_table;
  const std::pair<QDateEdit*, QString> dates[] = {{DTPicker1, t.fileDate},
                                                  {DTPicker2, t.paidDate},
                                                  {DTPicker4, t.dueDate}};
  for (const auto& [picker, field] : dates) {
    // A date picker cannot be empty, so a row without a valid date shows today, and today is what
    // a later store of that row writes.
    const QDate stored = storedDate(datPrimaryRS.value(field));
    // Keeps the picker from signalling a change while the program fills it.
    const QSignalBlocker quiet(picker);
    picker->setDate(stored.isValid() ? stored : Today());
  }
  const QString method = getdata(t.payMethod);
  Combo11->setEditText(method.isEmpty() ? QString::fromLatin1(kSelectText) : method);
  // A bond paid out shows what it paid as its amount.
  if (!t.fees && Val(Text3(3)->text()) > 0) setBoxText(Text3(2), Text3(3)->text());
}

void FeeBondForm::clearValues() {
  for (QRadioButton* r : {Option9, Option10, Option11, Option12}) {
    // In an exclusive group the checked radio button cannot be unchecked, so exclusivity is lifted
    // while it is cleared and put back afterwards.
    r->setAutoExclusive(false);
    r->setChecked(false);
    r->setAutoExclusive(true);
  }
}

void FeeBondForm::validate() {
  // The result is given through dialogAnswer, where true refuses the record. It is reset first, so
  // an answer left from before cannot refuse a good one.
  dialogAnswer = false;
  QString missing;
  if (Text3(1)->text().trimmed().isEmpty()) missing += QStringLiteral("--Description") + crlf();
  // A bond may leave its amount empty, and typedAmount() then counts it as 0.
  if (m_table.fees && Text3(2)->text().trimmed().isEmpty()) missing += QStringLiteral("--Payment") + crlf();
  if (!missing.isEmpty()) {
    response = MsgBox(QStringLiteral("Missing: ") + missing + crlf() + QStringLiteral("Please ensure required") +
                          crlf() + QStringLiteral("fields are filled in correctly."),
                      vb::vbOKOnly | vb::vbCritical, QStringLiteral(" Missing Information"));
    dialogAnswer = true;
    return;
  }
  // For bonds storeValues() fills the paid box from the transaction type, so only the amount is
  // checked. The balance is left out for both, as it is computed.
  const QList<int> amounts = m_table.fees ? QList<int>{2, 3} : QList<int>{2};
  for (int index : amounts) {
    QLineEdit* amount = Text3(index);
    // Tests whether there is a value, not whether it differs from 0: "0" passes, and so does an
    // empty paid box.
    if (typedAmount(amount->text())) continue;
    // The label without its colon starts the message, as in: Amount Charged: "abc" is not an
    // amount.
    QString name = m_table.boxLabels.at(index - 1);
    if (name.endsWith(QLatin1Char(':'))) name.chop(1);
    response = MsgBox(name + QStringLiteral(": \"") + amount->text() + QStringLiteral("\" is not an amount.") + crlf() +
                          QStringLiteral("Type a number up to 9,999,999.99, for example 1250.00 or $1,250.00."),
                      vb::vbOKOnly | vb::vbCritical, QStringLiteral(" Invalid Amount"));
    // The check ends at the first bad amount, with the cursor in that box; a second one is
    // reported on the next try.
    amount->setFocus();
    dialogAnswer = true;
    return;
  }
}

// Expects validate() to have passed, because a text that cannot be read would count as 0 here.
void FeeBondForm::storeValues() {
  const FeeBondTable& t = m_table;
  // Example: an amount of 500 with "Paid-Out" sets paid to 500 and the balance to 0; with
  // "Received" paid is 0 and the balance 500.
  if (!t.fees)  // "Paid-Out" and any type that begins with "PAID"
    setBoxText(Text3(3), Combo11->currentText().left(4).toUpper() == QLatin1String("PAID") ? Text3(2)->text()
                                                                                           : QStringLiteral("0"));
  const qint64 amount = typedAmount(Text3(2)->text()).value_or(0);
  const qint64 paid = typedAmount(Text3(3)->text()).value_or(0);
  // Worked out again instead of read from the box, which is brought up to date only when a Text3
  // box loses focus.
  setBoxText(Text3(4), plainAmount(amount - paid));
  db::Recordset& rs = datPrimaryRS;
  rs.setValue(t.amount, db::centsToDouble(amount));
  rs.setValue(t.paid, db::centsToDouble(paid));
  // The subtraction is done in whole cents and only its result becomes a double, so no binary
  // fractions build up.
  rs.setValue(t.balance, db::centsToDouble(amount - paid));
  const QString method = Combo11->currentText().trimmed();
  // Stored as it stands, "<select>" included: reports and other workstations read it so.
  rs.setValue(t.payMethod, method.left(20));
  // A row belongs to the case the window is bound to, whatever the case window shows now.
  rs.setValue(t.caseField, windowCase());
  // Storing marks the row as live, so from here on showTotals() counts it.
  rs.setValue(t.statusField, QStringLiteral("A"));
  rs.setValue(t.fileDate, DTPicker1->date());
  rs.setValue(t.paidDate, DTPicker2->date());
  rs.setValue(t.dueDate, DTPicker4->date());
  rs.setValue(t.projectName, m_project.left(50));
  // Month and two-digit year are copies of the picker's date: a year ending in 05 is stored as 5.
  // They must be written together with the dates, or the two would disagree.
  rs.setValue(t.paidMonth, DTPicker2->date().month());
  rs.setValue(t.paidYear, DTPicker2->date().year() % 100);
  rs.setValue(t.dueMonth, DTPicker4->date().month());
  rs.setValue(t.dueYear, DTPicker4->date().year() % 100);
}

// ---------------------------------------------------------------------------------
// Activation, totals, voiding
// ---------------------------------------------------------------------------------
void FeeBondForm::activated() {
  // The project goes with the bound case: taken when the window binds, and again while
  // the case window shows that very case, never from a case being typed or searched.
  const auto* caseWindow = OpenRecordForm(kCaseWindow);
  const bool caseShown = caseWindow && caseWindow->state() == FormState::BrowseRows && currentCase == windowCase();
  // Example: bound to case 100 while the case window moves on to 200, the window keeps the project
  // it has. If it is then bound to 300 while 200 is still shown, the project is emptied until 300
  // is shown.
  if (m_projectCase != windowCase() || caseShown) {
    m_projectCase = windowCase();
    m_project = caseShown ? controlText(caseWindow->control(QStringLiteral("Text1(69)"))).trimmed() : QString();
  }
  Label32->setText(m_project);
}

void FeeBondForm::showTotals() {
  // Bonds have no totals line. Label1 exists only once arrangeStandardControls() has run, hence
  // the second test.
  if (!m_table.fees || !Label1) return;
  qint64 charged = 0, paid = 0, balance = 0;
  // Stays false when there is no connection or no row, which leads to the hidden line below.
  bool ok = false;
  if (auto connection = datPrimaryRS.connection(); connection && !dbisempty()) {
    // Names of fields and tables cannot be bound as values, so they are put into the statement
    // from the table description, while the case is bound to the "?".
    const auto rows = connection->rows(QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 WHERE %6 = ?")
                                           .arg(m_table.amount, m_table.paid, m_table.balance, m_table.statusField,
                                                m_table.table, m_table.caseField),
                                       {windowCase()}, &ok);
    for (const QVariantList& row : rows) {
      // Voided rows stay in the list but do not count. Fees of 100 and 50 with 100 paid, and a
      // voided fee of 70, give 150 charged, 100 paid and 50 due.
      if (voidedStatus(row.value(3))) continue;
      charged += db::centsFromVariant(row.value(0));
      paid += db::centsFromVariant(row.value(1));
      balance += db::centsFromVariant(row.value(2));
    }
  }
  // A failed query, or nothing charged, hides the line and clears it, so the sums of an earlier
  // case do not remain.
  if (!ok || charged <= 0) {
    Label1->hide();
    Label1->clear();
    return;
  }
  Label1->setText(feesTotalsLine(charged, paid, balance));
  Label1->show();
}

// ---------------------------------------------------------------------------------
// Entry aids
// ---------------------------------------------------------------------------------
void FeeBondForm::partyOption(int option) {
  // One row for each option from 9 to 12, giving the case window's box numbers for name, address,
  // phone and e-mail. Option 10 uses the second row, boxes 12 to 15.
  static const int sources[][4] = {{8, 9, 10, 11}, {12, 13, 14, 15}, {16, 17, 18, 19}, {20, 21, 25, 57}};
  if (option < 9 || option > 12) return;
  // May be null when the case window is not open; the four boxes are then emptied.
  const RecordForm* caseWindow = OpenRecordForm(kCaseWindow);
  const int* from = sources[option - 9];
  // Name, address, phone, e-mail: Text3(6), (7), (8), (9).
  for (int i = 0; i < 4; ++i) setBoxText(Text3(6 + i), caseWindow ? controlText(caseWindow->box(from[i])) : QString());
}

// Updates the balance box only; the stored balance is worked out by storeValues(). Example: an
// amount of "$1,250.00" with an empty paid box shows "1250", as an empty box counts as 0.
void FeeBondForm::recomputeBalance() {
  const auto amount = typedAmount(Text3(2)->text());
  const auto paid = typedAmount(Text3(3)->text());
  // No balance for a text that is not an amount: Add or Save will refuse it, and a
  // balance beside it would look accepted.
  setBoxText(Text3(4), amount && paid ? plainAmount(*amount - *paid) : QString());
}

bool FeeBondForm::eventFilter(QObject* watched, QEvent* event) {
  // The party boxes match this name too, and leaving one of them just gives the same balance
  // again. The event is passed on to the base, so the box still handles its loss of focus.
  if (event->type() == QEvent::FocusOut && watched->objectName().startsWith(QLatin1String("Text3(")))
    recomputeBalance();
  return RecordForm::eventFilter(watched, event);
}

// Returned by reference, so the list can be changed. findCalculator() runs in the constructor, and
// a change therefore counts only for windows opened afterwards.
QStringList& FeeBondForm::calculatorNames() {
  static QStringList names = {"gnome-calculator", "kcalc", "galculator", "mate-calc", "qalculate-gtk", "xcalc"};
  return names;
}

QString FeeBondForm::findCalculator() {
  // The first name in the list with a program on the search path wins, so the order of the list is
  // the order of preference.
  for (const QString& name : calculatorNames())
    if (const QString path = QStandardPaths::findExecutable(name); !path.isEmpty()) return path;
  return {};
}

void FeeBondForm::Image5_Click() {
  // An empty path means that no calculator was found when the window was built.
  if (m_calculator.isEmpty()) return;
  RunNamedProgram(m_calculator);
}
