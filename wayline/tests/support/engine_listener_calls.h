// An engine listener that writes what the engine tells it, in order, as
// text: "installed <map id>", "tile <map id> <tile id> <zone file or ->",
// "online 1" or "online 0".
#pragma once
#include <string>
#include <vector>

#include "Engine/Managers/Engine.h"
#include "Platform/DString.h"

namespace wayline_test {

class EngineListenerCalls : public IEngineListener {
 public:
  void OnMapInitialized(uint32 id) override { calls.push_back("installed " + std::to_string(id)); }
  void OnTileLoaded(uint32 mapId, uint32 tileId, const wchar* zoneFile) override {
    calls.push_back("tile " + std::to_string(mapId) + " " + std::to_string(tileId) + " " +
                    (zoneFile ? tq7PAString(zoneFile).GetString() : "-"));
  }
  void OnOnlineStateChanged(bool online) override { calls.push_back(std::string("online ") + (online ? "1" : "0")); }
  std::vector<std::string> calls;
};

}  // namespace wayline_test
