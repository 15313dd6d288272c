#pragma once
// The add-parcel dialog: one new parcel typed into the five key boxes with its owner,
// an optional permit and its location.

#include "common/DefaultInstance.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

class Scan : public QDialog, public DefaultInstance<Scan> {
  Q_OBJECT

 public:
  Scan();
  QLineEdit* Text2;       // owner
  QLineEdit* Text3;       // permit
  QLineEdit* Text4;       // location
  QPushButton* Command1;  // Add
  QPushButton* Command2;  // Cancel

  void Command1_Click();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};
