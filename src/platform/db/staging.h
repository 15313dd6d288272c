#pragma once
// Many rows written into a table that other workstations share: gathered first in a
// table of this connection's own (which takes no lock on the shared file), then brought
// in, by one transaction (bringIn) or by the caller in short runs of rows in key order
// (sortByKey). Others keep reading and writing the shared table while the rows are
// gathered, and wait only while they are brought in.

#include "platform/db/connection.h"
#include "platform/db/rowwriter.h"

#include <QSqlQuery>
#include <QStringList>
#include <memory>
#include <utility>
#include <vector>


namespace db {

class Staging {
 public:
  // `columns` of the gathered rows: a counter N (the order they came in) is added. Of
  // rows with the same `key` column the last one counts: sortByKey() keeps only it, and
  // bringIn()'s statements write the rows in the order (key, N), a later over an earlier.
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
  // the shared file); memory stays bounded however many rows there are. The gathered
  // rows are in the order they came in and carry no index: a statement that needs them
  // in key order says ORDER BY key, N, which sorts them in one sequential pass.
  using Statement = std::pair<QString, QVariantList>;
  bool bringIn(const std::vector<Statement>& statements);
  // Ends the gathering and puts the rows in key order, the last of each key only, into
  // sortedTable(), whose rowids rise with the key (from 1, with a gap where a key came
  // twice): runs of rowids are runs of keys. `lastRowid` gets the highest (0: no row).
  bool sortByKey(qint64* lastRowid);
  QString sortedTable() const;
  // Forgets the gathered rows (undoes a gathering still in progress).
  void drop();
  const Error& error() const { return m_error; }

 private:
  bool failed();
  bool endGathering();
  Connection& m_connection;
  QString m_name, m_key;
  QStringList m_columns;
  std::unique_ptr<QSqlQuery> m_insert;
  std::unique_ptr<RowWriter> m_fastInsert;
  bool m_gathering = false;
  Error m_error;
};

}  // namespace db
