/*
 * Runs the connection layer, the value conversions and the money arithmetic against real files in
 * temporary folders. The connection tests check which files open, which are refused and with what
 * error, and then how transactions, read-only files and locks behave. The value and money tests
 * are mostly tables of input and expected result, each walked by one loop. The last two tests
 * belong together: one starts this same program many times over, each copy running only the other
 * test, and the two sides speak through environment variables, a start file and printed lines.
 */
#include "dbtest.h"

#include "platform/db/money.h"
#include "platform/db/values.h"
#include "support/support.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <memory>

using db::Connection;
using db::ErrorKind;
using dbtest::DbFile;

namespace {

// Keys match without regard to case or inner spaces, and quotes protect a semicolon inside the
// path. A string with no key at all is taken as the path itself, while a provider without a data
// source gives an empty path.
TEST(ConnectionString, DataSourceIsFoundHoweverItIsWritten) {
  const struct {
    const char* input;
    const char* path;
  } cases[] = {
      {"PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source=/data/pbproj.mdb;", "/data/pbproj.mdb"},
      {"provider=microsoft.jet.oledb.4.0; data source = /data/my files/sbl.mdb ;", "/data/my files/sbl.mdb"},
      {"Data Source=\"/data/a;b.mdb\";Persist Security Info=False", "/data/a;b.mdb"},
      {"DATASOURCE='/x/y.mdb'", "/x/y.mdb"},
      {"/plain/path.mdb", "/plain/path.mdb"},
      {"PROVIDER=Microsoft.Jet.OLEDB.4.0;", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(db::dataSourceOf(c.input), QString(c.path)) << c.input;
}

TEST(ConnectionOpen, RefusesMissingAccessAndForeignFiles) {
  QTemporaryDir dir;
  const QString missing = dir.filePath("pbproj.mdb");
  // One error object serves the whole test, so each kind checked below must have been set anew by
  // the open just before it.
  db::Error e;
  EXPECT_FALSE(Connection::open("PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source=" + missing + ";", &e));
  EXPECT_EQ(e.kind, ErrorKind::FileMissing);
  EXPECT_TRUE(e.text.contains(missing));
  EXPECT_FALSE(QFile::exists(missing));  // never made empty behind the caller's back

  // Both engine names must lead to the same refusal. The name stands at byte 4, after the four
  // leading bytes.
  for (const QByteArray& engine : {QByteArray("Standard Jet DB"), QByteArray("Standard ACE DB")}) {
    const QString access = dir.filePath("old.mdb");
    QFile f(access);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The length 4 must be given: the literal begins with a NUL, so an array built from the
    // pointer alone would be empty and the engine name would move to the front.
    f.write(QByteArray("\x00\x01\x00\x00", 4) + engine + QByteArray(2000, '\0'));
    f.close();
    EXPECT_FALSE(Connection::open(access, &e));
    EXPECT_EQ(e.kind, ErrorKind::AccessFile);
    EXPECT_EQ(e.text, access +
                          " is still an Access database of the earlier program. "
                          "The administrator must open the program once to convert it");
  }

  const QString text = dir.filePath("notes.mdb");
  QFile f(text);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // 50 characters times 40 make 2000 bytes, well past SQLite's 100-byte header, so the refusal
  // rests on the contents and not on a short file.
  f.write(QByteArray("These are only some notes, not a database at all.\n").repeated(40));
  f.close();
  EXPECT_FALSE(Connection::open(text, &e));
  EXPECT_EQ(e.kind, ErrorKind::NotADatabase);
  EXPECT_TRUE(e.text.contains("not a database")) << e.text.toStdString();

  // A string that names no file is an error of its own, kept apart from a named file that is
  // missing.
  EXPECT_FALSE(Connection::open("PROVIDER=Microsoft.Jet.OLEDB.4.0;", &e));
  EXPECT_EQ(e.kind, ErrorKind::BadConnectionString);

  // An empty file (a failed copy) is refused and stays empty.
  const QString empty = dir.filePath("sbl.mdb");
  // The temporary QFile closes at the end of this statement and leaves a file of 0 bytes. SQLite
  // by itself accepts such a file as a new, empty database, so the refusal has to come from the
  // connection layer.
  ASSERT_TRUE(QFile(empty).open(QIODevice::WriteOnly));
  EXPECT_FALSE(Connection::open(empty, &e));
  EXPECT_EQ(e.kind, ErrorKind::NotADatabase);
  EXPECT_EQ(e.text, empty + " is empty (0 bytes); it is not a database of this program.");
  EXPECT_EQ(QFileInfo(empty).size(), 0);
  // Also where a missing file would be made: only a missing one is.
  EXPECT_FALSE(Connection::open(empty, &e, Connection::Mode::CreateIfMissing));
  EXPECT_EQ(e.kind, ErrorKind::NotADatabase);
  EXPECT_EQ(QFileInfo(empty).size(), 0);
}

using ConnectionTest = DbFile;

TEST_F(ConnectionTest, AFileMarkedReadOnlyOpensForReadingAndIsNeverWritten) {
  addRows(2);
  // The fixture's connection is let go before the permissions change and the bytes are taken, so
  // that the file is compared with its state at rest.
  conn.reset();
  ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
  // If the file can't be opened this gives an empty array, and the comparison at the end then
  // fails, since a file with two rows is not empty.
  const QByteArray before = [this] {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }();
  db::Error e;
  auto readOnly = Connection::open(path, &e);
  ASSERT_TRUE(readOnly) << e.text.toStdString();
  EXPECT_TRUE(readOnly->readOnly());
  EXPECT_EQ(readOnly->scalar("SELECT count(*) FROM ITEMS").toInt(), 2);
  EXPECT_FALSE(readOnly->execute("DELETE FROM ITEMS"));
  EXPECT_EQ(readOnly->lastError().kind, ErrorKind::ReadOnly);
  // The connection and the row set must both give this exact text, so a change of the wording has
  // to reach both.
  const QString told =
      path + " is read-only: nothing can be stored in it. Ask your administrator for write access to the file.";
  EXPECT_EQ(readOnly->lastError().text, told);
  // A row set over the file says so before anything is written, in the same words.
  {
    // The row set lives in a block of its own so that it is gone before the connection is released
    // below.
    db::Recordset rs;
    ASSERT_TRUE(rs.open(readOnly, {"SELECT * FROM ITEMS ORDER BY ID", {}}));
    EXPECT_FALSE(rs.addNew());
    EXPECT_EQ(rs.lastError().kind, ErrorKind::ReadOnly);
    EXPECT_EQ(rs.lastError().text, told);
    EXPECT_FALSE(rs.setValue("NAME", "changed"));
    EXPECT_EQ(rs.lastError().text, told);
    EXPECT_FALSE(rs.deleteCurrent());
    EXPECT_EQ(rs.lastError().text, told);
    EXPECT_EQ(rs.recordCount(), 2);
  }
  // Released before the file is read back, so that anything written while closing would show in
  // the bytes too.
  readOnly.reset();
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), before);
  // SQLite keeps its rollback journal under this name; one left here would be the trace of a write
  // that had started.
  EXPECT_FALSE(QFile::exists(path + "-journal"));
  f.close();
  // With write permission back, a new open must report a writable file: the state is found at each
  // open, not remembered for the path.
  QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
  auto writable = Connection::open(path, &e);
  ASSERT_TRUE(writable);
  EXPECT_FALSE(writable->readOnly());
}

TEST_F(ConnectionTest, SharedFileSettingsAndWindowsPaths) {
  // The rollback journal also works for a file on a network share. A write-ahead log does not,
  // because it needs memory shared between processes of one machine.
  EXPECT_EQ(conn->scalar("PRAGMA journal_mode").toString(), "delete");
  // A path built with the Windows separator names the same file.
  auto again = Connection::open("Data Source=" + dir.path() + "\\items.mdb");
  ASSERT_TRUE(again);
  // The table was made as ITEMS; its name is found without regard to case.
  EXPECT_TRUE(again->tableExists("items"));
  EXPECT_FALSE(again->tableExists("nothing"));
  const auto columns = again->columns("ITEMS");
  // Columns are checked by position, so reordering the fixture's table breaks this test even when
  // no type changes.
  ASSERT_EQ(columns.size(), 9u);
  EXPECT_EQ(columns[0].kind, db::Kind::Counter);
  EXPECT_EQ(columns[2].kind, db::Kind::Text);
  EXPECT_EQ(columns[2].width, 5);
  EXPECT_EQ(columns[4].kind, db::Kind::Date);
}

TEST_F(ConnectionTest, TransactionRollsBackUnlessCommitted) {
  {
    // A Transaction that leaves its scope without commit() rolls back. Here the inner one drops B
    // and leaves a count of 1, then the outer one drops A and leaves 0.
    db::Transaction t(*conn);
    ASSERT_TRUE(t.isActive());
    ASSERT_TRUE(conn->execute("INSERT INTO ITEMS (CODE) VALUES (?)", {"A"}));
    {
      db::Transaction inner(*conn);  // a savepoint: its rollback keeps the outer work
      ASSERT_TRUE(conn->execute("INSERT INTO ITEMS (CODE) VALUES (?)", {"B"}));
    }
    EXPECT_EQ(conn->scalar("SELECT count(*) FROM ITEMS").toInt(), 1);
  }
  EXPECT_EQ(conn->scalar("SELECT count(*) FROM ITEMS").toInt(), 0);
  {
    db::Transaction t(*conn);
    ASSERT_TRUE(conn->execute("INSERT INTO ITEMS (CODE) VALUES (?)", {"A"}));
    // The key compares without case, so "a" collides with "A". Only the failed statement is
    // undone: the transaction stays usable and its commit stores the first row.
    EXPECT_FALSE(conn->execute("INSERT INTO ITEMS (CODE) VALUES (?)", {"a"}));
    EXPECT_EQ(conn->lastError().kind, ErrorKind::DuplicateKey);
    ASSERT_TRUE(t.commit());
  }
  EXPECT_EQ(conn->scalar("SELECT count(*) FROM ITEMS").toInt(), 1);
  // A query that finds no row gives null and is no error; ok tells that apart from a query that
  // failed.
  bool ok = true;
  EXPECT_TRUE(conn->scalar("SELECT CODE FROM ITEMS WHERE CODE = ?", {"zz"}, &ok).isNull());
  EXPECT_TRUE(ok);
  EXPECT_FALSE(conn->execute("UPDATE NOWHERE SET X = 1"));
  EXPECT_EQ(conn->lastError().kind, ErrorKind::Sql);
  EXPECT_TRUE(conn->lastError().text.contains("NOWHERE"));
}

TEST(BlankDatabases, CaseTableKeysAndWidthsComeFromTheSchema) {
  testsupport::TempFolders folders;
  db::Recordset rs;
  ASSERT_TRUE(rs.open("PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source=" + folders.data() + "/pbproj.mdb;",
                      {"SELECT * FROM PBPROJ ORDER BY PBCASE", {}}))
      << rs.lastError().text.toStdString();
  EXPECT_TRUE(rs.isEmpty());
  const db::Table* table = db::findTable("PBPROJ");
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(rs.fieldCount(), int(table->columns.size()));
  // The same key comes twice on purpose: the first pass stores the row and continues, the second
  // must fail as a duplicate.
  for (const char* key : {"08-1", "08-1"}) {
    ASSERT_TRUE(rs.addNew());
    ASSERT_TRUE(rs.setValue("PBCASE", key));
    ASSERT_TRUE(rs.setValue("PBPROJNAME", QString(60, 'x')));
    ASSERT_TRUE(rs.setValue("PBFILEDATE", QDate(2008, 11, 12)));
    if (rs.update()) continue;
    EXPECT_EQ(rs.lastError().kind, ErrorKind::DuplicateKey);
    // Dropping the refused row puts the cursor back on the stored one, which the checks below
    // read. Its 60-character name was cut to the column's 50.
    rs.cancelUpdate();
  }
  EXPECT_EQ(rs.recordCount(), 1);
  EXPECT_EQ(rs.text("PBCASE"), "08-1");
  EXPECT_EQ(rs.text("PBPROJNAME").size(), 50);
  EXPECT_EQ(rs.value("PBFILEDATE"), QVariant(QDate(2008, 11, 12)));
}

TEST(Values, WrittenValuesTakeTheirColumnsForm) {
  using db::Kind;
  // A blank becomes NULL for a number but stays an empty text for a text column. 40000 is refused
  // because a 16-bit integer ends at 32767, 2.6 rounds to 3, a two-digit year is refused as
  // unclear, and true is stored as -1.
  const struct {
    db::Column column;
    QVariant in;
    QVariant stored;  // invalid QVariant: NULL
    bool mismatch;
  } cases[] = {
      {{"T", Kind::Text, 3}, "abcdef", "abc", false},
      {{"T", Kind::Text, 3}, QString(""), QString(""), false},
      {{"T", Kind::Text, 3}, QVariant(), QVariant(), false},
      {{"M", Kind::Memo}, QString(300, 'm'), QString(300, 'm'), false},
      {{"L", Kind::Long}, " 42 ", 42, false},
      {{"L", Kind::Long}, "  ", QVariant(), false},
      {{"L", Kind::Long}, "4x", QVariant(), true},
      {{"I", Kind::Integer}, 40000, QVariant(), true},
      {{"B", Kind::Byte}, 2.6, 3, false},
      {{"F", Kind::Double}, "1234.56", 1234.56, false},
      {{"F", Kind::Double}, "1,234.56", 1234.56, false},
      {{"F", Kind::Double}, "12..5", QVariant(), true},
      {{"D", Kind::Date}, QDateTime(QDate(2008, 1, 2), QTime(3, 4)), "2008-01-02", false},
      {{"D", Kind::Date}, "1/2/2008", "2008-01-02", false},
      {{"D", Kind::Date}, "1/2/08", QVariant(), true},
      {{"DT", Kind::DateTime}, QDate(2008, 1, 2), "2008-01-02 00:00:00", false},
      {{"DT", Kind::DateTime}, "11/12/2008 1:05 PM", "2008-11-12 13:05:00", false},
      {{"Y", Kind::Boolean}, "True", -1, false},
      {{"Y", Kind::Boolean}, 0, 0, false},
      {{"Y", Kind::Boolean}, "maybe", QVariant(), true},
  };
  for (const auto& c : cases) {
    db::Error e;
    const QVariant out = db::toStored(c.column, c.in, &e);
    const std::string label = c.column.name.toStdString() + " <- " + c.in.toString().toStdString();
    // Compared in both directions, so a good value that reports a mismatch fails as surely as a
    // bad one that does not.
    EXPECT_EQ(e.kind == ErrorKind::TypeMismatch, c.mismatch) << label;
    EXPECT_EQ(out.isNull(), c.stored.isNull()) << label;
    if (!c.stored.isNull()) {
      // Compared as text because the two sides may hold different types for one value; NULL was
      // already settled by isNull above.
      EXPECT_EQ(out.toString(), c.stored.toString()) << label;
    }
  }
}

TEST(Values, LikePatternsEscapeWildcards) {
  // The escape character is "!", so a typed "!" must be doubled as well: 50, !%, !_, a, !!, b.
  EXPECT_EQ(db::escapeLike("50%_a!b"), "50!%!_a!!b");
  // Only the outer percent signs are wildcards; the typed one arrives as "!%" and matches itself.
  EXPECT_EQ(db::likePattern("50%", db::LikeMatch::Contains), "%50!%%");
  EXPECT_EQ(db::likePattern("O'B", db::LikeMatch::StartsWith), "O'B%");
  EXPECT_EQ(db::likePattern("x", db::LikeMatch::EndsWith), "%x");
}

// LIKE is the yardstick here: no row lists are written down, the two searches just have to agree
// for every text. SQLite's LIKE folds case for ASCII letters only, which is why both É and é are
// stored and searched.
TEST(Values, ContainsTestFindsWhatTheEscapedLikePatternFinds) {
  QTemporaryDir dir;
  auto c = db::Connection::open(dir.filePath("t.mdb"), nullptr, db::Connection::Mode::CreateIfMissing);
  ASSERT_TRUE(c);
  ASSERT_TRUE(c->execute("CREATE TABLE T (V TEXT COLLATE NOCASE)"));
  for (const QVariant& v :
       {QVariant(), QVariant(""), QVariant("O'Brien"), QVariant("o'brien & obrien"), QVariant("50% OFF"),
        QVariant("50x off"), QVariant("a_b"), QVariant("axb"), QVariant("a!b"), QVariant("Émile"), QVariant("émile"),
        QVariant("STRASSE"), QVariant("straße"), QVariant(12), QVariant(3.5), QVariant("Main St"), QVariant("mainst"),
        QVariant("  spaced  "), QVariant("aab")})
    ASSERT_TRUE(c->execute("INSERT INTO T (V) VALUES (?)", {v}));
  // Made by a cast so that the text goes on after a NUL, where a search by length and one that
  // stops at the NUL would differ.
  ASSERT_TRUE(c->execute("INSERT INTO T (V) VALUES (CAST(X'41004200' AS TEXT))"));  // "A", NUL, "B"
  const char* texts[] = {"o'brien", "O'BRIEN", "50%",   "%",   "a_b", "_",  "!",   "a!b",
                         "é",       "É",       "émile", "ß",   "SS",  "12", "3.5", "main st",
                         "St",      "  ",      "ab",    "aab", "b",   "B",  "x",   "nothing"};
  for (const char* text : texts) {
    // Gives the matching row ids in order, so that two searches can be compared as whole lists.
    // The searched text is bound, never pasted into the SQL.
    auto found = [&](const QString& sql, const QVariant& value) {
      QStringList rows;
      for (const QVariantList& r : c->rows("SELECT rowid FROM T WHERE " + sql + " ORDER BY rowid", {value}))
        rows << r[0].toString();
      return rows;
    };
    const QStringList byLike =
        found(QString("V LIKE ?") + db::kLikeEscape, db::likePattern(text, db::LikeMatch::Contains));
    EXPECT_EQ(found(db::containsTest("V"), text), byLike) << text;
    // A failed query could leave an empty list that equals another empty one, so the error is
    // checked separately.
    EXPECT_FALSE(c->lastError()) << text;
  }
}

TEST(Money, CentsWithoutBinaryRoundingErrors) {
  EXPECT_EQ(db::toCents(0.1 + 0.2), 30);
  // As a double 1.005 lies just below its decimal value, so plain rounding of 100 times it could
  // give 100. The next line does the same below zero, where halves go away from zero.
  EXPECT_EQ(db::toCents(1.005), 101);
  EXPECT_EQ(db::toCents(-2.675), -268);
  EXPECT_EQ(db::toCents(19.99), 1999);
  // This many cents no longer fits 32 bits, so the type must be a 64-bit one.
  EXPECT_EQ(db::toCents(1e9 + 0.07), 100000000007);

  // Every typed amount (fees, bonds, the receipt) is read by this one rule.
  const struct {
    const char* text;
    std::optional<qint64> cents;
  } typed[] = {{"125", 12500},
               {"$1,250.5", 125050},
               {"$1,234.56", 123456},
               {"-3.25", -325},
               {"-0.5", -50},
               {"(12.00)", -1200},
               {"( 12.50 )", -1250},
               {".5", 50},
               {".05", 5},
               {" 7 ", 700},
               {"0009", 900},
               {"9999999.99", 999999999},
               {"$9,999,999.99", 999999999},
               {"-9,999,999.99", -999999999},
               {"10000000", std::nullopt},
               {"10,000,000.00", std::nullopt},
               {"12345678901234567890", std::nullopt},
               {"3.999", std::nullopt},
               {"12.345", std::nullopt},
               {"12,50", std::nullopt},
               {"1,2", std::nullopt},
               {"1.2.3", std::nullopt},
               {"12a", std::nullopt},
               {"abc", std::nullopt},
               {"1e9", std::nullopt},
               {"1e3", std::nullopt},
               {"$", std::nullopt},
               {"", std::nullopt},
               {"(-5)", std::nullopt},
               {"--1", std::nullopt}};
  for (const auto& t : typed) EXPECT_EQ(db::parseAmount(t.text), t.cents) << t.text;

  // Adding a cent-valued amount a thousand times stays exact in cents, not in doubles.
  std::vector<double> amounts(1000, 0.01);
  double naive = 0;
  for (double a : amounts) naive += a;
  // Shows that the danger is real: 0.01 has no exact double, and a thousand additions miss 10.0.
  EXPECT_NE(naive, 10.0);
  EXPECT_EQ(db::sumCents(amounts), 1000);
  // Null and blank count as nothing, and texts mix with numbers: 0 + 0 + 210 + 20 = 230.
  EXPECT_EQ(db::sumCents(QVariantList{QVariant(), "", "2.10", 0.2}), 230);
  // The sign needs care here: -5 / 100 is 0 in whole numbers, which has no minus of its own.
  EXPECT_EQ(db::centsToText(-5), "-0.05");
  EXPECT_EQ(db::centsToText(123450), "1234.50");
  EXPECT_EQ(db::centsToDouble(db::toCents(1234.56)), 1234.56);
  bool ok = true;
  // Unreadable input gives 0, the same as a true zero; only ok tells them apart.
  EXPECT_EQ(db::centsFromVariant("abc", &ok), 0);
  EXPECT_FALSE(ok);
  EXPECT_EQ(db::centsFromVariant("$1,234.50", &ok), 123450);
  EXPECT_EQ(db::centsFromVariant("1e9", &ok), 100000000000);  // a stored number, not a typed one
  EXPECT_TRUE(ok);
}

TEST_F(ConnectionTest, ALockedFileIsWaitedForUntilTheBusyTimeout) {
  // The timeout is taken when a connection opens. It is shortened for the waiter alone and put
  // back at once, so later connections get the default.
  db::setBusyTimeoutMs(300);
  auto waiter = Connection::open(path);
  db::setBusyTimeoutMs(db::kDefaultBusyTimeoutMs);
  ASSERT_TRUE(waiter);
  // This transaction writes nothing, yet the waiter below is kept out: the write lock is taken at
  // the start, not at the first write.
  db::Transaction hold(*conn);
  ASSERT_TRUE(hold.isActive());
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(waiter->execute("INSERT INTO ITEMS (CODE) VALUES ('late')"));
  const qint64 waited = clock.elapsed();
  EXPECT_EQ(waiter->lastError().kind, ErrorKind::Busy);
  EXPECT_GE(waited, 300);
  // The upper bound leaves a second of slack, scaled for slow runs, and shows that the wait ends
  // by itself.
  EXPECT_LT(waited, 300 + 1000 * testsupport::kTimeScale);
  ASSERT_TRUE(hold.commit());
  EXPECT_TRUE(waiter->execute("INSERT INTO ITEMS (CODE) VALUES ('late')"));
}

// One of many workstations: started by the test below in a process of its own, it saves
// rows of the shared file through the record layer and prints how long each save took.
TEST(Workstation, SavesWhenStarted) {
  const QString file = qEnvironmentVariable("VEXA_SAVER_FILE"), start = qEnvironmentVariable("VEXA_SAVER_START");
  // In an ordinary run the variable is not set, so the test is skipped instead of failing.
  if (file.isEmpty()) GTEST_SKIP() << "started by ManyWorkstations";
  const int index = qEnvironmentVariableIntValue("VEXA_SAVER_INDEX"),
            saves = qEnvironmentVariableIntValue("VEXA_SAVER_SAVES");
  auto conn = Connection::open(file);
  ASSERT_TRUE(conn);
  printf("ready\n");
  // Output to a pipe is buffered; without the flush the parent would not see "ready" while this
  // process waits for the start file.
  fflush(stdout);
  while (!QFile::exists(start)) QThread::msleep(1);
  qint64 longest = 0;
  int failures = 0;
  for (int i = 0; i < saves; ++i) {
    // Opened afresh for each save, so each one starts from the row as stored. Since no two
    // processes share a row, they compete for the lock only and not for contents.
    db::Recordset row;
    ASSERT_TRUE(row.open(conn, {"SELECT * FROM ITEMS WHERE ID = ?", {1 + index}}));  // its own row
    ASSERT_TRUE(row.setValue("N", row.value("N").toInt() + 1));
    // Started after the read and the edit, so only the save and its wait for the lock are timed.
    QElapsedTimer clock;
    clock.start();
    // Counted, not asserted: the loop must reach the report line, or the parent would learn
    // nothing of the other saves.
    if (!row.update()) ++failures;
    longest = std::max(longest, clock.elapsed());
  }
  // The parent reads this line with a regular expression, so the two must change together.
  printf("longest=%lld failures=%d\n", longest, failures);
}

// Many workstations saving at once queue for the file's write lock: every save gets its
// turn within a few seconds, none fails, and every one is counted.
TEST_F(ConnectionTest, ManyWorkstationsSavingAtOnceEachWaitBriefly) {
  constexpr int kWorkstations = 16, kSaves = 100;
  addRows(kWorkstations);
  // Only the path is made here. The file appears once every process is ready, so that all begin
  // saving together.
  const QString start = dir.filePath("start");
  std::vector<std::unique_ptr<QProcess>> others;
  for (int i = 0; i < kWorkstations; ++i) {
    auto p = std::make_unique<QProcess>();
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("VEXA_SAVER_FILE", path);
    env.insert("VEXA_SAVER_START", start);
    env.insert("VEXA_SAVER_INDEX", QString::number(i));
    env.insert("VEXA_SAVER_SAVES", QString::number(kSaves));
    p->setProcessEnvironment(env);
    // Runs this same executable, with the filter limiting it to the one test that saves.
    p->start(QCoreApplication::applicationFilePath(), {"--gtest_filter=Workstation.SavesWhenStarted"});
    others.push_back(std::move(p));
  }
  for (auto& p : others) {
    bool ready = false;
    // The test framework prints lines of its own first, so lines are read until one starts with
    // "ready". Lines already buffered are taken before waiting, and 30 seconds of silence end the
    // loop with ready still false.
    while (!ready && (p->canReadLine() || p->waitForReadyRead(30000)))
      while (!ready && p->canReadLine()) ready = p->readLine().startsWith("ready");
    ASSERT_TRUE(ready);
  }
  QFile(start).open(QIODevice::WriteOnly);
  qint64 longest = 0;
  int failures = 0, reports = 0;
  for (auto& p : others) {
    ASSERT_TRUE(p->waitForFinished(300000));
    const QString out = QString::fromLocal8Bit(p->readAllStandardOutput());
    const auto m = QRegularExpression("longest=(\\d+) failures=(\\d+)").match(out);
    EXPECT_TRUE(m.hasMatch()) << out.toStdString();
    // A process that stopped early printed no report and adds no failures; the count of reports
    // below is what catches it.
    if (!m.hasMatch()) continue;
    ++reports;
    longest = std::max(longest, m.captured(1).toLongLong());
    failures += m.captured(2).toInt();
  }
  printf("%d workstations x %d saves: longest wait %lld ms\n", kWorkstations, kSaves, longest);
  EXPECT_EQ(reports, kWorkstations);
  EXPECT_EQ(failures, 0);
  EXPECT_LT(longest, 5000 * testsupport::kTimeScale);
  // The rows start with N from 1 to 16, which sum to 136, and 16 times 100 saves add 1600, so 1736
  // is expected. A save that was reported as done but lost would make the sum smaller.
  EXPECT_EQ(conn->scalar("SELECT sum(N) FROM ITEMS").toInt(),
            kWorkstations * (kWorkstations + 1) / 2 + kWorkstations * kSaves);
}

}  // namespace
