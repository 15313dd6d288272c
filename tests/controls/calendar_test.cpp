// The month calendar: its date computations, languages, layout, marks, the mouse
// rules with the events they raise, and the midnight follow.
#include "common/mainfrm.h"
#include "controls/Calendar.h"
#include "support/support.h"

#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

using testsupport::TempFolders;

namespace {
// A calendar showing `date`, English texts, the given bars.
struct Cal {
  Calendar cal;
  // The bars value goes to both the navigation bar and the info bar. Year and month are set before
  // the day, so that a day such as 31 meets the month it belongs to. The properties and the size
  // are all set between the two setLocked calls.
  explicit Cal(QDate date, int bars = 0, QSize size = QSize(351, 266)) {
    cal.setLocked(true);
    cal.setLanguage(1);
    cal.setShowNavigationBar(bars);
    cal.setShowInfoBar(bars);
    cal.setCellOtherMonthView(true);
    cal.setCalYear(date.year());
    cal.setCalMonth(date.month());
    cal.setCalDay(date.day());
    cal.resize(size);
    cal.setLocked(false);
  }
  // The grid has 8 columns: column 0 holds the week numbers and row 0 the weekday names. Cell 13
  // is column 13 % 8 = 5 in row 13 / 8 = 1, so its centre lies 5.5 cell widths across and 1.5 cell
  // heights down. A shown navigation bar pushes the grid down by two cell heights.
  QPoint centre(int cell) const {
    const int top = cal.ShowNavigationBar() ? 2 * cal.CellHeight() : 0;
    return QPoint((cell % 8) * cal.CellWidth() + cal.CellWidth() / 2,
                  top + (cell / 8) * cal.CellHeight() + cal.CellHeight() / 2);
  }
  // A day that its month does not have would give an invalid QDate here, which equals none of the
  // expected dates.
  QDate shown() const { return QDate(cal.CalYear(), cal.CalMonth(), cal.CalDay()); }
};

// Records every event in the order raised.
struct Events {
  QStringList log;
  // The DayClick handler copies this into the signal's cancel argument, so a test plays the host
  // that refuses a click by setting it before the mouse call.
  bool cancelDayClick = false;
  // The handlers capture this, so the object has to stay at one address for as long as the
  // calendar can raise events.
  explicit Events(Calendar* c) {
    QObject::connect(c, &Calendar::ButtonClick, [this](int& id) { log << QStringLiteral("ButtonClick(%1)").arg(id); });
    QObject::connect(c, &Calendar::DateChanged, [this](int& id) { log << QStringLiteral("DateChanged(%1)").arg(id); });
    // The signal passes its arguments by reference. The first two are left out of the log, and
    // cancel is overwritten on every click, with false as well as with true.
    QObject::connect(c, &Calendar::DayClick, [this](int&, int&, int& day, int& month, bool& cancel) {
      log << QStringLiteral("DayClick(%1/%2)").arg(day).arg(month);
      cancel = cancelDayClick;
    });
    QObject::connect(c, &Calendar::DayDblClick,
                     [this](int& day) { log << QStringLiteral("DayDblClick(%1)").arg(day); });
    QObject::connect(c, &Calendar::SelChanged, [this]() { log << QStringLiteral("SelChanged"); });
  }
  // Hands out the log and empties it in one step, so each check sees just the events raised since
  // the last take.
  QStringList take() { return std::exchange(log, {}); }
};

// Sends the move straight to the widget, and sendEvent returns after it has been handled, so a
// tool tip can be checked on the next line. The buttons argument says what is held down during the
// move; the event's own button is NoButton, since a move presses nothing.
void move(QWidget* w, const QPoint& at, Qt::MouseButtons buttons) {
  QMouseEvent ev(QEvent::MouseMove, at, w->mapToGlobal(at), Qt::NoButton, buttons, Qt::NoModifier);
  QApplication::sendEvent(w, &ev);
}

// A click followed by the double click and its release, as the desktop delivers them.
void doubleClick(QWidget* w, const QPoint& at) {
  QTest::mouseClick(w, Qt::LeftButton, {}, at);
  // The double click event stands in place of the second press. The widget therefore sees press,
  // release, double click, release.
  QMouseEvent dbl(QEvent::MouseButtonDblClick, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(w, &dbl);
  QTest::mouseRelease(w, Qt::LeftButton, {}, at);
}
}  // namespace

TEST(CalendarDates, JulianDaysMonthLengthsAndDayOfYear) {
  struct J {
    int y, m, d;
    double jd;
  };
  // 4 and 15 October 1582 must get neighbouring numbers, 2299160 and 2299161, because the ten
  // dates between them were skipped when the Gregorian calendar began. 1 November is 17 days after
  // the 15th, hence 2299178.
  for (const J j : {J{2000, 1, 1, 2451545}, J{1582, 10, 15, 2299161}, J{1582, 10, 4, 2299160}, J{1582, 11, 1, 2299178}})
    EXPECT_DOUBLE_EQ(Calendar::GetJulianDay(j.y, j.m, j.d), j.jd) << j.y << "-" << j.m << "-" << j.d;

  TempFolders folders;
  struct M {
    int year, month, asked, days;
  };
  // The year is taken from the shown date and the month from the argument: February has 29 days in
  // 2000 but 28 in 1900. Asked for month 0 or 13, the calendar answers for the month it shows,
  // here April with 30.
  for (const M m : {M{2000, 1, 2, 29}, M{1900, 1, 2, 28}, M{9999, 12, 12, 31}, M{2024, 4, 0, 30}, M{2024, 4, 13, 30}}) {
    Cal c(QDate(m.year, m.month, 1));
    EXPECT_EQ(c.cal.GetMonthDays(m.asked), m.days) << m.year << "/" << m.month << " asked " << m.asked;
  }
  struct Y {
    QDate date;
    int dayOfYear;
  };
  for (const Y y : {Y{QDate(2000, 12, 31), 366}, Y{QDate(1900, 12, 31), 365}, Y{QDate(2024, 1, 1), 1}})
    EXPECT_EQ(Cal(y.date).cal.DayOfYear(), y.dayOfYear) << y.date.toString().toStdString();

  Cal c(QDate(2024, 3, 10));
  // The count runs from the shown date to the argument and keeps its sign: from 10 March back to 1
  // March is -9. A date before 1583, the first year the calendar can show, gives 0 instead of a
  // distance.
  EXPECT_EQ(c.cal.DaysBetween(QDate(2024, 3, 10)), 0);
  EXPECT_EQ(c.cal.DaysBetween(QDate(2024, 3, 11)), 1);
  EXPECT_EQ(c.cal.DaysBetween(QDate(2024, 3, 1)), -9);
  EXPECT_EQ(c.cal.DaysBetween(QDate(1582, 12, 31)), 0);
}

TEST(CalendarDates, PrincipalMoonPhasesFallOnTheirEphemerisDays) {
  TempFolders folders;
  Cal c(QDate(2024, 1, 15));
  struct P {
    QDate date;
    int phase;
  };
  // The codes run 1 new moon, 2 first quarter, 3 full moon, 4 last quarter, and 0 for a day
  // without a principal phase.
  for (const P p : {P{QDate(2000, 1, 6), 1}, P{QDate(2000, 1, 14), 2}, P{QDate(2024, 1, 25), 3},
                    P{QDate(2024, 2, 2), 4}, P{QDate(2017, 8, 21), 1}}) {
    EXPECT_EQ(c.cal.GetMoonPhaseExact(p.date), p.phase) << p.date.toString(Qt::ISODate).toStdString();
    // One day only carries the phase.
    EXPECT_EQ(c.cal.GetMoonPhaseExact(p.date.addDays(-1)), 0);
    EXPECT_EQ(c.cal.GetMoonPhaseExact(p.date.addDays(1)), 0);
  }
  EXPECT_EQ(c.cal.GetMoonPhaseInfo(QDate(2024, 1, 25)), "Full moon");
  // Between two phases the text counts days to a neighbouring one, ahead or behind: 15 to 18
  // January gives "3 days before", 25 to 27 January "2 days after". A distance of one uses the
  // singular "day".
  EXPECT_EQ(c.cal.GetMoonPhaseInfo(QDate(2024, 1, 15)), "3 days before the first quarter, 18-01-2024");
  EXPECT_EQ(c.cal.GetMoonPhaseInfo(QDate(2024, 1, 17)), "1 day before the first quarter, 18-01-2024");
  EXPECT_EQ(c.cal.GetMoonPhaseInfo(QDate(2024, 1, 27)), "2 days after full moon, 25-01-2024");
  // The value is a fraction of the whole cycle, so full moon lies near 0.5. The tolerance of 0.02
  // is about 14 hours of a 29.5 day cycle, which leaves room for a date that carries no time of
  // day.
  EXPECT_NEAR(c.cal.GetMoonPhaseDetail(QDate(2024, 1, 25)), 0.5, 0.02);
}

TEST(CalendarDates, QuarterSeasonAndZodiacTexts) {
  TempFolders folders;
  Cal c(QDate(2024, 12, 22));
  EXPECT_EQ(c.cal.GetQuarterInfo(1), "First quarter, 1 january - 31 march");
  // There is no quarter 9; the answer is the fourth, which is also the quarter of the shown 22
  // December.
  EXPECT_EQ(c.cal.GetQuarterInfo(9), "Fourth quarter, 1 october - 31 december");
  EXPECT_EQ(c.cal.GetZodiacInfo(1), "Ram, 21 march - 20 april, Aries");
  EXPECT_EQ(c.cal.GetZodiacInfo(0), c.cal.GetZodiacInfo(1));
  // Signs are counted from Aries as 1, so 22 December falls in the tenth. One day earlier, set
  // below, is still the ninth: the sign changes between the 21st and the 22nd.
  EXPECT_EQ(c.cal.ZodiacOfShownDate(), 10);
  EXPECT_EQ(c.cal.SeasonOfShownDate(), 4);
  c.cal.setCalDay(21);
  EXPECT_EQ(c.cal.ZodiacOfShownDate(), 9);
  // Hemisphere 1 moves the seasons by half a year. Spring now ends on 20 December, so the shown 21
  // December is the first day of season 2, where the northern count gave 4 for the 22nd.
  c.cal.setHemisphere(1);
  EXPECT_EQ(c.cal.GetSeasonInfo(1), "Spring, 22 september - 20 december");
  EXPECT_EQ(c.cal.SeasonOfShownDate(), 2);
  c.cal.setDateFormat(2);
  // The tag holds two day-month pairs separated by a blank, and date format 2 writes the month
  // name before the day. Without a blank there are no two dates to split, so the result is empty.
  EXPECT_EQ(c.cal.TagRangeText("21-03 20-04"), "march 21 - april 20");
  EXPECT_EQ(c.cal.TagRangeText("no-blank"), "");
}

TEST(CalendarDates, WeekNumbersFollowTheFirstWeekday) {
  TempFolders folders;
  struct W {
    QDate date;
    int firstWeekDay;
    int week;
  };
  // The row of the date is row 1 or 2; its week cell is the row's first cell.
  for (const W w : {W{QDate(2023, 1, 1), 0, 1}, W{QDate(2023, 1, 1), 1, 52}, W{QDate(2026, 1, 1), 0, 53},
                    W{QDate(2026, 1, 1), 1, 1}}) {
    Cal c(w.date);
    c.cal.setFirstWeekDay(w.firstWeekDay);
    const int cell = c.cal.CellOfDay(w.date.day());
    // Integer division finds the row's first cell: from cell 15, 15 / 8 * 8 is 8. The text is
    // trimmed before it is read as a number.
    EXPECT_EQ(c.cal.cell(cell / 8 * 8).DayText.trimmed().toInt(), w.week)
        << w.date.toString(Qt::ISODate).toStdString() << " first weekday " << w.firstWeekDay;
  }
}

TEST(CalendarLanguages, BuiltInTextsAndLookups) {
  TempFolders folders;
  Cal c(QDate(2024, 3, 1));
  EXPECT_EQ(Calendar::BuiltInLanguage(1).at(3), "First quarter,Second quarter,Thirth quarter,Fourth quarter");
  EXPECT_EQ(Calendar::BuiltInLanguage(4).at(1),
            QString::fromUtf8(
                "Jour # dans: ,Semaine: ,4Initialiser le calendrier!,Arrêter le calendrier!,Aujourd'hui:"));
  for (int l = 1; l <= 5; ++l)
    for (int k = 0; k < 8; ++k) {
      int separators = 0;
      // LineRule reports through the pointer how many separators line k needs. A list has one item
      // more than it has separators: seven day names need six. The loop holds all five languages
      // to this, because lookups go by position in the line.
      Calendar::LineRule(k, true, &separators);
      EXPECT_EQ(Calendar::ListItemCount(Calendar::BuiltInLanguage(l).at(k)) - 1, separators) << l << "/" << k;
    }
  struct L {
    QLocale::Language language;
    int index;
  };
  // German has no built-in text of its own here and falls back to 1, English.
  for (const L l : {L{QLocale::Dutch, 3}, L{QLocale::Spanish, 2}, L{QLocale::German, 1}, L{QLocale::Italian, 5}})
    EXPECT_EQ(Calendar::LanguageFromLocale(QLocale(l.language)), l.index);

  // Weekday numbers start with Sunday as 1, whatever day the grid starts on, and 8 gives an empty
  // name.
  EXPECT_EQ(c.cal.GetWeekdayName(1), "Sunday");
  EXPECT_EQ(c.cal.GetWeekdayName(7), "Saturday");
  EXPECT_EQ(c.cal.GetWeekdayName(8), "");
  EXPECT_EQ(c.cal.GetWeekdayName(QDate(2024, 3, 1)), "Friday");
  // The text form is read as day/month/year: 1 March 2024 is a Friday, while 3 January would be a
  // Wednesday. A day that does not exist, such as 31 February, gives an empty name.
  EXPECT_EQ(c.cal.GetWeekdayName(QStringLiteral("01/03/2024")), "Friday");
  EXPECT_EQ(c.cal.GetWeekdayName(QStringLiteral("31/02/2024")), "");
  // Month 0 stands for the month shown.
  EXPECT_EQ(c.cal.GetMonthName(0), "March");
  c.cal.setLanguage(3);
  EXPECT_EQ(c.cal.GetMonthName(3), "Maart");
  c.cal.setLanguage(42);
  EXPECT_EQ(c.cal.Language(), 1) << "a number that names no language is English";
  EXPECT_EQ(c.cal.GetMonthName(3), "March");
  // Items are counted from 1, an index past the end gives an empty text, and blanks after a comma
  // stay part of the item.
  EXPECT_EQ(Calendar::ListItem("a,b", 3), "");
  EXPECT_EQ(Calendar::ListItem("a, b", 2), " b");
}

TEST(CalendarLanguages, ExternalTextsAreCheckedLineByLine) {
  TempFolders folders;
  Cal c(QDate(2024, 3, 1));
  QString error;
  QStringList shortArray(6);
  EXPECT_FALSE(c.cal.FillExternalLanguage(shortArray, &error));
  EXPECT_TRUE(error.startsWith(
      "NewLanguageText() array must have 8 lines! (0 to 7)\r\n\r\nNewLanguageText(0 = DayNames) needs: 7 items!\r\n"));
  // One mention in the heading and one for each of the eight lines make nine, so a short array
  // gets the complete list of needs and not just the first error.
  EXPECT_EQ(error.count("NewLanguageText("), 9);

  QStringList lines = Calendar::BuiltInLanguage(3);
  // Eleven names where twelve are needed. One bad line refuses the whole set, so the valid Dutch
  // lines around it must not show through in the month name below.
  lines[2] = "Jan,Feb,Mar,Apr,May,Jun,Jul,Aug,Sep,Oct,Nov";
  EXPECT_FALSE(c.cal.FillExternalLanguage(lines, &error));
  EXPECT_EQ(error, "NewLanguageText(2 = MonthNames) needs: 12 items!\r\n");
  EXPECT_EQ(c.cal.GetMonthName(3), "March") << "nothing taken over";

  lines = Calendar::BuiltInLanguage(3);
  // In an array of the full eight lines, empty day or month names are a request for the system's
  // own names, which are written back into the caller's list. The six empty lines above were
  // refused instead.
  lines[0].clear();
  lines[2].clear();
  EXPECT_TRUE(c.cal.FillExternalLanguage(lines, &error));
  EXPECT_EQ(error, "");
  EXPECT_EQ(Calendar::ListItemCount(lines[0]), 7) << "the system's names go back to the caller";
  // The expected name is read from the returned list, since the system's month names depend on the
  // machine's locale.
  EXPECT_EQ(c.cal.GetMonthName(1), Calendar::ListItem(lines[2], 1));
  EXPECT_EQ(c.cal.GetQuarterInfo(1).left(15), "Eerste kwartaal");
}

TEST(CalendarModel, ClampingCellsMarksAndLayout) {
  TempFolders folders;
  Cal c(QDate(2024, 3, 15), 0, QSize(202, 200));
  EXPECT_EQ(c.cal.CellWidth(), 25);
  c.cal.setCalYear(1200);
  EXPECT_EQ(c.cal.CalYear(), 1583);
  c.cal.setCalYear(2024);
  // March 2024 starts on a Friday: with Monday first it is the fifth position of row 1.
  EXPECT_EQ(c.cal.CellOfDay(1), 13);
  // The 4th is the first Monday and so opens row 2 at 2 * 8 + 1 = 17. The 31st is a Sunday, the
  // last cell of row 5: 5 * 8 + 7 = 47.
  EXPECT_EQ(c.cal.CellOfDay(4), 17);
  EXPECT_EQ(c.cal.CellOfDay(31), 47);

  // Mark slots: 0 means slot 1, 9 means slot 5; clearing still keeps the tip.
  c.cal.DayMarking(3, 0, true, "one");
  c.cal.DayMarking(3, 9, true, "five");
  c.cal.DayMarking(4, 3, true);
  c.cal.DayMarking(4, 3, false, "kept");
  // Slot n uses bit n - 1, so slots 1 and 5 give 0b10001. MarkTips is indexed by the slot number
  // itself, which is why slot 3 is read at index 3 below.
  EXPECT_EQ(c.cal.cell(c.cal.CellOfDay(3)).MarkBits, 0b10001);
  EXPECT_EQ(c.cal.cell(c.cal.CellOfDay(4)).MarkBits, 0);
  EXPECT_EQ(c.cal.cell(c.cal.CellOfDay(4)).MarkTips[3], "kept");
  c.cal.setCalMonth(4);
  EXPECT_EQ(c.cal.cell(c.cal.CellOfDay(3)).MarkBits, 0) << "another month starts without marks";

  // The month steps stop at the calendar's ends.
  struct S {
    int month, year;
    bool forward;
    int toMonth, toYear;
  };
  for (const S s : {S{12, 2009, true, 1, 2010}, S{1, 1583, false, 1, 1583}, S{12, 9999, true, 12, 9999},
                    S{1, 2024, false, 12, 2023}}) {
    int m = s.month, y = s.year;
    // Month and year are changed in place. December steps into the next year and January into the
    // previous one, but at January 1583 and December 9999 both values stay as they are.
    Calendar::StepMonth(m, y, s.forward);
    EXPECT_EQ(QPair(m, y), QPair(s.toMonth, s.toYear)) << s.month << "/" << s.year;
  }
  c.cal.setCalYear(1583);
  c.cal.setCalMonth(1);
  // 1 January 1583 is a Saturday, so cell 9, the Monday of the first row, would be 27 December
  // 1582. It stays blank although days of other months are switched on.
  EXPECT_EQ(c.cal.cell(9).DayText, "   ") << "no days before January 1583";
}

TEST(CalendarModel, PropertyBagWritesOnlyWhatDiffers) {
  TempFolders folders;
  Calendar fresh;
  EXPECT_EQ(fresh.WeekDayViewChar(), 1) << "a new control shows two letters";
  EXPECT_EQ(fresh.CellSelectHeaderForeColor(), 0);
  Calendar read;
  // A new control and a control read from a bag start from different values: a missing key takes
  // the bag's default, not the constructor's. The first weekday is stored differently from the
  // property too: 1 in the bag reads as 0.
  read.ReadProperties({{"firstweekday", 1}, {"CELLOTHERMONTHVIEW", true}});
  EXPECT_EQ(read.FirstWeekDay(), 0) << "keys in any letter case";
  EXPECT_TRUE(read.CellOtherMonthView());
  EXPECT_EQ(read.WeekDayViewChar(), 0) << "a bag without the key: one letter";
  EXPECT_EQ(read.CellSelectHeaderForeColor(), 0xFF0000);
  read.setFirstWeekDay(0);
  const QVariantMap bag = read.WriteProperties();
  EXPECT_EQ(bag.value("FirstWeekDay"), 1) << "stored as its internal value";
  EXPECT_EQ(bag.value("CellOtherMonthView"), true);
  EXPECT_FALSE(bag.contains("CalDay")) << "a control on today's date opens on the day it is opened";
  EXPECT_FALSE(bag.contains("GridColor"));
  // The value is 0, which is also what a bag without the key reads as, so leaving it out loses
  // nothing.
  EXPECT_FALSE(bag.contains("WeekDayViewChar"));
}

TEST(CalendarMouse, EventOrderOfTheCommonGestures) {
  TempFolders folders;
  Cal c(QDate(2024, 3, 15));  // March 2024, Monday first: the 15th is cell 27
  c.cal.show();
  Events ev(&c.cal);
  QTest::mouseClick(&c.cal, Qt::LeftButton, {}, c.centre(c.cal.CellOfDay(20)));
  // DateChanged carries -1 when a day of the shown month is picked, and a button's number when the
  // step is one of a button.
  EXPECT_EQ(ev.take(), QStringList({"DayClick(20/3)", "SelChanged", "DateChanged(-1)"}));
  EXPECT_EQ(c.shown(), QDate(2024, 3, 20));

  QTest::mouseClick(&c.cal, Qt::LeftButton, {}, c.centre(c.cal.CellOfDay(20)));
  // Clicking the day that is already selected raises DayClick twice, and neither SelChanged nor
  // DateChanged.
  EXPECT_EQ(ev.take(), QStringList({"DayClick(20/3)", "DayClick(20/3)"})) << "the selected day";

  ev.cancelDayClick = true;
  QTest::mouseClick(&c.cal, Qt::LeftButton, {}, c.centre(c.cal.CellOfDay(5)));
  EXPECT_EQ(ev.take(), QStringList({"DayClick(5/3)"})) << "the host cancelled";
  EXPECT_EQ(c.shown(), QDate(2024, 3, 20));
  ev.cancelDayClick = false;

  QTest::mouseClick(&c.cal, Qt::RightButton, {}, c.centre(9));
  EXPECT_EQ(ev.take(), QStringList({"DayClick(26/2)"})) << "a right press changes nothing";
  EXPECT_EQ(c.shown(), QDate(2024, 3, 20));

  // Cell 9 shows 26 February. Picking a day of the month before acts like button 1: the view moves
  // to February and no SelChanged is raised.
  QTest::mouseClick(&c.cal, Qt::LeftButton, {}, c.centre(9));  // 26 February
  EXPECT_EQ(ev.take(), QStringList({"DayClick(26/2)", "ButtonClick(1)", "DateChanged(1)"}));
  EXPECT_EQ(c.shown(), QDate(2024, 2, 26));

  doubleClick(&c.cal, c.centre(c.cal.CellOfDay(26)));
  EXPECT_EQ(ev.take(), QStringList({"DayClick(26/2)", "DayClick(26/2)", "DateChanged(-1)", "DayDblClick(26)"}))
      << "double click on the selected day";
  doubleClick(&c.cal, c.centre(c.cal.CellOfDay(10)));
  // The first click selects the 10th with its usual three events. The double click adds
  // DateChanged, DayDblClick and DateChanged, but no second DayClick.
  EXPECT_EQ(ev.take(), QStringList({"DayClick(10/2)", "SelChanged", "DateChanged(-1)", "DateChanged(-1)",
                                    "DayDblClick(10)", "DateChanged(-1)"}));
}

TEST(CalendarMouse, MultipleSelectionAndTips) {
  TempFolders folders;
  Cal c(QDate(2024, 3, 15));  // Monday first: 1 March is a Friday, column 5
  c.cal.show();
  Events ev(&c.cal);
  c.cal.setSelectionType(1);
  QTest::mouseClick(&c.cal, Qt::LeftButton, {}, c.centre(c.cal.CellOfDay(20)));
  QTest::mouseClick(&c.cal, Qt::LeftButton, {}, c.centre(c.cal.CellOfDay(15)));  // the selected day: off again
  // With selection type 1 a click switches one day on or off, and no DateChanged follows. CalDay
  // ends on 15 although that day is no longer selected.
  EXPECT_EQ(ev.take(), QStringList({"DayClick(20/3)", "SelChanged", "DayClick(15/3)", "SelChanged"}));
  EXPECT_TRUE(c.cal.IsDaySel(20));
  EXPECT_FALSE(c.cal.IsDaySel(15));
  EXPECT_EQ(c.cal.CalDay(), 15);

  // Cell 2 lies in the heading row. The click selects that column's days in place of the earlier
  // selection, so Wednesday the 20th drops out, and it raises no DayClick.
  QTest::mouseClick(&c.cal, Qt::LeftButton, {}, c.centre(2));  // the Tuesday column
  EXPECT_EQ(ev.take(), QStringList({"SelChanged"}));
  QList<int> selected;
  for (int day = 1; day <= 31; ++day)
    if (c.cal.IsDaySel(day)) selected << day;
  EXPECT_EQ(selected, QList<int>({5, 12, 19, 26})) << "only the month's own Tuesdays";
  EXPECT_EQ(c.cal.cell(10).CellState, 1) << "27 February stays as it was";

  c.cal.setSelectionType(0);
  selected.clear();
  for (int day = 1; day <= 31; ++day)
    if (c.cal.IsDaySel(day)) selected << day;
  EXPECT_EQ(selected, QList<int>({15})) << "back to the one day CalDay";

  // A mark answers with its tip where its colour is; the other cells with their long text.
  c.cal.DayMarking(12, 5, true, "Board meeting");
  c.cal.Refresh();
  const Calendar::DayCell& cell = c.cal.cell(c.cal.CellOfDay(12));
  const int mh = qRound(c.cal.CellHeight() / 10.0);
  // Slot 5 is the leftmost bar. The point lies 4 pixels in from the left edge and on the top row
  // of the bars, which start mh + 4 pixels above the cell's bottom.
  const QPoint onBar(int(cell.CellLeft) + 4, int(cell.CellTop) + c.cal.CellHeight() - mh - 4);
  move(&c.cal, onBar, Qt::NoButton);
  EXPECT_EQ(c.cal.toolTip(), " Board meeting ");
  move(&c.cal, c.centre(2), Qt::NoButton);
  EXPECT_EQ(c.cal.toolTip(), " Tuesday ");
  move(&c.cal, c.centre(9), Qt::NoButton);
  EXPECT_EQ(c.cal.toolTip(), " February ");
  c.cal.setShowToolTipText(false);
  move(&c.cal, c.centre(2), Qt::NoButton);
  EXPECT_EQ(c.cal.toolTip(), "");
}

TEST(CalendarMouse, NavigationButtonsAndTheMonthEndRule) {
  TempFolders folders;
  Cal c(QDate(2028, 1, 30), 2, QSize(400, 400));
  c.cal.show();
  Events ev(&c.cal);
  const QPoint forward = c.cal.button(2).rect.center();
  QTest::mouseClick(&c.cal, Qt::LeftButton, {}, forward);
  EXPECT_EQ(ev.take(), QStringList({"ButtonClick(2)", "DateChanged(2)"}));
  EXPECT_EQ(c.shown(), QDate(2028, 2, 29)) << "30 January, then February";
  QTest::mouseClick(&c.cal, Qt::LeftButton, {}, forward);
  EXPECT_EQ(c.shown(), QDate(2028, 3, 30)) << "the picked day comes back";
  ev.take();

  // Released outside the button: no step, yet the host hears of it.
  QTest::mousePress(&c.cal, Qt::LeftButton, {}, forward);
  // The pointer leaves the button while it is held down. The release then raises DateChanged(2)
  // without a ButtonClick, and the date stays.
  move(&c.cal, QPoint(c.cal.width() / 2, c.cal.button(2).rect.center().y()), Qt::LeftButton);
  QTest::mouseRelease(&c.cal, Qt::LeftButton, {}, QPoint(c.cal.width() / 2, c.cal.button(2).rect.center().y()));
  EXPECT_EQ(ev.take().join(" ").toStdString(), "DateChanged(2)");
  EXPECT_EQ(c.shown(), QDate(2028, 3, 30));

  // Two steps from 30 March lead to May: one for the click and one for the double click event.
  doubleClick(&c.cal, forward);  // the second click of a double click steps again
  EXPECT_EQ(QPair(c.cal.CalMonth(), c.cal.CalYear()), QPair(5, 2028));

  // The last day picked stays the last day.
  QTest::mouseClick(&c.cal, Qt::LeftButton, {}, c.centre(c.cal.CellOfDay(31)));
  QTest::mouseClick(&c.cal, Qt::LeftButton, {}, forward);
  EXPECT_EQ(c.shown(), QDate(2028, 6, 30));

  c.cal.DayMarking(12, 5, true, "Board meeting");
  c.cal.DayMarking(12, 1, true);
  c.cal.DayMarking(20, 3, true);
  c.cal.Refresh();
  testsupport::screenshot(&c.cal, "calendar-bars");
  // The view is at June 2028: button 3 names the same month a year on, button 2 the next month. In
  // December 9999 neither step exists, and both show the end text.
  EXPECT_EQ(c.cal.button(3).text, "June 2029");
  EXPECT_EQ(c.cal.button(2).text, "July");
  c.cal.setCalYear(9999);
  c.cal.setCalMonth(12);
  EXPECT_EQ(c.cal.button(2).text, "End of calendar!");
  EXPECT_EQ(c.cal.button(3).text, "End of calendar!");
  QTest::mouseClick(&c.cal, Qt::LeftButton, {}, c.cal.button(0).rect.center());
  EXPECT_EQ(c.shown(), Today()) << "the today button";
}

TEST(CalendarTimer, MidnightFollowsOnlyFromYesterday) {
  TempFolders folders;
  // The clock is fixed before the calendar is built, so that it takes 31 December as today. The
  // timer's handler is called directly below, which spares waiting for midnight.
  setFixedClock(QDateTime(QDate(2026, 12, 31), QTime(23, 59, 59)));
  Cal c(QDate(2026, 12, 31));
  Events ev(&c.cal);
  setFixedClock(QDateTime(QDate(2027, 1, 1), QTime(0, 0, 1)));
  c.cal.tmrIsOtherDay_Timer();
  EXPECT_EQ(c.shown(), QDate(2027, 1, 1));
  EXPECT_EQ(ev.take(), QStringList({"ButtonClick(0)", "DateChanged(0)"}));

  // The view now stands on 1 June, which is not the day that has just ended, so the next midnight
  // must leave date and marks alone. Only the stored today moves on.
  c.cal.setCalMonth(6);
  c.cal.DayMarking(3, 5, true);
  c.cal.Refresh();
  setFixedClock(QDateTime(QDate(2027, 1, 2), QTime(0, 0, 1)));
  c.cal.tmrIsOtherDay_Timer();
  EXPECT_EQ(c.shown(), QDate(2027, 6, 1)) << "another day looked at: the view stays";
  EXPECT_TRUE(c.cal.IsDayMarked(3, 5));
  EXPECT_TRUE(ev.take().isEmpty());
  EXPECT_EQ(c.cal.StoredToday(), QDate(2027, 1, 2));
}

TEST(CalendarPaint, MarkBarsAndMinimumSizes) {
  TempFolders folders;
  Cal c(QDate(2024, 3, 15));
  c.cal.setCellDaysStyle(6);
  c.cal.setCellDaysBackColor(0xFFFFFF);
  c.cal.DayMarking(5, 1, true);
  c.cal.DayMarking(6, 1, true);
  c.cal.DayMarking(6, 2, true);
  c.cal.DayMarking(6, 3, true);
  c.cal.DayMarking(6, 4, true);
  c.cal.DayMarking(6, 5, true);
  c.cal.Refresh();
  // Five bars share the cell's width less 9 pixels: a cell 43 wide gives 34 / 5 = 6.8, rounded to
  // 7 pixels a bar. The height is a tenth of the cell. These sums must match the painting, or the
  // samples miss the bars.
  const int mw = qRound((c.cal.CellWidth() - 9) / 5.0), mh = qRound(c.cal.CellHeight() / 10.0);
  auto bar = [&](int day, int k) {
    const Calendar::DayCell& cell = c.cal.cell(c.cal.CellOfDay(day));
    // Slots count from the right: slot 1 is shifted by four bar widths and slot 5 by none. Half a
    // bar more puts the sample in its middle, away from the edges.
    const int x = int(cell.CellLeft) + 3 + (5 - k) * mw + mw / 2;
    const int y = int(cell.CellTop) + c.cal.CellHeight() - mh - 4 + mh / 2;
    return c.cal.surface().pixelColor(x, y);
  };
  // Entry 0 is a filler, so that the slot number can be the index.
  const QColor colours[] = {{}, Qt::red, Qt::green, Qt::magenta, Qt::yellow, Qt::cyan};
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(bar(6, k), colours[k]) << "slot " << k;
  EXPECT_EQ(bar(5, 1), colours[1]) << "mark 1 is the rightmost bar";
  for (int k = 2; k <= 5; ++k) EXPECT_EQ(bar(5, k), Qt::white) << "slot " << k;

  struct M {
    int bars;
    QSize min;
  };
  // The divisions are between integers and drop the remainder: 3012 / 15 is 200 and 2052 / 15 is
  // 136. A calendar asked to be 50 by 50 takes the minimum instead, which is larger when the bars
  // are shown.
  for (const M m : {M{0, QSize(3012 / 15, 2052 / 15)}, M{2, QSize(3804 / 15, 3252 / 15)}}) {
    Cal small(QDate(2024, 3, 15), m.bars, QSize(50, 50));
    EXPECT_EQ(small.cal.size(), m.min) << m.bars;
  }
}
