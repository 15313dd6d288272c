// The parcel windows as a person sees them: nothing cut off or on top of something
// else. With VEXA_SCREENSHOTS naming a folder, each is also saved there as a PNG.
#include "parcelfixture.h"

#include "parcels/Postit.h"
#include "parcels/SBLEdit.h"
#include "parcels/Scan.h"
#include "parcels/addrinfo.h"
#include "parcels/sblfrm.h"
#include "parcels/sblinfo.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>

using parceltest::Parcel;

namespace {

// Fixture for the pictures: parcels() fills the table, and shoot() puts a window on screen, checks
// its layout and hands it to the screenshot helper under the same name.
class Screenshots : public parceltest::ParcelFixture {
 protected:
  void shoot(QWidget* w, const QString& name) {
    w->show();
    // Qt lays out and paints through events, so they run for a while before positions are checked.
    testsupport::processEvents(50);
    testsupport::expectLaidOut(w, name);
    testsupport::screenshot(w, name);
  }
  // Forty parcels with mixed flags. The remainder of i by 7 picks the flag: 2 other, 3 failed 1, 4
  // failed 2, 5 violation, 0, 1 and 6 none. For i = 12 the key is 11-0-0-3-32-0-0-0.
  void parcels() {
    const char* owners[] = {"SMITH PAT", "O'BRIEN KELLY", nullptr, "TOWN OF ESOPUS", "JONES LEE", "MILLER DANA"};
    for (int i = 0; i < 40; ++i) {
      Parcel p(QString("%1-0-0-%2-%3-0-0-0").arg(10 + i / 10).arg(1 + i % 5).arg(20 + i),
               owners[i % 6] ? owners[i % 6] : QString(), QString("%1 MAIN ST").arg(100 + i), QString("08-%1").arg(i));
      // Replaces the parcel at i = 1 by one whose key and owner the test looks up later. It stays
      // unflagged, since the flags are set afterwards and 1 picks none.
      if (i == 1) p = Parcel("12-3-0-1-23-4-0-0", "BROWN CHRIS", "12 OAK ST", "08-77");
      p.other = int(i % 7 == 2);
      p.failed = i % 7 == 3 ? 1 : i % 7 == 4 ? 2 : 0;
      p.viol = int(i % 7 == 5);
      if (i % 7 >= 2 && i % 7 <= 5) p.notes = "Open complaint about drainage onto the neighbouring lot.";
      p.historical = "*08-12*07-3";
      add(p);
    }
  }
};

TEST_F(Screenshots, ParcelWindows) {
  parcels();
  sblfrm* w = sblfrm::instance();
  shoot(w, "sblfrm");
  w->iLook_Click();
  w->findChild<QLineEdit*>("Text1(2)")->setText("12");
  w->Text2->setText("brown");
  shoot(w, "sblfrm_quicklocate");
  w->ICancel_Click();
  // Set before Ctrl+U is sent, because the list ignores that key for anyone but an administrator.
  isAdmin = true;
  QKeyEvent ctrlU(QEvent::KeyPress, Qt::Key_U, Qt::ControlModifier);
  QApplication::sendEvent(w->ListView1, &ctrlU);
  shoot(w, "sblfrm_admin");

  Postit* note = Postit::instance();
  note->Label1->setText("Open complaint about drainage onto the neighbouring lot.\nInspector to visit 11/20.");
  shoot(note, "postit");
  note->noteEdit_Click();
  shoot(note, "postit_editing");
  Postit::unload();

  SBLEdit* e = SBLEdit::instance();
  e->Text11->setText("12-3-0-1-23-4-0-0");
  shoot(e, "sbledit18");
  SBLEdit::unload();
  useLayout(13);
  // Added again after the layout switch, so that the dialog finds the same key in this layout too.
  parcels();
  e = SBLEdit::instance();
  e->Text11->setText("12-3-0-1-23-4-0-0");
  shoot(e, "sbledit13");
  SBLEdit::unload();

  addrinfo* box = addrinfo::instance();
  box->Text1->setText("12.3-1-23.4");
  box->Text2->setText("BROWN CHRIS");
  box->Text3->setText("12 OAK ST");
  // Gives the permits 08-77 and 07-3 on two lines, then the notes twice, because the flag count is
  // not zero.
  box->Text4->setPlainText(addrinfo::otherInfoText("*08-77*07-3", "Open complaint about drainage.", 1));
  shoot(box, "addrinfo");
  addrinfo::unload();

  sblinfo* h = sblinfo::instance();
  h->Label1->setText("*08-77*07-3");
  h->Text1->setPlainText("*08-77*07-3");
  shoot(h, "sblinfo");
  sblinfo::unload();

  Scan* s = Scan::instance();
  s->findChild<QLineEdit*>("Text1(2)")->setText("12.3");
  s->findChild<QLineEdit*>("Text1(3)")->setText("1");
  s->findChild<QLineEdit*>("Text1(4)")->setText("23");
  s->Text2->setText("BROWN CHRIS");
  s->Text4->setText("12 OAK ST");
  shoot(s, "scan");
  Scan::unload();
  sblfrm::unload();
}

}  // namespace
