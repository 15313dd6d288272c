#pragma once
// Small builders shared by the parcel windows: controls placed in twips (15 twips to
// the pixel) under the names the other windows look them up by.

#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QWidget;
class TulnXPButton;

namespace parcelui {

constexpr int px(int twips) { return twips / 15; }

QLabel* label(QWidget* parent, const QString& text, int x, int y, int w = 0, int h = 0);
QLineEdit* edit(QWidget* parent, const QString& name, int x, int y, int w, int h, int maxLength = 0,
                const QString& tip = QString());
QPlainTextEdit* memo(QWidget* parent, const QString& name, int x, int y, int w, int h);
TulnXPButton* button(QWidget* parent, const QString& name, const QString& caption, const QString& tip, int x, int y,
                     int w, int h);
// The five key boxes Text1(2) .. Text1(6) in a row, with their tips and limits, and the
// two captions above them.
void keyBoxes(QWidget* parent, int x, int y, const QString& caption = QStringLiteral("Section   Block       Lot"));
QLineEdit* keyBox(QWidget* parent, int index);
// Gives the window a fixed client size and puts it in the middle of its screen.
void setSizeCentred(QWidget* window, int width, int height);

}  // namespace parcelui
