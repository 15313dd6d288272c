#pragma once
// Values on their way into and out of the database: the stored forms of dates and
// booleans, the conversion of a written value to its column's kind (texts cut to the
// column width), the text form that a record window shows, and LIKE patterns.

#include "platform/db/error.h"
#include "platform/db/schema.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace db {

// Dates and times are stored as ISO text so they sort and compare as text.
inline constexpr const char* kDateFormat = "yyyy-MM-dd";
inline constexpr const char* kDateTimeFormat = "yyyy-MM-dd HH:mm:ss";
// Boolean columns keep Jet's numbers: True is -1, False 0. Test them with "<> 0".
inline constexpr int kStoredTrue = -1;

// A value as it is bound to a statement: QDate / QDateTime as the ISO texts above,
// bool as -1 / 0, everything else unchanged (a null QVariant stays NULL).
QVariant toBindable(const QVariant& value);
QVariantList toBindable(const QVariantList& values);

// A value written into a column, in the column's stored form:
//  - null QVariant -> NULL; for non-text kinds a blank text is NULL too;
//  - Text: the text cut to the column width; Memo: the text;
//  - Byte/Integer/Long/Counter: a whole number (text is parsed; "12.0" is 12);
//  - Single/Double: a number (text in C-locale form, e.g. "1234.5");
//  - Date / DateTime: QDate, QDateTime or a text in ISO form or "mm/dd/yyyy" (four-digit
//    year; the shell's date procedures turn two-digit years into four first);
//  - Boolean: bool, a number (non-zero is True) or "True"/"False"; stored -1 / 0.
// A value that cannot be converted leaves `error` as TypeMismatch and gives a null QVariant.
QVariant toStored(const Column& column, const QVariant& value, Error* error = nullptr);

// A stored value handed out by its column's kind: NULL stays a null QVariant; Text and
// Memo give QString; Byte/Integer/Long/Counter give int; Single/Double give double;
// Date gives QDate; DateTime gives QDateTime; Boolean gives bool. A stored value that does
// not read as its kind (data written by other programs) is handed out unchanged.
QVariant fromStored(const Column& column, const QVariant& stored);

// The text of a typed value as a record window shows it: "" for NULL; dates "mm/dd/yyyy"
// (DateTime adds " h:mm:ss AM" unless the time is midnight); numbers without exponent or
// trailing zeros ("12.5", "1000000"); booleans "True" / "False".
QString toText(const QVariant& typed);

// LIKE patterns. A typed text is searched for literally: escape it, build the pattern,
// and put kLikeEscape after the LIKE, e.g.
//   "SELECT * FROM SBL WHERE LOCN1 LIKE ?" + QString(db::kLikeEscape)  with
//   db::likePattern(typed, db::LikeMatch::Contains)
// LIKE compares without case (the database's default, kept on by the connection).
inline constexpr const char* kLikeEscape = " ESCAPE '!'";
QString escapeLike(const QString& text);  // '!' , '%' and '_' preceded by '!'
enum class LikeMatch { Exact, StartsWith, EndsWith, Contains };
QString likePattern(const QString& text, LikeMatch match);

// The test "the column holds this text somewhere", for searches over long lists:
//   containsTest("ASSOC")  with the typed text itself bound to its "?"
// finds exactly the rows that
//   "ASSOC LIKE ?" + kLikeEscape  with likePattern(typed, LikeMatch::Contains)
// finds (letters A-Z in either case, every other character only as itself, Null never),
// at about two thirds of the cost: the text is compared as it is, without a pattern to
// read for every row. Every connection this layer opens knows the function.
QString containsTest(const QString& column);

}  // namespace db
