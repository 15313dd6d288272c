#pragma once
// Page geometry of printed rich text, in twips (1440 to the inch), and the paginator
// that lays a document out page by page on a printer. No windows here.
//
// Edges of the text area are measured from the printable area's corner, which lies
// the printer's unprintable strip inside the paper's corner.

#include <QPageSize>
#include <QPrinter>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>

class QPainter;
class QTextDocument;

namespace print {

constexpr int kTwipsPerInch = 1440;
constexpr int kFooterReserve = 300;  // the body ends this much higher with a footer
constexpr int kFooterAbove = 100;    // the footer band starts this much above the text bottom
constexpr int kFooterBelow = 160;    // and ends this much below it

struct Edges {
  int left = 0, top = 0, right = 0, bottom = 0;
  bool operator==(const Edges&) const = default;
};

// The text area of a page: left = left margin - strip (at least 0), right = paper
// width - right margin - strip, bottom = paper height - bottom margin - top strip.
// `top` is left 0: the caller's text top is measured from the printable area.
Edges textArea(QSizeF paperTwips, int stripLeft, int stripTop, int marginLeft, int marginRight, int marginBottom);
// The body of a page: the text area from `textTop` down, 300 twips shorter with the
// footer reserved.
Edges bodyArea(const Edges& area, int textTop, bool reserveFooter);
// The footer band: from 100 twips above the text area's bottom to 160 below it.
Edges footerBand(const Edges& area);

struct LabelSheet {
  double width = 0, height = 0, columnGap = 0, rowGap = 0;  // inches
  double leftOffset = 0, topOffset = 0;                     // inches
};
// The corner of the cell at `column`, `row` (1-based), in twips from the printable
// area's corner, before the text area's left and text top are added.
QPointF labelCellOrigin(const LabelSheet& sheet, int column, int row);

// The resolution printed text is laid out at: the screen's, whatever the printer's, so
// that a box on screen laid out as wide as the page breaks its lines where paper does.
double layoutDpiX();
double layoutDpiY();
// A width on paper in the pixels of that layout, whole: the preview's box and the
// printout take the same.
double layoutWidth(double widthTwips);

// A document cloned and laid out at the layout resolution, `widthTwips` wide, one page
// being `pageHeightTwips` high, and drawn scaled to the printer: a line is never cut
// between pages, page breaks are honoured and pictures keep their size.
class Paginator {
 public:
  Paginator(const QTextDocument& source, QPrinter* printer, double widthTwips, double pageHeightTwips);
  ~Paginator();
  int pageCount() const;
  // Draws page `index` (0-based) with its corner at `topLeftTwips` (full-page
  // coordinates), clipped to the page.
  void drawPage(QPainter& painter, int index, QPointF topLeftTwips) const;
  // Draws the whole first page clipped to `clipTwips` (a label cell, a footer band).
  void drawClipped(QPainter& painter, QPointF topLeftTwips, QSizeF clipTwips) const;

 private:
  std::unique_ptr<QTextDocument> m_doc;
  double m_scaleX, m_scaleY;    // layout pixels per twip
  double m_deviceX, m_deviceY;  // device pixels per layout pixel
  double m_pageHeight;          // layout pixels
};

// Where print jobs go. The program asks the system; tests put a PDF printer here.
struct Target {
  std::unique_ptr<QPrinter> printer;
  int stripLeft = 0, stripTop = 0;  // twips; 0 for PDF
};
using TargetSource = std::function<Target()>;
void setTargetSource(TargetSource source);  // empty: the system's printers
const TargetSource& targetSource();
// The printer jobs go to: the default one, else the first listed; "" when none.
QString systemPrinterName();
// The paper the next job prints on: the printer's own default paper (the target
// source's printer's in tests); Letter, the board's paper, for the PDF file saved when
// no printer is installed.
QPageSize targetPaper();

// A test hook: called before each page is drawn; returning false fails the job there.
using PageCheck = std::function<bool(int pageIndex)>;
void setPageCheck(PageCheck check);
const PageCheck& pageCheck();

}  // namespace print
