// The month picker and the date-range picker, handing their choice to the window
// that opened them.
#include "controls/TulnXPButton.h"
#include "fixtures.h"
#include "dialogs/DateBox.h"
#include "dialogs/MonthSelect.h"
#include "dialogs/dtrange.h"
#include "common/mainfrm.h"
#include "support/support.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using dialogtest::FakeCaller;
using dialogtest::screenshot;
using dialogtest::withModal;
using testsupport::MsgBoxScript;
using testsupport::TempFolders;

namespace {

QStringList items(QComboBox* c) {
  QStringList out;
  for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
  return out;
}

// Opens the month picker for `caller` and runs `drive` on it.
void pickMonth(FakeCaller& caller, const std::function<void(MonthSelect*)>& drive) {
  // The cast is unchecked, so the next modal window to come up has to be the month picker itself.
  withModal([&](QWidget* w) { drive(static_cast<MonthSelect*>(w)); },
            [&] { MonthSelect::instance()->domonth(caller.window.get()); });
  // The picker must be gone once the modal call is over, so that each run starts from a new one.
  EXPECT_FALSE(MonthSelect::exists());
}

// Returns the object names of the next n Tab stops, counting from `first` itself. Widgets that
// take no Tab focus, are hidden, or are not direct children of the window are passed over, which
// leaves out the inner editors of combo boxes and date boxes. The chain is a ring, so an n larger
// than the number of stops starts repeating names, and at least one widget must qualify or the
// inner loop would not end.
QStringList focusChain(QWidget* first, int n) {
  QStringList names;
  QWidget* w = first;
  for (int i = 0; i < n; ++i, w = w->nextInFocusChain()) {
    while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisibleTo(w->window()) || w->parentWidget() != first->window())
      w = w->nextInFocusChain();
    names << w->objectName();
  }
  return names;
}

}  // namespace

TEST(MonthPicker, WholeYearWritesThirteenAndTheYear) {
  TempFolders folders;
  todayMonth = "11";
  todayYear = "2008";
  FakeCaller caller("bondsfrm");
  // True stands for a cancelled dialog, so starting from true shows that OK really sets it to
  // false.
  dialogAnswer = true;
  pickMonth(caller, [](MonthSelect* d) {
    EXPECT_EQ(d->windowTitle(), QString(25, ' ') + "Select Period" + QString(6, ' '));
    EXPECT_EQ(d->Combo1->currentText(), "Nov");
    EXPECT_EQ(QApplication::focusWidget(), d->Combo1);
    EXPECT_EQ(d->Text1->text(), "2008");
    EXPECT_EQ(d->Combo3->currentText(), "<select>");
    EXPECT_EQ(d->Combo2->currentText(), "<select>");
    EXPECT_TRUE(d->Command1->isDefault());
    EXPECT_EQ(focusChain(d->Combo1, 6), QStringList({"Combo1", "Text1", "Combo3", "Combo2", "Command1", "Command2"}));
    screenshot(d, "MonthSelect");
    // Index 12 is the entry after the twelve months. The month goes over as index + 1, hence the
    // "13" expected in Pass1 below.
    d->Combo1->setCurrentIndex(12);
    EXPECT_EQ(d->Combo1->currentText(), "YEAR");
    d->Command1->click();
  });
  EXPECT_FALSE(dialogAnswer);
  EXPECT_EQ(monthSelectCaller.data(), caller.window.get());
  EXPECT_EQ(caller.text(1), "13");
  EXPECT_EQ(caller.text(2), "2008");
  EXPECT_EQ(caller.text(3), "<select>");
  EXPECT_EQ(caller.text(4), "<select>");
}

TEST(MonthPicker, EnterInTheYearBoxAppliesTheChoiceAsTyped) {
  TempFolders folders;
  todayMonth = "03";
  todayYear = "2008";
  // Must be written before the picker opens. Index 1 of Combo3 below is then the second line,
  // Subdivision; the <select> shown at first is text in the box and not an entry of the list.
  TempFolders::writeLines(folders.data() + "/pt.txt", {"Site Plan", "Subdivision"});
  FakeCaller caller;
  pickMonth(caller, [](MonthSelect* d) {
    d->Text1->setFocus();
    d->Text1->setText("207 ");  // the year goes over as typed
    d->Combo3->setCurrentIndex(1);
    // Combo2 accepts text that is not in its list and hands it over unchanged.
    d->Combo2->setEditText("Retail");
    QTest::keyClick(d->Text1, Qt::Key_Return);
  });
  EXPECT_FALSE(dialogAnswer);
  // The month arrives without its leading zero: todayMonth "03" selects March, which is written as
  // "3".
  EXPECT_EQ(caller.text(1), "3");
  EXPECT_EQ(caller.text(2), "207 ");
  EXPECT_EQ(caller.text(3), "Subdivision");
  EXPECT_EQ(caller.text(4), "Retail");
}

TEST(MonthPicker, OkWithoutAYearOrAMonthHandsBackACancel) {
  TempFolders folders;
  todayYear = "2008";
  FakeCaller caller;
  struct Case {
    const char* what;
    QString month;  // "" = none chosen
    QString year;
  };
  // A year of two spaces counts as blank, although the test above shows that "207 " passes with
  // its space kept. An empty todayMonth leaves no month selected.
  for (const Case& c : {Case{"blank year", "11", "  "}, Case{"no month", "", "2008"}}) {
    SCOPED_TRACE(c.what);
    todayMonth = c.month;
    // Reset for each case, since the first one leaves it true and would hide a missing cancel in
    // the second.
    dialogAnswer = false;
    pickMonth(caller, [&](MonthSelect* d) {
      d->Text1->setText(c.year);
      d->Command1->click();
    });
    EXPECT_TRUE(dialogAnswer) << "stale boxes must not be reported on";
    // All four boxes keep their old text, even where one half of the choice was valid.
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(caller.text(n), QStringLiteral("old%1").arg(n));
  }
  dialogAnswer = false;
  pickMonth(caller, [](MonthSelect* d) { d->Command2->click(); });
  EXPECT_TRUE(dialogAnswer);
  dialogAnswer = false;
  // Closing the window by its frame has to count as a cancel, just like Command2.
  pickMonth(caller, [](MonthSelect* d) { d->close(); });
  EXPECT_TRUE(dialogAnswer);
  EXPECT_EQ(caller.text(1), "old1");
}

TEST(MonthPicker, ListFilesGiveOneEntryPerLineWhateverTheLineEnds) {
  TempFolders folders;
  struct Case {
    const char* what;
    QByteArray bytes;
    QStringList entries;
  };
  // A line end after the last entry adds no empty entry, and a last line without one still counts.
  // Short and long entries are both tried with a bare LF, so the length of a line must not affect
  // where it is split.
  const Case cases[] = {
      {"CR LF",
       "Site Plan\r\nSubdivision\r\nSpecial Use Permit Application\r\n",
       {"Site Plan", "Subdivision", "Special Use Permit Application"}},
      {"LF alone, short", "SP\nSUB\n", {"SP", "SUB"}},
      {"LF alone, long",
       "Site Plan\nSubdivision\nLot Line Adjustment\n",
       {"Site Plan", "Subdivision", "Lot Line Adjustment"}},
      {"no line end at the end", "Residential\nCommercial", {"Residential", "Commercial"}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    QFile f(folders.data() + "/pt.txt");
    // Opened without the Text flag, so the line ends reach the file exactly as the case spells
    // them.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(c.bytes);
    f.close();
    EXPECT_EQ(MonthSelect::ReadListFile(f.fileName()), c.entries);
  }
  // A missing file reads as an empty list, the same result as an empty file.
  EXPECT_EQ(MonthSelect::ReadListFile(folders.data() + "/missing.txt"), QStringList());

  TempFolders::writeLines(folders.data() + "/pt.txt", {"Site Plan", "Subdivision"});
  TempFolders::writeLines(folders.data() + "/pu.txt", {"Residential", "Commercial"});
  // instance() alone builds the picker and fills its lists, without showing it. Both files
  // therefore have to exist before this line.
  MonthSelect* d = MonthSelect::instance();
  EXPECT_EQ(items(d->Combo3), QStringList({"Site Plan", "Subdivision"}));
  EXPECT_EQ(items(d->Combo2), QStringList({"Residential", "Commercial"}));
  EXPECT_EQ(items(d->Combo1).size(), 13);
  EXPECT_EQ(items(d->Combo1).last(), "YEAR");
  // No modal call ran here to dispose of the picker, so it is unloaded by hand; otherwise it would
  // live on into the next test with these lists.
  MonthSelect::unload();
}

// ---------------------------------------------------------------------------------
// Date-range picker
// ---------------------------------------------------------------------------------
namespace {
// Unlike the month picker, this one is not handed its caller. The tests set activeFormCode
// beforehand, and that decides which window receives the dates.
void pickRange(const std::function<void(dtrange*)>& drive) {
  withModal([&](QWidget* w) { drive(static_cast<dtrange*>(w)); }, [] { dtrange::instance()->exec(); });
  EXPECT_FALSE(dtrange::exists());
}
}  // namespace

TEST(DateRangePicker, WidensTheRangeByADayAndWritesTheOpenersBoxes) {
  TempFolders folders;  // today is 11/12/2008
  struct Case {
    int code;
    const char* window;
  };
  for (const Case& c : {Case{kCaseWindow, "ZPermits"}, Case{kDashboard, "scheduler"}, Case{kFeesWindow, "feesfrm"}}) {
    SCOPED_TRACE(c.window);
    FakeCaller opener(c.window);
    // A second window that is not the active one, to show that it stays untouched. The fees case
    // needs another name here, or both windows would be called feesfrm.
    FakeCaller other(c.code == kFeesWindow ? "scheduler" : "feesfrm");
    activeFormCode = c.code;
    dialogAnswer = true;
    pickRange([](dtrange* d) {
      EXPECT_EQ(d->DTPicker1->date(), QDate(2008, 11, 12));
      EXPECT_EQ(d->DTPicker2->date(), QDate(2008, 11, 12));
      // The text is trimmed on its way to Pass3, in contrast to the year of the month picker.
      d->Text1->setText("  Site Plan ");
      d->ok->click();
    });
    EXPECT_FALSE(dialogAnswer);
    // The start moves back a day and the end forward a day: 11/12/2008 chosen in both boxes
    // becomes 11/11 and 11/13.
    EXPECT_EQ(opener.text(1), "11/11/2008");
    EXPECT_EQ(opener.text(2), "11/13/2008");
    EXPECT_EQ(opener.text(3), "Site Plan");
    EXPECT_EQ(opener.text(4), "old4");
    EXPECT_EQ(other.text(1), "old1");
  }
}

TEST(DateRangePicker, RangeAcrossMonthAndYearEnds) {
  TempFolders folders;
  FakeCaller dashboard("scheduler");
  activeFormCode = kDashboard;
  pickRange([](dtrange* d) {
    // One day before 1/1/2008 falls in the previous year, and the day after 2/29 in a leap year is
    // 3/1. The results carry no leading zeros.
    d->DTPicker1->setDate(QDate(2008, 1, 1));
    d->DTPicker2->setDate(QDate(2008, 2, 29));
    // An empty text is still written, so it replaces "old3" in the third box.
    d->Text1->clear();
    d->ok->click();
  });
  EXPECT_EQ(dashboard.text(1), "12/31/2007");
  EXPECT_EQ(dashboard.text(2), "3/1/2008");
  EXPECT_EQ(dashboard.text(3), "");
}

TEST(DateRangePicker, WholeDatesAreTypedIntoTheDateBoxes) {
  TempFolders folders;  // today is 11/12/2008
  FakeCaller dashboard("scheduler");
  activeFormCode = kDashboard;
  pickRange([](dtrange* d) {
    d->DTPicker1->setFocus();
    // Eight digits are read as month, day and year. The date is taken at the last digit, with no
    // Enter and no separators.
    QTest::keyClicks(d->DTPicker1, "12012026");
    EXPECT_EQ(d->DTPicker1->date(), QDate(2026, 12, 1));
    QTest::keyClicks(d->DTPicker2, "12/31/2026");
    EXPECT_EQ(d->DTPicker2->date(), QDate(2026, 12, 31));
    d->ok->click();
  });
  // The widening applies to typed dates too: 12/1/2026 goes back to 11/30, and 12/31/2026 goes on
  // to 1/1/2027.
  EXPECT_EQ(dashboard.text(1), "11/30/2026");
  EXPECT_EQ(dashboard.text(2), "1/1/2027");
}

TEST(DateBox, TypedForms) {
  // The month comes first, and slashes, dashes or no separators are accepted. Two-digit years
  // split between 27 and 28: 030527 is 2027 but 030528 is 1928. Month 13, February 30, seven
  // digits, an empty part and empty input each give a null QDate.
  const struct {
    const char* typed;
    QDate date;
  } cases[] = {
      {"12012026", QDate(2026, 12, 1)},
      {"12/01/2026", QDate(2026, 12, 1)},
      {"12/1/26", QDate(2026, 12, 1)},
      {"3-5-1999", QDate(1999, 3, 5)},
      {"030527", QDate(2027, 3, 5)},
      {"030528", QDate(1928, 3, 5)},
      {"13012026", QDate()},
      {"02302024", QDate()},
      {"1201202", QDate()},
      {"12//2026", QDate()},
      {"", QDate()},
  };
  for (const auto& c : cases) EXPECT_EQ(DateBox::parseTyped(c.typed), c.date) << c.typed;

  // A short year waits for Enter; a wrong date leaves the date as it was.
  DateBox box;
  box.setDate(QDate(2008, 11, 12));
  // After "26" the user may still be typing a four-digit year, so the date cannot be taken yet.
  QTest::keyClicks(&box, "7/4/26");
  EXPECT_EQ(box.date(), QDate(2008, 11, 12));
  QTest::keyClick(&box, Qt::Key_Return);
  EXPECT_EQ(box.date(), QDate(2026, 7, 4));
  QTest::keyClicks(&box, "99/99/2026");
  EXPECT_EQ(box.date(), QDate(2026, 7, 4));
  // The refused text is replaced by the date that was kept, so the box does not show something
  // other than its value.
  EXPECT_EQ(box.text(), "7/4/2026");
}

TEST(DateRangePicker, StartAfterEndIsRefusedAndThePickerStaysOpen) {
  TempFolders folders;
  MsgBoxScript boxes;
  FakeCaller caseWindow("ZPermits");
  activeFormCode = kCaseWindow;
  pickRange([&](dtrange* d) {
    d->DTPicker1->setDate(QDate(2008, 11, 20));
    d->DTPicker2->setDate(QDate(2008, 11, 12));
    d->ok->click();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "Date before cannot be prior to date after.");
    EXPECT_EQ(boxes.calls()[0].title, "Invalid Dates");
    EXPECT_EQ(boxes.calls()[0].icon(), vb::vbCritical);
    EXPECT_EQ(response, vb::vbOK);
    // The refusal leaves the picker open with both dates as entered, so the user can correct them.
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->DTPicker1->date(), QDate(2008, 11, 20));
    EXPECT_EQ(d->DTPicker2->date(), QDate(2008, 11, 12));
    // exec() is still running after the refusal; cancelling lets it return and sets dialogAnswer
    // to true.
    d->cancel->click();
  });
  EXPECT_TRUE(dialogAnswer);
  EXPECT_EQ(caseWindow.text(1), "old1");
}

TEST(DateRangePicker, OtherOpenersGetNothingButTheAnswer) {
  TempFolders folders;
  FakeCaller bonds("bondsfrm"), fees("feesfrm");
  // For this code OK still reports success through dialogAnswer, but no window has its boxes
  // written, not even the bonds window itself.
  activeFormCode = kBondsWindow;
  dialogAnswer = true;
  pickRange([](dtrange* d) { d->ok->click(); });
  EXPECT_FALSE(dialogAnswer);
  EXPECT_EQ(bonds.text(1), "old1");
  EXPECT_EQ(fees.text(1), "old1");

  dialogAnswer = false;
  pickRange([](dtrange* d) { d->close(); });
  EXPECT_TRUE(dialogAnswer);
}

TEST(DateRangePicker, CaptionControlsAndTabOrder) {
  TempFolders folders;
  pickRange([](dtrange* d) {
    EXPECT_EQ(d->windowTitle(), QString(32, ' ') + "Date Range Selector");
    EXPECT_EQ(d->DTPicker1->displayFormat(), "M/d/yyyy");
    EXPECT_EQ(d->Text1->maxLength(), 18);
    EXPECT_TRUE(d->ok->isDefault());
    // Each date box holds a line edit of its own, which focusChain skips because its parent is not
    // the window.
    EXPECT_EQ(focusChain(d->DTPicker1, 5), QStringList({"DTPicker1", "DTPicker2", "Text1", "ok", "cancel"}));
    screenshot(d, "dtrange");
    d->cancel->click();
  });
}
