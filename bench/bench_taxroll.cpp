// Tax-roll import benchmark: a generated roll of 200 000 records (or the count given
// as the first argument) is analysed and imported into a blank rps.mdb; then, for
// comparison, the same rows are loaded from CSV by the sqlite3 shell's .import into a
// table of the same shape. Prints the times, their ratios (wall and CPU) and the peak
// memory of this process, and exits with 2 when a target is missed.
#include "parcels/rps.h"
#include "parcels/rpsimport.h"
#include "platform/db/connection.h"
#include "platform/db/schema.h"
#include "rollgen.h"
#include "common/msgbox.h"
#include "common/mainfrm.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

namespace {

double peakMegabytes() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return u.ru_maxrss / 1024.0;  // kilobytes on Linux
}

// CPU seconds of this process so far: user, system.
std::pair<double, double> cpuSeconds() {
  rusage u{};
  getrusage(RUSAGE_SELF, &u);
  return {u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6, u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6};
}

double currentMegabytes() {
  QFile f(QStringLiteral("/proc/self/statm"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> parts = f.readAll().split(' ');
  return parts.size() > 1 ? parts[1].toLongLong() * 4096.0 / (1024 * 1024) : 0;
}

QString csvField(const QVariant& v) {
  if (v.isNull()) return QString();
  QString s = v.toString();
  if (s.contains(QLatin1Char('"')) || s.contains(QLatin1Char(',')) || s.contains(QLatin1Char('\n')))
    s = QLatin1Char('"') + s.replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int records = argc > 1 ? std::atoi(argv[1]) : 200000;
  setPausesEnabled(false);
  isAdmin = true;
  setMsgBoxHook([](const MsgBoxCall& call) {
    std::printf("  message: %s\n", qPrintable(QString(call.text).replace(QLatin1Char('\n'), QLatin1String(" / "))));
    return int(vb::vbOK);
  });

  QTemporaryDir root;
  programFolder = root.path();
  SetDataFolder(root.filePath(QStringLiteral("databases")));
  QString error;
  if (!db::buildBlankDatabases(dataFolder, &error)) {
    std::fprintf(stderr, "bench_taxroll: %s\n", qPrintable(error));
    return 1;
  }

  const QString rollFile = root.filePath(QStringLiteral("RPS995T1.txt"));
  rollgen::Options o;
  o.records = records;
  o.headerLines = 3;
  rollgen::Written written;
  if (!rollgen::writeRoll(rollFile, o, &written)) return 1;
  std::printf("roll: %d records, %d lines, %.1f MB\n", records, written.lines, written.bytes / 1048576.0);
  const double baseline = currentMegabytes();

  rpsimport* w = rpsimport::instance();
  w->setFileName(rollFile);
  const auto cpuStart = cpuSeconds();
  QElapsedTimer t;
  t.start();
  w->ImportIn(1);
  const double analyseSeconds = t.elapsed() / 1000.0;
  std::printf("analyse pass: %.2f s, %d records, confidence %s\n", analyseSeconds, w->count(),
              qPrintable(rpsimport::confidenceText(w->confidence())));
  const auto cpuBefore = cpuSeconds();
  const double analyseCpu = cpuBefore.first - cpuStart.first + cpuBefore.second - cpuStart.second;
  t.restart();
  w->ImportIn(2);
  const double importSeconds = t.elapsed() / 1000.0;
  const auto cpuAfter = cpuSeconds();
  const double importCpu = cpuAfter.first - cpuBefore.first + cpuAfter.second - cpuBefore.second;
  std::printf("import pass:  %.2f s, %d records written (cpu: user %.2f s, system %.2f s)\n", importSeconds,
              w->count(), cpuAfter.first - cpuBefore.first, cpuAfter.second - cpuBefore.second);
  t.restart();
  w->ImportIn(2);
  std::printf("second import (every key present): %.2f s\n", t.elapsed() / 1000.0);
  const double peak = peakMegabytes();
  std::printf("memory: peak %.1f MB (resident before the passes %.1f MB)\n", peak, baseline);

  // The same rows as CSV, for the sqlite3 shell.
  const QString csv = root.filePath(QStringLiteral("rps.csv"));
  {
    QFile out(csv);
    out.open(QIODevice::WriteOnly);
    QSqlQuery q(rps::instance()->connection()->database());
    q.setForwardOnly(true);
    q.exec(QStringLiteral("SELECT * FROM RPS"));
    QByteArray buffer;
    while (q.next()) {
      QStringList fields;
      for (int i = 0; i < 13; ++i) fields << csvField(q.value(i));
      buffer += fields.join(QLatin1Char(',')).toUtf8() + '\n';
      if (buffer.size() > (1 << 20)) {
        out.write(buffer);
        buffer.clear();
      }
    }
    out.write(buffer);
  }
  rps::unload();
  rpsimport::unload();

  const QString target = root.filePath(QStringLiteral("csv-import.mdb"));
  {
    db::Error e;
    auto conn = db::Connection::open(target, &e, db::Connection::Mode::CreateIfMissing);
    QSqlDatabase database = conn->database();
    db::createTable(database, *db::findTable(QStringLiteral("RPS")), &error);
  }
  QProcess sqlite;
  t.restart();
  rusage children{};
  sqlite.start(QStringLiteral("sqlite3"), {target});
  if (!sqlite.waitForStarted()) {
    std::printf("sqlite3: not found\n");
    return 0;
  }
  sqlite.write(QStringLiteral(".mode csv\n.import '%1' RPS\n").arg(csv).toUtf8());
  sqlite.closeWriteChannel();
  sqlite.waitForFinished(-1);
  const double sqliteSeconds = t.elapsed() / 1000.0;
  getrusage(RUSAGE_CHILDREN, &children);
  const QByteArray complaints = sqlite.readAllStandardError();
  if (!complaints.isEmpty()) std::printf("sqlite3: %s\n", complaints.constData());
  const double sqliteCpu = children.ru_utime.tv_sec + children.ru_utime.tv_usec / 1e6 + children.ru_stime.tv_sec +
                          children.ru_stime.tv_usec / 1e6;
  {
    auto conn = db::Connection::open(target);
    std::printf("sqlite3 .import of the same rows as CSV: %.2f s (%s rows; cpu %.2f s)\n", sqliteSeconds,
                qPrintable(conn->scalar(QStringLiteral("SELECT COUNT(*) FROM RPS")).toString()), sqliteCpu);
  }
  struct Target {
    const char* what;
    double value, most;
  } targets[] = {
      {"import / sqlite3 (wall)", importSeconds / sqliteSeconds, 1.3},
      {"analyse + import / sqlite3 (wall)", (analyseSeconds + importSeconds) / sqliteSeconds, 1.6},
      {"import / sqlite3 (cpu)", sqliteCpu > 0 ? importCpu / sqliteCpu : 0, 1.3},
      {"analyse + import / sqlite3 (cpu)", sqliteCpu > 0 ? (analyseCpu + importCpu) / sqliteCpu : 0, 1.6},
      {"peak memory, MB", peak, 100},
  };
  int missed = 0;
  for (const Target& t : targets) {
    const bool ok = t.value <= t.most;
    missed += !ok;
    std::printf("%-36s %8.2f  target at most %6.2f  %s\n", t.what, t.value, t.most, ok ? "met" : "MISSED");
  }
  return missed ? 2 : 0;
}
