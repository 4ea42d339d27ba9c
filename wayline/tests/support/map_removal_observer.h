// An observer of the open maps that counts the removals it is told of and
// keeps whether the removed map was still found by its id when told.
#pragma once
#include "Engine/QTMap/QTMultiMapMgr.h"

namespace wayline_test {

struct MapRemovalObserver : CQTMultiMapMgr::TMultiMapObserver {
  CQTMultiMapMgr* mgr = nullptr;
  int calls = 0;
  bool stillOpen = false;
  void OnMapRemoved(uint32 id) override {
    ++calls;
    stillOpen = mgr->GetMap(id) != nullptr;
  }
};

}  // namespace wayline_test
