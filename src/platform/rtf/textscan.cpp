// The quick pass reads the source with the reader's own lexer (lexer.h): groups and their
// depth limit, destinations, \uc and the fallback characters it skips, the font table.
// What it adds follows the reader (reader.cpp) in what becomes text: hidden text, the
// code pages and symbol fonts of runs, pictures, table cells and the characters the
// reader drops or replaces. Formatting is not followed at all. A change there must be
// made in both; the rtf and meetings tests compare the two over many documents.

#include "platform/rtf/textscan.h"

#include "platform/rtf/codepage.h"
#include "platform/rtf/keywords.h"
#include "platform/rtf/lexer.h"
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
Decoder& threadDecoder() {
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
  if (threadDecoder().singleByte(codePage)) {
    table = std::make_unique<ByteTable>();
    QString one;
    for (int b = 0; b < 256; ++b) {
      const char byte = char(b);
      one.clear();
      threadDecoder().append(codePage, &byte, 1, one);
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

struct State : GroupState {
  bool hidden = false;
  int font = -1;  // -1: the default font (\deff)
};

struct Font {
  int codePage = 0;
  bool symbol = false;
  bool wingdings = false;  // a symbol font whose name starts so
};

class Scanner : public Lexer<Scanner, State, Font> {
 public:
  Scanner(QByteArrayView data, QString* out)
      : Lexer(data.data(), data.data() + data.size(), Limits().maxDepth), m_out(out) {}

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
  friend Lexer;

  QString* m_out;
  const FoldTable& m_fold = foldTable();
  char16_t* m_begin = nullptr;
  char16_t* m_w = nullptr;
  char16_t* m_wEnd = nullptr;
  bool m_cannotTell = false;

  // The paragraph being read: whether a character the reader keeps went in (its \page
  // and \sect end the paragraph then), and whether one it drops did.
  bool m_paraHasContent = false;
  bool m_droppedInPara = false;
  // The tab of the last \cell, written once something else follows: \row takes it back.
  bool m_pendingTab = false;

  // The reader decodes a run's bytes when the run ends, with what the document's code
  // page, default font and fonts say then: a change after the first byte is left to it.
  bool m_bytesSeen = false;
  int m_tableFont = 0;
  const ByteTable* m_table = nullptr;  // of m_tableFont; null: not looked up yet
  bool m_tableKeepsAscii = false;      // not a symbol font's

  bool m_pictUnsupported = false;
  bool m_pictHasData = false;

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
    const Font* found = fontOf(m_st.font);
    const ByteTable* table = nullptr;
    if (found && found->symbol) {
      table = found->wingdings ? &wingdingsTable() : &symbolFontTable();
    } else {
      table = codePageTable(found && found->codePage > 0 ? found->codePage : m_codePage);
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
  void addBytes(const char* s, qsizetype n) {
    const ByteTable* table = byteTable();
    if (!table) return;
    m_bytesSeen = true;
    for (qsizetype i = 0; i < n; ++i) addChar((*table)[uchar(s[i])]);
  }

  // Seven-bit text of the document in a font that reads it as it is: the lexer's text
  // step, folded as it is copied, going on over what changes nothing but the text (line
  // ends of the source, escaped letters of the code page). False (nothing read) where
  // the lexer's own steps must run.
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

  // -- what the lexer asks of it --
  bool stopped() const { return m_cannotTell; }
  bool hidden() const { return m_st.hidden; }
  Decoder& decoder() { return threadDecoder(); }
  void fontsChanged() { documentChanged(); }

  Font makeFont(int codePage, bool symbol) {
    Font font{codePage, symbol, false};
    // Only a symbol font's name changes what its bytes read as.
    if (symbol)
      font.wingdings = pendingFontName().trimmed().startsWith(QLatin1String("Wingdings"), Qt::CaseInsensitive);
    return font;
  }

  void pictureBegun() {
    m_pictUnsupported = false;
    m_pictHasData = false;
  }
  bool pictureByte(char) {
    m_pictHasData = true;
    return false;
  }
  void pictureBinary(const char*, qsizetype n) {
    if (n > 0) m_pictHasData = true;
  }
  void pictureWord(const Word& w) {
    if (w.kw == K_pngblip || w.kw == K_jpegblip || w.kw == K_dibitmap) m_pictUnsupported = false;
    else if (w.kw == K_unsupportedpict) m_pictUnsupported = true;
  }
  void pictureEnded(Dest parent) {
    if (parent != Dest::Text) return;
    // The reader shows a picture as one character, except a kind it does not draw that
    // came without data.
    if (m_pictUnsupported && !m_pictHasData) return;
    commitTab();
    m_paraHasContent = true;
    put(0xFFFC);
  }

  void textWord(const Word& w) {
    switch (w.kw) {
      case K_plain:
        m_st.font = -1;
        m_st.hidden = false;
        return;
      case K_f: m_st.font = std::clamp(w.param, 0, 65535); return;
      case K_v: m_st.hidden = w.on() != 0; return;
      case K_par: endParagraph(); return;
      case K_sect:
        // The reader ends the paragraph when its run holds anything, even a character it
        // drops later: only the run's own bounds tell that.
        if (m_paraHasContent) endParagraph();
        else if (m_droppedInPara) m_cannotTell = true;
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
};
}  // namespace

ScanStatus scanFoldedText(QByteArrayView rtf, QString* folded) { return Scanner(rtf, folded).run(); }

}  // namespace rtf
