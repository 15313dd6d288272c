#pragma once
// What the document tests share.

#include "documents/RichTextBox.h"
#include "support/support.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace doctest {
// The header of a 24-bit BMP of `width` x `height` pixels with no pixels after it:
// what a reader sees of a huge or cut-off picture.
inline QByteArray bmpHeader(int width, int height) {
  QByteArray b("BM");
  const auto put32 = [&b](quint32 v) {
    for (int i = 0; i < 4; ++i) b.append(char((v >> (8 * i)) & 0xFF));
  };
  const auto put16 = [&b](quint16 v) {
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
  };
  put32(54 + quint32(width) * 3 * quint32(height));
  put32(0);
  put32(54);
  put32(40);
  put32(quint32(width));
  put32(quint32(height));
  put16(1);
  put16(24);
  for (int i = 0; i < 6; ++i) put32(0);
  return b;
}

// The text of a box holding `text` after `fill` ran on it.
inline QString filled(const QString& text, const std::function<void(RichTextBox*)>& fill) {
  RichTextBox box;
  box.setText(text);
  fill(&box);
  return box.text();
}
}  // namespace doctest
