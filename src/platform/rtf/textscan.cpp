// The quick pass follows the reader (reader.cpp) step for step in everything that decides
// what becomes text: groups and their depth limit, \* destinations, the words of
// keywords.h, \uc and the fallback characters it skips, hidden text, the font table's
// code pages and symbol fonts, pictures, table cells and the characters the reader
// drops or replaces. Formatting is not followed at all. A change there must be made in
// both; the rtf and meetings tests compare the two over many documents.

#include "platform/rtf/textscan.h"

#include "platform/rtf/codepage.h"
#include "platform/rtf/keywords.h"
#include "platform/rtf/rtf.h"

#include <algorithm>
#include <array>
#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace rtf {

namespace {

using namespace detail;

// ---- case folding ------------------------------------------------------------------

// QString::toCaseFolded() of every character of the first 65 536, which folds each
// character by itself: one character, or 0 where the fold is longer (kept in `longer`).
struct FoldTable {
  std::array<char16_t, 65536> single{};
  std::unordered_map<char16_t, QString> longer;
  FoldTable() {
    for (int c = 0; c < 65536; ++c) {
      if (QChar::isSurrogate(char32_t(c))) continue;  // never folded here: the scan gives up on them
      const QString folded = QString(QChar(char16_t(c))).toCaseFolded();
      if (folded.size() == 1) single[size_t(c)] = folded.front().unicode();
      else longer.emplace(char16_t(c), folded);
    }
  }
};

const FoldTable& foldTable() {
  static const FoldTable table;
  return table;
}

// ---- bytes to characters -----------------------------------------------------------

using ByteTable = std::array<char16_t, 256>;

// The reader's decoder, one a thread: it keeps a converter for each code page it met.
Decoder& decoder() {
  thread_local Decoder d;
  return d;
}

// The characters of a single-byte code page; null for a double-byte one.
const ByteTable* codePageTable(int codePage) {
  if (codePage <= 0) codePage = 1252;
  thread_local std::unordered_map<int, std::unique_ptr<ByteTable>> tables;
  const auto found = tables.find(codePage);
  if (found != tables.end()) return found->second.get();
  std::unique_ptr<ByteTable> table;
  if (decoder().singleByte(codePage)) {
    table = std::make_unique<ByteTable>();
    QString one;
    for (int b = 0; b < 256; ++b) {
      const char byte = char(b);
      one.clear();
      decoder().append(codePage, &byte, 1, one);
      (*table)[size_t(b)] = one.size() == 1 ? one.front().unicode() : char16_t(0xFFFD);
    }
  }
  return tables.emplace(codePage, std::move(table)).first->second.get();
}

// A symbol font's bytes as the reader shows them: its bullets, the rest as Windows-1252.
ByteTable symbolTable(const QString& family) {
  ByteTable table{};
  const ByteTable& ansi = *codePageTable(1252);
  for (int b = 0; b < 256; ++b) {
    const char16_t c = symbolFontChar(family, uchar(b));
    table[size_t(b)] = c ? c : ansi[size_t(b)];
  }
  return table;
}

const ByteTable& wingdingsTable() {
  static const ByteTable table = symbolTable(QStringLiteral("Wingdings"));
  return table;
}

const ByteTable& symbolFontTable() {
  static const ByteTable table = symbolTable(QStringLiteral("Symbol"));
  return table;
}

// ---- the scan ----------------------------------------------------------------------

// What a byte of the source is to the scan: most are text of seven bits, read in a loop
// of their own.
enum ByteClass : quint8 { kPlain, kBreaks, kHigh };  // kBreaks: ends a run of text
constexpr std::array<quint8, 256> kByteClass = [] {
  std::array<quint8, 256> classes{};
  for (int b = 0; b < 256; ++b)
    classes[size_t(b)] = b < 0x20 || b == '{' || b == '}' || b == '\\' ? kBreaks : b >= 0x80 ? kHigh : kPlain;
  return classes;
}();

enum class Dest : quint8 { Text, Skip, FontTable, ColorTable, Picture };

struct State {
  Dest dest = Dest::Text;
  bool inUpr = false;
  Dest uprDest = Dest::Skip;
  bool hidden = false;
  int uc = 1;
  int font = -1;  // -1: the default font (\deff)
};

struct Font {
  int codePage = 0;
  bool symbol = false;
  bool wingdings = false;  // a symbol font whose name starts so
};

class Scanner {
 public:
  Scanner(QByteArrayView data, QString* out) : m_p(data.data()), m_end(data.data() + data.size()), m_out(out) {}

  ScanStatus run() {
    if (!isRtf(QByteArray::fromRawData(m_p, m_end - m_p))) return ScanStatus::NotRtf;
    // Only a document this large can hold a picture the reader leaves out as too large.
    if (m_end - m_p >= Limits().maxPictureBytes) return ScanStatus::CannotTell;
    m_out->resize(std::max<qsizetype>(64, m_end - m_p + 16));
    m_begin = m_w = reinterpret_cast<char16_t*>(m_out->data());
    m_wEnd = m_begin + m_out->size();
    parse();
    commitTab();
    m_out->resize(m_w - m_begin);
    return m_cannotTell ? ScanStatus::CannotTell : ScanStatus::Read;
  }

 private:
  const char* m_p;
  const char* m_end;
  QString* m_out;
  const FoldTable& m_fold = foldTable();
  char16_t* m_begin = nullptr;
  char16_t* m_w = nullptr;
  char16_t* m_wEnd = nullptr;
  bool m_cannotTell = false;

  std::vector<State> m_stack;
  State m_st;
  int m_overflow = 0;  // groups beyond the depth limit, read as skipped
  Dest m_overflowDest = Dest::Text;
  bool m_star = false;
  int m_fallback = 0;
  bool m_done = false;

  // The paragraph being read: whether a character the reader keeps went in (its \page
  // and \sect end the paragraph then), and whether one it drops did.
  bool m_paraHasContent = false;
  bool m_droppedInPara = false;
  // The tab of the last \cell, written once something else follows: \row takes it back.
  bool m_pendingTab = false;

  // The document's code page, default font and fonts. The reader decodes a run's bytes
  // when the run ends, with what these say then: a change after the first byte is left
  // to it.
  int m_codePage = 1252;
  int m_deff = 0;
  std::unordered_map<int, Font> m_fonts;
  bool m_bytesSeen = false;
  int m_tableFont = 0;
  const ByteTable* m_table = nullptr;  // of m_tableFont; null: not looked up yet
  bool m_tableKeepsAscii = false;      // not a symbol font's

  bool m_fontPending = false;
  int m_fontNumber = 0;
  int m_fontCodePage = 0;
  bool m_fontSymbol = false;
  QByteArray m_fontName;
  QString m_fontNameText;

  bool m_pictActive = false;
  bool m_pictUnsupported = false;
  bool m_pictHasData = false;
  int m_nibble = -1;

  // -- output --
  void put(char16_t c) {
    if (m_w == m_wEnd) grow();
    *m_w++ = c;
  }
  // Room for `n` more characters.
  void reserve(qsizetype n) {
    if (m_wEnd - m_w < n) grow(n);
  }
  void grow(qsizetype atLeast = 1) {
    const qsizetype used = m_w - m_begin;
    m_out->resize(std::max(m_out->size() * 2, used + atLeast));
    m_begin = reinterpret_cast<char16_t*>(m_out->data());
    m_w = m_begin + used;
    m_wEnd = m_begin + m_out->size();
  }
  void putFolded(char16_t c) {
    if (c < 0x80) {
      put(c >= 'A' && c <= 'Z' ? char16_t(c + 32) : c);
      return;
    }
    if (const char16_t f = m_fold.single[c]) {
      put(f);
      return;
    }
    for (const QChar f : m_fold.longer.at(c)) put(f.unicode());
  }
  void commitTab() {
    if (!m_pendingTab) return;
    m_pendingTab = false;
    put('\t');
  }
  // A character the reader adds to its run; what its run's end and the plain text make
  // of it.
  void addChar(char16_t c) {
    commitTab();
    if (c < 0x20 && c != '\t') {
      m_droppedInPara = true;
      return;
    }
    if (QChar::isSurrogate(c)) {  // a pair is kept only when no run ends between its halves
      m_cannotTell = true;
      return;
    }
    if (c == 0x2028 || c == 0x2029) c = '\n';
    else if (c == 0x00A0) c = ' ';
    else if (c == 0xFFFC || c == 0xFDD0 || c == 0xFDD1 || c == 0xFEFF) c = 0xFFFD;
    m_paraHasContent = true;
    putFolded(c);
  }
  void endParagraph() {
    if (m_st.dest != Dest::Text) return;
    commitTab();
    put('\n');
    m_paraHasContent = false;
    m_droppedInPara = false;
  }
  void cell() {
    commitTab();
    m_pendingTab = true;
    m_paraHasContent = true;
  }

  // -- bytes --
  const ByteTable* byteTable() { return m_table && m_tableFont == m_st.font ? m_table : lookUpTable(); }
  const ByteTable* lookUpTable() {
    const int number = m_st.font < 0 ? m_deff : m_st.font;
    const auto found = m_fonts.find(number);
    const ByteTable* table = nullptr;
    if (found != m_fonts.end() && found->second.symbol) {
      table = found->second.wingdings ? &wingdingsTable() : &symbolFontTable();
    } else {
      table = codePageTable(found != m_fonts.end() && found->second.codePage > 0 ? found->second.codePage : m_codePage);
      if (!table) {
        m_cannotTell = true;
        return nullptr;
      }
    }
    m_tableFont = m_st.font;
    m_table = table;
    m_tableKeepsAscii = table != &wingdingsTable() && table != &symbolFontTable();
    return table;
  }
  void documentChanged() {
    if (m_bytesSeen) m_cannotTell = true;
    m_table = nullptr;
  }
  void textBytes(const char* s, qsizetype n) {
    const ByteTable* table = byteTable();
    if (!table) return;
    m_bytesSeen = true;
    for (qsizetype i = 0; i < n; ++i) addChar((*table)[uchar(s[i])]);
  }

  // Seven-bit text of the document in a font that reads it as it is: the reader's
  // text() step, folded as it is copied, going on over what changes nothing but the
  // text (line ends of the source, escaped letters of the code page). False (nothing
  // read) where the reader's own steps must run.
  bool plainRun() {
    if (m_st.dest != Dest::Text || m_st.hidden || m_fallback > 0) return false;
    if (!byteTable() || !m_tableKeepsAscii) return false;
    m_bytesSeen = true;
    m_star = false;
    m_paraHasContent = true;
    commitTab();
    // No more characters than bytes go out below.
    reserve(m_end - m_p);
    const ByteTable& table = *m_table;
    char16_t* w = m_w;
    const char* p = m_p;
    for (;;) {
#if defined(__SSE2__)
      // Sixteen bytes at a time: memos are mostly text. All sixteen are written, the
      // room is there, and as many as are plain are kept.
      const __m128i space = _mm_set1_epi8(0x20), open = _mm_set1_epi8('{'), close = _mm_set1_epi8('}'),
                    backslash = _mm_set1_epi8('\\'), beforeA = _mm_set1_epi8('A' - 1), afterZ = _mm_set1_epi8('Z' + 1),
                    zero = _mm_setzero_si128();
      while (m_end - p >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        // Signed, bytes of 0x80 and more are below the space too.
        const __m128i breaks = _mm_or_si128(_mm_or_si128(_mm_cmplt_epi8(v, space), _mm_cmpeq_epi8(v, backslash)),
                                            _mm_or_si128(_mm_cmpeq_epi8(v, open), _mm_cmpeq_epi8(v, close)));
        const int mask = _mm_movemask_epi8(breaks);
        const __m128i upper = _mm_and_si128(_mm_cmpgt_epi8(v, beforeA), _mm_cmplt_epi8(v, afterZ));
        const __m128i folded = _mm_add_epi8(v, _mm_and_si128(upper, space));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(w), _mm_unpacklo_epi8(folded, zero));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(w + 8), _mm_unpackhi_epi8(folded, zero));
        if (mask) {
          const int plain = std::countr_zero(unsigned(mask));
          p += plain;
          w += plain;
          break;
        }
        p += 16;
        w += 16;
      }
#endif
      for (; p < m_end && kByteClass[uchar(*p)] == kPlain; ++p) {
        const char16_t b = uchar(*p);
        *w++ = b >= 'A' && b <= 'Z' ? char16_t(b + 32) : b;
      }
      if (p == m_end) break;
      // A control character other than the tab is no text and changes nothing.
      if (uchar(*p) < 0x20 && *p != '\t') {
        ++p;
        continue;
      }
      // \'hh of a letter that folds to one character and needs nothing of addChar().
      if (*p == '\\' && m_end - p >= 4 && p[1] == '\'') {
        const int hi = hexValue(p[2]), lo = hexValue(p[3]);
        if (hi >= 0 && lo >= 0) {
          const char16_t c = table[size_t(hi * 16 + lo)];
          if (c > 0xA0 && c < 0x2000) {
            if (const char16_t f = m_fold.single[c]) {
              *w++ = f;
              p += 4;
              continue;
            }
          }
        }
      }
      break;
    }
    m_w = w;
    m_p = p;
    return true;
  }

  // -- the reader's steps --
  void parse();
  void pushGroup();
  void popGroup();
  void controlWord();
  void controlSymbol(char c);
  void word(std::string_view name, bool hasParam, int param);
  void text(const char* s, qsizetype n);
  void byte(char b);
  void finishFont();
  void finishPicture(Dest parent);
  int fontCodePage() const { return m_fontCodePage > 0 ? m_fontCodePage : m_codePage; }
};

void Scanner::parse() {
  while (m_p < m_end && *m_p != '{') ++m_p;
  while (m_p < m_end && !m_done && !m_cannotTell) {
    const char c = *m_p;
    if (c == '{') {
      ++m_p;
      pushGroup();
    } else if (c == '}') {
      ++m_p;
      popGroup();
    } else if (c == '\\') {
      ++m_p;
      if (m_p >= m_end) break;
      if (isLetter(*m_p)) controlWord();
      else controlSymbol(*m_p++);
    } else if (kByteClass[uchar(c)] == kPlain && plainRun()) {
      // read
    } else {
      const char* s = m_p;
      while (m_p < m_end && kByteClass[uchar(*m_p)] != kBreaks) ++m_p;
      if (m_p == s) {
        if (c == '\t') text(&c, 1);
        ++m_p;
      } else {
        text(s, m_p - s);
      }
    }
  }
  if (!m_done) {
    if (m_overflow > 0) {
      m_overflow = 0;
      m_st.dest = m_overflowDest;
    }
    while (m_stack.size() > 1) popGroup();
  }
}

void Scanner::pushGroup() {
  m_star = false;
  m_fallback = 0;
  if (m_overflow > 0 || int(m_stack.size()) >= Limits().maxDepth) {
    if (m_overflow++ == 0) {
      m_overflowDest = m_st.dest;
      m_st.dest = Dest::Skip;
    }
    return;
  }
  m_stack.push_back(m_st);
}

void Scanner::popGroup() {
  m_star = false;
  m_fallback = 0;
  if (m_overflow > 0) {
    if (--m_overflow == 0) m_st.dest = m_overflowDest;
    return;
  }
  if (m_stack.empty()) return;
  if (m_stack.size() == 1) {
    m_done = true;
    return;
  }
  const State inner = m_st;
  m_st = m_stack.back();
  m_stack.pop_back();
  if (inner.dest == Dest::FontTable) finishFont();
  if (inner.dest == Dest::Picture && m_st.dest != Dest::Picture) finishPicture(m_st.dest);
}

void Scanner::controlWord() {
  const char* s = m_p;
  while (m_p < m_end && isLetter(*m_p)) ++m_p;
  std::string_view name(s, size_t(m_p - s));
  if (name.size() > kMaxWordLength) name = {};
  bool hasParam = false;
  bool negative = false;
  qint64 value = 0;
  if (m_p + 1 < m_end && *m_p == '-' && isDigit(m_p[1])) {
    negative = true;
    ++m_p;
  }
  while (m_p < m_end && isDigit(*m_p)) {
    hasParam = true;
    if (value < 10'000'000'000LL) value = value * 10 + (*m_p - '0');
    ++m_p;
  }
  if (m_p < m_end && *m_p == ' ') ++m_p;
  value = std::clamp<qint64>(negative ? -value : value, -2147483647LL, 2147483647LL);
  if (name == "bin") {
    const qsizetype n = hasParam && value > 0 ? std::min<qint64>(value, m_end - m_p) : 0;
    m_p += n;
    if (m_fallback > 0) {
      --m_fallback;
      return;
    }
    m_star = false;
    if (m_st.dest == Dest::Picture && n > 0) m_pictHasData = true;
    return;
  }
  if (m_fallback > 0) {
    --m_fallback;
    return;
  }
  word(name, hasParam, int(value));
}

void Scanner::controlSymbol(char c) {
  if (c == '\'') {
    const int hi = m_p < m_end ? hexValue(m_p[0]) : -1;
    const int lo = m_p + 1 < m_end ? hexValue(m_p[1]) : -1;
    if (hi < 0) return;
    if (lo < 0) {
      ++m_p;
      return;
    }
    m_p += 2;
    if (m_fallback > 0) {
      --m_fallback;
      return;
    }
    m_star = false;
    byte(char(hi * 16 + lo));
    return;
  }
  if (m_fallback > 0) {
    --m_fallback;
    return;
  }
  switch (c) {
    case '*': m_star = true; return;
    case '\\':
    case '{':
    case '}': text(&c, 1); return;
    case '\r':
    case '\n':
      m_star = false;
      word("par", false, 0);
      return;
    case '~':
      m_star = false;
      if (m_st.dest == Dest::Text) addChar(0x00A0);
      return;
    case '-':
      m_star = false;
      if (m_st.dest == Dest::Text) addChar(0x00AD);
      return;
    case '_':
      m_star = false;
      if (m_st.dest == Dest::Text) addChar(0x2011);
      return;
    default: m_star = false; return;
  }
}

void Scanner::byte(char b) {
  switch (m_st.dest) {
    case Dest::Text:
      if (!m_st.hidden) textBytes(&b, 1);
      return;
    case Dest::FontTable:
      if (m_fontPending && m_fontName.size() < kMaxFontName) m_fontName.append(b);
      return;
    default: return;
  }
}

void Scanner::text(const char* s, qsizetype n) {
  m_star = false;
  if (m_fallback > 0) {
    const qsizetype k = std::min<qsizetype>(n, m_fallback);
    s += k;
    n -= k;
    m_fallback -= int(k);
    if (n == 0) return;
  }
  switch (m_st.dest) {
    case Dest::Text:
      if (!m_st.hidden) textBytes(s, n);
      return;
    case Dest::FontTable:
      for (qsizetype i = 0; i < n; ++i) {
        if (s[i] == ';') finishFont();
        else if (m_fontPending && m_fontName.size() < kMaxFontName) m_fontName.append(s[i]);
      }
      return;
    case Dest::Picture:
      for (qsizetype i = 0; i < n && !m_pictHasData; ++i) {
        const int v = hexValue(s[i]);
        if (v < 0) continue;
        if (m_nibble < 0) m_nibble = v;
        else m_pictHasData = true;
      }
      return;
    case Dest::ColorTable:
    case Dest::Skip: return;
  }
}

void Scanner::word(std::string_view name, bool hasParam, int param) {
  const auto& table = keywords();
  const auto found = table.find(name);
  const KwInfo info = found == table.end() ? KwInfo{K_none} : found->second;
  const bool star = m_star;
  m_star = false;

  if (star) {
    if (info.kw == K_shppict) return;
    if (info.kw == K_ud) {
      m_st.dest = m_st.inUpr ? m_st.uprDest : Dest::Skip;
      return;
    }
    if (info.kw != K_pict && info.kw != K_fldinst) {
      m_st.dest = Dest::Skip;
      return;
    }
  }
  if (info.kw == K_ud) {
    if (m_st.inUpr) m_st.dest = m_st.uprDest;
    return;
  }
  if (m_st.dest == Dest::Skip || info.kw == K_none) return;

  const int on = hasParam ? param : 1;
  switch (info.kw) {
    case K_fonttbl: m_st.dest = Dest::FontTable; return;
    case K_colortbl: m_st.dest = Dest::ColorTable; return;
    case K_nonshppict:
    case K_fldinst:
    case K_skipdest: m_st.dest = Dest::Skip; return;
    case K_pict:
      if (m_st.dest != Dest::Text || m_pictActive) {
        m_st.dest = Dest::Skip;
        return;
      }
      m_st.dest = Dest::Picture;
      m_pictActive = true;
      m_pictUnsupported = false;
      m_pictHasData = false;
      m_nibble = -1;
      return;
    case K_upr:
      m_st.inUpr = true;
      m_st.uprDest = m_st.dest;
      m_st.dest = Dest::Skip;
      return;
    case K_uc: m_st.uc = std::clamp(on, 0, 16); return;
    case K_u:
      if (hasParam) {
        const char16_t c = char16_t(param < 0 ? param + 65536 : param);
        if (param < -32768 || param > 65535) {
          // No character; its fallback is still not text.
        } else if (m_st.dest == Dest::Text && !m_st.hidden) {
          addChar(c);
        } else if (m_st.dest == Dest::FontTable && m_fontPending && m_fontNameText.size() < kMaxFontName) {
          decoder().append(fontCodePage(), m_fontName.constData(), m_fontName.size(), m_fontNameText);
          m_fontName.clear();
          m_fontNameText.append(QChar(c));
        }
        m_fallback = m_st.uc;
      }
      return;
    case K_ansi:
    case K_mac:
    case K_pc:
    case K_pca:
      m_codePage = info.kw == K_ansi ? 1252 : info.kw == K_mac ? 10000 : info.kw == K_pc ? 437 : 850;
      documentChanged();
      return;
    case K_ansicpg:
      if (param > 0 && param < 100000) {
        m_codePage = param;
        documentChanged();
      }
      return;
    case K_deff:
      m_deff = param;
      documentChanged();
      return;
    default: break;
  }

  switch (m_st.dest) {
    case Dest::FontTable:
      switch (info.kw) {
        case K_f:
          finishFont();
          m_fontPending = true;
          m_fontNumber = param;
          m_fontCodePage = 0;
          m_fontSymbol = false;
          return;
        case K_fcharset:
          if (!m_fontPending) return;
          if (codePageOfCharset(param)) m_fontCodePage = codePageOfCharset(param);
          m_fontSymbol = param == 2;
          return;
        case K_cpg:
          if (m_fontPending && param > 0 && param < 100000) m_fontCodePage = param;
          return;
        default: return;
      }
    case Dest::Picture:
      switch (info.kw) {
        case K_pngblip:
        case K_jpegblip:
        case K_dibitmap: m_pictUnsupported = false; return;
        case K_unsupportedpict: m_pictUnsupported = true; return;
        default: return;
      }
    case Dest::ColorTable:
    case Dest::Skip: return;
    case Dest::Text: break;
  }

  switch (info.kw) {
    case K_plain:
      m_st.font = -1;
      m_st.hidden = false;
      return;
    case K_f: m_st.font = std::clamp(param, 0, 65535); return;
    case K_v: m_st.hidden = on != 0; return;
    case K_par: endParagraph(); return;
    case K_sect:
      // The reader ends the paragraph when its run holds anything, even a character it
      // drops later: only the run's own bounds tell that.
      if (m_paraHasContent) endParagraph();
      else if (m_droppedInPara) m_cannotTell = true;
      return;
    case K_line:
      if (!m_st.hidden) addChar(0x2028);
      return;
    case K_tab:
      if (!m_st.hidden) addChar('\t');
      return;
    case K_char:
      if (!m_st.hidden) addChar(info.ch);
      return;
    case K_page:
      if (m_paraHasContent) endParagraph();
      return;
    case K_cell: cell(); return;
    case K_row:
      m_pendingTab = false;  // cells are tab-separated: the row's last tab goes
      endParagraph();
      return;
    default: return;
  }
}

void Scanner::finishFont() {
  if (!m_fontPending) return;
  m_fontPending = false;
  if (m_fonts.size() >= size_t(kMaxFonts) && !m_fonts.count(m_fontNumber)) {
    m_fontName.clear();
    m_fontNameText.clear();
    return;
  }
  Font font{m_fontCodePage, m_fontSymbol, false};
  QString name = std::exchange(m_fontNameText, {});
  if (m_fontSymbol) {
    decoder().append(fontCodePage(), m_fontName.constData(), m_fontName.size(), name);
    name.removeIf([](QChar c) { return c.unicode() < 0x20; });
    font.wingdings = name.trimmed().startsWith(QLatin1String("Wingdings"), Qt::CaseInsensitive);
  }
  m_fontName.clear();
  m_fonts[m_fontNumber] = font;
  documentChanged();
}

void Scanner::finishPicture(Dest parent) {
  m_pictActive = false;
  if (parent != Dest::Text) return;
  // The reader shows a picture as one character, except a kind it does not draw that
  // came without data.
  if (m_pictUnsupported && !m_pictHasData) return;
  commitTab();
  m_paraHasContent = true;
  put(0xFFFC);
}

}  // namespace

ScanStatus scanFoldedText(QByteArrayView rtf, QString* folded) { return Scanner(rtf, folded).run(); }

}  // namespace rtf
