/*
 * Shows the detected place of the main program and lets the user accept it, pick another or
 * cancel. Accepting leaves mainExePath as it was, and a successful pick overwrites it. Both set
 * dialogAnswer to false and close the dialog as accepted, while cancelling sets it to true and
 * rejects.
 */
#include "updater/locate.h"

#include "common/mainfrm.h"
#include "updater/Mainfrm.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace upd {

locate::locate() : UpdaterDialog(QStringLiteral("locate"), 5220, 3885) {
  setWindowTitle(QStringLiteral("Tamro Virevoda Varid Updater"));
  Label3 = addLabel(QStringLiteral("Label3"),
                    QStringLiteral("A TAMROPB installation has been detected at this location:"), 120, 480, 4980, 480);
  Text1 = new QLineEdit(this);
  Text1->setObjectName(QStringLiteral("Text1"));
  Text1->setReadOnly(true);
  // Plain Qt pixels, unlike the figures given to addLabel: 8 and 332 here match 120 and 4980
  // there, a factor of 15.
  Text1->setGeometry(8, 66, 332, 22);
  Label1 = addLabel(QStringLiteral("Label1"),
                    QStringLiteral("If you are running TAMROPB from another location such as a network drive, you may "
                                   "need to point the updater to where your vexa.exe is located. In that case click "
                                   "\"Change\" and navigate. Otherwise just click continue to accept the default."),
                    120, 1440, 4980, 1440);
  Command1 = addButton(QStringLiteral("Command1"), QStringLiteral("Change.."), 120, 3000, 1500, 420);
  Command3 = addButton(QStringLiteral("Command3"), QStringLiteral("Cancel"), 1860, 3000, 1500, 420);
  setEscapeButton(Command3);
  Command2 = addButton(QStringLiteral("Command2"), QStringLiteral("Continue"), 3600, 3000, 1500, 420);
  connect(Command2, &QPushButton::clicked, this, [this] {
    dialogAnswer = false;
    accept();
  });
  connect(Command3, &QPushButton::clicked, this, [this] {
    dialogAnswer = true;
    done(QDialog::Rejected);
  });
  connect(Command1, &QPushButton::clicked, this, [this] {
    const QString picked = PickFile(QStringLiteral("Find TAMROPB"), QStringLiteral("vexa"));
    // Backing out of the file picker cancels the whole dialog, not just the change; mainExePath is
    // still untouched then.
    if (picked.isEmpty()) {
      dialogAnswer = true;
      done(QDialog::Rejected);
      return;
    }
    dialogAnswer = false;
    mainExePath = picked;
    Text1->setText(picked);
    accept();
  });
}

void locate::showEvent(QShowEvent* event) {
  UpdaterDialog::showEvent(event);
  // The zero timer moves the focus once control is back in the event loop, after this show event
  // has been handled. With Command2 as its context, the call is dropped if the button is gone by
  // then.
  QTimer::singleShot(0, Command2, [b = Command2] { b->setFocus(); });
}

}  // namespace upd
