// The user's roadblocks on the current route: stretches of the route's own
// path links, kept by roadblock id (the links, their length and the upper-level
// links carrying them) and by traffic tile (which runs of which roadblock lie
// in the tile). Route calculation gets them through the traffic routing maps,
// online route requests as raw link values, the traffic tiles as per-tile
// records with a stamp.
#pragma once
#include "Engine/MapOverlay/Traffic/TrafficRoutingTypes.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/ThreadSync.h"
#include "Platform/stl/deque.h"
#include "Platform/stl/vector.h"
#include "SearchSys/inc/Routing/PathArrays.h"
#include "SearchSys/src/TMC/OpenLR_ClientTraffic.h"

class tq7PStream;
class CRoutingEngine;
class CTrafficManager;

class CUserRoadblocks : public tq7PThreadSafe, public tq7Alloc {
 public:
  // link key = link id << 1 | 1 when travelled against the digitisation.
  struct TRoadblockLink {
    uint32 key;
    uint32 tile;
  };
  struct TRoadblock {
    tq7std::deque<TRoadblockLink> m_Links;
    TUFLinkList m_UFLinks;
    uint32 m_Length = 0;  // metres along the route
  };
  // A run [first, end) of one roadblock's links in one tile, one road class.
  struct TRoadblockInTile {
    uint32 id;
    uint32 first;
    uint32 end;
    uint32 roadClass;
    uint8 linkFlag;
  };
  struct TRoadblockTile {
    tq7std::deque<TRoadblockInTile> m_Records;
    uint32 m_Stamp = 0;
  };
  // A blocked link as the traffic tiles draw it (direction 1: along the
  // digitisation).
  struct TLink {
    int32 linkId;
    uint8 direction;
  };

  CUserRoadblocks();
  ~CUserRoadblocks() override;
  tq7PCriticalSection* GetCriticalSection() override { return &m_lock; }

  // Blocks `distance` metres of the route from position (map units, on path
  // link pathIndex) on; false without links or client, for an index outside
  // the path, or when memory runs out.
  bool AddRoadblockAhead(const CPathLinkArray* links, IOpenLR_ClientTraffic* client, uint32 pathIndex,
                         const vec2i* position, int32 distance);
  // Blocks the path links lowIndex + 1 .. highIndex (highIndex cut to the
  // path's last index); false for highIndex <= lowIndex.
  bool AddRoadblockRange(const CPathLinkArray* links, IOpenLR_ClientTraffic* client, uint32 lowIndex,
                         uint32 highIndex);
  // A roadblock over the engine's path links fromLink + 1 .. toLink, read
  // through the traffic manager's map-data client; false without engine,
  // manager or client, or as AddRoadblockRange.
  bool AddRouteRoadblock(CRoutingEngine* engine, CTrafficManager* manager, uint32 fromLink, uint32 toLink);
  // Removes every roadblock and tile entry; ids keep counting.
  void Clear();

  uint32 GetTileStamp(uint32 tileId);
  void GetTileRoadblocks(uint32 tileId, tq7std::vector<TRoadblockInTile>& out);
  void GetRoadblockLinks(const TRoadblockInTile& record, tq7std::vector<TLink>& out);
  uint32 GetRoadblockValue(uint32 roadblockId);
  // Puts every blocked link (and the upper-level links carrying them) into
  // the link map under its roadblock's id, and the roadblock pseudo-event
  // {401, 100, 8} under each id; existing entries stay. False when memory runs
  // out.
  bool FillRoutingData(TTrafficLinkMap& links, TTrafficEventMap& events);
  // Every blocked link once, ascending, as a raw little-endian uint64
  // tile << 32 | link key; no count.
  void WriteRoadblockLinks(tq7PStream& out);

  uint32 GetNextId() const { return m_NextId; }
  uint32 GetRoadblockCount() const { return m_roadblocks.size(); }

  enum : uint32 { kEventCode = 401, kEventType = 100, kEventClass = 8 };

 private:
  // Walks the path from index `from` down to `to` (inclusive) while the
  // distance (when counted) stays above 0.
  bool Add(const CPathLinkArray& links, IOpenLR_ClientTraffic* client, uint32 from, uint32 to, bool counted,
           int64 distance);
  uint32 OffsetOnLink(const TLinkPathData& link, IOpenLR_ClientTraffic* client, const vec2i& position);
  bool CloseRun(uint32 id, uint32 tile, uint32 first, uint32 end, uint32 roadClass, uint8 flag, uint32 stamp);

  tq7std::map<uint32, TRoadblock> m_roadblocks;
  tq7std::map<uint32, TRoadblockTile> m_tiles;
  uint32 m_NextId = 1;
  tq7PCriticalSection m_lock;
};
