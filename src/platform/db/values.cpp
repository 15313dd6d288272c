/*
 * Converts values between the types the program works with and the forms the database holds.
 * Writing goes through toStored, which follows the column's kind, or through toBindable, which has
 * no column and follows the value's own type; fromStored reverses the first, and toText turns its
 * result into display text. Dates written as text take one path in both directions, parseDateTime,
 * so a form accepted on writing is also understood on reading. The last functions build search
 * conditions. Calls keep no state between them, and failure shows only in the result or the
 * optional error.
 */
#include "platform/db/values.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>
#include <QTime>
#include <cmath>
#include <limits>

namespace db {

namespace {

bool isNullValue(const QVariant& v) { return !v.isValid() || v.isNull(); }

// Bool is deliberately absent: callers that must store True as -1 test for it before they ask
// this.
bool isNumber(const QVariant& v) {
  switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Long:
    case QMetaType::ULong: return true;
    default: return false;
  }
}

bool isText(const QVariant& v) { return v.typeId() == QMetaType::QString || v.typeId() == QMetaType::QByteArray; }

// ISO ("2008-11-12", "2008-11-12 10:30:00", "2008-11-12T10:30") or month/day/year with a
// four-digit year and an optional time ("11/12/2008 10:30:00 AM").
QDateTime parseDateTime(const QString& text, bool* hasTime) {
  // Fractions of a second are matched but not captured, so "2008-11-12 10:30:00.75" reads as
  // 10:30:00.
  static const QRegularExpression iso(
      R"(^(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T](\d{1,2}):(\d{2})(?::(\d{2})(?:\.\d+)?)?)?$)");
  // Dashes are accepted here too: "11-12-2008" is November 12. It cannot be confused with the ISO
  // form, which needs four digits first.
  static const QRegularExpression us(
      R"(^(\d{1,2})[/-](\d{1,2})[/-](\d{4})(?:\s+(\d{1,2}):(\d{2})(?::(\d{2}))?\s*([AaPp][Mm])?)?$)");
  const QString t = text.trimmed();
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  QString ampm;
  bool timeGiven = false;
  if (auto m = iso.match(t); m.hasMatch()) {
    y = m.captured(1).toInt(), mo = m.captured(2).toInt(), d = m.captured(3).toInt();
    timeGiven = m.capturedLength(4) > 0;
    // A group that did not take part is captured as empty text, which toInt turns into 0; a date
    // alone therefore becomes midnight.
    h = m.captured(4).toInt(), mi = m.captured(5).toInt(), s = m.captured(6).toInt();
  } else if (auto m2 = us.match(t); m2.hasMatch()) {
    mo = m2.captured(1).toInt(), d = m2.captured(2).toInt(), y = m2.captured(3).toInt();
    timeGiven = m2.capturedLength(4) > 0;
    h = m2.captured(4).toInt(), mi = m2.captured(5).toInt(), s = m2.captured(6).toInt();
    ampm = m2.captured(7).toUpper();
  } else {
    return {};
  }
  // With a marker the hour is on the 12-hour clock: 12:15 AM becomes 0:15, 12:15 PM stays 12:15,
  // 1:15 PM becomes 13:15, and 13:15 PM is refused. Without one the hour is taken as 24-hour.
  if (!ampm.isEmpty()) {
    if (h < 1 || h > 12) return {};
    if (ampm == "AM" && h == 12) h = 0;
    if (ampm == "PM" && h != 12) h += 12;
  }
  const QDate date(y, mo, d);
  const QTime time(h, mi, s);
  // The patterns only count digits; this is what refuses February 30 or 25:00.
  if (!date.isValid() || !time.isValid()) return {};
  if (hasTime) *hasTime = timeGiven;
  return QDateTime(date, time);
}

// The null it returns looks the same as a legitimate NULL, so a caller of toStored can tell the
// two apart only by passing an error.
QVariant mismatch(Error* error, const Column& c, const QVariant& v) {
  if (error)
    *error = Error::make(
        ErrorKind::TypeMismatch,
        QStringLiteral("Data type mismatch: '%1' cannot be stored in field '%2'.").arg(v.toString(), c.name));
  return {};
}

bool integerRange(Kind kind, qint64 n) {
  switch (kind) {
    case Kind::Byte: return n >= 0 && n <= 255;
    case Kind::Integer: return n >= -32768 && n <= 32767;
    // Long and Counter both come here and share the 32-bit range.
    default: return n >= std::numeric_limits<qint32>::min() && n <= std::numeric_limits<qint32>::max();
  }
}

}  // namespace

QVariant toBindable(const QVariant& value) {
  if (isNullValue(value)) return QVariant();
  switch (value.typeId()) {
    case QMetaType::QDate:
      // An invalid date is bound as NULL, not as an empty text.
      return value.toDate().isValid() ? QVariant(value.toDate().toString(kDateFormat)) : QVariant();
    case QMetaType::QDateTime:
      return value.toDateTime().isValid() ? QVariant(value.toDateTime().toString(kDateTimeFormat)) : QVariant();
    case QMetaType::Bool: return value.toBool() ? kStoredTrue : 0;
    default: return value;
  }
}

// Order and length are kept, nulls included, so each value still meets its own placeholder.
QVariantList toBindable(const QVariantList& values) {
  QVariantList out;
  out.reserve(values.size());
  for (const QVariant& v : values) out << toBindable(v);
  return out;
}

QVariant toStored(const Column& c, const QVariant& value, Error* error) {
  if (error) error->clear();
  if (isNullValue(value)) return QVariant();
  if (c.kind == Kind::Text || c.kind == Kind::Memo) {
    QString s = toBindable(value).toString();
    // toBindable has just made a bool "-1" or "0"; a text column gets the word instead. Dates keep
    // the ISO text it produced.
    if (value.typeId() == QMetaType::Bool) s = value.toBool() ? "True" : "False";
    // Cutting is silent and sets no error. A width of 0 means no limit, and a Memo is not cut.
    if (c.kind == Kind::Text && c.width > 0 && s.size() > c.width) s.truncate(c.width);
    return s;
  }
  // Stays empty for a value that is not text, so the branches below look at the value's type
  // before they rely on it.
  const QString text = isText(value) ? value.toString().trimmed() : QString();
  if (isText(value) && text.isEmpty()) return QVariant();

  switch (c.kind) {
    case Kind::Byte:
    case Kind::Integer:
    case Kind::Long:
    case Kind::Counter: {
      qint64 n = 0;
      if (value.typeId() == QMetaType::Bool) {
        n = value.toBool() ? kStoredTrue : 0;
      } else if (isNumber(value)) {
        const double d = value.toDouble();
        // NaN and infinity have no whole number to round to, so they must be stopped before
        // llround.
        if (!std::isfinite(d)) return mismatch(error, c, value);
        n = value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float ? std::llround(d)
                                                                                      : value.toLongLong();
      } else if (isText(value)) {
        bool ok = false;
        // Whole numbers are tried first, then decimals, which round with halves away from zero:
        // "2.5" gives 3 and "-2.5" gives -3.
        n = text.toLongLong(&ok);
        if (!ok) {
          const double d = QLocale::c().toDouble(text, &ok);
          if (!ok || !std::isfinite(d)) return mismatch(error, c, value);
          n = std::llround(d);
        }
      } else {
        return mismatch(error, c, value);
      }
      // Checked after rounding, and never clipped: 255.4 fits a Byte as 255, while 255.5 becomes
      // 256 and is refused.
      if (!integerRange(c.kind, n)) {
        if (error)
          *error = Error::make(ErrorKind::TypeMismatch,
                               QStringLiteral("Overflow: %1 does not fit field '%2'.").arg(n).arg(c.name));
        return {};
      }
      return n;
    }
    case Kind::Single:
    case Kind::Double: {
      bool ok = false;
      double d = 0;
      if (value.typeId() == QMetaType::Bool) d = value.toBool() ? kStoredTrue : 0, ok = true;
      else if (isNumber(value)) d = value.toDouble(), ok = true;
      else if (isText(value)) d = QLocale::c().toDouble(text, &ok);
      // A type that none of the branches took, such as a date, leaves ok false and ends here.
      if (!ok || !std::isfinite(d)) return mismatch(error, c, value);
      return d;
    }
    case Kind::Date:
    case Kind::DateTime: {
      QDateTime dt;
      // A plain date in a DateTime column is stored with the time 00:00:00; in a Date column the
      // time of a QDateTime is dropped below.
      if (value.typeId() == QMetaType::QDate) dt = QDateTime(value.toDate(), QTime(0, 0));
      else if (value.typeId() == QMetaType::QDateTime) dt = value.toDateTime();
      else if (isText(value)) dt = parseDateTime(text, nullptr);
      if (!dt.isValid()) return mismatch(error, c, value);
      return c.kind == Kind::Date ? dt.date().toString(kDateFormat) : dt.toString(kDateTimeFormat);
    }
    case Kind::Boolean: {
      if (value.typeId() == QMetaType::Bool) return value.toBool() ? kStoredTrue : 0;
      if (isNumber(value)) return value.toDouble() != 0 ? kStoredTrue : 0;
      // For a value that is neither bool, number nor text this is empty, matches no word, fails as
      // a number and ends as a mismatch.
      const QString u = text.toUpper();
      if (u == "TRUE" || u == "YES" || u == "ON") return kStoredTrue;
      if (u == "FALSE" || u == "NO" || u == "OFF") return 0;
      bool ok = false;
      const double d = QLocale::c().toDouble(text, &ok);
      if (ok) return d != 0 ? kStoredTrue : 0;
      return mismatch(error, c, value);
    }
    case Kind::Text:
    case Kind::Memo: break;
  }
  return value;
}

QVariant fromStored(const Column& c, const QVariant& stored) {
  if (isNullValue(stored)) return QVariant();
  switch (c.kind) {
    case Kind::Text:
    case Kind::Memo: return stored.toString();
    case Kind::Byte:
    case Kind::Integer:
    case Kind::Long:
    case Kind::Counter: {
      bool ok = false;
      const qint64 n = stored.toLongLong(&ok);
      // Converting a double to a whole number loses its fraction, so the result is compared back:
      // 7.0 is handed out as 7, but 2.5 differs and is returned as it is.
      if (!ok || (stored.typeId() == QMetaType::Double && double(n) != stored.toDouble())) return stored;
      // A number too wide for int stays a 64-bit value instead of being cut.
      if (n >= std::numeric_limits<int>::min() && n <= std::numeric_limits<int>::max()) return int(n);
      return n;
    }
    case Kind::Single:
    case Kind::Double: {
      bool ok = false;
      const double d = isText(stored) ? QLocale::c().toDouble(stored.toString().trimmed(), &ok) : stored.toDouble(&ok);
      return ok ? QVariant(d) : stored;
    }
    case Kind::Date:
    case Kind::DateTime: {
      if (!isText(stored)) return stored;
      const QDateTime dt = parseDateTime(stored.toString(), nullptr);
      if (!dt.isValid()) return stored;
      return c.kind == Kind::Date ? QVariant(dt.date()) : QVariant(dt);
    }
    case Kind::Boolean: {
      // Any non-zero number counts, so a 1 reads as True just as -1 does.
      if (isNumber(stored)) return stored.toDouble() != 0;
      const QString u = stored.toString().trimmed().toUpper();
      if (u == "TRUE" || u == "YES") return true;
      if (u == "FALSE" || u == "NO") return false;
      bool ok = false;
      const double d = QLocale::c().toDouble(u, &ok);
      return ok ? QVariant(d != 0) : stored;
    }
  }
  return stored;
}

QString toText(const QVariant& v) {
  if (isNullValue(v)) return QString("");
  switch (v.typeId()) {
    case QMetaType::QString: return v.toString();
    case QMetaType::Bool: return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float: {
      const double d = v.toDouble();
      // Negative zero equals 0 as well, so it is shown without a sign.
      if (d == 0) return QStringLiteral("0");
      // Gives the fewest digits that read back as the same double. A Float was widened first, so
      // 0.1 held as a float shows as 0.10000000149011612.
      return QString::number(d, 'f', QLocale::FloatingPointShortest);
    }
    case QMetaType::QDate: return v.toDate().toString(QStringLiteral("MM/dd/yyyy"));
    case QMetaType::QDateTime: {
      const QDateTime dt = v.toDateTime();
      if (dt.time() == QTime(0, 0)) return dt.toString(QStringLiteral("MM/dd/yyyy"));
      // The C locale keeps AM and PM in English whatever the machine's language: 15:05:09 shows as
      // 3:05:09 PM.
      return QLocale::c().toString(dt, QStringLiteral("MM/dd/yyyy h:mm:ss AP"));
    }
    default: return v.toString();
  }
}

QString escapeLike(const QString& text) {
  QString out;
  out.reserve(text.size() + 4);
  for (const QChar ch : text) {
    // The escape character needs escaping itself, or a typed '!' would swallow the character after
    // it: "5%!" becomes "5!%!!".
    if (ch == u'!' || ch == u'%' || ch == u'_') out += u'!';
    out += ch;
  }
  return out;
}

QString likePattern(const QString& text, LikeMatch match) {
  // Escaping comes before the wildcards are added, so only those stay active: "5%" with Contains
  // gives "%5!%%". An empty text with Contains gives "%%", which matches every text that is not
  // Null.
  const QString e = escapeLike(text);
  switch (match) {
    case LikeMatch::Exact: return e;
    case LikeMatch::StartsWith: return e + u'%';
    case LikeMatch::EndsWith: return u'%' + e;
    case LikeMatch::Contains: return u'%' + e + u'%';
  }
  return e;
}

// The column goes into the SQL unquoted and unescaped, so it must be a column name or expression
// from the code, not typed text.
QString containsTest(const QString& column) { return QStringLiteral("CONTAINS_TEXT(%1, ?)").arg(column); }

}  // namespace db
