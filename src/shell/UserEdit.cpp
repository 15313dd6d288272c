/*
 * Loads one account into the dialog each time it is shown and hands the edited values back through
 * shared variables. selectedUserIndex and editingOwnPassword must be set before showing, because
 * showEvent reads them to fill and lock the controls. OK checks the input and fills the edited*
 * values; the user table itself is not written here. dialogAnswer is false after OK and true after
 * Cancel.
 */
#include "shell/UserEdit.h"

#include "shell/PswFrm.h"
#include "common/msgbox.h"
#include "controls/TulnXPButton.h"
#include "dialogs/dialogkit.h"
#include "common/mainfrm.h"
#include "shell/users.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using dialogkit::px;

// textEdited fires for the user's edits but not for setText, so the replacement does not call this
// handler again. setText also moves the cursor to the end, so its position is put back: "b" typed
// between "A" and "C" gives "ABC" with the cursor still at 2.
void UpperCaseAsTyped(QLineEdit* box) {
  QObject::connect(box, &QLineEdit::textEdited, box, [box](const QString& text) {
    const QString upper = text.toUpper();
    if (upper == text) return;
    const int at = box->cursorPosition();
    box->setText(upper);
    box->setCursorPosition(at);
  });
}

UserEdit::UserEdit() {
  setObjectName(QStringLiteral("UserEdit"));
  setWindowTitle(QString(30, QLatin1Char(' ')) + QStringLiteral("Edit User"));
  setModal(true);
  setFixedSize(px(4800), px(2580));

  Label5 = dialogkit::label(this, "Label5", QStringLiteral("User ID:"), 240, 285, 1200, 300);
  Text1 = dialogkit::textBox(this, "Text1", QStringLiteral(" User ID used to log in"), 1500, 240, 3000, 375);
  Text1->setReadOnly(true);
  Label3 = dialogkit::label(this, "Label3", QStringLiteral("Password:"), 240, 765, 1200, 300);
  Text2 = dialogkit::textBox(this, "Text2", QStringLiteral(" Default user password"), 1500, 720, 3000, 375);
  Text2->setMaxLength(25);
  MaskAsPassword(Text2);
  Text2->setPlaceholderText(QStringLiteral("(unchanged)"));
  Label2 = dialogkit::label(this, "Label2", QStringLiteral("Access:"), 240, 1245, 1200, 300);
  Combo1 = new QComboBox(this);
  Combo1->setObjectName(QStringLiteral("Combo1"));
  Combo1->setToolTip(QStringLiteral(" Access level"));
  Combo1->setGeometry(px(1500), px(1200), px(3000), px(375));
  Label5->setBuddy(Text1);
  Label3->setBuddy(Text2);
  Label2->setBuddy(Combo1);
  UpperCaseAsTyped(Text1);
  UpperCaseAsTyped(Text2);

  Command1 = dialogkit::button(this, "Command1", QStringLiteral("OK"), 2040, 1860, 1140, 420);
  Command1->setDefault(true);
  Command2 = dialogkit::button(this, "Command2", QStringLiteral("Cancel"), 3360, 1860, 1140, 420);
  Command2->setAutoDefault(false);
  connect(Command1, &QPushButton::clicked, this, &UserEdit::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &UserEdit::Command2_Click);
}

void UserEdit::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  const int i = selectedUserIndex;
  // Accounts count from 1. An index out of range gives an empty name and access and counts as
  // having no stored password, so OK then insists on one.
  const bool valid = i >= 1 && i <= kMaxUserAccounts;
  const QString name = valid ? ScrambleField(userTable[i][0]).toUpper() : QString();
  const QString access = valid ? ScrambleField(userTable[i][2]).toUpper() : QString();
  m_storedPasswordEmpty = !valid || ScrambleField(userTable[i][1]).isEmpty();

  // Emptied first, since a second showing would otherwise add the entries again.
  Combo1->clear();
  Combo1->addItems({QStringLiteral("MEMBER"), QStringLiteral("ADMIN"), QStringLiteral("USER")});
  // An access outside the list (SUPERVISOR, or none) is shown as it is, and kept.
  if (Combo1->findText(access) < 0) Combo1->addItem(access);
  Combo1->setCurrentIndex(Combo1->findText(access));
  Text2->clear();
  Text1->setText(name);

  // An ADMIN login finds the access locked only on the account named ADMIN, SUPERVISOR and USER
  // logins on every account, and editing one's own password locks it whatever the role. A locked
  // box still supplies its current text to editedUserRole.
  bool accessFixed = false;
  if (userRole == QLatin1String("ADMIN")) accessFixed = name == QLatin1String("ADMIN");
  else if (userRole == QLatin1String("SUPERVISOR") || userRole == QLatin1String("USER")) accessFixed = true;
  if (editingOwnPassword) accessFixed = true;
  Combo1->setEnabled(!accessFixed);
  Text2->setFocus(Qt::OtherFocusReason);
}

void UserEdit::Command1_Click() {
  // An empty box keeps the stored password, unless there is none to keep.
  if (Text2->text().trimmed().isEmpty() && m_storedPasswordEmpty) {
    MsgBox(QStringLiteral("You must assign an initial password for the user to log on."),
           vb::vbOKOnly | vb::vbExclamation, QStringLiteral(" Missing user password"));
    return;
  }
  const int i = selectedUserIndex;
  // The range test comes first so that userTable is not read with a bad index. Only a change away
  // from kInitialRole is tested, and it is refused when AdministratorCount(i) is 0; the dialog
  // then stays open with the edited* values untouched.
  const bool wasAdmin =
      i >= 1 && i <= kMaxUserAccounts && ScrambleField(userTable[i][2]) == QLatin1String(kInitialRole);
  if (wasAdmin && Combo1->currentText() != QLatin1String(kInitialRole) && AdministratorCount(i) == 0) {
    RefuseLeavingNoAdministrator();
    return;
  }
  // Blanks alone count as empty and yield a null string, meaning no new password. Other text is
  // passed on untrimmed, so " AB" keeps its leading space. This must be read before the box is
  // cleared below.
  editedUserPassword = Text2->text().trimmed().isEmpty() ? QString() : Text2->text();
  editedUserRole = Combo1->currentText();
  editedUserName = Text1->text();
  Text2->clear();
  dialogAnswer = false;
  done(QDialog::Accepted);
}

void UserEdit::Command2_Click() {
  dialogAnswer = true;
  Text2->clear();
  QDialog::reject();
}

// Escape and the close box arrive here, so they also set dialogAnswer and clear the password box.
void UserEdit::reject() { Command2_Click(); }
