#pragma once
// Who changed a record last and when: the caller fills Text1 (user) and Text2 (date
// and time, two lines) and shows the box modal. OK closes it and answers nothing.

#include "common/DefaultInstance.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class TulnXPButton;

class recinfo : public QDialog, public DefaultInstance<recinfo> {
  Q_OBJECT

 public:
  recinfo();
  QLabel* Label1;
  QLineEdit* Text1;
  QLabel* Label2;
  QPlainTextEdit* Text2;  // two lines
  TulnXPButton* Command1;

 protected:
  void showEvent(QShowEvent* event) override;
};
