#include "platform/db/minutestext.h"

#include "platform/db/keyread.h"
#include "platform/db/sqlquery.h"
#include "platform/db/textindex.h"
#include "platform/db/upgrade.h"
#include "platform/db/values.h"
#include "platform/rtf/rtf.h"
#include "platform/rtf/textscan.h"

#include <QElapsedTimer>
#include <algorithm>
#include <atomic>
#include <bit>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <sqlite3.h>
#include <thread>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace db {

namespace {

// Every object of the layout; a file missing one of them has none or an earlier layout.
const QStringList& layoutNames() {
  static const QStringList names = {QStringLiteral("MINUTESTEXT"),
                                    QStringLiteral("MINUTESSTALE"),
                                    QStringLiteral("MINUTESTEXTFILL"),
                                    QStringLiteral("MINUTESTEXT_ADDED"),
                                    QStringLiteral("MINUTESTEXT_REWRITTEN"),
                                    QStringLiteral("MINUTESTEXT_DELETED"),
                                    QStringLiteral("MINUTESTEXT_INDEX"),
                                    QStringLiteral("MINUTESTEXT_INDEX_INSERT"),
                                    QStringLiteral("MINUTESTEXT_INDEX_DELETE"),
                                    QStringLiteral("MINUTESTEXT_INDEX_UPDATE")};
  return names;
}

bool layoutPresent(Connection& connection, bool* ok) {
  QStringList marks;
  QVariantList names;
  for (const QString& name : layoutNames()) {
    marks << QStringLiteral("?");
    names << name;
  }
  const QVariant present =
      connection.scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE name IN (%1)").arg(marks.join(u',')),
                        names, ok);
  return *ok && present.toInt() == int(layoutNames().size());
}

// How long one step of the fill may hold the file: well within the few seconds other
// workstations wait for a lock.
constexpr qint64 kStepMs = 100;

std::function<void(const QString&, qint64, qint64)>& progressHook() {
  static std::function<void(const QString&, qint64, qint64)> hook;
  return hook;
}

// A fingerprint of a decoded text (64-bit FNV-1a of its UTF-16), kept beside it: a memo
// rewritten without a change to its text is told so without reading the text back.
qint64 digestOf(const QString& text) {
  quint64 h = 14695981039346656037ull;
  for (const QChar c : text) {
    h = (h ^ (c.unicode() & 0xFF)) * 1099511628211ull;
    h = (h ^ (c.unicode() >> 8)) * 1099511628211ull;
  }
  return qint64(h);
}

// The plain text of MINUTES as stored (UTF-8, as the batches read it) or as a text.
QString plainTextOf(const QVariant& minutes) {
  if (minutes.typeId() != QMetaType::QByteArray) return minutesPlainText(minutes.toString());
  const QByteArray utf8 = minutes.toByteArray();
  // RTF is 7-bit: its bytes are the characters minutesPlainText reads, without turning
  // them into a text and back.
  if (std::any_of(utf8.begin(), utf8.end(), [](char c) { return uchar(c) >= 0x80; }))
    return minutesPlainText(QString::fromUtf8(utf8));
  if (!rtf::isRtf(QString::fromLatin1(utf8.left(64)))) return QString::fromLatin1(utf8);
  QString text;
  rtf::readPlainText(utf8, &text);
  return text;
}

// The rows of a batch (RECNO, MINUTES, DIGEST; whole-number parameters), MINUTES as its
// UTF-8 bytes, through SQLite's own statements: the driver would turn every memo into a
// text first.
bool readBatch(Connection& connection, const QString& sql, const QVariantList& params,
               std::vector<QVariantList>* rows) {
  if (!detail::sqliteHandle(connection.database())) {
    bool ok = true;
    *rows = connection.rows(sql, params, &ok);
    return ok;
  }
  Error error;
  const bool ok = forEachRow(
      connection, sql, params,
      [rows](sqlite3_stmt* statement) {
        QVariantList row{sqlite3_column_int64(statement, 0), QVariant(), QVariant()};
        if (sqlite3_column_type(statement, 1) != SQLITE_NULL) {
          const char* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
          row[1] = QByteArray(text, sqlite3_column_bytes(statement, 1));
        }
        if (sqlite3_column_type(statement, 2) != SQLITE_NULL) row[2] = qint64(sqlite3_column_int64(statement, 2));
        rows->push_back(std::move(row));
        return true;
      },
      &error);
  if (!ok) connection.setError(error);
  return ok;
}

// The folded plain texts of a batch's minutes (none for Null minutes), decoded on every
// core the machine has: decoding is most of a step's time.
std::vector<std::optional<QString>> decodeBatch(const std::vector<QVariantList>& rows) {
  std::vector<std::optional<QString>> plain(rows.size());
  const auto decode = [&rows, &plain](size_t first, size_t stride) {
    for (size_t i = first; i < rows.size(); i += stride)
      if (const QVariant minutes = rows[i].value(1); !minutes.isNull()) plain[i] = foldForSearch(plainTextOf(minutes));
  };
  const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, rows.size() / 8 + 1);
  std::vector<std::thread> helpers;
  for (size_t t = 1; t < threads; ++t) helpers.emplace_back(decode, t, threads);
  decode(0, threads);
  for (std::thread& helper : helpers) helper.join();
  return plain;
}

// Stores the decoded text of a meeting's minutes (none when it has none);
// `stored` is the digest of the text kept now (Null: none). Only a text that changed
// touches the substring index.
bool storeDecoded(Connection& connection, qint64 recno, const std::optional<QString>& decoded, const QVariant& stored) {
  if (!decoded)
    return stored.isNull() || connection.execute(QStringLiteral("DELETE FROM MINUTESTEXT WHERE RECNO = ?"), {recno});
  const QString& plain = *decoded;
  const qint64 digest = digestOf(plain);
  if (stored.isNull())
    return connection.execute(QStringLiteral("INSERT INTO MINUTESTEXT (RECNO, DIGEST, PLAIN) VALUES (?, ?, ?)"),
                              {recno, digest, plain});
  if (stored.toLongLong() == digest) return true;
  return connection.execute(QStringLiteral("UPDATE MINUTESTEXT SET DIGEST = ?, PLAIN = ? WHERE RECNO = ?"),
                            {digest, plain, recno});
}

// One short transaction of decoding: the meetings `select` names (RECNO, MINUTES,
// stored DIGEST), in key order, each no longer waiting when `clearEach`. `last` is the
// last key read, `count` how many were; `after` runs last in the same transaction.
bool decodeStep(Connection& connection, const QString& select, const QVariantList& params, bool clearEach, qint64* last,
                int* count, const std::function<bool()>& after) {
  Transaction transaction(connection);
  if (!transaction.isActive()) return false;
  std::vector<QVariantList> rows;
  if (!readBatch(connection, select, params, &rows)) return false;
  const std::vector<std::optional<QString>> plain = decodeBatch(rows);
  for (size_t i = 0; i < rows.size(); ++i) {
    const QVariantList& row = rows[i];
    const qint64 recno = row.value(0).toLongLong();
    if (!storeDecoded(connection, recno, plain[i], row.value(2)) ||
        (clearEach && !connection.execute(QStringLiteral("DELETE FROM MINUTESSTALE WHERE RECNO = ?"), {recno})))
      return false;
    *last = recno;
  }
  *count = int(rows.size());
  if (after && !after()) return false;
  return transaction.commit();
}

// The next step as long as this one should have been, growing by at most half: a busy
// machine slows some steps much more than others.
int nextStep(int step, qint64 ms) {
  return int(std::clamp<qint64>(step * kStepMs / std::max<qint64>(1, ms), 20, std::min<qint64>(step + step / 2, 5000)));
}

}  // namespace

const QStringList& minutesTextStatements() {
  static const QStringList statements = {
      QStringLiteral("CREATE TABLE IF NOT EXISTS MINUTESTEXT (RECNO INTEGER PRIMARY KEY, DIGEST INTEGER, PLAIN TEXT)"),
      // Meetings whose minutes were written without their text.
      QStringLiteral("CREATE TABLE IF NOT EXISTS MINUTESSTALE (RECNO INTEGER PRIMARY KEY)"),
      // While a row is here, the fill has decoded the meetings up to UPTO.
      QStringLiteral("CREATE TABLE IF NOT EXISTS MINUTESTEXTFILL (UPTO INTEGER)"),
      QStringLiteral(
          "CREATE TRIGGER IF NOT EXISTS MINUTESTEXT_ADDED AFTER INSERT ON MEETING WHEN new.MINUTES IS NOT NULL "
          "BEGIN INSERT OR IGNORE INTO MINUTESSTALE (RECNO) VALUES (new.RECNO); END"),
      QStringLiteral("CREATE TRIGGER IF NOT EXISTS MINUTESTEXT_REWRITTEN AFTER UPDATE OF MINUTES ON MEETING "
                     "WHEN new.MINUTES IS NOT old.MINUTES "
                     "BEGIN INSERT OR IGNORE INTO MINUTESSTALE (RECNO) VALUES (new.RECNO); END"),
      QStringLiteral("CREATE TRIGGER IF NOT EXISTS MINUTESTEXT_DELETED AFTER DELETE ON MEETING "
                     "BEGIN DELETE FROM MINUTESTEXT WHERE RECNO = old.RECNO; "
                     "DELETE FROM MINUTESSTALE WHERE RECNO = old.RECNO; END"),
      // The substring index over the decoded text, holding no text of its own, kept in
      // step with it by triggers. The text is folded already, so the index compares
      // exactly: what it finds is what a plain search of the text finds.
      QStringLiteral("CREATE VIRTUAL TABLE IF NOT EXISTS MINUTESTEXT_INDEX USING fts5(PLAIN, content='MINUTESTEXT', "
                     "content_rowid='RECNO', tokenize='trigram case_sensitive 1')"),
      QStringLiteral("CREATE TRIGGER IF NOT EXISTS MINUTESTEXT_INDEX_INSERT AFTER INSERT ON MINUTESTEXT "
                     "BEGIN INSERT INTO MINUTESTEXT_INDEX (rowid, PLAIN) VALUES (new.RECNO, new.PLAIN); END"),
      QStringLiteral("CREATE TRIGGER IF NOT EXISTS MINUTESTEXT_INDEX_DELETE AFTER DELETE ON MINUTESTEXT "
                     "BEGIN INSERT INTO MINUTESTEXT_INDEX (MINUTESTEXT_INDEX, rowid, PLAIN) "
                     "VALUES ('delete', old.RECNO, old.PLAIN); END"),
      QStringLiteral("CREATE TRIGGER IF NOT EXISTS MINUTESTEXT_INDEX_UPDATE AFTER UPDATE ON MINUTESTEXT "
                     "BEGIN INSERT INTO MINUTESTEXT_INDEX (MINUTESTEXT_INDEX, rowid, PLAIN) "
                     "VALUES ('delete', old.RECNO, old.PLAIN); "
                     "INSERT INTO MINUTESTEXT_INDEX (rowid, PLAIN) VALUES (new.RECNO, new.PLAIN); END"),
  };
  return statements;
}

bool addMinutesText(Connection& connection) {
  if (!connection.tableExists(QStringLiteral("MEETING"))) return true;
  bool ok = true;
  if (layoutPresent(connection, &ok)) return true;
  if (!ok) return false;
  // An earlier layout (its index compared without case, its triggers dropped the text
  // of a changed meeting) goes whole: the text is decoded again by the fill.
  for (const char* sql : {"DROP TRIGGER IF EXISTS MINUTESTEXT_CHANGED", "DROP TRIGGER IF EXISTS MINUTESTEXT_GONE",
                          "DROP TRIGGER IF EXISTS MINUTESTEXT_ADDED", "DROP TRIGGER IF EXISTS MINUTESTEXT_REWRITTEN",
                          "DROP TRIGGER IF EXISTS MINUTESTEXT_DELETED", "DROP INDEX IF EXISTS MEETING_WITHMINUTES",
                          "DROP TABLE IF EXISTS MINUTESTEXT_INDEX", "DROP TABLE IF EXISTS MINUTESTEXT",
                          "DROP TABLE IF EXISTS MINUTESSTALE", "DROP TABLE IF EXISTS MINUTESTEXTFILL"})
    if (!connection.execute(QString::fromLatin1(sql))) return false;
  for (const QString& sql : minutesTextStatements())
    if (!connection.execute(sql)) return false;
  return connection.execute(QStringLiteral("INSERT INTO MINUTESTEXTFILL (UPTO) VALUES (0)"));
}

bool ensureMinutesText(Connection& connection) {
  bool ok = true;
  if (layoutPresent(connection, &ok)) return true;
  if (!ok || connection.readOnly()) return false;
  Transaction transaction(connection);
  if (!transaction.isActive()) return false;
  return addMinutesText(connection) && transaction.commit();
}

QString minutesPlainText(const QString& minutes) {
  if (!rtf::isRtf(minutes)) return minutes;
  QString text;
  rtf::readPlainText(rtf::fromText(minutes), &text);
  return text;
}

// rtf::scanFoldedText folds as this does.
QString foldForSearch(const QString& text) { return text.toCaseFolded(); }

namespace {

// Whether any byte is 0x80 or more, sixteen at a time.
bool anyHighByte(QByteArrayView bytes) {
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
#if defined(__SSE2__)
  for (; end - p >= 16; p += 16)
    if (_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)))) return true;
#endif
  return std::any_of(p, end, [](char c) { return uchar(c) >= 0x80; });
}

// Whether `text` holds `words`: their first character looked for eight at a time, the
// rest compared where it is found. A search tests thousands of memos' texts so.
bool holds(QStringView text, QStringView words) {
  if (words.isEmpty()) return true;
  if (words.size() > text.size()) return false;
  const char16_t* const t = text.utf16();
  const char16_t* const w = words.utf16();
  const char16_t first = w[0];
  const size_t restBytes = size_t(words.size() - 1) * sizeof(char16_t);
  const qsizetype starts = text.size() - words.size() + 1;  // places a match may start
  qsizetype i = 0;
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi16(short(first));
  for (; starts - i >= 8; i += 8) {
    unsigned mask =
        unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t + i)), wanted)));
    while (mask) {
      const int at = std::countr_zero(mask) / 2;
      if (std::memcmp(t + i + at + 1, w + 1, restBytes) == 0) return true;
      mask &= ~(3u << (2 * at));
    }
  }
#endif
  for (; i < starts; ++i)
    if (t[i] == first && std::memcmp(t + i + 1, w + 1, restBytes) == 0) return true;
  return false;
}

}  // namespace

bool minutesContain(QByteArrayView utf8, QStringView folded) {
  // Others than our own program may write other characters than RTF's 7 bits; such a
  // memo is read as the decoding reads it.
  if (anyHighByte(utf8)) return foldForSearch(plainTextOf(QByteArray(utf8.data(), utf8.size()))).contains(folded);
  const QByteArray bytes = QByteArray::fromRawData(utf8.data(), utf8.size());
  if (!rtf::isRtf(QString::fromLatin1(bytes.left(64))))
    return foldForSearch(QString::fromLatin1(bytes)).contains(folded);
  // One buffer a thread, kept between memos unless a large one grew it.
  thread_local QString text;
  bool found = false;
  switch (rtf::scanFoldedText(utf8, &text)) {
    case rtf::ScanStatus::Read: found = holds(text, folded); break;
    case rtf::ScanStatus::NotRtf: found = folded.isEmpty(); break;  // decoded, it has no text
    case rtf::ScanStatus::CannotTell: found = foldForSearch(plainTextOf(QByteArray(bytes))).contains(folded); break;
  }
  if (text.capacity() > (1 << 20)) text = QString();
  return found;
}

namespace {

// MINUTES_CONTAIN(minutes, folded): 1 when the text of a MINUTES value, decoded and
// folded as the table keeps it, holds `folded` (already folded), else 0; Null when either
// is Null.
void minutesContainFunction(sqlite3_context* context, int, sqlite3_value** argv) {
  if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_type(argv[1]) == SQLITE_NULL) return;
  const char* minutes = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
  const int size = sqlite3_value_bytes(argv[0]);
  // The words are the same for every row of a statement: made a text once and kept
  // with it.
  const auto* folded = static_cast<const QString*>(sqlite3_get_auxdata(context, 1));
  std::unique_ptr<QString> made;
  if (!folded) {
    const char* words = reinterpret_cast<const char*>(sqlite3_value_text(argv[1]));
    if (!words) return sqlite3_result_error_nomem(context);
    made = std::make_unique<QString>(QString::fromUtf8(words, sqlite3_value_bytes(argv[1])));
    folded = made.get();
  }
  if (!minutes) return sqlite3_result_error_nomem(context);
  sqlite3_result_int(context, minutesContain(QByteArrayView(minutes, size), *folded) ? 1 : 0);
  // Last: the engine may free it at once.
  if (made) sqlite3_set_auxdata(context, 1, made.release(), [](void* p) { delete static_cast<QString*>(p); });
}

}  // namespace

bool addMinutesFunctions(sqlite3* handle) {
  return sqlite3_create_function_v2(handle, "MINUTES_CONTAIN", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS,
                                    nullptr, minutesContainFunction, nullptr, nullptr, nullptr) == SQLITE_OK;
}

bool storeMinutesText(Connection& connection, qint64 recno, const QVariant& minutes) {
  bool ok = true;
  if (!connection.tableExists(QStringLiteral("MINUTESSTALE"))) return true;  // a file without the text
  const auto stored = connection.rows(QStringLiteral("SELECT DIGEST FROM MINUTESTEXT WHERE RECNO = ?"), {recno}, &ok);
  if (!ok) return false;
  const std::optional<QString> plain =
      minutes.isNull() ? std::nullopt : std::optional<QString>(foldForSearch(plainTextOf(minutes)));
  return storeDecoded(connection, recno, plain, stored.empty() ? QVariant() : stored.front().value(0)) &&
         connection.execute(QStringLiteral("DELETE FROM MINUTESSTALE WHERE RECNO = ?"), {recno});
}

CheckedWrite saveMinutes(Connection& connection, const QString& table, const QString& keyColumn, const QVariant& key,
                         const QString& minutes, const QVariant& loaded) {
  Transaction transaction(connection);
  if (!transaction.isActive()) return CheckedWrite::Failed;
  const CheckedWrite written =
      updateIfUnchanged(connection, table, keyColumn, key, {{QStringLiteral("MINUTES"), minutes}},
                        {{QStringLiteral("MINUTES"), loaded}});
  if (written != CheckedWrite::Written) return written;
  if (table.compare(QLatin1String("MEETING"), Qt::CaseInsensitive) == 0) {
    bool ok = true;
    const QVariant recno = connection.scalar(
        QStringLiteral("SELECT RECNO FROM MEETING WHERE \"%1\" = ?").arg(QString(keyColumn).remove(u'"')), {key}, &ok);
    if (!ok || !storeMinutesText(connection, recno.toLongLong(), minutes)) return CheckedWrite::Failed;
  }
  return transaction.commit() ? CheckedWrite::Written : CheckedWrite::Failed;
}

bool fillMinutesText(Connection& connection, const std::function<void(qint64, qint64)>& progress, Error* error,
                     qint64 budgetMs) {
  QElapsedTimer spent;
  spent.start();
  if (error) error->clear();
  if (connection.readOnly() || !connection.tableExists(QStringLiteral("MINUTESTEXTFILL"))) return true;
  const auto fail = [&] {
    if (error) *error = connection.lastError();
    return false;
  };
  bool ok = true;
  const auto marks = connection.rows(QStringLiteral("SELECT UPTO FROM MINUTESTEXTFILL"), {}, &ok);
  if (!ok) return fail();
  if (marks.empty()) return true;
  const qint64 start = marks.front().value(0).toLongLong();
  const qint64 end =
      connection.scalar(QStringLiteral("SELECT COALESCE(max(RECNO), 0) FROM MEETING"), {}, &ok).toLongLong();
  if (!ok) return fail();
  // Progress by keys passed: counting the meetings would read them all.
  const qint64 total = std::max<qint64>(1, end - start);
  qint64 upto = start;
  for (int step = 50;;) {
    QElapsedTimer clock;
    clock.start();
    int count = 0;
    // A meeting written meanwhile by the program has its text already.
    if (!decodeStep(connection,
                    QStringLiteral("SELECT m.RECNO, m.MINUTES, NULL FROM MEETING m WHERE m.RECNO > ? AND m.MINUTES IS "
                                   "NOT NULL AND NOT EXISTS (SELECT 1 FROM MINUTESTEXT t WHERE t.RECNO = m.RECNO) "
                                   "ORDER BY m.RECNO LIMIT ?"),
                    {upto, step}, true, &upto, &count, [&] {
                      return count < step
                                 ? connection.execute(QStringLiteral("DELETE FROM MINUTESTEXTFILL"))
                                 : connection.execute(QStringLiteral("UPDATE MINUTESTEXTFILL SET UPTO = ?"), {upto});
                    }))
      return fail();
    const bool complete = count < step;
    const qint64 done = complete ? total : std::min(total, upto - start);
    if (progress) progress(done, total);
    else if (progressHook()) progressHook()(connection.path(), done, total);
    if (complete || (budgetMs >= 0 && spent.elapsed() >= budgetMs)) return true;
    letWaitingWritersIn(clock.elapsed());
    step = nextStep(step, clock.elapsed());
  }
}

void setMinutesTextProgress(std::function<void(const QString&, qint64, qint64)> progress) {
  progressHook() = std::move(progress);
}

int staleMinutesTextCount(Connection& connection) {
  bool ok = true;
  // A meeting another program added past the fill's mark is marked stale as well: it
  // counts once.
  const QVariant n = connection.scalar(
      QStringLiteral(
          "SELECT (SELECT COUNT(*) FROM MINUTESSTALE) + "
          "(SELECT COUNT(*) FROM MEETING WHERE RECNO > (SELECT UPTO FROM MINUTESTEXTFILL) AND MINUTES IS NOT NULL "
          "AND RECNO NOT IN (SELECT RECNO FROM MINUTESSTALE))"),
      {}, &ok);
  return ok ? n.toInt() : 0;
}

bool refreshMinutesText(Connection& connection, const std::function<void(int, int)>& progress, qint64 budgetMs) {
  QElapsedTimer spent;
  spent.start();
  const auto spentAll = [&] { return budgetMs >= 0 && spent.elapsed() >= budgetMs; };
  // The meetings are read a few at a time, each batch decoded and stored in a short
  // transaction of its own: memory stays small whatever their number, and other
  // workstations wait for one batch at most. A batch reads its minutes inside its
  // transaction, so text changed meanwhile is decoded as it now is.
  const int total = staleMinutesTextCount(connection);
  if (total == 0) return !connection.lastError();
  int done = 0;
  const auto told = [&](int n) {
    done = std::min(total, done + n);
    if (progress) progress(done, total);
  };
  Error error;
  bool filled = false;
  if (!fillMinutesText(
          connection,
          [&, before = qint64(0)](qint64 passed, qint64 keys) mutable {
            filled = true;
            // The fill counts keys; the window counts meetings.
            const int now = int(qint64(total) * passed / std::max<qint64>(1, keys));
            told(std::max(0, now - int(before)));
            before = now;
          },
          &error, budgetMs))
    return false;
  if (filled && spentAll()) return true;
  qint64 from = 0;
  // The batch that takes about kStepMs is learnt across calls; a call with a budget takes
  // batches that fit it: a first batch of a fixed size held a busy machine's event loop
  // for half a second.
  static std::atomic<int> learnt{100};
  for (int step = learnt;;) {
    const int batch =
        budgetMs >= 0 ? std::max(5, int(qint64(step) * std::clamp<qint64>(budgetMs, 1, kStepMs) / kStepMs)) : step;
    QElapsedTimer clock;
    clock.start();
    int count = 0;
    qint64 last = from;
    if (!decodeStep(
            connection,
            QStringLiteral("SELECT s.RECNO, m.MINUTES, t.DIGEST FROM MINUTESSTALE s "
                           "LEFT JOIN MEETING m ON m.RECNO = s.RECNO LEFT JOIN MINUTESTEXT t ON t.RECNO = s.RECNO "
                           "WHERE s.RECNO > ? ORDER BY s.RECNO LIMIT ?"),
            {from, batch}, false, &last, &count, [&] {
              // The write lock is held: no meeting of the range was marked meanwhile.
              return connection.execute(QStringLiteral("DELETE FROM MINUTESSTALE WHERE RECNO > ? AND RECNO <= ?"),
                                        {from, last});
            }))
      return false;
    from = last;
    told(count);
    if (count == batch)
      learnt = step = int(std::clamp<qint64>(qint64(batch) * kStepMs / std::max<qint64>(1, clock.elapsed()), 20,
                                             std::min<qint64>(step + step / 2, 5000)));
    if (count < batch || spentAll()) return true;
  }
}

namespace {

// Asks `cancelled` every few thousand steps of the engine while it is set: a true
// answer interrupts the statement running.
class CancelWatch {
 public:
  CancelWatch(Connection& connection, const std::function<bool()>& cancelled)
      : m_handle(cancelled ? detail::sqliteHandle(connection.database()) : nullptr), m_cancelled(cancelled) {
    if (m_handle) sqlite3_progress_handler(m_handle, 20000, &CancelWatch::ask, this);
    m_said = cancelled && cancelled();
    m_lastAsked.start();
  }
  ~CancelWatch() {
    if (m_handle) sqlite3_progress_handler(m_handle, 0, nullptr, nullptr);
  }
  bool asked() const { return m_said; }

 private:
  // Asked every few milliseconds at most: the question runs the event loop, which cost
  // a search over many meetings as much again as its own work when asked at every call.
  static int ask(void* self) {
    auto* watch = static_cast<CancelWatch*>(self);
    if (!watch->m_said && watch->m_lastAsked.elapsed() >= kAskEveryMs) {
      watch->m_said = watch->m_cancelled();
      watch->m_lastAsked.start();
    }
    return watch->m_said ? 1 : 0;
  }
  static constexpr qint64 kAskEveryMs = 20;
  sqlite3* m_handle;
  std::function<bool()> m_cancelled;
  bool m_said = false;
  QElapsedTimer m_lastAsked;
};

// ---- the meetings the index names, in date order -----------------------------------

// Few enough meetings are put in date order by reading their dates; more, by the order
// of every meeting's date, which the search keeps while the file is unchanged.
constexpr size_t kFewHits = 500;
constexpr char kDateOrderSql[] = "SELECT RECNO FROM MEETING ORDER BY MJUL, RECNO";

struct DateOrder {
  QString file;
  qint64 state = -1;  // the file's change counter when read
  std::vector<qint64> keys;
};

DateOrder& keptDateOrder() {
  static DateOrder order;
  return order;
}

// Reads the date order through a connection of its own on another thread while the
// search reads the index: in a program just started both come from the file, and neither
// needs the other. It never waits for a lock: the search holds the read lock meanwhile,
// and a workstation waiting to write would keep this reader out until the search gave up.
class DateOrderReader {
 public:
  explicit DateOrderReader(const QString& file) : m_thread([this, path = file.toUtf8()] { run(path); }) {}
  ~DateOrderReader() { stop(); }
  // Stops it (the search failed or was cancelled).
  void stop() {
    m_stop = true;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (m_db) sqlite3_interrupt(m_db);
    }
    if (m_thread.joinable()) m_thread.join();
  }
  // Waits for it: the order, or false when it could not be read.
  bool take(DateOrder* order) {
    if (m_thread.joinable()) m_thread.join();
    if (!m_read) return false;
    *order = std::move(m_order);
    return true;
  }

 private:
  void run(const QByteArray& path) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      sqlite3_close(db);
      return;
    }
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_db = db;
    }
    sqlite3_stmt* statement = nullptr;
    bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK &&
              sqlite3_prepare_v2(db, kDateOrderSql, -1, &statement, nullptr) == SQLITE_OK;
    int step = SQLITE_DONE;
    while (ok && !m_stop && (step = sqlite3_step(statement)) == SQLITE_ROW)
      m_order.keys.push_back(sqlite3_column_int64(statement, 0));
    ok = ok && !m_stop && step == SQLITE_DONE;
    m_order.state = ok ? fileChangeCounter(db) : -1;  // while the read lock is held
    sqlite3_finalize(statement);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      m_db = nullptr;
    }
    sqlite3_close(db);
    m_read = ok && m_order.state >= 0;
  }

  std::atomic<bool> m_stop{false};
  std::mutex m_mutex;
  sqlite3* m_db = nullptr;
  DateOrder m_order;
  bool m_read = false;
  std::thread m_thread;
};

// The meetings the index names for `match`, by MJUL then key, read in one read
// transaction of the connection's own. NotIndexed when the connection cannot take one
// (a transaction of the caller's is open): the caller reads another way.
IndexedKeys indexedHitsByDate(Connection& connection, const QString& match, std::vector<qint64>* hits, Error* error) {
  hits->clear();
  sqlite3* handle = detail::sqliteHandle(connection.database());
  if (!handle || !sqlite3_get_autocommit(handle) || connection.path().isEmpty()) return IndexedKeys::NotIndexed;
  const auto failed = [&] {
    *error = connection.lastError();
    connection.execute(QStringLiteral("ROLLBACK"));
    hits->clear();
    return IndexedKeys::Failed;
  };
  // A common word's entries in the index fill a few megabytes, more than the engine's
  // default cache: without this every search read them all from the file again.
  sqlite3_exec(handle, "PRAGMA cache_size = -32768", nullptr, nullptr, nullptr);
  bool ok = connection.execute(QStringLiteral("BEGIN"));
  if (ok) connection.scalar(QStringLiteral("PRAGMA schema_version"), {}, &ok);  // takes the read lock
  if (!ok) return failed();
  const qint64 state = fileChangeCounter(handle);
  const QString file = QString::fromUtf8(sqlite3_db_filename(handle, "main"));
  DateOrder& kept = keptDateOrder();
  const bool current = state >= 0 && kept.state == state && kept.file == file;
  if (!current) kept = DateOrder();
  // Once the index has named more than a few, the order is read beside the rest.
  std::unique_ptr<DateOrderReader> reader;
  std::vector<qint64> keys;
  if (!forEachRow(
          connection, QStringLiteral("SELECT rowid FROM MINUTESTEXT_INDEX WHERE MINUTESTEXT_INDEX MATCH ?"), {match},
          [&](sqlite3_stmt* row) {
            keys.push_back(sqlite3_column_int64(row, 0));
            if (keys.size() == kFewHits + 1 && !current && state >= 0 && !file.isEmpty())
              reader = std::make_unique<DateOrderReader>(file);
            return true;
          },
          error)) {
    connection.setError(*error);
    return failed();
  }
  if (keys.size() <= kFewHits) {
    // The keys are the engine's own whole numbers, written into the statement.
    QStringList rows;
    rows.reserve(qsizetype(keys.size()));
    for (const qint64 key : keys) rows << QStringLiteral("(%1)").arg(key);
    if (!keys.empty() &&
        !readKeys(connection,
                  QStringLiteral("WITH found(K) AS (VALUES %1) SELECT m.RECNO FROM found f CROSS JOIN MEETING m "
                                 "ON m.RECNO = f.K ORDER BY m.MJUL, m.RECNO")
                      .arg(rows.join(u',')),
                  {}, hits, error))
      return failed();
  } else {
    if (!current) {
      DateOrder read;
      if (!reader || !reader->take(&read) || read.state != state) {
        read = DateOrder();
        if (!readKeys(connection, QString::fromLatin1(kDateOrderSql), {}, &read.keys, error)) return failed();
      }
      kept = std::move(read);
      kept.file = file;
      kept.state = state;
    }
    if (!std::is_sorted(keys.begin(), keys.end())) std::sort(keys.begin(), keys.end());
    const qint64 highest = keys.back();
    if (keys.front() >= 0 && highest < (qint64(1) << 31)) {
      // One bit a key: the walk over every meeting's key takes a few milliseconds.
      std::vector<quint64> wanted(size_t(highest / 64 + 1));
      for (const qint64 k : keys) wanted[size_t(k / 64)] |= quint64(1) << (k % 64);
      hits->reserve(keys.size());
      for (const qint64 k : kept.keys)
        if (k >= 0 && k <= highest && (wanted[size_t(k / 64)] >> (k % 64) & 1)) hits->push_back(k);
    } else {
      for (const qint64 k : kept.keys)
        if (std::binary_search(keys.begin(), keys.end(), k)) hits->push_back(k);
    }
    // Every key was read in the same state of the file as the order: one missing is a
    // fault of the file (a decoded text left of a meeting gone).
    if (hits->size() != keys.size()) {
      hits->clear();
      connection.execute(QStringLiteral("ROLLBACK"));
      return IndexedKeys::NotIndexed;
    }
  }
  if (!connection.execute(QStringLiteral("COMMIT"))) return failed();
  return IndexedKeys::Read;
}

}  // namespace

std::vector<qint64> searchMinutes(Connection& connection, const QString& text, bool useTable, bool* ok,
                                  const std::function<bool()>& cancelled, int* untested, int storedLimit) {
  std::vector<qint64> hits;
  if (untested) *untested = 0;
  const QString folded = foldForSearch(text);
  bool good = true;
  CancelWatch watch(connection, cancelled);
  const auto cancelledError = [&] {
    connection.setError(Error::make(ErrorKind::Sql, QStringLiteral("The search was cancelled.")));
    return false;
  };
  if (watch.asked()) {
    if (ok) *ok = cancelledError();
    return hits;
  }
  const int waiting = useTable ? staleMinutesTextCount(connection) : 0;
  if (useTable && waiting > 0) {
    // Meetings still waiting to be decoded (rewritten by another program, or past the
    // fill's mark) are tested as stored, the others through their decoded text. Testing
    // one as stored reads all of its memo and the text in it (MINUTES_CONTAIN), so only
    // so many are: first those whose text before the change held the words (most likely
    // still to), then the newest.
    storedLimit = std::max(0, storedLimit);
    Error error;
    const bool indexed = textIndexUsable(folded);
    const QString decoded = indexed
                                ? QStringLiteral("SELECT rowid FROM MINUTESTEXT_INDEX WHERE MINUTESTEXT_INDEX MATCH ?1")
                                : QStringLiteral("SELECT RECNO FROM MINUTESTEXT WHERE instr(PLAIN, ?1) > 0");
    // Every part reads only as many of the waiting meetings as it needs, by key: a
    // search after a hundred thousand were rewritten reads no list of them all.
    const QString sql =
        QStringLiteral(
            "WITH mark(UPTO) AS (SELECT COALESCE((SELECT UPTO FROM MINUTESTEXTFILL), 9223372036854775807)), "
            "earlier(RECNO) AS MATERIALIZED (%1), "
            "candidates(RECNO) AS (SELECT RECNO FROM earlier WHERE RECNO IN (SELECT RECNO FROM MINUTESSTALE) "
            "OR RECNO > (SELECT UPTO FROM mark)), "
            "newest(RECNO) AS (SELECT RECNO FROM (SELECT RECNO FROM MINUTESSTALE ORDER BY RECNO DESC LIMIT ?2) UNION "
            "SELECT RECNO FROM (SELECT RECNO FROM MEETING WHERE RECNO > (SELECT UPTO FROM mark) AND MINUTES IS NOT NULL "
            "ORDER BY RECNO DESC LIMIT ?2)), "
            "tested(RECNO) AS (SELECT RECNO FROM (SELECT RECNO, 1 AS K FROM candidates UNION ALL SELECT RECNO, 0 FROM "
            "newest) GROUP BY RECNO ORDER BY max(K) DESC, RECNO DESC LIMIT ?2) "
            "SELECT m.RECNO FROM MEETING m WHERE m.RECNO IN (SELECT RECNO FROM earlier WHERE NOT (RECNO IN (SELECT "
            "RECNO FROM MINUTESSTALE) OR RECNO > (SELECT UPTO FROM mark)) UNION ALL SELECT t.RECNO FROM tested t "
            "JOIN MEETING s ON s.RECNO = t.RECNO WHERE MINUTES_CONTAIN(s.MINUTES, ?3)) ORDER BY m.MJUL, m.RECNO")
            .arg(decoded);
    good = readKeys(connection, sql,
                    {indexed ? QVariant(textIndexMatch({QStringLiteral("PLAIN")}, folded)) : QVariant(folded),
                     storedLimit, folded},
                    &hits, &error);
    if (!good) connection.setError(error);
    if (untested) *untested = std::max(0, waiting - storedLimit);
  } else if (useTable) {
    // Through the index, which compares the folded text exactly, the meetings it names
    // put in date order (inside a transaction of the caller's, by the query walking
    // MJUL's index); texts too short for the index are looked for in every meeting's text.
    Error error;
    const QString match = textIndexMatch({QStringLiteral("PLAIN")}, folded);
    IndexedKeys indexed = IndexedKeys::NotIndexed;
    if (textIndexUsable(folded)) indexed = indexedHitsByDate(connection, match, &hits, &error);
    good =
        indexed == IndexedKeys::Read     ? true
        : indexed == IndexedKeys::Failed ? false
        : textIndexUsable(folded)
            ? readKeys(connection,
                       QStringLiteral("SELECT RECNO FROM MEETING WHERE +RECNO IN (SELECT rowid FROM MINUTESTEXT_INDEX "
                                      "WHERE MINUTESTEXT_INDEX MATCH ?) ORDER BY MJUL, RECNO"),
                       {match}, &hits, &error)
            : readKeys(connection,
                       QStringLiteral("SELECT m.RECNO FROM MEETING m JOIN MINUTESTEXT t ON t.RECNO = m.RECNO "
                                      "WHERE instr(t.PLAIN, ?) > 0 ORDER BY m.MJUL, m.RECNO"),
                       {folded}, &hits, &error);
    if (!good) connection.setError(error);
  } else {
    const auto rows = connection.rows(QStringLiteral("SELECT RECNO, MINUTES FROM MEETING WHERE MINUTES "
                                                     "IS NOT NULL ORDER BY MJUL, RECNO"),
                                      {}, &good);
    for (const QVariantList& r : rows) {
      if (cancelled && cancelled()) {
        good = cancelledError();
        break;
      }
      if (foldForSearch(minutesPlainText(r[1].toString())).contains(folded)) hits.push_back(r[0].toLongLong());
    }
  }
  if (watch.asked()) good = cancelledError();
  if (!good) {
    hits.clear();
    if (untested) *untested = 0;
  }
  if (ok) *ok = good;
  return hits;
}

std::vector<MinutesHit> readMinutesHits(Connection& connection, const std::vector<qint64>& keys, bool* ok) {
  std::vector<MinutesHit> out;
  bool good = true;
  constexpr size_t kPerRead = 200;
  for (size_t from = 0; from < keys.size() && good; from += kPerRead) {
    QStringList marks;
    QVariantList params;
    for (size_t i = from; i < std::min(keys.size(), from + kPerRead); ++i) {
      marks << QStringLiteral("?");
      params << keys[i];
    }
    for (const QVariantList& r : connection.rows(
             QStringLiteral("SELECT RECNO, MDATE, MNAME FROM MEETING WHERE RECNO IN (%1)").arg(marks.join(u',')),
             params, &good))
      out.push_back({r[0].toLongLong(), r[1], r[2].toString()});
  }
  if (ok) *ok = good;
  return out;
}

}  // namespace db
