#include "platform/db/staging.h"

#include "platform/db/sqlquery.h"

namespace db {

namespace {
// The gathered rows' own page cache (in kilobytes), and the engine's default. Larger
// caches, for the gathered rows or for the shared file while they are brought in, made
// the import slower (every page of fresh memory costs more than handing a page to the
// system's file cache and reading it back) and no other workstation wait less: the
// change of a roll of 200 000 records (about 50 MB of pages) spills to the file before
// the commit whatever the cache, and other workstations' writes wait for the whole
// transaction anyway.
constexpr int kGatherCacheKb = 8192, kDefaultCacheKb = 2000;
}  // namespace

Staging::Staging(Connection& connection, const QString& name, const QStringList& columns, const QString& key)
    : m_connection(connection), m_name(name), m_key(key), m_columns(columns) {}

Staging::~Staging() {
  drop();
  m_connection.execute(QStringLiteral("PRAGMA temp.cache_size = -%1").arg(kDefaultCacheKb));
}

QString Staging::table() const { return QStringLiteral("temp.") + m_name; }

bool Staging::failed() {
  m_error = m_connection.lastError();
  drop();
  return false;
}

bool Staging::begin() {
  drop();
  if (!detail::sqliteHandle(m_connection.database())) {
    m_error = Error::make(ErrorKind::Sql, QStringLiteral("Rows can be gathered only in an SQLite database."));
    return false;
  }
  QStringList declared;
  for (const QString& c : m_columns) declared << (c == m_key ? c + QStringLiteral(" NOT NULL") : c);
  // Large pages suit rows that are only appended; the size takes effect when this
  // connection first makes a temporary table. The key is not indexed while the rows
  // come in: that would be a search per row.
  // A deferred transaction that touches only this connection's temporary table takes
  // no lock on the shared file.
  if (!m_connection.execute(QStringLiteral("PRAGMA temp.page_size = 65536")) ||
      !m_connection.execute(QStringLiteral("PRAGMA temp.cache_size = -%1").arg(kGatherCacheKb)) ||
      !m_connection.execute(QStringLiteral("CREATE TEMP TABLE %1 (N INTEGER PRIMARY KEY, %2)")
                                .arg(m_name, declared.join(QStringLiteral(", ")))) ||
      !m_connection.execute(QStringLiteral("BEGIN")))
    return failed();
  m_gathering = true;
  QStringList marks;
  for (qsizetype i = 0; i < m_columns.size(); ++i) marks << QStringLiteral("?");
  m_fastInsert = std::make_unique<RowWriter>(m_connection, QStringLiteral("INSERT INTO %1 (%2, N) VALUES (%3, ?)")
                                                               .arg(table(), m_columns.join(QStringLiteral(", ")),
                                                                    marks.join(QStringLiteral(", "))));
  if (m_fastInsert->isReady()) return true;
  m_error = m_fastInsert->error();
  drop();
  return false;
}

bool Staging::add(const QVariantList& values) {
  if (!m_insert) {
    m_insert = std::make_unique<QSqlQuery>(m_connection.database());
    QStringList marks;
    for (qsizetype i = 0; i < m_columns.size(); ++i) marks << QStringLiteral("?");
    if (!m_insert->prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                               .arg(table(), m_columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))))) {
      m_error = detail::errorFrom(m_insert->lastError());
      m_insert.reset();
      return false;
    }
  }
  for (qsizetype i = 0; i < values.size(); ++i) m_insert->bindValue(int(i), values[i]);
  if (!m_insert->exec()) {
    m_error = detail::errorFrom(m_insert->lastError());
    return false;
  }
  return true;
}

void Staging::bindText(int column, const char* utf8, qsizetype size) { m_fastInsert->bindText(column, utf8, size); }

bool Staging::addBound(qint64 order) {
  m_fastInsert->bindInt64(int(m_columns.size()), order);
  if (m_fastInsert->write()) return true;
  m_error = m_fastInsert->error();
  return false;
}

bool Staging::endGathering() {
  m_insert.reset();
  m_fastInsert.reset();
  if (!m_gathering) {
    m_error = Error::make(ErrorKind::Sql, QStringLiteral("Nothing has been gathered."));
    return false;
  }
  if (!m_connection.execute(QStringLiteral("COMMIT"))) return failed();
  m_gathering = false;
  return true;
}

bool Staging::bringIn(const std::vector<Statement>& statements) {
  if (!endGathering()) return false;
  bool ok = false;
  {
    Transaction transaction(m_connection);
    ok = transaction.isActive();
    for (const auto& [sql, params] : statements) ok = ok && m_connection.execute(sql, params);
    ok = ok && transaction.commit();
    if (!ok) m_error = transaction.isActive() ? m_connection.lastError() : transaction.error();
  }
  return ok;
}

QString Staging::sortedTable() const { return table() + QStringLiteral("_sorted"); }

bool Staging::sortByKey(qint64* lastRowid) {
  *lastRowid = 0;
  if (!endGathering()) return false;
  // One sorting pass over rows that were only appended, then appends in key order: a
  // unique index filled at its end, where a later row of the same key replaces the
  // earlier one. Looking each row up by an index of the gathered rows instead reads
  // their pages in random order, which grows dearer with every row.
  QStringList declared;
  for (const QString& c : m_columns)
    declared << (c == m_key ? c + QStringLiteral(" NOT NULL UNIQUE ON CONFLICT REPLACE") : c);
  const QString columns = m_columns.join(QStringLiteral(", "));
  bool ok = false;
  if (!m_connection.execute(QStringLiteral("CREATE TEMP TABLE %1_sorted (%2)").arg(m_name, declared.join(", "))) ||
      !m_connection.execute(QStringLiteral("BEGIN")) ||
      !m_connection.execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %2 FROM %3 ORDER BY %4, N")
                                .arg(sortedTable(), columns, table(), m_key)) ||
      !m_connection.execute(QStringLiteral("DELETE FROM %1").arg(table())) ||
      !m_connection.execute(QStringLiteral("COMMIT"))) {
    m_error = m_connection.lastError();
    m_connection.execute(QStringLiteral("ROLLBACK"));
    return false;
  }
  *lastRowid =
      m_connection.scalar(QStringLiteral("SELECT max(rowid) FROM %1").arg(sortedTable()), {}, &ok).toLongLong();
  if (!ok) m_error = m_connection.lastError();
  return ok;
}

void Staging::drop() {
  m_insert.reset();
  m_fastInsert.reset();
  if (m_gathering) m_connection.execute(QStringLiteral("ROLLBACK"));
  m_gathering = false;
  m_connection.execute(QStringLiteral("DROP TABLE IF EXISTS ") + table());
  m_connection.execute(QStringLiteral("DROP TABLE IF EXISTS ") + sortedTable());
}

}  // namespace db
