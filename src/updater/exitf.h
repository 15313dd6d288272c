#pragma once
// The last question: start the main program again or not.

#include "common/DefaultInstance.h"
#include "updater/UpdaterDialog.h"

namespace upd {

class exitf final : public UpdaterDialog, public DefaultInstance<exitf> {
  Q_OBJECT
 public:
  exitf();
  QLabel *Label3, *Label5;
  QPushButton *Command1, *Command2;
};

}  // namespace upd
