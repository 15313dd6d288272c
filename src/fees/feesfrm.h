#pragma once
// The fees window: the fees charged and paid on the case the case window shows.

#include "common/DefaultInstance.h"
#include "fees/FeeBondForm.h"

class feesfrm final : public FeeBondForm, public DefaultInstance<feesfrm> {
  Q_OBJECT

 public:
  feesfrm();
};
