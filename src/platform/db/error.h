#pragma once
// How the data layer reports a failure: a kind the caller can act on (a duplicate key
// is the one most callers test for) and the database's own message for the person.

#include <QString>

namespace db {

// The number Jet gave a refused duplicate key (E_FAIL, 80004005 hexadecimal). Callers
// that kept the old "error number" checks compare Error::number with it.
inline constexpr qint64 kDuplicateKeyErrorNumber = -2147467259;

enum class ErrorKind {
  None,
  BadConnectionString,  // no Data Source in the connection string
  FileMissing,          // the database file does not exist
  AccessFile,           // the file is an Access (Jet/ACE) database
  NotADatabase,         // the file exists but SQLite cannot read it
  DuplicateKey,         // a unique key or index refused the row
  Busy,                 // another workstation held the file past the busy timeout
  NoCurrentRow,         // BOF, EOF, a deleted row, or no row set open
  UnknownField,         // no field of that name in the row set
  TypeMismatch,         // the value does not fit the column's kind
  ReadOnly,             // counter column, computed column, or a row set that cannot be written
  BadBookmark,          // the bookmark's row is not (or no longer) in the row set
  Changed,              // another workstation changed the row since it was read; nothing written
  Sql,                  // any other database error; text holds the database's message
};

// What a write refused with ErrorKind::Changed tells the person.
inline const QString kChangedElsewhere = QStringLiteral(
    "This record was changed on another workstation since you opened it. Your changes have not been saved.");

// What a write refused because it would cut a key tells the person, naming the field.
inline QString keyTooLongText(const QString& field, int width) {
  return QStringLiteral("%1 takes at most %2 characters; the value given is longer, so nothing was stored.")
      .arg(field)
      .arg(width);
}

struct Error {
  ErrorKind kind = ErrorKind::None;
  QString text;       // the database's message (or ours where the database had none)
  qint64 number = 0;  // kDuplicateKeyErrorNumber for DuplicateKey, else the engine's code (0 when none)

  bool isError() const { return kind != ErrorKind::None; }
  explicit operator bool() const { return isError(); }
  void clear() { *this = Error(); }
  static Error make(ErrorKind kind, const QString& text, qint64 number = 0) { return Error{kind, text, number}; }
};

}  // namespace db
