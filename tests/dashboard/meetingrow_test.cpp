// The checks before Add and Save, and the MEETING row as the panel writes it.
#include "fixture.h"
#include "shell/meetingrow.h"

using testsupport::TempFolders;

namespace {
// A baseline that passes every check: each test changes its own copy, so a result comes from that
// change alone. The padded name and location let the row tests show trimming, and the interval is
// left unset.
MeetingPanelInput valid() {
  MeetingPanelInput in;
  in.name = "  Planning Board  ";
  in.location = " Town Hall ";
  in.once = true;
  in.time = "07:30 PM";
  in.duration = "1";
  return in;
}

// Writes the input as a new row for the calendar's date; gives the stored row.
QVariantMap store(const MeetingPanelInput& in, int year, int month, int day) {
  db::Recordset rs;
  EXPECT_TRUE(rs.open(dashtest::meetingDb(), {"SELECT * FROM MEETING", {}}));
  // The grid must be filled for the same month and year as the key passed below, because
  // WriteMeetingRow gets both and a recurring meeting is dated within that month.
  int grid[7][8];
  meetingcal::FillMeetingGrid(year, month, grid);
  EXPECT_TRUE(rs.addNew());
  EXPECT_TRUE(WriteMeetingRow(rs, in, year, month, day, meetingcal::MonthKey(month, year), grid));
  EXPECT_TRUE(rs.update()) << rs.lastError().text.toStdString();
  QVariantMap row;
  // Read from the same recordset after update(), which relies on it still standing on the row just
  // added.
  for (const QString& f : rs.fieldNames()) row[f] = rs.value(f);
  return row;
}
}  // namespace

TEST(MeetingValidation, MessagesInTheirOrder) {
  struct Case {
    std::function<void(MeetingPanelInput&)> change;
    // True checks the input as Add does, false as Save does; only Add is held to the interval
    // limits.
    bool adding;
    // An empty text means the input is accepted.
    const char* message;
  };
  const Case cases[] = {
      {[](MeetingPanelInput& in) {
         // Name, location and schedule are all wrong here, yet only the name is reported: the
         // first failing check wins. Blanks alone count as empty.
         in.name = "   ";
         in.location = "";
         in.once = false;
       },
       true, "Please enter a meeting name first."},
      {[](MeetingPanelInput& in) {
         in.location = "  ";
         in.once = false;
       },
       true, "Please enter a location first."},
      {[](MeetingPanelInput& in) {
         in.once = false;
         // This interval would be refused on its own, so the expected message shows that the
         // schedule choice is checked before it.
         in.intervalText = "01 months";
       },
       true, "Please select the option for the schedule\n(once only or recurring.)"},
      {[](MeetingPanelInput& in) {
         in.once = false;
         in.recurring = true;
         in.occurrenceText = "First";
         in.weekdayText = " ";
         in.intervalText = "99";
       },
       true, "Please select the options for a recurring event."},
      {[](MeetingPanelInput& in) {
         in.once = false;
         in.recurring = true;
         // The occurrence stays empty: a weekday alone is not enough, and Save refuses it too.
         in.weekdayText = "Monday";
       },
       false, "Please select the options for a recurring event."},
      {[](MeetingPanelInput& in) { in.intervalText = "02 months"; }, true, "Maximum yearly or minimum quarterly."},
      {[](MeetingPanelInput& in) { in.intervalText = "13"; }, true, "Maximum yearly or minimum quarterly."},
      {[](MeetingPanelInput& in) { in.intervalText = "02 months"; }, false, ""},  // Save takes it
      {[](MeetingPanelInput& in) { in.intervalText = "12 months"; }, true, ""},
      {[](MeetingPanelInput& in) { in.intervalText = "03 months"; }, true, ""},
      {[](MeetingPanelInput&) {}, true, ""},
  };
  for (const Case& c : cases) {
    MeetingPanelInput in = valid();
    c.change(in);
    EXPECT_EQ(MeetingValidationMessage(in, c.adding), QString(c.message));
  }
}

TEST(MeetingRow, OnceOnlyOnTheCalendarsDay) {
  TempFolders folders;
  // Longer than what is stored: BYUSER keeps the first 18 characters.
  currentUser = "a_rather_long_user_name_of_27";
  MeetingPanelInput in = valid();
  in.room = " 2B ";
  in.bookedBy = " Clerk ";
  // Unlike the room and the booker, the case number and the remarks keep their outer blanks.
  in.caseNumber = " 08-001 ";
  in.remarks = "  bring maps\nand plans";
  in.duration = "1.5 hrs";
  const QVariantMap row = store(in, 2024, 3, 12);
  EXPECT_EQ(row["MYEAR"], "032024");
  EXPECT_EQ(row["MDATE"].toDate(), QDate(2024, 3, 12));
  EXPECT_EQ(row["MJUL"].toInt(), DateToDayNumber(2024, 3, 12));
  EXPECT_EQ(row["MTIME"], "07:30 PM");
  EXPECT_EQ(row["MDUR"], "1.5");
  EXPECT_EQ(row["MRMID"], "2B");
  EXPECT_EQ(row["MNAME"], "Planning Board");
  EXPECT_EQ(row["MLOC"], "Town Hall");
  EXPECT_EQ(row["MFREQ"], "O");
  EXPECT_EQ(row["MREC"], "");
  EXPECT_EQ(row["MBY"], "Clerk");
  EXPECT_EQ(row["EXTRA1"], "0");
  EXPECT_EQ(row["EXTRA2"], "");
  EXPECT_EQ(row["MRECNO"], " 08-001 ");
  EXPECT_EQ(row["MNOTES"], "  bring maps\nand plans");
  EXPECT_EQ(row["BYUSER"], "a_rather_long_user");
  // An exact match, so Now() has to give the same moment here as when the row was written.
  EXPECT_EQ(row["TSTAMP"].toDateTime(), Now());
}

TEST(MeetingRow, RecurringOnItsDayOfTheShownMonth) {
  TempFolders folders;
  struct Case {
    int occurrenceIndex;
    QString occurrenceText;
    int weekdayIndex;
    QString weekdayText;
    QString interval;
    int month;
    // Occurrence digit, then weekday index plus one: First Thursday is 1 and 4 + 1, so "15". Last,
    // at index 4, is written as 6, not 5.
    const char* code;
    QDate date;
    // Four two-digit months, starting at the shown one and stepping by the interval past December:
    // 11 by 3 gives 11, 02, 05, 08. No interval leaves it empty.
    const char* months;
  };
  const Case cases[] = {
      {4, "Last", 5, "Friday", "", 3, "66", QDate(2024, 3, 29), ""},     // five Fridays: the fifth
      {4, "Last", 5, "Friday", "", 2, "66", QDate(2024, 2, 23), ""},     // four Fridays: the fourth
      {1, "Second", -1, "Funday", "", 3, "22", QDate(2024, 3, 11), ""},  // unknown weekday: Monday
      {2, "Third", 2, "Tuesday", "12 months", 3, "33", QDate(2024, 3, 19), "03030303"},
      {0, "First", 4, "Thursday", "03 months", 11, "15", QDate(2024, 11, 7), "11020508"},
  };
  for (const Case& c : cases) {
    MeetingPanelInput in = valid();
    in.once = false;
    in.recurring = true;
    in.occurrenceIndex = c.occurrenceIndex;
    in.occurrenceText = c.occurrenceText;
    in.weekdayIndex = c.weekdayIndex;
    in.weekdayText = c.weekdayText;
    in.intervalText = c.interval;
    // The day passed is the 1st in every case, so the expected dates can only come from the
    // occurrence and the weekday.
    const QVariantMap row = store(in, 2024, c.month, 1);
    EXPECT_EQ(row["MFREQ"], "R");
    EXPECT_EQ(row["MREC"], c.code);
    EXPECT_EQ(row["MDATE"].toDate(), c.date) << c.code;
    EXPECT_EQ(row["MJUL"].toInt(), DateToDayNumber(c.date.year(), c.date.month(), c.date.day()));
    EXPECT_EQ(row["EXTRA2"], c.months);
  }
}

TEST(MeetingRow, AnIntervalIsStoredForAOnceOnlyMeetingToo) {
  TempFolders folders;
  MeetingPanelInput in = valid();
  in.intervalText = "06 months";
  in.duration = "about an hour";
  const QVariantMap row = store(in, 2024, 8, 20);
  // August stepped by six: 08, 02, 08, 02. The frequency stays "O" all the same.
  EXPECT_EQ(row["EXTRA2"], "08020802");
  EXPECT_EQ(row["MFREQ"], "O");
  // Text without a leading number is stored as 0, whereas "1.5 hrs" above keeps its 1.5.
  EXPECT_EQ(row["MDUR"], "0");
}
