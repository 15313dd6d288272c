// For whoever publishes updates:
//   updsign keygen <private-key-file>      writes a new private key (0600) and prints
//                                          the public key for the UPDATEKEY setting
//   updsign fill <v.dat> <folder>          writes into every component line of the list
//                                          the SHA-256 and the size in bytes of the file
//                                          of that name in folder
//   updsign sign <private-key-file> <v.dat> writes <v.dat>.sig beside the list; a list
//                                          the updater would refuse is not signed
//   updsign hash <file>                    prints the SHA-256 for a list line's fifth field
#include "platform/files/safewrite.h"
#include "updater/publish.h"
#include "updater/signing.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <cstdio>

namespace {
int usage() {
  std::fprintf(stderr,
               "usage: updsign keygen <private-key-file>\n"
               "       updsign fill <v.dat> <component-folder>\n"
               "       updsign sign <private-key-file> <v.dat>\n"
               "       updsign hash <file>\n");
  return 2;
}
bool readFile(const QString& path, QByteArray* bytes) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s: %s\n", qPrintable(path), qPrintable(f.errorString()));
    return false;
  }
  *bytes = f.readAll();
  return true;
}
bool writeFile(const QString& path, const QByteArray& bytes, QFileDevice::Permissions perms) {
  if (QString why; !files::writeFile(path, bytes, &why)) {
    std::fprintf(stderr, "cannot write %s: %s\n", qPrintable(path), qPrintable(why));
    return false;
  }
  QFile::setPermissions(path, perms);
  return true;
}
}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.size() == 2 && args[0] == QLatin1String("keygen")) {
    if (QFile::exists(args[1])) {
      std::fprintf(stderr, "%s exists; not overwritten\n", qPrintable(args[1]));
      return 1;
    }
    QByteArray priv, pub;
    if (!upd::MakeKeyPair(&priv, &pub)) return 1;
    if (!writeFile(args[1], priv + '\n', QFileDevice::ReadOwner | QFileDevice::WriteOwner)) return 1;
    std::printf("%s\n", pub.constData());
    return 0;
  }
  if (args.size() == 3 && args[0] == QLatin1String("fill")) {
    QByteArray list, filled;
    QString why;
    if (!readFile(args[1], &list)) return 1;
    if (!upd::FillListHashes(list, args[2], &filled, &why)) {
      std::fprintf(stderr, "%s: %s; the list is unchanged\n", qPrintable(args[1]), qPrintable(why));
      return 1;
    }
    return writeFile(args[1], filled, QFile::permissions(args[1])) ? 0 : 1;
  }
  if (args.size() == 3 && args[0] == QLatin1String("sign")) {
    QByteArray key, list;
    if (!readFile(args[1], &key) || !readFile(args[2], &list)) return 1;
    QString why;
    if (!upd::CheckListForSigning(list, &why)) {
      std::fprintf(stderr, "%s is not signed: %s\n", qPrintable(args[2]), qPrintable(why));
      return 1;
    }
    const QByteArray sig = upd::SignData(list, key.trimmed());
    if (sig.isEmpty()) {
      std::fprintf(stderr, "the key in %s is not usable\n", qPrintable(args[1]));
      return 1;
    }
    return writeFile(args[2] + QStringLiteral(".sig"), sig + '\n',
                     QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther)
               ? 0
               : 1;
  }
  if (args.size() == 2 && args[0] == QLatin1String("hash")) {
    QFile f(args[1]);
    QCryptographicHash h(QCryptographicHash::Sha256);
    if (!f.open(QIODevice::ReadOnly) || !h.addData(&f)) {
      std::fprintf(stderr, "cannot read %s\n", qPrintable(args[1]));
      return 1;
    }
    std::printf("%s\n", h.result().toHex().constData());
    return 0;
  }
  return usage();
}
