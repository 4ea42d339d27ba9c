// The display preferences of a map service without a rendering context:
// each operation answers what the engine's map service answers then
// (nothing changed, false, 0, -4, -15 or -17), the stored switches kept.
// Tests derive from it and answer what they look at.
#pragma once
#include <MapServiceApi.h>

namespace wayline_test {

// Answers the whole preferences interface with fixed values, so that a test can hand it to code
// that needs an object of that type without a map service behind it. Most setters drop their
// argument; a few switches are stored in the public fields, which a test can read or preset.
// Pointer getters answer null and the list getters leave the caller's list as it was, so callers
// have to cope with both. The derived class at the end replaces the two tilt methods and takes its
// limits from the getters of the base.
class MapPreferencesDouble : public tq7Api::IMapServicePreferences {
 public:
  void SetNightColors(bool, int32) override {}
  bool GetNightColors() override { return false; }
  tq7Api::IColorScheme* GetColorScheme() override { return nullptr; }
  void GetColorSchemeName(tq7Api::IString&) override {}
  void GetColorSchemes(tq7Api::IList<tq7Api::IString>&) override {}
  bool SetColorScheme(const tq7Api::IString&) override { return false; }
  void SetUseMapColorSchemeDuringNavigation(bool on) override { useMapScheme = on; }
  bool GetUseMapColorSchemeDuringNavigation() override { return useMapScheme; }
  void SetUserOption1(int32) override {}
  int32 SetCarModel(const tq7Api::IString&) override { return 0; }
  bool GetUserOption1() override { return false; }
  void SetMapViewPerspective(int32, bool, tq7Api::IProgressListener*) override {}
  int32 GetMapViewPerspective() override { return 0; }
  int32 GetTiltAngle() override { return 0; }
  // The tilt range is given even though GetTiltAngle answers 0 here, because TiltingPreferences
  // clamps with these two limits.
  int32 GetMinTiltAngle() override { return -90; }
  int32 GetMaxTiltAngle() override { return 90; }
  void SetTiltAngle(int32) override {}
  tq7Api::IMapLayers* GetMapLayers() override { return nullptr; }
  void SetUserOption2(bool on) override { option2 = on; }
  bool GetUserOption2() override { return option2; }
  tq7Api::ILandmarkDisplayCustomization* GetLandmarkDisplayCustomization() override { return nullptr; }
  tq7Api::ILandmarkStoresSelection* GetLandmarkStoresSelection() override { return nullptr; }
  tq7Api::IString* GetPoiNameFilter() override { return nullptr; }
  void SetShowPoisAlongRouteOnly(bool on) override { poisAlongRoute = on; }
  bool GetShowPoisAlongRouteOnly() override { return poisAlongRoute; }
  tq7Api::IList<tq7Api::IRoute>* GetRouteList() override { return nullptr; }
  tq7Api::IRoutesCollection* GetRoutesCollection() override { return nullptr; }
  CPathsCollection* GetPaths() override { return nullptr; }
  CMapServiceMarkerOverlayCollection* GetMarkerOverlays() override { return nullptr; }
  // The value goes into the field alone: IsTrafficVisible answers false whatever was set, so a
  // test that wants to know what was asked reads traffic itself.
  void SetTrafficVisible(bool on) override { traffic = on; }
  bool IsTrafficVisible() override { return false; }
  void SetFollowGps(bool) override {}
  bool IsFollowGps() override { return false; }
  void SetPositionCursorVisible(bool) override {}
  bool IsPositionCursorVisible() override { return false; }
  void SetUserOption3(bool) override {}
  bool GetUserOption3() override { return false; }
  void SetUserOption4(bool on) override { option4 = on; }
  bool GetUserOption4() override { return option4; }
  int32 GetUserOption5() override { return 0; }
  void SetUserOption5(int32) override {}
  void SetNoLabelsRectangles(const tq7Api::TRect*, int32) override {}
  int32 SetMapViewArea(const tq7Api::TScreenRect&) override { return -15; }
  void SetScreenElementVisible(uint32, bool) override {}
  bool IsScreenElementVisible(uint32) override { return false; }
  void SetScreenElementPosition(uint32, const tq7Api::TXy&) override {}
  int32 SetScreenElementArea(uint32, const tq7Api::TScreenRect&) override { return -4; }
  tq7Api::TScreenRect GetScreenElementArea(uint32) override { return tq7Api::TScreenRect(); }
  int32 SetSatelliteMode(int32) override { return -17; }
  int32 GetSatelliteMode() override { return 0; }
  void* QueryMapInterface(int32) override { return nullptr; }
  int32 SetScreenOrientation(int32) override { return -15; }
  int32 GetScreenOrientation() override { return 0; }

  // The starting values matter to tests that look at a switch before setting it: traffic and
  // option4 begin as true, the other three as false.
  bool useMapScheme = false, option2 = false, poisAlongRoute = false, traffic = true, option4 = true;
};

// The preferences of a view whose tilt is kept as set, within the tilt
// range.
class TiltingPreferences : public MapPreferencesDouble {
 public:
  int32 GetTiltAngle() override { return tilt; }
  // Clamps to the range instead of rejecting: with the limits of the base, -120 is kept as -90, 95
  // as 90 and 30 unchanged. A later GetTiltAngle therefore may not return the number that was
  // passed.
  void SetTiltAngle(int32 a) override {
    // The limits are asked through the virtual getters, so a class derived from this one that
    // narrows the range narrows the clamping as well.
    const int32 low = GetMinTiltAngle(), high = GetMaxTiltAngle();
    tilt = a < low ? low : a > high ? high : a;
  }
  int32 tilt = 0;
};

}  // namespace wayline_test
