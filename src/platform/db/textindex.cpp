#include "platform/db/textindex.h"

#include "platform/db/connection.h"
#include "platform/db/keyread.h"
#include "platform/db/parcelsquare.h"
#include "platform/db/sqlquery.h"
#include "platform/db/sqltext.h"
#include "platform/db/textsnapshot.h"
#include "platform/db/upgrade.h"
#include "platform/db/values.h"

#include <QElapsedTimer>
#include <algorithm>
#include <QFileInfo>
#include <QSet>
#include <limits>
#include <sqlite3.h>
#include <array>
#include <memory>
#include <unordered_set>

namespace db {

namespace {

// The fill's mark of a complete index: past every key a row can have.
constexpr qint64 kFilled = std::numeric_limits<qint64>::max();
// How long one step of the fill may hold the file: well within the few seconds other
// workstations wait for a lock.
constexpr qint64 kStepMs = 100;

std::function<void(const QString&, qint64, qint64)>& progressHook() {
  static std::function<void(const QString&, qint64, qint64)> hook;
  return hook;
}

QString joined(const QStringList& columns, const QString& prefix) {
  QStringList out;
  for (const QString& c : columns) out << prefix + c;
  return out.join(QStringLiteral(", "));
}

QString filledUpTo(const TextIndex& index) {
  return QStringLiteral("(SELECT UPTO FROM TEXTINDEXFILL WHERE NAME = '%1')").arg(index.name);
}

// The table beside the index naming the rows it may name where LIKE would not: those
// holding a character it folds into a plain letter (the long s into "s", the Kelvin sign
// into "k"; the dotted capital I with them, should a build fold it into "i") or a NUL
// character, where LIKE stops reading and the index does not.
QString foldsTable(const TextIndex& index) { return index.name + QStringLiteral("FOLDS"); }

QString holdsFolded(const QStringList& columns, const QString& prefix) {
  const QString pattern = QStringLiteral("'*[") + QChar(0x017F) + QChar(0x212A) + QChar(0x0130) + QStringLiteral("]*'");
  QStringList out;
  for (const QString& c : columns)
    out << prefix + c + QStringLiteral(" GLOB ") + pattern << QStringLiteral("instr(%1%2, char(0)) > 0").arg(prefix, c);
  return u'(' + out.join(QStringLiteral(" OR ")) + u')';
}

bool hasColumns(Connection& connection, const TextIndex& index) {
  if (!connection.tableExists(index.table)) return false;
  QSet<QString> present;
  for (const Column& c : connection.columns(index.table)) present.insert(c.name.toUpper());
  for (const QString& c : index.columns)
    if (!present.contains(c.toUpper())) return false;
  return true;
}

bool indexPresent(Connection& connection, const TextIndex& index) {
  bool ok = false;
  const QVariant n = connection.scalar(
      QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name IN (?, 'TEXTINDEXFILL', ?, ?, ?)"),
      {index.name, index.name + QStringLiteral("_INSERT"), index.name + QStringLiteral("_DELETE"),
       index.name + QStringLiteral("_UPDATE")},
      &ok);
  return ok && n.toInt() == 5;
}

// One step of the fill: the next range of keys, in a transaction of its own. `done` and
// `total` tell where the fill stands; `complete` when nothing is left.
bool fillStep(Connection& connection, const TextIndex& index, bool folds, qint64 step, qint64* done, qint64* total,
              bool* complete) {
  Transaction transaction(connection);
  if (!transaction.isActive()) return false;
  bool ok = false;
  const QVariant upto =
      connection.scalar(QStringLiteral("SELECT UPTO FROM TEXTINDEXFILL WHERE NAME = ?"), {index.name}, &ok);
  if (!ok) return false;
  if (upto.isNull() || upto.toLongLong() == kFilled) {
    *complete = true;
    return true;
  }
  const qint64 from = upto.toLongLong();
  const qint64 highest =
      connection.scalar(QStringLiteral("SELECT COALESCE(max(rowid), 0) FROM \"%1\"").arg(index.table), {}, &ok)
          .toLongLong();
  if (!ok) return false;
  // The step's rows: `step` rows on from the mark, however far apart their keys lie.
  const QVariant last = connection.scalar(
      QStringLiteral("SELECT rowid FROM \"%1\" WHERE rowid > ? ORDER BY rowid LIMIT 1 OFFSET ?").arg(index.table),
      {from, step - 1}, &ok);
  if (!ok) return false;
  const qint64 to = last.isNull() ? std::max(from, highest) : last.toLongLong();
  if (!connection.execute(QStringLiteral(
                              "INSERT INTO %1 (rowid, %2) SELECT rowid, %2 FROM \"%3\" WHERE rowid > ? AND rowid <= ?")
                              .arg(index.name, index.columns.join(QStringLiteral(", ")), index.table),
                          {from, to}))
    return false;
  if (folds &&
      !connection.execute(QStringLiteral("INSERT OR IGNORE INTO %1 (K) SELECT rowid FROM \"%2\" WHERE rowid > ? AND "
                                         "rowid <= ? AND %3")
                              .arg(foldsTable(index), index.table, holdsFolded(index.columns, QString())),
                          {from, to}))
    return false;
  *complete = to >= highest;
  if (!connection.execute(QStringLiteral("UPDATE TEXTINDEXFILL SET UPTO = ? WHERE NAME = ?"),
                          {*complete ? kFilled : to, index.name}))
    return false;
  if (!transaction.commit()) return false;
  *done = std::min(to, highest);
  *total = highest;
  return true;
}

}  // namespace

const std::vector<TextIndex>& textIndexes() {
  // The case's names, addresses, location and project: what a case is looked for by.
  // The parcel's key, owner, location, permit, notes and history: Quick Locate's boxes.
  static const std::vector<TextIndex> indexes = {
      {QStringLiteral("PBPROJ"),
       QStringLiteral("PBPROJ_TEXT"),
       {"PBLOCN1", "PBSUBDIV", "PBPROJNAME", "PBAPPNAME1", "PBAPPADDR1", "PBOWNRNAME1", "PBOWNRADDR1", "PBPROXYNAME1",
        "PBPROXYADDR1", "PBCONTACTNAME1", "PBCONTACTADDR1"}},
      {QStringLiteral("SBL"), QStringLiteral("SBL_TEXT"), {"SBLF", "ASSOC", "LOCN1", "PERMIT", "NOTES", "HISTORICAL"}},
  };
  return indexes;
}

const TextIndex* textIndexOf(const QString& table, const QString& column) {
  for (const TextIndex& i : textIndexes())
    if (i.table.compare(table, Qt::CaseInsensitive) == 0 && i.columns.contains(column, Qt::CaseInsensitive)) return &i;
  return nullptr;
}

QStringList textIndexStatements(const TextIndex& index, bool filled) {
  const QString columns = index.columns.join(QStringLiteral(", "));
  const QString upto = filledUpTo(index);
  QStringList changed;
  for (const QString& c : index.columns) changed << QStringLiteral("old.%1 IS NOT new.%1").arg(c);
  const QString folds = foldsTable(index);
  return {
      QStringLiteral("CREATE TABLE IF NOT EXISTS TEXTINDEXFILL (NAME TEXT PRIMARY KEY, UPTO INTEGER)"),
      QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (K INTEGER PRIMARY KEY)").arg(folds),
      QStringLiteral("INSERT OR REPLACE INTO TEXTINDEXFILL (NAME, UPTO) VALUES ('%1', %2)")
          .arg(index.name)
          .arg(filled ? kFilled : 0),
      QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS %1 USING fts5(%2, content='%3', tokenize='trigram')")
          .arg(index.name, columns, index.table),
      QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_INSERT AFTER INSERT ON \"%2\" WHEN new.rowid <= %3 BEGIN "
                     "INSERT INTO %1 (rowid, %4) VALUES (new.rowid, %5); "
                     "INSERT OR IGNORE INTO %6 (K) SELECT new.rowid WHERE %7; END")
          .arg(index.name, index.table, upto, columns, joined(index.columns, QStringLiteral("new.")), folds,
               holdsFolded(index.columns, QStringLiteral("new."))),
      QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_DELETE AFTER DELETE ON \"%2\" WHEN old.rowid <= %3 BEGIN "
                     "INSERT INTO %1 (%1, rowid, %4) VALUES ('delete', old.rowid, %5); "
                     "DELETE FROM %6 WHERE K = old.rowid; END")
          .arg(index.name, index.table, upto, columns, joined(index.columns, QStringLiteral("old.")), folds),
      // Rows written again with the same texts (a synchronisation rewrites every parcel)
      // leave the index alone.
      QStringLiteral(
          "CREATE TRIGGER IF NOT EXISTS %1_UPDATE AFTER UPDATE ON \"%2\" WHEN (old.rowid <= %3 OR new.rowid <= %3) "
          "AND (old.rowid IS NOT new.rowid OR %4) BEGIN "
          "INSERT INTO %1 (%1, rowid, %5) SELECT 'delete', old.rowid, %6 WHERE old.rowid <= %3; "
          "INSERT INTO %1 (rowid, %5) SELECT new.rowid, %7 WHERE new.rowid <= %3; "
          "DELETE FROM %8 WHERE K = old.rowid AND old.rowid <= %3; "
          "INSERT OR IGNORE INTO %8 (K) SELECT new.rowid WHERE new.rowid <= %3 AND %9; END")
          .arg(index.name, index.table, upto, changed.join(QStringLiteral(" OR ")), columns,
               joined(index.columns, QStringLiteral("old.")), joined(index.columns, QStringLiteral("new.")), folds,
               holdsFolded(index.columns, QStringLiteral("new."))),
  };
}

bool addTextIndex(Connection& connection, const TextIndex& index) {
  // The parcel file another program owns gets no triggers: that program's writes would
  // run them.
  if (index.table == QLatin1String("SBL") && isForeignParcelFile(connection)) return true;
  if (!hasColumns(connection, index) || indexPresent(connection, index)) return true;
  for (const QString& sql : textIndexStatements(index, false))
    if (!connection.execute(sql)) return false;
  return true;
}

bool addTextIndexFolds(Connection& connection, const TextIndex& index) {
  if (index.table == QLatin1String("SBL") && isForeignParcelFile(connection)) return true;
  if (!hasColumns(connection, index) || !indexPresent(connection, index) || connection.tableExists(foldsTable(index)))
    return true;
  for (const char* trigger : {"_INSERT", "_DELETE", "_UPDATE"})
    if (!connection.execute(QStringLiteral("DROP TRIGGER IF EXISTS \"%1%2\"").arg(index.name, QLatin1String(trigger))))
      return false;
  // The index's statements but the one marking how far it is filled, which stays.
  for (const QString& sql : textIndexStatements(index, false))
    if (!sql.startsWith(QLatin1String("INSERT OR REPLACE INTO TEXTINDEXFILL")) && !connection.execute(sql))
      return false;
  return connection.execute(
      QStringLiteral("INSERT OR IGNORE INTO %1 (K) SELECT rowid FROM \"%2\" WHERE rowid <= %3 AND %4")
          .arg(foldsTable(index), index.table, filledUpTo(index), holdsFolded(index.columns, QString())));
}

bool fillTextIndexes(Connection& connection, const std::function<void(qint64, qint64)>& progress, Error* error) {
  if (error) error->clear();
  if (connection.readOnly() || !connection.tableExists(QStringLiteral("TEXTINDEXFILL"))) return true;
  // Opening a file whose indexes are complete only reads this.
  bool ok = false;
  QSet<QString> unfilled;
  for (const QVariantList& row :
       connection.rows(QStringLiteral("SELECT NAME FROM TEXTINDEXFILL WHERE UPTO IS NOT ?"), {kFilled}, &ok))
    unfilled.insert(row.value(0).toString());
  if (!ok) {
    if (error) *error = connection.lastError();
    return false;
  }
  for (const TextIndex& index : textIndexes()) {
    if (!unfilled.contains(index.name) || !connection.tableExists(index.table)) continue;
    if (connection.tableExists(takeBackLogOf(index.table))) continue;
    qint64 step = 2000;
    // A file indexed before the table of folded letters was kept goes on without it.
    const bool folds = connection.tableExists(foldsTable(index));
    for (bool complete = false; !complete;) {
      QElapsedTimer clock;
      clock.start();
      qint64 done = 0, total = 0;
      if (!fillStep(connection, index, folds, step, &done, &total, &complete)) {
        if (error) *error = connection.lastError();
        return false;
      }
      if (total > 0) {
        if (progress) progress(done, total);
        else if (progressHook()) progressHook()(connection.path(), done, total);
      }
      const qint64 ms = std::max<qint64>(1, clock.elapsed());
      if (!complete) letWaitingWritersIn(ms);
      // The next step as long as this one should have been, growing by at most half:
      // a busy machine slows some steps much more than others.
      step = std::clamp<qint64>(step * kStepMs / ms, 500, std::min<qint64>(step + step / 2, 1000000));
    }
  }
  return true;
}

QStringList textIndexDeferStatements(Connection& connection, const QString& table) {
  QStringList out;
  for (const TextIndex& index : textIndexes())
    if (index.table.compare(table, Qt::CaseInsensitive) == 0 && textIndexReady(connection, index))
      out << QStringLiteral(
                 "UPDATE TEXTINDEXFILL SET UPTO = (SELECT COALESCE(max(rowid), 0) FROM \"%1\") WHERE NAME = '%2'")
                 .arg(index.table, index.name);
  return out;
}

QString takeBackLogOf(const QString& table) { return table.toUpper() + QStringLiteral("_SYNCLOG"); }

bool textIndexReady(Connection& connection, const TextIndex& index) {
  bool ok = false;
  const QVariant upto =
      connection.scalar(QStringLiteral("SELECT UPTO FROM TEXTINDEXFILL WHERE NAME = ?"), {index.name}, &ok);
  connection.setError(Error());
  return ok && !upto.isNull() && upto.toLongLong() == kFilled;
}

bool textIndexUsable(const QString& text) {
  // A trigram index knows texts of three characters or more.
  int characters = 0;
  for (const QChar c : text)
    if (!c.isLowSurrogate() && ++characters >= 3) return true;
  return false;
}

QString textIndexMatch(const QStringList& columns, const QString& text) {
  // One phrase: the text's characters in a row, quotes doubled; nothing in it is an
  // operator, a "%" or "_" included.
  QString phrase = text;
  phrase.replace(u'"', QStringLiteral("\"\""));
  return QStringLiteral("{%1}: \"%2\"").arg(columns.join(u' '), phrase);
}

void setTextIndexProgress(std::function<void(const QString&, qint64, qint64)> progress) {
  progressHook() = std::move(progress);
}

namespace {

// A table's keys in the order of one of its columns, as the last find read them, with
// what tells whether the file has changed since.
struct KeyOrder {
  QString file, table, column;
  qint64 state = -1;
  QVector<qint64> keys;  // shared with the row sets listing them
  qint64 highest = 0;
};

// The orders last read, newest first: two of a file (a find's and a list's, or two
// lists') and one of another (the minutes search's).
std::array<KeyOrder, 3>& keyOrders() {
  static std::array<KeyOrder, 3> orders;
  return orders;
}

// Which state of the file a read transaction of its own sees (fileChangeCounter), and
// the file's name; -1 when it cannot tell.
qint64 fileState(Connection& connection, QString* file) {
  bool ok = false;
  connection.scalar(QStringLiteral("PRAGMA schema_version"), {}, &ok);  // takes the read lock
  sqlite3* handle = detail::sqliteHandle(connection.database());
  const char* name = handle ? sqlite3_db_filename(handle, "main") : nullptr;
  if (!ok || !name || !*name) return -1;
  *file = QString::fromUtf8(name);
  return fileChangeCounter(handle);
}

// The table's keys in the column's order as the file holds them now: those kept when
// the file has not changed since, else read again (and kept only when `keep`: inside a
// transaction of the connection's own the file may not show its changes yet). Null when
// they cannot be read.
const KeyOrder* currentOrder(Connection& connection, const QString& table, const QString& column, bool keep,
                             Error* error) {
  QString file;
  const qint64 state = keep ? fileState(connection, &file) : -1;
  std::array<KeyOrder, 3>& orders = keyOrders();
  if (state >= 0)
    for (const KeyOrder& o : orders)
      if (o.state == state && o.file == file && o.table == table && o.column == column) return &o;
  // Orders of this file read before its last change are of no more use.
  if (state >= 0)
    for (KeyOrder& o : orders)
      if (o.file == file && o.state != state) o = KeyOrder();
  // An empty place takes the new order, else the older of two of this file's (a find's
  // and a list's, or two lists'), else the oldest (another file's: the minutes search's).
  auto place = std::find_if(orders.begin(), orders.end(), [](const KeyOrder& o) { return o.table.isEmpty(); });
  if (place == orders.end()) {
    place = orders.end() - 1;
    int ofFile = 0;
    for (auto o = orders.begin(); o != orders.end(); ++o)
      if (o->file == file && ++ofFile == 2) place = o;
  }
  std::rotate(orders.begin(), place, place + 1);
  KeyOrder& order = orders[0];
  order = KeyOrder();
  reserveTableKeys(connection, table, &order.keys);
  if (!readKeys(connection, QStringLiteral("SELECT rowid FROM \"%1\" ORDER BY %2").arg(table, column), {}, &order.keys,
                error)) {
    order = KeyOrder();
    return nullptr;
  }
  order.highest = order.keys.empty() ? 0 : *std::max_element(order.keys.cbegin(), order.keys.cend());
  order.file = file;
  order.table = table;
  order.column = column;
  order.state = state;
  return &order;
}

// Runs `read` in one read transaction of its own (or the connection's open one), so
// what it reads comes from one state of the file.
template <typename Keys>
IndexedKeys readConsistently(Connection& connection, Keys* keys, Error* error,
                             const std::function<IndexedKeys(bool own, Error*)>& read) {
  Error local;
  if (!error) error = &local;
  error->clear();
  sqlite3* handle = detail::sqliteHandle(connection.database());
  const bool own = handle && sqlite3_get_autocommit(handle);
  if (own && !connection.execute(QStringLiteral("BEGIN"))) {
    *error = connection.lastError();
    return IndexedKeys::Failed;
  }
  IndexedKeys result = read(own, error);
  if (own && !connection.execute(QStringLiteral("COMMIT"))) {
    if (result != IndexedKeys::Failed) *error = connection.lastError();
    connection.execute(QStringLiteral("ROLLBACK"));
    result = IndexedKeys::Failed;
  }
  if (result != IndexedKeys::Read) keys->clear();
  return result;
}

IndexedKeys failed(Connection& connection, Error* error) {
  if (error) *error = connection.lastError();
  return IndexedKeys::Failed;
}

// The keys, ascending, of the rows whose column holds a text of plain ASCII, from the
// index and the table of folded letters only.
IndexedKeys exactKeys(Connection& connection, const TextIndex& index, const QString& column, const QString& text,
                      std::vector<qint64>* keys, Error* error) {
  for (const QChar c : text)
    if (c.unicode() == 0 || c.unicode() >= 0x80) return IndexedKeys::NotIndexed;
  // A file indexed before the table beside it was kept cannot tell its odd rows.
  if (!connection.tableExists(foldsTable(index))) return IndexedKeys::NotIndexed;
  if (!readKeys(connection, QStringLiteral("SELECT rowid FROM %1 WHERE %1 MATCH ?").arg(index.name),
                {textIndexMatch({column}, text)}, keys, error))
    return failed(connection, error);
  if (!std::is_sorted(keys->begin(), keys->end())) std::sort(keys->begin(), keys->end());
  // The rows the index may name wrongly: tested as the plain search does.
  std::vector<qint64> unlike;
  if (!readKeys(connection,
                QStringLiteral("SELECT F.K FROM %1 AS F JOIN \"%2\" AS T ON T.rowid = F.K WHERE NOT (T.%3 LIKE ?%4) "
                               "ORDER BY F.K")
                    .arg(foldsTable(index), index.table, column, QLatin1String(kLikeEscape)),
                {likePattern(text, LikeMatch::Contains)}, &unlike, error))
    return failed(connection, error);
  if (!unlike.empty()) {
    std::vector<qint64> kept;
    kept.reserve(keys->size());
    std::set_difference(keys->begin(), keys->end(), unlike.begin(), unlike.end(), std::back_inserter(kept));
    keys->swap(kept);
  }
  return IndexedKeys::Read;
}

// Puts the keys (ascending) in `ordered` in the order of the column, from the table's
// keys in that order, read again when the file has changed. False when a key is not
// among them.
template <typename Keys>
bool orderKeys(Connection& connection, const QString& table, const QString& column, bool keep,
               const std::vector<qint64>& keys, Keys* ordered, Error* error) {
  ordered->clear();
  const KeyOrder* order = currentOrder(connection, table, column, keep, error);
  if (!order) return false;
  if (keys.empty()) return true;
  ordered->reserve(qsizetype(keys.size()));
  if (keys.front() >= 0 && keys.back() <= order->highest && order->highest < (qint64(1) << 31)) {
    // One bit a key: the walk over a million ordered keys takes a few milliseconds.
    std::vector<quint64> wanted(size_t(order->highest / 64 + 1));
    for (const qint64 k : keys) wanted[size_t(k / 64)] |= quint64(1) << (k % 64);
    for (const qint64 k : order->keys)
      if (k >= 0 && (wanted[size_t(k / 64)] >> (k % 64) & 1)) ordered->push_back(k);
  } else {
    const std::unordered_set<qint64> wanted(keys.begin(), keys.end());
    for (const qint64 k : order->keys)
      if (wanted.count(k)) ordered->push_back(k);
  }
  // Every key was read in the same transaction as the order: one missing is a fault.
  if (size_t(ordered->size()) != keys.size()) {
    ordered->clear();
    return false;
  }
  return true;
}

// ---- "Contains" finds -------------------------------------------------------------

// How one test is answered (see textindex.h).
enum class Way { Memory, Exact, Candidates, Plain };

// Keys read from the index alone beyond this many, or beyond a tenth of the table from
// the second on: the column is read into memory for the next finds, a pass over its
// texts being quicker than reading that many keys.
constexpr size_t kManyKeys = 50000, kManyKeysOfAPart = 5000;

struct HeldTexts {
  QString table, order;
  std::unique_ptr<TextSnapshot> texts;
};

std::vector<HeldTexts>& heldTexts() {
  static std::vector<HeldTexts> held;
  return held;
}

// "TABLE.COLUMN" of the columns to be read into memory at the next find.
QSet<QString>& wantedInMemory() {
  static QSet<QString> wanted;
  return wanted;
}

QString columnName(const QString& table, const QString& column) { return (table + u'.' + column).toUpper(); }

TextSnapshot* textsOf(const QString& table, const QString& order) {
  for (HeldTexts& h : heldTexts())
    if (h.table.compare(table, Qt::CaseInsensitive) == 0 && h.order.compare(order, Qt::CaseInsensitive) == 0)
      return h.texts.get();
  heldTexts().push_back({table, order, std::make_unique<TextSnapshot>(table, order)});
  return heldTexts().back().texts.get();
}

// The index holding every one of the columns, or nullptr.
const TextIndex* indexOfColumns(const QString& table, const QStringList& columns) {
  const TextIndex* index = columns.isEmpty() ? nullptr : textIndexOf(table, columns.first());
  for (const QString& c : columns)
    if (textIndexOf(table, c) != index) return nullptr;
  return index;
}

// A text the index answers alone (with the folds): printable or control ASCII, no NUL.
bool plainAscii(const QString& text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() != 0 && c.unicode() < 0x80; });
}

QString likeAny(const ContainsTest& test, QVariantList* params) {
  QStringList any;
  for (const QString& c : test.columns) {
    any << QStringLiteral("\"%1\" LIKE ?%2").arg(c, QLatin1String(kLikeEscape));
    *params << likePattern(test.text, LikeMatch::Contains);
  }
  return u'(' + any.join(QStringLiteral(" OR ")) + u')';
}

bool isIdentifier(const QString& name) {
  return !name.isEmpty() &&
         std::all_of(name.begin(), name.end(), [](QChar c) { return c.isLetterOrNumber() || c == u'_'; });
}

void unite(std::vector<qint64>* into, const std::vector<qint64>& more) {
  std::vector<qint64> both;
  both.reserve(into->size() + more.size());
  std::set_union(into->begin(), into->end(), more.begin(), more.end(), std::back_inserter(both));
  into->swap(both);
}

void intersect(std::vector<qint64>* into, const std::vector<qint64>& other) {
  std::vector<qint64> both;
  std::set_intersection(into->begin(), into->end(), other.begin(), other.end(), std::back_inserter(both));
  into->swap(both);
}

// The keys, ascending, of the rows passing one test, read through `connection` in the
// way chosen (any but Memory).
bool testKeys(Connection& connection, const QString& table, const ContainsTest& test, Way way, const TextIndex* index,
              std::vector<qint64>* keys, Error* error) {
  keys->clear();
  if (way == Way::Exact) {
    for (const QString& column : test.columns) {
      std::vector<qint64> found;
      if (exactKeys(connection, *index, column, test.text, &found, error) != IndexedKeys::Read) return false;
      if (keys->empty()) keys->swap(found);
      else unite(keys, found);
    }
  } else {
    QVariantList params;
    QString sql = QStringLiteral("SELECT rowid FROM \"%1\" WHERE ").arg(table);
    if (way == Way::Candidates) {
      // The index matches letters of either case in every alphabet, LIKE only A-Z:
      // what it names is tested again.
      sql += QStringLiteral("rowid IN (SELECT rowid FROM %1 WHERE %1 MATCH ?) AND ").arg(index->name);
      params << textIndexMatch(test.columns, test.text);
    }
    sql += likeAny(test, &params);
    if (!readKeys(connection, sql, params, keys, error)) {
      if (error && !*error) *error = connection.lastError();
      return false;
    }
    if (!std::is_sorted(keys->begin(), keys->end())) std::sort(keys->begin(), keys->end());
  }
  const auto aGoodPart = [&] {
    bool ok = false;
    const qint64 rows =
        connection.scalar(QStringLiteral("SELECT max(rowid) FROM %1").arg(quotedName(table)), {}, &ok).toLongLong();
    return ok && qint64(keys->size()) * 10 > rows;
  };
  if (way != Way::Plain && (keys->size() > kManyKeys || (keys->size() > kManyKeysOfAPart && aGoodPart())))
    for (const QString& c : test.columns) wantedInMemory().insert(columnName(table, c));
  return true;
}

bool alsoKeys(Connection& connection, const QString& table, const QString& where, const QVariantList& params,
              std::vector<qint64>* keys, Error* error) {
  if (!readKeys(connection, QStringLiteral("SELECT rowid FROM \"%1\" WHERE %2").arg(table, where), params, keys, error))
    return false;
  if (!std::is_sorted(keys->begin(), keys->end())) std::sort(keys->begin(), keys->end());
  return true;
}

// The find through the texts held in memory, every read made through their own
// connection and checked to come from one state of the file. False when it failed or
// the file kept changing (`error` empty then: the caller reads another way).
template <typename Keys>
bool memoryFind(TextSnapshot& texts, const QString& path, const QString& table, const std::vector<ContainsTest>& tests,
                const std::vector<Way>& ways, const std::vector<const TextIndex*>& indexes, const QString& alsoWhere,
                const QVariantList& alsoParams, Keys* keys, Error* error) {
  for (int attempt = 0; attempt < 3; ++attempt) {
    if (!texts.begin(path, error)) return false;
    Connection& connection = *texts.connection();
    TextSnapshot::Rows rows = texts.all();
    for (size_t i = 0; i < tests.size(); ++i) {
      const ContainsTest& test = tests[i];
      if (ways[i] == Way::Memory) {
        if (test.columns.size() == 1) {
          if (!texts.narrow(test.columns.front(), test.text, &rows, error)) return false;
          continue;
        }
        TextSnapshot::Rows any(rows.size(), 0);
        for (const QString& c : test.columns) {
          TextSnapshot::Rows in = rows;
          if (!texts.narrow(c, test.text, &in, error)) return false;
          for (size_t w = 0; w < any.size(); ++w) any[w] |= in[w];
        }
        rows.swap(any);
        continue;
      }
      std::vector<qint64> found;
      if (!testKeys(connection, table, test, ways[i], indexes[i], &found, error)) return false;
      texts.narrowToKeys(found, &rows);
    }
    if (!alsoWhere.isEmpty()) {
      std::vector<qint64> found;
      if (!alsoKeys(connection, table, alsoWhere, alsoParams, &found, error)) return false;
      texts.narrowToKeys(found, &rows);
    }
    if (texts.unchanged(error)) {
      texts.keys(rows, keys);
      return true;
    }
    if (error && *error) return false;
  }
  return false;
}

// The find of containsKeys, into either kind of key list: the list a row set takes is
// written in place, never copied from another (a million keys are 8 MB).
template <typename Keys>
bool containsKeysInto(Connection& connection, const QString& table, const std::vector<ContainsTest>& tests,
                      const QString& orderColumn, Keys* keys, Error* error, const QString& alsoWhere,
                      const QVariantList& alsoParams) {
  Error local;
  if (!error) error = &local;
  error->clear();
  keys->clear();
  // The texts in memory see only what is committed, and are read in the order of one
  // column: not for a caller inside a transaction of its own, nor a file in memory.
  sqlite3* handle = detail::sqliteHandle(connection.database());
  const QString path = connection.path();
  TextSnapshot* texts = handle && sqlite3_get_autocommit(handle) && isIdentifier(orderColumn) && !path.isEmpty() &&
                                QFileInfo(path).isFile()
                            ? textsOf(table, orderColumn)
                            : nullptr;
  // Columns read into memory beside the work since the last find are taken first.
  const auto wanted = [&table](const QString& column) { return wantedInMemory().contains(columnName(table, column)); };
  bool anyWanted = false;
  for (const ContainsTest& test : tests)
    anyWanted = anyWanted || std::any_of(test.columns.begin(), test.columns.end(), wanted);
  Error ignored;  // a file that cannot be read says so below, read the other way
  if (texts && anyWanted) texts->begin(path, &ignored);
  std::vector<Way> ways;
  std::vector<const TextIndex*> indexes;
  bool inMemory = false;
  for (const ContainsTest& test : tests) {
    const TextIndex* index = indexOfColumns(table, test.columns);
    const bool ready = index && textIndexReady(connection, *index);
    const bool usable = textIndexUsable(test.text);
    bool held = texts != nullptr;
    // The order column's texts are read at once through the key's own index.
    for (const QString& c : test.columns)
      held = held && (texts->holds(c) || c.compare(orderColumn, Qt::CaseInsensitive) == 0);
    Way way = Way::Plain;
    if (texts && (held || !ready || !usable)) way = Way::Memory;
    else if (!ready || !usable) way = Way::Plain;
    else if (plainAscii(test.text) && connection.tableExists(foldsTable(*index))) way = Way::Exact;
    else way = Way::Candidates;
    inMemory = inMemory || way == Way::Memory;
    ways.push_back(way);
    indexes.push_back(index);
  }
  // A column that matched much in a find is read into memory beside the work, for the
  // finds after this one: until it is read they go through the index.
  const auto readWantedLater = [&] {
    if (!texts) return;
    bool watched = false;
    for (const ContainsTest& test : tests)
      for (const QString& c : test.columns)
        if (wanted(c) && !texts->holds(c) && !texts->reading(c) &&
            (watched || (watched = texts->watch(path, &ignored))))
          texts->readLater(c);
  };
  if (inMemory) {
    if (memoryFind(*texts, path, table, tests, ways, indexes, alsoWhere, alsoParams, keys, error)) {
      readWantedLater();
      return true;
    }
    if (*error) return false;
    // A file written to all the while: read from it at one moment instead.
    for (size_t i = 0; i < ways.size(); ++i)
      if (ways[i] == Way::Memory) ways[i] = Way::Plain;
  }
  const IndexedKeys read = readConsistently(connection, keys, error, [&](bool own, Error* e) {
    std::vector<qint64> ascending;
    for (size_t i = 0; i < tests.size(); ++i) {
      std::vector<qint64> found;
      if (!testKeys(connection, table, tests[i], ways[i], indexes[i], &found, e)) return IndexedKeys::Failed;
      if (i == 0) ascending.swap(found);
      else intersect(&ascending, found);
    }
    if (!alsoWhere.isEmpty()) {
      std::vector<qint64> found;
      if (!alsoKeys(connection, table, alsoWhere, alsoParams, &found, e)) return IndexedKeys::Failed;
      if (tests.empty()) ascending.swap(found);
      else intersect(&ascending, found);
    }
    if (!orderKeys(connection, table, orderColumn, own, ascending, keys, e)) {
      if (e && !*e) *e = Error::make(ErrorKind::Sql, QStringLiteral("The rows found are not in the table read again."));
      return IndexedKeys::Failed;
    }
    return IndexedKeys::Read;
  });
  if (read != IndexedKeys::Read) return false;
  readWantedLater();
  return true;
}

}  // namespace

bool containsKeys(Connection& connection, const QString& table, const std::vector<ContainsTest>& tests,
                  const QString& orderColumn, std::vector<qint64>* keys, Error* error, const QString& alsoWhere,
                  const QVariantList& alsoParams) {
  return containsKeysInto(connection, table, tests, orderColumn, keys, error, alsoWhere, alsoParams);
}

std::function<Query::KeysRead(Connection&, QVector<qint64>*, Error*)> containsQueryKeys(
    const QString& table, const std::vector<ContainsTest>& tests, const QString& orderColumn, const QString& alsoWhere,
    const QVariantList& alsoParams) {
  return [=](Connection& connection, QVector<qint64>* keys, Error* error) {
    return containsKeysInto(connection, table, tests, orderColumn, keys, error, alsoWhere, alsoParams)
               ? Query::KeysRead::Read
               : Query::KeysRead::Failed;
  };
}

QString containsCondition(const std::vector<ContainsTest>& tests, QVariantList* params) {
  QStringList all;
  for (const ContainsTest& test : tests) all << likeAny(test, params);
  return all.join(QStringLiteral(" AND "));
}

void dropHeldTexts() {
  heldTexts().clear();
  wantedInMemory().clear();
}

int heldTextColumns(const QString& table, int* waiting, bool* reading) {
  int columns = 0;
  if (waiting) *waiting = 0;
  if (reading) *reading = false;
  for (const HeldTexts& h : heldTexts())
    if (h.table.compare(table, Qt::CaseInsensitive) == 0) {
      columns += h.texts->columnsHeld();
      if (waiting) *waiting += h.texts->columnsWaiting();
      if (reading) *reading = *reading || h.texts->readingAny();
    }
  return columns;
}

IndexedKeys textIndexMatchKeys(Connection& connection, const QString& index, const QString& match, const QString& table,
                               const QString& orderColumn, std::vector<qint64>* keys, Error* error) {
  keys->clear();
  return readConsistently(connection, keys, error, [&](bool own, Error* e) {
    if (!readKeys(connection, QStringLiteral("SELECT rowid FROM %1 WHERE %1 MATCH ?").arg(index), {match}, keys, e))
      return failed(connection, e);
    if (!std::is_sorted(keys->begin(), keys->end())) std::sort(keys->begin(), keys->end());
    std::vector<qint64> ordered;
    if (orderKeys(connection, table, orderColumn, own, *keys, &ordered, e)) {
      keys->swap(ordered);
      return IndexedKeys::Read;
    }
    return *e ? IndexedKeys::Failed : IndexedKeys::NotIndexed;
  });
}

IndexedKeys orderedTableKeys(Connection& connection, const QString& table, const QString& column, QVector<qint64>* keys,
                             Error* error) {
  keys->clear();
  return readConsistently(connection, keys, error, [&](bool own, Error* e) {
    const KeyOrder* order = currentOrder(connection, table, column, own, e);
    if (!order) return IndexedKeys::Failed;
    *keys = order->keys;
    return IndexedKeys::Read;
  });
}

}  // namespace db
