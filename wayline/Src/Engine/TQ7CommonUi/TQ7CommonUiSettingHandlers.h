// The change handlers of the common UI's settings store: what a setting does
// in the engine when it is set (day and night colours, 2D and 3D view, the
// camera, screen elements, layers, colour schemes, units, location access)
// and what a read answers when the engine holds the value in force.
#pragma once
#include <string>
#include <vector>

#include "Platform/TQ7Types.h"

namespace tq7Api {
class IMapService;
}

namespace tq7CommonUi {

class CTQ7CommonUiSettings;

// What a handler is called with: the mode (0 get, 1 set), the setting it
// names to be written with the one set (-1 none), the map service attached
// to the store (null: none) and the store whose cells it may read and write.
struct THandlerContext {
  int32 mode = 0;
  int32 followUp = -1;
  tq7Api::IMapService* mapService = nullptr;
  CTQ7CommonUiSettings* store = nullptr;
};

// The map services a handler acts on: every map service the augmented-reality
// controller shows, else the attached one alone.
std::vector<tq7Api::IMapService*> ShownMapServices(tq7Api::IMapService* attached);

}  // namespace tq7CommonUi

namespace tq7CommonUiSettings {

using tq7CommonUi::CTQ7CommonUiSettings;
using tq7CommonUi::THandlerContext;

// Each takes a value of the setting's type (bool, int32, double, std::string)
// and answers whether a set is accepted.
bool NightColors(void* value, THandlerContext* context, CTQ7CommonUiSettings* cells);
bool Map3DView(void* value, THandlerContext* context, CTQ7CommonUiSettings* cells);
bool Map3DAngle(void* value, THandlerContext* context, CTQ7CommonUiSettings* cells);
bool CameraHorizontalFOVAngle(void* value, THandlerContext* context, CTQ7CommonUiSettings* cells);
bool CameraVerticalFOVAngle(void* value, THandlerContext* context, CTQ7CommonUiSettings* cells);
bool CameraAutomaticFOV(void* value, THandlerContext* context, CTQ7CommonUiSettings* cells);
bool CameraHeight(void* value, THandlerContext* context, CTQ7CommonUiSettings* cells);
bool CloudBackup(void* value, THandlerContext* context, CTQ7CommonUiSettings* cells);
bool AllowedLocationAccess(void* value, THandlerContext* context, CTQ7CommonUiSettings* cells);
bool ColorScheme(void* value, THandlerContext* context, CTQ7CommonUiSettings* cells);
bool CarModel(void* value, THandlerContext* context, CTQ7CommonUiSettings* cells);
bool ShowScale(void* value, THandlerContext* context, CTQ7CommonUiSettings* cells);
bool AutoZoom(void* value, THandlerContext* context, CTQ7CommonUiSettings* cells);
bool MapStyle(void* value, THandlerContext* context, CTQ7CommonUiSettings* cells);
bool ShowBuildings(void* value, THandlerContext* context, CTQ7CommonUiSettings* cells);
bool ShowWeather(void* value, THandlerContext* context, CTQ7CommonUiSettings* cells);
bool UseMapColorScheme(void* value, THandlerContext* context, CTQ7CommonUiSettings* cells);
bool ShowTraffic(void* value, THandlerContext* context, CTQ7CommonUiSettings* cells);
bool MapCacheSize(void* value, THandlerContext* context, CTQ7CommonUiSettings* cells);
bool MapLanguage(void* value, THandlerContext* context, CTQ7CommonUiSettings* cells);
bool UnitSystem(void* value, THandlerContext* context, CTQ7CommonUiSettings* cells);
bool Voice(void* value, THandlerContext* context, CTQ7CommonUiSettings* cells);
bool SortFavouritesType(void* value, THandlerContext* context, CTQ7CommonUiSettings* cells);
bool SortAlertsType(void* value, THandlerContext* context, CTQ7CommonUiSettings* cells);
bool LaneInfo(void* value, THandlerContext* context, CTQ7CommonUiSettings* cells);
bool BacklightOn(void* value, THandlerContext* context, CTQ7CommonUiSettings* cells);
bool NaviBarTransparency(void* value, THandlerContext* context, CTQ7CommonUiSettings* cells);
bool MaxFavoritesNo(void* value, THandlerContext* context, CTQ7CommonUiSettings* cells);
bool SaveMapsOnExternalStorage(void* value, THandlerContext* context, CTQ7CommonUiSettings* cells);
bool BuildingsTransparency(void* value, THandlerContext* context, CTQ7CommonUiSettings* cells);
// Takes the CTQ7PoiCategories set of setting 93.
bool ShowPois(void* value, THandlerContext* context, CTQ7CommonUiSettings* cells);
// The traffic refresh interval (seconds) a set puts the traffic feature to.
enum : int32 { kTrafficUpdateSeconds = 240 };
bool TrafficInterval(void* value, THandlerContext* context, CTQ7CommonUiSettings* cells);

// The handler of a setting id, null for a setting that is only stored.
typedef bool (*THandler)(void*, THandlerContext*, CTQ7CommonUiSettings*);
THandler HandlerOf(int32 id);

}  // namespace tq7CommonUiSettings
