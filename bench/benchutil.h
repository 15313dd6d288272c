#pragma once
// Timing helpers the benchmarks share.

#include <QElapsedTimer>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <vector>

namespace bench {

// The median of `times` runs of `run`, in milliseconds; `setup` runs before each one
// and is not timed.
inline double medianMs(const std::function<void()>& setup, const std::function<void()>& run, int times = 7) {
  std::vector<double> ms;
  for (int i = 0; i < times; ++i) {
    if (setup) setup();
    QElapsedTimer clock;
    clock.start();
    run();
    ms.push_back(double(clock.nsecsElapsed()) / 1e6);
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

inline double medianMs(const std::function<void()>& run, int times = 7) { return medianMs({}, run, times); }

// The sqlite3 shell's time for printing the rows of `sql`, `times` runs in milliseconds
// (the machine may be busy); fewer, or none, when the shell is missing or fails.
inline std::vector<double> sqliteShellRunsMs(const QString& database, const QString& sql, int times) {
  std::vector<double> runs;
  for (int run = 0; run < times; ++run) {
    QElapsedTimer clock;
    clock.start();
    QProcess sqlite;
    sqlite.setStandardOutputFile(QProcess::nullDevice());
    sqlite.start(QStringLiteral("sqlite3"), {database, sql});
    if (!sqlite.waitForFinished(120000) || sqlite.exitCode() != 0) break;
    runs.push_back(double(clock.nsecsElapsed()) / 1e6);
  }
  return runs;
}

}  // namespace bench
