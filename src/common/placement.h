#pragma once
// Windows open wholly inside the available area of their screen (the desktop less its
// panels), frame and title bar included, and a dialog opened over a window stays above
// it: a window manager left to itself may put a tall window's bottom edge below a small
// screen, or a dialog beneath the window it belongs to.

#include <QMargins>
#include <QRect>

class QWidget;

// Where a window's frame goes: `frame` moved (never grown) so that it lies inside
// `area`; a frame larger than the area keeps its top left corner on the area's.
QRect FitFrameInto(const QRect& frame, const QRect& area);

// Fits one window now: shrinks a resizable window that is larger than the area, then
// moves its frame inside the area. A window that was never placed is first centred over
// the window it opens from (else over the area).
void FitOnScreen(QWidget* window);

// Fits every top-level window when it is shown (and once more when its frame is known)
// and again whenever a shown window grows,
// and makes a dialog without an owner belong to the window active when it opens. Once
// per program; later calls do nothing.
void KeepWindowsOnScreen();
