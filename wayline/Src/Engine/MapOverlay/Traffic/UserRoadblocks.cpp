/*
 * Turns stretches of a route's link array into roadblocks and serves them to tile drawing, routing
 * and a stream. Add walks the links with falling index and stores them in one roadblock; runs of
 * links with the same tile and road class become records in m_tiles, which refer back by roadblock
 * id and a range of link positions. Add and CloseRun expect m_lock to be held by the public method
 * that leads to them.
 */
#include "Engine/MapOverlay/Traffic/UserRoadblocks.h"

#include "Engine/MapOverlay/Traffic/TrafficManager.h"
#include "SearchSys/inc/Routing/PRRouting.h"

#include "Platform/Imaging/Geometry2D.h"
#include "Platform/Streams/Stream.h"
#include "Platform/System.h"

namespace {

// Milliseconds since the system object's start; never 0, which tells a tile
// without roadblocks.
uint32 StampNow() {
  tq7PSystem* sys = tq7PSystem::Get();
  const uint32 ms = uint32(tq7PSystem::GetElapsedMs(sys ? sys->GetStartTime() : 0));
  return ms ? ms : 1u;
}

}  // namespace

CUserRoadblocks::CUserRoadblocks() {}

CUserRoadblocks::~CUserRoadblocks() {}

// Measures along the shape to the point nearest to position, then scales that to the link's
// length. With a shape 200 long, a point 50 along it, the against flag set and a link length of
// 80, the result is (200 - 50) * 80 / 200 = 60. A link without a usable shape gives 0.
uint32 CUserRoadblocks::OffsetOnLink(const TLinkPathData& link, IOpenLR_ClientTraffic* client,
                                     const vec2i& position) {
  int32 n = 0;
  const vec2i* shape = client->GetLinkShape(uint32(link.m_nTileID), uint32(link.m_nLinkOffset), n);
  if (!shape || n < 2) return 0;
  vec2i nearest;
  int32 segment = 0;
  tq7PGeometry2D::FindNearestPointOnPolyline(nearest, shape, n, position, &segment, false);
  if (segment < 0) segment = 0;
  if (segment > n - 2) segment = n - 2;
  uint64 whole = 0, upTo = 0;
  for (int32 i = 0; i + 1 < n; ++i) {
    const uint64 d = uint64(tq7PGeometry2D::Distance(shape[i], shape[i + 1]));
    if (i < segment) upTo += d;
    whole += d;
  }
  upTo += uint64(tq7PGeometry2D::Distance(shape[segment], nearest));
  if (whole == 0) return 0;
  // Rounding can make the partial sum exceed the whole, and the unsigned subtraction below would
  // then wrap.
  if (upTo > whole) upTo = whole;
  if (link.m_nLinkFlags & ePathLinkAgainst) upTo = whole - upTo;
  const uint64 length = link.m_nLinkLength > 0 ? uint64(link.m_nLinkLength) : 0;
  return uint32(upTo * length / whole);
}

bool CUserRoadblocks::CloseRun(uint32 id, uint32 tile, uint32 first, uint32 end, uint32 roadClass, uint8 flag,
                               uint32 stamp) {
  TRoadblockTile* t = m_tiles.lookup(tile);
  if (!t) {
    std::pair<tq7std::map<uint32, TRoadblockTile>::iterator, bool> r = m_tiles.insert(tile, TRoadblockTile());
    if (r.first.is_null()) return false;
    t = &r.first->second;
  }
  // The stamp is renewed for a tile that already had records too, so a caller comparing stamps
  // notices the addition.
  t->m_Stamp = stamp;
  return t->m_Records.push_back(TRoadblockInTile{id, first, end, roadClass, flag});
}

bool CUserRoadblocks::Add(const CPathLinkArray& links, IOpenLR_ClientTraffic* client, uint32 from, uint32 to,
                          bool counted, int64 distance) {
  const uint32 id = m_NextId++;
  std::pair<tq7std::map<uint32, TRoadblock>::iterator, bool> ins = m_roadblocks.insert(id, TRoadblock());
  if (ins.first.is_null()) return false;
  TRoadblock& rb = ins.first->second;
  const uint32 stamp = StampNow();
  const uint8 flag = client->GetLinkFlag(uint32(links[0].m_nTileID), uint32(links[0].m_nLinkOffset)) ? 1 : 0;

  bool ok = true;
  bool open = false;
  uint32 runTile = 0, runClass = 0, runFirst = 0;
  // The index is unsigned and to may be 0, so the end test sits at the bottom, before the
  // decrement. from must not be below to. When counted, links are taken whole: a distance of 250
  // over links of 100 takes three.
  for (uint32 i = from;; --i) {
    if (counted && distance <= 0) break;
    const TLinkPathData& l = links[i];
    const uint32 index = rb.m_Links.size();
    const uint32 tile = uint32(l.m_nTileID), roadClass = l.m_nLinkType & 15u;
    // The key is the link offset shifted left by one, with bit 1 of the link flags as its lowest
    // bit. Offset 21 with that bit set gives 43, which GetRoadblockLinks turns back into id 21 and
    // direction 0.
    if (!rb.m_Links.push_back(TRoadblockLink{(uint32(l.m_nLinkOffset) << 1) | ((l.m_nLinkFlags >> 1) & 1u), tile})) {
      ok = false;
      break;
    }
    // The run ends before the link just added, as index is its position and the end is exclusive.
    // For tiles A, A, B the run of A is 0 to 2 and that of B starts at 2.
    if (open && (tile != runTile || roadClass != runClass)) {
      if (!CloseRun(id, runTile, runFirst, index, runClass, flag, stamp)) {
        ok = false;
        break;
      }
      open = false;
    }
    if (!open) {
      open = true;
      runTile = tile;
      runClass = roadClass;
      runFirst = index;
    }
    rb.m_Length += l.m_nLinkDist;
    distance -= int64(l.m_nLinkDist);
    if (i == to) break;
  }
  if (ok && open) ok = CloseRun(id, runTile, runFirst, rb.m_Links.size(), runClass, flag, stamp);
  if (ok && rb.m_Links.size()) {
    tq7std::vector<TTrafficLinkRef> refs;
    for (uint32 i = 0; i < rb.m_Links.size(); ++i) refs.push_back(TTrafficLinkRef{rb.m_Links[i].key, rb.m_Links[i].tile});
    // A push_back that failed shows as a shorter list.
    if (refs.size() != rb.m_Links.size()) ok = false;
    else client->CollectUFLinks(&refs[0], refs.size(), rb.m_UFLinks);
  }
  if (!ok) m_roadblocks.erase(id);
  return ok;
}

bool CUserRoadblocks::AddRoadblockAhead(const CPathLinkArray* links, IOpenLR_ClientTraffic* client, uint32 pathIndex,
                                        const vec2i* position, int32 distance) {
  tq7PAutoLock lock(m_lock);
  if (!links || !client || pathIndex >= links->size()) return false;
  int64 d = distance;
  // Links are counted from their start, so the part already behind position is added. At 60 into a
  // link of 80, a distance of 100 becomes 160: the rest of this link, 20, and 80 beyond it.
  if (position) d += OffsetOnLink((*links)[pathIndex], client, *position);
  return Add(*links, client, pathIndex, 0, true, d);
}

bool CUserRoadblocks::AddRoadblockRange(const CPathLinkArray* links, IOpenLR_ClientTraffic* client, uint32 lowIndex,
                                        uint32 highIndex) {
  tq7PAutoLock lock(m_lock);
  if (!links || highIndex <= lowIndex || !client || lowIndex >= links->size()) return false;
  if (highIndex >= links->size()) highIndex = links->size() - 1;
  // Checked again because the clamp may have lowered highIndex to lowIndex. The low link itself is
  // left out: 3 and 6 block links 6, 5 and 4.
  if (highIndex <= lowIndex) return false;
  return Add(*links, client, highIndex, lowIndex + 1, false, 0);
}

bool CUserRoadblocks::AddRouteRoadblock(CRoutingEngine* engine, CTrafficManager* manager, uint32 fromLink,
                                        uint32 toLink) {
  IOpenLR_ClientTraffic* client = manager ? manager->GetMapDataClient() : nullptr;
  return engine && client && AddRoadblockRange(&engine->GetPathLinkArray(), client, fromLink, toLink);
}

// m_NextId is not reset, so a record a caller still holds finds no roadblock instead of a newer
// one.
void CUserRoadblocks::Clear() {
  tq7PAutoLock lock(m_lock);
  m_roadblocks.clear();
  m_tiles.clear();
}

uint32 CUserRoadblocks::GetTileStamp(uint32 tileId) {
  tq7PAutoLock lock(m_lock);
  const TRoadblockTile* t = m_tiles.lookup(tileId);
  return t ? t->m_Stamp : 0;
}

void CUserRoadblocks::GetTileRoadblocks(uint32 tileId, tq7std::vector<TRoadblockInTile>& out) {
  tq7PAutoLock lock(m_lock);
  out.clear();
  const TRoadblockTile* t = m_tiles.lookup(tileId);
  if (!t) return;
  for (uint32 i = 0; i < t->m_Records.size(); ++i) out.push_back(t->m_Records[i]);
}

void CUserRoadblocks::GetRoadblockLinks(const TRoadblockInTile& record, tq7std::vector<TLink>& out) {
  tq7PAutoLock lock(m_lock);
  out.clear();
  const TRoadblock* rb = m_roadblocks.lookup(record.id);
  if (!rb) return;
  const uint32 end = record.end < rb->m_Links.size() ? record.end : rb->m_Links.size();
  for (uint32 i = record.first; i < end; ++i) {
    const uint32 key = rb->m_Links[i].key;
    out.push_back(TLink{int32(key >> 1), uint8(1u - (key & 1u))});
  }
}

uint32 CUserRoadblocks::GetRoadblockValue(uint32 roadblockId) {
  tq7PAutoLock lock(m_lock);
  const TRoadblock* rb = m_roadblocks.lookup(roadblockId);
  return rb ? rb->m_Length : 0;
}

bool CUserRoadblocks::FillRoutingData(TTrafficLinkMap& links, TTrafficEventMap& events) {
  tq7PAutoLock lock(m_lock);
  for (tq7std::map<uint32, TRoadblock>::iterator it = m_roadblocks.begin(); it != m_roadblocks.end(); ++it) {
    const uint32 id = it->first;
    const uint32 info = PackTrafficEventInfo(kEventCode, kEventType, kEventClass);
    if (uint32* e = events.lookup(id)) {
      *e = info;
    } else if (events.insert(id, info).first.is_null()) {
      return false;
    }
    const TRoadblock& rb = it->second;
    for (uint32 i = 0; i < rb.m_Links.size(); ++i) {
      // The lowest key bit is flipped for the routing map, so a stored key of 43 is entered as 42.
      const TTrafficLinkKey key{rb.m_Links[i].tile, rb.m_Links[i].key ^ 1u};
      if (links.insert(key, TTrafficLinkValue{id, 0}).first.is_null()) return false;
    }
    for (uint32 i = 0; i < rb.m_UFLinks.size(); ++i) {
      const uint64 uf = rb.m_UFLinks[i];
      // The upper 32 bits are the tile and the lower 32 the key. These links are entered with
      // event id 0, not with the roadblock's.
      const TTrafficLinkKey key{uint32(uf >> 32), uint32(uf) ^ 1u};
      if (links.insert(key, TTrafficLinkValue{0, 0}).first.is_null()) return false;
    }
  }
  return true;
}

void CUserRoadblocks::WriteRoadblockLinks(tq7PStream& out) {
  tq7PAutoLock lock(m_lock);
  // The set writes a link shared by several roadblocks once and orders the output by tile, then
  // key. Tile 5 with key 43 gives the bytes 43, 0, 0, 0, 5, 0, 0, 0. No count is written, and the
  // keys are not flipped as in FillRoutingData.
  tq7std::set<uint64> all;
  for (tq7std::map<uint32, TRoadblock>::iterator it = m_roadblocks.begin(); it != m_roadblocks.end(); ++it)
    for (uint32 i = 0; i < it->second.m_Links.size(); ++i)
      all.insert((uint64(it->second.m_Links[i].tile) << 32) | it->second.m_Links[i].key);
  for (tq7std::set<uint64>::iterator it = all.begin(); it != all.end(); ++it) {
    uint8 bytes[8];
    for (int b = 0; b < 8; ++b) bytes[b] = uint8(*it >> (8 * b));
    out.Write(bytes, 8);
  }
}
