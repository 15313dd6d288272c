// Synchronisation of the tax roll into the parcel table, the extended writers and the
// conversion of a parcel file of the older layout.
#include "controls/TulnXPButton.h"
#include "fixture.h"
#include "parcels/sblextended.h"
#include "parcels/taxroll.h"
#include "parcels/taxrollwait.h"
#include "platform/db/textindex.h"
#include "platform/db/values.h"

#include <QFile>
#include <QSqlDatabase>

namespace {

// Collects what the progress window reports while a synchronisation runs: each message with its
// bar width in twips, in order of arrival. Declare it just before the call under test; from its
// construction to its destruction the observer writes into this object.
struct Progress {
  std::vector<std::pair<QString, double>> seen;
  Progress() {
    // The lambda keeps this object's address, so a Progress has to stay where it was built for as
    // long as it is registered.
    TaxRollWait::setObserver([this](const QString& m, double t) { seen.emplace_back(m, t); });
  }
  // An empty function takes the observer out again; left in place, it would write into a destroyed
  // object during the next test.
  ~Progress() { TaxRollWait::setObserver({}); }
  // One run can report under two messages, first the conversion and then the synchronisation, so
  // the widths are picked out by exact message text.
  std::vector<double> of(const QString& message) const {
    std::vector<double> out;
    for (const auto& [m, t] : seen)
      if (m == message) out.push_back(t);
    return out;
  }
};

}  // namespace

// The helpers write to the database files directly, past the parcel service, so a test can set up
// states that the program's own writers would not produce. Their ASSERT checks leave the helper
// only: the test itself goes on after a failed one, with the failure recorded.
class SyncTest : public TaxRollTest {
 protected:
  // RPS rows straight into the table; nulls where a test wants them.
  void rpsRow(const QVariantList& values) {
    // The 13 values must stand in the order of the column list, since they are bound by position.
    auto conn = db::Connection::open(data("rps.mdb"));
    ASSERT_TRUE(
        conn->execute("INSERT INTO RPS (RSBLF, RSSBL, RASSOC, RCONTACT, RLOCN1, RADDR1, RCOORD1, RCOORD2, "
                      "RMAP, RPRICE, RNOTES, TSTAMP, FLAG) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                      values))
        << conn->lastError().text.toStdString();
  }
  // Runs any single statement on the given file, not just row inserts: the tests also create and
  // drop triggers and tables with it. The file is a full path, as data() returns it.
  void sblRow(const QString& file, const QString& sql, const QVariantList& values) {
    auto conn = db::Connection::open(file);
    ASSERT_TRUE(conn->execute(sql, values)) << conn->lastError().text.toStdString();
  }
  // The data folder's parcel file, made anew in the 13-field layout.
  void olderLayout() {
    // The 18-field file has to go first, because CreateIfMissing would open it as it is. Call this
    // before mdb::instance(), or after mdb::unload(), so that the service reads the layout from
    // the new file.
    QFile::remove(data("sbl.mdb"));
    db::Error e;
    auto conn = db::Connection::open(data("sbl.mdb"), &e, db::Connection::Mode::CreateIfMissing);
    ASSERT_TRUE(conn);
    QSqlDatabase database = conn->database();
    QString why;
    // The definition is looked up as SBL13 but the table is created under the name SBL, which is
    // the name the program and these tests query.
    ASSERT_TRUE(db::createTable(database, *db::findTable("SBL13"), &why, "SBL")) << why.toStdString();
  }
  // Gives -1 when the file can't be opened, so that a missing file fails a comparison instead of
  // passing for an empty table.
  int fields(const QString& file) {
    auto conn = db::Connection::open(file);
    return conn ? int(conn->columns("SBL").size()) : -1;
  }
};

TEST_F(SyncTest, EmptyTaxRollChangesNothing) {
  sblRow(data("sbl.mdb"), "INSERT INTO SBL (SBLF, ASSOC) VALUES ('1-0-0-1-1-0-0-0', 'A')", {});
  // Taken after the row was inserted, so the byte comparison below covers the synchronisation
  // alone.
  const QByteArray before = testsupport::TempFolders::readAll(data("sbl.mdb"));
  Progress p;
  SynchronizeSBLRepository();
  // Not even a width of 0 was reported: with no roll rows the run ends before it shows any
  // progress.
  EXPECT_TRUE(p.seen.empty());
  EXPECT_TRUE(boxes.calls().empty());
  EXPECT_EQ(testsupport::TempFolders::readAll(data("sbl.mdb")), before);
}

// Two roll rows cover the two paths: the first matches a stored parcel and rewrites it, the second
// has no match and is added. Owner, location, contact, mailing address and coordinates come from
// the roll; permit, history, notes and flags belong to the parcel table and must survive.
TEST_F(SyncTest, AddsThenUpdatesWithoutTheRollsOwnFields) {
  // Every column the roll must leave alone gets a value that differs from a new row's default, so
  // that an accidental overwrite would show.
  sblRow(data("sbl.mdb"),
         "INSERT INTO SBL (SBLF, ASSOC, LOCN1, PERMIT, HISTORICAL, NOTES, VIOL, OTHER, FAILED, CONTACT) "
         "VALUES ('1-0-0-1-1-0-0-0', 'Old Owner', 'Old Place', '21-3', '*21-3', 'keep me', 1, 1, 2, 'Old')",
         {});
  // The coordinates are text in the roll. In " 7 7x" the blanks are skipped and reading ends at
  // the x, which gives 77.
  rpsRow({"1-0-0-1-1-0-0-0", "1-1-1", "New Owner", "New Contact", "9 Elm St", "PO Box 9", "42.5", " 7 7x", "MAP", "$9",
          "roll notes", "2008-11-12 10:30:00", "F"});
  // Nulls and an empty coordinate test the defaults of an added parcel: owner, location and
  // contact become "?", the mailing address reads as empty and the east coordinate becomes 0.
  rpsRow({"2-0-0-1-1-0-0-0", "2-1-1", QVariant(), QVariant(), QVariant(), QVariant(), "", QVariant(), "MAP2", "$1", "n",
          "2008-11-12 10:30:00", "G"});
  Progress p;
  SynchronizeSBLRepository();
  EXPECT_TRUE(boxes.calls().empty()) << boxes.texts().join('|').toStdString();
  EXPECT_EQ(count("sbl.mdb", "SBL"), 2);
  auto r = rows("sbl.mdb",
                "SELECT ASSOC, LOCN1, CONTACT, MAILING, EASTCOORD, NORTHCOORD, PERMIT, HISTORICAL, NOTES, VIOL, "
                "OTHER, FAILED FROM SBL WHERE SBLF = '1-0-0-1-1-0-0-0'");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0][0].toString(), "New Owner");
  EXPECT_EQ(r[0][1].toString(), "9 Elm St");
  EXPECT_EQ(r[0][2].toString(), "New Contact");
  EXPECT_EQ(r[0][3].toString(), "PO Box 9");
  EXPECT_DOUBLE_EQ(r[0][4].toDouble(), 42.5);
  EXPECT_DOUBLE_EQ(r[0][5].toDouble(), 77);  // blanks inside a number are passed over
  EXPECT_EQ(r[0][6].toString(), "21-3");
  EXPECT_EQ(r[0][7].toString(), "*21-3");
  EXPECT_EQ(r[0][8].toString(), "keep me");
  EXPECT_EQ(r[0][9].toInt(), 1);
  EXPECT_EQ(r[0][10].toInt(), 1);
  EXPECT_EQ(r[0][11].toInt(), 2);

  r = rows("sbl.mdb",
           "SELECT ASSOC, LOCN1, CONTACT, MAILING, EASTCOORD, NORTHCOORD, PERMIT, NOTES, VIOL, OTHER, FAILED "
           "FROM SBL WHERE SBLF = '2-0-0-1-1-0-0-0'");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0][0].toString(), "?");
  EXPECT_EQ(r[0][1].toString(), "?");
  EXPECT_EQ(r[0][2].toString(), "?");
  EXPECT_EQ(r[0][3].toString(), "");
  EXPECT_DOUBLE_EQ(r[0][4].toDouble(), 0);
  // Permit and notes stay null in an added parcel: the roll's own note, "n", is not carried over.
  EXPECT_TRUE(r[0][6].isNull());
  EXPECT_TRUE(r[0][7].isNull());
  EXPECT_EQ(r[0][8].toInt(), 0);
  EXPECT_EQ(r[0][9].toInt(), 0);
  EXPECT_EQ(r[0][10].toInt(), 0);

  // The bar starts at 0 and then grows by 4360 / rows for each row done: with two rows, 4360 * 1 /
  // 2 = 2180 and 4360 * 2 / 2 = 4360.
  EXPECT_EQ(p.of("Synchronizing SBL info.."), (std::vector<double>{0, 2180, 4360}));
  EXPECT_EQ(rps::existing()->box(1)->text(), "2-0-0-1-1-0-0-0");  // the boxes hold the last row
  EXPECT_EQ(rps::existing()->box(9)->text(), "MAP2");

  // A second run adds nothing.
  SynchronizeSBLRepository();
  // The key added by the first run is now found, so its row takes the update path instead of being
  // inserted twice.
  EXPECT_EQ(count("sbl.mdb", "SBL"), 2);
  // The parcel service sees the new parcel at once.
  QString key = "2-0-0-1-1-0-0-0";
  // A successful lookup also loads the parcel into globals such as parcelOwner, which the next
  // line reads.
  EXPECT_TRUE(mdb::instance()->SBLExists(key));
  EXPECT_EQ(parcelOwner, "?");
}

// The smallest roll that shows any progress: one row takes the bar from 0 straight to 4360, with
// no step between.
TEST_F(SyncTest, OneRowFillsTheBar) {
  rpsRow({"5-0-0-1-1-0-0-0", "5-1-1", "O", "C", "L", "M", "1", "2", "", "", "", "2008-11-12 10:30:00", ""});
  Progress p;
  SynchronizeSBLRepository();
  EXPECT_EQ(p.of("Synchronizing SBL info.."), (std::vector<double>{0, 4360}));
}

TEST_F(SyncTest, ImportedRollReachesTheRepository) {
  rollgen::Options o;
  o.records = 30;
  import(roll(o));
  // The import reports its completion in a message box; without this the check below would count
  // that message against the synchronisation.
  boxes.clear();
  SynchronizeSBLRepository();
  EXPECT_TRUE(boxes.calls().empty());
  EXPECT_EQ(count("sbl.mdb", "SBL"), 30);
  // The key is handed over in lower case, so a stored key with capitals is found only if the
  // lookup disregards letter case.
  QString key = rollgen::storedKey(17).toLower();
  ASSERT_TRUE(mdb::instance()->SBLExists(key));
  EXPECT_EQ(parcelOwner, "OWNER 17");
  // The generated street and box numbers are one higher than the record index, hence 18 for record
  // 17, while the owner's number equals the index.
  EXPECT_EQ(parcelLocation, "18 SCHOOL HOUSE LN");
  EXPECT_EQ(parcelMailing, "PO BOX 18  , SPRINGFIELD NY 12345");
}

// The first parcel can be inserted and the second is refused, so an empty table at the end shows
// that the first insert was undone as well.
TEST_F(SyncTest, FailedWriteLeavesTheParcelTableAsItWas) {
  rpsRow({"1-0-0-1-1-0-0-0", "1-1-1", "O", "C", "L", "M", "1", "2", "", "", "", "2008-11-12 10:30:00", ""});
  rpsRow({"2-0-0-1-1-0-0-0", "2-1-1", "O", "C", "L", "M", "1", "2", "", "", "", "2008-11-12 10:30:00", ""});
  // RAISE(ABORT) undoes just the statement that fired the trigger. That the earlier insert
  // disappears too is therefore the work of the synchronisation, not of the trigger.
  sblRow(data("sbl.mdb"),
         "CREATE TRIGGER refuse BEFORE INSERT ON SBL WHEN NEW.SBLF = '2-0-0-1-1-0-0-0' "
         "BEGIN SELECT RAISE(ABORT, 'no room'); END",
         {});
  SynchronizeSBLRepository();
  ASSERT_EQ(boxes.calls().size(), 1u);
  // The message names the parcel that failed, followed by the database's own error text.
  EXPECT_TRUE(boxes.texts()[0].contains("2-0-0-1-1-0-0-0: no room")) << boxes.texts()[0].toStdString();
  EXPECT_EQ(count("sbl.mdb", "SBL"), 0);
}

TEST_F(SyncTest, SynchronisingAgainWritesOnlyWhatDiffers) {
  for (int i = 1; i <= 3; ++i)
    rpsRow({QString("%1-0-0-1-1-0-0-0").arg(i), "", QString("Owner %1").arg(i), "C", "L", "M", "1", "2", "", "", "",
            "2008-11-12 10:30:00", ""});
  SynchronizeSBLRepository();
  // SQLite fires an update trigger for each row an UPDATE touches, even when the new values equal
  // the old ones. An empty REWRITES therefore proves that no parcel was written, not merely that
  // none changed.
  sblRow(data("sbl.mdb"), "CREATE TABLE REWRITES (SBLF TEXT)", {});
  sblRow(data("sbl.mdb"),
         "CREATE TRIGGER counted AFTER UPDATE ON SBL BEGIN INSERT INTO REWRITES VALUES (NEW.SBLF); END", {});
  SynchronizeSBLRepository();
  EXPECT_TRUE(rows("sbl.mdb", "SELECT SBLF FROM REWRITES").empty());
  // A change of letter case alone is a change.
  auto roll = db::Connection::open(data("rps.mdb"));
  // Only the letter case differs, "Owner 2" against "OWNER 2", so a comparison that ignored case
  // would miss it and leave REWRITES empty.
  ASSERT_TRUE(roll->execute("UPDATE RPS SET RASSOC = 'OWNER 2' WHERE RSBLF = '2-0-0-1-1-0-0-0'"));
  SynchronizeSBLRepository();
  EXPECT_TRUE(boxes.calls().empty()) << boxes.texts().join('|').toStdString();
  const auto rewritten = rows("sbl.mdb", "SELECT SBLF FROM REWRITES");
  ASSERT_EQ(rewritten.size(), 1u);
  EXPECT_EQ(rewritten[0][0].toString(), "2-0-0-1-1-0-0-0");
  EXPECT_EQ(rows("sbl.mdb", "SELECT ASSOC FROM SBL WHERE SBLF = '2-0-0-1-1-0-0-0'")[0][0].toString(), "OWNER 2");
}

// A long roll is brought in by several short transactions; a parcel refused late
// takes back every one of them, additions and rewrites alike.
TEST_F(SyncTest, ALateFailureTakesBackTheWholeSynchronisation) {
  // Large enough that, by the time the last parcel is refused, earlier transactions have already
  // been committed and a plain rollback could no longer undo them.
  constexpr int kParcels = 12000;
  // Pads the number to five digits, so that text order equals number order: key(1) starts with
  // 00001 and key(12000) with 12000, which sorts last.
  auto key = [](int i) { return QString("%1-0-0-1-1-0-0-0").arg(i, 5, 10, QChar('0')); };
  {
    auto roll = db::Connection::open(data("rps.mdb"));
    // One transaction for all the inserts, since committing each of the 12000 rows on its own
    // would be very slow. The block ends it before the synchronisation reads the roll.
    db::Transaction t(*roll);
    for (int i = 1; i <= kParcels; ++i)
      ASSERT_TRUE(
          roll->execute("INSERT INTO RPS (RSBLF, RASSOC, RCONTACT, RCOORD1, RCOORD2) VALUES (?, ?, 'C', '5', '6')",
                        {key(i), QString("ROLL %1").arg(i)}));
    ASSERT_TRUE(t.commit());
  }
  // The one parcel that exists beforehand gets rewritten early in the run. Its owner and
  // coordinates differ from the roll's, so the take-back has to restore old values as well as
  // delete added rows.
  sblRow(data("sbl.mdb"),
         "INSERT INTO SBL (SBLF, ASSOC, NOTES, EASTCOORD, NORTHCOORD) VALUES (?, 'BEFORE', 'keep', 1, 2)", {key(1)});
  sblRow(
      data("sbl.mdb"),
      QString(
          "CREATE TRIGGER refuse BEFORE INSERT ON SBL WHEN NEW.SBLF = '%1' BEGIN SELECT RAISE(ABORT, 'no room'); END")
          .arg(key(kParcels)),
      {});
  SynchronizeSBLRepository();
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_TRUE(boxes.texts()[0].contains(key(kParcels) + ": no room")) << boxes.texts()[0].toStdString();
  EXPECT_EQ(count("sbl.mdb", "SBL"), 1);
  const auto kept = rows("sbl.mdb", "SELECT ASSOC, NOTES, EASTCOORD, NORTHCOORD FROM SBL");
  EXPECT_EQ(kept[0], (QVariantList{"BEFORE", "keep", 1.0, 2.0}));
  // SBL_RTREE holds one entry per parcel and must be taken back along with the table: 1 entry
  // here, 12000 after the successful run below.
  EXPECT_EQ(rows("sbl.mdb", "SELECT count(*) FROM SBL_RTREE")[0][0].toInt(), 1);

  // With the refusal gone the same roll goes in completely, which shows that the failed run left
  // nothing behind that hinders the next.
  sblRow(data("sbl.mdb"), "DROP TRIGGER refuse", {});
  boxes.clear();
  SynchronizeSBLRepository();
  EXPECT_TRUE(boxes.calls().empty()) << boxes.texts().join('|').toStdString();
  EXPECT_EQ(count("sbl.mdb", "SBL"), kParcels);
  EXPECT_EQ(rows("sbl.mdb", "SELECT ASSOC, NOTES FROM SBL WHERE SBLF = ?", {key(1)})[0],
            (QVariantList{"ROLL 1", "keep"}));
  EXPECT_EQ(rows("sbl.mdb", "SELECT count(*) FROM SBL_RTREE")[0][0].toInt(), kParcels);
  // SBL_SYNCLOG records what a running synchronisation has done, and one that is cut off leaves it
  // in the file. A finished run must have dropped it.
  EXPECT_TRUE(rows("sbl.mdb", "SELECT name FROM sqlite_master WHERE name = 'SBL_SYNCLOG'").empty());
}

// The arguments are key, contact, owner, location, east, north and mailing address. Contact comes
// before owner, unlike the order of the columns, so the values are easy to swap.
TEST_F(SyncTest, ExtendedAddFollowsTheLayout) {
  // The 45 letters test both changes made to a key: it is put in capitals and cut to 40
  // characters. The empty contact, owner and location are stored as "?", the empty north
  // coordinate as 0.
  ASSERT_TRUE(SBLAddExtended(QString(45, 'k'), "", "", "", "42.5", "", "mail"));
  auto r = rows("sbl.mdb", "SELECT SBLF, ASSOC, CONTACT, LOCN1, EASTCOORD, NORTHCOORD, MAILING, OTHER FROM SBL");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0][0].toString(), QString(40, 'K'));
  EXPECT_EQ(r[0][1].toString(), "?");
  EXPECT_EQ(r[0][2].toString(), "?");
  EXPECT_EQ(r[0][3].toString(), "?");
  EXPECT_DOUBLE_EQ(r[0][4].toDouble(), 42.5);
  EXPECT_DOUBLE_EQ(r[0][5].toDouble(), 0);
  EXPECT_EQ(r[0][6].toString(), "mail");
  EXPECT_EQ(r[0][7].toInt(), 0);

  // The key in its stored form, 40 capitals, as the lookup and the update are to find the
  // shortened row.
  QString key = QString(40, 'K');
  ASSERT_TRUE(mdb::instance()->SBLExists(key));
  // Coordinates are read as far as they make a number: "1e3" counts as 1000 with its exponent, and
  // "-2.5x" ends at the x and gives -2.5.
  ASSERT_TRUE(SBLUpdateExtended(key, "C2", "O2", "L2", "1e3", "-2.5x", "M2"));
  r = rows("sbl.mdb", "SELECT ASSOC, CONTACT, LOCN1, EASTCOORD, NORTHCOORD, MAILING FROM SBL");
  EXPECT_EQ(r[0][0].toString(), "O2");
  EXPECT_EQ(r[0][1].toString(), "C2");
  EXPECT_DOUBLE_EQ(r[0][3].toDouble(), 1000);
  EXPECT_DOUBLE_EQ(r[0][4].toDouble(), -2.5);
  EXPECT_EQ(r[0][5].toString(), "M2");

  // The service has the 18-field file open, so it is unloaded before the file is replaced. The new
  // instance then finds the 13-field layout and sets sblVersion, on which the next add depends.
  mdb::unload();
  olderLayout();
  mdb::instance();
  ASSERT_EQ(sblVersion, 13);
  ASSERT_TRUE(SBLAddExtended("9-0-0-1-1-0-0-0", "C", "O", "L", "1", "2", "M"));
  r = rows("sbl.mdb", "SELECT SBLF, ASSOC, LOCN1, PERMIT, NOTES FROM SBL");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0][1].toString(), "O");
  EXPECT_EQ(r[0][2].toString(), "L");
  // The add leaves a permit null in this layout too, rather than storing an empty text.
  EXPECT_TRUE(r[0][3].isNull());
}

// Follows one run through both of its stages: the person agrees to convert, the old rows are
// copied into an 18-field file, and then the roll is synchronised into that. The four parcels
// stand for a full row, an empty one, one with long texts and one that the roll also holds.
TEST_F(SyncTest, ConversionOfTheOlderLayout) {
  olderLayout();
  const QString sql =
      "INSERT INTO SBL (SBLF, ASSOC, LOCN1, PERMIT, HISTORICAL, NOTES, OTHER, FAILED, VIOL, CITY, STATE, ZIP) "
      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)";
  sblRow(data("sbl.mdb"), sql,
         {"1-0-0-1-1-0-0-0", "Owner One", "1 Main St", "21-3", "*21-3*20-1", "n1", 1, 2, 1, "Town", "NY", "12345"});
  sblRow(data("sbl.mdb"), sql,
         {"2-0-0-1-1-0-0-0", "", "", QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant(),
          QVariant(), QVariant()});
  sblRow(data("sbl.mdb"), sql,
         {"3-0-0-1-1-0-0-0", QString(30, 'x'), QString(80, 'y'), "", "", "", 0, 0, 0, "", "", ""});
  sblRow(data("sbl.mdb"), sql, {"4-0-0-1-1-0-0-0", "Four", "4 Elm", "", "", "", 0, 0, 0, "", "", ""});
  rpsRow({"4-0-0-1-1-0-0-0", "4-1-1", "Roll Owner", "Roll Contact", "4 Elm St", "PO Box 4", "10", "20", "", "", "",
          "2008-11-12 10:30:00", ""});
  // Opening the service sets sblVersion to 13, and it is this layout that makes the
  // synchronisation ask for a conversion.
  mdb::instance();
  ASSERT_EQ(sblVersion, 13);
  // Read after the service has opened the file, so that anything the opening may write is already
  // included and the comparison with sbl.bak is exact.
  const QByteArray old = testsupport::TempFolders::readAll(data("sbl.mdb"));

  bool prompted = false;
  // Must be set up before the call, because the prompt is modal: SynchronizeSBLRepository() does
  // not return until something inside the prompt answers it. If no prompt appears, prompted stays
  // false and the check below fails.
  testsupport::onNextModal([&](QWidget* w) {
    prompted = w->objectName() == "oldSBL" && w->windowTitle() == "   Incompatible SBL Repository";
    w->findChild<TulnXPButton*>("iConvert")->click();
  });
  Progress p;
  SynchronizeSBLRepository();
  EXPECT_TRUE(prompted);
  EXPECT_TRUE(boxes.calls().empty()) << boxes.texts().join('|').toStdString();
  // Four old rows give steps of 4360 / 4 = 1090. The roll's single row is reported under the other
  // message, so it does not mix in here.
  EXPECT_EQ(p.of("Converting SBL info.."), (std::vector<double>{0, 1090, 2180, 3270, 4360}));
  EXPECT_EQ(p.of("Synchronizing SBL info..").back(), 4360);

  // The new file is in place in both folders; the old one is kept beside it.
  EXPECT_EQ(fields(data("sbl.mdb")), 18);
  EXPECT_EQ(fields(QDir(folders.program()).filePath("sbl.mdb")), 18);
  // The backup has to be the old file byte for byte, so that the person can go back to it.
  EXPECT_EQ(testsupport::TempFolders::readAll(data("sbl.bak")), old);
  EXPECT_EQ(sblVersion, 18);

  // Sorted by key, so that r[0] to r[3] are the parcels 1 to 4 inserted above.
  auto r = rows("sbl.mdb",
                "SELECT SBLF, ASSOC, LOCN1, OTHER, FAILED, VIOL, PERMIT, CITY, STATE, ZIP, HISTORICAL, NOTES, "
                "GISLINK, CONTACT, MAILING, EASTCOORD, NORTHCOORD FROM SBL ORDER BY SBLF");
  ASSERT_EQ(r.size(), 4u);
  const QVariantList one = r[0];
  EXPECT_EQ(one[1].toString(), "Owner One");
  EXPECT_EQ(one[3].toInt(), 1);
  EXPECT_EQ(one[4].toInt(), 2);
  EXPECT_EQ(one[6].toString(), "21-3");
  EXPECT_EQ(one[9].toString(), "12345");
  EXPECT_EQ(one[10].toString(), "*21-3*20-1");
  EXPECT_EQ(one[11].toString(), "n1");
  EXPECT_EQ(one[12].toString(), "");
  // The older layout gives no separate contact or mailing address, so the conversion fills them
  // from the owner and the location. The coordinates have no source and become 0.
  EXPECT_EQ(one[13].toString(), "Owner One");
  EXPECT_EQ(one[14].toString(), "1 Main St");
  EXPECT_DOUBLE_EQ(one[15].toDouble(), 0);
  const QVariantList two = r[1];
  EXPECT_EQ(two[1].toString(), "?");
  EXPECT_EQ(two[2].toString(), "?");
  EXPECT_EQ(two[3].toInt(), 0);
  EXPECT_EQ(two[5].toInt(), 0);
  EXPECT_EQ(two[13].toString(), "?");
  // The mailing address is taken from the location as it was stored, empty, and not from the "?"
  // that replaces it in LOCN1.
  EXPECT_EQ(two[14].toString(), "");
  // Neither the 30-character owner nor the 80-character location is cut short on its way into the
  // new columns.
  EXPECT_EQ(r[2][1].toString(), QString(30, 'x'));
  EXPECT_EQ(r[2][14].toString(), QString(80, 'y'));
  // Then the tax roll went in.
  EXPECT_EQ(r[3][1].toString(), "Roll Owner");
  EXPECT_EQ(r[3][13].toString(), "Roll Contact");
  EXPECT_DOUBLE_EQ(r[3][15].toDouble(), 10);
}

// The roll is empty here, and still the conversion runs: unlike on an 18-field file, an empty roll
// does not end the call at once. One row takes the bar from 0 straight to 4360.
TEST_F(SyncTest, OneOldRowFillsTheBar) {
  olderLayout();
  sblRow(data("sbl.mdb"), "INSERT INTO SBL (SBLF) VALUES ('1-0-0-1-1-0-0-0')", {});
  mdb::instance();
  testsupport::onNextModal([](QWidget* w) { w->findChild<TulnXPButton*>("iConvert")->click(); });
  Progress p;
  SynchronizeSBLRepository();
  EXPECT_EQ(p.of("Converting SBL info.."), (std::vector<double>{0, 4360}));
  EXPECT_EQ(fields(data("sbl.mdb")), 18);
}

TEST_F(SyncTest, CancelledOrSharedConversionChangesNothing) {
  olderLayout();
  sblRow(data("sbl.mdb"), "INSERT INTO SBL (SBLF) VALUES ('1-0-0-1-1-0-0-0')", {});
  // Gives the roll something to bring in, so a run that carried on after the cancel would alter
  // the file and be noticed.
  rpsRow({"5-0-0-1-1-0-0-0", "5-1-1", "O", "C", "L", "M", "1", "2", "", "", "", "2008-11-12 10:30:00", ""});
  mdb::instance();
  const QByteArray old = testsupport::TempFolders::readAll(data("sbl.mdb"));

  testsupport::onNextModal([](QWidget* w) { w->findChild<TulnXPButton*>("iCancel")->click(); });
  SynchronizeSBLRepository();
  // The flag is true after a cancel, so here true means that the person declined.
  EXPECT_TRUE(dialogAnswer);
  // Closed without a button, the prompt cancels too.
  testsupport::onNextModal([](QWidget* w) { w->close(); });
  SynchronizeSBLRepository();
  EXPECT_TRUE(dialogAnswer);

  // No modal handler is set for this third run, as the sharing check comes before the prompt and
  // reports through a message box.
  shareSiblingParcels = true;
  SynchronizeSBLRepository();  // refused before anything is asked
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_TRUE(boxes.texts()[0].contains("shared with Tamro")) << boxes.texts()[0].toStdString();

  // One comparison covers all three attempts. The checks after it make sure that no backup, no
  // half-made sbl18.mdb and no copy in the program folder were left behind.
  EXPECT_EQ(testsupport::TempFolders::readAll(data("sbl.mdb")), old);
  EXPECT_FALSE(QFile::exists(data("sbl.bak")));
  EXPECT_FALSE(QFile::exists(QDir(folders.program()).filePath("sbl18.mdb")));
  EXPECT_FALSE(QFile::exists(QDir(folders.program()).filePath("sbl.mdb")));
}

TEST_F(SyncTest, MissingBlankDatabaseStopsTheConversion) {
  olderLayout();
  mdb::instance();
  // The conversion starts from this blank 18-field database in the program folder. Without it the
  // run has to stop with a message, even though the person agreed to convert.
  QFile::remove(QDir(folders.program()).filePath("wrk/sbl18.mdb"));
  const QByteArray old = testsupport::TempFolders::readAll(data("sbl.mdb"));
  testsupport::onNextModal([](QWidget* w) { w->findChild<TulnXPButton*>("iConvert")->click(); });
  SynchronizeSBLRepository();
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_TRUE(boxes.texts()[0].contains("is missing"));
  EXPECT_EQ(testsupport::TempFolders::readAll(data("sbl.mdb")), old);
}

// Both writers check isAdmin themselves. The whole list of messages is compared, so each must
// refuse exactly once and in this order, without any further box.
TEST_F(SyncTest, OnlyTheAdministratorWrites) {
  rpsRow({"5-0-0-1-1-0-0-0", "5-1-1", "O", "C", "L", "M", "1", "2", "", "", "", "2008-11-12 10:30:00", ""});
  isAdmin = false;
  SynchronizeSBLRepository();
  rollgen::Options o;
  o.records = 3;
  import(roll(o));
  EXPECT_EQ(boxes.texts(), (QStringList{"Only an administrator can synchronize the SBL Repository.",
                                        "Only an administrator can import tax parcels."}));
  EXPECT_EQ(count("sbl.mdb", "SBL"), 0);
  // The one row is the one inserted above: the refused import neither added its three records nor
  // cleared the table first.
  EXPECT_EQ(count("rps.mdb", "RPS"), 1);
  EXPECT_FALSE(rpsImported);
}

// The parcels' text index after a synchronisation: complete again, naming every parcel
// the plain search finds, the owners and locations the roll rewrote included.
TEST_F(SyncTest, TheTextIndexFindsWhatLikeFindsAfterASynchronisation) {
  sblRow(data("sbl.mdb"), "INSERT INTO SBL (SBLF, ASSOC, LOCN1) VALUES ('1-0-0-1-1-0-0-0', 'Old Owner', 'Old Place')",
         {});
  sblRow(data("sbl.mdb"), "INSERT INTO SBL (SBLF, ASSOC, LOCN1) VALUES ('3-0-0-1-1-0-0-0', 'Kept Owner', 'Kept Lane')",
         {});
  // Parcel 1 gets a new owner and location, 2 and 4 are added, and 3 keeps both texts. The quote,
  // the percent sign, the accent and the capitals are there to trip up searches that treat them
  // specially.
  const char* const roll[][3] = {{"1-0-0-1-1-0-0-0", "New Owner", "9 Elm St"},
                                 {"2-0-0-1-1-0-0-0", "O'Brien Farm", "12 Oak Ln"},
                                 {"3-0-0-1-1-0-0-0", "Kept Owner", "Kept Lane"},
                                 {"4-0-0-1-1-0-0-0", "Café 50%", "12 OAK LN"}};
  for (const auto& r : roll)
    rpsRow({r[0], "1-1-1", QString::fromUtf8(r[1]), "C", QString::fromUtf8(r[2]), "", "", "", "M", "", "",
            "2008-11-12 10:30:00", "F"});
  SynchronizeSBLRepository();
  EXPECT_TRUE(boxes.calls().empty()) << boxes.texts().join('|').toStdString();
  auto conn = db::Connection::open(data("sbl.mdb"));
  ASSERT_TRUE(db::textIndexReady(*conn, *db::textIndexOf("SBL", "LOCN1")));
  // "old" and "place" occur only in the texts that the roll replaced, so an index entry left over
  // from before would show up as an extra key. "oak l" has to find both "12 Oak Ln" and "12 OAK
  // LN".
  const struct {
    const char *column, *text;
  } searches[] = {{"ASSOC", "owner"}, {"ASSOC", "old"},   {"ASSOC", "o'b"},  {"ASSOC", "50%"}, {"LOCN1", "elm"},
                  {"LOCN1", "oak l"}, {"LOCN1", "place"}, {"LOCN1", "kept"}, {"SBLF", "2-0-0"}};
  for (const auto& s : searches) {
    const std::vector<db::ContainsTest> tests{{{s.column}, QString::fromUtf8(s.text)}};
    QVariantList params;
    // The expected rows come from the plain condition run on the table itself, so the two ways of
    // searching are held against each other without a fixed list of results.
    const QString plain = db::containsCondition(tests, &params);
    std::vector<qint64> expected, keys;
    for (const QVariantList& r : conn->rows("SELECT rowid FROM SBL WHERE " + plain + " ORDER BY SBLF", params))
      expected.push_back(r.value(0).toLongLong());
    db::Error error;
    // Asks for the keys in SBLF order, the same as the plain query, because the two vectors are
    // compared element by element.
    ASSERT_TRUE(db::containsKeys(*conn, "SBL", tests, "SBLF", &keys, &error)) << error.text.toStdString();
    EXPECT_EQ(keys, expected) << s.column << " contains " << s.text;
  }
  // This is a command to SQLite's FTS5, not a new row: with rank 1 it also compares the index with
  // the content of the table it covers. A mismatch comes back as an error, so the check on
  // lastError() is the one that tells.
  EXPECT_EQ(conn->scalar("INSERT INTO SBL_TEXT (SBL_TEXT, rank) VALUES ('integrity-check', 1)"), QVariant());
  EXPECT_FALSE(conn->lastError()) << conn->lastError().text.toStdString();
}
