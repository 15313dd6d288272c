// Entering, voiding, removing and clearing rows; the lookups that fill a row; the
// coordinate tag and map; record information.
#include "adjfixture.h"

#include "common/services.h"
#include "dialogs/recinfo.h"
#include "parcels/adloc.h"
#include "parcels/ccalc.h"
#include "parcels/rps.h"
#include "parcels/rpsloc.h"
#include "parcels/sblloc.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QUrl>

using namespace adjtest;

// Drives the adjacent-parcel form through its own buttons and menu actions, then compares what the
// ADJ table, the form's boxes and the recorded message boxes hold afterwards. A dialog blocks the
// click that opens it, so its handler has to be queued with onNextModal before that click.
// Handlers pass what they saw back through captured locals, and the checks run once the click
// returns. TearDown drops the desktop hook and any finder still loaded before the fixture takes
// its own parts down.
class AdjEntry : public AdjFixture {
 protected:
  void TearDown() override {
    setDesktopOpenHook({});
    if (adloc::exists()) adloc::unload();
    if (sblloc::exists()) sblloc::unload();
    if (rpsloc::exists()) rpsloc::unload();
    AdjFixture::TearDown();
  }
};

// Each table entry is one attempt at adding a row. The message names the gaps in a fixed order of
// location, contact, mailing, S-B-L: with only location, mailing and the key's second part filled,
// it lists contact first and S-B-L after it.
TEST_F(AdjEntry, TheRequiredFieldsAreNamedOnceInTheirOrder) {
  // Every list of gaps already ends in a line break, so the break that opens this tail leaves a
  // blank line between the two.
  const QString tail = "\r\nPlease ensure required\r\nfields are filled in correctly.";
  const struct {
    QStringList key;
    bool location, contact, mailing;
    QString message;  // "" = stored
  } cases[] = {
      {{},
       false,
       false,
       false,
       "Missing: --Property Location\r\n--Contact Name\r\n--Contact Mailing Address\r\n--S-B-L\r\n"},
      {{"1", "", "3"}, true, true, true, "Missing: --S-B-L\r\n"},
      {{"", "2", ""}, true, false, true, "Missing: --Contact Name\r\n--S-B-L\r\n"},
      {{"1", "2", "3", "", ""}, true, true, true, ""},
  };
  adjfrm* w = open("08-001");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message.toStdString());
    // Emptied for each case, so that the count of one message below belongs to this attempt alone.
    boxes.clear();
    w->INew_Click();
    AdjFixture::setKey(w, c.key);
    if (c.location) setBox(w, 7, "1 MAIN ST");
    if (c.contact) w->Text5->setText("SMITH");
    if (c.mailing) w->Text8->setText("PO BOX 1");
    w->IAdd_Click();
    if (c.message.isEmpty()) {
      EXPECT_TRUE(boxes.calls().empty());
      EXPECT_EQ(w->state(), FormState::BrowseRows);
    } else {
      ASSERT_EQ(boxes.calls().size(), 1u);
      EXPECT_EQ(boxes.calls()[0].text, c.message + tail);
      EXPECT_EQ(boxes.calls()[0].title, " Missing Information");
      EXPECT_EQ(boxes.calls()[0].icon(), vb::vbCritical);
      EXPECT_EQ(w->state(), FormState::Add);
      // A refused add stays in entry mode with its input. Cancelling returns the form to browsing,
      // so the next case starts from a fresh INew_Click.
      w->ICancel_Click();
    }
  }
  // Three attempts are refused and the last is stored, so one row also proves that no refused
  // input reached the table.
  EXPECT_EQ(countRows("08-001"), 1);
}

TEST_F(AdjEntry, AddKeepsOneRowPerParcelOfTheCaseAndWritesEveryField) {
  // The same parcel under another case. It shows later that the search for an existing row goes by
  // case and parcel together, not by parcel alone.
  const qint64 other = addParcelRow("08-002", "1-0-0-2-3-0-0-0", "ELSEWHERE");
  currentUser = QString(25, 'u');
  adjfrm* w = open("08-001");
  w->INew_Click();
  fillEntry(w, {"1", "2", "3"}, "SMITH");
  w->Text9->setText("555-1234");
  w->Text7->setPlainText("  a note  ");
  w->IAdd_Click();
  ASSERT_EQ(countRows("08-001"), 1);
  const qint64 seq = adj->scalar("SELECT SEQ FROM ADJ WHERE ACASE = '08-001'").toLongLong();
  // The three typed parts go to the first, fourth and fifth of the eight places and zeros fill the
  // rest: 1, 2, 3 becomes 1-0-0-2-3-0-0-0. The short form below keeps just the typed parts.
  EXPECT_EQ(stored(seq, "ASBLF"), "1-0-0-2-3-0-0-0");
  EXPECT_EQ(stored(seq, "ASBLS"), "1-2-3");
  EXPECT_EQ(stored(seq, "STATUS"), "A");
  EXPECT_EQ(stored(seq, "ANOTES"), "a note");
  EXPECT_EQ(stored(seq, "WPHONE"), "555-1234");
  // The 25-character user name is cut to 18 characters on its way into the row.
  EXPECT_EQ(stored(seq, "BYUSER"), QString(18, 'u'));
  EXPECT_EQ(stored(seq, "TSTAMP"), "2008-11-12 10:30:00");

  // The same parcel again: its row takes the input, voided or not.
  w->delr->trigger();
  ASSERT_EQ(stored(seq, "STATUS"), "V");
  w->INew_Click();
  fillEntry(w, {"1", "2", "3"}, "JONES");
  w->IAdd_Click();
  // The count stays at one and the checks below read the same SEQ, so the second add updated the
  // row in place and turned its V back into A.
  EXPECT_EQ(countRows("08-001"), 1);
  EXPECT_EQ(stored(seq, "AASSOC"), "JONES");
  EXPECT_EQ(stored(seq, "STATUS"), "A");
  EXPECT_EQ(listColumn(w, 3), QStringList({"JONES"}));
  EXPECT_EQ(stored(other, "AASSOC"), "ELSEWHERE");

  // The Check2 copy: ticking copies the location, unticking leaves the copy.
  w->IEdit_Click();
  setBox(w, 7, "9 ELM ST");
  w->Check2->click();
  EXPECT_EQ(w->Text8->text(), "9 ELM ST");
  w->Check2->click();
  EXPECT_EQ(w->Text8->text(), "9 ELM ST");
  // The location reaches AMAILING only through this save; until then the copy is just text in the
  // box.
  w->ISave_Click();
  EXPECT_EQ(stored(seq, "AMAILING"), "9 ELM ST");
}

// The delr action is a toggle on STATUS. Taking a void back leaves the field empty, not A; it is
// saving the row that writes A, even over a V.
TEST_F(AdjEntry, VoidingUnvoidingAndSavingAVoidedRow) {
  const qint64 seq = addParcelRow("08-001", "1-0-0-2-3-0-0-0", "SMITH");
  adjfrm* w = open("08-001");
  w->delr->trigger();
  EXPECT_EQ(stored(seq, "STATUS"), "V");
  EXPECT_TRUE(w->isVoided());
  w->delr->trigger();
  EXPECT_EQ(stored(seq, "STATUS"), "");
  w->delr->trigger();
  w->IEdit_Click();
  w->ISave_Click();
  EXPECT_EQ(stored(seq, "STATUS"), "A");
  EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(AdjEntry, RemoveAsksAndTheFirstRowFollows) {
  addParcelRow("08-001", "1-0-0-1-1-0-0-0", "ONE");
  addParcelRow("08-001", "1-0-0-1-2-0-0-0", "TWO");
  addParcelRow("08-001", "1-0-0-1-3-0-0-0", "THREE");
  adjfrm* w = open("08-001");
  // Starting on the last row makes the later move visible: after THREE is removed the form shows
  // ONE, not the neighbour TWO.
  w->IMoveLast_Click();
  QString caption, text;
  bool noHasFocus = false;
  testsupport::onNextModal([&](QWidget* d) {
    auto* r = qobject_cast<remconfirm*>(d);
    ASSERT_TRUE(r);
    caption = r->windowTitle();
    text = r->Label3->text();
    // hasFocus needs an active window, which a test run may not have. focusWidget names the child
    // that would get the focus, so either answer will do.
    noHasFocus = r->Command2->hasFocus() || r->focusWidget() == r->Command2;
    testsupport::screenshot(r, "remconfirm");
    // Command2 declines, so all three rows must still be there afterwards; Command1 in the later
    // handlers confirms.
    r->Command2->Click();
  });
  w->iDelete_Click();
  EXPECT_EQ(caption, QString(28, ' ') + "Confirm Removal from List");
  EXPECT_EQ(text,
            "Do you want to remove the highlighted parcel from the list? You can always add it back or add "
            "others to the list later on.");
  EXPECT_TRUE(noHasFocus);
  EXPECT_EQ(countRows("08-001"), 3);

  testsupport::onNextModal([](QWidget* d) { static_cast<remconfirm*>(d)->Command1->Click(); });
  w->iDelete_Click();
  EXPECT_EQ(countRows("08-001"), 2);
  EXPECT_EQ(w->Label40->text(), "Record 1 of 2");
  EXPECT_EQ(w->Text5->text(), "ONE");
  // Two rows are left and each removal asks again, so a new handler is queued on every turn.
  for (int i = 0; i < 2; ++i) {
    testsupport::onNextModal([](QWidget* d) { static_cast<remconfirm*>(d)->Command1->Click(); });
    w->iDelete_Click();
  }
  EXPECT_EQ(w->Label40->text(), "empty database");
  EXPECT_FALSE(w->iDelete->isEnabled());
  EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(AdjEntry, ClearListTakesThisCasesRowsOnlyWithoutAsking) {
  addParcelRow("08-001", "1-0-0-1-1-0-0-0", "ONE");
  const qint64 voided = addParcelRow("08-001", "1-0-0-1-2-0-0-0", "TWO");
  // A voided row still belongs to the case's list, and clearing has to take it along with the
  // others.
  adj->execute("UPDATE ADJ SET STATUS = 'V' WHERE SEQ = ?", {voided});
  const qint64 other = addParcelRow("08-002", "1-0-0-1-1-0-0-0", "OTHER");
  adjfrm* w = open("08-001");
  w->IEdit_Click();
  // An edit left unsaved when the list is cleared. It must vanish without a question and without
  // being written anywhere.
  w->Text5->setText("DROPPED");
  w->iClear_Click();
  EXPECT_EQ(countRows("08-001"), 0);
  EXPECT_EQ(stored(other, "AASSOC"), "OTHER");
  EXPECT_EQ(w->Label40->text(), "empty database");
  EXPECT_EQ(w->state(), FormState::BrowseEmpty);
  for (QWidget* box : std::initializer_list<QWidget*>{w->Text5, w->Text8, w->Text9, w->box(2), w->box(7)})
    EXPECT_EQ(RecordForm::controlText(box), "");
  EXPECT_TRUE(w->INew->isEnabled());
  for (QWidget* b : std::initializer_list<QWidget*>{w->IAdd, w->IEdit, w->ISave, w->ICancel, w->iDelete})
    EXPECT_FALSE(b->isEnabled());
  EXPECT_TRUE(boxes.calls().empty());
  EXPECT_FALSE(TaskFrm::exists());

  // On an empty list nothing happens, not even the wait window.
  w->iClear_Click();
  EXPECT_FALSE(TaskFrm::exists());
}

// Three sources fill the same boxes: a parcel picked in a finder, a tax-roll row found by the
// typed key, and the roll's own locator when no key is typed.
TEST_F(AdjEntry, FindersAndTheTaxRollFillTheBoxes) {
  addParcel("7-0-0-8-9-0-0-0", QVariant(), QVariant(), "PARCELOWNER");
  parcels->execute("UPDATE SBL SET LOCN1 = '12 OAK ST', MAILING = 'PO BOX 12' WHERE SBLF = '7-0-0-8-9-0-0-0'");
  auto roll = db::Connection::open(folders.data() + "/rps.mdb");
  ASSERT_TRUE(
      roll->execute("INSERT INTO RPS (RSBLF, RCONTACT, RLOCN1, RADDR1) VALUES ('5-0-0-0-0-0-0-0', 'ROLL OWNER', "
                    "'5 ROLL RD', 'PO BOX 5')"));
  adjfrm* w = open("08-001");
  w->INew_Click();

  // A pick of the location finder.
  testsupport::onNextModal([](QWidget* d) {
    auto* f = static_cast<ParcelFinder*>(d);
    // Lower-case "oak" has to find "12 OAK ST", so the search ignores case and matches inside the
    // text.
    f->Text1->setText("oak");
    f->search();
    f->pickRow(0);
  });
  click(w->finda);
  EXPECT_EQ(mdb::MakeSBL(w), "7-0-0-8-9-0-0-0");
  EXPECT_EQ(w->Text5->text(), "PARCELOWNER");
  EXPECT_EQ(w->Text8->text(), "PO BOX 12");
  EXPECT_EQ(text(w, 7), "12 OAK ST");

  // A cancelled finder writes nothing.
  testsupport::onNextModal([](QWidget* d) { static_cast<ParcelFinder*>(d)->cancel(); });
  click(w->iSBLLoc);
  EXPECT_EQ(w->Text5->text(), "PARCELOWNER");

  // The tax roll by a partial key; a key it lacks changes nothing and says nothing.
  setKey(w, {"5"});
  click(w->image6);
  EXPECT_EQ(w->Text5->text(), "ROLL OWNER");
  EXPECT_EQ(text(w, 7), "5 ROLL RD");
  EXPECT_EQ(w->Text8->text(), "PO BOX 5");
  setKey(w, {"6"});
  click(w->image6);
  // The roll has no row for 6, so the values from the lookup of 5 stay in the boxes.
  EXPECT_EQ(w->Text5->text(), "ROLL OWNER");
  EXPECT_TRUE(boxes.calls().empty());

  // No key at all: the tax-roll locator.
  setKey(w, {" ", "", " "});
  QString shown;
  testsupport::onNextModal([&](QWidget* d) {
    shown = d->objectName();
    static_cast<ParcelFinder*>(d)->cancel();
  });
  click(w->image6);
  EXPECT_EQ(shown, "rpsloc");
}

TEST_F(AdjEntry, TheTagStoresAFittedPositionAndTheMapOpensThePage) {
  const qint64 seq = addParcelRow("08-001", "1-0-0-1-1-0-0-0", "ONE");
  // An old user and stamp are planted so that the checks after tagging can tell whether the tag
  // rewrote them. Unlike an ordinary save, it must leave both alone.
  adj->execute("UPDATE ADJ SET BYUSER = 'someone', TSTAMP = '2001-01-01 01:01:01' WHERE SEQ = ?", {seq});
  testsupport::TempFolders::writeLines(folders.program() + "/webmap.txt", {"https://maps.example.org/town/"});
  QStringList opened;
  setDesktopOpenHook([&](const QUrl& url) {
    opened << url.toString();
    return true;
  });
  adjfrm* w = open("08-001");
  // Positions are stored rounded to six decimals and joined by a comma: 42.12345678 becomes
  // 42.123457. The second pair has one more digit and a negative latitude.
  const struct {
    const char *latitude, *longitude, *stored;
  } tags[] = {{"42.12345678", "-73.12345678", "42.123457,-73.123457"},
              {"-42.123456789", "-73.123456789", "-42.123457,-73.123457"}};
  for (const auto& t : tags) {
    testsupport::onNextModalOf("ccalc", [&](QWidget* d) {
      auto* c = static_cast<ccalc*>(d);
      EXPECT_TRUE(c->Command2->isEnabled());
      // As the lookup shows a stored position: whole, past the typing limit.
      for (QLineEdit* box : {c->Text7, c->Text8}) box->setMaxLength(40);
      c->Text7->setText(t.latitude);
      c->Text8->setText(t.longitude);
      c->tag();
    });
    w->Image7_Click();
    EXPECT_EQ(stored(seq, "AGISLINKR").toString(), t.stored);
  }
  EXPECT_EQ(stored(seq, "BYUSER"), "someone");
  EXPECT_EQ(stored(seq, "TSTAMP"), "2001-01-01 01:01:01");

  // The stored position comes back into the lookup.
  QString shownLatitude;
  testsupport::onNextModal([&](QWidget* d) {
    shownLatitude = static_cast<ccalc*>(d)->Text7->text();
    static_cast<ccalc*>(d)->cancel();
  });
  w->Image7_Click();
  // The second tag replaced the first, so the lookup opens with that latitude as rounded for
  // storage, not as it was entered.
  EXPECT_EQ(shownLatitude.toStdString(), "-42.123457");

  // While a row is being entered it does nothing; on an empty list Tag is off, Map works.
  w->INew_Click();
  w->Image7_Click();  // no modal: a dialog here would hang the test
  w->ICancel_Click();
  // The row is deleted behind the form's back, so the form shows an empty list only after the
  // reset below reads the table again.
  adj->execute("DELETE FROM ADJ");
  w->iReset->show();
  w->iReset_Click();
  // Starts as true, so the false expected later can only come from the handler having run and
  // found the button disabled.
  bool tagOn = true;
  testsupport::onNextModal([&](QWidget* d) {
    auto* c = static_cast<ccalc*>(d);
    tagOn = c->Command2->isEnabled();
    c->Text7->setText("42.5");
    c->Text8->setText("-73.5");
    c->map();
  });
  w->Image7_Click();
  EXPECT_FALSE(tagOn);
  // One address in all: neither the two tags nor the cancelled lookup opened a page, only the map
  // did.
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0], "https://maps.example.org/town/gps.htm?txtLat=42.5&txtLong=-73.5&txtZoom=17");
}

// The stored stamp is shown in two parts, a long date with its weekday and a twelve-hour time
// without seconds: 2008-11-12 10:30:00 gives Wednesday, November 12, 2008 and 10:30 AM.
TEST_F(AdjEntry, RecordInformationShowsUserAndStamp) {
  const qint64 seq = addParcelRow("08-001", "1-0-0-1-1-0-0-0", "ONE");
  adj->execute("UPDATE ADJ SET BYUSER = 'clerk', TSTAMP = '2008-11-12 10:30:00' WHERE SEQ = ?", {seq});
  adjfrm* w = open("08-001");
  QString user, when;
  testsupport::onNextModal([&](QWidget* d) {
    auto* info = static_cast<recinfo*>(d);
    user = info->Text1->text();
    when = info->Text2->toPlainText();
    info->close();
  });
  click(w->recinfod);
  EXPECT_EQ(user, "clerk");
  EXPECT_EQ(when, "Wednesday, November 12, 2008\nRecorded time: 10:30 AM");  // the box shows the line break as one
}
