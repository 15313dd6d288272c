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
  // Ends the gathering and runs the statements (which read table()) in one transaction,
  // with room in memory for the change of a usual roll: pages written to the shared file
  // before the commit would lock every other workstation out until it. A far larger
  // change spills to the file and locks others out sooner, but memory stays bounded.
  using Statement = std::pair<QString, QVariantList>;
  bool bringIn(const std::vector<Statement>& statements);
  // Forgets the gathered rows (undoes a gathering still in progress).
  void drop();
  const Error& error() const { return m_error; }

 private:
  bool failed();
  Connection& m_connection;
  QString m_name, m_key;
  QStringList m_columns;
  std::unique_ptr<QSqlQuery> m_insert;
  bool m_gathering = false;
  Error m_error;
};

}  // namespace db
