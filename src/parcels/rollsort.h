#pragma once
// The records of an import gathered apart from the table and handed back in the order
// the table's key index keeps: by the first text, as the key column compares (letters
// A-Z without case, other bytes as they are, a text before a longer one it begins),
// records of the same key in the order they came. Up to a memory budget the records
// stay in memory; beyond it each full batch is sorted and written to a temporary file
// and the batches are merged as they are read back, so memory stays bounded however
// long the roll is. Only the records travel: compact, each field's bytes once.
// The shorter way, the records gathered in a temporary table and read back through
// SQLite's sorter (ORDER BY key, line), was measured beside this one in bench_taxroll:
// 1.7 to 1.9 times this one's CPU for a scattered roll of 200 000 records, 1.3 to 1.8
// times at 2 000 000, and 1.3 to 2 times even for a roll in key order, which needs no
// sorting; the import then missed its goals against the shell's .import of the same rows
// at 200 000 records in both runs and at 2 000 000 in one of two.

#include <QString>
#include <QTemporaryFile>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace roll {

class SortedRecords {
 public:
  static constexpr int kFields = 7;
  struct Record {
    std::string_view field[kFields];  // valid until the next call of next()
    qint64 order = 0;
  };

  explicit SortedRecords(qsizetype memoryBudget = kDefaultBudget);
  ~SortedRecords();
  SortedRecords(const SortedRecords&) = delete;
  SortedRecords& operator=(const SortedRecords&) = delete;

  // `order` rises from record to record (the line of the roll). False with error()
  // when a batch cannot be written out or a field is longer than 65 535 bytes.
  bool add(const std::string_view (&field)[kFields], qint64 order);
  // Every record came in at or after the one before: nothing needs sorting.
  bool cameInKeyOrder() const { return m_inOrder; }
  qint64 count() const { return m_count; }

  // Ends the gathering; then next() gives the records in key order.
  bool finish();
  // False at the end or on a read error (error() then says which).
  bool next(Record* record);
  QString error() const { return m_error; }

  static constexpr size_t kPrefixBytes = 16;  // compared without reaching into the records
  // NOCASE's order of two keys: <0, 0, >0.
  static int compareKeys(std::string_view a, std::string_view b);

 private:
  static constexpr qsizetype kDefaultBudget = 16 << 20;
  // The first bytes of a key, folded, as two numbers that compare as the bytes do: most
  // comparisons end there, without reaching into the records.
  struct Prefix {
    quint64 high = 0, low = 0;
    bool operator==(const Prefix&) const = default;
    bool operator<(const Prefix& o) const { return high != o.high ? high < o.high : low < o.low; }
  };
  static Prefix prefixOf(std::string_view key);
  struct Entry {
    Prefix prefix;
    quint32 offset;  // where the record starts in m_bytes
    quint32 keySize;
  };
  struct Run;
  bool spill();
  void siftDown();
  void sortBatch();
  bool fail(const QString& text);

  qsizetype m_budget;
  std::unique_ptr<char[]> m_bytes;  // the batch being gathered (of m_budget bytes, touched as filled)
  qsizetype m_used = 0;
  std::vector<Entry> m_index;  // its records; in key order once sorted
  std::string m_lastKey;
  bool m_inOrder = true;
  bool m_finished = false;
  qint64 m_count = 0;
  std::unique_ptr<QTemporaryFile> m_file;  // the sorted batches written out, one after the other
  std::vector<std::unique_ptr<Run>> m_runs;
  std::vector<Run*> m_heap;  // the runs with a record left, the least key on top
  Run* m_current = nullptr;  // the run whose record next() gave last
  qsizetype m_memoryAt = 0;  // the next record of the batch kept in memory
  QString m_error;
};

}  // namespace roll
