#pragma once
// Shared by the connection and the row set: running one statement with bound values and
// turning the driver's error into our Error. Not for use outside the data layer.

#include "platform/db/error.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>

class QSqlDatabase;
struct sqlite3;

namespace db::detail {

Error errorFrom(const QSqlError& error);
// Prepares, binds `params` through toBindable and executes. On failure fills `error`
// and returns false. Callers finish() a query once its rows are read, so no read lock
// stays on a shared file.
bool run(QSqlQuery& query, const QString& sql, const QVariantList& params, Error* error);
// The same for a statement prepared earlier (repeated row reads).
bool execPrepared(QSqlQuery& query, const QVariantList& params, Error* error);

// The SQLite handle behind a Qt connection, for the few places that go through SQLite's
// own statement interface (long reads and writes, where the driver's per-row work
// counts); nullptr when the connection is not SQLite. The Qt driver is built on the
// same system SQLite library this layer links, so its handle may be used here.
sqlite3* sqliteHandle(const QSqlDatabase& database);
// The handle's last error as ours (Busy for a busy or locked file).
Error sqliteError(sqlite3* handle);

}  // namespace db::detail
