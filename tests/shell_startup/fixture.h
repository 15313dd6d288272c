#pragma once
// Temporary program and data folders with their own settings registry, runtime
// folder (for the single-instance lock) and letterhead, so that start-up, the
// settings file and the users file can run as on a fresh installation.

#include "support/support.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <ostream>

// Readable failure messages for texts.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace startuptest {

class Installation : public testsupport::TempFolders {
 public:
  Installation();
  ~Installation();

  QString registryFile() const;
  QString programFile(const QString& name) const { return program() + '/' + name; }
  QString settingsFile() const { return programFile(QStringLiteral("PTamro.ini")); }
  QString usersFile() const { return programFile(QStringLiteral("Users.Set")); }
  // A complete settings file whose line 1 is the data folder and the rest as given.
  void writeSettings(QStringList linesTwoToFourteen) const;
  // The sibling suite's registry key with its program folder.
  void installSibling(const QString& folder) const;
  // Users.Set from plain accounts (name, password, role); passwords stored hashed
  // unless `oldStyle`, which stores them scrambled as an earlier version did. An
  // empty password is stored empty (an account without one).
  void writeUsers(const QList<QStringList>& accounts, const QString& countLine = QString(),
                  bool oldStyle = false) const;

 private:
  QTemporaryDir m_env;
  QByteArray m_oldRegistry, m_oldRuntime;
};

// The lines of a complete settings file (2 to 14) with the given font size, backup
// and share lines.
QStringList settingsTail(const QString& backup = "0", const QString& share = "False", const QString& size = "12",
                         const QString& font = "Times New Roman");

// Low iteration count for fixture hashes: the stored count is what verification uses.
constexpr int kFixtureIterations = 1000;

}  // namespace startuptest
