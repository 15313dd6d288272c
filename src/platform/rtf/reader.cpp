// RTF → QTextDocument.
//
// One pass over the bytes with a stack of group states. Text is gathered into runs
// and inserted when the character format changes or a paragraph ends; a paragraph's
// format is applied when \par ends it, so a property given anywhere in the paragraph
// applies to all of it, as in every RTF writer we have met.
//
// Everything a file can ask for is bounded: group depth, parameters, table sizes, tab
// stops, picture bytes and picture pixels. Work is linear in the input.
//
// The lexer (lexer.h) reads the source for it, as it does for the quick scan of a memo's
// text (textscan.cpp); this reader adds the formatting and builds the document.

#include "platform/rtf/codepage.h"
#include "platform/rtf/keywords.h"
#include "platform/rtf/lexer.h"
#include "platform/rtf/pictures.h"
#include "platform/rtf/rtf.h"

#include <QColor>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>

#include <algorithm>
#include <string_view>
#include <utility>

namespace rtf {

namespace {

using namespace detail;

// Twips are 1/1440 inch; the document works in pixels of 15 twips.
constexpr double kTwipsPerPixel = 15.0;
constexpr int kMaxTwips = 31680;      // 22 inches: more than any page
constexpr int kMaxHalfPoints = 3276;  // 1638 points, Word's own ceiling
constexpr int kMaxColors = 4096;
constexpr int kMaxTabs = 64;

struct CharState {
  int font = -1;  // -1: the default font (\deff)
  int halfPoints = 24;
  int color = 0;  // colour table index; 0 is "automatic"
  int background = 0;
  quint8 underline = QTextCharFormat::NoUnderline;
  quint8 vertical = 0;  // 0 normal, 1 superscript, 2 subscript
  int raise = 0;        // half-points above (\up) or, negative, below (\dn) the baseline
  bool bold = false, italic = false, strike = false, hidden = false;
  bool operator==(const CharState&) const = default;
};

constexpr int kFontNameProperty = QTextFormat::UserProperty + 0x7246;

size_t qHash(const CharState& c, size_t seed = 0) {
  return qHashMulti(seed, c.font, c.halfPoints, c.color, c.background, c.underline, c.vertical, c.raise, c.bold,
                    c.italic, c.strike, c.hidden);
}

struct ParaState {
  quint8 align = 0;  // 0 left, 1 right, 2 centre, 3 justified
  int li = 0, ri = 0, fi = 0, sb = 0, sa = 0, sl = 0;
  bool slmult = false;
  bool pageBreakBefore = false;  // \pagebb
  QTextOption::TabType nextTabType = QTextOption::LeftTab;
  QList<QTextOption::Tab> tabs;
};

struct State : GroupState {
  CharState ch;
  ParaState para;
};

struct Font {
  QString name;
  int codePage = 0;
  bool symbol = false;  // \fcharset2: list bullets are read as the bullets they show
};


// Characters a run may not carry into the document: QTextCursor::insertText would
// turn some of them into paragraph or frame breaks behind the reader's back.
void sanitize(QString& text) {
  QChar* d = text.data();
  qsizetype out = 0;
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    char16_t c = d[i].unicode();
    if (c < 0x20 && c != '\t') continue;
    if (c == 0x2029) c = 0x2028;
    else if (c == 0xFFFC || c == 0xFDD0 || c == 0xFDD1 || c == 0xFEFF) c = 0xFFFD;
    else if (QChar::isHighSurrogate(c)) {
      if (i + 1 < n && QChar::isLowSurrogate(d[i + 1].unicode())) {
        d[out++] = QChar(c);
        c = d[++i].unicode();
      } else {
        c = 0xFFFD;
      }
    } else if (QChar::isLowSurrogate(c)) {
      c = 0xFFFD;
    }
    d[out++] = QChar(c);
  }
  text.truncate(out);
}

class Reader : public Lexer<Reader, State, Font> {
 public:
  Reader(const QByteArray& data, QTextCursor& cursor, bool wholeDocument, const Limits& limits)
      : Lexer(data.constData(), data.constData() + data.size(), limits.maxDepth),
        m_cursor(cursor),
        m_doc(cursor.isNull() ? nullptr : cursor.document()),
        m_whole(wholeDocument),
        m_limits(limits) {}
  // Only the text, into `plain` (raw: paragraph ends are U+2029, pictures U+FFFC), for
  // readers that need no document; `none` is a cursor without a document.
  Reader(const QByteArray& data, QTextCursor& none, QString* plain, const Limits& limits)
      : Reader(data, none, true, limits) {
    m_plain = plain;
  }

  ReadResult run();

 private:
  friend Lexer;

  // output
  QTextCursor& m_cursor;
  QTextDocument* m_doc;
  bool m_whole;
  Limits m_limits;
  QString* m_plain = nullptr;
  QTextBlockFormat m_hostBlockFormat;
  QTextCharFormat m_hostCharFormat;

  // the run being gathered
  bool m_runValid = false;
  CharState m_runChar;
  QByteArray m_runBytes;
  QString m_runText;
  bool m_paraHasContent = false;
  bool m_lastParaOwnsBlock = false;  // the paragraph being read began its block (inserting)
  bool m_pendingPageBreak = false;
  bool m_lastWasCellTab = false;

  // document
  detail::Decoder m_decoder;
  QList<QColor> m_colors;
  int m_red = 0, m_green = 0, m_blue = 0;
  bool m_colorSet = false;

  // the picture being gathered
  PictureKind m_pictKind = PictureKind::Unknown;
  QByteArray m_pictData;
  bool m_pictTooLarge = false;
  qint64 m_pixelsLeft = 0;  // of the document's picture budget
  int m_picW = 0, m_picH = 0, m_goalW = 0, m_goalH = 0, m_scaleX = 100, m_scaleY = 100;
  QByteArray m_pictWord;  // the kind's control word of a picture the program does not draw

  CharState m_cachedChar;
  QTextCharFormat m_cachedFormat;
  bool m_cacheValid = false;
  QHash<CharState, QTextCharFormat> m_formats;
  void forgetFormats() {  // a font or colour table entry changes what a state means
    m_cacheValid = false;
    m_formats.clear();
  }
  rtf::PageSetup m_page;

  QStringList m_problems;

  // what the lexer asks of it
  bool hidden() const { return m_st.ch.hidden; }
  detail::Decoder& decoder() { return m_decoder; }
  void depthExceeded() {
    problem(QStringLiteral("The document nests its groups more than %1 deep; the deeper "
                           "groups were left out.")
                .arg(m_limits.maxDepth));
  }
  void unclosedGroups() {
    problem(
        QStringLiteral("The document ends before all of its groups are closed; the text "
                       "up to that point was read."));
  }
  void fontsChanged() { forgetFormats(); }  // a font's entry changes what a state means
  Font makeFont(int codePage, bool symbol);
  bool documentWord(const Word& w);
  void textWord(const Word& w);
  void colorTableBegun() { m_colors.clear(); }  // index 0 is "automatic" whatever it says
  void colorTableText(const char* s, qsizetype n);
  void colorWord(const Word& w);
  void pictureBegun();
  bool pictureByte(char b);
  void pictureBinary(const char* data, qsizetype n);
  void pictureWord(const Word& w);
  void pictureEnded(Dest parent);

  void ensureRun();
  void addBytes(const char* s, qsizetype n);
  void addChar(char16_t c);
  void flushRun();
  void decodeRunBytes();
  int codePageOf(int font) const;
  const QTextCharFormat& charFormat(const CharState& ch);
  QTextBlockFormat blockFormat() const;
  void endParagraph();
  void pageBreak();
  void finish();

  void problem(const QString& text) {
    if (!m_problems.contains(text)) m_problems << text;
  }
};

ReadResult Reader::run() {
  if (m_plain) {
    m_paraHasContent = false;
    m_lastParaOwnsBlock = true;
  } else {
    if (m_cursor.hasSelection()) m_cursor.removeSelectedText();
    m_hostBlockFormat = m_cursor.blockFormat();
    m_hostCharFormat = m_cursor.blockCharFormat();
    m_paraHasContent = !m_cursor.atBlockStart();
    m_lastParaOwnsBlock = m_cursor.atBlockStart();
  }
  m_pixelsLeft = m_limits.maxTotalPixels;

  parse();
  finish();

  ReadResult result;
  if (!m_problems.isEmpty()) {
    result.status = ReadStatus::Damaged;
    result.message = m_problems.join(QLatin1Char(' '));
  }
  return result;
}

void Reader::colorTableText(const char* s, qsizetype n) {
  for (qsizetype i = 0; i < n; ++i) {
    if (s[i] != ';') continue;
    if (m_colors.size() < kMaxColors) {
      m_colors << (m_colorSet ? QColor(m_red, m_green, m_blue) : QColor());
      forgetFormats();
    }
    m_red = m_green = m_blue = 0;
    m_colorSet = false;
  }
}

void Reader::colorWord(const Word& w) {
  int* channel = w.kw == K_red ? &m_red : w.kw == K_green ? &m_green : w.kw == K_blue ? &m_blue : nullptr;
  if (!channel) return;
  *channel = std::clamp(w.param, 0, 255);
  m_colorSet = true;
}

bool Reader::documentWord(const Word& w) {
  switch (w.kw) {
    case K_paperw:
    case K_paperh:
    case K_margl:
    case K_margr:
    case K_margt:
    case K_margb:
      if (m_whole && w.param > 0) {
        const int v = std::min(w.param, kMaxTwips);
        switch (w.kw) {
          case K_paperw: m_page.paperWidth = v; break;
          case K_paperh: m_page.paperHeight = v; break;
          case K_margl: m_page.marginLeft = v; break;
          case K_margr: m_page.marginRight = v; break;
          case K_margt: m_page.marginTop = v; break;
          default: m_page.marginBottom = v; break;
        }
      }
      return true;
    case K_deftab:
      if (m_whole && m_doc && w.param > 0) {
        QTextOption option = m_doc->defaultTextOption();
        option.setTabStopDistance(std::min(w.param, kMaxTwips) / kTwipsPerPixel);
        m_doc->setDefaultTextOption(option);
      }
      return true;
    default: return false;
  }
}

void Reader::pictureWord(const Word& w) {
  const int param = w.param;
  switch (w.kw) {
    case K_pngblip: m_pictKind = PictureKind::Png; return;
    case K_jpegblip: m_pictKind = PictureKind::Jpeg; return;
    case K_dibitmap: m_pictKind = PictureKind::Dib; return;
    case K_unsupportedpict:
      m_pictKind = PictureKind::Unsupported;
      m_pictWord =
          QByteArray(w.name.data(), qsizetype(w.name.size())) + (w.hasParam ? QByteArray::number(param) : QByteArray());
      return;
    case K_picw: m_picW = std::clamp(param, 0, kMaxTwips); return;
    case K_pich: m_picH = std::clamp(param, 0, kMaxTwips); return;
    case K_picwgoal: m_goalW = std::clamp(param, 0, kMaxTwips); return;
    case K_pichgoal: m_goalH = std::clamp(param, 0, kMaxTwips); return;
    case K_picscalex: m_scaleX = std::clamp(param, 1, 1000); return;
    case K_picscaley: m_scaleY = std::clamp(param, 1, 1000); return;
    default: return;
  }
}

void Reader::textWord(const Word& w) {
  const bool hasParam = w.hasParam;
  const int param = w.param;
  const int on = w.on();
  auto twips = [&](int v) { return std::clamp(v, -kMaxTwips, kMaxTwips); };
  CharState& ch = m_st.ch;
  ParaState& para = m_st.para;

  switch (w.kw) {
    // characters
    case K_plain: ch = CharState{}; return;
    case K_f: ch.font = std::clamp(param, 0, 65535); return;
    case K_fs: ch.halfPoints = hasParam && param > 0 ? std::min(param, kMaxHalfPoints) : 24; return;
    case K_b: ch.bold = on != 0; return;
    case K_i: ch.italic = on != 0; return;
    case K_ul: ch.underline = on ? QTextCharFormat::SingleUnderline : QTextCharFormat::NoUnderline; return;
    case K_ulnone: ch.underline = QTextCharFormat::NoUnderline; return;
    case K_uldot: ch.underline = on ? QTextCharFormat::DotLine : QTextCharFormat::NoUnderline; return;
    case K_uldash: ch.underline = on ? QTextCharFormat::DashUnderline : QTextCharFormat::NoUnderline; return;
    case K_uldashdot: ch.underline = on ? QTextCharFormat::DashDotLine : QTextCharFormat::NoUnderline; return;
    case K_uldashdotdot: ch.underline = on ? QTextCharFormat::DashDotDotLine : QTextCharFormat::NoUnderline; return;
    case K_ulwave: ch.underline = on ? QTextCharFormat::WaveUnderline : QTextCharFormat::NoUnderline; return;
    case K_strike: ch.strike = on != 0; return;
    case K_cf: ch.color = std::clamp(param, 0, kMaxColors); return;
    case K_cb:
    case K_highlight: ch.background = std::clamp(param, 0, kMaxColors); return;
    case K_super: ch.vertical = 1; return;
    case K_sub: ch.vertical = 2; return;
    case K_nosupersub:
      ch.vertical = 0;
      ch.raise = 0;
      return;
    case K_up: ch.raise = std::clamp(hasParam ? param : 6, 0, kMaxHalfPoints); return;
    case K_dn: ch.raise = -std::clamp(hasParam ? param : 6, 0, kMaxHalfPoints); return;
    case K_v: ch.hidden = on != 0; return;
    // paragraphs
    case K_pard: para = ParaState{}; return;
    case K_ql: para.align = 0; return;
    case K_qr: para.align = 1; return;
    case K_qc: para.align = 2; return;
    case K_qj: para.align = 3; return;
    case K_li: para.li = twips(param); return;
    case K_ri: para.ri = twips(param); return;
    case K_fi: para.fi = twips(param); return;
    case K_sb: para.sb = std::clamp(param, 0, kMaxTwips); return;
    case K_sa: para.sa = std::clamp(param, 0, kMaxTwips); return;
    case K_sl: para.sl = twips(param); return;
    case K_slmult: para.slmult = on != 0; return;
    case K_tqr: para.nextTabType = QTextOption::RightTab; return;
    case K_tqc: para.nextTabType = QTextOption::CenterTab; return;
    case K_tqdec: para.nextTabType = QTextOption::DelimiterTab; return;
    case K_tx:
      if (para.tabs.size() < kMaxTabs) {
        QTextOption::Tab tab(std::clamp(param, 0, kMaxTwips) / kTwipsPerPixel, para.nextTabType);
        if (tab.type == QTextOption::DelimiterTab) tab.delimiter = QLatin1Char('.');
        para.tabs << tab;
      }
      para.nextTabType = QTextOption::LeftTab;
      return;
    case K_pagebb: para.pageBreakBefore = on != 0; return;
    // breaks
    case K_par: endParagraph(); return;
    case K_sect:
      if (m_paraHasContent || !m_runText.isEmpty() || !m_runBytes.isEmpty()) endParagraph();
      return;
    case K_page: pageBreak(); return;
    case K_cell:
      addChar('\t');
      m_lastWasCellTab = true;
      return;
    case K_row:
      // Cells become tab-separated text, one paragraph per row.
      if (m_lastWasCellTab && m_runBytes.isEmpty() && m_runText.endsWith(QLatin1Char('\t'))) m_runText.chop(1);
      endParagraph();
      return;
    default: return;
  }
}

// ---------------------------------------------------------------------------------
// Runs and paragraphs
// ---------------------------------------------------------------------------------
void Reader::ensureRun() {
  if (m_runValid && m_runChar == m_st.ch) return;
  flushRun();
  m_runChar = m_st.ch;
  m_runValid = true;
}

void Reader::addBytes(const char* s, qsizetype n) {
  ensureRun();
  m_runBytes.append(s, n);
  m_lastWasCellTab = false;
}

void Reader::addChar(char16_t c) {
  ensureRun();
  decodeRunBytes();
  m_runText.append(QChar(c));
  m_lastWasCellTab = false;
}

int Reader::codePageOf(int font) const {
  const Font* found = fontOf(font);
  return found && found->codePage > 0 ? found->codePage : m_codePage;
}

void Reader::decodeRunBytes() {
  if (m_runBytes.isEmpty()) return;
  const Font* font = fontOf(m_runChar.font);
  if (font && font->symbol) {
    for (const char b : std::as_const(m_runBytes)) {
      if (const char16_t c = detail::symbolFontChar(font->name, uchar(b))) m_runText.append(QChar(c));
      else m_decoder.append(1252, &b, 1, m_runText);
    }
  } else {
    m_decoder.append(codePageOf(m_runChar.font), m_runBytes.constData(), m_runBytes.size(), m_runText);
  }
  m_runBytes.clear();
}

void Reader::flushRun() {
  decodeRunBytes();
  if (m_runText.isEmpty()) return;
  sanitize(m_runText);
  if (!m_runText.isEmpty()) {
    if (m_plain) m_plain->append(m_runText);
    else m_cursor.insertText(m_runText, charFormat(m_runChar));
    m_paraHasContent = true;
  }
  m_runText.clear();
}

// One format object for each distinct state: a file that switches among thousands of
// fonts costs the same per run as one that uses two.
const QTextCharFormat& Reader::charFormat(const CharState& ch) {
  if (m_cacheValid && m_cachedChar == ch) return m_cachedFormat;
  if (const auto known = m_formats.constFind(ch); known != m_formats.constEnd()) {
    m_cachedChar = ch;
    m_cachedFormat = *known;
    m_cacheValid = true;
    return m_cachedFormat;
  }
  QTextCharFormat f;
  const Font* font = fontOf(ch.font);
  if (font && !font->name.isEmpty()) {
    f.setFontFamilies(QStringList{font->name});
    // The document finds equal formats by hash, and a list of families hashes alike
    // whatever it holds: the name as plain text keeps thousands of fonts apart.
    f.setProperty(kFontNameProperty, font->name);
  }
  f.setFontPointSize(ch.halfPoints / 2.0);
  if (ch.bold) f.setFontWeight(QFont::Bold);
  if (ch.italic) f.setFontItalic(true);
  if (ch.underline != QTextCharFormat::NoUnderline) f.setUnderlineStyle(QTextCharFormat::UnderlineStyle(ch.underline));
  if (ch.strike) f.setFontStrikeOut(true);
  if (ch.vertical == 1) f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
  if (ch.vertical == 2) f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
  // Raised or lowered text, as word processors write superscripts: the offset is a
  // percentage of the font's height.
  if (ch.raise != 0) f.setBaselineOffset(100.0 * ch.raise / std::max(1, ch.halfPoints));
  if (ch.color > 0 && ch.color < m_colors.size() && m_colors[ch.color].isValid()) f.setForeground(m_colors[ch.color]);
  if (ch.background > 0 && ch.background < m_colors.size() && m_colors[ch.background].isValid())
    f.setBackground(m_colors[ch.background]);
  m_formats.insert(ch, f);
  m_cachedChar = ch;
  m_cachedFormat = f;
  m_cacheValid = true;
  return m_cachedFormat;
}

QTextBlockFormat Reader::blockFormat() const {
  const ParaState& p = m_st.para;
  QTextBlockFormat f;
  static constexpr Qt::Alignment kAlign[] = {Qt::AlignLeft, Qt::AlignRight, Qt::AlignHCenter, Qt::AlignJustify};
  f.setAlignment(kAlign[p.align]);
  f.setLeftMargin(p.li / kTwipsPerPixel);
  f.setRightMargin(p.ri / kTwipsPerPixel);
  f.setTextIndent(p.fi / kTwipsPerPixel);
  f.setTopMargin(p.sb / kTwipsPerPixel);
  f.setBottomMargin(p.sa / kTwipsPerPixel);
  if (p.sl != 0) {
    if (p.slmult && p.sl > 0) f.setLineHeight(p.sl * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
    else if (p.sl > 0) f.setLineHeight(p.sl / kTwipsPerPixel, QTextBlockFormat::MinimumHeight);
    else f.setLineHeight(-p.sl / kTwipsPerPixel, QTextBlockFormat::FixedHeight);
  }
  if (!p.tabs.isEmpty()) f.setTabPositions(p.tabs);
  if (m_pendingPageBreak || p.pageBreakBefore) f.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
  return f;
}

void Reader::endParagraph() {
  if (m_st.dest != Dest::Text) return;
  flushRun();
  if (m_plain) {
    m_plain->append(QChar::ParagraphSeparator);
  } else {
    m_cursor.setBlockFormat(blockFormat());
    m_cursor.setBlockCharFormat(charFormat(m_st.ch));
    if (m_whole) m_cursor.insertBlock();
    else m_cursor.insertBlock(m_hostBlockFormat, m_hostCharFormat);
  }
  m_lastParaOwnsBlock = true;
  m_paraHasContent = false;
  m_pendingPageBreak = false;
  m_lastWasCellTab = false;
}

void Reader::pageBreak() {
  if (m_st.dest != Dest::Text) return;
  flushRun();
  // "\par\page" must not leave an empty paragraph: the break goes on the paragraph
  // that follows; text before it on the same line ends its own paragraph.
  if (m_paraHasContent) endParagraph();
  m_pendingPageBreak = true;
}

void Reader::finish() {
  flushRun();
  if (m_plain) return;
  if (m_whole) rtf::setPageSetup(m_doc, m_page);
  if (m_whole) {
    m_cursor.setBlockFormat(blockFormat());
    m_cursor.setBlockCharFormat(charFormat(m_st.ch));
  } else if (m_lastParaOwnsBlock && m_cursor.position() > m_cursor.block().position() && m_cursor.atBlockEnd()) {
    // A last paragraph without its mark (the letterhead as the program saves it) that
    // fills a paragraph of its own keeps its alignment and indents; inserted into a
    // paragraph with other text, that paragraph's format stays.
    m_cursor.setBlockFormat(blockFormat());
  }
}

// ---------------------------------------------------------------------------------
// Font table and pictures
// ---------------------------------------------------------------------------------
Font Reader::makeFont(int codePage, bool symbol) {
  QString name = pendingFontName();
  sanitize(name);
  return Font{name.trimmed(), codePage, symbol};
}

void Reader::pictureBegun() {
  m_pictKind = PictureKind::Unknown;
  m_pictData.clear();
  m_pictTooLarge = false;
  m_picW = m_picH = m_goalW = m_goalH = 0;
  m_scaleX = m_scaleY = 100;
  m_pictWord.clear();
}

bool Reader::pictureByte(char b) {
  if (m_pictTooLarge) return false;
  m_pictData.append(b);
  if (m_pictData.size() >= m_limits.maxPictureBytes) m_pictTooLarge = true;
  return !m_pictTooLarge;
}

void Reader::pictureBinary(const char* data, qsizetype n) {
  if (m_pictTooLarge) return;
  if (m_pictData.size() + n > m_limits.maxPictureBytes) m_pictTooLarge = true;
  else m_pictData.append(data, n);
}

void Reader::pictureEnded(Dest parent) {
  const QByteArray data = std::exchange(m_pictData, {});
  if (parent != Dest::Text) return;
  if (m_pictKind == PictureKind::Unsupported) {
    // A kind the program does not draw (a metafile, say): shown as a placeholder and
    // written back as it came, so that saving keeps a template's logo.
    if (data.isEmpty() || m_pictTooLarge) return;
    const double maxSide = kMaxTwips / kTwipsPerPixel;
    const double w = m_goalW > 0 ? m_goalW / kTwipsPerPixel : 96, h = m_goalH > 0 ? m_goalH / kTwipsPerPixel : 96;
    flushRun();
    if (m_plain) m_plain->append(QChar::ObjectReplacementCharacter);
    else
      m_cursor.insertImage(detail::addUnshownPicture(m_doc, data, PictureKind::Unsupported,
                                                     QSizeF(std::clamp(w, 1.0, maxSide), std::clamp(h, 1.0, maxSide)),
                                                     {m_pictWord, m_picW, m_picH}));
    m_paraHasContent = true;
    m_lastWasCellTab = false;
    return;
  }
  if (m_pictTooLarge) {
    problem(QStringLiteral("A damaged picture, or one larger than the program accepts, was left out."));
    return;
  }
  if (m_plain) {
    // Shown or standing in as a placeholder, a picture of these kinds is one character:
    // no need to decode it.
    flushRun();
    m_plain->append(QChar::ObjectReplacementCharacter);
    m_paraHasContent = true;
    m_lastWasCellTab = false;
    return;
  }
  // A small file can hold a large picture: the document's pictures share a budget.
  Limits limits = m_limits;
  limits.maxPicturePixels = std::min(limits.maxPicturePixels, m_pixelsLeft);
  const QImage image = detail::decodePicture(data, m_pictKind, limits);
  if (image.isNull()) {
    const PictureKind kind = m_pictKind == PictureKind::Unknown
                                 ? (data.startsWith("\xff\xd8") ? PictureKind::Jpeg : PictureKind::Png)
                                 : m_pictKind;
    if (kind != PictureKind::Png && kind != PictureKind::Jpeg && kind != PictureKind::Dib) {
      problem(QStringLiteral("A damaged picture, or one larger than the program accepts, was left out."));
      return;
    }
    // Shown as a placeholder and kept as it came: saving the document must not lose it.
    problem(
        QStringLiteral("A damaged picture, or one larger than the program can show, is shown as a "
                       "placeholder and kept as it was."));
    const double w = m_goalW > 0 ? m_goalW / kTwipsPerPixel : m_picW > 0 ? m_picW : 96;
    const double h = m_goalH > 0 ? m_goalH / kTwipsPerPixel : m_picH > 0 ? m_picH : 96;
    const double maxSide = kMaxTwips / kTwipsPerPixel;
    flushRun();
    m_cursor.insertImage(
        detail::addUnshownPicture(m_doc, data, kind, QSizeF(std::clamp(w, 1.0, maxSide), std::clamp(h, 1.0, maxSide))));
    m_paraHasContent = true;
    m_lastWasCellTab = false;
    return;
  }
  m_pixelsLeft -= qint64(image.width()) * image.height();
  // The goal size is what the writer meant to show; without one the picture shows
  // at its own size. Scaling applies on top of either.
  double w = m_goalW > 0 ? m_goalW / kTwipsPerPixel : image.width();
  double h = m_goalH > 0 ? m_goalH / kTwipsPerPixel : image.height();
  if (m_goalW > 0 && m_goalH <= 0) h = w * image.height() / image.width();
  if (m_goalH > 0 && m_goalW <= 0) w = h * image.width() / image.height();
  const double maxSide = kMaxTwips / kTwipsPerPixel;
  w = std::clamp(w * m_scaleX / 100.0, 1.0, maxSide);
  h = std::clamp(h * m_scaleY / 100.0, 1.0, maxSide);

  flushRun();
  const PictureKind kind = m_pictKind == PictureKind::Unknown
                               ? (data.startsWith("\x89PNG") ? PictureKind::Png : PictureKind::Jpeg)
                               : m_pictKind;
  m_cursor.insertImage(detail::addPicture(m_doc, image, data, kind, QSizeF(w, h)));
  m_paraHasContent = true;
  m_lastWasCellTab = false;
}

bool startsWithRtf(const char* p, const char* end) {
  while (p < end && (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n')) ++p;
  return end - p >= 5 && std::string_view(p, 5) == "{\\rtf";
}

}  // namespace

bool isRtf(const QByteArray& data) { return startsWithRtf(data.constData(), data.constData() + data.size()); }

namespace {
const char* const kPageProperties[] = {"rtfPaperWidth",  "rtfPaperHeight", "rtfMarginLeft",
                                       "rtfMarginRight", "rtfMarginTop",   "rtfMarginBottom"};
}  // namespace

// Kept as properties of the document: its layout on screen does not follow the paper.
PageSetup pageSetup(const QTextDocument& doc) {
  PageSetup page;
  int* const values[] = {&page.paperWidth,  &page.paperHeight, &page.marginLeft,
                         &page.marginRight, &page.marginTop,   &page.marginBottom};
  for (int i = 0; i < 6; ++i) *values[i] = doc.property(kPageProperties[i]).toInt();
  return page;
}

void setPageSetup(QTextDocument* doc, const PageSetup& page) {
  const int values[] = {page.paperWidth,  page.paperHeight, page.marginLeft,
                        page.marginRight, page.marginTop,   page.marginBottom};
  for (int i = 0; i < 6; ++i) doc->setProperty(kPageProperties[i], values[i] > 0 ? QVariant(values[i]) : QVariant());
}

bool isRtf(const QString& text) {
  const QString t = text.left(64).trimmed();
  return t.startsWith(QLatin1String("{\\rtf"));
}

ReadResult read(const QByteArray& data, QTextDocument* doc, const Limits& limits) {
  if (!doc) return {ReadStatus::NotRtf, QStringLiteral("There is no document to read into.")};
  if (!isRtf(data)) return {ReadStatus::NotRtf, QStringLiteral("The text is not in rich text format.")};
  const bool undo = doc->isUndoRedoEnabled();
  doc->setUndoRedoEnabled(false);
  QTextOption option = doc->defaultTextOption();
  option.setTabStopDistance(720 / kTwipsPerPixel);  // RTF's default half inch
  doc->setDefaultTextOption(option);
  QTextCursor cursor(doc);
  // Emptied inside the edit block, the document is laid out once, lazily, as a new one.
  cursor.beginEditBlock();
  doc->clear();
  const ReadResult result = Reader(data, cursor, true, limits).run();
  cursor.endEditBlock();
  doc->setUndoRedoEnabled(undo);
  doc->setModified(false);
  return result;
}

ReadResult insert(const QByteArray& data, QTextCursor& cursor, const Limits& limits) {
  if (!cursor.document()) return {ReadStatus::NotRtf, QStringLiteral("There is no document to read into.")};
  if (!isRtf(data)) return {ReadStatus::NotRtf, QStringLiteral("The text is not in rich text format.")};
  cursor.beginEditBlock();
  const ReadResult result = Reader(data, cursor, false, limits).run();
  cursor.endEditBlock();
  return result;
}

ReadResult readPlainText(const QByteArray& data, QString* text, const Limits& limits) {
  if (!text) return {ReadStatus::NotRtf, QStringLiteral("There is no text to read into.")};
  text->clear();
  if (!isRtf(data)) return {ReadStatus::NotRtf, QStringLiteral("The text is not in rich text format.")};
  QTextCursor none;
  const ReadResult result = Reader(data, none, text, limits).run();
  // As QTextDocument::toPlainText gives it: breaks as line ends, no-break spaces as spaces.
  for (QChar& c : *text) {
    if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = QLatin1Char('\n');
    else if (c == QChar::Nbsp) c = QLatin1Char(' ');
  }
  return result;
}

}  // namespace rtf
