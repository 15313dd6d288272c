#pragma once
// The token replacement of the template merge. A placeholder is "%" followed by a
// name (or the page-number token "##"); the character after "%" may give the value's
// type: "$" money, "@" legal long date, "&" date mm/dd/yyyy, "~" time hh:mm AM/PM.
//
// Matching follows the document layer: without regard to case, and only where the
// next character does not continue a longer name, so "%PBFPAID" leaves "%PBFPAIDMM"
// alone. Inserted text is never searched again, and values are data: text that a
// fill inserted carries a mark (kDataMark) that later searches skip, so a "%si"
// typed into a description is never filled. The mark lives only in the document;
// saving as RTF drops it.

#include "common/mainfrm.h"  // pageNumber

#include <QString>

#include <functional>

class QTextCursor;
class RichTextBox;

// The character-format property that marks inserted values.
constexpr int kDataMark = 0x100000 + 16;  // QTextFormat::UserProperty + 16

// The value as the token's type character writes it; other tokens give it unchanged.
QString FormatTokenValue(const QString& token, const QString& value);

// Replaces every unmarked occurrence of `token` in the box by a plain value: kind 1
// inserts the value in the token's type format, kind 2 the formatted value written
// "mmmm dd, yyyy" (when it is a date); any other kind inserts nothing. The value is
// text even when it looks like RTF. Returns the number of occurrences replaced.
int ReplaceToken(const QString& token, const QString& value, int kind, RichTextBox* box);
// The same without the type format.
int ReplaceTokenPlain(const QString& token, const QString& value, int kind, RichTextBox* box);
// Replaces by a rich value (an RTF memo, the letterhead), inserted with its
// formatting; a value that is not RTF goes in as plain text. `fillable` leaves the
// inserted text open to later fills (the letterhead's "%lo", "%nm" and the like).
int ReplaceTokenRich(const QString& token, const QString& rtfValue, RichTextBox* box, bool fillable = false);
// The general form: `fill` receives a cursor selecting an unmarked occurrence,
// replaces it and returns true, or returns false to leave it. What it inserted is
// marked as data unless `fillable`. At most `maxCount` are replaced (-1: all).
int ReplaceTokenWith(const QString& token, RichTextBox* box, const std::function<bool(QTextCursor&)>& fill,
                     int maxCount = -1, bool fillable = false);
