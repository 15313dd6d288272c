#pragma once
// SANE reads where its configuration lies once a process, so every test of this
// executable shares one private configuration folder and changes only which backends
// its dll.conf lists ("test": SANE's virtual scanners; "": no scanner).

#include "platform/scan/scanner.h"

#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <gtest/gtest.h>

inline QString saneBackends(const QByteArray& backends) {
  static QTemporaryDir dir;
  qputenv("SANE_CONFIG_DIR", QFile::encodeName(dir.path()));
  QFile conf(dir.filePath("dll.conf"));
  EXPECT_TRUE(conf.open(QIODevice::WriteOnly | QIODevice::Truncate));
  conf.write(backends + "\n");
  conf.close();
  scan::resetAvailability();
  scan::setSelectedDevice({});
  return dir.path();
}

// Every test starts with no scanner, so none probes the machine's own.
struct NoScannerEnvironment : ::testing::Environment {
  void SetUp() override { saneBackends(""); }
};
