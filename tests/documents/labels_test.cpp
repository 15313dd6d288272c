// The label run on label sheets, the label sheet dialog and memo forms.

#include "documents/Editor.h"
#include "documents/LabelFrm.h"
#include "documents/cPrint.h"
#include "documents/merge.h"
#include "documents/query.h"
#include "controls/TulnXPButton.h"
#include "common/mainfrm.h"
#include "fixture.h"
#include "support/labelsheets.h"
#include "support/pdfprinter.h"

#include <QDir>
#include <QListWidget>
#include <QLineEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <gtest/gtest.h>
#include <limits>

using namespace testsupport;

namespace {
// Fills the globals that hold the sheet's geometry, which the label run reads and the dialog's
// Print button overwrites, so a test calls this before it prints. Sizes, offsets and the gap are
// in inches; the tests multiply by 72 to compare them with PDF points. Height comes before width.
// The row gap is fixed at 0, so rows lie exactly one label height apart, and the sums for a cell's
// top rely on that.
void setSheet(int across, int down, float height, float width, float top, float left, float gap) {
  labelsAcross = across;
  labelsDown = down;
  labelHeight = height;
  labelWidth = width;
  labelTopOffset = top;
  labelLeftOffset = left;
  labelColumnGap = gap;
  labelRowGap = 0;
}

// Prints into a temporary folder and reads the result back as PDF words. `folders` has to stay
// declared before `printer`: members are built in the order of declaration, and the printer's
// output path comes from it.
struct LabelRun : ::testing::Test {
  TempFolders folders{false};
  MsgBoxScript boxes;
  PdfPrinter printer{folders.path("out")};
  void SetUp() override {
    QDir().mkpath(programFolder + "/labels");
    QFile lab(programFolder + "/labels/lab.rtf");
    ASSERT_TRUE(lab.open(QIODevice::WriteOnly));
    // The template holds a single token at 10 pt (\fs counts half points), so a printed label is
    // one word that names its own cell.
    lab.write("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 %nm\\par}");
    lab.close();
    labelTemplate = "lab.rtf";
    // The start cell is a global that outlives a test, and one test below moves it to row 2,
    // column 3.
    labelStartRow = labelStartColumn = 1;
  }
  void TearDown() override { Editor::unload(); }
  // Labels "R<row>C<col>" for `count` labels from the start cell on.
  bool run(int count) {
    // The callback only sets the addressee; the run itself fills "%nm" in the template from it,
    // which is why `body` goes unused.
    return query::PrintLabels(count, [&](int i, RichTextBox* body) {
      // Cells are counted from 0 along the rows. Three across with the start at row 2, column 3
      // gives (2 - 1) * 3 + 3 - 1 = 5 for the first label, and 5 / 3 + 1 and 5 % 3 + 1 turn that
      // back into "R2C3".
      const int cell = (labelStartRow - 1) * labelsAcross + labelStartColumn - 1 + i;
      // Numbering starts again on a new sheet: on 3 x 10 from the first cell, label 30 becomes
      // cell 0, "R1C1".
      const int onSheet = cell % (labelsAcross * labelsDown);
      SplitAddress(QString("R%1C%2").arg(onSheet / labelsAcross + 1).arg(onSheet % labelsAcross + 1), "");
      Q_UNUSED(body);
    });
  }
};
}  // namespace

// A full sheet has to fit on one page, with each word lying in the cell that its text names. The
// order in which the PDF lists the words therefore doesn't matter.
TEST_F(LabelRun, SheetsAgainstTheirGeometry) {
  const struct {
    int across, down;
    float height, width, top, left, gap;
  } sheets[] = {{3, 10, 1, 2.63f, 0.6f, 0.2f, 0.125f}, {2, 7, 1.33f, 4, 0.84f, 0.16f, 0.19f}};
  for (const auto& s : sheets) {
    // Tells the sheets apart in a failure: 310 for 3 x 10, 207 for 2 x 7.
    SCOPED_TRACE(s.across * 100 + s.down);
    setSheet(s.across, s.down, s.height, s.width, s.top, s.left, s.gap);
    const int full = s.across * s.down;
    ASSERT_TRUE(run(full));
    const QString pdf = printer.last();
    EXPECT_EQ(pdfPages(pdf), 1);
    const QList<PdfWord> words = pdfWords(pdf);
    ASSERT_EQ(words.size(), full);
    double ascent = -1;
    for (const PdfWord& w : words) {
      int row = 0, col = 0;
      // The expected position is worked out from the word itself, so a word broken over two lines
      // or cut short fails here first.
      ASSERT_EQ(sscanf(w.text.toLatin1().constData(), "R%dC%d", &row, &col), 2) << w.text.toStdString();
      // Column 3 of the first sheet starts at (0.2 + 2 * 2.755) * 72 = 411.12 points.
      const double cellX = (s.left + (col - 1) * (s.width + s.gap)) * 72;
      const double cellY = (s.top + (row - 1) * s.height) * 72;
      EXPECT_NEAR(w.xMin, cellX, 1.0) << w.text.toStdString();
      // A negative value means that no distance from cell top to glyph top is held yet. Once one
      // is, later words must match it to 0.05 points, so an error that grows from row to row shows
      // even when it is small.
      if (ascent < 0) ascent = w.yMin - cellY;
      EXPECT_NEAR(w.yMin - cellY, ascent, 0.05) << w.text.toStdString();
    }
    EXPECT_GE(ascent, -0.01);  // the glyph's top on the cell's, to the layout's rounding
    EXPECT_LT(ascent, 4);
  }
}

// Thirty labels fill the sheet exactly and must not leave a blank second page; the thirty-first
// opens it.
TEST_F(LabelRun, NewSheetOnlyWhenAnotherLabelFollowsAndTheStartCell) {
  setSheet(3, 10, 1, 2.63f, 0.6f, 0.2f, 0.125f);
  ASSERT_TRUE(run(30));
  EXPECT_EQ(pdfPages(printer.last()), 1);
  ASSERT_TRUE(run(31));
  EXPECT_EQ(pdfPages(printer.last()), 2);
  const QList<PdfWord> two = pdfWords(printer.last());
  ASSERT_EQ(two.size(), 31);
  // The last word is taken to be the last label, which goes back to the first cell of the new
  // page.
  EXPECT_EQ(two.last().page, 2);
  EXPECT_EQ(two.last().text, "R1C1");
  EXPECT_NEAR(two.last().xMin, 0.2 * 72, 1.0);

  labelStartRow = 2;
  labelStartColumn = 3;
  // One label from row 2, column 3 must leave the cells before it empty, hence the single word.
  ASSERT_TRUE(run(1));
  const QList<PdfWord> one = pdfWords(printer.last());
  ASSERT_EQ(one.size(), 1);
  // 2.755 is the distance between columns, width 2.63 plus gap 0.125.
  EXPECT_NEAR(one[0].xMin, (0.2 + 2 * 2.755) * 72, 1.0);
  // The second row's top is at 1.6 in, or 115.2 points, and the glyph may start up to 4 points
  // below it, as in the geometry test.
  EXPECT_GT(one[0].yMin, (0.6 + 1) * 72 - 0.01);
  EXPECT_LT(one[0].yMin, (0.6 + 1) * 72 + 4);
}

TEST_F(LabelRun, LongLineStaysInItsCell) {
  setSheet(3, 10, 1, 2.63f, 0.6f, 0.2f, 0.125f);
  ASSERT_TRUE(query::PrintLabels(2, [](int i, RichTextBox*) {
    // Forty repeats make 200 characters, far more than a cell 2.63 in wide takes on one line. The
    // text may wrap or be cut, but must not leave the cell.
    SplitAddress(i == 0 ? QString("Long ").repeated(40) : QString("Next"), "");
  }));
  // The bounds are those of the first cell, 203.76 and 115.2 points.
  const double cellRight = (0.2 + 2.63) * 72, cellBottom = (0.6 + 1) * 72;
  for (const PdfWord& w : pdfWords(printer.last())) {
    // The second label starts at 2.955 in, beyond the first cell's right edge, so these bounds
    // don't apply to it.
    if (w.text == "Next") continue;
    EXPECT_LE(w.xMax, cellRight + 0.5);
    EXPECT_LE(w.yMax, cellBottom + 0.5);
  }
}

// Each sheet breaks one measure and keeps the others usable: width, count across, height, an
// infinite width, a negative gap. The run must refuse with a single message, not one for each of
// the three labels.
TEST_F(LabelRun, ASheetBeyondThePaperPrintsNothing) {
  const struct {
    int across, down;
    float height, width, gap;
  } sheets[] = {{3, 10, 1, 1e9f, 0.125f},
                {1000000000, 10, 1, 2.63f, 0},
                {3, 10, 1e30f, 2.63f, 0},
                {3, 10, 1, std::numeric_limits<float>::infinity(), 0},
                {3, 10, 1, 2.63f, -1}};
  for (const auto& s : sheets) {
    SCOPED_TRACE(s.width);
    setSheet(s.across, s.down, s.height, s.width, 0.6f, 0.2f, s.gap);
    boxes.clear();
    // Only the difference matters, so the check doesn't depend on what the printer has already
    // written.
    const int before = int(printer.files().size());
    EXPECT_FALSE(run(3));
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_TRUE(boxes.calls()[0].text.startsWith("The labels cannot be printed: "));
    EXPECT_EQ(int(printer.files().size()), before);
    EXPECT_FALSE(cPrint::JobOpen());
  }
}

// The steps build on each other: the text loaded by one is what the next expects to find kept,
// replaced or printed, so they can't be reordered freely.
TEST_F(LabelRun, MemoForms) {
  RichTextBox* body = Editor::instance()->RichTextBox1;
  // SetUp wrote this file; with it gone, "lab.rtf" has to come from the built-in label.
  QFile::remove(programFolder + "/labels/lab.rtf");
  // The built-in label: split tokens that the merge fills, Arial 10 pt.
  labelTemplate = "lab.rtf";
  ASSERT_TRUE(query::DoMemoForm());
  EXPECT_TRUE(boxes.calls().empty());
  EXPECT_EQ(body->document()->begin().charFormat().fontPointSize(), 10.0);
  // The addressee must be split before the fill, which reads the name, street and city that
  // SplitAddress leaves behind.
  SplitAddress("Jane Roe", "1 Elm St, Town NY");
  FillLetterPlaceholders(body);
  EXPECT_EQ(body->text(), "Jane Roe\n1 Elm St\nTown NY\n\n");

  const struct {
    const char* name;
    const char* message;  // after the program folder; "" for none
  } missing[] = {{"LAB2.RTF", "/labels/LAB2.RTF"},
                 {"Lab.rtf", "/labels/Lab.rtf"},
                 {"expired.rtf", "/forms/expired.rtf"}};
  for (const auto& m : missing) {
    SCOPED_TRACE(m.name);
    boxes.clear();
    // The old text shows that a failed load empties the box, so an earlier form can't be printed
    // by mistake.
    body->setText("old");
    labelTemplate = m.name;
    EXPECT_FALSE(query::DoMemoForm());
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, "Unable to locate " + programFolder + m.message + ". Unable to print.");
    EXPECT_EQ(body->text(), "");
  }
  // The program folder's forms, not the data side's.
  QDir().mkpath(formsFolder);
  // Both folders get a file of the same name with different text, so the text loaded tells which
  // one was read.
  TempFolders::writeLines(formsFolder + "/expired.rtf", {"{\\rtf1 data side\\par}"});
  TempFolders::writeLines(programFolder + "/forms/expired.rtf", {"{\\rtf1 program side\\par}"});
  labelTemplate = "expired.rtf";
  ASSERT_TRUE(query::DoMemoForm());
  EXPECT_EQ(body->text(), "program side\n");
  // An empty name loads nothing and says nothing.
  boxes.clear();
  labelTemplate = "";
  EXPECT_TRUE(query::DoMemoForm());
  EXPECT_EQ(body->text(), "program side\n");
  EXPECT_TRUE(boxes.calls().empty());
  // "roster" prints the page body once.
  const int jobs = printer.files().size();
  labelTemplate = "roster";
  // Nothing is loaded for this name: the page printed is the text still in the box from the step
  // before.
  EXPECT_TRUE(query::DoMemoForm());
  EXPECT_EQ(printer.files().size(), jobs + 1);
  EXPECT_TRUE(pdfText(printer.last()).contains("program side"));

  // A missing template stops the run before anything is printed.
  labelTemplate = "LAB2.RTF";
  boxes.clear();
  // The empty callback is never reached, because the missing template ends the run first.
  EXPECT_FALSE(query::PrintLabels(3, {}));
  EXPECT_EQ(boxes.calls().size(), 1u);
  EXPECT_FALSE(cPrint::JobOpen());
}

// ---------------------------------------------------------------------------------
// The label sheet dialog
// ---------------------------------------------------------------------------------
namespace {
// Starts without a labels folder, so a test that writes no catalogue sees the default sheet.
struct LabelDialog : ::testing::Test {
  TempFolders folders{false};
  MsgBoxScript boxes;
  void TearDown() override { LabelFrm::unload(); }
  LabelFrm* open() {
    // Unloading first makes the new window read the files as they are now. Use the returned
    // pointer in place of one from an earlier call.
    LabelFrm::unload();
    LabelFrm* f = LabelFrm::instance();
    f->show();
    return f;
  }
  // The first line is the number of sheets, followed by two lines for each: the title and the name
  // of its definition file.
  void writeCatalogue(const QStringList& lines) {
    QDir().mkpath(programFolder + "/labels");
    TempFolders::writeLines(programFolder + "/labels/catalog.txt", lines);
  }
  QStringList entries(LabelFrm* f) {
    QStringList out;
    for (int i = 0; i < f->List1->count(); ++i) out << f->List1->item(i)->text();
    return out;
  }
};
}  // namespace

TEST_F(LabelDialog, NoLabelsFolder) {
  LabelFrm* f = open();
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].text, "Label definition file not found. A default label will be created.");
  EXPECT_EQ(boxes.calls()[0].style, vb::vbOKOnly);
  EXPECT_EQ(entries(f), QStringList{"Avery® 5160"});
  // The sizes read height x width, so "1 x 2.63" is a label 1 in high.
  EXPECT_EQ(f->Text5->toPlainText(), "Avery® 5160\n3 across,10 down,1 x 2.63");
  EXPECT_EQ(f->Text4->text(), "0.6");
  EXPECT_EQ(f->Text3->text(), "0.2");
  screenshot(f, "LabelFrm");
}

TEST_F(LabelDialog, Catalogues) {
  QStringList twelve{"12"};
  for (int i = 1; i <= 12; ++i) twelve << QString("Sheet %1").arg(i) << QString("s%1.txt").arg(i);
  // The list stops at ten sheets without a message. A count that is no number or is negative takes
  // nothing, and one beyond the file's end takes what is there, "Second" even without its file
  // name; these cases add the default sheet and give a message. "1.5" rounds to 2.
  const struct {
    QStringList lines;
    QStringList expected;
    bool message;
  } cases[] = {
      {twelve,
       {"Sheet 1", "Sheet 2", "Sheet 3", "Sheet 4", "Sheet 5", "Sheet 6", "Sheet 7", "Sheet 8", "Sheet 9", "Sheet 10"},
       false},
      {{"2", "First", "f.txt", "Second"}, {"First", "Second", "Avery® 5160"}, true},
      {{"abc", "First", "f.txt"}, {"Avery® 5160"}, true},
      {{"-3", "First", "f.txt"}, {"Avery® 5160"}, true},
      {{"1e9", "First", "f.txt"}, {"First", "Avery® 5160"}, true},
      {{"1.5", "A", "a.txt", "B", "b.txt"}, {"A", "B"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines.first().toStdString());
    boxes.clear();
    writeCatalogue(c.lines);
    EXPECT_EQ(entries(open()), c.expected);
    EXPECT_EQ(boxes.calls().size(), c.message ? 1u : 0u);
  }
}

TEST_F(LabelDialog, DefinitionFiles) {
  writeCatalogue({"1", "Mine", "mine.txt"});
  // The lines are title, picture, across, down, height, width, top offset, left offset, column gap
  // and row gap. Counts round with halves going to the even number: 2.5 gives 2, 3.5 gives 4. A
  // zero count, missing lines or words for numbers bring in the default sheet and a note under its
  // description.
  const struct {
    QStringList lines;
    const char* description;
  } cases[] = {
      {{"Small", "none", "2", "5", "2", "4", "0.5", "0.25", "0.1", "0.05"}, "Small\n2 across,5 down,2 x 4"},
      {{"Half", "none", "2.5", "3.5", "1", "2", "0.5", "0.5", "0", "0"}, "Half\n2 across,4 down,1 x 2"},
      {{"Zero", "none", "0", "5", "2", "4", "0.5", "0.25", "0", "0"},
       "Avery® 5160\n3 across,10 down,1 x 2.63\n(mine.txt is incomplete.)"},
      {{"Two", "none"}, "Avery® 5160\n3 across,10 down,1 x 2.63\n(mine.txt is incomplete.)"},
      {{"Text", "none", "x", "y", "a", "b", "c", "d", "e", "f"},
       "Avery® 5160\n3 across,10 down,1 x 2.63\n(mine.txt is incomplete.)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.description);
    TempFolders::writeLines(programFolder + "/labels/mine.txt", c.lines);
    LabelFrm* f = open();
    EXPECT_EQ(f->Text5->toPlainText(), c.description);
  }
  // A picture that cannot be read, or far too large, is drawn from the geometry.
  TempFolders::writeLines(programFolder + "/labels/mine.txt",
                          {"Small", "bad", "2", "5", "2", "4", "0.5", "0.25", "0.1", "0.05"});
  TempFolders::writeLines(programFolder + "/labels/bad.bmp", {"BM not really"});
  LabelFrm* f = open();
  // Only the picture fails; the geometry still comes from the definition.
  EXPECT_EQ(f->selectedSheet().across, 2);
  QImage shown = f->Picture1->grab().toImage();
  EXPECT_FALSE(shown.isNull());
  EXPECT_EQ(f->Picture1->size(), QSize(111, 142));
}

// Sizes no sheet of paper holds are refused with a message, and the default sheet is
// set instead; every shipped sheet fits.
TEST_F(LabelDialog, DefinitionsBeyondASheetAreRefused) {
  writeCatalogue({"1", "Mine", "mine.txt"});
  // This sheet needs 0.2 + 3 * 2.63 + 2 * 0.125 = 8.34 in of the 8.5 in width. The cases below
  // replace a single line of it.
  const QStringList fits{"Fits", "none", "3", "10", "1", "2.63", "0.6", "0.2", "0.125", "0"};
  // Some values are only slightly out: a left offset of 0.5 makes the sheet 8.64 in wide. Negative
  // offsets and gaps are refused too, although they take up less room. "1e999" counts as a size
  // that is too large, not as text.
  const struct {
    int line;  // from 0
    const char* value;
  } cases[] = {{5, "1000000000"}, {2, "1e9"}, {4, "1e30"}, {5, "1e999"}, {8, "-0.5"},
               {6, "-1"},         {3, "14"},  {7, "0.5"},  {5, "inf"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.value) + " on line " + std::to_string(c.line + 1));
    QStringList lines = fits;
    lines[c.line] = c.value;
    TempFolders::writeLines(programFolder + "/labels/mine.txt", lines);
    boxes.clear();
    LabelFrm* f = open();
    const bool refused = QString(c.value) != "inf";  // "inf" is no number: an incomplete file
    ASSERT_EQ(boxes.calls().size(), refused ? 1u : 0u);
    if (refused) {
      EXPECT_TRUE(boxes.calls()[0].text.startsWith("The label sheet mine.txt cannot be used: "))
          << boxes.calls()[0].text.toStdString();
      EXPECT_TRUE(boxes.calls()[0].text.endsWith("The labels are set for the sheet Avery® 5160 instead."));
      EXPECT_TRUE(f->Text5->toPlainText().endsWith("(mine.txt does not fit on a sheet.)"));
      // ... and the note is seen whole, not cut off below the sheet's size.
      f->Text5->document()->setTextWidth(f->Text5->viewport()->width());
      EXPECT_LE(f->Text5->document()->size().height(), f->Text5->viewport()->height());
    }
    // Print copies the selected sheet into the globals. After a refusal, and for "inf" too, that
    // has to be the whole default sheet with nothing left of the bad value.
    f->Command3->click();
    EXPECT_EQ(labelsAcross, 3);
    EXPECT_EQ(labelsDown, 10);
    EXPECT_FLOAT_EQ(labelWidth, 2.63f);
    EXPECT_FLOAT_EQ(labelHeight, 1.0f);
    EXPECT_FLOAT_EQ(labelColumnGap, 0.125f);
    EXPECT_FLOAT_EQ(labelRowGap, 0.0f);
  }
  // The message names what does not fit.
  QStringList wide = fits;
  wide[5] = "1e9";
  TempFolders::writeLines(programFolder + "/labels/mine.txt", wide);
  boxes.clear();
  open();
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].title, " Labels");
  EXPECT_TRUE(
      boxes.calls()[0].text.contains("3 across, 1e+09 in wide, with the gaps and the left offset take 3e+09 in; "
                                     "a sheet is at most 8.5 in wide."))
      << boxes.calls()[0].text.toStdString();

  // With the test's own catalogue gone, the list can only come from the shipped sheets.
  QFile::remove(programFolder + "/labels/catalog.txt");
  installShippedLabels();
  LabelFrm::unload();
  boxes.clear();
  LabelFrm* f = open();
  ASSERT_EQ(f->List1->count(), 5);
  for (int i = 0; i < f->List1->count(); ++i) {
    // Selecting a row puts that sheet's description into Text5, where the note of a refusal would
    // show.
    f->List1->setCurrentRow(i);
    EXPECT_FALSE(f->Text5->toPlainText().contains("does not fit")) << i;
  }
  EXPECT_EQ(boxes.calls().size(), 0u);
}

TEST_F(LabelDialog, ClicksKeysOffsetsAndAnswers) {
  LabelFrm* f = open();
  // Without a labels folder the grid is the default 3 x 10. A click far to the right, at 5000,
  // counts as the last column.
  const struct {
    int x, y, row, col;
  } clicks[] = {{1660, 2125, 10, 3}, {0, 0, 1, 1}, {5000, 1000, 5, 3}, {600, 300, 2, 2}};
  for (const auto& c : clicks) {
    f->pictureClick(c.x, c.y);
    EXPECT_EQ(f->Text2->text().toInt(), c.row) << c.x << "," << c.y;
    EXPECT_EQ(f->Text1->text().toInt(), c.col) << c.x << "," << c.y;
  }
  // Offsets on leaving the box.
  for (const auto& [typed, kept] : {std::pair{"0.25", "0.4"}, {"3.5", "3"}, {"3", "3"}, {"1.2.3", "1.2.3"}}) {
    // Numbers are held between 0.4 and 3; text that is no number comes back unchanged.
    QString t = typed;
    EXPECT_EQ(f->checkMargins(t), kept);
  }
  // Letters and "-" are swallowed.
  f->Text4->clear();
  f->Text4->setFocus();
  QTest::keyClicks(f->Text4, "a-1.5x");
  EXPECT_EQ(f->Text4->text(), "1.5");
  f->Text2->clear();
  // Unlike the offset box, the row box swallows the point as well.
  QTest::keyClicks(f->Text2, "b2.");
  EXPECT_EQ(f->Text2->text(), "2");

  // Cancel and the close box change nothing.
  setSheet(2, 2, 2, 2, 2, 2, 2);
  // These values differ from the default sheet's, so anything the dialog wrote on cancelling would
  // show.
  labelStartRow = 7;
  f->Command2->click();
  EXPECT_TRUE(dialogAnswer);
  EXPECT_EQ(labelsAcross, 2);
  EXPECT_EQ(labelStartRow, 7);
  // Reset so that the close box has to set it again; true means cancelled, and Print sets it to
  // false.
  dialogAnswer = false;
  f = open();
  f->close();
  EXPECT_TRUE(dialogAnswer);
  EXPECT_EQ(labelsAcross, 2);

  // Print clamps the start cell and the offsets.
  f = open();
  f->Text2->setText("99");
  f->Text1->setText("");
  f->Text4->setText("0.1");
  f->Text3->setText("7");
  // Row 99 becomes 10, the last one, and the empty column becomes 1.
  f->Command3->click();
  EXPECT_FALSE(dialogAnswer);
  EXPECT_TRUE(labelMode);
  EXPECT_EQ(labelsAcross, 3);
  EXPECT_EQ(labelStartRow, 10);
  EXPECT_EQ(labelStartColumn, 1);
  EXPECT_FLOAT_EQ(labelTopOffset, 0.4f);
  EXPECT_FLOAT_EQ(labelLeftOffset, 3.0f);
  EXPECT_EQ(f->Text4->text(), "0.4");  // corrected where it shows
  EXPECT_EQ(f->Text3->text(), "3");
}

TEST_F(LabelDialog, TheSheetsOwnOffsetsPrintAsTheDialogShowsThem) {
  LabelFrm* f = open();
  ASSERT_EQ(f->Text3->text(), "0.2");  // 30 to a sheet, three across
  const float top = f->Text4->text().toFloat();
  f->Command3->click();
  EXPECT_FLOAT_EQ(labelLeftOffset, 0.2f);
  EXPECT_FLOAT_EQ(labelTopOffset, top);
  EXPECT_EQ(f->Text3->text(), "0.2");
  // The third column then ends inside the 8.5 in sheet.
  EXPECT_LE(labelLeftOffset + 3 * labelWidth + 2 * labelColumnGap, 8.5f);
}

TEST_F(LabelDialog, ListModeFixesTheStart) {
  // Set before the dialog opens, so that it comes up with the start cell locked at 1, 1.
  labelListMode = true;
  LabelFrm* f = open();
  EXPECT_FALSE(f->Text1->isEnabled());
  EXPECT_FALSE(f->Text2->isEnabled());
  EXPECT_EQ(f->Text2->text(), "1");
  // The click is well away from the first cell and would otherwise move the start.
  f->pictureClick(1600, 2000);
  EXPECT_EQ(f->Text2->text(), "1");
  EXPECT_EQ(f->Text1->text(), "1");
}
