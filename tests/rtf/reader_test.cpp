// Reading RTF: the text a document yields, the faults readers of RTF typically get
// wrong, pictures, and input that is broken or hostile.

#include "rtftest.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace rtftest;

namespace {

// The status is checked with EXPECT, so a mismatch is reported and the text is still returned for
// the caller to compare. The status goes through int because gtest needs a printable value to
// show.
QString rawTextOf(const QByteArray& rtfData, rtf::ReadStatus expected = rtf::ReadStatus::Ok) {
  QTextDocument doc;
  const rtf::ReadResult r = rtf::read(rtfData, &doc);
  EXPECT_EQ(int(r.status), int(expected)) << rtfData.toStdString() << " " << r.message.toStdString();
  return doc.toRawText().replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
}

// A number past the last block gives an invalid block with default formats and empty text, not a
// crash. Tests therefore assert blockCount() first where a default could pass for a right answer.
QTextBlock block(const QTextDocument& doc, int n) { return doc.findBlockByNumber(n); }

// The expected text is UTF-16, so a row can hold characters of any script and surrogate pairs
// whatever the 8-bit encoding of the platform.
struct TextCase {
  const char* what;
  const char* rtf;
  const char16_t* text;
};

}  // namespace

TEST(RtfReader, TextOfTheDocument) {
  const TextCase cases[] = {
      {"the space after a control word is not text", R"({\rtf1 \b Bold\b0  two})", u"Bold two"},
      {"a line end in the source is not text", "{\\rtf1 a\r\nb\r\n}", u"ab"},
      {"the space after \\'hh is text", R"({\rtf1 caf\'e9 ok})", u"café ok"},
      {"\\'e9 in a 1252 document", R"({\rtf1\ansi\ansicpg1252 \'e9\'80\'93\'94})", u"é€“”"},
      {"\\u with its fallback skipped", R"({\rtf1 \u233?t\u233?})", u"été"},
      {"\\uc2 skips two \\'hh", R"({\rtf1\uc2\u8364\'80\'80 x})", u"€ x"},
      {"\\uc0 skips nothing", R"({\rtf1\uc0\u8364 x})", u"€x"},
      {"\\uc is the group's own", R"({\rtf1 {\uc3\u1041 abcd}\u1041?e})", u"БdБe"},
      {"a group end stops the skipping", R"({\rtf1\uc2 \u1041{x}y})", u"Бxy"},
      {"negative \\u is above 32767", R"({\rtf1 \u-10179?\u-8704?})", u"\U0001F600"},
      {"\\ansicpg1251", R"({\rtf1\ansi\ansicpg1251 \'c0\'e1})", u"Аб"},
      {"a font's charset chooses the code page",
       R"({\rtf1{\fonttbl{\f0 Arial;}{\f1\fcharset204 Arial CYR;}}\f1 \'c0\f0 \'e9})", u"Аé"},
      {"double-byte code page", R"({\rtf1{\fonttbl{\f1\fcharset128 MS Mincho;}}\f1 \'82\'a0\'93\'fa})", u"あ日"},
      {"bullets of symbol fonts",
       R"({\rtf1{\fonttbl{\f1\fcharset2 Symbol;}{\f2\fcharset2 Wingdings;}}{\f1\'b7 a}{\f2\'a7\'fc}})", u"• a▪✓"},
      {"control symbols", R"({\rtf1 a\~b\-c\_d\\e\{f\}g\tab h\line i})", u"a\u00A0b\u00ADc\u2011d\\e{f}g\th\u2028i"},
      {"named characters", R"({\rtf1 \emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote})", u"—–•‘’“”"},
      {"tables and destinations skipped",
       R"({\rtf1{\fonttbl{\f0 Arial;}}{\colortbl;\red1\green2\blue3;}{\stylesheet{\s0 Normal;}})"
       R"({\info{\title T}{\author A}}{\*\generator Msftedit;}{\*\unknown stuff}{\header H}Body})",
       u"Body"},
      {"a field shows its result", R"({\rtf1 See {\field{\*\fldinst HYPERLINK "http://x"}{\fldrslt here}} now})",
       u"See here now"},
      {"a field instruction without \\*", R"({\rtf1 {\field{\fldinst PAGE}{\fldrslt 3}}})", u"3"},
      {"a table reads as tab-separated rows",
       R"({\rtf1\trowd\cellx1000\cellx2000 \pard\intbl A\cell B\cell\row\pard after})", u"A\tB\nafter"},
      {"hidden text is not shown", R"({\rtf1 a{\v hidden}b})", u"ab"},
      {"\\ud replaces its \\upr", R"({\rtf1 {\upr{x}{\*\ud{y}}}})", u"y"},
      {"backslash before a line end is \\par", "{\\rtf1 a\\\nb}", u"a\nb"},
      {"list text of older readers stays",
       R"({\rtf1{\fonttbl{\f0 Arial;}}{\pntext\f0 1.\tab}{\*\pn\pnlvlbody{\pntxta .}}Item})", u"1.\tItem"},
      {"control characters are not text", "{\\rtf1 a\x01\x02\x7f b}", u"a\x7f b"},
      {"an unknown word with a parameter", R"({\rtf1 \foo123 a\bar-5 b})", u"ab"},
  };
  // EXPECT rather than ASSERT lets the remaining rows run after a failure. The rows become byte
  // arrays up to their first NUL, so a case that needs a NUL byte cannot be written in this table.
  for (const TextCase& c : cases) EXPECT_EQ(rawTextOf(c.rtf), QString::fromUtf16(c.text)) << c.what;
}

TEST(RtfReader, ParagraphPropertiesBelongToTheParagraphParEnds) {
  // One document serves both reads. Each read replaces the content, so the second count of 3
  // includes nothing from the first.
  QTextDocument doc;
  // The alignment is given after the text and after a \par: it still formats the
  // paragraph that \par ends; the last paragraph keeps \qr, as no \pard came.
  rtf::read(R"({\rtf1\pard One\qc\par\pard\qr Two\par Three})", &doc);
  ASSERT_EQ(doc.blockCount(), 3);
  // The mask drops vertical alignment bits, which would otherwise make an equal horizontal
  // alignment compare as different.
  EXPECT_EQ(block(doc, 0).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
  EXPECT_EQ(block(doc, 1).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
  EXPECT_EQ(block(doc, 2).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);

  // A \pard after \par does not reach back into the paragraph that \par ended.
  rtf::read(R"({\rtf1\pard\li720\qc Centred\par\pard Left\par})", &doc);
  // Two paragraphs have text; the third block is the empty one that the final \par opens.
  ASSERT_EQ(doc.blockCount(), 3);
  EXPECT_EQ(block(doc, 0).text(), "Centred");
  EXPECT_EQ(twips(block(doc, 0).blockFormat().leftMargin()), 720);
  EXPECT_EQ(block(doc, 1).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
  EXPECT_EQ(twips(block(doc, 1).blockFormat().leftMargin()), 0);
}

// A page break is not a character in the text but a property of the block that follows it. A \page
// in the middle of a paragraph therefore has to end that paragraph, while one straight after \par
// must reuse the empty block that is already open.
TEST(RtfReader, PageBreakAddsNoEmptyParagraph) {
  const struct {
    const char* rtf;
    QStringList blocks;
    // Number of the one block that carries the break, counted from 0. In the last row that is the
    // empty paragraph itself, not "B".
    int breakBefore;
  } cases[] = {
      {R"({\rtf1 A\par\page B})", {"A", "B"}, 1},
      {R"({\rtf1 A\par \page\pard B\par})", {"A", "B", ""}, 1},
      {R"({\rtf1 A\page B})", {"A", "B"}, 1},
      // An empty paragraph that the author wrote stays.
      {R"({\rtf1 A\par\page\par B})", {"A", "", "B"}, 1},
  };
  for (const auto& c : cases) {
    QTextDocument doc;
    rtf::read(c.rtf, &doc);
    QStringList blocks;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
      blocks << b.text();
      const bool pageBreak = b.blockFormat().pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore;
      // Every block is checked, not just the expected one, so a break that is also left on a
      // neighbour, for example by inheriting the block format, fails too.
      EXPECT_EQ(pageBreak, b.blockNumber() == c.breakBefore) << c.rtf << " block " << b.blockNumber();
    }
    EXPECT_EQ(blocks, c.blocks) << c.rtf;
  }
}

TEST(RtfReader, ParagraphFormats) {
  QTextDocument doc;
  rtf::read(fixture("alignment_indents.rtf"), &doc);
  ASSERT_EQ(doc.blockCount(), 8);
  const QTextBlockFormat hanging = block(doc, 3).blockFormat();
  EXPECT_EQ(twips(hanging.leftMargin()), 720);
  EXPECT_EQ(twips(hanging.rightMargin()), 360);
  // The first line is indented relative to the left margin: 720 - 360 puts it 360 twips from the
  // edge, with the following lines at 720.
  EXPECT_EQ(twips(hanging.textIndent()), -360);
  EXPECT_EQ(twips(hanging.topMargin()), 120);
  EXPECT_EQ(twips(hanging.bottomMargin()), 240);
  EXPECT_EQ(block(doc, 4).blockFormat().lineHeightType(), QTextBlockFormat::ProportionalHeight);
  // Proportional height is a percentage, so it is compared without conversion. The fixed height
  // below is a length and goes through twips() like the margins.
  EXPECT_DOUBLE_EQ(block(doc, 4).blockFormat().lineHeight(), 150.0);
  EXPECT_EQ(block(doc, 5).blockFormat().lineHeightType(), QTextBlockFormat::FixedHeight);
  EXPECT_EQ(twips(block(doc, 5).blockFormat().lineHeight()), 300);
  EXPECT_EQ(block(doc, 2).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignJustify);

  rtf::read(fixture("tabs.rtf"), &doc);
  const QList<QTextOption::Tab> tabs = block(doc, 0).blockFormat().tabPositions();
  ASSERT_EQ(tabs.size(), 4);
  EXPECT_EQ(twips(tabs[0].position), 1440);
  EXPECT_EQ(tabs[0].type, QTextOption::LeftTab);
  EXPECT_EQ(tabs[1].type, QTextOption::CenterTab);
  EXPECT_EQ(tabs[2].type, QTextOption::RightTab);
  EXPECT_EQ(tabs[3].type, QTextOption::DelimiterTab);
  // Tab stops must not leak from one paragraph into the next.
  EXPECT_TRUE(block(doc, 1).blockFormat().tabPositions().isEmpty());
}

TEST(RtfReader, CharacterFormats) {
  QTextDocument doc;
  rtf::read(fixture("sizes_colours.rtf"), &doc);
  EXPECT_EQ(describe(doc).section('\n', 0, 1),
            "align=1 li=0 ri=0 fi=0 sb=0 sa=0 mark[Arial,12pt] |[Arial,8pt]eight [Arial,10pt]ten "
            "[Arial,18pt]eighteen\n"
            "align=1 li=0 ri=0 fi=0 sb=0 sa=0 mark[Arial,12pt] |[Arial,12pt,fg#ff0000]red "
            "[Arial,12pt,fg#008000]green [Arial,12pt]automatic [Arial,12pt,bg#ffff00]marked[Arial,12pt] plain");

  rtf::read(fixture("fonts.rtf"), &doc);
  // Only the second line of the description is compared here, the paragraph that mixes the
  // character styles.
  EXPECT_EQ(describe(doc).section('\n', 1, 1),
            "align=1 li=0 ri=0 fi=0 sb=0 sa=0 mark[Times New Roman,12pt] |[Times New Roman,12pt,b]Bold"
            "[Times New Roman,12pt], [Times New Roman,12pt,i]italic[Times New Roman,12pt], "
            "[Times New Roman,12pt,u1]underlined[Times New Roman,12pt], [Times New Roman,12pt,s]struck"
            "[Times New Roman,12pt], x[Times New Roman,12pt,sup]2[Times New Roman,12pt] H"
            "[Times New Roman,12pt,sub]2[Times New Roman,12pt]O.");
}

TEST(RtfReader, BuiltInLabelTemplate) {
  // Three placeholder lines in Arial 10 and an empty 11-point line.
  QTextDocument doc;
  ASSERT_EQ(rtf::read(fixture("lab.rtf"), &doc).status, rtf::ReadStatus::Ok);
  EXPECT_EQ(doc.toPlainText(), "%nm\n%ad\n%zp\n\n");
  EXPECT_EQ(block(doc, 0).begin().fragment().charFormat().fontPointSize(), 10.0);
  EXPECT_EQ(block(doc, 0).begin().fragment().charFormat().font().families().value(0), "Arial");
  // An empty block has no fragment to ask, so the size comes from the block's own character
  // format, the one text typed there would take.
  EXPECT_EQ(block(doc, 3).charFormat().fontPointSize(), 11.0);
}

// Every picture stands between "a" and "b", which shows that it takes exactly one character and
// that the reader finds its way back to the text after the data.
TEST(RtfReader, Pictures) {
  const QImage image = testImage(12, 7);
  const QByteArray png = encode(image, "PNG");
  // JPEG is lossy, so its row can compare only sizes, not pixels.
  const QByteArray jpeg = encode(testImage(16, 16), "JPEG", 95);
  // At 8 bits a row of 9 pixels is 9 bytes, which a DIB pads to 12. A reader that ignores the
  // padding would shear the picture; the 24-bit row of 12 pixels takes 36 bytes and needs none.
  const QImage indexed = testImage(9, 5).convertToFormat(QImage::Format_Indexed8);
  const struct {
    const char* what;
    QByteArray group;
    QImage expected;  // null: compare the size only
    QSize expectedSize;
    // Size on the page. Without a goal size a pixel counts as 15 twips (1440 / 96), so 12 x 7
    // gives 180 x 105. Scaling by 50 and 200 percent makes that 90 x 210, and a goal size of 360 x
    // 210 is taken as given.
    QSize shownTwips;
  } cases[] = {
      {"PNG at its goal size",
       pictGroup("pngblip", png, "\\picw12\\pich7\\picwgoal360\\pichgoal210"),
       image,
       {12, 7},
       {360, 210}},
      {"PNG at its own size", pictGroup("pngblip", png), image, {12, 7}, {180, 105}},
      {"PNG scaled", pictGroup("pngblip", png, "\\picscalex50\\picscaley200"), image, {12, 7}, {90, 210}},
      {"PNG without its kind", pictGroup("", png).replace("\\\r\n", "\r\n"), image, {12, 7}, {180, 105}},
      {"JPEG", pictGroup("jpegblip", jpeg), QImage(), {16, 16}, {240, 240}},
      {"DIB, 24 bits",
       pictGroup("dibitmap0", dib(image), "\\wbmbitspixel24\\picw12\\pich7"),
       image,
       {12, 7},
       {180, 105}},
      {"DIB, 8 bits with a palette",
       pictGroup("dibitmap0", dib(indexed), "\\picw9\\pich5"),
       indexed.convertToFormat(QImage::Format_RGB32),
       {9, 5},
       {135, 75}},
      {"binary data",
       "{\\pict\\pngblip\\bin" + QByteArray::number(png.size()) + " " + png + "}",
       image,
       {12, 7},
       {180, 105}},
  };
  for (const auto& c : cases) {
    QTextDocument doc;
    const rtf::ReadResult r = rtf::read("{\\rtf1 a" + c.group + "b}", &doc);
    EXPECT_EQ(r.status, rtf::ReadStatus::Ok) << c.what << r.message.toStdString();
    ASSERT_EQ(doc.toRawText(), QString("a") + QChar::ObjectReplacementCharacter + "b") << c.what;
    QTextCursor at(&doc);
    // A cursor reports the format of the character before it, so position 2 gives the format of
    // the picture at index 1.
    at.setPosition(2);
    const QTextImageFormat f = at.charFormat().toImageFormat();
    ASSERT_TRUE(f.isValid()) << c.what;
    // The image format holds only a name and a size; the pixels are a resource of the document,
    // found under that name.
    const QImage got = doc.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
    EXPECT_EQ(got.size(), c.expectedSize) << c.what;
    if (!c.expected.isNull()) {
      // Both sides are brought to one format, so that a difference in depth or alpha channel alone
      // does not count.
      EXPECT_EQ(got.convertToFormat(QImage::Format_RGB32), c.expected.convertToFormat(QImage::Format_RGB32)) << c.what;
    }
    EXPECT_EQ(QSize(twips(f.width()), twips(f.height())), c.shownTwips) << c.what;
  }
}

// Photos of 36 megapixels are within the reader's limits, though past Qt's own default.
TEST(RtfReader, ALargePhotoWithinTheLimitsIsRead) {
  // At 4 bytes a pixel this is 144,000,000 bytes once decoded. The single colour keeps the PNG
  // small, so the test is about the decoded size and not about the length of the RTF.
  QImage photo(6000, 6000, QImage::Format_RGB32);
  photo.fill(QColor(40, 90, 160));
  const QByteArray png = encode(photo, "PNG");
  // Started after the encoding, so that only the reading is measured.
  QElapsedTimer timer;
  timer.start();
  QTextDocument doc;
  const rtf::ReadResult r = rtf::read("{\\rtf1 a" + pictGroup("pngblip", png) + "b}", &doc);
  EXPECT_EQ(r.status, rtf::ReadStatus::Ok) << r.message.toStdString();
  EXPECT_EQ(doc.toRawText(), QString("a") + QChar::ObjectReplacementCharacter + "b");
  EXPECT_LT(timer.elapsed(), 10000);
}

TEST(RtfReader, PicturesLeftOut) {
  const QByteArray png = encode(testImage(4, 4), "PNG");
  // A PNG header that claims 30000 x 30000 pixels: refused before anything is allocated.
  QByteArray huge = png;
  // The width and height of a PNG are big-endian 32-bit numbers at offsets 16 and 20, after the
  // 8-byte signature and the chunk's length and name. 0x7530 is 30000.
  huge.replace(16, 8, QByteArray::fromHex("0000753000007530"));
  const struct {
    const char* what;
    QByteArray rtf;
    rtf::ReadStatus status;
  } cases[] = {
      {"a metafile, which the program does not draw", "{\\rtf1 a{\\pict\\wmetafile8\\picw100\\pich100 010009000003}b}",
       rtf::ReadStatus::Ok},
      {"Word's fallback beside the PNG",
       "{\\rtf1 a{\\*\\shppict" + pictGroup("pngblip", png) + "}{\\nonshppict{\\pict\\wmetafile8 0100}}b}",
       rtf::ReadStatus::Ok},
      {"damaged PNG data", "{\\rtf1 a" + pictGroup("pngblip", png.left(30)) + "b}", rtf::ReadStatus::Damaged},
      {"a picture too large", "{\\rtf1 a" + pictGroup("pngblip", huge) + "b}", rtf::ReadStatus::Damaged},
      {"a DIB whose header lies", "{\\rtf1 a" + pictGroup("dibitmap0", QByteArray::fromHex("ffffff7f0000")) + "b}",
       rtf::ReadStatus::Damaged},
  };
  for (const auto& c : cases) {
    QTextDocument doc;
    const rtf::ReadResult r = rtf::read(c.rtf, &doc);
    EXPECT_EQ(r.status, c.status) << c.what;
    // A message comes exactly when the status is not Ok. A metafile is valid RTF that merely is
    // not drawn, so it gives neither a fault nor a message.
    EXPECT_EQ(r.message.isEmpty(), c.status == rtf::ReadStatus::Ok) << c.what;
    // A picture that cannot be shown stays in the document as a placeholder.
    EXPECT_EQ(doc.toRawText(), QString("a") + QChar::ObjectReplacementCharacter + "b") << c.what;
  }
  // A metafile goes back as it came: its kind, its own size and its bytes.
  QTextDocument doc;
  rtf::read("{\\rtf1 a{\\pict\\wmetafile8\\picw2540\\pich1270\\picwgoal1440\\pichgoal720 010009000003}b}", &doc);
  const QByteArray written = rtf::write(doc);
  // The comparison is literal, so it also fixes the order of the keywords and the line break
  // before the data.
  EXPECT_TRUE(written.contains("{\\pict\\wmetafile8\\picw2540\\pich1270\\picwgoal1440\\pichgoal720\r\n010009000003}"))
      << written.constData();
}

// Saving a document never loses a picture it had, shown or not.
TEST(RtfReader, APictureThatCannotBeShownIsWrittenBackAsItCame) {
  const QByteArray png = encode(testImage(4, 4), "PNG");
  QByteArray huge = png;  // claims 30000 x 30000 pixels
  huge.replace(16, 8, QByteArray::fromHex("0000753000007530"));
  const QByteArray jpegStart = QByteArray::fromHex("ffd8ffe000104a464946000101");  // cut short
  // A bitmap header claiming 40000 x 40000 pixels at 24 bits, with no pixels after it.
  const QByteArray dib =
      QByteArray::fromHex("28000000409c0000409c0000010018000000000000000000130b0000130b00000000000000000000");
  // The samples fail at different stages. The first 40 bytes of the PNG, for example, hold the
  // whole signature and header chunk (33 bytes), so its size is known but its pixels are missing.
  for (const auto& [kind, bytes] :
       {std::pair<QByteArray, QByteArray>{"pngblip", huge}, std::pair<QByteArray, QByteArray>{"pngblip", png.left(40)},
        std::pair<QByteArray, QByteArray>{"jpegblip", jpegStart},
        std::pair<QByteArray, QByteArray>{"dibitmap0", dib}}) {
    QTextDocument doc;
    const rtf::ReadResult r =
        rtf::read("{\\rtf1 a" + pictGroup(kind, bytes, "\\picwgoal1500\\pichgoal750") + "b}", &doc);
    EXPECT_EQ(r.status, rtf::ReadStatus::Damaged);
    EXPECT_TRUE(r.message.contains("placeholder")) << r.message.toStdString();
    const QByteArray written = rtf::write(doc);
    EXPECT_TRUE(written.contains("\\" + kind)) << kind.constData();
    // Cuts out the hex digits: from the line after \pichgoal up to the closing brace, without the
    // line breaks. This relies on the writer putting no other keyword on a line of its own between
    // the goal size and the data.
    QByteArray hex = written.mid(written.indexOf("\\pichgoal"));
    hex = hex.mid(hex.indexOf('\n') + 1);
    hex = hex.left(hex.indexOf('}'));
    hex.replace("\r\n", "");
    EXPECT_EQ(QByteArray::fromHex(hex), bytes) << kind.constData();
  }
}

TEST(RtfReader, BrokenInputGivesTheReadablePart) {
  const struct {
    const char* what;
    QByteArray rtf;
    rtf::ReadStatus status;
    QString text;
  } cases[] = {
      {"truncated", R"({\rtf1 Hello {\b world)", rtf::ReadStatus::Damaged, "Hello world"},
      {"truncated in a picture", R"({\rtf1 Hello {\pict\pngblip 89504e47)", rtf::ReadStatus::Damaged,
       QString("Hello ") + QChar::ObjectReplacementCharacter},
      {"truncated after a backslash", "{\\rtf1 Hello\\", rtf::ReadStatus::Damaged, "Hello"},
      {"truncated in \\'h", "{\\rtf1 Hello\\'e", rtf::ReadStatus::Damaged, "Hello"},
      {"one brace too many", R"({\rtf1 A}}B)", rtf::ReadStatus::Ok, "A"},
      {"groups nested too deep", "{\\rtf1 a" + QByteArray(1000, '{') + "deep" + QByteArray(1000, '}') + "b}",
       rtf::ReadStatus::Damaged, "ab"},
      {"huge parameters",
       R"({\rtf1\fs99999999999999999999 a\li-99999999999 b\u99999999999 c\uc999999999 d\cf4000000000 e})",
       rtf::ReadStatus::Ok, "abde"},
      {"binary data that claims more than there is", R"({\rtf1 a\bin99999999 xyz})", rtf::ReadStatus::Damaged, "a"},
      {"a control word of 100000 letters", "{\\rtf1 a\\" + QByteArray(100000, 'x') + " b}", rtf::ReadStatus::Ok, "ab"},
      {"a \\u that would make a paragraph", R"({\rtf1 a\u8233?b\u13?c})", rtf::ReadStatus::Ok,
       QString("a") + QChar::LineSeparator + "bc"},
  };
  for (const auto& c : cases) {
    QTextDocument doc;
    const rtf::ReadResult r = rtf::read(c.rtf, &doc);
    EXPECT_EQ(r.status, c.status) << c.what << " " << r.message.toStdString();
    EXPECT_EQ(doc.toRawText(), c.text) << c.what;
  }
}

TEST(RtfReader, SomethingElseIsNotRead) {
  QTextDocument doc;
  // The text is put in beforehand to show that NotRtf leaves the document untouched, unlike
  // Damaged, which replaces it with what could be read.
  doc.setPlainText("kept");
  for (const QByteArray& data :
       {QByteArray("plain text"), QByteArray(), QByteArray("{\\rt"), QByteArray("\x89PNG\r\n\x1a\n", 8)}) {
    const rtf::ReadResult r = rtf::read(data, &doc);
    EXPECT_EQ(r.status, rtf::ReadStatus::NotRtf);
    EXPECT_FALSE(r.message.isEmpty());
    EXPECT_EQ(doc.toPlainText(), "kept");
  }
}

TEST(RtfReader, RandomDamageNeverBreaksTheReader) {
  // The fuzzer does this at length; here a fixed sample keeps it in every test run.
  QByteArray base = fixture("wordpad.rtf") + fixture("picture.rtf");
  // The fixed seed makes every run produce the same samples, so the number in a failure message is
  // enough to reproduce it.
  QRandomGenerator random(20081112);
  for (int i = 0; i < 300; ++i) {
    // Each sample starts from the intact bytes; damage does not add up over the loop.
    QByteArray data = base;
    const int edits = 1 + int(random.bounded(20));
    for (int e = 0; e < edits; ++e) {
      // The range must not become zero. Twenty edits can remove at most 20 x 29 = 580 bytes, so
      // the two fixtures together have to be longer than that.
      const int at = int(random.bounded(data.size()));
      switch (random.bounded(3)) {
        case 0: data[at] = char(random.bounded(256)); break;
        case 1: data.remove(at, int(random.bounded(30))); break;
        // Inserts a single character that has a meaning in RTF, which upsets groups and control
        // words far more often than a random byte does.
        default: data.insert(at, "{}\\'\\u-\\bin9\\*"[random.bounded(13)]); break;
      }
    }
    QTextDocument doc;
    // The status is ignored, since any outcome is acceptable for damaged bytes. What counts is
    // that the call returns and that its result survives the round trip below.
    rtf::read(data, &doc);
    QTextDocument again;
    rtf::read(rtf::write(doc), &again);
    // Whatever the reader made of the damage must be something the writer can express: writing it
    // and reading it again has to give the same text and formats.
    EXPECT_EQ(describe(again), describe(doc)) << "sample " << i;
  }
}
