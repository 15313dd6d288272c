// The S-B-L key in its forms: stored (eight parts joined by "-"), the five key boxes
// of a window, a record's part fields, the printable form and the tax-roll text.
// These conversions are the only place where the key's syntax is fixed.

#include "parcels/mdb.h"

#include <QLineEdit>
#include <QSqlField>
#include <QSqlRecord>
#include <array>

namespace {

constexpr const char* kInvalid = "invalid SBL";
constexpr const char* kPartFields[8] = {"SEC", "SUD", "SECA", "BLK", "LOT", "LOD", "SUB", "SED"};

QLineEdit* keyBox(const QWidget* window, int index) {
  if (!window) return nullptr;
  return window->findChild<QLineEdit*>(QStringLiteral("Text1(%1)").arg(index));
}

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

ScannedKey scanStoredKey(const QString& key) {
  ScannedKey s;
  qsizetype start = 0;  // 0-based
  for (int i = 0; i < 7; ++i) {
    if (key.indexOf(QLatin1Char('-'), start) < 0) {
      s.stopped = true;
      return s;
    }
    bool hit = false;
    for (qsizetype p = start + 1; p <= start + 6 && p < key.size(); ++p) {
      if (key.at(p) == QLatin1Char('-')) {
        s.part[i] = key.mid(start, p - start);
        start = p + 1;
        hit = true;
        break;
      }
    }
    if (!hit) s.unrecognised = true;
  }
  s.part[7] = key.mid(start);
  return s;
}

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

bool mdb::SBLfilled(const QWidget* window) {
  bool filled = false;
  for (int i = 2; i <= 6; ++i)
    if (!boxText(window, i).trimmed().isEmpty()) filled = true;
  return filled;
}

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
  if (out.params.isEmpty()) out = {QStringLiteral("[SEC] = ? AND[BLK] = ? AND"), {QStringLiteral("0"), QStringLiteral("0")}};
  if (fragment) *fragment = out;
  return out;
}

void mdb::ExtractSBL(QWidget* window, QString& key) {
  key = key.toUpper();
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
  ExtractSBL(window, copy);
}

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
    const int i = record.indexOf(name);
    return i < 0 ? QVariant() : record.value(i);
  });
}

QString mdb::mysbl2SBL(QString& key) {
  key = key.toUpper();
  const ScannedKey s = scanStoredKey(key);
  // A part too long to be recognised cannot be printed either.
  if (s.stopped || s.unrecognised) return QString::fromLatin1(kInvalid);
  QString sed = s.part[7];
  if (sed == QLatin1String("0-0")) sed.clear();
  QString out = sectionValue(s) + QLatin1Char('-');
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

QString mdb::TrimSBL(QString& key) {
  for (int i = 0; i < 5 && key.endsWith(QLatin1String("-0")); ++i) key.chop(2);
  return key;
}

QString mdb::TrimSBL(const QString& key) {
  QString copy = key;
  return TrimSBL(copy);
}
