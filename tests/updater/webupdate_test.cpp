// The update over the Internet against a server on 127.0.0.1.
#include "updater/updfixture.h"

#include "updater/updateerror.h"

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QClipboard>
#include <QSslCertificate>

#include <cerrno>
#include <unistd.h>

using namespace updtest;

namespace {

// Runs the whole update against a test server on this machine. offer puts a component's body on
// the server and returns its line, publish signs the list made of such lines, and runWebUpdate has
// the form fetch list and signature, ask, fetch the components and put them in place. The tests
// then compare the message boxes, the paths requested and the program folder before and after.
// Order matters: offer and publish lay down good answers, so a test that needs a bad one has to
// answer the same path again after them.
const QString kNoUpdate =
    "You currently have the latest version of the Tamro Virevoda Varid Software\r\n"
    "and it's components. Please check back again in the future.";
// The same text stands for a failed transfer, a bad signature and a list that cannot be read, so
// tests that expect it cannot tell these apart by the box.
const QString kConnecting =
    "The program encountered difficulties with the Internet\r\nconnection. Please try this operation again later.";

class WebUpdate : public Installation {};

TEST_F(WebUpdate, WithoutLocalListEverythingIsFetchedAndTheListKept) {
  // The bodies are put on the server while the arguments are evaluated, so they are in place
  // before the list is published.
  publish({"1.2.0", offer("vexa", "1.2.0", "vexa", "new main program"),
           offer("help.htm", "1.0.0", "help\\help.htm", "<p>help</p>")});
  runWebUpdate();

  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].title, "Update Available");
  // With no v.dat in the program folder the installed version counts as 0.0.0, and each component
  // offered counts as missing.
  EXPECT_EQ(boxes.calls()[0].text,
            "There is an update available for the Tamro Virevoda Varid Software\r\n from version 0.0.0 to version "
            "1.2.0\r\n\r\nDo you want to update your program now?");
  EXPECT_EQ(readFile(prog() + "/vexa"), "new main program");
  EXPECT_EQ(readFile(prog() + "/help/help.htm"), "<p>help</p>");
  EXPECT_EQ(readFile(prog() + "/v.dat"), published);
  EXPECT_EQ(readFile(prog() + "/s.dat"), published);
  EXPECT_EQ(readFile(prog() + "/updated.fl"), "True\r\n");
  EXPECT_TRUE(upd::filesUpdated);
  // The replaced program keeps its mode; the request asked for the bytes as they are.
  EXPECT_EQ(QFile::permissions(prog() + "/vexa") & 0x7077,
            (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner) & 0x7077);
  EXPECT_EQ(server.log().back().header("Accept-Encoding"), "identity");
  // List and signature come first, then the components in the order of the list. They are asked
  // for by name: help.htm is requested flat although it is installed below help.
  EXPECT_EQ(server.requestedPaths(),
            QStringList({"/pdist/v.dat", "/pdist/v.dat.sig", "/pdist/vexa", "/pdist/help.htm"}));
}

TEST_F(WebUpdate, IdenticalListsSayNoUpdateAndWriteOnlyTheFetchedList) {
  const QStringList lines = {"1.2.0", offer("vexa", "1.2.0", "vexa", "new")};
  publish(lines);
  installList(lines);
  const auto before = snapshot(prog());
  runWebUpdate();

  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].title, "No Update Available");
  EXPECT_EQ(boxes.calls()[0].text, kNoUpdate);
  EXPECT_EQ(snapshot(prog()), before);
  // s.dat holds the list as fetched and is written even when there is nothing to update; v.dat is
  // the list of what is installed.
  EXPECT_EQ(readFile(prog() + "/s.dat"), published);
  EXPECT_FALSE(QFile::exists(prog() + "/updated.fl"));
  EXPECT_FALSE(upd::filesUpdated);
}

TEST_F(WebUpdate, OnlyMissingAndOlderComponentsAreFetchedNamesWithoutCase) {
  // These components are in the list but were not written as files. The comparison goes by the
  // lists alone, which is why same.dll is still absent at the end and is not fetched.
  installList({"1.0.0", "same.dll,1.0.0,same.dll", "OLDER.DLL,1.0.9,older.dll", "newer.dll,2.0.0,newer.dll"});
  publish({"1.0.0", offer("same.dll", "1.0.0", "same.dll", "s"), offer("older.dll", "1.1.0", "older.dll", "o"),
           offer("newer.dll", "1.5.0", "newer.dll", "n"), offer("fresh.dll", "0.0.1", "fresh.dll", "f")});
  runWebUpdate();

  // Both product versions are 1.0.0, so the question speaks of components and names no versions.
  EXPECT_EQ(boxes.calls().at(0).text,
            "There is an update available for the component(s) of the Tamro Virevoda Varid Software.\r\n\r\n"
            "Do you want to update the components now?");
  // older.dll goes from 1.0.9 to 1.1.0 although the local list spells it in capitals, and
  // fresh.dll is missing there. newer.dll is 2.0.0 here against 1.5.0 and is left alone.
  EXPECT_EQ(server.requestedPaths(),
            QStringList({"/pdist/v.dat", "/pdist/v.dat.sig", "/pdist/older.dll", "/pdist/fresh.dll"}));
  EXPECT_EQ(readFile(prog() + "/older.dll"), "o");
  EXPECT_FALSE(QFile::exists(prog() + "/same.dll"));
}

TEST_F(WebUpdate, NewerProductAloneFetchesNothingButRecordsTheList) {
  installList({"1.0.0", "a.dll,1.0.0,a.dll"});
  publish({"1.1.0", offer("a.dll", "1.0.0", "a.dll", "a")});
  runWebUpdate();

  EXPECT_TRUE(boxes.calls().at(0).text.endsWith("Do you want to update your program now?"));
  EXPECT_EQ(server.requestedPaths(), QStringList({"/pdist/v.dat", "/pdist/v.dat.sig"}));
  // Without this the installed version would stay 1.0.0 and the same question would come up on the
  // next run.
  EXPECT_EQ(readFile(prog() + "/v.dat"), published);
  EXPECT_EQ(readFile(prog() + "/updated.fl"), "True\r\n");
}

TEST_F(WebUpdate, AnsweringNoChangesNothingButTheFetchedList) {
  installList({"1.0.0"});
  publish({"1.1.0", offer("a.dll", "1.0.0", "a.dll", "a")});
  const auto before = snapshot(prog());
  boxes.answer(vb::vbNo);
  runWebUpdate();

  EXPECT_EQ(snapshot(prog()), before);
  // The list is fetched before the question is asked, so it is there even after No.
  EXPECT_EQ(readFile(prog() + "/s.dat"), published);
}

TEST_F(WebUpdate, MainProgramGoesWhereTheSettingsPointAndNewProgramsAreExecutable) {
  const QString elsewhere = folders.path("elsewhere");
  writeFile(elsewhere + "/v.dat", "1.0.0");
  writeFile(elsewhere + "/vexa", "old");
  QFile::setPermissions(elsewhere + "/vexa", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner |
                                                 QFileDevice::ReadOther | QFileDevice::ExeOther);
  // From here on the main program is outside the program folder, while the other components still
  // go into the program folder.
  upd::mainExePath = elsewhere + "/vexa";
  publish({"1.0.0", offer("VEXA.EXE", "1.0.0", "vexa", "moved main"), offer("Brisa1", "1.0.0", "Brisa1", "updater"),
           offer("deep.txt", "1.0.0", "a\\b\\deep.txt", "deep")});
  runWebUpdate();

  EXPECT_EQ(readFile(elsewhere + "/vexa"), "moved main");
  // The vexa in the program folder is not the one the settings point to and has to stay as it was.
  EXPECT_EQ(readFile(prog() + "/vexa"), "old main program");
  EXPECT_EQ(readFile(prog() + "/a/b/deep.txt"), "deep");
  // The replaced file had read and execute rights for others, and its successor has to keep them.
  EXPECT_TRUE(QFileInfo(elsewhere + "/vexa").permissions() & QFileDevice::ExeOther);
  // Brisa1 was not there before, so there is no mode to take over; as a program it is made
  // executable, which deep.txt is not.
  EXPECT_TRUE(QFileInfo(prog() + "/Brisa1").isExecutable());
  EXPECT_FALSE(QFileInfo(prog() + "/a/b/deep.txt").isExecutable());
}

// Each failure leaves the installation exactly as it was and says so.
struct Failure {
  const char* what;
  // Called after the good a.dll and b.dll were offered and before the list is published. It can
  // thus replace b.dll's answer on the server or add lines that will be signed with the rest.
  std::function<void(Installation*, testsupport::HttpTestServer&, QStringList& lines)> arrange;
  const char* title;
  const char* textStart;
};

// The parameter is an index into failures(), so a new entry there becomes a test of its own.
class WebUpdateFailure : public WebUpdate, public ::testing::WithParamInterface<int> {};

const std::vector<Failure>& failures() {
  // Built on the first call, so the list is complete whenever the instantiation below asks for its
  // size.
  static const std::vector<Failure> list = {
      {"component 404",
       [](Installation*, testsupport::HttpTestServer& s, QStringList&) {
         s.answer("/pdist/b.dll", testsupport::HttpAnswer{404, "gone", {}, true, 0, {}});
       },
       "Error Connecting", "The program encountered"},
      {"no Content-Length",
       [](Installation*, testsupport::HttpTestServer& s, QStringList&) {
         // The body is right but its length is not announced, and that is enough to refuse it.
         s.answer("/pdist/b.dll", testsupport::HttpAnswer{200, "b2", {}, false, 0, {}});
       },
       "Error Connecting", "The program encountered"},
      {"short body",
       [](Installation*, testsupport::HttpTestServer& s, QStringList&) {
         // The length is announced, but one byte less is sent.
         s.answer("/pdist/b.dll", testsupport::HttpAnswer{200, "b2", {}, true, 1, {}});
       },
       "Error Connecting", "The program encountered"},
      {"redirect to another host",
       [](Installation*, testsupport::HttpTestServer& s, QStringList&) {
         // The redirect leads to the same server and port under the name localhost, and the right
         // bytes wait there. It is refused for the change of host, not for what it would bring.
         s.answer("/pdist/b.dll",
                  testsupport::HttpAnswer{
                      302,
                      "",
                      {},
                      true,
                      0,
                      {{"Location", "http://localhost:" + QByteArray::number(s.serverPort()) + "/pdist/b2.dll"}}});
         s.answer("/pdist/b2.dll", "b2");
       },
       "Error Connecting", "The program encountered"},
      {"wrong hash, right size",
       [](Installation*, testsupport::HttpTestServer& s, QStringList&) { s.answer("/pdist/b.dll", "bX"); },
       "Error Updating", "Error #1001 (b.dll does not match the signed version list) was encountered"},
      {"parent folder target",
       [](Installation*, testsupport::HttpTestServer&, QStringList& l) { l << hashed("evil,1.0.0,..\\evil"); },
       "Error Updating", "Error #52 (Bad file name or number: evil,1.0.0,..\\evil) was encountered"},
      {"absolute folder",
       [](Installation*, testsupport::HttpTestServer&, QStringList& l) {
         l << hashed("evil,1.0.0,evil,C:\\Windows\\");
       },
       "Error Updating", "Error #52"},
      {"name with a path",
       [](Installation*, testsupport::HttpTestServer&, QStringList& l) { l << hashed("../evil,1.0.0,evil"); },
       "Error Updating", "Error #52"},
      {"main program not where the settings point",
       [](Installation*, testsupport::HttpTestServer&, QStringList& l) {
         // Set here, after SetUp pointed it at the program folder; the next test's SetUp sets it
         // back.
         upd::mainExePath = "/nonexistent/vexa";
         l << hashed("vexa,1.1.0,vexa");
       },
       "Error Updating", "Error #53 (File not found: /nonexistent/vexa) was encountered"},
      {"server version not a number",
       [](Installation*, testsupport::HttpTestServer&, QStringList& l) { l << "x.dll,1.a.0,x.dll"; },
       "Error Connecting", "The program encountered"},
      {"short line", [](Installation*, testsupport::HttpTestServer&, QStringList& l) { l << "x.dll,1.0.0"; },
       "Error Updating", "Error #9 (Subscript out of range)"},
      // The two below fail while files are put in place, after a.dll and b.dll were.
      {"target is a folder",
       [](Installation*, testsupport::HttpTestServer& s, QStringList& l) {
         // A folder with a file in it stands where c.dll has to go. UpdaterFolder() is used
         // because prog() is protected and out of reach for these functions.
         writeFile(upd::UpdaterFolder() + "/sub/keep.txt", "kept");
         s.answer("/pdist/c.dll", "c");
         l << "c.dll,1.0.0,sub,," + hashAndSize("c");
       },
       "Error Updating", "Error #75 (Path/File access error: "},
      {"target below a file",
       [](Installation*, testsupport::HttpTestServer& s, QStringList& l) {
         // notes.txt is a regular file, so no folder can be made below it. The error number is
         // left open in the expected text.
         writeFile(upd::UpdaterFolder() + "/notes.txt", "notes");
         s.answer("/pdist/c.dll", "c");
         l << "c.dll,1.0.0,notes.txt\\deeper\\c.dll,," + hashAndSize("c");
       },
       "Error Updating", "Error #"},
  };
  return list;
}

TEST_P(WebUpdateFailure, LeavesEveryInstalledFileAsItWas) {
  const Failure& f = failures()[GetParam()];
  SCOPED_TRACE(f.what);
  // a.dll comes before b.dll in the list and stays good in each case. Were files put in place one
  // by one as they arrive, a.dll would have changed by the time b.dll fails.
  installList({"1.0.0", "a.dll,1.0.0,a.dll", "b.dll,1.0.0,b.dll"});
  writeFile(prog() + "/a.dll", "a1");
  writeFile(prog() + "/b.dll", "b1");
  QStringList lines = {"1.1.0", offer("a.dll", "1.1.0", "a.dll", "a2"), offer("b.dll", "1.1.0", "b.dll", "b2")};
  f.arrange(this, server, lines);
  publish(lines);
  // Taken after arrange, since some cases add files of their own to the program folder.
  const auto before = snapshot(prog());
  runWebUpdate();

  EXPECT_EQ(snapshot(prog()), before);
  EXPECT_FALSE(upd::filesUpdated);
  ASSERT_FALSE(boxes.calls().empty());
  // The last box is the one to look at, as the question may have come before the error.
  EXPECT_EQ(boxes.calls().back().title, f.title);
  EXPECT_TRUE(boxes.calls().back().text.startsWith(f.textStart)) << boxes.calls().back().text.toStdString();
  EXPECT_EQ(boxes.calls().back().icon(), vb::vbCritical);
}

INSTANTIATE_TEST_SUITE_P(Cases, WebUpdateFailure, ::testing::Range(0, int(failures().size())));

// Tampered bytes of the same length in any position of the list are caught by their
// hash, over the Internet and through a transfer folder alike.
TEST_F(WebUpdate, ATamperedComponentInAnyPositionIsRefused) {
  const QStringList names = {"a.dll", "b.dll", "c.dll"};
  for (bool web : {true, false}) {
    for (int tampered = 0; tampered < names.size(); ++tampered) {
      SCOPED_TRACE((web ? "web, " : "transfer folder, ") + names[tampered].toStdString());
      boxes.clear();
      installList({"1.0.0", "a.dll,1.0.0,a.dll", "b.dll,1.0.0,b.dll", "c.dll,1.0.0,c.dll"});
      // Old and new bytes are of the same length, "a.dll 1" against "a.dll 2".
      for (const QString& n : names) writeFile(prog() + "/" + n, n.toUtf8() + " 1");
      QStringList lines = {"1.1.0"};
      const QString drive = folders.path("drive");
      for (int i = 0; i < names.size(); ++i) {
        const QByteArray good = names[i].toUtf8() + " 2";
        lines << offer(names[i], "1.1.0", names[i], good);
        QByteArray served = good;
        // One byte is replaced and none added, so the size still agrees with the list and the hash
        // alone can tell.
        if (i == tampered) served[0] = 'X';
        // offer has just put the good bytes under this path, and this answer takes their place.
        // The list keeps the hash of the good ones.
        server.answer("/pdist/" + names[i], served);
        writeFile(drive + "/" + names[i], served);
      }
      publish(lines);
      const auto before = sha256s(prog());
      if (web) {
        runWebUpdate();
      } else {
        writeFile(drive + "/v.dat", published);
        writeFile(drive + "/v.dat.sig", sign(published));
        upd::sourceFolder = drive;
        upd::targetFolder = prog();
        upd::frmUpdate::instance()->loadUpdates();
        upd::frmUpdate::unload();
      }
      // The question comes first, because the list itself is in order, and the error second.
      ASSERT_EQ(boxes.calls().size(), 2u);
      EXPECT_EQ(boxes.calls()[1].title, "Error Updating");
      EXPECT_TRUE(boxes.calls()[1].text.startsWith("Error #1001 (" + names[tampered] +
                                                   " does not match the signed version list) was encountered"))
          << boxes.calls()[1].text.toStdString();
      EXPECT_EQ(sha256s(prog()), before);
    }
  }
}

// Signed lists of earlier versions played back to an installation: refused whole, even
// one with a component the installed list lacks, and nothing is fetched.
TEST_F(WebUpdate, AReplayedOlderListIsRefused) {
  // As the build lays the installation out: a plain list of its own version.
  const QByteArray installed = "1.1.0\r\nvexa,1.1.0,vexa\r\n";
  writeFile(prog() + "/v.dat", installed);
  writeFile(prog() + "/vexa", "main 1.1.0");
  // extra holds components that the installed list lacks. They would be fetched as missing if the
  // product version were not looked at first. Parts compare as numbers, so 1.0.10 is above 1.0.7
  // but still below 1.1.0.
  struct Case {
    const char* version;
    QStringList extra;
  } cases[] = {{"1.0.0", {}}, {"1.0.5", {"old.dll"}}, {"1.0.7", {}}, {"1.0.10", {}}};
  const auto before = sha256s(prog());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    boxes.clear();
    QStringList lines = {c.version, offer("vexa", c.version, "vexa", QByteArray("main ") + c.version)};
    for (const QString& e : c.extra) lines << offer(e, c.version, e, "old code");
    publish(lines);
    // The server's log runs on through the cases, so the requests before this run are counted and
    // skipped below.
    const int requests = int(server.log().size());
    runWebUpdate();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].title, "Error Updating");
    EXPECT_EQ(boxes.calls()[0].text,
              QString("Error #1002 (Version ") + c.version +
                  " is older than the installed version 1.1.0) was encountered\r\n"
                  "during the update process.\r\n\r\nThis data has been copied to your ClipBoard");
    EXPECT_EQ(server.requestedPaths().mid(requests), QStringList({"/pdist/v.dat", "/pdist/v.dat.sig"}));
    EXPECT_EQ(sha256s(prog()), before);
  }

  // After a real update to 1.2.0 the 1.1.x lists are old ones too.
  boxes.clear();
  publish({"1.2.0", offer("vexa", "1.2.0", "vexa", "main 1.2.0")});
  // A copy, because the next publish overwrites published, and v.dat is compared with this list at
  // the end.
  const QByteArray list120 = published;
  runWebUpdate();
  EXPECT_EQ(readFile(prog() + "/vexa"), "main 1.2.0");
  boxes.clear();
  publish({"1.1.9", offer("vexa", "1.1.9", "vexa", "main 1.1.9"), offer("old.dll", "1.1.9", "old.dll", "old")});
  runWebUpdate();
  // The update has raised the installed version to 1.2.0 through v.dat. 1.1.9 would have been
  // accepted before it.
  EXPECT_TRUE(
      boxes.calls().at(0).text.startsWith("Error #1002 (Version 1.1.9 is older than the installed version 1.2.0)"));
  EXPECT_EQ(readFile(prog() + "/vexa"), "main 1.2.0");
  EXPECT_EQ(readFile(prog() + "/v.dat"), list120);
  EXPECT_FALSE(QFile::exists(prog() + "/old.dll"));
}

// A body longer than the signed list gives, or announced with another length, is
// refused at once; so is an update that cannot fit on the disk, before it is fetched.
TEST_F(WebUpdate, EveryComponentIsBoundedByTheSizeTheListGives) {
  installList({"1.0.0", "a.dll,1.0.0,a.dll"});
  writeFile(prog() + "/a.dll", "a1");
  struct Case {
    const char* what;
    std::function<void(QStringList& lines)> arrange;
    const char* title;
    QString text;
  } cases[] = {
      {"an endless body",
       [this](QStringList& lines) {
         lines << offer("big.dll", "1.0.0", "big.dll", "ten bytes!");
         // Zeros at full speed for as long as anybody reads them.
         testsupport::HttpAnswer endless;
         endless.bodyFile = "/dev/zero";
         // A negative value has the server send more than the body: 2^50 bytes beyond it.
         endless.shortBy = -(qint64(1) << 50);
         endless.contentLength = false;
         // Replaces the server's own length, switched off above. It differs from the ten bytes of
         // the list, so the transfer can be refused before its body is read.
         endless.headers = {{"Content-Length", "999999999999999999"}};
         server.answer("/pdist/big.dll", endless);
       },
       "Error Connecting", kConnecting},
      {"one byte more announced",
       [this](QStringList& lines) {
         lines << offer("big.dll", "1.0.0", "big.dll", "ten bytes!");
         // Eleven bytes where the list gives ten.
         server.answer("/pdist/big.dll", "ten bytes!!");
       },
       "Error Connecting", kConnecting},
      {"more than the disk holds",
       [this](QStringList& lines) {
         // 1125899906842624 is 2^50 bytes, or 1 PiB. The server holds a single byte, but the run
         // has to stop on the size from the list before asking for it.
         lines << "big.dll,1.0.0,big.dll,," + hexHash("x") + ",1125899906842624";
         server.answer("/pdist/big.dll", "x");
       },
       "Error Updating",
       "Error #61 (Disk full: " + prog() +
           ") was encountered\r\nduring the update process.\r\n\r\n"
           "This data has been copied to your ClipBoard"},
  };
  const auto before = sha256s(prog());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    QStringList lines = {"1.1.0", offer("a.dll", "1.1.0", "a.dll", "a2")};
    c.arrange(lines);
    publish(lines);
    QElapsedTimer clock;
    clock.start();
    // Should a transfer not be refused, it is stopped rather than left to fill the disk.
    QTimer stop;
    // The guard acts after 10 s and the limit checked below is 5 s, so a run that needed the guard
    // still fails the test.
    QObject::connect(&stop, &QTimer::timeout, [&] {
      if (upd::frmUpdate* w = upd::frmUpdate::existing(); w && clock.elapsed() > 10000) w->cmdCancel->click();
    });
    stop.start(100);
    runWebUpdate();
    stop.stop();
    EXPECT_LT(clock.elapsed(), 5000);
    ASSERT_EQ(boxes.calls().size(), 2u);
    EXPECT_EQ(boxes.calls()[1].title, c.title);
    EXPECT_EQ(boxes.calls()[1].text, c.text);
    EXPECT_EQ(sha256s(prog()), before);
    // The comparison of hashes sees files and not folders, so an empty staging folder has to be
    // looked for by name.
    EXPECT_TRUE(stagingFolders(prog()).isEmpty());
  }
}

// Where the installation's folder cannot be written the administrator is asked for.
TEST_F(WebUpdate, AFolderThatCannotBeWrittenAsksForTheAdministrator) {
  upd::mainExePath = prog() + "/vexa";
  const upd::UpdateError e = upd::fileError(prog() + "/a.dll", EACCES);
  EXPECT_TRUE(e.fileAccess);
  // The same error on a path outside the installation is not a matter for the administrator of
  // this machine.
  EXPECT_FALSE(upd::fileError(folders.path("drive") + "/a.dll", EACCES).fileAccess);
  // Comes after the checks of fileError, which need no real folder and so run for the superuser
  // too.
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser writes into any folder";
  installList({"1.0.0"});
  publish({"1.1.0", offer("a.dll", "1.0.0", "a.dll", "a")});
  // The folder can still be listed and entered, so the local list is readable and the failure
  // comes from writing.
  QFile::setPermissions(prog(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
  const auto before = sha256s(prog());
  runWebUpdate();
  // Given back before the first ASSERT, which would leave the test with a folder that cannot be
  // cleared.
  QFile::setPermissions(prog(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  ASSERT_FALSE(boxes.calls().empty());
  EXPECT_EQ(boxes.calls().back().text,
            "An file access error occured. Make sure you are logged in \r\nas the local machine administrator. "
            "Update cannot \r\nbe done unless you are the administrator");
  EXPECT_EQ(sha256s(prog()), before);
}

TEST_F(WebUpdate, AComponentLineWithoutItsHashIsRefusedBeforeAnythingIsFetched) {
  installList({"1.0.0"});
  const auto before = snapshot(prog());
  // The hash is the fifth field. These lines stop at the third, leave the later fields empty, or
  // have a blank in its place.
  for (const char* line : {"c.dll,1.0.0,c.dll", "c.dll,1.0.0,c.dll,", "c.dll,1.0.0,c.dll,,",
                           "c.dll,1.0.0,c.dll,lib\\, ", "runonce.sh,1.0.0,runonce.sh"}) {
    SCOPED_TRACE(line);
    boxes.clear();
    // The bodies are there to be had, so the refusal cannot come from a missing file.
    server.answer("/pdist/c.dll", "c");
    server.answer("/pdist/runonce.sh", "echo hi");
    publish({"1.1.0", offer("a.dll", "1.0.0", "a.dll", "a"), line});
    const size_t requests = server.log().size();
    runWebUpdate();
    // Not even a.dll is requested, whose line is complete: one bad line refuses the whole list.
    EXPECT_EQ(server.requestedPaths().mid(int(requests)), QStringList({"/pdist/v.dat", "/pdist/v.dat.sig"}));
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].title, "Error Connecting");
    EXPECT_EQ(boxes.calls()[0].text, kConnecting);
    EXPECT_EQ(snapshot(prog()), before);
  }
}

// A list or a signature longer than it can be is refused from its announced length,
// before its body: these are sent so slowly that reading them would take minutes.
TEST_F(WebUpdate, AnOverlongListOrSignatureIsRefusedUnread) {
  struct Case {
    const char* name;
    qint64 length, maxBytes;
  } cases[] = {{"v.dat", upd::kMaxListBytes + 1, upd::kMaxListBytes},
               {"v.dat.sig", 1000, upd::kMaxSignatureBytes},
               {"v.dat.sig", upd::kMaxSignatureBytes + 1, upd::kMaxSignatureBytes}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::HttpAnswer slow;
    slow.body = QByteArray(c.length, 'x');
    slow.pieceBytes = 1;
    // At one byte per 100 ms even the shortest fixed case, 1000 bytes, would take 100 s, so the
    // limit of 5 s below leaves no room for reading it.
    slow.pieceIntervalMs = 100;
    server.answer(QString("/pdist/") + c.name, slow);
    QBuffer into;
    into.open(QIODevice::WriteOnly);
    QByteArray sha;
    QString why;
    QElapsedTimer clock;
    clock.start();
    // Calls the download on its own, so that the limit and the reason can be seen without the form
    // and its one text for many failures.
    EXPECT_EQ(upd::DownloadFile(c.name, &into, &sha, upd::FetchOptions{c.maxBytes, {}, {}}, &why),
              upd::FetchResult::Failed);
    EXPECT_LT(clock.elapsed(), 5000);
    // Nothing of the body may have reached the caller's device, not even its first bytes.
    EXPECT_TRUE(into.data().isEmpty());
    EXPECT_TRUE(why.contains("more than")) << why.toStdString();
  }

  // Through a whole run: nothing is fetched after them and nothing changes.
  installList({"1.0.0"});
  const auto before = snapshot(prog());
  for (int which = 0; which < 2; ++which) {
    boxes.clear();
    // Publishes both afresh, so that in the second pass the list is good again and the signature
    // alone is too long.
    publish({"1.1.0", offer("a.dll", "1.0.0", "a.dll", "a")});
    if (which == 0) server.answer("/pdist/v.dat", published + QByteArray(upd::kMaxListBytes, ';'));
    else server.answer("/pdist/v.dat.sig", sign(published) + QByteArray(200, '\n'));
    runWebUpdate();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].title, "Error Connecting");
    EXPECT_EQ(snapshot(prog()), before);
  }
  // The log covers both passes.
  EXPECT_FALSE(server.requestedPaths().contains("/pdist/a.dll"));
}

TEST_F(WebUpdate, EveryTransferHasADeadlineFromItsLength) {
  // The deadline is 15 s plus the length at 16384 bytes per second: 1000 bytes give 1000 * 1000 /
  // 16384 = 61 ms more. For the largest length a product with 1000 would overflow 64 bits, so the
  // whole units and the remainder are worked out apart.
  struct Case {
    qint64 length, ms;
  } cases[] = {{0, 15000},
               {16 * 1024, 16000},
               {1000, 15061},
               {2LL << 30, 15000 + 131072000},
               {999999999999999999LL,
                15000 + 999999999999999999LL / 16384 * 1000 + 999999999999999999LL % 16384 * 1000 / 16384}};
  for (const Case& c : cases) EXPECT_EQ(upd::TransferDeadlineMs(c.length), c.ms) << c.length;

  // One byte every 100 ms of 2 KiB, where 1 KiB/s after half a second is asked for.
  upd::setTransferPace(500, 1024);
  installList({"1.0.0", "a.dll,1.0.0,a.dll"});
  writeFile(prog() + "/a.dll", "a1");
  const QByteArray body(2048, 's');
  publish({"1.1.0", offer("a.dll", "1.1.0", "a.dll", "a2"), offer("slow.dll", "1.0.0", "slow.dll", body)});
  testsupport::HttpAnswer slow;
  slow.body = body;
  slow.pieceBytes = 1;
  slow.pieceIntervalMs = 100;
  server.answer("/pdist/slow.dll", slow);
  const auto before = snapshot(prog());
  QElapsedTimer clock;
  clock.start();
  runWebUpdate();
  // The deadline is 500 ms plus 2048 bytes at 1024 a second, 2500 ms in all, while the body would
  // need over 200 s. More than 2 s shows that the deadline ended the transfer and not an earlier
  // refusal.
  EXPECT_GT(clock.elapsed(), 2000);
  EXPECT_LT(clock.elapsed(), 15000);
  ASSERT_EQ(boxes.calls().size(), 2u);
  EXPECT_EQ(boxes.calls()[1].title, "Error Connecting");
  EXPECT_EQ(snapshot(prog()), before);
}

// Cancel, or the window's close box, during a download: the run stops at once, says
// nothing more and leaves no file changed and no partial file behind.
TEST_F(WebUpdate, CancelDuringADownloadChangesNothing) {
  for (bool closeBox : {false, true}) {
    SCOPED_TRACE(closeBox ? "close box" : "Cancel");
    boxes.clear();
    installList({"1.0.0", "a.dll,1.0.0,a.dll"});
    writeFile(prog() + "/a.dll", "a1");
    const QByteArray body(128 * 1024, 'b');  // 13 s at the server's pace
    publish({"1.1.0", offer("a.dll", "1.1.0", "a.dll", "a2"), offer("big.dll", "1.0.0", "big.dll", body)});
    testsupport::HttpAnswer slow;
    slow.body = body;
    slow.pieceBytes = 1024;
    slow.pieceIntervalMs = 100;
    server.answer("/pdist/big.dll", slow);
    const auto before = snapshot(prog());
    bool pressed = false;
    // The log still holds the request for big.dll from the first pass, which would set the button
    // off too early in the second.
    const int requests = int(server.log().size());
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      upd::frmUpdate* w = upd::frmUpdate::existing();
      // Waits until the server has been asked for big.dll. By then a.dll has been fetched, so
      // there is staged work to throw away.
      if (pressed || !w || !server.requestedPaths().mid(requests).contains("/pdist/big.dll")) return;
      // A failed ASSERT leaves this function and not the test; pressed then stays false and is
      // caught after the run.
      ASSERT_TRUE(w->cmdCancel->isEnabled());
      testsupport::screenshot(w, "updater_frmUpdate_downloading");
      if (closeBox) w->close();
      else w->cmdCancel->click();
      pressed = true;
    });
    watch.start(20);
    QElapsedTimer clock;
    clock.start();
    runWebUpdate();
    watch.stop();
    EXPECT_TRUE(pressed);
    // Well below the 13 s the body needs, so the transfer was broken off and not waited for.
    EXPECT_LT(clock.elapsed(), 6000);
    // The question is the one box shown; a cancelled run reports no error.
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].title, "Update Available");
    EXPECT_EQ(snapshot(prog()), before);
    EXPECT_TRUE(QDir(prog()).entryList({".update-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
    EXPECT_FALSE(upd::filesUpdated);
    EXPECT_FALSE(upd::frmUpdate::exists());
  }
}

TEST_F(WebUpdate, StagingLeftByAKilledRunIsRemoved) {
  const QStringList lines = {"1.0.0"};
  installList(lines);
  publish(lines);
  // Named as the updater names its staging folders. The nested file shows that the folder is
  // removed with all that is in it.
  writeFile(prog() + "/.update-Ab12Cd/0", "half a download");
  writeFile(prog() + "/.update-Ab12Cd/deeper/1", "more");
  const QString outside = folders.path("outside");
  writeFile(outside + "/precious", "keep");
  // A link with a staging name leads out of the installation. The link itself has to go, and the
  // folder behind it must keep its contents.
  QFile::link(outside, prog() + "/.update-link");
  runWebUpdate();
  // The cleaning is done even when there turns out to be nothing to update.
  EXPECT_EQ(boxes.calls().at(0).title, "No Update Available");
  // The System filter also lists links whose target is gone, which would otherwise go unnoticed.
  EXPECT_TRUE(QDir(prog()).entryList({".update-*"}, QDir::AllEntries | QDir::Hidden | QDir::System).isEmpty());
  EXPECT_EQ(readFile(outside + "/precious"), "keep");
}

TEST_F(WebUpdate, AListThatIsNotSignedWithTheKeyIsRefused) {
  installList({"1.0.0"});
  const auto before = snapshot(prog());
  // No signature file, one that is no signature, and one made with the right key over other text.
  // The null array marks the first, for which the server answers 404.
  for (const QByteArray& signature : {QByteArray(), QByteArray("garbage"), upd::SignData("other", m_private)}) {
    boxes.clear();
    publish({"2.0.0", offer("a.dll", "1.0.0", "a.dll", "a")});
    // publish has put a good signature there, so it has to be replaced afterwards.
    if (signature.isNull()) server.answer("/pdist/v.dat.sig", testsupport::HttpAnswer{404, "", {}, true, 0, {}});
    else server.answer("/pdist/v.dat.sig", signature);
    runWebUpdate();
    EXPECT_EQ(snapshot(prog()), before);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].title, "Error Connecting");
    EXPECT_EQ(boxes.calls()[0].text, kConnecting);
  }
  EXPECT_FALSE(server.requestedPaths().contains("/pdist/a.dll"));
}

TEST_F(WebUpdate, TheProgressWindowStaysWhileARunWorksOnIt) {
  installList({"1.0.0"});
  publish({"1.1.0"});
  bool stayed = false;
  setMsgBoxHook([&](const MsgBoxCall&) {
    // The hook is called while the question is open, that is, in the middle of a run that still
    // uses the window.
    upd::frmUpdate* w = upd::frmUpdate::existing();
    w->close();
    // stayed begins as false, so the test fails as well if no question is asked.
    stayed = upd::frmUpdate::exists() && w->isVisible();
    // No ends the run without a fetch.
    return int(vb::vbNo);
  });
  runWebUpdate();
  EXPECT_TRUE(stayed);
}

TEST_F(WebUpdate, ErrorUpdatingPutsTheErrorOnTheClipboard) {
  installList({"1.0.0"});
  // The signature is good but the second line has too few fields. This is reported with its error
  // number and not as a connection failure.
  publish({"1.0.0", "x.dll,1.0.0"});
  runWebUpdate();
  EXPECT_EQ(boxes.calls().at(0).text,
            "Error #9 (Subscript out of range) was encountered\r\nduring the update process.\r\n\r\n"
            "This data has been copied to your ClipBoard");
  // The clipboard has its own wording, with a dash in place of the brackets.
  EXPECT_EQ(QApplication::clipboard()->text(), "Error #9 - Subscript out of range.");
}

TEST_F(WebUpdate, AnUnreadableLocalListStartsAgainFromNothing) {
  // The version cannot be read, so the whole local list counts for nothing. a.dll is therefore
  // fetched although the list names it at the version offered.
  installList({"1.x.0", "a.dll,1.0.0,a.dll"});
  publish({"1.0.0", offer("a.dll", "1.0.0", "a.dll", "a")});
  runWebUpdate();
  EXPECT_EQ(upd::frmUpdate::exists(), false);
  EXPECT_EQ(readFile(prog() + "/a.dll"), "a");
  // The unreadable list has been replaced, so the next run can compare again.
  EXPECT_EQ(readFile(prog() + "/v.dat"), published);
}

TEST_F(WebUpdate, HttpsWithATrustedCertificateOnlyIsAccepted) {
  testsupport::HttpTestServer tls(true);
  ASSERT_FALSE(tls.certificate().isNull());
  setSetting("UPDATESERVER", tls.base());
  installList({"1.0.0"});
  // Both the body and the list must go to the TLS server; without the last argument they would be
  // answered by the fixture's plain one.
  publish({"1.0.0", offer("a.dll", "1.0.0", "a.dll", "over tls", &tls)}, &tls);

  const auto before = snapshot(prog());
  runWebUpdate();  // nobody trusts the test's certificate yet
  EXPECT_EQ(boxes.calls().at(0).title, "Error Connecting");
  EXPECT_EQ(snapshot(prog()), before);

  boxes.clear();
  // Holds for the whole process until TearDown takes it back.
  upd::setExtraTrustedCertificates({tls.certificate()});
  runWebUpdate();
  EXPECT_EQ(boxes.calls().at(0).title, "Update Available");
  EXPECT_EQ(readFile(prog() + "/a.dll"), "over tls");
  // The log has the second run alone: in the first the certificate was refused before any request
  // was sent.
  EXPECT_EQ(tls.requestedPaths(), QStringList({"/pdist/v.dat", "/pdist/v.dat.sig", "/pdist/a.dll"}));
}

TEST_F(WebUpdate, ServerSettingTakesABareHostOrAnAddress) {
  struct Case {
    const char* setting;
    const char* base;
  } cases[] = {{"updates.example.org", "http://updates.example.org"},
               {"https://updates.example.org:8443/", "https://updates.example.org:8443"},
               {"HTTP://h", "HTTP://h"},
               {"", ""}};
  for (const Case& c : cases) {
    setSetting("UPDATESERVER", c.setting);
    EXPECT_EQ(upd::UpdateServerBase(), c.base) << c.setting;
  }
}

}  // namespace
