#include "platform/db/parcelsquare.h"

#include "platform/db/connection.h"

#include <QFileInfo>
#include <QMutex>
#include <QSet>
#include <QStringList>
#include <cmath>

namespace db {

namespace {

// The R*Tree's entries are numbered by SBL_GEOKEY, one number per parcel key: the
// rowids of SBL itself are not promised to survive a VACUUM (the backup runs one), and
// the triggers must find a parcel's entry again by its key without scanning the tree.
const QString kTree = QStringLiteral("SBL_RTREE");
const QString kKeys = QStringLiteral("SBL_GEOKEY");
const QStringList kTriggers = {QStringLiteral("SBL_RTREE_INSERT"), QStringLiteral("SBL_RTREE_DELETE"),
                               QStringLiteral("SBL_RTREE_UPDATE")};

// A parcel has a point when both coordinates are numbers above 0. A text another
// program stored there never passes the range test either (text sorts above numbers).
QString hasPoint(const QString& row) {
  return QStringLiteral("typeof(%1.EASTCOORD) IN ('integer','real') AND %1.EASTCOORD > 0 AND "
                        "typeof(%1.NORTHCOORD) IN ('integer','real') AND %1.NORTHCOORD > 0")
      .arg(row);
}

QString removeEntry(const QString& row) {
  return QStringLiteral("DELETE FROM SBL_RTREE WHERE id = (SELECT id FROM SBL_GEOKEY WHERE SBLF = %1.SBLF); "
                        "DELETE FROM SBL_GEOKEY WHERE SBLF = %1.SBLF; ")
      .arg(row);
}

QString addEntry(const QString& row) {
  return QStringLiteral("INSERT INTO SBL_GEOKEY (SBLF) SELECT %1.SBLF WHERE %2; "
                        "INSERT INTO SBL_RTREE (id, minE, maxE, minN, maxN, SBLF) "
                        "SELECT id, %1.EASTCOORD, %1.EASTCOORD, %1.NORTHCOORD, %1.NORTHCOORD, %1.SBLF "
                        "FROM SBL_GEOKEY WHERE SBLF = %1.SBLF AND %2; ")
      .arg(row, hasPoint(row));
}

QStringList createStatements() {
  return {
      QStringLiteral("CREATE TABLE SBL_GEOKEY (id INTEGER PRIMARY KEY, SBLF VARCHAR(40) COLLATE NOCASE NOT NULL UNIQUE)"),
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
      QStringLiteral("INSERT INTO SBL_GEOKEY (SBLF) SELECT s.SBLF FROM SBL s WHERE ") + hasPoint("s"),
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
  const QVariant n = c.scalar(QStringLiteral("SELECT count(*) FROM sqlite_master WHERE "
                                             "(type = 'table' AND name IN ('SBL_RTREE', 'SBL_GEOKEY')) OR "
                                             "(type = 'trigger' AND tbl_name = 'SBL' AND name IN "
                                             "('SBL_RTREE_INSERT', 'SBL_RTREE_DELETE', 'SBL_RTREE_UPDATE'))"),
                              {}, &ok);
  return ok && n.toInt() == 5;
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
  if (c.readOnly() || isForeign(c) || !c.tableExists(QStringLiteral("SBL")) || !hasCoordinates(c) ||
      hasParcelIndex(c))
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
    // search of a run slow.
    bool ok1 = false, ok2 = false;
    const qint64 keys = c.scalar(QStringLiteral("SELECT count(*) FROM SBL_GEOKEY"), {}, &ok1).toLongLong();
    const qint64 entries = c.scalar(QStringLiteral("SELECT count(*) FROM SBL_RTREE"), {}, &ok2).toLongLong();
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
  return QStringLiteral("SELECT %1 FROM SBL WHERE (NORTHCOORD > 0 AND EASTCOORD > 0) AND "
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
  return QStringLiteral("SELECT s.SBLF, s.CONTACT, s.MAILING, s.LOCN1, s.GISLINK "
                        "FROM SBL_RTREE r CROSS JOIN SBL_GEOKEY g ON g.id = r.id CROSS JOIN SBL s ON s.SBLF = g.SBLF "
                        "WHERE r.maxE >= ? AND r.minE <= ? AND r.maxN >= ? AND r.minN <= ? "
                        "AND (s.NORTHCOORD > 0 AND s.EASTCOORD > 0) AND "
                        "((s.NORTHCOORD > ? AND s.NORTHCOORD < ?) AND (s.EASTCOORD > ? AND s.EASTCOORD < ?)) "
                        "ORDER BY s.SBLF");
}

QVariantList indexedSquareParams(const Square& q) {
  const double west = q.east - q.half, east = q.east + q.half, south = q.north - q.half, north = q.north + q.half;
  return QVariantList{west - slack(west), east + slack(east), south - slack(south), north + slack(north)} +
         plainSquareParams(q);
}

std::vector<QVariantList> parcelsInSquare(Connection& c, const Square& square, bool useIndex, bool* ok) {
  if (useIndex && hasParcelIndex(c)) return c.rows(indexedSquareSql(), indexedSquareParams(square), ok);
  return c.rows(plainSquareSql(), plainSquareParams(square), ok);
}

}  // namespace db
