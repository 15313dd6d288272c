#pragma once
// Where a document may be written. Every file dialog that writes (a document's Save
// As, a printout saved as PDF, ...) asks here before it writes, so that no document
// ever replaces one of the program's own files: a database of the data folder (or any
// file that is a database), the users file, the settings file and the settings store,
// whatever the installation laid out (programs, libraries, the version list and its
// signature, help, settings, blank databases), any program or script, and, for a user
// who may not change them, the forms. A read-only user writes documents only outside
// the data and forms folders.

#include <QString>

// "" when a document may be written to `path`; otherwise the reason, naming the file.
QString SaveTargetRefusal(const QString& path);

// Shows the reason (exclamation icon, `title`) and gives true when `path` is refused.
bool SaveTargetRefused(const QString& path, const QString& title);

// True when `path` (followed through links) is `folder` or lies anywhere beneath it.
bool PathWithin(const QString& path, const QString& folder);
