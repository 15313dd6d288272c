// The main of every test executable: offscreen Qt, no pauses, message boxes scripted.
#include "common/mainfrm.h"
#include "common/msgbox.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "support/support.h"

namespace {
// A dialog wait that outlives its test must not act on the next test's dialog.
class ModalWaitCheck : public ::testing::EmptyTestEventListener {
  void OnTestEnd(const ::testing::TestInfo&) override { testsupport::dropPendingModalWaits(); }
};
}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Tests never touch the settings store of the account running them.
  QTemporaryDir registryFolder;
  if (qEnvironmentVariableIsEmpty("VEXA_REGISTRY"))
    qputenv("VEXA_REGISTRY", (registryFolder.path() + "/registry.ini").toLocal8Bit());
  QApplication app(argc, argv);
  setPausesEnabled(false);
  // A message box nobody scripted must never wait for a click that cannot come.
  setMsgBoxHook([](const MsgBoxCall& call) {
    if (call.buttons() == vb::vbYesNo || call.buttons() == vb::vbYesNoCancel) return int(vb::vbYes);
    if (call.buttons() == vb::vbRetryCancel) return int(vb::vbCancel);
    return int(vb::vbOK);
  });
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new ModalWaitCheck);
  return RUN_ALL_TESTS();
}
