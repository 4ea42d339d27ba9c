// The host's UI listener as the Java bridge registers it for positions: the
// count of position notices, and of those with a valid position and status 0.
#pragma once
#include <CommonUiListener.h>

namespace wayline_test {

struct HostFixesListener : tq7Api::ITQ7CommonUIListener {
  void OnPositionInfoUpdated(const tq7Api::IPosition* p, int32_t status) override {
    ++calls;
    if (p && p->IsValid() && status == 0) ++valid;
  }
  int calls = 0, valid = 0;
};

}  // namespace wayline_test
