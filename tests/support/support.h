#pragma once
// What every test executable shares: the offscreen main (main.cpp), temporary
// program and data folders with blank databases, the scripted message box, a fixed
// clock and helpers to drive modal dialogs.

#include "common/msgbox.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QWidget;

#ifndef VEXA_SANITIZED
#define VEXA_SANITIZED 0
#endif

namespace testsupport {

// A sanitizer build runs the program several times slower: a test's time limit is
// multiplied by this, so that such a build checks the memory and not the speed.
inline constexpr int kTimeScale = VEXA_SANITIZED ? 4 : 1;

// The folder holding the blank databases the build made (wrk/).
QString blankDatabaseFolder();
// The source tree (for fixtures under tests/).
QString sourceFolder();

// A temporary program folder ("<tmp>/prog", with wrk/ copied in) and data folder
// ("<tmp>/prog/databases", with every blank database copied in). Resets the
// program-wide values, sets programFolder, dataFolder and formsFolder, fixes the clock
// at 2008-11-12 10:30:00 and turns pauses off. Everything goes when it is destroyed.
class TempFolders {
 public:
  explicit TempFolders(bool withDatabases = true);
  ~TempFolders();
  QString program() const { return m_program; }
  QString data() const { return m_data; }
  QString forms() const;
  QString path(const QString& relative) const;  // under the temporary root
  // Writes a text file (lines joined by CR LF, ended by CR LF).
  static void writeLines(const QString& file, const QStringList& lines);
  static QStringList readLines(const QString& file);  // split at CR LF / LF
  static QByteArray readAll(const QString& file);

 private:
  QTemporaryDir m_root;
  QString m_program, m_data;
};

// Copies the named forms shipped in programfolder/forms into formsFolder (made when
// missing), replacing what is there; a form that does not arrive fails the test.
void installShippedForms(const QStringList& names);

// Answers message boxes from a script and records every one. Without a scripted
// answer a box gets the answer of its default button.
class MsgBoxScript {
 public:
  MsgBoxScript();
  ~MsgBoxScript();
  MsgBoxScript& answer(int vbAnswer);  // queue the next answer
  const std::vector<MsgBoxCall>& calls() const { return m_calls; }
  QStringList texts() const;
  void clear() { m_calls.clear(); }

 private:
  std::deque<int> m_answers;
  std::vector<MsgBoxCall> m_calls;
};

// Runs `action` on the next modal dialog that appears (polling every 10 ms, up to
// `timeoutMs`), then lets the caller's exec() return. Use before the call that
// shows the dialog.
void onNextModal(std::function<void(QWidget*)> action, int timeoutMs = 60000);
// The same for the next modal dialog of a class ("QFileDialog"): a modal window already
// open beneath it is passed over.
void onNextModalOf(const char* className, std::function<void(QWidget*)> action, int timeoutMs = 60000);
// Fails the running test when a wait of onNextModal is still pending, and drops it. The
// test main calls it at the end of every test.
void dropPendingModalWaits();

// Lets queued events run for a while.
void processEvents(int ms = 0);

// Saves the window's picture as <folder>/<name>.png when VEXA_SCREENSHOTS names a
// folder, for looking at the windows; does nothing otherwise.
void screenshot(QWidget* window, const QString& name);

// What a person sees wrong at a glance: a shown control half cut off by the window's edge,
// two shown input controls of one panel on top of each other, a multi-line box too
// low for three lines, a caption wider than its label.
void expectLaidOut(QWidget* window, const QString& name);

// One text of a window's control, found by the control's object name: its caption (a
// button's or a label's text, a frame's title, a menu entry's text) or its tool tip.
struct ControlText {
  enum Kind { Caption, Tip };
  const char* control;
  Kind kind;
  QString text;
};
void expectTexts(const QWidget* window, const QList<ControlText>& texts);
// The entries of a menu a person sees: their texts, "-" for a separator.
QStringList menuEntries(const QMenu* menu);

}  // namespace testsupport
