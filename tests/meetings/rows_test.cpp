// What the three windows write and show: the shared layout's field maps, the columns
// of a stored row, the keys the dashboard reads, the status words and the messages.
#include "fixture.h"

#include "common/meetingkeys.h"
#include "meetings/meetingtables.h"

using namespace mtgtest;

// The field map is one set of global arrays that each loader fills from entry 1. A shorter map
// leaves the entries after it from the longer one, so code that walks the map has to stop at
// fieldMapCount.
TEST(FieldMaps, TwentyThreeEntriesOverWhatALongerMapLeft) {
  // Holds the three names that tell the maps apart: the key in entry 1, the status column in entry
  // 16 and the case column in entry 21.
  struct Case {
    FieldMap (*load)();
    const char* first;
    const char* last16;
    const char* case21;
  };
  const Case maps[] = {{LoadFieldMapMEETING, "RECNO", "MSTATUS", "MRECNO"},
                       {LoadFieldMapACTIONS, "SEQ", "ASTATUS", "APRECNO"},
                       {LoadFieldMapISSUES, "SEQ", "ISTATUS", "ISRECNO"}};
  const int widths[23] = {-1, 6, 0, 0, 0, 0, 12, 30, 80, 1, 4, 30, 8, 20, 30, 12, 20, 30, 20, 8, 20, 0, 0};
  for (const Case& c : maps) {
    resetProgramValues();
    // Entry 0 is marked by hand, and entry 24 is taken from the longer map below, so a loader that
    // writes one place too early or too late is noticed.
    fieldMapNames[0] = "zero";
    LoadFieldMapPBPROJ();  // 105 entries
    const QString entry24 = fieldMapNames[24];
    c.load();
    EXPECT_EQ(fieldMapCount, 23);
    EXPECT_EQ(fieldMapNames[0], "zero");
    EXPECT_EQ(fieldMapNames[24], entry24);
    EXPECT_EQ(fieldMapNames[1], c.first);
    EXPECT_EQ(fieldMapNames[16], c.last16);
    EXPECT_EQ(fieldMapNames[21], c.case21);
    EXPECT_EQ(fieldMapNames[20], "TSTAMP");
    EXPECT_EQ(fieldMapNames[23], "MINUTES");
    // The map counts from 1 and the widths array from 0, so the status column, entry 16, is
    // compared with widths[15], which is 12.
    for (int i = 1; i <= 23; ++i) {
      EXPECT_EQ(fieldMapWidths[i], widths[i - 1]) << c.first << " " << i;
      EXPECT_EQ(fieldMapControls[i], 0);
    }
  }
}

class Rows : public Board {};

TEST_F(Rows, AMeetingIsStoredWithTheDashboardsKeysAndNothingElse) {
  // Longer than its column on purpose: BYUSER must hold the first 18 characters, which end inside
  // the word username.
  currentUser = "averyverylongusername1234";  // 25 characters
  meetingsfrm* w = open<meetingsfrm>();
  EXPECT_EQ(w->Label78->text(), kCase);
  EXPECT_EQ(w->Label32->text(), "Riverside Plaza");
  fillNew(w, "Site plan review", QDate(2024, 3, 15), QTime(19, 0));
  w->Text3->setText("Town Hall");
  w->Text4->setText("2");
  w->Text5->setText("J. Clerk");
  w->Text7->setPlainText("Bring the maps");
  click(w->IAdd);
  // Checked first, because a message would mean nothing was stored; its text is printed to say
  // why.
  ASSERT_TRUE(boxes.calls().empty()) << boxes.texts().join("|").toStdString();
  EXPECT_EQ(w->state(), FormState::BrowseRows);
  const QVariantMap r = row("meeting.mdb", "MEETING", "RECNO", lastKey("meeting.mdb", "MEETING"));
  // The key is the month in two digits followed by the year, so March 2024 gives 032024. The
  // literal and the shared function are both checked, because the dashboard finds meetings through
  // that function.
  EXPECT_EQ(r["MYEAR"].toString(), "032024");
  EXPECT_EQ(r["MYEAR"].toString(), meetingcal::MonthKey(3, 2024));
  // The number follows the count of DateToDayNumber. QDate::toJulianDay gives 2460385 for this
  // date, 13 less, so it cannot take the place of that function.
  EXPECT_EQ(r["MJUL"].toInt(), 2460398);
  EXPECT_EQ(r["MJUL"].toInt(), DateToDayNumber(2024, 3, 15));
  EXPECT_EQ(storedDate(r["MDATE"]), QDate(2024, 3, 15));
  EXPECT_EQ(r["MTIME"].toString(), "07:00 PM");
  EXPECT_EQ(r["MFREQ"].toString(), "O");
  EXPECT_EQ(r["MRECNO"].toString(), kCase);
  EXPECT_EQ(r["MPNAM"].toString(), "Riverside Plaza");
  EXPECT_EQ(r["MNAME"].toString(), "Site plan review");
  EXPECT_EQ(r["MLOC"].toString(), "Town Hall");
  EXPECT_EQ(r["MDUR"].toString(), "2");
  EXPECT_EQ(r["MBY"].toString(), "J. Clerk");
  EXPECT_EQ(r["MNOTES"].toString(), "Bring the maps");
  EXPECT_EQ(r["MRMID"].toString(), "");  // not the box's initial text
  EXPECT_EQ(r["BYUSER"].toString(), "averyverylongusern");
  EXPECT_FALSE(r["TSTAMP"].isNull());
  // These must be null and not just empty, unlike MRMID above, which is stored as "". A missing
  // row would read as null too, but the values checked before this show that the row was found.
  for (const char* never : {"MINUTES", "MREC", "EXTRA1", "MTYPE", "MPROJ", "EXTRA2", "MSTATUS"})
    EXPECT_TRUE(r[never].isNull()) << never;
  // The line of the new row is listed and selected.
  EXPECT_EQ(listLine(w, 0), QStringList({QString::number(lastKey("meeting.mdb", "MEETING")), "03/15/2024", "07:00 PM",
                                         "Site plan review", "Town Hall"}));
}

TEST_F(Rows, ActionsAndIssuesWriteTheirOwnColumns) {
  // The long name shows where each table cuts it: 30 characters in APNAM and 20 in ISPROJ. It is
  // changed before the window opens, because the window reads it from the case.
  cases->execute("UPDATE PBPROJ SET PBPROJNAME = ?", {QString(50, 'P')});
  actionfrm* a = open<actionfrm>();
  fillNew(a, "Approve site plan", QDate(2031, 3, 5), QTime(21, 30));
  a->Combo1->setEditText("Approved");
  click(a->IAdd);
  ASSERT_TRUE(boxes.calls().empty()) << boxes.texts().join("|").toStdString();
  QVariantMap r = row("actions.mdb", "ACTIONS", "SEQ", lastKey("actions.mdb", "ACTIONS"));
  EXPECT_EQ(r["AYEAR"].toString(), "032031");
  EXPECT_EQ(r["AJUL"].toInt(), 2462944);
  EXPECT_EQ(storedDate(r["ACDATE"]), QDate(2031, 3, 5));
  EXPECT_EQ(r["ATIME"].toString(), "09:30 PM");
  // The status is kept twice: its one-letter code here and the full text of the box in EXTRA2.
  EXPECT_EQ(r["ASTATUS"].toString(), "A");
  EXPECT_EQ(r["EXTRA2"].toString(), "Approved");
  EXPECT_EQ(r["APNAM"].toString(), QString(30, 'P'));
  // An empty string and a null mean different things here: ADUR is written with nothing in it,
  // while APROJ is not written at all.
  EXPECT_EQ(r["ADUR"].toString(), "");
  EXPECT_TRUE(r["APROJ"].isNull());
  a->close();
  delete actionfrm::existing();

  issuesfrm* i = open<issuesfrm>();
  fillNew(i, "Drainage", QDate(2031, 3, 5));
  i->Combo1->setEditText("Resolved");
  click(i->IAdd);
  ASSERT_TRUE(boxes.calls().empty()) << boxes.texts().join("|").toStdString();
  r = row("issues.mdb", "ISSUES", "SEQ", lastKey("issues.mdb", "ISSUES"));
  EXPECT_EQ(r["ISYEAR"].toString(), "032031");
  EXPECT_EQ(r["ISJUL"].toInt(), 2462944);
  EXPECT_EQ(r["ISPROJ"].toString(), QString(20, 'P'));
  EXPECT_EQ(r["ISTATUS"].toString(), "R");
  EXPECT_EQ(r["ISLOC"].toString(), "");
  // The issues window writes none of these, though the meetings window fills its own time,
  // duration and project name columns.
  for (const char* never : {"ISTIME", "ISDUR", "ISPNAM", "MINUTES"}) EXPECT_TRUE(r[never].isNull()) << never;
  // The first column is the row's key, which mid(1) drops. The issues list has no time column, so
  // the name follows the date directly.
  EXPECT_EQ(listLine(i, 0).mid(1), QStringList({"03/05/2031", "Drainage", "Resolved"}));
}

TEST_F(Rows, HiddenColumnsAreKeptOnEditAndARecurringMeetingSavedHereBecomesOneTime) {
  // ADUR and ARMID are set here by hand to stand for values the actions window does not offer for
  // editing, so a save that wrote all columns would lose them.
  const qint64 action =
      insert("actions.mdb", "ACTIONS",
             {{"APRECNO", kCase}, {"ANAME", "Old"}, {"ADUR", "3"}, {"ASTATUS", "V"}, {"ARMID", "R9"}});
  const qint64 issue = insert("issues.mdb", "ISSUES",
                              {{"ISRECNO", kCase},
                               {"ISNAME", "Old"},
                               {"ISLOC", "Barn"},
                               {"ISBY", "Ann"},
                               {"ISTIME", "10:00 AM"},
                               {"ISDUR", "1"}});
  // The row starts as recurring, with its recurrence columns filled, to show what a save from this
  // window changes and what it leaves alone.
  const qint64 recurring = insert("meeting.mdb", "MEETING",
                                  {{"MRECNO", kCase},
                                   {"MNAME", "Board"},
                                   {"MFREQ", "R"},
                                   {"MREC", "62"},
                                   {"EXTRA2", "02050811"},
                                   {"MDATE", "2024-02-26"},
                                   {"MTIME", "07:30 PM"},
                                   {"MYEAR", "022024"}});

  actionfrm* a = open<actionfrm>();
  EXPECT_EQ(a->Combo1->currentText(), "Voided");
  click(a->IEdit);
  a->Text2->setText("Renamed");
  click(a->ISave);
  QVariantMap r = row("actions.mdb", "ACTIONS", "SEQ", action);
  EXPECT_EQ(r["ADUR"].toString(), "3");
  EXPECT_EQ(r["ARMID"].toString(), "R9");
  EXPECT_EQ(r["ASTATUS"].toString(), "V");  // an edited voided action stays voided
  EXPECT_TRUE(a->isVoided());

  issuesfrm* i = open<issuesfrm>();
  click(i->IEdit);
  // Saved without any change, so a difference in the columns below could only come from the save
  // itself.
  click(i->ISave);
  r = row("issues.mdb", "ISSUES", "SEQ", issue);
  EXPECT_EQ(r["ISLOC"].toString(), "Barn");
  EXPECT_EQ(r["ISBY"].toString(), "Ann");
  EXPECT_EQ(r["ISTIME"].toString(), "10:00 AM");
  EXPECT_EQ(r["ISDUR"].toString(), "1");

  meetingsfrm* m = open<meetingsfrm>();
  // The stored text 07:30 PM has to be read back as half past seven in the evening, since a save
  // writes the time from this control.
  EXPECT_EQ(m->DTPicker1->time(), QTime(19, 30));
  EXPECT_EQ(m->Text6->text(), "02050811");
  click(m->IEdit);
  m->Text3->setText("Annex");
  click(m->ISave);
  r = row("meeting.mdb", "MEETING", "RECNO", recurring);
  // One-time from now on, on the date the window shows; the recurrence columns are
  // left as they were and read only for a recurring row.
  EXPECT_EQ(r["MFREQ"].toString(), "O");
  EXPECT_EQ(r["MDATE"].toDate(), QDate(2024, 2, 26));
  EXPECT_EQ(r["MYEAR"].toString(), meetingcal::MonthKey(2, 2024));
  EXPECT_EQ(r["MREC"].toString(), "62");
  EXPECT_EQ(r["EXTRA2"].toString(), "02050811");
  EXPECT_EQ(r["MLOC"].toString(), "Annex");
  // The dashboard lists it in its own month only, as any case meeting.
  const auto inMonth = [this](int month) {
    return file("meeting.mdb")
        ->scalar("SELECT COUNT(*) FROM MEETING WHERE MYEAR = ? OR MFREQ = 'R'", {meetingcal::MonthKey(month, 2024)})
        .toInt();
  };
  EXPECT_EQ(inMonth(2), 1);
  EXPECT_EQ(inMonth(3), 0);
}

TEST_F(Rows, StatusWordsAndWhatATypedStatusStores) {
  actionfrm* a = open<actionfrm>();
  issuesfrm* i = issuesfrm::instance();
  // Codes are matched exactly, so a small v has no word. A code without a word gives an empty
  // text, as do "<" and an empty code.
  const std::pair<const char*, const char*> words[] = {{"O", "Open"},     {"A", "Approved"}, {"D", "Disapproved"},
                                                       {"C", "Canceled"}, {"T", "Tabled"},   {"P", "Pending"},
                                                       {"V", "Voided"},   {"v", ""},         {"<", ""},
                                                       {"", ""}};
  for (const auto& [code, word] : words) {
    EXPECT_EQ(a->verboseStatus(code), word) << code;
    EXPECT_EQ(i->verboseStatus(code), word) << code;
  }
  // Resolved exists for issues only, which is why the same code has no word in the actions window
  // and why the issues box has one more entry, in second place.
  EXPECT_EQ(a->verboseStatus("R"), "");
  EXPECT_EQ(i->verboseStatus("R"), "Resolved");
  EXPECT_EQ(a->Combo1->count(), 6);
  EXPECT_EQ(i->Combo1->count(), 7);
  EXPECT_EQ(i->Combo1->itemText(1), "Resolved");

  struct Typed {
    const char* text;
    const char* code;
    const char* listed;
  };
  // The code is the first letter in capitals, whatever was typed: tabled gives T, which has a
  // word, while < and X have none and leave the list column blank. EXTRA2 keeps the typed text
  // unchanged.
  const Typed typed[] = {{"tabled", "T", "Tabled"}, {"<select>", "<", ""}, {"xyz", "X", ""}};
  for (const Typed& t : typed) {
    // Starting a new row puts <select> back in the box, so the status has to be typed after
    // fillNew and not before.
    fillNew(a, "Action", QDate(2024, 1, 2));
    EXPECT_EQ(a->Combo1->currentText(), "<select>");
    a->Combo1->setEditText(t.text);
    click(a->IAdd);
    const QVariantMap r = row("actions.mdb", "ACTIONS", "SEQ", lastKey("actions.mdb", "ACTIONS"));
    EXPECT_EQ(r["ASTATUS"].toString(), t.code) << t.text;
    EXPECT_EQ(r["EXTRA2"].toString(), t.text);
    // The rows share their name, date and time, so the line is found through the record's bookmark
    // and not by its position.
    const int line = a->listModel->lineOf(a->datPrimaryRS.bookmark());
    EXPECT_EQ(listLine(a, line).value(4), t.listed) << t.text;
  }
}

TEST_F(Rows, VoidAndUnvoidWithoutQuestions) {
  insert("meeting.mdb", "MEETING", {{"MRECNO", kCase}, {"MNAME", "Board"}});
  insert("actions.mdb", "ACTIONS", {{"APRECNO", kCase}, {"ANAME", "Act"}, {"ASTATUS", "A"}});
  meetingsfrm* m = open<meetingsfrm>();
  // The same command voids a row and takes the void back, depending on the row's present status.
  // Neither direction asks a question, which the last check of this test confirms.
  m->delr->trigger();
  EXPECT_EQ(m->getdata("MSTATUS"), "V");
  EXPECT_TRUE(m->Label14->isVisible());
  EXPECT_TRUE(m->Image4->isVisible());
  m->delr->trigger();
  const QVariant unvoided = file("meeting.mdb")->scalar("SELECT MSTATUS FROM MEETING");
  // The status began as null, but taking the void back writes an empty string, so a query for null
  // MSTATUS would no longer find this row.
  EXPECT_FALSE(unvoided.isNull());
  EXPECT_EQ(unvoided.toString(), "");
  EXPECT_FALSE(m->Label14->isVisible());

  actionfrm* a = open<actionfrm>();
  a->delr->trigger();
  EXPECT_EQ(listLine(a, 0).value(4), "Voided");
  a->delr->trigger();
  EXPECT_EQ(a->getdata("ASTATUS"), "O");  // not the "A" it had
  EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(Rows, TheExactMessagesAndAFailedStoreKeepsTheInput) {
  meetingsfrm* m = open<meetingsfrm>();
  // Blanks alone count as a missing name, although blanks in front of a name are kept further on.
  fillNew(m, "   ", QDate(2024, 3, 15));
  click(m->IAdd);
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].title, " Missing Information");
  EXPECT_EQ(boxes.calls()[0].text,
            "Missing: -- Purpose / Description\r\n\r\nPlease ensure required\r\n"
            "fields are filled in correctly.");
  // The window stays in the add state, so the name can be corrected and stored without entering
  // the rest again.
  EXPECT_EQ(m->state(), FormState::Add);

  // Leading blanks are kept.
  m->Text2->setText("  Indented");
  click(m->IAdd);
  EXPECT_EQ(file("meeting.mdb")->scalar("SELECT MNAME FROM MEETING").toString(), "  Indented");

  // The box takes no 31st character.
  click(m->INew);
  // Sends 31 keystrokes, and the box must stop at 30, the width of the name column in the field
  // map.
  QTest::keyClicks(m->Text2, QString(31, 'x'));
  EXPECT_EQ(m->Text2->text(), QString(30, 'x'));
  click(m->ICancel);

  issuesfrm* i = open<issuesfrm>();
  // The scripted boxes still hold the message from the meetings window, so they are cleared before
  // counting again.
  boxes.clear();
  fillNew(i, "", QDate(2024, 3, 15));
  click(i->IAdd);
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].text,
            "Missing: -- Issues\r\n\r\nPlease ensure required\r\nfields are filled in correctly.");
  click(i->ICancel);

  // A duplicate key gives the duplicate message; any other failure the database's own.
  auto c = file("meeting.mdb");
  // The two rules make the database refuse a row in two different ways: the unique index reports a
  // duplicate key, the trigger an error with its own text. They are added now, when the one stored
  // row already fits them.
  ASSERT_TRUE(c->execute("CREATE UNIQUE INDEX one_name ON MEETING (MNAME)"));
  ASSERT_TRUE(
      c->execute("CREATE TRIGGER no_mars BEFORE INSERT ON MEETING WHEN NEW.MLOC = 'Mars' "
                 "BEGIN SELECT RAISE(ABORT, 'no meetings on Mars'); END"));
  boxes.clear();
  fillNew(m, "  Indented", QDate(2024, 3, 16));
  click(m->IAdd);
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].title, " Duplicate Permit");
  EXPECT_EQ(boxes.calls()[0].text,
            "The permit number entered already exists.\r\nYou cannot change this permit to a number already used.");
  EXPECT_EQ(m->state(), FormState::Add);
  // The new name gets past the unique index, so that only the trigger can stop this attempt.
  m->Text2->setText("Other");
  m->Text3->setText("Mars");
  boxes.clear();
  click(m->IAdd);
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_NE(boxes.calls()[0].title, " Duplicate Permit");
  EXPECT_TRUE(boxes.calls()[0].text.contains("no meetings on Mars"));
  EXPECT_EQ(m->state(), FormState::Add);
  EXPECT_EQ(m->Text2->text(), "Other");
  EXPECT_EQ(m->Text3->text(), "Mars");
  // Neither refused attempt left a row behind; the one that counts is the indented name from
  // before.
  EXPECT_EQ(c->scalar("SELECT COUNT(*) FROM MEETING").toInt(), 1);
}

TEST_F(Rows, AFileLockedByAnotherWorkstationKeepsTheEditAndSaysWhy) {
  insert("meeting.mdb", "MEETING", {{"MRECNO", kCase}, {"MNAME", "Board"}});
  // With a short wait the save gives up after a tenth of a second instead of holding up the test
  // for the full default time.
  db::setBusyTimeoutMs(100);
  meetingsfrm* m = open<meetingsfrm>();
  click(m->IEdit);
  m->Text3->setText("Annex");
  auto other = file("meeting.mdb");
  // SQLite takes the write lock at once here and not at the first change, so the window can still
  // read the file but cannot store into it.
  ASSERT_TRUE(other->execute("BEGIN IMMEDIATE"));
  click(m->ISave);
  // The lock and the timeout are put back before the message is checked, because a failed ASSERT
  // there would leave the test with both still in place.
  ASSERT_TRUE(other->execute("ROLLBACK"));
  db::setBusyTimeoutMs(db::kDefaultBusyTimeoutMs);
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_TRUE(boxes.calls()[0].text.startsWith("The record could not be stored."))
      << boxes.calls()[0].text.toStdString();
  EXPECT_EQ(m->state(), FormState::Edit);
  EXPECT_EQ(m->Text3->text(), "Annex");
  click(m->ISave);  // the lock is gone: the same input is stored
  // The boxes were not cleared, so the count of 1 means that the second save brought no further
  // message.
  EXPECT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(file("meeting.mdb")->scalar("SELECT MLOC FROM MEETING").toString(), "Annex");
}
