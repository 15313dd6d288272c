// The general receipt: copies, the edit-first hand-over, and amounts.

#include "fixture.h"

#include "controls/TulnXPButton.h"
#include "documents/receipt.h"

#include <QCheckBox>
#include <QLineEdit>


using namespace testsupport;
using edtest::Editors;

namespace {
struct Receipt : Editors {
  void SetUp() override {
    Editors::SetUp();
    TempFolders::writeLines(folders.forms() + "/receipt.rtf",
                            {"{\\rtf1 No. %01 Date %02 Amount %03 For %04\\par From %nm\\par %ad\\par %zp}"});
    setFixedClock(QDateTime(QDate(2026, 12, 15), QTime(9, 0)));
  }
  void TearDown() override {
    receipt::unload();
    Editors::TearDown();
  }
  receipt* open() {
    receipt* r = receipt::instance();
    r->Text1->setText("Jane Doe");
    r->Text2->setText("12 Main St, Springfield NY 12345");
    r->Text3->setText("25.00");
    r->Text4->setText("Application fee");
    r->Text7->setText("R-7");
    r->show();
    return r;
  }
};
}  // namespace

TEST_F(Receipt, OpensOnTodayWithOneCopy) {
  receipt* r = open();
  EXPECT_EQ(r->Text6->text(), "12-15-2026");
  EXPECT_EQ(r->Text5->text(), "1");
  EXPECT_EQ(r->Text1->maxLength(), 34);
  EXPECT_EQ(r->windowTitle(), "   General Receipt");
  screenshot(r, "receipt");
}

TEST_F(Receipt, CopiesPrintTheTypedValues) {
  // A copy count without a digit is no copy: nothing prints, and the window closes as
  // after any print.
  for (const auto& [copies, jobs] : {std::pair{"3", 3}, {"0", 0}, {"x", 0}, {"", 0}}) {
    const int before = int(printer.files().size());
    receipt* r = open();
    r->Text5->setText(copies);
    r->Text1->setText("John Roe");  // corrected by the clerk
    r->iPrint->click();
    processEvents();
    const QStringList files = printer.files().mid(before);
    ASSERT_EQ(int(files.size()), jobs) << copies;
    for (const QString& f : files) {
      const QString text = pdfText(f);
      EXPECT_TRUE(text.contains("No. R-7 Date 12-15-2026 Amount 25.00 For Application fee")) << text.toStdString();
      EXPECT_TRUE(text.contains("From John Roe"));
    }
    EXPECT_FALSE(receipt::exists()) << copies;
    EXPECT_TRUE(boxes.calls().empty()) << copies;
    EXPECT_FLOAT_EQ(marginTop, 0.5f);
    EXPECT_FLOAT_EQ(marginLeft, 0.8f);
    EXPECT_FLOAT_EQ(marginRight, 0.8f);
    EXPECT_FLOAT_EQ(marginBottom, 0.8f);
  }
}

TEST_F(Receipt, AmountPrintsAsMoneyOrAsTyped) {
  for (const auto& [typed, printed] :
       {std::pair{"25", "25.00"}, {"1025.5", "1025.50"}, {"waived", "waived"}, {"12.345", "12.345"}}) {
    const int before = int(printer.files().size());
    receipt* r = open();
    r->Text3->setText(typed);
    r->iPrint->click();
    processEvents();
    EXPECT_TRUE(boxes.calls().empty()) << typed;
    EXPECT_EQ(receiptValues[3], printed);
    const QStringList files = printer.files().mid(before);
    ASSERT_EQ(files.size(), 1) << typed;
    EXPECT_TRUE(pdfText(files[0]).contains(QString("Amount %1 For").arg(printed))) << typed;
  }
}

TEST_F(Receipt, EditFirstOpensTheFilledReceiptInTheNotepad) {
  receipt* r = open();
  r->Check1->setChecked(true);
  r->iPrint->click();
  processEvents();
  EXPECT_TRUE(printer.files().isEmpty());
  ASSERT_TRUE(NotepadFrm::exists());
  const QString text = NotepadFrm::existing()->RichTextBox1->text();
  EXPECT_TRUE(text.startsWith("No. R-7 Date 12-15-2026 Amount 25.00 For Application fee\nFrom Jane Doe"))
      << text.toStdString();
  EXPECT_EQ(NotepadFrm::existing()->origin(), NotepadFrm::Origin::None);
}

TEST_F(Receipt, CancelOrMissingFormPrintNothing) {
  receiptValues[1] = "before";
  open()->ICancel->click();
  processEvents();
  EXPECT_EQ(receiptValues[1], "before");
  EXPECT_FALSE(receipt::exists());

  receipt* r = open();
  QFile::remove(folders.forms() + "/receipt.rtf");
  boxes.clear();
  r->Text3->setText("$1,025.50");
  r->iPrint->click();
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_TRUE(boxes.calls()[0].text.startsWith("The receipt form " + folders.forms() + "/receipt.rtf"));
  EXPECT_TRUE(r->isVisible());
  EXPECT_EQ(receiptValues[1], "before");
  EXPECT_TRUE(printer.files().isEmpty());
}
