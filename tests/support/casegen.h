#pragma once
// The test-data generator for the case register: cases numbered "yy-n" over ten years
// with file dates, statuses, projects and descriptions, on parcels of sbl.mdb of which
// some carry notes and flags (every parcel has an owner, a location and a permit). Tests, benchmarks and the try-out data folder share it;
// the per-case tables' generators build on the cases it made.

#include <QString>
#include <QStringList>
#include <utility>

namespace testsupport {

struct GeneratedCases {
  QStringList caseNumbers;  // in the order written
  QStringList parcelKeys;
};

// Writes `cases` cases into dataFolder/pbproj.mdb and `parcels` parcels into
// dataFolder/sbl.mdb (both files must exist, blank or not), each case on one of the
// parcels. The same seed gives the same data. Empty result on failure.
GeneratedCases generateCases(const QString& dataFolder, int cases, int parcels, unsigned seed = 20081112);

// Fees and bonds of generated cases: `perCase` fees (PBFEES of dataFolder/pbfees.mdb)
// and half as many bonds (BONDS of bonds.mdb) for each case number given, with
// amounts in whole cents, paid and due dates, some paid in full and one in twenty
// voided. The same seed gives the same rows. False on failure.
bool generateFeesAndBonds(const QString& dataFolder, const QStringList& caseNumbers, int perCase,
                          unsigned seed = 20081112);
// Gives the parcels of dataFolder/sbl.mdb grid coordinates (NORTHCOORD, EASTCOORD): a town
// 30 000 units across whose dense centre holds about 2 000 parcels in the square of a
// 2000-ft search, 5 % of the parcels without coordinates (half Null, half 0) and one in
// fifty sharing the point of another. Gives the centre (north, east); (0, 0) on failure.
std::pair<double, double> placeParcels(const QString& dataFolder, unsigned seed = 20081112);

// Writes `rows` rows of adjacent owners for a case into dataFolder/pbadj.mdb.
bool generateAdjacentRows(const QString& dataFolder, const QString& caseNumber, int rows, unsigned seed = 20081112);

}  // namespace testsupport
