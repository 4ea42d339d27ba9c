// A navigation layout of no display whose drawn items go to the call
// journal ("NavLayout::DrawItem <kind>").
#pragma once
#include "Engine/TQ7CommonUi/NavLayout.h"
#include "support/call_journal.h"

namespace wayline_test {

class JournaledNavLayout : public CTQ7NavLayoutMgr {
 public:
  void SetDisplayMode(int32) override {}
  bool IsARToggleBlocked() override { return false; }
  void DrawItem(int32 kind, int32, int32, int32, int32, int32, int32, int32) override {
    wayline_test::journal::Record("NavLayout::DrawItem %d", kind);
  }
};

}  // namespace wayline_test
