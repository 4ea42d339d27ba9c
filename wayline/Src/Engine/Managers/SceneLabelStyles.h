// What the map tiles ask of the scene while they cull and label: the render
// style of the current view (house numbers, area names, POI icon sizes,
// line widths) and the route and overlay state of node culling. The scene
// manager owns one of each and installs them in its map scene when a map
// is opened.
#pragma once
#include "Engine/Managers/MapScene.h"
#include "Engine/Managers/NodeServices.h"
#include "Engine/MapRes/RouteDrawingData.h"

class CSceneMgr;

// The view's render style manager, read on each call (none: the defaults).
class CSceneLabelStyles : public ILabelStyles {
 public:
  explicit CSceneLabelStyles(CSceneMgr* scene) : m_pScene(scene) {}
  bool AreHouseNumbersShown() override;
  // At the render style's current level.
  bool IsAreaLabelAllowed(int32 level, int32 areaType) override;
  // Fuel stations and parkings: their POI layer's icon-size test at the
  // camera's altitude.
  bool IsPoiLayerShown(int32 nodeType) override;
  // The node type's POI layer through the style's icon-size test.
  bool IsPoiIconShownAtRow(float row, int32 nodeType, bool placed) override;
  float GetLineWidth(uint32 group, int32 layer, int32 selection) override;
  // The render style's zoom limits at its current level.
  bool IsLayerShown(uint32 group, int32 layer) override;

 private:
  CSceneMgr* m_pScene;
};

// The followed route of the navigation system and the map overlays.
class CSceneNodeServices : public INodeServices {
 public:
  explicit CSceneNodeServices(CSceneMgr* scene) : m_pScene(scene) {}
  // A navigation service whose guidance runs, with the route drawn, while
  // the current map view shows POIs along the route only.
  bool IsRouteShown() override;
  const wchar* GetPoiNameFilter() override;
  // Near one of the route's drawn links of the current view.
  bool IsNearRoute(const vec2i& p, int32 distance) override;
  // Within distance map units of one of the drawn links of a route's view.
  static bool IsNearLinks(const CRouteDrawingData::TMapServiceState& state, const vec2i& p, int32 distance);
  // The online POI overlay's data version and countries (the overlay
  // manager's): a tile's map POIs give way to it where it is newer.
  uint32 GetOverlayDataStamp() override;
  bool CoversCountry(const uint8* countries) override;

 private:
  CSceneMgr* m_pScene;
};
