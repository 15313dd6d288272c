#include "platform/db/money.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace db {

namespace {

// Whole cents of an unsigned decimal text "123", "123.4", ".456" (half rounds up).
std::optional<qint64> centsOfDecimal(const QString& digits) {
  static const QRegularExpression form(R"(^(\d*)(?:\.(\d*))?$)");
  const auto m = form.match(digits);
  if (!m.hasMatch() || (m.capturedLength(1) == 0 && m.capturedLength(2) == 0)) return std::nullopt;
  const QString whole = m.captured(1), fraction = m.captured(2);
  if (whole.size() > 16) return std::nullopt;
  qint64 cents = whole.isEmpty() ? 0 : whole.toLongLong() * 100;
  const QString two = (fraction + "00").left(2);
  cents += two.toInt();
  if (fraction.size() > 2 && fraction[2] >= u'5') ++cents;
  return cents;
}

}  // namespace

qint64 toCents(double amount) {
  if (!std::isfinite(amount)) return 0;
  if (std::fabs(amount) >= 1e15) return std::llround(amount * 100.0);
  // The shortest text that reads back as the same double is the amount as it was
  // typed or computed in decimal, so rounding it gives the cents a person expects.
  QString text = QString::number(std::fabs(amount), 'f', QLocale::FloatingPointShortest);
  const qint64 cents = centsOfDecimal(text).value_or(0);
  return amount < 0 ? -cents : cents;
}

std::optional<qint64> centsFromText(const QString& input) {
  QString t = input;
  t.remove(u'$').remove(u',').remove(u' ').remove(u'\t');
  bool negative = false;
  if (t.startsWith(u'(') && t.endsWith(u')')) negative = true, t = t.mid(1, t.size() - 2);
  if (t.startsWith(u'-')) negative = !negative, t.remove(0, 1);
  else if (t.startsWith(u'+')) t.remove(0, 1);
  t.remove(u'$');
  const auto cents = centsOfDecimal(t);
  if (!cents) return std::nullopt;
  return negative ? -*cents : *cents;
}

qint64 centsFromVariant(const QVariant& value, bool* ok) {
  if (ok) *ok = true;
  if (!value.isValid() || value.isNull()) return 0;
  if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
    const QString t = value.toString().trimmed();
    if (t.isEmpty()) return 0;
    if (const auto c = centsFromText(t)) return *c;
    if (ok) *ok = false;
    return 0;
  }
  bool numeric = false;
  const double d = value.toDouble(&numeric);
  if (!numeric) {
    if (ok) *ok = false;
    return 0;
  }
  return toCents(d);
}

double centsToDouble(qint64 cents) { return double(cents) / 100.0; }

QString centsToText(qint64 cents) {
  const qint64 a = cents < 0 ? -cents : cents;
  return QStringLiteral("%1%2.%3").arg(cents < 0 ? "-" : "").arg(a / 100).arg(a % 100, 2, 10, QChar(u'0'));
}

}  // namespace db
