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

// What the installation lays out in the program folder: the programs and their
// libraries, the version list and its signature (and every component it names), the
// help, the shipped settings and the blank databases. A document written over one would
// change what runs next, or what the updater trusts.
bool installed(const QString& file) {
  if (programFolder.trimmed().isEmpty()) return false;
  const QString root = QDir(programFolder).absolutePath();
  static const char* const kFiles[] = {"vexa",  "Updater",   "convert-jet", "vexaRepair", "custom",
                                       "v.dat", "v.dat.sig", "Quilla.qch",  "Quilla.chm"};
  for (const char* name : kFiles)
    if (sameFile(file, root + QLatin1Char('/') + QLatin1String(name))) return true;
  for (const char* folder : {"help", "settings", "wrk"})
    if (within(file, root + QLatin1Char('/') + QLatin1String(folder))) return true;
  const QFileInfo fi(file);
  if (fi.absolutePath() == resolved(root)) {
    const QString name = fi.fileName();
    if (name.endsWith(QStringLiteral(".so")) || name.contains(QStringLiteral(".so.")) ||
        name.endsWith(QStringLiteral(".dll"), Qt::CaseInsensitive))
      return true;
  }
  // The components of the version list: name,version,destination[,folder[,...]].
  QFile list(root + QStringLiteral("/v.dat"));
  if (list.open(QIODevice::ReadOnly)) {
    const QList<QByteArray> lines = list.read(1 << 20).split('\n');
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const QStringList fields = QString::fromUtf8(lines[i].trimmed()).split(QLatin1Char(','));
      if (fields.size() < 3 || fields[2].trimmed().isEmpty()) continue;
      QString relative = fields[2].trimmed();
      if (fields.size() > 3 && !fields[3].trimmed().isEmpty()) relative.prepend(fields[3].trimmed() + QLatin1Char('/'));
      relative.replace(QLatin1Char('\\'), QLatin1Char('/'));
      const QString target = QDir::cleanPath(root + QLatin1Char('/') + relative);
      if (target.startsWith(root + QLatin1Char('/')) && sameFile(file, target)) return true;
    }
  }
  return false;
}

// A program or script: written over, it would run with the document's bytes. A file
// of the kinds the program writes (.rtf, .txt, .pdf) is no program for its mode bits
// alone, as shares often mark every file executable; its first bytes still count.
bool isExecutable(const QString& file) {
  const QFileInfo fi(file);
  if (!fi.isFile()) return false;
  static const QStringList kDocuments = {QStringLiteral("rtf"), QStringLiteral("txt"), QStringLiteral("pdf")};
  if (fi.isExecutable() && !kDocuments.contains(fi.suffix(), Qt::CaseInsensitive)) return true;
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const QByteArray head = f.read(4);
  return head == QByteArrayLiteral(
                     "\x7f"
                     "ELF") ||
         head.startsWith("#!") || head.startsWith("MZ");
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
  if (installed(file))
    return QStringLiteral("The file ") + shown +
           QStringLiteral(
               " belongs to the program's installation: a document cannot be saved over it. Nothing was saved.");
  if (isExecutable(file))
    return QStringLiteral("The file ") + shown +
           QStringLiteral(" is a program: a document cannot be saved over it. Nothing was saved.");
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
