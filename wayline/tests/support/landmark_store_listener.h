// A listener of the landmark store manager that records every report, as
// "added", "updated", "removed", "category", "store added" and "store
// removed" with the store and item.
#pragma once
#include "Engine/JSR293/Landmarks/LandmarkStoreMgr.h"
#include "support/service_host.h"

namespace wayline_test {

class StoreEventsRecorder : public tq7Api::ILandmarkStoreListener, public CallRecorder {
 public:
  void OnLandmarkAdded(int32 s, int32 l) override { Add("added", s, l); }
  void OnStoreItemUpdated(int32 s, int32 i) override { Add("updated", s, i); }
  void OnStoreItemRemoved(int32 s, int32 i) override { Add("removed", s, i); }
  void OnCategoryAdded(int32 s, int32 c) override { Add("category", s, c); }
  void OnStoreAdded(int32 s) override { Add("store added", s); }
  void OnStoreRemoved(int32 s) override { Add("store removed", s); }
};

}  // namespace wayline_test
