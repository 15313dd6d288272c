#include "parcels/sblextended.h"

#include "parcels/mdb.h"
#include "parcels/oldSBL.h"
#include "parcels/rps.h"
#include "parcels/taxroll.h"
#include "parcels/taxrollwait.h"
#include "platform/db/connection.h"
#include "platform/db/parcelsquare.h"
#include "platform/db/textindex.h"
#include "platform/db/staging.h"
#include "common/msgbox.h"
#include "common/mainfrm.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

const QString kUnknown = QStringLiteral("?");
constexpr int kOlderLayoutFields = 13;

QString nativePath(const QString& path) { return QDir::toNativeSeparators(path); }

// Extended-layout fields, written only where the table has them.
const QString kExtendedSet = QStringLiteral(", CONTACT = ?, MAILING = ?, EASTCOORD = ?, NORTHCOORD = ?");

}  // namespace

void ExtendedParcel::prepare() {
  key = key.left(40).toUpper();
  contact = contact.left(30);
  owner = owner.left(30);
  location = location.left(80);
  east = east.left(20);
  north = north.left(20);
  mailing = mailing.left(80);
  if (owner.isEmpty()) owner = kUnknown;
  if (contact.isEmpty()) contact = kUnknown;
  if (location.isEmpty()) location = kUnknown;
}

// ---------------------------------------------------------------------------------

SblExtendedWriter::SblExtendedWriter() = default;

SblExtendedWriter::~SblExtendedWriter() {
  dropStaged();
  m_find.reset();
  m_insert.reset();
  m_update.reset();
}

bool SblExtendedWriter::open(const QString& parcelFile) {
  db::Error error;
  m_conn = db::Connection::open(parcelFile, &error);
  if (!m_conn) {
    m_error = error.text;
    return false;
  }
  m_fieldCount = int(m_conn->columns(QStringLiteral("SBL")).size());
  if (m_fieldCount == 0) {
    m_error = nativePath(parcelFile) + QStringLiteral(" has no table SBL.");
    m_conn.reset();
    return false;
  }
  const bool extended = m_fieldCount > kOlderLayoutFields;
  const QSqlDatabase database = m_conn->database();
  m_find = std::make_unique<QSqlQuery>(database);
  m_insert = std::make_unique<QSqlQuery>(database);
  m_update = std::make_unique<QSqlQuery>(database);
  m_find->setForwardOnly(true);
  const bool ok =
      m_find->prepare(QStringLiteral("SELECT SBLF FROM SBL WHERE SBLF = ?")) &&
      m_insert->prepare(extended ? QStringLiteral("INSERT INTO SBL (SBLF, ASSOC, LOCN1, CONTACT, MAILING, EASTCOORD, "
                                                  "NORTHCOORD) VALUES (?, ?, ?, ?, ?, ?, ?)")
                                 : QStringLiteral("INSERT INTO SBL (SBLF, ASSOC, LOCN1) VALUES (?, ?, ?)")) &&
      m_update->prepare(QStringLiteral("UPDATE SBL SET SBLF = ?, ASSOC = ?, LOCN1 = ?") +
                        (extended ? kExtendedSet : QString()) + QStringLiteral(" WHERE SBLF = ?"));
  if (!ok) {
    m_error = m_find->lastError().text() + m_insert->lastError().text() + m_update->lastError().text();
    return false;
  }
  return true;
}

bool SblExtendedWriter::exists(const QString& key, bool* ok) {
  m_find->bindValue(0, key.left(40).toUpper());
  if (!m_find->exec()) {
    m_error = m_find->lastError().text();
    if (ok) *ok = false;
    return false;
  }
  const bool found = m_find->next();
  m_find->finish();
  if (ok) *ok = true;
  return found;
}

bool SblExtendedWriter::run(QSqlQuery& q, const ExtendedParcel& p, bool withKey) {
  int i = 0;
  q.bindValue(i++, p.key);
  q.bindValue(i++, p.owner);
  q.bindValue(i++, p.location);
  if (m_fieldCount > kOlderLayoutFields) {
    q.bindValue(i++, p.contact);
    q.bindValue(i++, p.mailing);
    q.bindValue(i++, Val(p.east));
    q.bindValue(i++, Val(p.north));
  }
  if (withKey) q.bindValue(i++, p.key);
  if (!q.exec()) {
    m_error = q.lastError().text();
    return false;
  }
  return true;
}

bool SblExtendedWriter::add(ExtendedParcel p) {
  p.prepare();
  return run(*m_insert, p, false);
}

bool SblExtendedWriter::update(ExtendedParcel p) {
  p.prepare();
  if (!run(*m_update, p, true)) return false;
  if (m_update->numRowsAffected() < 1) {
    m_error = QStringLiteral("The parcel ") + p.key + QStringLiteral(" is no longer in the SBL Repository.");
    return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------

bool SblExtendedWriter::beginStaging() {
  m_staged = std::make_unique<db::Staging>(
      *m_conn, QStringLiteral("staged_parcels"),
      QStringList{"SBLF", "ASSOC", "LOCN1", "CONTACT", "MAILING", "EASTCOORD", "NORTHCOORD"}, QStringLiteral("SBLF"));
  if (m_staged->begin()) return true;
  m_error = m_staged->error().text;
  m_staged.reset();
  return false;
}

bool SblExtendedWriter::stage(ExtendedParcel p) {
  p.prepare();
  if (m_staged->add({p.key, p.owner, p.location, p.contact, p.mailing, Val(p.east), Val(p.north)})) return true;
  m_error = m_staged->error().text;
  return false;
}

bool SblExtendedWriter::bringInStaged(QString* failedKey) {
  if (!m_staged) {
    m_error = QStringLiteral("Nothing has been gathered.");
    return false;
  }
  const bool extended = m_fieldCount > kOlderLayoutFields;
  const QString columns = extended ? QStringLiteral("SBLF, ASSOC, LOCN1, CONTACT, MAILING, EASTCOORD, NORTHCOORD")
                                   : QStringLiteral("SBLF, ASSOC, LOCN1");
  QString sets = QStringLiteral("SBLF = s.SBLF, ASSOC = s.ASSOC, LOCN1 = s.LOCN1");
  if (extended)
    sets += QStringLiteral(", CONTACT = s.CONTACT, MAILING = s.MAILING, EASTCOORD = s.EASTCOORD, NORTHCOORD = s.NORTHCOORD");
  const QString staged = m_staged->table();
  // The spatial index goes first (the next search builds it again whole); new parcels
  // go in in key order: the key index then grows at its end.
  std::vector<db::Staging::Statement> statements;
  for (const QString& drop : db::parcelIndexDropStatements()) statements.push_back({drop, {}});
  // New parcels reach the text index after the bring-in, in short steps of their own.
  for (const QString& defer : db::textIndexDeferStatements(*m_conn, QStringLiteral("SBL"))) statements.push_back({defer, {}});
  statements.push_back({QStringLiteral("UPDATE SBL SET %1 FROM %2 AS s WHERE SBL.SBLF = s.SBLF").arg(sets, staged), {}});
  statements.push_back({QStringLiteral("INSERT INTO SBL (%1) SELECT %1 FROM %2 AS s "
                                       "WHERE NOT EXISTS (SELECT 1 FROM SBL WHERE SBL.SBLF = s.SBLF) ORDER BY s.SBLF")
                            .arg(columns, staged),
                        {}});
  const bool ok = m_staged->bringIn(statements);
  if (ok) db::fillTextIndexes(*m_conn, {});  // not filled now: the next open goes on with it
  if (!ok) m_error = m_staged->error().text;
  if (!ok && failedKey) findRefused(failedKey);
  m_staged.reset();
  return ok;
}

// Which parcel the table refused: the same writes one by one, undone again.
void SblExtendedWriter::findRefused(QString* failedKey) {
  const QString setError = m_error;
  db::Transaction probe(*m_conn);
  if (!probe.isActive()) return;
  QSqlQuery read(m_conn->database());
  read.setForwardOnly(true);
  if (!read.exec(QStringLiteral("SELECT SBLF, CONTACT, ASSOC, LOCN1, EASTCOORD, NORTHCOORD, MAILING FROM %1 ORDER BY N")
                     .arg(m_staged->table())))
    return;
  while (read.next()) {
    ExtendedParcel p;
    QString* fields[] = {&p.key, &p.contact, &p.owner, &p.location, &p.east, &p.north, &p.mailing};
    for (int i = 0; i < 7; ++i) *fields[i] = read.value(i).toString();
    bool written = false;
    const bool found = exists(p.key, &written);
    if (written) written = found ? update(p) : add(p);
    if (!written) {
      *failedKey = p.key;
      return;  // m_error: the database's message for that parcel
    }
  }
  m_error = setError;
}

void SblExtendedWriter::dropStaged() { m_staged.reset(); }

// ---------------------------------------------------------------------------------

bool SBLAddExtended(const QString& key, const QString& contact, const QString& owner, const QString& location,
                    const QString& east, const QString& north, const QString& mailing, const QString&,
                    const QString&, const QString&, const QString&) {
  SblExtendedWriter w;
  if (w.open(parcelDbPath) && w.add({key, contact, owner, location, east, north, mailing})) return true;
  MsgBox(QStringLiteral("The parcel ") + key.left(40).toUpper() + QStringLiteral(" could not be added:") +
             QLatin1Char('\n') + w.lastError(),
         vb::vbCritical, QStringLiteral(" SBL Repository"));
  return false;
}

bool SBLUpdateExtended(const QString& key, const QString& contact, const QString& owner, const QString& location,
                       const QString& east, const QString& north, const QString& mailing, const QString&,
                       const QString&, const QString&, const QString&) {
  // The row is the service's current parcel row, which the caller's SBLExists found.
  ExtendedParcel p{key, contact, owner, location, east, north, mailing};
  p.prepare();
  std::vector<std::pair<QString, QVariant>> values = {
      {QStringLiteral("SBLF"), p.key}, {QStringLiteral("ASSOC"), p.owner}, {QStringLiteral("LOCN1"), p.location}};
  if (sblVersion > kOlderLayoutFields) {
    values.push_back({QStringLiteral("CONTACT"), p.contact});
    values.push_back({QStringLiteral("MAILING"), p.mailing});
    values.push_back({QStringLiteral("EASTCOORD"), Val(p.east)});
    values.push_back({QStringLiteral("NORTHCOORD"), Val(p.north)});
  }
  const bool ok = mdb::instance()->writeFields(values);
  QApplication::processEvents();
  return ok;
}

// ---------------------------------------------------------------------------------

namespace {

bool copyFresh(const QString& from, const QString& to, QString* error) {
  QFile::remove(to);
  QFile::remove(to + QStringLiteral("-journal"));
  QFile src(from);
  if (!src.copy(to)) {
    *error = QStringLiteral("Cannot copy ") + nativePath(from) + QStringLiteral(" to ") + nativePath(to) +
             QStringLiteral(": ") + src.errorString();
    return false;
  }
  QFile::setPermissions(to, QFile::permissions(to) | QFile::WriteOwner | QFile::ReadOwner);
  return true;
}

// POSIX rename replaces the target in one step.
bool renameOver(const QString& from, const QString& to, QString* error) {
  if (std::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0) return true;
  *error = QStringLiteral("Cannot rename ") + nativePath(from) + QStringLiteral(" to ") + nativePath(to) +
           QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
  return false;
}

QString text(const QSqlQuery& q, int index) {
  if (index < 0) return QString();  // a field the old table lacks reads as empty
  const QVariant v = q.value(index);
  return v.isNull() ? QString() : v.toString();
}

QString orUnknown(const QString& v) { return v.isEmpty() ? kUnknown : v; }
QString orZero(const QString& v) { return v.isEmpty() ? QStringLiteral("0") : v; }

}  // namespace

bool ReplaceDatabaseFile(const QString& source, const QString& target, QString* error) {
  const QFileInfo info(target);
  const QString temp = target + QStringLiteral(".new");
  if (!copyFresh(source, temp, error)) return false;
  if (info.exists()) {
    const QString backup = info.dir().filePath(info.completeBaseName() + QStringLiteral(".bak"));
    const QString backupTemp = backup + QStringLiteral(".new");
    if (!copyFresh(target, backupTemp, error) || !renameOver(backupTemp, backup, error)) {
      QFile::remove(temp);
      QFile::remove(backupTemp);
      return false;
    }
  }
  if (!renameOver(temp, target, error)) {
    QFile::remove(temp);
    return false;
  }
  QFile::remove(target + QStringLiteral("-journal"));
  return true;
}

bool convertOldSBLtoSBL18() {
  const QString blank = QDir(programFolder).filePath(QStringLiteral("wrk/sbl18.mdb"));
  const QString target = QDir(programFolder).filePath(QStringLiteral("sbl18.mdb"));
  const QString temp = target + QStringLiteral(".new");
  auto failed = [&](const QString& why) {
    QFile::remove(temp);
    QFile::remove(temp + QStringLiteral("-journal"));
    MsgBox(QStringLiteral("The SBL Repository could not be converted:") + QLatin1Char('\n') + why +
               QLatin1Char('\n') + QStringLiteral("Nothing has been changed."),
           vb::vbCritical, QStringLiteral(" Convert SBL Repository"));
    return false;
  };
  if (!QFileInfo(blank).isFile())
    return failed(QStringLiteral("The blank parcel database ") + nativePath(blank) + QStringLiteral(" is missing."));
  QString why;
  if (!copyFresh(blank, temp, &why)) return failed(why);

  {
    db::Error error;
    auto source = db::Connection::open(parcelDbPath, &error);
    if (!source) return failed(error.text);
    auto dest = db::Connection::open(temp, &error);
    if (!dest) return failed(error.text);
    bool ok = false;
    const int rows = source->scalar(QStringLiteral("SELECT COUNT(*) FROM SBL"), {}, &ok).toInt();
    if (!ok) return failed(source->lastError().text);

    if (rows > 0) {
      const double step = rows == 1 ? 4360.0 : 4360.0 / rows;
      TaxRollWait wait(QStringLiteral("Converting SBL info.."));
      db::Transaction transaction(*dest);
      if (!transaction.isActive()) return failed(transaction.error().text);
      QSqlQuery read(source->database());
      read.setForwardOnly(true);
      QSqlQuery insert(dest->database());
      if (!read.exec(QStringLiteral("SELECT * FROM SBL"))) return failed(read.lastError().text());
      if (!insert.prepare(QStringLiteral(
              "INSERT INTO SBL (SBLF, ASSOC, LOCN1, OTHER, FAILED, VIOL, PERMIT, CITY, STATE, ZIP, HISTORICAL, "
              "NOTES, GISLINK, CONTACT, MAILING, EASTCOORD, NORTHCOORD) "
              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")))
        return failed(insert.lastError().text());
      const QSqlRecord rec = read.record();
      auto col = [&](const char* name) { return rec.indexOf(QString::fromLatin1(name)); };
      const int cSblf = col("SBLF"), cAssoc = col("ASSOC"), cLocn = col("LOCN1"), cOther = col("OTHER"),
                cFailed = col("FAILED"), cViol = col("VIOL"), cPermit = col("PERMIT"), cCity = col("CITY"),
                cState = col("STATE"), cZip = col("ZIP"), cHist = col("HISTORICAL"), cNotes = col("NOTES");
      int done = 0;
      while (read.next()) {
        const QString assoc = text(read, cAssoc).left(30);
        const QString locn = text(read, cLocn).left(80);
        const QVariantList values = {text(read, cSblf).left(40),
                                     orUnknown(assoc),
                                     orUnknown(locn),
                                     orZero(text(read, cOther)),
                                     orZero(text(read, cFailed)),
                                     orZero(text(read, cViol)),
                                     text(read, cPermit),
                                     text(read, cCity),
                                     text(read, cState),
                                     text(read, cZip),
                                     text(read, cHist),
                                     text(read, cNotes),
                                     QString(),
                                     orUnknown(assoc),
                                     locn,
                                     0.0,
                                     0.0};
        for (int i = 0; i < values.size(); ++i) insert.bindValue(i, values[i]);
        if (!insert.exec())
          return failed(QStringLiteral("Parcel ") + text(read, cSblf) + QStringLiteral(": ") +
                        insert.lastError().text());
        ++done;
        wait.setBar(done * step);
      }
      if (read.lastError().isValid()) return failed(read.lastError().text());
      read.finish();
      if (!transaction.commit()) return failed(transaction.error().text);
    }
  }
  if (!renameOver(temp, target, &why)) return failed(why);
  return true;
}

// ---------------------------------------------------------------------------------

void SynchronizeSBLRepository() {
  if (AdminOnlyRefused(QStringLiteral("synchronize the SBL Repository"))) return;
  mdb::instance();  // the service's (re)load sets sblVersion from the open table
  if (sblVersion >= 18) {
    rps::instance()->syncSBL();
    return;
  }
  if (shareSiblingParcels) {
    // The shared file belongs to the sibling suite, which reads it in the older layout.
    MsgBox(QStringLiteral("Your SBL Repository is shared with Tamro and cannot be converted here.") +
               QLatin1Char('\n') + QStringLiteral("Nothing has been converted or synchronized."),
           vb::vbExclamation, QStringLiteral(" Synchronize SBL Repository"));
    return;
  }
  oldSBL::instance()->exec();
  if (dialogAnswer) return;
  if (!convertOldSBLtoSBL18()) return;
  mdb::unload();
  QApplication::processEvents();

  const QString converted = QDir(programFolder).filePath(QStringLiteral("sbl18.mdb"));
  QString why;
  if (!ReplaceDatabaseFile(converted, QDir(programFolder).filePath(QStringLiteral("sbl.mdb")), &why) ||
      !ReplaceDatabaseFile(converted, QDir(dataFolder).filePath(QStringLiteral("sbl.mdb")), &why)) {
    MsgBox(QStringLiteral("The converted SBL Repository could not be put in place:") + QLatin1Char('\n') + why,
           vb::vbCritical, QStringLiteral(" Synchronize SBL Repository"));
    return;
  }
  QApplication::processEvents();
  mdb::instance();
  if (sblVersion < 18) {
    MsgBox(QStringLiteral("The SBL Repository in use (") + nativePath(parcelDbPath) +
               QStringLiteral(") still has the older layout; it has not been synchronized."),
           vb::vbExclamation, QStringLiteral(" Synchronize SBL Repository"));
    return;
  }
  rps::instance()->syncSBL();
}
