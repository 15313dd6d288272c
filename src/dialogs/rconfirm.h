#pragma once
// The deletion confirmation for a recurring meeting: Delconfirm's question with a
// warning that every month loses the meeting.

#include "dialogs/Delconfirm.h"

class rconfirm : public DeletionPrompt, public DefaultInstance<rconfirm> {
  Q_OBJECT

 public:
  rconfirm();
  QLabel* Label4;
  QLabel* Label5;
};
