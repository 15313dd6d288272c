#pragma once
// A small real disk for tests of full-disk behaviour: a tmpfs of a given size, mounted
// in a mount namespace of the test's own (so nothing outside the test sees it, and it
// goes when the test process ends). Needs the right to mount; where the machine does
// not give it, mounted() is false and whyNot() says why, for the test to skip.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace testsupport {

// The file's bytes, or "<missing>" when it cannot be read, so that a file that is gone
// never compares equal to an empty one.
QByteArray fileBytes(const QString& path);
// Writes `bytes` as the whole file; a failure fails the test.
void putFile(const QString& path, const QByteArray& bytes);

class TinyDisk {
 public:
  explicit TinyDisk(qint64 bytes);
  ~TinyDisk();
  TinyDisk(const TinyDisk&) = delete;
  TinyDisk& operator=(const TinyDisk&) = delete;

  bool mounted() const { return m_mounted; }
  QString whyNot() const { return m_whyNot; }
  QString path() const { return m_dir.path(); }
  // Fills the disk with a file of its own until about `bytes` are left free.
  bool leaveFree(qint64 bytes);

 private:
  QTemporaryDir m_dir;
  bool m_mounted = false;
  QString m_whyNot;
};

// Where no small disk can be mounted, the kernel still refuses bytes: while this lives,
// every write that would make any file of the process longer than `bytes` fails
// (EFBIG: "The file is too large for the disk.").
class FileSizeLimit {
 public:
  explicit FileSizeLimit(qint64 bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  qint64 m_before = -1;  // the limit before (-1: none)
  void (*m_handler)(int) = nullptr;
};

}  // namespace testsupport
