// Stand-in of the map service object until its own work lands: the answers
// the engine and the scene read and the calls of the command server,
// journalled.
#pragma once
#include "Engine/Standins/Standins.h"

struct TMapViewState;
#include "Platform/DString.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"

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

namespace tq7Api {
class IProgressListener;
}
namespace tq7ApiImpl {
class CRoutesCollection;
}

class CMapService {
 public:
  void SetProgressListener(tq7Api::IProgressListener* l) { progressListener = l; }
  tq7Api::IProgressListener* progressListener = nullptr;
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
  // The map service's preference that keeps the user's colour scheme while navigating.
  bool GetSchemePreference() const { return schemePreference; }
  bool schemePreference = false;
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
  // Screen element areas (x, y, width, height) and the shown-elements mask.
  void GetElementArea(int32 element, int32 out[4]) const {
    for (int i = 0; i < 4; ++i) out[i] = element >= 0 && element < 8 ? elementAreas[element][i] : 0;
  }
  bool IsElementShown(uint32 flag) const { return (shownElements & flag) != 0; }
  // The speed-alarm sign as the map service shows it: screen position,
  // speed text, plate colour and whether it is shown.
  struct TSpeedAlarm {
    int32 x = 0, y = 0;
    tq7PWString text;
    uint32 color = 0xFFFFFFFFu;
    bool shown = false;
  };
  const TSpeedAlarm& GetSpeedAlarm() const { return speedAlarm; }
  TSpeedAlarm speedAlarm;
  int32 elementAreas[8][4] = {};
  uint32 shownElements = 0xFFFFFFFFu;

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
  int32 viewMode = 0;      // 1 and 4 follow the vehicle
  int32 settingValue = 0;  // handed to guidance as its look-ahead switch
  bool followCar = false;
  bool specialView = false;                // the map service's special-view state
  // The server's view switch and relays (journalled; the map service
  // object proper comes with its own work). DeactivateView saves the
  // engine's view state into viewState, ActivateView loads it (showing
  // viewMapId) and makes this service the server's current one.
  void DeactivateView();
  void ActivateView();
  TMapViewState* viewState = nullptr;
  uint32 viewMapId = 1;
  // The map the service shows and the routes it shows on it.
  uint32 GetMapId() const { return viewMapId; }
  tq7ApiImpl::CRoutesCollection* GetRoutesCollection() { return routesCollection; }
  tq7ApiImpl::CRoutesCollection* routesCollection = nullptr;
  void NotifyProgress() { standin::Record("CMapService::NotifyProgress"); }
  void RequestRedraw(uint32 bits) { standin::Record("CMapService::RequestRedraw %u", bits); }
  void PurgeLabels() { standin::Record("CMapService::PurgeLabels"); }
  void Redraw() { standin::Record("CMapService::Redraw"); }
  void OnLandmarkStoreUpdated(int32 store) { standin::Record("CMapService::OnLandmarkStoreUpdated %d", store); }
  void OnMapDataChanged(const void* area, bool flag, int32 mode) {
    standin::Record("CMapService::OnMapDataChanged %d %d %d", area ? 1 : 0, flag ? 1 : 0, mode);
  }
  bool HasRenderingContext() const { return renderingContext; }
  bool renderingContext = true;
  // Map selection: the map waited for (-1 none) and the answers.
  bool SetMap(int32 mapId) {
    standin::Record("CMapService::SetMap %d", mapId);
    return !standin::Fails("CMapService::SetMap");
  }
  void SelectMapAtViewCentre() { standin::Record("CMapService::SelectMapAtViewCentre"); }
  bool RequestPendingMap() { return standin::Call("CMapService::RequestPendingMap"); }
  void ReplaceRemovedMap() { standin::Record("CMapService::ReplaceRemovedMap"); }
  int32 pendingMapId = -1;
  // Selects the map at a point (id -1: the one found there).
  void SetMapId(const vec2i& point, int32 id) {
    standin::Record("CMapService::SetMapId %d %d %d", point.x, point.y, id);
  }
  void ResetViewState() { standin::Record("CMapService::ResetViewState"); }
  double shownHeading = 0.0;               // the heading handed in by guidance (radians)
  float arrowAnchor[2] = {0.5f, 0.5f};     // where a moving arrow is held (fractions)
  TMapServiceFades fades;
  int framesDrawn = 0;
  // Called after each drawn frame (tests).
  void (*frameHook)(void*) = nullptr;
  void* frameHookArg = nullptr;
};

