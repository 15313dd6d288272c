// The fee reports and the owners' printouts over generated data: 100 000 fees of 5 000
// cases paid over the last ten full years, one in ten voided and three in ten with a
// balance, plus one case with 2 000 fees; reports into the preview, the receivables
// printed to PDF, 200 owner letters and 3 000 list labels printed to PDF. Pauses are
// off. The sqlite3 tool builds the year report's lines from the same file for
// comparison. Each figure is printed beside its target; exits with 2 when one is
// missed.
//   bench_feereports
#include "adjacent/adjfrm.h"
#include "benchutil.h"
#include "common/mainfrm.h"
#include "common/msgbox.h"
#include "documents/Editor.h"
#include "documents/RichTextBox.h"
#include "documents/cPrint.h"
#include "fees/feesfrm.h"
#include "platform/db/connection.h"
#include "support/casegen.h"
#include "support/pdfprinter.h"
#include "support/support.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QFile>
#include <algorithm>
#include <cstdio>

namespace {
// Counts newline characters in the preview's plain text, so two lines with one break between them
// count as 1. It gives 0 when no Editor is open, because existing() is asked for the window after
// exists() has confirmed it.
int previewLines() {
  return Editor::exists() ? int(Editor::existing()->RichTextBox1->toPlainText().count(QLatin1Char('\n'))) : 0;
}
}  // namespace

// Runs in two stages that share one set of generated databases: first the fee reports through
// feesfrm, then the letters and labels through adjfrm. Each stage sets currentCase before it
// creates its window and unloads that window at its end. Failed data generation ends the run with
// 1; otherwise the exit code is what reportTargets returns.
int main(int argc, char** argv) {
  // The platform plugin is chosen while QApplication is constructed, so the variable must be set
  // before that. A value already in the environment wins, which lets the benchmark be watched on a
  // real screen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  testsupport::TempFolders folders;
  // Answers each message with OK so that no box waits for a click during a timed run, and prints
  // its text so that an unexpected message shows up among the figures.
  setMsgBoxHook([](const MsgBoxCall& call) {
    std::printf("message: %s\n", qPrintable(call.text));
    return int(vb::vbOK);
  });
  setPausesEnabled(false);
  currentUser = "clerk";
  const auto made = testsupport::generateCases(folders.data(), 5000, 5000);
  const QString large = QStringLiteral("99-1");
  testsupport::FeeMix mix;
  mix.years = 10;
  // Starts ten years back so that the current, incomplete year stays out: run in 2024, the years
  // are 2014 to 2023.
  mix.firstYear = QDate::currentDate().year() - mix.years;
  mix.voidedPercent = 10;
  mix.balancePercent = 30;
  // 5 000 cases with 20 fees each make the 100 000, and case 99-1 adds its 2 000. The size check
  // comes first, so nothing is added to an incomplete set of cases.
  if (made.caseNumbers.size() != 5000 ||
      !testsupport::generateFeesAndBonds(folders.data(), made.caseNumbers, 20, 20081112, mix) ||
      !testsupport::generateFeesAndBonds(folders.data(), {large}, 2000, 7, mix)) {
    std::printf("could not generate the data\n");
    return 1;
  }
  for (const char* f : {"feeshead.rtf", "surrounding.rtf"})
    QFile::copy(testsupport::sourceFolder() + "/programfolder/forms/" + f, formsFolder + "/" + f);

  const auto fees = db::Connection::open(folders.data() + "/pbfees.mdb");
  // The busiest month of the busiest year.
  const auto top = fees->rows(
      "SELECT PBFPAIDMM, PBFPAIDYY, count(*) FROM PBFEES GROUP BY PBFPAIDMM, PBFPAIDYY ORDER BY 3 DESC LIMIT 1");
  // ORDER BY 3 sorts by the count, so the single row is the month and year pair with the most
  // fees. front() needs at least one row, which the successful generation above provides.
  const int month = top.front().value(0).toInt(), year = top.front().value(1).toInt();
  // Pads a one-digit year, so 8 becomes "08"; a longer value passes unchanged.
  const QString yearText = QString::number(year).rightJustified(2, QLatin1Char('0'));

  currentCase = large;
  feesfrm* w = feesfrm::instance();
  w->show();
  w->Form_Activate();
  QApplication::processEvents();

  // Unloads the preview ahead of each of the five runs, so building the Editor is part of every
  // run. The last run's preview stays open, and previewLines() and the PDF step below depend on
  // that.
  const auto report = [&](int m, const QString& y, int mode) {
    return bench::medianMs([] { Editor::unload(); }, [&] { w->PrintFeeReport(m, y, mode); }, 5);
  };
  const double monthMs = report(month, yearText, 2);
  std::printf("mode 2, one month (%d/%s): %.1f ms, %d lines\n", month, qPrintable(yearText), monthMs, previewLines());
  // Month 13 stands for the whole year here, while the receivables below pass month 0 and an empty
  // year.
  const double yearMs = report(13, yearText, 2);
  std::printf("mode 2, the whole year: %.1f ms, %d lines\n", yearMs, previewLines());
  const double receivablesMs = report(0, QString(), 3);
  std::printf("mode 3, receivables: %.1f ms, %d lines\n", receivablesMs, previewLines());
  double receivablesPdfMs = 0;
  int receivablesPages = 0;
  {
    // Prints the receivables preview left open by the last run above. This block must stay ahead
    // of the listing, whose setup unloads that Editor. It is timed once, not as a median.
    testsupport::PdfPrinter printer(folders.path("pdf3"));
    QElapsedTimer clock;
    clock.start();
    cPrint::PrintRichText(Editor::existing()->RichTextBox1, 0);
    receivablesPdfMs = double(clock.elapsed());
    receivablesPages = printer.files().isEmpty() ? 0 : testsupport::pdfPages(printer.last());
    std::printf("mode 3 printed to PDF: %.0f ms, %d pages\n", receivablesPdfMs, receivablesPages);
  }
  const double listingMs = bench::medianMs([] { Editor::unload(); }, [&] { w->PrintRecordReport(1); }, 5);
  std::printf("listing of the 2 000-fee case: %.1f ms, %d lines\n", listingMs, previewLines());

  // The same lines of the whole year from the sqlite3 tool, into a file.
  const QString sql = QStringLiteral(
                          "SELECT printf('%-11s%-36s%-12s%10s%10s%10s', strftime('%m/%d/%Y', PBFFILEDATE), "
                          "substr('(' || PBFCASE || ') ' || ifnull(PBFPAYDESC, ''), 1, 36), "
                          "ifnull(strftime('%m/%d/%Y', PBFPAIDDATE), ''), printf('$%.2f', PBFAMOUNT), "
                          "printf('$%.2f', PBFPAID), printf('$%.2f', PBFBALDUE)) FROM PBFEES WHERE PBFPAIDYY = ") +
                      QString::number(year) + QStringLiteral(" AND ifnull(PBFSTATUS, '') <> 'V' ORDER BY SEQ;");
  // Three runs of the tool on the same database file; an empty result means that it could not be
  // run.
  std::vector<double> toolRuns =
      bench::sqliteShellRunsMs(folders.data() + "/pbfees.mdb", sql, 3, folders.path("sqlite-lines.txt"));
  // Sorting puts the median in the middle: with three runs, index 1. The empty case is caught
  // first, since there would be no element to read.
  std::sort(toolRuns.begin(), toolRuns.end());
  const double toolMs = toolRuns.empty() ? 0 : toolRuns[toolRuns.size() / 2];
  // Measures the year report again next to the tool's runs, so both sides of the ratio come from
  // the same moment of the program.
  const double oursMs = report(13, yearText, 2);
  if (toolRuns.empty()) std::printf("the whole year with sqlite3: the tool is missing or failed\n");
  else
    std::printf("the whole year with sqlite3: %.0f ms; ours %.0f ms; ratio %.1f\n", toolMs, oursMs,
                oursMs / qMax(1.0, toolMs));
  // Closes the fee windows before currentCase moves to another case.
  Editor::unload();
  feesfrm::unload();

  // The owners of one case: 200 letters, then 3 000 list labels.
  const QString ownersCase = made.caseNumbers.first();
  testsupport::generateAdjacentRows(folders.data(), ownersCase, 200);
  currentCase = ownersCase;
  adjfrm* a = adjfrm::instance();
  a->show();
  a->Form_Activate();
  double lettersMs = 0;
  int letters = 0;
  {
    testsupport::PdfPrinter printer(folders.path("letters"));
    QElapsedTimer clock;
    clock.start();
    a->PrintOwnerLetters(1);
    lettersMs = double(clock.elapsed());
    // Each letter is expected as a file of its own, so the number of files is the number of
    // letters; the target below requires 200.
    letters = int(printer.files().size());
    std::printf("%d owner letters printed to PDF: %.0f ms\n", letters, lettersMs);
  }
  // The window is closed before the rows are added and created again afterwards, so it binds to
  // the full set: 200 + 2 800 = 3 000 owners.
  adjfrm::unload();
  testsupport::generateAdjacentRows(folders.data(), ownersCase, 2800, 11);
  a = adjfrm::instance();
  a->show();
  a->Form_Activate();
  double labelsMs = 0;
  int labels = 0, labelPages = 0;
  {
    testsupport::PdfPrinter printer(folders.path("labels"));
    // The sheet layout is held in globals that must be set before lablisting() is called. Three
    // across and ten down give 30 labels a sheet, so 3 000 labels fill 100 sheets when every
    // position is used.
    labelsAcross = 3;
    labelsDown = 10;
    labelWidth = 2.625f;
    labelHeight = 1.0f;
    QElapsedTimer clock;
    clock.start();
    a->lablisting();
    labelsMs = double(clock.elapsed());
    // This count comes from the window's records, not from the PDF, which is why the target also
    // asks for at least one printed page.
    labels = int(a->recordCount);
    labelPages = printer.files().isEmpty() ? 0 : testsupport::pdfPages(printer.last());
    std::printf("%d list labels printed to PDF: %.0f ms, %d pages\n", labels, labelsMs, labelPages);
  }
  adjfrm::unload();

  const auto ms = QStringLiteral("ms");
  // The limit is three times the tool's time. Raising the divisor to at least 1 ms avoids dividing
  // by zero when the tool gave no runs, and the last value records whether there was anything to
  // compare with.
  bench::Target versusTool{QStringLiteral("the whole year / sqlite3 tool"), oursMs / qMax(1.0, toolMs), 3,
                           QStringLiteral("x"), !toolRuns.empty()};
  versusTool.project = oursMs;
  versusTool.peer = toolMs;
  // The conditions at the end of some entries tie a time to finished work, so that a quick run
  // with 150 letters does not pass for 200.
  return bench::reportTargets({
      {QStringLiteral("mode 2, one month, into the preview"), monthMs, 150, ms},
      {QStringLiteral("mode 2, the whole year, into the preview"), yearMs, 1000, ms},
      {QStringLiteral("mode 3, receivables, into the preview"), receivablesMs, 2000, ms},
      {QStringLiteral("mode 3 to PDF (%1 pages)").arg(receivablesPages), receivablesPdfMs, 20000, ms,
       receivablesPages > 0},
      {QStringLiteral("listing of the 2 000-fee case"), listingMs, 200, ms},
      versusTool,
      {QStringLiteral("%1 owner letters to PDF").arg(letters), lettersMs, 20000, ms, letters == 200},
      {QStringLiteral("%1 list labels to PDF (%2 pages)").arg(labels).arg(labelPages), labelsMs, 10000, ms,
       labels == 3000 && labelPages > 0},
  });
}
