#pragma once
// Who changed a record last and when: the caller fills Text1 (user) and Text2 (date
// and time) and shows the box modal. OK closes it and answers nothing.

#include "common/DefaultInstance.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class TulnXPButton;

class recinfo : public QDialog, public DefaultInstance<recinfo> {
  Q_OBJECT

 public:
  recinfo();
  QLabel* Label1;
  QLineEdit* Text1;
  QLabel* Label2;
  QLineEdit* Text2;
  TulnXPButton* Command1;

 protected:
  void showEvent(QShowEvent* event) override;
};
