#pragma once
// The board's actions on the shown case, with their status.

#include "common/DefaultInstance.h"
#include "meetings/boardform.h"

class actionfrm final : public BoardForm, public DefaultInstance<actionfrm> {
  Q_OBJECT

 public:
  actionfrm() : BoardForm(Kind::Actions) {}
};
