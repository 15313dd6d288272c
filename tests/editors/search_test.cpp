// Search & Replace over the notepad's text.

#include "fixture.h"

#include "documents/SearchFrm.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

using namespace testsupport;
using edtest::Editors;

namespace {
// Drives the search dialog over a real notepad window and checks what the user would see: the
// selection, the button states, the caption and the text. open() fills the notepad, sets the
// selection and only then triggers the toolbar's search action, so the dialog comes up over that
// selection. The tests then fill Text1 and Text2, click the dialog's buttons and read the outcome
// from pad. A test that calls open() again has got rid of the earlier dialog first, and TearDown
// unloads the dialog before the base fixture cleans up.
struct Search : Editors {
  NotepadFrm* pad = nullptr;
  SearchFrm* open(const QString& text, int selStart = 0, int selLength = 0) {
    pad = openPad();
    pad->RichTextBox1->setText(text);
    pad->RichTextBox1->select(selStart, selLength);
    // A disabled QAction ignores trigger(), and this one is disabled while the dialog is up, so
    // the dialog must be gone before open() can bring up another.
    pad->bar->search->trigger();
    return SearchFrm::existing();
  }
  void TearDown() override {
    SearchFrm::unload();
    Editors::TearDown();
  }
  // Enabled state of Find Again, Replace, Replace All.
  static std::vector<bool> state(SearchFrm* s) {
    return {s->FindNextButton->isEnabled(), s->ReplaceButton->isEnabled(), s->ReplaceAllButton->isEnabled()};
  }
};
const std::vector<bool> kOff{false, false, false}, kOn{true, true, true};
}  // namespace

// Find Again moves on by one character, not by the length of the match: "aa" in "aaaa" is found at
// 0, 1 and 2, and at 3 only one character is left.
TEST_F(Search, OverlappingMatchesThenExhausted) {
  SearchFrm* s = open("aaaa");
  ASSERT_TRUE(s);
  EXPECT_EQ(s->windowTitle(), "Search & Replace");
  EXPECT_EQ(state(s), kOff);
  EXPECT_FALSE(pad->bar->search->isEnabled());
  EXPECT_TRUE(s->FindButton->isDefault());
  s->Text1->setText("aa");
  std::vector<int> found;
  s->FindButton->click();
  found.push_back(pad->RichTextBox1->selStart());
  EXPECT_EQ(state(s), kOn);
  screenshot(s, "SearchFrm");
  // The size limit ends the loop should the search go round and keep finding matches. A right run
  // takes three clicks: two add 1 and 2, the third finds nothing and disables the button.
  while (s->FindNextButton->isEnabled() && found.size() < 10) {
    s->FindNextButton->click();
    // The last click finds nothing, so without this check a fourth position would be pushed.
    if (s->matchFound) found.push_back(pad->RichTextBox1->selStart());
  }
  EXPECT_EQ(found, std::vector<int>({0, 1, 2}));
  EXPECT_EQ(s->windowTitle(), "Search & Replace: No more matches");
  EXPECT_EQ(state(s), kOff);
  EXPECT_EQ(s->focusWidget(), s->Command5);
}

TEST_F(Search, OptionsAndLiteralText) {
  struct Case {
    const char* text;
    const char* what;
    bool matchCase, wholeWord;
    int found;  // -1: none
  };
  // With case matching the "ABC" at 0 is passed over for 4. As a whole word "cat" inside "catalog"
  // does not count, so 8 is found. "a.*b" is looked for as it is written and found after the x, at
  // 1.
  for (const Case& c : {Case{"ABC abc", "abc", true, false, 4}, Case{"catalog cat", "cat", false, true, 8},
                        Case{"xa.*b a.*b", "a.*b", false, false, 1}, Case{"ABC", "abc", false, false, 0},
                        Case{"abc", "x", false, false, -1}}) {
    SearchFrm* s = open(c.text);
    s->Text1->setText(c.what);
    s->Check1->setChecked(c.matchCase);
    s->Check2->setChecked(c.wholeWord);
    s->FindButton->click();
    // A match at position 0 is a valid result, as in the "ABC" case, so a miss is mapped to -1 to
    // keep the two apart.
    EXPECT_EQ(s->matchFound ? pad->RichTextBox1->selStart() : -1, c.found) << c.text;
    SearchFrm::unload();
    NotepadFrm::unload();
  }
}

TEST_F(Search, ReplaceCounts) {
  SearchFrm* s = open("x x x x x x");
  s->Text1->setText("x");
  s->Text2->setText("y");
  s->FindButton->click();
  s->ReplaceButton->click();
  s->ReplaceButton->click();
  EXPECT_EQ(pad->RichTextBox1->text(), "y y x x x x");
  // Each single Replace went on to the next match, so two x's are done already. Replace All
  // carries on from there, and the caption counts both kinds: 2 + 4 = 6.
  s->ReplaceAllButton->click();
  EXPECT_EQ(pad->RichTextBox1->text(), "y y y y y y");
  EXPECT_EQ(s->windowTitle(), "Search & Replace:  6 replacements");
  EXPECT_EQ(state(s), kOff);
  EXPECT_TRUE(notepadModified);
  pad->RichTextBox1->document()->undo();  // one Undo takes the whole run back
  EXPECT_EQ(pad->RichTextBox1->text(), "y y x x x x");

  // One match: "1 replacement". A replacement holding the search text ends.
  for (const auto& [text, what, with, result, caption] :
       {std::tuple{"one two", "two", "2", "one 2", "Search & Replace: 1 replacement"},
        {"a-a-a", "a", "aa", "aa-aa-aa", "Search & Replace:  3 replacements"}}) {
    SearchFrm::unload();
    NotepadFrm::unload();
    s = open(text);
    s->Text1->setText(what);
    s->Text2->setText(with);
    s->FindButton->click();
    // The run resumes behind the inserted text. Turning "a" into "aa" therefore ends after three
    // replacements instead of finding its own output again.
    s->ReplaceAllButton->click();
    EXPECT_EQ(pad->RichTextBox1->text(), result);
    EXPECT_EQ(s->windowTitle(), caption);
  }
}

// Replace All needs no Find first: with a text to find it starts at the first match,
// and when there is none it says so.
TEST_F(Search, ReplaceAllWithoutFind) {
  SearchFrm* s = open("one two one");
  EXPECT_FALSE(s->ReplaceAllButton->isEnabled());  // nothing to find yet
  s->Text1->setText("one");
  s->Text2->setText("1");
  // A text to find is enough for Replace All, while the other two buttons wait for a current
  // match.
  EXPECT_EQ(state(s), std::vector<bool>({false, false, true}));
  s->ReplaceAllButton->click();
  EXPECT_EQ(pad->RichTextBox1->text(), "1 two 1");
  EXPECT_EQ(s->windowTitle(), "Search & Replace:  2 replacements");
  EXPECT_EQ(state(s), kOff);

  // A text that does not occur: nothing changes, and the caption counts nothing.
  s->Text1->setText("three");
  EXPECT_TRUE(s->ReplaceAllButton->isEnabled());
  s->ReplaceAllButton->click();
  EXPECT_EQ(pad->RichTextBox1->text(), "1 two 1");
  // The caption keeps the 2 of the earlier run. In a fresh dialog, as at the end of this test, a
  // miss reads 0.
  EXPECT_EQ(s->windowTitle(), "Search & Replace:  2 replacements");
  SearchFrm::unload();
  NotepadFrm::unload();

  // The text selected when the dialog opened is found and replaced everywhere.
  s = open("cat and cat", 8, 3);
  EXPECT_EQ(s->Text1->text(), "cat");
  s->Text2->setText("dog");
  // The selected "cat" is the one at 8; the one at 0 lies before it and must be replaced too.
  s->ReplaceAllButton->click();
  EXPECT_EQ(pad->RichTextBox1->text(), "dog and dog");
  EXPECT_EQ(s->windowTitle(), "Search & Replace:  2 replacements");
  SearchFrm::unload();
  NotepadFrm::unload();

  s = open("abc");
  s->Text1->setText("x");
  s->ReplaceAllButton->click();
  EXPECT_EQ(pad->RichTextBox1->text(), "abc");
  EXPECT_EQ(s->windowTitle(), "Search & Replace:  0 replacements");
}

TEST_F(Search, ReplaceOnlyReplacesAMatch) {
  SearchFrm* s = open("keep cat", 0, 4);  // "keep" selected, filling Find what
  EXPECT_EQ(s->Text1->text(), "keep");
  s->Text1->setText("cat");
  s->Text2->setText("dog");
  s->FindButton->click();
  pad->RichTextBox1->select(0, 4);  // the user moved the selection
  // Replace goes by the match that was found, not by what is selected now: "keep" is selected, yet
  // the "cat" at 5 changes.
  s->ReplaceButton->click();
  EXPECT_EQ(pad->RichTextBox1->text(), "keep dog");
  // An empty Find what does nothing.
  s->Text1->clear();
  s->FindButton->click();
  EXPECT_EQ(pad->RichTextBox1->text(), "keep dog");
}

// Command5 puts back the selection the dialog was opened over, here 4 and 3, although the match at
// 0 was selected meanwhile. Closing the window leaves the last match selected, the second "one" at
// 8.
TEST_F(Search, DoneRestoresTheSelectionAndTheCloseBoxKeepsTheMatch) {
  SearchFrm* s = open("one two one", 4, 3);
  s->Text1->setText("one");
  s->FindButton->click();
  s->Command5->click();
  processEvents();
  EXPECT_FALSE(SearchFrm::exists());
  EXPECT_EQ(pad->RichTextBox1->selStart(), 4);
  EXPECT_EQ(pad->RichTextBox1->selLength(), 3);
  EXPECT_TRUE(pad->bar->search->isEnabled());

  s = open("one two one");
  s->Text1->setText("one");
  s->FindButton->click();
  s->FindNextButton->click();
  s->close();
  processEvents();
  EXPECT_FALSE(SearchFrm::exists());
  EXPECT_EQ(pad->RichTextBox1->selStart(), 8);
  EXPECT_EQ(pad->RichTextBox1->selLength(), 3);
  EXPECT_TRUE(pad->bar->search->isEnabled());
}
