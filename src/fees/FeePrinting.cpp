// What the fees and bonds windows print: the listing of the bound case, the billing
// letter or bond detail, the receipt, the mailing label, and the fee reports of the
// Reports menu.
//
// Listings and reports read their rows through a query of their own, bound to their
// values: the window's row set, its position and its list stay as they were, so a
// later requery still shows the bound case alone. Amounts are summed in whole cents.
// Lines go straight into the preview's page body in a fixed-pitch font; the clipboard
// is never touched.
#include "cases/FormRegistry.h"
#include "cases/RecordList.h"
#include "cases/ZPermits.h"
#include "common/mainfrm.h"
#include "common/msgbox.h"
#include "dialogs/MonthSelect.h"
#include "dialogs/TaskFrm.h"
#include "documents/Editor.h"
#include "documents/LabelFrm.h"
#include "documents/ReplaceToken.h"
#include "documents/RichTextBox.h"
#include "documents/merge.h"
#include "documents/query.h"
#include "documents/receipt.h"
#include "fees/FeeBondForm.h"
#include "parcels/mdb.h"
#include "platform/db/connection.h"
#include "platform/db/money.h"
#include "platform/rtf/rtf.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTextCursor>
#include <QTextDocument>

namespace {

QString padded(QString text, int width) {
  PadRight(text, width);
  return text;
}

QString moneyText(qint64 cents, int width) {
  QString text = db::centsToText(cents);
  return FormatMoney(text, width);
}

QString dateText(const QVariant& stored) {
  const QDate d = storedDate(stored);
  return d.isValid() ? d.toString(QStringLiteral("MM/dd/yyyy")) : QString();
}

bool voided(const QVariant& status) { return !status.isNull() && status.toString() == QLatin1String("V"); }

void append(RichTextBox* body, const QString& text) {
  QTextCursor cursor(body->document());
  cursor.movePosition(QTextCursor::End);
  QTextCharFormat format;
  format.setFont(body->document()->defaultFont());
  cursor.insertText(text, format);
}

void showWait() {
  TaskFrm* wait = TaskFrm::instance();
  wait->Label1->setText(QStringLiteral("Printing to default printer..."));
  wait->show();
  wait->repaint();
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The columns a listing or report line reads, in this order.
struct FeeColumns {
  QString select;  // FILEDATE, PAYDESC, PAIDDATE, AMOUNT, PAID, BALDUE, STATUS, CASE
  explicit FeeColumns(const FeeBondTable& t)
      : select(QStringList{t.fileDate, t.payDesc, t.paidDate, t.amount, t.paid, t.balance, t.statusField, t.caseField}
                   .join(QStringLiteral(", "))) {}
};
enum { cFile, cDesc, cPaid, cAmount, cPaidAmount, cBalance, cStatus, cCase };

// A fee line: the listing's widths (12, 35, 12) or the report's (11, 36, 12); money in
// 10, "--" for an empty amount, unpadded.
QString feeLine(const QVariantList& row, int dateWidth, int descWidth, const QString& description) {
  return padded(dateText(row.value(cFile)), dateWidth) + padded(description, descWidth) +
         padded(dateText(row.value(cPaid)), 12) + listMoney(row.value(cAmount), 10) +
         listMoney(row.value(cPaidAmount), 10) + listMoney(row.value(cBalance), 10) + QLatin1Char('\n');
}

}  // namespace

// ---------------------------------------------------------------------------------
// The print command's configuration
// ---------------------------------------------------------------------------------
void FeeBondForm::addPrinting(RecordFormDescriptor& s, const FeeBondTable& t) {
  const auto self = [](RecordForm* f) { return static_cast<FeeBondForm*>(f); };
  const RecordFormDescriptor::PrintChoice listing{
      t.fees ? QStringLiteral("Listing of Fees") : QStringLiteral("Listing of Bonds"), [self](RecordForm* f) {
        hopCase = f->windowCase();
        self(f)->PrintRecordReport(1);
      }};
  const RecordFormDescriptor::PrintChoice letter{
      t.fees ? QStringLiteral("Billing Letter") : QStringLiteral("Detail of Bond"), [self](RecordForm* f) {
        hopCase = f->windowCase();
        self(f)->PrintRecordReport(2);
      }};
  const RecordFormDescriptor::PrintChoice receiptChoice{QStringLiteral("Receipt"),
                                                        [self](RecordForm* f) { self(f)->printreceipt_Click(); }};
  const RecordFormDescriptor::PrintChoice label{QStringLiteral("Label for Mailing"), [self](RecordForm* f) {
                                                  LabelFrm::showModal();
                                                  if (dialogAnswer) return;
                                                  labelTemplate = QStringLiteral("lab.rtf");
                                                  self(f)->PrintMailingLabel();
                                                }};
  if (t.fees) {
    s.printChoices = {listing, receiptChoice, letter, label};
  } else {
    s.printChoices = {listing, letter};
    // The bonds window reaches these only through a template-list entry without a file.
    s.unlistedPrintChoices = {receiptChoice, label};
  }
  s.plugVarsExtras = [code = t.windowCode](RichTextBox* box) {
    if (auto* w = dynamic_cast<FeeBondForm*>(OpenRecordForm(code))) w->plugPartyValues(box);
  };
}

// "%nm", "%ad", "%zp" from the addressee values the caller set; "%sbl" the printed
// parcel key of the bound case.
void FeeBondForm::plugPartyValues(RichTextBox* box) {
  ReplaceToken(QStringLiteral("%nm"), addresseeName, 1, box);
  ReplaceToken(QStringLiteral("%ad"), addresseeStreet, 1, box);
  ReplaceToken(QStringLiteral("%zp"), addresseeCityStateZip, 1, box);
  QString key;
  if (ZPermits* cases = ZPermits::existing()) {
    reportRecordset = &cases->datPrimaryRS;
    if (cases->datPrimaryRS.hasCurrentRow() && cases->getdata(QStringLiteral("PBCASE")).trimmed() == windowCase()) {
      key = mdb::currentSBL([cases](const QString& f) { return cases->datPrimaryRS.value(f); });
    } else if (auto connection = cases->datPrimaryRS.connection()) {
      // The case window has moved on: the bound case's own row gives the parcel.
      static const QStringList parts = {"SEC", "SUD", "BLK", "LOT", "LOD", "SUB"};
      bool ok = false;
      const auto rows = connection->rows(
          QStringLiteral("SELECT ") + parts.join(QStringLiteral(", ")) + QStringLiteral(" FROM PBPROJ WHERE PBCASE = ?"),
          {windowCase()}, &ok);
      if (ok && !rows.empty()) {
        const QVariantList& row = rows.front();
        key = mdb::currentSBL([&row](const QString& f) { return row.value(parts.indexOf(f)); });
      }
    }
  }
  ReplaceToken(QStringLiteral("%sbl"), key.isEmpty() ? QString() : mdb::mysbl2SBL(key), 1, box);
}

// ---------------------------------------------------------------------------------
// Listing, billing letter, bond detail
// ---------------------------------------------------------------------------------
// Shows `lines` under the head template in the preview (or, when allowed and asked
// for, in the notepad). A missing head leaves a plain heading line with the title.
bool FeeBondForm::showFixedPitch(const QString& title, const QString& headFile, const QString& lines, bool mayEdit) {
  Editor* preview = Editor::fresh();
  preview->clearBoxes();
  QFont courier(QStringLiteral("Courier New"));
  courier.setPointSizeF(letterFontSize > 0 ? letterFontSize : 9);
  for (RichTextBox* box : {preview->RichTextBox1, preview->RichTextBox2}) {
    box->document()->setDefaultFont(courier);
    box->setCurrentFont(courier);
  }
  RichTextBox* body = preview->RichTextBox1;
  RichTextBox* work = preview->RichTextBox2;
  const QString path = formsFolder + QLatin1Char('/') + headFile;
  workPath = title;
  if (QFile::exists(path) && work->loadFile(path).loaded()) {
    QString head = work->document()->toPlainText();
    while (head.endsWith(QLatin1Char('\n'))) head.chop(1);
    append(body, head + QLatin1Char('\n'));
    PlugVars(body);  // "%sh" is the title; the row on screen fills the rest
  } else {
    TaskFrm::unload();
    MsgBox(QStringLiteral("The heading template ") + path +
               QStringLiteral(" is missing or cannot be read; the report is shown under a plain heading."),
           vb::vbExclamation, QStringLiteral(" Error Loading"));
    append(body, title + QStringLiteral("\n\n"));
  }
  work->clear();
  append(body, lines);
  TaskFrm::unload();
  if (mayEdit && editBeforePrint) {
    workPath.clear();
    const bool saved = EditBeforePrint(body);
    Editor::unload();
    return saved;
  }
  body->setSelStart(0);
  body->setReadOnly(true);
  preview->show();
  preview->raise();
  return true;
}

bool FeeBondForm::PrintRecordReport(int mode) {
  const FeeBondTable& t = m_table;
  showWait();
  SplitAddress(Text3(6)->text(), Text3(7)->text());
  if (mode == 2) {
    const QString path = formsFolder + QLatin1Char('/') + (t.fees ? QStringLiteral("feesd.rtf") : QStringLiteral("bondd.rtf"));
    Editor* preview = Editor::fresh();
    preview->clearBoxes();
    RichTextBox* body = preview->RichTextBox1;
    QFile file(path);
    QByteArray bytes;
    if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
    if (bytes.isEmpty() || !rtf::isRtf(bytes) || !body->loadFile(path).loaded()) {
      TaskFrm::unload();
      Editor::unload();
      MsgBox(QStringLiteral("The form file ") + path + QStringLiteral(" cannot be located or is not an RTF file."),
             vb::vbCritical, QStringLiteral(" Error Loading"));
      return false;
    }
    workPath.clear();
    PlugVars(body);
    PauseSeconds(1);
    TaskFrm::unload();
    if (editBeforePrint) {
      const bool saved = EditBeforePrint(body);
      Editor::unload();
      return saved;
    }
    body->setSelStart(0);
    body->setReadOnly(true);
    preview->show();
    preview->raise();
    return true;
  }
  if (mode != 1) {
    TaskFrm::unload();
    return false;
  }
  totalAmount = totalPaid = totalDue = 0;
  const QString project = windowCase() + QLatin1Char('(') + Label32->text() + QLatin1Char(')');
  const QString title = (t.fees ? QStringLiteral("FEES FOR PROJECT ") : QStringLiteral("BONDS FOR PROJECT ")) + project;
  bool ok = false;
  const auto connection = datPrimaryRS.connection();
  const std::vector<QVariantList> rows =
      connection ? connection->rows(QStringLiteral("SELECT ") + FeeColumns(t).select + QStringLiteral(" FROM ") + t.table +
                                        QStringLiteral(" WHERE ") + t.caseField + QStringLiteral(" = ? ORDER BY SEQ"),
                                    {windowCase()}, &ok)
                 : std::vector<QVariantList>();
  if (!ok) {
    TaskFrm::unload();
    MsgBox(QStringLiteral("The listing cannot be built: the rows cannot be read.\r\n") +
               (connection ? connection->lastError().text : QString()),
           vb::vbExclamation, QStringLiteral(" Error"));
    return false;
  }
  QString lines;
  for (const QVariantList& row : rows) {
    if (voided(row.value(cStatus))) continue;
    if (t.fees) {
      lines += feeLine(row, 12, 35, row.value(cDesc).toString());
      totalAmount += db::centsFromVariant(row.value(cAmount));
      totalPaid += db::centsFromVariant(row.value(cPaidAmount));
      totalDue += db::centsFromVariant(row.value(cBalance));
    } else {
      // A row shows what was received or what was paid out, never both.
      const qint64 paidOut = db::centsFromVariant(row.value(cPaidAmount));
      const qint64 received = paidOut == 0 ? db::centsFromVariant(row.value(cAmount)) : 0;
      const QString blank(14, QLatin1Char(' '));
      lines += padded(dateText(row.value(cFile)), 12) + padded(row.value(cDesc).toString(), 35) +
               (received != 0 ? moneyText(received, 14) : blank) + (paidOut != 0 ? moneyText(paidOut, 14) : blank) +
               QLatin1Char('\n');
      totalAmount += received;
      totalPaid += paidOut;
    }
  }
  if (rows.empty())
    lines += (t.fees ? QStringLiteral("NO FEES FOUND FOR PROJECT ") : QStringLiteral("NO BONDS FOUND FOR PROJECT ")) +
             project + QLatin1Char('\n');
  lines += QLatin1Char('\n');
  if (t.fees)
    lines += QStringLiteral("TOTAL FEES: ") + moneyText(totalAmount, 10) + QStringLiteral("\nTOTAL PAID: ") +
             moneyText(totalPaid, 10) + QStringLiteral("\n*TOTAL DUE: ") + moneyText(totalDue, 10) + QLatin1Char('\n');
  else
    lines += QStringLiteral("   TOTAL BONDS: ") + moneyText(totalAmount, 15) + QStringLiteral("\nTOTAL PAID-OUT: ") +
             moneyText(totalPaid, 15) + QLatin1Char('\n');
  const bool shown =
      showFixedPitch(title, t.fees ? QStringLiteral("feeshead.rtf") : QStringLiteral("bondshead.rtf"), lines, true);
  if (!editBeforePrint) workPath.clear();
  return shown;
}

// ---------------------------------------------------------------------------------
// Receipt and mailing label
// ---------------------------------------------------------------------------------
void FeeBondForm::printreceipt_Click() {
  receipt* r = receipt::instance();
  const QString name = Text3(6)->text(), address = Text3(7)->text();
  r->Text1->setText(name);
  r->Text2->setText(address);
  SplitAddress(name, address);
  const QString typed = Text3(3)->text().trimmed();
  const std::optional<qint64> cents = ParseAmount(typed);
  r->Text3->setText(cents ? FormatNumberPattern(double(*cents) / 100.0, QStringLiteral("#######.#0")) : typed);
  r->Text4->setText(Text3(1)->text());
  r->Text7->setText(windowCase() + Text3(5)->text());
  r->show();
  r->raise();
}

void FeeBondForm::PrintMailingLabel() {
  SplitAddress(getdata(m_table.partyName), getdata(m_table.partyAddress));
  query::PrintLabels(1, {});
}

// ---------------------------------------------------------------------------------
// The fee reports
// ---------------------------------------------------------------------------------
void FeeBondForm::monthlyReport(int mode) {
  MonthSelect::unload();
  MonthSelect::instance()->domonth(this);
  MonthSelect::unload();
  if (dialogAnswer) return;
  PrintFeeReport(int(Val(Pass1->text())), Pass2->text().trimmed(), mode);
}

bool FeeBondForm::PrintFeeReport(int month, const QString& year, int mode) {
  const FeeBondTable& t = m_table;
  totalAmount = totalPaid = totalDue = 0;
  reportRowCount = 0;
  // The table keeps two digits of the year paid; a year typed with four is the year
  // meant, shorter ones pivot.
  const int shortYear = int(Val(year.right(2)));
  const int fullYear = year.size() == 4 ? int(Val(year)) : (shortYear < 28 ? 2000 + shortYear : 1900 + shortYear);
  QString monthName;
  if (month >= 1 && month <= 12)
    monthName = (monthNames[month].isEmpty() ? QLocale(QLocale::English).monthName(month) : monthNames[month]).toUpper();
  const QString period = monthName + QLatin1Char(' ') +
                         QString::number(fullYear).rightJustified(4, QLatin1Char('0'));
  showWait();
  QString where;
  QVariantList params;
  if (mode == 1) {
    where = t.caseField + QStringLiteral(" = ? AND ");
    params << windowCase();
  }
  if (mode == 3) {
    where = t.balance + QStringLiteral(" <> 0");
  } else {
    if (month != 13) {
      where += t.paidMonth + QStringLiteral(" = ? AND ");
      params << month;
    }
    where += t.paidYear + QStringLiteral(" = ?");
    params << shortYear;
  }
  bool ok = false;
  const auto connection = datPrimaryRS.connection();
  const std::vector<QVariantList> rows =
      connection ? connection->rows(QStringLiteral("SELECT ") + FeeColumns(t).select + QStringLiteral(" FROM ") + t.table +
                                        QStringLiteral(" WHERE ") + where + QStringLiteral(" ORDER BY SEQ"),
                                    params, &ok)
                 : std::vector<QVariantList>();
  if (!ok) {
    TaskFrm::unload();
    MsgBox(QStringLiteral("The report cannot be built: the fees cannot be read.\r\n") +
               (connection ? connection->lastError().text : QString()),
           vb::vbExclamation, QStringLiteral(" Report"));
    return false;
  }
  if (rows.empty()) {
    TaskFrm::unload();
    MsgBox(QStringLiteral("No records meet the criteria."), vb::vbInformation, QStringLiteral(" Record(s) not Found"));
    return false;
  }
  QString title;
  if (mode == 1) title = QStringLiteral("FEES FOR PROJECT ") + windowCase() + QLatin1Char('(') + Label32->text() + QLatin1Char(')');
  else if (mode == 2) title = QStringLiteral("ALL FEES FOR ") + period;
  else title = QStringLiteral("ALL PROJECTS RECEIVABLES AS OF ") + Today().toString(QStringLiteral("MM-dd-yyyy"));
  QString lines;
  for (const QVariantList& row : rows) {
    if (voided(row.value(cStatus))) continue;
    const QString description = mode == 1 ? row.value(cDesc).toString()
                                          : QLatin1Char('(') + row.value(cCase).toString() + QStringLiteral(") ") +
                                                row.value(cDesc).toString();
    lines += feeLine(row, 11, 36, description);
    totalAmount += db::centsFromVariant(row.value(cAmount));
    totalPaid += db::centsFromVariant(row.value(cPaidAmount));
    totalDue += db::centsFromVariant(row.value(cBalance));
    ++reportRowCount;
  }
  lines += QLatin1Char('\n');
  if (mode != 3)
    lines += QStringLiteral("TOTAL = ") + QString::number(reportRowCount) + QStringLiteral("\nTOTAL FEES: ") +
             moneyText(totalAmount, 10) + QStringLiteral("\nTOTAL PAID: ") + moneyText(totalPaid, 10) + QLatin1Char('\n');
  lines += QStringLiteral("*TOTAL DUE: ") + moneyText(totalDue, 10) + QLatin1Char('\n');
  return showFixedPitch(title, QStringLiteral("feeshead.rtf"), lines, false);
}
