#pragma once
// The notice that the automatic search found no parcel to list, with the way to list
// them by hand.

#include "common/DefaultInstance.h"

#include <QDialog>

class QLabel;
class TulnXPButton;

class noauto : public QDialog, public DefaultInstance<noauto> {
  Q_OBJECT

 public:
  noauto();
  QLabel* Image1;
  QLabel* Label3;
  QLabel* Label2;
  TulnXPButton* iOK;
};
