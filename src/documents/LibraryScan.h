#pragma once
// Scanning into a record's library: the scanner picker and the scan command that the
// windows' Scan commands share.

#include "dialogs/dialogkit.h"
#include "documents/Library.h"

class QListWidget;

namespace library {
// Scans one page behind the wait window (the window takes no commands meanwhile) and
// stores it in the record's library with the extension "bmp". On success workPath and
// libraryFileNumber name the new file; a failure is shown and nothing is stored.
bool scanIntoLibrary(const Record& record);
// Scans one page into `file` behind the wait window, the scanner working off the
// user-interface thread. 0 on success; otherwise SANE's status and `error` says why,
// and no file is left at `file`.
int acquirePage(const QString& file, QString* error);
}  // namespace library

// The scanner picker: lists the scanners attached to this computer; OK makes the
// chosen one the scanner that scans (dialogAnswer False), Cancel changes nothing.
class ScanSource : public AnswerDialog {
  Q_OBJECT

 public:
  explicit ScanSource(QWidget* owner = nullptr);
  QListWidget* List1;
  void Command1_Click();  // OK
};

// Shows the picker modal over the owner.
void SelectImageSource(QWidget* owner);
