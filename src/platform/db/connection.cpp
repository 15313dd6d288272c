#include "platform/db/connection.h"

#include "platform/db/minutestext.h"
#include "platform/db/sqlquery.h"
#include "platform/db/sqltext.h"
#include "platform/db/textindex.h"
#include "platform/db/textsnapshot.h"
#include "platform/db/upgrade.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QUrl>
#include <sqlite3.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cstring>

namespace db {

namespace detail {
struct BusyWait {
  int timeoutMs = 0;
  QElapsedTimer since;  // since the present wait began
  unsigned seed = 1;
};
}  // namespace detail

namespace {

std::atomic<int> connectionCounter{0};
std::atomic<int> busyTimeout{kDefaultBusyTimeoutMs};

// Waiting for another workstation's lock. The engine's own wait sleeps in growing steps,
// up to a tenth of a second: a workstation that has waited long looks at the file
// seldom, and one that just came finds the file free first, again and again (with
// sixteen workstations saving, one waited 23 s). Here every waiter looks often, and
// the longer it has waited the more often, so that the lock goes to the longest waiter
// most of the time; a little chance in each sleep keeps waiters from looking in step.
int waitForLock(void* state, int attempt) {
  auto* wait = static_cast<detail::BusyWait*>(state);
  if (attempt == 0) wait->since.start();
  const qint64 waited = wait->since.elapsed();
  if (waited >= wait->timeoutMs) return 0;
  wait->seed = wait->seed * 1103515245u + 12345u;
  const unsigned jitter = (wait->seed >> 16) % 500;
  const unsigned sleepUs = (waited < 100 ? 1000 : waited < 1000 ? 400 : 150) + jitter;
  ::usleep(std::min<qint64>(sleepUs, (wait->timeoutMs - waited) * 1000 + 1));
  return 1;
}

QString unquote(QString v) {
  v = v.trimmed();
  if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front()) v = v.mid(1, v.size() - 2);
  return v.trimmed();
}

// The PRAGMA user_version a file records, read from its header (offset 60, big-endian)
// before it is opened for writing; 0 when the header is too short to hold one.
qint64 headerUserVersion(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return 0;
  const QByteArray header = f.read(64);
  if (header.size() < 64) return 0;
  const auto* b = reinterpret_cast<const unsigned char*>(header.constData()) + 60;
  return qint32(quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | quint32(b[3]));
}

// No write bit at all is the owner's "read-only", honoured even where the system would
// let this user write (root on a local disk).
bool mayWrite(const QFileInfo& info) {
  const auto writeBits = QFileDevice::WriteOwner | QFileDevice::WriteGroup | QFileDevice::WriteOther;
  return (info.permissions() & writeBits) &&
         ::access(QFile::encodeName(info.absoluteFilePath()).constData(), W_OK) == 0;
}

// CONTAINS_TEXT(value, text): 1 when value holds text, 0 when not, Null when either is
// Null. It answers as value LIKE '%text%' (text escaped) does: letters A-Z match either
// case, every other byte of the UTF-8 only itself, and a text ends at a NUL character.
void containsText(sqlite3_context* context, int, sqlite3_value** argv) {
  const auto* value = sqlite3_value_text(argv[0]);
  const auto* text = sqlite3_value_text(argv[1]);
  if (!value || !text) {
    if (sqlite3_value_type(argv[0]) != SQLITE_NULL && sqlite3_value_type(argv[1]) != SQLITE_NULL)
      sqlite3_result_error_nomem(context);
    return;  // Null
  }
  // The same test answers the searches made over texts held in memory (textsnapshot.h).
  const char* wanted = reinterpret_cast<const char*>(text);
  sqlite3_result_int(context, db::containsText(reinterpret_cast<const char*>(value), wanted, std::strlen(wanted)));
}

}  // namespace

// Jet and ACE files begin with 00 01 00 00 and their engine's name.
bool isAccessFile(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = f.read(19);
  return head.size() == 19 && head.startsWith(QByteArray("\x00\x01\x00\x00", 4)) &&
         (head.mid(4) == "Standard Jet DB" || head.mid(4) == "Standard ACE DB");
}

bool isSqliteFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3\0", 16);
}

QString accessFileMessage(const QString& path) {
  return QStringLiteral(
             "%1 is still an Access database of the earlier program. "
             "The administrator must open the program once to convert it")
      .arg(path);
}


int busyTimeoutMs() { return busyTimeout.load(); }
void setBusyTimeoutMs(int milliseconds) { busyTimeout.store(qMax(0, milliseconds)); }

QString dataSourceOf(const QString& connectionString) {
  if (!connectionString.contains(u'=')) return unquote(connectionString);
  // key=value pairs split at ';' outside quotes.
  const QString s = connectionString;
  int i = 0;
  while (i < s.size()) {
    const int eq = s.indexOf(u'=', i);
    if (eq < 0) break;
    QString key = s.mid(i, eq - i);
    key.remove(u' ').remove(u'\t').remove(u';');
    int j = eq + 1;
    while (j < s.size() && s[j].isSpace()) ++j;
    QString value;
    if (j < s.size() && (s[j] == u'"' || s[j] == u'\'')) {
      const QChar quote = s[j];
      const int close = s.indexOf(quote, j + 1);
      value = s.mid(j + 1, (close < 0 ? s.size() : close) - j - 1);
      j = close < 0 ? s.size() : close + 1;
      const int semi = s.indexOf(u';', j);
      j = semi < 0 ? s.size() : semi + 1;
    } else {
      const int semi = s.indexOf(u';', j);
      value = s.mid(j, (semi < 0 ? s.size() : semi) - j);
      j = semi < 0 ? s.size() : semi + 1;
    }
    if (key.compare(QLatin1String("DataSource"), Qt::CaseInsensitive) == 0) return value.trimmed();
    i = j;
  }
  return QString();
}

std::shared_ptr<Connection> Connection::open(const QString& connectionStringOrPath, Error* error, Mode mode) {
  auto fail = [&](ErrorKind kind, const QString& text, qint64 number = 0) -> std::shared_ptr<Connection> {
    if (error) *error = Error::make(kind, text, number);
    return nullptr;
  };
  QString path = dataSourceOf(connectionStringOrPath);
  if (path.isEmpty())
    return fail(ErrorKind::BadConnectionString,
                QStringLiteral("The connection string names no data source: %1").arg(connectionStringOrPath));
  // Paths built the Windows way ("folder\pbproj.mdb") name the same file here.
  if (path.contains(u'\\') && !QFileInfo::exists(path)) path.replace(u'\\', u'/');

  const QFileInfo info(path);
  if (!info.exists()) {
    if (mode == Mode::Existing)
      return fail(ErrorKind::FileMissing, QStringLiteral("Could not find file '%1'.").arg(path));
  } else if (info.isDir()) {
    return fail(ErrorKind::NotADatabase, QStringLiteral("'%1' is a folder, not a database file.").arg(path));
  } else if (isAccessFile(path)) {
    return fail(ErrorKind::AccessFile, accessFileMessage(path));
  } else if (info.size() == 0) {
    // SQLite would take an empty file (a failed copy) for a new database and write into
    // it; only a missing file is made anew.
    return fail(ErrorKind::NotADatabase,
                QStringLiteral("%1 is empty (0 bytes); it is not a database of this program.").arg(path));
  } else if (info.size() > 0 && !isSqliteFile(path)) {
    return fail(ErrorKind::NotADatabase, QStringLiteral("%1 is not a database of this program.").arg(path));
  }
  // A file a newer version of the program wrote may hold what this version does not
  // know to keep up: it is read, never written.
  const bool newer = info.exists() && headerUserVersion(path) > kSchemaVersion;
  const bool readOnly = info.exists() && (newer || !mayWrite(info));

  const QString name = QStringLiteral("vexa_db_%1").arg(++connectionCounter);
  {
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    // Through a URI so that opening an existing-data file never creates an empty one.
    QUrl url = QUrl::fromLocalFile(info.absoluteFilePath());
    url.setQuery(readOnly                 ? QStringLiteral("mode=ro")
                 : mode == Mode::Existing ? QStringLiteral("mode=rw")
                                          : QStringLiteral("mode=rwc"));
    database.setDatabaseName(url.toString(QUrl::FullyEncoded));
    database.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
    if (!database.open()) {
      Error e = detail::errorFrom(database.lastError());
      database = QSqlDatabase();
      QSqlDatabase::removeDatabase(name);
      return fail(e.kind == ErrorKind::Sql ? ErrorKind::NotADatabase : e.kind,
                  QStringLiteral("%1: %2").arg(path, e.text), e.number);
    }
  }
  std::shared_ptr<Connection> c(new Connection(name, path));
  c->m_readOnly = readOnly;
  c->m_newerVersion = newer;
  if (sqlite3* handle = detail::sqliteHandle(c->database())) {
    if (sqlite3_create_function_v2(handle, "CONTAINS_TEXT", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                   nullptr, containsText, nullptr, nullptr, nullptr) != SQLITE_OK ||
        !addMinutesFunctions(handle)) {
      const QString why = QString::fromUtf8(sqlite3_errmsg(handle));
      c.reset();
      return fail(ErrorKind::Sql, QStringLiteral("%1: %2").arg(path, why));
    }
  }
  // Rollback journal: other workstations may open the same file over a network share,
  // where WAL's shared memory does not work.
  if (sqlite3* handle = detail::sqliteHandle(c->database())) {
    c->m_busy = std::make_unique<detail::BusyWait>();
    c->m_busy->timeoutMs = busyTimeoutMs();
    c->m_busy->seed = unsigned(::getpid()) * 2654435761u + unsigned(connectionCounter.load());
    sqlite3_busy_handler(handle, waitForLock, c->m_busy.get());
  }
  const QString setup[] = {QStringLiteral("PRAGMA journal_mode=DELETE"),
                           QStringLiteral("SELECT count(*) FROM sqlite_master")};
  for (const QString& sql : setup) {
    QSqlQuery q(c->database());
    Error e;
    if (!detail::run(q, sql, {}, &e)) {
      q = QSqlQuery();
      c.reset();
      return fail(e.kind == ErrorKind::Sql ? ErrorKind::NotADatabase : e.kind,
                  QStringLiteral("%1: %2").arg(path, e.text), e.number);
    }
    q.finish();
  }
  // A file of an earlier version gets what the schema added since. One that cannot be
  // upgraded now (a lock held too long, a full disk) stays usable as it is.
  if (!upgradeToSchema(*c, &c->m_upgradeError))
    qWarning("%s: the database could not be brought up to date: %s", qUtf8Printable(path),
             qUtf8Printable(c->m_upgradeError.text));
  // An index of "contains" searches the upgrade added is filled now, in steps other
  // workstations hardly notice; one that cannot be filled now is filled at a later open
  // and searches go without it meanwhile.
  else if (Error filling; !fillTextIndexes(*c, {}, &filling))
    qWarning("%s: the search index could not be filled yet: %s", qUtf8Printable(path), qUtf8Printable(filling.text));
  // Likewise the minutes' decoded text the upgrade left to make.
  if (!c->m_upgradeError)
    if (Error filling; !fillMinutesText(*c, {}, &filling))
      qWarning("%s: the minutes could not be decoded yet: %s", qUtf8Printable(path), qUtf8Printable(filling.text));
  c->m_error.clear();
  return c;
}

Connection::Connection(const QString& name, const QString& path) : m_name(name), m_path(path) {}

Connection::~Connection() {
  {
    QSqlDatabase database = QSqlDatabase::database(m_name, false);
    if (database.isOpen()) database.close();
  }
  QSqlDatabase::removeDatabase(m_name);
}

Error Connection::readOnlyError() const {
  if (m_newerVersion)
    return Error::make(ErrorKind::ReadOnly, newerVersionText(m_path) + QStringLiteral(" Nothing can be stored in it."));
  return Error::make(ErrorKind::ReadOnly,
                     QStringLiteral(
                         "%1 is read-only: nothing can be stored in it. Ask your administrator for write access "
                         "to the file.")
                         .arg(QDir::toNativeSeparators(m_path)));
}

QSqlDatabase Connection::database() const { return QSqlDatabase::database(m_name, false); }

bool Connection::execute(const QString& sql, const QVariantList& params, int* rowsAffected) {
  QSqlQuery q(database());
  if (!detail::run(q, sql, params, &m_error)) {
    if ((m_readOnly && m_error.kind == ErrorKind::Sql) || m_error.kind == ErrorKind::ReadOnly)
      m_error = readOnlyError();
    return false;
  }
  if (rowsAffected) *rowsAffected = q.numRowsAffected();
  q.finish();
  return true;
}

QVariant Connection::scalar(const QString& sql, const QVariantList& params, bool* ok) {
  QSqlQuery q(database());
  q.setForwardOnly(true);
  const bool good = detail::run(q, sql, params, &m_error);
  if (ok) *ok = good;
  if (!good) return {};
  QVariant v = q.next() ? q.value(0) : QVariant();
  q.finish();
  return v;
}

std::vector<QVariantList> Connection::rows(const QString& sql, const QVariantList& params, bool* ok) {
  std::vector<QVariantList> out;
  QSqlQuery q(database());
  q.setForwardOnly(true);
  const bool good = detail::run(q, sql, params, &m_error);
  if (ok) *ok = good;
  if (!good) return out;
  const int n = q.record().count();
  while (q.next()) {
    QVariantList row;
    row.reserve(n);
    for (int i = 0; i < n; ++i) row << q.value(i);
    out.push_back(std::move(row));
  }
  q.finish();
  return out;
}

bool Connection::tableExists(const QString& table) {
  bool ok = false;
  const QVariant n = scalar(
      QStringLiteral("SELECT count(*) FROM sqlite_master WHERE type IN ('table','view') AND name = ? COLLATE NOCASE"),
      {table}, &ok);
  return ok && n.toInt() > 0;
}

std::vector<Column> Connection::columns(const QString& table) {
  std::vector<Column> out;
  bool ok = false;
  const auto info = rows(QStringLiteral("SELECT name, type, pk FROM pragma_table_info(?)"), {table}, &ok);
  if (!ok) return out;
  int keyColumns = 0;
  for (const QVariantList& r : info) keyColumns += r[2].toInt() > 0;
  for (const QVariantList& r : info) {
    Column c = columnFromDeclared(r[0].toString(), r[1].toString());
    // Only the single INTEGER PRIMARY KEY is a counter (it is the rowid); an INTEGER
    // column elsewhere holds plain numbers.
    const bool rowidAlias = keyColumns == 1 && r[2].toInt() == 1 && r[1].toString().trimmed().toUpper() == "INTEGER";
    if (rowidAlias) c.kind = Kind::Counter;
    else if (c.kind == Kind::Counter) c.kind = Kind::Long;
    out.push_back(c);
  }
  return out;
}

Transaction::Transaction(Connection& connection) : m_connection(connection) {
  QSqlQuery q(connection.database());
  QString sql = QStringLiteral("BEGIN IMMEDIATE");
  if (connection.m_transactionDepth > 0) {
    m_savepoint = QStringLiteral("vexa_sp_%1").arg(connection.m_transactionDepth);
    sql = "SAVEPOINT " + m_savepoint;
  }
  if (detail::run(q, sql, {}, &m_error)) {
    m_active = true;
    ++connection.m_transactionDepth;
  } else {
    connection.setError(m_error);
  }
}

Transaction::~Transaction() { rollback(); }

bool Transaction::commit() {
  if (!m_active) {
    if (!m_error) m_error = Error::make(ErrorKind::Sql, QStringLiteral("No transaction is active."));
    return false;
  }
  QSqlQuery q(m_connection.database());
  if (!detail::run(q, m_savepoint.isEmpty() ? QStringLiteral("COMMIT") : "RELEASE " + m_savepoint, {}, &m_error)) {
    m_connection.setError(m_error);
    return false;  // still active: the destructor rolls back
  }
  m_active = false;
  --m_connection.m_transactionDepth;
  return true;
}

void Transaction::rollback() {
  if (!m_active) return;
  QSqlQuery q(m_connection.database());
  Error e;
  if (m_savepoint.isEmpty()) {
    detail::run(q, QStringLiteral("ROLLBACK"), {}, &e);
  } else {
    detail::run(q, "ROLLBACK TO " + m_savepoint, {}, &e);
    detail::run(q, "RELEASE " + m_savepoint, {}, &e);
  }
  m_active = false;
  --m_connection.m_transactionDepth;
}

}  // namespace db

namespace db {

QString newerVersionText(const QString& path) {
  return QStringLiteral("%1 was written by a newer version of the program; this version opens it read-only.")
      .arg(QDir::toNativeSeparators(path));
}

CheckedWrite updateIfUnchanged(Connection& connection, const QString& table, const QString& keyColumn,
                               const QVariant& key, const ColumnValues& values, const ColumnValues& read) {
  QStringList sets;
  QVariantList params;
  for (const auto& [column, value] : values) {
    sets << quotedName(column) + QStringLiteral(" = ?");
    params << value;
  }
  QString where = quotedName(keyColumn) + QStringLiteral(" = ?");
  params << key;
  for (const auto& [column, value] : read) {
    where += QStringLiteral(" AND ") + stillHolds(column);
    params << value;
  }
  int changed = 0;
  if (!connection.execute(
          QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(quotedName(table), sets.join(QStringLiteral(", ")), where),
          params, &changed))
    return CheckedWrite::Failed;
  if (changed == 1) return CheckedWrite::Written;
  bool ok = false;
  const QVariant found =
      connection.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(quotedName(table), quotedName(keyColumn)),
                        {key}, &ok);
  if (!ok) return CheckedWrite::Failed;
  return found.isNull() ? CheckedWrite::Gone : CheckedWrite::Changed;
}

}  // namespace db
