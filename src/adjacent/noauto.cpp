/*
 * Lays out a fixed-size modal notice entirely in its constructor and, on OK, reports through the
 * shared dialogAnswer before closing.
 */
#include "adjacent/noauto.h"

#include "common/mainfrm.h"
#include "controls/TulnXPButton.h"
#include "dialogs/dialogkit.h"

#include <QLabel>

using namespace dialogkit;

noauto::noauto() {
  setObjectName(QStringLiteral("noauto"));
  setFont(formFont());
  setWindowTitle(QStringLiteral(" Unable to Locate Adjacent Parcels"));
  // CustomizeWindowHint drops the default title bar buttons; only the caption is added back, so
  // there is no close box.
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setModal(true);
  centreFixed(this, 6900, 3000);
  Image1 = label(this, "Image1", QString(), 240, 300, 720, 720);
  // The picture is requested at px(720) to fill its 720 by 720 label; change both sizes together.
  Image1->setPixmap(picture(Picture::Database, px(720)));
  Label3 = label(this, "Label3",
                 QStringLiteral("No surrounding parcels can be found using the automated method. Either the parcel "
                                "stands outside the selected distance or the parcels in your current SBL Repository do "
                                "not have coordinates information that can be used for automatic distance calculation "
                                "from the target parcel."),
                 1200, 240, 5460, 1260);
  Label3->setWordWrap(true);
  Label2 =
      label(this, "Label2",
            QStringLiteral("In the last case, you can enter the surrounding parcels manually by adding them to the "
                           "list. You can use the tools such as the SBL and Address Locator."),
            1200, 1440, 5460, 780);
  Label2->setWordWrap(true);
  iOK = button(this, "iOK", QStringLiteral("OK"), 2850, 2460, 1215, 405);
  iOK->setDefault(true);
  connect(iOK, &TulnXPButton::Click, this, [this] {
    // Set before accept(), which emits accepted and finished during the call, so anything
    // connected to them already sees the new value.
    dialogAnswer = true;
    accept();
  });
}
