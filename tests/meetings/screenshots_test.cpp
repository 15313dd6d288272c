// Pictures of the three windows and the minutes search (VEXA_SCREENSHOTS), and the
// places and captions a clerk sees.
#include "fixture.h"

#include "dialogs/dialogkit.h"
#include "documents/RichTextBox.h"

#include <QMenu>
#include <QMenuBar>

using namespace mtgtest;
using dialogkit::px;

// Drives the meetings, actions, issues and minutes search windows through one long test, taking
// named pictures on the way and comparing captions, tips, menus and layout with fixed text. The
// steps share one database and build on each other: records are entered through the forms first,
// and the search at the end reads minutes written straight into the meeting table. Each window is
// filled before its picture is taken, so moving a step changes what the later pictures and checks
// see.
class Pictures : public Board {};

TEST_F(Pictures, TheWindowsInTheirStates) {
  meetingsfrm* m = open<meetingsfrm>();
  testsupport::screenshot(m, "meetings-empty");
  EXPECT_EQ(m->windowTitle(), "Meeting Management");
  EXPECT_EQ(m->centralWidget()->size(), QSize(px(11085), px(7770)));
  fillNew(m, "Site plan review", QDate(2024, 3, 15), QTime(19, 0));
  m->Text3->setText("Town Hall, Room 2");
  testsupport::screenshot(m, "meetings-add");
  click(m->IAdd);
  fillNew(m, "Variance hearing", QDate(2024, 4, 2), QTime(19, 30));
  click(m->IAdd);
  testsupport::screenshot(m, "meetings-browse");
  testsupport::expectLaidOut(m, "meetings");
  // The menu, caption and tip checks on this window come after this command, so they read it in
  // the state the command leaves.
  m->delr->trigger();
  testsupport::screenshot(m, "meetings-void");
  QStringList fileMenu, help;
  // Hidden actions are skipped and separators become "-", so the comparison fixes the order and
  // grouping of the visible entries. The help loop below has no such filter: a hidden entry there
  // would still be listed.
  for (QAction* a : m->File->actions())
    if (a->isVisible()) fileMenu << (a->isSeparator() ? "-" : a->text());
  for (QAction* a : m->help->actions()) help << (a->isSeparator() ? "-" : a->text());
  EXPECT_EQ(fileMenu, QStringList({"Void Record", "Search Minutes..", "-", "&Print..", "-", "&Exit Meetings"}));
  EXPECT_EQ(help, QStringList({"Help..", "Contact Vantry..", "-", "&About.."}));
  EXPECT_EQ(m->mexit->Caption(), " Exit Meetings");
  using T = testsupport::ControlText;
  // The record commands' captions and tips, the same in the three windows but for Print.
  const QList<T> standard = {{"INew", T::Caption, "&New"},
                             {"INew", T::Tip, " Add a New Record to the Database"},
                             {"IAdd", T::Tip, " Add the current screen to the database "},
                             {"IEdit", T::Tip, " Edit the current record "},
                             {"ISave", T::Tip, " Save Changes to this record "},
                             {"ICancel", T::Tip, " Cancel "},
                             {"IMoveFirst", T::Tip, " Move to the first record "},
                             {"IMoveLast", T::Tip, " Move to the last record "},
                             {"recinfod", T::Tip, " Record Info "},
                             {"iReset", T::Tip, " Reread the entire database"},
                             {"iDelete", T::Caption, "Delete"},
                             {"printreceipt", T::Caption, "Print Receipt"}};
  // Adding lists builds a new one, so the shared entries stay unchanged for the other two windows.
  testsupport::expectTexts(m, standard + QList<T>{{"iPrint", T::Tip, " Print Current Record "},
                                                  {"IDoc", T::Tip, " Documents Associated with this Record "}});
  EXPECT_EQ(testsupport::menuEntries(m->medit),
            QStringList({"Add to Library", "-", "Next Library File", "Previous File"}));

  actionfrm* a = open<actionfrm>();
  fillNew(a, "Approve site plan", QDate(2031, 3, 5), QTime(21, 30));
  a->Combo1->setEditText("Approved");
  click(a->IAdd);
  testsupport::screenshot(a, "actions-browse");
  testsupport::expectLaidOut(a, "actions");
  // Visibility is asked relative to the window, so the answer does not depend on the window itself
  // being on screen.
  EXPECT_FALSE(a->IDoc->isVisibleTo(a));
  EXPECT_FALSE(a->iLook->isVisibleTo(a));
  EXPECT_FALSE(a->Text4->isVisibleTo(a));
  EXPECT_FALSE(a->sminutes->isVisible());
  EXPECT_EQ(a->Quit->text(), "&Exit Actions");
  EXPECT_EQ(a->mexit->Caption(), " Exit Actions ");
  EXPECT_EQ(testsupport::menuEntries(a->File), QStringList({"Void Record", "-", "&Print..", "-", "&Exit Actions"}));
  testsupport::expectTexts(a, standard + QList<T>{{"iPrint", T::Tip, " Print "}});

  issuesfrm* i = open<issuesfrm>();
  // The add button is not clicked here, so the picture shows the entry still being typed.
  fillNew(i, "Drainage", QDate(2031, 3, 5));
  testsupport::screenshot(i, "issues-add");
  testsupport::expectLaidOut(i, "issues");
  EXPECT_EQ(i->Text7->height(), px(1995));
  // The casts give the braced list a single element type; pointers to different widget classes
  // would not let the loop deduce one.
  for (QWidget* hidden :
       {static_cast<QWidget*>(i->Text3), static_cast<QWidget*>(i->Text5), static_cast<QWidget*>(i->DTPicker1)})
    EXPECT_FALSE(hidden->isVisibleTo(i));
  // Sections count from zero, so 2 is the third column.
  EXPECT_EQ(i->listModel->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), " Issues ");
  EXPECT_EQ(i->mexit->Caption(), " Exit Issues ");
  EXPECT_EQ(testsupport::menuEntries(i->File), QStringList({"Void Record", "-", "&Print..", "-", "&Exit Issues"}));
  testsupport::expectTexts(i, standard + QList<T>{{"iPrint", T::Tip, " Print Current Permit "}});

  // With no WHERE clause every meeting gets these minutes. The RTF escape \'e7 stands for ç, so
  // the stored memo does not contain the word as it is read.
  file("meeting.mdb")->execute("UPDATE MEETING SET MINUTES = ?", {"{\\rtf1 The fa\\'e7ade of the new building}"});
  scanmin* s = scanmin::instance();
  s->show();
  s->Text1->setText("FAÇADE");
  s->FindButton_Click();
  testsupport::screenshot(s, "search-hit");
  testsupport::expectLaidOut(s, "search");
  EXPECT_EQ(s->windowTitle(), " Search Minutes");
  // The selection keeps the case of the minutes: "FAÇADE" was typed, "façade" is selected.
  EXPECT_EQ(s->RichTextBox1->selText(), "façade");
}
