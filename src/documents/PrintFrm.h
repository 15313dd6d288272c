#pragma once
// The print dialog: the caller's list of printouts (printChoices), whether to view
// and edit the result before printing, and the page margins. It answers through the
// program-wide values printChoice, editBeforePrint, the margins, reserveFooter and
// dialogAnswer (True: cancelled).

#include "common/DefaultInstance.h"
#include "dialogs/dialogkit.h"

#include <QString>

class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class TulnXPButton;

// A margin text kept within low..high: a number below low gives low, above high gives
// high, any other text stays as typed. Text that is no number counts as 0.
QString CheckMargins(const QString& text, double low, double high);

// Opens the letterhead editor modally (the print dialog's and the preferences' header
// buttons).
void ShowHeaderEditor();

class PrintFrm : public AnswerDialog, public DefaultInstance<PrintFrm> {
  Q_OBJECT

 public:
  PrintFrm();
  // Opens a newly built dialog modally.
  static void showModal();

  QLabel* Label2;
  QComboBox* Combo2;
  QCheckBox* Check1;
  QGroupBox* Frame4;
  QLabel* Label1;
  QGroupBox* Frame5;
  QLineEdit* Text3;
  QLineEdit* Text4;
  QLineEdit* Text5;
  QLineEdit* Text6;
  QLabel* Label3;
  QComboBox* Combo1;
  TulnXPButton* iPrint;
  TulnXPButton* ICancel;
  TulnXPButton* TulnXPButton1;

  QString checkMargins(const QString& text) const { return CheckMargins(text, 0.5, 3); }

  // Left, top, right, bottom in inches; they outlive the dialog.
  static float dialogMargins[4];

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void iPrintClick();
};
