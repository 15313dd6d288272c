#pragma once
// The lines of a record window's list: one line per row of the window's row set, in
// its order, each keeping its row's bookmark. The list holds only the rows' keys (shared
// with the row set until a sort); a line's texts are read by key when it is first shown,
// a block of lines at a time, and only the blocks shown last are kept, so a list of a
// million rows is ready as soon as the row set is and stays small. A header click reads
// the keys again in the column's order (along that column's index where it has one).

#include "controls/ListBlocks.h"
#include "cases/RecordFormDescriptor.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QVector>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class QSqlQuery;

namespace db {
class Connection;
class Recordset;
}

// The date of a stored date value (ISO text or a QDate), or an invalid date.
QDate storedDate(const QVariant& stored);

class RecordListModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  struct Line {
    QVariant key;  // the row's bookmark
    QStringList texts;
    QDate date;         // of the date column, for sorting
    bool read = false;  // texts and date hold the row's values
  };

  explicit RecordListModel(QObject* parent = nullptr);
  void setColumns(const QList<ListColumn>& columns);
  // Lists the rows of the row set (same rows, same order), reading the first lines at
  // once. False with the database's message in `error` when they cannot be read.
  bool fill(const db::Recordset& rows, QString* error);
  void clear();
  // Sorts by a column; the date column by date, the others by text without case. Lines
  // of equal values keep the order they had.
  void sortBy(int column, bool descending);

  int lineOf(const QVariant& key) const;  // -1 when not listed
  // Rewrites the line of a row from its values (after a store of that row).
  void refreshLine(const QVariant& key, const std::function<QVariant(const QString& field)>& value);
  // The line, read first when it was not yet. The reference holds while fewer than
  // kBlocksKept other blocks of lines are read.
  const Line& line(int row) const;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // Lines read by key in one statement, and the block of lines read around a line shown
  // for the first time (a few screens).
  static constexpr int kLinesPerRead = 500;
  static constexpr int kLinesShownPerRead = 128;

 private:
  using Block = ListBlock<Line>;
  static constexpr int kBlocksKept = 64;
  bool keyed() const { return !m_table.isEmpty(); }
  bool fillAll(const db::Recordset& rows, QString* error);
  void resetLines();
  void setLine(Line& line, const QVariantList& stored) const;
  // Reads `fields` of the rows of `lines` by key, kLinesPerRead at a time, handing each
  // row found to `take` with its line; rows gone from the table are not handed over.
  bool readByKey(const std::vector<int>& lines, const QStringList& fields,
                 const std::function<void(int line, const QSqlQuery& row)>& take, QString* error) const;
  Block* block(int number) const;
  Line* cachedLine(int row);  // nullptr when its block is not kept
  // A column whose texts sort as its stored values do (as the database orders them).
  bool sortsAsStored(int column) const;
  bool sortKeysInDatabase(const QString& field, bool descending, QString* error);
  void sortLinesInMemory(int column, bool descending);
  QList<ListColumn> m_columns;
  QStringList m_fields;                    // each field once, however many columns show it
  QList<int> m_fieldOfColumn;              // index into m_fields
  QList<QList<int>> m_moreFieldsOfColumn;  // a column's rowFields, as indexes into m_fields
  int m_dateColumn = -1;                   // the column the lines' dates are of
  QVector<qint64> m_keys;                  // the lines' row keys, in list order
  // A row set read whole (no table to read by key) is listed whole, here.
  std::vector<Line> m_whole;
  mutable ListBlocks<Line> m_blocks{kBlocksKept};
  mutable int m_lastFound = -1;  // where lineOf found a key last: the next is usually near
  std::weak_ptr<db::Connection> m_connection;
  QString m_table;
};
