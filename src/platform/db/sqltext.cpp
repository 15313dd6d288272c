/*
 * Builds statement text from names; the name a"b comes out as "a""b", still one identifier.
 */
#include "platform/db/sqltext.h"

namespace db {

QString quotedName(const QString& identifier) {
  return u'"' + QString(identifier).replace(u'"', QLatin1String("\"\"")) + u'"';
}

QString stillHolds(const QString& column) { return quotedName(column) + QStringLiteral(" IS ? COLLATE BINARY"); }

}  // namespace db
