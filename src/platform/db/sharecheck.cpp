/*
 * Tells from the kernel's mount table whether the filesystem under a path is known to lack working
 * byte-range locks. The path is made absolute, the table is searched for the deepest mount point
 * above it, and that mount's type and options are tested against a few known cases. Whatever
 * matches none of them, an unreadable table included, gives an empty reason, so an empty answer
 * does not prove that locks work.
 */
#include "platform/db/sharecheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace db {

namespace {

// The table writes blanks, tabs, newlines and backslashes in paths as \ooo.
QString unescape(const QString& field) {
  auto octal = [](QChar c) { return c >= u'0' && c <= u'7'; };
  QString out;
  out.reserve(field.size());
  for (qsizetype i = 0; i < field.size(); ++i) {
    // A backslash without three octal digits after it is kept as it stands; "\040" becomes
    // character 32, a blank.
    if (field[i] == u'\\' && i + 3 < field.size() && octal(field[i + 1]) && octal(field[i + 2]) &&
        octal(field[i + 3])) {
      out += QChar(field.mid(i + 1, 3).toInt(nullptr, 8));
      i += 3;
      continue;
    }
    out += field[i];
  }
  return out;
}

bool under(const QString& path, const QString& mountPoint) {
  if (mountPoint == QLatin1String("/")) return true;
  // The added slash keeps /mnt/data from counting as a parent of /mnt/database.
  return path == mountPoint || path.startsWith(mountPoint + u'/');
}

bool hasOption(const QString& options, const QString& name) {
  for (const QString& o : options.split(u',')) {
    if (o == name || o.startsWith(name + u'=')) return true;
  }
  return false;
}

QString optionValue(const QString& options, const QString& name) {
  for (const QString& o : options.split(u','))
    if (o.startsWith(name + u'=')) return o.mid(name.size() + 1);
  return QString();
}

}  // namespace

MountOfPath mountOf(const QString& path, const QString& mountinfoFile) {
  MountOfPath best;
  QFile file(mountinfoFile);
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return best;
  const QFileInfo info(path);
  // Links are resolved first, since the table lists real mount points; a path that does not exist
  // has no canonical form, so its absolute one is used.
  const QString target = QDir::cleanPath(info.exists() ? info.canonicalFilePath() : info.absoluteFilePath());
  // Each line: id parent major:minor root mount-point mount-options [optional fields] -
  // fs-type source super-options
  while (!file.atEnd()) {
    const QStringList f = QString::fromUtf8(file.readLine()).trimmed().split(u' ', Qt::SkipEmptyParts);
    const qsizetype dash = f.indexOf(QStringLiteral("-"));
    if (f.size() < 6 || dash < 6 || dash + 2 >= f.size()) continue;
    const QString mountPoint = unescape(f[4]);
    if (!under(target, mountPoint)) continue;
    // Later lines mount over earlier ones at the same point.
    if (!best.mountPoint.isEmpty() && mountPoint.size() < best.mountPoint.size()) continue;
    best.mountPoint = mountPoint;
    best.fsType = f[dash + 1];
    best.source = unescape(f[dash + 2]);
    // Both option lists are joined by a comma, so that one search covers the mount's options and
    // the superblock's.
    best.options = f[5] + (dash + 3 < f.size() ? u',' + f[dash + 3] : QString());
  }
  return best;
}

QString missingLocksReason(const QString& path, const QString& mountinfoFile) {
  const MountOfPath m = mountOf(path, mountinfoFile);
  const QString type = m.fsType.toLower();
  if ((type == QLatin1String("cifs") || type == QLatin1String("smb3")) && hasOption(m.options, QStringLiteral("nobrl")))
    return QStringLiteral("a Windows share mounted with nobrl");
  if (type == QLatin1String("fuse.sshfs")) return QStringLiteral("an sshfs mount");
  // The prefix takes in nfs4 too. With local_lock=all or posix the locks SQLite takes stay on this
  // machine, unseen by other workstations; local_lock=flock does not affect them.
  if (type.startsWith(QLatin1String("nfs"))) {
    const QString local = optionValue(m.options, QStringLiteral("local_lock"));
    if (hasOption(m.options, QStringLiteral("nolock")) || local == QLatin1String("all") ||
        local == QLatin1String("posix"))
      return QStringLiteral("an NFS share mounted without its lock service");
  }
  return QString();
}

}  // namespace db
