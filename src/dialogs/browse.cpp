/*
 * Shows a page in a text browser above a "Continue" button. The caller puts the address into
 * browseTarget and then opens the window; showEvent() passes it to navigate(), which loads a local
 * file or sends a web address to the desktop's browser and shows a note with the link instead.
 * resizeEvent() keeps the page and the button fitted to the window.
 */
#include "dialogs/browse.h"

#include "controls/TulnXPButton.h"
#include "common/services.h"
#include "dialogs/dialogkit.h"
#include "common/mainfrm.h"

#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>

using namespace dialogkit;

browse::browse() {
  setObjectName(QStringLiteral("browse"));
  setFont(formFont());
  setWindowTitle(QStringLiteral(" "));
  setSizeGripEnabled(true);
  web = new QTextBrowser(this);
  web->setObjectName(QStringLiteral("web"));
  web->setOpenLinks(true);
  web->setOpenExternalLinks(true);
  Command1 = button(this, "Command1", QStringLiteral("Continue"), 0, 0, 1215, 405);
  Command1->setDefault(true);
  connect(Command1, &TulnXPButton::Click, this, &QDialog::accept);
  // Only the position counts here; resizeEvent() gives the page its size.
  place(web, 90, 90, 0, 0);
  resize(px(10500), px(7800));
}

void browse::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  navigate(browseTarget);
}

void browse::navigate(const QString& target) {
  if (target.trimmed().isEmpty()) {
    web->clear();
    return;
  }
  const QUrl url(target.trimmed());
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
    const bool opened = OpenThroughDesktop(url);
    // Address and target are escaped, so that characters such as "&" or "<" in them do not break
    // the markup.
    web->setHtml(QStringLiteral("<p>") +
                 (opened ? QStringLiteral("The page was opened in your web browser:")
                         : QStringLiteral("The page could not be opened in a web browser:")) +
                 QStringLiteral("</p><p><a href=\"") + url.toString(QUrl::FullyEncoded).toHtmlEscaped() +
                 QStringLiteral("\">") + target.toHtmlEscaped() + QStringLiteral("</a></p>"));
    return;
  }
  // A file URL is turned into a path, and other text is taken as a path itself. A relative one is
  // resolved against the current directory.
  const QString path = url.isLocalFile() ? url.toLocalFile() : target;
  web->setSource(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()));
}

void browse::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // The page fills the window above the button; sizes that do not fit are skipped.
  const int w = width() - px(210), h = height() - px(1125);
  if (w > 0 && h > 0) web->resize(w, h);
  const int left = width() - px(1515), top = height() - px(900);
  if (left >= 0 && top >= 0) Command1->move(left, top);
}

void ShowContactPage() {
  const QString page = programFolder + QStringLiteral("/contact.htm");
  if (!FileExists(page)) return;
  // Set before exec(), since showEvent() reads it as the window opens.
  browseTarget = page;
  browse::instance()->exec();
}
