#pragma once
// The errors of an update run: each is reported once, by the run's handler.

#include <QString>
#include <QStringList>

namespace upd {

// An error of a run, reported once by the run's handler.
struct UpdateError {
  bool connecting = false;  // "Error Connecting"; otherwise "Error Updating"
  int number = 0;
  QString description;
  bool cancelled = false;  // the user stopped the run: nothing to report
  // The installation's folder cannot be written: the administrator must run it.
  bool fileAccess = false;
  // Files that a failure could not put back as they were: the installation needs the
  // update again.
  QStringList notPutBack;
};

inline UpdateError updatingError(int number, const QString& description) {
  UpdateError e;
  e.number = number;
  e.description = description;
  return e;
}
inline UpdateError connectingError() {
  UpdateError e = updatingError(13, QStringLiteral("Type mismatch"));
  e.connecting = true;
  return e;
}
inline UpdateError cancelledRun() {
  UpdateError e;
  e.cancelled = true;
  return e;
}

constexpr int kErrSubscript = 9;
constexpr int kErrBadName = 52;
constexpr int kErrNotFound = 53;
constexpr int kErrDiskFull = 61;
constexpr int kErrPermission = 70;
constexpr int kErrPathNotFound = 76;
// A file that is not the one the signed list describes.
constexpr int kErrNotVerified = 1001;

// The error of a failed file operation, from the system's own reason.
UpdateError fileError(const QString& path, int err);
// A failure after which these files of the installation could not be put back.
UpdateError notPutBack(UpdateError failure, const QStringList& files);

}  // namespace upd
