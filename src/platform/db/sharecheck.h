#pragma once
// Whether a folder's filesystem gives SQLite the byte-range locks it needs. Two
// workstations writing one file on a share without them can damage it with no error,
// so the program warns when the data folder lies on one.

#include <QString>

namespace db {

struct MountOfPath {
  QString mountPoint, fsType, source, options;  // options: the mount's and the superblock's
};

// The mount that holds `path` (the longest mount point above it) as the mount table
// file (a /proc/<pid>/mountinfo) lists it; all fields empty when none is found or the
// file cannot be read.
MountOfPath mountOf(const QString& path, const QString& mountinfoFile = QStringLiteral("/proc/self/mountinfo"));

// Why writers sharing `path` are unsafe ("CIFS mounted with nobrl", ...), or "" when the
// mount is not one known to lack locks.
QString missingLocksReason(const QString& path, const QString& mountinfoFile = QStringLiteral("/proc/self/mountinfo"));

}  // namespace db
