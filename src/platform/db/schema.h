#pragma once
// The one definition of every table the program stores: columns with their kinds and
// widths, the key, and the database file that holds the table. The blank databases in
// wrk/ are built from it, and the record layer reads widths and kinds back from the
// declared column types, so a file made from this list and the code always agree.

#include <QString>
#include <QStringList>
#include <vector>

class QSqlDatabase;

namespace db {

enum class Kind {
  Text,     // Text(width): cut to width on write; compared without case
  Memo,     // long text
  Byte,     // 0..255
  Integer,  // 16-bit
  Long,     // 32-bit
  Counter,  // 32-bit auto-number key
  Single,
  Double,    // money is kept in Double columns, computed in whole cents
  Date,      // ISO "yyyy-MM-dd"
  DateTime,  // ISO "yyyy-MM-dd HH:mm:ss"
  Boolean,   // 0 / -1 as Jet keeps it; read as bool
};

struct Column {
  QString name;
  Kind kind = Kind::Text;
  int width = 0;              // characters, Text only
  QString defaultValue = {};  // SQL literal of a DEFAULT clause; empty: none
};

struct Index {
  QStringList columns;
  bool unique = false;
};

struct Table {
  QString name;  // PBPROJ, SBL, ...
  QString file;  // pbproj.mdb, sbl.mdb, ...
  std::vector<Column> columns;
  QString key;  // key column (SEQ, RECNO, PBCASE, SBLF), empty when none
  std::vector<Index> indexes;
};

// The declared SQL type that encodes a column's kind and width, e.g. "VARCHAR(30)".
// Counters are declared "INTEGER" (as "INTEGER PRIMARY KEY AUTOINCREMENT", the only way
// SQLite numbers a key by itself), so every other whole number uses another name:
// TINYINT (Byte), SMALLINT (Integer), INT (Long).
QString declaredType(const Column& c);
// The kind and width read back from a declared type, as PRAGMA table_info gives it or
// as written in CREATE TABLE (unknown types count as Memo). "INTEGER" reads as Counter.
Column columnFromDeclared(const QString& name, const QString& declared);

// Every table of the main program, in the order the blank databases are built.
const std::vector<Table>& allTables();
// A table by name (case-insensitive), or nullptr. The 13-field parcel layout is "SBL13":
// not in allTables() and no blank database of its own, it describes parcel files of the
// older layout and is created under the name SBL (createTable(db, *t, &e, "SBL")).
const Table* findTable(const QString& name);

// The version of the schema above, kept in each database file as PRAGMA user_version.
// A change to the files (a new table or index, an upgrade step) raises it by one, so
// that files made before it are brought up to date when they are opened (upgrade.h).
inline constexpr int kSchemaVersion = 6;

// CREATE INDEX statement of one of a table's indexes (named table_columns).
QString createIndexStatement(const Index& index, const QString& tableName, bool ifNotExists = false);
// CREATE TABLE statement for a table, under the given name (default: its own).
QString createStatement(const Table& t, const QString& asName = QString());
// Creates the table and its indexes in an open database; false with a message on failure.
bool createTable(QSqlDatabase& database, const Table& t, QString* error, const QString& asName = QString());
// Builds every blank database file (one per distinct file name, plus sbl18.mdb, the
// parcel file of the extended layout that the conversion starts from) into a folder,
// replacing files of those names. Rollback journal, no WAL.
bool buildBlankDatabases(const QString& folder, QString* error);
// Builds one blank database file holding the given tables, as buildBlankDatabases builds
// each of its files.
bool buildBlankDatabase(const QString& path, const std::vector<const Table*>& tables, QString* error);

}  // namespace db
