#include "documents/Editor.h"

#include "controls/TulnXPButton.h"
#include "documents/ReplaceToken.h"
#include "documents/RichTextBox.h"
#include "common/msgbox.h"
#include "dialogs/dialogkit.h"
#include "common/mainfrm.h"

#include <QCheckBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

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
  iContinue = new TulnXPButton(QStringLiteral("iContinue"), QStringLiteral("Continue"), this);
  ICancel = new TulnXPButton(QStringLiteral("ICancel"), QStringLiteral("Cancel "), this);
  connect(iPrint, &TulnXPButton::Click, this, &Editor::printBody);
  connect(iContinue, &TulnXPButton::Click, this, [this]() { accept(); });
  connect(ICancel, &TulnXPButton::Click, this, [this]() {
    dialogAnswer = true;
    reject();
  });
}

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
  iPrint->setGeometry(w - 3 * (gap + bw), top, bw, bh);
}

void Editor::printBody() {
  if (QPrinterInfo::availablePrinterNames().isEmpty()) {
    MsgBox(QStringLiteral("No printer is installed on this computer."), vb::vbExclamation, QStringLiteral(" Print"));
    return;
  }
  QPrinter printer(QPrinter::HighResolution);
  QPrintDialog dialog(&printer, this);
  if (dialog.exec() != QDialog::Accepted) return;
  pageNumber = 1;
  RichTextBox1->document()->print(&printer);
}
