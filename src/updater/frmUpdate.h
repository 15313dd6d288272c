#pragma once
// The progress window of an update and the updates themselves: over the Internet
// (doUpdate), to a transfer folder (storeupdates) and from one (loadUpdates).

#include "common/DefaultInstance.h"

#include <QWidget>

class QGroupBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;
class UpdateLock;

namespace upd {

class frmUpdate final : public QWidget, public DefaultInstance<frmUpdate> {
  Q_OBJECT
 public:
  frmUpdate();

  QGroupBox* fraStatus;
  QLabel* lblStatus;
  QProgressBar* barStatus;
  QStatusBar* staBar;
  QLabel* staPanel[2];
  // Stops the transfer under way; nothing of the installation has changed yet.
  QPushButton* cmdCancel;
  // True while the window may be closed: never while files of the installation are
  // being replaced.
  bool updDone = true;

  void doUpdate();
  void storeupdates();
  void loadUpdates();
  // Copies source to target whole (the target changes only when every byte arrived);
  // `sha256`, when given, gets the copy's hash. A missing source is an error; so is a
  // source that is no regular file, one of another length than `size` (when given,
  // checked before a byte is read and while reading), and Cancel while a run may be
  // cancelled.
  bool HardCopy(const QString& source, const QString& target, const QString& status, QByteArray* sha256 = nullptr,
                qint64 size = -1);
  void FinishProgressBar();
  void setPanel(int panel, const QString& text);

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void runUpdate(bool web);
  void finish();
  // Another updater holds the installation, or its folder cannot be written.
  void refuseSecondRun(const UpdateLock& lock);
  // While files are only fetched, Cancel (or closing the window) stops the run.
  void setCancellable(bool cancellable);
  void throwIfCancelled() const;
  bool m_running = false;  // a run is working on this window: it stays until the run ends
  bool m_cancellable = false;
  bool m_cancelled = false;
};

}  // namespace upd
