// The fee reports and the owners' printouts over generated data: 100 000 fees of 5 000
// cases over ten years, plus one case with 2 000 fees; reports into the preview, the
// receivables printed to PDF, 200 owner letters and 3 000 list labels printed to PDF.
// Pauses are off. The sqlite3 tool builds the month report's lines from the same file
// for comparison when it is installed.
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
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <cstdio>

namespace {
int previewLines() {
  return Editor::exists() ? int(Editor::existing()->RichTextBox1->toPlainText().count(QLatin1Char('\n'))) : 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  testsupport::TempFolders folders;
  setMsgBoxHook([](const MsgBoxCall& call) {
    std::printf("message: %s\n", qPrintable(call.text));
    return int(vb::vbOK);
  });
  setPausesEnabled(false);
  currentUser = "clerk";
  const auto made = testsupport::generateCases(folders.data(), 5000, 5000);
  const QString large = QStringLiteral("99-1");
  if (made.caseNumbers.size() != 5000 || !testsupport::generateFeesAndBonds(folders.data(), made.caseNumbers, 20) ||
      !testsupport::generateFeesAndBonds(folders.data(), {large}, 2000, 7)) {
    std::printf("could not generate the data\n");
    return 1;
  }
  for (const char* f : {"feeshead.rtf", "surrounding.rtf"})
    QFile::copy(testsupport::sourceFolder() + "/programfolder/forms/" + f, formsFolder + "/" + f);

  const auto fees = db::Connection::open(folders.data() + "/pbfees.mdb");
  // The busiest month of the busiest year.
  const auto top = fees->rows(
      "SELECT PBFPAIDMM, PBFPAIDYY, count(*) FROM PBFEES GROUP BY PBFPAIDMM, PBFPAIDYY ORDER BY 3 DESC LIMIT 1");
  const int month = top.front().value(0).toInt(), year = top.front().value(1).toInt();
  const QString yearText = QString::number(year).rightJustified(2, QLatin1Char('0'));

  currentCase = large;
  feesfrm* w = feesfrm::instance();
  w->show();
  w->Form_Activate();
  QApplication::processEvents();

  const auto report = [&](int m, const QString& y, int mode) {
    return bench::medianMs([] { Editor::unload(); }, [&] { w->PrintFeeReport(m, y, mode); }, 5);
  };
  double ms = report(month, yearText, 2);
  std::printf("mode 2, one month (%d/%s): %.1f ms, %d lines\n", month, qPrintable(yearText), ms, previewLines());
  ms = report(13, yearText, 2);
  std::printf("mode 2, the whole year: %.1f ms, %d lines\n", ms, previewLines());
  ms = report(0, QString(), 3);
  std::printf("mode 3, receivables: %.1f ms, %d lines\n", ms, previewLines());
  {
    testsupport::PdfPrinter printer(folders.path("pdf3"));
    QElapsedTimer clock;
    clock.start();
    cPrint::PrintRichText(Editor::existing()->RichTextBox1, 0);
    std::printf("mode 3 printed to PDF: %.0f ms, %d pages\n", double(clock.elapsed()),
                printer.files().isEmpty() ? 0 : testsupport::pdfPages(printer.last()));
  }
  ms = bench::medianMs([] { Editor::unload(); }, [&] { w->PrintRecordReport(1); }, 5);
  std::printf("listing of the 2 000-fee case: %.1f ms, %d lines\n", ms, previewLines());

  if (const QString sqlite = QStandardPaths::findExecutable("sqlite3"); !sqlite.isEmpty()) {
    const QString sql = QStringLiteral(
                            "SELECT printf('%-11s%-36s%-12s%10s%10s%10s', strftime('%m/%d/%Y', PBFFILEDATE), "
                            "substr('(' || PBFCASE || ') ' || ifnull(PBFPAYDESC, ''), 1, 36), "
                            "ifnull(strftime('%m/%d/%Y', PBFPAIDDATE), ''), printf('$%.2f', PBFAMOUNT), "
                            "printf('$%.2f', PBFPAID), printf('$%.2f', PBFBALDUE)) FROM PBFEES WHERE PBFPAIDYY = ") +
                        QString::number(year) + QStringLiteral(" AND ifnull(PBFSTATUS, '') <> 'V' ORDER BY SEQ;");
    QElapsedTimer clock;
    clock.start();
    QProcess p;
    p.setStandardOutputFile(folders.path("sqlite-lines.txt"));
    p.start(sqlite, {folders.data() + "/pbfees.mdb", sql});
    p.waitForFinished(60000);
    const double tool = double(clock.elapsed());
    const double ours = report(13, yearText, 2);
    std::printf("the whole year with sqlite3: %.0f ms; ours %.0f ms; ratio %.1f\n", tool, ours, ours / qMax(1.0, tool));
  }
  Editor::unload();
  feesfrm::unload();

  // The owners of one case: 200 letters, then 3 000 list labels.
  const QString ownersCase = made.caseNumbers.first();
  testsupport::generateAdjacentRows(folders.data(), ownersCase, 200);
  currentCase = ownersCase;
  adjfrm* a = adjfrm::instance();
  a->show();
  a->Form_Activate();
  {
    testsupport::PdfPrinter printer(folders.path("letters"));
    QElapsedTimer clock;
    clock.start();
    a->PrintOwnerLetters(1);
    std::printf("%d owner letters printed to PDF: %.0f ms\n", int(printer.files().size()), double(clock.elapsed()));
  }
  adjfrm::unload();
  testsupport::generateAdjacentRows(folders.data(), ownersCase, 2800, 11);
  a = adjfrm::instance();
  a->show();
  a->Form_Activate();
  {
    testsupport::PdfPrinter printer(folders.path("labels"));
    labelsAcross = 3;
    labelsDown = 10;
    labelWidth = 2.625f;
    labelHeight = 1.0f;
    QElapsedTimer clock;
    clock.start();
    a->lablisting();
    std::printf("%d list labels printed to PDF: %.0f ms, %d pages\n", int(a->recordCount), double(clock.elapsed()),
                printer.files().isEmpty() ? 0 : testsupport::pdfPages(printer.last()));
  }
  adjfrm::unload();
  return 0;
}
