#pragma once
// The small lists that data files in the program and forms folders offer a record
// window: the blank forms of a forms list file (sforms.txt, aforms.txt, mforms.txt) and
// the GIS providers of GIS.txt. Both files are kept by hand by the town's administrator,
// so a reader takes what it can and never fails on what it cannot.

class QComboBox;

#include <QString>
#include <QStringList>

// A forms list: a count line, then pairs of display name and file name. Fills
// formsListFiles 1..20 with the kept file names (the rest are emptied).
struct FormsList {
  bool found = false;  // the file exists and reads as text
  QStringList names;   // as written, blanks included; only those whose file name is kept
};
FormsList ReadFormsList(const QString& path);
// The forms folder's file of entry `index` (0-based) of the forms list read last, or ""
// when there is none or its name would leave the forms folder.
QString FormsListFilePath(int index);

// GIS.txt: "N" or "N,prompt" on line 1 (the prompt on line 2 otherwise), then pairs of
// name and link. A blank name is not listed, but its link is read with it; gisLinks
// holds the links of the listed names in list order (1..100).
struct GisList {
  bool found = false;
  QString prompt;
  QStringList names;
};
GisList ReadGisList(const QString& path);

// GIS.txt of the program folder into a provider box: the names, the prompt as its
// text, the box shown. A missing or unreadable file leaves the box empty and as it was.
bool LoadGisProviders(QComboBox* box);
// Opens the link of provider `index` (0-based) of the list read last.
void OpenGisProvider(int index);
