// The analyse and import passes of the tax-roll import, through the windows.
#include "fixture.h"
#include "parcels/taxrollwait.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPlainTextEdit>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The kinds are tried in turn, so one call reads an edit line, a text box or a label. A name that
// fits none of them fails the test and gives an empty text.
QString text(QWidget* w, const char* name) {
  if (auto* e = w->findChild<QLineEdit*>(name)) return e->text();
  if (auto* p = w->findChild<QPlainTextEdit*>(name)) return p->toPlainText();
  if (auto* l = w->findChild<QLabel*>(name)) return l->text();
  ADD_FAILURE() << "no control " << name;
  return {};
}

// A control that does not exist counts as not shown.
bool shown(QWidget* w, const char* name) {
  QWidget* c = w->findChild<QWidget*>(name);
  return c && c->isVisibleTo(w);
}

}  // namespace

using ImportTest = TaxRollTest;

TEST_F(ImportTest, ThePreviewOpensOverItsOwner) {
  QWidget owner;
  owner.setGeometry(500, 300, 900, 700);
  owner.show();
  owner.activateWindow();
  QApplication::setActiveWindow(&owner);
  rollgen::Options o;
  o.records = 3;
  rpsimport* w = analyse(roll(o));
  ASSERT_TRUE(w);
  // Centres are whole pixels, so halving odd sizes can shift them slightly; two pixels are allowed
  // for that.
  EXPECT_LE(qAbs(w->frameGeometry().center().x() - owner.frameGeometry().center().x()), 2);
  EXPECT_TRUE(owner.frameGeometry().contains(w->frameGeometry()));
}

TEST_F(ImportTest, ConfidenceOfEqualCrLfLines) {
  rollgen::Options o;
  o.records = 20;
  o.lineLength = 440;
  rpsimport* w = analyse(roll(o));
  EXPECT_EQ(w->count(), 20);
  // Each line is 440 characters plus CR LF, 442 bytes. The twenty lines give 8800 of 8840 bytes,
  // which is 99.547 and shows as "99.55 %".
  EXPECT_FLOAT_EQ(w->confidence(), float(100.0 * 440 / 442));
  EXPECT_EQ(text(w, "Label10"), "99.55 %");
  EXPECT_EQ(text(w, "Text6"), "20");
  // The green gauge nearly fills the red one and never runs past it.
  const int green = w->findChild<QLabel*>("Shape2")->width(), red = w->findChild<QLabel*>("Shape1")->width();
  EXPECT_LE(green, red);
  EXPECT_GT(green, red * 9 / 10);
  // The last record in the preview; the buttons in view, the explanation in the file row's place.
  EXPECT_EQ(text(w, "Text2"), "1-1-20");
  // Parcels are numbered from 0, so the twentieth record has owner 19, while its house number and
  // lot are one higher.
  EXPECT_EQ(text(w, "Text3"), "OWNER 19");
  EXPECT_EQ(text(w, "Text4"), "20 ROUTE 9W");
  EXPECT_EQ(text(w, "Text5"), "PO BOX 20  , SPRINGFIELD NY 12345");
  EXPECT_TRUE(shown(w, "iImport"));
  EXPECT_TRUE(shown(w, "Label9"));
  EXPECT_FALSE(shown(w, "Text1"));
  // The first dialog may be gone or merely hidden; both are accepted.
  EXPECT_FALSE(rps::existing() && rps::existing()->isVisible());
  EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(ImportTest, LineEndsAllCount) {
  for (auto end : {rollgen::LineEnd::CRLF, rollgen::LineEnd::LF, rollgen::LineEnd::CR}) {
    rollgen::Options o;
    o.records = 7;
    o.lineEnd = end;
    // Header lines and the bad lines mixed in must not be counted, so the result stays 7 for each
    // kind of line end.
    o.headerLines = 2;
    o.badLineEvery = 3;
    // The LF file lacks its final line break, which checks that an unended last line still counts
    // as a record.
    o.lastLineEnded = end != rollgen::LineEnd::LF;
    EXPECT_EQ(analyse(roll(o))->count(), 7) << int(end);
    rpsimport::unload();
  }
}

TEST_F(ImportTest, EmptyFileOffersOnlyCancel) {
  const QString path = folders.path("empty.txt");
  // Opening for writing creates the file, and the temporary QFile closes it again at the end of
  // the statement, leaving 0 bytes.
  QFile(path).open(QIODevice::WriteOnly);
  rpsimport* w = analyse(path);
  EXPECT_EQ(w->count(), 0);
  EXPECT_FALSE(shown(w, "iImport"));
  EXPECT_TRUE(shown(w, "iCancel"));
  // With no bytes to divide by, the confidence must still come out as a plain zero.
  EXPECT_EQ(text(w, "Label10"), "0 %");
  EXPECT_EQ(text(w, "Text2"), "Could not obtain");
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_TRUE(boxes.texts()[0].startsWith("Tamro found no usable tax parcel records in "));
}

TEST_F(ImportTest, InvalidLastRecordIsShownButNotCounted) {
  rollgen::Options o;
  o.records = 3;
  o.invalidKeyEvery = 3;  // the file's last line is a record whose key does not convert
  rpsimport* w = analyse(roll(o));
  // The bad key comes on a fourth line, after the three good records. It stays out of the count,
  // but its 442 bytes remain in the total: 1320 of 1768 gives about 74.66 percent.
  EXPECT_EQ(w->count(), 3);
  EXPECT_EQ(text(w, "Text2"), "NOKEY2");
  // The confidence counts only the three good lines.
  EXPECT_FLOAT_EQ(w->confidence(), float(100.0 * 3 * 440 / (4 * 442)));
}

TEST_F(ImportTest, TargetSwisIsExact) {
  rollgen::Options o;
  o.records = 4;
  o.swis = "13AB01";
  o.otherSwisEvery = 2;
  const QString file = roll(o);
  // The file holds four records of 13AB01 and two of another SWIS. The comparison is
  // case-sensitive, so "13ab01" finds none; blanks mean no target and let all six through, without
  // the caption; "999999" finds the other two.
  struct Case {
    QString target;
    int count;
    bool caption;
  } cases[] = {{"13AB01", 4, true}, {"13ab01", 0, true}, {"654321", 0, true}, {"   ", 6, false}, {"999999", 2, true}};
  for (const Case& c : cases) {
    rpsimport* w = analyse(file, c.target);
    EXPECT_EQ(w->count(), c.count) << c.target.toStdString();
    EXPECT_EQ(shown(w, "Label8"), c.caption) << c.target.toStdString();
    if (c.caption) {
      EXPECT_EQ(text(w, "Label8"), "Target SWIS " + c.target.trimmed());
    }
    // Checked for the hidden caption as well, so the label must keep its place whether or not a
    // target is given.
    EXPECT_EQ(w->findChild<QLabel*>("Label8")->pos(), QPoint(346, 84));
    // The window has to be gone before the next target, or the next round could meet the old one.
    rpsimport::unload();
    flush();
  }
}

TEST_F(ImportTest, ImportWritesRowsAndTheMarker) {
  rollgen::Options o;
  o.records = 25;
  // One short record is added for every ten, so 25 records become 27, the number in the message,
  // the marker and the table.
  o.shortLineEvery = 10;  // two records that stop after the grid columns
  rollgen::Written written;
  const QString file = roll(o, "roll.txt", &written);
  import(file);
  // dialogAnswer is false after a successful import and true after a failed one, as the failure
  // tests below show; rpsImported is the flag that tells of success.
  EXPECT_FALSE(dialogAnswer);
  EXPECT_TRUE(rpsImported);
  EXPECT_EQ(boxes.texts(), QStringList{"Completed. 27 records processed."});
  // The marker holds the time of the import on its first line and the number of records on its
  // second. The next import quotes that time.
  EXPECT_EQ(testsupport::TempFolders::readLines(data("imported.txt")), (QStringList{"11/12/2008 10:30:00 AM", "27"}));
  EXPECT_EQ(count("rps.mdb", "RPS"), 27);
  auto r = rows("rps.mdb",
                "SELECT RSBLF, RSSBL, RASSOC, RCONTACT, RLOCN1, RADDR1, RCOORD1, RCOORD2, RMAP, RNOTES, TSTAMP, FLAG "
                "FROM RPS WHERE RSBLF = ?",
                {rollgen::storedKey(14)});
  ASSERT_EQ(r.size(), 1u);
  // One parcel appears in two forms: the full key with a place for each part, 1-0-0-1-15-1-0-0,
  // and the short one people read, 1-1-15.1. Parcel 14 has lot 15 because lots start at 1.
  EXPECT_EQ(r[0][0].toString(), "1-0-0-1-15-1-0-0");
  EXPECT_EQ(r[0][1].toString(), "1-1-15.1");
  EXPECT_EQ(r[0][2].toString(), "OWNER 14 JANE DOE");
  EXPECT_EQ(r[0][3].toString(), "OWNER 14 JANE DOE");
  EXPECT_EQ(r[0][4].toString(), "15 OLD POST RD");
  EXPECT_EQ(r[0][5].toString(), "PO BOX 15  , SPRINGFIELD NY 12345");
  EXPECT_EQ(r[0][6].toString(), "600014");
  EXPECT_EQ(r[0][7].toString(), "1100014");
  EXPECT_EQ(r[0][8].toString(), "");
  EXPECT_EQ(r[0][10].toString(), "2008-11-12 10:30:00");
  // A record that ends after its grid: "?" for the names and the place, "0" for no grid.
  r = rows("rps.mdb", "SELECT RASSOC, RCONTACT, RLOCN1, RADDR1, RCOORD2 FROM RPS WHERE RSBLF = ?",
           {rollgen::storedKey(2000009)});
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0][0].toString(), "?");
  EXPECT_EQ(r[0][1].toString(), "?");
  EXPECT_EQ(r[0][2].toString(), "?");
  EXPECT_EQ(r[0][3].toString(), ",");
  EXPECT_EQ(r[0][4].toString(), "0");
  // Windows-1252 text arrives as the letters it stands for.
  r = rows("rps.mdb", "SELECT RASSOC FROM RPS WHERE RSBLF = ?", {rollgen::storedKey(0)});
  // In Windows-1252 the curly apostrophe is the single byte 0x92, which Latin-1 would turn into a
  // control character.
  EXPECT_EQ(r[0][0].toString(), QString::fromUtf8("O\u2019BRIEN 0 JANE DOE"));
}

TEST_F(ImportTest, SecondImportKeepsOneRowPerKeyWithItsStamp) {
  rollgen::Options o;
  o.records = 12;
  const QString file = roll(o);
  import(file);
  // The clock moves on between the imports, so a single distinct stamp with the new time proves
  // that all twelve rows were rewritten and none was kept from the first run. The destructor of
  // the folders clears this clock.
  setFixedClock(QDateTime(QDate(2009, 1, 5), QTime(16, 5, 7)));
  // Drops the message of the first import, so that the list below holds those of the second alone.
  boxes.clear();
  import(file);
  EXPECT_EQ(boxes.texts(),
            (QStringList{"Completed. Previous update was 11/12/2008 10:30:00 AM", "Completed. 12 records processed."}));
  EXPECT_EQ(count("rps.mdb", "RPS"), 12);
  auto r = rows("rps.mdb", "SELECT DISTINCT TSTAMP FROM RPS");
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0][0].toString(), "2009-01-05 16:05:07");
  // The marker writes the same moment in another form than the table: no leading zeros in the date
  // and a twelve-hour clock, so 16:05:07 becomes 4:05:07 PM.
  EXPECT_EQ(testsupport::TempFolders::readLines(data("imported.txt")).value(0), "1/5/2009 4:05:07 PM");
}

TEST_F(ImportTest, FailedWriteRollsTheWholeImportBack) {
  rollgen::Options o;
  o.records = 10;
  import(roll(o, "first.txt"));
  boxes.clear();
  // The first import has set this to true; it is cleared so that the check below speaks for the
  // second one.
  rpsImported = false;
  {
    // The block closes this connection before the import opens the database. The trigger stays in
    // the file and refuses the key of parcel 15, the sixteenth line, with a message the import has
    // to pass on.
    auto conn = db::Connection::open(data("rps.mdb"));
    ASSERT_TRUE(conn->execute("CREATE TRIGGER refuse BEFORE INSERT ON RPS WHEN NEW.RSBLF = '" + rollgen::storedKey(15) +
                              "' BEGIN SELECT RAISE(ABORT, 'disk is full'); END"));
  }
  o.records = 20;  // rewrites the first ten, then adds; the sixteenth record is refused
  // Kept to compare afterwards: a failed import must leave the marker of the last good one as it
  // was.
  const QString marker = QString::fromLatin1(testsupport::TempFolders::readAll(data("imported.txt")));
  rpsimport* w = analyse(roll(o, "second.txt"));
  w->proceedAndImport();
  flush();
  ASSERT_EQ(boxes.calls().size(), 1u);
  const QString message = boxes.texts()[0];
  EXPECT_TRUE(message.startsWith("The import stopped at line 16 of ")) << message.toStdString();
  EXPECT_TRUE(message.contains("disk is full"));
  EXPECT_TRUE(message.endsWith("Nothing has been imported."));
  EXPECT_TRUE(dialogAnswer);
  EXPECT_FALSE(rpsImported);
  // Fifteen records were accepted before the refusal, five of them new. Ten rows mean that those
  // five were rolled back too.
  EXPECT_EQ(count("rps.mdb", "RPS"), 10);
  EXPECT_EQ(rows("rps.mdb", "SELECT DISTINCT TSTAMP FROM RPS").size(), 1u);
  EXPECT_EQ(QString::fromLatin1(testsupport::TempFolders::readAll(data("imported.txt"))), marker);
  EXPECT_FALSE(rpsimport::exists());
}

// A roll that fails to read after its first megabyte (a share dropped, a bad sector): the
// part read is never imported, and the message names the file.
TEST_F(ImportTest, AFileThatFailsToReadMidwayImportsNothing) {
  rollgen::Options o;
  o.records = 5000;  // a few megabytes: the reader reads them in several pieces
  const QString file = roll(o);
  // The first round breaks the analysis itself. The second lets the analysis finish and breaks the
  // import, which reads the file again.
  for (const bool importing : {false, true}) {
    rpsImported = false;
    rpsimport* w = importing ? analyse(file) : nullptr;
    if (importing) {
      ASSERT_EQ(w->count(), 5000);
    }
    boxes.clear();
    // An empty text means no fault. The first piece, at offset 0, is read normally, so the failure
    // comes when some records are already in hand.
    roll::setReadFault(
        [](const QString&, qint64 offset) { return offset > 0 ? QString("Input/output error") : QString(); });
    if (importing) w->proceedAndImport();
    else analyse(file);
    // The fault is process-wide, so it is lifted before the first assertion that could end the
    // test early.
    roll::setReadFault({});
    flush();
    ASSERT_EQ(boxes.calls().size(), 1u) << importing;
    EXPECT_EQ(boxes.texts()[0], "The file " + file + " cannot be read: Input/output error\n" +
                                    (importing ? "Nothing has been imported." : "The analysis has stopped."));
    EXPECT_TRUE(dialogAnswer);
    EXPECT_FALSE(rpsImported);
    EXPECT_EQ(count("rps.mdb", "RPS"), 0);
    EXPECT_FALSE(QFile::exists(data("imported.txt")));
    // A window that is left over must not offer the import, and it is removed so that the next
    // round starts without one.
    if (rpsimport* left = rpsimport::existing()) {
      EXPECT_FALSE(shown(left, "iImport"));
      rpsimport::unload();
      flush();
    }
  }
}

TEST_F(ImportTest, BadFilesGiveAMessageAndChangeNothing) {
  QByteArray binary;
  // 7919 is odd, so the values step through all 256 bytes, zero and line ends included, before
  // they repeat. The largest product, 199999 * 7919, still fits an int.
  for (int i = 0; i < 200000; ++i) binary += char((i * 7919) % 256);
  QFile b(folders.path("binary.bin"));
  b.open(QIODevice::WriteOnly);
  b.write(binary);
  b.close();

  QFile h(folders.path("huge.txt"));
  h.open(QIODevice::WriteOnly);
  // Fifty of these make one line of 50 MiB without a line end.
  const QByteArray chunk(1 << 20, 'A');
  for (int i = 0; i < 50; ++i) h.write(chunk);
  h.close();

  const QString fifo = folders.path("fifo");
  // Opening a FIFO for reading blocks until someone writes to it. Nobody does here, so an analysis
  // that simply opened it would hang the test.
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

  // A path through a file, where a folder is expected, cannot be read by anyone, root too.
  const QStringList files = {folders.path("binary.bin"),
                             folders.path("huge.txt"),
                             folders.path("missing.txt"),
                             fifo,
                             folders.path(""),
                             folders.path("binary.bin") + "/roll.txt"};
  // The list also holds a missing file and the temporary folder itself. Each has to give exactly
  // one message.
  for (const QString& file : files) {
    boxes.clear();
    analyse(file);
    ASSERT_EQ(boxes.calls().size(), 1u) << file.toStdString();
    EXPECT_FALSE(boxes.texts()[0].isEmpty());
    // Whatever remains offers only "Cancel Import ".
    if (rpsimport* w = rpsimport::existing()) {
      EXPECT_EQ(w->count(), 0);
      EXPECT_FALSE(shown(w, "iImport"));
      w->proceedAndImport();  // even when asked, nothing is written
    }
    rpsimport::unload();
    flush();
  }
  EXPECT_EQ(count("rps.mdb", "RPS"), 0);
  EXPECT_FALSE(QFile::exists(data("imported.txt")));
  EXPECT_FALSE(rpsImported);
}

TEST_F(ImportTest, AFileWithoutReadPermissionGivesAMessage) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser reads a file whatever its permissions";
  const QString locked = roll(rollgen::Options{}, "locked.txt");
  // Takes away every permission, the owner's too; the superuser would get past this, hence the
  // skip above.
  QFile::setPermissions(locked, QFileDevice::Permissions());
  analyse(locked);
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_TRUE(boxes.texts()[0].startsWith("The file " + locked + " cannot be read: "))
      << boxes.texts()[0].toStdString();
  EXPECT_EQ(count("rps.mdb", "RPS"), 0);
}

TEST_F(ImportTest, ProgressReachesTheEndOfTheFile) {
  rollgen::Options o;
  o.records = 2000;
  const QString file = roll(o);
  std::vector<std::pair<QString, double>> seen;
  // The observer refers to the local list, so it is removed right after the analysis, before an
  // assertion can leave the test.
  TaxRollWait::setObserver([&](const QString& m, double t) { seen.emplace_back(m, t); });
  analyse(file);
  TaxRollWait::setObserver({});
  ASSERT_GT(seen.size(), 2u);
  EXPECT_EQ(seen.front().first, "Analyzing File..");
  EXPECT_EQ(seen.front().second, 0);
  // A value may repeat but must not go back. The scale ends at 4300, not 100: with 440 of each 442
  // bytes counted, the last report is about 4280.54.
  for (size_t i = 1; i < seen.size(); ++i) EXPECT_GE(seen[i].second, seen[i - 1].second);
  // Line ends are not counted, so the bar stops just short of 100 percent.
  EXPECT_NEAR(seen.back().second, 100.0 * 43 * 440 / 442, 0.01);
}

// Every row holds what the row writer makes of the record's values as the text getters
// read them, one row per key (the later record of a key counts), in key order.
TEST_F(ImportTest, RowsAreWhatTheRowWriterMakesOfEachRecord) {
  std::vector<QByteArray> lines{"HEADER"};
  // 17 and 30 have no common factor, so n * 17 % 30 gives each number from 0 to 29 once, in the
  // order 0, 17, 4, 21 and so on.
  for (int n = 0; n < 30; ++n) lines.push_back(rollgen::recordLine(rollgen::parcel(n * 17 % 30)));  // not in key order
  rollgen::Parcel p = rollgen::parcel(40);
  p.owner1 = QString::fromUtf8("O\u2019BRIEN \u00C9LAN \u20AC");
  p.owner2 = "A VERY LONG SECOND OWNER";
  p.number = "";
  p.street = "";
  p.sbl = "40.1-2-3/b";  // lower case
  lines.push_back(rollgen::recordLine(p));
  p.sbl = QString::fromUtf8("41-2-3\u00E9");  // not ASCII
  lines.push_back(rollgen::recordLine(p));
  p = rollgen::parcel(7);  // the same key again, with another owner
  p.owner1 = "LATER OWNER";
  lines.push_back(rollgen::recordLine(p));
  // A record cut off after 103 characters, with two more put in place of the rest. It still counts
  // as a record, so the getters must cope with the missing fields.
  lines.push_back(rollgen::recordLine(rollgen::parcel(50)).left(103) + "14");
  QByteArray bytes;
  for (const QByteArray& l : lines) bytes += l + "\r\n";
  const QString file = folders.path("mixed.txt");
  {
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  // A map sorted by key. Assigning to a key again replaces its row, which gives both the order and
  // the "later record wins" rule that the import is held to.
  QMap<QString, QStringList> expected;
  for (const QByteArray& l : lines) {
    const QString text = roll::fromWindows1252(l.constData(), l.size());
    if (!roll::isRecord(text)) continue;
    const QString owner = roll::getOwner(text);
    RpsRow row{mdb::myssbl2SBL(roll::getSBL(text)),
               owner,
               owner,
               roll::getLoc(text),
               roll::getEGrid(text),
               roll::getNGrid(text),
               roll::getMailing(text),
               {},
               {},
               {},
               {}};
    // The values are taken from the row after prepare(), the key included, since it works on the
    // row in place.
    row.prepare();
    expected[row.key] = {row.key,
                         mdb::mysbl2SBL(row.key).left(20),
                         row.assoc,
                         row.contact,
                         row.location,
                         row.address,
                         row.coord1,
                         row.coord2,
                         "",
                         "",
                         "",
                         "2008-11-12 10:30:00",
                         ""};
  }
  import(file);
  // Thirty parcels, two odd keys, one repeated key and one short record make 34; the header is not
  // counted. The repeated key is processed but adds no row.
  EXPECT_EQ(boxes.texts(), QStringList{"Completed. 34 records processed."});
  // The rowid follows the order of insertion here, so walking it beside the sorted map also checks
  // that the rows went in by key.
  const auto stored = rows("rps.mdb", "SELECT * FROM RPS ORDER BY rowid");
  // Asserted rather than expected, because the loop moves the map's iterator once per stored row
  // and must not run past its end.
  ASSERT_EQ(stored.size(), size_t(expected.size()));
  auto want = expected.cbegin();
  for (const QVariantList& r : stored) {
    QStringList got;
    for (const QVariant& v : r) got << v.toString();
    EXPECT_EQ(got, want.value());
    ++want;
  }
  // Guards the test itself: the expected side, too, must hold the later owner.
  EXPECT_EQ(expected.value(rollgen::storedKey(7)).value(2), "LATER OWNER");
}

// A roll in key order goes in without sorting; a key given twice in a row still ends
// with the later record.
TEST_F(ImportTest, ARollInKeyOrderKeepsTheLaterRecordOfAKey) {
  QStringList lines{"HEADER"};
  // The record is bytes in Windows-1252. fromLatin1() here and toLatin1() in writeLines() map each
  // byte to one character and back, so the file gets them unchanged.
  for (int n = 0; n < 5; ++n) lines << QString::fromLatin1(rollgen::recordLine(rollgen::parcel(n)));
  // Repeats the last key straight after itself, so the keys still do not descend. Six records are
  // processed, and five rows remain.
  rollgen::Parcel p = rollgen::parcel(4);
  p.owner1 = "LATER OWNER";
  lines << QString::fromLatin1(rollgen::recordLine(p));
  const QString file = folders.path("ordered.txt");
  testsupport::TempFolders::writeLines(file, lines);
  import(file);
  EXPECT_EQ(boxes.texts(), QStringList{"Completed. 6 records processed."});
  EXPECT_EQ(count("rps.mdb", "RPS"), 5);
  // Only the first owner was changed, so the second, JANE DOE, still follows it in the joined
  // name.
  EXPECT_EQ(rows("rps.mdb", "SELECT RASSOC FROM RPS WHERE RSBLF = ?", {rollgen::storedKey(4)})[0][0].toString(),
            "LATER OWNER JANE DOE");
}
