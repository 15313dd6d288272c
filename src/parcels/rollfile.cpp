/*
 * Reads a fixed-column tax roll and takes its parcel records apart. LineReader loads the file in
 * chunks and cuts it into lines; the field functions then cut columns out of a line, trim them and
 * put owner, location, mailing address and key together. The work exists twice, on QString and, in
 * namespace bytes, on raw Windows-1252 bytes, and a change to one form has to be made in the other
 * too. Keys are cleaned here and converted to their stored form by mdb.
 */
#include "parcels/rollfile.h"

#include "parcels/mdb.h"

#include <QFileInfo>
#include <cstring>

namespace roll {

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; the five unassigned codes
// are kept as the C1 controls of the same number.
constexpr char16_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr qint64 kChunk = 1 << 20;
// Shared by all readers. When set, it is asked before each chunk is read, and a non-empty answer
// makes that read fail with the answer as its message.
ReadFault g_readFault;

// The replacement must not contain the pattern, or the loop would never end.
QString replaceAll(QString text, const QString& pattern, const QString& by) {
  // Repeat until the pattern no longer occurs: "---" needs two rounds of "--" -> "-".
  while (text.contains(pattern)) text.replace(pattern, by);
  return text;
}

}  // namespace

// One byte becomes exactly one QChar, so the column numbers of a Field fit the converted line as
// well as the raw bytes.
QString fromWindows1252(const char* data, qsizetype size) {
  QString out(size, Qt::Uninitialized);
  QChar* dst = out.data();
  for (qsizetype i = 0; i < size; ++i) {
    const unsigned char c = static_cast<unsigned char>(data[i]);
    // 0x80 is looked up as kHigh[0] and gives U+20AC, while 0xE9 lies outside the table and stays
    // U+00E9.
    dst[i] = (c >= 0x80 && c < 0xA0) ? QChar(kHigh[c - 0x80]) : QChar(c);
  }
  return out;
}

// The way back from fromWindows1252(). It stops with false at the first character that has no
// code, and *bytes is then only partly filled.
bool toWindows1252(const QString& text, QByteArray* bytes) {
  bytes->resize(text.size());
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text.at(i).unicode();
    if (c < 0x80 || (c >= 0xA0 && c < 0x100)) {
      (*bytes)[i] = char(c);
      continue;
    }
    // The position in kHigh gives the code: U+20AC is found at 0 and becomes 0x80, U+0178 at 31
    // and becomes 0x9F.
    int high = 0;
    while (high < 32 && kHigh[high] != c) ++high;
    if (high == 32) return false;
    (*bytes)[i] = char(0x80 + high);
  }
  return true;
}

// Appends Windows-1252 bytes to out as UTF-8. The leading ASCII run is copied in one piece, since
// it is the same in both encodings.
void appendUtf8(std::string& out, std::string_view text) {
  size_t plain = 0;
  while (plain < text.size() && static_cast<unsigned char>(text[plain]) < 0x80) ++plain;
  out.append(text.substr(0, plain));
  for (size_t i = plain; i < text.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    const char16_t c = (b >= 0x80 && b < 0xA0) ? kHigh[b - 0x80] : char16_t(b);
    if (c < 0x80) {
      out.push_back(char(c));
    } else if (c < 0x800) {
      out.push_back(char(0xC0 | (c >> 6)));
      out.push_back(char(0x80 | (c & 0x3F)));
    } else {
      // Three bytes are enough because no entry of kHigh exceeds 16 bits: 0x80 means U+20AC and is
      // written as E2 82 AC. A byte such as 0xE9 takes the two-byte branch and gives C3 A9.
      out.push_back(char(0xE0 | (c >> 12)));
      out.push_back(char(0x80 | ((c >> 6) & 0x3F)));
      out.push_back(char(0x80 | (c & 0x3F)));
    }
  }
}

QString mid(const QString& line, Field f) { return view(line, f).toString(); }

// Columns count from 1. A line that ends before the field gives an empty view, and one that ends
// inside it gives what is there. The view points into the line and must not outlive it.
QStringView view(QStringView line, Field f) {
  const qsizetype start = f.column - 1;
  if (start >= line.size()) return {};
  return line.mid(start, f.width);
}

// Cuts blanks alone; tabs and other white space stay.
QStringView trimBlanks(QStringView text) {
  qsizetype b = 0, e = text.size();
  while (b < e && text[b] == QLatin1Char(' ')) ++b;
  while (e > b && text[e - 1] == QLatin1Char(' ')) --e;
  return text.mid(b, e - b);
}

QString trimBlanks(const QString& text) {
  const QStringView t = trimBlanks(QStringView(text));
  return t.size() == text.size() ? text : t.toString();
}

namespace {
// The parts put together as the roll's values are shown, then trimmed.
QString assemble(std::initializer_list<QStringView> parts) {
  qsizetype size = 0;
  for (QStringView p : parts) size += p.size();
  QString out;
  out.reserve(size);
  for (QStringView p : parts) out.append(p);
  const QStringView t = trimBlanks(QStringView(out));
  return t.size() == out.size() ? out : t.toString();
}
const QString kBlank = QStringLiteral(" ");
const QString kComma = QStringLiteral(" , ");
}  // namespace

// Looks at the last two characters, which is why LineReader keeps the end of a line it has to
// shorten.
bool isRecord(const QString& line) { return line.endsWith(QLatin1String("14")); }

QString getSwis(const QString& line) { return trimBlanks(view(line, kSwis)).toString(); }

// Gives the cleaned roll text, not yet the stored key; bytes::storedKey() does both steps.
QString getSBL(const QString& line) {
  QString text = trimBlanks(view(line, kSbl)).toString();
  return cleanSBL(text);
}

QString getEGrid(const QString& line) {
  const QStringView v = trimBlanks(view(line, kEast));
  return v.isEmpty() ? QStringLiteral("0") : v.toString();
}

QString getNGrid(const QString& line) {
  const QStringView v = trimBlanks(view(line, kNorth));
  return v.isEmpty() ? QStringLiteral("0") : v.toString();
}

QString getLoc(const QString& line) {
  return assemble({trimBlanks(view(line, kLocation1)), kBlank, trimBlanks(view(line, kLocation2))});
}

QString getOwner(const QString& line) {
  return assemble({trimBlanks(view(line, kOwner1)), kBlank, trimBlanks(view(line, kOwner2))});
}

QString getMailing(const QString& line) {
  // The blank before ", " stays even when a part is empty: that is how the roll's
  // addresses have always been shown ("PO BOX 12 APT 3 , SPRINGFIELD NY 12345").
  return assemble({trimBlanks(view(line, kMailing1)), kBlank, trimBlanks(view(line, kMailing2)), kComma,
                   trimBlanks(view(line, kMailing3)), kBlank, view(line, kMailing4)});
}

// Works on text in place, but the cut for too many hyphens shows in the returned value alone, so
// callers should use that.
QString cleanSBL(QString& text) {
  text = replaceAll(text, QStringLiteral(".-"), QStringLiteral("-"));
  // Has to come before the plain "/" step: "1./2" becomes "1.2" here, whereas replacing "/" first
  // would leave "1..2".
  text = replaceAll(text, QStringLiteral("./"), QStringLiteral("."));
  text = replaceAll(text, QStringLiteral("/"), QStringLiteral("."));
  text = replaceAll(text, QStringLiteral("--"), QStringLiteral("-"));
  // More than seven hyphens means more than eight parts, and the last one is dropped:
  // "1-2-3-4-5-6-7-8-9" gives "1-2-3-4-5-6-7-8".
  if (text.count(QLatin1Char('-')) > 7) return text.left(text.lastIndexOf(QLatin1Char('-')));
  return text;
}

// Keeps digits and points, so "$1,234.50" gives "1234.50"; a sign is lost too. Text with neither
// gives "0".
QString StripNonNum(const QString& text) {
  QString out;
  for (QChar c : text)
    if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.')) out += c;
  return out.isEmpty() ? QStringLiteral("0") : out;
}

// Takes off the outer blanks and then at most one quote at each end; blanks inside the quotes
// stay. The result is both returned and left in text.
QString StripMe(QString& text) {
  QString t = trimBlanks(text);
  if (t.startsWith(QLatin1Char('"'))) t.remove(0, 1);
  if (t.endsWith(QLatin1Char('"'))) t.chop(1);
  text = t;
  return t;
}

QString makeName(const QString& text) {
  if (trimBlanks(text).isEmpty()) return QString();
  const qsizetype blank = text.lastIndexOf(QLatin1Char(' '));
  if (blank < 0) return text;
  return text.mid(blank) + text.left(blank);
}

// ---------------------------------------------------------------------------------

namespace bytes {

namespace {
void replaceAll(std::string& text, std::string_view pattern, std::string_view by) {
  // Repeated until the pattern no longer occurs, as the QString form.
  while (text.find(pattern) != std::string::npos) {
    // Each round builds a new string instead of shifting the tail at every match. A pattern formed
    // by joining the pieces is caught in the next round.
    std::string out;
    size_t from = 0, at = 0;
    while ((at = text.find(pattern, from)) != std::string::npos) {
      out.append(text, from, at - from).append(by);
      from = at + pattern.size();
    }
    out.append(text, from);
    text.swap(out);
  }
}

// The parts put together, then trimmed, as assemble() does.
void assemble(std::string& out, std::initializer_list<std::string_view> parts) {
  out.clear();
  for (std::string_view p : parts) out.append(p);
  // The tail is cut before the front, so that erase() has fewer characters to move.
  size_t end = out.size();
  while (end > 0 && out[end - 1] == ' ') --end;
  out.resize(end);
  size_t begin = 0;
  while (begin < end && out[begin] == ' ') ++begin;
  out.erase(0, begin);
}
}  // namespace

bool isAscii(std::string_view text) {
  for (const char c : text)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}

void upperAscii(std::string& text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
}

std::string_view view(std::string_view line, Field f) {
  const size_t start = size_t(f.column - 1);
  if (start >= line.size()) return {};
  return line.substr(start, size_t(f.width));
}

std::string_view trimBlanks(std::string_view text) {
  size_t b = 0, e = text.size();
  while (b < e && text[b] == ' ') ++b;
  while (e > b && text[e - 1] == ' ') --e;
  return text.substr(b, e - b);
}

// The size test comes first because size() - 2 would wrap around on a shorter line and make
// substr() throw.
bool isRecord(std::string_view line) { return line.size() >= 2 && line.substr(line.size() - 2) == "14"; }

// Unlike the QString form, this one also makes the hyphen cut in place.
void cleanSBL(std::string& text) {
  replaceAll(text, ".-", "-");
  replaceAll(text, "./", ".");
  replaceAll(text, "/", ".");
  replaceAll(text, "--", "-");
  size_t hyphens = 0;
  for (const char c : text) hyphens += c == '-';
  if (hyphens > 7) text.resize(text.rfind('-'));
}

// Converts the key field to its stored form. On false *key holds "invalid SBL".
bool storedKey(std::string_view line, std::string* key) {
  const std::string_view sbl = trimBlanks(view(line, kSbl));
  if (isAscii(sbl)) {
    std::string text(sbl);
    cleanSBL(text);
    // The result needs no check: the text has just been found to be ASCII, the one condition under
    // which this conversion refuses and leaves *key untouched.
    mdb::myssbl2SBLAscii(text, key);
  } else {
    QString text = fromWindows1252(sbl.data(), qsizetype(sbl.size()));
    const QString cleaned = roll::cleanSBL(text);
    *key = mdb::myssbl2SBL(cleaned).toStdString();
  }
  return *key != "invalid SBL";
}

// Fills a Record from one line. With an invalid key it stops at once, and the other fields keep
// what they held before. It does not test isRecord() itself.
bool takeApart(std::string_view line, Record* r) {
  if (!storedKey(line, &r->key)) return false;
  const std::string_view blank(" ");
  assemble(r->owner, {trimBlanks(view(line, kOwner1)), blank, trimBlanks(view(line, kOwner2))});
  assemble(r->location, {trimBlanks(view(line, kLocation1)), blank, trimBlanks(view(line, kLocation2))});
  // The fourth part goes in untrimmed, as in getMailing(); assemble() then removes the blanks at
  // its end.
  assemble(r->mailing, {trimBlanks(view(line, kMailing1)), blank, trimBlanks(view(line, kMailing2)), " , ",
                        trimBlanks(view(line, kMailing3)), blank, view(line, kMailing4)});
  const std::string_view east = trimBlanks(view(line, kEast)), north = trimBlanks(view(line, kNorth));
  r->east.assign(east.empty() ? std::string_view("0") : east);
  r->north.assign(north.empty() ? std::string_view("0") : north);
  return true;
}

}  // namespace bytes

// ---------------------------------------------------------------------------------

void setReadFault(ReadFault fault) { g_readFault = std::move(fault); }

// Drops whatever was open before. A failure is stored in m_error as well as in *error, and next()
// refuses to read while m_error is set.
bool LineReader::open(const QString& path, QString* error) {
  close();
  const QFileInfo info(path);
  auto fail = [&](const QString& why) {
    m_error = why;
    if (error) *error = why;
    return false;
  };
  if (path.trimmed().isEmpty()) return fail(QStringLiteral("No file was named."));
  if (!info.exists()) return fail(QStringLiteral("The file ") + path + QStringLiteral(" does not exist."));
  // A folder or a device would never end (or never start): only plain files are rolls.
  if (!info.isFile()) return fail(path + QStringLiteral(" is not a file."));
  m_file.setFileName(path);
  if (!m_file.open(QIODevice::ReadOnly))
    return fail(QStringLiteral("The file ") + path + QStringLiteral(" cannot be read: ") + m_file.errorString());
  m_size = m_file.size();
  return true;
}

void LineReader::close() {
  if (m_file.isOpen()) m_file.close();
  m_buffer.clear();
  m_carry.clear();
  m_pos = 0;
  m_nextCr = m_nextLf = -1;
  m_eof = false;
  m_pendingCr = false;
  m_lineNumber = 0;
  m_error.clear();
}

bool LineReader::fill() {
  if (m_eof) return false;
  m_buffer.resize(kChunk);
  // The remembered line ends are offsets into the old chunk and mean nothing in the new one.
  m_nextCr = m_nextLf = -1;
  const QString fault = g_readFault ? g_readFault(m_file.fileName(), m_file.pos()) : QString();
  const qint64 got = fault.isEmpty() ? m_file.read(m_buffer.data(), kChunk) : -1;
  if (got < 0) {
    m_error = QStringLiteral("The file ") + m_file.fileName() + QStringLiteral(" cannot be read: ") +
              (fault.isEmpty() ? m_file.errorString() : fault);
    m_eof = true;
    m_buffer.clear();
    return false;
  }
  m_buffer.resize(got);
  m_pos = 0;
  if (got == 0) {
    m_eof = true;
    return false;
  }
  // The previous chunk ended in CR, so an LF at the start of this one belongs to that same line
  // end. Without the skip it would be counted as an extra empty line.
  if (m_pendingCr && m_buffer.at(0) == '\n') m_pos = 1;
  m_pendingCr = false;
  return true;
}

// Gives the offset of the next CR or LF, or the buffer size when the chunk has no more. Both
// positions are remembered and searched again only once passed; otherwise a file with LF alone
// would be scanned to the end of the chunk for a CR at every line.
qsizetype LineReader::lineEnd(qsizetype from) {
  const char* base = m_buffer.constData();
  const qsizetype end = m_buffer.size();
  auto search = [&](char c) {
    const void* at = std::memchr(base + from, c, size_t(end - from));
    return at ? static_cast<const char*>(at) - base : end;
  };
  if (m_nextCr < from) m_nextCr = search('\r');
  if (m_nextLf < from) m_nextLf = search('\n');
  return qMin(m_nextCr, m_nextLf);
}

// Gives the next line, ended by CR, LF or CR LF. The text points into m_buffer or m_carry and is
// valid until the next call or close(). A line above kKeep bytes is shortened, but length still
// counts all its bytes. False means the end of the file or, with m_error set, a failed read.
bool LineReader::next(Bytes* line) {
  if (!m_file.isOpen() || !m_error.isEmpty()) return false;
  m_carry.clear();
  bool carried = false;  // the line is in m_carry, not in the buffer
  std::string_view text;
  qint64 length = 0;
  bool any = false;
  for (;;) {
    if (m_pos >= m_buffer.size()) {
      if (!fill()) {
        // Tested before the end-of-file case, so that a line broken off by a read error is not
        // handed out as a complete one.
        if (!m_error.isEmpty()) return false;
        // Nothing follows the last line end, so a file ending in LF gives no extra empty line.
        if (!any) return false;
        break;  // the last line has no line end
      }
      if (m_pos >= m_buffer.size()) continue;  // a chunk holding only the LF of a CR LF
    }
    any = true;
    const char* base = m_buffer.constData();
    const qsizetype end = m_buffer.size();
    const qsizetype e = lineEnd(m_pos);
    const qsizetype n = e - m_pos;
    length += n;
    // A line that reaches the end of the chunk may go on in the next one, and fill() overwrites
    // the buffer, so such a line is copied to m_carry.
    if (!carried && e < end && n <= kKeep) {
      text = std::string_view(base + m_pos, size_t(n));  // the usual line, read in place
    } else {
      carried = true;
      if (m_carry.size() < kKeep) {
        m_carry.append(base + m_pos, n);
        // Keeps the first kKeep - 2 bytes and the last two, so isRecord() still sees the true end
        // of the line. The size is then exactly kKeep, which sends later pieces to the branch
        // below.
        if (m_carry.size() > kKeep) {
          const QByteArray last2 = m_carry.right(2);
          m_carry.truncate(kKeep - 2);
          m_carry += last2;
        }
      } else if (n > 0) {
        // Already abridged: keep the head and move the last two characters along.
        const QByteArray last2 = n >= 2 ? QByteArray(base + e - 2, 2) : m_carry.right(1) + QByteArray(base + m_pos, n);
        // A piece of one byte is paired with the last one kept: a carry ending in "1" followed by
        // "4" ends in "14".
        m_carry.truncate(kKeep - 2);
        m_carry += last2;
      }
    }
    if (e < end) {
      const char c = base[e];
      m_pos = e + 1;
      if (c == '\r') {
        if (m_pos < end) {
          if (base[m_pos] == '\n') ++m_pos;
        } else {
          // The CR is the last byte of the chunk, so whether an LF follows is settled by the next
          // fill().
          m_pendingCr = true;
        }
      }
      break;
    }
    m_pos = end;
  }
  // Taken after the loop, because appending can move the memory of m_carry.
  if (carried) text = std::string_view(m_carry.constData(), size_t(m_carry.size()));
  line->text = text;
  // Counts every line from 1, empty ones and those that are not records included.
  line->number = ++m_lineNumber;
  line->length = length;
  return true;
}

// The converted text is a copy and outlives the next call, unlike that of the byte form; length
// remains the full byte count.
bool LineReader::next(Line* line) {
  Bytes bytes;
  if (!next(&bytes)) return false;
  line->text = fromWindows1252(bytes.text.data(), qsizetype(bytes.text.size()));
  line->length = bytes.length;
  line->number = bytes.number;
  return true;
}

}  // namespace roll
