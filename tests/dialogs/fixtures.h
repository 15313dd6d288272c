#pragma once
// What the dialog tests share: a fake calling window with the hidden Pass boxes, a
// runner for modal dialogs, and screenshots for looking at the windows.

#include "common/services.h"

#include <QLineEdit>
#include <QList>
#include <QUrl>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

namespace dialogtest {

// A window with invisible QLineEdit children Pass1..Pass4, as the case window, the
// dashboard and the fees and bonds windows carry them.
struct FakeCaller {
  std::unique_ptr<QWidget> window;
  explicit FakeCaller(const QString& objectName = QStringLiteral("feesfrm"));
  QLineEdit* pass(int n) const;
  QString text(int n) const { return pass(n)->text(); }
};

// Records what would have gone to the desktop instead of opening it.
struct DesktopRecorder {
  QList<QUrl> opened;
  bool succeed = true;
  DesktopRecorder() {
    setDesktopOpenHook([this](const QUrl& url) {
      opened << url;
      return succeed;
    });
  }
  ~DesktopRecorder() { setDesktopOpenHook({}); }
};

// Runs `show` (which opens a modal dialog) and, once the dialog is up, `drive` on it.
void withModal(const std::function<void(QWidget*)>& drive, const std::function<void()>& show);

// Saves the window's image as <dir>/<name>.png when VEXA_SCREENSHOTS names a folder.
void screenshot(QWidget* window, const QString& name);

}  // namespace dialogtest
