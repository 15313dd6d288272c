// The text of a document read without building it: the same text, character for
// character, as the document read() builds shows, whatever the file holds. The quick
// scan a search runs over memos not decoded yet gives that text folded, or says it
// cannot tell.

#include "platform/rtf/textscan.h"
#include "rtftest.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <gtest/gtest.h>

using namespace rtftest;

namespace {

// The reference side of the comparisons: builds the whole document and takes its text from Qt.
QString documentText(const QByteArray& data) {
  QTextDocument doc;
  rtf::read(data, &doc);
  return doc.toPlainText();
}

// The start value shows up in a failed comparison if the reader leaves the text untouched; an
// empty one could pass for the text of an empty document.
QString plainText(const QByteArray& data) {
  QString text = QStringLiteral("(not set)");
  rtf::readPlainText(data, &text);
  return text;
}

// Running totals over the calls of expectSameScan, shared by the tests in this process. A test
// that judges them has to set them to zero first.
int scansRead = 0, scansLeftToTheReader = 0;

// The scan's text is the plain text folded, whenever it reads one.
rtf::ScanStatus expectSameScan(const QByteArray& data, const std::string& what) {
  // As in plainText, a start value that no result should equal, so a scan that reports Read
  // without writing the text is caught.
  QString folded = QStringLiteral("(left over)");
  const rtf::ScanStatus status = rtf::scanFoldedText(data, &folded);
  switch (status) {
    case rtf::ScanStatus::Read:
      ++scansRead;
      // Both sides are compared in folded form, as the scan gives no other. The expected text
      // comes from readPlainText, which expectSameText in turn holds against the built document.
      EXPECT_EQ(folded.toStdU16String(), plainText(data).toCaseFolded().toStdU16String()) << what;
      break;
    // The scan may refuse data as not RTF only when the reader's own test agrees.
    case rtf::ScanStatus::NotRtf: EXPECT_FALSE(rtf::isRtf(data)) << what; break;
    // Leaving a document to the reader is an allowed answer, so it is counted and not reported as
    // a failure.
    case rtf::ScanStatus::CannotTell: ++scansLeftToTheReader; break;
  }
  return status;
}

// Checks both shortcuts on one input: the plain text against the built document, then the scan
// against the plain text.
void expectSameText(const QByteArray& data, const std::string& what) {
  EXPECT_EQ(plainText(data).toStdU16String(), documentText(data).toStdU16String()) << what;
  expectSameScan(data, what);
}

// What our own writer makes of a document with most of what minutes hold.
QByteArray writtenDocument() {
  QTextDocument doc;
  QTextCursor c(&doc);
  QTextCharFormat bold, big;
  bold.setFontWeight(QFont::Bold);
  big.setFontPointSize(18);
  big.setFontFamilies({QStringLiteral("Liberation Serif")});
  c.insertText(QStringLiteral("Minutes of the façade hearing — "));
  c.insertText(QStringLiteral("Zoning Board"), bold);
  c.insertText(QString::fromUtf8("\tnaïve résumé ĀŁŻ Ωμέγα 日本 \U0001F600 "), big);
  // toPlainText gives the line separator as a newline and the no-break space as an ordinary space,
  // so the direct reading has to do the same.
  c.insertText(QStringLiteral("line one") + QChar::LineSeparator + QStringLiteral("line two\u00A0kept"));
  c.insertBlock();
  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  c.insertBlock(centred);
  // Braces and backslashes are RTF syntax, so these must come through the writer's escaping and
  // back as plain characters.
  c.insertText(QStringLiteral("50% of lot a_b {braces} \\backslash\\ \"quoted\" O'Brien"));
  c.insertBlock();
  // A picture leaves an object character in Qt's text, which tests that the direct reading keeps
  // its place too.
  c.insertImage(testImage(8, 6));
  c.insertText(QStringLiteral(" after the picture"));
  c.insertBlock();
  QTextTable* table = c.insertTable(2, 3);
  for (int r = 0; r < 2; ++r)
    for (int col = 0; col < 3; ++col)
      table->cellAt(r, col).firstCursorPosition().insertText(QString("r%1c%2").arg(r).arg(col));
  return rtf::write(doc);
}

}  // namespace

TEST(RtfPlainText, SameTextAsTheDocument) {
  const char* const cases[] = {
      R"({\rtf1 \b Bold\b0  two})",
      "{\\rtf1 a\r\nb\r\n}",
      R"({\rtf1\ansi\ansicpg1252 caf\'e9 \'80\'93\'94})",
      R"({\rtf1 \u233?t\u233?\uc2\u8364\'80\'80 x\uc0\u8364 y})",
      R"({\rtf1 {\uc3\u1041 abcd}\u1041?e\uc2 \u1041{x}y})",
      R"({\rtf1 \u-10179?\u-8704? \u-10179?{\b\u-8704?} \u55357?x})",  // a pair split by a format change
      R"({\rtf1\ansi\ansicpg1251 \'c0\'e1})",
      R"({\rtf1{\fonttbl{\f0 Arial;}{\f1\fcharset204 Arial CYR;}}\f1 \'c0\f0 \'e9})",
      R"({\rtf1{\fonttbl{\f1\fcharset128 MS Mincho;}}\f1 \'82\'a0\'93\'fa})",
      R"({\rtf1{\fonttbl{\f1\fcharset2 Symbol;}{\f2\fcharset2 Wingdings;}}{\f1\'b7 a}{\f2\'a7\'fc}})",
      R"({\rtf1 a\~b\-c\_d\\e\{f\}g\tab h\line i\par j\page k\sect l})",
      R"({\rtf1 \emdash\endash\bullet\lquote\rquote\ldblquote\rdblquote\emspace\zwj})",
      R"({\rtf1{\fonttbl{\f0 Arial;}}{\colortbl;\red1\green2\blue3;}{\stylesheet{\s0 Normal;}})"
      R"({\info{\title T}{\author A}}{\*\generator Msftedit;}{\*\unknown stuff}{\header H}Body})",
      R"({\rtf1 shown {\v hidden} {\v0 back} {\*\bkmkstart x}text{\*\bkmkend x}})",
      R"({\rtf1 {\field{\*\fldinst HYPERLINK "x"}{\fldrslt the result}} after})",
      R"({\rtf1 \trowd\cellx100\cellx200 a\cell b\cell\row \trowd\cellx100 c\cell\row d})",
      R"({\rtf1 one\par\par two\par\page\par three\par})",
      R"({\rtf1 \par\page x\page\page y})",
      R"({\rtf1 {\upr{keep me}{\*\ud{unicode \u233?}}} end})",
      R"({\rtf1 {\pict\pngblip 89504e47} pic {\pict\wmetafile8\picwgoal100 0102} wmf {\pict\wmetafile8 } empty})",
      R"({\rtf1 {\*\shppict{\pict\jpegblip ffd8ff}}{\nonshppict{\pict\dibitmap0 00}} x})",
      R"({\rtf1 \bin3 abcdef {\pict\bin2 \x01\x02} z})",
      "{\\rtf1 tab\tin source, nul\x01 and ctl\x1f gone}",
      R"({\rtf1 \u65532?\u8233?\u8232?\u65279?\u160?\u173? end})",
      R"({\rtf1 unclosed {\b group)",
      R"({\rtf1 after the end} trailing text)",
      R"(   {\rtf1 leading blanks})",
      R"({\rtf1\deftab720\paperw12240\margl1440 page setup words})",
      R"({\rtf1 \'e half \'zz bad \'4)",
      "not rtf at all",
      "",
  };
  // The source of a case is also its label in a failure.
  for (const char* c : cases) expectSameText(QByteArray(c), c);
  // The depth limit leaves out the same groups.
  expectSameText("{\\rtf1 " + QByteArray(300, '{') + "deep" + QByteArray(300, '}') + " shallow}", "deep groups");
  expectSameText(writtenDocument(), "our writer's document");
  // Equality alone would hold if both ways lost the same characters, so the text itself is looked
  // for once.
  EXPECT_TRUE(plainText(writtenDocument()).contains(QString::fromUtf8("naïve résumé ĀŁŻ Ωμέγα 日本 \U0001F600")));
}

TEST(RtfPlainText, SameTextForTheFixturesWholeAndDamaged) {
  std::vector<std::pair<QString, QByteArray>> files;
  for (const QString& folder : {QStringLiteral("/tests/rtf/fixtures/"), QStringLiteral("/tests/rtf/fuzz/corpus/")}) {
    const QDir dir(testsupport::sourceFolder() + folder);
    for (const QString& name : dir.entryList({QStringLiteral("*.rtf")}, QDir::Files)) {
      QFile f(dir.filePath(name));
      ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << name.toStdString();
      files.emplace_back(name, f.readAll());
    }
  }
  // A wrong folder would give an empty list, and the loops below would then pass without testing
  // anything.
  ASSERT_GE(files.size(), 15u);
  // A fixed seed makes the damage the same on each run, so a failure can be repeated.
  QRandomGenerator random(38);
  for (const auto& [name, data] : files) {
    expectSameText(data, name.toStdString());
    // Cut short, and with bytes changed: a damaged memo reads the same either way.
    for (int i = 0; i < 20; ++i) {
      // bounded(n) gives 0 to n-1, so the copy is cut somewhere before the end and may be empty.
      // qMax keeps the bound at 1 for an empty file.
      QByteArray damaged = data.left(random.bounded(qMax<qsizetype>(1, data.size())));
      expectSameText(damaged, name.toStdString() + " cut at " + std::to_string(damaged.size()));
      // Starts from the whole file again, so the changed bytes are tested apart from the cut.
      damaged = data;
      // Four places get one of eight characters that matter to RTF: braces, backslash, quote, a
      // letter, a digit, a blank or a carriage return.
      for (int k = 0; k < 4; ++k)
        damaged[random.bounded(qMax<qsizetype>(1, damaged.size()))] = "{}\\'x9 \r"[random.bounded(8)];
      expectSameText(damaged, name.toStdString() + " damaged " + std::to_string(i));
    }
  }
}

// Documents put together at random from the pieces minutes and other programs' files are
// made of, nested and cut anywhere, and every character there is: the scan reads the
// same text as the reader, and reads most of them itself.
TEST(RtfPlainText, TheQuickScanReadsTheFoldedTextOfAnyDocument) {
  QByteArray every = "{\\rtf1 ";
  for (int c = 0x20; c < 0x10000; ++c)
    if (!QChar::isSurrogate(char32_t(c))) every += "\\u" + QByteArray::number(c > 0x7FFF ? c - 65536 : c) + "?";
  for (int b = 0x80; b < 0x100; ++b) every += "\\'" + QByteArray::number(b, 16);
  every += "}";
  EXPECT_EQ(expectSameScan(every, "every character"), rtf::ScanStatus::Read);
  // The upper 128 bytes are repeated under three other character sets, because the meaning of a \'
  // byte depends on the one declared.
  for (const QByteArray& head : {QByteArray("\\ansicpg1250 "), QByteArray("\\mac "), QByteArray("\\pc ")}) {
    QByteArray bytes = "{\\rtf1" + head;
    for (int b = 0x80; b < 0x100; ++b) bytes += "\\'" + QByteArray::number(b, 16);
    EXPECT_EQ(expectSameScan(bytes + "}", "every byte after " + head.toStdString()), rtf::ScanStatus::Read);
  }

  // The last pieces are what the scan leaves to the reader (a double-byte font, a pair
  // of surrogates, settings changed after the text began, a dropped character before
  // \sect): they come in one document of four.
  const char* const pieces[] = {
      "Planning ",
      "The PLANNING Board of the Town met at Zanzibar Hall, ",
      "BOARD ",
      "caf\\'e9 ",
      "\\'c9LAN ",
      "\\'df\\'ff\\'80 ",
      "\\u233?",
      "\\u-4064?",
      "\\u304?",
      "\\uc2\\u8364xy",
      "\\uc0\\u8212",
      "\\u1041\\'41",
      "\\'09",
      "{",
      "}",
      "{\\b ",
      "{\\b Pl}anning",
      "\\b0 ",
      "\\plain ",
      "\\v ",
      "\\v0 ",
      "\\f1 ",
      "\\f2 ",
      "\\f3 ",
      "\\f9 ",
      "\\par ",
      "\\par\r\n",
      "\\\r\n",
      "\\line ",
      "\\tab ",
      "\\page ",
      "\\sect ",
      "\\cell ",
      "\\row ",
      "\\trowd\\cellx100 ",
      "\\~",
      "\\-",
      "\\_",
      "\\\\",
      "\\{",
      "\\}",
      "\\emdash ",
      "\\lquote ",
      "\\*",
      "\\fs24 ",
      "\\fs20",
      "{\\*\\bkmkstart x}",
      "{\\*\\unknown par rtf1}",
      "{\\header H par}",
      "{\\info{\\title T}}",
      "{\\field{\\*\\fldinst HYPERLINK x}{\\fldrslt link}}",
      "{\\pict\\pngblip 8950}",
      "{\\pict\\wmetafile8 }",
      "{\\pict\\wmetafile8 01}",
      "{\\*\\shppict{\\pict\\jpegblip ff}}",
      "{\\nonshppict{\\pict 00}}",
      "\\bin2 ab",
      "{\\upr{ansi}{\\*\\ud{uni\\u233?}}}",
      "\\ud ",
      "{\\colortbl;\\red1\\green2\\blue3;}",
      "{\\stylesheet{\\s0 Normal;}}",
      "\\'4",
      "\\'zz",
      "\t",
      "\x01",
      "\\u65532?",
      "\\u8233?",
      "\\u160?",
      "\\u65279?",
      "  ",
      "par fonttbl Times ",
      // left to the reader
      "\\f4 ",
      "\\u-10179?\\u-8704?",
      "{\\fonttbl{\\f5 Late;}}",
      "\\deff1 ",
      "\\ansicpg1251 ",
      "\\'0d",
      "\\u12?",
  };
  // Seven is the number of pieces after the "left to the reader" mark. A piece added there must
  // raise it, or the first of that group would be drawn as a common one.
  const int common = int(std::size(pieces)) - 7;
  // \f9 among the pieces is not declared here, so choosing an unknown font is tested as well.
  const QByteArray fonts =
      "{\\fonttbl{\\f0\\fswiss\\fcharset0 Times New Roman;}{\\f1\\fcharset2 Symbol;}{\\f2\\fcharset2 "
      "Wingdings;}{\\f3\\fcharset238 Arial CE;}{\\f4\\fcharset128 MS Mincho;}}";
  QRandomGenerator random(91);
  // The earlier tests and the documents above have already counted, and the ratio at the end is
  // meant for the random ones alone.
  scansRead = scansLeftToTheReader = 0;
  for (int i = 0; i < 3000; ++i) {
    QByteArray doc = "{\\rtf1\\ansi\\ansicpg1252\\deff0";
    // One document in three has no font table, so its \f pieces name fonts that were not declared
    // at the start.
    if (i % 3) doc += fonts;
    // Gives 1 to 39 pieces; the upper bound is not included.
    const int n = random.bounded(1, 40);
    // Only when i is divisible by four is the whole table drawn from; the other documents use the
    // common pieces.
    for (int k = 0; k < n; ++k) doc += pieces[random.bounded(i % 4 ? common : int(std::size(pieces)))];
    // One in five lacks its closing brace. Pieces such as "{" and "}" unbalance others anyway.
    if (i % 5) doc += "}";
    expectSameScan(doc, doc.toStdString());
  }
  // Agreement alone would also be reached by a scan that always gave up. If all 3000 are counted,
  // it must read at least 2001 itself: 2001 is more than twice 999, while 2000 is not more than
  // twice 1000.
  EXPECT_GT(scansRead, 2 * scansLeftToTheReader);
}
