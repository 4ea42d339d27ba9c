// The owner of a zone cache that has no zone files: no installed zones, a
// zone info for every new entry, no file names it could parse, nothing to
// release or reload.
#pragma once
#include "Engine/Utils/ZonesCache.h"

namespace wayline_test {

template <typename Id, typename Key>
struct FilelessZoneOwner : public TZoneCacheObserver<Id, Key, int> {
  bool LoadExternalZones() override { return true; }
  bool CreateZoneInfo(int& info) override {
    info = 1;
    return true;
  }
  void MarkOwnFile(int&) override {}
  void FreeAllZoneInfos() override {}
  void ReleaseZoneData(int&) override {}
  const char* FileMask() override { return "*"; }
  void FileName(Id, Key, tq7PWString&) override {}
  bool ParseFileName(const tq7PWString&, Id&, Key&) override { return false; }
  void ReloadZoneTiles(Key, int&) override {}
};

}  // namespace wayline_test
