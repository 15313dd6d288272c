// The case reports: applications of a month or a year, the status of a date range and
// the active cases, line by line as the preview shows them.
#include "casefixture.h"

#include "dialogs/MonthSelect.h"
#include "dialogs/dtrange.h"
#include "documents/Editor.h"
#include "documents/RichTextBox.h"
#include "documents/cPrint.h"
#include "support/pdfprinter.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>

using namespace casetest;
using namespace testsupport;

namespace {
// Cuts the text to the width and pads it on the right. The negative field width is what makes arg
// align left.
QString col(const QString& text, int width) { return QString("%1").arg(text.left(width), -width); }
// As wide as a monthly case's second line: 25, 26 and 26 columns make 77.
const QString kRule = QString(77, '-');

// A monthly report's lines of one case.
QString monthlyCase(const QString& number, const QString& date, const QString& description, const QString& status,
                    const QString& parcel, const QString& applicant, const QString& location) {
  // The first line takes 12, 12 and 30 columns and two blanks, so the status starts after 56
  // characters.
  return col(number, 12) + col(date, 12) + col(" " + description, 30) + "  " + status + "\n" + col(parcel, 25) +
         col(applicant, 26) + col(location, 26) + "\n" + kRule + "\n";
}
}  // namespace

class CaseReports : public CaseFixture {
 protected:
  void SetUp() override {
    CaseFixture::SetUp();
    // The active report takes its date range from today, so its heading needs a fixed clock.
    setFixedClock(QDateTime(QDate(2024, 3, 5), QTime(9, 0)));
    testsupport::installShippedForms({"apphead.rtf", "exphead.rtf"});
  }
  void TearDown() override {
    Editor::unload();
    CaseFixture::TearDown();
  }
  // The report's lines after the head template's rule.
  static QString reportLines() {
    // Takes what follows the first run of 77 dashes, with one more character skipped for the line
    // break. Without a rule the whole text is returned, so a failure shows what was there.
    const QString text = Editor::existing()->RichTextBox1->text();
    const qsizetype rule = text.indexOf(kRule);
    return rule < 0 ? text : text.mid(rule + kRule.size() + 1);
  }
  static QString reportText() { return Editor::existing()->RichTextBox1->text(); }
  // Answers the next month dialog, so it must be called before the report command. The index
  // counts from 0, with 2 for March and 12 for the whole year.
  void pickMonth(int monthIndex, const QString& year) {
    onNextModalOf("MonthSelect", [monthIndex, year](QWidget* d) {
      auto* m = static_cast<MonthSelect*>(d);
      m->Combo1->setCurrentIndex(monthIndex);
      m->Text1->setText(year);
      QMetaObject::invokeMethod(m->Command1, "click", Qt::QueuedConnection);
    });
  }
  // Answers the next date range dialog in the same way. An empty type asks for all permit types.
  void pickRange(QDate from, QDate to, const QString& type) {
    onNextModalOf("dtrange", [from, to, type](QWidget* d) {
      auto* r = static_cast<dtrange*>(d);
      r->DTPicker1->setDate(from);
      r->DTPicker2->setDate(to);
      r->Text1->setText(type);
      QMetaObject::invokeMethod(r->ok, "click", Qt::QueuedConnection);
    });
  }
  // The window as a report must leave it.
  struct Before {
    // The shown case, the query behind the window, the record count and the length of the list. A
    // report that borrowed the window's records without putting them back would alter one of
    // these.
    QString shown, sql;
    int count, listed;
  };
  Before before(ZPermits* w) {
    // The values must stand in the order in which the struct declares its fields.
    return {text(w, 1), w->datPrimaryRS.query().sql, int(w->recordCount), w->listModel->rowCount()};
  }
  void expectUnchanged(ZPermits* w, const Before& b) {
    EXPECT_EQ(text(w, 1), b.shown);
    EXPECT_EQ(w->datPrimaryRS.query().sql, b.sql);
    EXPECT_EQ(int(w->recordCount), b.count);
    EXPECT_EQ(w->listModel->rowCount(), b.listed);
  }
  QString parcelOf(const QVariantMap& parts) {
    // Builds the expected parcel text with the program's own functions, so the tests check where
    // the key stands in the line and not how it is formatted. Parts not given count as empty.
    return mdb::mysbl2SBL(mdb::currentSBL([&](const QString& f) { return parts.value(f); }));
  }
};

// Five cases, of which two belong in the report: the others are voided, from April, or from March
// of the year before.
TEST_F(CaseReports, MonthlyReportListsTheMonthsCasesInTheirLayout) {
  addCase("24-17", {{"FILEMONTH", 3},
                    {"FILEDATE", 5},
                    {"FILEYEAR", 24},
                    {"PBFILEDATE", "2024-03-05"},
                    {"PBSTATUS", "P"},
                    {"PBAPPNAME1", "Al Applicant"},
                    {"PBLOCN1", "1 Main St"},
                    {"SEC", "12"}});
  // Has no file date, so the report must put one together from month 3, day 9 and year 24, giving
  // 03/09/2024. The number is longer than its column.
  addCase("24-12345678901", {{"FILEMONTH", 3},
                             {"FILEDATE", 9},
                             {"FILEYEAR", 24},
                             {"PBSTATUS", "A"},
                             {"PBPROJDESC", "A very long description of a new barn with a loft"}});
  addCase("24-9", {{"FILEMONTH", 3}, {"FILEDATE", 2}, {"FILEYEAR", 24}, {"PBSTATUS", "V"}});
  addCase("24-5", {{"FILEMONTH", 4}, {"FILEDATE", 2}, {"FILEYEAR", 24}, {"PBSTATUS", "P"}});
  addCase("23-1", {{"FILEMONTH", 3}, {"FILEDATE", 2}, {"FILEYEAR", 23}, {"PBSTATUS", "P"}});
  ZPermits* w = open();
  // Leaves the first record, so that a position lost by the report would show.
  w->IMoveLast_Click();
  const Before b = before(w);
  pickMonth(2, "2024");
  w->findChild<QAction*>("monthlynumber")->trigger();
  ASSERT_TRUE(Editor::exists());
  EXPECT_TRUE(reportText().contains("PLANNING BOARD APPLICATIONS FOR MARCH 2024"));
  // The 14 characters of the long number are cut to 11, which leaves a blank before the date. The
  // description keeps 29 characters, which with its leading blank fill 30 columns. A missing
  // description prints as two dashes.
  const QString expected =
      monthlyCase("24-17", "03/05/2024", "--", "Pending", parcelOf({{"SEC", "12"}}), "Al Applicant", "1 Main St") +
      monthlyCase("24-12345678", "03/09/2024", "A very long description of a ", "Approved", parcelOf({}), "", "") +
      "\nTOTAL = 2\n";
  EXPECT_EQ(reportLines(), expected);
  EXPECT_EQ(w->listedCount, 2);
  EXPECT_TRUE(Editor::existing()->RichTextBox1->isReadOnly());
  EXPECT_FALSE(Editor::existing()->isModal());
  // The columns line up by character count, so the font must have a fixed pitch.
  EXPECT_EQ(Editor::existing()->RichTextBox1->document()->defaultFont().family(), "Courier New");
  expectUnchanged(w, b);
}

// Runs through years in two and four digits, a month with voided cases alone, a month without
// cases and a missing heading template, and at the end checks that the window was left alone.
TEST_F(CaseReports, WholeYearTypedYearsFourDigitRowsVoidedAndEmptyMonths) {
  // February is added before January, so the order in the report must come from the dates and not
  // from the order of entry.
  addCase("99-2",
          {{"FILEMONTH", 2}, {"FILEDATE", 1}, {"FILEYEAR", 99}, {"PBFILEDATE", "1999-02-01"}, {"PBSTATUS", "P"}});
  addCase("99-1",
          {{"FILEMONTH", 1}, {"FILEDATE", 20}, {"FILEYEAR", 99}, {"PBFILEDATE", "1999-01-20"}, {"PBSTATUS", "P"}});
  addCase("30-1",
          {{"FILEMONTH", 6}, {"FILEDATE", 3}, {"FILEYEAR", 30}, {"PBFILEDATE", "2030-06-03"}, {"PBSTATUS", "I"}});
  // The only case whose year is stored with four digits, and it has no file date.
  addCase("24-8", {{"FILEMONTH", 5}, {"FILEDATE", 4}, {"FILEYEAR", 2024}, {"PBSTATUS", "I"}});
  addCase("31-1", {{"FILEMONTH", 1}, {"FILEDATE", 4}, {"FILEYEAR", 31}, {"PBSTATUS", "V"}});
  ZPermits* w = open();
  const Before b = before(w);

  pickMonth(12, "1999");  // "YEAR"
  w->monthlynumber_Click();
  // Two blanks before the year, because a whole-year report has no month name to put between them.
  EXPECT_TRUE(reportText().contains("PLANNING BOARD APPLICATIONS FOR  1999"));
  const QString year = reportLines();
  EXPECT_LT(year.indexOf("99-1 "), year.indexOf("99-2 "));  // in date order across the months
  EXPECT_TRUE(year.endsWith("\nTOTAL = 2\n"));
  Editor::unload();

  // 2030 stays 2030 (the table's year is 30).
  pickMonth(5, "2030");
  w->monthlynumber_Click();
  EXPECT_TRUE(reportText().contains("PLANNING BOARD APPLICATIONS FOR JUNE 2030")) << reportText().toStdString();
  EXPECT_TRUE(reportLines().startsWith(col("30-1", 12) + col("06/03/2030", 12)));
  Editor::unload();
  // A row stored with a four-digit year and no file date: dated from its last two digits.
  ASSERT_TRUE(w->PrintMonthlyCases(5, 2024, 1));
  EXPECT_TRUE(reportLines().startsWith(col("24-8", 12) + col("05/04/2024", 12)));
  Editor::unload();

  // A month whose cases are all voided still gives its report.
  ASSERT_TRUE(w->PrintMonthlyCases(1, 2031, 1));
  EXPECT_TRUE(reportLines().endsWith("\nTOTAL = 0\n"));
  Editor::unload();

  // No case at all.
  boxes.clear();
  EXPECT_FALSE(w->PrintMonthlyCases(7, 2024, 1));
  EXPECT_TRUE(dialogAnswer);
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].text, "No records meet the criteria.");
  EXPECT_EQ(boxes.calls()[0].title, " Record(s) not Found");
  // The preview may exist but must not be shown.
  EXPECT_FALSE(Editor::exists() && Editor::existing()->isVisible());

  // Without its head template the report runs under a plain heading and says so.
  QFile::remove(formsFolder + "/apphead.rtf");
  ASSERT_TRUE(w->PrintMonthlyCases(2, 1999, 1));
  EXPECT_TRUE(reportText().startsWith("PLANNING BOARD APPLICATIONS FOR FEBRUARY 1999\n(The heading template "))
      << reportText().toStdString();
  EXPECT_TRUE(reportText().contains("apphead.rtf is missing."));
  // Checked once after all the runs, so a change left by any one of them would show here.
  expectUnchanged(w, b);
}

TEST_F(CaseReports, StatusReportCoversTheChosenDaysAndPermitType) {
  // Rows 1 and 4 lie one day outside March, rows 2 and 3 on its first and last day, and row 5 lies
  // inside it but is voided. That leaves a total of 2.
  const struct {
    const char *number, *filed, *type, *status;
  } rows[] = {{"24-1", "2024-02-29", "Barn", "P"},
              {"24-2", "2024-03-01", "Owner's Use", "A"},
              {"24-3", "2024-03-31", "Barn", "D"},
              {"24-4", "2024-04-01", "Barn", "P"},
              {"24-5", "2024-03-15", "Owner's Use", "V"}};
  for (const auto& r : rows)
    addCase(r.number, {{"PBFILEDATE", r.filed},
                       {"PRMFOR", r.type},
                       {"PBSTATUS", r.status},
                       {"PBOWNRNAME1", QString("Owner of ") + r.number},
                       {"PBLOCN1", "On a road"}});
  ZPermits* w = open();
  const Before b = before(w);
  pickRange(QDate(2024, 3, 1), QDate(2024, 3, 31), "");
  w->findChild<QAction*>("exppermits")->trigger();
  ASSERT_TRUE(Editor::exists());
  EXPECT_EQ(printMode, 81);
  EXPECT_TRUE(labelListMode);
  // The heading names the days just outside the range, the day before 1 March 2024 being the 29th
  // of February.
  EXPECT_TRUE(reportText().contains("CASES STATUS AFTER 2/29/2024 AND BEFORE 4/1/2024"));
  const QString parcel = parcelOf({});
  // Column widths differ from the monthly report: 13, 20 and 20 before the status, then 33 and 45
  // on the second line.
  const QString expected = col("24-2", 13) + col(parcel, 20) + col("03/01/2024", 20) + "Approved\n" +
                           col("Owner of 24-2", 33) + col("On a road", 45) + "\n" + kRule + "\n" + col("24-3", 13) +
                           col(parcel, 20) + col("03/31/2024", 20) + "Denied\n" + col("Owner of 24-3", 33) +
                           col("On a road", 45) + "\n" + kRule + "\n\nTOTAL = 2\n";
  EXPECT_EQ(reportLines(), expected);
  Editor::unload();

  // The apostrophe matters: put into an SQL text as it stands, it would end the literal early.
  pickRange(QDate(2024, 3, 1), QDate(2024, 3, 31), "Owner's Use");
  w->exppermits_Click();
  EXPECT_TRUE(reportLines().startsWith(col("24-2", 13)));
  // Case 24-5 has the same type but is voided, so one case remains.
  EXPECT_TRUE(reportLines().endsWith("\nTOTAL = 1\n"));
  Editor::unload();

  // A cancelled range gives nothing.
  onNextModalOf("dtrange", [](QWidget* d) {
    QMetaObject::invokeMethod(static_cast<dtrange*>(d)->cancel, "click", Qt::QueuedConnection);
  });
  w->exppermits_Click();
  // The preview was unloaded just before, so any Editor found here would come from the cancelled
  // run.
  EXPECT_FALSE(Editor::exists());
  expectUnchanged(w, b);
}

TEST_F(CaseReports, ActiveReportListsPendingInitialAndAppealedCasesWhateverTheirDates) {
  addCase("20-1", {{"PBFILEDATE", "2020-06-01"}, {"PBSTATUS", "O"}});
  addCase("24-1", {{"PBFILEDATE", "2024-01-02"}, {"PBSTATUS", "I"}});
  addCase("19-1", {{"PBFILEDATE", "2019-05-05"}, {"PBSTATUS", "P"}});
  addCase("24-2", {{"PBFILEDATE", "2024-02-02"}, {"PBSTATUS", "A"}});
  addCase("24-3", {{"PBFILEDATE", "2024-02-03"}, {"PBSTATUS", "V"}});
  ZPermits* w = open();
  const Before b = before(w);
  w->findChild<QAction*>("expiringsoon")->trigger();
  ASSERT_TRUE(Editor::exists());
  EXPECT_EQ(printMode, 82);
  // The heading runs from today to 60 days on: 26 days to the end of March, 30 in April and 4 in
  // May.
  EXPECT_TRUE(reportText().contains("ACTIVE CASES AFTER 3/5/2024 AND BEFORE 5/4/2024"));
  const QString lines = reportLines();
  QStringList listed;
  // Picks out the lines that begin with a four-character case number such as 24-1. A rule also has
  // a dash in third place, but its first 13 characters are all dashes and fail the length test.
  // The size check comes first so that line[2] exists.
  for (const QString& line : lines.split('\n'))
    if (line.size() > 13 && line[2] == '-' && line.left(13).trimmed().size() == 4) listed << line.left(13).trimmed();
  // In order of file date, which is not the order in which the cases were added.
  EXPECT_EQ(listed, QStringList({"19-1", "20-1", "24-1"}));
  EXPECT_TRUE(lines.endsWith("\nTOTAL = 3\n"));
  expectUnchanged(w, b);
}

// Prints the same report under three saved letter sizes and reads the result back from the PDF.
// The report must keep its own 9 points each time.
TEST_F(CaseReports, PrintAtTheSizeTheirColumnsAreLaidOutForWhateverTheLetterSize) {
  testsupport::PdfPrinter printer(folders.path("out"));
  addCase("24-1", {{"PBFILEDATE", "2024-01-02"}, {"PBSTATUS", "I"}, {"PBPROJDESC", "Barn"}, {"PBAPPNAME1", "Al"}});
  ZPermits* w = open();
  for (const float letterSize : {9.0f, 12.0f, 16.0f}) {  // the typing size a clerk may have saved
    SCOPED_TRACE(letterSize);
    letterFontSize = letterSize;
    // Drops the preview of the last round, so each size is tried on a newly made one.
    Editor::unload();
    w->findChild<QAction*>("expiringsoon")->trigger();
    ASSERT_TRUE(Editor::exists());
    // A Courier character is 0.6 of its size wide, so 77 columns take about 416 points at size 9
    // but about 739 at size 16, more than the 612 of a Letter page.
    EXPECT_DOUBLE_EQ(Editor::existing()->RichTextBox1->document()->defaultFont().pointSizeF(), 9);
    ASSERT_TRUE(cPrint::PrintRichText(Editor::existing()->RichTextBox1, 0));
    const QStringList printed = pdfText(printer.last()).split('\n');
    // Every rule prints whole on one line; "Initial Application" is not split.
    int rules = 0;
    for (const QString& line : printed) {
      const QString t = line.trimmed();
      if (!t.isEmpty() && t.count('-') == t.size()) {
        // A rule that wrapped would come out as two shorter lines of dashes and fail here.
        EXPECT_EQ(t.size(), 77) << t.toStdString();
        ++rules;
      }
    }
    // Makes sure rules were found at all, since the loop would pass on a page without any.
    EXPECT_GT(rules, 0);
    EXPECT_TRUE(printed.join('\n').contains("Initial Application"));
  }
}
