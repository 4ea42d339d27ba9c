// The heading smoother's observer: the headings it is told to show, in
// order.
#pragma once
#include <vector>

#include "Engine/Gps/HeadingSmoother.h"

namespace wayline_test {

struct ShownHeadings : TQ7::GSensor::IHeadingSmootherObserver {
  void OnShownHeading(int16 h) override { headings.push_back(h); }
  std::vector<int16> headings;
};

}  // namespace wayline_test
