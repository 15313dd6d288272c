#pragma once
// A printout saved as a PDF file, replacing the file there whole or not at all. The
// printer writes into a new file beside the target and says nothing when the disk
// refuses its bytes; so before that file takes the target's name it is read back and
// checked whole: every object where the file's own table says it starts, the table
// where the end of the file says it is, and the end itself. Only then is it synced and
// renamed over the target. A printout cut short by a full disk is thrown away, the old
// file stays as it was, and the reason is the disk's own ("The disk is full.").

#include "platform/files/safewrite.h"

#include <QByteArray>
#include <QString>

class QPrinter;

namespace print {

// Whether `pdf` is a whole PDF file as a printer writes one (a cross-reference table,
// not a stream). When it is not, `missing` gets how many bytes were lost where that can
// be told from the file, else -1.
bool pdfWhole(const QByteArray& pdf, qint64* missing = nullptr);

class PdfFile {
 public:
  explicit PdfFile(const QString& path) : m_file(path) {}

  // Makes the new file and points `printer` at it (PDF output). False with errorText()
  // when the folder takes no new file.
  bool open(QPrinter* printer);
  // After the printer's job has ended: the new file, checked whole, takes the target's
  // name. False with errorText() otherwise, the old file kept.
  bool commit();
  void discard() { m_file.discard(); }

  QString path() const { return m_file.path(); }
  int error() const { return m_file.error(); }
  // "The disk is full. The file there before is kept as it was." ("" when nothing failed).
  QString errorText() const { return m_file.errorText(); }

 private:
  files::AtomicFile m_file;
};

}  // namespace print
