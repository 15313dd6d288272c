// The parcel data service: lookup, adding, rewriting, history, flags, case numbers.
#include "parcelfixture.h"

#include "platform/db/connection.h"

using parceltest::Parcel;
using parceltest::ParcelFixture;

namespace {

class MdbTest : public ParcelFixture {};

TEST_F(MdbTest, LookupIsCaseBlindAndUpperCasesTheCallersKey) {
  add({"12-0-0-1-23A-0-0-0", "SMITH", "1 MAIN ST", "08-1"});
  // Differs from the stored key only in the "a". SBLExists takes the variable by reference and
  // writes the upper-case form back, so the caller goes on with the key as stored.
  QString key = "12-0-0-1-23a-0-0-0";
  EXPECT_TRUE(mdb::instance()->SBLExists(key));
  EXPECT_EQ(key, "12-0-0-1-23A-0-0-0");
  EXPECT_EQ(parcelOwner, "SMITH");
  EXPECT_EQ(parcelLocation, "1 MAIN ST");
  EXPECT_EQ(parcelPermit, "08-1");
  EXPECT_EQ(findCriteria, "[SBLF] = '12-0-0-1-23A-0-0-0'");
  EXPECT_EQ(mdb::instance()->currentKey(), "12-0-0-1-23A-0-0-0");
}

TEST_F(MdbTest, KeyWithAQuoteIsFoundLikeAnyOther) {
  add({"12-0-0-1-O'B-0-0-0", "O'BRIEN", "2 ELM ST", ""});
  QString key = "12-0-0-1-o'b-0-0-0";
  EXPECT_TRUE(mdb::instance()->SBLExists(key));
  EXPECT_EQ(parcelOwner, "O'BRIEN");
  // The criterion is kept as text with the key between quotes, so a quote inside the key is
  // doubled: O'B becomes O''B.
  EXPECT_EQ(findCriteria, "[SBLF] = '12-0-0-1-O''B-0-0-0'");
  // The whole argument is compared as one key, so the OR inside it does not widen the search to
  // the row that exists.
  EXPECT_FALSE(mdb::instance()->SBLExists(QString("1' OR '1'='1")));
}

// After a miss the globals still describe the parcel found before, so a caller must look at the
// result of SBLExists before using them.
TEST_F(MdbTest, AMissKeepsThePreviousParcelValuesAndLeavesNoCurrentRow) {
  add({"1-0-0-1-1-0-0-0", "FIRST", "FIRST ST", "P1"});
  ASSERT_TRUE(mdb::instance()->SBLExists(QString("1-0-0-1-1-0-0-0")));
  EXPECT_FALSE(mdb::instance()->SBLExists(QString("9-0-0-9-9-0-0-0")));
  EXPECT_EQ(parcelOwner, "FIRST");
  EXPECT_EQ(parcelLocation, "FIRST ST");
  EXPECT_EQ(parcelPermit, "P1");
  EXPECT_FALSE(mdb::instance()->hasCurrentRow());
  workPath = "before";
  // Without a current row there are no notes to load, so the flag test answers false and leaves
  // workPath as it was.
  EXPECT_FALSE(mdb::instance()->SBLHasViol());
  EXPECT_EQ(workPath, "before");
}

// With no rows at all the lookup ends before the criterion is written, so even findCriteria keeps
// its old value.
TEST_F(MdbTest, LookupInAnEmptyTableTouchesNothing) {
  findCriteria = "untouched";
  parcelOwner = "kept";
  EXPECT_FALSE(mdb::instance()->SBLExists(QString("1-0-0-1-1-0-0-0")));
  EXPECT_EQ(findCriteria, "untouched");
  EXPECT_EQ(parcelOwner, "kept");
}

TEST_F(MdbTest, AddingAnExistingKeySaysSoOnceAndAddsNothing) {
  add({"5-0-0-5-5-0-0-0", "OLD", "OLD ST", ""});
  QString key = "5-0-0-5-5-0-0-0";
  mdb::instance()->SBLAdd18(key, "", "NEW", "", "NEW ST", "", "");
  // After an add, true in dialogAnswer means that the row was not added.
  EXPECT_TRUE(dialogAnswer);
  ASSERT_EQ(msgs.calls().size(), 1u);
  EXPECT_EQ(msgs.calls()[0].title, " Duplicate SBL");
  EXPECT_EQ(msgs.calls()[0].text,
            "The SBL entered already exists.\r\nYou cannot add another SBL with the same number.");
  EXPECT_EQ(msgs.calls()[0].icon(), vb::vbCritical);
  EXPECT_EQ(count(), 1);
  EXPECT_EQ(stored(key, "ASSOC").toString(), "OLD");

  QString lower = "5-0-0-5-5-0-0-0";
  lower = lower.toLower();
  mdb::instance()->SBLAdd(lower, "", "NEW", "", "NEW ST");  // the key compares without case
  EXPECT_TRUE(dialogAnswer);
  EXPECT_EQ(count(), 1);
}

TEST_F(MdbTest, AddingANewKeyWritesTheRow) {
  QString key = "7-0-0-1-2-0-0-0";
  // Set to true beforehand, so the false expected below must have been written by the successful
  // add.
  dialogAnswer = true;
  // The arguments after the key are permit, owner, notes, location, contact and mailing address,
  // as the stored fields below show.
  EXPECT_TRUE(mdb::instance()->SBLAdd18(key, "", "OWNER", "a note", "3 OAK ST", "CONTACT", "PO BOX 1"));
  EXPECT_FALSE(dialogAnswer);
  EXPECT_TRUE(msgs.calls().empty());
  EXPECT_EQ(stored(key, "PERMIT").toString(), "");
  // The history begins with "*" followed by the permit, even when the permit is empty: "" gives
  // "*", and 08-2 would give "*08-2".
  EXPECT_EQ(stored(key, "HISTORICAL").toString(), "*");
  EXPECT_EQ(stored(key, "CONTACT").toString(), "CONTACT");
  EXPECT_EQ(stored(key, "MAILING").toString(), "PO BOX 1");
  EXPECT_EQ(stored(key, "NOTES").toString(), "a note");
  for (const char* flag : {"OTHER", "FAILED", "VIOL"}) EXPECT_EQ(stored(key, flag).toInt(), 0) << flag;
}

// Owner and location are cut to the widths of the layout in use, whichever member writes.
TEST_F(MdbTest, WidthsFollowTheLayoutInUse) {
  // 25 characters lie between the two owner widths, 20 and 30, so only the older layout cuts the
  // owner. 85 is more than either location width, so the location is cut in both.
  const QString owner25(25, 'O'), location85(85, 'L');
  // 8 characters plus 37 nines make a key of 45, which is stored cut to 40 in both layouts.
  const QString key45 = QString("1-0-0-1-") + QString(37, '9');
  for (int layout : {18, 13}) {
    useLayout(layout);
    const int ownerWidth = layout == 18 ? 30 : 20, locationWidth = layout == 18 ? 80 : 70;
    QString k1 = key45;
    mdb::instance()->SBLAdd18(k1, "", owner25, "", location85, "", "");
    const QString stored40 = key45.left(40);
    EXPECT_EQ(stored(stored40, "SBLF").toString(), stored40);
    EXPECT_EQ(stored(stored40, "ASSOC").toString().size(), std::min(25, ownerWidth)) << layout;
    EXPECT_EQ(stored(stored40, "LOCN1").toString().size(), locationWidth) << layout;

    QString k2 = "2-0-0-2-2-0-0-0";
    mdb::instance()->SBLAdd(k2, "", owner25, "", location85);
    EXPECT_EQ(stored(k2, "ASSOC").toString().size(), std::min(25, ownerWidth)) << layout;

    // SBLUpdate2 writes to the row found last, so the lookup has to come first. Its 40-character
    // owner is longer than both widths and is cut to 30 or 20.
    ASSERT_TRUE(mdb::instance()->SBLExists(k2));
    mdb::instance()->SBLUpdate2(k2, "", QString(40, 'U'), "", location85);
    EXPECT_EQ(stored(k2, "ASSOC").toString().size(), ownerWidth) << layout;
    EXPECT_EQ(stored(k2, "LOCN1").toString().size(), locationWidth) << layout;
    EXPECT_TRUE(msgs.calls().empty());
  }
}

TEST_F(MdbTest, AddInTheOlderLayoutStoresTheRowWithoutContactAndMailing) {
  useLayout(13);
  QString key = "3-0-0-3-3-0-0-0";
  // The contact passed here has no column in this layout; the add still succeeds and leaves it
  // out.
  EXPECT_TRUE(mdb::instance()->SBLAdd18(key, "08-2", "OWNER", "", "LOC", "OWNER", ""));
  EXPECT_FALSE(dialogAnswer);
  EXPECT_EQ(count(), 1);
  EXPECT_EQ(stored(key, "HISTORICAL").toString(), "*08-2");
}

TEST_F(MdbTest, RewritingRecordsThePermitFirstInTheHistory) {
  Parcel p{"4-0-0-4-4-0-0-0", "OLD", "OLD ST", "21-1"};
  p.historical = "*21-1";
  p.notes = "keep me";
  p.viol = 1;
  add(p);
  QString key = "4-0-0-4-4-0-0-0";
  ASSERT_TRUE(mdb::instance()->SBLExists(key));
  EXPECT_TRUE(mdb::instance()->SBLUpdate2(key, "21-3", "NEW", "ignored", "NEW ST"));
  EXPECT_FALSE(dialogAnswer);
  // The new permit is put in front with its own "*": "*21-3" before "*21-1". The newest permit
  // therefore stands first and the older ones are kept.
  EXPECT_EQ(stored(key, "HISTORICAL").toString(), "*21-3*21-1");
  EXPECT_EQ(stored(key, "PERMIT").toString(), "21-3");
  EXPECT_EQ(stored(key, "ASSOC").toString(), "NEW");
  // The notes argument, "ignored", is not written, and flags outside the call keep their values.
  EXPECT_EQ(stored(key, "NOTES").toString(), "keep me");
  EXPECT_EQ(stored(key, "VIOL").toInt(), 1);

  ASSERT_TRUE(mdb::instance()->SBLExists(key));
  // A permit of blanks counts as none given: permit and history stay as they are, while the owner
  // is still rewritten.
  mdb::instance()->SBLUpdate2(key, "   ", "NEWER", "", "NEWER ST");
  EXPECT_EQ(stored(key, "HISTORICAL").toString(), "*21-3*21-1");
  EXPECT_EQ(stored(key, "PERMIT").toString(), "21-3");
  EXPECT_EQ(stored(key, "ASSOC").toString(), "NEWER");
}

TEST_F(MdbTest, OwnerAndNotesWithAnEmptyOwnerWriteUNK) {
  add({"6-0-0-6-6-0-0-0", "SOMEONE", "ST", ""});
  ASSERT_TRUE(mdb::instance()->SBLExists(QString("6-0-0-6-6-0-0-0")));
  // The first argument does not choose the row; the parcel located just before does. The empty
  // owner is stored as UNK, so the field is not left blank.
  EXPECT_TRUE(mdb::instance()->SBLUpdate("ignored", "", "new notes"));
  EXPECT_EQ(stored("6-0-0-6-6-0-0-0", "ASSOC").toString(), "UNK");
  EXPECT_EQ(stored("6-0-0-6-6-0-0-0", "NOTES").toString(), "new notes");

  // Replaces the whole history with the text given, unlike SBLUpdate2, which puts its permit in
  // front of what is there.
  ASSERT_TRUE(mdb::instance()->SBLHistoryUpdate("*A*B"));
  EXPECT_EQ(stored("6-0-0-6-6-0-0-0", "HISTORICAL").toString(), "*A*B");
}

// Another workstation deleted the row after our lookup: the write says so.
TEST_F(MdbTest, AWriteToAVanishedRowIsReportedNotTakenForSuccess) {
  add({"8-0-0-8-8-0-0-0", "X", "Y", ""});
  ASSERT_TRUE(mdb::instance()->SBLExists(QString("8-0-0-8-8-0-0-0")));
  // Deleted through the second connection, so the service still believes it has a current row.
  // Only the outcome of its write can tell it that the row is gone.
  ASSERT_TRUE(conn->execute("DELETE FROM SBL"));
  EXPECT_FALSE(mdb::instance()->SBLUpdate("", "OWNER", "notes"));
  ASSERT_EQ(msgs.calls().size(), 1u);
  EXPECT_EQ(msgs.calls()[0].title, " SBL not found");
  EXPECT_EQ(count(), 0);
  QString key = "8-0-0-8-8-0-0-0";
  EXPECT_FALSE(mdb::instance()->SBLUpdate2(key, "1", "O", "", "L"));
  // As after an add, true here means that nothing was written.
  EXPECT_TRUE(dialogAnswer);
}

// Another workstation's save between this one's lookup and its write wins; this write
// is refused, and a fresh lookup lets it through.
TEST_F(MdbTest, AWriteOverAChangeSavedElsewhereIsRefused) {
  add({"8-0-0-8-8-0-0-0", "X", "Y", ""});
  mdb* service = mdb::instance();
  ASSERT_TRUE(service->SBLExists(QString("8-0-0-8-8-0-0-0")));
  // The other save touches only the location, which SBLUpdate is not given. The write is refused
  // all the same, so the check is not limited to the fields being written.
  ASSERT_TRUE(conn->execute("UPDATE SBL SET LOCN1 = 'THEIRS'"));
  EXPECT_FALSE(service->SBLUpdate("", "MINE", "notes"));
  EXPECT_EQ(service->lastErrorKind(), db::ErrorKind::Changed);
  ASSERT_EQ(msgs.calls().size(), 1u);
  EXPECT_EQ(msgs.calls()[0].text, db::kChangedElsewhere);
  EXPECT_EQ(stored("8-0-0-8-8-0-0-0", "ASSOC").toString(), "X");

  // The new lookup takes in the other workstation's values as the state to compare with. That is
  // why both changes survive in the end: MINE as owner, THEIRS as location.
  ASSERT_TRUE(service->SBLExists(QString("8-0-0-8-8-0-0-0")));
  EXPECT_TRUE(service->SBLUpdate("", "MINE", "notes"));
  workPath = "why";
  EXPECT_TRUE(service->SBLSetViol());  // its own earlier write is no change by another
  EXPECT_TRUE(service->SBLClearViol());
  EXPECT_EQ(stored("8-0-0-8-8-0-0-0", "ASSOC").toString(), "MINE");
  EXPECT_EQ(stored("8-0-0-8-8-0-0-0", "LOCN1").toString(), "THEIRS");
  EXPECT_EQ(msgs.calls().size(), 1u);
}

// Another workstation holds the file (a long import) past the busy timeout.
class BusyFileTest : public MdbTest {
 protected:
  void SetUp() override {
    MdbTest::SetUp();
    // The shorter timeout keeps the tests from waiting long on a file that stays locked.
    db::setBusyTimeoutMs(100);
    // Unloaded so that each test decides whether the service opens the file before the lock is
    // taken or while it is held.
    mdb::unload();
  }
  void TearDown() override {
    // The lock goes first, so that the base class closes a file nobody holds. The normal timeout
    // is then restored for the tests that follow.
    hold.reset();
    db::setBusyTimeoutMs(db::kDefaultBusyTimeoutMs);
    MdbTest::TearDown();
  }
  void holdFile() {
    other = db::Connection::open(parcelDbPath);
    ASSERT_TRUE(other);
    // An exclusive transaction keeps the other connections from reading as well as writing, which
    // is why even a lookup fails while it is held.
    ASSERT_TRUE(other->execute("BEGIN EXCLUSIVE"));
    // A shared_ptr made with a deleter runs it even though the pointer is null, so hold.reset(),
    // or the end of the test, rolls the transaction back and frees the file.
    hold = std::shared_ptr<void>(nullptr, [this](void*) { other->execute("ROLLBACK"); });
  }
  // Declared before hold and so destroyed after it, because the deleter of hold still uses this
  // connection.
  std::shared_ptr<db::Connection> other;
  std::shared_ptr<void> hold;
};

TEST_F(BusyFileTest, ALookupThatFailsIsReportedAndNeverTakenForNotFound) {
  add({"8-0-0-8-8-0-0-0", "X", "Y", ""});
  mdb* service = mdb::instance();
  // Opens the file before it is locked, so the failure below happens in the lookup and not in the
  // open.
  ASSERT_TRUE(service->isOpen());
  holdFile();
  EXPECT_FALSE(service->SBLExists(QString("8-0-0-8-8-0-0-0")));
  // SBLExists answers false both for a miss and for a failure; lookupFailed tells them apart. A
  // caller that skipped it could take a parcel that exists for a new one.
  EXPECT_TRUE(service->lookupFailed());
  EXPECT_FALSE(service->hasCurrentRow());
  ASSERT_EQ(msgs.calls().size(), 1u);
  EXPECT_EQ(msgs.calls()[0].title, " SBL lookup failed");
  EXPECT_TRUE(msgs.calls()[0].text.contains("locked")) << msgs.calls()[0].text.toStdString();

  hold.reset();
  EXPECT_TRUE(service->SBLExists(QString("8-0-0-8-8-0-0-0")));
  EXPECT_FALSE(service->lookupFailed());
  EXPECT_FALSE(service->SBLExists(QString("9-0-0-8-8-0-0-0")));
  EXPECT_FALSE(service->lookupFailed());  // a plain miss
}

TEST_F(BusyFileTest, AnOpenThatMetABusyFileIsTriedAgainOnTheNextUse) {
  add({"8-0-0-8-8-0-0-0", "X", "Y", ""});
  holdFile();
  mdb* service = mdb::instance();
  // The failed open is not remembered as final: once the lock is gone, the next lookup opens the
  // file by itself, with no unload in between. No message is shown for the failed attempt either.
  EXPECT_FALSE(service->isOpen());
  hold.reset();
  EXPECT_TRUE(service->SBLExists(QString("8-0-0-8-8-0-0-0")));
  EXPECT_TRUE(service->isOpen());
  EXPECT_TRUE(service->SBLUpdate("", "NEW", ""));
  EXPECT_EQ(stored("8-0-0-8-8-0-0-0", "ASSOC").toString(), "NEW");
  EXPECT_TRUE(msgs.calls().empty());
}

TEST_F(MdbTest, ReadOnlyUsersCannotWriteAnything) {
  add({"9-0-0-9-9-0-0-0", "OWNER", "ST", ""});
  readOnlyUser = true;
  // Looking up stays allowed for a read-only user, so the refusals below come from the missing
  // right to write and not from a missing current row.
  ASSERT_TRUE(mdb::instance()->SBLExists(QString("9-0-0-9-9-0-0-0")));
  workPath = "changed";
  EXPECT_FALSE(mdb::instance()->SBLUpdate("", "X", "changed"));
  EXPECT_FALSE(mdb::instance()->SBLSetViol());
  EXPECT_FALSE(mdb::instance()->SBLClearFlag());
  EXPECT_FALSE(mdb::instance()->SBLHistoryUpdate("x"));
  QString key = "10-0-0-1-1-0-0-0";
  EXPECT_FALSE(mdb::instance()->SBLAdd18(key, "", "O", "", "L", "", ""));
  // A refused add leaves the same answer as a duplicate: true, nothing added.
  EXPECT_TRUE(dialogAnswer);
  EXPECT_EQ(count(), 1);
  EXPECT_EQ(stored("9-0-0-9-9-0-0-0", "ASSOC").toString(), "OWNER");
  EXPECT_EQ(stored("9-0-0-9-9-0-0-0", "VIOL").toInt(), 0);
  for (const auto& call : msgs.calls()) EXPECT_EQ(call.title, " Read Only");
}

TEST_F(MdbTest, CaseNumbersAreTestedAgainstTheWholeCaseTable) {
  auto cases = db::Connection::open(QDir(dataFolder).filePath("pbproj.mdb"));
  ASSERT_TRUE(cases);
  mdb::instance()->ValidatePermit("08-1");
  // Here true means that the number is free, so the sense differs from the add methods, where true
  // means that nothing was added.
  EXPECT_TRUE(dialogAnswer) << "an empty case table: the number is free";
  ASSERT_TRUE(cases->execute("INSERT INTO PBPROJ (PBCASE) VALUES (?)", {"08-1"}));
  // A second row, with a quote in its number. Finding both numbers shows that the search goes past
  // the first row and that the quote does no harm.
  ASSERT_TRUE(cases->execute("INSERT INTO PBPROJ (PBCASE) VALUES (?)", {"08-'2"}));
  mdb::instance()->ValidatePermit("08-1");
  EXPECT_FALSE(dialogAnswer);
  mdb::instance()->ValidatePermit("08-'2");
  EXPECT_FALSE(dialogAnswer);
  mdb::instance()->ValidatePermit("08-3");
  EXPECT_TRUE(dialogAnswer);
}

TEST_F(MdbTest, ReopeningFollowsTheFileAndItsLayout) {
  const QString file18 = parcelDbPath;
  useLayout(13);
  EXPECT_EQ(sblVersion, 13);
  mdb::unload();
  // A changed path takes effect once the service is unloaded; the next use opens the new file and
  // sets sblVersion from its layout, here from 13 back to 18.
  parcelDbPath = file18;
  EXPECT_TRUE(mdb::instance()->isOpen());
  EXPECT_EQ(sblVersion, 18);
  parcelDbPath = QDir(folders.data()).filePath("missing.mdb");
  // A missing file makes the reopening fail, and lookups after it answer false.
  EXPECT_FALSE(mdb::instance()->resetsbl());
  EXPECT_FALSE(mdb::instance()->SBLExists(QString("1-0-0-1-1-0-0-0")));
}

// ---- flags ---------------------------------------------------------------------------

class FlagTest : public ParcelFixture {
 protected:
  // The flag methods work on the parcel found last, so the row is added and then looked up to make
  // it the current one.
  void locate(const Parcel& p) {
    add(p);
    ASSERT_TRUE(mdb::instance()->SBLExists(QString(p.key)));
  }
};

TEST_F(FlagTest, FailedAndComplaintShareOneField) {
  Parcel p{"1-0-0-1-1-0-0-0", "O", "L", ""};
  // In this field 2 stands for a complaint. Setting "failed" overwrites it, so a parcel cannot
  // carry both marks at once.
  p.failed = 2;
  p.notes = "barking dog";
  locate(p);
  mdb* m = mdb::instance();
  EXPECT_TRUE(m->SBLHasComplaint());
  EXPECT_FALSE(m->SBLHasFailed());
  // The flag tests load the stored notes into workPath, and the setters store workPath as the
  // notes, so it carries the text in both directions.
  EXPECT_EQ(workPath, "barking dog");
  workPath = "failed the septic test";
  EXPECT_TRUE(m->SBLSetFailed());
  EXPECT_FALSE(m->SBLHasComplaint());
  EXPECT_TRUE(m->SBLHasFailed());
  EXPECT_EQ(workPath, "failed the septic test");
}

TEST_F(FlagTest, TestsOnNullZeroAndTextFlags) {
  struct Case {
    QVariant other, viol;
    bool hasOther, hasViol;
    QString workPathAfter;
  } cases[] = {
      {QVariant(), QVariant(), false, false, "before"},         // Null: workPath untouched
      {0, 0, false, false, "the notes"},                        // clear: workPath gets the notes
      {QVariant("1"), QVariant("1"), true, true, "the notes"},  // written as text
      {1, 5, true, false, "the notes"},
  };
  int n = 0;
  for (const auto& c : cases) {
    // The counter gives each case its own key, 1-0-0-1-1-0-0-0, then 2-0-0-1-1-0-0-0 and so on, so
    // the rows can share one file.
    Parcel p{QString("%1-0-0-1-1-0-0-0").arg(++n), "O", "L", ""};
    p.other = c.other;
    p.viol = c.viol;
    p.notes = "the notes";
    locate(p);
    workPath = "before";
    EXPECT_EQ(mdb::instance()->SBLHasOther(), c.hasOther) << n;
    // A value of 5 is not taken as set although it is not zero, while the text "1" counts like the
    // number.
    EXPECT_EQ(mdb::instance()->SBLHasViol(), c.hasViol) << n;
    EXPECT_EQ(workPath, c.workPathAfter) << n;
  }
}

TEST_F(FlagTest, SettersWriteTheNotesAndClearersKeepOrEmptyThem) {
  Parcel p{"1-0-0-1-1-0-0-0", "O", "L", ""};
  p.notes = "old";
  locate(p);
  mdb* m = mdb::instance();
  // Empty notes are written as empty text and not as Null, which the two checks below tell apart.
  workPath = "";
  EXPECT_TRUE(m->SBLSetOther());
  EXPECT_EQ(stored(p.key, "NOTES").toString(), "");
  EXPECT_FALSE(stored(p.key, "NOTES").isNull());
  workPath = "violation notes";
  EXPECT_TRUE(m->SBLSetViol());
  EXPECT_TRUE(m->SBLSetComplaint());
  EXPECT_TRUE(m->SBLClearOther());
  EXPECT_EQ(stored(p.key, "OTHER").toInt(), 0);
  EXPECT_EQ(stored(p.key, "NOTES").toString(), "violation notes");
  EXPECT_TRUE(m->SBLClearViol());
  // Also removes the complaint set above, since both marks live in FAILED. The notes stay, as they
  // do when the other single flags are cleared.
  EXPECT_TRUE(m->SBLClearFailed());
  EXPECT_EQ(stored(p.key, "FAILED").toInt(), 0);
  EXPECT_EQ(stored(p.key, "NOTES").toString(), "violation notes");
  EXPECT_TRUE(m->SBLSetViol());
  EXPECT_TRUE(m->SBLSetFailed());
  // Clears the three flags together and, unlike the clearers for one flag, empties the notes too.
  EXPECT_TRUE(m->SBLClearFlag());
  for (const char* f : {"OTHER", "FAILED", "VIOL"}) EXPECT_EQ(stored(p.key, f).toInt(), 0) << f;
  EXPECT_EQ(stored(p.key, "NOTES").toString(), "");
  EXPECT_FALSE(m->SBLHasNotes());
  EXPECT_TRUE(msgs.calls().empty());
}

TEST_F(FlagTest, WithoutALocatedParcelNothingIsWrittenAndTheWriterSaysSo) {
  add({"1-0-0-1-1-0-0-0", "O", "L", ""});
  // The miss leaves no current row, so the setter has nothing to write to. It shows one message
  // and does not fall back on the parcel that exists.
  EXPECT_FALSE(mdb::instance()->SBLExists(QString("2-0-0-2-2-0-0-0")));
  workPath = "x";
  EXPECT_FALSE(mdb::instance()->SBLSetViol());
  EXPECT_EQ(msgs.calls().size(), 1u);
  EXPECT_EQ(stored("1-0-0-1-1-0-0-0", "VIOL").toInt(), 0);
}

}  // namespace
