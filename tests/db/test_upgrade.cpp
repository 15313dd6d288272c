// Files of an earlier version brought up to the schema when they are opened.
#include "platform/db/connection.h"
#include "platform/db/parcelsquare.h"
#include "platform/db/recordset.h"
#include "platform/db/schema.h"
#include "platform/db/upgrade.h"
#include "platform/db/values.h"

#include <QDir>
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
    for (const auto& r :
         c.rows("SELECT name FROM sqlite_master WHERE type = 'index' AND sql IS NOT NULL ORDER BY name"))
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
                                      "PBPROJ_PBAPPNAME1", "PBPROJ_PBAPPTEL", "PBPROJ_PBFILEDATE", "PBPROJ_PBPROJNAME",
                                      "PBPROJ_PBSTATUS", "PBPROJ_SEC", "PBPROJ_SUB"}));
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
    ASSERT_TRUE(
        c->execute("INSERT INTO SBL (SBLF, ASSOC) VALUES ('2-0-0-1-1-0-0-0', 'SMITH'), ('1-0-0-1-1-0-0-0', 'SMITHS')"));
    ASSERT_TRUE(c->execute("PRAGMA user_version=1"));
  }
  auto c = Connection::open(parcels);
  ASSERT_TRUE(c);
  EXPECT_FALSE(c->upgradeError());
  EXPECT_EQ(db::fileSchemaVersion(*c), db::kSchemaVersion);
  EXPECT_EQ(indexes(*c),
            QStringList({"SBL_ASSOC_SBLF", "SBL_LOCN1_SBLF", "SBL_NOTES_HISTORICAL_ASSOC_SBLF", "SBL_PERMIT_SBLF"}));
  // An owner search reads the owner's index alone and sorts what it found by the key; a
  // search of the notes and history, with the owner, reads their index.
  const QString notes = QString("(%1 OR %2)").arg(db::containsTest("NOTES"), db::containsTest("HISTORICAL"));
  const struct {
    QString where;
    QVariantList params;
    const char* index;
  } searches[] = {
      {db::containsTest("ASSOC"), {"smith"}, "SBL_ASSOC_SBLF"},
      {db::containsTest("ASSOC") + " AND " + notes, {"smith", "fence", "fence"}, "SBL_NOTES_HISTORICAL_ASSOC_SBLF"}};
  for (const auto& s : searches) {
    const QString search = "SELECT rowid FROM SBL WHERE " + s.where + " ORDER BY +SBLF";
    const auto plan = c->rows("EXPLAIN QUERY PLAN " + search, s.params);
    ASSERT_FALSE(plan.empty());
    EXPECT_TRUE(plan.front().last().toString().contains(QString("COVERING INDEX ") + s.index))
        << plan.front().last().toString().toStdString();
  }
  const QString search = "SELECT rowid FROM SBL WHERE " + db::containsTest("ASSOC") + " ORDER BY +SBLF";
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
  // The indexes are built one transaction each, so that other workstations write
  // between them: those before the obstacle stay; the version is not recorded.
  EXPECT_FALSE(indexes(*c).contains("PBPROJ_LOT"));
  EXPECT_LT(indexes(*c).size(), 11);
  EXPECT_EQ(db::fileSchemaVersion(*c), 0);
  EXPECT_EQ(c->scalar("SELECT COUNT(*) FROM PBPROJ").toInt(), 3);
  EXPECT_TRUE(c->execute("INSERT INTO PBPROJ (PBCASE) VALUES ('24-4')"));
  // Once the obstacle is gone, the next open upgrades.
  ASSERT_TRUE(c->execute("DROP TABLE PBPROJ_LOT"));
  c.reset();
  auto later = Connection::open(path);
  EXPECT_FALSE(later->upgradeError());
  EXPECT_EQ(db::fileSchemaVersion(*later), db::kSchemaVersion);
  EXPECT_EQ(indexes(*later).size(), 11);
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

// A parcel file of the previous version: table SBL of `layout` ("SBL" or the older
// "SBL13") with one parcel.
void makeOldParcelFile(const QString& path, const char* layout) {
  auto c = Connection::open(path, nullptr, Connection::Mode::CreateIfMissing);
  ASSERT_TRUE(c);
  ASSERT_TRUE(c->execute(db::createStatement(*db::findTable(layout), "SBL"))) << c->lastError().text.toStdString();
  ASSERT_TRUE(c->execute("INSERT INTO SBL (SBLF, ASSOC) VALUES ('1-0-0-1-0-0-0-0', 'FIRST')"));
  if (QString(layout) == "SBL") ASSERT_TRUE(c->execute("UPDATE SBL SET NORTHCOORD = 1000, EASTCOORD = 1000"));
  ASSERT_TRUE(c->execute("PRAGMA user_version=1"));
}

// The spatial index's entries: key, east, north (as the R*Tree keeps them).
std::vector<QVariantList> treeEntries(Connection& c) {
  return c.rows("SELECT g.SBLF, r.minE, r.minN FROM SBL_RTREE r JOIN SBL_GEOKEY g ON g.id = r.id ORDER BY g.SBLF");
}

TEST(ParcelFileUpgrade, OnlyTheParcelFilesOwnTableWithCoordinatesGetsTheSpatialIndex) {
  struct Case {
    const char* what;
    const char* layout;
    bool foreign, indexed;
  } cases[] = {
      {"extended layout", "SBL", false, true},
      {"older layout, no coordinates", "SBL13", false, false},
      {"the sibling suite's shared file", "SBL", true, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    QTemporaryDir dir;
    const QString path = dir.filePath("sbl.mdb");
    makeOldParcelFile(path, k.layout);
    db::setForeignParcelFile(k.foreign ? path : QString());
    auto c = Connection::open(path);
    db::setForeignParcelFile({});
    ASSERT_TRUE(c);
    EXPECT_FALSE(c->upgradeError()) << c->upgradeError().text.toStdString();
    EXPECT_EQ(db::fileSchemaVersion(*c), db::kSchemaVersion);
    EXPECT_EQ(db::hasParcelIndex(*c), k.indexed);
    EXPECT_EQ(
        c->scalar(
             "SELECT count(*) FROM sqlite_master WHERE (type = 'trigger' AND name NOT LIKE 'SBL\\_TEXT%' ESCAPE '\\') "
             "OR name IN ('SBL_RTREE', 'SBL_GEOKEY')")
            .toInt(),
        k.indexed ? 5 : 0);
    // The text index's triggers: on every parcel file of the program's own.
    EXPECT_EQ(c->scalar(
                   "SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'SBL\\_TEXT%' ESCAPE '\\'")
                  .toInt(),
              k.foreign ? 0 : 3);
  }
}

TEST(ParcelFileUpgrade, AFileOpenedOnceKeepsItsIndexInStepWithEveryWriteBeforeAnySearch) {
  QTemporaryDir dir;
  const QString path = dir.filePath("sbl.mdb");
  makeOldParcelFile(path, "SBL");
  {
    auto opened = Connection::open(path);  // opened once, no search
    ASSERT_TRUE(opened && db::hasParcelIndex(*opened));
    EXPECT_TRUE(treeEntries(*opened).empty());  // the first search fills it
  }
  // Another program's writes to the file, plain SQL.
  auto c = Connection::open(path);
  ASSERT_TRUE(c);
  for (const char* sql : {
           "INSERT INTO SBL (SBLF, NORTHCOORD, EASTCOORD) VALUES ('2-0-0-1-0-0-0-0', 1100, 1200)",
           "INSERT INTO SBL (SBLF, NORTHCOORD, EASTCOORD) VALUES ('2-0-0-2-0-0-0-0', NULL, 1200)",
           "INSERT INTO SBL (SBLF, NORTHCOORD, EASTCOORD) VALUES ('2-0-0-3-0-0-0-0', 0, 0)",
           "INSERT INTO SBL (SBLF, NORTHCOORD, EASTCOORD) VALUES ('2-0-0-4-0-0-0-0', 1300, 1300)",
           "INSERT INTO SBL (SBLF, NORTHCOORD, EASTCOORD) VALUES ('2-0-0-5-0-0-0-0', 1400, 1400)",
           "UPDATE SBL SET NORTHCOORD = 1350 WHERE SBLF = '2-0-0-4-0-0-0-0'",         // a point moved
           "UPDATE SBL SET NORTHCOORD = 1250 WHERE SBLF = '2-0-0-2-0-0-0-0'",         // a point given
           "UPDATE SBL SET EASTCOORD = 0 WHERE SBLF = '2-0-0-5-0-0-0-0'",             // a point taken away
           "UPDATE SBL SET SBLF = '3-0-0-1-0-0-0-0' WHERE SBLF = '2-0-0-1-0-0-0-0'",  // a key rewritten
           "DELETE FROM SBL WHERE SBLF = '2-0-0-3-0-0-0-0'",
           "UPDATE SBL SET ASSOC = 'SECOND' WHERE SBLF = '1-0-0-1-0-0-0-0'",  // neither key nor point
       })
    ASSERT_TRUE(c->execute(sql)) << sql << ": " << c->lastError().text.toStdString();
  const std::vector<QVariantList> expected = {{"2-0-0-2-0-0-0-0", 1200.0, 1250.0},
                                              {"2-0-0-4-0-0-0-0", 1300.0, 1350.0},
                                              {"3-0-0-1-0-0-0-0", 1200.0, 1100.0}};
  EXPECT_EQ(treeEntries(*c), expected);

  // The first search finds one parcel missing (it was there before the index) and refills.
  db::forgetParcelIndexChecks();
  ASSERT_TRUE(db::ensureParcelIndex(*c));
  EXPECT_EQ(treeEntries(*c).size(), 4u);
  bool ok = false;
  const auto rows = db::parcelsInSquare(*c, {1100, 1100, 150}, true, &ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0][0].toString(), "1-0-0-1-0-0-0-0");
  EXPECT_EQ(rows[1][0].toString(), "3-0-0-1-0-0-0-0");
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
  // Both blank parcel files hold the spatial index and its triggers.
  for (const char* file : {"sbl.mdb", "sbl18.mdb"}) {
    auto c = Connection::open(dir.filePath(file));
    ASSERT_TRUE(c);
    EXPECT_TRUE(db::hasParcelIndex(*c)) << file;
  }
}

}  // namespace

// A newer program's file: read as it is, never upgraded or written, and a write says why.
TEST_F(Upgrade, AFileOfANewerVersionIsOpenedReadOnlyAndNeverWritten) {
  const auto makeFile = [&](int version) {
    QFile::remove(path);
    makeOldFile();
    auto c = Connection::open(path);
    ASSERT_TRUE(c && c->execute(QString("PRAGMA user_version=%1").arg(version)));
  };
  makeFile(db::kSchemaVersion + 1);
  const QByteArray before = bytes();
  auto c = Connection::open(path);
  ASSERT_TRUE(c);
  EXPECT_TRUE(c->newerVersion());
  EXPECT_TRUE(c->readOnly());
  EXPECT_EQ(c->scalar("SELECT COUNT(*) FROM PBPROJ").toInt(), 3);
  EXPECT_FALSE(c->execute("UPDATE PBPROJ SET SEC = '13'"));
  EXPECT_EQ(c->lastError().kind, db::ErrorKind::ReadOnly);
  EXPECT_EQ(c->lastError().text, QDir::toNativeSeparators(path) +
                                     " was written by a newer version of the program; this version opens it read-only."
                                     " Nothing can be stored in it.");
  db::Recordset rs;
  ASSERT_TRUE(rs.open(c, {"SELECT * FROM PBPROJ", {}}));
  EXPECT_FALSE(rs.setValue("SEC", "13"));
  EXPECT_EQ(rs.lastError().kind, db::ErrorKind::ReadOnly);
  c.reset();
  EXPECT_EQ(bytes(), before);

  // The program's own version, and older ones, are written as before.
  for (int version : {db::kSchemaVersion, 0}) {
    makeFile(version);
    auto same = Connection::open(path);
    ASSERT_TRUE(same);
    EXPECT_FALSE(same->newerVersion());
    EXPECT_TRUE(same->execute("UPDATE PBPROJ SET SEC = '13'")) << version;
  }
}
