/*
 * Asks about the restart and leaves the answer in noRestart, which each button sets before it
 * closes the dialog, so the value is settled once the dialog has returned.
 */
#include "updater/exitf.h"

#include "updater/Mainfrm.h"

#include <QLabel>
#include <QPushButton>

namespace upd {

exitf::exitf() : UpdaterDialog(QStringLiteral("exitf"), 4470, 2655) {
  setWindowTitle(QStringLiteral("Tamro Virevoda Varid Updater"));
  Label3 =
      addLabel(QStringLiteral("Label3"),
               QStringLiteral("The updater will now restart the Tamro Virevoda Varid program."), 120, 560, 4230, 520);
  Label5 = addLabel(QStringLiteral("Label5"), QStringLiteral("Please relogin to the program normally."), 120, 1120,
                    4230, 300, true);
  // Neither button is set as the escape button, so Escape leaves this dialog open and noRestart
  // untouched.
  Command2 = addButton(QStringLiteral("Command2"), QStringLiteral("Don't Restart Tamro"), 120, 1620, 2300, 450);
  Command1 = addButton(QStringLiteral("Command1"), QStringLiteral("OK"), 2600, 1620, 1700, 450);
  connect(Command1, &QPushButton::clicked, this, [this] {
    noRestart = false;
    accept();
  });
  connect(Command2, &QPushButton::clicked, this, [this] {
    noRestart = true;
    done(QDialog::Rejected);
  });
}

}  // namespace upd
