/*
 * Shows a frameless wait panel with a message and a progress bar during long work. setProgress()
 * resizes the bar and paints it at once, and progress() reads the value back from the bar's width.
 * Letting go of the window takes two steps: unloadLater() remembers the released instance in
 * `leaving`, and unload() destroys that one as well as the current one.
 */
#include "dialogs/TaskFrm.h"

#include "dialogs/dialogkit.h"

#include <QFrame>
#include <QLabel>
#include <QPointer>

using namespace dialogkit;

TaskFrm::TaskFrm() {
  setObjectName(QStringLiteral("TaskFrm"));
  setFont(formFont());
  // Set before fixClientSize(), which adds to the flags it finds and so keeps the window
  // frameless.
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  fixClientSize(this, 4305, 1335);
  setWindowModality(Qt::ApplicationModal);  // no second command while the work runs
  setAutoFillBackground(true);
  QPalette pal = palette();
  pal.setColor(QPalette::Window, Qt::white);
  setPalette(pal);

  auto* border = new QFrame(this);
  border->setFrameStyle(QFrame::Box | QFrame::Plain);
  border->setGeometry(rect());

  Label5 = label(this, "Label5", QString(), 150, 285, 4005, 900);
  Label5->setFrameStyle(QFrame::Box | QFrame::Plain);
  Label5->setStyleSheet(QStringLiteral("QLabel { background: white; color: #a0a0a0; }"));
  Label5->setAutoFillBackground(true);

  // Created after Label5, so it is stacked above that white panel.
  Label1 = label(this, "Label1", QStringLiteral("One moment please.."), 270, 555, 3765, 345);
  Label1->setAlignment(Qt::AlignCenter);
  QFont f = Label1->font();
  f.setPointSizeF(f.pointSizeF() + 1);
  f.setBold(true);
  Label1->setFont(f);

  Label2 = label(this, "Label2", QString(), 0, 0, 15, 135);
  Label2->setAutoFillBackground(true);
  QPalette blue = Label2->palette();
  blue.setColor(QPalette::Window, QColor(0, 0, 255));
  Label2->setPalette(blue);
  Label2->setVisible(false);
}

void TaskFrm::setProgress(int twips) {
  Label2->setVisible(true);
  Label2->resize(px(qBound(0, twips, kFullWidth)), Label2->height());
  // Paints immediately; an update() would wait for the event loop, which does not run while the
  // caller works.
  Label2->repaint();
}

int TaskFrm::progress() const { return Label2->width() * kTwipsPerPixel; }

namespace {
QPointer<TaskFrm> leaving;  // let go by unloadLater(), not yet destroyed
}  // namespace

void TaskFrm::unloadLater() {
  // Fetched first, because the base call below gives up the default instance.
  TaskFrm* w = existing();
  if (!w) return;
  DefaultInstance<TaskFrm>::unloadLater();
  leaving = w;
}

void TaskFrm::unload() {
  // The QPointer turns null once the window is destroyed, and deleting null does nothing.
  delete leaving.data();
  DefaultInstance<TaskFrm>::unload();
}
