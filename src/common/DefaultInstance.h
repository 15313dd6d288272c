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

 private:
  static inline QPointer<T> s_instance;
};
