#include "dbtest.h"

#include "platform/db/values.h"

#include <QDate>
#include <QDateTime>

using db::ErrorKind;
using db::Recordset;
using dbtest::DbFile;

namespace {

using RecordsetTest = DbFile;

// Where the cursor stands, as one comparable value.
struct Where {
  bool bof, eof;
  int position;
  QString code;
  bool operator==(const Where&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Where& w) {
  return os << "bof=" << w.bof << " eof=" << w.eof << " pos=" << w.position << " code=" << w.code.toStdString();
}
Where where(const Recordset& rs) { return {rs.bof(), rs.eof(), rs.absolutePosition(), rs.text("CODE")}; }

TEST_F(RecordsetTest, NavigationOnEmptyOneAndManyRows) {
  Recordset empty = openItems();
  EXPECT_EQ(empty.recordCount(), 0);
  EXPECT_TRUE(empty.bof() && empty.eof() && empty.isEmpty());
  EXPECT_FALSE(empty.hasCurrentRow());
  EXPECT_TRUE(empty.moveFirst());
  EXPECT_TRUE(empty.moveLast());
  EXPECT_FALSE(empty.moveNext());
  EXPECT_EQ(empty.lastError().kind, ErrorKind::NoCurrentRow);
  EXPECT_FALSE(empty.movePrevious());
  EXPECT_TRUE(empty.bof() && empty.eof());
  EXPECT_EQ(empty.text("CODE"), "");
  EXPECT_TRUE(empty.bookmark().isNull());

  addRows(1);
  Recordset one = openItems();
  EXPECT_EQ(one.recordCount(), 1);
  EXPECT_EQ(where(one), (Where{false, false, 1, "C1"}));
  EXPECT_TRUE(one.moveNext());
  EXPECT_EQ(where(one), (Where{false, true, Recordset::kPosEOF, ""}));
  EXPECT_FALSE(one.moveNext());  // past EOF is an error and stays there
  EXPECT_EQ(where(one), (Where{false, true, Recordset::kPosEOF, ""}));
  EXPECT_TRUE(one.movePrevious());
  EXPECT_EQ(where(one), (Where{false, false, 1, "C1"}));
  EXPECT_TRUE(one.movePrevious());
  EXPECT_EQ(where(one), (Where{true, false, Recordset::kPosBOF, ""}));
  EXPECT_FALSE(one.movePrevious());
  EXPECT_TRUE(one.moveNext());
  EXPECT_EQ(where(one), (Where{false, false, 1, "C1"}));

  addRows(999, "C", 2);
  Recordset many = openItems("SELECT * FROM ITEMS ORDER BY N DESC");
  EXPECT_EQ(many.recordCount(), 1000);
  EXPECT_EQ(where(many), (Where{false, false, 1, "C1000"}));
  EXPECT_TRUE(many.moveLast());
  EXPECT_EQ(where(many), (Where{false, false, 1000, "C1"}));
  EXPECT_TRUE(many.setAbsolutePosition(250));
  EXPECT_EQ(where(many), (Where{false, false, 250, "C751"}));
  EXPECT_FALSE(many.setAbsolutePosition(1001));
  EXPECT_EQ(many.absolutePosition(), 250);

  // Walking both ways reads every row in order (rows are read ahead in growing blocks).
  int expected = 1000, walked = 0;
  for (many.moveFirst(); !many.eof(); many.moveNext(), ++walked)
    ASSERT_EQ(many.value("N").toInt(), expected--) << "at " << walked;
  EXPECT_EQ(walked, 1000);
  for (many.moveLast(); !many.bof(); many.movePrevious()) ASSERT_EQ(many.value("N").toInt(), ++expected);
  EXPECT_EQ(expected, 1000);
}

TEST_F(RecordsetTest, BookmarkSurvivesRequeryAndChangesByOthers) {
  addRows(50);
  Recordset rs = openItems("SELECT * FROM ITEMS WHERE N > ? ORDER BY CODE", {10});
  ASSERT_EQ(rs.recordCount(), 40);
  ASSERT_TRUE(rs.find("CODE", "C30"));
  const QVariant mark = rs.bookmark();
  ASSERT_FALSE(mark.isNull());

  // Another workstation adds a row sorting first and deletes one before ours.
  auto other = db::Connection::open(path);
  ASSERT_TRUE(other);
  ASSERT_TRUE(other->execute("INSERT INTO ITEMS (CODE, N) VALUES ('A0', 99)"));
  ASSERT_TRUE(other->execute("DELETE FROM ITEMS WHERE CODE = 'C20'"));
  ASSERT_TRUE(other->execute("UPDATE ITEMS SET NAME = 'x' WHERE CODE = 'C30'"));

  ASSERT_TRUE(rs.requery());
  EXPECT_EQ(rs.recordCount(), 40);
  EXPECT_EQ(rs.text("CODE"), "A0");  // a requery shows the first row
  ASSERT_TRUE(rs.setBookmark(mark));
  EXPECT_EQ(rs.text("CODE"), "C30");
  EXPECT_EQ(rs.text("NAME"), "x");
  EXPECT_EQ(rs.absolutePosition(), 20);

  // Rewriting the row's key (as a parcel's S-B-L is rewritten) keeps its bookmark.
  ASSERT_TRUE(rs.setValue("CODE", "C30B"));
  ASSERT_TRUE(rs.update());
  ASSERT_TRUE(rs.requery());
  ASSERT_TRUE(rs.setBookmark(mark));
  EXPECT_EQ(rs.text("CODE"), "C30B");
  ASSERT_TRUE(rs.moveFirst());
  ASSERT_TRUE(rs.find("ID", QString::number(mark.toLongLong())));  // the counter matched as text
  EXPECT_EQ(rs.bookmark(), mark);

  // The bookmark of a row that left the set is refused and the position kept.
  ASSERT_TRUE(other->execute("DELETE FROM ITEMS WHERE CODE = 'C30B'"));
  ASSERT_TRUE(rs.requery());
  EXPECT_FALSE(rs.setBookmark(mark));
  EXPECT_EQ(rs.lastError().kind, ErrorKind::BadBookmark);
  EXPECT_EQ(rs.text("CODE"), "A0");
}

// Two workstations edit one row: the later save must not overwrite the earlier one.
TEST_F(RecordsetTest, AnEditOfARowChangedElsewhereIsRefusedAndKeptPending) {
  addRows(3);
  auto other = db::Connection::open(path);
  ASSERT_TRUE(other);
  Recordset mine = openItems("SELECT * FROM ITEMS ORDER BY CODE", {});
  Recordset theirs;
  ASSERT_TRUE(theirs.open(other, {"SELECT * FROM ITEMS ORDER BY CODE", {}}));
  ASSERT_TRUE(mine.find("CODE", "C2"));
  ASSERT_TRUE(theirs.find("CODE", "C2"));
  EXPECT_EQ(mine.text("NAME"), "N2");  // what this window shows
  EXPECT_EQ(theirs.text("NOTE"), "");
  EXPECT_EQ(theirs.text("AMT"), "");

  // The other workstation saves first; this one's save of another field is refused.
  ASSERT_TRUE(theirs.setValue("NAME", "Ann"));
  ASSERT_TRUE(theirs.update());
  ASSERT_TRUE(mine.setValue("AMT", 12.5));
  EXPECT_FALSE(mine.update());
  EXPECT_EQ(mine.lastError().kind, ErrorKind::Changed);
  EXPECT_EQ(mine.lastError().text, db::kChangedElsewhere);
  EXPECT_EQ(mine.editMode(), Recordset::EditMode::Edit);  // the input is kept
  EXPECT_EQ(mine.value("AMT").toDouble(), 12.5);
  EXPECT_EQ(other->scalar("SELECT NAME || '/' || IFNULL(AMT, 'none') FROM ITEMS WHERE CODE = 'C2'").toString(),
            "Ann/none");

  // The same input written again is refused, even after the changes were dropped,
  // until the row has been read again.
  EXPECT_FALSE(mine.update());
  EXPECT_EQ(mine.lastError().kind, ErrorKind::Changed);
  mine.cancelUpdate();
  ASSERT_TRUE(mine.setValue("AMT", 12.5));
  EXPECT_FALSE(mine.update());
  EXPECT_EQ(mine.lastError().kind, ErrorKind::Changed);
  EXPECT_EQ(other->scalar("SELECT NAME || '/' || IFNULL(AMT, 'none') FROM ITEMS WHERE CODE = 'C2'").toString(),
            "Ann/none");

  // Reloading shows the saved row; an edit made after that is stored, and so is a
  // second edit of the same row by the same window.
  mine.cancelUpdate();
  EXPECT_EQ(mine.text("NAME"), "Ann");
  ASSERT_TRUE(mine.setValue("AMT", 12.5));
  ASSERT_TRUE(mine.update()) << mine.lastError().text.toStdString();
  ASSERT_TRUE(mine.setValue("N", 7));
  ASSERT_TRUE(mine.update()) << mine.lastError().text.toStdString();
  EXPECT_EQ(other->scalar("SELECT NAME || '/' || AMT || '/' || N FROM ITEMS WHERE CODE = 'C2'").toString(),
            "Ann/12.5/7");
  // A later edit not preceded by a read is still checked against what was stored.
  ASSERT_TRUE(other->execute("UPDATE ITEMS SET N = 8 WHERE CODE = 'C2'"));
  ASSERT_TRUE(mine.setValue("N", 9));
  EXPECT_FALSE(mine.update());
  EXPECT_EQ(mine.lastError().kind, ErrorKind::Changed);
  mine.cancelUpdate();
  EXPECT_EQ(mine.text("N"), "8");

  // Values that read back unchanged (NULLs, numbers, dates) do not count as a change.
  ASSERT_TRUE(theirs.requery());
  ASSERT_TRUE(theirs.find("CODE", "C2"));
  for (const char* f : {"ID", "CODE", "NAME", "NOTE", "D", "TS", "AMT", "N", "FLAG"}) theirs.value(f);
  ASSERT_TRUE(theirs.setValue("D", QDate(2026, 12, 17)));
  ASSERT_TRUE(theirs.update()) << theirs.lastError().text.toStdString();
  ASSERT_TRUE(theirs.setValue("NOTE", "second"));
  ASSERT_TRUE(theirs.update()) << theirs.lastError().text.toStdString();

  // A row deleted elsewhere is still reported as gone, not as changed.
  ASSERT_TRUE(other->execute("DELETE FROM ITEMS WHERE CODE = 'C2'"));
  ASSERT_TRUE(mine.setValue("N", 8));
  EXPECT_FALSE(mine.update());
  EXPECT_EQ(mine.lastError().kind, ErrorKind::NoCurrentRow);
}

TEST_F(RecordsetTest, DuplicateKeyIsItsOwnErrorAndChangesNothing) {
  addRows(3);
  Recordset rs = openItems();
  ASSERT_TRUE(rs.moveLast());
  ASSERT_TRUE(rs.addNew());
  ASSERT_TRUE(rs.setValue("CODE", "c2"));  // keys compare without case
  ASSERT_TRUE(rs.setValue("NAME", "dup"));
  EXPECT_FALSE(rs.update());
  EXPECT_EQ(rs.lastError().kind, ErrorKind::DuplicateKey);
  EXPECT_EQ(rs.lastError().number, db::kDuplicateKeyErrorNumber);
  EXPECT_FALSE(rs.lastError().text.isEmpty());
  EXPECT_EQ(rs.recordCount(), 3);
  rs.cancelUpdate();
  EXPECT_EQ(rs.text("CODE"), "C3");  // back on the row current before addNew
  EXPECT_EQ(conn->scalar("SELECT count(*) FROM ITEMS").toInt(), 3);

  // Renaming a row's key to one in use fails the same way and leaves the row alone.
  ASSERT_TRUE(rs.moveFirst());
  ASSERT_TRUE(rs.setValue("CODE", "C3"));
  EXPECT_FALSE(rs.update());
  EXPECT_EQ(rs.lastError().kind, ErrorKind::DuplicateKey);
  rs.cancelUpdate();
  EXPECT_EQ(rs.text("CODE"), "C1");
  EXPECT_EQ(conn->scalar("SELECT CODE FROM ITEMS WHERE ID = ?", {rs.value("ID")}).toString(), "C1");

  // A pending change is dropped by a move, never stored by a later update.
  ASSERT_TRUE(rs.setValue("NAME", "lost"));
  ASSERT_TRUE(rs.moveNext());
  ASSERT_TRUE(rs.update());
  EXPECT_EQ(conn->scalar("SELECT count(*) FROM ITEMS WHERE NAME = 'lost'").toInt(), 0);
}

TEST_F(RecordsetTest, AddNewAppendsRowWithCounterAndDeleteMovesOn) {
  addRows(3);
  Recordset rs = openItems("SELECT * FROM ITEMS WHERE N < 100 ORDER BY CODE DESC");
  ASSERT_TRUE(rs.addNew());
  EXPECT_TRUE(rs.hasCurrentRow());
  EXPECT_TRUE(rs.value("ID").isNull());
  ASSERT_TRUE(rs.setValue("CODE", "Z9"));
  ASSERT_TRUE(rs.setValue("N", 500));  // appended even though it does not match the query
  EXPECT_EQ(rs.text("CODE"), "Z9");    // pending values read back as written
  ASSERT_TRUE(rs.update()) << rs.lastError().text.toStdString();
  EXPECT_EQ(rs.recordCount(), 4);
  EXPECT_EQ(rs.absolutePosition(), 4);
  EXPECT_EQ(rs.value("ID").toInt(), 4);
  EXPECT_EQ(rs.bookmark().toLongLong(), 4);
  EXPECT_FALSE(rs.setValue("ID", 77));
  EXPECT_EQ(rs.lastError().kind, ErrorKind::ReadOnly);

  // Delete, then MoveNext shows the row that followed the deleted one.
  ASSERT_TRUE(rs.moveFirst());  // C3, C2, C1, Z9
  ASSERT_TRUE(rs.moveNext());
  ASSERT_TRUE(rs.deleteCurrent());
  EXPECT_FALSE(rs.hasCurrentRow());
  EXPECT_EQ(rs.text("CODE"), "");
  EXPECT_EQ(rs.recordCount(), 3);
  ASSERT_TRUE(rs.moveNext());
  EXPECT_EQ(rs.text("CODE"), "C1");
  EXPECT_EQ(conn->scalar("SELECT count(*) FROM ITEMS WHERE CODE = 'C2'").toInt(), 0);

  // Deleting the last row there is leaves BOF and EOF.
  Recordset single = openItems("SELECT * FROM ITEMS WHERE CODE = ?", {"Z9"});
  ASSERT_EQ(single.recordCount(), 1);
  ASSERT_TRUE(single.deleteCurrent());
  EXPECT_TRUE(single.moveNext());
  EXPECT_TRUE(single.bof() && single.eof());
  EXPECT_FALSE(single.deleteCurrent());
  EXPECT_EQ(single.lastError().kind, ErrorKind::NoCurrentRow);
}

TEST_F(RecordsetTest, NullEmptyTextCutAndUnknownFields) {
  addRows(1);
  Recordset rs = openItems();
  ASSERT_TRUE(rs.setValue("NAME", QString("")));
  ASSERT_TRUE(rs.setValue("NOTE", QVariant()));
  ASSERT_TRUE(rs.setValue("CODE", "ABCDEFGHIJKLMNOP"));  // Text(10)
  ASSERT_TRUE(rs.setValue("N", ""));                     // a blank number is Null
  ASSERT_TRUE(rs.update());
  ASSERT_TRUE(rs.requery());

  EXPECT_FALSE(rs.isNull("NAME"));
  EXPECT_EQ(rs.value("NAME").toString(), "");
  EXPECT_TRUE(rs.isNull("NOTE"));
  EXPECT_TRUE(rs.isNull("N"));
  EXPECT_EQ(rs.text("NOTE"), "");
  EXPECT_EQ(rs.text("N"), "");
  EXPECT_EQ(rs.text("CODE"), "ABCDEFGHIJ");
  EXPECT_EQ(conn->scalar("SELECT NAME IS NULL FROM ITEMS").toInt(), 0);
  EXPECT_EQ(conn->scalar("SELECT NOTE IS NULL FROM ITEMS").toInt(), 1);

  EXPECT_EQ(rs.text("NO_SUCH_FIELD"), "");
  EXPECT_TRUE(rs.value("NO_SUCH_FIELD").isNull());
  EXPECT_FALSE(rs.setValue("NO_SUCH_FIELD", 1));
  EXPECT_EQ(rs.lastError().kind, ErrorKind::UnknownField);
  EXPECT_EQ(rs.fieldIndex("[code]"), rs.fieldIndex("CODE"));
  EXPECT_EQ(rs.fieldCount(), 9);
  EXPECT_EQ(rs.column(rs.fieldIndex("NAME")).width, 5);
}

TEST_F(RecordsetTest, TypedValuesRoundTrip) {
  addRows(1);
  Recordset rs = openItems();
  ASSERT_TRUE(rs.setValue("D", QDate(2008, 11, 12)));
  ASSERT_TRUE(rs.setValue("TS", QDateTime(QDate(2009, 1, 5), QTime(14, 3, 9))));
  ASSERT_TRUE(rs.setValue("AMT", "1234.5"));
  ASSERT_TRUE(rs.setValue("FLAG", true));
  ASSERT_TRUE(rs.update());
  ASSERT_TRUE(rs.requery());

  EXPECT_EQ(rs.value("D"), QVariant(QDate(2008, 11, 12)));
  EXPECT_EQ(rs.value("TS"), QVariant(QDateTime(QDate(2009, 1, 5), QTime(14, 3, 9))));
  EXPECT_EQ(rs.text("D"), "11/12/2008");
  EXPECT_EQ(rs.text("TS"), "01/05/2009 2:03:09 PM");
  EXPECT_EQ(rs.value("AMT").toDouble(), 1234.5);
  EXPECT_EQ(rs.text("AMT"), "1234.5");
  EXPECT_EQ(rs.value("FLAG"), QVariant(true));
  EXPECT_EQ(rs.text("FLAG"), "True");
  EXPECT_EQ(rs.value("N"), QVariant(1));
  // Stored as ISO text and Jet's -1, so other readers and ORDER BY agree.
  const auto raw = conn->rows("SELECT D, TS, FLAG FROM ITEMS");
  ASSERT_EQ(raw.size(), 1u);
  EXPECT_EQ(raw[0][0].toString(), "2008-11-12");
  EXPECT_EQ(raw[0][1].toString(), "2009-01-05 14:03:09");
  EXPECT_EQ(raw[0][2].toInt(), -1);

  // A typed "mm/dd/yyyy" date is taken; a text that is no date is refused, not stored.
  ASSERT_TRUE(rs.setValue("D", "02/29/2008"));
  EXPECT_EQ(rs.value("D"), QVariant(QDate(2008, 2, 29)));
  EXPECT_FALSE(rs.setValue("D", "02/30/2008"));
  EXPECT_EQ(rs.lastError().kind, ErrorKind::TypeMismatch);
  EXPECT_FALSE(rs.setValue("N", "twelve"));
  EXPECT_EQ(rs.lastError().kind, ErrorKind::TypeMismatch);
  ASSERT_TRUE(rs.update());
  EXPECT_EQ(conn->scalar("SELECT D FROM ITEMS").toString(), "2008-02-29");
}

TEST_F(RecordsetTest, FindAndLikeTakeTypedTextLiterally) {
  addRows(3);
  ASSERT_TRUE(conn->execute("INSERT INTO ITEMS (CODE, NAME, NOTE) VALUES (?, ?, ?)", {"O'B", "O'Bri", "50% off"}));
  ASSERT_TRUE(conn->execute("INSERT INTO ITEMS (CODE, NOTE) VALUES (?, ?)", {"X5", "500 units"}));
  ASSERT_TRUE(conn->execute("INSERT INTO ITEMS (CODE, NOTE) VALUES (?, ?)", {"X6", "mid 50%"}));

  Recordset rs = openItems();
  ASSERT_TRUE(rs.find("NAME", "o'bri"));  // quote taken literally, case ignored
  EXPECT_EQ(rs.text("CODE"), "O'B");
  EXPECT_FALSE(rs.find("NAME", "nobody"));
  EXPECT_TRUE(rs.eof());
  EXPECT_FALSE(rs.lastError());

  // Forward from the current row, like the old Find after MoveFirst.
  ASSERT_TRUE(rs.moveFirst());
  ASSERT_TRUE(rs.find("N", "2"));
  EXPECT_EQ(rs.text("CODE"), "C2");
  ASSERT_TRUE(rs.moveNext());
  EXPECT_FALSE(rs.find("N", 2));
  EXPECT_FALSE(rs.find("NOPE", 1));
  EXPECT_EQ(rs.lastError().kind, ErrorKind::UnknownField);
  ASSERT_TRUE(rs.moveFirst());
  ASSERT_TRUE(rs.find("NOTE", QVariant()));
  EXPECT_EQ(rs.text("CODE"), "C1");

  Recordset like = openItems("SELECT * FROM ITEMS WHERE NOTE LIKE ?" + QString(db::kLikeEscape) + " ORDER BY CODE",
                             {db::likePattern("50%", db::LikeMatch::Contains)});
  EXPECT_EQ(like.recordCount(), 2);  // not "500 units"
  EXPECT_EQ(like.text("CODE"), "O'B");
  Recordset starts = openItems("SELECT * FROM ITEMS WHERE NOTE LIKE ?" + QString(db::kLikeEscape),
                               {db::likePattern("MID 50", db::LikeMatch::StartsWith)});
  EXPECT_EQ(starts.recordCount(), 1);
}

TEST_F(RecordsetTest, QueriesThatAreNotOneTableAreReadOnly) {
  addRows(4);
  ASSERT_TRUE(conn->execute("UPDATE ITEMS SET NAME = 'same'"));
  Recordset rs = openItems("SELECT NAME, count(*) AS HOWMANY, max(N) AS TOP FROM ITEMS GROUP BY NAME");
  EXPECT_TRUE(rs.isReadOnly());
  EXPECT_EQ(rs.recordCount(), 1);
  EXPECT_EQ(rs.text("HOWMANY"), "4");
  EXPECT_EQ(rs.value("NAME").toString(), "same");
  EXPECT_FALSE(rs.setValue("NAME", "x"));
  EXPECT_EQ(rs.lastError().kind, ErrorKind::ReadOnly);
  ASSERT_TRUE(rs.find("name", "SAME"));
  EXPECT_TRUE(rs.moveNext());
  EXPECT_TRUE(rs.eof());

  Recordset cols =
      openItems("SELECT i.CODE, i.N * 2 AS DOUBLED FROM ITEMS AS i WHERE i.N >= ? ORDER BY DOUBLED DESC", {3});
  EXPECT_FALSE(cols.isReadOnly());
  EXPECT_EQ(cols.recordCount(), 2);
  EXPECT_EQ(cols.text("DOUBLED"), "8");
  EXPECT_FALSE(cols.setValue("DOUBLED", 1));
  EXPECT_TRUE(cols.setValue("CODE", "K4"));
  EXPECT_TRUE(cols.update());
  EXPECT_EQ(cols.text("CODE"), "K4");
}

TEST_F(RecordsetTest, DatabaseErrorsAreReportedWithTheirMessage) {
  Recordset rs;
  EXPECT_FALSE(rs.open(conn, {"SELECT * FROM NOSUCH", {}}));
  EXPECT_EQ(rs.lastError().kind, ErrorKind::Sql);
  EXPECT_TRUE(rs.lastError().text.contains("no such table")) << rs.lastError().text.toStdString();
  EXPECT_FALSE(rs.isOpen());
  EXPECT_FALSE(rs.moveFirst());

  EXPECT_FALSE(rs.open("PROVIDER=Microsoft.Jet.OLEDB.4.0;Data Source=" + dir.filePath("none.mdb") + ";",
                       {"SELECT * FROM ITEMS", {}}));
  EXPECT_EQ(rs.lastError().kind, ErrorKind::FileMissing);

  // A write held by another workstation past the busy timeout fails as Busy.
  addRows(1);
  Recordset items = openItems();
  ASSERT_TRUE(conn->execute("PRAGMA busy_timeout = 50"));
  auto other = db::Connection::open(path);
  ASSERT_TRUE(other);
  {
    db::Transaction hold(*other);
    ASSERT_TRUE(hold.isActive());
    ASSERT_TRUE(items.setValue("NAME", "late"));
    EXPECT_FALSE(items.update());
    EXPECT_EQ(items.lastError().kind, ErrorKind::Busy);
    EXPECT_FALSE(items.lastError().text.isEmpty());
  }
  EXPECT_EQ(items.editMode(), Recordset::EditMode::Edit);  // still pending: the caller decides
  EXPECT_TRUE(items.update());
  EXPECT_EQ(conn->scalar("SELECT NAME FROM ITEMS").toString(), "late");
}

}  // namespace

// A text past its column is cut, except a table's key: cut, it would name another row.
TEST(RecordsetWidths, AKeyPastItsWidthIsRefusedOtherTextsAreCut) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  auto conn = db::Connection::open(dir.filePath("pbproj.mdb"), nullptr, db::Connection::Mode::CreateIfMissing);
  ASSERT_TRUE(conn);
  ASSERT_TRUE(conn->execute(db::createStatement(*db::findTable("PBPROJ"))));
  const struct {
    const char* field;
    int length;
    bool stored;
  } cases[] = {{"PBCASE", 21, false}, {"PBCASE", 20, true}, {"PBAPPNAME1", 100000, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.field);
    Recordset rs;
    ASSERT_TRUE(rs.open(conn, {"SELECT * FROM PBPROJ", {}}));
    ASSERT_TRUE(rs.addNew());
    if (QString(c.field) != "PBCASE") ASSERT_TRUE(rs.setValue("PBCASE", "24-9"));
    const QString value(c.length, 'A');
    EXPECT_EQ(rs.setValue(c.field, value), c.stored);
    if (!c.stored) {
      EXPECT_EQ(rs.lastError().kind, ErrorKind::TypeMismatch);
      EXPECT_EQ(rs.lastError().text,
                "PBCASE takes at most 20 characters; the value given is longer, so nothing was stored.");
      continue;
    }
    ASSERT_TRUE(rs.update()) << rs.lastError().text.toStdString();
    EXPECT_EQ(rs.text(c.field), value.left(std::min(c.length, 40)));
    ASSERT_TRUE(conn->execute("DELETE FROM PBPROJ"));
  }
  // An edit of the key is refused the same way, and the row keeps its number.
  ASSERT_TRUE(conn->execute("INSERT INTO PBPROJ (PBCASE) VALUES ('24-1')"));
  Recordset rs;
  ASSERT_TRUE(rs.open(conn, {"SELECT * FROM PBPROJ", {}}));
  EXPECT_FALSE(rs.setValue("PBCASE", "24-1" + QString(20, '0')));
  EXPECT_TRUE(rs.update());
  EXPECT_EQ(conn->scalar("SELECT PBCASE FROM PBPROJ").toString(), "24-1");
}

// The checked write-back of windows that read a row themselves (minutes, checklist):
// written only while the row holds what was read, a null read matching a null.
TEST_F(RecordsetTest, AWriteBackOfARowReadEarlierIsCheckedAgainstWhatWasRead) {
  addRows(2);
  auto other = db::Connection::open(path);
  ASSERT_TRUE(other);
  const auto write = [&](db::Connection& c, int id, const QVariant& note, const QVariant& read) {
    return db::updateIfUnchanged(c, "ITEMS", "ID", id, {{"NOTE", note}}, {{"NOTE", read}});
  };
  EXPECT_EQ(write(*conn, 1, "mine", QVariant()), db::CheckedWrite::Written);  // null read, null stored
  // The other workstation read the same null and saves after: refused, mine intact.
  EXPECT_EQ(write(*other, 1, "theirs", QVariant()), db::CheckedWrite::Changed);
  EXPECT_EQ(conn->scalar("SELECT NOTE FROM ITEMS WHERE ID = 1").toString(), "mine");
  // Read again, its edit goes in.
  EXPECT_EQ(write(*other, 1, "theirs", "mine"), db::CheckedWrite::Written);
  EXPECT_EQ(conn->scalar("SELECT NOTE FROM ITEMS WHERE ID = 1").toString(), "theirs");
  ASSERT_TRUE(other->execute("DELETE FROM ITEMS WHERE ID = 2"));
  EXPECT_EQ(write(*conn, 2, "gone", QVariant()), db::CheckedWrite::Gone);
}

// A change of letter case only, saved on another workstation, is a change: both checked
// write-backs (a window's own read, and the row set's) refuse to write over it, though
// the table compares its texts without case.
TEST_F(RecordsetTest, AChangeOfLetterCaseOnlyIsNotWrittenOver) {
  addRows(1);
  ASSERT_TRUE(conn->execute("UPDATE ITEMS SET NOTE = 'hello', NAME = 'ab' WHERE ID = 1"));
  auto other = db::Connection::open(path);
  ASSERT_TRUE(other);
  for (const char* column : {"NOTE", "NAME"}) {
    SCOPED_TRACE(column);
    const QString read = conn->scalar(QString("SELECT %1 FROM ITEMS WHERE ID = 1").arg(column)).toString();
    Recordset rs = openItems("SELECT * FROM ITEMS", {});
    EXPECT_EQ(rs.text(column), read);
    // Workstation B: the same text in other letter case.
    ASSERT_TRUE(other->execute(QString("UPDATE ITEMS SET %1 = upper(%1) WHERE ID = 1").arg(column)));
    const QString theirs = read.toUpper();

    EXPECT_EQ(db::updateIfUnchanged(*conn, "ITEMS", "ID", 1, {{column, "mine"}}, {{column, read}}),
              db::CheckedWrite::Changed);
    ASSERT_TRUE(rs.setValue(column, "mine"));
    EXPECT_FALSE(rs.update());
    EXPECT_EQ(rs.lastError().kind, ErrorKind::Changed);
    EXPECT_EQ(other->scalar(QString("SELECT %1 FROM ITEMS WHERE ID = 1").arg(column)).toString(), theirs);
    // What is read now, in its exact letters, lets the write go in.
    EXPECT_EQ(db::updateIfUnchanged(*conn, "ITEMS", "ID", 1, {{column, read}}, {{column, theirs}}),
              db::CheckedWrite::Written);
  }
}
