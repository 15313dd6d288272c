// Converting the earlier program's Access files: the mapping onto the schema through a
// row source fed as mdb-json feeds it, and the whole path through mdbtools with a real file.
#include "platform/db/jetconvert.h"

#include "platform/db/connection.h"
#include "platform/db/values.h"

#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <atomic>
#include <cstdio>
#include <map>
#include <thread>

using namespace db::jet;
using db::Column;

namespace {
// A file that cannot be opened reads as empty bytes, the same as an empty file. The comparisons
// against a non-empty header or copy therefore fail on a missing file too.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}
}  // namespace
using db::Kind;

// GoogleTest finds this printer through the namespace of its argument, and QString lives in the
// global one, so it has to stand outside the unnamed namespaces. The quotes make leading and
// trailing blanks visible in a failure message.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

// The real Access file lies beside the checkout, not in it (VEXA_FIXTURES_DIR names
// another place).
QString monitorFixture() {
  // The default holds only while the variable is unset. A variable set to an empty text gives the
  // path /jet/Monitor.mdb. VEXA_SOURCE_DIR must be a string literal, since it is joined to the
  // rest at compile time.
  return qEnvironmentVariable("VEXA_FIXTURES_DIR", QStringLiteral(VEXA_SOURCE_DIR "/../shared/fixtures")) +
         QStringLiteral("/jet/Monitor.mdb");
}

// Where it is missing the tests through mdbtools say so and skip; in CI
// (VEXA_REQUIRE_FIXTURES=1) they fail.
#define REQUIRE_MONITOR()                                                                                    \
  if (!QFile::exists(monitorFixture())) {                                                                    \
    if (qEnvironmentVariableIntValue("VEXA_REQUIRE_FIXTURES") == 1)                                          \
      FAIL() << "the fixture " << monitorFixture().toStdString() << " is missing (VEXA_REQUIRE_FIXTURES=1)"; \
    std::fprintf(stderr, "skipped: the fixture %s is missing\n", qPrintable(monitorFixture()));              \
    GTEST_SKIP() << "fixture missing: " << monitorFixture().toStdString();                                   \
  }
// This has to be a macro: FAIL and GTEST_SKIP return from the function they stand in, and in a
// helper function they would leave the helper while the test ran on. An empty text from
// missingTools() means that the readers are there.
#define REQUIRE_MDBTOOLS()                                                                    \
  if (!MdbToolsSource::missingTools().isEmpty()) {                                            \
    if (qEnvironmentVariableIntValue("VEXA_REQUIRE_FIXTURES") == 1)                           \
      FAIL() << MdbToolsSource::missingTools().toStdString() << " (VEXA_REQUIRE_FIXTURES=1)"; \
    std::fprintf(stderr, "skipped: %s\n", qPrintable(MdbToolsSource::missingTools()));        \
    GTEST_SKIP() << MdbToolsSource::missingTools().toStdString();                             \
  }

// The real file under the names of one of the program's tables: its table (and for
// BONDS four columns) renamed in place. Jet keeps names as UTF-16; a shorter name is
// padded with NULs, at which the readers end it, so nothing else in the file moves.
QByteArray programCopy(const QString& table = QStringLiteral("BONDS")) {
  // Without the fixture the bytes are empty and the renames find nothing, so a test calls
  // REQUIRE_MONITOR() before it asks for a copy.
  QByteArray bytes = readAll(monitorFixture());
  auto rename = [&bytes](const QString& from, QString to) {
    // Pads the new name to the length of the old one. "Monitor_Authenticate" has 20 characters and
    // "BONDS" 5, so 15 NULs follow it. A new name must not be longer than the old one, or the file
    // would grow and its pages would shift.
    to += QString(from.size() - to.size(), QChar(0));
    const auto utf16 = [](const QString& s) {
      // Two bytes for each UTF-16 unit, without a terminator, so 20 characters are searched for as
      // 40 bytes. The NULs of the padding are kept because the size is given and not looked for.
      return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
    };
    // Replaces the name wherever its bytes occur in the file, not in the table's definition alone.
    // Both sides have the same length, so offsets into the file stay valid afterwards.
    bytes.replace(utf16(from), utf16(to));
  };
  rename("Monitor_Authenticate", table);
  // Copies made for another table keep the fixture's own column names. For BONDS, "Comment" to
  // "BCASE" needs two NULs of padding, while "LastVisit" and "BFILEDATE" both have nine characters
  // and need none.
  if (table == "BONDS") {
    rename("Comment", "BCASE");
    rename("EMail_Address", "BAPPEMAIL");
    rename("LineSpeed", "BAMOUNT");
    rename("LastVisit", "BFILEDATE");
  }
  return bytes;
}

// Damage that the readers do not report: the file's table list on page 6, the table's
// only data page 16 (mdb-count still counts the row), and one byte of the column
// definitions that makes every reader loop writing warnings.
enum class Damage { NoTables, RowMissing, Looping };
// Works on its own copy of the bytes, so one sound copy can serve several kinds of damage. Each
// kind overwrites in place and the file keeps its length: what a reader meets is wrong content and
// not a short file.
QByteArray damaged(QByteArray bytes, Damage damage) {
  // Pages are counted from 0, so page 6 starts at byte 24576 and page 16 at byte 65536.
  constexpr int kPage = 4096;
  switch (damage) {
    case Damage::NoTables: bytes.replace(6 * kPage, kPage, QByteArray(kPage, '\0')); break;
    case Damage::RowMissing: bytes.replace(16 * kPage, kPage, QByteArray(kPage, '\0')); break;
    // The offset is bound to this one fixture: 108784 is byte 2288 of page 26. It holds for a
    // renamed copy too, because the renames move nothing. Another fixture file would need its own
    // offset.
    case Damage::Looping: bytes[108784] = char(0xf1); break;
  }
  return bytes;
}


// ASSERT_TRUE needs a function returning void, and it leaves only this helper: the calling test is
// marked as failed but goes on. The file is flushed and closed when f goes out of scope, so the
// caller can read it or hand it to another process at once.
void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  f.write(bytes);
}

// A Jet file for the header check; its tables come from the fake source.
const QByteArray kJetHeader = QByteArray("\x00\x01\x00\x00Standard Jet DB\x00", 20) + QByteArray(4000, '\0');

// Tables as mdb-schema and mdb-json would give them: columns with their Jet types, rows
// as mdb-json's lines.
struct FakeTable {
  // Name and Jet type, the type spelled as mdb-schema does, such as "Text (20)" or "Long Integer".
  // FakeSource::columns() turns it into a SourceKind.
  std::vector<std::pair<QString, QString>> columns;
  // One JSON object for each row. A column left out of the object stands for a value that the row
  // does not have.
  QStringList rows;
};

// Stands in for the mdbtools reader, so that a test decides what a file seems to hold. Left alone
// it is consistent: count() gives the number of lines that rows() hands on. A test breaks that
// through counts, or steps in at a chosen moment through the two hooks, which run inside the
// conversion's own calls.
class FakeSource : public RowSource {
 public:
  // Being a map, it lists its tables in order of name, whatever order a test adds them in.
  std::map<QString, FakeTable> tablesByName;
  QString failure;                   // every read fails with it when set
  std::map<QString, qint64> counts;  // what mdb-count says, where it is not the rows' number
  std::function<void()> reading;     // called before each table's rows are given
  std::function<void()> listing;     // called as the table list is read

  bool tables(QStringList* names, QString* error) override {
    // The hook runs before the failure is looked at. A test can thus raise its cancel flag here
    // and have the same call fail, as a reader does that is stopped while it lists the tables.
    if (listing) listing();
    if (!failure.isEmpty()) return *error = failure, false;
    for (const auto& [name, t] : tablesByName) *names << name;
    return true;
  }
  bool columns(const QString& table, std::vector<SourceColumn>* columns, QString*) override {
    // The type text goes through the program's own sourceKindOf(), so the fake rows meet the same
    // choice of kind as real ones. A table that was not set up makes at() throw.
    for (const auto& [name, type] : tablesByName.at(table).columns) columns->push_back({name, sourceKindOf(type)});
    return true;
  }
  bool rows(const QString& table, const std::function<bool(const QJsonObject&)>& row, QString* error) override {
    // Called before the first row is handed on, so a cancellation raised here comes while the
    // table's rows are still outstanding.
    if (reading) reading();
    for (const QString& line : tablesByName.at(table).rows) {
      const QJsonDocument d = QJsonDocument::fromJson(line.toUtf8());
      // A mistyped line in a test is reported here but does not end the reading; it goes on as an
      // object without values.
      EXPECT_TRUE(d.isObject()) << line.toStdString();
      // When the receiver refuses a row, the reading ends with the error "stopped".
      // AFileReadShortIsLeftAsItWas looks for that word to see that a surplus row was turned away.
      if (!row(d.object())) return *error = "stopped", false;
    }
    return true;
  }
  // An entry in counts overrides the real number of lines. One line with a count of 2 looks like a
  // file from which a row was lost in reading.
  bool count(const QString& table, qint64* rows, QString*) override {
    *rows = counts.count(table) ? counts.at(table) : tablesByName.at(table).rows.size();
    return true;
  }
};

// Sources are looked up by file name without the folder, and a name that was not set up makes at()
// throw. The map is held by reference and must outlive the factory. Each opening gets a copy of
// the source as it is at that moment, hooks included, so a later change to the map does not reach
// a source already open.
SourceFactory fakes(std::map<QString, FakeSource>& byFile) {
  return [&byFile](const QString& path) -> std::unique_ptr<RowSource> {
    return std::make_unique<FakeSource>(byFile.at(QFileInfo(path).fileName()));
  };
}

// The rows of a query as texts, Null as "NULL", so that they compare and print plainly.
std::vector<QStringList> query(const QString& file, const QString& sql) {
  db::Error e;
  auto c = db::Connection::open(file, &e);
  // EXPECT and an early return stand in for ASSERT, which cannot be used in a function that
  // returns a value. The caller then compares against an empty result and fails as well.
  EXPECT_TRUE(c) << e.text.toStdString();
  if (!c) return {};
  bool ok = false;
  std::vector<QStringList> texts;
  for (const QVariantList& row : c->rows(sql, {}, &ok)) {
    texts.emplace_back();
    // Numbers lose their type here: an amount of 1234.56 and the text "1234.56" come out alike,
    // and so do a Null and the stored text "NULL". A test that must tell them apart cannot use
    // this function.
    for (const QVariant& v : row) texts.back() << (v.isNull() ? QStringLiteral("NULL") : v.toString());
  }
  EXPECT_TRUE(ok) << c->lastError().text.toStdString();
  return texts;
}

// Gives each test a temporary folder of its own with an empty data folder in it. The folder goes
// away with the test, so nothing one test converts is seen by the next.
class JetFolder : public ::testing::Test {
 protected:
  QTemporaryDir root;
  // Built from root, so it must be declared after it: members are initialised in the order of
  // their declaration. It is not const because the cancel test points it at a fresh folder for
  // each run; file() and original() use its value at the time of the call.
  QString data = root.filePath("databases");
  void SetUp() override { ASSERT_TRUE(QDir().mkpath(data)); }
  QString file(const QString& name) const { return QDir(data).filePath(name); }
  QString original(const QString& name) const { return QDir(originalsFolder(data)).filePath(name); }
  // A tools folder holding scripts under the readers' names.
  QString tools() const { return root.filePath("bin"); }
  // The body is plain shell text, and a script takes the place of a reader when a MdbToolsSource
  // is given tools() as its folder.
  void script(const QString& tool, const QByteArray& body) {
    ASSERT_TRUE(QDir().mkpath(tools()));
    writeFile(QDir(tools()).filePath(tool), "#!/bin/sh\n" + body + "\n");
    QFile::setPermissions(QDir(tools()).filePath(tool), QFile::ReadOwner | QFile::ExeOwner);
  }
  // Every file of the data folder and jet-originals/, hidden ones too.
  QStringList entries(const QString& folder) const {
    // Sorted by name, so a test can compare with a complete list. Such a comparison also catches a
    // temporary file left behind, which a check for single names would miss.
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
  }
};

}  // namespace

TEST(JetValues, EachJetKindLandsInTheSchemasStoredForm) {
  // srdate is a text column that takes dates. A Jet time without a day carries the date
  // 1899-12-30, the zero day of Access, so 14:05 on that day is stored as "2:05:00 PM" while a
  // real day is stored as "01/05/2008".
  const Column money{"PBFAMOUNT", Kind::Double}, whole{"PBSITEPLAN", Kind::Integer}, flag{"PBFE", Kind::Text, 1},
      date{"PBFILEDATE", Kind::Date}, stamp{"TSTAMP", Kind::DateTime}, memo{"PBPROJDESC", Kind::Memo},
      text6{"SEC", Kind::Text, 6}, truth{"FLAG", Kind::Boolean}, srdate{"SRDATE", Kind::Text, 12};
  struct Case {
    // A reference to one of the columns above, which must therefore live as long as the cases do.
    const Column& target;
    const char* jetType;
    QJsonValue value;
    QVariant stored;
    const char* problem;  // a part of the problem reported, "" for none
  };
  // Three outcomes are told apart. A value with a problem was stored but changed: -2.675 becomes
  // -2.68, and the nine characters of "O'Brien!!" become the six of "O'Brie". A Null with a
  // problem was refused, as 70000 is for an Integer column. A Null without a problem had nothing
  // to store. A Yes counts as 1 whether it is read as 1, -1 or true.
  const Case cases[] = {
      {money, "Currency", 1234.56, 1234.56, ""},
      {money, "Currency", 0.1, 0.1, ""},
      {money, "Currency", -2.675, -2.68, "rounded to the cent"},
      {money, "Currency", 19.9999, 20.0, "rounded to the cent"},
      {text6, "Currency", 12.5, "12.50", ""},
      {whole, "Currency", 12.5, QVariant(), "not a whole number"},
      {whole, "Boolean", 1, 1, ""},
      {whole, "Boolean", -1, 1, ""},
      {whole, "Boolean", 0, 0, ""},
      {whole, "Boolean", true, 1, ""},
      {flag, "Boolean", -1, "1", ""},
      {truth, "Boolean", 1, db::kStoredTrue, ""},
      {date, "DateTime", "2008-11-12 00:00:00", "2008-11-12", ""},
      {date, "DateTime", "2008-11-12 10:30:00", "2008-11-12", "time of day"},
      {stamp, "DateTime", "1999-12-31 23:59:59", "1999-12-31 23:59:59", ""},
      {srdate, "DateTime", "2008-01-05 00:00:00", "01/05/2008", ""},
      {srdate, "DateTime", "1899-12-30 14:05:00", "2:05:00 PM", ""},
      {date, "DateTime", "sometime", QVariant(), "not a date"},
      {whole, "DateTime", "2008-11-12 00:00:00", QVariant(), "cannot be a number"},
      {memo, "Memo/Hyperlink", "Line one\r\nLine two\n\"quoted\" \\ Müller, São Paulo",
       "Line one\r\nLine two\n\"quoted\" \\ Müller, São Paulo", ""},
      {text6, "Text (10)", "O'Brien!!", "O'Brie", "cut to 6 characters"},
      {text6, "Long Integer", 42, "42", ""},
      {whole, "Long Integer", 42, 42, ""},
      {whole, "Long Integer", 70000, QVariant(), "70000 does not fit the column"},
      // Beyond 64 bits: checked before it becomes an integer, named as read.
      {money, "Currency", 1e17, QVariant(), "the amount 100000000000000000 is beyond the range"},
      {money, "Currency", -1e17, QVariant(), "the amount -100000000000000000 is beyond the range"},
      {money, "Currency", 922337203685477.0, 922337203685477.0, ""},
      {whole, "Long Integer", 1e20, QVariant(), "100000000000000000000 does not fit the column"},
      {whole, "Text (30)", "99999999999999999999", QVariant(), "99999999999999999999 does not fit the column"},
      {whole, "Numeric (18, 0)", -9.3e18, QVariant(), "-9300000000000000000 does not fit the column"},
      // What is no number in a number column is named, not emptied.
      {whole, "Long Integer", QJsonObject{{"a", 1}}, QVariant(), "{\"a\":1} is not a number"},
      {money, "Double", QJsonArray{1, 2}, QVariant(), "[1,2] is not a number"},
      {whole, "Integer", true, QVariant(), "True is not a number"},
      {truth, "Boolean", QJsonArray{}, QVariant(), "[] is not a Yes/No value"},
      {whole, "Double", 2.5, QVariant(), "not a whole number"},
      {money, "Numeric (18, 0)", 1234567890, 1234567890.0, ""},
      {whole, "Text (5)", "12", 12, ""},
      {whole, "Text (5)", "twelve", QVariant(), "mismatch"},
      {memo, "OLE", "AAEC", QVariant(), "binary"},
      {date, "DateTime", QJsonValue(QJsonValue::Undefined), QVariant(), ""},
      {money, "Currency", QJsonValue(QJsonValue::Null), QVariant(), ""},
  };
  for (const Case& c : cases) {
    // Names the failing case, for instance "Currency -> PBFAMOUNT [1234.56]". The value is wrapped
    // in an array because a QJsonDocument holds an array or an object and not a bare value.
    SCOPED_TRACE(std::string(c.jetType) + " -> " + c.target.name.toStdString() + " " +
                 QJsonDocument(QJsonArray{c.value}).toJson(QJsonDocument::Compact).toStdString());
    QString problem;
    const QVariant v = convertValue(c.target, sourceKindOf(c.jetType), c.value, &problem);
    // Compared on its own first: a Null turns into an empty text, so the comparison of texts below
    // could not tell it from a stored empty text.
    EXPECT_EQ(v.isNull(), c.stored.isNull());
    if (!c.stored.isNull()) {
      // Compared as texts, so that 20.0 and 20 agree whatever number type the variant holds.
      EXPECT_EQ(v.toString(), c.stored.toString());
    }
    // An empty expectation demands that no problem at all is reported; otherwise a part of the
    // message is enough, in upper or lower case.
    if (*c.problem) {
      EXPECT_TRUE(problem.contains(c.problem, Qt::CaseInsensitive)) << problem.toStdString();
    } else {
      EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
    }
  }
}

TEST_F(JetFolder, RowsComeIntoTheSchemasTablesAndWhatCannotIsNamed) {
  std::map<QString, FakeSource> sources;
  // The references to the three sources stay good while more are added, since a std::map does not
  // move its entries.
  FakeSource& cases = sources["pbproj.mdb"];
  // Of the six rows, the first, second and fourth are stored. The fourth loses only its unreadable
  // date. The third repeats the key 08-001, the fifth has no key, and the key of the sixth has 25
  // characters where the column takes 20. That key is refused and not cut, for a cut key would
  // name another case.
  cases.tablesByName["PBPROJ"] = {
      {{"PBCASE", "Text (20)"},
       {"PBFILEDATE", "DateTime"},
       {"PBPROJDESC", "Memo/Hyperlink"},
       {"PBSITEPLAN", "Boolean"},
       {"PBFE", "Boolean"},
       {"PBAPPNAME1", "Text (40)"},
       {"OLDFIELD", "Text (10)"},
       {"TSTAMP", "DateTime"}},
      {R"({"PBCASE":"08-001","PBFILEDATE":"2008-11-12 00:00:00","PBPROJDESC":"Garage\r\nand \"shed\"","PBSITEPLAN":1,"PBFE":0,"PBAPPNAME1":"Zoë O'Brien","OLDFIELD":"x","TSTAMP":"2008-11-12 10:30:00"})",
       R"({"PBCASE":"08-002","PBSITEPLAN":0,"PBFE":1})", R"({"PBCASE":"08-001","PBSITEPLAN":0,"PBFE":0})",
       R"({"PBCASE":"08-003","PBFILEDATE":"soon","PBSITEPLAN":0,"PBFE":0})", R"({"PBSITEPLAN":0,"PBFE":0})",
       R"({"PBCASE":"08-001 AND A KEY TOO LONG","PBSITEPLAN":0,"PBFE":0})"}};
  // A table that the schema does not know. It must not stop the file from being converted, but it
  // has to appear in notCopied with its size.
  cases.tablesByName["Switchboard Items"] = {{{"ItemText", "Text (255)"}}, {R"({"ItemText":"Open"})"}};
  FakeSource& fees = sources["pbfees.mdb"];
  fees.tablesByName["PBFEES"] = {
      {{"SEQ", "Long Integer"},
       {"PBFCASE", "Text (20)"},
       {"PBFAMOUNT", "Currency"},
       {"PBFPAID", "Currency"},
       {"PBFPAIDMM", "Integer"}},
      {R"({"SEQ":7,"PBFCASE":"08-001","PBFAMOUNT":1234.5600,"PBFPAID":0.1000,"PBFPAIDMM":11})",
       R"({"SEQ":9,"PBFCASE":"08-002","PBFAMOUNT":-0.0500})"}};
  FakeSource& parcels = sources["sbl.mdb"];
  parcels.tablesByName["SBL"] = {{{"SBLF", "Text (40)"}, {"ASSOC", "Text (30)"}, {"OTHER", "Integer"}},
                                 {R"({"SBLF":"1.-1-1","ASSOC":"SMITH","OTHER":-1})"}};
  // findJetFiles() reads the files themselves, so each needs a Jet header on disk. The tables come
  // from the fake source of the same name.
  for (const auto& [name, source] : sources) writeFile(file(name), kJetHeader);

  // The files come sorted by name and the results keep that order, which is why pbproj.mdb is
  // result.files[1] further down.
  const QStringList files = findJetFiles(data);
  EXPECT_EQ(files, (QStringList{file("pbfees.mdb"), file("pbproj.mdb"), file("sbl.mdb")}));
  const FolderResult result = convertFiles(data, files, fakes(sources));
  ASSERT_TRUE(result.allConverted()) << summaryText(result).toStdString();

  EXPECT_EQ(
      query(file("pbproj.mdb"),
            "SELECT PBCASE, PBFILEDATE, PBPROJDESC, PBSITEPLAN, PBFE, PBAPPNAME1, TSTAMP FROM PBPROJ ORDER BY PBCASE"),
      (std::vector<QStringList>{{"08-001", "2008-11-12", "Garage\r\nand \"shed\"", "1", "0", "Zoë O'Brien",
                                 "2008-11-12 10:30:00"},
                                {"08-002", "NULL", "NULL", "0", "1", "NULL", "NULL"},
                                {"08-003", "NULL", "NULL", "0", "0", "NULL", "NULL"}}));
  // Amounts to the cent, and the counter keeps the numbers other tables know the rows by.
  EXPECT_EQ(query(file("pbfees.mdb"), "SELECT SEQ, PBFAMOUNT, PBFPAID, PBFPAIDMM FROM PBFEES ORDER BY SEQ"),
            (std::vector<QStringList>{{"7", "1234.56", "0.1", "11"}, {"9", "-0.05", "NULL", "NULL"}}));
  // sqlite_sequence holds the highest number an AUTOINCREMENT column has given out. With the rows
  // 7 and 9 copied it must be 9, so that the next new row becomes 10 and takes no number already
  // in use.
  EXPECT_EQ(query(file("pbfees.mdb"), "SELECT seq FROM sqlite_sequence WHERE name = 'PBFEES'"),
            (std::vector<QStringList>{{"9"}}));
  // The older parcel layout stays the older layout; an Integer's -1 is a number, not a Yes.
  EXPECT_EQ(query(file("sbl.mdb"), "SELECT COUNT(*) FROM pragma_table_info('SBL')"),
            (std::vector<QStringList>{{"13"}}));
  EXPECT_EQ(query(file("sbl.mdb"), "SELECT SBLF, ASSOC, OTHER FROM SBL"),
            (std::vector<QStringList>{{"1.-1-1", "SMITH", "-1"}}));

  const FileResult& pbproj = result.files[1];
  ASSERT_EQ(pbproj.tables.size(), 1u);
  // Three and three account for all six rows of the source: a row is either copied or counted as
  // refused.
  EXPECT_EQ(pbproj.tables[0].rowsCopied, 3);
  EXPECT_EQ(pbproj.tables[0].rowsRefused, 3);
  // Joined into one text so that a part of any entry can be looked for, and the whole list can be
  // printed when one is missing.
  const QString notCopied = pbproj.notCopied.join('\n');
  for (const char* expected : {"table Switchboard Items (1 column, 1 row): not a table of this program",
                               "table PBPROJ, column OLDFIELD: not a column of this program",
                               "table PBPROJ, PBCASE 08-001: row refused: UNIQUE constraint failed",
                               "table PBPROJ, PBCASE 08-003, column PBFILEDATE: \"soon\" is not a date",
                               "table PBPROJ, row 5: row refused: NOT NULL constraint failed",
                               "table PBPROJ, row 6: row refused: the key PBCASE \"08-001 AND A KEY TOO LONG\" is "
                               "longer than its column (20 characters)"})
    EXPECT_TRUE(notCopied.contains(expected)) << expected << "\nin:\n" << notCopied.toStdString();

  for (const QString name : {"pbproj.mdb", "pbfees.mdb", "sbl.mdb"}) {
    // The original must be the untouched Jet file and not something written anew; the line after
    // it checks that the hidden working file beside the data file is gone.
    EXPECT_EQ(readAll(original(name)), kJetHeader) << name.toStdString();
    EXPECT_FALSE(QFile::exists(file("." + name + ".converting")));
  }
  // The converted files no longer count as Jet files, and the originals in the folder below are
  // not picked up either. Otherwise the next start would convert them again.
  EXPECT_TRUE(findJetFiles(data).isEmpty());
  const QString summary = QString::fromUtf8(readAll(result.summaryPath));
  EXPECT_TRUE(summary.contains(file("pbproj.mdb") + ": converted.\n  PBPROJ: 3 rows copied, 3 refused\n"))
      << summary.toStdString();
  EXPECT_TRUE(summary.contains("The original is kept as " + original("pbfees.mdb")));
}

TEST_F(JetFolder, AFileThatCannotBeReadIsLeftAsItWasAndTheOthersGoOn) {
  std::map<QString, FakeSource> sources;
  sources["pbfees.mdb"].failure = "mdb-tables: error: reading page 14 failed.";
  sources["bonds.mdb"].tablesByName["BONDS"] = {{{"SEQ", "Long Integer"}}, {R"({"SEQ":1})"}};
  // The bytes added after the header tell this file from the other one, so the comparison below
  // shows that it is this very file that was left in place.
  writeFile(file("pbfees.mdb"), kJetHeader + "fees");
  writeFile(file("bonds.mdb"), kJetHeader);
  const FolderResult result = convertFiles(data, findJetFiles(data), fakes(sources));
  ASSERT_EQ(result.files.size(), 2u);
  // bonds.mdb sorts before pbfees.mdb, so index 0 is the file that converts and index 1 the one
  // that fails.
  EXPECT_TRUE(result.files[0].converted);
  EXPECT_FALSE(result.files[1].converted);
  EXPECT_EQ(readAll(file("pbfees.mdb")), kJetHeader + "fees");
  EXPECT_FALSE(QFile::exists(original("pbfees.mdb")));
  EXPECT_TRUE(summaryText(result).contains(
      file("pbfees.mdb") +
      ": not converted, left as it was. mdbtools cannot read the file (it may be damaged, encrypted or protected by a password): mdb-tables: error: reading page 14 failed."))
      << summaryText(result).toStdString();
  // One file that failed is enough to make the whole result count as not fully converted.
  EXPECT_FALSE(result.allConverted());
}

TEST_F(JetFolder, APlaceThatCannotTakeTheOriginalsIsRefusedBeforeAnythingIsWritten) {
  std::map<QString, FakeSource> sources;
  sources["bonds.mdb"].tablesByName["BONDS"] = {{{"SEQ", "Long Integer"}}, {R"({"SEQ":1})"}};
  writeFile(file("bonds.mdb"), kJetHeader);
  // What a refusal up front has to look like: a reason for the folder as a whole, no result for a
  // single file, the data file unchanged and nothing new in the folder. A failure of one file, in
  // contrast, is reported in result.files.
  auto nothingChanged = [&](const FolderResult& result, const QStringList& entries) {
    EXPECT_FALSE(result.failure.isEmpty());
    EXPECT_TRUE(result.files.empty());
    EXPECT_EQ(readAll(file("bonds.mdb")), kJetHeader);
    EXPECT_EQ(QDir(data).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), entries);
  };
  // A place for the originals that is not a folder (a failure root meets as well).
  writeFile(originalsFolder(data), "file");
  nothingChanged(convertFiles(data, findJetFiles(data), fakes(sources)), {"bonds.mdb", "jet-originals"});
  QFile::remove(originalsFolder(data));

  writeFile(root.filePath("plain"), "file");
  // A folder cannot be made below a plain file, whoever asks, so this holds for root too, unlike a
  // test through permissions.
  EXPECT_FALSE(folderTakesWrites(root.filePath("plain/databases")));
  EXPECT_TRUE(folderTakesWrites(data));
}

TEST_F(JetFolder, AReadOnlyDataFolderIsRefusedBeforeAnythingIsWritten) {
  std::map<QString, FakeSource> sources;
  sources["bonds.mdb"].tablesByName["BONDS"] = {{{"SEQ", "Long Integer"}}, {R"({"SEQ":1})"}};
  writeFile(file("bonds.mdb"), kJetHeader);
  // Reading and entering stay allowed, so the Jet file can still be found and read. Writing is the
  // one thing that fails.
  ASSERT_TRUE(QFile::setPermissions(data, QFile::ReadOwner | QFile::ExeOwner));
  // Permissions do not bind root, so the function itself is asked whether the folder takes writes.
  // The permission is given back before the skip, or the temporary folder could not be emptied by
  // its owner.
  if (folderTakesWrites(data)) {
    QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    GTEST_SKIP() << "running as root: a folder without write permission still takes writes";
  }
  const FolderResult result = convertFiles(data, findJetFiles(data), fakes(sources));
  EXPECT_TRUE(result.failure.contains("cannot be written to")) << result.failure.toStdString();
  EXPECT_TRUE(result.files.empty());
  EXPECT_EQ(readAll(file("bonds.mdb")), kJetHeader);
  EXPECT_EQ(QDir(data).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"bonds.mdb"});
  // Without write permission the files in the folder cannot be deleted, and the temporary folder
  // would stay behind.
  QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(JetFolder, TheAccessFileIsConvertedThroughMdbtoolsWithEveryValueAsMdbJsonGivesIt) {
  REQUIRE_MONITOR();
  REQUIRE_MDBTOOLS();
  writeFile(file("bonds.mdb"), programCopy());

  // What the reader hands on, value by value, against mdb-json's own output.
  MdbToolsSource source(file("bonds.mdb"));
  QStringList tables;
  QString error;
  ASSERT_TRUE(source.tables(&tables, &error)) << error.toStdString();
  ASSERT_EQ(tables, QStringList{"BONDS"});
  qint64 held = 0;
  ASSERT_TRUE(source.count("BONDS", &held, &error)) << error.toStdString();
  EXPECT_EQ(held, 1);
  std::vector<SourceColumn> columns;
  ASSERT_TRUE(source.columns(tables[0], &columns, &error)) << error.toStdString();
  std::map<QString, SourceKind> kinds;
  for (const SourceColumn& c : columns) kinds[c.name] = c.kind;
  // Compared as a map, so the order of the columns does not matter. The renamed columns appear
  // under their short names, which also shows that the NULs of the padding are not read as part of
  // a name.
  EXPECT_EQ(kinds, (std::map<QString, SourceKind>{{"ID", SourceKind::Integer},
                                                  {"LineNumber", SourceKind::Number},
                                                  {"LinePassword", SourceKind::Text},
                                                  {"BAMOUNT", SourceKind::Number},
                                                  {"BAPPEMAIL", SourceKind::Text},
                                                  {"Graph_Day", SourceKind::Boolean},
                                                  {"Graph_Week", SourceKind::Boolean},
                                                  {"Graph_Month", SourceKind::Boolean},
                                                  {"Graph_Year", SourceKind::Boolean},
                                                  {"Graph_EMail", SourceKind::Boolean},
                                                  {"BFILEDATE", SourceKind::DateTime},
                                                  {"BCASE", SourceKind::Text}}));
  std::vector<QJsonObject> rows;
  ASSERT_TRUE(source.rows(
      tables[0], [&](const QJsonObject& o) { return rows.push_back(o), true; }, &error))
      << error.toStdString();

  // A second reading that does not go through MdbToolsSource, so an error in that class cannot
  // hide in both sides of the comparison.
  QProcess json;
  json.start("/usr/bin/mdb-json", {file("bonds.mdb"), "BONDS"});
  ASSERT_TRUE(json.waitForFinished(30000));
  // The trim takes off the final line end, which would otherwise give an empty last line and one
  // row too many.
  const QList<QByteArray> lines = json.readAllStandardOutput().trimmed().split('\n');
  ASSERT_EQ(rows.size(), size_t(lines.size()));
  ASSERT_EQ(rows.size(), 1u);
  const QJsonObject plain = QJsonDocument::fromJson(lines[0]).object();
  ASSERT_EQ(rows[0].keys(), plain.keys());
  for (const QString& name : plain.keys()) {
    SCOPED_TRACE(name.toStdString());
    // The column kinds are chosen so that nothing has to be changed on the way: a memo without a
    // width cuts no text, and a DateTime column keeps the time of day. Any problem reported in
    // this loop is therefore a real loss.
    const SourceKind kind = kinds.at(name);
    // Each value as the kind of column that would take it in this program.
    const Column target{name, kind == SourceKind::Integer    ? Kind::Long
                              : kind == SourceKind::Number   ? Kind::Double
                              : kind == SourceKind::Boolean  ? Kind::Integer
                              : kind == SourceKind::DateTime ? Kind::DateTime
                                                             : Kind::Memo};
    QString problem;
    const QVariant v = convertValue(target, kind, rows[0].value(name), &problem);
    EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
    // mdb-json writes the year with two digits, and Qt reads "00" as 1900. The hundred years bring
    // 06/17/00 to 2000-06-17, the form that the source hands on. This works for dates from 2000
    // on, such as the single one in the fixture.
    if (kind == SourceKind::DateTime)  // mdb-json's own form: "06/17/00 20:36:24"
      EXPECT_EQ(v.toString(), QDateTime::fromString(plain.value(name).toString(), "MM/dd/yy HH:mm:ss")
                                  .addYears(100)
                                  .toString("yyyy-MM-dd HH:mm:ss"));
    else if (plain.value(name).isString()) EXPECT_EQ(v.toString(), plain.value(name).toString());
    else EXPECT_EQ(v.toDouble(), plain.value(name).toDouble());
  }
  EXPECT_EQ(rows[0].value("BFILEDATE").toString(), "2000-06-17 20:36:24");
  EXPECT_EQ(rows[0].value("BCASE").toString(), "Example Circuit Added For Monitor Example To Potential New Clients");

  // The whole file: the program's bonds file in its place with the row, what did not
  // fit named, the original kept byte for byte.
  const FolderResult result = convertFiles(data, findJetFiles(data));
  // No source factory was passed this time, so the conversion read the file through mdbtools
  // itself.
  ASSERT_TRUE(result.allConverted()) << summaryText(result).toStdString();
  ASSERT_EQ(result.files[0].tables.size(), 1u);
  EXPECT_EQ(result.files[0].tables[0].rowsCopied, 1);
  const QString notCopied = result.files[0].notCopied.join('\n');
  for (const char* expected : {"table BONDS, column LinePassword: not a column of this program",
                               "table BONDS, row 1, column BCASE: cut to 20 characters",
                               "table BONDS, row 1, column BFILEDATE: the time of day of 2000-06-17 20:36:24 dropped"})
    EXPECT_TRUE(notCopied.contains(expected)) << expected << "\nin:\n" << notCopied.toStdString();
  // programCopy() builds the same bytes at each call, so a fresh copy can stand for the file as it
  // was before the conversion.
  EXPECT_EQ(readAll(original("bonds.mdb")), programCopy());
  // The stored form shows both losses named above: the text ends after 20 characters, at "Adde",
  // and the date has lost its 20:36:24.
  EXPECT_EQ(query(file("bonds.mdb"), "SELECT BCASE, BAPPEMAIL, BAMOUNT, BFILEDATE FROM BONDS"),
            (std::vector<QStringList>{{"Example Circuit Adde", "nobody@sunnyline.co.za", "33600", "2000-06-17"}}));
  EXPECT_TRUE(findJetFiles(data).isEmpty());  // the next start finds nothing to convert
  EXPECT_EQ(entries(data), (QStringList{"bonds.mdb", "jet-originals"}));
  EXPECT_EQ(entries(originalsFolder(data)), (QStringList{"bonds.mdb", "conversion-summary.txt"}));
}

// Damaged copies of the real file that the readers read without an error (or without
// end): none is converted, each is left byte for byte, and the message names what did
// not add up.
TEST_F(JetFolder, ADamagedAccessFileIsLeftUntouchedWithAMessage) {
  REQUIRE_MONITOR();
  REQUIRE_MDBTOOLS();
  const QByteArray whole = programCopy();
  struct Case {
    const char* what;
    QByteArray bytes;
    const char* message;
  };
  // Each case needs a different check to catch it: a reader that fails, a table list that lacks
  // the table belonging to the file's name, a row count that disagrees, and a flood of warnings.
  // The last case is a sound Access file, but one holding MEETING under the name bonds.mdb.
  const Case cases[] = {
      {"cut in half", whole.left(whole.size() / 2), "mdbtools cannot read the file"},
      {"no table listed", damaged(whole, Damage::NoTables),
       "the program's table BONDS is not in it (mdb-tables lists no table at all)"},
      {"a row missing", damaged(whole, Damage::RowMissing),
       "the rows read do not add up: table BONDS: 0 rows read where mdb-count counts 1"},
      {"readers looping", damaged(whole, Damage::Looping), "wrote more than 64 KB of warnings and was stopped"},
      {"another file's tables", programCopy("MEETING"),
       "the program's table BONDS is not in it (mdb-tables lists MEETING)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case puts its bytes over those of the case before. The failed conversion left the file
    // in place, and jet-originals/ holds nothing but the summary.
    writeFile(file("bonds.mdb"), c.bytes);
    QElapsedTimer clock;
    clock.start();
    const FolderResult result = convertFiles(data, findJetFiles(data));
    // The looping case would never end by itself, so the time limit shows that the reader was
    // stopped.
    EXPECT_LT(clock.elapsed(), 30000);
    ASSERT_EQ(result.files.size(), 1u);
    EXPECT_FALSE(result.files[0].converted);
    EXPECT_TRUE(result.files[0].failure.startsWith("mdbtools cannot read the file (it may be damaged"))
        << result.files[0].failure.toStdString();
    EXPECT_TRUE(result.files[0].failure.contains(c.message)) << result.files[0].failure.toStdString();
    EXPECT_EQ(readAll(file("bonds.mdb")), c.bytes);
    // The file is still found as a Jet file, so a later run tries it again once it has been
    // replaced by a sound one.
    EXPECT_EQ(findJetFiles(data), QStringList{file("bonds.mdb")});
    EXPECT_EQ(entries(data), (QStringList{"bonds.mdb", "jet-originals"}));
    // The summary is written even when no file was converted, and no copy of the damaged file is
    // left beside it.
    EXPECT_EQ(entries(originalsFolder(data)), QStringList{"conversion-summary.txt"});
  }
}

// Through the fake source: a file listing no table, lacking the program's table, or
// giving fewer or more rows than the file counts is not put in place.
TEST_F(JetFolder, AFileReadShortIsLeftAsItWas) {
  const FakeTable bonds{{{"SEQ", "Long Integer"}, {"BCASE", "Text (20)"}}, {R"({"SEQ":1,"BCASE":"08-001"})"}};
  struct Case {
    const char* what;
    // Changes a source that starts out without any table, so the first case can leave it as it is.
    std::function<void(FakeSource&)> make;
    const char* message;
  };
  // All the fake tables hold one row, and the counts are bent around that: a count of 2 means a
  // row was lost, a count of 0 makes the first row one too many. The table Other is unknown to the
  // program, yet its shortfall stops the file too, since it shows that the file was not read
  // whole.
  const Case cases[] = {
      {"no table", [](FakeSource&) {}, "the program's table BONDS is not in it (mdb-tables lists no table at all)"},
      {"only another", [&](FakeSource& s) { s.tablesByName["Switchboard"] = bonds; },
       "the program's table BONDS is not in it (mdb-tables lists Switchboard)"},
      {"a row short", [&](FakeSource& s) { s.tablesByName["BONDS"] = bonds, s.counts["BONDS"] = 2; },
       "table BONDS: 1 row read where mdb-count counts 2"},
      {"a foreign table short",
       [&](FakeSource& s) { s.tablesByName["BONDS"] = bonds, s.tablesByName["Other"] = bonds, s.counts["Other"] = 3; },
       "table Other: 1 row read where mdb-count counts 3"},
      {"more rows than counted", [&](FakeSource& s) { s.tablesByName["BONDS"] = bonds, s.counts["BONDS"] = 0; },
       "stopped"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::map<QString, FakeSource> sources;
    // The lookup creates the empty source under the file's name before the case fills it.
    c.make(sources["bonds.mdb"]);
    writeFile(file("bonds.mdb"), kJetHeader);
    const FolderResult result = convertFiles(data, findJetFiles(data), fakes(sources));
    ASSERT_EQ(result.files.size(), 1u);
    EXPECT_FALSE(result.files[0].converted);
    EXPECT_TRUE(result.files[0].failure.contains(c.message)) << result.files[0].failure.toStdString();
    EXPECT_EQ(readAll(file("bonds.mdb")), kJetHeader);
    EXPECT_EQ(entries(originalsFolder(data)), QStringList{"conversion-summary.txt"});
  }
}

TEST_F(JetFolder, TheReadersAreNamedByTheirPackageAndStoppedWhenTheyLoopOrStall) {
  // The folder of tools does not exist yet, so this is the state of a machine without mdbtools.
  EXPECT_TRUE(MdbToolsSource::missingTools(tools()).contains("Install the package \"mdbtools\""));
  QStringList names;
  QString error;
  EXPECT_FALSE(MdbToolsSource(file("x.mdb"), tools()).tables(&names, &error));
  EXPECT_TRUE(error.contains("\"mdbtools\"")) << error.toStdString();
  // Three of the four readers are put in place, so the message has to name the one still missing
  // and not the package alone.
  script("mdb-count", "echo 1");
  script("mdb-schema", "exit 0");
  script("mdb-json", "exit 0");
  EXPECT_TRUE(MdbToolsSource::missingTools(tools()).contains("mdb-tables is missing"));

  struct Case {
    const char* what;
    QByteArray body;
    // How long a reader may write nothing before it is stopped. The stalling case sets 300 ms to
    // end quickly, and the message gives it back as 0.3 seconds.
    int stallMs;
    const char* message;
  };
  // The exec makes sleep take the place of the shell, so stopping the reader ends the sleep itself
  // and leaves no child holding the pipe. In the last case the script exits normally and does list
  // a table, but one warning is enough to fail the reading.
  const Case cases[] = {
      // A damaged file makes mdb-tables loop writing the same warning, for ever.
      {"looping on warnings",
       "while :; do echo 'Warning: mdb_col_to_string called on unsupported data type 0.' >&2; done",
       kDefaultToolTimeoutMs,
       "mdb-tables wrote more than 64 KB of warnings and was stopped: Warning: mdb_col_to_string called on unsupported "
       "data type 0."},
      {"writing nothing", "exec sleep 30", 300,
       "mdb-tables did not finish: it wrote nothing for 0.3 seconds and was stopped"},
      {"a warning and done", "echo BONDS; echo 'Warning: page 14 damaged' >&2", kDefaultToolTimeoutMs,
       "mdb-tables: Warning: page 14 damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    script("mdb-tables", c.body);
    QElapsedTimer clock;
    clock.start();
    EXPECT_FALSE(MdbToolsSource(file("x.mdb"), tools(), c.stallMs).tables(&names, &error));
    // Well under the 30 seconds that the sleeping script would take, so a pass means it was
    // stopped and not waited for.
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_EQ(error, QString(c.message));
  }

  // Rows are handed on as they come, and Cancel stops a reader in the middle.
  script("mdb-json", "echo '{\"SEQ\":1}'; exec sleep 30");
  // The source asks for this flag through the function given to it, and the row receiver below
  // sets it.
  std::atomic<bool> cancelled{false};
  MdbToolsSource source(file("x.mdb"), tools(), kDefaultToolTimeoutMs, [&] { return cancelled.load(); });
  QElapsedTimer clock;
  clock.start();
  int rows = 0;
  // Counts the row, raises the flag when SEQ is 1 and still returns true. The receiver thus never
  // refuses a row, and the reading can end only through the cancellation. That the row arrives
  // while the script still sleeps shows that rows are not held back until the reader ends.
  EXPECT_FALSE(source.rows(
      "BONDS", [&](const QJsonObject& o) { return ++rows, cancelled = o.value("SEQ") == 1, true; }, &error));
  EXPECT_LT(clock.elapsed(), 10000);
  EXPECT_EQ(rows, 1);
  EXPECT_EQ(error, "The conversion was cancelled.");
}

TEST_F(JetFolder, CancelLeavesTheFileBeingConvertedAndEveryFileAfterItAsTheyWere) {
  const FakeTable table{{{"SEQ", "Long Integer"}}, {R"({"SEQ":1})"}};
  // Cancel as the second file begins, while its rows are read, and while its table list
  // is read (where the reader stops with the cancellation as its error).
  for (const int when : {0, 1, 2}) {
    const bool midway = when > 0;
    SCOPED_TRACE(when);
    QTemporaryDir folder;
    // file(), original() and the conversion follow data, so each of the three runs works in its
    // own folder and finds nothing converted by the run before.
    data = folder.path();
    std::atomic<bool> cancelled{false};
    std::map<QString, FakeSource> sources;
    sources["actions.mdb"].tablesByName["ACTIONS"] = table;
    sources["bonds.mdb"].tablesByName["BONDS"] = table;
    sources["issues.mdb"].tablesByName["ISSUES"] = table;
    // The hook sets the flag and nothing else, so the fake source goes on giving its rows. It is
    // the conversion that has to notice the flag and give the file up.
    if (when == 1) sources["bonds.mdb"].reading = [&] { cancelled = true; };
    if (when == 2) {
      sources["bonds.mdb"].listing = [&] { cancelled = true; };
      sources["bonds.mdb"].failure = "The conversion was cancelled.";
    }
    // The name after the header makes the files differ, so one put in another's place would be
    // noticed.
    for (const auto& [name, source] : sources) writeFile(file(name), kJetHeader + name.toUtf8());
    Watch watch;
    watch.cancelled = [&] { return cancelled.load(); };
    watch.progress = [&](int n, int, const QString&, const QString&) {
      // The files are counted from 1 in order of name, so 2 is bonds.mdb. Here the flag is raised
      // before anything of that file is read.
      if (n == 2 && !midway) cancelled = true;
    };
    const FolderResult result = convertFiles(data, findJetFiles(data), fakes(sources), watch);
    EXPECT_TRUE(result.cancelled);
    EXPECT_FALSE(result.allConverted());
    // The file that was never begun still has its entry, so the summary can account for each file
    // found.
    ASSERT_EQ(result.files.size(), 3u);
    // actions.mdb was finished before the cancellation and stays converted; a cancellation does
    // not undo finished files.
    EXPECT_TRUE(result.files[0].converted);
    for (const QString name : {"bonds.mdb", "issues.mdb"}) {
      EXPECT_EQ(readAll(file(name)), kJetHeader + name.toUtf8()) << name.toStdString();
      EXPECT_FALSE(QFile::exists(original(name)));
    }
    EXPECT_TRUE(summaryText(result).contains(file("issues.mdb") + ": not converted, left as it was. The conversion "
                                                                  "was cancelled before this file."));
    // A file whose reading was stopped by Cancel is not called damaged.
    if (midway) EXPECT_EQ(result.files[1].failure, "The conversion was cancelled.");
    EXPECT_FALSE(summaryText(result).contains("may be damaged")) << summaryText(result).toStdString();
    EXPECT_EQ(entries(originalsFolder(data)), (QStringList{"actions.mdb", "conversion-summary.txt"}));
  }
}

// The state a kill between the two renames leaves: the original in jet-originals/ with
// the checked converted file beside it, no data file. The next convert-jet (or start)
// completes it; where the original had not moved yet, it takes it back.
TEST_F(JetFolder, AConversionStoppedBetweenItsRenamesIsCompletedOrTakenBack) {
  std::map<QString, FakeSource> sources;
  sources["bonds.mdb"].tablesByName["BONDS"] = {{{"SEQ", "Long Integer"}}, {R"({"SEQ":4})"}};
  writeFile(file("bonds.mdb"), kJetHeader);
  ASSERT_TRUE(convertFiles(data, findJetFiles(data), fakes(sources)).allConverted());
  const QByteArray converted = readAll(file("bonds.mdb"));
  // Builds the state by hand from a finished conversion: the converted file goes back beside its
  // original, and a small .target file names the path where it belongs, in UTF-8. Without that
  // note the place of the converted file would not be known.
  auto stoppedBetweenTheRenames = [&] {
    ASSERT_TRUE(QFile::rename(file("bonds.mdb"), original("bonds.mdb.converted")));
    writeFile(original("bonds.mdb.converted.target"), file("bonds.mdb").toUtf8());
  };

  stoppedBetweenTheRenames();
  QProcess tool;
  // Run as a process of its own, so nothing remembered from the conversion above can help: the
  // files on disk are all it has to go by.
  tool.start(VEXA_CONVERT_JET, {data});
  ASSERT_TRUE(tool.waitForFinished(60000));
  const QString out = QString::fromUtf8(tool.readAllStandardOutput());
  EXPECT_EQ(tool.exitCode(), 0) << out.toStdString();
  // The completion is the first thing printed, ahead of the report on the files still to convert.
  EXPECT_TRUE(out.startsWith(file("bonds.mdb") +
                             ": a conversion that was stopped half-way is completed; the original "
                             "is kept as " +
                             original("bonds.mdb")))
      << out.toStdString();
  EXPECT_EQ(readAll(file("bonds.mdb")), converted);
  EXPECT_EQ(query(file("bonds.mdb"), "SELECT SEQ FROM BONDS"), (std::vector<QStringList>{{"4"}}));
  EXPECT_EQ(readAll(original("bonds.mdb")), kJetHeader);
  // Both helper files, the .converted one and its .target note, must be gone after the completion,
  // or the next start would take the work as unfinished again.
  EXPECT_EQ(entries(originalsFolder(data)), (QStringList{"bonds.mdb", "conversion-summary.txt"}));

  // Stopped before the original moved: the Access file is still the data file.
  ASSERT_TRUE(QFile::rename(file("bonds.mdb"), original("bonds.mdb.converted")));
  writeFile(original("bonds.mdb.converted.target"), file("bonds.mdb").toUtf8());
  // With the Access file back in the data folder, the converted file and its note are the same as
  // before. What differs is that the data file exists, and so the outcome must be the opposite.
  ASSERT_TRUE(QFile::rename(original("bonds.mdb"), file("bonds.mdb")));
  ASSERT_TRUE(QFile::copy(file("bonds.mdb"), original("bonds.mdb")));  // copied on the way to another disk
  // A working file cut off half-way, with a random part in its name. It belongs to no finished
  // step and has to be cleared away too.
  writeFile(original(".bonds.mdb.1a2b3c4d.converting"), "half");
  EXPECT_EQ(finishUnfinished(data),
            QStringList{file("bonds.mdb") +
                        ": a conversion that was stopped half-way is taken back; the file is as it was"});
  EXPECT_EQ(readAll(file("bonds.mdb")), kJetHeader);
  EXPECT_EQ(findJetFiles(data), QStringList{file("bonds.mdb")});
  // The copy of the original goes as well. That loses nothing, because the same bytes are still in
  // the data folder.
  EXPECT_EQ(entries(originalsFolder(data)), QStringList{"conversion-summary.txt"});
  // A second call finds nothing left to do, so running it at each start does no harm.
  EXPECT_TRUE(finishUnfinished(data).isEmpty());
}

// Two starts converting one folder at the same moment, as two processes: the one that
// waits finds the files converted by the other and touches nothing.
TEST_F(JetFolder, TwoConversionsOfOneFolderAtOnceConvertEachFileOnce) {
  REQUIRE_MONITOR();
  REQUIRE_MDBTOOLS();
  const QStringList tables{"ACTIONS", "BONDS",  "ISSUES",  "MEETING", "PBAGENCY",
                           "PBFEES",  "PBMAPS", "PBSEQRA", "PBWETL"};
  std::map<QString, QByteArray> originals;
  for (const QString& table : tables) {
    // Each copy must lie under the file name that belongs to its table. Under another name the
    // conversion would miss the expected table and leave the file alone.
    const QString name = table == "BONDS" ? "bonds.mdb" : db::findTable(table)->file;
    originals[name] = programCopy(table);
    writeFile(file(name), originals[name]);
  }
  QProcess first, second;
  first.start(VEXA_CONVERT_JET, {data});
  // Both are started before either is waited for, so that they overlap. Several files make the
  // overlap longer than one would.
  second.start(VEXA_CONVERT_JET, {data});
  ASSERT_TRUE(first.waitForFinished(120000));
  ASSERT_TRUE(second.waitForFinished(120000));
  // The outputs are joined because it is not settled which process converts a file. The count of 1
  // below has to hold for both together.
  const QString out = QString::fromUtf8(first.readAllStandardOutput() + "\n----\n" + second.readAllStandardOutput());
  EXPECT_EQ(first.exitCode(), 0) << out.toStdString();
  EXPECT_EQ(second.exitCode(), 0) << out.toStdString();
  QStringList kept{"conversion-summary.txt"};
  for (const auto& [name, bytes] : originals) {
    SCOPED_TRACE(name.toStdString());
    EXPECT_EQ(readAll(original(name)), bytes);
    // Either process may have written it, but the file in place must open as a database: two
    // writers at once could have left a mixture.
    EXPECT_TRUE(db::Connection::open(file(name)));
    EXPECT_EQ(out.count(file(name) + ": converted."), 1) << out.toStdString();
    kept << name;
  }
  kept.sort();
  EXPECT_EQ(entries(originalsFolder(data)), kept);
  // The data folder should hold the same .mdb names as jet-originals/, plus that folder itself.
  // The filter drops the summary, which lies only among the originals.
  QStringList all = kept.filter(".mdb") << "jet-originals";
  all.sort();
  EXPECT_EQ(entries(data), all);
}

TEST_F(JetFolder, TheCommandLineToolConvertsAFolderAndSaysWhatItDid) {
  REQUIRE_MONITOR();
  REQUIRE_MDBTOOLS();
  // Gives back the exit code and leaves the printed report in out, since the tool speaks to its
  // caller through both.
  auto run = [](const QString& folder, QString* out) {
    QProcess p;
    p.start(VEXA_CONVERT_JET, {folder});
    EXPECT_TRUE(p.waitForFinished(60000));
    *out = QString::fromUtf8(p.readAllStandardOutput());
    return p.exitCode();
  };
  QString out;
  writeFile(file("bonds.mdb"), programCopy());
  const QByteArray whole = programCopy("ISSUES");
  // Half a file cannot be read by mdbtools, so one file of the folder converts and the other does
  // not. The exit code must then be 1, although bonds.mdb is in place.
  writeFile(file("issues.mdb"), whole.left(whole.size() / 2));
  EXPECT_EQ(run(data, &out), 1);
  EXPECT_TRUE(out.contains(file("bonds.mdb") + ": converted.")) << out.toStdString();
  EXPECT_TRUE(out.contains(file("issues.mdb") + ": not converted, left as it was.")) << out.toStdString();

  QFile::remove(file("issues.mdb"));
  // With the damaged file gone only the converted one is left. Having nothing to do counts as
  // success, so the tool can be run again without harm.
  EXPECT_EQ(run(data, &out), 0);
  EXPECT_TRUE(out.contains("nothing to convert")) << out.toStdString();
  // A file that arrives later, when jet-originals/ already holds the original of bonds.mdb, must
  // still convert: the folder being there is no obstacle.
  writeFile(file("actions.mdb"), programCopy("ACTIONS"));
  EXPECT_EQ(run(data, &out), 0);
  EXPECT_TRUE(out.contains("This summary is written to " + originalsFolder(data) + "/conversion-summary.txt"));
}
