/*
 * Builds a throwaway installation on disk and points the process at it. The constructor saves two
 * environment variables, redirects them into a temporary folder and writes a letterhead; the
 * destructor puts the saved values back. The write methods then lay down settings, sibling
 * registry entries or accounts for the program's own readers, so a test calls them before the code
 * that reads those files.
 */
#include "fixture.h"

#include "common/registry.h"
#include "common/mainfrm.h"
#include "shell/users.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace startuptest {

Installation::Installation() : m_oldRegistry(qgetenv("VEXA_REGISTRY")), m_oldRuntime(qgetenv("XDG_RUNTIME_DIR")) {
  qputenv("VEXA_REGISTRY", registryFile().toLocal8Bit());
  const QString runtime = m_env.path() + "/run";
  QDir().mkpath(runtime);
  // The runtime folder is for its owner alone, as XDG_RUNTIME_DIR is specified to be.
  QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  qputenv("XDG_RUNTIME_DIR", runtime.toLocal8Bit());
  QFile rtf(forms() + "/gTitle.rtf");
  EXPECT_TRUE(rtf.open(QIODevice::WriteOnly));
  rtf.write("{\\rtf1\\ansi{\\fonttbl{\\f0 Times New Roman;}}\\f0\\fs24 Planning Board of the Town\\par}");
  UseOwnSettingsKey();
}

Installation::~Installation() {
  qputenv("VEXA_REGISTRY", m_oldRegistry);
  qputenv("XDG_RUNTIME_DIR", m_oldRuntime);
}

QString Installation::registryFile() const { return m_env.path() + "/registry.ini"; }

void Installation::writeSettings(QStringList tail) const {
  tail.prepend(data());
  writeLines(settingsFile(), tail);
}

void Installation::installSibling(const QString& folder) const {
  QString ep = folder, ae = "Tamro";
  RegWriteString(RegistryHive::LocalMachine, kSiblingSettingsKey, "EP", ep);
  RegWriteString(RegistryHive::LocalMachine, kSiblingSettingsKey, "AE", ae);
}

void Installation::writeUsers(const QList<QStringList>& accounts, const QString& countLine, bool oldStyle) const {
  // A null countLine gives the true number of accounts; an empty but non-null one is written as
  // given, so a test can store a wrong count.
  QStringList lines{countLine.isNull() ? QString::number(accounts.size()) : countLine};
  for (const QStringList& a : accounts) {
    const QString password = oldStyle || a[1].isEmpty() ? a[1] : HashPassword(a[1], kFixtureIterations);
    lines << ScrambleField(a[0]) + ',' + ScrambleField(password) + ',' + ScrambleField(a[2]);
  }
  writeLines(usersFile(), lines);
}

QStringList settingsTail(const QString& backup, const QString& share, const QString& size, const QString& font) {
  return {"Town of Brisa",
          "1 Main St",
          "Brisa",
          "NY",
          "12345",
          "555-0100",
          backup,
          share,
          size,
          font,
          "NYS Fire Prevention & Bldg Code",
          "Building and Zoning Codes",
          "0"};
}

}  // namespace startuptest
