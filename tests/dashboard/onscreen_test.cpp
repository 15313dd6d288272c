// Every window opens wholly on a small screen, and a dialog stays above its window.
// Run in a process of its own on a 1024 x 768 virtual screen (tests/CMakeLists.txt).
#include "adjacent/AdjacentWindows.h"
#include "cases/FormRegistry.h"
#include "cases/ZPermits.h"
#include "common/mainfrm.h"
#include "common/placement.h"
#include "controls/HTMLHelpWindow.h"
#include "documents/Editor.h"
#include "documents/LabelFrm.h"
#include "documents/NotepadFrm.h"
#include "documents/PicView.h"
#include "documents/SearchFrm.h"
#include "fees/RegisterFees.h"
#include "fixture.h"
#include "meetings/meetingwindows.h"
#include "reviews/ReviewWindows.h"
#include "shell/PrefFrm.h"
#include "shell/scheduler.h"

#include <QHelpEngine>
#include <QScreen>
#include <QWindow>

using testsupport::MsgBoxScript;
using testsupport::TempFolders;

TEST(FitFrameInto, MovesAFrameInsideTheArea) {
  const QRect area(0, 0, 1024, 738);  // a panel of 30 pixels at the bottom
  const struct {
    QRect frame, expected;
  } cases[] = {
      {{100, 100, 400, 300}, {100, 100, 400, 300}},  // inside: stays
      {{300, 560, 700, 479}, {300, 259, 700, 479}},  // the notepad below the edge: lifted
      {{-20, -40, 300, 200}, {0, 0, 300, 200}},      // above and left of the area
      {{900, 100, 300, 200}, {724, 100, 300, 200}},  // past the right edge
      {{50, 50, 1100, 800}, {0, 0, 1100, 800}},      // larger than the area: its corner on the area's
  };
  for (const auto& c : cases) EXPECT_EQ(FitFrameInto(c.frame, area), c.expected) << c.frame.y();
}

TEST(OnScreen, EveryWindowOpensInsideTheAvailableArea) {
  TempFolders folders;
  MsgBoxScript boxes;
  KeepWindowsOnScreen();
  currentUser = "CLERK";
  isAdmin = true;
  parcelDbPath = folders.data() + "/sbl.mdb";
  RegisterFeeWindows();
  RegisterMeetingWindows();
  RegisterReviewWindows();
  RegisterAdjacentWindows();
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  ASSERT_LE(area.height(), 768) << "run on the small screen of tests/CMakeLists.txt";

  const auto expectOnScreen = [&](QWidget* w, const char* what) {
    ASSERT_TRUE(w) << what;
    testsupport::processEvents(250);  // the second fit, once the frame is known
    EXPECT_TRUE(area.contains(w->frameGeometry()))
        << what << ": frame " << w->frameGeometry().x() << "," << w->frameGeometry().y() << " "
        << w->frameGeometry().width() << "x" << w->frameGeometry().height();
  };

  scheduler* dashboard = scheduler::instance();
  dashboard->show();
  expectOnScreen(dashboard, "dashboard");
  // Widened for its meeting panel after it was placed, it is fitted again; narrowed, it
  // stays where it was put.
  const int browseWidth = dashboard->width();
  dashboard->iManage_Click();
  ASSERT_GT(dashboard->width(), browseWidth + 250);
  expectOnScreen(dashboard, "dashboard widened for its meeting panel");
  const QPoint widened = dashboard->pos();
  dashboard->iClose_Click();
  testsupport::processEvents(250);
  EXPECT_EQ(dashboard->pos(), widened);
  ZPermits* cases = ZPermits::instance();
  cases->show();
  cases->Form_Activate();
  expectOnScreen(cases, "case window");
  for (int code : {kFeesWindow, kMeetingsWindow, kAgencyWindow, kBondsWindow, kActionsWindow, kMapsWindow,
                   kWetlandsWindow, kIssuesWindow, kSeqraWindow, kAdjacentWindow}) {
    QWidget* w = OpenForm(code);
    w->show();
    expectOnScreen(w, qPrintable(QString("window %1").arg(code)));
    delete w;
  }

  // A tall notepad placed low is lifted; its Search & Replace stays above it.
  NotepadFrm* pad = NotepadFrm::instance();
  pad->move(200, 500);
  pad->show();
  pad->activateWindow();
  expectOnScreen(pad, "notepad");
  pad->searchCommand();
  SearchFrm* search = SearchFrm::existing();
  expectOnScreen(search, "Search & Replace");
  ASSERT_TRUE(search->windowHandle());
  EXPECT_EQ(search->windowHandle()->transientParent(), pad->windowHandle());

  QHelpEngine engine(folders.path("help.qhc"));
  HTMLHelpWindow* help = HTMLHelpWindow::open(&engine, cases);
  help->move(100, 600);
  help->show();
  expectOnScreen(help, "help window");
  HTMLHelpWindow::closeAll();
  HTMLHelpWindow::deleteEngineWidgets(&engine);

  PicView* viewer = PicView::instance();
  viewer->show();
  expectOnScreen(viewer, "document viewer");

  Editor* preview = Editor::fresh();
  preview->show();
  expectOnScreen(preview, "report preview");
  LabelFrm* labels = LabelFrm::instance();
  labels->show();
  expectOnScreen(labels, "label dialog");
  PrefFrm* prefs = PrefFrm::instance();
  prefs->show();
  expectOnScreen(prefs, "preferences");

  for (QWidget* w : {static_cast<QWidget*>(prefs), static_cast<QWidget*>(labels), static_cast<QWidget*>(preview),
                     static_cast<QWidget*>(viewer), static_cast<QWidget*>(search), static_cast<QWidget*>(pad)})
    delete w;
  ZPermits::unload();
  scheduler::unload();
}
