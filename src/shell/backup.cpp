#include "shell/backup.h"

#include "platform/db/connection.h"
#include "common/msgbox.h"
#include "common/services.h"
#include "common/mainfrm.h"
#include "platform/files/safewrite.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>
#include <QSet>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::function<void()> g_endHook;

// The files SQLite keeps beside a database while it is in use. They must never sit
// beside a snapshot: an old journal there would be played back into the copy.
const char* const kSidecars[] = {"-journal", "-wal", "-shm"};

bool fail(QString* error, const QString& text) {
  if (error) *error = text;
  return false;
}

// A consistent copy of a database that others may be writing: VACUUM INTO reads the
// whole file inside one read transaction.
bool snapshotDatabase(const QString& from, const QString& to, QString* error) {
  db::Error e;
  auto connection = db::Connection::open(from, &e);
  if (!connection) return fail(error, e.text);
  if (!connection->execute(QStringLiteral("VACUUM INTO ?"), {to}))
    return fail(error, from + QStringLiteral(": ") + connection->lastError().text);
  return true;
}

// Writes the copy under a temporary name first, so an interrupted copy never leaves a
// half file where the earlier backup was.
bool copyOne(const QString& from, const QString& to, bool database, QString* error) {
  if (!database) {
    QString why;
    if (files::copyFile(from, to, &why)) return true;
    return fail(error, QStringLiteral("%1 could not be copied to %2: %3").arg(from, to, why));
  }
  const QString part = to + QStringLiteral(".part");
  QFile::remove(part);
  if (!snapshotDatabase(from, part, error)) {
    QFile::remove(part);
    return false;
  }
  // The snapshot reaches the disk before it takes the name of the earlier copy.
  const int fd = ::open(QFile::encodeName(part).constData(), O_RDONLY | O_CLOEXEC);
  const int synced = fd >= 0 && ::fsync(fd) == 0 ? 0 : errno;
  if (fd >= 0) ::close(fd);
  if (synced || ::rename(QFile::encodeName(part).constData(), QFile::encodeName(to).constData()) != 0) {
    const int e = synced ? synced : errno;
    QFile::remove(part);
    return fail(error, QStringLiteral("%1 could not be written: %2").arg(to, files::reasonText(e)));
  }
  for (const char* s : kSidecars) QFile::remove(to + QLatin1String(s));
  return true;
}

// A folder as the disk knows it: links followed, also for a part not made yet.
QString realPath(const QString& path) {
  QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
  QString rest;
  while (!p.isEmpty()) {
    const QString canonical = QFileInfo(p).canonicalFilePath();
    if (!canonical.isEmpty()) return rest.isEmpty() ? canonical : QDir::cleanPath(canonical + QLatin1Char('/') + rest);
    const QString name = QFileInfo(p).fileName();
    if (name.isEmpty()) break;
    rest = rest.isEmpty() ? name : name + QLatin1Char('/') + rest;
    p = QFileInfo(p).absolutePath();
  }
  return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

bool within(const QString& path, const QString& folder) {
  return path == folder || path.startsWith(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'));
}

// Where the backup may not go: the live data folder or the program folder, the folder
// itself, anything inside it, or a folder that holds it (its copy would land in it).
// "" when `target` (a real path) is none of these.
QString refusedTarget(const QString& target, const QString& data) {
  if (within(target, data)) return QStringLiteral("The backup cannot be stored in the data folder itself.");
  if (within(data, target))
    return QStringLiteral("The backup cannot be stored in %1: the data folder %2 is inside it.").arg(target, data);
  if (programFolder.trimmed().isEmpty()) return QString();
  const QString program = realPath(programFolder);
  if (within(target, program))
    return QStringLiteral("The backup cannot be stored in the program folder %1.").arg(program);
  if (within(program, target))
    return QStringLiteral("The backup cannot be stored in %1: the program folder %2 is inside it.")
        .arg(target, program);
  return QString();
}

using FileId = QPair<quint64, quint64>;  // device and inode

bool fileId(const QString& path, FileId* id) {
  struct stat st {};
  if (::stat(QFile::encodeName(path).constData(), &st) != 0) return false;
  *id = {quint64(st.st_dev), quint64(st.st_ino)};
  return true;
}

// Every file a program of this computer has open (as far as this user may see), this
// program's own connections among them.
QSet<FileId> filesOpenHere() {
  QSet<FileId> open;
  const QStringList processes = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
  for (const QString& pid : processes) {
    if (pid.isEmpty() || !pid.at(0).isDigit()) continue;
    const QString fds = QStringLiteral("/proc/") + pid + QStringLiteral("/fd");
    for (const QString& fd : QDir(fds).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot)) {
      FileId id;
      if (fileId(fds + QLatin1Char('/') + fd, &id)) open.insert(id);
    }
  }
  return open;
}

// A database some connection is working in: its journal is beside it, or a lock on
// SQLite's lock bytes is held (another workstation's too, where the share passes locks).
bool databaseBusy(const QString& path) {
  for (const char* s : kSidecars)
    if (QFileInfo::exists(path + QLatin1String(s))) return true;
  const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  struct flock probe {};
  probe.l_type = F_WRLCK;
  probe.l_whence = SEEK_SET;
  probe.l_start = 0x40000000;  // SQLite's pending, reserved and shared lock bytes
  probe.l_len = 512;
  const bool locked = ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
  ::close(fd);
  return locked;
}

QString withoutTrailingSlash(QString folder) {
  while (folder.endsWith(QLatin1Char('/'))) folder.chop(1);
  return folder;
}

}  // namespace

bool CopyDataFolder(const QString& source, const QString& destination, QString* error,
                    const std::function<bool(qint64, qint64)>& progress) {
  // Folders are compared as the disk knows them: a destination reached through a link
  // to the program or data folder would otherwise replace the live databases.
  const QString from = realPath(source);
  const QString name = QFileInfo(QDir::cleanPath(QFileInfo(source).absoluteFilePath())).fileName();
  if (!QFileInfo(from).isDir() || name.isEmpty())
    return fail(error, QStringLiteral("The data folder %1 cannot be found.").arg(source));
  const QString named = QDir::cleanPath(QFileInfo(destination).absoluteFilePath() + QLatin1Char('/') + name);
  const QString target = realPath(named);
  if (const QString refused = refusedTarget(target, from); !refused.isEmpty())
    return fail(error, target == named ? refused : refused + QStringLiteral("\n(%1 leads to %2.)").arg(named, target));

  struct Item {
    QString relative;
    qint64 size;
    bool database;
  };
  std::vector<Item> items;
  QStringList folders;
  QSet<QString> databases;
  qint64 total = 0;
  QDirIterator it(from, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                  QDirIterator::Subdirectories);
  while (it.hasNext()) {
    it.next();
    const QFileInfo fi = it.fileInfo();
    const QString relative = QDir(from).relativeFilePath(fi.absoluteFilePath());
    if (fi.isDir()) {
      folders << relative;
      continue;
    }
    const bool database = db::isSqliteFile(fi.absoluteFilePath());
    if (database) databases.insert(relative);
    items.push_back({relative, fi.size(), database});
    total += fi.size();
  }
  // A database's own journal is part of its snapshot, not a file of its own.
  std::erase_if(items, [&](const Item& item) {
    for (const char* s : kSidecars)
      if (item.relative.endsWith(QLatin1String(s)) && databases.contains(item.relative.chopped(qstrlen(s))))
        return true;
    return false;
  });

  // Nothing is written over a file in use: a live database reached through a link
  // inside the destination, a file a program has open, a database another connection
  // is working in. Checked for every file before the first is written.
  QSet<FileId> live = filesOpenHere();
  for (const QString& f : {parcelDbPath, from}) {
    FileId id;
    if (!f.isEmpty() && fileId(f, &id)) live.insert(id);
  }
  for (const Item& item : items) {
    FileId id;
    if (fileId(from + QLatin1Char('/') + item.relative, &id)) live.insert(id);
  }
  for (const Item& item : items) {
    const QString to = target + QLatin1Char('/') + item.relative;
    if (const QString folder = realPath(QFileInfo(to).absolutePath()); !within(folder, target))
      return fail(error, QStringLiteral("The backup cannot be stored through %1: it leads to %2, outside the backup "
                                        "folder.")
                             .arg(QFileInfo(to).absolutePath(), folder));
    FileId id;
    if (!fileId(to, &id)) continue;
    if (live.contains(id) || (item.database && databaseBusy(to)))
      return fail(error, QStringLiteral("%1 is in use (a database open in a program or a file of the data folder): "
                                        "the backup does not write over it. Nothing was copied.")
                             .arg(to));
  }

  if (!QDir().mkpath(target)) return fail(error, QStringLiteral("The folder %1 cannot be made.").arg(target));
  for (const QString& f : folders)
    if (!QDir().mkpath(target + QLatin1Char('/') + f))
      return fail(error, QStringLiteral("The folder %1 cannot be made.").arg(target + QLatin1Char('/') + f));

  qint64 done = 0;
  if (progress && !progress(0, total)) return fail(error, QStringLiteral("The backup was cancelled."));
  for (const Item& item : items) {
    if (!copyOne(from + QLatin1Char('/') + item.relative, target + QLatin1Char('/') + item.relative, item.database,
                 error))
      return false;
    done += item.size;
    if (progress && !progress(done, total)) return fail(error, QStringLiteral("The backup was cancelled."));
  }
  return true;
}

void BackupDatabases(int chooseFolder, QWidget* owner) {
  QString destination;
  for (int f = chooseFolder;; f = 1) {
    if (f == 1 || backupFolder.isEmpty()) {
      destination = BrowseForFolder(QStringLiteral("Locate the drive and directory to store the backup databases."));
      if (destination.isEmpty()) {
        dialogAnswer = true;
        return;
      }
    } else {
      destination = backupFolder;
    }
    if (QFileInfo(destination).isDir()) break;
    MsgBox(QStringLiteral("The default backup destination ") + destination + QStringLiteral(" cannot be found.\n") +
           QStringLiteral("You must select the destination manually."));
  }

  QProgressDialog window(QStringLiteral("Copying ") + dataFolder + QStringLiteral(" ..."), QStringLiteral("Cancel"), 0,
                         1000, owner);
  window.setObjectName(QStringLiteral("BackupProgress"));
  window.setWindowTitle(QStringLiteral(" Backup"));
  window.setWindowModality(Qt::ApplicationModal);
  window.setMinimumDuration(0);
  window.setValue(0);
  QString error;
  const bool ok = CopyDataFolder(dataFolder, destination, &error, [&window](qint64 done, qint64 total) {
    window.setValue(total > 0 ? int(done * 1000 / total) : 1000);
    QApplication::processEvents();
    return !window.wasCanceled();
  });
  window.close();
  PauseSeconds(1);

  if (!ok) {
    MsgBox(QStringLiteral("The backup operation has failed or canceled.\n"
                          "Until successful, you will not have a good set\n"
                          "of database files. Please check your source and\n"
                          "destination folder locations and try again.     ") +
               (error.isEmpty() ? QString() : QStringLiteral("\n\n") + error),
           vb::vbCritical, QStringLiteral(" Backup Failed"));
    return;
  }
  MsgBox(QStringLiteral("You will find the backup database on the location you selected:\n") +
             withoutTrailingSlash(destination) + QLatin1Char('/') + QFileInfo(QDir::cleanPath(dataFolder)).fileName() +
             QStringLiteral("/\nPlease ensure the safe removal of your\n"
                            "removable media and store it in a safe place. "),
         vb::vbInformation, QStringLiteral(" Completed"));
}

bool ExitApp(QWidget* dashboard) {
  // Every other window first, so one holding unsaved input can ask; one that refuses
  // keeps the program running.
  QList<QPointer<QWidget>> open;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w != dashboard && w->isVisible()) open << w;
  for (const QPointer<QWidget>& w : open)
    if (w && w->isVisible() && !w->close()) return false;

  const QString n = QString::number(sblVersion);
  // Written whatever comes next; a data folder that cannot be reached does not stop the exit.
  WriteTextLines(dataFolder + QStringLiteral("/sblversion.txt"),
                 {sblVersion < 0 ? n + QLatin1Char(' ') : QLatin1Char(' ') + n + QLatin1Char(' ')});

  if (backupOption == 1) {
    BackupDatabases(0, dashboard);
  } else if (backupOption == 0) {
    if (MsgBox(QStringLiteral("Do you want to backup your database?    \nClick 'Yes' to backup."),
               vb::vbYesNo | vb::vbQuestion, QStringLiteral(" Backup database")) == vb::vbYes)
      BackupDatabases(0, dashboard);
  }
  EndProgram();
  return true;
}

void EndProgram() {
  if (g_endHook) {
    g_endHook();
    return;
  }
  // Every event loop stops, nested ones too; no window sees another event.
  QApplication::exit(0);
}

void setProgramEndHook(std::function<void()> hook) { g_endHook = std::move(hook); }
