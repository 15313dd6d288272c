// The updater: brings the main program up to date and starts it again.
#include "common/mainfrm.h"
#include "updater/Mainfrm.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Updater"));
  QApplication::setApplicationVersion(QStringLiteral(VEXA_VERSION));
  programFolder = QCoreApplication::applicationDirPath();
  return upd::Main();
}
