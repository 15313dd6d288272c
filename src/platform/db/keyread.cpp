/*
 * Runs a query and passes on its rows as they come, as raw statements, a list of whole-number keys
 * or keys marked with the runs they belong to. Where the connection yields an SQLite handle,
 * readKeys and readKeyRuns go through forEachRow; otherwise they step a QSqlQuery and aim at the
 * same results. Each path collects its trouble in a local error, which decides the return value
 * and is copied out at the end. forEachRow leaves the connection's error untouched, so its two
 * callers here set it themselves. fileChangeCounter stands apart and reads the database file's
 * header bytes.
 */
#include "platform/db/keyread.h"
#include "platform/db/sqltext.h"

#include "platform/db/sqlquery.h"
#include "platform/db/values.h"

#include <QSqlDriver>
#include <QSqlQuery>
#include <sqlite3.h>
#include <string>

namespace db {

namespace {

bool bind(sqlite3_stmt* statement, int at, const QVariant& value) {
  // Nulls go first: a null of a number type would otherwise be converted and bound as 0.
  if (value.isNull()) return sqlite3_bind_null(statement, at) == SQLITE_OK;
  switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Bool: return sqlite3_bind_int64(statement, at, value.toLongLong()) == SQLITE_OK;
    case QMetaType::Double:
    case QMetaType::Float: return sqlite3_bind_double(statement, at, value.toDouble()) == SQLITE_OK;
    default: {
      const QByteArray text = value.toString().toUtf8();
      // SQLITE_TRANSIENT makes SQLite take its own copy, needed because `text` is gone when this
      // returns, before the statement is stepped.
      return sqlite3_bind_text(statement, at, text.constData(), int(text.size()), SQLITE_TRANSIENT) == SQLITE_OK;
    }
  }
}

}  // namespace

bool forEachRow(Connection& connection, const QString& sql, const QVariantList& params,
                const std::function<bool(sqlite3_stmt*)>& take, Error* error) {
  Error failure;
  sqlite3* handle = detail::sqliteHandle(connection.database());
  if (!handle) {
    failure = Error::make(ErrorKind::Sql, QStringLiteral("The file is not an SQLite database."));
  } else {
    const QVariantList values = toBindable(params);
    sqlite3_stmt* statement = nullptr;
    const QByteArray text = sql.toUtf8();
    bool ok = sqlite3_prepare_v2(handle, text.constData(), int(text.size()), &statement, nullptr) == SQLITE_OK;
    // SQLite counts parameters from 1, the list from 0. The first failed bind ends the loop and
    // keeps the statement from being stepped.
    for (int i = 0; ok && i < values.size(); ++i) ok = bind(statement, i + 1, values[i]);
    int step = SQLITE_ROW;
    while (ok && (step = sqlite3_step(statement)) == SQLITE_ROW)
      if (!take(statement)) {
        // A stop asked for by `take` is made to look like the end of the rows, so it counts as
        // success below.
        step = SQLITE_DONE;
        break;
      }
    // The message is read before the statement is finalized, while the handle still describes the
    // failed call.
    if (!ok || step != SQLITE_DONE) failure = detail::sqliteError(handle);
    sqlite3_finalize(statement);
  }
  if (error) *error = failure;
  return !failure;
}

namespace {

// Keys are added to what `keys` holds already reserved, so a caller that knows how many
// may come makes room once.
template <typename Keys>
bool readKeysInto(Connection& connection, const QString& sql, const QVariantList& params, Keys* keys, Error* error) {
  // Clearing keeps the capacity, so room made earlier by reserveTableKeys is still there for the
  // reading.
  keys->clear();
  Error failure;
  if (detail::sqliteHandle(connection.database())) {
    forEachRow(
        connection, sql, params,
        [keys](sqlite3_stmt* row) {
          keys->push_back(sqlite3_column_int64(row, 0));
          return true;
        },
        &failure);
  } else {
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    if (detail::run(query, sql, params, &failure))
      while (query.next()) keys->push_back(query.value(0).toLongLong());
    // next() returns false both at the end and on an error, so only lastError tells a list cut
    // short. An error from run is kept.
    if (!failure && query.lastError().isValid()) failure = detail::errorFrom(query.lastError());
    query.finish();
  }
  if (failure) {
    keys->clear();
    connection.setError(failure);
  }
  if (error) *error = failure;
  return !failure;
}

}  // namespace

bool readKeys(Connection& connection, const QString& sql, const QVariantList& params, std::vector<qint64>* keys,
              Error* error) {
  return readKeysInto(connection, sql, params, keys, error);
}

bool readKeys(Connection& connection, const QString& sql, const QVariantList& params, QVector<qint64>* keys,
              Error* error) {
  return readKeysInto(connection, sql, params, keys, error);
}

void reserveTableKeys(Connection& connection, const QString& table, QVector<qint64>* keys) {
  // Beyond this many rows the keys are let grow as they are read.
  constexpr qint64 kMostKeysSetAside = 50000000;
  bool ok = false;
  const qint64 highest =
      connection.scalar(QStringLiteral("SELECT max(rowid) FROM %1").arg(quotedName(table)), {}, &ok).toLongLong();
  // An empty table gives a null maximum, read as 0, and reserves nothing. Rowids 1, 2 and 900
  // reserve 900 places for three keys; the bound limits this to 400 million bytes.
  if (ok && highest > 0 && highest <= kMostKeysSetAside) keys->reserve(qsizetype(highest));
}

bool readKeyRuns(Connection& connection, const QString& sql, const QVariantList& params,
                 const std::function<void(qint64, bool, bool)>& take, Error* error) {
  Error failure;
  if (detail::sqliteHandle(connection.database())) {
    // The value before, kept as bytes in one buffer reused (a million values are not a
    // million allocations); a null is one run with the empty texts beside it.
    std::string last;
    bool first = true;
    forEachRow(
        connection, sql, params,
        [&](sqlite3_stmt* row) {
          const char* value = reinterpret_cast<const char*>(sqlite3_column_text(row, 1));
          // The length is asked for after the text, since reading the text may convert the value
          // and change its byte count.
          const int size = value ? sqlite3_column_bytes(row, 1) : 0;
          // "Smith", "SMITH", "Smiths" give new, same, new: the third differs in length already.
          // Size 0 is settled first, as a null has no bytes to compare.
          const bool same =
              !first && size_t(size) == last.size() && (size == 0 || sqlite3_strnicmp(value, last.data(), size) == 0);
          if (!same) last.assign(value ? value : "", size_t(size));
          take(sqlite3_column_int64(row, 0), !same, size == 0);
          first = false;
          return true;
        },
        &failure);
  } else {
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    if (detail::run(query, sql, params, &failure)) {
      QVariant last;
      bool first = true;
      while (query.next()) {
        const QVariant value = query.value(1);
        const bool same = !first && value.toString().compare(last.toString(), Qt::CaseInsensitive) == 0;
        if (!same) last = value;
        take(query.value(0).toLongLong(), !same, value.toString().isEmpty());
        first = false;
      }
    }
    if (!failure && query.lastError().isValid()) failure = detail::errorFrom(query.lastError());
    query.finish();
  }
  if (failure) connection.setError(failure);
  if (error) *error = failure;
  return !failure;
}

qint64 fileChangeCounter(sqlite3* handle) {
  if (!handle) return -1;
  const char* mode = nullptr;
  sqlite3_stmt* statement = nullptr;
  bool wal = true;
  if (sqlite3_prepare_v2(handle, "PRAGMA journal_mode", -1, &statement, nullptr) == SQLITE_OK &&
      sqlite3_step(statement) == SQLITE_ROW &&
      (mode = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0))))
    wal = sqlite3_stricmp(mode, "wal") == 0;
  sqlite3_finalize(statement);
  if (wal) return -1;
  sqlite3_file* file = nullptr;
  if (sqlite3_file_control(handle, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file || !file->pMethods)
    return -1;
  unsigned char header[28];
  if (file->pMethods->xRead(file, header, int(sizeof header), 0) != SQLITE_OK) return -1;
  // The four bytes are big-endian: 0, 0, 1, 2 give 258. Widened before the shift, they stay within
  // 0 to 4294967295 and never meet the -1 of failure.
  return qint64(header[24]) << 24 | qint64(header[25]) << 16 | qint64(header[26]) << 8 | qint64(header[27]);
}

}  // namespace db
