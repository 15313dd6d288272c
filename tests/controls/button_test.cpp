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
  // QRgb keeps red in the high colour byte and COLORREF in the low one, so the channels are packed
  // in reverse: the test picture's dark (0x20, 0x40, 0x80) reads as 0x804020.
  const QRgb c = b.surface().pixel(x, y);
  return quint32(qRed(c)) | quint32(qGreen(c)) << 8 | quint32(qBlue(c)) << 16;
}

// Pictures compared with stored ones must not depend on the desktop's colours.
QPalette pinnedPalette() {
  // Expected numbers below come from these values, such as 0xD8E9EC from Button, so a change here
  // must be carried through to them.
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
  // The dark square covers rows 4 to 11 and columns 4 to width - 5, inside a grey border of four
  // pixels. Tests address pixels by these offsets; the light one is the square's top left corner.
  QImage img(width, 16, QImage::Format_RGB32);
  img.fill(QColor(0xC0, 0xC0, 0xC0));
  for (int y = 4; y < 12; ++y)
    for (int x = 4; x < width - 4; ++x) img.setPixelColor(x, y, QColor(0x20, 0x40, 0x80));
  img.setPixelColor(4, 4, QColor(0xF0, 0xF0, 0xF0));
  return QPixmap::fromImage(img);
}

// A shown window with one button, so that the mouse and the focus reach it.
struct Host {
  // The window owns the three heap widgets as their parent and deletes them with itself.
  QWidget window;
  TulnXPButton* b;
  QLineEdit* before;
  QLineEdit* after;
  // The widgets are made in the order before, b, after, which is Qt's default tab order; the arrow
  // key test counts on it.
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
  // The button in the fixed grey scheme with the focus.
  TulnXPButton& grey() {
    // Scheme 3 gives the style 3 base 0xF0F0F0 from which the tests work out their shades.
    b->setPalette(pinnedPalette());
    b->setColorScheme(3);
    b->setFocus();
    return *b;
  }
  // Moves the cursor to a point of the button (or outside it) and tells the button.
  void moveTo(QPoint p, Qt::MouseButtons held = Qt::NoButton) {
    // The real cursor is moved along with the event, so a button that asks for the cursor's
    // position gets the same answer. A drag has to pass the button in held, since no real one is
    // down.
    QCursor::setPos(b->mapToGlobal(p));
    QMouseEvent move(QEvent::MouseMove, p, b->mapToGlobal(p), Qt::NoButton, held, Qt::NoModifier);
    QApplication::sendEvent(b, &move);
  }
};

}  // namespace

// The painting tests work out many expected pixels with ShiftColor itself and would not notice a
// change in it, so its results are pinned to fixed numbers here.
TEST(ButtonColours, ArithmeticAsStored) {
  TulnXPButton b;
  // In the proportional rows red and green move by the amount, but blue by blue * amount / 192,
  // cut to a whole number: 0xF0F0F0 with -25 gives 240 - 25 = 0xD7 and, for blue, 240 - 31 = 0xD1.
  // Without the flag blue moves like the others. Channels stop at 0 and 255: 16 - 48 becomes 0.
  struct Case {
    quint32 colour;
    int amount;
    bool proportional, soft;
    quint32 expected;
  } cases[] = {
      {0xC0C0C0, 48, true, false, 0xF0F0F0},  {0xF0F0F0, -25, true, false, 0xD1D7D7},
      {0xF0F0F0, -25, true, true, 0xE1E4E4},  {0xF0F0F0, -25, false, false, 0xD7D7D7},
      {0xF8F8F8, 48, false, false, 0xFFFFFF}, {0x101010, -48, true, false, 0x0C0000},
      {0x123456, 0, true, false, 0x123456},   {0x800000, 48, true, false, 0xA03030},
  };
  for (const Case& c : cases) {
    // The soft bevel halves the amount. -25 becomes -12, so red falls from 240 to 228 (0xE4) and
    // blue by 240 * 12 / 192 = 15 to 225 (0xE1).
    b.setSoftBevel(c.soft);
    EXPECT_EQ(b.ShiftColor(c.colour, c.amount, c.proportional), c.expected)
        << std::hex << c.colour << " " << std::dec << c.amount;
  }
  // The second argument is the level that black is raised to, and brighter channels gain less: 0
  // becomes 176 (0xB0), 128 becomes 176 + 128 * 79 / 255 = 215 (0xD7), and 255 stays.
  EXPECT_EQ(TulnXPButton::LightenColor(0x800000, 176), 0xD7B0B0u);
  EXPECT_EQ(TulnXPButton::LightenColor(0xFFFFFF, 128), 0xFFFFFFu);

  QPalette pal = pinnedPalette();
  // With the top bit set the value is a system colour number, looked up in the palette; without it
  // the colour passes unchanged.
  EXPECT_EQ(TulnXPButton::TranslateColor(0x8000000F, pal), 0xD8E9ECu) << "button face";
  EXPECT_EQ(TulnXPButton::TranslateColor(0x80000012, pal), 0u) << "button text";
  EXPECT_EQ(TulnXPButton::TranslateColor(0x00123456, pal), 0x123456u);
}

// The button is never shown here, so each setter has to bring colors() up to date without waiting
// for a paint.
TEST(ButtonColours, PaletteOfEachScheme) {
  TulnXPButton b;
  b.setPalette(pinnedPalette());
  b.setColorScheme(3);
  EXPECT_EQ(b.colors().BaseColor, 0xF0F0F0u);
  EXPECT_EQ(b.colors().AccentLightColor, 0xD1ADADu);

  b.setColorScheme(2);
  b.setBackColor(0xC0C0C0);
  // The shadow lies 64 below the face, 0xC0 - 0x40 = 0x80; the soft bevel takes off only 32 and
  // gives 0xA0.
  EXPECT_EQ(b.colors().ShadowColor, 0x808080u);
  b.setSoftBevel(true);
  EXPECT_EQ(b.colors().ShadowColor, 0xA0A0A0u) << "every shift halved";
  b.setSoftBevel(false);
  b.setBackColor(0x400080);  // a coloured face: blue is proportional only for style 3
  // Red and green both gain 48, from 0x80 to 0xB0 and from 0 to 0x30. Blue gains 64 * 48 / 192 =
  // 16 in style 3, the type of a new button, and ends at 0x50; in style 2 it gains the full 48 and
  // ends at 0x70.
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
  // Scheme 4 takes its face from the parent's window colour. Channels of 48, 32 and 16 are all
  // below the 64 a shadow takes off, so the shadow is black.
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
  // host has to stay declared before b. Members are destroyed in reverse order, so b leaves its
  // parent first; otherwise the parent would try to delete a child that is not on the heap.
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
  // Each row is the base shifted by its own number: row 10 has 240 - 10 = 230 for red and green
  // and 240 - 12 = 228 for blue, so 0xE4E6E6. The rows picked keep clear of the edge lines.
  for (int row : {3, 10, 21}) EXPECT_EQ(at(b, 37, row), s.base(-row)) << row;
  EXPECT_EQ(s.base(-1), 0xEFEFEFu);
  EXPECT_EQ(s.base(-24), 0xD2D8D8u);
  for (QPoint p : {QPoint(0, 0), QPoint(74, 12), QPoint(37, 24), QPoint(0, 12)})
    EXPECT_EQ(at(b, p.x(), p.y()), 0x733C00u);
  for (QPoint p : {QPoint(1, 1), QPoint(1, 23), QPoint(73, 1), QPoint(73, 23)})
    EXPECT_EQ(at(b, p.x(), p.y()), 0x7B4D10u);
  // The frame is the outermost line, and the edges are the two lines inside it: rows 1, 2, 22 and
  // 23, columns 1, 2, 72 and 73.
  struct Edge {
    QPoint p;
    int shift;
  } edges[] = {{{37, 23}, -48}, {{37, 22}, -32}, {{73, 12}, -36}, {{72, 12}, -24},
               {{37, 1}, 16},   {{37, 2}, 10},   {{1, 12}, -5},   {{2, 12}, -10}};
  for (const Edge& e : edges) EXPECT_EQ(at(b, e.p.x(), e.p.y()), s.base(e.shift)) << e.p.x() << "," << e.p.y();
  // This pixel lies on both edges; the bottom line alone would have left -32.
  EXPECT_EQ(at(b, 73, 22), s.base(-36)) << "the right edge is drawn after the bottom ones";

  int inside = 0;
  for (int y = 0; y < 25; ++y)
    for (int x = 0; x < 75; ++x) inside += b.ButtonRegion().contains(QPoint(x, y));
  // Each corner loses three pixels, itself and its two neighbours along the frame: 4 * 3 = 12.
  EXPECT_EQ(inside, 75 * 25 - 12);
  for (QPoint p : {QPoint(0, 0), QPoint(1, 0), QPoint(0, 1), QPoint(73, 24), QPoint(74, 23)})
    EXPECT_FALSE(b.ButtonRegion().contains(p));
  EXPECT_TRUE(b.ButtonRegion().contains(QPoint(1, 1)));
}

TEST(ButtonStyle3, FocusDefaultAndPressedLooks) {
  Host h{QString()};
  TulnXPButton& b = h.grey();
  ASSERT_TRUE(b.hasFocus());
  // In order: left edge and inner bottom line, outer bottom line, top line, second line, inner
  // columns on both sides.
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

  // The focus has to go first, so that the blue border can only come from being the default
  // button.
  h.after->setFocus();
  b.setDefault(true);
  b.repaint();
  border(blue);  // the window's default button

  // Pressed: the gradient runs upwards and darker, the edges invert.
  QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(30, 12));
  EXPECT_EQ(b.LastState(), 2);
  // The pressed face starts at the base less 32, 0xC8D0D0, and takes off 25 - row more: 21 at row
  // 4 but 5 at row 20, so it is darkest at the top.
  const quint32 dk = b.ShiftColor(0xF0F0F0, -32, true);
  for (int row : {4, 12, 20}) EXPECT_EQ(at(b, 37, row), b.ShiftColor(dk, -(25 - row), true)) << row;
  EXPECT_EQ(at(b, 37, 1), b.ShiftColor(dk, -32, true));
  EXPECT_EQ(at(b, 72, 12), 0xF0F0F0u);
  EXPECT_EQ(at(b, 0, 0), 0x733C00u);
  QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(30, 12));
  EXPECT_EQ(b.LastState(), 0);

  b.setEnabled(false);
  // Disabled, the face is flat: row 12 has -24, not the -12 of the gradient. Frame and corners
  // become shades of the base in place of their fixed blues.
  EXPECT_EQ(at(b, 37, 12), b.ShiftColor(0xF0F0F0, -24, true));
  EXPECT_EQ(at(b, 0, 12), b.ShiftColor(0xF0F0F0, -84, true));
  EXPECT_EQ(at(b, 1, 1), b.ShiftColor(0xF0F0F0, -72, true));
}

TEST(ButtonStyle3, HoverBorderAndMouseOverOut) {
  Host h{QString()};
  TulnXPButton& b = h.grey();
  int overs = 0, outs = 0;
  QObject::connect(&b, &TulnXPButton::MouseOver, [&] { ++overs; });
  QObject::connect(&b, &TulnXPButton::MouseOut, [&] { ++outs; });
  h.moveTo({30, 12});
  h.moveTo({31, 12});
  // Two moves inside the button raise one MouseOver: only coming in from outside counts.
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
  // The cover hides the whole button. The test sends the button no event for this, so QTRY_COMPARE
  // runs the event loop until the count arrives or the time is up.
  cover.setGeometry(90, 30, 100, 50);
  cover.show();
  cover.raise();
  QTRY_COMPARE(outs, 1);
  EXPECT_FALSE(b.MouseIsOver());
  EXPECT_EQ(at(b, 1, 12), 0xE7AE8Cu) << "focus border again";
}

// Every style in its four looks (up with the focus, hover, pressed, disabled), with a
// picture and no caption, against pictures made once and looked at. Set
// VEXA_UPDATE_REFERENCES to write them again.
TEST(ButtonStyles, EachStyleLooksAsStored) {
  Host h{QString()};
  h.window.setPalette(pinnedPalette());
  h.window.setAutoFillBackground(true);
  TulnXPButton& b = *h.b;
  b.setPalette(pinnedPalette());
  b.setColorScheme(3);
  b.setSpecialEffect(1);
  b.setPictureNormal(testPicture());
  const QString folder = testsupport::sourceFolder() + QStringLiteral("/tests/controls/reference");
  // With the variable set, each strip is saved first and then compared with itself, so such a run
  // proves nothing about the looks. Without it, a missing picture loads as a null image and fails.
  const bool update = !qEnvironmentVariableIsEmpty("VEXA_UPDATE_REFERENCES");
  for (int style = 1; style <= 14; ++style) {
    if (style == 3) continue;  // pinned pixel by pixel above
    SCOPED_TRACE(style);
    // The round before left the button disabled. Enabling it and waiting for the hover to end
    // gives each style the same start, so the first look is not a hover one.
    b.setEnabled(true);
    h.moveTo({-20, -20});
    QTRY_VERIFY(!b.MouseIsOver());
    b.setButtonType(style);
    b.setFocus();
    // Four looks of 75 pixels in slots of 77, which leaves two white columns after each.
    QImage strip(4 * 77, 25, QImage::Format_RGB32);
    strip.fill(Qt::white);
    QPainter p(&strip);
    p.drawImage(0, 0, b.surface());
    h.moveTo({37, 12});
    p.drawImage(77, 0, b.surface());
    QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(37, 12));
    p.drawImage(2 * 77, 0, b.surface());
    QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(37, 12));
    h.moveTo({-20, -20});
    QTRY_VERIFY(!b.MouseIsOver());
    b.setEnabled(false);
    p.drawImage(3 * 77, 0, b.surface());
    p.end();
    // The number is padded to two digits: style 4 is kept in style04.png.
    const QString file = folder + QStringLiteral("/style%1.png").arg(style, 2, 10, QLatin1Char('0'));
    if (update) {
      QDir().mkpath(folder);
      strip.save(file);
    }
    EXPECT_EQ(strip, QImage(file).convertToFormat(QImage::Format_RGB32)) << file.toStdString();
  }
}

TEST(ButtonShape, RegionOfEachStyle) {
  QWidget host;
  TulnXPButton b(&host);
  b.resize(75, 25);
  host.show();
  auto pixels = [&] {
    int n = 0;
    for (int y = 0; y < 25; ++y)
      for (int x = 0; x < 75; ++x) n += b.ButtonRegion().contains(QPoint(x, y));
    return n;
  };
  // removed counts the pixels cut from 75 * 25 = 1875, so style 1 keeps 1871 and style 4 keeps
  // 1863.
  const struct { int style, removed; } cases[] = {{1, 4}, {14, 4}, {5, 2}, {4, 12}, {2, 0}, {9, 0}};
  for (const auto& c : cases) {
    b.setButtonType(c.style);
    EXPECT_EQ(pixels(), 75 * 25 - c.removed) << c.style;
  }
  b.setButtonType(5);
  EXPECT_FALSE(b.ButtonRegion().contains(QPoint(74, 0)));
  EXPECT_TRUE(b.ButtonRegion().contains(QPoint(0, 0)));
  b.setButtonType(13);
  EXPECT_TRUE(b.ButtonRegion().contains(QPoint(37, 12)));
  EXPECT_FALSE(b.ButtonRegion().contains(QPoint(2, 2)));
  // The limit is 1537 pixels. An ellipse filling the rectangle covers pi / 4 of it, about 1473,
  // and passes; a rectangle that lost only a few corner pixels does not.
  EXPECT_LT(pixels(), 75 * 25 * 82 / 100);
}

TEST(ButtonPicture, MaskGreyscaleAndSilhouettes) {
  Style3 s;
  TulnXPButton& b = s.b;
  b.setPictureNormal(testPicture());
  // Whole-number division gives (29, 4), and the offsets below count from there: (1, 7) is in the
  // grey border, (6, 6) in the dark square.
  const QPoint at0 = b.PicturePos();
  EXPECT_EQ(at0, QPoint((75 - 16) / 2, (25 - 16) / 2)) << "no caption: centred";
  const int x = at0.x(), y = at0.y();
  const quint32 dark = 0x804020, face7 = at(b, x + 1, y + 7);
  EXPECT_EQ(at(b, x + 6, y + 6), dark);
  EXPECT_EQ(face7, b.ShiftColor(0xF0F0F0, -(y + 7), true)) << "grey mask pixels let the face through";

  b.setUseMaskColor(false);
  EXPECT_EQ(at(b, x + 1, y + 7), 0xC0C0C0u) << "without the mask the grey shows";
  b.setUseMaskColor(true);
  b.setMaskColor(0xFFFFFF);
  EXPECT_EQ(at(b, x + 1, y + 7), 0xC0C0C0u) << "another mask colour leaves the grey opaque";
  b.setMaskColor(0xC0C0C0);

  b.setUseGreyscale(true);
  // The red share is rounded before the sum: 9.6 becomes 10, and 10 + 37.76 + 14.08 = 61.84 gives
  // 62, or 0x3E3E3E. Rounding once at the end would make it 61.44 and so 61.
  const int g = int(std::nearbyint(int(std::nearbyint(0.3 * 0x20)) + 0.59 * 0x40 + 0.11 * 0x80));
  EXPECT_EQ(at(b, x + 6, y + 6), quint32(g * 0x010101));
  b.setUseGreyscale(false);

  b.setEnabled(false);  // style 3: greyscale, one pixel down and right
  EXPECT_EQ(at(b, x + 7, y + 7), quint32(g * 0x010101));
  // Moved by one, the picture has its masked pixel (3, 3) here, so the disabled face shows
  // through.
  EXPECT_EQ(at(b, x + 4, y + 4), b.ShiftColor(0xF0F0F0, -24, true)) << "moved off its first row";

  b.setButtonType(2);  // embossed silhouette of the dark pixels only
  // The grey copy covers offsets 4 to 11 and the white one 5 to 12. Where they overlap, as at (7,
  // 7), grey is on top; (12, 12) belongs to the white copy alone.
  EXPECT_EQ(at(b, x + 6, y + 6), 0x808080u);
  EXPECT_EQ(at(b, x + 7, y + 7), 0x808080u);
  EXPECT_EQ(at(b, x + 12, y + 12), 0xFFFFFFu) << "the highlight copy below right";
  EXPECT_EQ(at(b, x + 4, y + 4), 0xC0C0C0u) << "a light pixel leaves no silhouette";

  // An odd width is not skewed.
  b.setEnabled(true);
  b.setPictureNormal(testPicture(15));
  const QPoint p15 = b.PicturePos();
  // At width 15 the square runs from column 4 to 10. A wrong row length would push each row
  // further sideways, so both ends are checked on every row; row 4 is left out for its light
  // pixel.
  for (int row = 5; row < 12; ++row) {
    EXPECT_EQ(at(b, p15.x() + 4, p15.y() + row), dark) << row;
    EXPECT_EQ(at(b, p15.x() + 10, p15.y() + row), dark) << row;
  }
}

TEST(ButtonPicture, PictureOverOnlyWithANormalPictureAndLayout) {
  Host h{QString()};
  TulnXPButton& b = *h.b;
  b.setColorScheme(3);
  QPixmap red(16, 16);
  red.fill(Qt::red);
  b.setPictureOver(red);
  h.moveTo({37, 12});
  ASSERT_TRUE(b.MouseIsOver());
  // The mouse is over the button, yet the hover picture waits for a normal one. Setting that
  // brings it up without another mouse move.
  EXPECT_NE(b.surface().pixel(37, 12), qRgb(255, 0, 0));
  b.setPictureNormal(testPicture());
  EXPECT_EQ(b.surface().pixel(37, 12), qRgb(255, 0, 0)) << "hover shows PictureOver";

  // The caption and the picture side by side, and a blank caption centres the picture.
  b.resize(120, 40);
  b.setCaption(QStringLiteral("Scan"));
  // Position 0 puts the picture left of the caption with a gap of 4, position 1 right of it with
  // the same gap, position 2 above it with a gap of 2.
  const auto cap = b.CaptionRect();
  EXPECT_EQ(b.PicturePos(), QPoint(cap.left - 16 - 4, (40 - 16) / 2));
  b.setPicturePosition(1);
  EXPECT_EQ(b.PicturePos().x(), b.CaptionRect().right + 4);
  b.setPicturePosition(2);
  EXPECT_EQ(b.PicturePos(), QPoint((120 - 16) / 2, b.CaptionRect().top - 16 - 2));
  // Spaces alone count as no caption, so position 2 stops mattering and the picture goes to (52,
  // 12).
  b.setCaption(QStringLiteral("   "));
  EXPECT_EQ(b.PicturePos(), QPoint((120 - 16) / 2, (40 - 16) / 2));
}

TEST(ButtonColours, SchemeTwoHoverFaceIsBorrowedForThePaint) {
  Host h{QString()};
  TulnXPButton& b = *h.b;
  b.setButtonType(2);
  b.setColorScheme(2);
  b.setBackColor(0x0000C0);
  b.setBackOver(0xC00000);
  EXPECT_EQ(at(b, 37, 12), 0x0000C0u);
  h.moveTo({37, 12});
  EXPECT_EQ(at(b, 37, 12), 0xC00000u);
  // The hover colour is on screen, but the property and the derived colours must still hold the
  // normal face.
  EXPECT_EQ(b.BackColor(), 0x0000C0u);
  EXPECT_EQ(b.colors().FaceColor, 0x0000C0u);
}

TEST(ButtonEvents, AccessKeys) {
  // A doubled ampersand stands for itself and makes no key, and one at the very end makes none
  // either. The key is reported in lower case: E&XIT gives x.
  const struct {
    const char* caption;
    const char* key;
  } cases[] = {{"&Save", "s"},    {"a&&b", ""}, {"a&&b&x", "x"}, {"&", ""}, {"Fees && &Bonds", "b"},
               {"a&&b&&c&x", ""}, {"ab&", ""},  {"E&XIT", "x"},  {"", ""}};
  TulnXPButton b;
  for (const auto& c : cases) {
    b.setCaption(QString::fromUtf8(c.caption));
    EXPECT_EQ(b.AccessKey(), QString::fromUtf8(c.key)) << c.caption;
  }
  Host h;
  int clicks = 0;
  QObject::connect(h.b, &TulnXPButton::Click, [&] { ++clicks; });
  EXPECT_EQ(h.b->shortcut(), QKeySequence(QStringLiteral("Alt+S")));
  QTest::keyClick(&h.window, Qt::Key_S, Qt::AltModifier);
  EXPECT_EQ(clicks, 1);
  // The new caption has no access key, so the old Alt+S must stop working too.
  h.b->setCaption(QStringLiteral("a&&b"));
  QTest::keyClick(&h.window, Qt::Key_S, Qt::AltModifier);
  QTest::keyClick(&h.window, Qt::Key_B, Qt::AltModifier);
  EXPECT_EQ(clicks, 1);
}

namespace {
// Records the mouse events and clicks of a button.
struct Recorder {
  // A press is logged with button and x, so down1@10 is the left button at x 10; the right button
  // is 2.
  QStringList log;
  // The lambdas hold this, so a Recorder must not move and has to outlive the button's last event.
  // Connect it before other handlers: Qt calls them in order of connection, and an earlier one
  // could change the button that gets logged.
  explicit Recorder(TulnXPButton* b) {
    QObject::connect(b, &TulnXPButton::MouseDown, [this](int& button, int&, float& x, float&) {
      log << QStringLiteral("down%1@%2").arg(button).arg(x);
    });
    QObject::connect(b, &TulnXPButton::MouseUp,
                     [this](int& button, int&, float&, float&) { log << QStringLiteral("up%1").arg(button); });
    QObject::connect(b, &TulnXPButton::Click, [this] { log << QStringLiteral("click"); });
  }
};
}  // namespace

TEST(ButtonEvents, MouseButtonsPressesAndDrags) {
  Host h;
  TulnXPButton& b = *h.b;
  Recorder r(&b);
  QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(r.log, QStringList({"down1@10", "up1", "click"}));

  // The right button never looks pressed and never clicks.
  r.log.clear();
  QTest::mousePress(&b, Qt::RightButton, {}, QPoint(10, 10));
  EXPECT_EQ(b.LastState(), 0);
  QTest::mouseRelease(&b, Qt::RightButton, {}, QPoint(10, 10));
  EXPECT_EQ(r.log, QStringList({"down2@10", "up2"}));

  // A handler that turns the press into a right one stops the click.
  r.log.clear();
  // The button is passed by reference. The Recorder was connected first and still logs down1; the
  // 2 written here then stops the click, while the release goes on reporting 1.
  auto c = QObject::connect(&b, &TulnXPButton::MouseDown, [](int& button, int&, float&, float&) { button = 2; });
  QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(10, 10));
  QObject::disconnect(c);
  EXPECT_EQ(r.log, QStringList({"down1@10", "up1"}));

  // Press, drag out (up look), back in (pressed), out again and release: no click.
  r.log.clear();
  h.moveTo({10, 10});
  QTest::mousePress(&b, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(b.LastState(), 2);
  // The button is 75 wide, so x 200 is outside it.
  h.moveTo({200, 10}, Qt::LeftButton);
  EXPECT_EQ(b.LastState(), 0);
  h.moveTo({12, 10}, Qt::LeftButton);
  EXPECT_EQ(b.LastState(), 2);
  EXPECT_FALSE(b.MouseIsOver()) << "cleared after each pressed paint";
  h.moveTo({200, 10}, Qt::LeftButton);
  QTest::mouseRelease(&b, Qt::LeftButton, {}, QPoint(200, 10));
  EXPECT_EQ(r.log, QStringList({"down1@10", "up1"}));
  EXPECT_EQ(b.LastState(), 0);

  // A double-click replays the press: pressed look again, one click in all.
  r.log.clear();
  QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(10, 10));
  QTest::mouseDClick(&b, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(r.log.first(3), QStringList({"down1@10", "up1", "click"}));
  // The replayed press comes with x 0 and the real one with x 10, which tells them apart in the
  // log.
  EXPECT_TRUE(r.log.contains("down1@0")) << r.log.join(' ').toStdString();
  EXPECT_EQ(r.log.count("click"), 1);

  // A disabled button takes no input.
  r.log.clear();
  b.setEnabled(false);
  QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(10, 10));
  b.click();
  EXPECT_TRUE(r.log.isEmpty());
}

TEST(ButtonEvents, KeysSpaceArrowsAndToggle) {
  Host h;
  TulnXPButton& b = *h.b;
  Recorder r(&b);
  b.setFocus();
  // Space gives the pressed look going down and the click coming up, and logs no mouse events.
  QTest::keyPress(&b, Qt::Key_Space);
  EXPECT_EQ(b.LastState(), 2);
  EXPECT_TRUE(r.log.isEmpty());
  QTest::keyRelease(&b, Qt::Key_Space);
  EXPECT_EQ(r.log, QStringList({"click"}));
  EXPECT_EQ(b.LastState(), 0);

  QTest::keyPress(&b, Qt::Key_A);
  QTest::keyRelease(&b, Qt::Key_Space);  // no space down before it
  EXPECT_EQ(r.log.size(), 1);

  // Right moves to the next widget in tab order, Up to the previous one.
  QTest::keyClick(&b, Qt::Key_Right);
  EXPECT_TRUE(h.after->hasFocus());
  b.setFocus();
  QTest::keyClick(&b, Qt::Key_Up);
  EXPECT_TRUE(h.before->hasFocus());
  b.setFocus();
  QList<int> codes;
  // KeyDown comes before the focus moves, and a code set to 0 cancels the move. The 37 expected
  // below is the Windows code of the left arrow, not Qt::Key_Left.
  QObject::connect(&b, &TulnXPButton::KeyDown, [&](int& code, int&) {
    codes << code;
    code = 0;
  });
  QTest::keyClick(&b, Qt::Key_Left);
  EXPECT_TRUE(b.hasFocus()) << "a handler that clears KeyCode keeps the focus";
  EXPECT_EQ(codes, QList<int>({37}));

  // Toggle: every click inverts Value before Click; a set Value looks pressed.
  QList<bool> seen;
  // Value is read inside the handler, which proves the order: the first entry is already true
  // although the button started out false.
  QObject::connect(&b, &TulnXPButton::Click, [&] { seen << b.Value(); });
  b.setCheckBoxBehaviour(true);
  QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(b.LastState(), 2);
  b.click();
  EXPECT_EQ(b.LastState(), 0);
  QTest::mouseClick(&b, Qt::LeftButton, {}, QPoint(10, 10));
  EXPECT_EQ(seen, QList<bool>({true, false, true}));
  b.setValue(false);
  EXPECT_EQ(b.LastState(), 0);
  EXPECT_EQ(seen.size(), 3) << "Value set in code raises nothing";
}

TEST(ButtonEvents, DisableRefreshHoldsThePaint) {
  Style3 s;
  TulnXPButton& b = s.b;
  const QImage before = b.surface();
  // From here the setters store their values but leave the picture alone; Refresh then paints all
  // the changes at once.
  b.DisableRefresh();
  b.setColorScheme(2);
  b.setBackColor(0x00FF00);
  b.setCaption(QStringLiteral("&New"));
  EXPECT_EQ(b.surface(), before);
  b.Refresh();
  EXPECT_NE(b.surface(), before);
  EXPECT_EQ(at(b, 0, 0), 0x733C00u);
  // The base is 0x00FF00 plus 48, or 0x00FF30: green is already full, and a blue of 0 has nothing
  // to grow by. Row 12 takes off 12 and leaves 0x00F324.
  EXPECT_EQ(at(b, 4, 12), b.ShiftColor(b.ShiftColor(0x00FF00, 48, true), -12, true));
}

TEST(ButtonBag, LoadsWithDefaultsAndSavesEveryKeyInOrder) {
  QWidget host;
  host.setPalette(pinnedPalette());
  TulnXPButton b(&host);
  QList<QString> notices;
  QObject::connect(&b, &TulnXPButton::PropertyChanged, [&](const QString& k) { notices << k; });
  b.setPictureOver(testPicture());
  EXPECT_EQ(notices, QList<QString>({"PICO"}));

  // Keys match in either case, as tx and fx show. Missing ones take load defaults, which are not
  // those of a new button: type 2 here, but 3 for fresh below. The PictureOver set earlier is
  // emptied as well.
  b.ReadProperties({{"tx", "&Locate"}, {"BCOL", 0x123456}, {"fx", 1}});
  EXPECT_EQ(b.ButtonType(), 2);
  EXPECT_EQ(b.Caption(), "&Locate");
  EXPECT_EQ(b.AccessKey(), "l");
  EXPECT_EQ(b.BackColor(), 0x123456u);
  EXPECT_EQ(b.BackOver(), 0x123456u) << "missing BCOLO takes BCOL";
  EXPECT_EQ(b.ForeColor(), 0x80000012u);
  EXPECT_EQ(b.ForeOver(), 0x80000012u);
  EXPECT_EQ(b.MaskColor(), 0xC0C0C0u);
  EXPECT_EQ(b.ColorScheme(), 1);
  EXPECT_EQ(b.SpecialEffect(), 1);
  EXPECT_TRUE(b.Enabled());
  EXPECT_TRUE(b.ShowFocusRect());
  EXPECT_TRUE(b.UseMaskColor());
  EXPECT_TRUE(b.PictureOver().isNull());

  QStringList keys;
  for (const auto& kv : b.WriteProperties()) keys << kv.first;
  EXPECT_EQ(keys.join(' '),
            "BTYPE TX ENAB FONT COLTYPE FOCUSR BCOL BCOLO FCOL FCOLO MCOL MPTR UMCOL SOFT PICPOS NGREY "
            "FX HAND CHECK VALUE");
  // HAND is the eighteenth key, so its index changes when a key is added before it.
  EXPECT_FALSE(b.WriteProperties()[17].second.toBool()) << "HAND is False for a loaded button";

  TulnXPButton fresh(&host);
  EXPECT_EQ(fresh.ButtonType(), 3);
  EXPECT_EQ(fresh.BackColor(), 0xFFFFFFu);
  EXPECT_EQ(fresh.ForeOver(), 0xFF0000u);
  EXPECT_EQ(fresh.FontName(), "Verdana");
  EXPECT_EQ(fresh.FontSize(), 8);
  EXPECT_EQ(fresh.Version(), "2.0.6");
  fresh.setPictureNormal(testPicture());
  fresh.setCheckBoxBehaviour(true);
  fresh.setValue(true);
  // The map sorts its keys, so loading must not rely on the order in which they were saved.
  QVariantMap bag;
  for (const auto& kv : fresh.WriteProperties()) bag.insert(kv.first, kv.second);
  EXPECT_TRUE(bag.value("HAND").toBool());
  EXPECT_FALSE(bag.contains("ImageIndex"));
  TulnXPButton copy(&host);
  copy.ReadProperties(bag);
  EXPECT_EQ(copy.ButtonType(), 3);
  EXPECT_EQ(copy.BackColor(), 0xFFFFFFu);
  EXPECT_TRUE(copy.Value());
  EXPECT_EQ(copy.PictureNormal().size(), QSize(16, 16));

  // ImageIndex takes a picture of the window's image list; an index it lacks changes nothing.
  QObject list(&host);
  // The button finds the list by this object name and its pictures through the ListImages
  // property. Indexes count from 1, so 2 is past the end of this list.
  list.setObjectName(QStringLiteral("IMG"));
  QPixmap wide(24, 8);
  wide.fill(Qt::blue);
  list.setProperty("ListImages", QVariantList{QVariant::fromValue(wide)});
  copy.setImageIndex(1);
  EXPECT_EQ(copy.PictureNormal().size(), QSize(24, 8));
  copy.setImageIndex(2);
  EXPECT_EQ(copy.PictureNormal().size(), QSize(24, 8));
  // The index is kept and saved even though no picture belongs to it.
  EXPECT_EQ(copy.WriteProperties().last(), qMakePair(QString("ImageIndex"), QVariant(2)));
}

TEST(ButtonEvents, WindowsKeepTheirMembers) {
  QWidget window;
  TulnXPButton b("iDoc", "&Save", &window);
  b.setLeft(1500);
  b.setTop(600);
  // Left and Top are in twips, 15 to the pixel: 1500 / 15 = 100 and 600 / 15 = 40. They read back
  // as they were set.
  EXPECT_EQ(b.pos(), QPoint(100, 40));
  EXPECT_EQ(b.Left(), 1500);
  EXPECT_EQ(b.Top(), 600);
  b.setToolTipText(" Save record ");
  EXPECT_EQ(b.toolTip(), " Save record ");
  b.setText("&Edit");  // through the base: the access key follows at the next paint
  b.resize(75, 25);
  window.show();
  QTest::qWait(0);
  b.repaint();
  EXPECT_EQ(b.AccessKey(), "e");
}

// For looking at the buttons: every style in every scheme, up, focused and disabled.
TEST(ButtonStyles, Screenshot) {
  // Nothing is compared here; the test only makes a picture, and only when asked to.
  if (qEnvironmentVariableIsEmpty("VEXA_SCREENSHOTS")) GTEST_SKIP() << "VEXA_SCREENSHOTS not set";
  QWidget window;
  window.resize(4 * 3 * 82 + 10, 14 * 30 + 10);
  for (int scheme = 1; scheme <= 4; ++scheme)
    for (int look = 0; look < 3; ++look)
      for (int style = 1; style <= 14; ++style) {
        auto* b = new TulnXPButton(QStringLiteral("b"), QStringLiteral("&Save"), &window);
        // There are three columns for each scheme: scheme 2 with look 1 is column 1 * 3 + 1 = 4,
        // at x 5 + 4 * 82 = 333.
        b->setGeometry(5 + ((scheme - 1) * 3 + look) * 82, 5 + (style - 1) * 30, 78, 26);
        b->setColorScheme(scheme);
        b->setButtonType(style);
        b->setSpecialEffect(look == 1 ? 1 : 0);
        b->setBackColor(0xE0C0A0);
        if (style % 2) b->setPictureNormal(testPicture());
        if (look == 1) b->setDefault(true);
        if (look == 2) b->setEnabled(false);
      }
  window.show();
  QTest::qWait(50);
  testsupport::screenshot(&window, QStringLiteral("TulnXPButton"));
}
