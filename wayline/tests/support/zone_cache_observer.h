// The observer of a zone cache whose zone information is a numbered record:
// it records what the cache asks (the infos made, the zones named, reloaded
// and released, the frees) and evicts the zones a test lets it; it can
// refuse to make infos. Its file names lie in a folder that does not exist.
#pragma once
#include <set>
#include <string>
#include <vector>

#include "Engine/Utils/ZonesCache.h"

namespace wayline_test {

struct ZoneInfo {
  int id = 0;
};

// Records what the cache asks; evicts what it is told to.
class ZoneCacheObserver : public TZoneCacheObserver<uint32, uint32, ZoneInfo*> {
 public:
  bool LoadExternalZones() override { return true; }
  bool CreateZoneInfo(ZoneInfo*& info) override {
    if (refuse) return false;
    info = new ZoneInfo();
    info->id = ++made;
    infos.push_back(info);
    return true;
  }
  void MarkOwnFile(ZoneInfo*&) override {}
  void FreeAllZoneInfos() override {
    for (ZoneInfo* i : infos) delete i;
    infos.clear();
    ++freedAll;
  }
  void ReleaseZoneData(ZoneInfo*& info) override { released.push_back(info ? info->id : -1); }
  const char* FileMask() override { return "*.z"; }
  void FileName(uint32 mapId, uint32 zone, tq7PWString& path) override {
    path = tq7PWString(("/nonexistent/" + std::to_string(mapId) + "_" + std::to_string(zone) + ".z").c_str());
    named.push_back(zone);
  }
  bool ParseFileName(const tq7PWString&, uint32&, uint32&) override { return false; }
  void ReloadZoneTiles(uint32 zone, ZoneInfo*&) override { reloaded.push_back(zone); }
  bool MayEvict(uint32 zone, ZoneInfo*&) override { return evictable.count(zone) != 0; }

  bool refuse = false;
  int made = 0, freedAll = 0;
  std::vector<ZoneInfo*> infos;
  std::vector<int> released;
  std::vector<uint32> named, reloaded;
  std::set<uint32> evictable;
};

}  // namespace wayline_test
