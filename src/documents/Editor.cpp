/*
 * Builds the preview around three text boxes, of which only the page body is shown, and sends that
 * body to the printer or to a text file. Print sets the margins and, for reports with a print
 * mode, asks what to print; letters and labels go to a runner registered beforehand, once the
 * preview has closed. Shared variables carry the choices between the dialogs, with dialogAnswer
 * True meaning cancelled. The body wraps at a width taken from the target paper, so preview and
 * printout break lines alike.
 */
#include "documents/Editor.h"

#include "common/savetarget.h"
#include "controls/TulnXPButton.h"
#include "documents/ReplaceToken.h"
#include "documents/RichTextBox.h"
#include "common/msgbox.h"
#include "dialogs/dialogkit.h"
#include "common/mainfrm.h"

#include "documents/LabelFrm.h"
#include "documents/PrintFrm.h"
#include "documents/cPrint.h"
#include "platform/print/layout.h"
#include "dialogs/TaskFrm.h"
#include "common/services.h"
#include "platform/files/safewrite.h"

#include <QApplication>
#include <QTextEdit>
#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QStandardPaths>

#include <cmath>

using namespace dialogkit;

namespace {
constexpr int kBarHeight = 615;       // twips below the page body for the check box and buttons
constexpr float kPrintMargin = 0.8f;  // inches on each side of what Print prints
}

Editor::Editor() {
  setObjectName(QStringLiteral("Editor"));
  setWindowTitle(QStringLiteral("  Report Preview"));
  setModal(false);
  // The window is still hidden, so Qt delivers the resize event only when it is shown; by then the
  // boxes and buttons that resizeEvent() places exist.
  resize(px(11400), px(8400));

  RichTextBox1 = new RichTextBox(this);
  RichTextBox1->setObjectName(QStringLiteral("RichTextBox1"));
  RichTextBox1->setReadOnly(true);
  wrapAsPrinted(RichTextBox1);
  RichTextBox2 = new RichTextBox(this);
  RichTextBox2->setObjectName(QStringLiteral("RichTextBox2"));
  RichTextBox2->setVisible(false);
  RichTextBox3 = new RichTextBox(this);
  RichTextBox3->setObjectName(QStringLiteral("RichTextBox3"));
  RichTextBox3->setVisible(false);

  Check1 = new QCheckBox(QStringLiteral("Allow editing before printing"), this);
  Check1->setObjectName(QStringLiteral("Check1"));
  // Unticking does not lock the page again: what was typed stays typed.
  connect(Check1, &QCheckBox::toggled, this, [this](bool on) {
    if (on) RichTextBox1->setReadOnly(false);
  });

  iPrint = new TulnXPButton(QStringLiteral("iPrint"), QStringLiteral("Print "), this);
  iPrint2File = new TulnXPButton(QStringLiteral("iPrint2File"), QStringLiteral("Print to File"), this);
  iContinue = new TulnXPButton(QStringLiteral("iContinue"), QStringLiteral("Continue"), this);
  ICancel = new TulnXPButton(QStringLiteral("ICancel"), QStringLiteral("Cancel "), this);
  connect(iPrint, &TulnXPButton::Click, this, &Editor::iPrintClick);
  connect(iPrint2File, &TulnXPButton::Click, this, &Editor::iPrint2FileClick);
  // Accepting leaves dialogAnswer as it was; the Cancel handler below sets it to True before
  // rejecting, so a caller can read it as soon as the dialog returns.
  connect(iContinue, &TulnXPButton::Click, this, [this]() { accept(); });
  connect(ICancel, &TulnXPButton::Click, this, [this]() {
    dialogAnswer = true;
    reject();
  });
}

namespace {
// Holds the one runner shared by all previews. It is created on first use, so a window can
// register before any Editor exists, and it is empty until then.
Editor::ListPrintRunner& listPrintRunner() {
  static Editor::ListPrintRunner runner;
  return runner;
}
}  // namespace

void Editor::setListPrintRunner(ListPrintRunner runner) { listPrintRunner() = std::move(runner); }

// A preview that is still visible is kept and returned with its contents, so callers that need
// empty boxes must clear them.
Editor* Editor::fresh() {
  if (exists() && !existing()->isVisible()) unload();
  return instance();
}

void Editor::clearBoxes() {
  for (RichTextBox* box : {RichTextBox1, RichTextBox2, RichTextBox3}) {
    box->clear();
    box->setSelStart(0);
  }
}

// Works in twips, 1440 to the inch. Letter paper is 612 points or 12240 twips; margins of 0.8 inch
// on both sides take 2304 and leave 9936 for layoutWidth() to convert.
int PrintedLineWidth(float leftInches, float rightInches) {
  const double paper = print::targetPaper().sizePoints().width() * 20.0;  // twips
  double twips = paper - std::lround((leftInches + rightInches) * 1440.0);
  // A line shorter than one inch counts as none; one-inch margins are used instead, which leaves
  // 9360 twips on Letter paper.
  if (twips < 1440) twips = paper - 2 * 1440;  // margins that leave no line
  return int(print::layoutWidth(twips));
}

void wrapAsPrinted(QTextEdit* box) {
  // Unhinted widths, as on paper: hinted screen widths are wider at small sizes and
  // would break lines earlier than the printout does. The printout is laid out at the
  // screen's resolution and this width (print::Paginator), so the lines break alike.
  box->document()->setUseDesignMetrics(true);
  const int margin = int(std::lround(box->document()->documentMargin()));  // none on paper
  box->setLineWrapMode(QTextEdit::FixedPixelWidth);
  // The fixed width includes the document margin on both sides, so it is added twice; without it
  // the text would wrap earlier than on paper.
  box->setLineWrapColumnOrWidth(PrintedLineWidth(kPrintMargin, kPrintMargin) + 2 * margin);
}

// Buttons are placed from the right edge, each 1335 + 120 = 1455 twips further left. At the
// starting width of 11400, Cancel begins at 9945 and Print at 5580, clear of the check box, which
// ends at 3420.
void Editor::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  const int w = width(), h = height();
  const int bar = px(kBarHeight);
  RichTextBox1->setGeometry(px(60), px(60), w - px(120), h - bar - px(60));
  const int top = h - bar + px(120);
  Check1->setGeometry(px(120), top + px(60), px(3300), px(285));
  const int bw = px(1335), bh = px(405), gap = px(120);
  ICancel->setGeometry(w - gap - bw, top, bw, bh);
  iContinue->setGeometry(w - 2 * (gap + bw), top, bw, bh);
  iPrint2File->setGeometry(w - 3 * (gap + bw), top, bw, bh);
  iPrint->setGeometry(w - 4 * (gap + bw), top, bw, bh);
}

void Editor::iPrintClick() {
  pageNumber = 1;
  // The same margin that wrapAsPrinted() used for the page body; a different value here would make
  // the printed lines break elsewhere than in the preview.
  marginLeft = marginTop = marginRight = marginBottom = kPrintMargin;
  if (activeFormCode == kDashboard || activeFormCode >= 8) {
    printChoiceCount = 3;
    printChoices[1] = QStringLiteral("Current report");
    if (printMode == 81) {
      printChoices[2] = QStringLiteral("Letters for Expired Zoning Permits");
      printChoices[3] = QStringLiteral("Labels for Expired Zoning Permits");
      labelTemplate = QStringLiteral("zexpired.rtf");
    } else if (printMode == 82) {
      printChoices[2] = QStringLiteral("Letters for Anticipated Expiring Permits");
      printChoices[3] = QStringLiteral("Labels for Anticipated Expiring Permits");
      labelTemplate = QStringLiteral("zexpiring.rtf");
    }
    labelMode = false;
    // With print mode 0 there is nothing to choose, and the page body is printed straight away.
    if (printMode != 0) {
      PrintFrm::showModal();
      if (dialogAnswer) return;
      // Only the first three letters decide: CUR falls through to printBody(), LAB asks for label
      // settings first, and other values go directly to the runner.
      const QString choice = printChoice.left(3);
      if (choice != QLatin1String("CUR")) {
        // Letters and labels are carried out by the window that opened the preview.
        if (choice == QLatin1String("LAB")) {
          labelMode = true;
          // Replaces the template set above, which therefore holds only when letters are chosen.
          labelTemplate = QStringLiteral("lab.rtf");
          LabelFrm::showModal();
          if (dialogAnswer) return;
        }
        hide();
        close();
        const int mode = printMode;
        // The runner is copied before the call, so a new registration made while it runs cannot
        // destroy the function in use. With none registered, the preview just closes.
        if (const ListPrintRunner run = listPrintRunner()) run(mode);
        return;
      }
    }
  }
  printBody();
}

void Editor::printBody() {
  TaskFrm* wait = TaskFrm::instance();
  wait->Label1->setText(QStringLiteral("Printing to default printer..."));
  wait->show();
  // The pause and processEvents() let the wait window appear before printing starts.
  PauseSeconds(1);
  QApplication::processEvents();
  cPrint::PrintRichText(RichTextBox1, 0);
  TaskFrm::unload();
}

QString AskWherePrintTextGoes(QWidget* parent) {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // The documents location may be empty or name a folder that does not exist; the home folder then
  // stands in.
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::homePath();
  return QFileDialog::getSaveFileName(parent, QStringLiteral("Print to File"),
                                      QDir(folder).filePath(QStringLiteral("Print.txt")),
                                      QStringLiteral("Text files (*.txt);;All files (*)"), nullptr,
                                      QFileDialog::DontUseNativeDialog);
}

void Editor::iPrint2FileClick() {
  dialogAnswer = false;
  // The clerk picks the place: a file in a private temporary folder is never found again.
  const QString path = AskWherePrintTextGoes(this);
  // An empty path means the dialog was cancelled. It is tested first, so SaveTargetRefused() is
  // asked only about a chosen file.
  if (path.isEmpty() || SaveTargetRefused(path, QStringLiteral(" Print to File"))) return;
  QString text = RichTextBox1->toPlainText();
  // toPlainText() ends lines with a bare \n; the file gets \r\n, so "A\nB" is written as four
  // bytes.
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  const QByteArray bytes = text.toUtf8();
  QString why;
  if (!files::writeFile(path, bytes, &why)) {
    response = MsgBox(QStringLiteral("The text could not be written to ") + QDir::toNativeSeparators(path) +
                          QStringLiteral(":\n") + why,
                      vb::vbExclamation, QStringLiteral(" Print to File"));
    return;
  }
  const QFileInfo saved(path);
  response = MsgBox(QStringLiteral("Text written to a file called '") + saved.fileName() +
                        QStringLiteral("'\ninside the folder ") + QDir::toNativeSeparators(saved.absolutePath()) +
                        QStringLiteral("."),
                    vb::vbInformation, QStringLiteral(" Text Written"));
}
