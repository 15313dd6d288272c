#pragma once
// The issues the board raised on the shown case, with their status.

#include "common/DefaultInstance.h"
#include "meetings/boardform.h"

class issuesfrm final : public BoardForm, public DefaultInstance<issuesfrm> {
  Q_OBJECT

 public:
  issuesfrm() : BoardForm(Kind::Issues) {}
};
