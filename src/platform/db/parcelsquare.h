#pragma once
// The parcels around a point of the grid: every parcel of table SBL whose north and
// east coordinates are both above 0 and lie strictly inside a square, ordered by key.
// The surrounding-parcel search asks it once per search.
//
// SQLite answers through a spatial index kept in the parcel file itself: an R*Tree
// over the parcels' points with the parcel key beside each entry, kept in step by
// triggers on SBL, so that every writer (any window, the tax-roll import, another
// workstation, an older copy of the program) keeps it right. The R*Tree holds 32-bit
// floats rounded outwards, so it only narrows the candidates; the stored doubles
// decide. A database that cannot hold the index (a read-only file, a file another
// program owns, a server) gives the same rows through the plain range query.

#include "platform/db/error.h"

#include <QString>
#include <QStringList>
#include <QVariantList>
#include <vector>

namespace db {

class Connection;

// Columns of each row, in this order.
inline constexpr const char* kSquareColumns = "SBLF, CONTACT, MAILING, LOCN1, GISLINK";

struct Square {
  double north = 0, east = 0, half = 0;
};

// The statements that give a new parcel file the index and its triggers, empty: the
// blank parcel files are built with them.
QStringList parcelIndexStatements();
// Gives a parcel file the index and its triggers, empty, when its table SBL has
// coordinates and the file lacks them (a half-made index is made again whole). The
// upgrade at open calls it inside its transaction, so that every writer keeps the index
// in step from then on, whether or not a search has run; the first search fills it. True
// when there was nothing to do; false with `error` (and the connection's error) when a
// statement failed.
bool addParcelIndex(Connection& connection, Error* error = nullptr);
// The parcel file another program owns (the sibling suite's shared file), or empty. It
// never gets the index: that program's own writes would run the triggers.
void setForeignParcelFile(const QString& path);
// Whether the connection is on that file.
bool isForeignParcelFile(const Connection& connection);

// Makes the parcel file's index ready for a search: fills it (in one transaction) when it
// is empty while parcels have points, and rebuilds it when the tree's entry count differs
// from the numbering's; the counts are compared once per file and program run. A file that lacks the
// index although the upgrade has run (its index was removed, say) gets it and its
// triggers here. False (and `error`) when the file cannot take the index; searches then
// run without it.
bool ensureParcelIndex(Connection& connection, Error* error = nullptr);
// True when the index and all of its triggers are in the file.
bool hasParcelIndex(Connection& connection);
// Removes the index and its triggers (a parcel file handed to a program that must not
// find them, tests, the benchmark).
bool dropParcelIndex(Connection& connection);
// Forgets which files had their count compared in this run.
void forgetParcelIndexChecks();

// The parcels inside the square, through the index when `useIndex` and the file holds
// it, else by the plain range query. `ok` false (and the connection's lastError) when
// the query failed, e.g. for a parcel table without coordinates.
std::vector<QVariantList> parcelsInSquare(Connection& connection, const Square& square, bool useIndex,
                                          bool* ok = nullptr);

// The statements themselves, for the benchmark's comparison with the sqlite3 tool.
// indexedSquareSql gives the rows in order by itself, joining by key; the search runs
// hintedSquareSql (every candidate of the tree, with the row its hint reaches and
// whether that row lies inside) and orders the rows itself.
QString indexedSquareSql();
QString hintedSquareSql();
QString plainSquareSql();
QVariantList indexedSquareParams(const Square& square);
QVariantList hintedSquareParams(const Square& square);
QVariantList plainSquareParams(const Square& square);

}  // namespace db
