/*
 * Keeps named text settings in a shared INI file or in a folder with one file per value, as a flag
 * set by ChooseSettingsStore decides. Each registry read parses the INI file anew, finds the
 * group, then the line, and decodes what follows the equals sign. A write loads the same lines
 * under a lock, changes one entry and saves them all, so comments and other groups survive. The
 * selected key path is shared global state, which DetectSiblingSuite switches for the length of
 * its lookup.
 */
#include "common/registry.h"

#include "common/mainfrm.h"
#include "platform/files/safewrite.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QStringList>

const char* const kOwnSettingsKey = "SOFTWARE\\viza\\ZODA2008\\Settings";
const char* const kSiblingSettingsKey = "SOFTWARE\\viza\\RIVO2006\\Settings";

namespace {

// What a Windows reader's 1024-byte buffer could take.
constexpr int kMaxValueBytes = 1024;

QString hiveName(RegistryHive) { return QStringLiteral("HKEY_LOCAL_MACHINE"); }

// Slashes become backslashes and outer ones go, so "/SOFTWARE/viza/" and "SOFTWARE\viza" both name
// the group HKEY_LOCAL_MACHINE\SOFTWARE\viza.
QString groupName(RegistryHive hive, const QString& keyPath) {
  QString path = keyPath;
  path.replace(QLatin1Char('/'), QLatin1Char('\\'));
  while (path.startsWith(QLatin1Char('\\'))) path.remove(0, 1);
  while (path.endsWith(QLatin1Char('\\'))) path.chop(1);
  return hiveName(hive) + QLatin1Char('\\') + path;
}

// The registry file as lines, with the positions of one group and one value in it.
struct RegistryText {
  QStringList lines;

  // A missing file counts as an empty registry and succeeds. False means the file exists but can't
  // be opened; writeRaw then gives up instead of replacing it with a single value.
  bool load(const QString& path) {
    lines.clear();
    QFile f(path);
    if (!f.exists()) return true;
    if (!f.open(QIODevice::ReadOnly)) return false;
    QString text = QString::fromUtf8(f.readAll());
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines = text.split(QLatin1Char('\n'));
    // The file's closing newline leaves an empty last element. Kept, it would make bytes() add one
    // more blank line on each write.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return true;
  }

  static bool isHeader(const QString& line) {
    const QString t = line.trimmed();
    return t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'));
  }

  // First line of the group (its header), or -1.
  int findGroup(const QString& group) const {
    for (int i = 0; i < lines.size(); ++i) {
      if (!isHeader(lines[i])) continue;
      const QString t = lines[i].trimmed();
      if (t.mid(1, t.size() - 2).trimmed().compare(group, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
  }

  // One past the group's last line.
  int groupEnd(int header) const {
    int i = header + 1;
    while (i < lines.size() && !isHeader(lines[i])) ++i;
    return i;
  }

  // Splits at the first equals sign, so a value may contain more of them but a name may not. Blank
  // lines, comments and lines without a name give false and leave both outputs alone.
  static bool splitEntry(const QString& line, QString* name, QString* value) {
    const QString t = line.trimmed();
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('#'))) return false;
    const int eq = t.indexOf(QLatin1Char('='));
    if (eq <= 0) return false;
    *name = t.left(eq).trimmed();
    if (name->size() >= 2 && name->startsWith(QLatin1Char('"')) && name->endsWith(QLatin1Char('"')))
      *name = name->mid(1, name->size() - 2);
    *value = t.mid(eq + 1).trimmed();
    return true;
  }

  // The search stays inside the group, and the first of duplicate names wins, for reading as well
  // as for replacing.
  int findValue(int header, const QString& name) const {
    const int end = groupEnd(header);
    for (int i = header + 1; i < end; ++i) {
      QString n, v;
      if (splitEntry(lines[i], &n, &v) && n.compare(name, Qt::CaseInsensitive) == 0) return i;
    }
    return -1;
  }

  QByteArray bytes() const {
    QByteArray out;
    for (const QString& l : lines) out += l.toUtf8() + '\n';
    return out;
  }
};

// Line breaks must be escaped because the file is parsed line by line: a raw one would cut the
// value in two.
QString quote(const QString& text) {
  QString out = QStringLiteral("\"");
  for (const QChar c : text) {
    switch (c.unicode()) {
      case '\\': out += QLatin1String("\\\\"); break;
      case '"': out += QLatin1String("\\\""); break;
      case '\r': out += QLatin1String("\\r"); break;
      case '\n': out += QLatin1String("\\n"); break;
      case '\t': out += QLatin1String("\\t"); break;
      default: out += c;
    }
  }
  return out + QLatin1Char('"');
}

// Expects the opening quote at index 0 and stops at the first unescaped quote, ignoring the rest.
// Each backslash is consumed with the character after it, so \\n gives a backslash and the letter
// n, not a line break. An unknown escape gives its second character.
QString unquote(const QString& raw) {
  QString out;
  for (int i = 1; i < raw.size(); ++i) {
    const QChar c = raw.at(i);
    if (c == QLatin1Char('"')) break;
    if (c == QLatin1Char('\\') && i + 1 < raw.size()) {
      const QChar e = raw.at(++i);
      out += e == QLatin1Char('r')   ? QChar('\r')
             : e == QLatin1Char('n') ? QChar('\n')
             : e == QLatin1Char('t') ? QChar('\t')
                                     : e;
    } else {
      out += c;
    }
  }
  return out;
}

enum class ValueKind { String, Dword, Other };

// Takes the text after the equals sign. Numbers come out as signed decimals: dword:00000105 gives
// "261" and dword:ffffffff gives "-1". With Other, `text` is left untouched.
ValueKind parseValue(const QString& raw, QString* text) {
  if (raw.startsWith(QLatin1Char('"'))) {
    *text = unquote(raw);
    return ValueKind::String;
  }
  if (raw.startsWith(QLatin1String("dword:"), Qt::CaseInsensitive)) {
    bool ok = false;
    const quint32 bits = raw.mid(6).trimmed().toUInt(&ok, 16);
    if (!ok) return ValueKind::Other;
    *text = QString::number(static_cast<qint32>(bits));
    return ValueKind::Dword;
  }
  if (raw.startsWith(QLatin1String("hex"), Qt::CaseInsensitive)) return ValueKind::Other;
  *text = raw;
  return ValueKind::String;
}

// Read-modify-write of one value, kept apart from the updater's writes by a lock file.
bool writeRaw(RegistryHive hive, const QString& keyPath, const QString& name, const QString& raw) {
  // Such names could not be found again: splitEntry would cut them at the equals sign, and a line
  // break would split the entry.
  if (name.trimmed().isEmpty() || name.contains(QLatin1Char('=')) || name.contains(QLatin1Char('\n'))) return false;
  const QString path = RegistryFilePath();
  if (!QDir().mkpath(QFileInfo(path).absolutePath())) return false;
  // Taken before the load and held until return, so that no other holder of the lock can write
  // between this read and the save, which would undo its change. After three seconds of waiting
  // the write fails.
  QLockFile lock(path + QStringLiteral(".lock"));
  if (!lock.tryLock(3000)) return false;

  RegistryText reg;
  if (!reg.load(path)) return false;
  const QString group = groupName(hive, keyPath);
  const QString line = name + QLatin1Char('=') + raw;
  int header = reg.findGroup(group);
  if (header < 0) {
    if (!reg.lines.isEmpty() && !reg.lines.last().trimmed().isEmpty()) reg.lines << QString();
    reg.lines << QLatin1Char('[') + group + QLatin1Char(']') << line;
  } else if (int at = reg.findValue(header, name); at >= 0) {
    reg.lines[at] = line;
  } else {
    int end = reg.groupEnd(header);
    while (end > header + 1 && reg.lines[end - 1].trimmed().isEmpty()) --end;  // before the blank separator
    reg.lines.insert(end, line);
  }
  return files::writeFile(path, reg.bytes());
}

QString settingsFolder() { return programFolder + QStringLiteral("/settings"); }

// The name is used unchanged as a file name, so it must stay a single entry inside the settings
// folder.
bool isValueFileName(const QString& name) {
  return !name.isEmpty() && !name.contains(QLatin1Char('/')) && name != QLatin1String(".") &&
         name != QLatin1String("..");
}

}  // namespace

QString RegistryFilePath() {
  const QString explicitPath = qEnvironmentVariable("VEXA_REGISTRY");
  if (!explicitPath.isEmpty()) return explicitPath;
  QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (config.isEmpty()) config = QDir::homePath() + QStringLiteral("/.config");
  return config + QStringLiteral("/viza/registry.ini");
}

void UseOwnSettingsKey() {
  settingsKeyPath = QString::fromLatin1(kOwnSettingsKey);
  settingsAppName = QStringLiteral("ZODA2008");
}

void UseSiblingSettingsKey() {
  settingsKeyPath = QString::fromLatin1(kSiblingSettingsKey);
  settingsAppName = QStringLiteral("RIVO2006");
}

// Needs programFolder to be set already. A missing or empty w7.txt selects the registry.
void ChooseSettingsStore() {
  UseOwnSettingsKey();
  settingsInFiles = false;
  QStringList lines;
  if (ReadTextLines(programFolder + QStringLiteral("/w7.txt"), &lines) && !lines.isEmpty())
    settingsInFiles = lines.first().trimmed() == QLatin1String("1");
}

bool RegReadString(RegistryHive hive, const QString& keyPath, const QString& name, QString& value) {
  RegistryText reg;
  const int header = reg.load(RegistryFilePath()) ? reg.findGroup(groupName(hive, keyPath)) : -1;
  const int at = header >= 0 ? reg.findValue(header, name) : -1;
  if (at < 0) {
    value.clear();
    return false;
  }
  QString n, raw, text;
  // The result needs no check: findValue has already split this same line successfully.
  RegistryText::splitEntry(reg.lines[at], &n, &raw);
  const ValueKind kind = parseValue(raw, &text);
  if (kind == ValueKind::Other) return true;
  // The limit counts UTF-8 bytes, not characters: 600 two-byte letters make 1200 bytes and are
  // refused.
  if (text.toUtf8().size() >= kMaxValueBytes) {
    value.clear();
    return false;
  }
  value = text;
  return true;
}

bool RegWriteString(RegistryHive hive, const QString& keyPath, const QString& name, QString& value) {
  if (value.isEmpty()) value = QStringLiteral(" ");
  return writeRaw(hive, keyPath, name, quote(value));
}

// The cast keeps the bit pattern, which parseValue turns back: -1 is stored as ffffffff and 261 as
// 00000105.
bool RegWriteDword(RegistryHive hive, const QString& keyPath, const QString& name, qint32 value) {
  return writeRaw(hive, keyPath, name,
                  QStringLiteral("dword:") +
                      QString::number(static_cast<quint32>(value), 16).rightJustified(8, QLatin1Char('0')));
}

void FileSettingWrite(const QString& name, const QString& text) {
  if (!isValueFileName(name)) return;
  // The folder comes with the installation; a missing one is made rather than
  // letting every value silently fall back to its default.
  QDir().mkpath(settingsFolder());
  WriteTextLines(settingsFolder() + QLatin1Char('/') + name, {text});
}

// Reading can also write: a missing value is created with the default, so its file exists
// afterwards. An existing file whose first line is empty gives that empty text, not the default.
QString FileSettingRead(const QString& name, const QString& defaultText) {
  if (!isValueFileName(name)) return defaultText;
  const QString path = settingsFolder() + QLatin1Char('/') + name;
  QStringList lines;
  // A value file without any line counts as missing.
  if (FileExists(path) && ReadTextLines(path, &lines) && !lines.isEmpty()) return lines.first();
  FileSettingWrite(name, defaultText);
  return defaultText;
}

namespace {
// The key the store works on: the program's own until a caller chose another.
QString storeKey() {
  if (settingsKeyPath.isEmpty()) UseOwnSettingsKey();
  return settingsKeyPath;
}
}  // namespace

void WriteStoredSetting(const QString& /*appName*/, const QString& /*section*/, const QString& name,
                        const QString& text) {
  if (settingsInFiles) {
    FileSettingWrite(name, text);
  } else {
    // A copy, because RegWriteString may change its argument to a blank.
    QString value = text;
    RegWriteString(RegistryHive::LocalMachine, storeKey(), name, value);
  }
}

QString ReadStoredSetting(const QString& /*appName*/, const QString& /*section*/, const QString& name,
                          const QString& defaultText) {
  if (settingsInFiles) return FileSettingRead(name, defaultText);
  QString value;
  RegReadString(RegistryHive::LocalMachine, storeKey(), name, value);
  // Missing and empty values are treated alike: the default is stored and returned. An empty
  // default therefore comes back as one blank, since RegWriteString alters `value`.
  if (value.isEmpty()) {
    value = defaultText;
    RegWriteString(RegistryHive::LocalMachine, storeKey(), name, value);
  }
  return value;
}

bool DetectSiblingSuite() {
  // The suite's own key is only looked at, never written: reading through the store
  // would plant a blank EP there (which looks like an installed suite), and in the
  // file store its EP would be this program's own file.
  UseSiblingSettingsKey();
  QString folder, exe;
  RegReadString(RegistryHive::LocalMachine, settingsKeyPath, QStringLiteral("EP"), folder);
  RegReadString(RegistryHive::LocalMachine, settingsKeyPath, QStringLiteral("AE"), exe);
  // Restored before returning, so later stored settings go to the program's own key, whichever was
  // selected before the call.
  UseOwnSettingsKey();
  // Trimming makes a lone blank count as no suite. Trailing separators are dropped, "/opt/x//"
  // becoming "/opt/x", but a single "/" stays, since an empty folder means not installed.
  folder = folder.trimmed();
  while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))) folder.chop(1);
  siblingFolder = folder;
  siblingExe = exe.trimmed();
  return !siblingFolder.isEmpty();
}
