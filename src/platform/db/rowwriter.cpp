/*
 * Prepares one statement on the connection's own SQLite handle, then binds, steps and resets it
 * for each row, so the compiled statement is reused for the whole series.
 */
#include "platform/db/rowwriter.h"

#include "platform/db/sqlquery.h"

#include <sqlite3.h>

namespace db {

RowWriter::RowWriter(Connection& connection, const QString& sql) {
  m_handle = detail::sqliteHandle(connection.database());
  if (!m_handle) {
    m_error = Error::make(ErrorKind::Sql, QStringLiteral("Rows can be written this way only in an SQLite database."));
    return;
  }
  const QByteArray text = sql.toUtf8();
  if (sqlite3_prepare_v3(m_handle, text.constData(), int(text.size()), SQLITE_PREPARE_PERSISTENT, &m_statement,
                         nullptr) != SQLITE_OK) {
    m_error = detail::sqliteError(m_handle);
    sqlite3_finalize(m_statement);
    m_statement = nullptr;
  }
}

RowWriter::~RowWriter() { sqlite3_finalize(m_statement); }

void RowWriter::bindText(int column, const char* utf8, qsizetype size) {
  // No pointer would bind Null: an empty text is still a text.
  sqlite3_bind_text(m_statement, column + 1, utf8 ? utf8 : "", int(size), SQLITE_STATIC);
}

void RowWriter::bindInt64(int column, qint64 value) { sqlite3_bind_int64(m_statement, column + 1, value); }

bool RowWriter::write() {
  if (!m_statement) return false;
  const int step = sqlite3_step(m_statement);
  // A writing statement is finished after one step, so a result other than SQLITE_DONE counts as a
  // refusal. The reason is fetched at once, before later calls on the handle can replace it.
  if (step != SQLITE_DONE) m_error = detail::sqliteError(m_handle);
  sqlite3_reset(m_statement);
  // The texts were only lent for this row.
  sqlite3_clear_bindings(m_statement);
  return step == SQLITE_DONE;
}

}  // namespace db
