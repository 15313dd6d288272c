#pragma once
// The parcel repository: every parcel of table SBL in one list, where parcels are
// searched (Quick Locate), added, edited, deleted, annotated and flagged.

#include "platform/db/recordset.h"
#include "common/DefaultInstance.h"

#include <QAbstractTableModel>
#include <QWidget>
#include <memory>
#include <vector>

class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QTreeView;
class TulnXPButton;

// The rows of the list: read in one pass, the print form worked out when first shown.
class ParcelListModel : public QAbstractTableModel {
  Q_OBJECT

 public:
  struct Row {
    QString key, owner, location, permit;
    bool ownerNull = false, locationNull = false, permitNull = false;  // Null shows as "--"
    int other = 0, failed = 0;
    bool violSet = false;  // VIOL holds something other than 0
  };
  using QAbstractTableModel::QAbstractTableModel;

  void setRows(std::vector<Row> rows);
  void setCaptions(const QStringList& captions);
  void clear() { setRows({}); }
  const Row& row(int index) const { return m_rows[size_t(index)]; }
  int indexOfKey(const QString& key) const;
  // The column's text as the list shows it (0: stored key, 1: print form, 2..4).
  QString text(int row, int column) const;
  // Flag colour of the print-form column: invalid when the parcel carries no flag.
  static QColor flagColour(const Row& row);
  void sortByColumn(int column, bool descending);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  std::vector<Row> m_rows;
  QStringList m_captions;
  mutable std::vector<QString> m_print;  // cache of column 2
};

class sblfrm : public QWidget, public DefaultInstance<sblfrm> {
  Q_OBJECT

 public:
  sblfrm();
  ~sblfrm() override;

  // Back to the whole table: default record source, columns, requery.
  Q_INVOKABLE void resetdb();

  // Controls other code and the tests reach by name.
  QTreeView* ListView1;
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
  void RequeryParcels();
  void FillParcelList(std::vector<ParcelListModel::Row> rows);
  void selectRow(int row, bool byUser);
  void setFormSize(int widthTwips, int heightTwips);
  void showList(bool visible);
  void takeSelectedKey();
  void ShowRelatedInfo();

  db::Query m_recordSource;
  double m_count = 0;
  QString m_selectedKey;
  QString m_currentKey;  // the row the window's own cursor stands on
  bool m_filling = false;
};

// The text of the repository's printout: a heading, then one fixed-column line per
// listed parcel (key, owner, location, flags).
QString ParcelListReport(const ParcelListModel& list, const QDate& today);

// The dashboard's Admin menu command "SBL Repository": opens the repository modeless.
void openParcelRepository();
