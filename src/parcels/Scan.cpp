/*
 * Builds the modal entry form and, on Add, carries its contents into the parcel table through the
 * shared mdb service. Command1_Click checks the boxes, has mdb::MakeSBL build the key, then lets
 * SBLExists decide between updating the row found and inserting a new one. That lookup must come
 * first, because SBLUpdate2 rewrites whichever row it positioned. A refused entry or a failed
 * write leaves the dialog open with what was typed.
 */
#include "parcels/Scan.h"

#include "parcels/mdb.h"
#include "dialogs/dialogkit.h"
#include "common/msgbox.h"
#include "common/mainfrm.h"
#include "parcels/taxrollwait.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

Scan::Scan() {
  using namespace dialogkit;
  setObjectName(QStringLiteral("Scan"));
  setWindowTitle(QStringLiteral("  Parcel Handler"));
  setModal(true);
  QLabel* heading = label(this, QStringLiteral("Add the following S-B-L to the repository:"), 150, 120);
  QFont bold = heading->font();
  bold.setBold(true);
  heading->setFont(bold);
  heading->adjustSize();
  keyBoxes(this, 150, 720);
  label(this, QStringLiteral("Associated Owner / Legend:"), 150, 1260);
  Text2 = textBox(this, "Text2", QString(), 2940, 1200, 3300, 330, 20);
  label(this, QStringLiteral("Assoc. Permit (if any):"), 150, 1650);
  Text3 = textBox(this, "Text3", QString(), 2940, 1590, 1800, 330, 20);
  label(this, QStringLiteral("Associated Location / address:"), 150, 2040);
  Text4 = textBox(this, "Text4", QString(), 2940, 1980, 3300, 330);

  Command1 = new QPushButton(QStringLiteral("Add"), this);
  Command1->setObjectName(QStringLiteral("Command1"));
  place(Command1, 3660, 2520, 1260, 420);
  Command2 = new QPushButton(QStringLiteral("Cancel"), this);
  Command2->setObjectName(QStringLiteral("Command2"));
  place(Command2, 4980, 2520, 1260, 420);
  // Neither button is the default or the cancel button: Enter and Escape do nothing.
  for (QPushButton* b : {Command1, Command2}) {
    // A push button inside a QDialog starts out auto-default, so both settings have to be turned
    // off or a focused button would still answer to Enter.
    b->setAutoDefault(false);
    b->setDefault(false);
  }
  connect(Command1, &QPushButton::clicked, this, &Scan::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &QDialog::reject);
  setFixedSize(426, 206);
}

void Scan::keyPressEvent(QKeyEvent* event) {
  // Accepting the event and returning keeps these keys from QDialog, which would reject on Escape.
  switch (event->key()) {
    case Qt::Key_Escape:
    case Qt::Key_Return:
    case Qt::Key_Enter: event->accept(); return;
    default: QDialog::keyPressEvent(event);
  }
}

void Scan::Command1_Click() {
  if (AdminOnlyRefused(QStringLiteral("add parcels to the S-B-L Repository"))) return;
  const QString crlf = QStringLiteral("\r\n");
  dialogAnswer = false;
  QString missing;
  // One empty box among these three is enough, and the break keeps "S-B-L" from being listed more
  // than once.
  for (int i = 2; i <= 4; ++i) {
    if (dialogkit::keyBox(this, i)->text().trimmed().isEmpty()) {
      missing += QStringLiteral("S-B-L") + crlf;
      dialogAnswer = true;
      break;
    }
  }
  // The permit box has no such test, so a parcel can be entered without one.
  if (Text2->text().trimmed().isEmpty()) {
    missing += QStringLiteral("Association/Owner") + crlf;
    dialogAnswer = true;
  }
  if (Text4->text().trimmed().isEmpty()) {
    missing += QStringLiteral("Property Location") + crlf;
    dialogAnswer = true;
  }
  if (!missing.isEmpty()) {
    MsgBox(QStringLiteral("Missing ") + missing + QStringLiteral("Please ensure required") + crlf +
               QStringLiteral("fields are filled in correctly."),
           vb::vbCritical, QStringLiteral(" Missing Information"));
    return;
  }

  // The key stays modifiable because SBLExists folds it to upper case in place, and the write that
  // follows uses the folded text.
  QString key = mdb::MakeSBL(this);
  if (key == QLatin1String("0-0-0-0-0-0-0-0")) {
    MsgBox(QStringLiteral("Invalid SBL."));
    return;
  }
  const QString permit = Text3->text().trimmed();
  const QString owner = Text2->text().trimmed();
  const QString location = Text4->text().trimmed();
  dialogAnswer = false;
  mdb* service = mdb::instance();
  if (service->SBLExists(key)) {
    // Answering No skips the write and still runs on to accept, so the dialog closes with the
    // stored parcel unchanged.
    const int answer = MsgBox(QStringLiteral("The Section, Block and Lot already exist.") + crlf +
                                  QStringLiteral("Do you want to UPDATE the information instead?"),
                              vb::vbYesNo | vb::vbCritical, QStringLiteral(" Duplicate SBL"));
    // A write that fails has said so; the dialog stays open with the entries.
    if (answer == vb::vbYes && !service->SBLUpdate2(key, permit, owner, QString(), location)) return;
  } else if (service->lookupFailed()) {
    return;  // unknown whether it exists: adding could be refused or duplicate it
  } else if (!service->SBLAdd18(key, permit, owner, QString(), location, owner, QString())) {
    // The insert has already shown its own message. The owner is passed twice because it also
    // fills the contact, while notes and mailing start empty.
    return;
  }
  PauseSeconds(1);
  accept();
}
