/*
 * Builds the map page's address from the server setting and a position, and opens it through the
 * desktop. WebMapUrl() touches neither files nor windows and answers a refusal with an invalid
 * QUrl. OpenWebMap() turns that, or a failed start, into a message. The coordinate lookup reaches
 * it with the position its dialog left in shared variables.
 */
#include "parcels/webmap.h"

#include "controls/TulnXPButton.h"
#include "parcels/ccalc.h"
#include "common/msgbox.h"
#include "common/services.h"
#include "common/mainfrm.h"

#include <QDir>
#include <QStringList>
#include <QUrlQuery>

QString WebMapServer() {
  QStringList lines;
  if (!ReadTextLines(QDir(programFolder).filePath(QStringLiteral("webmap.txt")), &lines) || lines.isEmpty())
    return QString();
  // Later lines are ignored, and a blank first line counts as no server set.
  return lines.first().trimmed();
}

QUrl WebMapUrl(const QString& server, const QString& latitude, const QString& longitude) {
  if (server.isEmpty()) return QUrl();
  // Text without "://" is taken as a local path and so gets the scheme "file".
  QUrl url = server.contains(QLatin1String("://")) ? QUrl(server) : QUrl::fromLocalFile(server);
  const QString scheme = url.scheme().toLower();
  if (!url.isValid() ||
      (scheme != QLatin1String("http") && scheme != QLatin1String("https") && scheme != QLatin1String("file")))
    return QUrl();
  QString path = url.path();
  // Without the slash "/town" would become "/towngps.htm"; with it, "/town/gps.htm".
  if (!path.endsWith(u'/')) path += u'/';
  url.setPath(path + QStringLiteral("gps.htm"));
  // Browsers read "+" in a query as a blank; a number's sign or exponent must survive.
  auto value = [](QString v) { return v.replace(u'+', QLatin1String("%2B")); };
  QUrlQuery query;
  query.addQueryItem(QStringLiteral("txtLat"), value(latitude));
  query.addQueryItem(QStringLiteral("txtLong"), value(longitude));
  query.addQueryItem(QStringLiteral("txtZoom"), QStringLiteral("17"));
  url.setQuery(query);
  return url;
}

bool OpenWebMap(const QString& latitude, const QString& longitude) {
  const QString server = WebMapServer();
  const QUrl url = WebMapUrl(server, latitude, longitude);
  if (!url.isValid()) {
    MsgBox(server.isEmpty()
               ? QStringLiteral("The address of the web map server is not set.\r\n"
                                "Write it on the first line of webmap.txt in the program folder.")
               : QStringLiteral("The address of the web map server is not a web address or a folder:\r\n") + server,
           vb::vbOKOnly | vb::vbExclamation);
    return false;
  }
  if (!OpenThroughDesktop(url)) {
    MsgBox(BrowserMissingText());
    return false;
  }
  return true;
}

void showCoordinateLookup() {
  ccalc* dialog = ccalc::instance();
  dialog->Command2->setVisible(true);
  dialog->exec();
  // Read only after exec() has returned, when the user's answer is known; 2 is the Map answer.
  if (coordLookupMode == 2) OpenWebMap(lookupLatitude, lookupLongitude);
}
