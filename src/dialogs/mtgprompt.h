#pragma once
// Asks whether a new meeting is for the case shown: "Yes (this case)" answers False,
// "No (another meeting)" and any other way of closing answer True.

#include "common/DefaultInstance.h"
#include "dialogs/dialogkit.h"

class QLabel;
class TulnXPButton;

class mtgprompt : public AnswerDialog, public DefaultInstance<mtgprompt> {
  Q_OBJECT

 public:
  mtgprompt();
  QLabel* Label1;
  QLabel* Label2;  // the case number
  QLabel* Label3;
  TulnXPButton* TulnXPButton1;
  TulnXPButton* TulnXPButton2;
};
