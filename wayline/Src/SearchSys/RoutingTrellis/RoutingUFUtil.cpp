/*
 * Resolves UF links into the links they are composed of and judges how a link leads onto the UF
 * link above it. SetInfo must succeed first, because it allocates the one buffer that component
 * ids are read into, and a later read overwrites them. Decomposition puts the ids in driving
 * order, then derives the direction of a component from the link before it. The cache decomposes
 * on a miss, appends the result to a shared store and maps the directed UF link to its offset and
 * count there.
 */
#include "SearchSys/RoutingTrellis/RoutingUFUtil.h"

#include "SearchSys/inc/Common/RoadNetwork.h"
#include "SearchSys/src/Routing/RoutingLog.h"

#define ROUTING_LOG_V(...) \
  tq7PLogRecord::Begin(TQ7_LOG_VERBOSE, __PRETTY_FUNCTION__, __FILE__, __LINE__, "V").Write(__VA_ARGS__)

namespace {
const uint32 kBit31 = 0x80000000u;
const uint32 kInvalidOffset = 0x7FFFFFFFu;
uint32 TileOf(int64 id) { return uint32(uint64(id) >> 32); }
uint32 OffsetOf(int64 id) { return uint32(id) & 0x7FFFFFFFu; }
// Bit 31 is masked on both sides, so direction plays no part in the match.
bool IsLink(int64 id, uint32 tile, uint32 word) { return TileOf(id) == tile && OffsetOf(id) == (word & 0x7FFFFFFFu); }
}  // namespace

CRoutingUFUtil::~CRoutingUFUtil() { TQ7Free(m_pComponents); }

bool CRoutingUFUtil::SetInfo(IRoadNetworkReader* reader) {
  m_pReader = reader;
  TQ7Free(m_pComponents);
  m_pComponents = nullptr;
  m_nCapacity = 0;
  uint32 most = reader ? reader->GetUFComponentCapacity() : 0;
  // Keeps the buffer non-null for a reader that reports 0, since ReadComponents fails on a null
  // buffer.
  if (most < 1) most = 1;
  const uint64 bytes = uint64(most) * sizeof(int64);
  // The cap keeps the product from wrapping: 0x20000000 entries of 8 bytes make 2^32, which would
  // become a request for 0.
  const uint32 request = bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32(bytes);
  m_pComponents = static_cast<int64*>(TQ7Alloc(request));
  if (!m_pComponents) {
    ROUTING_LOG_E("Failed to allocate %d bytes for storing UF Components", int32(request));
    return false;
  }
  m_nCapacity = most;
  return true;
}

uint32 CRoutingUFUtil::ReadComponents(uint64 ufLink) {
  // Cleared before the first exit, so that after a failed read AppendComponent rejects any index.
  m_nComponents = 0;
  if (!m_pReader || !m_pComponents) return 0xFFFFFFFFu;
  // The buffer holds the map's largest component count; a larger answer
  // is an error.
  const uint32 n = m_pReader->ReadUFComposedData(int64(ufLink), m_pComponents, nullptr);
  if (n == 0xFFFFFFFFu || n > m_nCapacity) return 0xFFFFFFFFu;
  m_nComponents = n;
  return n;
}

// True means the relation could be determined; whether the way is open is told by `connected`.
// m_UFLink stays loaded for VerifyUFLink() and GetUFRoadClass(), which read it without taking a
// link.
bool CRoutingUFUtil::GetLinkUFRelationship(const TLinkRoutingData& link, bool enteredAlong, uint64 ufLink,
                                           bool& entersAlong, bool& connected) {
  // 1.
  if (!m_pReader || !m_pReader->ReadLinkRouteData(&m_UFLink, int64(ufLink), nullptr) ||
      m_UFLink.dwLinkOffset == kInvalidOffset)
    return false;
  // 2. A UF link of a lower UF level.
  if (link.uiLayer > 4) return GetUfLinkUFRelationship(link, enteredAlong, entersAlong, connected);
  // 3. The components of its composed record.
  const uint32 n = ReadComponents(uint64(TQ7ComposedRecordId(m_UFLink)));
  if (n == 0xFFFFFFFFu) return false;
  if (n == 0) {
    ROUTING_LOG_E("UF Link With 0 components: %d: %d", int32(m_UFLink.nTileId), int32(m_UFLink.dwLinkOffset));
    return false;
  }
  // 4.
  if (n == 1) {
    entersAlong = enteredAlong;
    connected = true;
    return true;
  }
  // 5.
  int64 next = 0;
  // A UF link is joined at an end component only. With n = 4, a match at index 3 means driving
  // backwards with index 2 next; index 1 or 2 is refused.
  if (IsLink(m_pComponents[0], link.nTileId, link.dwLinkOffset)) {
    entersAlong = true;
    next = m_pComponents[1];
  } else if (IsLink(m_pComponents[n - 1], link.nTileId, link.dwLinkOffset)) {
    entersAlong = false;
    next = m_pComponents[n - 2];
  } else {
    ROUTING_LOG_V("Can't Find Child component in UF Link UF[ %d : %d ], Child[ %d : %d ]", int32(m_UFLink.nTileId),
                  int32(m_UFLink.dwLinkOffset), int32(link.dwLinkOffset), int32(link.nTileId));
    return false;
  }
  // 6. The next component on the side the vehicle leaves the link.
  const uint32 total = link.arrConnected.size();
  // The links at the start node come first in arrConnected. With 5 entries, 2 of them at the
  // start, a vehicle driving along leaves at the end and scans 2 to 4; one driving against scans 0
  // and 1. The clamp keeps the scan inside the list if the start count exceeds it.
  const uint32 from = enteredAlong ? link.nConnectedAtStart : 0;
  const uint32 to = enteredAlong ? total : (link.nConnectedAtStart < total ? link.nConnectedAtStart : total);
  connected = false;
  for (uint32 k = from; k < to; ++k)
    if (IsLink(link.arrConnected[k].nLinkId, TileOf(next), OffsetOf(next))) connected = true;
  return true;
}

bool CRoutingUFUtil::GetUfLinkUFRelationship(const TLinkRoutingData& link, bool d, bool& entersAlong,
                                             bool& connected) {
  // Bit 0 lets the UF link be entered along its order, bit 2 against it; with both, the direction
  // carries over as for a single component. Bits 1 and 3 pick the direction that connects: value 1
  // needs d true, 3 false, 4 false and 12 true.
  const bool b0 = (link.nUFRelation & 1) != 0, b1 = (link.nUFRelation & 2) != 0;
  const bool b2 = (link.nUFRelation & 4) != 0, b3 = (link.nUFRelation & 8) != 0;
  if (b0 && b2) {
    entersAlong = d;
    connected = true;
  } else if (b0) {
    entersAlong = true;
    connected = d != b1;
  } else if (b2) {
    entersAlong = false;
    connected = d == b3;
  } else {
    ROUTING_LOG_V("Can't Find UF Child component in UF Link UF[ %d : %d ], Child[ %d : %d ]",
                  int32(m_UFLink.nTileId), int32(m_UFLink.dwLinkOffset), int32(link.dwLinkOffset),
                  int32(link.nTileId));
    return false;
  }
  return true;
}

// The invalid mark is tested first, so it rejects even a link not marked as UF link. Reading the
// components replaces those of an earlier request.
bool CRoutingUFUtil::VerifyUFLink(const TLinkRoutingData& link, bool log) {
  if (link.bUFLinkInvalid) return false;
  if (!link.bIsUFLink) return true;
  const uint64 id = uint64(link.nTileId) << 32 | (link.dwLinkOffset & 0x7FFFFFFFu);
  const uint32 n = ReadComponents(id);
  if (n == 0xFFFFFFFFu) return false;
  if (n == 0) {
    if (!log) return true;
    ROUTING_LOG_E("UF Link With 0 components: %d: %d", int32(link.nTileId), int32(link.dwLinkOffset));
    return false;
  }
  for (uint32 i = 0; i < n; ++i)
    if (!m_pReader->IsTileAvailable(TileOf(m_pComponents[i]))) return false;
  return true;
}

const tq7std::vector<SEdgeDirID>* CRoutingUFUtil::GetUFComponents(const SEdgeDirID& previous,
                                                                  const SEdgeDirID& ufLink) {
  // 1.
  const uint64 id = uint64(ufLink.nTileId) << 32 | (ufLink.nLink & 0x7FFFFFFFu);
  if (!m_pReader || !m_pReader->ReadLinkRouteData(&m_UFLink, int64(id), nullptr) ||
      m_UFLink.dwLinkOffset == kInvalidOffset)
    return nullptr;
  const uint32 n = ReadComponents(uint64(TQ7ComposedRecordId(m_UFLink)));
  if (n == 0xFFFFFFFFu || n == 0) return nullptr;
  // 2. Driven against its stored order.
  if (!(ufLink.nLink & kBit31) && n >= 2)
    for (uint32 i = 0, j = n - 1; i < j; ++i, --j) {
      // Puts the first driven component at index 0: stored 7, 8, 9 becomes 9, 8, 7. The next read
      // refills the buffer in stored order.
      const int64 t = m_pComponents[i];
      m_pComponents[i] = m_pComponents[j];
      m_pComponents[j] = t;
    }
  // 3.
  m_arrOut.clear();
  if (!m_arrOut.reserve(n)) {
    m_arrOut.clear_failed();
    return nullptr;
  }
  // 4.
  SEdgeDirID before = previous;
  for (uint32 i = 0; i < n; ++i) {
    if (!AppendComponent(before, i)) return nullptr;
    before = SEdgeDirID(m_arrOut.back().nTileId, m_arrOut.back().nLink & 0x7FFFFFFFu);
  }
  return &m_arrOut;
}

bool CRoutingUFUtil::AppendComponent(const SEdgeDirID& previous, uint32 index) {
  if (index >= m_nComponents) return false;
  const int64 id = m_pComponents[index];
  if (!m_pReader->ReadLinkRouteData(&m_Component, id, nullptr) || m_Component.dwLinkOffset == kInvalidOffset)
    return false;
  bool along = true;
  if (!(previous.nTileId == 0 && previous.nLink == 0)) {
    int32 at = -1;
    for (uint32 k = 0; k < m_Component.arrConnected.size(); ++k)
      if (IsLink(m_Component.arrConnected[k].nLinkId, previous.nTileId, previous.nLink)) {
        at = int32(k);
        break;
      }
    if (at < 0) return false;
    // Meeting the previous link at the start node means entering there. With 2 links at the start,
    // a match at index 1 is along, at index 2 against. The first match decides, so a link listed
    // at both ends counts as being at the start.
    along = uint32(at) < m_Component.nConnectedAtStart;
  }
  return m_arrOut.push_back(SEdgeDirID(TileOf(id), OffsetOf(id) | (along ? kBit31 : 0)));
}

// ---- the cache ----------------------------------------------------------------------

CRoutingUFCache::CRoutingUFCache(IRoadNetworkReader* reader) : m_Map(3) {
  m_Map.set_max_load(0.9f);
  SetInfo(reader);
}

bool CRoutingUFCache::Prepare(uint32 n) {
  if (n < 50) n = 50;
  // For 200 edges this asks for 400 slots and room for 2000 components; fewer than 50 edges are
  // sized as 50.
  const uint32 size = 2 * n;
  if (size <= m_Map.slot_count()) {
    m_Map.reset();
  } else if (!m_Map.resize(size < 3 ? 3 : size) || !m_Map.set_max_load(0.5f)) {
    return false;
  }
  if (!m_arrStore.reserve(10 * n)) {
    m_arrStore.clear_failed();
    return false;
  }
  m_nHits = m_nMisses = 0;
  m_bPrepared = true;
  return true;
}

const CRoutingUFCache::TRange* CRoutingUFCache::GetComponents(const SEdgeDirID& previous, const SEdgeDirID& ufLink) {
  // 1.
  bool found = false;
  // The slot is claimed before decomposing, which does not touch the map, so the pointer still
  // holds afterwards. The key includes the direction bit, so the two directions are cached apart.
  auto* slot = m_Map.find_or_insert(ufLink.Key(), found);
  // 2.
  if (slot && found) {
    ++m_nHits;
    m_Range.begin = m_arrStore.begin() + slot->second.nOffset;
    m_Range.end = m_Range.begin + slot->second.nCount;
    // The next call overwrites m_Range, and growth of m_arrStore can move what it points to, so
    // callers must use the range before asking again.
    return &m_Range;
  }
  // 3.
  const tq7std::vector<SEdgeDirID>* out = GetUFComponents(previous, ufLink);
  if (!out) {
    // Left in place, the claimed entry would be found by the next request as a hit without
    // components.
    if (slot) m_Map.erase(slot);
    return nullptr;
  }
  if (!slot) {
    // A full map: the decomposition is handed out uncached.
    m_Range.begin = out->begin();
    m_Range.end = out->end();
    return &m_Range;
  }
  const uint32 at = m_arrStore.size(), count = out->size();
  if (at + count > m_arrStore.capacity()) {
    // Doubles a store of up to 1000 entries and adds 1000 beyond that, or count if larger: 600
    // grows to 1200, 5000 to 6000.
    const uint32 more = at < 1000 ? at : 1000;
    if (!m_arrStore.reserve(at + (count > more ? count : more))) {
      m_Map.erase(slot);
      m_arrStore.clear_failed();
      return nullptr;
    }
  }
  for (uint32 i = 0; i < count; ++i) m_arrStore.push_back((*out)[i]);
  slot->second.nOffset = at;
  slot->second.nCount = count;
  ++m_nMisses;
  // 4.
  m_Range.begin = m_arrStore.begin() + at;
  m_Range.end = m_Range.begin + count;
  return &m_Range;
}

uint32 CRoutingUFCache::GetMemory() const {
  return m_arrStore.capacity() * uint32(sizeof(SEdgeDirID)) + 16 * m_Map.slot_count();
}
