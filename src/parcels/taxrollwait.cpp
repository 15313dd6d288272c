/*
 * Ties the shared wait window to one object: the constructor shows it with an empty bar, the
 * destructor unloads it. In between, each setBar() tells the observer, redraws on a visible change
 * and ends in pump(). The observer is global, so it outlives any single pass.
 */
#include "parcels/taxrollwait.h"

#include "dialogs/TaskFrm.h"
#include "common/msgbox.h"
#include "common/mainfrm.h"

#include <QApplication>
#include <QLabel>
#include <cmath>

namespace {
TaxRollWait::Observer g_observer;
constexpr int kPumpEveryMs = 50;
}  // namespace

void TaxRollWait::setObserver(Observer observer) { g_observer = std::move(observer); }

TaxRollWait::TaxRollWait(const QString& message) : m_message(message) {
  TaskFrm* w = TaskFrm::instance();
  w->Label1->setText(message);
  w->setProgress(0);
  w->show();
  w->raise();
  QApplication::processEvents();
  m_sincePump.start();
  if (g_observer) g_observer(m_message, 0);
}

TaxRollWait::~TaxRollWait() {
  TaskFrm::unload();
  QApplication::processEvents();
}

void TaxRollWait::setBar(double twips) {
  m_bar = twips;
  if (g_observer) g_observer(m_message, twips);
  // The bar moves in whole pixels: a width that shows no change is not drawn again.
  const int pixels = int(std::lround(twips)) / 15;
  // At 15 twips a pixel, 100 and 104 both give 6 and draw once; 105 gives 7. The start value -1
  // makes even a first width of 0 draw.
  if (pixels != m_shownPixels) {
    m_shownPixels = pixels;
    if (TaskFrm* w = TaskFrm::existing()) w->setProgress(int(std::lround(twips)));
  }
  pump();
}

void TaxRollWait::pump() {
  if (m_sincePump.elapsed() < kPumpEveryMs) return;
  QApplication::processEvents();
  // Restarted after the events ran, so their own time does not count towards the 50 ms.
  m_sincePump.restart();
}

bool AdminOnlyRefused(const QString& what) {
  if (isAdmin) return false;
  MsgBox(QStringLiteral("Only an administrator can ") + what + QLatin1Char('.'), vb::vbExclamation,
         QStringLiteral(" Administrator Only"));
  return true;
}
