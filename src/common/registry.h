#pragma once
// The settings store: named text values kept outside the settings file (where the
// main program lives, for the updater; what the support files report), and the
// lookup of the sibling suite's key.
//
// Two places, chosen once at start-up:
//  - the registry: an INI file shared by the main program and the updater, at
//    $VEXA_REGISTRY, else ${XDG_CONFIG_HOME:-~/.config}/viza/registry.ini. Each
//    registry key is one group, named by its full path as regedit names it:
//        [HKEY_LOCAL_MACHINE\SOFTWARE\viza\ZODA2008\Settings]
//        EP="/opt/vexa"
//        Count=dword:00000105
//    Strings are quoted with \\ \" \r \n \t escapes (an unquoted value is read as
//    it stands); numbers are regedit's dword:hhhhhhhh. Names compare without case.
//  - files: when the first line of w7.txt in the program folder is "1", one file per
//    value in the program folder's settings/ folder, holding the value and CR LF.

#include <QString>

enum class RegistryHive { LocalMachine };

// The path of the registry file in use.
QString RegistryFilePath();

void ChooseSettingsStore();
void UseOwnSettingsKey();
void UseSiblingSettingsKey();

// Every caller passes settingsAppName and "Settings"; neither changes the place.
void WriteStoredSetting(const QString& appName, const QString& section, const QString& name, const QString& text);
QString ReadStoredSetting(const QString& appName, const QString& section, const QString& name,
                          const QString& defaultText);

// True when the value was read; `value` gets it ("" when the key or value is missing,
// or the data are 1024 bytes or longer). A value of an unknown type leaves `value`.
bool RegReadString(RegistryHive hive, const QString& keyPath, const QString& name, QString& value);
// True when written. An empty `value` is stored (and left in the caller's variable)
// as one blank.
bool RegWriteString(RegistryHive hive, const QString& keyPath, const QString& name, QString& value);
// A 32-bit number value, as the installers of the sibling suite write some.
bool RegWriteDword(RegistryHive hive, const QString& keyPath, const QString& name, qint32 value);

void FileSettingWrite(const QString& name, const QString& text);
QString FileSettingRead(const QString& name, const QString& defaultText);

// Looks up the sibling suite; sets siblingFolder and siblingExe. True when installed.
bool DetectSiblingSuite();

// The two keys.
extern const char* const kOwnSettingsKey;      // SOFTWARE\viza\ZODA2008\Settings
extern const char* const kSiblingSettingsKey;  // SOFTWARE\viza\RIVO2006\Settings
