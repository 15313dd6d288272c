/*
 * Warns that a case number is taken and offers automatic numbering. ask() is the way in: it
 * presets the global dialogAnswer, runs the dialog modal and returns what the buttons left there.
 * Continue goes through iContinue_Click, which looks at Check1; Cancel answers True directly.
 */
#include "dialogs/dupe.h"

#include "common/mainfrm.h"
#include "controls/TulnXPButton.h"

#include <QCheckBox>
#include <QLabel>

using namespace dialogkit;

dupe::dupe() {
  setObjectName(QStringLiteral("dupe"));
  setFont(formFont());
  setWindowTitle(QStringLiteral("  Duplicate Record Number"));
  fixClientSize(this, 6600, 3300);
  Image1 = label(this, "Image1", QString(), 240, 300, 720, 720);
  // px rounds to the nearest pixel: (720 + 7) / 15 = 48.
  Image1->setPixmap(picture(Picture::Database, px(720)));
  Label1 =
      label(this, "Label1",
            QStringLiteral("The Case Number entered already exist. You cannot add a new case with the same number."),
            1200, 240, 5160, 480);
  Label1->setWordWrap(true);
  Label2 =
      label(this, "Label2",
            QStringLiteral("If your operation does not utilize pre-numbered cases, the program can resolve duplicate "
                           "case numbers simply by incrementing your case number automatically. If you want for the "
                           "program to resolve this automatically, simply check the box \"Resolve duplicate numbers "
                           "automatically.\""),
            1200, 840, 5160, 1200);
  Label2->setWordWrap(true);
  Check1 = new QCheckBox(QStringLiteral("Resolve Duplicate Numbers Automatically"), this);
  Check1->setObjectName(QStringLiteral("Check1"));
  place(Check1, 1200, 2100, 5160, 300);
  iContinue = button(this, "iContinue", QStringLiteral("Continue"), 2760, 2640, 1575, 405);
  ICancel = button(this, "ICancel", QStringLiteral("Cancel"), 4560, 2640, 1575, 405);
  connect(iContinue, &TulnXPButton::Click, this, [this] { iContinue_Click(); });
  connect(ICancel, &TulnXPButton::Click, this, [this] { answer(true); });
}

void dupe::iContinue_Click() {
  if (Check1->isChecked()) {
    // Set before the answer, so a caller that sees False finds the flag on. Nothing in this class
    // turns it off again.
    autoResolveDuplicates = true;
    answer(false);
  } else {
    answer(true);
  }
}

bool dupe::ask() {
  dialogAnswer = true;
  dupe* d = instance();
  d->setModal(true);
  d->exec();
  unload();
  // The result lives in the global, not in the dialog, so it can be read after unload().
  return dialogAnswer;
}
