// An observer of a category list that records "added 1" / "removed 1" for
// each change, "added 0" / "removed 0" when told with a null item.
#pragma once
#include "Engine/JSR293/Landmarks/LandmarkStoresSelection.h"
#include "support/service_host.h"

namespace wayline_test {

class CategoryListRecorder : public TCategoryListObserver, public CallRecorder {
 public:
  virtual ~CategoryListRecorder() {}
  void OnItemAdded(CJSRLandmarkCategoryRecord* item) override { Add("added", item != nullptr); }
  void OnItemRemoved(CJSRLandmarkCategoryRecord* item) override { Add("removed", item != nullptr); }
  void Clear() { calls.clear(); }
};

}  // namespace wayline_test
