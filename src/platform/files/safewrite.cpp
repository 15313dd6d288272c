#include "platform/files/safewrite.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files {

namespace {

// The test fault: bytes still allowed before writes fail (-1: no fault).
std::atomic<qint64> g_faultBudget{-1};
std::atomic<int> g_faultError{0};

QByteArray encoded(const QString& path) { return QFile::encodeName(path); }

// The file a write reaches: links followed, also one pointing at a file not made yet.
QString followLinks(const QString& path) {
  QString p = QFileInfo(path).absoluteFilePath();
  for (int depth = 0; depth < 16; ++depth) {
    const QFileInfo fi(p);
    if (!fi.isSymLink()) break;
    p = fi.symLinkTarget();
  }
  return p;
}

// One write(2) loop. With a test fault armed, the bytes past the budget fail as a full
// disk would: what fits is written, then the error.
int writeAll(int fd, const char* data, qint64 size) {
  qint64 allowed = size;
  int planted = 0;
  if (const qint64 budget = g_faultBudget.load(); budget >= 0) {
    allowed = std::min(size, budget);
    g_faultBudget = budget - allowed;
    if (allowed < size) planted = g_faultError.load();
  }
  while (allowed > 0) {
    const ssize_t n = ::write(fd, data, size_t(allowed));
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno ? errno : EIO;
    }
    if (n == 0) return ENOSPC;
    data += n;
    allowed -= n;
  }
  return planted;
}

int closeChecked(int fd) {
  if (::close(fd) == 0) return 0;
  return errno == EINTR ? 0 : errno;  // after EINTR the descriptor is gone on Linux
}

}  // namespace

QString reasonText(int error) {
  switch (error) {
    case 0: return QString();
    case ENOSPC: return QStringLiteral("The disk is full.");
    case EDQUOT: return QStringLiteral("The disk quota is used up.");
    case EROFS: return QStringLiteral("The disk is read-only.");
    case EACCES:
    case EPERM: return QStringLiteral("Permission is denied.");
    case ENOENT: return QStringLiteral("The folder does not exist.");
    case ENOTDIR: return QStringLiteral("A part of the path is not a folder.");
    case EISDIR: return QStringLiteral("It is a folder.");
    case EIO: return QStringLiteral("The disk reported an input/output error.");
    case ENAMETOOLONG: return QStringLiteral("The name is too long.");
    case EFBIG: return QStringLiteral("The file is too large for the disk.");
    case ETXTBSY: return QStringLiteral("The file is in use by a running program.");
    default: return QString::fromLocal8Bit(std::strerror(error)) + QLatin1Char('.');
  }
}

AtomicFile::AtomicFile(const QString& path) : m_path(path) {}

AtomicFile::~AtomicFile() {
  if (!m_committed) discard();
}

bool AtomicFile::fail(int error) {
  if (!m_error) m_error = error ? error : EIO;
  discard();
  return false;
}

void AtomicFile::discard() {
  if (m_fd >= 0) {
    ::close(m_fd);
    m_fd = -1;
  }
  if (!m_temp.isEmpty()) {
    ::unlink(encoded(m_temp).constData());
    m_temp.clear();
  }
}

bool AtomicFile::open() {
  discard();
  m_error = 0;
  m_committed = false;
  m_target = followLinks(m_path);
  struct stat old {};
  m_existed = ::stat(encoded(m_target).constData(), &old) == 0;
  if (m_existed && S_ISDIR(old.st_mode)) return fail(EISDIR);
  const QFileInfo target(m_target);
  for (int attempt = 0; attempt < 100; ++attempt) {
    const QString temp = target.absolutePath() + QStringLiteral("/.") + target.fileName() + QLatin1Char('.') +
                         QString::number(QRandomGenerator::global()->generate(), 36) + QStringLiteral(".tmp");
    const int fd = ::open(encoded(temp).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      m_fd = fd;
      m_temp = temp;
      break;
    }
    if (errno != EEXIST) return fail(errno);
  }
  if (m_fd < 0) return fail(EEXIST);
  if (m_existed) {
    // The replacement keeps what the old file had: who may read it, and its owner
    // where we may set that.
    (void)::fchmod(m_fd, old.st_mode & 07777);
    (void)!::fchown(m_fd, old.st_uid, old.st_gid);
  }
  return true;
}

bool AtomicFile::write(const char* data, qint64 size) {
  if (m_fd < 0) return m_error ? false : fail(EBADF);
  if (const int e = writeAll(m_fd, data, size)) return fail(e);
  return true;
}

bool AtomicFile::failShort(qint64 missing) {
  if (m_fd < 0) return m_error ? false : fail(EBADF);
  // What the other writer lost is written again at the end (the file is thrown away
  // anyway): the disk says now what it told that writer then. A disk that takes it all
  // this time gave its error to that writer alone.
  int e = ::lseek(m_fd, 0, SEEK_END) < 0 ? errno : 0;
  const QByteArray room(int(std::min<qint64>(std::max<qint64>(missing, 1), 1 << 20)), '\0');
  for (qint64 left = std::max<qint64>(missing, 1); !e && left > 0; left -= room.size())
    e = writeAll(m_fd, room.constData(), std::min<qint64>(left, room.size()));
  if (!e && ::fsync(m_fd) != 0) e = errno;
  return fail(e ? e : EIO);
}

bool AtomicFile::commit() {
  if (m_fd < 0) return m_error ? false : fail(EBADF);
  // A disk that delays allocation reports a full disk only here.
  if (::fsync(m_fd) != 0) return fail(errno);
  const int fd = m_fd;
  m_fd = -1;
  if (const int e = closeChecked(fd)) return fail(e);
  if (::rename(encoded(m_temp).constData(), encoded(m_target).constData()) != 0) return fail(errno);
  m_temp.clear();
  m_committed = true;
  // The new name itself reaches the disk with the folder.
  const int dir = ::open(encoded(QFileInfo(m_target).absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir >= 0) {
    (void)::fsync(dir);
    ::close(dir);
  }
  return true;
}

QString AtomicFile::errorText() const {
  if (!m_error) return QString();
  return reasonText(m_error) + (m_existed ? QStringLiteral(" The file there before is kept as it was.")
                                          : QStringLiteral(" Nothing was written."));
}

bool writeFile(const QString& path, const QByteArray& bytes, QString* why) {
  AtomicFile file(path);
  if (file.open() && file.write(bytes) && file.commit()) return true;
  if (why) *why = file.errorText();
  return false;
}

bool appendFile(const QString& path, const QByteArray& bytes, QString* why) {
  const QByteArray name = encoded(path);
  const int fd = ::open(name.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (why) *why = reasonText(errno) + QStringLiteral(" Nothing was written.");
    return false;
  }
  struct stat before {};
  int e = ::fstat(fd, &before) == 0 ? 0 : errno;
  if (!e) e = writeAll(fd, bytes.constData(), bytes.size());
  if (!e && ::fsync(fd) != 0) e = errno;
  if (e) (void)!::ftruncate(fd, before.st_size);  // the file ends where it ended
  if (const int c = closeChecked(fd); !e && c) e = c;
  if (!e) return true;
  if (why) *why = reasonText(e) + QStringLiteral(" The file is kept as it was.");
  return false;
}

bool copyFile(const QString& from, const QString& to, QString* why) {
  // On failure errno is left naming the cause, for callers that report it themselves.
  const auto unreadable = [&] {
    if (!errno) errno = EIO;
    if (why) *why = QStringLiteral("%1 cannot be read: %2").arg(from, reasonText(errno));
    return false;
  };
  const auto unwritten = [&](const AtomicFile& out) {
    errno = out.error() ? out.error() : EIO;
    if (why) *why = out.errorText();
    return false;
  };
  QFile in(from);
  errno = 0;
  if (!in.open(QIODevice::ReadOnly)) return unreadable();
  AtomicFile out(to);
  if (!out.open()) return unwritten(out);
  QByteArray chunk(1 << 20, Qt::Uninitialized);
  for (;;) {
    errno = 0;
    const qint64 n = in.read(chunk.data(), chunk.size());
    if (n < 0) return unreadable();
    if (n == 0) break;
    if (!out.write(chunk.constData(), n)) break;
  }
  if (out.commit()) return true;
  return unwritten(out);
}

void failWritesAfter(qint64 afterBytes, int error) {
  g_faultError = error;
  g_faultBudget = error ? std::max<qint64>(afterBytes, 0) : -1;
}

}  // namespace files
