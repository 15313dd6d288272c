// Both windows laid out as a clerk sees them: empty, with rows and while adding
// (VEXA_SCREENSHOTS=<folder> keeps the pictures).
#include "feesfixture.h"

using namespace feestest;

// Case 24-17 has rows for both windows and 24-18 has none, so one run can show the filled, adding
// and empty layouts.
TEST_F(FeesFixture, BothWindowsAreLaidOut) {
  addCase("24-17", {{"PBPROJNAME", "Mill Pond Subdivision"}});
  addCase("24-18");
  addFee("24-17", {{"PBFPAYDESC", "Application fee"},
                   {"PBFAMOUNT", 1250.0},
                   {"PBFPAID", 250.0},
                   {"PBFBALDUE", 1000.0},
                   {"PBFPAIDDATE", "2024-03-02"},
                   {"PBFPAYMETHOD", "Check"}});
  addFee(
      "24-17",
      {{"PBFPAYDESC", "Review fee"}, {"PBFAMOUNT", 300.0}, {"PBFPAID", 0.0}, {"PBFBALDUE", 300.0}, {"PBFSTATUS", "V"}});
  addBond("24-17",
          {{"BPAYDESC", "Performance bond"}, {"BAMOUNT", 25000.0}, {"BPAID", 0.0}, {"BPAYMETHOD", "Received"}});
  ZPermits* cw = open();
  for (const char* name : {"fees", "bonds"}) {
    // The cast gives both branches the common base type, which lets one loop body drive either
    // window.
    FeeBondForm* w = QString(name) == "fees" ? static_cast<FeeBondForm*>(openFees()) : openBonds();
    // Pending events run first, so the layout has settled before it is measured.
    testsupport::processEvents();
    testsupport::expectLaidOut(w, QString(name) + "_rows");
    testsupport::screenshot(w, QString(name) + "_rows");
    w->IMoveLast_Click();
    testsupport::screenshot(w, QString(name) + "_last");
    w->INew_Click();
    testsupport::expectLaidOut(w, QString(name) + "_add");
    testsupport::screenshot(w, QString(name) + "_add");
    // Cancelling returns the window to browsing; a window still in Add would not follow the case
    // window to 24-18 below.
    w->ICancel_Click();
  }
  cw->Form_Activate();
  cw->IMoveNext_Click();
  // The windows opened in the loop are still there, and each one picks up the new case in its own
  // Form_Activate.
  for (FeeBondForm* w :
       {static_cast<FeeBondForm*>(feesfrm::existing()), static_cast<FeeBondForm*>(bondsfrm::existing())}) {
    w->Form_Activate();
    EXPECT_EQ(w->Label40->text(), "empty database");
    for (int i = 1; i <= 9; ++i) EXPECT_FALSE(w->Text3(i)->isEnabled()) << i;
    EXPECT_FALSE(w->Label1->isVisibleTo(w));
    testsupport::screenshot(w, w->objectName() + "_empty");
  }
}
