#pragma once
// The board's meetings on the shown case, with their minutes.

#include "common/DefaultInstance.h"
#include "meetings/boardform.h"

class meetingsfrm final : public BoardForm, public DefaultInstance<meetingsfrm> {
  Q_OBJECT

 public:
  meetingsfrm() : BoardForm(Kind::Meetings) {}
};
