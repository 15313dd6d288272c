#pragma once
// Writes tax-roll files by the roll's column table, for the tests and the benchmark.
// Every parcel is made from its number alone, so a test can say what record n holds.

#include <QByteArray>
#include <QString>

namespace rollgen {

struct Parcel {
  QString swis;                        // columns 1-6
  QString sbl;                         // 65-89, the key text as the roll writes it
  QString east, north;                 // 90-96, 97-103
  QString street, number;              // 108-132, 133-141
  QString owner1, owner2;              // 277-301, 302-326
  QString mail1, mail2, mail3, mail4;  // 352-376, 377-401, 402-426, 427-435
};

// One record line without its line end: the fields at their columns, blanks between,
// "14" as the last two characters. `length` is the line's length (at least 437).
QByteArray recordLine(const Parcel& p, int length = 440);

enum class LineEnd { CRLF, LF, CR };

struct Options {
  int records = 100;  // usable records
  QString swis = QStringLiteral("123456");
  int lineLength = 440;
  LineEnd lineEnd = LineEnd::CRLF;
  int headerLines = 0;        // lines without the record mark before the first record
  int badLineEvery = 0;       // after every n-th record a line without the mark
  int shortLineEvery = 0;     // after every n-th record a record that stops at column 105 (parcel n + 2000000)
  int invalidKeyEvery = 0;    // after every n-th record a record whose key cannot convert
  int otherSwisEvery = 0;     // after every n-th record a record of SWIS "999999" (parcel n + 1000000)
  bool lastLineEnded = true;  // the file ends with a line end
  // The parcels in an order unrelated to their keys, as assessors write their rolls
  // (every parcel still once): line n holds parcelAt(n) instead of parcel n.
  bool scattered = false;
};

// The parcel number the n-th record of a roll holds.
int parcelAt(int n, const Options& options);

// The n-th parcel (0-based) of a roll: key "<100+n/1000>.1-<n%1000/10+1>-<n%10+1>.<n>".
Parcel parcel(int n, const QString& swis = QStringLiteral("123456"));
// The stored key the import makes of parcel n.
QString storedKey(int n);

struct Written {
  qint64 bytes = 0;
  int lines = 0;
  int usable = 0;  // records the analyse pass counts (all SWIS codes)
};

// Writes a roll; false when the file cannot be written.
bool writeRoll(const QString& path, const Options& options, Written* written = nullptr);

}  // namespace rollgen
