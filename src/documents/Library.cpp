#include "documents/Library.h"

#include "common/mainfrm.h"
#include "common/msgbox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QTemporaryFile>
#include <algorithm>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <strings.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace library {

const std::vector<WindowLibrary>& windowTable() {
  // Fees and bonds share a code, as do the SEQRA and wetland windows: their files are
  // told apart by the record key alone.
  static const std::vector<WindowLibrary> table = {
      {"ZPermits", kCaseWindow, "01", "docs"},    {"feesfrm", kFeesWindow, "03", "docs"},
      {"bondsfrm", kBondsWindow, "03", "docs"},   {"meetingsfrm", kMeetingsWindow, "04", "mins"},
      {"Agencyfrm", kAgencyWindow, "05", "docs"}, {"actionfrm", kActionsWindow, "08", "mins"},
      {"mapsfrm", kMapsWindow, "09", "docs"},     {"issuesfrm", kIssuesWindow, "12", "docs"},
      {"SEQRAfrm", kSeqraWindow, "13", "docs"},   {"wetlfrm", kWetlandsWindow, "13", "docs"},
      {"adjfrm", kAdjacentWindow, "14", "docs"},
  };
  return table;
}

const WindowLibrary* windowByName(const QString& window) {
  for (const auto& row : windowTable())
    if (window == QLatin1String(row.window)) return &row;
  return nullptr;
}

const WindowLibrary* windowByCode(int windowCode) {
  for (const auto& row : windowTable())
    if (row.windowCode == windowCode) return &row;
  return nullptr;
}

QString folderName(const WindowLibrary& owner, bool documents) {
  return documents ? QString::fromLatin1(owner.docsFolder) : QStringLiteral("pics");
}

QString folderPath(const QString& folder) { return dataFolder + QLatin1Char('/') + folder; }

QString keyRefusal(const QString& key) {
  static const QString forbidden = QStringLiteral("/\\:*?\"<>|");
  bool bad = key.contains(QLatin1String(".."));
  for (const QChar c : key) bad = bad || forbidden.contains(c) || c.unicode() < 0x20 || c.unicode() == 0x7F;
  if (!bad) return {};
  return QStringLiteral(
             "The record key \"%1\" cannot be used in a library file name: it holds one of "
             "/ \\ : * ? \" < > |, \"..\" or a control character.\nNothing was read or written.")
      .arg(key);
}

namespace {

// The number in a name that begins with the stem ("<digits>."), or -1. The stem has
// been matched already; `rest` is what follows it.
int numberOf(QStringView rest) {
  qsizetype digits = 0;
  while (digits < rest.size() && rest[digits].isDigit() && rest[digits].unicode() < 128) ++digits;
  if (digits == 0 || digits > 9 || digits >= rest.size() || rest[digits] != QLatin1Char('.')) return -1;
  return rest.left(digits).toInt();
}

bool isRegularFile(int dirFd, const dirent* entry) {
  if (entry->d_type == DT_REG) return true;
  if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK) return false;
  struct stat st {};
  return fstatat(dirFd, entry->d_name, &st, 0) == 0 && S_ISREG(st.st_mode);
}

QString folderError(const QString& folder) {
  return QStringLiteral("The library folder %1 cannot be read (%2).")
      .arg(QDir::toNativeSeparators(folder), QString::fromLocal8Bit(std::strerror(errno)));
}

}  // namespace

namespace {

// The names of a large folder by record, kept while the folder is unchanged: stepping
// through one record's files then reads no directory. The index is trusted only when
// the folder had not changed for a while before it was read, so that a change in the
// same tick of the file system's clock (coarse on network shares) is never missed.
struct FolderIndex {
  dev_t device = 0;
  ino_t inode = 0;
  timespec modified{};
  QHash<QString, std::vector<std::pair<int, QString>>> byStem;  // case-folded stem
};
constexpr int kIndexMinimumFiles = 2000;      // smaller folders are read directly
constexpr qint64 kSettledNs = 3'000'000'000;  // coarser than any file system's clock

QMutex& indexLock() {
  static QMutex lock;
  return lock;
}
QHash<QString, FolderIndex>& indexes() {
  static QHash<QString, FolderIndex> all;
  return all;
}

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// The folder's index when it is current, building it when the folder is large and has
// settled; nullptr to read the folder directly.
const FolderIndex* currentIndex(const QString& folder) {
  struct stat st {};
  const QByteArray path = QFile::encodeName(folder);
  if (::stat(path.constData(), &st) != 0 || !S_ISDIR(st.st_mode)) return nullptr;
  auto it = indexes().find(folder);
  if (it != indexes().end() && it->device == st.st_dev && it->inode == st.st_ino && sameTime(it->modified, st.st_mtim))
    return &*it;
  if (it != indexes().end()) indexes().erase(it);
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const qint64 age = (qint64(now.tv_sec) - st.st_mtim.tv_sec) * 1'000'000'000 + (now.tv_nsec - st.st_mtim.tv_nsec);
  if (age < kSettledNs) return nullptr;
  DIR* dir = opendir(path.constData());
  if (!dir) return nullptr;
  FolderIndex index;
  index.device = st.st_dev;
  index.inode = st.st_ino;
  index.modified = st.st_mtim;
  int files = 0;
  while (const dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (name[0] == '.' || !std::strchr(name, '~')) continue;
    ++files;
    const QString text = QFile::decodeName(name);
    bool regular = false, checked = false;
    for (qsizetype tilde = text.indexOf(QLatin1Char('~')); tilde >= 0;
         tilde = text.indexOf(QLatin1Char('~'), tilde + 1)) {
      const int n = numberOf(QStringView(text).mid(tilde + 1));
      if (n < 0) continue;
      if (!checked) {
        regular = isRegularFile(dirfd(dir), entry);
        checked = true;
      }
      if (regular) index.byStem[text.left(tilde + 1).toCaseFolded()].emplace_back(n, text);
    }
  }
  closedir(dir);
  // The folder changed while it was read: read it directly this time.
  struct stat after {};
  if (::stat(path.constData(), &after) != 0 || !sameTime(after.st_mtim, st.st_mtim) || files < kIndexMinimumFiles)
    return nullptr;
  return &*indexes().insert(folder, std::move(index));
}

}  // namespace

Listing list(const Record& record) {
  Listing out;
  if (const QString refusal = keyRefusal(record.key); !refusal.isEmpty()) {
    out.error.message = refusal;
    return out;
  }
  {
    QMutexLocker locker(&indexLock());
    if (const FolderIndex* index = currentIndex(record.folder)) {
      const QString stem = record.stem();
      for (const auto& [n, name] : index->byStem.value(stem.toCaseFolded()))
        if (name.startsWith(stem, Qt::CaseInsensitive)) out.files.emplace_back(n, name);
      return out;
    }
  }
  // A plain directory walk: a QDir listing of a large library costs several times as
  // much, and names are compared literally, so no wildcard in a key widens the match.
  DIR* dir = opendir(QFile::encodeName(record.folder).constData());
  if (!dir) {
    if (errno != ENOENT) out.error.message = folderError(record.folder);
    return out;  // a missing folder is an empty library
  }
  const QString stem = record.stem();
  const QByteArray code = record.code.toLatin1();
  // A folder shared by thousands of records: names are first compared as bytes, which
  // for a stem of plain ASCII letters is the same test without decoding every name.
  const QByteArray asciiStem = QFile::encodeName(stem);
  bool stemIsAscii = true;
  for (const char c : asciiStem) stemIsAscii = stemIsAscii && (static_cast<unsigned char>(c) < 0x80);
  while (const dirent* entry = readdir(dir)) {
    const char* name = entry->d_name;
    if (std::strncmp(name, code.constData(), size_t(code.size())) != 0) continue;
    if (stemIsAscii && strncasecmp(name, asciiStem.constData(), size_t(asciiStem.size())) != 0) continue;
    const QString text = QFile::decodeName(name);
    if (!text.startsWith(stem, Qt::CaseInsensitive)) continue;
    const int n = numberOf(QStringView(text).mid(stem.size()));
    if (n < 0 || !isRegularFile(dirfd(dir), entry)) continue;
    out.files.emplace_back(n, text);
  }
  closedir(dir);
  return out;
}

int nextNumber(const Record& record, Error* error) {
  const Listing listing = list(record);
  if (error) *error = listing.error;
  int highest = 0;
  for (const auto& [n, name] : listing.files) highest = std::max(highest, n);
  return highest + 1;
}

QString lookup(const Record& record, int n, Error* error) {
  const Listing listing = list(record);
  if (error) *error = listing.error;
  QString first;
  for (const auto& [number, name] : listing.files) {
    if (number != n) continue;
    // "~01." is not file 1: the number is written without leading zeros.
    if (QStringView(name).mid(record.stem().size()).left(QString::number(n).size() + 1) !=
        QString::number(n) + QLatin1Char('.'))
      continue;
    const int order = first.isEmpty() ? -1 : name.compare(first, Qt::CaseInsensitive);
    if (order < 0 || (order == 0 && name < first)) first = name;
  }
  return first.isEmpty() ? QString() : record.folder + QLatin1Char('/') + first;
}

QString extensionOf(const QString& source) {
  const QString name = QFileInfo(source).fileName();
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  return dot < 0 ? QString() : name.mid(dot + 1);
}

namespace {

// Gives `from` the name `to` unless `to` exists: a hard link where the file system has
// them, else an exclusive rename. False with errno EEXIST when the name is taken.
bool claimName(const QByteArray& from, const QByteArray& to) {
  if (::link(from.constData(), to.constData()) == 0) {
    ::unlink(from.constData());
    return true;
  }
  if (errno == EEXIST) return false;
#ifdef SYS_renameat2
  if (::syscall(SYS_renameat2, AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), 1 /*NOREPLACE*/) == 0) return true;
  if (errno == EEXIST) return false;
#endif
  // A file system with neither: check, then rename (the window for a race is tiny).
  struct stat st {};
  if (::lstat(to.constData(), &st) == 0) {
    errno = EEXIST;
    return false;
  }
  return ::rename(from.constData(), to.constData()) == 0;
}

}  // namespace

Added add(const Record& record, const QString& source, const QString& extension) {
  Added out;
  if (const QString refusal = keyRefusal(record.key); !refusal.isEmpty()) {
    out.error.message = refusal;
    return out;
  }
  const QString shown = QDir::toNativeSeparators(source);
  QFile in(source);
  if (!QFileInfo(source).isFile() || !in.open(QIODevice::ReadOnly)) {
    out.error.code = QFileInfo::exists(source) ? (errno ? errno : EACCES) : ENOENT;
    out.error.message = QStringLiteral("The file %1 cannot be read. Nothing was added to the library.").arg(shown);
    return out;
  }
  const QFileInfo folderInfo(record.folder);
  if (folderInfo.exists() && !folderInfo.isDir()) {
    out.error.code = ENOTDIR;
    out.error.message = QStringLiteral(
                            "The library folder %1 cannot be made: a file of that name is in the way. "
                            "Nothing was added to the library.")
                            .arg(QDir::toNativeSeparators(record.folder));
    return out;
  }
  if (!QDir().mkpath(record.folder)) {
    out.error.code = errno ? errno : EACCES;
    out.error.message = QStringLiteral("The library folder %1 cannot be made. Nothing was added to the library.")
                            .arg(QDir::toNativeSeparators(record.folder));
    return out;
  }
  // The copy is made under a name no lookup matches and takes its library name only
  // when it is complete.
  QTemporaryFile temp(record.folder + QStringLiteral("/.adding-XXXXXX"));
  errno = 0;
  bool copied = temp.open();
  QString why = temp.errorString();
  int code = copied ? 0 : errno;
  while (copied && !in.atEnd()) {
    const QByteArray chunk = in.read(1 << 20);
    if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
      copied = false;
      why = in.errorString();
      code = errno;
    } else if (temp.write(chunk) != chunk.size()) {
      copied = false;
      why = temp.errorString();
      code = errno;
    }
  }
  if (copied && (!temp.flush() || ::fsync(temp.handle()) != 0)) {
    copied = false;
    why = temp.errorString();
    code = errno;
  }
  if (!copied) {
    out.error.code = code ? code : EIO;
    out.error.message =
        QStringLiteral("The file %1 could not be copied into the library (%2). Nothing was added to the library.")
            .arg(shown, why);
    return out;
  }
  const QString ext = extension.isNull() ? extensionOf(source) : extension;
  const QByteArray from = QFile::encodeName(temp.fileName());
  int tried = 0;
  for (int attempt = 0; attempt < 1000; ++attempt) {
    Error error;
    const int n = std::max(nextNumber(record, &error), tried + 1);
    tried = n;
    if (error.failed()) {
      out.error = error;
      return out;
    }
    const QString name = record.stem() + QString::number(n) + QLatin1Char('.') + ext;
    const QString target = record.folder + QLatin1Char('/') + name;
    if (claimName(from, QFile::encodeName(target))) {
      temp.setAutoRemove(false);
      temp.close();
      QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther);
      out.path = target;
      out.number = n;
      return out;
    }
    if (errno != EEXIST) {
      out.error.code = errno;
      out.error.message =
          QStringLiteral("The file %1 could not be stored as %2 (%3). Nothing was added to the library.")
              .arg(shown, QDir::toNativeSeparators(target), QString::fromLocal8Bit(std::strerror(errno)));
      return out;
    }
    // Taken meanwhile (another workstation, or a name the numbering does not count):
    // number again.
  }
  out.error.message =
      QStringLiteral("No free library number was found for %1. Nothing was added to the library.").arg(shown);
  return out;
}

bool storeInLibrary(const Record& record, const QString& source, const QString& extension) {
  const Added added = add(record, source, extension);
  showLibraryError(added.error);
  if (added.error.failed()) return false;
  workPath = added.path;
  libraryFileNumber = added.number;
  return true;
}

void showLibraryError(const Error& error) {
  if (error.failed()) MsgBox(error.message, vb::vbExclamation, QStringLiteral(" Library"));
}

}  // namespace library
