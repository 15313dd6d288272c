// Builds the blank database files of wrk/ from the schema.
#include "platform/db/schema.h"

#include <QCoreApplication>
#include <cstdio>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: mkblankdb <folder>\n");
    return 2;
  }
  QString error;
  if (!db::buildBlankDatabases(QString::fromLocal8Bit(argv[1]), &error)) {
    std::fprintf(stderr, "mkblankdb: %s\n", qPrintable(error));
    return 1;
  }
  return 0;
}
