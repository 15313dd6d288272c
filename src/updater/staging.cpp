#include "updater/staging.h"

#include "platform/files/safewrite.h"

#include "common/updatejournal.h"
#include "updater/Mainfrm.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace upd {

void writeWhole(const QString& path, const QByteArray& bytes) {
  files::AtomicFile file(path);
  if (!file.open() || !file.write(bytes) || !file.commit()) throw fileError(path, file.error());
}

namespace {

// Names that the installation runs as programs.
bool namesProgram(const QString& target) {
  const QString base = QFileInfo(target).fileName();
  return base == QLatin1String("vexa") || base == QLatin1String("Updater") || base == QLatin1String("Brisa1") ||
         base == QFileInfo(mainExePath).fileName() || base.endsWith(QLatin1String(".sh"));
}

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

}  // namespace

// Copies a file whole: the target changes only when every byte was written.
void copyWhole(const QString& source, const QString& target) {
  if (!files::copyFile(source, target)) {
    const int cause = errno;
    throw fileError(QFileInfo(source).isReadable() ? target : source, cause);
  }
}

namespace {
std::function<void(int)>& replaceSeam() {
  static std::function<void(int)> seam;
  return seam;
}
}  // namespace

void setReplaceSeam(std::function<void(int)> seam) { replaceSeam() = std::move(seam); }

// Leftovers of a run that was killed: its staging folder with partial files. A folder
// with a journal is left to the journal's own end (FinishInterruptedUpdates): it may
// hold the only copies of files of the installation.
void removeLeftovers() {
  const QDir folder(UpdaterFolder());
  const QFileInfoList entries =
      folder.entryInfoList({QString::fromLatin1(kStagingPattern)},
                           QDir::Dirs | QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QFileInfo& entry : entries) {
    if (entry.isDir() && !entry.isSymLink()) {
      if (!HasUpdateJournal(entry.absoluteFilePath())) QDir(entry.absoluteFilePath()).removeRecursively();
    } else {
      QFile::remove(entry.absoluteFilePath());
    }
  }
}

Staging::Staging() : m_dir(UpdaterFolder() + QStringLiteral("/.update-XXXXXX")) {
  if (!m_dir.isValid()) throw fileError(UpdaterFolder(), errno);
}

QString Staging::newFile() { return m_dir.filePath(QString::number(m_files.size())); }

void Staging::add(const QString& staged, const QString& target, const QByteArray& sha256) {
  m_files.push_back({staged, target, sha256});
}

void Staging::addBytes(const QByteArray& bytes, const QString& target) {
  const QString staged = newFile();
  writeWhole(staged, bytes);
  add(staged, target, QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
}

void Staging::commit() {
  // Everything that can fail before a file is replaced is done first: the old files get
  // their second names and the journal is written. Until it is, nothing has changed.
  UpdateJournal journal;
  for (const Staged& s : m_files) journal.entries.push_back(prepare(s, int(journal.entries.size())));
  if (!WriteUpdateJournal(m_dir.path(), journal)) throw fileError(m_dir.path(), errno ? errno : EIO);
  // From here on the folder holds the journal's copies: only the journal's end removes it.
  m_dir.setAutoRemove(false);
  const auto seam = replaceSeam();
  for (size_t i = 0; i < journal.entries.size(); ++i) {
    if (seam) seam(int(i));
    if (!PlaceUpdateFile(m_dir.path(), journal.entries[i])) {
      const UpdateError failure = fileError(journal.entries[i].target, errno ? errno : EIO);
      journal.takingBack = true;
      WriteUpdateJournal(m_dir.path(), journal);
      const QStringList left = TakeBackUpdate(m_dir.path(), journal);
      if (!left.isEmpty()) {
        // The folder stays with its journal: the next start tries again.
        for (const QString& f : left) qWarning("updater: %s could not be put back as it was", qPrintable(f));
        throw notPutBack(failure, left);
      }
      finished();
      throw failure;
    }
  }
  if (seam) seam(int(journal.entries.size()));
  finished();
  m_files.clear();
}

void Staging::finished() {
  QFile::remove(m_dir.filePath(QStringLiteral("journal")));
  m_dir.remove();
}

UpdateJournalEntry Staging::prepare(const Staged& s, int index) {
  UpdateJournalEntry e;
  e.target = QDir::cleanPath(s.target);
  e.staged = QFileInfo(s.staged).fileName();
  e.sha256 = s.sha256;
  const QString folder = QFileInfo(e.target).absolutePath();
  for (QString f = folder; !QFileInfo::exists(f) && f != QFileInfo(f).absolutePath(); f = QFileInfo(f).absolutePath())
    e.createdFolders.prepend(f);
  struct stat st {};
  mode_t mode = namesProgram(e.target) ? 0755 : 0644;
  if (::lstat(encoded(e.target).constData(), &st) == 0) {
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) throw fileError(e.target, EISDIR);
    struct stat real {};
    if (::stat(encoded(e.target).constData(), &real) == 0) mode = real.st_mode & 07777;
    e.backup = QStringLiteral("was-%1").arg(index);
    const QString backup = m_dir.filePath(e.backup);
    // A second name for the old file costs nothing; across file systems it is copied.
    if (::link(encoded(e.target).constData(), encoded(backup).constData()) != 0) copyWhole(e.target, backup);
  }
  e.mode = int(mode);
  return e;
}

}  // namespace upd
