/*
 * Fills the placeholders of a document held in a rich text box. The typed, plain and rich variants
 * all end in ReplaceTokenWith, which has rtf::replaceToken find the occurrences and wraps the
 * caller's fill in two steps: it skips text that already carries kDataMark, and marks what the
 * fill put in. Later fills of the same document therefore pass over earlier values unless those
 * went in as fillable.
 */
#include "documents/ReplaceToken.h"

#include "documents/RichTextBox.h"
#include "platform/rtf/rtf.h"
#include "common/mainfrm.h"

#include <QLocale>
#include <QTextCursor>
#include <QTextDocument>

namespace {
// The program's own month name wins, with the English one as fallback where monthNames has an
// empty entry. The day has two digits: 5 March 2024 gives "March 05, 2024" when the name is
// "March".
QString longDate(const QDate& d) {
  QString month = monthNames[d.month()];
  if (month.isEmpty()) month = QLocale(QLocale::English).monthName(d.month());
  return month + d.toString(QStringLiteral(" dd, yyyy"));
}

// Looks at the first and last character of from..to, not at those between, so an occurrence that
// touches a marked value at either end counts as marked. The range must not be empty.
bool isMarked(const QTextDocument* doc, int from, int to) {
  // The format of the character at p is the cursor's format at p + 1.
  QTextCursor probe(const_cast<QTextDocument*>(doc));
  for (const int p : {from, to - 1}) {
    probe.setPosition(p + 1);
    if (probe.charFormat().hasProperty(kDataMark)) return true;
  }
  return false;
}

QString kindText(const QString& value, int kind) {
  if (kind != 2) return value;
  const QDate d = ParseDate(value);
  return d.isValid() ? longDate(d) : value;
}
}  // namespace

QString FormatTokenValue(const QString& token, const QString& value) {
  if (token.size() < 2 || token.at(0) != QLatin1Char('%')) return value;
  QString text = value;
  switch (token.at(1).unicode()) {
    // An empty field stays empty in a letter rather than reading as an amount of $.00.
    case '$': return value.trimmed().isEmpty() ? QString() : FormatMoney(text, 0);
    case '@': return FormatLegalDate(text);
    case '~': return FormatTime12(text);
    case '&': {
      const QDate d = ParseDate(value);
      return d.isValid() ? d.toString(QStringLiteral("MM/dd/yyyy")) : value;
    }
    default: return value;
  }
}

int ReplaceTokenWith(const QString& token, RichTextBox* box, const std::function<bool(QTextCursor&)>& fill,
                     int maxCount, bool fillable) {
  if (!box || token.isEmpty() || !fill) return 0;
  QTextDocument* doc = box->document();
  return rtf::replaceToken(
      doc, token,
      [&](QTextCursor& c) {
        const int start = c.selectionStart();
        if (isMarked(doc, start, c.selectionEnd())) return false;
        if (!fill(c)) return false;
        // The fill has to leave the cursor behind its text, since start up to that position is
        // what gets marked. An empty value leaves the cursor at start, and there is nothing to
        // mark.
        if (!fillable && c.position() > start) {
          QTextCursor mark(doc);
          mark.setPosition(start);
          mark.setPosition(c.position(), QTextCursor::KeepAnchor);
          QTextCharFormat f;
          f.setProperty(kDataMark, true);
          mark.mergeCharFormat(f);
        }
        return true;
      },
      maxCount);
}

int ReplaceTokenPlain(const QString& token, const QString& value, int kind, RichTextBox* box) {
  if (kind != 1 && kind != 2) return 0;
  const QString text = kindText(value, kind);
  return ReplaceTokenWith(token, box, [&](QTextCursor& c) {
    rtf::insertPlainText(c, text);
    return true;
  });
}

// The type format comes first and kind 2 then works on its result: for a "%&" token the date is
// written as 03/05/2024, and that text is parsed again for the long form.
int ReplaceToken(const QString& token, const QString& value, int kind, RichTextBox* box) {
  if (kind != 1 && kind != 2) return 0;
  return ReplaceTokenPlain(token, FormatTokenValue(token, value), kind, box);
}

int ReplaceTokenRich(const QString& token, const QString& rtfValue, RichTextBox* box, bool fillable) {
  if (!rtf::isRtf(rtfValue)) {
    return ReplaceTokenWith(
        token, box,
        [&](QTextCursor& c) {
          rtf::insertPlainText(c, rtfValue);
          return true;
        },
        -1, fillable);
  }
  const QByteArray bytes = rtf::fromText(rtfValue);
  return ReplaceTokenWith(
      token, box,
      [&](QTextCursor& c) {
        rtf::insert(bytes, c);
        return true;
      },
      -1, fillable);
}
