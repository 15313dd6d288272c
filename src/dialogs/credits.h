#pragma once
// Who designed and who programmed the system; OK closes the box.

#include "common/DefaultInstance.h"

#include <QDialog>

class QLabel;
class TulnXPButton;

class credits : public QDialog, public DefaultInstance<credits> {
  Q_OBJECT

 public:
  credits();
  QWidget* Picture1;
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  TulnXPButton* TulnXPButton1;
};
