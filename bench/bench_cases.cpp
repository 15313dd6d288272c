// The case window over a large case table: opening until the first case and the list
// show (the first opening in a fresh process and the warm median), a navigation step
// (parcel alert included), Detail -> List, a header sort of every column, a list click
// and Reset; New past taken numbers, Add and Save; finds by case number, by section,
// block and lot and by a part of the location, name or address; the process's peak
// memory. The sqlite3 shell's own time for the same queries is printed beside the
// window's, with the ratio; exits non-zero when a target is missed.
//   bench_cases [cases] [--keep folder]   (default 100 000; 1000000 for the million-row targets)
// --keep copies the generated data folder there; "bench_cases --measure folder" measures
// the window on it again without generating it, "bench_cases --upgrade folder" the
// upgrade of its files (the longest a second program writing to them is kept out).
// The cases come from the shared test-data generator; the window is measured in a
// process of its own, started on the generated data folder, so its first opening and
// its memory are those of a program that has just started.
#include "benchutil.h"
#include "upgradebench.h"
#include "cases/RecordList.h"
#include "cases/ZPermits.h"
#include "common/mainfrm.h"
#include "common/msgbox.h"
#include "controls/TulnXPButton.h"
#include "parcels/mdb.h"
#include "platform/db/connection.h"
#include "platform/db/textindex.h"
#include "support/casegen.h"
#include "support/support.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QRandomGenerator>
#include <QTreeView>
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

using bench::peakMemoryMb;

// The window over the data folder, measured; returns the process's exit code.
int measure(const QString& dataFolder) {
  bench::printMessagesQuietly();
  resetProgramValues();
  programFolder = QFileInfo(dataFolder).path();
  SetDataFolder(dataFolder);
  setFixedClock(QDateTime(QDate(2008, 11, 12), QTime(10, 30, 0)));
  setPausesEnabled(false);
  parcelDbPath = dataFolder + "/sbl.mdb";
  currentUser = "clerk";
  const auto setup = db::Connection::open(dataFolder + "/pbproj.mdb");
  const int count = setup->scalar("SELECT COUNT(*) FROM PBPROJ").toInt();
  const QString someCase =
      setup->scalar("SELECT PBCASE FROM PBPROJ ORDER BY rowid LIMIT 1 OFFSET ?", {count / 3}).toString();
  const auto parcelFile = db::Connection::open(parcelDbPath);
  const int parcelCount = parcelFile->scalar("SELECT COUNT(*) FROM SBL").toInt();
  const QString parcelKey =
      parcelFile->scalar("SELECT SBLF FROM SBL ORDER BY rowid LIMIT 1 OFFSET ?", {parcelCount / 2}).toString();
  mdb::instance();  // the parcel service is open long before the case window in the program

  const auto openWindow = [] {
    ZPermits* w = ZPermits::instance();
    w->show();
    QApplication::processEvents();
    (void)w->grab();  // the window really drawn
  };
  QElapsedTimer firstClock;
  firstClock.start();
  openWindow();
  const double firstOpenMs = double(firstClock.nsecsElapsed()) / 1e6;
  const double openMs = bench::medianMs(
      [] {
        if (ZPermits::exists()) ZPermits::unload();
      },
      openWindow, 5);
  ZPermits* w = ZPermits::existing();
  std::printf("first opening in a fresh process, first case and list: %.1f ms\n", firstOpenMs);
  std::printf("open, first case and list (warm, median of 5): %.1f ms (%d lines)\n", openMs, w->listModel->rowCount());

  std::printf("  of which: row set requery %.1f ms, list fill %.1f ms\n",
              bench::medianMs([w] { w->datPrimaryRS.requery(); }, 3),
              bench::medianMs(
                  [w] {
                    QString e;
                    w->listModel->fill(w->datPrimaryRS, &e);
                  },
                  3));
  std::printf(
      "  the list's query alone, read through Qt: %.1f ms\n",
      bench::medianMs(
          [w] {
            QSqlQuery q(w->datPrimaryRS.connection()->database());
            q.setForwardOnly(true);
            q.exec(
                "SELECT rowid, PBCASE, PBFILEDATE, PBPROJNAME, PBAPPNAME1, PBAPPTEL, PBSTATUS FROM PBPROJ ORDER BY PBCASE");
            int n = 0;
            while (q.next())
              for (int c = 0; c < 7; ++c) n += q.value(c).isNull() ? 0 : 1;
          },
          3));
  // The shell's own time for a query, the median of a few runs (the machine may be
  // busy); 0 without the shell.
  const auto shellMedianMs = [&dataFolder](const QString& query) {
    std::vector<double> runs = bench::sqliteShellQueryMs(dataFolder + "/pbproj.mdb", query, 3);
    if (runs.empty()) return 0.0;
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
  };
  const auto ratio = [](double ours, double shell) { return shell > 0 ? ours / shell : 0.0; };
  const double shellList = shellMedianMs(
      "SELECT PBCASE, PBFILEDATE, PBPROJNAME, PBAPPNAME1, PBAPPTEL, PBSTATUS FROM PBPROJ ORDER BY PBCASE");
  std::printf("sqlite3 shell, the list's query with its columns: %.1f ms; warm open / shell %.2f\n", shellList,
              ratio(openMs, shellList));

  std::printf("navigation step: %.2f ms\n", bench::medianMs([w] { w->IMoveNext_Click(); }, 51));
  std::printf("Detail -> List: %.1f ms\n", bench::medianMs(
                                               [w] {
                                                 if (w->iBrowse->Caption() == "Detail") w->iBrowse_Click();
                                               },
                                               [w] {
                                                 w->iBrowse_Click();
                                                 QApplication::processEvents();
                                               }));
  double slowestSort = 0;
  static const char* const sortFields[] = {"PBCASE",     "PBCASE",   "PBFILEDATE", "PBPROJNAME",
                                           "PBAPPNAME1", "PBAPPTEL", "PBSTATUS"};
  for (int column = 2; column <= w->listModel->columnCount(); ++column) {
    const double ms = bench::medianMs(
        [w, column] {
          w->ListView3_ColumnClick(column);
          QApplication::processEvents();
          (void)w->ListView3->grab();
        },
        5);
    const double shell =
        shellMedianMs(QString("SELECT rowid FROM PBPROJ ORDER BY %1 DESC").arg(sortFields[column - 1]));
    std::printf(
        "header sort, column %d (both directions): %.1f ms (sqlite3 shell, keys in that order %.1f ms, ratio %.2f)\n",
        column, ms, shell, ratio(ms, shell));
    slowestSort = std::max(slowestSort, ms);
  }
  QRandomGenerator rng(7);
  // Lines the list has not read yet coming into view (a jump of the scroll bar).
  std::printf("list scroll to unread lines: %.1f ms\n",
              bench::medianMs(
                  [w, &rng] {
                    w->ListView3->scrollTo(w->listModel->index(rng.bounded(w->listModel->rowCount()), 0),
                                           QAbstractItemView::PositionAtTop);
                    w->ListView3->viewport()->repaint();
                  },
                  21));

  std::printf("list click: %.2f ms\n",
              bench::medianMs([w, &rng] { w->ListView3_ItemClick(rng.bounded(w->listModel->rowCount())); }, 21));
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
  std::printf("New past 1 000 taken numbers: %.1f ms\n", bench::medianMs(
                                                             [w] {
                                                               if (w->state() == FormState::Add) w->ICancel_Click();
                                                               caseCounter = "50000";
                                                             },
                                                             [w] { w->INew_Click(); }));
  const QString proposed = RecordForm::controlText(w->box(1));
  w->ICancel_Click();
  // A case on a registered parcel: the checks, the store, the parcel's history and the counter.
  const auto fillCase = [w, &parcelKey] {
    mdb::ExtractSBL(w, parcelKey);
    const std::pair<int, const char*> values[] = {
        {7, "1 Bench St"}, {8, "Bench Applicant"}, {9, "2 Bench Rd"}, {12, "BENCH OWNER"}, {13, "3 Bench Ln"}};
    for (const auto& [box, text] : values) RecordForm::setControlText(w->box(box), QString::fromLatin1(text));
    w->Combo10->setEditText("Initial Submission");
  };
  autoResolveDuplicates = false;
  std::printf("Add (checks, store, parcel update, counter): %.1f ms\n", bench::medianMs(
                                                                            [w, &fillCase] {
                                                                              w->INew_Click();
                                                                              fillCase();
                                                                            },
                                                                            [w] { w->IAdd_Click(); }));
  std::printf("  (first proposal %s; the window after Add shows %s, %s)\n", qPrintable(proposed),
              qPrintable(RecordForm::controlText(w->box(1))),
              w->state() == FormState::BrowseRows ? "browsing" : "NOT STORED");
  int edits = 0;
  std::printf("Save: %.1f ms\n", bench::medianMs(
                                     [w, &edits] {
                                       w->IEdit_Click();
                                       RecordForm::setControlText(w->box(13), "Edited " + QString::number(++edits));
                                     },
                                     [w] { w->ISave_Click(); }));

  // ---- finding cases ---------------------------------------------------------------
  // The median of a few finds; `first` gets the first of them (the find that reads what
  // later ones keep) and `slowest` the slowest (one that waits for what the others keep),
  // where asked.
  const auto findTime = [w](const std::function<void()>& typeIn, double* first = nullptr, double* slowest = nullptr) {
    bool firstRun = true;
    if (slowest) *slowest = 0;
    return bench::medianMs(
        [w, typeIn] {
          if (w->iReset->isVisible()) w->iReset_Click();
          w->ILocate_Click();
          typeIn();
        },
        [w, first, slowest, &firstRun] {
          QElapsedTimer clock;
          clock.start();
          w->ILocate_Click();
          const double ms = double(clock.nsecsElapsed()) / 1e6;
          if (first && firstRun) *first = ms;
          if (slowest) *slowest = std::max(*slowest, ms);
          firstRun = false;
        });
  };
  const QStringList keyParts = parcelKey.split('-');
  const double byNumber = findTime([w, &someCase] { RecordForm::setControlText(w->box(1), someCase); });
  const double byKey = findTime([w, &keyParts] {
    RecordForm::setControlText(w->box(2), keyParts.value(0));
    RecordForm::setControlText(w->box(3), keyParts.value(3));
    RecordForm::setControlText(w->box(4), keyParts.value(4));
  });
  const int keyMatches = int(w->recordCount);
  std::printf("find by case number: %.1f ms (sqlite3 shell %.1f ms)\n", byNumber,
              shellMedianMs("SELECT * FROM PBPROJ WHERE PBCASE = '" + someCase + "' ORDER BY PBCASE"));
  std::printf("find by section, block and lot: %.1f ms, %d cases (sqlite3 shell %.1f ms)\n", byKey, keyMatches,
              shellMedianMs(
                  QString("SELECT * FROM PBPROJ WHERE SEC = '%1' AND BLK = '%2' AND LOT = '%3' ORDER BY PBCASE")
                      .arg(keyParts.value(0), keyParts.value(3), keyParts.value(4))));
  // "Contains" boxes: the location, the applicant's name, the owner's address; rare and
  // common texts, one matching nearly every case ("pat"), two boxes at once, and a text
  // of two characters.
  struct Contains {
    int box;
    const char *field, *text;
    int box2 = 0;
    const char *field2 = nullptr, *text2 = nullptr;
  };
  double slowestContains = 0, slowestShort = 0;
  for (const Contains& c :
       {Contains{7, "PBLOCN1", "oak"}, Contains{7, "PBLOCN1", "12 elm"}, Contains{8, "PBAPPNAME1", "smith"},
        Contains{8, "PBAPPNAME1", "o'brien"}, Contains{8, "PBAPPNAME1", "pat"},
        Contains{7, "PBLOCN1", "oak", 8, "PBAPPNAME1", "smith"}, Contains{13, "PBOWNRADDR1", "road"},
        Contains{13, "PBOWNRADDR1", "nowhere at all"}, Contains{7, "PBLOCN1", "st"}}) {
    bench::lastMessage().clear();
    double first = 0, slowest = 0;
    const double median = findTime(
        [w, &c] {
          RecordForm::setControlText(w->box(c.box), QString::fromLatin1(c.text));
          if (c.box2) RecordForm::setControlText(w->box(c.box2), QString::fromLatin1(c.text2));
        },
        &first, &slowest);
    // A find is as slow as its slowest: the first of a text, or one after it, may read
    // what the later keep.
    const double ms = slowest;
    // A find that found nothing leaves the window on the whole table, and says so.
    const int matches = bench::lastMessage().contains("Unable to locate") ? 0 : int(w->recordCount);
    const auto like = [](const char* field, const char* text) {
      return QString("%1 LIKE '%%2%' ESCAPE '!'").arg(field, QString(text).replace("'", "''"));
    };
    QString where = like(c.field, c.text);
    QString what = QString("%1 contains \"%2\"").arg(c.field, c.text);
    if (c.box2) {
      where += " AND " + like(c.field2, c.text2);
      what += QString(" and %1 contains \"%2\"").arg(c.field2, c.text2);
    }
    const double shell = shellMedianMs("SELECT * FROM PBPROJ WHERE " + where + " ORDER BY PBCASE");
    std::printf(
        "find %s: %.1f ms (first %.1f ms, median %.1f ms, slowest of 7), %d cases (sqlite3 shell, plain LIKE "
        "%.1f ms, ratio %.2f)\n",
        qPrintable(what), ms, first, median, matches, shell, ratio(ms, shell));
    const bool shortText = std::strlen(c.text) < 3 || (c.text2 && std::strlen(c.text2) < 3);
    (shortText ? slowestShort : slowestContains) = std::max(shortText ? slowestShort : slowestContains, ms);
  }
  {
    // The case order kept between finds is read again once the file has changed: a case
    // saved on another workstation just before the find.
    const auto elsewhere = db::Connection::open(dataFolder + "/pbproj.mdb");
    int n = 0;
    const double ms = bench::medianMs(
        [w, &elsewhere, &n] {
          if (w->iReset->isVisible()) w->iReset_Click();
          w->ILocate_Click();
          RecordForm::setControlText(w->box(7), "oak");
          elsewhere->execute("UPDATE PBPROJ SET PBPROJDESC = ? WHERE rowid = 1", {QString("changed %1").arg(++n)});
        },
        [w] { w->ILocate_Click(); }, 5);
    std::printf("find PBLOCN1 contains \"oak\" right after a case was saved elsewhere: %.1f ms (not a target)\n", ms);
  }
  {
    // A short text whose column nothing has read into memory yet, as in a process whose
    // first find it is: the column is read while the find waits.
    double first = 0;
    findTime(
        [w] {
          db::dropHeldTexts();
          RecordForm::setControlText(w->box(7), "st");
        },
        &first);
    std::printf(
        "find PBLOCN1 contains \"st\" with its column read first, as a process's first find: %.1f ms (not a "
        "target)\n",
        first);
  }
  ZPermits::unload();
  mdb::unload();

  const bool million = count > 100000;
  return bench::reportTargets({
      {"first opening, first case and list", firstOpenMs, 300, "ms"},
      {"opening (warm)", openMs, million ? 150.0 : 100.0, "ms"},
      {"slowest header sort", slowestSort, 300, "ms"},
      {"slowest \"contains\" find, three characters or more", slowestContains, 50, "ms"},
      {"slowest \"contains\" find, one or two characters", slowestShort, 100, "ms"},
      {"peak memory of the process", peakMemoryMb(), 150, "MB"},
  });
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() > 2 && args[1] == QLatin1String("--measure")) return measure(args[2]);
  if (args.size() > 4 && args[1] == QLatin1String("--probe")) return bench::probeWrites(args[2], args[3], args[4]);
  if (args.size() > 2 && args[1] == QLatin1String("--upgrade")) {
    // The upgrade alone, of a kept data folder.
    std::vector<bench::Target> targets;
    const bool ok = bench::measureUpgrade(args[2], {"pbproj.mdb", "sbl.mdb"}, &targets);
    return std::max(bench::reportTargets(targets), ok ? 0 : 2);
  }
  const int count = args.size() > 1 ? std::max(1, args[1].toInt()) : 100000;
  testsupport::TempFolders folders;
  QElapsedTimer fillClock;
  fillClock.start();
  const auto made = testsupport::generateCases(folders.data(), count, count);
  if (made.caseNumbers.size() != count) {
    std::printf("could not generate the cases\n");
    return 1;
  }
  std::printf("%d cases and parcels generated in %.0f ms\n", count, double(fillClock.elapsed()));
  bench::keepGeneratedFolder(args, folders.data());
  std::vector<bench::Target> upgradeTargets;
  const bool upgradeOk = bench::measureUpgrade(folders.data(), {"pbproj.mdb", "sbl.mdb"}, &upgradeTargets);
  const int upgradeMissed = bench::reportTargets(upgradeTargets);
  std::fflush(stdout);
  const int measured = bench::measureInFreshProcess(folders.data());
  return upgradeOk && upgradeMissed == 0 ? measured : 2;
}
