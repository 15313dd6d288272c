/*
 * Collects typed digits and separators in m_typed, apart from the part-by-part editing of
 * QDateEdit, and turns them into a date once the text is complete or the user moves on.
 * keyPressEvent() fills the buffer and showTyped() mirrors it in the line edit; commitTyped()
 * empties it and stores or drops what parseTyped() makes of it. An empty m_typed means that no
 * typed date is pending.
 */
#include "dialogs/DateBox.h"

#include "common/mainfrm.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRegularExpression>

DateBox::DateBox(QWidget* parent) : QDateEdit(parent) {
  setDisplayFormat(QStringLiteral("M/d/yyyy"));
  setCalendarPopup(true);
}

QDate DateBox::parseTyped(const QString& input) {
  const QString text = input.trimmed();
  static const QRegularExpression digits(QStringLiteral("^(\\d{2})(\\d{2})(\\d{2}|\\d{4})$"));
  // Bare digits are cut into parts first: "120126" goes to ParseDate() as "12/01/26".
  if (const auto m = digits.match(text); m.hasMatch())
    return ParseDate(m.captured(1) + QLatin1Char('/') + m.captured(2) + QLatin1Char('/') + m.captured(3));
  static const QRegularExpression separated(QStringLiteral("^\\d{1,2}[/-]\\d{1,2}[/-](\\d{2}|\\d{4})$"));
  return separated.match(text).hasMatch() ? ParseDate(text) : QDate();
}

void DateBox::showTyped() {
  lineEdit()->setText(m_typed);
  lineEdit()->setCursorPosition(int(m_typed.size()));
}

bool DateBox::commitTyped() {
  if (m_typed.isEmpty()) return true;
  const QDate date = parseTyped(m_typed);
  // Cleared before setDate(), whose change signal could lead back here; such a call then returns
  // at once.
  m_typed.clear();
  if (date.isValid() && date >= minimumDate() && date <= maximumDate()) {
    setDate(date);
    lineEdit()->setText(textFromDateTime(dateTime()));
    return true;
  }
  lineEdit()->setText(textFromDateTime(dateTime()));  // the date stays what it was
  QApplication::beep();
  return false;
}

void DateBox::keyPressEvent(QKeyEvent* event) {
  const QString text = event->text();
  const bool dateChar =
      text.size() == 1 && (text.at(0).isDigit() || text == QLatin1String("/") || text == QLatin1String("-"));
  const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
  if (dateChar && plain && m_typed.size() < 10) {
    m_typed += text;
    showTyped();
    // A date that can only be complete is taken at once: eight digits, or a
    // four-digit year after two separators.
    static const QRegularExpression whole(QStringLiteral("^(\\d{8}|\\d{1,2}[/-]\\d{1,2}[/-]\\d{4})$"));
    // Six digits are left pending, since two more may follow; they are taken on Enter, on another
    // key or when the focus leaves.
    if (whole.match(m_typed).hasMatch()) commitTyped();
    event->accept();
    return;
  }
  if (!m_typed.isEmpty()) {
    switch (event->key()) {
      case Qt::Key_Backspace:
        m_typed.chop(1);
        if (m_typed.isEmpty()) lineEdit()->setText(textFromDateTime(dateTime()));
        else showTyped();
        event->accept();
        return;
      case Qt::Key_Escape:
        m_typed.clear();
        lineEdit()->setText(textFromDateTime(dateTime()));
        // Accepting the key keeps it from the dialog, which would close on Escape.
        event->accept();
        return;
      case Qt::Key_Return:
      case Qt::Key_Enter: commitTyped(); break;  // and the dialog hears Enter as usual
      default: commitTyped(); break;
    }
  }
  QDateEdit::keyPressEvent(event);
}

void DateBox::focusOutEvent(QFocusEvent* event) {
  // Done first, so that the date is set before the base class emits editingFinished.
  commitTyped();
  QDateEdit::focusOutEvent(event);
}
