/*
 * Draws a push button in numbered styles and colour schemes and raises its own click, mouse, key
 * and hover signals. Setters and events change a field, let SetColors work out the palette and
 * LayoutCaption place caption and picture, then reach PaintButton, which renders into m_surface;
 * paintEvent copies that image to the screen. Layout works from m_width and m_height, which
 * resizeSteps sets, so nothing is painted while the height is zero. m_refreshOn and m_painting
 * hold painting back while several fields change or a paint is under way. Mouse clicks arrive
 * through the base class's clicked() and end in clickRule.
 */
#include "controls/TulnXPButton.h"

#include <QApplication>
#include <QCursor>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QShortcutEvent>
#include <QTimer>
#include <cmath>
#include <cstdlib>

namespace {
constexpr int kTwipsPerPixel = 15;
constexpr int kGap = 4;  // between picture and caption in the size hint
// The high bit marks a system colour number rather than a plain colour. TranslateColor takes the
// low 16 bits as the row of its table: 0x0F is 15, the button face, and 0x12 is 18, the button
// text.
constexpr quint32 kSystemButtonFace = 0x8000000F;
constexpr quint32 kSystemButtonText = 0x80000012;

int vbButton(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
  }
}

// Left and right held together give 1 | 2 = 3. mouseMoveEvent relies on this: a value below 2
// means that neither right nor middle is held.
int vbButtons(Qt::MouseButtons held) {
  return (held & Qt::LeftButton ? 1 : 0) | (held & Qt::RightButton ? 2 : 0) | (held & Qt::MiddleButton ? 4 : 0);
}

int vbShift(Qt::KeyboardModifiers m) {
  return (m & Qt::ShiftModifier ? 1 : 0) | (m & Qt::ControlModifier ? 2 : 0) | (m & Qt::AltModifier ? 4 : 0);
}

// The key codes handlers expect (the classic virtual-key numbers).
int vbKeyCode(const QKeyEvent* e) {
  // Qt numbers letters, digits and space by their upper-case character codes, which are also the
  // virtual-key numbers, so those pass unchanged. The function keys run on from 112: F5 is 112 + 4
  // = 116.
  const int k = e->key();
  if ((k >= Qt::Key_A && k <= Qt::Key_Z) || (k >= Qt::Key_0 && k <= Qt::Key_9) || k == Qt::Key_Space) return k;
  if (k >= Qt::Key_F1 && k <= Qt::Key_F24) return 112 + (k - Qt::Key_F1);
  switch (k) {
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 9;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 13;
    case Qt::Key_Shift: return 16;
    case Qt::Key_Control: return 17;
    case Qt::Key_Alt: return 18;
    case Qt::Key_Pause: return 19;
    case Qt::Key_CapsLock: return 20;
    case Qt::Key_Escape: return 27;
    case Qt::Key_PageUp: return 33;
    case Qt::Key_PageDown: return 34;
    case Qt::Key_End: return 35;
    case Qt::Key_Home: return 36;
    case Qt::Key_Left: return 37;
    case Qt::Key_Up: return 38;
    case Qt::Key_Right: return 39;
    case Qt::Key_Down: return 40;
    case Qt::Key_Insert: return 45;
    case Qt::Key_Delete: return 46;
    default: return k & 0xFFFF;
  }
}

// Colours are 0xBBGGRR with red in the lowest byte, while QRgb has red above green and blue. So
// 0x733C00 is red 0, green 0x3C and blue 0x73, a dark blue.
QRgb rgbOf(quint32 c) { return qRgb(int(c & 0xFF), int((c >> 8) & 0xFF), int((c >> 16) & 0xFF)); }
quint32 colorRef(QRgb c) { return quint32(qRed(c)) | quint32(qGreen(c)) << 8 | quint32(qBlue(c)) << 16; }
quint32 colorRef(const QColor& c) { return colorRef(c.rgb()); }

// Rows and single values are rounded halves-to-even, as the stored looks were computed.
int roundEven(double v) { return int(std::nearbyint(v)); }

// Keys are looked up in lower case, so the bag must hold them that way, as ReadProperties builds
// it. An entry with an invalid value counts as missing.
QVariant bagValue(const QHash<QString, QVariant>& bag, const char* key, const QVariant& missing) {
  const auto it = bag.constFind(QString::fromLatin1(key).toLower());
  return it == bag.constEnd() || !it->isValid() ? missing : *it;
}

Qt::CursorShape cursorFor(int pointer) {
  switch (pointer) {
    case 2: return Qt::CrossCursor;
    case 3: return Qt::IBeamCursor;
    case 5:
    case 15: return Qt::SizeAllCursor;
    case 6: return Qt::SizeBDiagCursor;
    case 7: return Qt::SizeVerCursor;
    case 8: return Qt::SizeFDiagCursor;
    case 9: return Qt::SizeHorCursor;
    case 10: return Qt::UpArrowCursor;
    case 11: return Qt::WaitCursor;
    case 12: return Qt::ForbiddenCursor;
    case 13: return Qt::BusyCursor;
    case 14: return Qt::WhatsThisCursor;
    default: return Qt::ArrowCursor;
  }
}
}  // namespace

// ---------------------------------------------------------------------------------
// Life cycle

TulnXPButton::TulnXPButton(QWidget* parent) : QPushButton(parent) { init(); }

TulnXPButton::TulnXPButton(const QString& name, const QString& caption, QWidget* parent) : QPushButton(parent) {
  init();
  setObjectName(name);
  setCaption(caption);
}

TulnXPButton::~TulnXPButton() { m_refreshOn = false; }

void TulnXPButton::init() {
  m_refreshOn = true;
  m_overTimer = new QTimer(this);
  m_overTimer->setInterval(3);
  connect(m_overTimer, &QTimer::timeout, this, &TulnXPButton::overTimerTick);
  // Without tracking, move events come only while a button is held, and the hover look, which
  // needs a move with no button down, would not start.
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent, true);

  // A newly placed button.
  QFont f = font();
  f.setFamily(QStringLiteral("Verdana"));
  f.setPointSizeF(8.25);
  setFont(f);
  // The first pass fills m_pal so that m_foreColor can start from its caption colour; the second
  // works the palette out again with that value, which SetColors reads in scheme 2.
  SetColors();
  m_foreColor = m_pal.TextColor;
  SetColors();
  LayoutCaption();
  m_hand = true;

  // Mouse clicks and click() both end in the base's clicked(). A mouse release keeps the button
  // that mousePressEvent recorded; the other ways set 1, because m_lastButton may still hold 2
  // from an earlier right press and clickRule would then ignore them.
  connect(this, &QAbstractButton::clicked, this, [this] {
    // Outside a mouse release this is an access key, the default button or click().
    if (!m_inMouseRelease) m_lastButton = 1;
    clickRule();
  });
}

void TulnXPButton::showEvent(QShowEvent* event) {
  QPushButton::showEvent(event);
  if (m_buttonType == 11) CaptureBackground();
  m_refreshOn = true;
  SetColors();
  repaint0();
}

void TulnXPButton::hideEvent(QHideEvent* event) {
  QPushButton::hideEvent(event);
  // A spontaneous hide comes from the window system, such as minimising, and leaves painting on. A
  // hide by the program turns it off until showEvent or Refresh turns it on again.
  if (!event->spontaneous()) m_refreshOn = false;
}

void TulnXPButton::resizeEvent(QResizeEvent* event) {
  QPushButton::resizeEvent(event);
  // CaptureBackground shrinks the button to no height and back; the stored size and layout must
  // not follow those two resizes.
  if (!m_capturing) resizeSteps();
}

// The steps depend on each other in this order: layout and mask read m_width and m_height, and the
// paint reads what they leave. setButtonType runs it as well, since insets and mask depend on the
// style.
void TulnXPButton::resizeSteps() {
  m_width = width();
  m_height = height();
  // GdiRect holds left, top, right and bottom. At 75 by 25 pixels style 2 gets {4, 4, 71, 21};
  // style 14 gets {5, 5, 70, 20} and is then moved by one to {6, 6, 71, 21}.
  const int inset = m_buttonType >= 7 && m_buttonType <= 13 ? 3 : m_buttonType == 14 ? 5 : 4;
  m_focusRect = {inset, inset, m_width - inset, m_height - inset};
  if (m_buttonType == 14) m_focusRect = m_focusRect.moved(1, 1);
  LayoutCaption();
  BuildRegion();
  if (m_height != 0) repaint0();
}

void TulnXPButton::changeEvent(QEvent* event) {
  QPushButton::changeEvent(event);
  switch (event->type()) {
    case QEvent::EnabledChange:
      repaint0();
      emit PropertyChanged(QStringLiteral("ENAB"));
      break;
    case QEvent::FontChange: fontChanged(); break;
    case QEvent::PaletteChange:
      if (m_colorScheme != 2) {
        SetColors();
        PaintButton(m_lastState, true);
      }
      break;
    default: break;
  }
}

// setFont sends the font change at once, so this also runs in the middle of drawStyleUp when style
// 14 makes its caption bold: the caption is measured again there, while m_painting and m_refreshOn
// keep PaintButton from starting a second time.
void TulnXPButton::fontChanged() {
  LayoutCaption();
  repaint0();
}

// The access key goes straight to clickRule, without the animated press of the base class and
// without clicked(), so Click is raised once. An ambiguous key is left to the base class, which
// moves the focus instead of clicking.
bool TulnXPButton::event(QEvent* event) {
  if (event->type() == QEvent::Shortcut && isEnabled()) {
    auto* se = static_cast<QShortcutEvent*>(event);
    if (!se->isAmbiguous()) {
      m_lastButton = 1;
      clickRule();
      return true;
    }
  }
  return QPushButton::event(event);
}

void TulnXPButton::paintEvent(QPaintEvent*) {
  // Callers may also set the text or the default flag through the button's base.
  if (text() != m_keyedCaption) {
    // m_keyedCaption is the caption SetAccessKey last read, so a difference means that setText was
    // called directly. SetAccessKey stores the new one, and the next paint event does not come
    // back here.
    SetAccessKey();
    LayoutCaption();
    repaint0();
  } else if (m_paintedDefault != isDefault()) {
    // PaintButton records the new default flag and then calls update(), so the paint event it asks
    // for finds nothing changed and the cycle ends.
    PaintButton(m_lastState, true);
  }
  QPainter p(this);
  if (!m_surface.isNull()) p.drawImage(0, 0, m_surface);
}

// The base class asks this for presses and releases, so a press on a cut corner or outside the
// ellipse does not count. Until BuildRegion has run, the region is empty and the full rectangle is
// used.
bool TulnXPButton::hitButton(const QPoint& pos) const {
  return m_region.isEmpty() ? rect().contains(pos) : m_region.contains(pos);
}

// A picture above or below the caption needs height of its own: one 64 pixels high at a device
// ratio of 2 adds 32 + 4 = 36. In other positions nothing is added here.
QSize TulnXPButton::sizeHint() const {
  QSize s = QPushButton::sizeHint();
  if (!m_pictureNormal.isNull() && (m_picturePosition == 2 || m_picturePosition == 3))
    s.setHeight(s.height() + m_pictureNormal.height() / m_pictureNormal.devicePixelRatio() + kGap);
  return s;
}

// ---------------------------------------------------------------------------------
// Properties

void TulnXPButton::setColourProperty(quint32& slot, quint32 ole, const char* key) {
  slot = ole;
  SetColors();
  PaintButton(m_lastState, true);
  emit PropertyChanged(QString::fromLatin1(key));
}

// For flags that the paint reads directly. One that changes colours needs SetColors as well, as in
// setSoftBevel: ShiftColor halves its amounts for soft bevels, and m_pal holds the results.
void TulnXPButton::setFlag(bool& slot, bool on, const char* key) {
  slot = on;
  PaintButton(m_lastState, true);
  emit PropertyChanged(QString::fromLatin1(key));
}

// Without a designer the button always runs in user mode, so BackColor and ForeColor
// leave their hover twins alone.
void TulnXPButton::setBackColor(quint32 ole) { setColourProperty(m_backColor, ole, "BCOL"); }
void TulnXPButton::setBackOver(quint32 ole) { setColourProperty(m_backOver, ole, "BCOLO"); }
void TulnXPButton::setForeColor(quint32 ole) { setColourProperty(m_foreColor, ole, "FCOL"); }
void TulnXPButton::setForeOver(quint32 ole) { setColourProperty(m_foreOver, ole, "FCOLO"); }
void TulnXPButton::setMaskColor(quint32 ole) { setColourProperty(m_maskColor, ole, "MCOL"); }
void TulnXPButton::setSoftBevel(bool on) {
  m_softBevel = on;
  SetColors();
  PaintButton(m_lastState, true);
  emit PropertyChanged(QStringLiteral("SOFT"));
}

void TulnXPButton::setButtonType(int style) {
  m_buttonType = style;
  if (style == 11 && m_refreshOn) CaptureBackground();
  SetColors();  // the base colour's blue channel depends on the style
  resizeSteps();
  emit PropertyChanged(QStringLiteral("BTYPE"));
}

void TulnXPButton::setCaption(const QString& caption) {
  setText(caption);
  // setText gives the button Qt's own mnemonic shortcut, so SetAccessKey has to follow it to put
  // its choice in place. The layout precedes the repaint because the paint uses the stored
  // rectangles.
  SetAccessKey();
  LayoutCaption();
  repaint0();
  emit PropertyChanged(QStringLiteral("TX"));
}

void TulnXPButton::editFont(const std::function<void(QFont&)>& change) {
  QFont f = font();
  change(f);
  setFont(f);  // the font change lays the caption out again and repaints
}

void TulnXPButton::setFontBold(bool on) {
  editFont([on](QFont& f) { f.setBold(on); });
}
void TulnXPButton::setFontItalic(bool on) {
  editFont([on](QFont& f) { f.setItalic(on); });
}
void TulnXPButton::setFontUnderline(bool on) {
  editFont([on](QFont& f) { f.setUnderline(on); });
}
void TulnXPButton::setFontSize(int points) {
  editFont([points](QFont& f) { f.setPointSize(points); });
}

// 8.25 points read back as 8, and a half goes to the even number, so 8.5 is 8 and 9.5 is 10. A
// font sized in pixels has no point size and gives -1.
int TulnXPButton::FontSize() const { return roundEven(font().pointSizeF()); }

void TulnXPButton::setFontName(const QString& name) {
  editFont([&name](QFont& f) { f.setFamily(name); });
}

void TulnXPButton::setColorScheme(int scheme) {
  m_colorScheme = scheme;
  SetColors();
  repaint0();
  emit PropertyChanged(QStringLiteral("COLTYPE"));
}

void TulnXPButton::setShowFocusRect(bool on) { setFlag(m_showFocusRect, on, "FOCUSR"); }

void TulnXPButton::setMousePointer(int pointer) {
  m_mousePointer = pointer;
  // 0 drops the button's own cursor, so that of the parent shows again. 99 needs an icon; until
  // setMouseIcon brings one, cursorFor gives the arrow, so the two can be set in either order.
  if (pointer == 0) unsetCursor();
  else if (pointer == 99 && !m_mouseIcon.isNull()) setCursor(QCursor(m_mouseIcon));
  else setCursor(cursorFor(pointer));
  emit PropertyChanged(QStringLiteral("MPTR"));
}

void TulnXPButton::setMouseIcon(const QPixmap& icon) {
  m_mouseIcon = icon;
  if (m_mousePointer == 99 && !icon.isNull()) setCursor(QCursor(icon));
  emit PropertyChanged(QStringLiteral("MICON"));
}

void TulnXPButton::setPictureNormal(const QPixmap& picture) {
  m_pictureNormal = picture;
  // LayoutCaption reserves room by the size found here, so measuring comes first; updateGeometry
  // then tells layouts that sizeHint may have changed.
  MeasurePicture();
  LayoutCaption();
  updateGeometry();
  PaintButton(m_lastState, true);
  emit PropertyChanged(QStringLiteral("PICN"));
}

void TulnXPButton::setPictureOver(const QPixmap& picture) {
  m_pictureOver = picture;
  if (m_mouseIsOver) PaintButton(m_lastState, true);
  emit PropertyChanged(QStringLiteral("PICO"));
}

void TulnXPButton::setPicturePosition(int position) {
  m_picturePosition = position;
  emit PropertyChanged(QStringLiteral("PICPOS"));
  LayoutCaption();
  updateGeometry();
  PaintButton(m_lastState, true);
}

void TulnXPButton::setPictureFlag(bool& slot, bool on, const char* key) {
  slot = on;
  if (!m_pictureNormal.isNull()) PaintButton(m_lastState, true);
  emit PropertyChanged(QString::fromLatin1(key));
}

void TulnXPButton::setUseMaskColor(bool on) { setPictureFlag(m_useMaskColor, on, "UMCOL"); }
void TulnXPButton::setUseGreyscale(bool on) { setPictureFlag(m_useGreyscale, on, "NGREY"); }

void TulnXPButton::setSpecialEffect(int effect) {
  m_specialEffect = effect;
  PaintButton(m_lastState, true);
  emit PropertyChanged(QStringLiteral("FX"));
}

void TulnXPButton::setCheckBoxBehaviour(bool on) { setFlag(m_checkBoxBehaviour, on, "CHECK"); }

void TulnXPButton::setValue(bool on) {
  // The value is kept even without check-box behaviour, but PaintButton turns it into the pressed
  // look only when m_checkBoxBehaviour is on.
  m_value = on;
  if (m_checkBoxBehaviour) repaint0();
  emit PropertyChanged(QStringLiteral("VALUE"));
}

// The index counts from 1: 3 takes images.at(2) from the ListImages property of the window's
// object named IMG. With an index below 1 or past the end, or no such object, the index is stored
// and announced but the picture stays.
void TulnXPButton::setImageIndex(int index) {
  m_imageIndex = index;
  emit PropertyChanged(QStringLiteral("ImageIndex"));
  if (index < 1) return;
  QObject* list = window()->findChild<QObject*>(QStringLiteral("IMG"));
  const QVariantList images = list ? list->property("ListImages").toList() : QVariantList();
  if (index > images.size()) return;  // no such picture: the button keeps its own
  m_pictureNormal = images.at(index - 1).value<QPixmap>();
  MeasurePicture();
  LayoutCaption();
  PaintButton(m_lastState, true);
  emit PropertyChanged(QStringLiteral("PICN"));
}

int TulnXPButton::Left() const { return x() * kTwipsPerPixel; }
int TulnXPButton::Top() const { return y() * kTwipsPerPixel; }
// Dividing as double lets qRound go to the nearest pixel: 100 twips are 6.67 pixels, so the button
// goes to 7 and Left() then gives 105.
void TulnXPButton::setLeft(int twips) { move(qRound(twips / double(kTwipsPerPixel)), y()); }
void TulnXPButton::setTop(int twips) { move(x(), qRound(twips / double(kTwipsPerPixel))); }

void TulnXPButton::Refresh() {
  if (m_buttonType == 11) CaptureBackground();
  SetColors();
  LayoutCaption();
  m_refreshOn = true;
  PaintButton(m_lastState, true);
}

// ---------------------------------------------------------------------------------
// Property bag

void TulnXPButton::ReadProperties(const QVariantMap& stored) {
  QHash<QString, QVariant> bag;
  // Lower-case keys make the lookup independent of how the stored names were written. Of two keys
  // that differ only in case, the later one in the map's order wins.
  for (auto it = stored.constBegin(); it != stored.constEnd(); ++it) bag.insert(it.key().toLower(), it.value());
  auto colour = [&](const char* key, quint32 missing) {
    // Going through 64 bits keeps the high bit of system colours whether they were stored signed
    // or not: 2147483663 and -2147483633 both come out as 0x8000000F.
    return quint32(bagValue(bag, key, qlonglong(missing)).toLongLong());
  };
  // setFont and setEnabled below send change events that would paint a half-read button. The
  // earlier setting is kept so that a hidden button still does not paint afterwards.
  const bool refresh = m_refreshOn;
  m_refreshOn = false;  // one paint at the end
  m_buttonType = bagValue(bag, "BTYPE", 2).toInt();
  setText(bagValue(bag, "TX", QString()).toString());
  const bool enabled = bagValue(bag, "ENAB", true).toBool();
  setFont(bagValue(bag, "FONT", font()).value<QFont>());
  m_colorScheme = bagValue(bag, "COLTYPE", 1).toInt();
  m_showFocusRect = bagValue(bag, "FOCUSR", true).toBool();
  m_backColor = colour("BCOL", kSystemButtonFace);
  // A missing hover colour falls back to the normal one, so the back and caption colours must be
  // read before their hover twins.
  m_backOver = colour("BCOLO", m_backColor);
  m_foreColor = colour("FCOL", kSystemButtonText);
  m_foreOver = colour("FCOLO", m_foreColor);
  m_maskColor = colour("MCOL", 0xC0C0C0);
  m_mouseIcon = bagValue(bag, "MICON", QPixmap()).value<QPixmap>();
  // Comes after MICON, because pointer 99 sets the cursor from the icon at once.
  setMousePointer(bagValue(bag, "MPTR", 0).toInt());
  m_pictureNormal = bagValue(bag, "PICN", QPixmap()).value<QPixmap>();
  m_pictureOver = bagValue(bag, "PICH", QPixmap()).value<QPixmap>();
  m_useMaskColor = bagValue(bag, "UMCOL", true).toBool();
  m_softBevel = bagValue(bag, "SOFT", false).toBool();
  m_picturePosition = bagValue(bag, "PICPOS", 0).toInt();
  m_useGreyscale = bagValue(bag, "NGREY", false).toBool();
  m_specialEffect = bagValue(bag, "FX", 0).toInt();
  m_checkBoxBehaviour = bagValue(bag, "CHECK", false).toBool();
  m_value = bagValue(bag, "VALUE", false).toBool();
  setEnabled(enabled);
  MeasurePicture();
  LayoutCaption();
  SetAccessKey();
  m_imageIndex = bagValue(bag, "ImageIndex", 0).toInt();
  m_hand = false;
  m_refreshOn = refresh;
  // The window lays the button out and shows it after loading; one already laid out
  // takes its new look at once.
  SetColors();
  if (m_height > 0) resizeSteps();
}

// Entries keep this fixed order. Null pictures and an image index of 0 are left out, because
// ReadProperties gives the same values when they are missing. Colours go out as 64-bit numbers, so
// 0x8000000F stays positive.
QList<QPair<QString, QVariant>> TulnXPButton::WriteProperties() const {
  QList<QPair<QString, QVariant>> bag;
  auto put = [&](const char* key, const QVariant& v) { bag.append({QString::fromLatin1(key), v}); };
  put("BTYPE", m_buttonType);
  put("TX", text());
  put("ENAB", isEnabled());
  put("FONT", font());
  put("COLTYPE", m_colorScheme);
  put("FOCUSR", m_showFocusRect);
  put("BCOL", qlonglong(m_backColor));
  put("BCOLO", qlonglong(m_backOver));
  put("FCOL", qlonglong(m_foreColor));
  put("FCOLO", qlonglong(m_foreOver));
  put("MCOL", qlonglong(m_maskColor));
  put("MPTR", m_mousePointer);
  if (!m_mouseIcon.isNull()) put("MICON", m_mouseIcon);
  if (!m_pictureNormal.isNull()) put("PICN", m_pictureNormal);
  if (!m_pictureOver.isNull()) put("PICH", m_pictureOver);
  put("UMCOL", m_useMaskColor);
  put("SOFT", m_softBevel);
  put("PICPOS", m_picturePosition);
  put("NGREY", m_useGreyscale);
  put("FX", m_specialEffect);
  put("HAND", m_hand);
  put("CHECK", m_checkBoxBehaviour);
  put("VALUE", m_value);
  if (m_imageIndex != 0) put("ImageIndex", m_imageIndex);
  return bag;
}

// ---------------------------------------------------------------------------------
// Input

void TulnXPButton::raiseMouse(void (TulnXPButton::*signal)(int&, int&, float&, float&), int& button,
                              QMouseEvent* event) {
  // Handlers get references, so a directly connected one can change the button, and the press and
  // release events go on with the changed number. What it does to shift, x or y is dropped. The
  // position is in pixels within the button.
  int shift = vbShift(event->modifiers());
  float x = float(event->position().x());
  float y = float(event->position().y());
  emit(this->*signal)(button, shift, x, y);
}

void TulnXPButton::mousePressEvent(QMouseEvent* event) {
  int button = vbButton(event->button());
  raiseMouse(&TulnXPButton::MouseDown, button, event);
  // The button as the MouseDown handler left it. A handler that sets it to 2 stops both the
  // pressed look here and the click later, since clickRule asks for 1.
  m_lastButton = button & 0xFF;
  if (m_lastButton != 2) PaintButton(2, false);
  QPushButton::mousePressEvent(event);  // only the left button can end in a click
}

void TulnXPButton::mouseReleaseEvent(QMouseEvent* event) {
  int button = vbButton(event->button());
  raiseMouse(&TulnXPButton::MouseUp, button, event);
  if (button != 2) PaintButton(0, false);
  m_inMouseRelease = true;
  QPushButton::mouseReleaseEvent(event);
  m_inMouseRelease = false;
}

void TulnXPButton::mouseDoubleClickEvent(QMouseEvent* event) {
  // Other buttons count as another press. For the left one the base class is left out: it does not
  // learn of this press, so the release that follows raises no clicked().
  if (event->button() != Qt::LeftButton) {
    mousePressEvent(event);
    return;
  }
  // The second press of a double-click looks pressed again; its release raises MouseUp
  // but, as with any double-click, no second Click.
  if (m_lastButton != 1) return;
  int button = 1, shift = 0;
  float x = 0, y = 0;
  emit MouseDown(button, shift, x, y);
  m_lastButton = 1;
  PaintButton(2, false);
}

void TulnXPButton::mouseMoveEvent(QMouseEvent* event) {
  int button = vbButtons(event->buttons());
  raiseMouse(&TulnXPButton::MouseMove, button, event);
  if (button < 2) {
    const bool over = IsMouseOver();
    // First move onto the button: the timer starts watching for the pointer to leave, and
    // MouseOver is raised once, since later moves find m_mouseIsOver set.
    if (over && button == 0 && !m_mouseIsOver) {
      m_overTimer->start();
      m_mouseIsOver = true;
      repaint0();
      emit MouseOver();
      return;
    }
    if (over && button == 1) {
      // With the left button held, the flag is set for this one paint so that the pressed look
      // uses the hover colours, then cleared. The first move after the release therefore takes the
      // branch above and raises MouseOver again.
      m_mouseIsOver = true;
      PaintButton(2, false);
      m_mouseIsOver = false;
    } else if (!over) {
      PaintButton(0, false);
    }
  }
  QPushButton::mouseMoveEvent(event);
}

// The window under the cursor must be this button itself: a window covering it, or a
// cut corner of its shape, counts as outside.
bool TulnXPButton::IsMouseOver() const { return QApplication::widgetAt(QCursor::pos()) == this; }

void TulnXPButton::overTimerTick() {
  // The timer looks up the cursor itself, so leaving is noticed even when no move event arrives,
  // for instance when another window covers the button. The flag is cleared before the repaint so
  // that the normal look is drawn.
  if (IsMouseOver()) return;
  m_overTimer->stop();
  m_mouseIsOver = false;
  repaint0();
  emit MouseOut();
}

void TulnXPButton::clickRule() {
  // The clicked() signal and the access key both pass here and need the left button's number and
  // an enabled button. The value changes before the paint so that the look shows it, and repaint()
  // puts it on the screen before a Click handler that may take long.
  if (m_lastButton != 1 || !isEnabled()) return;
  if (m_checkBoxBehaviour) m_value = !m_value;
  repaint0();
  repaint();
  emit Click();
}

void TulnXPButton::keyPressEvent(QKeyEvent* event) {
  // Kept to see whether the KeyDown handler changed the code. Keys without a case of their own go
  // to the base class only when unchanged, so a handler can keep one from it by setting the code
  // to 0.
  const int original = vbKeyCode(event);
  int code = original;
  int shift = vbShift(event->modifiers());
  emit KeyDown(code, shift);
  m_lastKeyDown = code & 0xFF;
  switch (code) {
    // Space is not passed on, since the base class would press and click by itself;
    // keyReleaseEvent finishes the click.
    case 32: PaintButton(2, false); break;
    case 37:
    case 38: focusNextPrevChild(false); break;
    case 39:
    case 40: focusNextPrevChild(true); break;
    default:
      // Enter on a dialog's button and everything the window handles itself.
      if (code == original && code != 0) QPushButton::keyPressEvent(event);
      break;
  }
  const QString typed = event->text();
  if (!typed.isEmpty() && typed.at(0).unicode() < 256 && typed.at(0).unicode() != 0) {
    int ascii = typed.at(0).unicode();
    emit KeyPress(ascii);
  }
}

void TulnXPButton::keyReleaseEvent(QKeyEvent* event) {
  if (event->isAutoRepeat()) return;  // a held key clicks once, when it is let go
  int code = vbKeyCode(event);
  int shift = vbShift(event->modifiers());
  emit KeyUp(code, shift);
  // The click needs both codes to be 32 after the handlers have seen them, so changing either one
  // stops it. In check-box use, a value switched on keeps state 2, which PaintButton skips as
  // unchanged; switched off, state 0 differs and the up look is drawn.
  if (m_lastKeyDown == 32 && code == 32) {
    if (m_checkBoxBehaviour) m_value = !m_value;
    PaintButton(0, false);
    repaint();
    emit Click();
  } else if (code != 32) {
    QPushButton::keyReleaseEvent(event);
  }
}

void TulnXPButton::focusInEvent(QFocusEvent* event) {
  QPushButton::focusInEvent(event);
  m_hasFocus = true;
  // Forced, because neither state nor caption has changed and PaintButton would otherwise return
  // without drawing the focus marks.
  PaintButton(m_lastState, true);
}

void TulnXPButton::focusOutEvent(QFocusEvent* event) {
  QPushButton::focusOutEvent(event);
  m_hasFocus = false;
  PaintButton(m_lastState, true);
}

void TulnXPButton::SetAccessKey() {
  // The key is the character after a single ampersand; two together stand for a plain one. In
  // "Save && &Close" the first ampersand, at 5, is doubled, so the search goes on from 7, finds
  // the one at 8, and the key is c, set as Alt+C.
  m_accessKey.clear();
  const QString c = text();
  m_keyedCaption = c;
  auto keyAfter = [&](qsizetype amp) -> QString {
    if (amp < 0 || amp + 1 >= c.size() || c.at(amp + 1) == QLatin1Char('&')) return {};
    return c.at(amp + 1).toLower();
  };
  if (c.size() >= 2) {
    const qsizetype first = c.indexOf(QLatin1Char('&'));
    if (first >= 0 && first + 1 < c.size()) {
      if (c.at(first + 1) != QLatin1Char('&')) m_accessKey = keyAfter(first);
      else m_accessKey = keyAfter(c.indexOf(QLatin1Char('&'), first + 2));
    }
  }
  // An empty sequence also removes the mnemonic that setText may have set.
  if (m_accessKey.isEmpty()) setShortcut(QKeySequence());
  else setShortcut(QKeySequence(QKeyCombination(Qt::AltModifier, Qt::Key(m_accessKey.at(0).toUpper().unicode()))));
}

// ---------------------------------------------------------------------------------
// Colours

quint32 TulnXPButton::ShiftColor(quint32 colour, int amount, bool proportionalBlue) const {
  // Soft bevels halve the step, rounding towards zero: 31 becomes 15.
  if (m_softBevel) amount /= 2;
  int blue = int((colour / 65536) % 256), green = int((colour / 256) % 256), red = int(colour % 256);
  // Proportional blue scales its step by blue / 192: with an amount of 48, a blue of 96 goes to 96
  // + 24 = 120 instead of 144, and a blue of 0 stays 0.
  blue = proportionalBlue ? blue + (blue * amount) / 192 : blue + amount;
  green += amount;
  red += amount;
  // A positive amount can only run past 255 and a negative one only below 0, so one limit each is
  // enough. Without it a channel would spill into its neighbour when they are put together.
  if (amount > 0) {
    blue = std::min(blue, 255), green = std::min(green, 255), red = std::min(red, 255);
  } else if (amount < 0) {
    blue = std::max(blue, 0), green = std::max(green, 0), red = std::max(red, 0);
  }
  return quint32(red) + 256u * quint32(green) + 65536u * quint32(blue);
}

quint32 TulnXPButton::LightenColor(quint32 colour, int alpha) {
  // Moves each channel towards white by alpha / 255. With 176, a channel of 0 gives 176, 128 gives
  // 39 + 176 = 215 and 255 stays 255.
  auto channel = [&](int c) { return std::min(c * (255 - alpha) / 255 + alpha, 255); };
  return quint32(channel(int(colour & 0xFF))) | quint32(channel(int((colour >> 8) & 0xFF))) << 8 |
         quint32(channel(int((colour >> 16) & 0xFF))) << 16;
}

// System colour numbers stand for the roles of the palette the button draws with.
quint32 TulnXPButton::TranslateColor(quint32 ole, const QPalette& pal) {
  if (!(ole & 0x80000000u)) return ole & 0xFFFFFF;
  struct Role {
    QPalette::ColorGroup group;
    QPalette::ColorRole role;
  };
  static const Role roles[] = {
      {QPalette::Active, QPalette::Mid},              // 0 scroll bar
      {QPalette::Active, QPalette::Window},           // 1 desktop
      {QPalette::Active, QPalette::Highlight},        // 2 active caption
      {QPalette::Active, QPalette::Mid},              // 3 inactive caption
      {QPalette::Active, QPalette::Window},           // 4 menu
      {QPalette::Active, QPalette::Base},             // 5 window
      {QPalette::Active, QPalette::Shadow},           // 6 window frame
      {QPalette::Active, QPalette::WindowText},       // 7 menu text
      {QPalette::Active, QPalette::Text},             // 8 window text
      {QPalette::Active, QPalette::HighlightedText},  // 9 caption text
      {QPalette::Active, QPalette::Window},           // 10 active border
      {QPalette::Active, QPalette::Window},           // 11 inactive border
      {QPalette::Active, QPalette::Dark},             // 12 application workspace
      {QPalette::Active, QPalette::Highlight},        // 13 selection
      {QPalette::Active, QPalette::HighlightedText},  // 14 selected text
      {QPalette::Active, QPalette::Button},           // 15 button face
      {QPalette::Active, QPalette::Dark},             // 16 button shadow
      {QPalette::Disabled, QPalette::Text},           // 17 grey text
      {QPalette::Active, QPalette::ButtonText},       // 18 button text
      {QPalette::Disabled, QPalette::WindowText},     // 19 inactive caption text
      {QPalette::Active, QPalette::Light},            // 20 button highlight
      {QPalette::Active, QPalette::Shadow},           // 21 3D dark shadow
      {QPalette::Active, QPalette::Midlight},         // 22 3D light
      {QPalette::Active, QPalette::ToolTipText},      // 23 tip text
      {QPalette::Active, QPalette::ToolTipBase},      // 24 tip background
      {QPalette::Active, QPalette::Window},           // 25 unused
      {QPalette::Active, QPalette::Link},             // 26 hot-track
      {QPalette::Active, QPalette::Highlight},        // 27 active caption gradient
      {QPalette::Active, QPalette::Mid},              // 28 inactive caption gradient
      {QPalette::Active, QPalette::Highlight},        // 29 menu highlight
      {QPalette::Active, QPalette::Window},           // 30 menu bar
  };
  // The number is the position in the table, so its rows must keep their order: 0x8000000F gives
  // row 15, the button face. Numbers past row 30 give black.
  const quint32 index = ole & 0xFFFF;
  if (index >= std::size(roles)) return 0;
  return colorRef(pal.color(roles[index].group, roles[index].role));
}

void TulnXPButton::SetColors() {
  Palette& p = m_pal;
  // Reads p.FaceColor when called, so a case must set the face before it derives edges from it.
  // From 0xC0C0C0, with soft bevel off, -64 gives 0x808080, 31 gives 0xDFDFDF and -192 gives 0.
  auto face = [&](int n) { return ShiftColor(p.FaceColor, n, false); };
  auto sys = [&](int index) { return TranslateColor(0x80000000u | quint32(index)); };
  switch (m_colorScheme) {
    // The button's own colours. The light accent is the face itself, so the hover fill of style 9
    // is the back-over colour that PaintButton puts in.
    case 2:
      p.FaceColor = TranslateColor(m_backColor);
      p.TextColor = TranslateColor(m_foreColor);
      p.TextOverColor = TranslateColor(m_foreOver);
      p.ShadowColor = face(-64);
      p.LightColor = face(31);
      p.HighlightColor = face(47);
      p.DarkShadowColor = face(-192);
      p.AccentColor = face(-128);
      p.AccentLightColor = p.FaceColor;
      break;
    case 3:
      p.FaceColor = 0xC0C0C0;
      p.TextColor = 0;
      p.TextOverColor = 0;
      p.ShadowColor = 0x808080;
      p.LightColor = 0xDFDFDF;
      p.HighlightColor = 0xFFFFFF;
      p.DarkShadowColor = 0;
      p.AccentColor = 0x800000;
      p.AccentLightColor = 0xD1ADAD;
      break;
    case 4: {
      const QWidget* parent = parentWidget() ? parentWidget() : this;
      p.FaceColor = colorRef(parent->palette().color(parent->backgroundRole()));
      p.TextColor = colorRef(parent->palette().color(parent->foregroundRole()));
      p.TextOverColor = p.TextColor;
      p.ShadowColor = face(-64);
      p.LightColor = face(31);
      p.HighlightColor = face(47);
      p.DarkShadowColor = face(-192);
      p.AccentColor = sys(13);
      p.AccentLightColor = LightenColor(p.AccentColor, 176);
      break;
    }
    default:
      p.FaceColor = sys(15);
      p.TextColor = sys(18);
      p.TextOverColor = p.TextColor;
      p.ShadowColor = sys(16);
      p.LightColor = sys(22);
      p.HighlightColor = sys(20);
      p.DarkShadowColor = sys(21);
      p.AccentColor = sys(13);
      p.AccentLightColor = LightenColor(p.AccentColor, 176);
      break;
  }
  p.MaskRGB = TranslateColor(m_maskColor);
  // Follows the switch because it starts from the final face colour. In style 3 blue moves in
  // proportion, as in the shading of drawStyle3.
  p.BaseColor = ShiftColor(p.FaceColor, 48, m_buttonType == 3);
}

// ---------------------------------------------------------------------------------
// Layout and shape

void TulnXPButton::MeasurePicture() {
  if (m_pictureNormal.isNull()) {
    m_pictureWidth = m_pictureHeight = 0;
    return;
  }
  const qreal dpr = m_pictureNormal.devicePixelRatio();
  m_pictureWidth = roundEven(m_pictureNormal.width() / dpr);
  m_pictureHeight = roundEven(m_pictureNormal.height() / dpr);
}

void TulnXPButton::LayoutCaption() {
  // Finds the room the picture leaves, measures the wrapped caption in that width, then shifts it
  // to the centre. Positions 0 to 3 put the picture left, right, above and below the caption, 4
  // behind it. The sizes from resizeSteps and MeasurePicture must be current.
  const int W = m_width, H = m_height, pw = m_pictureWidth, ph = m_pictureHeight;
  const QString caption = text();
  GdiRect r = m_captionRect;
  switch (m_picturePosition) {
    case 0: r = {pw + 1, 1, W - 2, H - 2}; break;
    case 1: r = {1, 1, W - 2 - pw, H - 2}; break;
    case 2: r = {1, ph + 1, W - 2, H - 2}; break;
    case 3: r = {1, 1, W - 2, H - 2 - ph}; break;
    case 4: r = {1, 1, W - 2, H - 2}; break;
    default: break;
  }
  if (caption.isEmpty()) {
    r.right = r.left;
    r.bottom = r.top;
  } else {
    // The width is at least 1 for very narrow buttons, and the height of 100000 lets the caption
    // wrap over as many lines as it needs. The wrapping flags must match those in putText, or the
    // drawn lines could break differently.
    const QRect measured =
        QFontMetrics(font()).boundingRect(QRect(r.left, r.top, std::max(r.right - r.left, 1), 100000),
                                          Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic,
                                          caption);
    r.right = r.left + measured.width();
    r.bottom = r.top + measured.height();
  }
  m_captionRect = r;
  m_captionWidth = r.right - r.left;
  m_captionHeight = r.bottom - r.top;
  // Half of the space left on the far side centres the caption. At width 75, with a 16-pixel
  // picture on the left and a caption 31 wide, it runs from 17 to 48, moves by (75 - 48) / 2 = 13
  // and ends at 30 to 61.
  switch (m_picturePosition) {
    case 0:
    case 2:
    case 4: m_captionRect = r.moved((W - r.right) / 2, (H - r.bottom) / 2); break;
    case 1: m_captionRect = r.moved((W - r.right - pw - 4) / 2, (H - r.bottom) / 2); break;
    case 3: m_captionRect = r.moved((W - r.right) / 2, (H - r.bottom - ph - 4) / 2); break;
    default: break;
  }
  m_pressedCaptionRect = m_captionRect.moved(1, 1);
  PlacePicture();
}

void TulnXPButton::PlacePicture() {
  if (m_pictureNormal.isNull() && m_pictureOver.isNull()) return;
  const int W = m_width, H = m_height, pw = m_pictureWidth, ph = m_pictureHeight;
  // A blank caption leaves nothing to stand beside, so the picture is centred as in position 4.
  // Otherwise it keeps 4 pixels from the caption at the sides and 2 above or below: with the
  // caption's left at 30 and a width of 16 it goes to 10.
  if (!text().trimmed().isEmpty() && m_picturePosition != 4) {
    switch (m_picturePosition) {
      case 0: m_pictureX = m_captionRect.left - pw - 4, m_pictureY = (H - ph) / 2; break;
      case 1: m_pictureX = m_captionRect.right + 4, m_pictureY = (H - ph) / 2; break;
      case 2: m_pictureX = (W - pw) / 2, m_pictureY = m_captionRect.top - ph - 2; break;
      case 3: m_pictureX = (W - pw) / 2, m_pictureY = m_captionRect.bottom + 2; break;
      default: break;
    }
  } else {
    m_pictureX = (W - pw) / 2;
    m_pictureY = (H - ph) / 2;
  }
}

// Builds the shape used both as the widget's mask and by hitButton, so cut pixels are neither
// painted nor clicked. Without a size the earlier shape stays.
void TulnXPButton::BuildRegion() {
  const int W = m_width, H = m_height;
  if (W <= 0 || H <= 0) return;
  if (m_buttonType == 13) {
    m_region = QRegion(0, 0, W, H, QRegion::Ellipse);
  } else {
    m_region = QRegion(0, 0, W, H);
    auto cut = [&](std::initializer_list<QPoint> points) {
      for (const QPoint& pt : points) m_region -= QRegion(pt.x(), pt.y(), 1, 1);
    };
    if (m_buttonType == 1 || m_buttonType == 14) {
      cut({{0, 0}, {W - 1, 0}, {0, H - 1}, {W - 1, H - 1}});
    } else if (m_buttonType == 5) {
      cut({{W - 1, 0}, {0, H - 1}});
    } else if (m_buttonType == 3 || m_buttonType == 4) {
      cut({{0, 0}, {1, 0}, {0, 1}, {W - 2, 0}, {W - 1, 0}, {W - 1, 1}});
      cut({{0, H - 1}, {1, H - 1}, {0, H - 2}, {W - 2, H - 1}, {W - 1, H - 1}, {W - 1, H - 2}});
    }
  }
  setMask(m_region);
}

void TulnXPButton::CaptureBackground() {
  QWidget* parent = parentWidget();
  if (!parent || width() <= 0 || height() <= 0) return;
  m_capturing = true;
  // geometry() is in the parent's coordinates, as grab() on the parent expects; it also keeps the
  // size to put back.
  const QRect area = geometry();
  // With no height the button leaves the parent's own picture of the area to be taken.
  resize(area.width(), 0);
  m_background = parent->grab(area).toImage().convertToFormat(QImage::Format_RGB32);
  resize(area.size());
  m_capturing = false;
}

// ---------------------------------------------------------------------------------
// Drawing primitives

void TulnXPButton::pixel(int x, int y, quint32 c) {
  // Offsets such as W - 4 fall outside on a tiny button, and gradient reaches row H, so each point
  // is checked before it is written to the raw scan line.
  if (x < 0 || y < 0 || x >= m_surface.width() || y >= m_surface.height()) return;
  reinterpret_cast<QRgb*>(m_surface.scanLine(y))[x] = rgbOf(c);
}

void TulnXPButton::fill(int x, int y, int w, int h, quint32 c) {
  // Callers count on the clipping: style 9 fills W by H from (1, 1), one pixel past the right and
  // bottom edges. For a negative width x1 lies below x0, and std::max makes the range empty.
  const int x0 = std::max(x, 0), x1 = std::min(x + w, m_surface.width());
  const int y0 = std::max(y, 0), y1 = std::min(y + h, m_surface.height());
  const QRgb rgb = rgbOf(c);
  for (int row = y0; row < y1; ++row) {
    QRgb* line = reinterpret_cast<QRgb*>(m_surface.scanLine(row));
    std::fill(line + x0, line + std::max(x0, x1), rgb);
  }
}

void TulnXPButton::frame(int x, int y, int w, int h, quint32 c) {
  // Small buttons pass sizes such as H - 4 that can be 0 or less; the single rows and columns
  // below would still be drawn.
  if (w <= 0 || h <= 0) return;
  fill(x, y, w, 1, c);
  fill(x, y + h - 1, w, 1, c);
  fill(x, y, 1, h, c);
  fill(x + w - 1, y, 1, h, c);
}

// A one-pixel line that leaves out its end point.
void TulnXPButton::line(int x1, int y1, int x2, int y2, quint32 c) {
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  // err tells how far the points have strayed from the true line, and x, y or both step to make up
  // for it. From (2, 0) to (5, 0) it sets columns 2, 3 and 4; equal ends set nothing.
  int err = dx + dy;
  while (x1 != x2 || y1 != y2) {
    pixel(x1, y1, c);
    const int e2 = 2 * err;
    if (e2 >= dy) err += dy, x1 += sx;
    if (e2 <= dx) err += dx, y1 += sy;
  }
}

void TulnXPButton::ellipse(int x, int y, int w, int h, quint32 pen, quint32 brush) {
  QPainter p(&m_surface);
  // The pen is 2 pixels wide and lies on both sides of the outline, so the ellipse is drawn one
  // pixel in to keep it on the surface.
  p.setPen(QPen(QColor(rgbOf(pen)), 2));
  p.setBrush(QColor(rgbOf(brush)));
  p.drawEllipse(QRect(x + 1, y + 1, w - 2, h - 2));
}

// One line per row; row H lies outside the button and is dropped by the clipping.
void TulnXPButton::gradient(int k, quint32 base, bool proportional, bool upwards) {
  const int W = m_width, H = m_height;
  // Row i is darkened by k * i / H: with k = 25 and 25 rows, row 10 gets -10 and the last -25.
  // Upwards, the darkest row is at the top. Downwards leaves row 0 out, and the frame drawn
  // afterwards covers it.
  const float step = float(k) / float(H);
  for (int i = 1; i <= H; ++i) {
    const int amount = roundEven(-double(step) * i);
    const int y = upwards ? H - i : i;
    line(0, y, W, y, ShiftColor(base, amount, proportional));
  }
}

void TulnXPButton::DrawBevel(quint32 h1, quint32 s1, quint32 h2, quint32 s2, int offset, bool single) {
  // Offset 0 puts the outer ring on the edge, and -1 moves it in by one to leave room for a frame:
  // at width 75 it runs from 0 to 74 or from 1 to 73. h colours go to the left and top, s colours
  // to the right and bottom.
  const int n = std::abs(offset), R = m_width - 1 + offset, B = m_height - 1 + offset;
  line(n, B, n, n, h1);
  line(n, n, R, n, h1);
  line(R, n, R, B, s1);
  // Ends at n - 1 because a line leaves out its end point; this way the bottom-left pixel at n
  // gets its colour.
  line(R, B, n - 1, B, s1);
  if (single) return;
  line(n + 1, B - 1, n + 1, n + 1, h2);
  line(n + 1, n + 1, R - 1, n + 1, h2);
  line(R - 1, n + 1, R - 1, B - 1, s2);
  line(R - 1, B - 1, n, B - 1, s2);
}

// A dotted rectangle, every other pixel, in the caption colour.
void TulnXPButton::DrawFocus() {
  if (!m_showFocusRect || !m_hasFocus) return;
  const GdiRect& r = m_focusRect;
  if (r.right <= r.left || r.bottom <= r.top) return;
  const quint32 c = m_pal.TextColor;
  for (int x = r.left; x < r.right; x += 2) {
    pixel(x, r.top, c);
    pixel(x, r.bottom - 1, c);
  }
  for (int y = r.top; y < r.bottom; y += 2) {
    pixel(r.left, y, c);
    pixel(r.right - 1, y, c);
  }
}

void TulnXPButton::cornerPixels(quint32 c) {
  const int W = m_width, H = m_height;
  // BuildRegion cuts three pixels from each corner of styles 3 and 4, so these are the outermost
  // ones seen there and make the corner look round.
  pixel(1, 1, c);
  pixel(1, H - 2, c);
  pixel(W - 2, 1, c);
  pixel(W - 2, H - 2, c);
}

// ---------------------------------------------------------------------------------
// Painting

void TulnXPButton::PaintButton(int state, bool force) {
  // State 0 is up and 2 is pressed. A set check-box value replaces the state before the
  // comparison, so m_lastState holds the look that was drawn.
  if (m_checkBoxBehaviour && m_value) state = 2;
  if (!force && text() == m_lastCaption && state == m_lastState) return;
  // m_painting stops a second start from inside: the bold caption of style 14 changes the font
  // during the paint, and that event asks for a repaint.
  if (m_height == 0 || !m_refreshOn || m_painting) return;
  m_painting = true;
  m_lastState = state;
  m_lastCaption = text();
  m_paintedDefault = isDefault();
  if (m_surface.size() != QSize(m_width, m_height)) m_surface = QImage(m_width, m_height, QImage::Format_RGB32);
  m_surface.fill(Qt::black);

  // Scheme 2 has a hover face of its own. It is put in as m_backColor so that SetColors derives
  // the bevels from it too, and both are put back below, so the property is unchanged after the
  // paint.
  const bool hoverFace = m_mouseIsOver && m_colorScheme == 2;
  const quint32 keptBack = m_backColor;
  if (hoverFace) {
    m_backColor = m_backOver;
    SetColors();
  }
  fill(0, 0, m_width, m_height, m_pal.FaceColor);
  int pictureMode = -1;
  // Disabled goes before the state. Picture mode 0 is up, 1 pressed and 2 disabled; a state other
  // than 0 or 2 leaves just the face.
  if (!isEnabled()) {
    drawStyleDisabled();
    pictureMode = 2;
  } else if (state == 0) {
    drawStyleUp(m_mouseIsOver ? 1 : 0, m_paintedDefault);
    pictureMode = 0;
  } else if (state == 2) {
    drawStylePressed(m_paintedDefault);
    pictureMode = 1;
  }
  if (pictureMode >= 0) DrawPicture(pictureMode);
  if (hoverFace) {
    m_backColor = keptBack;
    SetColors();
  }
  m_painting = false;
  update();
}

void TulnXPButton::drawStyle3(int look) {
  const int W = m_width, H = m_height;
  const quint32 base = m_pal.BaseColor;
  auto sp = [&](quint32 c, int n) { return ShiftColor(c, n, true); };
  if (look == 2) {  // disabled
    fill(0, 0, W, H, sp(base, -24));
    DrawCaption(5);
    frame(0, 0, W, H, sp(base, -84));
    cornerPixels(sp(base, -72));
    return;
  }
  if (look == 0) {  // up
    gradient(25, base, true, false);
    DrawCaption(m_mouseIsOver ? 1 : 0);
    frame(0, 0, W, H, 0x733C00);
    cornerPixels(0x7B4D10);
    // Draws the ring that marks hover or focus inside the outer frame. The hover set is orange, as
    // 0x31B2FF is red 0xFF, green 0xB2, blue 0x31; the other is light blue. Hover is tested first,
    // so it wins over focus and the default button.
    auto border = [&](quint32 f, quint32 bottom, quint32 top, quint32 second, quint32 sides) {
      frame(1, 2, W - 2, H - 4, f);
      line(2, H - 2, W - 2, H - 2, bottom);
      line(2, 1, W - 2, 1, top);
      line(1, 2, W - 1, 2, second);
      line(2, 3, 2, H - 3, sides);
      line(W - 3, 3, W - 3, H - 3, sides);
    };
    if (m_mouseIsOver) {
      border(0x31B2FF, 0x0096E7, 0xCEF3FF, 0x8CDBFF, 0x6BCBFF);
    } else if ((m_hasFocus || m_paintedDefault) && m_showFocusRect) {
      border(0xE7AE8C, 0xEF826B, 0xFFE7CE, 0xF7D7BD, 0xF0D1B5);
    } else {
      line(2, H - 2, W - 2, H - 2, sp(base, -48));
      line(1, H - 3, W - 2, H - 3, sp(base, -32));
      line(W - 2, 2, W - 2, H - 2, sp(base, -36));
      line(W - 3, 3, W - 3, H - 3, sp(base, -24));
      line(2, 1, W - 2, 1, sp(base, 16));
      line(1, 2, W - 2, 2, sp(base, 10));
      line(1, 2, 1, H - 2, sp(base, -5));
      line(2, 3, 2, H - 3, sp(base, -10));
    }
    return;
  }
  // pressed
  const quint32 dk = sp(base, -32);
  // Turned round for the pressed look: it starts 32 darker than the base and gets up to 25 darker
  // still towards the top, so the button seems hollow.
  gradient(25, dk, true, true);
  DrawCaption(2);
  frame(0, 0, W, H, 0x733C00);
  cornerPixels(0x7B4D10);
  line(2, H - 2, W - 2, H - 2, sp(dk, 16));
  line(1, H - 3, W - 2, H - 3, sp(dk, 10));
  line(W - 2, 2, W - 2, H - 2, sp(dk, 5));
  line(W - 3, 3, W - 3, H - 3, base);
  line(2, 1, W - 2, 1, sp(dk, -32));
  line(1, 2, W - 2, 2, sp(dk, -24));
  line(1, 2, 1, H - 2, sp(dk, -32));
  line(2, 2, 2, H - 2, sp(dk, -22));
}

void TulnXPButton::drawStyleUp(int m, bool D) {
  const int W = m_width, H = m_height;
  const Palette& c = m_pal;
  auto sh = [&](quint32 col, int n) { return ShiftColor(col, n, false); };
  switch (m_buttonType) {
    case 1:
      DrawCaption(m);
      DrawBevel(c.HighlightColor, c.ShadowColor, c.HighlightColor, c.ShadowColor, -1, false);
      frame(0, 0, W, H, c.DarkShadowColor);
      DrawFocus();
      break;
    case 2:
      DrawCaption(m);
      // The default button gets a dark frame, and the bevel moves in by one pixel to make room for
      // it.
      if (D && m_showFocusRect) {
        DrawBevel(c.HighlightColor, c.DarkShadowColor, c.LightColor, c.ShadowColor, -1, false);
        DrawFocus();
        frame(0, 0, W, H, c.DarkShadowColor);
      } else {
        DrawBevel(c.HighlightColor, c.DarkShadowColor, c.LightColor, c.ShadowColor, 0, false);
      }
      break;
    case 3: drawStyle3(0); break;
    case 4:
      fill(1, 1, W - 2, H - 2, c.LightColor);
      DrawCaption(m);
      [[fallthrough]];
    case -4:  // the edges of style 4, shared with its disabled look
      frame(0, 0, W, H, c.DarkShadowColor);
      cornerPixels(c.DarkShadowColor);
      line(1, 2, 2, 0, c.FaceColor);
      line(3, 2, W - 3, 2, c.HighlightColor);
      line(2, 2, 2, H - 3, c.HighlightColor);
      pixel(3, 3, c.HighlightColor);
      line(W - 3, 1, W - 3, H - 3, c.FaceColor);
      line(1, H - 3, W - 3, H - 3, c.FaceColor);
      pixel(W - 4, H - 4, c.FaceColor);
      line(W - 2, 2, W - 2, H - 2, c.ShadowColor);
      line(2, H - 2, W - 2, H - 2, c.ShadowColor);
      pixel(W - 3, H - 3, c.ShadowColor);
      break;
    case 5:
      fill(1, 1, W - 1, H - 1, sh(c.FaceColor, 12));
      DrawCaption(m);
      frame(1, 1, W - 1, H - 1, c.HighlightColor);
      frame(0, 0, W - 1, H - 1, sh(c.ShadowColor, -26));
      pixel(1, H - 2, sh(c.ShadowColor, 26));
      pixel(W - 2, 1, sh(c.ShadowColor, 26));
      // This style marks focus with a solid frame round the caption, 2 pixels out at the sides and
      // 1 above and below, so the size grows by 4 and 2.
      if (m_hasFocus && m_showFocusRect)
        frame(m_captionRect.left - 2, m_captionRect.top - 1, m_captionWidth + 4, m_captionHeight + 2, 0xCC9999);
      break;
    case 6:
      DrawCaption(m);
      DrawBevel(sh(c.LightColor, 8), c.ShadowColor, sh(c.LightColor, 8), c.ShadowColor, 0, false);
      DrawFocus();
      break;
    case 7:
    case 8:
    case 12:
      DrawCaption(m);
      // Style 7 has its bevel at rest too, while 8 and 12 stay flat until the pointer is over
      // them.
      if (m_buttonType == 7 || (m_buttonType == 8 && m_mouseIsOver))
        DrawBevel(c.HighlightColor, c.ShadowColor, 0, 0, 0, true);
      if (m_buttonType == 12 && m_mouseIsOver)
        DrawBevel(c.HighlightColor, c.DarkShadowColor, c.LightColor, c.ShadowColor, 0, false);
      DrawFocus();
      break;
    case 9:
      if (m_mouseIsOver) fill(1, 1, W, H, c.AccentLightColor);
      DrawCaption(m);
      if (m_mouseIsOver) frame(0, 0, W, H, c.AccentColor);
      DrawFocus();
      break;
    case 11:
      if (!m_background.isNull()) QPainter(&m_surface).drawImage(0, 0, m_background);
      DrawCaption(m);
      DrawFocus();
      break;
    case 13:
      ellipse(0, 0, W, H, m_mouseIsOver ? c.ShadowColor : c.FaceColor, c.FaceColor);
      DrawCaption(m);
      break;
    case 14: {
      if (!m_mouseIsOver) gradient(58, c.HighlightColor, false, false);
      else fill(0, 0, W, H, c.LightColor);
      // Read before the change so that the caption gets its weight back. setFontBold also lays the
      // caption out again, so the bold text is drawn in a rectangle measured for it and the second
      // call restores the normal one. PaintButton gets here with m_refreshOn set, so true is the
      // value to put back.
      const bool bold = FontBold();
      if (D) {
        // The default button's caption is bold for this one paint.
        m_refreshOn = false;
        setFontBold(true);
      }
      DrawCaption(m);
      if (D) {
        setFontBold(bold);
        m_refreshOn = true;
      }
      frame(0, 0, W, H, sh(c.ShadowColor, -50));
      frame(1, 1, W - 2, H - 2, sh(c.FaceColor, -9));
      fill(2, 2, W - 4, 2, c.HighlightColor);
      fill(2, 4, 2, H - 6, c.HighlightColor);
      DrawFocus();
      break;
    }
    default:  // 10 and unknown styles: face and picture only
      break;
  }
}

void TulnXPButton::drawStylePressed(bool D) {
  const int W = m_width, H = m_height;
  Palette& c = m_pal;
  auto sh = [&](quint32 col, int n) { return ShiftColor(col, n, false); };
  switch (m_buttonType) {
    case 1:
      DrawCaption(2);
      // The up look's colours change places, dark at the left and top, which makes the button look
      // sunk.
      DrawBevel(c.ShadowColor, c.HighlightColor, c.ShadowColor, c.HighlightColor, -1, false);
      frame(0, 0, W, H, c.DarkShadowColor);
      DrawFocus();
      break;
    case 2:
      DrawCaption(2);
      if (D && m_showFocusRect) {
        frame(0, 0, W, H, c.DarkShadowColor);
        frame(1, 1, W - 2, H - 2, c.ShadowColor);
        DrawFocus();
      } else {
        DrawBevel(c.DarkShadowColor, c.HighlightColor, c.ShadowColor, c.LightColor, 0, false);
      }
      break;
    case 3: drawStyle3(1); break;
    case 4: {
      const quint32 s16 = sh(c.ShadowColor, -16), s32 = sh(c.ShadowColor, -32), s64 = sh(c.ShadowColor, -64);
      fill(1, 1, W - 2, H - 2, s16);
      // DrawCaptionFx shades the caption's relief from BaseColor in this style, so it is set to
      // the dark fill for the caption alone. Afterwards it gets back the value SetColors gives it.
      c.BaseColor = s16;
      DrawCaption(2);
      c.BaseColor = sh(c.FaceColor, 48);
      frame(0, 0, W, H, c.DarkShadowColor);
      frame(1, 1, W - 2, H - 2, s64);
      frame(2, 2, W - 4, H - 4, s32);
      pixel(2, 2, s64);
      pixel(3, 3, s32);
      cornerPixels(c.DarkShadowColor);
      line(W - 3, 1, W - 3, H - 3, c.ShadowColor);
      line(1, H - 3, W - 2, H - 3, c.ShadowColor);
      pixel(W - 4, H - 4, c.ShadowColor);
      line(W - 2, 3, W - 2, H - 2, s16);
      line(3, H - 2, W - 2, H - 2, s16);
      line(W - 2, H - 3, W - 4, H - 1, s32);
      pixel(2, H - 2, s32);
      pixel(W - 2, 2, s32);
      break;
    }
    case 5:
      fill(1, 1, W - 2, H - 2, sh(c.ShadowColor, 16));
      frame(0, 0, W - 1, H - 1, sh(c.ShadowColor, -26));
      line(W - 1, 1, W - 1, H, c.HighlightColor);
      line(1, H - 1, W - 1, H - 1, c.HighlightColor);
      // The caption of style 5 stays where it is when pressed, and DrawPicture leaves the picture
      // in place to match.
      putText(m_captionRect, c.TextOverColor);
      if (m_hasFocus && m_showFocusRect)
        frame(m_captionRect.left - 2, m_captionRect.top - 1, m_captionWidth + 4, m_captionHeight + 2, 0xCC9999);
      break;
    case 6:
      DrawCaption(2);
      DrawBevel(c.ShadowColor, sh(c.LightColor, 8), c.ShadowColor, sh(c.LightColor, 8), 0, false);
      DrawFocus();
      break;
    case 7:
    case 8:
    case 12:
      DrawCaption(2);
      if (m_buttonType == 12) DrawBevel(c.DarkShadowColor, c.HighlightColor, c.ShadowColor, c.LightColor, 0, false);
      else DrawBevel(c.ShadowColor, c.HighlightColor, 0, 0, 0, true);
      DrawFocus();
      break;
    case 9:
      // In scheme 2 the light accent equals the face, so it is darkened by 32. The other schemes
      // mix less white into the accent than the hover tint has, which gives a stronger colour.
      if (m_mouseIsOver)
        fill(0, 0, W, H, m_colorScheme == 2 ? sh(c.AccentLightColor, -32) : LightenColor(c.AccentColor, 128));
      DrawCaption(2);
      frame(0, 0, W, H, c.AccentColor);
      DrawFocus();
      break;
    case 11:
      if (!m_background.isNull()) QPainter(&m_surface).drawImage(0, 0, m_background);
      DrawCaption(2);
      DrawFocus();
      break;
    case 13:
      ellipse(0, 0, W, H, c.DarkShadowColor, sh(c.FaceColor, -32));
      DrawCaption(2);
      break;
    case 14:
      fill(1, 1, W, H, sh(c.FaceColor, -9));
      frame(0, 0, W, H, sh(c.ShadowColor, -48));
      line(2, H - 2, W - 2, H - 2, c.HighlightColor);
      line(W - 2, 2, W - 2, H - 1, c.HighlightColor);
      DrawCaption(7);
      DrawFocus();
      break;
    default: break;
  }
}

void TulnXPButton::drawStyleDisabled() {
  const int W = m_width, H = m_height;
  const Palette& c = m_pal;
  auto sh = [&](quint32 col, int n) { return ShiftColor(col, n, false); };
  switch (m_buttonType) {
    case 1:
      DrawCaption(3);
      DrawBevel(c.HighlightColor, c.ShadowColor, c.HighlightColor, c.ShadowColor, -1, false);
      frame(0, 0, W, H, c.DarkShadowColor);
      break;
    case 2:
      DrawCaption(3);
      DrawBevel(c.HighlightColor, c.DarkShadowColor, c.LightColor, c.ShadowColor, 0, false);
      break;
    case 3: drawStyle3(2); break;
    case 4: {
      fill(1, 1, W - 2, H - 2, c.LightColor);
      DrawCaption(3);
      // drawStyleUp switches on m_buttonType, and -4 enters below the fill and the caption, so the
      // disabled caption stays. The real style must be back before DrawPicture runs, which chooses
      // by it.
      const int kept = m_buttonType;
      m_buttonType = -4;  // the up look's edges
      drawStyleUp(0, false);
      m_buttonType = kept;
      break;
    }
    case 5:
      DrawCaption(4);
      frame(0, 0, W, H, c.ShadowColor);
      break;
    case 6:
      DrawCaption(4);
      DrawBevel(sh(c.LightColor, 8), c.ShadowColor, sh(c.LightColor, 8), c.ShadowColor, 0, false);
      break;
    case 7:
    case 8:
    case 12:
    case 13:
      DrawCaption(3);
      if (m_buttonType == 7) DrawBevel(c.HighlightColor, c.ShadowColor, 0, 0, 0, true);
      break;
    case 9: DrawCaption(4); break;
    case 11:
      if (!m_background.isNull()) QPainter(&m_surface).drawImage(0, 0, m_background);
      DrawCaption(3);
      break;
    case 14:
      gradient(58, c.HighlightColor, false, false);
      frame(0, 0, W, H, sh(c.ShadowColor, -50));
      frame(1, 1, W - 2, H - 2, sh(c.FaceColor, -9));
      fill(2, 2, W - 4, 2, c.HighlightColor);
      fill(2, 4, 2, H - 6, c.HighlightColor);
      DrawCaption(6);
      break;
    default: break;
  }
}

// ---------------------------------------------------------------------------------
// Caption and picture

void TulnXPButton::putText(const GdiRect& r, quint32 c) {
  m_textColour = c;
  const QString caption = text();
  if (caption.isEmpty()) return;
  QPainter p(&m_surface);
  p.setFont(font());
  p.setPen(QColor(rgbOf(c)));
  p.drawText(QRect(r.left, r.top, std::max(r.right - r.left, 1), std::max(r.bottom - r.top, 1)),
             Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap | Qt::TextShowMnemonic, caption);
}

void TulnXPButton::DrawCaption(int mode) {
  // DrawPicture uses this to draw the caption again over a picture in position 4.
  m_lastCaptionMode = mode;
  const Palette& c = m_pal;
  switch (mode) {
    case 0:
      DrawCaptionFx(m_captionRect);
      putText(m_captionRect, c.TextColor);
      break;
    case 1:
      DrawCaptionFx(m_captionRect);
      putText(m_captionRect, c.TextOverColor);
      break;
    case 2:
      DrawCaptionFx(m_pressedCaptionRect);
      // Style 4 fills itself dark when pressed, so its caption turns light.
      putText(m_pressedCaptionRect, m_buttonType == 4 ? c.LightColor : c.TextOverColor);
      break;
    case 3:
      // Engraved look: a light copy one pixel to the lower right, then the dark caption over it.
      // In the other order the light copy would cover the caption.
      putText(m_pressedCaptionRect, c.HighlightColor);
      putText(m_captionRect, c.ShadowColor);
      break;
    case 4: putText(m_captionRect, c.ShadowColor); break;
    case 5: putText(m_captionRect, ShiftColor(c.BaseColor, -104, true)); break;
    case 6:
      putText(m_pressedCaptionRect, c.HighlightColor);
      putText(m_captionRect, c.FaceColor);
      break;
    case 7:
      putText(m_pressedCaptionRect, ShiftColor(c.ShadowColor, -50, false));
      putText(m_captionRect, c.HighlightColor);
      break;
    default: putText(m_captionRect, m_textColour); break;
  }
}

void TulnXPButton::DrawCaptionFx(const GdiRect& r) {
  if (m_specialEffect <= 0) return;
  const Palette& c = m_pal;
  quint32 base = c.FaceColor;
  // The relief is shaded from the colour behind the caption, which is not the plain face in these
  // styles or under the pointer in style 9.
  if (m_buttonType == 3 || m_buttonType == 4 || m_buttonType == 14) base = c.BaseColor;
  else if (m_buttonType == 9 && m_lastState == 0 && m_mouseIsOver && m_colorScheme != 2) base = c.AccentLightColor;
  // Effect 2 has the light copy at the lower right and the dark one at the upper left, effect 1
  // the reverse; other positive numbers draw just a dark copy at the lower right. From 0xC0C0C0,
  // without soft bevel, the copies are 0x989898 and 0xE8E8E8.
  const int first = m_specialEffect == 2 ? 40 : -40;
  putText(r.moved(1, 1), ShiftColor(base, first, false));
  if (m_specialEffect == 1 || m_specialEffect == 2) putText(r.moved(-1, -1), ShiftColor(base, -first, false));
}

void TulnXPButton::DrawPicture(int mode) {
  if (m_pictureNormal.isNull()) return;
  const int x = m_pictureX, y = m_pictureY, w = m_pictureWidth, h = m_pictureHeight;
  const quint32 mask = m_pal.MaskRGB;
  auto normal = [&](const QPixmap& pic, int dx, int dy) {
    // A colour of -1 keeps the picture's own colours; 0 or more paints its shape in that one
    // colour.
    BlendPicture(x + dx, y + dy, w, h, pic, mask, -1, false, false, false);
  };
  const bool style9 = m_buttonType == 9, style5 = m_buttonType == 5;
  if (mode == 0) {
    if (m_mouseIsOver && style9) {
      // Style 9 lifts the picture under the pointer: a shadow of its shape one pixel to the lower
      // right, the picture itself one to the upper left. The -1 moves the relief along with it.
      DrawPictureFx(-1, m_pictureNormal);
      BlendPicture(x + 1, y + 1, w, h, m_pictureNormal, mask, m_pal.ShadowColor, false, false, false);
      normal(m_pictureNormal, -1, -1);
    } else if (m_mouseIsOver && !m_pictureOver.isNull()) {
      // The over picture is drawn in the box measured for the normal one and is not scaled: what
      // sticks out is cut, and a smaller one leaves mask colour around it, which is skipped when
      // m_useMaskColor is on.
      DrawPictureFx(0, m_pictureOver);
      normal(m_pictureOver, 0, 0);
    } else if (m_mouseIsOver) {
      DrawPictureFx(0, m_pictureNormal);
      normal(m_pictureNormal, 0, 0);
    } else {
      DrawPictureFx(0, m_pictureNormal);
      BlendPicture(x, y, w, h, m_pictureNormal, mask, -1, false, m_useGreyscale, style9);
    }
  } else if (mode == 1) {
    if (!m_pictureOver.isNull() && !style9) {
      normal(m_pictureOver, style5 ? 0 : 1, style5 ? 0 : 1);
    } else if (!style5 && !style9) {
      DrawPictureFx(1, m_pictureNormal);
      normal(m_pictureNormal, 1, 1);
    } else {
      DrawPictureFx(0, m_pictureNormal);
      normal(m_pictureNormal, 0, 0);
    }
  } else if (mode == 2) {
    if (m_buttonType == 3) {
      BlendPicture(x + 1, y + 1, w, h, m_pictureNormal, mask, -1, false, true, false);
    } else if (style5 || style9 || m_buttonType == 6) {
      const quint32 shadow = style9 ? ShiftColor(m_pal.ShadowColor, 13, false) : m_pal.ShadowColor;
      BlendPicture(x, y, w, h, m_pictureNormal, mask, shadow, true, false, false);
    } else {
      // Engraved like the caption: the dark parts in the highlight colour one pixel to the lower
      // right, then in the shadow colour on top. Light parts are left out so that the shape can
      // still be seen.
      BlendPicture(x + 1, y + 1, w, h, m_pictureNormal, mask, m_pal.HighlightColor, true, false, false);
      BlendPicture(x, y, w, h, m_pictureNormal, mask, m_pal.ShadowColor, true, false, false);
    }
  }
  // In position 4 the picture lies on the caption drawn earlier, so the caption goes on top again.
  if (m_picturePosition == 4) DrawCaption(m_lastCaptionMode);
}

void TulnXPButton::DrawPictureFx(int d, const QPixmap& picture) {
  if (m_specialEffect <= 0) return;
  quint32 base = m_pal.FaceColor;
  if (m_buttonType == 3) base = m_pal.BaseColor;
  else if (d == -1 && m_colorScheme != 2) base = m_pal.AccentLightColor;
  const int first = m_specialEffect == 2 ? 40 : -40;
  const int x = m_pictureX, y = m_pictureY, w = m_pictureWidth, h = m_pictureHeight;
  BlendPicture(x + 1 + d, y + 1 + d, w, h, picture, m_pal.MaskRGB, ShiftColor(base, first, false), false, false, false);
  if (m_specialEffect == 1 || m_specialEffect == 2)
    BlendPicture(x - 1 + d, y - 1 + d, w, h, picture, m_pal.MaskRGB, ShiftColor(base, -first, false), false, false,
                 false);
}

void TulnXPButton::BlendPicture(int x, int y, int w, int h, const QPixmap& picture, quint32 mask, qint64 colour,
                                bool darkOnly, bool greyscale, bool ghost) {
  if (w == 0 || h == 0 || picture.isNull()) return;
  if (w < 0) w = picture.width();
  if (h < 0) h = picture.height();
  // A picture with transparent parts (an icon) is laid on the mask colour first, so
  // that those parts match the mask.
  QImage source(w, h, QImage::Format_RGB32);
  source.fill(rgbOf(TranslateColor(m_maskColor)));
  {
    // The inner block ends the painter before the pixels are read.
    QPainter p(&source);
    p.drawPixmap(0, 0, picture);
  }
  const QRgb maskRgb = rgbOf(mask);
  const QRgb tint = rgbOf(quint32(colour < 0 ? 0 : colour));
  // Limits the loops to what falls on the surface: at x = -3 the columns start at 3, so dst[col]
  // stays in the row although dst itself points before it.
  const int x0 = std::max(0, -x), y0 = std::max(0, -y);
  const int x1 = std::min(w, m_surface.width() - x), y1 = std::min(h, m_surface.height() - y);
  for (int row = y0; row < y1; ++row) {
    const QRgb* src = reinterpret_cast<const QRgb*>(source.constScanLine(row));
    QRgb* dst = reinterpret_cast<QRgb*>(m_surface.scanLine(y + row)) + x;
    for (int col = x0; col < x1; ++col) {
      // The high byte is set on both sides so that the comparison looks at the colour alone. The
      // mask needs an exact match.
      const QRgb p = src[col] | 0xFF000000u;
      if (m_useMaskColor && p == (maskRgb | 0xFF000000u)) continue;
      if (colour >= 0) {
        // 384 is 3 * 128, so pixels lighter than middle grey on average are skipped. Grey 128 sums
        // to exactly 384 and is still tinted.
        if (darkOnly && qRed(p) + qGreen(p) + qBlue(p) > 384) continue;
        dst[col] = tint;
      } else if (greyscale) {
        // The red share is rounded before the sum is. For (200, 100, 40) that is 60, then 60 + 59
        // + 4.4 = 123.4, which gives 123.
        const int t = roundEven(0.3 * qRed(p));
        const int g = roundEven(t + 0.59 * qGreen(p) + 0.11 * qBlue(p));
        dst[col] = qRgb(g, g, g);
      } else if (ghost) {
        // Two parts picture to one part of what is already drawn: 200 over 50 gives (400 + 50) / 3
        // = 150.
        const QRgb q = dst[col];
        dst[col] = qRgb((2 * qRed(p) + qRed(q)) / 3, (2 * qGreen(p) + qGreen(q)) / 3, (2 * qBlue(p) + qBlue(q)) / 3);
      } else {
        dst[col] = p;
      }
    }
  }
}
