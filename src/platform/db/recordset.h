#pragma once
// The row set behind every data control (a record window's datPrimaryRS, the parcel
// service's data2): a keyset cursor over one query that behaves as the windows expect
// from their Jet recordsets.
//
// Opening loads only the ordered list of row keys; a row's values are read when the
// cursor visits it (a few rows ahead while walking), so 100 000 rows open at once and
// RecordCount is exact. The key of a row is its storage key (the rowid, which for a
// counter table is the counter itself); it is also the Bookmark, stays valid across
// Requery, and survives a rewrite of a text key such as SBLF or PBCASE.
//
// Sources are {sql, bound values}: "SELECT * FROM PBFEES WHERE PBFCASE = ? ORDER BY
// PBFDATE" with the case number as a value; never build SQL by pasting typed text.
// A query over one table ("SELECT <columns> FROM <table> [alias] [WHERE ..] [ORDER BY ..]")
// can be written; any other query (joins, GROUP BY, DISTINCT, UNION, aggregates) is
// read into memory whole and is read-only (its bookmark is the row's position).
// A row another workstation deleted after the keys were read reads as NULL until Requery.
//
// Positions work as in ADO: an empty row set has BOF and EOF both true; MovePrevious
// from the first row gives BOF, MoveNext past the last gives EOF; moving further gives
// NoCurrentRow. After Delete the cursor stands on the deleted row (reads give "" / NULL)
// until the next move, so "Delete, MoveNext" shows the row that followed.
//
// Writing: assign fields with setValue() (on the current row, or after AddNew()), then
// update() stores the row or cancelUpdate() drops the changes. Values are converted to
// the column's kind (texts cut to the column width, dates stored as ISO text). A move,
// requery or close drops unsaved changes; nothing half-written is stored by a later
// call. A refused duplicate key gives ErrorKind::DuplicateKey (number
// kDuplicateKeyErrorNumber) and leaves the row set and the table unchanged; the changes
// stay pending until cancelUpdate() or a move.
// An edit is stored only while the row still holds the values this row set handed out
// for it; when another workstation changed one of them meanwhile, update() fails with
// ErrorKind::Changed, writes nothing and keeps the changes pending; cancelUpdate() then
// reads the row again as it now stands. The row stays refused until it has been read
// again, so input written a second time after the refusal is not stored blind; after a
// save, a later edit of the row is checked against the values stored.
//
// Every function that can fail returns false (or a null value) and leaves the reason in
// lastError(); a successful call clears it.

#include "platform/db/connection.h"
#include "platform/db/error.h"
#include "platform/db/schema.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVector>
#include <functional>
#include <memory>
#include <vector>

namespace db {

struct Query {
  QString sql;
  QVariantList params;  // bound in order to the statement's "?" marks (see toBindable)
  // Where set, reads the keys of the query's rows, in its order, by a quicker means than
  // running it (an index made for the search): the query still says which rows those are,
  // and is run instead when this answers ByQuery. The keys may share their storage with
  // keys kept elsewhere (a list of a million rows is then not copied).
  enum class KeysRead { Read, Failed, ByQuery };
  std::function<KeysRead(Connection&, QVector<qint64>* keys, Error* error)> keys{};
};

class Recordset {
 public:
  // AbsolutePosition outside a row, as ADO reports it.
  static constexpr int kPosUnknown = -1;
  static constexpr int kPosBOF = -2;
  static constexpr int kPosEOF = -3;

  enum class EditMode { None, Edit, Add };

  Recordset();
  ~Recordset();
  Recordset(Recordset&&) noexcept;
  Recordset& operator=(Recordset&&) noexcept;

  // Opens a connection string (or a path) and the query; on success the first row is
  // current (or BOF/EOF for no rows). A failure leaves the row set closed.
  bool open(const QString& connectionString, const Query& query);
  // Opens the query on an existing connection (shared with other row sets).
  bool open(std::shared_ptr<Connection> connection, const Query& query);
  // Reads the row keys again (rows added or deleted by others appear or go) and moves
  // to the first row. Bookmarks of rows still present stay valid.
  bool requery();
  void close();
  bool isOpen() const;
  std::shared_ptr<Connection> connection() const;
  const Query& query() const;
  // The table written by update()/delete; empty for a read-only row set.
  QString table() const;
  bool isReadOnly() const;

  // --- position ---
  int recordCount() const;
  bool bof() const;
  bool eof() const;
  bool isEmpty() const { return bof() && eof(); }
  bool hasCurrentRow() const;  // a visited row, or the new row after addNew()
  bool moveFirst();
  bool moveLast();
  bool moveNext();
  bool movePrevious();
  int absolutePosition() const;  // 1-based, or kPosBOF / kPosEOF / kPosUnknown
  // The bookmarks of all rows in query order (the keyset; empty for a read-only row set).
  // Shared with the row set, not copied.
  QVector<qint64> keys() const;
  bool setAbsolutePosition(int position);
  QVariant bookmark() const;  // null when there is no current row
  bool setBookmark(const QVariant& bookmark);
  // Searches forward from the current row (included) for the first row whose field
  // equals value (texts compared without case, a null value finds NULL). Found: the row
  // becomes current. Not found: EOF (as ADO's Find). An unknown field is an error and
  // leaves the position alone.
  bool find(const QString& field, const QVariant& value);

  // --- fields ---
  int fieldCount() const;
  QStringList fieldNames() const;
  int fieldIndex(const QString& field) const;  // case-insensitive; -1 when unknown
  bool hasField(const QString& field) const { return fieldIndex(field) >= 0; }
  Column column(int index) const;  // kind and width (a computed column reads as Memo)

  // The typed value of the current row (see fromStored): NULL stays a null QVariant.
  // Pending changes read back as written. Null for an unknown field or no current row.
  QVariant value(const QString& field) const;
  QVariant value(int index) const;
  bool isNull(const QString& field) const { return value(field).isNull(); }
  // The value as text (toText): "" for NULL, for an unknown field and without a
  // current row. Never fails.
  QString text(const QString& field) const;
  QString text(int index) const;

  // --- writing ---
  EditMode editMode() const;
  // Starts a new row at the end: all fields NULL until set; counters and database
  // defaults are filled by update(), after which the row is current.
  bool addNew();
  // Writes a field of the current row (starting an edit) or of the new row. The value is
  // converted to the column's kind; a text longer than the column is cut.
  bool setValue(const QString& field, const QVariant& value);
  bool setValue(int index, const QVariant& value);
  // Stores the pending changes: INSERT for a new row (appended to the keyset and made
  // current), UPDATE of the changed fields for an edit. True with nothing pending.
  bool update();
  // Drops the pending changes; after addNew() the row current before it is current again.
  void cancelUpdate();
  // Deletes the current row from the table and the keyset.
  bool deleteCurrent();

  const Error& lastError() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> d;
};

}  // namespace db
