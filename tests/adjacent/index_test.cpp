// The spatial index over the parcels' points: whatever writes the parcel table, a
// square through the index gives exactly the rows of the plain range query.
#include "adjfixture.h"

#include "parcels/rps.h"
#include "platform/db/parcelsquare.h"

#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>

using namespace adjtest;

namespace {

// Each row whole: its values, and which of them are Null.
QStringList keysOf(const std::vector<QVariantList>& rows) {
  QStringList out;
  for (const QVariantList& r : rows) {
    QStringList values;
    for (const QVariant& v : r) values << (v.isNull() ? QString("<null>") : v.toString());
    out << values.join('|');
  }
  return out;
}

// A parcel table with the awkward cases: shared points, points on the edges of the
// squares asked for, values where 32-bit rounding matters, Null, 0, negative and text.
void generate(db::Connection& c, int count, QRandomGenerator& rng) {
  db::Transaction t(c);
  QSqlQuery q(c.database());
  q.prepare("INSERT INTO SBL (SBLF, CONTACT, NORTHCOORD, EASTCOORD) VALUES (?, ?, ?, ?)");
  for (int i = 0; i < count; ++i) {
    QVariant north, east;
    switch (i % 10) {
      case 0:
        north = QVariant();
        east = 1000 + rng.bounded(500);
        break;
      case 1:
        north = 0;
        east = 0;
        break;
      case 2:
        north = -5.5;
        east = 1200;
        break;
      case 3:
        north = "abc";
        east = 1100;
        break;
      case 4:
        north = 1000000.3 + rng.bounded(40) * 0.1;
        east = 1000000.3 - rng.bounded(40) * 0.1;
        break;
      case 5:
        north = 1000 + 76 * rng.bounded(6);
        east = 1000 + 76 * rng.bounded(6);
        break;  // square edges
      case 6:
        north = 1200;
        east = 1200;
        break;  // one shared point
      default:
        north = 800 + rng.generateDouble() * 800;
        east = 800 + rng.generateDouble() * 800;
        break;
    }
    for (const QVariant& v : {QVariant(QString("%1-0-0-%2-%3-0-0-0").arg(1 + i / 1000).arg(i % 1000).arg(i % 7)),
                              QVariant(QString("OWNER %1").arg(i)), north, east})
      q.addBindValue(v);
    ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
  }
  ASSERT_TRUE(t.commit());
}

db::Square randomSquare(QRandomGenerator& rng) {
  const double halves[] = {0, 1, 76, 152, 228, 609};
  double half = rng.bounded(2) ? halves[rng.bounded(6)] : std::trunc(rng.bounded(2001) / 3.28);
  switch (rng.bounded(4)) {
    case 0: return {1000.0 + 76 * rng.bounded(6), 1000.0 + 76 * rng.bounded(6), half};
    case 1: return {1000000.3 + rng.bounded(40) * 0.1, 1000000.3, double(rng.bounded(3))};
    case 2: return {1200, 1200, half};
    default: return {700 + rng.generateDouble() * 1000, 700 + rng.generateDouble() * 1000, half};
  }
}

}  // namespace

class ParcelIndex : public AdjFixture {
 protected:
  void expectSameRows(int queries, QRandomGenerator& rng) {
    for (int i = 0; i < queries; ++i) {
      const db::Square q = randomSquare(rng);
      bool ok1 = false, ok2 = false;
      const QStringList indexed = keysOf(db::parcelsInSquare(*parcels, q, true, &ok1));
      const QStringList plain = keysOf(db::parcelsInSquare(*parcels, q, false, &ok2));
      ASSERT_TRUE(ok1 && ok2);
      ASSERT_EQ(indexed, plain) << "square " << q.north << ", " << q.east << ", " << q.half;
    }
  }
  int entries() { return parcels->scalar("SELECT count(*) FROM SBL_RTREE").toInt(); }
  int pointed() {
    return parcels
        ->scalar(
            "SELECT count(*) FROM SBL WHERE typeof(NORTHCOORD) IN ('integer','real') AND NORTHCOORD > 0 "
            "AND typeof(EASTCOORD) IN ('integer','real') AND EASTCOORD > 0")
        .toInt();
  }
};

TEST_F(ParcelIndex, TheIndexGivesTheRowsOfThePlainQueryWhateverWritesTheTable) {
  QRandomGenerator rng(1112);
  generate(*parcels, 5000, rng);
  db::forgetParcelIndexChecks();
  ASSERT_TRUE(db::ensureParcelIndex(*parcels));
  EXPECT_TRUE(db::hasParcelIndex(*parcels));
  EXPECT_EQ(entries(), pointed());
  expectSameRows(1000, rng);

  // The parcel service: a new parcel, a coordinate change, a key rewrite, a deletion.
  isAdmin = true;
  mdb* service = mdb::instance();
  ASSERT_TRUE(service->SBLAddFields("8-0-0-1-1-0-0-0",
                                    {{"SBLF", "8-0-0-1-1-0-0-0"}, {"NORTHCOORD", 1210.0}, {"EASTCOORD", 1190.0}}));
  ASSERT_TRUE(service->SBLExists(QString("1-0-0-7-0-0-0-0")));
  ASSERT_TRUE(service->writeFields({{"NORTHCOORD", 1201.0}, {"EASTCOORD", 1199.0}}));
  QString rewritten = "9-0-0-9-9-0-0-0";
  ASSERT_TRUE(service->SBLExists(QString("1-0-0-17-3-0-0-0")));
  ASSERT_TRUE(service->SBLUpdate2(rewritten, "", "NEW OWNER", "", "1 NEW RD"));
  ASSERT_TRUE(service->SBLExists(QString("1-0-0-27-6-0-0-0")));
  ASSERT_TRUE(service->deleteCurrent());
  ASSERT_TRUE(parcels->execute("UPDATE SBL SET NORTHCOORD = 0 WHERE SBLF LIKE '2-%'"));
  ASSERT_TRUE(parcels->execute(
      "UPDATE SBL SET NORTHCOORD = 1300, EASTCOORD = 1300 WHERE SBLF LIKE '3-%' AND NORTHCOORD IS NULL"));
  ASSERT_TRUE(parcels->execute("DELETE FROM SBL WHERE SBLF LIKE '4-%'"));

  // The tax roll's synchronisation adds and rewrites parcels with their coordinates.
  auto roll = db::Connection::open(folders.data() + "/rps.mdb");
  ASSERT_TRUE(
      roll->execute("INSERT INTO RPS (RSBLF, RCONTACT, RCOORD1, RCOORD2) VALUES "
                    "('5-0-0-1-1-0-0-0', 'SYNC A', '1205', '1195'), ('9-0-0-9-9-0-0-0', 'SYNC B', '1100', '1100')"));
  rps::instance()->syncSBL();
  rps::unload();
  EXPECT_TRUE(boxes.calls().empty()) << boxes.texts().join("|").toStdString();
  // The synchronisation kept the index in step as it wrote: nothing is left for the
  // next search to build.
  EXPECT_TRUE(db::hasParcelIndex(*parcels));
  EXPECT_EQ(entries(), pointed());
  expectSameRows(500, rng);
}

TEST_F(ParcelIndex, AMissingIndexIsBuiltAWrongOneRebuiltAndAReadOnlyFileFallsBack) {
  QRandomGenerator rng(7);
  generate(*parcels, 500, rng);
  ASSERT_TRUE(db::dropParcelIndex(*parcels));  // a file that never had it
  db::forgetParcelIndexChecks();
  EXPECT_FALSE(db::hasParcelIndex(*parcels));
  ASSERT_TRUE(db::ensureParcelIndex(*parcels));
  EXPECT_EQ(entries(), pointed());

  // Entries lost behind the triggers' back: the next run's check refills.
  ASSERT_TRUE(parcels->execute("DELETE FROM SBL_RTREE WHERE id % 3 = 0"));
  ASSERT_TRUE(db::ensureParcelIndex(*parcels));
  EXPECT_LT(entries(), pointed());  // checked once per run
  db::forgetParcelIndexChecks();
  ASSERT_TRUE(db::ensureParcelIndex(*parcels));
  EXPECT_EQ(entries(), pointed());
  expectSameRows(100, rng);

  // An index made before the numbering kept each row's hint (an older program's): taken
  // for missing, so searches never ask it for hints, and made again whole.
  QStringList triggers;
  for (const QVariantList& r :
       parcels->rows("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND name LIKE 'SBL_RTREE%'")) {
    ASSERT_TRUE(parcels->execute("DROP TRIGGER " + r[0].toString()));
    triggers << r[1].toString().replace("(SBLF, SROW) SELECT NEW.SBLF, NEW.rowid", "(SBLF) SELECT NEW.SBLF");
  }
  ASSERT_TRUE(parcels->execute("ALTER TABLE SBL_GEOKEY DROP COLUMN SROW"));
  for (const QString& sql : triggers) ASSERT_TRUE(parcels->execute(sql)) << sql.toStdString();
  ASSERT_TRUE(parcels->execute("INSERT INTO SBL (SBLF, NORTHCOORD, EASTCOORD) VALUES ('7-0-0-1-0-0-0-0', 1200, 1200)"));
  EXPECT_FALSE(db::hasParcelIndex(*parcels));
  expectSameRows(20, rng);
  db::forgetParcelIndexChecks();
  ASSERT_TRUE(db::ensureParcelIndex(*parcels));
  EXPECT_TRUE(db::hasParcelIndex(*parcels));
  EXPECT_EQ(entries(), pointed());
  expectSameRows(100, rng);

  // A read-only file without the index: the plain query, the same rows, no message.
  ASSERT_TRUE(db::dropParcelIndex(*parcels));
  parcels.reset();
  const QString path = folders.data() + "/sbl.mdb";
  QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadUser);
  parcels = db::Connection::open(path);
  ASSERT_TRUE(parcels);
  if (!parcels->readOnly()) GTEST_SKIP() << "running as a user who may write a read-only file";
  db::forgetParcelIndexChecks();
  EXPECT_FALSE(db::ensureParcelIndex(*parcels));
  EXPECT_FALSE(db::hasParcelIndex(*parcels));
  bool ok = false;
  const auto rows = db::parcelsInSquare(*parcels, {1200, 1200, 76}, true, &ok);
  EXPECT_TRUE(ok);
  EXPECT_FALSE(rows.empty());
}

TEST_F(ParcelIndex, ASearchNoticesRowsItsNumberingNoLongerReachesAndMendsThem) {
  // Each way the rows and the numbering can part: rowids renumbered (a restored copy),
  // hints that reach a neighbour's row, an older program's fill without hints, and an
  // entry whose parcel went while the triggers were away.
  const struct {
    const char* what;
    QStringList sql;
  } cases[] = {
      {"rowids renumbered", {"UPDATE SBL SET rowid = rowid + 1000000"}},
      {"hints reach the neighbour's row", {"UPDATE SBL_GEOKEY SET SROW = SROW + 1"}},
      {"numbering without hints", {"UPDATE SBL_GEOKEY SET SROW = NULL"}},
      {"an entry without its parcel",
       {"INSERT INTO SBL_GEOKEY (SBLF, SROW) VALUES ('GONE', 1)",
        "INSERT INTO SBL_RTREE (id, minE, maxE, minN, maxN, SBLF) SELECT id, 1200, 1200, 1200, 1200, SBLF "
        "FROM SBL_GEOKEY WHERE SBLF = 'GONE'"}},
  };
  QRandomGenerator rng(99);
  generate(*parcels, 2000, rng);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(db::dropParcelIndex(*parcels));
    db::forgetParcelIndexChecks();
    ASSERT_TRUE(db::ensureParcelIndex(*parcels));
    for (const QString& sql : c.sql) ASSERT_TRUE(parcels->execute(sql)) << sql.toStdString();
    // The shared point at 1200, 1200 is in every square around it.
    expectSameRows(1, rng);
    bool ok = false;
    const auto near = db::parcelsInSquare(*parcels, {1200, 1200, 76}, true, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(keysOf(near), keysOf(db::parcelsInSquare(*parcels, {1200, 1200, 76}, false)));
    EXPECT_EQ(parcels
                  ->scalar("SELECT count(*) FROM SBL_GEOKEY g LEFT JOIN SBL s ON s.rowid = g.SROW "
                           "WHERE s.SBLF IS NOT g.SBLF")
                  .toInt(),
              0);
    EXPECT_EQ(parcels->scalar("SELECT count(*) FROM SBL_RTREE").toInt(),
              parcels->scalar("SELECT count(*) FROM SBL_GEOKEY").toInt());
    expectSameRows(100, rng);
  }
}
