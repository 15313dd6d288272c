#include "platform/print/linefit.h"

#include "platform/print/layout.h"

#include <QFont>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace print {

double lineWidthTwips(const QFont& font, const QString& line) {
  QTextDocument doc;
  doc.setDocumentMargin(0);
  doc.setDefaultFont(font);
  doc.setPlainText(line);
  return std::ceil(doc.idealWidth() - 1e-6) * kTwipsPerInch / layoutDpiX();
}

int sideMarginToFit(double paperWidthTwips, double lineTwips, int wanted, int least) {
  // One layout pixel to spare: the printed text width is cut down to whole pixels.
  const double room = (paperWidthTwips - lineTwips - kTwipsPerInch / layoutDpiX()) / 2;
  if (room >= wanted) return wanted;
  return std::max(least, int(std::floor(room)));
}

}  // namespace print
