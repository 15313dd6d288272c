// The case window's printing: its placeholders, the print command with its built-in
// printouts and template list, the receipt, and the owners' labels and letters of a
// date range.
#include "casefixture.h"

#include "common/services.h"
#include "documents/Editor.h"
#include "documents/LabelFrm.h"
#include "documents/NotepadFrm.h"
#include "documents/PrintFrm.h"
#include "documents/RichTextBox.h"
#include "documents/merge.h"
#include "documents/receipt.h"
#include "support/labelsheets.h"
#include "support/pdfprinter.h"

#include <QApplication>
#include <algorithm>
#include <cmath>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>

using namespace casetest;
using namespace testsupport;

namespace {
// Creates the folder as well. A failed assertion here leaves only this helper, not the calling
// test.
void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).path());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

// Wraps text in a minimal RTF document at 10 points (fs counts half points). The text goes in
// unescaped, so it must not hold braces or backslashes.
QByteArray rtfOf(const QString& text) {
  return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0\\fs20 " + text.toUtf8() + "\\par}";
}

}  // namespace

class CasePrint : public CaseFixture {
 protected:
  void SetUp() override {
    CaseFixture::SetUp();
    // A fixed clock makes the date and time placeholders predictable.
    setFixedClock(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 0)));
  }
  // The document windows are unloaded before the base class unloads the case window whose records
  // filled them.
  void TearDown() override {
    if (NotepadFrm::exists()) NotepadFrm::unload();
    Editor::unload();
    receipt::unload();
    CaseFixture::TearDown();
  }
  // The marker keeps a preview that was never made apart from one that is empty. Trimming drops
  // the paragraph end the template leaves.
  QString merged() const {
    return Editor::exists() ? Editor::existing()->RichTextBox1->text().trimmed() : QString("<no preview>");
  }
  // Writes the list the print dialog reads: a count on the first line, then a title line and a
  // file line for each template.
  QString templateList(const QStringList& lines) {
    TempFolders::writeLines(formsFolder + "/0custom.txt", lines);
    return formsFolder + "/0custom.txt";
  }
};

// Each placeholder is filled into a box of its own and compared as text. The first case has most
// of its fields set, the second has no file date, which shows what the date forms do with Null.
TEST_F(CasePrint, PlugVarsFillsTheCaseCodesAndEveryFormOfTheMappedFields) {
  addCase("24-17", {{"PBFILEDATE", "2024-03-11"},
                    {"PBCOST", 1234.5},
                    {"PBWATER", "Well"},
                    {"PBSTATUS", "P"},
                    {"PBPROJDESC", "Deck %PBCASE"},
                    {"SEC", "12"},
                    {"BLK", "3"},
                    {"LOT", "4"}});
  addCase("24-18");  // without a file date
  ZPermits* w = open();
  letterhead = "{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0\\b Town Planning Board\\b0\\par}";
  workPath = "THE HEADING";
  // Splits the address at its comma: the street goes to %ad, and the rest, Town NY 12345, to %zp.
  SplitAddress("Ann Lee", "1 Main St, Town NY 12345");
  // With the page number at 0, the ## placeholder prints 1.
  pageNumber = 0;
  const auto fill = [&](const QString& text) {
    RichTextBox box;
    box.setText(text);
    w->PlugVars(&box);
    return box.text();
  };
  // Pairs of typed and filled text. %PBWATERDIST stays as typed because no such field is mapped,
  // and its shorter namesake %PBWATER must not eat into it. The stored status P comes out as
  // Pending, and %pbcase is found in lower case.
  const struct {
    const char* typed;
    const char* filled;
  } cases[] = {{"##", "1"},
               {"%dl", "March 05, 2024"},
               {"%ds", "03-05-2024"},
               {"%tm", "14:30:00"},
               {"%sh", "THE HEADING"},
               {"%nm|%ad|%zp", "Ann Lee|1 Main St|Town NY 12345"},
               {"%proj %stat", "24-17 Pending"},
               {"%pbcase", "24-17"},
               {"%$PBCOST", "$1,234.50"},
               {"%@PBFILEDATE", "11th day of March, 2024"},
               {"%PBFILEDATE", "03/11/2024"},
               {"%PBWATER %PBWATERDIST", "Well %PBWATERDIST"},
               {"%PBPROJDESC", "Deck %PBCASE"}};
  for (const auto& c : cases) EXPECT_EQ(fill(c.typed), c.filled) << c.typed;
  // Only the section at the front is compared, plus the fact that something was filled in, so the
  // rest of the key's format is left open.
  EXPECT_EQ(fill("%sbl").left(2), "12");
  EXPECT_NE(fill("%sbl"), "%sbl");
  // PlugVars leaves the report record set pointing at the window's own records.
  EXPECT_EQ(reportRecordset, &w->datPrimaryRS);
  // The letterhead keeps its formatting.
  RichTextBox box;
  box.setText("%mh");
  w->PlugVars(&box);
  EXPECT_EQ(box.text().trimmed(), "Town Planning Board");
  // The letterhead is RTF, so its bold must survive the insertion. Weight 700 is how Qt writes
  // bold in HTML.
  EXPECT_TRUE(box.document()->toHtml().contains("font-weight:700")) << box.document()->toHtml().toStdString();

  w->IMoveNext_Click();
  ASSERT_EQ(text(w, 1), "24-18");
  // With a Null date the plain, $ and & forms all come out empty.
  EXPECT_EQ(fill("[%PBFILEDATE|%$PBFILEDATE|%&PBFILEDATE]"), "[||]");
  // The @ form differs: without a file date it spells out the current date, here the fixed 5 March
  // 2024.
  EXPECT_EQ(fill("%@PBFILEDATE"), "5th day of March, 2024");
}

// With no record at all, known placeholders are still removed and not left standing in the text.
TEST_F(CasePrint, PlugVarsOnAnEmptyTableFillsEmptyTexts) {
  ZPermits* w = open();
  RichTextBox box;
  box.setText("[%PBCASE|%sbl|%$PBCOST]");
  w->PlugVars(&box);
  EXPECT_EQ(box.text(), "[||]");
}

TEST_F(CasePrint, ThePrintDialogOffersTheBuiltInsAndTheTemplateList) {
  addCase("24-17");
  ZPermits* w = open();
  // Twenty title and file pairs, more than the dialog takes.
  QStringList lines20 = {"20"};
  for (int i = 1; i <= 20; ++i) lines20 << QString("Letter %1").arg(i) << QString("l%1.rtf").arg(i);
  // The number offered includes the two built-ins. Twenty templates give 15, so 13 of them are
  // taken. A count that is no number gives none, and a count of 3 with one whole pair and a lone
  // title gives one.
  const struct {
    QStringList list;
    int offered;
  } cases[] = {{{}, 2},
               {{"2", "Approval Letter", "appr.rtf", "Denial Letter", "den.rtf"}, 4},
               {lines20, 15},
               {{"abc", "Approval Letter", "appr.rtf"}, 2},
               {{"3", "Approval Letter", "appr.rtf", "Denial Letter"}, 3}};
  for (const auto& c : cases) {
    // The file is removed in each round, so the first row tests a missing list and not one left
    // over.
    QFile::remove(formsFolder + "/0custom.txt");
    if (!c.list.isEmpty()) templateList(c.list);
    QStringList offered;
    // The empty choice cancels the dialog once its entries are recorded, so no preview may follow.
    answerPrintDialog({}, &offered);
    w->doprint_Click();
    EXPECT_EQ(offered.size(), c.offered) << c.list.join("|").toStdString();
    EXPECT_EQ(offered.mid(0, 2), QStringList({"Application Detail", "Label for Mailing"}));
    EXPECT_TRUE(dialogAnswer);
    EXPECT_FALSE(Editor::exists());
  }
}

TEST_F(CasePrint, AChoiceMergesItsTemplateTheLaterOfEqualTitlesAndBeforeTheBuiltIns) {
  addCase("24-17", {{"PBPROJNAME", "Barn"}});
  ZPermits* w = open();
  writeFile(formsFolder + "/first.rtf", rtfOf("First %PBPROJNAME"));
  writeFile(formsFolder + "/second.rtf", rtfOf("Second %PBPROJNAME"));
  writeFile(formsFolder + "/label.rtf", rtfOf("Label letter %PBCASE"));
  // Two entries share a title, and the second one's file must win. The third repeats a built-in's
  // name in lower case and must win over it. File names are given relative to the forms folder.
  templateList({"3", "Site Letter", "first.rtf", "Site Letter", "second.rtf", "label for mailing", "label.rtf"});
  QStringList offered;
  answerPrintDialog("Site Letter", &offered);
  w->iPrint->click();
  EXPECT_EQ(merged(), "Second Barn");
  // Unloading the preview keeps merged() from reading the text of the previous choice.
  Editor::unload();
  answerPrintDialog("Label for Mailing", &offered);
  // The button, the menu action and the direct handler call are each used once in this test, as
  // all three lead to the same dialog.
  w->doprint->trigger();
  EXPECT_EQ(merged(), "Label letter 24-17");
  Editor::unload();
  // A name that would leave the forms folder is refused where the path is made.
  templateList({"1", "Escape", "../x.rtf"});
  // The file really is there, so the message below comes from the refusal and not from a missing
  // file.
  writeFile(formsFolder + "/../x.rtf", rtfOf("outside"));
  boxes.clear();
  answerPrintDialog("Escape", &offered);
  w->doprint_Click();
  EXPECT_NE(merged(), "outside");
  ASSERT_FALSE(boxes.calls().empty());
  EXPECT_EQ(boxes.calls().back().title, " Error Loading");
  // Text that names nothing prints nothing.
  Editor::unload();
  answerPrintDialog("Something else", &offered);
  w->doprint_Click();
  EXPECT_FALSE(Editor::exists());
}

// Takes the application detail through its four courses: shown read-only, opened in the notepad
// first, filled from a damaged template, and refused when the template is missing.
TEST_F(CasePrint, ApplicationDetailChoiceShowsTheDetailAndKeepsTheCaseToReturnTo) {
  addCase("24-17", {{"PBPROJNAME", "Barn"}, {"PBCONTACTNAME1", "Cy Contact"}, {"PBCONTACTADDR1", "2 Elm St, Town NY"}});
  ZPermits* w = open();
  writeFile(formsFolder + "/pbappd.rtf", rtfOf("%PBCASE %PBPROJNAME / %nm / %ad / %zp"));
  QStringList offered;
  // Typing the beginning in lower case is enough to choose Application Detail.
  answerPrintDialog("app", &offered);
  w->doprint_Click();
  EXPECT_EQ(hopCase, "24-17");
  // The contact's name and address fill the addressee placeholders, and the address is split at
  // its comma again.
  EXPECT_EQ(merged(), "24-17 Barn / Cy Contact / 2 Elm St / Town NY");
  EXPECT_TRUE(Editor::existing()->RichTextBox1->isReadOnly());
  EXPECT_FALSE(Editor::existing()->isModal());

  // Edited first: the notepad opens tmp.rtf of the private temporary folder.
  Editor::unload();
  editBeforePrint = true;
  ASSERT_TRUE(w->PrintApplicationDetail(1));
  EXPECT_EQ(workPath, TempFolderPath() + "tmp.rtf");
  EXPECT_TRUE(TempFolders::readAll(workPath).contains("Cy Contact"));
  // The switch is global, so it is turned back before the calls below, which expect the preview
  // and not the notepad.
  editBeforePrint = false;

  // A cut-off template is used as far as it goes, and the clerk is told.
  writeFile(formsFolder + "/pbappd.rtf", "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 Case %PBCASE\\par Owner");
  boxes.clear();
  // The call still returns true, because the part before the break can be printed.
  ASSERT_TRUE(w->PrintApplicationDetail(1));
  EXPECT_TRUE(merged().startsWith("Case 24-17"));
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].title, " Error Loading");
  Editor::unload();

  // A missing detail template says so and shows nothing.
  QFile::remove(formsFolder + "/pbappd.rtf");
  boxes.clear();
  EXPECT_FALSE(w->PrintApplicationDetail(1));
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_TRUE(boxes.calls()[0].text.contains("pbappd.rtf"));
  // An Editor object may remain, but it must not be on the screen.
  EXPECT_FALSE(Editor::exists() && Editor::existing()->isVisible());
  EXPECT_EQ(text(w, 1), "24-17");
}

// Two dialogs follow each other, first the print choice and then the label position, so both
// answers are set up before the one click.
TEST_F(CasePrint, MailingLabelPrintsTheOwnerIntoTheChosenCell) {
  addCase("24-17", {{"PBOWNRNAME1", "Olga Owner"}, {"PBOWNRADDR1", "9 Oak Rd, Hilltown NY 12000"}});
  ZPermits* w = open();
  installShippedLabels();
  PdfPrinter printer(folders.path("out"));
  QStringList offered;
  answerPrintDialog("Label for Mailing", &offered);
  answerLabelDialog("3", "2");
  w->doprint_Click();
  ASSERT_EQ(printer.files().size(), 1);
  const QString text = pdfText(printer.last());
  // This also guards the loop below, which would check nothing if the name were not on the page.
  EXPECT_TRUE(text.contains("Olga Owner")) << text.toStdString();
  EXPECT_TRUE(text.contains("9 Oak Rd"));
  EXPECT_TRUE(text.contains("Hilltown NY 12000"));
  // In the third column of the second row: right of the page's middle.
  for (const PdfWord& word : pdfWords(printer.last()))
    if (word.text == "Olga") {
      // Positions are in points: a Letter page is 612 wide, so 306 is its middle, and 72 is one
      // inch down from the top.
      EXPECT_GT(word.xMin, 612 / 2);
      EXPECT_GT(word.yMin, 72);
    }
  EXPECT_FALSE(labelListMode);

  // A cancelled label dialog prints nothing.
  answerPrintDialog("Label for Mailing", &offered);
  onNextModalOf("LabelFrm", [](QWidget* d) {
    QMetaObject::invokeMethod(static_cast<LabelFrm*>(d)->Command2, "click", Qt::QueuedConnection);
  });
  w->doprint_Click();
  // The count is still 1, so the cancelled run added no file.
  EXPECT_EQ(printer.files().size(), 1);
}

TEST_F(CasePrint, ReceiptCarriesTheApplicantAndTheCase) {
  addCase("24-17", {{"PBAPPNAME1", "Al Applicant"}, {"PBAPPADDR1", "5 Pine St, Town NY"}, {"PBCONTACTEMAIL", "12"}});
  ZPermits* w = open();
  w->printreceipt->trigger();
  ASSERT_TRUE(receipt::exists());
  receipt* r = receipt::existing();
  EXPECT_TRUE(r->isVisible());
  // The receipt is not modal, so the trigger returns at once and the test can read its fields.
  EXPECT_FALSE(r->isModal());
  EXPECT_EQ(r->Text1->text(), "Al Applicant");
  EXPECT_EQ(r->Text2->text(), "5 Pine St, Town NY");
  EXPECT_EQ(r->Text3->text(), "");
  EXPECT_EQ(r->Text4->text(), "PLANNING BOARD CASE # 24-17");
  EXPECT_EQ(r->Text7->text(), "24-17");
  // Making the receipt also splits the address for the addressee globals, while Text2 keeps it
  // whole.
  EXPECT_EQ(addresseeStreet, "5 Pine St");
}

// One window prints labels, then letters, then meets an empty range. After each run it must show
// the same case as before.
TEST_F(CasePrint, LabelsAndLettersForTheCasesOfARange) {
  // Cases without a status are the ones printed (Null or empty); a decided, cancelled or
  // voided case is passed over.
  const char* const decided[] = {"V", "A", "D", "C", "P"};
  // Cases 1 to 31 are to be printed, the odd ones with an empty status and the even ones with
  // Null. Cases 32 to 36 take the five codes in turn, so case 32 gets V and case 36 gets P.
  for (int i = 1; i <= 36; ++i) {
    // The remainder keeps all dates in March: case 27 falls on the 28th, and case 28 starts over
    // on the 1st.
    QVariantMap fields = {{"PBFILEDATE", QDate(2024, 3, 1).addDays(i % 28).toString(Qt::ISODate)},
                          {"PBOWNRNAME1", QString("Owner %1").arg(i)},
                          {"PBOWNRADDR1", "1 Road, Town"}};
    if (i > 31) fields["PBSTATUS"] = decided[i - 32];
    else if (i % 2) fields["PBSTATUS"] = "";
    addCase(QString("24-%1").arg(i), fields);
  }
  addCase("23-1", {{"PBFILEDATE", "2023-03-05"}, {"PBOWNRNAME1", "Too early"}});
  ZPermits* w = open();
  // Moves off the first record, so a run that failed to return to the shown case would be noticed.
  w->IMoveLast_Click();
  const QString shown = text(w, 1);
  const int countBefore = int(w->recordCount);
  PdfPrinter printer(folders.path("out"));
  // Three across and ten down make 30 labels a sheet, so 31 labels need a second sheet.
  labelsAcross = 3;
  labelsDown = 10;
  labelHeight = 1;
  labelWidth = 2.63f;
  labelTopOffset = 0.5f;
  labelLeftOffset = 0.2f;
  labelColumnGap = 0.125f;
  labelTemplate = "lab.rtf";
  // Both limits are exclusive, so 29 February still lets in the cases of 1 March.
  w->Pass1->setText("2/29/2024");
  w->Pass2->setText("4/1/2030");
  labelMode = true;
  int mode = 81;
  // The mode is passed by reference and comes back as 1.
  w->labexpexpired(mode);
  EXPECT_EQ(mode, 1);
  ASSERT_EQ(printer.files().size(), 1);
  EXPECT_EQ(pdfPages(printer.last()), 2);
  const QString labels = pdfText(printer.last());
  EXPECT_TRUE(labels.contains("Owner 31"));
  for (const char* passedOver : {"Owner 32", "Owner 33", "Owner 34", "Owner 35", "Owner 36", "Too early"})
    EXPECT_FALSE(labels.contains(passedOver)) << passedOver;
  // The 31st label takes the first cell (column 1, row 1) of the second sheet.
  QList<testsupport::PdfWord> owners;
  for (const testsupport::PdfWord& word : testsupport::pdfWords(printer.last()))
    if (word.text == "Owner") owners << word;
  // The word Owner stands once on each label, so counting it counts the labels.
  ASSERT_EQ(owners.size(), 31);
  // Finds the topmost word on a page, and the leftmost among words whose heights differ by no more
  // than 1. The huge starting values let the first word found replace them.
  const auto firstOnPage = [&owners](int page) {
    testsupport::PdfWord first;
    first.yMin = first.xMin = 1e9;
    for (const testsupport::PdfWord& w : owners)
      if (w.page == page && (w.yMin < first.yMin - 1 || (std::abs(w.yMin - first.yMin) <= 1 && w.xMin < first.xMin)))
        first = w;
    return first;
  };
  EXPECT_EQ(std::count_if(owners.begin(), owners.end(), [](const auto& w) { return w.page == 2; }), 1);
  const testsupport::PdfWord cell1 = firstOnPage(1), cell31 = firstOnPage(2);
  // Equal positions on both sheets show that the second starts over at the first cell.
  EXPECT_NEAR(cell31.xMin, cell1.xMin, 0.5);
  EXPECT_NEAR(cell31.yMin, cell1.yMin, 0.5);
  EXPECT_TRUE(labelListMode);
  EXPECT_EQ(text(w, 1), shown);
  // The labels run over their own range of cases, and the window's record count must come out of
  // it unchanged.
  EXPECT_EQ(int(w->recordCount), countBefore);

  // Letters: one printout, a page a case.
  writeFile(formsFolder + "/notice.rtf", rtfOf("Dear %nm, case %PBCASE"));
  labelTemplate = "notice.rtf";
  // With labelMode off, the same call prints the template as letters.
  labelMode = false;
  mode = 1;
  w->labexpexpired(mode);
  ASSERT_EQ(printer.files().size(), 2);
  EXPECT_EQ(pdfPages(printer.last()), 31);
  EXPECT_TRUE(pdfText(printer.last()).contains("Dear Owner 7, case 24-7"));
  EXPECT_EQ(text(w, 1), shown);

  // An empty range says so and changes nothing.
  w->Pass1->setText("1/1/2001");
  w->Pass2->setText("1/2/2001");
  boxes.clear();
  w->labexpexpired(mode);
  EXPECT_TRUE(dialogAnswer);
  // Only one box is expected, and the file count below stays at 2.
  EXPECT_EQ(boxes.texts(), QStringList({"No records meet the criteria."}));
  EXPECT_EQ(boxes.calls()[0].title, " Record(s) not Found");
  EXPECT_EQ(printer.files().size(), 2);
  EXPECT_EQ(text(w, 1), shown);
}

// The preview's own print button offers the letters and labels that belong to the status report,
// and the letters are printed for the range still standing in Pass1 and Pass2.
TEST_F(CasePrint, ThePreviewsLetterChoiceAfterTheStatusReportPrintsTheOwnersLetters) {
  for (int i = 1; i <= 4; ++i)
    addCase(QString("24-%1").arg(i), {{"PBFILEDATE", QDate(2024, 3, i).toString(Qt::ISODate)},
                                      {"PBSTATUS", i == 4 ? QVariant("A") : QVariant()},
                                      {"PBOWNRNAME1", QString("Owner %1").arg(i)},
                                      {"PBOWNRADDR1", "1 Road, Town"}});
  testsupport::installShippedForms({"zexpired.rtf"});
  ZPermits* w = open();
  PdfPrinter printer(folders.path("out"));
  w->Pass1->setText("2/29/2024");
  w->Pass2->setText("3/31/2024");
  // The report's preview, printed after the dashboard became the active window again.
  printMode = 81;
  Editor* preview = Editor::fresh();
  preview->show();
  // The case window is not the active form here, so the preview must reach its records some other
  // way.
  activeFormCode = kDashboard;
  QStringList offered;
  answerPrintDialog("Letters for Expired Zoning Permits", &offered);
  preview->iPrint->click();
  EXPECT_EQ(offered,
            QStringList({"Current report", "Letters for Expired Zoning Permits", "Labels for Expired Zoning Permits"}));
  ASSERT_EQ(printer.files().size(), 1);
  // One page for each of the three cases without a status.
  EXPECT_EQ(pdfPages(printer.last()), 3);
  const QString letters = pdfText(printer.last());
  EXPECT_TRUE(letters.contains("Dear Owner 2:")) << letters.toStdString();
  EXPECT_TRUE(letters.contains("Planning Board case 24-3")) << letters.toStdString();
  EXPECT_FALSE(letters.contains("Owner 4")) << letters.toStdString();  // approved: no letter
}
