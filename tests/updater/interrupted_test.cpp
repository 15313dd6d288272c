// Updates cut short: an updater killed while it replaces files, two updaters on one
// installation, files that cannot be put back.
#include "updater/updfixture.h"

#include "common/updatejournal.h"
#include "updater/staging.h"

#include <QApplication>
#include <QClipboard>
#include <QElapsedTimer>
#include <QProcess>
#include <QThread>
#include <QTimer>

#include <csignal>

using namespace updtest;

namespace {

const QString kCompleted =
    "An update of this installation was interrupted while it replaced the program's files.\r\n"
    "It has now been completed.";
const QString kTakenBack =
    "An update of this installation was interrupted while it replaced the program's files.\r\n"
    "Every file it had replaced was put back as it was before the update.";
const QString kAlreadyRunning =
    "An update of this installation is already running.\r\nNothing was changed. Please wait until it has finished.";

// A receive from a transfer folder that replaces two files, adds one in a new folder,
// then the list's signature and the list: five files put in place, in that order.
class Interrupted : public Installation {
 protected:
  void SetUp() override {
    Installation::SetUp();
    installList({"1.0.0", "a.dll,1.0.0,a.dll", "b.dll,1.0.0,b.dll"});
    writeFile(prog() + "/a.dll", "a1");
    writeFile(prog() + "/b.dll", "b1");
    publish({"1.1.0", offer("a.dll", "1.1.0", "a.dll", "a2"), offer("b.dll", "1.1.0", "b.dll", "b2"),
             offer("c.dll", "1.0.0", "lib\\c.dll", "c new")});
    writeFile(drive() + "/v.dat", published);
    writeFile(drive() + "/v.dat.sig", sign(published));
    writeFile(drive() + "/a.dll", "a2");
    writeFile(drive() + "/b.dll", "b2");
    writeFile(drive() + "/c.dll", "c new");
    before = sha256s(prog());
    after = before;
    after["a.dll"] = hexHash("a2");
    after["b.dll"] = hexHash("b2");
    after["lib/c.dll"] = hexHash("c new");
    after["v.dat"] = hexHash(published);
    after["v.dat.sig"] = hexHash(sign(published));
  }
  void TearDown() override {
    upd::setReplaceSeam({});
    Installation::TearDown();
  }
  QString drive() const { return folders.path("drive"); }
  void receive() {
    programFolder = prog();
    upd::sourceFolder = drive();
    upd::targetFolder = prog();
    upd::frmUpdate::instance()->loadUpdates();
    upd::frmUpdate::unload();
  }
  // The receive in a process of its own, killed (SIGKILL) at the given point.
  void receiveKilledAt(int point) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("UPDTEST_KILL_AT", QString::number(point));
    env.insert("UPDTEST_PROGRAM", prog());
    env.insert("UPDTEST_DRIVE", drive());
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=KilledReceive.Run"});
    ASSERT_TRUE(child.waitForFinished(60000));
    ASSERT_EQ(child.exitStatus(), QProcess::CrashExit) << child.readAllStandardOutput().toStdString();
  }
  QMap<QString, QString> before, after;
};

// The child's side of receiveKilledAt: skipped in a normal run.
TEST(KilledReceive, Run) {
  const QString point = qEnvironmentVariable("UPDTEST_KILL_AT");
  if (point.isEmpty()) GTEST_SKIP() << "run by the kill tests in a process of its own";
  upd::resetUpdaterValues();
  programFolder = qEnvironmentVariable("UPDTEST_PROGRAM");
  upd::sourceFolder = qEnvironmentVariable("UPDTEST_DRIVE");
  upd::targetFolder = programFolder;
  upd::mainExePath = programFolder + "/vexa";
  const int at = point.toInt();
  upd::setReplaceSeam([at](int index) {
    if (index == at) ::raise(SIGKILL);
  });
  upd::frmUpdate::instance()->loadUpdates();
  ADD_FAILURE() << "the update ran to its end";
}

// Killed before the first file, between each two and after the last: the next start
// (of the updater or of the program; both run the same) completes the update where
// every new file is at hand, and takes it back where one is missing, before anything is
// removed, and says which.
TEST_F(Interrupted, AKillAtEachReplacementIsFinishedOrTakenBackAtTheNextStart) {
  for (int point = 0; point <= 5; ++point) {
    for (bool lose : {false, true}) {
      SCOPED_TRACE(QString("killed at %1%2").arg(point).arg(lose ? ", a new file lost" : "").toStdString());
      if (lose && point == 5) continue;  // every new file is in place: nothing to lose
      boxes.clear();
      receiveKilledAt(point);
      const QStringList left = stagingFolders(prog());
      ASSERT_EQ(left.size(), 1);
      const QString staging = prog() + "/" + left[0];
      EXPECT_TRUE(QFile::exists(staging + "/journal"));
      EXPECT_EQ(readFile(prog() + "/a.dll"), point >= 1 ? "a2" : "a1");
      if (lose) QFile::remove(staging + "/4");  // the staged list, put in place last

      EXPECT_TRUE(FinishInterruptedUpdateAtStart(prog()));
      ASSERT_EQ(boxes.calls().size(), 1u);
      EXPECT_EQ(boxes.calls()[0].title, "Interrupted Update");
      EXPECT_EQ(boxes.calls()[0].text, lose ? kTakenBack : kCompleted);
      EXPECT_EQ(sha256s(prog()), lose ? before : after);
      EXPECT_TRUE(stagingFolders(prog()).isEmpty());
      EXPECT_EQ(QDir(prog() + "/lib").exists(), !lose);

      // The next start finds nothing more to do.
      EXPECT_FALSE(FinishInterruptedUpdateAtStart(prog()));
      if (!lose) {
        // Back to the old installation for the next point.
        for (const QString& f : QStringList{"a.dll", "b.dll", "lib/c.dll", "v.dat", "v.dat.sig"})
          QFile::remove(prog() + "/" + f);
        QDir(prog() + "/lib").removeRecursively();
        writeFile(prog() + "/a.dll", "a1");
        writeFile(prog() + "/b.dll", "b1");
        installList({"1.0.0", "a.dll,1.0.0,a.dll", "b.dll,1.0.0,b.dll"});
      }
      ASSERT_EQ(sha256s(prog()), before);
    }
  }
}

// The updater's own run finishes what a killed one began before it removes leftovers,
// and then goes on with its own work.
TEST_F(Interrupted, TheUpdatersRunFinishesAKilledUpdateFirst) {
  receiveKilledAt(2);
  receive();
  ASSERT_EQ(boxes.calls().size(), 2u);
  EXPECT_EQ(boxes.calls()[0].text, kCompleted);
  EXPECT_EQ(boxes.calls()[1].title, "No Update Available");
  EXPECT_EQ(sha256s(prog()), after);
  EXPECT_TRUE(stagingFolders(prog()).isEmpty());
}

// A file that cannot be put back is named, and the installation is said to need the
// update again; its copy stays for the next start, which tries again.
TEST_F(Interrupted, FilesThatCannotBePutBackAreNamedAndKeptForTheNextStart) {
  const QByteArray oldList = readFile(prog() + "/v.dat");
  upd::setReplaceSeam([this](int index) {
    if (index != 2) return;
    // a.dll (replaced) can no longer be written back, and lib/c.dll cannot be placed.
    QFile::remove(prog() + "/a.dll");
    writeFile(prog() + "/a.dll/held", "x");
    writeFile(prog() + "/lib/c.dll/held", "x");
  });
  receive();
  upd::setReplaceSeam({});
  ASSERT_EQ(boxes.calls().size(), 2u);
  EXPECT_EQ(boxes.calls()[1].title, "Error Updating");
  EXPECT_EQ(boxes.calls()[1].text, "Error #75 (Path/File access error: " + prog() +
                                       "/lib/c.dll) was encountered\r\n"
                                       "during the update process.\r\n\r\n"
                                       "These files could not be put back as they were:\r\n" +
                                       prog() +
                                       "/a.dll\r\n"
                                       "The installation needs the update again.\r\n\r\n"
                                       "This data has been copied to your ClipBoard");
  EXPECT_EQ(readFile(prog() + "/b.dll"), "b1");
  EXPECT_EQ(readFile(prog() + "/v.dat"), oldList);
  ASSERT_EQ(stagingFolders(prog()).size(), 1);

  // While a.dll is still held, the next start says so again.
  boxes.clear();
  EXPECT_TRUE(FinishInterruptedUpdateAtStart(prog()));
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].text,
            "An update of this installation was interrupted, and these files could not be put back as they were:\r\n" +
                prog() + "/a.dll\r\n\r\nThe installation needs the update again: please run the updater once more.");
  EXPECT_EQ(stagingFolders(prog()).size(), 1);

  // Once it is free, the next start puts it back: the take-back is never turned into a
  // completion.
  boxes.clear();
  QDir(prog() + "/a.dll").removeRecursively();
  QDir(prog() + "/lib").removeRecursively();
  EXPECT_TRUE(FinishInterruptedUpdateAtStart(prog()));
  EXPECT_EQ(boxes.calls().at(0).text, kTakenBack);
  EXPECT_EQ(sha256s(prog()), before);
}

// A staging folder whose journal names a file outside the installation is nobody's
// update: nothing it names is touched, and it stays, reported.
TEST_F(Interrupted, AJournalNamingAFileOutsideIsNotFollowed) {
  const QString outside = folders.path("outside") + "/precious";
  writeFile(outside, "keep");
  const QString staging = prog() + "/.update-Pl4nt3";
  writeFile(staging + "/0", "planted");
  UpdateJournal journal;
  journal.entries.push_back(
      {outside, "0", "", QCryptographicHash::hash("planted", QCryptographicHash::Sha256), 0644, {}});
  ASSERT_TRUE(WriteUpdateJournal(staging, journal));
  EXPECT_TRUE(FinishInterruptedUpdateAtStart(prog()));
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].text,
            "An update of this installation was interrupted, and these files could not be put back as they were:\r\n" +
                staging + "\r\n\r\nThe installation needs the update again: please run the updater once more.");
  EXPECT_EQ(readFile(outside), "keep");
  EXPECT_EQ(readFile(staging + "/0"), "planted");
}

// A second updater on the same installation, in another process: it says so, removes
// nothing (not even the staging folder of the first) and fetches nothing.
TEST_F(Interrupted, ASecondUpdaterChangesNothingWhileTheFirstHoldsTheInstallation) {
  // The first one's staging folder, in the middle of its replacing.
  writeFile(prog() + "/.update-Ab12Cd/0", "a2");
  writeFile(prog() + "/.update-Ab12Cd/journal", "{}");
  const auto held = sha256s(prog());
  QProcess first;
  first.start("/usr/bin/flock", {"--exclusive", prog() + "/.update.lock", "sleep", "60"});
  ASSERT_TRUE(first.waitForStarted());
  QElapsedTimer clock;
  clock.start();
  while (UpdateLock(prog()).held()) {
    ASSERT_LT(clock.elapsed(), 10000);
    QThread::msleep(20);
  }

  publish({"1.1.0", offer("a.dll", "1.1.0", "a.dll", "a2")});
  runWebUpdate();
  receive();
  EXPECT_FALSE(FinishInterruptedUpdateAtStart(prog()));  // the program's start leaves it too
  ASSERT_EQ(boxes.calls().size(), 2u);
  for (const MsgBoxCall& call : boxes.calls()) {
    EXPECT_EQ(call.title, "Update Already Running");
    EXPECT_EQ(call.text, kAlreadyRunning);
  }
  EXPECT_EQ(sha256s(prog()), held);
  EXPECT_TRUE(server.log().empty());

  first.kill();
  first.waitForFinished();
}

// While a run fetches, a second updater cannot take the installation, and the run's
// staging folder stays where it is.
TEST_F(Interrupted, TheLockIsHeldForTheWholeRun) {
  const QByteArray body(64 * 1024, 'b');
  publish({"1.1.0", offer("a.dll", "1.1.0", "a.dll", "a2"), offer("big.dll", "1.0.0", "big.dll", body)});
  testsupport::HttpAnswer slow;
  slow.body = body;
  slow.pieceBytes = 8 * 1024;
  slow.pieceIntervalMs = 100;
  server.answer("/pdist/big.dll", slow);
  bool tried = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (tried || !server.requestedPaths().contains("/pdist/big.dll")) return;
    tried = true;
    EXPECT_FALSE(UpdateLock(prog()).held());
    const QStringList staging = stagingFolders(prog());
    EXPECT_EQ(staging.size(), 1);
    EXPECT_FALSE(FinishInterruptedUpdateAtStart(prog()));
    EXPECT_EQ(stagingFolders(prog()), staging);
  });
  watch.start(10);
  runWebUpdate();
  watch.stop();
  EXPECT_TRUE(tried);
  EXPECT_EQ(readFile(prog() + "/big.dll"), body);
  EXPECT_TRUE(UpdateLock(prog()).held());
}

}  // namespace
