// The main program. It takes no arguments; start-up does the rest.
#include "adjacent/checklist.h"
#include "adjacent/AdjacentWindows.h"
#include "common/placement.h"
#include "controls/HTMLHelp.h"
#include "dialogs/dialogkit.h"
#include "fees/RegisterFees.h"
#include "meetings/meetingwindows.h"
#include "reviews/ReviewWindows.h"
#include "shell/startup.h"

#include <QApplication>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("vexa"));
  QApplication::setApplicationVersion(QStringLiteral(VEXA_VERSION));
  // Every window is laid out in twips for this face and size.
  QApplication::setFont(dialogkit::formFont());
  QApplication::setQuitOnLastWindowClosed(true);
  KeepWindowsOnScreen();
  HTMLHelp::InstallAsProgramHelp();
  RegisterFeeWindows();
  RegisterMeetingWindows();
  RegisterReviewWindows();
  RegisterChecklist();
  RegisterAdjacentWindows();
  if (!StartProgram()) return 0;
  return app.exec();
}
