// The calendar at the dashboard's size: 1 000 month changes, every day of each month
// marked again afterwards and shown, as the dashboard does after each change.
#include "benchutil.h"
#include "controls/Calendar.h"

#include <QApplication>
#include <cstdio>

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  struct Variant {
    const char* name;
    int bars;
  };
  for (const Variant v : {Variant{"no bars (dashboard)", 0}, Variant{"both bars", 2}}) {
    Calendar cal;
    cal.setLocked(true);
    cal.setShowNavigationBar(v.bars);
    cal.setShowInfoBar(v.bars);
    cal.setCellOtherMonthView(true);
    cal.setGridStyle(1);
    cal.setCellSelectStyle(4);
    cal.resize(351, 266);
    cal.setLocked(false);
    cal.show();
    const int changes = 1000;
    const double ms = bench::medianMs(
        [&]() {
          for (int i = 0; i < changes; ++i) {
            cal.setCalMonth(i % 12 + 1);
            for (int day = 1; day <= cal.GetMonthDays(); ++day) cal.DayMarking(day, 5, true, QStringLiteral("meeting"));
            cal.Refresh();
          }
        },
        3);
    std::printf("%-22s %d month changes with every day marked: %.1f ms, %.3f ms per change\n", v.name, changes, ms,
                ms / changes);
  }
  return 0;
}
