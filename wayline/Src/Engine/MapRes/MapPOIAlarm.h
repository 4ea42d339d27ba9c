// Alarms for the map's own points of interest: the installed map under the
// user's position is kept open, the node data of the tiles touching the
// alarm area are loaded (and freed when left), and the points ahead of the
// vehicle closer than the alarm distance become alarm landmarks.
#pragma once
#include <string>
#include <vector>

#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7Types.h"

// A point of interest of a tile's node data.
struct TMapPoi {
  vec2i position;        // map units
  uint8 nodeType = 11;   // 11 and 12 raise alarms
  uint8 flags = 1;       // 0x01 visible
  uint8 value = 0;
  uint8 category = 0;
  std::u16string name, detail;
};

// The alarm landmark the service hands out (kind 6).
struct TPoiAlarmLandmark {
  std::u16string name, description;
  double latitude = 0, longitude = 0;
  int32 icon = 0;
  uint32 store = 0, layer = 0;
  int32 distance = 0;
};

// What the alarms need of the proximity alarm service and guidance.
class IPoiAlarmService {
 public:
  virtual ~IPoiAlarmService() {}
  // The map-POI store is selected for alarms and accepted.
  virtual bool WantsMapPois() = 0;
  virtual vec2i GetPosition() = 0;
  // Direction of travel (cosine, sine).
  virtual void GetDirection(double& c, double& s) = 0;
  // The alarm area's polygon (map units).
  virtual const std::vector<vec2i>& GetAlarmArea() = 0;
  virtual bool IsLayerSelected(uint32 store, uint32 layer) = 0;
  virtual double GetAlarmDistance() = 0;
  // Along-route measuring: the option is set, a followed route exists and
  // guidance runs.
  virtual bool MeasureAlongRoute() = 0;
  // The route's distance to the point when the route passes within the
  // tolerance of it; false otherwise.
  virtual bool RouteDistanceTo(const vec2i& point, int32 tolerance, int32& distance) = 0;
  virtual int32 StraightDistanceTo(const vec2i& point) = 0;
  // An alarm landmark of kind 6 at the distance, or null (farther than all
  // it keeps).
  virtual TPoiAlarmLandmark* NewAlarmLandmark(int32 kind, int32 distance) = 0;
  virtual int32 GetCategoryIcon(uint8 category) = 0;
};

// The maps and tiles the alarm search goes through.
class IPoiAlarmMaps {
 public:
  virtual ~IPoiAlarmMaps() {}
  // The installed, on-device map at a position (within 5000 map units):
  // its id, 0 when none.
  virtual uint32 FindMapAtPosition(const vec2i& position) = 0;
  virtual bool OpenMap(uint32 id) = 0;
  virtual void ReleaseMap(uint32 id) = 0;
  virtual bool HasMap(uint32 id) = 0;
  virtual void TrimMemory(double factor) = 0;
  // Tiles of the detailed level meeting the rectangle; false on failure.
  struct TTile {
    uint32 id;
    recti rect;
  };
  virtual bool GetTiles(uint32 map, const recti& area, std::vector<TTile>& out) = 0;
  virtual bool LoadNodes(uint32 map, uint32 tile, const std::vector<TMapPoi>*& pois) = 0;
  // Frees the tile's node data unless it also holds area or road data;
  // true when freed.
  virtual bool FreeNodesIfAlone(uint32 map, uint32 tile) = 0;
  // The kind byte of the map's information block.
  virtual int32 GetMapKind(uint32 map) = 0;
};

class CMapPoiAlarm {
 public:
  static const uint32 kStore = 0x6000000;
  static const int32 kNoDistance = 0x7FFFFFFF;

  explicit CMapPoiAlarm(IPoiAlarmMaps* maps) : m_pMaps(maps) {}
  ~CMapPoiAlarm();
  CMapPoiAlarm(const CMapPoiAlarm&) = delete;
  CMapPoiAlarm& operator=(const CMapPoiAlarm&) = delete;

  // The multi-map manager changed its maps: the held one is forgotten.
  void OnMapsChanged();
  bool SelectMap(const vec2i& position);
  bool SearchAlarm(IPoiAlarmService& service);
  // The alarm check of one tile's points.
  void CheckTile(const std::vector<TMapPoi>& pois, IPoiAlarmService& service, int32 mapKind);
  uint32 GetHeldMap() const { return m_held; }
  const std::vector<IPoiAlarmMaps::TTile>& GetCurrentTiles() const { return m_current; }

  // Along-route tolerance of a category on a map of a kind.
  static int32 RouteTolerance(uint8 category, int32 mapKind);
  static bool IsAhead(const vec2i& offset, double c, double s);
  static bool InPolygon(const std::vector<vec2i>& polygon, const vec2i& p);

 private:
  void ReleaseHeld();
  bool TileMeetsArea(const recti& rect, const std::vector<vec2i>& area) const;

  IPoiAlarmMaps* m_pMaps;
  uint32 m_held = 0;
  std::vector<IPoiAlarmMaps::TTile> m_current, m_previous;
};
