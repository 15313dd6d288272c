#pragma once
// The office's data files of the earlier program (Access files) found at start-up, after
// login: the administrator is offered their conversion; anyone else is told that the
// administrator must open the program once, and nothing is touched.

#include <QString>

// Gives true when it found Access files to convert (whether converted or not).
bool OfferJetConversion();

// Where the conversion finds the readers of Access files (mdbtools'); tests put stand-ins
// there. An empty folder restores the installed readers.
void setJetReadersFolder(const QString& folder);
