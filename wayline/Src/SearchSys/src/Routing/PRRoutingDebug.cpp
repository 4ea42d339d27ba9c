// The debug description of one link and the colour suffix of signpost texts.
#include <algorithm>

#include "Platform/System.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "SearchSys/src/Routing/RoutingLog.h"

namespace {

// Both distances start at this value, and metres takes it when no link is found, so "nothing
// found" also lies beyond the 10000 metre limit tested later.
const int32 kNoDistance = 0x7FFFFFFF;
const uint16 kDebugReadFlags = 0x1AD2;

// Names of the signpost item types, connections and pictograms; values
// without a name read "Invalid".
const wchar* SignTypeName(uint32 v) {
  // The value is the index, so the order of the names must follow the numbering of the item types.
  // There are eight names: 6 gives "Pictogram", while 8 and above fall back to entry 0. v is
  // unsigned, so one comparison covers both ends of the range.
  static const wchar* const names[] = {u"Invalid",    u"PlaceName", u"RouteNumber", u"RouteName",
                                       u"ExitNumber", u"ExitName",  u"Pictogram",   u"OtherDestination"};
  return v < sizeof names / sizeof names[0] ? names[v] : names[0];
}

const wchar* SignConnectionName(uint32 v) {
  static const wchar* const names[] = {u"Invalid", u"Branch", u"Towards", u"Exit"};
  return v < sizeof names / sizeof names[0] ? names[v] : names[0];
}

const wchar* SignPictogramName(uint32 v) {
  static const wchar* const names[] = {u"Invalid",        u"Airport",        u"BusStation",      u"FairGround",
                                       u"Ferry",          u"FirstAidPost",   u"Harbour",         u"Hospital",
                                       u"HoteMotel",      u"IndustrialArea", u"InformationCentre", u"ParkingFacility",
                                       u"PetrolStation",  u"RailwayStation", u"RestArea",        u"Restaurant",
                                       u"Toilet"};
  return v < sizeof names / sizeof names[0] ? names[v] : names[0];
}

// The parsed items of a signpost, one after the other:
// "<Type: ..; Con: ..; Row: ..; Column: ..>,text{phoneme}, ...".
void DescribeSignItems(const CSignDetailRecord& sign, tq7PWString& out) {
  // Emptied first, so a signpost without items gives an empty text and nothing of an earlier
  // content remains.
  out.Empty();
  for (uint32 i = 0; i < sign.arrItems.size(); ++i) {
    const TSignDetailItem& it = sign.arrItems[i];
    tq7PWString part;
    part.Format(u"<Type: %s; Con: %s; Row: %d; Column: %d>,", SignTypeName(it.nType),
                SignConnectionName(it.nConnection), int32(it.nRow), int32(it.nColumn));
    out.Append(part);
    // The type decides what follows the angle brackets: the pictogram's name, the shield type and
    // text of a route number, or the plain text. A route number "A1" with shield type 3,
    // connection 1, row 0 and column 2 becomes "<Type: RouteNumber; Con: Branch; Row: 0; Column:
    // 2>,[3]A1".
    if (it.nType == TSignDetailItem::ePictogram) {
      out.Append(SignPictogramName(it.nPictogram));
    } else if (it.nType == TSignDetailItem::eRouteNumber) {
      part.Format(u"[%d]", int32(it.nShieldType));
      out.Append(part);
      out.Append(it.wszText);
    } else {
      out.Append(it.wszText);
    }
    if (!it.wszPhoneme.IsEmpty()) {
      out.Append(u"{");
      out.Append(it.wszPhoneme);
      out.Append(u"}");
    }
    // The separator stands between items, so the last one gets none.
    if (i + 1 < sign.arrItems.size()) out.Append(u", ");
  }
}

}  // namespace

void CRoutingEngine::AppendSignColours(tq7PWString& text, uint16 colourIndex) {
  uint8 colours[9];
  // The text stays unchanged when there is no colour index, no text, no reader or no colour entry.
  // The tests run from left to right, so the reader is known to exist before it is asked.
  if (colourIndex == 0 || text.IsEmpty() || !m_pDBReader || !m_pDBReader->GetSignColours(colourIndex, colours)) return;
  text.AppendChar(u'\x0007');
  text.AppendChar(u'\xFFFF');
  // The three bytes of a colour are written last to first as two hex digits apiece: bytes 11 22 33
  // become "332211". Nine bytes thus add 18 digits after the two marker characters.
  for (int32 c = 0; c < 3; ++c) text.AppendFormat(u"%02X%02X%02X", colours[3 * c + 2], colours[3 * c + 1], colours[3 * c]);
}

bool CRoutingEngine::DoMatchForLinkDebug(const vec2i& position, TLinkDebugData& data, uint32 tileId,
                                         uint32 routeOffset) {
  IRoadNetworkReader* reader = m_pDBReader;
  if (!m_pWorkBuffer || !reader) return false;
  // Both numbers are needed to name a link. If either is 0xFFFFFFFF the nearest link to the
  // position is searched instead.
  const bool given = tileId != 0xFFFFFFFF && routeOffset != 0xFFFFFFFF;
  if (given && reader->IsUpperLevelTile(tileId)) {
    // An upper-level link is described by the first detailed link of it.
    const int64 id = (int64(tileId) << 32) | routeOffset;
    TLinkRoutingData uf;
    if (!reader->ReadLinkRouteData(&uf, id, nullptr)) return false;
    // At least one element is allocated even if the reader reports a capacity of 0, because
    // components[0] is read below.
    uint32 capacity = std::max<uint32>(1, reader->GetUFComponentCapacity());
    int64* components = static_cast<int64*>(TQ7Alloc(capacity * uint32(sizeof(int64))));
    if (!components) return false;
    uint32 n = reader->ReadUFComposedData(TQ7ComposedRecordId(uf), components, nullptr);
    int64 first = components[0];
    TQ7Free(components);
    // The array is already released here, so this exit leaks nothing. A count above the capacity
    // is refused like a failed read or an empty result.
    if (n == 0xFFFFFFFF || n == 0 || n > capacity) return false;
    // A link id holds the tile in its upper 32 bits and the offset in its lower ones:
    // 0x0000000500000010 is offset 0x10 in tile 5. The uint64 cast keeps the sign bit from
    // spreading during the shift.
    routeOffset = uint32(first);
    tileId = uint32(uint64(first) >> 32);
  }
  // The exits above leave the caller's data as it was; from here on a false result means it has
  // been reset and perhaps partly filled.
  data.Reset();
  CReadingBuffers* buffers = reader->GetReadingBuffers();
  // The nearest-object search below takes the main buffer: it is taken first
  // here, in the order a resize takes the buffers, so the two cannot deadlock.
  CReadingBuffersLock mainLock(buffers, CReadingBuffers::EBUF_MAIN);
  // Both locks last until the function returns. They have to, since link points into the reading
  // buffers and is still read by DescribeDrawing and DescribeRouting at the end.
  CReadingBuffersLock lock(buffers, CReadingBuffers::kMatchLock);
  if (!m_pWorkBuffer->IsValid(CAlgorithmsBuffer::EBUF_AUX))
    m_pWorkBuffer->InitBuffer(CAlgorithmsBuffer::EBUF_AUX, 20000, true);
  TQ7_ASSERT_TEXT(m_pWorkBuffer->IsValid(CAlgorithmsBuffer::EBUF_AUX),
                  "m_pWorkBuffer->IsValid(CAlgorithmsBuffer::EBUF_AUX)");

  const vec2i local = reader->ToLocal(position);
  // This applies to a link given by its ids as well, so such a caller must also pass a position
  // that maps to non-negative local coordinates.
  if (local.x < 0 || local.y < 0) return false;
  TLinkAllData* link = buffers ? buffers->GetLinkBuffer() : nullptr;
  TNodeAllData nodeRecord;
  TNodeAllData* node = &nodeRecord;
  int32 linkDistance = kNoDistance, nodeDistance = kNoDistance;
  bool ok;
  if (!given) {
    ok = reader->FindNearestMapObjects(local, link, linkDistance, node, nodeDistance, kDebugReadFlags, true,
                                       eMatchDebug);
  } else {
    uint32 size = 0;
    // ReadLinkDraw reports success as 0. link is tested first because it is null without reading
    // buffers, and buffers is dereferenced in the same call.
    ok = link && reader->ReadLinkDraw(nullptr, routeOffset, buffers->ResetLinkBuffer(link), nullptr, size,
                                      kDebugReadFlags, tileId) == 0;
    // Distance 0 makes a link given by ids count as found and within the limit. Without a node
    // distance no "Near" text can arise for it.
    linkDistance = 0;
    nodeDistance = kNoDistance;
  }
  if (!ok) {
    ROUTING_LOG_P("DoMatchForLinkDebug: FindNearestMapObjects(pt(%i,%i)) failed!", local.x, local.y);
    return false;
  }
  const bool found = link && linkDistance != kNoDistance;
  const int32 metres = found ? linkDistance : kNoDistance;  // the search measures in metres
  tq7PWString l1, l2, l4;
  if (found && !link->wszName.IsEmpty()) {
    l1 = link->wszName;
    CRoadInfoRecord::list parts;
    int32 cut = CHelperFunctions::_ProcessLinkName(l1, reader, link->nRoadType,
                                                   (int64(link->nTileId) << 32) | link->dwDrawOffset,
                                                   link->wLinkAttributes, link->wszCountryISO3, &parts);
    ComposeLinkNameText(l2, cut, link, &parts);
  }
  if (nodeDistance != kNoDistance) l4 = nodeRecord.wszName;
  // With nothing close enough the result is still true, but data holds just the coordinates as its
  // name and no link details.
  if (!found || metres > 10000) {
    CHelperFunctions::FormatCoordinates(&position, data.wszName);
    return true;
  }
  if (link->dwAdminRef != 0xFFFFFFFFu) {
    tq7PWString area;
    if (reader->GetAdminAreaText(int32(link->dwAdminRef), reader->GetStringTileId(link->nTileId), area, 0x1F) &&
        !area.IsEmpty())
      data.wszAreaName = area;
  }
  // The link's own name comes first, with the text from ComposeLinkNameText in braces, then the
  // nearest node's name, then the coordinates. With a node's name the area found above is dropped
  // again.
  if (!l1.IsEmpty()) {
    data.wszName = l1;
    data.wszName.Append(u"{");
    data.wszName.Append(l2);
    data.wszName.Append(u"}");
  } else if (!l4.IsEmpty()) {
    data.wszName.Format(u"Near %s", l4.GetString());
    data.wszAreaName.Empty();
  } else {
    CHelperFunctions::FormatCoordinates(&position, data.wszName);
  }
  DescribeDrawing(*link, data);
  // The drawing part is filled before this call, so a failed read of the routing record returns
  // false with the drawing fields already set.
  return DescribeRouting(*link, data);
}

void CRoutingEngine::DescribeDrawing(const TLinkAllData& link, TLinkDebugData& data) {
  IRoadNetworkReader* reader = m_pDBReader;
  data.nTileId = int32(link.nTileId);
  data.nDrawOffset = int32(link.dwDrawOffset);
  data.nRouteOffset = link.dwRouteOffset;
  data.nSecondRecord = int32(link.dwSecondRecord);
  data.nNumPoints = link.nNumPoints;
  // The smaller of the stated count and the points really held bounds the indices below, while
  // nNumPoints above reports the stated count. With no points the three positions keep their reset
  // values.
  const int32 points = std::min<int32>(link.nNumPoints, int32(link.arrPoints.size()));
  if (points > 0) {
    data.vFirstPoint = reader->ToMap(link.arrPoints[0]);
    data.vLastPoint = reader->ToMap(link.arrPoints[uint32(points - 1)]);
    data.vMidPoint = reader->ToMap(CHelperFunctions::_GetPointFromPercent(reader->GetWGS84(), link.arrPoints.data(),
                                                                          points, 50, false, false, nullptr, false));
  }
  for (int32 k = 0; k < 2; ++k) {
    reader->GetLanePattern(0, link.arrLanePatterns[k], data.arrLanePatterns[k].nCount,
                           data.arrLanePatterns[k].nReference);
    reader->GetLanePattern(1, link.arrLaneFigures[k], data.arrLaneFigures[k].nCount, data.arrLaneFigures[k].nReference);
  }
  // The counts are the link's; the fixed tables describe the first entries.
  data.nLaneConCount = uint16(link.arrLaneCons.size());
  // The count set above can exceed kMaxEntries, so whoever walks this table must apply the same
  // bound. This holds for the signs and the routing connections too.
  for (uint32 i = 0; i < link.arrLaneCons.size() && i < TLinkDebugData::kMaxEntries; ++i) {
    const TLaneConnection& c = link.arrLaneCons[i];
    TLinkDebugData::TLaneCon& out = data.arrLaneCons[i];
    out.nValue = c.wValue;
    reader->GetLanePattern(2, c.nPatternIndex, out.nCount, out.nReference);
    out.nFlag = c.nFlags;
  }
  data.nSignCount = uint16(link.arrSigns.size());
  for (uint32 i = 0; i < link.arrSigns.size() && i < TLinkDebugData::kMaxEntries; ++i) {
    const TLinkSign& sign = link.arrSigns[i];
    data.arrSigns[i].nSignId = sign.nSignId;
    // The display text with its colours, parsed with the description text
    // as its pronunciations, is described item by item.
    tq7PWString display = sign.wszText;
    AppendSignColours(display, sign.nColourIndex);
    CSignDetailRecord parsed;
    ParseSignpostInformation(sign.wszDescription, display, parsed);
    DescribeSignItems(parsed, data.arrSigns[i].wszText);
  }
  data.nLinkFlags = link.wLinkAttributes;
  data.arrClassBytes[0] = link.nRoadType;
  data.arrClassBytes[1] = link.nAttrByte1;
  data.arrClassBytes[2] = link.nAttrByte2;
  data.nDrawAttrByte = uint8(link.wLinkAttributes & 0xFF);
}

bool CRoutingEngine::DescribeRouting(const TLinkAllData& link, TLinkDebugData& data) {
  IRoadNetworkReader* reader = m_pDBReader;
  TLinkRoutingData route;
  // The offset is cast to uint32 before it is joined with the tile; a sign-extended negative
  // offset would overwrite the tile half of the id.
  if (!reader->ReadLinkRouteData(&route, (int64(link.nTileId) << 32) | uint32(link.dwRouteOffset), nullptr)) {
    ROUTING_LOG_P("DoMatchForLinkDebug: ReadLinkRouteData() failed reading record(%i) from tile (%i)",
                  link.dwRouteOffset, int32(link.nTileId));
    return false;
  }
  data.nUFOffset = route.nUFRecordRef;
  // A reference of -1 means there is no such record, so no tile is looked up and -1 is passed on.
  data.nUFTile = route.nUFRecordRef == -1 ? -1 : int32(reader->GetUFTileId(link.nTileId));
  data.nRoutingValue = route.nRoutingValue;
  data.nConnCount = int32(route.arrConns.size());
  for (uint32 i = 0; i < route.arrConns.size() && i < TLinkDebugData::kMaxEntries; ++i) {
    const TRoutingConnEntry& c = route.arrConns[i];
    TLinkDebugData::TConn& out = data.arrConns[i];
    out.nValue1 = c.nValue1;
    out.nValue2 = c.nValue2;
    out.nHighNibble = uint32(c.wFlags) >> 12;
    // Bit 0x1000 is kept only if bit 0x0080 is set: 0x3085 stays 0x3085, whereas 0x3005 becomes
    // 0x2005. The high nibble above is taken from the unmasked value and is 3 in both cases.
    out.nFlags = (c.wFlags & 0x0080) ? c.wFlags : uint32(c.wFlags & ~0x1000u);
  }
  data.nRoutingFlags = route.wAttributes;
  data.arrClassBytes[3] = uint8(route.dwPackedCounts);
  // The two lowest bytes are separate counts whose entries lie in one array: 0x0203 means 3 + 2 =
  // 5 entries. The loop is also bounded by the entries held and by the table.
  const uint32 refs = (route.dwPackedCounts & 0xFF) + ((route.dwPackedCounts >> 8) & 0xFF);
  for (uint32 i = 0; i < refs && i < route.arrRefs.size() && i < TLinkDebugData::kMaxEntries; ++i) {
    data.arrRefValues[i] = route.arrRefs[i].nValue;
    data.arrRefBytes[i] = route.arrRefs[i].nByte;
  }
  // Byte 0 went to arrClassBytes[3] above, and bytes 1 to 3 go to slots 0 to 2. For 0x04030201 the
  // class byte is 1 and the slots hold 2, 3 and 4.
  for (int32 b = 1; b <= 3; ++b) data.arrCountBytes[b - 1] = uint8(route.dwPackedCounts >> (8 * b));
  // The division drops the remainder, so 364 is the first version to pass (364 / 4 = 91) and 363
  // still gives 90. For older data the fourth slot keeps its reset value.
  if (reader->GetFormatVersion() / 4 > 90) data.arrCountBytes[3] = uint8(route.dwExtended);
  data.bExtByte2 = ((route.dwExtended >> 16) & 0xFF) != 0;
  data.bExtByte3 = ((route.dwExtended >> 24) & 0xFF) != 0;
  return true;
}
