/*
 * Shows one PDF page or one picture at a time in a label inside a scroll area. open() tells the
 * two apart by content, fills either the PDF document or the picture, and only then marks the
 * viewer open, which the page, zoom and print methods check first. Zooming, turning, and paging or
 * resizing in fit mode go through setZoom(), which limits the zoom and calls render(). Load and
 * draw failures go to showMessage(), which closes the document and puts the reason in the same
 * label.
 */
#include "documents/DocViewer.h"

#include "documents/cPrint.h"

#include <QFile>
#include <QImageReader>
#include <QLabel>
#include <QPdfDocument>
#include <QPainter>
#include <QPdfDocumentRenderOptions>
#include <QResizeEvent>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace {
constexpr double kZoomStep = 1.25;
constexpr double kMinZoom = 0.05;
constexpr qint64 kMaxShownPixels = 40'000'000;  // what one zoomed page may take

QPdfDocumentRenderOptions::Rotation pdfRotation(int degrees) {
  switch (degrees) {
    case 90: return QPdfDocumentRenderOptions::Rotation::Clockwise90;
    case 180: return QPdfDocumentRenderOptions::Rotation::Clockwise180;
    case 270: return QPdfDocumentRenderOptions::Rotation::Clockwise270;
    default: return QPdfDocumentRenderOptions::Rotation::None;
  }
}

// Whether the PDF reader can find a document in the file at all: every readable PDF
// names its catalog ("/Root") in a trailer or cross-reference dictionary, which is
// never compressed. The reader keeps what it set up for a file it cannot open (it is
// freed only with an opened document), so such a file is refused before it sees it.
bool namesPdfCatalog(QFile& file) {
  const qint64 size = file.size();
  if (size <= 0) return false;
  if (const uchar* mapped = file.map(0, size)) {
    const bool found = QByteArrayView(reinterpret_cast<const char*>(mapped), size).indexOf("/Root") >= 0;
    file.unmap(const_cast<uchar*>(mapped));
    return found;
  }
  // Reached when mapping fails. The caller has only peeked, so the read position is still 0 and
  // readAll() covers the whole file.
  return file.readAll().contains("/Root");
}
}  // namespace

DocViewer::DocViewer(QWidget* parent) : QScrollArea(parent), m_view(new QLabel) {
  setObjectName(QStringLiteral("GdViewer1"));
  m_view->setAlignment(Qt::AlignCenter);
  m_view->setWordWrap(true);
  setWidget(m_view);
  setAlignment(Qt::AlignCenter);
  setBackgroundRole(QPalette::Dark);
  setWidgetResizable(false);
}

// Defined here, where QPdfDocument is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
DocViewer::~DocViewer() = default;

QString DocViewer::message() const { return m_open ? QString() : m_view->text(); }

// close() must come first, since it clears the label that then receives the text.
void DocViewer::showMessage(const QString& text) {
  close();
  m_view->setText(text);
  m_view->resize(viewport()->size());
}

// Leaves m_zoom and m_fit as they were and emits no signal; open() sets both again through
// setZoom().
void DocViewer::close() {
  m_pdf.reset();
  m_picture = QImage();
  m_open = false;
  m_page = 0;
  m_rotation = 0;
  m_view->setPixmap(QPixmap());
  m_view->clear();
  m_view->resize(viewport()->size());
}

bool DocViewer::open(const QString& path) {
  close();
  QFile probe(path);
  if (!probe.open(QIODevice::ReadOnly)) {
    showMessage(QStringLiteral("The file %1 cannot be read.").arg(path));
    return false;
  }
  // The marker is looked for in the first 1024 bytes, so a PDF with some bytes before its header
  // is still recognised.
  const bool isPdf = probe.peek(1024).contains("%PDF-");
  const bool pdfReadable = isPdf && namesPdfCatalog(probe);
  probe.close();
  if (isPdf) {
    if (pdfReadable) m_pdf = std::make_unique<QPdfDocument>();
    if (!m_pdf || m_pdf->load(path) != QPdfDocument::Error::None || m_pdf->pageCount() < 1) {
      showMessage(QStringLiteral("The PDF document %1 is damaged or cannot be read.").arg(path));
      return false;
    }
  } else {
    QImageReader reader(path);
    reader.setAllocationLimit(kAllocationLimitMb);
    reader.setAutoTransform(true);
    const QSize size = reader.size();
    // The size comes from the reader before the picture is decoded. The qint64 product matters:
    // 50000 x 50000 is 2.5 billion, beyond a 32-bit int. If no size is reported, the allocation
    // limit still bounds the decoding.
    if (size.isValid() && qint64(size.width()) * size.height() > kMaxPicturePixels) {
      showMessage(QStringLiteral("The picture %1 is too large to show (%2 x %3 pixels).")
                      .arg(path)
                      .arg(size.width())
                      .arg(size.height()));
      return false;
    }
    m_picture = reader.read();
    if (m_picture.isNull()) {
      showMessage(QStringLiteral("The picture %1 cannot be shown: %2.").arg(path, reader.errorString()));
      return false;
    }
  }
  // Must be set before setZoom() and pageCount(), which do nothing or return 0 while the viewer is
  // closed.
  m_open = true;
  m_page = 1;
  setZoom(1.0, true);
  emit pageChanged(m_page, pageCount());
  return true;
}

int DocViewer::pageCount() const {
  if (!m_open) return 0;
  return m_pdf ? m_pdf->pageCount() : 1;
}

void DocViewer::goTo(int page) {
  if (!m_open) return;
  // Pages outside the range land on the nearest one: previousPage() on page 1 asks for 0, gets 1
  // and returns without a signal.
  page = std::clamp(page, 1, pageCount());
  if (page == m_page) return;
  m_page = page;
  if (m_fit) setZoom(1.0, true);  // pages of one document may differ in size
  else render();
  emit pageChanged(m_page, pageCount());
}

void DocViewer::firstPage() { goTo(1); }
void DocViewer::previousPage() { goTo(m_page - 1); }
void DocViewer::nextPage() { goTo(m_page + 1); }
void DocViewer::lastPage() { goTo(pageCount()); }

// PDF sizes are in points of 1/72 inch and become 96 per inch: a Letter page of 612 x 792 gives
// 816 x 1056.
QSizeF DocViewer::naturalSize() const {
  if (m_pdf) return m_pdf->pagePointSize(m_page - 1) * (96.0 / 72.0);
  return QSizeF(m_picture.size());
}

QSize DocViewer::shownSize() const {
  const QPixmap p = m_view->pixmap();
  return m_open ? p.deviceIndependentSize().toSize() : QSize();
}

void DocViewer::setZoom(double zoom, bool fit) {
  if (!m_open) return;
  QSizeF natural = naturalSize();
  if (m_rotation % 180) natural.transpose();
  if (natural.isEmpty()) return;
  if (fit) {
    const QSize room = viewport()->size() - QSize(4, 4);
    // The tighter side decides: 816 x 1056 in a room of 800 x 600 gives min(0.98, 0.57) = 0.57. A
    // viewport under 4 pixels gives a negative value, which the clamp below lifts.
    zoom = std::min(room.width() / natural.width(), room.height() / natural.height());
  }
  // Zoom counts on both sides, hence the root: 816 x 1056 may grow to about 6.8. For huge pages
  // this limit can fall below kMinZoom, so the lower bound follows it down; std::clamp needs its
  // bounds in order.
  const double maxZoom = std::sqrt(double(kMaxShownPixels) / (natural.width() * natural.height()));
  zoom = std::clamp(zoom, std::min(kMinZoom, maxZoom), maxZoom);
  m_fit = fit;
  const bool changed = std::abs(zoom - m_zoom) > 1e-9;
  m_zoom = zoom;
  render();
  if (changed || fit) emit zoomChanged(m_zoom);
}

QImage DocViewer::pageImage(double dotsPerInch) const {
  if (!m_open) return {};
  if (m_pdf) {
    QSizeF size = m_pdf->pagePointSize(m_page - 1) * (dotsPerInch / 72.0);
    // The target size describes the page after turning, so width and height swap at 90 and 270
    // degrees.
    if (m_rotation % 180) size.transpose();
    QPdfDocumentRenderOptions options;
    options.setRotation(pdfRotation(m_rotation));
    const QImage page = m_pdf->render(m_page - 1, size.toSize().expandedTo(QSize(1, 1)), options);
    if (page.isNull()) return page;
    // Pages come transparent where nothing is drawn; paper is white.
    QImage paper(page.size(), QImage::Format_RGB32);
    paper.fill(Qt::white);
    QPainter painter(&paper);
    painter.drawImage(0, 0, page);
    return paper;
  }
  return m_rotation ? m_picture.transformed(QTransform().rotate(m_rotation)) : m_picture;
}

void DocViewer::render() {
  if (!m_open) return;
  // The image is made with `ratio` times the pixels and then marked with that ratio, so on a
  // screen with ratio 2 an 816-wide page is drawn 1632 wide but still occupies 816.
  const qreal ratio = devicePixelRatioF();
  QImage shown;
  if (m_pdf) {
    shown = pageImage(96.0 * m_zoom * ratio);
  } else {
    // naturalSize() is the size before rotation, so the picture is scaled first and turned
    // afterwards.
    QSizeF size = naturalSize() * m_zoom * ratio;
    QImage scaled = m_picture.scaled(size.toSize().expandedTo(QSize(1, 1)), Qt::IgnoreAspectRatio,
                                     m_zoom < 1 ? Qt::SmoothTransformation : Qt::FastTransformation);
    shown = m_rotation ? scaled.transformed(QTransform().rotate(m_rotation)) : scaled;
  }
  if (shown.isNull()) {
    showMessage(QStringLiteral("This page cannot be shown."));
    return;
  }
  QPixmap pixmap = QPixmap::fromImage(shown);
  pixmap.setDevicePixelRatio(ratio);
  m_view->setPixmap(pixmap);
  // The scroll area does not resize its widget, so the label must take the new size here for the
  // scroll bars to fit.
  m_view->resize(pixmap.deviceIndependentSize().toSize());
}

void DocViewer::zoomIn() { setZoom(m_zoom * kZoomStep, false); }
void DocViewer::zoomOut() { setZoom(m_zoom / kZoomStep, false); }
void DocViewer::actualSize() { setZoom(1.0, false); }
void DocViewer::fitToWindow() { setZoom(1.0, true); }

void DocViewer::rotate(int degrees) {
  if (!m_open) return;
  // % keeps the sign in C++, so 360 is added: from 0, a turn by -90 gives -90, then 270.
  m_rotation = ((m_rotation + degrees) % 360 + 360) % 360;
  setZoom(m_zoom, m_fit);
}

bool DocViewer::print() {
  if (!m_open) return false;
  return cPrint::PrintPicture(pageImage(300.0));
}

void DocViewer::resizeEvent(QResizeEvent* event) {
  QScrollArea::resizeEvent(event);
  if (m_open && m_fit) setZoom(1.0, true);
  else if (!m_open) m_view->resize(viewport()->size());
}
