/*
 * Cuts text for fixed-pitch columns: width 5 turns "abcdefg" into "abcd ".
 */
#include "common/reportcolumns.h"

#include <algorithm>

QString FitColumn(const QString& text, int width) {
  if (width <= 0) return QString();
  return text.left(std::max(0, width - 1)).leftJustified(width, QLatin1Char(' '));
}
