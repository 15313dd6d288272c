/*
 * Decodes the pictures of an RTF document within size limits, keeps them as resources of a
 * QTextDocument and hands their bytes back for writing. decodePicture makes the image; addPicture
 * stores it, or addUnshownPicture stores a crossed grey box in its place, and both return the
 * format to insert. An image and its source bytes are filed under two URLs with the same hash,
 * which is how encodedPicture gets from a format back to the original bytes. Format properties
 * mark the pictures that could not be shown.
 */
#include "platform/rtf/pictures.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextImageFormat>
#include <QUrl>
#include <QtEndian>
#include <algorithm>
#include <limits>

namespace rtf::detail {

namespace {

// The two URLs of a picture differ only in this prefix, so one is made from the other by swapping
// it. Keep both lower case: QUrl lowers a scheme, and encodedPicture compares the name as text.
const QString kImageScheme = QStringLiteral("rtfpict:");
const QString kSourceScheme = QStringLiteral("rtfsrc:");
// The presence of this property, not its value, marks a format as a placeholder.
constexpr int kUnshownKindProperty = QTextFormat::UserProperty + 0x7247;
constexpr int kOriginalWordProperty = QTextFormat::UserProperty + 0x7248;
constexpr int kOriginalSizeProperty = QTextFormat::UserProperty + 0x7249;

// Goes by the leading signature bytes; data too short to hold one is Unknown, as is a bare bitmap,
// which has no signature.
PictureKind sniff(const QByteArray& data) {
  if (data.startsWith("\x89PNG\r\n\x1a\n")) return PictureKind::Png;
  if (data.startsWith("\xff\xd8\xff")) return PictureKind::Jpeg;
  return PictureKind::Unknown;
}

// Qt refuses by default to allocate more than 128 MB for one picture (about 33.5
// megapixels at four bytes each), which would drop pictures our own limits accept: the
// allocation limit follows ours.
void allowPixels(qint64 pixels) {
  // Rounds up to whole megabytes: 40,000,000 pixels take 160,000,000 bytes, about 152.6 MB, so
  // 153.
  const qint64 megabytes = (pixels * 4 + (1 << 20) - 1) >> 20;
  // The limit is shared by the whole process, so it is only ever raised; 0 means no limit and is
  // left alone.
  if (QImageReader::allocationLimit() != 0 && QImageReader::allocationLimit() < megabytes)
    QImageReader::setAllocationLimit(int(std::min<qint64>(megabytes, std::numeric_limits<int>::max())));
}

// A reader that cannot tell the size reports an invalid one, which is refused here. The product is
// taken in 64 bits so that large sides cannot overflow it.
bool withinLimits(QSize size, const Limits& limits) {
  return size.isValid() && size.width() <= limits.maxPictureSide && size.height() <= limits.maxPictureSide &&
         qint64(size.width()) * size.height() <= limits.maxPicturePixels;
}

QImage readImage(const QByteArray& data, const char* format, const Limits& limits) {
  QBuffer buffer;
  buffer.setData(data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  reader.setAutoTransform(false);
  // The header tells the size; a picture that claims more than we allow is never
  // allocated.
  if (!withinLimits(reader.size(), limits)) return {};
  allowPixels(qint64(reader.size().width()) * reader.size().height());
  QImage image;
  if (!reader.read(&image)) return {};
  return image;
}

// A device-independent bitmap is a BMP file without its 14-byte file header; the
// header's offset to the pixels follows from the info header and the palette.
QImage readDib(const QByteArray& dib, const Limits& limits) {
  // Enough for every field read from a 12-byte header; the longer header's fields are covered by
  // the check of headerSize against the data.
  if (dib.size() < 16) return {};
  const auto* p = reinterpret_cast<const uchar*>(dib.constData());
  const quint32 headerSize = qFromLittleEndian<quint32>(p);
  if (headerSize < 12 || headerSize > quint32(dib.size())) return {};
  quint32 paletteBytes = 0;
  if (headerSize == 12) {  // OS/2 core header: 3-byte palette entries
    const quint16 bits = qFromLittleEndian<quint16>(p + 10);
    // A core header has no colour count, so the palette is full: 8 bits give 3 << 8 = 768 bytes.
    if (bits <= 8) paletteBytes = 3u << bits;
  } else {
    if (headerSize < 40) return {};
    const quint16 bits = qFromLittleEndian<quint16>(p + 14);
    const quint32 compression = qFromLittleEndian<quint32>(p + 16);
    quint32 used = qFromLittleEndian<quint32>(p + 32);
    if (bits > 32) return {};
    // A count of 0 means a full palette, 256 entries at 8 bits.
    if (used == 0 && bits <= 8) used = 1u << bits;
    if (used > 256 && bits <= 8) return {};
    // Also keeps used * 4 well inside 32 bits.
    if (used > 65536) return {};
    paletteBytes = used * 4;
    // Only the 40-byte header has its masks after it; longer headers hold them inside and already
    // count them in headerSize.
    if (headerSize == 40 && (compression == 3 || compression == 6))  // bit-field masks
      paletteBytes += compression == 3 ? 12 : 16;
  }
  // For an 8-bit bitmap with a 40-byte header and a full palette this is 14 + 40 + 1024 = 1078.
  const quint64 offset = 14ull + headerSize + paletteBytes;
  if (offset > quint64(dib.size()) + 14) return {};
  QByteArray file;
  file.reserve(dib.size() + 14);
  uchar head[14] = {'B', 'M'};
  qToLittleEndian<quint32>(quint32(dib.size() + 14), head + 2);
  qToLittleEndian<quint32>(quint32(offset), head + 10);
  file.append(reinterpret_cast<const char*>(head), 14);
  file.append(dib);
  return readImage(file, "BMP", limits);
}

}  // namespace

// A null image means the picture cannot be shown, whatever the reason. A declared kind is taken at
// its word; the bytes are looked at only when it is Unknown.
QImage decodePicture(const QByteArray& data, PictureKind kind, const Limits& limits) {
  if (data.isEmpty() || data.size() > limits.maxPictureBytes) return {};
  if (kind == PictureKind::Unknown) kind = sniff(data);
  switch (kind) {
    case PictureKind::Png: return readImage(data, "PNG", limits);
    case PictureKind::Jpeg: return readImage(data, "JPEG", limits);
    case PictureKind::Dib: return readDib(data, limits);
    default: return {};
  }
}

// The name is a hash of the content, so adding the same picture again replaces its resource with
// an equal one instead of storing a second copy.
QTextImageFormat addPicture(QTextDocument* doc, const QImage& image, const QByteArray& encoded, PictureKind kind,
                            QSizeF displaySize) {
  QCryptographicHash hash(QCryptographicHash::Sha1);
  if (!encoded.isEmpty()) {
    hash.addData(encoded);
  } else {
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(image.constBits()), image.sizeInBytes()));
    // Pixels alone are not enough: a white 20x10 image and a white 10x20 one have the same bytes.
    hash.addData(QByteArray::number(image.width()) + 'x' + QByteArray::number(image.height()) + 'f' +
                 QByteArray::number(int(image.format())));
  }
  const QString id = QString::fromLatin1(hash.result().toHex());
  const QUrl imageUrl(kImageScheme + id);
  doc->addResource(QTextDocument::ImageResource, imageUrl, image);
  if (!encoded.isEmpty() && (kind == PictureKind::Png || kind == PictureKind::Jpeg))
    doc->addResource(QTextDocument::UserResource, QUrl(kSourceScheme + id), encoded);

  // isEmpty() is true when either side is zero or less, so half a size also falls back to the
  // pixel size.
  if (displaySize.isEmpty()) displaySize = QSizeF(image.size());
  QTextImageFormat format;
  format.setName(imageUrl.toString());
  // Both dimensions are set so that laying out the document never decodes a picture.
  format.setWidth(displaySize.width());
  format.setHeight(displaySize.height());
  return format;
}

QTextImageFormat addUnshownPicture(QTextDocument* doc, const QByteArray& encoded, PictureKind kind, QSizeF displaySize,
                                   const OriginalKind& original) {
  if (displaySize.isEmpty()) displaySize = QSizeF(96, 96);
  // Only the placeholder's pixels are clamped; the format keeps the size asked for. A display size
  // of 1000x4 gives a 480x8 image shown at 1000x4.
  const QSize size(std::clamp(int(displaySize.width()), 8, 480), std::clamp(int(displaySize.height()), 8, 480));
  QImage placeholder(size, QImage::Format_RGB32);
  placeholder.fill(QColor(235, 235, 235));
  QPainter painter(&placeholder);
  painter.setPen(QPen(QColor(150, 150, 150), 1));
  // A one-pixel outline covers one pixel more than the rectangle's width and height, so it is
  // shrunk to keep the right and bottom edges inside.
  painter.drawRect(placeholder.rect().adjusted(0, 0, -1, -1));
  painter.drawLine(0, 0, size.width() - 1, size.height() - 1);
  painter.drawLine(size.width() - 1, 0, 0, size.height() - 1);
  painter.end();
  QTextImageFormat format = addPicture(doc, placeholder, encoded, kind, displaySize);
  format.setProperty(kUnshownKindProperty, int(kind));
  // The bytes do not say what they are, so the control word and the picture's own dimensions go
  // along for writing it again.
  if (kind == PictureKind::Unsupported) {
    format.setProperty(kOriginalWordProperty, original.word);
    format.setProperty(kOriginalSizeProperty, QSize(original.picw, original.pich));
  }
  // The bytes of a bitmap or of a kind not drawn are kept too (addPicture keeps only
  // those of PNG and JPEG, which it writes back whenever they are shown).
  if (kind == PictureKind::Dib || kind == PictureKind::Unsupported)
    doc->addResource(QTextDocument::UserResource, QUrl(kSourceScheme + format.name().mid(kImageScheme.size())),
                     encoded);
  return format;
}

// Gives the source bytes where they were kept, otherwise the image encoded as PNG. The result
// stays empty when the format has no name or its resource yields no image.
EncodedPicture encodedPicture(const QTextDocument& doc, const QTextImageFormat& format) {
  EncodedPicture out;
  const QString name = format.name();
  if (name.isEmpty()) return out;
  const QVariant resource = doc.resource(QTextDocument::ImageResource, QUrl(name));
  QImage image;
  if (resource.userType() == QMetaType::QImage) image = resource.value<QImage>();
  else if (resource.userType() == QMetaType::QPixmap) image = resource.value<QPixmap>().toImage();
  else if (resource.userType() == QMetaType::QByteArray) image.loadFromData(resource.toByteArray());
  if (image.isNull()) return out;
  out.pixels = image.size();

  // Images put in the document under other names have no source entry and go straight to the PNG
  // step.
  if (name.startsWith(kImageScheme)) {
    const QVariant source =
        doc.resource(QTextDocument::UserResource, QUrl(kSourceScheme + name.mid(kImageScheme.size())));
    if (source.userType() == QMetaType::QByteArray) {
      out.bytes = source.toByteArray();
      out.kind = sniff(out.bytes);
      // A picture that could not be shown goes back as it came, whatever its bytes.
      if (format.hasProperty(kUnshownKindProperty)) {
        out.kind = PictureKind(format.intProperty(kUnshownKindProperty));
        if (out.kind == PictureKind::Unsupported) {
          out.original.word = format.property(kOriginalWordProperty).toByteArray();
          const QSize size = format.property(kOriginalSizeProperty).toSize();
          out.original.picw = size.width();
          out.original.pich = size.height();
          // Without its word an unsupported picture cannot be labelled, so nothing is returned
          // rather than a PNG of the placeholder.
          if (out.original.word.isEmpty()) return {};
        }
        return out;
      }
      if (out.kind == PictureKind::Png || out.kind == PictureKind::Jpeg) return out;
    }
  }
  QBuffer buffer(&out.bytes);
  buffer.open(QIODevice::WriteOnly);
  // Source bytes that were neither PNG nor JPEG may still be here and must not mix with the new
  // PNG.
  out.bytes.clear();
  image.save(&buffer, "PNG");
  out.kind = PictureKind::Png;
  return out;
}

}  // namespace rtf::detail

namespace rtf {

// With no encoded bytes the name comes from the pixels and no source is kept, so encodedPicture
// will write it as PNG.
bool insertPicture(QTextCursor& cursor, const QImage& image, QSizeF displaySize) {
  if (image.isNull() || !cursor.document()) return false;
  const QTextImageFormat format =
      detail::addPicture(cursor.document(), image, {}, detail::PictureKind::Unknown, displaySize);
  cursor.insertImage(format);
  return true;
}

// Accepts whatever format QImageReader recognises, but only PNG and JPEG bytes are kept; others
// are written later as PNG. On false the document is unchanged, and empty data fails at the size
// check.
bool insertPicture(QTextCursor& cursor, const QByteArray& encoded, QSizeF displaySize, const Limits& limits) {
  if (!cursor.document() || encoded.size() > limits.maxPictureBytes) return false;
  QBuffer buffer;
  buffer.setData(encoded);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  if (!detail::withinLimits(reader.size(), limits)) return false;
  detail::allowPixels(qint64(reader.size().width()) * reader.size().height());
  QImage image;
  if (!reader.read(&image)) return false;
  const QTextImageFormat format =
      detail::addPicture(cursor.document(), image, encoded, detail::sniff(encoded), displaySize);
  cursor.insertImage(format);
  return true;
}

}  // namespace rtf
