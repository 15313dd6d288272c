#include "platform/db/textindex.h"

#include "platform/db/connection.h"
#include "platform/db/parcelsquare.h"

#include <QElapsedTimer>
#include <algorithm>
#include <QFileInfo>
#include <QSet>
#include <limits>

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
bool fillStep(Connection& connection, const TextIndex& index, qint64 step, qint64* done, qint64* total, bool* complete) {
  Transaction transaction(connection);
  if (!transaction.isActive()) return false;
  bool ok = false;
  const QVariant upto = connection.scalar(QStringLiteral("SELECT UPTO FROM TEXTINDEXFILL WHERE NAME = ?"), {index.name}, &ok);
  if (!ok) return false;
  if (upto.isNull() || upto.toLongLong() == kFilled) {
    *complete = true;
    return true;
  }
  const qint64 from = upto.toLongLong();
  const qint64 highest =
      connection.scalar(QStringLiteral("SELECT COALESCE(max(rowid), 0) FROM \"%1\"").arg(index.table), {}, &ok).toLongLong();
  if (!ok) return false;
  // The step's rows: `step` rows on from the mark, however far apart their keys lie.
  const QVariant last = connection.scalar(
      QStringLiteral("SELECT rowid FROM \"%1\" WHERE rowid > ? ORDER BY rowid LIMIT 1 OFFSET ?").arg(index.table),
      {from, step - 1}, &ok);
  if (!ok) return false;
  const qint64 to = last.isNull() ? std::max(from, highest) : last.toLongLong();
  if (!connection.execute(QStringLiteral("INSERT INTO %1 (rowid, %2) SELECT rowid, %2 FROM \"%3\" WHERE rowid > ? AND rowid <= ?")
                              .arg(index.name, index.columns.join(QStringLiteral(", ")), index.table),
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
      {QStringLiteral("PBPROJ"), QStringLiteral("PBPROJ_TEXT"),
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
  return {
      QStringLiteral("CREATE TABLE IF NOT EXISTS TEXTINDEXFILL (NAME TEXT PRIMARY KEY, UPTO INTEGER)"),
      QStringLiteral("INSERT OR REPLACE INTO TEXTINDEXFILL (NAME, UPTO) VALUES ('%1', %2)")
          .arg(index.name)
          .arg(filled ? kFilled : 0),
      QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS %1 USING fts5(%2, content='%3', tokenize='trigram')")
          .arg(index.name, columns, index.table),
      QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_INSERT AFTER INSERT ON \"%2\" WHEN new.rowid <= %3 BEGIN "
                     "INSERT INTO %1 (rowid, %4) VALUES (new.rowid, %5); END")
          .arg(index.name, index.table, upto, columns, joined(index.columns, QStringLiteral("new."))),
      QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_DELETE AFTER DELETE ON \"%2\" WHEN old.rowid <= %3 BEGIN "
                     "INSERT INTO %1 (%1, rowid, %4) VALUES ('delete', old.rowid, %5); END")
          .arg(index.name, index.table, upto, columns, joined(index.columns, QStringLiteral("old."))),
      // Rows written again with the same texts (a synchronisation rewrites every parcel)
      // leave the index alone.
      QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1_UPDATE AFTER UPDATE ON \"%2\" WHEN (old.rowid <= %3 OR new.rowid <= %3) "
                     "AND (old.rowid IS NOT new.rowid OR %4) BEGIN "
                     "INSERT INTO %1 (%1, rowid, %5) SELECT 'delete', old.rowid, %6 WHERE old.rowid <= %3; "
                     "INSERT INTO %1 (rowid, %5) SELECT new.rowid, %7 WHERE new.rowid <= %3; END")
          .arg(index.name, index.table, upto, changed.join(QStringLiteral(" OR ")), columns,
               joined(index.columns, QStringLiteral("old.")), joined(index.columns, QStringLiteral("new."))),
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

bool fillTextIndexes(Connection& connection, const std::function<void(qint64, qint64)>& progress, Error* error) {
  if (error) error->clear();
  if (connection.readOnly() || !connection.tableExists(QStringLiteral("TEXTINDEXFILL"))) return true;
  // Opening a file whose indexes are complete only reads this.
  bool ok = false;
  QSet<QString> unfilled;
  for (const QVariantList& row : connection.rows(QStringLiteral("SELECT NAME FROM TEXTINDEXFILL WHERE UPTO IS NOT ?"), {kFilled}, &ok))
    unfilled.insert(row.value(0).toString());
  if (!ok) {
    if (error) *error = connection.lastError();
    return false;
  }
  for (const TextIndex& index : textIndexes()) {
    if (!unfilled.contains(index.name) || !connection.tableExists(index.table)) continue;
    qint64 step = 2000;
    for (bool complete = false; !complete;) {
      QElapsedTimer clock;
      clock.start();
      qint64 done = 0, total = 0;
      if (!fillStep(connection, index, step, &done, &total, &complete)) {
        if (error) *error = connection.lastError();
        return false;
      }
      if (total > 0) {
        if (progress) progress(done, total);
        else if (progressHook()) progressHook()(connection.path(), done, total);
      }
      const qint64 ms = std::max<qint64>(1, clock.elapsed());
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
      out << QStringLiteral("UPDATE TEXTINDEXFILL SET UPTO = (SELECT COALESCE(max(rowid), 0) FROM \"%1\") WHERE NAME = '%2'")
                 .arg(index.table, index.name);
  return out;
}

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

QString textIndexCondition(Connection& connection, const QString& table, const QStringList& columns, const QString& text,
                           QVariantList* params, const QString& qualifier) {
  const TextIndex* index = columns.isEmpty() ? nullptr : textIndexOf(table, columns.first());
  for (const QString& c : columns)
    if (textIndexOf(table, c) != index) index = nullptr;
  if (!index || !textIndexUsable(text) || !textIndexReady(connection, *index)) return {};
  // The index matches letters of either case in every alphabet, LIKE only A-Z: what it
  // names is tested by the plain search beside it.
  *params << textIndexMatch(columns, text);
  return QStringLiteral("%1rowid IN (SELECT rowid FROM %2 WHERE %2 MATCH ?)")
      .arg(qualifier.isEmpty() ? QString() : qualifier + QLatin1Char('.'), index->name);
}

QString textIndexCondition(Connection& connection, const QString& table, const QString& column, const QString& text,
                           QVariantList* params, const QString& qualifier) {
  return textIndexCondition(connection, table, QStringList{column}, text, params, qualifier);
}

bool textIndexExact(const QString& text) {
  if (!textIndexUsable(text)) return false;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    if (u < 0x20 || u > 0x7E) return false;
    switch (u | 0x20) {
      case 'i':
      case 'k':
      case 's':
        return false;
      default:
        break;
    }
  }
  return true;
}

QString textIndexExactKeys(Connection& connection, const QString& table, const QStringList& columns,
                           const QString& text, QVariantList* params) {
  if (!textIndexExact(text)) return {};
  const TextIndex* index = columns.isEmpty() ? nullptr : textIndexOf(table, columns.first());
  for (const QString& c : columns)
    if (textIndexOf(table, c) != index) index = nullptr;
  if (!index || !textIndexReady(connection, *index)) return {};
  *params << textIndexMatch(columns, text);
  return QStringLiteral("SELECT rowid FROM %1 WHERE %1 MATCH ?").arg(index->name);
}

void setTextIndexProgress(std::function<void(const QString&, qint64, qint64)> progress) {
  progressHook() = std::move(progress);
}

}  // namespace db
