/*
 * Puts values in place of codes in a page body, and keeps the program's one table of filler
 * functions by window code. A filler can combine FillCommonCodes, which reads shared settings such
 * as the page number and letterhead, with FillFieldPlaceholders, which asks a callback for each
 * field's value and turns it into text through FieldText.
 */
#include "documents/placeholders.h"

#include "documents/ReplaceToken.h"
#include "documents/RichTextBox.h"
#include "common/mainfrm.h"

#include <QDateTime>
#include <QHash>
#include <QLocale>

namespace {
// The static is built on first use, so a registration made during program start finds the table
// ready.
QHash<int, PlugVarsFn>& registry() {
  static QHash<int, PlugVarsFn> fns;
  return fns;
}

QString monthName(int month) {
  const QString name = (month >= 1 && month <= 12) ? monthNames[month] : QString();
  return name.isEmpty() ? QLocale(QLocale::English).monthName(month) : name;
}
}  // namespace

void FillCommonCodes(RichTextBox* box) {
  if (!box) return;
  // The clock is read once, so date and time cannot fall on different sides of midnight.
  const QDateTime now = Now();
  const QDate today = now.date();
  if (pageNumber < 1) pageNumber = 1;
  ReplaceTokenPlain(QStringLiteral("##"), QString::number(pageNumber), 1, box);
  ReplaceToken(QStringLiteral("%dl"), monthName(today.month()) + today.toString(QStringLiteral(" dd, yyyy")), 1, box);
  ReplaceToken(QStringLiteral("%ds"), today.toString(QStringLiteral("MM-dd-yyyy")), 1, box);
  ReplaceToken(QStringLiteral("%tm"), now.time().toString(QStringLiteral("HH:mm:ss")), 1, box);
  ReplaceTokenRich(QStringLiteral("%mh"), letterhead, box, true);
  ReplaceToken(QStringLiteral("%sh"), workPath, 1, box);
}

QString FieldText(const QVariant& value) {
  if (value.isNull() || !value.isValid()) return {};
  switch (value.typeId()) {
    case QMetaType::QDate: return value.toDate().toString(QStringLiteral("MM/dd/yyyy"));
    case QMetaType::QDateTime: return value.toDateTime().date().toString(QStringLiteral("MM/dd/yyyy"));
    default: return value.toString();
  }
}

void FillFieldPlaceholders(RichTextBox* box, const QList<FieldPlaceholder>& fields,
                           const std::function<QVariant(const QString&)>& value, bool withTime) {
  if (!box || !value) return;
  static const char* const kPrefixes[] = {"%", "%$", "%@", "%&", "%~"};
  const int forms = withTime ? 5 : 4;
  for (const FieldPlaceholder& f : fields) {
    const QVariant v = value(f.field);
    const QString text = FieldText(v);
    for (int i = 0; i < forms; ++i) {
      const QString token = QString::fromLatin1(kPrefixes[i]) + f.field;
      // Example: with withTime, a date-time field gives its date under the first four prefixes and
      // a time such as "14:05:09" under "%~". A value of another type gives its ordinary text
      // there.
      if (i == 0 && f.rich) ReplaceTokenRich(token, text, box);
      else if (i == 4 && v.typeId() == QMetaType::QDateTime)  // a stamp's time, not midnight
        ReplaceToken(token, v.toDateTime().time().toString(QStringLiteral("HH:mm:ss")), 1, box);
      else ReplaceToken(token, text, 1, box);
    }
  }
}

void RegisterPlugVars(int windowCode, PlugVarsFn fn) {
  // An empty function removes the entry, so a lookup that finds something finds a function that
  // can be called.
  if (fn) registry().insert(windowCode, std::move(fn));
  else registry().remove(windowCode);
}

void UnregisterPlugVars(int windowCode) { registry().remove(windowCode); }

// The caller gets a copy, which stays callable if the entry is removed while it runs.
PlugVarsFn RegisteredPlugVars(int windowCode) { return registry().value(windowCode); }
