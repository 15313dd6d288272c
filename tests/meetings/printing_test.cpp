// The print command of the meetings, board actions and board issues windows: what the
// print dialog offers and runs, the list lines, the detail report and the placeholders.
#include "fixture.h"

#include "documents/Editor.h"
#include "documents/PrintFrm.h"
#include "documents/RichTextBox.h"
#include "documents/cPrint.h"
#include "support/pdfprinter.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QPushButton>

using namespace mtgtest;
using testsupport::onNextModalOf;

namespace {
// The body goes into the RTF as it is, so a test can pass placeholders and also control words such
// as \par. The ASSERT only leaves this helper; the calling test runs on.
void writeRtf(const QString& name, const QString& body) {
  QFile f(formsFolder + "/" + name);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 " + body + "\\par}").toUtf8());
}

// Picks `choice` in the print dialog (an empty choice cancels) and keeps what it offered.
void answerPrintDialog(const QString& choice, QStringList* offered) {
  // Must be called before the print command is triggered, because the dialog is modal and the
  // handler runs while it is open. The offered list has to outlive the dialog and is added to, not
  // replaced, so a test that reuses one clears it first.
  onNextModalOf("PrintFrm", [choice, offered](QWidget* w) {
    auto* dialog = static_cast<PrintFrm*>(w);
    for (int i = 0; i < dialog->Combo2->count(); ++i) *offered << dialog->Combo2->itemText(i);
    if (choice.isEmpty()) {
      // The click is queued so that it arrives after this handler has returned, not from inside
      // it.
      QMetaObject::invokeMethod(dialog->ICancel, "click", Qt::QueuedConnection);
      return;
    }
    // The choice is typed and not selected, so a test can use other capitals than the list shows,
    // such as SITE LETTER for Site Letter.
    dialog->Combo2->setEditText(choice);
    QMetaObject::invokeMethod(dialog->iPrint, "click", Qt::QueuedConnection);
  });
}
}  // namespace

// Keeps the printed result predictable: the clock stands still, the shipped head and detail forms
// are installed, and printing goes on without an edit first.
class BoardPrinting : public Board {
 protected:
  void SetUp() override {
    Board::SetUp();
    // The current date and time placeholders take their values from this moment: %dl gives March
    // 05, 2024, %ds gives 03-05-2024 and %tm gives 14:05:00.
    setFixedClock(QDateTime(QDate(2024, 3, 5), QTime(14, 5, 0)));
    testsupport::installShippedForms(
        {"mtghead.rtf", "actionshead.rtf", "issueshead.rtf", "meetingsd.rtf", "actionsd.rtf", "issuesd.rtf"});
    editBeforePrint = false;
  }
  void TearDown() override {
    // The editor and the fixed clock are not members of the fixture, so they are cleared here or
    // the next test would start with them.
    Editor::unload();
    setFixedClock(QDateTime());
    Board::TearDown();
  }
  static QString body() { return Editor::exists() ? Editor::existing()->RichTextBox1->text() : QString("<nothing>"); }
  // The report's lines after the head's rule.
  static QStringList lines() {
    const QString text = body();
    // The search string is six characters long, hence the step of 6 past its start. The last match
    // is used, so an earlier rule in the head does not matter, and without a rule the whole text
    // is split.
    const qsizetype rule = text.lastIndexOf("-----\n");
    return text.mid(rule < 0 ? 0 : rule + 6).split('\n');
  }
  QString print(BoardForm* w, const QString& choice, QStringList* offered = nullptr) {
    QStringList seen;
    // An editor left from an earlier print would let body() return the old report; after this, a
    // cancelled dialog gives "<nothing>" instead.
    Editor::unload();
    // The local list can be handed over because trigger returns only after the dialog has closed.
    answerPrintDialog(choice, offered ? offered : &seen);
    w->doprint->trigger();
    return body();
  }
};

TEST_F(BoardPrinting, TheDialogOffersTheBuiltInsThenTheCustomListAndRunsThePick) {
  insert("meeting.mdb", "MEETING", {{"MRECNO", kCase}, {"MNAME", "Site walk"}, {"MDATE", "2024-03-11"}});
  meetingsfrm* w = open<meetingsfrm>();
  QStringList offered;
  print(w, "", &offered);
  EXPECT_EQ(offered, QStringList({"List Meetings", "Meeting Detail"}));
  EXPECT_FALSE(Editor::exists() && Editor::existing()->isVisible());  // Cancel produces nothing

  writeRtf("letter.rtf", "Dear %MNAME of %proj");
  writeRtf("mylist.rtf", "My own list of %MNAME");
  // The first line is the number of entries, then each entry takes two lines, a title and a
  // template. The four cover a plain letter, a built-in's title with blanks and small letters, a
  // title with no template and a built-in's title whose template does not exist.
  testsupport::TempFolders::writeLines(formsFolder + "/4custom.txt",
                                       {"4", "Site Letter", "letter.rtf", " list meetings ", "mylist.rtf", "Lister", "",
                                        "Meeting Detail", "missing.rtf"});
  offered.clear();
  print(w, "", &offered);
  // Titles are trimmed but not merged with the built-ins, so the 2 built-ins and 4 entries give 6
  // lines, with Meeting Detail among them twice.
  EXPECT_EQ(offered, QStringList({"List Meetings", "Meeting Detail", "Site Letter", "list meetings", "Lister",
                                  "Meeting Detail"}));
  // A letter is merged with this window's row; a custom title equal to a built-in takes
  // its template; an entry without a template falls back to the built-in of its letters.
  EXPECT_EQ(print(w, "SITE LETTER").trimmed(), QString("Dear Site walk of 07-12"));
  // The title in the file is " list meetings ", so the match ignores both the blanks and the
  // capitals.
  EXPECT_EQ(print(w, "List Meetings").trimmed(), QString("My own list of Site walk"));
  EXPECT_TRUE(print(w, "Lister").contains("MEETINGS FOR PROJECT 07-12(Riverside Plaza)"));

  // Counts that announce nothing or more than the dialog holds.
  testsupport::TempFolders::writeLines(formsFolder + "/4custom.txt", {"abc", "Site Letter", "letter.rtf"});
  offered.clear();
  print(w, "", &offered);
  EXPECT_EQ(offered.size(), 2);
  // 1000 entries are announced and 40 are given, but the dialog stops at 15 lines: 2 built-ins and
  // 13 letters, numbered 0 to 12.
  QStringList many = {"1000"};
  for (int i = 0; i < 40; ++i) many << QString("Letter %1").arg(i) << "letter.rtf";
  testsupport::TempFolders::writeLines(formsFolder + "/4custom.txt", many);
  offered.clear();
  print(w, "", &offered);
  EXPECT_EQ(offered.size(), 15);
  EXPECT_EQ(offered.last(), "Letter 12");
}

TEST_F(BoardPrinting, ListLinesOfTheThreeWindows) {
  // This meeting has no date and a name longer than its column, to show that an empty date still
  // takes its space and a long name is cut.
  insert("meeting.mdb", "MEETING",
         {{"MRECNO", kCase}, {"MNAME", QString(40, 'N')}, {"MTIME", "7:00 PM"}, {"MLOC", "Town hall"}});
  insert("meeting.mdb", "MEETING",
         {{"MRECNO", kCase}, {"MNAME", "Hearing"}, {"MDATE", "2030-01-09"}, {"MSTATUS", "V"}});
  meetingsfrm* m = open<meetingsfrm>();
  // Printing has to go through all rows, so the window is put on the last one and must still be
  // there afterwards.
  m->IMoveLast_Click();
  const QString shown = m->Text2->text();
  const int selected = m->ListView3->currentIndex().row();
  const QString text = print(m, "List Meetings");
  EXPECT_TRUE(text.contains("MEETINGS FOR PROJECT 07-12(Riverside Plaza)\n")) << text.toStdString();
  testsupport::screenshot(Editor::existing(), "meetings_list");
  const QStringList l = lines();
  // Under the shared meetings heading: the meeting's line, then who scheduled it and its notes.
  EXPECT_EQ(l.value(0), QString(12, ' ') + "07:00 PM  " + QString(32, 'N') + " Town hall" + QString(24, ' '));
  EXPECT_EQ(l.value(1), QString(88, ' '));
  // The meeting has no time, so 2 blanks of gap and 10 for the time follow the date. 10, 12 and
  // the 7 letters of Hearing make the 29 characters compared. A voided meeting is still listed.
  EXPECT_EQ(l.value(2).left(29), QString("01/09/2030") + QString(12, ' ') + "Hearing");
  EXPECT_EQ(Editor::existing()->RichTextBox1->document()->defaultFont().family(), "Courier New");
  EXPECT_TRUE(Editor::existing()->RichTextBox1->isReadOnly());
  EXPECT_EQ(m->Text2->text(), shown);
  EXPECT_EQ(m->ListView3->currentIndex().row(), selected);

  insert("issues.mdb", "ISSUES",
         {{"ISRECNO", kCase}, {"ISNAME", "Drainage"}, {"ISTATUS", "R"}, {"ISDATE", "2024-03-05"}});
  insert("issues.mdb", "ISSUES", {{"ISRECNO", kCase}, {"ISNAME", "Lighting"}, {"ISTATUS", "V"}});
  issuesfrm* i = open<issuesfrm>();
  print(i, "List Issues");
  EXPECT_TRUE(body().contains("ISSUES FOR PROJECT 07-12(Riverside Plaza)\n"));
  // The issue name fills 35 places, so both 8-letter names are followed by 27 blanks. The second
  // issue has no date, and 12 blanks hold its place.
  EXPECT_EQ(lines().mid(0, 2), QStringList({"03/05/2024  Drainage" + QString(27, ' ') + "Resolved",
                                            QString(12, ' ') + "Lighting" + QString(27, ' ') + "Voided"}));
}

TEST_F(BoardPrinting, DetailAndPlaceholdersFillTheRightFields) {
  // The name holds a placeholder and RTF braces of its own. Both must come out as plain
  // characters, which shows that stored text is neither expanded again nor read as formatting.
  insert("actions.mdb", "ACTIONS",
         {{"APRECNO", kCase},
          {"ANAME", "Approve %ANAME {\\rtf1 plan}"},
          {"ADUR", "45 min"},
          {"ACDATE", "2024-03-22"},
          {"AREC", "R1"}});
  actionfrm* a = open<actionfrm>();
  // %aname stands beside %ANAME to show that small letters find the same column, and %@ writes
  // 2024-03-22 as 22nd day of March, 2024.
  writeRtf("actionsd.rtf", "[%ADUR] [%ANAME] [%@ACDATE] [%AREC|%APRECNO] [%aname] [%proj] [%sh] [##]");
  workPath = "/some/library/file.rtf";
  // Starts the page count at zero, from which ## prints as 1.
  pageNumber = 0;
  const QString detail = print(a, "Action Detail").trimmed();
  EXPECT_EQ(detail, QString("[45 min] [Approve %ANAME {\\rtf1 plan}] [22nd day of March, 2024] [R1|07-12] "
                            "[Approve %ANAME {\\rtf1 plan}] [07-12] [] [1]"));

  // The stamp lies in 2030 while the clock stands in 2024, so a column's date cannot be confused
  // with today's. MTIME is stored as 19:30 and must print as 07:30 PM.
  insert("meeting.mdb", "MEETING",
         {{"MRECNO", kCase},
          {"MNAME", "Hearing"},
          {"MDATE", "2024-03-11"},
          {"MTIME", "19:30"},
          {"MREC", "X"},
          {"TSTAMP", QDateTime(QDate(2030, 3, 5), QTime(14, 5))},
          {"MINUTES", "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Motion {\\b carried}\\par}"}});
  meetingsfrm* m = open<meetingsfrm>();
  // The marks choose the form of a value: %& prints a date with slashes and %~ a time with AM or
  // PM, so the one TSTAMP gives 03/05/2030 plainly and 02:05 PM with %~.
  writeRtf("meetingsd.rtf", "%dl|%ds|%tm|%&MDATE|%~MTIME|%MRECNO|%MREC|%TSTAMP|%~TSTAMP\\par %MINUTES");
  const QString text = print(m, "Meeting Detail");
  EXPECT_TRUE(text.startsWith("March 05, 2024|03-05-2024|14:05:00|03/11/2024|07:30 PM|07-12|X|03/05/2030|02:05 PM"))
      << text.toStdString();
  EXPECT_TRUE(text.contains("Motion carried")) << text.toStdString();
  // MINUTES is merged as RTF and not as bare text, so the bold word must still be bold in the
  // report; the HTML export writes that as weight 700.
  EXPECT_TRUE(Editor::existing()->RichTextBox1->document()->toHtml().contains("font-weight:700"));
}

TEST_F(BoardPrinting, ListHeadingsStandOverTheirColumnsInThePrintout) {
  // Plain text cannot show where a word lands on paper, so the reports are printed to PDF and the
  // left edges of words are compared.
  testsupport::PdfPrinter printer(folders.path("out"));
  const struct {
    const char *file, *table, *choice;
    QVariantMap row;
    QList<QPair<QString, QString>> columns;  // a heading word and the word of the row below it
  } reports[] = {
      {"meeting.mdb",
       "MEETING",
       "List Meetings",
       {{"MRECNO", kCase},
        {"MDATE", "2024-03-12"},
        {"MTIME", "7:00 PM"},
        {"MNAME", QString(29, 'N') + "X"},
        {"MLOC", "Gymnasium"},
        {"MBY", QString(29, 'B') + "Y"},
        {"MNOTES", "Bring maps"}},
       {{"DATE", "03/12/2024"},
        {"TIME", "07:00"},
        {"MEETING", QString(29, 'N') + "X"},
        {"LOCATION", "Gymnasium"},
        {"SCHEDULED", QString(29, 'B') + "Y"},
        {"NOTES", "Bring"}}},
      {"actions.mdb",
       "ACTIONS",
       "List Actions",
       {{"APRECNO", kCase},
        {"ACDATE", "2024-03-12"},
        {"ATIME", "7:00 PM"},
        {"ANAME", "Approval"},
        {"ALOC", "Gymnasium"}},
       {{"DATE", "03/12/2024"}, {"TIME", "07:00"}, {"ACTION", "Approval"}, {"LOCATION", "Gymnasium"}}},
      {"issues.mdb",
       "ISSUES",
       "List Issues",
       {{"ISRECNO", kCase}, {"ISDATE", "2024-03-12"}, {"ISNAME", "Drainage"}, {"ISTATUS", "R"}},
       {{"DATE", "03/12/2024"}, {"ISSUE", "Drainage"}, {"STATUS", "Resolved"}}},
  };
  // The values are single words of the PDF, so 07:00 PM is looked up as 07:00 and Bring maps as
  // Bring. The names built from 29 equal letters and one more fill all 30 characters, which puts
  // the most pressure on the columns after them.
  for (const auto& r : reports) {
    SCOPED_TRACE(r.choice);
    insert(r.file, r.table, r.row);
    // The casts give all three branches the same type, which the conditional operator needs. The
    // row is already stored, so the opened window has something to print.
    BoardForm* w = QString(r.table) == "MEETING"   ? static_cast<BoardForm*>(open<meetingsfrm>())
                   : QString(r.table) == "ACTIONS" ? static_cast<BoardForm*>(open<actionfrm>())
                                                   : static_cast<BoardForm*>(open<issuesfrm>());
    print(w, r.choice);
    ASSERT_TRUE(Editor::exists());
    ASSERT_TRUE(cPrint::PrintRichText(Editor::existing()->RichTextBox1, 0));
    const QList<testsupport::PdfWord> words = testsupport::pdfWords(printer.last());
    // Takes the first word with exactly this text. A missing word is reported by ADD_FAILURE,
    // which can be used in a function that returns a value while ASSERT cannot. The -1 only lets
    // the loop go on: two missing words would compare as equal, but the test has failed by then.
    const auto left = [&](const QString& text) {
      for (const testsupport::PdfWord& word : words)
        if (word.text == text) return word.xMin;
      ADD_FAILURE() << text.toStdString() << " is not printed";
      return -1.0;
    };
    // A heading and its value may differ by at most 1.0 in their left edges, which leaves room for
    // the shapes of different first letters.
    for (const auto& [heading, value] : r.columns)
      EXPECT_NEAR(left(heading), left(value), 1.0) << heading.toStdString() << " over " << value.toStdString();
    delete w;
  }
}
