#pragma once
// The start-up wait window: no caption, a picture and "Establishing connection with
// database...". Shown modeless while the parcel table opens.

#include "common/DefaultInstance.h"

#include <QDialog>

class QLabel;

class waitfrm : public QDialog, public DefaultInstance<waitfrm> {
  Q_OBJECT

 public:
  waitfrm();
  QLabel* Image1;
  QLabel* Label1;
};
