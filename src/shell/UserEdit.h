#pragma once
// Edits one account of the user table (selectedUserIndex): its password and, where
// the logged-in role allows, its access. Answers through dialogAnswer and the
// edited* values. An empty password box keeps the stored password.

#include "common/DefaultInstance.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class UserEdit : public QDialog, public DefaultInstance<UserEdit> {
  Q_OBJECT

 public:
  UserEdit();

  QLabel* Label5;
  QLabel* Label3;
  QLabel* Label2;
  QLineEdit* Text1;  // user ID, never changed here
  QLineEdit* Text2;  // new password
  QComboBox* Combo1;
  QPushButton* Command1;  // OK
  QPushButton* Command2;  // Cancel

  void Command1_Click();
  void Command2_Click();

 public slots:
  void reject() override;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool m_storedPasswordEmpty = false;
};

// Every character typed into the box becomes its upper-case form.
void UpperCaseAsTyped(QLineEdit* box);
