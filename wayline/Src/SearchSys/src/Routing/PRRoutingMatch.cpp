// Waypoint matching: the nearest link of a waypoint, the projected point,
// the distances along the link, the heading and the waypoint's texts.
#include <algorithm>
#include <cmath>

#include "Platform/Imaging/Geometry2D.h"
#include "Platform/StrOps.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "SearchSys/src/Routing/RoutingLog.h"

namespace {

const int32 kNoDistance = 0x7FFFFFFF;
const uint32 kNoAdminArea = 0xFFFFFFFFu;
const int32 kMaxMatchMetres = 10000;
const uint16 kMatchReadFlags = 0x1242;
const int32 kTextUnnamed = 71;
const uint32 kMaxStreetText = 127;

void StampNow(TQ7SystemTime& out) {
  tq7PTime now;
  now.SetNowLocal();
  now.ToSystemTime(out);
}

// The result is degrees from 0 towards falling y, 90 towards growing x, 180 towards growing y and
// 270 towards falling x. The angle is taken backwards, from q to p, and its sign is turned at the
// return. With p (0,0) and q (10,0), dx is -10 and dy 0, so a is -90 and the result 90. Two equal
// points give 0.
float SegmentHeading(const vec2i& p, const vec2i& q) {
  // Widened before the subtraction, so that coordinates far apart cannot overflow the integer
  // type.
  double dx = double(p.x) - double(q.x), dy = double(p.y) - double(q.y);
  double a;
  if (dx != 0 && dy != 0) {
    a = std::atan2(dx, dy) * 180.0 / 3.14159265358979323846;
  } else if (dx == 0 && dy != 0) {
    a = dy > 0 ? 0.0 : 180.0;
  } else if (dy == 0 && dx != 0) {
    a = dx > 0 ? 90.0 : -90.0;
  } else {
    a = 0.0;
  }
  float f = float(a);
  return f > 0 ? 360.0f - f : -f;
}

// The folded street text as the name filter of the node record, cut to its capacity.
void SetNameFilter(TNodeAllData& node, const tq7PWString& street) {
  // A copy, because the prefix removal, the folding and the trim all work in place and the
  // waypoint's own text must stay as it is.
  tq7PWString filter(street);
  CHelperFunctions::StripTextPrefix(filter);
  if (filter.GetBuffer()) TQ7StrNormalizeForSearch(filter.GetBuffer(), false);
  filter.Trim();
  // One character is held back for the terminator written after the loop.
  uint32 n = std::min<uint32>(filter.GetLength(), kNODE_NAME_CHARS - 1);
  for (uint32 i = 0; i < n; ++i) node.wszName[i] = filter[i];
  node.wszName[n] = 0;
}

}  // namespace

// The return value tells whether the step ran, not whether a link was found: a waypoint without a
// usable link still gives true, with m_bRoutingPossible at 0. False comes for a null waypoint or a
// failed read, and the waypoint may then be partly changed. With useStoredLink, m_nLinkId is read
// as a draw offset on entry; storeLinkIds writes a routing offset to the same field.
bool CRoutingEngine::SetWaypointData(TWayPoint* wp, bool updateTexts, bool storeLinkIds, bool computeDistances,
                                     bool forceStreetText, bool useStoredLink) {
  if (!wp) return false;
  IRoadNetworkReader* reader = m_pDBReader;
  if (!reader) {
    // Without a map reader nothing can be matched; the waypoint is only stamped and left as
    // routable.
    StampNow(wp->m_tmMatch);
    wp->m_bRoutingPossible = 1;
    return true;
  }
  CReadingBuffers* buffers = reader->GetReadingBuffers();
  // The nearest-object search below takes the main buffer: it is taken first
  // here, in the order a resize takes the buffers, so the two cannot deadlock.
  CReadingBuffersLock mainLock(buffers, CReadingBuffers::EBUF_MAIN);
  CReadingBuffersLock lock(buffers, CReadingBuffers::kMatchLock);
  TNodeAllData nodeRecord;
  TNodeAllData* node = &nodeRecord;
  wp->m_bRoutingPossible = 1;

  const vec2i local = reader->ToLocal(wp->GetPosition());
  // A negative local coordinate rules routing out, but the search below still runs. The texts, ids
  // and distances are then skipped, and the ids end at -1.
  if (local.x < 0 || local.y < 0) wp->m_bRoutingPossible = 0;
  wp->m_vLocalPos = local;
  wp->m_vMatchPos = local;
  wp->m_nMatchAux = 0;
  wp->m_nPointValue = 0;

  TLinkAllData* link = buffers ? buffers->GetLinkBuffer() : nullptr;
  // The start value doubles as the sign for "nothing found": found is derived from whether
  // linkDistance still holds it after a search.
  int32 linkDistance = kNoDistance, nodeDistance = kNoDistance;
  bool found = false;
  if (useStoredLink) {
    if (link) {
      buffers->ResetLinkBuffer(link);
      uint32 size = 0;
      if (reader->ReadLinkDraw(nullptr, uint32(wp->m_nLinkId), link, nullptr, size, kMatchReadFlags,
                               uint32(wp->m_nLinkTileId)) != 0) {
        wp->m_bRoutingPossible = 0;
        ROUTING_LOG_E("AddWaypoint(): ReadLinkDraw() failed!");
        return false;
      }
      // The tile number comes from the waypoint here, since the name key and the stored ids below
      // are built from the link record.
      link->nTileId = uint32(wp->m_nLinkTileId);
      // A link given by its id counts as a direct hit, so the distance limit below cannot reject
      // it.
      linkDistance = 0;
      found = true;
    }
  } else {
    // A street text first narrows the search to links of that name.
    auto find = [&](bool anyName) {
      // A true result means that the search ran, even if it met no link; an error ends the whole
      // match through the callers of this lambda.
      if (reader->FindNearestMapObjects(local, link, linkDistance, node, nodeDistance, kMatchReadFlags, anyName,
                                        eMatchWaypoint))
        return true;
      wp->m_bRoutingPossible = 0;
      ROUTING_LOG_E("AddWaypoint(): FindNearestMapObjects(pt(%i,%i)) failed!", local.x, local.y);
      return false;
    };
    if (!wp->GetText(1).IsEmpty()) {
      // The filter goes into the node record, which the search receives along with the buffers. If
      // no link of that name turns up, the second search runs with anyName set.
      SetNameFilter(nodeRecord, wp->GetText(1));
      if (!find(false)) return false;
      found = linkDistance != kNoDistance;
    }
    if (!found) {
      if (!find(true)) return false;
      found = linkDistance != kNoDistance;
    }
  }

  // The nearest-object search measures its distances in metres already.
  bool tooFar = false;
  int32 metres = found ? linkDistance : kNoDistance;
  // A link at exactly 10000 m is still accepted, one at 10001 m is not.
  if (!link || !found || metres > kMaxMatchMetres) {
    wp->m_bRoutingPossible = 0;
    wp->m_nLinkId = -1;
    wp->m_nLinkTileId = -1;
    tooFar = !found || metres > kMaxMatchMetres;
  } else {
    // The ids are cleared even after a good match, so a call without storeLinkIds leaves them at
    // -1.
    wp->m_nLinkId = -1;
    wp->m_nLinkTileId = -1;
    if (wp->m_bRoutingPossible) {
      if (updateTexts) {
        tq7PWString street;
        if (!link->wszName.IsEmpty()) {
          street = link->wszName;
          // The link is passed as one 64-bit key with the tile number in the upper half and the
          // draw offset below it.
          CHelperFunctions::_ProcessLinkName(street, reader, link->nRoadType,
                                             (int64(link->nTileId) << 32) | link->dwDrawOffset,
                                             link->wLinkAttributes, link->wszCountryISO3, nullptr);
        }
        // The area texts are read through the link's administrative-area
        // reference, which the map gives every link of an area.
        if (link->dwAdminRef != kNoAdminArea &&
            !reader->ReadAdminRecord(int32(link->dwAdminRef), reader->GetStringTileId(link->nTileId), wp, 0x1F)) {
          ROUTING_LOG_E("AddWaypoint(): ReadAdminRecord(%i) failed! ", int32(link->dwAdminRef));
          return false;
        }
        if (!street.IsEmpty()) {
          if (street.GetLength() > kMaxStreetText) {
            // A name of 130 characters keeps its first 124, and places 124 to 126 become dots,
            // which makes 127 in all.
            street.Truncate(kMaxStreetText);
            for (uint32 i = kMaxStreetText - 3; i < kMaxStreetText; ++i) street.GetBuffer()[i] = u'.';
          }
          const tq7PWString& text = wp->GetText(1);
          // An existing text is replaced when the caller forces it, when it already contains the
          // street name, as "Main Street 5" contains "main street", or when it is the text for
          // unnamed places. Other wording is kept.
          if (text.IsEmpty() || forceStreetText || text.FindStringNoCase(street) >= 0 ||
              TQ7StrCmp(text, reader->GetStringUI(kTextUnnamed)) == 0) {
            wp->SetText(1, street);
          }
        } else if (wp->GetText(0).IsEmpty()) {
          tq7PWString name;
          // With no street name, and only if text 0 is empty, a link with an address record gets
          // the text for unnamed places and any other link the formatted coordinates.
          if (link->nAddressRecord != -1) {
            name = reader->GetStringUI(kTextUnnamed);
          } else {
            CHelperFunctions::FormatCoordinates(&wp->GetPosition(), name);
          }
          wp->SetText(0, name);
        }
      }
      if (storeLinkIds) {
        wp->m_nLinkId = link->dwRouteOffset;
        wp->m_nLinkTileId = int32(link->nTileId);
        // A routing offset of -1 means that this link cannot be routed on. That is an error only
        // if the reader does not serve routing offsets; otherwise the call goes on and leaves the
        // waypoint marked as not routable.
        if (wp->m_nLinkId == -1) {
          wp->m_bRoutingPossible = 0;
          if (!reader->ServesRoutingOffsets()) {
            ROUTING_LOG_E("AddWaypoint(): GetRoutingOffset(%i) failed! ", int32(link->dwDrawOffset));
            return false;
          }
        }
      }
      // MatchOnShape adds to these sums, so they must start at zero or a repeated match would pile
      // up.
      wp->m_nDistFromStart = wp->m_nDistToEnd = wp->m_nDistTotal = 0;
      if (computeDistances) MatchOnShape(wp, *link);
    }
  }

  StampNow(wp->m_tmMatch);
  // With a reader that serves routing offsets, a waypoint without a near link becomes routable
  // again if its position is on the map, although its ids stay at -1.
  if (reader->ServesRoutingOffsets() && (tooFar || !link) && reader->IsPositionOnMap(wp->GetPosition(), 5000))
    wp->m_bRoutingPossible = 1;
  return true;
}

// Splits the link's length at the waypoint's foot point: segments before the nearest one count
// towards the start, those after it towards the end, and the nearest is divided. With segments of
// 100, 60 and 40 m and a foot 20 m into the second, the results are 120, 80 and 200. The parts are
// rounded separately, so they need not add up exactly to the total.
void CRoutingEngine::MatchOnShape(TWayPoint* wp, const TLinkAllData& link) {
  const int32 count = std::min<int32>(link.nNumPoints, int32(link.arrPoints.size()));
  // Without a segment there is nothing to project on; the total becomes 1 instead of 0 and the
  // matched position stays the waypoint's own.
  if (count < 2) {
    wp->m_nDistTotal = 1.0;
    return;
  }
  CWGS84Utils* geo = m_pDBReader->GetWGS84();
  const int32 s = link.nLowestDistSegment;
  // Point values are used only if there is one for each point, because the step below reads both
  // ends of a segment.
  const bool values = link.arrPointValues.size() >= uint32(count);
  // Starts as the waypoint itself, which remains the matched position if s names no segment of the
  // shape.
  vec2i foot = geo->MapUnitsToMetres(wp->m_vLocalPos);
  for (int32 i = 0; i + 1 < count; ++i) {
    vec2i p = geo->MapUnitsToMetres(link.arrPoints[uint32(i)]);
    vec2i q = geo->MapUnitsToMetres(link.arrPoints[uint32(i + 1)]);
    if (i != s) {
      double d = std::round(std::hypot(double(q.x) - p.x, double(q.y) - p.y));
      (i < s ? wp->m_nDistFromStart : wp->m_nDistToEnd) += d;
      wp->m_nDistTotal += d;
      continue;
    }
    vec2i w = geo->MapUnitsToMetres(wp->m_vLocalPos);
    tq7PGeometry2D::ProjectPointOnSegment(foot, p, q, w);
    int32 fromP = tq7PGeometry2D::Distance(foot, p), length = tq7PGeometry2D::Distance(p, q);
    wp->m_nDistFromStart += fromP;
    wp->m_nDistToEnd += tq7PGeometry2D::Distance(foot, q);
    wp->m_nDistTotal += length;
    if (values) {
      int32 a = link.arrPointValues[uint32(i)], b = link.arrPointValues[uint32(i + 1)];
      // Linear between the two end values: with 10 and 30 on a 40 m segment and a foot 10 m in,
      // the value is 15. A segment of length 0 takes the first value, which avoids a division by
      // zero.
      wp->m_nPointValue = int16(length == 0 ? a : int32(float(a) + float(b - a) * float(fromP) / float(length)));
    }
    // The heading follows the stored order of the points, not a direction of travel.
    wp->m_fMatchHeading = SegmentHeading(p, q);
  }
  if (wp->m_nDistTotal == 0) wp->m_nDistTotal = 1.0;
  wp->m_vMatchPos = geo->MetresToMapUnits(foot);
  wp->m_nMatchSegment = s;
}

bool CRoutingEngine::DoMatchForWaypoint(CBaseWaypoint* wp, TWaypointMatchData* match) {
  if (!wp) return false;
  // The match works on a copy, so a failure leaves the caller's waypoint and match data untouched.
  // It refreshes the texts but asks for neither link ids nor distances.
  TWayPoint copy(*wp);
  if (!SetWaypointData(&copy, true, false, false, true, false)) {
    ROUTING_LOG_E("DoMatchForWaypoint(): SetWaypointData() failed!");
    return false;
  }
  // Taken from the full copy, since only its base part is handed back to the caller.
  if (match) copy.GetMatchData(*match);
  *wp = static_cast<const CBaseWaypoint&>(copy);
  return true;
}

// Picks the records that share one order number and returns that number. Orders 1, 1 and 3
// normally give the two records of order 1; for road type 0 outside the USA they give the one of
// order 3. No records give 0, the same value as a group of order 0. The chosen pointers refer into
// the list, which must outlive them unchanged.
int32 CRoutingEngine::ChooseNameParts(const TLinkAllData& link, const CRoadInfoRecord::list* names,
                                      tq7std::vector<const CRoadInfoRecord*>& chosen) {
  chosen.clear();
  tq7std::vector<const CRoadInfoRecord*> parts;
  if (names)
    for (uint32 i = 0; i < names->size(); ++i) parts.push_back(&(*names)[i]);
  if (parts.empty()) return 0;
  // A stable sort keeps records of equal order in their list sequence.
  std::stable_sort(parts.begin(), parts.end(),
                   [](const CRoadInfoRecord* a, const CRoadInfoRecord* b) { return a->m_nOrder < b->m_nOrder; });
  const bool highest = TQ7StrCmp(link.wszCountryISO3, u"USA") != 0 && link.nRoadType == 0;
  const int32 group = highest ? parts.back()->m_nOrder : parts.front()->m_nOrder;
  for (uint32 k = 0; k < parts.size(); ++k) {
    // The highest group is walked from the back, so its records come out in reverse list sequence.
    const CRoadInfoRecord* part = highest ? parts[parts.size() - 1 - k] : parts[k];
    if (part->m_nOrder == group) chosen.push_back(part);
  }
  return group;
}

// Builds up to two texts, x from the link's name and y from the chosen road records, and joins
// them with a tab character. A negative nameCut leaves x out. The result is true in every case,
// also for a null link, which gives an empty text.
bool CRoutingEngine::ComposeLinkNameText(tq7PWString& out, int32 nameCut, const TLinkAllData* link,
                                         CRoadInfoRecord::list* names) {
  out.Empty();
  if (!link) return true;
  const tq7PWString uncut(link->wszSecondName);
  // A second name of 15 characters stays whole; one of 16 is cut to 15 and gets a leading S, and x
  // then carries the full name behind character 8.
  const bool longSecond = uncut.GetLength() >= 16;
  tq7PWString second(uncut);
  if (longSecond) {
    second.Truncate(15);
    second.GetBuffer()[0] = u'S';
  }
  tq7PWString x;
  if (nameCut >= 0) {
    x = second;
    x.Append(link->wszName);
    x.Delete(15, uint32(nameCut));
    x.TruncateAtOneOf(u",");
    if (longSecond) {
      x.AppendChar(u'\x0008');
      x.Append(uncut);
    }
  }
  tq7std::vector<const CRoadInfoRecord*> chosen;
  const int32 group = ChooseNameParts(*link, names, chosen);
  tq7PWString z;
  for (uint32 k = 0; k < chosen.size(); ++k) {
    if (!z.IsEmpty()) z.Append(u", ");
    z.Append(chosen[k]->m_wszText);
  }
  // Group 0 adds no road text when x was asked for, so x stands alone.
  if (nameCut >= 0 && group == 0) {
    out = x;
    return true;
  }
  tq7PWString y(second);
  y.Append(z);
  if (!y.IsEmpty()) y.GetBuffer()[0] = u'R';
  // The order of the two texts depends on both values: group 3 on road type 2 puts y first, the
  // same group on road type 3 puts x first.
  if (group <= 4 && link->nRoadType < 3) {
    out = y;
    if (!x.IsEmpty()) {
      out.AppendChar(u'\x0009');
      out.Append(x);
    }
  } else if (!x.IsEmpty()) {
    out = x;
    out.AppendChar(u'\x0009');
    out.Append(y);
  } else {
    out = y;
  }
  return true;
}
