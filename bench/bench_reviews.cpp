// The review windows over large tables: each of PBSEQRA, PBAGENCY, PBMAPS and PBWETL
// holds 100 000 rows over 5 000 cases, one case holding 2 000 of them. Times the SEQRA
// and maps windows opening on that case with their list shown, a list click to the
// shown row, Add back in browse with the list refilled, and Save of an edit; prints the
// peak memory.
//   bench_reviews [rows per table]        (default 100 000)
#include "benchutil.h"
#include "cases/RecordList.h"
#include "common/mainfrm.h"
#include "common/msgbox.h"
#include "controls/TulnXPButton.h"
#include "platform/db/connection.h"
#include "reviews/SEQRAfrm.h"
#include "reviews/mapsfrm.h"
#include "support/support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <cstdio>
#include <sys/resource.h>

namespace {
// Cannot clash with the generated cases, which have four digits after "24-".
const char* const kBigCase = "24-BIG";

// Fills one table: `rows` rows over 5 000 cases, 2 000 of them the big case's.
bool fill(const QString& file, const QString& table, const QStringList& f, int rows) {
  auto db = db::Connection::open(file);
  if (!db) return false;
  // f: case, status, date, response date, originator, to, document, response
  const QString insert = QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7, %8, %9, BYUSER, TSTAMP) ")
                             .arg(table, f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7]);
  const QString values = QStringLiteral(
      "SELECT %1, 'A', date('2020-01-01', '+' || (i % 1500) || ' days'), '', 'Originator ' || i, "
      "'Agency ' || (i % 40), 'Document number ' || i, 'Response text of row ' || i, 'clerk', "
      "'2024-01-01 10:00:00' FROM n");
  // Counts i from 1 to 2000 and gives each of these rows the big case.
  const QString big =
      QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(2000) +
      insert + values.arg(QStringLiteral("'%1'").arg(kBigCase));
  // With 100 000 rows, 98 000 are spread over 24-0000 to 24-4999, 19 or 20 a case. The query
  // yields its first row before testing the limit, so even a count of 2000 or less adds one row
  // here.
  const QString rest =
      QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) ").arg(rows - 2000) +
      insert + values.arg(QStringLiteral("printf('24-%04d', i % 5000)"));
  return db->execute(QStringLiteral("BEGIN")) && db->execute(rest) && db->execute(big) &&
         db->execute(QStringLiteral("COMMIT"));
}

// W has to offer the list, text boxes and click methods used below, and currentCase must be set
// before the call. The steps build on each other: the window left by the last opening serves the
// clicks, the adds and the edits, and is unloaded at the end.
template <class W>
void measure(const char* name) {
  // Unloading first makes each of the five runs create the window and fill its list from nothing.
  const double openMs = bench::medianMs(
      [] {
        if (W::exists()) W::unload();
      },
      [] {
        W* w = W::instance();
        w->show();
        w->Form_Activate();
        QApplication::processEvents();
      },
      5);
  W* w = W::existing();
  std::printf("%s: open on the big case with its list: %.1f ms (%d lines)\n", name, openMs, w->listModel->rowCount());
  int line = 0;
  // Steps of 977 jump far through the list: 977, 1954, 931 and so on. As 977 and 2000 share no
  // factor, no line comes up twice until all 2000 have been used. The bound matches the rows
  // generated for the big case.
  const double clickMs = bench::medianMs([w, &line] { w->ListView3_ItemClick(line = (line + 977) % 2000); });
  std::printf("%s: list click to the shown row: %.2f ms\n", name, clickMs);
  // Opening the blank record and typing belong to the preparation; only the Add click is timed.
  // The runs add records to the same case, so the list grows as they go.
  const double addMs = bench::medianMs(
      [w] {
        w->INew_Click();
        w->Text2->setText(QStringLiteral("Added by the benchmark"));
      },
      [w] { w->IAdd_Click(); }, 5);
  std::printf("%s: Add back in browse with the list refilled: %.1f ms (%d lines)\n", name, addMs,
              w->listModel->rowCount());
  // Entering edit mode and changing the text are preparation as well, so the time is that of the
  // Save click alone.
  const double saveMs = bench::medianMs(
      [w] {
        w->IEdit_Click();
        w->Text5->setText(QStringLiteral("Edited"));
      },
      [w] { w->ISave_Click(); }, 7);
  std::printf("%s: Save of an edit: %.1f ms\n", name, saveMs);
  W::unload();
}
}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
  testsupport::TempFolders folders;
  setMsgBoxHook([](const MsgBoxCall& call) {
    std::printf("message: %s\n", qPrintable(call.text));
    return int(vb::vbOK);
  });
  currentUser = QStringLiteral("clerk");
  isAdmin = true;
  QElapsedTimer clock;
  clock.start();
  // The names follow the order fill expects: case, status, date, response date, originator, to,
  // document, response. PBWETL has WNOTES in the originator's place, WPERMIT in the document's and
  // WEXPL in the response's.
  const struct {
    const char* file;
    const char* table;
    QStringList fields;
  } tables[] = {
      {"pbseqra.mdb", "PBSEQRA", {"SCASE", "STATUS", "SDATE", "SRDATE", "SORIGINATOR", "STO", "SDOC", "SRES"}},
      {"pbagency.mdb", "PBAGENCY", {"ACASE", "ASTATUS", "ACDATE", "ARDATE", "AORIGINATOR", "ATO", "AGDOC", "AGRES"}},
      {"pbmaps.mdb", "PBMAPS", {"MPCASE", "STATUS", "MPDATE", "MPRDATE", "MPORIGINATOR", "MPTO", "MPDOC", "MPRES"}},
      {"pbwetl.mdb", "PBWETL", {"WCASE", "STATUS", "WDATE", "WRDATE", "WNOTES", "WTO", "WPERMIT", "WEXPL"}},
  };
  for (const auto& t : tables)
    if (!fill(folders.data() + "/" + t.file, t.table, t.fields, rows)) {
      std::printf("could not fill %s\n", t.table);
      return 1;
    }
  std::printf("4 tables of %d rows generated in %.0f ms\n", rows, double(clock.elapsed()));
  // Set before the windows are created, since they open on the current case.
  currentCase = QString::fromLatin1(kBigCase);
  measure<SEQRAfrm>("SEQRA");
  measure<mapsfrm>("maps");
  // The peak covers the whole process, the filling of the tables included.
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("peak memory: %.1f MB\n", double(usage.ru_maxrss) / 1024.0);
  // No limits are checked here: the times are only printed, and a completed run ends with 0.
  return 0;
}
