// The whole way as a user goes it: from the dashboard's Admin menu, import a roll,
// view it, synchronise it into the parcel table and find a parcel of it there.
#include "controls/TulnXPButton.h"
#include "taxroll/fixture.h"
#include "parcels/sblfrm.h"
#include "shell/scheduler.h"

#include <QAction>
#include <QFileDialog>
#include <QLineEdit>
#include <QTreeView>

using TaxRollFromDashboard = TaxRollTest;

TEST_F(TaxRollFromDashboard, ImportViewSynchroniseFind) {
  rollgen::Options o;
  o.records = 150;
  const QString file = roll(o, "RPS995T1.txt");
  scheduler* dashboard = scheduler::instance();
  dashboard->show();
  auto command = [&](const char* name) {
    QAction* a = dashboard->findChild<QAction*>(name);
    EXPECT_TRUE(a) << name;
    if (a) a->trigger();
  };

  command("updateparcel");
  ASSERT_TRUE(rps::existing() && rps::existing()->isVisible());
  testsupport::onNextModalOf("QFileDialog", [&](QWidget* w) {
    auto* picker = qobject_cast<QFileDialog*>(w);
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->windowTitle(), "Find Import File");
    // Typed into the name box as a clerk would: selectFile leaves the box alone once it
    // has the focus, which under load it may already have.
    auto* name = picker->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_TRUE(name);
    name->setText(file);
    QMetaObject::invokeMethod(picker, "accept", Qt::QueuedConnection);
  });
  rps::existing()->findChild<TulnXPButton*>("iProceed")->click();
  flush();
  rpsimport* preview = rpsimport::existing();
  ASSERT_TRUE(preview && preview->isVisible());
  EXPECT_EQ(preview->count(), 150);
  preview->findChild<TulnXPButton*>("iImport")->click();
  flush();
  EXPECT_EQ(boxes.texts(), QStringList{"Completed. 150 records processed."});
  EXPECT_TRUE(rpsImported);

  int listed = -1;
  testsupport::onNextModal([&](QWidget* w) {
    listed = w->findChild<QTreeView*>("ListView1")->model()->rowCount();
    w->findChild<TulnXPButton*>("iContinue")->click();
  });
  command("viewparcel");
  EXPECT_EQ(listed, 150);

  command("syncSBL");
  EXPECT_EQ(count("sbl.mdb", "SBL"), 150);
  command("dosbl");
  QString key = rollgen::storedKey(42);
  ASSERT_TRUE(mdb::instance()->SBLExists(key));
  EXPECT_EQ(parcelOwner, "OWNER 42 JANE DOE");
  EXPECT_EQ(boxes.calls().size(), 1u) << boxes.texts().join('|').toStdString();
  sblfrm::unload();
  scheduler::unload();
  flush();
}
