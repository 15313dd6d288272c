#include "common/savetarget.h"

#include "common/mainfrm.h"
#include "common/msgbox.h"
#include "common/registry.h"
#include "platform/db/connection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
// The path a write would reach: links followed (also one that points at nothing yet),
// and for a new file its folder resolved.
QString resolved(const QString& path) {
  QString p = QFileInfo(path).absoluteFilePath();
  for (int depth = 0; depth < 16; ++depth) {
    const QFileInfo fi(p);
    const QString canonical = fi.canonicalFilePath();
    if (!canonical.isEmpty()) return canonical;
    if (!fi.isSymLink()) break;
    p = fi.symLinkTarget();
  }
  const QFileInfo fi(p);
  const QString folder = QFileInfo(fi.absolutePath()).canonicalFilePath();
  return folder.isEmpty() ? QDir::cleanPath(fi.absoluteFilePath()) : folder + QLatin1Char('/') + fi.fileName();
}

bool within(const QString& file, const QString& folder) {
  if (folder.trimmed().isEmpty()) return false;
  const QString f = resolved(folder);
  return file == f || file.startsWith(f.endsWith(QLatin1Char('/')) ? f : f + QLatin1Char('/'));
}

bool sameFile(const QString& file, const QString& other) { return !other.isEmpty() && file == resolved(other); }

// A database under whatever name: SQLite's header, or an Access file's.
bool isDatabase(const QString& file) {
  if (!QFileInfo(file).isFile()) return false;  // never open a pipe or a device to look
  return db::isSqliteFile(file) || db::isAccessFile(file);
}
}  // namespace

QString SaveTargetRefusal(const QString& path) {
  const QString file = resolved(path);
  const QString shown = QDir::toNativeSeparators(path);
  const bool inData = within(file, dataFolder);
  const bool inForms = within(file, formsFolder);
  const bool own = isDatabase(file) || (inData && file.endsWith(QStringLiteral(".mdb"), Qt::CaseInsensitive)) ||
                   sameFile(file, parcelDbPath) || sameFile(file, programFolder + QStringLiteral("/Users.Set")) ||
                   sameFile(file, programFolder + QStringLiteral("/PTamro.ini")) ||
                   sameFile(file, RegistryFilePath()) || within(file, programFolder + QStringLiteral("/settings"));
  if (own)
    return QStringLiteral("The file ") + shown +
           QStringLiteral(" is one of the program's own files: a document cannot be saved over it. Nothing was saved.");
  if (readOnlyUser && (inData || inForms))
    return QStringLiteral("Your account may only read records: ") + shown + QStringLiteral(" is in the ") +
           (inForms ? QStringLiteral("forms") : QStringLiteral("data")) +
           QStringLiteral(" folder, where it cannot save documents. Nothing was saved.");
  return QString();
}

bool PathWithin(const QString& path, const QString& folder) { return within(resolved(path), folder); }

bool SaveTargetRefused(const QString& path, const QString& title) {
  const QString why = SaveTargetRefusal(path);
  if (why.isEmpty()) return false;
  MsgBox(why, vb::vbExclamation, title);
  return true;
}
