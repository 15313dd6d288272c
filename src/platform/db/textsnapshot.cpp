#include "platform/db/textsnapshot.h"

#include "platform/db/connection.h"
#include "platform/db/keyread.h"
#include "platform/db/sqlquery.h"
#include "platform/db/textindex.h"

#include <QFile>
#include <sqlite3.h>
#include <sys/stat.h>
#include <atomic>
#include <climits>
#include <cstring>
#include <mutex>
#include <thread>

namespace db {

namespace {

// Storage keys up to this are placed through a table indexed by the key itself.
constexpr qint64 kMostDenseKey = 50000000;
constexpr qsizetype kPieceBytes = 1 << 20;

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

// A column read on a thread of its own, through a read-only connection of its own, in
// one read transaction: its texts, each beside its row's storage key (a key that does
// not fit an int fails the read: the column is then read the usual way), and the state
// of the file it was read from.
struct TextSnapshot::Reader {
  // `rows`: about how many rows the table holds.
  Reader(const QString& path, const QString& sql, size_t rows)
      : m_thread([this, file = QFile::encodeName(path), query = sql.toUtf8(), rows] {
          column.rows.reserve(rows);
          run(file, query);
        }) {}
  ~Reader() { stop(); }
  void stop() {
    m_stop = true;
    {
      std::lock_guard<std::mutex> lock(m_mutex);
      if (m_db) sqlite3_interrupt(m_db);
    }
    join();
  }
  void join() {
    if (m_thread.joinable()) m_thread.join();
  }
  bool done() const { return m_done; }

  Column column;  // rows hold storage keys until taken
  qint64 state = -1;
  bool read = false;

 private:
  void run(const QByteArray& path, const QByteArray& sql) {
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_db = db;
      }
      // A workstation in the middle of its commit is waited for a moment, no longer: the
      // search goes on without the texts meanwhile.
      sqlite3_busy_timeout(db, 2000);
      sqlite3_stmt* statement = nullptr;
      bool ok = !m_stop && sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK &&
                sqlite3_prepare_v2(db, sql.constData(), -1, &statement, nullptr) == SQLITE_OK;
      int step = SQLITE_DONE;
      while (ok && !m_stop && (step = sqlite3_step(statement)) == SQLITE_ROW) {
        const qint64 key = sqlite3_column_int64(statement, 0);
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
        if (key < 0 || key > INT_MAX) ok = false;
        else if (text) {
          column.add(text);
          column.rows.push_back(int(key));
        }
      }
      ok = ok && !m_stop && step == SQLITE_DONE;
      state = ok ? fileChangeCounter(db) : -1;  // while the read lock is held
      sqlite3_finalize(statement);
      sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
      read = ok && state >= 0;
      std::lock_guard<std::mutex> lock(m_mutex);
      m_db = nullptr;
    }
    sqlite3_close(db);
    if (!read) column = Column();
    m_done = true;
  }

  std::atomic<bool> m_stop{false}, m_done{false};
  std::mutex m_mutex;
  sqlite3* m_db = nullptr;
  std::thread m_thread;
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
  return QStringLiteral("SELECT rowid, \"%1\" FROM \"%2\"").arg(column, m_table);
}

void TextSnapshot::readLater(const QString& column) {
  const QString name = column.toUpper();
  if (!m_connection || m_path.isEmpty() || m_columns.count(name) || m_reading.count(name)) return;
  m_reading.emplace(name, std::make_unique<Reader>(m_path, columnQuery(column), size_t(m_order.size())));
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
      for (int& row : c.rows) all = all && (row = position(row)) >= 0;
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

void TextSnapshot::Column::add(const char* text) {
  const qsizetype size = qsizetype(std::strlen(text)) + 1;
  if (pieces.empty() || pieces.back().size() + size > kPieceBytes) {
    pieces.emplace_back();
    pieces.back().reserve(std::max(kPieceBytes, size));
  }
  pieces.back().append(text, size);
  for (const char* at = text; *at; ++at) ++bytes[static_cast<unsigned char>(*at)];
  ++count;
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
  out->rows.reserve(size_t(m_order.size()));
  return readRows(
      *m_connection, columnQuery(column),
      [&](qint64 key, const char* text) {
        const int p = position(key);
        if (p < 0 || !text) return;  // Null matches nothing; a row written since is searched again
        out->add(text);
        out->rows.push_back(p);
      },
      error);
}

TextSnapshot::Rows TextSnapshot::all() const {
  Rows rows(size_t(m_order.size() + 63) / 64, ~quint64(0));
  if (m_order.size() % 64) rows.back() = (quint64(1) << (m_order.size() % 64)) - 1;
  return rows;
}

bool TextSnapshot::narrow(const QString& column, const QString& text, Rows* rows, Error* error) {
  auto kept = m_columns.find(column.toUpper());
  if (kept == m_columns.end() && reading(column)) {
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
  auto mark = [&](size_t held) {
    const size_t row = size_t(c.rows[held]);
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
  size_t held = 0;
  for (const QByteArray& piece : c.pieces) {
    const auto* begin = reinterpret_cast<const unsigned char*>(piece.constData());
    const auto* end = begin + piece.size();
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
    for (const QByteArray& piece : c.pieces) bytes += size_t(piece.capacity());
    bytes += c.rows.capacity() * sizeof(int);
  }
  return bytes;
}

}  // namespace db
