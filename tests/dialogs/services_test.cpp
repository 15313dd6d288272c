// Links, documents, help pages, folders, user name, drive kinds, combo lists and the
// report preview's text.
#include "common/msgbox.h"
#include "common/services.h"
#include "common/mainfrm.h"
#include "fixtures.h"
#include "support/support.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QStorageInfo>
#include <QTextCursor>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTextEdit>
#include <QUrl>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

using dialogtest::DesktopRecorder;
using testsupport::MsgBoxScript;
using testsupport::TempFolders;

namespace {


// Replaces the file with exactly these bytes. A failed open ends just this helper, not the calling
// test, though the test is still marked as failed. With `executable` the owner's execute bit is
// added to the rights the file already has.
void writeFile(const QString& path, const QByteArray& bytes, bool executable = false) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(bytes);
  f.close();
  if (executable) f.setPermissions(f.permissions() | QFileDevice::ExeOwner);
}

// Shared by several cases: no browser known, a browser program that does not exist, and a web
// address that the desktop failed to open.
const QString kBrowserMissing =
    "The browser selected cannot be found on your computer. Please contact your administrator.";

}  // namespace

TEST(OpenWithBrowser, WebAddressesAndDocumentsGoToTheDesktop) {
  TempFolders folders;
  MsgBoxScript boxes;
  DesktopRecorder desktop;
  // The trailing space is part of the value, as DefaultBrowserCommand returns it, so the check
  // that the program exists has to cope with it.
  defaultBrowserExe = "/bin/sh ";  // a browser program that exists
  const QString pdf = folders.path("plan.pdf");
  writeFile(pdf, "%PDF-1.4\n");

  // The scheme is in capitals to show that its case does not matter, and the query must arrive
  // with all its parts intact.
  OpenWithBrowser("HTTP://maps.example.org/gps.htm?txtLat=42.1&txtLong=-73.9&txtZoom=17");
  OpenWithBrowser(pdf);
  // A document may also be given as a file URL; it must lead to the same target as the plain path.
  OpenWithBrowser(QUrl::fromLocalFile(pdf).toString());
  ASSERT_EQ(desktop.opened.size(), 3);
  EXPECT_EQ(desktop.opened[0].host(), "maps.example.org");
  EXPECT_EQ(desktop.opened[0].query(), "txtLat=42.1&txtLong=-73.9&txtZoom=17");
  EXPECT_EQ(desktop.opened[1], QUrl::fromLocalFile(pdf));
  EXPECT_EQ(desktop.opened[2], QUrl::fromLocalFile(pdf));
  EXPECT_TRUE(boxes.calls().empty());
}

TEST(OpenWithBrowser, RefusesProgramsAndReportsFailuresWithoutEndingTheProgram) {
  TempFolders folders;
  MsgBoxScript boxes;
  DesktopRecorder desktop;
  defaultBrowserExe = "/bin/sh ";
  const QString script = folders.path("runonce.bat");
  const QString shell = folders.path("tool");
  const QString hashBang = folders.path("notes.txt");
  // Three ways to be recognised as a program: this one by its extension, without an execute bit;
  // the next by its content and execute bit; the last by its "#!" start alone, despite the .txt
  // name.
  writeFile(script, "@echo off\r\n");
  writeFile(shell, "#!/bin/sh\necho hi\n", true);
  writeFile(hashBang, "#!/bin/sh\nrm -rf ~\n");
  const QString missing = folders.path("nothere.pdf");
  const QString noFolder = folders.path("gone/plan.pdf");

  struct Case {
    QString target;
    QString message;
  };
  const QString refused = " is a program. Programs are not started from here; please contact your administrator.";
  // calc.exe does not exist at that path, yet it is reported as a program and not as missing, so
  // the name is judged before the file is looked for. The last two cases differ in what is absent:
  // the file in an existing folder, or the folder itself.
  const Case cases[] = {
      {script, "The file " + script + refused},
      {"C:\\Windows\\system32\\calc.exe", "The file C:\\Windows\\system32\\calc.exe" + refused},
      {shell, "The file " + shell + refused},
      {hashBang, "The file " + hashBang + refused},
      {missing, "The file " + missing + " cannot be found. Check parameter passed."},
      {noFolder, "The path for " + noFolder + " cannot be found. Check parameter passed."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target.toStdString());
    boxes.clear();
    OpenWithBrowser(c.target);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, c.message);
    EXPECT_EQ(boxes.calls()[0].style, vb::vbOKOnly);
  }
  EXPECT_TRUE(desktop.opened.isEmpty()) << "nothing named by data was handed on";

  // The desktop cannot open it: a message, and the program carries on.
  desktop.succeed = false;
  const QString pdf = folders.path("plan.pdf");
  writeFile(pdf, "%PDF-1.4\n");
  boxes.clear();
  OpenWithBrowser(pdf);
  OpenWithBrowser("https://example.org/");
  // The same failure reads differently by target: a document gets the error number, a web address
  // the browser message.
  EXPECT_EQ(boxes.texts(), QStringList({pdf + " generates error 31.", kBrowserMissing}));

  // No browser found at start-up: the browser message, nothing opened.
  desktop.succeed = true;
  // The recorder notes a URL even when it answers false, so the two failed attempts have to be
  // cleared before the list can be expected to stay empty.
  desktop.opened.clear();
  // A recorded browser whose program is not there is treated like no browser at all.
  for (const QString& browser : {QString(), QString("/nonexistent/firefox ")}) {
    defaultBrowserExe = browser;
    boxes.clear();
    OpenWithBrowser("http://example.org/");
    EXPECT_EQ(boxes.texts(), QStringList({kBrowserMissing}));
  }
  EXPECT_TRUE(desktop.opened.isEmpty());
}

TEST(OpenLink, OpensLinksAndFilesAndReportsWhatItCannotOpen) {
  TempFolders folders;
  MsgBoxScript boxes;
  DesktopRecorder desktop;
  const QString page = folders.path("contact.htm");
  writeFile(page, "<html></html>");
  OpenLink("http://gis.example.org/map?id=7");
  OpenLink("mailto:clerk@example.org");
  OpenLink(page);
  ASSERT_EQ(desktop.opened.size(), 3);
  EXPECT_EQ(desktop.opened[2], QUrl::fromLocalFile(page));
  EXPECT_TRUE(boxes.calls().empty());
  // An override cursor applies to the whole application, so none may be left behind after a link
  // was opened.
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);

  const QString tool = folders.path("tool.sh");
  writeFile(tool, "#!/bin/sh\n", true);
  // A missing file, a program, a script address and an empty target all give the same message,
  // with the target in it as it was passed.
  for (const QString& bad : {folders.path("missing.htm"), tool, QString("javascript:alert(1)"), QString()}) {
    boxes.clear();
    OpenLink(bad);
    EXPECT_EQ(boxes.texts(), QStringList({"Error Opening Link to " + bad + "\n\n"}));
  }
  desktop.succeed = false;
  boxes.clear();
  OpenLink("https://example.org/");
  EXPECT_EQ(boxes.texts(), QStringList({"Error Opening Link to https://example.org/\n\n"}));
  // Three links from above plus the https address that the recorder just refused. The four bad
  // targets were turned away before reaching the desktop.
  EXPECT_EQ(desktop.opened.size(), 4);
}

// The desktop's opener is a program of the search path; its answer decides.
TEST(OpenThroughDesktop, BelievesTheOpenersExitStatus) {
  TempFolders folders;
  const QString bin = folders.path("bin");
  QDir().mkpath(bin);
  const QString opener = bin + "/xdg-open", record = folders.path("opened.txt");
  const QByteArray path = qgetenv("PATH");
  // The test's own folder goes first, so its xdg-open is found ahead of an installed one, while
  // other commands remain reachable.
  qputenv("PATH", bin.toLocal8Bit() + ":" + path);
  const struct {
    const char* script;
    bool opened;
  } cases[] = {
      {"echo \"xdg-open: no method available for opening '$1'\" >&2\nexit 3\n", false},
      {"echo \"$1\" > '%1'\nexit 0\n", true},
  };
  // The first script only complains and exits with 3, the second records its argument and exits
  // with 0, so the result has to follow the exit status and not merely whether the opener could be
  // started.
  for (const auto& c : cases) {
    // arg() puts the record file's path in place of %1; the shell's own $1, the address passed to
    // the script, is left as it is.
    writeFile(opener, ("#!/bin/sh\n" + QString::fromLatin1(c.script).arg(record)).toLocal8Bit(), true);
    EXPECT_EQ(OpenThroughDesktop(QUrl("https://example.org/map?lat=40.5&lon=-73")), c.opened) << c.script;
  }
  // One intact line shows that the address travelled as a single argument: a shell in between
  // would have cut it at the "&".
  EXPECT_EQ(TempFolders::readLines(record), QStringList{"https://example.org/map?lat=40.5&lon=-73"});

  // Through the browser command the refusal is the browser message, and the program carries on.
  MsgBoxScript boxes;
  writeFile(opener, "#!/bin/sh\nexit 3\n", true);
  // An existing program, so that the browser check passes and the message can come only from the
  // opener's refusal.
  defaultBrowserExe = "/bin/sh";
  OpenWithBrowser("https://example.org/");
  EXPECT_EQ(boxes.texts(), QStringList({kBrowserMissing}));
  // The environment belongs to the whole process, so later tests would otherwise keep searching
  // the temporary folder first.
  qputenv("PATH", path);
}

TEST(RunNamedProgram, StartsOnlyAnExistingProgramByAbsolutePath) {
  TempFolders folders;
  MsgBoxScript boxes;
  // Nothing has been written at this path yet, so the message names the program and its folder
  // separately.
  EXPECT_FALSE(RunNamedProgram(folders.path("Tamro")));
  EXPECT_EQ(boxes.texts(), QStringList({"The program Tamro is missing from the folder " +
                                        QFileInfo(folders.path("Tamro")).absolutePath() +
                                        ".\nPlease ask your administrator to reinstall it."}));
  boxes.clear();
  // A shell is normally on the search path, but a bare name is refused all the same: no search is
  // made.
  EXPECT_FALSE(RunNamedProgram("sh"));
  EXPECT_EQ(boxes.calls().size(), 1u);
  boxes.clear();
  const QString marker = folders.path("started");
  const QString program = folders.path("Tamro");
  writeFile(program, "#!/bin/sh\ntouch \"$1\"\n", true);
  // True means that the program was started, not that it has finished. The marker's path is passed
  // as the script's $1.
  EXPECT_TRUE(RunNamedProgram(program, {marker}));
  // The program runs on its own, so the marker may appear a little later. The loop gives up after
  // 200 rounds, and the check below then fails.
  for (int i = 0; i < 200 && !QFile::exists(marker); ++i) testsupport::processEvents(10);
  EXPECT_TRUE(QFile::exists(marker));
  EXPECT_TRUE(boxes.calls().empty());
}

// ---------------------------------------------------------------------------------
// Help
// ---------------------------------------------------------------------------------
TEST(Help, EveryContextNumberHasItsPage) {
  // The .chm path serves to locate the "help" folder beside it, where the pages are HTML files
  // named after their context number.
  const QString helpFile = testsupport::sourceFolder() + "/programfolder/Quilla.chm";
  // Context 0 is the contents page.
  EXPECT_TRUE(HelpTopicPage(helpFile, 0).endsWith("/programfolder/help/index.html"));
  for (int context : {360, 450, 480, 520, 560, 590, 620, 650, 680, 710, 740}) {
    SCOPED_TRACE(context);
    const QString page = HelpTopicPage(helpFile, context);
    ASSERT_FALSE(page.isEmpty());
    EXPECT_TRUE(page.endsWith(QStringLiteral("/help/%1.html").arg(context)));
    QFile f(page);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray html = f.readAll();
    EXPECT_TRUE(html.contains("<title>"));
    // The contents page links every topic.
    QFile index(HelpTopicPage(helpFile, 0));
    ASSERT_TRUE(index.open(QIODevice::ReadOnly));
    EXPECT_TRUE(index.readAll().contains(QStringLiteral("href=\"%1.html\"").arg(context).toLatin1()));
  }
  // An unknown number gives an empty path here; falling back to the contents page is left to
  // ShowHelpTopic.
  EXPECT_TRUE(HelpTopicPage(helpFile, 999).isEmpty());
}

TEST(Help, ShowHelpTopicOpensThePageInAWindowOfTheOwner) {
  MsgBoxScript boxes;
  const QString helpFile = testsupport::sourceFolder() + "/programfolder/Quilla.chm";
  QWidget owner;
  // A fixed place and size, so that the help window's position can be compared with the owner's
  // centre.
  owner.setGeometry(400, 300, 900, 700);
  owner.show();
  struct Case {
    int context;
    QString page;
  };
  // 999 has no page of its own and falls back to the contents page. The cases share one owner on
  // purpose, because the window opened by the first has to serve the others.
  for (const Case& c : {Case{360, "360.html"}, Case{740, "740.html"}, Case{0, "index.html"}, Case{999, "index.html"}}) {
    SCOPED_TRACE(c.context);
    ShowHelpTopic(&owner, helpFile, c.context);
    auto* window = owner.findChild<QWidget*>("HelpWindow");
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->isVisible());
    if (c.context == 360) {  // opened over its owner
      // Two pixels of slack allow for the rounding when odd widths and heights are halved. Only
      // the first case checks this, since the window is resized below and then reused.
      EXPECT_LE((window->frameGeometry().center() - owner.frameGeometry().center()).manhattanLength(), 2);
    }
    auto* page = window->findChild<QTextBrowser*>("page");
    EXPECT_EQ(QFileInfo(page->source().toLocalFile()).fileName(), c.page);
    EXPECT_FALSE(page->toPlainText().isEmpty());
    if (c.context == 360) {
      EXPECT_TRUE(page->toPlainText().contains("case")) << page->toPlainText().toStdString();
      window->resize(720, 560);
      if (!qEnvironmentVariableIsEmpty("VEXA_SCREENSHOTS"))
        window->grab().save(qEnvironmentVariable("VEXA_SCREENSHOTS") + "/help-360.png");
    }
  }
  EXPECT_EQ(owner.findChildren<QWidget*>("HelpWindow").size(), 1) << "one help window, reused";
  EXPECT_TRUE(boxes.calls().empty());

  // With no help folder the message names the folder that was looked for, not the .chm file.
  ShowHelpTopic(&owner, "/nonexistent/Quilla.chm", 0);
  EXPECT_EQ(boxes.texts(), QStringList({"The help pages cannot be found in /nonexistent/help."}));
}

// ---------------------------------------------------------------------------------
// Folders, user, browser, drives
// ---------------------------------------------------------------------------------
TEST(SystemFolders, TemporaryFolderIsPrivateAndHasNoTrailingSlash) {
  // Cleared first, so that the values checked below come from ReadSystemFolders and not from an
  // earlier test.
  resetProgramValues();
  ReadSystemFolders();
  EXPECT_FALSE(tempFolder.isEmpty());
  EXPECT_FALSE(tempFolder.endsWith('/'));
  // The variable is kept without the slash and TempFolderPath() adds it, so callers can append a
  // file name directly.
  EXPECT_EQ(TempFolderPath(), tempFolder + '/');
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(tempFolder).constData(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  // The mask drops the file type and leaves the permission bits: 0700 gives the owner full access
  // and nobody else any.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, getuid());
  EXPECT_FALSE(windowsFolder.endsWith('/'));
  // Text is cut at the first NUL and returned whole if there is none.
  EXPECT_EQ(TrimAtNul(QString("abc") + QChar(0) + "def"), "abc");
  EXPECT_EQ(TrimAtNul("abc"), "abc");
}

TEST(SystemFolders, TemporaryFolderHeldBySomeoneElseIsNotUsed) {
  QTemporaryDir runtime;
  // The name under which the program would make its folder: vexa- and the numeric user id, such as
  // vexa-1000.
  const QString taken = runtime.path() + QStringLiteral("/vexa-%1").arg(getuid());
  // A symbolic link in our name, pointing somewhere else: not ours.
  QTemporaryDir elsewhere;
  ASSERT_TRUE(QFile::link(elsewhere.path(), taken));
  qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
  const QString folder = TempFolderPath();
  qunsetenv("XDG_RUNTIME_DIR");
  // Neither the link nor the folder it points to may be used. The path is compared with both,
  // since it might have been resolved on the way.
  EXPECT_FALSE(folder.startsWith(taken));
  EXPECT_FALSE(folder.startsWith(elsewhere.path()));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
  // The folder used instead has to meet the same rule: access for the owner alone.
  EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(SystemFolders, WindowsUserIsTheLoginNameCutToEight) {
  resetProgramValues();
  ReadWindowsUser();
  EXPECT_FALSE(currentUser.isEmpty());
  EXPECT_LE(currentUser.size(), 8);
  // getpwuid returns null when the user id has no entry in the user database, as can happen in a
  // container. Then only the checks above apply.
  const passwd* pw = getpwuid(geteuid());
  if (pw) {
    // A long login name is cut, not refused: "administrator" would become "administ".
    EXPECT_EQ(currentUser, QString::fromLocal8Bit(pw->pw_name).left(8));
  }
}

TEST(DefaultBrowser, FoundThroughTheDesktopsDefaultForWebPages) {
  QTemporaryDir root;
  const QString bin = root.path() + "/bin", apps = root.path() + "/share/applications";
  QDir().mkpath(bin);
  QDir().mkpath(apps);
  // The type asked for is the third argument, as in "query default text/html"; the script answers
  // for that type alone, with the name of a desktop entry.
  writeFile(bin + "/xdg-mime", "#!/bin/sh\n[ \"$3\" = text/html ] && echo testbrowser.desktop\n", true);
  writeFile(bin + "/testbrowser", "#!/bin/sh\n", true);
  // The Exec line has a bare program name and a %u placeholder. The result must drop the
  // placeholder, find the program on PATH and end in a space.
  writeFile(apps + "/testbrowser.desktop", "[Desktop Entry]\nType=Application\nName=Test\nExec=testbrowser %u\n");

  const QByteArray oldPath = qgetenv("PATH"), oldData = qgetenv("XDG_DATA_HOME");
  // PATH holds nothing but the test's folder, so an installed browser or xdg-mime cannot influence
  // the result. The scripts still run because they name /bin/sh in full and use only shell
  // built-ins.
  qputenv("PATH", bin.toLocal8Bit());
  qputenv("XDG_DATA_HOME", (root.path() + "/share").toLocal8Bit());
  defaultBrowserFound = false;
  EXPECT_EQ(DefaultBrowserCommand(), bin + "/testbrowser ");
  EXPECT_TRUE(defaultBrowserFound);

  // Not asked at start-up: the first link opened finds it.
  {
    MsgBoxScript boxes;
    DesktopRecorder desktop;
    // With the command empty, OpenWithBrowser has to look the browser up itself and store what it
    // found for later calls.
    defaultBrowserExe.clear();
    OpenWithBrowser("https://maps.example.org/");
    EXPECT_EQ(defaultBrowserExe, bin + "/testbrowser ");
    EXPECT_EQ(desktop.opened.size(), 1u);
    EXPECT_TRUE(boxes.calls().empty());
  }

  // xdg-mime still names the entry, but without its file there is no command to read, so the
  // result is empty and the flag goes back to false.
  QFile::remove(apps + "/testbrowser.desktop");
  EXPECT_EQ(DefaultBrowserCommand(), "");
  EXPECT_FALSE(defaultBrowserFound);
  qputenv("PATH", oldPath);
  // qgetenv gives an empty value for a variable that was not set. Unsetting it restores that
  // state, where writing the empty value back would leave it defined.
  if (oldData.isEmpty()) qunsetenv("XDG_DATA_HOME");
  else qputenv("XDG_DATA_HOME", oldData);
}

TEST(DriveType, KindByFilesystem) {
  struct Case {
    const char* fs;
    const char* device;
    const char* word;
  };
  // The filesystem type decides the kind for network shares, discs and memory, and an ordinary
  // disk filesystem counts as fixed even if its device does not exist. Each word ends in a space
  // so that the mount point can follow it directly.
  const Case cases[] = {
      {"ext4", "/dev/nonexistent1", "Fixed "},
      {"xfs", "/dev/mapper/root", "Fixed "},
      {"overlay", "overlay", "Fixed "},
      {"nfs4", "server:/export", "Network/Remote "},
      {"cifs", "//server/share", "Network/Remote "},
      {"fuse.sshfs", "me@host:", "Network/Remote "},
      {"smb3", "//nas/data", "Network/Remote "},
      {"iso9660", "/dev/sr0", "CDROM "},
      {"udf", "/dev/sr0", "CDROM "},
      {"tmpfs", "tmpfs", "RAMdisk "},
      {"", "", "UNKNOWN "},
  };
  for (const Case& c : cases) EXPECT_EQ(DriveTypeWord(c.fs, c.device), c.word) << c.fs;
}

TEST(DriveType, TextIsTheWordAndTheMountPoint) {
  const QString root = DriveTypeText("/");
  // Only the end is checked, because the kind of the root filesystem depends on the machine
  // running the test.
  EXPECT_TRUE(root.endsWith(" /")) << root.toStdString();
  // A folder still to be made lies on its parent's drive.
  EXPECT_EQ(DriveTypeText("/nonexistent-folder/databases"), root);
  // /dev/shm need not be a memory filesystem everywhere, so the check is skipped where it is not.
  // The text shows the mount point, not the longer path that was asked about.
  if (QStorageInfo("/dev/shm").fileSystemType() == "tmpfs") {
    EXPECT_EQ(DriveTypeText("/dev/shm/x"), "RAMdisk /dev/shm");
  }
}

TEST(ComboDropHeight, ListShowsTwoMoreThanAsked) {
  QWidget window;
  auto* combo = new QComboBox(&window);
  for (int i = 0; i < 30; ++i) combo->addItem(QString::number(i));
  SetComboDropHeight(&window, combo, 8);
  EXPECT_EQ(combo->maxVisibleItems(), 10);
}

// ---------------------------------------------------------------------------------
// Report text into the preview
// ---------------------------------------------------------------------------------
TEST(ReportText, AppendsToThePageBodyInTheWorkBoxFormat) {
  QWidget editor;
  // CopyTextToClipboard is given nothing but the text, so it has to find the editor and its two
  // boxes by these object names.
  editor.setObjectName("Editor");
  auto* body = new QTextEdit(&editor);
  body->setObjectName("RichTextBox1");
  auto* work = new QTextEdit(&editor);
  work->setObjectName("RichTextBox2");
  body->setPlainText("Header");
  QFont courier("Courier New");
  courier.setPointSize(9);
  // The work box lends its current character format to the appended text; its own content stays
  // out of the page.
  work->setCurrentFont(courier);
  QApplication::clipboard()->setText("user's own clipboard");

  CopyTextToClipboard("");
  EXPECT_EQ(body->toPlainText(), "Header");

  // An arbitrary value, so that the 0 expected below must have been set by the call.
  response = 99;
  CopyTextToClipboard("\r\nCASE      NAME\r\n2008-1    Smith\r\n");
  // Each CR LF becomes one paragraph break. The leading one ends the "Header" line, and the last
  // one leaves an empty paragraph at the end.
  EXPECT_EQ(body->toPlainText(), "Header\nCASE      NAME\n2008-1    Smith\n");
  QTextCursor c(body->document());
  // The end lies in the empty last paragraph, so the cursor goes back to the start of the Smith
  // line and then one character on, because charFormat() describes the character before the
  // cursor.
  c.movePosition(QTextCursor::End);
  c.movePosition(QTextCursor::PreviousBlock);
  c.movePosition(QTextCursor::NextCharacter);
  EXPECT_EQ(c.charFormat().font().family(), "Courier New");
  EXPECT_EQ(c.charFormat().font().pointSize(), 9);
  // characterCount() includes the closing paragraph mark, so one less is the last position a
  // cursor can take: the body's cursor is left at the end of the text.
  EXPECT_EQ(body->textCursor().position(), body->document()->characterCount() - 1);
  EXPECT_EQ(response, 0);
  // Reports never touch what the user copied.
  EXPECT_EQ(QApplication::clipboard()->text(), "user's own clipboard");
}
