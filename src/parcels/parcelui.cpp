/*
 * Creates the labels, edit boxes, memos and buttons of the parcel windows. Each builder makes its
 * control a child of the given parent, so Qt deletes it with the window, and returns the pointer
 * for further setup. Coordinates reach Qt unchanged, in pixels; a caller holding twips converts
 * them with px() first.
 */
#include "parcels/parcelui.h"

#include "controls/TulnXPButton.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScreen>

namespace parcelui {

QLabel* label(QWidget* parent, const QString& text, int x, int y, int w, int h) {
  auto* l = new QLabel(text, parent);
  l->move(x, y);
  // Without both sizes the label takes the size of its text, as the captions of keyBoxes() do.
  if (w > 0 && h > 0) l->resize(w, h);
  else l->adjustSize();
  return l;
}

QLineEdit* edit(QWidget* parent, const QString& name, int x, int y, int w, int h, int maxLength, const QString& tip) {
  auto* e = new QLineEdit(parent);
  e->setObjectName(name);
  e->setGeometry(x, y, w, h);
  if (maxLength > 0) e->setMaxLength(maxLength);
  if (!tip.isEmpty()) e->setToolTip(tip);
  return e;
}

QPlainTextEdit* memo(QWidget* parent, const QString& name, int x, int y, int w, int h) {
  auto* e = new QPlainTextEdit(parent);
  e->setObjectName(name);
  e->setGeometry(x, y, w, h);
  e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  e->setTabChangesFocus(true);
  return e;
}

TulnXPButton* button(QWidget* parent, const QString& name, const QString& caption, const QString& tip, int x, int y,
                     int w, int h) {
  auto* b = new TulnXPButton(name, caption, parent);
  if (!tip.isEmpty()) b->setToolTipText(tip);
  b->setGeometry(x, y, w, h);
  return b;
}

void keyBoxes(QWidget* parent, int x, int y, const QString& caption) {
  struct Box {
    int offset, width, limit;
    const char* tip;
  } boxes[] = {{0, 54, 6, " Section"}, {56, 54, 6, " Block"}, {112, 44, 4, " Lot"}, {164, 40, 4, " Sublot 1"},
               {206, 40, 4, " Sublot 2"}};
  label(parent, caption, x, y - 16);
  label(parent, QStringLiteral("s1       s2"), x + 164, y - 16);
  // Box i is named Text1(i + 2), so the row runs from Text1(2) for Section to Text1(6) for Sublot
  // 2. keyBox() and the key conversions of mdb find the boxes by these names.
  for (int i = 0; i < 5; ++i)
    edit(parent, QStringLiteral("Text1(%1)").arg(i + 2), x + boxes[i].offset, y, boxes[i].width, 22, boxes[i].limit,
         QString::fromLatin1(boxes[i].tip));
}

// Null when the parent holds no box of that index.
QLineEdit* keyBox(QWidget* parent, int index) {
  return parent->findChild<QLineEdit*>(QStringLiteral("Text1(%1)").arg(index));
}

void setSizeCentred(QWidget* window, int width, int height) {
  window->setFixedSize(width, height);
  const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  // On a 1920 x 1080 area at 0,0 the centre is 959,539, so an 800 x 600 window goes to 559,239.
  window->move(area.center() - QPoint(width / 2, height / 2));
}

}  // namespace parcelui
