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
#include <QElapsedTimer>
#include <gtest/gtest.h>
#include <csignal>
#include <iostream>
#include <sys/wait.h>
#include <unistd.h>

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
  // The file says the resolution it was scanned at, so the page keeps its size.
  const QImage page = QImage(bmp);
  EXPECT_NEAR(page.dotsPerMeterX() * 0.0254, 150, 0.1);
  EXPECT_NEAR(page.dotsPerMeterY() * 0.0254, 150, 0.1);
}

namespace {
struct ChildScan {
  bool finished = false;  // false: the child hung and was ended
  int result = 0;
  QString error;
};

// Runs one scan in a child process. SANE's test scanner stops its reading thread
// mid-page by cancelling it wherever it is, and now and then that leaves glibc's locale
// lock taken, which hangs the scan itself or the process's next printer set-up. Neither
// is this program's, and in a child it costs a retry, not the test run.
ChildScan scanInChild(const QString& path, const QMap<QString, QVariant>& options, int timeoutMs) {
  int fds[2];
  if (::pipe(fds) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    QString error;
    const int result = scan::acquireToFile(path, &error, "test:0", options);
    const QByteArray text = error.toUtf8();
    [[maybe_unused]] const ssize_t n = ::write(fds[1], text.constData(), size_t(text.size()));
    ::_exit(result == 0 ? 0 : 1);
  }
  ::close(fds[1]);
  ChildScan out;
  QElapsedTimer clock;
  clock.start();
  int status = 0;
  pid_t done = 0;
  while ((done = ::waitpid(pid, &status, WNOHANG)) == 0 && clock.elapsed() < timeoutMs) ::usleep(10 * 1000);
  if (done == 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  } else if (WIFEXITED(status)) {
    out.finished = true;
    out.result = WEXITSTATUS(status);
    QByteArray text(4096, '\0');
    const ssize_t n = ::read(fds[0], text.data(), size_t(text.size()));
    out.error = QString::fromUtf8(text.left(n > 0 ? n : 0));
  }
  ::close(fds[0]);
  return out;
}
}  // namespace

TEST(Scanner, AFailureMidPageGivesNonZeroAndLeavesNoFile) {
  // The sanitizer run would report the backend's lost 64 KB buffer; the normal run checks this.
  if (VEXA_SANITIZED) GTEST_SKIP() << "SANE's test backend leaks when a scan fails mid-page";
  SaneConfig config("test");
  const QString bmp = config.dir.filePath("scan.bmp");
  // A small page at a low resolution: the reading thread has written all of it before it
  // is cancelled, which is when the backend hangs least.
  const QMap<QString, QVariant> options = {
      {"read-return-value", "SANE_STATUS_IO_ERROR"}, {"resolution", 50}, {"br-x", 20}, {"br-y", 20}};
  constexpr int kTries = 5;
  int hung = 0;
  ChildScan scan;
  while (!scan.finished && hung < kTries) {
    scan = scanInChild(bmp, options, 20000 * testsupport::kTimeScale);
    if (!scan.finished) ++hung;
  }
  ASSERT_TRUE(scan.finished) << "SANE's test backend hung in all " << kTries << " tries";
  EXPECT_NE(scan.result, 0);
  EXPECT_EQ(scan.error, "The scan failed: Error during device I/O");
  EXPECT_FALSE(QFile::exists(bmp));
  if (hung > 0) std::cerr << "SANE's test backend hung " << hung << " time(s) before the scan failed as asked\n";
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
    EXPECT_NEAR(QImage(workPath).dotsPerMeterX() * 0.0254, 150, 0.1);  // stored as scanned
    EXPECT_FALSE(QFile::exists(TempFolderPath() + "scan.bmp"));
  }
  EXPECT_FALSE(library::scanIntoLibrary(record));
  EXPECT_EQ(boxes.texts().last(), "No scanner is attached to this computer.\nNothing was added to the library.");
  EXPECT_EQ(boxes.calls().back().title, " Scan");
  EXPECT_EQ(library::nextNumber(record), 2);
}
