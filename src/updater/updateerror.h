#pragma once
// The errors of an update run: each is reported once, by the run's handler.

#include <QString>

namespace upd {

// An error of a run, reported once by the run's handler.
struct UpdateError {
  bool connecting = false;  // "Error Connecting"; otherwise "Error Updating"
  int number = 0;
  QString description;
  bool cancelled = false;  // the user stopped the run: nothing to report
};

inline UpdateError connectingError() { return UpdateError{true, 13, QStringLiteral("Type mismatch")}; }
inline UpdateError updatingError(int number, const QString& description) { return UpdateError{false, number, description}; }
inline UpdateError cancelledRun() { return UpdateError{false, 0, QString(), true}; }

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

}  // namespace upd
