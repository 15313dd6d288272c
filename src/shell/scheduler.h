#pragma once
// The dashboard: the main window, open for the whole run. Its menus lead to every
// other part of the program; closing it ends the program.

#include "shell/common/DefaultInstance.h"

#include <QMainWindow>

class QAction;
class QMenu;

class scheduler : public QMainWindow, public DefaultInstance<scheduler> {
  Q_OBJECT

 public:
  scheduler();

  // Menus and the commands on them, by their names.
  QMenu* mfile;
  QMenu* moptions;
  QMenu* mhelp;
  QMenu* report;  // "&Admin", shown to the administrator role only
  QAction* Quit;
  QAction* changepsw;
  QAction* usermanage;
  QAction* defaults;

  void usermanage_Click();
  void defaults_Click();
  void changepsw_Click();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  QAction* addCommand(QMenu* menu, const char* name, const QString& caption);
};
