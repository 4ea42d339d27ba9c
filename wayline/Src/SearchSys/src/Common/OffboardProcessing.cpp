/*
 * Decodes the server's route and search replies, chunk by chunk, into the arrays of the routing
 * and location engines. The decoder is built on the first chunk and kept between calls; a null
 * chunk resets it. Bind functions tie field numbers to storage when a message or an array item
 * starts, and the matching End functions complete the item once its fields are in. Many items
 * carry only what changed: they begin as a copy of the item before, and End adds the previous
 * values to the differences, so items must be completed in order.
 */
#include "SearchSys/inc/Common/OffboardProcessing.h"

#include "Platform/System.h"
#include "SearchSys/inc/Common/DBReading_3D.h"

namespace {

typedef TRoutingDecoder::TRoute TRoute;

template <typename T, typename Object, typename... A>
tq7std::function<void, AbstractStructureDecoder*, T&> Binder(Object* o, void (Object::*f)(AbstractStructureDecoder*, T&)) {
  return tq7std::function<void, AbstractStructureDecoder*, T&>(o, f);
}

template <typename Object>
tq7std::function<void> Ender(Object* o, void (Object::*f)()) {
  return tq7std::function<void>(o, f);
}

// Sums of values a server sent wrap instead of overflowing.
inline int32 Add(int32 a, int32 b) { return int32(uint32(a) + uint32(b)); }
inline int32 Sub(int32 a, int32 b) { return int32(uint32(a) - uint32(b)); }

// Members of another signedness than their wire value share its storage.
inline uint32* AsUnsigned(int32& v) { return reinterpret_cast<uint32*>(&v); }
inline int16* AsSigned(uint16& v) { return reinterpret_cast<int16*>(&v); }

// Feeds one chunk to a top-level decoder made on the first chunk.
template <typename Target, typename Owner>
bool FeedReply(AbstractDecoder*& decoder, AbstractDecodeTarget*& target, Owner* owner, const uint8* data,
               uint32 size) {
  // Decoder and target are kept in the owner's members, so the next chunk continues where this one
  // ended.
  if (!decoder) {
    Target* t = new Target(owner);
    if (!t) return false;
    StructureDecoder<Target>* d = new StructureDecoder<Target>(t, 0, true);
    if (!d) {
      delete t;
      return false;
    }
    target = t;
    decoder = d;
  }
  // After an error further chunks are not decoded and the result stays false.
  if (!decoder->HasError()) {
    TDecodeInput in{data, data + size};
    while (decoder->Decode(in) == 1) {
    }
  }
  return !decoder->HasError();
}

}  // namespace

// The slot stands between the decoder and the string while the field arrives, which may be after
// this call. It must outlive the binding, so callers use members, and texts bound at the same time
// need a slot each.
bool BindWideText(AbstractStructureDecoder* d, uint16 field, TWideTextSlot& slot, tq7PWString& text) {
  return d->BindBytes(field, slot.Make(text));
}

// ---------------------------------------------------------------- route reply

bool CRoutingEngine::DecodeOnlineRouteResponse(const uint8* data, uint32 size) {
  // A null chunk ends the current reply, so the next data starts a new decoder.
  if (!data) {
    ResetOnlineRouteDecoder();
    return true;
  }
  return FeedReply<TRoutingDecoder>(m_pOffboardRoute, m_pOffboardHandle, this, data, size);
}

// Reads a fixed layout of 32 bytes: two of flags, two single bytes, six words and the cosine. On a
// short stream the values already read stay stored, while the flags, stored last, keep their old
// state.
bool CRoutingEngine::ReadRouteSummary(tq7PStream& s) {
  TOnlineRouteValues& v = m_OnlineValues;
  // A value is stored only once all its bytes were read.
  uint16 flags = 0;
  uint8 b = 0;
  uint32 word = 0;
  if (s.Read(&flags, 2) != 2) return false;
  if (s.Read(&b, 1) != 1) return false;
  v.m_nSummaryByte1 = b;
  if (s.Read(&b, 1) != 1) return false;
  v.m_nSummaryByte2 = b;
  // The order is that of the stream. m_nRouteStatus is also bound to field 1 of the reply, so for
  // the main route whichever is decoded later stands.
  uint32* words[] = {&v.m_nSummaryValue1, &v.m_nSummaryValue2, &v.m_nSummaryValue3,
                     &v.m_nRouteStatus,   &v.m_nSummaryValue5, &v.m_nTurnLinkArrayID};
  for (uint32* w : words) {
    if (s.Read(&word, 4) != 4) return false;
    *w = word;
  }
  uint32 cosine = 0;
  if (s.Read(&cosine, 4) != 4) return false;
  // The cosine is sent in millionths: 707107 stands for 0.707107.
  SetReferenceCosine(double(cosine) * 0.000001);
  // Bits 0 to 6 fill the first seven flags. Bit 7 is skipped, and bits 8 and 9 go to places 7 and
  // 8.
  for (int32 i = 0; i < 7; ++i) v.m_arrSummaryFlags[i] = (flags >> i) & 1;
  v.m_arrSummaryFlags[7] = (flags >> 8) & 1;
  v.m_arrSummaryFlags[8] = (flags >> 9) & 1;
  return true;
}

void CRoutingEngine::SetReferenceCosine(const double& c) {
  // Without a map reader or its WGS84 helper the value is dropped without an error.
  if (!m_pDBReader) return;
  if (CWGS84Utils* geo = m_pDBReader->GetWGS84()) geo->SetReferenceCosine(c);
}

// One TRoute object serves the repeated field 2. It picks the engine to fill anew for each route
// message.
void TRoutingDecoder::BindFields(AbstractStructureDecoder& d) {
  d.BindVarInt<uint32>(1, &m_pRoutingEngine->GetOnlineValues().m_nRouteStatus);
  d.BindStruct(2, &m_Route);
}

// The counter belongs to the main engine and is reached through a pointer, so alternatives counted
// while decoding are visible there at once.
TRoute::TRoute(CRoutingEngine* main) : m_pMainRoute(main), m_pAltRouteCount(&main->AltRouteCount()) {}

void TRoute::BindFields(AbstractStructureDecoder& d) {
  // The first message fills the main engine and later ones the alternatives, so the order in the
  // reply decides which route goes where.
  if (!m_bStarted) {
    m_bStarted = true;
    m_pCurrentRoute = m_pMainRoute;
  } else {
    // An alternative: the next engine registered with the main one. A
    // message beyond them (or for an engine never registered) is decoded
    // into the throwaway records.
    uint32 n = *m_pAltRouteCount;
    CRoutingEngine* alt = nullptr;
    TQ7_ASSERT_TEXT(n < CRoutingEngine::kAltRoutes, "m_nAltRoutes < kAltRoutes");
    if (n < CRoutingEngine::kAltRoutes) {
      *m_pAltRouteCount = n + 1;
      m_pMainRoute->GetAlternativeRoute(n, alt);
    }
    m_pCurrentRoute = alt;
  }
  // The item functions write through m_sink and need not know whether a real engine or the spare
  // records receive the route.
  if (m_pCurrentRoute) {
    m_sink.values = &m_pCurrentRoute->GetOnlineValues();
    m_sink.segments = &m_pCurrentRoute->GetPathSegmentArray();
    m_sink.links = &m_pCurrentRoute->GetPathLinkArray();
  } else {
    // Emptied each time, so several surplus routes do not pile up in the spare arrays.
    m_spareValues = TOnlineRouteValues();
    m_spareSegments.clear();
    m_spareLinks.clear();
    m_sink.values = &m_spareValues;
    m_sink.segments = &m_spareSegments;
    m_sink.links = &m_spareLinks;
  }
  TOnlineRouteValues& v = *m_sink.values;
  d.BindVarInt<uint32>(1, &v.m_nDrivingMode);
  d.BindVarInt<uint32>(2, &v.m_nCarType);
  d.BindVarInt<bool>(3, &v.m_bRouteExists);
  // The summary is just collected here and is parsed in OnDecodeEnd, when its bytes are complete.
  d.BindBytes(4, &m_summarySink);
  d.BindVarInt<int32>(5, &v.m_nRouteValue1);
  d.BindVarInt<int32>(6, &v.m_nRouteValue2);
  d.BindVarInt<int32>(7, &v.m_nRouteValue3);
  d.BindVarInt<int32>(8, &v.m_nRouteValue4);
  // An element is appended before its Bind function runs, so size() - 2 is the previous item there
  // and back() is the current one in End. Pointers bound into an element hold until the next
  // append, which binds afresh.
  d.BindStructArray(9, m_sink.segments, m_bindSegment,
                    m_endSegment);
  d.BindStructArray(10, m_sink.links, m_bindLink, m_endLink);
  d.BindStructArray(11, &m_arrWayPoints, m_bindWayPoint,
                    m_endWayPoint);
  d.BindVarInt<uint64>(12, &v.m_nRouteValueLong);
}

// The waypoint list and the summary stream are shared by successive routes, so what the last one
// left is removed.
void TRoute::OnDecodeBegin(uint8&) {
  m_arrWayPoints.clear();
  m_SummaryStream.SetSize(0);
  m_SummaryStream.SeekToBegin();
}

// Hands over what was gathered outside the engine: the waypoints first, then the summary. A route
// without an engine has nothing to hand over.
void TRoute::OnDecodeEnd(uint8&) {
  CRoutingEngine* e = m_pCurrentRoute;
  if (!e) return;
  CSSWaypoints* own = e->GetWaypoints();
  if (!m_arrWayPoints.empty()) {
    const bool extra = e->GetOnlineValues().UseExtraWaypoint();
    // With an extra waypoint the last one received belongs to it and not to the engine's list. Of
    // four received, the first three pair with local waypoints 0 to 2 and the fourth with the
    // extra one.
    const uint32 merged = extra ? m_arrWayPoints.size() - 1 : m_arrWayPoints.size();
    // These members are not part of the reply, so they are taken from the local waypoint of the
    // same index before the received list replaces the local one. Otherwise the user's texts would
    // be lost.
    auto takeTexts = [](TWayPoint& to, const CBaseWaypoint& from) {
      to.SetValue(uint32(*from.GetValueAddress()));
      to.SetData(uint32(from.GetData()));
      for (int32 t = 0; t < CBaseWaypoint::kTexts; ++t) to.SetText(t, from.GetText(t));
    };
    for (uint32 k = 0; k < merged; ++k) {
      const TWayPoint* local = own ? own->GetWaypoint(int32(k)) : nullptr;
      if (local) takeTexts(m_arrWayPoints[k], *local);
    }
    if (extra) {
      if (TWayPoint* x = e->GetExtraWaypoint()) {
        TWayPoint& last = m_arrWayPoints.back();
        takeTexts(last, *x);
        *x = last;
      }
      // Removed even if the engine has no extra waypoint object, so that the list holds regular
      // waypoints alone.
      m_arrWayPoints.pop_back();
    }
    // The whole list is exchanged, so the engine ends up with as many waypoints as the server
    // sent.
    if (own) own->SwapStorage(m_arrWayPoints);
  }
  // Collecting the bytes leaves the stream at its end, so it is rewound before parsing. An empty
  // summary leaves the engine's values as they were.
  m_SummaryStream.SeekToBegin();
  e->ReadRouteSummary(m_SummaryStream);
}

void TRoute::BindLinkPathItem(AbstractStructureDecoder* d, TLinkPathData& link) {
  CPathLinkArray& links = *m_sink.links;
  // A field that is not sent keeps the previous link's value, such as its speed or type. The
  // previous link is already complete, as its End function has run.
  if (links.size() >= 2) link = links[links.size() - 2];
  // Difference-coded members hold what this item sends (0 when absent).
  link.m_rcLinkBounds = recti();
  // Without these resets an absent difference would add the previous link's value a second time.
  link.m_ptLinkFirstPoint = vec2i(0, 0);
  link.m_nLinkOffset = 0;
  link.m_nLinkLength = 0;
  d->BindVarInt<int32>(1, &link.m_rcLinkBounds.left);
  d->BindVarInt<int32>(2, &link.m_rcLinkBounds.top);
  d->BindVarInt<int32>(3, &link.m_rcLinkBounds.right);
  d->BindVarInt<int32>(4, &link.m_rcLinkBounds.bottom);
  d->BindVarInt<int32>(5, &link.m_ptLinkFirstPoint.x);
  d->BindVarInt<int32>(6, &link.m_ptLinkFirstPoint.y);
  d->BindVarInt<int32>(7, &link.m_nLinkLength);
  d->BindVarInt<uint32>(8, &link.m_nLinkDist);
  d->BindVarInt<uint32>(9, &link.m_nLinkTime);
  d->BindVarInt<uint32>(10, AsUnsigned(link.m_nPathTurnID));
  d->BindVarInt<uint32>(11, &link.m_nConLinkInfoIndex);
  d->BindVarInt<uint8>(12, &link.m_nNumConLinks);
  d->BindVarInt<int16>(13, &link.m_nWayPointNum);
  d->BindVarInt<int16>(14, AsSigned(link.m_nLinkFlags));
  d->BindVarInt<uint8>(15, &link.m_nSideRoadFlags1);
  d->BindVarInt<uint8>(16, &link.m_nSideRoadFlags2);
  d->BindVarInt<uint8>(17, &link.m_nLinkType);
  d->BindVarInt<uint8>(18, &link.m_nLinkSpeed);
  d->BindVarInt<uint8>(19, &link.m_nSideRoadCounts);
  d->BindVarInt<int32>(20, &link.m_nLinkOffset);
  d->BindVarInt<int32>(21, &link.m_nTileID);
}

void TRoute::EndLinkPathItem() {
  CPathLinkArray& links = *m_sink.links;
  if (links.empty()) return;
  TLinkPathData& l = links.back();
  recti& r = l.m_rcLinkBounds;
  // The first link has no predecessor: its right and bottom arrive as width and height, and its
  // offset arrives one too high, so an absent offset becomes -1.
  if (links.size() == 1) {
    r.right = Add(r.right, r.left);
    r.bottom = Add(r.bottom, r.top);
    l.m_nLinkOffset = Add(l.m_nLinkOffset, -1);
  } else {
    const TLinkPathData& p = links[links.size() - 2];
    const recti& q = p.m_rcLinkBounds;
    // Later links send the change in width and height. After a link from 100 to 160, a left of 5
    // and a right of -10 give left 105 and right 105 + 60 - 10 = 155. Left and top must be
    // completed first, because right and bottom build on them.
    const int32 w = q.right > q.left ? Sub(q.right, q.left) : Sub(q.left, q.right);
    const int32 h = q.bottom > q.top ? Sub(q.bottom, q.top) : Sub(q.top, q.bottom);
    r.left = Add(r.left, q.left);
    r.top = Add(r.top, q.top);
    r.right = Add(r.right, Add(r.left, w));
    r.bottom = Add(r.bottom, Add(r.top, h));
    l.m_nLinkLength = Add(l.m_nLinkLength, p.m_nLinkLength);
    l.m_nLinkOffset = Add(l.m_nLinkOffset, p.m_nLinkOffset);
  }
  // The first point is sent relative to the link's own corner, so this has to follow the bounds:
  // with left at 105, a sent 7 gives 112.
  l.m_ptLinkFirstPoint.x = Add(l.m_ptLinkFirstPoint.x, r.left);
  l.m_ptLinkFirstPoint.y = Add(l.m_ptLinkFirstPoint.y, r.top);
}

void TRoute::BindWayPointItem(AbstractStructureDecoder* d, TWayPoint& wp) {
  // The flag is decoded as a bool but stored as a number, so it passes through this member. It
  // starts from the item's own value, which therefore stands when the field is absent.
  m_bWayPointRoutable = wp.m_bRoutingPossible != 0;
  d->BindVarInt<int32>(1, &wp.m_vPosition.x);
  d->BindVarInt<int32>(2, &wp.m_vPosition.y);
  d->BindVarInt<int32>(3, &wp.m_nIconId);
  d->BindVarInt<uint8>(4, &wp.m_nWptFlags);
  d->BindFixed<double>(5, &wp.m_nDistFromStart);
  d->BindFixed<double>(6, &wp.m_nDistToEnd);
  d->BindFixed<double>(7, &wp.m_nDistTotal);
  d->BindVarInt<int32>(8, &wp.m_vLocalPos.x);
  d->BindVarInt<int32>(9, &wp.m_vLocalPos.y);
  d->BindVarInt<int32>(10, &wp.m_vMatchPos.x);
  d->BindVarInt<int32>(11, &wp.m_vMatchPos.y);
  d->BindVarInt<int32>(12, &wp.m_nLinkId);
  d->BindVarInt<uint32>(13, AsUnsigned(wp.m_nLinkTileId));
  d->BindVarInt<int32>(14, &wp.m_nMatchSegment);
  d->BindFixed<float>(15, &wp.m_fMatchHeading);
  d->BindVarInt<bool>(16, &m_bWayPointRoutable);
  d->BindVarInt<int16>(17, AsSigned(wp.m_nWaypointNum));
  d->BindVarInt<int16>(18, AsSigned(wp.m_nMatchAux));
  d->BindVarInt<int16>(19, &wp.m_nPointValue);
}

void TRoute::EndWayPointItem() {
  // The element is found again through back(), since the End functions are not given the item.
  if (!m_arrWayPoints.empty()) m_arrWayPoints.back().m_bRoutingPossible = m_bWayPointRoutable ? 1 : 0;
}

// ------------------------------------------------------------- route segments

void TRoute::BindPathSegmentItem(AbstractStructureDecoder* d, TPathSegmentData& s) {
  CPathSegmentArray& segments = *m_sink.segments;
  // Numbers carry over from the previous segment but texts do not, so a segment without a name
  // does not show the last one. The country is emptied as well, which lets EndPathSegmentItem see
  // that it was not sent and take it over.
  if (segments.size() >= 2) {
    s = segments[segments.size() - 2];
    s.m_wszName.Empty();
    s.m_wszRoad.Empty();
    s.m_wszRoadVoice.Empty();
    s.m_wszSign.Empty();
    s.m_wszSignVoice.Empty();
    s.m_wszCountryISO3.Empty();
    s.m_ptLocalPos = vec2i(0, 0);  // increments over the previous point
  }
  d->BindVarInt<int32>(1, &s.m_ptLocalPos.x);
  d->BindVarInt<int32>(2, &s.m_ptLocalPos.y);
  d->BindVarInt<int32>(3, &s.m_nNextWpSeg);
  d->BindVarInt<int32>(4, &s.m_nRAExitNumber);
  d->BindVarInt<int32>(5, &s.m_nLinkArrayID);
  d->BindVarInt<uint32>(6, &s.m_nDist);
  d->BindVarInt<uint32>(7, &s.m_nCumulateDist);
  d->BindVarInt<uint32>(8, &s.m_nTime);
  d->BindVarInt<uint32>(9, &s.m_nCumulateTime);
  d->BindVarInt<uint32>(10, &s.m_nTurnID);
  d->BindVarInt<int8>(11, &s.m_nFlags);
  // Six texts are bound at once, so each has its own slot.
  BindWideText(d, 12, m_segmentTexts[0], s.m_wszName);
  BindWideText(d, 13, m_segmentTexts[1], s.m_wszRoad);
  BindWideText(d, 14, m_segmentTexts[2], s.m_wszRoadVoice);
  BindWideText(d, 17, m_segmentTexts[3], s.m_wszSign);
  BindWideText(d, 18, m_segmentTexts[4], s.m_wszSignVoice);
  d->BindVarInt<int8>(19, &s.m_nLinkKindIn);
  d->BindVarInt<int8>(20, &s.m_nLinkKindOut);
  BindWideText(d, 21, m_segmentTexts[5], s.m_wszCountryISO3);
  // Lanes, geometry and road numbers are built in pending members, cleared for each segment, and
  // copied over when the segment ends.
  m_arrPendingLanes.clear();
  d->BindStructArray(15, &m_arrPendingLanes, m_bindLaneDetails,
                     m_endLaneDetails);
  m_PendingGeometry.Clear();
  d->BindStructDelegate(16, &m_PendingGeometry, m_bindGeometry, m_endGeometry);
  m_arrPendingRoadNumbers.clear();
  d->BindStructArray(22, &m_arrPendingRoadNumbers, m_bindRoadNumber,
                     m_endRoadNumber);
}

void TRoute::EndPathSegmentItem() {
  CPathSegmentArray& segments = *m_sink.segments;
  if (segments.empty()) return;
  TPathSegmentData& s = segments.back();
  // Assigned even when empty, which removes the lists that came along with the copy of the
  // previous segment.
  s.m_arrLaneDetails = m_arrPendingLanes;
  s.m_AbstractGeometry = m_PendingGeometry;
  s.m_arrRoadInfo = m_arrPendingRoadNumbers;
  if (segments.size() >= 2) {
    const TPathSegmentData& p = segments[segments.size() - 2];
    // Points are increments over the previous segment, whose point is already absolute.
    s.m_ptLocalPos.x = Add(s.m_ptLocalPos.x, p.m_ptLocalPos.x);
    s.m_ptLocalPos.y = Add(s.m_ptLocalPos.y, p.m_ptLocalPos.y);
    if (s.m_wszCountryISO3.IsEmpty()) s.m_wszCountryISO3 = p.m_wszCountryISO3;
  } else {
    // The first point is sent one too high on both axes. A sent 1001 gives 1000, and a following
    // -20 gives 980.
    s.m_ptLocalPos.x = Add(s.m_ptLocalPos.x, -1);
    s.m_ptLocalPos.y = Add(s.m_ptLocalPos.y, -1);
  }
}

void TRoute::BindRoadNumberItem(AbstractStructureDecoder* d, CRoadInfoRecord& number) {
  BindWideText(d, 1, m_roadNumberText, number.m_wszText);
  // The type is not reset here, so a road number without field 2 takes the type decoded last.
  d->BindVarInt<uint8>(2, &m_nRoadNumberType);
}

void TRoute::EndRoadNumberItem() {
  if (!m_arrPendingRoadNumbers.empty()) m_arrPendingRoadNumbers.back().m_nOrder = m_nRoadNumberType;
}

// ---------------------------------------------------------------- lane details

void TRoute::BindLaneDetailsItem(AbstractStructureDecoder* d, CLaneDetailsRecord& details) {
  // Flag and distance start anew for each record and are not inherited, unlike the lane kind
  // below.
  m_bLaneFlag = false;
  m_nLaneValue1 = 0;
  details.m_nPathLinkIndex = -1;
  d->BindVarInt<bool>(1, &m_bLaneFlag);
  d->BindVarInt<uint16>(2, &m_nLaneValue1);
  // The lanes are decoded straight into the record at the end of m_arrPendingLanes, so that list
  // must not change until the record is complete.
  d->BindStructArray(3, &details.m_arrItems, m_bindLane, m_endLane);
}

void TRoute::EndLaneDetailsItem() {
  if (m_arrPendingLanes.empty()) return;
  CLaneDetailsRecord& details = m_arrPendingLanes.back();
  details.m_nTrafficSide = m_bLaneFlag ? 1 : 0;
  details.m_nDistance = m_nLaneValue1;
}

void TRoute::BindLaneItem(AbstractStructureDecoder* d, CLaneItemRecord& lane) {
  // An omitted kind repeats that of the lane decoded before, since the member is not reset.
  d->BindVarInt<uint8>(1, &m_nLaneKind);
  d->BindStructArray(2, &lane.m_arrAttributes, m_bindLaneType,
                     m_endLaneType);
  d->BindStructArray(3, &lane.m_arrDirections, m_bindLaneDirection,
                     m_endLaneDirection);
}

namespace {
// Finds the lane being decoded, which is the last lane of the last record. Null means that there
// is no record or that it has no lanes yet.
CLaneItemRecord* LastLane(tq7std::vector<CLaneDetailsRecord>& lanes) {
  if (lanes.empty() || lanes.back().m_arrItems.empty()) return nullptr;
  return &lanes.back().m_arrItems.back();
}
}  // namespace

void TRoute::EndLaneItem() {
  if (CLaneItemRecord* lane = LastLane(m_arrPendingLanes)) lane->m_nKind = m_nLaneKind;
}

// The element is an int32 while the field is read as a byte, so the value goes through m_nLaneType
// and EndLaneTypeItem stores it. An omitted type repeats the last one.
void TRoute::BindLaneTypeItem(AbstractStructureDecoder* d, int32&) { d->BindVarInt<uint8>(1, &m_nLaneType); }

void TRoute::EndLaneTypeItem() {
  CLaneItemRecord* lane = LastLane(m_arrPendingLanes);
  if (lane && !lane->m_arrAttributes.empty()) lane->m_arrAttributes.back() = m_nLaneType;
}

void TRoute::BindLaneDirectionItem(AbstractStructureDecoder* d, CLaneDirectionRecord&) {
  // The two flags count as false when absent, whereas an omitted direction repeats the last one
  // decoded.
  m_bDirectionOnRoute = false;
  m_bDirectionFlag = false;
  d->BindVarInt<bool>(1, &m_bDirectionOnRoute);
  d->BindVarInt<bool>(2, &m_bDirectionFlag);
  d->BindVarInt<uint8>(3, &m_nLaneDirection);
}

void TRoute::EndLaneDirectionItem() {
  CLaneItemRecord* lane = LastLane(m_arrPendingLanes);
  if (!lane || lane->m_arrDirections.empty()) return;
  CLaneDirectionRecord& dir = lane->m_arrDirections.back();
  dir.m_eType = m_nLaneDirection;
  dir.m_bFollowed = m_bDirectionOnRoute;
  dir.m_bFigure = m_bDirectionFlag;
}

// ------------------------------------------------------------ route geometry

void TRoute::BindGeometry(AbstractStructureDecoder* d, CAbstractGeometryRecord& g) {
  // The kind is decoded into a member and copied in EndGeometry. Without field 1 it keeps the
  // value last sent.
  d->BindVarInt<uint8>(1, &m_nGeometryKind);
  d->BindVarInt<bool>(2, &g.m_bClockwise);
  d->BindVarInt<int32>(3, &g.m_nGeometryAux1);
  d->BindVarInt<int32>(4, &g.m_nGeometryAux2);
  d->BindStructArray(5, &g.m_arrItems, m_bindGeometryItem, m_endGeometryItem);
}

void TRoute::EndGeometry() { m_PendingGeometry.m_nGeometryKind = m_nGeometryKind; }

void TRoute::BindGeometryItem(AbstractStructureDecoder* d, CAbstractGeometryItemRecord& item) {
  item.m_nShapeForm = 0;
  item.m_nItemKind = 1;
  item.m_nLineStyle = 0;
  item.m_bNoExit = 0;
  // -1 marks a clock position that was not sent, as 0 could be a real value.
  item.m_nFromClock = -1;
  item.m_nToClock = -1;
  item.m_nCount = 0;
  // Fields 1 to 4 go to codes 0 to 3. The codes are not reset, so an omitted one repeats that of
  // the item before, while the fields bound below fall back to the defaults set above.
  for (uint16 f = 1; f <= 4; ++f) d->BindVarInt<uint8>(f, &m_arrGeometryItemCodes[f - 1]);
  d->BindVarInt<int32>(5, &item.m_nFromClock);
  d->BindVarInt<int32>(6, &item.m_nToClock);
  d->BindVarInt<int32>(7, &item.m_nCount);
}

void TRoute::EndGeometryItem() {
  if (m_PendingGeometry.m_arrItems.empty()) return;
  CAbstractGeometryItemRecord& item = m_PendingGeometry.m_arrItems.back();
  // The four codes overwrite the defaults set in BindGeometryItem, whether sent with this item or
  // carried over.
  item.m_nShapeForm = m_arrGeometryItemCodes[0];
  item.m_nItemKind = m_arrGeometryItemCodes[1];
  item.m_nLineStyle = m_arrGeometryItemCodes[2];
  item.m_bNoExit = m_arrGeometryItemCodes[3];
}

// --------------------------------------------------------------- search reply

bool CLocationEngine::DecodeOnlineSearchResponse(const uint8* data, uint32 size) {
  if (!data) {
    ResetOnlineSearchDecoder();
    return true;
  }
  // Decoding writes straight into the result lists, so the lock is held for the whole chunk. It is
  // released between chunks, when a reply may be half decoded.
  tq7PAutoLock hold(m_resultsLock);
  return FeedReply<TSearchDecoder>(m_pOnlineDecoder, m_pOnlineTarget, this, data, size);
}

void TSearchDecoder::BindFields(AbstractStructureDecoder& d) {
  CLocationEngine& l = *m_pLocationEngine;
  d.BindVarInt<uint32>(1, &l.m_nStatusCode);
  d.BindVarInt<uint32>(2, &l.m_nHintIndex);
  d.BindStructArray(3, &l.m_results.admins, Binder(this, &TSearchDecoder::BindAdminItem),
                    Ender(this, &TSearchDecoder::EndAdminItem));
  d.BindStructArray(4, &l.m_results.results, Binder(this, &TSearchDecoder::BindLocationItem),
                    Ender(this, &TSearchDecoder::EndLocationItem));
}

// Old results are cleared when a new reply begins to decode, not when the decoder is made.
void TSearchDecoder::OnDecodeBegin(uint8&) { m_pLocationEngine->ClearResults(); }

// Set at the end of the message, since the lists may already hold items while later chunks are
// still due.
void TSearchDecoder::OnDecodeEnd(uint8&) { m_pLocationEngine->m_results.complete = true; }

void TSearchDecoder::BindAdminItem(AbstractStructureDecoder* d, TAdminData& a) {
  tq7std::deque<TAdminData>& list = m_pLocationEngine->m_results.admins;
  // Numbers that are not sent repeat those of the previous entry; they are not differences. The
  // names are emptied so that EndAdminItem can tell whether they were sent.
  if (list.size() >= 2) {
    a = list[list.size() - 2];
    a.name[0] = 0;
    a.levelNames[0] = 0;
  }
  d->BindVarInt<uint32>(1, &a.packed);
  d->BindVarInt<uint32>(2, &a.entryOffset);
  d->BindVarInt<uint32>(3, &a.recordSize);
  d->BindVarInt<uint32>(4, &a.subValue);
  d->BindVarInt<uint32>(5, &a.level);
  d->BindVarInt<int32>(6, reinterpret_cast<int32*>(&a.first));
  d->BindVarInt<int32>(7, reinterpret_cast<int32*>(&a.second));
  d->BindBytes(8, m_adminName.Make(a.name, uint32(TAdminData::kNameUnits)));
  d->BindBytes(9, m_adminFullName.Make(a.levelNames, uint32(TAdminData::kLevelNameUnits)));
}

void TSearchDecoder::EndAdminItem() {
  tq7std::deque<TAdminData>& list = m_pLocationEngine->m_results.admins;
  if (list.size() < 2) return;
  TAdminData& a = list.back();
  const TAdminData& p = list[list.size() - 2];
  // A missing name is always taken over, but missing level names only for an entry of level 0; at
  // other levels they stay empty.
  if (a.level == 0 && a.levelNames[0] == 0) memcpy(a.levelNames, p.levelNames, sizeof(a.levelNames));
  if (a.name[0] == 0) memcpy(a.name, p.name, sizeof(a.name));
}

// Byte-wide values of a location: the side word's low byte, the three
// bytes after the flags, percent and group, extra.
namespace {
// The decoder fills whole byte variables, so packed values are taken apart here and put together
// again in StoreLocationBytes. A value2 of 0x04030201 gives 02, 03 and 04 in b[1] to b[3]; the low
// 01 is not copied.
void LoadLocationBytes(const TLocationData& l, uint8* b) {
  b[0] = uint8(l.value1);
  b[1] = uint8(l.value2 >> 8);
  b[2] = uint8(l.value2 >> 16);
  b[3] = uint8(l.value2 >> 24);
  b[4] = uint8(l.value3);
  b[5] = uint8(l.value3 >> 8);
  b[6] = l.value4;
}
void StoreLocationBytes(TLocationData& l, const uint8* b) {
  // The upper 24 bits of value1 and the low byte of value2 have no field of their own in the reply
  // and are kept as they are.
  l.value1 = int32((uint32(l.value1) & 0xFFFFFF00u) | b[0]);
  l.value2 = (l.value2 & 0xFFu) | uint32(b[1]) << 8 | uint32(b[2]) << 16 | uint32(b[3]) << 24;
  l.value3 = uint16(b[4] | b[5] << 8);
  l.value4 = b[6];
}
}  // namespace

void TSearchDecoder::BindLocationItem(AbstractStructureDecoder* d, TLocationData& l) {
  tq7std::deque<TLocationData>& list = m_pLocationEngine->m_results.results;
  l = TLocationData();
  // Defaults for the first location, which has no predecessor. The all-ones values turn into bytes
  // of 255 for fields that are not sent.
  l.values[0] = l.values[1] = TQ7INT_MAX;
  l.values[3] = l.values[4] = -1;
  l.order = TQ7INT_MAX;
  l.value2 = 0xFFFFFF00u;
  l.value3 = 0xFFFF;
  l.value4 = 0xFF;
  // Later locations replace these defaults with the previous entry, so an omitted field repeats
  // its value.
  if (list.size() >= 2) {
    l = list[list.size() - 2];
    l.name.Empty();
    l.values[0] = l.values[1] = 0;  // differences to the previous position
  }
  // Must follow the copy above: the bytes then start from the previous location and stand where no
  // field replaces them.
  LoadLocationBytes(l, m_arrLocationBytes);
  d->BindVarInt<int32>(1, &l.values[0]);
  d->BindVarInt<int32>(2, &l.values[1]);
  d->BindVarInt<uint32>(3, AsUnsigned(l.values[3]));
  BindWideText(d, 4, m_locationName, l.name);
  d->BindVarInt<uint8>(5, &m_arrLocationBytes[1]);
  d->BindVarInt<uint8>(6, &m_arrLocationBytes[2]);
  d->BindVarInt<uint8>(7, &m_arrLocationBytes[3]);
  d->BindVarInt<uint8>(8, &m_arrLocationBytes[4]);
  d->BindVarInt<int32>(9, &l.order);
  d->BindVarInt<uint8>(10, &m_arrLocationBytes[5]);
  d->BindVarInt<uint32>(11, AsUnsigned(l.values[4]));
  d->BindVarInt<uint8>(12, &m_arrLocationBytes[0]);
  d->BindVarInt<uint8>(13, &m_arrLocationBytes[6]);
}

void TSearchDecoder::EndLocationItem() {
  tq7std::deque<TLocationData>& list = m_pLocationEngine->m_results.results;
  if (list.empty()) return;
  TLocationData& l = list.back();
  // Done before the size test, as the first location needs its bytes stored too.
  StoreLocationBytes(l, m_arrLocationBytes);
  if (list.size() < 2) return;
  const TLocationData& p = list[list.size() - 2];
  // The position is a difference to the previous location: after 5000, a sent -30 gives 4970. The
  // sum wraps on overflow.
  l.values[0] = Add(l.values[0], p.values[0]);
  l.values[1] = Add(l.values[1], p.values[1]);
  // An empty name means the same name as the location before, as with several hits in one street.
  if (l.name.IsEmpty()) l.name = p.name;
}
