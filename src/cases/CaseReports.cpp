// The case window's reports: the applications of a month or a year, the cases filed in
// a date range, the active cases, and the application detail of the shown case.
//
// The list reports read their rows through a query of their own: the window's row set,
// its position and its list stay as they were. Lines go straight into the preview's
// page body in a fixed-width font, so the columns line up.
#include "cases/FieldMap.h"
#include "cases/RecordList.h"
#include "cases/RecordReport.h"
#include "cases/ZPermits.h"
#include "common/mainfrm.h"
#include "common/reportcolumns.h"
#include "common/msgbox.h"
#include "dialogs/MonthSelect.h"
#include "dialogs/TaskFrm.h"
#include "dialogs/dtrange.h"
#include "documents/Editor.h"
#include "documents/RichTextBox.h"
#include "documents/merge.h"
#include "parcels/mdb.h"
#include "platform/db/connection.h"
#include "platform/rtf/rtf.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTextCursor>
#include <QTextDocument>

namespace {
constexpr double kReportPointSize = 9;  // what the reports' fixed columns are laid out for

QString padded(QString text, int width) {
  PadRight(text, width);
  return text;
}

const QString& separatorLine() {
  static const QString line = QLatin1Char('\n') + QString(77, QLatin1Char('-')) + QLatin1Char('\n');
  return line;
}

// The columns the report lines read, by name; the parcel key's parts among them.
const QStringList& reportColumns() {
  static const QStringList columns = {"PBCASE",   "PBFILEDATE", "FILEMONTH",   "FILEDATE", "FILEYEAR", "PBPROJDESC",
                                      "PBSTATUS", "PBAPPNAME1", "PBOWNRNAME1", "PBLOCN1",  "SEC",      "SUD",
                                      "BLK",      "LOT",        "LOD",         "SUB"};
  return columns;
}

// One row of a report query.
struct ReportRow {
  const QVariantList& values;
  QVariant value(const QString& field) const {
    const qsizetype i = reportColumns().indexOf(field);
    return i < 0 ? QVariant() : values.value(i);
  }
  QString text(const QString& field) const {
    const QVariant v = value(field);
    return v.isNull() ? QString() : v.toString();
  }
  QString fileDate() const {
    const QDate d = storedDate(value(QStringLiteral("PBFILEDATE")));
    return d.isValid() ? d.toString(QStringLiteral("MM/dd/yyyy")) : QString();
  }
  QString parcel() const {
    const QString key = mdb::currentSBL([this](const QString& f) { return value(f); });
    return mdb::mysbl2SBL(key);
  }
  bool voided() const { return text(QStringLiteral("PBSTATUS")) == QLatin1String("V"); }
};

QString columnList() { return reportColumns().join(QStringLiteral(", ")); }

// The monthly layout: case 12, date 12, description 30, two blanks, status; parcel 25,
// applicant 26, location 26; a rule.
QString monthlyLines(const ReportRow& row) {
  QString date = row.fileDate();
  if (date.isEmpty()) {
    // Rows stored without a file date keep the date their month, day and year give.
    const QString year = row.text(QStringLiteral("FILEYEAR"));
    date =
        NormalizeDate(row.text(QStringLiteral("FILEMONTH")) + QLatin1Char('/') + row.text(QStringLiteral("FILEDATE")) +
                      QLatin1Char('/') + (year.size() > 2 ? year.right(2) : year));
  }
  const QString description =
      row.text(QStringLiteral("PBPROJDESC")).trimmed().isEmpty() ? QString() : row.text(QStringLiteral("PBPROJDESC"));
  return FitColumn(row.text(QStringLiteral("PBCASE")), 12) + FitColumn(date, 12) +
         padded(QLatin1Char(' ') + (description.isEmpty() ? QStringLiteral("--") : description), 30) +
         QStringLiteral("  ") + statusVerbose(row.text(QStringLiteral("PBSTATUS"))) + QLatin1Char('\n') +
         FitColumn(row.parcel(), 25) + FitColumn(row.text(QStringLiteral("PBAPPNAME1")), 26) +
         padded(row.text(QStringLiteral("PBLOCN1")), 26) + separatorLine();
}

// The date layout: case 13, parcel 20, date 20, status; owner 33, location 45; a rule.
QString dateLines(const ReportRow& row) {
  return FitColumn(row.text(QStringLiteral("PBCASE")), 13) + FitColumn(row.parcel(), 20) +
         FitColumn(row.fileDate(), 20) + statusVerbose(row.text(QStringLiteral("PBSTATUS"))) + QLatin1Char('\n') +
         FitColumn(row.text(QStringLiteral("PBOWNRNAME1")), 33) + padded(row.text(QStringLiteral("PBLOCN1")), 45) +
         separatorLine();
}

void closeWait() { TaskFrm::unload(); }

}  // namespace

// ---------------------------------------------------------------------------------
// The Reports menu
// ---------------------------------------------------------------------------------
void ZPermits::monthlynumber_Click() {
  MonthSelect::unload();
  MonthSelect::instance()->domonth(this);
  MonthSelect::unload();
  if (dialogAnswer) return;
  const int month = int(Val(Pass1->text()));
  const QString typed = Pass2->text().trimmed();
  const int year = int(Val(typed.right(2)));
  // A year typed with four digits is the year meant; shorter ones pivot.
  const int fullYear = typed.size() >= 3 ? int(Val(typed)) : (year < 28 ? 2000 + year : 1900 + year);
  PrintMonthlyCases(month, fullYear, 1);
}

void ZPermits::exppermits_Click() {
  printMode = 81;
  PrintCasesByDate(1);
}

void ZPermits::expiringsoon_Click() {
  printMode = 82;
  const QDate today = Today();
  Pass1->setText(dtrange::ShortDate(today));
  Pass2->setText(dtrange::ShortDate(today.addDays(60)));
  PrintCasesByDate(2);
}

// ---------------------------------------------------------------------------------
// The list reports
// ---------------------------------------------------------------------------------
namespace {

// What the two list reports share: the query, the preview under its heading, the
// lines, the total.
struct ListReport {
  db::Query query;
  QString heading;   // "%sh" of the head template
  QString headFile;  // apphead.rtf, exphead.rtf
  bool withHead = true;
  QString (*lines)(const ReportRow&) = nullptr;
};

}  // namespace

// Runs a list report into the preview; false (after saying why) when nothing was shown.
static bool runListReport(ZPermits* w, const ListReport& report) {
  TaskFrm* wait = TaskFrm::instance();
  wait->show();
  wait->repaint();
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  bool ok = false;
  const std::shared_ptr<db::Connection> connection = w->datPrimaryRS.connection();
  const std::vector<QVariantList> rows =
      connection ? connection->rows(report.query.sql, report.query.params, &ok) : std::vector<QVariantList>();
  if (!ok) {
    closeWait();
    MsgBox(QStringLiteral("The cases cannot be read:\r\n") +
               (connection ? connection->lastError().text : QStringLiteral("The case database is not open.")),
           vb::vbExclamation, QStringLiteral(" Report"));
    dialogAnswer = true;
    return false;
  }
  if (rows.empty()) {
    closeWait();
    MsgBox(QStringLiteral("No records meet the criteria."), vb::vbInformation, QStringLiteral(" Record(s) not Found"));
    dialogAnswer = true;
    return false;
  }
  dialogAnswer = false;
  Editor* preview = Editor::fresh();
  preview->clearBoxes();
  // The columns and the 77-dash rules are laid out for Courier New at 9 points: the
  // letter size of the settings (the notepad's) would break every line of them.
  QFont courier(QStringLiteral("Courier New"));
  courier.setPointSizeF(kReportPointSize);
  for (RichTextBox* box : {preview->RichTextBox1, preview->RichTextBox2}) {
    box->document()->setDefaultFont(courier);
    box->setCurrentFont(courier);
  }
  RichTextBox* body = preview->RichTextBox1;
  if (report.withHead) {
    const QString path = formsFolder + QLatin1Char('/') + report.headFile;
    RichTextBox* work = preview->RichTextBox2;
    if (QFileInfo::exists(path) && work->loadFile(path).loaded()) {
      QString head = work->document()->toPlainText();
      while (head.endsWith(QLatin1Char('\n'))) head.chop(1);
      AppendReportText(body, head + QLatin1Char('\n'));
      workPath = report.heading;
      w->PlugVars(body);  // "%sh" is the heading; the shown case fills the rest
    } else {
      AppendReportText(body, report.heading + QStringLiteral("\n(The heading template ") + path +
                                 QStringLiteral(" is missing.)\n\n"));
    }
    work->clear();
  }
  w->listedCount = 0;
  w->progressStep = rows.size() < 2 ? TaskFrm::kFullWidth : double(TaskFrm::kFullWidth) / double(rows.size());
  w->progressWidth = 0;
  // The wait window goes when a window is activated meanwhile: it is looked up each time.
  if (TaskFrm* t = TaskFrm::existing()) t->setProgress(0);
  // The lines go into the page body at once: every insert lays the text out again.
  QString pending;
  size_t done = 0;
  for (const QVariantList& values : rows) {
    const ReportRow row{values};
    if (!row.voided()) {
      pending += report.lines(row);
      ++w->listedCount;
    }
    if (++done % 2000 == 0) {
      w->progressWidth = w->progressStep * double(done);
      if (TaskFrm* t = TaskFrm::existing()) t->setProgress(int(w->progressWidth + 0.5));
      QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
  }
  pending += QStringLiteral("\nTOTAL = ") + QString::number(w->listedCount) + QLatin1Char('\n');
  AppendReportText(body, pending);
  closeWait();
  body->setSelStart(0);
  body->setReadOnly(true);
  preview->show();
  preview->raise();
  return true;
}

bool ZPermits::PrintMonthlyCases(int month, int year, int withHead) {
  // `year` as the heading shows it; the table keeps two digits (some older rows four).
  const int shortYear = year % 100;
  ListReport report;
  const QString fields = columnList();
  if (month == 13)
    report.query = {QStringLiteral("SELECT ") + fields +
                        QStringLiteral(" FROM PBPROJ WHERE FILEYEAR IN (?, ?) ORDER BY PBFILEDATE, PBCASE"),
                    {shortYear, year}};
  else
    report.query = {QStringLiteral("SELECT ") + fields +
                        QStringLiteral(
                            " FROM PBPROJ WHERE FILEMONTH = ? AND FILEYEAR IN (?, ?) ORDER BY FILEDATE, PBCASE"),
                    {month, shortYear, year}};
  QString monthName;
  if (month >= 1 && month <= 12)
    monthName =
        (monthNames[month].isEmpty() ? QLocale(QLocale::English).monthName(month) : monthNames[month]).toUpper();
  report.heading =
      QStringLiteral("PLANNING BOARD APPLICATIONS FOR ") + monthName + QLatin1Char(' ') + QString::number(year);
  report.headFile = QStringLiteral("apphead.rtf");
  report.withHead = withHead == 1;
  report.lines = monthlyLines;
  return runListReport(this, report);
}

bool ZPermits::PrintCasesByDate(int mode) {
  dialogAnswer = false;
  if (mode == 1) {
    activeFormCode = kCaseWindow;
    dtrange::unload();
    dtrange::instance()->exec();
    dtrange::unload();
    if (dialogAnswer) return false;
  }
  const QDate first = ParseDate(Pass1->text().trimmed()), second = ParseDate(Pass2->text().trimmed());
  if (!first.isValid() || !second.isValid()) {
    MsgBox(QStringLiteral("The dates of the report are not valid dates."), vb::vbExclamation,
           QStringLiteral(" Report"));
    dialogAnswer = true;
    return false;
  }
  ListReport report;
  const QString fields = columnList();
  if (mode == 1) {
    const QString type = Pass3->text().trimmed();
    QString sql =
        QStringLiteral("SELECT ") + fields + QStringLiteral(" FROM PBPROJ WHERE PBFILEDATE > ? AND PBFILEDATE < ?");
    QVariantList params{first, second};
    if (!type.isEmpty()) {
      sql += QStringLiteral(" AND PRMFOR = ?");
      params << type;
    }
    report.query = {sql + QStringLiteral(" ORDER BY PBFILEDATE, PBCASE"), params};
  } else {
    report.query = {QStringLiteral("SELECT ") + fields +
                        QStringLiteral(" FROM PBPROJ WHERE PBSTATUS IN ('P', 'I', 'O') ORDER BY PBFILEDATE, PBCASE"),
                    {}};
  }
  labelListMode = true;
  report.heading = (mode == 1 ? QStringLiteral("CASES STATUS AFTER ") : QStringLiteral("ACTIVE CASES AFTER ")) +
                   dtrange::ShortDate(first) + QStringLiteral(" AND BEFORE ") + dtrange::ShortDate(second);
  report.headFile = QStringLiteral("exphead.rtf");
  report.lines = dateLines;
  return runListReport(this, report);
}

// ---------------------------------------------------------------------------------
// The application detail
// ---------------------------------------------------------------------------------
bool ZPermits::PrintApplicationDetail(int kind) {
  if (kind != 1) return false;
  TaskFrm* wait = TaskFrm::instance();
  wait->Label1->setText(QStringLiteral("Printing to default printer..."));
  wait->Label2->hide();
  wait->show();
  wait->repaint();
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  const QString path = formsFolder + QStringLiteral("/pbappd.rtf");
  Editor* preview = Editor::fresh();
  preview->clearBoxes();
  RichTextBox* body = preview->RichTextBox1;
  const RichTextBox::LoadResult read = body->loadForm(path);
  if (!read.loaded()) {
    closeWait();
    Editor::unload();
    MsgBox(QStringLiteral("The application detail cannot be printed: the form file ") + path +
               QStringLiteral(" is missing or is not an RTF file.") + read.tooLargeDetail(),
           vb::vbCritical, QStringLiteral(" Error Loading"));
    return false;
  }
  if (read.status == RichTextBox::LoadStatus::Damaged)
    MsgBox(QStringLiteral("The form file ") + path +
               QStringLiteral(" is damaged; it is used without what could not be read:\n") + read.message,
           vb::vbExclamation, QStringLiteral(" Error Loading"));
  SplitAddress(controlText(box(20)), controlText(box(21)));
  PlugVars(body);
  workPath.clear();
  bool shown = true;
  if (editBeforePrint) {
    shown = EditBeforePrint(body);
    Editor::unload();
  } else {
    body->setSelStart(0);
    body->setReadOnly(true);
    preview->show();
    preview->raise();
  }
  PauseSeconds(1);
  closeWait();
  return shown;
}
