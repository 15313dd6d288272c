/*
 * Builds the dialog that chooses between sending updates to a folder and receiving them from one.
 * The constructor places the controls and connects the three button handlers. The handlers report
 * through state kept outside the dialog: dialogAnswer is true when nothing was chosen, while
 * sourceFolder, targetFolder and updateMode describe the copy to run. Nothing is copied here; an
 * accepted dialog only leaves these values behind.
 */
#include "updater/localupdate.h"

#include "common/mainfrm.h"
#include "common/msgbox.h"
#include "updater/Mainfrm.h"

#include <QLabel>
#include <QPushButton>

namespace upd {

localupdate::localupdate() : UpdaterDialog(QStringLiteral("localupdate"), 4560, 4740) {
  setWindowTitle(QStringLiteral("Tamro Virevoda Varid Updater"));
  Label3 = addLabel(QStringLiteral("Label3"),
                    QStringLiteral("Use option below to send the files to be used for updating from this computer to a "
                                   "removable drive such as a USB Thumb drive. The removable drive can then be used to "
                                   "update a stand alone laptop    or computer not having access to the Internet."),
                    120, 520, 4320, 1320);
  Command1 =
      addButton(QStringLiteral("Command1"), QStringLiteral("Send Updates to a Removable Drive"), 120, 1900, 4320, 450);
  Label1 =
      addLabel(QStringLiteral("Label1"),
               QStringLiteral("Use option below to receive updates from a removable drive such as a USB Thumb drive "
                              "to update this computer."),
               120, 2480, 4320, 660, true);
  Command2 = addButton(QStringLiteral("Command2"), QStringLiteral("Receive Updates from a Removable Drive"), 120, 3200,
                       4320, 450);
  Command3 = addButton(QStringLiteral("Command3"), QStringLiteral("Cancel"), 1560, 3780, 1440, 420);
  setEscapeButton(Command3);
  connect(Command1, &QPushButton::clicked, this, [this] {
    dialogAnswer = false;
    const QString folder =
        PickFolder(QStringLiteral("Locate the destination drive or folder to store the updated files."));
    // An empty pick does not end the dialog: it stays open, so the user can try again or take the
    // other direction.
    if (folder.isEmpty()) {
      dialogAnswer = true;
      return;
    }
    // Sending reads from the updater's own folder; the receiving handler swaps the two roles and
    // uses mode 3.
    sourceFolder = UpdaterFolder();
    targetFolder = folder;
    updateMode = 2;
    accept();
  });
  connect(Command2, &QPushButton::clicked, this, [this] {
    dialogAnswer = false;
    const QString folder = PickFolder(QStringLiteral("Locate the source drive or folder with the updated files."));
    if (folder.isEmpty()) {
      dialogAnswer = true;
      return;
    }
    sourceFolder = folder;
    targetFolder = UpdaterFolder();
    // Mode 3 is set only when v.dat is in the picked folder. Otherwise the dialog stays open and
    // updateMode keeps its value, although both folders are already set.
    if (upd::FileExists(folder + QStringLiteral("/v.dat"))) {
      updateMode = 3;
      accept();
      return;
    }
    MsgBox(QStringLiteral("The source drive or folder does not seem to contain update files."));
    dialogAnswer = true;
  });
  connect(Command3, &QPushButton::clicked, this, [this] {
    dialogAnswer = true;
    done(QDialog::Rejected);
  });
}

}  // namespace upd
