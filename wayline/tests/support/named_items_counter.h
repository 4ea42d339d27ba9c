// A sink of the overlay service's tile replies that counts the items with a
// name and keeps nothing else.
#pragma once
#include "Engine/Utils/OverlayReplies.h"

namespace wayline_test {

struct NamedItemsCounter : TOverlayTilesResponse::ISink {
  uint64 items = 0;
  void OnDescription(const OverlayReplies::TDescription<uint32>&) override {}
  void OnIcon(uint32, uint8, const OverlayReplies::TIconBytes&) override {}
  void OnItem(TOverlayTilesResponse&, TOverlayTilesResponse::Item& item) override { items += item.name.GetDataLength() != 0; }
  void OnComplete(TOverlayTilesResponse&) override {}
};

}  // namespace wayline_test
