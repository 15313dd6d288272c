/*
 * Redirects the program's print jobs into numbered PDF files and reads such files back for checks.
 * While a PdfPrinter lives, each print target requested from the layout code is a new PDF printer
 * with the paper and strip set at that moment. The reading functions run the command-line tools
 * pdfinfo and pdftotext and parse their output.
 */
#include "support/pdfprinter.h"

#include "platform/print/layout.h"

#include <QDir>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

namespace testsupport {

namespace {
// Returns standard output only, after at most a minute; a program that cannot start gives an empty
// string.
QString run(const QString& program, const QStringList& args) {
  QProcess p;
  p.start(program, args);
  p.waitForFinished(60000);
  return QString::fromUtf8(p.readAllStandardOutput());
}
}  // namespace

PdfPrinter::PdfPrinter(const QString& folder) : m_folder(folder) {
  QDir().mkpath(folder);
  print::setTargetSource([this]() {
    print::Target t;
    t.printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    t.printer->setOutputFormat(QPrinter::PdfFormat);
    t.printer->setPageSize(QPageSize(m_paper));
    t.printer->setOutputFileName(m_folder + QStringLiteral("/job-") + QString::number(++m_jobs) +
                                 QStringLiteral(".pdf"));
    t.stripLeft = m_stripLeft;
    t.stripTop = m_stripTop;
    return t;
  });
}

// The installed source captures this object, so it must be withdrawn before the object goes.
PdfPrinter::~PdfPrinter() { print::setTargetSource({}); }

void PdfPrinter::setStrip(int leftTwips, int topTwips) {
  m_stripLeft = leftTwips;
  m_stripTop = topTwips;
}

QStringList PdfPrinter::files() const {
  QStringList out;
  for (int i = 1; i <= m_jobs; ++i) {
    const QString f = m_folder + QStringLiteral("/job-") + QString::number(i) + QStringLiteral(".pdf");
    // A job that was handed out but produced no file is left out; the others stay in job order.
    if (QFile::exists(f)) out << f;
  }
  return out;
}

QString PdfPrinter::last() const {
  const QStringList f = files();
  return f.isEmpty() ? QString() : f.last();
}

int pdfPages(const QString& file) {
  const QRegularExpression re(QStringLiteral("^Pages:\\s+(\\d+)"), QRegularExpression::MultilineOption);
  const auto m = re.match(run(QStringLiteral("pdfinfo"), {file}));
  // No page count in the output, as for an unreadable file, gives -1.
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

QString pdfText(const QString& file) {
  return run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
}

QList<PdfWord> pdfWords(const QString& file) {
  const QString html = run(QStringLiteral("pdftotext"), {QStringLiteral("-bbox"), file, QStringLiteral("-")});
  QList<PdfWord> words;
  int page = 0;
  static const QRegularExpression re(QStringLiteral(
      "<page |<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
  for (auto it = re.globalMatch(html); it.hasNext();) {
    const auto m = it.next();
    if (m.captured(0).startsWith(QStringLiteral("<page"))) {
      // A page tag comes before its words, so pages count from 1.
      ++page;
      continue;
    }
    words.append({m.captured(5), page, m.captured(1).toDouble(), m.captured(2).toDouble(), m.captured(3).toDouble(),
                  m.captured(4).toDouble()});
  }
  return words;
}

}  // namespace testsupport
