// The settings file PTamro.ini and the files read with it.
#include "fixture.h"

#include "controls/TulnXPButton.h"
#include "documents/RichTextBox.h"
#include "common/registry.h"
#include "shell/hasTAMRO.h"
#include "common/mainfrm.h"
#include "shell/settingsfile.h"
#include "platform/files/safewrite.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <gtest/gtest.h>

using startuptest::Installation;
using startuptest::settingsTail;
using testsupport::MsgBoxScript;
using testsupport::TempFolders;

namespace {
QStringList defaultLines(const Installation& inst, const char* share) {
  return {inst.program() + "/databases",
          "",
          "",
          "",
          "",
          "",
          "",
          "0",
          share,
          "12",
          "Times New Roman",
          "NYS Fire Prevention & Bldg Code",
          "Building and Zoning Codes",
          "0"};
}

// Answers the sharing question with the named button.
void answerSharing(const char* button) {
  // The handler must be registered before the call that opens the dialog, because a modal dialog
  // holds its caller until a button closes it. The lambda keeps only the pointer, so the name has
  // to outlive this function; the callers pass string literals.
  testsupport::onNextModal([button](QWidget* w) {
    ASSERT_EQ(w->objectName(), "hasTAMRO");
    EXPECT_EQ(w->windowTitle(), "  Tamro Installation Detected");
    // findChild matches the object name, so iContinue and iCancel must stay the names of the
    // buttons in the dialog.
    w->findChild<TulnXPButton*>(button)->click();
  });
}
}  // namespace

TEST(SettingsFile, FirstRunWithoutTheSiblingSuiteWritesTheDefaults) {
  Installation inst;
  MsgBoxScript boxes;
  ASSERT_TRUE(ReadSettingsFile(inst.settingsFile()));
  EXPECT_EQ(TempFolders::readLines(inst.settingsFile()), defaultLines(inst, "False"));
  EXPECT_EQ(dataFolder, inst.program() + "/databases");
  EXPECT_EQ(formsFolder, inst.program() + "/forms");
  // Without sharing, the parcel database is the one in the program's own data folder.
  EXPECT_EQ(parcelDbPath, inst.program() + "/databases/sbl.mdb");
  EXPECT_FALSE(shareSiblingParcels);
  EXPECT_FLOAT_EQ(letterFontSize, 12);
  EXPECT_EQ(letterFontName, "Times New Roman");
  // The letterhead is loaded from the forms folder in the same call, on a first run too.
  EXPECT_TRUE(letterhead.startsWith("{\\rtf1"));
  EXPECT_TRUE(boxes.calls().empty());
  // The bytes: CR LF after every line.
  EXPECT_TRUE(TempFolders::readAll(inst.settingsFile()).endsWith("Building and Zoning Codes\r\n0\r\n"));
}

TEST(SettingsFile, AFirstRunThatCannotWriteTheSettingsSaysWhyAndGoesOnWithTheDefaults) {
  struct Case {
    int error;
    const char* reason;
  };
  const Case cases[] = {{ENOSPC, "The disk is full."},
                        {EROFS, "The disk is read-only."},
                        {EACCES, "Permission is denied."}};
  for (const Case& c : cases) {
    Installation inst;
    MsgBoxScript boxes;
    // Makes writes fail from the start with the given error. The result is kept in a variable and
    // the failure switched off before the first ASSERT, since an ASSERT leaves the test at once
    // and would carry the failure into later tests.
    files::failWritesAfter(0, c.error);
    const bool read = ReadSettingsFile(inst.settingsFile());
    files::failWritesAfter(0, 0);
    ASSERT_TRUE(read) << c.reason;
    // A failed write must not leave a partial file, which the next start would take for a damaged
    // one to repair.
    EXPECT_FALSE(QFile::exists(inst.settingsFile())) << c.reason;
    EXPECT_EQ(dataFolder, inst.program() + "/databases") << c.reason;
    EXPECT_EQ(letterFontName, "Times New Roman") << c.reason;
    QStringList told;
    // Picks the messages by title, with its leading blank, so that another message would not upset
    // the count.
    for (const auto& call : boxes.calls())
      if (call.title == " Settings") told << call.text;
    ASSERT_EQ(told.size(), 1) << c.reason << " " << boxes.texts().join('|').toStdString();
    // The reason stands in the middle of a fixed text: ENOSPC gives "could not be written: The
    // disk is full. Nothing was written." and then the line about the defaults.
    EXPECT_EQ(told[0], "The settings file " + QDir::toNativeSeparators(inst.settingsFile()) +
                           " could not be written: " + c.reason +
                           " Nothing was written.\nThe default settings are used for this session.");
  }
}

TEST(SettingsFile, FirstRunWithTheSiblingSuiteAsksAboutSharing) {
  struct Case {
    const char* button;
    const char* line9;
    bool share;
  };
  const Case cases[] = {{"iContinue", "True", true}, {"iCancel", "False", false}};
  for (const Case& c : cases) {
    Installation inst;
    inst.installSibling("/opt/tamro");
    answerSharing(c.button);
    ASSERT_TRUE(ReadSettingsFile(inst.settingsFile()));
    EXPECT_EQ(TempFolders::readLines(inst.settingsFile()), defaultLines(inst, c.line9)) << c.button;
    EXPECT_EQ(shareSiblingParcels, c.share);
    EXPECT_TRUE(siblingInstalled);
    // The shared path is the sibling folder plus /databases/sbl.mdb. Both answers leave
    // siblingInstalled true, because it tells that the suite was found and not that it is shared.
    EXPECT_EQ(parcelDbPath, c.share ? QString("/opt/tamro/databases/sbl.mdb") : inst.data() + "/sbl.mdb");
  }
}

TEST(SettingsFile, AShortFileKeepsItsLinesAndIsRepairedOnce) {
  struct Case {
    const char* what;
    int kept;
    bool garbage;
  };
  // The first case keeps 13 of the 14 lines, the second none. For the garbage case the count 1
  // serves the checks on townName and backupOption below; its content is replaced separately.
  const Case cases[] = {{"lost its last line", 13, false}, {"empty", 0, false}, {"one line of garbage", 1, true}};
  for (const Case& c : cases) {
    Installation inst;
    MsgBoxScript boxes;
    // settingsTail supplies the lines from the second on, so the data folder has to be put in
    // front to make a whole file.
    QStringList full = settingsTail("2", "True", "10");
    full.prepend(inst.data());
    QStringList written = full.mid(0, c.kept);
    if (c.garbage) written = {"\x01\x02 garbage"};
    // Opening for writing creates a file of zero bytes. An existing empty file is not the same as
    // a missing one: it is repaired with a message, while a missing one is a first run and passes
    // silently.
    if (written.isEmpty()) QFile(inst.settingsFile()).open(QIODevice::WriteOnly);
    else TempFolders::writeLines(inst.settingsFile(), written);
    // Taken before the read, because the repair rewrites the file and PTamro.bak must hold the
    // bytes as they were.
    const QByteArray before = TempFolders::readAll(inst.settingsFile());

    ASSERT_TRUE(ReadSettingsFile(inst.settingsFile())) << c.what;
    QStringList expected = defaultLines(inst, "False");
    for (int i = 0; i < written.size(); ++i) expected[i] = written[i];
    EXPECT_EQ(TempFolders::readLines(inst.settingsFile()), expected) << c.what;
    EXPECT_EQ(TempFolders::readAll(inst.program() + "/PTamro.bak"), before) << c.what;
    ASSERT_EQ(boxes.calls().size(), 1u) << c.what;
    EXPECT_TRUE(boxes.calls()[0].text.contains("has been repaired")) << c.what;
    EXPECT_EQ(townName, c.kept >= 2 ? "Town of Brisa" : "") << c.what;
    EXPECT_EQ(backupOption, c.kept >= 8 ? 2 : 0) << c.what;

    // Read again: the file is whole now, and nothing more is said.
    boxes.clear();
    if (!c.garbage) {
      ASSERT_TRUE(ReadSettingsFile(inst.settingsFile()));
      EXPECT_TRUE(boxes.calls().empty()) << c.what;
    }
  }
}

TEST(SettingsFile, LinesEightNineAndTen) {
  struct Case {
    const char* backup;
    const char* share;
    const char* size;
    int option;
    bool sharing;
    float points;
  };
  const Case cases[] = {
      {"2", "True", "10", 2, true, 10},       {"x", "true", " 9 ", 0, true, 9},
      {"1.5", "TRUE", "11.5", 2, true, 11.5},                                     // halves round to even
      {"2.5", "yes", "12", 2, false, 12},     {" 1 ", "1", "abc", 1, false, 12},  // not a number: the default size
      {"", " True", "", 0, false, 12},        {"99999999", "False", "-3", 0, false, 12},
      {"0", "False", "5", 0, false, 12},      {"0", "False", "6", 0, false, 6},  // 6 to 72 points make sense
      {"0", "False", "72", 0, false, 72},     {"0", "False", "500", 0, false, 12},
  };
  for (const Case& c : cases) {
    Installation inst;
    inst.installSibling("/opt/tamro");
    inst.writeSettings(settingsTail(c.backup, c.share, c.size));
    ASSERT_TRUE(ReadSettingsFile(inst.settingsFile()));
    EXPECT_EQ(backupOption, c.option) << c.backup;
    EXPECT_EQ(shareSiblingParcels, c.sharing) << c.share;
    EXPECT_FLOAT_EQ(letterFontSize, c.points) << c.size;
    // The rest of the file is kept, and the file is not rewritten.
    EXPECT_EQ(townName, "Town of Brisa");
    EXPECT_EQ(townPhone, "555-0100");
    EXPECT_EQ(TempFolders::readLines(inst.settingsFile()).at(9), c.size);
  }
}

TEST(SettingsFile, ABlankDataFolderLineFallsBackAloneAndKeepsTheRest) {
  Installation inst;
  QStringList lines = settingsTail("2", "False", "11", "Arial");
  lines.prepend("   ");
  TempFolders::writeLines(inst.settingsFile(), lines);
  ASSERT_TRUE(ReadSettingsFile(inst.settingsFile()));
  // Three blanks trim to nothing, which counts as no folder and gives the program's own databases
  // folder.
  EXPECT_EQ(dataFolder, inst.program() + "/databases");
  EXPECT_EQ(dataFolderSetting, "   ");  // line 1 as read
  EXPECT_EQ(townName, "Town of Brisa");
  EXPECT_EQ(backupOption, 2);
  EXPECT_FLOAT_EQ(letterFontSize, 11);
  EXPECT_EQ(letterFontName, "Arial");
  EXPECT_EQ(TempFolders::readLines(inst.settingsFile()), lines);  // nothing wiped
}

TEST(SettingsFile, ParcelDatabaseFollowsTheSiblingSuiteAndSharing) {
  struct Case {
    bool installed;
    const char* share;
    const char* expected;
    bool sharing;
  };
  const Case cases[] = {{true, "True", "/opt/tamro/databases/sbl.mdb", true},
                        {true, "False", "", false},
                        {false, "True", "", false}};
  for (const Case& c : cases) {
    Installation inst;
    if (c.installed) inst.installSibling("/opt/tamro");
    inst.writeSettings(settingsTail("0", c.share));
    ASSERT_TRUE(ReadSettingsFile(inst.settingsFile()));
    EXPECT_EQ(parcelDbPath, *c.expected ? QString(c.expected) : inst.data() + "/sbl.mdb");
    EXPECT_EQ(shareSiblingParcels, c.sharing);
    EXPECT_EQ(siblingInstalled, c.installed);
  }
}

TEST(SettingsFile, CompanionFiles) {
  Installation inst;
  inst.writeSettings(settingsTail());
  // The first line of def.txt does not win: defDataFolder ends equal to dataFolder, not
  // "/somewhere/else". The second line is trimmed.
  TempFolders::writeLines(inst.programFile("def.txt"), {"/somewhere/else", "  /backup  ", "http://codes", "/local"});
  TempFolders::writeLines(inst.data() + "/imported.txt", {"11/12/2008 10:30:00", "5"});
  // The marker imported.txt stays while the database goes, which must not count as an import.
  QFile::remove(inst.data() + "/rps.mdb");
  // With pnb.txt missing the first case number falls back to "-1", while zhi.txt gives the last
  // one.
  QFile::remove(inst.data() + "/pnb.txt");
  TempFolders::writeLines(inst.data() + "/zhi.txt", {"215"});
  ASSERT_TRUE(ReadSettingsFile(inst.settingsFile()));
  EXPECT_EQ(defDataFolder, dataFolder);
  EXPECT_EQ(backupFolder, "/backup");
  EXPECT_EQ(onlineCodesUrl, "http://codes");
  EXPECT_EQ(localCodesPath, "/local");
  EXPECT_FALSE(rpsImported);  // the marker without rps.mdb
  EXPECT_EQ(caseNumberStart, "-1");
  EXPECT_EQ(caseNumberLast, "215");

  // QFile::copy does not overwrite, so this works because rps.mdb was removed above. The marker is
  // still there, and the second read finds both.
  QFile::copy(testsupport::blankDatabaseFolder() + "/rps.mdb", inst.data() + "/rps.mdb");
  ASSERT_TRUE(ReadSettingsFile(inst.settingsFile()));
  EXPECT_TRUE(rpsImported);
}

TEST(SettingsFile, BrowserFileLineTwo) {
  struct Case {
    QStringList lines;
    const char* target;
    const char* letter;
  };
  // After trimming, a capital F alone stays "F"; "f" and an empty line become "T". If the second
  // line is absent, the variable keeps its earlier value.
  const Case cases[] = {
      {{"http://gis", "F"}, "http://gis", "F"}, {{"http://gis", " F "}, "http://gis", "F"},
      {{"http://gis", "f"}, "http://gis", "T"}, {{"http://gis", "T"}, "http://gis", "T"},
      {{"http://gis", ""}, "http://gis", "T"},  {{"http://gis"}, "http://gis", "as before"},
  };
  for (const Case& c : cases) {
    Installation inst;
    // A value the reader would not produce, so that "left alone" can be told from "set".
    useDefaultBrowser = "as before";
    TempFolders::writeLines(inst.programFile("browser.txt"), c.lines);
    ReadBrowserFile();
    EXPECT_EQ(browseTarget, c.target);
    EXPECT_EQ(useDefaultBrowser, c.letter) << c.lines.join('|').toStdString();
  }
  Installation inst;
  browseTarget = "kept";
  // Empty on purpose: a reader that applied the rule for an empty line here would turn it into
  // "T".
  useDefaultBrowser = "";
  ReadBrowserFile();  // no file
  EXPECT_EQ(browseTarget, "kept");
  EXPECT_EQ(useDefaultBrowser, "");
}

TEST(SettingsFile, TheDataFolderLineIsTrimmedAndKeptAsRead) {
  Installation inst;
  MsgBoxScript boxes;
  QStringList lines = settingsTail();
  lines.prepend("  " + inst.data() + "  ");
  TempFolders::writeLines(inst.settingsFile(), lines);
  ASSERT_TRUE(ReadSettingsFile(inst.settingsFile()));
  EXPECT_EQ(dataFolder, inst.data());
  EXPECT_EQ(dataFolderSetting, "  " + inst.data() + "  ");
  EXPECT_TRUE(boxes.calls().empty());

  // A folder without forms beside it: the message names the line that named it.
  lines[0] = inst.path("elsewhere/databases");
  // The data folder itself exists, so the missing forms folder is the one thing wrong.
  QDir().mkpath(lines[0]);
  TempFolders::writeLines(inst.settingsFile(), lines);
  EXPECT_FALSE(ReadSettingsFile(inst.settingsFile()));
  // The first read was silent, so the single message belongs to the second.
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_TRUE(boxes.calls()[0].text.contains("line 1 of " + inst.settingsFile()))
      << boxes.calls()[0].text.toStdString();
  // The forms folder is looked for beside the data folder: elsewhere/databases leads to
  // elsewhere/forms.
  EXPECT_TRUE(boxes.calls()[0].text.contains(inst.path("elsewhere/forms")));
}

// The letterhead goes into every letter: one beyond the bounds of every form is refused
// at start-up, quickly, and the message says why.
TEST(SettingsFile, ALetterheadBeyondTheBoundsOfAFormIsRefused) {
  Installation inst;
  inst.writeSettings(settingsTail());
  QFile f(inst.forms() + "/gTitle.rtf");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // One paragraph without a break, ten characters over the limit, in otherwise valid rich text, so
  // the length is what gets it refused.
  f.write("{\\rtf1\\ansi " + QByteArray(RichTextBox::kMaxParagraphLength + 10, 'x') + "}");
  // Closing flushes the buffer; the reader opens the file by itself and must find it whole.
  f.close();
  MsgBoxScript boxes;
  // Earlier reads may have filled this global. Emptied here, it shows at the end that the refused
  // text was not stored.
  letterhead.clear();
  EXPECT_FALSE(ReadSettingsFile(inst.settingsFile()));
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_TRUE(boxes.calls()[0].text.startsWith(
      "Tamro encountered a fatal error and cannot continue. You may need to reinstall the application.\r\n\r\n"
      "The letterhead " +
      QDir::toNativeSeparators(inst.forms() + "/gTitle.rtf") +
      " cannot be used:\r\n"
      "A paragraph of this document has "))
      << boxes.calls()[0].text.toStdString();
  EXPECT_TRUE(letterhead.isEmpty());
}

TEST(SettingsFile, AMissingOrDamagedLetterheadIsFatal) {
  // A null pointer means no file at all. The cast is needed because the elements of a braced list
  // must share one type, and a bare nullptr has its own.
  for (const char* content : {static_cast<const char*>(nullptr), "plain text, not rich text"}) {
    Installation inst;
    inst.writeSettings(settingsTail());
    QFile::remove(inst.forms() + "/gTitle.rtf");
    if (content) TempFolders::writeLines(inst.forms() + "/gTitle.rtf", {content});
    MsgBoxScript boxes;
    EXPECT_FALSE(ReadSettingsFile(inst.settingsFile()));
    ASSERT_EQ(boxes.calls().size(), 1u);
    // Exact comparison: here the fatal text stands alone, while a letterhead over the bounds adds
    // its reason to it.
    EXPECT_EQ(boxes.calls()[0].text,
              "Tamro encountered a fatal error and cannot continue. You may need to reinstall the application.");
    EXPECT_EQ(boxes.calls()[0].style, vb::vbOKOnly);
    EXPECT_EQ(boxes.calls()[0].title, "Tamro");
  }
}
