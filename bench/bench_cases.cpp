// The case window over a large case table: opening until the first case and the list
// show, a navigation step (parcel alert included), Detail -> List, a header sort, a
// list click and Reset. The sqlite3 shell's time for the list's query is printed beside
// the opening time.
//   bench_cases [cases]        (default 100 000)
#include "benchutil.h"
#include "cases/RecordList.h"
#include "cases/ZPermits.h"
#include "common/mainfrm.h"
#include "common/msgbox.h"
#include "controls/TulnXPButton.h"
#include "parcels/mdb.h"
#include "support/casegen.h"
#include "support/support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlQuery>
#include <QRandomGenerator>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int count = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 100000;
  testsupport::TempFolders folders;
  setMsgBoxHook([](const MsgBoxCall& call) {
    std::printf("message: %s\n", qPrintable(call.text));
    return int(vb::vbOK);
  });
  parcelDbPath = folders.data() + "/sbl.mdb";
  currentUser = "clerk";
  QElapsedTimer fillClock;
  fillClock.start();
  const auto made = testsupport::generateCases(folders.data(), count, count);
  if (made.caseNumbers.size() != count) {
    std::printf("could not generate the cases\n");
    return 1;
  }
  std::printf("%d cases and parcels generated in %.0f ms\n", count, double(fillClock.elapsed()));
  mdb::instance();  // the parcel service is open long before the case window in the program

  const double openMs = bench::medianMs([] { if (ZPermits::exists()) ZPermits::unload(); },
                                        [] {
                                          ZPermits* w = ZPermits::instance();
                                          w->show();
                                          QApplication::processEvents();
                                        },
                                        5);
  ZPermits* w = ZPermits::existing();
  std::printf("open, first case and list: %.1f ms (%d lines)\n", openMs, w->listModel->rowCount());

  std::printf("  of which: row set requery %.1f ms, list fill %.1f ms\n",
              bench::medianMs([w] { w->datPrimaryRS.requery(); }, 3),
              bench::medianMs([w] { QString e; w->listModel->fill(w->datPrimaryRS, &e); }, 3));
  std::printf("  the list's query alone, read through Qt: %.1f ms\n", bench::medianMs([w] {
                QSqlQuery q(w->datPrimaryRS.connection()->database());
                q.setForwardOnly(true);
                q.exec("SELECT rowid, PBCASE, PBFILEDATE, PBPROJNAME, PBAPPNAME1, PBAPPTEL, PBSTATUS FROM PBPROJ ORDER BY PBCASE");
                int n = 0;
                while (q.next())
                  for (int c = 0; c < 7; ++c) n += q.value(c).isNull() ? 0 : 1;
              }, 3));
  // The shell's time for the list's query, several runs: the machine may be busy.
  const QString listQuery =
      "SELECT PBCASE, PBFILEDATE, PBPROJNAME, PBAPPNAME1, PBAPPTEL, PBSTATUS FROM PBPROJ ORDER BY PBCASE";
  std::vector<double> shellRuns = bench::sqliteShellRunsMs(folders.data() + "/pbproj.mdb", listQuery, 5);
  if (shellRuns.empty()) {
    std::printf("sqlite3 shell not available\n");
  } else {
    std::printf("sqlite3 shell, same query:");
    for (double ms : shellRuns) std::printf(" %.1f", ms);
    std::sort(shellRuns.begin(), shellRuns.end());
    const double shellMs = shellRuns[shellRuns.size() / 2];
    std::printf(" ms; median %.1f ms; open / shell %.2f\n", shellMs, openMs / shellMs);
  }

  std::printf("navigation step: %.2f ms\n", bench::medianMs([w] { w->IMoveNext_Click(); }, 51));
  std::printf("Detail -> List: %.1f ms\n",
              bench::medianMs([w] { if (w->iBrowse->Caption() == "Detail") w->iBrowse_Click(); },
                              [w] {
                                w->iBrowse_Click();
                                QApplication::processEvents();
                              }));
  std::printf("header sort: %.1f ms\n", bench::medianMs([w] {
                w->ListView3_ColumnClick(3);
                QApplication::processEvents();
              }));
  QRandomGenerator rng(7);
  // Lines the list has not read yet coming into view (a jump of the scroll bar).
  std::printf("list scroll to unread lines: %.1f ms\n", bench::medianMs([w, &rng] {
                w->ListView3->scrollTo(w->listModel->index(rng.bounded(w->listModel->rowCount()), 0),
                                       QAbstractItemView::PositionAtTop);
                w->ListView3->viewport()->repaint();
              }, 21));

  std::printf("list click: %.2f ms\n", bench::medianMs([w, &rng] {
                w->ListView3_ItemClick(rng.bounded(w->listModel->rowCount()));
              }, 21));
  std::printf("Reset: %.1f ms\n", bench::medianMs([w] {
                w->iReset_Click();
                QApplication::processEvents();
              }));
  ZPermits::unload();
  mdb::unload();
  return 0;
}
