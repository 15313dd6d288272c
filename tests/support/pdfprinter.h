#pragma once
// The test printer: every print job becomes a numbered PDF file (job-1.pdf, ...) in a
// folder, on Letter paper (or the paper the test sets), with an unprintable strip of the
// test's choosing; and
// readers of the pages, text and word boxes of a PDF (poppler's tools).

#include <QList>
#include <QPageSize>
#include <QString>
#include <QStringList>

namespace testsupport {

class PdfPrinter {
 public:
  explicit PdfPrinter(const QString& folder);
  ~PdfPrinter();
  PdfPrinter(const PdfPrinter&) = delete;
  PdfPrinter& operator=(const PdfPrinter&) = delete;
  void setStrip(int leftTwips, int topTwips);
  void setPaper(QPageSize::PageSizeId paper) { m_paper = paper; }
  QStringList files() const;  // the jobs so far, in order
  QString last() const;

 private:
  QString m_folder;
  int m_jobs = 0;
  int m_stripLeft = 0, m_stripTop = 0;
  QPageSize::PageSizeId m_paper = QPageSize::Letter;
};

int pdfPages(const QString& file);
QString pdfText(const QString& file);  // pdftotext -layout
struct PdfWord {
  QString text;
  int page = 1;
  double xMin = 0, yMin = 0, xMax = 0, yMax = 0;  // points from the page's top left
};
QList<PdfWord> pdfWords(const QString& file);

}  // namespace testsupport
