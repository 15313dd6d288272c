#pragma once
// The bonds window: the bonds received and paid out on the case the case window shows.

#include "common/DefaultInstance.h"
#include "fees/FeeBondForm.h"

class bondsfrm final : public FeeBondForm, public DefaultInstance<bondsfrm> {
  Q_OBJECT

 public:
  bondsfrm();
};
