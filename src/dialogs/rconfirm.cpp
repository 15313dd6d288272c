#include "dialogs/rconfirm.h"

#include <QLabel>

using namespace dialogkit;

rconfirm::rconfirm() : DeletionPrompt("rconfirm", 720) {
  Label4 = label(this, "Label4",
                 QStringLiteral("You are about to delete a recurring meeting. Doing so will remove the meeting not "
                                "only from this month but from"),
                 1200, kTextTop, 4980, 765);
  Label4->setWordWrap(true);
  Label5 = label(this, "Label5", QStringLiteral("all other months."), 0, 0, 0, 0);
  QFont bold = Label5->font();
  bold.setBold(true);
  Label5->setFont(bold);
  Label5->setStyleSheet(QStringLiteral("color: #c00000;"));
  // The warning reads as one sentence: Label5 follows the last word of Label4, on the
  // next line when the last line is full.
  const int wordWidth = QFontMetrics(bold).horizontalAdvance(Label5->text()) + 2;
  const QFontMetrics plain(Label4->font());
  QRect end = textPlace(Label4, Label4->text().size());
  int x = end.x() + plain.horizontalAdvance(QLatin1Char(' '));
  if (x + wordWidth > Label4->geometry().right()) {
    x = Label4->x();
    end.translate(0, end.height());
  }
  Label5->setGeometry(x, end.y(), wordWidth, end.height());
}
