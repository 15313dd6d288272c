// Placeholders are found in the plain text of a document and replaced whole.

#include "rtftest.h"

#include <QTextCursor>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace rtftest;

namespace {

// The read status is dropped, so a failed read shows only in what the test expects of the text.
QTextDocument* docOf(const QByteArray& rtfData, QTextDocument* doc) {
  rtf::read(rtfData, doc);
  return doc;
}

}  // namespace

TEST(RtfTokens, TokenAcrossAFormatChangeIsReplacedWhole) {
  QTextDocument doc;
  docOf(fixture("lab.rtf"), &doc);
  // Positions count characters of the whole document from 0, whatever runs the token is spread
  // over.
  EXPECT_EQ(rtf::findToken(doc, "%nm"), QList<int>{0});
  EXPECT_EQ(rtf::replaceToken(&doc, "%nm", "John Smith"), 1);
  EXPECT_EQ(rtf::replaceToken(&doc, "%AD", "12 Main St"), 1);
  EXPECT_EQ(rtf::replaceToken(&doc, "%zp", "Springfield NY 10001"), 1);
  EXPECT_EQ(doc.toPlainText(), "John Smith\n12 Main St\nSpringfield NY 10001\n\n");
  // The value takes the format of the token's first character: Arial 10.
  const QTextCharFormat f = doc.begin().begin().fragment().charFormat();
  // The first fragment holding the whole value shows that it went in with one format, not split
  // where the token's format changed.
  EXPECT_EQ(doc.begin().begin().fragment().text(), "John Smith");
  EXPECT_EQ(f.fontPointSize(), 10.0);
}

// What follows a match decides whether it counts: a letter, digit or underscore makes "%PBFPAID"
// part of a longer name, while a blank, a full stop, another "%" or the end of the text ends it. A
// token made of "#" is found even with a further "#" after it.
TEST(RtfTokens, MatchingRules) {
  const struct {
    const char* what;
    const char* text;
    const char* token;
    QList<int> found;
  } cases[] = {
      {"without regard to case", "a %NM b %nm c %Nm", "%nm", {2, 8, 14}},
      {"not inside a longer name", "%PBFPAIDMM %PBFPAID %PBFPAID_X %PBFPAID2 %PBFPAID.", "%PBFPAID", {11, 41}},
      {"the end of the text ends a token", "x%01", "%01", {1}},
      {"a number token does not take the next digit", "%010 %01 %1", "%01", {5}},
      {"page number", "Page ## of 3, ###", "##", {5, 14}},
      {"non-overlapping", "%%%", "%%", {0}},
      {"a token may end at punctuation of its own", "%a%a", "%a", {0, 2}},
      {"punctuation ends a token", "%nm, %nm.", "%nm", {0, 5}},
  };
  for (const auto& c : cases) {
    QTextDocument doc;
    doc.setPlainText(c.text);
    EXPECT_EQ(rtf::findToken(doc, c.token), c.found) << c.what;
  }
}

// The count is that of the occurrences in the original text, two here, though the result holds
// four.
TEST(RtfTokens, ReplacementIsNeverSearchedAgain) {
  QTextDocument doc;
  doc.setPlainText("%nm and %nm");
  // A value that holds its own token, after its first character too.
  EXPECT_EQ(rtf::replaceToken(&doc, "%nm", "x%nm %nm"), 2);
  EXPECT_EQ(doc.toPlainText(), "x%nm %nm and x%nm %nm");
  // A value longer or shorter than the token moves the later ones correctly.
  doc.setPlainText("%a1 %a1 %a1");
  // The tokens start at 0, 4 and 8; once the earlier ones are gone, the second stands at 1 and the
  // third at 2. Only the two blanks remain.
  EXPECT_EQ(rtf::replaceToken(&doc, "%a1", ""), 3);
  EXPECT_EQ(doc.toPlainText(), "  ");
}

TEST(RtfTokens, RtfValueKeepsItsFormatting) {
  QTextDocument doc;
  docOf(R"({\rtf1{\fonttbl{\f0 Arial;}}\pard %mh\par Dear %nm,\par})", &doc);
  const QString letterhead =
      R"({\rtf1{\fonttbl{\f0 Times New Roman;}}\pard\qc\b\fs28 Town of Vexa\par Planning Board\par})";
  // A value that is itself RTF goes in as formatted text through the same call that takes plain
  // values.
  EXPECT_EQ(rtf::replaceToken(&doc, "%mh", letterhead), 1);
  EXPECT_EQ(rtf::replaceToken(&doc, "%nm", "Ms Doe"), 1);
  // The letterhead ends with \par, so the rest of the "%mh" line stays behind as an empty
  // paragraph. That puts "Dear" in the fourth paragraph, section 3 of the description.
  EXPECT_EQ(doc.toPlainText(), "Town of Vexa\nPlanning Board\n\nDear Ms Doe,\n");
  const QString d = describe(doc);
  // 4 is Qt::AlignHCenter; the blank after it keeps longer numbers from matching.
  EXPECT_TRUE(d.section('\n', 0, 0).startsWith("align=4 ")) << d.toStdString();
  EXPECT_TRUE(d.section('\n', 1, 1).contains("[Times New Roman,14pt,b]Planning Board")) << d.toStdString();
  EXPECT_TRUE(d.section('\n', 3, 3).contains("[Arial,12pt]Dear Ms Doe,")) << d.toStdString();
}

TEST(RtfTokens, FillerAndCount) {
  QTextDocument doc;
  doc.setPlainText("%lo one %lo two %lo");
  const QImage logo = testImage(3, 3);
  // Only the first occurrence becomes the picture; the rest stay as text.
  EXPECT_EQ(rtf::replaceToken(
                &doc, "%lo", [&](QTextCursor& c) { return rtf::insertPicture(c, logo); }, 1),
            1);
  // A picture takes exactly one character in the text, the object replacement character.
  EXPECT_EQ(doc.toRawText(), QString(QChar::ObjectReplacementCharacter) + " one %lo two %lo");
  // A filler that declines leaves the occurrence where it is.
  EXPECT_EQ(rtf::replaceToken(&doc, "%lo", [](QTextCursor&) { return false; }), 0);
  EXPECT_EQ(rtf::findToken(doc, "%lo").size(), 2);
}

TEST(RtfTokens, FindText) {
  QTextDocument doc;
  // "cat" in any case stands at 4, 19, 28, 33, 38 and 42; the one at 19 begins "catalog" and the
  // one at 38 is inside "xcat".
  doc.setPlainText("The cat sat on the catalog. CAT!\ncat\nxcat cat");  // paragraphs at 0, 33 and 37
  const struct {
    const char* text;
    // The end is exclusive and -1 means the end of the document: the match at 19 covers 19 to 21,
    // so it is found with an end of 22 but not 21. A result of -1 means nothing was found, as for
    // an empty search text.
    int from, to, options, expected;
  } cases[] = {
      {"cat", 0, -1, 0, 4},
      {"cat", 5, -1, 0, 19},
      {"cat", 20, -1, 0, 28},
      {"cat", 5, -1, rtf::WholeWord, 28},
      {"cat", 5, -1, rtf::WholeWord | rtf::MatchCase, 33},
      {"cat", 29, -1, 0, 33},
      {"cat", 34, -1, 0, 38},
      {"cat", 34, -1, rtf::WholeWord, 42},
      {"cat", 34, 44, rtf::WholeWord, -1},
      {"CAT", 0, -1, rtf::MatchCase, 28},
      {"cat", 5, 21, 0, -1},
      {"cat", 5, 22, 0, 19},
      {"", 0, -1, 0, -1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(rtf::findText(doc, c.text, c.from, c.to, c.options), c.expected)
        << c.text << " from " << c.from << " options " << c.options;
}
