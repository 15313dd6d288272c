#pragma once
// The prompt before an older parcel database is converted to the extended layout.
// dialogAnswer: False for "Convert my SBL Repository", True for "Cancel Convert" and
// for a prompt closed any other way.

#include "common/DefaultInstance.h"
#include "dialogs/dialogkit.h"

class oldSBL : public AnswerDialog, public DefaultInstance<oldSBL> {
  Q_OBJECT

 public:
  oldSBL();
};
