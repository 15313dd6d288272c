#pragma once
// "Contains" searches over long tables through an index made for substring search:
// an FTS5 table with the trigram tokenizer beside the table (PBPROJ_TEXT beside PBPROJ,
// SBL_TEXT beside SBL), holding no text of its own (it reads the table's), kept in step
// by triggers in the same transaction as each row, so every writer keeps it right.
//
// The index only narrows the candidates (it matches letters of either case in every
// alphabet, LIKE only A-Z): the search still tests each candidate row with the same test
// as the plain search, so it finds exactly the rows LIKE '%text%' finds, in the query's
// order. Texts shorter than three characters are searched without it.
//
// A file gets the index empty, with its triggers, in the upgrade at open; it is then
// filled in short transactions, a range of row keys at a time (other workstations wait
// for one of them at most, never for the whole fill). The triggers act only on rows the
// fill has passed, so rows written between the steps are taken once; until the fill is
// complete, searches run without the index.

#include "platform/db/error.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <functional>
#include <utility>
#include <vector>

namespace db {

class Connection;

struct TextIndex {
  QString table;      // PBPROJ
  QString name;       // PBPROJ_TEXT
  QStringList columns;  // the columns searched through it
};

// Every table searched this way.
const std::vector<TextIndex>& textIndexes();
// The index of a table's column, or nullptr when that column has none.
const TextIndex* textIndexOf(const QString& table, const QString& column);

// The statements that give a file holding the table the index and its triggers, and
// mark it filled (a blank file: nothing to fill).
QStringList textIndexStatements(const TextIndex& index, bool filled);
// Adds the index, empty and waiting to be filled, with its triggers, when the file holds
// the table and lacks it. Runs inside the upgrade's transaction. False with the
// connection's error.
bool addTextIndex(Connection& connection, const TextIndex& index);
// Gives an index made before the table of rows with folded letters was kept that table,
// filled for the rows indexed so far, and the triggers that keep it. Runs inside the
// upgrade's transaction. False with the connection's error.
bool addTextIndexFolds(Connection& connection, const TextIndex& index);
// Fills the indexes of the file that are not complete, one short transaction per range
// of keys; `progress` (done, total) between them (the hook below when none is given). A failure (a file busy longer than the
// busy timeout) stops the fill; the next open goes on from where it stopped.
bool fillTextIndexes(Connection& connection, const std::function<void(qint64 done, qint64 total)>& progress,
                     Error* error = nullptr);
// For a writer that adds many rows to the table in one short transaction (a roll of
// parcels brought in): statements, run first in that transaction, that leave the rows
// added after them to the fill, so the index makes the transaction no longer for them
// (rows rewritten with other texts are still kept in step at once). The writer fills the
// index (fillTextIndexes) once its transaction is done, in short steps; searches go
// without the index until then. None when the file has no complete index of the table.
QStringList textIndexDeferStatements(Connection& connection, const QString& table);
// True when the file holds the index of that table complete.
bool textIndexReady(Connection& connection, const TextIndex& index);

// Whether a typed text can be looked up through the index (see above).
bool textIndexUsable(const QString& text);
// The full-text query that names the rows whose columns (any of them) hold the text.
QString textIndexMatch(const QStringList& columns, const QString& text);
// The condition that finds the rows whose `column` contains `text` through the index,
// to be joined with AND to the plain test of the same column: "rowid IN (SELECT ...)"
// with its value appended to `params`. Empty when the text or the file cannot use the
// index; the plain test alone then decides.
QString textIndexCondition(Connection& connection, const QString& table, const QString& column, const QString& text,
                           QVariantList* params, const QString& qualifier = QString());
// The same for rows where any of the columns contains the text.
QString textIndexCondition(Connection& connection, const QString& table, const QStringList& columns, const QString& text,
                           QVariantList* params, const QString& qualifier = QString());

// Whether the index finds exactly the rows the plain test finds for this text, with no
// row to test again: a text the index can use made only of printable ASCII characters,
// with none of the letters that characters of other alphabets fold to (the Kelvin sign
// to k, the long s to s; i kept out as well, for the dotted capital I of other builds).
// One difference stays: in a stored text holding a NUL character the index reads on past
// it, where the plain test stops.
bool textIndexExact(const QString& text);
// The query naming the storage keys (rowid, in no set order) of the rows where any of the
// columns contains the text, through the index alone, with its value appended to
// `params`. Empty when the index cannot answer it exactly (see textIndexExact, and
// textIndexCondition for a file without the index complete).
QString textIndexExactKeys(Connection& connection, const QString& table, const QStringList& columns,
                           const QString& text, QVariantList* params);

// Called with (file, done, total) while an upgrade at open fills an index, so the
// program can show its progress window; none by default.
void setTextIndexProgress(std::function<void(const QString& file, qint64 done, qint64 total)> progress);

// ---- Finds answered from the index alone ------------------------------------------
// For a text of plain ASCII the index's folding of case agrees with LIKE's but for the
// long s and the Kelvin sign (folded into "s" and "k"), and it reads past a NUL character
// where LIKE stops. The rows holding such characters (in any of the index's columns) are
// kept in a small table beside the index, so a find tests only those rows again and
// reads no other row of the table: the keys of a text matching a hundred thousand rows
// come in a few milliseconds.

enum class IndexedKeys { Read, Failed, NotIndexed };

// The keys of the rows where each (column, text) holds (every pair, as "column LIKE
// '%text%'" finds them), in the order "ORDER BY orderColumn" gives them. NotIndexed when
// a text or the file cannot be answered this way: the caller then runs its query. The
// table's keys in that order are kept between finds until the file changes (through any
// connection, here or on another workstation), and the reads are made in one read
// transaction.
IndexedKeys textIndexFind(Connection& connection, const QString& table,
                          const std::vector<std::pair<QString, QString>>& contains, const QString& orderColumn,
                          std::vector<qint64>* keys, Error* error);

// The keys of the rows of `table` that the full-text table `index` (whose rowids are the
// table's) names for the query `match`, in the order "ORDER BY orderColumn" gives them,
// with the table's keys in that order kept as textIndexFind keeps them. NotIndexed when
// the index names a row the table does not hold: the caller then runs its query.
IndexedKeys textIndexMatchKeys(Connection& connection, const QString& index, const QString& match, const QString& table,
                               const QString& orderColumn, std::vector<qint64>* keys, Error* error);

// The table's keys in the order "ORDER BY column" gives them, kept from the last read
// until the file changes (here or on another workstation): a list of every row opened
// again on an unchanged file reads no key.
IndexedKeys orderedTableKeys(Connection& connection, const QString& table, const QString& column,
                             std::vector<qint64>* keys, Error* error);

}  // namespace db
