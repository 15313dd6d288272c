// The About box, the credits, the web page window and the support files.
#include "controls/TulnXPButton.h"
#include "fixtures.h"
#include "dialogs/browse.h"
#include "common/registry.h"
#include "common/services.h"
#include "dialogs/credits.h"
#include "dialogs/frmAbout.h"
#include "common/mainfrm.h"
#include "dialogs/supportinfo.h"
#include "support/support.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTest>
#include <QTextBrowser>
#include <QUrl>
#include <gtest/gtest.h>

using dialogtest::DesktopRecorder;
using dialogtest::screenshot;
using dialogtest::withModal;
using testsupport::MsgBoxScript;
using testsupport::TempFolders;

namespace {

// The settings store as files in the temporary program folder, so that no test writes
// the user's own store.
void useFileSettings(const TempFolders& folders) {
  // The marker file and the settings folder are put in place before ChooseSettingsStore runs, so
  // that it chooses with both present. Settings written after this call land in that folder, where
  // AppInfoLinesAndTheNIDefault reads VERSION back.
  TempFolders::writeLines(folders.program() + "/w7.txt", {"1"});
  QDir().mkpath(folders.program() + "/settings");
  ChooseSettingsStore();
}
}  // namespace

TEST(AboutBox, SplashHasNoButtonTheDialogFormHasButtonAndCredits) {
  TempFolders folders;
  // instance() hands out one shared form. Shown with no change to its height or controls, it is
  // the splash; the opener further down makes the dialog out of the same class.
  frmAbout* splash = frmAbout::instance();
  splash->show();
  EXPECT_FALSE(splash->Command1->isVisible());
  EXPECT_FALSE(splash->Image2->isVisible());
  EXPECT_FALSE(splash->Label3->isVisible());
  EXPECT_LE(splash->Height(), 1760);
  EXPECT_EQ(splash->Label7->text(), "Build " + ProgramVersionText());
  EXPECT_EQ(splash->Label10->text(), "");
  screenshot(splash, "frmAbout-splash");
  // The splash has to be unloaded here, or the next instance() would return it again and the
  // second half would not start from a fresh form.
  frmAbout::unload();

  // Set between the unload and the next instance(), because the new form's Label10 is expected to
  // name this database.
  currentDatabase = folders.data() + "/pbproj.mdb";
  townName = "Town of Example";
  // The first function drives the window while it is open, the second opens it. exec() blocks, so
  // the driver has to close the form itself, here through Command1, or the test would never go on.
  withModal(
      [&](QWidget* w) {
        auto* about = static_cast<frmAbout*>(w);
        EXPECT_TRUE(about->Command1->isVisible());
        EXPECT_TRUE(about->Image2->isVisible());
        EXPECT_EQ(about->Label10->toolTip(), " Using: " + folders.data() + "/pbproj.mdb ");
        // The tooltip carries the whole path with a blank on either side. The label is compared at
        // its two ends alone, so a shortened middle of the path does not fail the test.
        EXPECT_TRUE(about->Label10->text().startsWith("Using: "));
        EXPECT_TRUE(about->Label10->text().endsWith("pbproj.mdb"));
        // The notice line keeps to the bottom edge.
        EXPECT_GT(about->Label4->y(), about->Command1->y());
        // QRect::bottom() is y + height - 1, so a label that ends flush with the form gives
        // height() - 1 and stays within this limit.
        EXPECT_LE(about->Label4->geometry().bottom(), about->height());
        screenshot(about, "frmAbout");
        about->Command1->click();
      },
      [] {
        // The opener turns the shared form into the dialog before exec(): taller, with Command1,
        // Label3 and Label5 shown by hand. Image2 is not shown here although the driver expects
        // it, so it has to come with the greater height, as it does in
        // CreditsPictureOpensTheCredits.
        frmAbout* about = frmAbout::instance();
        about->setHeight(3480);
        about->Command1->setVisible(true);
        about->Label3->setVisible(true);
        about->Label5->setVisible(true);
        about->exec();
      });
  EXPECT_FALSE(frmAbout::exists());
}

TEST(AboutBox, BuildLabelOpensRevisionNotesOnlyWhenThere) {
  TempFolders folders;
  frmAbout* about = frmAbout::instance();
  about->show();
  // Without the notes file the click must neither open a window nor leave a path in browseTarget,
  // which a later browse window would pick up.
  QTest::mouseClick(about->Label7, Qt::LeftButton);
  EXPECT_FALSE(browse::exists()) << "without crev.htm nothing happens";
  EXPECT_EQ(browseTarget, "");

  const QString notes = folders.program() + "/crev.htm";
  TempFolders::writeLines(notes,
                          {"<html><head><title>Revisions</title></head><body><h3>Build notes</h3></body></html>"});
  // The text is copied out while the page is open, since the window is gone once Command1 is
  // clicked and the checks after withModal can no longer ask it.
  QString shown;
  // The click on the label opens the page modally, so it serves as the opener: mouseClick returns
  // after the driver has closed the page.
  withModal(
      [&](QWidget* w) {
        EXPECT_EQ(w->objectName(), "browse");
        shown = static_cast<browse*>(w)->web->toPlainText();
        static_cast<browse*>(w)->Command1->click();
      },
      [&] { QTest::mouseClick(about->Label7, Qt::LeftButton); });
  EXPECT_EQ(browseTarget, notes);
  EXPECT_TRUE(shown.contains("Build notes"));
  frmAbout::unload();
}

TEST(AboutBox, CreditsPictureOpensTheCredits) {
  TempFolders folders;
  frmAbout* about = frmAbout::instance();
  // The height is set before show(), and that is enough for Image2 to be visible; the buttons and
  // labels of the dialog are not needed for this test.
  about->setHeight(3480);
  about->show();
  ASSERT_TRUE(about->Image2->isVisible());
  withModal(
      [](QWidget* w) {
        auto* c = static_cast<credits*>(w);
        EXPECT_EQ(c->Label2->text(), "Designed by: ");
        EXPECT_EQ(c->Label3->text(), "Programmed by:");
        EXPECT_EQ(c->TulnXPButton1->Caption(), "OK");
        screenshot(c, "credits");
        c->TulnXPButton1->click();
      },
      [&] { QTest::mouseClick(about->Image2, Qt::LeftButton); });
  // Closing the credits unloads that window but not the About form beneath it, which was opened
  // with show() and is therefore unloaded by hand.
  EXPECT_FALSE(credits::exists());
  frmAbout::unload();
}

TEST(AboutBox, RightButtonOnTheNoticeWritesTheSystemReport) {
  TempFolders folders;
  // The report also writes appinfo.txt, and WriteAppInfo stores a VERSION setting when there is
  // none, so the file store must be chosen before the click.
  useFileSettings(folders);
  MsgBoxScript boxes;
  DesktopRecorder desktop;
  frmAbout* about = frmAbout::instance();
  about->show();
  // The left button comes first, while no report exists yet; after the right click the missing
  // file would prove nothing.
  QTest::mouseClick(about->Label4, Qt::LeftButton);
  EXPECT_FALSE(QFile::exists(folders.program() + "/debug2.txt"));
  QTest::mouseClick(about->Label4, Qt::RightButton);
  EXPECT_TRUE(QFile::exists(folders.program() + "/appinfo.txt"));
  EXPECT_TRUE(QFile::exists(folders.program() + "/debug2.txt"));
  // An ASSERT, because the next line reads element 0 and would run past the end of an empty list.
  ASSERT_EQ(desktop.opened.size(), 1);
  EXPECT_EQ(desktop.opened[0], QUrl::fromLocalFile(folders.program() + "/debug2.txt"));
  EXPECT_TRUE(boxes.calls().empty());
  frmAbout::unload();
}

// ---------------------------------------------------------------------------------
// Web page window
// ---------------------------------------------------------------------------------
TEST(WebPageWindow, ShowsTheTargetAndKeepsTheButtonInTheCorner) {
  TempFolders folders;
  DesktopRecorder desktop;
  const QString page = folders.program() + "/contact.htm";
  TempFolders::writeLines(page, {"<html><body><h2>Planning Board Office</h2><p>Town Hall</p></body></html>"});
  // The target is a global that the window reads when it is opened, so it is set before each
  // browse::instance().
  browseTarget = page;
  withModal(
      [&](QWidget* w) {
        auto* b = static_cast<browse*>(w);
        EXPECT_EQ(b->windowTitle(), " ");
        EXPECT_TRUE(b->web->toPlainText().contains("Planning Board Office"));
        EXPECT_EQ(b->Command1->Caption(), "Continue");
        b->resize(600, 400);
        QApplication::processEvents();
        // Fixed margins are taken off the window's size: at 600 x 400 the page is 586 x 325 and
        // the button's top left corner is at 499, 340.
        EXPECT_EQ(b->web->size(), QSize(600 - 14, 400 - 75));
        EXPECT_EQ(b->Command1->pos(), QPoint(600 - 101, 400 - 60));
        screenshot(b, "browse");
        // Too small for the rules: the failed sizes are skipped, the window still works.
        b->setMinimumSize(0, 0);
        // Here 60 - 101 gives -41 and 40 - 60 gives -20, which are no usable places, so the button
        // is expected to stay at 499, 340 from the size before.
        b->resize(60, 40);
        QApplication::processEvents();
        EXPECT_EQ(b->Command1->pos(), QPoint(600 - 101, 400 - 60));
        b->Command1->click();
      },
      [] { browse::instance()->exec(); });
  EXPECT_FALSE(browse::exists());
  EXPECT_TRUE(desktop.opened.isEmpty());

  // An empty target gives an empty page rather than an error, and the window still closes
  // normally.
  browseTarget = "";
  withModal(
      [](QWidget* w) {
        EXPECT_TRUE(static_cast<browse*>(w)->web->toPlainText().isEmpty());
        static_cast<browse*>(w)->close();
      },
      [] { browse::instance()->exec(); });

  // A web address is handed to the desktop and the window shows a notice in its place. The
  // recorder has run since the start of the test, so one entry at the end also shows that the
  // local page and the empty target opened nothing.
  browseTarget = "http://gis.example.org/";
  withModal(
      [](QWidget* w) {
        EXPECT_TRUE(static_cast<browse*>(w)->web->toPlainText().contains("opened in your web browser"));
        static_cast<browse*>(w)->close();
      },
      [] { browse::instance()->exec(); });
  ASSERT_EQ(desktop.opened.size(), 1);
  EXPECT_EQ(desktop.opened[0], QUrl("http://gis.example.org/"));
}

// ---------------------------------------------------------------------------------
// Support files
// ---------------------------------------------------------------------------------
TEST(SupportFiles, AppInfoLinesAndTheNIDefault) {
  TempFolders folders;
  useFileSettings(folders);
  townName = "Town of Example";
  currentUser = "jsmith";
  // The values under EP and AE come back in lines[2] and lines[1]. VERSION is left out on purpose,
  // so that lines[3] falls back to NI.
  WriteStoredSetting(settingsAppName, "Settings", "EP", folders.program());
  WriteStoredSetting(settingsAppName, "Settings", "AE", "vexa");
  ASSERT_TRUE(WriteAppInfo());

  const QByteArray bytes = TempFolders::readAll(folders.program() + "/appinfo.txt");
  EXPECT_TRUE(bytes.endsWith("\r\n"));
  EXPECT_EQ(bytes.count("\r\n"), 12);
  // Twelve CR LF pairs and twelve LF in all mean that no line ends in a bare LF. The raw bytes are
  // counted for this.
  EXPECT_EQ(bytes.count('\n'), 12);
  const QStringList lines = TempFolders::readLines(folders.program() + "/appinfo.txt");
  // The checks below index up to lines[11], so a shorter file has to stop the test here.
  ASSERT_EQ(lines.size(), 12);
  EXPECT_EQ(lines[0], "Town of Example");
  EXPECT_EQ(lines[1], "Application executable vexa");
  EXPECT_EQ(lines[2], "Path where executable resides " + folders.program());
  EXPECT_EQ(lines[3], "Version Installed NI");
  EXPECT_EQ(lines[4], "Version Built " + ProgramVersionText());
  EXPECT_EQ(lines[5], "Base directory for Databases " + folders.data());
  EXPECT_EQ(lines[6], "Base directory for     Forms " + formsFolder);
  EXPECT_EQ(lines[7], "Current User jsmith");
  EXPECT_EQ(lines[8], QString(42, '='));
  EXPECT_EQ(lines[11], QString(42, '='));
  // The missing VERSION was stored as "NI".
  EXPECT_EQ(TempFolders::readAll(folders.program() + "/settings/VERSION"), "NI\r\n");
}

TEST(SupportFiles, SystemReportSaysWhatSupportNeeds) {
  TempFolders folders;
  useFileSettings(folders);
  MsgBoxScript boxes;
  DesktopRecorder desktop;
  RunSystemReport();
  const QString report = QString::fromLocal8Bit(TempFolders::readAll(folders.program() + "/debug2.txt"));
  // The values differ from one machine to the next, so the headings are looked for and, apart from
  // the Qt version, not what follows them.
  for (const char* item :
       {"Operating system", "Kernel", "Qt version", "Processor", "Memory total", "Disks", "Data folder", "Display"})
    EXPECT_TRUE(report.contains(item)) << item;
  EXPECT_TRUE(report.contains(QString::fromLatin1(qVersion())));
  EXPECT_TRUE(boxes.calls().empty());

  // Nothing can show it: the one message, after appinfo.txt was written.
  desktop.succeed = false;
  // The first run left this file behind. With it removed, finding it again shows that the failing
  // run wrote it too.
  QFile::remove(folders.program() + "/appinfo.txt");
  RunSystemReport();
  EXPECT_TRUE(QFile::exists(folders.program() + "/appinfo.txt"));
  EXPECT_EQ(boxes.texts(), QStringList({"System Information Is Unavailable At This Time"}));

  // The program folder cannot be written (its name is taken by a file).
  desktop.succeed = true;
  // Cleared so that the list below holds the messages of this run alone; otherwise the one from
  // the failed display would still be in it.
  boxes.clear();
  // A plain file takes the name of the program folder, so nothing can be created beneath it. The
  // desktop would succeed again, which leaves the writing as the cause of the message.
  programFolder = folders.path("taken");
  TempFolders::writeLines(programFolder, {"a file"});
  RunSystemReport();
  EXPECT_EQ(boxes.texts(), QStringList({"System Information Is Unavailable At This Time"}));
}
