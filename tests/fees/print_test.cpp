// What the fees and bonds windows print: the listings, the print command's choices and
// template list, the placeholders, the receipt, the mailing label and the fee reports.
#include "feesfixture.h"

#include "common/services.h"
#include "dialogs/MonthSelect.h"
#include "documents/Editor.h"
#include "documents/LabelFrm.h"
#include "documents/NotepadFrm.h"
#include "documents/PrintFrm.h"
#include "documents/RichTextBox.h"
#include "documents/merge.h"
#include "documents/placeholders.h"
#include "documents/ReplaceToken.h"
#include "documents/receipt.h"
#include "support/labelsheets.h"
#include "support/pdfprinter.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QRegularExpression>

using namespace feestest;
using casetest::answerPrintDialog;
using namespace testsupport;

namespace {
// Runs the printing commands of the fees and bonds windows and reads the result back as text from
// the preview in Editor, the notepad, the receipt window or a PDF. A test adds rows, opens the
// window and arranges the answers to the modal dialogs before the command that raises them; other
// tests call PrintRecordReport() or PrintFeeReport() and need no print dialog. Expected lines
// include their blanks, since the reports form columns with them. lines() cuts any trailing "\r"
// so that whole lines can be compared. Where an older preview could pass for the new one, Editor
// is unloaded in between.
QStringList lines(const QString& text) {
  QStringList l = text.split('\n');
  for (QString& s : l)
    while (s.endsWith('\r')) s.chop(1);
  return l;
}
}  // namespace

class FeePrint : public FeesFixture {
 protected:
  void SetUp() override {
    FeesFixture::SetUp();
    // The report of receivables prints this day in its title, as 11-12-2008.
    setFixedClock(QDateTime(QDate(2008, 11, 12), QTime(9, 0, 0)));
    // Installed anew for each test, because some of the tests overwrite or remove these templates.
    testsupport::installShippedForms({"feeshead.rtf", "bondshead.rtf", "feesd.rtf", "bondd.rtf"});
  }
  void TearDown() override {
    Editor::unload();
    receipt::unload();
    FeesFixture::TearDown();
  }
  // Without an Editor this returns a marker text, so a print that failed shows up in a comparison
  // instead of as a crash.
  static QString preview() {
    return Editor::exists() ? Editor::existing()->RichTextBox1->toPlainText() : QString("<no preview>");
  }
  // Two ordinary fees and a voided one. The first two make 250.00 + 1,234.50 = 1,484.50 charged,
  // 1,250.00 paid and 234.50 due; counting the voided 99.00 would change the first and the last
  // sum. All three have paid month 3 and year 24, by which the monthly reports select.
  void threeFees() {
    addCase("24-17");
    addFee("24-17", {{"PBFFILEDATE", "2024-03-05"},
                     {"PBFPAYDESC", "Application fee"},
                     {"PBFPAIDDATE", "2024-03-06"},
                     {"PBFAMOUNT", 250},
                     {"PBFPAID", 250},
                     {"PBFBALDUE", 0},
                     {"PBFPAIDMM", 3},
                     {"PBFPAIDYY", 24}});
    addFee("24-17", {{"PBFFILEDATE", "2024-03-05"},
                     {"PBFPAYDESC", "Engineering review escrow"},
                     {"PBFPAIDDATE", "2024-03-06"},
                     {"PBFAMOUNT", 1234.5},
                     {"PBFPAID", 1000},
                     {"PBFBALDUE", 234.5},
                     {"PBFPAIDMM", 3},
                     {"PBFPAIDYY", 24}});
    addFee("24-17", {{"PBFFILEDATE", "2024-03-07"},
                     {"PBFPAYDESC", "Voided fee"},
                     {"PBFAMOUNT", 99},
                     {"PBFPAID", 0},
                     {"PBFBALDUE", 99},
                     {"PBFSTATUS", "V"},
                     {"PBFPAIDMM", 3},
                     {"PBFPAIDYY", 24}});
  }
};

TEST_F(FeePrint, FeeListingLinesTotalsAndTitle) {
  threeFees();
  feesfrm* w = openFees();
  // Off the first row, so that a listing which left the window on another record would be noticed
  // below.
  w->IMoveLast_Click();
  const QString shownBefore = text(w, 1);
  QStringList offered;
  answerPrintDialog("Listing of Fees", &offered);
  w->doprint_Click();
  // Only the first four choices are compared, as these are built in; further ones come from the
  // template list.
  EXPECT_EQ(offered.mid(0, 4), QStringList({"Listing of Fees", "Receipt", "Billing Letter", "Label for Mailing"}));
  EXPECT_EQ(hopCase, "24-17");
  const QStringList l = lines(preview());
  EXPECT_TRUE(l.contains("FEES FOR PROJECT 24-17()")) << preview().toStdString();
  const qsizetype first =
      l.indexOf("03/05/2024 Application fee      03/06/2024         $250.00        $250.00           $.00");
  ASSERT_GE(first, 0) << preview().toStdString();
  EXPECT_FALSE(preview().contains("Voided fee"));
  // first is the line of the application fee and first + 1 that of the second fee. The voided fee
  // prints no line, so the blank line and the totals follow at first + 2.
  EXPECT_EQ(l.mid(first + 2, 4),
            QStringList({"", "TOTAL FEES:  $1,484.50", "TOTAL PAID:  $1,250.00", "*TOTAL DUE:    $234.50"}));
  testsupport::screenshot(Editor::existing(), "fees_listing_preview");
  // The window keeps its rows and its row.
  EXPECT_EQ(text(w, 1), shownBefore);
  // The voided fee is left off the listing but remains one of the window's three records.
  EXPECT_EQ(w->recordCount, 3);
}

TEST_F(FeePrint, ListingThroughTheNotepad) {
  threeFees();
  feesfrm* w = openFees();
  // "Allow view /edit before printing" ticked in the print dialog.
  onNextModalOf("PrintFrm", [](QWidget* d) {
    auto* dialog = static_cast<PrintFrm*>(d);
    dialog->Check1->setChecked(true);
    dialog->Combo2->setEditText("Listing of Fees");
    // Queued, so that the click arrives after this handler has returned and the dialog runs its
    // own event loop.
    QMetaObject::invokeMethod(dialog->iPrint, "click", Qt::QueuedConnection);
  });
  w->doprint_Click();
  // The ticked box leaves its mark in this variable after the dialog has gone; without the reset,
  // later prints would open the notepad too.
  editBeforePrint = false;
  EXPECT_FALSE(Editor::exists() && Editor::existing()->isVisible());
  ASSERT_TRUE(NotepadFrm::exists());
  EXPECT_EQ(currentDocName, TempFolderPath() + "tmp.rtf");
  const QStringList l = lines(NotepadFrm::existing()->RichTextBox1->toPlainText());
  EXPECT_TRUE(l.contains("03/05/2024 Application fee      03/06/2024         $250.00        $250.00           $.00"))
      << l.join("\n").toStdString();
  EXPECT_TRUE(l.contains("*TOTAL DUE:    $234.50"));
  EXPECT_FALSE(l.join("\n").contains("Voided fee"));
  // TearDown of FeePrint unloads Editor and receipt but not the notepad, so that is done here.
  NotepadFrm::unload();
}

TEST_F(FeePrint, ListingEdgeCases) {
  addCase("24-17");
  addFee("24-17", {{"PBFPAYDESC", "Big one"}, {"PBFAMOUNT", 60000.55}, {"PBFPAID", 0}, {"PBFBALDUE", 60000.55}});
  addFee("24-17", {{"PBFPAYDESC", "Big two"}, {"PBFAMOUNT", 50000.26}, {"PBFPAID", 0}, {"PBFBALDUE", 50000.26}});
  addFee("24-17", {{"PBFPAYDESC", "No amount"}});
  feesfrm* w = openFees();
  ASSERT_TRUE(w->PrintRecordReport(1));
  // 60,000.55 + 50,000.26 = 110,000.81; the fee with a Null amount adds nothing to the sum.
  EXPECT_TRUE(preview().contains("TOTAL FEES: $110,000.81")) << preview().toStdString();
  // A Null amount prints "--" unpadded.
  EXPECT_TRUE(preview().contains(QString("No amount").leftJustified(21) + QString(11, ' ') + "------\n"));
}

TEST_F(FeePrint, EmptyCaseUnderAMissingHeading) {
  addCase("24-18");
  QFile::remove(formsFolder + "/feeshead.rtf");
  feesfrm* w = openFees();
  ASSERT_TRUE(w->PrintRecordReport(1));
  const QStringList l = lines(preview());
  EXPECT_EQ(l.value(0), "FEES FOR PROJECT 24-18()");
  // A case without fees is not an error: the command succeeds and prints a notice and zero totals.
  // The monthly reports differ, as they refuse when no row matches.
  EXPECT_TRUE(l.contains("NO FEES FOUND FOR PROJECT 24-18()"));
  EXPECT_TRUE(l.contains("*TOTAL DUE:       $.00"));
  // The missing heading is told in a message; the listing is not cluttered with it.
  EXPECT_FALSE(preview().contains("feeshead.rtf")) << preview().toStdString();
  const QString told = "The heading template " + formsFolder +
                       "/feeshead.rtf is missing or cannot be read. The report is printed under a plain heading.";
  EXPECT_EQ(boxes.texts(), QStringList({told}));

  // The fee reports say the same and still run.
  addFee("24-18", {{"PBFPAYDESC", "Fee"},
                   {"PBFAMOUNT", 10},
                   {"PBFPAID", 10},
                   {"PBFBALDUE", 0},
                   {"PBFPAIDMM", 3},
                   {"PBFPAIDYY", 24}});
  Editor::unload();
  // Month, year and mode. Mode 2 takes in all projects, so the line puts the case number in
  // brackets before the description.
  ASSERT_TRUE(w->PrintFeeReport(3, "2024", 2));
  EXPECT_EQ(lines(preview()).value(0), "ALL FEES FOR MARCH 2024");
  EXPECT_TRUE(preview().contains("(24-18) Fee")) << preview().toStdString();
  // Each report gives the message once: the first came from the listing, the second from this one.
  EXPECT_EQ(boxes.texts().size(), 2);
  EXPECT_EQ(boxes.texts().value(1), told);
}

TEST_F(FeePrint, BondListing) {
  addCase("24-17");
  addBond("24-17", {{"BFILEDATE", "2024-05-01"}, {"BPAYDESC", "Performance bond"}, {"BAMOUNT", 500}, {"BPAID", 0}});
  addBond("24-17", {{"BFILEDATE", "2024-06-01"}, {"BPAYDESC", "Release of bond"}, {"BAMOUNT", 300}, {"BPAID", 300}});
  bondsfrm* b = openBonds();
  QStringList offered;
  answerPrintDialog("Listing of Bonds", &offered);
  b->doprint_Click();
  EXPECT_EQ(offered, QStringList({"Listing of Bonds", "Detail of Bond"}));
  const QStringList l = lines(preview());
  EXPECT_TRUE(l.contains("05/01/2024  Performance bond                            $500.00               "))
      << preview().toStdString();
  // A bond with a BPAID amount counts as paid out, whatever BAMOUNT holds. This one stores 300 in
  // both fields but is shown only under the paid column, and TOTAL BONDS stays at 500.00 instead
  // of 800.00.
  EXPECT_TRUE(l.contains("06/01/2024  Release of bond                                            $300.00"));
  EXPECT_TRUE(l.contains("   TOTAL BONDS:         $500.00"));
  EXPECT_TRUE(l.contains("TOTAL PAID-OUT:         $300.00"));
}

TEST_F(FeePrint, ColumnsHoldTheLargestAmounts) {
  // The largest amount a fee takes, owed and refunded, under the heading both fee
  // reports share: every amount whole, a blank before it, under its heading's end, and
  // the line within 88 characters (A4 and Letter at 9 points).
  addCase("24-17");
  // A description of 35 characters is longer than its column, so the check below sees whether it
  // is cut before it runs into the paid date.
  addFee("24-17", {{"PBFFILEDATE", "2024-03-05"},
                   {"PBFPAYDESC", QString(35, 'D')},
                   {"PBFPAIDDATE", "2024-03-06"},
                   {"PBFAMOUNT", 9999999.99},
                   {"PBFPAID", 0},
                   {"PBFBALDUE", 9999999.99},
                   {"PBFPAIDMM", 3},
                   {"PBFPAIDYY", 24}});
  addFee("24-17", {{"PBFFILEDATE", "2024-03-05"},
                   {"PBFPAYDESC", "Refund"},
                   {"PBFPAIDDATE", "2024-03-06"},
                   {"PBFAMOUNT", -9999999.99},
                   {"PBFPAID", -9999999.99},
                   {"PBFBALDUE", -9999999.99},
                   {"PBFPAIDMM", 3},
                   {"PBFPAIDYY", 24}});
  feesfrm* w = openFees();
  // Checks one report, whichever command made it. ASSERT_GE leaves only the lambda when it fails,
  // and the test then goes on with the next report.
  const auto check = [](const QString& report) {
    const QStringList l = lines(report);
    const qsizetype head = l.indexOf(QRegularExpression("^ENTERED .*DUE$"));
    ASSERT_GE(head, 0) << report.toStdString();
    const QString heading = l[head];
    // The right edges of the three amount columns, taken from the heading: where the word starts
    // plus its length with the blank before it, 8 for " CHARGED" and 5 for " PAID". The last
    // "PAID" is taken because the word may also stand over the paid date. The final column ends
    // with the heading itself.
    const QList<qsizetype> ends = {heading.indexOf(" CHARGED") + 8, heading.lastIndexOf(" PAID") + 5, heading.size()};
    int rows = 0;
    for (const QString& line : l) {
      if (!line.startsWith("03/05/2024")) continue;
      ++rows;
      EXPECT_LE(line.size(), 88) << line.toStdString();
      // Counted back from the right edge of the first amount: 15 characters of amount, then 11 for
      // the paid date and the blank after it, then the character before the date. With an edge at
      // 58 the date starts at 32 and the blank is at 31.
      EXPECT_EQ(line.mid(ends[0] - 15 - 11 - 1, 1), " ")
          << line.toStdString();  // the description cut before the paid date
      for (int i = 0; i < 3; ++i) {
        // The longest amount, "-$9,999,999.99", has 14 characters, so a slice of 15 must still
        // begin with a blank. Anything else there means that two columns have run together.
        const QString amount = line.mid(ends[i] - 15, 15);
        EXPECT_TRUE(amount.startsWith(' ')) << line.toStdString();
        EXPECT_TRUE(amount.trimmed() == "$9,999,999.99" || amount.trimmed() == "-$9,999,999.99" ||
                    amount.trimmed() == "$.00")
            << line.toStdString();
      }
    }
    // Without this count the loop would pass just as well on a report that has no fee lines.
    EXPECT_EQ(rows, 2) << report.toStdString();
  };
  QStringList offered;
  answerPrintDialog("Listing of Fees", &offered);
  w->doprint_Click();
  check(preview());
  for (int mode : {1, 2}) {
    Editor::unload();
    ASSERT_TRUE(w->PrintFeeReport(3, "2024", mode));
    check(preview());
  }
}

TEST_F(FeePrint, PrintCommandDispatch) {
  threeFees();
  feesfrm* w = openFees();
  // The list file holds a count, then two lines for each entry: the caption and the file name,
  // which may be empty.
  const auto writeList = [](const QStringList& l) { TempFolders::writeLines(formsFolder + "/3custom.txt", l); };
  // A copy of the billing letter's template under another name, so the words "Our records show" in
  // the preview tell that it was used.
  QFile::copy(formsFolder + "/feesd.rtf", formsFolder + "/own.rtf");
  // A caption equal to a built-in, in any case, merges its template; the later of two wins.
  writeList({"3", "receipt", "missing.rtf", "RECEIPT", "own.rtf", "Label special", ""});
  QStringList offered;
  answerPrintDialog("Receipt", &offered);
  w->doprint_Click();
  // Captions are offered as the file has them, even when they differ from each other or from a
  // built-in only in case.
  EXPECT_EQ(offered, QStringList({"Listing of Fees", "Receipt", "Billing Letter", "Label for Mailing", "receipt",
                                  "RECEIPT", "Label special"}));
  EXPECT_FALSE(receipt::exists() && receipt::existing()->isVisible());
  EXPECT_TRUE(preview().contains("Our records show")) << preview().toStdString();
  // No message appears, so missing.rtf of the earlier "receipt" entry was not tried.
  EXPECT_TRUE(boxes.texts().isEmpty());

  // An entry without a file runs the built-in its caption's first letters name.
  bool labelAsked = false;
  answerPrintDialog("Label special", &offered);
  // Two dialogs come up in turn, the print dialog and then the one for the label, so both answers
  // are in place before the command starts.
  onNextModalOf("LabelFrm", [&labelAsked](QWidget* d) {
    labelAsked = true;
    QMetaObject::invokeMethod(static_cast<LabelFrm*>(d)->Command2, "click", Qt::QueuedConnection);
  });
  w->doprint_Click();
  EXPECT_TRUE(labelAsked);

  // The dialog's room: 14 entries offer 11; a count of 20 with 3 pairs offers 3.
  for (const auto& [list, expected] :
       std::vector<std::pair<QStringList, int>>{{[] {
                                                   QStringList l{"14"};
                                                   for (int i = 1; i <= 14; ++i)
                                                     l << QString("Letter %1").arg(i) << "own.rtf";
                                                   return l;
                                                 }(),
                                                 11},
                                                {{"20", "A", "own.rtf", "B", "own.rtf", "C", "own.rtf"}, 3},
                                                {{"0", "A", "own.rtf"}, 0},
                                                {{"many", "A", "own.rtf"}, 0}}) {
    // The number offered is the smallest of the count, the pairs present and 11. So 14 gives 11,
    // 20 with three pairs gives 3, and 0 or a count that is no number gives none; the four
    // built-in choices always come on top.
    writeList(list);
    offered.clear();
    answerPrintDialog("Listing of Fees", &offered);
    w->doprint_Click();
    EXPECT_EQ(offered.size(), 4 + expected) << list.first().toStdString();
  }
}

TEST_F(FeePrint, PlugVarsOfAFee) {
  addCase("24-17", {{"SEC", "12"}, {"BLK", "3"}, {"LOT", "4"}});
  addFee("24-17", {{"PBFPAYDESC", "see %PBFPAYDESC"},
                   {"PBFAMOUNT", 1234.5},
                   {"PBFPAID", 250},
                   {"PBFPAIDMM", 3},
                   {"PBFPAIDYY", 24},
                   {"TSTAMP", "2024-03-07T10:11:12"},
                   {"PBFAPPNAME1", "John Doe"},
                   {"PBFAPPADDR1", "12 Main St, Springfield 12345"}});
  feesfrm* w = openFees();
  // Fills the placeholders of a loose text box through the window's own PlugVars(), so single
  // tokens can be checked without a template or a preview.
  const auto fill = [&](const QString& tokens) {
    RichTextBox box;
    box.setText(tokens);
    w->PlugVars(&box);
    return box.text();
  };
  // %nm, %ad and %zp come from the latest SplitAddress() call, not from the window, so it has to
  // run before the fill. The address is split at its comma.
  SplitAddress(text(w, 6), text(w, 7));
  EXPECT_EQ(fill("%nm|%ad|%zp"), "John Doe|12 Main St|Springfield 12345");
  // Without a comma there is no second part, and %zp is filled with a marker text instead of being
  // left empty.
  SplitAddress("John Doe", "12 Main St");
  EXPECT_EQ(fill("%ad|%zp"), "12 Main St|<no city state zip>");
  // %PBFPAID is the beginning of both other names. If it were filled first, the result would read
  // "250MM|250YY|250".
  EXPECT_EQ(fill("%PBFPAIDMM|%PBFPAIDYY|%PBFPAID"), "3|24|250");
  EXPECT_EQ(fill("%TSTAMP"), "03/07/2024");
  // The "$" after the percent sign asks for the money format; without it the bare number is filled
  // in, as with the 250 above.
  EXPECT_EQ(fill("%$PBFAMOUNT"), "$1,234.50");
  // The stored description contains its own placeholder. It has to come out as it is, since
  // filling it again would never end.
  EXPECT_EQ(fill("%PBFPAYDESC"), "see %PBFPAYDESC");
  EXPECT_EQ(fill("%sbl"), "12-3-4");
  // The fees stay with their case while the case window moves on to another parcel.
  addCase("24-18", {{"SEC", "99"}, {"SUD", "1"}, {"BLK", "8"}, {"LOT", "7"}, {"SUB", "2"}});
  // The case window is read again so that it knows the new case, and is then moved to it.
  ZPermits::existing()->RequeryRecords();
  ZPermits::existing()->IMoveLast_Click();
  ASSERT_EQ(ZPermits::existing()->getdata("PBCASE").trimmed(), "24-18");
  // Case 24-18 has other parcel numbers, so an unchanged 12-3-4 shows that the parcel is that of
  // the fee's own case.
  EXPECT_EQ(fill("%sbl"), "12-3-4");
  EXPECT_EQ(fill("%proj"), "24-17");
  // The billing letter fills no placeholder of the case window (whose row may be another
  // case's while this window is adding): only the window's own.
  QFile letter(formsFolder + "/feesd.rtf");
  ASSERT_TRUE(letter.open(QIODevice::WriteOnly | QIODevice::Truncate));
  letter.write("{\\rtf1\\ansi Parcel %sbl, %caseonly.\\par}");
  letter.close();
  // The case window's registered function is kept so that it can be put back after the print; the
  // registration would otherwise outlast the test.
  const PlugVarsFn caseFill = RegisteredPlugVars(kCaseWindow);
  RegisterPlugVars(kCaseWindow,
                   [](RichTextBox* box) { ReplaceToken("%caseonly", "filled by the case window", 1, box); });
  QStringList offered;
  answerPrintDialog("Billing Letter", &offered);
  w->doprint_Click();
  RegisterPlugVars(kCaseWindow, caseFill);
  // %caseonly is still in the letter, so the case window's function did not run, while %sbl has
  // been filled by the fees window.
  EXPECT_TRUE(preview().contains("%caseonly")) << preview().toStdString();
  EXPECT_FALSE(preview().contains("%sbl")) << preview().toStdString();
}

TEST_F(FeePrint, ReceiptFromTheBoxes) {
  addCase("24-17");
  addFee("24-17", {{"PBFPAYDESC", "Application fee"}, {"PBFAMOUNT", 25.5}, {"PBFPAID", 25.5}});
  feesfrm* w = openFees();
  type(w, 6, "Ann Lee");
  type(w, 7, "1 Main St, Town NY 12345");
  type(w, 5, "1234");
  for (const auto& [typed, expected] : std::vector<std::pair<QString, QString>>{{"25.5", "25.50"},
                                                                                {"1000", "1000.00"},
                                                                                {"$1,250.00", "1250.00"},
                                                                                {"123456.78", "123456.78"},
                                                                                {"$9,999,999.99", "9999999.99"}}) {
    // Typed but not saved: the stored amount stays 25.5, and the receipt has to follow the box.
    type(w, 3, typed);
    w->printreceipt->trigger();
    receipt* r = receipt::existing();
    ASSERT_TRUE(r);
    // The dollar sign and the commas are dropped and two decimals are written: "1000" becomes
    // "1000.00" and "$1,250.00" becomes "1250.00".
    EXPECT_EQ(r->Text3->text(), expected) << typed.toStdString();
    EXPECT_EQ(r->Text1->text(), "Ann Lee");
    EXPECT_EQ(r->Text2->text(), "1 Main St, Town NY 12345");
    EXPECT_EQ(r->Text4->text(), "Application fee");
    // The case number followed directly by the text of box 5: "24-17" and "1234".
    EXPECT_EQ(r->Text7->text(), "24-171234");
    EXPECT_EQ(r->Text5->text(), "1");
    receipt::unload();
  }
}

TEST_F(FeePrint, MailingLabelUsesTheStoredParty) {
  addCase("24-17");
  addFee("24-17", {{"PBFPAYDESC", "Fee"}, {"PBFAPPNAME1", "Olga Owner"}, {"PBFAPPADDR1", "9 Oak Rd, Hilltown NY"}});
  feesfrm* w = openFees();
  // Typed but not saved. Unlike the receipt, the label must ignore the box and use the name stored
  // with the fee.
  type(w, 6, "Typed Name");
  installShippedLabels();
  PdfPrinter printer(folders.path("out"));
  QStringList offered;
  answerPrintDialog("Label for Mailing", &offered);
  answerLabelDialog("3", "2");
  w->doprint_Click();
  ASSERT_EQ(printer.files().size(), 1);
  const QString pdf = pdfText(printer.last());
  EXPECT_TRUE(pdf.contains("Olga Owner")) << pdf.toStdString();
  EXPECT_FALSE(pdf.contains("Typed Name"));
  for (const PdfWord& word : pdfWords(printer.last()))
    if (word.text == "Olga") {
      // Positions are in points. Half of the 612-point page width is 306, so the answers "3" and
      // "2" must put the label in the right half, and more than an inch (72 points) down.
      EXPECT_GT(word.xMin, 612 / 2);
      EXPECT_GT(word.yMin, 72);
    }
}

TEST_F(FeePrint, FeeReports) {
  threeFees();
  addCase("24-18");
  // Paid 20 on a fee of 10 leaves a balance of -10. It lowers the receivables of all projects to
  // 234.50 - 10.00 = 224.50.
  addFee("24-18", {{"PBFFILEDATE", "2024-03-05"},
                   {"PBFPAYDESC", "Other case fee"},
                   {"PBFAMOUNT", 10},
                   {"PBFPAID", 20},
                   {"PBFBALDUE", -10},
                   {"PBFPAIDMM", 4},
                   {"PBFPAIDYY", 24}});
  addFee("24-18", {{"PBFPAYDESC", "Old fee"},
                   {"PBFAMOUNT", 5},
                   {"PBFPAID", 5},
                   {"PBFBALDUE", 0},
                   {"PBFPAIDMM", 3},
                   {"PBFPAIDYY", 30}});
  feesfrm* w = openFees();
  w->IMoveLast_Click();
  const QString shownBefore = text(w, 1);
  struct Case {
    // 13 takes the whole year, and the title then has two blanks where the month's name would be.
    // For 2024 that makes 3 fees: two of 24-17 paid in March and one of 24-18 paid in April.
    int month;
    // Rows store two digits, so "2030" and "30" find the same fee. Only the title differs: "30" is
    // written out as 1930, whereas "24" becomes 2024.
    QString year;
    // 1 is the window's own case and 2 all projects, both for the given month and year. 3 lists
    // the receivables of all projects, where fees with nothing due, such as the application fee,
    // are left out.
    int mode;
    QString title;
    QStringList present, absent;
  };
  const Case cases[] = {
      {13, "2024", 2, "ALL FEES FOR  2024", {"(24-18) Other case f ", "TOTAL = 3"}, {"Old fee", "Voided fee"}},
      {13, "24", 2, "ALL FEES FOR  2024", {"TOTAL = 3"}, {}},
      {3, "2024", 1, "FEES FOR PROJECT 24-17()", {"TOTAL = 2", "03/05/2024 Application fee"}, {"Other case"}},
      {3,
       "2024",
       2,
       "ALL FEES FOR MARCH 2024",
       {"03/05/2024 (24-17) Engineering  03/06/2024       $1,234.50      $1,000.00        $234.50"},
       {"Other case"}},
      {3, "2030", 2, "ALL FEES FOR MARCH 2030", {"(24-18) Old fee"}, {}},
      {3, "30", 2, "ALL FEES FOR MARCH 1930", {"(24-18) Old fee"}, {}},
      {0,
       "",
       3,
       "ALL PROJECTS RECEIVABLES AS OF 11-12-2008",
       {"(24-18) Other case f ", "*TOTAL DUE:    $224.50"},
       {"TOTAL FEES", "TOTAL =", "Application fee"}},
  };
  for (const Case& c : cases) {
    Editor::unload();
    ASSERT_TRUE(w->PrintFeeReport(c.month, c.year, c.mode)) << c.title.toStdString();
    const QString report = preview();
    EXPECT_TRUE(lines(report).contains(c.title)) << report.toStdString();
    for (const QString& p : c.present)
      EXPECT_TRUE(report.contains(p)) << c.title.toStdString() << " " << p.toStdString();
    for (const QString& a : c.absent)
      EXPECT_FALSE(report.contains(a)) << c.title.toStdString() << " " << a.toStdString();
    if (c.mode == 3) testsupport::screenshot(Editor::existing(), "fees_receivables_preview");
  }
  // Only voided rows: the count and the totals are zero.
  ASSERT_TRUE(fees->execute("UPDATE PBFEES SET PBFSTATUS = 'V'"));
  // Voided rows still match month and year, so the report is printed, with a count of zero. Only
  // when no row matches at all, as with month 5 below, is there a message and no preview.
  ASSERT_TRUE(w->PrintFeeReport(3, "24", 1));
  EXPECT_TRUE(preview().contains("TOTAL = 0\nTOTAL FEES:       $.00")) << preview().toStdString();
  // This makes the voided fee an ordinary one as well; the checks that follow do not look at
  // totals.
  ASSERT_TRUE(fees->execute("UPDATE PBFEES SET PBFSTATUS = 'A'"));

  // No rows: the message, no preview.
  Editor::unload();
  EXPECT_FALSE(w->PrintFeeReport(5, "2024", 2));
  EXPECT_EQ(boxes.texts(), QStringList({"No records meet the criteria."}));
  EXPECT_FALSE(Editor::exists());

  // After the reports the window shows its own case's rows, and a Reread shows them too.
  EXPECT_EQ(text(w, 1), shownBefore);
  // The reports over all projects also read fees of 24-18, and the window must still hold just the
  // three of 24-17.
  EXPECT_EQ(w->recordCount, 3);
  w->RequeryRecords();
  EXPECT_EQ(w->recordCount, 3);
  for (int row = 0; row < w->listModel->rowCount(); ++row) EXPECT_FALSE(line(w, row).join(" ").contains("Other case"));
}

TEST_F(FeePrint, ReportsMenuRunsThroughTheMonthPicker) {
  threeFees();
  feesfrm* w = openFees();
  QStringList names;
  for (QAction* a : w->options->actions())
    if (a->isVisible() && !a->isSeparator()) names << a->text();
  EXPECT_EQ(names, QStringList({"Fees by Month", "Fees by Month (All Projects)", "Report of Receivables..",
                                "Receivables (All Projects)"}));
  onNextModalOf("MonthSelect", [](QWidget* d) {
    auto* m = static_cast<MonthSelect*>(d);
    m->Combo1->setCurrentIndex(2);  // March
    m->Text1->setText("2024");
    QMetaObject::invokeMethod(m->Command1, "click", Qt::QueuedConnection);
  });
  // The action is picked by its object name, as the captions were checked above. The title "ALL
  // FEES" tells that it ran the report over all projects.
  for (QAction* a : w->options->actions())
    if (a->objectName() == "monthlyAllnumber") a->trigger();
  EXPECT_TRUE(lines(preview()).contains("ALL FEES FOR MARCH 2024")) << preview().toStdString();
}

TEST_F(FeePrint, BillingLetterAndBondDetail) {
  addCase("24-17");
  // The description is made of characters with a meaning in RTF. It has to reach the letter as
  // plain text, braces and backslash included, and not be read as markup.
  addFee("24-17", {{"PBFPAYDESC", "{\\rtf1 x}"}, {"PBFAMOUNT", 1234.5}, {"PBFPAID", 1000}, {"PBFBALDUE", 234.5}});
  addBond("24-17", {{"BPAYDESC", "Performance bond"}, {"BAMOUNT", 500}, {"BPAID", 0}});
  feesfrm* w = openFees();
  type(w, 6, "Zoë Ångström");
  type(w, 7, "12 Main St, Springfield 12345");
  QStringList offered;
  answerPrintDialog("Billing Letter", &offered);
  w->doprint_Click();
  EXPECT_EQ(hopCase, "24-17");
  const QString letter = preview();
  for (const char* part : {"Zoë Ångström", "12 Main St", "Springfield 12345", "{\\rtf1 x}", "$234.50"})
    EXPECT_TRUE(letter.contains(QString::fromUtf8(part))) << part << "\n" << letter.toStdString();
  feesfrm::unload();
  Editor::unload();

  // A detail template that is missing, or is not RTF: the user is told, nothing is shown.
  QFile plain(formsFolder + "/feesd.rtf");
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly | QIODevice::Truncate));
  // This file can be read but has no RTF header, while the one for bonds is removed. Both cases
  // end in the same message.
  plain.write("Dear %nm, you owe %$PBFBALDUE.");
  plain.close();
  QFile::remove(formsFolder + "/bondd.rtf");
  const auto refused = [&](FeeBondForm* form, const QString& choice, const QString& file) {
    // Earlier messages are dropped, so the comparison sees only what this print reports.
    boxes.clear();
    answerPrintDialog(choice, &offered);
    form->doprint_Click();
    EXPECT_FALSE(Editor::exists() && Editor::existing()->isVisible()) << file.toStdString();
    EXPECT_EQ(boxes.texts(),
              QStringList({"The form file " + formsFolder + "/" + file + " cannot be located or is not an RTF file."}));
    // Stops here if there is no message, since front() of an empty list is undefined.
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls().front().title, " Error Loading");
    Editor::unload();
  };
  refused(openFees(), "Billing Letter", "feesd.rtf");
  feesfrm::unload();
  refused(openBonds(), "Detail of Bond", "bondd.rtf");
}

// A clerk enters a fee while the case window is moved to another case: the case window
// is held while the fees or bonds window is open, and a letter printed from the fee all
// the same (the case window moved by a way around the hold) carries its own case's
// number, project, address, parcel and contact, never the shown case's.
TEST_F(FeePrint, AFeeLetterTakesEveryCaseValueFromTheFeesOwnCase) {
  // Installed on top of the templates from SetUp: the list file is what adds "Fee Letter" to the
  // choices of the print dialog.
  testsupport::installShippedForms({"feeletter.rtf", "3custom.txt"});
  addCase("24-17", {{"PBPROJNAME", "Maple Court"},
                    {"PBLOCN1", "12 Maple Rd"},
                    {"SEC", "12"},
                    {"BLK", "3"},
                    {"LOT", "4"},
                    {"PBCONTACTNAME1", "Ann Lee"},
                    {"PBCONTACTADDR1", "1 Elm St, Town NY 12345"}});
  addCase("24-18", {{"PBPROJNAME", "Oak Plaza"},
                    {"PBLOCN1", "99 Oak Ave"},
                    {"SEC", "99"},
                    {"BLK", "8"},
                    {"LOT", "7"},
                    {"PBCONTACTNAME1", "Bob Roe"},
                    {"PBCONTACTADDR1", "2 Pine St, City NY 54321"}});
  feesfrm* w = openFees();
  ZPermits* cw = ZPermits::existing();
  for (const char* held : {"SSTab1", "Frame3", "Frame17", "Label25", "Image1"})
    EXPECT_FALSE(cw->findChild<QWidget*>(held)->isEnabled()) << held;
  w->INew_Click();
  type(w, 1, "Application fee");
  type(w, 2, "250");
  // The handler is called directly, which works although the controls checked above are disabled.
  cw->IMoveLast_Click();
  ASSERT_EQ(cw->getdata("PBCASE").trimmed(), "24-18");
  w->Form_Activate();  // a fee being entered keeps its case
  w->IAdd_Click();
  ASSERT_EQ(feeValue("PBFCASE"), "24-17");
  ASSERT_EQ(w->windowCase(), "24-17");
  // On a desktop the fee window is activated again (and follows the case window) only
  // after the print dialog's choice has been printed; offscreen at once, so it is kept
  // from following here.
  currentCase = "24-17";

  QStringList offered;
  answerPrintDialog("Fee Letter", &offered);
  w->doprint_Click();
  const QString letter = preview();
  for (const char* own :
       {"case 24-17, Maple Court", "Ann Lee", "1 Elm St", "Town NY 12345", "at 12 Maple Rd (tax map 12-3-4)",
        "Application fee", "$250.00", "quoting the case number 24-17."})
    EXPECT_TRUE(letter.contains(own)) << own << "\n" << letter.toStdString();
  // Each of these pieces occurs only in the data of 24-18, the case the other window now shows, so
  // a single hit means that a value was taken from there.
  for (const char* shown : {"24-18", "Oak", "Bob", "Pine", "99-8-7"})
    EXPECT_FALSE(letter.contains(shown)) << shown << "\n" << letter.toStdString();
  Editor::unload();

  // The billing letter of the fee names its own case as well.
  QFile detail(formsFolder + "/feesd.rtf");
  ASSERT_TRUE(detail.open(QIODevice::WriteOnly | QIODevice::Truncate));
  detail.write("{\\rtf1\\ansi Case %proj, parcel %sbl.\\par}");
  detail.close();
  answerPrintDialog("Billing Letter", &offered);
  w->doprint_Click();
  // The case window is still on 24-18, so number and parcel can only come from the case of the
  // fee.
  EXPECT_TRUE(preview().contains("Case 24-17, parcel 12-3-4.")) << preview().toStdString();
}
