#include "platform/db/staging.h"

#include "platform/db/sqlquery.h"

namespace db {

namespace {
// The page cache while rows are brought in (in kilobytes), and the engine's default.
// 32 MB hold the change of a 200 000-record roll; a larger cache made no other
// workstation wait less, and a roll of millions of records would fill it whole.
constexpr int kBringInCacheKb = 32768, kDefaultCacheKb = 2000;
}  // namespace

Staging::Staging(Connection& connection, const QString& name, const QStringList& columns, const QString& key)
    : m_connection(connection), m_name(name), m_key(key), m_columns(columns) {}

Staging::~Staging() { drop(); }

QString Staging::table() const { return QStringLiteral("temp.") + m_name; }

bool Staging::failed() {
  m_error = m_connection.lastError();
  if (m_insert && m_insert->lastError().isValid()) m_error = detail::errorFrom(m_insert->lastError());
  drop();
  return false;
}

bool Staging::begin() {
  drop();
  QStringList declared;
  for (const QString& c : m_columns)
    declared << (c == m_key ? c + QStringLiteral(" NOT NULL UNIQUE ON CONFLICT REPLACE") : c);
  // A deferred transaction that touches only this connection's temporary table takes
  // no lock on the shared file.
  if (!m_connection.execute(QStringLiteral("CREATE TEMP TABLE %1 (N INTEGER PRIMARY KEY, %2)")
                                .arg(m_name, declared.join(QStringLiteral(", ")))) ||
      !m_connection.execute(QStringLiteral("BEGIN")))
    return failed();
  m_gathering = true;
  QStringList marks;
  for (qsizetype i = 0; i < m_columns.size(); ++i) marks << QStringLiteral("?");
  m_insert = std::make_unique<QSqlQuery>(m_connection.database());
  if (!m_insert->prepare(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(table(), m_columns.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")))))
    return failed();
  return true;
}

bool Staging::add(const QVariantList& values) {
  for (qsizetype i = 0; i < values.size(); ++i) m_insert->bindValue(int(i), values[i]);
  if (!m_insert->exec()) {
    m_error = detail::errorFrom(m_insert->lastError());
    return false;
  }
  return true;
}

bool Staging::bringIn(const std::vector<Statement>& statements) {
  m_insert.reset();
  if (!m_gathering) {
    m_error = Error::make(ErrorKind::Sql, QStringLiteral("Nothing has been gathered."));
    return false;
  }
  if (!m_connection.execute(QStringLiteral("COMMIT"))) return failed();
  m_gathering = false;
  m_connection.execute(QStringLiteral("PRAGMA cache_size = -%1").arg(kBringInCacheKb));
  bool ok = false;
  {
    Transaction transaction(m_connection);
    ok = transaction.isActive();
    for (const auto& [sql, params] : statements) ok = ok && m_connection.execute(sql, params);
    ok = ok && transaction.commit();
    if (!ok) m_error = transaction.isActive() ? m_connection.lastError() : transaction.error();
  }
  m_connection.execute(QStringLiteral("PRAGMA cache_size = -%1").arg(kDefaultCacheKb));
  return ok;
}

void Staging::drop() {
  m_insert.reset();
  if (m_gathering) m_connection.execute(QStringLiteral("ROLLBACK"));
  m_gathering = false;
  m_connection.execute(QStringLiteral("DROP TABLE IF EXISTS ") + table());
}

}  // namespace db
