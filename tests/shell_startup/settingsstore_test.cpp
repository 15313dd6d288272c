// The settings store: the registry file shared with the updater, and the file form
// chosen by w7.txt.
#include "fixture.h"

#include "common/registry.h"
#include "common/mainfrm.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

using startuptest::Installation;
using testsupport::TempFolders;

namespace {
// Exercises the two forms of the settings store and the registry file beneath one of them.
// ChooseSettingsStore looks at w7.txt and sets the shared globals settingsInFiles, settingsKeyPath
// and settingsAppName; ReadStoredSetting and WriteStoredSetting then follow that choice.
// RegReadString and RegWriteString go straight to the registry file, so the tests use them to see
// what was really stored. After w7.txt changes, ChooseSettingsStore has to run again before the
// new form takes effect.
const QString kSettings = QStringLiteral("Settings");

// Reading can also write: a missing value is stored with the fallback. A test that must not create
// the value has to use RegReadString instead.
QString readStored(const QString& name, const QString& fallback) {
  return ReadStoredSetting(settingsAppName, kSettings, name, fallback);
}
}  // namespace

TEST(SettingsStore, RegistryRoundTripAndTheBlankForAnEmptyValue) {
  Installation inst;
  ChooseSettingsStore();
  ASSERT_FALSE(settingsInFiles);

  WriteStoredSetting(settingsAppName, kSettings, "EP", "/opt/vexa");
  EXPECT_EQ(readStored("EP", "x"), "/opt/vexa");
  // The quotes and the backslash would end or distort a quoted value if they were written as they
  // are, so the round trip proves the escaping.
  WriteStoredSetting(settingsAppName, kSettings, "EP", "/srv/vexa \"two\"\\x");  // replaced, escapes survive
  EXPECT_EQ(readStored("EP", "x"), "/srv/vexa \"two\"\\x");

  QString empty;
  // The value is passed by reference and an empty one is changed to a single blank, which is why a
  // variable is needed here and not a literal.
  EXPECT_TRUE(RegWriteString(RegistryHive::LocalMachine, settingsKeyPath, "AE", empty));
  EXPECT_EQ(empty, " ");  // the caller's variable too
  QString back;
  EXPECT_TRUE(RegReadString(RegistryHive::LocalMachine, settingsKeyPath, "AE", back));
  EXPECT_EQ(back, " ");

  // The file keeps one group per key, named as regedit names it.
  const QByteArray text = TempFolders::readAll(inst.registryFile());
  EXPECT_TRUE(text.contains("[HKEY_LOCAL_MACHINE\\SOFTWARE\\viza\\ZODA2008\\Settings]\n")) << text.constData();
  // EP was written twice, so one match shows that the second write replaced the line and did not
  // add another.
  EXPECT_EQ(text.count("EP="), 1);
}

TEST(SettingsStore, BeforeAKeyIsChosenTheProgramsOwnKeyIsUsed) {
  Installation inst;
  settingsKeyPath.clear();  // nothing has chosen the store yet
  WriteStoredSetting(settingsAppName, kSettings, "EP", "/opt/vexa");
  QString value;
  // The key is named outright, because settingsKeyPath is still empty and could not show where the
  // value went.
  ASSERT_TRUE(RegReadString(RegistryHive::LocalMachine, QString::fromLatin1(kOwnSettingsKey), "EP", value));
  EXPECT_EQ(value, "/opt/vexa");
  EXPECT_EQ(readStored("VERSION", "NI"), "NI");
  // The default planted by the read above lands under the same key as an ordinary write.
  ASSERT_TRUE(RegReadString(RegistryHive::LocalMachine, QString::fromLatin1(kOwnSettingsKey), "VERSION", value));
  EXPECT_EQ(value, "NI");
}

TEST(SettingsStore, AMissingValueTakesTheDefaultAndStoresIt) {
  Installation inst;
  ChooseSettingsStore();
  struct Case {
    const char* fallback;
    const char* given;
  };
  const Case cases[] = {{"NI", "NI"}, {"", " "}};
  for (const Case& c : cases) {
    // Gives each row its own name, "V_NI" and "V_", so the second row also starts with a missing
    // value.
    const QString name = QStringLiteral("V_") + QString::fromLatin1(c.given).trimmed();
    EXPECT_EQ(readStored(name, c.fallback), c.given);
    QString stored;
    EXPECT_TRUE(RegReadString(RegistryHive::LocalMachine, settingsKeyPath, name, stored));
    EXPECT_EQ(stored, c.given);
  }
}

TEST(SettingsStore, ValueKindsAndSizes) {
  Installation inst;
  // The dword values are hexadecimal: 00000105 is 256 + 5 = 261, and ffffffff read as a signed
  // 32-bit number is -1. The two long values stand on either side of the size limit: 1023
  // characters are read and 1024 are refused.
  TempFolders::writeLines(inst.registryFile(),
                          {"; written by hand", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\viza\\ZODA2008\\Settings]",
                           "Count=dword:00000105", "Minus=dword:ffffffff", "Plain = unquoted text ", "Blob=hex:01,02",
                           QStringLiteral("Long=\"%1\"").arg(QString(1024, 'a')),
                           QStringLiteral("Fits=\"%1\"").arg(QString(1023, 'b'))});
  struct Case {
    const char* name;
    bool ok;
    const char* value;
  };
  const Case cases[] = {
      {"Count", true, "261"}, {"count", true, "261"},  // names compare without case
      {"Minus", true, "-1"},  {"Plain", true, "unquoted text"},
      {"Blob", true, "keep"},  // a kind we do not read leaves the variable
      {"Long", false, ""},    {"Missing", false, ""},
  };
  for (const Case& c : cases) {
    // The starting text separates the outcomes: a failed read empties the variable, while a value
    // of an unread kind reports success and leaves "keep" in it.
    QString v = "keep";
    EXPECT_EQ(RegReadString(RegistryHive::LocalMachine, kOwnSettingsKey, c.name, v), c.ok) << c.name;
    EXPECT_EQ(v, c.value) << c.name;
  }
  QString fits;
  EXPECT_TRUE(RegReadString(RegistryHive::LocalMachine, kOwnSettingsKey, "Fits", fits));
  EXPECT_EQ(fits.size(), 1023);

  // Writing one value leaves the hand-written lines and the other values alone.
  QString ep = "/opt/vexa";
  ASSERT_TRUE(RegWriteString(RegistryHive::LocalMachine, kOwnSettingsKey, "EP", ep));
  const QByteArray text = TempFolders::readAll(inst.registryFile());
  EXPECT_TRUE(text.startsWith("; written by hand\n"));
  EXPECT_TRUE(text.contains("Blob=hex:01,02\n"));
  EXPECT_TRUE(text.contains("EP=\"/opt/vexa\"\n"));
  QString count;
  EXPECT_TRUE(RegReadString(RegistryHive::LocalMachine, kOwnSettingsKey, "Count", count));
  EXPECT_EQ(count, "261");
}

TEST(SettingsStore, RegistryFileLocation) {
  // Both variables belong to the whole process, so they are saved here and set again at the end.
  // The checks between are EXPECTs, which do not leave the test early and skip that.
  const QByteArray oldReg = qgetenv("VEXA_REGISTRY"), oldXdg = qgetenv("XDG_CONFIG_HOME");
  // The order of precedence: VEXA_REGISTRY names the file itself, XDG_CONFIG_HOME names a folder
  // to which viza/registry.ini is added, and .config in the home folder comes last.
  qputenv("VEXA_REGISTRY", "/tmp/x/reg.ini");
  EXPECT_EQ(RegistryFilePath(), "/tmp/x/reg.ini");
  qunsetenv("VEXA_REGISTRY");
  qputenv("XDG_CONFIG_HOME", "/tmp/cfg");
  EXPECT_EQ(RegistryFilePath(), "/tmp/cfg/viza/registry.ini");
  qunsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(RegistryFilePath(), QDir::homePath() + "/.config/viza/registry.ini");
  qputenv("VEXA_REGISTRY", oldReg);
  if (!oldXdg.isEmpty()) qputenv("XDG_CONFIG_HOME", oldXdg);
}

TEST(SettingsStore, W7ChoosesTheFileStore) {
  Installation inst;
  struct Case {
    const char* content;
    bool files;
  };
  // The content must be exactly "1" after trimming, so " 1 " chooses the files and "1x" does not.
  // The null row stands for no file.
  const Case cases[] = {{" 1 ", true}, {"1", true}, {"1x", false}, {"", false}, {"0", false}, {nullptr, false}};
  for (const Case& c : cases) {
    // The installation is shared by all rows, so the file of the row before has to go first.
    QFile::remove(inst.programFile("w7.txt"));
    if (c.content) TempFolders::writeLines(inst.programFile("w7.txt"), {c.content});
    ChooseSettingsStore();
    EXPECT_EQ(settingsInFiles, c.files) << (c.content ? c.content : "(no file)");
    // The key and the application name are the same whichever form is chosen.
    EXPECT_EQ(settingsKeyPath, kOwnSettingsKey);
    EXPECT_EQ(settingsAppName, "ZODA2008");
  }
}

TEST(SettingsStore, FileStoreWritesOneFilePerValue) {
  Installation inst;
  TempFolders::writeLines(inst.programFile("w7.txt"), {"1"});
  QDir().mkpath(inst.programFile("settings"));
  ChooseSettingsStore();
  ASSERT_TRUE(settingsInFiles);

  TempFolders::writeLines(inst.programFile("settings/EP"), {"old", "second line"});
  EXPECT_EQ(readStored("EP", "x"), "old");  // only the first line counts
  WriteStoredSetting(settingsAppName, kSettings, "EP", "/opt/vexa");
  // The whole file is replaced: the old second line is gone and the value ends with CR LF.
  EXPECT_EQ(TempFolders::readAll(inst.programFile("settings/EP")), "/opt/vexa\r\n");

  EXPECT_EQ(readStored("VERSION", "NI"), "NI");  // missing: made with the default
  EXPECT_EQ(TempFolders::readAll(inst.programFile("settings/VERSION")), "NI\r\n");
  QFile::resize(inst.programFile("settings/VERSION"), 0);  // no line: as if missing
  EXPECT_EQ(readStored("VERSION", "NI"), "NI");

  // The registry file is not touched by the file store.
  EXPECT_FALSE(QFile::exists(inst.registryFile()));
}

TEST(SettingsStore, SiblingSuiteIsFoundByItsOwnKeyOnly) {
  Installation inst;
  ChooseSettingsStore();
  // Run twice, because a lookup that stored its default would change the answer of the next one.
  EXPECT_FALSE(DetectSiblingSuite());
  EXPECT_EQ(siblingFolder, "");
  // Looking did not plant a blank EP that would make the suite look installed.
  EXPECT_FALSE(DetectSiblingSuite());
  EXPECT_EQ(settingsKeyPath, kOwnSettingsKey);  // the own key is selected again

  // An empty value is stored as a blank, so a blank EP has to count as not installed.
  QString blank = " ";
  RegWriteString(RegistryHive::LocalMachine, kSiblingSettingsKey, "EP", blank);
  EXPECT_FALSE(DetectSiblingSuite());

  inst.installSibling("/opt/tamro/");
  EXPECT_TRUE(DetectSiblingSuite());
  // The slash at the end is dropped, so paths can be built by adding "/databases" and the like.
  EXPECT_EQ(siblingFolder, "/opt/tamro");
  EXPECT_EQ(siblingExe, "Tamro");

  // With the file store, our own EP file is not taken for the suite's.
  TempFolders::writeLines(inst.programFile("w7.txt"), {"1"});
  ChooseSettingsStore();
  // Both programs call the value EP. In the file store it has one file, so the suite must still be
  // looked up under its own registry key.
  WriteStoredSetting(settingsAppName, kSettings, "EP", inst.program());
  EXPECT_TRUE(DetectSiblingSuite());
  EXPECT_EQ(siblingFolder, "/opt/tamro");
}
