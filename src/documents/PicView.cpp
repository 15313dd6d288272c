/*
 * Shows one library file in a window and passes requests for other files back to the window that
 * opened it. The path travels in the shared value workPath: showp fixes the mode, then displayFile
 * puts the file in the built-in view or gives it to OpenWithBrowser, and records its name in
 * libraryDocFile and libraryPicFile. Erasing takes its path from those names. Adding and scanning
 * go through the opener and then display workPath again, while stepping counts on the opener to
 * call showp. Without a live opener nothing is added and no step is taken.
 */
#include "documents/PicView.h"

#include "common/mainfrm.h"
#include "common/msgbox.h"
#include "common/services.h"
#include "controls/TulnXPButton.h"
#include "dialogs/TaskFrm.h"
#include "dialogs/dialogkit.h"
#include "documents/DocViewer.h"
#include "platform/scan/scanner.h"

#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QStatusBar>
#include <QStyle>
#include <QToolButton>
#include <cmath>

using dialogkit::place;
using dialogkit::px;

namespace {
QToolButton* pictureButton(QWidget* parent, const char* name, QStyle::StandardPixmap icon, const QString& tip) {
  auto* b = new QToolButton(parent);
  b->setObjectName(QString::fromLatin1(name));
  b->setIcon(parent->style()->standardIcon(icon));
  b->setToolTip(tip);
  b->setAutoRaise(false);
  return b;
}

// A QLabel has no click signal, so a label made here acts as a button through eventFilter; the
// hand cursor is what tells the user it can be clicked.
QLabel* pictureLabel(QWidget* parent, const char* name, QStyle::StandardPixmap icon, const QString& tip) {
  auto* l = new QLabel(parent);
  l->setObjectName(QString::fromLatin1(name));
  l->setPixmap(parent->style()->standardIcon(icon).pixmap(20, 20));
  l->setAlignment(Qt::AlignCenter);
  l->setToolTip(tip);
  l->setCursor(Qt::PointingHandCursor);
  l->setFrameShape(QFrame::StyledPanel);
  return l;
}
}  // namespace

// Positions are in twips, stacked in one column down the left side. resizeEvent uses GdViewer1 and
// StatusBar1, so both have to be created here before the window can be shown.
PicView::PicView() {
  setObjectName(QStringLiteral("PicView"));
  setWindowTitle(QStringLiteral("  Document Repository Viewer"));
  setWindowFlag(Qt::Window);
  setFont(dialogkit::formFont());
  FormLoadHook(this);

  // Full-width buttons follow each other every 390 twips, a height of 345 plus a gap of 45. Paired
  // buttons are half wide: the left one covers 60 to 840, the right one starts at 60 + 1620 - 780
  // = 900, which leaves 60 between them.
  const int x = 60, w = 1620, half = 780, h = 345;
  TulnXPButton1 = dialogkit::button(this, "TulnXPButton1", QStringLiteral("Add"), x, 60, w, h);
  // Shares its place with TulnXPButton1; applyMode shows at most one of the two, so they do not
  // cover each other.
  TulnXPButton2 = dialogkit::button(this, "TulnXPButton2", QStringLiteral("Add "), x, 60, w, h);
  TulnXPButton1->setToolTip(QStringLiteral(" Add a picture from a file"));
  TulnXPButton2->setToolTip(QStringLiteral(" Add a picture from a file"));
  AddScan = dialogkit::button(this, "AddScan", QStringLiteral("Scan"), x, 450, w, h);
  AddScan->setToolTip(QStringLiteral(" Add a picture from a scanner "));
  DPic = dialogkit::button(this, "DPic", QStringLiteral("Erase"), x, 840, w, h);
  DPic->setToolTip(QStringLiteral(" Erase picture"));
  pPrint = dialogkit::button(this, "pPrint", QStringLiteral("Print"), x, 1230, w, h);
  pPrint->setToolTip(QStringLiteral(" Print picture"));
  PrevP = pictureButton(this, "PrevP", QStyle::SP_ArrowBack, QStringLiteral(" Previous picture in library"));
  NextP = pictureButton(this, "NextP", QStyle::SP_ArrowForward, QStringLiteral(" Next picture in library"));
  place(PrevP, x, 1620, half, h);
  place(NextP, x + w - half, 1620, half, h);
  Command14 = dialogkit::button(this, "Command14", QStringLiteral("Actual Size"), x, 2010, w, h);
  Command15 = dialogkit::button(this, "Command15", QStringLiteral("Fit to window"), x, 2400, w, h);
  // pictureButton wants an icon, and SP_CustomBase merely fills that argument: the loop below
  // switches both zoom buttons to text only, so the minus and plus signs are what appears.
  btZoomOut = pictureButton(this, "btZoomOut", QStyle::SP_CustomBase, QStringLiteral("Zoom out"));
  btZoomIn = pictureButton(this, "btZoomIn", QStyle::SP_CustomBase, QStringLiteral("Zoom in"));
  btZoomOut->setText(QStringLiteral("\u2212"));
  btZoomIn->setText(QStringLiteral("+"));
  for (QToolButton* b : {btZoomOut, btZoomIn}) {
    QFont f = b->font();
    f.setPointSizeF(f.pointSizeF() * 1.4);
    f.setBold(true);
    b->setFont(f);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  }
  place(btZoomOut, x, 2790, half, h);
  place(btZoomIn, x + w - half, 2790, half, h);
  txtZoom = dialogkit::textBox(this, "txtZoom", QString(), x, 3180, w, 300);
  txtZoom->setReadOnly(true);
  txtZoom->setAlignment(Qt::AlignCenter);

  Frame1 = new QFrame(this);
  Frame1->setObjectName(QStringLiteral("Frame1"));
  Frame1->setFrameShape(QFrame::StyledPanel);
  place(Frame1, x, 3540, w, 840);
  Label1 = dialogkit::label(Frame1, "Label1", QStringLiteral(" Page:"), 60, 120, 660, 255);
  lbPage = dialogkit::label(Frame1, "lbPage", QStringLiteral("0/0"), 720, 120, 840, 255);
  btFirstpage =
      pictureButton(Frame1, "btFirstpage", QStyle::SP_MediaSkipBackward, QStringLiteral(" Move to the first record "));
  btPreviousPage = pictureButton(Frame1, "btPreviousPage", QStyle::SP_MediaSeekBackward,
                                 QStringLiteral(" Move to the previous record "));
  btNextPage =
      pictureButton(Frame1, "btNextPage", QStyle::SP_MediaSeekForward, QStringLiteral(" Move to the next record "));
  btlastpage =
      pictureButton(Frame1, "btlastpage", QStyle::SP_MediaSkipForward, QStringLiteral(" Move to the last record "));
  // The four page buttons start at 60, 435, 810 and 1185 inside Frame1; the last ends at 1545,
  // within the frame's width of 1620.
  int bx = 60;
  for (QToolButton* b : {btFirstpage, btPreviousPage, btNextPage, btlastpage}) {
    place(b, bx, 450, 360, 300);
    bx += 375;
  }

  Check1 = new QCheckBox(QStringLiteral("Use Native"), this);
  Check1->setObjectName(QStringLiteral("Check1"));
  place(Check1, x, 4440, w, 285);
  Image1 = pictureLabel(this, "Image1", QStyle::SP_FileDialogInfoView, QStringLiteral("Where the file is"));
  Image2 = pictureLabel(this, "Image2", QStyle::SP_BrowserReload, QStringLiteral("Rotate"));
  place(Image1, x, 4785, half, 360);
  place(Image2, x + w - half, 4785, half, 360);
  Image1->installEventFilter(this);
  Image2->installEventFilter(this);
  dclose = dialogkit::button(this, "dclose", QStringLiteral("Close"), x, 5205, w, h);
  dclose->setToolTip(QStringLiteral(" Exit picture viewer"));

  Rotate = new QMenu(QStringLiteral("Rotate"), this);
  Rotate->setObjectName(QStringLiteral("Rotate"));
  rot90 = Rotate->addAction(QStringLiteral("Rotate   90 degrees"));
  rot180 = Rotate->addAction(QStringLiteral("Rotate 180 degrees"));
  rot270 = Rotate->addAction(QStringLiteral("Rotate 270 degrees"));
  rot90->setObjectName(QStringLiteral("rot90"));
  rot180->setObjectName(QStringLiteral("rot180"));
  rot270->setObjectName(QStringLiteral("rot270"));

  GdViewer1 = new DocViewer(this);
  Label2 = dialogkit::label(this, "Label2", QStringLiteral("File not found"), 1860, 180, 3000, 285);
  Label2->setStyleSheet(QStringLiteral("color: #a00000; font-weight: bold;"));
  Label2->hide();
  StatusBar1 = new QStatusBar(this);
  StatusBar1->setObjectName(QStringLiteral("StatusBar1"));

  setMinimumSize(px(kMinWidth), px(kMinHeight));
  resize(px(11520), px(8640));

  connect(TulnXPButton1, &QAbstractButton::clicked, this, &PicView::Add_Click);
  connect(TulnXPButton2, &QAbstractButton::clicked, this, &PicView::Add_Click);
  connect(AddScan, &QAbstractButton::clicked, this, &PicView::AddScan_Click);
  connect(DPic, &QAbstractButton::clicked, this, &PicView::DPic_Click);
  connect(pPrint, &QAbstractButton::clicked, this, &PicView::pPrint_Click);
  connect(PrevP, &QAbstractButton::clicked, this, &PicView::PrevP_Click);
  connect(NextP, &QAbstractButton::clicked, this, &PicView::NextP_Click);
  connect(dclose, &QAbstractButton::clicked, this, &QWidget::close);
  // Size, zoom and page buttons are wired straight to the view and pass through no handler of this
  // class; the view reports back through zoomChanged and pageChanged.
  connect(Command14, &QAbstractButton::clicked, GdViewer1, &DocViewer::actualSize);
  connect(Command15, &QAbstractButton::clicked, GdViewer1, &DocViewer::fitToWindow);
  connect(btZoomIn, &QAbstractButton::clicked, GdViewer1, &DocViewer::zoomIn);
  connect(btZoomOut, &QAbstractButton::clicked, GdViewer1, &DocViewer::zoomOut);
  connect(btFirstpage, &QAbstractButton::clicked, GdViewer1, &DocViewer::firstPage);
  connect(btPreviousPage, &QAbstractButton::clicked, GdViewer1, &DocViewer::previousPage);
  connect(btNextPage, &QAbstractButton::clicked, GdViewer1, &DocViewer::nextPage);
  connect(btlastpage, &QAbstractButton::clicked, GdViewer1, &DocViewer::lastPage);
  connect(rot90, &QAction::triggered, this, [this] { GdViewer1->rotate(90); });
  connect(rot180, &QAction::triggered, this, [this] { GdViewer1->rotate(180); });
  connect(rot270, &QAction::triggered, this, [this] { GdViewer1->rotate(270); });
  // Shows the zoom factor as a percentage with at most one decimal: 0.6667 gives 666.7, rounded to
  // 667, shown as 66.7.
  connect(GdViewer1, &DocViewer::zoomChanged, this,
          [this](double zoom) { txtZoom->setText(QString::number(std::round(zoom * 1000) / 10)); });
  connect(GdViewer1, &DocViewer::pageChanged, this, [this](int page, int count) {
    lbPage->setText(QString::number(page) + QLatin1Char('/') + QString::number(count));
  });
}

PicView::~PicView() = default;

// The opener is not a QObject here, so its lifetime is followed through a second pointer to its
// window. Both must belong together: a null lifetime makes opener() return null even when an
// opener was given.
void PicView::setOpener(LibraryOpener* opener, QObject* lifetime) {
  m_opener = opener;
  m_openerLife = lifetime;
}

// The QPointer turns null when the opener's window is destroyed, while m_opener keeps its old
// address. Reach the opener through this method, not through m_opener, and test the result for
// null.
LibraryOpener* PicView::opener() const { return m_openerLife ? m_opener : nullptr; }

// The mode is taken when the file is handed over and kept with it: other windows
// change the library values while the viewer stays open.
void PicView::applyMode() {
  m_docMode = libraryDocMode;
  TulnXPButton1->setVisible(!m_docMode);
  TulnXPButton2->setVisible(m_docMode);
  AddScan->setVisible(!m_docMode && scan::available());
  Frame1->setVisible(m_docMode);
  // Has to follow the mode lines above, which would otherwise show the add and scan buttons again.
  // The other branch shows DPic because an earlier call for a read-only user may have hidden it.
  if (readOnlyUser) {
    for (QWidget* w : {static_cast<QWidget*>(DPic), static_cast<QWidget*>(AddScan),
                       static_cast<QWidget*>(TulnXPButton1), static_cast<QWidget*>(TulnXPButton2)})
      w->hide();
  } else {
    DPic->show();
  }
}

// The old file is closed before the mode changes, and the mode is set before displayFile, which
// uses it to choose how the file opens. Openers call this again for each step to another file, so
// it must work on a window already showing.
void PicView::showp() {
  GdViewer1->close();
  applyMode();
  show();
  raise();
  activateWindow();
  NextP->setFocus();
  displayFile(workPath);
}

// Leaves the two library names matching what is shown: both hold the path, or both are empty when
// the file does not exist. DPic_Click then finds nothing to erase after a missing file.
void PicView::displayFile(const QString& path) {
  txtZoom->clear();
  lbPage->setText(QStringLiteral("0/0"));
  if (!FileExists(path)) {
    libraryPicFile.clear();
    libraryDocFile.clear();
    GdViewer1->close();
    Label2->show();
    // The label lies inside the area resizeEvent gives to the view, so it is raised to be seen
    // above it.
    Label2->raise();
    QApplication::processEvents();
    return;
  }
  // Pictures go into the view; in document mode that holds just for names ending in PDF in either
  // case, so "plan.Pdf" opens here and "plan.doc" goes to OpenWithBrowser. Ticking "Use Native"
  // sends both kinds there.
  const bool intoViewer = !Check1->isChecked() && (!m_docMode || path.right(3).toUpper() == QLatin1String("PDF"));
  GdViewer1->close();
  if (intoViewer) {
    QApplication::processEvents();
    GdViewer1->open(path);  // a file it cannot show says so in the view
  } else {
    OpenWithBrowser(path);
  }
  Label2->hide();
  libraryDocFile = path;
  libraryPicFile = path;
}

// The buttons are hidden from read-only users, but the handlers are public and can be called
// directly, so each one that changes the library asks here first. True means refused, with the
// user already told.
bool PicView::refuseReadOnly() {
  if (!readOnlyUser) return false;
  MsgBox(QStringLiteral("Your user role allows you to view the library only."), vb::vbExclamation,
         QStringLiteral(" Library"));
  return true;
}

// A cancelled choice leaves workPath as it was, so the display call at the end simply shows the
// current file again; the same happens when the opener is gone.
void PicView::Add_Click() {
  if (refuseReadOnly()) return;
  libraryScanning = false;
  if (LibraryOpener* o = opener()) o->AddToLibrary();
  NextP->setFocus();
  displayFile(workPath);
}

void PicView::AddScan_Click() {
  if (refuseReadOnly()) return;
  // The flag is raised just for the length of the opener's call and lowered before the result is
  // displayed.
  libraryScanning = true;
  if (LibraryOpener* o = opener()) o->ScanToLibrary();
  libraryScanning = false;
  NextP->setFocus();
  displayFile(workPath);
}

void PicView::DPic_Click() {
  if (refuseReadOnly()) return;
  // A reference, not a copy, so that clearing it after the deletion empties the shared library
  // value itself.
  QString& file = m_docMode ? libraryDocFile : libraryPicFile;
  if (file.isEmpty()) return;
  const QString what = m_docMode ? QStringLiteral("document") : QStringLiteral("picture");
  // vbDefaultButton2 makes No the default answer, so pressing Enter by habit keeps the file.
  const int answer = MsgBox(QStringLiteral("This option will permanently remove this %1 from the library.\n"
                                           "This option cannot be reversed.\n"
                                           "Are you sure you want to do this? ('Yes' will delete)")
                                .arg(what),
                            vb::vbYesNo | vb::vbExclamation | vb::vbDefaultButton2, QStringLiteral(" Confirm Delete"));
  if (answer != vb::vbYes) return;
  // Copied because the message box below runs its own event loop and the shared value is cleared
  // at the end; the path announced is thus the path deleted. The view lets go of the file before
  // the deletion.
  const QString path = file;
  MsgBox(QStringLiteral("Erasing ") + path);
  GdViewer1->close();
  DeleteFileIfPresent(path);
  file.clear();
  close();
}

// The notice appears after print() has returned True, and a print that returns False ends without
// one. repaint() draws it at once, since the one-second pause would otherwise begin before a
// normal paint event is handled.
void PicView::pPrint_Click() {
  if (!GdViewer1->print()) return;
  TaskFrm* wait = TaskFrm::instance();
  wait->Label1->setText(QStringLiteral(" Printing Image..."));
  wait->show();
  wait->repaint();
  PauseSeconds(1);
  TaskFrm::unload();
}

void PicView::PrevP_Click() {
  if (LibraryOpener* o = opener()) o->PrevDoc();
}

// Displays nothing itself: the opener sets workPath and calls showp, which also takes the mode
// afresh.
void PicView::NextP_Click() {
  if (LibraryOpener* o = opener()) o->NextDoc();
}

void PicView::Image1_Click() {
  if (!libraryPicFile.isEmpty()) MsgBox(libraryPicFile, vb::vbInformation);
}

void PicView::Image2_Click() { Rotate->popup(QCursor::pos()); }

// The view starts at 1740, 60 twips right of the button column, and leaves 60 at the right edge
// and 600 below for the status bar. The zero limits keep a tiny window from giving negative sizes.
// The status bar is placed by hand, in pixels, because a plain QWidget does not lay one out.
void PicView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int w = width() * dialogkit::kTwipsPerPixel, h = height() * dialogkit::kTwipsPerPixel;
  place(GdViewer1, 1740, 60, std::max(0, w - 1800), std::max(0, h - 660));
  const int bar = StatusBar1->sizeHint().height();
  StatusBar1->setGeometry(0, this->height() - bar, this->width(), bar);
}

// The type is tested before the cast, which is valid for mouse events alone. The event is passed
// on to the base class, so the labels still get it.
bool PicView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    if (watched == Image1) Image1_Click();
    if (watched == Image2) Image2_Click();
  }
  return QWidget::eventFilter(watched, event);
}
