// The parcel repository over a large parcel table: the first opening in a fresh process
// and the warm median, a header sort, Quick Locate searches from "Find" to a filled
// list (beside the sqlite3 shell's time for the same query), and the process's peak
// memory, each against its target; exits non-zero when one is missed. The session's first
// search, which reads the searched texts into memory, is shown without a target.
//   bench_parcels [parcels] [--keep folder]   (default 100 000; 1000000 for the million-row figures)
// --keep copies the generated data folder there, so later runs can measure the same
// parcels without generating them again:  bench_parcels --measure folder
//   bench_parcels --cut-sync [roll] [at...]   (default 200 000; cut at 100 000 and 190 000)
// times the first opening after a synchronisation of the roll killed once that many of its
// parcels were in the parcel table: to the first window, to the take-back's window and to
// its end, while another program writes to the table every 5 ms.
// The parcels come from the shared test-data generator; the window is measured in a
// process of its own, started on the generated data folder, so its first opening and its
// memory are those of a program that has just started.
#include "benchutil.h"
#include "upgradebench.h"
#include "common/mainfrm.h"
#include "common/msgbox.h"
#include "parcels/mdb.h"
#include "parcels/sblfrm.h"
#include "parcels/taxroll.h"
#include "parcels/taxrollwait.h"
#include "platform/db/connection.h"
#include "platform/db/textindex.h"
#include "platform/db/values.h"
#include "support/casegen.h"
#include "support/support.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QTableView>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::peakMemoryMb;

// The window over the data folder, measured; returns the process's exit code.
int measure(const QString& dataFolder) {
  // The offscreen platform's notes about what it cannot do are no figures.
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
    if (!text.startsWith(QLatin1String("This plugin does not support"))) std::fprintf(stderr, "%s\n", qPrintable(text));
  });
  setMsgBoxHook([](const MsgBoxCall& call) {
    std::fprintf(stderr, "message: %s\n", qPrintable(call.text));
    return int(vb::vbOK);
  });
  parcelDbPath = dataFolder + QStringLiteral("/sbl.mdb");
  isAdmin = true;

  auto openWindow = [] {
    sblfrm* w = sblfrm::instance();
    w->show();
    QApplication::processEvents();
    (void)w->grab();  // the list really drawn
  };
  QElapsedTimer first;
  first.start();
  openWindow();
  const double firstOpen = double(first.nsecsElapsed()) / 1e6;
  const int parcels = sblfrm::existing()->model->rowCount();
  std::printf("parcels listed: %d\n", parcels);
  std::printf("first opening in a fresh process, list shown: %7.1f ms\n", firstOpen);
  const double open = bench::medianMs([] { sblfrm::unload(); }, openWindow);
  std::printf("opening, list shown (warm, median of 7):      %7.1f ms\n", open);
  sblfrm* w = sblfrm::instance();
  w->show();
  QApplication::processEvents();

  const double reset = bench::medianMs([w] { w->resetdb(); });
  std::printf("Reset (whole table again):                     %7.1f ms\n", reset);

  double slowestSort = 0;
  for (int column = 1; column <= 4; ++column) {
    const double ms = bench::medianMs([w, column] {
      w->headerClicked(column);
      QApplication::processEvents();
      (void)w->ListView1->grab();
    });
    std::printf("header sort, column %d (both directions):       %7.1f ms\n", column, ms);
    slowestSort = std::max(slowestSort, ms);
  }

  struct Search {
    const char* what;
    QStringList key;
    const char *owner, *permit, *location, *notes;
  } searches[] = {
      {"key 17-0-0-25 (sections and blocks)", {"17", "25", "", "", ""}, "", "", "", ""},
      {"key section 3 only", {"3", "", "", "", ""}, "", "", "", ""},
      {"owner O'BRIEN", {}, "o'brien", "", "", ""},
      {"location \"12 OAK\"", {}, "", "", "12 oak", ""},
      {"permit 7-21", {}, "", "7-21", "", ""},
      {"notes \"parcel 9999\" and owner SMITH", {}, "smith", "", "", "parcel 9999"},
      {"notes \"parcel 9999\"", {}, "", "", "", "parcel 9999"},
      {"notes \"of parcel 1\" (common)", {}, "", "", "", "of parcel 1"},
      {"nothing matches", {}, "nobody at all", "", "", ""},
  };
  // The first search of a session reads the keys and the searched column's texts, which
  // later searches take from memory until the file changes.
  {
    QElapsedTimer clock;
    clock.start();
    w->iLook_Click();
    w->Text2->setText(QStringLiteral("o'brien"));
    w->ILocate_Click();
    QApplication::processEvents();
    std::printf("first Quick Locate of the session (owner, reads keys and owners): %7.1f ms\n",
                double(clock.nsecsElapsed()) / 1e6);
  }
  double slowestLocate = 0;
  for (const auto& s : searches) {
    int rows = 0;
    const double ms = bench::medianMs([w] { w->iLook_Click(); },
                                      [&] {
                                        for (int i = 0; i < s.key.size(); ++i)
                                          w->findChild<QLineEdit*>(QString("Text1(%1)").arg(i + 2))->setText(s.key[i]);
                                        w->Text2->setText(s.owner);
                                        w->Text4->setText(s.permit);
                                        w->Text5->setText(s.location);
                                        w->Text3->setPlainText(s.notes);
                                        w->ILocate_Click();
                                        QApplication::processEvents();
                                        rows = w->model->rowCount();
                                      });
    slowestLocate = std::max(slowestLocate, ms);
    // The same search as the list's query, with LIKE for the shell, which has no
    // CONTAINS_TEXT: the shell's own time for the query and its rows.
    QStringList where;
    const bool onKey = !s.key.isEmpty();
    auto like = [&](const QString& field, const QString& text) {
      where << QStringLiteral("%1 LIKE '%2'%3")
                   .arg(field, db::likePattern(text, db::LikeMatch::Contains).replace(u'\'', QStringLiteral("''")),
                        QLatin1String(db::kLikeEscape));
    };
    if (onKey) like(QStringLiteral("SBLF"), mdb::TrimSBL(mdb::MakeSBL(w->searchPanel)).trimmed());
    for (const auto& [field, text] : {std::pair{"ASSOC", s.owner}, {"PERMIT", s.permit}, {"LOCN1", s.location}})
      if (*text) like(QLatin1String(field), QString::fromUtf8(text));
    if (*s.notes) {
      like(QStringLiteral("NOTES"), QString::fromUtf8(s.notes));
      like(QStringLiteral("HISTORICAL"), QString::fromUtf8(s.notes));
      const QString history = where.takeLast(), notes = where.takeLast();
      where << QStringLiteral("(%1 OR %2)").arg(notes, history);
    }
    const QString sql = QStringLiteral("SELECT rowid FROM SBL WHERE %1 ORDER BY %2SBLF")
                            .arg(where.join(QStringLiteral(" AND ")), onKey && where.size() == 1 ? "" : "+");
    std::vector<double> shell = bench::sqliteShellQueryMs(dataFolder + QStringLiteral("/sbl.mdb"), sql, 3);
    std::sort(shell.begin(), shell.end());
    const QString shellMs = shell.empty() ? QStringLiteral("   n/a") : QString::number(shell[shell.size() / 2], 'f', 1);
    const QString ratio =
        shell.empty() ? QStringLiteral("n/a") : QString::number(ms / std::max(0.1, shell[shell.size() / 2]), 'f', 2);
    std::printf(
        "Quick Locate %-40s %7.1f ms  (%6d rows)  sqlite3 shell, same search with plain LIKE: %7s ms, ratio %s\n",
        s.what, ms, rows, qPrintable(shellMs), qPrintable(ratio));
  }
  sblfrm::unload();

  const bool million = parcels > 100000;
  const double most = million ? 300.0 : 100.0;
  std::printf("\nat %d parcels:", parcels);
  return bench::reportTargets({
      {QStringLiteral("parcel list, first opening"), firstOpen, most, QStringLiteral("ms")},
      {QStringLiteral("parcel list, opening (warm)"), open, most, QStringLiteral("ms")},
      {QStringLiteral("parcel list, slowest header sort"), slowestSort, most, QStringLiteral("ms")},
      {QStringLiteral("slowest Quick Locate"), slowestLocate, 50.0, QStringLiteral("ms")},
      {QStringLiteral("parcel window, peak memory"), peakMemoryMb(), 150.0, QStringLiteral("MB")},
  });
}

// ---- the first opening after a synchronisation cut off -----------------------------

QString rollKey(int i) { return QStringLiteral("%1-0-0-1-1-0-0-0").arg(i); }

// "--sync <folder>": the administrator's synchronisation of the folder's tax roll.
int synchronise(const QString& folder) {
  bench::printMessagesQuietly();
  SetDataFolder(folder);
  parcelDbPath = folder + QStringLiteral("/sbl.mdb");
  sblVersion = 18;
  isAdmin = true;
  setPausesEnabled(false);
  SynchronizeSBLRepository();
  return 0;
}

// "--open-cut <folder>": the parcel service's first opening, as at the program's start.
int openAfterCut(const QString& folder) {
  bench::printMessagesQuietly();
  parcelDbPath = folder + QStringLiteral("/sbl.mdb");
  isAdmin = true;
  QElapsedTimer clock;
  const auto now = [&clock] { return double(clock.nsecsElapsed()) / 1e6; };
  // The program shows a window at the first step of an index fill, and the take-back's own.
  double firstWindow = -1, fillFirst = -1, fillLast = -1, backShown = -1, backEnd = -1;
  qint64 filled = 0;
  db::setTextIndexProgress([&](const QString&, qint64 done, qint64) {
    if (firstWindow < 0) firstWindow = now();
    if (fillFirst < 0) fillFirst = now();
    fillLast = now();
    filled = done;
  });
  TaxRollWait::setObserver([&](const QString&, double) {
    if (firstWindow < 0) firstWindow = now();
    if (backShown < 0) backShown = now();
    backEnd = now();
  });
  const double refused = bench::longestRefusalWhile(parcelDbPath, QStringLiteral("SBL"), [&] {
    clock.start();
    mdb::instance();
  });
  const double total = now();
  auto conn = db::Connection::open(parcelDbPath);
  const int left = conn ? conn->scalar(QStringLiteral("SELECT count(*) FROM SBL")).toInt() : -1;
  const bool logLeft = conn && conn->tableExists(QStringLiteral("SBL_SYNCLOG"));
  std::printf(
      "  first opening: %.0f ms in all; first window at %.0f ms; index fill %s; take-back window at %.0f ms, "
      "done at %.0f ms; %d parcels left%s\n",
      total, firstWindow,
      fillFirst < 0 ? "none"
                    : qPrintable(QStringLiteral("from %1 to %2 ms (%3 rows)")
                                     .arg(fillFirst, 0, 'f', 0)
                                     .arg(fillLast, 0, 'f', 0)
                                     .arg(filled)),
      backShown, backEnd, left, logLeft ? ", LOG STILL THERE" : "");
  const double noWindow = firstWindow < 0 ? total : firstWindow;
  return bench::reportTargets({
      {QStringLiteral("first opening after a cut-off synchronisation: no window for"), noWindow, 1000,
       QStringLiteral("ms")},
      {QStringLiteral("first opening after a cut-off synchronisation: a writer kept out"), refused, 1000,
       QStringLiteral("ms"), refused >= 0},
  });
}

// A roll of `roll` parcels synchronised into a parcel file and the synchronisation killed
// once `at` of its parcels are in the table; then the first opening, in a fresh process.
int cutSync(int roll, int at) {
  testsupport::TempFolders folders;
  const QString sbl = folders.data() + QStringLiteral("/sbl.mdb");
  {
    auto rps = db::Connection::open(folders.data() + QStringLiteral("/rps.mdb"));
    db::Transaction t(*rps);
    for (int i = 1; i <= roll; ++i)
      rps->execute(QStringLiteral(
                       "INSERT INTO RPS (RSBLF, RASSOC, RLOCN1, RCOORD1, RCOORD2) VALUES (?, ?, ?, '1', '2')"),
                   {rollKey(i), QStringLiteral("OWNER %1").arg(i), QStringLiteral("%1 MAIN ST").arg(i)});
    if (!t.commit()) return 1;
    // One parcel of the office's own, which the writer below rewrites.
    auto parcels = db::Connection::open(sbl);
    parcels->execute(QStringLiteral("INSERT INTO SBL (SBLF, ASSOC) VALUES ('0-0-0-0-0-0-0-1', 'OWN')"));
  }
  QProcess sync;
  sync.setProcessChannelMode(QProcess::ForwardedChannels);
  QElapsedTimer clock;
  clock.start();
  sync.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--sync"), folders.data()});
  sqlite3* watch = nullptr;
  sqlite3_open_v2(QFile::encodeName(sbl).constData(), &watch, SQLITE_OPEN_READONLY, nullptr);
  sqlite3_busy_timeout(watch, 50);
  int seen = 0;
  while (sync.state() != QProcess::NotRunning && seen < at + 1) {
    sqlite3_stmt* count = nullptr;
    if (sqlite3_prepare_v2(watch, "SELECT count(*) FROM SBL", -1, &count, nullptr) == SQLITE_OK &&
        sqlite3_step(count) == SQLITE_ROW)
      seen = sqlite3_column_int(count, 0);
    sqlite3_finalize(count);
    QThread::msleep(5);
  }
  sync.kill();  // SIGKILL: nothing of the program runs after it
  sync.waitForFinished(-1);
  sqlite3_stmt* count = nullptr;
  sqlite3_prepare_v2(watch, "SELECT count(*) FROM SBL", -1, &count, nullptr);
  seen = sqlite3_step(count) == SQLITE_ROW ? sqlite3_column_int(count, 0) - 1 : -1;
  sqlite3_finalize(count);
  sqlite3_close(watch);
  std::printf("roll of %d parcels, synchronisation killed after %.0f ms with %d of its parcels written\n", roll,
              double(clock.elapsed()), seen);
  if (seen >= roll) {
    std::fprintf(stderr, "the synchronisation ended before it was killed\n");
    return 1;
  }
  std::fflush(stdout);
  QProcess open;
  open.setProcessChannelMode(QProcess::ForwardedChannels);
  open.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--open-cut"), folders.data()});
  if (!open.waitForFinished(-1) || open.exitStatus() != QProcess::NormalExit) return 1;
  return open.exitCode();
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() > 2 && args[1] == QLatin1String("--measure")) return measure(args[2]);
  if (args.size() > 4 && args[1] == QLatin1String("--probe")) return bench::probeWrites(args[2], args[3], args[4]);
  if (args.size() > 2 && args[1] == QLatin1String("--sync")) return synchronise(args[2]);
  if (args.size() > 2 && args[1] == QLatin1String("--open-cut")) return openAfterCut(args[2]);
  if (args.size() > 1 && args[1] == QLatin1String("--cut-sync")) {
    const int roll = args.size() > 2 ? args[2].toInt() : 200000;
    QList<int> at;
    for (int i = 3; i < args.size(); ++i) at << args[i].toInt();
    if (at.isEmpty()) at = {100000, 190000};
    int worst = 0;
    for (const int n : at) worst = std::max(worst, cutSync(roll, n));
    return worst;
  }
  if (args.size() > 2 && args[1] == QLatin1String("--upgrade")) {
    std::vector<bench::Target> targets;
    const bool ok = bench::measureUpgrade(args[2], {"sbl.mdb"}, &targets);
    return std::max(bench::reportTargets(targets), ok ? 0 : 2);
  }

  const int count = args.size() > 1 ? std::max(1, args[1].toInt()) : 100000;
  testsupport::TempFolders folders;
  QElapsedTimer build;
  build.start();
  if (testsupport::generateCases(folders.data(), 0, count).parcelKeys.size() != count) {
    std::fprintf(stderr, "cannot generate the parcels\n");
    return 1;
  }
  std::printf("parcels: %d (generated in %.0f ms)\n", count, double(build.elapsed()));
  bench::keepGeneratedFolder(args, folders.data());
  // The upgrade at open of the file as the version before the search indexes left it,
  // a second program writing to it all the while.
  std::vector<bench::Target> upgradeTargets;
  const bool upgradeOk = bench::measureUpgrade(folders.data(), {"sbl.mdb"}, &upgradeTargets);
  const int upgradeMissed = bench::reportTargets(upgradeTargets);
  std::fflush(stdout);
  const int measured = bench::measureInFreshProcess(folders.data());
  return upgradeOk && upgradeMissed == 0 ? measured : 2;
}
