#pragma once
// One writing statement run for a long series of rows, its values bound by column as
// UTF-8 texts lent for the row, without a value object per field: straight through
// SQLite's own statement interface, where the driver's work per row would count as
// much as the write itself. The caller holds the transaction.

#include "platform/db/connection.h"
#include "platform/db/error.h"

#include <QString>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

class RowWriter {
 public:
  // Prepares `sql`; isReady() false (with error()) when it cannot be, or when the
  // connection is not SQLite.
  RowWriter(Connection& connection, const QString& sql);
  ~RowWriter();
  RowWriter(const RowWriter&) = delete;
  RowWriter& operator=(const RowWriter&) = delete;

  bool isReady() const { return m_statement != nullptr; }
  // The value of "?" number `column` + 1, which must stay unchanged until write() returns.
  void bindText(int column, const char* utf8, qsizetype size);
  void bindInt64(int column, qint64 value);
  // Runs the statement once with the values bound; they are forgotten afterwards.
  // False with error() when the database refuses the row.
  bool write();
  const Error& error() const { return m_error; }

 private:
  sqlite3* m_handle = nullptr;
  sqlite3_stmt* m_statement = nullptr;
  Error m_error;
};

}  // namespace db
