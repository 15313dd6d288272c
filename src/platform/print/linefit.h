#pragma once
// Fitting fixed-width report lines across the paper: their width as printed text is laid
// out, and side margins that leave them room.
#include <QString>

class QFont;

namespace print {

// How wide `line` in `font` is laid out, in twips, rounded up to the layout's next
// whole pixel.
double lineWidthTwips(const QFont& font, const QString& line);
// Equal side margins (twips) for lines `lineTwips` wide across paper `paperWidthTwips`
// wide: `wanted` where the lines fit between them, else as narrow as the lines need,
// but never below `least` (where even that is too narrow, the lines wrap).
int sideMarginToFit(double paperWidthTwips, double lineTwips, int wanted, int least);

}  // namespace print
