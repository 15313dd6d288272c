#pragma once
// The text of an RTF document read in one quick pass, for a search that tests thousands
// of memos whose decoded text is not kept yet. Reading one with readPlainText() costs
// about a millisecond; this pass reads only what becomes text (destinations, hidden
// text, code pages, the fallback of \u) and skips the rest, a few microseconds a memo.
// Its text is readPlainText()'s, character for character; where that cannot be known
// without the full reader it says so, and the caller reads that memo whole.

#include <QByteArrayView>
#include <QString>

namespace rtf {

enum class ScanStatus {
  Read,        // the text was read
  NotRtf,      // not RTF: readPlainText() gives no text either
  CannotTell,  // read it with readPlainText(): a double-byte code page, characters beyond
               // the first 65 536, a code page or font table changed after text began, ...
};

// The text readPlainText() gives for `rtf`, case folded as QString::toCaseFolded() folds
// it, into `folded` (its allocation is reused: a caller testing many memos keeps one).
// `folded` is undefined unless Read.
ScanStatus scanFoldedText(QByteArrayView rtf, QString* folded);

}  // namespace rtf
