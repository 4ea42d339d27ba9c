// The per-view record each map service keeps: the engine, the renderer and
// the scene save their per-view fields into it when another map service
// becomes current, and restore them when it is current again.
#pragma once
#include <cfloat>
#include <memory>

#include "Engine/Camera/3DCamera.h"
#include "Engine/Camera/MapController.h"
#include "Engine/Landmarks/LandmarkRes.h"
#include "Engine/Managers/LabelMgr.h"
#include "Engine/MapRes/WorldMap/SceneWorldMap.h"
#include "Engine/Navigation/HorizonData.h"
#include "Engine/Graphics/OpenGLStatus.h"
#include "Platform/TQ7Types.h"

class CMapController;
class CQTreeNode;
class CInfoToolMgr;
class CLabelMgr;
class CLayerMgr;
class CRenderStyleMgr;
struct TOverlayCullingSlot;
struct TNavigationViewState;

// A key-driven action of the scene (zoom, move or turn).
struct TKeyAction {
  bool running = false;
  int32 stopRequest = 0;
  int32 value = 0;  // zoom kind, move direction (4 none), turn kind (8 none)
};

// Fixed-point screen geometry of line drawing (factor 32).
struct TScreenGeometry {
  enum { kDirections = 16, kOffsets = 1001, kSmallCache = 16, kLargeCache = 256 };
  vec2i a[kDirections];
  vec2i b[kDirections];
  vec2i join[kDirections][kDirections];
  vec2i join2[kDirections][kDirections];
  bool sharp[kDirections][kDirections];
  int32 offsets[kOffsets];  // round(s * m), m = -500..500
  int32 scaled1024 = 0;     // round(s * 1024)
  float scale = -1.0f;      // s; -1 until built
  float horizontalScale = -1.0f;
  float cacheKey[2] = {0.0f, 0.0f};
  vec2i smallCache[2][kSmallCache];
  vec2i largeCache[2][kLargeCache];
  const int32* Offset0() const { return &offsets[500]; }
};

struct TMapViewState {
  // Engine part.
  int32 viewMode = 0;
  int32 width = 0, height = 0;
  int32 redrawLevel = 0;
  bool renderingActive = false;
  bool redraw = false;
  int32 startupState = 0;
  uint32 cameraCommands = 0;
  bool viewportPending = false;
  recti pendingViewport;
  CMapController* mapController = nullptr;  // owned by the map service
  bool downloadNotified = false;
  uint8 cameraFade = 0;
  float cameraAlpha = 0.0f;
  uint32 mapWords[4] = {0, 0, 0, 0};

  // Renderer part: the view's drawing area.
  recti rendererViewport{0, 0, 0, 0};

  // Scene part.
  bool dragging = false;
  TKeyAction zoomAction, moveAction, turnAction;
  bool showMapLayers = false;
  bool mapModeChosen = false;
  vec2i mapCentre;
  bool cursorVisible = false;
  double mapScale = 0.0;
  uint32 redrawMask = 0;
  CInfoToolMgr* infoTool = nullptr;  // owned by the map service
  CLayerMgr* layerMgr = nullptr;
  CRenderStyleMgr* renderStyleMgr = nullptr;
  uint32 satelliteMode = 0;
  bool surfaceAttached = false;
  bool arFade = false;
  float storedArView[2] = {FLT_MAX, FLT_MAX};
  // The world data's squares and level, the globe flag, the imagery.
  CSceneWorldMap::TState worldMap;
  uint32 visibleNodes = 0;
  // The current map's visible tiles when the record was saved, ascending by
  // tile id; the tiles are only compared with, never read through (they may
  // be gone while another view is current).
  struct TSavedTile {
    uint32 id;
    const CQTreeNode* node;
  };
  tq7std::vector<TSavedTile> visibleTiles;
  bool layer16Visible = false;
  TScreenGeometry geometry;
  // The navigation view with its request word, the display switch.
  bool navigationView = false;
  int32 navigationViewRequest = 0;
  bool displaySwitch = false;

  // Label part.
  TLabelViewState labels;
  // The landmarks shown by the view while another view is current.
  TLandmarkViewState landmarks;
  // The extension resources' visibility bytes (buildings first); a record
  // never saved into shows them, as the resources start.
  TMapResExtSettings extensions{{1, 1, 1}};
  THorizonState horizon;
  // The current map's traffic culling while another view is current (made
  // on the first save).
  std::shared_ptr<TOverlayCullingSlot> trafficCulling;
  // The navigation arrow's position (INT_MAX, INT_MAX: hidden).
  int32 navArrow[2] = {TQ7INT_MAX, TQ7INT_MAX};
  // Guidance's centring requests and last camera move while another view is
  // current (made on the first save; none: as guidance starts).
  std::shared_ptr<TNavigationViewState> navigation;
};
