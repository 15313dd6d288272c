/*
 * Finds windows through three tables: openers by code, openers by name, and the open record
 * windows. The tables are function-local statics, so they exist at first use even when another
 * file registers during static initialisation. Open windows are held by QPointer, so a destroyed
 * one reads as nullptr.
 */
#include "cases/FormRegistry.h"

#include "cases/RecordForm.h"

#include <QHash>
#include <QPointer>

namespace {
QHash<int, FormOpener>& openersByCode() {
  static QHash<int, FormOpener> map;
  return map;
}
QHash<QString, FormOpener>& openersByName() {
  static QHash<QString, FormOpener> map;
  return map;
}
QHash<int, QPointer<RecordForm>>& openForms() {
  static QHash<int, QPointer<RecordForm>> map;
  return map;
}
}  // namespace

void RegisterFormOpener(int windowCode, FormOpener opener) { openersByCode().insert(windowCode, std::move(opener)); }
void RegisterFormOpener(const QString& name, FormOpener opener) { openersByName().insert(name, std::move(opener)); }

QWidget* OpenForm(int windowCode) {
  const FormOpener opener = openersByCode().value(windowCode);
  return opener ? opener() : nullptr;
}

QWidget* OpenForm(const QString& name) {
  const FormOpener opener = openersByName().value(name);
  return opener ? opener() : nullptr;
}

QWidget* ShowForm(const QString& name) {
  QWidget* window = OpenForm(name);
  if (!window) return nullptr;
  window->show();
  window->raise();
  window->activateWindow();
  return window;
}

bool HasFormOpener(int windowCode) { return bool(openersByCode().value(windowCode)); }

RecordForm* OpenRecordForm(int windowCode) { return openForms().value(windowCode).data(); }

void RegisterOpenRecordForm(int windowCode, RecordForm* form) { openForms().insert(windowCode, form); }

// A newer window may have taken over the code, since registering replaces the entry; the
// comparison keeps an older window's destructor from removing it.
void UnregisterOpenRecordForm(int windowCode, RecordForm* form) {
  if (openForms().value(windowCode) == form) openForms().remove(windowCode);
}
