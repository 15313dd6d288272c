#pragma once
// What the fees and the bonds window share: both are record windows over one table
// of 24 columns of the same shape (a fee charged and paid, a bond received or paid
// out), bound to the case the case window shows, with money kept in exact cents.
// feesfrm and bondsfrm differ only in the names, captions and rules of FeeBondTable.

#include "cases/RecordForm.h"

#include <optional>

class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QRadioButton;

// The names and rules of one of the two tables.
struct FeeBondTable {
  bool fees = true;                                          // false: the bonds table
  QString objectName, caption, databaseFile, table, prefix;  // prefix "PBF" / "B"
  int windowCode = 0, helpTopic = 0;
  QString ownButton;
  // Columns, in the table's order (SEQ first).
  QString caseField, statusField, extraField, fileDate, dueDate, paidDate, payMethod, payId, payDesc, amount, paid,
      balance, partyName, partyAddress, partyEmail, partyPhone, projectName, paidMonth, paidYear, dueMonth, dueYear;
  QString projectCaption;    // "Fees for project:"
  QStringList boxLabels;     // labels of Text3(1) .. Text3(9)
  QStringList pickerLabels;  // DTPicker1, DTPicker2, DTPicker4
  QString comboLabel, partyFrame, exitCaption, quitCaption;
  QStringList comboItems;
};
const FeeBondTable& feesTable();
const FeeBondTable& bondsTable();

// The field map of a table: 24 entries; boxes Text3(1) .. Text3(9).
FieldMap LoadFieldMapFeeBond(const FeeBondTable& t);
FieldMap LoadFieldMapPBFEES();
FieldMap LoadFieldMapBONDS();

// A typed amount in cents: an empty box is 0; nullopt for text that is no amount.
std::optional<qint64> typedAmount(const QString& text);
// An amount in the plain number form the boxes show: "74.5", "100", "-15", "0.2".
QString plainAmount(qint64 cents);
// The list's money texts: "--" for an empty value, else "$##,###,###.#0" padded to width.
QString listMoney(const QVariant& stored, int width = 10);
// The fees totals line of the exact cent sums.
QString feesTotalsLine(qint64 charged, qint64 paid, qint64 balance);

class FeeBondForm : public RecordForm {
  Q_OBJECT

 public:
  FeeBondForm(const FeeBondTable& table, QWidget* parent = nullptr);

  const FeeBondTable& feeTable() const { return m_table; }
  QString boundProject() const { return m_project; }

  // ---- controls -----------------------------------------------------------------
  QComboBox* Combo11 = nullptr;
  QDateEdit *DTPicker1 = nullptr, *DTPicker2 = nullptr, *DTPicker4 = nullptr;
  QGroupBox* Frame19 = nullptr;
  QRadioButton *Option9 = nullptr, *Option10 = nullptr, *Option11 = nullptr, *Option12 = nullptr;
  QLabel *Label25 = nullptr, *Label32 = nullptr, *Label33 = nullptr, *Label78 = nullptr, *Label1 = nullptr;
  TulnXPButton *mexit = nullptr, *Image5 = nullptr;
  QLineEdit *Pass1 = nullptr, *Pass2 = nullptr, *Pass3 = nullptr, *Pass4 = nullptr;
  QMenu* options = nullptr;  // the fees window's Reports
  QLineEdit* Text3(int index) const;

  // ---- handlers -------------------------------------------------------------------
  void partyOption(int option);  // 9 applicant, 10 owner, 11 proxy or attorney, 12 contact
  void recomputeBalance();       // a Text3 box lost the focus
  void Image5_Click();           // the calculator

  // ---- printing and the fee reports ----------------------------------------------
  // The running totals of the last listing or report, in whole cents.
  qint64 totalAmount = 0, totalPaid = 0, totalDue = 0;
  int reportRowCount = 0;  // rows written by the last fee report
  // 1: the listing of the bound case's rows; 2: the billing letter (fees) or the bond
  // detail (bonds). False when nothing was shown (the user was told why).
  bool PrintRecordReport(int mode);
  void PrintMailingLabel();
  void printreceipt_Click();
  // month 1..12, or 13 for the whole year; `year` as typed (two or four digits); mode 1
  // the bound case, 2 all cases, 3 every balance due. False when nothing was shown.
  bool PrintFeeReport(int month, const QString& year, int mode);
  void monthlyReport(int mode);  // the month picker, then PrintFeeReport

  // The desktop calculators looked for, in this order; tests may point it elsewhere.
  static QStringList& calculatorNames();
  static QString findCalculator();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static RecordFormDescriptor descriptorFor(const FeeBondTable& t);
  static void addPrinting(RecordFormDescriptor& s, const FeeBondTable& t);
  void plugPartyValues(RichTextBox* box);
  bool showFixedPitch(const QString& title, const QString& headFile, const QString& lines);
  void buildFeeDetail(QWidget* detail);
  void arrangeStandardControls();
  void buildMenus();
  void validate();
  void storeValues();
  void showValues();
  void clearValues();
  void activated();
  void showTotals();

  const FeeBondTable& m_table;
  QString m_project, m_projectCase;  // the project of the bound case, and that case
  QString m_calculator;
};
