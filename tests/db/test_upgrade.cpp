// Files of an earlier version brought up to the schema when they are opened.
#include "platform/db/connection.h"
#include "platform/db/schema.h"
#include "platform/db/upgrade.h"
#include "platform/db/values.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using db::Connection;

namespace {

class Upgrade : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.isValid());
    path = dir.filePath("pbproj.mdb");
  }
  // A case file as the program made it before the case search's indexes: the table with
  // its key, three cases, version 0. `extra` runs on it before it is closed.
  void makeOldFile(const QString& extra = {}) {
    auto c = Connection::open(path, nullptr, Connection::Mode::CreateIfMissing);
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->execute(db::createStatement(*db::findTable("PBPROJ")))) << c->lastError().text.toStdString();
    for (const char* n : {"24-1", "24-2", "24-3"}) {
      ASSERT_TRUE(c->execute("INSERT INTO PBPROJ (PBCASE, SEC) VALUES (?, '12')", {QString(n)}));
    }
    if (!extra.isEmpty()) {
      ASSERT_TRUE(c->execute(extra)) << c->lastError().text.toStdString();
    }
    EXPECT_EQ(db::fileSchemaVersion(*c), 0);
  }
  static QStringList indexes(Connection& c) {
    QStringList out;
    for (const auto& r : c.rows("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name"))
      out << r.front().toString();
    return out;
  }
  QByteArray bytes() const {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  QTemporaryDir dir;
  QString path;
};

TEST_F(Upgrade, AnOldCaseFileGetsTheSearchIndexesKeepsItsRowsAndRecordsItsVersion) {
  makeOldFile();
  auto c = Connection::open(path);
  ASSERT_TRUE(c);
  EXPECT_FALSE(c->upgradeError());
  EXPECT_EQ(indexes(*c), QStringList({"PBPROJ_BLK", "PBPROJ_FILEYEAR_FILEMONTH", "PBPROJ_LOD", "PBPROJ_LOT",
                                      "PBPROJ_PBFILEDATE", "PBPROJ_PBSTATUS", "PBPROJ_SEC", "PBPROJ_SUB"}));
  EXPECT_EQ(c->scalar("SELECT COUNT(*) FROM PBPROJ WHERE SEC = '12'").toInt(), 3);
  EXPECT_EQ(db::fileSchemaVersion(*c), db::kSchemaVersion);
  // The search by section uses its index.
  const auto plan = c->rows("EXPLAIN QUERY PLAN SELECT * FROM PBPROJ WHERE SEC = ?", {"12"});
  ASSERT_FALSE(plan.empty());
  EXPECT_TRUE(plan.front().last().toString().contains("PBPROJ_SEC")) << plan.front().last().toString().toStdString();
}

TEST_F(Upgrade, AParcelFileOfVersionOneGetsTheIndexesThatCarryTheKeyInPlaceOfTheOldOnes) {
  const QString parcels = dir.filePath("sbl.mdb");
  {
    auto c = Connection::open(parcels, nullptr, Connection::Mode::CreateIfMissing);
    ASSERT_TRUE(c);
    ASSERT_TRUE(c->execute(db::createStatement(*db::findTable("SBL"))));
    for (const char* column : {"ASSOC", "LOCN1", "PERMIT"})
      ASSERT_TRUE(c->execute(QString("CREATE INDEX SBL_%1 ON SBL (%1)").arg(column)));
    ASSERT_TRUE(c->execute("INSERT INTO SBL (SBLF, ASSOC) VALUES ('2-0-0-1-1-0-0-0', 'SMITH'), ('1-0-0-1-1-0-0-0', 'SMITHS')"));
    ASSERT_TRUE(c->execute("PRAGMA user_version=1"));
  }
  auto c = Connection::open(parcels);
  ASSERT_TRUE(c);
  EXPECT_FALSE(c->upgradeError());
  EXPECT_EQ(db::fileSchemaVersion(*c), db::kSchemaVersion);
  EXPECT_EQ(indexes(*c), QStringList({"SBL_ASSOC_SBLF", "SBL_LOCN1_SBLF", "SBL_PERMIT_SBLF"}));
  // An owner search reads the owner's index alone and sorts what it found by the key.
  const QString search = "SELECT rowid FROM SBL WHERE " + db::containsTest("ASSOC") + " ORDER BY +SBLF";
  const auto plan = c->rows("EXPLAIN QUERY PLAN " + search, {"smith"});
  ASSERT_FALSE(plan.empty());
  EXPECT_TRUE(plan.front().last().toString().contains("COVERING INDEX SBL_ASSOC_SBLF"))
      << plan.front().last().toString().toStdString();
  EXPECT_EQ(c->rows(search, {"smith"}), (std::vector<QVariantList>{{2}, {1}}));
}

TEST_F(Upgrade, ASecondOpenAndAnUpToDateFileAreNotWritten) {
  makeOldFile();
  Connection::open(path);
  const QByteArray upgraded = bytes();
  ASSERT_FALSE(upgraded.isEmpty());
  auto again = Connection::open(path);
  ASSERT_TRUE(again);
  EXPECT_EQ(bytes(), upgraded);
  EXPECT_FALSE(again->upgradeError());
}

TEST_F(Upgrade, AFailureHalfWayLeavesTheFileAsItWasAndUsable) {
  // A table holding the name of one index: the ones before it are made, then it fails.
  makeOldFile("CREATE TABLE PBPROJ_LOT (X INT)");
  auto c = Connection::open(path);
  ASSERT_TRUE(c);  // still opens
  EXPECT_TRUE(c->upgradeError());
  EXPECT_FALSE(c->lastError());
  EXPECT_EQ(indexes(*c), QStringList());
  EXPECT_EQ(db::fileSchemaVersion(*c), 0);
  EXPECT_EQ(c->scalar("SELECT COUNT(*) FROM PBPROJ").toInt(), 3);
  EXPECT_TRUE(c->execute("INSERT INTO PBPROJ (PBCASE) VALUES ('24-4')"));
  // Once the obstacle is gone, the next open upgrades.
  ASSERT_TRUE(c->execute("DROP TABLE PBPROJ_LOT"));
  c.reset();
  auto later = Connection::open(path);
  EXPECT_FALSE(later->upgradeError());
  EXPECT_EQ(db::fileSchemaVersion(*later), db::kSchemaVersion);
  EXPECT_EQ(indexes(*later).size(), 8);
}

TEST_F(Upgrade, FilesThatAreNotTheProgramsOwnOrReadOnlyAreLeftAlone) {
  {
    auto c = Connection::open(path, nullptr, Connection::Mode::CreateIfMissing);
    ASSERT_TRUE(c->execute("CREATE TABLE OTHER (X INT)"));
  }
  auto foreign = Connection::open(path);
  EXPECT_FALSE(foreign->tableExists("PBPROJ"));
  EXPECT_EQ(db::fileSchemaVersion(*foreign), 0);
  foreign.reset();
  QFile::remove(path);

  makeOldFile();
  QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup);
  auto readOnly = Connection::open(path);
  ASSERT_TRUE(readOnly && readOnly->readOnly());
  EXPECT_FALSE(readOnly->upgradeError());
  EXPECT_EQ(db::fileSchemaVersion(*readOnly), 0);
  EXPECT_EQ(indexes(*readOnly), QStringList());
}

TEST(BlankDatabaseVersion, BlankFilesCarryTheSchemaVersion) {
  QTemporaryDir dir;
  QString error;
  ASSERT_TRUE(db::buildBlankDatabases(dir.path(), &error)) << error.toStdString();
  for (const char* file : {"pbproj.mdb", "sbl.mdb", "meeting.mdb"}) {
    auto c = Connection::open(dir.filePath(file));
    ASSERT_TRUE(c);
    EXPECT_EQ(db::fileSchemaVersion(*c), db::kSchemaVersion) << file;
  }
}

}  // namespace
