#pragma once
// Through a folder: send this installation's updates, or receive them.

#include "common/DefaultInstance.h"
#include "updater/UpdaterDialog.h"

namespace upd {

class localupdate final : public UpdaterDialog, public DefaultInstance<localupdate> {
  Q_OBJECT
 public:
  localupdate();
  QLabel *Label1, *Label3;
  QPushButton *Command1, *Command2, *Command3;
};

}  // namespace upd
