// Updates carried through a folder: send from one installation, receive into another.
#include "updater/updfixture.h"

#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>

#include <sys/stat.h>

using namespace updtest;

namespace {

// Drives the update form through a folder instead of a server: sendTo copies an installation's
// components and list out, receiveInto brings them into an installation. Both pass their folders
// in the globals of upd, which must be set before the form's load or store call, and both unload
// the form so that none is left for the next run. The refusal tests lay the folder out by hand
// with a list, its signature and component files, take a snapshot of the program folder, receive,
// and then compare message boxes and snapshot.
class Transfer : public Installation {
 protected:
  // A second installation that has only the main program.
  QString other() const { return folders.path("other"); }
  void receiveInto(const QString& installation, const QString& from) {
    programFolder = installation;
    upd::sourceFolder = from;
    upd::targetFolder = installation;
    // The main program is written to this path whatever destination its line gives. SetUp pointed
    // it at the first installation, so without this line the second one's vexa would land there.
    upd::mainExePath = installation + "/vexa";
    upd::frmUpdate::instance()->loadUpdates();
    upd::frmUpdate::unload();
  }
  void sendTo(const QString& folder) {
    upd::sourceFolder = prog();
    upd::targetFolder = folder;
    upd::frmUpdate::instance()->storeupdates();
    upd::frmUpdate::unload();
  }
};

// The bytes take three steps: server to first installation, first installation to drive, drive to
// second installation. Each step uses what the one before it left on disk.
TEST_F(Transfer, SendThenReceiveBringsASecondInstallationUpToDate) {
  // The first installation is up to date from the server.
  publish({"1.3.0", offer("vexa", "1.3.0", "vexa", "main 1.3"), offer("crev.htm", "1.3.0", "crev.htm", "<p>notes</p>"),
           offer("form.rtf", "1.0.0", "forms\\form.rtf", "{\\rtf1}")});
  runWebUpdate();
  ASSERT_EQ(readFile(prog() + "/forms/form.rtf"), "{\\rtf1}");
  // The web run has asked its question and set filesUpdated. Both are reset so that the checks
  // after sendTo speak of the sending alone.
  boxes.clear();
  upd::filesUpdated = false;

  const QString drive = folders.path("drive");
  QDir().mkpath(drive);
  sendTo(drive + "/");
  EXPECT_TRUE(boxes.calls().empty()) << boxes.texts().join('\n').toStdString();
  // On the drive a component lies flat under its name, though it is installed as forms/form.rtf.
  // Receiving puts it back into the folder that the list gives.
  EXPECT_EQ(readFile(drive + "/form.rtf"), "{\\rtf1}");
  EXPECT_EQ(readFile(drive + "/vexa"), "main 1.3");
  EXPECT_EQ(readFile(drive + "/v.dat"), published);
  EXPECT_FALSE(upd::filesUpdated);

  writeFile(other() + "/vexa", "main 1.0");
  QFile::setPermissions(other() + "/vexa", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  // This list has vexa at 1.0.0 against 1.3.0 and lacks crev.htm and form.rtf, so the first is
  // fetched as older and the other two as missing.
  writeFile(other() + "/v.dat", "1.0.0\r\nvexa,1.0.0,vexa\r\n");
  receiveInto(other(), drive);
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].text,
            "There is an update available for the Tamro\r\n from version 1.0.0 to version 1.3.0\r\n\r\n"
            "Do you want to update your program now?");
  EXPECT_EQ(readFile(other() + "/vexa"), "main 1.3");
  EXPECT_EQ(readFile(other() + "/forms/form.rtf"), "{\\rtf1}");
  EXPECT_EQ(readFile(other() + "/v.dat"), published);
  EXPECT_TRUE(upd::filesUpdated);
  // A run over the web leaves this marker file behind; receiving from a folder does not.
  EXPECT_FALSE(QFile::exists(other() + "/updated.fl"));
}

TEST_F(Transfer, ReceivingAnEqualListCopiesNothingButTheList) {
  // The hash is that of the line's own text, and no a.dll exists on the drive or in the
  // installation. An attempt to copy it would therefore fail and show.
  const QStringList lines = {"1.0.0", hashed("a.dll,1.0.0,a.dll")};
  installList(lines);
  const QString drive = folders.path("drive");
  publish(lines);
  writeFile(drive + "/v.dat", published);
  writeFile(drive + "/v.dat.sig", sign(published));
  const auto before = snapshot(prog());
  receiveInto(prog(), drive);
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].title, "No Update Available");
  EXPECT_EQ(
      boxes.calls()[0].text,
      "You currently have the latest version of the Tamro\r\nand it's components. At this time, no update is necessary.");
  EXPECT_EQ(snapshot(prog()), before);
  // snapshot leaves s.dat out, so the received list has to be checked on its own.
  EXPECT_EQ(readFile(prog() + "/s.dat"), published);
}

TEST_F(Transfer, AComponentMissingOnTheDriveStopsWithNothingReplaced) {
  installList({"1.0.0", "a.dll,1.0.0,a.dll"});
  writeFile(prog() + "/a.dll", "a1");
  const QString drive = folders.path("drive");
  // a.dll comes first and is good, b.dll is not on the drive. The run thus fails after a.dll was
  // found, which shows that nothing is put in place until the whole list is at hand.
  publish({"1.1.0", "a.dll,1.1.0,a.dll,," + hashAndSize("a2"), hashed("b.dll,1.0.0,b.dll")});
  writeFile(drive + "/v.dat", published);
  writeFile(drive + "/v.dat.sig", sign(published));
  writeFile(drive + "/a.dll", "a2");
  const auto before = snapshot(prog());
  receiveInto(prog(), drive);
  ASSERT_EQ(boxes.calls().size(), 2u);
  EXPECT_EQ(boxes.calls()[1].title, "Error Updating");
  EXPECT_TRUE(boxes.calls()[1].text.startsWith("Error #53 (File not found: " + drive + "/b.dll)"))
      << boxes.calls()[1].text.toStdString();
  EXPECT_EQ(snapshot(prog()), before);
}

TEST_F(Transfer, AnUnsignedListOnTheDriveIsRefused) {
  installList({"1.0.0"});
  const QString drive = folders.path("drive");
  writeFile(drive + "/v.dat", "2.0.0\r\nvexa,2.0.0,vexa\r\n");
  writeFile(drive + "/vexa", "planted");
  const auto before = snapshot(prog());
  receiveInto(prog(), drive);
  EXPECT_EQ(boxes.calls().at(0).title, "Error Connecting");
  EXPECT_EQ(snapshot(prog()), before);
}

TEST_F(Transfer, ListsThatCannotBeTakenAsTheyAreAreRefused) {
  installList({"1.0.0", "a.dll,1.0.0,a.dll"});
  writeFile(prog() + "/a.dll", "a1");
  struct Case {
    const char* what;
    std::function<void(const QString& drive)> arrange;
  };
  const Case cases[] = {
      {"a line without its hash",
       [this](const QString& drive) {
         publish({"1.1.0", "a.dll,1.1.0,a.dll"});
         writeFile(drive + "/v.dat", published);
         writeFile(drive + "/v.dat.sig", sign(published));
       }},
      {"a list longer than any list",
       [this](const QString& drive) {
         publish({"1.1.0", "a.dll,1.1.0,a.dll,," + hashAndSize("a2")});
         // The filler alone reaches the limit, so with the real list before it the file is over
         // it.
         writeFile(drive + "/v.dat", published + QByteArray(upd::kMaxListBytes, ';'));
         writeFile(drive + "/v.dat.sig", sign(published));
       }},
      {"a signature of the wrong size",
       [this](const QString& drive) {
         publish({"1.1.0", "a.dll,1.1.0,a.dll,," + hashAndSize("a2")});
         writeFile(drive + "/v.dat", published);
         writeFile(drive + "/v.dat.sig", sign(published) + QByteArray(1 << 20, ' '));
       }},
      {"a tampered list",
       [this](const QString& drive) {
         publish({"1.1.0", "a.dll,1.1.0,a.dll,," + hashAndSize("a2")});
         // The added line is well formed, and a matching b.dll lies on the drive. What gives the
         // list away is the signature, which covers the text without that line.
         writeFile(drive + "/v.dat", published + ("b.dll,1.0.0,b.dll,," + hashAndSize("b") + "\r\n").toUtf8());
         writeFile(drive + "/v.dat.sig", sign(published));
       }},
  };
  const auto before = snapshot(prog());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    const QString drive = folders.path(QString("drive-") + c.what);
    writeFile(drive + "/a.dll", "a2");
    writeFile(drive + "/b.dll", "b");
    c.arrange(drive);
    receiveInto(prog(), drive);
    // One box means that the refusal came before the question whether to update.
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].title, "Error Connecting");
    EXPECT_EQ(snapshot(prog()), before);
  }
}

// Only regular files are read from a transfer folder: a pipe that nobody writes, a
// link to an endless device, a file longer than the signed list gives are refused at
// once, without waiting and without reading them.
TEST_F(Transfer, OnlyRegularFilesOfTheListedSizeAreTakenFromAFolder) {
  installList({"1.0.0", "a.dll,1.0.0,a.dll"});
  writeFile(prog() + "/a.dll", "a1");
  const QString elsewhere = folders.path("elsewhere");
  writeFile(elsewhere + "/b.dll", "b2");
  // In textStart %1 is replaced by the folder of the case. For b.dll the list gives two bytes, so
  // the 64 MiB file is over its size by far.
  struct Case {
    const char* what;
    std::function<void(const QString& drive)> arrange;
    QString textStart;  // after "Error #"
  } cases[] = {
      {"a pipe", [](const QString& drive) { ASSERT_EQ(::mkfifo(QFile::encodeName(drive + "/b.dll"), 0644), 0); },
       "75 (Path/File access error: %1/b.dll)"},
      {"a link to /dev/zero", [](const QString& drive) { QFile::link("/dev/zero", drive + "/b.dll"); },
       "75 (Path/File access error: %1/b.dll)"},
      {"a longer file", [](const QString& drive) { writeFile(drive + "/b.dll", QByteArray(64 << 20, 'b')); },
       "1001 (b.dll does not match the signed version list)"},
      {"a pipe for the list",
       [](const QString& drive) {
         // The good list was written before arrange is called, and mkfifo fails on a path that
         // exists.
         QFile::remove(drive + "/v.dat");
         ASSERT_EQ(::mkfifo(QFile::encodeName(drive + "/v.dat"), 0644), 0);
       },
       "75 (Path/File access error: %1/v.dat)"},
  };
  const auto before = sha256s(prog());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    const QString drive = folders.path(QString("drive-") + c.what);
    publish({"1.1.0", "a.dll,1.1.0,a.dll,," + hashAndSize("a2"), "b.dll,1.0.0,b.dll,," + hashAndSize("b2")});
    writeFile(drive + "/v.dat", published);
    writeFile(drive + "/v.dat.sig", sign(published));
    writeFile(drive + "/a.dll", "a2");
    c.arrange(drive);
    QElapsedTimer clock;
    clock.start();
    receiveInto(prog(), drive);
    // Opening a pipe for reading normally waits for a writer, and /dev/zero has no end. The clock
    // is read after the run returns, so a read that waits for good would hang the test here, not
    // fail it.
    EXPECT_LT(clock.elapsed(), 5000);
    ASSERT_FALSE(boxes.calls().empty());
    EXPECT_EQ(boxes.calls().back().title, "Error Updating");
    EXPECT_TRUE(boxes.calls().back().text.startsWith("Error #" + QString(c.textStart).arg(drive)))
        << boxes.calls().back().text.toStdString();
    EXPECT_EQ(sha256s(prog()), before);
  }

  // The dialog that picks the folder does not take a pipe for a list either, and a link
  // that leads to a regular file is followed.
  const QString pipe = folders.path("drive-a pipe for the list") + "/v.dat";
  // The path repeats the folder name of the last case, whose pipe is still there. If that case is
  // renamed, this must follow, or the check looks at a path with no pipe and proves nothing.
  EXPECT_FALSE(upd::FileExists(pipe));
  boxes.clear();
  const QString drive = folders.path("drive-linked");
  writeFile(drive + "/v.dat", published);
  writeFile(drive + "/v.dat.sig", sign(published));
  writeFile(drive + "/a.dll", "a2");
  QFile::link(elsewhere + "/b.dll", drive + "/b.dll");
  receiveInto(prog(), drive);
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(readFile(prog() + "/b.dll"), "b2");
}

TEST_F(Transfer, CancelDuringACopyChangesNothing) {
  installList({"1.0.0", "a.dll,1.0.0,a.dll"});
  writeFile(prog() + "/a.dll", "a1");
  const QString drive = folders.path("drive");
  // 16 MiB, so that the copy lasts long enough for the timer to fire in the middle of it.
  const QByteArray big(16 << 20, 'b');
  publish({"1.1.0", "a.dll,1.1.0,a.dll,," + hashAndSize("a2"), "big.dll,1.0.0,big.dll,," + hashAndSize(big)});
  writeFile(drive + "/v.dat", published);
  writeFile(drive + "/v.dat.sig", sign(published));
  writeFile(drive + "/a.dll", "a2");
  writeFile(drive + "/big.dll", big);
  const auto before = snapshot(prog());
  // Pressed as soon as the question was answered and the copies began.
  bool pressed = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    upd::frmUpdate* w = upd::frmUpdate::existing();
    // A recorded box shows that the question has been put, and an enabled button that the run can
    // be cancelled. Before that a click would test something else.
    if (pressed || !w || boxes.calls().empty() || !w->cmdCancel->isEnabled()) return;
    w->cmdCancel->click();
    pressed = true;
  });
  watch.start(0);
  receiveInto(prog(), drive);
  watch.stop();
  EXPECT_TRUE(pressed);
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].title, "Update Available");
  EXPECT_EQ(snapshot(prog()), before);
  // snapshot sees files and not folders, so an empty staging folder would escape it.
  EXPECT_TRUE(QDir(prog()).entryList({".update-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

}  // namespace
