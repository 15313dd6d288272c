/*
 * Asks for a name, an initial password and an access text, and hands them to the open user manager
 * as a new account. The constructor lays out the boxes and fills in the name from the shared
 * workPath. OK compares the name with userTable and refuses a blank password before it adds the
 * account. The result is left in the shared dialogAnswer: false after an account was added, true
 * after a cancel.
 */
#include "shell/NewFrm.h"

#include "shell/UserEdit.h"
#include "shell/UserMgr.h"
#include "shell/PswFrm.h"
#include "common/msgbox.h"
#include "controls/TulnXPButton.h"
#include "dialogs/dialogkit.h"
#include "common/mainfrm.h"
#include "shell/users.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

using dialogkit::px;

NewFrm::NewFrm() {
  setObjectName(QStringLiteral("NewFrm"));
  setWindowTitle(QString(27, QLatin1Char(' ')) + QStringLiteral("Add a New User"));
  setModal(true);
  setFixedSize(px(4800), px(3060));

  // Names and access texts are stored scrambled in a comma-separated file: only
  // printable ASCII keeps that file sound.
  auto* storable = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[\\x20-\\x7E]*")), this);

  Label1 = new QLabel(QStringLiteral("Add a new user:"), this);
  Label1->setObjectName(QStringLiteral("Label1"));
  Label1->setGeometry(px(240), px(180), px(3000), px(300));
  Label2 = dialogkit::label(this, "Label2", QStringLiteral("User name:"), 240, 705, 1200, 300);
  Text1 = dialogkit::textBox(this, "Text1", QStringLiteral(" New user name"), 1500, 660, 3000, 375);
  Text1->setMaxLength(25);
  Text1->setValidator(storable);
  Label3 = dialogkit::label(this, "Label3", QStringLiteral("Password:"), 240, 1185, 1200, 300);
  Text2 = dialogkit::textBox(this, "Text2", QStringLiteral(" Default password"), 1500, 1140, 3000, 375);
  Text2->setMaxLength(25);
  MaskAsPassword(Text2);
  Label4 = dialogkit::label(this, "Label4", QStringLiteral("Access:"), 240, 1665, 1200, 300);
  Combo1 = new QComboBox(this);
  Combo1->setObjectName(QStringLiteral("Combo1"));
  Combo1->setToolTip(QStringLiteral(" Access rights"));
  Combo1->setEditable(true);
  Combo1->setInsertPolicy(QComboBox::NoInsert);
  Combo1->addItems({QStringLiteral("MEMBER"), QStringLiteral("ADMIN"), QStringLiteral("USER")});
  // Adding items to an empty combo selects the first one, so the index and the edit text are reset
  // here to let the box start blank instead of on MEMBER.
  Combo1->setCurrentIndex(-1);
  Combo1->setEditText(QString());
  Combo1->lineEdit()->setMaxLength(25);
  Combo1->lineEdit()->setValidator(storable);
  Combo1->setGeometry(px(1500), px(1620), px(3000), px(375));
  Label2->setBuddy(Text1);
  Label3->setBuddy(Text2);
  Label4->setBuddy(Combo1);
  UpperCaseAsTyped(Text1);
  UpperCaseAsTyped(Text2);

  Command1 = dialogkit::button(this, "Command1", QStringLiteral("OK"), 2040, 2340, 1140, 420);
  Command1->setDefault(true);
  Command2 = dialogkit::button(this, "Command2", QStringLiteral("Cancel"), 3360, 2340, 1140, 420);
  Command2->setAutoDefault(false);
  connect(Command1, &QPushButton::clicked, this, &NewFrm::Command1_Click);
  connect(Command2, &QPushButton::clicked, this, &NewFrm::Command2_Click);

  Text1->setText(workPath);
}

void NewFrm::Command1_Click() {
  UserMgr* manager = UserMgr::existing();
  if (!manager) return;
  userCount = manager->rowCount();
  const QString wanted = Text1->text().toUpper();
  // Rows of userTable count from 1. The stored name goes through ScrambleField to be compared as
  // readable text, and both sides are in capitals, so "clerk" clashes with "CLERK".
  for (int i = 1; i <= userCount; ++i) {
    if (ScrambleField(userTable[i][0]).toUpper() == wanted) {
      MsgBox(QStringLiteral("A user with that name already exist. Please use a different name."),
             vb::vbOKOnly | vb::vbExclamation, QStringLiteral(" Duplicate User"));
      return;
    }
  }
  // Only this test trims the text; the password is hashed as typed, spaces around it included.
  if (Text2->text().trimmed().isEmpty()) {
    MsgBox(QStringLiteral("You must assign an initial password for the user to log on."),
           vb::vbOKOnly | vb::vbExclamation, QStringLiteral(" Missing user password"));
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const QString hash = HashPassword(Text2->text());
  QApplication::restoreOverrideCursor();
  manager->addAccount(Text1->text(), hash, Combo1->currentText());
  userCount = manager->rowCount();
  Text2->clear();
  dialogAnswer = false;
  done(QDialog::Accepted);
}

void NewFrm::Command2_Click() {
  dialogAnswer = true;
  // The base class is named on purpose: a plain reject() is the override below, which would call
  // this method again without end.
  QDialog::reject();
}

// Escape reaches a dialog through reject(), so it sets dialogAnswer just as the Cancel button
// does.
void NewFrm::reject() { Command2_Click(); }
