#pragma once
// The login dialog's help pop-up: who hands out the user names, and the initial
// credentials of a new installation. Any key, any click or losing the focus closes it.

#include "common/DefaultInstance.h"

#include <QWidget>

class QLabel;

class pswhelp : public QWidget, public DefaultInstance<pswhelp> {
  Q_OBJECT

 public:
  pswhelp();

  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;  // the initial user ID, in the gap of Label2's first line
  QLabel* Label4;  // the initial password, in the gap of its second line

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
};
