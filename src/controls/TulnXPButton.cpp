#include "controls/TulnXPButton.h"

#include <QEnterEvent>
#include <QIcon>
#include <QMouseEvent>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {
constexpr int kTwipsPerPixel = 15;
constexpr int kGap = 4;  // between picture and caption

int vbButton(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
  }
}

int vbShift(Qt::KeyboardModifiers m) {
  return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}
}  // namespace

TulnXPButton::TulnXPButton(QWidget* parent) : QPushButton(parent) { init(); }

TulnXPButton::TulnXPButton(const QString& name, const QString& caption, QWidget* parent) : QPushButton(parent) {
  init();
  setObjectName(name);
  setCaption(caption);
}

void TulnXPButton::init() {
  QFont f(QStringLiteral("Verdana"));
  f.setPointSizeF(8.25);
  setFont(f);
  setAttribute(Qt::WA_Hover, true);
  connect(this, &QPushButton::clicked, this, [this]() { emit Click(); });
}

void TulnXPButton::setCaption(const QString& caption) {
  setText(caption);
  update();
}

void TulnXPButton::setPictureNormal(const QPixmap& picture) {
  m_pictureNormal = picture;
  updateGeometry();
  update();
}

void TulnXPButton::setPictureOver(const QPixmap& picture) {
  m_pictureOver = picture;
  if (m_mouseIsOver) update();
}

void TulnXPButton::setPicturePosition(int position) {
  m_picturePosition = position;
  updateGeometry();
  update();
}

int TulnXPButton::Left() const { return x() * kTwipsPerPixel; }
int TulnXPButton::Top() const { return y() * kTwipsPerPixel; }
void TulnXPButton::setLeft(int twips) { move(qRound(twips / double(kTwipsPerPixel)), y()); }
void TulnXPButton::setTop(int twips) { move(x(), qRound(twips / double(kTwipsPerPixel))); }

QSize TulnXPButton::sizeHint() const {
  QSize s = QPushButton::sizeHint();
  if (!m_pictureNormal.isNull() && (m_picturePosition == 2 || m_picturePosition == 3))
    s.setHeight(s.height() + m_pictureNormal.height() / m_pictureNormal.devicePixelRatio() + kGap);
  return s;
}

void TulnXPButton::raiseMouse(bool down, QMouseEvent* event) {
  int button = vbButton(event->button());
  int shift = vbShift(event->modifiers());
  float x = float(event->position().x());
  float y = float(event->position().y());
  if (down) emit MouseDown(button, shift, x, y);
  else emit MouseUp(button, shift, x, y);
}

void TulnXPButton::mousePressEvent(QMouseEvent* event) {
  raiseMouse(true, event);
  QPushButton::mousePressEvent(event);  // only the left button presses the button
}

void TulnXPButton::mouseReleaseEvent(QMouseEvent* event) {
  raiseMouse(false, event);
  QPushButton::mouseReleaseEvent(event);
}

void TulnXPButton::enterEvent(QEnterEvent* event) {
  m_mouseIsOver = true;
  if (!m_pictureOver.isNull()) update();
  QPushButton::enterEvent(event);
}

void TulnXPButton::leaveEvent(QEvent* event) {
  m_mouseIsOver = false;
  if (!m_pictureOver.isNull()) update();
  QPushButton::leaveEvent(event);
}

void TulnXPButton::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionButton opt;
  initStyleOption(&opt);
  const QString caption = opt.text;
  opt.text.clear();
  opt.icon = QIcon();
  p.drawControl(QStyle::CE_PushButtonBevel, opt);

  QRect area = style()->subElementRect(QStyle::SE_PushButtonContents, &opt, this);
  if (isDown() || isChecked()) area.translate(1, 1);

  QPixmap picture = (m_mouseIsOver && !m_pictureOver.isNull()) ? m_pictureOver : m_pictureNormal;
  if (!picture.isNull() && !isEnabled()) picture = QIcon(picture).pixmap(picture.size(), QIcon::Disabled);
  const QSize pic = picture.isNull() ? QSize() : picture.size() / picture.devicePixelRatio();

  const int flags = Qt::TextShowMnemonic | Qt::AlignCenter |
                    (style()->styleHint(QStyle::SH_UnderlineShortcut, &opt, this) ? 0 : Qt::TextHideMnemonic);
  const QSize text = caption.isEmpty() ? QSize() : fontMetrics().size(Qt::TextShowMnemonic, caption);

  QRect textRect = area;
  QPoint picAt;
  if (!picture.isNull()) {
    const int gap = caption.isEmpty() ? 0 : kGap;
    switch (m_picturePosition) {
      case 1: {  // right of the caption
        const int w = text.width() + gap + pic.width();
        const int left = area.left() + (area.width() - w) / 2;
        textRect = QRect(left, area.top(), text.width(), area.height());
        picAt = QPoint(left + text.width() + gap, area.top() + (area.height() - pic.height()) / 2);
        break;
      }
      case 2:
      case 3: {  // above or below it
        const int h = text.height() + gap + pic.height();
        const int top = area.top() + (area.height() - h) / 2;
        const int picTop = m_picturePosition == 2 ? top : top + text.height() + gap;
        const int textTop = m_picturePosition == 2 ? top + pic.height() + gap : top;
        picAt = QPoint(area.left() + (area.width() - pic.width()) / 2, picTop);
        textRect = QRect(area.left(), textTop, area.width(), text.height());
        break;
      }
      case 4:  // behind it
        picAt = QPoint(area.left() + (area.width() - pic.width()) / 2, area.top() + (area.height() - pic.height()) / 2);
        break;
      default: {  // left of the caption
        const int w = pic.width() + gap + text.width();
        const int left = area.left() + (area.width() - w) / 2;
        picAt = QPoint(left, area.top() + (area.height() - pic.height()) / 2);
        textRect = QRect(left + pic.width() + gap, area.top(), text.width(), area.height());
        break;
      }
    }
    p.drawPixmap(picAt, picture);
  }
  if (!caption.isEmpty())
    style()->drawItemText(&p, textRect, flags, opt.palette, isEnabled(), caption, QPalette::ButtonText);

  if (hasFocus()) {
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = rect().adjusted(4, 4, -4, -4);
    p.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
  }
}
