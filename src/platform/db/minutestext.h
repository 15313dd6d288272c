#pragma once
// The minutes as people read them. MINUTES holds RTF source, where a word may be
// split by formatting codes or written as "\'e7"; the minutes search matches the
// decoded text instead. That text is derived data kept beside MEETING in
// MINUTESTEXT (counter of the meeting, case-folded plain text and its digest), with a
// substring index over it. The program writes a meeting's text in the same transaction
// as its minutes; triggers mark in MINUTESSTALE the meetings whose minutes were written
// without it (by another program or version), and a search decodes those before it
// matches. A file that lacks the text gets it after the upgrade at open, a few meetings
// per short transaction. Nothing is lost by deleting the tables.

#include "platform/db/connection.h"

#include <QByteArrayView>
#include <QString>
#include <functional>
#include <vector>

struct sqlite3;

namespace db {

// The statements that give a file holding MEETING the tables, the index and their
// triggers; each may run again without harm. A blank file needs nothing else.
const QStringList& minutesTextStatements();
// Gives a file holding MEETING the tables when it lacks them (or has them in an earlier
// layout), with every meeting left to the fill. Runs inside the caller's transaction
// (the upgrade's). False with the connection's error.
bool addMinutesText(Connection& connection);
// The same in a transaction of its own, for a file the upgrade did not reach. False
// (lastError set) when the file cannot take them, e.g. a read-only data folder.
bool ensureMinutesText(Connection& connection);

// The plain text a rich-text box shows for a MINUTES value: RTF decoded, anything
// else as plain text.
QString minutesPlainText(const QString& minutes);
// The form the table keeps and the search compares: case folded, accents kept.
QString foldForSearch(const QString& text);
// Whether the decoded text of a MINUTES value (its UTF-8), folded, holds `folded`: the
// answer the table gives once the meeting is decoded, reached without decoding an RTF
// memo whole. A search tests the meetings still waiting to be decoded with it.
bool minutesContain(QByteArrayView utf8, QStringView folded);
// Gives a connection's handle MINUTES_CONTAIN(minutes, folded), minutesContain as an SQL
// function (Null when either is Null). False when the engine refused it.
bool addMinutesFunctions(sqlite3* handle);

// Writes the decoded text of meeting `recno` whose minutes are now `minutes` (Null: no
// text), for a writer of MINUTES inside the transaction that wrote them.
bool storeMinutesText(Connection& connection, qint64 recno, const QVariant& minutes);
// The notepad's save of a record's minutes: updateIfUnchanged on MINUTES and, for a
// meeting, its decoded text, in one transaction.
CheckedWrite saveMinutes(Connection& connection, const QString& table, const QString& keyColumn, const QVariant& key,
                         const QString& minutes, const QVariant& loaded);

// Decodes the meetings the upgrade left to decode, in short transactions; `progress`
// (done, total) after each, or the hook below when none is given. Opening a file with
// nothing left reads one row. A failure (a file busy longer than the busy timeout) stops
// it; the next open, or the next search, goes on from where it stopped. With a
// `budgetMs` of 0 or more it stops after the step that passes that time (true: the
// rest waits for the next call).
bool fillMinutesText(Connection& connection, const std::function<void(qint64 done, qint64 total)>& progress,
                     Error* error = nullptr, qint64 budgetMs = -1);
// Called with (file, done, total) while an open fills the text, so the program can show
// its progress window.
void setMinutesTextProgress(std::function<void(const QString& file, qint64 done, qint64 total)> progress);

// Decodes the meetings waiting to be decoded: the rest of the fill and the meetings
// marked stale, each batch in a transaction of its own; `progress` is told (done, total)
// after each batch when given. With a `budgetMs` of 0 or more it stops after the batch
// that passes that time: the window decodes a little at a time beside the work, and a
// search never waits for all of them. False with lastError() when it failed; the
// batches stored before stay.
bool refreshMinutesText(Connection& connection, const std::function<void(int done, int total)>& progress = {},
                        qint64 budgetMs = -1);
// How many meetings are waiting to be decoded (0 when the text is current).
int staleMinutesTextCount(Connection& connection);

// How many of the meetings waiting to be decoded one search tests as stored, at most:
// testing one reads its whole memo, and a search answers within a second however many
// another program rewrote.
inline constexpr int kMinutesTestedAsStored = 20000;

// The meetings whose decoded minutes contain `text` (compared folded): their keys, by
// MJUL then key. Uses the table when `useTable`, otherwise decodes every meeting in
// memory. Of the meetings still waiting to be decoded, at most `storedLimit` are tested
// as stored (minutesContain: what they will be found by once decoded): first those whose
// text before their last change held `text`, then the newest. `untested` is told how
// many waiting meetings the search did not look at (its answer may be incomplete then).
// `ok` is false (lastError set) when the query failed or `cancelled` (asked now and then
// while the search runs) said so.
std::vector<qint64> searchMinutes(Connection& connection, const QString& text, bool useTable, bool* ok,
                                  const std::function<bool()>& cancelled = {}, int* untested = nullptr,
                                  int storedLimit = kMinutesTestedAsStored);

// A meeting as the search lists it.
struct MinutesHit {
  qint64 recno = 0;
  QVariant date;  // MDATE as stored
  QString name;   // MNAME
};
// The meetings of `keys` that still exist, in no particular order. `ok` as above.
std::vector<MinutesHit> readMinutesHits(Connection& connection, const std::vector<qint64>& keys, bool* ok);

}  // namespace db
