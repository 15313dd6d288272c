#pragma once
// The history editor: the twin of the notes pop-up for a parcel's HISTORICAL field.
// The opener locates the parcel through the data service and hands over its history.

#include "common/DefaultInstance.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class TulnXPButton;

class sblinfo : public QDialog, public DefaultInstance<sblinfo> {
  Q_OBJECT

 public:
  sblinfo();
  QLabel* Label1;         // the history as handed over
  QPlainTextEdit* Text1;  // locked until "Edit"
  TulnXPButton* noteEdit;
  TulnXPButton* NoteOveride;
  TulnXPButton* NoteCancel;

  void noteEdit_Click();
  // Shows the history of the located parcel modal and unloads the editor; dialogAnswer
  // is False after "Continue".
  static void showHistory(const QString& history);

 private:
  void continueClicked();
};
