#pragma once
// The test-data generator for the case register: cases numbered "yy-n" over ten years
// with file dates, statuses, projects and descriptions, on parcels of sbl.mdb of which
// some carry notes and flags (every parcel has an owner, a location and a permit). Tests, benchmarks and the try-out data folder share it;
// the per-case tables' generators build on the cases it made.

#include <QString>
#include <QStringList>

namespace testsupport {

struct GeneratedCases {
  QStringList caseNumbers;  // in the order written
  QStringList parcelKeys;
};

// Writes `cases` cases into dataFolder/pbproj.mdb and `parcels` parcels into
// dataFolder/sbl.mdb (both files must exist, blank or not), each case on one of the
// parcels. The same seed gives the same data. Empty result on failure.
GeneratedCases generateCases(const QString& dataFolder, int cases, int parcels, unsigned seed = 20081112);

}  // namespace testsupport
