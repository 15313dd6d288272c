#include "platform/print/layout.h"

#include <QAbstractTextDocumentLayout>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>

#include <cmath>

// The resolution a text document without a device of its own is laid out at (the
// screen's logical one): QtGui's own, as QTextDocument::print scales from it.
Q_GUI_EXPORT int qt_defaultDpiX();
Q_GUI_EXPORT int qt_defaultDpiY();

namespace print {

Edges textArea(QSizeF paperTwips, int stripLeft, int stripTop, int marginLeft, int marginRight, int marginBottom) {
  Edges e;
  e.left = std::max(0, marginLeft - stripLeft);
  e.top = 0;
  e.right = int(std::lround(paperTwips.width())) - marginRight - stripLeft;
  e.bottom = int(std::lround(paperTwips.height())) - marginBottom - stripTop;
  return e;
}

Edges bodyArea(const Edges& area, int textTop, bool reserveFooter) {
  return {area.left, textTop, area.right, area.bottom - (reserveFooter ? kFooterReserve : 0)};
}

Edges footerBand(const Edges& area) {
  return {area.left, area.bottom - kFooterAbove, area.right, area.bottom + kFooterBelow};
}

QPointF labelCellOrigin(const LabelSheet& s, int column, int row) {
  // Single-precision inches, as the sheet values are held.
  const float x = float(s.leftOffset) + float(column - 1) * (float(s.width) + float(s.columnGap));
  const float y = float(s.topOffset) + float(row - 1) * (float(s.height) + float(s.rowGap));
  return {double(x) * kTwipsPerInch, double(y) * kTwipsPerInch};
}

double layoutDpiX() { return qt_defaultDpiX(); }
double layoutDpiY() { return qt_defaultDpiY(); }

double layoutWidth(double widthTwips) {
  // Whole pixels, as the preview's box takes its line width.
  return std::max(1.0, std::floor(widthTwips * layoutDpiX() / kTwipsPerInch + 1e-6));
}

Paginator::Paginator(const QTextDocument& source, QPrinter* printer, double widthTwips, double pageHeightTwips)
    : m_doc(source.clone()),
      m_scaleX(layoutDpiX() / kTwipsPerInch),
      m_scaleY(layoutDpiY() / kTwipsPerInch),
      m_deviceX(printer->logicalDpiX() / layoutDpiX()),
      m_deviceY(printer->logicalDpiY() / layoutDpiY()) {
  // Laid out as the screen lays it out (no printer as its device) and drawn scaled to the
  // printer: the printout breaks its lines where the preview shows them breaking.
  m_doc->setDocumentMargin(0);
  // A box on screen may show long lines unwrapped; on paper they wrap.
  QTextOption option = m_doc->defaultTextOption();
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  m_doc->setDefaultTextOption(option);
  m_pageHeight = std::max(1.0, pageHeightTwips * m_scaleY);
  m_doc->setPageSize(QSizeF(layoutWidth(widthTwips), m_pageHeight));
}

Paginator::~Paginator() = default;

int Paginator::pageCount() const { return std::max(1, m_doc->pageCount()); }

void Paginator::drawPage(QPainter& painter, int index, QPointF topLeft) const {
  const double w = m_doc->pageSize().width();
  const QRectF clip(0, index * m_pageHeight, w, m_pageHeight);
  painter.save();
  painter.scale(m_deviceX, m_deviceY);
  painter.translate(topLeft.x() * m_scaleX, topLeft.y() * m_scaleY - clip.top());
  painter.setClipRect(clip);
  QAbstractTextDocumentLayout::PaintContext ctx;
  // A line that starts exactly at the page's end belongs to the next page; the layout
  // skips only lines wholly outside its clip.
  ctx.clip = clip.adjusted(0, 0, 0, -0.5);
  ctx.palette.setColor(QPalette::Text, Qt::black);
  m_doc->documentLayout()->draw(&painter, ctx);
  painter.restore();
}

void Paginator::drawClipped(QPainter& painter, QPointF topLeft, QSizeF clipTwips) const {
  const QRectF clip(0, 0, clipTwips.width() * m_scaleX, clipTwips.height() * m_scaleY);
  painter.save();
  painter.scale(m_deviceX, m_deviceY);
  painter.translate(topLeft.x() * m_scaleX, topLeft.y() * m_scaleY);
  painter.setClipRect(clip);
  QAbstractTextDocumentLayout::PaintContext ctx;
  ctx.clip = clip;
  ctx.palette.setColor(QPalette::Text, Qt::black);
  m_doc->documentLayout()->draw(&painter, ctx);
  painter.restore();
}

namespace {
TargetSource& sourceSlot() {
  static TargetSource s;
  return s;
}
PageCheck& checkSlot() {
  static PageCheck c;
  return c;
}
}  // namespace

void setTargetSource(TargetSource source) { sourceSlot() = std::move(source); }
const TargetSource& targetSource() { return sourceSlot(); }
void setPageCheck(PageCheck check) { checkSlot() = std::move(check); }
const PageCheck& pageCheck() { return checkSlot(); }

QPageSize targetPaper() {
  if (targetSource()) {
    const Target t = targetSource()();
    if (t.printer) return t.printer->pageLayout().pageSize();
  }
  const QString name = systemPrinterName();
  if (!name.isEmpty()) {
    const QPageSize own = QPrinterInfo::printerInfo(name).defaultPageSize();
    if (own.isValid()) return own;
  }
  return QPageSize(QPageSize::Letter);
}

QString systemPrinterName() {
  const QPrinterInfo def = QPrinterInfo::defaultPrinter();
  if (!def.isNull() && !def.printerName().isEmpty()) return def.printerName();
  const QStringList names = QPrinterInfo::availablePrinterNames();
  return names.isEmpty() ? QString() : names.first();
}

}  // namespace print
