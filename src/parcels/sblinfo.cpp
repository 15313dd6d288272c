/*
 * Shows one parcel's history in a modal box and stores it when the user continues. showHistory
 * fills the shared instance, waits in exec until the box closes and then unloads it. Edit unlocks
 * the memo; Continue passes its text through workPath to the data service and leaves the box open
 * when the change is refused or fails.
 */
#include "parcels/sblinfo.h"

#include "controls/TulnXPButton.h"
#include "dialogs/dialogkit.h"
#include "parcels/mdb.h"
#include "common/mainfrm.h"
#include "parcels/taxrollwait.h"

#include <QLabel>
#include <QPlainTextEdit>

sblinfo::sblinfo() {
  using namespace dialogkit;
  setObjectName(QStringLiteral("sblinfo"));
  setWindowTitle(QStringLiteral("  Historical"));
  setModal(true);
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  place(Label1, 150, 150, 5700, 3390);
  Label1->setTextFormat(Qt::PlainText);
  Text1 = memo(this, "Text1", 150, 150, 5700, 3390);
  Text1->setReadOnly(true);
  QPalette white = Text1->palette();
  white.setColor(QPalette::Base, Qt::white);
  Text1->setPalette(white);
  noteEdit = button(this, "noteEdit", QStringLiteral("Edit"), QStringLiteral(" Edit entry"), 150, 3690, 1200, 390);
  NoteOveride = button(this, "NoteOveride", QStringLiteral("Continue"), QStringLiteral(" Continue / write changes"),
                       3150, 3690, 1320, 390);
  NoteCancel =
      button(this, "NoteCancel", QStringLiteral("Cancel"), QStringLiteral(" Cancel changes"), 4530, 3690, 1320, 390);
  noteEdit->setEnabled(mdb::instance()->mayWrite());
  connect(noteEdit, &TulnXPButton::Click, this, &sblinfo::noteEdit_Click);
  connect(NoteOveride, &TulnXPButton::Click, this, &sblinfo::continueClicked);
  connect(NoteCancel, &TulnXPButton::Click, this, &QDialog::reject);
  // The layout numbers above divide by 15 to this size: 150 + 5700 + 150 = 6000 gives 400, and
  // 3690 + 390 + 150 = 4230 gives 282. Move a control and this must follow.
  setFixedSize(400, 282);
}

void sblinfo::noteEdit_Click() {
  if (!mdb::instance()->mayWrite()) return;
  Text1->setVisible(true);
  Text1->setReadOnly(false);
  // Label1 still holds the text as handed over, so editing starts from that; a blank history
  // leaves the memo as it is.
  if (!Label1->text().trimmed().isEmpty()) Text1->setPlainText(Label1->text());
  QTextCursor cursor = Text1->textCursor();
  cursor.movePosition(QTextCursor::End);
  Text1->setTextCursor(cursor);
  Text1->setFocus();
}

void sblinfo::continueClicked() {
  // Cleared first, so it stays false when the box closes through accept. Both early returns set it
  // to true and skip accept.
  dialogAnswer = false;
  // The box always shows the history, edited or as handed over, and Continue stores what
  // it shows; a user who may only read stores nothing.
  if (Text1->isVisibleTo(this) && !readOnlyUser) {
    if (AdminOnlyRefused(QStringLiteral("change the history of a parcel"))) {
      dialogAnswer = true;
      return;
    }
    workPath = Text1->toPlainText();
    if (!mdb::instance()->SBLHistoryUpdate(workPath)) {
      dialogAnswer = true;
      return;  // the service has said why; the typed text stays
    }
  }
  accept();
}

void sblinfo::showHistory(const QString& history) {
  sblinfo* editor = instance();
  editor->Label1->setText(history);
  editor->Text1->setPlainText(history);
  editor->exec();
  unload();
}
