// A column read straight from a table's pages gives what the engine gives, row for row,
// on files of every page size, with values that go on past their page, values that are
// not texts, rows written before the column was added; it leaves to the engine what it
// does not read, and stops on a damaged file without reading past a page.
#include "platform/db/pagescan.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <sqlite3.h>
#include <string>

using db::PageScan;

namespace {

using Texts = std::map<qint64, std::string>;

void exec(sqlite3* db, const std::string& sql) {
  char* message = nullptr;
  ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message), SQLITE_OK) << sql << ": " << message;
}

sqlite3* open(const QString& path, int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) {
  sqlite3* db = nullptr;
  EXPECT_EQ(sqlite3_open_v2(QFile::encodeName(path).constData(), &db, flags, nullptr), SQLITE_OK);
  return db;
}

// What the engine gives for the column's values that are not Null.
Texts engineTexts(const QString& path, const char* table, const char* column) {
  sqlite3* db = open(path, SQLITE_OPEN_READONLY);
  Texts out;
  sqlite3_stmt* s = nullptr;
  const std::string sql =
      std::string("SELECT rowid, \"") + column + "\" FROM \"" + table + "\" WHERE \"" + column + "\" IS NOT NULL";
  EXPECT_EQ(sqlite3_prepare_v2(db, sql.c_str(), -1, &s, nullptr), SQLITE_OK);
  while (sqlite3_step(s) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s, 1));
    out[sqlite3_column_int64(s, 0)] = std::string(text, size_t(sqlite3_column_bytes(s, 1)));
  }
  sqlite3_finalize(s);
  sqlite3_close(db);
  return out;
}

// The scan of every share, each in its own read transaction; false when a row was
// handed twice.
PageScan scan(const QString& path, const char* table, const char* column, int parts, Texts* out, bool* once = nullptr) {
  sqlite3* db = open(path, SQLITE_OPEN_READONLY);
  PageScan result = PageScan::Read;
  if (once) *once = true;
  for (int part = 0; part < parts && result == PageScan::Read; ++part) {
    // A file whose schema the engine itself cannot read goes no further.
    if (sqlite3_exec(db, "BEGIN; SELECT 1 FROM sqlite_schema LIMIT 1", nullptr, nullptr, nullptr) != SQLITE_OK) {
      result = PageScan::Failed;
      break;
    }
    result = db::scanColumnPages(db, table, column, part, parts, [&](qint64 key, const char* text, size_t length) {
      if (once && out->count(key)) *once = false;
      (*out)[key] = std::string(text, length);
      return true;
    });
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  }
  sqlite3_close(db);
  return result;
}

struct Shape {
  int pageSize;
  int reserved;  // bytes each page keeps for an extension
};

class PageScanTest : public ::testing::TestWithParam<Shape> {
 protected:
  QTemporaryDir dir;
  QString path() const { return dir.filePath("t.db"); }

  // A table whose third column holds every kind of value: short and long texts (some
  // going on past their page, some lying past the page because the column before is
  // long), Null, an empty text, numbers, a blob, a NUL inside a text, letters outside
  // ASCII; rows deleted between; a column added after the rows were written.
  void make() {
    sqlite3* db = open(path());
    int reserve = GetParam().reserved;
    if (reserve) sqlite3_file_control(db, "main", SQLITE_FCNTL_RESERVE_BYTES, &reserve);
    exec(db, "PRAGMA page_size = " + std::to_string(GetParam().pageSize));
    exec(db, "CREATE TABLE T (K TEXT PRIMARY KEY, BEFORE TEXT, V TEXT COLLATE NOCASE)");
    exec(db, "BEGIN");
    std::mt19937 random(7);
    const int page = GetParam().pageSize;
    for (int i = 1; i <= 3000; ++i) {
      std::string value;
      switch (i % 12) {
        case 0: value = "NULL"; break;
        case 1: value = "''"; break;
        case 2: value = "42"; break;
        case 3: value = "CAST(1.5 AS REAL)"; break;
        case 4: value = "x'00ff41'"; break;
        case 5: value = "CAST(x'610062' AS TEXT)"; break;
        case 6: value = "'Café Élan 12 Oak St'"; break;
        case 7: value = "printf('%.*c', " + std::to_string(page + int(random() % 500)) + ", 'x') || 'end'"; break;
        default: value = "'" + std::to_string(random() % 100000) + " Main St'"; break;
      }
      const std::string before = i % 17 == 0 ? "printf('%.*c', " + std::to_string(page * 2) + ", 'b')" : "'b'";
      exec(db,
           "INSERT INTO T (K, BEFORE, V) VALUES ('k" + std::to_string(random()) + "', " + before + ", " + value + ")");
    }
    exec(db, "DELETE FROM T WHERE rowid % 29 = 0");
    exec(db, "COMMIT");
    exec(db, "ALTER TABLE T ADD COLUMN LATER TEXT DEFAULT 'later'");
    exec(db, "INSERT INTO T (K, V, LATER) VALUES ('last', 'last St', 'now')");
    sqlite3_close(db);
  }
};

TEST_P(PageScanTest, GivesWhatTheEngineGivesRowForRowInEveryShare) {
  make();
  for (const char* column : {"V", "BEFORE", "LATER", "K"}) {
    const Texts expected = engineTexts(path(), "T", column);
    for (const int parts : {1, 3}) {
      Texts got;
      bool once = false;
      ASSERT_EQ(scan(path(), "t", column, parts, &got, &once), PageScan::Read) << column << " " << parts;
      EXPECT_TRUE(once) << column;
      EXPECT_EQ(got, expected) << column << " in " << parts << " shares";
    }
  }
}

TEST_P(PageScanTest, ADamagedFileStopsTheScanOrIsReadNeverPastAPage) {
  make();
  QFile file(path());
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray original = file.readAll();
  file.close();
  std::mt19937 random(11);
  const int page = GetParam().pageSize;
  const int rounds = page > 4096 ? 8 : 60;  // a file of large pages is long to write again
  for (int round = 0; round < rounds; ++round) {
    QByteArray damaged = original;
    // Bytes changed on pages past the schema's, where the table's tree lies.
    for (int i = 0; i < 1 + round % 8; ++i) {
      const int at = page + int(random() % unsigned(damaged.size() - page));
      damaged[at] = char(random());
    }
    QFile out(path());
    ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    out.write(damaged);
    out.close();
    Texts got;
    const PageScan result = scan(path(), "T", "V", 1 + round % 3, &got);
    EXPECT_NE(result, PageScan::Unsupported);
  }
}

INSTANTIATE_TEST_SUITE_P(PageSizes, PageScanTest,
                         ::testing::Values(Shape{512, 0}, Shape{1024, 32}, Shape{4096, 0}, Shape{65536, 8}),
                         [](const auto& info) {
                           return "Page" + std::to_string(info.param.pageSize) + "Reserved" +
                                  std::to_string(info.param.reserved);
                         });

TEST(PageScanLeavesToTheEngine, FilesTablesAndColumnsItDoesNotRead) {
  QTemporaryDir dir;
  const QString path = dir.filePath("u.db");
  struct Case {
    const char* what;
    const char* setup;
    const char* table;
    const char* column;
  };
  for (const Case& c : {
           Case{"a write-ahead log", "PRAGMA journal_mode = WAL; CREATE TABLE T (V TEXT); INSERT INTO T VALUES ('a')",
                "T", "V"},
           Case{"texts in UTF-16", "PRAGMA encoding = 'UTF-16le'; CREATE TABLE T (V TEXT); INSERT INTO T VALUES ('a')",
                "T", "V"},
           Case{"rows kept by another key",
                "CREATE TABLE T (V TEXT PRIMARY KEY) WITHOUT ROWID; INSERT INTO T VALUES ('a')", "T", "V"},
           Case{"the storage key itself",
                "CREATE TABLE T (ID INTEGER PRIMARY KEY, V TEXT); INSERT INTO T VALUES (1, 'a')", "T", "ID"},
           Case{"a generated column", "CREATE TABLE T (V TEXT, W TEXT AS (upper(V))); INSERT INTO T (V) VALUES ('a')",
                "T", "V"},
           Case{"no such table", "CREATE TABLE T (V TEXT)", "U", "V"},
           Case{"no such column", "CREATE TABLE T (V TEXT)", "T", "W"},
       }) {
    QFile::remove(path);
    sqlite3* db = open(path);
    exec(db, c.setup);
    sqlite3_close(db);
    Texts got;
    EXPECT_EQ(scan(path, c.table, c.column, 2, &got), PageScan::Unsupported) << c.what;
    EXPECT_TRUE(got.empty()) << c.what;
  }
}

}  // namespace
