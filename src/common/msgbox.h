#pragma once
// Every message box of the program goes through MsgBox, so that its answer lands in
// `response` and tests can answer and record it.

#include <QString>
#include <functional>

class QWidget;

namespace vb {
enum MsgBoxStyle : int {
  vbOKOnly = 0,
  vbOKCancel = 1,
  vbAbortRetryIgnore = 2,
  vbYesNoCancel = 3,
  vbYesNo = 4,
  vbRetryCancel = 5,
  vbCritical = 16,
  vbQuestion = 32,
  vbExclamation = 48,
  vbInformation = 64,
  vbDefaultButton2 = 256,
  vbDefaultButton3 = 512,
};
enum MsgBoxResult : int { vbOK = 1, vbCancel = 2, vbAbort = 3, vbRetry = 4, vbIgnore = 5, vbYes = 6, vbNo = 7 };
}  // namespace vb

// The program's title, shown on message boxes that name no title of their own.
extern const char* const kProgramTitle;  // "Tamro"

struct MsgBoxCall {
  QString text;
  int style = 0;  // buttons + icon + default button, as vb::MsgBoxStyle
  QString title;  // as shown (the program's title when none was given)
  int buttons() const { return style & 7; }
  int icon() const { return style & 0x70; }
};

// Shows a message box (modal, over the active window) and gives its answer
// (vb::MsgBoxResult). The answer is also left in `response`.
int MsgBox(const QString& text, int style = vb::vbOKOnly, const QString& title = QString());

class QMessageBox;
// Sets a message box's title and widens the box so that the frame can show it whole.
void setMessageBoxTitle(QMessageBox* box, const QString& title);
// What a window frame takes beside its title: the window icon and its three buttons.
constexpr int kMessageBoxTitleAllowance = 140;
// The width a message box needs for a window manager to show its title whole: the title
// in the widest of the program's font and the desktop's title and general fonts (bold),
// plus the frame's icon and buttons.
int MessageBoxTitleWidth(const QString& title);

// Tests replace the dialog: the hook gets every call and gives the answer.
using MsgBoxHook = std::function<int(const MsgBoxCall&)>;
void setMsgBoxHook(MsgBoxHook hook);  // an empty hook restores the real dialog
