#pragma once
// One open database file. The program names its files by Jet connection strings
// ("PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source=<path>;"); the files are SQLite 3.
// Several workstations may share the data folder, so every connection uses the rollback
// journal (no WAL), waits a few seconds for a busy file, and writes in short transactions.

#include "platform/db/error.h"
#include "platform/db/schema.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <utility>
#include <vector>

namespace db {

namespace detail {
struct BusyWait;
}

// The path named by a connection string's "Data Source" (keys in any case, blanks
// around keys and values, the value optionally in quotes). A text without "=" is taken
// as a path itself. Empty when there is no Data Source.
QString dataSourceOf(const QString& connectionString);

// How long a statement waits for another workstation's lock before it fails as Busy.
// Sixteen workstations saving at once queue for the write lock for a few seconds, so the
// default leaves plenty of room; tests of a held lock lower it. A change applies to
// connections opened after it. (PRAGMA busy_timeout on a connection puts the engine's
// own way of waiting back in place of this program's.)
inline constexpr int kDefaultBusyTimeoutMs = 30000;
int busyTimeoutMs();
void setBusyTimeoutMs(int milliseconds);

// Whether the file starts with the Access (Jet or ACE) header.
bool isAccessFile(const QString& path);
// Whether the file starts with SQLite's header (a database of this program, or another's).
bool isSqliteFile(const QString& path);
// What a window says of a data file that is still an Access file: the administrator
// converts the office's Access files at start-up (jetconvert.h).
QString accessFileMessage(const QString& path);
// "<path> was written by a newer version of the program; this version opens it read-only."
QString newerVersionText(const QString& path);

class Connection {
 public:
  enum class Mode {
    Existing,         // the file must exist (a missing file is an error, never created)
    CreateIfMissing,  // for building blank databases and tests
  };

  // Opens a connection string or a plain path. Gives nullptr and fills `error` when the
  // file is missing, is an Access database not yet converted (accessFileMessage), is
  // empty or of another kind (nothing is written to it), or cannot be read as SQLite.
  static std::shared_ptr<Connection> open(const QString& connectionStringOrPath, Error* error = nullptr,
                                          Mode mode = Mode::Existing);

  ~Connection();
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  QString path() const { return m_path; }
  // The file may be read but not written (no write permission, or marked read-only):
  // it was opened read-only, and every write fails as ErrorKind::ReadOnly.
  bool readOnly() const { return m_readOnly; }
  // The file records a schema version above kSchemaVersion (a newer program wrote it):
  // it was opened read-only, whatever its permissions.
  bool newerVersion() const { return m_newerVersion; }
  // What a refused write to a read-only file tells the person (ErrorKind::ReadOnly).
  Error readOnlyError() const;
  QSqlDatabase database() const;  // the Qt connection (unique name per open)
  const Error& lastError() const { return m_error; }
  // Why the upgrade at open failed (see upgrade.h); no error when it succeeded or was not needed.
  const Error& upgradeError() const { return m_upgradeError; }

  // One statement with bound values (see toBindable). rowsAffected gets the count of
  // changed rows. False with lastError() on failure.
  bool execute(const QString& sql, const QVariantList& params = {}, int* rowsAffected = nullptr);
  // The first column of the first row; a null QVariant when there is no row. `ok` is
  // false on failure (lastError() says why).
  QVariant scalar(const QString& sql, const QVariantList& params = {}, bool* ok = nullptr);
  // All rows of a query, each as the list of its column values (small look-ups only).
  std::vector<QVariantList> rows(const QString& sql, const QVariantList& params = {}, bool* ok = nullptr);

  bool tableExists(const QString& table);
  // The table's columns with kinds and widths read back from the declared types,
  // in table order; the counter key (INTEGER PRIMARY KEY) comes out as Kind::Counter.
  // Empty when the table does not exist.
  std::vector<Column> columns(const QString& table);

  // Used by Transaction and the record layer to keep the error state in one place.
  void setError(const Error& error) { m_error = error; }
  bool inTransaction() const { return m_transactionDepth > 0; }

 private:
  friend class Transaction;
  Connection(const QString& name, const QString& path);
  QString m_name, m_path;
  bool m_readOnly = false;
  bool m_newerVersion = false;
  Error m_error;
  Error m_upgradeError;
  int m_transactionDepth = 0;
  std::unique_ptr<detail::BusyWait> m_busy;  // how this connection waits for a locked file
};

// One transaction per multi-row write: begun on construction (taking the write lock at
// once, so two workstations cannot deadlock half-way), rolled back on destruction unless
// commit() succeeded. A transaction opened while another is active on the same
// connection becomes a savepoint inside it: its rollback undoes only its own part, and
// nothing is stored until the outer one commits.
class Transaction {
 public:
  explicit Transaction(Connection& connection);
  ~Transaction();
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;

  bool isActive() const { return m_active; }  // false when BEGIN failed (see error())
  bool commit();
  void rollback();
  const Error& error() const { return m_error; }

 private:
  Connection& m_connection;
  bool m_active = false;
  QString m_savepoint;  // empty for the outer transaction
  Error m_error;
};

// A write-back of a row a window read earlier: `values` go into the row of `table`
// whose `keyColumn` holds `key` only while each column of `read` still holds what was
// read (compared with IS, so a null read matches a null). Another workstation's save
// in between is never overwritten: the answer then says whether the row is still
// there (Changed) or not (Gone). Failed: the connection's lastError() says why.
enum class CheckedWrite { Written, Changed, Gone, Failed };
using ColumnValues = std::vector<std::pair<QString, QVariant>>;
CheckedWrite updateIfUnchanged(Connection& connection, const QString& table, const QString& keyColumn,
                               const QVariant& key, const ColumnValues& values, const ColumnValues& read);

}  // namespace db
