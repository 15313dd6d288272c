// QTextDocument → RTF that our reader, the rich text boxes of word processors and
// LibreOffice read back alike: one font and colour table, \pard plus the paragraph's
// properties before each paragraph, character properties written as they change,
// text outside ASCII as \'hh (Windows-1252) or \uN?, pictures as PNG or JPEG.

#include "platform/rtf/codepage.h"
#include "platform/rtf/pictures.h"
#include "platform/rtf/rtf.h"

#include <QColor>
#include <QHash>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>

#include <algorithm>
#include <cmath>

namespace rtf {

namespace {

// Turns a document, or a range of its positions, into RTF bytes. Writer walks the range block by
// block and fragment by fragment, appending to m_out, while the fonts and colours it meets are
// numbered in its tables. The header is built last and put in front, since the tables are complete
// only then. m_cur holds the character properties in force at the end of the output, so only
// changes are written. m_out is not cleared, so a Writer serves one write() call.
constexpr double kTwipsPerPixel = 15.0;

// 15 twips a pixel is 1440 twips an inch at 96 pixels an inch. Halves round away from zero, and a
// length under a thirtieth of a pixel becomes 0.
int toTwips(double pixels) { return int(std::lround(pixels * kTwipsPerPixel)); }

// A font name ends at ';', so that one is written as a byte too.
QByteArray fontName(const QString& name) {
  QByteArray out;
  for (const QChar c : name) {
    const int b = detail::windows1252Byte(c);
    if (b >= 0x20 && b < 0x80 && b != ';' && b != '\\' && b != '{' && b != '}') out += char(b);
    else if (b >= 0x20) out += "\\'" + QByteArray::number(b, 16).rightJustified(2, '0');
    else if (c.unicode() >= 0x80)
      out += "\\u" + QByteArray::number(c.unicode() > 0x7FFF ? int(c.unicode()) - 65536 : int(c.unicode())) + '?';
  }
  return out;
}

// The defaults are what an RTF reader assumes before any character word: font 0, 12 points, no
// effects. m_cur starts with them, so text that matches needs no words; changing a default here
// would lose properties in the output.
struct CharProps {
  int font = 0;
  int halfPoints = 24;
  int color = 0;
  int background = 0;
  int underline = QTextCharFormat::NoUnderline;
  // 0 on the baseline, 1 superscript, 2 subscript.
  int vertical = 0;
  int raise = 0;  // half-points, negative below the baseline
  bool bold = false, italic = false, strike = false;
};

class Writer {
 public:
  explicit Writer(const QTextDocument& doc) : m_doc(doc) {
    const QFont font = doc.defaultFont();
    m_defaultFamily = font.family();
    // A QFont is sized in points or in pixels and reports the other as -1. At 96 pixels and 72
    // points an inch a pixel is 0.75 points, so 16 pixels give 12 points.
    m_defaultPoints = font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() > 0 ? font.pixelSize() * 0.75 : 12.0;
    fontIndex(m_defaultFamily);  // \f0 is the default font
  }

  QByteArray write(int from, int to);

 private:
  const QTextDocument& m_doc;
  QString m_defaultFamily;
  double m_defaultPoints;
  QStringList m_fonts;
  QHash<QString, int> m_fontIndex;
  QList<QColor> m_colors;  // index i + 1 in the table
  QHash<QRgb, int> m_colorIndex;

  QByteArray m_out;
  // Bytes since the last line end, roughly: delimiter spaces and picture data are not counted. It
  // only decides where text() breaks a source line.
  int m_column = 0;
  // Set after a control word. A letter or digit following directly would be read as part of the
  // word, so literal() writes a space first.
  bool m_needDelimiter = false;
  // Carries over from paragraph to paragraph, because \pard resets paragraph properties but not
  // character ones.
  CharProps m_cur;

  int fontIndex(const QString& family);
  int colorIndex(const QColor& color);
  CharProps propsOf(const QTextCharFormat& f);
  void switchTo(const CharProps& p);
  void paragraph(const QTextBlock& block, bool pageBreak);
  void text(const QString& s);
  void picture(const QTextImageFormat& f);

  void word(const char* w) {
    m_out += '\\';
    m_out += w;
    m_column += int(qstrlen(w)) + 1;
    m_needDelimiter = true;
  }
  void word(const char* w, int value) {
    word(w);
    const QByteArray n = QByteArray::number(value);
    m_out += n;
    m_column += int(n.size());
  }
  // A line end also ends a control word, so the pending delimiter is no longer needed.
  void newline() {
    m_out += "\r\n";
    m_column = 0;
    m_needDelimiter = false;
  }
  // The reader swallows one space after a control word, so a literal space needs the delimiter as
  // well: bold followed by " x" is written as \b, two spaces and x.
  void literal(char c) {
    if (m_needDelimiter) {
      m_out += ' ';
      m_needDelimiter = false;
    }
    m_out += c;
    ++m_column;
  }
  // For output starting with a backslash, a brace or '?', none of which can continue a control
  // word, so a pending delimiter is dropped.
  void symbol(const char* s) {
    m_out += s;
    m_column += int(qstrlen(s));
    m_needDelimiter = false;
  }
};

int Writer::fontIndex(const QString& family) {
  const auto found = m_fontIndex.constFind(family);
  if (found != m_fontIndex.constEnd()) return *found;
  m_fonts << family;
  m_fontIndex.insert(family, int(m_fonts.size()) - 1);
  return int(m_fonts.size()) - 1;
}

// Alpha is forced to opaque, so colours that differ only in transparency share an entry. The
// number returned is the list's size after the append: the first colour is 1, and 0 stays the
// automatic colour.
int Writer::colorIndex(const QColor& color) {
  const QRgb rgb = color.rgb() | 0xFF000000u;
  const auto found = m_colorIndex.constFind(rgb);
  if (found != m_colorIndex.constEnd()) return *found;
  m_colors << QColor::fromRgb(rgb);
  m_colorIndex.insert(rgb, int(m_colors.size()));
  return int(m_colors.size());
}

// Also enters the format's font and colours in the tables, so it must run before the header is
// built.
CharProps Writer::propsOf(const QTextCharFormat& f) {
  CharProps p;
  QString family;
  if (f.hasProperty(QTextFormat::FontFamily) || f.hasProperty(QTextFormat::FontFamilies))
    family = f.font().families().value(0);
  p.font = fontIndex(family.isEmpty() ? m_defaultFamily : family);
  double points = m_defaultPoints;
  if (f.hasProperty(QTextFormat::FontPointSize)) points = f.fontPointSize();
  else if (f.hasProperty(QTextFormat::FontPixelSize)) points = f.intProperty(QTextFormat::FontPixelSize) * 0.75;
  // \fs counts half-points: 10.5 points become 21. The lower bound keeps a tiny or zero size from
  // being written as 0.
  p.halfPoints = std::max(1, int(std::lround(points * 2)));
  p.bold = f.fontWeight() > QFont::Medium;
  p.italic = f.fontItalic();
  p.strike = f.fontStrikeOut();
  int ul = f.hasProperty(QTextFormat::TextUnderlineStyle)
               ? f.underlineStyle()
               : (f.fontUnderline() ? QTextCharFormat::SingleUnderline : QTextCharFormat::NoUnderline);
  // Spell-check waves are a display aid, not formatting of the text.
  if (ul == QTextCharFormat::SpellCheckUnderline) ul = QTextCharFormat::NoUnderline;
  p.underline = ul;
  if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) p.vertical = 1;
  else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) p.vertical = 2;
  if (f.hasProperty(QTextFormat::TextBaselineOffset))
    p.raise = int(std::lround(f.baselineOffset() * p.halfPoints / 100.0));
  if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush)
    p.color = colorIndex(f.foreground().color());
  if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
    p.background = colorIndex(f.background().color());
  return p;
}

void Writer::switchTo(const CharProps& p) {
  if (p.font != m_cur.font) word("f", p.font);
  if (p.halfPoints != m_cur.halfPoints) word("fs", p.halfPoints);
  if (p.bold != m_cur.bold) p.bold ? word("b") : word("b", 0);
  if (p.italic != m_cur.italic) p.italic ? word("i") : word("i", 0);
  if (p.underline != m_cur.underline) {
    switch (p.underline) {
      case QTextCharFormat::NoUnderline: word("ulnone"); break;
      case QTextCharFormat::DotLine: word("uld"); break;
      case QTextCharFormat::DashUnderline: word("uldash"); break;
      case QTextCharFormat::DashDotLine: word("uldashd"); break;
      case QTextCharFormat::DashDotDotLine: word("uldashdd"); break;
      case QTextCharFormat::WaveUnderline: word("ulwave"); break;
      default: word("ul"); break;
    }
  }
  if (p.strike != m_cur.strike) p.strike ? word("strike") : word("strike", 0);
  if (p.vertical != m_cur.vertical) {
    word(p.vertical == 1 ? "super" : p.vertical == 2 ? "sub" : "nosupersub");
    if (p.vertical == 0) m_cur.raise = 0;  // \nosupersub ends raised text as well
  }
  if (p.raise != m_cur.raise) p.raise < 0 ? word("dn", -p.raise) : word("up", p.raise);
  if (p.color != m_cur.color) word("cf", p.color);
  if (p.background != m_cur.background) word("highlight", p.background);
  m_cur = p;
}

// \pard puts every paragraph property back to its default, so only values that differ are written;
// left alignment and zero margins need no word. \page comes first, while no text of the new
// paragraph is open.
void Writer::paragraph(const QTextBlock& block, bool pageBreak) {
  const QTextBlockFormat f = block.blockFormat();
  if (pageBreak) word("page");
  word("pard");
  const Qt::Alignment align = f.alignment() & Qt::AlignHorizontal_Mask;
  if (align & Qt::AlignHCenter) word("qc");
  else if (align & Qt::AlignJustify) word("qj");
  else if (align & (Qt::AlignRight | Qt::AlignTrailing)) word("qr");
  if (int v = toTwips(f.leftMargin())) word("li", v);
  if (int v = toTwips(f.rightMargin())) word("ri", v);
  if (int v = toTwips(f.textIndent())) word("fi", v);
  if (int v = toTwips(f.topMargin())) word("sb", v);
  if (int v = toTwips(f.bottomMargin())) word("sa", v);
  switch (f.lineHeightType()) {
    case QTextBlockFormat::ProportionalHeight:
      // With \slmult1 the unit is 1/240 of a single line: 150 percent gives 360.
      word("sl", int(std::lround(f.lineHeight() * 240.0 / 100.0)));
      word("slmult", 1);
      break;
    case QTextBlockFormat::MinimumHeight:
      word("sl", toTwips(f.lineHeight()));
      word("slmult", 0);
      break;
    case QTextBlockFormat::FixedHeight:
      // The sign tells the two heights apart: 20 pixels as a minimum are 300, as an exact height
      // -300.
      word("sl", -toTwips(f.lineHeight()));
      word("slmult", 0);
      break;
    default: break;
  }
  for (const QTextOption::Tab& tab : f.tabPositions()) {
    // The kind applies to the \tx that follows, so it has to come first. A left tab is the default
    // and has no word.
    if (tab.type == QTextOption::RightTab) word("tqr");
    else if (tab.type == QTextOption::CenterTab) word("tqc");
    else if (tab.type == QTextOption::DelimiterTab) word("tqdec");
    word("tx", toTwips(tab.position));
  }
}

void Writer::text(const QString& s) {
  for (const QChar qc : s) {
    const char16_t c = qc.unicode();
    switch (c) {
      case '\\': symbol("\\\\"); continue;
      case '{': symbol("\\{"); continue;
      case '}': symbol("\\}"); continue;
      case '\t': word("tab"); continue;
      case 0x2028: word("line"); continue;
      case 0x00A0: symbol("\\~"); continue;
      case 0x00AD: symbol("\\-"); continue;
      case 0x2011: symbol("\\_"); continue;
      // These mark structure in a QTextDocument (objects, paragraph breaks, frame and table
      // bounds) and are not text.
      case 0xFFFC:
      case 0x2029:
      case 0xFDD0:
      case 0xFDD1: continue;
      default: break;
    }
    if (c < 0x20) continue;
    if (c < 0x80) {
      literal(char(c));
      // Lines stay short for the people who read RTF source; a line end is no text.
      if (c == ' ' && m_column > 200) newline();
      continue;
    }
    const int b = detail::windows1252Byte(qc);
    if (b >= 0) {
      static const char hex[] = "0123456789abcdef";
      const char esc[] = {'\\', '\'', hex[b >> 4], hex[b & 15], 0};
      symbol(esc);
    } else {
      word("u", c > 0x7FFF ? int(c) - 65536 : int(c));
      symbol("?");
    }
  }
}

void Writer::picture(const QTextImageFormat& f) {
  const detail::EncodedPicture pic = detail::encodedPicture(m_doc, f);
  if (pic.bytes.isEmpty()) return;
  const double w = f.hasProperty(QTextFormat::ImageWidth) ? f.width() : pic.pixels.width();
  const double h = f.hasProperty(QTextFormat::ImageHeight) ? f.height() : pic.pixels.height();
  // The braces keep the picture's words inside the group, so m_cur still holds after it.
  symbol("{");
  word("pict");
  if (pic.kind == detail::PictureKind::Unsupported) {  // kept as it came, in its own units
    word(pic.original.word.constData());
    word("picw", pic.original.picw);
    word("pich", pic.original.pich);
  } else {
    word(pic.kind == detail::PictureKind::Jpeg  ? "jpegblip"
         : pic.kind == detail::PictureKind::Dib ? "dibitmap0"
                                                : "pngblip");
    word("picw", pic.pixels.width());
    word("pich", pic.pixels.height());
  }
  word("picwgoal", toTwips(w));
  word("pichgoal", toTwips(h));
  // Needed before the data: a hex digit right after \pichgoal would be read as part of its number.
  newline();
  static const char hex[] = "0123456789abcdef";
  const qsizetype n = pic.bytes.size();
  // Two digits a byte and a two-byte line end for every 64 bytes, which is n / 32.
  m_out.reserve(m_out.size() + n * 2 + n / 32 + 16);
  for (qsizetype i = 0; i < n; ++i) {
    const uchar b = uchar(pic.bytes[i]);
    m_out += hex[b >> 4];
    m_out += hex[b & 15];
    if (i % 64 == 63) m_out += "\r\n";
  }
  symbol("}");
  newline();
}

QByteArray Writer::write(int from, int to) {
  bool firstBlock = true;
  // `to` is exclusive for text, but a block that starts exactly there is still opened. That is how
  // an empty last paragraph, or a selection ending just after a paragraph break, gets its \pard.
  for (QTextBlock block = m_doc.findBlock(from); block.isValid() && block.position() <= to; block = block.next()) {
    const int blockStart = block.position();
    const int separator = blockStart + block.length() - 1;
    // A range starting inside a paragraph does not take that paragraph's page break along.
    const bool wholeStart = from <= blockStart;
    bool pageBreak = wholeStart && block.blockFormat().pageBreakPolicy().testFlag(QTextFormat::PageBreak_AlwaysBefore);
    if (wholeStart && !firstBlock &&
        block.previous().blockFormat().pageBreakPolicy().testFlag(QTextFormat::PageBreak_AlwaysAfter))
      pageBreak = true;
    firstBlock = false;
    paragraph(block, pageBreak);

    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      // Clips the fragment to the range: one at 10 of length 5 with a range of 12 to 20 gives 12
      // to 15, which is mid(2, 3) of its text.
      const int start = std::max(from, frag.position());
      const int end = std::min(to, frag.position() + frag.length());
      if (start >= end) continue;
      const QTextCharFormat format = frag.charFormat();
      if (format.isImageFormat()) {
        // Neighbouring pictures of equal format share one fragment, with one position each.
        for (int i = start; i < end; ++i) picture(format.toImageFormat());
        continue;
      }
      switchTo(propsOf(format));
      text(frag.text().mid(start - frag.position(), end - start));
    }
    // The paragraph break lies inside the range. Otherwise no \par is written and the last
    // paragraph stays open, as insert() expects for text that joins an existing paragraph.
    if (separator < to) {
      // The paragraph mark carries the block's own format: an empty line keeps its height.
      switchTo(propsOf(block.charFormat()));
      word("par");
      newline();
    } else if (to >= separator) {
      // The end of the document: what is in force there formats its last paragraph mark.
      switchTo(propsOf(block.charFormat()));
    }
  }

  QByteArray head = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1";
  const double tabStop = m_doc.defaultTextOption().tabStopDistance();
  head += "\\deftab" + QByteArray::number(toTwips(tabStop > 0 ? tabStop : 48.0));
  head += "\r\n{\\fonttbl";
  for (int i = 0; i < m_fonts.size(); ++i)
    head += "{\\f" + QByteArray::number(i) + "\\fnil\\fcharset0 " + fontName(m_fonts[i]) + ";}";
  head += "}\r\n";
  if (!m_colors.isEmpty()) {
    // The empty entry before the first ';' is colour 0, the automatic one, which is why
    // colorIndex() counts from 1.
    head += "{\\colortbl ;";
    for (const QColor& c : m_colors)
      head += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
              QByteArray::number(c.blue()) + ';';
    head += "}\r\n";
  }
  const PageSetup page = pageSetup(m_doc);
  const std::pair<const char*, int> pageWords[] = {{"paperw", page.paperWidth}, {"paperh", page.paperHeight},
                                                   {"margl", page.marginLeft},  {"margr", page.marginRight},
                                                   {"margt", page.marginTop},   {"margb", page.marginBottom}};
  QByteArray pageHead;
  for (const auto& [name, value] : pageWords)
    if (value > 0) pageHead += QByteArray("\\") + name + QByteArray::number(value);
  if (!pageHead.isEmpty()) head += pageHead + "\r\n";
  return head + m_out + "}\r\n";
}

}  // namespace

// The last position is the final paragraph's own break, so that paragraph is written without \par
// and reading adds no empty one.
QByteArray write(const QTextDocument& doc) { return Writer(doc).write(0, doc.characterCount() - 1); }

QByteArray write(const QTextCursor& selection) {
  if (!selection.document()) return {};
  return Writer(*selection.document()).write(selection.selectionStart(), selection.selectionEnd());
}

QByteArray fromText(const QString& rtfText) {
  // Nearly always: every character is a byte.
  if (std::all_of(rtfText.begin(), rtfText.end(), [](QChar c) { return c.unicode() < 0x100; }))
    return rtfText.toLatin1();
  QByteArray out;
  out.reserve(rtfText.size());
  for (const QChar c : rtfText) {
    if (c.unicode() < 0x100) out += char(c.unicode());
    else out += "\\u" + QByteArray::number(c.unicode() > 0x7FFF ? int(c.unicode()) - 65536 : int(c.unicode())) + '?';
  }
  return out;
}

// Latin-1 gives each byte the character of the same number, so fromText() returns the same bytes.
QString toText(const QByteArray& rtf) { return QString::fromLatin1(rtf); }

}  // namespace rtf
