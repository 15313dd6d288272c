// The case window's doors to the record windows and its tools: the guard, placement,
// the ways back to the dashboard, keys, provider links, coordinates, parcel notes, the
// lot calculator, the same-as checks, tabs and menus.
#include "casefixture.h"

#include "cases/FormRegistry.h"
#include "common/services.h"
#include "dialogs/browse.h"
#include "dialogs/dialogkit.h"
#include "dialogs/frmAbout.h"
#include "parcels/Postit.h"
#include "parcels/ccalc.h"

#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QTabWidget>
#include <QTest>
#include <QUrl>

using namespace casetest;

namespace {
// Matched by index with kDoorCodes, so a door added or moved here must be added or moved there
// too. The order also counts for the placement test, which takes entry 5, iMaps, out of the opened
// list by number.
const char* const kDoors[] = {"iMeetings", "ifees",     "iReview", "iBonds", "iActions",
                              "iMaps",     "iWetlands", "iIssues", "iSEQRA", "iAdjacents"};
// Drives the cleanup in TearDown as well: a window code that a test registers but that is not in
// this list keeps its opener into the next test, unless TearDown clears it by name.
const int kDoorCodes[] = {kMeetingsWindow, kFeesWindow,     kAgencyWindow, kBondsWindow, kActionsWindow,
                          kMapsWindow,     kWetlandsWindow, kIssuesWindow, kSeqraWindow, kAdjacentWindow};

// Compared for exact equality, so the two blanks before the line break belong to the expected
// text.
QString noCaseText() {
  return "You have no case or no case selected. All selections on the left pane  \r\n"
         "are related to the currently displayed case record.";
}

// Calls the button's own Click() instead of sending mouse events, so the handlers have run by the
// time it returns. The cast is unchecked: pass the name of a TulnXPButton that exists.
void click(QWidget* w) { static_cast<TulnXPButton*>(w)->Click(); }

// Sends a release without a press before it, which is what the pictures and labels that act as
// links react to here. sendEvent delivers at once, so the result can be checked on the next line.
void release(QWidget* w) {
  QMouseEvent e(QEvent::MouseButtonRelease, QPointF(2, 2), w->mapToGlobal(QPointF(2, 2)), Qt::LeftButton, Qt::NoButton,
                Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}
}  // namespace

class CaseTools : public CaseFixture {
 protected:
  // The openers and hooks are registered outside the fixture and hold pointers to it or to its
  // widgets. They are replaced by empty ones first and the widgets are deleted after that, so no
  // opener is left that could hand out a deleted window. The base class comes last because it
  // takes down what the tests ran on.
  void TearDown() override {
    for (int code : kDoorCodes) RegisterFormOpener(code, FormOpener());
    RegisterFormOpener(kDashboard, FormOpener());
    RegisterFormOpener(QStringLiteral("checklist"), FormOpener());
    setDesktopOpenHook({});
    setHelpTopicHandler({});
    // Null in the tests that set up no dashboard, which delete accepts.
    delete dashboard;
    for (QWidget* w : opened) delete w;
    CaseFixture::TearDown();
  }
  // A stand-in record window for a code, made on the first click.
  QWidget* registerWindow(int code) {
    // Created at once and left hidden. The opener hands back this same widget at every click,
    // which lets a test move it away and watch the next click place it again.
    auto* made = new QWidget;
    made->resize(300, 200);
    // The widget has no parent, so this list owns it and TearDown deletes it.
    opened << made;
    RegisterFormOpener(code, [made] { return made; });
    return made;
  }
  // The row goes in before the window opens, so the window comes up showing it. The number is
  // fixed at 08-001, so a test that calls this repeatedly has to delete the row and unload the
  // window in between.
  ZPermits* openWithCase(const QVariantMap& fields = {}) {
    addCase("08-001", fields);
    return open();
  }
  // Looks the widget up by object name and returns null when there is none.
  QWidget* control(ZPermits* w, const char* name) { return w->findChild<QWidget*>(name); }
  void setBox(ZPermits* w, int box, const QString& t) { RecordForm::setControlText(w->box(box), t); }
  QStringList opens;
  void catchOpens() {
    // Collects the addresses in order instead of letting the desktop open them. The lambda holds
    // this, which is why TearDown has to drop the hook.
    setDesktopOpenHook([this](const QUrl& url) {
      opens << url.toString();
      return true;
    });
  }
  QWidget* dashboard = nullptr;
  // Kept in the order of registration, so an index here matches the index in kDoors when a test
  // registers the windows in that order.
  QList<QWidget*> opened;
};

TEST_F(CaseTools, WithoutAStoredCaseEveryDoorSaysSoAndOpensNothing) {
  // With an opener behind every code, a window that stays hidden proves that the guard stopped the
  // click, not that there was nothing to open.
  for (int code : kDoorCodes) registerWindow(code);
  ZPermits* w = open();  // empty table
  for (const char* door : kDoors) {
    // Emptied for every door, so that call 0 below is this door's message and not one left by the
    // door before it.
    boxes.clear();
    click(control(w, door));
    ASSERT_EQ(boxes.calls().size(), 1u) << door;
    EXPECT_EQ(boxes.calls()[0].text, noCaseText());
    EXPECT_EQ(boxes.calls()[0].title, " No current case ");
    EXPECT_EQ(boxes.calls()[0].icon(), vb::vbCritical);
    EXPECT_TRUE(dialogAnswer);
  }
  for (QWidget* made : opened) EXPECT_FALSE(made->isVisible());

  // A case typed in add or find state is not stored yet.
  w->close();
  // Closing leaves the instance in place. Unloading it makes the next open() build a new window,
  // which reads the row added below.
  ZPermits::unload();
  addCase("08-001");
  w = open();
  // Both modes are run through the same check by member pointer. norm() at the end of the round
  // takes the window back to browsing, so that the second mode does not start from the first.
  for (auto enter : {&RecordForm::SetAddMode, &RecordForm::SetFindMode}) {
    (w->*enter)();
    boxes.clear();
    click(w->iMaps);
    ASSERT_EQ(boxes.calls().size(), 1u);
    EXPECT_EQ(boxes.calls()[0].title, " No current case ");
    w->norm();
  }
  for (QWidget* made : opened) EXPECT_FALSE(made->isVisible());
}

TEST_F(CaseTools, RecordWindowsOpenBesideTheLeftPaneAndComeBackThere) {
  ZPermits* w = openWithCase();
  // Moved off its first position so that the expected places depend on where the case window is.
  w->move(100, 50);
  const QPoint offset(dialogkit::px(1760), dialogkit::px(320));
  for (size_t i = 0; i < std::size(kDoors); ++i) {
    QWidget* made = registerWindow(kDoorCodes[i]);
    click(control(w, kDoors[i]));
    EXPECT_TRUE(made->isVisible()) << kDoors[i];
    EXPECT_EQ(made->pos(), w->pos() + offset) << kDoors[i];
  }
  // Entry 5 is the iMaps window, because the loop registered the windows in the order of kDoors.
  QWidget* maps = opened[5];
  maps->move(400, 400);
  click(w->iMaps);
  EXPECT_EQ(maps->pos(), w->pos() + offset);
  // The offset is added to the case window's position at the time of the click: after this move
  // the maps window has to follow to (220, 90) plus the offset.
  w->move(220, 90);
  click(w->iMaps);
  EXPECT_EQ(maps->pos(), QPoint(220, 90) + offset);
  EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(CaseTools, ARecordWindowOpenedByItsButtonLocksTheOtherButtons) {
  // Looks for a form that is already open before building one, so a second call returns the
  // existing window instead of a twin with the same object name.
  RegisterFormOpener(kMapsWindow, [] {
    if (QWidget* open = FindWindow("test9")) return open;
    RecordFormDescriptor s;
    s.objectName = "test9";
    s.windowCode = kMapsWindow;
    // Names the button that stays enabled while this window is active. iMeetings and Label25 are
    // the samples for the ones that get locked.
    s.ownButton = "iMaps";
    s.databaseFile = "pbmaps.mdb";
    s.table = "PBMAPS";
    s.keyField = "SEQ";
    s.caseField = "MPCASE";
    s.orderBy = "SEQ";
    s.loadFieldMap = [] { return FieldMap({{"MPORIGINATOR", 1, 40}}); };
    s.boxCount = 1;
    s.listColumns = {{"SEQ", 10, "SEQ", listText}};
    s.itemTextField = "SEQ";
    return static_cast<QWidget*>(new RecordForm(s));
  });
  ZPermits* w = openWithCase();
  click(w->iMaps);
  auto* maps = static_cast<RecordForm*>(FindWindow("test9"));
  ASSERT_TRUE(maps);
  maps->Form_Activate();  // offscreen windows are not activated by showing them
  EXPECT_TRUE(w->iMaps->isEnabled());
  EXPECT_FALSE(w->iMeetings->isEnabled());
  EXPECT_FALSE(w->Label25->isEnabled());
  EXPECT_EQ(maps->windowCase(), "08-001");
  EXPECT_EQ(maps->pos(), w->pos() + QPoint(dialogkit::px(1760), dialogkit::px(320)));
}

TEST_F(CaseTools, WaysBackToTheDashboard) {
  dashboard = new QWidget;
  // The lambda reads the member when it is called, so the opener follows whatever dashboard points
  // to at that moment.
  RegisterFormOpener(kDashboard, [this] { return dashboard; });
  ZPermits* w = openWithCase();

  // Image1 and Label25 show it and keep the case window.
  for (QWidget* way : {static_cast<QWidget*>(w->Image1), static_cast<QWidget*>(w->Label25)}) {
    // Hidden again before each way back, so the visible dashboard below is the work of this click
    // and not of the one before.
    dashboard->hide();
    release(way);
    EXPECT_TRUE(dashboard->isVisible());
    EXPECT_TRUE(w->isVisible());
  }

  // " Exit Cases" restores a minimized dashboard and closes the case window.
  dashboard->showMinimized();
  click(w->mexit);
  EXPECT_FALSE(dashboard->isMinimized());
  EXPECT_TRUE(dashboard->isVisible());
  EXPECT_FALSE(w->isVisible());

  // Exit of the File menu leaves the dashboard alone.
  dashboard->hide();
  // The window was closed by the step above and is opened again for the menu. The dashboard is
  // hidden first, so that showing it by mistake would be noticed.
  w = open();
  w->Quit->trigger();
  EXPECT_FALSE(w->isVisible());
  EXPECT_FALSE(dashboard->isVisible());
}

TEST_F(CaseTools, KeysMeanCtrlAlone) {
  // The first line holds the number of entries and the prompt, then come a name and its link: one
  // entry, which is the count expected after Ctrl+G.
  testsupport::TempFolders::writeLines(folders.program() + "/GIS.txt",
                                       {"1,<pick>", "County", "https://gis.example.org/"});
  ZPermits* w = openWithCase();
  QApplication::setActiveWindow(w);
  // Key shortcuts reach the active window, so the test waits for the activation before it sends
  // any.
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));

  // The combination with Shift goes first, while the list is still hidden. After a plain Ctrl+G
  // the list would be visible either way and the check would show nothing.
  QTest::keyClick(w, Qt::Key_G, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_FALSE(w->Combo9->isVisibleTo(w));
  QTest::keyClick(w, Qt::Key_G, Qt::ControlModifier);
  EXPECT_TRUE(w->Combo9->isVisibleTo(w));
  EXPECT_EQ(w->Combo9->count(), 1);

  const struct {
    bool admin;
    Qt::KeyboardModifiers keys;
    bool shown;
  } ctrlU[] = {{true, Qt::ControlModifier, true},
               {false, Qt::ControlModifier, false},
               {true, Qt::ControlModifier | Qt::ShiftModifier, false}};
  for (const auto& c : ctrlU) {
    // Hidden before every row, since the first row shows the button and the later ones expect it
    // to stay away.
    w->iDelete->hide();
    isAdmin = c.admin;
    QTest::keyClick(w, Qt::Key_U, c.keys);
    EXPECT_EQ(w->iDelete->isVisibleTo(w), c.shown) << c.admin;
  }

  bool info = false;
  // Set up before the key is sent: the dialog is modal, so keyClick does not return until this
  // handler has rejected it.
  testsupport::onNextModalOf("recinfo", [&](QWidget* d) {
    info = true;
    static_cast<QDialog*>(d)->reject();
  });
  QTest::keyClick(w, Qt::Key_I, Qt::ControlModifier);
  EXPECT_TRUE(info);

  // Ctrl+F: the parcel finder by location, in the browse state too.
  QApplication::setActiveWindow(w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  QString finder;
  // Accepts whatever dialog comes next and notes its class name, so opening a different finder
  // shows up as a wrong name.
  testsupport::onNextModal([&](QWidget* d) {
    finder = d->metaObject()->className();
    static_cast<QDialog*>(d)->reject();
  });
  QTest::keyClick(w, Qt::Key_F, Qt::ControlModifier);
  EXPECT_EQ(finder, "adloc");
}

TEST_F(CaseTools, ExitIsOffWhileTheWindowIsNotActive) {
  ZPermits* w = openWithCase();
  QApplication::setActiveWindow(w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  QWidget other;
  other.show();
  QApplication::setActiveWindow(&other);
  ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
  EXPECT_FALSE(w->mexit->isEnabled());
  QApplication::setActiveWindow(w);
  ASSERT_TRUE(QTest::qWaitForWindowActive(w));
  EXPECT_TRUE(w->mexit->isEnabled());
}

TEST_F(CaseTools, ProviderListFromGisFile) {
  const QString file = folders.program() + "/GIS.txt";
  const struct {
    const char* what;
    QStringList lines;
    QString prompt;
    QStringList names;
    QStringList links;
  } cases[] = {
      {"prompt on line 2",
       {"2", "<select GIS provider>", "County", "https://county/", "State", "https://state/"},
       "<select GIS provider>",
       {"County", "State"},
       {"https://county/", "https://state/"}},
      {"prompt after the comma",
       {"2,Pick one", "County", "https://county/", "State", "https://state/"},
       "Pick one",
       {"County", "State"},
       {"https://county/", "https://state/"}},
      {"count beyond the pairs", {"5,P", "County", "https://county/"}, "P", {"County"}, {"https://county/"}},
      {"blank name with its link",
       {"3,P", "A", "https://a/", "  ", "https://skipped/", "C", "https://c/"},
       "P",
       {"A", "C"},
       {"https://a/", "https://c/"}},
      {"count not a number", {"abc,P", "A", "https://a/"}, "P", {}, {}},
      {"negative count", {"-5,P", "A", "https://a/"}, "P", {}, {}},
  };
  ZPermits* w = openWithCase();
  catchOpens();
  for (const auto& c : cases) {
    testsupport::TempFolders::writeLines(file, c.lines);
    // Runs on the same window for every row, so it has to replace the earlier entries and not add
    // to them.
    w->LoadGISLinks();
    QStringList names;
    for (int i = 0; i < w->Combo9->count(); ++i) names << w->Combo9->itemText(i);
    EXPECT_EQ(names, c.names) << c.what;
    // The prompt shows as the current text but is not one of the items, so item 0 is the first
    // provider.
    EXPECT_EQ(w->Combo9->currentText(), c.prompt) << c.what;
    opens.clear();
    for (int i = 0; i < names.size(); ++i) w->Combo9_Click(i);
    EXPECT_EQ(opens, c.links) << c.what;
  }
  EXPECT_TRUE(boxes.calls().empty());

  // 101 entries: the first 100 are listed.
  QStringList many = {"101,P"};
  // Writes the pairs N1 to N101. Item 99 is therefore N100, and N101 is the one left out.
  for (int i = 1; i <= 101; ++i) many << QString("N%1").arg(i) << QString("https://l%1/").arg(i);
  testsupport::TempFolders::writeLines(file, many);
  w->LoadGISLinks();
  EXPECT_EQ(w->Combo9->count(), 100);
  EXPECT_EQ(w->Combo9->itemText(99), "N100");

  // A binary file and a missing file empty the list without a word.
  QFile bin(file);
  ASSERT_TRUE(bin.open(QIODevice::WriteOnly));
  // The length is given because the data contains a zero byte, at which a plain string would end.
  // The leading 2 looks like a valid count, so the file has to be turned down for what follows it.
  bin.write(QByteArray("2\0\1\2", 4));
  bin.close();
  w->LoadGISLinks();
  EXPECT_EQ(w->Combo9->count(), 0);
  // Fills the list again before the file is removed. Otherwise it would already be empty and the
  // last check would hold even if nothing were cleared.
  testsupport::TempFolders::writeLines(file, {"1,P", "A", "https://a/"});
  w->LoadGISLinks();
  QFile::remove(file);
  w->LoadGISLinks();
  EXPECT_EQ(w->Combo9->count(), 0);
  EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(CaseTools, AProviderLinkToAProgramIsRefused) {
  testsupport::TempFolders::writeLines(folders.program() + "/GIS.txt", {"1,P", "Evil", folders.program() + "/run.sh"});
  testsupport::TempFolders::writeLines(folders.program() + "/run.sh", {"#!/bin/sh", "touch /tmp/pwned"});
  // Made executable, so that the refusal cannot be put down to a file that could not be run
  // anyway.
  QFile(folders.program() + "/run.sh").setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  ZPermits* w = openWithCase();
  catchOpens();
  w->LoadGISLinks();
  w->Combo9_Click(0);
  EXPECT_TRUE(opens.isEmpty());
  EXPECT_EQ(boxes.calls().size(), 1u);
}

TEST_F(CaseTools, TagFormatterRoundsInsteadOfCutting) {
  // At most six decimals are kept, and fewer when the text is wider than the limit. The second row
  // needs 22 characters with six decimals, so it is rounded to five and fills 20 exactly, with
  // .71277612 becoming .71278. At width 24 the six decimals fit; seven would fit as well but are
  // not used. Short values such as 40.7128 get no zeros added.
  const struct {
    const char* lat;
    const char* lon;
    int width;
    const char* tag;
  } cases[] = {
      {"40.71277612", "-73.99412345", 20, "40.712776,-73.994123"},
      {"-40.71277612", "-173.99412345", 20, "-40.71278,-173.99412"},
      {"-40.71277612", "-173.99412345", 24, "-40.712776,-173.994123"},
      {"40.7128", "-73.5", 20, "40.7128,-73.5"},
      {"abc", "-73.5", 20, ""},
      {"1e30", "1e30", 20, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FormatCoordinateTag(c.lat, c.lon, c.width), c.tag) << c.lat << " " << c.lon;
}

TEST_F(CaseTools, CoordinatesPrefillTagAndMap) {
  // Not called cases like the tables of other tests: that name would hide the fixture's database
  // connection, which the DELETE at the end of the loop needs.
  const struct {
    QVariant stored;
    const char* lat;
    const char* lon;
  } prefills[] = {{QVariant(), "", ""},
                  {"40.7128,-73.5", "40.7128", "-73.5"},
                  {"40.7,-73.5,9", "40.7", "-73.5"},
                  {"40.7", "40.7", ""}};
  for (const auto& p : prefills) {
    ZPermits* w = openWithCase({{"PBGISCOORD", p.stored}, {"BYUSER", "ann"}, {"TSTAMP", "2001-01-01 00:00:00"}});
    // Starts with a text the dialog would not prefill, so a handler that did not run cannot pass
    // for an empty box.
    QString lat = "x", lon = "x";
    bool tagOn = false;
    // Reads the prefilled boxes before typing over them. The same position is typed in every
    // round, so the stored tag is the same whatever was there before.
    testsupport::onNextModalOf("ccalc", [&](QWidget* d) {
      auto* c = static_cast<ccalc*>(d);
      lat = c->Text7->text();
      lon = c->Text8->text();
      tagOn = c->Command2->isEnabled();
      c->Text7->setText("40.71277612");
      c->Text8->setText("-73.99412345");
      c->tag();
    });
    w->Image7_Click();
    EXPECT_EQ(lat, p.lat);
    EXPECT_EQ(lon, p.lon);
    EXPECT_TRUE(tagOn);
    EXPECT_EQ(stored("08-001", "PBGISCOORD").toString(), "40.712776,-73.994123");
    // Tagging writes the coordinates and leaves the name of the last editor alone.
    EXPECT_EQ(stored("08-001", "BYUSER").toString(), "ann");
    w->close();
    // Both the window and the row have to go, because the next round adds 08-001 again with
    // another stored value.
    ZPermits::unload();
    ASSERT_TRUE(cases->execute("DELETE FROM PBPROJ"));
  }

  // A position that needs rounding to fit; then the map; then Cancel; a read-only user.
  ZPermits* w = openWithCase({{"PBGISCOORD", "1,2"}});
  // Holds the base address of the map. The page name and the coordinates are appended to it, so
  // the closing slash is part of the address expected below.
  testsupport::TempFolders::writeLines(folders.program() + "/webmap.txt", {"https://maps.example.org/town/"});
  catchOpens();
  testsupport::onNextModalOf("ccalc", [](QWidget* d) {
    auto* c = static_cast<ccalc*>(d);
    c->Text7->setText("-40.71277612");
    c->Text8->setText("-173.99412345");
    c->tag();
  });
  w->Image7_Click();
  EXPECT_EQ(stored("08-001", "PBGISCOORD").toString(), "-40.71278,-173.99412");
  testsupport::onNextModalOf("ccalc", [](QWidget* d) {
    auto* c = static_cast<ccalc*>(d);
    c->Text7->setText("40.5");
    c->Text8->setText("-73.25");
    c->map();
  });
  w->Image7_Click();
  ASSERT_EQ(opens.size(), 1);
  EXPECT_EQ(opens[0], "https://maps.example.org/town/gps.htm?txtLat=40.5&txtLong=-73.25&txtZoom=17");
  testsupport::onNextModalOf("ccalc", [](QWidget* d) { static_cast<ccalc*>(d)->cancel(); });
  w->Image7_Click();
  EXPECT_EQ(stored("08-001", "PBGISCOORD").toString(), "-40.71278,-173.99412");
  readOnlyUser = true;
  // Starts as true, so the false expected below must have been read from the dialog.
  bool tagOn = true;
  testsupport::onNextModalOf("ccalc", [&](QWidget* d) {
    tagOn = static_cast<ccalc*>(d)->Command2->isEnabled();
    static_cast<ccalc*>(d)->cancel();
  });
  w->Image7_Click();
  EXPECT_FALSE(tagOn);
  // Switched back before the edit step, so that the edit state alone accounts for nothing opening
  // there.
  readOnlyUser = false;

  // In edit state nothing happens at all.
  w->SetEditMode();
  w->Image7_Click();
  EXPECT_FALSE(ccalc::exists());
}

TEST_F(CaseTools, CoordinatesWithoutACurrentCaseKeepTheLastValues) {
  ZPermits* w = open();
  // Left over from an earlier lookup, as far as the window can tell. With no case to read from,
  // the dialog starts with these, and tagging is off because there is no row to store to.
  lookupLatitude = "41.1";
  lookupLongitude = "-72.2";
  QString lat;
  bool tagOn = true;
  testsupport::onNextModalOf("ccalc", [&](QWidget* d) {
    auto* c = static_cast<ccalc*>(d);
    lat = c->Text7->text();
    tagOn = c->Command2->isEnabled();
    testsupport::screenshot(c, "case-coordinates");
    c->cancel();
  });
  w->Image7_Click();
  EXPECT_EQ(lat, "41.1");
  EXPECT_FALSE(tagOn);
}

TEST_F(CaseTools, ParcelNotes) {
  ZPermits* w = openWithCase({{"PBOWNRNAME1", "SMITH"}});
  // A parcel with notes opens for reading, one without opens ready for typing. A null here is
  // passed on as a null string.
  const struct {
    const char* lot;
    const char* notes;
    bool editing;
  } notes[] = {{"1", "Dog in yard", false}, {"2", nullptr, true}};
  for (const auto& n : notes) {
    setBox(w, 2, "1");
    setBox(w, 3, "1");
    setBox(w, 4, n.lot);
    // Built from the boxes just filled, so the parcel is stored under the same key that
    // ShowParcelNotes will form from them.
    const QString parcel = mdb::MakeSBL(w);
    addParcel(parcel, n.notes ? QString(n.notes) : QString());
    QString key, owner, label;
    bool editing = false;
    testsupport::onNextModalOf("Postit", [&](QWidget* d) {
      auto* p = static_cast<Postit*>(d);
      key = p->Pass1->text();
      owner = p->Pass2->text();
      label = p->Label1->text();
      editing = p->isEditing();
      p->reject();
    });
    w->ShowParcelNotes();
    EXPECT_EQ(key, parcel) << n.lot;
    EXPECT_EQ(owner, "SMITH");
    EXPECT_EQ(editing, n.editing) << n.lot;
    if (n.notes) {
      EXPECT_EQ(label, n.notes);
    }
  }
  // No parcel was added for lot 9, so the lookup fails and the message comes instead of the
  // dialog.
  setBox(w, 4, "9");
  boxes.clear();
  w->ShowParcelNotes();
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].title, " SBL not found");
  EXPECT_EQ(boxes.calls()[0].text,
            "The Section, Block and Lot info cannot be found.\r\nPlease ensure the S-B-L format is followed\r\n");
  EXPECT_TRUE(dialogAnswer);
}

TEST_F(CaseTools, LotCalculator) {
  // First row: 100 x 50 is 5000 square feet, divided by 43560 it is 0.11 acres; 1000 of 5000 is 20
  // percent covered, and 1000 + 500 of 5000 is 30 percent improved. Input is read up to the first
  // character that does not belong to a number, so "1,000" counts as 1 and gives 1 x 20 = 20, and
  // "abc" counts as 0.
  const struct {
    const char *width, *depth, *footprint, *improvements, *sqft, *acres, *cover, *improved;
  } cases[] = {
      {"100", "50", "1000", "500", "5000.00", "0.11", "20.00", "30.00"},
      {"0.5", "1", "", "", ".50", "0.00", "0.00", "0.00"},
      {"-10", "10", "50", "", "-100.00", "0.00", "-50.00", "-50.00"},
      {"1,000", "20", "abc", "", "20.00", "0.00", "0.00", "0.00"},
  };
  ZPermits* w = openWithCase();
  w->IEdit_Click();
  for (const auto& c : cases) {
    setBox(w, 26, c.width);
    setBox(w, 27, c.depth);
    setBox(w, 30, c.footprint);
    setBox(w, 34, c.improvements);
    w->Image5_Click();
    EXPECT_EQ(QStringList({CaseFixture::text(w, 28), CaseFixture::text(w, 29), CaseFixture::text(w, 31),
                           CaseFixture::text(w, 32)}),
              QStringList({c.sqft, c.acres, c.cover, c.improved}))
        << c.width << " x " << c.depth;
  }
  EXPECT_TRUE(boxes.calls().empty());

  // Zero area and results that are no numbers leave every box as it was.
  boxes.clear();
  // The first two pairs multiply to zero and bring a message each. The third is too large to show
  // and is dropped without one, hence two messages for three rows.
  for (auto [width, depth] : {std::pair{"abc", "10"}, std::pair{"-", ""}, std::pair{"1e30", "1e30"}}) {
    setBox(w, 26, width);
    setBox(w, 27, depth);
    w->Image5_Click();
    // 20.00 is what the last row of the table above left in the box.
    EXPECT_EQ(CaseFixture::text(w, 28), "20.00") << width;
  }
  EXPECT_EQ(boxes.texts(), QStringList({"Lot Area cannot be zero.", "Lot Area cannot be zero."}));
}

TEST_F(CaseTools, SameAsChecksCopyOnlyWhenTicked) {
  ZPermits* w = openWithCase();
  w->IEdit_Click();
  // Box numbers listed in matching order, so that entry i of one list is copied to entry i of
  // another. They are not in ascending order, and sorting one list alone would break the pairs.
  const int applicant[] = {8, 9, 11, 10}, owner[] = {12, 13, 15, 14}, proxy[] = {16, 17, 19, 18},
            contact[] = {20, 21, 57, 25};
  const struct {
    const char* check;
    const int* from;
    const int* to;
  } copies[] = {{"Check7", owner, applicant},
                {"Check1", applicant, owner},
                {"Check2", applicant, proxy},
                {"Check6", applicant, contact}};
  for (const auto& c : copies) {
    for (int i = 0; i < 4; ++i) {
      // A different text for every box shows a copy that lands in the wrong one.
      setBox(w, c.from[i], QString("from%1").arg(i));
      setBox(w, c.to[i], QString("kept%1").arg(i));
    }
    auto* check = w->findChild<QCheckBox*>(c.check);
    // Leaves the box unticked whatever it was before, so the click that follows ticks it.
    check->setChecked(true);
    check->setChecked(false);
    check->click();  // ticked
    for (int i = 0; i < 4; ++i) EXPECT_EQ(CaseFixture::text(w, c.to[i]), QString("from%1").arg(i)) << c.check;
    // Overwrites the copied values, so that a copy made on unticking would be seen.
    for (int i = 0; i < 4; ++i) setBox(w, c.to[i], "kept");
    check->click();  // unticked
    for (int i = 0; i < 4; ++i) EXPECT_EQ(CaseFixture::text(w, c.to[i]), "kept") << c.check;
  }
}

TEST_F(CaseTools, TabsAndMenus) {
  ZPermits* w = openWithCase();
  // Page 0 comes last to show that the List button returns after the other pages have hidden it.
  for (int page : {1, 2, 0}) {
    w->SSTab1->setCurrentIndex(page);
    EXPECT_EQ(caseTab, page);
    EXPECT_EQ(w->iBrowse->isVisibleTo(w), page == 0);
  }

  int topic = -1;
  setHelpTopicHandler([&](QWidget*, const QString&, int context) {
    topic = context;
    return true;
  });
  w->dohelp->trigger();
  EXPECT_EQ(topic, 360);
  EXPECT_EQ(w->dohelp->text(), "Help..");
  EXPECT_EQ(w->contact->text(), "Contact Vantry..");
  EXPECT_EQ(w->Quit->text(), "&Exit Cases");

  w->contact->trigger();  // no contact.htm: nothing
  EXPECT_FALSE(browse::exists());
  testsupport::TempFolders::writeLines(folders.program() + "/contact.htm", {"<html><body>Call us</body></html>"});
  QString target;
  testsupport::onNextModalOf("browse", [&](QWidget* d) {
    // Read while the dialog is open, before it is rejected.
    target = browseTarget;
    static_cast<QDialog*>(d)->reject();
  });
  w->contact->trigger();
  EXPECT_EQ(target, folders.program() + "/contact.htm");

  int height = 0;
  bool shown = false;
  testsupport::onNextModalOf("frmAbout", [&](QWidget* d) {
    auto* a = static_cast<frmAbout*>(d);
    height = a->Height();
    // Has to be taken before reject(), which hides the dialog and with it the controls asked about
    // here.
    shown = a->Command1->isVisible() && a->Label3->isVisible() && a->Label5->isVisible();
    a->reject();
  });
  w->About->trigger();
  EXPECT_EQ(height, 3480);
  EXPECT_TRUE(shown);

  for (const char* entry : {"doins", "doaffi", "docerts", "doviol"}) w->findChild<QAction*>(entry)->trigger();
  EXPECT_TRUE(boxes.calls().empty());
}
