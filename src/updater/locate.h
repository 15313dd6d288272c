#pragma once
// Where the main program is: shown, accepted or picked anew.

#include "common/DefaultInstance.h"
#include "updater/UpdaterDialog.h"

class QLineEdit;

namespace upd {

class locate final : public UpdaterDialog, public DefaultInstance<locate> {
  Q_OBJECT
 public:
  locate();
  QLabel *Label1, *Label3;
  QLineEdit* Text1;
  QPushButton *Command1, *Command2, *Command3;

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace upd
