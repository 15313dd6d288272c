#include "reviews/ReviewWindows.h"

#include "cases/FormRegistry.h"
#include "common/mainfrm.h"
#include "reviews/Agencyfrm.h"
#include "reviews/SEQRAfrm.h"
#include "reviews/mapsfrm.h"
#include "reviews/wetlfrm.h"

#include <QTimer>

namespace {
// A window whose table cannot be opened has said why; it goes again at once, so no
// window stands open over a table it cannot show.
template <class W>
QWidget* openReviewWindow() {
  const bool loaded = W::exists();
  W* window = W::instance();
  if (!loaded && window->loadFailed()) QTimer::singleShot(0, window, &QWidget::close);
  return window;
}
}  // namespace

void RegisterReviewWindows() {
  RegisterFormOpener(kSeqraWindow, openReviewWindow<SEQRAfrm>);
  RegisterFormOpener(kAgencyWindow, openReviewWindow<Agencyfrm>);
  RegisterFormOpener(kMapsWindow, openReviewWindow<mapsfrm>);
  RegisterFormOpener(kWetlandsWindow, openReviewWindow<wetlfrm>);
}
