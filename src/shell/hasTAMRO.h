#pragma once
// The first-run question, asked when the sibling suite is installed: share its
// parcel table or keep one of our own. Answers through dialogAnswer (False: share).

#include "common/DefaultInstance.h"

#include <QDialog>

class QLabel;
class TulnXPButton;

class hasTAMRO : public QDialog, public DefaultInstance<hasTAMRO> {
  Q_OBJECT

 public:
  hasTAMRO();

  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLabel* Image1;
  TulnXPButton* iContinue;
  TulnXPButton* iCancel;

 protected:
  void showEvent(QShowEvent* event) override;
};
