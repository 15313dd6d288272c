#pragma once
// The lines of a record window's list: read in one query over the window's row set,
// each line keeping its row's bookmark, sorted in memory when a header is clicked.

#include "cases/RecordFormSpec.h"

#include <QAbstractTableModel>
#include <QDate>
#include <QHash>
#include <vector>

namespace db {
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
    QDate date;    // of the date column, for sorting
  };

  explicit RecordListModel(QObject* parent = nullptr);
  void setColumns(const QList<ListColumn>& columns);
  // Reads the lines of the row set's query (same rows, same order). False with the
  // database's message in `error` when the query fails.
  bool fill(const db::Recordset& rows, QString* error);
  void clear();
  // Sorts by a column; the date column by date, the others by text without case.
  void sortBy(int column, bool descending);

  int lineOf(const QVariant& key) const;  // -1 when not listed
  // Rewrites the line of a row from its values (after a store of that row).
  void refreshLine(const QVariant& key, const std::function<QVariant(const QString& field)>& value);
  const Line& line(int row) const { return m_lines.at(size_t(row)); }

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 private:
  void indexKeys();
  QList<ListColumn> m_columns;
  std::vector<Line> m_lines;
  QHash<qint64, int> m_lineOfKey;
};
