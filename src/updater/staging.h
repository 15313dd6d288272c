#pragma once
// The files of one run: fetched and checked into a hidden folder of the installation,
// then put in place together, and put back when one of them cannot be.

#include "updater/updateerror.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <vector>

namespace upd {

// Writes a file whole under its name: the old one stays until the new one is complete.
void writeWhole(const QString& path, const QByteArray& bytes);
// Copies a file whole: the target changes only when every byte was written.
void copyWhole(const QString& source, const QString& target);
// Leftovers of a run that was killed: its staging folder with partial files.
void removeLeftovers();

// The files of one run: fetched and checked into a hidden folder of the installation,
// then put in place together. What each replaced is kept until the last is in place,
// so that a failure on the way puts every file back as it was.
class Staging {
 public:
  Staging();
  QString newFile();
  void add(const QString& staged, const QString& target);
  // Stages bytes made here (the list, its signature, the marker for the main program).
  void addBytes(const QByteArray& bytes, const QString& target);
  void commit();

 private:
  struct Replaced {
    QString target;
    QString backup;                // what the target held, or "" when it is new
    QStringList createdFolders;    // deepest last
    bool replaced = false;
  };

  void replace(const QString& staged, const QString& target, std::vector<Replaced>* done);
  static void rollback(const std::vector<Replaced>& done);

  QTemporaryDir m_dir;
  std::vector<std::pair<QString, QString>> m_files;
};

}  // namespace upd
