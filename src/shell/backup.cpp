#include "shell/backup.h"

#include "platform/db/connection.h"
#include "common/msgbox.h"
#include "common/services.h"
#include "common/mainfrm.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QProgressDialog>
#include <QSet>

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
  const QString part = to + QStringLiteral(".part");
  QFile::remove(part);
  if (database) {
    if (!snapshotDatabase(from, part, error)) {
      QFile::remove(part);
      return false;
    }
  } else if (!QFile::copy(from, part)) {
    QFile::remove(part);
    return fail(error, QStringLiteral("%1 could not be copied to %2.").arg(from, to));
  }
  if (QFile::exists(to) && !QFile::remove(to)) {
    QFile::remove(part);
    return fail(error, QStringLiteral("%1 could not be replaced.").arg(to));
  }
  if (!QFile::rename(part, to)) {
    QFile::remove(part);
    return fail(error, QStringLiteral("%1 could not be written.").arg(to));
  }
  if (database)
    for (const char* s : kSidecars) QFile::remove(to + QLatin1String(s));
  return true;
}

QString withoutTrailingSlash(QString folder) {
  while (folder.endsWith(QLatin1Char('/'))) folder.chop(1);
  return folder;
}

}  // namespace

bool CopyDataFolder(const QString& source, const QString& destination, QString* error,
                    const std::function<bool(qint64, qint64)>& progress) {
  const QString from = QDir::cleanPath(QFileInfo(source).absoluteFilePath());
  const QString name = QFileInfo(from).fileName();
  if (!QFileInfo(from).isDir() || name.isEmpty())
    return fail(error, QStringLiteral("The data folder %1 cannot be found.").arg(source));
  const QString target = QDir::cleanPath(QFileInfo(destination).absoluteFilePath() + QLatin1Char('/') + name);
  if (target == from || target.startsWith(from + QLatin1Char('/')))
    return fail(error, QStringLiteral("The backup cannot be stored in the data folder itself."));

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
      if (item.relative.endsWith(QLatin1String(s)) && databases.contains(item.relative.chopped(qstrlen(s)))) return true;
    return false;
  });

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
