#include "cases/RecordList.h"

#include "platform/db/recordset.h"
#include "platform/db/values.h"

#include <QSqlError>
#include <QSqlQuery>

#include <QCollator>
#include <QRegularExpression>
#include <algorithm>
#include <limits>

RecordListModel::RecordListModel(QObject* parent) : QAbstractTableModel(parent) {}

void RecordListModel::setColumns(const QList<ListColumn>& columns) {
  beginResetModel();
  m_columns = columns;
  m_fields.clear();
  m_fieldOfColumn.clear();
  m_moreFieldsOfColumn.clear();
  m_dateColumn = -1;
  for (int c = 0; c < m_columns.size(); ++c) {
    int at = int(m_fields.indexOf(m_columns[c].field));
    if (at < 0) {
      at = int(m_fields.size());
      m_fields << m_columns[c].field;
    }
    m_fieldOfColumn << at;
    QList<int> more;
    for (const QString& f : m_columns[c].rowFields) {
      int i = int(m_fields.indexOf(f));
      if (i < 0) {
        i = int(m_fields.size());
        m_fields << f;
      }
      more << i;
    }
    m_moreFieldsOfColumn << more;
    if (m_columns[c].sortsByDate && m_dateColumn < 0) m_dateColumn = c;
  }
  m_lines.clear();
  m_table.clear();
  m_connection.reset();
  m_lineOfKey.clear();
  m_keysIndexed = false;
  endResetModel();
}

void RecordListModel::clear() {
  beginResetModel();
  m_lines.clear();
  m_table.clear();
  m_connection.reset();
  m_lineOfKey.clear();
  m_keysIndexed = false;
  endResetModel();
}

void RecordListModel::setLine(Line& line, const QVariantList& stored) const {
  const int columns = int(m_columns.size());
  line.texts.clear();
  line.texts.reserve(columns);
  for (int c = 0; c < columns; ++c) {
    const QVariant& v = stored.at(m_fieldOfColumn[c]);
    if (m_columns[c].rowValue) {
      QVariantList more;
      for (int i : m_moreFieldsOfColumn[c]) more << stored.at(i);
      line.texts << m_columns[c].rowValue(v, more);
      continue;
    }
    line.texts << (m_columns[c].value ? m_columns[c].value(v) : v.toString());
  }
  line.date = m_dateColumn >= 0 ? storedDate(stored.at(m_fieldOfColumn[m_dateColumn])) : QDate();
  line.read = true;
}

bool RecordListModel::fill(const db::Recordset& rows, QString* error) {
  const std::shared_ptr<db::Connection> connection = rows.connection();
  const QString table = rows.table();
  // A row set read whole (no keys to read by) is listed whole.
  if (!connection || table.isEmpty()) return fillAll(rows, error);
  const QVector<qint64> keys = rows.keys();
  std::vector<Line> lines(size_t(keys.size()));
  for (qsizetype i = 0; i < keys.size(); ++i) lines[size_t(i)].key = keys[i];
  beginResetModel();
  m_lines = std::move(lines);
  m_connection = connection;
  m_table = table;
  m_lineOfKey.clear();
  m_keysIndexed = false;
  endResetModel();
  // The first lines now: a list that cannot be read says so when it is filled.
  std::vector<int> first;
  for (int i = 0; i < qMin(int(m_lines.size()), kLinesPerRead); ++i) first.push_back(i);
  const bool ok = readLines(first, error);
  if (!ok) clear();
  return ok;
}

bool RecordListModel::fillAll(const db::Recordset& rows, QString* error) {
  // The same query as the row set, reading only the listed fields and the row's key.
  const db::Query& source = rows.query();
  static const QRegularExpression selectAll(QStringLiteral("^\\s*SELECT\\s+\\*"),
                                            QRegularExpression::CaseInsensitiveOption);
  QString sql = source.sql;
  sql.replace(selectAll, QStringLiteral("SELECT rowid, ") + m_fields.join(QStringLiteral(", ")));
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
    lines.reserve(size_t(qMax(0, rows.recordCount())));
    QVariantList stored(m_fields.size());
    while (query.next()) {
      Line line;
      line.key = query.value(0);
      for (int f = 0; f < m_fields.size(); ++f) stored[f] = query.value(f + 1);
      setLine(line, stored);
      lines.push_back(std::move(line));
    }
  }
  beginResetModel();
  m_lines = std::move(lines);
  m_table.clear();
  m_connection.reset();
  m_lineOfKey.clear();
  m_keysIndexed = false;
  endResetModel();
  return true;
}

bool RecordListModel::readByKey(const std::vector<int>& lines, const QStringList& fields,
                                const std::function<void(int, const QSqlQuery&)>& take, QString* error) const {
  if (lines.empty()) return true;
  const std::shared_ptr<db::Connection> connection = m_connection.lock();
  if (!connection || m_table.isEmpty()) {
    if (error) *error = QStringLiteral("The list's database is no longer open.");
    return false;
  }
  const QString select = QStringLiteral("SELECT rowid, ") + fields.join(QStringLiteral(", ")) + QStringLiteral(" FROM \"") +
                         QString(m_table).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
  // One statement; the rows it finds of the lines in `lineOfKey` are handed over.
  auto run = [&](const QString& sql, const QVariantList& keys, const QHash<qint64, int>& lineOfKey) {
    QSqlQuery query(connection->database());
    query.setForwardOnly(true);
    bool ok = query.prepare(sql);
    for (const QVariant& key : keys) query.addBindValue(key);
    ok = ok && query.exec();
    if (!ok) {
      if (error) *error = query.lastError().text();
      return false;
    }
    while (query.next()) {
      const int line = lineOfKey.value(query.value(0).toLongLong(), -1);
      if (line >= 0) take(line, query);
    }
    return true;
  };
  QHash<qint64, int> lineOfKey;
  if (lines.size() > size_t(kLinesPerRead) * 4) {
    // Many lines (a header click on a long list): one pass over the table beats
    // looking each row up.
    lineOfKey.reserve(qsizetype(lines.size()));
    for (int line : lines) lineOfKey.insert(m_lines[size_t(line)].key.toLongLong(), line);
    return run(select, {}, lineOfKey);
  }
  for (size_t from = 0; from < lines.size(); from += kLinesPerRead) {
    const size_t count = qMin(lines.size() - from, size_t(kLinesPerRead));
    QString marks;
    marks.reserve(qsizetype(count * 2));
    QVariantList keys;
    lineOfKey.clear();
    for (size_t i = from; i < from + count; ++i) {
      marks += i > from ? QStringLiteral(",?") : QStringLiteral("?");
      keys << m_lines[size_t(lines[i])].key;
      lineOfKey.insert(keys.last().toLongLong(), lines[i]);
    }
    if (!run(select + QStringLiteral(" WHERE rowid IN (") + marks + QLatin1Char(')'), keys, lineOfKey)) return false;
  }
  return true;
}

bool RecordListModel::readLines(const std::vector<int>& lines, QString* error) const {
  QVariantList stored(m_fields.size());
  return readByKey(lines, m_fields, [&](int line, const QSqlQuery& row) {
    for (int f = 0; f < m_fields.size(); ++f) stored[f] = row.value(f + 1);
    setLine(m_lines[size_t(line)], stored);
  }, error);
}

void RecordListModel::readAround(int row) const {
  const int first = row - row % kLinesShownPerRead;
  const int end = qMin(int(m_lines.size()), first + kLinesShownPerRead);
  std::vector<int> unread;
  for (int i = first; i < end; ++i)
    if (!m_lines[size_t(i)].read) unread.push_back(i);
  QString error;
  if (!readLines(unread, &error)) {
    qWarning("The list could not be read: %s", qPrintable(error));
    return;
  }
  // A row another workstation deleted since the keys were read lists as empty, as the
  // row set reads it, until the list is read again.
  const QVariantList none(m_fields.size());
  for (int i : unread)
    if (!m_lines[size_t(i)].read) setLine(m_lines[size_t(i)], none);
}

const RecordListModel::Line& RecordListModel::line(int row) const {
  const Line& l = m_lines.at(size_t(row));
  if (!l.read) readAround(row);
  return l;
}

void RecordListModel::sortBy(int column, bool descending) {
  if (column < 0 || column >= m_columns.size()) return;
  const bool byDate = m_columns[column].sortsByDate && m_dateColumn >= 0;
  const size_t n = m_lines.size();
  // What each line is sorted by: from the line when it was read, else from its row.
  std::vector<QString> texts(byDate ? 0 : n);
  std::vector<qint64> days(byDate ? n : 0, std::numeric_limits<qint64>::min());
  std::vector<int> unread;
  for (size_t i = 0; i < n; ++i) {
    const Line& l = m_lines[i];
    if (!l.read) unread.push_back(int(i));
    else if (!byDate) texts[i] = l.texts.value(column);
    else if (l.date.isValid()) days[i] = l.date.toJulianDay();
  }
  const ListColumn& sorted = m_columns[byDate ? m_dateColumn : column];
  QString error;
  const bool ok = readByKey(unread, {sorted.field}, [&](int line, const QSqlQuery& row) {
    const QVariant v = row.value(1);
    if (byDate) {
      const QDate d = storedDate(v);
      if (d.isValid()) days[size_t(line)] = d.toJulianDay();
    } else {
      texts[size_t(line)] = sorted.value ? sorted.value(v) : v.toString();
    }
  }, &error);
  if (!ok) {
    qWarning("The list could not be sorted: %s", qPrintable(error));
    return;
  }
  for (int i : unread)  // rows gone from the table: empty, as they list
    if (!byDate && texts[size_t(i)].isNull()) texts[size_t(i)] = sorted.value ? sorted.value(QVariant()) : QString();
  std::vector<int> order(n);
  for (size_t i = 0; i < n; ++i) order[i] = int(i);
  if (byDate) {
    // Lines without a date come first going up, last going down.
    std::stable_sort(order.begin(), order.end(), [&days, descending](int a, int b) {
      return descending ? days[size_t(a)] > days[size_t(b)] : days[size_t(a)] < days[size_t(b)];
    });
  } else {
    std::stable_sort(order.begin(), order.end(), [&texts, descending](int a, int b) {
      const int c = texts[size_t(a)].compare(texts[size_t(b)], Qt::CaseInsensitive);
      return descending ? c > 0 : c < 0;
    });
  }
  beginResetModel();
  std::vector<Line> lines;
  lines.reserve(n);
  for (int i : order) lines.push_back(std::move(m_lines[size_t(i)]));
  m_lines = std::move(lines);
  m_lineOfKey.clear();
  m_keysIndexed = false;
  endResetModel();
}

int RecordListModel::lineOf(const QVariant& key) const {
  if (key.isNull()) return -1;
  if (!m_keysIndexed) {
    m_lineOfKey.clear();
    m_lineOfKey.reserve(qsizetype(m_lines.size()));
    for (size_t i = 0; i < m_lines.size(); ++i) m_lineOfKey.insert(m_lines[i].key.toLongLong(), int(i));
    m_keysIndexed = true;
  }
  return m_lineOfKey.value(key.toLongLong(), -1);
}

void RecordListModel::refreshLine(const QVariant& key, const std::function<QVariant(const QString&)>& value) {
  const int row = lineOf(key);
  // A line not read yet reads the stored row when it is shown.
  if (row < 0 || !m_lines[size_t(row)].read) return;
  QVariantList stored;
  for (const QString& f : m_fields) stored << value(f);
  setLine(m_lines[size_t(row)], stored);
  emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int RecordListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_lines.size()); }

int RecordListModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole) return {};
  return line(index.row()).texts.value(index.column());
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= m_columns.size()) return {};
  return m_columns[section].caption;
}
