#pragma once
// The test-data generator for the case register: cases numbered "yy-n" over ten years
// with file dates, statuses, projects and descriptions, on parcels of sbl.mdb of which
// some carry notes and flags (every parcel has an owner, a location and a permit). Tests, benchmarks and the try-out data folder share it;
// the per-case tables' generators build on the cases it made.

#include <QString>
#include <QStringList>
#include <optional>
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

// How generated fees and bonds spread over the years and how many are voided or still
// owe something. Without a mix they are filed over about 24 years from 2000, one in
// twenty voided and about two in three with a balance.
struct FeeMix {
  int firstYear = 2015;
  int years = 10;  // paid dates fall evenly in these calendar years
  int voidedPercent = 10;
  int balancePercent = 30;  // unpaid or half paid; the others are paid in full
};

// Fees and bonds of generated cases: `perCase` fees (PBFEES of dataFolder/pbfees.mdb)
// and half as many bonds (BONDS of bonds.mdb) for each case number given, with
// amounts in whole cents, paid and due dates, some paid in full and some voided, as
// `mix` says or by default as above. The same seed and mix give the same rows. False
// on failure.
bool generateFeesAndBonds(const QString& dataFolder, const QStringList& caseNumbers, int perCase,
                          unsigned seed = 20081112, const std::optional<FeeMix>& mix = std::nullopt);
// Gives the parcels of dataFolder/sbl.mdb grid coordinates (NORTHCOORD, EASTCOORD): a town
// 30 000 units across whose dense centre holds about 2 000 parcels in the square of a
// 2000-ft search, 5 % of the parcels without coordinates (half Null, half 0) and one in
// fifty sharing the point of another. Gives the centre (north, east); (0, 0) on failure.
std::pair<double, double> placeParcels(const QString& dataFolder, unsigned seed = 20081112);

// Writes `rows` rows of adjacent owners for a case into dataFolder/pbadj.mdb.
bool generateAdjacentRows(const QString& dataFolder, const QString& caseNumber, int rows, unsigned seed = 20081112);

}  // namespace testsupport
