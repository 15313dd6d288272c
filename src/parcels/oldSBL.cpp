/*
 * Builds the prompt with its picture, explanation, bold question and two buttons. Each button
 * passes its choice to answer(), which comes from AnswerDialog, so this class keeps no state of
 * its own.
 */
#include "parcels/oldSBL.h"

#include "controls/TulnXPButton.h"

#include <QLabel>

using namespace dialogkit;

oldSBL::oldSBL() {
  setObjectName(QStringLiteral("oldSBL"));
  setWindowTitle(QStringLiteral("   Incompatible SBL Repository"));
  fixClientSize(this, 6300, 2640);

  auto* image = label(this, "Image1", QString(), 180, 180, 720, 720);
  image->setPixmap(picture(Picture::Database, px(720)));
  auto* text1 = label(this, "Label1",
                      QStringLiteral("You have an older version SBL Repository. In order to synchronize the database, "
                                     "your older SBL Repository needs to be converted."),
                      1140, 180, 4980, 780);
  text1->setWordWrap(true);
  auto* text2 =
      label(this, "Label2", QStringLiteral("Would you like to convert your SBL Repository to a newer version?"), 1140,
            1080, 4980, 540);
  text2->setWordWrap(true);
  QFont bold = text2->font();
  bold.setBold(true);
  text2->setFont(bold);

  auto* convert = button(this, "iConvert", QStringLiteral("Convert my SBL Repository"), 1140, 1980, 2700, 420);
  auto* cancel = button(this, "iCancel", QStringLiteral("Cancel Convert"), 3960, 1980, 2160, 420);
  // The argument says whether the conversion is called off, not whether it is wanted: false goes
  // ahead and true cancels. Swapping the two would convert the database on Cancel.
  connect(convert, &TulnXPButton::Click, this, [this]() { answer(false); });
  connect(cancel, &TulnXPButton::Click, this, [this]() { answer(true); });
}
