#pragma once
// The formatting machinery the rich-text editors share: the toolbar Toolbar1, the
// font-name list Combo1, the size list Combo2 and the Edit menu medit (also the text's
// right-click menu). Formatting goes to the control that has the focus, so a click
// while the focus is in a list formats nothing; the toolbar's buttons take no focus.
//

#include <QObject>
#include <QPointer>
#include <QVector>

#include <functional>

class QAction;
class QComboBox;
class QMenu;
class QToolBar;
class QWidget;
class RichTextBox;

class FormatBar : public QObject {
  Q_OBJECT

 public:
  enum Kind {
    BtnSave,
    BtnOpen,
    BtnNew,
    BtnPrint,
    BtnSeparator,
    BtnUndo,
    BtnCut,
    BtnCopy,
    BtnPaste,
    BtnBold,
    BtnItalic,
    BtnUnderline,
    BtnFontName,
    BtnFontSize,
    BtnAlignLeft,
    BtnAlignCenter,
    BtnAlignRight
  };
  struct Button {
    Kind kind;
    const char* toolTip;
  };
  // The notepad's twenty buttons and the header editor's seventeen.
  static QVector<Button> notepadButtons();
  static QVector<Button> headerButtons();

  // The notepad's bar marks its document changed, tracks pasteAvailable and is quiet
  // while formatRefreshOff is set. The header editor's bar keeps no record of changes,
  // leaves Paste enabled, and puts the focus in its box before every button acts.
  enum class Style { Notepad, Header };
  FormatBar(QWidget* window, RichTextBox* box, const QVector<Button>& buttons, Style style);

  QToolBar* Toolbar1;
  QComboBox* Combo1;
  QComboBox* Combo2;
  QMenu* medit;
  QAction* Undo;
  QAction* Copy;
  QAction* Cut;
  QAction* Paste;
  QAction* search;  // added by the window that offers it
  QAction* leftjust;
  QAction* centerjust;
  QAction* rightjust;
  bool fontListBuilt = false;

  // The window's Save, Open, New and Print commands (buttons of those kinds).
  std::function<void()> onSave, onOpen, onNew, onPrint;

  QAction* button(int index) const;  // 1-based, as the buttons are numbered
  int indexOf(Kind kind) const;      // 0 when the bar has no such button

  void SelChange();
  void tbrHandler(int index);
  void BoldDown();
  void BoldUp();
  void ItalicsDown();
  void ItalicsUp();
  void UnderlineDown();
  void UnderlineUp();
  void JustLDown();
  void JustLUp();
  void JustCDown();
  void JustCUp();
  void JustRDown();
  void JustRUp();

  void undoCommand();
  void copyCommand();
  void cutCommand();
  void pasteCommand();
  void align(int code);
  // Fills Combo1 once per window, under the wait window.
  void BuildFontList();
  // Drop-down heights, set on every activation of the window.
  void sizeLists();

 private:
  void press(Kind kind, bool down);
  void enable(Kind kind, QAction* item, bool on);
  void markModified();
  // The box the commands format: the focused control in the notepad, the editor's
  // own box in the header editor.
  RichTextBox* target() const;

  QWidget* m_window;
  RichTextBox* m_box;
  QVector<Button> m_buttons;
  QVector<QAction*> m_actions;  // [0] unused
  bool m_notepad;
};

// The rich text box that has the keyboard focus, or null.
RichTextBox* ActiveRichTextBox();
