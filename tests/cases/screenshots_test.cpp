// Pictures of the case window's pages, its list and its empty state (VEXA_SCREENSHOTS).
#include "casefixture.h"
#include "dialogs/dupe.h"

#include <QTabWidget>

using namespace casetest;

TEST_F(CaseFixture, PicturesOfTheCaseWindow) {
  ZPermits* w = open();
  testsupport::screenshot(w, "case-empty");
  ZPermits::unload();
  addCase("24-1", {{"PBPROJNAME", "Garage on Elm Street"}, {"PBAPPNAME1", "Ann Miller"}, {"PBSTATUS", "P"},
                   {"PBFILEDATE", "2024-03-05"}, {"SEC", "12"}, {"SUD", "3"}, {"BLK", "1"}, {"LOT", "4"},
                   {"PBPROJDESC", "A detached two-car garage."}, {"PBFW", "1"}, {"PBSIGNLIGHTED", 1}});
  addCase("24-2", {{"PBPROJNAME", "Deck"}, {"PBSTATUS", "A"}});
  rpsImported = true;  // with the tax roll's button and menu entry
  w = open();
  for (int page = 0; page < 3; ++page) {
    w->SSTab1->setCurrentIndex(page);
    testsupport::screenshot(w, QString("case-page%1").arg(page));
  }
  EXPECT_EQ(w->SSTab1->tabText(0), "Case");
  EXPECT_EQ(w->SSTab1->tabText(1), "Project");
  EXPECT_EQ(w->SSTab1->tabText(2), "Structure");
  EXPECT_EQ(w->windowTitle(), " Projects");
  // The left pane's record buttons at their places.
  const std::pair<const char*, int> pane[] = {{"iMeetings", 1350}, {"ifees", 2325},    {"iReview", 2895},
                                              {"iBonds", 3465},    {"iActions", 4035}, {"iMaps", 4605},
                                              {"iWetlands", 5175}, {"iIssues", 5745},  {"iSEQRA", 6315},
                                              {"iAdjacents", 6885}, {"iParcel", 8670}};
  testsupport::TempFolders::writeLines(folders.program() + "/GIS.txt",
                                       {"2,<select GIS provider>", "County GIS", "https://gis.example.org/", "State", "https://state.example.org/"});
  w->SSTab1->setCurrentIndex(0);
  w->LoadGISLinks();
  testsupport::screenshot(w, "case-pane-gis");
  for (const auto& [name, top] : pane) {
    auto* b = w->findChild<TulnXPButton*>(name);
    EXPECT_NEAR(b->Top(), top, 15) << name;
    EXPECT_NEAR(b->Left(), 75, 15) << name;
  }

  // The find state with a value typed, and the found cases with Reset.
  w->ILocate_Click();
  RecordForm::setControlText(w->box(69), "Garage");
  testsupport::screenshot(w, "case-find");
  testsupport::expectLaidOut(w, "case-find");
  w->ILocate_Click();
  EXPECT_EQ(w->recordCount, 1);
  testsupport::screenshot(w, "case-found");
  rpsImported = false;
}

namespace casetest {
TEST_F(CaseFixture, PictureOfTheDuplicateNumberDialog) {
  testsupport::onNextModalOf("dupe", [](QWidget* d) {
    testsupport::screenshot(d, "dupe");
    d->close();
  });
  EXPECT_TRUE(dupe::ask());
}
}  // namespace casetest
