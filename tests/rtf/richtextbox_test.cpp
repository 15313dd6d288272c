// The rich text box: text and RTF, the selection and its attributes, find, files,
// undo, read-only and the clipboard formats.

#include "documents/RichTextBox.h"
#include "rtftest.h"

#include <QAbstractTextDocumentLayout>
#include <QElapsedTimer>
#include <QMimeData>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

using namespace rtftest;

namespace {

// Opens the clipboard hooks of the box to the tests.
class Box : public RichTextBox {
 public:
  using RichTextBox::canInsertFromMimeData;
  using RichTextBox::createMimeDataFromSelection;
  using RichTextBox::insertFromMimeData;
};

QString fixtureText(const char* name) { return rtf::toText(fixture(name)); }

}  // namespace

TEST(RichTextBox, TextAndRtf) {
  Box box;
  EXPECT_EQ(box.setTextRTF(fixtureText("lab.rtf")).status, rtf::ReadStatus::Ok);
  EXPECT_EQ(box.text(), "%nm\n%ad\n%zp\n\n");
  EXPECT_EQ(box.textLength(), 13);
  EXPECT_FALSE(box.canUndo());

  Box copy;
  copy.setTextRTF(box.textRTF());
  EXPECT_EQ(describe(*copy.document()), describe(*box.document()));

  // A value without RTF markup is plain text, as the rich text control takes it.
  box.setTextRTF("just words");
  EXPECT_EQ(box.text(), "just words");
  box.setText("a\r\nb");
  EXPECT_EQ(box.text(), "a\nb");
}

TEST(RichTextBox, Selection) {
  Box box;
  box.setTextRTF(fixtureText("lab.rtf"));
  box.setSelStart(4);
  EXPECT_EQ(box.selStart(), 4);
  EXPECT_EQ(box.selLength(), 0);
  box.setSelLength(3);
  EXPECT_EQ(box.selText(), "%ad");
  box.setSelLength(1000);  // kept inside the text
  EXPECT_EQ(box.selLength(), 9);
  EXPECT_EQ(box.selText(), "%ad\n%zp\n\n");
  box.setSelStart(-5);
  EXPECT_EQ(box.selStart(), 0);
  box.setSelStart(500);
  EXPECT_EQ(box.selStart(), 13);

  QSignalSpy changes(&box, &RichTextBox::selChange);
  box.select(0, 3);
  EXPECT_GE(changes.count(), 1);
}

TEST(RichTextBox, AttributesOfAMixedSelection) {
  Box box;
  box.setTextRTF(fixtureText("fonts.rtf"));
  const int second = box.document()->findBlockByNumber(1).position();  // "Bold, italic, ..."
  box.select(second, 4);
  EXPECT_EQ(box.selBold(), true);
  EXPECT_EQ(box.selItalic(), false);
  EXPECT_EQ(box.selFontName(), QString("Times New Roman"));
  EXPECT_EQ(box.selFontSize(), 12.0);
  box.select(second, 6);
  EXPECT_EQ(box.selBold(), std::nullopt);
  EXPECT_EQ(box.selFontName(), QString("Times New Roman"));
  box.select(0, 14);  // "Times, Arial, "
  EXPECT_EQ(box.selFontName(), std::nullopt);
  EXPECT_EQ(box.selBold(), false);

  // The caret reports the character before it.
  box.select(second + 2, 0);
  EXPECT_EQ(box.selBold(), true);

  box.setTextRTF(fixtureText("alignment_indents.rtf"));
  box.select(0, 3);
  EXPECT_EQ(box.selAlignment(), int(RichTextBox::AlignCenterCode));
  box.select(0, box.document()->findBlockByNumber(1).position() + 2);
  EXPECT_EQ(box.selAlignment(), std::nullopt);
  box.setSelAlignment(RichTextBox::AlignRightCode);
  EXPECT_EQ(box.selAlignment(), int(RichTextBox::AlignRightCode));
  EXPECT_EQ(box.document()->findBlockByNumber(2).blockFormat().alignment() & Qt::AlignHorizontal_Mask,
            Qt::AlignJustify);
}

TEST(RichTextBox, SettingAttributes) {
  Box box;
  box.setText("one two three");
  box.select(4, 3);
  box.setSelBold(true);
  box.setSelItalic(true);
  box.setSelUnderline(true);
  box.setSelStrikethru(true);
  box.setSelFontName("Courier New");
  box.setSelFontSize(16);
  box.setSelColor(QColor(0, 0, 255));
  EXPECT_EQ(box.selBold(), true);
  EXPECT_EQ(box.selItalic(), true);
  EXPECT_EQ(box.selUnderline(), true);
  EXPECT_EQ(box.selStrikethru(), true);
  EXPECT_EQ(box.selFontName(), QString("Courier New"));
  EXPECT_EQ(box.selFontSize(), 16.0);
  EXPECT_EQ(box.selColor(), QColor(0, 0, 255));
  box.select(0, 7);
  EXPECT_EQ(box.selBold(), std::nullopt);
  EXPECT_EQ(box.selColor(), std::nullopt);

  // At the caret the attributes are those the next typed text takes.
  box.select(0, 0);
  box.setSelBold(true);
  box.setSelFontName("Arial");
  EXPECT_EQ(box.selBold(), true);
  EXPECT_EQ(box.selFontName(), QString("Arial"));
  QTest::keyClicks(&box, "X");
  box.select(0, 1);
  EXPECT_EQ(box.selText(), "X");
  EXPECT_EQ(box.selBold(), true);
  box.select(1, 7);
  EXPECT_EQ(box.selColor(), std::nullopt);
  EXPECT_TRUE(box.canUndo());

  // Through RTF and back the formats stay.
  Box copy;
  copy.setTextRTF(box.textRTF());
  copy.select(5, 3);
  EXPECT_EQ(copy.selText(), "two");
  EXPECT_EQ(copy.selFontName(), QString("Courier New"));
  EXPECT_EQ(copy.selColor(), QColor(0, 0, 255));
  EXPECT_EQ(copy.selStrikethru(), true);
}

TEST(RichTextBox, ReplacingTheSelection) {
  Box box;
  box.setTextRTF(fixtureText("fonts.rtf"));
  const int second = box.document()->findBlockByNumber(1).position();
  // "Bold, i": the first character is bold, so the new text is bold.
  box.select(second, 7);
  box.setSelText("Heavy");
  EXPECT_EQ(box.selStart(), second + 5);
  EXPECT_EQ(box.selLength(), 0);
  box.select(second, 5);
  EXPECT_EQ(box.selText(), "Heavy");
  EXPECT_EQ(box.selBold(), true);
  EXPECT_EQ(box.document()->findBlockByNumber(1).text().left(12), "Heavytalic, ");

  box.setSelRTF(R"({\rtf1{\fonttbl{\f0 Arial;}}\i\fs40 Big})");
  box.select(second, 3);
  EXPECT_EQ(box.selText(), "Big");
  EXPECT_EQ(box.selItalic(), true);
  EXPECT_EQ(box.selFontSize(), 20.0);
  EXPECT_EQ(box.selFontName(), QString("Arial"));
}

TEST(RichTextBox, Find) {
  Box box;
  box.setText("The cat sat on the catalog. CAT!");
  EXPECT_EQ(box.find("cat", 5), 19);
  EXPECT_EQ(box.selStart(), 19);
  EXPECT_EQ(box.selLength(), 3);
  EXPECT_EQ(box.find("cat", 5, -1, RichTextBox::WholeWord), 28);
  EXPECT_EQ(box.selText(), "CAT");
  EXPECT_EQ(box.find("cat", 0, -1, RichTextBox::WholeWord | RichTextBox::MatchCase), 4);
  // No match: the selection stays.
  EXPECT_EQ(box.find("dog"), -1);
  EXPECT_EQ(box.selStart(), 4);
  EXPECT_EQ(box.selLength(), 3);
}

TEST(RichTextBox, Files) {
  QTemporaryDir dir;
  Box box;
  box.setTextRTF(fixtureText("picture.rtf"));
  const QString rtfPath = dir.filePath("doc.txt");  // the extension does not matter
  ASSERT_TRUE(box.saveFile(rtfPath));
  EXPECT_TRUE(testsupport::TempFolders::readAll(rtfPath).startsWith("{\\rtf1"));
  Box loaded;
  EXPECT_EQ(loaded.loadFile(rtfPath).status, RichTextBox::LoadStatus::Ok);
  EXPECT_EQ(describe(*loaded.document()), describe(*box.document()));

  box.setText("line one\nline two");
  const QString textPath = dir.filePath("print.txt");
  ASSERT_TRUE(box.saveFile(textPath, RichTextBox::FileType::Text));
  EXPECT_EQ(testsupport::TempFolders::readAll(textPath), "line one\r\nline two");

  // A file without RTF markup loads as its text, in UTF-8 or Windows-1252.
  for (const QByteArray& bytes : {QByteArray("caf\xc3\xa9\r\nok \xe2\x82\xac"), QByteArray("caf\xe9\r\nok \x80")}) {
    QFile f(textPath);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    EXPECT_EQ(loaded.loadFile(textPath).status, RichTextBox::LoadStatus::Ok);
    EXPECT_EQ(loaded.text(), QString::fromUtf8("café\nok €"));
  }

  // Binary content and a missing file leave the document as it was.
  QFile bin(dir.filePath("picture.bmp"));
  ASSERT_TRUE(bin.open(QIODevice::WriteOnly));
  bin.write(QByteArray("BM\0\0\x01\x02", 6));
  bin.close();
  const RichTextBox::LoadResult refused = loaded.loadFile(bin.fileName());
  EXPECT_EQ(refused.status, RichTextBox::LoadStatus::Unrecognized);
  EXPECT_EQ(refused.message, "Unrecognizable format.");
  EXPECT_EQ(loaded.loadFile(dir.filePath("missing.rtf")).status, RichTextBox::LoadStatus::Unreadable);
  EXPECT_EQ(loaded.text(), QString::fromUtf8("café\nok €"));

  // A damaged file loads its readable part and says so.
  QFile broken(dir.filePath("broken.rtf"));
  ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
  broken.write("{\\rtf1 Half a docu");
  broken.close();
  const RichTextBox::LoadResult damaged = loaded.loadFile(broken.fileName());
  EXPECT_EQ(damaged.status, RichTextBox::LoadStatus::Damaged);
  EXPECT_TRUE(damaged.loaded());
  EXPECT_EQ(loaded.text(), "Half a docu");
}

TEST(RichTextBox, UndoAndReadOnly) {
  Box box;
  box.setText("abc");
  EXPECT_FALSE(box.canUndo());
  box.moveCursor(QTextCursor::End);
  QTest::keyClicks(&box, "d");
  EXPECT_EQ(box.text(), "abcd");
  EXPECT_TRUE(box.canUndo());

  box.setReadOnly(true);
  QTest::keyClicks(&box, "e");
  EXPECT_EQ(box.text(), "abcd");
  // The program still fills a read-only box.
  box.select(0, 1);
  box.setSelText("A");
  EXPECT_EQ(box.text(), "Abcd");
}

TEST(RichTextBox, ClipboardCarriesRtf) {
  Box source;
  source.setTextRTF(fixtureText("fonts.rtf"));
  const int second = source.document()->findBlockByNumber(1).position();
  source.select(second, 4);
  std::unique_ptr<QMimeData> data(source.createMimeDataFromSelection());
  EXPECT_EQ(data->text(), "Bold");
  EXPECT_TRUE(data->hasHtml());
  ASSERT_TRUE(data->hasFormat("text/rtf"));

  // RTF from another program is preferred to its HTML.
  QMimeData foreign;
  foreign.setHtml("<b>html</b>");
  foreign.setData("text/rtf", R"({\rtf1{\fonttbl{\f0 Arial;}}\ul from rtf})");
  Box target;
  EXPECT_TRUE(target.canInsertFromMimeData(&foreign));
  target.insertFromMimeData(data.get());
  target.insertFromMimeData(&foreign);
  EXPECT_EQ(target.text(), "Boldfrom rtf");
  target.select(0, 4);
  EXPECT_EQ(target.selBold(), true);
  target.select(4, 8);
  EXPECT_EQ(target.selUnderline(), true);

  QMimeData picture;
  picture.setImageData(testImage(5, 5));
  target.insertFromMimeData(&picture);
  EXPECT_TRUE(target.document()->toRawText().endsWith(QChar::ObjectReplacementCharacter));
}

// Paragraphs that Qt can only lay out slowly: a file holding one beyond the box's bounds
// is refused at once and the box keeps its document; a long word under the bounds is
// wrapped anywhere and shows in linear time.
TEST(RichTextBox, HostileParagraphsNeverHoldTheBox) {
  QTemporaryDir dir;
  auto write = [&](const char* name, const QByteArray& bytes) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return f.fileName();
  };
  const QByteArray head = "{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0 ";
  QByteArray runs = head;
  for (int i = 0; i < 200000; ++i) runs += "\\b a\\b0\\i b\\i0 ";
  const struct {
    const char* name;
    QByteArray bytes;
    QString message;
  } refused[] = {
      {"word.rtf", head + QByteArray(5'000'000, 'x') + "\\par }",
       "A paragraph of this document has 5,000,000 characters; the editor shows paragraphs of up to 500,000 characters."},
      {"word.txt", "Title\r\n" + QByteArray(5'000'000, 'x'),
       "A paragraph of this document has 5,000,000 characters; the editor shows paragraphs of up to 500,000 characters."},
      {"runs.rtf", runs + "\\par }",
       "A paragraph of this document changes its format 400,000 times; the editor shows paragraphs of up to 50,000 "
       "changes of format."},
  };
  Box box;
  box.resize(600, 400);
  box.show();
  box.setText("kept");
  for (const auto& c : refused) {
    SCOPED_TRACE(c.name);
    const QString path = write(c.name, c.bytes);
    QElapsedTimer timer;
    timer.start();
    const RichTextBox::LoadResult r = box.loadFile(path);
    EXPECT_EQ(r.status, RichTextBox::LoadStatus::TooLarge);
    EXPECT_FALSE(r.loaded());
    EXPECT_EQ(r.message, c.message);
    EXPECT_EQ(box.text(), "kept");
    EXPECT_LT(timer.elapsed(), 5000 * testsupport::kTimeScale);
  }

  // Picture data is no text: a file of 12 MB that is mostly one picture opens.
  {
    const QString path =
        write("photo.rtf", head + "Site plan: {\\pict\\jpegblip ffd8" + QByteArray(12'000'000, 'a') + "}\\par }");
    const RichTextBox::LoadResult r = box.loadFile(path);
    EXPECT_TRUE(r.loaded()) << r.message.toStdString();
    EXPECT_TRUE(box.text().startsWith("Site plan: " + QString(QChar::ObjectReplacementCharacter)));
  }

  // Under the bounds: a 300 000-character word in a paragraph of its own shows in well
  // under the seconds to minutes it costs when Qt looks for a word boundary.
  const QString word(300000, QLatin1Char('y'));
  const QString path = write("long.rtf", head + "Dear clerk,\\par " + word.toLatin1() + "\\par Regards\\par }");
  QElapsedTimer timer;
  timer.start();
  ASSERT_EQ(box.loadFile(path).status, RichTextBox::LoadStatus::Ok);
  box.document()->documentLayout()->documentSize();
  QTest::qWait(1);
  EXPECT_LT(timer.elapsed(), 3000 * testsupport::kTimeScale);
  EXPECT_TRUE(box.text() == "Dear clerk,\n" + word + "\nRegards\n");
  EXPECT_EQ(box.document()->defaultTextOption().wrapMode(), QTextOption::WrapAnywhere);

  // An ordinary document wraps at words again; a pasted long word switches at once.
  box.setTextRTF(QString::fromLatin1(head) + "one two\\par three}");
  EXPECT_EQ(box.document()->defaultTextOption().wrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
  box.setText(word);
  EXPECT_EQ(box.document()->defaultTextOption().wrapMode(), QTextOption::WrapAnywhere);
  box.setText("one two\nthree");
  EXPECT_EQ(box.document()->defaultTextOption().wrapMode(), QTextOption::WrapAtWordBoundaryOrAnywhere);
  box.moveCursor(QTextCursor::End);
  box.insertPlainText(QString(RichTextBox::kLongestWrappedWord, QLatin1Char('z')));
  EXPECT_EQ(box.document()->defaultTextOption().wrapMode(), QTextOption::WrapAnywhere);
  EXPECT_EQ(box.textLength(), 13 + RichTextBox::kLongestWrappedWord);
  // Typed or pasted into a shown document, a long word costs as little.
  box.setText("one two");
  QTest::qWait(1);
  timer.restart();
  box.moveCursor(QTextCursor::End);
  box.insertPlainText(word);
  box.document()->documentLayout()->documentSize();
  QTest::qWait(1);
  EXPECT_LT(timer.elapsed(), 3000 * testsupport::kTimeScale);
}
