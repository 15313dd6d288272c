#include "platform/db/pagescan.h"

#include "platform/db/blockmemory.h"
#include "platform/db/sqltext.h"

#include <sqlite3.h>
#include <algorithm>
#include <cstring>
#include <vector>

namespace db {

namespace {

using Buffer = std::vector<unsigned char, BlockAllocator<unsigned char>>;

// Pages further apart than this in the file are read apart; closer ones in one read
// (the pages of another tree between them read as well).
constexpr quint32 kGapPages = 16;
// The most one read takes in.
constexpr qint64 kReadBytes = 1 << 20;
// A tree deeper than this is not one the engine wrote.
constexpr int kMostLevels = 24;

enum PageType : unsigned char { kTableInterior = 0x05, kTableLeaf = 0x0D };

quint32 big16(const unsigned char* p) { return quint32(p[0]) << 8 | p[1]; }
quint32 big32(const unsigned char* p) { return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | p[3]; }

// The engine's variable-length number at `p`, not reading at or past `end`: its length
// in bytes, 0 when it runs past `end`.
int varint(const unsigned char* p, const unsigned char* end, quint64* value) {
  quint64 v = 0;
  for (int i = 0; i < 9; ++i) {
    if (p + i >= end) return 0;
    if (i == 8) {
      *value = v << 8 | p[i];
      return 9;
    }
    v = v << 7 | (p[i] & 0x7f);
    if (!(p[i] & 0x80)) {
      *value = v;
      return i + 1;
    }
  }
  return 0;
}

// Bytes a value of a record's serial type takes.
quint64 valueBytes(quint64 type) {
  static const unsigned char fixed[12] = {0, 1, 2, 3, 4, 6, 8, 8, 0, 0, 0, 0};
  return type < 12 ? fixed[type] : (type - 12) / 2;
}

class Pages {
 public:
  explicit Pages(sqlite3_file* file) : m_file(file) {}
  bool header() {
    unsigned char h[100];
    sqlite3_int64 size = 0;
    if (m_file->pMethods->xFileSize(m_file, &size) != SQLITE_OK || size < 100) return false;
    if (m_file->pMethods->xRead(m_file, h, int(sizeof h), 0) != SQLITE_OK) return false;
    if (std::memcmp(h, "SQLite format 3", 16) != 0) return false;
    m_pageSize = big16(h + 16) == 1 ? 65536 : big16(h + 16);
    if (m_pageSize < 512 || m_pageSize > 65536 || (m_pageSize & (m_pageSize - 1))) return false;
    m_usable = m_pageSize - h[20];
    m_count = quint32(std::min<sqlite3_int64>(size / m_pageSize, 0xffffffff));
    m_plain = h[18] == 1 && h[19] == 1 && big32(h + 56) == SQLITE_UTF8 && m_usable >= 480;
    return true;
  }
  // Kept in a rollback journal, its texts in UTF-8: what the scan reads.
  bool plain() const { return m_plain; }
  quint32 count() const { return m_count; }
  quint32 usable() const { return m_usable; }
  bool valid(quint32 page) const { return page >= 1 && page <= m_count; }

  // Pages `first` to `last` (valid, in order) read into `out`.
  bool read(quint32 first, quint32 last, Buffer* out) const {
    out->resize(size_t(last - first + 1) * m_pageSize);
    return m_file->pMethods->xRead(m_file, out->data(), int(out->size()), sqlite3_int64(first - 1) * m_pageSize) ==
           SQLITE_OK;
  }
  qint64 pageSize() const { return m_pageSize; }

 private:
  sqlite3_file* m_file;
  quint32 m_pageSize = 0, m_usable = 0, m_count = 0;
  bool m_plain = false;
};

// A b-tree page of the table: its type, cells and where they lie.
struct TreePage {
  const unsigned char* data = nullptr;  // the page
  const unsigned char* end = nullptr;   // its usable end
  unsigned char type = 0;
  quint32 cells = 0;
  const unsigned char* pointers = nullptr;
  quint32 rightmost = 0;

  // False when the page is not a table page whose header and cell pointers lie within it.
  bool parse(const unsigned char* page, quint32 number, quint32 usable) {
    data = page;
    end = page + usable;
    const unsigned char* h = page + (number == 1 ? 100 : 0);
    type = h[0];
    if (type != kTableInterior && type != kTableLeaf) return false;
    cells = big16(h + 3);
    const quint32 headerBytes = type == kTableLeaf ? 8 : 12;
    if (type == kTableInterior) rightmost = big32(h + 8);
    pointers = h + headerBytes;
    return pointers + size_t(cells) * 2 <= end;
  }
  // The cell `i`, or nullptr when it lies outside the page.
  const unsigned char* cell(quint32 i) const {
    const quint32 at = big16(pointers + size_t(i) * 2);
    const unsigned char* c = data + at;
    return c >= pointers + size_t(cells) * 2 && c < end ? c : nullptr;
  }
};

struct Schema {
  quint32 root = 0;
  int column = -1;  // its place in each row's record
  bool unsupported = false;
};

Schema schemaOf(sqlite3* handle, const QByteArray& table, const QByteArray& column) {
  Schema s;
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(handle, "SELECT rootpage FROM sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE",
                         -1, &statement, nullptr) == SQLITE_OK) {
    sqlite3_bind_text(statement, 1, table.constData(), int(table.size()), SQLITE_TRANSIENT);
    if (sqlite3_step(statement) == SQLITE_ROW) s.root = quint32(sqlite3_column_int64(statement, 0));
  }
  sqlite3_finalize(statement);
  // Columns the rows do not hold (generated ones) shift the places of the others; a key
  // of whole numbers is held as the storage key, not in the record.
  statement = nullptr;
  if (sqlite3_prepare_v2(handle, "SELECT cid, name, type, pk, hidden FROM pragma_table_xinfo(?1)", -1, &statement,
                         nullptr) == SQLITE_OK) {
    sqlite3_bind_text(statement, 1, table.constData(), int(table.size()), SQLITE_TRANSIENT);
    while (sqlite3_step(statement) == SQLITE_ROW) {
      if (sqlite3_column_int(statement, 4) != 0) s.unsupported = true;
      const char* name = reinterpret_cast<const char*>(sqlite3_column_text(statement, 1));
      if (!name || sqlite3_stricmp(name, column.constData()) != 0) continue;
      const char* type = reinterpret_cast<const char*>(sqlite3_column_text(statement, 2));
      if (sqlite3_column_int(statement, 3) != 0 && type && sqlite3_stricmp(type, "INTEGER") == 0) s.unsupported = true;
      s.column = sqlite3_column_int(statement, 0);
    }
  }
  sqlite3_finalize(statement);
  if (s.root == 0 || s.column < 0) s.unsupported = true;
  return s;
}

// The leaf pages of the tree at `root`, in the order of their keys. False when the tree
// is not one.
bool leavesOf(const Pages& pages, quint32 root, std::vector<quint32>* leaves) {
  std::vector<quint32> level{root};
  Buffer buffer;
  for (int depth = 0; depth < kMostLevels; ++depth) {
    // The leaves of a tree all lie at one depth: where the first page of a level is one,
    // the level is (the scan finds any that is not).
    std::vector<quint32> next;
    for (const quint32 number : level) {
      if (!pages.valid(number) || !pages.read(number, number, &buffer)) return false;
      TreePage page;
      if (!page.parse(buffer.data(), number, pages.usable())) return false;
      if (page.type == kTableLeaf) {
        if (number != level.front()) return false;
        *leaves = std::move(level);
        return true;
      }
      for (quint32 i = 0; i < page.cells; ++i) {
        const unsigned char* c = page.cell(i);
        if (!c || c + 4 > page.end) return false;
        next.push_back(big32(c));
      }
      next.push_back(page.rightmost);
      if (next.size() > pages.count()) return false;
    }
    level = std::move(next);
  }
  return false;
}

}  // namespace

PageScan scanColumnPages(sqlite3* handle, const QString& table, const QString& column, int part, int parts,
                         const std::function<bool(qint64, const char*, size_t)>& take) {
  sqlite3_file* file = nullptr;
  if (!handle || sqlite3_file_control(handle, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
      !file->pMethods)
    return PageScan::Unsupported;
  Pages pages(file);
  if (!pages.header()) return PageScan::Failed;
  if (!pages.plain()) return PageScan::Unsupported;
  const QByteArray tableName = table.toUtf8(), columnName = column.toUtf8();
  const Schema schema = schemaOf(handle, tableName, columnName);
  if (schema.unsupported) return PageScan::Unsupported;
  std::vector<quint32> leaves;
  if (!leavesOf(pages, schema.root, &leaves)) {
    // A table whose rows are kept by another key than the storage key has a tree of
    // another kind: the engine reads it.
    Buffer root;
    if (pages.valid(schema.root) && pages.read(schema.root, schema.root, &root)) {
      const unsigned char type = root[schema.root == 1 ? 100 : 0];
      if (type == 0x02 || type == 0x0A) return PageScan::Unsupported;
    }
    return PageScan::Failed;
  }
  const size_t from = leaves.size() * size_t(part) / size_t(parts);
  const size_t to = leaves.size() * size_t(part + 1) / size_t(parts);

  // Where a row's payload goes on past its page: how much of it the page holds.
  const quint64 usable = pages.usable();
  const quint64 most = usable - 35, least = (usable - 12) * 32 / 255 - 23;
  const auto onPage = [&](quint64 payload) {
    if (payload <= most) return payload;
    const quint64 k = least + (payload - least) % (usable - 4);
    return k <= most ? k : least;
  };

  std::vector<qint64> askEngine;  // rows whose value is read through the engine
  Buffer buffer;
  const qint64 pageSize = pages.pageSize();
  for (size_t at = from; at < to;) {
    // Pages close to each other in the file, in the order of the keys, in one read.
    const quint32 first = leaves[at];
    quint32 last = first;
    size_t upTo = at + 1;
    while (upTo < to && leaves[upTo] > last && leaves[upTo] - last <= kGapPages &&
           qint64(leaves[upTo] - first + 1) * pageSize <= kReadBytes)
      last = leaves[upTo++];
    if (!pages.valid(first) || !pages.valid(last) || !pages.read(first, last, &buffer)) return PageScan::Failed;
    for (; at < upTo; ++at) {
      const quint32 number = leaves[at];
      TreePage page;
      if (!page.parse(buffer.data() + qint64(number - first) * pageSize, number, pages.usable()) ||
          page.type != kTableLeaf)
        return PageScan::Failed;
      for (quint32 i = 0; i < page.cells; ++i) {
        const unsigned char* c = page.cell(i);
        if (!c) return PageScan::Failed;
        quint64 payload = 0, key = 0;
        int n = varint(c, page.end, &payload);
        if (!n) return PageScan::Failed;
        c += n;
        if (!(n = varint(c, page.end, &key))) return PageScan::Failed;
        c += n;
        const quint64 local = onPage(payload);
        if (local > quint64(page.end - c)) return PageScan::Failed;
        const unsigned char* record = c;
        const unsigned char* recordEnd = c + local;
        quint64 headerBytes = 0;
        if (!(n = varint(record, recordEnd, &headerBytes)) || headerBytes > payload) return PageScan::Failed;
        // The value's serial type and where it begins; a header going on past the page, a
        // row shorter than the column's place (written before the column was added) or a
        // value that is not a text goes to the engine.
        const unsigned char* type = record + n;
        const unsigned char* typesEnd = record + std::min(headerBytes, local);
        quint64 offset = headerBytes, serial = 0;
        bool found = false, whole = headerBytes <= local;
        for (int col = 0; whole && type < typesEnd; ++col) {
          if (!(n = varint(type, typesEnd, &serial))) {
            whole = false;
            break;
          }
          type += n;
          if (col == schema.column) {
            found = true;
            break;
          }
          offset += valueBytes(serial);
        }
        if (found && serial == 0) continue;  // Null
        const qint64 rowid = qint64(key);
        if (!found || serial < 13 || !(serial & 1) || offset + valueBytes(serial) > local) {
          askEngine.push_back(rowid);
          continue;
        }
        if (!take(rowid, reinterpret_cast<const char*>(record + offset), size_t(valueBytes(serial))))
          return PageScan::Failed;
      }
    }
  }

  if (!askEngine.empty()) {
    const QByteArray sql =
        QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?1").arg(quotedName(column), quotedName(table)).toUtf8();
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(handle, sql.constData(), int(sql.size()), &statement, nullptr) != SQLITE_OK)
      return PageScan::Failed;
    bool ok = true;
    for (const qint64 rowid : askEngine) {
      sqlite3_bind_int64(statement, 1, rowid);
      const int step = sqlite3_step(statement);
      // A row the tree named and the engine does not find: the file is not as it seemed.
      ok = step == SQLITE_ROW;
      if (ok && sqlite3_column_type(statement, 0) != SQLITE_NULL) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, 0));
        ok = text && take(rowid, text, size_t(sqlite3_column_bytes(statement, 0)));
      }
      sqlite3_reset(statement);
      if (!ok) break;
    }
    sqlite3_finalize(statement);
    if (!ok) return PageScan::Failed;
  }
  return PageScan::Read;
}

}  // namespace db
