#include "adjacent/remconfirm.h"

#include "common/mainfrm.h"

#include <QLabel>

remconfirm::remconfirm() : DeletionPrompt("remconfirm", 0) {
  setWindowTitle(QString(28, QLatin1Char(' ')) + QStringLiteral("Confirm Removal from List"));
  // A removal can be undone by adding the parcel again: no warning in bold here.
  Label1->hide();
  Label2->hide();
  Label3->setText(
      QStringLiteral("Do you want to remove the highlighted parcel from the list? You can always add it "
                     "back or add others to the list later on."));
  dialogkit::place(Label3, 1200, 360, 4980, 1080);
}

bool remconfirm::confirm() {
  remconfirm::instance()->exec();
  return !dialogAnswer;
}
