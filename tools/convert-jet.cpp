// Converts the Access (Jet) data files of a data folder into the program's SQLite files,
// as the program offers the administrator at start-up: for preparing several folders.
#include "platform/db/jetconvert.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList arguments = app.arguments();
  if (arguments.size() != 2) {
    std::fprintf(stderr, "usage: convert-jet FOLDER\n");
    return 2;
  }
  const QString folder = QFileInfo(arguments[1]).absoluteFilePath();
  if (!QFileInfo(folder).isDir()) {
    std::fprintf(stderr, "convert-jet: %s is not a folder\n", qPrintable(QDir::toNativeSeparators(folder)));
    return 2;
  }
  // A conversion stopped half-way leaves a data file missing: it is finished before the
  // folder is looked at.
  bool busy = false;
  for (const QString& line : db::jet::finishUnfinished(folder, &busy)) std::printf("%s\n", qPrintable(line));
  const QStringList files = db::jet::findJetFiles(folder);
  if (files.isEmpty() && !busy) {
    std::printf("%s holds no Access files of the program; nothing to convert.\n",
                qPrintable(QDir::toNativeSeparators(folder)));
    return 0;
  }
  db::jet::Watch watch;
  bool told = false;
  watch.waiting = [&told](const QString& holder) {
    if (!told) std::printf("Waiting: %s is converting the files of this folder.\n", qPrintable(holder));
    std::fflush(stdout);
    told = true;
  };
  const db::jet::FolderResult result = db::jet::convertFiles(folder, files, watch);
  std::printf("%s\n", qPrintable(db::jet::summaryText(result)));
  return result.allConverted() ? 0 : 1;
}
