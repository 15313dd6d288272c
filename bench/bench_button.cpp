// The command button's paint: 1 000 style-3 buttons of 75 x 25 painted in turn (time per
// paint), and a window of 40 buttons repainted whole (must stay well under a frame).
//   bench_button
#include "benchutil.h"
#include "controls/TulnXPButton.h"

#include <QApplication>
#include <QImage>
#include <QPixmap>
#include <cstdio>
#include <memory>
#include <vector>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);

  QImage icon(16, 16, QImage::Format_RGB32);
  icon.fill(QColor(0xC0, 0xC0, 0xC0));
  for (int y = 3; y < 13; ++y)
    for (int x = 3; x < 13; ++x) icon.setPixelColor(x, y, QColor(0x20, 0x40, 0x80));
  const QPixmap picture = QPixmap::fromImage(icon);

  QWidget host;
  host.resize(800, 800);
  std::vector<TulnXPButton*> buttons;
  for (int i = 0; i < 1000; ++i) {
    auto* b = new TulnXPButton(QStringLiteral("b%1").arg(i), QStringLiteral("&Save"), &host);
    b->setGeometry((i % 10) * 78, (i / 10 % 30) * 26, 75, 25);
    b->setColorScheme(i % 2 ? 3 : 1);
    b->setSpecialEffect(1);
    if (i % 2) b->setPictureNormal(picture);
    buttons.push_back(b);
  }
  host.show();
  QApplication::processEvents();

  const double all = bench::medianMs([&] {
    for (TulnXPButton* b : buttons) b->PaintButton(0, true);
  });
  std::printf("paint of one 75x25 style-3 button: %.1f us (1 000 buttons: %.2f ms)\n", all * 1000.0 / 1000, all);

  QWidget window;
  window.resize(640, 480);
  for (int i = 0; i < 40; ++i) {
    auto* b = new TulnXPButton(QStringLiteral("w%1").arg(i), QStringLiteral("&Next"), &window);
    b->setGeometry((i % 8) * 80, (i / 8) * 30, 75, 25);
    if (i % 3 == 0) b->setPictureNormal(picture);
  }
  window.show();
  QApplication::processEvents();
  const double repaint = bench::medianMs([&] {
    for (TulnXPButton* b : window.findChildren<TulnXPButton*>()) b->PaintButton(0, true);
    window.repaint();
  });
  std::printf("window of 40 buttons, every button painted and the window repainted: %.2f ms\n", repaint);
  return 0;
}
