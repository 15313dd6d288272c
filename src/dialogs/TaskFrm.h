#pragma once
// The wait window of long operations: no caption, a white panel with a message line
// (Label1, "One moment please.." unless the caller writes another) and a blue progress
// bar (Label2) along the top edge, hidden until the caller sets its width. A finished
// pass sets the width to 4360 twips, a little more than the window is wide.
//
// Callers show it modeless, let it paint (PauseSeconds or processEvents), work, and
// unload it. While it is shown the windows under it take no commands.

#include "common/DefaultInstance.h"

#include <QDialog>

class QLabel;

class TaskFrm : public QDialog, public DefaultInstance<TaskFrm> {
  Q_OBJECT

 public:
  TaskFrm();
  QLabel* Label1;
  QLabel* Label2;
  QLabel* Label5;

  // The wait window a window's activation lets go (unloadLater) is hidden at once and
  // is no longer the default instance, so no command picks it up while it waits to be
  // destroyed; unload() destroys it together with the current one.
  static void unloadLater();
  static void unload();

  static constexpr int kFullWidth = 4360;  // twips
  // Shows the bar `twips` wide (0 to 4360).
  void setProgress(int twips);
  int progress() const;  // twips
};
