// One live-traffic event as a value: filled by the traffic manager (for a
// picked traffic icon and for the events along a route), copied into the
// info tool's, the route's and the interface's lists. For an event on a
// route it gives landmarks of the affected stretch's two ends and has the
// map data they need loaded in the background; copies share the one
// running load.
#pragma once
#include <TrafficEventApi.h>

#include <memory>

#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Icon/IconHandles.h"
#include "Platform/DString.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/Internet/ProgressListener.h"
#include "Platform/Periphery/ApiList.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/Periphery/RouteTrafficEvent.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

namespace tq7Api {
class ILandmark;
}  // namespace tq7Api

namespace tq7ApiImpl {

class CTrafficEventImpl;

// What reads the map data for an event's landmarks and loads it: the
// traffic side installs it with its first manager. Until then no location
// can be read (-1) and no map is open for a load (-1).
class ITrafficEventLocations {
 public:
  // The listener of the running load, shared by the copies of an event and
  // the load itself (null: none runs).
  typedef std::shared_ptr<tq7Api::IProgressListener*> TListenerCell;
  virtual ~ITrafficEventLocations() {}
  // A landmark of one end of the event's stretch: 0 with out set, 0 with
  // out untouched while the end's tile is not loaded, -14 no memory, -1
  // the location cannot be read.
  virtual int32 GetLandmark(const CTrafficEventImpl& event, bool end, tq7Api::ILandmark*& out) = 0;
  // Starts the load of both ends' tiles, reporting to the cell's listener:
  // 0 started, -1 the map is not open, -14 no memory.
  virtual int32 StartLoad(uint32 mapId, uint32 startTile, uint32 endTile, const TListenerCell& cell) = 0;
};

class CTrafficEventImpl : public tq7Api::IRouteTrafficEvent, public tq7Alloc {
 public:
  enum : uint32 { kDefaultIcon = 14000 };
  typedef ITrafficEventLocations::TListenerCell TListenerCell;
  // A reference into the map data: an element (a link id) and the map tile
  // that holds it (0: none).
  struct TLocation {
    uint32 element = 0;
    uint32 tile = 0;
  };

  static void SetLocations(ITrafficEventLocations* locations);
  static ITrafficEventLocations* GetLocations();

  CTrafficEventImpl();
  // Copies hold every value and share the source's load.
  CTrafficEventImpl(const CTrafficEventImpl& other);
  CTrafficEventImpl& operator=(const CTrafficEventImpl& other);
  ~CTrafficEventImpl() override;

  // Every value back to its initial one; an unshared listener cell is kept
  // (emptied), a shared one is left to its other holders.
  void Clear();

  // tq7Api::ITrafficEvent. Assign copies the common values; the code, the
  // further value and what the traffic manager keeps of the event besides
  // only from another event of this class.
  void Assign(const tq7Api::ITrafficEvent& other) override;
  bool IsDelayUnknown() const override { return m_Delay == -1; }
  int GetDelay() const override { return m_Delay; }
  int GetLength() const override { return m_Length; }
  const tq7Api::ICoordinates& GetPosition() const override { return m_Position; }
  const double* GetExtent() const override { return m_Extent; }
  const tq7Api::IString& GetDescription() const override { return m_Description; }
  int GetCategory() const override { return m_Category; }
  int GetLevel() const override { return m_Level; }
  const tq7Api::IIcon& GetIcon() const override { return m_Icon; }
  const tq7Api::IString& GetDetailText() const override { return m_DetailText; }
  bool IsCategory100() const override { return m_Category == 100; }
  tq7Api::IRouteTrafficEvent* Clone() const override;
  void Release() override { delete this; }

  // tq7Api::IRouteTrafficEvent. Assign with the route values: the common
  // values, then distance, ends, route values, locations, map and the
  // listener cell (the copy and its source share one load).
  using tq7Api::ITrafficEvent::Assign;
  void Assign(const tq7Api::IRouteTrafficEvent& other) override;
  int GetDistanceToDestination() const override { return m_DistanceToDestination; }
  const tq7Api::ICoordinates& GetStartPosition() const override { return m_StartPosition; }
  const tq7Api::ICoordinates& GetEndPosition() const override { return m_EndPosition; }
  int GetStartLandmark(tq7Api::ILandmark*& out) const override;
  int GetEndLandmark(tq7Api::ILandmark*& out) const override;
  int LoadLocationData(tq7Api::IProgressListener* listener) override;
  void CancelLoadLocationData() override;

  // What the traffic manager fills.
  tq7Api::BaseIconImpl& Icon() { return m_Icon; }
  void SetIconId(uint32 id) { m_Icon.SetId(id); }
  void SetPosition(const tq7Api::ICoordinates& c) { m_Position.Assign(c); }
  // The shown point in map units (1/100000 degree); its position follows.
  void SetPoint(vec2i point);
  vec2i GetPoint() const { return m_Point; }
  // The stretch's ends with their locations in the map data of mapId.
  void SetStretch(uint32 mapId, const tq7Api::ICoordinates& start, TLocation startLocation,
                  const tq7Api::ICoordinates& end, TLocation endLocation);
  // The box of the stretch widened by a tenth of its width on the west and
  // east and of its height on the north and south (each margin truncated
  // to whole map units); degrees.
  void SetExtentFromBox(double west, double east, double north, double south);
  // The four edges as they stand: west, east, north, south (degrees).
  void SetExtent(double west, double east, double north, double south);
  void SetDescription(const tq7PWString& text) { m_Description.Assign(text.GetString(), int32(text.GetLength())); }
  void SetLength(int32 metres) { m_Length = metres; }
  // Never less than the length.
  void SetDistanceToDestination(int32 metres) { m_DistanceToDestination = metres < m_Length ? m_Length : metres; }
  void SetCategory(int32 category) { m_Category = category; }
  void SetCode(int32 code) { m_Code = code; }
  void SetLevel(int32 level) { m_Level = level; }
  // The stretch within the route: the route instance, the path index of
  // the event's middle and the heading there (degrees).
  void SetRouteValues(int32 route, int32 pathIndex, int32 heading) {
    m_RouteValues[0] = route;
    m_RouteValues[1] = pathIndex;
    m_RouteValues[2] = heading;
  }
  int32 GetCode() const { return m_Code; }
  int32 GetExtra() const { return m_Extra; }
  const int32* GetRouteValues() const { return m_RouteValues; }
  uint32 GetMapId() const { return m_MapId; }
  const TLocation& GetStartLocation() const { return m_StartLocation; }
  const TLocation& GetEndLocation() const { return m_EndLocation; }
  const TListenerCell& GetListenerCell() const { return m_LoadListener; }

  // What the traffic manager keeps of the event besides: its id on the
  // traffic service, the two values of its record, its speed class, the
  // address of its details page and where its icon is drawn (camera
  // units); on a route also the route, the path index of its first link,
  // its middle (map units) and its area (map units).
  uint32 m_EventId = 0;
  uint32 m_ValueA = 0, m_ValueB = 0;
  int32 m_SpeedClass = 0;
  tq7PWString m_DetailsUrl;
  vec2i m_Anchor{0, 0};
  const CRoutingEngine* m_Route = nullptr;
  int32 m_FirstIndex = -1;
  vec2i m_Middle{-1, -1};
  recti m_Area;

  // The event the route walk found, taken whole, and given back as the walk
  // writes it.
  void SetRouteEvent(const TRouteTrafficEvent& e, int32 routeIndex);
  TRouteTrafficEvent GetRouteEvent() const;
  // What tells two events of a route apart, compared in this order: the
  // code, the category, the event id, the distance to the destination,
  // the length, the delay and the text.
  bool SameAs(const CTrafficEventImpl& other) const;

 private:
  int GetLandmark(bool end, tq7Api::ILandmark*& out) const;
  void CopyCommon(const CTrafficEventImpl& other);
  void CopyRoute(const CTrafficEventImpl& other);

  tq7Api::IconImpl m_Icon;
  TCoordinates m_Position;
  TCoordinates m_StartPosition;
  TCoordinates m_EndPosition;
  TLocation m_StartLocation;
  TLocation m_EndLocation;
  TListenerCell m_LoadListener;
  uint32 m_MapId = 0;
  double m_Extent[4] = {0, 0, 0, 0};
  TStringImpl m_Description;
  int32 m_Delay = 0;
  int32 m_Length = 0;
  int32 m_DistanceToDestination = 0;
  int32 m_Category = 0;
  int32 m_Code = 0;
  int32 m_Level = 4;
  int32 m_Extra = -1;
  TStringImpl m_DetailText;
  int32 m_RouteValues[3] = {-1, -1, 0};
  vec2i m_Point{0, 0};
};

// The interface's lists of traffic events: their elements are events of
// this class, copied in through the event's assignment (the common values
// for the first, with the route values for the second).
typedef CListImpl<tq7Api::ITrafficEvent, CTrafficEventImpl> TTrafficEventList;
typedef CListImpl<tq7Api::IRouteTrafficEvent, CTrafficEventImpl> TRouteTrafficEventList;

}  // namespace tq7ApiImpl
