// What the adjacent-owners window prints for the owners to be notified: letters, the
// listing of the surrounding parcels and mailing labels.
#include "adjfixture.h"

#include "documents/Editor.h"
#include "documents/LabelFrm.h"
#include "documents/PrintFrm.h"
#include "platform/print/layout.h"
#include "documents/RichTextBox.h"
#include "support/labelsheets.h"
#include "support/pdfprinter.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QFile>
#include <QListWidget>
#include <optional>

using namespace adjtest;
using namespace testsupport;

namespace {
// Arms the answer before the dialog exists, so call it before doprint_Click, which holds the
// caller until the dialog closes. The handler fills offered while the dialog is open, so that list
// must outlive the click.
void answerPrintDialog(const QString& choice, QStringList* offered = nullptr) {
  onNextModalOf("PrintFrm", [choice, offered](QWidget* w) {
    auto* dialog = static_cast<PrintFrm*>(w);
    if (offered)
      for (int i = 0; i < dialog->Combo2->count(); ++i) *offered << dialog->Combo2->itemText(i);
    dialog->Combo2->setEditText(choice);
    // Queued, so the click runs from the dialog's own event loop after this handler has returned,
    // not while the dialog is still being handled here.
    QMetaObject::invokeMethod(dialog->iPrint, "click", Qt::QueuedConnection);
  });
}
}  // namespace

// Each test starts with the letter form and the label sheets in place. Tests that need another
// form overwrite or add files in formsFolder afterwards.
class OwnerPrint : public AdjFixture {
 protected:
  void SetUp() override {
    AdjFixture::SetUp();
    testsupport::installShippedForms({"surrounding.rtf"});
    installShippedLabels();
  }
  // The Editor is a single shared window and a merge leaves it open. It is unloaded before the
  // base fixture goes, so the next test does not find the old text.
  void TearDown() override {
    Editor::unload();
    AdjFixture::TearDown();
  }
};

// The rows cover the ways an address can be split at its comma: "12 Main St, Springfield 12345"
// gives street and town, "7 Elm Rd" has no comma and gets the town placeholder, and an empty
// address gets both placeholders.
TEST_F(OwnerPrint, BulkLettersOneJobPerOwnerVoidedIncluded) {
  addRow("24-17", {{"AASSOC", "Zoë Ångström"}, {"AMAILING", "12 Main St, Springfield 12345"}, {"STATUS", "A"}});
  addRow("24-17", {{"AASSOC", "Иван Петров"}, {"AMAILING", "7 Elm Rd"}, {"STATUS", "A"}});
  addRow("24-17", {{"AASSOC", "No Address"}, {"STATUS", "A"}});
  addRow("24-17", {{"AASSOC", "Voided Owner"}, {"AMAILING", "3 Oak Ln, Town NY"}, {"STATUS", "V"}});
  addRow("24-17", {{"AASSOC", "Fifth Owner"}, {"AMAILING", "5 Pine St, Town NY"}, {"STATUS", "A"}});
  adjfrm* w = open("24-17");
  // The bulk run has to walk through all the rows. Starting from the last one gives a position
  // that can be checked after the run.
  w->IMoveLast_Click();
  const QString shown = text(w, 1);
  PdfPrinter printer(folders.path("out"));
  QStringList offered;
  answerPrintDialog("Bulk Letters for Mailing", &offered);
  w->doprint_Click();
  EXPECT_EQ(offered, QStringList({"List Surrounding Parcels", "Labels for Mailing", "Single Label (current record)",
                                  "Letter to Owner (current record)", "Bulk Letters for Mailing"}));
  // Fatal on a wrong count, because the loop below indexes five files. Each letter is its own
  // print job and so its own file, in row order.
  ASSERT_EQ(printer.files().size(), 5);
  const QStringList expected[] = {{"Zoë Ångström", "12 Main St", "Springfield 12345"},
                                  {"Иван Петров", "7 Elm Rd", "<no city state zip>"},
                                  {"No Address", "<no address>", "<no city state zip>"},
                                  {"Voided Owner", "3 Oak Ln", "Town NY"},
                                  {"Fifth Owner", "5 Pine St", "Town NY"}};
  for (int i = 0; i < 5; ++i) {
    const QString pdf = pdfText(printer.files()[i]);
    for (const QString& part : expected[i]) EXPECT_TRUE(pdf.contains(part)) << i << " " << part.toStdString();
  }
  EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join("|").toStdString();
  EXPECT_EQ(text(w, 1), shown);  // back on the row it was on
}

// The installed form is replaced by text that is not RTF, so the file exists and can be opened but
// is refused for its content.
TEST_F(OwnerPrint, LettersWithoutATemplatePrintNothing) {
  addRow("24-17", {{"AASSOC", "Owner"}, {"STATUS", "A"}});
  QFile f(formsFolder + "/surrounding.rtf");
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write("not a letter");
  f.close();
  adjfrm* w = open("24-17");
  PdfPrinter printer(folders.path("out"));
  // Called directly, with no print dialog to answer. The refusal must come back as false, leave no
  // print job and show one message that names the full path.
  EXPECT_FALSE(w->PrintOwnerLetters(1));
  EXPECT_TRUE(printer.files().isEmpty());
  ASSERT_EQ(boxes.texts().size(), 1);
  EXPECT_EQ(boxes.texts().front(),
            "The form file " + formsFolder + "/surrounding.rtf cannot be located or is not an RTF file.");
}

TEST_F(OwnerPrint, ListingColumnsAndHeader) {
  addRow("24-17", {{"ASBLS", "12.-3-4"},
                   {"AASSOC", "An Owner With A Very Long Name Indeed"},
                   {"ALOCN1", "1 Main St"},
                   {"STATUS", "A"}});
  addRow("24-17", {{"ASBLS", "12.-3-5"}, {"AASSOC", "Voided Owner"}, {"ALOCN1", "2 Main St"}, {"STATUS", "V"}});
  adjfrm* w = open("24-17");
  // These globals feed the header lines. The key 12.-3-1 is in neither row, so it cannot be
  // mistaken for a listed parcel when positions are compared below.
  caseProperty = "12.-3-1 9 Main St";
  caseOwner = "Case Owner";
  caseProject = "Deck";
  caseSbl = "12.-3-1";
  // A margin unlike the listing's own, so the check for 0.8 after printing proves that the listing
  // sets it and does not just find it there.
  marginLeft = 0.2f;
  PdfPrinter printer(folders.path("out"));
  answerPrintDialog("List Surrounding Parcels");
  w->doprint_Click();
  ASSERT_EQ(printer.files().size(), 1);
  EXPECT_FLOAT_EQ(marginLeft, 0.8f);
  EXPECT_FLOAT_EQ(marginBottom, 0.8f);
  // Lines are trimmed because the extracted text may carry the layout's leading blanks. The (2) in
  // the heading counts the voided row too.
  QStringList l = pdfText(printer.last()).split('\n');
  for (QString& s : l) s = s.trimmed();
  EXPECT_TRUE(l.contains("PROPERTY: 12.-3-1 9 Main St"));
  EXPECT_TRUE(l.contains("OWNER: Case Owner"));
  EXPECT_TRUE(l.contains("PROJECT: Deck"));
  EXPECT_TRUE(l.contains("SURROUNDING PARCELS FROM SBL 12.-3-1 (2)"));
  EXPECT_TRUE(l.contains(QString(76, '=')));
  // The long owner is cut to 27; the location column starts at the same place on
  // every line (position 50 in the fixed-pitch font).
  const QString page = l.join("\n");
  // "An Owner With A Very Long N" is exactly 27 characters, and the blank after it shows that the
  // column ends there and does not run into the location.
  EXPECT_TRUE(page.contains("An Owner With A Very Long N ")) << page.toStdString();
  EXPECT_FALSE(page.contains("Name Indeed"));
  EXPECT_TRUE(page.contains("Voided Owner"));
  QList<double> keys, owners, locations;
  // Columns are compared by the printed x of each row's first word. "1" and "2" match only the
  // street numbers, since the header has 9 Main St and its count is the word "(2)".
  for (const PdfWord& word : pdfWords(printer.last())) {
    if (word.text == "12.-3-4" || word.text == "12.-3-5") keys << word.xMin;
    if (word.text == "An" || word.text == "Voided") owners << word.xMin;
    if (word.text == "1" || word.text == "2") locations << word.xMin;
  }
  // The sizes must be exact before indexing: one extra or missing match would pair the wrong rows.
  ASSERT_EQ(keys.size(), 2);
  ASSERT_EQ(owners.size(), 2);
  ASSERT_EQ(locations.size(), 2);
  EXPECT_NEAR(owners[0], owners[1], 0.5);
  EXPECT_NEAR(locations[0], locations[1], 0.5);
  // 29 characters from the owner column to the location column, 20 before it.
  EXPECT_NEAR((locations[0] - owners[0]) / 29.0 * 20.0, owners[0] - keys[0], 1.0);
}

// The location column starts after 20 + 29 = 49 characters and the location adds 45, which makes
// 94. Margins of 0.8 in leave about 480 pt on A4 and 497 pt on Letter, while half-inch margins
// leave 523 and 540 pt.
TEST_F(OwnerPrint, ListingRowsOfTheWidestValuesStayWholeOnA4AndOnLetter) {
  // Key 20, owner 27 and a location of 45 characters: 94 at 9 pt, wider than 0.8 in
  // margins leave on either paper.
  const QString location = "Lot 17 Long Pond Road by the Corner of Elm St";
  addRow("24-17", {{"ASBLS", "123.45-678-90.1234"}, {"AASSOC", "Wilhelmina Q Vandersloot-Hu"}, {"ALOCN1", location}});
  adjfrm* w = open("24-17");
  PdfPrinter printer(folders.path("out"));
  // The second paper starts with the margins the first printout left behind, so a listing that
  // narrowed them for good would show up here.
  for (const auto& [paper, name] : {std::pair{QPageSize::A4, "A4"}, std::pair{QPageSize::Letter, "Letter"}}) {
    SCOPED_TRACE(name);
    printer.setPaper(paper);
    answerPrintDialog("List Surrounding Parcels");
    w->doprint_Click();
    const QString row = "123.45-678-90.1234 Wilhelmina Q Vandersloot-Hu " + location;
    QStringList lines = pdfText(printer.last()).split('\n');
    // simplified() turns the column padding into single blanks, so a row can be compared as one
    // string. A wrapped or cut row would not equal it.
    for (QString& l : lines) l = l.simplified();
    EXPECT_TRUE(lines.contains(row)) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.contains(QString(76, '=')));
    // At least half an inch on either side.
    const double width = QPageSize(paper).size(QPageSize::Point).width();
    for (const PdfWord& word : pdfWords(printer.last())) {
      EXPECT_GE(word.xMin, 36 - 0.5) << word.text.toStdString();
      EXPECT_LE(word.xMax, width - 36 + 0.5) << word.text.toStdString();
    }
    // The margins the next printout finds are the listing's 0.8 in.
    EXPECT_FLOAT_EQ(marginLeft, 0.8f);
    EXPECT_FLOAT_EQ(marginRight, 0.8f);
  }
}

// With 30 labels to a sheet, 31 owners make the smallest list that needs a second sheet. The
// two-digit numbers keep one name from being part of another, as "Owner 3" would be of "Owner 30".
TEST_F(OwnerPrint, ListLabelsFillSheetsFromTheFirstCell) {
  for (int i = 1; i <= 31; ++i)
    addRow("24-17",
           {{"AASSOC", QString("Owner %1").arg(i, 2, 10, QChar('0'))}, {"AMAILING", "1 Road, Town"}, {"STATUS", "A"}});
  adjfrm* w = open("24-17");
  PdfPrinter printer(folders.path("out"));
  answerPrintDialog("Labels for Mailing");
  answerLabelDialog("3", "2");  // not used by the list
  w->doprint_Click();
  ASSERT_EQ(printer.files().size(), 1);
  // A form feed ends a page in the extracted text. The check asks for at least two pieces, so an
  // empty piece after the last page does no harm.
  const QStringList pages = pdfText(printer.last()).split('\f');
  ASSERT_GE(pages.size(), 2);
  EXPECT_TRUE(pages[0].contains("Owner 01"));
  EXPECT_TRUE(pages[0].contains("Owner 30"));
  EXPECT_FALSE(pages[0].contains("Owner 31"));
  EXPECT_TRUE(pages[1].contains("Owner 31"));
  // Row 31 is in the first cell of sheet 2: left of the page's middle, near its top.
  bool seen = false;
  // Looks through the words of both sheets. "31" occurs only in the last owner's name, since the
  // address has just the number 1.
  for (const PdfWord& word : pdfWords(printer.last()))
    if (word.text == "31") {
      seen = true;
      EXPECT_LT(word.xMin, 612 / 3);
    }
  // Without this the test would pass when the word was never found, as the check above runs only
  // on a match.
  EXPECT_TRUE(seen);
  EXPECT_TRUE(labelListMode);
}

// The list starts in the first cell whatever the dialog held: its Row and Col boxes are
// off for the list and on for a single label.
TEST_F(OwnerPrint, TheLabelDialogFixesTheStartCellOnlyForTheList) {
  addRow("24-17", {{"AASSOC", "Olga Owner"}, {"AMAILING", "9 Oak Rd, Hilltown NY"}, {"STATUS", "A"}});
  adjfrm* w = open("24-17");
  // The list comes again after the single label to show that the boxes are switched off anew and
  // do not keep the state the single label gave them.
  for (const auto& [choice, open] : {std::pair{"Labels for Mailing", false},
                                     {"Single Label (current record)", true},
                                     {"Labels for Mailing", false}}) {
    SCOPED_TRACE(choice);
    answerPrintDialog(choice);
    // Stays empty if the label dialog never opens, which keeps that case apart from a dialog whose
    // boxes are off.
    std::optional<std::pair<bool, bool>> enabled;
    // The boxes are read while the dialog is open, then it is closed through a queued click so
    // that doprint_Click can return. The pair holds Text2 first and Text1 second.
    onNextModalOf("LabelFrm", [&enabled](QWidget* d) {
      auto* f = static_cast<LabelFrm*>(d);
      enabled = std::pair{f->Text2->isEnabled(), f->Text1->isEnabled()};
      QMetaObject::invokeMethod(f->Command2, "click", Qt::QueuedConnection);
    });
    w->doprint_Click();
    ASSERT_TRUE(enabled.has_value());
    EXPECT_EQ(enabled->first, open);
    EXPECT_EQ(enabled->second, open);
  }
}

TEST_F(OwnerPrint, SingleLabelGoesToTheChosenCell) {
  addRow("24-17", {{"AASSOC", "Olga Owner"}, {"AMAILING", "9 Oak Rd, Hilltown NY"}, {"STATUS", "A"}});
  adjfrm* w = open("24-17");
  PdfPrinter printer(folders.path("out"));
  // Both answers are armed before the click, because the label dialog opens from within the same
  // doprint_Click as the print dialog.
  answerPrintDialog("Single Label (current record)");
  answerLabelDialog("3", "2");
  w->doprint_Click();
  ASSERT_EQ(printer.files().size(), 1);
  for (const PdfWord& word : pdfWords(printer.last()))
    if (word.text == "Olga") {
      // The page is 612 pt wide, so the name must lie right of the middle and more than an inch
      // down. The first cell, used by the list, begins left of 204.
      EXPECT_GT(word.xMin, 612 / 2);
      EXPECT_GT(word.yMin, 72);
    }
}

// The entry's name begins with "Labels" like a built-in choice, so a match on the first word alone
// would print labels. The second line of the custom file is the name chosen in the dialog and the
// third is the form to merge.
TEST_F(OwnerPrint, CustomEntryMergesInsteadOfTheBuiltIn) {
  addRow("24-17", {{"AASSOC", "Owner"}, {"SEQ", 7}, {"STATUS", "A"}});
  TempFolders::writeLines(formsFolder + "/14custom.txt", {"1", "Labels special", "own.rtf"});
  QFile own(formsFolder + "/own.rtf");
  ASSERT_TRUE(own.open(QIODevice::WriteOnly));
  // Two kinds of field: %$SEQ writes the number as money, so 7 becomes $7.00, and %ANOTES has no
  // value and must leave nothing between the brackets.
  own.write("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 Own letter %$SEQ [%ANOTES]\\par}");
  own.close();
  adjfrm* w = open("24-17");
  answerPrintDialog("Labels special");
  w->doprint_Click();
  // A custom form ends in the Editor, where the merged text can be read, so no printer is set up
  // in this test.
  ASSERT_TRUE(Editor::exists());
  EXPECT_EQ(Editor::existing()->RichTextBox1->toPlainText().trimmed(), "Own letter $7.00 []");
}

// A failed job must not stop the run: all three are tried and counted, and the closing message
// gives the total with the first reason.
TEST_F(OwnerPrint, APrinterThatFailsIsCountedAndReported) {
  for (int i = 1; i <= 3; ++i) addRow("24-17", {{"AASSOC", QString("Owner %1").arg(i)}, {"STATUS", "A"}});
  adjfrm* w = open("24-17");
  // The test printer's folder lies under a plain file: no job can be written.
  QFile blocker(folders.path("blocker"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // A folder cannot be made below a plain file, so every job fails in the same way on any machine
  // and with any rights.
  PdfPrinter printer(folders.path("blocker") + "/out");
  // One end message for each run, with the first failure's reason.
  const QString reason = "Error  482 has occured.";
  EXPECT_FALSE(w->PrintOwnerLetters(1));
  ASSERT_FALSE(boxes.texts().isEmpty());
  // Only the last message is checked, as others may come before it. The whole list is shown if the
  // check fails.
  EXPECT_EQ(boxes.texts().last(), "3 of 3 letters could not be printed.\r\n" + reason)
      << boxes.texts().join("|").toStdString();
  // Cleared so that the last message checked below can come only from the label run.
  boxes.clear();
  EXPECT_FALSE(w->lablisting());
  ASSERT_FALSE(boxes.texts().isEmpty());
  EXPECT_EQ(boxes.texts().last(), "3 of 3 labels could not be printed.\r\n" + reason)
      << boxes.texts().join("|").toStdString();
}

TEST_F(OwnerPrint, AccentedAndNonLatinNamesInLabelsAndListing) {
  addRow("24-17", {{"ASBLS", "12.-3-4"},
                   {"AASSOC", "Zoë Ångström"},
                   {"AMAILING", "Čapkova 5, Plzeň 30100"},
                   {"ALOCN1", "Rue de l'Église"},
                   {"STATUS", "A"}});
  addRow("24-17", {{"ASBLS", "12.-3-5"},
                   {"AASSOC", "Иван Петров"},
                   {"AMAILING", "ул. Ленина 1, Москва"},
                   {"ALOCN1", "東京都 1"},
                   {"STATUS", "A"}});
  adjfrm* w = open("24-17");
  PdfPrinter printer(folders.path("out"));
  // The labels are printed first and the listing second, which is what ties files()[0] and
  // files()[1] to their names below.
  answerPrintDialog("Labels for Mailing");
  answerLabelDialog("1", "1");
  w->doprint_Click();
  answerPrintDialog("List Surrounding Parcels");
  w->doprint_Click();
  ASSERT_EQ(printer.files().size(), 2);
  const QString labels = pdfText(printer.files()[0]), listing = pdfText(printer.files()[1]);
  // The comma splits addresses in other scripts as well, so the street and the town are looked for
  // separately.
  for (const char* part : {"Zoë Ångström", "Čapkova 5", "Plzeň 30100", "Иван Петров", "ул. Ленина 1", "Москва"})
    EXPECT_TRUE(labels.contains(QString::fromUtf8(part))) << part << "\n" << labels.toStdString();
  for (const char* part : {"Zoë Ångström", "Rue de l'Église", "Иван Петров", "東京都 1"})
    EXPECT_TRUE(listing.contains(QString::fromUtf8(part))) << part << "\n" << listing.toStdString();
  EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join("|").toStdString();
}

// Only a computer without a printer can show this path, so the test is skipped where one is
// installed.
TEST_F(OwnerPrint, WithoutAPrinterBulkLettersAskForOnePdfFile) {
  if (!print::systemPrinterName().isEmpty()) GTEST_SKIP() << "a printer is installed";
  for (int i = 1; i <= 3; ++i) addRow("24-17", {{"AASSOC", QString("Owner %1").arg(i)}, {"STATUS", "A"}});
  adjfrm* w = open("24-17");
  print::setTargetSource({});
  const QString chosen = folders.path("letters.pdf");
  int asked = 0;
  // The handler refers to locals of the test. That holds because the file dialog runs inside
  // PrintOwnerLetters, before they go out of scope.
  onNextModalOf("QFileDialog", [&](QWidget* d) {
    ++asked;
    auto* picker = static_cast<QFileDialog*>(d);
    // fileNameEdit is the object name of the name box in Qt's own file dialog. The queued accept
    // lets the new text settle first.
    if (auto* name = picker->findChild<QLineEdit*>("fileNameEdit")) name->setText(chosen);
    QMetaObject::invokeMethod(picker, "accept", Qt::QueuedConnection);
  });
  EXPECT_TRUE(w->PrintOwnerLetters(1));
  EXPECT_EQ(asked, 1);
  // One file holds every letter, in order, and the clerk is told where it is.
  const QString text = pdfText(chosen);
  // indexOf gives -1 for a missing name, which would still be less than the next position. The
  // check for 0 or more on Owner 1 rules that out and, with the order, covers the other two.
  EXPECT_LT(text.indexOf("Owner 1"), text.indexOf("Owner 2"));
  EXPECT_LT(text.indexOf("Owner 2"), text.indexOf("Owner 3"));
  EXPECT_GE(text.indexOf("Owner 1"), 0);
  EXPECT_EQ(pdfPages(chosen), 3);
  // A second numbered file would mean that the letters were saved one by one and not joined.
  EXPECT_FALSE(QFile::exists(folders.path("letters-2.pdf")));
  EXPECT_EQ(boxes.texts(),
            QStringList({"No printer is installed on this computer. The printout is saved as a PDF file instead.",
                         "The printout was saved in the file " + chosen + "."}));
}
