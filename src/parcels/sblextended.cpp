#include "parcels/sblextended.h"

#include "parcels/mdb.h"
#include "parcels/oldSBL.h"
#include "parcels/rps.h"
#include "parcels/taxroll.h"
#include "parcels/taxrollwait.h"
#include "platform/db/connection.h"
#include "platform/db/textindex.h"
#include "platform/db/upgrade.h"
#include "platform/db/sqltext.h"
#include "platform/db/staging.h"
#include "platform/files/safewrite.h"
#include "common/msgbox.h"
#include "dialogs/TaskFrm.h"
#include "common/mainfrm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <cstdio>
#include <cstring>
#include <functional>

namespace {

const QString kUnknown = QStringLiteral("?");
constexpr int kOlderLayoutFields = 13;

QString nativePath(const QString& path) { return QDir::toNativeSeparators(path); }

// Extended-layout fields, written only where the table has them.
const QString kExtendedSet = QStringLiteral(", CONTACT = ?, MAILING = ?, EASTCOORD = ?, NORTHCOORD = ?");

}  // namespace

void ExtendedParcel::prepare() {
  key = key.left(40).toUpper();
  contact = contact.left(30);
  owner = owner.left(30);
  location = location.left(80);
  east = east.left(20);
  north = north.left(20);
  mailing = mailing.left(80);
  if (owner.isEmpty()) owner = kUnknown;
  if (contact.isEmpty()) contact = kUnknown;
  if (location.isEmpty()) location = kUnknown;
}

// ---------------------------------------------------------------------------------

SblExtendedWriter::SblExtendedWriter() = default;

SblExtendedWriter::~SblExtendedWriter() {
  dropStaged();
  m_find.reset();
  m_insert.reset();
  m_update.reset();
}

bool SblExtendedWriter::open(const QString& parcelFile) {
  db::Error error;
  m_conn = db::Connection::open(parcelFile, &error);
  if (!m_conn) {
    m_error = error.text;
    return false;
  }
  m_fieldCount = int(m_conn->columns(QStringLiteral("SBL")).size());
  if (m_fieldCount == 0) {
    m_error = nativePath(parcelFile) + QStringLiteral(" has no table SBL.");
    m_conn.reset();
    return false;
  }
  const bool extended = m_fieldCount > kOlderLayoutFields;
  const QSqlDatabase database = m_conn->database();
  m_find = std::make_unique<QSqlQuery>(database);
  m_insert = std::make_unique<QSqlQuery>(database);
  m_update = std::make_unique<QSqlQuery>(database);
  m_find->setForwardOnly(true);
  const bool ok =
      m_find->prepare(QStringLiteral("SELECT SBLF FROM SBL WHERE SBLF = ?")) &&
      m_insert->prepare(extended ? QStringLiteral("INSERT INTO SBL (SBLF, ASSOC, LOCN1, CONTACT, MAILING, EASTCOORD, "
                                                  "NORTHCOORD) VALUES (?, ?, ?, ?, ?, ?, ?)")
                                 : QStringLiteral("INSERT INTO SBL (SBLF, ASSOC, LOCN1) VALUES (?, ?, ?)")) &&
      m_update->prepare(QStringLiteral("UPDATE SBL SET SBLF = ?, ASSOC = ?, LOCN1 = ?") +
                        (extended ? kExtendedSet : QString()) + QStringLiteral(" WHERE SBLF = ?"));
  if (!ok) {
    m_error = m_find->lastError().text() + m_insert->lastError().text() + m_update->lastError().text();
    return false;
  }
  return true;
}

bool SblExtendedWriter::exists(const QString& key, bool* ok) {
  m_find->bindValue(0, key.left(40).toUpper());
  if (!m_find->exec()) {
    m_error = m_find->lastError().text();
    if (ok) *ok = false;
    return false;
  }
  const bool found = m_find->next();
  m_find->finish();
  if (ok) *ok = true;
  return found;
}

bool SblExtendedWriter::run(QSqlQuery& q, const ExtendedParcel& p, bool withKey) {
  int i = 0;
  q.bindValue(i++, p.key);
  q.bindValue(i++, p.owner);
  q.bindValue(i++, p.location);
  if (m_fieldCount > kOlderLayoutFields) {
    q.bindValue(i++, p.contact);
    q.bindValue(i++, p.mailing);
    q.bindValue(i++, Val(p.east));
    q.bindValue(i++, Val(p.north));
  }
  if (withKey) q.bindValue(i++, p.key);
  if (!q.exec()) {
    m_error = q.lastError().text();
    return false;
  }
  return true;
}

bool SblExtendedWriter::add(ExtendedParcel p) {
  p.prepare();
  return run(*m_insert, p, false);
}

bool SblExtendedWriter::update(ExtendedParcel p) {
  p.prepare();
  if (!run(*m_update, p, true)) return false;
  if (m_update->numRowsAffected() < 1) {
    m_error = QStringLiteral("The parcel ") + p.key + QStringLiteral(" is no longer in the SBL Repository.");
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------

bool SblExtendedWriter::beginStaging() {
  m_staged = std::make_unique<db::Staging>(
      *m_conn, QStringLiteral("staged_parcels"),
      QStringList{"SBLF", "ASSOC", "LOCN1", "CONTACT", "MAILING", "EASTCOORD", "NORTHCOORD"}, QStringLiteral("SBLF"));
  if (m_staged->begin()) return true;
  m_error = m_staged->error().text;
  m_staged.reset();
  return false;
}

bool SblExtendedWriter::stage(ExtendedParcel p) {
  p.prepare();
  if (m_staged->add({p.key, p.owner, p.location, p.contact, p.mailing, Val(p.east), Val(p.north)})) return true;
  m_error = m_staged->error().text;
  return false;
}

namespace {

// While a synchronisation brings its parcels in, each parcel it changes is noted in
// this table of the parcel file (what the row held before and what it was given), in
// the same short transaction as the change. Dropping the table is the one step that
// makes the whole synchronisation final; until then it can be undone, by the
// workstation itself when a later run fails, or by the next one to find the table
// left behind by a synchronisation that was cut off.
const QString kLog = db::takeBackLogOf(QStringLiteral("SBL"));
const QStringList kLogged = {"SBLF", "ASSOC", "LOCN1", "CONTACT", "MAILING", "EASTCOORD", "NORTHCOORD"};

QStringList writtenColumns(bool extended) { return extended ? kLogged : kLogged.mid(0, 3); }

QStringList prefixed(const QString& prefix, const QStringList& columns) {
  QStringList out;
  for (const QString& c : columns) out << prefix + c;
  return out;
}

// Whether the row `a` holds the values `b` (or, with `same` false, differs in any), texts
// compared as stored: the table's own comparison ignores letter case, a change of case
// is a change all the same.
QString compared(const QString& a, const QStringList& aColumns, const QString& b, const QStringList& bColumns,
                 bool same) {
  QStringList parts;
  for (qsizetype i = 0; i < aColumns.size(); ++i)
    parts << QStringLiteral("%1.%2 IS %3%4.%5 COLLATE BINARY")
                 .arg(a, aColumns[i], same ? QString() : QStringLiteral("NOT "), b, bColumns[i]);
  return QLatin1Char('(') + parts.join(same ? QStringLiteral(" AND ") : QStringLiteral(" OR ")) + QLatin1Char(')');
}

// A run of rows short enough that another workstation's save, waiting for the file
// meanwhile, waits well under a second; the run adapts to the speed of the file. It
// never gets very short: on a busy disk the commit itself takes most of a run's time,
// and a thousand commits would make the whole many times longer.
constexpr qint64 kFirstRun = 2000, kShortestRun = 500, kLongestRun = 10000;
constexpr qint64 kRunMs = 100;

qint64 nextRun(qint64 run, qint64 tookMs) {
  if (tookMs > 2 * kRunMs) return qMax(kShortestRun, run / 2);
  if (tookMs < kRunMs / 2) return qMin(kLongestRun, run * 2);
  return run;
}

// Runs `statements` once for every run of rowids 1..last of a table, each run in a
// transaction of its own, from the top down when `downwards`. The run's first and last
// rowid are the two values of every statement that takes values. `first`, when given,
// is called in each run's transaction before its statements; `progress` (rows done, of
// `last`) after each run, when the file is free again. With `roomyGaps` the file stays
// free between runs long enough for a writer of another program, which looks at a busy
// file far less often than this program's own waiters do.
bool inRuns(db::Connection& c, const QStringList& statements, qint64 last, bool downwards, QString* error,
            const std::function<bool(qint64 lo, qint64 hi)>& first = {},
            const std::function<void(qint64 done, qint64 last)>& progress = {}, bool roomyGaps = false) {
  qint64 run = kFirstRun;
  for (qint64 done = 0; done < last;) {
    const qint64 lo = downwards ? qMax<qint64>(1, last - done - run + 1) : done + 1;
    const qint64 hi = downwards ? last - done : qMin(last, done + run);
    QElapsedTimer took;
    took.start();
    {
      db::Transaction t(c);
      bool ok = t.isActive() && (!first || first(lo, hi));
      for (const QString& sql : statements)
        ok = ok && c.execute(sql, sql.contains(QLatin1Char('?')) ? QVariantList{lo, hi} : QVariantList{});
      if (!ok || !t.commit()) {
        *error = t.isActive() || !t.error().isError() ? c.lastError().text : t.error().text;
        return false;
      }
    }
    done += hi - lo + 1;
    const qint64 tookMs = took.elapsed();
    run = nextRun(run, tookMs);
    if (progress) progress(done, last);
    // The file is free for a moment: a workstation waiting to save gets it now.
    if (roomyGaps) db::letWaitingWritersIn(tookMs);
    else QThread::msleep(2);
  }
  return true;
}

// A parcel a take-back left as another workstation made it, and why.
struct KeptParcel {
  QString key;
  bool added = false;  // added by the synchronisation (else rewritten by it)
  QString changed;     // the columns changed since, "NOTES, PERMIT"
};

// What the person is told at the end of a take-back that kept parcels.
void tellKept(const QList<KeptParcel>& kept) {
  if (kept.isEmpty()) return;
  constexpr int kListed = 20;
  QStringList lines;
  for (qsizetype i = 0; i < kept.size() && i < kListed; ++i) {
    const KeptParcel& k = kept[i];
    lines << k.key +
                 (k.added ? QStringLiteral(": added by the synchronization and kept, because ")
                          : QStringLiteral(": left as it is now, because ")) +
                 k.changed + QStringLiteral(" changed on another workstation since.");
  }
  if (kept.size() > kListed) lines << QStringLiteral("And %1 more parcels.").arg(kept.size() - kListed);
  MsgBox(QStringLiteral("An interrupted synchronization of the SBL Repository has been taken back, except for these "
                        "parcels:") +
             QLatin1Char('\n') + lines.join(QLatin1Char('\n')),
         vb::vbInformation, QStringLiteral(" Synchronize SBL Repository"));
}

// The file's log taken back, run by run, then dropped. A row another workstation has
// changed since the synchronisation wrote it keeps that workstation's change; a parcel
// the synchronisation added stays when any of its columns was changed since (the ones
// the synchronisation wrote, or the others it left at their defaults: notes, a permit,
// flags); `kept` gets those parcels, for the person to be told at the end.
bool undoLogged(db::Connection& c, bool extended, QString* error, QList<KeptParcel>* kept,
                const std::function<void(qint64 done, qint64 last)>& progress = {}) {
  if (!c.tableExists(kLog)) return true;
  bool ok = false;
  const qint64 last = c.scalar(QStringLiteral("SELECT max(rowid) FROM ") + kLog, {}, &ok).toLongLong();
  const auto declared = ok ? c.rows(QStringLiteral("SELECT name, dflt_value FROM pragma_table_info('SBL')"), {}, &ok)
                           : std::vector<QVariantList>();
  if (!ok) {
    *error = c.lastError().text;
    return false;
  }
  const QStringList columns = writtenColumns(extended);
  const QString unchanged =
      compared(QStringLiteral("SBL"), columns, QStringLiteral("l"), prefixed("N_", columns), true);
  // Each column as it was left, and its name when it is not: the written ones against
  // what was written, the others of an added parcel against the table's defaults.
  QStringList asLeft, writtenNames, otherNames;
  const auto check = [](const QString& column, const QString& leftAs, QStringList* names) {
    const QString same = QStringLiteral("SBL.%1 IS %2 COLLATE BINARY").arg(db::quotedName(column), leftAs);
    *names << QStringLiteral("CASE WHEN %1 THEN '' ELSE '%2, ' END")
                  .arg(same, QString(column).replace(u'\'', QStringLiteral("''")));
    return same;
  };
  for (const QString& col : columns) check(col, QStringLiteral("l.N_") + col, &writtenNames);
  for (const QVariantList& column : declared) {
    const QString name = column.value(0).toString();
    if (columns.contains(name, Qt::CaseInsensitive)) continue;
    // The default as the file declares it: what the synchronisation's insert gave the row.
    const QVariant given = column.value(1);
    asLeft << check(name, given.isNull() ? QStringLiteral("NULL") : QStringLiteral("(%1)").arg(given.toString()),
                    &otherNames);
  }
  if (otherNames.isEmpty()) otherNames << QStringLiteral("''");
  const QString untouched = asLeft.isEmpty() ? QStringLiteral("1") : asLeft.join(QStringLiteral(" AND "));
  QStringList sets;
  for (const QString& col : columns) sets << QStringLiteral("%1 = l.O_%1").arg(col);
  const QStringList undo = {
      QStringLiteral("DELETE FROM SBL WHERE rowid IN (SELECT SBL.rowid FROM %1 l JOIN SBL ON SBL.SBLF = l.N_SBLF "
                     "WHERE l.rowid BETWEEN ? AND ? AND l.ADDED = 1 AND %2 AND %3)")
          .arg(kLog, unchanged, untouched),
      QStringLiteral("UPDATE SBL SET %1 FROM %2 l WHERE l.rowid BETWEEN ? AND ? AND l.ADDED = 0 AND "
                     "SBL.SBLF = l.N_SBLF AND %3")
          .arg(sets.join(QStringLiteral(", ")), kLog, unchanged),
      QStringLiteral("DELETE FROM %1 WHERE rowid BETWEEN ? AND ?").arg(kLog),
  };
  // Read in the run's own transaction, just before the run takes back the others.
  const QString keptQuery =
      QStringLiteral(
          "SELECT SBL.SBLF, l.ADDED, rtrim(%1 || CASE WHEN l.ADDED = 1 THEN %2 ELSE '' END, ', ') FROM %3 l "
          "JOIN SBL ON SBL.SBLF = l.N_SBLF WHERE l.rowid BETWEEN ? AND ? AND NOT (%4 AND (l.ADDED = 0 OR %5)) "
          "ORDER BY l.rowid DESC")
          .arg(writtenNames.join(QStringLiteral(" || ")), otherNames.join(QStringLiteral(" || ")), kLog, unchanged,
               untouched);
  QList<KeptParcel> keptHere;
  const auto noteKept = [&](qint64 lo, qint64 hi) {
    bool read = false;
    for (const QVariantList& row : c.rows(keptQuery, {lo, hi}, &read))
      keptHere.prepend({row.value(0).toString(), row.value(1).toInt() == 1, row.value(2).toString()});
    return read;
  };
  // Taken back while the office works: at the first opening after a synchronisation
  // that was cut off, other programs on the file get their turn between the runs.
  const bool done = inRuns(c, undo, last, true, error, noteKept, progress, true);
  // The runs taken back stay so: their parcels are told of even when a later run failed.
  *kept += keptHere;
  if (!done) return false;
  db::Transaction t(c);
  if (!t.isActive() || !c.execute(QStringLiteral("DROP TABLE ") + kLog) || !t.commit()) {
    *error = c.lastError().text;
    return false;
  }
  return true;
}

// Held by the workstation that synchronises a parcel file for as long as it does. The
// system lets go of it when the process ends, however it ends: a log found without it
// is one of a synchronisation that was cut off.
class SyncLock {
 public:
  explicit SyncLock(const QString& parcelFile) {
    m_fd =
        ::open(QFile::encodeName(parcelFile + QStringLiteral(".sync")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    // Where no lock file can be made, no workstation can write the parcel file either
    // (the engine makes its journal beside it).
    m_held = m_fd < 0;
    if (m_fd < 0) return;
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // Held by the open file rather than the process, so that no other opening of the
    // same file in this process can let go of it.
    m_held = ::fcntl(m_fd, F_OFD_SETLK, &lock) == 0;
  }
  ~SyncLock() {
    if (m_fd >= 0) ::close(m_fd);
  }
  SyncLock(const SyncLock&) = delete;
  SyncLock& operator=(const SyncLock&) = delete;
  bool held() const { return m_held; }

 private:
  int m_fd = -1;
  bool m_held = false;
};

}  // namespace

bool UndoInterruptedSynchronisation(db::Connection& connection, QString* error) {
  QString why;
  if (!connection.tableExists(kLog)) return true;
  SyncLock lock(connection.path());
  if (!lock.held()) return true;  // still running on another workstation
  bool extended = false;
  for (const db::Column& c : connection.columns(QStringLiteral("SBL")))
    extended = extended || c.name.compare(QLatin1String("NORTHCOORD"), Qt::CaseInsensitive) == 0;
  // In steps, as the synchronisation itself ran: other workstations go on saving between
  // them, and the window shows how far it has come.
  bool undone = false;
  QList<KeptParcel> kept;
  {
    TaxRollWait wait(QStringLiteral("Taking back an interrupted synchronization.."));
    undone = undoLogged(connection, extended, &why, &kept, [&wait](qint64 done, qint64 last) {
      wait.setBar(TaskFrm::kFullWidth * double(done) / double(last));
    });
  }
  tellKept(kept);
  if (!undone) {
    if (error) *error = why;
    return false;
  }
  // The search index waited for the take-back (see takeBackLogOf): it now gets only the
  // parcels that stay.
  db::fillTextIndexes(connection, {});
  return true;
}

bool SblExtendedWriter::bringInStaged(QString* failedKey) {
  if (!m_staged) {
    m_error = QStringLiteral("Nothing has been gathered.");
    return false;
  }
  const bool extended = m_fieldCount > kOlderLayoutFields;
  SyncLock lock(m_conn->path());
  if (!lock.held()) {
    m_error =
        QStringLiteral("Another workstation is synchronizing the SBL Repository; try again when it has finished.");
    m_staged.reset();
    return false;
  }
  qint64 last = 0;
  QList<KeptParcel> kept;
  const bool undone = undoLogged(*m_conn, extended, &m_error, &kept);
  tellKept(kept);
  if (!undone || !m_staged->sortByKey(&last)) {
    if (m_error.isEmpty()) m_error = m_staged->error().text;
    m_staged.reset();
    return false;
  }
  const QStringList columns = writtenColumns(extended);
  const QString list = columns.join(QStringLiteral(", "));
  const QString s = m_staged->sortedTable() + QStringLiteral(" AS s");
  const QString differs = compared(QStringLiteral("SBL"), columns, QStringLiteral("s"), columns, false);
  const QString inRun = QStringLiteral("s.rowid BETWEEN ? AND ?");
  const QString isNew = QStringLiteral("NOT EXISTS (SELECT 1 FROM SBL WHERE SBL.SBLF = s.SBLF)");
  QStringList sets, ofSbl, ofStaged;
  for (const QString& c : columns) {
    sets << QStringLiteral("%1 = s.%1").arg(c);
    ofSbl << QStringLiteral("SBL.") + c;
    ofStaged << QStringLiteral("s.") + c;
  }
  QStringList logColumns{QStringLiteral("ADDED INTEGER NOT NULL")};
  logColumns << prefixed("O_", kLogged) << prefixed("N_", kLogged);
  // Only parcels that differ from the roll are written (and their index entries moved),
  // new ones in key order: the key index then grows at its end.
  const QStringList bringIn = {
      QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (%2)").arg(kLog, logColumns.join(QStringLiteral(", "))),
      QStringLiteral("INSERT INTO %1 (ADDED, %2, %3) SELECT 0, %4, %5 FROM %6 JOIN SBL ON SBL.SBLF = s.SBLF "
                     "WHERE %7 AND %8")
          .arg(kLog, prefixed("O_", columns).join(", "), prefixed("N_", columns).join(", "), ofSbl.join(", "),
               ofStaged.join(", "), s, inRun, differs),
      QStringLiteral("INSERT INTO %1 (ADDED, %2) SELECT 1, %3 FROM %4 WHERE %5 AND %6")
          .arg(kLog, prefixed("N_", columns).join(", "), ofStaged.join(", "), s, inRun, isNew),
      QStringLiteral("UPDATE SBL SET %1 FROM %2 WHERE %3 AND SBL.SBLF = s.SBLF AND %4")
          .arg(sets.join(QStringLiteral(", ")), s, inRun, differs),
      QStringLiteral("INSERT INTO SBL (%1) SELECT %1 FROM %2 WHERE %3 AND %4 ORDER BY s.rowid")
          .arg(list, s, inRun, isNew),
  };
  // New parcels reach the text index after the bring-in, in short steps of their own:
  // the runs stay as short as they were. Searches go without the index until then.
  bool ok = true;
  if (const QStringList defer = db::textIndexDeferStatements(*m_conn, QStringLiteral("SBL")); !defer.isEmpty()) {
    db::Transaction t(*m_conn);
    ok = t.isActive();
    for (const QString& statement : defer) ok = ok && m_conn->execute(statement);
    ok = ok && t.commit();
    if (!ok) m_error = m_conn->lastError().text;
  }
  ok = ok && inRuns(*m_conn, bringIn, last, false, &m_error);
  if (ok) {
    db::Transaction t(*m_conn);
    ok = t.isActive() && m_conn->execute(QStringLiteral("DROP TABLE IF EXISTS ") + kLog) && t.commit();
    if (!ok) m_error = m_conn->lastError().text;
  }
  if (!ok) {
    QString notUndone;
    kept.clear();
    const bool undone = undoLogged(*m_conn, extended, &notUndone, &kept);
    tellKept(kept);
    if (!undone)
      m_error += QLatin1Char('\n') +
                 QStringLiteral(
                     "The parcels written so far are taken back when the SBL Repository "
                     "is next opened or synchronized: ") +
                 notUndone;
    else if (failedKey) findRefused(failedKey);
  }
  if (ok) db::fillTextIndexes(*m_conn, {});  // stopped by a busy file: the next open goes on with it
  m_staged.reset();
  return ok;
}

// Which parcel the table refused: the same writes one by one, undone again.
void SblExtendedWriter::findRefused(QString* failedKey) {
  const QString setError = m_error;
  db::Transaction probe(*m_conn);
  if (!probe.isActive()) return;
  QSqlQuery read(m_conn->database());
  read.setForwardOnly(true);
  if (!read.exec(
          QStringLiteral("SELECT SBLF, CONTACT, ASSOC, LOCN1, EASTCOORD, NORTHCOORD, MAILING FROM %1 ORDER BY rowid")
              .arg(m_staged->sortedTable())))
    return;
  while (read.next()) {
    ExtendedParcel p;
    QString* fields[] = {&p.key, &p.contact, &p.owner, &p.location, &p.east, &p.north, &p.mailing};
    for (int i = 0; i < 7; ++i) *fields[i] = read.value(i).toString();
    bool written = false;
    const bool found = exists(p.key, &written);
    if (written) written = found ? update(p) : add(p);
    if (!written) {
      *failedKey = p.key;
      return;  // m_error: the database's message for that parcel
    }
  }
  m_error = setError;
}

void SblExtendedWriter::dropStaged() { m_staged.reset(); }

// ---------------------------------------------------------------------------------

bool SBLAddExtended(const QString& key, const QString& contact, const QString& owner, const QString& location,
                    const QString& east, const QString& north, const QString& mailing, const QString&, const QString&,
                    const QString&, const QString&) {
  SblExtendedWriter w;
  if (w.open(parcelDbPath) && w.add({key, contact, owner, location, east, north, mailing})) return true;
  MsgBox(QStringLiteral("The parcel ") + key.left(40).toUpper() + QStringLiteral(" could not be added:") +
             QLatin1Char('\n') + w.lastError(),
         vb::vbCritical, QStringLiteral(" SBL Repository"));
  return false;
}

bool SBLUpdateExtended(const QString& key, const QString& contact, const QString& owner, const QString& location,
                       const QString& east, const QString& north, const QString& mailing, const QString&,
                       const QString&, const QString&, const QString&) {
  // The row is the service's current parcel row, which the caller's SBLExists found.
  ExtendedParcel p{key, contact, owner, location, east, north, mailing};
  p.prepare();
  std::vector<std::pair<QString, QVariant>> values = {{QStringLiteral("SBLF"), p.key},
                                                      {QStringLiteral("ASSOC"), p.owner},
                                                      {QStringLiteral("LOCN1"), p.location}};
  if (sblVersion > kOlderLayoutFields) {
    values.push_back({QStringLiteral("CONTACT"), p.contact});
    values.push_back({QStringLiteral("MAILING"), p.mailing});
    values.push_back({QStringLiteral("EASTCOORD"), Val(p.east)});
    values.push_back({QStringLiteral("NORTHCOORD"), Val(p.north)});
  }
  const bool ok = mdb::instance()->writeFields(values);
  QApplication::processEvents();
  return ok;
}

// ---------------------------------------------------------------------------------

namespace {

bool copyFresh(const QString& from, const QString& to, QString* error) {
  QFile::remove(to);
  QFile::remove(to + QStringLiteral("-journal"));
  QString why;
  if (!files::copyFile(from, to, &why)) {
    *error = QStringLiteral("Cannot copy ") + nativePath(from) + QStringLiteral(" to ") + nativePath(to) +
             QStringLiteral(": ") + why;
    return false;
  }
  QFile::setPermissions(to, QFile::permissions(to) | QFile::WriteOwner | QFile::ReadOwner);
  return true;
}

// POSIX rename replaces the target in one step.
bool renameOver(const QString& from, const QString& to, QString* error) {
  if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) return true;
  *error = QStringLiteral("Cannot rename ") + nativePath(from) + QStringLiteral(" to ") + nativePath(to) +
           QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
  return false;
}

QString text(const QSqlQuery& q, int index) {
  if (index < 0) return QString();  // a field the old table lacks reads as empty
  const QVariant v = q.value(index);
  return v.isNull() ? QString() : v.toString();
}

QString orUnknown(const QString& v) { return v.isEmpty() ? kUnknown : v; }
QString orZero(const QString& v) { return v.isEmpty() ? QStringLiteral("0") : v; }

}  // namespace

bool ReplaceDatabaseFile(const QString& source, const QString& target, QString* error) {
  const QFileInfo info(target);
  const QString temp = target + QStringLiteral(".new");
  if (!copyFresh(source, temp, error)) return false;
  if (info.exists()) {
    const QString backup = info.dir().filePath(info.completeBaseName() + QStringLiteral(".bak"));
    const QString backupTemp = backup + QStringLiteral(".new");
    if (!copyFresh(target, backupTemp, error) || !renameOver(backupTemp, backup, error)) {
      QFile::remove(temp);
      QFile::remove(backupTemp);
      return false;
    }
  }
  if (!renameOver(temp, target, error)) {
    QFile::remove(temp);
    return false;
  }
  QFile::remove(target + QStringLiteral("-journal"));
  return true;
}

bool convertOldSBLtoSBL18() {
  const QString blank = QDir(programFolder).filePath(QStringLiteral("wrk/sbl18.mdb"));
  const QString target = QDir(programFolder).filePath(QStringLiteral("sbl18.mdb"));
  const QString temp = target + QStringLiteral(".new");
  auto failed = [&](const QString& why) {
    QFile::remove(temp);
    QFile::remove(temp + QStringLiteral("-journal"));
    MsgBox(QStringLiteral("The SBL Repository could not be converted:") + QLatin1Char('\n') + why + QLatin1Char('\n') +
               QStringLiteral("Nothing has been changed."),
           vb::vbCritical, QStringLiteral(" Convert SBL Repository"));
    return false;
  };
  if (!QFileInfo(blank).isFile())
    return failed(QStringLiteral("The blank parcel database ") + nativePath(blank) + QStringLiteral(" is missing."));
  QString why;
  if (!copyFresh(blank, temp, &why)) return failed(why);

  {
    db::Error error;
    auto source = db::Connection::open(parcelDbPath, &error);
    if (!source) return failed(error.text);
    auto dest = db::Connection::open(temp, &error);
    if (!dest) return failed(error.text);
    bool ok = false;
    const int rows = source->scalar(QStringLiteral("SELECT COUNT(*) FROM SBL"), {}, &ok).toInt();
    if (!ok) return failed(source->lastError().text);

    if (rows > 0) {
      const double step = rows == 1 ? 4360.0 : 4360.0 / rows;
      TaxRollWait wait(QStringLiteral("Converting SBL info.."));
      db::Transaction transaction(*dest);
      if (!transaction.isActive()) return failed(transaction.error().text);
      QSqlQuery read(source->database());
      read.setForwardOnly(true);
      QSqlQuery insert(dest->database());
      if (!read.exec(QStringLiteral("SELECT * FROM SBL"))) return failed(read.lastError().text());
      if (!insert.prepare(QStringLiteral(
              "INSERT INTO SBL (SBLF, ASSOC, LOCN1, OTHER, FAILED, VIOL, PERMIT, CITY, STATE, ZIP, HISTORICAL, "
              "NOTES, GISLINK, CONTACT, MAILING, EASTCOORD, NORTHCOORD) "
              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")))
        return failed(insert.lastError().text());
      const QSqlRecord rec = read.record();
      auto col = [&](const char* name) { return rec.indexOf(QString::fromLatin1(name)); };
      const int cSblf = col("SBLF"), cAssoc = col("ASSOC"), cLocn = col("LOCN1"), cOther = col("OTHER"),
                cFailed = col("FAILED"), cViol = col("VIOL"), cPermit = col("PERMIT"), cCity = col("CITY"),
                cState = col("STATE"), cZip = col("ZIP"), cHist = col("HISTORICAL"), cNotes = col("NOTES");
      int done = 0;
      while (read.next()) {
        const QString assoc = text(read, cAssoc).left(30);
        const QString locn = text(read, cLocn).left(80);
        const QVariantList values = {text(read, cSblf).left(40),
                                     orUnknown(assoc),
                                     orUnknown(locn),
                                     orZero(text(read, cOther)),
                                     orZero(text(read, cFailed)),
                                     orZero(text(read, cViol)),
                                     text(read, cPermit),
                                     text(read, cCity),
                                     text(read, cState),
                                     text(read, cZip),
                                     text(read, cHist),
                                     text(read, cNotes),
                                     QString(),
                                     orUnknown(assoc),
                                     locn,
                                     0.0,
                                     0.0};
        for (int i = 0; i < values.size(); ++i) insert.bindValue(i, values[i]);
        if (!insert.exec())
          return failed(QStringLiteral("Parcel ") + text(read, cSblf) + QStringLiteral(": ") +
                        insert.lastError().text());
        ++done;
        wait.setBar(done * step);
      }
      if (read.lastError().isValid()) return failed(read.lastError().text());
      read.finish();
      if (!transaction.commit()) return failed(transaction.error().text);
    }
  }
  if (!renameOver(temp, target, &why)) return failed(why);
  return true;
}

// ---------------------------------------------------------------------------------

void SynchronizeSBLRepository() {
  if (AdminOnlyRefused(QStringLiteral("synchronize the SBL Repository"))) return;
  mdb::instance();  // the service's (re)load sets sblVersion from the open table
  if (sblVersion >= 18) {
    rps::instance()->syncSBL();
    return;
  }
  if (shareSiblingParcels) {
    // The shared file belongs to the sibling suite, which reads it in the older layout.
    MsgBox(QStringLiteral("Your SBL Repository is shared with Tamro and cannot be converted here.") +
               QLatin1Char('\n') + QStringLiteral("Nothing has been converted or synchronized."),
           vb::vbExclamation, QStringLiteral(" Synchronize SBL Repository"));
    return;
  }
  oldSBL::instance()->exec();
  if (dialogAnswer) return;
  if (!convertOldSBLtoSBL18()) return;
  mdb::unload();
  QApplication::processEvents();

  const QString converted = QDir(programFolder).filePath(QStringLiteral("sbl18.mdb"));
  QString why;
  if (!ReplaceDatabaseFile(converted, QDir(programFolder).filePath(QStringLiteral("sbl.mdb")), &why) ||
      !ReplaceDatabaseFile(converted, QDir(dataFolder).filePath(QStringLiteral("sbl.mdb")), &why)) {
    MsgBox(QStringLiteral("The converted SBL Repository could not be put in place:") + QLatin1Char('\n') + why,
           vb::vbCritical, QStringLiteral(" Synchronize SBL Repository"));
    return;
  }
  QApplication::processEvents();
  mdb::instance();
  if (sblVersion < 18) {
    MsgBox(QStringLiteral("The SBL Repository in use (") + nativePath(parcelDbPath) +
               QStringLiteral(") still has the older layout; it has not been synchronized."),
           vb::vbExclamation, QStringLiteral(" Synchronize SBL Repository"));
    return;
  }
  rps::instance()->syncSBL();
}
