#pragma once
// The sticky note in which a user reads and edits the notes of one parcel (NOTES of
// table SBL) or, while postitForChecklist is set, of the current case's checklist.
// The opener locates the parcel, fills Pass1 (key), Pass2 (owner) and the notes, shows
// the note modal and reads dialogAnswer (False: "Save/Continue", True: "Cancel Action")
// and, after an edit, workPath.

#include "common/DefaultInstance.h"

#include <QDialog>
#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TulnXPButton;

class Postit : public QDialog, public DefaultInstance<Postit> {
  Q_OBJECT

 public:
  Postit();

  QLabel* Label1;         // the notes as shown
  QPlainTextEdit* Text1;  // the notes while edited (hidden until "Edit")
  QLineEdit* Pass1;       // parcel key, stored form
  QLineEdit* Pass2;       // owner written back with the notes
  TulnXPButton* noteEdit;
  TulnXPButton* NoteOveride;
  TulnXPButton* NoteCancel;

  // "Edit": openers call it to open the note ready for typing.
  void noteEdit_Click();
  bool isEditing() const;

  // The opener's last steps: fills the hidden boxes and the notes (an empty text opens
  // the note in editing state), shows it modal, unloads it, and gives dialogAnswer.
  static bool showNotes(const QString& key, const QString& owner, const QString& notes);

  // The checklist window hands over how its current row's notes are written while it
  // is open (the writer reports its own failures and gives false for them).
  using ChecklistNotesWriter = std::function<bool(const QString& notes)>;
  static void setChecklistNotesWriter(ChecklistNotesWriter writer);

 public slots:
  // "Cancel Action", and any other way the note is closed without "Save/Continue".
  void reject() override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void saveContinue();
  static bool mayWrite();  // the person and the file the notes go to allow writing
};
