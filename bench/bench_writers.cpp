// Many workstations saving into one shared file at once: each of N processes saves
// rows of one table M times, back to back, through the record layer, and reports how
// long each save took. Run twice: with the engine's own way of waiting for a lock (its
// busy timeout, as a plain SQLite program waits), then with the program's. Prints the
// distribution of all waits (median, 99th percentile, longest) of each and exits with 2
// when a save of the program's run failed or its longest wait reached 5 s.
//   bench_writers [processes] [saves]     (default 16 300)
#include "benchutil.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kRows = 1000;

// One workstation: waits for the start file, then saves and prints its waits.
int writer(const QString& file, const QString& start, int index, int saves, bool engineWait) {
  db::Error error;
  auto conn = db::Connection::open(file, &error);
  if (!conn) {
    std::fprintf(stderr, "writer %d: %s\n", index, qPrintable(error.text));
    return 1;
  }
  if (engineWait) conn->execute(QStringLiteral("PRAGMA busy_timeout = %1").arg(db::busyTimeoutMs()));
  std::printf("ready\n");
  std::fflush(stdout);
  while (!QFile::exists(start)) QThread::msleep(1);
  QByteArray waits = "waits";
  int failures = 0;
  for (int i = 0; i < saves; ++i) {
    db::Recordset row;
    // Each workstation its own rows: a save is never refused for another's change.
    const int id = 1 + (index * 10 + i % 10) % kRows;
    if (!row.open(conn, {QStringLiteral("SELECT * FROM ITEMS WHERE ID = ?"), {id}})) {
      ++failures;
      continue;
    }
    row.setValue(QStringLiteral("NAME"), QStringLiteral("saved by %1, save %2").arg(index).arg(i));
    row.setValue(QStringLiteral("N"), row.value(QStringLiteral("N")).toInt() + 1);
    QElapsedTimer clock;
    clock.start();
    const bool ok = row.update();
    waits += ' ' + QByteArray::number(clock.nsecsElapsed() / 1e6, 'f', 2);
    if (!ok) {
      ++failures;
      std::fprintf(stderr, "writer %d: %s\n", index, qPrintable(row.lastError().text));
    }
  }
  std::printf("%s\nfailures %d\n", waits.constData(), failures);
  return 0;
}

double percentile(const std::vector<double>& sorted, double p) {
  return sorted[std::min(sorted.size() - 1, size_t(p * double(sorted.size())))];
}

// One round of `processes` workstations saving `saves` times each; true when the goal is met.
// The longest wait (ms) and the saves that failed go to `longestMs` and `failed`.
bool round(const QString& program, int processes, int saves, bool engineWait, double* longestMs = nullptr,
           int* failed = nullptr) {
  QTemporaryDir dir;
  const QString file = dir.filePath(QStringLiteral("shared.mdb")), start = dir.filePath(QStringLiteral("start"));
  {
    auto conn = db::Connection::open(file, nullptr, db::Connection::Mode::CreateIfMissing);
    if (!conn ||
        !conn->execute(QStringLiteral("CREATE TABLE ITEMS (ID INTEGER PRIMARY KEY, NAME VARCHAR(60), N INTEGER)")))
      return false;
    db::Transaction t(*conn);
    for (int i = 1; i <= kRows; ++i) conn->execute(QStringLiteral("INSERT INTO ITEMS (NAME, N) VALUES ('', 0)"));
    if (!t.commit()) return false;
  }
  std::vector<std::unique_ptr<QProcess>> writers;
  for (int i = 0; i < processes; ++i) {
    writers.push_back(std::make_unique<QProcess>());
    writers.back()->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    writers.back()->start(program, {QStringLiteral("--writer"), file, start, QString::number(i), QString::number(saves),
                                    engineWait ? QStringLiteral("engine") : QStringLiteral("program")});
  }
  for (auto& w : writers) {
    while (!w->canReadLine() && w->waitForReadyRead(30000)) {
    }
    w->readLine();
  }
  QElapsedTimer wall;
  wall.start();
  QFile(start).open(QIODevice::WriteOnly);
  std::vector<double> waits;
  int failures = 0;
  for (auto& w : writers) {
    w->waitForFinished(-1);
    for (const QByteArray& line : w->readAllStandardOutput().split('\n')) {
      const QList<QByteArray> words = line.split(' ');
      if (words.first() == "waits")
        for (qsizetype i = 1; i < words.size(); ++i) waits.push_back(words[i].toDouble());
      else if (words.first() == "failures" && words.size() > 1) failures += words[1].toInt();
    }
    if (w->exitCode() != 0) ++failures;
  }
  const double seconds = wall.elapsed() / 1000.0;
  std::sort(waits.begin(), waits.end());
  if (waits.empty()) return false;
  const double longest = waits.back();
  if (longestMs) *longestMs = longest;
  if (failed) *failed = failures;
  int overOneSecond = 0;
  for (double w : waits) overOneSecond += w >= 1000;
  std::printf("%s: %d processes x %d saves: %zu saves in %.1f s, %d failed\n",
              engineWait ? "the engine's wait " : "the program's wait", processes, saves, waits.size(), seconds,
              failures);
  std::printf("  wait per save: median %.1f ms, 99th percentile %.1f ms, longest %.1f ms, %d over 1 s\n",
              percentile(waits, 0.5), percentile(waits, 0.99), longest, overOneSecond);
  std::fflush(stdout);
  return failures == 0 && longest < 5000;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  if (args.size() == 7 && args[1] == QLatin1String("--writer"))
    return writer(args[2], args[3], args[4].toInt(), args[5].toInt(), args[6] == QLatin1String("engine"));
  const int processes = args.size() > 1 ? args[1].toInt() : 16;
  const int saves = args.size() > 2 ? args[2].toInt() : 300;
  double engineLongest = -1, longest = -1;
  int failed = -1;
  round(app.applicationFilePath(), processes, saves, true, &engineLongest);
  const bool ran = round(app.applicationFilePath(), processes, saves, false, &longest, &failed) || longest >= 0;
  bench::Target wait{QStringLiteral("%1 x %2 saves: longest wait").arg(processes).arg(saves), longest, 5000,
                     QStringLiteral("ms"), ran};
  wait.project = longest;
  wait.peer = engineLongest;  // the engine's own wait, in the same run
  return bench::reportTargets({wait, {QStringLiteral("saves that failed"), double(failed), 0, QString(), ran}});
}
