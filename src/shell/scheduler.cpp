#include "shell/scheduler.h"

#include "shell/PrefFrm.h"
#include "shell/UserMgr.h"
#include "shell/dialogkit.h"
#include "shell/mainfrm.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>

using dialogkit::px;

scheduler::scheduler() {
  setObjectName(QStringLiteral("scheduler"));
  setWindowTitle(QStringLiteral(" Tamro Dashboard"));
  resize(px(7980), px(8115));
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame(QPoint(), size());
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }

  mfile = menuBar()->addMenu(QStringLiteral("&File"));
  mfile->setObjectName(QStringLiteral("mfile"));
  Quit = addCommand(mfile, "Quit", QStringLiteral("&Quit"));
  moptions = menuBar()->addMenu(QStringLiteral("&Options"));
  moptions->setObjectName(QStringLiteral("moptions"));
  changepsw = addCommand(moptions, "changepsw", QStringLiteral("Change &Password"));
  mhelp = menuBar()->addMenu(QStringLiteral("&Help"));
  mhelp->setObjectName(QStringLiteral("mhelp"));
  report = menuBar()->addMenu(QStringLiteral("&Admin"));
  report->setObjectName(QStringLiteral("report"));
  usermanage = addCommand(report, "usermanage", QStringLiteral("User Management"));
  defaults = addCommand(report, "defaults", QStringLiteral("&Preferences Settings.."));

  connect(Quit, &QAction::triggered, this, &QWidget::close);
  connect(changepsw, &QAction::triggered, this, &scheduler::changepsw_Click);
  connect(usermanage, &QAction::triggered, this, &scheduler::usermanage_Click);
  connect(defaults, &QAction::triggered, this, &scheduler::defaults_Click);

  auto* body = new QLabel(this);
  body->setObjectName(QStringLiteral("body"));
  body->setAlignment(Qt::AlignCenter);
  setCentralWidget(body);
}

QAction* scheduler::addCommand(QMenu* menu, const char* name, const QString& caption) {
  QAction* action = menu->addAction(caption);
  action->setObjectName(QString::fromLatin1(name));
  return action;
}

void scheduler::usermanage_Click() {
  editingOwnPassword = false;
  UserMgr::instance()->exec();
}

void scheduler::defaults_Click() { PrefFrm::instance()->exec(); }

void scheduler::changepsw_Click() { ChangeOwnPassword(); }

void scheduler::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) {
    postitForChecklist = false;
    SetFormOpenFlag(kDashboard);
    activeFormCode = kDashboard;
  }
}

void scheduler::closeEvent(QCloseEvent* event) {
  event->accept();
  recordFormOpen[kDashboard] = false;
  EnableCaseWindowButtons(kDashboard);
  QApplication::quit();
}
