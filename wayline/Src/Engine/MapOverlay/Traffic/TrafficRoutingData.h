// The traffic of the links around a route as route calculation reads it:
// link speeds with their event or flow ids, user roadblocks, the infos of the
// events, and which store records were loaded. Filled from the upper-level
// and roadblock records of the tile store and from the user's roadblocks;
// emptied after every routing use. The routing data is the block allocator
// of its maps' nodes: emptying them gives all the nodes back at once.
#pragma once
#include "Engine/MapOverlay/Traffic/TrafficRoutingTypes.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/stl/vector.h"

class tq7PStream;
class CRoutingEngine;
class IReader;
class ITrafficHelper;
class IUserRoadblocks;

class CTrafficRoutingData : public TBlockAllocator {
 public:
  enum : uint32 {
    kRoadblockEventCode = 401,
    kRoadblockEventType = 5,
    kRoadblockClass = 8,
    kBlockedDelay = 0xFFFFFFFFu,
  };

  enum : uint32 {
    kSlowFlowEventCode = 108,
    kSlowFlowEventType = 1,
    kEventClassBase = 8,
  };

  CTrafficRoutingData() : m_events(this), m_linkTraffic(this), m_roadblocks(this), m_loaded(this) {}
  ~CTrafficRoutingData() override {}

  // A traffic tile record under tileKey: the links of its linear events and
  // of its slow flows with their speeds (the lower one where they meet);
  // with addEvents the infos of those events and flows. eventsLength -1:
  // the stream begins with the record's events length (the stored payload);
  // otherwise the stream stands just after it. The rectangle is the tile's
  // and changes nothing here.
  bool LoadTileRoutingData(uint32 tileKey, const recti& tile, tq7PStream& stream, int32 eventsLength,
                           bool addEvents);

  // An upper-level record under tileKey: speeds per link and direction.
  // length -1: the stream begins with the record's uint32 length.
  bool LoadUFTileRoutingData(uint32 tileKey, tq7PStream& stream, int32 length);
  // A roadblock record: groups of blocked links per tile (speed 0, event 0
  // whose info is {401, 5, 8} when addEvent).
  bool LoadRBTileRoutingData(uint32 recordKey, tq7PStream& stream, int32 length, bool addEvent);
  // Empties the maps and gives their nodes back (the allocator's reset).
  void Clear();

  // The speed of {tile key, link key} (times factor[factorIndex] / 65536
  // when the index is below the factor count) with its event id and info;
  // -1 when the link has no traffic.
  int32 FindLinkTraffic(uint32 tileKey, uint32 linkKey, uint32& eventId, uint32 factorIndex, uint32* info);
  // Speed factors and the slow-flow threshold in 16.16 fixed point.
  void SetSpeedFactors(const float* factors, uint32 count, float threshold);
  uint32 GetSpeedFactorCount() const { return m_factors.size(); }
  int32 GetSpeedFactor(uint32 i) const { return m_factors[i]; }
  int32 GetSlowFlowThreshold() const { return m_slowThreshold; }
  // The penalty of a blocked link with n links blocked: 500000 / n in mode
  // 1, 72000 / n otherwise, undivided for n = 0.
  static uint32 RoadblockPenalty(int32 mode, uint32 blockedLinks);
  // Speed class of a percentage: 0 up to 25, 1 to 74, 2 to 99, 3 at 100, 4
  // above.
  static uint32 SpeedClass(uint32 percentage);

  // The traffic delay of a route in seconds, summed over its path links in
  // travel order from startIndex (0xFFFFFFFF: the first link) while their
  // tiles lie inside tileRange (columns and rows, end exclusive): -1 when a
  // link is blocked by the user or closed; 0 without a usable route.
  static int32 GetRouteDelay(CRoutingEngine* route, ITrafficHelper* traffic, IUserRoadblocks* roadblocks,
                             IReader* reader, const recti& tileRange, uint32 startIndex);

  // Whether the better route is worth proposing; timeGain: the gain in
  // seconds (0x7FFFFFFF when the route is blocked). Delays of 0xFFFFFFFF
  // mean blocked.
  static bool CompareRouteVsBetterRoute(uint32 routeTime, uint32 routeDelay, uint32 betterRouteTime,
                                        uint32 betterRouteDelay, uint32 minTimeGain, int32& timeGain);

  TTrafficLinkMap& GetLinkTrafficMap() { return m_linkTraffic; }
  TTrafficLinkMap& GetRoadblockMap() { return m_roadblocks; }
  TTrafficEventMap& GetEventInfoMap() { return m_events; }
  TBlockMap<uint32, uint8>& GetLoadedRecords() { return m_loaded; }

 protected:
  // Inserts the speed, keeping the lower one (with its id) when present.
  bool InsertLower(uint32 tileKey, uint32 linkKey, uint32 id, uint32 speed);
  bool SetEventInfo(uint32 id, uint32 info);

  TTrafficEventMap m_events;
  TTrafficLinkMap m_linkTraffic;
  TTrafficLinkMap m_roadblocks;
  TBlockMap<uint32, uint8> m_loaded;
  tq7std::vector<int32> m_factors;
  int32 m_slowThreshold = 0x10000;
};
