// Two workstations on one data folder: while one synchronises a large tax roll into the
// parcel table, the other's lookups, list opens and single-row saves go on, each
// waiting well under a second, and nothing either of them stored is lost.
#include "fixture.h"
#include "parcels/taxroll.h"
#include "platform/db/recordset.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>

namespace {

const char* const kParcelFileVariable = "VEXA_WORKSTATION_PARCELS";
const char* const kStopFileVariable = "VEXA_WORKSTATION_STOP";
constexpr int kRollRows = 40000;
constexpr int kOwnRows = 10;

QString ownKey(int i) { return QStringLiteral("W-0-0-%1-0-0-0-0").arg(i); }

}  // namespace

// The other workstation: runs only when started by the test below, in a process of its
// own. It prints its longest wait and what it stored.
TEST(Workstation, UsesTheParcelTableUntilToldToStop) {
  const QString file = qEnvironmentVariable(kParcelFileVariable), stop = qEnvironmentVariable(kStopFileVariable);
  if (file.isEmpty()) GTEST_SKIP() << "started by Workstations.OthersKeepWorkingWhileOneSynchronises";
  db::Error error;
  auto conn = db::Connection::open(file, &error);
  ASSERT_TRUE(conn) << error.text.toStdString();
  qint64 longest = 0, operations = 0, failures = 0;
  int saved = 0;
  QElapsedTimer clock;
  auto timed = [&](auto&& operation) {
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
      conn->scalar("SELECT ASSOC FROM SBL WHERE SBLF = ?", {QStringLiteral("1-0-0-1-1-0-0-0")}, &ok);
      return ok;
    });
    timed([&] {
      db::Recordset list;
      return list.open(conn, {"SELECT SBLF, ASSOC FROM SBL WHERE SBLF LIKE 'W-%' ORDER BY SBLF", {}});
    });
    timed([&] {
      // New parcels first, then saves of one of them, each counted in its notes.
      const bool ok = saved < kOwnRows
          ? conn->execute("INSERT INTO SBL (SBLF, ASSOC, NOTES) VALUES (?, 'MINE', '0')", {ownKey(saved)})
          : conn->execute("UPDATE SBL SET NOTES = ? WHERE SBLF = ?", {QString::number(saved - kOwnRows + 1), ownKey(0)});
      if (ok) ++saved;
      return ok;
    });
    QThread::msleep(20);
  }
  printf("longest=%lld operations=%lld failures=%lld saved=%d\n", longest, operations, failures, saved);
}

class Workstations : public TaxRollTest {};

TEST_F(Workstations, OthersKeepWorkingWhileOneSynchronises) {
  {
    auto rps = db::Connection::open(data("rps.mdb"));
    ASSERT_TRUE(rps);
    db::Transaction t(*rps);
    for (int i = 1; i <= kRollRows; ++i)
      ASSERT_TRUE(rps->execute("INSERT INTO RPS (RSBLF, RASSOC, RCONTACT, RLOCN1, RADDR1, RCOORD1, RCOORD2) "
                               "VALUES (?, ?, ?, ?, ?, '1', '2')",
                               {QStringLiteral("%1-0-0-1-1-0-0-0").arg(i), QStringLiteral("OWNER %1").arg(i),
                                QStringLiteral("CONTACT %1").arg(i), QStringLiteral("%1 MAIN ST").arg(i),
                                QStringLiteral("PO BOX %1").arg(i)}));
    ASSERT_TRUE(t.commit());
  }
  const QString stop = data("stop");
  QProcess other;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(kParcelFileVariable, data("sbl.mdb"));
  env.insert(kStopFileVariable, stop);
  other.setProcessEnvironment(env);
  other.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=Workstation.UsesTheParcelTableUntilToldToStop"});
  struct Ender {
    QProcess& p;
    ~Ender() {
      if (p.state() != QProcess::NotRunning) {
        p.kill();
        p.waitForFinished();
      }
    }
  } ender{other};
  bool ready = false;
  while (!ready && (other.canReadLine() || other.waitForReadyRead(30000)))
    while (!ready && other.canReadLine()) ready = other.readLine().startsWith("ready");
  ASSERT_TRUE(ready);

  QElapsedTimer took;
  took.start();
  SynchronizeSBLRepository();
  const qint64 syncMs = took.elapsed();
  QFile(stop).open(QIODevice::WriteOnly);
  ASSERT_TRUE(other.waitForFinished(120000));
  const QString report = QString::fromLocal8Bit(other.readAllStandardOutput());
  const auto m = QRegularExpression("longest=(\\d+) operations=(\\d+) failures=(\\d+) saved=(\\d+)").match(report);
  ASSERT_TRUE(m.hasMatch()) << report.toStdString();
  RecordProperty("synchronise_ms", int(syncMs));
  RecordProperty("other_longest_wait_ms", m.captured(1).toInt());
  printf("synchronisation of %d rows: %lld ms; the other workstation: %s\n", kRollRows, syncMs,
         qPrintable(m.captured(0)));

  EXPECT_TRUE(boxes.calls().empty()) << boxes.texts().join('|').toStdString();
  EXPECT_EQ(m.captured(3).toInt(), 0);
  // Its longest wait is the bringing-in, a small part of the whole (before, it waited
  // for all of it).
  EXPECT_LT(m.captured(1).toInt(), 1000);
  EXPECT_LT(m.captured(1).toInt(), syncMs / 2);
  EXPECT_GT(m.captured(2).toInt(), 10);  // it did work alongside
  // Nothing lost on either side: every parcel and every save the other made is there.
  const int saved = m.captured(4).toInt();
  const int added = std::min(saved, kOwnRows), updates = std::max(0, saved - kOwnRows);
  EXPECT_EQ(count("sbl.mdb", "SBL"), kRollRows + added);
  auto conn = db::Connection::open(data("sbl.mdb"));
  EXPECT_EQ(conn->scalar("SELECT COUNT(*) FROM SBL WHERE ASSOC = 'MINE'").toInt(), added);
  EXPECT_EQ(conn->scalar("SELECT NOTES FROM SBL WHERE SBLF = ?", {ownKey(0)}).toInt(), updates);
  EXPECT_EQ(conn->scalar("SELECT ASSOC FROM SBL WHERE SBLF = ?", {QStringLiteral("%1-0-0-1-1-0-0-0").arg(kRollRows)}).toString(),
            QStringLiteral("OWNER %1").arg(kRollRows));
}
