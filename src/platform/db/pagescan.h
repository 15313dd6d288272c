#pragma once
// Reading one column of a long table straight from the table's pages in the file: a
// million rows in a few tens of milliseconds, where reading them through the engine's
// statements, a page and a row at a time, takes several times as long (the engine reads
// the whole width of every row, a small read per page). Only for reading: nothing here
// ever writes to a file.
//
// The pages are read through the engine's own handle of the file, inside a read
// transaction of the caller's connection: while it holds its read lock no workstation
// can write to the file (the files are kept in a rollback journal), so the pages read are
// the state of the file the transaction sees. A file kept otherwise (a write-ahead log,
// texts stored as UTF-16), a table that is not an ordinary table of rows with storage
// keys, or a page that is not what the table's tree says it is, is left to the engine:
// the scan says so and reads nothing. Values it does not read itself (those going on past
// the row's own page, numbers, rows written before the column was added) it asks the
// engine for, one row at a time.

#include <QString>
#include <functional>

struct sqlite3;

namespace db {

enum class PageScan {
  Read,         // every row of the share was handed over
  Unsupported,  // a file, table or column this scan does not read: read it with a query
  Failed,       // stopped (by `take`), or the file is not as its header and tree say
};

// Hands `take` the storage key (rowid) and the text of `column` (its bytes as the engine
// gives them, `length` of them; a text can hold a NUL) of every row of `table` whose
// column is not Null, for the rows on the share `part` of `parts` of the table's pages
// (in the order of their keys, but for those asked of the engine, which come last).
// `take` returns false to stop. Runs inside a read transaction of `handle` that has read
// from the file already (its read lock taken).
PageScan scanColumnPages(sqlite3* handle, const QString& table, const QString& column, int part, int parts,
                         const std::function<bool(qint64 key, const char* text, size_t length)>& take);

}  // namespace db
