// A session at the repository driven only through the mouse and the keyboard: add a
// parcel, flag it with notes, find it with Quick Locate, edit it. Under xvfb-run with
// QT_QPA_PLATFORM=xcb it runs on a real X server; VEXA_SCREENSHOTS keeps pictures.
#include "parcelfixture.h"

#include "controls/TulnXPButton.h"
#include "parcels/Postit.h"
#include "parcels/SBLEdit.h"
#include "parcels/Scan.h"
#include "parcels/sblfrm.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest/QTest>

using testsupport::onNextModal;

namespace {

// Helpers that send mouse and key events to the widgets instead of calling their slots, so focus,
// enabled state and hit positions count as they do for a person.
class UserSession : public parceltest::ParcelFixture {
 protected:
  void TearDown() override {
    // The window goes before the base fixture is taken down. This also runs when an ASSERT has
    // ended the test early.
    sblfrm::unload();
    ParcelFixture::TearDown();
  }
  static void press(QAbstractButton* b) { QTest::mouseClick(b, Qt::LeftButton); }
  // The click gives the box the focus. Keys are added to the text already there, so replacing a
  // text needs a selection first.
  static void type(QWidget* box, const QString& text) {
    QTest::mouseClick(box, Qt::LeftButton);
    QTest::keyClicks(box, text);
  }
  static QLineEdit* keyBox(QWidget* w, int i) { return w->findChild<QLineEdit*>(QString("Text1(%1)").arg(i)); }
  void shoot(QWidget* w, const char* name) {
    const QString folder = qEnvironmentVariable("VEXA_SCREENSHOTS");
    if (folder.isEmpty()) return;
    testsupport::processEvents(100);
    w->grab().save(QDir(folder).filePath(QString("session_%1.png").arg(name)));
  }
  // Column 1 holds the shown key. visualRect is in viewport coordinates, so the click goes to the
  // viewport, and the row has to be scrolled into view.
  void clickRow(sblfrm* w, int row) {
    const QModelIndex index = w->model->index(row, 1);
    QTest::mouseClick(w->ListView1->viewport(), Qt::LeftButton, {}, w->ListView1->visualRect(index).center());
  }
};

TEST_F(UserSession, AddFlagNotesFindEdit) {
  isAdmin = true;
  openParcelRepository();
  sblfrm* w = sblfrm::instance();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
  EXPECT_EQ(w->model->rowCount(), 0);

  // Add a parcel.
  onNextModal([this](QWidget* d) {
    auto* s = qobject_cast<Scan*>(d);
    ASSERT_TRUE(s);
    type(keyBox(s, 2), "12.3");
    type(keyBox(s, 3), "1");
    type(keyBox(s, 4), "23a");
    type(s->Text2, "Brown Chris");
    type(s->Text3, "08-77");
    type(s->Text4, "12 Oak St");
    shoot(s, "1_add");
    press(s->Command1);
  });
  // The click returns only when the modal dialog has closed, so its handler had to be registered
  // before.
  press(w->IAdd);
  ASSERT_EQ(w->model->rowCount(), 1);
  // The boxes 12.3, 1 and 23a show as 12.3-1-23A and are stored as 12-3-0-1-23A-0-0-0.
  EXPECT_EQ(w->model->text(0, 1), "12.3-1-23A");
  shoot(w, "2_added");

  // Flag it: right button on the row, "Flag Violation", type the notes, Save/Continue.
  clickRow(w, 0);
  const QPoint at = w->ListView1->visualRect(w->model->index(0, 1)).center();
  QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, w->ListView1->viewport()->mapToGlobal(at));
  // The menu is still open when sendEvent returns, which lets the test pick its entry as the
  // active popup.
  QApplication::sendEvent(w->ListView1->viewport(), &menuEvent);
  auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  ASSERT_TRUE(menu);
  QAction* violation = nullptr;
  for (QAction* a : menu->actions())
    if (a->text() == "Flag Violation") violation = a;
  ASSERT_TRUE(violation);
  onNextModal([this](QWidget* d) {
    auto* note = qobject_cast<Postit*>(d);
    ASSERT_TRUE(note);
    // No click on Edit is needed, as a parcel without notes opens the pop-up ready for typing.
    QTest::keyClicks(note->Text1, "Deck built without a permit.");
    shoot(note, "3_notes");
    press(note->NoteOveride);
  });
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(violation).center());
  EXPECT_EQ(stored("12-3-0-1-23A-0-0-0", "VIOL").toInt(), 1);
  EXPECT_EQ(stored("12-3-0-1-23A-0-0-0", "NOTES").toString(), "Deck built without a permit.");

  // Find it with Quick Locate by a piece of its owner.
  press(w->iLook);
  type(w->Text2, "chris");
  press(w->ILocate);
  ASSERT_EQ(w->model->rowCount(), 1);
  EXPECT_TRUE(w->ListView1->isVisible());
  // Red is the violation colour. It shows here because the search has read the parcel again since
  // it was flagged.
  EXPECT_EQ(w->model->data(w->model->index(0, 1), Qt::ForegroundRole).value<QColor>(), QColor(255, 0, 0));
  shoot(w, "4_found");

  // Edit it.
  clickRow(w, 0);
  onNextModal([this](QWidget* d) {
    auto* e = qobject_cast<SBLEdit*>(d);
    ASSERT_TRUE(e);
    // Selected first so that the typed owner replaces the old one instead of joining it.
    e->Text2->selectAll();
    QTest::keyClicks(e->Text2, "BROWN CHRIS AND SAM");
    shoot(e, "5_edit");
    press(e->ILocate);
  });
  press(w->IEdit);
  EXPECT_EQ(stored("12-3-0-1-23A-0-0-0", "ASSOC").toString(), "BROWN CHRIS AND SAM");
  EXPECT_EQ(w->model->text(0, 2), "BROWN CHRIS AND SAM");
  shoot(w, "6_edited");

  press(w->iContinue);
  // Lets the close take effect before the test asks whether the window still exists.
  testsupport::processEvents(20);
  EXPECT_FALSE(sblfrm::exists());
  EXPECT_FALSE(recordFormOpen[kParcelList]);
}

}  // namespace
