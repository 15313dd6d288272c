#pragma once
// Adds an account to the user manager's list (which must be open).

#include "common/DefaultInstance.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class NewFrm : public QDialog, public DefaultInstance<NewFrm> {
  Q_OBJECT

 public:
  NewFrm();

  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label3;
  QLabel* Label4;
  QLineEdit* Text1;   // user name
  QLineEdit* Text2;   // password
  QComboBox* Combo1;  // access, editable
  QPushButton* Command1;
  QPushButton* Command2;

  void Command1_Click();
  void Command2_Click();

 public slots:
  void reject() override;
};
