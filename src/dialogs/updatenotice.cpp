/*
 * Warns before an update and leaves the choice in dialogAnswer: Continue gives False, Cancel True.
 * Label1 holds the whole warning in plain type, and Label3 and Label4 repeat three of its words in
 * bold on top. Their places are measured from Label1, so its text, font and geometry must be
 * settled before they are made.
 */
#include "dialogs/updatenotice.h"

#include "controls/TulnXPButton.h"

#include <QLabel>

using namespace dialogkit;

updatenotice::updatenotice() {
  setObjectName(QStringLiteral("updatenotice"));
  setFont(formFont());
  setWindowTitle(QStringLiteral("   Check for updates"));
  fixClientSize(this, 7260, 2700);

  Image1 = label(this, "Image1", QString(), 240, 300, 720, 720);
  Image1->setPixmap(picture(Picture::Update, px(720)));

  const QString line = QStringLiteral(
      "If you are on a network, please make sure that no one else   has TAMROPB currently open/running.");
  Label1 = label(this, "Label1", line, 1200, 300, 5700, 510);
  Label1->setWordWrap(true);
  Label2 = label(this, "Label2",
                 QStringLiteral("The update process cannot be completed if the program is open or in use. You must "
                                "also have administrator privileges in order to perform an update."),
                 1200, 900, 5700, 765);
  Label2->setWordWrap(true);

  // The bold words lie over the same words of the sentence.
  QFont bold = font();
  bold.setBold(true);
  auto overlay = [&](const char* name, const QString& words, int at) {
    QLabel* l = label(this, name, words, 0, 0, 0, 0);
    l->setFont(bold);
    // An opaque background hides the plain words underneath.
    l->setAutoFillBackground(true);
    const QRect place = textPlace(Label1, at);
    l->setGeometry(place.x(), place.y(), QFontMetrics(bold).horizontalAdvance(words) + 1, place.height());
    return l;
  };
  const int no = line.indexOf(QStringLiteral("no one else"));
  Label3 = overlay("Label3", QStringLiteral("no"), no);
  // "no " is three characters long: with "no" at index 47, "one else" starts at 50.
  Label4 = overlay("Label4", QStringLiteral("one else"), no + 3);
  // Bold is wider: keep a blank between the two words (the blanks after "else" leave room).
  const int after = Label3->geometry().right() + 1 + QFontMetrics(bold).horizontalAdvance(QLatin1Char(' '));
  // right() + 1 is the first pixel past Label3. If that is 118 and a blank is 4 wide, Label4 may
  // not start before 122.
  if (Label4->x() < after) Label4->move(after, Label4->y());
  // Comes after the move, since the width depends on where Label4 ended up.
  Label3->resize(Label4->x() - Label3->x(), Label3->height());  // covers the plain words below

  iContinue = button(this, "iContinue", QStringLiteral("Continue"), 3480, 1920, 1575, 465);
  iContinue->setToolTipText(QStringLiteral("Continue with update "));
  ICancel = button(this, "ICancel", QStringLiteral("&Cancel"), 5280, 1920, 1575, 465);
  ICancel->setToolTipText(QStringLiteral(" Cancel "));
  // Enter does not start an update by accident.
  ICancel->setDefault(true);
  connect(iContinue, &TulnXPButton::Click, this, [this]() { answer(false); });
  connect(ICancel, &TulnXPButton::Click, this, [this]() { answer(true); });
}
