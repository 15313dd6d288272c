#pragma once
// The general receipt. The opening window writes the boxes and the addressee values;
// Print fills the numbered receipt values and prints receipt.rtf of the forms folder
// as many times as asked, or hands it to the notepad for editing first.

#include "common/DefaultInstance.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class TulnXPButton;

class receipt : public QDialog, public DefaultInstance<receipt> {
  Q_OBJECT

 public:
  receipt();

  QLineEdit* Text1;  // received from
  QLineEdit* Text2;  // address
  QLineEdit* Text3;  // amount
  QLineEdit* Text4;  // for
  QLineEdit* Text5;  // number of copies
  QLineEdit* Text6;  // date
  QLineEdit* Text7;  // the record's reference, not shown
  QCheckBox* Check1;
  TulnXPButton* iPrint;
  TulnXPButton* ICancel;

  // Prints (or hands over) the receipt; false when nothing could be produced.
  bool printreceipt();

 private:
  void iPrintClick();
};
