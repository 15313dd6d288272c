// The record windows' list and detail reports, through the test window over PBMAPS.
#include "casefixture.h"

#include "cases/RecordReport.h"
#include "documents/Editor.h"
#include "documents/NotepadFrm.h"
#include "documents/RichTextBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace casetest;
using K = ReportColumn::Kind;

// Each case runs a single column through ReportLine with a getter that answers the same stored
// value for whatever field it is asked, so the field name "F" means nothing here. Text and dates
// are padded on the right to their width, and text is also cut to it. Money is padded on the left
// but may run over: "$1,234.50" has nine characters, so a width of 12 puts three blanks before it
// and a width of 6 leaves it whole.
TEST(ReportLine, ColumnsAreFormattedCutAndPadded) {
  struct Case {
    const char* what;
    ReportColumn column;
    QVariant stored;
    QString expected;
  };
  // Answers an empty string for any code but "R". The word column that uses it has width 0, which
  // leaves the word whole rather than cutting it to nothing.
  const auto word = [](const QString& s) { return s == "R" ? QString("Resolved") : QString(); };
  const Case cases[] = {
      {"text cut", {"F", 33, K::Text}, QString(40, 'x'), QString(33, 'x')},
      {"text padded", {"F", 6, K::Text}, "ab", "ab    "},
      {"null text", {"F", 4, K::Text}, QVariant(), "    "},
      {"empty date", {"F", 12, K::Date}, QVariant(), QString(12, ' ')},
      {"stored date", {"F", 12, K::Date}, "2024-03-05", "03/05/2024  "},
      {"date of 2030", {"F", 12, K::Date}, QDate(2030, 1, 9), "01/09/2030  "},
      {"date and time", {"F", 12, K::Date}, QDateTime(QDate(2024, 3, 5), QTime(14, 5)), "03/05/2024  "},
      {"no date", {"F", 12, K::Date}, "pending", "pending     "},
      {"time", {"F", 12, K::Time}, "7:00 PM", "07:00 PM    "},
      {"time value", {"F", 12, K::Time}, QTime(19, 30), "07:30 PM    "},
      {"money padded left", {"F", 12, K::Money}, "1234.5", "   $1,234.50"},
      {"money never cut", {"F", 6, K::Money}, "1234.5", "$1,234.50"},
      {"no money", {"F", 12, K::Money}, QVariant(), "--"},
      {"status word", {"F", 0, K::Word, word}, "R", "Resolved"},
      {"literal", {"  ", 0, K::Literal}, QVariant(), "  "},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReportLine({c.column}, [&c](const QString&) { return c.stored; }), c.expected) << c.what;
}

class RecordReports : public CaseFixture {
 protected:
  // The base set-up must run first, since the folders and the case table used below come from it.
  // The forms folder is made here because writeRtf opens its file without creating the folder. The
  // maps live in a database of their own, tied to the case only by its number, 24-17.
  void SetUp() override {
    CaseFixture::SetUp();
    editBeforePrint = false;
    QDir().mkpath(formsFolder);
    maps = db::Connection::open(folders.data() + "/pbmaps.mdb");
    ASSERT_TRUE(maps);
    addCase("24-17", {{"PBPROJDESC", "Lot split"}});
  }
  // The editor and the notepad are single shared windows and editBeforePrint is a global, so each
  // is put back here; otherwise the next test would find this one's report still open.
  void TearDown() override {
    Editor::unload();
    NotepadFrm::unload();
    editBeforePrint = false;
    CaseFixture::TearDown();
  }
  void addMap(const QString& date, const QString& from, const QString& doc, const QString& res) {
    ASSERT_TRUE(
        maps->execute("INSERT INTO PBMAPS (MPCASE, MPDATE, MPORIGINATOR, MPDOC, MPRES) VALUES ('24-17', ?, ?, ?, ?)",
                      {date, from, doc, res}));
  }
  // The case window is opened first, and then the record window over it. Form_Activate is called
  // directly, so the form's activation code has run before a test uses it, whatever the desktop
  // does with the focus.
  RecordForm* openForm() {
    open();
    auto* f = new RecordForm(mapsDescriptor(9, "iMaps"));
    f->show();
    f->Form_Activate();
    return f;
  }
  // The widths add up to a line of 86 characters: 12 + 29 + 2 + 29 + 2 + 12. A literal column
  // carries its text in the place of the field name and has width 0, so the two blanks between
  // columns come from the literals themselves.
  static RecordReport mapsReport() {
    RecordReport r;
    r.title = "MAPS FOR PROJECT ";
    r.titleLineBreak = false;
    r.headTemplate = "maphead.rtf";
    r.detailTemplate = "pbseqmap.rtf";
    r.emptyText = "NO MAPS FOUND FOR PROJECT ";
    r.columns = {{"MPDATE", 12, K::Date}, {"MPORIGINATOR", 29},  {"  ", 0, K::Literal},
                 {"MPDOC", 29},           {"  ", 0, K::Literal}, {"MPRES", 12}};
    return r;
  }
  // The body goes into the rich text unescaped, so a \par in it is a real paragraph break and a
  // brace would open or close a group.
  static void writeRtf(const QString& name, const QString& body) {
    QFile f(formsFolder + "/" + name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(("{\\rtf1\\ansi{\\fonttbl{\\f0 Courier New;}}\\f0 " + body + "}").toUtf8());
  }
  // Call this only once a report has been shown in the editor, since it reads the existing window
  // without checking for one.
  static QString body() { return Editor::existing()->RichTextBox1->text(); }
  std::shared_ptr<db::Connection> maps;
};

TEST_F(RecordReports, ListReportListsEveryRowUnderItsHeadAndLeavesTheWindowAsItWas) {
  writeRtf("maphead.rtf", "%sh\\par DATE\\par");
  addMap("2024-03-05", "County engineer staff", "Subdivision plat sheet 1 of 3 final", "Filed with county");
  addMap("2024-04-01", "Smith", "Site plan", "Approved");
  RecordForm* f = openForm();
  // Leaves the first record, so that the SEQ compared at the end shows that printing did not move
  // the window's own row.
  f->IMoveLast_Click();
  const QVariant shown = f->datPrimaryRS.value("SEQ");
  RecordReport report = mapsReport();
  int summed = 0;
  // Both functions share summed by reference: it grows by one for each printed row and is read for
  // the total after the last, so two maps give "TOTAL = 2". It has to outlive the call to
  // PrintRecordReport.
  report.eachRow = [&summed](const ReportValue&) { ++summed; };
  report.totals = [&summed] { return QString("TOTAL = %1\r\n").arg(summed); };
  ASSERT_TRUE(PrintRecordReport(f, report, 1));
  const QStringList lines = body().split('\n');
  EXPECT_EQ(lines.value(0), "MAPS FOR PROJECT 24-17()");
  EXPECT_EQ(lines.value(1), "DATE");
  // "County engineer staff" is 21 characters, padded to 29; the document is cut after its 29th
  // character, at "of 3", and the result after its 12th.
  EXPECT_EQ(lines.value(2), "03/05/2024  County engineer staff          Subdivision plat sheet 1 of 3  Filed with c");
  EXPECT_EQ(lines.value(2).size(), 86);
  EXPECT_TRUE(lines.value(3).startsWith("04/01/2024  Smith"));
  EXPECT_EQ(lines.value(4), "TOTAL = 2");
  EXPECT_TRUE(Editor::existing()->isVisible());
  EXPECT_TRUE(Editor::existing()->RichTextBox1->isReadOnly());
  EXPECT_EQ(Editor::existing()->RichTextBox1->document()->defaultFont().family(), "Courier New");
  EXPECT_EQ(f->datPrimaryRS.value("SEQ"), shown);
  EXPECT_TRUE(workPath.isEmpty());
}

TEST_F(RecordReports, EmptyCaseMissingHeadAndEditBeforePrint) {
  RecordForm* f = openForm();
  // With this set, the report goes to the notepad as a saved file instead of the read-only editor.
  // No map was added and no head template written, so both fallbacks appear in one report.
  editBeforePrint = true;
  ASSERT_TRUE(PrintRecordReport(f, mapsReport(), 1));
  // No head: a plain title, which template is missing, then the empty-list text.
  EXPECT_FALSE(Editor::exists() && Editor::existing()->isVisible());
  ASSERT_TRUE(NotepadFrm::exists());
  EXPECT_TRUE(currentDocName.endsWith("/tmp.rtf"));
  // The folder holding the temporary report must give neither its group nor others the right to
  // read it; the mask leaves just those two bits to compare with 0.
  EXPECT_EQ(QFileInfo(QFileInfo(currentDocName).path()).permissions() & (QFile::ReadOther | QFile::ReadGroup), 0);
  QFile saved(currentDocName);
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  const QString rtf = QString::fromUtf8(saved.readAll());
  EXPECT_TRUE(rtf.contains("maphead.rtf is missing"));
  EXPECT_TRUE(rtf.contains("NO MAPS FOUND FOR PROJECT 24-17()"));
}

TEST_F(RecordReports, DetailFillsTheCaseThenTheWindowAndRefusesAMissingTemplate) {
  // The originator is itself written like a field name followed by rich text, to show that a
  // stored value is put in as plain characters.
  addMap("2024-03-05", "%MPDATE {\\rtf1 x}", "Plat", "Filed");
  RecordForm* f = openForm();
  ASSERT_FALSE(PrintRecordReport(f, mapsReport(), 2));
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_TRUE(boxes.texts().front().contains("pbseqmap.rtf"));
  EXPECT_FALSE(Editor::exists() && Editor::existing()->isVisible());

  writeRtf("pbseqmap.rtf", "By %MPORIGINATOR on %MPDATE [%sh] case %PBCASE");
  // A path left in workPath must not disturb the detail: the fields are still filled from the case
  // and the window's row, and %sh leaves the brackets empty.
  workPath = "/somewhere/a library file.rtf";
  ASSERT_TRUE(PrintRecordReport(f, mapsReport(), 2));
  // The remark is printed as typed: no second expansion, no rich text read from it.
  EXPECT_EQ(body().trimmed(), QString("By %MPDATE {\\rtf1 x} on 03/05/2024 [] case 24-17"));
}
