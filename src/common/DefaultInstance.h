#pragma once
// Each window class has one default instance, made on first use and gone when the
// window is unloaded (closed and destroyed). Usage:
//   class sblfrm : public QDialog, public DefaultInstance<sblfrm> { ... };
//   sblfrm::instance()->show();

#include <QPointer>
#include <QWidget>

template <class T>
class DefaultInstance {
 public:
  static T* instance() {
    if (!s_instance) {
      T* w = new T();
      w->setAttribute(Qt::WA_DeleteOnClose, true);
      s_instance = w;
    }
    return s_instance.data();
  }
  static bool exists() { return !s_instance.isNull(); }
  static T* existing() { return s_instance.data(); }
  // Unload: destroys the window (it runs its unload handling through its destructor).
  static void unload() { delete s_instance.data(); }
  // Unload for a window whose events are still being delivered: hidden now, destroyed
  // once they are. It stops being the default instance at once, so nothing picks up a
  // window that is about to go (the next instance() makes a new one).
  static void unloadLater() {
    T* w = s_instance.data();
    if (!w) return;
    s_instance.clear();
    w->hide();
    w->deleteLater();
  }

 private:
  static inline QPointer<T> s_instance;
};
