/*
 * Builds the Yes/No box that asks before a record is deleted. The constructor lays out picture,
 * text and buttons in twips through the dialogkit helpers. A click on either button goes through
 * answer(), which stores the result in dialogAnswer and closes the box.
 */
#include "dialogs/Delconfirm.h"

#include "controls/TulnXPButton.h"

#include <QLabel>

using namespace dialogkit;

namespace {
const QString kLine1 = QStringLiteral("The displayed record will be                          removed");
const QString kLead = QStringLiteral("The displayed record will be ");
}  // namespace

DeletionPrompt::DeletionPrompt(const char* name, int extraHeight) {
  setObjectName(QString::fromLatin1(name));
  setFont(formFont());
  setWindowTitle(QString(36, QLatin1Char(' ')) + QStringLiteral("Confirm Deletion"));
  fixClientSize(this, 6420, 2460 + extraHeight);

  Image1 = label(this, "Image1", QString(), 240, 300, 720, 720);
  Image1->setPixmap(picture(Picture::Delete, px(720)));

  Label1 = label(this, "Label1", kLine1, 1200, 300, 4980, 255);
  // The bold word sits in the gap of blanks, so that the line reads as one sentence.
  QFont bold = font();
  bold.setBold(true);
  const QString word = QStringLiteral("permanently");
  const QFontMetrics plain(font()), strong(bold);
  const int gapStart = plain.horizontalAdvance(kLead);
  // The gap is what the full line leaves after its lead and its last word: widths of 400, 180 and
  // 50 pixels give 170.
  const int gapWidth = plain.horizontalAdvance(kLine1) - plain.horizontalAdvance(QStringLiteral("removed")) - gapStart;
  Label2 = label(this, "Label2", word, 0, 0, 0, 0);
  Label2->setFont(bold);
  // Centres the word in the gap: 90 pixels in 170 start 40 further right. A word wider than the
  // gap starts at the gap's left edge.
  Label2->setGeometry(Label1->x() + gapStart + qMax(0, (gapWidth - strong.horizontalAdvance(word)) / 2), Label1->y(),
                      strong.horizontalAdvance(word) + 2, Label1->height());

  Label3 = label(this, "Label3",
                 QStringLiteral("from the database. This option cannot be reversed. Are you sure you want to delete "
                                "this record? (selecting \"Yes\"  removes the record permanently)"),
                 1200, 525, 4980, 780);
  Label3->setWordWrap(true);

  // Buttons and window height grow by the same amount, so 255 twips stay free below the buttons
  // (2460 - 1800 - 405).
  const int buttonsTop = 1800 + extraHeight;
  Command1 = button(this, "Command1", QStringLiteral("Yes"), 1920, buttonsTop, 1215, 405);
  Command2 = button(this, "Command2", QStringLiteral("No"), 3360, buttonsTop, 1215, 405);
  Command2->setDefault(true);
  connect(Command1, &TulnXPButton::Click, this, [this]() { answer(false); });
  connect(Command2, &TulnXPButton::Click, this, [this]() { answer(true); });
  setTabOrder(Command2, Command1);
}

void DeletionPrompt::showEvent(QShowEvent* event) {
  AnswerDialog::showEvent(event);
  // Set at each showing, so that focus left on "Yes" by an earlier use does not carry over.
  Command2->setFocus(Qt::ActiveWindowFocusReason);
}

Delconfirm::Delconfirm() : DeletionPrompt("Delconfirm", 0) {}
