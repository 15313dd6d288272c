#pragma once
// The minutes as people read them. MINUTES holds RTF source, where a word may be
// split by formatting codes or written as "\'e7"; the minutes search matches the
// decoded text instead. That text is derived data kept beside MEETING in
// MINUTESTEXT (counter of the meeting, case-folded plain text); triggers drop a
// meeting's entry when its MINUTES changes or the row goes, and a search decodes the
// meetings without an entry before it matches. Nothing is lost by deleting the table.

#include "platform/db/connection.h"

#include <QString>
#include <functional>
#include <vector>

namespace db {

// The statements that add the table and its triggers to a file holding MEETING;
// each may run again without harm.
const QStringList& minutesTextStatements();
// Adds the table and its triggers when missing. False (lastError set) when the file
// cannot take them, e.g. a read-only data folder.
bool ensureMinutesText(Connection& connection);

// The plain text a rich-text box shows for a MINUTES value: RTF decoded, anything
// else as plain text.
QString minutesPlainText(const QString& minutes);
// The form the table keeps and the search compares: case folded, accents kept.
QString foldForSearch(const QString& text);

// Decodes the meetings whose entry is missing, a batch at a time, each batch in a
// transaction of its own. `progress` is told (done, total) after each batch when given.
// False with lastError() when it failed; the batches stored before stay.
bool refreshMinutesText(Connection& connection, const std::function<void(int done, int total)>& progress = {});
// How many meetings with minutes have no entry yet.
int staleMinutesTextCount(Connection& connection);

// One meeting found by the search.
struct MinutesHit {
  qint64 recno = 0;
  QVariant date;   // MDATE as stored
  QString name;    // MNAME
};
// The meetings whose decoded minutes contain `text` (compared folded), by MJUL. Uses
// the table when `useTable`, otherwise decodes every meeting in memory. `ok` is false
// (lastError set) when the query failed.
std::vector<MinutesHit> searchMinutes(Connection& connection, const QString& text, bool useTable, bool* ok);

}  // namespace db
