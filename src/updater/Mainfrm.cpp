/*
 * Runs the updater from its opening dialog to the restart of the main program. Main shows the
 * dialogs one after another and picks its next step from the namespace variables and the shared
 * dialogAnswer, then runs the chosen update, a delivered script and the revision notes. Paths and
 * the server address come from the shared settings key, with defaults for missing values. File
 * picking, folder picking and program starts go through replaceable functions; while these are
 * empty, the real dialogs and processes are used.
 */
#include "updater/Mainfrm.h"

#include "common/mainfrm.h"
#include "common/registry.h"
#include "common/services.h"
#include "common/updatejournal.h"
#include "updater/browse.h"
#include "updater/exitf.h"
#include "updater/frmAbout.h"
#include "updater/frmUpdate.h"
#include "updater/localupdate.h"
#include "updater/locate.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>

#include <sys/stat.h>

namespace upd {

bool noRestart = false;
bool localMode = false;
int updateMode = 0;
QString mainExePath;
QString sourceFolder;
QString targetFolder;
bool filesUpdated = false;
QString pathFolder;
QString runCommand;
QString runonceDelivered;

namespace {
// A static inside a function is built at its first use, so a setter may be called at any time,
// even while other static objects are being set up.
ProgramStarter& starter() {
  static ProgramStarter s;
  return s;
}
FilePicker& filePicker() {
  static FilePicker p;
  return p;
}
FolderPicker& folderPicker() {
  static FolderPicker p;
  return p;
}

// Stops at one character, so the root folder "/" survives; "/opt/x//" becomes "/opt/x".
QString withoutTrailingSlash(QString folder) {
  while (folder.size() > 1 && (folder.endsWith(QLatin1Char('/')) || folder.endsWith(QLatin1Char('\\')))) folder.chop(1);
  return folder;
}
}  // namespace

// Puts back the start values of the variables above; replaced starters and pickers stay in place.
void resetUpdaterValues() {
  noRestart = false;
  localMode = false;
  updateMode = 0;
  mainExePath.clear();
  sourceFolder.clear();
  targetFolder.clear();
  filesUpdated = false;
  pathFolder.clear();
  runCommand.clear();
  runonceDelivered.clear();
}

QString UpdaterFolder() {
  return programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : withoutTrailingSlash(programFolder);
}

bool FileExists(const QString& path) {
  // Opening a pipe or a device to read could wait for ever: they are no files here.
  struct stat st {};
  // stat follows links, so a link to a regular file passes, while folders are refused along with
  // pipes and devices. When stat fails, the shared FileExists decides.
  if (!path.trimmed().isEmpty() && ::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode))
    return false;
  return ::FileExists(path);
}

// "/opt/a/v" gives "v" with pathFolder "/opt/a". After a ":" pathFolder becomes empty, and without
// any separator both path and pathFolder stay as they were.
QString SplitPath(QString& path) {
  for (int i = path.size() - 1; i >= 0; --i) {
    const QChar ch = path[i];
    if (ch == QLatin1Char(':') || ch == QLatin1Char('\\') || ch == QLatin1Char('/')) {
      pathFolder = ch == QLatin1Char(':') ? QString() : path.left(i);
      path = path.mid(i + 1);
      return path;
    }
  }
  return path;
}

QString FindDefaultBrowser(int& resultCode) {
  const bool foundBefore = defaultBrowserFound;
  QString command = DefaultBrowserCommand();
  // The outcome of the lookup is read from the shared flag, so this must come before the flag gets
  // its earlier value back.
  resultCode = defaultBrowserFound ? 42 : 31;
  defaultBrowserFound = foundBefore;
  if (command.endsWith(QLatin1Char(' '))) command.chop(1);
  return command;
}

void OpenWithBrowser(const QString& file) {
  // Keeps the last file handed over; the "::" below calls the shared procedure instead of this one
  // again.
  runCommand = file;
  ::OpenWithBrowser(file);
}

QString ReadStoredSetting(const QString& /*appName*/, const QString& /*section*/, const QString& key,
                          const QString& defaultText) {
  // The updater only ever reads the shared key, whatever store the main program uses.
  // A blank value is what the store keeps for an empty one: it counts as missing.
  const QString keyPath = QString::fromLatin1(kOwnSettingsKey);
  QString value;
  RegReadString(RegistryHive::LocalMachine, keyPath, key, value);
  // Only the test ignores blanks: the value goes back as stored, so callers trim it themselves.
  if (!value.trimmed().isEmpty()) return value;
  value = defaultText;
  // Writing the default back means that the key holds a value from now on; a later change of the
  // default has no effect where this has happened.
  RegWriteString(RegistryHive::LocalMachine, keyPath, key, value);
  return defaultText;
}

QString ReadUpdaterSetting(const QString& key) {
  QString value;
  RegReadString(RegistryHive::LocalMachine, QString::fromLatin1(kOwnSettingsKey), key, value);
  value = value.trimmed();
  if (!value.isEmpty()) return value;
  // What the installation ships; not copied into the key, so a newer installation's
  // value takes effect.
  QFile shipped(UpdaterFolder() + QStringLiteral("/settings/") + key);
  // The key doubles as the file name, and only the first line of that file counts.
  if (shipped.open(QIODevice::ReadOnly)) return QString::fromUtf8(shipped.readLine()).trimmed();
  return QString();
}

QString UpdateServerBase() {
  QString server = ReadUpdaterSetting(QStringLiteral("UPDATESERVER"));
  if (server.isEmpty()) return QString();
  while (server.endsWith(QLatin1Char('/'))) server.chop(1);
  if (server.startsWith(QLatin1String("https://"), Qt::CaseInsensitive) ||
      server.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
    return server;
  return QStringLiteral("http://") + server;
}

QString MainProgramFromSettings() {
  // The upd:: prefix is needed: QString is a global type, so an unqualified call would also
  // consider the shared procedure of the same name. A missing EP or AE is written to the key with
  // its default on the way.
  const QString folder = withoutTrailingSlash(
      upd::ReadStoredSetting(settingsAppName, QStringLiteral("Settings"), QStringLiteral("EP"), UpdaterFolder())
          .trimmed());
  const QString name =
      upd::ReadStoredSetting(settingsAppName, QStringLiteral("Settings"), QStringLiteral("AE"), QStringLiteral("vexa"))
          .trimmed();
  return folder + QLatin1Char('/') + name;
}

// The folder is taken from the path as given, so for a link v.dat must lie beside the link, not
// beside its target.
bool IsInstalledMainProgram(const QString& path) {
  const QFileInfo fi(path);
  return fi.isAbsolute() && fi.isFile() && fi.isExecutable() &&
         QFileInfo(fi.absolutePath() + QStringLiteral("/v.dat")).isFile();
}

void setProgramStarter(ProgramStarter s) { starter() = std::move(s); }
void setFilePicker(FilePicker p) { filePicker() = std::move(p); }
void setFolderPicker(FolderPicker p) { folderPicker() = std::move(p); }

// Gives an empty string when the user cancels.
QString PickFile(const QString& title, const QString& fileName) {
  if (filePicker()) return filePicker()(title, fileName);
  QFileDialog dialog(QApplication::activeWindow(), title, QString(), QStringLiteral("executable file (*)"));
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.selectFile(fileName);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return QString();
  return dialog.selectedFiles().first();
}

QString PickFolder(const QString& prompt) {
  if (folderPicker()) return folderPicker()(prompt);
  return BrowseForFolder(prompt);
}

// A replaced starter gets the call before any check here. With wait, true means that the program
// was started and has ended, not that it succeeded; without wait it runs on by itself, with its
// own folder as working folder.
bool StartProgram(const QString& program, const QStringList& arguments, bool wait) {
  if (starter()) return starter()(program, arguments, wait);
  // A bare name would be looked up in the search path, so only a full path is accepted.
  if (!QDir::isAbsolutePath(program)) return false;
  if (!wait) return QProcess::startDetached(program, arguments, QFileInfo(program).absolutePath());
  QProcess process;
  process.setWorkingDirectory(UpdaterFolder());
  // Waiting in an event loop keeps the updater's windows responding while the program runs.
  QEventLoop loop;
  QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
  QObject::connect(&process, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
  process.start(program, arguments);
  if (!process.waitForStarted()) return false;
  // A short program may already be over here; its signal would then have come before the loop ran,
  // and exec() would never return.
  if (process.state() != QProcess::NotRunning) loop.exec();
  return true;
}

namespace {
// Shows a dialog modal and unloads it afterwards.
template <class Dialog, class Prepare>
void showModal(Prepare prepare) {
  // The dialog is unloaded before the caller goes on, so its results have to be left in the shared
  // variables.
  Dialog* dialog = Dialog::instance();
  prepare(dialog);
  dialog->exec();
  Dialog::unload();
}
template <class Dialog>
void showModal() {
  showModal<Dialog>([](Dialog*) {});
}
}  // namespace

int Main() {
  defaultBrowserExe = DefaultBrowserCommand();
  // An update cut short is finished (or taken back) before anything else.
  FinishInterruptedUpdateAtStart(UpdaterFolder(), MainProgramFromSettings());
  bool runUpdate = false;
  for (;;) {
    // A value left from before would end the loop right after the opening dialog.
    noRestart = false;
    showModal<frmAbout>();
    mainExePath = MainProgramFromSettings();
    // Cancel in the opening dialog ends the work: straight to the restart question.
    if (noRestart) break;
    showModal<locate>([](locate* d) { d->Text1->setText(mainExePath); });
    // After locate, a set dialogAnswer leaves the loop without an update. After localupdate it is
    // the other way round for the update: a cleared one starts it, and a set one goes back to the
    // opening dialog.
    if (dialogAnswer) break;
    if (!localMode) {
      runUpdate = true;
      break;
    }
    showModal<localupdate>();
    if (!dialogAnswer) {
      runUpdate = true;
      break;
    }
  }

  if (runUpdate) {
    frmUpdate* window = frmUpdate::instance();
    // updateMode counts only in local mode; a value other than 2 or 3 does no work there and the
    // window is just unloaded.
    if (!localMode) window->doUpdate();
    else if (updateMode == 3) window->loadUpdates();
    else if (updateMode == 2) window->storeupdates();
    frmUpdate::unload();
  }

  // A script that this update delivered, vouched for by the signed list, runs once.
  if (!runonceDelivered.isEmpty() && upd::FileExists(runonceDelivered)) {
    // Made absolute because StartProgram runs the shell in the updater's folder, where a relative
    // path could mean another file.
    const QString script = QFileInfo(runonceDelivered).absoluteFilePath();
    StartProgram(QStringLiteral("/bin/sh"), {script}, true);
    // Comes after the waiting start, so the shell is done with the script. It is removed even if
    // the start failed, so it is not tried twice.
    QFile::remove(script);
  }
  runonceDelivered.clear();

  if (filesUpdated && upd::FileExists(UpdaterFolder() + QStringLiteral("/crev.htm"))) showModal<browse>();

  showModal<exitf>();
  // Not waited for, so that the updater can end while the main program runs. noRestart is read
  // only now, after the closing dialog.
  if (!noRestart && !mainExePath.isEmpty()) StartProgram(QFileInfo(mainExePath).absoluteFilePath(), {}, false);
  return 0;
}

}  // namespace upd
