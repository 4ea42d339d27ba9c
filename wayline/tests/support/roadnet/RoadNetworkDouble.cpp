/*
 * Turns a town plan into link, node and upper-level records while the object is constructed, then
 * answers a map reader's calls by searching and copying those records. A link has two identities
 * inside its tile, a route offset and a draw offset, and each has its own lookup table back to the
 * link's index in the plan. The reading calls that can be made to fail pass through Enter first,
 * which counts them and uses up the failures set for them. Tiles can be marked missing later
 * without touching the records, because availability is checked at each read.
 */
#include "support/roadnet/RoadNetworkDouble.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "Engine/Graphics/BaseWaypoint.h"
#include "Engine/MapRes/AdminData.h"
#include "Platform/Imaging/Geometry2D.h"
#include "Platform/StrOps.h"
#include "SearchSys/inc/Common/LinkDecoding.h"
#include "SearchSys/inc/Navigation/MatchCandidate.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "support/heap_counter.h"

namespace roadnet_test {

namespace {
// The distance FindNearestMapObjects reports when it has found no link or no node.
const int32 kNone = 0x7FFFFFFF;

tq7PWString Wide(const std::u16string& s) { return tq7PWString(s.c_str()); }

// Widened to 64 bits before subtracting: a difference of 50,000 units already squares to
// 2,500,000,000, which is past the int32 range.
int64 Squared(const vec2i& a, const vec2i& b) {
  int64 dx = int64(a.x) - b.x, dy = int64(a.y) - b.y;
  return dx * dx + dy * dy;
}
}  // namespace

// The order matters: Local needs the factors that m_geo.Init sets, and BuildUpperLevel sums and
// edits the routing records that Build makes. The plan's origin is in 1/100000 of a degree.
RoadNetworkDouble::RoadNetworkDouble(const TownPlan& plan, const BuildOptions& options)
    : m_spec(plan), m_buffers(new CReadingBuffers()) {
  m_geo.Init(plan.originX / 100000.0, plan.originY / 100000.0, 1.0, 0, 0);
  Build(options);
  BuildUpperLevel();
}

std::unique_ptr<RoadNetworkDouble> BuildNetwork(const TownPlan& plan, const BuildOptions& options) {
  return std::unique_ptr<RoadNetworkDouble>(new RoadNetworkDouble(plan, options));
}

// A plan in local units is just rounded. Otherwise the factors are metres per unit scaled by 2^28,
// so with a factor of 2^27 (half a metre a unit) 10 metres become 20 units.
vec2i RoadNetworkDouble::Local(const TownPoint& p) const {
  if (m_spec.localUnits) return vec2i(int32(std::lround(p.x)), int32(std::lround(p.y)));
  double one = double(int64(1) << 28);
  return vec2i(int32(std::lround(p.x * one / double(m_geo.GetFactorX()))),
               int32(std::lround(p.y * one / double(m_geo.GetFactorY()))));
}

vec2i RoadNetworkDouble::NodeLocal(int32 node) const { return Local(m_spec.nodes[size_t(node)].at); }

// The offset is added before conversion, so it is in the plan's own measure: metres, or local
// units when the plan uses those. y grows southwards.
vec2i RoadNetworkDouble::MapNear(int32 node, double dxEast, double dySouth) const {
  TownPoint p = m_spec.nodes[size_t(node)].at;
  p.x += dxEast;
  p.y += dySouth;
  return ToMap(Local(p));
}

uint32 RoadNetworkDouble::TileId(int32 index) const {
  // Tiles are numbered west to east in one row of the grid.
  return kTileMarker | uint32(index);
}

// Gives -1 outside the single row of tiles. Negative x is refused before the division, which would
// round -5 / 1000 to tile 0. With tiles 1000 units wide, x = 2500 lies in tile 2. There is no
// upper bound on x, so the index may name a tile without links.
int32 RoadNetworkDouble::TileIndexOfLocal(const vec2i& l) const {
  if (l.x < 0 || l.y < 0 || l.y >= m_spec.tileWidth) return -1;
  return l.x / m_spec.tileWidth;
}

// Works in two passes. The first gives each link its tile, offsets, geometry and attributes; the
// second fills in what refers to other links, which needs those offsets to exist for links later
// in the plan too.
void RoadNetworkDouble::Build(const BuildOptions& options) {
  m_nodes.resize(m_spec.nodes.size());
  for (size_t n = 0; n < m_spec.nodes.size(); ++n) {
    m_nodes[n].ptPosition = NodeLocal(int32(n));
    const std::u16string& name = m_spec.nodes[n].name;
    // A longer name is cut to kNODE_NAME_CHARS - 1 units, which leaves the last element of the
    // array unwritten.
    std::copy(name.begin(), name.begin() + std::min<size_t>(name.size(), kNODE_NAME_CHARS - 1), m_nodes[n].wszName);
  }
  // Counts the links placed in each tile so far, so offsets start afresh per tile and are unique
  // only together with the tile id.
  std::map<uint32, uint32> nextOffset;
  m_links.resize(m_spec.links.size());
  m_linkTiles.clear();
  for (size_t i = 0; i < m_spec.links.size(); ++i) {
    const TownLink& s = m_spec.links[i];
    LinkData& d = m_links[i];
    std::vector<vec2i> pts;
    pts.push_back(NodeLocal(s.from));
    for (const TownPoint& v : s.via) pts.push_back(Local(v));
    pts.push_back(NodeLocal(s.to));
    // A tile named by the plan wins, whatever the geometry says. Otherwise the first point
    // decides, and a point outside the row (-1) falls to tile 0.
    int32 tileIndex = s.tile >= 0 ? s.tile : std::max(0, TileIndexOfLocal(pts.front()));
    uint32 tile = TileId(tileIndex);
    uint32 k = nextOffset[tile]++;
    // The third link of a tile (k = 2) gets draw offset 1088, second record 14 and route offset
    // 32. ReadLinkRouteData decodes upper-level offsets by the same 16 + 8 * k step, so the two
    // must change together.
    d.draw.dwDrawOffset = 1024 + 32 * k;
    d.draw.dwSecondRecord = 7 * k;
    d.draw.nAddressRecord = s.addressRecord;
    // Without an admin area of its own, a link with an address uses the address record's number as
    // the key into the plan's addresses.
    if (s.addressRecord != -1) d.draw.dwAdminRef = uint32(s.adminArea >= 0 ? s.adminArea : s.addressRecord);
    d.draw.nTileId = tile;
    d.draw.dwRouteOffset = int32(16 + 8 * k);
    d.draw.nNumPoints = int32(pts.size());
    for (const vec2i& p : pts) d.draw.arrPoints.push_back(p);
    for (int16 v : s.pointValues) d.draw.arrPointValues.push_back(v);
    d.draw.wszName = Wide(s.name);
    d.draw.wszSecondName = Wide(s.secondName);
    d.draw.nRoadType = s.roadType;
    d.draw.wLinkAttributes = s.linkAttributes;
    d.draw.nLanes = s.lanes;
    for (int j = 0; j < 2; ++j) {
      d.draw.arrLanePatterns[j] = s.lanePatterns[j];
      d.draw.arrLaneFigures[j] = s.laneFigures[j];
    }
    for (size_t c = 0; c < 3 && c < s.country.size(); ++c) d.draw.wszCountryISO3[c] = s.country[c];
    d.draw.nSearchTileId = tile;

    TLinkRoutingData& r = d.route;
    r.dwLinkOffset = uint32(d.draw.dwRouteOffset);
    r.nTileId = tile;
    m_linkTiles.insert(tile);
    // Node positions in map units, as the map reader gives them.
    vec2i first = pts.front(), last = pts.back();
    if (options.productionLike) {
      // The map file keeps node positions on a grid of tile width / 255.
      const int32 step = std::max(1, m_spec.tileWidth / 255);
      // Integer division drops the remainder: with a tile width of 2550 the step is 10 and x = 127
      // becomes 120. Only the routing ends are snapped; the drawn points and the length keep the
      // exact positions.
      auto snap = [step](vec2i p) { return vec2i(p.x / step * step, p.y / step * step); };
      first = snap(first);
      last = snap(last);
    }
    r.ptFirstNode = ToMap(first);
    r.ptLastNode = ToMap(last);
    r.dwRequestedWord = r.dwLinkOffset;
    r.dwUFIndex = 0xFFFFFFFFu;  // no upper-level link contains it (yet)
    r.nLength = m_geo.GetPolylineLengthM(pts.data(), int32(pts.size()));
    // The one-way bits and the top four bits of the plan's raw attributes are cleared first, so
    // that the separate oneWay field decides the direction instead of being mixed with them.
    r.wAttributes = uint16((s.routeAttributes & ~(eRouteAttrOneWayMask | 0xF000)) | (s.oneWay & 3) |
                           (uint16(s.speedClass & 15) << eRouteAttrSpeedClassShift) |
                           (s.restrictions.empty() ? 0 : eRouteAttrRestrictions));
    r.uiLayer = s.layer;
    r.nSpeedAlong = s.speedAlong;
    r.nSpeedAgainst = s.speedAgainst;
    r.nTraffic = s.traffic;
    // The tile fills the high 32 bits and the route offset the low 32, the same packing LinkIndex
    // searches with.
    m_byRoute[(uint64(tile) << 32) | r.dwLinkOffset] = int32(i);
    m_byDraw[{tile, d.draw.dwDrawOffset}] = int32(i);
  }
  // Connected links and the records that name other links (second pass:
  // every link has its identity now). The links at each node, by index.
  std::vector<std::vector<size_t>> atNode(m_spec.nodes.size());
  // Grouping links by node once spares the next pass a comparison of every pair. A link whose two
  // ends are the same node is entered there once: its second visit finds its own index at the back
  // of the list.
  for (size_t j = 0; j < m_spec.links.size(); ++j) {
    const TownLink& o = m_spec.links[j];
    for (int32 node : {o.from, o.to})
      if (node >= 0 && size_t(node) < atNode.size() && (atNode[size_t(node)].empty() || atNode[size_t(node)].back() != j))
        atNode[size_t(node)].push_back(j);
  }
  for (size_t i = 0; i < m_spec.links.size(); ++i) {
    const TownLink& s = m_spec.links[i];
    TLinkRoutingData& r = m_links[i].route;
    // Neighbours at the start node are listed first and those at the end node after them; the two
    // counts are what divides the list. A link that meets this one at both ends is therefore
    // listed twice.
    for (int end = 0; end < 2; ++end) {
      int32 node = end == 0 ? s.from : s.to;
      uint8 count = 0;
      // An empty list for a node index outside the plan; inside this loop it hides the distance
      // constant of the same name.
      static const std::vector<size_t> kNone;
      const std::vector<size_t>& here = node >= 0 && size_t(node) < atNode.size() ? atNode[size_t(node)] : kNone;
      for (size_t j : here) {
        if (j == i) continue;
        const TownLink& o = m_spec.links[j];
        TConnectedLink c;
        c.nLinkId = LinkId(int32(j));
        c.uiLayer = o.layer;
        // The key is ordered, from this link to the other, so a turn and its reverse can take
        // different times. A pair the plan leaves out takes 0.
        auto t = m_spec.turnTimes.find({int32(i), int32(j)});
        c.nTurnTime = t == m_spec.turnTimes.end() ? 0 : t->second;
        r.arrConnected.push_back(c);
        ++count;
      }
      (end == 0 ? r.nConnectedAtStart : r.nConnectedAtEnd) = count;
    }
    for (size_t e = 0; e < s.restrictions.size(); ++e) {
      TRestrictionEntry entry = s.restrictions[e];
      // A restriction with a target link has its first two words replaced by that link's route
      // offset and tile. One without a target is passed on as the plan wrote it.
      int32 target = e < s.turnTo.size() ? s.turnTo[e] : -1;
      if (target >= 0) {
        entry.dwWord0 = uint32(RouteOffset(target));
        entry.dwWord1 = TileOfLink(target);
      }
      r.arrRestrictions.push_back(entry);
    }
    for (const TownSign& sign : s.signs) {
      TLinkSign out;
      // A negative link index leaves the offset and tile as the record's constructor set them;
      // lane connections below follow the same rule.
      if (sign.toLink >= 0) {
        out.nLinkOffset = uint32(RouteOffset(sign.toLink));
        out.nTileId = TileOfLink(sign.toLink);
      }
      out.nColourIndex = sign.colour;
      out.wszText = Wide(sign.text);
      out.wszDescription = Wide(sign.description);
      m_links[i].draw.arrSigns.push_back(out);
    }
    for (const TownLaneConnection& c : s.laneConnections) {
      TLaneConnection out;
      if (c.link >= 0) {
        out.nLinkOffset = uint32(RouteOffset(c.link));
        out.nTileId = TileOfLink(c.link);
      }
      out.nFlags = c.against ? 1 : 0;
      out.nPatternIndex = c.pattern;
      m_links[i].draw.arrLaneCons.push_back(out);
    }
  }
}

// Joins each chain of detailed links into one upper-level link, then connects these links at their
// end nodes. The parts of a chain must be listed in driving order and touch one another, as each
// part is entered at the node where the previous one ended. A part listed in two chains keeps the
// id of the later one.
void RoadNetworkDouble::BuildUpperLevel() {
  const size_t n = m_spec.ufLinks.size();
  m_ufLinks.assign(n, TLinkRoutingData());
  m_ufEnds.assign(n, {-1, -1});
  for (size_t k = 0; k < n; ++k) {
    const std::vector<int32>& parts = m_spec.ufLinks[k];
    TLinkRoutingData& u = m_ufLinks[k];
    // As in a map file: the record names its composed record, which lies
    // elsewhere in the tile than the link's own id.
    u.dwLinkOffset = ComposedOffset(k);
    u.nTileId = kUFTileMarker;
    u.dwRequestedWord = uint32(UFLinkId(int32(k)));
    u.dwUFOffset = u.dwRequestedWord;  // its own id, as the map reader gives it
    u.dwUFIndex = 0xFFFFFFFFu;      // one upper level: no coarser parent
    u.uiLayer = 255;
    u.nUFComposed = 1;
    // An empty chain keeps -1 for both end nodes, which the connecting loops below skip.
    if (parts.empty()) continue;
    // Driving order: the first component is entered at the node it does not
    // share with the second.
    const TownLink& first = m_spec.links[size_t(parts[0])];
    // Example: with a first part from node 4 to 7 and a second from 4 to 9, node 4 is shared, so
    // the chain starts at 7. It then drives the first part against its direction and the second
    // along it, ending at 9. A single part starts at its from node.
    int32 node = first.from;
    if (parts.size() > 1) {
      const TownLink& second = m_spec.links[size_t(parts[1])];
      if (first.from == second.from || first.from == second.to) node = first.to;
    }
    m_ufEnds[k].first = node;
    bool oneWay = false;
    for (size_t c = 0; c < parts.size(); ++c) {
      const TownLink& s = m_spec.links[size_t(parts[c])];
      const bool along = s.from == node;
      TLinkRoutingData& r = m_links[size_t(parts[c])].route;
      // The first part lends its attributes, traffic and speeds, the speeds swapped when it is
      // driven against its own direction. The membership bit is masked out because an earlier
      // chain may have set it on this part.
      if (c == 0) {
        u.wAttributes = uint16(r.wAttributes & ~(eRouteAttrOneWayMask | eRouteAttrUFMember));
        u.nSpeedAlong = along ? r.nSpeedAlong : r.nSpeedAgainst;
        u.nSpeedAgainst = along ? r.nSpeedAgainst : r.nSpeedAlong;
        u.nTraffic = r.nTraffic;
      }
      // One one-way part makes the whole chain one-way in driving order (value 1 below), so such a
      // chain has to be listed in the direction its traffic may go.
      if (s.oneWay != 0) oneWay = true;
      u.nLength += r.nLength;
      r.dwUFIndex = u.dwRequestedWord;
      r.wAttributes |= eRouteAttrUFMember;
      node = along ? s.to : s.from;
    }
    m_ufEnds[k].second = node;
    if (oneWay) u.wAttributes |= 1;
    u.ptFirstNode = ToMap(NodeLocal(m_ufEnds[k].first));
    u.ptLastNode = ToMap(NodeLocal(m_ufEnds[k].second));
  }
  // The UF network connects at the end nodes of its links.
  for (size_t k = 0; k < n; ++k) {
    TLinkRoutingData& u = m_ufLinks[k];
    for (int side = 0; side < 2; ++side) {
      const int32 node = side == 0 ? m_ufEnds[k].first : m_ufEnds[k].second;
      uint8 count = 0;
      // Upper-level links are compared by end node only, so chains that merely cross at an inner
      // node are not connected.
      for (size_t j = 0; j < n && node >= 0; ++j) {
        if (j == k || (m_ufEnds[j].first != node && m_ufEnds[j].second != node)) continue;
        TConnectedLink c;
        c.nLinkId = UFLinkId(int32(j));
        c.uiLayer = 255;
        u.arrConnected.push_back(c);
        ++count;
      }
      // Detailed links join only if the plan asks for it. The chain's own parts and links that
      // return to their starting node are left out.
      for (size_t j = 0; j < m_spec.links.size() && node >= 0 && m_spec.ufJoinsDetailed; ++j) {
        const TownLink& o = m_spec.links[j];
        const std::vector<int32>& parts = m_spec.ufLinks[k];
        if ((o.from != node && o.to != node) || o.from == o.to ||
            std::find(parts.begin(), parts.end(), int32(j)) != parts.end())
          continue;
        TConnectedLink c;
        c.nLinkId = LinkId(int32(j));
        c.uiLayer = o.layer;
        u.arrConnected.push_back(c);
        ++count;
        // The detailed link lists the UF link on its side of the node.
        TLinkRoutingData& r = m_links[j].route;
        TConnectedLink back;
        back.nLinkId = UFLinkId(int32(k));
        back.uiLayer = 255;
        // The new entry must stay on its own side of the list. With 2 neighbours at the start and
        // 1 at the end it goes in at index 2, and the counts become 3 and 1; appending it would
        // make it look like an end neighbour.
        if (o.from == node) {
          r.arrConnected.insert(r.arrConnected.begin() + r.nConnectedAtStart, back);
          ++r.nConnectedAtStart;
        } else {
          r.arrConnected.push_back(back);
          ++r.nConnectedAtEnd;
        }
      }
      (side == 0 ? u.nConnectedAtStart : u.nConnectedAtEnd) = count;
    }
  }
}

// True means the caller must fail now. Each failure uses up one of those set for the operation:
// with 2 set, the next two calls fail and the third goes through. Calls made without holding the
// match lock are counted separately.
bool RoadNetworkDouble::Enter(Op op) {
  ++m_calls;
  if (!m_buffers->IsHeldByCaller(CReadingBuffers::kMatchLock)) ++m_unlockedCalls;
  std::lock_guard<std::mutex> g(m_mutex);
  if (m_fail[op] > 0) {
    --m_fail[op];
    return true;
  }
  return false;
}

// Refused attempts are counted as well, and they leave an earlier reader and its strings in place.
bool RoadNetworkDouble::AttachReader(IReader* reader, IUIString* strings, bool) {
  ++m_attachCount;
  if (m_attachFails) return false;
  m_reader = reader;
  m_readerInstance = InstanceOf(reader);
  m_strings = strings;
  m_attached = true;
  return true;
}

// The cast cuts towards zero, so half a unit is added in the direction of the sign to round to the
// nearest: -2.7 becomes -3.2 and then -3.
void RoadNetworkDouble::SetLongitudeScale(double scale) {
  m_longitudeScale = scale;
  double v = scale * 100000.0;
  m_scaledLongitude = int32(v < 0 ? v - 0.5 : v + 0.5);
}

int32 RoadNetworkDouble::LinkIndex(uint32 tileId, uint32 routeOffset) const {
  auto it = m_byRoute.find((uint64(tileId) << 32) | routeOffset);
  return it == m_byRoute.end() ? -1 : it->second;
}

// Removing the tile first keeps it in the list at most once, so a single call with false undoes
// any number of calls with true.
void RoadNetworkDouble::SetTileMissing(uint32 tileId, bool missing) {
  m_missingTiles.erase(std::remove(m_missingTiles.begin(), m_missingTiles.end(), tileId), m_missingTiles.end());
  if (missing) m_missingTiles.push_back(tileId);
}

// A tile exists only if at least one link was placed in it, so a gap in the row of tiles counts as
// unavailable even when it was not marked missing.
bool RoadNetworkDouble::IsTileAvailable(uint32 tileId) {
  if ((tileId & kTileMarker) == 0) return false;
  if (std::find(m_missingTiles.begin(), m_missingTiles.end(), tileId) != m_missingTiles.end()) return false;
  return m_linkTiles.count(tileId) != 0;
}

// The plain distance counts the columns from a to b inclusive: 1 for the same tile, 2 for
// neighbours. The metric one is in kilometres from column to column, so three columns of 2 km
// tiles give 6 and the same tile gives 0. An id that is no tile gives TQ7INT_MAX.
int32 RoadNetworkDouble::GetTileDistance(uint32 a, uint32 b, bool metric) {
  int32 ca = 0, cb = 0, row = 0;
  if (!GetTileGridPosition(a, ca, row) || !GetTileGridPosition(b, cb, row)) return TQ7INT_MAX;
  int32 dx = std::abs(ca - cb);
  if (!metric) return dx + 1;
  return int32(std::lround(double(dx) * m_spec.tileWidth * double(m_geo.GetFactorX()) / double(int64(1) << 28) /
                           1000.0));
}

// Column and row are written even when the answer is false, so the caller must go by the return
// value. The low 20 bits of a detailed tile's id are its column.
bool RoadNetworkDouble::GetTileGridPosition(uint32 tileId, int32& column, int32& row) {
  row = 0;
  // The one UF tile lies over the column the plan gives it.
  column = (tileId & kUFTileMarker) ? m_spec.ufTileColumn : int32(tileId & 0xFFFFF);
  return (tileId & (kTileMarker | kUFTileMarker)) != 0;
}

// A missing tile answers -2 and other failures -1. The tile is tested before the link is looked
// up, so a link that exists in a missing tile also gives -2.
int32 RoadNetworkDouble::GetLinkDrawData(uint32 drawOffset, TLinkAllData* data, int32, uint8, uint32 tileId) {
  if (Enter(kGetLinkDrawData)) return -1;
  if ((tileId & kTileMarker) == 0) return -1;
  if (!IsTileAvailable(tileId)) return -2;
  auto it = m_byDraw.find({tileId, drawOffset});
  if (it == m_byDraw.end() || !data) return -1;
  *data = m_links[size_t(it->second)].draw;
  return 0;
}

// Answers 0 on success and 1 on failure.
int32 RoadNetworkDouble::ReadLinkDraw(void*, uint32 routeOffset, TLinkAllData* data, TLocAddressRecord* address,
                                      uint32&, uint16 flags, uint32 tileId) {
  if (Enter(kReadLinkDraw)) return 1;
  int32 i = LinkIndex(tileId, routeOffset);
  // The read is counted per link and flag word before the remaining checks, so a read refused for
  // its missing tile or null buffer still counts. Enter has released the mutex by now, so it can
  // be taken again.
  if (i >= 0) {
    std::lock_guard<std::mutex> g(m_mutex);
    ++m_drawReads[{i, flags}];
  }
  if (i < 0 || !data || !IsTileAvailable(tileId)) return 1;
  const wayline_test::HeapCounter::Pause copying;  // the double's copy, not the caller's work
  // What the flag word leaves out, the map reader leaves out too: points,
  // lanes and signs, the address; the name text is fetched only when asked
  // for and is otherwise what the caller's buffer held. (The country code
  // stays the record's: the reader stands in for a map source that is not
  // there to be asked for it.)
  const TLinkAllData& d = m_links[size_t(i)].draw;
  // Both texts are set aside because the copy of the whole record overwrites them.
  const tq7PWString name = data->wszName, tail = data->wszSecondName;
  *data = d;
  // nNumPoints keeps the record's count when the points are left out, so the arrays' own sizes
  // tell whether there are points.
  if (!(flags & kRLT_POINTS)) data->arrPoints.clear(), data->arrPointValues.clear();
  if (!(flags & kRLT_LANES_SIGNS)) {
    data->arrSigns.clear(), data->arrLaneCons.clear(), data->nLanes = 0;
    for (uint32 k = 0; k < 2; ++k) data->arrLanePatterns[k] = data->arrLaneFigures[k] = 0;
  }
  // Must come before the address is filled in below, which hands on this same value: a read
  // without the address flag gives -1 in both places.
  if (!(flags & kRLT_ADDRESS) || !address) data->nAddressRecord = -1;
  // the name's tail comes only with a voice read of a name
  if (!(flags & kRLT_TEXTS))
    data->wszName = name, data->wszSecondName = tail;
  else if (!(flags & kRLT_VOICE) || data->wszName.IsEmpty())
    data->wszSecondName.Empty();
  if (address) address->nRecord = data->nAddressRecord;
  return 0;
}

// A missing tile is not a failure here: the answer is true with a blank record, and callers tell
// it by the link offset TQ7INT_MAX. False is left for a null buffer, an unknown link or a failure
// that was set.
bool RoadNetworkDouble::ReadLinkRouteData(TLinkRoutingData* out, int64 linkId, void*) {
  if (Enter(kReadRoute) || !out) return false;
  uint32 tile = uint32(uint64(linkId) >> 32), offset = uint32(linkId);
  if (IsUpperLevelTile(tile)) {
    // Undoes 16 + 8 * k: offset 32 is link 2. An offset below 16 wraps to a huge unsigned value,
    // which the next line turns away along with offsets between two links.
    size_t k = (offset - 16) / 8;
    if (offset < 16 || (offset - 16) % 8 || k >= m_ufLinks.size()) return false;
    const wayline_test::HeapCounter::Pause copying;
    *out = m_ufLinks[k];
    // The marks come only with the reader's verification on.
    out->bIsUFLink = m_ufVerification ? 1 : 0;
    out->bUFLinkInvalid =
        m_ufVerification &&
        std::find(m_spec.ufInvalid.begin(), m_spec.ufInvalid.end(), int32(k)) != m_spec.ufInvalid.end();
    return true;
  }
  if (!IsTileAvailable(tile)) {
    *out = TLinkRoutingData();
    out->dwLinkOffset = TQ7INT_MAX;
    out->nTileId = tile;
    return true;
  }
  int32 i = LinkIndex(tile, offset);
  if (i < 0) return false;
  const wayline_test::HeapCounter::Pause copying;
  *out = m_links[size_t(i)].route;
  return true;
}

// Returns the number of parts and, unless components is null, writes their link ids in driving
// order. The array must have room for them; GetUFComponentCapacity gives the longest chain. An
// empty chain returns 0, while 0xFFFFFFFF means failure.
uint32 RoadNetworkDouble::ReadUFComposedData(int64 ufLinkId, int64* components, void*) {
  if (Enter(kReadRoute)) return 0xFFFFFFFF;
  // keyed by the composed record's offset, not by the link's id
  uint32 offset = uint32(ufLinkId);
  if ((uint32(uint64(ufLinkId) >> 32) & kUFTileMarker) == 0 || offset < ComposedOffset(0) ||
      (offset - ComposedOffset(0)) % kComposedStep)
    return 0xFFFFFFFF;
  size_t k = (offset - ComposedOffset(0)) / kComposedStep;
  if (k >= m_spec.ufLinks.size()) return 0xFFFFFFFF;
  const std::vector<int32>& parts = m_spec.ufLinks[k];
  for (size_t i = 0; i < parts.size() && components; ++i) components[i] = LinkId(parts[i]);
  return uint32(parts.size());
}

uint32 RoadNetworkDouble::GetUFComponentCapacity() const {
  size_t most = 0;
  for (const auto& parts : m_spec.ufLinks) most = std::max(most, parts.size());
  return uint32(most);
}

// Gives the first of the area's address texts, and leaves the caller's text alone when there is
// none.
bool RoadNetworkDouble::GetAdminAreaText(int32 area, uint32, tq7PWString& text, uint32) {
  auto it = m_spec.addresses.find(area);
  if (it == m_spec.addresses.end() || it->second.empty()) return false;
  text = Wide(it->second.front());
  return true;
}

// Indexes count from 1, with 0 meaning no colours. An entry that does not hold exactly nine values
// is refused, since nine are copied to the caller.
bool RoadNetworkDouble::GetSignColours(uint16 index, uint8 colours[9]) {
  if (index == 0 || index > m_spec.signColours.size() || m_spec.signColours[index - 1].size() != 9) return false;
  std::copy(m_spec.signColours[index - 1].begin(), m_spec.signColours[index - 1].end(), colours);
  return true;
}

// A count given outright in the plan takes precedence over the number of entries listed. Any index
// but 0 gets a reference, even an unknown pattern with count 0: kind 1 and index 5 give 0x10005.
void RoadNetworkDouble::GetLanePattern(int32 kind, uint16 index, uint16& count, uint32& reference) {
  count = 0;
  reference = 0;
  if (index == 0) return;
  auto it = m_spec.lanePatterns.find({kind, index});
  auto entries = m_spec.laneEntries.find({kind, index});
  if (it != m_spec.lanePatterns.end())
    count = it->second;
  else if (entries != m_spec.laneEntries.end())
    count = uint16(entries->second.size());
  reference = (uint32(kind) << 16) | index;
}

// Cleared before the lookup, so a false answer leaves no entries of an earlier pattern behind.
bool RoadNetworkDouble::GetLanePatternEntries(int32 kind, uint16 index, tq7std::vector<uint16>& entries) {
  entries.clear();
  auto it = m_spec.laneEntries.find({kind, index});
  if (index == 0 || it == m_spec.laneEntries.end()) return false;
  for (uint16 e : it->second) entries.push_back(e);
  return true;
}

// Measures every segment of the links in available tiles, then every node. The name filter and
// missing tiles affect links but not nodes. The answer is true even when nothing was found, so the
// distances have to be checked.
bool RoadNetworkDouble::FindNearestMapObjects(const vec2i& local, TLinkAllData*& link, int32& linkDistance,
                                              TNodeAllData*& node, int32& nodeDistance, uint16, bool anyName,
                                              TMatchType) {
  if (Enter(kFindNearest)) return false;
  // The node is input as well as output: its name is the filter, and it is copied here before the
  // node search overwrites the record.
  tq7PWString filter(node ? node->wszName : u"");
  int32 best = -1, bestSegment = 0;
  int64 bestSq = 0;
  for (size_t i = 0; i < m_links.size(); ++i) {
    const TLinkAllData& d = m_links[i].draw;
    if (!IsTileAvailable(d.nTileId)) continue;
    if (!anyName) {
      // Folds a copy so the stored name keeps its spelling. The filter is not folded, so the
      // caller has to pass it already normalised; an empty filter matches every name.
      tq7PWString folded(d.wszName);
      if (folded.GetBuffer()) TQ7StrNormalizeForSearch(folded.GetBuffer(), false);
      if (!filter.IsEmpty() && folded.FindString(filter) < 0) continue;
    }
    // A link with a single point still gets one round, as a segment whose two ends are that point.
    for (int32 s = 0; s + 1 < d.nNumPoints || (s == 0 && d.nNumPoints == 1); ++s) {
      vec2i foot;
      const vec2i& a = d.arrPoints[uint32(s)];
      const vec2i& b = d.arrPoints[uint32(std::min(s + 1, d.nNumPoints - 1))];
      tq7PGeometry2D::ProjectPointOnSegment(foot, a, b, local);
      int64 sq = Squared(foot, local);
      // The strict comparison keeps the earlier link of the plan when two are equally near.
      if (best < 0 || sq < bestSq) {
        best = int32(i);
        bestSq = sq;
        bestSegment = s;
      }
    }
  }
  linkDistance = kNone;
  if (best >= 0) {
    // The caller receives a pointer into the reading buffer, which this object owns and the next
    // search writes over. With no match, link stays as it was passed in.
    TLinkAllData* buffer = m_buffers->GetLinkBuffer();
    *buffer = m_links[size_t(best)].draw;
    buffer->nLowestDistSegment = bestSegment;
    link = buffer;
    linkDistance = int32(std::lround(std::sqrt(double(bestSq)) * GetMetresPerUnit()));  // metres
  }
  nodeDistance = kNone;
  int64 bestNode = -1;
  for (size_t n = 0; n < m_nodes.size(); ++n) {
    int64 sq = Squared(m_nodes[n].ptPosition, local);
    if (bestNode < 0 || sq < bestNode) {
      bestNode = sq;
      if (node) *node = m_nodes[n];
      nodeDistance = int32(std::lround(std::sqrt(double(sq)) * GetMetresPerUnit()));
    }
  }
  return true;
}

// Land without links is off the map, because its tile is not available.
bool RoadNetworkDouble::IsPointOnMap(const vec2i& mapPosition) {
  int32 t = TileIndexOfLocal(ToLocal(mapPosition));
  return t >= 0 && IsTileAvailable(TileId(t));
}

bool RoadNetworkDouble::IsPositionOnMap(const vec2i& mapPosition, int32) {
  return IsPointOnMap(mapPosition) || positionOnMapOutsideTiles;
}

// The plan's texts go into the waypoint's slots from 2 on, so slots 0 and 1 are untouched and
// texts that would pass kTexts are dropped. Returns 1 when the area is known and 0 otherwise.
int32 RoadNetworkDouble::ReadAdminRecord(int32 area, uint32, CBaseWaypoint* wp, uint32) {
  if (Enter(kReadAdmin)) return 0;
  auto it = m_spec.addresses.find(area);
  if (it == m_spec.addresses.end() || !wp) return 0;
  for (size_t k = 0; k < it->second.size() && k + 2 < CBaseWaypoint::kTexts; ++k)
    wp->SetText(int32(k + 2), Wide(it->second[k]));
  return 1;
}

// Takes the area of the nearest link that has an address. True with admin left untouched means
// that no such link exists. Cancel is looked at once, before the search, and the area index stays
// 0xFFFFFFFF throughout.
bool RoadNetworkDouble::FindNearestAdmin(const vec2i point, TAdminData* admin, uint32& areaIndex,
                                         const volatile bool& cancel, bool) {
  areaIndex = 0xFFFFFFFFu;
  if (Enter(kNearestAdmin) || cancel) return false;
  const vec2i local = ToLocal(point);
  int32 area = -1;
  int64 bestSq = 0;
  for (const LinkData& l : m_links) {
    const TLinkAllData& d = l.draw;
    auto it = m_spec.addresses.find(int32(d.dwAdminRef));
    // Skipping areas without texts here is what allows front() to be called on the winner below.
    if (d.nAddressRecord == -1 || it == m_spec.addresses.end() || it->second.empty()) continue;
    for (int32 s = 0; s + 1 < d.nNumPoints; ++s) {
      vec2i foot;
      tq7PGeometry2D::ProjectPointOnSegment(foot, d.arrPoints[uint32(s)], d.arrPoints[uint32(s + 1)], local);
      const int64 sq = Squared(foot, local);
      if (area < 0 || sq < bestSq) area = int32(d.dwAdminRef), bestSq = sq;
    }
  }
  if (area < 0 || !admin) return true;
  const std::u16string& name = m_spec.addresses[area].front();
  const size_t n = std::min<size_t>(name.size(), TAdminData::kNameUnits - 1);
  std::copy(name.begin(), name.begin() + std::ptrdiff_t(n), admin->name);
  admin->name[n] = 0;
  auto level = adminLevels.find(area);
  // Areas whose level was not set count as level 3.
  admin->level = level == adminLevels.end() ? 3 : level->second;
  return true;
}

// Every segment within reach, once per allowed direction of travel; the
// path links of the routing engine's array mark the on-route entries.
bool RoadNetworkDouble::FindNearestLinksForNavigation(const vec2i& local, TLinkMapMatchInfo* table, int32 capacity,
                                                      int32& count, CRoutingEngine* routing) {
  // Entries are appended from the incoming value of count, which is not reset here, so the caller
  // has to set it. All three loops stop once the table is full.
  if (Enter(kFindNearest)) return false;
  const double unit = GetMetresPerUnit();
  // Cosine of the plan's latitude, by which east-west distances shrink: at 60 degrees an x
  // difference counts half.
  const double scale = std::cos(m_spec.originY / 100000.0 * M_PI / 180.0);
  auto metres = [&](const vec2i& a, const vec2i& b) {
    double dx = (b.x - a.x) * unit * scale, dy = (b.y - a.y) * unit;
    return std::sqrt(dx * dx + dy * dy);
  };
  // Degrees clockwise from north. As y grows southwards, a.y - b.y is the northward part; due west
  // comes out as -90 and is turned into 270.
  auto bearing = [&](const vec2i& a, const vec2i& b) {
    double h = std::atan2((b.x - a.x) * scale, double(a.y - b.y)) * 180.0 / M_PI;
    return h < 0 ? h + 360.0 : h;
  };
  for (size_t i = 0; i < m_links.size() && count < capacity; ++i) {
    const TLinkAllData& d = m_links[i].draw;
    const TLinkRoutingData& r = m_links[i].route;
    if (!IsTileAvailable(d.nTileId) || d.nNumPoints < 2) continue;
    // TQ7INT_MAX marks a link off the route. For a link the route uses more than once, the first
    // use gives both the index and the direction.
    int32 pathLink = TQ7INT_MAX;
    bool against = false;
    if (routing) {
      CPathLinkArray& path = routing->GetPathLinkArray();
      for (uint32 k = 0; k < path.size(); ++k)
        if (uint32(path[k].m_nTileID) == r.nTileId && path[k].m_nLinkOffset == int32(r.dwLinkOffset)) {
          pathLink = int32(k);
          against = (path[k].m_nLinkFlags & ePathLinkAgainst) != 0;
          break;
        }
    }
    const uint8 oneWay = m_spec.links[i].oneWay;
    const int32 segments = d.nNumPoints - 1;
    for (int32 s = 0; s < segments && count < capacity; ++s) {
      const vec2i& a = d.arrPoints[uint32(s)];
      const vec2i& b = d.arrPoints[uint32(s + 1)];
      vec2i foot;
      tq7PGeometry2D::ProjectPointOnSegment(foot, a, b, local);
      if (metres(foot, local) > candidateReach) continue;
      for (int32 dir = 0; dir < 2 && count < capacity; ++dir) {
        // Direction 0 follows the order of the points and 1 runs against it; oneWay 1 rules out
        // the second and oneWay 2 the first.
        if ((dir == 0 && oneWay == 2) || (dir == 1 && oneWay == 1)) continue;
        TLinkMapMatchInfo& c = table[count++];
        c.nTileID = int32(r.nTileId);
        c.nLinkID = int32(r.dwLinkOffset);
        c.nStringTileID = int32(GetStringTileId(d.nTileId));
        c.nNameRecord = d.wszName.IsEmpty() ? -1 : int32(d.dwDrawOffset);
        // Start and end are swapped for travel against the point order, so the heading computed
        // from them is that of travel.
        c.ptStart = dir == 0 ? a : b;
        c.ptEnd = dir == 0 ? b : a;
        c.dHeading = bearing(c.ptStart, c.ptEnd);
        c.nPathLinkID = pathLink;
        c.nCost = TQ7INT_MAX;
        c.nAdminArea = d.nAddressRecord == -1 ? -1 : int32(d.dwAdminRef);
        c.nAttributes = d.wLinkAttributes;
        c.nRouteStreetSegment = int16(s);
        c.nShapeSeg = int16(s);
        c.nRoadClass = d.nRoadType;
        c.nFlags = dir == 0 ? eMatchLinkOrder : 0;
        // Set when the entry runs the way the route drives the link: if the route goes against it,
        // the direction 1 entry gets the mark. The opposite entry still carries the path link's
        // index, but without the mark.
        if (pathLink != TQ7INT_MAX && (dir == 1) == against) c.nFlags |= eMatchOnRouteForward;
        c.roadInfo.clear();
      }
    }
  }
  return true;
}

}  // namespace roadnet_test
