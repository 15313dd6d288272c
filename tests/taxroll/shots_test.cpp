// The windows as they look. With VEXA_SCREENSHOTS naming a folder, each is also saved
// there as a PNG for a person to look at.
#include "fixture.h"

#include <QPixmap>

namespace {
void keep(QWidget* w, const QString& name) {
  const QPixmap shot = w->grab();
  EXPECT_FALSE(shot.isNull()) << name.toStdString();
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
  w->proceedAndImport();
  flush();

  viewRPS* v = viewRPS::instance();
  v->show();
  keep(v, "viewRPS");

  oldSBL* prompt = oldSBL::instance();
  prompt->show();
  keep(prompt, "oldSBL");
}
