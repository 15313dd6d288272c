#pragma once
// Money is stored in Double columns but computed in whole cents, so totals and
// balances carry no binary rounding errors: convert each amount to cents, add and
// subtract integers, and convert back only to store or show.

#include <QString>
#include <QVariant>
#include <optional>
#include <type_traits>

namespace db {

// The amount in whole cents, rounded half away from zero from the amount's shortest
// decimal form (1.005 -> 101, -2.675 -> -268, 0.1 + 0.2 -> 30).
qint64 toCents(double amount);
// A stored value: NULL and blank text give 0; numbers and numeric text as above, a
// text in a typed form ("$1,234.50") by parseAmount.
// `ok` is false (and the result 0) for a text that is not an amount.
qint64 centsFromVariant(const QVariant& value, bool* ok = nullptr);
// The largest amount a person may type, either way: a town's fees and bonds stay far
// below it, and the lists and totals are laid out to show it whole.
constexpr qint64 kMaxTypedCents = 999'999'999;  // 9,999,999.99
// The one reading of a typed amount, in cents: blanks around it, an optional "$",
// thousands commas in groups of three, a leading "-" or surrounding parentheses for a
// negative amount, at most two decimals ("$1,234.5", "(12.00)"), at most
// kMaxTypedCents. Anything else is refused (nullopt), an empty text included: a third
// decimal or a stray comma is a typing slip, not an amount to be rounded.
std::optional<qint64> parseAmount(const QString& text);

// Back to a Double for storing (the double nearest to the decimal amount).
double centsToDouble(qint64 cents);
// Plain decimal text with two decimals: "1234.50", "-0.05". Display formats
// ("$##,###,###.#0") belong to the shell's formatters.
QString centsToText(qint64 cents);

// The exact sum of amounts, in cents.
template <typename Range>
qint64 sumCents(const Range& amounts) {
  qint64 total = 0;
  for (const auto& a : amounts) {
    if constexpr (std::is_convertible_v<decltype(a), double>) total += toCents(a);
    else total += centsFromVariant(a);
  }
  return total;
}

}  // namespace db
