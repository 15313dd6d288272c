// The record library against large folders and files: numbering and lookup in a
// pictures folder of 50 000 library files, opening a 200-page PDF, stepping its pages,
// and fitting a 24-megapixel JPEG to the window.

#include "benchutil.h"
#include "common/mainfrm.h"
#include "documents/DocViewer.h"
#include "documents/Library.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <cstdio>

// Inputs are generated in a temporary folder before they are measured: empty picture files, then a
// PDF, then a JPEG. One DocViewer serves both documents, so the page steps depend on the PDF
// having been opened first, and the rotation is set between the two stepping runs. The medians are
// printed without a target, and the exit code is 0 whatever they are.
int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
  QApplication app(argc, argv);
  QTemporaryDir root;
  dataFolder = root.path();
  const QString pics = library::folderPath("pics");
  QDir().mkpath(pics);
  // 5000 values of k by 10 of n give the 50 000 names; opening each file for writing is enough to
  // create it. The record measured below matches k = 17, whose files run from 0124-17~1.jpg to
  // 0124-17~10.jpg.
  for (int k = 0; k < 5000; ++k)
    for (int n = 1; n <= 10; ++n) {
      QFile f(pics + QString("/0124-%1~%2.jpg").arg(k).arg(n));
      f.open(QIODevice::WriteOnly);
    }
  const library::Record record{pics, "01", "24-17"};
  const double numbering = bench::medianMs([&] { library::nextNumber(record); });
  const double lookup = bench::medianMs([&] { library::lookup(record, 7); });
  // No shell is involved, so the asterisk reaches find unexpanded; the time includes starting the
  // process.
  const double find = bench::medianMs([&] {
    QProcess p;
    p.start("find", {pics, "-name", "0124-17~*"});
    p.waitForFinished(-1);
  });
  std::printf("50 000 library files: numbering %.1f ms, lookup %.1f ms; find -name %.1f ms (find / lookup = %.1f)\n",
              numbering, lookup, find, find / lookup);

  const QString pdf = root.filePath("long.pdf");
  {
    QPdfWriter writer(pdf);
    writer.setPageSize(QPageSize(QPageSize::Letter));
    QPainter painter(&writer);
    for (int i = 1; i <= 200; ++i) {
      // The writer starts with a page in place, so a break before page 1 would leave a blank one.
      if (i > 1) writer.newPage();
      painter.setFont(QFont("Liberation Serif", 12));
      for (int line = 0; line < 40; ++line)
        painter.drawText(600, 600 + line * 200,
                         QString("Page %1, line %2 of the minutes of the board").arg(i).arg(line));
    }
  }
  DocViewer viewer;
  viewer.resize(800, 700);
  viewer.show();
  const double open = bench::medianMs([&] { viewer.open(pdf); });
  const double step = bench::medianMs([&] { viewer.nextPage(); });
  viewer.rotate(90);
  const double stepRotated = bench::medianMs([&] { viewer.nextPage(); });
  std::printf("200-page PDF: open and show page 1 %.1f ms; page step %.1f ms, rotated %.1f ms\n", open, step,
              stepRotated);

  const QString jpeg = root.filePath("big.jpg");
  {
    QImage big(6000, 4000, QImage::Format_RGB32);
    QPainter painter(&big);
    QLinearGradient g(0, 0, 6000, 4000);
    g.setColorAt(0, Qt::darkGreen);
    g.setColorAt(1, Qt::yellow);
    painter.fillRect(big.rect(), g);
    painter.end();
    big.save(jpeg, "JPG", 85);
  }
  const double picture = bench::medianMs([&] { viewer.open(jpeg); }, 3);
  std::printf("24-megapixel JPEG fitted to the window: %.1f ms\n", picture);
  return 0;
}
