/*
 * Equips a window's rich text box with a formatting toolbar, font lists, an edit menu and
 * alignment actions. In the notepad style, target() is whichever rich text box has the focus;
 * otherwise it is the one box given. A toolbar press runs tbrHandler() with the button's 1-based
 * position and then SelChange(), which reads the selection's format back and sets the buttons to
 * match; the box's own selChange signal leads there too. In the notepad style, shared flags also
 * record that the text was modified and that something can be pasted.
 */
#include "documents/FormatBar.h"

#include "common/mainfrm.h"
#include "common/services.h"
#include "dialogs/TaskFrm.h"
#include "documents/RichTextBox.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {
// The button pictures, kept in the library's resources (toolbar.qrc).
QIcon picture(FormatBar::Kind kind) {
  // Indexed by the Kind value, so the names must stay in the order of the enum; the empty one
  // holds the separator's place.
  static const char* const names[] = {"save", "open",   "new",       "print", "",     "undo", "cut",    "copy", "paste",
                                      "bold", "italic", "underline", "font",  "size", "left", "center", "right"};
  return QIcon(QStringLiteral(":/toolbar/%1.png").arg(QString::fromLatin1(names[kind])));
}
}  // namespace

// A static library's resources are registered by hand: nothing else would link them in.
static void initToolbarPictures() { Q_INIT_RESOURCE(toolbar); }

// Null when nothing has the focus or the focused widget is of another type, so callers must test
// the result.
RichTextBox* ActiveRichTextBox() { return qobject_cast<RichTextBox*>(QApplication::focusWidget()); }

QVector<FormatBar::Button> FormatBar::notepadButtons() {
  return {{BtnSave, " Save "},
          {BtnOpen, "Open"},
          {BtnNew, "New"},
          {BtnPrint, "Print"},
          {BtnSeparator, ""},
          {BtnUndo, " Undo "},
          {BtnCut, " Cut "},
          {BtnCopy, " Copy "},
          {BtnPaste, " Paste "},
          {BtnSeparator, ""},
          {BtnBold, " Bold "},
          {BtnItalic, " Italics "},
          {BtnUnderline, " Underlined "},
          {BtnSeparator, ""},
          {BtnFontName, " Font"},
          {BtnFontSize, " Font Size "},
          {BtnSeparator, ""},
          {BtnAlignLeft, " Left Justified "},
          {BtnAlignCenter, " Center Justified "},
          {BtnAlignRight, " Right Justify "}};
}

// Drops Save, Open and New from the notepad's list, then turns the leading Print into Save. That
// leaves 17 of 20 entries, and positions differ between the styles: Bold is 11th there and 8th
// here.
QVector<FormatBar::Button> FormatBar::headerButtons() {
  QVector<Button> b = notepadButtons().mid(3);
  b[0] = {BtnSave, " Save "};
  return b;
}

FormatBar::FormatBar(QWidget* window, RichTextBox* box, const QVector<Button>& buttons, Style style)
    : QObject(window), m_window(window), m_box(box), m_buttons(buttons), m_notepad(style == Style::Notepad) {
  // The pictures must be registered before the loop below loads them as icons.
  initToolbarPictures();
  Toolbar1 = new QToolBar(window);
  Toolbar1->setObjectName(QStringLiteral("Toolbar1"));
  Toolbar1->setMovable(false);
  // Neither the toolbar nor its buttons may take the focus on a click: in the notepad style the
  // focused box is the one being formatted, and target() would find none.
  Toolbar1->setFocusPolicy(Qt::NoFocus);
  Toolbar1->setIconSize(QSize(16, 15));
  // Fills slot 0, so that m_actions can be read with the same 1-based index that the handler and
  // the object names use.
  m_actions.append(nullptr);
  for (int i = 0; i < m_buttons.size(); ++i) {
    const Button& b = m_buttons[i];
    QAction* a;
    if (b.kind == BtnSeparator) {
      a = Toolbar1->addSeparator();
    } else {
      a = Toolbar1->addAction(picture(b.kind), QString());
      a->setToolTip(QString::fromLatin1(b.toolTip));
      // The alignment kinds are taken to be the last in the enum; a kind added after them would
      // become a toggle as well.
      const bool toggles = b.kind == BtnBold || b.kind == BtnItalic || b.kind == BtnUnderline || b.kind >= BtnAlignLeft;
      a->setCheckable(toggles);
      const int index = i + 1;
      // Clicking a checkable action flips it at once, whatever the command then does. SelChange()
      // afterwards sets it to the real format of the selection, so a button cannot stay down when
      // nothing was changed.
      connect(a, &QAction::triggered, this, [this, index]() {
        tbrHandler(index);
        SelChange();
      });
      if (QWidget* w = Toolbar1->widgetForAction(a)) w->setFocusPolicy(Qt::NoFocus);
    }
    a->setObjectName(QStringLiteral("Button%1").arg(i + 1));
    m_actions.append(a);
  }

  Combo1 = new QComboBox(window);
  Combo1->setObjectName(QStringLiteral("Combo1"));
  Combo1->setEditable(true);
  Combo1->setInsertPolicy(QComboBox::NoInsert);
  Combo1->setMinimumContentsLength(18);
  Combo2 = new QComboBox(window);
  Combo2->setObjectName(QStringLiteral("Combo2"));
  Combo2->setEditable(true);
  Combo2->setInsertPolicy(QComboBox::NoInsert);
  Combo2->setMinimumContentsLength(3);
  Combo2->addItems({QStringLiteral(" 8"), QStringLiteral(" 9"), QStringLiteral("10"), QStringLiteral("11"),
                    QStringLiteral("12"), QStringLiteral("16"), QStringLiteral("18"), QStringLiteral("20"),
                    QStringLiteral("22")});
  // Adding items to an empty combo box selects the first one; clearing the selection keeps it from
  // showing a size the text may not have.
  Combo2->setCurrentIndex(-1);
  // activated comes from the user's choice and not from setEditText(), so showing the current font
  // does not apply it again. The focus goes back to the box, so typing continues there.
  connect(Combo1, &QComboBox::activated, this, [this]() {
    const QString name = Combo1->currentText().trimmed();
    if (name.isEmpty()) return;
    m_box->setFocus();
    m_box->setSelFontName(name);
  });
  connect(Combo2, &QComboBox::activated, this, [this]() {
    const QString size = Combo2->currentText().trimmed();
    if (size.isEmpty()) return;
    m_box->setFocus();
    // The size may be typed by hand; text that yields no positive number is ignored and the
    // selection keeps its size.
    const double points = Val(size);
    if (points > 0) m_box->setSelFontSize(points);
  });

  medit = new QMenu(QStringLiteral("Edit"), window);
  medit->setObjectName(QStringLiteral("medit"));
  const auto item = [this](const char* name, const char* caption, void (FormatBar::*slot)()) {
    QAction* a = medit->addAction(QString::fromLatin1(caption));
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, slot);
    return a;
  };
  Undo = item("Undo", "Undo", &FormatBar::undoCommand);
  if (m_notepad) medit->addSeparator();
  Copy = item("Copy", "Copy", &FormatBar::copyCommand);
  Cut = item("Cut", "Cut", &FormatBar::cutCommand);
  Paste = item("Paste", "Paste", &FormatBar::pasteCommand);
  search = nullptr;

  // These actions are not put into the edit menu here; they are created for the window to place
  // and act through align().
  const auto alignItem = [this](const char* name, const char* caption, int code) {
    auto* a = new QAction(QString::fromLatin1(caption), this);
    a->setObjectName(QString::fromLatin1(name));
    connect(a, &QAction::triggered, this, [this, code]() { align(code); });
    return a;
  };
  leftjust = alignItem("leftjust", "Left Justify", RichTextBox::AlignLeftCode);
  centerjust = alignItem("centerjust", "Center Justify", RichTextBox::AlignCenterCode);
  rightjust = alignItem("rightjust", "Right Justify", RichTextBox::AlignRightCode);

  // Replaces the box's built-in context menu with the Edit menu, whose items run this class's
  // commands and so keep the shared flags up to date.
  m_box->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(m_box, &QWidget::customContextMenuRequested, this,
          [this](const QPoint& at) { medit->popup(m_box->mapToGlobal(at)); });
  connect(m_box, &RichTextBox::selChange, this, &FormatBar::SelChange);
}

// Can be null in the notepad style, for example while a font list has the focus; the commands then
// do nothing.
RichTextBox* FormatBar::target() const { return m_notepad ? ActiveRichTextBox() : m_box; }

QAction* FormatBar::button(int index) const {
  return index >= 1 && index < m_actions.size() ? m_actions[index] : nullptr;
}

// Returns the 1-based position of the first button of that kind, or 0 if the bar has none.
// button(0) is null, so press() and enable() quietly skip kinds a style leaves out, such as Print
// in the header list.
int FormatBar::indexOf(Kind kind) const {
  for (int i = 0; i < m_buttons.size(); ++i)
    if (m_buttons[i].kind == kind) return i + 1;
  return 0;
}

void FormatBar::press(Kind kind, bool down) {
  if (QAction* a = button(indexOf(kind))) a->setChecked(down);
}

// Keeps a toolbar button and its menu item in the same state; either may be absent.
void FormatBar::enable(Kind kind, QAction* item, bool on) {
  if (QAction* a = button(indexOf(kind))) a->setEnabled(on);
  if (item) item->setEnabled(on);
}

void FormatBar::markModified() {
  if (m_notepad) notepadModified = true;
}

void FormatBar::BoldDown() { press(BtnBold, true); }
void FormatBar::BoldUp() { press(BtnBold, false); }
void FormatBar::ItalicsDown() { press(BtnItalic, true); }
void FormatBar::ItalicsUp() { press(BtnItalic, false); }
void FormatBar::UnderlineDown() { press(BtnUnderline, true); }
void FormatBar::UnderlineUp() { press(BtnUnderline, false); }
void FormatBar::JustLDown() { press(BtnAlignLeft, true); }
void FormatBar::JustLUp() { press(BtnAlignLeft, false); }
void FormatBar::JustCDown() { press(BtnAlignCenter, true); }
void FormatBar::JustCUp() { press(BtnAlignCenter, false); }
void FormatBar::JustRDown() { press(BtnAlignRight, true); }
void FormatBar::JustRUp() { press(BtnAlignRight, false); }

// Copies the state of the selection to the buttons and menu items. It only sets checked and
// enabled states, which does not emit triggered, so no command runs as a result. Without a target
// box the buttons keep their last state.
void FormatBar::SelChange() {
  // Lets the notepad suspend the refresh through a shared flag; the other style ignores it.
  if (formatRefreshOff && m_notepad) return;
  if (RichTextBox* box = target()) {
    enable(FormatBar::BtnUndo, this->Undo, box->canUndo());
    if (m_notepad) enable(FormatBar::BtnPaste, this->Paste, pasteAvailable);
    const bool range = box->selLength() > 0;
    enable(FormatBar::BtnCut, this->Cut, range);
    enable(FormatBar::BtnCopy, this->Copy, range);
    // The format getters return optionals; one without a value shows as a raised button.
    box->selBold().value_or(false) ? BoldDown() : BoldUp();
    box->selItalic().value_or(false) ? ItalicsDown() : ItalicsUp();
    box->selUnderline().value_or(false) ? UnderlineDown() : UnderlineUp();
    // An optional without a value equals none of the codes, so all three alignment buttons are
    // then up.
    const std::optional<int> a = box->selAlignment();
    a == RichTextBox::AlignLeftCode ? JustLDown() : JustLUp();
    a == RichTextBox::AlignCenterCode ? JustCDown() : JustCUp();
    a == RichTextBox::AlignRightCode ? JustRDown() : JustRUp();
  }
  Toolbar1->update();
}

// Takes the 1-based position from the toolbar and ignores one outside the list. The kind is looked
// up in m_buttons, so the same position can mean different commands in the two styles.
void FormatBar::tbrHandler(int index) {
  if (index < 1 || index > m_buttons.size()) return;
  // The header editor's buttons always act on its box, even from a font list.
  if (!m_notepad) m_box->setFocus();
  // Must follow setFocus() above. It may be null, which the format cases below test for.
  RichTextBox* box = target();
  switch (m_buttons[index - 1].kind) {
    case BtnSave:
      // Save, Open, New and Print belong to the window, which supplies them as callbacks; one left
      // unset does nothing.
      if (onSave) onSave();
      break;
    case BtnOpen:
      if (onOpen) onOpen();
      break;
    case BtnNew:
      if (onNew) onNew();
      break;
    case BtnPrint:
      if (onPrint) onPrint();
      break;
    case FormatBar::BtnUndo: undoCommand(); break;
    case FormatBar::BtnCut: cutCommand(); break;
    case FormatBar::BtnCopy: copyCommand(); break;
    case FormatBar::BtnPaste: pasteCommand(); break;
    case BtnBold:
      // Toggles against the format of the selection, not the button's checked state, which the
      // click has already flipped. With no value to toggle, the text is left alone.
      if (box && box->selBold()) box->setSelBold(!*box->selBold());
      break;
    case BtnItalic:
      if (box && box->selItalic()) box->setSelItalic(!*box->selItalic());
      break;
    case BtnUnderline:
      if (box && box->selUnderline()) box->setSelUnderline(!*box->selUnderline());
      break;
    case BtnFontName:
      // Shows the selection's font in the edit field before opening the list; nothing is applied
      // until an entry is activated.
      if (box && box->selFontName()) Combo1->setEditText(*box->selFontName());
      Combo1->setFocus();
      Combo1->showPopup();
      break;
    case BtnFontSize:
      if (box && box->selFontSize()) {
        const double size = *box->selFontSize();
        const QString text = QString::number(size);
        // One-digit sizes get a leading blank to match the list entries, so 8 becomes " 8"; the
        // handler of Combo2 trims it again.
        Combo2->setEditText(text.size() == 1 ? QLatin1Char(' ') + text : text);
      }
      Combo2->setFocus();
      Combo2->showPopup();
      break;
    case BtnAlignLeft: align(RichTextBox::AlignLeftCode); break;
    case BtnAlignCenter: align(RichTextBox::AlignCenterCode); break;
    case BtnAlignRight: align(RichTextBox::AlignRightCode); break;
    case BtnSeparator:
      if (m_notepad && activeTextBox) activeTextBox->setFocus();
      break;
  }
  // Relies on the enum order: Save, Open, New and Print come first and leave the modified flag
  // alone.
  if (m_buttons[index - 1].kind > BtnPrint) markModified();
}

void FormatBar::undoCommand() {
  if (!target()) return;
  m_box->setFocus();
  m_box->undo();
}

void FormatBar::copyCommand() {
  if (!target()) return;
  m_box->setFocus();
  m_box->copy();
  if (m_notepad) pasteAvailable = true;
}

void FormatBar::cutCommand() {
  RichTextBox* box = target();
  if (!box) return;
  box->cut();
  // Marked here as well as in tbrHandler(), because the Edit menu calls this method directly.
  markModified();
  if (m_notepad) pasteAvailable = true;
}

void FormatBar::pasteCommand() {
  RichTextBox* box = target();
  if (!box) return;
  box->paste();
  markModified();
}

void FormatBar::align(int code) {
  if (RichTextBox* box = target()) box->setSelAlignment(code);
}

// Fills the font list once, since reading all families can take noticeable time; later calls
// return at once. The progress bar is driven only when this method opened the wait window itself.
void FormatBar::BuildFontList() {
  if (fontListBuilt) return;
  // A wait window already up belongs to the command that opened this editor (a merge
  // handing over its letter): it is left to that command.
  const bool ownWait = !TaskFrm::exists();
  TaskFrm* wait = ownWait ? TaskFrm::instance() : nullptr;
  if (wait) {
    wait->Label1->setText(QStringLiteral("Building font list..."));
    wait->show();
    wait->setProgress(0);
    QApplication::processEvents();
  }
  QStringList families = QFontDatabase::families();
  families.removeDuplicates();
  std::sort(families.begin(), families.end());
  const int n = int(families.size());
  // Spreads 4095 units of progress over the families: 100 of them give 4095 / 98, rounded to 42
  // each. The max avoids dividing by zero with two families or fewer, and the min below stops the
  // rounded steps at full width.
  const int step = int(std::nearbyint(4095.0 / std::max(n - 2, 1)));
  // Clearing and refilling the list changes the edit text, so what was shown is kept and put back
  // afterwards. The box is hidden meanwhile to avoid repainting for each family.
  const QString kept = Combo1->currentText();
  Combo1->hide();
  Combo1->clear();
  for (int i = 0; i < n; ++i) {
    Combo1->addItem(families[i]);
    if (wait) wait->setProgress(std::min((i + 1) * step, int(TaskFrm::kFullWidth)));
  }
  Combo1->setEditText(kept);
  Combo1->show();
  fontListBuilt = true;
  // Someone else's wait window is neither unloaded nor is the activation taken back from it.
  if (!ownWait) return;
  TaskFrm::unload();
  // The wait window took the activation; the editor had it.
  m_window->activateWindow();
}

void FormatBar::sizeLists() {
  SetComboDropHeight(m_window, Combo1, 29);
  SetComboDropHeight(m_window, Combo2, 14);
}
