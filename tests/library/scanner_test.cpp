// Scanning through SANE, with its test backend standing in for a scanner.

#include "common/mainfrm.h"
#include "common/services.h"
#include "documents/LibraryScan.h"
#include "platform/scan/scanner.h"
#include "saneconfig.h"
#include "support/support.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QListWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A private SANE configuration whose dll.conf lists `backends`.
struct SaneConfig {
  QTemporaryDir dir;
  explicit SaneConfig(const QByteArray& backends) { saneBackends(backends); }
  ~SaneConfig() { saneBackends(""); }
};

const auto* const environment = ::testing::AddGlobalTestEnvironment(new NoScannerEnvironment);

}  // namespace

TEST(Scanner, TestBackendIsListedAndScansAPageOfTheWholeArea) {
  SaneConfig config("test");
  QString error;
  const auto list = scan::devices(&error);
  ASSERT_FALSE(list.empty()) << error.toStdString();
  EXPECT_EQ(list.front().name, "test:0");
  EXPECT_TRUE(scan::available());

  const QString bmp = config.dir.filePath("scan.bmp");
  ASSERT_EQ(scan::acquireToFile(bmp, &error), 0) << error.toStdString();
  QImageReader reader(bmp);
  EXPECT_EQ(reader.format(), "bmp");
  // The whole 200 mm x 200 mm area at 150 dpi.
  const int side = qRound(200 / 25.4 * 150);
  EXPECT_NEAR(reader.size().width(), side, 1);
  EXPECT_NEAR(reader.size().height(), side, 1);
}

TEST(Scanner, AFailureMidPageGivesNonZeroAndLeavesNoFile) {
  // SANE's test scanner stops its reading thread mid-page by cancelling it wherever it
  // is: the thread's 64 KB buffer is lost, and now and then glibc's locale lock stays
  // taken, so the process hangs at its next printer set-up. Neither is this program's;
  // the sanitizer run, which would report or hang on them, leaves the test to the normal run.
  if (VEXA_SANITIZED) GTEST_SKIP() << "SANE's test backend leaks when a scan fails mid-page";
  SaneConfig config("test");
  const QString bmp = config.dir.filePath("scan.bmp");
  QString error;
  EXPECT_NE(scan::acquireToFile(bmp, &error, "test:0", {{"read-return-value", "SANE_STATUS_IO_ERROR"}}), 0);
  EXPECT_EQ(error, "The scan failed: Error during device I/O");
  EXPECT_FALSE(QFile::exists(bmp));
}

TEST(Scanner, NoDeviceMeansScanningIsUnavailable) {
  SaneConfig config("");
  EXPECT_TRUE(scan::devices().empty());
  EXPECT_FALSE(scan::available());
  QString error;
  EXPECT_NE(scan::acquireToFile(config.dir.filePath("scan.bmp"), &error), 0);
  EXPECT_EQ(error, "No scanner is attached to this computer.");
}

TEST(ScanIntoLibrary, APageGoesIntoTheLibraryAsBmpAndAFailureStoresNothing) {
  testsupport::TempFolders folders;
  testsupport::MsgBoxScript boxes;
  const library::Record record{library::folderPath("pics"), "01", "24-17"};
  {
    SaneConfig config("test");
    // The picker lists the test scanners and makes the chosen one current.
    testsupport::onNextModal([](QWidget* w) {
      auto* picker = qobject_cast<ScanSource*>(w);
      ASSERT_NE(picker, nullptr);
      ASSERT_GE(picker->List1->count(), 2);
      EXPECT_EQ(picker->List1->item(1)->data(Qt::UserRole).toString(), "test:1");
      picker->List1->setCurrentRow(1);
      picker->Command1_Click();
    });
    SelectImageSource(nullptr);
    EXPECT_EQ(scan::selectedDevice(), "test:1");
    ASSERT_TRUE(library::scanIntoLibrary(record)) << boxes.texts().join("|").toStdString();
    EXPECT_EQ(workPath, library::folderPath("pics") + "/0124-17~1.bmp");
    EXPECT_EQ(libraryFileNumber, 1);
    EXPECT_EQ(QImageReader(workPath).format(), "bmp");
    EXPECT_FALSE(QFile::exists(TempFolderPath() + "scan.bmp"));
  }
  EXPECT_FALSE(library::scanIntoLibrary(record));
  EXPECT_EQ(boxes.texts().last(), "No scanner is attached to this computer.\nNothing was added to the library.");
  EXPECT_EQ(boxes.calls().back().title, " Scan");
  EXPECT_EQ(library::nextNumber(record), 2);
}
