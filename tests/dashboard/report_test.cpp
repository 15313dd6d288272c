// The scheduled events report: its lines, its rows and its heading.
#include "documents/Editor.h"
#include "documents/ReplaceToken.h"
#include "documents/RichTextBox.h"
#include "fixture.h"
#include "dialogs/TaskFrm.h"
#include "shell/eventsreport.h"

#include <QFile>

using testsupport::TempFolders;

namespace {
// Builds the scheduled events report in scratch folders and compares its text with literal lines.
// Most tests go through run, which writes the heading file if one is given, fills the month grid,
// shows the task window, builds the report and hands back the editor's lines. Two tests skip it:
// one formats single records with MeetingLines, the other drives ReplaceToken on a bare text box.
// The letterhead and page number are globals, so a test sets them before calling run.
struct ReportRun : TempFolders {
  ~ReportRun() {
    if (Editor::exists()) Editor::unload();
    if (TaskFrm::exists()) TaskFrm::unload();
  }
  // Runs the report for March 2024 over the widened range; gives the page body's lines
  // after the heading.
  QStringList run(QDate after, QDate before, const QString& heading = {}) {
    // A null heading writes no file, which is how a test gets a missing one; an empty but non-null
    // string would still create an empty file.
    if (!heading.isNull()) {
      QFile f(forms() + "/mtghead.rtf");
      EXPECT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(heading.toLatin1());
    }
    meetingcal::FillMeetingGrid(2024, 3, meetingGrid);
    TaskFrm::instance()->show();
    db::Recordset rs;
    auto connection = db::Connection::open(dashtest::meetingDb());
    eventsreport::Request request{after, before, "032024",
                                  3,     2024,   [](RichTextBox* box) { eventsreport::PlugVars(box, 3, 2024); }};
    EXPECT_TRUE(eventsreport::Build(rs, connection, request));
    bar = TaskFrm::existing()->progress();
    // Blank lines are kept by this split, so tests can count on an index such as lines[1] being
    // the second line of the page.
    return Editor::existing()->RichTextBox1->text().split('\n');
  }
  int bar = 0;
};
}  // namespace

TEST(EventsReport, TwoLinesPerMeetingWithExactWidths) {
  TempFolders folders;
  meetingcal::FillMeetingGrid(2024, 3, meetingGrid);
  // The widest name and booked-by the boxes take (30 characters) keep a blank before the
  // next column (a longer name is stored cut to 30); the location is cut at the line's end.
  QVariantMap row = dashtest::once(QDate(2024, 3, 5), QString(30, 'N'), "7:05 pm");
  row["MLOC"] = "Hall";
  row["MBY"] = QString(30, 'B');
  row["MNOTES"] = "Bring the\r\nsite plans";
  QVariantMap longer = dashtest::once(QDate(2024, 3, 6), "A meeting name of thirty-five chars", "7:05 pm");
  longer["MLOC"] = QString(40, 'L');
  dashtest::addMeetings({row, dashtest::recurring(QDate(2024, 1, 26), "66", "", "Budget"), longer});
  db::Recordset rs;
  // The order by RECNO matters: the two moveNext steps below expect the plain, the recurring and
  // the long-named meeting in turn.
  ASSERT_TRUE(rs.open(dashtest::meetingDb(), {"SELECT * FROM MEETING ORDER BY RECNO", {}}));
  const QString first = eventsreport::MeetingLines(rs, 3, 2024, meetingGrid);
  // Remarks of several lines keep them, each in the remarks column.
  EXPECT_EQ(first, "03/05/2024  07:05 PM  " + QString(30, 'N') + "   Hall" + QString(29, ' ') + "\n" +
                       QString(12, ' ') + QString(30, 'B') + " Bring the" + QString(36, ' ') + "\n" + QString(43, ' ') +
                       "site plans" + QString(35, ' ') + "\n");
  // Date, time and gaps take 22 columns, the name 33 and the location 33, which makes 88. The
  // remarks start at column 43 and take 45. The empty piece after the last line break is skipped,
  // or it would fail the width.
  for (const QString& line : first.split('\n', Qt::SkipEmptyParts)) EXPECT_EQ(line.size(), 88);
  rs.moveNext();
  // A recurring meeting is dated on its day of the shown month, whatever it was saved with.
  EXPECT_TRUE(eventsreport::MeetingLines(rs, 3, 2024, meetingGrid).startsWith("03/29/2024  07:30 PM  Budget"));
  rs.moveNext();
  // The cut to 30 characters ends in the blank after "thirty-five", so four blanks show before the
  // location, which keeps 33 of its 40 letters.
  EXPECT_EQ(eventsreport::MeetingLines(rs, 3, 2024, meetingGrid).section('\n', 0, 0),
            "03/06/2024  07:05 PM  A meeting name of thirty-five    " + QString(33, 'L'));
}

TEST(EventsReport, RangeShownMonthAndRecurringMeetings) {
  ReportRun run;
  dashtest::addMeetings({
      dashtest::once(QDate(2024, 4, 30), "After the range"),
      dashtest::once(QDate(2024, 4, 1), "On the start"),
      dashtest::once(QDate(2024, 4, 10), "On the end"),
      dashtest::once(QDate(2024, 3, 20), "Shown month"),
      dashtest::once(QDate(2024, 2, 20), "Before everything"),
      dashtest::recurring(QDate(2023, 6, 2), "12", "", "Every first Monday"),
  });
  // The picker chose 04/01/2024 to 04/10/2024 and widened it by a day on each side.
  const QStringList lines = run.run(QDate(2024, 3, 31), QDate(2024, 4, 11));
  QStringList names;
  // Only a meeting's first line has a slash at index 2, from its date; its further lines begin
  // with blanks. The size test comes first so that the index is valid.
  for (const QString& l : lines)
    if (l.size() > 22 && l[2] == '/') names << l.mid(22, 30).trimmed() + " " + l.left(10);
  // Meetings of the shown month appear besides those in the April range, in date order, and the
  // recurring one appears once, on March's first Monday.
  EXPECT_EQ(names, QStringList({"Every first Monday 03/04/2024", "Shown month 03/20/2024", "On the start 04/01/2024",
                                "On the end 04/10/2024"}));
  EXPECT_GE(run.bar, TaskFrm::kFullWidth);  // the bar ends full
  EXPECT_EQ(workPath, "SCHEDULED EVENTS");
}

TEST(EventsReport, NoMeetingsAndAMissingHeading) {
  ReportRun run;
  const QStringList lines = run.run(QDate(2024, 3, 31), QDate(2024, 4, 11));
  EXPECT_EQ(lines[0], "SCHEDULED EVENTS");
  EXPECT_TRUE(lines[1].contains("mtghead.rtf")) << lines[1].toStdString();
  // The list is searched for a whole line, so the trailing blank is part of what must match.
  EXPECT_TRUE(lines.contains("NO MEETINGS SCHEDULED ")) << lines.join('|').toStdString();
}

TEST(EventsReport, HeadingPlaceholders) {
  ReportRun run;
  // The count is raised before ## is filled in: starting from 0 prints page 1 and leaves 1 behind.
  pageNumber = 0;
  letterhead = "{\\rtf1\\ansi\\b Town of Brisa\\b0\\par}";
  const QStringList lines = run.run(QDate(2024, 3, 31), QDate(2024, 4, 11),
                                    "{\\rtf1\\ansi %mh\\par %sh - %mm %yy\\par page ## on %dl (%ds %tm)\\par}");
  EXPECT_EQ(lines[0], "Town of Brisa");
  // The letterhead ends its own paragraph and the heading ends another after %mh, hence the blank
  // line.
  EXPECT_EQ(lines[1], "");
  EXPECT_EQ(lines[2], "SCHEDULED EVENTS - March 2024");
  EXPECT_EQ(lines[3], "page 1 on November 12, 2008 (11-12-2008 10:30:00)");
  EXPECT_EQ(pageNumber, 1);
}

TEST(EventsReport, TheHeadingShippedWithTheProgram) {
  ReportRun run;
  letterhead = "{\\rtf1\\ansi Town of Brisa\\par}";
  QFile shipped(testsupport::sourceFolder() + "/programfolder/forms/mtghead.rtf");
  ASSERT_TRUE(shipped.open(QIODevice::ReadOnly));
  // Latin-1 maps each byte to one character and back, so run writes the shipped file unchanged
  // into the scratch forms folder.
  const QStringList lines = run.run(QDate(2024, 3, 31), QDate(2024, 4, 11), QString::fromLatin1(shipped.readAll()));
  const QString text = lines.join('\n');
  EXPECT_TRUE(text.startsWith("Town of Brisa")) << text.toStdString();
  EXPECT_TRUE(lines.contains("SCHEDULED EVENTS")) << text.toStdString();
  EXPECT_TRUE(lines.contains("March 2024")) << text.toStdString();
  EXPECT_TRUE(text.contains("DATE        TIME      MEETING                          LOCATION")) << text.toStdString();
  EXPECT_TRUE(lines.contains("NO MEETINGS SCHEDULED ")) << text.toStdString();
}

TEST(ReplaceTokenTest, TypeCharactersAndKinds) {
  TempFolders folders;
  RichTextBox box;
  box.setText("%$FEE %@D %&D %~T %FEEX %FEE %d2");
  ReplaceToken("%$FEE", "1234.5", 1, &box);
  ReplaceToken("%@D", "3/5/2024", 1, &box);
  ReplaceToken("%&D", "2024-03-05", 1, &box);
  ReplaceToken("%~T", "19:05", 1, &box);
  // %FEEX must survive this call: a token matches only where the name ends, not as the start of a
  // longer one.
  ReplaceToken("%FEE", "x", 1, &box);
  ReplaceToken("%d2", "3/5/2024", 2, &box);
  EXPECT_EQ(box.text(), "$1,234.50 5th day of March, 2024 03/05/2024 07:05 PM %FEEX x March 05, 2024");
  // Kind 3 returns 0 even though the box holds an x by now.
  EXPECT_EQ(ReplaceToken("x", "y", 3, &box), 0);
}
