/*
 * Builds a modal question of fixed size whose measurements are given in twips and turned into
 * pixels by px. The constructor makes the widgets and wires the two buttons; each button stores
 * its answer in the shared dialogAnswer and closes the window, so the caller reads that variable
 * after the dialog has gone. FormLoadHook runs whenever the dialog is shown.
 */
#include "shell/hasTAMRO.h"

#include "controls/TulnXPButton.h"
#include "dialogs/dialogkit.h"
#include "common/mainfrm.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>

using dialogkit::px;

hasTAMRO::hasTAMRO() {
  setObjectName(QStringLiteral("hasTAMRO"));
  setWindowTitle(QStringLiteral("  Tamro Installation Detected"));
  setModal(true);
  setFixedSize(px(8760), px(4200));

  Image1 = new QLabel(this);
  Image1->setObjectName(QStringLiteral("Image1"));
  Image1->setPixmap(dialogkit::picture(dialogkit::Picture::Database, px(720)));
  Image1->setGeometry(px(240), px(240), px(720), px(720));

  const int left = px(1200);
  const int width = px(8760) - left - px(240);
  auto label = [this](const char* name, const QString& text) {
    auto* l = new QLabel(text, this);
    l->setObjectName(QString::fromLatin1(name));
    l->setWordWrap(true);
    return l;
  };
  Label1 = label("Label1", QStringLiteral("The program has detected that you have the Tamro (Tamro) installed."));
  Label1->setGeometry(left, px(240), width, px(480));
  QFont bold = Label1->font();
  bold.setBold(true);
  Label1->setFont(bold);

  Label2 =
      label("Label2", QStringLiteral("At your discretion, you can elect to share the usage of the SBL repository with "
                                     "Tamro. If you so chose, changes you made into the SBL repository, will be "
                                     "shared and available to your Tamro users."));
  Label2->setGeometry(left, px(840), width, px(1080));

  // The run of blanks ends the first line; "independent" is set into that gap. The
  // label is just wide enough for the first line and that word, so the rest wraps.
  const QString firstLine = QStringLiteral("If you would like the Virevoda Varid software to maintain its own");
  const QString word = QStringLiteral("independent");
  Label3 = label("Label3",
                 firstLine + QString(23, QLatin1Char(' ')) + QStringLiteral("SBL repository, chose \"don't share.\""));
  Label3->setTextFormat(Qt::PlainText);
  Label3->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  const QFontMetrics fm(Label3->font()), fmBold(bold);
  // Label3 is drawn in the plain font, so the gap is measured in that font: the first line plus
  // one blank. The bold word therefore starts one space after the text.
  const int gapStart = fm.horizontalAdvance(firstLine + QLatin1Char(' '));
  // The width grows past the normal column when the first line and the bold word need it, with 4
  // pixels to spare; otherwise the word would be cut off.
  Label3->setGeometry(left, px(2040), qMax(width, gapStart + fmBold.horizontalAdvance(word) + 4), px(600));
  Label4 = new QLabel(word, this);
  Label4->setObjectName(QStringLiteral("Label4"));
  Label4->setFont(bold);
  // The left contents margin is added because a label draws its text inside that margin, not at
  // its edge.
  Label4->move(left + Label3->contentsMargins().left() + gapStart, px(2040));
  Label4->adjustSize();
  // Label4 overlaps Label3, so it has to lie on top.
  Label4->raise();

  iContinue = new TulnXPButton(QStringLiteral("iContinue"), QStringLiteral("Yes, share"), this);
  iContinue->setGeometry(px(3840), px(3360), px(2160), px(495));
  iCancel = new TulnXPButton(QStringLiteral("iCancel"), QStringLiteral("No, don't share"), this);
  iCancel->setGeometry(px(6240), px(3360), px(2160), px(495));

  // The answer is inverted: false means share, true means the user declined.
  connect(iContinue, &TulnXPButton::Click, this, [this] {
    dialogAnswer = false;
    close();
  });
  connect(iCancel, &TulnXPButton::Click, this, [this] {
    dialogAnswer = true;
    close();
  });
}

void hasTAMRO::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  FormLoadHook(this);
}
