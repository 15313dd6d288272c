#pragma once
// The updater's opening dialog: over the Internet, through a folder, or cancel.

#include "common/DefaultInstance.h"
#include "updater/UpdaterDialog.h"

namespace upd {

// "b0.9.3" for a version below 1, "1.71.2" otherwise.
QString VersionLabel(int major, int minor, int revision);

class frmAbout final : public UpdaterDialog, public DefaultInstance<frmAbout> {
  Q_OBJECT
 public:
  frmAbout();
  QLabel *Label1, *Label3, *Label5, *Label6;
  QPushButton *Command1, *Command2, *Command3;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void placeLabel6();
};

}  // namespace upd
