#pragma once
// How a meeting is laid out in the fixed-pitch reports that list meetings (the meetings
// window's list and the dashboard's scheduled events), under their shared heading
// mtghead.rtf. One layout for both, so the heading stands over the columns of either.

#include <QString>

namespace meetinglines {

// Column widths in characters. Line 1: date, time, name, location; line 2: an indent,
// who booked the meeting, the first line of its notes. The widest value of each column
// (a 30-character name or booked-by) keeps a blank before the next; the location and the
// notes are cut at the line's end, 88 characters, which fit between the margins of
// A4 and of Letter paper at 9 points.
constexpr int kDate = 12, kTime = 10, kName = 33, kLocation = 33;
constexpr int kIndent = 12, kBookedBy = 31, kNotes = 45;
constexpr int kLineLength = kDate + kTime + kName + kLocation;

struct Meeting {
  QString date;  // as printed, "mm/dd/yyyy"
  QString time;  // as printed, "hh:mm AM"
  QString name, location, bookedBy;
  QString notes;  // as stored: each of its lines goes on a line of its own
};

// The meeting's lines, each ended by "\n": line 1, line 2, then the notes' further
// lines in the notes column.
QString Lines(const Meeting& meeting);

}  // namespace meetinglines
