#include "documents/Editor.h"

#include "controls/TulnXPButton.h"
#include "documents/ReplaceToken.h"
#include "documents/RichTextBox.h"
#include "common/msgbox.h"
#include "dialogs/dialogkit.h"
#include "common/mainfrm.h"

#include "documents/LabelFrm.h"
#include "documents/PrintFrm.h"
#include "documents/cPrint.h"
#include "dialogs/TaskFrm.h"
#include "common/services.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QSaveFile>

using namespace dialogkit;

namespace {
constexpr int kBarHeight = 615;  // twips below the page body for the check box and buttons
}

Editor::Editor() {
  setObjectName(QStringLiteral("Editor"));
  setWindowTitle(QStringLiteral("  Report Preview"));
  setModal(false);
  resize(px(11400), px(8400));

  RichTextBox1 = new RichTextBox(this);
  RichTextBox1->setObjectName(QStringLiteral("RichTextBox1"));
  RichTextBox1->setReadOnly(true);
  RichTextBox1->setLineWrapMode(QTextEdit::NoWrap);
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
  connect(iContinue, &TulnXPButton::Click, this, [this]() { accept(); });
  connect(ICancel, &TulnXPButton::Click, this, [this]() {
    dialogAnswer = true;
    reject();
  });
}

namespace {
Editor::ListPrintRunner& listPrintRunner() {
  static Editor::ListPrintRunner runner;
  return runner;
}
}  // namespace

void Editor::setListPrintRunner(ListPrintRunner runner) { listPrintRunner() = std::move(runner); }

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
  marginLeft = marginTop = marginRight = marginBottom = 0.8f;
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
    if (printMode != 0) {
      PrintFrm::showModal();
      if (dialogAnswer) return;
      const QString choice = printChoice.left(3);
      if (choice != QLatin1String("CUR")) {
        // Letters and labels are carried out by the window that opened the preview.
        if (choice == QLatin1String("LAB")) {
          labelMode = true;
          labelTemplate = QStringLiteral("lab.rtf");
          LabelFrm::showModal();
          if (dialogAnswer) return;
        }
        hide();
        close();
        const int mode = printMode;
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
  PauseSeconds(1);
  QApplication::processEvents();
  cPrint::PrintRichText(RichTextBox1, 0);
  TaskFrm::unload();
}

void Editor::iPrint2FileClick() {
  dialogAnswer = false;
  const QString folder = TempFolderPath();
  const QString path = folder + QStringLiteral("Print.txt");
  QString text = RichTextBox1->toPlainText();
  text.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  const QByteArray bytes = text.toUtf8();
  QSaveFile file(path);
  if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
    response = MsgBox(QStringLiteral("The text could not be written to ") + QDir::toNativeSeparators(path) +
                          QStringLiteral(":\n") + file.errorString(),
                      vb::vbExclamation, QStringLiteral(" Text Written"));
    return;
  }
  response = MsgBox(QStringLiteral("Text written to a file called 'print.txt'\ninside the folder ") +
                        QDir::toNativeSeparators(QDir(folder).absolutePath()) + QStringLiteral("."),
                    vb::vbInformation, QStringLiteral(" Text Written"));
}
