/*
 * Turns bytes of Windows, DOS and Mac code pages into UTF-16 text, and maps charset numbers and
 * symbol-font bytes to what they stand for. Decoder::append does the decoding: Windows-1252 comes
 * straight from a table here, other pages from a Converter that is built at first use and kept by
 * the Decoder. Single-byte pages are looked up in 128 entries filled through iconv beforehand;
 * double-byte pages run through iconv on each call. Bytes iconv cannot decode become U+FFFD, so
 * decoding goes on to the end.
 */
#include "platform/rtf/codepage.h"
#include "platform/rtf/rtf.h"

#include <QByteArray>

#include <array>
#include <cerrno>
#include <iconv.h>

namespace rtf::detail {

namespace {

// Windows-1252 0x80-0x9F; the five unassigned bytes map to the C1 controls of the
// same value, as Windows maps them.
constexpr char16_t k1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Empty for a page not listed, 1252 among them; converter() then opens no descriptor and keeps its
// Windows-1252 table.
QByteArray iconvName(int codePage) {
  switch (codePage) {
    case 10000: return "MACINTOSH";
    case 932: return "CP932";
    case 936: return "GBK";
    case 949: return "CP949";
    case 950: return "BIG5";
    case 1361: return "JOHAB";
    case 874: return "CP874";
    case 437:
    case 850:
    case 852:
    case 855:
    case 857:
    case 860:
    case 861:
    case 862:
    case 863:
    case 864:
    case 865:
    case 866:
    case 869:
    case 1250:
    case 1251:
    case 1253:
    case 1254:
    case 1255:
    case 1256:
    case 1257:
    case 1258: return "CP" + QByteArray::number(codePage);
    default: return {};
  }
}

bool isDoubleByte(int codePage) {
  return codePage == 932 || codePage == 936 || codePage == 949 || codePage == 950 || codePage == 1361;
}

}  // namespace

// The 0 must be replaced by the caller where the document's page is another one: append() reads 0
// as Windows-1252.
int codePageOfCharset(int charset) {
  switch (charset) {
    case 77: return 10000;
    case 128: return 932;
    case 129: return 949;
    case 130: return 1361;
    case 134: return 936;
    case 136: return 950;
    case 161: return 1253;
    case 162: return 1254;
    case 163: return 1258;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 222: return 874;
    case 238: return 1250;
    case 254: return 437;
    case 255: return 850;
    default: return 0;  // ANSI, default, symbol and the rest: the document's code page
  }
}

// 0 means no mapping is known. The family decides first, as the same byte differs: 0xA8 is ◻ in a
// Wingdings font and ♦ in any other.
char16_t symbolFontChar(const QString& family, unsigned char b) {
  if (family.startsWith(QLatin1String("Wingdings"), Qt::CaseInsensitive)) {
    switch (b) {
      case 0x6C: return 0x25CF;  // ●
      case 0x6E: return 0x25A0;  // ■
      case 0x71: return 0x2751;  // ❑
      case 0x76: return 0x2756;  // ❖
      case 0x9F: return 0x2022;  // •
      case 0xA7: return 0x25AA;  // ▪
      case 0xA8: return 0x25FB;  // ◻
      case 0xD8: return 0x27A2;  // ➢
      case 0xFC: return 0x2713;  // ✓
      default: return 0;
    }
  }
  switch (b) {                 // Symbol
    case 0xB7: return 0x2022;  // •
    case 0xA8: return 0x2666;  // ♦
    case 0xAE: return 0x2192;  // →
    case 0xDE: return 0x21D2;  // ⇒
    default: return 0;
  }
}

// The byte for `c`, or -1 when Windows-1252 has none. The euro sign, U+20AC, is entry 0 of the
// table and so gives 0x80.
int windows1252Byte(QChar c) {
  const char16_t u = c.unicode();
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return u;
  for (int i = 0; i < 32; ++i)
    if (k1252High[i] == u) return 0x80 + i;
  return -1;
}

// A single-byte code page is a table of its upper half; a double-byte one keeps its
// iconv descriptor.
struct Decoder::Converter {
  // True: `high` holds the page and `cd` stays unopened. False: `cd` is open and `high` is not
  // used for decoding.
  bool table = true;
  std::array<char16_t, 128> high{};
  iconv_t cd = iconv_t(-1);
  ~Converter() {
    if (cd != iconv_t(-1)) iconv_close(cd);
  }
};

Decoder::Decoder() = default;
Decoder::~Decoder() = default;

// The pointer stays owned by m_converters. A page that could not be opened is kept too, so it is
// not tried again.
Decoder::Converter* Decoder::converter(int codePage) {
  auto found = m_converters.find(codePage);
  if (found != m_converters.end()) return found->second.get();

  auto conv = std::make_unique<Converter>();
  // Windows-1252 first, which remains in force when the page has no iconv name or iconv_open
  // fails.
  for (int i = 0; i < 128; ++i) conv->high[i] = i < 32 ? k1252High[i] : char16_t(0x80 + i);
  const QByteArray name = iconvName(codePage);
  if (!name.isEmpty()) {
    iconv_t cd = iconv_open("UTF-16LE", name.constData());
    if (cd != iconv_t(-1)) {
      if (isDoubleByte(codePage)) {
        conv->table = false;
        conv->cd = cd;
      } else {
        for (int i = 0; i < 128; ++i) {
          char in = char(0x80 + i);
          char16_t outUnit = 0xFFFD;
          char* inPtr = &in;
          size_t inLeft = 1;
          char* outPtr = reinterpret_cast<char*>(&outUnit);
          size_t outLeft = sizeof outUnit;
          // Back to the initial state, so that one byte's result cannot depend on the byte tried
          // before it.
          iconv(cd, nullptr, nullptr, nullptr, nullptr);
          if (iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) == size_t(-1)) outUnit = 0xFFFD;
          conv->high[i] = outUnit;
        }
        iconv_close(cd);
      }
    }
  }
  Converter* raw = conv.get();
  m_converters.emplace(codePage, std::move(conv));
  return raw;
}

// A double-byte page that iconv cannot open also counts as single-byte, since append() then
// decodes it by table.
bool Decoder::singleByte(int codePage) { return codePage == 1252 || codePage <= 0 || converter(codePage)->table; }

void Decoder::append(int codePage, const char* bytes, qsizetype n, QString& out) {
  if (n <= 0) return;
  Converter* conv = codePage == 1252 || codePage <= 0 ? nullptr : converter(codePage);
  if (!conv || conv->table) {
    const char16_t* high = conv ? conv->high.data() : nullptr;
    const qsizetype start = out.size();
    // Each byte gives exactly one UTF-16 unit here, so the text grows once. In Windows-1252, 0x93
    // takes entry 19, U+201C.
    out.resize(start + n);
    QChar* dst = out.data() + start;
    for (qsizetype i = 0; i < n; ++i) {
      const unsigned char b = static_cast<unsigned char>(bytes[i]);
      if (b < 0x80) dst[i] = QChar(char16_t(b));
      else if (high) dst[i] = QChar(high[b - 0x80]);
      else dst[i] = QChar(b < 0xA0 ? k1252High[b - 0x80] : char16_t(b));
    }
    return;
  }

  // Nothing carries over between calls: a double-byte character must arrive whole in one call, or
  // its halves are decoded apart.
  iconv(conv->cd, nullptr, nullptr, nullptr, nullptr);
  char* inPtr = const_cast<char*>(bytes);
  size_t inLeft = size_t(n);
  QByteArray buffer(qsizetype(n) * 4 + 8, Qt::Uninitialized);
  while (inLeft > 0) {
    char* outPtr = buffer.data();
    size_t outLeft = size_t(buffer.size());
    const size_t r = iconv(conv->cd, &inPtr, &inLeft, &outPtr, &outLeft);
    // Bytes written, halved to UTF-16 units. They are appended before the error is looked at, so
    // characters ahead of a bad byte are kept.
    const qsizetype produced = (buffer.size() - qsizetype(outLeft)) / 2;
    out.append(reinterpret_cast<const QChar*>(buffer.constData()), produced);
    if (r == size_t(-1)) {
      // Only the buffer was full: iconv has moved inPtr past what it converted, and the next turn
      // starts with the buffer empty.
      if (errno == E2BIG) continue;
      // A byte that starts no character (or a lead byte cut off at the end).
      out.append(QChar(0xFFFD));
      // Just one byte is given up, so the one after it may still start a character, and inLeft
      // shrinks until the loop ends.
      ++inPtr;
      --inLeft;
      iconv(conv->cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
}

}  // namespace rtf::detail

QString rtf::fromWindows1252(const QByteArray& bytes) {
  QString text;
  // Page 1252 needs no converter, so this short-lived Decoder opens no iconv descriptor.
  detail::Decoder().append(1252, bytes.constData(), bytes.size(), text);
  return text;
}
