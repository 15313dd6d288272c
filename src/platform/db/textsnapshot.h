#pragma once
// "Contains" searches over a long table answered from memory: the texts of the columns
// searched, read once in the order of the table's key, each search a pass over them.
// A search that matches a fifth of a million rows would otherwise read that many rows out
// of the table (or as many entries out of a text index) and sort them, several times the
// frame a search may take; a pass over the texts in memory takes a few milliseconds
// however many rows it finds, and they come out in the key's order already.
//
// The test is the one CONTAINS_TEXT makes (LIKE '%text%': letters A-Z in either case,
// every other byte of the UTF-8 only itself, a Null never), so the rows found and their
// order are the plain search's. What was read is kept only while the file is unchanged:
// once any other connection (another workstation, another window) has written to it,
// everything is read again at the next search.

#include "platform/db/blockmemory.h"
#include "platform/db/error.h"

#include <QByteArray>
#include <QString>
#include <QVariantList>
#include <QVector>
#include <array>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace db {

class Connection;

// The test of CONTAINS_TEXT(value, text) on a value that is not Null: the value up to its
// first NUL holds the text (of `textLength` bytes, no NUL in it) somewhere.
bool containsText(const char* value, const char* text, size_t textLength);

class TextSnapshot {
 public:
  // The rows of `table` in the order of `keyColumn` (ascending, the column's collation).
  TextSnapshot(QString table, QString keyColumn);
  ~TextSnapshot();

  // Opens the file (again when it is another one), drops what was read once the file
  // has changed since, reads the keys in order when they are not held, and takes the
  // columns read beside the work meanwhile. False with the reason in `error`.
  bool begin(const QString& path, Error* error);
  // Only the first of that: opens the file (again when it is another one) and drops what
  // was read once the file has changed since.
  bool watch(const QString& path, Error* error);
  // The connection the snapshot reads through (valid after begin).
  std::shared_ptr<Connection> connection() const { return m_connection; }
  // True while nothing was written to the file since begin: a search whose parts were
  // read between begin and here is the file's state at one moment. When it was, what
  // was read is dropped (the next begin reads it again).
  bool unchanged(Error* error);

  // A set of rows, one bit per row in key order.
  using Rows = std::vector<quint64>;
  // Every row.
  Rows all() const;
  // Leaves in `rows` only those whose `column` contains `text`. Reads the column first
  // when it is not held yet: straight from the table's pages, a share of them on each of
  // a few threads (see readLater). False with the reason in `error`.
  bool narrow(const QString& column, const QString& text, Rows* rows, Error* error);
  // True when the column's texts are held (read by an earlier narrow, the file unchanged
  // since the last begin).
  bool holds(const QString& column) const { return m_columns.count(column.toUpper()) > 0; }
  // Starts reading the column into memory beside the work, on a thread and connection of
  // its own, unless it is held or being read already: the search that asks goes on the
  // other way meanwhile, and a later begin takes the texts once read, when the file is
  // still as they were read from it. A narrow of the column waits for it instead of
  // reading the column a second time.
  void readLater(const QString& column);
  bool reading(const QString& column) const { return m_reading.count(column.toUpper()) > 0; }
  // True while a column is being read beside the work (not when it is read, waiting to
  // be taken).
  bool readingAny() const;
  int columnsHeld() const { return int(m_columns.size()); }
  int columnsWaiting() const { return int(m_reading.size()); }
  // Leaves in `rows` only those whose storage key (rowid) is among `keys`.
  void narrowToKeys(const std::vector<qint64>& keys, Rows* rows) const;
  // The storage keys of `rows`, in key order.
  void keys(const Rows& rows, std::vector<qint64>* out) const;
  void keys(const Rows& rows, QVector<qint64>* out) const;

  // Rows held, and the bytes held for them (texts and keys).
  size_t size() const { return m_order.size(); }
  size_t bytesHeld() const;

 private:
  // A column's texts that are not Null, in the order the file gave them, in pieces of
  // about a megabyte: each text followed by a NUL (a piece holds whole texts), and beside
  // each, its row's place in key order.
  struct Column {
    struct Piece {
      Block texts;
      size_t size = 0;  // bytes of texts
      std::vector<int, BlockAllocator<int>> rows;
    };
    std::vector<Piece> pieces;
    std::array<quint64, 256> bytes{};                    // how often each byte occurs in the first piece
    void add(const char* text, size_t length, int row);  // the text up to its first NUL
    void finish();                                       // once every text is added
    void append(Column&& other);                         // the other's texts after these

   private:
    char* m_fill = nullptr;  // where the next text goes in the last piece
    char* m_end = nullptr;
  };
  struct Reader;
  void drop();
  // Starts a column's reader (see readLater); one a find waits for reads a share of the
  // table's pages on each of a few threads, each share on a connection of its own.
  void startReading(const QString& column, bool waitedFor);
  // Takes the columns read beside the work that are done (and `waitFor`, waiting for it),
  // those read from the file as it is now.
  void takeRead(const QString& waitFor = QString());
  template <typename Keys>
  void keysInto(const Rows& rows, Keys* out) const;
  bool readOrder(Error* error);
  QString columnQuery(const QString& column) const;
  bool readColumn(const QString& column, Column* out, Error* error);
  int position(qint64 key) const;

  QString m_table, m_keyColumn, m_path;
  std::pair<quint64, quint64> m_file{0, 0};  // device and inode of the file open
  std::shared_ptr<Connection> m_connection;
  qint64 m_version = -1;    // the file's data version when the texts were read
  bool m_ordered = false;   // m_order read for this version of the file
  QVector<qint64> m_order;  // storage keys in key order, shared with the lists of the table
  // Where each storage key stands in m_order: by key where the keys are dense, else hashed.
  std::vector<int> m_densePosition;
  std::unordered_map<qint64, int> m_sparsePosition;
  std::map<QString, Column> m_columns;                   // by column name, upper case
  std::map<QString, std::unique_ptr<Reader>> m_reading;  // columns being read, by name, upper case
};

}  // namespace db
