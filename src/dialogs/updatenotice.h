#pragma once
// The notice before an update: "Continue" answers False (the caller starts the
// updater), "Cancel" and any other way of closing answer True.

#include "common/DefaultInstance.h"
#include "dialogs/dialogkit.h"

class QLabel;
class TulnXPButton;

class updatenotice : public AnswerDialog, public DefaultInstance<updatenotice> {
  Q_OBJECT

 public:
  updatenotice();
  QLabel* Image1;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;  // "no" in bold over Label1
  QLabel* Label4;  // "one else" in bold over Label1
  TulnXPButton* iContinue;
  TulnXPButton* ICancel;
};
