// The month calendar, as the dashboard uses it.
#include "controls/Calendar.h"
#include "fixtures.h"
#include "common/mainfrm.h"
#include "support/support.h"

#include <QDialog>
#include <QTest>
#include <gtest/gtest.h>

using testsupport::TempFolders;

TEST(MonthCalendar, ClampsShownDateAndCountsDays) {
  TempFolders folders;  // today is 11/12/2008
  Calendar cal;
  EXPECT_EQ(cal.CalDay(), 12);
  EXPECT_EQ(cal.CalMonth(), 11);
  EXPECT_EQ(cal.CalYear(), 2008);
  // Days outside the month move to the nearest valid one: 0 becomes 1, and 31 becomes 30 because
  // November has 30 days.
  cal.setCalDay(0);
  EXPECT_EQ(cal.CalDay(), 1);
  cal.setCalDay(31);
  EXPECT_EQ(cal.CalDay(), 30);
  // Years are held to 1583 through 9999; 1583 is the first full year of the Gregorian calendar.
  cal.setCalYear(1200);
  EXPECT_EQ(cal.CalYear(), 1583);
  cal.setCalYear(12000);
  EXPECT_EQ(cal.CalYear(), 9999);
  cal.setCalMonth(13);
  EXPECT_EQ(cal.CalMonth(), 12);
  // The year goes back to 2008 before February is chosen, since 9999 is no leap year and would
  // give 28 days. The day is still 30 from the earlier clamp, so it drops to 29.
  cal.setCalYear(2008);
  cal.setCalMonth(2);
  EXPECT_EQ(cal.GetMonthDays(), 29);
  EXPECT_EQ(cal.CalDay(), 29) << "a day the month lacks moves to its last day";
  EXPECT_EQ(cal.GetMonthDays(4), 30);
  EXPECT_EQ(cal.GetMonthName(1), "January");
  EXPECT_EQ(cal.GetMonthName(12), "December");
  EXPECT_EQ(cal.GetMonthName(0), "February") << "no month given: the shown one";
}

TEST(MonthCalendar, MarksLastUntilTheMonthChanges) {
  TempFolders folders;
  Calendar cal;
  cal.setLocked(true);
  cal.setShowNavigationBar(0);
  cal.setShowInfoBar(0);
  cal.setCellOtherMonthView(true);
  cal.setShowToolTipText(false);
  cal.setLocked(false);
  cal.DayMarking(5, 5, true);
  EXPECT_FALSE(cal.IsDayMarked(5, 5)) << "marks show after Refresh";
  cal.Refresh();
  EXPECT_TRUE(cal.IsDayMarked(5, 5));
  // The second argument is brought into range: 0 reads back as 1 and 9 as 5.
  cal.DayMarking(6, 0, true);
  cal.DayMarking(7, 9, true);
  cal.Refresh();
  EXPECT_TRUE(cal.IsDayMarked(6, 1));
  EXPECT_TRUE(cal.IsDayMarked(7, 5));
  // Taking a mark away goes through the same pending step as setting one, and shows after Refresh.
  cal.DayMarking(5, 5, false, "tip");
  cal.Refresh();
  EXPECT_FALSE(cal.IsDayMarked(5, 5));
  cal.DayMarking(20, 5, true);
  cal.Refresh();
  cal.show();
  cal.resize(cal.width() + 40, cal.height() + 30);  // laid out again: same month, same marks
  testsupport::processEvents();
  cal.setCalDay(21);
  EXPECT_TRUE(cal.IsDayMarked(20, 5));
  EXPECT_TRUE(cal.IsDayMarked(7, 5));
  // Unlike DayMarking, a change of month acts on the marks at once, without Refresh.
  cal.setCalMonth(12);
  EXPECT_FALSE(cal.IsDayMarked(20, 5)) << "a new month starts without marks";
}

TEST(MonthCalendar, ClickingADayRaisesDateChanged) {
  TempFolders folders;
  QVariantMap bag{{"cellothermonthview", true},
                  {"ShowNavigationBar", 0},
                  {"showinfobar", 0},
                  {"FirstWeekDay", 1},
                  {"WeekDayViewChar", 3},
                  {"GridStyle", 1},
                  {"CellHeaderStyle", 6},
                  {"CellHeaderBackColor", 0xFFFFC0},
                  {"CellSelectStyle", 4},
                  {"CellSelectForeColor", 0xC00000},
                  {"CellForeColorSunday", 0xFF},
                  {"CellOtherMonthForeColor", 0xC0C0C0},
                  {"WeekNumberForeColor", 0xC000},
                  {"CellDayOfYearStyle", 6},
                  {"CellDayOfYearBackColor", 0x80FF80},
                  {"BackColor", 0xE0E0E0},
                  {"ShowToolTipText", false}};
  Calendar cal;
  cal.ReadProperties(bag);
  cal.resize(351, 266);
  cal.show();
  QList<int> changes;
  QObject::connect(&cal, &Calendar::DateChanged, [&](int& id) { changes << id; });

  // November 2008 starts on a Saturday: with Sunday first, day 1 is in column 7 of row 1.
  const int cw = qRound((351 - 2) / 8.0), ch = qRound((266 - 1) / 7.0);
  // Cells are numbered row by row, eight to a row, with the headings in row 0 and no day in column
  // 0. With cw 44 and ch 38, cell 27 is column 3 of row 3 and its centre is 154, 133.
  auto centre = [&](int cell) { return QPoint((cell % 8) * cw + cw / 2, (cell / 8) * ch + ch / 2); };
  QTest::mouseClick(&cal, Qt::LeftButton, {}, centre(8 * 3 + 3));  // row 3, Tuesday: the 11th
  EXPECT_EQ(cal.CalDay(), 11);
  EXPECT_EQ(changes, QList<int>({-1}));

  // Row 1 starts six days before Saturday 1 November. Clicking a day of the neighbouring month
  // moves the calendar to that month.
  QTest::mouseClick(&cal, Qt::LeftButton, {}, centre(8 * 1 + 1));  // Sunday 26 October
  EXPECT_EQ(cal.CalMonth(), 10);
  EXPECT_EQ(cal.CalDay(), 26);
  // One signal per click: -1 for the day within the shown month, 1 for the one that changed the
  // month.
  EXPECT_EQ(changes, QList<int>({-1, 1}));
  // Marked after the move to October, because a change of month drops the marks and the picture
  // would lack this one.
  cal.DayMarking(14, 5, true);
  cal.Refresh();
  dialogtest::screenshot(&cal, "Calendar");
}
