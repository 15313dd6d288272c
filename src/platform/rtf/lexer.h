#pragma once
// The reading of RTF that the document reader (reader.cpp) and the quick text scan
// (textscan.cpp) share: the bytes of the source taken as groups, control words with
// their parameters, control symbols, \'hh and \u with the fallback characters \uc skips,
// \bin, destinations (\*, \upr, the font and colour tables, pictures), the depth limit,
// the font table, and the words that mean a character wherever they stand. One piece of
// code, so the two cannot come to take the source apart differently.
//
// `Lexer` is the base of each (the derived class named as its first argument), and calls
// it without a virtual call: the scan runs it over thousands of memos a search. What the
// derived class gives:
//   bool hidden() const                      the text of the current group is hidden (\v)
//   Decoder& decoder()
//   void addBytes(const char* s, qsizetype n)  bytes of text, of the current font's code page
//   void addChar(char16_t c)                 a character of the text
//   void textWord(const Word& w)             a word in the text that is not one of ours here
//   Font makeFont(int codePage, bool symbol)  a font table entry is complete; it may call
//                                            pendingFontName()
// and what it may give in place of the defaults below that do nothing: stopped(),
// plainRun(), depthExceeded(), unclosedGroups(), documentChanged(), fontsChanged(),
// documentWord(), colorTableBegun(), colorTableText(), colorWord(), pictureBegun(),
// pictureByte(), pictureBinary(), pictureWord(), pictureEnded().

#include "platform/rtf/codepage.h"
#include "platform/rtf/keywords.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>
#include <vector>

namespace rtf::detail {

enum class Dest : quint8 { Text, Skip, FontTable, ColorTable, Picture };

// What a group keeps of its own and its end gives back; a reader's state derives from it.
struct GroupState {
  Dest dest = Dest::Text;
  bool inUpr = false;  // inside \upr: \ud brings back `uprDest`
  Dest uprDest = Dest::Skip;
  int uc = 1;
};

// A control word as it stood: what it is to us, its name and its parameter.
struct Word {
  Kw kw = K_none;
  char16_t ch = 0;  // for K_char
  std::string_view name;
  bool hasParam = false;
  int param = 0;
  int on() const { return hasParam ? param : 1; }  // of a word that switches something
};

// What a byte of the source is: kBreaks ends a run of text; the rest is text, seven-bit
// (kPlain) or not.
enum ByteClass : quint8 { kPlain, kBreaks, kHigh };
inline constexpr std::array<quint8, 256> kByteClass = [] {
  std::array<quint8, 256> classes{};
  for (int b = 0; b < 256; ++b)
    classes[size_t(b)] = b < 0x20 || b == '{' || b == '}' || b == '\\' ? kBreaks : b >= 0x80 ? kHigh : kPlain;
  return classes;
}();

template <class Derived, class State, class Font>
class Lexer {
 public:
  Lexer(const char* begin, const char* end, int maxDepth) : m_p(begin), m_end(end), m_maxDepth(maxDepth) {}

 protected:
  // input
  const char* m_p;
  const char* m_end;
  int m_maxDepth;

  std::vector<State> m_stack;
  State m_st;
  int m_overflow = 0;  // groups beyond the depth limit, read as skipped
  Dest m_overflowDest = Dest::Text;
  bool m_star = false;
  int m_fallback = 0;  // \uc characters still to skip after \u
  bool m_done = false;

  // The document's code page, default font and font table.
  int m_codePage = 1252;
  int m_deff = 0;
  QHash<int, Font> m_fonts;
  // The font table entry being read.
  bool m_fontPending = false;
  int m_fontNumber = 0;
  int m_fontCodePage = 0;
  bool m_fontSymbol = false;
  QByteArray m_fontName;   // bytes not decoded yet
  QString m_fontNameText;  // what went before them, decoded
  int fontCodePage() const { return m_fontCodePage > 0 ? m_fontCodePage : m_codePage; }

  bool m_pictActive = false;  // only the first of nested pictures is one
  int m_nibble = -1;          // the first half of a picture's byte

  // The entry of font `number` (-1: the default font), or null.
  const Font* fontOf(int number) const {
    const auto found = m_fonts.constFind(number < 0 ? m_deff : number);
    return found == m_fonts.constEnd() ? nullptr : &*found;
  }

  // The name of the font table entry being completed, decoded, without control
  // characters.
  QString pendingFontName() {
    QString name = std::exchange(m_fontNameText, {});
    self().decoder().append(fontCodePage(), m_fontName.constData(), m_fontName.size(), name);
    m_fontName.clear();
    name.removeIf([](QChar c) { return c.unicode() < 0x20; });
    return name;
  }

  void parse() {
    // The caller checked for "{\rtf"; start at that brace.
    while (m_p < m_end && *m_p != '{') ++m_p;
    while (m_p < m_end && !m_done && !self().stopped()) {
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
      } else if (kByteClass[uchar(c)] == kPlain && self().plainRun()) {
        // read
      } else {
        const char* s = m_p;
        while (m_p < m_end && kByteClass[uchar(*m_p)] != kBreaks) ++m_p;
        if (m_p == s) {
          // A control character: a tab is text, line ends and the rest are not.
          if (c == '\t') text(&c, 1);
          ++m_p;
        } else {
          text(s, m_p - s);
        }
      }
    }
    if (!m_done) {
      if (!m_stack.empty() || m_overflow > 0) self().unclosedGroups();
      // Close what is open, so a picture or font entry under way is ended as a group end
      // would end it; the outermost group's own state stays for the last paragraph.
      if (m_overflow > 0) {
        m_overflow = 0;
        m_st.dest = m_overflowDest;
      }
      while (m_stack.size() > 1) popGroup();
    }
  }

  // -- what a derived class may give --
  bool stopped() const { return false; }  // true: read no further
  // Reads a run of text from m_p, which is a seven-bit character of text, on a way of
  // its own; false (nothing read) leaves it to the steps here.
  bool plainRun() { return false; }
  void depthExceeded() {}
  void unclosedGroups() {}
  void documentChanged() {}  // the code page or the default font
  void fontsChanged() {}
  // A word of the document's own (the page, say); true when taken.
  bool documentWord(const Word&) { return false; }
  void colorTableBegun() {}
  void colorTableText(const char*, qsizetype) {}
  void colorWord(const Word&) {}
  void pictureBegun() {}
  bool pictureByte(char) { return false; }  // false: no more bytes are wanted
  void pictureBinary(const char*, qsizetype) {}
  void pictureWord(const Word&) {}
  void pictureEnded(Dest /*parent*/) {}

 private:
  Derived& self() { return static_cast<Derived&>(*this); }
  const Derived& self() const { return static_cast<const Derived&>(*this); }

  void pushGroup() {
    m_star = false;
    m_fallback = 0;
    if (m_overflow > 0 || int(m_stack.size()) >= m_maxDepth) {
      if (m_overflow == 0) self().depthExceeded();
      if (m_overflow++ == 0) {
        m_overflowDest = m_st.dest;
        m_st.dest = Dest::Skip;
      }
      return;
    }
    m_stack.push_back(m_st);
  }

  void popGroup() {
    m_star = false;
    m_fallback = 0;
    if (m_overflow > 0) {
      if (--m_overflow == 0) m_st.dest = m_overflowDest;
      return;
    }
    if (m_stack.empty()) return;
    if (m_stack.size() == 1) {
      // The end of the document: the outermost group's state governs the last paragraph.
      m_done = true;
      return;
    }
    const Dest inner = m_st.dest;
    m_st = std::move(m_stack.back());
    m_stack.pop_back();
    if (inner == Dest::FontTable) finishFont();
    if (inner == Dest::Picture && m_st.dest != Dest::Picture) {
      m_pictActive = false;
      self().pictureEnded(m_st.dest);
    }
  }

  void controlWord() {
    const char* s = m_p;
    while (m_p < m_end && isLetter(*m_p)) ++m_p;
    std::string_view name(s, size_t(m_p - s));
    if (name.size() > kMaxWordLength) name = {};  // no word of ours is that long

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
    if (m_p < m_end && *m_p == ' ') ++m_p;  // the delimiter is not text
    value = std::clamp<qint64>(negative ? -value : value, -2147483647LL, 2147483647LL);

    if (name == "bin") {
      // Binary data follows; it counts as one fallback character and is never parsed.
      const qsizetype n = hasParam && value > 0 ? std::min<qint64>(value, m_end - m_p) : 0;
      const char* data = m_p;
      m_p += n;
      if (skipFallback()) return;
      m_star = false;
      if (m_st.dest == Dest::Picture) self().pictureBinary(data, n);
      return;
    }
    if (skipFallback()) return;
    word(name, hasParam, int(value));
  }

  // True when the character just read is one of the fallback characters after \u.
  bool skipFallback() {
    if (m_fallback == 0) return false;
    --m_fallback;
    return true;
  }

  void controlSymbol(char c) {
    if (c == '\'') {
      const int hi = m_p < m_end ? hexValue(m_p[0]) : -1;
      const int lo = m_p + 1 < m_end ? hexValue(m_p[1]) : -1;
      if (hi < 0) return;
      if (lo < 0) {  // half a byte: dropped
        ++m_p;
        return;
      }
      m_p += 2;
      if (skipFallback()) return;
      m_star = false;
      byte(char(hi * 16 + lo));
      return;
    }
    if (skipFallback()) return;
    char16_t ch = 0;
    switch (c) {
      case '*': m_star = true; return;
      case '\\':
      case '{':
      case '}': text(&c, 1); return;
      case '\r':
      case '\n':  // a line end after a backslash is \par
        m_star = false;
        word("par", false, 0);
        return;
      case '~': ch = 0x00A0; break;
      case '-': ch = 0x00AD; break;
      case '_': ch = 0x2011; break;
      default: break;  // \| \: and the rest carry nothing we show
    }
    m_star = false;
    if (ch && m_st.dest == Dest::Text) self().addChar(ch);
  }

  void byte(char b) {
    switch (m_st.dest) {
      case Dest::Text:
        if (!self().hidden()) self().addBytes(&b, 1);
        return;
      case Dest::FontTable:
        if (m_fontPending && m_fontName.size() < kMaxFontName) m_fontName.append(b);
        return;
      default: return;
    }
  }

  void text(const char* s, qsizetype n) {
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
        if (!self().hidden()) self().addBytes(s, n);
        return;
      case Dest::FontTable:
        for (qsizetype i = 0; i < n; ++i) {
          if (s[i] == ';') finishFont();
          else if (m_fontPending && m_fontName.size() < kMaxFontName) m_fontName.append(s[i]);
        }
        return;
      case Dest::ColorTable: self().colorTableText(s, n); return;
      case Dest::Picture:
        for (qsizetype i = 0; i < n; ++i) {
          const int v = hexValue(s[i]);
          if (v < 0) continue;
          if (m_nibble < 0) {
            m_nibble = v;
          } else {
            const char b = char(m_nibble * 16 + v);
            m_nibble = -1;
            if (!self().pictureByte(b)) return;
          }
        }
        return;
      case Dest::Skip: return;
    }
  }

  void word(std::string_view name, bool hasParam, int param) {
    const auto& table = keywords();
    const auto found = table.find(name);
    const KwInfo info = found == table.end() ? KwInfo{K_none} : found->second;
    const Word w{info.kw, info.ch, name, hasParam, param};
    const bool star = m_star;
    m_star = false;

    if (star) {
      // An optional destination: read the ones we know inside, skip the rest whole.
      if (w.kw == K_shppict) return;
      if (w.kw == K_ud) {
        m_st.dest = m_st.inUpr ? m_st.uprDest : Dest::Skip;
        return;
      }
      if (w.kw != K_pict && w.kw != K_fldinst) {
        m_st.dest = Dest::Skip;
        return;
      }
    }
    if (w.kw == K_ud) {
      if (m_st.inUpr) m_st.dest = m_st.uprDest;
      return;
    }
    if (m_st.dest == Dest::Skip || w.kw == K_none) return;

    // Words that mean the same wherever they stand.
    switch (w.kw) {
      case K_fonttbl: m_st.dest = Dest::FontTable; return;
      case K_colortbl:
        m_st.dest = Dest::ColorTable;
        self().colorTableBegun();
        return;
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
        m_nibble = -1;
        self().pictureBegun();
        return;
      case K_upr:
        m_st.inUpr = true;
        m_st.uprDest = m_st.dest;
        m_st.dest = Dest::Skip;
        return;
      case K_uc: m_st.uc = std::clamp(w.on(), 0, 16); return;
      case K_u:
        if (hasParam) {
          const char16_t c = char16_t(param < 0 ? param + 65536 : param);
          if (param < -32768 || param > 65535) {
            // No character; its fallback is still not text.
          } else if (m_st.dest == Dest::Text && !self().hidden()) {
            self().addChar(c);
          } else if (m_st.dest == Dest::FontTable && m_fontPending && m_fontNameText.size() < kMaxFontName) {
            self().decoder().append(fontCodePage(), m_fontName.constData(), m_fontName.size(), m_fontNameText);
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
        m_codePage = w.kw == K_ansi ? 1252 : w.kw == K_mac ? 10000 : w.kw == K_pc ? 437 : 850;
        self().documentChanged();
        return;
      case K_ansicpg:
        if (param > 0 && param < 100000) {
          m_codePage = param;
          self().documentChanged();
        }
        return;
      case K_deff:
        m_deff = param;
        self().documentChanged();
        return;
      default: break;
    }
    if (self().documentWord(w)) return;

    switch (m_st.dest) {
      case Dest::FontTable:
        switch (w.kw) {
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
      case Dest::ColorTable: self().colorWord(w); return;
      case Dest::Picture: self().pictureWord(w); return;
      case Dest::Skip: return;
      case Dest::Text: break;
    }

    switch (w.kw) {
      case K_line:
        if (!self().hidden()) self().addChar(0x2028);
        return;
      case K_tab:
        if (!self().hidden()) self().addChar('\t');
        return;
      case K_char:
        if (!self().hidden()) self().addChar(w.ch);
        return;
      default: self().textWord(w); return;
    }
  }

  void finishFont() {
    if (!m_fontPending) return;
    m_fontPending = false;
    if (m_fonts.size() >= kMaxFonts && !m_fonts.contains(m_fontNumber)) {
      m_fontName.clear();
      m_fontNameText.clear();
      return;
    }
    Font font = self().makeFont(m_fontCodePage, m_fontSymbol);
    m_fontName.clear();
    m_fontNameText.clear();
    m_fonts.insert(m_fontNumber, std::move(font));
    self().fontsChanged();
  }
};

}  // namespace rtf::detail
