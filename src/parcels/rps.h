#pragma once
// The tax-roll table RPS (rps.mdb in the data folder) and the Import Tax Parcels
// dialog. One class plays both parts: as a service (created hidden whenever another
// window calls a member) it looks rows up, adds and rewrites them, and leaves a found
// row in its hidden boxes Text1..Text13, of which the other windows read Text4
// (contact), Text5 (location) and Text6 (mailing address); as a dialog it picks the
// roll file and the target SWIS code and hands them to the analysis window.

#include "common/DefaultInstance.h"
#include "parcels/rollfile.h"

#include <QDialog>
#include <QSet>
#include <QString>
#include <QVariantList>
#include <memory>

class QLineEdit;
class TulnXPButton;
class QSqlQuery;

namespace db {
class Connection;
}
namespace roll {
class SortedRecords;
}

// One row of RPS as its writers prepare it (field widths, "?" defaults).
struct RpsRow {
  QString key, contact, assoc, location, coord1, coord2, address, map, price, notes, flag;
  // Upper-cases the key, cuts every value to its field's width and puts "?" for an
  // empty association, contact or location.
  void prepare();
};

class rps : public QDialog, public DefaultInstance<rps> {
  Q_OBJECT

 public:
  rps();
  ~rps() override;

  // ---- the table service ------------------------------------------------------
  // (Re)opens table RPS of the data folder's rps.mdb. False (with lastError()) when
  // the file or the table cannot be opened; the lookups then find nothing.
  bool resetRPSsbl();
  // Upper-cases the key in place. Found: the row becomes current and its fields go
  // into the hidden boxes (Null as ""). Not found: no current row, boxes untouched.
  bool RPSSBLExists(QString& key);
  bool RPSSBLExists(const QString& key);
  // Add a row / rewrite the current row. The prepared values are left in the
  // arguments. dialogAnswer False on success; True (and lastError()) when the row
  // could not be stored (a key already present, no current row, a database error).
  bool RPSSBLAdd(QString& key, QString& contact, QString& assoc, QString& location, QString& coord1, QString& coord2,
                 QString& address, QString& map, QString& price, QString& notes, QString& flag);
  bool RPSSBLUpdate2(QString& key, QString& contact, QString& assoc, QString& location, QString& coord1,
                     QString& coord2, QString& address, QString& map, QString& price, QString& notes, QString& flag);
  // Copies every row into the parcel table (add or update by key).
  void syncSBL();
  // One quote off each end (without trimming first); "?" when the rest is blank.
  static QString StripMe(QString& text);

  // The import pass writes through these. Each record is rewritten where its key is
  // in the table, else added (map, price, notes and flag are written empty, as the roll
  // has none; of a key given twice the later record counts); the hidden boxes are left
  // alone. The records are gathered apart from the table (beginImport, stageRecord) and
  // brought in by one short transaction (finishImport), so that other workstations
  // keep reading and writing the table during a long import: all or nothing. When the
  // table refuses a record, finishImport names its line and key where it can.
  bool beginImport();
  bool stageRecord(const roll::bytes::Record& record, qint64 line);
  bool finishImport(const QString& stamp, qint64* failedLine, QString* failedKey);
  void abandonImport();
  std::shared_ptr<db::Connection> connection() const;
  QString lastError() const { return m_error; }
  int rowCount();

  QLineEdit* box(int index) const;  // Text1 .. Text14

  // ---- the dialog -------------------------------------------------------------
  QString pickedFile() const { return m_pickedFile; }
  // The buttons. proceedToImport takes the file from the file-open dialog;
  // startImport is its second half, for a file already chosen.
  void proceedToImport();
  void startImport(const QString& file);
  void customImport();
  void cancelImport();

 private:
  enum class Write { Add, Update };
  bool store(RpsRow& row, Write how, const QString& stamp);
  void fillBoxes(const QSqlQuery& q);
  bool prepared();
  void fail(const QString& text);

  std::shared_ptr<db::Connection> m_conn;
  // Prepared once: the lookup of a row and the add. A rewrite of the current row goes
  // through db::updateIfUnchanged.
  std::unique_ptr<QSqlQuery> m_find, m_insert;
  std::unique_ptr<roll::SortedRecords> m_staged;  // an import's records, gathered apart
  std::string m_lastStagedKey;
  std::string m_stagedText[7];  // one record's values as the table takes them (UTF-8)
  QString m_currentKey;         // RSBLF of the current row; empty: none
  // The current row's values as looked up or last stored (kColumns order); a rewrite is
  // stored only while the table still holds them. Empty: not known.
  QVariantList m_image;
  bool readImage(const QString& key);
  QString m_error;
  QString m_pickedFile;
  QLineEdit* m_boxes[15] = {};
};

// The "system's general date format" of imported.txt: "M/d/yyyy h:mm:ss AM".
QString GeneralDate(const QDateTime& when);
QDateTime ParseGeneralDate(const QString& text);
