// The display preferences of one map service (its GetPreferences): night
// colours, the colour scheme, perspective and tilt, layers, landmarks, the
// routes shown, traffic, following the position, label-free areas, the
// on-map screen elements, the satellite mode and the screen orientation.
// Operations that drive the view's engine objects need the service's
// rendering context and run with the service current; without a context
// they answer at once. A few only store a value their getter reads back.
#pragma once
#include <MapServiceApi.h>
#include "Platform/DString.h"
#include "Platform/Periphery/ApiString.h"

class CMapService;
class CSceneMgr;

class CMapServicePreferences : public tq7Api::IMapServicePreferences {
 public:
  enum : int32 { EMVP_2D = 0, EMVP_3D = 1 };
  explicit CMapServicePreferences(CMapService* service) : m_service(*service) {}
  CMapServicePreferences(const CMapServicePreferences&) = delete;
  CMapServicePreferences& operator=(const CMapServicePreferences&) = delete;

  void SetNightColors(bool night, int32 transitionMs) override;
  bool GetNightColors() override;
  tq7Api::IColorScheme* GetColorScheme() override;
  void GetColorSchemeName(tq7Api::IString& name) override;
  void GetColorSchemes(tq7Api::IList<tq7Api::IString>& names) override;
  bool SetColorScheme(const tq7Api::IString& name) override;
  void SetUseMapColorSchemeDuringNavigation(bool on) override;
  bool GetUseMapColorSchemeDuringNavigation() override;
  void SetUserOption1(int32 value) override;
  // The automatic-zoom preference (the first stored switch): 1 when the
  // map camera may zoom with the speed while following the position.
  int32 GetAutoZoomFlag() const { return m_nUserOption1; }
  int32 SetCarModel(const tq7Api::IString& name) override;
  bool GetUserOption1() override;
  void SetMapViewPerspective(int32 perspective, bool animate, tq7Api::IProgressListener* listener) override;
  int32 GetMapViewPerspective() override;
  int32 GetTiltAngle() override;
  int32 GetMinTiltAngle() override { return -90; }
  int32 GetMaxTiltAngle() override { return 90; }
  void SetTiltAngle(int32 degrees) override;
  tq7Api::IMapLayers* GetMapLayers() override;
  void SetUserOption2(bool on) override { m_bUserOption2 = on; }
  bool GetUserOption2() override { return m_bUserOption2; }
  tq7Api::ILandmarkDisplayCustomization* GetLandmarkDisplayCustomization() override;
  tq7Api::ILandmarkStoresSelection* GetLandmarkStoresSelection() override;
  tq7Api::IString* GetPoiNameFilter() override { return &m_PoiNameFilter; }
  void SetShowPoisAlongRouteOnly(bool on) override { m_bShowPoisAlongRouteOnly = on; }
  bool GetShowPoisAlongRouteOnly() override { return m_bShowPoisAlongRouteOnly; }
  // The shown routes as a list and as the routes collection (one object).
  tq7Api::IList<tq7Api::IRoute>* GetRouteList() override;
  tq7Api::IRoutesCollection* GetRoutesCollection() override;
  CPathsCollection* GetPaths() override;
  CMapServiceMarkerOverlayCollection* GetMarkerOverlays() override;
  void SetTrafficVisible(bool on) override { m_bShowTraffic = on; }
  bool IsTrafficVisible() override;
  // The traffic switch alone (IsTrafficVisible also needs the scene's traffic).
  bool GetTrafficSwitch() const { return m_bShowTraffic; }
  void SetFollowGps(bool follow) override;
  bool IsFollowGps() override;
  void SetPositionCursorVisible(bool on) override;
  bool IsPositionCursorVisible() override;
  void SetUserOption3(bool on) override;
  bool GetUserOption3() override { return m_bUserOption3; }
  void SetUserOption4(bool on) override { m_bUserOption4 = on; }
  bool GetUserOption4() override { return m_bUserOption4; }
  int32 GetUserOption5() override;
  void SetUserOption5(int32) override {}
  void SetNoLabelsRectangles(const tq7Api::TRect* rects, int32 count) override;
  int32 SetMapViewArea(const tq7Api::TScreenRect& area) override;
  void SetScreenElementVisible(uint32 elements, bool visible) override;
  bool IsScreenElementVisible(uint32 elements) override;
  void SetScreenElementPosition(uint32 element, const tq7Api::TXy& position) override;
  int32 SetScreenElementArea(uint32 element, const tq7Api::TScreenRect& area) override;
  tq7Api::TScreenRect GetScreenElementArea(uint32 element) override;
  int32 SetSatelliteMode(int32 mode) override;
  int32 GetSatelliteMode() override;
  void* QueryMapInterface(int32 interfaceId) override;
  int32 SetScreenOrientation(int32 orientation) override;
  int32 GetScreenOrientation() override;

  // The satellite mode of the interface and the scene's: bits 0 and 1
  // exchanged, higher bits dropped (the exchange is its own inverse).
  static uint32 ExchangeSatelliteBits(uint32 mode) { return ((mode * 2) & 2) + ((mode / 2) & 1); }
  // The title of a colour scheme file: without its folder and up to two
  // extensions; the interface text 3 for the built-in colours (no file).
  static tq7PWString GetColorSchemeTitle(const wchar* fileName, CSceneMgr& scene);
  // The transition of the last night-colour change (ms).
  int32 GetNightTransitionMs() const { return m_nNightTransitionMs; }

 private:
  bool HasContext() const;

  CMapService& m_service;
  int32 m_nUserOption1 = 0;
  bool m_bUserOption2 = false;
  bool m_bUserOption3 = false;
  bool m_bUserOption4 = true;
  bool m_bShowTraffic = true;
  bool m_bShowPoisAlongRouteOnly = false;
  int32 m_nNightTransitionMs = 0;
  tq7ApiImpl::TStringImpl m_PoiNameFilter;
};
