#include "platform/db/recordset.h"

#include "platform/db/keyread.h"
#include "platform/db/sqlquery.h"
#include "platform/db/sqltext.h"
#include "platform/db/values.h"

#include <QElapsedTimer>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <array>
#include <optional>
#include <map>

namespace db {

namespace {

QString unquoteIdent(const QString& t) {
  if (t.size() >= 2) {
    const QChar f = t.front(), b = t.back();
    if ((f == u'"' && b == u'"') || (f == u'`' && b == u'`'))
      return t.mid(1, t.size() - 2).replace(QString(2, f), QString(f));
    if (f == u'[' && b == u']') return t.mid(1, t.size() - 2);
  }
  return t;
}

// Just enough of a tokenizer to find the top-level clauses of a SELECT.
struct Token {
  enum Type { Word, Ident, String, Punct, Number } type;
  QString text;
  int start, end;  // offsets in the statement
  int depth;       // parenthesis depth
  QString upper() const { return text.toUpper(); }
  bool isWord(const char* w) const { return type == Word && text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0; }
};

std::vector<Token> tokenize(const QString& s) {
  std::vector<Token> out;
  int i = 0, depth = 0;
  const int n = s.size();
  auto closing = [&](int from, QChar close) {
    int j = from + 1;
    while (j < n) {
      if (s[j] == close) {
        if (close != u']' && j + 1 < n && s[j + 1] == close) {
          j += 2;
          continue;
        }
        return j + 1;
      }
      ++j;
    }
    return n;
  };
  while (i < n) {
    const QChar c = s[i];
    if (c.isSpace()) {
      ++i;
      continue;
    }
    if (c == u'-' && i + 1 < n && s[i + 1] == u'-') {
      while (i < n && s[i] != u'\n') ++i;
      continue;
    }
    if (c == u'/' && i + 1 < n && s[i + 1] == u'*') {
      const int e = s.indexOf(QLatin1String("*/"), i + 2);
      i = e < 0 ? n : e + 2;
      continue;
    }
    int end = i + 1;
    Token::Type type = Token::Punct;
    if (c == u'\'') end = closing(i, u'\''), type = Token::String;
    else if (c == u'"') end = closing(i, u'"'), type = Token::Ident;
    else if (c == u'`') end = closing(i, u'`'), type = Token::Ident;
    else if (c == u'[') end = closing(i, u']'), type = Token::Ident;
    else if (c.isLetter() || c == u'_') {
      while (end < n && (s[end].isLetterOrNumber() || s[end] == u'_' || s[end] == u'$')) ++end;
      type = Token::Word;
    } else if (c.isDigit()) {
      while (end < n && (s[end].isLetterOrNumber() || s[end] == u'.')) ++end;
      type = Token::Number;
    }
    if (c == u')') --depth;
    out.push_back({type, s.mid(i, end - i), i, end, depth});
    if (c == u'(') ++depth;
    i = end;
  }
  return out;
}

// A statement over one table that can be read by key and written back.
struct SingleTable {
  QString table;       // the name as written, unquoted
  QString qualifier;   // how the table is named in the statement (alias or table, as written)
  QString selectList;  // as written
  QString fromClause;  // table and alias, as written
  QString rest;        // WHERE / ORDER BY / LIMIT ..., as written
};

std::optional<SingleTable> analyse(const QString& sql) {
  const std::vector<Token> t = tokenize(sql);
  if (t.empty() || !t[0].isWord("SELECT")) return std::nullopt;
  size_t i = 1;
  if (i < t.size() && t[i].isWord("ALL")) ++i;
  if (i < t.size() && t[i].isWord("DISTINCT")) return std::nullopt;
  const size_t listStart = i;
  static const QSet<QString> aggregates{"COUNT", "SUM", "AVG", "MIN", "MAX", "TOTAL", "GROUP_CONCAT"};
  while (i < t.size() && !(t[i].depth == 0 && t[i].isWord("FROM"))) {
    if (t[i].type == Token::Word && aggregates.contains(t[i].upper()) && i + 1 < t.size() && t[i + 1].text == "(")
      return std::nullopt;
    if (t[i].text == "?") return std::nullopt;  // values in the column list would shift the key reads' values
    ++i;
  }
  if (i == listStart || i + 1 >= t.size()) return std::nullopt;
  SingleTable st;
  st.selectList = sql.mid(t[listStart].start, t[i - 1].end - t[listStart].start);
  const Token& table = t[++i];
  if (table.type != Token::Word && table.type != Token::Ident) return std::nullopt;
  st.table = unquoteIdent(table.text);
  st.qualifier = table.text;
  int fromEnd = table.end;
  ++i;
  if (i < t.size() && t[i].text == ".") return std::nullopt;  // schema-qualified
  static const QSet<QString> clauses{"WHERE",     "ORDER", "GROUP",  "HAVING", "LIMIT", "UNION", "EXCEPT",
                                     "INTERSECT", "JOIN",  "INNER",  "LEFT",   "RIGHT", "CROSS", "NATURAL",
                                     "FULL",      "OUTER", "WINDOW", "ON",     "USING", "OFFSET"};
  if (i < t.size() && t[i].isWord("AS")) ++i;
  if (i < t.size() && (t[i].type == Token::Ident || (t[i].type == Token::Word && !clauses.contains(t[i].upper())))) {
    st.qualifier = t[i].text;
    fromEnd = t[i].end;
    ++i;
  }
  if (i < t.size() && t[i].text == ",") return std::nullopt;  // a second table
  static const QSet<QString> notKeyable{"GROUP", "HAVING", "UNION", "EXCEPT", "INTERSECT", "JOIN", "WINDOW"};
  for (size_t k = i; k < t.size(); ++k)
    if (t[k].depth == 0 && t[k].type == Token::Word && notKeyable.contains(t[k].upper())) return std::nullopt;
  st.fromClause = sql.mid(table.start, fromEnd - table.start);
  st.rest = sql.mid(fromEnd).trimmed();
  while (st.rest.endsWith(u';')) st.rest.chop(1);
  return st;
}

const QString kNoCurrentRow = QStringLiteral(
    "Either BOF or EOF is True, or the current record has been deleted. Requested operation requires a current record.");

// Rows read by key are kept this long; a record window that comes back to a row later
// reads it afresh, so it shows what another workstation stored in between.
constexpr int kRowCacheMs = 2000;
constexpr std::array<int, 5> kFetchSizes{1, 8, 32, 128, 256};
// Bookmarks looked up by walking the keys before a table of them is built: a window
// goes to a row now and then, and a table of a million keys costs tens of megabytes.
constexpr int kBookmarkWalks = 16;

}  // namespace

struct Recordset::Impl {
  std::shared_ptr<Connection> conn;  // first member: released after every query below
  Query query;
  Error error;
  bool open = false;

  // What the query reads and how rows are found again.
  bool keyset = false;
  QString table;  // exact table name for writes (keyset only)
  SingleTable source;
  QStringList names;
  std::vector<Column> columns;
  std::vector<bool> inTable;   // a plain column of the table (found by name)
  std::vector<bool> writable;  // ... and not the counter
  QHash<QString, int> byName;

  QVector<qint64> keys;  // keyset: rowids in query order
  std::vector<QVariantList> staticRows;
  QHash<qint64, int> keyIndex;
  bool keyIndexValid = false;
  int bookmarkWalks = 0;

  int pos = -1;
  bool onDeleted = false;

  // Rows read by key. A walk reads ahead only the columns that were read on the rows
  // before (a list fill reads a handful of a hundred); a column read for the first time
  // in a window reads the window again with every column.
  struct Window {
    int start = 0, count = 0;
    std::vector<QVariant> cells;  // count rows of `width` values each
    int width = 0;
    std::vector<int> slot;      // per column: its place in a row of cells, -1 when not read
    std::vector<bool> present;  // false: the row left the table since the keys were read
    std::vector<bool> used;     // per column: read by the caller while in this window
    QElapsedTimer age;
    bool valid = false;
    bool contains(int p) const { return valid && p >= start && p < start + count && age.elapsed() < kRowCacheMs; }
  };
  std::array<Window, 2> windows;
  int lastWindow = 0;
  bool plainColumns = false;  // "SELECT *": any subset of the columns can be read by name
  std::map<QString, QSqlQuery> rowQueries;

  EditMode mode = EditMode::None;
  QHash<int, QVariant> changes;  // stored forms
  // The stored values the caller was given for the current row, kept from the first
  // read until the cursor leaves the row: an update writes only while the row still
  // holds them, so a change saved meanwhile by another workstation is never overwritten.
  qint64 seenKey = -1;
  QHash<int, QVariant> seen;
  // The row whose save was refused as changed elsewhere. It stays refused until it has
  // been read again (after cancelUpdate(), a move or a requery): a caller that dropped
  // its changes and writes the same input again must not store it blind.
  qint64 refusedKey = -1;
  int posBeforeAdd = -1;
  bool deletedBeforeAdd = false;

  int count() const { return keyset ? int(keys.size()) : int(staticRows.size()); }
  bool onRow() const { return open && !onDeleted && pos >= 0 && pos < count(); }
  bool fail(ErrorKind kind, const QString& text, qint64 number = 0) {
    error = Error::make(kind, text, number);
    return false;
  }
  bool fail(const Error& e) {
    error = e;
    return false;
  }
  // A write the engine refused because the file may not be written (made read-only
  // since it was opened) is told in the person's words, not the engine's.
  bool failWrite() {
    if (error.kind == ErrorKind::ReadOnly) error = conn->readOnlyError();
    return false;
  }
  void invalidateRows() {
    for (Window& w : windows) w.valid = false;
  }

  bool load();
  void loadFields(const QSqlRecord& record, int skip, const std::vector<Column>& tableColumns);
  QString rowSql(int n, const std::vector<bool>* columns = nullptr) const;
  const QVariant* cell(int p, int field);
  bool fetch(int start, int n, Window& into, const std::vector<bool>* columns);
  void dropPending();
};

void Recordset::Impl::loadFields(const QSqlRecord& record, int skip, const std::vector<Column>& tableColumns) {
  QHash<QString, int> tableIndex;
  for (int i = 0; i < int(tableColumns.size()); ++i) tableIndex.insert(tableColumns[i].name.toUpper(), i);
  for (int i = skip; i < record.count(); ++i) {
    const QString name = record.fieldName(i);
    const auto it = tableIndex.constFind(name.toUpper());
    names << name;
    columns.push_back(it != tableIndex.cend() ? tableColumns[*it] : Column{name, Kind::Memo, 0, {}});
    inTable.push_back(keyset && it != tableIndex.cend());
    writable.push_back(inTable.back() && tableColumns[*it].kind != Kind::Counter);
    if (!byName.contains(name.toUpper())) byName.insert(name.toUpper(), int(names.size()) - 1);
  }
}

QString Recordset::Impl::rowSql(int n, const std::vector<bool>* columns) const {
  QStringList marks;
  for (int i = 0; i < n; ++i) marks << QStringLiteral("?");
  QString list = source.selectList;
  if (columns) {
    QStringList names;
    for (size_t i = 0; i < columns->size(); ++i)
      if ((*columns)[i]) names << source.qualifier + u'.' + quotedName(this->names[int(i)]);
    list = names.join(QStringLiteral(", "));
  }
  return QStringLiteral("SELECT %1.rowid, %2 FROM %3 WHERE %1.rowid IN (%4)")
      .arg(source.qualifier, list, source.fromClause, marks.join(u','));
}

bool Recordset::Impl::load() {
  if (!conn) return fail(ErrorKind::NoCurrentRow, QStringLiteral("The row set has no connection."));
  if (query.sql.trimmed().isEmpty()) return fail(ErrorKind::Sql, QStringLiteral("The row set has no record source."));

  std::vector<Column> tableColumns;
  if (const auto st = analyse(query.sql)) {
    bool ok = false;
    const auto info = conn->rows(
        QStringLiteral(
            "SELECT name, type, sql FROM sqlite_master WHERE name = ? COLLATE NOCASE AND type IN ('table','view')"),
        {st->table}, &ok);
    if (!ok) return fail(conn->lastError());
    static const QRegularExpression withoutRowid(R"(WITHOUT\s+ROWID)", QRegularExpression::CaseInsensitiveOption);
    if (!info.empty()) tableColumns = conn->columns(info[0][0].toString());
    if (!info.empty() && info[0][1].toString() == "table" && !withoutRowid.match(info[0][2].toString()).hasMatch()) {
      keyset = true;
      source = *st;
      table = info[0][0].toString();
    }
  }

  QSqlQuery q(conn->database());
  q.setForwardOnly(true);
  if (keyset) {
    // The row layout: one read that matches nothing.
    QSqlQuery probe(conn->database());
    if (!detail::run(probe, rowSql(1), {QVariant()}, &error)) return false;
    loadFields(probe.record(), 1, tableColumns);
    probe.finish();
    const QString list = source.selectList.trimmed();
    plainColumns = list == "*" || list == source.qualifier + ".*";

    const QString select = source.selectList.trimmed() == "*" ? QString() : ", " + source.selectList;
    const QString keysSql =
        QStringLiteral("SELECT %1.rowid%2 FROM %3 %4").arg(source.qualifier, select, source.fromClause, source.rest);
    // Straight through SQLite, into room made at once for as many keys as the table can
    // hold: a million keys read row by row through the driver took most of a second.
    QVector<qint64> read;
    reserveTableKeys(*conn, table, &read);
    Query::KeysRead got = Query::KeysRead::ByQuery;
    if (query.keys) got = query.keys(*conn, &read, &error);
    if (got == Query::KeysRead::Failed) return false;
    if (got == Query::KeysRead::ByQuery && !readKeys(*conn, keysSql, query.params, &read, &error)) return false;
    keys = std::move(read);
  } else {
    if (!detail::run(q, query.sql, query.params, &error)) return false;
    loadFields(q.record(), 0, tableColumns);
    const int n = int(names.size());
    while (q.next()) {
      QVariantList r;
      r.reserve(n);
      for (int i = 0; i < n; ++i) r << q.value(i);
      staticRows.push_back(std::move(r));
    }
  }
  q.finish();
  open = true;
  pos = count() > 0 ? 0 : -1;
  error.clear();
  return true;
}

bool Recordset::Impl::fetch(int start, int n, Window& into, const std::vector<bool>* columns) {
  int size = kFetchSizes.back();
  for (int s : kFetchSizes)
    if (s >= n) {
      size = s;
      break;
    }
  const int fields = int(names.size());
  std::vector<int> read;  // the columns this statement returns, in order
  for (int i = 0; i < fields; ++i)
    if (!columns || (*columns)[i]) read.push_back(i);
  QString signature = QString::number(size);
  if (columns)
    for (int i : read) signature += u',' + QString::number(i);
  if (rowQueries.size() > 64) rowQueries.clear();
  QSqlQuery& q = rowQueries[signature];
  if (q.lastQuery().isEmpty()) {
    q = QSqlQuery(conn->database());
    q.setForwardOnly(true);
    if (!q.prepare(rowSql(size, columns))) {
      error = detail::errorFrom(q.lastError());
      rowQueries.erase(signature);
      return false;
    }
  }
  QVariantList params;
  params.reserve(size);
  for (int i = 0; i < size; ++i) params << (i < n ? QVariant(keys.at(start + i)) : QVariant());
  if (!detail::execPrepared(q, params, &error)) return false;
  QHash<qint64, int> rowOf;
  rowOf.reserve(n);
  for (int i = 0; i < n; ++i) rowOf.insert(keys.at(start + i), i);
  into.start = start;
  into.count = n;
  into.width = int(read.size());
  into.slot.assign(fields, -1);
  for (int k = 0; k < into.width; ++k) into.slot[read[k]] = k;
  into.cells.assign(size_t(n) * into.width, QVariant());
  into.present.assign(n, false);
  into.used.assign(fields, false);
  while (q.next()) {
    const auto it = rowOf.constFind(q.value(0).toLongLong());
    if (it == rowOf.cend()) continue;
    QVariant* row = into.cells.data() + size_t(*it) * into.width;
    for (int k = 0; k < into.width; ++k) row[k] = q.value(k + 1);
    into.present[*it] = true;
  }
  q.finish();
  into.age.start();
  into.valid = true;
  return true;
}

const QVariant* Recordset::Impl::cell(int p, int field) {
  if (p < 0 || p >= count() || field < 0 || field >= int(names.size())) return nullptr;
  if (!keyset) return &staticRows[p][field];
  Window* hit = nullptr;
  for (Window& w : windows)
    if (w.contains(p)) hit = &w;
  if (!hit) {
    // Walking on from the last read reads ahead, more each time; a jump reads one row.
    const Window& last = windows[lastWindow];
    const int lastSize = last.valid ? last.count : 0;
    const int grown = std::min(std::max(lastSize * 2, 8), kFetchSizes.back());
    int start = p, n = 1;
    const bool forward = last.valid && p == last.start + lastSize;
    const bool backward = last.valid && p == last.start - 1;
    if (forward) {
      n = std::min(grown, count() - p);
    } else if (backward) {
      start = std::max(0, p - grown + 1);
      n = p - start + 1;
    }
    // The columns read on the rows before are the ones the caller will read next.
    std::vector<bool> columns;
    const bool subset = plainColumns && std::find(last.used.begin(), last.used.end(), true) != last.used.end();
    if (subset) columns = last.used;
    lastWindow = 1 - lastWindow;
    hit = &windows[lastWindow];
    if (!fetch(start, n, *hit, subset ? &columns : nullptr)) {
      hit->valid = false;
      return nullptr;
    }
  }
  if (hit->slot[field] < 0) {
    const std::vector<bool> used = hit->used;
    if (!fetch(hit->start, hit->count, *hit, nullptr)) {
      hit->valid = false;
      return nullptr;
    }
    hit->used = used;
  }
  const int i = p - hit->start;
  if (!hit->present[i]) return nullptr;
  hit->used[field] = true;
  return &hit->cells[size_t(i) * hit->width + hit->slot[field]];
}

void Recordset::Impl::dropPending() {
  if (mode == EditMode::Add) {
    pos = posBeforeAdd;
    onDeleted = deletedBeforeAdd;
  }
  mode = EditMode::None;
  changes.clear();
}

// ---------------------------------------------------------------------------

Recordset::Recordset() : d(std::make_unique<Impl>()) {}
Recordset::~Recordset() = default;
Recordset::Recordset(Recordset&&) noexcept = default;
Recordset& Recordset::operator=(Recordset&&) noexcept = default;

bool Recordset::open(const QString& connectionString, const Query& query) {
  Error e;
  auto c = Connection::open(connectionString, &e);
  if (!c) {
    d = std::make_unique<Impl>();
    d->error = e;
    return false;
  }
  return open(std::move(c), query);
}

bool Recordset::open(std::shared_ptr<Connection> connection, const Query& query) {
  auto fresh = std::make_unique<Impl>();
  fresh->conn = std::move(connection);
  fresh->query = query;
  const bool ok = fresh->load();
  if (!ok) {
    const Error e = fresh->error;
    fresh = std::make_unique<Impl>();
    fresh->error = e;
  }
  d = std::move(fresh);
  return ok;
}

bool Recordset::requery() {
  if (!d->conn) return d->fail(ErrorKind::NoCurrentRow, QStringLiteral("The row set is not open."));
  auto fresh = std::make_unique<Impl>();
  fresh->conn = d->conn;
  fresh->query = d->query;
  if (!fresh->load()) return d->fail(fresh->error);  // the old rows stay usable
  d = std::move(fresh);
  return true;
}

void Recordset::close() { d = std::make_unique<Impl>(); }
bool Recordset::isOpen() const { return d->open; }
std::shared_ptr<Connection> Recordset::connection() const { return d->conn; }
const Query& Recordset::query() const { return d->query; }
QString Recordset::table() const { return d->keyset ? d->table : QString(); }
bool Recordset::isReadOnly() const { return !d->keyset; }
const Error& Recordset::lastError() const { return d->error; }

int Recordset::recordCount() const { return d->count(); }
QVector<qint64> Recordset::keys() const { return d->keyset ? d->keys : QVector<qint64>(); }
bool Recordset::bof() const {
  if (d->mode == EditMode::Add) return false;
  return d->count() == 0 || (!d->onDeleted && d->pos < 0);
}
bool Recordset::eof() const {
  if (d->mode == EditMode::Add) return false;
  return d->count() == 0 || (!d->onDeleted && d->pos >= d->count());
}
bool Recordset::hasCurrentRow() const { return d->mode == EditMode::Add || d->onRow(); }

bool Recordset::moveFirst() {
  d->error.clear();
  if (!d->open) return d->fail(ErrorKind::NoCurrentRow, QStringLiteral("The row set is not open."));
  d->dropPending();
  d->onDeleted = false;
  d->pos = d->count() > 0 ? 0 : -1;
  return true;
}

bool Recordset::moveLast() {
  d->error.clear();
  if (!d->open) return d->fail(ErrorKind::NoCurrentRow, QStringLiteral("The row set is not open."));
  d->dropPending();
  d->onDeleted = false;
  d->pos = d->count() - 1;
  return true;
}

bool Recordset::moveNext() {
  d->error.clear();
  d->dropPending();
  if (d->onDeleted) {  // the slot of a deleted row already holds the row after it
    d->onDeleted = false;
    return true;
  }
  if (eof()) return d->fail(ErrorKind::NoCurrentRow, kNoCurrentRow);
  ++d->pos;
  return true;
}

bool Recordset::movePrevious() {
  d->error.clear();
  d->dropPending();
  if (d->onDeleted) {
    d->onDeleted = false;
    --d->pos;
    return true;
  }
  if (bof()) return d->fail(ErrorKind::NoCurrentRow, kNoCurrentRow);
  --d->pos;
  return true;
}

int Recordset::absolutePosition() const {
  if (d->mode == EditMode::Add || d->onDeleted || d->count() == 0) return kPosUnknown;
  if (d->pos < 0) return kPosBOF;
  if (d->pos >= d->count()) return kPosEOF;
  return d->pos + 1;
}

bool Recordset::setAbsolutePosition(int position) {
  d->error.clear();
  if (position < 1 || position > d->count())
    return d->fail(ErrorKind::BadBookmark,
                   QStringLiteral("Position %1 is outside the %2 rows.").arg(position).arg(d->count()));
  d->dropPending();
  d->onDeleted = false;
  d->pos = position - 1;
  return true;
}

QVariant Recordset::bookmark() const {
  if (d->mode == EditMode::Add || !d->onRow()) return {};
  return d->keyset ? QVariant(d->keys.at(d->pos)) : QVariant(qint64(d->pos) + 1);
}

bool Recordset::setBookmark(const QVariant& bookmark) {
  d->error.clear();
  bool ok = false;
  const qint64 key = bookmark.toLongLong(&ok);
  int target = -1;
  if (ok && d->open) {
    if (!d->keyset) {
      target = key >= 1 && key <= d->count() ? int(key - 1) : -1;
    } else {
      if (!d->keyIndexValid && ++d->bookmarkWalks <= kBookmarkWalks) {
        const auto found = std::find(d->keys.cbegin(), d->keys.cend(), key);
        target = found == d->keys.cend() ? -1 : int(found - d->keys.cbegin());
      } else if (!d->keyIndexValid) {
        d->keyIndex.clear();
        d->keyIndex.reserve(d->keys.size());
        for (int i = 0; i < d->keys.size(); ++i) d->keyIndex.insert(d->keys.at(i), i);
        d->keyIndexValid = true;
        target = d->keyIndex.value(key, -1);
      } else {
        target = d->keyIndex.value(key, -1);
      }
    }
  }
  if (target < 0) return d->fail(ErrorKind::BadBookmark, QStringLiteral("The bookmark is not valid for this row set."));
  d->dropPending();
  d->onDeleted = false;
  d->pos = target;
  return true;
}

bool Recordset::find(const QString& field, const QVariant& value) {
  d->error.clear();
  const int f = fieldIndex(field);
  if (f < 0)
    return d->fail(ErrorKind::UnknownField, QStringLiteral("Item '%1' cannot be found in the collection.").arg(field));
  d->dropPending();
  int start = d->onDeleted ? d->pos : std::max(d->pos, 0);
  const int n = d->count();
  Column wide = d->columns[f];
  wide.width = 0;  // a longer text simply matches nothing
  Error e;
  const QVariant wanted = toStored(wide, value, &e);
  if (e) return d->fail(e);
  auto settle = [&](int at) {
    d->onDeleted = false;
    d->pos = at;
    return at < n;
  };
  if (d->keyset && d->inTable[f]) {
    const bool text = wide.kind == Kind::Text || wide.kind == Kind::Memo;
    const QString column = quotedName(wide.name);
    const QString sql = wanted.isNull()
                            ? QStringLiteral("SELECT rowid FROM %1 WHERE %2 IS NULL").arg(quotedName(d->table), column)
                            : QStringLiteral("SELECT rowid FROM %1 WHERE %2 = ?%3")
                                  .arg(quotedName(d->table), column, text ? " COLLATE NOCASE" : "");
    bool ok = false;
    const auto hits = d->conn->rows(sql, wanted.isNull() ? QVariantList() : QVariantList{wanted}, &ok);
    if (!ok) return d->fail(d->conn->lastError());
    QSet<qint64> found;
    for (const QVariantList& r : hits) found.insert(r[0].toLongLong());
    for (int i = start; i < n; ++i)
      if (found.contains(d->keys.at(i))) return settle(i);
    return settle(n);
  }
  // Computed columns and in-memory row sets: compare as the database would.
  const bool text = wanted.typeId() == QMetaType::QString;
  for (int i = start; i < n; ++i) {
    const QVariant* cell = d->cell(i, f);
    if (!cell) continue;
    const QVariant& v = *cell;
    const bool vNull = !v.isValid() || v.isNull();
    if (wanted.isNull() ? vNull
                        : !vNull && (text ? v.toString().compare(wanted.toString(), Qt::CaseInsensitive) == 0
                                          : (v.toString() == wanted.toString() ||
                                             (v.canConvert<double>() && wanted.canConvert<double>() &&
                                              v.toDouble() == wanted.toDouble()))))
      return settle(i);
  }
  return settle(n);
}

int Recordset::fieldCount() const { return int(d->names.size()); }
QStringList Recordset::fieldNames() const { return d->names; }

int Recordset::fieldIndex(const QString& field) const {
  QString name = field.trimmed();
  if (name.startsWith(u'[') && name.endsWith(u']')) name = name.mid(1, name.size() - 2);
  return d->byName.value(name.toUpper(), -1);
}

Column Recordset::column(int index) const {
  return index >= 0 && index < int(d->columns.size()) ? d->columns[index] : Column{};
}

QVariant Recordset::value(const QString& field) const { return value(fieldIndex(field)); }

QVariant Recordset::value(int index) const {
  if (index < 0 || index >= fieldCount()) return {};
  if (d->mode != EditMode::None) {
    const auto it = d->changes.constFind(index);
    if (it != d->changes.cend()) return fromStored(d->columns[index], *it);
    if (d->mode == EditMode::Add) return {};
  }
  if (!d->onRow()) return {};
  const QVariant* cell = d->cell(d->pos, index);
  if (!cell) return QVariant();
  if (d->keyset && d->inTable[index]) {
    const qint64 key = d->keys.at(d->pos);
    if (key != d->seenKey) {
      d->seen.clear();
      d->seenKey = key;
    }
    if (!d->seen.contains(index)) d->seen.insert(index, *cell);
  }
  return fromStored(d->columns[index], *cell);
}

QString Recordset::text(const QString& field) const { return toText(value(field)); }
QString Recordset::text(int index) const { return toText(value(index)); }

Recordset::EditMode Recordset::editMode() const { return d->mode; }

bool Recordset::addNew() {
  d->error.clear();
  if (!d->open) return d->fail(ErrorKind::NoCurrentRow, QStringLiteral("The row set is not open."));
  if (!d->keyset) return d->fail(ErrorKind::ReadOnly, QStringLiteral("This row set cannot be updated."));
  if (d->conn->readOnly()) return d->fail(d->conn->readOnlyError());
  d->dropPending();
  d->posBeforeAdd = d->pos;
  d->deletedBeforeAdd = d->onDeleted;
  d->mode = EditMode::Add;
  return true;
}

bool Recordset::setValue(const QString& field, const QVariant& value) {
  const int index = fieldIndex(field);
  if (index < 0) {
    d->error =
        Error::make(ErrorKind::UnknownField, QStringLiteral("Item '%1' cannot be found in the collection.").arg(field));
    return false;
  }
  return setValue(index, value);
}

bool Recordset::setValue(int index, const QVariant& value) {
  d->error.clear();
  if (!d->open) return d->fail(ErrorKind::NoCurrentRow, QStringLiteral("The row set is not open."));
  if (index < 0 || index >= fieldCount())
    return d->fail(ErrorKind::UnknownField, QStringLiteral("Item %1 cannot be found in the collection.").arg(index));
  if (!d->keyset) return d->fail(ErrorKind::ReadOnly, QStringLiteral("This row set cannot be updated."));
  if (!d->writable[index])
    return d->fail(ErrorKind::ReadOnly, QStringLiteral("Field '%1' cannot be updated.").arg(d->names[index]));
  if (d->conn->readOnly()) return d->fail(d->conn->readOnlyError());
  if (d->mode == EditMode::None && !d->onRow()) return d->fail(ErrorKind::NoCurrentRow, kNoCurrentRow);
  const Column& column = d->columns[index];
  // A key cut to its width would be stored under another key than the one given, and
  // could not be found again under it.
  if (column.kind == Kind::Text && column.width > 0 && !value.isNull() && value.toString().size() > column.width) {
    const Table* t = findTable(d->table);
    if (t && t->key.compare(column.name, Qt::CaseInsensitive) == 0)
      return d->fail(ErrorKind::TypeMismatch, keyTooLongText(column.name, column.width));
  }
  Error e;
  const QVariant stored = toStored(d->columns[index], value, &e);
  if (e) return d->fail(e);
  if (d->mode == EditMode::None) d->mode = EditMode::Edit;
  d->changes.insert(index, stored);
  return true;
}

bool Recordset::update() {
  d->error.clear();
  if (d->mode == EditMode::None) return true;
  QList<int> fields = d->changes.keys();
  std::sort(fields.begin(), fields.end());
  QStringList columns, marks;
  QVariantList params;
  for (int f : fields) {
    columns << quotedName(d->columns[f].name);
    marks << QStringLiteral("?");
    params << d->changes.value(f);
  }
  QSqlQuery q(d->conn->database());
  if (d->mode == EditMode::Add) {
    const QString sql = fields.isEmpty() ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quotedName(d->table))
                                         : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                               .arg(quotedName(d->table), columns.join(", "), marks.join(", "));
    if (!detail::run(q, sql, params, &d->error)) return d->failWrite();  // pending changes stay for cancelUpdate
    const qint64 key = q.lastInsertId().toLongLong();
    q.finish();
    d->keys.push_back(key);
    if (d->keyIndexValid) d->keyIndex.insert(key, int(d->keys.size()) - 1);
    d->mode = EditMode::None;
    d->changes.clear();
    d->onDeleted = false;
    d->pos = int(d->keys.size()) - 1;
    return true;
  }
  if (fields.isEmpty()) {
    d->mode = EditMode::None;
    return true;
  }
  QStringList sets;
  for (const QString& c : columns) sets << c + " = ?";
  const qint64 key = d->keys.at(d->pos);
  if (d->refusedKey == key && d->seenKey != key) return d->fail(ErrorKind::Changed, kChangedElsewhere);
  params << key;
  QString unchanged;
  if (d->seenKey == key) {
    QList<int> read = d->seen.keys();
    std::sort(read.begin(), read.end());
    for (int f : read) {
      unchanged += QStringLiteral(" AND ") + stillHolds(d->columns[f].name);
      params << d->seen.value(f);
    }
  }
  const QString sql =
      QStringLiteral("UPDATE %1 SET %2 WHERE rowid = ?%3").arg(quotedName(d->table), sets.join(", "), unchanged);
  if (!detail::run(q, sql, params, &d->error)) return d->failWrite();
  const int affected = q.numRowsAffected();
  q.finish();
  if (affected == 0) {
    bool ok = false;
    const QVariant still =
        d->conn->scalar(QStringLiteral("SELECT 1 FROM %1 WHERE rowid = ?").arg(quotedName(d->table)), {key}, &ok);
    if (!ok) return d->fail(d->conn->lastError());
    if (!still.isNull()) {  // the changes stay pending: the caller keeps the input and may reload
      d->refusedKey = key;
      return d->fail(ErrorKind::Changed, kChangedElsewhere);
    }
  }
  d->mode = EditMode::None;
  if (affected > 0) {
    // What this row set now knows is stored: a later edit of the row, even one made
    // without reading it again, is checked against it.
    if (d->seenKey != key) d->seen.clear();
    for (auto it = d->changes.cbegin(); it != d->changes.cend(); ++it) d->seen.insert(it.key(), it.value());
    d->seenKey = key;
  } else {
    d->seen.clear();
    d->seenKey = -1;
  }
  d->changes.clear();
  d->refusedKey = -1;
  d->invalidateRows();
  if (affected == 0)
    return d->fail(ErrorKind::NoCurrentRow,
                   QStringLiteral("The row was deleted by another user; the changes were not stored."));
  return true;
}

void Recordset::cancelUpdate() {
  d->error.clear();
  const bool edited = d->mode == EditMode::Edit;
  d->dropPending();
  if (edited) {  // the row is read again as it now stands
    d->seen.clear();
    d->seenKey = -1;
    d->invalidateRows();
  }
}

bool Recordset::deleteCurrent() {
  d->error.clear();
  if (!d->open) return d->fail(ErrorKind::NoCurrentRow, QStringLiteral("The row set is not open."));
  if (!d->keyset) return d->fail(ErrorKind::ReadOnly, QStringLiteral("This row set cannot be updated."));
  if (d->conn->readOnly()) return d->fail(d->conn->readOnlyError());
  d->dropPending();
  if (!d->onRow()) return d->fail(ErrorKind::NoCurrentRow, kNoCurrentRow);
  QSqlQuery q(d->conn->database());
  if (!detail::run(q, QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(quotedName(d->table)), {d->keys.at(d->pos)},
                   &d->error))
    return d->failWrite();
  q.finish();
  d->keys.remove(d->pos);
  d->keyIndexValid = false;
  d->invalidateRows();
  d->onDeleted = true;
  return true;
}

}  // namespace db
