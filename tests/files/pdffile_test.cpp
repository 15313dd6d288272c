// Printouts saved as PDF files: the printer never says when the disk refused its bytes,
// so a cut printout must be recognised from the file itself, thrown away, and the PDF
// that was there kept byte for byte, with the disk's own reason.

#include "platform/print/pdffile.h"
#include "support/pdfprinter.h"
#include "support/tinydisk.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// A printout of `pages` pages, each with a picture that does not compress (about 100 KB
// a page), ended as a print job ends.
bool printInto(print::PdfFile& file, int pages) {
  QPrinter printer(QPrinter::HighResolution);
  if (!file.open(&printer)) return false;
  QPainter painter;
  if (!painter.begin(&printer)) return false;
  QImage noise(200, 200, QImage::Format_RGB32);
  for (int i = 0; i < pages; ++i) {
    if (i > 0) printer.newPage();
    QRandomGenerator random(quint32(i + 1));
    for (int y = 0; y < noise.height(); ++y)
      random.fillRange(reinterpret_cast<quint32*>(noise.scanLine(y)), noise.width());
    painter.drawText(200, 200, QStringLiteral("Letter %1 to the owners").arg(i + 1));
    painter.drawImage(QRect(200, 400, 2000, 2000), noise);
  }
  painter.end();
  return file.commit();
}

QStringList filesIn(const QString& folder) {
  QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
  names.removeAll(".filler");  // the small disk's own
  return names;
}

}  // namespace

// What a full disk does to a PDF (its end lost, or bytes lost in the middle while later
// writes went through) is told from a whole one.
TEST(PdfFile, ACutPrintoutIsToldFromAWholeOne) {
  QTemporaryDir dir;
  print::PdfFile file(dir.filePath("whole.pdf"));
  ASSERT_TRUE(printInto(file, 3));
  const QByteArray whole = testsupport::fileBytes(dir.filePath("whole.pdf"));
  ASSERT_GT(whole.size(), 100000);
  qint64 missing = 0;
  EXPECT_TRUE(print::pdfWhole(whole, &missing));
  EXPECT_EQ(testsupport::pdfPages(dir.filePath("whole.pdf")), 3);

  const qsizetype table = whole.lastIndexOf("\nxref") + 1;
  struct Case {
    const char* what;
    QByteArray bytes;
    qint64 missing;  // -1: not to be told
  };
  const Case cases[] = {
      {"empty", QByteArray(), -1},
      {"cut after the first block", whole.left(4096), -1},
      {"cut in the middle", whole.left(whole.size() / 2), -1},
      {"cut in the table", whole.left(table + 40), -1},
      {"cut in the end mark", whole.left(whole.lastIndexOf("%%EOF") + 3), -1},
      {"a block lost early", whole.left(4096) + whole.mid(8192), 4096},
      {"a block lost in the middle", whole.left(whole.size() / 3) + whole.mid(whole.size() / 3 + 16384), 16384},
      {"bytes lost just before the table", whole.left(table - 100) + whole.mid(table), 100},
      {"not a PDF", "Letter 1 to the owners\n%%EOF\n", -1},
  };
  for (const Case& c : cases) {
    missing = 0;
    EXPECT_FALSE(print::pdfWhole(c.bytes, &missing)) << c.what;
    EXPECT_EQ(missing, c.missing) << c.what;
  }
}

// A real disk that fills up while the printout is written.
TEST(PdfFile, AFullDiskKeepsTheOldPdfAndSaysWhy) {
  testsupport::TinyDisk disk(512 * 1024);
  if (!disk.mounted()) GTEST_SKIP() << "no real small disk: " << disk.whyNot().toStdString();
  const QString path = disk.path() + "/letters.pdf";
  const QByteArray old = "%PDF-1.4 the letters of March\n%%EOF\n";
  testsupport::putFile(path, old);
  ASSERT_TRUE(QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
  for (const qint64 free : {0, 4096, 65536}) {
    ASSERT_TRUE(disk.leaveFree(free)) << free;
    print::PdfFile file(path);
    EXPECT_FALSE(printInto(file, 3)) << free;
    EXPECT_EQ(testsupport::fileBytes(path), old) << free;
    EXPECT_EQ(file.errorText(), "The disk is full. The file there before is kept as it was.") << free;
    EXPECT_EQ(filesIn(disk.path()), QStringList{"letters.pdf"}) << free;
  }
  // With room, the printout takes the name, and the file keeps who may read it.
  ASSERT_TRUE(disk.leaveFree(480 * 1024));
  print::PdfFile file(path);
  EXPECT_TRUE(printInto(file, 3)) << file.errorText().toStdString();
  EXPECT_TRUE(print::pdfWhole(testsupport::fileBytes(path)));
  EXPECT_EQ(testsupport::pdfPages(path), 3);
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(filesIn(disk.path()), QStringList{"letters.pdf"});
}

// The same on any machine: the kernel refuses bytes past a size.
TEST(PdfFile, ARefusedWriteKeepsTheOldPdfAndSaysWhy) {
  QTemporaryDir dir;
  const QString path = dir.filePath("letters.pdf");
  const QByteArray old = "%PDF-1.4 the letters of March\n%%EOF\n";
  testsupport::putFile(path, old);
  for (const qint64 limit : {0, 4096, 65536}) {
    print::PdfFile file(path);
    bool printed = false;
    {
      testsupport::FileSizeLimit cap(limit);
      printed = printInto(file, 3);
    }
    EXPECT_FALSE(printed) << limit;
    EXPECT_EQ(testsupport::fileBytes(path), old) << limit;
    EXPECT_EQ(file.errorText(), "The file is too large for the disk. The file there before is kept as it was.")
        << limit;
    EXPECT_EQ(filesIn(dir.path()), QStringList{"letters.pdf"}) << limit;
  }
}
