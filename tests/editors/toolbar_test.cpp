// The notepad's formatting toolbar and Edit menu.

#include "fixture.h"

#include <QAction>
#include <QClipboard>
#include <QAbstractItemView>
#include <QComboBox>
#include <QMenu>
#include <QToolBar>

using namespace testsupport;
using edtest::Editors;

namespace {
// Checks that the notepad's toolbar and Edit menu follow the text selection and act on it. SetUp
// leaves "Bold plain" in the box with its first four characters bold, so a test can choose bold,
// plain or mixed text just by selecting. down() and on() address buttons by number, counted from
// 1, and tbrHandler() takes the same numbers to run a command. The tests change the selection or
// run a command, then compare the buttons with the formatting the box reports.
struct Toolbar : Editors {
  NotepadFrm* pad = nullptr;
  FormatBar* bar = nullptr;
  RichTextBox* box = nullptr;
  void SetUp() override {
    Editors::SetUp();
    pad = openPad();
    bar = pad->bar;
    box = pad->RichTextBox1;
    box->setText("Bold plain");
    box->select(0, 4);
    box->setSelBold(true);
    box->setFocus();
  }
  bool down(int index) { return bar->button(index)->isChecked(); }
  bool on(int index) { return bar->button(index)->isEnabled(); }
};
}  // namespace

TEST_F(Toolbar, ButtonsAndMenus) {
  QStringList tips;
  for (int i = 1; i <= 20; ++i) tips << bar->button(i)->toolTip();
  // Separators use up numbers too and show here as empty tips: 5, 10, 14 and 17. That leaves 16
  // real buttons out of 20.
  EXPECT_EQ(tips, QStringList({" Save ",
                               "Open",
                               "New",
                               "Print",
                               "",
                               " Undo ",
                               " Cut ",
                               " Copy ",
                               " Paste ",
                               "",
                               " Bold ",
                               " Italics ",
                               " Underlined ",
                               "",
                               " Font",
                               " Font Size ",
                               "",
                               " Left Justified ",
                               " Center Justified ",
                               " Right Justify "}));
  // Sixteen pictures, one a button, from the program's resources.
  for (int i = 1; i <= 20; ++i) {
    if (bar->button(i)->isSeparator()) continue;
    EXPECT_FALSE(bar->button(i)->icon().pixmap(16, 15).isNull()) << i;
  }
  EXPECT_TRUE(QFile::exists(":/toolbar/bold.png"));
  QSet<QByteArray> distinct;
  for (int i = 1; i <= 20; ++i)
    if (!bar->button(i)->isSeparator()) {
      // One common pixel format makes equal pictures equal byte for byte, and 32-bit pixels leave
      // no padding in the rows. Two buttons sharing a picture would bring the set below 16.
      const QImage image = bar->button(i)->icon().pixmap(16, 15).toImage().convertToFormat(QImage::Format_ARGB32);
      distinct.insert(QByteArray(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
    }
  EXPECT_EQ(distinct.size(), 16);
  QStringList sizes;
  for (int i = 0; i < bar->Combo2->count(); ++i) sizes << bar->Combo2->itemText(i);
  EXPECT_EQ(sizes, QStringList({" 8", " 9", "10", "11", "12", "16", "18", "20", "22"}));
  QStringList edit;
  for (QAction* a : bar->medit->actions()) edit << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(edit, QStringList({"Undo", "-", "Copy", "Cut", "Paste", "-", "Find/Replace.."}));
  // The font list is built on activation, sorted, and again after the window reopens.
  EXPECT_TRUE(bar->fontListBuilt);
  EXPECT_GT(bar->Combo1->count(), 0);
  // bar and box belong to the window unloaded here, so the lines below go through the new pad->bar
  // only.
  NotepadFrm::unload();
  pad = openPad();
  EXPECT_TRUE(pad->bar->fontListBuilt);
  EXPECT_GT(pad->bar->Combo1->count(), 0);
  screenshot(pad, "NotepadFrm");
}

TEST_F(Toolbar, SelectionMirror) {
  // SetUp left 0 to 4 selected, so the selection is moved away first; selecting the same range
  // again would be no change for the toolbar to react to.
  box->select(9, 0);
  box->select(0, 4);
  EXPECT_TRUE(down(11));
  EXPECT_TRUE(on(7) && on(8) && bar->Cut->isEnabled() && bar->Copy->isEnabled());
  box->select(0, 10);  // partly bold
  EXPECT_FALSE(down(11));
  // Over partly bold text the Bold command leaves each part as it was: the first four characters
  // stay bold and the last five plain.
  bar->tbrHandler(11);
  box->select(0, 4);
  EXPECT_EQ(box->selBold(), true);
  box->select(5, 5);
  EXPECT_EQ(box->selBold(), false);
  box->select(3, 0);
  EXPECT_FALSE(on(7) || on(8) || bar->Cut->isEnabled() || bar->Copy->isEnabled());

  // Mixed alignment: all three up.
  box->setText("a\nb");
  box->select(0, 1);
  box->setSelAlignment(RichTextBox::AlignCenterCode);
  box->select(2, 0);
  box->select(0, 1);
  EXPECT_TRUE(down(19));
  // The range covers both paragraphs, the centred "a" and the "b" that was never centred, so no
  // single alignment button can be down.
  box->select(0, 3);
  EXPECT_FALSE(down(18) || down(19) || down(20));

  // Quiet while formatRefreshOff is set.
  box->select(0, 1);
  formatRefreshOff = true;
  // The caret is now in the paragraph that is not centred, yet Center stays down because the
  // buttons were not refreshed.
  box->select(2, 0);
  EXPECT_TRUE(down(19));
  formatRefreshOff = false;
}

TEST_F(Toolbar, CopyPasteAndModified) {
  QApplication::clipboard()->clear();
  processEvents(50);  // activations done: an empty clipboard offers nothing
  pasteAvailable = false;
  notepadModified = false;
  box->select(1, 0);
  box->select(0, 4);
  EXPECT_FALSE(on(9));
  bar->button(8)->trigger();  // Copy
  // Copy leaves the text as it was but still sets notepadModified, along with pasteAvailable.
  EXPECT_TRUE(notepadModified);
  EXPECT_TRUE(pasteAvailable);
  // The clipboard is emptied again, yet Paste comes on at the next selection change: it goes by
  // what Copy recorded, not by what the clipboard holds then.
  QApplication::clipboard()->clear();
  box->select(1, 0);
  EXPECT_TRUE(on(9) && bar->Paste->isEnabled());
}

TEST_F(Toolbar, FontListsFromTheToolbar) {
  // Two fonts: the list keeps its text, takes the focus and opens; Bold then does nothing.
  box->select(0, 4);
  box->setSelFontName("DejaVu Serif");
  box->select(0, 10);
  bar->Combo1->setEditText("kept");
  bar->tbrHandler(15);
  EXPECT_EQ(bar->Combo1->currentText(), "kept");
  EXPECT_TRUE(bar->Combo1->view()->isVisible());
  bar->Combo1->hidePopup();
  EXPECT_TRUE(bar->Combo1->hasFocus());
  bar->tbrHandler(11);
  box->select(5, 5);
  EXPECT_EQ(box->selBold(), false);

  // Sizes: " 8" is 8 points, "10" is 10, and the focus returns to the text.
  for (const auto& [item, points] : {std::pair{0, 8.0}, {2, 10.0}}) {
    box->setFocus();
    box->select(0, 10);
    bar->Combo2->setCurrentIndex(item);
    // setCurrentIndex() does not emit activated(), which Qt sends only for a choice made by the
    // user, so the signal is sent by hand.
    emit bar->Combo2->activated(item);
    EXPECT_EQ(box->selFontSize(), points);
    EXPECT_EQ(QApplication::focusWidget(), box);
  }
}
