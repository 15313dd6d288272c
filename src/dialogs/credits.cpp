/*
 * Lays out a small fixed box that names designers and programmers on a white sunken panel, with an
 * OK button that closes it through accept().
 */
#include "dialogs/credits.h"

#include "controls/TulnXPButton.h"
#include "dialogs/dialogkit.h"

#include <QFrame>
#include <QLabel>

using namespace dialogkit;

credits::credits() {
  setObjectName(QStringLiteral("credits"));
  setFont(formFont());
  setWindowTitle(QStringLiteral(" Credits"));
  fixClientSize(this, 5100, 2220);

  auto* box = new QFrame(this);
  box->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  box->setAutoFillBackground(true);
  QPalette pal = box->palette();
  pal.setColor(QPalette::Window, Qt::white);
  box->setPalette(pal);
  Picture1 = box;
  Picture1->setObjectName(QStringLiteral("Picture1"));
  place(Picture1, 120, 120, 4860, 1350);

  // Picture and labels are children of the panel, so their positions count from its corner: 180
  // here is 300 in the window.
  auto* image = label(Picture1, "Image1", QString(), 180, 180, 720, 720);
  image->setPixmap(picture(Picture::Credits, px(720)));
  Label2 = label(Picture1, "Label2", QStringLiteral("Designed by: "), 1080, 270, 1455, 255);
  Label1 = label(Picture1, "Label1", QStringLiteral("The planning board's records team"), 2580, 270, 2160, 480);
  Label3 = label(Picture1, "Label3", QStringLiteral("Programmed by:"), 1080, 780, 1455, 255);
  Label4 = label(Picture1, "Label4", QStringLiteral("The TAMRO PB developers"), 2580, 780, 2160, 480);
  for (QLabel* l : {Label1, Label4}) {
    // The names may wrap, which is why their labels are 480 twips high and those of the headings
    // 255.
    l->setWordWrap(true);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
  }

  // Centred in the window: (5100 - 1290) / 2 = 1905.
  TulnXPButton1 = button(this, "TulnXPButton1", QStringLiteral("OK"), 1905, 1650, 1290, 405);
  TulnXPButton1->setDefault(true);
  connect(TulnXPButton1, &TulnXPButton::Click, this, &QDialog::accept);
}
