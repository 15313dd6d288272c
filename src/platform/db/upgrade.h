#pragma once
// Bringing a database file of an earlier version of the program up to the schema when
// it is opened. A file records its version in PRAGMA user_version; a file below
// kSchemaVersion gets the indexes its tables lack, each in a transaction of its own
// (building one over a long table takes a while; other workstations write between
// them), then, in one transaction, every table of the schema it lacks (for the tables
// its file name holds), the upgrade steps of the versions it has not seen, and the new
// version. No table or row is ever dropped or rewritten (an index that a
// wider one replaces may go), and a file that is already up to date is not written at
// all. A failure rolls the upgrade's transaction back: the file keeps the indexes built
// before it and its version, still usable, and the next open goes on.
//
// Columns are not added: the parcel file of the older layout lacks the extended fields
// on purpose, and the program reads both layouts.

#include "platform/db/error.h"

#include <QtGlobal>
#include <functional>
#include <vector>

namespace db {

class Connection;

// A change that adding the schema's missing tables and indexes cannot express (values
// moved between columns, a trigger). Runs inside the upgrade's transaction, once, on
// files whose version is below `version`; false (with the connection's error) undoes
// the whole upgrade.
struct UpgradeStep {
  int version;
  std::function<bool(Connection&)> apply;
};
// In version order.
const std::vector<UpgradeStep>& upgradeSteps();

// The version the file records (0 for files made before versions were kept); -1 when it
// cannot be read.
int fileSchemaVersion(Connection& connection);

// Upgrades the open file when it is one of the program's own (its name is the file of a
// table of the schema and it holds at least one of that file's tables) and writable.
// True when the file is up to date afterwards or is not one of the program's own; false
// with `error` when the upgrade failed and was rolled back.
bool upgradeToSchema(Connection& connection, Error* error = nullptr);

// Called by a long piece of work on a shared file (the upgrade, the fills after it)
// after each of its short transactions, `stepMs` long: it pauses so that a workstation
// waiting to write gets the file before the next step takes it again. Steps following
// each other at once would keep such a writer out for the whole work.
void letWaitingWritersIn(qint64 stepMs);

}  // namespace db
