// One live-traffic event as a value: filled by the traffic manager, copied
// into route and map lists. For an event on a route it gives landmarks of
// the affected stretch's two ends and has the map data they need loaded in
// the background; copies share the one running load.
#pragma once
#include <TrafficEventApi.h>

#include <atomic>
#include <memory>

#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Icon/IconHandles.h"
#include "Platform/Internet/ProgressListener.h"
#include "Platform/Periphery/ApiList.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

namespace tq7Api {
class ILandmark;
}  // namespace tq7Api

namespace tq7ApiImpl {

class CTrafficEventImpl : public tq7Api::ITrafficEvent, public tq7Alloc {
 public:
  enum : uint32 { kDefaultIcon = 14000 };
  // The listener of the running location-data load, shared by the copies
  // of an event and the load itself (null: none runs).
  typedef std::shared_ptr<tq7Api::IProgressListener*> TListenerCell;
  // A reference into the map data: an element id and the tile that holds
  // it (0: none).
  struct TLocation {
    uint32 element = 0;
    uint32 tile = 0;
  };

  CTrafficEventImpl();
  CTrafficEventImpl(const CTrafficEventImpl& other);
  CTrafficEventImpl& operator=(const CTrafficEventImpl& other);
  ~CTrafficEventImpl() override {}

  // Every value back to its initial one; an unshared listener cell is kept
  // (emptied), a shared one is left to its other holders.
  void Clear();

  // tq7Api::ITrafficEvent. Assign copies the common values; their code and
  // further value only from another event of this class.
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
  tq7Api::ITrafficEvent* Clone() const override;
  void Release() override { delete this; }

  // The route's side of an event. Assign with the route values: the common
  // values, then distance, ends, route values, locations, map and the
  // listener cell (the copy and its source share one load).
  virtual void AssignRoute(const CTrafficEventImpl& other);
  virtual int GetDistanceToDestination() const { return m_DistanceToDestination; }
  virtual const tq7Api::ICoordinates& GetStartPosition() const { return m_StartPosition; }
  virtual const tq7Api::ICoordinates& GetEndPosition() const { return m_EndPosition; }
  // A new landmark of the stretch's start (end): 0 with out set (the caller
  // releases it); 0 with out untouched while the map data is not loaded
  // (LoadLocationData loads it); -15 without map id or location; -14
  // without memory; -1 when the location cannot be read.
  virtual int GetStartLandmark(tq7Api::ILandmark*& out) const;
  virtual int GetEndLandmark(tq7Api::ILandmark*& out) const;
  // Loads the map data of both ends: 0 started (the listener hears
  // NotifyStart, then one NotifyComplete); -15 without map id, locations or
  // listener cell; -10 a load runs; -1 the map is not open; -14 no memory.
  virtual int LoadLocationData(tq7Api::IProgressListener* listener);
  // The running load's listener hears NotifyComplete(-3) and the load
  // reports nothing more.
  virtual void CancelLoadLocationData();

  // What the traffic manager fills.
  tq7Api::BaseIconImpl& Icon() { return m_Icon; }
  void SetPosition(const tq7Api::ICoordinates& c) { m_Position.Assign(c); }
  // The stretch's ends with their locations in the map data of mapId.
  void SetStretch(uint32 mapId, const tq7Api::ICoordinates& start, TLocation startLocation,
                  const tq7Api::ICoordinates& end, TLocation endLocation);
  // The box of the stretch widened by a tenth of its width on the west and
  // east and of its height on the north and south (each margin truncated
  // to whole map units); degrees.
  void SetExtentFromBox(double west, double east, double north, double south);
  void SetDescription(const tq7PWString& text) { m_Description.Assign(text.GetString(), int32(text.GetLength())); }
  void SetDetailText(const tq7PWString& text) { m_DetailText.Assign(text.GetString(), int32(text.GetLength())); }
  void SetDelay(int32 seconds) { m_Delay = seconds; }
  void SetLength(int32 metres) { m_Length = metres; }
  // Never less than the length.
  void SetDistanceToDestination(int32 metres) { m_DistanceToDestination = metres < m_Length ? m_Length : metres; }
  void SetCategory(int32 category) { m_Category = category; }
  void SetCode(int32 code) { m_Code = code; }
  void SetLevel(int32 level) { m_Level = level; }
  void SetExtra(int32 extra) { m_Extra = extra; }
  void SetRouteValues(int32 a, int32 b, int32 c) {
    m_RouteValues[0] = a;
    m_RouteValues[1] = b;
    m_RouteValues[2] = c;
  }
  int32 GetCode() const { return m_Code; }
  int32 GetExtra() const { return m_Extra; }
  const int32* GetRouteValues() const { return m_RouteValues; }
  uint32 GetMapId() const { return m_MapId; }
  const TListenerCell& GetListenerCell() const { return m_LoadListener; }

 private:
  int GetLandmark(bool end, tq7Api::ILandmark*& out) const;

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
};

// The interface's list of traffic events: its elements are events of this
// class, copied in and out through the event's assignment.
typedef CListImpl<tq7Api::ITrafficEvent, CTrafficEventImpl> TTrafficEventList;

}  // namespace tq7ApiImpl
