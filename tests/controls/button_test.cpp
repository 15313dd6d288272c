// The command button: colour arithmetic, the look of every style, the shape, the
// property bag and the mouse and keyboard rules the windows rely on.
#include "controls/TulnXPButton.h"
#include "support/support.h"

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QLineEdit>
#include <QPainter>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// COLORREF (&H00BBGGRR) of a pixel of the button's picture.
quint32 at(const TulnXPButton& b, int x, int y) {
  const QRgb c = b.surface().pixel(x, y);
  return quint32(qRed(c)) | quint32(qGreen(c)) << 8 | quint32(qBlue(c)) << 16;
}

// Pictures compared with stored ones must not depend on the desktop's colours.
QPalette pinnedPalette() {
  QPalette p;
  p.setColor(QPalette::Button, QColor(0xEC, 0xE9, 0xD8));
  p.setColor(QPalette::ButtonText, Qt::black);
  p.setColor(QPalette::Dark, QColor(0xAC, 0xA8, 0x99));
  p.setColor(QPalette::Midlight, QColor(0xF1, 0xEF, 0xE2));
  p.setColor(QPalette::Light, Qt::white);
  p.setColor(QPalette::Shadow, QColor(0x71, 0x6F, 0x64));
  p.setColor(QPalette::Highlight, QColor(0x31, 0x6A, 0xC5));
  p.setColor(QPalette::Window, QColor(0xEC, 0xE9, 0xD8));
  p.setColor(QPalette::WindowText, Qt::black);
  return p;
}

// A 16 x 16 picture: a dark square on the grey mask colour, with one light pixel.
QPixmap testPicture(int width = 16) {
  QImage img(width, 16, QImage::Format_RGB32);
  img.fill(QColor(0xC0, 0xC0, 0xC0));
  for (int y = 4; y < 12; ++y)
    for (int x = 4; x < width - 4; ++x) img.setPixelColor(x, y, QColor(0x20, 0x40, 0x80));
  img.setPixelColor(5, 5, QColor(0xF0, 0xF0, 0xF0));
  return QPixmap::fromImage(img);
}

// A shown window with one button, so that the mouse and the focus reach it.
struct Host {
  QWidget window;
  TulnXPButton* b;
  QLineEdit* before;
  QLineEdit* after;
  explicit Host(const QString& caption = QStringLiteral("&Save")) {
    window.resize(300, 120);
    before = new QLineEdit(&window);
    before->setGeometry(5, 5, 60, 20);
    b = new TulnXPButton(QStringLiteral("iSave"), caption, &window);
    b->setGeometry(100, 40, 75, 25);
    after = new QLineEdit(&window);
    after->setGeometry(200, 5, 60, 20);
    window.show();
    window.activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
  }
  // Moves the cursor to a point of the button (or outside it) and tells the button.
  void moveTo(QPoint p, Qt::MouseButtons held = Qt::NoButton) {
    QCursor::setPos(b->mapToGlobal(p));
    QMouseEvent move(QEvent::MouseMove, p, b->mapToGlobal(p), Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(b, &move);
  }
};

}  // namespace

TEST(ButtonColours, ArithmeticAsStored) {
  TulnXPButton b;
  struct Case {
    quint32 colour;
    int amount;
    bool proportional, soft;
    quint32 expected;
  } cases[] = {
      {0xC0C0C0, 48, true, false, 0xF0F0F0},   {0xF0F0F0, -25, true, false, 0xD1D7D7},
      {0xF0F0F0, -25, true, true, 0xE1E4E4},   {0xF0F0F0, -25, false, false, 0xD7D7D7},
      {0xF8F8F8, 48, false, false, 0xFFFFFF},  {0x101010, -48, true, false, 0x0C0000},
      {0x123456, 0, true, false, 0x123456},    {0x800000, 48, true, false, 0xA03030},
  };
  for (const Case& c : cases) {
    b.setSoftBevel(c.soft);
    EXPECT_EQ(b.ShiftColor(c.colour, c.amount, c.proportional), c.expected)
        << std::hex << c.colour << " " << std::dec << c.amount;
  }
  EXPECT_EQ(TulnXPButton::LightenColor(0x800000, 176), 0xD7B0B0u);
  EXPECT_EQ(TulnXPButton::LightenColor(0xFFFFFF, 128), 0xFFFFFFu);

  QPalette pal = pinnedPalette();
  EXPECT_EQ(TulnXPButton::TranslateColor(0x8000000F, pal), 0xD8E9ECu) << "button face";
  EXPECT_EQ(TulnXPButton::TranslateColor(0x80000012, pal), 0u) << "button text";
  EXPECT_EQ(TulnXPButton::TranslateColor(0x00123456, pal), 0x123456u);
}

TEST(ButtonColours, PaletteOfEachScheme) {
  TulnXPButton b;
  b.setPalette(pinnedPalette());
  b.setColorScheme(3);
  EXPECT_EQ(b.colors().BaseColor, 0xF0F0F0u);
  EXPECT_EQ(b.colors().AccentLightColor, 0xD1ADADu);

  b.setColorScheme(2);
  b.setBackColor(0xC0C0C0);
  EXPECT_EQ(b.colors().ShadowColor, 0x808080u);
  b.setSoftBevel(true);
  EXPECT_EQ(b.colors().ShadowColor, 0xA0A0A0u) << "every shift halved";
  b.setSoftBevel(false);
  b.setBackColor(0x400080);  // a coloured face: blue is proportional only for style 3
  EXPECT_EQ(b.colors().BaseColor, 0x5030B0u);
  b.setButtonType(2);
  EXPECT_EQ(b.colors().BaseColor, 0x7030B0u);

  b.setColorScheme(1);
  QPalette light = pinnedPalette();
  light.setColor(QPalette::Button, QColor(0xF0, 0xF8, 0xFC));
  b.setPalette(light);
  EXPECT_EQ(b.colors().FaceColor, 0xFCF8F0u);
  EXPECT_EQ(b.colors().BaseColor, 0xFFFFFFu) << "a face near white gives a white base";
  EXPECT_EQ(b.colors().AccentLightColor, TulnXPButton::LightenColor(0xC56A31, 176));

  QWidget parent;
  QPalette pp = pinnedPalette();
  pp.setColor(QPalette::Window, QColor(0x10, 0x20, 0x30));
  parent.setPalette(pp);
  TulnXPButton child(&parent);
  child.setColorScheme(4);
  EXPECT_EQ(child.colors().FaceColor, 0x302010u);
  EXPECT_EQ(child.colors().ShadowColor, 0u);
}

namespace {
// A style-3 button of 75 x 25 in the fixed grey scheme, no caption, laid out and painted.
struct Style3 {
  QWidget host;
  TulnXPButton b{&host};
  Style3() {
    b.setPalette(pinnedPalette());
    b.setColorScheme(3);
    b.setCaption(QString());
    b.resize(75, 25);
    host.show();
  }
  quint32 base(int n) const { return b.ShiftColor(0xF0F0F0, n, true); }
};
}  // namespace

TEST(ButtonStyle3, UpLookGradientFrameAndEdges) {
  Style3 s;
  const TulnXPButton& b = s.b;
  EXPECT_EQ(b.surface().size(), QSize(75, 25));
  for (int row : {3, 10, 21}) EXPECT_EQ(at(b, 37, row), s.base(-row)) << row;
  EXPECT_EQ(s.base(-1), 0xEFEFEFu);
  EXPECT_EQ(s.base(-24), 0xD2D8D8u);
  for (QPoint p : {QPoint(0, 0), QPoint(74, 12), QPoint(37, 24), QPoint(0, 12)}) EXPECT_EQ(at(b, p.x(), p.y()), 0x733C00u);
  for (QPoint p : {QPoint(1, 1), QPoint(1, 23), QPoint(73, 1), QPoint(73, 23)}) EXPECT_EQ(at(b, p.x(), p.y()), 0x7B4D10u);
  struct Edge {
    QPoint p;
    int shift;
  } edges[] = {{{37, 23}, -48}, {{37, 22}, -32}, {{73, 12}, -36}, {{72, 12}, -24},
               {{37, 1}, 16},   {{37, 2}, 10},   {{1, 12}, -5},   {{2, 12}, -10}};
  for (const Edge& e : edges) EXPECT_EQ(at(b, e.p.x(), e.p.y()), s.base(e.shift)) << e.p.x() << "," << e.p.y();
  EXPECT_EQ(at(b, 73, 22), s.base(-36)) << "the right edge is drawn after the bottom ones";

  int inside = 0;
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 75; ++x) inside += b.ButtonRegion().contains(QPoint(x, y));
  EXPECT_EQ(inside, 75 * 25 - 12);
  for (QPoint p : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(73, 24), QPoint(74, 23)})
    EXPECT_FALSE(b.ButtonRegion().contains(p));
  EXPECT_TRUE(b.ButtonRegion().contains(QPoint(1, 1)));
}

TEST(ButtonStyle3, FocusDefaultAndPressedLooks) {
  Host h{QString()};
  TulnXPButton& b = *h.b;
  b.setPalette(pinnedPalette());
  b.setColorScheme(3);
  b.setFocus();
  ASSERT_TRUE(b.hasFocus());
  const quint32 blue[] = {0xE7AE8C, 0xEF826B, 0xFFE7CE, 0xF7D7BD, 0xF0D1B5};
  auto border = [&](const quint32* c) {
    EXPECT_EQ(at(b, 1, 12), c[0]);
    EXPECT_EQ(at(b, 37, 22), c[0]);
    EXPECT_EQ(at(b, 37, 23), c[1]);
    EXPECT_EQ(at(b, 37, 1), c[2]);
    EXPECT_EQ(at(b, 37, 2), c[3]);
    EXPECT_EQ(at(b, 2, 12), c[4]);
    EXPECT_EQ(at(b, 72, 12), c[4]);
  };
  border(blue);
  b.setShowFocusRect(false);
  EXPECT_EQ(at(b, 37, 1), b.ShiftColor(0xF0F0F0, 16, true)) << "no focus border without ShowFocusRect";
  b.setShowFocusRect(true);

  h.after->setFocus();
  b.setDefault(true);
  b.repaint();
  border(blue);  // the window's default button

  // Pressed: the gradient runs upwards and darker, the edges invert.
  QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(30, 12));
  EXPECT_EQ(b.LastState(), 2);
  const quint32 dk = b.ShiftColor(0xF0F0F0, -32, true);
  for (int row : {4, 12, 20}) EXPECT_EQ(at(b, 37, row), b.ShiftColor(dk, -(25 - row), true)) << row;
  EXPECT_EQ(at(b, 37, 1), b.ShiftColor(dk, -32, true));
  EXPECT_EQ(at(b, 72, 12), 0xF0F0F0u);
  EXPECT_EQ(at(b, 0, 0), 0x733C00u);
  QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(30, 12));
  EXPECT_EQ(b.LastState(), 0);

  b.setEnabled(false);
  EXPECT_EQ(at(b, 37, 12), b.ShiftColor(0xF0F0F0, -24, true));
  EXPECT_EQ(at(b, 0, 12), b.ShiftColor(0xF0F0F0, -84, true));
  EXPECT_EQ(at(b, 1, 1), b.ShiftColor(0xF0F0F0, -72, true));
}

TEST(ButtonStyle3, HoverBorderAndMouseOverOut) {
  Host h{QString()};
  TulnXPButton& b = *h.b;
  b.setPalette(pinnedPalette());
  b.setColorScheme(3);
  b.setFocus();
  int overs = 0, outs = 0;
  QObject::connect(&b, &TulnXPButton::MouseOver, [&] { ++overs; });
  QObject::connect(&b, &TulnXPButton::MouseOut, [&] { ++outs; });
  h.moveTo({30, 12});
  h.moveTo({31, 12});
  EXPECT_EQ(overs, 1);
  EXPECT_TRUE(b.MouseIsOver());
  // Orange wins over the focus border.
  EXPECT_EQ(at(b, 1, 12), 0x31B2FFu);
  EXPECT_EQ(at(b, 37, 23), 0x0096E7u);
  EXPECT_EQ(at(b, 37, 1), 0xCEF3FFu);
  EXPECT_EQ(at(b, 37, 2), 0x8CDBFFu);
  EXPECT_EQ(at(b, 2, 12), 0x6BCBFFu);

  // A window over the button counts as leaving it.
  QWidget cover(&h.window);
  cover.setGeometry(90, 30, 100, 50);
  cover.show();
  cover.raise();
  QTRY_COMPARE(outs, 1);
  EXPECT_FALSE(b.MouseIsOver());
  EXPECT_EQ(at(b, 1, 12), 0xE7AE8Cu) << "focus border again";
}
