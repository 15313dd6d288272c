// The print dialog and the report preview as the user drives them.

#include "documents/Editor.h"
#include "documents/LabelFrm.h"
#include "documents/PrintFrm.h"
#include "documents/cPrint.h"
#include "controls/TulnXPButton.h"
#include "common/services.h"
#include "common/mainfrm.h"
#include "fixture.h"
#include "support/pdfprinter.h"
#include "support/tinydisk.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTest>
#include <gtest/gtest.h>

#include <tuple>

using namespace testsupport;

namespace {
struct Windows : ::testing::Test {
  TempFolders folders{false};
  MsgBoxScript boxes;
  PdfPrinter printer{folders.path("out")};
  void SetUp() override { std::fill(std::begin(PrintFrm::dialogMargins), std::end(PrintFrm::dialogMargins), 0.f); }
  void TearDown() override {
    PrintFrm::unload();
    LabelFrm::unload();
    Editor::unload();
  }
  void choices(const QStringList& list) {
    printChoiceCount = int(list.size());
    for (int i = 0; i < list.size(); ++i) printChoices[i + 1] = list[i];
  }
  PrintFrm* openPrint() {
    PrintFrm::unload();
    PrintFrm* f = PrintFrm::instance();
    f->show();
    return f;
  }
  Editor* preview(const QString& text) {
    Editor* e = Editor::fresh();
    e->clearBoxes();
    e->RichTextBox1->setText(text);
    e->show();
    return e;
  }
};
}  // namespace

TEST_F(Windows, PrintDialogMargins) {
  PrintFrm* f = openPrint();
  for (const auto& [typed, kept] : {std::pair{"5", "3"}, {"0.1", "0.5"}, {"abc", "0.5"}, {"3", "3"}, {"1.2", "1.2"}})
    EXPECT_EQ(f->checkMargins(typed), kept) << typed;
  EXPECT_EQ(f->Text3->text(), ".8");
  EXPECT_EQ(f->Text4->text(), ".67");
  EXPECT_EQ(f->Text5->text(), ".8");
  EXPECT_EQ(f->Text6->text(), ".67");
  EXPECT_TRUE(reserveFooter);
  EXPECT_EQ(f->Combo1->currentText(), "9");
  screenshot(f, "PrintFrm");

  // A top margin of 0.5 is used now and raised to .67 at the next opening.
  choices({"Current report"});
  f = openPrint();
  f->Text4->setText("0.5");
  f->iPrint->click();
  EXPECT_FALSE(dialogAnswer);
  EXPECT_FLOAT_EQ(marginTop, 0.5f);
  EXPECT_EQ(printChoice, "CURRENT REPORT");
  f = openPrint();
  EXPECT_EQ(f->Text4->text(), ".67");
}

TEST_F(Windows, PrintDialogChoices) {
  choices({"Roster of members"});
  PrintFrm* f = openPrint();
  EXPECT_EQ(f->Combo2->currentText(), "Roster of members");
  EXPECT_EQ(labelTemplate, "roster");

  choices({"Current report", "ID cards", "Letters"});
  f = openPrint();
  EXPECT_EQ(f->Combo2->currentText(), "");
  boxes.clear();
  f->iPrint->click();
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].text, "You must select a report type from the pop down list prior to proceeding.");
  EXPECT_TRUE(dialogAnswer);
  EXPECT_TRUE(f->isVisible());
  f->Combo2->setCurrentIndex(1);
  emit f->Combo2->activated(1);
  for (QWidget* w : std::initializer_list<QWidget*>{f->Text3, f->Text4, f->Text5, f->Text6, f->Combo1})
    EXPECT_FALSE(w->isEnabled());

  // Cancel changes nothing.
  printChoice = "BEFORE";
  marginLeft = 1.5f;
  editBeforePrint = false;
  f->Check1->setChecked(true);
  f->ICancel->click();
  EXPECT_TRUE(dialogAnswer);
  EXPECT_EQ(printChoice, "BEFORE");
  EXPECT_FLOAT_EQ(marginLeft, 1.5f);
  EXPECT_FALSE(editBeforePrint);
}

TEST_F(Windows, PreviewPrintsAtOnceFromTheRecordWindows) {
  for (int code : {0, 3, 7}) {
    SCOPED_TRACE(code);
    activeFormCode = code;
    printMode = 81;
    marginLeft = 2;
    const int jobs = printer.files().size();
    Editor* e = preview("Body text");
    e->iPrint->click();
    EXPECT_EQ(printer.files().size(), jobs + 1);
    EXPECT_FLOAT_EQ(marginLeft, 0.8f);
    EXPECT_TRUE(pdfText(printer.last()).contains("Body text"));
    EXPECT_TRUE(e->isVisible());
  }
}

TEST_F(Windows, ThePreviewBreaksLinesWhereThePrintoutDoes) {
  // A letter in a proportional face at three sizes and a fixed-pitch report whose rule
  // and row fit Letter but not A4, as the preview shows them and its Print prints them
  // on each paper.
  const QString letter =
      QString("The Planning Board will hold a public hearing on the application of 389 Oak St. ").repeated(4);
  const QString rule(90, '-');
  const QString row = QString("03/12/2024 ") + QString(70, 'x') + " 9,999.99";
  const QString html = QString(
                           "<p style=\"font-family:'Times New Roman'; font-size:12pt\">%1</p>"
                           "<p style=\"font-family:'Liberation Sans'; font-size:10pt\">%1</p>"
                           "<p style=\"font-family:'Times New Roman'; font-size:9pt\">%1</p>"
                           "<p style=\"font-family:'Courier New'; font-size:9pt\">%2</p>"
                           "<p style=\"font-family:'Courier New'; font-size:9pt\">%3</p>")
                           .arg(letter, rule, row);
  activeFormCode = 0;
  printMode = 81;
  for (const auto& [paper, name, ruleLines] :
       {std::tuple{QPageSize::Letter, "Letter", 1}, std::tuple{QPageSize::A4, "A4", 2}}) {
    SCOPED_TRACE(name);
    printer.setPaper(paper);
    Editor::unload();
    Editor* e = Editor::fresh();
    e->clearBoxes();
    e->RichTextBox1->setHtml(html);
    e->show();
    processEvents(20);
    EXPECT_EQ(e->RichTextBox1->horizontalScrollBar()->maximum(), 0);  // nothing runs past the edge
    QStringList shown;
    int ruleShown = 0;
    for (QTextBlock block = e->RichTextBox1->document()->begin(); block.isValid(); block = block.next())
      for (int i = 0; i < block.layout()->lineCount(); ++i) {
        const QTextLine line = block.layout()->lineAt(i);
        shown << block.text().mid(line.textStart(), line.textLength()).simplified();
        if (block.text() == rule) ++ruleShown;
      }
    EXPECT_EQ(ruleShown, ruleLines);
    e->iPrint->click();
    QStringList printed = pdfText(printer.last()).split('\n', Qt::SkipEmptyParts);
    printed.removeIf([](const QString& l) { return l.trimmed().isEmpty(); });
    for (QString& l : printed) l = l.simplified();
    EXPECT_EQ(printed, shown);
  }
}

TEST_F(Windows, PreviewFromTheDashboardOffersLettersAndLabels) {
  activeFormCode = kDashboard;
  printMode = 82;
  // A cancelled print dialog keeps the preview open.
  Editor* e = preview("Report");
  onNextModal([](QWidget* w) { static_cast<PrintFrm*>(w)->ICancel->click(); });
  e->iPrint->click();
  EXPECT_TRUE(e->isVisible());
  EXPECT_EQ(printer.files().size(), 0);
  EXPECT_EQ(printChoiceCount, 3);
  EXPECT_EQ(printChoices[2], "Letters for Anticipated Expiring Permits");
  EXPECT_EQ(printChoices[3], "Labels for Anticipated Expiring Permits");

  // "Current report" prints.
  onNextModal([](QWidget* w) {
    auto* f = static_cast<PrintFrm*>(w);
    EXPECT_EQ(f->Combo2->count(), 3);
    f->Combo2->setCurrentIndex(0);
    f->iPrint->click();
  });
  e->iPrint->click();
  EXPECT_EQ(printer.files().size(), 1);

  // A labels entry opens the label dialog, then closes the preview.
  onNextModal([](QWidget* w) {
    auto* f = static_cast<PrintFrm*>(w);
    f->Combo2->setCurrentIndex(2);
    onNextModal([](QWidget* l) { static_cast<LabelFrm*>(l)->Command3->click(); });
    f->iPrint->click();
  });
  e->iPrint->click();
  EXPECT_TRUE(labelMode);
  EXPECT_EQ(labelTemplate, "lab.rtf");
  EXPECT_FALSE(e->isVisible());
  EXPECT_EQ(printer.files().size(), 1);
}

TEST_F(Windows, PreviewEditingPrintToFileAndItsAnswers) {
  activeFormCode = 0;
  Editor* e = preview("Line one");
  EXPECT_TRUE(e->RichTextBox1->isReadOnly());
  e->Check1->setChecked(true);
  EXPECT_FALSE(e->RichTextBox1->isReadOnly());
  e->Check1->setChecked(false);
  EXPECT_FALSE(e->RichTextBox1->isReadOnly());
  e->RichTextBox1->moveCursor(QTextCursor::End);
  QTest::keyClicks(e->RichTextBox1, " and typed");
  e->iPrint->click();
  EXPECT_TRUE(pdfText(printer.last()).contains("Line one and typed"));
  screenshot(e, "Editor");

  // Print to File asks where, starting in the documents folder with "Print.txt", and
  // writes unformatted text with CR LF there, replacing an earlier file; the message
  // names the file and its folder.
  QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (!QFileInfo(documents).isDir()) documents = QDir::homePath();
  const QString file = folders.path("Print.txt");
  TempFolders::writeLines(file, {"old", "old", "old", "old"});
  e->RichTextBox1->setTextRTF("{\\rtf1\\ansi {\\b Bold} line\\par second\\par}");
  const auto saveAs = [&](const QString& target) {
    onNextModalOf("QFileDialog", [&, target](QWidget* w) {
      auto* d = qobject_cast<QFileDialog*>(w);
      ASSERT_TRUE(d);
      EXPECT_EQ(d->acceptMode(), QFileDialog::AcceptSave);
      EXPECT_EQ(d->selectedFiles().value(0), QDir(documents).filePath("Print.txt"));
      if (target.isEmpty()) return d->reject();
      d->findChild<QLineEdit*>("fileNameEdit")->setText(target);  // typed, as a clerk would
      // Replacing a file is confirmed in the dialog's own question.
      if (QFileInfo::exists(target))
        onNextModalOf("QMessageBox",
                      [](QWidget* box) { qobject_cast<QMessageBox*>(box)->button(QMessageBox::Yes)->click(); });
      QMetaObject::invokeMethod(d, "accept", Qt::QueuedConnection);
    });
  };
  boxes.clear();
  saveAs(file);
  e->iPrint2File->click();
  EXPECT_EQ(TempFolders::readAll(file), QByteArray("Bold line\r\nsecond\r\n"));
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].text, "Text written to a file called 'Print.txt'\ninside the folder " +
                                       QDir::toNativeSeparators(QFileInfo(file).absolutePath()) + ".");
  EXPECT_EQ(boxes.calls()[0].title, " Text Written");

  // Cancel writes nothing and says nothing.
  QFile::remove(file);
  boxes.clear();
  saveAs(QString());
  e->iPrint2File->click();
  EXPECT_FALSE(QFile::exists(file));
  EXPECT_TRUE(boxes.calls().empty());

  // A database of the data folder is never the target: refused, naming it.
  const QString database = folders.data() + "/pbproj.mdb";
  const bool existed = QFileInfo::exists(database);
  const QByteArray stored = TempFolders::readAll(database);
  boxes.clear();
  saveAs(database);
  e->iPrint2File->click();
  EXPECT_EQ(QFileInfo::exists(database), existed);
  EXPECT_EQ(TempFolders::readAll(database), stored);
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_TRUE(boxes.calls()[0].text.contains("pbproj.mdb")) << boxes.calls()[0].text.toStdString();
  EXPECT_EQ(boxes.calls()[0].title, " Print to File");  // a refusal, not "Text Written"
  EXPECT_EQ(boxes.calls()[0].icon(), vb::vbExclamation);

  // A file that cannot be written is reported with its reason.
  boxes.clear();
  saveAs("/proc/vexa-Print.txt");
  e->iPrint2File->click();
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_TRUE(boxes.calls()[0].text.startsWith("The text could not be written to "));
  EXPECT_EQ(boxes.calls()[0].title, " Print to File");
  EXPECT_EQ(e->RichTextBox1->text(), "Bold line\nsecond\n");

  dialogAnswer = false;
  e->iContinue->click();
  EXPECT_FALSE(dialogAnswer);
  e = preview("x");
  e->ICancel->click();
  EXPECT_TRUE(dialogAnswer);
}

TEST_F(Windows, WithoutAPrinterAGroupOfJobsAsksForOnePdfFile) {
  if (!print::systemPrinterName().isEmpty()) GTEST_SKIP() << "a printer is installed";
  print::setTargetSource({});
  RichTextBox box;
  marginLeft = marginTop = marginRight = marginBottom = 0.8f;
  const QString chosen = folders.path("letters.pdf");
  {
    cPrint::JobGroup group;
    onNextModal([&](QWidget* w) {
      auto* picker = qobject_cast<QFileDialog*>(w);
      ASSERT_TRUE(picker);
      // Typed, as a user would: selectFile races the picker's own start-up under load.
      auto* name = picker->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_TRUE(name);
      name->setText(chosen);
      QMetaObject::invokeMethod(picker, "accept", Qt::QueuedConnection);
    });
    box.setText("First letter");
    ASSERT_TRUE(cPrint::PrintRichText(&box, 0));
    box.setText("Second letter");
    ASSERT_TRUE(cPrint::PrintRichText(&box, 0));
  }
  // One file holds the group's letters in order, each from a new page, and the clerk
  // is told where it is.
  ASSERT_EQ(boxes.calls().size(), 2u);
  EXPECT_EQ(boxes.calls()[0].text,
            "No printer is installed on this computer. The printout is saved as a PDF file instead.");
  EXPECT_EQ(boxes.calls()[1].text, "The printout was saved in the file " + chosen + ".");
  const QString text = pdfText(chosen);
  EXPECT_LT(text.indexOf("First letter"), text.indexOf("Second letter"));
  EXPECT_GE(text.indexOf("First letter"), 0);
  EXPECT_EQ(pdfPages(chosen), 2);
  EXPECT_FALSE(QFile::exists(folders.path("letters-2.pdf")));

  // Cancelling the file counts as Abort: nothing printed, the text kept.
  boxes.clear();
  onNextModal([](QWidget* w) { QMetaObject::invokeMethod(w, "reject", Qt::QueuedConnection); });
  box.setText("Third %nm");
  dialogAnswer = false;
  EXPECT_FALSE(cPrint::PrintRichText(&box, 0));
  EXPECT_TRUE(dialogAnswer);
  EXPECT_EQ(box.text(), "Third %nm");
}

// A printout saved as a PDF over an earlier one on a disk that fills up: the earlier PDF
// stays byte for byte, the clerk hears which file and why, and nothing else is left on
// the disk. With room again the printout replaces it.
TEST_F(Windows, WithoutAPrinterAPdfThatDoesNotFitKeepsTheOldOne) {
  if (!print::systemPrinterName().isEmpty()) GTEST_SKIP() << "a printer is installed";
  print::setTargetSource({});
  TinyDisk disk(256 * 1024);
  // Where no disk can be mounted the kernel refuses the bytes instead.
  const QString folder = disk.mounted() ? disk.path() : folders.path("pdf");
  QDir().mkpath(folder);
  const QString reason = disk.mounted()
                             ? "The disk is full. The file there before is kept as it was."
                             : "The file is too large for the disk. The file there before is kept as it was.";
  auto withoutRoom = [&](const std::function<void()>& print) {
    if (disk.mounted()) {
      ASSERT_TRUE(disk.leaveFree(4096));
      print();
    } else {
      FileSizeLimit cap(4096);
      print();
    }
  };
  const QString chosen = folder + "/letter.pdf";
  auto pickFile = [&] {
    onNextModal([&](QWidget* w) {
      auto* name = w->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_TRUE(name);
      name->setText(chosen);
      // The clerk answers Yes to replacing the file.
      static_cast<QFileDialog*>(w)->setOption(QFileDialog::DontConfirmOverwrite);
      QMetaObject::invokeMethod(w, "accept", Qt::QueuedConnection);
    });
  };
  auto leftOnDisk = [&] {
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    names.removeAll(".filler");
    return names;
  };
  RichTextBox box;
  marginLeft = marginTop = marginRight = marginBottom = 0.8f;
  pickFile();
  box.setText("First letter");
  ASSERT_TRUE(cPrint::PrintRichText(&box, 0));
  const QByteArray first = TempFolders::readAll(chosen);
  ASSERT_TRUE(pdfText(chosen).contains("First letter"));

  const QString refusal = "The printout could not be saved in the file " + chosen + ":\n" + reason;
  boxes.clear();
  pickFile();
  box.setText("Second letter %nm");
  bool printed = true;
  withoutRoom([&] { printed = cPrint::PrintRichText(&box, 0); });
  EXPECT_FALSE(printed);
  EXPECT_EQ(TempFolders::readAll(chosen), first);
  EXPECT_EQ(boxes.texts(),
            QStringList(
                {"No printer is installed on this computer. The printout is saved as a PDF file instead.", refusal}));
  EXPECT_EQ(boxes.calls().back().title, " Print");
  EXPECT_EQ(boxes.calls().back().icon(), vb::vbExclamation);
  EXPECT_EQ(cPrint::LastPrintError(), refusal);
  EXPECT_EQ(box.text(), "Second letter %nm");
  EXPECT_EQ(leftOnDisk(), QStringList{"letter.pdf"});

  // A group's file is told once, at the end, in place of "saved".
  boxes.clear();
  withoutRoom([&] {
    cPrint::JobGroup group;
    pickFile();
    box.setText("Third letter");
    EXPECT_TRUE(cPrint::PrintRichText(&box, 0));
    box.setText("Fourth letter");
    EXPECT_TRUE(cPrint::PrintRichText(&box, 0));
  });
  EXPECT_EQ(TempFolders::readAll(chosen), first);
  EXPECT_EQ(boxes.texts(),
            QStringList(
                {"No printer is installed on this computer. The printout is saved as a PDF file instead.", refusal}));
  EXPECT_EQ(leftOnDisk(), QStringList{"letter.pdf"});

  if (disk.mounted()) ASSERT_TRUE(disk.leaveFree(200 * 1024));
  boxes.clear();
  pickFile();
  box.setText("Fifth letter");
  ASSERT_TRUE(cPrint::PrintRichText(&box, 0));
  EXPECT_TRUE(pdfText(chosen).contains("Fifth letter"));
  EXPECT_EQ(leftOnDisk(), QStringList{"letter.pdf"});
}
