#pragma once
// Windows code pages for the bytes of an RTF document (\'hh and 8-bit text).

#include <QString>

#include <map>
#include <memory>

namespace rtf::detail {

// The code page that a font's \fcharset stands for; 0 when the charset adds nothing
// to the document's own code page.
int codePageOfCharset(int charset);

// The character that byte `b` of a symbol font (\fcharset2) stands for where list
// bullets use it, or 0 when the byte reads as Windows-1252.
char16_t symbolFontChar(const QString& family, unsigned char b);

// The Windows-1252 byte of `c`, or -1 when 1252 has none.
int windows1252Byte(QChar c);

// Decodes bytes of one code page. Windows-1252 is built in; the others go through
// iconv, one converter per code page, kept for the life of the decoder. An unknown
// code page reads as 1252. Bytes that do not decode become U+FFFD.
class Decoder {
 public:
  Decoder();
  ~Decoder();
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  void append(int codePage, const char* bytes, qsizetype n, QString& out);
  // True when every byte of `codePage` is one character of its own, whatever comes
  // before or after it (false for the double-byte code pages).
  bool singleByte(int codePage);

 private:
  struct Converter;
  Converter* converter(int codePage);
  std::map<int, std::unique_ptr<Converter>> m_converters;
};

}  // namespace rtf::detail
