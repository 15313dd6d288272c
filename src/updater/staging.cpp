#include "updater/staging.h"

#include "updater/Mainfrm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace upd {

void writeWhole(const QString& path, const QByteArray& bytes) {
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
    throw fileError(path, errno);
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
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) throw fileError(source, errno);
  QSaveFile out(target);
  if (!out.open(QIODevice::WriteOnly)) throw fileError(target, errno);
  for (;;) {
    const QByteArray piece = in.read(64 * 1024);
    if (piece.isEmpty()) break;
    if (out.write(piece) != piece.size()) throw fileError(target, errno ? errno : ENOSPC);
  }
  if (in.error() != QFileDevice::NoError) throw fileError(source, EIO);
  if (!out.commit()) throw fileError(target, errno ? errno : EIO);
}

// Leftovers of a run that was killed: its staging folder with partial files.
void removeLeftovers() {
  const QDir folder(UpdaterFolder());
  const QFileInfoList entries =
      folder.entryInfoList({QStringLiteral(".update-*")}, QDir::Dirs | QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
  for (const QFileInfo& entry : entries) {
    if (entry.isDir() && !entry.isSymLink())
      QDir(entry.absoluteFilePath()).removeRecursively();
    else
      QFile::remove(entry.absoluteFilePath());
  }
}

Staging::Staging() : m_dir(UpdaterFolder() + QStringLiteral("/.update-XXXXXX")) {
  if (!m_dir.isValid()) throw fileError(UpdaterFolder(), errno);
}

QString Staging::newFile() { return m_dir.filePath(QString::number(m_files.size())); }

void Staging::add(const QString& staged, const QString& target) { m_files.push_back({staged, target}); }

void Staging::addBytes(const QByteArray& bytes, const QString& target) {
  const QString staged = newFile();
  writeWhole(staged, bytes);
  add(staged, target);
}

void Staging::commit() {
  std::vector<Replaced> done;
  try {
    for (const auto& [staged, target] : m_files) replace(staged, target, &done);
  } catch (const UpdateError&) {
    rollback(done);
    throw;
  }
  m_files.clear();
}

void Staging::replace(const QString& staged, const QString& target, std::vector<Replaced>* done) {
  Replaced& r = done->emplace_back();
  r.target = target;
  QString folder = QFileInfo(target).absolutePath();
  for (QString f = folder; !QFileInfo::exists(f) && f != QFileInfo(f).absolutePath(); f = QFileInfo(f).absolutePath())
    r.createdFolders.prepend(f);
  if (!QDir().mkpath(folder)) throw fileError(folder, errno ? errno : ENOENT);

  struct stat st {};
  mode_t mode = namesProgram(target) ? 0755 : 0644;
  if (::lstat(encoded(target).constData(), &st) == 0) {
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) throw fileError(target, EISDIR);
    struct stat real {};
    if (::stat(encoded(target).constData(), &real) == 0) mode = real.st_mode & 07777;
    r.backup = m_dir.filePath(QStringLiteral("was-%1").arg(done->size()));
    // A second name for the old file costs nothing; across file systems it is copied.
    if (::link(encoded(target).constData(), encoded(r.backup).constData()) != 0) copyWhole(target, r.backup);
  }
  ::chmod(encoded(staged).constData(), mode);
  if (::rename(encoded(staged).constData(), encoded(target).constData()) != 0) {
    if (errno != EXDEV) throw fileError(target, errno);
    // Another file system (the main program on a network drive): copied whole.
    copyWhole(staged, target);
    ::chmod(encoded(target).constData(), mode);
  }
  r.replaced = true;
}

void Staging::rollback(const std::vector<Replaced>& done) {
  for (auto it = done.rbegin(); it != done.rend(); ++it) {
    if (it->replaced) {
      bool back = false;
      if (it->backup.isEmpty()) {
        back = QFile::remove(it->target);
      } else if (::rename(encoded(it->backup).constData(), encoded(it->target).constData()) == 0) {
        back = true;
      } else {
        struct stat st {};
        const bool haveMode = ::stat(encoded(it->backup).constData(), &st) == 0;
        try {
          copyWhole(it->backup, it->target);
          if (haveMode) ::chmod(encoded(it->target).constData(), st.st_mode & 07777);
          back = true;
        } catch (const UpdateError&) {
        }
      }
      if (!back) qWarning("updater: %s could not be put back as it was", qPrintable(it->target));
    }
    for (auto f = it->createdFolders.crbegin(); f != it->createdFolders.crend(); ++f) QDir().rmdir(*f);
  }
}

}  // namespace upd
