#pragma once
// The updater's module: its state for the whole run, its own versions of the shared
// procedures, and the start flow Main. The updater shares dialogAnswer,
// defaultBrowserExe and defaultBrowserFound with the main module (common/mainfrm.h).

#include <QString>
#include <QStringList>
#include <functional>

namespace upd {

extern bool noRestart;
extern bool localMode;
extern int updateMode;  // 1 web, 2 send to a folder, 3 receive from a folder
extern QString mainExePath;
extern QString sourceFolder;
extern QString targetFolder;
extern bool filesUpdated;
extern QString pathFolder;
extern QString runCommand;
// The run-once script this run delivered (verified against the signed list), or "".
extern QString runonceDelivered;

void resetUpdaterValues();

// The updater's own folder: where v.dat, s.dat, updated.fl and crev.htm live.
QString UpdaterFolder();

// The start flow: dialogs, the chosen update, revision notes, restart. Gives the
// process's exit code.
int Main();

// --- procedures ---
bool FileExists(const QString& path);
// The file-name part of `path` (cut down to it); pathFolder gets the folder part.
// Splits at the last "/", "\" or ":".
QString SplitPath(QString& path);
QString FindDefaultBrowser(int& resultCode);
// Opens a page or document through the desktop; a failure shows a message and the
// updater goes on.
void OpenWithBrowser(const QString& file);
// The settings key shared with the main program (never the main program's file store).
QString ReadStoredSetting(const QString& appName, const QString& section, const QString& key,
                          const QString& defaultText);
// The updater's settings with the default the installation ships in its settings/
// folder (a file per value).
QString ReadUpdaterSetting(const QString& key);

// The update server's base address: "https://host[:port]" as set, or "http://" + host.
QString UpdateServerBase();
// The main program as EP/AE name it, or its default beside the updater.
QString MainProgramFromSettings();
// True when `path` names an executable file in a folder that holds v.dat.
bool IsInstalledMainProgram(const QString& path);

// Starting programs: the main program at the end, /bin/sh for a delivered run-once
// script. Tests replace it; `wait` asks the starter to return when the program ended.
using ProgramStarter = std::function<bool(const QString& program, const QStringList& arguments, bool wait)>;
void setProgramStarter(ProgramStarter starter);  // an empty one restores the real start
// The file picker of the locate dialog and the folder picker: tests replace them.
using FilePicker = std::function<QString(const QString& title, const QString& fileName)>;
void setFilePicker(FilePicker picker);
using FolderPicker = std::function<QString(const QString& prompt)>;
void setFolderPicker(FolderPicker picker);
QString PickFile(const QString& title, const QString& fileName);
QString PickFolder(const QString& prompt);
bool StartProgram(const QString& program, const QStringList& arguments, bool wait);

}  // namespace upd
