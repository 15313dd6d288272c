#pragma once
// Columns of the fixed-pitch text reports.

#include <QString>

// A column that another column follows: the text cut to leave at least one blank
// before the next column, then padded with blanks to `width`.
QString FitColumn(const QString& text, int width);
