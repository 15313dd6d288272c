#pragma once
// The pieces every window's PlugVars is made of, and the registry through which the
// letter merge finds the PlugVars of a loaded window.
//
// Windows register their filler under their window code when they load and drop it
// when they unload; the merge calls whatever is registered, and a code with nothing
// registered fills nothing.

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>

class RichTextBox;

// "##", "%dl", "%ds", "%tm", "%mh", "%sh" of every window's PlugVars.
void FillCommonCodes(RichTextBox* box);

struct FieldPlaceholder {
  QString field;
  bool rich = false;  // an RTF memo (MINUTES, say): inserted with its formatting
};

// "%"+F, "%$"+F, "%@"+F, "%&"+F (and "%~"+F when withTime) for each field in order;
// value(F) gives the row's value (QVariant; Null -> "", dates "mm/dd/yyyy").
void FillFieldPlaceholders(RichTextBox* box, const QList<FieldPlaceholder>& fields,
                           const std::function<QVariant(const QString&)>& value, bool withTime);

// The text a row's value is merged as: Null gives "", dates and date-times "mm/dd/yyyy".
QString FieldText(const QVariant& value);

using PlugVarsFn = std::function<void(RichTextBox*)>;
void RegisterPlugVars(int windowCode, PlugVarsFn fn);  // a window, when it loads
void UnregisterPlugVars(int windowCode);               // when it unloads
PlugVarsFn RegisteredPlugVars(int windowCode);         // empty when none
