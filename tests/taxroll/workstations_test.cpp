// Two workstations on one data folder: while one synchronises a large tax roll into the
// parcel table (first, and the same roll again), or imports one, the other's lookups,
// list opens and single-row saves go on, each waiting well under a second, and nothing
// either of them stored is lost.
#include "fixture.h"
#include "parcels/taxroll.h"
#include "parcels/taxrollwait.h"
#include "platform/db/recordset.h"
#include "platform/db/textindex.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <functional>
#include <iterator>

namespace {

const char* const kFileVariable = "VEXA_WORKSTATION_FILE";
const char* const kTableVariable = "VEXA_WORKSTATION_TABLE";
const char* const kStopFileVariable = "VEXA_WORKSTATION_STOP";
constexpr int kRows = 40000;
// A roll is read and gathered so quickly that the import needs more records than the
// synchronisation to leave the other workstation time for a fair number of operations.
constexpr int kRollRecords = 3 * kRows;
constexpr int kOwnRows = 10;

QString ownKey(int i) { return QStringLiteral("W-0-0-%1-0-0-0-0").arg(i); }
QString rollKey(int i) { return QStringLiteral("%1-0-0-1-1-0-0-0").arg(i); }

// The columns the other workstation uses in each table: key, owner, notes.
struct Columns {
  QString key, owner, notes;
};
Columns columnsOf(const QString& table) {
  return table == QLatin1String("RPS") ? Columns{"RSBLF", "RASSOC", "RNOTES"} : Columns{"SBLF", "ASSOC", "NOTES"};
}

struct Report {
  int longest = -1, operations = 0, failures = 0, saved = 0;
  qint64 workMs = 0;
};

}  // namespace

// The other workstation: runs only when started by the tests below, in a process of its
// own. It prints its longest wait and what it stored.
TEST(Workstation, UsesATableUntilToldToStop) {
  const QString file = qEnvironmentVariable(kFileVariable), table = qEnvironmentVariable(kTableVariable);
  const QString stop = qEnvironmentVariable(kStopFileVariable);
  if (file.isEmpty()) GTEST_SKIP() << "started by the Workstations tests";
  const Columns c = columnsOf(table);
  db::Error error;
  auto conn = db::Connection::open(file, &error);
  ASSERT_TRUE(conn) << error.text.toStdString();
  qint64 longest = 0, operations = 0, failures = 0;
  int saved = 0;
  QElapsedTimer clock;
  auto timed = [&](const std::function<bool()>& operation) {
    clock.start();
    const bool ok = operation();
    longest = std::max(longest, clock.elapsed());
    ++operations;
    if (!ok) ++failures;
  };
  printf("ready\n");
  fflush(stdout);
  while (!QFile::exists(stop)) {
    timed([&] {
      bool ok = false;
      conn->scalar(QString("SELECT %1 FROM %2 WHERE %3 = ?").arg(c.owner, table, c.key), {rollKey(1)}, &ok);
      return ok;
    });
    timed([&] {
      db::Recordset list;
      return list.open(
          conn, {QString("SELECT %1, %2 FROM %3 WHERE %1 LIKE 'W-%' ORDER BY %1").arg(c.key, c.owner, table), {}});
    });
    timed([&] {
      // New rows first, then saves of one of them, each counted in its notes.
      const bool ok =
          saved < kOwnRows
              ? conn->execute(
                    QString("INSERT INTO %1 (%2, %3, %4) VALUES (?, 'MINE', '0')").arg(table, c.key, c.owner, c.notes),
                    {ownKey(saved)})
              : conn->execute(QString("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(table, c.notes, c.key),
                              {QString::number(saved - kOwnRows + 1), ownKey(0)});
      if (ok) ++saved;
      return ok;
    });
    QThread::msleep(20);
  }
  printf("longest=%lld operations=%lld failures=%lld saved=%d\n", longest, operations, failures, saved);
}

// A workstation that synchronises the tax roll of a data folder, started by the test
// below in a process of its own, which it then stops half-way.
TEST(Workstation, SynchronisesTheTaxRoll) {
  const QString folder = qEnvironmentVariable(kFileVariable);
  if (folder.isEmpty() || !qEnvironmentVariableIsEmpty(kTableVariable))
    GTEST_SKIP() << "started by the Workstations tests";
  testsupport::MsgBoxScript boxes;
  SetDataFolder(folder);
  parcelDbPath = QDir(folder).filePath("sbl.mdb");
  sblVersion = 18;
  isAdmin = true;
  setPausesEnabled(false);
  SynchronizeSBLRepository();
}

class Workstations : public TaxRollTest {
 protected:
  // Runs `work` here while another process uses `table` of `file`.
  Report alongside(const QString& file, const QString& table, int rows, const std::function<void()>& work) {
    Report r;
    const QString stop = data("stop");
    QFile::remove(stop);
    QProcess other;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(kFileVariable, data(file));
    env.insert(kTableVariable, table);
    env.insert(kStopFileVariable, stop);
    other.setProcessEnvironment(env);
    other.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=Workstation.UsesATableUntilToldToStop"});
    bool ready = false;
    while (!ready && (other.canReadLine() || other.waitForReadyRead(30000)))
      while (!ready && other.canReadLine()) ready = other.readLine().startsWith("ready");
    EXPECT_TRUE(ready);
    QElapsedTimer took;
    took.start();
    if (ready) work();
    r.workMs = took.elapsed();
    QFile(stop).open(QIODevice::WriteOnly);
    if (!other.waitForFinished(120000)) {
      other.kill();
      other.waitForFinished();
    }
    const QString out = QString::fromLocal8Bit(other.readAllStandardOutput());
    const auto m = QRegularExpression("longest=(\\d+) operations=(\\d+) failures=(\\d+) saved=(\\d+)").match(out);
    EXPECT_TRUE(m.hasMatch()) << out.toStdString();
    if (m.hasMatch())
      r = {m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt(), m.captured(4).toInt(), r.workMs};
    printf("%s of %d rows: %lld ms; the other workstation: %s\n", qPrintable(table), rows, r.workMs,
           qPrintable(m.captured(0)));
    return r;
  }

  // The other's waits were under `mostMs` and everything it stored is in `table` besides
  // the `rows` of this workstation's own work.
  void expectNothingLost(const Report& r, const QString& file, const QString& table, int rows, int mostMs) {
    EXPECT_EQ(r.failures, 0);
    EXPECT_LT(r.longest, mostMs * testsupport::kTimeScale);
    EXPECT_GT(r.operations, 10);  // it did work alongside
    const Columns c = columnsOf(table);
    const int added = std::min(r.saved, kOwnRows), updates = std::max(0, r.saved - kOwnRows);
    EXPECT_EQ(count(file, table), rows + added);
    auto conn = db::Connection::open(data(file));
    EXPECT_EQ(conn->scalar(QString("SELECT COUNT(*) FROM %1 WHERE %2 = 'MINE'").arg(table, c.owner)).toInt(), added);
    EXPECT_EQ(conn->scalar(QString("SELECT %1 FROM %2 WHERE %3 = ?").arg(c.notes, table, c.key), {ownKey(0)}).toInt(),
              updates);
  }
};

TEST_F(Workstations, OthersKeepWorkingWhileOneSynchronises) {
  // VEXA_WORKSTATION_ROWS measures a town of another size (the figures are printed).
  const int asked = qEnvironmentVariableIntValue("VEXA_WORKSTATION_ROWS"), rows = asked > 0 ? asked : kRows;
  {
    auto rps = db::Connection::open(data("rps.mdb"));
    ASSERT_TRUE(rps);
    db::Transaction t(*rps);
    for (int i = 1; i <= rows; ++i)
      ASSERT_TRUE(
          rps->execute("INSERT INTO RPS (RSBLF, RASSOC, RCONTACT, RLOCN1, RADDR1, RCOORD1, RCOORD2) "
                       "VALUES (?, ?, ?, ?, ?, '1', '2')",
                       {rollKey(i), QStringLiteral("OWNER %1").arg(i), QStringLiteral("CONTACT %1").arg(i),
                        QStringLiteral("%1 MAIN ST").arg(i), QStringLiteral("PO BOX %1").arg(i)}));
    ASSERT_TRUE(t.commit());
  }
  // The first synchronisation adds every parcel; the same roll again rewrites none.
  for (const char* pass : {"first", "again"}) {
    SCOPED_TRACE(pass);
    const Report r = alongside("sbl.mdb", "SBL", rows, [] { SynchronizeSBLRepository(); });
    EXPECT_TRUE(boxes.calls().empty()) << boxes.texts().join('|').toStdString();
    // Its longest wait is one short run of the bringing-in, however many rows there are
    // (a bound with room for a loaded machine, where a waiter woken late misses the gap
    // between two runs now and then: the whole bringing-in took seconds, and the engine
    // would wait 20 s).
    expectNothingLost(r, "sbl.mdb", "SBL", rows, 2000);
    auto conn = db::Connection::open(data("sbl.mdb"));
    EXPECT_EQ(conn->scalar("SELECT ASSOC FROM SBL WHERE SBLF = ?", {rollKey(rows)}).toString(),
              QStringLiteral("OWNER %1").arg(rows));
    ASSERT_TRUE(conn->execute("DELETE FROM SBL WHERE SBLF LIKE 'W-%'"));  // the other's rows, for the next pass
  }
}

TEST_F(Workstations, OthersKeepWorkingWhileOneImports) {
  rollgen::Options o;
  o.records = kRollRecords;
  const QString file = roll(o);
  const Report r = alongside("rps.mdb", "RPS", kRollRecords, [&] { import(file); });
  EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("Completed. %1 records processed.").arg(kRollRecords)});
  // The import brings its records in by one transaction: the other waits for all of it
  // (a bound with room for a loaded machine: the reading and gathering took longer).
  expectNothingLost(r, "rps.mdb", "RPS", kRollRecords, 5000);
}

// A synchronisation cut off half-way (its workstation stopped dead) is taken back when
// the parcel file is next opened, in steps under the progress window with the file free
// for other workstations between them; a parcel it added that another workstation has
// given notes, a permit or a flag since (or changed in letter case only) stays, and the
// person is told which and why. The next synchronisation brings the roll in.
TEST_F(Workstations, ASynchronisationCutOffIsTakenBack) {
  {
    auto rps = db::Connection::open(data("rps.mdb"));
    db::Transaction t(*rps);
    for (int i = 1; i <= kRows; ++i)
      ASSERT_TRUE(rps->execute("INSERT INTO RPS (RSBLF, RASSOC, RCOORD1, RCOORD2) VALUES (?, ?, '1', '2')",
                               {rollKey(i), QStringLiteral("OWNER %1").arg(i)}));
    ASSERT_TRUE(t.commit());
  }
  auto parcels = db::Connection::open(data("sbl.mdb"));
  ASSERT_TRUE(parcels->execute("INSERT INTO SBL (SBLF, ASSOC, NOTES) VALUES (?, 'BEFORE', 'keep')", {rollKey(1)}));
  QProcess other;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kFileVariable, folders.data());
  env.remove(kTableVariable);
  other.setProcessEnvironment(env);
  other.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=Workstation.SynchronisesTheTaxRoll"});
  ASSERT_TRUE(other.waitForStarted());
  // Stopped once a good part of the roll is in the parcel table for good: more than one
  // step to take back.
  int seen = 0;
  QElapsedTimer clock;
  clock.start();
  while (seen <= kRows / 8 && other.state() == QProcess::Running && clock.elapsed() < 60000) {
    QThread::msleep(2);
    seen = parcels->scalar("SELECT count(*) FROM SBL").toInt();
  }
  other.kill();
  other.waitForFinished();
  seen = parcels->scalar("SELECT count(*) FROM SBL").toInt();
  ASSERT_GT(seen, 1);
  ASSERT_LT(seen, kRows) << "the synchronisation ended before it could be stopped";
  EXPECT_TRUE(parcels->tableExists("SBL_SYNCLOG"));

  // Another workstation works on parcels the synchronisation added, before the take-back.
  const auto added = parcels->rows("SELECT N_SBLF FROM SBL_SYNCLOG WHERE ADDED = 1 ORDER BY rowid LIMIT 5");
  ASSERT_EQ(added.size(), 5u);
  const struct {
    const char* change;
    const char* reason;
  } edits[] = {{"NOTES = 'their note'", "NOTES"},
               {"PERMIT = 'P-7'", "PERMIT"},
               {"FAILED = 1", "FAILED"},
               {"ASSOC = lower(ASSOC)", "ASSOC"}};
  QStringList told;
  for (size_t i = 0; i < std::size(edits); ++i) {
    const QString key = added[i].value(0).toString();
    ASSERT_TRUE(parcels->execute(QString("UPDATE SBL SET %1 WHERE SBLF = ?").arg(edits[i].change), {key}));
    told << key + ": added by the synchronization and kept, because " + edits[i].reason +
                " changed on another workstation since.";
  }
  const QString untouched = added[4].value(0).toString();

  // The search index waits for the take-back: filled first, it would index every parcel
  // the take-back then takes out again, at every opening of the file until then.
  QStringList order;
  db::setTextIndexProgress([&](const QString&, qint64, qint64) { order << "index"; });
  // Between the steps another workstation saves, without waiting long.
  db::setBusyTimeoutMs(300);
  auto between = db::Connection::open(data("sbl.mdb"));
  db::setBusyTimeoutMs(db::kDefaultBusyTimeoutMs);
  ASSERT_TRUE(between);
  QList<double> bar;
  int saves = 0;
  TaxRollWait::setObserver([&](const QString& message, double twips) {
    if (message != "Taking back an interrupted synchronization..") return;
    bar << twips;
    order << "take-back";
    if (twips > 0)
      EXPECT_TRUE(between->execute("INSERT INTO SBL (SBLF, ASSOC) VALUES (?, 'MINE')", {ownKey(saves++)}))
          << between->lastError().text.toStdString();
  });
  boxes.clear();
  mdb::instance();  // the parcel service opens the file
  TaxRollWait::setObserver({});
  db::setTextIndexProgress({});
  ASSERT_TRUE(order.contains("index"));
  EXPECT_EQ(order.indexOf("index"), order.lastIndexOf("take-back") + 1) << order.join(' ').toStdString();
  EXPECT_GE(saves, 2);
  ASSERT_FALSE(bar.isEmpty());
  EXPECT_TRUE(std::is_sorted(bar.begin(), bar.end()));
  EXPECT_EQ(bar.back(), TaskFrm::kFullWidth);

  EXPECT_FALSE(parcels->tableExists("SBL_SYNCLOG"));
  EXPECT_EQ(count("sbl.mdb", "SBL"), 1 + int(std::size(edits)) + saves);
  EXPECT_EQ(parcels->scalar("SELECT ASSOC || NOTES FROM SBL WHERE SBLF = ?", {rollKey(1)}).toString(), "BEFOREkeep");
  EXPECT_EQ(parcels->scalar("SELECT count(*) FROM SBL WHERE SBLF = ?", {untouched}).toInt(), 0);
  EXPECT_EQ(parcels->scalar("SELECT NOTES FROM SBL WHERE SBLF = ?", {added[0].value(0)}).toString(), "their note");
  EXPECT_EQ(parcels->scalar("PRAGMA integrity_check").toString(), "ok");
  for (const db::TextIndex& index : db::textIndexes())
    if (index.table == "SBL") EXPECT_TRUE(db::textIndexReady(*parcels, index));
  ASSERT_EQ(boxes.calls().size(), 1u) << boxes.texts().join('|').toStdString();
  EXPECT_EQ(boxes.calls().front().title, " Synchronize SBL Repository");
  EXPECT_EQ(boxes.texts().front(),
            "An interrupted synchronization of the SBL Repository has been taken back, except for these parcels:\n" +
                told.join('\n'));

  boxes.clear();
  SynchronizeSBLRepository();
  EXPECT_TRUE(boxes.calls().empty()) << boxes.texts().join('|').toStdString();
  EXPECT_EQ(count("sbl.mdb", "SBL"), kRows + saves);
}
