#pragma once
// The files of one run: fetched and checked into a hidden folder of the installation,
// then put in place together, and put back when one of them cannot be.

#include "common/updatejournal.h"
#include "updater/updateerror.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <functional>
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
// A test stops a run at a point of its replacing: before the file of that index is put
// in place (the number of files: after the last). An empty one restores none.
void setReplaceSeam(std::function<void(int index)> seam);

class Staging {
 public:
  Staging();
  QString newFile();
  // A file fetched and checked against `sha256`, to go to `target`.
  void add(const QString& staged, const QString& target, const QByteArray& sha256);
  // Stages bytes made here (the list, its signature, the marker for the main program).
  void addBytes(const QByteArray& bytes, const QString& target);
  // Puts every staged file in place, or none: on a failure the files already replaced
  // are put back and the error goes on to the caller. A journal in the staging folder
  // lets the next start finish what a killed run began.
  void commit();

 private:
  struct Staged {
    QString staged, target;
    QByteArray sha256;
  };
  UpdateJournalEntry prepare(const Staged& s, int index);
  void finished();

  QTemporaryDir m_dir;
  std::vector<Staged> m_files;
};

}  // namespace upd
