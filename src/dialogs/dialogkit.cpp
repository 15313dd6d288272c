/*
 * Holds what the dialogs share: helpers that create and place controls from measures in twips,
 * lookups of boxes by object name, window centring, drawn pictures, and the AnswerDialog base. The
 * creating helpers turn twips into pixels with px() and, apart from the short label() form, set
 * object names, by which keyBox() and passBox() later find the boxes. AnswerDialog reports its
 * result through the shared dialogAnswer, which callers read after the dialog has closed.
 */
#include "dialogs/dialogkit.h"

#include "controls/TulnXPButton.h"
#include "common/mainfrm.h"

#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextLayout>

namespace dialogkit {

void place(QWidget* widget, int left, int top, int width, int height) {
  widget->setGeometry(px(left), px(top), px(width), px(height));
}

void fixClientSize(QWidget* window, int width, int height) {
  // Changing the flags hides a window that is already visible, so this belongs before the first
  // show.
  window->setWindowFlags((window->windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);
  window->setFixedSize(px(width), px(height));
}

// Finds where the character at `index` stands, in the coordinates of the label's parent, by laying
// out the text again with the label's font, width and wrapping. The layout starts at the label's
// top left corner, which matches the alignment label() sets. The result has the height of the line
// but no width.
QRect textPlace(const QLabel* label, int index) {
  QTextLayout layout(label->text(), label->font());
  QTextOption option;
  option.setWrapMode(label->wordWrap() ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  layout.setTextOption(option);
  layout.beginLayout();
  qreal y = 0;
  // Lines are stacked by hand: each is placed at the sum of the heights before it. createLine()
  // works only between beginLayout() and endLayout().
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(label->width());
    line.setPosition(QPointF(0, y));
    y += line.height();
  }
  layout.endLayout();
  const QTextLine line = layout.lineForTextPosition(qBound(0, index, int(label->text().size())));
  if (!line.isValid()) return QRect(label->pos(), QSize(0, 0));
  return QRect(label->x() + qRound(line.cursorToX(index)), label->y() + qRound(line.y()), 0, qRound(line.height()));
}

QFont formFont() {
  QFont f(QStringLiteral("Liberation Sans"));
  f.setPointSizeF(8.25);
  return f;
}

QLabel* label(QWidget* parent, const char* name, const QString& text, int left, int top, int width, int height) {
  auto* l = new QLabel(text, parent);
  l->setObjectName(QString::fromLatin1(name));
  // Keeps Qt from guessing at rich text, so that markup characters in a caption appear as written.
  l->setTextFormat(Qt::PlainText);
  l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  place(l, left, top, width, height);
  return l;
}

// The short form sets no object name, so a lookup by name does not find such a label. Unless both
// width and height are positive, the label takes the size of its text.
QLabel* label(QWidget* parent, const QString& text, int left, int top, int width, int height) {
  auto* l = new QLabel(text, parent);
  l->move(px(left), px(top));
  if (width > 0 && height > 0) l->resize(px(width), px(height));
  else l->adjustSize();
  return l;
}

QLineEdit* textBox(QWidget* parent, const char* name, const QString& toolTip, int left, int top, int width, int height,
                   int maxLength) {
  auto* t = new QLineEdit(parent);
  t->setObjectName(QString::fromLatin1(name));
  t->setToolTip(toolTip);
  // A limit of 0 or less leaves the line edit's own default in place.
  if (maxLength > 0) t->setMaxLength(maxLength);
  place(t, left, top, width, height);
  return t;
}

QPlainTextEdit* memo(QWidget* parent, const char* name, int left, int top, int width, int height) {
  auto* e = new QPlainTextEdit(parent);
  e->setObjectName(QString::fromLatin1(name));
  e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Tab moves on to the next control instead of entering a tab character.
  e->setTabChangesFocus(true);
  place(e, left, top, width, height);
  return e;
}

TulnXPButton* button(QWidget* parent, const char* name, const QString& caption, int left, int top, int width,
                     int height) {
  auto* b = new TulnXPButton(QString::fromLatin1(name), caption, parent);
  place(b, left, top, width, height);
  return b;
}

TulnXPButton* button(QWidget* parent, const char* name, const QString& caption, const QString& toolTip, int left,
                     int top, int width, int height) {
  TulnXPButton* b = button(parent, name, caption, left, top, width, height);
  if (!toolTip.isEmpty()) b->setToolTipText(toolTip);
  return b;
}

// Creates the row of five boxes for section, block, lot and two sublots. `left` and `top` are the
// corner of the first box; the captions stand 240 twips above it.
void keyBoxes(QWidget* parent, int left, int top, const QString& caption) {
  struct Box {
    int offset, width, limit;
    const char* tip;
  } boxes[] = {{0, 810, 6, " Section"},
               {840, 810, 6, " Block"},
               {1680, 660, 4, " Lot"},
               {2460, 600, 4, " Sublot 1"},
               {3090, 600, 4, " Sublot 2"}};
  label(parent, caption, left, top - 240);
  label(parent, QStringLiteral("s1       s2"), left + 2460, top - 240);
  for (int i = 0; i < 5; ++i) {
    // The names run from "Text1(2)" to "Text1(6)", the numbers keyBox() expects: the lot, third in
    // the row, is keyBox(parent, 4). The byte array must outlive the call, as constData() only
    // points into it.
    const QByteArray name = QStringLiteral("Text1(%1)").arg(i + 2).toLatin1();
    textBox(parent, name.constData(), QString::fromLatin1(boxes[i].tip), left + boxes[i].offset, top, boxes[i].width,
            330, boxes[i].limit);
  }
}

QLineEdit* keyBox(QWidget* parent, int index) {
  // Searches nested children too, and gives null when there is no such box.
  return parent->findChild<QLineEdit*>(QStringLiteral("Text1(%1)").arg(index));
}

void centreFixed(QWidget* window, int width, int height) {
  // The size comes first, because centreOn() works from the window's current width and height.
  window->setFixedSize(px(width), px(height));
  centreOn(window, nullptr);
}

void centreOn(QWidget* window, const QWidget* owner) {
  QRect area;
  // A visible owner is preferred, then the window's own screen, then the primary one. Without any
  // screen the window stays where it is.
  if (owner && owner->isVisible()) area = owner->frameGeometry();
  else if (const QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen())
    area = screen->availableGeometry();
  else return;
  // For an area 1000 pixels wide starting at 0 the centre is 499, so a window 400 wide is moved to
  // 299.
  window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
}

QLineEdit* passBox(QWidget* window, const char* name) {
  // A null window is allowed and gives null, so callers need to test only the box.
  return window ? window->findChild<QLineEdit*>(QString::fromLatin1(name)) : nullptr;
}

// Draws the picture in code at the wanted pixel size, so no image files are needed and the shapes
// stay sharp at other sizes.
QPixmap picture(Picture which, int size) {
  QPixmap pm(size, size);
  // A new pixmap has undefined content; the fill also lets the dialog's background show around the
  // shapes.
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  // At a size of 96 each grid unit covers 2 pixels, pen widths included.
  p.scale(size / 48.0, size / 48.0);  // drawn on a 48 x 48 grid
  switch (which) {
    case Picture::Delete: {  // a waste bin with a red cross
      p.setPen(QPen(QColor(60, 60, 60), 2));
      p.setBrush(QColor(200, 205, 215));
      p.drawRoundedRect(QRectF(12, 14, 24, 28), 3, 3);
      p.drawRect(QRectF(9, 9, 30, 5));
      p.drawRect(QRectF(20, 5, 8, 4));
      for (int x : {18, 24, 30}) p.drawLine(x, 19, x, 37);
      p.setPen(QPen(QColor(200, 0, 0), 5, Qt::SolidLine, Qt::RoundCap));
      p.drawLine(28, 28, 42, 42);
      p.drawLine(42, 28, 28, 42);
      break;
    }
    case Picture::Update: {  // two arrows in a circle
      p.setPen(QPen(QColor(0, 110, 40), 5, Qt::SolidLine, Qt::RoundCap));
      // drawArc() counts in sixteenths of a degree. The arcs run from 30 to 180 and from 210 to
      // 360 degrees, and the arrowheads sit at the two gaps of 30 degrees.
      p.drawArc(QRectF(8, 8, 32, 32), 30 * 16, 150 * 16);
      p.drawArc(QRectF(8, 8, 32, 32), 210 * 16, 150 * 16);
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(0, 110, 40));
      p.drawPolygon(QPolygonF({QPointF(31, 4), QPointF(43, 14), QPointF(29, 18)}));
      p.drawPolygon(QPolygonF({QPointF(17, 44), QPointF(5, 34), QPointF(19, 30)}));
      break;
    }
    case Picture::Logo: {  // a parcel map: lots on a block, one highlighted
      p.setPen(QPen(QColor(20, 50, 110), 2));
      p.setBrush(QColor(235, 242, 250));
      p.drawRoundedRect(QRectF(3, 3, 42, 42), 4, 4);
      p.setPen(QPen(QColor(90, 120, 170), 1));
      for (int i = 1; i < 3; ++i) {
        // Lines at 17 and 31 cut the 42-unit square into three strips of 14 each way. The
        // highlighted lot, from 18 to 30, fits inside the middle cell.
        p.drawLine(QPointF(3 + i * 14, 3), QPointF(3 + i * 14, 45));
        p.drawLine(QPointF(3, 3 + i * 14), QPointF(45, 3 + i * 14));
      }
      p.setPen(Qt::NoPen);
      p.setBrush(QColor(230, 140, 30));
      p.drawRect(QRectF(18, 18, 12, 12));
      p.setPen(QPen(QColor(20, 50, 110), 1));
      QFont f(QStringLiteral("Liberation Sans"));
      f.setBold(true);
      // Pixel size is measured in grid units here, so the letters scale with the picture.
      f.setPixelSize(11);
      p.setFont(f);
      p.drawText(QRectF(17, 17, 14, 14), Qt::AlignCenter, QStringLiteral("PB"));
      break;
    }
    case Picture::Database: {  // a database cylinder
      p.setPen(QPen(QColor(40, 60, 110), 2));
      p.setBrush(QColor(120, 160, 220));
      QPainterPath body;
      body.moveTo(8, 12);
      body.lineTo(8, 36);
      // Unlike drawArc(), arcTo() takes whole degrees: from the left end at 180 it sweeps through
      // the bottom to the right end. The path stays open at the top, where the ellipse drawn next
      // covers the edge.
      body.arcTo(QRectF(8, 30, 32, 12), 180, 180);
      body.lineTo(40, 12);
      p.drawPath(body);
      p.setBrush(QColor(170, 200, 240));
      p.drawEllipse(QRectF(8, 6, 32, 12));
      p.setBrush(Qt::NoBrush);
      p.drawArc(QRectF(8, 14, 32, 12), 180 * 16, 180 * 16);
      p.drawArc(QRectF(8, 22, 32, 12), 180 * 16, 180 * 16);
      break;
    }
    case Picture::Credits: {  // a ribbon
      p.setPen(QPen(QColor(120, 80, 0), 2));
      p.setBrush(QColor(240, 190, 40));
      p.drawEllipse(QRectF(10, 4, 28, 28));
      p.setBrush(QColor(200, 40, 40));
      p.drawPolygon(QPolygonF({QPointF(16, 28), QPointF(12, 44), QPointF(19, 40), QPointF(23, 46), QPointF(24, 31)}));
      p.drawPolygon(QPolygonF({QPointF(32, 28), QPointF(36, 44), QPointF(29, 40), QPointF(25, 46), QPointF(24, 31)}));
      p.setBrush(QColor(240, 190, 40));
      // Drawn again over the tails, whose upper ends reach into the disc.
      p.drawEllipse(QRectF(10, 4, 28, 28));
      p.setPen(QPen(QColor(120, 80, 0), 2));
      p.drawEllipse(QRectF(16, 10, 16, 16));
      break;
    }
  }
  return pm;
}

}  // namespace dialogkit

AnswerDialog::AnswerDialog(QWidget* parent) : QDialog(parent) {}

void AnswerDialog::answer(bool value) {
  m_answered = true;
  // Stored before accept(), which ends exec() and lets the caller go on to read it.
  dialogAnswer = value;
  accept();
}

// Escape and the window's close button end up here. Without an answer from a button they count as
// True, the same as "No" or "Cancel".
void AnswerDialog::reject() {
  if (!m_answered) dialogAnswer = true;
  QDialog::reject();
}
