#pragma once
// The date-range picker. OK checks the range ("Invalid Dates" when the start lies
// after the end; the picker stays open), widens it by a day on each side and writes
// Pass1 (start - 1 day), Pass2 (end + 1 day) and Pass3 (permit type, trimmed) of the
// window that opened it, chosen by activeFormCode: 0 case window, 1 dashboard,
// 3 fees window; any other code writes nothing. OK answers False; Cancel or closing
// the box answer True.

#include "common/DefaultInstance.h"
#include "dialogs/dialogkit.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class TulnXPButton;

class dtrange : public AnswerDialog, public DefaultInstance<dtrange> {
  Q_OBJECT

 public:
  dtrange();
  QLabel* Label1;
  QDateEdit* DTPicker1;
  QLabel* Label2;
  QDateEdit* DTPicker2;
  QLabel* Label3;
  QLineEdit* Text1;
  QLabel* Label4;
  TulnXPButton* ok;
  TulnXPButton* cancel;

  // The short date form the picker writes into the Pass boxes.
  static QString ShortDate(const QDate& date);

 private:
  void okClick();
};
