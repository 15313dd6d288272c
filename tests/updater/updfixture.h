#pragma once
// An installation for the updater tests: a program folder with the main program and a
// signed version list, an update server on 127.0.0.1 and the key both trust.

#include "common/mainfrm.h"
#include "common/registry.h"
#include "support/httpserver.h"
#include "support/support.h"
#include "updater/Mainfrm.h"
#include "updater/frmUpdate.h"
#include "updater/modUpdate.h"
#include "updater/signing.h"
#include "updater/versionlist.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <gtest/gtest.h>

namespace updtest {

inline QString hexHash(const QByteArray& bytes) {
  return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

// The fifth and sixth fields of a component line: what vouches for the bytes.
inline QString hashAndSize(const QByteArray& bytes) { return hexHash(bytes) + "," + QString::number(bytes.size()); }

// A component line as published, with the hash and size of bytes that nobody serves.
inline QString hashed(const QString& line) {
  return line + (line.count(',') >= 3 ? "," : ",,") + hashAndSize(line.toUtf8());
}

inline void setSetting(const QString& name, QString value) {
  RegWriteString(RegistryHive::LocalMachine, QString::fromLatin1(kOwnSettingsKey), name, value);
}

inline void writeFile(const QString& path, const QByteArray& bytes) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  f.write(bytes);
}

inline QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Every file under a folder with its bytes, s.dat and the updaters' lock file aside
// (no part of the installation).
inline QMap<QString, QByteArray> snapshot(const QString& folder) {
  QMap<QString, QByteArray> files;
  QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
  while (it.hasNext()) {
    const QString path = it.next();
    const QString rel = QDir(folder).relativeFilePath(path);
    if (rel != QLatin1String("s.dat") && rel != QLatin1String(".update.lock")) files[rel] = readFile(path);
  }
  return files;
}

// The SHA-256 of every file of the installation, as `snapshot` sees them.
inline QMap<QString, QString> sha256s(const QString& folder) {
  QMap<QString, QString> hashes;
  const auto files = snapshot(folder);
  for (auto it = files.cbegin(); it != files.cend(); ++it) hashes[it.key()] = hexHash(it.value());
  return hashes;
}

// The staging folders an update left in the installation.
inline QStringList stagingFolders(const QString& folder) {
  return QDir(folder).entryList({".update-*"}, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

class Installation : public ::testing::Test {
 protected:
  void SetUp() override {
    upd::resetUpdaterValues();
    QByteArray pub;
    ASSERT_TRUE(upd::MakeKeyPair(&m_private, &pub));
    setSetting(QStringLiteral("UPDATEKEY"), QString::fromLatin1(pub));
    setSetting(QStringLiteral("UPDATESERVER"), server.base());
    writeFile(prog() + "/vexa", "old main program");
    QFile::setPermissions(prog() + "/vexa", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    upd::mainExePath = prog() + "/vexa";
  }
  void TearDown() override {
    upd::setExtraTrustedCertificates({});
    upd::setTransferPace(0, 0);
    upd::resetUpdaterValues();
  }

  QString prog() const { return folders.program(); }
  QByteArray sign(const QByteArray& list) const { return upd::SignData(list, m_private); }

  // Publishes a list (lines joined by CR LF) and its signature.
  void publish(const QStringList& lines, testsupport::HttpTestServer* on = nullptr) {
    const QByteArray list = lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n";
    published = list;
    (on ? on : &server)->answer("/pdist/v.dat", list);
    (on ? on : &server)->answer("/pdist/v.dat.sig", sign(list));
  }
  void installList(const QStringList& lines) {
    writeFile(prog() + "/v.dat", lines.join(QStringLiteral("\r\n")).toUtf8() + "\r\n");
  }
  // A component line with the hash of its bytes, served by the server.
  QString offer(const QString& name, const QString& version, const QString& destination, const QByteArray& bytes,
                testsupport::HttpTestServer* on = nullptr) {
    (on ? on : &server)->answer("/pdist/" + name, bytes);
    return name + "," + version + "," + destination + ",," + hashAndSize(bytes);
  }

  void runWebUpdate() {
    upd::frmUpdate::instance()->doUpdate();
    upd::frmUpdate::unload();
  }

  testsupport::TempFolders folders{false};
  testsupport::HttpTestServer server;
  testsupport::MsgBoxScript boxes;
  QByteArray published;
  QByteArray m_private;
};

}  // namespace updtest
