/*
 * Builds the login dialog and makes one login attempt for each press of OK. Both texts go to
 * LoginCheck, and the shared loginOk flag then decides whether the dialog closes as accepted or
 * stays open for another try. Cancel, Escape and the close box all end in cmdCancel_Click, which
 * clears that flag.
 */
#include "shell/PswFrm.h"

#include "controls/TulnXPButton.h"
#include "common/msgbox.h"
#include "dialogs/dialogkit.h"
#include "common/mainfrm.h"
#include "shell/pswhelp.h"
#include "shell/users.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>

using dialogkit::px;

// The style sheet property takes a character code, and 42 is "*". setStyleSheet replaces any sheet
// the box already had, so further styling must go into the same string.
void MaskAsPassword(QLineEdit* box) {
  box->setEchoMode(QLineEdit::Password);
  box->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
}

PswFrm::PswFrm() {
  setObjectName(QStringLiteral("PswFrm"));
  setWindowTitle(QString(25, QLatin1Char(' ')) + QStringLiteral("Tamro PB  Login"));
  setModal(true);
  setFixedSize(px(4680), px(2160));

  Label2 = new QLabel(QStringLiteral("User name:"), this);
  Label2->setObjectName(QStringLiteral("Label2"));
  Label2->setGeometry(px(240), px(300), px(1080), px(300));
  Text1 = new QLineEdit(this);
  Text1->setObjectName(QStringLiteral("Text1"));
  Text1->setToolTip(QStringLiteral(" Login name"));
  Text1->setMaxLength(25);
  Text1->setGeometry(px(1380), px(255), px(3060), px(375));
  Label2->setBuddy(Text1);

  Label3 = new QLabel(QStringLiteral("Password:"), this);
  Label3->setObjectName(QStringLiteral("Label3"));
  Label3->setGeometry(px(240), px(825), px(1080), px(300));
  Text2 = new QLineEdit(this);
  Text2->setObjectName(QStringLiteral("Text2"));
  Text2->setToolTip(QStringLiteral(" Login password"));
  Text2->setMaxLength(25);
  MaskAsPassword(Text2);
  Text2->setGeometry(px(1380), px(780), px(3060), px(375));
  Label3->setBuddy(Text2);

  image6 = new TulnXPButton(QStringLiteral("image6"), QString(), this);
  image6->setPictureNormal(style()->standardIcon(QStyle::SP_DialogHelpButton).pixmap(20, 20));
  image6->setToolTip(QStringLiteral(" Help"));
  image6->setFocusPolicy(Qt::TabFocus);
  image6->setAutoDefault(false);
  image6->setGeometry(px(240), px(1455), px(540), px(450));

  cmdOK = new QPushButton(QStringLiteral("OK"), this);
  cmdOK->setObjectName(QStringLiteral("cmdOK"));
  cmdOK->setToolTip(QStringLiteral(" Continue login"));
  cmdOK->setDefault(true);
  cmdOK->setGeometry(px(2040), px(1455), px(1140), px(450));
  cmdCancel = new QPushButton(QStringLiteral("Cancel"), this);
  cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
  cmdCancel->setToolTip(QStringLiteral(" Cancel login"));
  // Without autoDefault, Cancel does not become the default button on getting the focus; OK keeps
  // that role.
  cmdCancel->setAutoDefault(false);
  cmdCancel->setGeometry(px(3300), px(1455), px(1140), px(450));

  // image6 is created before OK and Cancel, so creation order would put it ahead of them; this
  // chain moves it to the end.
  setTabOrder(Text1, Text2);
  setTabOrder(Text2, cmdOK);
  setTabOrder(cmdOK, cmdCancel);
  setTabOrder(cmdCancel, image6);

  connect(cmdOK, &QPushButton::clicked, this, &PswFrm::cmdOK_Click);
  connect(cmdCancel, &QPushButton::clicked, this, &PswFrm::cmdCancel_Click);
  connect(image6, &TulnXPButton::Click, this, &PswFrm::image6_Click);
}

// Override cursors are stacked and one restore removes only the top one, so the loop runs until
// none is left over the dialog.
void PswFrm::onActivate() {
  while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
  Text1->setFocus(Qt::ActiveWindowFocusReason);
}

void PswFrm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  onActivate();
}

void PswFrm::cmdOK_Click() {
  QApplication::setOverrideCursor(Qt::WaitCursor);  // the password check takes a moment
  LoginCheck(Text1->text(), Text2->text());
  // Restored before the result is examined, so the message box below does not open under this wait
  // cursor.
  QApplication::restoreOverrideCursor();
  if (loginOk) {
    currentUser = Text1->text().trimmed();
    // done() hides the dialog but leaves its boxes filled, so the password is cleared first.
    Text2->clear();
    done(QDialog::Accepted);
    return;
  }
  MsgBox(QStringLiteral("Invalid Password, try again!"), vb::vbOKOnly, QStringLiteral("Login"));
  Text2->setFocus(Qt::OtherFocusReason);
  Text2->selectAll();
}

// The base reject is called by its qualified name because the override leads back here; a plain
// reject() would recurse endlessly.
void PswFrm::cmdCancel_Click() {
  loginOk = false;
  QDialog::reject();
}

void PswFrm::reject() { cmdCancel_Click(); }

void PswFrm::image6_Click() {
  pswhelp* help = pswhelp::instance();
  // Under the dialog, its left edges in line: lower down it would cover OK and Cancel.
  // Above the dialog when there is no room below it on the screen.
  const QRect frame = frameGeometry();
  int top = frame.bottom() + 1;
  if (const QScreen* screen = this->screen()) {
    const QRect room = screen->availableGeometry();
    // QRect::bottom() is the last row inside, hence the + 1 on both sides. With rows 0 to 1039
    // available, a frame from 700 to 899 and a help height of 300, 900 + 300 exceeds 1040 and 700
    // - 300 is at least 0, so top becomes 400. If neither place has room, help stays below.
    if (top + help->height() > room.bottom() + 1 && frame.top() - help->height() >= room.top())
      top = frame.top() - help->height();
  }
  help->move(frame.left(), top);
  help->show();
  help->activateWindow();
  help->setFocus(Qt::PopupFocusReason);
}
