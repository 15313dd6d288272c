// Start-up from nothing to the dashboard, the single instance and the updater hand-over.
#include "fixture.h"

#include "parcels/mdb.h"
#include "platform/db/connection.h"
#include "shell/PswFrm.h"
#include "common/registry.h"
#include "common/updatejournal.h"
#include "dialogs/frmAbout.h"
#include "common/mainfrm.h"
#include "shell/scheduler.h"
#include "shell/singleinstance.h"
#include "shell/startup.h"
#include "shell/users.h"
#include "dialogs/waitfrm.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostInfo>
#include <QLineEdit>
#include <QLockFile>
#include <QMenu>
#include <QPushButton>
#include <QSysInfo>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

using startuptest::Installation;
using startuptest::settingsTail;
using testsupport::MsgBoxScript;
using testsupport::TempFolders;

namespace {

// An installation from which the program is started; everything start-up leaves
// behind is taken down again.
struct Launch : Installation {
  // Runs before the destructor of Installation, so the windows and the parcel table are closed
  // while the folders still stand. Each unload asks exists() first, since a start may have ended
  // at any stage. Releasing the single instance lets the next Launch in this process start again.
  ~Launch() {
    if (scheduler::exists()) scheduler::unload();
    if (mdb::exists()) mdb::unload();
    if (PswFrm::exists()) PswFrm::unload();
    if (frmAbout::exists()) frmAbout::unload();
    if (waitfrm::exists()) waitfrm::unload();
    ReleaseSingleInstance();
  }
};

// Logs in through the dialog; `during` runs while the dialog is up.
void login(const QString& name, const QString& password, std::function<void()> during = {}) {
  // Copies its captures, because the handler runs later inside StartProgram, when this function
  // has long returned. Call it before StartProgram; otherwise the modal login would wait for an
  // answer.
  testsupport::onNextModal([=](QWidget* w) {
    // The cast gives null for another kind of window, so a different modal dialog fails the test
    // and is not typed into.
    auto* dialog = qobject_cast<PswFrm*>(w);
    ASSERT_TRUE(dialog);
    // Runs before anything is typed, so its checks see the state that start-up had reached when it
    // asked for the login.
    if (during) during();
    dialog->Text1->setText(name);
    dialog->Text2->setText(password);
    dialog->cmdOK->click();
    if (dialog->isVisible()) dialog->cmdCancel->click();  // a refused login ends the start
  });
}

// Reads the registry file directly, whichever store is chosen, and plants no default. A missing
// value comes back empty.
QString stored(const char* name) {
  QString v;
  RegReadString(RegistryHive::LocalMachine, kOwnSettingsKey, name, v);
  return v;
}

}  // namespace

TEST(StartUp, FromNothingToTheDashboard) {
  Launch inst;
  // Brisa1 is the new updater waiting to take the place of Updater. Afterwards Updater must hold
  // its content and Brisa1 must be gone.
  TempFolders::writeLines(inst.programFile("Brisa1"), {"new updater"});
  TempFolders::writeLines(inst.programFile("Updater"), {"old updater"});
  TempFolders::writeLines(inst.programFile("updated.fl"), {""});
  // Both updated.fl and session.log are leftovers that start-up has to delete before the login.
  TempFolders::writeLines(inst.programFile("session.log"), {"stale"});
  TempFolders::writeLines(inst.programFile("browser.txt"), {"http://gis.example", " F "});
  MsgBoxScript boxes;

  // The test writes no users file, so start-up has to make one with this account in it.
  login("QORVU", "qorvu", [&] {
    // Before the login: the settings, the users file, the updater hand-over and the
    // store values are done; the splash is gone; the parcel table is not open yet.
    EXPECT_TRUE(QFile::exists(inst.settingsFile()));
    EXPECT_TRUE(QFile::exists(inst.usersFile()));
    EXPECT_FALSE(QFile::exists(inst.programFile("Brisa1")));
    EXPECT_FALSE(QFile::exists(inst.programFile("updated.fl")));
    EXPECT_FALSE(QFile::exists(inst.programFile("session.log")));
    EXPECT_EQ(stored("EP"), inst.program());
    EXPECT_FALSE(frmAbout::exists());
    EXPECT_FALSE(mdb::exists());
    EXPECT_FALSE(scheduler::exists());
    EXPECT_FALSE(currentUser.isEmpty());  // the account's login name until the login
  });
  ASSERT_TRUE(StartProgram());

  EXPECT_TRUE(boxes.calls().empty());
  EXPECT_EQ(TempFolders::readLines(inst.programFile("Updater")), QStringList{"new updater"});
  EXPECT_EQ(stored("EP"), inst.program());
  // AE holds the name of the running executable, which here is the test program.
  EXPECT_EQ(stored("AE"), "test_shell_startup");
  EXPECT_TRUE(loginOk);
  EXPECT_EQ(currentUser, "QORVU");
  EXPECT_EQ(userRole, "ADMIN");
  EXPECT_TRUE(isAdmin);
  EXPECT_FALSE(readOnlyUser);
  // A first run writes 12 into the settings file, yet the size in memory after a complete start is
  // 9, so the two are not expected to agree here.
  EXPECT_FLOAT_EQ(letterFontSize, 9);
  EXPECT_EQ(browseTarget, "http://gis.example");
  EXPECT_EQ(useDefaultBrowser, "F");
  // The array is indexed by month number, with December at 12 and not at 11.
  EXPECT_EQ(monthNames[12], "December");
  // This and the month hold only while the program's clock stands in November 2008.
  EXPECT_EQ(todayYear, "2008");
  EXPECT_EQ(todayMonth, "11");
  EXPECT_EQ(typingFontName, "Times New Roman");
  EXPECT_TRUE(mdb::exists());
  EXPECT_EQ(sblVersion, 18);
  EXPECT_FALSE(waitfrm::exists());
  ASSERT_TRUE(scheduler::exists());
  scheduler* dashboard = scheduler::existing();
  EXPECT_TRUE(dashboard->isVisible());
  EXPECT_EQ(dashboard->windowTitle(), " Tamro Dashboard");
  // Looked up by its object name "report", which differs from the title the user sees.
  QMenu* admin = dashboard->findChild<QMenu*>("report");
  ASSERT_TRUE(admin);
  EXPECT_EQ(admin->title(), "&Admin");
  EXPECT_TRUE(admin->menuAction()->isVisible());
  // Null means that no busy cursor is left over from the loading.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// An updater killed while it replaced files: the program's start completes the update
// before the login, and says so.
TEST(StartUp, AnInterruptedUpdateIsFinishedBeforeTheLogin) {
  Launch inst;
  const QString staging = inst.programFile(".update-K1ll3d");
  QDir().mkpath(staging);
  // The old version is still in place, and its replacement waits in the staging folder as file 1.
  TempFolders::writeLines(inst.programFile("v.dat"), {"1.0.0"});
  TempFolders::writeLines(inst.programFile("crev.htm"), {"new notes"});  // put in place before the kill
  TempFolders::writeLines(staging + "/1", {"1.1.0"});
  QFile::link(inst.programFile("v.dat"), staging + "/was-1");
  // The journal gets the raw 32 bytes of the digest, not hexadecimal text.
  auto sha = [](const QString& path) {
    return QCryptographicHash::hash(TempFolders::readAll(path), QCryptographicHash::Sha256);
  };
  UpdateJournal journal;
  // The first entry is already done: crev.htm has the recorded hash and no file 0 is left in
  // staging. The second is open, as its hash is that of staging/1 while v.dat still holds 1.0.0.
  // Finishing the update therefore means moving just the one file.
  journal.entries.push_back({inst.programFile("crev.htm"), "0", "", sha(inst.programFile("crev.htm")), 0644, {}});
  journal.entries.push_back({inst.programFile("v.dat"), "1", "was-1", sha(staging + "/1"), 0644, {}});
  ASSERT_TRUE(WriteUpdateJournal(staging, journal));
  MsgBoxScript boxes;
  // Checked while the login is up, which proves that the message came before it and not merely at
  // some time during the start.
  login("QORVU", "qorvu", [&] {
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].title, "Interrupted Update");
    EXPECT_EQ(boxes.calls()[0].text,
              "An update of this installation was interrupted while it replaced the program's files.\r\n"
              "It has now been completed.");
  });
  ASSERT_TRUE(StartProgram());
  EXPECT_EQ(TempFolders::readLines(inst.programFile("v.dat")), QStringList{"1.1.0"});
  EXPECT_EQ(TempFolders::readLines(inst.programFile("crev.htm")), QStringList{"new notes"});
  // The staging folder has to go, or the next start would find an update to finish again.
  EXPECT_FALSE(QFileInfo::exists(staging));
}

TEST(StartUp, TheRoleIsAppliedToTheDashboard) {
  struct Case {
    const char* role;
    bool adminMenu;
    bool readOnly;
  };
  // The role is compared exactly: "admin" in small letters gets no admin menu and is read-only,
  // just like USER. SUPERVISOR may write but does not see the menu.
  const Case cases[] = {{"USER", false, true}, {"SUPERVISOR", false, false}, {"admin", false, true}};
  for (const Case& c : cases) {
    Launch inst;
    inst.writeUsers({{"PAT", "PW", c.role}});
    // The file has PAT and PW, so this also relies on name and password being accepted in either
    // case.
    login("pat", "pw");
    ASSERT_TRUE(StartProgram());
    EXPECT_EQ(scheduler::existing()->report->menuAction()->isVisible(), c.adminMenu) << c.role;
    EXPECT_EQ(readOnlyUser, c.readOnly);
    EXPECT_FALSE(isAdmin);
  }
}

TEST(StartUp, BrowserFileLineTwoAfterStart) {
  struct Case {
    const char* line2;
    const char* letter;
  };
  // The same rule as in ReadBrowserFile, checked after a whole start, so that no later step
  // changes the letter.
  const Case cases[] = {{"f", "T"}, {"T", "T"}, {"", "T"}, {"F", "F"}};
  for (const Case& c : cases) {
    // A new Launch for each row: its destructor unloads the dashboard and frees the single
    // instance, without which the next StartProgram would not begin afresh.
    Launch inst;
    inst.writeUsers({{"PAT", "PW", "ADMIN"}});
    TempFolders::writeLines(inst.programFile("browser.txt"), {"http://gis", c.line2});
    login("pat", "pw");
    ASSERT_TRUE(StartProgram());
    EXPECT_EQ(useDefaultBrowser, c.letter) << c.line2;
  }
}

TEST(StartUp, ACancelledOrRefusedLoginEndsWithoutTheDashboard) {
  for (bool cancel : {true, false}) {
    Launch inst;
    inst.writeUsers({{"PAT", "PW", "ADMIN"}});
    MsgBoxScript boxes;
    if (cancel) {
      testsupport::onNextModal([](QWidget* w) { static_cast<PswFrm*>(w)->cmdCancel->click(); });
    } else {
      // The helper presses Cancel once the wrong password is refused, because the dialog stays
      // open and would hold the test.
      login("pat", "wrong");
    }
    EXPECT_FALSE(StartProgram());
    EXPECT_FALSE(loginOk);
    EXPECT_FALSE(scheduler::exists());
    EXPECT_FALSE(mdb::exists());
    // Cancelling is silent, while the refused password shows one message before the helper
    // cancels.
    EXPECT_EQ(boxes.calls().size(), cancel ? 0u : 1u);  // only the wrong password's message
  }
}

TEST(StartUp, UnreadableUsersFileOrLetterheadEndsBeforeTheLogin) {
  // The first round damages the users file and the second removes the letterhead. No login handler
  // is registered, as the start must end before that dialog.
  for (bool users : {true, false}) {
    Launch inst;
    if (users) TempFolders::writeLines(inst.usersFile(), {"3"});
    else QFile::remove(inst.forms() + "/gTitle.rtf");
    MsgBoxScript boxes;
    EXPECT_FALSE(StartProgram());
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_FALSE(PswFrm::exists());
    if (users) {
      // An unreadable users file is kept as it is. Replacing it with a new one would lose the
      // accounts it may still hold.
      EXPECT_EQ(TempFolders::readLines(inst.usersFile()), QStringList{"3"});
    }
  }
}

TEST(StartUp, EveryDatabaseOfTheDataFolderIsCheckedOnce) {
  Launch inst;
  // Set by hand, because the check works on this global and no settings file is read in this test.
  dataFolder = inst.data();
  MsgBoxScript boxes;
  CheckDataFolderDatabases();
  EXPECT_TRUE(boxes.calls().empty());  // the blank databases are all fine

  // One folder gets four kinds of trouble at once: an empty file, an Access file, a
  // write-protected file and a database of a newer version. This shows how they are sorted into
  // messages.
  const QString empty = inst.data() + "/pbproj.mdb", access = inst.data() + "/sbl.mdb",
                locked = inst.data() + "/meeting.mdb";
  ASSERT_TRUE(QFile::resize(empty, 0));
  QFile f(access);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // The length 19 is given because the text has NUL bytes in it: 4 bytes and the 15 characters of
  // "Standard Jet DB". Without it the array would stop at the first NUL and be empty.
  f.write(QByteArray("\x00\x01\x00\x00Standard Jet DB", 19) + QByteArray(2000, '\0'));
  f.close();
  ASSERT_TRUE(QFile::setPermissions(locked, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
  const QString newer = inst.data() + "/pbmaps.mdb";
  {
    // The inner block closes the connection before the check opens the same file.
    auto c = db::Connection::open(newer);
    // One above the version this program knows is enough to make the file count as newer.
    ASSERT_TRUE(c && c->execute(QString("PRAGMA user_version=%1").arg(db::kSchemaVersion + 1)));
  }
  CheckDataFolderDatabases();
  // Four files but three messages: one for the empty file, one for the newer database and one for
  // the write-protected file.
  ASSERT_EQ(boxes.calls().size(), 3u);
  // The Access file is left to the offer to convert it, after login.
  EXPECT_EQ(boxes.calls()[0].text, "These files of the data folder cannot be used:\n" + empty +
                                       " is empty (0 bytes); it is not a database of this program.\n"
                                       "The windows that need them will not open. Please ask your administrator.");
  EXPECT_EQ(boxes.calls()[1].text, newer +
                                       " was written by a newer version of the program; this version opens it "
                                       "read-only.\nNothing you type into their records can be saved. Please "
                                       "install the newer version.");
  EXPECT_TRUE(boxes.calls()[2].text.contains(locked)) << boxes.calls()[2].text.toStdString();
  // The newer file is opened read-only too, but it has its own message and must not be listed a
  // second time.
  EXPECT_FALSE(boxes.calls()[2].text.contains(newer));
  EXPECT_EQ(QFileInfo(empty).size(), 0);  // nothing written into it
  QFile::setPermissions(locked, QFile::ReadOwner | QFile::WriteOwner);
}

TEST(StartUp, TheAccessFilesAreTakenUpAfterLoginAsTheRoleAllows) {
  // The fixture folder comes from the environment if set, otherwise from a folder beside the
  // source tree.
  const QString fixture =
      qEnvironmentVariable("VEXA_FIXTURES_DIR", QStringLiteral(VEXA_SOURCE_DIR "/../shared/fixtures")) +
      QStringLiteral("/jet/Monitor.mdb");
  if (!QFile::exists(fixture)) {
    // With the variable at 1 a missing fixture is a failure, so a run that counts on it cannot
    // pass by skipping.
    if (qEnvironmentVariableIntValue("VEXA_REQUIRE_FIXTURES") == 1)
      FAIL() << "fixture missing: " << fixture.toStdString();
    std::fprintf(stderr, "skipped: the fixture %s is missing\n", qPrintable(fixture));
    GTEST_SKIP() << "fixture missing: " << fixture.toStdString();
  }
  // The real file with its table under the name of the program's BONDS (padded with the
  // NULs at which the readers end a name), so that it converts as the office's bonds file.
  QByteArray bytes = TempFolders::readAll(fixture);
  // Two bytes for each UTF-16 unit, the form in which the names are searched for in the file. The
  // bytes are copied, so the result may outlive the string.
  const auto utf16 = [](const QString& s) {
    return QByteArray(reinterpret_cast<const char*>(s.utf16()), s.size() * 2);
  };
  // Both names must have the same length, or everything behind them in the file would move.
  // "Monitor_Authenticate" has 20 characters, and so do "BONDS" and 15 NULs, which makes 40 bytes
  // each.
  bytes.replace(utf16("Monitor_Authenticate"), utf16("BONDS" + QString(15, QChar(0))));
  QTemporaryDir scratch;
  ASSERT_TRUE(scratch.isValid());
  const QString monitor = scratch.filePath("bonds-copy.mdb");
  {
    QFile copy(monitor);
    // The byte count is compared to catch a short write, and the end of the block closes the file
    // before it is copied.
    ASSERT_TRUE(copy.open(QIODevice::WriteOnly) && copy.write(bytes) == bytes.size());
  }
  for (const QString role : {"USER", "ADMIN"}) {
    SCOPED_TRACE(role.toStdString());
    Launch inst;
    inst.writeUsers({{"PAT", "PW", role}});
    const QString meetings = inst.data() + "/bonds.mdb";
    // QFile::copy refuses to overwrite, so the blank database has to be removed first.
    QFile::remove(meetings);
    ASSERT_TRUE(QFile::copy(monitor, meetings));
    // A copy takes over the permissions of its source; the owner must be able to write for the
    // conversion to work.
    QFile::setPermissions(meetings, QFile::ReadOwner | QFile::WriteOwner);
    MsgBoxScript boxes;
    // The answer is laid down before the start, because the question comes up inside StartProgram.
    boxes.answer(vb::vbYes);
    login("pat", "pw");
    ASSERT_TRUE(StartProgram());
    const QString texts = boxes.texts().join("\n---\n");
    if (role == "USER") {
      EXPECT_TRUE(texts.contains("The administrator must open the program once to convert them."))
          << texts.toStdString();
      // A user without the admin role is told but changes nothing: the file must match the
      // original byte for byte.
      EXPECT_EQ(TempFolders::readAll(meetings), TempFolders::readAll(monitor));
    } else {
      EXPECT_TRUE(texts.contains("Convert them now?")) << texts.toStdString();
      // An Access file would not open here, so a connection shows that the conversion took place.
      EXPECT_TRUE(db::Connection::open(meetings));
    }
  }
}

TEST(StartUp, TheFileStoreKeepsEpAndAeInTheSettingsFolder) {
  Launch inst;
  inst.writeUsers({{"PAT", "PW", "ADMIN"}});
  TempFolders::writeLines(inst.programFile("w7.txt"), {" 1 "});
  login("pat", "pw");
  ASSERT_TRUE(StartProgram());
  EXPECT_EQ(TempFolders::readAll(inst.programFile("settings/EP")), inst.program().toLatin1() + "\r\n");
  EXPECT_EQ(TempFolders::readAll(inst.programFile("settings/AE")), "test_shell_startup\r\n");
  // Asks the registry file directly; through the store the value would have been found in the
  // settings folder.
  EXPECT_EQ(stored("EP"), "");  // the registry file is left alone
}

TEST(SingleInstance, ASecondStartShowsTheMessageAndEnds) {
  Launch inst;
  // A normal start deletes this file, so its survival shows that the second start ended early.
  TempFolders::writeLines(inst.programFile("session.log"), {"x"});
  // The path must be the one the program locks, so it is built from the same two functions.
  QLockFile other(SingleInstanceFolder() + "/" + SingleInstanceName() + ".lock");
  // Zero turns off ageing, so the lock cannot count as stale however long the test takes.
  other.setStaleLockTime(0);
  ASSERT_TRUE(other.tryLock(0));  // another instance (alive: it is this process)
  MsgBoxScript boxes;
  EXPECT_FALSE(StartProgram());
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].text, "Tamro is already running.");
  EXPECT_EQ(boxes.calls()[0].style, vb::vbOKOnly);
  EXPECT_EQ(boxes.calls()[0].title, "Tamro");
  EXPECT_TRUE(QFile::exists(inst.programFile("session.log")));  // nothing else ran
  EXPECT_FALSE(QFile::exists(inst.settingsFile()));
}

TEST(SingleInstance, ALockLeftByAKilledInstanceDoesNotBlock) {
  Launch inst;
  // A lock file of QLockFile holds the process id, the application name and the host name. The
  // host must be this machine, as a process elsewhere cannot be checked; the id stands for a
  // process that no longer runs.
  TempFolders::writeLines(SingleInstanceFolder() + "/" + SingleInstanceName() + ".lock",
                          {"999999", "vexa", QSysInfo::machineHostName()});
  EXPECT_TRUE(ClaimSingleInstance());
}

TEST(SingleInstance, TheRunningInstanceComesToTheFront) {
  Launch inst;
  // The same process plays both parts: it claims the instance here and then asks, as a second
  // start would, for the running one to show itself.
  ASSERT_TRUE(ClaimSingleInstance());
  scheduler* dashboard = scheduler::instance();
  dashboard->showMinimized();
  testsupport::processEvents(20);
  ASSERT_TRUE(dashboard->isMinimized());
  ASSERT_TRUE(ActivateRunningInstance());
  // The window reacts while events are processed, so the test polls up to 50 rounds and stops as
  // soon as the window is restored.
  for (int i = 0; i < 50 && dashboard->isMinimized(); ++i) testsupport::processEvents(10);
  EXPECT_FALSE(dashboard->isMinimized());
  EXPECT_TRUE(dashboard->isVisible());
}

namespace {

TEST(StartUp, ADataFolderOnAShareWithoutLocksIsWarnedAbout) {
  // The mount tables are read from saved files, so the test needs no real network share.
  const QString tables = QStringLiteral(VEXA_SOURCE_DIR "/tests/db/mountinfo/");
  MsgBoxScript boxes;
  // The blank in the path matters: a Linux mount table writes it as \040, which has to be decoded
  // before the folder can be matched.
  dataFolder = "/mnt/town hall/databases";
  EXPECT_TRUE(WarnIfDataFolderLacksLocks(tables + "cifs-nobrl"));
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].title, " Data folder");
  EXPECT_TRUE(boxes.calls()[0].text.startsWith(
      "The data folder /mnt/town hall/databases is on a Windows share mounted with nobrl, which does not lock files."))
      << boxes.calls()[0].text.toStdString();
  // The same kind of share without nobrl and a local disk both pass, and the message count stays
  // at 1.
  EXPECT_FALSE(WarnIfDataFolderLacksLocks(tables + "cifs"));
  EXPECT_FALSE(WarnIfDataFolderLacksLocks(tables + "local"));
  EXPECT_EQ(boxes.calls().size(), 1u);
  dataFolder.clear();
}

TEST(StartUp, AParcelFileSharedFromTheSiblingFolderOnAShareWithoutLocksIsWarnedAbout) {
  const QString table = QStringLiteral(VEXA_SOURCE_DIR "/tests/db/mountinfo/cifs-nobrl");
  // A warning needs three things together: the file is shared, it lies outside the data folder,
  // and its mount has no locks. A file in the data folder is left out because
  // WarnIfDataFolderLacksLocks already speaks for that folder.
  const struct {
    const char* name;
    bool shared;
    QString parcelFile;
    bool warned;
  } cases[] = {
      {"shared from the share", true, "/mnt/town hall/sibling/databases/sbl.mdb", true},
      {"not shared", false, "/mnt/town hall/sibling/databases/sbl.mdb", false},
      {"in the data folder", true, "/mnt/town hall/databases/sbl.mdb", false},
      {"shared from a local disk", true, "/home/sibling/databases/sbl.mdb", false},
  };
  dataFolder = "/mnt/town hall/databases";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MsgBoxScript boxes;
    // Both globals are set by hand in place of reading a settings file, and they are put back
    // after the loop so that later tests do not inherit them.
    shareSiblingParcels = c.shared;
    parcelDbPath = c.parcelFile;
    EXPECT_EQ(WarnIfParcelFileLacksLocks(table), c.warned);
    ASSERT_EQ(boxes.calls().size(), c.warned ? 1u : 0u);
    if (c.warned)
      EXPECT_TRUE(boxes.calls()[0].text.startsWith(
          "The parcel file " + c.parcelFile + " is on a Windows share mounted with nobrl, which does not lock files."))
          << boxes.calls()[0].text.toStdString();
  }
  shareSiblingParcels = false;
  parcelDbPath.clear();
  dataFolder.clear();
}

}  // namespace
