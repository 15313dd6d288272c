#pragma once
// Reading the row keys of a long list at once: the first column of every row of a
// query, as whole numbers, in the query's order. Straight through SQLite's own
// statement interface where the connection is SQLite (a million keys in a fraction of a
// second, several times faster than row by row through the driver); through the driver
// otherwise. The statement is finished before it returns, so no read lock stays on a
// shared file.

#include "platform/db/connection.h"
#include "platform/db/error.h"

#include <QString>
#include <QVariantList>
#include <QVector>
#include <functional>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace db {

// Runs `sql` straight through SQLite's own statement interface, `params` bound as
// below, and hands each row's statement to `take` (its columns read with sqlite3_column_*),
// which returns false to stop there. False with the database's message in `error` (the
// connection's error is left alone), or when the connection is not SQLite.
bool forEachRow(Connection& connection, const QString& sql, const QVariantList& params,
                const std::function<bool(sqlite3_stmt*)>& take, Error* error);

// False with the database's message in `error` (keys then empty). Values are bound in
// order to the statement's "?" marks (see toBindable).
bool readKeys(Connection& connection, const QString& sql, const QVariantList& params, std::vector<qint64>* keys,
              Error* error);
bool readKeys(Connection& connection, const QString& sql, const QVariantList& params, QVector<qint64>* keys,
              Error* error);

// Makes room in `keys`, at once, for as many keys as `table` can hold (its highest
// rowid, up to a bound): growing a list of a million keys step by step copies it over
// and over into memory never touched before. Nothing when the table cannot be read.
void reserveTableKeys(Connection& connection, const QString& table, QVector<qint64>* keys);

// The rows of a query whose first column is the key and whose second is a value it is
// ordered by, handed to `take` in order, each told whether its value differs from the
// row before (compared as the NOCASE collation compares: letters A-Z either case; a null
// as an empty text) and whether it is empty, so a caller learns the runs of equal values
// without holding them. False with the
// database's message in `error`.
bool readKeyRuns(Connection& connection, const QString& sql, const QVariantList& params,
                 const std::function<void(qint64 key, bool newRun, bool empty)>& take, Error* error);

// The change counter in the header of the connection's main file (every commit changes
// it in the rollback journal the files are kept in), read through the engine's own
// handle of the file (closing another handle of it would drop the locks the process
// holds on it). The same for every connection and workstation: read under a read lock,
// it says which state of the file that connection sees. -1 when it cannot tell (a
// write-ahead log, an unreadable header).
qint64 fileChangeCounter(sqlite3* handle);

}  // namespace db
