#pragma once
// Which window opens for a window code (or for a name, for the windows that are not
// record windows: the checklist, the minutes search), and the open record window of a
// code. The library viewer and the case window's record buttons go through it, so no
// lower window needs the header of a higher one.

#include <QString>
#include <QWidget>
#include <functional>

class RecordForm;

using FormOpener = std::function<QWidget*()>;

void RegisterFormOpener(int windowCode, FormOpener opener);
void RegisterFormOpener(const QString& name, FormOpener opener);
// Loads (when needed) and gives the window; nullptr when nothing is registered.
QWidget* OpenForm(int windowCode);
QWidget* OpenForm(const QString& name);
bool HasFormOpener(int windowCode);
// Opens (when needed), shows and raises the modeless window of a name (the minutes
// search, the checklist); nullptr when nothing is registered.
QWidget* ShowForm(const QString& name);

// The open record window of a code, or nullptr. Record windows enter themselves.
RecordForm* OpenRecordForm(int windowCode);
void RegisterOpenRecordForm(int windowCode, RecordForm* form);
void UnregisterOpenRecordForm(int windowCode, RecordForm* form);
