// An overlay owner whose culling ("Overlay::Cull") and drawing
// ("Overlay::Draw") go into the call journal; it culls as the test owner
// does.
#pragma once
#include "support/call_journal.h"
#include "support/overlay_owner.h"

namespace wayline_test {

class JournalOverlayOwner : public overlay_test::TestOwner {
 public:
  bool CollectVisibleTiles(TOverlayTileVector& out, const TQuadtreeView& view,
                           const IQuadtreeCustomizationPtr& self) override {
    journal::Record("Overlay::Cull");
    return TestOwner::CollectVisibleTiles(out, view, self);
  }
  void AfterDrawItems() override { journal::Record("Overlay::Draw"); }
};

}  // namespace wayline_test
