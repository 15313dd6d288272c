#include "updater/updateerror.h"

#include "updater/Mainfrm.h"

#include <QFileInfo>

#include <cerrno>

namespace upd {

// The error of a failed file operation, from the system's own reason.
UpdateError fileError(const QString& path, int err) {
  switch (err) {
    case EACCES:
    case EPERM:
    case EROFS: {
      // What the installation's own folders refuse is a question of the account.
      const QString folder = UpdaterFolder() + QLatin1Char('/');
      const QString mainFolder = QFileInfo(mainExePath).absolutePath() + QLatin1Char('/');
      if ((path + QLatin1Char('/')).startsWith(folder) || (!mainExePath.isEmpty() && path.startsWith(mainFolder))) {
        UpdateError e = updatingError(75, QStringLiteral("Path/File access error: ") + path);
        e.fileAccess = true;
        return e;
      }
      return updatingError(kErrPermission, QStringLiteral("Permission denied: ") + path);
    }
    case ENOSPC:
    case EDQUOT: return updatingError(kErrDiskFull, QStringLiteral("Disk full: ") + path);
    case ENOENT:
    case ENOTDIR: return updatingError(kErrPathNotFound, QStringLiteral("Path not found: ") + path);
    default: return updatingError(75, QStringLiteral("Path/File access error: ") + path);
  }
}

UpdateError notPutBack(UpdateError failure, const QStringList& files) {
  failure.fileAccess = false;
  failure.connecting = false;
  failure.notPutBack = files;
  return failure;
}

}  // namespace upd
