// The help class over compiled help files: registration, topics by context number,
// full-text search, the checks of the file, and the program's help command.
#include "common/mainfrm.h"
#include "common/msgbox.h"
#include "common/services.h"
#include "controls/HTMLHelp.h"
#include "controls/HTMLHelpWindow.h"
#include "support/support.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHelpContentModel>
#include <QHelpEngine>
#include <QHelpLink>
#include <QHelpSearchEngine>
#include <QProcess>
#include <QTabWidget>
#include <gtest/gtest.h>

using testsupport::MsgBoxScript;
using testsupport::TempFolders;

namespace {
// ASSERT_TRUE needs a void function and leaves only this helper when it fails; the caller goes on.
// The file is flushed and closed when f goes out of scope.
void write(const QString& path, const QByteArray& text) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  f.write(text);
}

// A small help file of two topics, 101 and 102, built as the program's is.
QString buildSmallHelp(const QString& folder) {
  QDir().mkpath(folder + "/src");
  write(folder + "/src/p101.html",
        "<html><head><title>Parcel notes</title></head><body><h1>Parcel notes</h1>"
        "<p>Notes stay with the parcel.</p></body></html>");
  write(folder + "/src/p102.html",
        "<html><head><title>Driveways</title></head><body><h1>Driveways</h1>"
        "<p>A driveway of crushed gravel needs a permit.</p></body></html>");
  write(folder + "/src/pop.txt", ".topic 7\nThe parcel's key.\n.topic 8\nOther.\n");
  // The keyword ids are the context numbers that HHTopicID looks up, and the names serve the
  // keyword search. Each file listed has to exist beside the project under that name.
  write(
      folder + "/src/small.qhp",
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><QtHelpProject version=\"1.0\">"
      "<namespace>test.small.help</namespace><virtualFolder>doc</virtualFolder><filterSection>"
      "<toc><section title=\"Small\" ref=\"p101.html\"><section title=\"Driveways\" ref=\"p102.html\"/></section></toc>"
      "<keywords><keyword name=\"Parcel notes\" id=\"101\" ref=\"p101.html\"/>"
      "<keyword name=\"Driveways\" id=\"102\" ref=\"p102.html\"/></keywords>"
      "<files><file>p101.html</file><file>p102.html</file><file>pop.txt</file></files>"
      "</filterSection></QtHelpProject>");
  const QString out = folder + "/small.qch";
  QProcess gen;
  gen.start(VEXA_QHELPGENERATOR, {"-s", folder + "/src/small.qhp", "-o", out});
  // Blocks for up to 30 seconds, so the help file is complete before its path is returned. The
  // checks are EXPECT because ASSERT cannot be used in a function that returns a value.
  EXPECT_TRUE(gen.waitForFinished(30000));
  EXPECT_EQ(gen.exitCode(), 0) << gen.readAllStandardError().toStdString();
  return out;
}

// Looks through the owner's children by object name, and gives null if no help window has been
// opened for this owner or it has been closed.
HTMLHelpWindow* helpWindowOf(QWidget* owner) { return owner->findChild<HTMLHelpWindow*>("HTMLHelpWindow"); }

// Searches until the index is built (it is built in the background).
QStringList searchFor(QHelpEngine* engine, const QString& word) {
  QHelpSearchEngine* search = engine->searchEngine();
  QElapsedTimer clock;
  clock.start();
  while (clock.elapsed() < 20000) {
    bool done = false;
    // Connected before the search starts, so that a quick finish is not missed. The connection
    // ends with its first signal; otherwise each further pass would leave one more handler behind,
    // pointing at the done flag of an earlier pass.
    QObject::connect(
        search, &QHelpSearchEngine::searchingFinished, search, [&done](int) { done = true; }, Qt::SingleShotConnection);
    search->search(word);
    while (!done && clock.elapsed() < 20000) testsupport::processEvents(20);
    QStringList urls;
    for (const QHelpSearchResult& r : search->searchResults(0, search->searchResultCount())) urls << r.url().toString();
    // An empty result is taken to mean that the index is not ready, and the search is repeated
    // after a pause. A word that occurs nowhere therefore costs the full 20 seconds before the
    // empty list comes back.
    if (!urls.isEmpty()) return urls;
    testsupport::processEvents(100);
  }
  return {};
}
}  // namespace

TEST(HelpFile, RegisteredFileOpensByContextNumberAndIsSearchable) {
  TempFolders folders;
  MsgBoxScript boxes;
  const QString qch = buildSmallHelp(folders.path("helpsrc"));
  HTMLHelp help;
  help.HHRegister(qch);
  // Registered by its full path, the file is then looked up by its name alone.
  help.HHCheckRegistry("small.qch");
  EXPECT_TRUE(help.HHRegFileExists());
  EXPECT_EQ(help.HHRegFileName(), "small.qch");
  EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join("|").toStdString();

  QWidget owner;
  owner.show();
  help.CHMFile = "small.qch";  // completed from the registered folder
  help.HHShowOnTop = true;
  help.HHTopicID = 102;
  help.HHDisplayTopicID(&owner);
  HTMLHelpWindow* w = helpWindowOf(&owner);
  ASSERT_NE(w, nullptr);
  EXPECT_TRUE(w->isVisible());
  // Only the end of the address is compared, since the help engine puts namespace and virtual
  // folder before the file name.
  EXPECT_TRUE(w->page()->source().toString().endsWith("/p102.html")) << w->page()->source().toString().toStdString();
  EXPECT_TRUE(w->page()->toPlainText().contains("crushed gravel"));

  help.HHTopicURL = "p101.html";
  help.HHDisplayTopicURL(&owner);
  EXPECT_TRUE(w->page()->toPlainText().contains("Notes stay with the parcel."));
  // Keywords are separated by semicolons. The first matches nothing, so the page must come from
  // the second.
  help.HHKeyword = "Unknown;Driveways";
  help.HHDisplayKeyword(&owner);
  EXPECT_TRUE(w->page()->source().toString().endsWith("/p102.html"));
  help.HHDisplaySearch(&owner);
  EXPECT_EQ(w->tabs()->currentIndex(), int(HTMLHelpWindow::TabSearch));
  EXPECT_EQ(helpWindowOf(&owner), w) << "one window, reused";

  const QStringList found = searchFor(HTMLHelp::EngineFor(qch), "gravel");
  // The word gravel occurs in page 102 alone, so exactly one hit is right.
  ASSERT_EQ(found.size(), 1);
  EXPECT_TRUE(found.first().endsWith("/p102.html"));

  // Registration is kept once; removing it twice says so.
  help.HHRegister(qch);
  help.HHUnRegister(qch);
  help.HHUnRegister(qch);
  // Four calls have been made in all, and only two of them speak: the second HHRegister and the
  // second HHUnRegister. The first of each kind does its work without a message.
  EXPECT_EQ(boxes.texts(),
            QStringList(
                {"The file " + qch + " is already registered.  HHRegister will not be run as no action need be taken.",
                 "The file " + qch + " is not registered.  HHUnRegister will not be run as no action need be taken."}));
  // The check is run again because HHRegFileExists answers from the last HHCheckRegistry.
  help.HHCheckRegistry(qch);
  EXPECT_FALSE(help.HHRegFileExists());
  help.HHClose();
  EXPECT_EQ(helpWindowOf(&owner), nullptr);
}

TEST(HelpFile, AFileThatIsNoHelpFileShowsNothing) {
  TempFolders folders;
  MsgBoxScript boxes;
  QWidget owner;
  using Display = void (HTMLHelp::*)(QWidget*);
  // The seven display methods share one signature, so a single loop runs each through a member
  // pointer. Each gets a new help object, so nothing carries over from the one before.
  for (Display display : {&HTMLHelp::HHDisplayTopicURL, &HTMLHelp::HHDisplayTopicID, &HTMLHelp::HHDisplaySearch,
                          &HTMLHelp::HHDisplayKeyword, &HTMLHelp::HHDisplayIndex, &HTMLHelp::HHDisplayContents,
                          &HTMLHelp::HHDisplayALink}) {
    HTMLHelp help;
    help.CHMFile = "manual.txt";
    help.HHShowOnTop = true;
    (help.*display)(&owner);
  }
  // One message for each method. The text speaks of the kind of file, not of its absence, so the
  // name is checked before the disk; absent.qch below passes that first check and gets the other
  // message.
  EXPECT_EQ(boxes.texts(), QStringList(7, "manual.txt is not a valid HTML Help file."));
  EXPECT_EQ(boxes.calls().front().title, " Error");
  EXPECT_EQ(helpWindowOf(&owner), nullptr);

  boxes.clear();
  HTMLHelp help;
  help.CHMFile = "absent.qch";
  help.HHDisplayContents(&owner);
  EXPECT_EQ(boxes.texts(), QStringList({"The file " + programFolder +
                                        "/absent.qch does not exist.\n"
                                        "Please make sure that you have installed VLMR Help files"}));

  // Popups: an empty literal text shows nothing and keeps the settings.
  help.HHPopupType = 4;
  help.HHPopupTextFont = "Courier";
  help.HHDisplayPopup(&owner);
  EXPECT_EQ(help.HHPopupTextFont, "Courier");
  help.HHPopupText = "Hello";
  help.HHDisplayPopup(&owner);
  EXPECT_EQ(help.HHPopupTextFont, "Arial") << "settings go back after a popup";

  EXPECT_FALSE(help.HHVerifyMinConfig(16, 999));
  // The version is still unknown after the check that failed, and has been filled in once the next
  // two calls have run.
  EXPECT_EQ(help.IEVersion(), "unknown");
  EXPECT_TRUE(help.HHVerifyMinConfig(16, 256));
  EXPECT_FALSE(help.HHVersion().isEmpty());
  EXPECT_NE(help.IEVersion(), "unknown");
  // 1 gives the full path in the program folder, 2 a bare file name, and a number outside these an
  // empty text.
  EXPECT_EQ(help.HHSetHelpFile(1), programFolder + "/Library.qch");
  EXPECT_EQ(help.HHSetHelpFile(2), "Library.txt");
  EXPECT_EQ(help.HHSetHelpFile(3), "");
}

TEST(HelpFile, TheProgramsHelpHasContentsIndexAndSearch) {
  TempFolders folders;
  MsgBoxScript boxes;
  ASSERT_TRUE(QFile::copy(VEXA_HELP_QCH, programFolder + "/Quilla.qch"));
  // ShowHelpTopic works through an installed handler, so this has to come before the first call.
  HTMLHelp::InstallAsProgramHelp();
  QWidget owner;
  owner.show();
  struct Case {
    int context;
    const char* page;
  };
  for (const Case c : {Case{360, "/360.html"}, Case{740, "/740.html"}, Case{0, "/index.html"}}) {
    // The path names a .chm file while the folder holds the .qch copied above, so the request has
    // to end up at the file of the same base name. Context 0 opens the start page.
    ShowHelpTopic(&owner, programFolder + "/Quilla.chm", c.context);
    HTMLHelpWindow* w = helpWindowOf(&owner);
    ASSERT_NE(w, nullptr) << c.context;
    EXPECT_TRUE(w->page()->source().toString().endsWith(c.page)) << w->page()->source().toString().toStdString();
    EXPECT_FALSE(w->page()->toPlainText().isEmpty());
  }
  ShowHelpTopic(&owner, programFolder + "/Quilla.chm", 999);
  HTMLHelpWindow* w = helpWindowOf(&owner);
  EXPECT_EQ(w->tabs()->currentIndex(), int(HTMLHelpWindow::TabContents)) << "an unknown number opens the contents";
  QHelpEngine* engine = w->engine();
  // The contents are built in the background, so the loop lets events run, for up to 200 turns of
  // 20 ms, about 4 seconds, until a first row appears.
  for (int i = 0; i < 200 && engine->contentModel()->rowCount() == 0; ++i) testsupport::processEvents(20);
  EXPECT_GE(engine->contentModel()->rowCount(), 1);
  EXPECT_FALSE(engine->documentsForKeyword("Case window").isEmpty());
  EXPECT_FALSE(searchFor(engine, "parcel").isEmpty());
  EXPECT_TRUE(boxes.texts().isEmpty());
  w->resize(900, 600);
  w->showTab(HTMLHelpWindow::TabContents);
  testsupport::screenshot(w, "help-contents");
  w->showTab(HTMLHelpWindow::TabIndex);
  testsupport::screenshot(w, "help-index");
  w->showTab(HTMLHelpWindow::TabSearch);
  testsupport::screenshot(w, "help-search");
  // The handler is shared by the whole process, so it is taken out again before other tests run.
  setHelpTopicHandler({});
  HTMLHelp().HHClose();
}
