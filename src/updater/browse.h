#pragma once
// The revision notes of the update just installed.

#include "common/DefaultInstance.h"
#include "updater/UpdaterDialog.h"

class QTextBrowser;

namespace upd {

class browse final : public UpdaterDialog, public DefaultInstance<browse> {
  Q_OBJECT
 public:
  browse();
  QTextBrowser* web;
  QPushButton* Command1;
};

}  // namespace upd
