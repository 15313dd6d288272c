// The case window: states, status line, parcel alert, hop, design lists, void,
// delete, record information and the list.
#include "casefixture.h"

#include "cases/FormRegistry.h"
#include "dialogs/Delconfirm.h"
#include "dialogs/dialogkit.h"
#include "dialogs/recinfo.h"

#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>
#include <algorithm>
#include <QHeaderView>

using namespace casetest;

namespace {
// A menu is enabled or disabled through its action in the menu bar, so menus are looked up first,
// then menu entries, then controls. A name that fits none of them fails the test and counts as
// off.
bool enabled(RecordForm* w, const QString& name) {
  if (auto* m = w->findChild<QMenu*>(name)) return m->menuAction()->isEnabled();
  if (auto* a = w->findChild<QAction*>(name)) return a->isEnabled();
  QWidget* c = w->control(name);
  EXPECT_TRUE(c) << name.toStdString();
  return c && c->isEnabled();
}
// Asks whether the control would show if the window did, so a hidden parent in between counts but
// the window itself does not.
bool shown(RecordForm* w, const QString& name) { return w->control(name)->isVisibleTo(w); }

// The case window's states, one column per state: browse empty, browse rows, find, add,
// edit. "+" on, "-" off, "." not set by the state (left as the state before left it).
const std::pair<const char*, const char*> kStateTable[] = {
    {"INew", "+ + - - -"},   {"ILocate", "- + + - -"},    {"iBrowse", "- + + - -"},  {"IAdd", "- - - + -"},
    {"IEdit", "- + - - -"},  {"ISave", "- - - - +"},      {"ICancel", "- - + + +"},  {"iDelete", "- + - - -"},
    {"IDoc", "- + - - -"},   {"IPic", "- + - - -"},       {"iNote", "- + - . -"},    {"recinfod", "- + - . -"},
    {"iPrint", "- + - . -"}, {"Image7", "- + - - -"},     {"File", "+ + - - -"},     {"options", "- + - - -"},
    {"help", "+ + . - -"},   {"About", "+ + . . ."},      {"newr", "+ + . . ."},     {"addr", "- - . . ."},
    {"saver", "- - . . ."},  {"delr", "- + . . ."},       {"find", "- + . . ."},     {"doprint", "- + . . ."},
    {"Quit", "+ + . . ."},   {"IMoveFirst", "- + - - -"}, {"IMoveLast", "- + - - -"}};

// Picks the cell for the column out of each row and compares it with the real control. A "." takes
// the value from before, the snapshot made just ahead of the change. Columns 0 and 1 contain no
// ".", so an empty map will do for them.
void expectColumn(RecordForm* w, int column, const QMap<QString, bool>& before, bool readOnly) {
  for (const auto& [name, cells] : kStateTable) {
    const QString cell = QString(cells).split(' ')[column];
    bool want = cell == "+" ? true : cell == "-" ? false : before.value(name);
    const QString n(name);
    // These four menu entries stay off for a read-only user in any column. The buttons of the same
    // commands are hidden instead, which is checked below, while their enabled state still follows
    // the table.
    if (readOnly && (n == "newr" || n == "addr" || n == "saver" || n == "delr")) want = false;
    EXPECT_EQ(enabled(w, n), want) << name << " in column " << column;
  }
  for (const char* b : {"INew", "IAdd", "IEdit", "ISave"}) EXPECT_EQ(shown(w, b), !readOnly) << b;
  EXPECT_EQ(w->ILocate->Caption(), column == 2 ? "Find" : "&Locate");
  if (column == 2 || column == 3) {
    EXPECT_EQ(w->Label40->text(), "enter data");
  }
}

// Has to be taken right before a state change, because the "." cells refer to the state that was
// left.
QMap<QString, bool> snapshot(RecordForm* w) {
  QMap<QString, bool> m;
  for (const auto& [name, cells] : kStateTable) m[name] = enabled(w, name);
  return m;
}
}  // namespace

class CaseWindow : public CaseFixture {};

TEST_F(CaseWindow, StateTableForEveryStateAndForReadOnlyUsers) {
  for (bool readOnly : {false, true}) {
    SCOPED_TRACE(readOnly ? "read-only" : "clerk");
    readOnlyUser = readOnly;
    cases->execute("DELETE FROM PBPROJ");
    ZPermits* w = open();
    // Column 0 needs an empty table, which the DELETE above provides for both rounds.
    expectColumn(w, 0, {}, readOnly);
    // Previous and Next are not in the table, because they depend on the position in the list and
    // not on the state alone.
    EXPECT_FALSE(enabled(w, "IMovePrev"));
    ZPermits::unload();

    // Three rows, so that the second has a neighbour on both sides. On the first or the last one,
    // two of the arrows would be off and the "+" of column 1 would not hold for IMoveFirst and
    // IMoveLast.
    addCase("24-1");
    addCase("24-2");
    addCase("24-3");
    w = open();
    w->IMoveNext_Click();  // in the middle: the status line turns all four on
    expectColumn(w, 1, {}, readOnly);
    auto before = snapshot(w);
    w->UnlockFields();
    w->SetFindMode();
    expectColumn(w, 2, before, readOnly);
    EXPECT_TRUE(w->ILocate->isDefault());
    w->ICancel_Click();
    expectColumn(w, 1, {}, readOnly);
    // A new snapshot, since Cancel has gone back to browsing and the "." cells of the add column
    // refer to that.
    before = snapshot(w);
    w->INew_Click();
    if (!readOnly) {
      expectColumn(w, 3, before, readOnly);
      EXPECT_TRUE(w->box(8)->isEnabled());
      // The last two digits of the current year followed by -200: in 2025 the proposal is 25-200.
      EXPECT_EQ(text(w, 1), QString::number(Today().year()).right(2) + "-200");  // the proposed number
      w->ICancel_Click();
      // Cancelling an added record returns to the case that was shown before, not to the first
      // one.
      EXPECT_EQ(text(w, 1), "24-2");
      before = snapshot(w);
      w->IEdit_Click();
      expectColumn(w, 4, before, readOnly);
      w->ICancel_Click();
    } else {
      expectColumn(w, 1, {}, readOnly);  // New does nothing for a read-only user
      EXPECT_FALSE(w->box(8)->isEnabled());
    }
    expectColumn(w, 1, {}, readOnly);
    EXPECT_FALSE(w->box(8)->isEnabled());
    // Reset rereads the table and starts at the first record again, so one step forward is needed
    // before column 1 fits.
    w->iReset_Click();
    w->IMoveNext_Click();
    expectColumn(w, 1, {}, readOnly);
    ZPermits::unload();
    cases->execute("DELETE FROM PBPROJ");
  }
}

TEST_F(CaseWindow, EditingCommandsCarryTheirCaptionsTipsAndKeys) {
  addCase("24-1");
  ZPermits* w = open();
  struct Expected {
    TulnXPButton* button;
    const char* caption;
    const char* tip;
  };
  for (const Expected& e :
       {Expected{w->INew, "&New", " Add a New Record to the Database"},
        Expected{w->IAdd, "&Add", " Add the current screen to the database "},
        Expected{w->IEdit, "&Edit", " Edit the current record "},
        Expected{w->ISave, "&Save", " Save Changes to this record "}, Expected{w->ICancel, "&Cancel", " Cancel "}}) {
    EXPECT_EQ(e.button->Caption(), e.caption);
    EXPECT_EQ(e.button->ToolTipText(), e.tip);
    // mnemonic() turns the letter after the & into its Alt shortcut, so the caption and the key
    // cannot drift apart unnoticed.
    EXPECT_EQ(e.button->shortcut(), QKeySequence::mnemonic(e.caption)) << e.caption;  // Alt+N, Alt+A …
  }
}

TEST_F(CaseWindow, FramesLabelsTipsAndMenusReadAsTheClerkKnowsThem) {
  addCase("24-1");
  ZPermits* w = open();
  using T = testsupport::ControlText;
  testsupport::expectTexts(w, {{"Frame1", T::Caption, " Applicant "},
                               {"Frame2", T::Caption, " Owner "},
                               {"Frame4", T::Caption, " Proxy / Attorney "},
                               {"Frame5", T::Caption, " Project Main Contact / Notify "},
                               {"Frame6", T::Caption, " Lot Info "},
                               {"Text1(62)", T::Tip, " File Date "},
                               {"DTPicker3", T::Tip, " Filing Date"},
                               {"iPrint", T::Tip, " Print Current Project"},
                               {"iReset", T::Caption, "   Reset   "},
                               {"iReset", T::Tip, " Reread the entire database"},
                               {"ILocate", T::Tip, " Find a certain Record "},
                               {"recinfod", T::Tip, " Record Info "},
                               {"IDoc", T::Tip, " Documents Associated with this Record "},
                               {"IPic", T::Tip, " Pictures Associated with this Record "},
                               {"IMoveFirst", T::Tip, " Move to the first record "},
                               {"IMovePrev", T::Tip, " Move to the previous record "},
                               {"IMoveNext", T::Tip, " Move to the next record "},
                               {"IMoveLast", T::Tip, " Move to the last record "},
                               {"Image5", T::Tip, " Calculate values for me "}});
  // The lot boxes stand in their frame, each with its caption and its unit, left to right.
  const QGroupBox* lot = w->findChild<QGroupBox*>("Frame6");
  // The captions expected around every box, from left to right. Box 29 has its unit and no caption
  // of its own, since it shares the line with the lot area in box 28.
  const struct {
    int box;
    QStringList labels;
  } lotBoxes[] = {{26, {"Lot Width:"}},
                  {27, {"Depth:"}},
                  {28, {"Lot Area:", "SQ FT"}},
                  {29, {"AC"}},
                  {30, {"Total area of buildings and accessory structures:", "SQ FT"}},
                  {34, {"Total area of all man-made improvements:", "SQ FT"}},
                  {31, {"Lot Coverage:"}},
                  {32, {"Improved Lot       Coverage:"}}};
  for (const auto& b : lotBoxes) {
    QWidget* box = w->box(b.box);
    ASSERT_TRUE(box && lot);
    EXPECT_TRUE(lot->isAncestorOf(box)) << b.box;
    QList<QLabel*> beside;
    // A label belongs to a box when the box is its buddy, so the test does not depend on distances
    // on the screen.
    for (QLabel* l : w->findChildren<QLabel*>())
      if (l->buddy() == box) beside << l;
    // findChildren returns the labels in the order of the object tree. Sorting by x puts them in
    // reading order, as the table lists them.
    std::sort(beside.begin(), beside.end(), [](QLabel* a, QLabel* b) { return a->x() < b->x(); });
    QStringList texts;
    for (QLabel* l : beside) texts << l->text();
    EXPECT_EQ(texts, b.labels) << b.box;
  }
  // A "-" stands for a separator line.
  EXPECT_EQ(testsupport::menuEntries(w->File),
            QStringList({"&New Record", "&Add Record", "&Void Record", "&Save Changes", "-", "&Locate - Search",
                         "&Print..", "Print Receipt", "Search Minutes..", "-", "&Exit Cases"}));
  EXPECT_EQ(testsupport::menuEntries(w->help), QStringList({"Help..", "Contact Vantry..", "&About.."}));
  // The layout check and the picture are meant for this page, so it has to be in front first.
  w->SSTab1->setCurrentIndex(1);
  testsupport::expectLaidOut(w, "case-project-page");
  testsupport::screenshot(w, "case-project-page");
}

TEST_F(CaseWindow, StatusLineAndNavigationEnables) {
  for (int rows : {0, 1, 3}) {
    SCOPED_TRACE(rows);
    cases->execute("DELETE FROM PBPROJ");
    for (int i = 1; i <= rows; ++i) addCase(QString("24-%1").arg(i));
    ZPermits* w = open();
    // Gives the four arrows in the order first, previous, next, last. It holds the window of this
    // round and must not be used after the unload below.
    auto nav = [w] {
      return QList<bool>{w->IMoveFirst->isEnabled(), w->IMovePrev->isEnabled(), w->IMoveNext->isEnabled(),
                         w->IMoveLast->isEnabled()};
    };
    if (rows == 0) {
      EXPECT_EQ(w->Label40->text(), "empty database");
      EXPECT_EQ(nav(), QList<bool>({false, false, false, false}));
      EXPECT_NEAR(w->iDelete->Top(), 7465, 15);  // to the pixel
      EXPECT_TRUE(dialogAnswer);
    } else if (rows == 1) {
      EXPECT_EQ(w->Label40->text(), "Record 1 of 1");
      // The only record is both the first and the last, so no arrow has anywhere to go.
      EXPECT_EQ(nav(), QList<bool>({false, false, false, false}));
    } else {
      EXPECT_EQ(w->Label40->text(), "Record 1 of 3");
      EXPECT_EQ(nav(), QList<bool>({false, false, true, true}));
      w->IMoveLast_Click();
      EXPECT_EQ(w->Label40->text(), "Record 3 of 3");
      EXPECT_EQ(nav(), QList<bool>({true, true, false, false}));
      w->IMoveNext_Click();  // past the end stays on the last
      EXPECT_EQ(text(w, 1), "24-3");
      w->IMovePrev_Click();
      EXPECT_EQ(w->Label40->text(), "Record 2 of 3");
      EXPECT_EQ(nav(), QList<bool>({true, true, true, true}));
      // The shared case number follows the record on display, not just the box on the window.
      EXPECT_EQ(currentCase, "24-2");
    }
    ZPermits::unload();
  }
}

TEST_F(CaseWindow, ParcelAlertColoursAndTips) {
  // Cases in number order; each on its own parcel (section = case's running number).
  const struct {
    const char* notes;
    int failed, viol;
    bool registered;
    const char* colour;
    const char* tip;
  } rows[] = {
      {nullptr, 0, 0, true, "face", " Permit Number "},
      {"note", 0, 0, true, "#00ff00", " This property had note-it notes "},
      {"note", 1, 0, true, "#ffff00", " This property had a failed inspection "},
      {"note", 2, 0, true, "#ff00ff", " This property had a complaint "},
      {"note", 0, 1, true, "#ff0000", " This property had a Violation "},
      {nullptr, 1, 0, true, "face", " Permit Number "},
      {nullptr, 0, 0, false, "face", " Permit Number "},
  };
  int n = 0;
  for (const auto& r : rows) {
    ++n;
    // The section is the running number, so case 24-3 belongs to the parcel 3-0-0-1-1-0-0-0 and
    // every case gets an alert of its own.
    addCase(QString("24-%1").arg(n), {{"SEC", QString::number(n)}, {"BLK", "1"}, {"LOT", "1"}});
    if (r.registered)
      addParcel(QString("%1-0-0-1-1-0-0-0").arg(n), r.notes ? QString(r.notes) : QString(), r.failed, r.viol);
  }
  ZPermits* w = open();
  // Taken from the palette, because the plain button colour differs between styles and desktops.
  const QString face = w->palette().color(QPalette::Button).name();
  for (const auto& r : rows) {
    SCOPED_TRACE(r.tip);
    const QString colour = QString(r.colour) == "face" ? face : QString(r.colour);
    EXPECT_TRUE(w->Label28->styleSheet().contains(colour)) << w->Label28->styleSheet().toStdString();
    EXPECT_EQ(w->box(1)->toolTip(), r.tip);
    // Walks the cases in step with the table. On the last row it stays where it is.
    w->IMoveNext_Click();
  }
}

TEST_F(CaseWindow, HopSelectsAKnownCaseOrSaysOnceAndShowsAll) {
  addCase("24-1");
  addCase("24-2");
  // Set before the window opens, since the window reads it while loading and clears it afterwards.
  // It is cleared for an unknown case too, so the same hop is not tried again at the next opening.
  hopCase = "24-2";
  ZPermits* w = open();
  EXPECT_EQ(text(w, 1), "24-2");
  EXPECT_TRUE(w->iReset->isVisibleTo(w));
  EXPECT_TRUE(hopCase.isEmpty());
  EXPECT_TRUE(boxes.calls().empty());
  ZPermits::unload();

  hopCase = "24-99";
  w = open();
  ASSERT_EQ(boxes.calls().size(), 1u);
  // With other cases in the table the message says "Permit" and promises the full list. In an
  // empty table, tested below, it begins with "Case".
  EXPECT_EQ(boxes.calls()[0].text, "Permit 24-99 to hop, is not found.\r\nEntire recordset will be displayed.");
  EXPECT_EQ(boxes.calls()[0].title, " Record(s) not Found");
  EXPECT_EQ(w->Label40->text(), "Record 1 of 2");
  EXPECT_TRUE(hopCase.isEmpty());
  ZPermits::unload();

  boxes.clear();
  cases->execute("DELETE FROM PBPROJ");
  // Has to be set again, because the opening above has used it up.
  hopCase = "24-99";
  w = open();
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_TRUE(boxes.calls()[0].text.startsWith("Case 24-99 to hop, is not found."));
  EXPECT_EQ(w->Label40->text(), "empty database");
}

TEST_F(CaseWindow, DesignListFiles) {
  const QString data = folders.data();
  // Without this file the list falls back to nine built-in entries that start with "New
  // Structure".
  QFile::remove(data + "/zpt.txt");
  testsupport::TempFolders::writeLines(data + "/zpu.txt", {"Shop", "Twenty chars exactly"});
  {
    QFile f(data + "/zps.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // A lone line feed ends an entry just as a carriage return with line feed does, so four
    // entries come out of this.
    f.write("Deck\nShed and barn\nPool and more\r\nFence\r\n");  // one 30-character line with two LFs
  }
  {
    QFile f(data + "/zpz.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The length is given because the data starts with a zero byte. Such a file is turned down and
    // Combo4 shows its built-in entries, the first of them "Agricultural".
    f.write(QByteArray("\x00\x01\x02binary", 9));
  }
  // The lists are filled when the window is created, so all four files have to be in place before
  // this line.
  ZPermits* w = ZPermits::instance();
  auto items = [](QComboBox* c) {
    QStringList out;
    for (int i = 0; i < c->count(); ++i) out << c->itemText(i);
    return out;
  };
  EXPECT_EQ(items(w->Combo1).value(0), "New Structure");
  EXPECT_EQ(items(w->Combo1).size(), 9);
  EXPECT_EQ(items(w->Combo2), QStringList({"Shop", "Twenty chars exactly"}));
  EXPECT_EQ(items(w->Combo3), QStringList({"Deck", "Shed and barn", "Pool and more", "Fence"}));
  EXPECT_EQ(items(w->Combo4).value(0), "Agricultural");
  ZPermits::unload();

  // An empty file, and 50 MB without a single line break. Neither may flood the list: one entry at
  // most, cut to 200 characters. Every round needs a new window because the file is read at
  // creation.
  for (const QByteArray& content : {QByteArray(), QByteArray(50 * 1024 * 1024, 'a')}) {
    QFile f(data + "/zpt.txt");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    w = ZPermits::instance();
    EXPECT_LE(w->Combo1->count(), 1);
    if (w->Combo1->count()) {
      EXPECT_LE(w->Combo1->itemText(0).size(), 200);
    }
    ZPermits::unload();
  }
}

TEST_F(CaseWindow, VoidAndUnvoidAskAndChangeOnlyTheStatus) {
  addCase("24-1", {{"PBSTATUS", "P"}, {"BYUSER", "someone"}, {"TSTAMP", "2024-03-05 14:30:00"}});
  ZPermits* w = open();
  // Queued ahead of the command, since the question is asked and answered inside trigger().
  boxes.answer(vb::vbNo);
  w->delr->trigger();
  EXPECT_EQ(stored("24-1", "PBSTATUS"), "P");
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].text,
            "Are you sure you want to void this record?\r\nClicking 'Yes' will void the record.");
  EXPECT_EQ(boxes.calls()[0].title, " Void a Record");
  EXPECT_EQ(boxes.calls()[0].style, vb::vbYesNo | vb::vbExclamation);

  boxes.clear();
  boxes.answer(vb::vbYes);
  w->delr->trigger();
  EXPECT_EQ(stored("24-1", "PBSTATUS"), "V");
  // Voiding changes the status and nothing else: the user and the time still name the last real
  // edit.
  EXPECT_EQ(stored("24-1", "BYUSER"), "someone");
  EXPECT_EQ(stored("24-1", "TSTAMP"), "2024-03-05 14:30:00");
  EXPECT_TRUE(w->isVoided());
  EXPECT_TRUE(w->Label14->isVisibleTo(w));
  EXPECT_TRUE(w->Image4->isVisibleTo(w));
  // The list line is brought up to date together with the form, without rereading the table.
  // Column 6 is the status.
  EXPECT_EQ(w->listModel->line(0).texts.value(6), "Voided");
  testsupport::screenshot(w, "case-voided");

  boxes.clear();
  boxes.answer(vb::vbNo);
  // The same menu entry asks a different question once the case is voided, so the command works as
  // a switch.
  w->delr->trigger();
  EXPECT_EQ(boxes.calls()[0].text,
            "This record is already voided. Do you want to reset it?\r\nClicking 'Yes' will restore/unvoid it");
  EXPECT_EQ(boxes.calls()[0].title, " Record Void");
  EXPECT_EQ(stored("24-1", "PBSTATUS"), "V");
  boxes.answer(vb::vbYes);
  w->delr->trigger();
  // Lifting the void clears the status. The "P" from before the void does not come back.
  EXPECT_TRUE(stored("24-1", "PBSTATUS").toString().isEmpty());
  EXPECT_FALSE(w->Label14->isVisibleTo(w));
  EXPECT_EQ(w->Combo10->currentText(), "");
}

TEST_F(CaseWindow, DeleteOnlyForAdministratorsAfterConfirmation) {
  addCase("24-1");
  addCase("24-2");
  // A parcel row whose key reads the same as the case number. It has to survive, so a delete that
  // reached into the parcel file would be noticed.
  ASSERT_TRUE(parcels->execute("INSERT INTO SBL (SBLF) VALUES ('24-1')"));
  ZPermits* w = open();
  EXPECT_FALSE(w->iDelete->isVisibleTo(w));
  // The hidden button must not be reachable with the Tab key either.
  EXPECT_EQ(w->iDelete->focusPolicy(), Qt::NoFocus);

  isAdmin = false;
  // Ctrl+U shows the button to an administrator and does nothing for others. The delete command
  // checks the right once more by itself, as the direct call below shows.
  w->ctrlU();
  EXPECT_FALSE(w->iDelete->isVisibleTo(w));
  w->iDelete_Click();  // reached all the same: refused
  EXPECT_EQ(cases->scalar("SELECT COUNT(*) FROM PBPROJ").toInt(), 2);

  isAdmin = true;
  w->ctrlU();
  EXPECT_TRUE(w->iDelete->isVisibleTo(w));
  EXPECT_NEAR(w->iDelete->Left(), 1780, 15);
  EXPECT_NEAR(w->iDelete->Top(), 45, 15);

  // Command2 is the way out of the confirmation, Command1 further down goes through with it. The
  // handler has to be set before the command, which blocks until the dialog closes.
  testsupport::onNextModal([](QWidget* d) { static_cast<Delconfirm*>(d)->Command2->click(); });
  w->iDelete_Click();
  EXPECT_EQ(cases->scalar("SELECT COUNT(*) FROM PBPROJ").toInt(), 2);

  testsupport::onNextModal([](QWidget* d) { static_cast<Delconfirm*>(d)->Command1->click(); });
  w->iDelete_Click();
  EXPECT_EQ(stored("24-1", "PBCASE"), "<no row>");
  EXPECT_EQ(parcels->scalar("SELECT COUNT(*) FROM SBL").toInt(), 1);
  // The next case takes the place of the deleted one, and the status line counts again.
  EXPECT_EQ(text(w, 1), "24-2");
  EXPECT_EQ(w->Label40->text(), "Record 1 of 1");

  // Deleting the last case leads to the same state as opening an empty table: New is on, Edit is
  // off.
  testsupport::onNextModal([](QWidget* d) { static_cast<Delconfirm*>(d)->Command1->click(); });
  w->iDelete_Click();
  EXPECT_EQ(w->Label40->text(), "empty database");
  EXPECT_TRUE(w->INew->isEnabled());
  EXPECT_FALSE(w->IEdit->isEnabled());
}

TEST_F(CaseWindow, RecordInformationShowsUserDayAndTime) {
  addCase("24-1", {{"BYUSER", "jsmith"}, {"TSTAMP", "2024-03-05 14:30:00"}});
  addCase("24-2");
  ZPermits* w = open();
  QString user, when;
  // Reads the boxes before closing the dialog. Setting it up covers one dialog, so it is set again
  // for the second case.
  auto read = [&](QWidget* d) {
    auto* info = static_cast<recinfo*>(d);
    user = info->Text1->text();
    when = info->Text2->toPlainText();
    info->Command1->click();
  };
  testsupport::onNextModal(read);
  w->recinfod_Click();
  EXPECT_EQ(user, "jsmith");
  EXPECT_EQ(when, "Tuesday, March 05, 2024\nRecorded time: 02:30 PM");
  // The second case has neither user nor time stored, so both boxes have to lose what the first
  // case put there.
  w->IMoveNext_Click();
  testsupport::onNextModal(read);
  w->recinfod_Click();
  EXPECT_EQ(user, "");
  EXPECT_EQ(when, "");
}

TEST_F(CaseWindow, ListLinesSortingClicksAndTheSwitch) {
  // The dates are chosen so that text and time disagree: 03/05/2024 comes before 12/01/2023 as
  // text but is the later day. A sort by text would show.
  addCase("24-1", {{"PBFILEDATE", "2024-03-05"}, {"PBPROJNAME", "beta"}, {"PBSTATUS", "T"}, {"PBAPPNAME1", "Ann"}});
  addCase("24-2", {{"PBFILEDATE", "2023-12-01"}, {"PBPROJNAME", "Alpha"}, {"PBSTATUS", "X"}});
  addCase("24-3", {{"PBPROJNAME", "gamma"}});
  ZPermits* w = open();
  RecordListModel* m = w->listModel;
  const QStringList captions = {"SEQ", " Case ", " Date ", " Project ", " Applicant ", " Phone ", " Status "};
  const QList<int> widths = {10, 1400, 1200, 2000, 2200, 1500, 1600};
  ASSERT_EQ(m->columnCount(), 7);
  for (int c = 0; c < 7; ++c) {
    EXPECT_EQ(m->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(), captions[c]);
    // The shared arrays count their columns from 1 and the model counts from 0, hence the shift.
    EXPECT_EQ(listColumnCaptions[c + 1], captions[c]);
    EXPECT_EQ(listColumnWidths[c + 1], widths[c]);
  }
  EXPECT_EQ(listColumnCount, 7);
  ASSERT_EQ(m->rowCount(), 3);
  // The stored T is written out as "Tabled". A code without a name, like the X of the second case,
  // is shown as it is.
  EXPECT_EQ(m->line(0).texts, QStringList({"24-1", "24-1", "03/05/2024", "beta", "Ann", "", "Tabled"}));
  EXPECT_EQ(m->line(1).texts.value(6), "X");
  EXPECT_EQ(m->line(2).texts.value(2), "");

  EXPECT_EQ(w->iBrowse->Caption(), "List");
  w->iBrowse_Click();
  EXPECT_EQ(w->iBrowse->Caption(), "Detail");
  EXPECT_TRUE(w->ListView3->isVisibleTo(w));
  // These belong to the detail view and make way for the list. The switch itself stays, with its
  // caption changed.
  for (const char* hidden : {"ILocate", "INew", "ISave", "IAdd", "IEdit", "iNote", "recinfod", "ICancel", "IMoveFirst",
                             "IMovePrev", "IMoveNext", "IMoveLast", "Label40"})
    EXPECT_FALSE(w->control(hidden)->isVisibleTo(w)) << hidden;
  testsupport::screenshot(w, "case-list");

  auto column = [m](int c) {
    QStringList out;
    for (int i = 0; i < m->rowCount(); ++i) out << m->line(i).texts[c];
    return out;
  };
  // Column clicks count from 1 and the helper above counts from 0, so click 3 sorts what column(2)
  // returns. The first click on a column sorts down, the next one up. 24-3 has no date and comes
  // last going down and first going up.
  w->ListView3_ColumnClick(3);  // Date, descending: by date, not by text
  EXPECT_EQ(column(2), QStringList({"03/05/2024", "12/01/2023", ""}));
  w->ListView3_ColumnClick(3);
  EXPECT_EQ(column(2), QStringList({"", "12/01/2023", "03/05/2024"}));
  // A different column starts downward again, although the click before it had sorted upward.
  w->ListView3_ColumnClick(4);  // Project, descending again, without regard to case
  EXPECT_EQ(column(3), QStringList({"gamma", "beta", "Alpha"}));
  EXPECT_TRUE(w->iReset->isVisibleTo(w));

  // The number is the row as sorted now, not the position in the table: gamma, beta, Alpha puts
  // 24-2 in row 2.
  w->ListView3_ItemClick(2);  // "Alpha" is case 24-2
  w->iBrowse_Click();
  EXPECT_EQ(w->iBrowse->Caption(), "List");
  EXPECT_FALSE(w->ListView3->isVisibleTo(w));
  EXPECT_TRUE(w->INew->isVisibleTo(w));
  EXPECT_EQ(text(w, 1), "24-2");

  int beeps = 0;
  // Counts the beeps instead of sounding them. The hook refers to a local variable, so it is
  // replaced again before the test ends.
  RecordForm::beepHook = [&beeps] { ++beeps; };
  // Removed behind the window's back, so the list still has the line. Clicking it beeps and leaves
  // 24-2 on display.
  cases->execute("DELETE FROM PBPROJ WHERE PBCASE = '24-3'");
  w->ListView3_ItemClick(0);  // "gamma", gone
  RecordForm::beepHook = [] {};
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(text(w, 1), "24-2");

  // Reset drops the sort and rereads the table, so the original order returns and the line of 24-3
  // is gone.
  w->iReset_Click();
  EXPECT_FALSE(w->iReset->isVisibleTo(w));
  EXPECT_EQ(column(1), QStringList({"24-1", "24-2"}));
}

TEST_F(CaseWindow, SaveRefusesADuplicateNumberAndKeepsTheInput) {
  addCase("24-1");
  addCase("24-2");
  ZPermits* w = open();
  w->IEdit_Click();
  // Fills the other boxes and the status, so that nothing but the number stands in the way of the
  // save.
  for (int box : {2, 3, 4, 7, 9}) RecordForm::setControlText(w->box(box), "1");
  w->Combo10->setEditText("Pending");
  RecordForm::setControlText(w->box(1), "24-2");
  RecordForm::setControlText(w->box(8), "typed name");
  w->ISave_Click();
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].title, " Duplicate Permit");
  EXPECT_EQ(boxes.calls()[0].text,
            "The permit number entered already exists.\r\nYou cannot change this permit to a number already used.");
  EXPECT_TRUE(dialogAnswer);
  // The refused save leaves the window in edit state with the typed text, and nothing of it has
  // reached the table.
  EXPECT_EQ(w->state(), FormState::Edit);
  EXPECT_EQ(text(w, 8), "typed name");
  EXPECT_TRUE(stored("24-1", "PBAPPNAME1").isNull());

  // Its own number again: keeping the number of the record being edited does not count as a
  // duplicate.
  RecordForm::setControlText(w->box(1), "24-1");
  // A section with a point is split on saving: 12.3 is stored as 12 in SEC and 3 in SUD.
  RecordForm::setControlText(w->box(2), "12.3");
  RecordForm::setControlText(w->box(62), "3/5/24");
  w->ISave_Click();
  EXPECT_FALSE(dialogAnswer);
  EXPECT_EQ(w->state(), FormState::BrowseRows);
  EXPECT_EQ(stored("24-1", "PBAPPNAME1"), "typed name");
  EXPECT_EQ(stored("24-1", "SEC"), "12");
  EXPECT_EQ(stored("24-1", "SUD"), "3");
  // Typed as 3/5/24 with month first and a short year, stored in the form year, month, day.
  EXPECT_EQ(stored("24-1", "PBFILEDATE"), "2024-03-05");
  EXPECT_EQ(stored("24-1", "FILEYEAR").toInt(), 24);
  EXPECT_EQ(stored("24-1", "BLDGPERMYY"), "24");
  EXPECT_EQ(stored("24-1", "BLDGPRM"), "1");
  EXPECT_EQ(stored("24-1", "BYUSER"), "clerk");
  EXPECT_EQ(stored("24-1", "PBSTATUS"), "P");  // a status is required before a store
}

TEST_F(CaseWindow, BadDataFilesGiveAMessageAndAnUsableWindow) {
  const QString file = folders.data() + "/pbproj.mdb";
  // Gives up the fixture's connection, so that the file can be deleted and rewritten. The
  // connection cannot be used in the rest of this test.
  cases.reset();
  // No file, a file that starts like an old Access database, and plain text. The zero bytes in the
  // Access header make the explicit length necessary.
  const struct {
    QByteArray content;
    bool remove;
    const char* says;
  } bad[] = {
      {{}, true, "not found."},
      {QByteArray("\x00\x01\x00\x00Standard Jet DB", 19) + QByteArray(2000, '\0'), false, "Access"},
      {QByteArray("just some text, not a database"), false, ""},
  };
  for (const auto& b : bad) {
    boxes.clear();
    QFile::remove(file);
    if (!b.remove) {
      // Goes out of scope before the window opens, which closes the file and writes its content
      // out.
      QFile f(file);
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write(b.content);
    }
    ZPermits* w = open();
    ASSERT_FALSE(boxes.calls().empty()) << b.says;
    EXPECT_TRUE(boxes.calls()[0].text.contains(b.says)) << boxes.calls()[0].text.toStdString();
    // After the message the window behaves as with an empty table, and New can still be used.
    EXPECT_EQ(w->Label40->text(), "empty database");
    EXPECT_TRUE(w->INew->isEnabled());
    ZPermits::unload();
  }
}

TEST_F(CaseWindow, ParcelFindersAndTheOpenerRegistryReachTheCaseWindow) {
  addCase("24-1");
  ZPermits* w = open();
  // The registry has to return the window that is already there, not a second one.
  EXPECT_EQ(OpenForm(kCaseWindow), w);
  PickTarget* target = pickTargetFor(kCaseWindow);
  // Compared after a cast, since the address of the PickTarget part may differ from that of the
  // window.
  ASSERT_EQ(target, static_cast<PickTarget*>(w));
  w->IEdit_Click();
  // The first part of the key goes to the section in box 2 and the fourth to the block in box 3,
  // so 5-0-0-6-7-0-0-0 gives 5 and 6.
  mdb::ExtractSBL(target->keyBoxWindow(), QString("5-0-0-6-7-0-0-0"));
  target->setPickedParcel("NEW OWNER", "1 MAIN ST, TOWN", "5 ELM ST");
  EXPECT_EQ(text(w, 2), "5");
  EXPECT_EQ(text(w, 3), "6");
  EXPECT_EQ(text(w, 12), "NEW OWNER");
  EXPECT_EQ(text(w, 13), "1 MAIN ST, TOWN");
  EXPECT_EQ(text(w, 7), "5 ELM ST");
  EXPECT_EQ(dialogkit::passBox(w, "Pass1"), w->Pass1);
}

// A clerk whose Save was refused because another workstation changed the case keeps
// typing and saving: a Save that fails for another reason in between (the file held
// by a third workstation) must not let a later Save write over the other's change.
TEST_F(CaseWindow, ASaveRefusedAsChangedElsewhereStaysRefusedAfterAnotherFailedSave) {
  addCase("24-1", {{"PBAPPNAME1", "first"},
                   {"PBAPPADDR1", "2 Side Rd"},
                   {"PBLOCN1", "1 Main St"},
                   {"SEC", "12"},
                   {"BLK", "1"},
                   {"LOT", "5"},
                   {"PBSTATUS", "P"}});
  ZPermits* w = open();
  // Reads through the fixture's own connection, so it shows what is in the file and not what the
  // window holds.
  const auto saved = [&] { return stored("24-1", "PBAPPNAME1").toString(); };
  ASSERT_EQ(text(w, 8), "first");
  w->IEdit_Click();
  RecordForm::setControlText(w->box(8), "mine");
  // Plays the other workstation. It comes after IEdit_Click, so the window is still working from
  // the older row.
  ASSERT_TRUE(cases->execute("UPDATE PBPROJ SET PBAPPNAME1 = 'theirs'"));

  const QString refused = "The record could not be stored.\r\n" + db::kChangedElsewhere;
  // Two messages follow: the refusal, and then a question whether to load the stored record, to
  // which No keeps the typed text.
  boxes.answer(vb::vbOK).answer(vb::vbNo);  // keep what was typed
  w->ISave_Click();
  ASSERT_EQ(boxes.calls().size(), 2u);
  EXPECT_EQ(boxes.calls()[0].text, refused);

  // The file is held elsewhere for a moment: that Save fails as well.
  ASSERT_TRUE(w->datPrimaryRS.connection()->execute("PRAGMA busy_timeout=100"));
  // Takes the write lock and changes nothing. The window can still read, but its save runs into
  // the lock and gives up after the short wait set above.
  ASSERT_TRUE(cases->execute("BEGIN IMMEDIATE"));
  boxes.clear();
  w->ISave_Click();
  // Released before any check that could end the test, so the lock is not left behind.
  ASSERT_TRUE(cases->execute("ROLLBACK"));
  ASSERT_FALSE(boxes.calls().empty());
  EXPECT_TRUE(boxes.calls()[0].text.startsWith("The record could not be stored."))
      << boxes.calls()[0].text.toStdString();
  EXPECT_EQ(saved(), "theirs");
  EXPECT_EQ(w->state(), FormState::Edit);
  EXPECT_EQ(text(w, 8), "mine");

  // Saved again, still without a look at the other's change: still refused.
  boxes.clear();
  boxes.answer(vb::vbOK).answer(vb::vbNo);
  w->ISave_Click();
  ASSERT_FALSE(boxes.calls().empty());
  // The failed save in between must not have made the window take "theirs" as the version it
  // started from. If it had, this save would go through and wipe out the other change.
  EXPECT_EQ(boxes.calls()[0].text, refused);
  EXPECT_EQ(saved(), "theirs");
  EXPECT_EQ(text(w, 8), "mine");

  // Loaded as saved, an edit goes through.
  boxes.clear();
  // Yes to the second question loads the stored record, which shows in the box as "theirs".
  boxes.answer(vb::vbOK).answer(vb::vbYes);
  w->ISave_Click();
  EXPECT_EQ(text(w, 8), "theirs");
  // This edit starts from the row as it is now, so the comparison on saving finds no difference
  // and "mine" is written without a message.
  w->IEdit_Click();
  RecordForm::setControlText(w->box(8), "mine");
  boxes.clear();
  w->ISave_Click();
  EXPECT_TRUE(boxes.calls().empty()) << boxes.texts().join("|").toStdString();
  EXPECT_EQ(saved(), "mine");
}

TEST_F(CaseWindow, AFileAnotherWorkstationHoldsGivesAMessageAndTheProgramGoesOn) {
  addCase("24-1");
  // Takes the strongest lock SQLite has, held by the fixture's connection while the window tries
  // to load.
  ASSERT_TRUE(cases->execute("BEGIN EXCLUSIVE"));
  // A short wait of its own for the lock, not the 30 s a workstation allows.
  const int timeout = db::busyTimeoutMs();
  // Has to be set before the window opens its connection. It applies to the whole program, so the
  // old value is put back right after the opening.
  db::setBusyTimeoutMs(200);
  ZPermits* w = open();  // waits out the busy timeout
  db::setBusyTimeoutMs(timeout);
  ASSERT_FALSE(boxes.calls().empty());
  EXPECT_FALSE(boxes.calls()[0].text.isEmpty());
  EXPECT_EQ(w->Label40->text(), "empty database");
  ASSERT_TRUE(cases->execute("ROLLBACK"));
  // With the lock gone, a reset is enough to bring the case up; the window does not have to be
  // opened again.
  w->iReset_Click();
  EXPECT_EQ(w->Label40->text(), "Record 1 of 1");
}

TEST_F(CaseWindow, TheOwnerLineOfTheShownCaseHasACommaOnlyBetweenTwoParts) {
  // Hides the fixture's connection of the same name inside this test, so the rows are added
  // through addCase.
  const struct {
    const char *name, *address, *owner;
  } cases[] = {{"Ann Owner", "3 Oak Rd", "Ann Owner, 3 Oak Rd"},
               {"", "", ""},
               {"Ann Owner", "", "Ann Owner"},
               {"", "3 Oak Rd", "3 Oak Rd"}};
  int n = 0;
  for (const auto& c : cases) addCase(QString("24-%1").arg(++n), {{"PBOWNRNAME1", c.name}, {"PBOWNRADDR1", c.address}});
  ZPermits* w = open();
  w->IMoveFirst_Click();
  for (const auto& c : cases) {
    // The shared owner line is rebuilt for every case shown. Name and address together give "Ann
    // Owner, 3 Oak Rd", and one of them alone stands without a comma.
    EXPECT_EQ(caseOwner, c.owner) << c.name << "|" << c.address;
    w->IMoveNext_Click();
  }
}
