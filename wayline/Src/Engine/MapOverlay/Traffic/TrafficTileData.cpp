// The traffic manager's tile reader: a tile's stored record, when fresh
// enough, decoded into traffic items along the map's roads (detailed
// tiles) or along their own points (overview tiles) and event icons.
#include <algorithm>

#include "Engine/MapOverlay/Traffic/TrafficIcon.h"
#include "Engine/MapOverlay/Traffic/TrafficItem.h"
#include "Engine/MapOverlay/Traffic/TrafficManager.h"
#include "Engine/MapRes/Link.h"
#include "Engine/MapRes/RoaTileData.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/QTMap/QTreeNode.h"
#include "Platform/Logger.h"
#include "Platform/Streams/MemStream.h"
#include "SearchSys/src/TMC/OpenLR_ClientTraffic.h"

// What the reader reports, made into items and icons of one tile.
class CTrafficManager::TTileSink : public ITrafficTileSink {
 public:
  // ParseSection makes one sink per section, so eventIcon never passes from events to flows. The
  // node is null for overview tiles, whose records come as points and not as links.
  TTileSink(CTrafficManager& manager, TOverlayItemList& items, TOverlayIconList& icons, CQTreeNode* node)
      : m(manager), items(items), icons(icons), node(node) {}

  // Takes one run of links of a single road class and makes one item of it. An event whose links
  // change class arrives as several runs: the first may make the icon, the later ones only move
  // its end. Returning false stops the reading of the section.
  bool OnLinkGroup(const TTrafficRecordInfo& r, int32 kind, const TTrafficDecodedLink* links, uint32 count,
                   uint8 roadClass, uint32 linkBase, bool first) override {
    // Without the map tile's roads nothing is made (the tile reads again later).
    if (!node) return true;
    // CreateTrafficItem takes its input from the manager's two scratch vectors, not from
    // arguments: the links are copied here and BuildLinkPolyline fills the points. Both must be
    // done before the item is made.
    m.m_decodedLinks.clear();
    for (uint32 i = 0; i < count; ++i) m.m_decodedLinks.push_back(links[i]);
    // Failure is tested once after the loop; the flag is cleared because the vector is a member
    // and is used again for the next record.
    if (m.m_decodedLinks.failed()) {
      m.m_decodedLinks.clear_failed();
      return false;
    }
    if (!m.BuildLinkPolyline(node, links, count, roadClass, linkBase)) return false;
    const uint32 colour = Colour(kind, r);
    // Flows (kind 0) go to the front of the list and events to the back, so the lookup of the last
    // item further down holds for events only.
    if (!m.CreateTrafficItem(items, colour, roadClass, true, kind, r.side, kind == 0 ? 0 : 1)) return false;
    if (kind != 1) return true;
    const CTrafficItem* item = static_cast<const CTrafficItem*>(items[items.size() - 1].get());
    if (!first) {
      // A later run of the event's links moves the end of its icon's stretch.
      if (eventIcon && eventIcon->m_EventId == r.id) SetEnd(*eventIcon, *item, links[count - 1]);
      return true;
    }
    // Reset before the early return, so that later runs of an event without an icon cannot move
    // the end of the previous event's icon.
    eventIcon = nullptr;
    if (!r.hasIcon || item->m_PointsCount == 0 || count == 0) return true;
    // The event's icon at the first point of its first item, beside the road.
    uint32 shift = 0;
    if (item->m_SideOffsetsCount) shift = CTrafficIcon::PackSideShift(item->m_SideOffsets[0].x, item->m_SideOffsets[0].y);
    if (!AddIcon(r, item->m_Points[0], roadClass, r.speedClass, shift)) return false;
    // A plain pointer to the icon just appended; the list holds the icon, and the pointer is kept
    // only to set its ends.
    eventIcon = static_cast<CTrafficIcon*>(icons[icons.size() - 1].get());
    eventIcon->m_StartLink.linkId = uint32(links[0].id);
    eventIcon->m_StartLink.tileId = node->GetTileId();
    eventIcon->m_StartPoint = item->m_Points[0];
    SetEnd(*eventIcon, *item, links[count - 1]);
    return true;
  }
  // Overview records carry no links, so the link scratch is emptied as well: keys of an earlier
  // record must not reach this item.
  bool OnPolyline(const TTrafficRecordInfo& r, int32 kind, const vec2i* points, uint32 count) override {
    m.m_decodedLinks.clear();
    m.m_decodedPolyline.clear();
    for (uint32 i = 0; i < count; ++i) m.m_decodedPolyline.push_back(points[i]);
    if (m.m_decodedPolyline.failed()) {
      m.m_decodedPolyline.clear_failed();
      return false;
    }
    if (!m.CreateTrafficItem(items, Colour(kind, r), r.roadClass, false, kind, r.side, kind == 0 ? 0 : 1))
      return false;
    // The count test guards points[0]: a record with no points still makes an item but no icon.
    if (kind != 1 || !r.hasIcon || count == 0) return true;
    return AddIcon(r, points[0], 0, r.speedClass, 0);
  }
  bool OnPointIcon(const TTrafficRecordInfo& r) override { return AddIcon(r, r.position, 0, 4, 0); }

 private:
  // The percentage refines the colour of flows only; events pass 0 and are coloured by speed class
  // alone.
  uint32 Colour(int32 kind, const TTrafficRecordInfo& r) {
    return m.m_pMap ? m.m_pMap->GetRouteLineColor(r.speedClass, kind == 0 ? r.percentage : 0) : 0xFFFFFFFFu;
  }
  // The ends' links keep the tile's own link ids, without the section's link
  // base, which only finds their drawn records: the ids the map's link
  // reader takes for their streets and addresses.
  void SetEnd(CTrafficIcon& icon, const CTrafficItem& item, const TTrafficDecodedLink& last) {
    // Runs again for each later run of the event, so the last run wins: with runs {7, 8} and {9}
    // the end link is first 8, then 9. An item without points moves the link but leaves the end
    // point as it was.
    icon.m_EndLink.linkId = uint32(last.id);
    icon.m_EndLink.tileId = node->GetTileId();
    if (item.m_PointsCount) icon.m_EndPoint = item.m_Points[item.m_PointsCount - 1];
  }
  // Road class, speed class and shift are arguments because they depend on the caller: a run of
  // links has a road class and a side shift, while a polyline or a point passes 0 for both.
  bool AddIcon(const TTrafficRecordInfo& r, const vec2i& at, uint16 roadClass, uint8 speedClass, uint32 shift) {
    CTrafficIcon* icon = new CTrafficIcon();
    if (!icon) return false;
    icon->m_X = at.x;
    icon->m_Y = at.y;
    icon->m_EventType = r.type;
    icon->m_EventCode = r.code;
    icon->m_ValueB = r.valueB;
    icon->m_RoadClass = roadClass;
    icon->m_ValueA = r.valueA;
    icon->m_EventId = r.id;
    icon->m_SpeedClass = speedClass;
    icon->m_SideShift = shift;
    IOverlayIconPtr p(icon);
    if (!p) return false;
    return icons.push_back(p) && !icons.failed();
  }

  CTrafficManager& m;
  TOverlayItemList& items;
  TOverlayIconList& icons;
  CQTreeNode* node;
  CTrafficIcon* eventIcon = nullptr;  // the icon of the event being read
};

// Builds one item from m_decodedPolyline and, for detailed items, the link keys from
// m_decodedLinks; the caller fills both first. Placement 1 appends, other values prepend. The item
// joins the list before its points are set, so after a false return it may still be there
// unfinished; LoadTileData empties its lists in that case.
bool CTrafficManager::CreateTrafficItem(TOverlayItemList& list, uint32 colour, uint8 roadClass, bool detailed,
                                        int32 kind, bool reverse, int32 placement) {
  CTrafficItem* item = MakeTrafficItem(kind, detailed, colour, roadClass);
  if (!item) return false;
  IOverlayItemPtr p(item);
  if (!p) return false;
  if (placement == 1 ? !list.push_back(p) : !list.push_front(p)) return false;
  if (list.failed()) return false;
  if (!item->SetPoints(m_decodedPolyline.data(), m_decodedPolyline.size())) return false;
  if (!item->IsDetailed()) return true;
  if (detailed && !item->ComputeSideOffsets(reverse)) return false;
  CTrafficItem_DetLevel* det = static_cast<CTrafficItem_DetLevel*>(item);
  if (!det->m_LinkKeys.reserve(m_decodedLinks.size())) return false;
  // The key's low bit is the decoded direction inverted: link 5 gives 10 for direction 1 and 11
  // for direction 0. Culling shifts this bit out again to get the link id.
  for (uint32 i = 0; i < m_decodedLinks.size(); ++i)
    det->m_LinkKeys.push_back(uint32(m_decodedLinks[i].id) << 1 | uint32(m_decodedLinks[i].direction ^ 1));
  det->m_LinkKeysCount = det->m_LinkKeys.size();
  return true;
}

// Makes an item for a single link whose id is known without a tile record, as for the user's
// roadblocks. It takes the shape from the road network, so no link base is involved, and it
// overwrites both scratch vectors.
bool CTrafficManager::CreateLinkItem(TOverlayItemList& list, CQTreeNode* node, const TTrafficDecodedLink& link,
                                     uint8 roadClass, uint32 colour, int32 kind, bool reverse, int32 placement) {
  m_decodedLinks.clear();
  if (!m_decodedLinks.push_back(link)) {
    m_decodedLinks.clear_failed();
    return false;
  }
  return node && BuildNetworkPolyline(node->GetTileId(), &link, 1) &&
         CreateTrafficItem(list, colour, roadClass, true, kind, reverse, placement);
}

namespace {

// The shape's points appended in the link's direction: the joint with the
// link before (after the first) and points repeating the last one dropped.
bool AppendShape(tq7std::vector<vec2i>& out, const vec2i* shape, uint32 k, bool along, bool skipJoint) {
  // Two links with shapes A B C and C D give A B C D: the second link's first point is the joint
  // and is skipped. Against the shape's direction the index runs from k - 1 down to 0, so C D is
  // read as D C.
  for (uint32 j = 0; j < k; ++j) {
    if (skipJoint && j == 0) continue;
    const vec2i& p = shape[along ? j : k - 1 - j];
    const uint32 size = out.size();
    // Comparing with the last point kept, not the last one read, removes a whole row of equal
    // points.
    if (size && out[size - 1].x == p.x && out[size - 1].y == p.y) continue;
    if (!out.push_back(p)) {
      out.clear_failed();
      return false;
    }
  }
  return true;
}

}  // namespace

// Joins the shapes of the links in travel order. One link without a shape fails the whole line,
// and m_decodedPolyline then holds only the part built so far.
bool CTrafficManager::BuildNetworkPolyline(uint32 tileId, const TTrafficDecodedLink* links, uint32 count) {
  m_decodedPolyline.clear();
  if (!m_pClient) return false;
  for (uint32 i = 0; i < count; ++i) {
    int32 k = 0;
    const vec2i* shape = m_pClient->GetLinkShape(tileId, uint32(links[i].id), k);
    if (!shape || k <= 0 || !AppendShape(m_decodedPolyline, shape, uint32(k), links[i].direction == 1, i > 0))
      return false;
  }
  return true;
}

// Joins the drawn shapes of links of one road class. The links must follow each other in travel
// order, since the first point of every link but the first is dropped as the joint.
bool CTrafficManager::BuildLinkPolyline(CQTreeNode* node, const TTrafficDecodedLink* links, uint32 count,
                                        uint8 roadClass, uint32 linkBase) {
  m_decodedPolyline.clear();
  CRoaTileData* roads = node ? node->GetRoads() : nullptr;
  if (!roads) return false;
  CLink* table = roads->GetLinks(roadClass);
  const uint32 n = roads->GetLinkCount(roadClass);
  // Without records of the class: the road network's shapes (ids without the base).
  if (!table || n == 0) return BuildNetworkPolyline(node->GetTileId(), links, count);
  for (uint32 i = 0; i < count; ++i) {
    // The record's ids are relative to the section's link base: id 12 with base 100 looks for
    // record position 112.
    const int32 id = int32(uint32(links[i].id) + linkBase);
    // Finds the first entry not below id, which needs the table in ascending m_recordPosition. For
    // positions 10, 20, 30 and id 20: mid 1 sets hi to 1, mid 0 sets lo to 1, and entry 1 matches.
    uint32 lo = 0, hi = n;
    while (lo < hi) {
      const uint32 mid = (lo + hi) / 2;
      if (table[mid].m_recordPosition < id)
        lo = mid + 1;
      else
        hi = mid;
    }
    // The search also stops at the next larger entry or at n when the id is absent, so equality is
    // tested here. One unknown link fails the run and with it the section.
    if (lo >= n || table[lo].m_recordPosition != id) return false;
    const CLink& link = table[lo];
    if (!link.GetPoints() ||
        !AppendShape(m_decodedPolyline, link.GetPoints(), link.GetNumPoints(), links[i].direction == 1, i > 0))
      return false;
  }
  return true;
}

namespace {

// A section's value and count (uint32, uint16, little-endian) at p.
bool ReadSectionHead(const uint8* p, const uint8* end, uint32& value, uint32& count) {
  if (end - p < 6) return false;
  value = uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16 | uint32(p[3]) << 24;
  count = uint32(p[4]) | uint32(p[5]) << 8;
  return true;
}

}  // namespace

// Reads the records of one section, starting at the stream's position just behind the section
// head. The tile's rectangle is passed on because record coordinates are offsets from its left and
// top.
bool CTrafficManager::ParseSection(tq7PBinMem& stream, uint32 count, TOverlayItemList& items,
                                   TOverlayIconList* icons, uint32 key, bool detailed, bool events) {
  CQTreeNode* node = nullptr;
  if (detailed) {
    node = m_pMap ? m_pMap->FindCachedNode(key, false) : nullptr;
    // Missing roads are no error here: nothing is made and true is returned. ParseTileRecord then
    // sees both lists empty and reports the tile as unready.
    if (!node || !node->GetRoads()) return true;
  }
  int32 x = 0, y = 0;
  uint32 level = 0;
  m_definition->DecodeTileId(key, x, y, level);
  recti rect;
  m_definition->GetTileRect(x, y, level, rect);
  TOverlayIconList noIcons;
  // Flows come without an icon list, but the sink needs one to refer to; the local list stands in
  // and is dropped on return.
  TTileSink sink(*this, items, icons ? *icons : noIcons, node);
  const uint8* data = stream.GetData();
  if (!data || stream.GetPosition() > stream.GetSize()) return false;
  const uint8* pos = data + stream.GetPosition();
  const uint8* end = data + stream.GetSize();
  const bool ok = events ? m_reader.ReadEventRecords(pos, end, count, detailed, rect, sink)
                         : m_reader.ReadFlowRecords(pos, end, count, detailed, rect, sink);
  // The reader moves pos as it reads, and the stream follows it even when reading failed.
  stream.Seek(int64(pos - data), 0);
  return ok;
}

bool CTrafficManager::ParseDetailedEvents(tq7PBinMem& stream, uint32 count, TOverlayItemList& items,
                                          TOverlayIconList& icons, uint32 key) {
  return ParseSection(stream, count, items, &icons, key, true, true);
}

bool CTrafficManager::ParseOverviewEvents(tq7PBinMem& stream, uint32 count, TOverlayItemList& items,
                                          TOverlayIconList& icons, uint32 key) {
  return ParseSection(stream, count, items, &icons, key, false, true);
}

bool CTrafficManager::ParseDetailedFlows(tq7PBinMem& stream, uint32 count, TOverlayItemList& items, uint32 key) {
  return ParseSection(stream, count, items, nullptr, key, true, false);
}

bool CTrafficManager::ParseOverviewFlows(tq7PBinMem& stream, uint32 count, TOverlayItemList& items, uint32 key) {
  return ParseSection(stream, count, items, nullptr, key, false, false);
}

// The record is a uint32 length, an events section of that length, then a flows section up to the
// end; both sections begin with a 6-byte head. With size 50 and length 20, events fill bytes 4 to
// 23, the flows head 24 to 29 and the flow records start at 30. An empty record is valid and
// leaves the lists as they are.
bool CTrafficManager::ParseTileRecord(tq7PBinMem& record, uint32 key, bool detailed, TOverlayItemList& items,
                                      TOverlayIconList& icons, COverlayTrafficTile* tile, bool& unready) {
  unready = false;
  uint32 eventsValue = 0, flowsValue = 0;
  const uint32 size = uint32(record.GetSize());
  if (size) {
    uint8* data = record.GetData();
    const uint8* end = data + size;
    if (size < 4) return false;
    const uint32 length = uint32(data[0]) | uint32(data[1]) << 8 | uint32(data[2]) << 16 | uint32(data[3]) << 24;
    // The size test before this keeps size - 4 from wrapping; this one keeps the events section
    // inside the record.
    if (length > size - 4) return false;
    uint32 count = 0;
    if (length) {
      // The events section, read within its length.
      if (!ReadSectionHead(data + 4, data + 4 + length, eventsValue, count)) return false;
      // The stream ends where the events section ends, so a wrong record count fails instead of
      // running into the flows. Position 10 is the length field plus the section head.
      tq7PBinMem events(data, 4 + length);
      events.Seek(10, 0);
      if (!(detailed ? ParseDetailedEvents(events, count, items, icons, key)
                     : ParseOverviewEvents(events, count, items, icons, key)))
        return false;
    }
    // A length of exactly size - 4 means that the record has no flows section.
    if (uint64(size) > uint64(length) + 4) {
      const uint8* flowsAt = data + 4 + length;
      if (!ReadSectionHead(flowsAt, end, flowsValue, count)) return false;
      tq7PBinMem flows(data, size);
      flows.Seek(int64(4 + length + 6), 0);
      if (!(detailed ? ParseDetailedFlows(flows, count, items, key) : ParseOverviewFlows(flows, count, items, key)))
        return false;
    }
    // A detailed record whose sections gave nothing: the map tile's roads
    // were not there yet. (Tested once both sections are read, so that
    // events that make nothing do not hide the flows.)
    if (detailed && (length || uint64(size) > uint64(length) + 4) && items.empty() && icons.empty())
      return unready = true, false;
  }
  // Set only on success: a failed read keeps the tile's former section values, and an empty record
  // sets both to 0.
  tile->m_EventsValue = eventsValue;
  tile->m_FlowsValue = flowsValue;
  return true;
}

// True only when a stored record was read and parsed. A missing record, a stale one that may not
// be used and missing roads return false without a log line; a failed store read or a malformed
// record is logged.
bool CTrafficManager::LoadTileData(TOverlayItemList& items, TOverlayIconList& icons, COverlayQuadtreeTile* base) {
  if (!base || !m_definition) return false;
  COverlayTrafficTile* tile = AsTrafficTile(base);
  const uint32 key = tile->m_Id;
  const uint32 level = uint32(tile->m_Level);
  // Held to the end, as the store, the reader and the scratch vectors are shared by all tiles of
  // the manager.
  tq7PAutoLock lock(m_lock);
  tq7PBinMem record;
  bool found = false;
  tq7PTime expiry;
  bool ok = m_store.ReadTileRecord(record, key, found, &expiry);
  if (ok && !found) {
    // Asked for once the scene is at rest; read again at the next culling.
    if (MayRequestTile(key, level, true)) AddMissingTile(key, 0, 0);
    return false;
  }
  if (ok) {
    tile->m_ExpirationTime = expiry;
    tq7PTime now;
    now.SetNowLocal();
    // The validity is scaled by 1000000 to the time's unit and counts from the expiry: with 60, a
    // record stays fresh until 60000000 units past it. Before the expiry the difference is
    // negative, hence fresh.
    const bool fresh = now.GetValue() - expiry.GetValue() <= int64(GetDataValidity()) * 1000000;
    // A stale record is still shown when a fresher one may be requested from a service for this
    // map; otherwise the tile stays without it.
    if (!fresh && !(MayRequestTile(key, level, false) && m_downloader.HasServiceForMap(m_mapId))) return false;
    bool unready = false;
    ok = ParseTileRecord(record, key, level == m_definition->m_MaxLevel, items, icons, tile, unready);
    if (ok) return true;
    if (unready) return false;  // read again once the map tile's roads are there
  }
  // Items made before the failure may already be in the lists, so both are emptied to avoid
  // showing part of a record.
  TQ7_LOG(TQ7_LOG_ERROR, "Error loading traffic tile: %d", int32(key));
  items.clear();
  icons.clear();
  return false;
}
