// The record windows' list reports over a large case: the maps list built and shown in
// the preview, the wetland permits list printed at once to a PDF, and LibreOffice's
// headless conversion of the same maps report saved as RTF to a PDF, for comparison.
//   bench_record_reports [rows]   (default 12 000 maps and 12 000 permits)
#include "benchutil.h"
#include "cases/ZPermits.h"
#include "common/mainfrm.h"
#include "common/msgbox.h"
#include "documents/Editor.h"
#include "documents/RichTextBox.h"
#include "parcels/mdb.h"
#include "platform/db/connection.h"
#include "reviews/ReviewWindows.h"
#include "reviews/mapsfrm.h"
#include "reviews/wetlfrm.h"
#include "support/pdfprinter.h"
#include "support/support.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <cstdio>
#include <sys/resource.h>

namespace {
// ru_maxrss is in kilobytes on Linux, and the division drops the fraction. It is a peak over the
// life of the process, so the second figure printed can never be below the first.
long peakMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

// Calls values with 0 to rows - 1 and binds each list to the question marks in sql, so both must
// have the same order and length. One transaction surrounds the inserts; without it each row would
// be committed by itself, which is far slower.
void fill(const QString& file, const QString& sql, int rows, const std::function<QVariantList(int)>& values) {
  auto c = db::Connection::open(file);
  c->execute("BEGIN");
  for (int i = 0; i < rows; ++i) c->execute(sql, values(i));
  c->execute("COMMIT");
}

// Form_Activate is called directly instead of being left to the window system, and the pending
// events are then handled, so the work of opening is not counted in the timings that follow.
template <class W>
W* openWindow() {
  W* w = W::instance();
  w->show();
  w->Form_Activate();
  QApplication::processEvents();
  return w;
}
}  // namespace

int main(int argc, char** argv) {
  // Only a default: a platform set in the environment wins, so the windows can be watched on a
  // real display.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 12000;
  testsupport::TempFolders folders;
  // Prints the text before answering OK, so a message raised during a run shows up in the output
  // instead of stopping it.
  setMsgBoxHook([](const MsgBoxCall& call) {
    std::printf("message: %s\n", qPrintable(call.text));
    return int(vb::vbOK);
  });
  parcelDbPath = folders.data() + "/sbl.mdb";
  currentUser = "clerk";
  // QFile::copy does not create folders, so the forms folder has to exist before the two heading
  // files are copied into it.
  QDir().mkpath(formsFolder);
  for (const char* f : {"maphead.rtf", "wethead.rtf"})
    QFile::copy(testsupport::sourceFolder() + "/programfolder/forms/" + f, formsFolder + "/" + f);
  db::Connection::open(folders.data() + "/pbproj.mdb")
      ->execute("INSERT INTO PBPROJ (PBCASE, PBPROJNAME) VALUES ('24-17', 'Lot split')");
  const QDate first(2020, 1, 1);
  fill(folders.data() + "/pbmaps.mdb",
       "INSERT INTO PBMAPS (MPCASE, MPDATE, MPORIGINATOR, MPDOC, MPRES) VALUES ('24-17', ?, ?, ?, ?)", rows,
       [&](int i) {
         // The dates repeat after 3000 rows: row 2999 gets 2028-03-18 and row 3000 is back at
         // 2020-01-01. With 12 000 rows each date occurs four times.
         return QVariantList{first.addDays(i % 3000), QString("Engineer %1 and partners").arg(i),
                             QString("Subdivision plat sheet %1 of 3 final").arg(i % 3 + 1), "Filed with county"};
       });
  fill(folders.data() + "/pbwetl.mdb",
       "INSERT INTO PBWETL (WCASE, WDATE, WPERMIT, WNOTES, WEXPL) VALUES ('24-17', ?, ?, ?, ?)", rows, [&](int i) {
         // The number is padded to six digits, so row 42 becomes W-000042.
         return QVariantList{first.addDays(i % 3000), QString("W-%1").arg(i, 6, 10, QChar('0')),
                             QString("Fill of wetland edge, lot %1").arg(i), "Approved with conditions"};
       });
  RegisterReviewWindows();
  mdb::instance();
  // The case window is opened before the record windows, once the row for 24-17, the case that all
  // generated records carry, is in PBPROJ.
  ZPermits* cw = ZPermits::instance();
  cw->show();
  cw->Form_Activate();

  mapsfrm* maps = openWindow<mapsfrm>();
  const auto mapsList = maps->descriptor().printChoices.front().run;
  // Unloading the editor makes each of the three runs build its preview anew. The events are
  // handled inside the timed part, so showing the report counts too.
  const double mapsMs = bench::medianMs([] { Editor::unload(); },
                                        [&] {
                                          mapsList(maps);
                                          QApplication::processEvents();
                                        },
                                        3);
  // The editor of the last run is still loaded, because it is unloaded before a run and not after
  // it. The line count, page count and RTF must be read from body before the unload below.
  RichTextBox* body = Editor::existing()->RichTextBox1;
  const int lines = body->document()->blockCount();
  const int previewPages = body->document()->pageCount();
  std::printf("maps list, %d maps: built and shown in the preview in %.0f ms (target 1500), %d lines; peak %ld MB\n",
              rows, mapsMs, lines, peakMb());
  const QString rtfPath = folders.path("maps.rtf");
  {
    // The block closes the file, so the whole report is on disk before LibreOffice opens it.
    QFile out(rtfPath);
    out.open(QIODevice::WriteOnly);
    out.write(body->textRTF().toUtf8());
  }
  Editor::unload();
  maps->close();

  wetlfrm* wetl = openWindow<wetlfrm>();
  const QString pdfFolder = folders.path("pdf");
  QDir().mkpath(pdfFolder);
  // Has to be in place before the list is run, since this choice prints at once and last() is then
  // asked for the file it made.
  testsupport::PdfPrinter printer(pdfFolder);
  QElapsedTimer clock;
  clock.start();
  wetl->descriptor().printChoices.front().run(wetl);
  const double wetlMs = double(clock.nsecsElapsed()) / 1e6;
  const int pages = testsupport::pdfPages(printer.last());
  std::printf(
      "wetland list, %d permits: printed to a PDF of %d pages in %.0f ms (target 5000, the wait window's "
      "2 s included); peak %ld MB\n",
      rows, pages, wetlMs, peakMb());

  const auto ms = QStringLiteral("ms");
  std::vector<bench::Target> targets = {
      {QStringLiteral("maps list of %1 into the preview").arg(rows), mapsMs, 1500, ms},
      {QStringLiteral("wetland list of %1 to PDF (wait window included)").arg(rows), wetlMs, 5000, ms, pages > 0},
  };
  // The two lists have their own limits, so without LibreOffice they are still reported and decide
  // the exit code.
  const QString office = QStandardPaths::findExecutable("soffice");
  if (office.isEmpty()) {
    std::printf("LibreOffice: not installed, no comparison (preview pages %d)\n", previewPages);
    return bench::reportTargets(targets);
  }
  const QString outDir = folders.path("lo");
  QDir().mkpath(outDir);
  clock.restart();
  QProcess lo;
  // A profile folder of its own keeps the conversion apart from the user's settings and from a
  // LibreOffice that is already open.
  lo.start(office, {"--headless", "-env:UserInstallation=file://" + folders.path("loprofile"), "--convert-to", "pdf",
                    "--outdir", outDir, rtfPath});
  // Waits at most ten minutes; the default of 30 seconds could cut off a large report.
  lo.waitForFinished(600000);
  const double loMs = double(clock.nsecsElapsed()) / 1e6;
  // LibreOffice names its output after the input, so maps.rtf becomes maps.pdf in the output
  // folder.
  const int loPages = testsupport::pdfPages(outDir + "/maps.pdf");
  std::printf(
      "LibreOffice, the maps report as RTF to PDF: %.0f ms, %d pages; the maps list in the preview %.0f ms "
      "(ratio %.2f)\n",
      loMs, loPages, mapsMs, loMs > 0 ? mapsMs / loMs : 0.0);
  // Building and previewing the list against loading the RTF and writing a PDF: 900 ms to 3000 ms
  // gives 0.30, with 1 as the limit. loPages > 0 goes along so that a conversion without a
  // readable PDF can be told from a real result.
  bench::Target peer{QStringLiteral("maps list / LibreOffice RTF to PDF"), loMs > 0 ? mapsMs / loMs : 0.0, 1,
                     QStringLiteral("x"), loPages > 0};
  peer.project = mapsMs;
  peer.peer = loMs;
  targets.push_back(peer);
  return bench::reportTargets(targets);
}
