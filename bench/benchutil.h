#pragma once
// Timing helpers the benchmarks share.

#include "common/msgbox.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <sqlite3.h>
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
// (the machine may be busy); fewer, or none, when the shell is missing or fails. The
// rows go to `outputFile`, or nowhere.
inline std::vector<double> sqliteShellRunsMs(const QString& database, const QString& sql, int times,
                                             const QString& outputFile = QString()) {
  std::vector<double> runs;
  for (int run = 0; run < times; ++run) {
    QElapsedTimer clock;
    clock.start();
    QProcess sqlite;
    sqlite.setStandardOutputFile(outputFile.isEmpty() ? QProcess::nullDevice() : outputFile);
    sqlite.start(QStringLiteral("sqlite3"), {database, sql});
    if (!sqlite.waitForFinished(120000) || sqlite.exitCode() != 0) break;
    runs.push_back(double(clock.nsecsElapsed()) / 1e6);
  }
  return runs;
}

// The sqlite3 shell's own time (".timer on") for running `sql` and writing its rows to
// /dev/null: the query alone, without starting the shell, and run a second time in the
// same shell, since a fresh process's first run pays for its memory's first use. `times`
// runs in milliseconds; fewer, or none, when the shell is missing or fails.
inline std::vector<double> sqliteShellQueryMs(const QString& database, const QString& sql, int times) {
  std::vector<double> runs;
  for (int run = 0; run < times; ++run) {
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {database});
    sqlite.write(QStringLiteral(".timer on\n.output /dev/null\n%1;\n%1;\n").arg(sql).toUtf8());
    sqlite.closeWriteChannel();
    if (!sqlite.waitForFinished(120000) || sqlite.exitCode() != 0) break;
    const QString out = QString::fromUtf8(sqlite.readAllStandardOutput());
    const qsizetype at = out.lastIndexOf(QLatin1String("Run Time: real "));
    if (at < 0) break;
    runs.push_back(out.mid(at + 15).section(QLatin1Char(' '), 0, 0).toDouble() * 1000.0);
  }
  return runs;
}

// The process's peak resident memory so far, in MB (0 where /proc is not there).
inline double peakMemoryMb() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
  return 0;
}

// "--keep <folder>" among the arguments: copies the generated data folder there, so that
// later runs ("<program> --measure <copy>") can measure the same data without making it.
inline void keepGeneratedFolder(const QStringList& args, const QString& folder) {
  const qsizetype at = args.indexOf(QStringLiteral("--keep"));
  if (at < 0 || at + 1 >= args.size()) return;
  const QString target = args[at + 1];
  QDir().mkpath(target);
  for (const QString& file : QDir(folder).entryList(QDir::Files)) {
    QFile::remove(target + u'/' + file);
    QFile::copy(folder + u'/' + file, target + u'/' + file);
  }
}

// Runs this program again as "<program> --measure <folder>", so that what is measured
// starts in a fresh process (its memory its own, no cache warmed by making the data);
// its output goes with this one's. Its exit code, or 1 when it did not run to its end.
inline int measureInFreshProcess(const QString& folder) {
  std::fflush(stdout);
  QProcess window;
  window.setProcessChannelMode(QProcess::ForwardedChannels);
  window.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--measure"), folder});
  if (!window.waitForFinished(-1) || window.exitStatus() != QProcess::NormalExit) {
    std::fprintf(stderr, "the measuring process failed: %s\n", qPrintable(window.errorString()));
    return 1;
  }
  return window.exitCode();
}

// ---- a second workstation writing while a file is upgraded -----------------------------
// "<program> --probe <file> <table> <stop file>": a writer of another program, without a
// busy timeout, trying every 5 ms to rewrite one row of the table (its first row's
// rowid, unchanged) until the stop file appears; prints "ready" once it has the file
// open, then "refused <longest ms> <attempts> <refusals>": the longest time between two
// writes that went through (or from the last one to the stop).
inline int probeWrites(const QString& file, const QString& table, const QString& stopFile) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(QFile::encodeName(file).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) return 1;
  sqlite3_busy_timeout(db, 0);
  const QByteArray write =
      QStringLiteral("UPDATE \"%1\" SET rowid = rowid WHERE rowid = (SELECT min(rowid) FROM \"%1\")")
          .arg(table)
          .toUtf8();
  std::printf("ready\n");
  std::fflush(stdout);
  QElapsedTimer clock;
  clock.start();
  qint64 lastWrite = 0, longest = 0, attempts = 0, refusals = 0;
  while (!QFile::exists(stopFile)) {
    ++attempts;
    bool written = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    if (written) {
      written = sqlite3_exec(db, write.constData(), nullptr, nullptr, nullptr) == SQLITE_OK &&
                sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
      if (!written) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    const qint64 now = clock.nsecsElapsed() / 1000;
    if (written) {
      longest = std::max(longest, now - lastWrite);
      lastWrite = now;
    } else {
      ++refusals;
    }
    QThread::usleep(5000);
  }
  longest = std::max(longest, clock.nsecsElapsed() / 1000 - lastWrite);
  sqlite3_close(db);
  std::printf("refused %.1f %lld %lld\n", double(longest) / 1000.0, attempts, refusals);
  return 0;
}

// Runs `open` (the upgrade at open of `file`) while this program, started again as the
// probe above, writes to the file's table: the longest time the probe was kept out (ms),
// -1 when the probe did not run.
inline double longestRefusalWhile(const QString& file, const QString& table, const std::function<void()>& open) {
  const QString stop = file + QStringLiteral(".stop");
  QFile::remove(stop);
  QProcess probe;
  probe.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--probe"), file, table, stop});
  if (!probe.waitForReadyRead(30000)) {
    open();
    return -1;
  }
  probe.readLine();
  open();
  QFile(stop).open(QIODevice::WriteOnly);
  probe.waitForFinished(-1);
  QFile::remove(stop);
  const QList<QByteArray> said = probe.readAll().trimmed().split(' ');
  if (said.size() < 4 || said[0] != "refused") return -1;
  std::printf("  a second program writing every 5 ms: %s attempts, %s refused, kept out at most %s ms\n",
              said[2].constData(), said[3].constData(), said[1].constData());
  return said[1].toDouble();
}

// The text of the last message box shown (printMessagesQuietly); a benchmark may clear it.
inline QString& lastMessage() {
  static QString text;
  return text;
}

// Qt's warnings of the offscreen platform are left out of a benchmark's output; every
// message box the program shows is printed and answered OK.
inline void printMessagesQuietly() {
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
    if (!text.startsWith(QLatin1String("This plugin does not support"))) std::fprintf(stderr, "%s\n", qPrintable(text));
  });
  setMsgBoxHook([](const MsgBoxCall& call) {
    std::printf("message: %s\n", qPrintable(call.text));
    lastMessage() = call.text;
    return int(vb::vbOK);
  });
}

// A figure and the most it may be. Where a peer did the same work in the same run,
// `project` and `peer` hold both times (ms) and `value` is usually their ratio.
struct Target {
  QString what;
  double value, most;
  QString unit;  // "ms", "x", "MB", ...
  bool measured = true;
  double project = -1, peer = -1;
};

// Prints each figure beside its target; 2 when one is missed or could not be measured,
// else 0: the benchmark's exit code. With VEXA_BENCH_TABLE set, each figure is also
// appended to that file as a line of tab-separated fields (benchmark, work, project ms,
// peer ms, figure, unit, most, met), from which bench/run-all prints one table.
inline int reportTargets(const std::vector<Target>& targets) {
  int missed = 0;
  std::printf("\ntargets:\n");
  FILE* table = nullptr;
  if (const QByteArray path = qgetenv("VEXA_BENCH_TABLE"); !path.isEmpty()) table = std::fopen(path.constData(), "a");
  const QString benchmark = QCoreApplication::instance() ? QFileInfo(QCoreApplication::applicationFilePath()).fileName()
                                                         : QStringLiteral("benchmark");
  for (const Target& t : targets) {
    const bool ok = t.measured && t.value <= t.most;
    missed += ok ? 0 : 1;
    std::printf("  %-44s %10s %-3s target at most %8.1f %-3s %s\n", qPrintable(t.what),
                t.measured ? qPrintable(QString::number(t.value, 'f', 1)) : "-", qPrintable(t.unit), t.most,
                qPrintable(t.unit),
                !t.measured ? "NOT MEASURED"
                : ok        ? "met"
                            : "MISSED");
    if (table) {
      const auto number = [](double v) { return v < 0 ? QStringLiteral("-") : QString::number(v, 'f', 1); };
      std::fprintf(table, "%s\t%s\t%s\t%s\t%s\t%s\t%s\t%s\n", qPrintable(benchmark),
                   qPrintable(QString(t.what).replace(QLatin1Char('\t'), QLatin1Char(' '))),
                   qPrintable(number(t.project)), qPrintable(number(t.peer)),
                   t.measured ? qPrintable(QString::number(t.value, 'f', 2)) : "-", qPrintable(t.unit),
                   qPrintable(QString::number(t.most, 'g', 6)),
                   !t.measured ? "not measured"
                   : ok        ? "met"
                               : "MISSED");
    }
  }
  if (table) std::fclose(table);
  return missed ? 2 : 0;
}

}  // namespace bench
