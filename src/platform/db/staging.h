#pragma once
// Many rows written into a table that other workstations share: gathered first in a
// table of this connection's own (which takes no lock on the shared file), then brought
// in by one short transaction. Others keep reading and writing the shared table while
// the rows are gathered, and wait only while they are brought in: all or nothing.

#include "platform/db/connection.h"

#include <QSqlQuery>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

class Staging {
 public:
  // `columns` of the gathered rows: a counter N (the order they came in) is added, and
  // of rows with the same `key` column only the last one is kept.
  Staging(Connection& connection, const QString& name, const QStringList& columns, const QString& key);
  ~Staging();
  Staging(const Staging&) = delete;
  Staging& operator=(const Staging&) = delete;

  QString table() const;  // the name to read the gathered rows by in SQL
  bool begin();
  bool add(const QVariantList& values);  // one value per column, in order
  // The same for long runs of rows, without a value object per field: the row's values
  // are bound by column (0-based), texts as UTF-8 that must stay unchanged until
  // addBound() has stored the row. `order` is the row's N, rising from row to row (its
  // line in a file, say); add() counts on its own, so a gathering uses one or the other.
  void bindText(int column, const char* utf8, qsizetype size);
  bool addBound(qint64 order);
  // Ends the gathering and runs the statements (which read table()) in one transaction.
  // Other workstations wait while it runs (their reads only once the change spills to
  // the shared file); memory stays bounded however many rows there are.
  using Statement = std::pair<QString, QVariantList>;
  bool bringIn(const std::vector<Statement>& statements);
  // Forgets the gathered rows (undoes a gathering still in progress).
  void drop();
  const Error& error() const { return m_error; }

 private:
  bool failed();
  bool keepLastOfEachKey();
  Connection& m_connection;
  QString m_name, m_key;
  QStringList m_columns;
  std::unique_ptr<QSqlQuery> m_insert;
  sqlite3* m_handle = nullptr;
  sqlite3_stmt* m_fastInsert = nullptr;
  bool m_gathering = false;
  Error m_error;
};

}  // namespace db
