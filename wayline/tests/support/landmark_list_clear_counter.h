// An observer of a list of landmarks that counts the times the list tells
// it was emptied (a removal of no one item).
#pragma once
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Platform/Periphery/ApiList.h"

namespace wayline_test {

struct LandmarkListClearCounter : tq7ApiImpl::CListImpl<tq7Api::ILandmark, CJSRLandmark>::IListImplObserver {
  void OnItemAdded(CJSRLandmark*) override {}
  void OnItemRemoved(CJSRLandmark* e) override { cleared += e == nullptr; }
  int cleared = 0;
};

}  // namespace wayline_test
