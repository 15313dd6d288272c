#pragma once
// Writing a file whole or not at all. Every file the programs write (documents, the
// letterhead, lists, settings, users, printouts, backups) goes through here, so that a
// full disk, a read-only disk or a folder the user may not write to never leaves a cut
// file where a good one was, and never passes for a success: the caller hears which
// file failed and why, in words a clerk understands ("The disk is full.").

#include <QByteArray>
#include <QString>

namespace files {

// Why a file operation failed (an errno value), as a sentence: "The disk is full.",
// "The disk is read-only.", "Permission is denied." ...
QString reasonText(int error);

// A file replaced in one step. The bytes go to a new file beside the target; only when
// every byte has reached the disk does it take the target's name (a link is followed
// and its target replaced, keeping that file's permissions). Until then, and after any
// failure, the file that was there is untouched and the new one is gone.
class AtomicFile {
 public:
  explicit AtomicFile(const QString& path);
  ~AtomicFile();  // an uncommitted file is discarded
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  bool open();
  // False from the first failure on; later writes and commit() then do nothing.
  bool write(const char* data, qint64 size);
  bool write(const QByteArray& bytes) { return write(bytes.constData(), bytes.size()); }
  bool commit();
  void discard();

  // For a writer that opens files by name and cannot say whether its writes reached the
  // disk (a printer): the new file it fills before commit() ("" until open()). The
  // caller checks what that writer left there and, finding `missing` bytes short, calls
  // failShort: the disk is asked for that room again and the file fails with the disk's
  // own reason ("The disk is full."). Always false.
  QString tempPath() const { return m_temp; }
  bool failShort(qint64 missing);

  int error() const { return m_error; }  // the errno of the first failure, 0 when none
  // The reason and what became of the file: "The disk is full. The file there before
  // is kept as it was." ("" when nothing failed).
  QString errorText() const;
  QString path() const { return m_path; }

 private:
  bool fail(int error);

  QString m_path;    // as the caller named it
  QString m_target;  // links followed
  QString m_temp;
  int m_fd = -1;
  int m_error = 0;
  bool m_existed = false;
  bool m_committed = false;
};

// Writes `bytes` as the whole content of `path` through an AtomicFile. False with the
// reason (AtomicFile::errorText) in `why` when anything failed.
bool writeFile(const QString& path, const QByteArray& bytes, QString* why = nullptr);

// Adds `bytes` to the end of `path` (made when missing): a log. An addition that fails
// part-way is cut off again, so the file ends where it ended before.
bool appendFile(const QString& path, const QByteArray& bytes, QString* why = nullptr);

// Copies `from` to `to` through an AtomicFile (the reason names the file that could
// not be read when the fault is on the reading side). On failure errno holds the cause.
bool copyFile(const QString& from, const QString& to, QString* why = nullptr);

// For tests, a disk that fills up: once `afterBytes` more bytes have been written
// through here, every write fails with `error` (ENOSPC: the disk is full) until this is
// called with error 0.
void failWritesAfter(qint64 afterBytes, int error);

}  // namespace files
