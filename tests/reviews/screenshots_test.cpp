// Pictures of the four review windows in browse, add and empty states and with the VOID
// band (VEXA_SCREENSHOTS), and their layout at a glance.
#include "reviewfixture.h"

using namespace reviewtest;

class ReviewPictures : public ReviewFixture {};

TEST_F(ReviewPictures, FourWindowsInTheirStates) {
  const char* names[] = {"seqra", "agency", "maps", "wetland"};
  // The wetland window's GIS list is filled from this file, so it is written before a window
  // opens.
  testsupport::TempFolders::writeLines(folders.program() + "/GIS.txt",
                                       {"1,<select GIS provider>", "County GIS", "https://gis/"});
  for (const Table& t : kTables) {
    // Indexed by the numeric value of the kind, so names follows the order of ReviewKind.
    const QString name = names[int(t.kind)];
    ReviewForm* w = openReview(t.kind);
    testsupport::expectLaidOut(w, name + "-empty");
    testsupport::screenshot(w, name + "-empty");
    click(w->INew);
    w->Text2->setText("Long Environmental Assessment Form Part 1");
    w->Text8->setText("625 Broadway, Albany NY 12233");
    testsupport::screenshot(w, name + "-add");
    click(w->IAdd);
    // A second record gives the list more than one line in the later pictures.
    click(w->INew);
    w->Text2->setText("Second");
    click(w->IAdd);
    // Voids the current record for the VOID pictures; the second trigger below takes the void back
    // before the browse picture.
    w->delr->trigger();
    if (t.kind == ReviewKind::Wetlands) w->LoadGISLinks();
    testsupport::expectLaidOut(w, name + "-void");
    testsupport::screenshot(w, name + "-void");
    w->delr->trigger();
    testsupport::screenshot(w, name + "-browse");
    w->close();
  }
  // Adding and voiding must have raised no message box in the four windows.
  EXPECT_TRUE(boxes.calls().empty()) << boxes.texts().join("|").toStdString();
}
