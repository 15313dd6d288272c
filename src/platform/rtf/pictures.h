#pragma once
// Pictures in a document: each is an image resource of the document named after its
// content, plus (for PNG and JPEG) its encoded bytes under a second name, so that
// writing the document back keeps the file as it came.

#include "platform/rtf/rtf.h"

#include <QByteArray>
#include <QImage>
#include <QString>

class QTextDocument;
class QTextImageFormat;

namespace rtf::detail {

enum class PictureKind { Unknown, Png, Jpeg, Dib, Unsupported };

// Decodes a picture; a null image when it is damaged or larger than `limits` allow.
QImage decodePicture(const QByteArray& data, PictureKind kind, const Limits& limits);

// Adds the picture to the document's resources and returns the format that shows it
// at `displaySize` (pixels; empty: the image's own size).
QTextImageFormat addPicture(QTextDocument* doc, const QImage& image, const QByteArray& encoded, PictureKind kind,
                            QSizeF displaySize);

// What stands in the document for a PNG, JPEG or bitmap picture that cannot be shown (damaged,
// or larger than the limits): a drawn placeholder at the picture's size, which keeps the
// picture's own bytes so that writing the document gives the picture back unchanged.
// A kind the program does not draw at all keeps the control word that named it and the
// picture's own \\picw and \\pich, to be written back as they were.
struct OriginalKind {
  QByteArray word;  // "wmetafile8"; empty for PNG, JPEG and bitmaps
  int picw = 0, pich = 0;
};
QTextImageFormat addUnshownPicture(QTextDocument* doc, const QByteArray& encoded, PictureKind kind, QSizeF displaySize,
                                   const OriginalKind& original = {});

struct EncodedPicture {
  QByteArray bytes;
  PictureKind kind = PictureKind::Png;  // Png or Jpeg; Dib or Unsupported for one kept as it came
  QSize pixels;
  OriginalKind original;  // for Unsupported
};
// The picture a format shows, encoded for writing; empty bytes when there is none.
EncodedPicture encodedPicture(const QTextDocument& doc, const QTextImageFormat& format);

}  // namespace rtf::detail
