/*
 * Shows the local page crev.htm over a white window and closes with acceptance on Continue or
 * Escape.
 */
#include "updater/browse.h"

#include "updater/Mainfrm.h"

#include <QPushButton>
#include <QTextBrowser>
#include <QUrl>

namespace upd {

browse::browse() : UpdaterDialog(QStringLiteral("browse"), 7695, 6960, false) {
  setWindowTitle(QStringLiteral(" "));
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);
  setAutoFillBackground(true);
  web = new QTextBrowser(this);
  web->setObjectName(QStringLiteral("web"));
  // The 40 pixels left free hold the button: the window is 464 pixels high, the text ends at 424,
  // and the button runs from 428 to 456.
  web->setGeometry(0, 0, width(), height() - 40);
  // Links in the notes open in the user's browser, never inside the updater.
  web->setOpenLinks(false);
  connect(web, &QTextBrowser::anchorClicked, this, [](const QUrl& url) { OpenWithBrowser(url.toString()); });
  web->setSource(QUrl::fromLocalFile(UpdaterFolder() + QStringLiteral("/crev.htm")));
  Command1 =
      addButton(QStringLiteral("Command1"), QStringLiteral("Continue"), (7695 - 1500) / 2, 6960 - 540, 1500, 420);
  setEscapeButton(Command1);
  connect(Command1, &QPushButton::clicked, this, &QDialog::accept);
}

}  // namespace upd
