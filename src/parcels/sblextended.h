#pragma once
// The extended parcel layout (18 fields: CONTACT, MAILING, EASTCOORD, NORTHCOORD and
// GISLINK beside the 13 of the older layout): the add and rewrite that carry those
// fields, the conversion of an older parcel file, and the dashboard's "Synchronize SBL
// Repository" command that converts when needed and then copies the tax roll in.
//
// The add and rewrite belong with the parcel data service; they live here as free
// functions over its state (parcelDbPath, sblVersion and its current parcel row).

#include <QString>
#include <memory>

class QSqlQuery;

namespace db {
class Connection;
class Staging;
}

// A parcel as the extended writers take it, in argument order.
struct ExtendedParcel {
  QString key, contact, owner, location, east, north, mailing;
  // Key cut to 40 and upper-cased; contact and owner cut to 30, location and mailing to
  // 80, east and north to 20; an empty owner, contact or location becomes "?".
  void prepare();
};


// Writes parcels with their extended fields into one parcel file. The fields of the
// extended layout are written only when the file has them (more than 13 fields).
// Several writes go into one transaction of the caller on connection().
class SblExtendedWriter {
 public:
  SblExtendedWriter();
  ~SblExtendedWriter();
  bool open(const QString& parcelFile);  // false with lastError()
  std::shared_ptr<db::Connection> connection() const { return m_conn; }
  int fieldCount() const { return m_fieldCount; }
  // ok is false (with lastError()) when the lookup itself failed.
  bool exists(const QString& key, bool* ok);
  bool add(ExtendedParcel p);
  bool update(ExtendedParcel p);  // the row whose SBLF equals the (prepared) key

  // Many parcels at once, as add() or update() would write them one by one (a key given
  // twice: the later one counts). They are gathered apart from the parcel table, which
  // other workstations keep reading and writing meanwhile, and brought in by short
  // transactions that write only the parcels that differ, so that another workstation's
  // save waits for one of them at most; all or nothing, nevertheless: a failure takes
  // back what was written (see UndoInterruptedSynchronisation for a workstation stopped
  // half-way). A failure names the parcel that could not be stored when it can be found
  // (failedKey).
  bool beginStaging();
  bool stage(ExtendedParcel p);
  bool bringInStaged(QString* failedKey = nullptr);
  void dropStaged();
  QString lastError() const { return m_error; }

 private:
  bool run(QSqlQuery& q, const ExtendedParcel& p, bool withKey);
  void findRefused(QString* failedKey);
  std::shared_ptr<db::Connection> m_conn;
  std::unique_ptr<QSqlQuery> m_find, m_insert, m_update;
  std::unique_ptr<db::Staging> m_staged;
  int m_fieldCount = 0;
  QString m_error;
};

// Takes back a synchronisation of the tax roll into `connection`'s parcel table that was
// cut off half-way (its workstation stopped), when one was; one still running on another
// workstation is left alone. False (with `error`) when it could not be taken back now.
bool UndoInterruptedSynchronisation(db::Connection& connection, QString* error = nullptr);

// The members of the parcel data service. The four further texts are taken and not
// stored. SBLAddExtended appends a row (its caller has made sure the key is new);
// SBLUpdateExtended rewrites the service's current parcel row. Both give false and
// show the database's message when the row cannot be stored.
bool SBLAddExtended(const QString& key, const QString& contact, const QString& owner, const QString& location,
                    const QString& east, const QString& north, const QString& mailing, const QString& = {},
                    const QString& = {}, const QString& = {}, const QString& = {});
bool SBLUpdateExtended(const QString& key, const QString& contact, const QString& owner, const QString& location,
                       const QString& east, const QString& north, const QString& mailing, const QString& = {},
                       const QString& = {}, const QString& = {}, const QString& = {});

// Builds the program folder's sbl18.mdb from the open parcel table (parcelDbPath): a
// copy of the blank wrk/sbl18.mdb filled by the field map. The file appears only when
// every row was copied; false (after a message) when nothing usable was made.
bool convertOldSBLtoSBL18();

// Puts `source` in place of `target`: the old target is kept as "<name>.bak" beside
// it, and the new file arrives through a temporary copy and one rename, so that at no
// moment is there no parcel file or half of one. False with a reason.
bool ReplaceDatabaseFile(const QString& source, const QString& target, QString* error);
