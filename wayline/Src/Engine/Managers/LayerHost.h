// What the map layers read of their surroundings: the owning map service
// (day/night transition, night mode, colour fade), the scene (view state,
// satellite view, redraw requests, string resources), the map controller
// (levels and their altitudes) and the renderer (pixel density, fonts, icon
// database). The map service fills one record per map view.
#pragma once
#include <functional>
#include <map>
#include <set>
#include <string>

#include "Platform/TQ7Types.h"

namespace tq7Api {
namespace Icon {
class Service;
}  // namespace Icon
class ILandmarkStoresSelection;
}  // namespace tq7Api

class CRenderStyleMgr;
class tq7PFontRenderer;

struct TLayerHost {
  enum { kLevelCount = 113, kLowestLevel = 17, kHighestLevel = 112 };

  TLayerHost();

  // Map service: initialised once its start succeeded; whether it has a map
  // controller at the moment (none: it has none).
  bool initialised = false;
  std::function<bool()> hasMapController;
  bool HasMapController() const { return hasMapController && hasMapController(); }
  bool nightMode = false;
  int32 transition = 0;  // 0 day ... 256 night
  // The running day/night transition: from its start level towards night
  // (direction 1) or day (-1), 256 levels in its duration.
  bool nightTransitionRunning = false;
  int32 nightTransitionFrom = 0, nightTransitionDirection = 0;
  uint32 nightTransitionMs = 0;
  uint64 nightTransitionStartUs = 0;
  // Colour fade: 256 at the start, 0 after its duration.
  uint64 (*clockMs)() = nullptr;
  uint64 fadeStartMs = 0;
  uint32 fadeDurationMs = 0;
  bool fadeRunning = false;
  int32 ColorFadeValue() const;
  void StartColorFade(uint32 durationMs);

  // Scene.
  uint32 satelliteMode = 0;
  bool satelliteValid = false;
  bool continuousZoom = false;
  bool continuousMove = false;
  // A held rotation or tilt of the view (the scene's turn action).
  bool continuousTilt = false;
  uint32 redrawFlags = 0;
  bool builtInScheme = true;
  // The view's string resources (the scene's strings by id); without them
  // the texts listed here.
  std::function<const wchar*(uint32)> stringResources;
  std::map<uint32, std::u16string> strings;
  bool SatelliteNight() const { return (satelliteMode & 2u) && !(satelliteMode & 1u) && satelliteValid; }
  std::u16string GetString(uint32 id) const;
  // The scene's redraw: the flags go into its redraw mask (0 only raises
  // the engine's redraw request); the refresh asks the scene's current map
  // for a refresh.
  std::function<void(uint32)> redraw;
  std::function<void()> refreshMap;
  // The visibility update of the scene's extension resources for an
  // altitude.
  std::function<void(float)> updateExtensions;
  void SetRedrawFlags(uint32 flags) {
    redrawFlags |= flags;
    if (redraw) redraw(flags);
  }
  void RequestRedraw() {
    if (redraw) redraw(0);
  }
  void RefreshMap() {
    if (refreshMap) refreshMap();
  }

  // Map controller: altitude per level (higher level, lower altitude).
  float levelValue[kLevelCount];
  int32 currentLevel = kLowestLevel;
  // Whether the view follows the position (the map controller's view flag).
  bool viewFlag = false;
  float widthFactor = 1.0f;
  float altitude = 1000.0f;
  bool cameraModeOne = false;
  float viewAngle = 1.0f;  // radians
  // Camera zoom levels of the render styles, 0 nearest to 22 farthest, with
  // their altitudes (rising).
  enum { kZoomLevelCount = 23 };
  float zoomAltitude[kZoomLevelCount];
  int32 zoomLevel = 0;
  float cameraTilt = 0.0f;
  float perspectiveTop = 1.0f, perspectiveBottom = 1.0f;
  int32 screenHeight = 480;
  // The area-label threshold of the quadtree map the scene shows: its
  // detailed level (none without a map: only the kinds labelled at every
  // level are).
  std::function<int32()> areaLabelThreshold;
  bool AreaLabelThreshold(int32& level) const {
    if (!areaLabelThreshold) return false;
    level = areaLabelThreshold();
    return level >= 0;
  }
  float ZoomAltitude(int32 level) const {
    return zoomAltitude[level < 0 ? 0 : level >= kZoomLevelCount ? kZoomLevelCount - 1 : level];
  }
  float GetLevelValue(int32 level) const;
  // The nearest level, 17 to 112.
  int32 GetLevelOfAltitude(float altitude) const;

  // Resource base folders of the application (for reading and for
  // writing), each ending in a separator.
  std::u16string resourceBase;
  std::u16string resourceBaseWrite;

  // Renderer and services.
  float pixelsPerMm = 1.0f;
  tq7PFontRenderer* fontRenderer = nullptr;
  tq7Api::Icon::Service* iconDatabase = nullptr;
  CRenderStyleMgr* renderStyles = nullptr;

  // The map service's display selection of landmark stores (none: nothing
  // selected).
  tq7Api::ILandmarkStoresSelection* landmarkStores = nullptr;

  // The map service that is current for the process.
  static TLayerHost*& Current();
};
