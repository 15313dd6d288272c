// Tax-roll import benchmark: a generated roll of 200 000 records (or the count given
// as the first argument), its parcels in an order unrelated to their keys as assessors
// write them, is analysed and imported into a blank rps.mdb; then, for comparison, the
// same rows in the same order are loaded from CSV by the sqlite3 shell's .import into a
// table of the same shape. The same is done for the roll sorted by key, and for a
// small roll, to see whether the cost of a record grows with the roll. Prints the
// times, their ratios (wall and CPU) and the peak memory of this process, and exits
// with 2 when a target is missed.
#include "benchutil.h"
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

double cpuSeconds(int who) {
  rusage u{};
  getrusage(who, &u);
  return u.ru_utime.tv_sec + u.ru_utime.tv_usec / 1e6 + u.ru_stime.tv_sec + u.ru_stime.tv_usec / 1e6;
}

QString csvField(const QVariant& v) {
  if (v.isNull()) return QString();
  QString s = v.toString();
  if (s.contains(QLatin1Char('"')) || s.contains(QLatin1Char(',')) || s.contains(QLatin1Char('\n')))
    s = QLatin1Char('"') + s.replace(QLatin1String("\""), QLatin1String("\"\"")) + QLatin1Char('"');
  return s;
}

struct Run {
  double analyseWall = 0, analyseCpu = 0, importWall = 0, importCpu = 0, againWall = 0;
  double peerWall = 0, peerCpu = 0;
  int records = 0;
  bool complete = false;
};

// The rows RPS holds, written as CSV in the order of the roll's lines.
bool writeCsv(const QString& path, const rollgen::Options& o) {
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly)) return false;
  QSqlQuery q(rps::instance()->connection()->database());
  q.setForwardOnly(true);
  q.prepare(QStringLiteral("SELECT * FROM RPS WHERE RSBLF = ?"));
  QByteArray buffer;
  for (int n = 0; n < o.records; ++n) {
    q.bindValue(0, rollgen::storedKey(rollgen::parcelAt(n, o)));
    if (!q.exec() || !q.next()) return false;
    QStringList fields;
    for (int i = 0; i < 13; ++i) fields << csvField(q.value(i));
    q.finish();
    buffer += fields.join(QLatin1Char(',')).toUtf8() + '\n';
    if (buffer.size() > (1 << 20)) {
      out.write(buffer);
      buffer.clear();
    }
  }
  out.write(buffer);
  return out.error() == QFile::NoError;
}

// Imports a roll of `records` into a data folder of its own under `root`, then lets the
// sqlite3 shell load the same rows.
Run measure(const QString& root, const QString& name, int records, bool scattered) {
  Run r;
  r.records = records;
  const QString folder = QDir(root).filePath(name);
  QDir().mkpath(folder);
  programFolder = folder;
  SetDataFolder(QDir(folder).filePath(QStringLiteral("databases")));
  QString error;
  if (!db::buildBlankDatabases(dataFolder, &error)) {
    std::fprintf(stderr, "bench_taxroll: %s\n", qPrintable(error));
    return r;
  }
  const QString rollFile = QDir(folder).filePath(QStringLiteral("RPS995T1.txt"));
  rollgen::Options o;
  o.records = records;
  o.headerLines = 3;
  o.scattered = scattered;
  rollgen::Written written;
  if (!rollgen::writeRoll(rollFile, o, &written)) return r;

  rpsimport* w = rpsimport::instance();
  w->setFileName(rollFile);
  double cpu = cpuSeconds(RUSAGE_SELF);
  QElapsedTimer t;
  t.start();
  w->ImportIn(1);
  r.analyseWall = t.elapsed() / 1000.0;
  r.analyseCpu = cpuSeconds(RUSAGE_SELF) - cpu;
  cpu = cpuSeconds(RUSAGE_SELF);
  t.restart();
  w->ImportIn(2);
  r.importWall = t.elapsed() / 1000.0;
  r.importCpu = cpuSeconds(RUSAGE_SELF) - cpu;
  const int imported = rps::instance()->rowCount();
  t.restart();
  w->ImportIn(2);
  r.againWall = t.elapsed() / 1000.0;

  const QString csv = QDir(folder).filePath(QStringLiteral("rps.csv"));
  if (imported != records || !writeCsv(csv, o)) {
    std::printf("%s: %d of %d records imported\n", qPrintable(name), imported, records);
    return r;
  }
  rps::unload();
  rpsimport::unload();
  QFile::remove(rollFile);

  const QString target = QDir(folder).filePath(QStringLiteral("csv-import.mdb"));
  {
    auto conn = db::Connection::open(target, nullptr, db::Connection::Mode::CreateIfMissing);
    QSqlDatabase database = conn->database();
    db::createTable(database, *db::findTable(QStringLiteral("RPS")), &error);
  }
  QProcess sqlite;
  cpu = cpuSeconds(RUSAGE_CHILDREN);
  t.restart();
  sqlite.start(QStringLiteral("sqlite3"), {target});
  if (!sqlite.waitForStarted()) {
    std::printf("sqlite3: not found\n");
    return r;
  }
  sqlite.write(QStringLiteral(".mode csv\n.import '%1' RPS\n").arg(csv).toUtf8());
  sqlite.closeWriteChannel();
  sqlite.waitForFinished(-1);
  r.peerWall = t.elapsed() / 1000.0;
  r.peerCpu = cpuSeconds(RUSAGE_CHILDREN) - cpu;
  const QByteArray complaints = sqlite.readAllStandardError();
  if (!complaints.isEmpty()) std::printf("sqlite3: %s\n", complaints.constData());
  auto conn = db::Connection::open(target);
  r.complete = conn && conn->scalar(QStringLiteral("SELECT COUNT(*) FROM RPS")).toInt() == records;
  QFile::remove(csv);
  std::printf(
      "%-22s analyse %6.2f s, import %6.2f s (cpu %6.2f s, %5.2f us a record), again %6.2f s; "
      "sqlite3 .import %6.2f s (cpu %6.2f s, %5.2f us a record)\n",
      qPrintable(name), r.analyseWall, r.importWall, r.importCpu, r.importCpu * 1e6 / records, r.againWall, r.peerWall,
      r.peerCpu, r.peerCpu * 1e6 / records);
  std::fflush(stdout);
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const int records = argc > 1 ? std::atoi(argv[1]) : 200000;
  constexpr int kSmall = 20000;
  setPausesEnabled(false);
  isAdmin = true;
  setMsgBoxHook([](const MsgBoxCall& call) {
    if (!call.text.startsWith(QLatin1String("Completed.")))
      std::printf("  message: %s\n", qPrintable(QString(call.text).replace(QLatin1Char('\n'), QLatin1String(" / "))));
    return int(vb::vbOK);
  });

  QTemporaryDir root;
  const Run small = measure(root.path(), QStringLiteral("scattered, small"), std::min(records, kSmall), true);
  const Run scattered = measure(root.path(), QStringLiteral("scattered"), records, true);
  const Run sorted = measure(root.path(), QStringLiteral("sorted by key"), records, false);
  const double peak = peakMegabytes();
  std::printf("memory: peak %.1f MB\n", peak);

  auto ratio = [](double a, double b) { return b > 0 ? a / b : 99.0; };
  std::vector<bench::Target> targets = {
      {QStringLiteral("scattered: import / sqlite3 (wall)"), ratio(scattered.importWall, scattered.peerWall), 1.3,
       QStringLiteral("x")},
      {QStringLiteral("scattered: import / sqlite3 (cpu)"), ratio(scattered.importCpu, scattered.peerCpu), 1.3,
       QStringLiteral("x")},
      {QStringLiteral("scattered: analyse + import / sqlite3 (wall)"),
       ratio(scattered.analyseWall + scattered.importWall, scattered.peerWall), 1.6, QStringLiteral("x")},
      {QStringLiteral("scattered: cpu a record / that of 20 000"),
       ratio(scattered.importCpu / scattered.records, small.importCpu / small.records), 1.3, QStringLiteral("x")},
      {QStringLiteral("sorted: import / sqlite3 (wall)"), ratio(sorted.importWall, sorted.peerWall), 1.3,
       QStringLiteral("x")},
      {QStringLiteral("sorted: import / sqlite3 (cpu)"), ratio(sorted.importCpu, sorted.peerCpu), 1.3,
       QStringLiteral("x")},
      // Against the shell's best case, the rows handed to it in key order: the wall time
      // of the sorting pass's files depends on what else the disk does, its work not.
      {QStringLiteral("scattered import / sqlite3 of the sorted rows (cpu)"),
       ratio(scattered.importCpu, sorted.peerCpu), 1.3, QStringLiteral("x")},
      {QStringLiteral("peak memory"), peak, 100, QStringLiteral("MB")},
  };
  std::printf("scattered import / sqlite3 of the sorted rows (wall): %.2f\n",
              ratio(scattered.importWall, sorted.peerWall));
  const bool complete = small.complete && scattered.complete && sorted.complete;
  if (!complete) std::printf("a run did not complete\n");
  for (bench::Target& t : targets) t.measured = complete;
  // The wall-clock rows, with both times beside the ratio.
  for (const auto& [row, run] : {std::pair{0, &scattered}, std::pair{4, &sorted}}) {
    targets[row].project = run->importWall * 1000.0;
    targets[row].peer = run->peerWall * 1000.0;
  }
  return bench::reportTargets(targets);
}
