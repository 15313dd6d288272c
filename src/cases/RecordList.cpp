#include "cases/RecordList.h"

#include "platform/db/recordset.h"
#include "platform/db/values.h"

#include <QSqlError>
#include <QSqlQuery>

#include <QCollator>
#include <QRegularExpression>
#include <algorithm>

RecordListModel::RecordListModel(QObject* parent) : QAbstractTableModel(parent) {}

void RecordListModel::setColumns(const QList<ListColumn>& columns) {
  beginResetModel();
  m_columns = columns;
  m_lines.clear();
  m_lineOfKey.clear();
  endResetModel();
}

void RecordListModel::clear() {
  beginResetModel();
  m_lines.clear();
  m_lineOfKey.clear();
  endResetModel();
}

bool RecordListModel::fill(const db::Recordset& rows, QString* error) {
  // The same query as the row set, reading only the listed fields and the row's key:
  // one statement for the whole list, however many rows there are.
  const db::Query& source = rows.query();
  static const QRegularExpression selectAll(QStringLiteral("^\\s*SELECT\\s+\\*"),
                                            QRegularExpression::CaseInsensitiveOption);
  // Each field is read once, however many columns show it.
  QStringList fields;
  QList<int> fieldOfColumn;
  for (const ListColumn& c : m_columns) {
    int at = int(fields.indexOf(c.field));
    if (at < 0) {
      at = int(fields.size());
      fields << c.field;
    }
    fieldOfColumn << at;
  }
  QString sql = source.sql;
  sql.replace(selectAll, QStringLiteral("SELECT rowid, ") + fields.join(QStringLiteral(", ")));
  std::vector<Line> lines;
  if (rows.connection() && sql != source.sql) {
    // Forward only: the lines are read once, in order, without the query keeping them.
    QSqlQuery query(rows.connection()->database());
    query.setForwardOnly(true);
    bool ok = query.prepare(sql);
    for (const QVariant& p : db::toBindable(source.params)) query.addBindValue(p);
    ok = ok && query.exec();
    if (!ok) {
      if (error) *error = query.lastError().text();
      clear();
      return false;
    }
    const int columns = int(m_columns.size());
    int dateColumn = -1;
    for (int c = 0; c < columns; ++c)
      if (m_columns[c].sortsByDate && dateColumn < 0) dateColumn = c;
    lines.reserve(size_t(qMax(0, rows.recordCount())));
    QVariantList stored(fields.size());
    while (query.next()) {
      Line line;
      line.key = query.value(0);
      for (int f = 0; f < fields.size(); ++f) stored[f] = query.value(f + 1);
      line.texts.reserve(columns);
      for (int c = 0; c < columns; ++c) {
        const QVariant& v = stored[fieldOfColumn[c]];
        line.texts << (m_columns[c].value ? m_columns[c].value(v) : v.toString());
      }
      if (dateColumn >= 0) line.date = storedDate(stored[fieldOfColumn[dateColumn]]);
      lines.push_back(std::move(line));
    }
  }
  beginResetModel();
  m_lines = std::move(lines);
  indexKeys();
  endResetModel();
  return true;
}

void RecordListModel::indexKeys() {
  m_lineOfKey.clear();
  m_lineOfKey.reserve(qsizetype(m_lines.size()));
  for (size_t i = 0; i < m_lines.size(); ++i) m_lineOfKey.insert(m_lines[i].key.toLongLong(), int(i));
}

void RecordListModel::sortBy(int column, bool descending) {
  if (column < 0 || column >= m_columns.size()) return;
  beginResetModel();
  if (m_columns[column].sortsByDate) {
    std::stable_sort(m_lines.begin(), m_lines.end(), [descending](const Line& a, const Line& b) {
      // Lines without a date come first going up, last going down.
      const qint64 da = a.date.isValid() ? a.date.toJulianDay() : std::numeric_limits<qint64>::min();
      const qint64 dbv = b.date.isValid() ? b.date.toJulianDay() : std::numeric_limits<qint64>::min();
      return descending ? da > dbv : da < dbv;
    });
  } else {
    std::stable_sort(m_lines.begin(), m_lines.end(), [column, descending](const Line& a, const Line& b) {
      const int c = a.texts[column].compare(b.texts[column], Qt::CaseInsensitive);
      return descending ? c > 0 : c < 0;
    });
  }
  indexKeys();
  endResetModel();
}

int RecordListModel::lineOf(const QVariant& key) const {
  if (key.isNull()) return -1;
  return m_lineOfKey.value(key.toLongLong(), -1);
}

void RecordListModel::refreshLine(const QVariant& key, const std::function<QVariant(const QString&)>& value) {
  const int row = lineOf(key);
  if (row < 0) return;
  Line& line = m_lines[size_t(row)];
  for (int c = 0; c < m_columns.size(); ++c) {
    const QVariant v = value(m_columns[c].field);
    line.texts[c] = m_columns[c].value ? m_columns[c].value(v) : v.toString();
    if (m_columns[c].sortsByDate) line.date = storedDate(v);
  }
  emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int RecordListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_lines.size()); }

int RecordListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole) return {};
  return m_lines[size_t(index.row())].texts.value(index.column());
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= m_columns.size()) return {};
  return m_columns[section].caption;
}
