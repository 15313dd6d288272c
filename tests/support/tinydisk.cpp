/*
 * Makes full-disk conditions real for a test in two ways: TinyDisk mounts a tmpfs over its
 * temporary folder and can fill it, while FileSizeLimit lowers the file size limit of the process.
 * Both undo their change when destroyed. A mount that fails leaves its reason in m_whyNot instead
 * of failing the test, and leaveFree() then returns false.
 */
#include "support/tinydisk.h"

#include <QFile>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <csignal>
#include <sched.h>
#include <sys/resource.h>
#include <sys/mount.h>
#include <unistd.h>

namespace testsupport {

QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void putFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

namespace {
QString errorText(const char* what) {
  return QString::fromLatin1(what) + ": " + QString::fromLocal8Bit(std::strerror(errno));
}

// Once per process: the test's thread gets a mount namespace of its own, so a mount
// there neither shows nor stays outside.
bool privateMounts(QString* why) {
  static int state = 0;  // 0 not tried, 1 done, -1 refused
  static QString refused;
  if (state == 0) {
    // A new namespace starts as a copy whose mounts may still be shared with the old one. The
    // recursive MS_PRIVATE step below cuts that link; without it the tmpfs could show up outside.
    if (::unshare(CLONE_NEWNS) != 0) {
      refused = errorText("no mount namespace of its own (unshare)");
      state = -1;
    } else if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
      refused = errorText("mounts cannot be made private");
      state = -1;
    } else {
      state = 1;
    }
  }
  if (state < 0) *why = refused;
  return state > 0;
}
}  // namespace

TinyDisk::TinyDisk(qint64 bytes) {
  if (!m_dir.isValid()) {
    m_whyNot = "no temporary folder";
    return;
  }
  if (!privateMounts(&m_whyNot)) return;
  const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0777";
  if (::mount("tmpfs", QFile::encodeName(m_dir.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
              options.constData()) != 0) {
    m_whyNot = errorText("a tmpfs cannot be mounted");
    return;
  }
  m_mounted = true;
}

TinyDisk::~TinyDisk() {
  // MNT_DETACH takes the mount away even while a file on it is open. It must happen before m_dir
  // removes the folder, which is the mount point.
  if (m_mounted) ::umount2(QFile::encodeName(m_dir.path()).constData(), MNT_DETACH);
}

bool TinyDisk::leaveFree(qint64 bytes) {
  if (!m_mounted) return false;
  const QByteArray filler = QFile::encodeName(m_dir.path() + "/.filler");
  const int fd = ::open(filler.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  if (fd < 0) return false;
  const QByteArray block(4096, '\0');
  qint64 size = 0;
  for (;;) {
    const ssize_t n = ::write(fd, block.constData(), size_t(block.size()));
    if (n <= 0) break;
    size += n;
  }
  // errno is read first, before ftruncate() can change it. With 1048576 bytes written and 10000
  // wanted, the filler shrinks to 1038576; tmpfs frees whole pages, hence "about".
  const bool ok = errno == ENOSPC && ::ftruncate(fd, std::max<qint64>(0, size - bytes)) == 0;
  ::close(fd);
  return ok;
}

FileSizeLimit::FileSizeLimit(qint64 bytes) {
  // The signal the kernel sends with the refusal would end the test.
  m_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0) m_before = limit.rlim_cur == RLIM_INFINITY ? -1 : qint64(limit.rlim_cur);
  // Only the soft limit moves; the hard one stays, so the destructor can raise the soft one again
  // without privileges.
  limit.rlim_cur = rlim_t(bytes);
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

FileSizeLimit::~FileSizeLimit() {
  rlimit limit{};
  ::getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = m_before < 0 ? limit.rlim_max : rlim_t(m_before);
  ::setrlimit(RLIMIT_FSIZE, &limit);
  std::signal(SIGXFSZ, m_handler);
}

}  // namespace testsupport
