#pragma once
// Asked when a new case's number is already taken. "Continue" with the box ticked lets
// the program number around taken cases from now on (dialogAnswer False); "Continue"
// without the tick, "Cancel" and the close box stop the store (dialogAnswer True).

#include "common/DefaultInstance.h"
#include "dialogs/dialogkit.h"

class QCheckBox;
class QLabel;

class dupe : public AnswerDialog, public DefaultInstance<dupe> {
  Q_OBJECT

 public:
  dupe();

  QLabel* Label1;
  QLabel* Label2;
  QLabel* Image1;
  QCheckBox* Check1;
  TulnXPButton* iContinue;
  TulnXPButton* ICancel;

  // Shows the dialog modal, unloads it and gives dialogAnswer.
  static bool ask();

 private:
  void iContinue_Click();
};
