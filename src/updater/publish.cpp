/*
 * Prepares a version list for signing and checks it as an installation would. Filling walks the
 * list line by line, puts the hash and size of each named file into its line and reads the result
 * back before handing it out. Checking runs the finished list through the updater's own acceptance
 * code and turns a refusal into a message. Fill first, then check, then sign: a change after
 * signing would make the signature invalid.
 */
#include "updater/publish.h"

#include "common/mainfrm.h"
#include "updater/versionlist.h"

#include <QCryptographicHash>
#include <QFile>
#include <QList>

namespace upd {
namespace {

struct Line {
  QByteArray text, end;  // the line and the line end that followed it
};

// Lines as the list reader sees them (CR LF, LF or CR), each with its own line end.
QList<Line> splitKeepingEnds(const QByteArray& bytes) {
  // "a", CR LF, "b" gives two lines, the second with an empty end. A line end at the very end of
  // the bytes adds no empty line, so joining text and end gives back the input exactly.
  QList<Line> lines;
  qsizetype from = 0;
  for (qsizetype i = 0; i < bytes.size(); ++i) {
    if (bytes[i] != '\r' && bytes[i] != '\n') continue;
    const qsizetype endLength = bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n' ? 2 : 1;
    lines.append({bytes.mid(from, i - from), bytes.mid(i, endLength)});
    i += endLength - 1;
    from = i + 1;
  }
  if (from < bytes.size()) lines.append({bytes.mid(from), QByteArray()});
  return lines;
}

// The hash in hex, and the length of what was hashed.
QByteArray hashOfFile(const QString& path, qint64* size, QString* why) {
  // After hashing, the read position is the number of bytes hashed. An empty result can only mean
  // failure, since even an empty file has a hash of 64 hex digits.
  QFile file(path);
  QCryptographicHash hash(QCryptographicHash::Sha256);
  if (!file.open(QIODevice::ReadOnly) || !hash.addData(&file)) {
    *why = QStringLiteral("cannot read ") + path;
    return QByteArray();
  }
  *size = file.pos();
  return hash.result().toHex();
}

const QString kInstallation = QStringLiteral("/installation");

}  // namespace

bool FillListHashes(const QByteArray& list, const QString& folder, QByteArray* filled, QString* why) {
  QByteArray out;
  bool haveProduct = false;
  for (const Line& line : splitKeepingEnds(list)) {
    QByteArray text = line.text;
    const QString decoded = DecodeText(text);
    // A semicolon marks a comment only as the very first character; after a leading space the line
    // counts as data.
    const bool skipped = decoded.trimmed().isEmpty() || decoded.startsWith(QLatin1Char(';'));
    // The first line that is not skipped describes the product and passes unchanged; only the
    // lines after it name files.
    if (!skipped && haveProduct) {
      QList<QByteArray> fields = text.split(',');
      const QString name = DecodeText(fields[0]);
      if (!IsPlainFileName(name)) {
        *why = QStringLiteral("\"%1\" is not a plain file name").arg(name);
        return false;
      }
      qint64 size = 0;
      const QByteArray hash = hashOfFile(folder + QLatin1Char('/') + name, &size, why);
      if (hash.isEmpty()) return false;
      while (fields.size() < 6) fields.append(QByteArray());
      // Fields count from 0, so "a.txt,1" becomes "a.txt,1,,,hash,size". Fields beyond the sixth
      // are kept.
      fields[4] = hash;
      fields[5] = QByteArray::number(size);
      text = fields.join(',');
    }
    if (!skipped) haveProduct = true;
    out += text + line.end;
  }
  // Whatever stood in the hash fields was replaced; the rest must read as it is.
  VersionList read;
  ListError error;
  if (!ReadVersionList(out, &read, &error)) {
    *why = QStringLiteral("line %1 of the list cannot be read").arg(error.line);
    return false;
  }
  *filled = out;
  return true;
}

bool CheckListForSigning(const QByteArray& list, QString* why) {
  VersionList read;
  ListError error;
  if (!ReadVersionList(list, &read, &error)) {
    *why = QStringLiteral("line %1 of the list cannot be read").arg(error.line);
    return false;
  }
  OfferedUpdate offer;
  // An empty list stands for what is installed, so the verdict does not depend on any real
  // installation.
  if (AcceptOfferedList(list, VersionList{}, kInstallation, kInstallation + QStringLiteral("/vexa"), &offer))
    return true;
  switch (offer.fault) {
    case OfferFault::Unsigned:
      *why = QStringLiteral("the line \"%1\" has no SHA-256 or no size (fill it first)").arg(offer.faultLine);
      break;
    case OfferFault::BadTarget:
      *why = QStringLiteral("the line \"%1\" points outside the installation").arg(offer.faultLine);
      break;
    default: *why = QStringLiteral("the list is longer than an installation accepts"); break;
  }
  return false;
}

}  // namespace upd
