// The case window over a large case table: opening until the first case and the list
// show, a navigation step (parcel alert included), Detail -> List, a header sort, a
// list click and Reset; New past taken numbers, Add and Save; finds by case number, by
// section, block and lot and by a part of the location. The sqlite3 shell's time for the
// same queries is printed beside the window's times.
//   bench_cases [cases]        (default 100 000)
#include "benchutil.h"
#include "cases/RecordList.h"
#include "cases/ZPermits.h"
#include "common/mainfrm.h"
#include "common/msgbox.h"
#include "controls/TulnXPButton.h"
#include "parcels/mdb.h"
#include "platform/db/connection.h"
#include "support/casegen.h"
#include "support/support.h"

#include <QApplication>
#include <QComboBox>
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
  // The shell's time for a query, several runs (the machine may be busy); 0 without the shell.
  const auto shellMedianMs = [&folders](const QString& query) {
    std::vector<double> runs = bench::sqliteShellRunsMs(folders.data() + "/pbproj.mdb", query, 5);
    if (runs.size() < 5) return 0.0;
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
  };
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

  // ---- entering cases ----------------------------------------------------------
  // 1 000 consecutive numbers of this year taken from the counter on.
  const QString yy = QString::number(Today().year() % 100).rightJustified(2, QLatin1Char('0'));
  {
    auto proj = w->datPrimaryRS.connection();
    db::Transaction t(*proj);
    for (int n = 50000; n < 51000; ++n)
      proj->execute("INSERT INTO PBPROJ (PBCASE, PBLOCN1) VALUES (?, 'taken')", {yy + "-" + QString::number(n)});
    t.commit();
  }
  w->iReset_Click();
  std::printf("New past 1 000 taken numbers: %.1f ms\n", bench::medianMs([w] {
                                                             if (w->state() == FormState::Add) w->ICancel_Click();
                                                             caseCounter = "50000";
                                                           },
                                                           [w] { w->INew_Click(); }));
  const QString proposed = RecordForm::controlText(w->box(1));
  w->ICancel_Click();
  // A case on a registered parcel: the checks, the store, the parcel's history and the counter.
  const QString parcelKey = made.parcelKeys.value(made.parcelKeys.size() / 2);
  const auto fillCase = [w, &parcelKey] {
    mdb::ExtractSBL(w, parcelKey);
    const std::pair<int, const char*> values[] = {{7, "1 Bench St"}, {8, "Bench Applicant"}, {9, "2 Bench Rd"},
                                                  {12, "BENCH OWNER"}, {13, "3 Bench Ln"}};
    for (const auto& [box, text] : values) RecordForm::setControlText(w->box(box), QString::fromLatin1(text));
    w->Combo10->setEditText("Initial Submission");
  };
  autoResolveDuplicates = false;
  std::printf("Add (checks, store, parcel update, counter): %.1f ms\n", bench::medianMs([w, &fillCase] {
                                                                          w->INew_Click();
                                                                          fillCase();
                                                                        },
                                                                        [w] { w->IAdd_Click(); }));
  std::printf("  (first proposal %s; the window after Add shows %s, %s)\n", qPrintable(proposed),
              qPrintable(RecordForm::controlText(w->box(1))), w->state() == FormState::BrowseRows ? "browsing" : "NOT STORED");
  int edits = 0;
  std::printf("Save: %.1f ms\n", bench::medianMs([w, &edits] {
                                                   w->IEdit_Click();
                                                   RecordForm::setControlText(w->box(13), "Edited " + QString::number(++edits));
                                                 },
                                                 [w] { w->ISave_Click(); }));

  // ---- finding cases ---------------------------------------------------------------
  const auto findTime = [w](const std::function<void()>& typeIn) {
    return bench::medianMs(
        [w, typeIn] {
          if (w->iReset->isVisible()) w->iReset_Click();
          w->ILocate_Click();
          typeIn();
        },
        [w] { w->ILocate_Click(); });
  };
  const QString someCase = made.caseNumbers.value(made.caseNumbers.size() / 3);
  const QStringList keyParts = parcelKey.split('-');
  const double byNumber = findTime([w, &someCase] { RecordForm::setControlText(w->box(1), someCase); });
  const double byKey = findTime([w, &keyParts] {
    RecordForm::setControlText(w->box(2), keyParts.value(0));
    RecordForm::setControlText(w->box(3), keyParts.value(3));
    RecordForm::setControlText(w->box(4), keyParts.value(4));
  });
  const int keyMatches = int(w->recordCount);
  const double byLocation = findTime([w] { RecordForm::setControlText(w->box(7), "oak"); });
  const int locationMatches = int(w->recordCount);
  const double shellNumber = shellMedianMs("SELECT * FROM PBPROJ WHERE PBCASE = '" + someCase + "' ORDER BY PBCASE");
  const double shellKey = shellMedianMs(QString("SELECT * FROM PBPROJ WHERE SEC = '%1' AND BLK = '%2' AND LOT = '%3' ORDER BY PBCASE")
                                            .arg(keyParts.value(0), keyParts.value(3), keyParts.value(4)));
  const double shellLocation = shellMedianMs("SELECT * FROM PBPROJ WHERE PBLOCN1 LIKE '%oak%' ESCAPE '!' ORDER BY PBCASE");
  const auto ratio = [](double ours, double shell) { return shell > 0 ? ours / shell : 0.0; };
  std::printf("find by case number: %.1f ms (sqlite3 shell %.1f ms, ratio %.2f)\n", byNumber, shellNumber,
              ratio(byNumber, shellNumber));
  std::printf("find by section, block and lot: %.1f ms, %d cases (sqlite3 shell %.1f ms, ratio %.2f)\n", byKey,
              keyMatches, shellKey, ratio(byKey, shellKey));
  std::printf("find contains on the location: %.1f ms, %d cases (sqlite3 shell %.1f ms, ratio %.2f)\n", byLocation,
              locationMatches, shellLocation, ratio(byLocation, shellLocation));

  ZPermits::unload();
  mdb::unload();
  return 0;
}
