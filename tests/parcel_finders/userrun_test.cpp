// The coordinate lookup and the finders driven as a user drives them: keys typed,
// buttons clicked, a row double-clicked. With VEXA_SCREENSHOTS set to a folder, each
// window is saved there as a PNG along the way.
#include "controls/TulnXPButton.h"
#include "fixture.h"
#include "parcels/adloc.h"
#include "parcels/ccalc.h"
#include "parcels/mdb.h"
#include "parcels/rps.h"
#include "parcels/rpsloc.h"
#include "parcels/sblloc.h"
#include "common/services.h"
#include "common/mainfrm.h"
#include "parcels/webmap.h"
#include "support/support.h"

#include <QDir>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// Pending events are handled before the capture, so the picture shows the window after its latest
// layout and text changes, not before them.
void shot(QWidget* w, const char* name) {
  testsupport::processEvents(50);
  testsupport::screenshot(w, QString::fromLatin1(name));
}

void click(QWidget* w) {
  QTest::mouseClick(w, Qt::LeftButton);
  testsupport::processEvents();
}

// Clicks in column 1 but compares with column 0, which holds the key. A failed assertion here
// leaves only this helper; the calling test goes on.
void doubleClickRow(ParcelFinder* f, int row) {
  testsupport::processEvents(20);  // let the list lay its rows out
  const QRect cell = f->ListView1->visualRect(f->ListView1->model()->index(row, 1));
  ASSERT_TRUE(cell.isValid());
  // The single click comes first so that the selection can be checked while the finder is still
  // waiting. After the double click the finder is not touched here again.
  QTest::mouseClick(f->ListView1->viewport(), Qt::LeftButton, {}, cell.center());
  EXPECT_EQ(f->selectedKey, f->cellText(row, 0));
  QTest::mouseDClick(f->ListView1->viewport(), Qt::LeftButton, {}, cell.center());
  testsupport::processEvents();
}

TEST(UserRun, ConvertAPositionAndOpenTheMap) {
  testsupport::TempFolders folders(false);
  testsupport::TempFolders::writeLines(folders.program() + "/webmap.txt", {"https://maps.example.org/town/"});
  testsupport::MsgBoxScript boxes;
  QList<QUrl> opened;
  setDesktopOpenHook([&opened](const QUrl& url) {
    opened << url;
    return true;
  });

  // Registered before showCoordinateLookup, because the dialog is modal: the typing and clicking
  // have to happen while that call is still running.
  testsupport::onNextModal([](QWidget* w) {
    auto* d = qobject_cast<ccalc*>(w);
    ASSERT_TRUE(d);
    const std::pair<QLineEdit*, const char*> typed[] = {{d->Text1, "40"},  {d->Text2, "30"}, {d->Text3, "36"},
                                                        {d->Text4, "-73"}, {d->Text5, "59"}, {d->Text6, "8.4"}};
    for (auto [box, text] : typed) QTest::keyClicks(box, text);
    click(d->Command1);
    // Degrees, minutes and seconds become one decimal: 40 + 30/60 + 36/3600 = 40.51. The minus
    // sign of the degrees covers the whole value, so -73, 59 and 8.4 give -(73 + 0.983333 +
    // 0.002333) = -73.985667 rather than a value nearer to -72.
    EXPECT_EQ(d->Text7->text(), "40.51");
    EXPECT_EQ(d->Text8->text(), "-73.985667");
    shot(d, "ccalc");
    click(d->Command3);
  });
  showCoordinateLookup();
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0].toString(), "https://maps.example.org/town/gps.htm?txtLat=40.51&txtLong=-73.985667&txtZoom=17");
  EXPECT_TRUE(boxes.calls().empty());
  // The hook holds a reference to the local list, so it is taken out before that list goes away.
  setDesktopOpenHook({});
}

TEST(UserRun, SearchByLocationAndByKeyAndPick) {
  testsupport::TempFolders folders;
  testsupport::MsgBoxScript boxes;
  parcelDbPath = folders.data() + "/sbl.mdb";
  auto sbl = db::Connection::open(parcelDbPath);
  ASSERT_TRUE(sbl);
  finderstest::seedParcels(*sbl);
  auto roll = db::Connection::open(folders.data() + "/rps.mdb");
  // This roll row has the key of the parcel picked in the first search, and its RADDR1 is the
  // mailing address expected in the case window afterwards.
  ASSERT_TRUE(roll->execute("INSERT INTO RPS (RSBLF, RSSBL, RASSOC, RCONTACT, RLOCN1, RADDR1) VALUES (?,?,?,?,?,?)",
                            {"12-0-0-1-23-0-0-0", "12-1-23", "SMITH JOHN", "JOHN SMITH", "14 OAK ST", "PO BOX 5"}));
  finderstest::FakeCaller caseWindow("ZPermits", {"Text1(12)", "Text1(13)", "Text1(7)"});
  activeFormCode = kCaseWindow;

  adloc* a = adloc::instance();
  a->show();
  QTest::keyClicks(a->Text1, "o");
  shot(a, "adloc_collapsed");
  QTest::keyClick(a->Text1, Qt::Key_Return);  // Search is the default button
  testsupport::processEvents();
  EXPECT_EQ(a->Label5->text(), " 5");
  shot(a, "adloc");
  doubleClickRow(a, 1);  // 12-0-0-1-23-0-0-0
  // Parts of the key that are 0 come out as empty boxes, so 12-0-0-1-23-0-0-0 fills only section,
  // block and lot.
  EXPECT_EQ(caseWindow.keyBoxes(), QStringList({"12", "1", "23", "", ""}));
  EXPECT_EQ(caseWindow.texts(), QStringList({"SMITH JOHN", "PO BOX 5", "14 OAK ST"}));
  mdb::unload();

  sblloc* k = sblloc::instance();
  k->show();
  QTest::keyClicks(k->keyBox(2), "12.3");
  shot(k, "sblloc_collapsed");
  click(k->iLook);
  EXPECT_EQ(k->rowCount(), 1);
  shot(k, "sblloc");
  doubleClickRow(k, 0);
  EXPECT_EQ(caseWindow.keyBoxes(), QStringList({"12.3", "1", "2", "4", ""}));
  // The middle box held PO BOX 5 after the first pick and is empty now, so a pick also clears what
  // the new parcel has no value for.
  EXPECT_EQ(caseWindow.texts(), QStringList({"O'BRIEN MARY", "", "9 O'BRIEN LN"}));
  mdb::unload();

  rpsloc* r = rpsloc::instance();
  r->show();
  // Typed in lower case against an owner stored in capitals, so the one hit also shows that the
  // search ignores case.
  QTest::keyClicks(r->Text2, "smith");
  click(r->iLook);
  EXPECT_EQ(r->rowCount(), 1);
  shot(r, "rpsloc");
  const QPointer<rpsloc> locator = r;  // Cancel closes the window, which deletes it
  click(r->ICancel);
  // A QPointer turns null when its object is destroyed. Either state is accepted, since the
  // deletion may come later than the hiding.
  EXPECT_TRUE(locator.isNull() || !locator->isVisible());
  EXPECT_TRUE(boxes.calls().empty());
  rps::unload();
}

}  // namespace
