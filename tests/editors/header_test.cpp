// The letterhead editor: gTitle.rtf and the letterhead of every letter.

#include "fixture.h"

#include "documents/HeaderFrm.h"
#include "documents/PrintFrm.h"
#include "documents/merge.h"
#include "controls/TulnXPButton.h"

#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QToolBar>
#include <QElapsedTimer>
#include <QTextBlock>

using namespace testsupport;
using edtest::Editors;

namespace {
// Runs the letterhead editor against a real gTitle.rtf in a temporary forms folder and against the
// global letterhead held in memory. SetUp puts the same RTF in both places, so a test can tell
// whether a button changed the file, the global or neither. The tests open the window through
// open(), drive its buttons and toolbar, then compare file bytes, global, editor text and scripted
// message boxes. Some go on to fill a letter's %mh placeholder, which shows what a saved header
// looks like where it is used.
struct Header : Editors {
  // Hides the base fixture's file() helper of the same name, so tests here write the file through
  // QFile themselves.
  QString file;
  QByteArray original =
      "{\\rtf1\\ansi {\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 Town of Example\\par Planning Board}";
  void SetUp() override {
    Editors::SetUp();
    file = folders.forms() + "/gTitle.rtf";
    QFile f(file);
    // A fatal failure here makes gtest skip the test body, so no test runs without its starting
    // file.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(original);
    f.close();
    letterhead = QString::fromLatin1(original);
  }
  void TearDown() override {
    // The window goes before the base teardown and before the temporary folders, which are
    // destroyed with the fixture.
    HeaderFrm::unload();
    Editors::TearDown();
  }
  HeaderFrm* open() {
    HeaderFrm* h = HeaderFrm::instance();
    h->show();
    // The result of the wait that follows is dropped: a desktop that never activates the window
    // costs up to two seconds but fails nothing.
    h->activateWindow();
    (void)QTest::qWaitForWindowActive(h, 2000);
    return h;
  }
};
}  // namespace

TEST_F(Header, CancelChangesNothing) {
  HeaderFrm* h = open();
  EXPECT_EQ(h->RichTextBox1->text(), "Town of Example\nPlanning Board");
  EXPECT_EQ(h->Label3->text(), "");
  h->RichTextBox1->selectAll();
  h->RichTextBox1->setSelBold(true);
  h->Command2->click();
  EXPECT_EQ(TempFolders::readAll(file), original);
  EXPECT_EQ(letterhead, QString::fromLatin1(original));
}

TEST_F(Header, SaveWritesTheFileAndTheNextLetterIsBold) {
  HeaderFrm* h = open();
  // "Town of Example" is 15 characters, positions 0 to 14. The line break is at 15, so "Planning"
  // starts at 16, which the letter check below relies on.
  h->RichTextBox1->select(0, 15);
  h->RichTextBox1->setFocus();
  // Buttons count from 1, and the entries with empty tips take numbers too, which makes Bold the
  // eighth.
  h->bar->button(8)->trigger();  // Bold
  EXPECT_EQ(h->RichTextBox1->selBold(), true);
  h->bar->button(1)->trigger();  // Save
  processEvents();
  EXPECT_FALSE(HeaderFrm::exists() && HeaderFrm::existing()->isVisible());
  // The starting RTF holds no \b, so finding it proves that new content was written.
  EXPECT_TRUE(TempFolders::readAll(file).contains("\\b"));
  EXPECT_TRUE(letterhead.contains("\\b"));

  RichTextBox letter;
  letter.setText("%mh");
  FillLetterPlaceholders(&letter);
  EXPECT_TRUE(letter.text().startsWith("Town of Example"));
  letter.select(0, 4);
  EXPECT_EQ(letter.selBold(), true);
  letter.select(16, 8);
  EXPECT_EQ(letter.selBold(), false);
}

TEST_F(Header, ToolbarActsOnTheEditorAndLeavesTheNotepadAlone) {
  HeaderFrm* h = open();
  // Paste is there before anything was copied.
  pasteAvailable = false;
  h->SelChange();
  EXPECT_TRUE(h->bar->Paste->isEnabled());
  EXPECT_TRUE(h->bar->button(6)->isEnabled());

  // With the focus in the size list, Bold still formats the editor.
  h->RichTextBox1->select(0, 4);
  h->bar->Combo2->setFocus();
  h->tbrHandler(8);
  EXPECT_EQ(h->RichTextBox1->selBold(), true);

  // Cut and Paste keep the notepad's state.
  notepadModified = false;
  h->RichTextBox1->setFocus();
  // Cuts the four selected letters, "Town", and the paste puts them back, so the final text
  // matches only if both actions worked.
  h->bar->Cut->trigger();
  h->bar->Paste->trigger();
  EXPECT_FALSE(notepadModified);
  EXPECT_FALSE(pasteAvailable);
  EXPECT_EQ(h->RichTextBox1->text(), "Town of Example\nPlanning Board");

  // Its own buttons and menu.
  QStringList tips;
  for (int i = 1; i <= 17; ++i) tips << h->bar->button(i)->toolTip();
  EXPECT_EQ(tips, QStringList({" Save ", "", " Undo ", " Cut ", " Copy ", " Paste ", "", " Bold ", " Italics ",
                               " Underlined ", "", " Font", " Font Size ", "", " Left Justified ", " Center Justified ",
                               " Right Justify "}));
  EXPECT_EQ(h->bar->button(18), nullptr);
  QStringList items;
  for (QAction* a : h->bar->medit->actions()) items << a->text();
  EXPECT_EQ(items, QStringList({"Undo", "Copy", "Cut", "Paste"}));
  screenshot(h, "HeaderFrm");
}

TEST_F(Header, MissingOrUnwritableFile) {
  QFile::remove(file);
  // Differs from the text SetUp wrote, so the editor's content shows that it came from the global.
  letterhead = "{\\rtf1 Current {\\b header}}";
  HeaderFrm* h = open();
  EXPECT_EQ(h->RichTextBox1->text(), "Current header");
  EXPECT_TRUE(h->Label3->text().startsWith("gTitle.rtf is missing"));
  // A file that cannot be written: the window stays and the letterhead is kept.
  QDir().mkpath(file);
  h->Command1->click();
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_TRUE(boxes.calls()[0].text.startsWith("The header could not be saved as " + file));
  EXPECT_TRUE(h->isVisible());
  EXPECT_EQ(letterhead, "{\\rtf1 Current {\\b header}}");
  QDir(file).removeRecursively();

  // A read-only user cannot save it.
  readOnlyUser = true;
  boxes.clear();
  h->Command1->click();
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_FALSE(QFile::exists(file));
  readOnlyUser = false;
  // The same click now succeeds, so the flag alone had blocked the save.
  h->Command1->click();
  EXPECT_TRUE(QFile::exists(file));
}

TEST_F(Header, ThePrintDialogsButtonOpensIt) {
  printChoiceCount = 1;
  printChoices[1] = "Current Notepad";
  bool opened = false;
  // Both handlers must be in place before showModal, which returns only after the dialog closes.
  // The outer one registers the inner one before the button is pressed.
  onNextModalOf("PrintFrm", [&](QWidget* w) {
    auto* print = qobject_cast<PrintFrm*>(w);
    onNextModalOf("HeaderFrm", [&opened, print](QWidget* h) {
      opened = h->windowTitle() == " Define Header";
      // The print dialog is cancelled once the header editor has closed, not after a guess.
      QObject::connect(qobject_cast<QDialog*>(h), &QDialog::finished, print,
                       [print] { QMetaObject::invokeMethod(print->ICancel, "click", Qt::QueuedConnection); });
      qobject_cast<HeaderFrm*>(h)->Command2->click();
    });
    // Queued so that this handler returns before the header editor starts its own modal loop.
    QMetaObject::invokeMethod(print->TulnXPButton1, "click", Qt::QueuedConnection);
  });
  PrintFrm::showModal();
  EXPECT_TRUE(opened);
}

// A line added at the end takes the font and alignment of the line above, also when the
// file ends with an empty paragraph, and prints so in the letter.
TEST_F(Header, ANewLastLineTakesTheFormatOfTheLineAbove) {
  const QByteArray fonts = "{\\fonttbl{\\f0 Times New Roman;}{\\f1 Arial;}}";
  for (const QByteArray& ending : {QByteArray("}"), QByteArray("\\par }")}) {
    SCOPED_TRACE(ending.toStdString());
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // RTF sizes are in half points: \fs28 is 14 pt and \fs20 is 10 pt. The new line must therefore
    // be 10 pt, from the last line, and not 14.
    f.write("{\\rtf1\\ansi " + fonts + "\\pard\\qc\\f1\\fs28 Town of Example\\par\\fs20 Planning Board" + ending);
    f.close();
    HeaderFrm* h = open();
    RichTextBox* box = h->RichTextBox1;
    box->setFocus();
    QTextCursor end = box->textCursor();
    end.movePosition(QTextCursor::End);
    // textCursor() returns a copy, so the move has no effect on the editor until it is set back.
    box->setTextCursor(end);
    QTest::keyClick(box, Qt::Key_Return);
    QTest::keyClicks(box, "Tel 555");
    const QTextBlock last = box->document()->lastBlock();
    ASSERT_EQ(last.text(), "Tel 555");
    const QTextCharFormat typed = last.begin().fragment().charFormat();
    EXPECT_EQ(typed.font().family(), "Arial");
    EXPECT_DOUBLE_EQ(typed.font().pointSizeF(), 10);
    EXPECT_EQ(last.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    h->Command1->click();

    RichTextBox letter;
    letter.setText("%mh");
    FillLetterPlaceholders(&letter);
    const int at = letter.text().indexOf("Tel 555");
    ASSERT_GE(at, 0);
    letter.select(at, 7);
    EXPECT_EQ(letter.selFontName(), std::optional<QString>("Arial"));
    EXPECT_EQ(letter.selFontSize(), std::optional<double>(10));
    EXPECT_EQ(letter.textCursor().blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    // TearDown runs once, after both rounds, so the window is dropped here to make the next round
    // read its own file.
    HeaderFrm::unload();
  }
}

// The letterhead is read with the bounds of every form: one beyond them is refused,
// saying why, and the header in use is shown instead.
TEST_F(Header, ALetterheadBeyondTheBoundsOfAFormIsRefused) {
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  // One paragraph ten characters over the limit. The global still holds SetUp's header, which is
  // the text expected in the editor below.
  f.write("{\\rtf1\\ansi " + QByteArray(RichTextBox::kMaxParagraphLength + 10, 'x') + "}");
  f.close();
  QElapsedTimer clock;
  clock.start();
  HeaderFrm* h = open();
  // The time includes the wait for activation in open(), which alone can take two seconds.
  EXPECT_LT(clock.elapsed(), 5000);
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_TRUE(boxes.calls()[0].text.startsWith("The letterhead " + QDir::toNativeSeparators(file) +
                                               " cannot be used:\n"
                                               "A paragraph of this document has "))
      << boxes.calls()[0].text.toStdString();
  EXPECT_EQ(boxes.calls()[0].title, " Define Header");
  EXPECT_EQ(h->RichTextBox1->text(), "Town of Example\nPlanning Board");
  EXPECT_EQ(h->Label3->text(), "gTitle.rtf could not be read; this is the header in use.");
}
