#pragma once
// The wait cursor for the length of a scope, e.g. a save that may wait for another
// workstation's lock. Nothing happens in a program without a user interface.

#include <QCoreApplication>
#include <QGuiApplication>

class WaitCursor {
 public:
  WaitCursor() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
      QGuiApplication::setOverrideCursor(Qt::WaitCursor);
      m_set = true;
    }
  }
  ~WaitCursor() {
    if (m_set) QGuiApplication::restoreOverrideCursor();
  }
  // What `work` returns, with the wait cursor shown only while it runs.
  template <typename Work>
  static auto during(Work&& work) {
    WaitCursor busy;
    return work();
  }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  bool m_set = false;
};
