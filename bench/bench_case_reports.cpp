// The case window's reports and placeholders over a large case table, and its library
// commands over a large pictures folder:
//   - a month's applications, a whole year's, the status report over every case (with
//     the sqlite3 shell's time for the same rows and query, and the peak memory);
//   - PlugVars on a 20-page letter holding every case token in its four forms;
//   - Pictures, Next, Previous and Add over a pics folder of 1 000 cases x 100 files.
//   bench_case_reports [cases] [reports]   (default 100 000; "reports": the reports alone)
#include "benchutil.h"
#include "cases/ZPermits.h"
#include "controls/TulnXPButton.h"
#include "common/mainfrm.h"
#include "common/msgbox.h"
#include "dialogs/dtrange.h"
#include "documents/Editor.h"
#include "documents/Library.h"
#include "documents/PicView.h"
#include "documents/RichTextBox.h"
#include "parcels/mdb.h"
#include "support/casegen.h"
#include "support/support.h"

#include <QApplication>
#include <QDateEdit>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QSqlQuery>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {
long peakMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

// The sqlite3 shell printing the rows of `sql` (median of three runs), in ms; -1 without it.
double shellMs(const QString& database, const QString& sql) {
  std::vector<double> runs = bench::sqliteShellRunsMs(database, sql, 3);
  if (runs.size() < 3) return -1;
  std::sort(runs.begin(), runs.end());
  return runs[1];
}

int reportLines() { return Editor::existing()->RichTextBox1->document()->blockCount(); }
}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
  testsupport::TempFolders folders;
  setMsgBoxHook([](const MsgBoxCall& call) {
    if (!call.text.contains("added to collection")) std::printf("message: %s\n", qPrintable(call.text));
    return int(vb::vbOK);
  });
  parcelDbPath = folders.data() + "/sbl.mdb";
  currentUser = "clerk";
  QDir().mkpath(formsFolder);
  for (const char* f : {"apphead.rtf", "exphead.rtf"})
    QFile::copy(testsupport::sourceFolder() + "/programfolder/forms/" + f, formsFolder + "/" + f);
  if (testsupport::generateCases(folders.data(), count, count).caseNumbers.size() != count) {
    std::printf("could not generate the cases\n");
    return 1;
  }
  const QString database = folders.data() + "/pbproj.mdb";
  mdb::instance();
  ZPermits* w = ZPermits::instance();
  w->show();
  QApplication::processEvents();

  // The busiest month and year of the generated cases.
  QSqlQuery q(w->datPrimaryRS.connection()->database());
  q.exec("SELECT FILEMONTH, FILEYEAR, count(*) AS n FROM PBPROJ GROUP BY FILEYEAR, FILEMONTH ORDER BY n DESC LIMIT 1");
  q.next();
  const int month = q.value(0).toInt(), year = q.value(1).toInt();
  q.finish();
  const int fullYear = year < 28 ? 2000 + year : 1900 + year;

  const auto timeReport = [&](const char* what, const std::function<void()>& run, const QString& sql) {
    const double ms = bench::medianMs([] { Editor::unload(); },
                                      [&] {
                                        run();
                                        QApplication::processEvents();
                                      },
                                      3);
    const int lines = reportLines();
    const double shell = shellMs(database, sql);
    std::printf("%s: %.0f ms, %d cases, %d lines; sqlite3 shell %.0f ms, ratio %.1f; peak %ld MB\n", what, ms,
                int(w->listedCount), lines, shell, shell > 0 ? ms / shell : 0.0, peakMb());
  };
  const QString columns =
      "PBCASE, PBFILEDATE, FILEMONTH, FILEDATE, FILEYEAR, PBPROJDESC, PBSTATUS, PBAPPNAME1, PBOWNRNAME1, PBLOCN1, SEC, "
      "SUD, BLK, LOT, LOD, SUB";
  timeReport(
      "month report", [&] { w->PrintMonthlyCases(month, fullYear, 1); },
      QString("SELECT %1 FROM PBPROJ WHERE FILEMONTH = %2 AND FILEYEAR IN (%3, %4) ORDER BY FILEDATE, PBCASE")
          .arg(columns)
          .arg(month)
          .arg(year)
          .arg(fullYear));
  timeReport(
      "year report", [&] { w->PrintMonthlyCases(13, fullYear, 1); },
      QString("SELECT %1 FROM PBPROJ WHERE FILEYEAR IN (%2, %3) ORDER BY PBFILEDATE, PBCASE")
          .arg(columns)
          .arg(year)
          .arg(fullYear));
  timeReport(
      "status report, every case",
      [&] {
        testsupport::onNextModalOf("dtrange", [](QWidget* d) {
          auto* r = static_cast<dtrange*>(d);
          r->DTPicker1->setDate(QDate(1900, 1, 1));
          r->DTPicker2->setDate(QDate(2099, 1, 1));
          QMetaObject::invokeMethod(r->ok, "click", Qt::QueuedConnection);
        });
        w->PrintCasesByDate(1);
      },
      QString("SELECT %1 FROM PBPROJ WHERE PBFILEDATE > '1899-12-31' AND PBFILEDATE < '2099-01-02' "
              "ORDER BY PBFILEDATE, PBCASE")
          .arg(columns));
  Editor::unload();
  if (argc > 2 && QByteArray(argv[2]) == "reports") return 0;

  // A 20-page letter with every case token in its four forms.
  QString letter;
  const FieldMap map = w->fieldMap();
  QStringList tokens;
  for (int i = 0; i < 91 && i < map.entries().size(); ++i)
    for (const char* form : {"%", "%$", "%@", "%&"}) tokens << QString(form) + map.entries()[i].field;
  for (int page = 0; page < 20; ++page) {
    letter += QString("Page %1 of the letter. ").arg(page + 1) + tokens.mid(page * 19, 19).join(' ') + "\n";
    for (int line = 0; line < 40; ++line) letter += "The board reviewed the application and its site plan in full.\n";
  }
  const double plugMs = bench::medianMs(
      [&] {
        RichTextBox box;
        box.setText(letter);
        w->PlugVars(&box);
      },
      5);
  std::printf("PlugVars, 20-page letter with %lld tokens: %.1f ms (setting the text included)\n",
              static_cast<long long>(tokens.size()), plugMs);

  // A pics folder of 1 000 cases x 100 files.
  const QString pics = folders.data() + "/pics";
  QDir().mkpath(pics);
  QImage dot(4, 4, QImage::Format_RGB32);
  dot.fill(Qt::gray);
  dot.save(pics + "/seed.png");
  QElapsedTimer fill;
  fill.start();
  // The shown case has 100 files; 999 other cases fill the folder.
  const QString key = w->libraryKey();
  // Hard links to a few seed files (a file takes at most 65 000 links).
  const QString seeds = folders.path("seeds");
  QDir().mkpath(seeds);
  for (int i = 0; i < 10; ++i) QFile::copy(pics + "/seed.png", QString("%1/%2.png").arg(seeds).arg(i));
  QFile::remove(pics + "/seed.png");
  const auto place = [&](int c, const QString& name) {
    ::link(QFile::encodeName(QString("%1/%2.png").arg(seeds).arg(c % 10)).constData(),
           QFile::encodeName(pics + "/" + name).constData());
  };
  for (int n = 1; n <= 100; ++n) place(0, QString("01%1~%2.png").arg(key).arg(n));
  for (int c = 1; c < 1000; ++c)
    for (int n = 1; n <= 100; ++n) place(c, QString("0199-%1~%2.png").arg(c).arg(n));
  std::printf("pics folder: %lld files made in %.0f ms\n", static_cast<long long>(QDir(pics).count()),
              double(fill.elapsed()));
  std::printf("  a lookup in a folder changed a moment ago (read whole): %.1f ms\n",
              bench::medianMs(
                  [&] {
                    library::lookup({pics, "01", key}, 50);
                  },
                  11));
  QThread::sleep(4);  // the folder settles
  QElapsedTimer first;
  first.start();
  library::lookup({pics, "01", key}, 50);
  std::printf("  the first lookup in the settled folder (its names indexed): %.1f ms\n",
              double(first.nsecsElapsed()) / 1e6);
  std::printf("Pictures: %.1f ms\n", bench::medianMs([w] { w->IPic_Click(); }, 11));
  libraryFileNumber = 50;
  std::printf("Next: %.1f ms\n", bench::medianMs([w] { w->NextDoc(); }, 11));
  std::printf("Previous: %.1f ms\n", bench::medianMs([w] { w->PrevDoc(); }, 11));
  const QString source = folders.path("small.png");
  dot.save(source);
  std::printf("Add (a 4x4 picture): %.1f ms\n", bench::medianMs([&] { w->AddToLibrary(key, source); }, 11));
  std::printf("Next right after an Add: %.1f ms\n", bench::medianMs([w] { w->NextDoc(); }, 11));
  PicView::unload();
  ZPermits::unload();
  mdb::unload();
  return 0;
}
