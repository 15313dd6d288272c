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
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <map>

using namespace db::jet;
using db::Column;
using db::Kind;

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace {

QString monitorFixture() { return QStringLiteral(VEXA_SOURCE_DIR "/../shared/fixtures/jet/Monitor.mdb"); }

#define REQUIRE_MONITOR()                                                                     \
  if (!QFile::exists(monitorFixture())) GTEST_SKIP() << "fixture missing: " << monitorFixture().toStdString()
#define REQUIRE_MDBTOOLS()                                                          \
  if (!MdbToolsSource::missingTools().isEmpty())                                    \
  GTEST_SKIP() << MdbToolsSource::missingTools().toStdString()

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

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
  std::vector<std::pair<QString, QString>> columns;
  QStringList rows;
};

class FakeSource : public RowSource {
 public:
  std::map<QString, FakeTable> tablesByName;
  QString failure;  // every read fails with it when set

  bool tables(QStringList* names, QString* error) override {
    if (!failure.isEmpty()) return *error = failure, false;
    for (const auto& [name, t] : tablesByName) *names << name;
    return true;
  }
  bool columns(const QString& table, std::vector<SourceColumn>* columns, QString*) override {
    for (const auto& [name, type] : tablesByName.at(table).columns) columns->push_back({name, sourceKindOf(type)});
    return true;
  }
  bool rows(const QString& table, const std::function<void(const QJsonObject&)>& row, QString*) override {
    for (const QString& line : tablesByName.at(table).rows) {
      const QJsonDocument d = QJsonDocument::fromJson(line.toUtf8());
      EXPECT_TRUE(d.isObject()) << line.toStdString();
      row(d.object());
    }
    return true;
  }
};

SourceFactory fakes(std::map<QString, FakeSource>& byFile) {
  return [&byFile](const QString& path) -> std::unique_ptr<RowSource> {
    return std::make_unique<FakeSource>(byFile.at(QFileInfo(path).fileName()));
  };
}

// The rows of a query as texts, Null as "NULL", so that they compare and print plainly.
std::vector<QStringList> query(const QString& file, const QString& sql) {
  db::Error e;
  auto c = db::Connection::open(file, &e);
  EXPECT_TRUE(c) << e.text.toStdString();
  if (!c) return {};
  bool ok = false;
  std::vector<QStringList> texts;
  for (const QVariantList& row : c->rows(sql, {}, &ok)) {
    texts.emplace_back();
    for (const QVariant& v : row) texts.back() << (v.isNull() ? QStringLiteral("NULL") : v.toString());
  }
  EXPECT_TRUE(ok) << c->lastError().text.toStdString();
  return texts;
}

class JetFolder : public ::testing::Test {
 protected:
  QTemporaryDir root;
  QString data = root.filePath("databases");
  void SetUp() override { ASSERT_TRUE(QDir().mkpath(data)); }
  QString file(const QString& name) const { return QDir(data).filePath(name); }
  QString original(const QString& name) const { return QDir(originalsFolder(data)).filePath(name); }
  void copyMonitor(const QString& name) {
    ASSERT_TRUE(QFile::copy(monitorFixture(), file(name)));
    QFile::setPermissions(file(name), QFile::ReadOwner | QFile::WriteOwner);
  }
};

}  // namespace

TEST(JetValues, EachJetKindLandsInTheSchemasStoredForm) {
  const Column money{"PBFAMOUNT", Kind::Double}, whole{"PBSITEPLAN", Kind::Integer}, flag{"PBFE", Kind::Text, 1},
      date{"PBFILEDATE", Kind::Date}, stamp{"TSTAMP", Kind::DateTime}, memo{"PBPROJDESC", Kind::Memo},
      text6{"SEC", Kind::Text, 6}, truth{"FLAG", Kind::Boolean}, srdate{"SRDATE", Kind::Text, 12};
  struct Case {
    const Column& target;
    const char* jetType;
    QJsonValue value;
    QVariant stored;
    const char* problem;  // a part of the problem reported, "" for none
  };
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
      {memo, "Memo/Hyperlink", "Line one\r\nLine two\n\"quoted\" \\ Müller, São Paulo", "Line one\r\nLine two\n\"quoted\" \\ Müller, São Paulo", ""},
      {text6, "Text (10)", "O'Brien!!", "O'Brie", "cut to 6 characters"},
      {text6, "Long Integer", 42, "42", ""},
      {whole, "Long Integer", 42, 42, ""},
      {whole, "Long Integer", 70000, QVariant(), "Overflow"},
      {whole, "Double", 2.5, QVariant(), "not a whole number"},
      {money, "Numeric (18, 0)", 1234567890, 1234567890.0, ""},
      {whole, "Text (5)", "12", 12, ""},
      {whole, "Text (5)", "twelve", QVariant(), "mismatch"},
      {memo, "OLE", "AAEC", QVariant(), "binary"},
      {date, "DateTime", QJsonValue(QJsonValue::Undefined), QVariant(), ""},
      {money, "Currency", QJsonValue(QJsonValue::Null), QVariant(), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.jetType) + " -> " + c.target.name.toStdString() + " " +
                 QJsonDocument(QJsonArray{c.value}).toJson(QJsonDocument::Compact).toStdString());
    QString problem;
    const QVariant v = convertValue(c.target, sourceKindOf(c.jetType), c.value, &problem);
    EXPECT_EQ(v.isNull(), c.stored.isNull());
    if (!c.stored.isNull()) {
      EXPECT_EQ(v.toString(), c.stored.toString());
    }
    if (*c.problem) {
      EXPECT_TRUE(problem.contains(c.problem, Qt::CaseInsensitive)) << problem.toStdString();
    } else {
      EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
    }
  }
}

TEST_F(JetFolder, RowsComeIntoTheSchemasTablesAndWhatCannotIsNamed) {
  std::map<QString, FakeSource> sources;
  FakeSource& cases = sources["pbproj.mdb"];
  cases.tablesByName["PBPROJ"] = {
      {{"PBCASE", "Text (20)"}, {"PBFILEDATE", "DateTime"}, {"PBPROJDESC", "Memo/Hyperlink"},
       {"PBSITEPLAN", "Boolean"}, {"PBFE", "Boolean"}, {"PBAPPNAME1", "Text (40)"}, {"OLDFIELD", "Text (10)"},
       {"TSTAMP", "DateTime"}},
      {R"({"PBCASE":"08-001","PBFILEDATE":"2008-11-12 00:00:00","PBPROJDESC":"Garage\r\nand \"shed\"","PBSITEPLAN":1,"PBFE":0,"PBAPPNAME1":"Zoë O'Brien","OLDFIELD":"x","TSTAMP":"2008-11-12 10:30:00"})",
       R"({"PBCASE":"08-002","PBSITEPLAN":0,"PBFE":1})",
       R"({"PBCASE":"08-001","PBSITEPLAN":0,"PBFE":0})",
       R"({"PBCASE":"08-003","PBFILEDATE":"soon","PBSITEPLAN":0,"PBFE":0})",
       R"({"PBSITEPLAN":0,"PBFE":0})"}};
  cases.tablesByName["Switchboard Items"] = {{{"ItemText", "Text (255)"}}, {R"({"ItemText":"Open"})"}};
  FakeSource& fees = sources["pbfees.mdb"];
  fees.tablesByName["PBFEES"] = {
      {{"SEQ", "Long Integer"}, {"PBFCASE", "Text (20)"}, {"PBFAMOUNT", "Currency"}, {"PBFPAID", "Currency"},
       {"PBFPAIDMM", "Integer"}},
      {R"({"SEQ":7,"PBFCASE":"08-001","PBFAMOUNT":1234.5600,"PBFPAID":0.1000,"PBFPAIDMM":11})",
       R"({"SEQ":9,"PBFCASE":"08-002","PBFAMOUNT":-0.0500})"}};
  FakeSource& parcels = sources["sbl.mdb"];
  parcels.tablesByName["SBL"] = {{{"SBLF", "Text (40)"}, {"ASSOC", "Text (30)"}, {"OTHER", "Integer"}},
                                 {R"({"SBLF":"1.-1-1","ASSOC":"SMITH","OTHER":-1})"}};
  for (const auto& [name, source] : sources) writeFile(file(name), kJetHeader);

  const QStringList files = findJetFiles(data);
  EXPECT_EQ(files, (QStringList{file("pbfees.mdb"), file("pbproj.mdb"), file("sbl.mdb")}));
  const FolderResult result = convertFiles(data, files, fakes(sources));
  ASSERT_TRUE(result.allConverted()) << summaryText(result).toStdString();

  EXPECT_EQ(query(file("pbproj.mdb"),
                  "SELECT PBCASE, PBFILEDATE, PBPROJDESC, PBSITEPLAN, PBFE, PBAPPNAME1, TSTAMP FROM PBPROJ ORDER BY PBCASE"),
            (std::vector<QStringList>{
                {"08-001", "2008-11-12", "Garage\r\nand \"shed\"", "1", "0", "Zoë O'Brien", "2008-11-12 10:30:00"},
                {"08-002", "NULL", "NULL", "0", "1", "NULL", "NULL"},
                {"08-003", "NULL", "NULL", "0", "0", "NULL", "NULL"}}));
  // Amounts to the cent, and the counter keeps the numbers other tables know the rows by.
  EXPECT_EQ(query(file("pbfees.mdb"), "SELECT SEQ, PBFAMOUNT, PBFPAID, PBFPAIDMM FROM PBFEES ORDER BY SEQ"),
            (std::vector<QStringList>{{"7", "1234.56", "0.1", "11"}, {"9", "-0.05", "NULL", "NULL"}}));
  EXPECT_EQ(query(file("pbfees.mdb"), "SELECT seq FROM sqlite_sequence WHERE name = 'PBFEES'"),
            (std::vector<QStringList>{{"9"}}));
  // The older parcel layout stays the older layout; an Integer's -1 is a number, not a Yes.
  EXPECT_EQ(query(file("sbl.mdb"), "SELECT COUNT(*) FROM pragma_table_info('SBL')"), (std::vector<QStringList>{{"13"}}));
  EXPECT_EQ(query(file("sbl.mdb"), "SELECT SBLF, ASSOC, OTHER FROM SBL"),
            (std::vector<QStringList>{{"1.-1-1", "SMITH", "-1"}}));

  const FileResult& pbproj = result.files[1];
  ASSERT_EQ(pbproj.tables.size(), 1u);
  EXPECT_EQ(pbproj.tables[0].rowsCopied, 3);
  EXPECT_EQ(pbproj.tables[0].rowsRefused, 2);
  const QString notCopied = pbproj.notCopied.join('\n');
  for (const char* expected : {"table Switchboard Items (1 column, 1 row): not a table of this program",
                               "table PBPROJ, column OLDFIELD: not a column of this program",
                               "table PBPROJ, PBCASE 08-001: row refused: UNIQUE constraint failed",
                               "table PBPROJ, PBCASE 08-003, column PBFILEDATE: \"soon\" is not a date",
                               "table PBPROJ, row 5: row refused: NOT NULL constraint failed"})
    EXPECT_TRUE(notCopied.contains(expected)) << expected << "\nin:\n" << notCopied.toStdString();

  for (const QString name : {"pbproj.mdb", "pbfees.mdb", "sbl.mdb"}) {
    EXPECT_EQ(readAll(original(name)), kJetHeader) << name.toStdString();
    EXPECT_FALSE(QFile::exists(file("." + name + ".converting")));
  }
  EXPECT_TRUE(findJetFiles(data).isEmpty());
  const QString summary = QString::fromUtf8(readAll(result.summaryPath));
  EXPECT_TRUE(summary.contains(file("pbproj.mdb") + ": converted.\n  PBPROJ: 3 rows copied, 2 refused\n")) << summary.toStdString();
  EXPECT_TRUE(summary.contains("The original is kept as " + original("pbfees.mdb")));
}

TEST_F(JetFolder, AFileThatCannotBeReadIsLeftAsItWasAndTheOthersGoOn) {
  std::map<QString, FakeSource> sources;
  sources["pbfees.mdb"].failure = "mdb-tables: error: reading page 14 failed.";
  sources["bonds.mdb"].tablesByName["BONDS"] = {{{"SEQ", "Long Integer"}}, {R"({"SEQ":1})"}};
  writeFile(file("pbfees.mdb"), kJetHeader + "fees");
  writeFile(file("bonds.mdb"), kJetHeader);
  const FolderResult result = convertFiles(data, findJetFiles(data), fakes(sources));
  ASSERT_EQ(result.files.size(), 2u);
  EXPECT_TRUE(result.files[0].converted);
  EXPECT_FALSE(result.files[1].converted);
  EXPECT_EQ(readAll(file("pbfees.mdb")), kJetHeader + "fees");
  EXPECT_FALSE(QFile::exists(original("pbfees.mdb")));
  EXPECT_TRUE(summaryText(result).contains(file("pbfees.mdb") + ": not converted, left as it was. mdbtools cannot read the file (it may be damaged, encrypted or protected by a password): mdb-tables: error: reading page 14 failed."))
      << summaryText(result).toStdString();
  EXPECT_FALSE(result.allConverted());
}

TEST_F(JetFolder, APlaceThatCannotTakeTheOriginalsIsRefusedBeforeAnythingIsWritten) {
  std::map<QString, FakeSource> sources;
  sources["bonds.mdb"].tablesByName["BONDS"] = {{{"SEQ", "Long Integer"}}, {R"({"SEQ":1})"}};
  writeFile(file("bonds.mdb"), kJetHeader);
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
  EXPECT_FALSE(folderTakesWrites(root.filePath("plain/databases")));
  EXPECT_TRUE(folderTakesWrites(data));
}

TEST_F(JetFolder, AReadOnlyDataFolderIsRefusedBeforeAnythingIsWritten) {
  std::map<QString, FakeSource> sources;
  sources["bonds.mdb"].tablesByName["BONDS"] = {{{"SEQ", "Long Integer"}}, {R"({"SEQ":1})"}};
  writeFile(file("bonds.mdb"), kJetHeader);
  ASSERT_TRUE(QFile::setPermissions(data, QFile::ReadOwner | QFile::ExeOwner));
  if (folderTakesWrites(data)) {
    QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    GTEST_SKIP() << "running as root: a folder without write permission still takes writes";
  }
  const FolderResult result = convertFiles(data, findJetFiles(data), fakes(sources));
  EXPECT_TRUE(result.failure.contains("cannot be written to")) << result.failure.toStdString();
  EXPECT_TRUE(result.files.empty());
  EXPECT_EQ(readAll(file("bonds.mdb")), kJetHeader);
  EXPECT_EQ(QDir(data).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), QStringList{"bonds.mdb"});
  QFile::setPermissions(data, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(JetFolder, TheAccessFileIsConvertedThroughMdbtoolsWithEveryValueAsMdbJsonGivesIt) {
  REQUIRE_MONITOR();
  REQUIRE_MDBTOOLS();
  copyMonitor("pbproj.mdb");

  // What the reader hands on, value by value, against mdb-json's own output.
  MdbToolsSource source(file("pbproj.mdb"));
  QStringList tables;
  QString error;
  ASSERT_TRUE(source.tables(&tables, &error)) << error.toStdString();
  ASSERT_EQ(tables, QStringList{"Monitor_Authenticate"});
  std::vector<SourceColumn> columns;
  ASSERT_TRUE(source.columns(tables[0], &columns, &error)) << error.toStdString();
  std::map<QString, SourceKind> kinds;
  for (const SourceColumn& c : columns) kinds[c.name] = c.kind;
  EXPECT_EQ(kinds, (std::map<QString, SourceKind>{
                       {"ID", SourceKind::Integer}, {"LineNumber", SourceKind::Number}, {"LinePassword", SourceKind::Text},
                       {"LineSpeed", SourceKind::Number}, {"EMail_Address", SourceKind::Text},
                       {"Graph_Day", SourceKind::Boolean}, {"Graph_Week", SourceKind::Boolean},
                       {"Graph_Month", SourceKind::Boolean}, {"Graph_Year", SourceKind::Boolean},
                       {"Graph_EMail", SourceKind::Boolean}, {"LastVisit", SourceKind::DateTime},
                       {"Comment", SourceKind::Text}}));
  std::vector<QJsonObject> rows;
  ASSERT_TRUE(source.rows(tables[0], [&](const QJsonObject& o) { rows.push_back(o); }, &error)) << error.toStdString();

  QProcess json;
  json.start("/usr/bin/mdb-json", {file("pbproj.mdb"), "Monitor_Authenticate"});
  ASSERT_TRUE(json.waitForFinished(30000));
  const QList<QByteArray> lines = json.readAllStandardOutput().trimmed().split('\n');
  ASSERT_EQ(rows.size(), size_t(lines.size()));
  ASSERT_EQ(rows.size(), 1u);
  const QJsonObject plain = QJsonDocument::fromJson(lines[0]).object();
  ASSERT_EQ(rows[0].keys(), plain.keys());
  for (const QString& name : plain.keys()) {
    SCOPED_TRACE(name.toStdString());
    const SourceKind kind = kinds.at(name);
    // Each value as the kind of column that would take it in this program.
    const Column target{name, kind == SourceKind::Integer ? Kind::Long
                              : kind == SourceKind::Number ? Kind::Double
                              : kind == SourceKind::Boolean ? Kind::Integer
                              : kind == SourceKind::DateTime ? Kind::DateTime
                                                             : Kind::Memo};
    QString problem;
    const QVariant v = convertValue(target, kind, rows[0].value(name), &problem);
    EXPECT_TRUE(problem.isEmpty()) << problem.toStdString();
    if (kind == SourceKind::DateTime)  // mdb-json's own form: "06/17/00 20:36:24"
      EXPECT_EQ(v.toString(), QDateTime::fromString(plain.value(name).toString(), "MM/dd/yy HH:mm:ss")
                                  .addYears(100)
                                  .toString("yyyy-MM-dd HH:mm:ss"));
    else if (plain.value(name).isString())
      EXPECT_EQ(v.toString(), plain.value(name).toString());
    else
      EXPECT_EQ(v.toDouble(), plain.value(name).toDouble());
  }
  EXPECT_EQ(rows[0].value("LastVisit").toString(), "2000-06-17 20:36:24");
  EXPECT_EQ(rows[0].value("Comment").toString(), "Example Circuit Added For Monitor Example To Potential New Clients");

  // The whole file: the program's blank cases file in its place, the table it did not
  // know named, the original kept byte for byte.
  const FolderResult result = convertFiles(data, findJetFiles(data));
  ASSERT_TRUE(result.allConverted()) << summaryText(result).toStdString();
  EXPECT_EQ(result.files[0].notCopied,
            QStringList{"table Monitor_Authenticate (12 columns, 1 row): not a table of this program"});
  EXPECT_EQ(readAll(original("pbproj.mdb")), readAll(monitorFixture()));
  EXPECT_EQ(query(file("pbproj.mdb"), "SELECT COUNT(*) FROM PBPROJ"), (std::vector<QStringList>{{"0"}}));
  EXPECT_TRUE(findJetFiles(data).isEmpty());  // the next start finds nothing to convert
}

TEST_F(JetFolder, ADamagedAccessFileIsLeftUntouchedWithAMessage) {
  REQUIRE_MONITOR();
  REQUIRE_MDBTOOLS();
  const QByteArray whole = readAll(monitorFixture());
  writeFile(file("meeting.mdb"), whole.left(whole.size() / 2));
  const FolderResult result = convertFiles(data, findJetFiles(data));
  ASSERT_EQ(result.files.size(), 1u);
  EXPECT_FALSE(result.files[0].converted);
  EXPECT_TRUE(result.files[0].failure.startsWith("mdbtools cannot read the file")) << result.files[0].failure.toStdString();
  EXPECT_EQ(readAll(file("meeting.mdb")), whole.left(whole.size() / 2));
  EXPECT_FALSE(QFile::exists(original("meeting.mdb")));
  EXPECT_EQ(findJetFiles(data), QStringList{file("meeting.mdb")});
}

TEST_F(JetFolder, TheReadersAreNamedByTheirPackageAndStoppedAfterTheTimeLimit) {
  const QString tools = root.filePath("bin");
  ASSERT_TRUE(QDir().mkpath(tools));
  EXPECT_TRUE(MdbToolsSource::missingTools(tools).contains("Install the package \"mdbtools\""));
  QStringList names;
  QString error;
  EXPECT_FALSE(MdbToolsSource(file("x.mdb"), tools).tables(&names, &error));
  EXPECT_TRUE(error.contains("\"mdbtools\"")) << error.toStdString();

  writeFile(QDir(tools).filePath("mdb-tables"), "#!/bin/sh\nexec sleep 30\n");
  QFile::setPermissions(QDir(tools).filePath("mdb-tables"), QFile::ReadOwner | QFile::ExeOwner);
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(MdbToolsSource(file("x.mdb"), tools, 300).tables(&names, &error));
  EXPECT_LT(clock.elapsed(), 10000);
  EXPECT_TRUE(error.contains("did not finish")) << error.toStdString();
}

TEST_F(JetFolder, TheCommandLineToolConvertsAFolderAndSaysWhatItDid) {
  REQUIRE_MONITOR();
  REQUIRE_MDBTOOLS();
  auto run = [](const QString& folder, QString* out) {
    QProcess p;
    p.start(VEXA_CONVERT_JET, {folder});
    EXPECT_TRUE(p.waitForFinished(60000));
    *out = QString::fromUtf8(p.readAllStandardOutput());
    return p.exitCode();
  };
  QString out;
  copyMonitor("actions.mdb");
  const QByteArray whole = readAll(monitorFixture());
  writeFile(file("issues.mdb"), whole.left(whole.size() / 2));
  EXPECT_EQ(run(data, &out), 1);
  EXPECT_TRUE(out.contains(file("actions.mdb") + ": converted.")) << out.toStdString();
  EXPECT_TRUE(out.contains(file("issues.mdb") + ": not converted, left as it was.")) << out.toStdString();

  QFile::remove(file("issues.mdb"));
  EXPECT_EQ(run(data, &out), 0);
  EXPECT_TRUE(out.contains("nothing to convert")) << out.toStdString();
  copyMonitor("bonds.mdb");
  EXPECT_EQ(run(data, &out), 0);
  EXPECT_TRUE(out.contains("This summary is written to " + originalsFolder(data) + "/conversion-summary.txt"));
}
