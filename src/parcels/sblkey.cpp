// The S-B-L key in its forms: stored (eight parts joined by "-"), the five key boxes
// of a window, a record's part fields, the printable form and the tax-roll text.
// These conversions are the only place where the key's syntax is fixed.

#include "parcels/mdb.h"
#include "parcels/rollfile.h"

#include <QLineEdit>
#include <QSqlField>
#include <QSqlRecord>
#include <array>

namespace {

constexpr const char* kInvalid = "invalid SBL";
// In the order of the stored key: currentSBL joins the fields as they stand here, and
// ScannedKey::part uses the same indexes.
constexpr const char* kPartFields[8] = {"SEC", "SUD", "SECA", "BLK", "LOT", "LOD", "SUB", "SED"};

QLineEdit* keyBox(const QWidget* window, int index) {
  if (!window) return nullptr;
  return window->findChild<QLineEdit*>(QStringLiteral("Text1(%1)").arg(index));
}

// A missing window or box reads like an empty box, so callers need no check of their own.
QString boxText(const QWidget* window, int index) {
  const QLineEdit* box = keyBox(window, index);
  return box ? box->text() : QString();
}

// The scan of the stored form shared by ExtractSBL and mysbl2SBL. Each of the first
// seven parts is one to six characters followed by "-"; the rest is SED. A part that
// has no "-" within reach is not recognised, and neither is any part after it.
struct ScannedKey {
  std::array<QString, 8> part;  // SEC .. SED, "" when not reached or not recognised
  bool stopped = false;         // fewer "-" than the parts need
  bool unrecognised = false;    // a part longer than six characters
};

// "12-3-0-4-5-0-0-0" gives "12", "3", "0", "4", "5", "0", "0" and the rest, "0". With too few
// hyphens the scan ends early and the remaining text is dropped: "12-3" yields only "12".
ScannedKey scanStoredKey(const QString& key) {
  ScannedKey s;
  qsizetype start = 0;  // 0-based
  for (int i = 0; i < 7; ++i) {
    if (key.indexOf(QLatin1Char('-'), start) < 0) {
      s.stopped = true;
      return s;
    }
    bool hit = false;
    // The test begins one past start, so a part has at least one character, and a hyphen at start
    // + 6 still closes a part of six.
    for (qsizetype p = start + 1; p <= start + 6 && p < key.size(); ++p) {
      if (key.at(p) == QLatin1Char('-')) {
        s.part[i] = key.mid(start, p - start);
        start = p + 1;
        hit = true;
        break;
      }
    }
    // start does not move after a miss, so the later parts fail at the same place and part[7]
    // takes everything from there. For "1234567-0" that is the whole key.
    if (!hit) s.unrecognised = true;
  }
  s.part[7] = key.mid(start);
  return s;
}

// Section and subdivision share one box and one printed group: "12" with "3" gives "12.3", "12"
// with "0" or nothing gives "12".
QString sectionValue(const ScannedKey& s) {
  const QString& sud = s.part[1];
  if (sud.isEmpty() || sud == QLatin1String("0")) return s.part[0];
  return s.part[0] + QLatin1Char('.') + sud;
}

// The tax-roll groups: one to nine characters before a "-" found after `start`.
qsizetype groupEnd(const QString& text, qsizetype start) {
  for (qsizetype p = start + 1; p <= start + 9 && p < text.size(); ++p)
    if (text.at(p) == QLatin1Char('-')) return p;
  return -1;
}

}  // namespace

// Builds the stored key from boxes 2 to 6. Section "12.3", block "4", lot "5" and two blank boxes
// give "12-3-0-4-5-0-0-0". SECA and SED have no box and are written as "0".
QString mdb::MakeSBL(const QWidget* window) {
  QString value[7];
  for (int i = 2; i <= 6; ++i) {
    const QString text = boxText(window, i);
    value[i] = text.trimmed().isEmpty() ? QStringLiteral("0") : text;
  }
  QString sec = value[2], sud = QStringLiteral("0");
  const qsizetype dot = sec.indexOf(QLatin1Char('.'));
  if (dot >= 0) {
    sud = sec.mid(dot + 1);
    sec = sec.left(dot);
  }
  const QStringList parts{sec, sud, QStringLiteral("0"), value[3], value[4], value[5], value[6], QStringLiteral("0")};
  return parts.join(QLatin1Char('-')).toUpper();
}

// A typed "0" counts as filled, although MakeSBL makes the same key from it as from a blank box.
bool mdb::SBLfilled(const QWidget* window) {
  bool filled = false;
  for (int i = 2; i <= 6; ++i)
    if (!boxText(window, i).trimmed().isEmpty()) filled = true;
  return filled;
}

// A blank box sets no condition here, whereas MakeSBL turns it into "0". "12.3" and block "4" give
// "[SEC] = ? AND[SUD] = ? AND[BLK] = ? AND" with 12, 3 and 4 bound in that order. The text ends in
// AND, so the caller must add a term or cut it off.
db::Query mdb::SBL2SQL(const QWidget* window, db::Query* fragment) {
  QString section = boxText(window, 2).trimmed(), subdivision;
  const qsizetype dot = section.indexOf(QLatin1Char('.'));
  if (dot >= 0) {
    subdivision = section.mid(dot + 1).trimmed();
    section = section.left(dot).trimmed();
  }
  const std::pair<const char*, QString> parts[] = {
      {"SEC", section},
      {"SUD", subdivision},
      {"BLK", boxText(window, 3).trimmed()},
      {"LOT", boxText(window, 4).trimmed()},
      {"LOD", boxText(window, 5).trimmed()},
      {"SUB", boxText(window, 6).trimmed()},
  };
  db::Query out;
  for (const auto& [field, value] : parts) {
    if (value.isEmpty()) continue;
    out.sql += QLatin1Char('[') + QLatin1String(field) + QStringLiteral("] = ? AND");
    out.params << value;
  }
  // With no box filled, the condition asks for section and block "0"; an empty one would set no
  // limit on the parcels.
  if (out.params.isEmpty())
    out = {QStringLiteral("[SEC] = ? AND[BLK] = ? AND"), {QStringLiteral("0"), QStringLiteral("0")}};
  if (fragment) *fragment = out;
  return out;
}

// Upper-cases the caller's key in place and spreads it over the boxes: "12-3-0-4-5-0-0-0" shows
// "12.3", "4", "5" and two blanks. SECA and SED are not shown, so MakeSBL rebuilds the same key
// only when both are "0".
void mdb::ExtractSBL(QWidget* window, QString& key) {
  key = key.toUpper();
  // Emptied first because the loop below skips parts that are "0" or not recognised; otherwise the
  // previous parcel's values would remain there.
  for (int i = 2; i <= 6; ++i)
    if (QLineEdit* box = keyBox(window, i)) box->clear();
  const ScannedKey s = scanStoredKey(key);
  const QString value[5] = {sectionValue(s), s.part[3], s.part[4], s.part[5], s.part[6]};
  for (int i = 0; i < 5; ++i) {
    const QString v = value[i].trimmed();
    if (v.isEmpty() || v == QLatin1String("0")) continue;
    if (QLineEdit* box = keyBox(window, i + 2)) box->setText(v);
  }
}

void mdb::ExtractSBL(QWidget* window, const QString& key) {
  QString copy = key;
  // copy is not const, so this picks the overload that changes its argument and does not call
  // itself.
  ExtractSBL(window, copy);
}

// Missing, null and empty fields become "0", so each part keeps its place in the key. An empty
// callback gives eight zeros.
QString mdb::currentSBL(const RecordField& field) {
  QStringList parts;
  for (const char* name : kPartFields) {
    QVariant v;
    if (field) v = field(QString::fromLatin1(name));
    const QString text = (v.isValid() && !v.isNull()) ? v.toString() : QString();
    parts << (text.isEmpty() ? QStringLiteral("0") : text);
  }
  return parts.join(QLatin1Char('-')).toUpper();
}

QString mdb::currentSBL(const QSqlRecord& record) {
  return currentSBL([&record](const QString& name) -> QVariant {
    // A field the query did not select has index -1 and comes back as an invalid value, which the
    // other overload writes as "0".
    const int i = record.indexOf(name);
    return i < 0 ? QVariant() : record.value(i);
  });
}

// "12-3-0-4-5-1-0-0" prints as "12.3-4-5.1". The print form cannot be turned back with certainty:
// LOD "2" with SUB "0" and LOD "0" with SUB "2" both end in ".2". Identify a parcel by its stored
// key.
QString mdb::mysbl2SBL(QString& key) {
  key = key.toUpper();
  const ScannedKey s = scanStoredKey(key);
  // A part too long to be recognised cannot be printed either.
  if (s.stopped || s.unrecognised) return QString::fromLatin1(kInvalid);
  QString sed = s.part[7];
  // part[7] is all the text after the seventh hyphen, so it can hold a hyphen itself; "0-0" prints
  // like a plain "0".
  if (sed == QLatin1String("0-0")) sed.clear();
  QString out = sectionValue(s) + QLatin1Char('-');
  // SECA is the one optional part with a group of its own: "12-0-A-4-5-0-0-0" prints as
  // "12-A-4-5".
  if (s.part[2] != QLatin1String("0")) out += s.part[2] + QLatin1Char('-');
  out += s.part[3] + QLatin1Char('-') + s.part[4];
  if (s.part[5] != QLatin1String("0")) out += QLatin1Char('.') + s.part[5];
  if (s.part[6] != QLatin1String("0")) out += QLatin1Char('.') + s.part[6];
  if (!sed.isEmpty() && sed != QLatin1String("0")) out += QLatin1Char('.') + sed;
  return out;
}

QString mdb::mysbl2SBL(const QString& key) {
  QString copy = key;
  return mysbl2SBL(copy);
}

// Splits the roll text at its first two hyphens and at the dots: "12.3-4-5.1.2" becomes
// "12-3-0-4-5-1-2-0". The caller's text is upper-cased even when the answer is invalid.
QString mdb::myssbl2SBL(QString& text) {
  text = text.toUpper();
  const QString invalid = QString::fromLatin1(kInvalid);
  const QString zero = QStringLiteral("0");
  if (!text.contains(QLatin1Char('-'))) return invalid;

  // An empty or over-long group is no key the tax roll writes.
  const qsizetype first = groupEnd(text, 0);
  if (first < 0) return invalid;
  const QString group = text.left(first);
  QString sec = group, sud = zero;
  if (const qsizetype dot = group.indexOf(QLatin1Char('.')); dot >= 0) {
    sec = group.left(dot);
    sud = group.mid(dot + 1);
  }
  QString blk, lot = zero, lod = zero, sub = zero;
  const QString rest = text.mid(first + 1);
  // Without a second hyphen the rest is the block and the lot stays "0": "12-4" becomes
  // "12-0-0-4-0-0-0-0".
  if (!rest.contains(QLatin1Char('-'))) {
    blk = rest;
  } else {
    const qsizetype second = groupEnd(text, first + 1);
    if (second < 0) return invalid;
    blk = text.mid(first + 1, second - first - 1);
    const QString lotGroup = text.mid(second + 1);
    if (const qsizetype dot = lotGroup.indexOf(QLatin1Char('.')); dot >= 0) {
      lot = lotGroup.left(dot);
      const QString remainder = lotGroup.mid(dot + 1);
      if (const qsizetype dot2 = remainder.indexOf(QLatin1Char('.')); dot2 >= 0) {
        lod = remainder.left(dot2);
        sub = remainder.mid(dot2 + 1);
      } else {
        lod = remainder;
      }
    } else {
      lot = lotGroup;
    }
  }
  QString out = QStringList{sec, sud, zero, blk, lot, lod, sub, zero}.join(QLatin1Char('-'));
  // Hyphens inside the lot group would push the parts out of place: drop the tail once.
  if (out.count(QLatin1Char('-')) > 7) out.truncate(out.lastIndexOf(QLatin1Char('-')));
  return out;
}

QString mdb::myssbl2SBL(const QString& text) {
  QString copy = text;
  return myssbl2SBL(copy);
}

namespace {

// The tax-roll groups on bytes, as groupEnd.
std::ptrdiff_t groupEndAscii(std::string_view text, std::ptrdiff_t start) {
  // Signed offsets let -1 mean that no group was found. The limits must match groupEnd, or the two
  // forms would disagree on the same text.
  for (std::ptrdiff_t p = start + 1; p <= start + 9 && p < std::ptrdiff_t(text.size()); ++p)
    if (text[size_t(p)] == '-') return p;
  return -1;
}

}  // namespace

// Byte version of mysbl2SBL, to be kept in step with it. False means only that a byte is outside
// ASCII, and *out is then untouched; a key that cannot be printed still returns true, with the
// invalid text in *out.
bool mdb::mysbl2SBLAscii(std::string_view input, std::string* out) {
  bool lower = false;
  for (const char c : input) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
    lower = lower || (c >= 'a' && c <= 'z');
  }
  std::string upper;
  if (lower) {  // stored keys are upper-case already; others are copied
    upper.assign(input);
    roll::bytes::upperAscii(upper);
  }
  // scanStoredKey on bytes.
  std::string_view part[8];
  // The parts are views into this text, so upper is declared outside the block above and must not
  // change until the result is built.
  const std::string_view k = lower ? std::string_view(upper) : input;
  size_t start = 0;
  for (int i = 0; i < 7; ++i) {
    bool hit = false;
    if (k.find('-', start) != std::string_view::npos) {
      for (size_t p = start + 1; p <= start + 6 && p < k.size(); ++p) {
        if (k[p] == '-') {
          part[i] = k.substr(start, p - start);
          start = p + 1;
          hit = true;
          break;
        }
      }
    }
    // Both failures print the same text, so the first one ends the scan and no flags are needed.
    if (!hit) {  // stopped, or a part too long to be recognised
      *out = kInvalid;
      return true;
    }
  }
  part[7] = k.substr(start);
  std::string_view sed = part[7];
  if (sed == "0-0") sed = {};
  // The parts may still point into input, so input must not be a view of *out.
  out->clear();
  out->append(part[0]);
  if (!part[1].empty() && part[1] != "0") out->append(1, '.').append(part[1]);
  out->append(1, '-');
  if (part[2] != "0") out->append(part[2]).append(1, '-');
  out->append(part[3]).append(1, '-').append(part[4]);
  if (part[5] != "0") out->append(1, '.').append(part[5]);
  if (part[6] != "0") out->append(1, '.').append(part[6]);
  if (!sed.empty() && sed != "0") out->append(1, '.').append(sed);
  return true;
}

// Byte version of myssbl2SBL with the same splits and the same return rule as mysbl2SBLAscii.
bool mdb::myssbl2SBLAscii(std::string_view input, std::string* out) {
  if (!roll::bytes::isAscii(input)) return false;
  std::string upper(input);
  roll::bytes::upperAscii(upper);
  const std::string_view text(upper);
  const std::string_view zero("0");
  auto invalid = [&] {
    *out = kInvalid;
    return true;
  };
  if (text.find('-') == std::string_view::npos) return invalid();
  const std::ptrdiff_t first = groupEndAscii(text, 0);
  if (first < 0) return invalid();
  const std::string_view group = text.substr(0, size_t(first));
  std::string_view sec = group, sud = zero;
  if (const size_t dot = group.find('.'); dot != std::string_view::npos) {
    sec = group.substr(0, dot);
    sud = group.substr(dot + 1);
  }
  std::string_view blk, lot = zero, lod = zero, sub = zero;
  const std::string_view rest = text.substr(size_t(first) + 1);
  if (rest.find('-') == std::string_view::npos) {
    blk = rest;
  } else {
    const std::ptrdiff_t second = groupEndAscii(text, first + 1);
    if (second < 0) return invalid();
    blk = text.substr(size_t(first) + 1, size_t(second - first - 1));
    const std::string_view lotGroup = text.substr(size_t(second) + 1);
    if (const size_t dot = lotGroup.find('.'); dot != std::string_view::npos) {
      lot = lotGroup.substr(0, dot);
      const std::string_view remainder = lotGroup.substr(dot + 1);
      if (const size_t dot2 = remainder.find('.'); dot2 != std::string_view::npos) {
        lod = remainder.substr(0, dot2);
        sub = remainder.substr(dot2 + 1);
      } else {
        lod = remainder;
      }
    } else {
      lot = lotGroup;
    }
  }
  out->clear();
  for (const std::string_view part : {sec, sud, zero, blk, lot, lod, sub, zero}) out->append(part).append(1, '-');
  // The loop puts a hyphen after each part, the last included; this removes the extra one.
  out->pop_back();
  size_t hyphens = 0;
  for (const char c : *out) hyphens += c == '-';
  if (hyphens > 7) out->resize(out->rfind('-'));
  return true;
}

// Drops at most five "-0" endings, so a full key keeps its first three parts: "12-0-0-4-5-0-0-0"
// becomes "12-0-0-4-5", and "12-0-0-0-0-0-0-0" becomes "12-0-0". A part such as "10" stays,
// because the hyphen must stand right before the zero.
QString mdb::TrimSBL(QString& key) {
  for (int i = 0; i < 5 && key.endsWith(QLatin1String("-0")); ++i) key.chop(2);
  return key;
}

QString mdb::TrimSBL(const QString& key) {
  QString copy = key;
  return TrimSBL(copy);
}
