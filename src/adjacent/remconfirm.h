#pragma once
// The question before a parcel leaves the adjacent-owners list: "Yes" answers False
// (remove), "No" answers True and has the focus, so Enter keeps the parcel.

#include "common/DefaultInstance.h"
#include "dialogs/Delconfirm.h"

class remconfirm : public DeletionPrompt, public DefaultInstance<remconfirm> {
  Q_OBJECT

 public:
  remconfirm();
  // Shows the question modal; true when the user answered "Yes".
  static bool confirm();
};
