#include "cases/RecordList.h"

#include "controls/ListBlocks.h"
#include "platform/db/keyread.h"
#include "platform/db/recordset.h"
#include "platform/db/values.h"

#include <QSqlError>
#include <QSqlQuery>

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
  resetLines();
  m_table.clear();
  m_connection.reset();
  endResetModel();
}

void RecordListModel::resetLines() {
  m_keys.clear();
  m_whole.clear();
  m_blocks.clear();
  m_lastFound = -1;
}

void RecordListModel::clear() {
  beginResetModel();
  resetLines();
  m_table.clear();
  m_connection.reset();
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
  beginResetModel();
  resetLines();
  m_keys = rows.keys();  // shared with the row set, not copied
  m_connection = connection;
  m_table = table;
  endResetModel();
  // The first lines now: a list that cannot be read says so when it is filled.
  if (m_keys.isEmpty()) return true;
  const int first = qMin(int(m_keys.size()), kLinesShownPerRead);
  std::vector<int> lines(static_cast<size_t>(first));
  for (int i = 0; i < first; ++i) lines[size_t(i)] = i;
  Block read;
  read.items.resize(size_t(first));
  for (int i = 0; i < first; ++i) read.items[size_t(i)].key = std::as_const(m_keys)[i];
  QVariantList stored(m_fields.size());
  const bool ok = readByKey(
      lines, m_fields,
      [&](int line, const QSqlQuery& row) {
        for (int f = 0; f < m_fields.size(); ++f) stored[f] = row.value(f + 1);
        setLine(read.items[size_t(line)], stored);
      },
      error);
  if (!ok) {
    clear();
    return false;
  }
  const QVariantList none(m_fields.size());
  for (Line& l : read.items)
    if (!l.read) setLine(l, none);
  m_blocks.keep(0, std::move(read));
  return true;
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
  resetLines();
  m_whole = std::move(lines);
  m_keys.reserve(qsizetype(m_whole.size()));
  for (const Line& l : m_whole) m_keys.push_back(l.key.toLongLong());
  m_table.clear();
  m_connection.reset();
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
  const QString select = QStringLiteral("SELECT rowid, ") + fields.join(QStringLiteral(", ")) +
                         QStringLiteral(" FROM \"") +
                         QString(m_table).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
  std::unordered_map<qint64, int> lineOfKey;
  for (size_t from = 0; from < lines.size(); from += kLinesPerRead) {
    const size_t count = qMin(lines.size() - from, size_t(kLinesPerRead));
    QString marks;
    marks.reserve(qsizetype(count * 2));
    lineOfKey.clear();
    QSqlQuery query(connection->database());
    query.setForwardOnly(true);
    for (size_t i = from; i < from + count; ++i) marks += i > from ? QStringLiteral(",?") : QStringLiteral("?");
    bool ok = query.prepare(select + QStringLiteral(" WHERE rowid IN (") + marks + QLatin1Char(')'));
    for (size_t i = from; i < from + count; ++i) {
      const qint64 key = m_keys[lines[i]];
      query.addBindValue(key);
      lineOfKey.emplace(key, lines[i]);
    }
    ok = ok && query.exec();
    if (!ok) {
      if (error) *error = query.lastError().text();
      return false;
    }
    while (query.next()) {
      const auto found = lineOfKey.find(query.value(0).toLongLong());
      if (found != lineOfKey.end()) take(found->second, query);
    }
  }
  return true;
}

RecordListModel::Block* RecordListModel::block(int number) const {
  if (Block* kept = m_blocks.use(number)) return kept;
  const int first = number * kLinesShownPerRead;
  const int end = qMin(int(m_keys.size()), first + kLinesShownPerRead);
  Block read;
  read.items.resize(size_t(end - first));
  std::vector<int> lines;
  for (int i = first; i < end; ++i) {
    read.items[size_t(i - first)].key = m_keys[i];
    lines.push_back(i);
  }
  QVariantList stored(m_fields.size());
  QString error;
  if (!readByKey(
          lines, m_fields,
          [&](int line, const QSqlQuery& row) {
            for (int f = 0; f < m_fields.size(); ++f) stored[f] = row.value(f + 1);
            setLine(read.items[size_t(line - first)], stored);
          },
          &error)) {
    // A busy file shows the lines empty this time; they are read again when next shown.
    qWarning("The list could not be read: %s", qPrintable(error));
    static Block unread;
    unread.items = std::move(read.items);
    const QVariantList none(m_fields.size());
    for (Line& l : unread.items) setLine(l, none);
    return &unread;
  }
  // A row another workstation deleted since the keys were read lists as empty, as the
  // row set reads it, until the list is read again.
  const QVariantList none(m_fields.size());
  for (Line& l : read.items)
    if (!l.read) setLine(l, none);
  return m_blocks.keep(number, std::move(read));
}

const RecordListModel::Line& RecordListModel::line(int row) const {
  if (!keyed()) return m_whole.at(size_t(row));
  if (row < 0 || row >= m_keys.size()) {
    static const Line none;
    return none;
  }
  return block(row / kLinesShownPerRead)->items[size_t(row % kLinesShownPerRead)];
}

RecordListModel::Line* RecordListModel::cachedLine(int row) {
  if (!keyed()) return &m_whole[size_t(row)];
  Block* kept = m_blocks.find(row / kLinesShownPerRead);
  return kept ? &kept->items[size_t(row % kLinesShownPerRead)] : nullptr;
}

bool RecordListModel::sortsAsStored(int column) const {
  // A status letter sorts as the word it stands for: each word begins with its letter.
  using Text = QString (*)(const QVariant&);
  const ListColumn& c = m_columns[column];
  if (c.rowValue) return false;
  if (!c.value) return true;
  const Text* f = c.value.target<Text>();
  return f && (*f == &listText || *f == &listDate || *f == &listStatus);
}

bool RecordListModel::sortKeysInDatabase(const QString& field, bool descending, QString* error) {
  const std::shared_ptr<db::Connection> connection = m_connection.lock();
  if (!connection) {
    if (error) *error = QStringLiteral("The list's database is no longer open.");
    return false;
  }
  const QVector<qint64>& current = m_keys;  // read without copying what the row set shares
  const qsizetype n = current.size();
  // Where each listed row stands now: a table by key where the keys lie close together,
  // else a hash.
  const qint64 highest = *std::max_element(current.cbegin(), current.cend());
  const bool dense = highest >= 0 && highest <= qint64(n) * 4 + 65536;
  std::vector<int> denseAt;
  std::unordered_map<qint64, int> sparseAt;
  if (dense) {
    denseAt.assign(size_t(highest) + 1, -1);
    for (qsizetype i = 0; i < n; ++i)
      if (current[i] >= 0) denseAt[size_t(current[i])] = int(i);
  } else {
    sparseAt.reserve(size_t(n));
    for (qsizetype i = 0; i < n; ++i) sparseAt.emplace(current[i], int(i));
  }
  const auto at = [&](qint64 key) {
    if (dense) return key >= 0 && key <= highest ? denseAt[size_t(key)] : -1;
    const auto it = sparseAt.find(key);
    return it == sparseAt.end() ? -1 : it->second;
  };
  // The run of equal values each line falls in, in the column's order; -1: its row has
  // gone from the table and sorts as an empty value would.
  std::vector<int> runOf(size_t(n), -1);
  int runs = 0;
  const QString table =
      QLatin1Char('"') + QString(m_table).replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"');
  const QString direction = descending ? QStringLiteral(" DESC") : QString();
  QString sql;
  QVariantList params;
  constexpr qsizetype kMostKeysBound = 30000;
  if (n <= kMostKeysBound && qint64(n) * 8 < highest) {
    // A short list of a long table: its own rows, sorted.
    QString marks;
    marks.reserve(n * 2);
    for (qsizetype i = 0; i < n; ++i) {
      marks += i ? QStringLiteral(",?") : QStringLiteral("?");
      params << current[i];
    }
    sql = QStringLiteral("SELECT rowid, %1 FROM %2 WHERE rowid IN (%3) ORDER BY %1%4")
              .arg(field, table, marks, direction);
  } else {
    // Along the column's index; rows of the table the list does not hold are passed over.
    sql = QStringLiteral("SELECT rowid, %1 FROM %2 ORDER BY %1%3").arg(field, table, direction);
  }
  db::Error failure;
  int emptyRun = -1;  // the run of empty values, where lines of gone rows belong too
  const bool ok = db::readKeyRuns(
      *connection, sql, params,
      [&](qint64 key, bool newRun, bool empty) {
        if (newRun) ++runs;
        if (empty) emptyRun = runs;
        const int line = at(key);
        if (line >= 0) runOf[size_t(line)] = runs;
      },
      &failure);
  if (!ok) {
    if (error) *error = failure.text;
    return false;
  }
  // Lines of gone rows list empty, so they sort with the empty values: first going up and
  // last going down. Within a run, lines keep their order (a counting sort over the runs).
  const int goneRun = emptyRun >= 0 ? emptyRun : descending ? runs + 1 : 0;
  std::vector<int> starts(size_t(runs) + 3, 0);
  for (int& r : runOf) {
    if (r < 0) r = goneRun;
    ++starts[size_t(r) + 1];
  }
  for (size_t r = 1; r < starts.size(); ++r) starts[r] += starts[r - 1];
  QVector<qint64> keys(n);
  for (qsizetype i = 0; i < n; ++i) keys[starts[size_t(runOf[size_t(i)])]++] = current[i];
  m_keys = std::move(keys);
  return true;
}

void RecordListModel::sortLinesInMemory(int column, bool descending) {
  const bool byDate = m_columns[column].sortsByDate && m_dateColumn >= 0;
  const size_t n = size_t(m_keys.size());
  // What each line is sorted by: its text, or its date.
  std::vector<QString> texts(byDate ? 0 : n);
  std::vector<qint64> days(byDate ? n : 0, std::numeric_limits<qint64>::min());
  const auto take = [&](size_t i, const Line& l) {
    if (!byDate) texts[i] = l.texts.value(column);
    else if (l.date.isValid()) days[i] = l.date.toJulianDay();
  };
  if (!keyed()) {
    for (size_t i = 0; i < n; ++i) take(i, m_whole[i]);
  } else {
    // Only the sorted column of every row, not whole lines.
    const ListColumn& sorted = m_columns[byDate ? m_dateColumn : column];
    QStringList fields{sorted.field};
    fields += sorted.rowFields;
    std::vector<int> all(n);
    for (size_t i = 0; i < n; ++i) all[i] = int(i);
    QString error;
    QVariantList more(sorted.rowFields.size());
    const bool ok = readByKey(
        all, fields,
        [&](int line, const QSqlQuery& row) {
          const QVariant v = row.value(1);
          if (byDate) {
            const QDate d = storedDate(v);
            if (d.isValid()) days[size_t(line)] = d.toJulianDay();
            return;
          }
          for (int f = 0; f < more.size(); ++f) more[f] = row.value(f + 2);
          texts[size_t(line)] = sorted.rowValue ? sorted.rowValue(v, more)
                                : sorted.value  ? sorted.value(v)
                                                : v.toString();
        },
        &error);
    if (!ok) {
      qWarning("The list could not be sorted: %s", qPrintable(error));
      return;
    }
  }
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
  QVector<qint64> keys(static_cast<qsizetype>(n));
  std::vector<Line> whole;
  if (!keyed()) whole.reserve(n);
  for (size_t i = 0; i < n; ++i) {
    keys[qsizetype(i)] = std::as_const(m_keys)[order[i]];
    if (!keyed()) whole.push_back(std::move(m_whole[size_t(order[i])]));
  }
  m_keys = std::move(keys);
  if (!keyed()) m_whole = std::move(whole);
}

void RecordListModel::sortBy(int column, bool descending) {
  if (column < 0 || column >= m_columns.size() || m_keys.isEmpty()) return;
  const bool byDate = m_columns[column].sortsByDate && m_dateColumn >= 0;
  const int sorted = byDate ? m_dateColumn : column;
  beginResetModel();
  // Dates are kept as ISO text, which orders as the dates do.
  if (keyed() && sortsAsStored(sorted)) {
    QString error;
    if (!sortKeysInDatabase(m_columns[sorted].field, descending, &error))
      qWarning("The list could not be sorted: %s", qPrintable(error));
  } else {
    sortLinesInMemory(column, descending);
  }
  m_blocks.clear();
  m_lastFound = -1;
  endResetModel();
}

int RecordListModel::lineOf(const QVariant& key) const {
  if (key.isNull() || m_keys.isEmpty()) return -1;
  const qint64 k = key.toLongLong();
  // Moving through the row set asks for the line beside the one found last.
  const qsizetype n = m_keys.size();
  for (qsizetype near : {qsizetype(m_lastFound), qsizetype(m_lastFound) + 1, qsizetype(m_lastFound) - 1})
    if (near >= 0 && near < n && m_keys[near] == k) return m_lastFound = int(near);
  const auto found = std::find(m_keys.cbegin(), m_keys.cend(), k);
  if (found == m_keys.cend()) return -1;
  return m_lastFound = int(found - m_keys.cbegin());
}

void RecordListModel::refreshLine(const QVariant& key, const std::function<QVariant(const QString&)>& value) {
  const int row = lineOf(key);
  // A line not kept reads the stored row when it is shown.
  Line* l = row < 0 ? nullptr : cachedLine(row);
  if (!l || !l->read) return;
  QVariantList stored;
  for (const QString& f : m_fields) stored << value(f);
  setLine(*l, stored);
  emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

int RecordListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_keys.size()); }

int RecordListModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant RecordListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || role != Qt::DisplayRole) return {};
  return line(index.row()).texts.value(index.column());
}

QVariant RecordListModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section >= m_columns.size()) return {};
  return m_columns[section].caption;
}
