// A label sink as the label manager is one, called from the tile jobs under
// its own lock: it keeps every label added (it owns none of them; the test
// deletes them) and, in order, the additions and the settlement orderings
// after one; it wants all node classes and minor settlements unless a test
// says otherwise.
#pragma once
#include <mutex>
#include <utility>
#include <vector>

#include "Engine/Managers/MapScene.h"

namespace wayline_test {

struct LabelSinkRecorder : ILabelSink {
  void AddLabel(TLabelItemBase* l) override {
    std::lock_guard<std::mutex> hold(lock);
    labels.push_back(l);
    events.push_back({l, false});
  }
  void OrderCityLabels(TLabelItemBase* l) override {
    std::lock_guard<std::mutex> hold(lock);
    events.push_back({l, true});
  }
  bool ShowsAllNodeClasses() override { return allClasses; }
  bool ShowsMinorSettlements() override { return minor; }
  std::mutex lock;
  std::vector<TLabelItemBase*> labels;
  // (label, true for an ordering after it was added)
  std::vector<std::pair<TLabelItemBase*, bool>> events;
  bool allClasses = true, minor = true;
};

}  // namespace wayline_test
