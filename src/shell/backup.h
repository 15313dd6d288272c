#pragma once
// Backup of the data folder and the end of the program.
//
// The whole data folder arrives as a subfolder of the destination under its own name,
// replacing files of an earlier copy there. Each database is copied as one consistent
// snapshot even while another workstation works in it; every other file (the library
// folders, the small text files) is copied as it is.

#include <QString>
#include <functional>

class QWidget;

// Copies `source` into `destination` + "/" + the source's own name. `progress` hears
// the bytes done and the total after each file and may answer false to cancel. False
// with the reason in `error` when a file could not be copied, when the copy was
// cancelled, or when the destination is the data folder itself or lies inside it.
bool CopyDataFolder(const QString& source, const QString& destination, QString* error = nullptr,
                    const std::function<bool(qint64 done, qint64 total)>& progress = {});

// The backup routine: the destination is backupFolder when it is set and chooseFolder
// is 0, otherwise the user picks it. A destination that does not exist is reported and
// the user picks another; a cancelled pick sets dialogAnswer and copies nothing. The
// copy shows a progress window owned by `owner` and ends with the completion or the
// failure message.
void BackupDatabases(int chooseFolder, QWidget* owner);

// The exit path: closes every other window (a window with unsaved input may refuse,
// and then the program goes on and this gives false), writes sblversion.txt, backs up
// or offers to as backupOption says, and ends the program.
bool ExitApp(QWidget* dashboard);

// Ends the program at once, without the exit path (after the updater or the repair
// tool has started).
void EndProgram();

// Tests replace the end of the program; an empty hook restores it.
void setProgramEndHook(std::function<void()> hook);
