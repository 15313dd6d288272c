#pragma once
// The meetings, board actions and board issues windows: one record window over a
// 23-column table of the shared layout (meetingtables.h), configured three times. What
// the three add to the record form is here: their boxes and pickers, the row writer,
// the status list of the two status windows, and the minutes commands.

#include "cases/RecordForm.h"

class QComboBox;
class QDateEdit;
class QLineEdit;
class QPlainTextEdit;
class QTimeEdit;

class BoardForm : public RecordForm {
  Q_OBJECT

 public:
  enum class Kind { Meetings, Actions, Issues };
  static RecordFormDescriptor descriptorFor(Kind kind);

  explicit BoardForm(Kind kind);
  Kind kind() const { return m_kind; }

  // ---- public members --------------------------------------------------------
  void NextDoc() override;
  void PrevDoc() override;
  // The word of a status letter ("O" Open ... "V" Voided, "R" Resolved in the issues
  // window); any other code gives "".
  QString verboseStatus(const QString& code) const;
  // PlugVars comes with the base (the merge calls it by window code).

  // ---- controls ----------------------------------------------------------------
  QDateEdit* DTPicker3;
  QTimeEdit* DTPicker1;
  QLineEdit *Text1, *Text2, *Text3, *Text4, *Text5, *Text6;
  QPlainTextEdit* Text7;
  QComboBox* Combo1 = nullptr;  // the status windows only
  QLabel *Label32, *Label78;
  TulnXPButton *iLook, *mexit;

  // ---- commands ------------------------------------------------------------------
  void IDoc_Click();
  // Button 2 (right) pops the Edit menu; every press says documents are meant.
  void IDoc_MouseDown(int button);

  // The file name of minutes document n of the shown case ("0407-12~1.rtf"), or "".
  // A case number that cannot be part of a file name is refused with a message and
  // `refused` set; a mins folder that cannot be made likewise.
  QString minutesDocument(int n, bool* refused);

 private:
  void buildBoardDetail(QWidget* detail);
  void showRow();
  void clearBoxes();
  void writeRow();
  void validate();
  void activated();
  // Runs the lookup for libraryFileNumber and opens what it found (the document, or the
  // row's minutes over the template).
  void ShowLibraryFile();
  QString field(int slot) const;  // the column of a slot of the shared layout (1..23)

  Kind m_kind;
  QStringList m_fields;
};
