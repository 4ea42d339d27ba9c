// Owners of landmark stores opened without the store manager. One records
// what the stores report and hands out store ids the way the manager does
// while every store it named stays registered (the kind in the top byte,
// a distinct number below it). Interface strings and built-in category
// names are unknown, as to the manager without a scene.
#pragma once
#include <string>
#include <vector>

#include "Engine/JSR293/Landmarks/LandmarkStore.h"

namespace wayline_test {

class RecordingStoreOwner : public ILandmarkStoreOwner {
 public:
  // Each report as "event store item".
  void Notify(int32 store, int32 event, int32 item) override {
    events.push_back(std::to_string(event) + " " + std::to_string(store) + " " + std::to_string(item));
  }
  int32 AllocateStoreId(int32 kind) override { return (kind << 24) | next++; }
  std::vector<std::string> events;
  int32 next = 0;
};

// The same owner where nothing looks at the reports: ids as the manager
// hands them out, reports dropped.
class QuietStoreOwner : public ILandmarkStoreOwner {
 public:
  void Notify(int32, int32, int32) override {}
  int32 AllocateStoreId(int32 kind) override { return (kind << 24) | next++; }
  int32 next = 0;
};

}  // namespace wayline_test
