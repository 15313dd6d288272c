#pragma once
// The tax-roll file: fixed-column text lines exported from the state's real-property
// system, one parcel per line. This is the part of the import that needs no window:
// reading the file line by line, taking a record line apart, and cleaning its key text.
//
// Columns are counted from 1 as the roll's documentation counts them. A line is a
// record when its last two characters are "14". The file is Windows-1252 text; a line
// ends at CR, CR LF or a lone LF (files copied through Unix tools lose their CRs).

#include <QFile>
#include <QString>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>
#include <QStringView>

namespace roll {

// Where each field sits on a record line (first column, width).
struct Field {
  int column;
  int width;
};
inline constexpr Field kSwis{1, 6};
inline constexpr Field kSbl{65, 25};
inline constexpr Field kEast{90, 7};
inline constexpr Field kNorth{97, 7};
inline constexpr Field kLocation2{108, 25};  // street
inline constexpr Field kLocation1{133, 9};   // house number
inline constexpr Field kOwner1{277, 25};
inline constexpr Field kOwner2{302, 25};
inline constexpr Field kMailing1{352, 25};
inline constexpr Field kMailing2{377, 25};
inline constexpr Field kMailing3{402, 25};
inline constexpr Field kMailing4{427, 9};  // taken untrimmed
inline constexpr int kLastFieldColumn = 435;

// The text of a field: the part of the line that is there (never fails).
QString mid(const QString& line, Field f);
QStringView view(QStringView line, Field f);
// Blanks only, as the roll pads with blanks; other white space is data.
QString trimBlanks(const QString& text);
QStringView trimBlanks(QStringView text);

bool isRecord(const QString& line);  // the last two characters are "14"

// The getters take one record line.
QString getSwis(const QString& line);
QString getSBL(const QString& line);  // cleanSBL of the trimmed key columns
QString getEGrid(const QString& line);  // "0" when empty
QString getNGrid(const QString& line);
QString getLoc(const QString& line);      // number, blank, street; trimmed
QString getOwner(const QString& line);    // line 1, blank, line 2; trimmed
QString getMailing(const QString& line);  // "l1 l2 , l3 l4"; trimmed

// Key text cleaning: ".-" -> "-", "./" -> ".", "/" -> ".", "--" -> "-" (each repeated
// until gone, in that order); the argument receives that result. The returned text
// also loses everything from its last hyphen when it holds more than seven.
QString cleanSBL(QString& text);

// Helpers kept with the parser for other callers.
QString StripNonNum(const QString& text);  // digits and points, "0" when none
QString StripMe(QString& text);            // trimmed, one leading and one trailing quote off
QString makeName(const QString& text);     // "JOHN SMITH" -> " SMITHJOHN"

// Windows-1252 bytes to text.
QString fromWindows1252(const char* data, qsizetype size);

// Reads a roll file one line at a time without holding it whole. A line longer than
// kKeep characters is handed out abridged: its first kKeep - 2 characters and its
// last two, so that every field column and the record mark still read right, while
// `length` gives the line's true length.
class LineReader {
 public:
  static constexpr qsizetype kKeep = 4096;

  struct Line {
    QString text;
    qint64 length = 0;  // characters of the line, its end not counted
    qint64 number = 0;  // 1-based
  };

  // False with a message for a missing, unreadable or non-regular file.
  bool open(const QString& path, QString* error);
  qint64 size() const { return m_size; }
  // The next line; false at the end of the file or on a read error (see error()).
  bool next(Line* line);
  // Record lines only need decoding; other lines just count. With recordsOnly set,
  // next() leaves `text` empty for lines without the record mark.
  void setDecodeRecordsOnly(bool on) { m_recordsOnly = on; }
  QString error() const { return m_error; }
  void close();

 private:
  bool fill();
  QFile m_file;
  qint64 m_size = 0;
  QByteArray m_buffer;
  qsizetype m_pos = 0;
  bool m_eof = false;
  bool m_pendingCr = false;  // the last chunk ended in CR: swallow a following LF
  bool m_recordsOnly = false;
  qint64 m_lineNumber = 0;
  QString m_error;
};

// Reads a roll on a thread of its own and hands it over in batches, each record of
// the target SWIS code (empty: every code) already taken apart and its key converted,
// so that the window's thread only shows and stores: on a roll of a few hundred
// thousand lines the reading and the storing then go on side by side.
class RecordStream {
 public:
  struct Record {
    qint64 number = 0;  // line number
    qint64 length = 0;  // the line's length
    QString sbl, owner, location, mailing, east, north;
    QString key;  // the stored key, or "invalid SBL"
  };
  struct Batch {
    std::vector<Record> records;
    qint64 readChars = 0;  // characters read up to the end of the batch's last line
  };

  // Starts reading; the reader must be open and stays in use until the stream ends.
  RecordStream(LineReader& reader, const QString& target);
  ~RecordStream();  // stops the reading and waits for it
  RecordStream(const RecordStream&) = delete;
  RecordStream& operator=(const RecordStream&) = delete;

  // The next batch; false when the whole file has been handed over (or reading
  // failed: see error()).
  bool next(Batch* batch);
  QString error() const;

 private:
  void run(const QString& target);
  LineReader& m_reader;
  mutable std::mutex m_mutex;
  std::condition_variable m_changed;
  std::deque<Batch> m_queue;
  bool m_finished = false;
  std::atomic<bool> m_stop{false};
  QString m_error;
  std::thread m_thread;
};

}  // namespace roll
