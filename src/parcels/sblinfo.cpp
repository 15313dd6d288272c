#include "parcels/sblinfo.h"

#include "controls/TulnXPButton.h"
#include "parcels/mdb.h"
#include "parcels/parcelui.h"
#include "common/mainfrm.h"

#include <QLabel>
#include <QPlainTextEdit>

sblinfo::sblinfo() {
  using namespace parcelui;
  setObjectName(QStringLiteral("sblinfo"));
  setWindowTitle(QStringLiteral("  Historical"));
  setModal(true);
  Label1 = new QLabel(this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(10, 10, 380, 226);
  Label1->setTextFormat(Qt::PlainText);
  Text1 = memo(this, QStringLiteral("Text1"), 10, 10, 380, 226);
  Text1->setReadOnly(true);
  QPalette white = Text1->palette();
  white.setColor(QPalette::Base, Qt::white);
  Text1->setPalette(white);
  noteEdit = button(this, QStringLiteral("noteEdit"), QStringLiteral("Edit"), QStringLiteral(" Edit entry"), 10, 246, 80, 26);
  NoteOveride = button(this, QStringLiteral("NoteOveride"), QStringLiteral("Continue"),
                       QStringLiteral(" Continue / write changes"), 210, 246, 88, 26);
  NoteCancel = button(this, QStringLiteral("NoteCancel"), QStringLiteral("Cancel"), QStringLiteral(" Cancel changes"), 302, 246,
                      88, 26);
  noteEdit->setEnabled(!readOnlyUser);
  connect(noteEdit, &TulnXPButton::Click, this, &sblinfo::noteEdit_Click);
  connect(NoteOveride, &TulnXPButton::Click, this, &sblinfo::continueClicked);
  connect(NoteCancel, &TulnXPButton::Click, this, &QDialog::reject);
  setFixedSize(400, 282);
}

void sblinfo::noteEdit_Click() {
  if (readOnlyUser) return;
  Text1->setVisible(true);
  Text1->setReadOnly(false);
  if (!Label1->text().trimmed().isEmpty()) Text1->setPlainText(Label1->text());
  QTextCursor cursor = Text1->textCursor();
  cursor.movePosition(QTextCursor::End);
  Text1->setTextCursor(cursor);
  Text1->setFocus();
}

void sblinfo::continueClicked() {
  dialogAnswer = false;
  // Only an edited history is written: the box holds the history as handed over until then.
  if (!Text1->isReadOnly()) {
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
