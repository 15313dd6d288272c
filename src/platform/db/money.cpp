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

std::optional<qint64> parseAmount(const QString& typed) {
  static const QRegularExpression form(QStringLiteral(R"(^(-)?\$?(\d{1,3}(?:,\d{3})+|\d+)?(?:\.(\d{0,2}))?$)"));
  QString text = typed.trimmed();
  bool negative = false;
  if (text.startsWith(u'(') && text.endsWith(u')')) {
    negative = true;
    text = text.mid(1, text.size() - 2).trimmed();
    if (text.startsWith(u'-')) return std::nullopt;
  }
  const QRegularExpressionMatch m = form.match(text);
  if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty())) return std::nullopt;
  negative = negative || !m.captured(1).isEmpty();
  QString whole = m.captured(2);
  whole.remove(u',');
  while (whole.size() > 1 && whole.startsWith(u'0')) whole.remove(0, 1);
  if (whole.size() > 7) return std::nullopt;  // past the maximum, before it could overflow
  const qint64 cents = whole.toLongLong() * 100 + (m.captured(3) + QStringLiteral("00")).left(2).toLongLong();
  if (cents > kMaxTypedCents) return std::nullopt;
  return negative ? -cents : cents;
}

qint64 centsFromVariant(const QVariant& value, bool* ok) {
  if (ok) *ok = true;
  if (!value.isValid() || value.isNull()) return 0;
  if (value.typeId() == QMetaType::QString || value.typeId() == QMetaType::QByteArray) {
    const QString t = value.toString().trimmed();
    if (t.isEmpty()) return 0;
    bool number = false;
    const double d = t.toDouble(&number);  // as the database hands a number out as text
    if (number) return toCents(d);
    if (const auto c = parseAmount(t)) return *c;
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
