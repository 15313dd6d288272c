#pragma once
// The board's meeting calendar: the weekday grid of a month (meetingGrid), the day
// numbers, the recurrence rules of MEETING rows and the month query.
//
// A recurring row (MFREQ "R") is stored once. MREC holds two digits, the occurrence
// (1 to 4 for the first to fourth such weekday of the month, 6 for the last) and the
// weekday (1 Sunday .. 7 Saturday): "62" is the last Monday. EXTRA2 is empty for a
// meeting held every month, or four two-digit months run together ("11020508").

#include "common/meetingkeys.h"
#include "platform/db/recordset.h"

#include <QDate>
#include <QString>
#include <vector>

namespace meetingcal {

using Grid = int[7][8];

// Fills the grid for a month: (n, w) the day of the n-th weekday w (n 1..5, w 1
// Sunday .. 7 Saturday), (6, w) the day of the last weekday w, every other entry 0.
void FillMeetingGrid(int year, int month, Grid& grid);

// The month's name as the calendar's captions show it ("March").
QString MonthName(int month);


// The astronomical Julian day (Gregorian calendar for every date) of day, month and
// year plus the day fraction: 1 January 2000 at fraction 0.5 gives 2451545.
double Julianday(int day, int month, int year, double fraction);
// The day of the month (1 to 8) of the month's first Sunday, as text.
QString FirstSunday(int year, int month);

// --- MREC ---
QString RecurrenceCode(int occurrence, int weekday);
// Reads a code; false when it names no day (not two digits, occurrence not 1-4 or 6,
// weekday not 1-7).
bool ParseRecurrenceCode(const QString& code, int* occurrence, int* weekday);
// The day of the month the code gives in the grid; 0 when it names none.
int RecurrenceDay(const QString& code, const Grid& grid);

// --- EXTRA2 ---
// The month and three more, each `interval` months after the one before, each
// brought back into 1..12: (2, 3) gives "02050811", (11, 3) "11020508", (8, 6)
// "08020802", (3, 12) "03030303".
QString MonthsList(int month, int interval);
// The interval a list was written with: the months from its first to its second
// month counted forward, 12 when they are equal; 0 for an empty or unreadable list.
int MonthsListInterval(const QString& list);
// The interval as the interval picker shows it ("03 months"), "" for every month.
QString IntervalText(const QString& list);
// Whether a recurring row with this list is held in the month.
bool OccursInMonth(const QString& list, int month);

// --- the month query ---
// The shown month's rows (MYEAR is the key) and every recurring row, by day number.
db::Query MonthQuery(const QString& monthKey);

struct ListedMeeting {
  QString recno;
  QDate date;
  QString time;
  QString name;
};

// The row's date in the shown month: a recurring row on its day by MREC (invalid when
// its code names none), any other row on its MDATE.
QDate MeetingDate(const db::Recordset& rs, int year, int month, const Grid& grid);

// Walks the month query from its first row and gives the month's meetings in query
// order: rows dated in the month, and recurring rows held in it. Recurring rows whose
// code names no day are left out.
std::vector<ListedMeeting> MonthMeetings(db::Recordset& rs, int year, int month, const Grid& grid);

}  // namespace meetingcal
