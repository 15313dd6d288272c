// Finding text and placeholders in a document's plain text, so that a token written
// across a change of format is one token, and replacing them.
//
// The raw text of a QTextDocument has one character per document position (a
// paragraph break is U+2029, a picture U+FFFC), so an index into it is a position.

#include "platform/rtf/rtf.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>

namespace rtf {

namespace {

bool continuesName(QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); }

int limitOf(const QString& raw, int to) { return to < 0 || to > raw.size() ? int(raw.size()) : to; }

}  // namespace

int findText(const QTextDocument& doc, const QString& text, int from, int to, int options) {
  if (text.isEmpty()) return -1;
  const Qt::CaseSensitivity cs = options & MatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
  auto wholeWordAt = [&](const QString& in, qsizetype pos) {
    const bool before = pos > 0 && continuesName(in[pos - 1]);
    const bool after = pos + text.size() < in.size() && continuesName(in[pos + text.size()]);
    return !before && !after;
  };
  if (text.contains(QChar::ParagraphSeparator)) {  // a match may span paragraphs
    const QString raw = doc.toRawText();
    const int limit = limitOf(raw, to);
    for (qsizetype pos = std::max(0, from);; ++pos) {
      pos = raw.indexOf(text, pos, cs);
      if (pos < 0 || pos + text.size() > limit) return -1;
      if (!(options & WholeWord) || wholeWordAt(raw, pos)) return int(pos);
    }
  }
  // Paragraph by paragraph: a Replace All calls this once a match, and copying the whole
  // text each time would make it quadratic. A paragraph's neighbours are breaks, which
  // end a word.
  const int count = doc.characterCount();
  const int limit = to < 0 || to > count ? count : to;
  for (QTextBlock block = doc.findBlock(std::max(0, from)); block.isValid() && block.position() < limit;
       block = block.next()) {
    const QString inBlock = block.text();
    const int base = block.position();
    for (qsizetype pos = std::max(0, from - base);; ++pos) {
      pos = inBlock.indexOf(text, pos, cs);
      if (pos < 0) break;
      if (base + pos + text.size() > limit) return -1;
      if (!(options & WholeWord) || wholeWordAt(inBlock, pos)) return int(base + pos);
    }
  }
  return -1;
}

QList<int> findToken(const QTextDocument& doc, const QString& token, int from) {
  QList<int> found;
  if (token.isEmpty()) return found;
  const QString raw = doc.toRawText();
  qsizetype pos = std::max(0, from);
  while ((pos = raw.indexOf(token, pos, Qt::CaseInsensitive)) >= 0) {
    const qsizetype next = pos + token.size();
    if (next < raw.size() && continuesName(raw[next])) {
      ++pos;
      continue;
    }
    found << int(pos);
    pos = next;
  }
  return found;
}

int replaceToken(QTextDocument* doc, const QString& token, const std::function<bool(QTextCursor&)>& fill,
                 int maxCount) {
  if (!doc || maxCount == 0) return 0;
  const QList<int> positions = findToken(*doc, token);
  if (positions.isEmpty()) return 0;
  QTextCursor cursor(doc);
  cursor.beginEditBlock();
  // Replacements go front to back; the shift they cause moves the later positions,
  // and no text that went in is looked at again.
  int shift = 0;
  int replaced = 0;
  for (const int pos : positions) {
    const int length = doc->characterCount();
    cursor.setPosition(pos + shift);
    cursor.setPosition(pos + shift + int(token.size()), QTextCursor::KeepAnchor);
    if (!fill(cursor)) continue;
    shift += doc->characterCount() - length;
    if (++replaced == maxCount) break;
  }
  cursor.endEditBlock();
  return replaced;
}

int replaceToken(QTextDocument* doc, const QString& token, const QString& value, int maxCount) {
  if (isRtf(value)) {
    const QByteArray rtfValue = fromText(value);
    return replaceToken(
        doc, token,
        [&](QTextCursor& c) {
          insert(rtfValue, c);
          return true;
        },
        maxCount);
  }
  return replaceToken(
      doc, token,
      [&](QTextCursor& c) {
        insertPlainText(c, value);
        return true;
      },
      maxCount);
}

void insertPlainText(QTextCursor& cursor, const QString& text) {
  QTextCharFormat format;
  if (cursor.hasSelection()) {
    QTextCursor first(cursor.document());
    first.setPosition(cursor.selectionStart() + 1);
    format = first.charFormat();
  } else {
    format = cursor.charFormat();
  }
  if (format.isImageFormat()) {
    // Text that takes a picture's place keeps none of the picture.
    for (const int p : {int(QTextFormat::ObjectType), int(QTextFormat::ImageName), int(QTextFormat::ImageWidth),
                        int(QTextFormat::ImageHeight), int(QTextFormat::ImageQuality)})
      format.clearProperty(p);
  }
  cursor.insertText(text, format);
}

}  // namespace rtf
