/*
 * Takes the program from launch to a visible dashboard, or reports false when it must not go on.
 * StartProgram drives it: it claims the single instance, has InitGlobals load the settings, check
 * the databases and load the users, warns of folders without file locks, completes an interrupted
 * update, then asks for the login. Only after that are Access files offered for conversion and the
 * parcel table and dashboard loaded. The steps share program-wide values such as programFolder,
 * dataFolder and loginOk, so their order matters.
 */
#include "shell/startup.h"

#include "platform/db/connection.h"
#include "platform/db/jetconvert.h"

#include "parcels/mdb.h"
#include "platform/db/sharecheck.h"
#include "platform/db/minutestext.h"
#include "platform/db/textindex.h"
#include "dialogs/TaskFrm.h"
#include "shell/PswFrm.h"
#include "shell/jetcheck.h"
#include "common/msgbox.h"
#include "common/registry.h"
#include "common/services.h"
#include "common/updatejournal.h"
#include "dialogs/frmAbout.h"
#include "common/mainfrm.h"
#include "shell/scheduler.h"
#include "shell/settingsfile.h"
#include "shell/singleinstance.h"
#include "shell/users.h"
#include "dialogs/waitfrm.h"

#include "controls/TulnXPButton.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLabel>

namespace {

// Qt stacks override cursors. Pushing only onto an empty stack keeps repeated calls from nesting,
// and resetPointer empties the stack whoever filled it.
void setHourglass() {
  if (!QApplication::overrideCursor()) QApplication::setOverrideCursor(Qt::WaitCursor);
}

void resetPointer() {
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

QString programFile(const char* name) { return programFolder + QLatin1Char('/') + QLatin1String(name); }

}  // namespace

// False ends the start. The fonts set first are defaults: ReadSettingsFile replaces letterFontName
// and letterFontSize through makeRunning, which leaves the typing font alone. It also sets the
// data folder that CheckDataFolderDatabases goes through, so it must run first.
bool InitGlobals() {
  lookupLatitude.clear();
  lookupLongitude.clear();
  letterFontName = QStringLiteral("Times New Roman");
  letterFontSize = 12;
  typingFontName = letterFontName;
  typingFontSize = 12;
  todayMonth = Today().toString(QStringLiteral("MM"));
  todayYear = Today().toString(QStringLiteral("yyyy"));
  static const char* const names[] = {"January", "February", "March",     "April",   "May",      "June",
                                      "July",    "August",   "September", "October", "November", "December"};
  // Indexed by calendar month, so names[0] goes to monthNames[1]; entry 13 is kept blank.
  for (int m = 1; m <= 12; ++m) monthNames[m] = QString::fromLatin1(names[m - 1]);
  monthNames[13].clear();
  todayDate = Now();
  ReadSystemFolders();
  if (!ReadSettingsFile(SettingsFilePath())) return false;
  CheckDataFolderDatabases();
  return LoadUsersFile();
}

// The Linux kernel's list of the mounts this process sees.
QString mountTableFile = QStringLiteral("/proc/self/mountinfo");

// True when the warning was shown. Without sharing, SetParcelDbPath puts the parcel file into the
// data folder, so only a shared file needs a look of its own.
bool WarnIfParcelFileLacksLocks(const QString& mountTable) {
  if (!shareSiblingParcels || parcelDbPath.isEmpty()) return false;
  const QString folder = QFileInfo(parcelDbPath).absolutePath();
  if (QDir(folder) == QDir(dataFolder)) return false;  // the data folder's own check covers it
  const QString reason = db::missingLocksReason(folder, mountTable);
  if (reason.isEmpty()) return false;
  MsgBox(QStringLiteral("The parcel file %1 is on %2, which does not lock files.\r\n"
                        "If two workstations save at the same time, it can be damaged without any error.\r\n"
                        "Ask your administrator to move it to a safe share (see \"Network shares\" in the README).")
             .arg(QDir::toNativeSeparators(parcelDbPath), reason),
         vb::vbExclamation, QStringLiteral(" Data folder"));
  return true;
}

bool WarnIfDataFolderLacksLocks(const QString& mountTable) {
  const QString reason = db::missingLocksReason(dataFolder, mountTable);
  if (reason.isEmpty()) return false;
  MsgBox(QStringLiteral(
             "The data folder %1 is on %2, which does not lock files.\r\n"
             "If two workstations save at the same time, a database can be damaged without any error.\r\n"
             "Ask your administrator to move the data folder to a safe share (see \"Network shares\" in the README).")
             .arg(QDir::toNativeSeparators(dataFolder), reason),
         vb::vbExclamation, QStringLiteral(" Data folder"));
  return true;
}

// Opens the databases one by one and sorts those with trouble into three lists, each shown in one
// message box if it has entries. Nothing is returned: the start goes on whatever is found, and a
// folder without .mdb files shows no message.
void CheckDataFolderDatabases() {
  QStringList refused, readOnly, newer;
  const QDir folder(dataFolder);
  const QStringList accessFiles = db::jet::findJetFiles(dataFolder);
  for (const QString& name : folder.entryList({QStringLiteral("*.mdb")}, QDir::Files, QDir::Name)) {
    db::Error error;
    const auto connection = db::Connection::open(folder.filePath(name), &error);
    // The program's Access files are taken up after login, where the role is known.
    if (!connection && accessFiles.contains(folder.filePath(name))) continue;
    if (!connection) {
      QString text = error.text;
      if (!text.endsWith(QLatin1Char('.'))) text += QLatin1Char('.');
      refused << text;
    } else if (connection->newerVersion()) {
      // Tested before readOnly, so a file that is both is named once, as newer.
      newer << db::newerVersionText(connection->path());
    } else if (connection->readOnly()) {
      readOnly << QDir::toNativeSeparators(connection->path());
    }
  }
  if (!refused.isEmpty())
    MsgBox(QStringLiteral("These files of the data folder cannot be used:\n") + refused.join(QLatin1Char('\n')) +
               QStringLiteral("\nThe windows that need them will not open. Please ask your administrator."),
           vb::vbExclamation, QStringLiteral(" Data Folder"));
  if (!newer.isEmpty())
    MsgBox(newer.join(QLatin1Char('\n')) +
               QStringLiteral("\nNothing you type into their records can be saved. Please install the newer version."),
           vb::vbExclamation, QStringLiteral(" Data Folder"));
  if (!readOnly.isEmpty())
    MsgBox(QStringLiteral("These databases can be read but not changed:\n") + readOnly.join(QLatin1Char('\n')) +
               QStringLiteral("\nNothing you type into their records can be saved. Please ask your administrator."),
           vb::vbExclamation, QStringLiteral(" Data Folder"));
}

bool StartProgram() {
  // These need a known start because a later step may leave them as they are: ReadBrowserFile, for
  // one, does not touch browseTarget when browser.txt is missing.
  minutesSaved = false;
  postitForChecklist = false;
  autoResolveDuplicates = false;
  readOnlyUser = false;
  rpsImported = false;
  browseTarget.clear();
  currentCase.clear();
  if (programFolder.isEmpty()) programFolder = QCoreApplication::applicationDirPath();

  // Must come before session.log is deleted below, or a refused second start would remove the
  // running instance's file.
  if (!ClaimSingleInstance()) {
    MsgBox(QStringLiteral("Tamro is already running."), vb::vbOKOnly);
    ActivateRunningInstance();
    QApplication::processEvents();
    return false;
  }

  DeleteFileIfPresent(programFile("session.log"));
  ChooseSettingsStore();
  QDir::setCurrent(programFolder);
  for (int i = 1; i <= 7; ++i) recordFormOpen[i] = false;
  if (!InitGlobals()) return false;
  WarnIfDataFolderLacksLocks();
  WarnIfParcelFileLacksLocks();
  // A database file whose search index or decoded minutes are filled as it opens (once,
  // after an upgrade) shows how far the filling has come.
  const auto fillProgress = [](const QString& file, qint64 done, qint64 total) {
    // One flag serves both registrations below. It records that this callback opened the window,
    // and only then does the callback close it.
    static bool shown = false;
    // Also catches a total of 0, which ends here without a window being opened.
    if (done >= total) {
      if (shown) TaskFrm::unload();
      shown = false;
      return;
    }
    if (!shown && TaskFrm::exists()) return;  // another long operation's window stays its own
    TaskFrm* wait = TaskFrm::instance();
    wait->Label1->setText(QStringLiteral("Updating %1..").arg(QFileInfo(file).fileName()));
    // With 250 of 1000 done, the bar gets a quarter of kFullWidth.
    wait->setProgress(int(TaskFrm::kFullWidth * done / qMax<qint64>(1, total)));
    if (!shown) wait->show();
    shown = true;
    // Lets the window repaint but holds back clicks and keys, which could start other work while a
    // file is still being opened.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  };
  db::setTextIndexProgress(fillProgress);
  db::setMinutesTextProgress(fillProgress);

  // Where the updater finds the program.
  WriteStoredSetting(settingsAppName, QStringLiteral("Settings"), QStringLiteral("EP"), programFolder);
  WriteStoredSetting(settingsAppName, QStringLiteral("Settings"), QStringLiteral("AE"),
                     QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());

  setHourglass();

  frmAbout* splash = frmAbout::instance();
  splash->Command1->hide();
  splash->show();
  splash->repaint();
  PauseSeconds(2);

  // An update cut short while it replaced files is finished, or taken back, first.
  FinishInterruptedUpdateAtStart(programFolder, QCoreApplication::applicationFilePath());

  // A new updater delivered by the updater itself takes the old one's place.
  if (FileExists(programFile("Brisa1"))) {
    // The old file goes first so that its name is free for the rename.
    DeleteFileIfPresent(programFile("Updater"));
    RenameFile(programFile("Brisa1"), programFile("Updater"));
  }
  if (FileExists(programFile("updated.fl"))) DeleteFileIfPresent(programFile("updated.fl"));

  ReadWindowsUser();

  frmAbout::unload();
  resetPointer();
  setHourglass();

  // exec returns when the login window closes; the outcome is read from loginOk.
  PswFrm::instance()->exec();
  if (!loginOk) {
    resetPointer();
    return false;
  }
  // Before any window opens a data file: the role decides who may convert them.
  resetPointer();
  OfferJetConversion();

  setHourglass();
  QApplication::processEvents();
  letterFontSize = 9;

  waitfrm* wait = waitfrm::instance();
  wait->show();
  wait->repaint();
  PauseSeconds(1);

  // An mdb window that already exists is reset instead of being loaded a second time.
  if (mdb::exists()) mdb::existing()->resetsbl();
  else mdb::instance();  // loading it opens the parcel table

  hopCase.clear();
  ReadBrowserFile();

  // The role hides the dashboard's Admin menu, so the dashboard is loaded (not yet
  // shown) before the role is applied.
  scheduler* dashboard = scheduler::instance();
  ApplyUserRole();

  // Taken down only now, so that the wait window stays up while the parcel table and the dashboard
  // load.
  waitfrm::unload();
  resetPointer();

  dashboard->show();
  QApplication::processEvents();
  QApplication::processEvents();
  return true;
}
