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
#include "cases/RecordReport.h"
#include "cases/ZPermits.h"
#include "common/mainfrm.h"
#include "common/reportcolumns.h"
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
#include <QTextDocument>
#include <cstdio>

namespace {


QString moneyText(qint64 cents, int width) {
  QString text = db::centsToText(cents);
  return FormatMoney(text, width);
}

QString dateText(const QVariant& stored) {
  const QDate d = storedDate(stored);
  if (!d.isValid()) return QString();
  if (d.year() < 1 || d.year() > 9999) return d.toString(QStringLiteral("MM/dd/yyyy"));
  // By hand: a year's report formats tens of thousands of dates, and the general
  // formatter spends most of the report's time on them.
  char text[11];
  std::snprintf(text, sizeof text, "%02d/%02d/%04d", d.month(), d.day(), d.year());
  return QString::fromLatin1(text, 10);
}

bool voided(const QVariant& status) { return !status.isNull() && status.toString() == QLatin1String("V"); }

void showWait() {
  TaskFrm* wait = TaskFrm::instance();
  wait->Label1->setText(QStringLiteral("Printing to default printer..."));
  wait->show();
  wait->repaint();
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

// The columns a fee report reads, in this order.
QStringList feeColumns(const FeeBondTable& t) {
  return {t.fileDate, t.payDesc, t.paidDate, t.amount, t.paid, t.balance, t.statusField, t.caseField};
}

// The fee listing and Fees by Month share their heading (feeshead.rtf) and so one
// layout: file date, description (cut), paid date, then charged, paid and due, each
// wide enough for the largest amount a fee takes ("-$9,999,999.99") with a blank before
// it; 88 characters, which fit A4 and Letter at 9 points. "--" for an empty amount,
// unpadded.
constexpr int kFeeDate = 11, kFeeDescription = 21, kFeePaidDate = 11, kMoney = 15;

QString feeLine(const FeeBondTable& t, const ReportValue& v, const QString& description) {
  return FitColumn(dateText(v(t.fileDate)), kFeeDate) + FitColumn(description, kFeeDescription) +
         FitColumn(dateText(v(t.paidDate)), kFeePaidDate) + listMoney(v(t.amount), kMoney) +
         listMoney(v(t.paid), kMoney) + listMoney(v(t.balance), kMoney);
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
  // Every case value a fee or bond prints is its own case's, read by its number: the
  // case window may show another case by then.
  s.letterCase = [](const RecordForm* f) { return ZPermits::letterCaseOf(f->windowCase()); };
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
  ReplaceToken(QStringLiteral("%proj"), windowCase(), 1, box);
  QString key;
  if (ZPermits* cases = ZPermits::existing()) {
    reportRecordset = &cases->datPrimaryRS;
    if (cases->datPrimaryRS.hasCurrentRow() && cases->getdata(QStringLiteral("PBCASE")).trimmed() == windowCase()) {
      key = mdb::currentSBL([cases](const QString& f) { return cases->datPrimaryRS.value(f); });
    } else if (auto connection = cases->datPrimaryRS.connection()) {
      // The case window has moved on: the bound case's own row gives the parcel.
      static const QStringList parts = {"SEC", "SUD", "BLK", "LOT", "LOD", "SUB"};
      bool ok = false;
      const auto rows = connection->rows(QStringLiteral("SELECT ") + parts.join(QStringLiteral(", ")) +
                                             QStringLiteral(" FROM PBPROJ WHERE PBCASE = ?"),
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
// Shows a fee report's `lines` under the head template in the preview (the reports
// always go there). A missing head leaves a plain heading line with the title, and a
// message names the file.
bool FeeBondForm::showFixedPitch(const QString& title, const QString& headFile, const QString& lines) {
  Editor* preview = FreshFixedPitchPreview(letterFontSize > 0 ? letterFontSize : 9);
  RichTextBox* body = preview->RichTextBox1;
  workPath = title;
  AppendReportHead(this, preview, headFile, title, true);
  AppendReportText(body, lines);
  TaskFrm::unload();
  body->setSelStart(0);
  body->setReadOnly(true);
  preview->show();
  preview->raise();
  return true;
}

bool FeeBondForm::PrintRecordReport(int mode) {
  const FeeBondTable& t = m_table;
  SplitAddress(Text3(6)->text(), Text3(7)->text());
  totalAmount = totalPaid = totalDue = 0;
  RecordReport report;
  report.title = t.fees ? QStringLiteral("FEES FOR PROJECT ") : QStringLiteral("BONDS FOR PROJECT ");
  report.titleLineBreak = false;
  report.headTemplate = t.fees ? QStringLiteral("feeshead.rtf") : QStringLiteral("bondshead.rtf");
  report.detailTemplate = t.fees ? QStringLiteral("feesd.rtf") : QStringLiteral("bondd.rtf");
  report.headMissingMessage = true;
  report.detailMustBeRtf = true;
  report.detailWithCasePlaceholders = false;
  report.emptyText =
      t.fees ? QStringLiteral("NO FEES FOUND FOR PROJECT ") : QStringLiteral("NO BONDS FOUND FOR PROJECT ");
  report.includeRow = [&t](const ReportValue& v) { return !voided(v(t.statusField)); };
  // A bond row shows what was received or what was paid out, never both.
  const auto bondReceived = [&t](const ReportValue& v) {
    return db::centsFromVariant(v(t.paid)) == 0 ? db::centsFromVariant(v(t.amount)) : 0;
  };
  if (t.fees) {
    report.line = [&t](const ReportValue& v) { return feeLine(t, v, v(t.payDesc).toString()); };
    report.eachRow = [this, &t](const ReportValue& v) {
      totalAmount += db::centsFromVariant(v(t.amount));
      totalPaid += db::centsFromVariant(v(t.paid));
      totalDue += db::centsFromVariant(v(t.balance));
    };
    report.totals = [this] {
      return QStringLiteral("\r\nTOTAL FEES: ") + moneyText(totalAmount, 10) + QStringLiteral("\r\nTOTAL PAID: ") +
             moneyText(totalPaid, 10) + QStringLiteral("\r\n*TOTAL DUE: ") + moneyText(totalDue, 10) +
             QStringLiteral("\r\n");
    };
  } else {
    report.line = [&t, bondReceived](const ReportValue& v) {
      const qint64 received = bondReceived(v), paidOut = db::centsFromVariant(v(t.paid));
      const QString blank(kMoney, QLatin1Char(' '));
      return FitColumn(dateText(v(t.fileDate)), 12) + FitColumn(v(t.payDesc).toString(), 36) +
             (received != 0 ? moneyText(received, kMoney) : blank) +
             (paidOut != 0 ? moneyText(paidOut, kMoney) : blank);
    };
    report.eachRow = [this, &t, bondReceived](const ReportValue& v) {
      totalAmount += bondReceived(v);
      totalPaid += db::centsFromVariant(v(t.paid));
    };
    report.totals = [this] {
      return QStringLiteral("\r\n   TOTAL BONDS: ") + moneyText(totalAmount, 15) +
             QStringLiteral("\r\nTOTAL PAID-OUT: ") + moneyText(totalPaid, 15) + QStringLiteral("\r\n");
    };
  }
  const bool shown = ::PrintRecordReport(this, report, mode);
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
    monthName =
        (monthNames[month].isEmpty() ? QLocale(QLocale::English).monthName(month) : monthNames[month]).toUpper();
  const QString period = monthName + QLatin1Char(' ') + QString::number(fullYear).rightJustified(4, QLatin1Char('0'));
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
  const QStringList columns = feeColumns(t);
  const auto connection = datPrimaryRS.connection();
  const std::vector<QVariantList> rows =
      connection
          ? connection->rows(QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") +
                                 t.table + QStringLiteral(" WHERE ") + where + QStringLiteral(" ORDER BY SEQ"),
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
  if (mode == 1)
    title = QStringLiteral("FEES FOR PROJECT ") + windowCase() + QLatin1Char('(') + Label32->text() + QLatin1Char(')');
  else if (mode == 2) title = QStringLiteral("ALL FEES FOR ") + period;
  else title = QStringLiteral("ALL PROJECTS RECEIVABLES AS OF ") + Today().toString(QStringLiteral("MM-dd-yyyy"));
  QString lines;
  for (const QVariantList& row : rows) {
    const ReportValue v = [&row, &columns](const QString& f) { return row.value(columns.indexOf(f)); };
    if (voided(v(t.statusField))) continue;
    const QString description =
        mode == 1 ? v(t.payDesc).toString()
                  : QLatin1Char('(') + v(t.caseField).toString() + QStringLiteral(") ") + v(t.payDesc).toString();
    lines += feeLine(t, v, description) + QLatin1Char('\n');
    totalAmount += db::centsFromVariant(v(t.amount));
    totalPaid += db::centsFromVariant(v(t.paid));
    totalDue += db::centsFromVariant(v(t.balance));
    ++reportRowCount;
  }
  lines += QLatin1Char('\n');
  if (mode != 3)
    lines += QStringLiteral("TOTAL = ") + QString::number(reportRowCount) + QStringLiteral("\nTOTAL FEES: ") +
             moneyText(totalAmount, 10) + QStringLiteral("\nTOTAL PAID: ") + moneyText(totalPaid, 10) +
             QLatin1Char('\n');
  lines += QStringLiteral("*TOTAL DUE: ") + moneyText(totalDue, 10) + QLatin1Char('\n');
  return showFixedPitch(title, QStringLiteral("feeshead.rtf"), lines);
}
