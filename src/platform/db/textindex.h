#pragma once
// "Contains" searches over long tables through an index made for substring search:
// an FTS5 table with the trigram tokenizer beside the table (PBPROJ_TEXT beside PBPROJ,
// SBL_TEXT beside SBL), holding no text of its own (it reads the table's), kept in step
// by triggers in the same transaction as each row, so every writer keeps it right.
//
// The index matches letters of either case in every alphabet, LIKE only A-Z: a find
// takes from it only what LIKE would find (containsKeys below). Texts shorter than three
// characters are searched without it.
//
// A file gets the index empty, with its triggers, in the upgrade at open; it is then
// filled in short transactions, a range of row keys at a time (other workstations wait
// for one of them at most, never for the whole fill). The triggers act only on rows the
// fill has passed, so rows written between the steps are taken once; until the fill is
// complete, searches run without the index.

#include "platform/db/error.h"
#include "platform/db/recordset.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>
#include <functional>
#include <utility>
#include <vector>

namespace db {

class Connection;

struct TextIndex {
  QString table;        // PBPROJ
  QString name;         // PBPROJ_TEXT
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
// The table in which such a writer notes each row it changes until its work is final
// ("SBL_SYNCLOG"). While it is there the rows past the index's mark may still be taken
// back: the fill leaves them alone until the log is gone, so that an opening after a
// writer that was cut off takes its rows back first, instead of indexing them all only
// to take them out again.
QString takeBackLogOf(const QString& table);
// True when the file holds the index of that table complete.
bool textIndexReady(Connection& connection, const TextIndex& index);

// Whether a typed text can be looked up through the index (see above).
bool textIndexUsable(const QString& text);
// The full-text query that names the rows whose columns (any of them) hold the text.
QString textIndexMatch(const QStringList& columns, const QString& text);

// Called with (file, done, total) while an upgrade at open fills an index, so the
// program can show its progress window; none by default.
void setTextIndexProgress(std::function<void(const QString& file, qint64 done, qint64 total)> progress);

// ---- "Contains" finds ------------------------------------------------------------
// The one way a window finds the rows whose columns contain typed texts: it asks for the
// keys and gets exactly the rows, in the order, of "column LIKE '%text%'" (letters A-Z
// in either case, every other character only itself, a NUL ending the stored text, a
// Null never). How each text is answered is chosen here:
//  - from the texts held in memory (TextSnapshot) when the column is held already, or the
//    text is too short for the index: one pass over the column, whatever it matches;
//  - from the index alone for a text of printable ASCII: its folding of case agrees with
//    LIKE's but for the long s, the Kelvin sign (and the dotted capital I, should a build
//    fold it) and a NUL, and the rows holding those are kept in a small table beside the
//    index (the "folds"), tested again as LIKE tests them;
//  - from the index's candidates tested again by LIKE for other texts;
//  - by LIKE alone for a file without the index complete (or in a transaction of the
//    caller's own, which the texts in memory cannot see).
// A column holding texts that match a good part of the table is read into memory after
// such a find, beside the work (the finds meanwhile go through the index, a short text
// waits for it): a pass over the texts is quicker than reading that many keys out of the
// index.

// One test: any of `columns` contains `text`.
struct ContainsTest {
  QStringList columns;
  QString text;
};

// The keys of the rows of `table` passing every test (and, where `alsoWhere` is given,
// that SQL condition with its `alsoParams`), in the order "ORDER BY orderColumn" gives
// them (a column whose values are unique: the key). False with the reason in `error`.
bool containsKeys(Connection& connection, const QString& table, const std::vector<ContainsTest>& tests,
                  const QString& orderColumn, std::vector<qint64>* keys, Error* error,
                  const QString& alsoWhere = QString(), const QVariantList& alsoParams = {});

// The same as a row set's quicker means of reading its query's keys (Query::keys).
std::function<Query::KeysRead(Connection&, QVector<qint64>*, Error*)> containsQueryKeys(
    const QString& table, const std::vector<ContainsTest>& tests, const QString& orderColumn,
    const QString& alsoWhere = QString(), const QVariantList& alsoParams = {});

// The plain query's condition for the same tests ("(c1 LIKE ? OR c2 LIKE ?) AND ...",
// with its values appended to `params`): what a row set's query says its rows are.
QString containsCondition(const std::vector<ContainsTest>& tests, QVariantList* params);

// Drops the texts held in memory (a test's files going away; memory given back).
void dropHeldTexts();
// How many columns of `table` have their texts held in memory for the finds; how many
// were read, or are being read, beside the work and wait to be taken; whether one is
// being read still.
int heldTextColumns(const QString& table, int* waiting = nullptr, bool* reading = nullptr);

enum class IndexedKeys { Read, Failed, NotIndexed };

// The keys of the rows of `table` that the full-text table `index` (whose rowids are the
// table's) names for the query `match`, in the order "ORDER BY orderColumn" gives them,
// with the table's keys in that order kept between finds until the file changes. NotIndexed when
// the index names a row the table does not hold: the caller then runs its query.
IndexedKeys textIndexMatchKeys(Connection& connection, const QString& index, const QString& match, const QString& table,
                               const QString& orderColumn, std::vector<qint64>* keys, Error* error);

// The table's keys in the order "ORDER BY column" gives them, kept from the last read
// until the file changes (here or on another workstation): a list of every row opened
// again on an unchanged file reads no key, and shares the kept keys' storage.
IndexedKeys orderedTableKeys(Connection& connection, const QString& table, const QString& column, QVector<qint64>* keys,
                             Error* error);

}  // namespace db
