/*
 * Gives each parcel test its own data folder, a parcel file with 18 or 13 fields, and a second
 * connection for looking behind the service's back. SetUp chooses 18 fields; a test may call
 * useLayout again to switch, which unloads the service before pointing parcelDbPath at the other
 * file. Rows go in through add and are read back through stored and count, all on conn, so what
 * the service wrote is checked independently of its own state.
 */
#pragma once
// A parcel file in a temporary data folder, in either layout, with the data service
// opened on it and message boxes recorded.

#include "parcels/mdb.h"
#include "platform/db/connection.h"
#include "platform/db/schema.h"
#include "common/mainfrm.h"
#include "support/support.h"

#include <QDir>
#include <QFile>
#include <QVariantMap>
#include <gtest/gtest.h>

namespace parceltest {

// An argument left out is a null QString and is stored as SQL Null, while "" is stored as empty
// text. The flags are QVariants so that a test can also store Null or text in them.
struct Parcel {
  Parcel(QString k, QString o = {}, QString l = {}, QString p = {})
      : key(std::move(k)), owner(std::move(o)), location(std::move(l)), permit(std::move(p)) {}
  QString key, owner, location, permit;
  QVariant other = 0, failed = 0, viol = 0;
  QString notes, historical;
};

class ParcelFixture : public ::testing::Test {
 protected:
  void SetUp() override { useLayout(18); }
  // Both users of the file let go of it here, before the members, and with them the temporary
  // folder, are destroyed.
  void TearDown() override {
    mdb::unload();
    conn.reset();
  }

  // Opens a fresh parcel file of 18 fields (the blank sbl.mdb) or 13 fields.
  void useLayout(int fields) {
    mdb::unload();
    conn.reset();
    const QString path = QDir(folders.data()).filePath(fields == 18 ? "sbl.mdb" : "sbl13.mdb");
    if (fields != 18) {
      QFile::remove(path);
      db::Error error;
      auto c = db::Connection::open(path, &error, db::Connection::Mode::CreateIfMissing);
      ASSERT_TRUE(c) << error.text.toStdString();
      QSqlDatabase database = c->database();
      QString message;
      // Built from the SBL13 definition but named SBL, since the statements address that table
      // name in either layout.
      ASSERT_TRUE(db::createTable(database, *db::findTable("SBL13"), &message, "SBL")) << message.toStdString();
    }
    // The path has to be set before instance()->isOpen(), which opens the file; sblVersion is
    // checked after that because it reflects the file opened.
    parcelDbPath = path;
    conn = db::Connection::open(path);
    ASSERT_TRUE(conn);
    ASSERT_TRUE(mdb::instance()->isOpen()) << mdb::instance()->lastError().toStdString();
    ASSERT_EQ(sblVersion, fields);
  }

  void add(const Parcel& p) {
    // Columns and values are paired by position, so both lists must change together. Values are
    // bound, so an owner such as O'BRIEN needs no escaping.
    QStringList cols{"SBLF", "ASSOC", "LOCN1", "PERMIT", "OTHER", "FAILED", "VIOL", "NOTES", "HISTORICAL"};
    QVariantList values{p.key,
                        p.owner.isNull() ? QVariant() : QVariant(p.owner),
                        p.location.isNull() ? QVariant() : QVariant(p.location),
                        p.permit.isNull() ? QVariant() : QVariant(p.permit),
                        p.other,
                        p.failed,
                        p.viol,
                        p.notes.isNull() ? QVariant() : QVariant(p.notes),
                        p.historical.isNull() ? QVariant() : QVariant(p.historical)};
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i) marks << "?";
    ASSERT_TRUE(conn->execute(QString("INSERT INTO SBL (%1) VALUES (%2)").arg(cols.join(","), marks.join(",")), values))
        << conn->lastError().text.toStdString();
  }

  // A stored field of a row, or an invalid QVariant for no row.
  QVariant stored(const QString& key, const QString& field) {
    // A column name cannot be bound as a parameter, so it is placed in the statement as text; only
    // the key is bound.
    const auto rows = conn->rows(QString("SELECT %1 FROM SBL WHERE SBLF = ?").arg(field), {key});
    return rows.empty() ? QVariant() : rows.front().front();
  }
  int count() { return conn->scalar("SELECT COUNT(*) FROM SBL").toInt(); }

  testsupport::TempFolders folders;
  testsupport::MsgBoxScript msgs;
  std::shared_ptr<db::Connection> conn;
};

}  // namespace parceltest
