/*
 * Decodes single links through a C3DFile of its own and turns lists of detailed links into UF link
 * keys. Create runs Init, which makes the reader and a shape array sized from the map's base
 * values, before any query. The draw queries share one link record, and a returned shape lasts
 * only until the next shape query or Release. CollectUFLinks works on routing records instead: a
 * link whose UF reference resolves goes to AppendUFKey, and others may go to ExtendToUFLink, which
 * follows connected links towards one that has a key.
 */
#include "SearchSys/src/TMC/OpenLR_ClientTraffic.h"

#include <cmath>

#include "Engine/MapRes/MapBaseValues.h"
#include "Engine/QTMap/IReader.h"
#include "Platform/Timers.h"
#include "SearchSys/RoutingTrellis/RoutingUFUtil.h"
#include "SearchSys/inc/Common/DBReading_3D.h"
#include "SearchSys/inc/Common/LinkDecoding.h"

namespace {

// Halves go away from zero on both sides: 2.5 gives 3 and -2.5 gives -3, where floor(v + 0.5)
// alone would give -2.
int32 RoundHalfAway(double v) { return int32(v < 0 ? std::ceil(v - 0.5) : std::floor(v + 0.5)); }

// Draw decode flags: points, and with the name references.
const uint16 kShapeFlags = 0x2002, kNameFlags = 0x2202;

// The budgets run on the timers' clock (microseconds).
uint64 Now() { return tq7PEmulTimer::Now(); }

}  // namespace

// The caller owns the result and ends it with Release. A client whose Init failed is released
// here, so the destructor must cope with a half-built one.
COpenLR_ClientTraffic* COpenLR_ClientTraffic::Create(IReader* reader, IUIString* strings) {
  COpenLR_ClientTraffic* client = new COpenLR_ClientTraffic();
  if (!client) return nullptr;
  if (!client->Init(reader, strings)) {
    client->Release();
    return nullptr;
  }
  return client;
}

bool COpenLR_ClientTraffic::Init(IReader* reader, IUIString* strings) {
  m_link.Reset();
  if (!reader) return false;
  m_mapId = reader->GetMapId();
  m_pReader = new C3DFile(m_mapId, 0);
  if (!m_pReader || !m_pReader->InitPrivate(reader, strings, true)) return false;
  if (!m_pShape) {
    const CMapBaseValues* base = m_pReader->MapBaseValues();
    const uint32 n = base ? base->LINK_MAX_SHAPE_POINTS : 0;
    // The upper bound keeps the byte count within 32 bits: 0x1FFFFFFF points of eight bytes make
    // 0xFFFFFFF8, and one more would wrap to zero.
    if (n == 0 || n > 0x1FFFFFFFu) return false;
    m_pShape = static_cast<vec2i*>(TQ7Alloc(n * uint32(sizeof(vec2i))));
    if (!m_pShape) return false;
    m_shapeCapacity = n;
  }
  return true;
}

COpenLR_ClientTraffic::~COpenLR_ClientTraffic() {
  TQ7Free(m_pShape);
  // Takes the same map id and zero the reader was made with, which is why m_mapId is kept.
  if (m_pReader) C3DFile::Release(m_pReader, m_mapId, 0);
}

void COpenLR_ClientTraffic::Release() { delete this; }

// A link without a name still succeeds, with nameIndex -1. When the link cannot be read the
// outputs are left unchanged.
bool COpenLR_ClientTraffic::GetLinkNameIndex(uint32 tileId, uint32 linkId, uint32& value, int32& nameIndex) {
  if (!m_pReader || !m_pReader->GetReader()) return false;
  uint32 size = 0;
  m_link.arrPoints.clear();
  if (m_pReader->ReadLinkDraw(nullptr, linkId, &m_link, nullptr, size, kNameFlags, tileId) != kRME_OK) return false;
  // the record's admin-area reference (all bits: none), which the address look-up takes
  value = m_link.dwAdminRef;
  nameIndex = -1;
  if (m_link.nNameReference >= 0) {
    // the name's index in the table of strings of the tile holding the names
    const uint32 nameTile = m_pReader->GetStringTileId(tileId, false);
    IReader::ITileData* data = m_pReader->GetReader()->GetTileData(nameTile, false);
    const uint32 base = data && data->IsValid() ? data->GetOffset(kTT_Strings) : 0;
    // The stored reference counts from the tile's string section: offset 1000 and reference 25
    // give 1025.
    nameIndex = int32(base + uint32(m_link.nNameReference));
  }
  return true;
}

const vec2i* COpenLR_ClientTraffic::GetLinkShape(uint32 tileId, uint32 linkId, int32& count) {
  // Stays zero on every failure. A decoded link without points returns the array with count 0, so
  // null alone marks failure.
  count = 0;
  if (!m_pReader || !m_pShape) return nullptr;
  uint32 size = 0;
  m_link.arrPoints.clear();
  if (m_pReader->ReadLinkDraw(nullptr, linkId, &m_link, nullptr, size, kShapeFlags, tileId) != kRME_OK) return nullptr;
  const uint32 n = m_link.arrPoints.size();
  // a record with more points than the map's maximum is refused, not copied past the array
  if (n > m_shapeCapacity) return nullptr;
  // the points are relative to the map's north-west corner, y southwards
  const recti& map = m_pReader->GetMapRect();
  const int32 ox = RoundHalfAway(double(map.left)), oy = RoundHalfAway(double(map.top));
  // The y axis is turned over. With left 1000 and top 5000 the point (20, 30) becomes (1020,
  // 4970).
  for (uint32 i = 0; i < n; ++i) m_pShape[i] = vec2i(m_link.arrPoints[i].x + ox, oy - m_link.arrPoints[i].y);
  count = int32(n);
  return m_pShape;
}

bool COpenLR_ClientTraffic::GetLinkFlag(uint32 tileId, uint32 linkId) {
  if (!m_pReader) return true;
  uint32 size = 0;
  m_link.arrPoints.clear();
  if (m_pReader->ReadLinkDraw(nullptr, linkId, &m_link, nullptr, size, kShapeFlags, tileId) != kRME_OK) return true;
  return m_link.bLeftHandTraffic != 0;
}

// False means that no relationship was found. True with onNetwork false means there is one but the
// link is not connected, and no key is added.
bool COpenLR_ClientTraffic::AppendUFKey(CRoutingUFUtil& uf, const TLinkRoutingData& link, bool forward,
                                        uint64 ufLink, TUFLinkList& out, bool& onNetwork) {
  bool entersAlong = false, connected = false;
  onNetwork = false;
  if (!uf.GetLinkUFRelationship(link, forward, ufLink, entersAlong, connected)) return false;
  onNetwork = connected;
  if (connected) {
    // UF link 0x0000000500000003 gives 0x0000000500000006 when entered along its direction and
    // 0x0000000500000007 otherwise.
    const uint64 key = (uint64(uint32(ufLink) << 1 | uint32(entersAlong ? 0 : 1))) | (ufLink >> 32) << 32;
    if (!out.push_back(key)) out.clear_failed();
  }
  return true;
}

// Remembers the class group of the previous link, so a run of links in one group without a usable
// UF reference is followed once, from its first link. Running out of time keeps the keys found so
// far.
void COpenLR_ClientTraffic::CollectUFLinks(const TTrafficLinkRef* links, uint32 count, TUFLinkList& out) {
  if (!m_pReader || !links) return;
  CRoutingUFUtil uf;
  uf.SetInfo(m_pReader);
  const uint64 start = Now();
  int32 previous = -1;
  TLinkRoutingData record;
  for (uint32 i = 0; i < count; ++i) {
    if (Now() - start > kCollectBudgetUs) break;
    // Tile 5 with key 7 gives link 3 and id 0x0000000500000003; the dropped low bit 1 means
    // against the link's direction.
    const int64 id = int64((uint64(links[i].tile) << 32) | (links[i].key >> 1));
    if (!m_pReader->ReadLinkRouteData(&record, id, nullptr) || record.dwLinkOffset == 0x7FFFFFFFu) continue;
    // the record's road class
    const uint32 c = record.nAuxClass;
    // Classes 0 and 1 form group 0 and class 2 forms group 1. Higher classes are skipped and end
    // the run, so the next link may be followed again.
    if (c >= 3) {
      previous = -1;
      continue;
    }
    const int32 group = c >= 2 ? 1 : 0;
    const bool forward = (links[i].key & 1) == 0;
    int64 reference = record.dwUFIndex;
    if (record.dwUFIndex != 0xFFFFFFFFu && m_pReader->ResolveUFReference(&uf, record.nTileId, reference)) {
      // on the UF network or not, or without a relationship: the group is
      // remembered and no road followed
      bool onNetwork = false;
      AppendUFKey(uf, record, forward, uint64(reference), out, onNetwork);
      previous = group;
      continue;
    }
    if (previous != group) ExtendToUFLink(uf, record, group, forward, start, out);
    previous = group;
  }
}

// The start time is that of the whole collection, not of this walk: one begun after 1.9 seconds
// must end by about 3 seconds.
void COpenLR_ClientTraffic::ExtendToUFLink(CRoutingUFUtil& uf, const TLinkRoutingData& link, int32 group,
                                           bool forward, uint64 start, TUFLinkList& out) {
  const CMapBaseValues* base = m_pReader->MapBaseValues();
  // the step limit: the most components an upper-level link has
  const uint32 limit = base ? base->GetMaxUpperLevelComponents() : 0;
  TLinkRoutingData current = link, next;
  bool sense = forward;
  // The starting link counts towards the limit, so a limit of 5 allows four steps, and 0 or 1
  // allows none.
  for (uint32 step = 0; step + 1 < limit; ++step) {
    if (Now() - start > kExtendBudgetUs) return;
    // the first connection of the same class group on the side of travel
    const uint32 total = current.arrConnected.size();
    const uint32 atStart = current.nConnectedAtStart < total ? current.nConnectedAtStart : total;
    // The connections at the link's start come first in the array. With 2 of 5 there, sense true
    // searches entries 0 and 1, and false searches 2 to 4.
    const uint32 from = sense ? 0 : atStart, to = sense ? atStart : total;
    const TConnectedLink* pick = nullptr;
    for (uint32 k = from; k < to && !pick; ++k) {
      const uint8 cls = current.arrConnected[k].uiLayer;
      if ((group == 0 && cls < 2) || (group == 1 && cls == 2)) pick = &current.arrConnected[k];
    }
    if (!pick) return;
    if (!m_pReader->ReadLinkRouteData(&next, pick->nLinkId, nullptr) || next.dwLinkOffset == 0x7FFFFFFFu) return;
    // the connection of the new record back to the link we came from
    int32 back = -1;
    for (uint32 k = 0; k < next.arrConnected.size() && back < 0; ++k) {
      const uint64 id = uint64(next.arrConnected[k].nLinkId);
      if (uint32(id >> 32) == current.nTileId && uint32(id) == current.dwLinkOffset) back = int32(k);
    }
    if (back < 0) return;
    // The walk goes on from the part of the array that does not hold the way back. If that is
    // entry 3 and two entries are at the start, entries 0 and 1 are searched next, so the road is
    // not walked backwards.
    sense = uint32(back) >= next.nConnectedAtStart;
    if (next.dwUFIndex != 0xFFFFFFFFu) {
      int64 reference = next.dwUFIndex;
      bool resolved = true;
      // Below layer 5 the index must be resolved. From there on the tile and index already form
      // the id.
      if (next.uiLayer < 5)
        resolved = m_pReader->ResolveUFReference(&uf, next.nTileId, reference);
      else
        reference = int64((uint64(next.nTileId) << 32) | next.dwUFIndex);
      if (resolved) {
        bool onNetwork = false;
        if (!AppendUFKey(uf, next, sense, uint64(reference), out, onNetwork)) return;
        // A link that is not connected to the UF network does not end the walk; the next step goes
        // on from it.
        if (onNetwork) return;
      }
    }
    current = next;
  }
}
