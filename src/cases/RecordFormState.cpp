/*
 * Decides which controls of a record window are usable at each moment, and empties, locks and
 * repositions its record. Each change of mode goes through applyState, which lays the shared
 * table, then the window's own rows, then the read-only limits over the controls, so later steps
 * override earlier ones. norm is the way back to browsing: it locks the inputs and picks the state
 * by whether there are rows. SavePosition must have run before RestorePosition, which relies on
 * the bookmark, query and count it stored.
 */
#include "cases/RecordForm.h"

#include "common/mainfrm.h"
#include "controls/TulnXPButton.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSignalBlocker>

// ---------------------------------------------------------------------------------
// The state table rows every record window shares; cells in FormState order:
// browse over an empty table, browse over rows, find, add, edit.
// ---------------------------------------------------------------------------------
namespace {
// In a cell, + enables, - disables and a dot leaves the control as it was. For iNote, "- + - . -"
// means on over rows, off in find and edit, and untouched when adding.
const QList<StateRule>& commonStates() {
  static const QList<StateRule> rules = {
      {"INew", "+ + - - -"},      {"ILocate", "- + + - -"},    {"iBrowse", "- + + - -"},   {"IAdd", "- - - + -"},
      {"IEdit", "- + - - -"},     {"ISave", "- - - - +"},      {"ICancel", "- - + + +"},   {"iDelete", "- + - - -"},
      {"IDoc", "- + - - -"},      {"IPic", "- + - - -"},       {"iNote", "- + - . -"},     {"recinfod", "- + - . -"},
      {"iPrint", "- + - . -"},    {"IMoveFirst", "- . - - -"}, {"IMovePrev", "- . - - -"}, {"IMoveNext", "- . - - -"},
      {"IMoveLast", "- . - - -"}, {"File", "+ + - - -"},       {"help", "+ + . - -"},      {"About", "+ + . . ."},
      {"newr", "+ + . . ."},      {"addr", "- - . . ."},       {"saver", "- - . . ."},     {"delr", "- + . . ."},
      {"find", "- + . . ."},      {"doprint", "- + . . ."},    {"Quit", "+ + . . ."},
  };
  return rules;
}

const char* const kReadOnlyHidden[] = {"INew", "IAdd", "IEdit", "ISave"};
const char* const kReadOnlyOff[] = {"newr", "addr", "saver", "delr"};

void setControlEnabled(QObject* o, bool on) {
  // The menu test must come first: a QMenu is also a QWidget, and it is the menu's action that
  // greys its entry in the menu bar.
  if (auto* menu = qobject_cast<QMenu*>(o)) menu->menuAction()->setEnabled(on);
  else if (auto* action = qobject_cast<QAction*>(o)) action->setEnabled(on);
  else if (auto* w = qobject_cast<QWidget*>(o)) w->setEnabled(on);
}
}  // namespace

// ---------------------------------------------------------------------------------
// States and field routines
// ---------------------------------------------------------------------------------
void RecordForm::applyState(FormState state) {
  m_state = state;
  const int col = int(state);
  auto apply = [this, col](const StateRule& rule) {
    const QStringList cells = rule.cells.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // A row with fewer cells than there are states leaves its control alone in the states it
    // lacks.
    if (col >= cells.size()) return;
    QObject* o = control(rule.control);
    // Names that control() does not know are looked up as actions, by object name.
    if (!o) o = findChild<QAction*>(rule.control);
    if (!o) return;
    if (cells[col] == QLatin1String("+")) setControlEnabled(o, true);
    else if (cells[col] == QLatin1String("-")) setControlEnabled(o, false);
  };
  for (const StateRule& r : commonStates()) apply(r);
  // The window's own rows come second, so their + or - wins over the shared row, while a dot keeps
  // the shared result.
  for (const StateRule& r : m_desc.extraStates) apply(r);
  if (state == FormState::BrowseRows) {
    ILocate->setCaption(QStringLiteral("&Locate"));
    ILocate->setDefault(false);
  } else if (state == FormState::Find) {
    ILocate->setCaption(QStringLiteral("Find"));
    ILocate->setDefault(true);
  }
  if (state == FormState::Find || state == FormState::Add) Label40->setText(QStringLiteral("enter data"));
  if (state == FormState::BrowseRows) updatethermo(0);
  // This has to follow the tables, which have just enabled some of these actions again.
  if (readOnlyUser) {
    for (const char* n : kReadOnlyHidden)
      if (QWidget* w = control(QString::fromLatin1(n))) w->hide();
    for (const char* n : kReadOnlyOff)
      if (auto* a = findChild<QAction*>(QString::fromLatin1(n))) a->setEnabled(false);
  }
  showFileAccess();
}

void RecordForm::norm() {
  LockFields();
  // Done after LockFields, which may have enabled some of these through enabledWhileLocked.
  for (const QString& n : m_desc.offInBrowse)
    if (QWidget* w = control(n)) w->setEnabled(false);
  applyState(dbisempty() ? FormState::BrowseEmpty : FormState::BrowseRows);
}

void RecordForm::SetFindMode() { applyState(FormState::Find); }
void RecordForm::SetAddMode() { applyState(FormState::Add); }
void RecordForm::SetEditMode() { applyState(FormState::Edit); }

void RecordForm::setInputsEnabled(bool on) {
  // The bound is inclusive: a boxCount of 12 visits boxes 0 to 12, and numbers without a box are
  // skipped.
  for (int i = 0; i <= m_desc.boxCount; ++i)
    if (QWidget* w = box(i)) w->setEnabled(on);
  for (const QString& n : m_desc.inputControls)
    if (QWidget* w = control(n)) w->setEnabled(on);
  // These run opposite to the inputs: usable while the fields are locked, off while they are open.
  for (const QString& n : m_desc.enabledWhileLocked)
    if (QWidget* w = control(n)) w->setEnabled(!on);
}

void RecordForm::LockFields() { setInputsEnabled(false); }
void RecordForm::UnlockFields() { setInputsEnabled(true); }

void RecordForm::ClearFields() {
  for (int i = 0; i <= m_desc.boxCount; ++i) {
    QWidget* w = box(i);
    if (!w) continue;
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
      e->clear();
      // A box without a positive limit gets 32767, the usual maximum of a QLineEdit.
      e->setMaxLength(boxLimit(i) > 0 ? boxLimit(i) : 32767);
    } else {
      setControlText(w, QString());
    }
  }
  for (const QString& n : m_desc.inputControls) {
    QWidget* w = control(n);
    if (auto* cb = qobject_cast<QComboBox*>(w)) cb->setEditText(QString::fromLatin1(kSelectText));
    else if (auto* ch = qobject_cast<QCheckBox*>(w)) ch->setChecked(false);
    else if (auto* d = qobject_cast<QDateEdit*>(w)) {
      // Setting today's date here must not reach the date handlers as if the user had changed it.
      const QSignalBlocker quiet(d);
      d->setDate(Today());
    }
  }
  // Runs last, so what the window sets here is not cleared again.
  if (m_desc.afterClear) m_desc.afterClear(this);
}

void RecordForm::SavePosition() {
  savedBookmark = datPrimaryRS.bookmark();
  savedRecordSource = datPrimaryRS.query();
  savedRecordCount = int(recordCount);  // the whole count, past 32 767 too
}

void RecordForm::RestorePosition() {
  // The rows are opened again only if the SQL or its parameters changed since SavePosition;
  // otherwise moving to the bookmark is enough.
  if (!(datPrimaryRS.query().sql == savedRecordSource.sql && datPrimaryRS.query().params == savedRecordSource.params))
    datPrimaryRS.open(datPrimaryRS.connection(), savedRecordSource);
  // If the saved row can no longer be found, the first row is shown instead.
  if (!datPrimaryRS.setBookmark(savedBookmark)) datPrimaryRS.moveFirst();
  recordCount = savedRecordCount;
  ShowCurrentRecord();
}

// ---------------------------------------------------------------------------------
// Every record window: a data file that may not be written
// ---------------------------------------------------------------------------------
bool RecordForm::readOnlyFile() const {
  const auto connection = datPrimaryRS.connection();
  // A row set that is closed or has no connection does not count as read-only.
  return datPrimaryRS.isOpen() && connection && connection->readOnly();
}

void RecordForm::showFileAccess() {
  // A read-only user sees no New or Edit: the caption says why, as for a read-only file.
  const bool readOnly = readOnlyFile() || readOnlyUser;
  if (readOnly) {
    // The plain title is kept only on the first read-only pass. Later calls build on it again, so
    // the note is not appended twice. When both reasons hold, the file's note is shown.
    if (!m_readOnlyShown) m_titleBeforeReadOnly = windowTitle();
    setWindowTitle(m_titleBeforeReadOnly + (readOnlyFile()
                                                ? QStringLiteral("  (read-only: changes cannot be saved)")
                                                : QStringLiteral("  (read-only: your user role allows viewing only)")));
    for (const char* n : kReadOnlyHidden)
      if (QWidget* w = control(QString::fromLatin1(n))) w->hide();
    for (const char* n : kReadOnlyOff)
      if (auto* a = findChild<QAction*>(QString::fromLatin1(n))) a->setEnabled(false);
  } else if (m_readOnlyShown) {  // bound again to a file that may be written
    setWindowTitle(m_titleBeforeReadOnly);
    // Only the buttons are brought back here, and not while the list is shown; the actions get
    // their state from the tables in applyState.
    if (!readOnlyUser && !m_listShown)
      for (const char* n : kReadOnlyHidden)
        if (QWidget* w = control(QString::fromLatin1(n))) w->show();
  }
  // Stored last, because the branches above need the value of the previous call.
  m_readOnlyShown = readOnly;
}
