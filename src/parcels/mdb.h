#pragma once
// The parcel data service: the one hidden window through which every other window
// reads and writes table SBL of the parcel database (parcelDbPath).
//
// All windows share one "current parcel row": SBLExists positions it, and the flag,
// notes and history writers act on it. The row is held by its key (SBLF) and every
// write goes to that key with a bound UPDATE, so a row that has vanished or a write
// that fails is reported instead of being taken for success.
//
// The key conversions (MakeSBL, ExtractSBL, ...) are static: they need no database
// and may be called as mdb::MakeSBL(w) or mdb::instance()->MakeSBL(w).

#include "common/DefaultInstance.h"
#include "platform/db/recordset.h"

#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/db/error.h"

class QSqlRecord;
namespace db {
class Connection;
}

class mdb : public QWidget, public DefaultInstance<mdb> {
  Q_OBJECT

 public:
  // Loading opens the parcel table (resetsbl); unload() closes it, and the next
  // instance() opens the table parcelDbPath names at that moment.
  mdb();
  ~mdb() override;

  // ---- table and lookup -------------------------------------------------------
  // (Re)opens table SBL of parcelDbPath and sets sblVersion to its field count
  // (13 or 18). Gives false (sblVersion 0) when the file or table cannot be opened.
  bool resetsbl();
  bool isOpen() const;
  // Opens the table when an earlier open failed (a busy file at login); false when it
  // still cannot be opened.
  bool ensureOpen();

  // Upper-cases the key in place. Found: the key becomes the current parcel row and
  // parcelOwner/Location/Mailing/Permit are filled (Null as ""; the 13-field layout
  // leaves parcelMailing as it was). Not found: no current row, parcel values kept.
  // A search that fails (a busy or unreadable file) shows the database's message and
  // sets lookupFailed(): callers must not take it for "not found".
  bool SBLExists(QString& key);
  bool SBLExists(const QString& key);

  // ---- writers (dialogAnswer as below; false and a message when refused/failed) --
  // Appends a parcel (13-field field set). dialogAnswer True on a duplicate key
  // (" Duplicate SBL" message) or any failure, else False.
  bool SBLAdd(QString& key, const QString& permit, const QString& owner, const QString& notes, const QString& location);
  // As SBLAdd plus CONTACT and MAILING; in the 13-field layout the row is stored
  // without those two fields.
  bool SBLAdd18(QString& key, const QString& permit, const QString& owner, const QString& notes,
                const QString& location, const QString& contact, const QString& mailing);
  // Appends a parcel with the given fields (SBLF among them; texts cut to their
  // columns, fields the layout lacks left out); reported and answered like SBLAdd.
  bool SBLAddFields(const QString& key, const std::vector<std::pair<QString, QVariant>>& values);
  // Rewrites key, owner, location and (non-blank permit) PERMIT and HISTORICAL
  // ("*" + permit + old history) of the current parcel row.
  bool SBLUpdate2(QString& key, const QString& permit, const QString& owner, const QString& notes,
                  const QString& location);
  // Owner ("" becomes "UNK"; never the list's "--" placeholder) and NOTES of the
  // current parcel row. The key argument is not consulted.
  bool SBLUpdate(const QString& key, const QString& owner, const QString& notes);
  // HISTORICAL of the current parcel row.
  bool SBLHistoryUpdate(const QString& history);
  // dialogAnswer True when no PBCASE row of pbproj.mdb has this number (free),
  // False when one exists.
  void ValidatePermit(const QString& caseNumber);

  // ---- flags of the current parcel row (the key argument is not consulted) -----
  // Tests: a Null flag gives false and leaves workPath; otherwise workPath becomes
  // NOTES. Without a current row they give false and leave workPath.
  bool SBLHasViol(const QString& key = QString());
  bool SBLHasFailed(const QString& key = QString());
  bool SBLHasComplaint(const QString& key = QString());
  bool SBLHasOther(const QString& key = QString());
  bool SBLHasNotes(const QString& key = QString());
  // Setters write the flag and workPath into NOTES; clearers write 0. False (and a
  // message) when there is no current row, the user is read-only, or the write failed.
  bool SBLSetViol(const QString& key = QString());
  bool SBLSetFailed(const QString& key = QString());
  bool SBLSetComplaint(const QString& key = QString());
  bool SBLSetOther(const QString& key = QString());
  bool SBLClearViol(const QString& key = QString());
  bool SBLClearFailed(const QString& key = QString());
  bool SBLClearOther(const QString& key = QString());
  bool SBLClearFlag(const QString& key = QString());  // all three flags 0, NOTES ""

  // ---- the current parcel row, for the repository and its dialogs -------------
  bool hasCurrentRow() const;
  QString currentKey() const;  // SBLF of the current parcel row, "" when none
  // A field of the current row, re-read from the table (Null/unknown/no row: invalid).
  QVariant field(const QString& name) const;
  QString fieldText(const QString& name) const;  // "" for Null/unknown/no row
  // Writes fields of the current row in one UPDATE ... WHERE SBLF = ?; texts are cut
  // to their column width. Refused for read-only users; failures are shown.
  bool writeFields(const std::vector<std::pair<QString, QVariant>>& values);
  // Deletes the current parcel row (repository's Delete).
  bool deleteCurrent();
  // The database message of the last failure ("" after a success), and its kind
  // (ErrorKind::Changed: another workstation saved the row since it was looked up).
  QString lastError() const;
  db::ErrorKind lastErrorKind() const;
  bool lookupFailed() const;  // the last SBLExists failed rather than found nothing
  // The current row's values as its lookup read them, and the way back to that row for a
  // dialog that read it earlier: its save is refused if the row changed since.
  QVariantList currentImage() const;
  void locate(const QString& key, const QVariantList& image);
  // The open parcel file, for windows that read table SBL with queries of their own.
  std::shared_ptr<db::Connection> connection() const;
  // The parcel file is open for reading only (its file may not be written).
  bool fileReadOnly() const;
  // The user may change parcels and the parcel file may be written.
  bool mayWrite() const;

  // Widths of owner and location in the layout in use (20/70 or 30/80).
  static int ownerWidth();
  static int locationWidth();

  // ---- S-B-L key forms (no database) -------------------------------------------
  // The window's key boxes are its QLineEdits named "Text1(2)" .. "Text1(6)".
  static QString MakeSBL(const QWidget* window);
  static void ExtractSBL(QWidget* window, QString& key);  // key upper-cased in place
  static void ExtractSBL(QWidget* window, const QString& key);
  static bool SBLfilled(const QWidget* window);
  // Conditions on the key part fields SEC, SUD, BLK, LOT, LOD and SUB for the filled key
  // boxes, as a fragment ending in "AND" for the caller to complete; the values are
  // bound parameters, never part of the text. Also left in *fragment when given.
  static db::Query SBL2SQL(const QWidget* window, db::Query* fragment = nullptr);
  // Stored key from a record's part fields SEC, SUD, SECA, BLK, LOT, LOD, SUB, SED
  // (missing, Null or empty parts give "0").
  using RecordField = std::function<QVariant(const QString& fieldName)>;
  static QString currentSBL(const RecordField& field);
  static QString currentSBL(const QSqlRecord& record);
  static QString mysbl2SBL(QString& key);  // printable form or "invalid SBL"
  static QString mysbl2SBL(const QString& key);
  static QString myssbl2SBL(QString& text);  // tax-roll text to stored form or "invalid SBL"
  static QString myssbl2SBL(const QString& text);
  // The same two conversions for ASCII text without building QStrings (an import
  // converts hundreds of thousands of keys). `out` gets what the QString form gives,
  // "invalid SBL" included; false, with `out` untouched, when the text holds any other
  // character: then only the QString form applies.
  static bool mysbl2SBLAscii(std::string_view key, std::string* out);
  static bool myssbl2SBLAscii(std::string_view text, std::string* out);
  static QString TrimSBL(QString& key);  // without up to five trailing "-0"
  static QString TrimSBL(const QString& key);

 private:
  bool addRow(QString& key, const QString& permit, const QString& owner, const QString& notes, const QString& location,
              const QString* contact, const QString* mailing);
  bool flagTest(const QString& fieldName, int number);

  struct Impl;
  std::unique_ptr<Impl> d;
};
