#pragma once
// The settings file PTamro.ini (14 lines, fixed order, no keys) and the small
// configuration files read with it (def.txt, browser.txt, the tax-roll marker, the
// letterhead).

#include <QString>
#include <QStringList>

// Lines 1 to 11 of the settings file, as values.
struct Settings {
  QString dataFolderLine;  // line 1 as read: the preferences window shows and compares it
  QString townName, townAddress, townCity, townState, townZip, townPhone;
  int backupOption = 0;
  bool shareSiblingParcels = false;
  float letterFontSize = 12;
  QString letterFontName;

  // Makes these the values the program runs with; `keepDataFolder` leaves the data
  // folder in use as it is.
  void makeRunning(bool keepDataFolder) const;
};

// Reads the settings file at `path` into `settings` without touching the running values
// (first run: writes the defaults; a short file is repaired). An unreadable file other
// than the program folder's falls back to that one; `path` is left naming the file read.
void ReadSettings(QString* path, Settings* settings);

// The files read with the settings file (case counters, letterhead, def.txt, the
// tax-roll marker, the parcel file in use), after the settings of `path` were taken into
// use. False when the program must end (e.g. missing letterhead).
bool ReadCompanionFiles(const QString& path);

// Reads the settings file at `path` into the program-wide values (first run: writes
// the defaults) and then its companion files. Gives false when the program must end
// (e.g. missing letterhead).
//
// A line that cannot be used falls back to its default on its own, keeping the rest:
// a blank data folder (line 1) gives the program folder's databases folder, a font
// size (line 10) that is not a positive number gives 12, a blank font name (line 11)
// gives "Times New Roman". Only a missing file or one of fewer than 14 lines is
// replaced by the defaults.
//
// `keepDataFolder`: the data folder already in use (and its forms folder) stays in use
// whatever line 1 now says; the preferences window re-reads this way, so that a new
// folder the user chose not to switch to yet is not taken up behind the user's back.
bool ReadSettingsFile(const QString& path, bool keepDataFolder = false);

// The program folder's settings file.
QString SettingsFilePath();

// The data folder that line 1 of the settings file names: trimmed, a bare name taken as
// a folder of the program folder, blank giving the default data folder.
QString DataFolderFromSetting(const QString& line);

// The 14 lines of a first run.
QStringList DefaultSettingsLines(bool shareSiblingParcels);

// Lines 12 to 14: kept for the file's shape; nothing reads them.
extern const char* const kReservedSettingsLines[3];

// def.txt of the program folder into defDataFolder, backupFolder, onlineCodesUrl and
// localCodesPath (defDataFolder ends up as dataFolder, backupFolder trimmed).
void ReadDefaultsFile();

// browser.txt of the program folder: line 1 into browseTarget, line 2 into
// useDefaultBrowser ("F" only for an "F" with blanks around it, else "T"). A missing
// file or line keeps the value concerned.
void ReadBrowserFile();

// parcelDbPath from siblingInstalled, shareSiblingParcels and dataFolder (sharing is
// switched off when the sibling suite is not installed).
void SetParcelDbPath();

// The letterhead gTitle.rtf of the forms folder into `letterhead`; false when it is
// missing, not rich text, or beyond the bounds of every form (`refusal` then says which).
bool LoadLetterhead(QString* refusal = nullptr);
