#pragma once
// Timing helpers the benchmarks share.

#include <QElapsedTimer>
#include <algorithm>
#include <functional>
#include <vector>

namespace bench {

// The median of `times` runs of `run`, in milliseconds; `setup` runs before each one
// and is not timed.
inline double medianMs(const std::function<void()>& setup, const std::function<void()>& run, int times = 7) {
  std::vector<double> ms;
  for (int i = 0; i < times; ++i) {
    if (setup) setup();
    QElapsedTimer clock;
    clock.start();
    run();
    ms.push_back(double(clock.nsecsElapsed()) / 1e6);
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

inline double medianMs(const std::function<void()>& run, int times = 7) { return medianMs({}, run, times); }

}  // namespace bench
