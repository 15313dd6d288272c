// The print layer's placeholders, the addressee lines, the letter merge and the
// windows' template lists.

#include "documents/Editor.h"
#include "documents/NotepadFrm.h"
#include "documents/ReplaceToken.h"
#include "documents/merge.h"
#include "documents/placeholders.h"
#include "common/services.h"
#include "common/mainfrm.h"
#include "fixture.h"

#include <QClipboard>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace testsupport;
using doctest::filled;

namespace {
// Counts pictures by walking the fragments of each block. A fragment is a run of characters with
// one format and a picture is one character, so equal pictures side by side can share a fragment;
// adding its length counts them all.
int imageCount(RichTextBox* box) {
  int n = 0;
  for (QTextBlock b = box->document()->begin(); b.isValid(); b = b.next())
    for (auto it = b.begin(); !it.atEnd(); ++it)
      if (it.fragment().charFormat().isImageFormat()) n += it.fragment().length();
  return n;
}

// A failed assertion leaves only this helper, not the test that called it, and requires it to
// return void.
void writePicture(const QString& path) {
  QDir().mkpath(QFileInfo(path).path());
  QImage img(8, 6, QImage::Format_RGB32);
  img.fill(Qt::red);
  // Saved as PNG whatever the name says; the reader goes by the content.
  ASSERT_TRUE(img.save(path, "PNG"));
}
}  // namespace

TEST(SplitAddress, Lines) {
  const struct {
    const char *name, *address, *street, *city;
  } cases[] = {
      {"  Jane Roe ", "12 Main St, Apt 3, Springfield NY 10001", "12 Main St", "Apt 3, Springfield NY 10001"},
      {"Jane", " 12 Main St ", " 12 Main St ", "<no city state zip>"},
      {"Jane", "", "<no address>", "<no city state zip>"},
      {"Jane", "   ", "<no address>", "<no city state zip>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.address);
    SplitAddress(c.name, c.address);
    EXPECT_EQ(addresseeName, QString(c.name).trimmed());
    EXPECT_EQ(addresseeStreet, c.street);
    EXPECT_EQ(addresseeCityStateZip, c.city);
  }
}

TEST(FillLetterPlaceholders, CodesNumbersAndData) {
  TempFolders folders(false);
  // A fixed clock gives the date and time codes one known result.
  setFixedClock(QDateTime(QDate(2024, 3, 5), QTime(14, 30, 5)));
  dataFolderSetting = folders.data();
  // "##" raises the page number before printing it, so 0 prints as 1.
  pageNumber = 0;
  // The same value serves both forms: "%03" prints it as stored, "%$03" as money, $12.50.
  receiptValues[3] = QStringLiteral("12.5");
  // The name and the city contain codes themselves. They must come out as typed, since filled-in
  // values are not searched again.
  SplitAddress(QStringLiteral("Mr %nm"), QStringLiteral("1 Elm, Town %si"));
  EXPECT_EQ(filled(QStringLiteral("## %dl %ds %tm [%ln%mi%id%ms%me] %nm|%ad|%zp %03 %$03 %26 %PBWATERDIST %"),
                   FillLetterPlaceholders),
            QStringLiteral(
                "1 March 05, 2024 03-05-2024 14:30:05 [] Mr %nm|1 Elm|Town %si 12.5 $12.50 %26 %PBWATERDIST %"));
  EXPECT_EQ(pageNumber, 1);
}

TEST(FillLetterPlaceholders, Pictures) {
  TempFolders folders(false);
  dataFolderSetting = folders.data();
  QClipboard* clipboard = QGuiApplication::clipboard();
  // Text placed here must survive the fill, which shows that pictures are inserted without going
  // through the clipboard.
  clipboard->setText(QStringLiteral("kept"));
  RichTextBox box;
  box.setText(QStringLiteral("%pi %lo %lo %si"));
  FillLetterPlaceholders(&box);
  EXPECT_EQ(imageCount(&box), 0);  // no picture files: the tokens stay
  EXPECT_EQ(box.text(), QStringLiteral("%pi %lo %lo %si"));

  // "%pi" takes its picture from this file, "%lo" from the logo and "%si" from the signature.
  writePicture(folders.data() + "/pics/MP");
  writePicture(folders.data() + "/memos/logo.bmp");
  writePicture(folders.data() + "/memos/sig.bmp");
  // The letterhead's "%lo" is filled; "%si" in a description is data and stays.
  letterhead = QStringLiteral("{\\rtf1\\ansi %lo Town\\par}");
  // The signature file exists by now, so if the name were searched for codes a fourth picture
  // would appear.
  SplitAddress(QStringLiteral("%si"), QString());
  // The letterhead goes in first and brings its own "%lo". Only the first "%lo" in the text gets
  // the logo, so the one typed here stays.
  box.setText(QStringLiteral("%mh %pi %pi %lo %nm"));
  FillLetterPlaceholders(&box);
  EXPECT_EQ(imageCount(&box), 3);  // logo (the letterhead's, the first), two "%pi"
  EXPECT_TRUE(box.text().endsWith(QStringLiteral("%lo %si")));
  EXPECT_EQ(clipboard->text(), QStringLiteral("kept"));

  // A file that is no picture stays as its token.
  QFile bad(folders.data() + "/pics/MP");
  // Truncating replaces the good picture from above under the same name.
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
  bad.write("not a picture at all");
  bad.close();
  box.setText(QStringLiteral("%pi"));
  FillLetterPlaceholders(&box);
  EXPECT_EQ(box.text(), QStringLiteral("%pi"));
  // Nor does one whose header claims 20 000 x 20 000 pixels: it is never decoded.
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly | QIODevice::Truncate));
  bad.write(doctest::bmpHeader(20000, 20000));
  bad.close();
  // The box still holds "%pi" from the failed fill before, so it needs no new text.
  FillLetterPlaceholders(&box);
  EXPECT_EQ(box.text(), QStringLiteral("%pi"));
}

TEST(FillLetterPlaceholders, TenThousandTokens) {
  TempFolders folders(false);
  SplitAddress(QStringLiteral("Jane"), QString());
  RichTextBox box;
  // That makes 20 000 tokens in all. "%nm" grows by one character and "%01" shrinks by two, so the
  // result is right only if each replacement still hits its place after the text has shifted.
  box.setText(QStringLiteral("%nm %01 ").repeated(10000));
  receiptValues[1] = QStringLiteral("v");
  FillLetterPlaceholders(&box);
  EXPECT_EQ(box.text(), QStringLiteral("Jane v ").repeated(10000));
}

TEST(TemplateList, CountCapAndCutShortLists) {
  TempFolders folders(false);
  const QString path = folders.path("3custom.txt");
  // Writes the lines, reads them back with the cap and joins each entry as "title=file", so that
  // one comparison covers both parts.
  const auto titles = [&](const QStringList& lines, int cap) {
    TempFolders::writeLines(path, lines);
    QStringList out;
    for (const TemplateEntry& e : ReadTemplateList(path, cap)) out << e.title + "=" + e.file;
    return out;
  };
  // The count 2.7 rounds to 3, and blanks around titles and file names are dropped.
  EXPECT_EQ(titles({"2.7", " A ", " a.rtf ", "B", "b.rtf", "C", "c.rtf"}, 13),
            (QStringList{"A=a.rtf", "B=b.rtf", "C=c.rtf"}));
  EXPECT_EQ(titles({"abc", "A", "a.rtf"}, 13), QStringList{});
  // The count promises five, but the file ends after "B". A title without its file is left out,
  // unlike in the label catalogue, where it is listed.
  EXPECT_EQ(titles({"5", "A", "a.rtf", "B"}, 13), QStringList{"A=a.rtf"});
  QStringList many{"20"};
  for (int i = 0; i < 20; ++i) many << QString("T%1").arg(i) << QString("f%1.rtf").arg(i);
  EXPECT_EQ(titles(many, 13).size(), 13);
  EXPECT_EQ(titles(many, 11).size(), 11);
  EXPECT_TRUE(ReadTemplateList(folders.path("none.txt"), 13).isEmpty());
}

namespace {
// Registers fillers that note their names in `order`, so a test can see which ones MergeLetter ran
// and in what order, or that none ran.
struct MergeFixture : ::testing::Test {
  TempFolders folders{false};
  MsgBoxScript boxes;
  QStringList order;
  void SetUp() override {
    QDir().mkpath(folders.forms());
    formsFolder = folders.forms();
    QFile f(formsFolder + "/letter.rtf");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // "%W" is filled by window 3 and "%C" by the case filler, code 0. No filler here knows "%nm"
    // or "%sh".
    f.write("{\\rtf1\\ansi Dear %nm, %W %C %sh\\par}");
    f.close();
    RegisterPlugVars(0, [this](RichTextBox* b) {
      order << "case";
      ReplaceToken("%C", "case", 1, b);
    });
    RegisterPlugVars(3, [this](RichTextBox* b) {
      order << "fees";
      // The value contains the case filler's own token, and that filler runs afterwards; "%C" must
      // still stay as data.
      ReplaceToken("%W", "fees %C", 1, b);
    });
    RegisterPlugVars(11, [this](RichTextBox*) { order << "wetlands"; });
  }
  void TearDown() override {
    // The fillers capture this fixture, so they have to leave the registry before it is destroyed.
    for (int code : {0, 3, 11}) UnregisterPlugVars(code);
    NotepadFrm::unload();
    Editor::unload();
  }
};
}  // namespace

TEST_F(MergeFixture, WindowFillerThenTheCaseWindows) {
  // The window's own filler runs first, then the case filler. Code 0 is the case filler itself and
  // must run once, not twice; code 5 has no filler, so only the case part is filled.
  const struct {
    int code;
    QStringList order;
  } cases[] = {{3, {"fees", "case"}}, {11, {"wetlands", "case"}}, {0, {"case"}}, {5, {"case"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    order.clear();
    // Set anew in each round because a merge leaves it empty, as checked below.
    workPath = "SUB";
    ASSERT_TRUE(MergeLetter("letter.rtf", c.code));
    EXPECT_EQ(order, c.order);
  }
  // Without a case window the addressee is empty; the fees value "%C" is data.
  RichTextBox* body = Editor::existing()->RichTextBox1;
  // This is the text of the last round, code 5, where nothing fills "%W".
  EXPECT_EQ(body->text(), QStringLiteral("Dear %nm, %W case %sh\n"));
  ASSERT_TRUE(MergeLetter("letter.rtf", 3));
  EXPECT_EQ(body->text(), QStringLiteral("Dear %nm, fees %C case %sh\n"));
  EXPECT_TRUE(body->isReadOnly());
  EXPECT_EQ(body->selStart(), 0);
  EXPECT_TRUE(Editor::existing()->isVisible());
  EXPECT_EQ(workPath, "");
  EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(MergeFixture, TemplatesThatCannotBeUsed) {
  QFile bin(formsFolder + "/binary.rtf");
  ASSERT_TRUE(bin.open(QIODevice::WriteOnly));
  // The length is given because the data starts with a zero byte, at which a plain string would
  // end.
  bin.write(QByteArray("\x00\x01\x02garbage", 10));
  bin.close();
  // Names with a folder part are refused just like missing files, whichever slash they use. Code 3
  // has a filler, so an empty `order` proves that the merge stopped before filling.
  for (const char* name : {"missing.rtf", "../x.rtf", "sub/x.rtf", "a\\x.rtf", "binary.rtf"}) {
    SCOPED_TRACE(name);
    boxes.clear();
    order.clear();
    EXPECT_FALSE(MergeLetter(name, 3));
    EXPECT_TRUE(order.isEmpty());
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].title, " Error Loading");
    EXPECT_EQ(boxes.calls()[0].icon(), vb::vbCritical);
    EXPECT_EQ(boxes.calls()[0].text,
              "The form file " + formsFolder + "/" + name +
                  " cannot be located\n or not an RTF file. Please check your form definition file "
                  "3custom.txt\nto ensure there are no typos.");
  }
  // A damaged template is merged with its readable part, and the user is told.
  QFile cut(formsFolder + "/cut.rtf");
  ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
  // Both groups are left open at the end of the file.
  cut.write("{\\rtf1\\ansi Dear %C {\\b bold");
  cut.close();
  boxes.clear();
  EXPECT_TRUE(MergeLetter("cut.rtf", 0));
  EXPECT_TRUE(Editor::existing()->RichTextBox1->text().startsWith("Dear case"));
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_TRUE(boxes.calls()[0].text.contains("cut.rtf"));
}

// A template the rich text box would refuse for its size is refused by the merge too,
// with the box's reason, before anything is merged.
TEST_F(MergeFixture, ATemplateBeyondTheBoxsBoundsIsRefusedWithTheBoxsReason) {
  const QString path = formsFolder + "/huge.rtf";
  QFile huge(path);
  ASSERT_TRUE(huge.open(QIODevice::WriteOnly));
  huge.write("{\\rtf1\\ansi Dear %C " + QByteArray(5'000'000, 'x') + "}");
  huge.close();
  // A box of its own supplies the reason, so the test compares the merge's message with it and not
  // with a copy of the text.
  RichTextBox probe;
  const RichTextBox::LoadResult refused = probe.loadFile(path);
  ASSERT_EQ(refused.status, RichTextBox::LoadStatus::TooLarge);
  boxes.clear();
  order.clear();
  EXPECT_FALSE(MergeLetter("huge.rtf", 3));
  EXPECT_TRUE(order.isEmpty());
  ASSERT_EQ(boxes.calls().size(), 1u);
  // The usual message is kept, and the box's reason follows as a last line.
  EXPECT_EQ(boxes.calls()[0].text,
            "The form file " + path +
                " cannot be located\n or not an RTF file. Please check your form definition file "
                "3custom.txt\nto ensure there are no typos.\n" +
                refused.message);
}

TEST_F(MergeFixture, EditBeforePrintHandsOverTmpRtf) {
  editBeforePrint = true;
  ASSERT_TRUE(MergeLetter("letter.rtf", 0));
  // The name is appended directly, so the folder's path has to end with a separator.
  const QString tmp = TempFolderPath() + "tmp.rtf";
  ASSERT_TRUE(NotepadFrm::exists());
  EXPECT_TRUE(NotepadFrm::existing()->isVisible());
  EXPECT_TRUE(NotepadFrm::existing()->RichTextBox1->text().contains("case"));
  // The document name, the work path and the file are checked only once the notepad has closed.
  NotepadFrm::unload();
  EXPECT_EQ(currentDocName, tmp);
  EXPECT_EQ(workPath, tmp);
  const QByteArray saved = TempFolders::readAll(tmp);
  EXPECT_TRUE(saved.startsWith("{\\rtf"));
  EXPECT_TRUE(saved.contains("case"));

  // A tmp.rtf that cannot be written is reported, and the notepad is not opened.
  QFile::remove(tmp);
  // The file from the first merge has to be removed before a folder can take its name; writing to
  // that name then fails.
  ASSERT_TRUE(QDir().mkpath(tmp));  // a folder in the file's place
  boxes.clear();
  EXPECT_FALSE(MergeLetter("letter.rtf", 0));
  // This holds only because the first notepad was unloaded above.
  EXPECT_FALSE(NotepadFrm::exists());
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_TRUE(boxes.calls()[0].text.startsWith("The document could not be saved for editing as " + tmp));
  // Left in place, the folder would block later merges that write the same file.
  ASSERT_TRUE(QDir(tmp).removeRecursively());
}
