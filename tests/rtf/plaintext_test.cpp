// The text of a document read without building it: the same text, character for
// character, as the document read() builds shows, whatever the file holds.

#include "rtftest.h"

#include <QDir>
#include <QRandomGenerator>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextTable>
#include <gtest/gtest.h>

using namespace rtftest;

namespace {

QString documentText(const QByteArray& data) {
  QTextDocument doc;
  rtf::read(data, &doc);
  return doc.toPlainText();
}

QString plainText(const QByteArray& data) {
  QString text = QStringLiteral("(not set)");
  rtf::readPlainText(data, &text);
  return text;
}

void expectSameText(const QByteArray& data, const std::string& what) {
  EXPECT_EQ(plainText(data).toStdU16String(), documentText(data).toStdU16String()) << what;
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
  c.insertText(QStringLiteral("line one") + QChar::LineSeparator + QStringLiteral("line two\u00A0kept"));
  c.insertBlock();
  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  c.insertBlock(centred);
  c.insertText(QStringLiteral("50% of lot a_b {braces} \\backslash\\ \"quoted\" O'Brien"));
  c.insertBlock();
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
  for (const char* c : cases) expectSameText(QByteArray(c), c);
  // The depth limit leaves out the same groups.
  expectSameText("{\\rtf1 " + QByteArray(300, '{') + "deep" + QByteArray(300, '}') + " shallow}", "deep groups");
  expectSameText(writtenDocument(), "our writer's document");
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
  ASSERT_GE(files.size(), 15u);
  QRandomGenerator random(38);
  for (const auto& [name, data] : files) {
    expectSameText(data, name.toStdString());
    // Cut short, and with bytes changed: a damaged memo reads the same either way.
    for (int i = 0; i < 20; ++i) {
      QByteArray damaged = data.left(random.bounded(qMax<qsizetype>(1, data.size())));
      expectSameText(damaged, name.toStdString() + " cut at " + std::to_string(damaged.size()));
      damaged = data;
      for (int k = 0; k < 4; ++k)
        damaged[random.bounded(qMax<qsizetype>(1, damaged.size()))] = "{}\\'x9 \r"[random.bounded(8)];
      expectSameText(damaged, name.toStdString() + " damaged " + std::to_string(i));
    }
  }
}
