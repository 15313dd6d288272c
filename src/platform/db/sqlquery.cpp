/*
 * Runs one statement with bound values and sorts SQLite's result codes into the error kinds
 * callers act on. Errors reported by the Qt driver and errors read straight from an SQLite handle
 * both pass through one classifier, so a failure gets its kind by the same rules on either route.
 */
#include "platform/db/sqlquery.h"

#include "platform/db/values.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <sqlite3.h>

namespace db::detail {

namespace {
// SQLite result codes the callers act on.
constexpr int kSqliteBusy = 5, kSqliteLocked = 6, kSqliteReadOnly = 8, kSqliteNotADb = 26, kSqliteConstraint = 19;
constexpr int kSqliteConstraintPrimaryKey = 1555, kSqliteConstraintUnique = 2067;

Error classified(int code, bool numeric, const QString& text) {
  // The low byte of an extended code is its primary code: 2067 & 0xff is 19, a constraint. The
  // message text decides when only the plain 19 arrives.
  const int primary = code & 0xff;
  if (code == kSqliteConstraintUnique || code == kSqliteConstraintPrimaryKey ||
      (primary == kSqliteConstraint && (text.contains("UNIQUE constraint") || text.contains("PRIMARY KEY"))))
    return Error::make(ErrorKind::DuplicateKey, text, kDuplicateKeyErrorNumber);
  if (primary == kSqliteBusy || primary == kSqliteLocked) return Error::make(ErrorKind::Busy, text, code);
  if (primary == kSqliteReadOnly) return Error::make(ErrorKind::ReadOnly, text, code);
  if (primary == kSqliteNotADb) return Error::make(ErrorKind::NotADatabase, text, code);
  return Error::make(ErrorKind::Sql, text.isEmpty() ? QStringLiteral("Unknown database error") : text,
                     numeric ? code : 0);
}
}  // namespace

Error errorFrom(const QSqlError& e) {
  bool numeric = false;
  // A code that is not a number becomes 0 and ends as a general SQL error.
  const int code = e.nativeErrorCode().toInt(&numeric);
  return classified(code, numeric, e.databaseText().isEmpty() ? e.text() : e.databaseText());
}

sqlite3* sqliteHandle(const QSqlDatabase& database) {
  if (!database.driver()) return nullptr;
  const QVariant handle = database.driver()->handle();
  // The type name is checked before the cast, because another driver's handle would be misread as
  // an SQLite pointer.
  if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
  return *static_cast<sqlite3* const*>(handle.constData());
}

Error sqliteError(sqlite3* handle) {
  // Call this before anything else uses the handle: SQLite keeps only the latest call's error.
  return classified(sqlite3_extended_errcode(handle), true, QString::fromUtf8(sqlite3_errmsg(handle)));
}

bool execPrepared(QSqlQuery& query, const QVariantList& params, Error* error) {
  for (int i = 0; i < params.size(); ++i) query.bindValue(i, toBindable(params[i]));
  if (!query.exec()) {
    // The error is copied before finish() resets the statement.
    if (error) *error = errorFrom(query.lastError());
    query.finish();
    return false;
  }
  if (error) error->clear();
  return true;
}

bool run(QSqlQuery& query, const QString& sql, const QVariantList& params, Error* error) {
  if (!query.prepare(sql)) {
    if (error) *error = errorFrom(query.lastError());
    return false;
  }
  return execPrepared(query, params, error);
}

}  // namespace db::detail
