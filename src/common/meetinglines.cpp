/*
 * Turns one meeting into fixed-width report lines, padding each field to its column and giving
 * every further line of the notes its own row.
 */
#include "common/meetinglines.h"

#include "common/mainfrm.h"
#include "common/reportcolumns.h"

#include <QStringList>

namespace meetinglines {

namespace {
QString column(const QString& text, int width) {
  QString fitted = text;
  PadRight(fitted, width);
  return fitted;
}
}  // namespace

QString Lines(const Meeting& m) {
  QString notes = m.notes;
  // CR LF goes first; otherwise its CR would become a second line break.
  notes.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  const QStringList remarks = notes.split(QLatin1Char('\n'));
  const QString indent(kIndent, QLatin1Char(' '));
  QString lines = FitColumn(m.date, kDate) + FitColumn(m.time, kTime) + FitColumn(m.name, kName) +
                  column(m.location, kLocation) + QLatin1Char('\n') + indent + FitColumn(m.bookedBy, kBookedBy) +
                  column(remarks.first(), kNotes) + QLatin1Char('\n');
  // 12 + 31 = 43 blanks, so further notes start under the first.
  const QString notesColumn(kIndent + kBookedBy, QLatin1Char(' '));
  for (qsizetype i = 1; i < remarks.size(); ++i)
    lines += notesColumn + column(remarks.at(i), kNotes) + QLatin1Char('\n');
  return lines;
}

}  // namespace meetinglines
