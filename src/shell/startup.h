#pragma once
#include <QString>

// Start-up: from nothing to the dashboard. Gives false when the program is to end
// at once (second instance, failed login, fatal settings or users-file error).
bool StartProgram();
// The program-wide values, the settings file and the users file. False when the
// program cannot go on (the reason has been shown).
bool InitGlobals();
// Warns (once, at start-up) when the data folder lies on a share known to lack the file
// locks that keep two workstations from damaging a database; mountTable is the mount
// table to read. True when it warned.
// The mount table the share checks read by default (the system's own).
extern QString mountTableFile;
bool WarnIfDataFolderLacksLocks(const QString& mountTable = mountTableFile);
// The same for the parcel file taken from the sibling program's folder, when the parcels
// are shared and that file lies outside the data folder. True when it warned.
bool WarnIfParcelFileLacksLocks(const QString& mountTable = mountTableFile);
// Opens every database file of the data folder once, so that a file of another kind (an
// Access file, an empty one) or one that cannot be written is named before any window
// uses it. The program goes on; the windows refuse what they cannot do.
void CheckDataFolderDatabases();
