// The windows as a person sees them: nothing cut off or on top of something else.
// With VEXA_SCREENSHOTS naming a folder, each is also saved there as a PNG.
#include "fixture.h"

namespace {
void keep(QWidget* w, const QString& name) {
  testsupport::expectLaidOut(w, name);
  testsupport::screenshot(w, name);
}
}  // namespace

using ShotsTest = TaxRollTest;

TEST_F(ShotsTest, Windows) {
  rps* dialog = rps::instance();
  dialog->box(14)->setText("135689");
  dialog->show();
  keep(dialog, "rps");

  rollgen::Options o;
  o.records = 40;
  o.swis = "135689";
  rpsimport* w = analyse(roll(o), "135689");
  ASSERT_TRUE(w);
  keep(w, "rpsimport");
  const QRect gauge = w->findChild<QWidget*>("Shape1")->geometry();
  EXPECT_TRUE(w->rect().contains(gauge));
  for (const char* box : {"Text4", "Text5", "Text6"})
    EXPECT_FALSE(gauge.intersects(w->findChild<QWidget*>(box)->geometry())) << box;
  w->proceedAndImport();
  flush();

  viewRPS* v = viewRPS::instance();
  v->show();
  keep(v, "viewRPS");

  oldSBL* prompt = oldSBL::instance();
  prompt->show();
  keep(prompt, "oldSBL");
}
