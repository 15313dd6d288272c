// The preferences window: what it shows, the folder pickers' warnings, and Save.
#include "fixture.h"

#include "controls/TulnXPButton.h"
#include "documents/HeaderFrm.h"
#include "documents/RichTextBox.h"
#include "shell/PrefFrm.h"
#include "common/registry.h"
#include "common/mainfrm.h"
#include "shell/settingsfile.h"
#include "shell/startup.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using startuptest::Installation;
using startuptest::settingsTail;
using testsupport::MsgBoxScript;
using testsupport::TempFolders;

namespace {

// An installation with its configuration files, read as at start-up, with the
// administrator logged in.
struct Configured : Installation {
  // The files are written first, then read into the globals, and a test opens the window after
  // that. Size 11 and Arial differ from the defaults of settingsTail, so a test can tell a value
  // that was read from a default. The blanks around /backups and the empty line between the
  // inspectors are there to be dropped on reading.
  Configured() {
    writeSettings(settingsTail("0", "False", "11", "Arial"));
    TempFolders::writeLines(programFile("def.txt"), {"", " /backups ", "http://codes.example", "/codes"});
    TempFolders::writeLines(programFile("browser.txt"), {"http://gis.example", "F"});
    TempFolders::writeLines(data() + "/Inspectors.txt", {"Smith", "", "Jones"});
    TempFolders::writeLines(data() + "/pnb.txt", {"-1"});
    EXPECT_TRUE(ReadSettingsFile(settingsFile()));
    userRole = "ADMIN";
    isAdmin = true;
  }
  // Runs before the base class removes its folders, so the window is gone while its files still
  // exist. It also gives the next test a newly loaded window, even when an assertion ended this
  // one early.
  ~Configured() {
    if (PrefFrm::exists()) PrefFrm::unload();
  }
};

// Replaces the folder dialog and the drive lookup with fixed answers, so the pickers run without a
// user or real drives. An empty folder stands for a cancelled dialog.
PrefFrm* openWithPicker(const QString& folder, const QString& drive) {
  PrefFrm* p = PrefFrm::instance();
  p->pickFolder = [folder](const QString&) { return folder; };
  p->driveType = [drive](const QString&) { return drive; };
  return p;
}

}  // namespace

TEST(Preferences, ShowsTheConfiguration) {
  Configured inst;
  PrefFrm* p = PrefFrm::instance();
  EXPECT_TRUE(p->windowTitle().endsWith("Preferences Settings"));
  EXPECT_TRUE(p->windowTitle().startsWith("   "));
  EXPECT_EQ(p->SSTab1->tabText(0), "&General");
  EXPECT_EQ(p->SSTab1->tabText(1), "&Defaults");
  EXPECT_EQ(p->SSTab1->currentIndex(), 0);
  EXPECT_EQ(p->Text9->text(), inst.data());
  EXPECT_EQ(p->Text1->text(), "Town of Brisa");
  EXPECT_EQ(p->Text7->text(), "555-0100");
  // Three lines in Inspectors.txt, one of them empty, give two members.
  EXPECT_EQ(p->List4->count(), 2);
  EXPECT_EQ(p->List4->item(1)->text(), "Jones");
  // The -1 in pnb.txt ticks this box and leaves the number in Text12 empty.
  EXPECT_TRUE(p->Check1->isChecked());
  EXPECT_EQ(p->Text12->text(), "");
  EXPECT_EQ(p->Text8->text(), "/backups");
  EXPECT_EQ(p->Text19->text(), "http://codes.example");
  EXPECT_EQ(p->Text20->text(), "http://gis.example");
  EXPECT_FALSE(p->Check9->isChecked());
  EXPECT_TRUE(p->Option2->isChecked());  // 0: prompt
  EXPECT_EQ(p->Combo1->currentText(), "Arial");
  EXPECT_EQ(p->Combo2->currentText(), "11");
  // One-digit sizes are padded with a blank, so comparing the list with "8" would fail.
  EXPECT_EQ(p->Combo2->itemText(0), " 8");
  EXPECT_EQ(p->Text10->toPlainText(), "The Quick Brown Fox Jumped Over the Lazy Dog");
  EXPECT_EQ(p->Text10->font().family(), "Arial");
  EXPECT_DOUBLE_EQ(p->Text10->font().pointSizeF(), 11);
  EXPECT_TRUE(p->Command1->isDefault());
  EXPECT_EQ(p->Command1->Caption(), "Save Settings");
}

TEST(Preferences, SaveWritesEveryFile) {
  Configured inst;
  // Differs from both the 11 in the file and the 16 typed below, so the check at the end can tell
  // if opening or saving touched it.
  letterFontSize = 9;  // as start-up leaves it
  PrefFrm* p = PrefFrm::instance();
  p->Text1->setText("Town of Vexa");
  p->Text3->setText("2 Elm St");
  p->Option3->setChecked(true);
  p->Check1->setChecked(false);
  // Blanks around typed values are there to be trimmed: this one is saved as 100, and the member
  // and backup folder below likewise lose theirs.
  p->Text12->setText(" 100 ");
  p->Text15->setText("  Brown ");
  // Moves the typed member into the list; Save then writes the list.
  p->Command7_Click();
  p->Combo2->setEditText("16");
  p->Combo1->setEditText("Courier New");
  p->Text8->setText("/var/backups ");
  p->Check9->setChecked(true);
  MsgBoxScript boxes;
  p->Command1_Click();
  EXPECT_TRUE(boxes.calls().empty());
  EXPECT_FALSE(p->isVisible());

  EXPECT_EQ(TempFolders::readLines(inst.settingsFile()),
            QStringList({inst.data(), "Town of Vexa", "2 Elm St", "Brisa", "NY", "12345", "555-0100", "2", "False",
                         "16", "Courier New", "NYS Fire Prevention & Bldg Code", "Building and Zoning Codes", "0"}));
  EXPECT_EQ(TempFolders::readLines(inst.data() + "/pnb.txt"), QStringList{"100"});
  EXPECT_EQ(caseNumberStart, "100");
  EXPECT_EQ(TempFolders::readLines(inst.data() + "/Inspectors.txt"), QStringList({"Smith", "Jones", "Brown"}));
  EXPECT_EQ(TempFolders::readLines(inst.programFile("def.txt")),
            QStringList({inst.data(), "/var/backups", "http://codes.example", "/codes"}));
  EXPECT_EQ(TempFolders::readLines(inst.programFile("browser.txt")), QStringList({"http://gis.example", "T"}));
  EXPECT_EQ(useDefaultBrowser, "T");
  // Save updates the town and backup choice in memory as well as on disk, but the letter font
  // stays as it was until the file is read again: Arial here, though Courier New was just written.
  EXPECT_EQ(townName, "Town of Vexa");
  EXPECT_EQ(backupOption, 2);
  EXPECT_FLOAT_EQ(letterFontSize, 9);  // opening does not re-read it; Save does not change it
  EXPECT_EQ(letterFontName, "Arial");
}

TEST(Preferences, CancelLeavesTheRunningValuesAsTheyWere) {
  Configured inst;
  letterFontSize = 9;  // as start-up leaves it, whatever the file says
  // The running values are set apart from the file on purpose. Loading the window reads the file
  // into its boxes, and this shows that the reading does not leak into the globals.
  letterFontName = "Courier New";
  townName = "Town of Brisa (running)";
  backupOption = 1;
  const QStringList file = TempFolders::readLines(inst.settingsFile());
  PrefFrm* p = PrefFrm::instance();
  p->show();
  EXPECT_EQ(p->Combo2->currentText(), "11");  // the boxes show the file
  EXPECT_EQ(p->Text1->text(), "Town of Brisa");
  p->Command2->click();
  EXPECT_FLOAT_EQ(letterFontSize, 9);
  EXPECT_EQ(letterFontName, "Courier New");
  EXPECT_EQ(townName, "Town of Brisa (running)");
  EXPECT_EQ(backupOption, 1);
  EXPECT_EQ(TempFolders::readLines(inst.settingsFile()), file);
}

TEST(Preferences, SavingChecksTheFontSizeAndTheDataFolder) {
  Configured inst;
  const QString aFile = inst.data() + "/pnb.txt";
  // Each case breaks one rule and keeps the other fields valid, so exactly one message is
  // expected.
  struct Case {
    const char* size;
    QString folder;
    const char* message;
  };
  const Case cases[] = {
      {"abc", inst.data(), "The font size must be a number, such as 12."},
      {"", inst.data(), "The font size must be a number, such as 12."},
      {"12", inst.path("nowhere"), "The folder for the databases does not exist:\n"},
      {"12", " ", "The folder for the databases does not exist:\n"},
      {"12", aFile, "The location for the databases is not a folder:\n"},
      {"12", inst.path("noforms"), "The forms folder beside that location has no letterhead:\n"},
  };
  // This folder exists but the forms folder beside it has no letterhead, which separates the last
  // case from the ones where the location itself is wrong. The fixture's own letterhead lies
  // beside its data folder, elsewhere.
  QDir().mkpath(inst.path("noforms"));
  const QByteArray before = TempFolders::readAll(inst.settingsFile());
  for (const Case& c : cases) {
    PrefFrm* p = PrefFrm::instance();
    p->Combo2->setEditText(c.size);
    p->Text9->setText(c.folder);
    MsgBoxScript boxes;
    p->Command1_Click();
    ASSERT_EQ(boxes.calls().size(), 1u) << c.size;
    EXPECT_TRUE(boxes.calls()[0].text.startsWith(c.message)) << boxes.calls()[0].text.toStdString();
    // A refused save must not write the settings file at all, not even the fields that were valid.
    EXPECT_EQ(TempFolders::readAll(inst.settingsFile()), before);
    // Unloading drops the bad values, so the next case starts from what the file holds.
    PrefFrm::unload();
  }
}

TEST(Preferences, ANewDataFolderIsUsedAtOnceOnlyWhenTheUserSwitches) {
  for (int answer : {vb::vbNo, vb::vbYes}) {
    // A new installation for each answer, since saving changes both the settings file and the
    // globals.
    Configured inst;
    const QString fresh = inst.path("shared");
    QDir().mkpath(fresh);
    // The forms folder is expected beside the new data folder, and without a letterhead in it the
    // save would be refused before the question is asked.
    QDir().mkpath(inst.path("forms"));
    QFile::copy(inst.forms() + "/gTitle.rtf", inst.path("forms/gTitle.rtf"));
    PrefFrm* p = PrefFrm::instance();
    p->Text9->setText(fresh);
    MsgBoxScript boxes;
    boxes.answer(answer);
    p->Command1_Click();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].title, " Change Master Database Location");
    EXPECT_EQ(boxes.calls()[0].style, vb::vbYesNo | vb::vbQuestion);
    EXPECT_EQ(TempFolders::readLines(inst.settingsFile()).at(0), fresh);  // line 1 holds the new folder either way
    const QString inUse = answer == vb::vbYes ? fresh : inst.data();
    EXPECT_EQ(dataFolder, inUse);
    EXPECT_EQ(dataFolderSetting, inUse);
    EXPECT_EQ(parcelDbPath, inUse + "/sbl.mdb");
    // The data files go to the folder in use.
    EXPECT_TRUE(QFile::exists(inUse + "/pnb.txt"));
    EXPECT_EQ(TempFolders::readLines(inUse + "/Inspectors.txt"), QStringList({"Smith", "Jones"}));
    // After No the new folder must stay untouched, or members would be saved where the running
    // program does not look.
    if (answer == vb::vbNo) {
      EXPECT_FALSE(QFile::exists(fresh + "/Inspectors.txt"));
    }

    // Opening the window again keeps the folder in use in the box and in use.
    PrefFrm::unload();
    PrefFrm* again = PrefFrm::instance();
    // After No the settings file names the new folder, but the box shows the one in use. Otherwise
    // reopening the window and saving could switch folders without the user asking for it.
    EXPECT_EQ(again->Text9->text(), inUse);
    EXPECT_EQ(dataFolder, inUse);
    PrefFrm::unload();
  }
}

// The share check of start-up runs again for a data folder switched to in Preferences.
TEST(Preferences, ADataFolderSwitchedToOnAShareWithoutLocksIsWarnedAbout) {
  Configured inst;
  const QString fresh = inst.path("shared");
  QDir().mkpath(fresh);
  QDir().mkpath(inst.path("forms"));
  QFile::copy(inst.forms() + "/gTitle.rtf", inst.path("forms/gTitle.rtf"));
  const QString table = inst.path("mountinfo");
  // Two entries in the format of Linux's mountinfo: a local root, and a cifs mount whose mount
  // point is the new data folder. The nobrl option at the end of the second is what the warning is
  // about.
  TempFolders::writeLines(table, {"22 1 259:2 / / rw,relatime shared:1 - ext4 /dev/nvme0n1p2 rw",
                                  "61 22 0:52 / " + fresh +
                                      " rw,relatime shared:40 - cifs //fileserver/planning "
                                      "rw,vers=3.1.1,soft,nounix,serverino,mapposix,nobrl"});
  const QString kept = mountTableFile;
  mountTableFile = table;
  PrefFrm* p = PrefFrm::instance();
  p->Text9->setText(fresh);
  MsgBoxScript boxes;
  boxes.answer(vb::vbYes);
  p->Command1_Click();
  // Put back before the assertions, since a failing ASSERT returns from the test and would leave
  // later tests reading this table.
  mountTableFile = kept;
  EXPECT_EQ(dataFolder, fresh);
  // The first box asks about switching, the second is the share warning. It comes after the
  // switch, so the new folder is in use although the warning was shown.
  ASSERT_EQ(boxes.calls().size(), 2u) << boxes.texts().join("|").toStdString();
  EXPECT_TRUE(boxes.calls()[1].text.startsWith("The data folder " + fresh +
                                               " is on a Windows share mounted with nobrl, which does not lock files."))
      << boxes.calls()[1].text.toStdString();
}

TEST(Preferences, DataFolderPickerWarnsAboutDrivesThatMayGoAway) {
  struct Case {
    const char* drive;
    const char* first;
  };
  const Case cases[] = {
      {"Network/Remote /mnt",
       "The drive you have selected is a remote/network drive \nand may not be available at all times.\n"},
      {"Removable /media", "The drive you have selected is a removable drive.\n"},
      {"RAMdisk /dev/shm", "The drive you have selected is a removable drive.\n"},
      {"CDROM /cdrom", "The drive you have selected is a CD/DVD drive and \nmay not be writable at all times.\n"},
  };
  for (const Case& c : cases) {
    // Every kind of drive is tried with both answers, since the answer decides whether the picked
    // folder reaches the box.
    for (int answer : {vb::vbNo, vb::vbYes}) {
      Configured inst;
      PrefFrm* p = openWithPicker("/picked", c.drive);
      MsgBoxScript boxes;
      boxes.answer(answer);
      p->Command3_Click();
      ASSERT_EQ(boxes.calls().size(), 1u);
      const MsgBoxCall& box = boxes.calls()[0];
      EXPECT_EQ(box.title, " Alert");
      // The second button is the default, so pressing Enter without reading the alert refuses the
      // drive.
      EXPECT_EQ(box.style, vb::vbYesNo | vb::vbExclamation | vb::vbDefaultButton2);
      EXPECT_EQ(box.text, QString(c.first) +
                              "\nSince the program needs continuous access to the \ndatabase, we strongly recommend "
                              "that you do not\nuse this drive as the location of the databases.\nDo you still want "
                              "to proceed with this choice? ");
      EXPECT_EQ(p->Text9->text(), answer == vb::vbYes ? QString("/picked") : inst.data());
      // The flag is true when the choice was turned down: No sets it, Yes clears it. A cancelled
      // dialog sets it too, as the end of this test shows.
      EXPECT_EQ(dialogAnswer, answer == vb::vbNo);
    }
  }
  Configured inst;
  MsgBoxScript boxes;
  PrefFrm* p = openWithPicker("/picked", "Fixed /");
  p->Command3_Click();
  EXPECT_TRUE(boxes.calls().empty());
  EXPECT_EQ(p->Text9->text(), "/picked");
  EXPECT_FALSE(dialogAnswer);
  p->Text9->setText("typed");
  p->pickFolder = [](const QString&) { return QString(); };  // cancelled
  p->Command3_Click();
  EXPECT_TRUE(dialogAnswer);
  // Cancelling puts the configured data folder back into the box: neither the typed text nor the
  // /picked of the earlier choice survives.
  EXPECT_EQ(p->Text9->text(), inst.data());
}

TEST(Preferences, BackupFolderPickerNotes) {
  Configured inst;
  struct Case {
    const char* drive;
    bool automatic;
    const char* text;
  };
  const QString extra =
      "\n\nIn addition, you have selected automatic backup upon \nexit. Because of this, you need to "
      "ensure that the \ntarget you have selected is available on exit.";
  // The network drive appears with and without automatic backup to show that the extra paragraph
  // depends on that option. The fixed drive has automatic backup on and still gives no note, so
  // the option alone is not enough.
  const Case cases[] = {
      {"Network/Remote /mnt", true,
       "The drive you have selected is a remote/network drive \nand may not be available during the backup operation."},
      {"Network/Remote /mnt", false,
       "The drive you have selected is a remote/network drive \nand may not be available during the backup operation."},
      {"Removable /media", false,
       "The drive you have selected is a removable drive and \nmay not be available during the backup operation."},
      {"CDROM /cdrom", false,
       "The drive you have selected is a CD/DVD drive and \nmay not be writable during the backup operation."},
      {"Fixed /", true, ""},
  };
  for (const Case& c : cases) {
    PrefFrm* p = openWithPicker("/backup/here", c.drive);
    p->Option1->setChecked(c.automatic);
    p->Option2->setChecked(!c.automatic);
    MsgBoxScript boxes;
    p->Command5_Click();
    // An empty text stands for a case in which no box may appear.
    if (*c.text) {
      ASSERT_EQ(boxes.calls().size(), 1u);
      EXPECT_EQ(boxes.calls()[0].text, QString(c.text) + (c.automatic ? extra : QString()));
      EXPECT_EQ(boxes.calls()[0].title, " Note");
      EXPECT_EQ(boxes.calls()[0].style, vb::vbOKOnly | vb::vbQuestion);
    } else {
      EXPECT_TRUE(boxes.calls().empty());
    }
    // The note has just an OK button, so unlike the data folder alert it cannot refuse the choice,
    // and the picked folder is taken in every case.
    EXPECT_EQ(p->Text8->text(), "/backup/here");
    PrefFrm::unload();
  }
}

TEST(Preferences, SmallerSaveRules) {
  Configured inst;  // no sibling suite
  PrefFrm* p = PrefFrm::instance();
  const QByteArray browserBefore = TempFolders::readAll(inst.programFile("browser.txt"));
  // A blank address leaves browser.txt alone instead of emptying it.
  p->Text20->setText("  ");
  p->Check3->setChecked(true);
  // The ticked box wins over the number typed next to it: 55 is ignored and pnb.txt keeps -1.
  p->Check1->setChecked(true);
  p->Text12->setText("55");
  p->Command1_Click();
  EXPECT_EQ(TempFolders::readAll(inst.programFile("browser.txt")), browserBefore);
  EXPECT_EQ(TempFolders::readLines(inst.settingsFile()).at(8), "True");
  EXPECT_FALSE(shareSiblingParcels);
  EXPECT_EQ(parcelDbPath, inst.data() + "/sbl.mdb");
  EXPECT_EQ(TempFolders::readLines(inst.data() + "/pnb.txt"), QStringList{"-1"});
}

TEST(Preferences, MemberListMessagesAndRights) {
  Configured inst;
  PrefFrm* p = PrefFrm::instance();
  MsgBoxScript boxes;
  p->Text15->setText("   ");
  p->Command7_Click();
  p->List4->clearSelection();
  // Clears the current row as well as the selection, so that no name is left for the Del button to
  // remove.
  p->List4->setCurrentRow(-1);
  p->Command9_Click();
  EXPECT_EQ(boxes.texts(), QStringList({"Type the Member's name prior to clicking the 'Add' button.",
                                        "Highlight the name to remove before clicking the 'Del' button."}));
  EXPECT_EQ(p->List4->count(), 2);
  p->List4->setCurrentRow(0);
  p->Text15->setText("x");
  p->Command9_Click();
  EXPECT_EQ(p->List4->count(), 1);
  // Removing a member also empties the entry box, whatever was typed in it.
  EXPECT_EQ(p->Text15->text(), "");

  // Only an administrator saves.
  isAdmin = false;
  // Taken after the member was removed in the window, so the comparison below shows that a refused
  // save leaves the settings file unchanged.
  const QByteArray before = TempFolders::readAll(inst.settingsFile());
  boxes.clear();
  p->Command1_Click();
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(TempFolders::readAll(inst.settingsFile()), before);
}

TEST(Preferences, SetDefaultHeaderOpensTheHeaderEditor) {
  Configured inst;
  const QByteArray header = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\qc Town of Brisa Planning Board\\par}";
  QFile file(formsFolder + "/gTitle.rtf");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(header);
  // Closing writes the buffered text out, so the editor opened below reads the whole header.
  file.close();
  PrefFrm* p = PrefFrm::instance();
  p->show();
  QString title, shown;
  bool modal = false;
  // Set up before the click because the editor is modal: the click does not return until it
  // closes. The handler copies what it sees into locals, then presses the editor's Command2 so
  // that the test can go on.
  testsupport::onNextModalOf("HeaderFrm", [&](QWidget* w) {
    auto* editor = qobject_cast<HeaderFrm*>(w);
    title = editor->windowTitle();
    modal = editor->isModal();
    shown = editor->RichTextBox1->text();
    editor->Command2->click();
  });
  QTest::mouseClick(p->TulnXPButton1, Qt::LeftButton);
  EXPECT_EQ(title, " Define Header");
  EXPECT_TRUE(modal);
  // Trimmed because the closing paragraph mark of the RTF may show as a line end in the plain
  // text.
  EXPECT_EQ(shown.trimmed(), "Town of Brisa Planning Board");
  EXPECT_EQ(TempFolders::readAll(formsFolder + "/gTitle.rtf"), header);  // Cancel wrote nothing
  EXPECT_TRUE(p->isVisible());
}
