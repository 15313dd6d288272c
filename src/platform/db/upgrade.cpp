#include "platform/db/upgrade.h"

#include "platform/db/connection.h"
#include "platform/db/minutestext.h"
#include "platform/db/parcelsquare.h"
#include "platform/db/schema.h"
#include "platform/db/textindex.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <algorithm>
#include <QSet>

namespace db {

namespace {

std::vector<const Table*> tablesOfFile(const QString& path) {
  const QString name = QFileInfo(path).fileName();
  std::vector<const Table*> out;
  for (const Table& t : allTables())
    if (t.file.compare(name, Qt::CaseInsensitive) == 0) out.push_back(&t);
  return out;
}

bool fail(Connection& connection, Error* error) {
  if (error) *error = connection.lastError();
  return false;
}

// Adds what the file lacks of its tables; the version is checked by the caller.
bool addMissing(Connection& connection, const std::vector<const Table*>& tables) {
  for (const Table* t : tables) {
    if (!connection.tableExists(t->name)) {
      if (!connection.execute(createStatement(*t))) return false;
      for (const Index& i : t->indexes)
        if (!connection.execute(createIndexStatement(i, t->name))) return false;
      continue;
    }
    QSet<QString> present;
    for (const Column& c : connection.columns(t->name)) present.insert(c.name.toUpper());
    if (present.isEmpty()) {
      // Unreadable now: recording the new version would skip its indexes for good.
      if (!connection.lastError())
        connection.setError(
            Error::make(ErrorKind::Sql, QStringLiteral("The columns of %1 cannot be read.").arg(t->name)));
      return false;
    }
    for (const Index& i : t->indexes) {
      // An index over a column the file's layout does not have is not this file's.
      const bool applies = std::all_of(i.columns.begin(), i.columns.end(),
                                       [&](const QString& c) { return present.contains(c.toUpper()); });
      if (applies && !connection.execute(createIndexStatement(i, t->name, true))) return false;
    }
  }
  return true;
}

// Builds the indexes the file's existing tables lack, one transaction each with a pause
// after it. The engine's sorter may use a few threads for it.
bool addMissingIndexesApart(Connection& connection, const std::vector<const Table*>& tables) {
  for (const Table* t : tables) {
    if (!connection.tableExists(t->name)) continue;
    QSet<QString> present;
    for (const Column& c : connection.columns(t->name)) present.insert(c.name.toUpper());
    if (present.isEmpty()) continue;  // the upgrade's transaction says why
    for (const Index& i : t->indexes) {
      const bool applies = std::all_of(i.columns.begin(), i.columns.end(),
                                       [&](const QString& c) { return present.contains(c.toUpper()); });
      if (!applies) continue;
      bool ok = false;
      const QVariant there = connection.scalar(
          QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = ? COLLATE NOCASE"),
          {t->name + u'_' + i.columns.join(u'_')}, &ok);
      if (!ok) return false;
      if (!there.isNull()) continue;
      QElapsedTimer clock;
      clock.start();
      connection.execute(QStringLiteral("PRAGMA threads = 4"));
      const bool made = connection.execute(createIndexStatement(i, t->name, true));
      const Error failure = connection.lastError();
      connection.execute(QStringLiteral("PRAGMA threads = 0"));
      if (!made) {
        connection.setError(failure);
        return false;
      }
      letWaitingWritersIn(clock.elapsed());
    }
  }
  return true;
}

}  // namespace

void letWaitingWritersIn(qint64 stepMs) {
  // The program's own waiters look at the file every millisecond or two; a quarter of
  // the step (at least 10 ms, at most a tenth of a second) lets a writer of another
  // program, or one on a busy machine, in as well.
  QThread::msleep(ulong(std::clamp<qint64>(stepMs / 4, 10, 100)));
}

const std::vector<UpgradeStep>& upgradeSteps() {
  // Version 1 (the indexes the case search and the case reports compare by) needs no
  // step of its own: adding the schema's missing indexes brings it.
  static const std::vector<UpgradeStep> steps = {
      // Version 2: the parcel table's owner, location and permit indexes carry the key.
      // The new ones were added above; the single-column ones they replace would only be
      // kept up to date by every write, so they go.
      {2,
       [](Connection& connection) {
         for (const char* column : {"ASSOC", "LOCN1", "PERMIT"}) {
           const QString replaced = QStringLiteral("SBL_%1").arg(QLatin1String(column));
           bool ok = false;
           const QVariant replacement =
               connection.scalar(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND name = ?"),
                                 {replaced + "_SBLF"}, &ok);
           if (!ok) return false;
           if (!replacement.isNull() &&
               !connection.execute(QStringLiteral("DROP INDEX IF EXISTS \"%1\"").arg(replaced)))
             return false;
         }
         return true;
       }},
      // Version 3: a parcel file gets the spatial index over its parcels' points, empty,
      // with the triggers that keep it in step with every write from then on; the first
      // search fills it.
      {3, [](Connection& connection) { return addParcelIndex(connection); }},
      // Version 4 (the parcel table's index for searches of the notes and history) needs
      // no step of its own either.
      // Version 5: the indexes of the case list's columns come with the missing indexes;
      // the cases and the parcels get the index of their "contains" searches, empty, with
      // its triggers. The open fills it afterwards in short steps (textindex.h).
      {5,
       [](Connection& connection) {
         for (const TextIndex& index : textIndexes())
           if (!addTextIndex(connection, index)) return false;
         return true;
       }},
      // Version 6: a meeting file gets the minutes' decoded text in its present layout,
      // empty; the open decodes the minutes afterwards in short steps (minutestext.h).
      // The "contains" indexes of version 5 get the table of rows with folded letters,
      // which lets a find take its rows from the index alone.
      {6,
       [](Connection& connection) {
         for (const TextIndex& index : textIndexes())
           if (!addTextIndexFolds(connection, index)) return false;
         return addMinutesText(connection);
       }},
  };
  return steps;
}

int fileSchemaVersion(Connection& connection) {
  bool ok = false;
  const QVariant v = connection.scalar(QStringLiteral("PRAGMA user_version"), {}, &ok);
  return ok ? v.toInt() : -1;
}

bool upgradeToSchema(Connection& connection, Error* error) {
  if (error) error->clear();
  const std::vector<const Table*> tables = tablesOfFile(connection.path());
  if (tables.empty() || connection.readOnly()) return true;
  const int before = fileSchemaVersion(connection);
  if (before < 0) return fail(connection, error);
  if (before >= kSchemaVersion) return true;
  const bool ours =
      std::any_of(tables.begin(), tables.end(), [&](const Table* t) { return connection.tableExists(t->name); });
  if (!ours) return true;
  if (!addMissingIndexesApart(connection, tables)) return fail(connection, error);

  Transaction transaction(connection);
  if (!transaction.isActive()) return fail(connection, error);
  // Another workstation may have upgraded the file while this one waited for the lock.
  const int version = fileSchemaVersion(connection);
  if (version < 0) return fail(connection, error);
  if (version >= kSchemaVersion) return true;
  if (!addMissing(connection, tables)) return fail(connection, error);
  for (const UpgradeStep& step : upgradeSteps())
    if (step.version > version && step.version <= kSchemaVersion && !step.apply(connection))
      return fail(connection, error);
  if (!connection.execute(QStringLiteral("PRAGMA user_version=%1").arg(kSchemaVersion))) return fail(connection, error);
  if (!transaction.commit()) return fail(connection, error);
  return true;
}

}  // namespace db
