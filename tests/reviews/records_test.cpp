// What the review windows store, show and list, and what they say when they refuse.
#include "reviewfixture.h"

#include "reviews/ReviewTables.h"

#include <QFile>

using namespace reviewtest;

// Loading a field map has two results, the returned map and the shared fieldMap arrays, and both
// are compared here for the four tables.
TEST(ReviewTables, FieldMapsInSlotOrder) {
  testsupport::TempFolders folders;
  // Slots count from 1 and this array from 0, so slot 14 is widths[13], which is 50. The four maps
  // share these widths, although their field names differ.
  const int widths[17] = {-1, 20, 1, 30, 8, 12, 40, 30, 80, 1, 0, 20, 8, 50, 0, 14, 50};
  const struct {
    FieldMap (*load)();
    const char* slot2;
    const char* slot14;
  } maps[] = {{LoadFieldMapPBSEQRA, "SCASE", "SDOC"},
              {LoadFieldMapPBAGENCY, "ACASE", "AGDOC"},
              {LoadFieldMapPBMAPS, "MPCASE", "MPDOC"},
              {LoadFieldMapPBWETL, "WCASE", "WACTION"}};
  for (const auto& m : maps) {
    // Planted again before each load, one slot beyond the 17 that a load fills, so that each
    // loader is shown on its own to leave higher slots alone.
    fieldMapNames[18] = "KEPT";
    const FieldMap map = m.load();
    ASSERT_EQ(map.count(), 17);
    EXPECT_EQ(fieldMapCount, 17);
    EXPECT_EQ(fieldMapNames[18], "KEPT") << "a longer map's entries stay";
    EXPECT_EQ(fieldMapNames[2], m.slot2);
    EXPECT_EQ(fieldMapNames[14], m.slot14);
    EXPECT_EQ(fieldMapControls[14], 0);
    EXPECT_EQ(fieldMapWidths[14], 50);
    for (int i = 1; i <= 17; ++i) {
      EXPECT_EQ(map.entry(i).box, 0);
      EXPECT_EQ(map.entry(i).width, widths[i - 1]) << m.slot14 << " slot " << i;
      EXPECT_EQ(fieldMapWidths[i], widths[i - 1]);
    }
  }
}

class ReviewRecords : public ReviewFixture {};

// New, typed boxes, Add: the row each window writes.
TEST_F(ReviewRecords, WhatEachWindowWritesOnAdd) {
  // The stored user name is cut to 18 characters, so this one ends at r in the row.
  currentUser = "abcdefghijklmnopqrstuvwxy";  // 25 characters
  // The expected time stamp is a fixed moment, so the comparison relies on the windows working
  // with the fixture's clock and not the real time.
  const QDateTime clock(QDate(2008, 11, 12), QTime(10, 30));
  for (const Table& t : kTables) {
    SCOPED_TRACE(t.table);
    ReviewForm* w = openReview(t.kind);
    ASSERT_TRUE(w);
    click(w->INew);
    ASSERT_EQ(w->state(), FormState::Add);
    // The blanks around the typed texts are deliberate: the row must hold "Plat 7", "Ann" and so
    // on without them.
    w->Text2->setText("  Plat 7 ");
    w->Text3->setText(" Ann ");
    w->Text5->setText("");
    w->Text8->setText(" 1 Main St ");
    w->Text9->setText("555-0100");
    w->Text7->setPlainText(" notes ");
    w->Text4->setPlainText("");
    w->Check1->setChecked(true);
    w->DTPicker3->setDate(QDate(2030, 3, 5));
    // Text11 is null in a window that lacks this box, so the pointer is tested before use. Where
    // it is missing, Text10 is left unfilled too, which is why the SEQRA and agency response dates
    // are expected to be empty.
    if (w->Text11) {
      w->Text10->setText(" L123 ");
      w->Text11->setText("45");
    }
    click(w->IAdd);
    ASSERT_EQ(w->state(), FormState::BrowseRows) << boxes.texts().join("|").toStdString();
    const qint64 seq = lastSeq(t.kind);
    // Reads the stored row anew at each call, so the same helper also sees the result of the later
    // edit.
    auto v = [&](const char* f) { return value(t.kind, seq, f); };
    EXPECT_EQ(v(t.caseField).toString(), "24-1");
    EXPECT_EQ(v("BYUSER").toString(), "abcdefghijklmnopqr");
    EXPECT_EQ(v("TSTAMP").toDateTime(), clock);
    EXPECT_TRUE(v("EXTRA1").isNull());
    switch (t.kind) {
      case ReviewKind::Seqra:
      case ReviewKind::Agency: {
        const bool s = t.kind == ReviewKind::Seqra;
        EXPECT_EQ(v(s ? "STATUS" : "ASTATUS").toString(), "A");
        if (s) {
          // A null also turns into an empty string, so the text comparison alone could not tell an
          // empty status from one that was never written.
          EXPECT_TRUE(v("SCSTATUS").isValid() && !v("SCSTATUS").isNull());
          EXPECT_EQ(v("SCSTATUS").toString(), "");
        } else {
          EXPECT_TRUE(v("ACSTATUS").isNull()) << "the agency window writes no case status";
        }
        EXPECT_EQ(v(s ? "SDOC" : "AGDOC").toString(), "Plat 7");
        EXPECT_EQ(v(s ? "SORIGINATOR" : "AORIGINATOR").toString(), "Ann");
        // Boxes left empty are stored as empty strings and not as null; the two checks together
        // establish that, here and for the result and the response date.
        EXPECT_FALSE(v(s ? "STO" : "ATO").isNull());
        EXPECT_EQ(v(s ? "STO" : "ATO").toString(), "");
        EXPECT_EQ(v(s ? "SRES" : "AGRES").toString(), "");
        EXPECT_FALSE(v(s ? "SRES" : "AGRES").isNull());
        EXPECT_EQ(v(s ? "SRDATE" : "ARDATE").toString(), "");
        EXPECT_FALSE(v(s ? "SRDATE" : "ARDATE").isNull());
        EXPECT_EQ(v(s ? "SCOMPLETED" : "ACOMPLETED").toString(), "1");
        EXPECT_EQ(v(s ? "SDATE" : "ACDATE").toDate(), QDate(2030, 3, 5));
        break;
      }
      case ReviewKind::Maps:
        EXPECT_EQ(v("STATUS").toString(), "A");
        EXPECT_EQ(v("MPDOC").toString(), "Plat 7");
        EXPECT_EQ(v("MPCSTATUS").toString(), "L123");
        EXPECT_EQ(v("MPRDATE").toString(), "45");
        EXPECT_EQ(v("MPNOTES").toString(), "notes");
        EXPECT_EQ(v("MPCOMPLETED").toString(), "1");
        // After the store the boxes show the trimmed text, the same as the row holds.
        EXPECT_EQ(w->Text10->text(), "L123");
        EXPECT_EQ(w->Text11->text(), "45");
        break;
      case ReviewKind::Wetlands:
        EXPECT_EQ(v("STATUS").toString(), "A");
        EXPECT_EQ(v("WPERMIT").toString(), "Plat 7");
        EXPECT_EQ(v("WADDR").toString(), "1 Main St");
        EXPECT_EQ(v("WDATE").toDate(), QDate(2030, 3, 5));
        // The wetland window does not write these fields on Add, so they stay null, unlike the
        // empty strings of the SEQRA and agency rows.
        for (const char* untouched : {"WRDATE", "WORIGINATOR", "WACTION", "EXTRA1"})
          EXPECT_TRUE(v(untouched).isNull()) << untouched;
        // A 2030 permit lists 2030.
        EXPECT_EQ(listLine(w, 0).value(1), "03/05/2030");
        break;
    }
    w->Check1->setChecked(false);
    // The box is cleared once more after Edit is clicked, so the value saved does not depend on
    // what entering the edit state puts into it. The row must then hold "0", not null or an empty
    // string.
    click(w->IEdit);
    w->Check1->setChecked(false);
    click(w->ISave);
    EXPECT_EQ(v(t.kind == ReviewKind::Seqra    ? "SCOMPLETED"
                : t.kind == ReviewKind::Agency ? "ACOMPLETED"
                : t.kind == ReviewKind::Maps   ? "MPCOMPLETED"
                                               : "WCOMPLETED")
                  .toString(),
              "0");
  }
  // No window may have shown a message during its add or its edit.
  EXPECT_TRUE(boxes.calls().empty()) << boxes.texts().join("|").toStdString();
}

// The status goes from A to V, to empty, to V again, and finally to A through a saved edit. The
// third toggle is there so that the save starts from a voided row.
TEST_F(ReviewRecords, VoidTogglesAndASavedEditMakesTheRowActive) {
  for (const Table& t : {kTables[0], kTables[2]}) {
    SCOPED_TRACE(t.table);
    const char* status = "STATUS";
    // The old user and time stamp are markers: voiding and undoing may change the status alone, so
    // both must still be there afterwards.
    const qint64 seq = addRow(t.kind, {{t.kind == ReviewKind::Seqra ? "SDOC" : "MPDOC", "Doc"},
                                       {status, "A"},
                                       {"BYUSER", "ann"},
                                       {"TSTAMP", "2001-02-03 04:05:06"}});
    ReviewForm* w = openReview(t.kind);
    w->delr->trigger();
    EXPECT_EQ(value(t.kind, seq, status).toString(), "V");
    // isHidden asks for the widget's own setting, while isVisible would also depend on whether its
    // window is on the screen.
    EXPECT_FALSE(w->Label14->isHidden());
    EXPECT_FALSE(w->Image4->isHidden());
    w->delr->trigger();
    EXPECT_EQ(value(t.kind, seq, status).toString(), "") << "undoing writes the empty status, not A";
    EXPECT_FALSE(value(t.kind, seq, status).isNull());
    EXPECT_TRUE(w->Label14->isHidden());
    EXPECT_EQ(value(t.kind, seq, "BYUSER").toString(), "ann");
    EXPECT_EQ(value(t.kind, seq, "TSTAMP").toDateTime(), QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6)));
    w->delr->trigger();
    click(w->IEdit);
    click(w->ISave);
    EXPECT_EQ(value(t.kind, seq, status).toString(), "A");
    EXPECT_TRUE(w->Label14->isHidden());
  }
  EXPECT_TRUE(boxes.calls().empty()) << boxes.texts().join("|").toStdString();
}

// A name made of blanks counts as missing. The refusal has to leave the window in the add state
// with the typed text intact and store nothing.
TEST_F(ReviewRecords, MissingRequiredBoxIsRefusedWithItsLine) {
  const struct {
    ReviewKind kind;
    const char* line;
  } cases[] = {{ReviewKind::Seqra, "-- Document / Review name"},
               {ReviewKind::Agency, "-- Document / Review name"},
               {ReviewKind::Maps, "-- Document / Review name"},
               {ReviewKind::Wetlands, "-- Permit #"}};
  for (const auto& c : cases) {
    ReviewForm* w = openReview(c.kind);
    click(w->INew);
    w->Text2->setText("    ");
    // Text in another box, to show that the refusal does not clear what was typed.
    w->Text8->setText("kept");
    // Cleared so that the one message counted next belongs to the click on Add.
    boxes.clear();
    click(w->IAdd);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].title, " Missing Information");
    EXPECT_EQ(boxes.calls()[0].text,
              QString("Missing: ") + c.line + "\r\n\r\nPlease ensure required\r\nfields are filled in correctly.");
    EXPECT_EQ(boxes.calls()[0].icon(), int(vb::vbCritical));
    EXPECT_EQ(w->state(), FormState::Add);
    EXPECT_EQ(w->Text8->text(), "kept");
    // Zero means that the table has no row. This works for each window because the test adds none
    // beforehand.
    EXPECT_EQ(lastSeq(c.kind), 0);
  }
}

TEST_F(ReviewRecords, AStoreTheDatabaseRefusesKeepsTheEditAndSaysWhy) {
  const int waited = db::busyTimeoutMs();
  // The store waits this long for a locked file before it gives up; 200 ms keeps the test short.
  // The setting is shared, so the old value is saved first.
  db::setBusyTimeoutMs(200);
  const qint64 seq = addRow(ReviewKind::Maps, {{"MPDOC", "Old"}});
  ReviewForm* w = openReview(ReviewKind::Maps);
  click(w->IEdit);
  w->Text2->setText("New name");
  // Another workstation holds the file locked for writing.
  auto locker = db::Connection::open(folders.data() + "/pbmaps.mdb");
  // The exclusive transaction of this second connection keeps others from writing to the file, so
  // the save below fails once its wait is over.
  ASSERT_TRUE(locker->execute("BEGIN EXCLUSIVE"));
  click(w->ISave);
  // The lock is released and the waiting time restored before the assertions, because a failed
  // ASSERT leaves the function at once and because the row is read back further down.
  locker->execute("ROLLBACK");
  db::setBusyTimeoutMs(waited);
  ASSERT_EQ(boxes.calls().size(), 1u);
  // A lock must not be reported as a duplicate key, which has a title of its own.
  EXPECT_NE(boxes.calls()[0].title, " Duplicate Record");
  EXPECT_TRUE(boxes.calls()[0].text.startsWith("The record could not be stored.")) << boxes.texts()[0].toStdString();
  EXPECT_EQ(w->state(), FormState::Edit);
  EXPECT_EQ(w->Text2->text(), "New name");
  EXPECT_EQ(value(ReviewKind::Maps, seq, "MPDOC").toString(), "Old");
  // The window is still in the edit state with the typed name, so a second click on Save is enough
  // now that the file is free.
  click(w->ISave);
  EXPECT_EQ(value(ReviewKind::Maps, seq, "MPDOC").toString(), "New name");
}

TEST_F(ReviewRecords, ListColumnsAfterAFillAndAfterASave) {
  // The response date is text and is stored here without leading zeros; the list shows it as
  // 04/07/2024. The second row has no date and no addressee, which must appear as empty columns.
  addRow(ReviewKind::Seqra, {{"SDOC", "A"}, {"STO", "DEC"}, {"SDATE", "2024-03-05"}, {"SRDATE", "4/7/2024"}});
  addRow(ReviewKind::Seqra, {{"SDOC", "B"}, {"SRDATE", "next week"}});
  ReviewForm* w = openReview(ReviewKind::Seqra);
  ASSERT_EQ(w->listModel->rowCount(), 2);
  // The first column is skipped; the rest are date, addressee, document and response date.
  EXPECT_EQ(listLine(w, 0).mid(1), QStringList({"03/05/2024", "DEC", "A", "04/07/2024"}));
  EXPECT_EQ(listLine(w, 1).mid(1), QStringList({"", "", "B", "next week"}));
  // A stored response date that is no date is shown and kept as it stands.
  w->IMoveNext_Click();
  EXPECT_EQ(w->Text10->text(), "next week");
  // A save with nothing changed must not rewrite or empty the text that could not be read as a
  // date.
  click(w->IEdit);
  click(w->ISave);
  EXPECT_EQ(value(ReviewKind::Seqra, 2, "SRDATE").toString(), "next week");
  // A picked date goes into the box and, after Save, into the list as mm/dd/yyyy.
  click(w->IEdit);
  w->DTPicker1_Change(QDate(2025, 1, 9));
  EXPECT_EQ(w->Text10->text(), "01/09/2025");
  click(w->ISave);
  // Column 4 is the response date. The list line is brought up to date by the save, and the window
  // stays on the second record.
  EXPECT_EQ(listLine(w, 1).value(4), "01/09/2025");
  EXPECT_EQ(w->Label40->text(), "Record 2 of 2");

  addRow(ReviewKind::Wetlands,
         {{"WPERMIT", "P-1"}, {"WDATE", "2030-03-05"}, {"WNOTES", QString(50, 'n')}, {"WEXPL", QString(40, 'e')}});
  ReviewForm* wet = openReview(ReviewKind::Wetlands);
  // The notes and the explanation are cut to 35 characters in the list, from 50 and 40.
  EXPECT_EQ(listLine(wet, 0).mid(1), QStringList({"03/05/2030", "P-1", QString(35, 'n'), QString(35, 'e')}));
  click(wet->IEdit);
  // One character over the limit. The line is rebuilt after a save, and this shows that the cut to
  // 35 applies there as well as in the first fill.
  wet->Text7->setPlainText(QString(36, 'x'));
  click(wet->ISave);
  EXPECT_EQ(listLine(wet, 0).value(3), QString(35, 'x'));
}
