#pragma once
// Start-up: from nothing to the dashboard. Gives false when the program is to end
// at once (second instance, failed login, fatal settings or users-file error).
bool StartProgram();
// The program-wide values, the settings file and the users file. False when the
// program cannot go on (the reason has been shown).
bool InitGlobals();
// Opens every database file of the data folder once, so that a file of another kind (an
// Access file, an empty one) or one that cannot be written is named before any window
// uses it. The program goes on; the windows refuse what they cannot do.
void CheckDataFolderDatabases();
