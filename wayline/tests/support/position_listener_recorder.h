// A position service's listener: the count of reports, of those that carry
// a valid position with status 0, and the last status (-1 before any).
#pragma once
#include <PositionApi.h>

namespace wayline_test {

struct PositionListenerRecorder : tq7Api::IPositionListener {
  void PositionInfoUpdated(const tq7Api::IPosition& p, int status) override {
    ++calls;
    last = status;
    if (status == 0 && p.IsValid()) ++valid;
  }
  int calls = 0, valid = 0, last = -1;
};

}  // namespace wayline_test
