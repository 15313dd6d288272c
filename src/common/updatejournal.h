#pragma once
// What an update of the program folder writes before it replaces the first file, so
// that an update cut short (the updater killed, the machine off) is finished or taken
// back by the next start of the updater or of the program, and what keeps two
// updaters off one program folder. The updater writes the journal; both programs read
// it.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

// One file an update puts in place. Names of staged files are names inside the
// update's staging folder.
struct UpdateJournalEntry {
  QString target;              // absolute path of the installed file
  QString staged;              // the new bytes, until they are in place
  QString backup;              // the old bytes; "" when the target did not exist
  QByteArray sha256;           // of the new bytes (raw)
  int mode = 0644;             // of the installed file
  QStringList createdFolders;  // made for the target, outermost first
};

struct UpdateJournal {
  bool takingBack = false;  // a failure was met: the files go back, never forward
  std::vector<UpdateJournalEntry> entries;
};

// The journal is a file of the staging folder; it is written whole or not at all.
bool WriteUpdateJournal(const QString& stagingFolder, const UpdateJournal& journal);
bool ReadUpdateJournal(const QString& stagingFolder, UpdateJournal* journal);
bool HasUpdateJournal(const QString& stagingFolder);

// Puts one staged file in place with its mode; false with errno set when it cannot be.
bool PlaceUpdateFile(const QString& stagingFolder, const UpdateJournalEntry& entry);
// Puts back what the update replaced and removes what it added, last file first.
// Gives the files that could not be put back.
QStringList TakeBackUpdate(const QString& stagingFolder, const UpdateJournal& journal);

// What the start of a program found of an update cut short.
struct InterruptedUpdate {
  enum Outcome { None, Completed, TakenBack, NotPutBack } outcome = None;
  QStringList notPutBack;
};

// Finishes every update cut short in `folder`: completed where every new file is there
// and matches its hash, else taken back. A staging folder is removed once its update
// is finished; one whose files could not all be put back stays for the next start.
// A journal that names a file outside `folder` (other than `mainProgram`, the main
// program where the settings place it) is not followed. The caller holds the folder's
// update lock.
InterruptedUpdate FinishInterruptedUpdates(const QString& folder, const QString& mainProgram = QString());
// True when a staging folder of `folder` holds a journal.
bool HasInterruptedUpdate(const QString& folder);
// What the user is told of it ("" for None).
QString InterruptedUpdateText(const InterruptedUpdate& found);
constexpr const char* kInterruptedUpdateTitle = "Interrupted Update";

// At a program's start: when an update of `folder` was cut short and no updater is at
// work on it, finishes it and says so. True when it showed a message.
bool FinishInterruptedUpdateAtStart(const QString& folder, const QString& mainProgram = QString());

// The lock on a program folder's update, held by one updater at a time for its whole
// run (a lock of the file `.update.lock`, freed by the system when the process ends).
class UpdateLock {
 public:
  explicit UpdateLock(const QString& folder);  // tries once, never waits
  ~UpdateLock();
  UpdateLock(const UpdateLock&) = delete;
  UpdateLock& operator=(const UpdateLock&) = delete;
  bool held() const { return m_fd >= 0 && m_held; }
  // The reason the lock file could not be opened (0 when it was: another holds it).
  int openError() const { return m_openError; }

 private:
  int m_fd = -1;
  bool m_held = false;
  int m_openError = 0;
};

// The name pattern of staging folders in the program folder.
constexpr const char* kStagingPattern = ".update-*";
