// Files written whole or not at all: a full disk, a read-only disk and a refused write
// leave the file that was there byte for byte, leave no stray file, and say why.

#include "platform/files/safewrite.h"
#include "support/tinydisk.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

namespace {

struct FaultOff {
  ~FaultOff() { files::failWritesAfter(0, 0); }
};

}  // namespace

TEST(SafeWrite, AFailedWriteKeepsTheOldFileAndSaysWhy) {
  QTemporaryDir dir;
  const QString path = dir.filePath("minutes.rtf");
  const QByteArray old = "{\\rtf1 the minutes of March}";
  const QByteArray longer(200000, 'x');
  struct Case {
    qint64 after;
    int error;
    const char* reason;
  };
  const Case cases[] = {
      {0, ENOSPC, "The disk is full."},
      {4096, ENOSPC, "The disk is full."},
      {65536, ENOSPC, "The disk is full."},
      {100, EROFS, "The disk is read-only."},
      {100, EACCES, "Permission is denied."},
      {100, EDQUOT, "The disk quota is used up."},
      {100, EIO, "The disk reported an input/output error."},
  };
  FaultOff off;
  for (const Case& c : cases) {
    testsupport::putFile(path, old);
    files::failWritesAfter(c.after, c.error);
    QString why;
    EXPECT_FALSE(files::writeFile(path, longer, &why)) << c.after;
    files::failWritesAfter(0, 0);
    EXPECT_EQ(testsupport::fileBytes(path), old) << c.after;
    EXPECT_EQ(why, QString(c.reason) + " The file there before is kept as it was.");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"minutes.rtf"}) << c.reason;
  }
  // A new file that cannot be written is not left behind cut short.
  const QString fresh = dir.filePath("new.rtf");
  files::failWritesAfter(10, ENOSPC);
  QString why;
  EXPECT_FALSE(files::writeFile(fresh, longer, &why));
  files::failWritesAfter(0, 0);
  EXPECT_FALSE(QFile::exists(fresh));
  EXPECT_EQ(why, "The disk is full. Nothing was written.");

  // And without a fault the whole file arrives.
  EXPECT_TRUE(files::writeFile(path, longer, &why));
  EXPECT_EQ(testsupport::fileBytes(path), longer);
}

TEST(SafeWrite, ALinkIsFollowedAndTheFilesPermissionsKept) {
  QTemporaryDir dir;
  const QString real = dir.filePath("real.txt");
  const QString link = dir.filePath("link.txt");
  testsupport::putFile(real, "old");
  ASSERT_EQ(::chmod(QFile::encodeName(real).constData(), 0640), 0);
  ASSERT_TRUE(QFile::link(real, link));
  EXPECT_TRUE(files::writeFile(link, "new"));
  EXPECT_TRUE(QFileInfo(link).isSymLink());
  EXPECT_EQ(testsupport::fileBytes(real), "new");
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(SafeWrite, AnAdditionThatFailsIsTakenOffAgain) {
  QTemporaryDir dir;
  const QString log = dir.filePath("changed.txt");
  testsupport::putFile(log, "line 1\r\n");
  FaultOff off;
  files::failWritesAfter(3, ENOSPC);
  QString why;
  EXPECT_FALSE(files::appendFile(log, "line 2\r\n", &why));
  files::failWritesAfter(0, 0);
  EXPECT_EQ(testsupport::fileBytes(log), "line 1\r\n");
  EXPECT_EQ(why, "The disk is full. The file is kept as it was.");
  EXPECT_TRUE(files::appendFile(log, "line 2\r\n"));
  EXPECT_EQ(testsupport::fileBytes(log), "line 1\r\nline 2\r\n");
  // /dev/full is a real disk that is always full.
  EXPECT_FALSE(files::appendFile("/dev/full", "x", &why));
  EXPECT_EQ(why, "The disk is full. The file is kept as it was.");
}

TEST(SafeWrite, ACopyThatFailsLeavesTheEarlierCopy) {
  QTemporaryDir dir;
  const QString from = dir.filePath("from.bin"), to = dir.filePath("to.bin");
  testsupport::putFile(from, QByteArray(3 << 20, 'n'));
  testsupport::putFile(to, "earlier copy");
  FaultOff off;
  files::failWritesAfter(1 << 20, ENOSPC);
  QString why;
  EXPECT_FALSE(files::copyFile(from, to, &why));
  files::failWritesAfter(0, 0);
  EXPECT_EQ(testsupport::fileBytes(to), "earlier copy");
  EXPECT_EQ(why, "The disk is full. The file there before is kept as it was.");
  EXPECT_TRUE(files::copyFile(from, to));
  EXPECT_EQ(testsupport::fileBytes(to), testsupport::fileBytes(from));
}

// A real disk that fills up: a small tmpfs (where this machine lets the test mount one).
TEST(SafeWrite, ARealFullDiskKeepsTheOldFile) {
  testsupport::TinyDisk disk(64 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << disk.whyNot().toStdString();
  const QString path = disk.path() + "/minutes.rtf";
  const QByteArray old = "{\\rtf1 the minutes of March}";
  testsupport::putFile(path, old);
  for (const qint64 free : {0, 4096, 16384}) {
    ASSERT_TRUE(disk.leaveFree(free)) << free;
    QString why;
    EXPECT_FALSE(files::writeFile(path, QByteArray(80 * 1024, 'y'), &why)) << free;
    EXPECT_EQ(testsupport::fileBytes(path), old) << free;
    EXPECT_EQ(why, "The disk is full. The file there before is kept as it was.") << free;
  }
  ASSERT_TRUE(disk.leaveFree(48 * 1024));
  EXPECT_TRUE(files::writeFile(path, QByteArray(8 * 1024, 'z')));
  EXPECT_EQ(testsupport::fileBytes(path), QByteArray(8 * 1024, 'z'));
}

// A writer of its own (a printer) fills the new file; what it lost is asked of the disk
// again, and the disk's answer is the reason. The old file stays either way.
TEST(SafeWrite, AShortFileFromAnotherWriterFailsWithTheDisksReason) {
  QTemporaryDir dir;
  const QString path = dir.filePath("letters.pdf");
  testsupport::putFile(path, "the letters of March");
  FaultOff off;
  for (const bool full : {true, false}) {
    files::AtomicFile file(path);
    ASSERT_TRUE(file.open());
    testsupport::putFile(file.tempPath(), "the letters of Ap");
    if (full) files::failWritesAfter(0, ENOSPC);
    EXPECT_FALSE(file.failShort(4096));
    files::failWritesAfter(0, 0);
    EXPECT_EQ(file.errorText(),
              full ? "The disk is full. The file there before is kept as it was."
                   : "The disk reported an input/output error. The file there before is kept as it was.");
    EXPECT_FALSE(file.commit());
    EXPECT_EQ(testsupport::fileBytes(path), "the letters of March");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"letters.pdf"});
  }
}
