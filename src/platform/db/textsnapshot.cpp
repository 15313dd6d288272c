#include "platform/db/textsnapshot.h"

#include "platform/db/connection.h"
#include "platform/db/keyread.h"
#include "platform/db/pagescan.h"
#include "platform/db/sqlquery.h"
#include "platform/db/sqltext.h"
#include "platform/db/textindex.h"

#include <QFile>
#include <sqlite3.h>
#include <sys/stat.h>
#include <algorithm>
#include <atomic>
#include <iterator>
#include <climits>
#include <cstring>
#include <mutex>
#include <thread>

namespace db {

namespace {

// Storage keys up to this are placed through a table indexed by the key itself.
constexpr qint64 kMostDenseKey = 50000000;
constexpr size_t kPieceBytes = 1 << 20;
// A column of a long table is read in shares of at least this many rows, on at most this
// many threads at once.
constexpr size_t kRowsOfAShare = 20000, kMostShares = 4;

inline unsigned char foldCase(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

void setBit(std::vector<quint64>& bits, size_t at) { bits[at / 64] |= quint64(1) << (at % 64); }
bool bit(const std::vector<quint64>& bits, size_t at) { return (bits[at / 64] >> (at % 64)) & 1; }

// Runs `sql` through SQLite's own statement interface, handing each row's first column
// (a key) and second (its text, nullptr for a Null) to `take`.
template <typename Take>
bool readRows(Connection& connection, const QString& sql, Take take, Error* error) {
  return forEachRow(
      connection, sql, {},
      [&take](sqlite3_stmt* row) {
        take(sqlite3_column_int64(row, 0), reinterpret_cast<const char*>(sqlite3_column_text(row, 1)));
        return true;
      },
      error);
}

}  // namespace

bool containsText(const char* value, const char* text, size_t textLength) {
  if (textLength == 0) return true;
  const unsigned char first = foldCase(static_cast<unsigned char>(text[0]));
  for (const auto* at = reinterpret_cast<const unsigned char*>(value); *at; ++at) {
    if (foldCase(*at) != first) continue;
    size_t matched = 1;
    while (matched < textLength && foldCase(at[matched]) == foldCase(static_cast<unsigned char>(text[matched])))
      ++matched;
    if (matched == textLength) return true;
  }
  return false;
}

// A column read on threads of its own, each through a read-only connection of its own
// in one read transaction, each a share of the table's pages (or, where the pages cannot
// be read straight, the first through the column's query): its texts, each beside its
// row's storage key (a key that does not fit an int fails the read: the column is then
// read the usual way), and the state of the file it was read from, the same for every
// share or none is taken.
struct TextSnapshot::Reader {
  Reader(const QString& path, const QString& table, const QString& column, const QString& sql, int parts)
      : m_parts(size_t(parts)), m_running(parts) {
    for (int i = 0; i < parts; ++i)
      m_threads.emplace_back([this, i, parts, file = QFile::encodeName(path), table, column, query = sql.toUtf8()] {
        run(i, parts, file, table, column, query);
        --m_running;
      });
  }
  ~Reader() { stop(); }
  void stop() {
    m_stop = true;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      for (Part& part : m_parts)
        if (part.db) sqlite3_interrupt(part.db);
    }
    join();
  }
  // Waits for every share, then puts them together.
  void join() {
    for (std::thread& thread : m_threads)
      if (thread.joinable()) thread.join();
    if (m_joined) return;
    m_joined = true;
    const bool queried = !m_parts.empty() && m_parts.front().how == PageScan::Unsupported;
    read = !m_stop;
    for (const Part& part : m_parts)
      read = read && part.ok && part.state >= 0 && part.state == m_parts.front().state &&
             (part.how == PageScan::Unsupported) == queried;
    if (!read) return;
    for (Part& part : m_parts) column.append(std::move(part.column));
    state = m_parts.front().state;
    m_parts.clear();
  }
  bool done() const { return m_running == 0; }

  Column column;  // rows hold storage keys until taken
  qint64 state = -1;
  bool read = false;

 private:
  struct Part {
    Column column;
    qint64 state = -1;
    PageScan how = PageScan::Failed;
    bool ok = false;
    sqlite3* db = nullptr;
  };

  void run(int i, int parts, const QByteArray& path, const QString& table, const QString& name, const QByteArray& sql) {
    Part& part = m_parts[size_t(i)];
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        part.db = db;
      }
      // A workstation in the middle of its commit is waited for a moment, no longer: the
      // search goes on without the texts meanwhile.
      sqlite3_busy_timeout(db, 2000);
      bool ok = !m_stop && sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK &&
                sqlite3_exec(db, "SELECT 1 FROM sqlite_schema LIMIT 1", nullptr, nullptr, nullptr) == SQLITE_OK;
      const auto take = [this, &part](qint64 key, const char* text, size_t length) {
        if (m_stop || key < 0 || key > INT_MAX) return false;
        part.column.add(text, length, int(key));
        return true;
      };
      if (ok) part.how = scanColumnPages(db, table, name, i, parts, take);
      ok = ok && part.how != PageScan::Failed;
      // Pages that cannot be read straight: the first share reads the whole column
      // through its query, the others nothing.
      if (ok && part.how == PageScan::Unsupported && i == 0) {
        sqlite3_stmt* statement = nullptr;
        ok = sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) == SQLITE_OK;
        int step = SQLITE_DONE;
        while (ok && (step = sqlite3_step(statement)) == SQLITE_ROW) {
          const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
          ok = !text || take(sqlite3_column_int64(statement, 0), text, size_t(sqlite3_column_bytes(statement, 1)));
        }
        ok = ok && step == SQLITE_DONE;
        sqlite3_finalize(statement);
      }
      ok = ok && !m_stop;
      part.state = ok ? fileChangeCounter(db) : -1;  // while the read lock is held
      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
      part.ok = ok;
      std::lock_guard<std::mutex> lock(m_mutex);
      part.db = nullptr;
    }
    sqlite3_close(db);
    if (!part.ok) part.column = Column();
  }

  std::vector<Part> m_parts;
  std::atomic<bool> m_stop{false};
  std::atomic<int> m_running;
  bool m_joined = false;
  std::mutex m_mutex;
  std::vector<std::thread> m_threads;
};

TextSnapshot::TextSnapshot(QString table, QString keyColumn)
    : m_table(std::move(table)), m_keyColumn(std::move(keyColumn)) {}

TextSnapshot::~TextSnapshot() = default;

void TextSnapshot::drop() {
  m_version = -1;
  m_ordered = false;
  m_order = {};
  m_densePosition = {};
  m_sparsePosition = {};
  m_columns.clear();
  m_reading.clear();  // read from the file as it was
}

QString TextSnapshot::columnQuery(const QString& column) const {
  // Read in whatever order is quickest: an index of the column, where it has one, holds
  // the texts and the keys without the rows; a column without one is read from the table
  // as it lies, never sorted first.
  return QStringLiteral("SELECT rowid, %1 FROM %2").arg(quotedName(column), quotedName(m_table));
}

void TextSnapshot::readLater(const QString& column) { startReading(column, false); }

void TextSnapshot::startReading(const QString& column, bool waitedFor) {
  const QString name = column.toUpper();
  if (!m_connection || m_path.isEmpty() || m_columns.count(name) || m_reading.count(name)) return;
  // Read beside the work on one thread, leaving the others to the finds meanwhile; read
  // while a find waits, a share of the pages for each of a few threads, where the table
  // is long enough for it.
  const size_t rows = size_t(m_order.size());
  const int parts =
      waitedFor ? int(std::clamp<size_t>(rows / kRowsOfAShare, 1,
                                         std::clamp<size_t>(std::thread::hardware_concurrency(), 1, kMostShares)))
                : 1;
  m_reading.emplace(name, std::make_unique<Reader>(m_path, m_table, column, columnQuery(column), parts));
}

bool TextSnapshot::readingAny() const {
  return std::any_of(m_reading.begin(), m_reading.end(), [](const auto& r) { return !r.second->done(); });
}

void TextSnapshot::takeRead(const QString& waitFor) {
  qint64 now = -2;  // the file's state, read once when a column is to be taken
  for (auto r = m_reading.begin(); r != m_reading.end();) {
    Reader& reader = *r->second;
    if (!reader.done() && r->first != waitFor) {
      ++r;
      continue;
    }
    reader.join();
    if (reader.read && now == -2) {
      now = -1;
      Error failed;
      if (!m_ordered) readOrder(&failed);
      if (!failed && m_connection->execute(QStringLiteral("BEGIN"))) {
        bool ok = false;
        m_connection->scalar(QStringLiteral("PRAGMA schema_version"), {}, &ok);  // takes the read lock
        if (ok) now = fileChangeCounter(detail::sqliteHandle(m_connection->database()));
        m_connection->execute(QStringLiteral("COMMIT"));
      }
    }
    if (reader.read && now >= 0 && reader.state == now) {
      Column& c = reader.column;
      bool all = true;
      for (Column::Piece& piece : c.pieces)
        for (int& row : piece.rows) all = all && (row = position(row)) >= 0;
      if (all) m_columns[r->first] = std::move(c);
    }
    r = m_reading.erase(r);
  }
}

bool TextSnapshot::begin(const QString& path, Error* error) {
  Error failed;
  if (watch(path, &failed) && !m_ordered) readOrder(&failed);
  if (!failed) takeRead();
  if (error) *error = failed;
  return !failed;
}

bool TextSnapshot::watch(const QString& path, Error* error) {
  // A file put in the place of the one open (a backup brought back) is another file.
  struct stat status {};
  const QByteArray name = QFile::encodeName(path);
  const std::pair<quint64, quint64> file = ::stat(name.constData(), &status) == 0
                                               ? std::pair<quint64, quint64>(status.st_dev, status.st_ino)
                                               : std::pair<quint64, quint64>(0, 0);
  if (!m_connection || path != m_path || file != m_file) {
    drop();
    m_connection.reset();
    m_path = path;
    Error opened;
    m_connection = Connection::open(path, &opened);
    m_file = file;
    if (!m_connection) {
      if (error) *error = opened;
      return false;
    }
  }
  Error failed;
  unchanged(&failed);
  if (error) *error = failed;
  return !failed;
}

bool TextSnapshot::unchanged(Error* error) {
  if (error) error->clear();
  bool ok = false;
  // Counts the writes of every other connection to the file since this one last asked.
  const qint64 version = m_connection->scalar(QStringLiteral("PRAGMA data_version"), {}, &ok).toLongLong();
  if (!ok) {
    if (error) *error = m_connection->lastError();
    drop();
    return false;
  }
  if (version == m_version) return true;
  drop();
  m_version = version;
  return false;
}

void TextSnapshot::Column::add(const char* text, size_t length, int row) {
  if (const void* nul = std::memchr(text, 0, length)) length = size_t(static_cast<const char*>(nul) - text);
  if (size_t(m_end - m_fill) < length + 1) {
    finish();
    const size_t size = std::max(kPieceBytes, length + 1);
    // Room for as many rows as the piece before held, a little more.
    const size_t rows = pieces.empty() ? kPieceBytes / 16 : pieces.back().rows.size() + pieces.back().rows.size() / 8;
    pieces.emplace_back();
    pieces.back().texts = Block(size);
    pieces.back().rows.reserve(rows);
    m_fill = pieces.back().texts.data();
    m_end = m_fill + size;
  }
  std::memcpy(m_fill, text, length);
  m_fill[length] = '\0';
  m_fill += length + 1;
  pieces.back().rows.push_back(row);
  if (pieces.size() == 1)
    for (size_t i = 0; i < length; ++i) ++bytes[static_cast<unsigned char>(text[i])];
}

void TextSnapshot::Column::finish() {
  if (m_fill) pieces.back().size = size_t(m_fill - pieces.back().texts.data());
  m_fill = m_end = nullptr;
}

void TextSnapshot::Column::append(Column&& other) {
  finish();
  other.finish();
  if (pieces.empty()) pieces = std::move(other.pieces);
  else std::move(other.pieces.begin(), other.pieces.end(), std::back_inserter(pieces));
  for (size_t b = 0; b < bytes.size(); ++b) bytes[b] += other.bytes[b];
  other = Column();
}

bool TextSnapshot::readOrder(Error* error) {
  // The keys in order are those the lists of the table read, kept between them while the
  // file is unchanged: most often no key is read here, and the storage is shared.
  QVector<qint64> order;
  Error failed;
  if (orderedTableKeys(*m_connection, m_table, m_keyColumn, &order, &failed) != IndexedKeys::Read) {
    if (!failed) failed = Error::make(ErrorKind::Sql, QStringLiteral("The keys of %1 could not be read.").arg(m_table));
    if (error) *error = failed;
    return false;
  }
  qint64 highest = 0;
  bool dense = true;
  for (const qint64 key : order) {
    if (key < 0 || key > kMostDenseKey) dense = false;
    highest = std::max(highest, key);
  }
  m_order = std::move(order);
  if (dense) {
    m_densePosition.assign(size_t(highest) + 1, -1);
    for (qsizetype i = 0; i < m_order.size(); ++i) m_densePosition[size_t(m_order[i])] = int(i);
  } else {
    m_sparsePosition.reserve(size_t(m_order.size()));
    for (qsizetype i = 0; i < m_order.size(); ++i) m_sparsePosition.emplace(m_order[i], int(i));
  }
  m_ordered = true;
  return true;
}

int TextSnapshot::position(qint64 key) const {
  if (!m_densePosition.empty() || m_sparsePosition.empty()) {
    return key >= 0 && size_t(key) < m_densePosition.size() ? m_densePosition[size_t(key)] : -1;
  }
  const auto found = m_sparsePosition.find(key);
  return found == m_sparsePosition.end() ? -1 : found->second;
}

bool TextSnapshot::readColumn(const QString& column, Column* out, Error* error) {
  return readRows(
             *m_connection, columnQuery(column),
             [&](qint64 key, const char* text) {
               const int p = position(key);
               if (p < 0 || !text) return;  // Null matches nothing; a row written since is searched again
               out->add(text, std::strlen(text), p);
             },
             error) &&
         (out->finish(), true);
}

TextSnapshot::Rows TextSnapshot::all() const {
  Rows rows(size_t(m_order.size() + 63) / 64, ~quint64(0));
  if (m_order.size() % 64) rows.back() = (quint64(1) << (m_order.size() % 64)) - 1;
  return rows;
}

bool TextSnapshot::narrow(const QString& column, const QString& text, Rows* rows, Error* error) {
  auto kept = m_columns.find(column.toUpper());
  if (kept == m_columns.end()) {
    // Read on threads of their own, a share of the table's pages each (or waited for,
    // when being read already); read here when the file changed meanwhile.
    startReading(column, true);
    takeRead(column.toUpper());
    kept = m_columns.find(column.toUpper());
  }
  if (kept == m_columns.end()) {
    Column read;
    if (!readColumn(column, &read, error)) return false;
    kept = m_columns.emplace(column.toUpper(), std::move(read)).first;
  }
  const Column& c = kept->second;
  // The text ends at a NUL, as CONTAINS_TEXT reads it.
  QByteArray wanted = text.toUtf8();
  if (const qsizetype nul = wanted.indexOf('\0'); nul >= 0) wanted.truncate(nul);
  const auto* want = reinterpret_cast<const unsigned char*>(wanted.constData());
  const size_t length = size_t(wanted.size());
  unsigned char fold[256];
  for (int b = 0; b < 256; ++b) fold[b] = foldCase(static_cast<unsigned char>(b));
  Rows found(rows->size(), 0);
  const int* rowOf = nullptr;  // the rows of the piece passed over
  auto mark = [&](size_t held) {
    const size_t row = size_t(rowOf[held]);
    if (bit(*rows, row)) setBit(found, row);
  };
  // The text is looked for where its rarest character is (in keys of digits and dashes,
  // the first character is often the commonest), then compared whole around it.
  size_t anchorAt = 0;
  quint64 fewest = ~quint64(0);
  for (size_t i = 0; i < length; ++i) {
    const unsigned char lower = fold[want[i]];
    const quint64 seen = c.bytes[lower] + (lower >= 'a' && lower <= 'z' ? c.bytes[lower - ('a' - 'A')] : 0);
    if (seen < fewest) {
      fewest = seen;
      anchorAt = i;
    }
  }
  // One pass over each piece; a NUL ends a row's text.
  for (const Column::Piece& piece : c.pieces) {
    const auto* begin = reinterpret_cast<const unsigned char*>(piece.texts.data());
    const auto* end = begin + piece.size;
    rowOf = piece.rows.data();
    size_t held = 0;
    const unsigned char* at = begin;
    if (length == 0) {
      for (; at < end; ++at)
        if (!*at) mark(held++);
      continue;
    }
    const unsigned char anchor = fold[want[anchorAt]];
    while (at < end) {
      const unsigned char b = *at;
      if (fold[b] != anchor) {
        held += b == 0;
        ++at;
        continue;
      }
      // A piece begins with a text, so no match starts before it; a match cannot take in
      // a NUL, so it lies within the row of `at`.
      size_t matched = 0;
      if (size_t(at - begin) >= anchorAt) {
        const unsigned char* from = at - anchorAt;
        while (matched < length && fold[from[matched]] == fold[want[matched]]) ++matched;
      }
      if (matched < length) {
        ++at;
        continue;
      }
      mark(held++);
      at = static_cast<const unsigned char*>(std::memchr(at, 0, size_t(end - at))) + 1;
    }
  }
  *rows = std::move(found);
  return true;
}

void TextSnapshot::narrowToKeys(const std::vector<qint64>& keys, Rows* rows) const {
  Rows found(rows->size(), 0);
  for (const qint64 key : keys)
    if (const int p = position(key); p >= 0 && bit(*rows, size_t(p))) setBit(found, size_t(p));
  *rows = std::move(found);
}

template <typename Keys>
void TextSnapshot::keysInto(const Rows& rows, Keys* out) const {
  out->clear();
  size_t count = 0;
  for (const quint64 word : rows) count += size_t(__builtin_popcountll(word));
  out->reserve(qsizetype(count));
  for (size_t w = 0; w < rows.size(); ++w)
    for (quint64 word = rows[w]; word; word &= word - 1)
      out->push_back(m_order[qsizetype(w * 64) + __builtin_ctzll(word)]);
}

void TextSnapshot::keys(const Rows& rows, std::vector<qint64>* out) const { keysInto(rows, out); }
void TextSnapshot::keys(const Rows& rows, QVector<qint64>* out) const { keysInto(rows, out); }

size_t TextSnapshot::bytesHeld() const {
  size_t bytes = size_t(m_order.size()) * sizeof(qint64) + m_densePosition.size() * sizeof(int) +
                 m_sparsePosition.size() * (sizeof(qint64) + sizeof(int) + 2 * sizeof(void*));
  for (const auto& [name, c] : m_columns) {
    for (const Column::Piece& piece : c.pieces) bytes += piece.texts.capacity() + piece.rows.capacity() * sizeof(int);
  }
  return bytes;
}

}  // namespace db
