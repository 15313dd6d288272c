/*
 * Works out on which days meetings fall, without touching a window. FillMeetingGrid lays out a
 * month once, and the two digits of a recurrence code then index straight into that grid.
 * MonthMeetings walks the rows of MonthQuery, drops recurring rows that are not held in the month
 * and dates the rest through MeetingDate. The grid passed in must belong to the same year and
 * month.
 */
#include "shell/meetingcalendar.h"

#include "common/mainfrm.h"

#include <QLocale>
#include <cmath>

namespace meetingcal {

void FillMeetingGrid(int year, int month, Grid& grid) {
  // The whole grid is cleared first, so an invalid month leaves zeros, which RecurrenceDay reports
  // as no day.
  for (int n = 0; n < 7; ++n)
    for (int w = 0; w < 8; ++w) grid[n][w] = 0;
  const QDate first(year, month, 1);
  if (!first.isValid()) return;
  int count[8] = {};
  for (int d = 1; d <= first.daysInMonth(); ++d) {
    const int w = QDate(year, month, d).dayOfWeek() % 7 + 1;  // Sunday 1
    // In a 31-day month that starts on a Sunday, the Sundays 1, 8, 15, 22 and 29 fill rows 1 to 5
    // of column 1, and row 6 ends up with 29.
    const int n = ++count[w];
    grid[n][w] = d;
    grid[6][w] = d;  // the last one seen is the last of the month
  }
}

QString MonthName(int month) {
  if (month < 1 || month > 12) return QString();
  return monthNames[month].isEmpty() ? QLocale(QLocale::English).monthName(month) : monthNames[month];
}

double Julianday(int day, int month, int year, double fraction) {
  // January and February count as months 13 and 14 of the year before, which puts the leap day at
  // the end of the counted year.
  if (month == 1 || month == 2) {
    month += 12;
    year -= 1;
  }
  const double a = std::floor(year / 100.0);
  const double b = 2 - a + std::floor(a / 4);
  return std::floor(365.25 * (year + 4716)) + std::floor(30.6001 * (month + 1)) + day + fraction + b - 1524.5;
}

QString FirstSunday(int year, int month) {
  // With fraction 1.5 the result is a whole number that 7 divides on Sundays: 2 January 2000 gives
  // 2451547, which is 7 times 350221.
  for (int d = 1; d <= 8; ++d)
    if (std::fmod(Julianday(d, month, year, 1.5), 7.0) == 0) return QString::number(d);
  return QString();
}

QString RecurrenceCode(int occurrence, int weekday) { return QString::number(occurrence) + QString::number(weekday); }

bool ParseRecurrenceCode(const QString& code, int* occurrence, int* weekday) {
  const QString c = code.trimmed();
  if (c.size() < 2 || !c.at(0).isDigit() || !c.at(1).isDigit()) return false;
  const int n = c.at(0).digitValue(), w = c.at(1).digitValue();
  if (!((n >= 1 && n <= 4) || n == 6) || w < 1 || w > 7) return false;
  if (occurrence) *occurrence = n;
  if (weekday) *weekday = w;
  return true;
}

int RecurrenceDay(const QString& code, const Grid& grid) {
  int n = 0, w = 0;
  return ParseRecurrenceCode(code, &n, &w) ? grid[n][w] : 0;
}

QString MonthsList(int month, int interval) {
  QString list;
  int m = month;
  for (int i = 0; i < 4; ++i) {
    list += QString::number(m).rightJustified(2, QLatin1Char('0'));
    // Back into 1..12 whatever the interval, so every month of the list is a month.
    m = ((m - 1 + interval) % 12 + 12) % 12 + 1;
  }
  return list;
}

int MonthsListInterval(const QString& list) {
  const QString l = list.trimmed();
  if (l.size() < 4) return 0;
  bool ok1 = false, ok2 = false;
  const int first = l.left(2).toInt(&ok1), second = l.mid(2, 2).toInt(&ok2);
  if (!ok1 || !ok2) return 0;
  // "11020508" gives 2 - 11 = -9, and adding 12 brings it to 3 months.
  const int k = ((second - first) % 12 + 12) % 12;
  return k == 0 ? 12 : k;
}

QString IntervalText(const QString& list) {
  const int k = MonthsListInterval(list);
  return k == 0 ? QString() : QString::number(k).rightJustified(2, QLatin1Char('0')) + QStringLiteral(" months");
}

bool OccursInMonth(const QString& list, int month) {
  const QString l = list.trimmed();
  if (l.isEmpty()) return true;
  for (int i = 0; i < 4; ++i) {
    bool ok = false;
    // A list that is too short yields an empty piece, for which toInt clears ok.
    if (l.mid(2 * i, 2).toInt(&ok) == month && ok) return true;
  }
  return false;
}

db::Query MonthQuery(const QString& monthKey) {
  return {QStringLiteral("SELECT * FROM MEETING WHERE MYEAR = ? OR MFREQ = ? ORDER BY MJUL"),
          {monthKey, QStringLiteral("R")}};
}

QDate MeetingDate(const db::Recordset& rs, int year, int month, const Grid& grid) {
  if (rs.text(QStringLiteral("MFREQ")) == QLatin1String("R")) {
    const int day = RecurrenceDay(rs.text(QStringLiteral("MREC")), grid);
    return day > 0 ? QDate(year, month, day) : QDate();
  }
  return rs.value(QStringLiteral("MDATE")).toDate();
}

std::vector<ListedMeeting> MonthMeetings(db::Recordset& rs, int year, int month, const Grid& grid) {
  std::vector<ListedMeeting> listed;
  if (!rs.moveFirst()) return listed;
  for (; !rs.eof(); rs.moveNext()) {
    const bool recurring = rs.text(QStringLiteral("MFREQ")) == QLatin1String("R");
    if (recurring && !OccursInMonth(rs.text(QStringLiteral("EXTRA2")), month)) continue;
    const QDate date = MeetingDate(rs, year, month, grid);
    // Rows that do not recur stay listed even when their date is invalid.
    if (recurring && !date.isValid()) continue;
    listed.push_back(
        {rs.text(QStringLiteral("RECNO")), date, rs.text(QStringLiteral("MTIME")), rs.text(QStringLiteral("MNAME"))});
  }
  rs.moveFirst();
  return listed;
}

}  // namespace meetingcal
