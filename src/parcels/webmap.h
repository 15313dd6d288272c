#pragma once
// The web map: the page "gps.htm" of the map server, opened in the user's browser
// with the coordinates in its query (txtLat, txtLong, txtZoom = 17).
//
// The server's address is the first line of webmap.txt in the program folder: a web
// address ("https://maps.example.org/town/") or a local folder holding gps.htm. No
// address is shipped; without one the map cannot be opened and the user is told so.

#include <QString>
#include <QUrl>

// The address of the map server as set, "" when none.
QString WebMapServer();

// The map page's address for a server and a position; an invalid QUrl when the server
// is empty or not a web address (http, https) or a folder.
QUrl WebMapUrl(const QString& server, const QString& latitude, const QString& longitude);

// Opens the map page of WebMapServer() for the position through the desktop. Gives
// false after telling the user why it could not.
bool OpenWebMap(const QString& latitude, const QString& longitude);

// The dashboard's "Coordinates lookup.." command: the coordinate lookup with its Tag
// button shown; a Map answer opens the web map, Tag and Cancel do nothing further.
void showCoordinateLookup();
