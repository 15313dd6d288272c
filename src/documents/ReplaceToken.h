#pragma once
// The token replacement of the template merge. A placeholder is "%" followed by a
// name (or the page-number token "##"); the character after "%" may give the value's
// type: "$" money, "@" legal long date, "&" date mm/dd/yyyy, "~" time hh:mm AM/PM.
//
// Matching follows the document layer: without regard to case, and only where the
// next character does not continue a longer name, so "%PBFPAID" leaves "%PBFPAIDMM"
// alone. Inserted text is never searched again.

#include <QString>

class RichTextBox;

// The page counter of the printed page header: the value of "##".
extern int pageNumber;

// The value as the token's type character writes it; other tokens give it unchanged.
QString FormatTokenValue(const QString& token, const QString& value);

// Replaces every occurrence of `token` in the box. Kind 1 inserts the formatted value,
// kind 2 the formatted value written "mmmm dd, yyyy" (when it is a date); any other
// kind inserts nothing. A value that is an RTF document (the letterhead) keeps its
// formatting; any other value is inserted as plain text in the token's format.
// Returns the number of occurrences replaced.
int ReplaceToken(const QString& token, const QString& value, int kind, RichTextBox* box);
