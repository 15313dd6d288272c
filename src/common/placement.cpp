#include "common/placement.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

// The frame a window will get. Before a window manager has framed a window its margins
// read as zero: the frames of the windows already shown tell how large they will be.
QMargins frameMarginsOf(const QWidget* window) {
  const QMargins own(window->geometry().left() - window->frameGeometry().left(),
                     window->geometry().top() - window->frameGeometry().top(),
                     window->frameGeometry().right() - window->geometry().right(),
                     window->frameGeometry().bottom() - window->geometry().bottom());
  if (!own.isNull()) return own;
  QMargins seen;
  for (const QWidget* other : QApplication::topLevelWidgets()) {
    if (other == window || !other->isVisible()) continue;
    const QRect f = other->frameGeometry(), g = other->geometry();
    seen.setLeft(std::max(seen.left(), g.left() - f.left()));
    seen.setTop(std::max(seen.top(), g.top() - f.top()));
    seen.setRight(std::max(seen.right(), f.right() - g.right()));
    seen.setBottom(std::max(seen.bottom(), f.bottom() - g.bottom()));
  }
  return seen;
}

bool isPlacedWindow(const QWidget* w) {
  if (!w->isWindow()) return false;
  switch (w->windowType()) {
    case Qt::Popup:
    case Qt::ToolTip:
    case Qt::Desktop:
    case Qt::SplashScreen:
    case Qt::ForeignWindow:
    case Qt::CoverWindow: return false;
    default: return true;
  }
}

QWidget* ownerFor(const QWidget* window) {
  if (QWidget* p = window->parentWidget()) return p->window();
  QWidget* active = QApplication::activeWindow();
  return active && active != window && active->isVisible() ? active : nullptr;
}

class Keeper : public QObject {
 public:
  using QObject::QObject;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Resize && watched->isWidgetType()) {
      // A shown window that grows (the dashboard widened for its meeting panel) may
      // now reach past the screen's edge: it is fitted again. Shrinking never needs it.
      auto* w = static_cast<QWidget*>(watched);
      const auto* resize = static_cast<QResizeEvent*>(event);
      const QSize before = resize->oldSize(), after = resize->size();
      if (w->isWindow() && w->isVisible() && before.isValid() &&
          (after.width() > before.width() || after.height() > before.height()) && isPlacedWindow(w) && !m_fitting) {
        m_fitting = true;
        FitOnScreen(w);
        m_fitting = false;
      }
      return false;
    }
    if (event->type() != QEvent::Show || !watched->isWidgetType()) return false;
    auto* w = static_cast<QWidget*>(watched);
    if (!isPlacedWindow(w)) return false;
    // A dialog without an owner is kept above the window it was opened from.
    if (qobject_cast<QDialog*>(w) && !w->parentWidget() && w->windowHandle())
      if (QWidget* owner = ownerFor(w); owner && owner->windowHandle() && owner->windowHandle() != w->windowHandle())
        w->windowHandle()->setTransientParent(owner->windowHandle());
    FitOnScreen(w);
    // Once the window manager has framed it, its real frame decides.
    QTimer::singleShot(150, w, [p = QPointer<QWidget>(w)] {
      if (p && p->isVisible()) FitOnScreen(p);
    });
    return false;
  }

 private:
  bool m_fitting = false;  // a fit resizes the window itself
};

}  // namespace

QRect FitFrameInto(const QRect& frame, const QRect& area) {
  QRect r = frame;
  if (r.right() > area.right()) r.moveRight(area.right());
  if (r.bottom() > area.bottom()) r.moveBottom(area.bottom());
  if (r.left() < area.left()) r.moveLeft(area.left());
  if (r.top() < area.top()) r.moveTop(area.top());
  return r;
}

void FitOnScreen(QWidget* window) {
  if (!window || !window->isWindow()) return;
  if (window->windowState() & (Qt::WindowMaximized | Qt::WindowFullScreen | Qt::WindowMinimized)) return;
  QWidget* owner = ownerFor(window);
  const QScreen* screen = owner && owner->isVisible() ? owner->screen() : window->screen();
  if (!screen) screen = QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect area = screen->availableGeometry();
  const QMargins m = frameMarginsOf(window);

  // Too large: a window that may be resized is made to fit.
  const QSize room(area.width() - m.left() - m.right(), area.height() - m.top() - m.bottom());
  QSize size = window->size();
  if (size.width() > room.width() || size.height() > room.height()) {
    const QSize fitted = size.boundedTo(room).expandedTo(window->minimumSize());
    if (fitted != size) {
      window->resize(fitted);
      size = window->size();
    }
  }
  // pos() is where the frame's corner goes, framed yet or not.
  QRect frame(window->pos(), QSize(size.width() + m.left() + m.right(), size.height() + m.top() + m.bottom()));
  if (!window->testAttribute(Qt::WA_Moved)) {
    const QRect over = owner && owner->isVisible() ? owner->frameGeometry() : area;
    frame.moveCenter(over.center());
  }
  const QRect fitted = FitFrameInto(frame, area);
  if (fitted.topLeft() != window->pos() || !window->testAttribute(Qt::WA_Moved)) window->move(fitted.topLeft());
}

void KeepWindowsOnScreen() {
  static Keeper* keeper = nullptr;
  if (keeper || !qApp) return;
  keeper = new Keeper(qApp);
  qApp->installEventFilter(keeper);
}
