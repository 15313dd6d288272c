/*
 * Builds the fixed-size wait window entirely in its constructor; showing and closing it are left
 * to the caller.
 */
#include "dialogs/waitfrm.h"

#include "dialogs/dialogkit.h"

#include <QFrame>
#include <QLabel>

using namespace dialogkit;

waitfrm::waitfrm() {
  setObjectName(QStringLiteral("waitfrm"));
  setFont(formFont());
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  fixClientSize(this, 5220, 1080);
  // A frameless window gets no edge from the system, so one is drawn here, after fixClientSize
  // because it copies rect().
  auto* border = new QFrame(this);
  border->setFrameStyle(QFrame::Box | QFrame::Plain);
  border->setGeometry(rect());

  Image1 = label(this, "Image1", QString(), 240, 180, 720, 720);
  Image1->setPixmap(picture(Picture::Database, px(720)));
  Label1 = label(this, "Label1", QStringLiteral("Establishing connection with database..."), 1140, 360, 3900, 360);
  QFont f = Label1->font();
  f.setBold(true);
  Label1->setFont(f);
}
