#include "shell/settingsfile.h"

#include "common/msgbox.h"
#include "common/registry.h"
#include "shell/hasTAMRO.h"
#include "common/mainfrm.h"
#include "documents/RichTextBox.h"
#include "platform/db/parcelsquare.h"
#include "platform/files/safewrite.h"
#include "platform/rtf/rtf.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextDocument>

#include <cmath>
#include <limits>

const char* const kReservedSettingsLines[3] = {"NYS Fire Prevention & Bldg Code", "Building and Zoning Codes", "0"};

namespace {

const char* const kDefaultFontName = "Times New Roman";
constexpr float kDefaultFontSize = 12;
constexpr int kSettingsLineCount = 14;
constexpr float kSmallestFontSize = 6, kLargestFontSize = 72;

QString defaultDataFolder() {
  QString folder = programFolder;
  while (folder.endsWith(QLatin1Char('/')) && folder.size() > 1) folder.chop(1);
  return folder + QStringLiteral("/databases");
}

int backupOptionOf(const QString& line) {
  const double v = std::nearbyint(Val(line));  // halves to even, as the old reader rounded
  if (v < std::numeric_limits<short>::min() || v > std::numeric_limits<short>::max()) return 0;
  return static_cast<int>(v);
}

// Lines 1 to 11 of a complete settings file as values.
Settings settingsOf(const QStringList& lines) {
  Settings s;
  s.dataFolderLine = lines.at(0);
  s.townName = lines.at(1);
  s.townAddress = lines.at(2);
  s.townCity = lines.at(3);
  s.townState = lines.at(4);
  s.townZip = lines.at(5);
  s.townPhone = lines.at(6);
  s.backupOption = backupOptionOf(lines.at(7));
  s.shareSiblingParcels = lines.at(8).toUpper() == QLatin1String("TRUE");
  bool ok = false;
  const float size = lines.at(9).trimmed().toFloat(&ok);
  s.letterFontSize = ok && size >= kSmallestFontSize && size <= kLargestFontSize ? size : kDefaultFontSize;
  s.letterFontName = lines.at(10).trimmed().isEmpty() ? QString::fromLatin1(kDefaultFontName) : lines.at(10);
  return s;
}

// The first run: ask about sharing when the sibling suite is there, and write the
// defaults. False when the file could not be written (a read-only program folder, a
// full disk): the user is told which file and why, and the program goes on with the
// defaults, which the next start tries to write again.
bool writeFirstRunSettings(const QString& path, bool* share) {
  siblingInstalled = DetectSiblingSuite();
  *share = false;
  if (siblingInstalled) {
    hasTAMRO::instance()->exec();
    *share = !dialogAnswer;
  }
  QString why;
  if (WriteTextLines(path, DefaultSettingsLines(*share), &why)) return true;
  MsgBox(QStringLiteral("The settings file %1 could not be written: %2\nThe default settings are used for this "
                        "session.")
             .arg(QDir::toNativeSeparators(path), why),
         vb::vbExclamation, QStringLiteral(" Settings"));
  return false;
}

// A file that lost its last lines (a failed copy, a full disk) keeps what it has: the
// missing lines take their defaults, the old file stays beside it as PTamro.bak, and the
// user hears about it once. False when the repaired file could not be written.
bool repairShortSettings(const QString& path, QStringList* lines) {
  const QStringList defaults = DefaultSettingsLines(false);
  for (qsizetype i = lines->size(); i < kSettingsLineCount; ++i) lines->append(defaults.at(i));
  const QString backup = QFileInfo(path).absolutePath() + QStringLiteral("/PTamro.bak");
  QString why;
  const bool kept = files::copyFile(path, backup, &why);
  const bool written = kept && WriteTextLines(path, *lines, &why);
  MsgBox(written ? QStringLiteral("The settings file %1 was incomplete and has been repaired: the missing lines "
                                  "have their default values. The old file is kept as %2.")
                       .arg(QDir::toNativeSeparators(path), QDir::toNativeSeparators(backup))
                 : QStringLiteral("The settings file %1 is incomplete and could not be repaired (%2) The missing "
                                  "lines have their default values for this session.")
                       .arg(QDir::toNativeSeparators(path), why),
         vb::vbExclamation, QStringLiteral(" Settings"));
  return written;
}

}  // namespace

QString DataFolderFromSetting(const QString& line) {
  const QString folder = line.trimmed();
  if (folder.isEmpty()) return defaultDataFolder();
  // A bare name is a folder of the program folder (the program runs from there).
  if (QDir::isRelativePath(folder)) return programFolder + QLatin1Char('/') + folder;
  return folder;
}

QString SettingsFilePath() {
  QString folder = programFolder;
  while (folder.endsWith(QLatin1Char('/')) && folder.size() > 1) folder.chop(1);
  return folder + QStringLiteral("/PTamro.ini");
}

QStringList DefaultSettingsLines(bool share) {
  QStringList lines{defaultDataFolder()};
  for (int i = 0; i < 6; ++i) lines << QString();
  lines << QStringLiteral("0") << (share ? QStringLiteral("True") : QStringLiteral("False")) << QStringLiteral("12")
        << QString::fromLatin1(kDefaultFontName);
  for (const char* reserved : kReservedSettingsLines) lines << QString::fromLatin1(reserved);
  return lines;
}

bool LoadLetterhead(QString* refusal) {
  QFile file(formsFolder + QStringLiteral("/gTitle.rtf"));
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  // Read as every form is, with the editor's bounds: the letterhead goes into every
  // letter, and one beyond them would hold each letter for many seconds.
  RichTextBox check;
  const RichTextBox::LoadResult read = check.loadRtf(bytes);
  if (!read.loaded()) {
    if (refusal && read.status == RichTextBox::LoadStatus::TooLarge) *refusal = read.message;
    return false;
  }
  letterhead = rtf::toText(bytes);
  return true;
}

void ReadDefaultsFile() {
  defDataFolder.clear();
  backupFolder.clear();
  const QString path = programFolder + QStringLiteral("/def.txt");
  QStringList lines;
  if (FileExists(path) && ReadTextLines(path, &lines)) {
    QString* const targets[] = {&defDataFolder, &backupFolder, &onlineCodesUrl, &localCodesPath};
    for (int i = 0; i < 4 && i < lines.size(); ++i) *targets[i] = lines.at(i);
  }
  defDataFolder = dataFolder;
  backupFolder = backupFolder.trimmed();
}

void ReadBrowserFile() {
  const QString path = programFolder + QStringLiteral("/browser.txt");
  QStringList lines;
  if (!FileExists(path) || !ReadTextLines(path, &lines)) return;
  if (lines.size() >= 1) browseTarget = lines.at(0);
  if (lines.size() >= 2)
    useDefaultBrowser = lines.at(1).trimmed() == QLatin1String("F") ? QStringLiteral("F") : QStringLiteral("T");
}

void SetParcelDbPath() {
  if (siblingInstalled && shareSiblingParcels) {
    parcelDbPath = siblingFolder + QStringLiteral("/databases/sbl.mdb");
  } else {
    if (!siblingInstalled) shareSiblingParcels = false;
    parcelDbPath = dataFolder + QStringLiteral("/sbl.mdb");
  }
  // The sibling suite's file never gets the parcels' spatial index and its triggers.
  db::setForeignParcelFile(shareSiblingParcels ? parcelDbPath : QString());
}

void Settings::makeRunning(bool keepDataFolder) const {
  if (!keepDataFolder) {
    dataFolderSetting = dataFolderLine;
    SetDataFolder(DataFolderFromSetting(dataFolderLine));
  }
  ::townName = townName;
  ::townAddress = townAddress;
  ::townCity = townCity;
  ::townState = townState;
  ::townZip = townZip;
  ::townPhone = townPhone;
  ::backupOption = backupOption;
  ::shareSiblingParcels = shareSiblingParcels;
  ::letterFontSize = letterFontSize;
  ::letterFontName = letterFontName;
}

void ReadSettings(QString* path, Settings* settings) {
  bool firstRunDone = false;
  for (;;) {
    QStringList lines;
    const bool exists = QFileInfo::exists(*path);
    const bool readable = exists && ReadTextLines(*path, &lines);
    if (exists && !readable && *path != SettingsFilePath()) {
      *path = SettingsFilePath();  // an unreadable file elsewhere: try the program folder's
      continue;
    }
    if (readable && lines.size() >= kSettingsLineCount) {
      *settings = settingsOf(lines);
      return;
    }
    if (readable) {
      repairShortSettings(*path, &lines);
      *settings = settingsOf(lines);
      return;
    }
    // Missing or short: the first run. A file that exists but cannot be read is never
    // overwritten, and the defaults are written at most once per call; otherwise the
    // defaults are used for this run only.
    bool share = false;
    if (!firstRunDone && !(exists && !readable)) {
      firstRunDone = true;
      if (writeFirstRunSettings(*path, &share)) continue;
    }
    *settings = settingsOf(DefaultSettingsLines(share));
    return;
  }
}

bool ReadSettingsFile(const QString& givenPath, bool keepDataFolder) {
  QString path = givenPath;
  Settings settings;
  ReadSettings(&path, &settings);
  settings.makeRunning(keepDataFolder && !dataFolder.isEmpty());
  return ReadCompanionFiles(path);
}

bool ReadCompanionFiles(const QString& path) {
  LoadCaseCounters();

  if (!QFileInfo(formsFolder).isDir()) {
    MsgBox(QStringLiteral("The forms folder %1 cannot be found. It belongs beside the data folder %2, which line 1 "
                          "of %3 names. Please correct that line or ask your administrator.")
               .arg(QDir::toNativeSeparators(formsFolder), QDir::toNativeSeparators(dataFolder),
                    QDir::toNativeSeparators(path)),
           vb::vbCritical);
    return false;
  }
  QString refusal;
  if (!LoadLetterhead(&refusal)) {
    MsgBox(QStringLiteral("Tamro encountered a fatal error and cannot continue. You may need to reinstall the "
                          "application.") +
               (refusal.isEmpty() ? QString()
                                  : QStringLiteral("\r\n\r\nThe letterhead ") +
                                        QDir::toNativeSeparators(formsFolder + QStringLiteral("/gTitle.rtf")) +
                                        QStringLiteral(" cannot be used:\r\n") + refusal),
           vb::vbOKOnly);
    return false;
  }

  ReadDefaultsFile();

  const QString importedMarker = dataFolder + QStringLiteral("/imported.txt");
  rpsImported = QFileInfo::exists(importedMarker);
  if (!QFileInfo::exists(dataFolder + QStringLiteral("/rps.mdb"))) rpsImported = false;

  siblingInstalled = DetectSiblingSuite();
  SetParcelDbPath();
  return true;
}
