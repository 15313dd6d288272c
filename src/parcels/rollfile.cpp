#include "parcels/rollfile.h"

#include "parcels/mdb.h"

#include <QFileInfo>
#include <cstring>

namespace roll {

namespace {

// Windows-1252 differs from Latin-1 only in 0x80..0x9F; the five unassigned codes
// are kept as the C1 controls of the same number.
constexpr char16_t kHigh[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

constexpr qint64 kChunk = 1 << 20;

QString replaceAll(QString text, const QString& pattern, const QString& by) {
  // Repeat until the pattern no longer occurs: "---" needs two rounds of "--" -> "-".
  while (text.contains(pattern)) text.replace(pattern, by);
  return text;
}

}  // namespace

QString fromWindows1252(const char* data, qsizetype size) {
  QString out(size, Qt::Uninitialized);
  QChar* dst = out.data();
  for (qsizetype i = 0; i < size; ++i) {
    const unsigned char c = static_cast<unsigned char>(data[i]);
    dst[i] = (c >= 0x80 && c < 0xA0) ? QChar(kHigh[c - 0x80]) : QChar(c);
  }
  return out;
}

QString mid(const QString& line, Field f) { return view(line, f).toString(); }

QStringView view(QStringView line, Field f) {
  const qsizetype start = f.column - 1;
  if (start >= line.size()) return {};
  return line.mid(start, f.width);
}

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

bool isRecord(const QString& line) { return line.endsWith(QLatin1String("14")); }

QString getSwis(const QString& line) { return trimBlanks(view(line, kSwis)).toString(); }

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

QString cleanSBL(QString& text) {
  text = replaceAll(text, QStringLiteral(".-"), QStringLiteral("-"));
  text = replaceAll(text, QStringLiteral("./"), QStringLiteral("."));
  text = replaceAll(text, QStringLiteral("/"), QStringLiteral("."));
  text = replaceAll(text, QStringLiteral("--"), QStringLiteral("-"));
  if (text.count(QLatin1Char('-')) > 7) return text.left(text.lastIndexOf(QLatin1Char('-')));
  return text;
}

QString StripNonNum(const QString& text) {
  QString out;
  for (QChar c : text)
    if ((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.')) out += c;
  return out.isEmpty() ? QStringLiteral("0") : out;
}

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
  m_pos = 0;
  m_eof = false;
  m_pendingCr = false;
  m_lineNumber = 0;
  m_error.clear();
}

bool LineReader::fill() {
  if (m_eof) return false;
  m_buffer.resize(kChunk);
  const qint64 got = m_file.read(m_buffer.data(), kChunk);
  if (got < 0) {
    m_error = QStringLiteral("The file ") + m_file.fileName() + QStringLiteral(" cannot be read: ") +
              m_file.errorString();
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
  if (m_pendingCr && m_buffer.at(0) == '\n') m_pos = 1;
  m_pendingCr = false;
  return true;
}

bool LineReader::next(Line* line) {
  if (!m_file.isOpen() || !m_error.isEmpty()) return false;
  QByteArray acc;
  qint64 length = 0;
  bool any = false;
  for (;;) {
    if (m_pos >= m_buffer.size()) {
      if (!fill()) {
        if (!m_error.isEmpty()) return false;
        if (!any) return false;
        break;  // the last line has no line end
      }
      if (m_pos >= m_buffer.size()) continue;  // a chunk holding only the LF of a CR LF
    }
    any = true;
    const char* base = m_buffer.constData();
    const qsizetype end = m_buffer.size();
    qsizetype e = m_pos;
    while (e < end && base[e] != '\r' && base[e] != '\n') ++e;
    const qsizetype n = e - m_pos;
    length += n;
    if (acc.size() < kKeep) {
      acc.append(base + m_pos, n);
      if (acc.size() > kKeep) {
        const QByteArray last2 = acc.right(2);
        acc.truncate(kKeep - 2);
        acc += last2;
      }
    } else if (n > 0) {
      // Already abridged: keep the head and move the last two characters along.
      const QByteArray last2 = n >= 2 ? QByteArray(base + e - 2, 2) : acc.right(1) + QByteArray(base + m_pos, n);
      acc.truncate(kKeep - 2);
      acc += last2;
    }
    if (e < end) {
      const char c = base[e];
      m_pos = e + 1;
      if (c == '\r') {
        if (m_pos < end) {
          if (base[m_pos] == '\n') ++m_pos;
        } else {
          m_pendingCr = true;
        }
      }
      break;
    }
    m_pos = end;
  }
  line->number = ++m_lineNumber;
  line->length = length;
  const bool record = acc.endsWith("14");
  if (m_recordsOnly && !record)
    line->text.clear();
  else
    line->text = fromWindows1252(acc.constData(), acc.size());
  return true;
}

// ---------------------------------------------------------------------------------

namespace {
constexpr size_t kBatchLines = 512;
constexpr size_t kQueuedBatches = 16;
}  // namespace

RecordStream::RecordStream(LineReader& reader, const QString& target) : m_reader(reader) {
  m_reader.setDecodeRecordsOnly(true);
  m_thread = std::thread([this, target]() { run(target); });
}

RecordStream::~RecordStream() {
  {
    std::lock_guard lock(m_mutex);
    m_stop = true;
  }
  m_changed.notify_all();
  m_thread.join();
}

void RecordStream::run(const QString& target) {
  LineReader::Line line;
  Batch batch;
  size_t lines = 0;
  qint64 readChars = 0;
  auto hand = [&]() {
    batch.readChars = readChars;
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [&] { return m_stop || m_queue.size() < kQueuedBatches; });
    if (m_stop) return false;
    m_queue.push_back(std::move(batch));
    batch = Batch();
    lines = 0;
    lock.unlock();
    m_changed.notify_all();
    return true;
  };
  bool more = true;
  while (more && !m_stop && m_reader.next(&line)) {
    readChars += line.length;
    const QString& text = line.text;
    if (isRecord(text) && (target.isEmpty() || getSwis(text) == target)) {
      Record r{line.number, line.length, getSBL(text), getOwner(text), getLoc(text), getMailing(text),
               getEGrid(text), getNGrid(text), QString()};
      QString keyText = r.sbl;
      r.key = mdb::myssbl2SBL(keyText);
      batch.records.push_back(std::move(r));
    }
    if (++lines >= kBatchLines) more = hand();
  }
  if (more && !m_stop && lines > 0) hand();
  std::lock_guard lock(m_mutex);
  m_error = m_reader.error();
  m_finished = true;
  m_changed.notify_all();
}

bool RecordStream::next(Batch* batch) {
  std::unique_lock lock(m_mutex);
  m_changed.wait(lock, [&] { return m_finished || !m_queue.empty(); });
  if (m_queue.empty()) return false;
  *batch = std::move(m_queue.front());
  m_queue.pop_front();
  lock.unlock();
  m_changed.notify_all();
  return true;
}

QString RecordStream::error() const {
  std::lock_guard lock(m_mutex);
  return m_error;
}

}  // namespace roll
