// The library format: names, numbering, lookup and adding a file.

#include "common/mainfrm.h"
#include "documents/Library.h"
#include "support/support.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace testsupport;

namespace {

// Creates the parent folders first, so a test can name a file in a folder that is not there yet.
// WriteOnly truncates, so a file of that name is replaced. The assert returns only from this
// helper; the calling test goes on with its failure recorded.
void touch(const QString& path, const QByteArray& content = "x") {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(content);
}

// Members are built in the order they stand, so the temporary folders exist before
// library::folderPath is asked for pics, and they go last.
struct Library : ::testing::Test {
  TempFolders folders;
  QString pics = library::folderPath("pics");
  // Only the key varies: code "01", key "24-17" and number 1 make the file name "0124-17~1.jpg".
  library::Record record(const QString& key) const { return {pics, "01", key}; }
  QString name(const QString& path) const { return QFileInfo(path).fileName(); }
};

}  // namespace

TEST_F(Library, CodeTableGivesEachWindowItsCodeAndDocumentsFolder) {
  const struct {
    const char* window;
    int code;
    const char* library;
    const char* docs;
  } cases[] = {{"ZPermits", kCaseWindow, "01", "docs"},    {"feesfrm", kFeesWindow, "03", "docs"},
               {"bondsfrm", kBondsWindow, "03", "docs"},   {"meetingsfrm", kMeetingsWindow, "04", "mins"},
               {"Agencyfrm", kAgencyWindow, "05", "docs"}, {"actionfrm", kActionsWindow, "08", "mins"},
               {"mapsfrm", kMapsWindow, "09", "docs"},     {"issuesfrm", kIssuesWindow, "12", "docs"},
               {"SEQRAfrm", kSeqraWindow, "13", "docs"},   {"wetlfrm", kWetlandsWindow, "13", "docs"},
               {"adjfrm", kAdjacentWindow, "14", "docs"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window);
    const auto* row = library::windowByName(c.window);
    ASSERT_NE(row, nullptr);
    // Compares pointers: both lookups must give the very same row of the table, not an equal copy.
    EXPECT_EQ(library::windowByCode(c.code), row);
    EXPECT_STREQ(row->code, c.library);
    EXPECT_EQ(library::folderName(*row, true), c.docs);
    EXPECT_EQ(library::folderName(*row, false), "pics");
  }
  // A window without a library gives a null row, so callers must test the result before using it.
  EXPECT_EQ(library::windowByName("scheduler"), nullptr);
  EXPECT_EQ(library::folderPath("docs"), dataFolder + "/docs");
}

TEST_F(Library, AddNumbersAfterTheHighestAndKeepsTheSourceExtension) {
  for (int n = 1; n <= 3; ++n) touch(pics + QString("/0124-17~%1.jpg").arg(n));
  touch(pics + "/0124-1~1.jpg");  // case 24-1 is counted apart
  touch(pics + "/0124-1~7.jpg");
  const QString source = folders.path("scans/site.plan.JPG");
  touch(source, "picture");
  const auto added = library::add(record("24-17"), source);
  ASSERT_FALSE(added.error.failed()) << added.error.message.toStdString();
  // The extension starts at the last dot and keeps its letter case: "site.plan.JPG" gives ".JPG".
  EXPECT_EQ(added.path, pics + "/0124-17~4.JPG");
  EXPECT_EQ(added.number, 4);
  EXPECT_EQ(TempFolders::readAll(added.path), "picture");
  // Key 24-1 begins like 24-17 but has its own count: its highest file is ~7, so 8 follows, while
  // 24-17 went from 3 to 4.
  EXPECT_EQ(library::nextNumber(record("24-1")), 8);
  // Nothing but the new file appeared: no temporary copy is left behind.
  EXPECT_EQ(QDir(pics).entryList(QDir::Files | QDir::Hidden).size(), 6);

  // A name without an extension ends in ".".
  const QString bare = folders.path("scans/README");
  touch(bare);
  EXPECT_EQ(name(library::add(record("24-17"), bare).path), "0124-17~5.");
}

TEST_F(Library, NumberingAfterAnEraseNeverReusesAnExistingNumber) {
  touch(pics + "/0124-17~1.jpg");
  touch(pics + "/0124-17~3.png");
  // One more than the highest number present, so the free 2 between 1 and 3 is not filled.
  EXPECT_EQ(library::nextNumber(record("24-17")), 4);
  QFile::remove(pics + "/0124-17~3.png");
  // The number comes from the files that are there, not from a stored counter: with ~3 gone the
  // highest is 1, and 2 follows.
  EXPECT_EQ(library::nextNumber(record("24-17")), 2);
  EXPECT_EQ(library::nextNumber(record("99-1")), 1);
}

TEST_F(Library, LookupMatchesTheNumberExactlyAndTakesTheFirstName) {
  touch(pics + "/0124-17~10.jpg");
  touch(pics + "/0124-17~01.jpg");
  EXPECT_EQ(library::lookup(record("24-17"), 1), "");  // never ~10 nor ~01 for ~1
  touch(pics + "/0124-17~2.tif");
  touch(pics + "/0124-17~2.Bmp");
  touch(pics + "/0124-17~2.png");
  // Three files share number 2. The .tif was made first, but .Bmp comes first by name, and that
  // decides.
  EXPECT_EQ(name(library::lookup(record("24-17"), 2)), "0124-17~2.Bmp");
  EXPECT_EQ(name(library::lookup(record("24-17"), 10)), "0124-17~10.jpg");
  // Letter case does not matter, as on the workstations the libraries come from.
  touch(pics + "/01AB-3~1.pdf");
  EXPECT_EQ(name(library::lookup(record("ab-3"), 1)), "01AB-3~1.pdf");
  // A folder with a library name is no library file.
  QDir().mkpath(pics + "/0124-17~3.jpg");
  EXPECT_EQ(library::lookup(record("24-17"), 3), "");
  EXPECT_EQ(library::lookup(record("24-17"), 9), "");
}

TEST_F(Library, UnsafeKeysAreRefusedAndNothingIsReadOrWritten) {
  touch(pics + "/0124-17~1.jpg");
  const QString source = folders.path("a.jpg");
  touch(source);
  // Folder separators, the parent folder, wildcards, other characters reserved in file names, and
  // a control character.
  for (const char* key : {"24/17", "..", "24*", "a:b", "24?", "a\\b", "a\"b", "a<b", "a|b", "a\tb", "../x"}) {
    SCOPED_TRACE(key);
    const QString refusal = library::keyRefusal(key);
    EXPECT_TRUE(refusal.startsWith(QString("The record key \"%1\" cannot be used in a library file name").arg(key)));
    library::Error error;
    // An empty path alone could also mean that no such file exists; the filled error tells a
    // refused key from a missing file.
    EXPECT_EQ(library::lookup(record(key), 1, &error), "");
    EXPECT_EQ(error.message, refusal);
    const auto added = library::add(record(key), source);
    EXPECT_EQ(added.error.message, refusal);
    EXPECT_EQ(added.path, "");
  }
  EXPECT_EQ(QDir(pics).entryList(QDir::Files).size(), 1);
  // An empty refusal means the key can be used: blanks, accented letters and a dot inside it are
  // accepted.
  EXPECT_EQ(library::keyRefusal("24-17 é.b"), "");
}

TEST_F(Library, AddNeverOverwritesAndMakesAMissingFolder) {
  const QString source = folders.path("new.jpg");
  touch(source, "new");
  // A name the numbering does not count still holds a name that is in the way.
  QDir().mkpath(pics + "/0124-17~1.jpg");
  // Numbering skips the folder called 0124-17~1.jpg and would offer 1, so add has to notice the
  // taken name and move on to 2.
  const auto first = library::add(record("24-17"), source);
  ASSERT_FALSE(first.error.failed()) << first.error.message.toStdString();
  EXPECT_EQ(name(first.path), "0124-17~2.jpg");

  // The documents folder did not exist.
  const library::Record docs{library::folderPath("mins"), "13", "SEQ 5 ЖИ"};
  const QString odd = folders.path("plan ünd Ж.pdf");
  touch(odd, "%PDF");
  const auto added = library::add(docs, odd);
  ASSERT_FALSE(added.error.failed()) << added.error.message.toStdString();
  EXPECT_EQ(added.path, dataFolder + "/mins/13SEQ 5 ЖИ~1.pdf");
  EXPECT_EQ(library::lookup(docs, 1), added.path);
}

TEST_F(Library, FailuresAreReportedAndNothingIsLost) {
  const QString source = folders.path("a.jpg");
  touch(source, "keep");
  // A file where the folder should be.
  touch(pics, "not a folder");
  // The folder cannot be made while a plain file has its name; add must report this and leave that
  // file as it was.
  auto added = library::add(record("24-17"), source);
  EXPECT_TRUE(added.error.message.contains("a file of that name is in the way")) << added.error.message.toStdString();
  EXPECT_EQ(TempFolders::readAll(pics), "not a folder");
  // Clears the way, so that the next failure can come only from the missing source.
  QFile::remove(pics);

  // A missing source.
  added = library::add(record("24-17"), folders.path("gone.jpg"));
  EXPECT_TRUE(added.error.message.contains("cannot be read")) << added.error.message.toStdString();

  EXPECT_EQ(TempFolders::readAll(source), "keep");
}

TEST_F(Library, AnUnreadableFolderIsReportedAndNothingIsLost) {
  // Permission bits do not stop the superuser, so the folder would stay readable and the expected
  // errors would not come.
  if (::geteuid() == 0) GTEST_SKIP() << "the superuser reads a folder whatever its permissions";
  const QString source = folders.path("a.jpg");
  touch(source, "keep");
  touch(pics + "/0124-17~1.jpg");
  // Without read permission the names cannot be listed, though files can still be created. An add
  // that took the failed listing for an empty folder would start again at 1, where a file already
  // lies.
  QFile::setPermissions(pics, QFile::WriteOwner | QFile::ExeOwner);
  library::Error error;
  EXPECT_EQ(library::lookup(record("24-17"), 1, &error), "");
  EXPECT_TRUE(error.message.startsWith("The library folder")) << error.message.toStdString();
  const auto added = library::add(record("24-17"), source);
  EXPECT_TRUE(added.error.failed());
  // Put back before the fixture goes, since a folder must be listed to be emptied.
  QFile::setPermissions(pics, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_EQ(TempFolders::readAll(pics + "/0124-17~1.jpg"), "x");
  EXPECT_EQ(TempFolders::readAll(source), "keep");
}

// A large folder's names are kept between lookups while it is unchanged; every change
// of the folder is seen at the next lookup.
TEST_F(Library, ALargeSettledFolderIsIndexedAndEveryChangeIsSeen) {
  QDir().mkpath(pics);
  // 25 keys with 100 files each, 2500 names, make the folder large.
  for (int c = 1; c <= 25; ++c)
    for (int n = 1; n <= 100; ++n) touch(QString("%1/0199-%2~%3.jpg").arg(pics).arg(c).arg(n));
  touch(pics + "/0124-17~1.jpg");
  touch(pics + "/0124-17~10.jpg");
  // Sets the folder's modification time a minute back, so that it looks unchanged for a while.
  // Creating or removing a file sets it to now again, hence a new call after a change that should
  // count as settled.
  const auto settle = [this] {
    const timespec past[2] = {{time(nullptr) - 60, 0}, {time(nullptr) - 60, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(pics).constData(), past, 0), 0);
  };
  settle();
  EXPECT_EQ(name(library::lookup(record("24-17"), 1)), "0124-17~1.jpg");
  EXPECT_EQ(library::nextNumber(record("24-17")), 11);
  EXPECT_EQ(library::nextNumber(record("99-7")), 101);
  // "99-" is the beginning of all 2500 names but the key of none, so its numbering starts at 1.
  EXPECT_EQ(library::nextNumber(record("99-")), 1);

  const library::Added added = library::add(record("24-17"), pics + "/0199-1~1.jpg");
  EXPECT_EQ(added.number, 11);
  // Two calls within one second set the same modification time, so that time alone would not show
  // that ~11 was added in between.
  settle();
  EXPECT_EQ(name(library::lookup(record("24-17"), 11)), "0124-17~11.jpg");
  QFile::remove(pics + "/0124-17~1.jpg");
  // No settling between the removal and this lookup: a name kept from before must not be returned
  // for a file that is gone.
  EXPECT_EQ(library::lookup(record("24-17"), 1), "");
  settle();
  touch(pics + "/0124-17~2.JPG");  // from another workstation
  EXPECT_EQ(name(library::lookup(record("24-17"), 2)), "0124-17~2.JPG");
}
