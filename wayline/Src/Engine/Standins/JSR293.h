// Stand-in of the map, navigation and alarm services: the list of map
// services with the current one, the navigation service and the per-service
// answers the engine and the scene read.
#pragma once
#include "Engine/Gps/AdvancedLocation.h"
#include "Engine/Standins/Standins.h"
#include "Platform/TQ7Time.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"

class CNavigationService {
 public:
  void DrawRoute() { standin::Record("CNavigationService::DrawRoute"); }
  void DrawRouteSymbols() { standin::Record("CNavigationService::DrawRouteSymbols"); }
  void UpdateRouteDrawing() { standin::Record("CNavigationService::UpdateRouteDrawing"); }
  void OnTick() { ++ticks; }
  // Any of the three simulation flags.
  bool IsSimulating() const { return simulationFlags[0] || simulationFlags[1] || simulationFlags[2]; }
  void RefreshOnlineRoutes() { standin::Record("CNavigationService::RefreshOnlineRoutes"); }
  int ticks = 0;
  uint8 simulationFlags[3] = {0, 0, 0};
  TQ7::TAdvancedLocation simulatedLocation;
};

// The fade levels the application map service keeps for the scene.
struct TMapServiceFades {
  int16 showValue = 0;
  int16 showStart = 0;
  int16 showDirection = 1;
  uint32 showDuration = 0;
  bool showRunning = false;
  uint64 showStartUs = 0;
  int16 transitionValue = 0;
  uint32 transitionDuration = 0;
  bool transitionRunning = false;
  uint64 transitionStartUs = 0;
};

class CMapService {
 public:
  void NotifyProgressListener(int32 value, const wchar*) {
    standin::Record("CMapService::NotifyProgressListener %d", value);
  }
  void OnFrameDrawn(bool allLoaded) {
    ++framesDrawn;
    standin::Record("CMapService::OnFrameDrawn %d", allLoaded ? 1 : 0);
    if (frameHook) frameHook(frameHookArg);
  }
  bool IsRouteAnimating() const { return routeAnimation; }
  bool IsAugmentedReality() const { return augmentedReality; }
  // The two watermark flags are set and the variant is not a permanent one.
  bool IsShowingTimedWatermark() const {
    uint32 low = variant & 0xFFFF;
    return watermarkFlags && low != 16 && low != 32;
  }
  bool IsShowingWatermark() const { return watermarkFlags; }
  uint8 GetWatermarkAlpha() const { return watermarkAlpha; }
  bool HasPendingOnlineRequest() const { return pendingOnline; }
  uint32 GetRenderingStarts() const { return renderingStarts; }
  bool WantsFollowOnStart() const { return followOnStart; }
  int32 GetScreenRotation() const { return screenRotation; }
  int32 GetTilesInViewStatus(bool /*flag*/) const { return tilesInViewStatus; }

  bool routeAnimation = false;
  bool augmentedReality = false;
  bool watermarkFlags = false;
  uint32 variant = 0;
  uint8 watermarkAlpha = 255;
  bool pendingOnline = false;
  uint32 renderingStarts = 1;
  bool followOnStart = false;
  int32 screenRotation = 0;  // 0 to 3, quarter turns
  int32 tilesInViewStatus = 0;
  bool navigationDisplay = false;
  TMapServiceFades fades;
  int framesDrawn = 0;
  // Called after each drawn frame (tests).
  void (*frameHook)(void*) = nullptr;
  void* frameHookArg = nullptr;
};

class CJSRClient {
 public:
  CNavigationService* GetNavigationService(bool create) {
    if (!nav && create) nav = &ownNav;
    return nav;
  }
  bool SwitchToOnlineServices() { return standin::Call("CJSRClient::SwitchToOnlineServices"); }
  CNavigationService* nav = nullptr;
  CNavigationService ownNav;
};

class CJSRServer {
 public:
  uint32 GetMapServiceCount() const { return services.size(); }
  CMapService* GetCurrentMapService() const { return current; }
  // The application's own map service (the first one).
  CMapService* GetAppMapService() const { return services.size() ? services[0] : nullptr; }
  bool IsFirst(const CMapService* s) const { return services.size() && services[0] == s; }
  bool IsLast(const CMapService* s) const { return services.size() && services[services.size() - 1] == s; }
  // Makes the next map service current (round robin).
  void NextMapService() {
    ++rotations;
    if (!rotate || services.size() < 2) return;
    uint32 i = 0;
    while (i < services.size() && services[i] != current) ++i;
    current = services[(i + 1) % services.size()];
  }
  void ReleaseCommandQueue() { standin::Record("CJSRServer::ReleaseCommandQueue"); }
  void NotifyMapsReloaded() { standin::Record("CJSRServer::NotifyMapsReloaded"); }
  void UpdateScene() { standin::Record("CJSRServer::UpdateScene"); }
  CJSRClient* GetClient() { return &client; }

  tq7std::vector<CMapService*> services;
  CMapService* current = nullptr;
  bool rotate = false;
  int rotations = 0;
  CJSRClient client;
};
