/*
 * Builds calling windows whose four hidden boxes hold known text, so a test can tell a box that
 * was written from one left alone, and arms a driver for a modal dialog before the blocking call
 * that opens it.
 */
#include "fixtures.h"

#include "support/support.h"

#include <QDir>
#include <QPixmap>
#include <QTest>
#include <gtest/gtest.h>

namespace dialogtest {

FakeCaller::FakeCaller(const QString& objectName) : window(new QWidget) {
  window->setObjectName(objectName);
  for (int n = 1; n <= 4; ++n) {
    auto* box = new QLineEdit(window.get());
    box->setObjectName(QStringLiteral("Pass%1").arg(n));
    box->setText(QStringLiteral("old%1").arg(n));
    box->setVisible(false);
  }
}

QLineEdit* FakeCaller::pass(int n) const { return window->findChild<QLineEdit*>(QStringLiteral("Pass%1").arg(n)); }

void withModal(const std::function<void(QWidget*)>& drive, const std::function<void()>& show) {
  // Registered before show() runs, because show() does not return until the modal dialog has
  // closed.
  testsupport::onNextModal([drive](QWidget* w) {
    // Keys and focus go where a user's would only once the window manager activated it.
    EXPECT_TRUE(QTest::qWaitForWindowActive(w));
    drive(w);
  });
  show();
}

void screenshot(QWidget* window, const QString& name) { testsupport::screenshot(window, name); }

}  // namespace dialogtest
