// The installed maps list's host that names the online data folder (a test
// sets it, ending in '/') and records what the list asks and reports. It
// stands for a scene with a current map service, which shows the map
// `shown` (none at first, -1) and switches to any other map asked for.
// Until a test sets them, its other answers are the interface's own
// defaults: no country (the world map's land is the rectangle `rect` of
// `country`, empty at first; a probe answers by its position alone), every
// action on maps allowed, offline, the tile cache refreshed.
#pragma once
#include <string>
#include <vector>

#include "Engine/MapRes/ListInstalledMaps.h"

namespace wayline_test {

struct OnlineFolderHost : CInstalledMapsList::IHost {
  const wchar* GetOnlineFolder() override { return folder.c_str(); }
  int32 GetShownMapId() override { return shown; }
  // A current map service that shows the map shown (none at -1).
  bool ShowMapId(uint32 id) override {
    if (shown == int32(id)) return false;
    shown = int32(id);
    return true;
  }
  int32 GetCountryAt(const vec2i& p, int32 radius) override {
    probes.push_back({p.x, p.y, radius});
    return p.x >= rect.left && p.x < rect.right && p.y >= rect.top && p.y < rect.bottom ? country : 255;
  }
  void OnOnlineModeFailed(int32 reason) override { failures.push_back(reason); }
  bool OnlineModeAction(CInstalledMapsList::TOnlineModeAction a, const tq7std::vector<tq7PWString>& list) override {
    actions.push_back(int(a));
    for (const tq7PWString& t : list) codes.push_back(std::u16string(t.GetString()));
    return answer;
  }
  void GoOffline() override { ++offline; }
  bool IsOnline() override { return online; }
  void DropMap(uint32 id) override { dropped.push_back(id); }
  void RegionBoxChanged(const recti&) override { ++boxes; }
  void RefreshContent() override { ++contentRefreshes; }
  bool RefreshTileCache() override { return refreshOk; }

  std::u16string folder;
  int32 shown = -1;
  int32 country = 255;
  recti rect;
  // Each world map probe as {x, y, radius}.
  std::vector<std::vector<int32>> probes;
  std::vector<int32> failures;
  std::vector<int> actions;
  std::vector<std::u16string> codes;
  bool answer = true, online = false;
  int offline = 0;
  std::vector<uint32> dropped;
  uint32 boxes = 0;
  int contentRefreshes = 0;
  bool refreshOk = true;
};

}  // namespace wayline_test
