#pragma once
// The program's date box: a date editor with its calendar pop-up in which a clerk may
// also type a whole date at once, as "12012026", "12/01/2026" or "12/1/26", without
// first choosing the month, day or year part. Every date box of the program is one.

#include <QDateEdit>

class DateBox : public QDateEdit {
  Q_OBJECT

 public:
  explicit DateBox(QWidget* parent = nullptr);

  // The date a typed text stands for, or an invalid date: eight digits (MMddyyyy), six
  // (MMddyy), or month, day and year between "/" or "-"; two-digit years pivot at 28.
  static QDate parseTyped(const QString& text);
  // Takes a date still being typed (leaving the box does the same); false when the
  // typed text is no date (the shown date comes back).
  bool commitTyped();

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void showTyped();
  QString m_typed;
};
