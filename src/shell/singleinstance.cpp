/*
 * Lets one copy of the program run per user and display, with a lock file as the judge and a local
 * socket beside it as the messenger. The copy that gets the lock keeps it in g_lock and listens on
 * the socket; a refused copy can connect and send kActivate, whereupon the holder raises its
 * window. Both sides work out the paths for themselves, so folder and name must come out alike in
 * each process.
 */
#include "shell/singleinstance.h"

#include "common/mainfrm.h"

#include <QApplication>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QWidget>

#include <memory>
#include <unistd.h>

namespace {

std::unique_ptr<QLockFile> g_lock;
QLocalServer* g_server = nullptr;

const char kActivate[] = "activate\n";

QString lockPath() {
  return SingleInstanceFolder() + QLatin1Char('/') + SingleInstanceName() + QStringLiteral(".lock");
}
QString socketPath() {
  return SingleInstanceFolder() + QLatin1Char('/') + SingleInstanceName() + QStringLiteral(".sock");
}

// Call it only with the lock held: removing a live holder's socket file would cut that holder off
// from later starts. If listen fails, the lock still keeps others out.
void listenForActivation() {
  g_server = new QLocalServer(qApp);
  g_server->setSocketOptions(QLocalServer::UserAccessOption);
  QLocalServer::removeServer(socketPath());  // left by a killed instance; the lock says we are the one
  if (!g_server->listen(socketPath())) return;
  QObject::connect(g_server, &QLocalServer::newConnection, g_server, [] {
    while (QLocalSocket* peer = g_server->nextPendingConnection()) {
      QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
      QObject::connect(peer, &QLocalSocket::readyRead, peer, [peer] {
        if (peer->readAll().contains("activate")) BringProgramToFront();
      });
    }
  });
}

}  // namespace

QString SingleInstanceFolder() {
  QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (folder.isEmpty()) folder = QDir::tempPath();
  return folder;
}

// Characters outside the set become underscores, to suit a file name: user id 1000 on display ":0"
// ends in "1000-_0".
QString SingleInstanceName() {
  QString display = qEnvironmentVariable("DISPLAY");
  if (display.isEmpty()) display = qEnvironmentVariable("WAYLAND_DISPLAY");
  if (display.isEmpty()) display = QGuiApplication::platformName();
  display.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]")), QStringLiteral("_"));
  return QStringLiteral("vexa-") + QString::number(getuid()) + QLatin1Char('-') + display;
}

bool ClaimSingleInstance() {
  if (g_lock) return true;
  QDir().mkpath(SingleInstanceFolder());
  auto lock = std::make_unique<QLockFile>(lockPath());
  lock->setStaleLockTime(0);  // held for the whole run; only a dead holder makes it stale
  if (!lock->tryLock(0)) {
    if (lock->error() == QLockFile::LockFailedError) return false;
    return true;  // the folder cannot hold a lock: run rather than refuse to start
  }
  g_lock = std::move(lock);
  listenForActivation();
  return true;
}

bool ActivateRunningInstance() {
  QLocalSocket socket;
  socket.connectToServer(socketPath());
  if (!socket.waitForConnected(2000)) return false;
  socket.write(kActivate);
  const bool sent = socket.waitForBytesWritten(2000);
  socket.disconnectFromServer();
  return sent;
}

// The socket goes before the lock, so that closing it cannot remove the socket file of a
// successor, which listens only once it has the lock.
void ReleaseSingleInstance() {
  delete g_server;
  g_server = nullptr;
  g_lock.reset();
}

// A modal dialog comes first because it blocks input to the windows behind it. Failing that and a
// visible dashboard, the first visible window titled "Tamro..." is taken, else the first visible
// one.
void BringProgramToFront() {
  QWidget* target = QApplication::activeModalWidget();
  if (!target) target = FindWindow(QStringLiteral("scheduler"));
  if (!target || !target->isVisible()) {
    target = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets()) {
      if (!w->isVisible()) continue;
      if (w->windowTitle().trimmed().startsWith(QLatin1String("Tamro"))) {
        target = w;
        break;
      }
      if (!target) target = w;
    }
  }
  if (!target) return;
  if (target->isMinimized()) target->showNormal();
  target->show();
  target->raise();
  target->activateWindow();
}
