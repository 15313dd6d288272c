#pragma once
// The dashboard's meeting panel as it goes into a MEETING row: the checks made before
// Add and Save, in their order, and the row as the panel writes it.

#include "shell/meetingcalendar.h"

#include <QString>

namespace db {
class Recordset;
}

// What the panel holds when Add or Save is pressed.
struct MeetingPanelInput {
  QString name;            // Text2, MNAME
  QString location;        // Text3, MLOC
  QString room;            // Text1, MRMID
  QString bookedBy;        // Text5, MBY
  QString caseNumber;      // Text6, MRECNO
  QString remarks;         // Text7, MNOTES
  QString duration;        // Text4, MDUR
  QString time;            // DTPicker1 as "hh:mm AM/PM"
  bool once = false;       // Option1
  bool recurring = false;  // Option2
  QString occurrenceText;  // Combo1 ("First" .. "Last")
  int occurrenceIndex = -1;
  QString weekdayText;  // Combo2 ("Sunday" .. "Saturday")
  int weekdayIndex = -1;
  QString intervalText;  // Combo3 ("03 months" ...)
};

// The first failed check's message, "" when the input may be stored. The interval is
// checked only when adding.
QString MeetingValidationMessage(const MeetingPanelInput& in, bool adding);

// The occurrence digit for the occurrence picker's position (none: 1; "Last": 6) and
// the weekday digit for the weekday picker's position (none: Monday, 2).
int OccurrenceDigit(int index);
int WeekdayDigit(int index);
// The interval the picker's text asks for (its first two characters), 0 for none.
int IntervalMonths(const QString& intervalText);
// The number a text starts with, as the duration box is read ("1.5 hrs" gives 1.5,
// "about 2" gives 0).
double LeadingValue(const QString& text);

// Moves the panel into the current row (or the new row after addNew) of the row set;
// the caller stores it. Year, month and day are the calendar's, monthKey the shown
// month's key and grid its meetingGrid. False with the row set's error when a value
// cannot be written.
bool WriteMeetingRow(db::Recordset& rs, const MeetingPanelInput& in, int year, int month, int day,
                     const QString& monthKey, const meetingcal::Grid& grid);
