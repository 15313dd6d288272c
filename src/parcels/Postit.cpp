/*
 * Builds a borderless yellow note that shows text in a label and lays an edit box over it once
 * editing starts. showNotes drives a full round: it fills the instance, runs it modally and
 * returns dialogAnswer, which saveContinue or reject has set by then. Whether the edit box is
 * shown is the editing state, and saveContinue reads it to decide if anything is written.
 * postitForChecklist sends the text either to the writer handed over earlier or to the parcel
 * service.
 */
#include "parcels/Postit.h"

#include "controls/TulnXPButton.h"
#include "dialogs/dialogkit.h"
#include "parcels/mdb.h"
#include "common/msgbox.h"
#include "common/mainfrm.h"
#include "common/roleguard.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>

namespace {
// A function-local static, created on first use and shared by successive notes. It is an empty
// function until a writer is set, which saveContinue tests before calling it.
Postit::ChecklistNotesWriter& checklistWriter() {
  static Postit::ChecklistNotesWriter writer;
  return writer;
}
constexpr int kWidth = 4800, kHeight = 4200;  // twips
}  // namespace

Postit::Postit() {
  using namespace dialogkit;
  setObjectName(QStringLiteral("Postit"));
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setWindowTitle(QString());
  setModal(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, QColor(0xFF, 0xFF, 0x00));
  setPalette(pal);
  setAutoFillBackground(true);

  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  place(Label1, 330, 390, kWidth - 660, 2940);
  Label1->setWordWrap(true);
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  Label1->setAttribute(Qt::WA_TranslucentBackground);
  Label1->setTextFormat(Qt::PlainText);
  QFont noteFont(QStringLiteral("Liberation Sans"), 10);
  Label1->setFont(noteFont);

  // Covers Label1 with 60 twips to spare on each side: the label runs from 330 to 4470 across,
  // this box from 270 to 4530, so it hides the shown text while editing.
  Text1 = memo(this, "Text1", 270, 330, kWidth - 540, 3060);
  QPalette editPal = Text1->palette();
  editPal.setColor(QPalette::Base, QColor(0xFF, 0xFF, 0x80));
  Text1->setPalette(editPal);
  Text1->setFont(noteFont);
  Text1->setTabChangesFocus(false);
  Text1->hide();

  noteEdit = button(this, "noteEdit", QStringLiteral("Edit"), QStringLiteral(" Edit notes"), 270, 3570, 1050, 390);
  NoteOveride = button(this, "NoteOveride", QStringLiteral("Save/Continue"),
                       QStringLiteral(" Continue and write changes"), 1440, 3570, 1650, 390);
  NoteCancel = button(this, "NoteCancel", QStringLiteral("Cancel Action"), QStringLiteral(" Cancel changes"), 3210,
                      3570, 1320, 390);
  // Users who may only read, and a parcel file that may not be written, show the notes
  // but cannot start editing them.
  noteEdit->setEnabled(mayWrite());

  // Out of sight below the note.
  Pass1 = textBox(this, "Pass1", QString(), 0, kHeight + 600, 1500, 300);
  Pass2 = textBox(this, "Pass2", QString(), 1650, kHeight + 600, 1500, 300);
  Pass1->hide();
  Pass2->hide();

  connect(noteEdit, &TulnXPButton::Click, this, &Postit::noteEdit_Click);
  connect(NoteOveride, &TulnXPButton::Click, this, &Postit::saveContinue);
  connect(NoteCancel, &TulnXPButton::Click, this, &Postit::reject);
  setFixedSize(px(kWidth), px(kHeight));
}

// isVisibleTo also gives true before the note itself is on screen, where isVisible would not;
// showNotes starts editing ahead of exec.
bool Postit::isEditing() const { return Text1->isVisibleTo(this); }

bool Postit::mayWrite() { return postitForChecklist ? !readOnlyUser : mdb::instance()->mayWrite(); }

void Postit::noteEdit_Click() {
  // Checked here as well because showNotes calls this directly, past the disabled button.
  if (!mayWrite()) return;
  Text1->setVisible(true);
  // Blank label text is not copied; the box then keeps its own content, which showNotes has
  // cleared for empty notes.
  if (!Label1->text().trimmed().isEmpty()) Text1->setPlainText(Label1->text());
  QTextCursor cursor = Text1->textCursor();
  cursor.movePosition(QTextCursor::End);
  Text1->setTextCursor(cursor);
  Text1->setFocus();
}

// Without editing this just accepts and leaves workPath as it was. When editing, workPath takes
// the typed text before the write, so it is set even if the write fails.
void Postit::saveContinue() {
  dialogAnswer = false;
  if (isEditing()) {
    workPath = Text1->toPlainText();
    bool written = false;
    if (postitForChecklist) {
      if (checklistWriter()) {
        written = !readOnlyUser && checklistWriter()(workPath);
        if (readOnlyUser)
          MsgBox(QStringLiteral("Your user account can view the checklist but cannot change it."), vb::vbExclamation,
                 QStringLiteral(" Read Only"));
      } else {
        MsgBox(QStringLiteral("The checklist is not open, so the notes were not saved."), vb::vbCritical,
               QStringLiteral(" Notes not saved"));
      }
    } else {
      written = !ReadOnlyUserRefused() && mdb::instance()->SBLUpdate(Pass1->text(), Pass2->text(), workPath);
    }
    // A failed write keeps the note open with the typed text; the writer has said why.
    if (!written) {
      dialogAnswer = true;
      return;
    }
  }
  accept();
}

void Postit::reject() {
  Text1->hide();
  dialogAnswer = true;
  QDialog::reject();
}

void Postit::keyPressEvent(QKeyEvent* event) {
  // Enter belongs to the edit box; Escape cancels like "Cancel Action".
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
  QDialog::keyPressEvent(event);
}

void Postit::paintEvent(QPaintEvent* event) {
  QDialog::paintEvent(event);
  // A sticky note: a pale sheet with a folded corner and a strip of tape.
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF sheet = QRectF(rect()).adjusted(6, 10, -6, -6);
  const qreal fold = 26;
  QPainterPath path;
  path.moveTo(sheet.topLeft());
  path.lineTo(sheet.topRight());
  // The outline cuts the lower right corner diagonally, 26 pixels along each side; the darker
  // triangle drawn afterwards is the flap folded inward.
  path.lineTo(sheet.right(), sheet.bottom() - fold);
  path.lineTo(sheet.right() - fold, sheet.bottom());
  path.lineTo(sheet.bottomLeft());
  path.closeSubpath();
  p.fillPath(path, QColor(0xFF, 0xF7, 0x6A));
  p.setPen(QPen(QColor(0xC8, 0xB4, 0x00), 1));
  p.drawPath(path);
  QPainterPath corner;
  corner.moveTo(sheet.right(), sheet.bottom() - fold);
  corner.lineTo(sheet.right() - fold, sheet.bottom() - fold);
  corner.lineTo(sheet.right() - fold, sheet.bottom());
  corner.closeSubpath();
  p.fillPath(corner, QColor(0xE6, 0xD2, 0x3C));
  p.drawPath(corner);
  // The tape spans y 2 to 18 and the sheet starts at 10, so it overlaps the top edge by 8 pixels;
  // alpha 150 lets the yellow show through.
  p.fillRect(QRectF(width() / 2.0 - 40, 2, 80, 16), QColor(255, 255, 255, 150));
}

bool Postit::showNotes(const QString& key, const QString& owner, const QString& notes) {
  Postit* note = instance();
  note->Pass1->setText(key);
  note->Pass2->setText(owner);
  // Not trimmed: notes made of blanks alone open in reading state.
  if (notes.isEmpty()) {
    note->Text1->clear();
    note->noteEdit_Click();
  } else {
    note->Label1->setText(notes);
  }
  note->exec();
  unload();
  // dialogAnswer lives outside the note, so it can still be read after unload.
  return dialogAnswer;
}

void Postit::setChecklistNotesWriter(ChecklistNotesWriter writer) { checklistWriter() = std::move(writer); }
