/*
 * A text box that takes in RTF or plain text, hands it out again, and turns away files too large
 * to lay out quickly. The load methods check content and size, and lead RTF through readRtf to
 * readWhole, which fills the document while it is off the box. The wrap mode depends on the
 * longest word: readWhole sets it for a new document, fitWrapToChange follows edits, and m_reading
 * keeps the latter quiet during a read. Selection attributes are read by comparing the formats of
 * its runs and written by merging one property at a time.
 */
#include "documents/RichTextBox.h"

#include "platform/files/safewrite.h"

#include <QFile>
#include <QImage>
#include <QMimeData>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextDocumentFragment>

#include <algorithm>
#include <cctype>

namespace {

// Copying writes the first type; pasting tries the list from its front. kRtfMime must stay above
// the list, which is built from it when the program starts.
const QString kRtfMime = QStringLiteral("text/rtf");
const QStringList kRtfMimes = {kRtfMime, QStringLiteral("application/rtf"), QStringLiteral("text/richtext")};

// QTextCursor::selectedText gives Unicode separators instead of line feeds. Each is exchanged for
// one character, so lengths and positions stay the same.
QString linesOf(QString text) {
  text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  text.replace(QChar::LineSeparator, QLatin1Char('\n'));
  return text;
}

// Text files come in UTF-8 or, from older machines, in Windows-1252.
QString decodeText(const QByteArray& bytes) {
  // Stateless makes a sequence cut off at the end of the file an error instead of something to be
  // completed by a next call. A lone 0xE9 before a plain letter is such an error too, and the file
  // is then read as Windows-1252, where that byte is é.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  QString text = utf8(bytes);
  // A byte order mark still at the front is dropped, or it would count as a first character and
  // shift positions.
  if (!utf8.hasError()) return text.startsWith(QChar(0xFEFF)) ? text.mid(1) : text;
  return rtf::fromWindows1252(bytes);
}

// Reports the first family of the run's list. A run that names none, or an empty one, shows in the
// document's default font, so that family is the answer.
QString familyOf(const QTextCharFormat& f, const QTextDocument* doc) {
  if (f.hasProperty(QTextFormat::FontFamily) || f.hasProperty(QTextFormat::FontFamilies)) {
    const QString family = f.font().families().value(0);
    if (!family.isEmpty()) return family;
  }
  return doc->defaultFont().family();
}

double pointsOf(const QTextCharFormat& f, const QTextDocument* doc) {
  if (f.hasProperty(QTextFormat::FontPointSize)) return f.fontPointSize();
  const QFont font = doc->defaultFont();
  // A font set in pixels has no point size (Qt gives -1). At 96 pixels an inch a pixel is 0.75
  // points, so 16 pixels give 12 points.
  return font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 0.75;
}

// The underline style decides when the run has one, the plain underline flag otherwise. The wavy
// spell-check line is no formatting of the text and does not count.
bool underlined(const QTextCharFormat& f) {
  const int style = f.hasProperty(QTextFormat::TextUnderlineStyle) ? f.underlineStyle()
                    : f.fontUnderline()                            ? QTextCharFormat::SingleUnderline
                                                                   : QTextCharFormat::NoUnderline;
  return style != QTextCharFormat::NoUnderline && style != QTextCharFormat::SpellCheckUnderline;
}

// Without a horizontal flag the result is left, which is also what an untouched paragraph gives.
int alignmentCode(Qt::Alignment a) {
  a &= Qt::AlignHorizontal_Mask;
  if (a & Qt::AlignHCenter) return RichTextBox::AlignCenterCode;
  if (a & Qt::AlignJustify) return RichTextBox::AlignJustifyCode;
  if (a & (Qt::AlignRight | Qt::AlignTrailing)) return RichTextBox::AlignRightCode;
  return RichTextBox::AlignLeftCode;
}

// Counts the longest stretch without white space, in UTF-16 units: "ab cde" gives 3.
int longestWord(const QString& text) {
  int longest = 0, run = 0;
  for (const QChar c : text) {
    run = c.isSpace() ? 0 : run + 1;
    longest = std::max(longest, run);
  }
  return longest;
}

// Checks the paragraphs from..to, both included; with an invalid `to` it runs to the end of the
// document. A block's length includes its paragraph break, so one of length 5000 holds 4999
// characters and is passed over without reading its text.
bool hasLongWord(QTextBlock from, const QTextBlock& to) {
  for (; from.isValid(); from = from.next()) {
    if (from.length() > RichTextBox::kLongestWrappedWord &&
        longestWord(from.text()) >= RichTextBox::kLongestWrappedWord)
      return true;
    if (from == to) break;
  }
  return false;
}

// The mode applies to the whole document, so one long word switches every paragraph to wrapping
// anywhere.
QTextOption::WrapMode wrapFor(const QTextDocument& doc) {
  return hasLongWord(doc.begin(), doc.lastBlock()) ? QTextOption::WrapAnywhere
                                                   : QTextOption::WrapAtWordBoundaryOrAnywhere;
}

QString tooLong(qsizetype length) {
  return QStringLiteral(
             "A paragraph of this document has %L1 characters; the editor shows paragraphs of up to %L2 characters.")
      .arg(length)
      .arg(RichTextBox::kMaxParagraphLength);
}

// Why the box cannot show `doc`; empty when it can.
QString oversizedParagraph(const QTextDocument& doc) {
  // Stops at the first paragraph over a bound. The length is tested before the runs, since it is
  // known without walking the paragraph.
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    if (b.length() - 1 > RichTextBox::kMaxParagraphLength) return tooLong(b.length() - 1);
    if (b.length() <= RichTextBox::kMaxParagraphRuns) continue;  // one run per character at most
    int runs = 0;
    // The iterator steps over fragments, stretches of characters with one format, so this counts
    // the changes of format.
    for (auto it = b.begin(); !it.atEnd(); ++it) ++runs;
    if (runs > RichTextBox::kMaxParagraphRuns)
      return QStringLiteral(
                 "A paragraph of this document changes its format %L1 times; the editor shows paragraphs "
                 "of up to %L2 changes of format.")
          .arg(runs)
          .arg(RichTextBox::kMaxParagraphRuns);
  }
  return {};
}

// Whether the RTF may hold a paragraph beyond the box's bounds: only where more bytes than
// such a paragraph needs stand between two \par (a character takes a byte at least, a
// change of format three). Cheap, and never wrong the other way for a plain file.
bool mayHoldOversizedParagraph(const QByteArray& rtf) {
  // With the present bounds this is the smaller of 500,000 and 3 * 50,000, so 150,000 bytes.
  // Raising either bound in the class moves it along, but the factor 3 has to stay the least a
  // change of format can take.
  const qsizetype bound =
      std::min<qsizetype>(RichTextBox::kMaxParagraphLength, 3 * qsizetype(RichTextBox::kMaxParagraphRuns));
  if (rtf.size() <= bound) return false;
  qsizetype last = 0;
  for (qsizetype at = rtf.indexOf("\\par"); at >= 0; at = rtf.indexOf("\\par", at + 4)) {
    const char next = at + 4 < rtf.size() ? rtf[at + 4] : ' ';
    if ((next >= 'a' && next <= 'z') || (next >= 'A' && next <= 'Z')) continue;  // \pard, \pararsid...
    qsizetype slashes = 0;  // "\\par" is a backslash and the text "par"
    while (at - slashes - 1 >= 0 && rtf[at - slashes - 1] == '\\') ++slashes;
    // An odd number of backslashes in front means that this one is the second half of an escaped
    // pair, so no paragraph ends here.
    if (slashes % 2) continue;
    if (at - last > bound) return true;
    last = at;
  }
  // The stretch behind the last \par is a paragraph as well, and in a file without any \par it is
  // the whole file.
  return rtf.size() - last > bound;
}

// The bytes of an RTF file that are not picture data.
qsizetype textBytes(const QByteArray& rtf) {
  // pictDepth is the brace depth at which the current picture began, -1 outside one. In "{\pict
  // ABCD}" the picture runs from the backslash at 1 to the closing brace at 11, so 10 of the 12
  // bytes are taken off and 2 remain. A picture whose group is never closed is counted as text.
  qsizetype pictures = 0, depth = 0, pictDepth = -1, pictStart = 0;
  for (qsizetype i = 0; i < rtf.size(); ++i) {
    const char c = rtf[i];
    if (c == '\\') {
      if (pictDepth < 0 && QByteArrayView(rtf).sliced(i).startsWith("\\pict") &&
          (i + 5 >= rtf.size() || !std::isalpha(uchar(rtf[i + 5])))) {
        // Only a whole \pict control word gets here; a longer word that starts the same way is
        // ruled out by the letter that follows. A further \pict inside a picture is ignored, so
        // its bytes are not subtracted twice.
        pictDepth = depth;
        pictStart = i;
      }
      ++i;  // an escaped brace or backslash is text
    } else if (c == '{') {
      ++depth;
    } else if (c == '}') {
      // Groups nested in the picture close at a greater depth, so this matches the brace of the
      // picture's own group.
      if (depth == pictDepth) {
        pictures += i - pictStart;
        pictDepth = -1;
      }
      --depth;
    }
  }
  return rtf.size() - pictures;
}

// Megabytes are decimal here, as in the limit: 12,345,678 bytes show as 12.3 beside a limit of 10.
QString tooMuchText(qsizetype bytes) {
  return QStringLiteral("This document holds %L1 MB of text; the editor opens documents of up to %L2 MB of text.")
      .arg(double(bytes) / 1e6, 0, 'f', 1)
      .arg(RichTextBox::kMaxTextBytes / 1'000'000);
}

// Does for plain text what oversizedParagraph does for a document, but before one is built, as
// each line becomes a paragraph. The `<=` lets the text after the last line feed, even an empty
// one, take its turn and then ends the loop.
QString oversizedLine(const QString& text) {
  qsizetype start = 0;
  while (start <= text.size()) {
    qsizetype end = text.indexOf(QLatin1Char('\n'), start);
    if (end < 0) end = text.size();
    if (end - start > RichTextBox::kMaxParagraphLength) return tooLong(end - start);
    start = end + 1;
  }
  return {};
}

}  // namespace

RichTextBox::RichTextBox(QWidget* parent) : QTextEdit(parent) {
  // 720 twips at 15 twips a pixel are 48 pixels, half an inch at 96 pixels an inch.
  setTabStopDistance(720 / 15.0);  // a tab every half inch, as in RTF
  // Both signals lead to selChange, so one move that also changes the selection can emit it twice.
  connect(this, &QTextEdit::selectionChanged, this, &RichTextBox::selChange);
  connect(this, &QTextEdit::cursorPositionChanged, this, &RichTextBox::selChange);
  connect(document(), &QTextDocument::contentsChange, this, &RichTextBox::fitWrapToChange);
}

void RichTextBox::fitWrapToChange(int from, int removed, int added) {
  // readWhole picks the mode itself once the document is complete; the partial text seen here
  // would be scanned for nothing.
  if (m_reading) return;
  const QTextDocument* doc = document();
  // characterCount includes the final paragraph break, hence the - 1.
  if (from == 0 && added >= doc->characterCount() - 1 && (removed > 0 || added > 0)) {
    fitWrapToDocument();  // the whole text was replaced
    return;
  }
  // An edit moves the mode in one direction, to WrapAnywhere. Deleting the long word does not
  // bring word wrapping back; that takes a replacement of the whole text or a new read.
  if (wordWrapMode() == QTextOption::WrapAnywhere) return;
  // Whole paragraphs are scanned, not just the inserted characters. Deleting the space between two
  // words of 3,000 characters inserts nothing, yet leaves a word of 6,000 that has to be found.
  const QTextBlock first = doc->findBlock(from), last = doc->findBlock(from + added);
  if (hasLongWord(first, last)) setWordWrapMode(QTextOption::WrapAnywhere);
}

void RichTextBox::fitWrapToDocument() {
  const QTextOption::WrapMode mode = wrapFor(*document());
  if (mode != wordWrapMode()) setWordWrapMode(mode);
}

// ---------------------------------------------------------------------------------
// Whole text
// ---------------------------------------------------------------------------------
QString RichTextBox::text() const { return toPlainText(); }

void RichTextBox::setText(const QString& text) { setPlainText(text); }

// Qt counts the final paragraph break, which is not part of the text; an empty box gives 0.
int RichTextBox::textLength() const { return document()->characterCount() - 1; }

QString RichTextBox::textRTF() const { return rtf::toText(rtf::write(*document())); }

// The limit on text bytes is not applied here, the paragraph bounds are. A paragraph beyond them
// leaves the box unchanged and comes back as NotRtf with the reason in the message, so callers
// must look at the result.
rtf::ReadResult RichTextBox::setTextRTF(const QString& rtfText) {
  if (!rtf::isRtf(rtfText)) {
    setPlainText(rtfText);
    return {};
  }
  return readWhole(rtf::fromText(rtfText));
}

rtf::ReadResult RichTextBox::readWhole(const QByteArray& data, QString* refused) {
  // A file big enough to hold a paragraph the box cannot show is read aside first, so
  // that refusing it leaves the box as it was.
  if (mayHoldOversizedParagraph(data)) {
    // A suspect file is read twice: into this throwaway document for checking, then into the real
    // one. Smaller files skip the first pass.
    QTextDocument aside;
    rtf::read(data, &aside);
    const QString why = oversizedParagraph(aside);
    if (!why.isEmpty()) {
      if (refused) *refused = why;
      return {rtf::ReadStatus::NotRtf, why};
    }
  }
  // The document is read off the box and put back: the box then lays it out lazily, as
  // a new document, instead of in full at once, as an edited one (seconds for a large
  // text). The box's own document is made ours first, so that taking it off does not
  // delete it.
  QTextDocument* doc = document();
  // The test holds for the document the box made itself. After the first read the parent is this
  // box, and nothing more has to be done.
  if (doc->parent() && doc->parent()->inherits("QWidgetTextControl")) doc->setParent(this);
  QTextDocument standIn;
  setDocument(&standIn);
  // The document keeps its layout while it is read, and a long word would cost it the
  // square of its length: it reads in the linear mode, and gets its own one below.
  QTextOption reading = doc->defaultTextOption();
  reading.setWrapMode(QTextOption::WrapAnywhere);
  doc->setDefaultTextOption(reading);
  m_reading = true;
  const rtf::ReadResult result = rtf::read(data, doc);
  m_reading = false;
  // The box applies its wrap mode to a document it is given: set it first, so that a
  // long word is laid out in the right mode from the start.
  const QTextOption::WrapMode mode = wrapFor(*doc);
  if (mode != wordWrapMode()) setWordWrapMode(mode);
  setDocument(doc);
  return result;
}

// ---------------------------------------------------------------------------------
// Selection
// ---------------------------------------------------------------------------------
int RichTextBox::selStart() const { return textCursor().selectionStart(); }

int RichTextBox::selLength() const {
  const QTextCursor c = textCursor();
  return c.selectionEnd() - c.selectionStart();
}

// Both ends are clamped to the text: in a text of 10 characters, select(8, 5) selects 8 to 10, and
// a start of -3 becomes 0. A negative length selects nothing. The caret ends up at the far end.
void RichTextBox::select(int start, int length) {
  const int end = textLength();
  start = std::clamp(start, 0, end);
  QTextCursor c = textCursor();
  c.setPosition(start);
  c.setPosition(std::clamp(start + std::max(0, length), start, end), QTextCursor::KeepAnchor);
  setTextCursor(c);
}

void RichTextBox::setSelStart(int start) { select(start, 0); }

// The lower end stays fixed, even when the user dragged the selection backwards.
void RichTextBox::setSelLength(int length) { select(selStart(), length); }

QString RichTextBox::selText() const { return linesOf(textCursor().selectedText()); }

void RichTextBox::setSelText(const QString& text) {
  QTextCursor c = textCursor();
  rtf::insertPlainText(c, text);
  // textCursor() gives a copy, so the box's own caret moves behind the new text only when the copy
  // is set.
  setTextCursor(c);
}

QString RichTextBox::selRTF() const { return rtf::toText(rtf::write(textCursor())); }

void RichTextBox::setSelRTF(const QString& rtfText) {
  QTextCursor c = textCursor();
  if (rtf::isRtf(rtfText)) rtf::insert(rtf::fromText(rtfText), c);
  else rtf::insertPlainText(c, rtfText);
  setTextCursor(c);
}

// ---------------------------------------------------------------------------------
// Attributes
// ---------------------------------------------------------------------------------
template <class T, class Get>
std::optional<T> RichTextBox::common(Get get) const {
  // Gets the attribute from each run the selection touches and gives up at the first that differs.
  // The caller's `get` maps a format to a comparable value, defaults included, so a run without
  // the property equals one that states the default.
  const QTextCursor c = textCursor();
  if (!c.hasSelection()) return get(c.charFormat());
  std::optional<T> value;
  const int start = c.selectionStart(), end = c.selectionEnd();
  for (QTextBlock b = document()->findBlock(start); b.isValid() && b.position() < end; b = b.next()) {
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment f = it.fragment();
      // Runs that merely touch the selection are left out. For a selection from 5 to 9 and runs
      // 0-5, 5-8 and 8-12, the first is skipped and the other two are compared.
      if (f.position() >= end || f.position() + f.length() <= start) continue;
      const T v = get(f.charFormat());
      if (!value) value = v;
      else if (!(*value == v)) return std::nullopt;
    }
  }
  if (!value) return get(c.charFormat());  // only paragraph breaks are selected
  return value;
}

std::optional<QString> RichTextBox::selFontName() const {
  return common<QString>([this](const QTextCharFormat& f) { return familyOf(f, document()); });
}

std::optional<double> RichTextBox::selFontSize() const {
  return common<double>([this](const QTextCharFormat& f) { return pointsOf(f, document()); });
}

std::optional<bool> RichTextBox::selBold() const {
  // Any weight above Medium reads as bold, so demi-bold text does too, although setSelBold writes
  // just Bold or Normal.
  return common<bool>([](const QTextCharFormat& f) { return f.fontWeight() > QFont::Medium; });
}

std::optional<bool> RichTextBox::selItalic() const {
  return common<bool>([](const QTextCharFormat& f) { return f.fontItalic(); });
}

std::optional<bool> RichTextBox::selUnderline() const {
  return common<bool>([](const QTextCharFormat& f) { return underlined(f); });
}

std::optional<bool> RichTextBox::selStrikethru() const {
  return common<bool>([](const QTextCharFormat& f) { return f.fontStrikeOut(); });
}

std::optional<QColor> RichTextBox::selColor() const {
  return common<QColor>([](const QTextCharFormat& f) {
    // Text without a colour of its own reports black, so it does not count as mixed beside text
    // set to black.
    return f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush ? f.foreground().color()
                                                                                                : QColor(Qt::black);
  });
}

// Alignment belongs to paragraphs, so whole blocks are compared instead of runs. Without a
// selection this gives the alignment of the caret's paragraph.
std::optional<int> RichTextBox::selAlignment() const {
  const QTextCursor c = textCursor();
  std::optional<int> value;
  const int start = c.selectionStart(), end = c.selectionEnd();
  for (QTextBlock b = document()->findBlock(start); b.isValid(); b = b.next()) {
    const int code = alignmentCode(b.blockFormat().alignment());
    if (!value) value = code;
    else if (*value != code) return std::nullopt;
    // Stops at the paragraph that holds the selection's end. A selection ending right at the start
    // of a paragraph includes that paragraph, unlike in common().
    if (b.position() + b.length() > end) break;
  }
  return value;
}

// Merging changes the properties present in `format` and leaves the others. The setters below
// therefore fill in one property each; setting a complete format would wipe fonts and colours
// across a mixed selection.
void RichTextBox::applyToSelection(const QTextCharFormat& format) {
  // Without a selection this sets the format the next typed text takes.
  mergeCurrentCharFormat(format);
}

void RichTextBox::setSelFontName(const QString& name) {
  QTextCharFormat f;
  f.setFontFamilies(QStringList{name});
  applyToSelection(f);
}

void RichTextBox::setSelFontSize(double points) {
  // Zero and negative sizes are ignored and the selection keeps its size.
  if (points <= 0) return;
  QTextCharFormat f;
  f.setFontPointSize(points);
  applyToSelection(f);
}

void RichTextBox::setSelBold(bool on) {
  QTextCharFormat f;
  f.setFontWeight(on ? QFont::Bold : QFont::Normal);
  applyToSelection(f);
}

void RichTextBox::setSelItalic(bool on) {
  QTextCharFormat f;
  f.setFontItalic(on);
  applyToSelection(f);
}

void RichTextBox::setSelUnderline(bool on) {
  QTextCharFormat f;
  // Switching off writes NoUnderline explicitly, because a property left out of the merge would
  // leave the old underline standing.
  f.setUnderlineStyle(on ? QTextCharFormat::SingleUnderline : QTextCharFormat::NoUnderline);
  applyToSelection(f);
}

void RichTextBox::setSelStrikethru(bool on) {
  QTextCharFormat f;
  f.setFontStrikeOut(on);
  applyToSelection(f);
}

void RichTextBox::setSelColor(const QColor& color) {
  QTextCharFormat f;
  f.setForeground(color);
  applyToSelection(f);
}

// Applies to every paragraph the selection touches, or the caret's; an unknown code changes
// nothing.
void RichTextBox::setSelAlignment(int code) {
  switch (code) {
    case AlignLeftCode: setAlignment(Qt::AlignLeft); break;
    case AlignRightCode: setAlignment(Qt::AlignRight); break;
    case AlignCenterCode: setAlignment(Qt::AlignHCenter); break;
    case AlignJustifyCode: setAlignment(Qt::AlignJustify); break;
    default: break;
  }
}

// ---------------------------------------------------------------------------------
// Find, files, undo
// ---------------------------------------------------------------------------------
int RichTextBox::find(const QString& text, int start, int end, int options) {
  const int pos = rtf::findText(*document(), text, start, end, options);
  // The selection takes the length of the search text. A miss skips this step, which keeps the old
  // selection.
  if (pos >= 0) select(pos, int(text.size()));
  return pos;
}

// The box is not touched until all checks for the given type have passed. With FileType::Text even
// RTF is shown as its source. Plain text with a zero byte is refused as binary, which includes
// UTF-16 files with Latin letters.
RichTextBox::LoadResult RichTextBox::loadFile(const QString& path, FileType type) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {LoadStatus::Unreadable, file.errorString()};
  const QByteArray bytes = file.readAll();
  // readAll returns what it got before an error, so without this test a file cut short by a read
  // error would load as if complete.
  if (file.error() != QFileDevice::NoError) return {LoadStatus::Unreadable, file.errorString()};

  if (type == FileType::Rtf && rtf::isRtf(bytes)) return readRtf(bytes);
  // Text without markup shows as its text; binary content is no document at all.
  if (bytes.contains('\0')) return {LoadStatus::Unrecognized, QStringLiteral("Unrecognizable format.")};
  if (bytes.size() > kMaxTextBytes) return {LoadStatus::TooLarge, tooMuchText(bytes.size())};
  const QString text = decodeText(bytes);
  // Checked before setPlainText, which would already start on the layout this bound is there to
  // prevent.
  const QString refused = oversizedLine(text);
  if (!refused.isEmpty()) return {LoadStatus::TooLarge, refused};
  setPlainText(text);
  return {};
}

RichTextBox::LoadResult RichTextBox::loadRtf(const QByteArray& bytes) {
  if (!rtf::isRtf(bytes)) return {LoadStatus::Unrecognized, QStringLiteral("It is not an RTF file.")};
  // Starts as true because readRtf returns early on a size refusal without setting it; the result
  // then keeps its TooLarge status instead of turning into Unrecognized.
  bool readable = true;
  const LoadResult r = readRtf(bytes, &readable);
  if (!readable) return {LoadStatus::Unrecognized, r.message};
  return r;
}

RichTextBox::LoadResult RichTextBox::readRtf(const QByteArray& bytes, bool* readable) {
  // The file size is the quick test, and picture data is counted just for files above it. A file
  // of 14 MB with 9 MB of pictures holds 5 MB of text and is read.
  if (bytes.size() > kMaxTextBytes) {
    const qsizetype text = textBytes(bytes);
    if (text > kMaxTextBytes) return {LoadStatus::TooLarge, tooMuchText(text)};
  }
  QString refused;
  const rtf::ReadResult r = readWhole(bytes, &refused);
  // Has to come before the status is looked at: readWhole reports a refusal as NotRtf, which the
  // last line would turn into Damaged, as if part of the document had been loaded.
  if (!refused.isEmpty()) return {LoadStatus::TooLarge, refused};
  if (readable) *readable = r.readable();
  return {r.status == rtf::ReadStatus::Ok ? LoadStatus::Ok : LoadStatus::Damaged, r.message};
}

// Separates a file that cannot be read (Unreadable) from one whose content is no form, which
// loadRtf decides. There is no fallback to plain text as in loadFile.
RichTextBox::LoadResult RichTextBox::loadForm(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {LoadStatus::Unreadable, file.errorString()};
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return {LoadStatus::Unreadable, file.errorString()};
  return loadRtf(bytes);
}

bool RichTextBox::saveFile(const QString& path, FileType type, QString* error) const {
  QByteArray bytes;
  if (type == FileType::Rtf) {
    bytes = rtf::write(*document());
  } else {
    QString text = toPlainText();
    // toPlainText ends lines with a bare line feed. Formatting is lost in this branch.
    text.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
    bytes = text.toUtf8();
  }
  return files::writeFile(path, bytes, error);
}

bool RichTextBox::canUndo() const { return document()->isUndoAvailable(); }

// ---------------------------------------------------------------------------------
// Clipboard and drag and drop: RTF goes with the copy, so other programs get the
// formatting and pictures, and is preferred on paste.
// ---------------------------------------------------------------------------------
QMimeData* RichTextBox::createMimeDataFromSelection() const {
  const QTextCursor c = textCursor();
  // Qt takes ownership of the returned object. It carries the selection as plain text, HTML and
  // RTF, and the receiving program picks the form it understands.
  auto* data = new QMimeData;
  data->setText(linesOf(c.selectedText()));
  data->setHtml(QTextDocumentFragment(c).toHtml());
  data->setData(kRtfMime, rtf::write(c));
  return data;
}

bool RichTextBox::canInsertFromMimeData(const QMimeData* source) const {
  if (acceptRichText() && (source->hasImage() || std::any_of(kRtfMimes.begin(), kRtfMimes.end(),
                                                             [&](const QString& m) { return source->hasFormat(m); })))
    return true;
  return QTextEdit::canInsertFromMimeData(source);
}

void RichTextBox::insertFromMimeData(const QMimeData* source) {
  if (acceptRichText()) {
    for (const QString& mime : kRtfMimes) {
      if (!source->hasFormat(mime)) continue;
      const QByteArray data = source->data(mime);
      // canInsertFromMimeData goes by the type name alone, so data that is not RTF after all is
      // caught here, and the next type gets its turn.
      if (!rtf::isRtf(data)) continue;
      QTextCursor c = textCursor();
      rtf::insert(data, c);
      setTextCursor(c);
      ensureCursorVisible();
      return;
    }
    // A picture is taken when it comes alone. Programs that add a picture of copied text or cells
    // also offer the text, which then goes to Qt's own paste below.
    if (source->hasImage() && !source->hasHtml() && !source->hasText()) {
      QTextCursor c = textCursor();
      if (rtf::insertPicture(c, qvariant_cast<QImage>(source->imageData()))) {
        setTextCursor(c);
        return;
      }
    }
  }
  // Also the way out for a box that does not accept rich text, and for a picture that
  // insertPicture turned down.
  QTextEdit::insertFromMimeData(source);
}
