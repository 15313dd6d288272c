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
#include <QStringView>

#include <functional>
#include <string>
#include <string_view>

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
QString getSBL(const QString& line);    // cleanSBL of the trimmed key columns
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

// Windows-1252 bytes to text, and back (false when a character has no byte there).
QString fromWindows1252(const char* data, qsizetype size);
bool toWindows1252(const QString& text, QByteArray* bytes);
// Windows-1252 bytes appended to `out` as UTF-8.
void appendUtf8(std::string& out, std::string_view windows1252);

// The same reading on a line's bytes as the reader hands them out, for a pass over a
// whole roll that decodes no line it need not: every value is what the QString getter
// above gives, still in Windows-1252 bytes, and the key is converted to its stored form.
namespace bytes {
bool isAscii(std::string_view text);  // every byte below 0x80
void upperAscii(std::string& text);   // a-z to A-Z, every other byte as it is
std::string_view view(std::string_view line, Field f);
std::string_view trimBlanks(std::string_view text);
bool isRecord(std::string_view line);
inline std::string_view swis(std::string_view line) { return trimBlanks(view(line, kSwis)); }
// mdb::myssbl2SBL of getSBL, as UTF-8; false when the key does not convert ("invalid SBL").
bool storedKey(std::string_view line, std::string* key);
// What cleanSBL returns, in place.
void cleanSBL(std::string& text);

struct Record {
  std::string key;                                    // stored form, UTF-8
  std::string owner, location, mailing, east, north;  // Windows-1252
};
// False when the key does not convert; the other values are then not taken.
bool takeApart(std::string_view line, Record* record);
}  // namespace bytes

// Tests make a read fail the way a disk or a share can midway through a roll: the hook
// gets the file and the offset of each read and gives the error text to fail it with,
// or "" to read. An empty hook reads normally.
using ReadFault = std::function<QString(const QString& path, qint64 offset)>;
void setReadFault(ReadFault fault);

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
  // A line as its Windows-1252 bytes (abridged as above), valid until the next call.
  struct Bytes {
    std::string_view text;
    qint64 length = 0;
    qint64 number = 0;
  };

  // False with a message for a missing, unreadable or non-regular file.
  bool open(const QString& path, QString* error);
  qint64 size() const { return m_size; }
  // The next line; false at the end of the file or on a read error (see error()).
  bool next(Line* line);
  bool next(Bytes* line);
  QString error() const { return m_error; }
  void close();

 private:
  bool fill();
  qsizetype lineEnd(qsizetype from);
  QFile m_file;
  qint64 m_size = 0;
  QByteArray m_buffer;
  qsizetype m_pos = 0;
  // Where the next CR and LF of the buffer are (its size when there is none), from
  // the last search: each search runs over the chunk only once.
  qsizetype m_nextCr = -1, m_nextLf = -1;
  QByteArray m_carry;  // a line that runs over the end of a chunk, or is abridged
  bool m_eof = false;
  bool m_pendingCr = false;  // the last chunk ended in CR: swallow a following LF
  qint64 m_lineNumber = 0;
  QString m_error;
};

}  // namespace roll
