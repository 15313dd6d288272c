// The import's gathering: records handed back in the key column's order, spilled
// batches merged, equal keys in the order they came.
#include "parcels/rollsort.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>
#include <gtest/gtest.h>

namespace {

struct Kept {
  std::string field[roll::SortedRecords::kFields];
  qint64 order;
};

// Gathers `keys` (record n: key n, a value of n's own in every other field, order
// 10 + n) within `budget` bytes and reads them back.
std::vector<Kept> gatherAndRead(const std::vector<std::string>& keys, qsizetype budget, bool* inOrder = nullptr) {
  roll::SortedRecords sorted(budget);
  for (size_t n = 0; n < keys.size(); ++n) {
    std::string values[roll::SortedRecords::kFields];
    values[0] = keys[n];
    for (int f = 1; f < roll::SortedRecords::kFields; ++f)
      values[f] = f == 3 && n % 5 == 0 ? std::string() : "value " + std::to_string(f) + " of " + std::to_string(n);
    const std::string_view fields[roll::SortedRecords::kFields] = {values[0], values[1], values[2], values[3],
                                                                   values[4], values[5], values[6]};
    EXPECT_TRUE(sorted.add(fields, qint64(10 + n))) << sorted.error().toStdString();
  }
  if (inOrder) *inOrder = sorted.cameInKeyOrder();
  EXPECT_EQ(sorted.count(), qint64(keys.size()));
  EXPECT_TRUE(sorted.finish()) << sorted.error().toStdString();
  std::vector<Kept> out;
  roll::SortedRecords::Record r;
  while (sorted.next(&r)) {
    Kept k;
    for (int f = 0; f < roll::SortedRecords::kFields; ++f) k.field[f] = std::string(r.field[f]);
    k.order = r.order;
    out.push_back(std::move(k));
  }
  EXPECT_TRUE(sorted.error().isEmpty()) << sorted.error().toStdString();
  return out;
}

// The order the database itself gives the keys: the key column's collation, then the
// order they came in.
std::vector<qint64> databaseOrder(const std::vector<std::string>& keys) {
  const QString name = QUuid::createUuid().toString();
  std::vector<qint64> order;
  {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(QStringLiteral(":memory:"));
    EXPECT_TRUE(db.open());
    QSqlQuery q(db);
    EXPECT_TRUE(q.exec(QStringLiteral("CREATE TABLE t (k TEXT COLLATE NOCASE, n INTEGER)")));
    db.transaction();
    q.prepare(QStringLiteral("INSERT INTO t VALUES (?, ?)"));
    for (size_t n = 0; n < keys.size(); ++n) {
      q.bindValue(0, QString::fromUtf8(keys[n].data(), qsizetype(keys[n].size())));
      q.bindValue(1, qint64(10 + n));
      EXPECT_TRUE(q.exec());
    }
    db.commit();
    EXPECT_TRUE(q.exec(QStringLiteral("SELECT n FROM t ORDER BY k, n")));
    while (q.next()) order.push_back(q.value(0).toLongLong());
  }
  QSqlDatabase::removeDatabase(name);
  return order;
}

// Keys that meet the comparison's corners: sharing more than the bytes compared
// without looking into the record, ending within them, one the start of another,
// letters of either case, the signs between the capitals and the small letters, bytes
// beyond ASCII, and keys given more than once.
std::vector<std::string> awkwardKeys(int count) {
  const char* const stems[] = {"101-1-0-45-67-0-0-",
                               "101-1-0-45-67-0-0",
                               "101-1-0-45-67-0-",
                               "A",
                               "a",
                               "_",
                               "Z-1",
                               "z-1",
                               "[",
                               "",
                               "\xC3\x89LAN",
                               "ELAN",
                               "101-1-0-45-67-0-0-0"};
  std::vector<std::string> keys;
  for (int n = 0; n < count; ++n) {
    const int scattered = int((qint64(n) * 7919) % count);
    std::string key = stems[scattered % std::size(stems)];
    if (scattered % 4) key += std::to_string(scattered / 40);  // every value about ten times
    keys.push_back(key);
  }
  return keys;
}

}  // namespace

TEST(SortedRecords, GivesTheDatabasesOrderWithinMemoryAndAcrossSpilledBatches) {
  const std::vector<std::string> keys = awkwardKeys(12000);
  const std::vector<qint64> expected = databaseOrder(keys);
  // The whole lot in memory, and spilled in several batches (the least budget holds a
  // few thousand of these records).
  for (const qsizetype budget : {qsizetype(64) << 20, qsizetype(0)}) {
    SCOPED_TRACE(budget);
    bool inOrder = true;
    const std::vector<Kept> got = gatherAndRead(keys, budget, &inOrder);
    EXPECT_FALSE(inOrder);
    ASSERT_EQ(got.size(), expected.size());
    for (size_t i = 0; i < got.size(); ++i) {
      ASSERT_EQ(got[i].order, expected[i]) << "at " << i;
      const size_t n = size_t(got[i].order - 10);
      EXPECT_EQ(got[i].field[0], keys[n]);
      EXPECT_EQ(got[i].field[3], n % 5 == 0 ? std::string() : "value 3 of " + std::to_string(n));
      EXPECT_EQ(got[i].field[6], "value 6 of " + std::to_string(n));
    }
  }
}

TEST(SortedRecords, KeysInOrderComeBackAsTheyCame) {
  std::vector<std::string> keys;
  for (int n = 0; n < 30000; ++n) keys.push_back("K" + std::to_string(100000 + n / 2));  // each key twice
  bool inOrder = false;
  const std::vector<Kept> got = gatherAndRead(keys, 0, &inOrder);
  EXPECT_TRUE(inOrder);
  ASSERT_EQ(got.size(), keys.size());
  for (size_t i = 0; i < got.size(); ++i) ASSERT_EQ(got[i].order, qint64(10 + i));
}

TEST(SortedRecords, NothingGatheredReadsNothing) { EXPECT_TRUE(gatherAndRead({}, 0).empty()); }
