#pragma once
// What the document tests share.

#include "documents/RichTextBox.h"
#include "support/support.h"

#include <QString>
#include <functional>
#include <ostream>

inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace doctest {
// The text of a box holding `text` after `fill` ran on it.
inline QString filled(const QString& text, const std::function<void(RichTextBox*)>& fill) {
  RichTextBox box;
  box.setText(text);
  fill(&box);
  return box.text();
}
}  // namespace doctest
