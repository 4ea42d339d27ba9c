// A landmark store manager that knows two stores: a persistent store a test
// holds open (id 0x1000000) and a local-search result store without
// categories (0xD000000). It opens them as often as asked and counts the
// opened ones not released yet; it creates, adds and deletes no store (-4),
// and lists none.
#pragma once
#include "Engine/JSR293/Landmarks/LandmarkStore.h"
#include "LandmarkApi.h"

namespace wayline_test {

class HeldLandmarkStores : public tq7Api::ILandmarkStoreManager {
 public:
  int32 CreateLandmarkStore(const tq7Api::IString&, TLandmarkStoreAccess, int32, const tq7Api::IString*) override {
    return -4;
  }
  int32 AddLandmarkStoreFile(const tq7Api::IString&, const tq7Api::IString&) override { return -4; }
  int32 CreateVirtualLandmarkStore(const tq7Api::IString&, int32) override { return -4; }
  int32 DeleteLandmarkStore(int32) override { return -4; }
  tq7Api::ILandmarkStoreEnumerator& GetStoreEnumerator(int32) override { return none; }
  int32 GetStoreKind(int32 id) override { return id >> 24; }
  tq7Api::ILandmarkStore* OpenLandmarkStore(int32 id) override {
    tq7Api::ILandmarkStore* s = id == 0x1000000 ? persistent : id == 0xD000000 ? &least : nullptr;
    if (s) ++opened;
    return s;
  }
  int32 ReleaseLandmarkStore(tq7Api::ILandmarkStore*) override { return --opened; }
  void AddListener(tq7Api::ILandmarkStoreListener*) override {}
  void RemoveListener(tq7Api::ILandmarkStoreListener*) override {}

  struct None : tq7Api::ILandmarkStoreEnumerator {
    int32 GetStoreCount() override { return 0; }
    int32 GetStoreIdAt(int32) override { return -12; }
  } none;
  tq7Api::ILandmarkStore* persistent = nullptr;  // the store the test holds open
  CLeastLandmarkStore least{0xD000000, 13, u"Local search"};
  int32 opened = 0;
};

}  // namespace wayline_test
