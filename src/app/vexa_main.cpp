// The main program. It takes no arguments; start-up does the rest.
#include "shell/startup.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("vexa"));
  QApplication::setQuitOnLastWindowClosed(true);
  if (!StartProgram()) return 0;
  return app.exec();
}
