#pragma once
// The document and picture viewer of the library viewer window: PDF documents page by
// page and pictures (BMP, GIF, JPEG, PNG, TIFF), with zoom, rotation and printing.
// Files are decoded within bounds; one that cannot be shown says so in the view.

#include <QImage>
#include <QScrollArea>
#include <QString>
#include <memory>

class QLabel;
class QPdfDocument;

class DocViewer : public QScrollArea {
  Q_OBJECT

 public:
  explicit DocViewer(QWidget* parent = nullptr);
  ~DocViewer() override;

  // Opens a PDF document (by its content, whatever its name) or a picture, fitted to
  // the window at page 1. False when it cannot be shown; the view then tells why.
  bool open(const QString& path);
  void close();
  bool isOpen() const { return m_open; }
  QString message() const;  // what the view tells when nothing is shown

  int pageCount() const;
  int currentPage() const { return m_page; }  // 1-based; 0 when nothing is open
  void firstPage();
  void previousPage();
  void nextPage();
  void lastPage();

  double zoom() const { return m_zoom; }  // 1 = 100 %
  void zoomIn();
  void zoomOut();
  void actualSize();
  void fitToWindow();

  // Turns the shown page or picture further by 90, 180 or 270 degrees.
  void rotate(int degrees);
  int rotation() const { return m_rotation; }
  QSize shownSize() const;  // pixels of the page as shown

  // The shown page, rotated, at `dotsPerInch` (pictures at their own size).
  QImage pageImage(double dotsPerInch) const;
  // Prints the shown page fitted to the printable area; true when it printed.
  bool print();

  // Upper bounds of what is decoded.
  static constexpr qint64 kMaxPicturePixels = 100'000'000;
  static constexpr int kAllocationLimitMb = 512;

 signals:
  void zoomChanged(double zoom);
  void pageChanged(int page, int count);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  QSizeF naturalSize() const;  // pixels at 100 %, before rotation
  void setZoom(double zoom, bool fit);
  void render();
  void showMessage(const QString& text);
  void goTo(int page);

  QLabel* m_view;
  std::unique_ptr<QPdfDocument> m_pdf;
  QImage m_picture;
  bool m_open = false;
  bool m_fit = true;
  int m_page = 0;
  int m_rotation = 0;
  double m_zoom = 1.0;
};
