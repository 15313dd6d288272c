#include "documents/cPrint.h"

#include "documents/RichTextBox.h"
#include "documents/merge.h"
#include "common/msgbox.h"
#include "common/savetarget.h"
#include "common/mainfrm.h"
#include "platform/print/pdffile.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTextDocument>

#include <cmath>
#include <memory>

namespace cPrint {

int printOffsetLeft = 0, printOffsetTop = 0;
print::Edges printArea, pageArea, drawArea;
int pageTextTop = 0;
int printTextLength = 0;
int nextPrintChar = 0;

namespace {
struct Job {
  print::Target target;
  QPainter painter;
  int pages = 0;           // pages begun by documents printed into the open job
  bool groupFile = false;  // the PDF file a group of jobs shares
  bool failed = false;     // stopped part-way: what it printed is not kept
  // With no printer: the chosen file, replaced only by a whole printout.
  std::unique_ptr<print::PdfFile> pdf;
};
std::unique_ptr<Job> g_job;
// Between the jobs of a group, the PDF file they share stays open: every letter or copy
// of one command lands in one file, in order.
std::unique_ptr<Job> g_held;

int g_groupDepth = 0;
QString g_groupFile;  // the PDF file the user chose for the group's first job
int g_groupJobs = 0;
QString g_lastError;

// With no printer installed: a PDF file the user picks (once per group).
std::unique_ptr<QPrinter> pdfFallback(std::unique_ptr<print::PdfFile>& pdf) {
  if (g_groupDepth > 0 && g_groupJobs > 0 && g_groupFile.isEmpty()) return nullptr;  // the group's file was refused
  MsgBox(QStringLiteral("No printer is installed on this computer. The printout is saved as a PDF file instead."),
         vb::vbInformation, QStringLiteral(" Print"));
  QString file = QFileDialog::getSaveFileName(QApplication::activeWindow(), QStringLiteral("Save the printout as"),
                                              QDir::homePath() + QStringLiteral("/printout.pdf"),
                                              QStringLiteral("PDF files (*.pdf)"));
  if (g_groupDepth > 0) g_groupJobs = 1;
  if (file.isEmpty()) return nullptr;
  if (!file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive)) file += QStringLiteral(".pdf");
  // A refused file leaves the group without one: its later jobs go nowhere either.
  if (SaveTargetRefused(file, QStringLiteral(" Print"))) return nullptr;
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  pdf = std::make_unique<print::PdfFile>(file);
  if (!pdf->open(printer.get())) {
    g_lastError = QStringLiteral("The printout could not be saved in the file ") + QDir::toNativeSeparators(file) +
                  QStringLiteral(":\n") + pdf->errorText();
    MsgBox(g_lastError, vb::vbExclamation, QStringLiteral(" Print"));
    pdf.reset();
    return nullptr;
  }
  if (g_groupDepth > 0) g_groupFile = file;
  printer->setPageSize(print::targetPaper());
  return printer;
}

print::Target openTarget(bool& cancelled, std::unique_ptr<print::PdfFile>& pdf) {
  cancelled = false;
  if (print::targetSource()) return print::targetSource()();
  print::Target t;
  const QString name = print::systemPrinterName();
  if (name.isEmpty()) {
    t.printer = pdfFallback(pdf);
    cancelled = !t.printer;
    return t;
  }
  const QPrinterInfo info = QPrinterInfo::printerInfo(name);
  t.printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
  // A printer keeps the paper Qt starts every printer on (A4) wherever the queue has it:
  // the queue's own default paper is the one it holds.
  if (const QPageSize paper = info.defaultPageSize(); paper.isValid()) t.printer->setPageSize(paper);
  const QMarginsF strip = t.printer->pageLayout().minimumMargins();  // points
  const QPageLayout::Unit unit = t.printer->pageLayout().units();
  const double toTwips = unit == QPageLayout::Point        ? 20.0
                         : unit == QPageLayout::Inch       ? 1440.0
                         : unit == QPageLayout::Millimeter ? 1440.0 / 25.4
                                                           : 20.0;
  t.stripLeft = int(std::lround(strip.left() * toTwips));
  t.stripTop = int(std::lround(strip.top() * toTwips));
  return t;
}

QSizeF paperTwips(QPrinter* printer) {
  const QRectF full = printer->pageLayout().fullRect(QPageLayout::Point);
  return {full.width() * 20.0, full.height() * 20.0};
}

QPointF deviceCorner(const print::Edges& e) {
  return {double(printOffsetLeft + e.left), double(printOffsetTop + e.top)};
}

RichTextBox* footerBox() {
  static RichTextBox* box = nullptr;
  if (!box) box = new RichTextBox;
  return box;
}

// Ends the job's painting. A printout saved as a PDF file takes the file's name only
// when it is whole; false, the clerk told which file and why, when it could not be saved
// (the file there before is kept as it was).
bool finish(std::unique_ptr<Job> job) {
  // The printer's own word on how the job went is weak: the file itself is checked.
  if (job->painter.isActive()) job->painter.end();
  if (!job->pdf) return true;
  if (!job->failed && job->pdf->commit()) return true;
  if (job->groupFile) g_groupFile.clear();  // the group's later jobs go nowhere either
  if (job->failed) return false;            // the stop was reported; the cut printout goes
  g_lastError = QStringLiteral("The printout could not be saved in the file ") +
                QDir::toNativeSeparators(job->pdf->path()) + QStringLiteral(":\n") + job->pdf->errorText();
  MsgBox(g_lastError, vb::vbExclamation, QStringLiteral(" Print"));
  return false;
}

// Ends the open job, or holds a group's file open for its next job. False when what
// was printed could not be saved.
bool endJob() {
  if (!g_job) return true;
  if (g_job->groupFile && g_groupDepth > 0 && !g_job->failed &&
      g_job->target.printer->printerState() != QPrinter::Aborted) {
    g_held = std::move(g_job);
    return true;
  }
  return finish(std::move(g_job));
}

void drawInto(RichTextBox* box, const print::Edges& area) {
  if (!g_job) return;
  const print::Paginator p(*box->document(), g_job->target.printer.get(), area.right - area.left,
                           area.bottom - area.top);
  p.drawClipped(g_job->painter, deviceCorner(area), QSizeF(area.right - area.left, area.bottom - area.top));
}
}  // namespace

bool JobOpen() { return bool(g_job); }

QString LastPrintError() { return g_lastError; }

bool PrinterSetup(double left, double top, double right, double bottom) {
  Q_UNUSED(top);
  EndRichTextPrint();
  g_lastError.clear();
  if (g_held) {
    // The next job of a group goes on a new page of the group's file.
    g_job = std::move(g_held);
    g_job->target.printer->newPage();
    g_job->pages = 0;  // the new page is this job's first
  }
  while (!g_job) {
    bool cancelled = false;
    auto job = std::make_unique<Job>();
    job->target = openTarget(cancelled, job->pdf);
    if (cancelled) {
      if (g_lastError.isEmpty()) g_lastError = QStringLiteral("The printout was cancelled.");
      dialogAnswer = true;
      return false;
    }
    if (job->target.printer) {
      job->target.printer->setFullPage(true);
      if (job->painter.begin(job->target.printer.get())) {
        job->groupFile =
            g_groupDepth > 0 && job->target.printer->outputFormat() == QPrinter::PdfFormat && !print::targetSource();
        g_job = std::move(job);
        break;
      }
    }
    g_lastError = QStringLiteral("Error  ") + QString::number(kPrinterOpenError) + QStringLiteral(" has occured.");
    response = MsgBox(g_lastError, vb::vbAbortRetryIgnore, QStringLiteral("Printer error"));
    if (response == vb::vbRetry) continue;
    if (response == vb::vbAbort) dialogAnswer = true;
    return false;
  }
  pageTextTop = 0;
  QPrinter* printer = g_job->target.printer.get();
  printOffsetLeft = g_job->target.stripLeft;
  printOffsetTop = g_job->target.stripTop;
  printArea = print::textArea(paperTwips(printer), printOffsetLeft, printOffsetTop, int(std::lround(left)),
                              int(std::lround(right)), int(std::lround(bottom)));
  const QSizeF paper = paperTwips(printer);
  pageArea = {0, 0, int(std::lround(paper.width())) - 2 * printOffsetLeft,
              int(std::lround(paper.height())) - 2 * printOffsetTop};
  return true;
}

void RenderFooterBand(RichTextBox* box) {
  drawArea = print::footerBand(printArea);
  if (reserveFooter && box) drawInto(box, drawArea);
}

void PrintPageFooter() {
  if (pageNumber < 1) pageNumber = 1;
  RichTextBox* box = footerBox();
  box->clear();
  if (!footerRtf.isEmpty()) box->setTextRTF(footerRtf);
  FillLetterPlaceholders(box);
  RenderFooterBand(box);
  ++pageNumber;
}

namespace {
// The page loop of PrintRichText; false when the job could not be opened or failed.
bool printPages(RichTextBox* box, int startTop, bool intoOpenJob = false) {
  if (intoOpenJob ? !g_job
                  : !PrinterSetup(marginLeft * 1440.0, marginTop * 1440.0, marginRight * 1440.0, marginBottom * 1440.0))
    return false;
  const bool followsPages = intoOpenJob && g_job->pages > 0;
  pageTextTop = startTop >= 1 ? startTop : int(std::lround(marginTop * 1440.0));
  printTextLength = box->textLength();
  nextPrintChar = 0;
  drawArea = print::bodyArea(printArea, pageTextTop, reserveFooter);
  const print::Paginator pages(*box->document(), g_job->target.printer.get(), drawArea.right - drawArea.left,
                               drawArea.bottom - drawArea.top);
  const int count = pages.pageCount();
  for (int i = 0; i < count; ++i) {
    const bool failed = ((i > 0 || followsPages) && !g_job->target.printer->newPage()) ||
                        (print::pageCheck() && !print::pageCheck()(i));
    if (failed) {
      g_job->failed = true;
      g_job->target.printer->abort();
      EndRichTextPrint(box);
      g_lastError = QStringLiteral("The printer stopped on page ") + QString::number(i + 1) +
                    QStringLiteral(". The printout is incomplete.");
      MsgBox(g_lastError, vb::vbExclamation, QStringLiteral("Printer error"));
      return false;
    }
    drawArea = print::bodyArea(printArea, pageTextTop, reserveFooter);
    pages.drawPage(g_job->painter, i, deviceCorner(drawArea));
    ++g_job->pages;
    PrintPageFooter();
  }
  nextPrintChar = printTextLength;
  return intoOpenJob || endJob();
}
}  // namespace

bool PrintRichText(RichTextBox* box, int startTop) { return PrintRichTextInJob(box, startTop, false); }

bool PrintRichTextInJob(RichTextBox* box, int startTop, bool intoOpenJob) {
  if (!box) return false;
  // What the box held goes back when nothing or not all was printed.
  QTextDocument* before = box->document()->clone(box);
  const int pageBefore = pageNumber;
  FillLetterPlaceholders(box);
  if (printPages(box, startTop, intoOpenJob)) {
    delete before;
    return true;
  }
  box->setDocument(before);
  pageNumber = pageBefore;
  return false;
}

void EndRichTextPrint(RichTextBox*) { (void)endJob(); }

bool PrintPicture(const QImage& picture) {
  if (picture.isNull() || !PrinterSetup(0, 0, 0, 0)) return false;
  QPrinter* printer = g_job->target.printer.get();
  const double perTwip = printer->resolution() / 1440.0;
  const QRectF paper = printer->paperRect(QPrinter::DevicePixel);
  const QRectF room = paper.adjusted(printOffsetLeft * perTwip, printOffsetTop * perTwip, -printOffsetLeft * perTwip,
                                     -printOffsetTop * perTwip);
  QSizeF size = QSizeF(picture.size()).scaled(room.size(), Qt::KeepAspectRatio);
  const QRectF place(room.left() + (room.width() - size.width()) / 2, room.top(), size.width(), size.height());
  g_job->painter.setRenderHint(QPainter::SmoothPixmapTransform);
  g_job->painter.drawImage(place, picture);
  const bool ok = !print::pageCheck() || print::pageCheck()(0);
  if (!ok) {
    g_job->failed = true;
    g_job->target.printer->abort();
  }
  return endJob() && ok;
}

void NewPrintPage() {
  if (g_job) g_job->target.printer->newPage();
}

void PrintLabelText(int column, int row, RichTextBox* box) {
  if (!box || !g_job) return;
  FillLetterPlaceholders(box);
  const print::LabelSheet sheet{labelWidth, labelHeight, labelColumnGap, labelRowGap, marginLeft, marginTop};
  const QPointF origin = print::labelCellOrigin(sheet, column, row);
  printTextLength = box->textLength();
  nextPrintChar = 0;
  const int left = int(std::lround(origin.x() + printArea.left));
  const int top = int(std::lround(origin.y() + pageTextTop));
  drawArea = {left, top, printArea.right, printArea.bottom};
  const print::Edges cell{left, top, left + int(std::lround(labelWidth * 1440.0)),
                          top + int(std::lround(labelHeight * 1440.0))};
  drawInto(box, cell);
  nextPrintChar = printTextLength;
}

JobGroup::JobGroup() {
  if (g_groupDepth++ == 0) {
    g_groupFile.clear();
    g_groupJobs = 0;
  }
}

JobGroup::~JobGroup() {
  if (--g_groupDepth > 0 || !g_held) return;
  if (!finish(std::move(g_held))) return;
  MsgBox(QStringLiteral("The printout was saved in the file ") + QDir::toNativeSeparators(g_groupFile) +
             QStringLiteral("."),
         vb::vbInformation, QStringLiteral(" Print"));
}

}  // namespace cPrint
