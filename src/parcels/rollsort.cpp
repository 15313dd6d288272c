#include "parcels/rollsort.h"

#include <QDir>
#include <algorithm>
#include <cstring>

namespace roll {

namespace {

// A record as it is kept: its order, the length of each field, then the fields' bytes.
constexpr qsizetype kLengthsAt = sizeof(qint64);
constexpr qsizetype kHeader = kLengthsAt + SortedRecords::kFields * sizeof(quint16);
constexpr qsizetype kReadChunk = 256 << 10;
constexpr qsizetype kWriteChunk = 1 << 20;
constexpr qsizetype kTypicalRecord = 64;  // bytes, a short record of the roll

inline unsigned char fold(unsigned char c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

inline quint16 lengthAt(const char* record, int field) {
  quint16 n;
  std::memcpy(&n, record + kLengthsAt + field * sizeof(quint16), sizeof n);
  return n;
}

inline qsizetype sizeOf(const char* record) {
  qsizetype size = kHeader;
  for (int i = 0; i < SortedRecords::kFields; ++i) size += lengthAt(record, i);
  return size;
}

inline std::string_view keyOf(const char* record) { return {record + kHeader, lengthAt(record, 0)}; }

inline qint64 orderOf(const char* record) {
  qint64 order;
  std::memcpy(&order, record, sizeof order);
  return order;
}

}  // namespace

SortedRecords::Prefix SortedRecords::prefixOf(std::string_view key) {
  unsigned char bytes[kPrefixBytes] = {};
  for (size_t i = 0; i < kPrefixBytes && i < key.size(); ++i) bytes[i] = fold(static_cast<unsigned char>(key[i]));
  Prefix p;
  for (size_t i = 0; i < 8; ++i) {
    p.high = p.high << 8 | bytes[i];
    p.low = p.low << 8 | bytes[i + 8];
  }
  return p;
}

namespace {
// Two keys whose prefixes are equal: a key that ends within its prefix ends there
// (a zero byte pads it), so their lengths decide; else the bytes after the prefix do.
inline int compareAfterPrefix(std::string_view a, std::string_view b) {
  if (a.size() <= SortedRecords::kPrefixBytes || b.size() <= SortedRecords::kPrefixBytes)
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
  return SortedRecords::compareKeys(a.substr(SortedRecords::kPrefixBytes), b.substr(SortedRecords::kPrefixBytes));
}
}  // namespace

int SortedRecords::compareKeys(std::string_view a, std::string_view b) {
  const size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    const unsigned char x = fold(static_cast<unsigned char>(a[i])), y = fold(static_cast<unsigned char>(b[i]));
    if (x != y) return x < y ? -1 : 1;
  }
  return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// One sorted batch being read back: from the temporary file, or the last batch, which
// never leaves memory.
struct SortedRecords::Run {
  SortedRecords* owner = nullptr;
  bool inMemory = false;
  qint64 filePos = 0, fileEnd = 0;  // the batch's bytes still to read from the file
  std::vector<char> buffer;
  qsizetype at = 0, filled = 0;  // the unread part of the buffer
  const char* record = nullptr;  // the current record
  std::string_view key;
  Prefix prefix;
  qint64 order = 0;

  // The next record of the batch; false at its end or on a read error (owner's error).
  bool advance() {
    if (inMemory) {
      const auto& index = owner->m_index;
      const size_t at = size_t(owner->m_memoryAt);
      if (at == index.size()) return false;
      // The records of a sorted batch lie scattered in memory: ask for one a few ahead.
      if (at + 8 < index.size()) __builtin_prefetch(owner->m_bytes.get() + index[at + 8].offset);
      record = owner->m_bytes.get() + index[at].offset;
      prefix = index[at].prefix;
      ++owner->m_memoryAt;
    } else {
      at += record ? sizeOf(record) : 0;
      record = nullptr;
      if (!have(kHeader))
        return at < filled ? owner->fail(QStringLiteral("The sorted records were cut short.")) : false;
      if (!have(sizeOf(buffer.data() + at))) return owner->fail(QStringLiteral("The sorted records were cut short."));
      record = buffer.data() + at;
      prefix = prefixOf(keyOf(record));
    }
    key = keyOf(record);
    order = orderOf(record);
    return true;
  }

  // At least `n` unread bytes in the buffer, reading more of the batch as needed.
  bool have(qsizetype n) {
    if (filled - at >= n) return true;
    if (filePos == fileEnd && filled == at) return false;
    if (filled > at) std::memmove(buffer.data(), buffer.data() + at, size_t(filled - at));
    filled -= at;
    at = 0;
    if (qsizetype(buffer.size()) < std::max(n, kReadChunk)) buffer.resize(size_t(std::max(n, kReadChunk)));
    const qint64 want = std::min<qint64>(qint64(buffer.size()) - filled, fileEnd - filePos);
    QFile& file = *owner->m_file;
    if (want > 0) {
      if (!file.seek(filePos) || file.read(buffer.data() + filled, want) != want) {
        owner->fail(QStringLiteral("The sorted records could not be read back: ") + file.errorString());
        filePos = fileEnd;
        filled = at;
        return false;
      }
      filePos += want;
      filled += want;
    }
    return filled - at >= n;
  }
};

// The budget holds at least the longest record there can be, and no more than the
// index's offsets reach.
SortedRecords::SortedRecords(qsizetype memoryBudget)
    : m_budget(std::clamp<qsizetype>(memoryBudget, kHeader + kFields * 0xFFFF, qsizetype(1) << 31)) {}

SortedRecords::~SortedRecords() = default;

bool SortedRecords::fail(const QString& text) {
  if (m_error.isEmpty()) m_error = text;
  return false;
}

bool SortedRecords::add(const std::string_view (&field)[kFields], qint64 order) {
  if (m_finished) return fail(QStringLiteral("The records have been gathered already."));
  qsizetype size = kHeader;
  for (const std::string_view& f : field) {
    if (f.size() > 0xFFFF) return fail(QStringLiteral("A value is too long to be gathered."));
    size += qsizetype(f.size());
  }
  if (!m_bytes) {
    // Both are touched only as they fill; the index reserved whole, so that it never
    // needs its old and a new copy at once.
    m_bytes.reset(new char[size_t(m_budget)]);
    m_index.reserve(size_t(m_budget / kTypicalRecord));
  }
  if (m_used + size > m_budget && !spill()) return false;

  const qsizetype start = m_used;
  m_used += size;
  char* out = m_bytes.get() + start;
  std::memcpy(out, &order, sizeof order);
  char* text = out + kHeader;
  for (int i = 0; i < kFields; ++i) {
    const quint16 n = quint16(field[i].size());
    std::memcpy(out + kLengthsAt + i * sizeof n, &n, sizeof n);
    if (n) std::memcpy(text, field[i].data(), n);
    text += n;
  }
  m_index.push_back({prefixOf(field[0]), quint32(start), quint32(field[0].size())});
  if (m_inOrder) {
    m_inOrder = compareKeys(m_lastKey, field[0]) <= 0;
    m_lastKey.assign(field[0]);
  }
  ++m_count;
  return true;
}

void SortedRecords::sortBatch() {
  if (m_inOrder) return;  // every batch so far came in key order
  const char* bytes = m_bytes.get();
  std::sort(m_index.begin(), m_index.end(), [bytes](const Entry& a, const Entry& b) {
    if (!(a.prefix == b.prefix)) return a.prefix < b.prefix;
    if (a.keySize <= kPrefixBytes || b.keySize <= kPrefixBytes) {
      if (a.keySize != b.keySize) return a.keySize < b.keySize;
      return a.offset < b.offset;
    }
    const int c =
        compareKeys(keyOf(bytes + a.offset).substr(kPrefixBytes), keyOf(bytes + b.offset).substr(kPrefixBytes));
    // A record gathered earlier sits earlier in the batch.
    return c != 0 ? c < 0 : a.offset < b.offset;
  });
}

bool SortedRecords::spill() {
  if (m_index.empty()) return true;
  if (!m_file) {
    m_file = std::make_unique<QTemporaryFile>(QDir(QDir::tempPath()).filePath(QStringLiteral("vexa-records-XXXXXX")));
    if (!m_file->open()) return fail(QStringLiteral("No temporary file for the records: ") + m_file->errorString());
  }
  sortBatch();
  auto run = std::make_unique<Run>();
  run->owner = this;
  run->filePos = m_file->pos();
  std::vector<char> out;
  out.reserve(size_t(kWriteChunk));
  auto flush = [&] {
    const bool ok = m_file->write(out.data(), qint64(out.size())) == qint64(out.size());
    out.clear();
    return ok;
  };
  bool written = true;
  for (size_t i = 0; written && i < m_index.size(); ++i) {
    // The records lie scattered in memory in key order: ask for one a few ahead.
    if (i + 8 < m_index.size()) __builtin_prefetch(m_bytes.get() + m_index[i + 8].offset);
    const char* record = m_bytes.get() + m_index[i].offset;
    const qsizetype size = sizeOf(record);
    if (qsizetype(out.size()) + size > kWriteChunk) written = flush();
    out.insert(out.end(), record, record + size);
  }
  if (!written || !flush() || !m_file->flush())
    return fail(QStringLiteral("The records could not be written to a temporary file: ") + m_file->errorString());
  run->fileEnd = m_file->pos();
  m_runs.push_back(std::move(run));
  m_used = 0;
  m_index.clear();
  return true;
}

namespace {
// The heap's order: the least key on top, of equal keys the record that came first.
struct Later {
  // a comes after b.
  template <typename R>
  bool operator()(const R* a, const R* b) const {
    if (!(a->prefix == b->prefix)) return b->prefix < a->prefix;
    const int c = compareAfterPrefix(a->key, b->key);
    return c != 0 ? c > 0 : a->order > b->order;
  }
};
}  // namespace

bool SortedRecords::finish() {
  if (m_finished) return m_error.isEmpty();
  m_finished = true;
  if (!m_error.isEmpty()) return false;
  // The last batch is read straight from memory.
  sortBatch();
  auto last = std::make_unique<Run>();
  last->owner = this;
  last->inMemory = true;
  m_memoryAt = 0;
  m_runs.push_back(std::move(last));
  for (const auto& run : m_runs) {
    if (run->advance()) {
      m_heap.push_back(run.get());
    } else if (!m_error.isEmpty()) {
      return false;
    }
  }
  // Batches that came in key order follow one another: read one after the other.
  if (!m_inOrder) std::make_heap(m_heap.begin(), m_heap.end(), Later());
  return true;
}

bool SortedRecords::next(Record* record) {
  if (!m_finished || !m_error.isEmpty()) return false;
  if (m_current) {
    // The record given last is done with: its run moves on, and takes its place among
    // the others by its next record (one pass down the heap).
    const bool more = m_current->advance();
    if (!m_error.isEmpty()) return false;
    if (m_inOrder) {
      // Batches in key order are read one after the other.
      if (!more) m_heap.erase(m_heap.begin());
    } else {
      if (!more) {
        m_heap.front() = m_heap.back();
        m_heap.pop_back();
      }
      siftDown();
    }
    m_current = nullptr;
  }
  if (m_heap.empty()) return false;
  m_current = m_heap.front();
  const char* text = m_current->record + kHeader;
  for (int i = 0; i < kFields; ++i) {
    const quint16 n = lengthAt(m_current->record, i);
    record->field[i] = std::string_view(text, n);
    text += n;
  }
  record->order = m_current->order;
  return true;
}

void SortedRecords::siftDown() {
  const size_t n = m_heap.size();
  size_t at = 0;
  Run* moving = n ? m_heap[0] : nullptr;
  for (;;) {
    size_t child = 2 * at + 1;
    if (child >= n) break;
    if (child + 1 < n && Later()(m_heap[child], m_heap[child + 1])) ++child;
    if (!Later()(moving, m_heap[child])) break;
    m_heap[at] = m_heap[child];
    at = child;
  }
  if (n) m_heap[at] = moving;
}

}  // namespace roll
