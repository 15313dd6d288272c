#pragma once
// The pieces of statement text this layer builds from names: one way of quoting a table
// or column name, and the condition a checked write-back puts on each column it read.

#include <QString>

namespace db {

// `identifier` as one SQL name in double quotes, any double quote in it doubled: a name
// holding blanks, quotes or a keyword stays one name.
QString quotedName(const QString& identifier);

// `column IS ? COLLATE BINARY`: the column still holds the value bound to the mark, a
// Null matching a Null. Texts are compared byte for byte: the tables compare their texts
// without letter case, and a change of case only is a change all the same.
QString stillHolds(const QString& column);

}  // namespace db
