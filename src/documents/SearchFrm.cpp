#include "documents/SearchFrm.h"

#include "common/mainfrm.h"
#include "dialogs/dialogkit.h"
#include "documents/NotepadFrm.h"
#include "documents/RichTextBox.h"
#include "platform/rtf/rtf.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QTextDocument>

using namespace dialogkit;

namespace {
const QString kCaption = QStringLiteral("Search & Replace");
}

SearchFrm::SearchFrm() {
  setObjectName(QStringLiteral("SearchFrm"));
  setWindowTitle(kCaption);
  setModal(false);
  Label1 = label(this, "Label1", QStringLiteral("Find what"), 120, 150, 1200, 255);
  Text1 = new QLineEdit(this);
  Text1->setObjectName(QStringLiteral("Text1"));
  place(Text1, 1380, 120, 3000, 315);
  Label2 = label(this, "Label2", QStringLiteral("Replace with"), 120, 570, 1200, 255);
  Text2 = new QLineEdit(this);
  Text2->setObjectName(QStringLiteral("Text2"));
  place(Text2, 1380, 540, 3000, 315);
  const auto push = [this](const char* name, const QString& caption, int left, int top) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(QString::fromLatin1(name));
    place(b, left, top, 1335, 375);
    return b;
  };
  FindButton = push("FindButton", QStringLiteral("Find"), 4560, 120);
  ReplaceButton = push("ReplaceButton", QStringLiteral("Replace"), 4560, 540);
  FindNextButton = push("FindNextButton", QStringLiteral("Find Again"), 4560, 960);
  ReplaceAllButton = push("ReplaceAllButton", QStringLiteral("Replace All"), 4560, 1380);
  Command5 = push("Command5", QStringLiteral("Done"), 4560, 1800);
  Check1 = new QCheckBox(QStringLiteral("Case sensitive"), this);
  Check1->setObjectName(QStringLiteral("Check1"));
  place(Check1, 1380, 1020, 2400, 285);
  Check2 = new QCheckBox(QStringLiteral("Whole word only"), this);
  Check2->setObjectName(QStringLiteral("Check2"));
  place(Check2, 1380, 1380, 2400, 285);
  FindButton->setDefault(true);
  for (QPushButton* b : {ReplaceButton, FindNextButton, ReplaceAllButton, Command5}) b->setAutoDefault(false);
  setTabOrder(Text1, Text2);
  setTabOrder(Text2, FindButton);
  setTabOrder(FindButton, ReplaceButton);
  setTabOrder(ReplaceButton, FindNextButton);
  setTabOrder(FindNextButton, ReplaceAllButton);
  setTabOrder(ReplaceAllButton, Command5);
  setTabOrder(Command5, Check1);
  setTabOrder(Check1, Check2);
  fixClientSize(this, 6015, 2295);

  connect(FindButton, &QPushButton::clicked, this, &SearchFrm::findClick);
  connect(FindNextButton, &QPushButton::clicked, this, &SearchFrm::findNextClick);
  connect(ReplaceButton, &QPushButton::clicked, this, &SearchFrm::replaceClick);
  connect(ReplaceAllButton, &QPushButton::clicked, this, &SearchFrm::replaceAllClick);
  connect(Command5, &QPushButton::clicked, this, &SearchFrm::doneClick);
  setMatched(false);
  // A text to find is enough for Replace All: it finds the first match itself. A new
  // text makes the last search's outcome stale.
  connect(Text1, &QLineEdit::textChanged, this, [this](const QString& text) {
    if (!FindNextButton->isEnabled()) ReplaceAllButton->setEnabled(!text.isEmpty());
  });

  if (auto* editor = qobject_cast<RichTextBox*>(searchEditor.data())) {
    openSelStart = editor->selStart();
    openSelLength = editor->selLength();
    if (openSelLength > 0) Text1->setText(editor->selText());
  }
  if (NotepadFrm::exists()) NotepadFrm::existing()->bar->search->setEnabled(false);
}

SearchFrm::~SearchFrm() {
  if (NotepadFrm::exists()) NotepadFrm::existing()->bar->search->setEnabled(true);
}

int SearchFrm::options() const {
  return (Check1->isChecked() ? RichTextBox::MatchCase : 0) + (Check2->isChecked() ? RichTextBox::WholeWord : 0);
}

RichTextBox* SearchFrm::notepadBox() const {
  return NotepadFrm::exists() ? NotepadFrm::existing()->RichTextBox1 : qobject_cast<RichTextBox*>(searchTarget.data());
}

void SearchFrm::setMatched(bool on) {
  FindNextButton->setEnabled(on);
  ReplaceButton->setEnabled(on);
  ReplaceAllButton->setEnabled(on);
}

void SearchFrm::findClick() {
  if (Text1->text().isEmpty()) return;
  lastMatch = 0;
  auto* target = qobject_cast<RichTextBox*>(searchTarget.data());
  if (!target) target = notepadBox();
  if (!target) return;
  const int pos = target->find(Text1->text(), 0, -1, options());
  if (pos >= 0) {
    setMatched(true);
    if (QWidget* w = target->window()) w->activateWindow();
    lastMatch = pos;
    matchFound = true;
    setWindowTitle(kCaption);
    return;
  }
  matchFound = false;
  lastMatch = -1;  // the search again starts at 0
  findNextClick();
}

void SearchFrm::findNextClick() {
  RichTextBox* box = notepadBox();
  if (!box || Text1->text().isEmpty()) return;
  searchTarget = box;
  box->setFocus();
  box->setSelStart(box->selStart());
  matchFound = false;
  const int pos = box->find(Text1->text(), lastMatch + 1, -1, options());
  if (pos < 0) {
    lastMatch = 0;
    setWindowTitle(kCaption + QStringLiteral(": No more matches"));
    setMatched(false);
    activateWindow();
    Command5->setFocus();
    return;
  }
  lastMatch = pos;
  matchFound = true;
  setWindowTitle(kCaption);
}

bool SearchFrm::selectionIsMatch(RichTextBox* box) const {
  const QString what = Text1->text();
  if (what.isEmpty() || box->selLength() != what.size()) return false;
  return rtf::findText(*box->document(), what, box->selStart(), box->selStart() + box->selLength(), options()) ==
         box->selStart();
}

void SearchFrm::replaceSelection(RichTextBox* box) {
  const int start = box->selStart();
  box->setSelText(Text2->text());
  ++replacementCount;
  // Go on behind the inserted text: a replacement that contains the search text is
  // not found again.
  lastMatch = start + int(Text2->text().size()) - 1;
}

void SearchFrm::replaceClick() {
  RichTextBox* box = notepadBox();
  if (!box) return;
  if (!selectionIsMatch(box)) {
    lastMatch = box->selStart() - 1;
    findNextClick();
    if (!matchFound) return;
  }
  replaceSelection(box);
  findNextClick();
  if (!matchFound) setMatched(false);
  activateWindow();
}

void SearchFrm::replaceAllClick() {
  RichTextBox* box = notepadBox();
  if (!box || Text1->text().isEmpty()) return;
  if (!FindNextButton->isEnabled()) {
    // No match of this text found yet: the run starts at the first one in the text, as
    // Find would.
    findClick();
    box = notepadBox();
    if (!box) return;
  }
  if (!matchFound) {
    // Nothing found: the caption below says so with the count.
  } else if (!selectionIsMatch(box)) {
    lastMatch = box->selStart() - 1;
    findNextClick();
  } else {
    matchFound = true;
  }
  if (matchFound) {
    // The run goes through a cursor of the document, not the box's selection: moving
    // the selection to each match would lay out and scroll the text once a match.
    // Each search starts behind the text just inserted, as Replace does.
    const QString what = Text1->text(), with = Text2->text();
    QTextDocument* doc = box->document();
    QTextCursor batch(doc);
    batch.beginEditBlock();  // one Undo takes the whole run back
    int end = box->selStart();
    for (int pos = end; pos >= 0; pos = rtf::findText(*doc, what, end, -1, options())) {
      batch.setPosition(pos);
      batch.setPosition(pos + int(what.size()), QTextCursor::KeepAnchor);
      rtf::insertPlainText(batch, with);
      ++replacementCount;
      end = pos + int(with.size());
    }
    batch.endEditBlock();
    QTextCursor after(doc);
    after.setPosition(end);
    box->setTextCursor(after);
    lastMatch = 0;  // nothing more to find: the next search starts at the top
    Command5->setFocus();
  }
  setMatched(false);
  setWindowTitle(kCaption + QStringLiteral(": ") +
                 (replacementCount == 1 ? QStringLiteral("1 replacement")
                                        : QStringLiteral(" %1 replacements").arg(replacementCount)));
  activateWindow();
}

void SearchFrm::doneClick() {
  close();
  if (!NotepadFrm::exists()) return;
  RichTextBox* box = NotepadFrm::existing()->RichTextBox1;
  searchEditor = box;
  box->setFocus();
  box->setSelStart(openSelStart);
  box->setSelLength(openSelLength);
}
