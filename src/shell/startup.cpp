#include "shell/startup.h"

#include "parcels/mdb.h"
#include "shell/PswFrm.h"
#include "common/msgbox.h"
#include "common/registry.h"
#include "common/services.h"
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

namespace {

void setHourglass() {
  if (!QApplication::overrideCursor()) QApplication::setOverrideCursor(Qt::WaitCursor);
}

void resetPointer() {
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

QString programFile(const char* name) { return programFolder + QLatin1Char('/') + QLatin1String(name); }

}  // namespace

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
  for (int m = 1; m <= 12; ++m) monthNames[m] = QString::fromLatin1(names[m - 1]);
  monthNames[13].clear();
  todayDate = Now();
  ReadSystemFolders();
  if (!ReadSettingsFile(SettingsFilePath())) return false;
  return LoadUsersFile();
}

bool StartProgram() {
  minutesSaved = false;
  postitForChecklist = false;
  autoResolveDuplicates = false;
  readOnlyUser = false;
  rpsImported = false;
  browseTarget.clear();
  currentCase.clear();
  if (programFolder.isEmpty()) programFolder = QCoreApplication::applicationDirPath();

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

  // Where the updater finds the program.
  WriteStoredSetting(settingsAppName, QStringLiteral("Settings"), QStringLiteral("EP"), programFolder);
  WriteStoredSetting(settingsAppName, QStringLiteral("Settings"), QStringLiteral("AE"),
                     QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName());

  setHourglass();
  defaultBrowserExe = DefaultBrowserCommand();

  frmAbout* splash = frmAbout::instance();
  splash->Command1->hide();
  splash->show();
  splash->repaint();
  PauseSeconds(2);

  // A new updater delivered by the updater itself takes the old one's place.
  if (FileExists(programFile("Brisa1"))) {
    DeleteFileIfPresent(programFile("Updater"));
    RenameFile(programFile("Brisa1"), programFile("Updater"));
  }
  if (FileExists(programFile("updated.fl"))) DeleteFileIfPresent(programFile("updated.fl"));

  ReadWindowsUser();

  frmAbout::unload();
  resetPointer();
  setHourglass();

  PswFrm::instance()->exec();
  if (!loginOk) {
    resetPointer();
    return false;
  }

  setHourglass();
  QApplication::processEvents();
  letterFontSize = 9;

  waitfrm* wait = waitfrm::instance();
  wait->show();
  wait->repaint();
  PauseSeconds(1);

  if (mdb::exists()) mdb::existing()->resetsbl();
  else mdb::instance();  // loading it opens the parcel table

  hopCase.clear();
  ReadBrowserFile();

  // The role hides the dashboard's Admin menu, so the dashboard is loaded (not yet
  // shown) before the role is applied.
  scheduler* dashboard = scheduler::instance();
  ApplyUserRole();

  waitfrm::unload();
  resetPointer();

  dashboard->show();
  QApplication::processEvents();
  QApplication::processEvents();
  return true;
}
