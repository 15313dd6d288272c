/*
 * Collects facts about the installation and the machine as lists of text lines and writes them to
 * files in the program folder. AppInfoLines and SystemReportLines only gather; WriteAppInfo and
 * RunSystemReport do the writing, and RunSystemReport also opens the result on the desktop. The
 * paths, town and user come from globals, so these have to be set before a report is made. The
 * small helpers read Linux system files and turn sizes into megabytes.
 */
#include "dialogs/supportinfo.h"

#include "common/msgbox.h"
#include "common/registry.h"
#include "common/services.h"
#include "common/mainfrm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QScreen>
#include <QStorageInfo>
#include <QSysInfo>
#include <QThread>
#include <QUrl>

namespace {
const QString kRule = QString(42, QLatin1Char('='));

// The first value of /proc/<file> whose line starts with `key`.
QString procValue(const QString& file, const QString& key) {
  // An unreadable file and a missing key both give an empty string; callers cannot tell them
  // apart.
  QFile f(QStringLiteral("/proc/") + file);
  if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return QString();
  while (!f.atEnd()) {
    const QString line = QString::fromLocal8Bit(f.readLine());
    // Takes everything after the first colon: "MemTotal:  16318480 kB" gives "16318480 kB".
    if (line.startsWith(key)) return line.section(QLatin1Char(':'), 1).trimmed();
  }
  return QString();
}

QString osRelease() {
  QFile f(QStringLiteral("/etc/os-release"));
  if (f.open(QIODevice::ReadOnly | QIODevice::Text))
    while (!f.atEnd()) {
      const QString line = QString::fromLocal8Bit(f.readLine()).trimmed();
      // PRETTY_NAME= is 12 characters long, so mid(12) starts at the value; the quotes around it
      // are dropped too.
      if (line.startsWith(QLatin1String("PRETTY_NAME="))) return line.mid(12).remove(QLatin1Char('"'));
    }
  return QSysInfo::prettyProductName();
}

// Whole division drops the remainder: 1572864 bytes, one and a half megabytes, become "1 MB".
QString megabytes(qint64 bytes) { return QString::number(bytes / (1024 * 1024)) + QStringLiteral(" MB"); }

QString kilobytesAsMegabytes(const QString& kb) {
  // Takes the number before the blank: "16318480 kB" becomes "15936 MB". An empty text converts to
  // 0 and gives "0 MB".
  return megabytes(kb.section(QLatin1Char(' '), 0, 0).toLongLong() * 1024);
}
}  // namespace

QString ProgramVersionText() {
  const QString v = QCoreApplication::applicationVersion();
  // An application version that was never set is empty and shows as 1.0.0.
  return v.isEmpty() ? QStringLiteral("1.0.0") : v;
}

QStringList AppInfoLines() {
  const QString app = settingsAppName;
  const QString section = QStringLiteral("Settings");
  // The installed version comes from the stored settings, the built one from the running program,
  // so the two can differ.
  return {townName,
          QStringLiteral("Application executable ") +
              ReadStoredSetting(app, section, QStringLiteral("AE"), QStringLiteral("NI")),
          QStringLiteral("Path where executable resides ") +
              ReadStoredSetting(app, section, QStringLiteral("EP"), QStringLiteral("NI")),
          QStringLiteral("Version Installed ") +
              ReadStoredSetting(app, section, QStringLiteral("VERSION"), QStringLiteral("NI")),
          QStringLiteral("Version Built ") + ProgramVersionText(),
          QStringLiteral("Base directory for Databases ") + dataFolder,
          QStringLiteral("Base directory for     Forms ") + formsFolder,
          QStringLiteral("Current User ") + currentUser,
          kRule,
          QStringLiteral("Support: your planning board's system administrator,"),
          QStringLiteral("or the contact page contact.htm in the program folder."),
          kRule};
}

bool WriteAppInfo() { return WriteTextLines(programFolder + QStringLiteral("/appinfo.txt"), AppInfoLines()); }

QStringList SystemReportLines() {
  QStringList r;
  r << QStringLiteral("System report") << kRule;
  r << QStringLiteral("Operating system      ") + osRelease();
  r << QStringLiteral("Kernel                ") + QSysInfo::kernelType() + QLatin1Char(' ') + QSysInfo::kernelVersion();
  r << QStringLiteral("Architecture          ") + QSysInfo::currentCpuArchitecture();
  r << QStringLiteral("Host name             ") + QSysInfo::machineHostName();
  r << QStringLiteral("Qt version            ") + QString::fromLatin1(qVersion());
  r << QStringLiteral("Processor             ") + procValue(QStringLiteral("cpuinfo"), QStringLiteral("model name"));
  r << QStringLiteral("Processors            ") + QString::number(QThread::idealThreadCount());
  r << QStringLiteral("Memory total          ") +
           kilobytesAsMegabytes(procValue(QStringLiteral("meminfo"), QStringLiteral("MemTotal")));
  r << QStringLiteral("Memory available      ") +
           kilobytesAsMegabytes(procValue(QStringLiteral("meminfo"), QStringLiteral("MemAvailable")));
  r << QString() << QStringLiteral("Disks") << kRule;
  for (const QStorageInfo& s : QStorageInfo::mountedVolumes()) {
    // bytesTotal() is -1 for an invalid volume, and 0 would mean no storage to report.
    if (!s.isValid() || !s.isReady() || s.bytesTotal() <= 0) continue;
    // bytesAvailable() counts what the current user may fill, which can be less than the free
    // space on the disk.
    r << s.rootPath() + QStringLiteral("  ") + QString::fromLatin1(s.fileSystemType()) + QStringLiteral("  ") +
             QString::fromLocal8Bit(s.device()) + QStringLiteral("  size ") + megabytes(s.bytesTotal()) +
             QStringLiteral("  free ") + megabytes(s.bytesAvailable()) +
             (s.isReadOnly() ? QStringLiteral("  read-only") : QString());
  }
  r << QString() << QStringLiteral("Program") << kRule;
  r << QStringLiteral("Program folder        ") + programFolder + QStringLiteral("  (") + DriveTypeText(programFolder) +
           QLatin1Char(')');
  r << QStringLiteral("Data folder           ") + dataFolder + QStringLiteral("  (") + DriveTypeText(dataFolder) +
           QLatin1Char(')');
  r << QString() << QStringLiteral("Display") << kRule;
  r << QStringLiteral("Platform              ") + QGuiApplication::platformName();
  // Geometry is in Qt's device-independent pixels: at a scale factor of 2 a screen 3840 wide is
  // listed as 1920.
  for (const QScreen* screen : QGuiApplication::screens())
    r << screen->name() + QStringLiteral("  ") + QString::number(screen->geometry().width()) + QLatin1Char('x') +
             QString::number(screen->geometry().height()) + QStringLiteral("  ") +
             QString::number(qRound(screen->logicalDotsPerInch())) + QStringLiteral(" dpi  depth ") +
             QString::number(screen->depth());
  return r;
}

void RunSystemReport() {
  const QString report = programFolder + QStringLiteral("/debug2.txt");
  // The steps run in this order and the first failure skips the rest, so debug2.txt is not written
  // when appinfo.txt fails.
  if (!WriteAppInfo() || !WriteTextLines(report, SystemReportLines()) ||
      !OpenThroughDesktop(QUrl::fromLocalFile(report)))
    MsgBox(QStringLiteral("System Information Is Unavailable At This Time"));
}
