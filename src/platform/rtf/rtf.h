#pragma once
// Rich text (RTF) in and out of a QTextDocument, and the placeholder search that the
// template merge runs on the document's plain text.
//
// Positions are document positions (QTextCursor::position()): every character, a
// paragraph break and a picture count one.

#include <QByteArray>
#include <QList>
#include <QSizeF>
#include <QString>

#include <functional>

class QImage;
class QTextCursor;
class QTextDocument;

namespace rtf {

// ---------------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------------
enum class ReadStatus {
  Ok,       // read whole
  Damaged,  // the readable part was read; `message` says what was left out
  NotRtf,   // nothing was read; the document is unchanged
};

struct ReadResult {
  ReadStatus status = ReadStatus::Ok;
  QString message;  // empty when Ok
  bool readable() const { return status != ReadStatus::NotRtf; }
};

// Bounds that keep a hostile or broken file from costing more than its size.
struct Limits {
  int maxDepth = 200;                    // deeper groups are left out
  qsizetype maxPictureBytes = 64 << 20;  // encoded size of one picture
  qint64 maxPicturePixels = 50'000'000;  // decoded size of one picture
  qint64 maxTotalPixels = 150'000'000;   // of all pictures of one document
  int maxPictureSide = 20000;            // pixels
};

// True when `data` starts (after blanks) with "{\rtf".
bool isRtf(const QByteArray& data);
bool isRtf(const QString& text);

// The page a document was laid out for, in twips; 0 where the file said nothing. Read
// from \paperw, \paperh, \margl, \margr, \margt and \margb and written back the same way.
struct PageSetup {
  int paperWidth = 0, paperHeight = 0;
  int marginLeft = 0, marginRight = 0, marginTop = 0, marginBottom = 0;
  bool operator==(const PageSetup&) const = default;
};
PageSetup pageSetup(const QTextDocument& doc);
void setPageSetup(QTextDocument* doc, const PageSetup& page);

// Replaces the content of `doc` by the document in `rtf`.
ReadResult read(const QByteArray& rtf, QTextDocument* doc, const Limits& limits = {});
// Replaces the selection of `cursor` (or inserts at it) by the document in `rtf`;
// the cursor ends after the inserted text. The paragraphs the document ends with
// \par take its paragraph formats; the text after its last \par joins the paragraph
// it was inserted into, and takes its paragraph format when it fills that paragraph
// alone (a document ending without \par, inserted on a line of its own).
ReadResult insert(const QByteArray& rtf, QTextCursor& cursor, const Limits& limits = {});
// The text of the document in `rtf` as QTextDocument::toPlainText() gives it after
// read(), without building the document: a search decodes thousands of memos at once.
// Empty when the text is not RTF.
ReadResult readPlainText(const QByteArray& rtf, QString* text, const Limits& limits = {});

// ---------------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------------
// The whole document, or the selected part of a cursor. The result is 7-bit text.
QByteArray write(const QTextDocument& doc);
QByteArray write(const QTextCursor& selection);

// RTF travels in text values (memo fields, the letterhead setting). These convert
// without loss: bytes 0-255 are characters 0-255; a character beyond that (typed
// into a value by hand) becomes \uN.
QByteArray fromText(const QString& rtfText);
QString toText(const QByteArray& rtf);

// Text in Windows-1252, the code page of older plain-text files.
QString fromWindows1252(const QByteArray& bytes);

// ---------------------------------------------------------------------------------
// Pictures
// ---------------------------------------------------------------------------------
// Inserts a picture at the cursor (replacing its selection). `displaySize` is in
// pixels (15 twips each); empty means the picture's own size. The encoded form is
// kept when the file is PNG or JPEG, so writing it back does not re-encode it.
bool insertPicture(QTextCursor& cursor, const QImage& image, QSizeF displaySize = {});
bool insertPicture(QTextCursor& cursor, const QByteArray& encoded, QSizeF displaySize = {}, const Limits& limits = {});

// ---------------------------------------------------------------------------------
// Finding text and placeholders
// ---------------------------------------------------------------------------------
enum FindOption { MatchCase = 4, WholeWord = 2 };  // as the rich text box's Find takes them

// First position at or after `from` where `text` occurs before `to` (-1: the end),
// or -1. WholeWord: neither neighbour of the match is a letter, digit or underscore.
int findText(const QTextDocument& doc, const QString& text, int from = 0, int to = -1, int options = 0);

// Placeholders are compared without case and end where the next character would
// not continue a name: %PBFPAID is not found inside %PBFPAIDMM. A token written
// across a format change is found whole.
QList<int> findToken(const QTextDocument& doc, const QString& token, int from = 0);

// Replaces the occurrences of `token` (at most `maxCount`; -1 all). An RTF document
// value is inserted with its formatting; any other value as plain text in the format
// of the token's first character. Inserted text is never searched again. Returns the
// number replaced.
int replaceToken(QTextDocument* doc, const QString& token, const QString& value, int maxCount = -1);
// The same with a filler of its own: it receives a cursor selecting the occurrence,
// replaces it (by a picture, say) and returns true, or returns false to leave the
// occurrence as it is (it then does not count against `maxCount`).
int replaceToken(QTextDocument* doc, const QString& token, const std::function<bool(QTextCursor&)>& fill,
                 int maxCount = -1);

// Inserts plain text at the cursor in the format of the first selected character
// (the selection is replaced).
void insertPlainText(QTextCursor& cursor, const QString& text);

}  // namespace rtf
