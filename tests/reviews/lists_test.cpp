// The forms lists of the review windows and the GIS providers of the wetland window.
#include "reviewfixture.h"

#include <QFile>

using namespace reviewtest;

namespace {
QStringList items(QComboBox* box) {
  QStringList names;
  for (int i = 0; i < box->count(); ++i) names << box->itemText(i);
  return names;
}
}  // namespace

class ReviewLists : public ReviewFixture {};

// Each case writes sforms.txt, opens the SEQRA window, compares the drop-down with the expected
// names and clicks one row. The file starts with a count line, followed by pairs of a shown name
// and a file in the forms folder.
TEST_F(ReviewLists, FormsListFiles) {
  const QString forms = formsFolder;
  QDir().mkpath(forms);
  defaultBrowserExe = "/bin/sh";  // a browser is found; the desktop hook records what opens
  for (const char* f : {"a.pdf", "b.pdf", "x.pdf"}) testsupport::TempFolders::writeLines(forms + "/" + f, {"%PDF"});
  // Builds 51 lines: the count and 25 pairs that share a.pdf. The case expects the list to stop at
  // 20 names although the count and the pairs agree on 25.
  QStringList many = {"25"};
  for (int i = 1; i <= 25; ++i) many << QString("Form %1").arg(i) << "a.pdf";
  const struct {
    const char* what;
    QStringList lines;  // empty: no file
    QStringList names;
    const char* text;
    int pick;        // -1: none
    QString opened;  // "" nothing
    // Only the case with a path leaving the folder sets this; the other rows leave it out and
    // expect no message box.
    bool refused = false;
  } cases[] = {
      {"two entries",
       {"2", " Blank EAF", "a.pdf", "Notice", "b.pdf"},
       {" Blank EAF", "Notice"},
       "<Select>",
       1,
       "b.pdf"},
      {"count not a number", {"abc", "A", "a.pdf"}, {}, "<Select>", -1, ""},
      {"count beyond the pairs", {"5", "A", "a.pdf", "B", "b.pdf"}, {"A", "B"}, "<Select>", 0, "a.pdf"},
      {"25 entries list 20", many, QStringList(), "<Select>", 19, "a.pdf"},
      {"missing file", {}, {}, "<None>", -1, ""},
      {"a name leaving the folder", {"1", "Up", "../x.pdf"}, {"Up"}, "<Select>", 0, "", true},
      {"a thousand promised", {"1000", "A", "a.pdf"}, {"A"}, "<Select>", 0, "a.pdf"},
      {"an empty file", {""}, {}, "<Select>", 0, ""},
      {"a binary file", {QString::fromLatin1(QByteArray("2\0\1", 3)), "A", "a.pdf"}, {}, "<None>", 0, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The file of the previous case has to go first, because a case with no lines writes nothing
    // and must find no file at all.
    QFile::remove(forms + "/sforms.txt");
    if (!c.lines.isEmpty()) testsupport::TempFolders::writeLines(forms + "/sforms.txt", c.lines);
    ReviewForm* w = openReview(ReviewKind::Seqra);
    QStringList names = c.names;
    // The table leaves the names of this case empty and they are built here, Form 1 to Form 20.
    if (QString(c.what) == "25 entries list 20")
      for (int i = 1; i <= 20; ++i) names << QString("Form %1").arg(i);
    EXPECT_EQ(items(w->Combo1), names);
    EXPECT_EQ(w->Combo1->currentText(), c.text);
    // Both records are emptied after the window has opened, so the checks below count only what
    // the click causes.
    opens.clear();
    boxes.clear();
    // The pick is a zero-based row, so 19 is the twentieth and last listed form. Rows are also
    // clicked in cases whose list is empty, where nothing may open and no message may appear.
    if (c.pick >= 0) w->Combo1_Click(c.pick);
    EXPECT_EQ(opens, c.opened.isEmpty() ? QStringList()
                                        : QStringList({QUrl::fromLocalFile(forms + "/" + c.opened).toString()}));
    EXPECT_EQ(boxes.calls().size(), c.refused ? 1u : 0u) << boxes.texts().join("|").toStdString();
    // Unloading ends this window, so the next case opens a new one against its own file.
    SEQRAfrm::unload();
  }
  // The wetland window reads the same file as the SEQRA window.
  testsupport::TempFolders::writeLines(forms + "/sforms.txt", {"1", "Shared", "a.pdf"});
  EXPECT_EQ(items(openReview(ReviewKind::Wetlands)->Combo1), QStringList({"Shared"}));
  testsupport::TempFolders::writeLines(forms + "/aforms.txt", {"1", "Referral", "b.pdf"});
  EXPECT_EQ(items(openReview(ReviewKind::Agency)->Combo1), QStringList({"Referral"}));
  // The array is shared by the windows and counts from 1. The wetland list put a.pdf in this slot
  // and the agency window, opened after it, replaced it with b.pdf.
  EXPECT_EQ(formsListFiles[1], "b.pdf") << "the window activated last owns the list";
  // A program named by the list is not started.
  testsupport::TempFolders::writeLines(forms + "/run.sh", {"#!/bin/sh"});
  // The execute permission is what makes this file count as a program; the script is otherwise an
  // ordinary file inside the forms folder.
  QFile(forms + "/run.sh").setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  testsupport::TempFolders::writeLines(forms + "/aforms.txt", {"1", "Run", "run.sh"});
  // Activating the open window again makes it read the rewritten aforms.txt, so row 0 now stands
  // for run.sh.
  Agencyfrm::existing()->Form_Activate();
  opens.clear();
  boxes.clear();
  Agencyfrm::existing()->Combo1_Click(0);
  EXPECT_TRUE(opens.isEmpty());
  EXPECT_EQ(boxes.calls().size(), 1u);
}

// The provider list is a count line with an optional prompt, then pairs of name and link. One
// window stays open throughout and LoadGISLinks is called again after each rewrite, so a load must
// replace the names, links and prompt of the one before.
TEST_F(ReviewLists, GisProvidersOfTheWetlandWindow) {
  const QString file = folders.program() + "/GIS.txt";
  // 150 complete pairs, more than the box takes; the check further down expects 100 rows.
  QStringList many = {"150,P"};
  for (int i = 1; i <= 150; ++i) many << QString("N%1").arg(i) << QString("https://l%1/").arg(i);
  const struct {
    const char* what;
    QStringList lines;
    QString prompt;
    QStringList names;
    QStringList links;
  } cases[] = {
      {"prompt after the comma",
       {"2,Choose a map site", "County", "https://county/", "State", "https://state/"},
       "Choose a map site",
       {"County", "State"},
       {"https://county/", "https://state/"}},
      {"prompt on line 2",
       {"2", "Pick", "County", "https://county/", "State", "https://state/"},
       "Pick",
       {"County", "State"},
       {"https://county/", "https://state/"}},
      {"blank first name", {"2,P", " ", "https://one/", "Second", "https://two/"}, "P", {"Second"}, {"https://two/"}},
      {"leading blanks kept", {"1,P", "  Town GIS", "https://town/"}, "P", {"  Town GIS"}, {"https://town/"}},
  };
  ReviewForm* w = openReview(ReviewKind::Wetlands);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TempFolders::writeLines(file, c.lines);
    w->LoadGISLinks();
    EXPECT_EQ(items(w->Combo9), c.names);
    EXPECT_EQ(w->Combo9->currentText(), c.prompt);
    opens.clear();
    for (int i = 0; i < c.names.size(); ++i) w->Combo9_Click(i);
    EXPECT_EQ(opens, c.links);
  }
  testsupport::TempFolders::writeLines(file, many);
  w->LoadGISLinks();
  EXPECT_EQ(w->Combo9->count(), 100);
  // Cutting the list at 100 gives no message. The boxes are not cleared anywhere in this test, so
  // this also covers the cases above, and the single box expected at the end can only come from
  // the refused link.
  EXPECT_TRUE(boxes.calls().empty());
  // A file link to a program is refused with a message.
  testsupport::TempFolders::writeLines(folders.program() + "/run.sh", {"#!/bin/sh"});
  QFile(folders.program() + "/run.sh").setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  // The script's path is turned into a file URL, so it reaches the click handler as a link like
  // the web addresses do.
  testsupport::TempFolders::writeLines(file,
                                       {"1,P", "Evil", QUrl::fromLocalFile(folders.program() + "/run.sh").toString()});
  w->LoadGISLinks();
  opens.clear();
  w->Combo9_Click(0);
  EXPECT_TRUE(opens.isEmpty());
  EXPECT_EQ(boxes.calls().size(), 1u);
}
