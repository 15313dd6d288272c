#include "common/updatejournal.h"

#include "platform/files/safewrite.h"

#include "common/msgbox.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kJournalName = QStringLiteral("journal");
// No journal of a real update comes near this.
constexpr qint64 kMaxJournalBytes = 4 * 1024 * 1024;

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

QString journalPath(const QString& stagingFolder) { return stagingFolder + QLatin1Char('/') + kJournalName; }

// A name inside the staging folder, never a path out of it.
bool isPlainName(const QString& name) {
  return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
         name != QLatin1String("..") && !name.contains(QChar(0));
}

bool isCleanAbsolute(const QString& path) {
  return QDir::isAbsolutePath(path) && QDir::cleanPath(path) == path && path != QLatin1String("/") &&
         !path.contains(QChar(0));
}

// The hash of a regular file (a link is followed); empty when it cannot be read.
QByteArray hashOf(const QString& path) {
  struct stat st {};
  if (::stat(encoded(path).constData(), &st) != 0 || !S_ISREG(st.st_mode)) return QByteArray();
  QFile file(path);
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) return QByteArray();
  return hash.result();
}

// A staged file as the update left it: a regular file of the staging folder itself.
bool isStagedFile(const QString& path) {
  struct stat st {};
  return ::lstat(encoded(path).constData(), &st) == 0 && S_ISREG(st.st_mode);
}

bool exists(const QString& path) {
  struct stat st {};
  return ::lstat(encoded(path).constData(), &st) == 0;
}

// Copies a file whole under the target's name; false with errno set.
bool copyInto(const QString& source, const QString& target, int mode) {
  if (!files::copyFile(source, target)) return false;
  ::chmod(encoded(target).constData(), mode_t(mode));
  return true;
}

QStringList stagingFolders(const QString& folder) {
  QStringList found;
  const QFileInfoList entries = QDir(folder).entryInfoList({QString::fromLatin1(kStagingPattern)},
                                                           QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
  for (const QFileInfo& entry : entries)
    if (entry.isDir() && !entry.isSymLink() && HasUpdateJournal(entry.absoluteFilePath()))
      found << entry.absoluteFilePath();
  return found;
}

// Puts in place whatever is not yet there, when every new file is at hand and
// matches its hash; false (nothing more changed) when one is missing or altered.
bool completeUpdate(const QString& stagingFolder, const UpdateJournal& journal) {
  std::vector<const UpdateJournalEntry*> pending;
  for (const UpdateJournalEntry& e : journal.entries) {
    if (hashOf(e.target) == e.sha256) continue;
    const QString staged = stagingFolder + QLatin1Char('/') + e.staged;
    if (!isStagedFile(staged) || hashOf(staged) != e.sha256) return false;
    pending.push_back(&e);
  }
  for (const UpdateJournalEntry* e : pending)
    if (!PlaceUpdateFile(stagingFolder, *e)) return false;
  return true;
}

}  // namespace

bool WriteUpdateJournal(const QString& stagingFolder, const UpdateJournal& journal) {
  QJsonArray entries;
  for (const UpdateJournalEntry& e : journal.entries) {
    QJsonObject o;
    o[QStringLiteral("target")] = e.target;
    o[QStringLiteral("staged")] = e.staged;
    o[QStringLiteral("backup")] = e.backup;
    o[QStringLiteral("sha256")] = QString::fromLatin1(e.sha256.toHex());
    o[QStringLiteral("mode")] = e.mode;
    o[QStringLiteral("createdFolders")] = QJsonArray::fromStringList(e.createdFolders);
    entries.append(o);
  }
  QJsonObject root;
  root[QStringLiteral("takingBack")] = journal.takingBack;
  root[QStringLiteral("entries")] = entries;
  // Written whole and on the disk before the first file is replaced.
  return files::writeFile(journalPath(stagingFolder), QJsonDocument(root).toJson());
}

bool ReadUpdateJournal(const QString& stagingFolder, UpdateJournal* journal) {
  *journal = UpdateJournal{};
  QFile file(journalPath(stagingFolder));
  if (!isStagedFile(file.fileName()) || !file.open(QIODevice::ReadOnly) || file.size() > kMaxJournalBytes) return false;
  const QJsonDocument doc = QJsonDocument::fromJson(file.readAll());
  if (!doc.isObject()) return false;
  const QJsonObject root = doc.object();
  journal->takingBack = root.value(QStringLiteral("takingBack")).toBool(true);
  for (const QJsonValue& v : root.value(QStringLiteral("entries")).toArray()) {
    const QJsonObject o = v.toObject();
    UpdateJournalEntry e;
    e.target = o.value(QStringLiteral("target")).toString();
    e.staged = o.value(QStringLiteral("staged")).toString();
    e.backup = o.value(QStringLiteral("backup")).toString();
    e.sha256 = QByteArray::fromHex(o.value(QStringLiteral("sha256")).toString().toLatin1());
    e.mode = o.value(QStringLiteral("mode")).toInt(0644) & 0777;
    for (const QJsonValue& f : o.value(QStringLiteral("createdFolders")).toArray()) e.createdFolders << f.toString();
    // A journal that names anything out of its place is nobody's update.
    if (!isCleanAbsolute(e.target) || !isPlainName(e.staged) || (!e.backup.isEmpty() && !isPlainName(e.backup)) ||
        e.sha256.size() != 32)
      return false;
    for (const QString& f : e.createdFolders)
      if (!isCleanAbsolute(f) || !e.target.startsWith(f + QLatin1Char('/'))) return false;
    journal->entries.push_back(std::move(e));
  }
  return true;
}

bool HasUpdateJournal(const QString& stagingFolder) { return exists(journalPath(stagingFolder)); }

bool PlaceUpdateFile(const QString& stagingFolder, const UpdateJournalEntry& entry) {
  const QString staged = stagingFolder + QLatin1Char('/') + entry.staged;
  const QString folder = QFileInfo(entry.target).absolutePath();
  errno = 0;
  if (!QDir().mkpath(folder)) {
    if (!errno) errno = ENOENT;
    return false;
  }
  ::chmod(encoded(staged).constData(), mode_t(entry.mode));
  if (::rename(encoded(staged).constData(), encoded(entry.target).constData()) == 0) return true;
  if (errno != EXDEV) return false;
  // Another file system (the main program on a network drive): copied whole, and the
  // staged copy goes so that the journal sees this file as in place.
  if (!copyInto(staged, entry.target, entry.mode)) return false;
  QFile::remove(staged);
  return true;
}

QStringList TakeBackUpdate(const QString& stagingFolder, const UpdateJournal& journal) {
  QStringList notPutBack;
  for (auto it = journal.entries.rbegin(); it != journal.entries.rend(); ++it) {
    const UpdateJournalEntry& e = *it;
    if (!e.backup.isEmpty()) {
      // A backup that is gone went back already, before the last stop.
      const QString backup = stagingFolder + QLatin1Char('/') + e.backup;
      if (exists(backup) && ::rename(encoded(backup).constData(), encoded(e.target).constData()) != 0) {
        struct stat st {};
        const int mode = ::stat(encoded(backup).constData(), &st) == 0 ? int(st.st_mode & 07777) : e.mode;
        if (errno == EXDEV && copyInto(backup, e.target, mode)) QFile::remove(backup);
        else notPutBack << e.target;
      }
    } else if (hashOf(e.target) == e.sha256) {
      // A file the update added; one that is not its bytes belongs to someone else.
      if (!QFile::remove(e.target)) notPutBack << e.target;
    }
    for (auto f = e.createdFolders.crbegin(); f != e.createdFolders.crend(); ++f) QDir().rmdir(*f);
  }
  return notPutBack;
}

InterruptedUpdate FinishInterruptedUpdates(const QString& folder, const QString& mainProgram) {
  InterruptedUpdate found;
  auto worse = [&found](InterruptedUpdate::Outcome o) {
    if (o > found.outcome) found.outcome = o;
  };
  for (const QString& staging : stagingFolders(folder)) {
    UpdateJournal journal;
    // A journal names only files of this installation: anything else it says is not
    // done, whoever wrote it.
    const QString inside = QDir::cleanPath(folder) + QLatin1Char('/');
    bool readable = ReadUpdateJournal(staging, &journal);
    for (const UpdateJournalEntry& e : journal.entries) {
      const bool isMain = !mainProgram.isEmpty() && e.target == QDir::cleanPath(mainProgram);
      if (!isMain && !e.target.startsWith(inside)) readable = false;
      for (const QString& f : e.createdFolders)
        if (!f.startsWith(inside)) readable = false;
    }
    if (!readable) {
      // Nothing can be decided from it, and it is kept as it is.
      qWarning("the journal of %s cannot be used", qPrintable(staging));
      found.notPutBack << staging;
      worse(InterruptedUpdate::NotPutBack);
      continue;
    }
    if (!journal.takingBack && completeUpdate(staging, journal)) {
      worse(InterruptedUpdate::Completed);
    } else {
      journal.takingBack = true;
      WriteUpdateJournal(staging, journal);
      const QStringList left = TakeBackUpdate(staging, journal);
      if (!left.isEmpty()) {
        found.notPutBack << left;
        worse(InterruptedUpdate::NotPutBack);
        continue;
      }
      worse(InterruptedUpdate::TakenBack);
    }
    // The journal goes first: a folder without one holds nothing anybody needs.
    QFile::remove(journalPath(staging));
    QDir(staging).removeRecursively();
  }
  return found;
}

bool HasInterruptedUpdate(const QString& folder) { return !stagingFolders(folder).isEmpty(); }

QString InterruptedUpdateText(const InterruptedUpdate& found) {
  const QString intro = QStringLiteral("An update of this installation was interrupted");
  switch (found.outcome) {
    case InterruptedUpdate::None: return QString();
    case InterruptedUpdate::Completed:
      return intro + QStringLiteral(" while it replaced the program's files.\r\nIt has now been completed.");
    case InterruptedUpdate::TakenBack:
      return intro + QStringLiteral(
                         " while it replaced the program's files.\r\n"
                         "Every file it had replaced was put back as it was before the update.");
    case InterruptedUpdate::NotPutBack: break;
  }
  QString text = intro + QStringLiteral(", and these files could not be put back as they were:\r\n");
  for (const QString& f : found.notPutBack) text += QDir::toNativeSeparators(f) + QStringLiteral("\r\n");
  return text + QStringLiteral("\r\nThe installation needs the update again: please run the updater once more.");
}

bool FinishInterruptedUpdateAtStart(const QString& folder, const QString& mainProgram) {
  if (!HasInterruptedUpdate(folder)) return false;
  UpdateLock lock(folder);
  if (!lock.held()) return false;  // an updater is at work on it
  const InterruptedUpdate found = FinishInterruptedUpdates(folder, mainProgram);
  if (found.outcome == InterruptedUpdate::None) return false;
  MsgBox(InterruptedUpdateText(found),
         found.outcome == InterruptedUpdate::NotPutBack ? vb::vbCritical : vb::vbInformation,
         QString::fromLatin1(kInterruptedUpdateTitle));
  return true;
}

UpdateLock::UpdateLock(const QString& folder) {
  const QByteArray path = encoded(folder + QStringLiteral("/.update.lock"));
  m_fd = ::open(path.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0644);
  // Where the lock file cannot be written, the folder cannot be updated either; a lock
  // on the file as it is still keeps two readers apart.
  if (m_fd < 0 && (errno == EACCES || errno == EROFS || errno == EPERM)) {
    m_openError = errno;
    m_fd = ::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
  }
  if (m_fd < 0) {
    if (!m_openError) m_openError = errno;
    return;
  }
  m_held = ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
}

UpdateLock::~UpdateLock() {
  if (m_fd >= 0) ::close(m_fd);  // closing frees the lock
}
