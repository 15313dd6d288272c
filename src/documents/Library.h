#pragma once
// The record library: pictures and documents kept as plain files under the data
// folder, named library code + record key + "~" + number + "." + extension
// (pics/0124-17~3.jpg is the third picture of case 24-17).
//
// Every window that keeps a library goes through this component; none builds a
// library name or counts files on its own. Nothing here shows a window: failures come
// back as a message for the caller to show (showLibraryError).

#include <QString>
#include <QStringList>
#include <vector>

namespace library {

// One row of the table of owning windows.
struct WindowLibrary {
  const char* window;      // class name of the owning window
  int windowCode;          // its window code (common/mainfrm.h)
  const char* code;        // library code: two digits, not always the window code
  const char* docsFolder;  // "docs" or "mins"; pictures always go to "pics"
};
const std::vector<WindowLibrary>& windowTable();
// The row of a window by class name or by window code; nullptr when it keeps no library.
const WindowLibrary* windowByName(const QString& window);
const WindowLibrary* windowByCode(int windowCode);

// The folder of the documents or pictures half of a window's library: a name
// ("docs", "mins", "pics").
QString folderName(const WindowLibrary& owner, bool documents);
// dataFolder + "/" + folder.
QString folderPath(const QString& folder);

// Where a lookup or an add went wrong; empty when nothing did.
struct Error {
  QString message;
  bool failed() const { return !message.isEmpty(); }
  int code = 0;  // the system's error number of a failed copy (errno), 0 when there is none
};

// A record key is used in file names unchanged; one that could leave the folder or
// widen a name gives the refusal message (empty when the key is safe).
QString keyRefusal(const QString& key);

// The library of one record: a folder (full path), a library code and a record key.
struct Record {
  QString folder;
  QString code;
  QString key;
  QString stem() const { return code + key + "~"; }
};

// The number of every library file of the record in its folder, with the names
// (several names may share a number). Names compare without regard to letter case.
struct Listing {
  Error error;
  std::vector<std::pair<int, QString>> files;  // number, file name
};
Listing list(const Record& record);

// The next free number: the highest existing number + 1 (1 for none).
int nextNumber(const Record& record, Error* error = nullptr);

// The full path of file n of the record: the alphabetically first of the names
// "<stem>n.<anything>"; empty when the record has no file n.
QString lookup(const Record& record, int n, Error* error = nullptr);

// Copies `source` into the record's library under the next free number, creating the
// folder when it is missing. The extension is the text after the last "." of the
// source's file name, in its letter case ("" gives a name ending in "."). An existing
// library file is never overwritten, and a half-copied file never carries a library
// name. On success `path` is the new file and `number` its number.
struct Added {
  Error error;
  QString path;
  int number = 0;
};
Added add(const Record& record, const QString& source, const QString& extension = QString());
// The extension that add() gives a source file.
QString extensionOf(const QString& source);

// The add command of a window: stores `source` in the record's library. On success
// workPath and libraryFileNumber name the new file; a failure is shown and they stay.
bool storeInLibrary(const Record& record, const QString& source, const QString& extension = QString());

// Shows a failure in the program's message box, titled " Library".
void showLibraryError(const Error& error);

}  // namespace library
