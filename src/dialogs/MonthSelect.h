#pragma once
// The month picker of the monthly reports. domonth(caller) shows it modal; OK writes
// into the caller's hidden boxes Pass1 (month 1..12, 13 for the whole year), Pass2 (the
// year as typed), Pass3 (permit type) and Pass4 (permit use, "<select>" when none) and
// answers False. Cancel, closing the box, or OK without a month or a year answer True
// and write nothing, so the caller never reports on stale boxes.

#include "common/DefaultInstance.h"
#include "dialogs/dialogkit.h"

class QComboBox;
class QLabel;
class QLineEdit;
class TulnXPButton;

class MonthSelect : public AnswerDialog, public DefaultInstance<MonthSelect> {
  Q_OBJECT

 public:
  MonthSelect();
  // Remembers the calling window in monthSelectCaller and shows the picker modal.
  void domonth(QWidget* caller);

  QLabel* Label1;
  QComboBox* Combo1;  // month, or "YEAR"
  QLabel* Label2;
  QLineEdit* Text1;  // year
  QLabel* Label3;
  QLabel* Label30;
  QComboBox* Combo3;  // permit type
  QLabel* Label29;
  QComboBox* Combo2;  // permit use
  TulnXPButton* Command1;
  TulnXPButton* Command2;

  // The entries of a list file (pt.txt, pu.txt): one per line, whether lines end in
  // CR LF or in LF alone; nothing when the file is missing.
  static QStringList ReadListFile(const QString& path);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  bool apply();
};
