#pragma once
// The parcel repository: every parcel of table SBL in one list, where parcels are
// searched (Quick Locate), added, edited, deleted, annotated and flagged.

#include "controls/ListBlocks.h"
#include "platform/db/recordset.h"
#include "platform/db/connection.h"
#include "common/DefaultInstance.h"

#include <QAbstractTableModel>
#include <QWidget>
#include <memory>
#include <unordered_map>
#include <vector>

class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTableView;
class TulnXPButton;

// The rows of the list. Opening reads only the storage keys of the listed parcels, in
// the list's order (an indexed ORDER BY); a row's values are read when it is first shown,
// a block of rows at a time, and only the most recently shown blocks are kept, so a
// million parcels list at once in little memory. A header click reads the keys again in
// the new order.
class ParcelListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  struct Row {
    QString key, owner, location, permit;
    bool ownerNull = false, locationNull = false, permitNull = false;  // Null shows as "--"
    int other = 0, failed = 0;
    bool violSet = false;  // VIOL holds something other than 0
    QString print;         // the key's print form
  };
  using QAbstractTableModel::QAbstractTableModel;

  // Lists the parcels that meet `where` (a condition on SBL with its bound values; an
  // empty condition lists every parcel) sorted by the column. `onKeyOnly`: the condition
  // reads no field but the key. False with the database's message; the list is then empty.
  bool setSource(std::shared_ptr<db::Connection> connection, const db::Query& where, bool onKeyOnly, int column,
                 bool descending, db::Error* error);
  // Lists the parcels found by a search: their storage keys in key order (the order
  // setSource gives by column 1, ascending), and the condition they meet, read again
  // when the list is sorted.
  void setFound(std::shared_ptr<db::Connection> connection, const db::Query& where, bool onKeyOnly,
                std::vector<qint64> keys);
  // The same parcels in another order; the list stays as it was when they cannot be read.
  bool sortByColumn(int column, bool descending, db::Error* error = nullptr);
  void setCaptions(const QStringList& captions);
  void clear();
  // The row, read when it was not yet; a row another workstation deleted since the list
  // was read comes back empty.
  const Row& row(int index) const;
  int indexOfKey(const QString& key) const;  // -1 when the parcel is not listed
  // The column's text as the list shows it (0: stored key, 1: print form, 2..4).
  QString text(int row, int column) const;
  // Flag colour of the print-form column: invalid when the parcel carries no flag.
  static QColor flagColour(const Row& row);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  static constexpr int kRowsPerBlock = 128;
  static constexpr int kBlocksKept = 64;

 private:
  using Block = ListBlock<Row>;
  bool readKeys(int column, bool descending, std::vector<qint64>* keys, db::Error* error) const;
  const Block* block(int number) const;

  std::shared_ptr<db::Connection> m_connection;
  db::Query m_where;
  bool m_whereOnKeyOnly = true;
  std::vector<qint64> m_keys;  // storage keys in list order
  QStringList m_captions;
  mutable ListBlocks<Row> m_blocks{kBlocksKept};
};

class sblfrm : public QWidget, public DefaultInstance<sblfrm> {
  Q_OBJECT

 public:
  sblfrm();
  ~sblfrm() override;

  // Back to the whole table: default record source, columns, requery.
  Q_INVOKABLE void resetdb();

  // Controls other code and the tests reach by name.
  QTableView* ListView1;
  ParcelListModel* model;
  QLabel* countLabel;  // beside "Total SBL's:"
  QWidget* searchPanel;
  QLineEdit *Text2, *Text4, *Text5;  // owner, permit, location
  QPlainTextEdit* Text3;             // notes/historical
  TulnXPButton *iNote, *recinfod, *iLook, *IAdd, *IEdit, *iPrint, *iReset, *Import, *iContinue, *ILocate, *ICancel,
      *iDelete, *iXREF;
  QMenu* flagMenu;

  QString selectedKey() const { return m_selectedKey; }
  double parcelCount() const { return m_count; }
  static int sortDirection();

  // Commands (the buttons, the pop-up menu and the tests call them).
  void iNote_Click();
  void recinfod_Click();
  void iLook_Click();
  void IAdd_Click();
  void IEdit_Click();
  void iPrint_Click();
  void iReset_Click();
  void Import_Click();
  void iContinue_Click();
  void ILocate_Click();
  void ICancel_Click();
  void iDelete_Click();
  void flagCommand(const QString& which);  // "Flag Other", "Flag Failed", ..., "Clear Flag"
  void headerClicked(int column);
  void SurroundingSearch(const QString& key);

 protected:
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildControls();
  // `found`: the parcels a search found, listed as they are; none: the record source read.
  void RequeryParcels(std::vector<qint64>* found = nullptr);
  void FillParcelList();
  void selectRow(int row, bool byUser);
  void setFormSize(int widthTwips, int heightTwips);
  void showList(bool visible);
  void takeSelectedKey();
  void ShowRelatedInfo();

  db::Query m_recordSource;       // the condition on SBL the list shows (empty: every parcel)
  bool m_sourceOnKeyOnly = true;  // the condition reads only SBLF
  double m_count = 0;
  QString m_selectedKey;
  QString m_currentKey;  // the row the window's own cursor stands on
  bool m_filling = false;
  std::shared_ptr<db::Connection> m_found;  // the file Quick Locate's finds were read from
};

// The text of the repository's printout: a heading, then one fixed-column line per
// listed parcel (key, owner, location, flags).
QString ParcelListReport(const ParcelListModel& list, const QDate& today);

// The dashboard's Admin menu command "SBL Repository": opens the repository modeless.
void openParcelRepository();
