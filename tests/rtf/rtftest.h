/*
 * Turns a QTextDocument into plain text that two documents can be compared by, and makes inputs
 * for the reader. The description walks the blocks in order, takes each run's properties from the
 * character format and each picture's size and pixel hash from the document's resources, and gives
 * lengths in twips. Tests search it for literal pieces such as "[Arial,12pt,u1,fg#0000ff]", so a
 * change of order or spelling here breaks them. The input side goes from pixels to an encoded
 * file, and from there to a bare bitmap or a hex \pict group.
 */
#pragma once
// Helpers of the rich-text tests: a canonical description of a document (what a
// reader sees of it: paragraphs, their formats, runs and pictures), fixtures, and
// small pictures made on the spot.

#include "platform/rtf/rtf.h"
#include "support/support.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextImageFormat>
#include <QUrl>

#include <cmath>
#include <ostream>

// Test failures show text as text.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace rtftest {

// At 96 pixels to the inch and 1440 twips to the inch a pixel is 15 twips: 24 px gives 360.
// Rounding hides small floating-point differences between two reads.
inline int twips(double px) { return int(std::lround(px * 15)); }

// A run without a family of its own shows in the document's default font.
inline QString charProps(const QTextCharFormat& f, const QTextDocument& doc) {
  QStringList p;
  QString family;
  if (f.hasProperty(QTextFormat::FontFamilies) || f.hasProperty(QTextFormat::FontFamily))
    family = f.font().families().value(0);
  p << (family.isEmpty() ? doc.defaultFont().family() : family);
  const double points = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : doc.defaultFont().pointSizeF();
  p << QString::number(points) + "pt";
  // Weights above Medium count as bold, so DemiBold and Bold give the same "b".
  if (f.fontWeight() > QFont::Medium) p << "b";
  if (f.fontItalic()) p << "i";
  if (f.underlineStyle() != QTextCharFormat::NoUnderline) p << "u" + QString::number(f.underlineStyle());
  if (f.fontStrikeOut()) p << "s";
  if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript) p << "sup";
  if (f.verticalAlignment() == QTextCharFormat::AlignSubScript) p << "sub";
  if (f.hasProperty(QTextFormat::ForegroundBrush)) p << "fg" + f.foreground().color().name();
  if (f.hasProperty(QTextFormat::BackgroundBrush)) p << "bg" + f.background().color().name();
  return p.join(',');
}

inline QString pictureOf(const QTextDocument& doc, const QTextImageFormat& f) {
  const QImage image = doc.resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
  // Bringing the pixels to one format first lets an RGB32 and an ARGB32 copy of the same picture
  // hash alike. Rows of 32-bit pixels have no padding, so no stray bytes enter the hash.
  const QImage rgb = image.convertToFormat(QImage::Format_ARGB32);
  const QByteArray hash =
      QCryptographicHash::hash(QByteArrayView(reinterpret_cast<const char*>(rgb.constBits()), rgb.sizeInBytes()),
                               QCryptographicHash::Sha1);
  return QStringLiteral("<pict %1x%2 shown %3x%4 twips %5>")
      .arg(image.width())
      .arg(image.height())
      .arg(twips(f.width()))
      .arg(twips(f.height()))
      .arg(QString::fromLatin1(hash.toHex().left(10)));
}

// One line per paragraph: its format, then its runs as [props]text.
inline QString describe(const QTextDocument& doc) {
  QStringList lines;
  for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
    const QTextBlockFormat f = b.blockFormat();
    QString line = QStringLiteral("align=%1 li=%2 ri=%3 fi=%4 sb=%5 sa=%6")
                       .arg(int(f.alignment() & Qt::AlignHorizontal_Mask))
                       .arg(twips(f.leftMargin()))
                       .arg(twips(f.rightMargin()))
                       .arg(twips(f.textIndent()))
                       .arg(twips(f.topMargin()))
                       .arg(twips(f.bottomMargin()));
    if (f.lineHeightType() != QTextBlockFormat::SingleHeight)
      line += QStringLiteral(" line=%1:%2").arg(f.lineHeightType()).arg(f.lineHeight());
    for (const auto& tab : f.tabPositions()) line += QStringLiteral(" tab%1@%2").arg(tab.type).arg(twips(tab.position));
    if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore) line += " PAGE";
    // The paragraph mark has a format of its own; for an empty paragraph it is the only character
    // format to compare.
    line += " mark[" + charProps(b.charFormat(), doc) + "] |";
    for (auto it = b.begin(); !it.atEnd(); ++it) {
      const QTextFragment frag = it.fragment();
      if (frag.charFormat().isImageFormat()) {
        // Equal image formats side by side merge into one fragment, with one object character per
        // picture, so the length gives the number of pictures.
        for (int i = 0; i < frag.length(); ++i) line += pictureOf(doc, frag.charFormat().toImageFormat());
      } else {
        line += "[" + charProps(frag.charFormat(), doc) + "]" + frag.text();
      }
    }
    lines << line;
  }
  return lines.join('\n');
}

inline QByteArray fixture(const QString& name) {
  QFile f(testsupport::sourceFolder() + "/tests/rtf/fixtures/" + name);
  // A file that can't be opened gives an empty array, which callers have to check for if an empty
  // document would pass their test.
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

// A picture with some detail in it, so that a wrong decode shows.
inline QImage testImage(int w, int h, QImage::Format format = QImage::Format_RGB32) {
  QImage image(w, h, format);
  // Each channel follows a different mix of x and y, so swapped axes or channels show: pixel (1,
  // 2) is (37, 118, 39).
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) image.setPixelColor(x, y, QColor((x * 37) % 256, (y * 59) % 256, ((x + y) * 13) % 256));
  return image;
}

inline QByteArray encode(const QImage& image, const char* format, int quality = -1) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format, quality);
  return bytes;
}

// A BMP file without its 14-byte file header: a device-independent bitmap.
inline QByteArray dib(const QImage& image) { return encode(image, "BMP").mid(14); }

// The kind comes without its backslash, the extra control words with theirs. The line break ends
// the last control word; without it, PNG data starting with 89 would read as \pngblip89.
inline QByteArray pictGroup(const QByteArray& kind, const QByteArray& data, const QByteArray& extra = {}) {
  return "{\\pict\\" + kind + extra + "\r\n" + data.toHex() + "}";
}

}  // namespace rtftest
