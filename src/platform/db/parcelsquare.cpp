#include "platform/db/parcelsquare.h"

#include "platform/db/connection.h"
#include "platform/db/keyread.h"
#include "platform/db/sqlquery.h"

#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QStringList>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <sqlite3.h>

namespace db {

namespace {

// The R*Tree's entries are numbered by SBL_GEOKEY, one number per parcel key: the
// rowids of SBL itself are not promised to survive a VACUUM (the backup runs one), and
// the triggers must find a parcel's entry again by its key without scanning the tree.
// Beside the key it keeps the parcel's rowid as a hint (SROW): a search reaches the
// row straight through it instead of through the key's index (a third of a wide
// search's time went there), and checks every row so reached against the key; a hint
// gone stale (a VACUUM, a copy restored, an older program's fill) is noticed there and
// mended.
const QString kTree = QStringLiteral("SBL_RTREE");
const QString kKeys = QStringLiteral("SBL_GEOKEY");
const QStringList kTriggers = {QStringLiteral("SBL_RTREE_INSERT"), QStringLiteral("SBL_RTREE_DELETE"),
                               QStringLiteral("SBL_RTREE_UPDATE")};

// A parcel has a point when both coordinates are numbers above 0. A text another
// program stored there never passes the range test either (text sorts above numbers).
QString hasPoint(const QString& row) {
  return QStringLiteral(
             "typeof(%1.EASTCOORD) IN ('integer','real') AND %1.EASTCOORD > 0 AND "
             "typeof(%1.NORTHCOORD) IN ('integer','real') AND %1.NORTHCOORD > 0")
      .arg(row);
}

QString removeEntry(const QString& row) {
  return QStringLiteral(
             "DELETE FROM SBL_RTREE WHERE id = (SELECT id FROM SBL_GEOKEY WHERE SBLF = %1.SBLF); "
             "DELETE FROM SBL_GEOKEY WHERE SBLF = %1.SBLF; ")
      .arg(row);
}

QString addEntry(const QString& row) {
  return QStringLiteral(
             "INSERT INTO SBL_GEOKEY (SBLF, SROW) SELECT %1.SBLF, %1.rowid WHERE %2; "
             "INSERT INTO SBL_RTREE (id, minE, maxE, minN, maxN, SBLF) "
             "SELECT id, %1.EASTCOORD, %1.EASTCOORD, %1.NORTHCOORD, %1.NORTHCOORD, %1.SBLF "
             "FROM SBL_GEOKEY WHERE SBLF = %1.SBLF AND %2; ")
      .arg(row, hasPoint(row));
}

QStringList createStatements() {
  return {
      QStringLiteral(
          "CREATE TABLE SBL_GEOKEY (id INTEGER PRIMARY KEY, SBLF VARCHAR(40) COLLATE NOCASE NOT NULL UNIQUE, "
          "SROW INTEGER)"),
      QStringLiteral("CREATE VIRTUAL TABLE SBL_RTREE USING rtree(id, minE, maxE, minN, maxN, +SBLF)"),
      QStringLiteral("CREATE TRIGGER SBL_RTREE_INSERT AFTER INSERT ON SBL BEGIN ") + addEntry("NEW") + "END",
      QStringLiteral("CREATE TRIGGER SBL_RTREE_DELETE AFTER DELETE ON SBL BEGIN ") + removeEntry("OLD") + "END",
      // A rewrite that leaves key and point as they were (a new owner from the tax roll)
      // leaves the tree alone.
      QStringLiteral("CREATE TRIGGER SBL_RTREE_UPDATE AFTER UPDATE OF SBLF, EASTCOORD, NORTHCOORD ON SBL "
                     "WHEN OLD.SBLF IS NOT NEW.SBLF COLLATE BINARY OR OLD.EASTCOORD IS NOT NEW.EASTCOORD OR "
                     "OLD.NORTHCOORD IS NOT NEW.NORTHCOORD BEGIN ") +
          removeEntry("OLD") + addEntry("NEW") + "END",
  };
}

// Made by the first fill: an index the upgrade added empty, to which the triggers then
// added only the parcels written since, lacks it and is filled whole by the next search.
const QString kFilled = QStringLiteral("SBL_GEOFILLED");

QStringList fillStatements() {
  return {
      QStringLiteral("CREATE TABLE IF NOT EXISTS SBL_GEOFILLED (SINCE TEXT)"),
      QStringLiteral("DELETE FROM SBL_RTREE"),
      QStringLiteral("DELETE FROM SBL_GEOKEY"),
      QStringLiteral("INSERT INTO SBL_GEOKEY (SBLF, SROW) SELECT s.SBLF, s.rowid FROM SBL s WHERE ") + hasPoint("s"),
      QStringLiteral("INSERT INTO SBL_RTREE (id, minE, maxE, minN, maxN, SBLF) "
                     "SELECT g.id, s.EASTCOORD, s.EASTCOORD, s.NORTHCOORD, s.NORTHCOORD, s.SBLF "
                     "FROM SBL_GEOKEY g JOIN SBL s ON s.SBLF = g.SBLF"),
  };
}

QStringList dropStatements() {
  QStringList out;
  for (const QString& t : kTriggers) out << QStringLiteral("DROP TRIGGER IF EXISTS ") + t;
  out << QStringLiteral("DROP TABLE IF EXISTS SBL_RTREE") << QStringLiteral("DROP TABLE IF EXISTS SBL_GEOKEY")
      << QStringLiteral("DROP TABLE IF EXISTS SBL_GEOFILLED");
  return out;
}

}  // namespace

namespace {

bool runAll(Connection& c, const QStringList& statements, Error* error) {
  for (const QString& sql : statements)
    if (!c.execute(sql)) {
      if (error) *error = c.lastError();
      return false;
    }
  return true;
}

bool hasCoordinates(Connection& c) {
  bool east = false, north = false;
  for (const Column& col : c.columns(QStringLiteral("SBL"))) {
    east = east || col.name.compare(QLatin1String("EASTCOORD"), Qt::CaseInsensitive) == 0;
    north = north || col.name.compare(QLatin1String("NORTHCOORD"), Qt::CaseInsensitive) == 0;
  }
  return east && north;
}

QMutex checkedLock;
QSet<QString>& checkedFiles() {
  static QSet<QString> files;
  return files;
}
QString& foreignFile() {
  static QString path;
  return path;
}

bool isForeign(const Connection& c) {
  QString foreign;
  {
    QMutexLocker lock(&checkedLock);
    foreign = foreignFile();
  }
  if (foreign.isEmpty()) return false;
  const QFileInfo a(c.path()), b(foreign);
  const QString ca = a.canonicalFilePath(), cb = b.canonicalFilePath();
  return !ca.isEmpty() && !cb.isEmpty() ? ca == cb : a.absoluteFilePath() == b.absoluteFilePath();
}

// The R*Tree keeps 32-bit floats, rounded outwards; a point's box may therefore reach a
// little past the stored double. The candidates are taken from a slightly larger square
// and the stored doubles decide.
double slack(double v) { return 1.0 + std::fabs(v) * 1e-6; }

}  // namespace

bool hasParcelIndex(Connection& c) {
  bool ok = false;
  // An index made before the numbering kept the rows' hints counts as missing: it is
  // made again whole, triggers and all.
  const QVariant n =
      c.scalar(QStringLiteral("SELECT (SELECT count(*) FROM sqlite_master WHERE "
                              "(type = 'table' AND name IN ('SBL_RTREE', 'SBL_GEOKEY')) OR "
                              "(type = 'trigger' AND tbl_name = 'SBL' AND name IN "
                              "('SBL_RTREE_INSERT', 'SBL_RTREE_DELETE', 'SBL_RTREE_UPDATE'))) + "
                              "(SELECT count(*) FROM pragma_table_info('SBL_GEOKEY') WHERE name = 'SROW')"),
               {}, &ok);
  return ok && n.toInt() == 6;
}

bool dropParcelIndex(Connection& c) {
  Transaction t(c);
  if (!t.isActive()) return false;
  if (!runAll(c, dropStatements(), nullptr)) return false;
  return t.commit();
}

QStringList parcelIndexStatements() { return createStatements(); }

bool isForeignParcelFile(const Connection& connection) { return isForeign(connection); }

void setForeignParcelFile(const QString& path) {
  QMutexLocker lock(&checkedLock);
  foreignFile() = path;
}

bool addParcelIndex(Connection& c, Error* error) {
  if (error) error->clear();
  if (c.readOnly() || isForeign(c) || !c.tableExists(QStringLiteral("SBL")) || !hasCoordinates(c) || hasParcelIndex(c))
    return true;
  Transaction t(c);
  if (!t.isActive()) {
    if (error) *error = t.error();
    return false;
  }
  if (!runAll(c, dropStatements(), error) || !runAll(c, createStatements(), error)) return false;
  if (!t.commit()) {
    if (error) *error = t.error();
    return false;
  }
  return true;
}

void forgetParcelIndexChecks() {
  QMutexLocker lock(&checkedLock);
  checkedFiles().clear();
}

bool ensureParcelIndex(Connection& c, Error* error) {
  if (c.readOnly()) {
    if (error) *error = Error::make(ErrorKind::ReadOnly, c.path() + QStringLiteral(" is read-only."));
    return false;
  }
  if (isForeign(c)) {
    if (error) *error = Error::make(ErrorKind::ReadOnly, c.path() + QStringLiteral(" belongs to another program."));
    return false;
  }
  if (!hasCoordinates(c)) {
    if (error) *error = Error::make(ErrorKind::UnknownField, QStringLiteral("The parcel table has no coordinates."));
    return false;
  }
  const bool present = hasParcelIndex(c);
  {
    QMutexLocker lock(&checkedLock);
    if (present && checkedFiles().contains(c.path())) return true;
  }
  bool fill = !present;
  if (present) {
    // The triggers live in the file, so every writer keeps the numbering and the tree in
    // step with the parcels once the index has been filled; what can go wrong is the
    // tree losing entries behind their back, or an index the upgrade made empty that was
    // never filled. Both show without reading every parcel, which would make the first
    // search of a run slow. The tree's entries are counted in its table of rowids, one
    // row per entry: counting through the tree itself walks every node, which alone
    // took longer than a search.
    bool ok1 = false, ok2 = false;
    const qint64 keys = c.scalar(QStringLiteral("SELECT count(*) FROM SBL_GEOKEY"), {}, &ok1).toLongLong();
    const qint64 entries = c.scalar(QStringLiteral("SELECT count(*) FROM SBL_RTREE_rowid"), {}, &ok2).toLongLong();
    if (!ok1 || !ok2) {
      if (error) *error = c.lastError();
      return false;
    }
    fill = keys != entries || !c.tableExists(kFilled);
  }
  if (fill) {
    Transaction t(c);
    if (!t.isActive()) {
      if (error) *error = t.error();
      return false;
    }
    // A half-made index (a table without its triggers, say) is made again whole.
    if (!present && !(runAll(c, dropStatements(), error) && runAll(c, createStatements(), error))) return false;
    if (!runAll(c, fillStatements(), error) || !t.commit()) {
      if (error && !error->isError()) *error = t.error();
      return false;
    }
  }
  QMutexLocker lock(&checkedLock);
  checkedFiles().insert(c.path());
  return true;
}

QString plainSquareSql() {
  return QStringLiteral(
             "SELECT %1 FROM SBL WHERE (NORTHCOORD > 0 AND EASTCOORD > 0) AND "
             "((NORTHCOORD > ? AND NORTHCOORD < ?) AND (EASTCOORD > ? AND EASTCOORD < ?)) "
             "ORDER BY SBLF")
      .arg(QLatin1String(kSquareColumns));
}

QVariantList plainSquareParams(const Square& q) {
  return {q.north - q.half, q.north + q.half, q.east - q.half, q.east + q.half};
}

QString indexedSquareSql() {
  // The tree gives the candidates, joined to SBL by key (CROSS JOIN keeps that order of
  // the join); the exact test on the stored doubles decides. The key is taken from the
  // numbering table rather than the tree's own copy: reading an R*Tree's extra column
  // costs a look-up of its own.
  return QStringLiteral(
      "SELECT s.SBLF, s.CONTACT, s.MAILING, s.LOCN1, s.GISLINK "
      "FROM SBL_RTREE r CROSS JOIN SBL_GEOKEY g ON g.id = r.id CROSS JOIN SBL s ON s.SBLF = g.SBLF "
      "WHERE r.maxE >= ? AND r.minE <= ? AND r.maxN >= ? AND r.minN <= ? "
      "AND (s.NORTHCOORD > 0 AND s.EASTCOORD > 0) AND "
      "((s.NORTHCOORD > ? AND s.NORTHCOORD < ?) AND (s.EASTCOORD > ? AND s.EASTCOORD < ?)) "
      "ORDER BY s.SBLF");
}

namespace {

QVariantList treeBoxParams(const Square& q) {
  const double west = q.east - q.half, east = q.east + q.half, south = q.north - q.half, north = q.north + q.half;
  return {west - slack(west), east + slack(east), south - slack(south), north + slack(north)};
}

// A column as the Qt driver hands it out, so that callers see the same values whichever
// way the rows were read.
QVariant valueOf(sqlite3_stmt* statement, int column) {
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER: return qint64(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT: return sqlite3_column_double(statement, column);
    case SQLITE_NULL: return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB: {
      const char* data = static_cast<const char*>(sqlite3_column_blob(statement, column));
      return QByteArray(data, sqlite3_column_bytes(statement, column));
    }
    default: {
      const char* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
      return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
    }
  }
}

enum class HintedRead { Done, StaleHint, Failed };

// The parcels inside the square through the tree and the rows' hints, in key order as
// the NOCASE collation orders them (the keys are unique under it). Read straight through
// SQLite's statement interface and sorted here, without the driver's per-row work or
// the engine's sorter, which copies every column of every row. StaleHint when a
// candidate's hint did not reach the row of its key; nothing is returned then.
HintedRead readHinted(Connection& c, const Square& square, std::vector<QVariantList>* out) {
  struct Found {
    QByteArray key;
    QVariantList row;
  };
  std::vector<Found> found;
  bool stale = false;
  Error error;
  const bool ok = forEachRow(
      c, hintedSquareSql(), hintedSquareParams(square),
      [&](sqlite3_stmt* statement) {
        const char* key = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        const int keySize = sqlite3_column_bytes(statement, 0);
        const char* reached = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
        const int reachedSize = sqlite3_column_bytes(statement, 1);
        if (!key || !reached || keySize != reachedSize || std::memcmp(key, reached, size_t(keySize)) != 0) {
          stale = true;
          return false;
        }
        if (sqlite3_column_int(statement, 6) != 1) return true;
        QVariantList row;
        row.reserve(5);
        for (int i = 1; i <= 5; ++i) row << valueOf(statement, i);
        found.push_back({QByteArray(key, keySize), std::move(row)});
        return true;
      },
      &error);
  if (!ok) {
    c.setError(error);
    return HintedRead::Failed;
  }
  if (stale) return HintedRead::StaleHint;
  std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
    const int common = int(std::min(a.key.size(), b.key.size()));
    const int order = sqlite3_strnicmp(a.key.constData(), b.key.constData(), common);
    return order != 0 ? order < 0 : a.key.size() < b.key.size();
  });
  out->clear();
  out->reserve(found.size());
  for (Found& f : found) out->push_back(std::move(f.row));
  return HintedRead::Done;
}

// Points every hint at its key's row again, in one short transaction. An entry whose key
// is no parcel any more (written behind the triggers' back) goes: no search could give it.
bool mendHints(Connection& c) {
  Transaction t(c);
  return t.isActive() &&
         c.execute(
             QStringLiteral("UPDATE SBL_GEOKEY SET SROW = (SELECT s.rowid FROM SBL s WHERE s.SBLF = SBL_GEOKEY.SBLF) "
                            "WHERE SROW IS NOT (SELECT s.rowid FROM SBL s WHERE s.SBLF = SBL_GEOKEY.SBLF)")) &&
         c.execute(
             QStringLiteral("DELETE FROM SBL_RTREE WHERE id IN (SELECT id FROM SBL_GEOKEY WHERE SROW IS NULL)")) &&
         c.execute(QStringLiteral("DELETE FROM SBL_GEOKEY WHERE SROW IS NULL")) && t.commit();
}

}  // namespace

QString hintedSquareSql() {
  return QStringLiteral(
      "SELECT g.SBLF, s.SBLF, s.CONTACT, s.MAILING, s.LOCN1, s.GISLINK, "
      "(s.NORTHCOORD > 0 AND s.EASTCOORD > 0) AND "
      "((s.NORTHCOORD > ? AND s.NORTHCOORD < ?) AND (s.EASTCOORD > ? AND s.EASTCOORD < ?)) "
      "FROM SBL_RTREE r CROSS JOIN SBL_GEOKEY g ON g.id = r.id LEFT JOIN SBL s ON s.rowid = g.SROW "
      "WHERE r.maxE >= ? AND r.minE <= ? AND r.maxN >= ? AND r.minN <= ?");
}

QVariantList indexedSquareParams(const Square& q) { return treeBoxParams(q) + plainSquareParams(q); }

QVariantList hintedSquareParams(const Square& q) { return plainSquareParams(q) + treeBoxParams(q); }

std::vector<QVariantList> parcelsInSquare(Connection& c, const Square& square, bool useIndex, bool* ok) {
  if (!useIndex || !hasParcelIndex(c)) return c.rows(plainSquareSql(), plainSquareParams(square), ok);
  if (sqlite3* handle = detail::sqliteHandle(c.database())) {
    // A wide square's parcels lie scattered over the file, a page or so each: with the
    // engine's small default cache every search read them all again from the file. This
    // one holds what a few wide searches read (memory is taken only as used); a larger
    // one cost more to drop each time another workstation wrote to the file.
    sqlite3_exec(handle, "PRAGMA cache_size = -16384", nullptr, nullptr, nullptr);
    std::vector<QVariantList> out;
    switch (readHinted(c, square, &out)) {
      case HintedRead::Done:
        if (ok) *ok = true;
        return out;
      case HintedRead::Failed:
        if (ok) *ok = false;
        return {};
      case HintedRead::StaleHint:
        // This search goes by the keys; the next one finds the hints right again. A file
        // that cannot be written to just now keeps going by the keys until it can.
        mendHints(c);
        break;
    }
  }
  return c.rows(indexedSquareSql(), indexedSquareParams(square), ok);
}

}  // namespace db
