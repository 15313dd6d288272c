#include "platform/print/pdffile.h"

#include <QFile>
#include <QPrinter>

namespace print {

namespace {

// How much room the disk is asked for again when the file does not tell what was lost.
constexpr qint64 kUnknownLoss = 64 * 1024;

bool isLineEnd(char c) { return c == '\n' || c == '\r'; }
bool isBlank(char c) { return isLineEnd(c) || c == ' ' || c == '\t'; }

// The unsigned number at `at` (blanks before it skipped); -1 when there is none. `at`
// moves past it.
qint64 numberAt(QByteArrayView b, qsizetype& at) {
  while (at < b.size() && (b[at] == ' ' || b[at] == '\t')) ++at;
  qint64 n = -1;
  for (; at < b.size() && b[at] >= '0' && b[at] <= '9'; ++at) {
    if (n > (qint64(1) << 50)) return -1;
    n = (n < 0 ? 0 : n * 10) + (b[at] - '0');
  }
  return n;
}

void skipLineEnd(QByteArrayView b, qsizetype& at) {
  while (at < b.size() && isBlank(b[at])) ++at;
}

}  // namespace

bool pdfWhole(const QByteArray& pdf, qint64* missing) {
  if (missing) *missing = -1;
  const QByteArrayView b(pdf);
  if (!b.startsWith("%PDF-")) return false;
  qsizetype end = b.size();
  while (end > 0 && isBlank(b[end - 1])) --end;
  if (!b.first(end).endsWith("%%EOF")) return false;

  // "startxref", the table's offset, "%%EOF": the last thing the printer wrote.
  const qsizetype start = pdf.lastIndexOf("startxref", end);
  if (start < 0) return false;
  qsizetype at = start + 9;
  skipLineEnd(b, at);
  const qint64 claimed = numberAt(b, at);
  skipLineEnd(b, at);
  if (claimed < 0 || at != end - 5) return false;
  // Where the table really is: every byte lost before it moved it nearer the start.
  const qsizetype table = start > 0 ? pdf.lastIndexOf("xref", start - 1) : -1;
  if (table < 0) return false;
  if (claimed != table) {
    if (missing && claimed > table) *missing = claimed - table;
    return false;
  }

  // Each object in use begins where the table says: a loss anywhere before one moves it.
  at = table + 4;
  skipLineEnd(b, at);
  int objects = 0;
  while (at < start && !b.sliced(at).startsWith("trailer")) {
    const qint64 first = numberAt(b, at);
    const qint64 count = numberAt(b, at);
    skipLineEnd(b, at);
    if (first < 0 || count < 0 || at + count * 20 > start) return false;
    for (qint64 i = 0; i < count; ++i, at += 20) {
      const QByteArrayView entry = b.sliced(at, 20);
      if (entry[17] != 'n') continue;
      qsizetype p = 0;
      const qint64 offset = numberAt(entry, p);
      const qint64 generation = numberAt(entry, p);
      if (offset < 0 || generation < 0 || offset >= table) return false;
      const QByteArray head =
          QByteArray::number(first + i) + ' ' + QByteArray::number(generation) + QByteArrayLiteral(" obj");
      if (!b.sliced(offset).startsWith(head)) return false;
      ++objects;
    }
  }
  return objects > 0 && at < start;
}

bool PdfFile::open(QPrinter* printer) {
  if (!m_file.open()) return false;
  printer->setOutputFormat(QPrinter::PdfFormat);
  printer->setOutputFileName(m_file.tempPath());
  return true;
}

bool PdfFile::commit() {
  const QString temp = m_file.tempPath();
  if (temp.isEmpty()) return m_file.commit();  // fails with the reason it has
  QFile written(temp);
  if (!written.open(QIODevice::ReadOnly)) return m_file.failShort(kUnknownLoss);
  const qint64 size = written.size();
  QByteArray bytes;
  if (uchar* mapped = size > 0 ? written.map(0, size) : nullptr)
    bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), size);
  else bytes = written.readAll();
  qint64 missing = -1;
  const bool whole = pdfWhole(bytes, &missing);
  bytes.clear();
  written.close();  // the mapping goes with it
  if (!whole) return m_file.failShort(missing > 0 ? missing : kUnknownLoss);
  return m_file.commit();
}

}  // namespace print
