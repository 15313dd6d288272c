// The minutes search: what people read is what is matched, by date, with Find Again
// walking the occurrences and the meetings, and the decoded text kept current.
#include "fixture.h"

#include "documents/RichTextBox.h"
#include "platform/db/minutestext.h"
#include "platform/db/schema.h"
#include "platform/db/upgrade.h"
#include "platform/rtf/rtf.h"
#include "platform/rtf/textscan.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QFile>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

using namespace mtgtest;

namespace {
QString rtfOf(const QString& body) {
  return "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Garamond;}}\\f0\\fs20 " + body + "\\par}";
}
}  // namespace

class Search : public Board {
 protected:
  qint64 meeting(const QString& date, int jul, const QString& name, const QVariant& minutes,
                 const char* dbFile = "meeting.mdb") {
    return insert(dbFile, "MEETING",
                  {{"MDATE", date}, {"MJUL", jul}, {"MNAME", name}, {"MRECNO", kCase}, {"MINUTES", minutes}});
  }
  scanmin* find(const QString& text) {
    scanmin* s = scanmin::instance();
    s->Text1->setText(text);
    s->FindButton_Click();
    return s;
  }
  static QStringList listed(scanmin* s) { return s->lines->texts(); }
  static QString selected(scanmin* s) { return s->RichTextBox1->selText(); }
};

TEST_F(Search, FindAgainWalksTheOccurrencesThenTheMeetings) {
  meeting("2024-03-05", DateToDayNumber(2024, 3, 5), "Site plan", rtfOf("Drainage first; then {\\b drainage} again"));
  meeting("2024-04-01", DateToDayNumber(2024, 4, 1), "Second", rtfOf("The drainage report"));
  meeting("2023-12-01", DateToDayNumber(2023, 12, 1), "Earlier year", rtfOf("Old drainage"));
  meeting("2024-05-01", DateToDayNumber(2024, 5, 1), "Unrelated", rtfOf("Nothing here"));
  scanmin* s = find("  DRAINAGE  ");
  EXPECT_EQ(listed(s), QStringList({"12/1/2023 -Earlier year", "3/5/2024 -Site plan", "4/1/2024 -Second"}));
  EXPECT_EQ(s->hitIndex(), 1);
  EXPECT_EQ(selected(s), "drainage");
  EXPECT_EQ(s->Text2->text(), "Earlier year");
  EXPECT_EQ(s->Text6->text(), kCase);
  EXPECT_EQ(searchTarget.data(), s->RichTextBox1);

  s->FindNextButton_Click();  // no second occurrence: the next meeting, nothing selected
  EXPECT_EQ(s->hitIndex(), 2);
  EXPECT_EQ(s->Text2->text(), "Site plan");
  EXPECT_EQ(selected(s), "");
  s->FindNextButton_Click();
  EXPECT_EQ(selected(s), "Drainage");
  EXPECT_EQ(s->RichTextBox1->selStart(), 0);
  s->FindNextButton_Click();
  EXPECT_EQ(selected(s), "drainage");
  EXPECT_GT(s->RichTextBox1->selStart(), 0);
  s->FindNextButton_Click();
  EXPECT_EQ(s->Text2->text(), "Second");
  s->FindNextButton_Click();
  EXPECT_EQ(selected(s), "drainage");
  EXPECT_TRUE(s->FindNextButton->isEnabled());
  s->FindNextButton_Click();
  EXPECT_FALSE(s->FindNextButton->isEnabled());

  // A search without hits changes nothing; blanks do nothing at all.
  find("zebra");
  EXPECT_EQ(listed(s).size(), 3);
  EXPECT_EQ(s->Text2->text(), "Second");
  find("   ");
  EXPECT_EQ(listed(s).size(), 3);
}

TEST_F(Search, TheTextPeopleReadNotTheRtfSource) {
  meeting("2024-03-05", 1, "Facade", rtfOf("The new fa\\'e7ade of 50% glass"));
  meeting("2024-03-06", 2, "Quote", rtfOf("O'Brien objected to lot a_b"));
  meeting("2024-03-07", 3, "Plain", "plain text minutes, 50 percent, axb");
  meeting("2024-03-08", 4, "Binary", QString::fromLatin1(QByteArray("\x01\x02{\\rtf1 broken {\\b", 20)));
  // About 5 MB of minutes; under the sanitizers, whose string checks make SQLite's
  // LIKE over one long text quadratic, a hundredth of it.
  const int bigParagraphs = VEXA_SANITIZED ? 100 : 10000;
  meeting("2024-03-09", 5, "Big",
          rtfOf((QString("lorem ipsum ").repeated(40) + "\\par ").repeated(bigParagraphs) + "needle"));
  struct Case {
    const char* text;
    QStringList names;
  };
  const Case cases[] = {{"FAÇADE", {"Facade"}}, {"facade", {}},     {"Garamond", {}},  // only in the font table
                        {"fswiss", {}},         {"'", {"Quote"}},   {"50%", {"Facade"}},       {"%", {"Facade"}},
                        {"_", {"Quote"}},       {"a_b", {"Quote"}}, {"plain TEXT", {"Plain"}}, {"needle", {"Big"}}};
  for (const Case& c : cases) {
    scanmin::unload();
    scanmin* s = find(c.text);
    QStringList names;
    for (const QString& line : listed(s)) names << line.section(" -", 1);
    EXPECT_EQ(names, c.names) << c.text;
    if (!c.names.isEmpty()) {
      EXPECT_EQ(selected(s).toCaseFolded(), QString(c.text).toCaseFolded()) << c.text;
    }
  }
  scanmin::unload();
  find(QString(200, 'x'));
  EXPECT_TRUE(boxes.calls().empty()) << boxes.texts().join("|").toStdString();
}

// Meetings waiting to be decoded are tested as stored by a quick scan of their RTF: it
// finds in a memo exactly what the decoded text will hold, never its markup (control
// words, font and colour tables, header, document information, field codes, bookmarks),
// and it reads such memos itself instead of decoding them whole.
TEST_F(Search, AMeetingWaitingToBeDecodedIsFoundByItsTextNotItsMarkup) {
  QTextDocument written;
  {
    QTextCursor c(&written);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText("Minutes of the ");
    c.insertText("Pl", bold);
    c.insertText(QString::fromUtf8("anning Board, ÉCOLE Straße 4\u00a0B"));
    c.insertBlock();
    c.insertText(QString::fromUtf8("Ms. Ødegård — approved"));
  }
  const QString minutes[] = {
      // As a word processor writes them.
      "{\\rtf1\\ansi\\ansicpg1252\\deff0\\deflang1033{\\fonttbl{\\f0\\froman\\fprq2\\fcharset0 Times New Roman;}"
      "{\\f1\\fswiss\\fcharset0 Arial;}{\\f2\\fnil\\fcharset2 Symbol;}}\r\n"
      "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue128;}\r\n"
      "{\\*\\generator Msftedit 5.41.21.2510;}\\viewkind4\\uc1\\pard\\sa200\\sl276\\slmult1\\lang9\\f0\\fs24 "
      "Minutes of the {\\b Pl}anning Board\\par\r\n"
      "\\cf1\\b Present:\\cf0\\b0  Mr. Ch\\'e2teau, Ms. R\\'e9my, \\u321?ukasz Nowak\\par\r\n"
      "{\\pntext\\f2\\'B7\\tab}Motion to approve the caf\\'e9 fa\\'e7ade\\par\r\n}",
      // Header, footer, styles, document information, a field and bookmarks around the text.
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Garamond;}}{\\stylesheet{\\s0 Normal;}{\\*\\cs10 Default Paragraph Font;}}"
      "{\\info{\\title Board minutes}{\\author Clerk}}{\\header\\pard Town of Ashford\\par}"
      "{\\footer\\pard Page \\chpgn\\par}\\pard\\plain\\fs20 Variance for 12 Oak St. \\uc2\\u8212\\'97\\'97\\uc1 "
      " granted{\\*\\bkmkstart vote} 4\\u8211?1{\\*\\bkmkend vote}.\\par "
      "{\\field{\\*\\fldinst HYPERLINK \"http://x\"}{\\fldrslt see the map}}\\par}",
      // Our own writer's.
      rtf::toText(rtf::write(written)),
      // Plain text is text.
      "Plain notes: the par and fonttbl of the rtf1 file",
  };
  auto c = file("meeting.mdb");
  for (int i = 0; i < int(std::size(minutes)); ++i) meeting("2024-03-05", i, QString("M%1").arg(i), minutes[i]);
  ASSERT_EQ(db::staleMinutesTextCount(*c), int(std::size(minutes)));
  for (int i = 0; i < 3; ++i) {
    QString folded;
    EXPECT_EQ(rtf::scanFoldedText(rtf::fromText(minutes[i]), &folded), rtf::ScanStatus::Read) << i;
  }
  const char* const words[] = {
      // markup
      "par",
      "fonttbl",
      "Times",
      "Times New Roman",
      "fs24",
      "rtf1",
      "ansi",
      "colortbl",
      "red255",
      "b",
      "Msftedit",
      "Garamond",
      "Ashford",
      "Clerk",
      "Normal",
      "HYPERLINK",
      "vote",
      "chpgn",
      "\\",
      "{",
      "'e9",
      // text, with accents and in other cases
      "Planning",
      "PLANNING BOARD",
      "of the planning",
      "château",
      "CHÂTEAU",
      "rÉmy",
      "ŁUKASZ",
      "café façade",
      "FAÇADE",
      "approve the",
      "Board\nPresent",
      "•\tMotion",
      "see the map",
      "— granted",
      "4–1.",
      "12 oak st. —",
      "école",
      "STRAßE 4 B",
      "ødegård — APPROVED",
      "notes: the par",
      "Minutes of the ",
      "e",
      "zzz",
  };
  for (const char* word : words) {
    bool ok = false;
    int untested = -1;
    const auto stored = db::searchMinutes(*c, QString::fromUtf8(word), true, &ok, {}, &untested);
    ASSERT_TRUE(ok) << c->lastError().text.toStdString();
    EXPECT_EQ(untested, 0);
    bool decodedOk = false;
    EXPECT_EQ(stored, db::searchMinutes(*c, QString::fromUtf8(word), false, &decodedOk)) << word;
    EXPECT_TRUE(decodedOk);
  }
  // The table tells nothing apart: the words were found by their text alone.
  EXPECT_EQ(db::staleMinutesTextCount(*c), int(std::size(minutes)));
  bool ok = false;
  EXPECT_EQ(db::searchMinutes(*c, "par", true, &ok).size(), 1u);  // the plain notes
  EXPECT_EQ(db::searchMinutes(*c, "planning board", true, &ok).size(), 2u);
}

TEST_F(Search, TheDecodedTextFollowsEveryChangeAndTheConfiguredDataFolder) {
  const qint64 one = meeting("2024-03-05", 1, "One", rtfOf("gravel"));
  const qint64 two = meeting("2024-03-06", 2, "Two", rtfOf("gravel"));
  scanmin* s = find("gravel");
  EXPECT_EQ(listed(s).size(), 2);
  EXPECT_TRUE(s->usedDerivedText());
  auto c = file("meeting.mdb");
  ASSERT_TRUE(c->execute("UPDATE MEETING SET MINUTES = ? WHERE RECNO = ?", {rtfOf("asphalt"), one}));
  ASSERT_TRUE(c->execute("DELETE FROM MEETING WHERE RECNO = ?", {two}));
  EXPECT_EQ(db::staleMinutesTextCount(*c), 1);
  find("asphalt");
  EXPECT_EQ(listed(s), QStringList({"3/5/2024 -One"}));
  find("gravel");
  EXPECT_EQ(listed(s), QStringList({"3/5/2024 -One"}));  // no hits: the last result stays

  // Edit Minutes, save in the notepad, come back: the preview is read again.
  s->Command1_Click();
  NotepadFrm* pad = NotepadFrm::existing();
  ASSERT_TRUE(pad);
  EXPECT_EQ(pad->RichTextBox1->text().trimmed(), "asphalt");
  pad->RichTextBox1->setText("asphalt and tar");
  pad->saveCommand();
  EXPECT_TRUE(minutesSaved);
  // Saved with its decoded text: nothing is left for the search to decode.
  EXPECT_EQ(db::staleMinutesTextCount(*c), 0);
  EXPECT_EQ(c->scalar("SELECT PLAIN FROM MINUTESTEXT WHERE RECNO = ?", {one}).toString().trimmed(), "asphalt and tar");
  s->Form_Activate();
  EXPECT_FALSE(minutesSaved);
  EXPECT_EQ(s->RichTextBox1->text().trimmed(), "asphalt and tar");
  find("tar");
  EXPECT_EQ(listed(s).size(), 1);

  // A meeting with Null minutes opens the template, not what the notepad held.
  QDir().mkpath(dataFolder + "/mins");
  testsupport::TempFolders::writeLines(dataFolder + "/mins/04Template1.rtf", {"{\\rtf1 Template}"});
  ASSERT_TRUE(c->execute("UPDATE MEETING SET MINUTES = NULL WHERE RECNO = ?", {one}));
  s->Command1_Click();
  EXPECT_EQ(NotepadFrm::existing()->RichTextBox1->text().trimmed(), "Template");

  // Another data folder is the one searched.
  const QString elsewhere = folders.path("elsewhere");
  QDir().mkpath(elsewhere);
  ASSERT_TRUE(QFile::copy(testsupport::blankDatabaseFolder() + "/meeting.mdb", elsewhere + "/meeting.mdb"));
  auto other = db::Connection::open(elsewhere + "/meeting.mdb");
  ASSERT_TRUE(other->execute("INSERT INTO MEETING (MNAME, MJUL, MINUTES) VALUES ('Far', 1, ?)", {rtfOf("tar pit")}));
  SetDataFolder(elsewhere);
  find("tar");
  EXPECT_EQ(listed(s), QStringList({" -Far"}));
}

TEST(MinutesText, MemoryAndTableGiveTheSameAnswer) {
  testsupport::TempFolders folders;
  auto c = db::Connection::open(folders.data() + "/meeting.mdb");
  ASSERT_TRUE(c);
  const char* const special[] = {
      "Stra\\u223?e",  "\\u304?stanbul",      "\\u927?\\u916?\\u927?\\u931? \\u963?\\u959?\\u962?",
      "\\u8490?elvin", "O'Brien \\'e9t\\'e9", "tab\\tab here"};
  for (int i = 0; i < 30; ++i)
    ASSERT_TRUE(c->execute("INSERT INTO MEETING (MNAME, MJUL, MINUTES) VALUES (?, ?, ?)",
                           {QString("M%1").arg(i), 100 - i % 7,
                            i % 3 ? rtfOf(QString("word%1 common%2 %3")
                                              .arg(i)
                                              .arg(i % 5 ? "" : " Café 50% a_b")
                                              .arg(QString::fromLatin1(special[i % 6])))
                                  : QVariant()}));
  // Characters beyond 7 bits written into the memo as they are, RTF or not.
  for (const char* minutes :
       {"{\\rtf1 caf\u00e9 r\u00e9sum\u00e9 \u65e5\u672c\\par}", "\u00c4rger \u00fcber Stra\u00dfe"})
    ASSERT_TRUE(
        c->execute("INSERT INTO MEETING (MNAME, MJUL, MINUTES) VALUES ('U', 50, ?)", {QString::fromUtf8(minutes)}));
  ASSERT_TRUE(db::ensureMinutesText(*c));
  EXPECT_EQ(db::staleMinutesTextCount(*c), 22);
  ASSERT_TRUE(db::refreshMinutesText(*c));
  EXPECT_EQ(db::staleMinutesTextCount(*c), 0);
  for (const char* text :
       {"common", "word1", "WORD2", "none",    "café",   "CAFÉ",     "50%",      "0% a",  "a_b",   "é 5",
        "%",      "_",     "50",    "strasse", "straße", "istanbul", "İSTANBUL", "οδοσ",  "ΟΔΟΣ",  "σος",
        "kelvin", "'bri",  "été",   "b\th",    "1 c",    "é r",      "日本",     "ärger", "ÜBER S"}) {
    bool ok1 = false, ok2 = false;
    const auto a = db::searchMinutes(*c, text, true, &ok1);
    const auto b = db::searchMinutes(*c, text, false, &ok2);
    ASSERT_TRUE(ok1 && ok2);
    ASSERT_EQ(a.size(), b.size()) << text;
    EXPECT_EQ(a, b) << text;
  }
  bool ok = false;
  for (const char* text : {"日本", "ärger", "a_b"})
    EXPECT_FALSE(db::searchMinutes(*c, text, true, &ok).empty()) << text;
  // Meetings moved to other dates, one deleted: the next search lists them in the new order.
  const auto before = db::searchMinutes(*c, "common", true, &ok);
  ASSERT_TRUE(c->execute("UPDATE MEETING SET MJUL = 200 - MJUL WHERE RECNO % 2 = 0"));
  ASSERT_TRUE(c->execute("DELETE FROM MEETING WHERE RECNO = 5"));
  const auto after = db::searchMinutes(*c, "common", true, &ok);
  EXPECT_NE(after, before);
  EXPECT_EQ(after, db::searchMinutes(*c, "common", false, &ok));
}

// A file of an earlier version, with minutes but without their decoded text (or with it
// in the earlier layout), gets it at its first open, a few meetings per transaction, with
// the progress told; the search then has nothing left to decode.
TEST(MinutesText, AnEarlierFileIsDecodedAtItsFirstOpen) {
  for (const bool earlierLayout : {false, true}) {
    testsupport::TempFolders folders;
    const QString path = folders.data() + "/meeting.mdb";
    {
      auto c = db::Connection::open(path);
      ASSERT_TRUE(c);
      db::Transaction t(*c);
      for (int i = 0; i < 700; ++i)
        ASSERT_TRUE(c->execute("INSERT INTO MEETING (MNAME, MJUL, MINUTES) VALUES (?, ?, ?)",
                               {QString("M%1").arg(i), i,
                                i % 10 == 9 ? QVariant() : QVariant(rtfOf(QString("item %1").arg(i)))}));
      ASSERT_TRUE(t.commit());
      for (const char* sql :
           {"DROP TABLE MINUTESTEXT_INDEX", "DROP TABLE MINUTESTEXT", "DROP TABLE MINUTESSTALE",
            "DROP TABLE MINUTESTEXTFILL", "DROP TRIGGER MINUTESTEXT_ADDED", "DROP TRIGGER MINUTESTEXT_REWRITTEN",
            "DROP TRIGGER MINUTESTEXT_DELETED", "PRAGMA user_version=5"})
        ASSERT_TRUE(c->execute(sql)) << sql;
      if (earlierLayout) {
        // Text kept by the earlier layout for some meetings, in an index without case.
        for (const char* sql :
             {"CREATE TABLE MINUTESTEXT (RECNO INTEGER PRIMARY KEY, PLAIN TEXT)",
              "CREATE TRIGGER MINUTESTEXT_CHANGED AFTER UPDATE OF MINUTES ON MEETING BEGIN DELETE FROM "
              "MINUTESTEXT WHERE RECNO = OLD.RECNO; END",
              "CREATE VIRTUAL TABLE MINUTESTEXT_INDEX USING fts5(PLAIN, content='MINUTESTEXT', "
              "content_rowid='RECNO', tokenize='trigram')",
              "INSERT INTO MINUTESTEXT SELECT RECNO, 'stale text' FROM MEETING WHERE RECNO < 50"})
          ASSERT_TRUE(c->execute(sql)) << sql;
      }
    }
    std::vector<std::pair<qint64, qint64>> told;
    db::setMinutesTextProgress([&](const QString& file, qint64 done, qint64 total) {
      EXPECT_EQ(file, path);
      told.emplace_back(done, total);
    });
    auto c = db::Connection::open(path);
    db::setMinutesTextProgress({});
    ASSERT_TRUE(c);
    EXPECT_EQ(db::fileSchemaVersion(*c), db::kSchemaVersion);
    EXPECT_EQ(c->scalar("SELECT COUNT(*) FROM MINUTESTEXT").toInt(), 630);
    EXPECT_EQ(c->scalar("SELECT COUNT(*) FROM MINUTESTEXTFILL").toInt(), 0);
    EXPECT_EQ(db::staleMinutesTextCount(*c), 0);
    ASSERT_GE(told.size(), 2u);  // in more than one step
    EXPECT_EQ(told.back().first, told.back().second);
    EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
    bool ok = false;
    EXPECT_EQ(db::searchMinutes(*c, "item 1", true, &ok), db::searchMinutes(*c, "item 1", false, &ok));
    EXPECT_EQ(db::searchMinutes(*c, "stale", true, &ok).size(), 0u);
    EXPECT_EQ(db::searchMinutes(*c, "ITEM 648", true, &ok), std::vector<qint64>{649});
    // Reopened, it has nothing left to do.
    told.clear();
    db::setMinutesTextProgress([&](const QString&, qint64 done, qint64 total) { told.emplace_back(done, total); });
    c = db::Connection::open(path);
    db::setMinutesTextProgress({});
    EXPECT_TRUE(told.empty());
  }
}

// Meetings rewritten by another program wait to be decoded again; a search does not wait
// for them: it tests them as stored (its answer the decoded one for words the rich text
// does not split), the window decodes them a little at a time beside the work, and a
// search running can be stopped.
TEST_F(Search, ASearchDoesNotWaitForMeetingsRewrittenElsewhere) {
  auto c = file("meeting.mdb");
  for (int i = 0; i < 400; ++i)
    meeting("2024-03-05", 1000 - i % 13, QString("M%1").arg(i), rtfOf(QString("gravel %1 {\\b road}").arg(i)));
  ASSERT_TRUE(db::refreshMinutesText(*c));
  ASSERT_EQ(db::staleMinutesTextCount(*c), 0);
  {
    // Another program: its own connection, none of the program's decoding.
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other-program");
    other.setDatabaseName(dataFolder + "/meeting.mdb");
    ASSERT_TRUE(other.open());
    QSqlQuery q(other);
    ASSERT_TRUE(q.exec("UPDATE MEETING SET MINUTES = replace(MINUTES, 'gravel', 'Asphalt') WHERE RECNO % 2 = 0"));
    q.finish();
    other.close();
  }
  QSqlDatabase::removeDatabase("other-program");
  EXPECT_EQ(db::staleMinutesTextCount(*c), 200);
  // A budget of no time: one batch decoded, the rest left.
  ASSERT_TRUE(db::refreshMinutesText(*c, {}, 0));
  const int left = db::staleMinutesTextCount(*c);
  EXPECT_GT(left, 0);
  EXPECT_LT(left, 200);
  bool ok = false;
  const auto asphalt = db::searchMinutes(*c, "asphalt", true, &ok);
  ASSERT_TRUE(ok) << c->lastError().text.toStdString();
  EXPECT_EQ(asphalt.size(), 200u);
  EXPECT_EQ(asphalt, db::searchMinutes(*c, "asphalt", false, &ok));
  EXPECT_EQ(db::searchMinutes(*c, "gravel", true, &ok), db::searchMinutes(*c, "gravel", false, &ok));
  EXPECT_EQ(db::searchMinutes(*c, "el 3", true, &ok), db::searchMinutes(*c, "el 3", false, &ok));
  EXPECT_EQ(db::staleMinutesTextCount(*c), left);  // the searches decoded nothing

  const auto stopped = db::searchMinutes(*c, "road", true, &ok, [] { return true; });
  EXPECT_FALSE(ok);
  EXPECT_TRUE(stopped.empty());

  // The window: the same meetings, and the rest decoded beside the work.
  scanmin* s = find("ASPHALT");
  EXPECT_EQ(s->hitCount(), 200);
  QElapsedTimer clock;
  clock.start();
  while (s->catchingUp() && clock.elapsed() < 60000) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
  EXPECT_FALSE(s->catchingUp());
  EXPECT_EQ(db::staleMinutesTextCount(*c), 0);
  EXPECT_EQ(db::searchMinutes(*c, "asphalt", true, &ok), asphalt);
  EXPECT_TRUE(boxes.calls().empty()) << boxes.texts().join("|").toStdString();
}

// However many meetings another program rewrote, a search tests only so many of them as
// stored: those whose earlier text held the words first (each checked as it is now),
// then the newest; it says how many it could not look at.
TEST_F(Search, ASearchTestsOnlySoManyRewrittenMeetingsAsStoredAndSaysHowManyItLeft) {
  auto c = file("meeting.mdb");
  std::vector<qint64> keys;
  for (int i = 0; i < 300; ++i)
    keys.push_back(
        meeting("2024-03-05", 1000 - i % 13, QString("M%1").arg(i), rtfOf(QString("gravel %1 {\\b road}").arg(i))));
  ASSERT_TRUE(db::refreshMinutesText(*c));
  {
    QSqlDatabase other = QSqlDatabase::addDatabase("QSQLITE", "other-program");
    other.setDatabaseName(dataFolder + "/meeting.mdb");
    ASSERT_TRUE(other.open());
    QSqlQuery q(other);
    ASSERT_TRUE(q.exec("UPDATE MEETING SET MINUTES = replace(MINUTES, 'road', 'street')"));
    ASSERT_TRUE(q.exec(QString("UPDATE MEETING SET MINUTES = replace(MINUTES, 'street', 'street asphalt') "
                               "WHERE RECNO IN (%1, %2)")
                           .arg(keys[5])
                           .arg(keys[290])));
    q.finish();
    other.close();
  }
  QSqlDatabase::removeDatabase("other-program");
  ASSERT_EQ(db::staleMinutesTextCount(*c), 300);
  const auto everywhere = [&](const char* text) {
    bool ok = false;
    auto found = db::searchMinutes(*c, text, false, &ok);
    EXPECT_TRUE(ok);
    return found;
  };
  struct Case {
    const char* text;
    int limit;
    bool complete;              // finds what a search of every meeting decoded finds
    std::vector<qint64> found;  // else these
    int notSearched;
  };
  const Case cases[] = {
      {"gravel 7", 20, true, {}, 280},           // 11 held it before: all tested
      {"asphalt", 20, false, {keys[290]}, 280},  // new words: the 20 newest only
      {"ROAD", 20, false, {}, 280},              // held before, gone now: not listed
      {"asphalt", db::kMinutesTestedAsStored, true, {}, 0},
      {"asphalt", 300, true, {}, 0},
      // Tested by their text: not the markup of every one tested, but a word a format
      // change splits.
      {"par", 20, false, {}, 280},
      {"par", 300, true, {}, 0},
      {"Garamond", 300, true, {}, 0},
      {"7 street", 300, true, {}, 0},
  };
  for (const Case& k : cases) {
    bool ok = false;
    int notSearched = -1;
    const auto found = db::searchMinutes(*c, k.text, true, &ok, {}, &notSearched, k.limit);
    ASSERT_TRUE(ok) << k.text << c->lastError().text.toStdString();
    EXPECT_EQ(found, k.complete ? everywhere(k.text) : k.found) << k.text << " " << k.limit;
    EXPECT_EQ(notSearched, k.notSearched) << k.text << " " << k.limit;
  }
  EXPECT_EQ(everywhere("gravel 7").size(), 11u);
  EXPECT_EQ(everywhere("asphalt").size(), 2u);
  EXPECT_EQ(everywhere("7 street").size(), 30u);
  EXPECT_EQ(db::staleMinutesTextCount(*c), 300);  // the searches decoded nothing
}

// The index's meetings come in date order whether they are few (their dates read) or
// many (the order of every meeting's date, kept while the file is unchanged), and a
// change to the file is seen by the next search.
TEST_F(Search, FewAndManyHitsComeInDateOrderAfterEveryChange) {
  auto c = file("meeting.mdb");
  for (int i = 0; i < 700; ++i)
    meeting("2024-03-05", (i * 7919) % 1000, QString("M%1").arg(i),
            rtfOf(QString("common {\\b word} %1").arg(i % 100 == 0 ? "rare" : "")));
  ASSERT_TRUE(db::refreshMinutesText(*c));
  const auto check = [&](const char* text, size_t count) {
    bool ok1 = false, ok2 = false;
    const auto indexed = db::searchMinutes(*c, text, true, &ok1);
    const auto decoded = db::searchMinutes(*c, text, false, &ok2);
    ASSERT_TRUE(ok1 && ok2) << c->lastError().text.toStdString();
    EXPECT_EQ(indexed, decoded) << text;
    EXPECT_EQ(indexed.size(), count) << text;
  };
  check("common word", 700);
  check("RARE", 7);
  check("common word", 700);  // the order kept
  // Another program: a meeting added first in date order, one gone.
  ASSERT_TRUE(
      c->execute("INSERT INTO MEETING (MJUL, MNAME, MINUTES) VALUES (-5, 'First', ?)", {rtfOf("common word rare")}));
  ASSERT_TRUE(c->execute("DELETE FROM MEETING WHERE RECNO = 3"));
  ASSERT_TRUE(db::refreshMinutesText(*c));
  check("common word", 700);
  check("rare", 8);
}
