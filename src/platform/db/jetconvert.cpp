/*
 * Turns the program's Access files into SQLite files of the same name and keeps the originals in
 * jet-originals/. convertFiles tries the folders, takes the folder lock, finishes what an earlier
 * start left, then runs a Converter on each file; the Converter pulls tables, columns, counts and
 * rows from a RowSource, and convertValue fits each value to its column. What is refused or
 * altered is collected in the FileResult and ends up in the summary. The new file is built and its
 * rows counted before the original moves. The names left in jet-originals/ tell a later start how
 * far a stopped one came, so the moves in Converter::run and the cases in finishUnfinishedLocked
 * must change together.
 */
#include "platform/db/jetconvert.h"

#include "platform/db/connection.h"
#include "platform/db/money.h"
#include "platform/db/values.h"
#include "platform/db/sqltext.h"
#include "platform/files/safewrite.h"

#include <QCryptographicHash>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLockFile>
#include <QLocale>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace db::jet {

namespace {

// One date-and-time form for both of mdb-json's date options, so that every date comes
// in whole and in one shape whatever format the column had in Access.
constexpr const char* kJsonDateFormat = "%Y-%m-%d %H:%M:%S";
constexpr const char* kSummaryFile = "conversion-summary.txt";

// missingTools looks for each of these before a conversion starts; a tool that MdbToolsSource
// begins to use has to be added here too, or its absence shows only half-way through a file.
const char* const kTools[] = {"mdb-tables", "mdb-schema", "mdb-json", "mdb-count"};

// Used to put one line of a tool's error output into a message; empty when the text holds nothing
// but blanks.
QString firstLine(const QByteArray& text) {
  for (const QByteArray& line : text.split('\n'))
    if (!line.trimmed().isEmpty()) return QString::fromUtf8(line.trimmed());
  return QString();
}

// The files of the program and the tables each holds; sbl18.mdb is the parcel file of
// the extended layout.
std::vector<const Table*> tablesOfFile(const QString& fileName) {
  // An empty answer means that the program does not know the file, which findJetFiles and
  // Converter::run both rely on. The extra name is tried only when no table claims it, and it
  // stands for the single table SBL.
  std::vector<const Table*> tables;
  for (const Table& t : allTables())
    if (t.file.compare(fileName, Qt::CaseInsensitive) == 0) tables.push_back(&t);
  if (tables.empty() && fileName.compare(QLatin1String("sbl18.mdb"), Qt::CaseInsensitive) == 0)
    tables.push_back(findTable(QStringLiteral("SBL")));
  return tables;
}

// Texts for messages, key labels and text columns. Null, arrays and objects have no text of their
// own, so they are printed as the one element of an array and the brackets are cut off: null
// becomes "[null]" and then "null".
QString jsonText(const QJsonValue& v) {
  switch (v.type()) {
    case QJsonValue::String: return v.toString();
    case QJsonValue::Double: return toText(v.toDouble());
    case QJsonValue::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default: return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact)).mid(1).chopped(1);
  }
}

// Gives "1 row", but "0 rows" and "2 rows".
QString counted(qsizetype n, const char* thing) {
  return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(thing)).arg(n == 1 ? "" : "s");
}

// The kinds whose values must pass wholeRange. A kind added here needs its limits there, else it
// gets those of a Long.
bool isWhole(Kind k) { return k == Kind::Byte || k == Kind::Integer || k == Kind::Long || k == Kind::Counter; }

// Lets a conversion refuse in one return statement. The null it gives looks like a null that was
// read, so a caller tells the two apart by whether the problem text is empty.
QVariant refuse(QString* problem, const QString& why) {
  if (problem) *problem = why;
  return QVariant();
}

// A value through the data layer's own conversion; its refusal becomes the problem.
QVariant stored(const Column& target, const QVariant& value, QString* problem) {
  // `problem` must not be null here. A refusal gives null and a problem; a cut text gives the
  // shortened value and a problem, so a problem alone does not mean that nothing is stored. The
  // cut is noticed by length: seven characters in and five out of a column five wide is reported
  // with the whole text as it was.
  Error e;
  QVariant v = toStored(target, value, &e);
  if (e.isError()) return refuse(problem, e.text);
  if (target.kind == Kind::Text && value.typeId() == QMetaType::QString &&
      v.toString().size() < value.toString().size())
    *problem = QStringLiteral("cut to %1 characters (was \"%2\")").arg(target.width).arg(value.toString());
  return v;
}

// A file that cannot be read gives an empty hash, and an empty hash never counts as equal. Two
// unreadable files therefore do not pass as the same, which matters because callers delete one of
// the two on a yes.
bool sameFileContents(const QString& a, const QString& b) {
  auto hash = [](const QString& path) {
    QFile f(path);
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!f.open(QIODevice::ReadOnly) || !h.addData(&f)) return QByteArray();
    return h.result();
  };
  const QByteArray ha = hash(a);
  return !ha.isEmpty() && ha == hash(b) && QFileInfo(a).size() == QFileInfo(b).size();
}

// For an original kept as jet-originals/a.mdb, the finished new file waits as a.mdb.converted and
// the note of where it belongs is a.mdb.converted.target. The search for "*.converted" does not
// match the note, because the note's name ends differently.
constexpr const char* kReadySuffix = ".converted";
constexpr const char* kTargetSuffix = ".converted.target";
constexpr const char* kLockFile = ".jet-conversion.lock";
// A lock whose file has not been touched for this long belongs to a start that ended
// without removing it (on another workstation, where its process cannot be looked up).
constexpr int kStaleLockMs = 60000;
// Must stay well below kStaleLockMs: at 10 seconds against 60, several touches in a row can fail
// or come late before another workstation takes the lock for abandoned.
constexpr int kLockTouchMs = 10000;

// A name in jet-originals/ that nothing holds yet: an earlier original is never replaced,
// nor one whose converted file waits beside it.
QString freeNameIn(const QString& folder, const QString& fileName) {
  // With a.mdb taken, the next tries are "a (2).mdb", "a (3).mdb" and so on.
  // finishUnfinishedLocked strips just this " (n)" form to get back to the file's own name, so the
  // two must agree.
  const QDir dir(folder);
  QString candidate = dir.filePath(fileName);
  const QFileInfo info(fileName);
  for (int n = 2; QFileInfo::exists(candidate) || QFileInfo::exists(candidate + kReadySuffix); ++n)
    candidate = dir.filePath(QStringLiteral("%1 (%2).%3").arg(info.completeBaseName()).arg(n).arg(info.suffix()));
  return candidate;
}

// The 16 bytes include the zero that ends the header, hence the explicit length: without it the
// comparison text would stop at 15 bytes and never equal the 16 read.
bool isSQLiteFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) && f.read(16) == QByteArray("SQLite format 3\0", 16);
}

// Moves a file whole: a rename where both places lie on one disk, else a copy under a
// name of its own beside the target that is compared before it takes the target's name
// and the source goes. The target never exists half-written.
bool moveWhole(const QString& from, const QString& to, QString* error) {
  // QFile::rename does not replace an existing file, so a file already at `to` makes both this try
  // and the later rename of the copy fail, and it is left as it was. On every failure `from` is
  // still there.
  if (QFile::rename(from, to)) return true;
  // The random part keeps two copies apart, and the leading dot with ".copying" is the pattern by
  // which finishUnfinishedLocked sweeps away copies left in jet-originals/.
  const QString copy = QFileInfo(to).dir().filePath(
      QStringLiteral(".%1.%2.copying")
          .arg(QFileInfo(to).fileName(), QUuid::createUuid().toString(QUuid::Id128).left(8)));
  QString why;
  // The order counts: the copy is compared before it gets the target's name, and the source is
  // removed only after that.
  if (!files::copyFile(from, copy, &why) || !sameFileContents(from, copy) || !QFile::rename(copy, to)) {
    QFile::remove(copy);
    *error = QStringLiteral("%1 could not be copied to %2")
                 .arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to));
    if (!why.isEmpty()) *error += QStringLiteral(": ") + why;
    return false;
  }
  // The source would not go, so the new file is removed again; otherwise the same data would stand
  // in two places and a caller could not tell which one counts.
  if (!QFile::remove(from)) {
    QFile::remove(to);
    *error =
        QStringLiteral("%1 could not be moved to %2").arg(QDir::toNativeSeparators(from), QDir::toNativeSeparators(to));
    return false;
  }
  return true;
}

// Takes the name of the waiting converted file, not of the original: a.mdb.converted leads to
// a.mdb.converted.target. Empty when the note is missing or cannot be read, and the caller then
// works the place out from the name.
QString readTarget(const QString& ready) {
  QFile f(QString(ready).chopped(int(qstrlen(kReadySuffix))) + kTargetSuffix);
  return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
}

// The counterpart of readTarget, but it takes the original's name without ".converted". The path
// should be absolute, since a later start reads it, perhaps from another working folder.
bool writeTarget(const QString& original, const QString& target, QString* why) {
  return files::writeFile(original + kTargetSuffix, target.toUtf8(), why);
}

// A summary that cannot be written does not fail the conversion: `written` simply stays as it was.
// The blank line added at the end parts one run's entry from the next.
void appendToSummary(const QString& originals, const QString& text, QString* written = nullptr) {
  if (!QDir().mkpath(originals)) return;
  const QString path = QDir(originals).filePath(QLatin1String(kSummaryFile));
  if (files::appendFile(path, text.toUtf8() + "\n\n") && written) *written = path;
}

// The data folder's conversion lock, held for a whole conversion. Its file is touched
// while it is held, so that another workstation can tell a running conversion from the
// lock of a start that ended without removing it.
class FolderLock {
 public:
  explicit FolderLock(const QString& dataFolder) : m_lock(conversionLockPath(dataFolder)) {
    m_lock.setStaleLockTime(kStaleLockMs);
  }
  // Without the lock no thread was started, and joining a thread that never ran would throw.
  ~FolderLock() {
    if (!m_held) return;
    {
      // The flag is set under the mutex so that the thread cannot check it, miss the wake-up and
      // then sleep for another whole interval.
      std::lock_guard<std::mutex> guard(m_mutex);
      m_stop = true;
    }
    m_wake.notify_all();
    // The thread must have ended before the lock goes: it opens the lock file for reading and
    // writing, which would create the file anew after unlock() had removed it.
    m_toucher.join();
    m_lock.unlock();
  }
  // False (with `holder` telling who has it) while another start holds it.
  bool tryLock(int waitMs, QString* holder, QString* failure) {
    // Three outcomes: true with the lock held, false with `holder` filled when someone else has
    // it, false with `failure` filled when the lock file cannot be made. Callers wait on the
    // second and give up on the third, so `failure` should be empty on entry.
    if (!m_lock.tryLock(waitMs)) {
      if (m_lock.error() != QLockFile::LockFailedError) {
        *failure =
            QStringLiteral("The conversion lock %1 cannot be made.").arg(QDir::toNativeSeparators(m_lock.fileName()));
        return false;
      }
      // The holder's details may be unreadable, for instance when the file goes away in that
      // moment; the text then names no workstation.
      qint64 pid = 0;
      QString host, application;
      *holder = m_lock.getLockInfo(&pid, &host, &application)
                    ? QStringLiteral("another start of the program (workstation %1, process %2)").arg(host).arg(pid)
                    : QStringLiteral("another start of the program");
      return false;
    }
    m_held = true;
    // wait_for gives false when the interval passes without a stop, which is the moment to touch
    // the file, and true once m_stop is set, which ends the loop. The destructor relies on m_held
    // being set whenever this thread exists.
    m_toucher = std::thread([this] {
      std::unique_lock<std::mutex> guard(m_mutex);
      while (!m_wake.wait_for(guard, std::chrono::milliseconds(kLockTouchMs), [this] { return m_stop; })) {
        QFile file(m_lock.fileName());
        if (file.open(QIODevice::ReadWrite))
          file.setFileTime(QDateTime::currentDateTimeUtc(), QFileDevice::FileModificationTime);
      }
    });
    return true;
  }

 private:
  QLockFile m_lock;
  bool m_held = false;
  std::thread m_toucher;
  std::mutex m_mutex;
  std::condition_variable m_wake;
  bool m_stop = false;
};

// The conversions of the data folder that stopped half-way, finished; the lock is held.
QStringList finishUnfinishedLocked(const QString& dataFolder) {
  // One line for each converted file found waiting, whatever became of it. The caller must hold
  // the FolderLock: without it the files swept below could belong to a conversion that is still
  // running.
  QStringList lines;
  const QDir originals(originalsFolder(dataFolder));
  if (!originals.exists()) return lines;
  // Files being built when a start ended: nothing refers to them.
  for (const QString& name : originals.entryList(
           {QStringLiteral(".*.converting"), QStringLiteral(".*.converting-journal"), QStringLiteral(".*.copying")},
           QDir::Files | QDir::Hidden))
    QFile::remove(originals.filePath(name));
  // A waiting ".converted" file is the sign of a stopped conversion, because Converter::run gives
  // that name only to a file whose rows have been checked. What now stands at the target decides
  // between completing it, taking it back and leaving it.
  for (const QString& name : originals.entryList({QStringLiteral("*") + kReadySuffix}, QDir::Files, QDir::Name)) {
    const QString ready = originals.filePath(name);
    const QString original = QString(ready).chopped(int(qstrlen(kReadySuffix)));
    // The note matters for a file outside the data folder, such as a parcel file kept elsewhere;
    // the name alone would put that one into the data folder.
    QString target = readTarget(ready);
    if (target.isEmpty()) {
      // A file of the data folder: its name without the " (2)" that kept an earlier original.
      static const QRegularExpression numbered(QStringLiteral(R"( \(\d+\)(\.[^.]*)$)"));
      // For example, "a (2).mdb" becomes "a.mdb" in the data folder.
      target = QDir(dataFolder).filePath(QFileInfo(original).fileName().replace(numbered, QStringLiteral("\\1")));
    }
    const QString shown = QDir::toNativeSeparators(target);
    QString error;
    if (!QFileInfo::exists(target)) {
      // Stopped after the original moved: the checked file takes its place.
      if (moveWhole(ready, target, &error)) {
        // The note goes only after the move has worked. When the move fails, the note and the
        // waiting file both stay, so the next start can try again.
        QFile::remove(original + kTargetSuffix);
        lines << QStringLiteral("%1: a conversion that was stopped half-way is completed; the original is kept as %2")
                     .arg(shown, QDir::toNativeSeparators(original));
      } else {
        lines << QStringLiteral(
                     "%1: a conversion that was stopped half-way cannot be completed (%2); the converted "
                     "file is %3 and the original %4")
                     .arg(shown, error, QDir::toNativeSeparators(ready), QDir::toNativeSeparators(original));
      }
    } else if (isAccessFile(target)) {
      // Stopped before the original moved: the file is offered again as it was. A copy of
      // it made on the way to another disk goes too.
      QFile::remove(ready);
      // The note goes with its converted file. The kept original is deleted only when it equals
      // the file still in place byte for byte; one that differs is left alone.
      QFile::remove(original + kTargetSuffix);
      if (QFileInfo::exists(original) && sameFileContents(original, target)) QFile::remove(original);
      lines << QStringLiteral("%1: a conversion that was stopped half-way is taken back; the file is as it was")
                   .arg(shown);
    } else {
      // The target is there and is no Access file, so neither side can be dropped without perhaps
      // losing data: the waiting file, its note and the original all stay.
      lines << QStringLiteral(
                   "%1: a conversion that was stopped half-way found the file already replaced; the "
                   "converted file is kept as %2")
                   .arg(shown, QDir::toNativeSeparators(ready));
    }
  }
  // The summary gets an entry only when something was found, so an ordinary start adds nothing to
  // it.
  if (!lines.isEmpty())
    appendToSummary(originals.path(),
                    QStringLiteral("Unfinished conversion in %1, %2\n")
                            .arg(QDir::toNativeSeparators(dataFolder),
                                 QDateTime::currentDateTime().toString(QLatin1String(kDateTimeFormat))) +
                        lines.join(QLatin1Char('\n')));
  return lines;
}

// Converts one file, for one call of run(). The outcome goes into the FileResult: either
// `converted` is set or `failure` holds the reason. m_temp and m_short carry state from step to
// step, so an object must not be used for a second file.
class Converter {
 public:
  Converter(FileResult& result, RowSource& source, const QString& originals, const Cancelled& cancelled)
      : m_result(result), m_source(source), m_originals(originals), m_cancelled(cancelled) {}

  // Everything is first read and checked, then built under a temporary name in one transaction,
  // then counted, and only then are files moved. Until the original moves, a failure or a cancel
  // needs no more than the removal of the temporary file, which fail() does.
  void run(const std::function<void(const QString&)>& onTable) {
    const QFileInfo info(m_result.path);
    const std::vector<const Table*> targets = tablesOfFile(info.fileName());
    if (targets.empty()) return fail(QStringLiteral("The file is not one of the program's data files."));

    QStringList names;
    QString error;
    std::vector<std::vector<SourceColumn>> columns;
    if (!m_source.tables(&names, &error)) return unreadable(error);
    // A damaged file can list no table, or not all of them, without any error: such a
    // file is not taken for an empty one.
    QStringList missing;
    // Every table the program expects in this file has to be listed; a single missing one stops
    // the conversion. Tables beyond those are no obstacle and go to reportUnknown later.
    for (const Table* t : targets)
      if (std::none_of(names.begin(), names.end(),
                       [&](const QString& n) { return n.compare(t->name, Qt::CaseInsensitive) == 0; }))
        missing << t->name;
    if (!missing.isEmpty()) {
      // Shows at most ten of the names found, so that a file with hundreds of tables does not
      // flood the message.
      const QString lists = names.isEmpty()     ? QStringLiteral("no table at all")
                            : names.size() > 10 ? names.mid(0, 10).join(QLatin1String(", ")) + QStringLiteral(", ...")
                                                : names.join(QLatin1String(", "));
      return unreadable(QStringLiteral("the program's table %1 is not in it (mdb-tables lists %2)")
                            .arg(missing.join(QLatin1String(", ")), lists));
    }
    // `columns` runs parallel to `names`: columns[i] belongs to names[i], and the loops below
    // depend on it. Reading all of it now means that a table without a readable layout stops the
    // work before anything is built.
    for (const QString& name : names) {
      columns.emplace_back();
      if (!m_source.columns(name, &columns.back(), &error)) return unreadable(error);
      if (stopped()) return cancel();
    }

    QDir().mkpath(m_originals);
    // The leading dot and ".converting" are the pattern that finishUnfinishedLocked deletes after
    // a stopped start. From here on fail() has a file to remove, so every early return has to go
    // through it.
    m_temp = QDir(m_originals)
                 .filePath(QStringLiteral(".%1.%2.converting")
                               .arg(info.fileName(), QUuid::createUuid().toString(QUuid::Id128).left(8)));
    // Stays null unless the file's table SBL lacks the column CONTACT. That missing column is the
    // one sign by which the older layout is known.
    const Table* sbl13 = nullptr;
    for (qsizetype i = 0; i < names.size(); ++i)
      if (names[i].compare(QLatin1String("SBL"), Qt::CaseInsensitive) == 0 &&
          std::none_of(columns[i].begin(), columns[i].end(), [](const SourceColumn& c) {
            return c.name.compare(QLatin1String("CONTACT"), Qt::CaseInsensitive) == 0;
          }))
        sbl13 = findTable(QStringLiteral("SBL13"));
    if (!buildBlankDatabase(m_temp, targets, &error)) return fail(error);

    bool ok = true;
    // Qt knows connections by name for the whole program, so a name used twice would replace a
    // connection still in use.
    const QString connection = QStringLiteral("jet-convert-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
      // The block ends before removeDatabase() below: the QSqlDatabase and its queries must be
      // gone by then, or Qt warns that the connection is still in use and leaves them unusable.
      QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
      database.setDatabaseName(m_temp);
      if (!database.open()) {
        ok = false;
        error = database.lastError().text();
      }
      // The parcel file keeps the older layout it had: the program offers the extended
      // one itself.
      if (ok && sbl13) {
        // The blank file came with the extended SBL; it is dropped while still empty and made
        // again from the SBL13 columns under the name SBL.
        QSqlQuery q(database);
        ok = q.exec(QStringLiteral("DROP TABLE SBL")) && createTable(database, *sbl13, &error, QStringLiteral("SBL"));
        if (!ok && error.isEmpty()) error = q.lastError().text();
      }
      // One transaction for all tables: SQLite would otherwise write to disk for each row, and a
      // failure in a late table would leave the earlier ones stored.
      if (ok && !database.transaction()) {
        ok = false;
        error = database.lastError().text();
      }
      for (qsizetype i = 0; ok && i < names.size(); ++i) {
        if (onTable) onTable(names[i]);
        // Null when the program has no table of that name in this file; such a table is still read
        // and counted, but not copied.
        const Table* target = nullptr;
        for (const Table* t : targets)
          if (t->name.compare(names[i], Qt::CaseInsensitive) == 0) target = t;
        // The columns come from SBL13 where the older layout was found, while the rows go into the
        // table named SBL, hence two separate arguments to copyTable.
        const Table* layout = sbl13 && target && target->name == QLatin1String("SBL") ? sbl13 : target;
        ok = target ? copyTable(database, names[i], columns[i], *layout, target->name, &error)
                    : reportUnknown(names[i], columns[i], &error);
        // Ends the loop with no error text of its own; the check of stopped() after the block
        // turns it into the message about the cancel.
        if (ok && stopped()) ok = false;
      }
      if (ok && !database.commit()) {
        ok = false;
        error = database.lastError().text();
      }
      if (!ok) database.rollback();
      database.close();
    }
    QSqlDatabase::removeDatabase(connection);
    // Asked before `ok`, so that a cancel is not reported as a failed copy. It is also the last
    // point where Cancel can turn a good copy down: once the moves begin they run to their end,
    // whatever the watch says.
    if (stopped()) return cancel();
    if (!ok) return fail(error);
    // A file read short is not put in place: the rows copied and refused of every table
    // must be the rows the file holds.
    if (!m_short.isEmpty())
      return unreadable(QStringLiteral("the rows read do not add up: ") + m_short.join(QLatin1String("; ")));

    // The free name is chosen once and shared by the original, the waiting file and the note,
    // which is what lets a later start find all three from one of them.
    const QString original = freeNameIn(m_originals, info.fileName());
    const QString ready = original + kReadySuffix;
    QString why;
    // The note is written before the file gets its ".converted" name: a start that finds such a
    // file reads the note to learn where it belongs. `why` stays empty when the rename was the
    // part that failed.
    if (!writeTarget(original, info.absoluteFilePath(), &why) || !QFile::rename(m_temp, ready)) {
      QFile::remove(original + kTargetSuffix);
      return fail(
          QStringLiteral("The converted file could not be kept in %1").arg(QDir::toNativeSeparators(m_originals)) +
          (why.isEmpty() ? QString() : QStringLiteral(": ") + why));
    }
    // When this fails the original is still in its place, so the waiting file and its note are
    // removed; left behind, they would look like a conversion to be taken back at the next start.
    if (!moveWhole(m_result.path, original, &error)) {
      QFile::remove(ready);
      QFile::remove(original + kTargetSuffix);
      return fail(QStringLiteral("The original could not be moved: ") + error);
    }
    // Between the move above and this one no file stands under the program's name. A start that
    // ends here leaves the target missing, the case that finishUnfinishedLocked completes.
    if (!moveWhole(ready, m_result.path, &error)) {
      // Back as it was; where even that fails the next start completes it.
      QString back;
      // The waiting file and the note are removed only if the original is back. If it is not, they
      // must stay, because they are what the next start completes the work from.
      if (moveWhole(original, m_result.path, &back)) {
        QFile::remove(ready);
        QFile::remove(original + kTargetSuffix);
      }
      return fail(QStringLiteral("The converted file could not take the name %1").arg(info.fileName()));
    }
    // The note is no longer needed once the converted file is in place. The result is marked
    // converted last, after every step that can fail.
    QFile::remove(original + kTargetSuffix);
    m_result.originalPath = original;
    m_result.converted = true;
  }

 private:
  // An empty function means that nobody can cancel.
  bool stopped() const { return m_cancelled && m_cancelled(); }
  void cancel() { fail(QStringLiteral("The conversion was cancelled.")); }
  // Used for every failure of run(), so it also clears up: the temporary file and SQLite's journal
  // beside it. Before m_temp is set there is nothing to remove, and after the rename to
  // ".converted" the removal finds no file, which does no harm.
  void fail(const QString& why) {
    m_result.failure = why;
    if (!m_temp.isEmpty())
      for (const QString& leftover : {m_temp, m_temp + "-journal"}) QFile::remove(leftover);
  }
  // For failures that come from reading the source. The tools' own words follow the general
  // sentence, so `why` should say which step or table it was.
  void unreadable(const QString& why) {
    // A reader stopped by Cancel says nothing about the file.
    if (stopped()) return cancel();
    fail(QStringLiteral("mdbtools cannot read the file (it may be damaged, encrypted or protected by a password): ") +
         why);
  }

  // `error` is both read and replaced: the reader's message becomes the end of a sentence that
  // names the table.
  bool countRows(const QString& table, qint64* rows, QString* error) {
    if (m_source.count(table, rows, error)) return true;
    *error = QStringLiteral("mdbtools cannot count the rows of table %1: %2").arg(table, *error);
    return false;
  }
  // Collects instead of stopping, so that one message can name every table that came out short, as
  // in "table SBL: 98 rows read where mdb-count counts 100". Any entry in m_short keeps the file
  // from being put in place.
  void compare(const QString& table, qint64 read, qint64 held) {
    if (read != held)
      m_short
          << QStringLiteral("table %1: %2 read where mdb-count counts %3").arg(table, counted(read, "row")).arg(held);
  }

  // The table is read to its end all the same: a file that cannot be read whole is not converted.
  bool reportUnknown(const QString& table, const std::vector<SourceColumn>& columns, QString* error,
                     const char* why = "not a table of this program") {
    // With 5 rows held, the sixth makes the callback return false and the reading fails; a reader
    // going round in circles on a damaged page thus cannot run on without end.
    qint64 held = 0, rows = 0;
    if (!countRows(table, &held, error)) return false;
    if (!m_source.rows(
            table, [&](const QJsonObject&) { return ++rows <= held; }, error))
      return false;
    compare(table, rows, held);
    // The rows are lost to the new file but not silently: this line carries their number into the
    // summary.
    m_result.notCopied << QStringLiteral("table %1 (%2, %3): %4")
                              .arg(table, counted(qsizetype(columns.size()), "column"), counted(rows, "row"),
                                   QLatin1String(why));
    return true;
  }

  // `target` gives the columns, `tableName` the table they go into (the older parcel
  // layout is a table SBL too).
  bool copyTable(QSqlDatabase& database, const QString& table, const std::vector<SourceColumn>& columns,
                 const Table& target, const QString& tableName, QString* error) {
    // Pairs of source column and target column, matched by name in any case. The pointers lead
    // into `columns` and target.columns, so neither may change while rows are copied. A target
    // column without a partner is left out of the INSERT and gets its default.
    std::vector<std::pair<const SourceColumn*, const Column*>> mapped;
    for (const SourceColumn& s : columns) {
      auto it = std::find_if(target.columns.begin(), target.columns.end(),
                             [&](const Column& c) { return c.name.compare(s.name, Qt::CaseInsensitive) == 0; });
      if (it == target.columns.end())
        m_result.notCopied << QStringLiteral("table %1, column %2: not a column of this program").arg(table, s.name);
      else mapped.emplace_back(&s, &*it);
    }
    // The counts go into the result at the end, once the whole table was read; a table that fails
    // adds none.
    TableResult counts{tableName};
    // An INSERT without columns cannot be prepared, so such a table is handled like an unknown
    // one, yet still listed with no rows copied.
    if (mapped.empty()) {
      if (!reportUnknown(table, columns, error, "no column of it is known to this program")) return false;
      m_result.tables.push_back(counts);
      return true;
    }
    // Counted before reading, as the count serves twice: as the limit inside copyRow and as the
    // total to compare with afterwards.
    qint64 held = 0;
    if (!countRows(table, &held, error)) return false;
    QStringList names, marks;
    // Names and question marks grow together, so the place of a mark equals the index in `mapped`;
    // bindValue below uses that index.
    for (const auto& m : mapped) names << quotedName(m.second->name), marks << QStringLiteral("?");
    QSqlQuery insert(database);
    if (!insert.prepare(
            QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                .arg(quotedName(tableName), names.join(QLatin1String(", ")), marks.join(QLatin1String(", "))))) {
      *error = insert.lastError().text();
      return false;
    }
    // Both stay null when the source has no column for the table's key. Rows are then told apart
    // by number in the messages, and the check of the key's length does not apply.
    const SourceColumn* keyColumn = nullptr;
    const Column* keyTarget = nullptr;
    for (const auto& m : mapped)
      if (m.second->name.compare(target.key, Qt::CaseInsensitive) == 0) keyColumn = m.first, keyTarget = m.second;
    qint64 rowNumber = 0;
    // Called for each row as it is read. It returns false only for a row beyond the count; a
    // refused row returns true, so one bad row does not end the table.
    auto copyRow = [&](const QJsonObject& row) {
      if (++rowNumber > held) return false;
      const QJsonValue keyValue = keyColumn ? row.value(keyColumn->name) : QJsonValue();
      const bool hasKey = keyColumn && !keyValue.isUndefined() && !keyValue.isNull();
      // How the summary names the row: the key column with its value where there is one, otherwise
      // "row 12".
      const QString key = hasKey ? QStringLiteral("%1 %2").arg(keyColumn->name, jsonText(keyValue))
                                 : QStringLiteral("row %1").arg(rowNumber);
      // The data layer refuses a key longer than its column everywhere else: a key cut
      // here could meet another row's, or a record that no longer finds its own.
      if (hasKey && keyTarget->kind == Kind::Text && keyTarget->width > 0 &&
          jsonText(keyValue).size() > keyTarget->width) {
        // Counted as refused although no INSERT was tried: the comparison at the end needs each
        // row to be counted once, as copied or as refused.
        ++counts.rowsRefused;
        m_result.notCopied << QStringLiteral(
                                  "table %1, row %2: row refused: the key %3 \"%4\" is longer than its "
                                  "column (%5 characters)")
                                  .arg(table)
                                  .arg(rowNumber)
                                  .arg(keyColumn->name, jsonText(keyValue))
                                  .arg(keyTarget->width);
        return true;
      }
      // A value that cannot be converted is bound as null and reported, and the rest of its row is
      // still stored. Every mark is bound again for each row, so nothing of the row before can
      // remain.
      for (size_t i = 0; i < mapped.size(); ++i) {
        QString problem;
        const QVariant v =
            convertValue(*mapped[i].second, mapped[i].first->kind, row.value(mapped[i].first->name), &problem);
        if (!problem.isEmpty())
          m_result.notCopied
              << QStringLiteral("table %1, %2, column %3: %4").arg(table, key, mapped[i].first->name, problem);
        insert.bindValue(int(i), v);
      }
      // A refused row, such as one with a duplicate key, undoes only its own INSERT in SQLite; the
      // transaction and the rows already in it go on.
      if (insert.exec()) {
        ++counts.rowsCopied;
      } else {
        ++counts.rowsRefused;
        m_result.notCopied
            << QStringLiteral("table %1, %2: row refused: %3").arg(table, key, insert.lastError().databaseText());
      }
      return true;
    };
    if (!m_source.rows(table, copyRow, error)) return false;
    // With 100 rows held, 97 copied and 3 refused add up; 97 and 2 do not, and the file is then
    // not put in place.
    compare(table, qint64(counts.rowsCopied) + counts.rowsRefused, held);
    m_result.tables.push_back(counts);
    return true;
  }

  FileResult& m_result;
  RowSource& m_source;
  // m_temp stays empty until run() has chosen the name, which is how fail() knows whether there is
  // something to remove.
  QString m_originals, m_temp;
  // Held by reference, like the result and the source: the caller has to keep all of them alive
  // until run() returns.
  const Cancelled& m_cancelled;
  QStringList m_short;
};

}  // namespace

// Takes the type as mdb-schema prints it, without size and in any case: "Text (50)" becomes
// "text", "Long Integer" becomes "long integer". A type not listed is treated as text, so its
// values still go through fromText and the column's own conversion.
SourceKind sourceKindOf(const QString& jetType) {
  const QString t = jetType.simplified().section(QLatin1Char('('), 0, 0).trimmed().toLower();
  if (t == QLatin1String("text")) return SourceKind::Text;
  if (t.startsWith(QLatin1String("memo"))) return SourceKind::Memo;
  if (t == QLatin1String("byte") || t == QLatin1String("integer") || t == QLatin1String("long integer"))
    return SourceKind::Integer;
  if (t == QLatin1String("single") || t == QLatin1String("double") || t == QLatin1String("numeric"))
    return SourceKind::Number;
  if (t == QLatin1String("currency")) return SourceKind::Currency;
  if (t == QLatin1String("datetime")) return SourceKind::DateTime;
  if (t == QLatin1String("boolean")) return SourceKind::Boolean;
  if (t == QLatin1String("ole") || t == QLatin1String("binary") || t == QLatin1String("replication id"))
    return SourceKind::Binary;
  return SourceKind::Text;
}

MdbToolsSource::MdbToolsSource(QString path, QString toolsFolder, int timeoutMs, Cancelled cancelled)
    : m_path(std::move(path)),
      m_toolsFolder(std::move(toolsFolder)),
      m_timeoutMs(timeoutMs),
      m_cancelled(std::move(cancelled)) {}

// Empty when all tools are there and can be executed, otherwise a sentence ready to be shown. It
// does not start any of them.
QString MdbToolsSource::missingTools(const QString& toolsFolder) {
  QStringList missing;
  for (const char* tool : kTools) {
    const QFileInfo program(QDir(toolsFolder).filePath(QLatin1String(tool)));
    if (!program.isFile() || !program.isExecutable()) missing << QLatin1String(tool);
  }
  if (missing.isEmpty()) return QString();
  return QStringLiteral("The Access files cannot be read: %1 is missing from %2. Install the package \"%3\".")
      .arg(missing.join(QLatin1String(", ")), QDir::toNativeSeparators(toolsFolder), QLatin1String(kToolsPackage));
}

// Runs one tool and hands its output to `line`, each line without its line break. To stop early,
// `line` must fill *error before it returns false: that text is what marks the run as stopped, and
// with an empty one the loop would not end as a failure.
bool MdbToolsSource::run(const char* tool, const QStringList& arguments,
                         const std::function<bool(const QByteArray&)>& line, QString* error) const {
  QProcess process;
  process.setProgram(QDir(m_toolsFolder).filePath(QLatin1String(tool)));
  process.setArguments(arguments);
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  // Texts come out as UTF-8 and numbers with a decimal point whatever the desktop's language.
  environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
  process.setProcessEnvironment(environment);
  process.start(QIODevice::ReadOnly);
  // Covers a program that is missing or cannot be executed; without this check the run would look
  // like a tool that gave no output.
  if (!process.waitForStarted(30000)) {
    *error = QStringLiteral("%1 could not be started (%2). Install the package \"%3\".")
                 .arg(QLatin1String(tool), process.errorString(), QLatin1String(kToolsPackage));
    return false;
  }
  // The output is taken a line at a time as it comes, so that neither a large table nor
  // a reader looping on a damaged page fills the memory; a short wait keeps what piles
  // up on the error output between two looks small too.
  QByteArray pending, messages;
  // Counts everything written to the error output, whereas `messages` keeps only its first 4096
  // bytes: the limit works on the true amount without storing it.
  qint64 messageBytes = 0;
  QString stopped;
  // Measures the time since the last standard output, not the whole run, so a big table may take
  // as long as it needs while rows keep coming. Warnings do not restart it.
  QElapsedTimer quiet;
  quiet.start();
  // Empties both outputs and passes on the complete lines. False means that the run has to end,
  // with the reason in `stopped`.
  const auto take = [&]() {
    const QByteArray said = process.readAllStandardError();
    messageBytes += said.size();
    if (messages.size() < 4096) messages += said.left(4096 - messages.size());
    if (messageBytes > kMaxReaderMessages) {
      stopped = QStringLiteral("%1 wrote more than %2 KB of warnings and was stopped: %3")
                    .arg(QLatin1String(tool))
                    .arg(kMaxReaderMessages / 1024)
                    .arg(firstLine(messages));
      return false;
    }
    const QByteArray out = process.readAllStandardOutput();
    if (!out.isEmpty()) quiet.restart();
    // A read may end in the middle of a line. From "ab\ncd" the line "ab" is passed on and "cd"
    // waits in `pending` for the rest.
    pending += out;
    qsizetype from = 0;
    for (qsizetype end; (end = pending.indexOf('\n', from)) >= 0; from = end + 1)
      if (!line(pending.mid(from, end - from))) {
        stopped = *error;
        return false;
      }
    // Removed once per read and not once per line, which would shift the remaining bytes again and
    // again.
    pending.remove(0, from);
    // What is left here has no line break yet, so this limits a single line; the total over many
    // lines is limited in runToList.
    if (pending.size() > kMaxReaderOutput) {
      stopped =
          QStringLiteral("%1 wrote a line longer than %2 MB").arg(QLatin1String(tool)).arg(kMaxReaderOutput >> 20);
      return false;
    }
    return true;
  };
  while (stopped.isEmpty() && process.state() != QProcess::NotRunning) {
    // The short wait also sets how soon a cancel or the time limit is noticed: at most about 50 ms
    // later, even when the tool writes nothing.
    process.waitForReadyRead(50);
    if (!take()) break;
    if (m_cancelled && m_cancelled()) stopped = QStringLiteral("The conversion was cancelled.");
    else if (quiet.elapsed() > m_timeoutMs)
      stopped = QStringLiteral("%1 did not finish: it wrote nothing for %2 seconds and was stopped")
                    .arg(QLatin1String(tool))
                    .arg(m_timeoutMs / 1000.0);
  }
  if (!stopped.isEmpty()) {
    // Waiting after the kill lets the tool be gone, and its hold on the file with it, before the
    // caller goes on.
    process.kill();
    process.waitForFinished(5000);
    *error = stopped;
    return false;
  }
  // Fetches what the tool wrote between the last look and its end; without it the last rows of a
  // table could be lost.
  if (!take()) return *error = stopped, false;
  // The last line may come without a line break and would otherwise stay in `pending` unread.
  if (!pending.isEmpty() && !line(pending)) return false;
  // The readers report a damaged page on their error output and go on with what they
  // could read, sometimes with exit code 0: anything there counts as a failure.
  if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0 || !messages.trimmed().isEmpty()) {
    // The tool's own first message says more than a number, so the exit code is shown only when
    // the tool said nothing.
    const QString said = firstLine(messages);
    *error = said.isEmpty() ? QStringLiteral("%1 ended with code %2").arg(QLatin1String(tool)).arg(process.exitCode())
                            : QStringLiteral("%1: %2").arg(QLatin1String(tool), said);
    return false;
  }
  return true;
}

// For short answers that are needed whole. Rows do not go this way, as the list would hold a
// complete table in memory.
bool MdbToolsSource::runToList(const char* tool, const QStringList& arguments, QList<QByteArray>* lines,
                               QString* error) const {
  lines->clear();
  qint64 total = 0;
  return run(
      tool, arguments,
      [&](const QByteArray& line) {
        // The 1 stands for the line break that run() took off, so many empty lines count towards
        // the limit as well.
        total += line.size() + 1;
        if (total > kMaxReaderOutput) {
          *error = QStringLiteral("%1 wrote more than %2 MB").arg(QLatin1String(tool)).arg(kMaxReaderOutput >> 20);
          return false;
        }
        *lines << line;
        return true;
      },
      error);
}

// The option -1 makes mdb-tables write one name per line, so a name with blanks in it stays whole.
bool MdbToolsSource::tables(QStringList* names, QString* error) {
  QList<QByteArray> out;
  if (!runToList("mdb-tables", {QStringLiteral("-1"), m_path}, &out, error)) return false;
  names->clear();
  for (const QByteArray& line : out)
    if (!line.trimmed().isEmpty()) *names << QString::fromUtf8(line).trimmed();
  return true;
}

bool MdbToolsSource::columns(const QString& table, std::vector<SourceColumn>* columns, QString* error) {
  QList<QByteArray> out;
  if (!runToList("mdb-schema",
                 {QStringLiteral("-T"), table, QStringLiteral("--no-indexes"), QStringLiteral("--no-relations"), m_path,
                  QStringLiteral("access")},
                 &out, error))
    return false;
  // Column lines read "\t[NAME]\t\t\tType (size) NOT NULL, ".
  static const QRegularExpression line(QStringLiteral(R"(^\s*\[(.+)\]\s+(.+?)\s*(?:NOT NULL)?\s*,?\s*$)"));
  // Only lines between "CREATE TABLE" and ");" are looked at. From "[NAME] Text (50) NOT NULL,"
  // the expression takes NAME and "Text (50)"; the type is matched as short as possible so that
  // NOT NULL and the comma stay out of it.
  columns->clear();
  bool inTable = false;
  for (const QByteArray& raw : out) {
    const QString text = QString::fromUtf8(raw);
    if (text.startsWith(QLatin1String("CREATE TABLE"))) inTable = true;
    else if (inTable && text.trimmed().startsWith(QLatin1String(");"))) break;
    else if (inTable)
      if (const auto m = line.match(text); m.hasMatch())
        columns->push_back({m.captured(1), sourceKindOf(m.captured(2))});
  }
  // No column at all is an error and not an empty layout: copyTable would otherwise take the table
  // for one whose columns are merely unknown.
  if (columns->empty()) {
    *error = QStringLiteral("mdb-schema gave no columns for table %1").arg(table);
    return false;
  }
  return true;
}

// mdb-json writes one object per line, so each row is parsed and handed on by itself, and no more
// than a row is held at a time.
bool MdbToolsSource::rows(const QString& table, const std::function<bool(const QJsonObject&)>& row, QString* error) {
  int number = 0;
  return run(
      "mdb-json",
      {QStringLiteral("-D"), QLatin1String(kJsonDateFormat), QStringLiteral("-T"), QLatin1String(kJsonDateFormat),
       m_path, table},
      [&](const QByteArray& line) {
        if (line.trimmed().isEmpty()) return true;
        // Counts the rows for the message only; blank lines are not counted.
        ++number;
        QJsonParseError parse;
        const QJsonDocument document = QJsonDocument::fromJson(line, &parse);
        if (!document.isObject()) {
          *error =
              QStringLiteral("table %1, row %2 cannot be read: %3").arg(table).arg(number).arg(parse.errorString());
          return false;
        }
        // The message fits because the callbacks of Converter return false for one reason, a row
        // beyond the count. A callback that stops for another reason would need a text of its own.
        if (!row(document.object())) {
          *error = QStringLiteral("table %1: mdb-json gave more rows than the file holds").arg(table);
          return false;
        }
        return true;
      },
      error);
}

// The answer has to be one whole number and nothing else; anything other, a negative one included,
// is an error, since the check of the copied rows rests on it. The text quoted in the message is
// cut to 80 characters.
bool MdbToolsSource::count(const QString& table, qint64* rows, QString* error) {
  QList<QByteArray> out;
  if (!runToList("mdb-count", {m_path, table}, &out, error)) return false;
  const QString text = QString::fromUtf8(out.join('\n')).trimmed();
  bool ok = false;
  *rows = text.toLongLong(&ok);
  if (!ok || *rows < 0) {
    *error = QStringLiteral("mdb-count gave no count for table %1 (\"%2\")").arg(table, text.left(80));
    return false;
  }
  return true;
}

namespace {

// Jet's Currency: a 64-bit count of ten-thousandths.
constexpr double kMaxJetCurrency = 922337203685477.5807;

// The range each whole-number kind keeps.
std::pair<double, double> wholeRange(Kind kind) {
  // Long and Counter share the default. Any other kind would get those limits too, so callers ask
  // isWhole first.
  switch (kind) {
    case Kind::Byte: return {0, 255};
    case Kind::Integer: return {-32768, 32767};
    default: return {-2147483648.0, 2147483647.0};
  }
}

// A whole number into a whole-number column, its range checked on the number as read
// before it becomes an integer.
QVariant whole(const Column& target, double n, const QString& asRead, QString* problem) {
  // Written as a negated "inside the range" so that NaN, for which every comparison is false, is
  // refused too. 70000 for an Integer column is refused with the limits -32768 and 32767;
  // converting it first could change the number unnoticed.
  const auto [low, high] = wholeRange(target.kind);
  if (!(n >= low && n <= high))
    return refuse(problem, QStringLiteral("%1 does not fit the column (a whole number from %2 to %3)")
                               .arg(asRead)
                               .arg(qint64(low))
                               .arg(qint64(high)));
  return stored(target, qint64(n), problem);
}

// A text into any column; a number in it bound for a whole-number column is checked
// against the column's range as written.
QVariant fromText(const Column& target, const QString& read, QString* problem) {
  // " 42 " goes to a Long column as the number 42 and "12.5" is refused. A text that is no number
  // at all, such as "abc", is left to the column's own conversion to accept or refuse.
  if (isWhole(target.kind)) {
    bool number = false;
    const double n = QLocale::c().toDouble(read.trimmed(), &number);
    if (number) {
      if (!std::isfinite(n) || n != std::floor(n))
        return refuse(problem, QStringLiteral("%1 is not a whole number").arg(read));
      return whole(target, n, read.trimmed(), problem);
    }
  }
  return stored(target, read, problem);
}

}  // namespace

// Three outcomes: a value with no problem, a value with a problem (stored, but changed on the
// way), and null with a problem (refused). Null without a problem means that the source held null.
// Each call clears the problem first, so a caller may use the same string again.
QVariant convertValue(const Column& target, SourceKind source, const QJsonValue& value, QString* problem) {
  problem->clear();
  if (value.isUndefined() || value.isNull()) return QVariant();
  const bool text = target.kind == Kind::Text || target.kind == Kind::Memo;
  switch (source) {
    case SourceKind::Boolean: {
      // Jet keeps True as -1; mdb-json writes 1. Either way the program's check boxes hold 1.
      bool on = false;
      // Any number other than 0 counts as on, so -1 and 1 give the same result.
      if (value.isBool()) on = value.toBool();
      else if (value.isDouble()) on = value.toDouble() != 0;
      else if (value.isString()) return stored(target, value.toString(), problem);
      else return refuse(problem, QStringLiteral("%1 is not a Yes/No value").arg(jsonText(value)));
      // A Yes/No column, a text and a number each take 1 or 0 in their own form; dates are the one
      // refusal, since a 1 there would turn into some day.
      if (target.kind == Kind::Boolean) return toStored(target, on);
      if (text) return stored(target, on ? QStringLiteral("1") : QStringLiteral("0"), problem);
      if (target.kind == Kind::Date || target.kind == Kind::DateTime)
        return refuse(problem, QStringLiteral("a Yes/No value (%1) cannot be a date").arg(on ? "Yes" : "No"));
      return on ? 1 : 0;
    }
    case SourceKind::Currency: {
      // The amount may come as a JSON number or as text; text is read with a decimal point
      // whatever the desktop's language.
      bool ok = value.isDouble();
      const double amount = ok ? value.toDouble() : QLocale::c().toDouble(value.toString().trimmed(), &ok);
      if (!ok || !std::isfinite(amount))
        return refuse(problem, QStringLiteral("\"%1\" is not an amount").arg(jsonText(value)));
      // Jet keeps an amount as a whole number of ten-thousandths in 64 bits: anything
      // beyond that is no amount Access wrote, and would not fit the cents either.
      if (std::fabs(amount) > kMaxJetCurrency)
        return refuse(problem,
                      QStringLiteral("the amount %1 is beyond the range of an Access amount").arg(jsonText(value)));
      // The range check above has to come first: it keeps the count of cents within 64 bits.
      const qint64 cents = toCents(amount);
      QString rounded;
      // Compares ten-thousandths with the cents kept: 12.34 gives 123400 on both sides, while
      // 12.3456 gives 123456, which no number of cents times 100 can equal, so the loss is
      // reported.
      if (std::nearbyint(static_cast<long double>(amount) * 10000) != static_cast<long double>(cents) * 100)
        rounded = QStringLiteral("%1 rounded to the cent").arg(jsonText(value));
      // For a whole-number column 12.50 is 1250 cents, leaves 50 and is refused, while 12.00 is
      // stored as 12 after the range check.
      QVariant v;
      if (text) v = stored(target, centsToText(cents), problem);
      else if (isWhole(target.kind) && cents % 100 != 0)
        return refuse(problem, QStringLiteral("the amount %1 is not a whole number").arg(centsToText(cents)));
      else if (isWhole(target.kind)) v = whole(target, double(cents / 100), jsonText(value), problem);
      else v = stored(target, centsToDouble(cents), problem);
      // There is room for one problem only; a cut or a refusal weighs more than the rounding and
      // is not overwritten.
      if (problem->isEmpty()) *problem = rounded;
      return v;
    }
    case SourceKind::DateTime: {
      // mdb-json was told the shape of its dates through kJsonDateFormat, and this format has to
      // match it: change one without the other and every date is refused.
      const QDateTime when = QDateTime::fromString(value.toString(), QLatin1String(kDateTimeFormat));
      if (!when.isValid()) return refuse(problem, QStringLiteral("\"%1\" is not a date").arg(jsonText(value)));
      if (target.kind == Kind::Date) {
        // The date is stored all the same; the problem only records that the time was lost.
        // Midnight counts as no time of day and is not reported.
        if (when.time() != QTime(0, 0))
          *problem = QStringLiteral("the time of day of %1 dropped (the column keeps dates)")
                         .arg(when.toString(kDateTimeFormat));
        return when.date().toString(kDateFormat);
      }
      if (target.kind == Kind::DateTime) return when.toString(kDateTimeFormat);
      if (text) {
        // Access's day zero holds times of day alone: shown as the time, as Access does.
        if (when.date() == QDate(1899, 12, 30))
          return stored(target, when.time().toString(QStringLiteral("h:mm:ss AP")), problem);
        // Midnight is taken as a plain date, so the text gets no time; any other time is written
        // along with the date.
        return stored(target, toText(when.time() == QTime(0, 0) ? QVariant(when.date()) : QVariant(when)), problem);
      }
      return refuse(problem, QStringLiteral("the date %1 cannot be a number").arg(when.toString(kDateTimeFormat)));
    }
    case SourceKind::Binary:
      // Each value that is not null gives such a line in the summary, and its column in the new
      // row stays null.
      return refuse(problem, QStringLiteral("binary data (an object or picture) has no column to go to"));
    case SourceKind::Integer:
    case SourceKind::Number: {
      // Numbers can arrive as texts; those take the same path as a text column, with the same
      // checks of whole number and range.
      if (value.isString()) return fromText(target, value.toString(), problem);
      if (!value.isDouble()) return refuse(problem, QStringLiteral("%1 is not a number").arg(jsonText(value)));
      const double n = value.toDouble();
      if (text) return stored(target, toText(n), problem);
      // Refused rather than rounded: 12.5 for a whole-number column leaves null and a line in the
      // summary.
      if (isWhole(target.kind) && n != std::floor(n))
        return refuse(problem, QStringLiteral("%1 is not a whole number").arg(toText(n)));
      if (target.kind == Kind::Date || target.kind == Kind::DateTime)
        return refuse(problem, QStringLiteral("the number %1 cannot be a date").arg(toText(n)));
      return isWhole(target.kind) ? whole(target, n, toText(n), problem) : stored(target, n, problem);
    }
    case SourceKind::Text:
    case SourceKind::Memo: return fromText(target, value.isString() ? value.toString() : jsonText(value), problem);
  }
  // Every case above returns, so this is reached only by a value that is none of the named kinds.
  return QVariant();
}

// True also for an empty list of files, as long as there was no failure and no cancel. A file
// converted by another start counts as done.
bool FolderResult::allConverted() const {
  return failure.isEmpty() && !cancelled && std::all_of(files.begin(), files.end(), [](const FileResult& f) {
           return f.converted || f.convertedMeanwhile;
         });
}

QString originalsFolder(const QString& dataFolder) {
  return QDir(dataFolder).filePath(QStringLiteral("jet-originals"));
}

QStringList findJetFiles(const QString& dataFolder, const QString& parcelFile) {
  QStringList found;
  const QDir folder(dataFolder);
  if (!dataFolder.isEmpty() && folder.exists()) {
    // QDir matches the pattern in any case, so A.MDB is found as well. The header is then checked,
    // as a converted file keeps its .mdb name.
    for (const QString& name : folder.entryList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Name)) {
      const QString path = folder.filePath(name);
      if (!tablesOfFile(name).empty() && isAccessFile(path)) found << path;
    }
  }
  // The parcel file may lie outside the data folder, and its name is not checked here;
  // Converter::run refuses one that the program does not know.
  if (!parcelFile.isEmpty() && isAccessFile(parcelFile)) {
    // Canonical paths resolve links and relative parts, so a parcel file inside the data folder is
    // not listed a second time under another spelling.
    const QString canonical = QFileInfo(parcelFile).canonicalFilePath();
    if (std::none_of(found.begin(), found.end(),
                     [&](const QString& p) { return QFileInfo(p).canonicalFilePath() == canonical; }))
      found << parcelFile;
  }
  return found;
}

// Writes a real file instead of asking for permissions, which say little on a network share or a
// full disk. The flush brings a write error out before the answer is given, and the probe is
// removed either way.
bool folderTakesWrites(const QString& folder) {
  const QFileInfo info(folder);
  if (!info.isDir()) return false;
  QFile probe(
      QDir(folder).filePath(QStringLiteral(".write-probe-") + QUuid::createUuid().toString(QUuid::WithoutBraces)));
  if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly)) return false;
  const bool written = probe.write("x", 1) == 1 && probe.flush();
  probe.close();
  probe.remove();
  return written;
}

QString conversionLockPath(const QString& dataFolder) { return QDir(dataFolder).filePath(QLatin1String(kLockFile)); }

// `busy` tells apart two reasons for an empty answer: it is true while another start holds the
// lock, and stays false when there was nothing to do or the lock could not be made.
QStringList finishUnfinished(const QString& dataFolder, bool* busy) {
  if (busy) *busy = false;
  // Looked at on every start: a glance at jet-originals/ unless something is left there.
  const QDir originals(originalsFolder(dataFolder));
  if (!originals.exists() || originals
                                 .entryList({QStringLiteral("*") + kReadySuffix, QStringLiteral(".*.converting"),
                                             QStringLiteral(".*.copying")},
                                            QDir::Files | QDir::Hidden)
                                 .isEmpty())
    return {};
  FolderLock lock(dataFolder);
  QString holder, failure;
  // Does not wait: the program's start should not hang on another workstation's conversion.
  if (!lock.tryLock(0, &holder, &failure)) {
    if (busy) *busy = failure.isEmpty();
    return {};
  }
  return finishUnfinishedLocked(dataFolder);
}

FolderResult convertFiles(const QString& dataFolder, const QStringList& files, const SourceFactory& sources,
                          const Watch& watch) {
  // A failure in the checks or at the lock returns at once, with no entry per file and no summary.
  // Past the lock, every file gets an entry in the order given, and one that fails does not stop
  // the next.
  FolderResult result;
  result.dataFolder = dataFolder;
  const QString originals = originalsFolder(dataFolder);
  // Every folder that will be written is tried first, so that a folder that cannot
  // take the new files stops the conversion before any file is touched.
  QStringList folders{dataFolder};
  // Tried only if it exists; otherwise it is made later inside the data folder, which is tried
  // anyway. A plain file of that name would block it and is refused here.
  if (QFileInfo(originals).isDir()) folders << originals;
  else if (QFileInfo::exists(originals))
    result.failure = QStringLiteral("%1 exists but is not a folder; the originals cannot be kept there.")
                         .arg(QDir::toNativeSeparators(originals));
  // A parcel file kept elsewhere brings its own folder into the check, because the converted file
  // has to be written there.
  for (const QString& file : files) {
    const QString folder = QFileInfo(file).absolutePath();
    if (!folders.contains(folder)) folders << folder;
  }
  for (const QString& folder : folders)
    if (result.failure.isEmpty() && !folderTakesWrites(folder))
      result.failure = QStringLiteral(
                           "The folder %1 cannot be written to, so the Access files cannot be converted. "
                           "Nothing was changed.")
                           .arg(QDir::toNativeSeparators(folder));
  if (!result.failure.isEmpty()) return result;

  // One conversion at a time in a data folder: two would build and replace the same files.
  FolderLock lock(dataFolder);
  // Tries for a quarter of a second at a time, so that between two tries the cancel is looked at
  // and the window can show who holds the lock. A lock that cannot be made at all ends the wait at
  // once.
  for (QString holder; !lock.tryLock(250, &holder, &result.failure);) {
    if (!result.failure.isEmpty()) return result;
    if (watch.cancelled && watch.cancelled()) {
      result.cancelled = true;
      result.failure =
          QStringLiteral("The conversion was cancelled while %1 was converting the files. Nothing was changed.")
              .arg(holder);
      return result;
    }
    if (watch.waiting) watch.waiting(holder);
  }
  // Comes before the loop, as it can change what stands under the names: a file taken back is an
  // Access file again and is converted below, a completed one is already SQLite.
  result.finished = finishUnfinishedLocked(dataFolder);

  for (int i = 0; i < files.size(); ++i) {
    FileResult file;
    file.path = files[i];
    // Files are counted from 1. The empty table name marks the start of a file; the calls that
    // follow for the same file name the table being copied.
    if (watch.progress) watch.progress(i + 1, int(files.size()), files[i], QString());
    // After a cancel the loop still runs through the remaining files, so that each of them appears
    // in the result with its reason.
    if (result.cancelled || (watch.cancelled && watch.cancelled())) {
      result.cancelled = true;
      file.failure = QStringLiteral("The conversion was cancelled before this file.");
    } else if (isAccessFile(files[i])) {
      // Each file gets a source of its own, which lives until the file is done; the factory has to
      // return one, as it is used without a check.
      std::unique_ptr<RowSource> source = sources(files[i]);
      Converter(file, *source, originals, watch.cancelled).run([&](const QString& table) {
        if (watch.progress) watch.progress(i + 1, int(files.size()), files[i], table);
      });
      if (watch.cancelled && watch.cancelled()) result.cancelled = true;
    } else if (isSQLiteFile(files[i])) {
      // Converted by another start while this one waited for it.
      file.convertedMeanwhile = true;
    } else {
      // Also what a file gets that has disappeared or cannot be read in the meantime.
      file.failure = QStringLiteral("The file is not an Access database.");
    }
    result.files.push_back(std::move(file));
  }

  // The text is made before summaryPath is filled, so the written summary does not name its own
  // place, while a later call of summaryText on the result does.
  appendToSummary(originals, summaryText(result), &result.summaryPath);
  return result;
}

FolderResult convertFiles(const QString& dataFolder, const QStringList& files, const Watch& watch,
                          const QString& toolsFolder) {
  // Checked once, before any folder is tried or lock taken, and only if there is something to
  // convert.
  if (const QString missing = MdbToolsSource::missingTools(toolsFolder); !missing.isEmpty() && !files.isEmpty()) {
    FolderResult result;
    result.dataFolder = dataFolder;
    result.failure = missing + QStringLiteral(" Nothing was changed.");
    return result;
  }
  // Copied into the factory, so that each source can stop its running tool on the same cancel that
  // the loop watches.
  const Cancelled cancelled = watch.cancelled;
  return convertFiles(
      dataFolder, files,
      [cancelled, toolsFolder](const QString& path) {
        return std::make_unique<MdbToolsSource>(path, toolsFolder, kDefaultToolTimeoutMs, cancelled);
      },
      watch);
}

// Used both for the file in jet-originals/ and on the returned result, so it takes everything from
// the FolderResult and changes nothing.
QString summaryText(const FolderResult& result) {
  QStringList lines;
  lines << QStringLiteral("Conversion of the Access files of %1, %2")
               .arg(QDir::toNativeSeparators(result.dataFolder),
                    QDateTime::currentDateTime().toString(QLatin1String(kDateTimeFormat)));
  if (!result.failure.isEmpty()) lines << result.failure;
  for (const QString& line : result.finished) lines << line;
  // Left out when there is a failure text, since a cancel during the wait for the lock has already
  // been told there.
  if (result.cancelled && result.failure.isEmpty())
    lines << QStringLiteral("The conversion was cancelled: the files not converted are as they were.");
  for (const FileResult& file : result.files) {
    lines << QString();
    const QString path = QDir::toNativeSeparators(file.path);
    if (file.convertedMeanwhile) {
      lines << QStringLiteral("%1: converted meanwhile by another start of the program.").arg(path);
      continue;
    }
    // Counts and notes gathered before the failure are left out: they speak of a file that was
    // thrown away.
    if (!file.converted) {
      lines << QStringLiteral("%1: not converted, left as it was. %2").arg(path, file.failure);
      continue;
    }
    lines << QStringLiteral("%1: converted.").arg(path);
    // Reads "SBL: 97 rows copied, 3 refused"; the second part is dropped when no row was refused.
    for (const TableResult& t : file.tables)
      lines << QStringLiteral("  %1: %2 copied%3")
                   .arg(t.name, counted(t.rowsCopied, "row"))
                   .arg(t.rowsRefused ? QStringLiteral(", %1 refused").arg(t.rowsRefused) : QString());
    if (file.tables.empty()) lines << QStringLiteral("  No table of the program was in it.");
    // Holds both what was left out and what was altered, such as cut texts and rounded amounts, in
    // the order in which it was met.
    if (!file.notCopied.isEmpty()) {
      lines << QStringLiteral("  Not copied or changed on the way (the original keeps all of it):");
      for (const QString& line : file.notCopied) lines << QStringLiteral("    ") + line;
    }
    lines << QStringLiteral("  The original is kept as %1").arg(QDir::toNativeSeparators(file.originalPath));
  }
  if (!result.summaryPath.isEmpty())
    lines << QString()
          << QStringLiteral("This summary is written to %1").arg(QDir::toNativeSeparators(result.summaryPath));
  return lines.join(QLatin1Char('\n'));
}

}  // namespace db::jet
