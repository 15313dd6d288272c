// The print command of the review, referral, maps and wetland permits windows: the list
// lines and titles, the map detail, and the wetland list printed at once.
#include "reviewfixture.h"

#include "documents/Editor.h"
#include "documents/NotepadFrm.h"
#include "documents/PrintFrm.h"
#include "documents/RichTextBox.h"
#include "support/pdfprinter.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

using namespace reviewtest;

// Supplies the shipped head templates and two helpers: print runs the print command with a chosen
// answer and returns the report text, and lines cuts off the head so that a test can compare
// single rows.
class ReviewPrinting : public ReviewFixture {
 protected:
  void SetUp() override {
    ReviewFixture::SetUp();
    testsupport::installShippedForms(
        {"revhead.rtf", "maphead.rtf", "wethead.rtf", "pbseqmap.rtf", "pbseqrad.rtf", "pbagencyad.rtf"});
    // This flag is a global that one test below turns on. It is put to false before and after each
    // test so that no test depends on what ran earlier.
    editBeforePrint = false;
  }
  // The editor and notepad windows outlive a single print, so they are unloaded here, before the
  // fixture's own clean-up.
  void TearDown() override {
    Editor::unload();
    NotepadFrm::unload();
    editBeforePrint = false;
    ReviewFixture::TearDown();
  }
  static QString print(ReviewForm* w, const QString& choice) {
    // An editor left from an earlier print would make its old text look like the new report. With
    // it gone, an editor found afterwards was created by this print, and "<nothing>" means that
    // none was.
    Editor::unload();
    QStringList offered;
    // The answer is arranged before the trigger, because the dialog comes up while the trigger is
    // still running.
    casetest::answerPrintDialog(choice, &offered);
    w->doprint->trigger();
    return Editor::exists() ? Editor::existing()->RichTextBox1->text() : QString("<nothing>");
  }
  // The lines after the head's rule.
  static QStringList lines(const QString& text) {
    // The last rule is sought, so earlier rules in the head do no harm, and 6 is the length of the
    // five dashes with the line end. For "H\n-----\nrow\n" the rule is at 2, the text from 8 is
    // "row\n" and the result is "row" and an empty string. Without a rule the whole text is split.
    const qsizetype rule = text.lastIndexOf("-----\n");
    return text.mid(rule < 0 ? 0 : rule + 6).split('\n');
  }
};

TEST_F(ReviewPrinting, ListLinesAndTitlesOfReviewsReferralsAndMaps) {
  addRow(ReviewKind::Seqra, {{"SDATE", "2024-03-05"},
                             {"STO", "DEC Region 3 permits office staff"},
                             {"SDOC", "Part 1 EAF"},
                             {"SRDATE", "2024-04-01"}});
  ReviewForm* s = openReview(ReviewKind::Seqra);
  const QString seqra = print(s, "List Reviews");
  EXPECT_TRUE(seqra.contains("REVIEWS FOR PROJECT 24-1(Mill Pond Estates)\n")) << seqra.toStdString();
  const QString line = lines(seqra).value(0);
  // Each column is followed by two blanks: 10 for the date, 29 for the addressee, 29 for the
  // document and 10 for the response date give 12 + 31 + 31 + 12 = 86. The trailing blanks count
  // too.
  EXPECT_EQ(line.size(), 86);
  EXPECT_EQ(line, "03/05/2024  DEC Region 3 permits office s  Part 1 EAF" + QString(19, ' ') + "  04/01/2024  ");
  // Columns padded with blanks line up only in a font of fixed width.
  EXPECT_EQ(Editor::existing()->RichTextBox1->document()->defaultFont().family(), "Courier New");
  testsupport::screenshot(Editor::existing(), "reviews_list");
  s->close();

  // A case without maps says so under the head.
  // (The print command is off while the list is empty; the report itself says so.)
  ReviewForm* m = openReview(ReviewKind::Maps);
  EXPECT_FALSE(m->iPrint->isEnabled());
  m->descriptor().printChoices.front().run(m);
  EXPECT_TRUE(Editor::existing()->RichTextBox1->text().contains("NO MAPS FOUND FOR PROJECT 24-1(Mill Pond Estates)\n"));

  addRow(ReviewKind::Maps, {{"MPDATE", "2024-03-05"},
                            {"MPORIGINATOR", "County engineer staff"},
                            {"MPDOC", "Subdivision plat sheet 1 of 3 final"},
                            {"MPRES", "Filed with county"}});
  // The window was opened while the case had no maps, so it must read the records again before the
  // new row shows and the print command is enabled.
  m->RequeryRecords();
  ASSERT_TRUE(m->doprint->isEnabled());
  // The same widths as in the reviews list, except that the last column holds 12 characters, which
  // leaves "Filed with c". The document name loses its end after 29.
  EXPECT_EQ(lines(print(m, "List Maps")).value(0),
            "03/05/2024  County engineer staff          Subdivision plat sheet 1 of 3  Filed with c");
  testsupport::screenshot(Editor::existing(), "maps_list");
  // The detail gives the full document name, including the "final" that the list cuts off.
  EXPECT_TRUE(print(m, "Map Detail").contains("Subdivision plat sheet 1 of 3 final"));
  testsupport::screenshot(Editor::existing(), "maps_detail");
  m->close();
}

TEST_F(ReviewPrinting, TheWetlandListIsPrintedAtOnceEvenWhenEditingWasAskedFor) {
  // The printer has to be in place before the print command runs; it collects the output as PDF
  // files, which the checks read back.
  testsupport::PdfPrinter printer(folders.path("out"));
  addRow(ReviewKind::Wetlands, {{"WDATE", "2030-06-01"},
                                {"WPERMIT", "W-2030-0001-X"},
                                {"WNOTES", "Fill of wetland edge"},
                                {"WEXPL", "Approved with conditions"}});
  // Texts of 40 equal letters show exactly where a column ends.
  addRow(
      ReviewKind::Wetlands,
      {{"WDATE", "2030-06-02"}, {"WPERMIT", "W-2030-0002"}, {"WNOTES", QString(40, 'a')}, {"WEXPL", QString(40, 'e')}});
  ReviewForm* w = openReview(ReviewKind::Wetlands);
  editBeforePrint = true;
  print(w, "List Permits");
  EXPECT_FALSE(NotepadFrm::exists());
  // An editor may exist as long as it stays hidden; what matters is that the user is not shown
  // one.
  EXPECT_FALSE(Editor::exists() && Editor::existing()->isVisible());
  if (!qEnvironmentVariableIsEmpty("VEXA_SCREENSHOTS"))
    QFile::copy(printer.last(), qEnvironmentVariable("VEXA_SCREENSHOTS") + "/wetland_list.pdf");
  // Asserted rather than expected, since the checks below read the last printed file and mean
  // nothing without it.
  ASSERT_EQ(printer.files().size(), 1) << printer.files().join(' ').toStdString();
  EXPECT_EQ(testsupport::pdfPages(printer.last()), 1);
  const QString text = testsupport::pdfText(printer.last());
  EXPECT_TRUE(text.contains("WETLAND PERMITS FOR PROJECT 24-1(Mill Pond Estates)")) << text.toStdString();
  // Runs of blanks are matched loosely, because text taken from a PDF need not keep the exact
  // padding.
  EXPECT_TRUE(text.contains(QRegularExpression("06/01/2030 +W-2030-0001-X +Fill of wetland edge +Approved with")))
      << text.toStdString();
  // Long texts are cut to their columns: 30 and 30 after the permit's 14.
  EXPECT_TRUE(text.contains(QRegularExpression("W-2030-0002 +" + QString(30, 'a') + " +" + QString(30, 'e') + "\\s")))
      << text.toStdString();
}
