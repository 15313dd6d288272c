// The main module's shared procedures: window bookkeeping, folders, files and small
// data files, day numbers and formats; the message box.
#include "common/mainfrm.h"
#include "common/msgbox.h"
#include "support/support.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QFontDatabase>
#include <QMessageBox>
#include <QPushButton>
#include <gtest/gtest.h>
#include <cmath>
#include <sys/stat.h>

using testsupport::MsgBoxScript;
using testsupport::TempFolders;

// ---------------------------------------------------------------------------------
// Window bookkeeping
// ---------------------------------------------------------------------------------
namespace {
// Stands in for the case window. It carries the object name "ZPermits" and eleven buttons named as
// in the real one, all disabled as if a record window were open. The buttons are children of the
// window and go with it; the list only points at them.
struct FakeCaseWindow {
  QWidget window;
  QList<QPushButton*> buttons;
  FakeCaseWindow() {
    window.setObjectName("ZPermits");
    for (const char* name : {"ifees", "iMeetings", "iReview", "iBonds", "iActions", "iMaps", "iParcel", "iWetlands",
                             "iIssues", "iSEQRA", "iAdjacents"}) {
      auto* b = new QPushButton(&window);
      b->setObjectName(name);
      b->setEnabled(false);
      buttons << b;
    }
  }
  int enabledCount() const {
    int n = 0;
    for (auto* b : buttons) n += b->isEnabled();
    return n;
  }
};
}  // namespace

// Walks through closing record windows in different orders. A closing window clears its own flag
// first and then calls EnableCaseWindowButtons, which goes by the flags still set, so a test that
// left the flag standing would find the buttons still locked.
TEST(WindowBookkeeping, CaseButtonsComeBackOnlyWhenRecordWindowsThreeToFourteenAreClosed) {
  resetProgramValues();
  FakeCaseWindow caseWindow;

  // Fees and preferences open; the fees window closes.
  SetFormOpenFlag(kFeesWindow);
  SetFormOpenFlag(kPreferences);
  recordFormOpen[kFeesWindow] = false;
  EnableCaseWindowButtons(kFeesWindow);
  EXPECT_EQ(caseWindow.enabledCount(), 11);  // preferences (15) do not lock the case window
  EXPECT_TRUE(AnyRecordFormOpen());          // ... but still count as open

  // Locks the buttons again by hand; they were enabled by the step before, and the next check
  // would otherwise prove nothing.
  for (auto* b : caseWindow.buttons) b->setEnabled(false);
  SetFormOpenFlag(kMeetingsWindow);
  // Closing the preferences is not enough to free the buttons: the meetings flag is still set, so
  // all eleven stay disabled.
  recordFormOpen[kPreferences] = false;
  EnableCaseWindowButtons(kPreferences);
  EXPECT_EQ(caseWindow.enabledCount(), 0);  // the meetings window still holds the lock

  recordFormOpen[kMeetingsWindow] = false;
  EXPECT_FALSE(AnyRecordFormOpen());
  SetFormOpenFlag(kParcelList);
  EXPECT_TRUE(AnyRecordFormOpen());
  SetFormOpenFlag(17);  // out of range: ignored
}

// The role is compared exactly, case included: "ADMIN" gets the menu, while "admin" counts as
// unknown and may only read. SUPERVISOR and MEMBER may write but do not see the menu.
TEST(WindowBookkeeping, RoleDecidesAdminMenuAndReadOnly) {
  struct Case {
    const char* role;
    bool admin, readOnly, menuVisible;
  };
  const Case cases[] = {
      {"ADMIN", true, false, true},
      {"admin", false, true, false},
      {"USER", false, true, false},
      {"SUPERVISOR", false, false, false},
      {"MEMBER", false, false, false},
      // Unknown roles, as a damaged users file gives them, may only read.
      {"USE", false, true, false},
      {"", false, true, false},
      {"ADMINX", false, true, false},
  };
  for (const Case& c : cases) {
    // Starts each role from the initial values, so that the rights given by the row before cannot
    // carry over.
    resetProgramValues();
    QMainWindow dashboard;
    dashboard.setObjectName("scheduler");
    // The window is named "scheduler" and its menu "report", the names under which ApplyUserRole
    // finds them; the visible title "&Admin" plays no part.
    QMenu* admin = dashboard.menuBar()->addMenu("&Admin");
    admin->setObjectName("report");
    userRole = c.role;
    ApplyUserRole();
    EXPECT_EQ(isAdmin, c.admin) << c.role;
    EXPECT_EQ(readOnlyUser, c.readOnly) << c.role;
    EXPECT_EQ(admin->menuAction()->isVisible(), c.menuVisible) << c.role;
    // Applying again (after the preferences are saved) changes nothing.
    ApplyUserRole();
    EXPECT_EQ(admin->menuAction()->isVisible(), c.menuVisible) << c.role;
  }
}

// Qt hides a window when its flags change, so MakeNotTopmost has to show it again after dropping
// the hint; the check for visibility covers that step.
TEST(WindowBookkeeping, MakeNotTopmostKeepsPlaceAndShows) {
  QWidget w;
  w.setWindowFlag(Qt::WindowStaysOnTopHint, true);
  w.setGeometry(100, 120, 300, 200);
  w.show();
  MakeNotTopmost(&w);
  EXPECT_FALSE(w.windowFlags() & Qt::WindowStaysOnTopHint);
  EXPECT_TRUE(w.isVisible());
  EXPECT_EQ(w.size(), QSize(300, 200));
}

// ---------------------------------------------------------------------------------
// Folders
// ---------------------------------------------------------------------------------
TEST(Folders, FormsFolderSitsBesideTheDataFolder) {
  resetProgramValues();
  programFolder = "/opt/vexa";
  const struct {
    const char* data;
    const char* forms;
  } cases[] = {
      {"/srv/share/pb/db", "/srv/share/pb/forms"},
      {"/db", "/opt/vexa/forms"},
      {"/home/pb/data/", "/home/pb/data/forms"},
      {"databases", "/opt/vexa/forms"},
  };
  // The last part of the path is replaced by "forms": /srv/share/pb/db gives /srv/share/pb/forms.
  // A closing slash makes that last part empty, so /home/pb/data/ keeps "data". Where nothing
  // stands before the last part, as in /db or a bare name, the program folder is used instead.
  for (const auto& c : cases) EXPECT_EQ(FormsFolderOf(c.data), c.forms) << c.data;
  SetDataFolder("/home/pb/data");
  EXPECT_EQ(dataFolder, "/home/pb/data");
  EXPECT_EQ(formsFolder, "/home/pb/forms");
}

// ---------------------------------------------------------------------------------
// Files
// ---------------------------------------------------------------------------------
TEST(Files, FileExistsFollowsTheErrorTable) {
  TempFolders folders(false);
  // Records the message boxes instead of letting them wait for a user, so the test can check both
  // that none appeared and what the one at the end said.
  MsgBoxScript boxes;
  const QString present = folders.path("present.txt");
  TempFolders::writeLines(present, {"x"});
  const QString locked = folders.path("locked.txt");
  TempFolders::writeLines(locked, {"x"});
  ::chmod(QFile::encodeName(locked).constData(), 0);

  // A blank name, an absent file and an absent folder all answer false without a message, and
  // dialogAnswer stays false.
  EXPECT_FALSE(FileExists("   "));
  EXPECT_TRUE(FileExists(present));
  EXPECT_FALSE(FileExists(folders.path("missing.txt")));
  EXPECT_FALSE(FileExists("/no/such/drive/file.txt"));
  EXPECT_TRUE(FileExists(locked));  // there, whether or not this user may read it
  EXPECT_TRUE(boxes.calls().empty());
  EXPECT_FALSE(dialogAnswer);

  // A name of 300 characters is longer than the 255 that common file systems allow, so the system
  // reports an error other than "not found". That is the case that brings up a message and sets
  // dialogAnswer.
  const QString bad = folders.path(QString(300, 'n'));
  EXPECT_FALSE(FileExists(bad));
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].title, "Disk Error");
  EXPECT_EQ(boxes.calls()[0].text, "The name " + bad + " is not a valid name.");
  EXPECT_TRUE(dialogAnswer);
}

// Neither procedure complains when its file is not there, so callers need not look first. The
// second rename also shows that an absent source leaves the existing target alone.
TEST(Files, DeleteAndRename) {
  TempFolders folders(false);
  const QString a = folders.path("a.txt"), b = folders.path("b.txt");
  TempFolders::writeLines(a, {"x"});
  RenameFile(a, b);
  EXPECT_FALSE(QFile::exists(a));
  EXPECT_TRUE(QFile::exists(b));
  RenameFile(a, b);  // missing source: nothing happens
  EXPECT_TRUE(QFile::exists(b));
  DeleteFileIfPresent(b);
  EXPECT_FALSE(QFile::exists(b));
  DeleteFileIfPresent(b);  // already gone
}

TEST(Files, PauseLetsEventsRunAndWaits) {
  // Pauses are switched on just around this call, and off again before the checks, so a failed
  // check cannot leave them on.
  setPausesEnabled(true);
  int ticks = 0;
  QTimer timer;
  QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
  timer.start(10);
  QElapsedTimer clock;
  clock.start();
  PauseSeconds(0.3);
  setPausesEnabled(false);
  const double took = clock.elapsed() / 1000.0;
  EXPECT_GE(took, 0.29);
  // The bound only shows that the pause ends: a loaded machine lets it run over by far
  // more than its length.
  EXPECT_LT(took, 10.0);
  // A timer of 10 milliseconds could fire about 30 times in 0.3 seconds. More than five shows that
  // events ran during the wait, with room for a slow machine.
  EXPECT_GT(ticks, 5);
  // The pause leaves the clock read at its end in pauseStart, at or past pauseEnd (a
  // single-precision value, a few milliseconds coarse), by no more than it ran over.
  EXPECT_LE(pauseEnd - pauseStart, 0.01);
  // If the pause took 0.35 seconds, pauseStart may lie 0.05 past pauseEnd, so the difference may
  // go down to -0.06 with the allowance for rounding.
  EXPECT_GE(pauseEnd - pauseStart, 0.3 - took - 0.01);
}

// Two calls leave two lines in changed.txt but a single one in homebound.txt: the first file is
// added to, the second written anew each time. With shareSiblingParcels set, neither file is
// written.
TEST(SmallFiles, ChangeMarkersLineLayout) {
  TempFolders folders(false);
  StampChangeMarkers("20", "PBCASE", "08-5");
  StampChangeMarkers("20", "PBCASE", "08-6");
  const QByteArray changed = TempFolders::readAll(folders.data() + "/changed.txt");
  // Fixed columns: "20" and "PBCASE" are each filled to 14 characters and the case number to 25,
  // then three blanks come before the time. The time is compared as text, so the test depends on a
  // fixed clock.
  const QByteArray expected = "20" + QByteArray(12, ' ') + "PBCASE" + QByteArray(8, ' ') + "08-5" +
                              QByteArray(21, ' ') + QByteArray(3, ' ') + "11/12/2008 10:30:00 AM\r\n";
  ASSERT_EQ(changed.left(expected.size()), expected);
  EXPECT_EQ(changed.count('\n'), 2);
  EXPECT_EQ(TempFolders::readAll(folders.program() + "/homebound.txt"), "11/12/2008 10:30:00 AM\r\n");

  QFile::remove(folders.data() + "/changed.txt");
  QFile::remove(folders.program() + "/homebound.txt");
  shareSiblingParcels = true;
  StampChangeMarkers("20", "PBCASE", "08-7");
  EXPECT_FALSE(QFile::exists(folders.data() + "/changed.txt"));
  EXPECT_FALSE(QFile::exists(folders.program() + "/homebound.txt"));
}

TEST(SmallFiles, BoardMembersSkipBlanksAndKeepFifty) {
  TempFolders folders(false);
  const QString file = folders.data() + "/Inspectors.txt";
  LoadBoardMembers();  // missing: created with one empty line
  EXPECT_EQ(TempFolders::readAll(file), "\r\n");
  EXPECT_TRUE(boardMembers[1].isEmpty());

  // Blank lines take up no place, so "Jones " lands in slot 2, keeping its trailing blank. Slots
  // count from 1.
  TempFolders::writeLines(file, {"Smith", "", "  ", "Jones "});
  LoadBoardMembers();
  EXPECT_EQ(boardMembers[1], "Smith");
  EXPECT_EQ(boardMembers[2], "Jones ");
  EXPECT_TRUE(boardMembers[3].isEmpty());

  QStringList many;
  // Ten names more than are kept, so the last slot must hold the fiftieth name and not a later
  // one.
  for (int i = 1; i <= 60; ++i) many << QString("Member %1").arg(i);
  TempFolders::writeLines(file, many);
  LoadBoardMembers();
  EXPECT_EQ(boardMembers[50], "Member 50");
}

// The two counters are independent: pnb.txt holds the start and zhi.txt the last number. An absent
// file gives its own default, -1 for the start and 200 for the last, while a file already there
// keeps its content.
TEST(SmallFiles, CaseCountersCreateOnlyWhatIsMissing) {
  TempFolders folders(false);
  TempFolders::writeLines(folders.data() + "/pnb.txt", {"500"});
  LoadCaseCounters();
  EXPECT_EQ(caseNumberStart, "500");
  EXPECT_EQ(caseNumberLast, "200");
  EXPECT_EQ(TempFolders::readAll(folders.data() + "/zhi.txt"), "200\r\n");
  EXPECT_EQ(TempFolders::readAll(folders.data() + "/pnb.txt"), "500\r\n");

  QFile::remove(folders.data() + "/pnb.txt");
  QFile(folders.data() + "/zhi.txt").resize(0);  // empty: the value stays as it was
  LoadCaseCounters();
  EXPECT_EQ(caseNumberStart, "-1");
  EXPECT_EQ(caseNumberLast, "200");
}

TEST(SmallFiles, TextLinesEndAtAnyLineBreak) {
  TempFolders folders(false);
  QFile f(folders.path("mixed.txt"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // Covers all three line endings, a lone carriage return included, and a last line with none,
  // which must still be returned.
  f.write("one\r\ntwo\nthree\rfour");
  f.close();
  QStringList lines;
  ASSERT_TRUE(ReadTextLines(folders.path("mixed.txt"), &lines));
  EXPECT_EQ(lines, QStringList({"one", "two", "three", "four"}));
  EXPECT_FALSE(ReadTextLines(folders.path("none.txt"), &lines));

  // Our own files are UTF-8; a file from a Windows workstation is in its code page.
  ASSERT_TRUE(WriteTextLines(folders.path("utf8.txt"), {"/home/pb/Dátos"}));
  // The list still held four lines from the first file; exactly one is expected now, so a read
  // replaces the list rather than adding to it.
  ASSERT_TRUE(ReadTextLines(folders.path("utf8.txt"), &lines));
  EXPECT_EQ(lines, QStringList({"/home/pb/Dátos"}));
  // The byte E9 followed by a blank is not valid UTF-8, so the text is read in the Windows code
  // page instead, where E9 is é and 80 is the euro sign.
  EXPECT_EQ(DecodeText("Caf\xe9 \x80"), QString::fromUtf8("Café €"));
}

// ---------------------------------------------------------------------------------
// Numbers typed as text
// ---------------------------------------------------------------------------------
TEST(TypedNumbers, ValReadsTheNumberAtTheStart) {
  // Reading stops at the first character that cannot continue the number, but blanks are skipped
  // even inside it: " 1 2 3" is 123 and "- 3" is -3. An exponent without digits is dropped, so
  // "2e" is 2, and "1.2.3" ends before its second point.
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"12a", 12}, {"  -7.5xyz", -7.5}, {"1 2", 12}, {" 1 2 3", 123}, {"1.5e2", 150},     {"1e3x", 1000},
      {"2e", 2},   {"1.2.3", 1.2},      {"abc", 0},  {"", 0},         {"-", 0},           {".", 0},
      {"- 3", -3}, {"1e-2", 0.01},      {".5", 0.5}, {"42.5", 42.5},  {"-7.25ft", -7.25},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(Val(QString::fromLatin1(c.text)), c.value) << c.text;
  // Checked by its sign bit, because a comparison treats -0 and 0 as equal. The next two go past
  // the range of a double at either end, giving infinity and 0.
  EXPECT_TRUE(std::signbit(Val(QStringLiteral("-0"))));
  EXPECT_TRUE(std::isinf(Val(QStringLiteral("1e400"))));
  EXPECT_EQ(Val(QStringLiteral("1e-400")), 0.0);
}

// ---------------------------------------------------------------------------------
// Day numbers
// ---------------------------------------------------------------------------------
TEST(DayNumbers, FormulaAndInverse) {
  // Every fourth year counts as a leap year here, century years included. In 2000 that makes 31 +
  // 29 = 60 days from 1 January to 1 March; in 1900 it adds a 29 February that the Gregorian
  // calendar does not have.
  EXPECT_EQ(DateToDayNumber(1999, 12, 31) + 1, DateToDayNumber(2000, 1, 1));
  EXPECT_EQ(DateToDayNumber(2000, 3, 1) - DateToDayNumber(2000, 1, 1), 60);
  EXPECT_EQ(DateToDayNumber(1900, 3, 1) - DateToDayNumber(1900, 2, 28), 2);  // 29 February 1900 between
  EXPECT_EQ(DateToDayNumber(1900, 2, 29) - DateToDayNumber(1900, 2, 28), 1);
  // Stored numbers: the formula, not the Gregorian Julian day.
  EXPECT_EQ(DateToDayNumber(2000, 1, 1), 2451558);

  int y = 0, m = 0, d = 0;
  DayNumberToDate(DateToDayNumber(2000, 1, 1), y, m, d);
  EXPECT_EQ(QDate(y, m, d), QDate(2000, 1, 1));
  // Round trip over every day of three centuries (Julian leap days included).
  for (int year = 1900; year <= 2100; year += 1) {
    for (int month = 1; month <= 12; ++month) {
      // QDate would give February 1900 and 2100 only 28 days, so its length is worked out from the
      // year; the other months are the same in any year, and 2001 serves for them.
      const int days = (month == 2) ? ((year % 4 == 0) ? 29 : 28) : QDate(2001, month, 1).daysInMonth();
      for (int day = 1; day <= days; ++day) {
        const int n = DateToDayNumber(year, month, day);
        DayNumberToDate(n, y, m, d);
        ASSERT_TRUE(y == year && m == month && d == day) << year << "-" << month << "-" << day;
      }
    }
  }
}

// ---------------------------------------------------------------------------------
// Formats
// ---------------------------------------------------------------------------------
TEST(Formats, NormalizeDate) {
  // Short years turn at 28: 27 becomes 2027 and 28 becomes 1928, while four digits are kept as
  // typed. Dashes are accepted and come out as slashes. Text without a separator passes through
  // unchanged, and nothing checks the calendar: "0/0/0" is merely padded.
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"1/5/08", "01/05/2008"},  {"12-25-99", "12/25/1999"}, {"3/4/27", "03/04/2027"},
      {"3/4/28", "03/04/1928"},  {"3/4/2030", "03/04/2030"}, {"3/4/1930", "03/04/1930"},
      {"7/4", "07/04/2004"},     {"20081112", "20081112"},   {"", ""},
      {" 3/ 4/5", "03/04/2005"}, {"0/0/0", "00/00/2000"},    {"11/12/2008", "11/12/2008"},
  };
  for (const auto& c : cases) EXPECT_EQ(NormalizeDate(c.in), c.out) << c.in;
}

// PadRight changes its argument in place and cuts as well as pads; a width of zero or less leaves
// an empty string.
TEST(Formats, PadRightAndMoney) {
  const struct {
    const char* in;
    int width;
    const char* out;
  } pads[] = {{"ABC", 5, "ABC  "}, {"ABCDEF", 3, "ABC"}, {"ABC", 0, ""}, {"ABC", -2, ""}};
  for (const auto& c : pads) {
    QString t = c.in;
    PadRight(t, c.width);
    EXPECT_EQ(t, c.out) << c.in << " " << c.width;
  }

  // No zero is written before the point, so 0.5 gives "$.50". Halves round away from zero: 0.125
  // gives "$.13" and -12.345 gives "-$12.35". Empty text counts as zero, but text that is no
  // number is only padded, as "abc" to width 5. FormatMoney also writes its result back into the
  // argument.
  const struct {
    const char* in;
    int width;
    const char* out;
  } money[] = {
      {"1234.5", 12, "   $1,234.50"},
      {"1234.5", 0, "$1,234.50"},
      {"0.5", 0, "$.50"},
      {"0", 0, "$.00"},
      {"-12.345", 0, "-$12.35"},
      {"1234567.891", 0, "$1,234,567.89"},
      {"", 6, "  $.00"},
      {"0.125", 0, "$.13"},
      {"abc", 5, "  abc"},
      {"$1,000", 0, "$1,000.00"},
  };
  for (const auto& c : money) {
    QString t = c.in;
    const QString result = FormatMoney(t, c.width);
    EXPECT_EQ(result, c.out) << c.in;
    EXPECT_EQ(t, result);
  }
}

TEST(Formats, NumberPatterns) {
  // A 0 before the point forces a digit and a # does not: 0.5 under "#####.#0" is ".50", while
  // 0.001 under "####0.#0" is "0.00". The number of # signs sets no limit, so 1234567.5 keeps all
  // seven digits. A value that rounds to zero loses its minus sign, and the product that overflows
  // to infinity gives an empty string.
  const struct {
    double value;
    const char* pattern;
    const char* out;
  } cases[] = {
      {5000, "#####.#0", "5000.00"}, {0.5, "#####.#0", ".50"}, {0.114739, "####0.#0", "0.11"},
      {0.001, "####0.#0", "0.00"},   {20, "#0.#0", "20.00"},   {-100, "#####.#0", "-100.00"},
      {-0.001, "#0.#0", "0.00"},     {0.125, "#0.#0", "0.13"}, {1234567.5, "#####.#0", "1234567.50"},
      {12.5, "#######.#0", "12.50"}, {2.345, "##.#0", "2.35"}, {1e30 * 1e300, "#0.#0", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatNumberPattern(c.value, c.pattern), c.out) << c.value << " " << c.pattern;
}

TEST(Formats, TimeShortDateAndLegalDate) {
  resetProgramValues();
  // The empty first entry lets the month number serve as the index. The names must be set after
  // the reset, because the legal dates below are written with them.
  const char* names[] = {"",     "January", "February",  "March",   "April",    "May",     "June",
                         "July", "August",  "September", "October", "November", "December"};
  for (int i = 1; i <= 12; ++i) monthNames[i] = names[i];
  // Fixes today as 1 January 2008, the date the legal format falls back on when its text is not a
  // date.
  setFixedClock(QDateTime(QDate(2008, 1, 1), QTime(9, 0)));

  // Midnight and noon are the edge cases: 0:15 becomes 12:15 AM and 12:00 PM stays as it is. A
  // date before the time is dropped, and text that is no time comes back unchanged.
  const struct {
    const char* in;
    const char* out;
  } times[] = {{"14:30", "02:30 PM"},
               {"2:05 am", "02:05 AM"},
               {"12:00 PM", "12:00 PM"},
               {"0:15", "12:15 AM"},
               {"11/12/2008 7:45:10 PM", "07:45 PM"},
               {"soon", "soon"}};
  for (const auto& c : times) {
    QString t = c.in;
    EXPECT_EQ(FormatTime12(t), c.out) << c.in;
  }

  // A bare whole number is taken as days counted from 30 December 1899, so 0 is that day itself
  // and 39462 is 15 January 2008.
  const struct {
    const char* in;
    const char* out;
  } shorts[] = {
      {"39462", "01/15/2008"}, {"0", "12/30/1899"}, {"1/15/2008", "01/15/2008"}, {"2008-01-15", "01/15/2008"}};
  for (const auto& c : shorts) {
    QString t = c.in;
    EXPECT_EQ(FormatShortDate(t), c.out) << c.in;
  }

  // The ending follows the last digit, as in 21st, 2nd and 23rd, except that 11 and 12 take "th".
  const struct {
    const char* in;
    const char* out;
  } legal[] = {
      {"11/12/2008", "12th day of November, 2008"}, {"3/21/2008", "21st day of March, 2008"},
      {"11/11/2008", "11th day of November, 2008"}, {"1/2/2008", "2nd day of January, 2008"},
      {"1/23/2008", "23rd day of January, 2008"},   {"5/31/2008", "31st day of May, 2008"},
      {"not a date", "1st day of January, 2008"},
  };
  for (const auto& c : legal) {
    QString t = c.in;
    EXPECT_EQ(FormatLegalDate(t), c.out) << c.in;
    EXPECT_EQ(t, c.out);
  }
  // Passes an empty time so that the tests after this one do not run on 1 January 2008.
  setFixedClock(QDateTime());
}

TEST(MessageBox, IsWideEnoughForItsTitle) {
  QFont bold = QApplication::font();
  bold.setBold(true);
  for (const QString title : {" Missing Information", " Users file could not be written to the data folder", "Tamro"}) {
    QMessageBox box;
    // The title is set before the text, icon and button, so the width made for it must survive
    // every later layout of the box.
    setMessageBoxTitle(&box, title);
    box.setText("Missing S-B-L");
    box.setIcon(QMessageBox::Critical);  // the box lays itself out again
    box.setStandardButtons(QMessageBox::Ok);
    box.show();
    // Lets the box finish its layout before its width is measured.
    testsupport::processEvents(10);
    EXPECT_GE(box.width(), QFontMetrics(bold).horizontalAdvance(title) + kMessageBoxTitleAllowance)
        << title.toStdString();
    // Also in the desktop's title font, as a window manager draws it.
    QFont titleFont = QFontDatabase::systemFont(QFontDatabase::TitleFont);
    // The desktop's title font can be wider than the application's, so the same title is measured
    // in both, in bold, and the box must have room for either.
    titleFont.setBold(true);
    EXPECT_GE(box.width(), QFontMetrics(titleFont).horizontalAdvance(title) + kMessageBoxTitleAllowance)
        << title.toStdString();
    EXPECT_GE(box.width(), MessageBoxTitleWidth(title)) << title.toStdString();
    EXPECT_EQ(box.windowTitle(), title);
  }
}
