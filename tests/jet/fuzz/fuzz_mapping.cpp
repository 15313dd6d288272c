// libFuzzer target over the mapping of one Jet value onto a column of the schema. The
// input is a byte choosing the column, a byte choosing the Jet kind, then the value as
// mdb-json would write it (any JSON, or anything at all). Whatever the bytes, nothing may
// crash or do anything undefined, a value is either stored or refused with a reason, and
// a stored value fits its column.
// Built by build.sh beside this file; not part of the test run.

#include "platform/db/jetconvert.h"
#include "platform/db/schema.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void check(bool holds) {
  if (!holds) std::abort();
}

const std::vector<db::Column>& everyColumn() {
  static const std::vector<db::Column> columns = [] {
    std::vector<db::Column> all;
    for (const db::Table& t : db::allTables())
      for (const db::Column& c : t.columns) all.push_back(c);
    return all;
  }();
  return columns;
}

const db::jet::SourceKind kKinds[] = {db::jet::SourceKind::Text,     db::jet::SourceKind::Memo,
                                      db::jet::SourceKind::Integer,  db::jet::SourceKind::Number,
                                      db::jet::SourceKind::Currency, db::jet::SourceKind::DateTime,
                                      db::jet::SourceKind::Boolean,  db::jet::SourceKind::Binary};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const db::Column& column = everyColumn()[data[0] % everyColumn().size()];
  const db::jet::SourceKind kind = kKinds[data[1] % (sizeof kKinds / sizeof kKinds[0])];
  const QByteArray text(reinterpret_cast<const char*>(data + 2), int(size - 2));
  // The value as a JSON value where it reads as one, else as a text.
  const QJsonDocument document = QJsonDocument::fromJson("[" + text + "]");
  const QJsonValue value =
      document.isArray() && document.array().size() == 1 ? document.array().at(0) : QJsonValue(QString::fromUtf8(text));
  QString problem;
  const QVariant v = db::jet::convertValue(column, kind, value, &problem);
  if (value.isNull() || value.isUndefined()) check(v.isNull() && problem.isEmpty());
  // Nothing vanishes silently: a value that is not stored says why.
  if (v.isNull() && !value.isNull())
    check(!problem.isEmpty() || (value.isString() && value.toString().trimmed().isEmpty()));
  if (v.isNull()) return 0;
  switch (column.kind) {
    case db::Kind::Text: check(column.width <= 0 || v.toString().size() <= column.width); break;
    case db::Kind::Byte: check(v.toLongLong() >= 0 && v.toLongLong() <= 255); break;
    case db::Kind::Integer: check(v.toLongLong() >= -32768 && v.toLongLong() <= 32767); break;
    case db::Kind::Long:
    case db::Kind::Counter: check(v.toLongLong() >= -2147483648LL && v.toLongLong() <= 2147483647LL); break;
    case db::Kind::Single:
    case db::Kind::Double: check(std::isfinite(v.toDouble())); break;
    default: break;
  }
  return 0;
}
