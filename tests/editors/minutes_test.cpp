// Minutes of meetings kept in the MINUTES memo and edited in the notepad.

#include "fixture.h"

#include "common/services.h"
#include "platform/db/connection.h"
#include "platform/db/recordset.h"

#include <QDir>
#include <QLabel>
#include <QTextCursor>

using namespace testsupport;
using edtest::Editors;

namespace {
struct Minutes : Editors {
  std::shared_ptr<db::Connection> connection;
  db::Recordset rows;

  void SetUp() override {
    Editors::SetUp();
    connection = db::Connection::open(dataFolder + "/meeting.mdb");
    ASSERT_TRUE(connection);
    for (const auto& [recno, minutes] :
         {std::pair{"1", QVariant("{\\rtf1 First {\\b meeting} notes}")}, {"2", QVariant()}})
      ASSERT_TRUE(
          connection->execute("INSERT INTO MEETING (MRECNO, MNAME, MINUTES) VALUES (?, 'Board', ?)", {recno, minutes}));
    ASSERT_TRUE(rows.open(connection, {"SELECT * FROM MEETING ORDER BY MRECNO", {}}));
    QDir().mkpath(dataFolder + "/mins");
    TempFolders::writeLines(dataFolder + "/mins/04Template1.rtf", {"{\\rtf1 Minutes template}"});
  }
  QString stored(const char* recno) {
    return connection->scalar("SELECT MINUTES FROM MEETING WHERE MRECNO = ?", {recno}).toString();
  }
};
}  // namespace

TEST_F(Minutes, TheRowsMinutesOrTheTemplateAreShown) {
  ShowMinutes("04", "", rows);
  NotepadFrm* pad = NotepadFrm::existing();
  ASSERT_TRUE(pad);
  EXPECT_EQ(pad->RichTextBox1->text(), "First meeting notes");
  EXPECT_EQ(pad->origin(), NotepadFrm::Origin::Record);
  EXPECT_FALSE(notepadModified);
  // The status line names what Save writes into: the record.
  EXPECT_EQ(pad->panels[2]->text(), "Minutes of MEETING record 1 (saved into the record)");
  NotepadFrm::unload();

  rows.moveNext();  // Null minutes: the template stays
  ShowMinutes("04", "", rows);
  EXPECT_EQ(NotepadFrm::existing()->RichTextBox1->text(), "Minutes template");
  // The template is only where the text came from: not named as the document.
  EXPECT_EQ(NotepadFrm::existing()->panels[2]->text(), "Minutes of MEETING record 2 (saved into the record)");
  NotepadFrm::unload();

  // A minutes file of the record is opened as a file.
  TempFolders::writeLines(dataFolder + "/mins/M2.rtf", {"{\\rtf1 From the file}"});
  ShowMinutes("04", "M2", rows);
  EXPECT_EQ(NotepadFrm::existing()->RichTextBox1->text(), "From the file");
  EXPECT_EQ(NotepadFrm::existing()->origin(), NotepadFrm::Origin::File);
  EXPECT_EQ(NotepadFrm::existing()->panels[2]->text(), dataFolder + "/mins/M2.rtf");
}

TEST_F(Minutes, YesWritesThatRowEvenAfterTheWindowMoved) {
  ShowMinutes("04", "", rows);
  NotepadFrm* pad = openPad();
  pad->RichTextBox1->moveCursor(QTextCursor::End);
  type(pad, " added");
  rows.moveNext();  // the meetings window went on to another row
  boxes.answer(vb::vbYes);
  pad->close();
  processEvents();
  EXPECT_FALSE(NotepadFrm::exists());
  EXPECT_TRUE(minutesSaved);
  EXPECT_TRUE(stored("1").startsWith("{\\rtf"));
  EXPECT_TRUE(stored("1").contains("notes added"));
  EXPECT_EQ(stored("2"), "");
}

TEST_F(Minutes, ADeletedRowOrAReadOnlyUserSavesNothing) {
  for (const bool readOnly : {false, true}) {
    ShowMinutes("04", "", rows);
    NotepadFrm* pad = openPad();
    type(pad, "changed ");
    readOnlyUser = readOnly;
    if (!readOnly) {
      ASSERT_TRUE(connection->execute("DELETE FROM MEETING WHERE MRECNO = '1'"));
    }
    boxes.clear();
    pad->savedoc->trigger();
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].text, readOnly ? "Your account may only read records: the minutes were not saved."
                                              : "The minutes could not be saved:\nThe record no longer exists.");
    EXPECT_TRUE(notepadModified);
    EXPECT_TRUE(dialogAnswer);
    EXPECT_FALSE(minutesSaved);
    boxes.answer(vb::vbNo);
    NotepadFrm::unload();
    readOnlyUser = false;
  }
}

// Two workstations save the same meeting's minutes, stored ones and Null ones alike.
TEST_F(Minutes, MinutesSavedMeanwhileOnAnotherWorkstationAreNotOverwritten) {
  const QString refused =
      "The minutes could not be saved:\n" + db::kChangedElsewhere +
      "\nSave the document to a file with Save As, or open the record's minutes again to see what was saved.";
  auto other = db::Connection::open(dataFolder + "/meeting.mdb");
  ASSERT_TRUE(other);
  for (const char* recno : {"1", "2"}) {
    SCOPED_TRACE(recno);
    ASSERT_TRUE(rows.requery());
    ASSERT_TRUE(rows.find("MRECNO", recno));
    ShowMinutes("04", "", rows);
    NotepadFrm* pad = openPad();
    type(pad, "mine ");
    ASSERT_TRUE(other->execute("UPDATE MEETING SET MINUTES = '{\\rtf1 theirs}' WHERE MRECNO = ?", {recno}));
    for (int attempt = 1; attempt <= 2; ++attempt) {
      boxes.clear();
      pad->savedoc->trigger();
      ASSERT_EQ(boxes.calls().size(), 1u) << attempt;
      EXPECT_EQ(boxes.calls()[0].text, refused);
      EXPECT_TRUE(notepadModified);
      EXPECT_FALSE(minutesSaved);
      EXPECT_TRUE(pad->RichTextBox1->text().startsWith("mine "));
      EXPECT_EQ(stored(recno), "{\\rtf1 theirs}");
    }
    boxes.answer(vb::vbNo);
    NotepadFrm::unload();

    // Opened again, the saved minutes are shown and may be saved over, more than once.
    ASSERT_TRUE(rows.requery());
    ASSERT_TRUE(rows.find("MRECNO", recno));
    ShowMinutes("04", "", rows);
    pad = openPad();
    EXPECT_EQ(pad->RichTextBox1->text(), "theirs");
    boxes.clear();
    for (const char* typed : {"mine ", "again "}) {
      type(pad, typed);
      pad->savedoc->trigger();
      EXPECT_TRUE(boxes.calls().empty());
      EXPECT_TRUE(stored(recno).contains(typed));
    }
    EXPECT_TRUE(minutesSaved);
    NotepadFrm::unload();
    minutesSaved = false;
  }
}

TEST_F(Minutes, AMergedLetterAsksForAFileName) {
  const QString tmp = TempFolderPath() + "tmp.rtf";
  TempFolders::writeLines(tmp, {"{\\rtf1 Dear owner}"});
  workPath = currentDocName = tmp;
  NotepadFrm* pad = openPad();
  EXPECT_EQ(pad->RichTextBox1->text(), "Dear owner");
  EXPECT_EQ(pad->origin(), NotepadFrm::Origin::None);
  type(pad, "x");
  const QString letter = folders.path("letter.rtf");
  pickFile(letter);
  pad->savedoc->trigger();
  EXPECT_FALSE(dialogAnswer);
  EXPECT_TRUE(TempFolders::readAll(letter).contains("Dear owner"));
  EXPECT_FALSE(TempFolders::readAll(tmp).contains("x"));
  EXPECT_EQ(pad->originPath(), letter);
}
