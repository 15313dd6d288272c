#pragma once
// The login dialog. Start-up shows it and waits; loginOk tells how it ended.

#include "common/DefaultInstance.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class TulnXPButton;

class PswFrm : public QDialog, public DefaultInstance<PswFrm> {
  Q_OBJECT

 public:
  PswFrm();

  QLabel* Label2;
  QLabel* Label3;
  QLineEdit* Text1;  // user name
  QLineEdit* Text2;  // password
  QPushButton* cmdOK;
  QPushButton* cmdCancel;
  TulnXPButton* image6;  // help

  void cmdOK_Click();
  void cmdCancel_Click();
  void image6_Click();

 public slots:
  void reject() override;  // Escape and the close box: the same as Cancel

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void onActivate();
};

// A password box: every character shown as "*", whatever the style would draw.
void MaskAsPassword(QLineEdit* box);
