/*
 * Checks the meeting panel's input and writes it into the current row of a row set. The picker
 * positions become the digits that meetingcal uses, the grid turns those digits into a date, and
 * the interval becomes a list of months. WriteMeetingRow does no checking of its own, so
 * MeetingValidationMessage has to be called first.
 */
#include "shell/meetingrow.h"

#include "platform/db/recordset.h"
#include "common/mainfrm.h"

#include <QRegularExpression>

QString MeetingValidationMessage(const MeetingPanelInput& in, bool adding) {
  if (in.name.trimmed().isEmpty()) return QStringLiteral("Please enter a meeting name first.");
  if (in.location.trimmed().isEmpty()) return QStringLiteral("Please enter a location first.");
  if (!in.once && !in.recurring)
    return QStringLiteral("Please select the option for the schedule\n(once only or recurring.)");
  if (in.recurring && (in.occurrenceText.trimmed().isEmpty() || in.weekdayText.trimmed().isEmpty()))
    return QStringLiteral("Please select the options for a recurring event.");
  if (adding && !in.intervalText.left(2).trimmed().isEmpty()) {
    // Text that does not start with a number counts as 0 and is refused here, while an empty
    // interval skips the check.
    const int k = IntervalMonths(in.intervalText);
    if (k < 3 || k > 12) return QStringLiteral("Maximum yearly or minimum quarterly.");
  }
  return QString();
}

int OccurrenceDigit(int index) {
  // "Last" is the fifth entry but becomes 6, the grid row that holds the last such weekday.
  if (index == 4) return 6;
  return index >= 0 && index < 4 ? index + 1 : 1;
}

int WeekdayDigit(int index) { return index >= 0 && index < 7 ? index + 1 : 2; }

double LeadingValue(const QString& text) {
  static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)"));
  const QRegularExpressionMatch m = number.match(text.trimmed());
  return m.hasMatch() ? m.captured(0).toDouble() : 0.0;
}

int IntervalMonths(const QString& intervalText) {
  // "12 months" is cut to "12" and gives 12.
  return static_cast<int>(LeadingValue(intervalText.left(2).trimmed()));
}

bool WriteMeetingRow(db::Recordset& rs, const MeetingPanelInput& in, int year, int month, int day,
                     const QString& monthKey, const meetingcal::Grid& grid) {
  QString code;
  QDate date(year, month, day);
  if (in.recurring) {
    const int n = OccurrenceDigit(in.occurrenceIndex);
    const int w = WeekdayDigit(in.weekdayIndex);
    code = meetingcal::RecurrenceCode(n, w);
    date = QDate(year, month, grid[n][w]);
  }
  // A date that does not exist, such as day 31 in a 30-day month, falls back to the 1st.
  if (!date.isValid()) date = QDate(year, month, 1);

  const QString interval = in.intervalText.left(2).trimmed();
  // Interval "03" in November gives "11020508"; no interval gives an empty list, which
  // OccursInMonth takes as every month.
  const QString months = interval.isEmpty() ? QString() : meetingcal::MonthsList(month, IntervalMonths(interval));

  const std::pair<const char*, QVariant> fields[] = {
      {"MYEAR", monthKey},
      {"MJUL", DateToDayNumber(date.year(), date.month(), date.day())},
      {"MDATE", date},
      {"MTIME", in.time},
      {"MDUR", QString::number(LeadingValue(in.duration))},
      {"MRMID", in.room.trimmed()},
      {"MNAME", in.name.trimmed()},
      {"MLOC", in.location.trimmed()},
      {"MFREQ", in.recurring ? QStringLiteral("R") : QStringLiteral("O")},
      {"MREC", code},
      {"MBY", in.bookedBy.trimmed()},
      {"EXTRA1", QStringLiteral("0")},
      {"EXTRA2", months},
      {"MRECNO", in.caseNumber},
      {"MNOTES", in.remarks},
      {"BYUSER", currentUser.left(18)},
      {"TSTAMP", Now()},
  };
  for (const auto& [field, value] : fields) {
    // An empty text is stored as an empty text, never as NULL.
    const QVariant v =
        value.typeId() == QMetaType::QString && value.toString().isNull() ? QVariant(QStringLiteral("")) : value;
    // Stops at the first field refused. Fields set before it stay in the pending row, so the
    // caller must cancel the update.
    if (!rs.setValue(QString::fromLatin1(field), v)) return false;
  }
  return true;
}
