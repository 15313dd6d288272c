// The case checklist: from the template, marks and their colours, the stored row,
// the case it keeps, printing and the note.
#include "cases/casefixture.h"

#include "adjacent/checklist.h"
#include "cases/FormRegistry.h"
#include "common/services.h"
#include "documents/Editor.h"
#include "documents/NotepadFrm.h"
#include "documents/RichTextBox.h"
#include "documents/cPrint.h"
#include "documents/placeholders.h"
#include "parcels/Postit.h"
#include "support/pdfprinter.h"

#include <QAction>
#include <QFile>
#include <QHeaderView>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTreeWidget>

using namespace casetest;
using testsupport::TempFolders;

namespace {
// The colours of the status word: green for Completed, blue for Incomplete, black for N/R and for
// letters the checklist does not know.
const QColor kGreen(0, 128, 0), kBlue(0, 0, 255), kBlack(0, 0, 0);

// One line of the list as the user sees it. Colour and weight are those of the status word in
// column 1, not of the item.
struct Row {
  QString item, word;
  QColor colour;
  bool bold;
};
// QList compares its elements with this, so whole lists can be checked in one EXPECT_EQ.
bool operator==(const Row& a, const Row& b) {
  return a.item == b.item && a.word == b.word && a.colour == b.colour && a.bold == b.bold;
}
// Lets a failed comparison show the rows in readable form; it is found because it stands in the
// same namespace as Row.
void PrintTo(const Row& r, std::ostream* os) {
  *os << "{" << r.item.toStdString() << ", " << r.word.toStdString() << ", " << r.colour.name().toStdString() << ", "
      << (r.bold ? "bold" : "regular") << "}";
}
}  // namespace

// Adds the checklist table and a three-line template to the case fixture. Tests open the checklist
// through the case window's button, as a user does, and look at the stored rows through `store`,
// past the window.
class Checklist : public CaseFixture {
 protected:
  void SetUp() override {
    CaseFixture::SetUp();
    RegisterChecklist();
    readOnlyUser = false;
    store = db::Connection::open(folders.data() + "/checklist.mdb");
    ASSERT_TRUE(store);
    setTemplate({"A", "B", "C"});
  }
  // The windows opened here go first and the base fixture last. Asking existence first lets this
  // run after a test that stopped half-way.
  void TearDown() override {
    if (checklist::exists()) checklist::unload();
    if (Editor::exists()) Editor::unload();
    if (NotepadFrm::exists()) NotepadFrm::unload();
    if (Postit::exists()) Postit::unload();
    RegisterFormOpener(QStringLiteral("checklist"), FormOpener());
    CaseFixture::TearDown();
  }
  // Replaces the whole template file. It must be called before the checklist opens, and matters
  // only for a case without a stored list.
  void setTemplate(const QStringList& lines) { TempFolders::writeLines(folders.data() + "/checklist.txt", lines); }
  // The case window on its first case, and its Checklist button.
  checklist* openChecklist() {
    // The case window is kept from call to call, so a move to another case made in between holds
    // and the button acts on the case now shown. The result is null when the button opened no
    // checklist.
    if (!ZPermits::exists()) open();
    ZPermits::existing()->iContinue->Click();
    checklist* w = checklist::existing();
    if (w) w->Form_Activate();
    return w;
  }
  // Save and Cancel close the window; it is destroyed once events run (here at once).
  static bool gone() {
    // Not a plain question: a window that is closing and hidden is destroyed here, after which the
    // test's pointer to it must not be used. A window still open after a refused save gives false
    // and is left as it is.
    checklist* w = checklist::existing();
    if (!w) return true;
    if (!w->isClosing() || w->isVisible()) return false;
    checklist::unload();
    return true;
  }
  static QList<Row> rows(checklist* w) {
    QList<Row> out;
    for (int i = 0; i < w->ListView2->topLevelItemCount(); ++i) {
      QTreeWidgetItem* it = w->ListView2->topLevelItem(i);
      out << Row{it->text(0), it->text(1), it->foreground(1).color(), it->font(1).bold()};
    }
    return out;
  }
  // `entry` is a pointer to one of the menu's actions, so one helper serves the three marks. The
  // menu is opened first because that sets the row the action works on; trigger() does not close
  // it, hence the hide.
  static void mark(checklist* w, int row, QAction* checklist::*entry) {
    w->openResultsMenu(row, QPoint(0, 0));
    (w->*entry)->trigger();
    w->results->hide();
  }
  // Tests index the columns by number: 0 is ITEM, 1 is STATUS, 2 is NOTES. CASE is an SQL keyword
  // and has to be quoted.
  std::vector<QVariantList> stored(const QString& caseNumber) {
    return store->rows("SELECT ITEM, STATUS, NOTES FROM CHECKLIST WHERE \"CASE\" = ? ORDER BY SEQ", {caseNumber});
  }
  // NOTES is not given and stays Null. The strings go in as they are, so a test can also store a
  // malformed row.
  void storeRow(const QString& caseNumber, const QString& items, const QString& statuses) {
    ASSERT_TRUE(store->execute("INSERT INTO CHECKLIST (\"CASE\", ITEM, STATUS) VALUES (?, ?, ?)",
                               {caseNumber, items, statuses}));
  }
  std::shared_ptr<db::Connection> store;
};

// Checks the conversions without a window. In a stored row "~" ends an item and each item has one
// letter in STATUS, closed by "/"; a "~" inside a template line would split that item, so it is
// removed.
TEST(ChecklistRules, TemplateLinesDecodingAndWords) {
  // Template lines: trimmed, blank ones skipped, "~" removed, at most 50.
  EXPECT_EQ(checklist::templateItems("  Site plan \r\n\r\n   \r\nDeed~copy\nSurvey\r"),
            QStringList({"Site plan", "Deedcopy", "Survey"}));
  QStringList sixty;
  for (int i = 1; i <= 60; ++i) sixty << QString("Item %1").arg(i);
  const QStringList fifty = checklist::templateItems(sixty.join("\r\n"));
  ASSERT_EQ(fifty.size(), 50);
  EXPECT_EQ(fifty.last(), "Item 50");
  bool cut = false;
  // A single line of 1,048,576 characters is cut to 250, and the flag reports that something was
  // shortened.
  EXPECT_EQ(checklist::templateItems(QString(1 << 20, 'x'), &cut).front().size(), 250);
  EXPECT_TRUE(cut);

  // Stored rows: letters to words, unknown letters kept, a short STATUS leaves the rest
  // not required, reading stops at 50 items.
  const struct {
    QString items, statuses;
    // In the rows below, "NX/" for three items gives N/R, the unknown X as it stands, and N/R for
    // the item without a letter. "A~~B~" keeps its empty middle item, or B would get the wrong
    // letter. "Tail" counts although no "~" ends it.
    QStringList texts, words;
  } rows[] = {
      {"A~B~", "CI/", {"A", "B"}, {"Completed", "Incomplete"}},
      {"A~B~C~", "NX/", {"A", "B", "C"}, {"N/R", "X", "N/R"}},
      {"A~~B~", "CNI/", {"A", "", "B"}, {"Completed", "N/R", "Incomplete"}},
      {"A~Tail", "C", {"A", "Tail"}, {"Completed", "N/R"}},
      {"", "/", {}, {}},
  };
  for (const auto& r : rows) {
    QStringList texts, words;
    checklist::decodeRow(r.items, r.statuses, texts, words);
    EXPECT_EQ(texts, r.texts) << r.items.toStdString();
    EXPECT_EQ(words, r.words) << r.items.toStdString();
  }
  QStringList texts, words;
  // Both lists have to stop at 50 together, since they are read side by side.
  checklist::decodeRow(QString("x~").repeated(60), QString("C").repeated(60) + "/", texts, words);
  EXPECT_EQ(texts.size(), 50);
  EXPECT_EQ(words.size(), 50);

  // The blank at the end makes the word ten characters long, like "Incomplete", so that the item
  // texts line up in print.
  EXPECT_EQ(checklist::verboseStatus("C"), "Completed ");
  EXPECT_EQ(checklist::verboseStatus("I"), "Incomplete");
  // Letters are matched exactly: a small "c" or two letters together give no word.
  for (const char* other : {"N", "c", "", "CI"}) EXPECT_EQ(checklist::verboseStatus(other), "") << other;
}

// Covers a case without a stored row. Blank template lines give no items, and the project name is
// shown without the blanks it was stored with.
TEST_F(Checklist, NewListFromTheTemplateIsAllNotRequiredInBlack) {
  addCase("24-17", {{"PBPROJNAME", "  Pond Road  "}});
  setTemplate({"", "  Site plan  ", "   ", "Deed~copy", ""});
  checklist* w = openChecklist();
  ASSERT_TRUE(w);
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->windowTitle(), "  Checklist");
  EXPECT_EQ(w->Label78->text(), "24-17");
  EXPECT_EQ(w->Label32->text(), "Pond Road");
  EXPECT_EQ(w->ListView2->headerItem()->text(0), " Item ");
  EXPECT_EQ(w->ListView2->headerItem()->text(1), " Checklist ");
  // A pixel is 15 twips at 96 dots per inch: 5200 / 15 = 346.7, rounded to 347, and 1200 / 15 =
  // 80.
  EXPECT_EQ(w->ListView2->header()->sectionSize(0), 347);  // 5200 twips
  EXPECT_EQ(w->ListView2->header()->sectionSize(1), 80);   // 1200 twips
  EXPECT_EQ(rows(w), QList<Row>({{"Site plan", "N/R", kBlack, false}, {"Deedcopy", "N/R", kBlack, false}}));
  // Opening the checklist also sets these globals. checklistCase is emptied again when the window
  // closes.
  EXPECT_EQ(checklist::checklistCase, "24-17");
  EXPECT_EQ(currentCase, "24-17");
  EXPECT_EQ(currentProject, "24-17");
  EXPECT_TRUE(postitForChecklist);
  EXPECT_TRUE(boxes.calls().empty());
  testsupport::screenshot(w, "checklist");
  testsupport::expectLaidOut(w, "checklist");
}

// Follows three marks through saving and loading. The weight differs on the way: a word just set
// from the menu is bold whatever it says, while after loading only Completed is bold.
TEST_F(Checklist, MarksAreStoredAsLettersAndComeBackInTheirColours) {
  addCase("24-17");
  setTemplate({"A", "B", "C"});
  checklist* w = openChecklist();
  mark(w, 0, &checklist::completed);
  mark(w, 1, &checklist::incomplete);
  mark(w, 2, &checklist::notrequired);
  // Set from the menu, every word is bold.
  EXPECT_EQ(rows(w),
            QList<Row>(
                {{"A", "Completed", kGreen, true}, {"B", "Incomplete", kBlue, true}, {"C", "N/R", kBlack, true}}));
  // Continue saves and closes; gone() then destroys the window, so the next openChecklist() has to
  // build its rows from the database.
  w->iContinue->Click();
  EXPECT_TRUE(gone());
  EXPECT_EQ(checklist::checklistCase, "");
  auto saved = stored("24-17");
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0][0].toString(), "A~B~C~");
  // One letter per item in list order, then the end mark.
  EXPECT_EQ(saved[0][1].toString(), "CIN/");

  w = openChecklist();
  EXPECT_EQ(rows(w),
            QList<Row>(
                {{"A", "Completed", kGreen, true}, {"B", "Incomplete", kBlue, false}, {"C", "N/R", kBlack, false}}));
  // Saving again overwrites the one row.
  mark(w, 2, &checklist::incomplete);
  w->iContinue->Click();
  saved = stored("24-17");
  // Still one row: the second save updated the stored list and did not add another.
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0][1].toString(), "CII/");
  EXPECT_TRUE(boxes.calls().empty());
}

// Another program's letter must survive a load and a save, although the checklist has no word for
// it.
TEST_F(Checklist, TwoItemsGiveTheirLettersAndAnUnknownLetterIsKept) {
  addCase("24-17");
  addCase("24-18");
  setTemplate({"A", "B"});
  checklist* w = openChecklist();
  mark(w, 0, &checklist::completed);
  mark(w, 1, &checklist::incomplete);
  // encodeList returns the items; the letters it goes with are checked in the stored row below.
  EXPECT_EQ(w->encodeList(), "A~B~");
  w->iContinue->Click();
  EXPECT_EQ(stored("24-17")[0][1].toString(), "CI/");

  storeRow("24-18", "P~Q~R~", "XC");  // another program's letter, and no end mark
  ZPermits::existing()->IMoveNext_Click();
  w = openChecklist();
  EXPECT_EQ(rows(w),
            QList<Row>({{"P", "X", kBlack, false}, {"Q", "Completed", kGreen, true}, {"R", "N/R", kBlack, false}}));
  w->iContinue->Click();
  // X comes back unchanged, C stays, and R, which had no letter, is now written out as N with the
  // end mark added.
  EXPECT_EQ(stored("24-18")[0][1].toString(), "XCN/");
}

// The stored lists here differ in length from the three-line template, which shows that a stored
// row is used in its place.
TEST_F(Checklist, AShortListAfterALongOneAndCancelWritesNothing) {
  addCase("24-17");
  addCase("24-18");
  storeRow("24-17", "A~B~C~D~E~", "CCCCC/");
  storeRow("24-18", "X~Y~", "IN/");
  checklist* w = openChecklist();
  EXPECT_EQ(w->ListView2->topLevelItemCount(), 5);
  mark(w, 0, &checklist::incomplete);
  w->iCancel->Click();
  EXPECT_TRUE(gone());
  // The mark on the first item was dropped by Cancel; a save would have given "ICCCC/".
  EXPECT_EQ(stored("24-17")[0][1].toString(), "CCCCC/");

  ZPermits::existing()->IMoveNext_Click();
  w = openChecklist();
  // Two rows only, so nothing of the five-item list before it is left.
  EXPECT_EQ(rows(w), QList<Row>({{"X", "Incomplete", kBlue, false}, {"Y", "N/R", kBlack, false}}));
  // The window manager's close is Cancel too.
  mark(w, 1, &checklist::completed);
  w->close();
  EXPECT_TRUE(gone());
  EXPECT_EQ(checklist::checklistCase, "");
  EXPECT_EQ(stored("24-18")[0][1].toString(), "IN/");
  EXPECT_EQ(stored("24-18").size(), 1u);
}

// The checklist belongs to the case it was opened for, not to the one the case window shows at the
// moment.
TEST_F(Checklist, TheCaseStaysWhileTheCaseWindowMoves) {
  addCase("24-17");
  addCase("24-18");
  checklist* w = openChecklist();
  ZPermits* cases = ZPermits::existing();
  cases->IMoveNext_Click();
  ASSERT_EQ(RecordForm::controlText(cases->box(1)), "24-18");
  // The same pointer means that no second checklist was made for 24-18, although the button was
  // pressed on that case.
  EXPECT_EQ(openChecklist(), w);  // the button brings the open one to the front
  EXPECT_EQ(w->Label78->text(), "24-17");
  // Printing would take the other case's details: refused until the case is shown again.
  w->iPrint->Click();
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_TRUE(boxes.calls()[0].text.startsWith("The case window no longer shows case 24-17."));
  EXPECT_FALSE(Editor::exists());
  mark(w, 0, &checklist::completed);
  w->iContinue->Click();
  // The save goes to the case of the checklist; 24-18, still shown in the case window, gets no
  // row.
  EXPECT_EQ(stored("24-17").size(), 1u);
  EXPECT_TRUE(stored("24-18").empty());
}

// The count runs over the whole table, so a row stored under an empty case number would be noticed
// too.
TEST_F(Checklist, WithoutACaseTheButtonSaysSoAndOpensNothing) {
  open();  // no case stored
  ZPermits::existing()->iContinue->Click();
  EXPECT_FALSE(checklist::exists());
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].title, " No current case ");
  EXPECT_EQ(boxes.calls()[0].icon(), vb::vbCritical);
  EXPECT_EQ(store->scalar("SELECT COUNT(*) FROM CHECKLIST").toInt(), 0);
}

// A template that is missing or not text still opens the window, with no items and one message. A
// line that is too long is used in shortened form, also with a message.
TEST_F(Checklist, TemplatesThatCannotBeUsedSayWhy) {
  addCase("24-17");
  const QString path = folders.data() + "/checklist.txt";
  const struct {
    const char* name;
    QByteArray content;  // empty: no file
    int items;
    // Part of the message only, since the rest of the text may differ.
    QString says;
  } cases[] = {
      {"missing", {}, 0, "The checklist template " + path + " cannot be read, so the new checklist is empty."},
      {"binary", QByteArray("A\r\n\0\x01\x02B", 7), 0, "It is not a text file."},
      {"one long line", QByteArray(1 << 20, 'x'), 1, "are longer than 250 characters; they were shortened."},
  };
  for (const auto& c : cases) {
    QFile::remove(path);
    if (!c.content.isEmpty()) {
      QFile f(path);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(c.content);
    }
    // Cleared on each round so that the count below is that of this template alone.
    boxes.clear();
    checklist* w = openChecklist();
    ASSERT_TRUE(w) << c.name;
    EXPECT_EQ(w->ListView2->topLevelItemCount(), c.items) << c.name;
    ASSERT_EQ(boxes.calls().size(), 1u) << c.name;
    EXPECT_TRUE(boxes.calls()[0].text.contains(c.says)) << c.name << ": " << boxes.calls()[0].text.toStdString();
    // Cancel stores nothing, so the next round reads the template again and not a saved list.
    w->iCancel->Click();
  }
  // Ten thousand lines: the first fifty.
  QStringList many;
  for (int i = 1; i <= 10000; ++i) many << QString("Line %1").arg(i);
  setTemplate(many);
  boxes.clear();
  checklist* w = openChecklist();
  EXPECT_EQ(w->ListView2->topLevelItemCount(), 50);
  // Lines past the fiftieth are dropped without a message, unlike characters past the 250th of a
  // line.
  EXPECT_TRUE(boxes.calls().empty());
}

// A save that does not go through must leave the window open with its marks, so that the user can
// try again.
TEST_F(Checklist, ReadOnlyUsersAndFailedWritesKeepTheWindowAndItsMarks) {
  addCase("24-17");
  checklist* w = openChecklist();
  mark(w, 0, &checklist::completed);
  // Set after the window was opened, which shows that the right is checked at the save itself.
  readOnlyUser = true;
  w->iContinue->Click();
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].text, "Your user account can view the checklist but cannot change it.");
  EXPECT_TRUE(checklist::exists() && w->isVisible());
  EXPECT_TRUE(stored("24-17").empty());

  // A look-up that fails is reported; nothing is added and the marks stay.
  readOnlyUser = false;
  boxes.clear();
  // With the table renamed, statements on CHECKLIST fail while the connection stays good; renaming
  // it back ends the fault.
  ASSERT_TRUE(store->execute("ALTER TABLE CHECKLIST RENAME TO CHECKLIST_AWAY"));
  w->iContinue->Click();
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_TRUE(boxes.calls()[0].text.startsWith("The checklist of case 24-17 was not saved:"))
      << boxes.texts().join("|").toStdString();
  ASSERT_TRUE(checklist::exists() && w->isVisible());
  EXPECT_EQ(rows(w).front().word, "Completed");
  ASSERT_TRUE(store->execute("ALTER TABLE CHECKLIST_AWAY RENAME TO CHECKLIST"));
  EXPECT_TRUE(stored("24-17").empty());
  // The same window saves once the table is back, and adds a single row.
  w->iContinue->Click();
  EXPECT_EQ(stored("24-17").size(), 1u);
}

// An unreadable list must not pass for a missing one: the window would then save the template's
// items over what is stored.
TEST_F(Checklist, AStoredListThatCannotBeReadIsNeverSavedOver) {
  addCase("24-17");
  storeRow("24-17", "A~", "C/");
  ASSERT_TRUE(store->execute("ALTER TABLE CHECKLIST RENAME TO CHECKLIST_AWAY"));
  checklist* w = openChecklist();
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_TRUE(boxes.calls()[0].text.startsWith("The checklist of case 24-17 cannot be read:"));
  // The table is back before Continue is pressed, so the database itself would take the write. The
  // refusal has to come from the window remembering its failed load.
  ASSERT_TRUE(store->execute("ALTER TABLE CHECKLIST_AWAY RENAME TO CHECKLIST"));
  boxes.clear();
  w->iContinue->Click();
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_TRUE(checklist::exists() && w->isVisible());
  EXPECT_EQ(stored("24-17")[0][0].toString(), "A~");
}

// Goes through the list's own context menu signal, where the other tests call openResultsMenu
// directly.
TEST_F(Checklist, ThePopUpMarksTheRowItWasOpenedOn) {
  addCase("24-17");
  checklist* w = openChecklist();
  QTreeWidget* list = w->ListView2;
  w->show();
  list->setCurrentItem(list->topLevelItem(1));
  // The signal carries a position inside the list's viewport, which is also what visualItemRect
  // gives.
  const QPoint at = list->visualItemRect(list->topLevelItem(1)).center();
  emit list->customContextMenuRequested(at);
  EXPECT_EQ(w->menuRow(), 1);
  EXPECT_TRUE(w->results->isVisible());
  // The selection moving on does not move the mark.
  list->setCurrentItem(list->topLevelItem(2));
  w->completed->trigger();
  w->results->hide();
  // The row was fixed when the menu opened; taking the current item at the click would have marked
  // C.
  EXPECT_EQ(rows(w)[1], (Row{"B", "Completed", kGreen, true}));
  EXPECT_EQ(rows(w)[2].word, "N/R");
}

// Adds a named project and a small RTF form to the checklist fixture. The codes %proj and
// %PBPROJNAME in the form are to be filled with the case number and the project name.
class ChecklistPrint : public Checklist {
 protected:
  void SetUp() override {
    Checklist::SetUp();
    addCase("24-17", {{"PBPROJNAME", "Pond Road"}});
    writeForm("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\f0 CHECKLIST FOR %proj: %PBPROJNAME\\par}");
  }
  void writeForm(const QByteArray& content) {
    QFile f(folders.forms() + "/checklist.rtf");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
  }
  // The report ends up in the Editor window, so this may be called only while one exists.
  QString printed() { return Editor::existing()->RichTextBox1->text(); }
};

// Items marked N/R are left out of the report; here that is Deed, which was not marked.
TEST_F(ChecklistPrint, RequiredItemsFollowTheFilledTemplateInOneColumn) {
  setTemplate({"Site plan", "Deed", "Survey"});
  checklist* w = openChecklist();
  mark(w, 0, &checklist::completed);
  mark(w, 2, &checklist::incomplete);
  // The window is out of sight while the report is built, and back after.
  bool hiddenWhileFilling = false;
  // The registered filler is kept and called from the replacement, so the form is still filled
  // while the test notes whether the checklist is hidden at that moment.
  const PlugVarsFn caseFill = RegisteredPlugVars(kCaseWindow);
  RegisterPlugVars(kCaseWindow, [&](RichTextBox* box) {
    hiddenWhileFilling = !w->isVisible();
    caseFill(box);
  });
  w->iPrint->Click();
  EXPECT_TRUE(hiddenWhileFilling);
  EXPECT_TRUE(w->isVisible());
  ASSERT_TRUE(Editor::exists());
  EXPECT_TRUE(Editor::existing()->isVisible());
  EXPECT_TRUE(Editor::existing()->RichTextBox1->isReadOnly());
  // Both words are padded to 14 characters, "Completed" with five blanks and "Incomplete" with
  // four, so the items start in one column.
  EXPECT_EQ(printed(),
            "CHECKLIST FOR 24-17: Pond Road\n"
            "Completed     Site plan\n"
            "Incomplete    Survey\n");
  // The item lines are set in the fixed-pitch face at the letter size.
  RichTextBox* body = Editor::existing()->RichTextBox1;
  body->select(body->text().indexOf("Incomplete"), 5);
  EXPECT_EQ(body->selFontName().value_or(""), "Courier New");
  // Without a letter size in the settings the lines are set in 10 points.
  EXPECT_EQ(body->selFontSize().value_or(0), letterFontSize > 0 ? letterFontSize : 10);
  EXPECT_TRUE(boxes.calls().empty());
  // Printing stores nothing.
  EXPECT_TRUE(stored("24-17").empty());

  // All not required: the template alone.
  Editor::unload();
  // Deed was N/R from the start, so with these two no item is left to print.
  for (int i : {0, 2}) mark(w, i, &checklist::notrequired);
  w->iPrint->Click();
  EXPECT_EQ(printed(), "CHECKLIST FOR 24-17: Pond Road\n");
}

// A form that cannot be used costs its own text and one message, but the marked items are still
// printed.
TEST_F(ChecklistPrint, AMissingFormGivesTheItemLinesAloneAndEditingGoesToTheNotepad) {
  const struct {
    const char* name;
    QByteArray content;
  } forms[] = {{"missing", {}}, {"not rtf", "plain words"}, {"empty", ""}};
  checklist* w = openChecklist();
  mark(w, 1, &checklist::completed);
  for (const auto& f : forms) {
    QFile::remove(folders.forms() + "/checklist.rtf");
    // Null and empty differ here: {} is null and leaves no file, while "" is empty but not null
    // and writes a file of no bytes.
    if (!f.content.isNull()) writeForm(f.content);
    boxes.clear();
    w->iPrint->Click();
    ASSERT_EQ(boxes.calls().size(), 1u) << f.name;
    EXPECT_EQ(boxes.calls()[0].title, " Error Loading");
    EXPECT_EQ(boxes.calls()[0].text,
              "The form file " + folders.forms() + "/checklist.rtf cannot be located or is not an RTF file.");
    EXPECT_EQ(printed(), "Completed     B\n") << f.name;
    EXPECT_TRUE(w->isVisible());
    Editor::unload();
  }

  // Editing first: tmp.rtf in the private folder, replaced, opened in the notepad.
  writeForm("{\\rtf1 FORM %proj\\par}");
  const QString tmp = TempFolderPath() + "tmp.rtf";
  {
    // An older tmp.rtf is planted and closed before printing, so the last check can tell replacing
    // from appending.
    QFile old(tmp);
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("{\\rtf1 earlier}");
  }
  // Sends the report to a file and the notepad, where the rounds above showed it in the Editor.
  editBeforePrint = true;
  boxes.clear();
  w->iPrint->Click();
  EXPECT_TRUE(boxes.calls().empty());
  EXPECT_EQ(workPath, tmp);
  ASSERT_TRUE(NotepadFrm::exists());
  EXPECT_TRUE(NotepadFrm::existing()->isVisible());
  const QString text = NotepadFrm::existing()->RichTextBox1->text();
  EXPECT_TRUE(text.contains("FORM 24-17")) << text.toStdString();
  EXPECT_TRUE(text.contains("Completed     B")) << text.toStdString();
  EXPECT_FALSE(TempFolders::readAll(tmp).contains("earlier"));
}

// A note is kept in the NOTES field of the checklist's row, so there must be a stored row before
// it can be written.
TEST_F(Checklist, NotesNeedASavedChecklistAndOutliveItsCancel) {
  addCase("24-17");
  checklist* w = openChecklist();
  w->iNote->Click();
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].title, " New Checklist ");
  EXPECT_EQ(boxes.calls()[0].text, "You must first save your checklist\r\nbefore you can add notes to it.\r\n");
  EXPECT_EQ(boxes.calls()[0].icon(), vb::vbCritical);
  EXPECT_TRUE(dialogAnswer);
  EXPECT_FALSE(Postit::exists());

  mark(w, 0, &checklist::completed);
  w->iContinue->Click();
  w = openChecklist();
  mark(w, 1, &checklist::incomplete);
  // An empty note opens ready for typing; saving it writes NOTES at once.
  bool editing = false;
  // Has to be set before the click: the note is modal, so Click() returns only after this handler
  // has closed it.
  testsupport::onNextModal([&](QWidget* d) {
    auto* note = static_cast<Postit*>(d);
    editing = note->isEditing();
    EXPECT_EQ(note->Pass2->text(), "24-17");
    note->Text1->setPlainText("Deed promised by Friday");
    note->NoteOveride->Click();
  });
  w->iNote->Click();
  EXPECT_TRUE(editing);
  EXPECT_EQ(stored("24-17")[0][2].toString(), "Deed promised by Friday");
  // Cancelling the checklist keeps the note, and the statuses as they were saved.
  w->iCancel->Click();
  // C comes from the earlier save. The Incomplete mark on the second item was cancelled, or this
  // would be "CIN/".
  EXPECT_EQ(stored("24-17")[0][1].toString(), "CNN/");
  EXPECT_EQ(stored("24-17")[0][2].toString(), "Deed promised by Friday");
  EXPECT_FALSE(postitForChecklist);

  // A stored note is shown first, not edited; saving the checklist leaves it alone.
  w = openChecklist();
  // Second opening of the same note: it now appears in the label and is not in editing, as there
  // is text to show.
  QString shown;
  testsupport::onNextModal([&](QWidget* d) {
    auto* note = static_cast<Postit*>(d);
    shown = note->Label1->text();
    editing = note->isEditing();
    note->NoteCancel->Click();
  });
  w->iNote->Click();
  EXPECT_EQ(shown, "Deed promised by Friday");
  EXPECT_FALSE(editing);
  w->iContinue->Click();
  // The note is still there after the checklist was saved, so that save does not write NOTES.
  EXPECT_EQ(stored("24-17")[0][2].toString(), "Deed promised by Friday");
}

TEST_F(Checklist, AReadOnlyUserCannotWriteTheNote) {
  addCase("24-17");
  storeRow("24-17", "A~", "C/");
  checklist* w = openChecklist();
  readOnlyUser = true;
  // The writer the window registered refuses by itself, whatever calls it.
  postitForChecklist = true;
  // The handler shows the text box itself and presses save, to reach the writer even where the
  // window offers no editing. NoteCancel then ends the modal note, which a refused save leaves
  // open.
  testsupport::onNextModal([&](QWidget* d) {
    auto* note = static_cast<Postit*>(d);
    note->Text1->setVisible(true);
    note->Text1->setPlainText("sneaked in");
    note->NoteOveride->Click();
    note->NoteCancel->Click();
  });
  w->iNote->Click();
  // Null and not merely empty: the field was not written at all.
  EXPECT_TRUE(stored("24-17")[0][2].isNull());
  EXPECT_TRUE(boxes.texts().contains("Your user account can view the checklist but cannot change it."));
}

// Runs the real form in place of the small one from SetUp, so that a code misspelt in it, or not
// filled, is noticed.
TEST_F(ChecklistPrint, TheShippedFormFillsTheCaseDetails) {
  testsupport::installShippedForms({"checklist.rtf"});
  setTemplate({"Site plan", "Deed", "Survey"});
  checklist* w = openChecklist();
  mark(w, 0, &checklist::incomplete);
  mark(w, 2, &checklist::completed);
  w->iPrint->Click();
  EXPECT_TRUE(boxes.calls().empty()) << boxes.texts().join("|").toStdString();
  const QString text = printed();
  EXPECT_TRUE(text.contains("CASE CHECKLIST"));
  EXPECT_TRUE(text.contains("Case:\t24-17"));
  EXPECT_TRUE(text.contains("Project:\tPond Road"));
  EXPECT_TRUE(text.contains("November 12, 2008")) << text.toStdString();
  // A code that was not filled would still stand in the text as it is written here.
  for (const char* code : {"%proj", "%PBPROJNAME", "%PBLOCN1", "%PBAPPNAME1", "%dl", "%mh"})
    EXPECT_FALSE(text.contains(code)) << code;
  EXPECT_TRUE(text.endsWith("\nIncomplete    Site plan\nCompleted     Survey\n")) << text.toStdString();

  // On paper the item texts start in one column.
  testsupport::PdfPrinter printer(folders.path("out"));
  marginLeft = marginTop = marginRight = marginBottom = 0.8f;
  ASSERT_TRUE(cPrint::PrintRichText(Editor::existing()->RichTextBox1, 0));
  const QString pdf = printer.last();
  // Keeps a copy of the PDF to look at when the variable names a folder; the test's result does
  // not depend on it.
  if (const QString keep = qEnvironmentVariable("VEXA_SCREENSHOTS"); !keep.isEmpty())
    QFile::copy(pdf, keep + "/checklist.pdf");
  // The start values lie further apart than the 0.5 allowed below, so the check also fails when
  // neither word is found.
  double site = -1, survey = -2;
  for (const testsupport::PdfWord& word : testsupport::pdfWords(pdf)) {
    if (word.text == "Site") site = word.xMin;
    if (word.text == "Survey") survey = word.xMin;
  }
  EXPECT_NEAR(site, survey, 0.5);
  EXPECT_TRUE(testsupport::pdfText(pdf).contains("Case:")) << testsupport::pdfText(pdf).toStdString();
}

// The row disappears between opening the note and saving it. The save must report that, and must
// not bring the row back.
TEST_F(Checklist, ANoteForARowRemovedMeanwhileIsReportedAndKeptOpen) {
  addCase("24-17");
  storeRow("24-17", "A~", "C/");
  checklist* w = openChecklist();
  bool stillOpen = false;
  testsupport::onNextModal([&](QWidget* d) {
    auto* note = static_cast<Postit*>(d);
    // In a handler ASSERT_TRUE leaves just the handler; stillOpen then stays false and the check
    // below fails as well.
    ASSERT_TRUE(store->execute("DELETE FROM CHECKLIST"));
    note->Text1->setPlainText("lost?");
    note->NoteOveride->Click();
    // Read before NoteCancel: it shows that the refused save kept the note, and the text typed in
    // it, on the screen.
    stillOpen = note->isVisible();
    note->NoteCancel->Click();
  });
  w->iNote->Click();
  EXPECT_TRUE(stillOpen);
  EXPECT_TRUE(boxes.texts().contains("The note of case 24-17 was not saved:\r\nThe checklist is no longer stored."))
      << boxes.texts().join("|").toStdString();
  EXPECT_EQ(store->scalar("SELECT COUNT(*) FROM CHECKLIST").toInt(), 0);
}

// Two workstations save one case's checklist: the later save never overwrites the earlier.
TEST_F(Checklist, AListOrNoteSavedMeanwhileOnAnotherWorkstationIsNotOverwritten) {
  const QString refused = "The checklist of case 24-17 was not saved:\r\n" + db::kChangedElsewhere +
                          "\r\nClose the checklist with Cancel and open it again to see what was saved.";
  // The two ways to collide: another list changed the row that this window loaded, or added one
  // where this window had found none.
  struct Case {
    const char* name;
    bool storedBefore;  // a list was stored when the window opened
  } cases[] = {{"a stored list", true}, {"a first list", false}};
  addCase("24-17");
  // A second connection to the same file plays the other workstation.
  auto other = db::Connection::open(folders.data() + "/checklist.mdb");
  ASSERT_TRUE(other);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(store->execute("DELETE FROM CHECKLIST"));
    if (c.storedBefore) storeRow("24-17", "A~B~C~", "NNN/");
    checklist* w = openChecklist();
    mark(w, 0, &checklist::completed);
    // No WHERE is needed, as the table was emptied above and holds this one row.
    if (c.storedBefore) ASSERT_TRUE(other->execute("UPDATE CHECKLIST SET STATUS = 'IIN/'"));
    else
      ASSERT_TRUE(other->execute("INSERT INTO CHECKLIST (\"CASE\", ITEM, STATUS) VALUES ('24-17', 'A~B~C~', 'IIN/')"));
    // Tried twice because a refused save must not take over the other version as its own; the
    // second attempt would then overwrite it.
    for (int attempt = 1; attempt <= 2; ++attempt) {
      boxes.clear();
      w->iContinue->Click();
      EXPECT_EQ(boxes.texts(), QStringList{refused}) << attempt;
      // A save that went through closed the window, and gone() has destroyed it.
      ASSERT_FALSE(gone());
      // The user's mark is still on the screen, while the database keeps the other workstation's
      // "IIN/".
      EXPECT_EQ(rows(w).front().word, "Completed");
      ASSERT_EQ(stored("24-17").size(), 1u);
      EXPECT_EQ(stored("24-17")[0][1].toString(), "IIN/");
    }
    w->iCancel->Click();
    EXPECT_TRUE(gone());
    // Opened again it shows what was saved, and a change of that is stored.
    w = openChecklist();
    EXPECT_EQ(rows(w).front().word, "Incomplete");
    mark(w, 2, &checklist::completed);
    boxes.clear();
    w->iContinue->Click();
    EXPECT_TRUE(boxes.calls().empty()) << boxes.texts().join("|").toStdString();
    EXPECT_TRUE(gone());
    EXPECT_EQ(stored("24-17")[0][1].toString(), "IIC/");
  }

  // The note: written only over the note the pop-up showed (none here).
  checklist* w = openChecklist();
  bool stillOpen = false;
  testsupport::onNextModal([&](QWidget* d) {
    auto* note = static_cast<Postit*>(d);
    // Written while the pop-up is open, after it had read an empty note; saving "mine" would
    // destroy this text.
    ASSERT_TRUE(other->execute("UPDATE CHECKLIST SET NOTES = 'theirs'"));
    note->Text1->setPlainText("mine");
    note->NoteOveride->Click();
    stillOpen = note->isVisible();
    note->NoteCancel->Click();
  });
  boxes.clear();
  w->iNote->Click();
  EXPECT_TRUE(stillOpen);
  // The same explanation as for the list: mid() cuts off the first line about the checklist, and
  // the one about the note takes its place.
  EXPECT_TRUE(boxes.texts().contains("The note of case 24-17 was not saved:\r\n" +
                                     refused.mid(QString("The checklist of case 24-17 was not saved:\r\n").size())))
      << boxes.texts().join("|").toStdString();
  EXPECT_EQ(stored("24-17")[0][2].toString(), "theirs");
}
