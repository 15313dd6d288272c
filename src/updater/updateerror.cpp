#include "updater/updateerror.h"

#include <cerrno>

namespace upd {

// The error of a failed file operation, from the system's own reason.
UpdateError fileError(const QString& path, int err) {
  switch (err) {
    case EACCES:
    case EPERM:
    case EROFS:
      return updatingError(kErrPermission, QStringLiteral("Permission denied: ") + path);
    case ENOSPC:
    case EDQUOT:
      return updatingError(kErrDiskFull, QStringLiteral("Disk full: ") + path);
    case ENOENT:
    case ENOTDIR:
      return updatingError(kErrPathNotFound, QStringLiteral("Path not found: ") + path);
    default:
      return updatingError(75, QStringLiteral("Path/File access error: ") + path);
  }
}

}  // namespace upd
