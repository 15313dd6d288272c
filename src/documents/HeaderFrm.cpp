/*
 * Edits the letterhead in a modal dialog whose toolbar, font lists and formatting come from a
 * FormatBar tied to the dialog's rich text box. The constructor builds the controls first and then
 * loads the text, from the file if it can be read and otherwise from the shared `letterhead`. An
 * event filter takes a plain Enter from the box and hands it to newLine(). The bar's save command
 * and the OK button both end in okCommand(), which writes the file before it changes `letterhead`.
 */
#include "documents/HeaderFrm.h"

#include "common/mainfrm.h"
#include "common/msgbox.h"
#include "dialogs/dialogkit.h"
#include "documents/RichTextBox.h"

#include <QDir>
#include <QEvent>
#include <QKeyEvent>
#include <QTextBlock>
#include <QTextCursor>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QToolBar>
#include <QComboBox>

using namespace dialogkit;

namespace {
// In twips, 1440 to the inch: 8640 / 1440 = 6.
constexpr int kBoxWidth = 8640;  // 6 in
}

HeaderFrm::HeaderFrm() {
  setObjectName(QStringLiteral("HeaderFrm"));
  setWindowTitle(QStringLiteral(" Define Header"));
  setModal(true);
  Label10 = label(this, "Label10", QStringLiteral("Create a header that you would like to show up on your reports:"),
                  120, 60, kBoxWidth, 255);
  RichTextBox1 = new RichTextBox(this);
  RichTextBox1->setObjectName(QStringLiteral("RichTextBox1"));
  RichTextBox1->setFont(QFont(QStringLiteral("Courier New"), 8));
  // The bar works on RichTextBox1, so the box is made first. Bar, box and Label3 must all exist
  // before Loadheader() runs below.
  bar = new FormatBar(this, RichTextBox1, FormatBar::headerButtons(), FormatBar::Style::Header);
  bar->onSave = [this]() { okCommand(); };
  bar->Toolbar1->setParent(this);
  place(bar->Toolbar1, 120, 360, 5400, 420);
  place(bar->Combo1, 5580, 390, 2100, 330);
  place(bar->Combo2, 7740, 390, 900, 330);
  place(RichTextBox1, 120, 840, kBoxWidth, 2400);
  Label2 =
      label(this, "Label2", QStringLiteral("Note: Header can also be customized just prior to printing if desired."),
            120, 3300, kBoxWidth, 255);
  Label3 = label(this, "Label3", QString(), 120, 3570, kBoxWidth, 255);
  Label3->setStyleSheet(QStringLiteral("color: #a00000"));
  Command1 = new QPushButton(QStringLiteral("OK"), this);
  Command1->setObjectName(QStringLiteral("Command1"));
  // A push button in a dialog is auto-default unless told otherwise, and Enter could then press
  // it.
  Command1->setAutoDefault(false);
  Command2 = new QPushButton(QStringLiteral("Cancel"), this);
  Command2->setObjectName(QStringLiteral("Command2"));
  Command2->setAutoDefault(false);
  // Both buttons are placed from the box's right edge, 120 + 8640 = 8760: Cancel covers 7560 to
  // 8760 and OK 6240 to 7440.
  place(Command1, kBoxWidth + 120 - 2520, 3900, 1200, 375);
  place(Command2, kBoxWidth + 120 - 1200, 3900, 1200, 375);
  connect(Command1, &QPushButton::clicked, this, &HeaderFrm::okCommand);
  connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
  RichTextBox1->installEventFilter(this);
  fixClientSize(this, kBoxWidth + 240, 4400);
  Loadheader();
  RichTextBox1->setFocus();
}

QString HeaderFrm::headerFile() { return formsFolder + QStringLiteral("/gTitle.rtf"); }

void HeaderFrm::Loadheader() {
  const QString path = headerFile();
  // Read as every form is: the letterhead goes into every letter.
  const RichTextBox::LoadResult r = QFileInfo(path).isFile()
                                        ? RichTextBox1->loadForm(path)
                                        : RichTextBox::LoadResult{RichTextBox::LoadStatus::Unreadable, {}};
  if (r.loaded()) {
    Label3->clear();
  } else {
    RichTextBox1->setTextRTF(letterhead);
    // exists() also holds for a folder of that name, which isFile() turned down above: it is
    // reported as unreadable, not as missing.
    Label3->setText(QFileInfo(path).exists()
                        ? QStringLiteral("gTitle.rtf could not be read; this is the header in use.")
                        : QStringLiteral("gTitle.rtf is missing; this is the header in use. OK saves it."));
    if (r.status == RichTextBox::LoadStatus::TooLarge)
      MsgBox(QStringLiteral("The letterhead ") + QDir::toNativeSeparators(path) + QStringLiteral(" cannot be used:\n") +
                 r.message + QStringLiteral("\nThe header in use is shown; OK saves it over the file."),
             vb::vbExclamation, QStringLiteral(" Define Header"));
  }
  bar->SelChange();
}

void HeaderFrm::okCommand() {
  if (readOnlyUser) {
    MsgBox(QStringLiteral("Your account may only read records: the header was not saved."), vb::vbExclamation,
           QStringLiteral(" Define Header"));
    return;
  }
  QString error;
  if (!RichTextBox1->saveFile(headerFile(), RichTextBox::FileType::Rtf, &error)) {
    MsgBox(QStringLiteral("The header could not be saved as ") + headerFile() + QStringLiteral(":\n") + error,
           vb::vbExclamation, QStringLiteral(" Error Saving"));
    return;
  }
  letterhead = RichTextBox1->textRTF();
  accept();
}

bool HeaderFrm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == RichTextBox1 && event->type() == QEvent::KeyPress && !RichTextBox1->isReadOnly()) {
    const auto* key = static_cast<QKeyEvent*>(event);
    // The keypad's Enter counts too, as its keypad modifier is not among those tested. With Shift,
    // Ctrl or Alt the key goes on to the box.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
        !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))) {
      newLine();
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void HeaderFrm::newLine() {
  // The box's own Enter, on the empty paragraph a letterhead file may end with, resets
  // that paragraph to the box's font and to the left instead: the line then printed in
  // Courier New 8 pt on every letter.
  QTextCursor cursor = RichTextBox1->textCursor();
  const QTextBlockFormat block = cursor.blockFormat();
  // An empty paragraph has length 1, its separator alone, and no character to take a format from;
  // the paragraph's own character format is used there.
  QTextCharFormat chars =
      cursor.block().length() > 1 || cursor.hasSelection() ? cursor.charFormat() : cursor.block().charFormat();
  // The format may come from a picture or a link. Its marks are removed so that the new line
  // starts as ordinary text.
  chars.clearProperty(QTextFormat::ObjectType);
  chars.setAnchor(false);
  chars.clearProperty(QTextFormat::AnchorHref);
  // One edit block makes the deletion and the new paragraph a single undo step.
  cursor.beginEditBlock();
  if (cursor.hasSelection()) cursor.removeSelectedText();
  cursor.insertBlock(block, chars);
  cursor.endEditBlock();
  // textCursor() returned a copy, so the box's own cursor moves only when this one is handed back.
  RichTextBox1->setTextCursor(cursor);
  RichTextBox1->setCurrentCharFormat(chars);
  RichTextBox1->ensureCursorVisible();
}

void HeaderFrm::changeEvent(QEvent* event) {
  QDialog::changeEvent(event);
  // The event also comes when the window loses activation, hence the second test.
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
    RichTextBox1->setFocus();
    bar->BuildFontList();
  }
}
