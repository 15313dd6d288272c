/*
 * Registers one opener for each window code. The lambdas ask for the default instance when they
 * are called, not here, and cast it to QWidget so that the openers share one return type.
 */
#include "meetings/meetingwindows.h"

#include "cases/FormRegistry.h"
#include "common/mainfrm.h"
#include "meetings/actionfrm.h"
#include "meetings/issuesfrm.h"
#include "meetings/meetingsfrm.h"
#include "meetings/scanmin.h"

void RegisterMeetingWindows() {
  RegisterFormOpener(kMeetingsWindow, [] { return static_cast<QWidget*>(meetingsfrm::instance()); });
  RegisterFormOpener(kActionsWindow, [] { return static_cast<QWidget*>(actionfrm::instance()); });
  RegisterFormOpener(kIssuesWindow, [] { return static_cast<QWidget*>(issuesfrm::instance()); });
  RegisterFormOpener(QStringLiteral("scanmin"), [] { return static_cast<QWidget*>(scanmin::instance()); });
}
