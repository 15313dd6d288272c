// The command button and the month calendar, as the windows use them.
#include "controls/Calendar.h"
#include "controls/TulnXPButton.h"
#include "fixtures.h"
#include "common/mainfrm.h"
#include "support/support.h"

#include <QDialog>
#include <QTest>
#include <gtest/gtest.h>

using testsupport::TempFolders;

TEST(CommandButton, ClickOncePerPressRightButtonOnlyMouseEvents) {
  QWidget window;
  TulnXPButton b("iDoc", "&Save", &window);
  b.setGeometry(10, 10, 80, 25);
  window.show();
  int clicks = 0;
  QList<int> downs, ups;
  QObject::connect(&b, &TulnXPButton::Click, [&] { ++clicks; });
  QObject::connect(&b, &TulnXPButton::MouseDown, [&](int& button, int&, float&, float&) { downs << button; });
  QObject::connect(&b, &TulnXPButton::MouseUp, [&](int& button, int&, float&, float&) { ups << button; });

  QTest::mouseClick(&b, Qt::LeftButton);
  EXPECT_EQ(clicks, 1);
  QTest::mouseClick(&b, Qt::RightButton);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(downs, QList<int>({1, 2}));
  EXPECT_EQ(ups, QList<int>({1, 2}));
  QTest::keyClick(&b, Qt::Key_Space);
  EXPECT_EQ(clicks, 2);
  // The access key of "&Save" is s; "&&" is a literal ampersand.
  EXPECT_EQ(b.shortcut(), QKeySequence("Alt+S"));
  TulnXPButton both("x", "Fees && &Bonds", &window);
  EXPECT_EQ(both.shortcut(), QKeySequence("Alt+B"));
  TulnXPButton none("y", "&&", &window);
  EXPECT_TRUE(none.shortcut().isEmpty());
  b.click();
  EXPECT_EQ(clicks, 3);

  b.setEnabled(false);
  QTest::mouseClick(&b, Qt::LeftButton);
  EXPECT_EQ(clicks, 3);
  EXPECT_FALSE(b.Enabled());

  EXPECT_EQ(b.Caption(), "&Save");
  b.setCaption("&Locate");
  EXPECT_EQ(b.Caption(), "&Locate");
  b.setLeft(1500);
  b.setTop(600);
  EXPECT_EQ(b.pos(), QPoint(100, 40));
  EXPECT_EQ(b.Left(), 1500);
  EXPECT_EQ(b.Top(), 600);
  b.setToolTipText(" Save record ");
  EXPECT_EQ(b.toolTip(), " Save record ");
  EXPECT_EQ(b.Version(), "2.0.6");
}

TEST(CommandButton, PicturePositionsDraw) {
  QWidget window;
  window.resize(400, 80);
  QPixmap pic(16, 16);
  pic.fill(Qt::red);
  for (int position = 0; position <= 4; ++position) {
    auto* b = new TulnXPButton(QStringLiteral("b%1").arg(position), "Scan", &window);
    b->setGeometry(5 + position * 78, 5, 75, 60);
    b->setPictureNormal(pic);
    b->setPicturePosition(position);
    const QImage img = b->grab().toImage();
    bool red = false;
    for (int y = 0; y < img.height() && !red; ++y)
      for (int x = 0; x < img.width() && !red; ++x) red = img.pixelColor(x, y) == QColor(Qt::red);
    EXPECT_TRUE(red) << position;
  }
  window.show();
  dialogtest::screenshot(&window, "TulnXPButton");
}

TEST(MonthCalendar, ClampsShownDateAndCountsDays) {
  TempFolders folders;  // today is 11/12/2008
  Calendar cal;
  EXPECT_EQ(cal.CalDay(), 12);
  EXPECT_EQ(cal.CalMonth(), 11);
  EXPECT_EQ(cal.CalYear(), 2008);
  cal.setCalDay(0);
  EXPECT_EQ(cal.CalDay(), 1);
  cal.setCalDay(31);
  EXPECT_EQ(cal.CalDay(), 30);
  cal.setCalYear(1200);
  EXPECT_EQ(cal.CalYear(), 1583);
  cal.setCalYear(12000);
  EXPECT_EQ(cal.CalYear(), 9999);
  cal.setCalMonth(13);
  EXPECT_EQ(cal.CalMonth(), 12);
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
  cal.DayMarking(6, 0, true);
  cal.DayMarking(7, 9, true);
  cal.Refresh();
  EXPECT_TRUE(cal.IsDayMarked(6, 1));
  EXPECT_TRUE(cal.IsDayMarked(7, 5));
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
  cal.setCalMonth(12);
  EXPECT_FALSE(cal.IsDayMarked(20, 5)) << "a new month starts without marks";
}

TEST(MonthCalendar, ClickingADayRaisesDateChanged) {
  TempFolders folders;
  QVariantMap bag{{"cellothermonthview", true}, {"ShowNavigationBar", 0}, {"showinfobar", 0},
                  {"FirstWeekDay", 1},          {"WeekDayViewChar", 3},  {"GridStyle", 1},
                  {"CellHeaderStyle", 6},       {"CellHeaderBackColor", 0xFFFFC0},
                  {"CellSelectStyle", 4},       {"CellSelectForeColor", 0xC00000},
                  {"CellForeColorSunday", 0xFF}, {"CellOtherMonthForeColor", 0xC0C0C0},
                  {"WeekNumberForeColor", 0xC000}, {"CellDayOfYearStyle", 6},
                  {"CellDayOfYearBackColor", 0x80FF80}, {"BackColor", 0xE0E0E0}, {"ShowToolTipText", false}};
  Calendar cal;
  cal.ReadProperties(bag);
  cal.resize(351, 266);
  cal.show();
  QList<int> changes;
  QObject::connect(&cal, &Calendar::DateChanged, [&](int& id) { changes << id; });

  // November 2008 starts on a Saturday: with Sunday first, day 1 is in column 7 of row 1.
  const int cw = qRound((351 - 2) / 8.0), ch = qRound((266 - 1) / 7.0);
  auto centre = [&](int cell) { return QPoint((cell % 8) * cw + cw / 2, (cell / 8) * ch + ch / 2); };
  QTest::mouseClick(&cal, Qt::LeftButton, {}, centre(8 * 3 + 3));  // row 3, Tuesday: the 11th
  EXPECT_EQ(cal.CalDay(), 11);
  EXPECT_EQ(changes, QList<int>({-1}));

  QTest::mouseClick(&cal, Qt::LeftButton, {}, centre(8 * 1 + 1));  // Sunday 26 October
  EXPECT_EQ(cal.CalMonth(), 10);
  EXPECT_EQ(cal.CalDay(), 26);
  EXPECT_EQ(changes, QList<int>({-1, 1}));
  cal.DayMarking(14, 5, true);
  cal.Refresh();
  dialogtest::screenshot(&cal, "Calendar");
}
