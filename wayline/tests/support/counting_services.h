// Engine services that make and free route preferences as the services
// manager does, counting those alive and those released; with noMemory set
// every request fails as it does when memory runs out. No icon database,
// no content manager.
#pragma once
#include "Engine/ApiImpl/Values/RoutePreferencesImpl.h"
#include "Platform/Periphery/EngineServices.h"

namespace wayline_test {

class CountingServices : public tq7Api::IEngineServices {
 public:
  tq7Api::IIconDatabase* GetIconDatabase() override { return nullptr; }
  tq7Api::IInstalledContent* GetContentManager() override { return nullptr; }
  int32 ProduceRoutePreferences(tq7Api::IRoutePreferences*& out) override {
    if (noMemory) {
      out = nullptr;
      return -14;
    }
    // (From the engine's memory manager, as the services manager makes them.)
    out = new tq7ApiImpl::CRoutePreferencesImpl();
    if (!out) return -14;
    ++live;
    return 0;
  }
  void ReleaseRoutePreferences(tq7Api::IRoutePreferences* p) override {
    if (!p) return;
    ++released;
    --live;
    delete static_cast<tq7ApiImpl::CRoutePreferencesImpl*>(p);
  }
  bool noMemory = false;
  int live = 0, released = 0;
};

}  // namespace wayline_test
