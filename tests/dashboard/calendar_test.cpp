// The month grid, day numbers, recurrence codes and the month's meetings.
#include "fixture.h"
#include "shell/meetingcalendar.h"

#include "cases/ZPermits.h"
#include "controls/TulnXPButton.h"
#include "meetings/meetingsfrm.h"
#include "meetings/meetingwindows.h"
#include "parcels/mdb.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QTimeEdit>

using namespace meetingcal;
using testsupport::TempFolders;

TEST(MeetingGrid, March2024) {
  int grid[7][8];
  FillMeetingGrid(2024, 3, grid);
  EXPECT_EQ(grid[1][6], 1);   // first Friday
  EXPECT_EQ(grid[5][6], 29);  // fifth Friday
  EXPECT_EQ(grid[6][6], 29);  // last Friday
  EXPECT_EQ(grid[6][2], 25);  // last Monday
  EXPECT_EQ(grid[5][2], 0);   // no fifth Monday
  EXPECT_EQ(grid[1][1], 3);   // first Sunday
  for (int w = 0; w < 8; ++w) EXPECT_EQ(grid[0][w], 0);
  for (int n = 0; n < 7; ++n) EXPECT_EQ(grid[n][0], 0);
}

TEST(MeetingGrid, TheLastFridayIsTheFourthOrTheFifth) {
  struct Case {
    int year, month, lastFriday;
  };
  // February 2024 has four Fridays, March 2024 five, November 2024 five, June 2024 four.
  for (const Case c : {Case{2024, 2, 23}, Case{2024, 3, 29}, Case{2024, 11, 29}, Case{2024, 6, 28}}) {
    int grid[7][8];
    FillMeetingGrid(c.year, c.month, grid);
    EXPECT_EQ(RecurrenceDay("66", grid), c.lastFriday) << c.month;
  }
}

TEST(DayNumbers, FirstSundayAndJulianDay) {
  EXPECT_EQ(FirstSunday(2024, 3), "3");
  EXPECT_EQ(FirstSunday(2024, 9), "1");
  EXPECT_EQ(FirstSunday(2023, 10), "1");
  EXPECT_EQ(FirstSunday(2024, 6), "2");
  EXPECT_DOUBLE_EQ(Julianday(1, 1, 2000, 0.5), 2451545.0);  // noon of 1 January 2000, J2000.0
  EXPECT_DOUBLE_EQ(Julianday(15, 10, 1582, 0.0), 2299160.5);
  EXPECT_EQ(MonthKey(3, 2024), "032024");
  EXPECT_EQ(MonthKey(11, 987), "110987");
}

TEST(Recurrence, MonthsListsAndTheirIntervals) {
  struct Case {
    int month, interval;
    const char* list;
    const char* shown;
  };
  const Case cases[] = {
      {2, 3, "02050811", "03 months"}, {11, 3, "11020508", "03 months"},  // quarterly from November reads back as 3, not 9
      {8, 6, "08020802", "06 months"}, {3, 12, "03030303", "12 months"}, {12, 4, "12040812", "04 months"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MonthsList(c.month, c.interval), c.list);
    EXPECT_EQ(IntervalText(c.list), c.shown) << c.list;
  }
  EXPECT_EQ(IntervalText(""), "");
  EXPECT_EQ(IntervalText("   "), "");
  // An interval typed beyond the offered ones still gives months of the year.
  EXPECT_EQ(MonthsList(11, 15), "11020508");
}

TEST(Recurrence, OccursOnlyInItsMonths) {
  for (int m = 1; m <= 12; ++m) {
    EXPECT_TRUE(OccursInMonth("", m));
    EXPECT_EQ(OccursInMonth("02050811", m), m == 2 || m == 5 || m == 8 || m == 11) << m;
    EXPECT_EQ(OccursInMonth("03030303", m), m == 3) << m;
  }
}

TEST(Recurrence, Codes) {
  int n = 0, w = 0;
  EXPECT_TRUE(ParseRecurrenceCode("62", &n, &w));
  EXPECT_EQ(n, 6);
  EXPECT_EQ(w, 2);
  EXPECT_EQ(RecurrenceCode(2, 3), "23");
  for (const char* bad : {"", "5", "52", "08", "70", "18", "x1"}) EXPECT_FALSE(ParseRecurrenceCode(bad, &n, &w)) << bad;
}

TEST(MonthMeetings, RecurringRowsShowOnlyInTheirMonthsOnTheirDay) {
  TempFolders folders;
  dashtest::addMeetings({
      dashtest::recurring(QDate(2024, 2, 13), "23", "02050811", "Quarterly"),  // second Tuesday
      dashtest::recurring(QDate(2024, 1, 26), "66", "", "Monthly"),            // last Friday
      dashtest::once(QDate(2024, 3, 12), "March only"),
      dashtest::once(QDate(2024, 5, 2), "May only"),
  });
  db::Recordset rs;
  auto listed = [&](int year, int month) {
    EXPECT_TRUE(rs.open(dashtest::meetingDb(), MonthQuery(MonthKey(month, year))));
    int grid[7][8];
    FillMeetingGrid(year, month, grid);
    QStringList out;
    for (const ListedMeeting& m : MonthMeetings(rs, year, month, grid))
      out << m.name + " " + m.date.toString("MM/dd/yyyy");
    return out;
  };
  // The quarterly row is left out of March; the rows after it are still listed.
  EXPECT_EQ(listed(2024, 3), QStringList({"Monthly 03/29/2024", "March only 03/12/2024"}));
  EXPECT_EQ(listed(2024, 5), QStringList({"Monthly 05/31/2024", "Quarterly 05/14/2024", "May only 05/02/2024"}));
  EXPECT_EQ(listed(2025, 2), QStringList({"Monthly 02/28/2025", "Quarterly 02/11/2025"}));
}

// A meeting added in the case's meetings window is on the calendar in its month, on the
// same day number as a calendar meeting of that day.
TEST(MonthMeetings, AMeetingOfTheMeetingsWindowIsOnTheCalendar) {
  TempFolders folders;
  parcelDbPath = dataFolder + "/sbl.mdb";
  dashtest::addMeetings({dashtest::once(QDate(2024, 3, 15), "Calendar meeting")});
  auto cases = db::Connection::open(dataFolder + "/pbproj.mdb");
  ASSERT_TRUE(cases->execute("INSERT INTO PBPROJ (PBCASE, PBPROJNAME) VALUES ('07-12', 'Riverside')"));
  RegisterMeetingWindows();
  ZPermits* z = ZPermits::instance();
  z->show();
  z->Form_Activate();
  meetingsfrm* w = meetingsfrm::instance();
  w->Form_Activate();
  emit w->INew->Click();
  w->Text2->setText("Site plan review");
  w->DTPicker3->setDate(QDate(2024, 3, 15));
  w->DTPicker1->setTime(QTime(19, 0));
  emit w->IAdd->Click();
  db::Recordset rs;
  ASSERT_TRUE(rs.open(dashtest::meetingDb(), MonthQuery(MonthKey(3, 2024))));
  int grid[7][8];
  FillMeetingGrid(2024, 3, grid);
  QStringList out;
  for (const ListedMeeting& m : MonthMeetings(rs, 2024, 3, grid))
    out << m.name + " " + m.date.toString("MM/dd/yyyy") + " " + m.time;
  EXPECT_EQ(out.size(), 2);
  EXPECT_TRUE(out.contains("Site plan review 03/15/2024 07:00 PM")) << out.join("|").toStdString();
  auto meetings = db::Connection::open(dashtest::meetingDb());
  EXPECT_EQ(meetings->scalar("SELECT COUNT(DISTINCT MJUL) FROM MEETING").toInt(), 1);
  delete w;
  ZPermits::unload();
  mdb::unload();
}
