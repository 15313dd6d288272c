// Writing RTF and reading it back: the fixtures survive read → write → read, and the
// writer's output is what other readers expect.

#include "rtftest.h"

#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace rtftest;

TEST(RtfWriter, FixturesRoundTrip) {
  // The expected pieces are in the notation of describe(). In the tabs row the digit after "tab"
  // is Qt's tab type (0 left, 1 right, 2 centre, 3 delimiter) and the number after "@" the
  // position in twips, in the order the paragraph holds them, so 8640 comes before 7200.
  const struct {
    const char* file;
    const char* mustShow;  // part of the description, so that the fixture is not read empty
  } fixtures[] = {
      {"fonts.rtf", "[Courier New,12pt]Courier"},
      {"sizes_colours.rtf", "[Arial,12pt,bg#ffff00]marked"},
      {"alignment_indents.rtf", "li=720 ri=360 fi=-360 sb=120 sa=240"},
      {"tabs.rtf", "tab0@1440 tab2@4320 tab1@8640 tab3@7200"},
      {"pagebreak.rtf", "PAGE mark[Arial,12pt] |[Arial,12pt]Page three."},
      {"accented.rtf", "Café naïve Ångström € “quoted”"},
      {"picture.rtf", "<pict 6x4 shown 180x120 twips"},
      {"field.rtf", "[Arial,12pt,u1,fg#0000ff]the board's page"},
      {"lab.rtf", "[Arial,10pt]%nm"},
      {"table.rtf", "08-12\tSmith\t$50.00"},
      {"wordpad.rtf", "[Symbol,11pt]•\t"},
  };
  for (const auto& f : fixtures) {
    SCOPED_TRACE(f.file);
    const QByteArray source = fixture(f.file);
    ASSERT_FALSE(source.isEmpty());
    QTextDocument first;
    ASSERT_EQ(rtf::read(source, &first).status, rtf::ReadStatus::Ok);
    // A round trip of two equally wrong documents would pass, so the first read is checked on its
    // own before anything is written.
    EXPECT_TRUE(describe(first).contains(QString::fromUtf8(f.mustShow))) << describe(first).toStdString();

    const QByteArray written = rtf::write(first);
    QTextDocument second;
    ASSERT_EQ(rtf::read(written, &second).status, rtf::ReadStatus::Ok);
    // The descriptions are compared rather than the bytes of the fixture, since the writer may
    // spell the same document differently from the program that made the file.
    EXPECT_EQ(describe(second), describe(first)) << written.toStdString();
    // Writing is a fixed point from the first write on.
    EXPECT_EQ(rtf::write(second), written);
  }
}

TEST(RtfWriter, FixtureDetails) {
  QTextDocument doc;
  rtf::read(fixture("accented.rtf"), &doc);
  EXPECT_EQ(doc.toPlainText(),
            QString::fromUtf8("Café naïve Ångström € “quoted”\nПривет and αβγ\n東京€ \U0001F600 end\n"));

  // The same document is used for each fixture: a read replaces what was there, and the exact text
  // expected at the end would show any leftovers.
  rtf::read(fixture("picture.rtf"), &doc);
  // Word's picture comes once, at twice its size; its metafile stand-in is left out.
  EXPECT_EQ(describe(doc).count("<pict"), 2);
  EXPECT_TRUE(describe(doc).contains("<pict 6x4 shown 180x120 twips"));

  rtf::read(fixture("field.rtf"), &doc);
  // Fields show as their result text, with no trace of their instructions.
  EXPECT_EQ(doc.toPlainText(), "See the board's page and page 3.\n");
}

TEST(RtfWriter, OutputIsSevenBitWithEscapes) {
  QTextDocument doc;
  QTextCursor c(&doc);
  c.insertText(QString::fromUtf8("a\\b{c}d é Ω 𝄞\tx") + QChar::LineSeparator + QChar(0x00A0));
  const QByteArray out = rtf::write(doc);
  // The cast matters where char is signed: a byte such as 0xE9 would be negative there and pass as
  // less than 0x80.
  for (const char ch : out) ASSERT_LT(uchar(ch), 0x80u);
  EXPECT_TRUE(out.contains(R"(a\\b\{c\}d \'e9 \u937? \u-10188?\u-8930?\tab x\line\~)")) << out.toStdString();
  QTextDocument back;
  rtf::read(out, &back);
  // Raw text is compared because toPlainText() turns hard spaces into blanks and line separators
  // into newlines, which would hide their loss.
  EXPECT_EQ(back.toRawText(), doc.toRawText());
}

TEST(RtfWriter, HeaderAndParagraphs) {
  QTextDocument doc;
  doc.setDefaultFont(QFont("Arial", 10));
  QTextCursor c(&doc);
  QTextCharFormat red;
  red.setForeground(QColor(255, 0, 0));
  red.setFontFamilies(QStringList{"Courier New"});
  c.insertText("plain ");
  c.insertText("red", red);
  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  // An explicit empty character format keeps the red Courier of the run before out of the second
  // paragraph.
  c.insertBlock(centred, QTextCharFormat());
  c.insertText("second", QTextCharFormat());
  const QByteArray out = rtf::write(doc);
  EXPECT_TRUE(out.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0")) << out.toStdString();
  // The document's default font is entry 0, the one \deff0 names; further fonts follow.
  EXPECT_TRUE(out.contains("{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fnil\\fcharset0 Courier New;}}"));
  // The empty entry before the first semicolon is colour 0, the automatic one, so red is \cf1 and
  // \cf0 goes back to the default.
  EXPECT_TRUE(out.contains("{\\colortbl ;\\red255\\green0\\blue0;}"));
  // Only changes are written. \fs20 is 10 points in half-points, and the second paragraph repeats
  // neither font nor size, because \pard resets paragraph properties and leaves character
  // properties alone.
  EXPECT_TRUE(out.contains("\\pard\\fs20 plain \\f1\\cf1 red\\f0\\cf0\\par\r\n\\pard\\qc second")) << out.toStdString();
  EXPECT_TRUE(out.endsWith("}\r\n"));
}

TEST(RtfWriter, PicturesKeepTheirEncoding) {
  const QImage image = testImage(10, 6);
  // JPEG loses detail on each encoding, so decoding and encoding again would change both the bytes
  // and the picture.
  const QByteArray jpeg = encode(image, "JPEG", 90);
  QTextDocument doc;
  QTextCursor c(&doc);
  // The size is the one shown, in pixels: 20 by 12 becomes goals of 300 by 180 twips, while \picw
  // and \pich keep the picture's own 10 by 6. Without a size the picture's own is used, giving 150
  // by 90.
  ASSERT_TRUE(rtf::insertPicture(c, jpeg, QSizeF(20, 12)));
  ASSERT_TRUE(rtf::insertPicture(c, image));
  const QByteArray out = rtf::write(doc);
  // The JPEG goes out as it came, byte for byte; the image without a file as PNG.
  EXPECT_TRUE(out.contains("\\jpegblip\\picw10\\pich6\\picwgoal300\\pichgoal180"));
  // Line breaks inside the hex data are allowed and don't count, so they are taken out of a copy
  // before comparing.
  EXPECT_TRUE(QByteArray(out).replace("\r\n", "").contains(jpeg.toHex()));
  EXPECT_TRUE(out.contains("\\pngblip\\picw10\\pich6\\picwgoal150\\pichgoal90"));
  QTextDocument back;
  ASSERT_EQ(rtf::read(out, &back).status, rtf::ReadStatus::Ok);
  EXPECT_EQ(describe(back), describe(doc));
}

TEST(RtfWriter, Selection) {
  QTextDocument doc;
  rtf::read(fixture("fonts.rtf"), &doc);
  QTextCursor c(&doc);
  c.setPosition(7);  // "Arial, Courier" ... "Bold"
  // The selection starts inside the first paragraph and ends four characters into the second, so
  // both ends cut through text.
  c.setPosition(doc.findBlockByNumber(1).position() + 4, QTextCursor::KeepAnchor);
  QTextDocument part;
  rtf::read(rtf::write(c), &part);
  // No newline follows "Bold": the cut-off last paragraph must not gain a mark that would add an
  // empty paragraph on reading.
  EXPECT_EQ(part.toPlainText(), "Arial, Courier and back.\nBold");
  EXPECT_TRUE(describe(part).contains("[Times New Roman,12pt,b]Bold"));
}

TEST(RtfWriter, TextValues) {
  // Bytes above 0x7F have to survive the way through a QString unchanged, whereas a character such
  // as Ω, which has no single byte, becomes an escape.
  const QByteArray bytes("{\\rtf1 \xe9\x80}", 10);
  EXPECT_EQ(rtf::fromText(rtf::toText(bytes)), bytes);
  EXPECT_EQ(rtf::fromText(QString::fromUtf8("{\\rtf1 Ω}")), "{\\rtf1 \\u937?}");
}

// What word processors write for superscripts and for the page of a template.
TEST(RtfWriter, RaisedTextAndThePageComeBack) {
  const QByteArray source =
      "{\\rtf1\\ansi\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1417\\margb1134"
      "{\\fonttbl{\\f0 Arial;}}\\f0\\fs24 m{\\up6 2} and H{\\dn4 2}O, back\\par}";
  QTextDocument doc;
  ASSERT_EQ(rtf::read(source, &doc).status, rtf::ReadStatus::Ok);
  // The values stand in the order of the control words in the source; only the top margin differs
  // from the other three, as the fifth value.
  const rtf::PageSetup a4{11906, 16838, 1134, 1134, 1417, 1134};
  EXPECT_EQ(rtf::pageSetup(doc), a4);
  // describe() leaves the baseline offset out, so this test lists the runs with theirs.
  auto offsets = [](const QTextDocument& d) {
    QStringList out;
    for (QTextBlock b = d.begin(); b.isValid(); b = b.next())
      for (auto it = b.begin(); !it.atEnd(); ++it)
        out << it.fragment().text() + "@" + QString::number(it.fragment().charFormat().baselineOffset());
    return out;
  };
  EXPECT_EQ(offsets(doc), QStringList({"m@0", "2@25", " and H@0", "2@-16.6667", "O, back@0"}));

  const QByteArray written = rtf::write(doc);
  EXPECT_TRUE(written.contains("\\paperw11906\\paperh16838\\margl1134\\margr1134\\margt1417\\margb1134"));
  QTextDocument again;
  ASSERT_EQ(rtf::read(written, &again).status, rtf::ReadStatus::Ok);
  EXPECT_EQ(rtf::pageSetup(again), a4);
  EXPECT_EQ(offsets(again), offsets(doc));

  // A document without a page says nothing about one.
  QTextDocument plain;
  ASSERT_EQ(rtf::read("{\\rtf1 text\\par}", &plain).status, rtf::ReadStatus::Ok);
  EXPECT_EQ(rtf::pageSetup(plain), rtf::PageSetup{});
  // Writing a default page would turn "no page given" into a fixed one at the next read.
  EXPECT_FALSE(rtf::write(plain).contains("\\paperw"));
}

TEST(RtfWriter, TheLastParagraphKeepsItsFormatReadBackWholeOrOnALineOfItsOwn) {
  // A letterhead as the header editor saves it: its last line bold and centred, with no
  // paragraph mark after it.
  QTextDocument head;
  QTextCursor c(&head);
  c.insertText("Town of Brisa");
  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  // 24 pixels are exactly 360 twips, so the margin comes back without a rounding difference.
  centred.setLeftMargin(24);
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  c.insertBlock(centred, bold);
  c.insertText("Planning Board", bold);
  const QByteArray out = rtf::write(head);
  // Used both for the letterhead read as a whole document and for the one inserted alone on its
  // line.
  const auto expectLastLine = [](const QTextBlock& b) {
    EXPECT_EQ(b.text(), "Planning Board");
    EXPECT_EQ(b.blockFormat().alignment(), Qt::AlignHCenter);
    EXPECT_EQ(b.blockFormat().leftMargin(), 24);
    EXPECT_EQ(b.begin().fragment().charFormat().fontWeight(), QFont::Bold);
  };

  QTextDocument whole;
  ASSERT_EQ(rtf::read(out, &whole).status, rtf::ReadStatus::Ok);
  expectLastLine(whole.lastBlock());

  // Inserted where a letter's "%mh" stood alone on its line.
  const struct {
    const char* before;
    const char* after;
    bool ownLine;
  } places[] = {{"", "", true}, {"Dear ", ":", false}, {"", " follows", false}};
  for (const auto& p : places) {
    SCOPED_TRACE(std::string(p.before) + "|" + p.after);
    QTextDocument letter;
    QTextCursor at(&letter);
    at.insertText("Date line");
    at.insertBlock();
    at.insertText(p.before);
    // The position is kept before the following text goes in, since inserting moves the cursor
    // along; going back to it puts the insertion between the two parts.
    const int insertAt = at.position();
    at.insertText(p.after);
    at.insertBlock();
    at.insertText("Sincerely");
    at.setPosition(insertAt);
    ASSERT_EQ(rtf::insert(out, at).status, rtf::ReadStatus::Ok);
    // Block 0 is the date line, block 1 ends with "Town of Brisa", and block 2 holds "Planning
    // Board" with whatever followed the insertion point.
    const QTextBlock last = letter.findBlockByNumber(2);
    // The inserted last paragraph passes its format on only if it has the line to itself; with
    // host text before or after it, the host's format wins.
    if (p.ownLine) {
      expectLastLine(last);
    } else {
      EXPECT_EQ(last.text(), QString("Planning Board") + p.after);
      EXPECT_NE(last.blockFormat().alignment(), Qt::AlignHCenter) << "the host paragraph keeps its format";
    }
    // The lines around the insertion must not pick up the centring.
    EXPECT_EQ(letter.firstBlock().blockFormat().alignment(), letter.lastBlock().blockFormat().alignment());
    EXPECT_EQ(letter.lastBlock().text(), "Sincerely");
  }
}
