// The label manager's label source for tests, with tiles whose label jobs
// append labels as map tiles do, and labels whose answers a test sets and
// whose existence it can ask (Alive).
#pragma once
#include <algorithm>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "Engine/Managers/LabelMgr.h"

namespace wayline_test {

// Labels are made on the pool's workers too.
inline std::mutex& LiveLock() {
  static std::mutex m;
  return m;
}
inline std::set<const void*>& Live() {
  static std::set<const void*> live;
  return live;
}

// A label with settable answers; Live() tells whether it still exists.
struct FakeLabel : TLabelItemBase {
  FakeLabel(int32 layer, int32 x, int32 y = 0, int32 map = 1) {
    m_nLayer = layer;
    m_WorldPos = vec2i(x, y);
    m_nMapId = map;
    std::lock_guard<std::mutex> hold(LiveLock());
    Live().insert(this);
  }
  ~FakeLabel() override {
    std::lock_guard<std::mutex> hold(LiveLock());
    Live().erase(this);
  }
  const void* GetMapObject() const override { return hasObject ? &object : nullptr; }
  void ClearCollectedMark() override { collected = false; }
  void SetCollectedMark() override { collected = true; }
  void ReleaseObjectData() override { released = true; }
  bool CanBeRemoved(const TLabelView&) const override { return removable; }
  void DetachMapObject() override { hasObject = false; }
  void SetObjectFlag() override {}
  void ClearObjectFlag() override {}
  bool TestObjectFlag() const override { return false; }
  TOrderInfo GetOrderInfo() const override { return info; }

  int object = 0;
  bool hasObject = true, removable = false, collected = true, released = false;
  TOrderInfo info;
};

inline bool Alive(const void* p) {
  std::lock_guard<std::mutex> hold(LiveLock());
  return Live().count(p) != 0;
}

// A tile whose label job appends its labels, as a map tile does.
struct FakeTile {
  CLabelMgr* mgr = nullptr;
  std::vector<std::pair<int32, int32>> labels;  // layer, x
  void Execute(uint32 operation) {
    if (operation != 3) return;
    for (auto& l : labels) mgr->AddLabel(new FakeLabel(l.first, l.second, int32(l.second % 7)));
  }
};

struct FakeSource : ILabelSource {
  bool suspended = false, world = false, maps = true;
  std::map<int32, uint32> loaded{{1, 0x2 | 0x4 | 0x8}};
  std::vector<FakeTile*> tiles;
  uint32 shuffleSeed = 0;
  std::set<const TLabelItemBase*> hiddenCountries, worldCollected;
  std::vector<TLabelItemBase*> countries;  // owned by the test
  CLabelMgr* mgr = nullptr;

  bool AreLabelsSuspended() override { return suspended; }
  bool IsMapDrawingOn() override { return true; }
  bool AreMapLabelsOn() override { return true; }
  bool IsWorldView() override { return world; }
  bool HasMapManager() override { return maps; }
  bool GetMapLabelFlags(int32 id, uint32& flags) override {
    auto it = loaded.find(id);
    if (it == loaded.end()) return false;
    flags = it->second;
    return true;
  }
  void MakeTileJobs(tq7std::vector<tq7std::procedure<void>>& jobs) override {
    std::vector<FakeTile*> order = tiles;
    if (shuffleSeed) std::shuffle(order.begin(), order.end(), std::mt19937(shuffleSeed));
    for (FakeTile* t : order) jobs.push_back(tq7std::procedure<void>(t, &FakeTile::Execute, uint32(3)));
  }
  TLabelView GetLabelView() override { return TLabelView(); }
  void CollectCountryLabels(CLabelMgr& m) override {
    for (TLabelItemBase* c : countries) {
      const auto& list = m.GetLabels();
      if (!hiddenCountries.count(c) && std::find(list.begin(), list.end(), c) == list.end()) m.AddLabel(c);
    }
  }
  bool IsCountryLabelVisible(const TLabelItemBase& l) override { return !hiddenCountries.count(&l); }
  bool IsWorldLabelCollected(const TLabelItemBase& l) override { return worldCollected.count(&l) != 0; }
  void SetWorldLabelCollected(TLabelItemBase& l, bool on) override {
    if (on)
      worldCollected.insert(&l);
    else
      worldCollected.erase(&l);
  }
};

}  // namespace wayline_test
