// The fees window over 100 000 fees of 5 000 cases and one case with 2 000 fees: binding
// and showing a case (list and totals line included), Add on the large case (store and
// list rebuild) and an activation without a change of case.
//   bench_fees
#include "benchutil.h"
#include "cases/RecordList.h"
#include "common/mainfrm.h"
#include "common/msgbox.h"
#include "fees/feesfrm.h"
#include "support/casegen.h"
#include "support/support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <cstdio>

// Fills the databases, then measures binding, adding and activating in that order, because each
// later step uses the window left open by the one before. Figures are printed without targets, so
// the exit code is 1 for failed generation and 0 otherwise.
int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  testsupport::TempFolders folders;
  setMsgBoxHook([](const MsgBoxCall& call) {
    std::printf("message: %s\n", qPrintable(call.text));
    return int(vb::vbOK);
  });
  currentUser = "clerk";
  QElapsedTimer fillClock;
  fillClock.start();
  const auto made = testsupport::generateCases(folders.data(), 5000, 5000);
  if (made.caseNumbers.size() != 5000) {
    std::printf("could not generate the cases\n");
    return 1;
  }
  const QStringList small = made.caseNumbers;
  const QString large = QStringLiteral("99-1");  // a case with a long history of fees
  if (!testsupport::generateFeesAndBonds(folders.data(), small, 20) ||
      !testsupport::generateFeesAndBonds(folders.data(), {large}, 2000, 7)) {
    std::printf("could not generate the fees\n");
    return 1;
  }
  std::printf("100 000 + 2 000 fees generated in %.0f ms\n", double(fillClock.elapsed()));

  // currentCase has to be set before the window is created and activated. Processing events inside
  // the timed part makes the figure cover showing the window as well as loading it.
  auto bind = [](const QString& caseNumber) {
    currentCase = caseNumber;
    feesfrm* w = feesfrm::instance();
    w->show();
    w->Form_Activate();
    QApplication::processEvents();
  };
  const QString twenty = small.at(2500);
  // Unloading before each run makes instance() build a new window each time. The last one stays
  // open, which the line and totals figures printed next rely on.
  const double smallMs = bench::medianMs([] { feesfrm::unload(); }, [&] { bind(twenty); }, 7);
  std::printf("bind and show a 20-fee case: %.1f ms (%d lines, totals \"%s\")\n", smallMs,
              feesfrm::existing()->listModel->rowCount(), qPrintable(feesfrm::existing()->Label1->text()));
  const double largeMs = bench::medianMs([] { feesfrm::unload(); }, [&] { bind(large); }, 7);
  std::printf("bind and show the 2 000-fee case: %.1f ms (%d lines)\n", largeMs,
              feesfrm::existing()->listModel->rowCount());

  // This is the window from the last large run; the pointer is used until the unload at the end.
  feesfrm* w = feesfrm::existing();
  // The first lambda prepares a new entry and the second stores it. Every run adds a fee, so the
  // list grows as it is measured: seven stored fees take it from 2 000 to 2 007 lines.
  const double addMs = bench::medianMs(
      [w] {
        w->INew_Click();
        w->Text3(1)->setText("Benchmark fee");
        w->Text3(2)->setText("$1,250.00");
        w->Text3(3)->setText("250");
      },
      [w] {
        w->IAdd_Click();
        QApplication::processEvents();
      },
      7);
  std::printf("Add on the 2 000-fee case (store and list): %.1f ms (%d lines)\n", addMs, w->listModel->rowCount());

  // currentCase has not changed since the large case was bound, so these calls measure activation
  // on the same case.
  const double activateMs = bench::medianMs([w] { w->Form_Activate(); }, 21);
  std::printf("activation without a change of case: %.3f ms\n", activateMs);
  feesfrm::unload();
  return 0;
}
