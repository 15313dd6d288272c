// The minutes of a case: numbered documents in the mins folder, stepped through with
// Next and Previous, and each row's own MINUTES over the window's template.
#include "fixture.h"

#include <QDir>
#include <QFile>
#include <QMenu>
#include <QTimer>

#include "documents/RichTextBox.h"

using namespace mtgtest;
using testsupport::TempFolders;

// Adds a mins folder that holds only the template, so a test without documents of its own starts
// from the template or from the row's MINUTES.
class Minutes : public Board {
 protected:
  void SetUp() override {
    Board::SetUp();
    mins = folders.data() + "/mins/";
    QDir().mkpath(mins);
    TempFolders::writeLines(mins + "04Template1.rtf", {"{\\rtf1 Minutes template}"});
  }
  // The text is wrapped in the smallest RTF group, so shown() gives back exactly the words passed
  // in here.
  void document(const QString& name, const QString& text) {
    TempFolders::writeLines(mins + name, {"{\\rtf1 " + text + "}"});
  }
  // The marker keeps a notepad that was never opened apart from one that is open on an empty
  // document, which gives "".
  static QString shown() {
    return NotepadFrm::exists() ? NotepadFrm::existing()->RichTextBox1->text() : QStringLiteral("<no notepad>");
  }
  QString mins;
};

TEST_F(Minutes, DocumentsAreFoundByTheirExactNumber) {
  document("0407-12~1.rtf", "One");
  // Number 10 begins with the same digit as number 1, so a search by the start of the name alone
  // could return the wrong file.
  document("0407-12~10.rtf", "Ten");
  document("0407-12~3.doc", "Three in Word");
  insert("meeting.mdb", "MEETING", {{"MRECNO", kCase}, {"MNAME", "Board"}});
  meetingsfrm* w = open<meetingsfrm>();
  // Starts as true so that the check below proves the call itself clears it.
  bool refused = true;
  EXPECT_EQ(w->minutesDocument(1, &refused), "0407-12~1.rtf");
  EXPECT_FALSE(refused);
  EXPECT_EQ(w->minutesDocument(10, &refused), "0407-12~10.rtf");
  EXPECT_EQ(w->minutesDocument(3, &refused), "");  // not a minutes document
  EXPECT_EQ(w->minutesDocument(2, &refused), "");
}

TEST_F(Minutes, ClickNextAndPreviousWalkTheDocumentsAndTheRowsMinutes) {
  document("0407-12~1.rtf", "Document one");
  // The extension is in capitals on purpose: document 2 must be found whatever its case.
  document("0407-12~2.RTF", "Document two");
  insert("meeting.mdb", "MEETING", {{"MRECNO", kCase}, {"MNAME", "Board"}, {"MINUTES", "{\\rtf1 The memo}"}});
  meetingsfrm* w = open<meetingsfrm>();
  // The commands are pointers to BoardForm members, so one loop can run the opening click and both
  // stepping commands on the window.
  struct Step {
    void (BoardForm::*command)();
    const char* shown;
    int number;
  };
  // The walk starts at document 1 and goes to 2. There is no document 3, so the next step shows
  // the row's MINUTES under number 0, and one more returns to document 1. Previous at document 1
  // stays there, and Previous from the memo also leads to document 1, not back to 2.
  const Step steps[] = {{&BoardForm::IDoc_Click, "Document one", 1}, {&BoardForm::NextDoc, "Document two", 2},
                        {&BoardForm::NextDoc, "The memo", 0},        {&BoardForm::NextDoc, "Document one", 1},
                        {&BoardForm::PrevDoc, "Document one", 1},    {&BoardForm::NextDoc, "Document two", 2},
                        {&BoardForm::NextDoc, "The memo", 0},        {&BoardForm::PrevDoc, "Document one", 1}};
  int i = 0;
  for (const Step& s : steps) {
    (w->*s.command)();
    EXPECT_EQ(shown(), s.shown) << "step " << i;
    EXPECT_EQ(libraryFileNumber, s.number) << "step " << i;
    // The folder prefix stays set even on the memo steps, where no file is shown.
    EXPECT_EQ(libraryPrefix, mins) << "step " << i;
    ++i;
  }
  EXPECT_EQ(workPath, mins + "0407-12~1.rtf");
  EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(Minutes, WithoutDocumentsEachRowShowsItsOwnMinutesOverTheTemplate) {
  // Null and empty MINUTES differ: a null column brings up the template, while an empty string is
  // taken as the row's own text and shows an empty document.
  insert("meeting.mdb", "MEETING", {{"MRECNO", kCase}, {"MNAME", "Null"}});
  insert("meeting.mdb", "MEETING", {{"MRECNO", kCase}, {"MNAME", "Empty"}, {"MINUTES", ""}});
  insert("meeting.mdb", "MEETING", {{"MRECNO", kCase}, {"MNAME", "Text"}, {"MINUTES", "{\\rtf1 Said things}"}});
  meetingsfrm* w = open<meetingsfrm>();
  // The expected texts follow the order of the inserts, since IMoveNext_Click moves on one row
  // after each look.
  for (const char* expected : {"Minutes template", "", "Said things"}) {
    click(w->IDoc);
    EXPECT_EQ(shown(), expected);
    EXPECT_EQ(libraryFileNumber, 0);
    // Filling the notepad must not count as typing, or the next click would ask whether to save.
    EXPECT_FALSE(notepadModified);
    w->IMoveNext_Click();
  }
  // A document 1 of the case is the same for every meeting.
  document("0407-12~1.rtf", "Shared");
  click(w->IDoc);
  EXPECT_EQ(shown(), "Shared");
  w->IMoveFirst_Click();
  click(w->IDoc);
  EXPECT_EQ(shown(), "Shared");

  // A notepad with unsaved changes asks first; Cancel keeps it as it is.
  NotepadFrm::existing()->RichTextBox1->setText("typed, not saved");
  notepadModified = true;
  // The answer is queued before NextDoc, because the question comes up while that call is still
  // running.
  boxes.answer(vb::vbCancel);
  w->NextDoc();
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].text, "Do you want to save the file?");
  EXPECT_EQ(shown(), "typed, not saved");
}

TEST_F(Minutes, TheRightButtonOnlySaysDocumentsAreMeant) {
  insert("meeting.mdb", "MEETING", {{"MRECNO", kCase}, {"MNAME", "Board"}});
  meetingsfrm* w = open<meetingsfrm>();
  // The globals get values the window would not have set itself, so the checks below can tell
  // which ones the right button changes: the two mode flags do, the number and the path do not.
  libraryPicMode = true;
  libraryFileNumber = 5;
  workPath = "unchanged";
  // Real mouse events are needed here, since the click helper emits Click and carries no button.
  QTest::mousePress(w->IDoc, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
  QTest::mouseRelease(w->IDoc, Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
  EXPECT_TRUE(w->medit->isVisible());
  w->medit->close();
  EXPECT_TRUE(libraryDocMode);
  EXPECT_FALSE(libraryPicMode);
  EXPECT_EQ(libraryFileNumber, 5);
  EXPECT_EQ(workPath, "unchanged");
  EXPECT_FALSE(NotepadFrm::exists());
  QStringList entries;
  for (QAction* a : w->medit->actions()) entries << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(entries, QStringList({"Add to Library", "-", "Next Library File", "Previous File"}));
}

TEST_F(Minutes, AMissingFolderIsMadeABadCaseNumberOrAnUnwritableFolderIsRefused) {
  // This also removes the template written by SetUp, so the click finds neither folder nor
  // template.
  QDir(mins).removeRecursively();
  insert("meeting.mdb", "MEETING", {{"MRECNO", kCase}, {"MNAME", "Board"}});
  meetingsfrm* w = open<meetingsfrm>();
  click(w->IDoc);
  EXPECT_TRUE(QDir(mins).exists());
  EXPECT_EQ(shown(), "");  // no template: an empty document, no message
  EXPECT_TRUE(boxes.calls().empty()) << boxes.texts().join("|").toStdString();
  // Without this the later checks that no notepad exists would fail because of the window opened
  // here.
  delete NotepadFrm::existing();

  QDir(mins).removeRecursively();
  // A plain file with the folder's name stops the folder from being created, which makes the
  // refusal happen without changing any permissions.
  QFile blocker(folders.data() + "/mins");
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  click(w->IDoc);
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_TRUE(boxes.calls()[0].text.startsWith("The minutes folder ")) << boxes.calls()[0].text.toStdString();
  EXPECT_FALSE(NotepadFrm::exists());
  QFile::remove(folders.data() + "/mins");

  // Each of these would change the path if it became part of a file name: a slash, the parent
  // folder and a backslash. The label is set directly because the window takes the case number for
  // the name from it.
  for (const char* bad : {"07/12", "..", "a\\b"}) {
    boxes.clear();
    w->Label78->setText(bad);
    click(w->IDoc);
    ASSERT_EQ(boxes.calls().size(), 1u) << bad;
    EXPECT_TRUE(boxes.calls()[0].text.contains("cannot be used in a library file name")) << bad;
    EXPECT_FALSE(NotepadFrm::exists());
  }
}
