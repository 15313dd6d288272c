// The table definitions, the declared-type encoding and the blank databases.
#include "platform/db/schema.h"

#include <algorithm>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QUuid>
#include <gtest/gtest.h>
#include <map>

using db::Column;
using db::Kind;

namespace {

// An SQLite connection that goes away with the object.
class Connection {
 public:
  // Qt keeps connections in a global list by name, so a fresh UUID lets several be open at once,
  // even on the same file. SQLite creates the file if it isn't there.
  explicit Connection(const QString& path) : m_name(QUuid::createUuid().toString()) {
    QSqlDatabase d = QSqlDatabase::addDatabase("QSQLITE", m_name);
    d.setDatabaseName(path);
    EXPECT_TRUE(d.open()) << d.lastError().text().toStdString();
  }
  // Closing happens in a block of its own so that the temporary handle is gone before the
  // connection is removed; Qt warns about a connection still in use otherwise. Handles and queries
  // taken from db() must likewise end before this object does.
  ~Connection() {
    { QSqlDatabase::database(m_name, false).close(); }
    QSqlDatabase::removeDatabase(m_name);
  }
  QSqlDatabase db() const { return QSqlDatabase::database(m_name, false); }
  // Runs a statement; true when the database took it.
  bool exec(const QString& sql) const {
    QSqlQuery q(db());
    return q.exec(sql);
  }
  // Gives the first column of each row as text, with NULL as an empty string. A failing statement
  // is reported as a test failure and gives an empty list.
  QStringList column(const QString& sql) const {
    QSqlQuery q(db());
    EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
    QStringList out;
    while (q.next()) out << q.value(0).toString();
    return out;
  }
  // "NAME TYPE" per column as the file declares it, joined by blanks, with "*" on the key.
  QString layout(const QString& table) const {
    QSqlQuery q(db());
    EXPECT_TRUE(q.exec("PRAGMA table_info(\"" + table + "\")"));
    QStringList out;
    // SQLite's "pk" is the column's place in the primary key counted from 1, and 0 for columns
    // outside it.
    while (q.next())
      out << q.value("name").toString() + ':' + q.value("type").toString() + (q.value("pk").toInt() ? "*" : "");
    return out.join(' ');
  }

 private:
  QString m_name;
};

// Builds the blank files once for the whole suite, in a temporary folder that goes away with them.
// The tests share these files, so rows one test inserts are still there for the next; tests that
// don't insert should look only at tables, columns and the file header.
class BlankDatabases : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_dir = new QTemporaryDir;
    QString error;
    ASSERT_TRUE(db::buildBlankDatabases(s_dir->path(), &error)) << error.toStdString();
  }
  static void TearDownTestSuite() { delete s_dir; }
  static QString file(const QString& name) { return s_dir->filePath(name); }
  static inline QTemporaryDir* s_dir = nullptr;
};

}  // namespace

// Each kind goes through its declared SQL type and back, so two kinds may not share a spelling.
// Text is tried at widths 1 and 255; the kinds without a width must come back with the default
// one.
TEST(DeclaredType, EveryKindReadsBackAsItself) {
  const std::vector<Column> cases = {
      {"A", Kind::Text, 1}, {"B", Kind::Text, 255}, {"C", Kind::Memo},     {"D", Kind::Byte},
      {"E", Kind::Integer}, {"F", Kind::Long},      {"G", Kind::Counter},  {"H", Kind::Single},
      {"I", Kind::Double},  {"J", Kind::Date},      {"K", Kind::DateTime}, {"L", Kind::Boolean},
  };
  for (const Column& c : cases) {
    const Column back = db::columnFromDeclared(c.name, db::declaredType(c));
    EXPECT_EQ(back.name, c.name);
    EXPECT_EQ(back.kind, c.kind) << db::declaredType(c).toStdString();
    EXPECT_EQ(back.width, c.width) << db::declaredType(c).toStdString();
  }
}

// A bare INTEGER in any case reads as a counter, so the other whole-number kinds have to be
// declared differently. VARCHAR without a length gets 255, blanks inside the brackets are ignored,
// and an unknown or empty type falls back to memo, which has no width limit to break.
TEST(DeclaredType, OtherSpellingsAndUnknownTypes) {
  struct Case {
    const char* declared;
    Kind kind;
    int width;
  };
  const Case cases[] = {
      {"INTEGER PRIMARY KEY AUTOINCREMENT", Kind::Counter, 0},
      {"integer", Kind::Counter, 0},
      {"varchar( 12 )", Kind::Text, 12},
      {"VARCHAR", Kind::Text, 255},
      {"TEXT(40)", Kind::Text, 40},
      {"DOUBLE", Kind::Double, 0},
      {"FLOAT", Kind::Double, 0},
      {"TIMESTAMP", Kind::DateTime, 0},
      {"BLOB", Kind::Memo, 0},
      {"", Kind::Memo, 0},
  };
  for (const Case& c : cases) {
    const Column back = db::columnFromDeclared("X", c.declared);
    EXPECT_EQ(back.kind, c.kind) << c.declared;
    EXPECT_EQ(back.width, c.width) << c.declared;
  }
}

// The layouts where a slip is easiest to make, as the built files declare them.
TEST_F(BlankDatabases, LayoutsOfParcelsMeetingsAndChecklist) {
  // This is the part both parcel layouts share. The older one adds only EXTRA, the newer one five
  // more columns before it, so EXTRA comes last in both.
  const QString sbl13 =
      "SBLF:VARCHAR(40)* ASSOC:VARCHAR(30) LOCN1:VARCHAR(80) PERMIT:VARCHAR(20) HISTORICAL:TEXT "
      "NOTES:TEXT OTHER:SMALLINT FAILED:SMALLINT VIOL:SMALLINT CITY:VARCHAR(50) STATE:VARCHAR(20) "
      "ZIP:VARCHAR(20)";
  const QString sbl18 =
      sbl13 +
      " CONTACT:VARCHAR(30) MAILING:VARCHAR(80) EASTCOORD:DOUBLE PRECISION NORTHCOORD:DOUBLE PRECISION "
      "GISLINK:VARCHAR(255) EXTRA:VARCHAR(30)";
  EXPECT_EQ(Connection(file("sbl.mdb")).layout("SBL"), sbl18);
  EXPECT_EQ(Connection(file("sbl18.mdb")).layout("SBL"), sbl18);

  QTemporaryDir dir;
  // Declared after the folder so that it is destroyed first: the file is closed before the folder
  // is deleted.
  Connection old(dir.filePath("old.mdb"));
  {
    QSqlDatabase d = old.db();
    QString error;
    // The last argument gives the table another name than its definition: the layout "sbl13" is
    // created as SBL.
    ASSERT_TRUE(db::createTable(d, *db::findTable("sbl13"), &error, "SBL")) << error.toStdString();
  }
  EXPECT_EQ(old.layout("SBL"), sbl13 + " EXTRA:VARCHAR(30)");

  // RECNO is INTEGER and MJUL is INT on purpose: SQLite makes a primary key the row number only
  // when its type is exactly INTEGER.
  EXPECT_EQ(Connection(file("meeting.mdb")).layout("MEETING"),
            "RECNO:INTEGER* MYEAR:VARCHAR(6) MJUL:INT MDATE:DATE MTIME:VARCHAR(12) MDUR:VARCHAR(20) "
            "MRMID:VARCHAR(12) MNAME:VARCHAR(30) MLOC:VARCHAR(80) MFREQ:VARCHAR(1) MREC:VARCHAR(4) "
            "MBY:VARCHAR(30) EXTRA1:VARCHAR(8) EXTRA2:VARCHAR(20) MTYPE:VARCHAR(30) MSTATUS:VARCHAR(12) "
            "MPROJ:VARCHAR(20) MPNAM:VARCHAR(30) BYUSER:VARCHAR(20) TSTAMP:DATETIME MRECNO:VARCHAR(20) "
            "MNOTES:TEXT MINUTES:TEXT");
  EXPECT_EQ(Connection(file("checklist.mdb")).layout("CHECKLIST"),
            "CASE:VARCHAR(20) ITEM:TEXT STATUS:TEXT NOTES:TEXT SEQ:INTEGER*");
}

// Each file holds exactly its own tables, every column reads back through the declared
// type as the definition has it, and the key is the declared primary key.
TEST_F(BlankDatabases, EveryTableIsInItsFileAsDefined) {
  // The expected lists start from the definitions; the tables added by hand below are those the
  // definitions don't list. A new helper table in any of these files has to be added here too.
  std::map<QString, QStringList> expected;
  for (const db::Table& t : db::allTables()) expected[t.file] << t.name;
  expected["sbl18.mdb"] << "SBL";
  // The decoded minutes, derived data: the text, the meetings waiting for it, the fill.
  expected["meeting.mdb"] << "MINUTESTEXT"
                          << "MINUTESSTALE"
                          << "MINUTESTEXTFILL";
  // The parcels' spatial index (an R*Tree and its own tables) and its key numbering.
  for (const char* parcels : {"sbl.mdb", "sbl18.mdb"})
    expected[parcels] << "SBL_GEOKEY"
                      << "SBL_RTREE"
                      << "SBL_RTREE_node"
                      << "SBL_RTREE_parent"
                      << "SBL_RTREE_rowid";
  // The indexes of "contains" searches (FTS5 tables and their own tables) and how far
  // each is filled.
  const auto textIndex = [](const QString& name) {
    // These are the tables FTS5 makes for an index. There is no "_content" among them, which it
    // adds only when the index stores its own copy of the text.
    return QStringList{name, name + "_config", name + "_data", name + "_docsize", name + "_idx"};
  };
  expected["meeting.mdb"] << textIndex("MINUTESTEXT_INDEX");
  for (const char* file : {"pbproj.mdb", "sbl.mdb", "sbl18.mdb"}) expected[file] << "TEXTINDEXFILL";
  expected["pbproj.mdb"] << textIndex("PBPROJ_TEXT") << "PBPROJ_TEXTFOLDS";
  for (const char* parcels : {"sbl.mdb", "sbl18.mdb"}) expected[parcels] << textIndex("SBL_TEXT") << "SBL_TEXTFOLDS";
  // Sorting by code unit gives the same order as SQLite's ORDER BY for these plain ASCII names:
  // capitals, then "_", then small letters.
  for (auto& [name, tables] : expected) std::sort(tables.begin(), tables.end());
  for (const auto& [name, tables] : expected) {
    Connection c(file(name));
    // SQLite's own tables, such as sqlite_sequence for the counters, are left out.
    EXPECT_EQ(c.column("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' ORDER BY name"),
              tables)
        << name.toStdString();
  }
  for (const db::Table& t : db::allTables()) {
    SCOPED_TRACE(t.name.toStdString());
    Connection c(file(t.file));
    QSqlQuery q(c.db());
    ASSERT_TRUE(q.exec("PRAGMA table_info(\"" + t.name + "\")"));
    size_t i = 0;
    for (; q.next(); ++i) {
      // Stops before reading past the definition when the file has a column too many; the count
      // after the loop catches one too few.
      ASSERT_LT(i, t.columns.size());
      const Column back = db::columnFromDeclared(q.value("name").toString(), q.value("type").toString());
      EXPECT_EQ(back.name, t.columns[i].name);
      EXPECT_EQ(back.kind, t.columns[i].kind) << back.name.toStdString();
      EXPECT_EQ(back.width, t.columns[i].width) << back.name.toStdString();
      // Checked on every column, so a second key column fails as well as a missing one.
      EXPECT_EQ(q.value("pk").toInt() != 0, back.name == t.key) << back.name.toStdString();
    }
    EXPECT_EQ(i, t.columns.size());
  }
}

TEST_F(BlankDatabases, FilesUseTheRollbackJournal) {
  for (const char* name : {"pbproj.mdb", "sbl18.mdb", "meeting.mdb"}) {
    QFile f(file(name));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name;
    // The header starts with a 16-byte signature and a 2-byte page size; the byte at 18 is the
    // write version. Reading the file directly shows what is stored, with no connection in between
    // to change it.
    const QByteArray header = f.read(20);
    EXPECT_TRUE(header.startsWith("SQLite format 3")) << name;
    EXPECT_EQ(int(header[18]), 1) << name;  // 2 would mean WAL
  }
}

// What the record layer relies on: text keys refuse a second row whatever its case, text
// compares without case, counters number new rows, parcel flags start clear.
TEST_F(BlankDatabases, KeysCollationCountersAndDefaults) {
  Connection cases(file("pbproj.mdb"));
  EXPECT_TRUE(cases.exec("INSERT INTO PBPROJ (PBCASE, PBAPPNAME1) VALUES ('24-1a', 'Smith')"));
  EXPECT_FALSE(cases.exec("INSERT INTO PBPROJ (PBCASE) VALUES ('24-1A')"));
  // SQLite by itself lets NULL into a text primary key, so the refusal has to come from the
  // table's own declaration.
  EXPECT_FALSE(cases.exec("INSERT INTO PBPROJ (PBAPPNAME1) VALUES ('no number')"));
  EXPECT_EQ(cases.column("SELECT PBCASE FROM PBPROJ WHERE PBAPPNAME1 = 'SMITH'"), QStringList{"24-1a"});

  Connection meetings(file("meeting.mdb"));
  EXPECT_TRUE(meetings.exec("INSERT INTO MEETING (MNAME) VALUES ('a')"));
  EXPECT_TRUE(meetings.exec("INSERT INTO MEETING (MNAME) VALUES ('b')"));
  // Row 2 has to be the highest one for this to prove anything: a plain INTEGER PRIMARY KEY would
  // give the next row the highest number plus one, 2 again, while AUTOINCREMENT gives 3.
  EXPECT_TRUE(meetings.exec("DELETE FROM MEETING WHERE MNAME = 'b'"));
  EXPECT_TRUE(meetings.exec("INSERT INTO MEETING (MNAME) VALUES ('c')"));
  // A deleted row's number is never given again, as an auto-number never is.
  EXPECT_EQ(meetings.column("SELECT RECNO FROM MEETING ORDER BY RECNO"), (QStringList{"1", "3"}));

  Connection parcels(file("sbl18.mdb"));
  EXPECT_TRUE(parcels.exec("INSERT INTO SBL (SBLF, ASSOC) VALUES ('1-0-2-3-0-0-0-0', 'X')"));
  EXPECT_FALSE(parcels.exec("INSERT INTO SBL (SBLF) VALUES ('1-0-2-3-0-0-0-0')"));
  // Joining with || gives NULL as soon as one part is NULL, so "000" shows that all three flags
  // are set to 0.
  EXPECT_EQ(parcels.column("SELECT OTHER || FAILED || VIOL FROM SBL"), QStringList{"000"});
  // Coordinates, unlike the flags, start as NULL: 0 would be a real position.
  EXPECT_EQ(parcels.column("SELECT EASTCOORD IS NULL FROM SBL"), QStringList{"1"});
}

TEST(CreateTable, FailureIsReportedAndLeavesNothingBehind) {
  QTemporaryDir dir;
  Connection c(dir.filePath("x.mdb"));
  QSqlDatabase d = c.db();
  const db::Table* fees = db::findTable("PBFEES");
  ASSERT_NE(fees, nullptr);
  QString error;
  // Tables and indexes share one set of names in SQLite, so creating the index fails after the
  // call has begun its work, and what it made by then has to be undone.
  ASSERT_TRUE(c.exec("CREATE TABLE PBFEES_PBFCASE (x)"));  // takes the first index's name
  EXPECT_FALSE(db::createTable(d, *fees, &error));
  EXPECT_FALSE(error.isEmpty());
  // The name is matched whole, so the blocking table PBFEES_PBFCASE isn't counted.
  EXPECT_EQ(c.column("SELECT count(*) FROM sqlite_master WHERE name = 'PBFEES'"), QStringList{"0"});
  EXPECT_EQ(db::findTable("nope"), nullptr);
}
