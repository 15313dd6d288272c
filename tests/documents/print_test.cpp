// Page geometry and printing through the PDF test printer.

#include "documents/cPrint.h"
#include "documents/RichTextBox.h"
#include "common/mainfrm.h"
#include "fixture.h"
#include "support/pdfprinter.h"

#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace testsupport;

TEST(PrintGeometry, TextAreaFooterBandAndLabelCells) {
  const QSizeF letter(8.5 * 1440, 11 * 1440);
  const int strip = 360;  // 0.25 in
  // 0.8 in margins: left 0.8 in from the paper, the top measured from the printable area.
  const print::Edges area = print::textArea(letter, strip, strip, 1152, 1152, 1152);
  EXPECT_EQ(strip + area.left, 1152);
  EXPECT_EQ(area.right, 12240 - 1152 - strip);
  EXPECT_EQ(area.bottom, 15840 - 1152 - strip);
  const print::Edges body = print::bodyArea(area, 1152, false);
  EXPECT_EQ(strip + body.top, 1512);  // 1.05 in
  // A margin inside the strip starts at the printable edge.
  EXPECT_EQ(print::textArea(letter, strip, strip, 100, 0, 0).left, 0);
  // The footer reserve and band.
  EXPECT_EQ(print::bodyArea(area, 1152, true).bottom, area.bottom - 300);
  const print::Edges band = print::footerBand(area);
  EXPECT_EQ(band.top, area.bottom - 100);
  EXPECT_EQ(band.bottom, area.bottom + 160);
  // Column 3, row 2 of a 2.63 x 1 sheet with a 0.125 gap and offsets 0.19 / 0.5.
  const QPointF cell = print::labelCellOrigin({2.63, 1.0, 0.125, 0.0, 0.19, 0.5}, 3, 2);
  EXPECT_NEAR(cell.x(), 8208, 0.5);
  EXPECT_NEAR(cell.y(), 2160, 0.5);
}

namespace {
struct PrintFixture : ::testing::Test {
  TempFolders folders{false};
  MsgBoxScript boxes;
  PdfPrinter printer{folders.path("out")};
  RichTextBox box;
  void SetUp() override {
    marginLeft = marginTop = marginRight = marginBottom = 0.8f;
    QFont f(QStringLiteral("Courier New"));
    f.setPointSizeF(9);
    box.document()->setDefaultFont(f);
  }
  void setLines(int n) {
    QStringList lines;
    for (int i = 1; i <= n; ++i) lines << QStringLiteral("Line %1").arg(i);
    box.setText(lines.join(QLatin1Char('\n')));
  }
};
}  // namespace

TEST_F(PrintFixture, PagesFooterAndCounter) {
  setLines(150);
  reserveFooter = true;
  footerRtf = QStringLiteral("{\\rtf1\\ansi Page ##\\par}");
  pageNumber = 1;
  ASSERT_TRUE(cPrint::PrintRichText(&box, 0));
  const QString pdf = printer.last();
  ASSERT_EQ(pdfPages(pdf), 3);
  EXPECT_EQ(pageNumber, 4);
  const QList<PdfWord> words = pdfWords(pdf);
  QStringList footers;
  QSet<QString> seen;
  for (int i = 0; i < words.size(); ++i)
    if (words[i].text == "Page" && i + 1 < words.size()) footers << words[i + 1].text;
  EXPECT_EQ(footers, (QStringList{"1", "2", "3"}));
  // No line is lost or printed twice, and the body's left edge is at 0.8 in.
  for (const PdfWord& w : words) {
    if (w.text != "Line") continue;
    EXPECT_NEAR(w.xMin, 57.6, 0.5);
  }
  for (int i = 0; i + 1 < words.size(); ++i)
    if (words[i].text == "Line") seen.insert(words[i + 1].text);
  EXPECT_EQ(seen.size(), 150);
}

TEST_F(PrintFixture, EmptyTextPageBreakAndStrip) {
  ASSERT_TRUE(cPrint::PrintRichText(&box, 0));
  EXPECT_EQ(pdfPages(printer.last()), 1);

  box.setTextRTF(QStringLiteral("{\\rtf1\\ansi first\\par\\page second\\par}"));
  ASSERT_TRUE(cPrint::PrintRichText(&box, 0));
  const QList<PdfWord> words = pdfWords(printer.last());
  ASSERT_EQ(words.size(), 2);
  EXPECT_EQ(words[0].page, 1);
  EXPECT_EQ(words[1].page, 2);

  // A 0.25 in strip: left still 0.8 in from the paper, top 1.05 in.
  printer.setStrip(360, 360);
  box.setText(QStringLiteral("Strip"));
  ASSERT_TRUE(cPrint::PrintRichText(&box, 0));
  const QList<PdfWord> w = pdfWords(printer.last());
  ASSERT_EQ(w.size(), 1);
  EXPECT_NEAR(w[0].xMin, 57.6, 0.5);
  EXPECT_GT(w[0].yMin, 75.6 - 0.5);
  EXPECT_LT(w[0].yMin, 75.6 + 6);
}

TEST_F(PrintFixture, ParagraphIndentsAndSpacingPrintAtTheirSize) {
  // Half an inch of indent, a first line half an inch further in, and an inch of space
  // before the second paragraph, as a template's paragraphs carry them.
  box.setTextRTF(
      QStringLiteral("{\\rtf1\\ansi Plain\\par\\pard\\li720\\fi720\\sb1440 Indented\\par\\pard\\li720 Second\\par}"));
  ASSERT_TRUE(cPrint::PrintRichText(&box, 0));
  QHash<QString, PdfWord> at;
  for (const PdfWord& w : pdfWords(printer.last())) at.insert(w.text, w);
  ASSERT_EQ(at.size(), 3);
  EXPECT_NEAR(at["Plain"].xMin, 57.6, 0.5);
  EXPECT_NEAR(at["Indented"].xMin, 57.6 + 72, 1);
  EXPECT_NEAR(at["Second"].xMin, 57.6 + 36, 1);
  EXPECT_NEAR(at["Indented"].yMin - at["Plain"].yMin, 72 + (at["Second"].yMin - at["Indented"].yMin), 2);
}

TEST_F(PrintFixture, NoLineIsSplitAcrossPages) {
  // Lines of mixed heights: every word lies whole inside the body of its page.
  QTextCursor c(box.document());
  for (int i = 0; i < 120; ++i) {
    QTextCharFormat f;
    f.setFontPointSize(8 + (i % 5) * 4);
    c.insertText(QStringLiteral("Row%1\n").arg(i), f);
  }
  ASSERT_TRUE(cPrint::PrintRichText(&box, 0));
  const double bodyBottom = (11 - 0.8) * 72;
  for (const PdfWord& w : pdfWords(printer.last())) {
    EXPECT_GE(w.yMin, 57.6 - 0.5) << w.text.toStdString();
    EXPECT_LE(w.yMax, bodyBottom + 0.5) << w.text.toStdString();
  }
}

TEST_F(PrintFixture, PrinterThatCannotBeOpenedOrFailsMidJob) {
  // Abort, then Retry and Ignore: nothing printed, Abort answers True.
  print::setTargetSource([] { return print::Target{}; });
  boxes.answer(vb::vbAbort);
  box.setText(QStringLiteral("x"));
  dialogAnswer = false;
  EXPECT_FALSE(cPrint::PrintRichText(&box, 0));
  EXPECT_TRUE(dialogAnswer);
  boxes.answer(vb::vbRetry).answer(vb::vbIgnore);
  dialogAnswer = false;
  EXPECT_FALSE(cPrint::PrintRichText(&box, 0));
  EXPECT_FALSE(dialogAnswer);
  ASSERT_EQ(boxes.calls().size(), 3u);
  EXPECT_EQ(boxes.calls()[0].text, "Error  482 has occured.");
  EXPECT_EQ(boxes.calls()[0].title, "Printer error");
  print::setTargetSource({});
  PdfPrinter again(folders.path("out2"));
  boxes.clear();
  setLines(150);
  const QString before = box.text();
  print::setPageCheck([](int page) { return page < 1; });
  EXPECT_FALSE(cPrint::PrintRichText(&box, 0));
  print::setPageCheck({});
  EXPECT_FALSE(cPrint::JobOpen());
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_TRUE(boxes.calls()[0].text.contains("page 2"));
  EXPECT_EQ(box.text(), before);
}
