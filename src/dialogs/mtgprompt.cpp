/*
 * Puts a yes/no question about the current case and turns the button pressed into dialogAnswer;
 * the constructor does it all, down to the two handlers.
 */
#include "dialogs/mtgprompt.h"

#include "controls/TulnXPButton.h"
#include "common/mainfrm.h"

#include <QLabel>

using namespace dialogkit;

mtgprompt::mtgprompt() {
  setObjectName(QStringLiteral("mtgprompt"));
  setFont(formFont());
  setWindowTitle(QStringLiteral("  Schedule New Meeting"));
  fixClientSize(this, 5460, 2100);

  Label1 = label(this, "Label1", QStringLiteral("Schedule a New Meeting for case"), 360, 300, 2760, 255);
  // currentCase is read once, while the window is built, so it must be set beforehand.
  Label2 = label(this, "Label2", currentCase, 3180, 300, 1980, 255);
  QFont bold = Label2->font();
  bold.setBold(true);
  Label2->setFont(bold);
  Label3 = label(this, "Label3", QStringLiteral("What do you want to do?"), 360, 720, 4800, 255);

  TulnXPButton1 = button(this, "TulnXPButton1", QStringLiteral("Yes (this case)"), 480, 1320, 2055, 435);
  TulnXPButton2 = button(this, "TulnXPButton2", QStringLiteral("No (another meeting)"), 2760, 1320, 2295, 435);
  connect(TulnXPButton1, &TulnXPButton::Click, this, [this]() { answer(false); });
  connect(TulnXPButton2, &TulnXPButton::Click, this, [this]() { answer(true); });

  // Presets the answer a caller would find if no button were pressed.
  dialogAnswer = true;
}
