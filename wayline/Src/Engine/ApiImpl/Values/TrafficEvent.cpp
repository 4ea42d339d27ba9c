/*
 * Fills, copies, compares and hands back traffic events, and runs the shared background load of
 * their map data. Values arrive through the setters or whole through SetRouteEvent, and
 * GetRouteEvent is its counterpart. Copying goes through the two Assign overloads, which read the
 * interface first and then, for a source of this class, the members without getters. Landmarks and
 * loads are passed to the one installed ITrafficEventLocations, and copies of an event meet in one
 * listener cell that tells whether a load is running.
 */
#include "Engine/ApiImpl/Values/TrafficEvent.h"

#include <cmath>
#include <cstring>
#include <new>

namespace tq7ApiImpl {

namespace {
// Shared by all events and not owned here. While it is null, events with valid locations answer -1
// to landmark and load requests.
ITrafficEventLocations* g_locations = nullptr;

// A map point of degrees: whole map units, halves away from zero.
vec2i Units(const tq7Api::ICoordinates& c) {
  // (-1, -1) stands for no position, and SetDegrees turns it back into one. A valid longitude 8.5,
  // latitude 47.25 gives (850000, 4725000).
  if (!c.IsValid()) return vec2i(-1, -1);
  return vec2i(int32(std::llround(c.GetLongitude() * 100000)), int32(std::llround(c.GetLatitude() * 100000)));
}
void SetDegrees(TCoordinates& c, vec2i point) {
  if (point.x == -1 && point.y == -1) {
    c.Reset();
    return;
  }
  // x holds the longitude and y the latitude, while Set takes the latitude first.
  c.Set(point.y / 100000.0, point.x / 100000.0, 0);
}
}  // namespace

void CTrafficEventImpl::SetLocations(ITrafficEventLocations* locations) { g_locations = locations; }
ITrafficEventLocations* CTrafficEventImpl::GetLocations() { return g_locations; }

// Clear also creates the listener cell, without which LoadLocationData refuses to run.
CTrafficEventImpl::CTrafficEventImpl() : m_Icon(kDefaultIcon) { Clear(); }

CTrafficEventImpl::CTrafficEventImpl(const CTrafficEventImpl& other)
    : tq7Api::IRouteTrafficEvent(), tq7Alloc(), m_Icon(kDefaultIcon) {
  // Gives the members their initial values and a cell of its own; Assign then replaces that cell
  // by the source's.
  Clear();
  Assign(static_cast<const tq7Api::IRouteTrafficEvent&>(other));
}

CTrafficEventImpl& CTrafficEventImpl::operator=(const CTrafficEventImpl& other) {
  if (this != &other) Assign(static_cast<const tq7Api::IRouteTrafficEvent&>(other));
  return *this;
}

CTrafficEventImpl::~CTrafficEventImpl() {}

void CTrafficEventImpl::Clear() {
  m_Icon.SetId(kDefaultIcon);
  m_Position.Reset();
  m_StartPosition.Reset();
  m_EndPosition.Reset();
  m_StartLocation = TLocation();
  m_EndLocation = TLocation();
  m_MapId = 0;
  for (double& e : m_Extent) e = 0;
  m_Description.Assign(u"", 0);
  m_DetailText.Assign(u"", 0);
  m_Delay = m_Length = m_DistanceToDestination = m_Category = m_Code = 0;
  m_Level = 4;
  m_Extra = -1;
  SetRouteValues(-1, -1, 0);
  m_Point = vec2i(0, 0);
  m_EventId = m_ValueA = m_ValueB = 0;
  m_SpeedClass = 0;
  m_DetailsUrl.Empty();
  m_Anchor = vec2i(0, 0);
  m_Route = nullptr;
  m_FirstIndex = -1;
  m_Middle = vec2i(-1, -1);
  m_Area = recti();
  // A use count of 1 means no copy and no load holds the cell, so it can be emptied and reused.
  // Emptying a shared one would take the listener away from the other holders, so this event gets
  // a new cell instead.
  if (m_LoadListener && m_LoadListener.use_count() == 1) {
    *m_LoadListener = nullptr;
  } else {
    try {
      m_LoadListener = std::make_shared<tq7Api::IProgressListener*>(nullptr);
    } catch (const std::bad_alloc&) {
      // Without a cell the event stays usable, but LoadLocationData answers -15.
      m_LoadListener.reset();
    }
  }
}

void CTrafficEventImpl::CopyCommon(const CTrafficEventImpl& other) {
  m_Code = other.m_Code;
  m_Extra = other.m_Extra;
  m_Point = other.m_Point;
  m_EventId = other.m_EventId;
  m_ValueA = other.m_ValueA;
  m_ValueB = other.m_ValueB;
  m_SpeedClass = other.m_SpeedClass;
  m_DetailsUrl = other.m_DetailsUrl;
  m_Anchor = other.m_Anchor;
}

void CTrafficEventImpl::CopyRoute(const CTrafficEventImpl& other) {
  for (int i = 0; i < 3; ++i) m_RouteValues[i] = other.m_RouteValues[i];
  m_StartLocation = other.m_StartLocation;
  m_EndLocation = other.m_EndLocation;
  m_MapId = other.m_MapId;
  // Copies the pointer, not the listener: a load started through one copy makes the other answer
  // -10, and either can cancel it.
  m_LoadListener = other.m_LoadListener;
  m_Route = other.m_Route;
  m_FirstIndex = other.m_FirstIndex;
  m_Middle = other.m_Middle;
  m_Area = other.m_Area;
}

// Works from any implementation of the interface. A source of another class has no stored map
// point, so that is computed from the position, which must therefore be copied first.
void CTrafficEventImpl::Assign(const tq7Api::ITrafficEvent& other) {
  if (&other == this) return;
  m_Icon.SetId(other.GetIcon().GetId());
  m_Position.Assign(other.GetPosition());
  const double* extent = other.GetExtent();
  // A source without an extent gives four zeros.
  for (int i = 0; i < 4; ++i) m_Extent[i] = extent ? extent[i] : 0;
  m_Description.Assign(other.GetDescription());
  m_Length = other.GetLength();
  m_Delay = other.GetDelay();
  m_Category = other.GetCategory();
  m_Level = other.GetLevel();
  m_DetailText.Assign(other.GetDetailText());
  // The code, the further value and the traffic manager's own values have
  // no getter: only an event of this class gives them.
  if (const CTrafficEventImpl* same = dynamic_cast<const CTrafficEventImpl*>(&other)) CopyCommon(*same);
  else m_Point = Units(m_Position);
}

void CTrafficEventImpl::Assign(const tq7Api::IRouteTrafficEvent& other) {
  if (&other == this) return;
  // The cast picks the overload for the common values; without it this method would call itself.
  Assign(static_cast<const tq7Api::ITrafficEvent&>(other));
  m_DistanceToDestination = other.GetDistanceToDestination();
  m_StartPosition.Assign(other.GetStartPosition());
  m_EndPosition.Assign(other.GetEndPosition());
  if (const CTrafficEventImpl* same = dynamic_cast<const CTrafficEventImpl*>(&other)) CopyRoute(*same);
}

// The copy belongs to the caller, who frees it with Release. It shares this event's listener cell.
tq7Api::IRouteTrafficEvent* CTrafficEventImpl::Clone() const {
  CTrafficEventImpl* copy = new CTrafficEventImpl();
  if (copy) copy->Assign(static_cast<const tq7Api::IRouteTrafficEvent&>(*this));
  return copy;
}

void CTrafficEventImpl::SetPoint(vec2i point) {
  m_Point = point;
  m_Position.Set(point.y / 100000.0, point.x / 100000.0, 0);
}

void CTrafficEventImpl::SetStretch(uint32 mapId, const tq7Api::ICoordinates& start, TLocation startLocation,
                                   const tq7Api::ICoordinates& end, TLocation endLocation) {
  m_MapId = mapId;
  m_StartPosition.Assign(start);
  m_EndPosition.Assign(end);
  m_StartLocation = startLocation;
  m_EndLocation = endLocation;
  // With an invalid end the positions and locations are still stored, but the extent keeps its
  // earlier value.
  if (!start.IsValid() || !end.IsValid()) return;
  // Sorting the two ends makes the box independent of the direction in which the stretch runs.
  SetExtentFromBox(std::fmin(start.GetLongitude(), end.GetLongitude()),
                   std::fmax(start.GetLongitude(), end.GetLongitude()),
                   std::fmax(start.GetLatitude(), end.GetLatitude()), std::fmin(start.GetLatitude(), end.GetLatitude()));
}

void CTrafficEventImpl::SetExtentFromBox(double west, double east, double north, double south) {
  // In whole map units (halves away from zero), so that the tenth of a side
  // is cut without the noise of a degree's binary form.
  const int64 w = std::llround(west * 100000), e = std::llround(east * 100000);
  const int64 n = std::llround(north * 100000), s = std::llround(south * 100000);
  // A box from 8.00000 to 8.00105 is 105 units wide: the margin is 105 / 10 = 10 units, giving
  // 7.99990 to 8.00115. Sides under 10 units get no margin.
  const int64 across = (e - w) / 10, down = (n - s) / 10;
  SetExtent(double(w - across) / 100000, double(e + across) / 100000, double(n + down) / 100000,
            double(s - down) / 100000);
}

void CTrafficEventImpl::SetExtent(double west, double east, double north, double south) {
  m_Extent[0] = west;
  m_Extent[1] = east;
  m_Extent[2] = north;
  m_Extent[3] = south;
}

void CTrafficEventImpl::SetRouteEvent(const TRouteTrafficEvent& e, int32 routeIndex) {
  m_Icon.SetId(uint32(e.iconId));
  m_Description.Assign(e.text.GetString(), int32(e.text.GetLength()));
  m_Category = int32(e.type);
  m_Code = int32(e.code);
  m_EventId = e.eventId;
  m_DetailsUrl = e.detailsUrl;
  m_Route = e.route;
  m_MapId = e.mapId;
  m_StartLocation.element = uint32(e.firstLinkId);
  // A negative tile id means none and is held as 0, the value that GetLandmark and
  // LoadLocationData test for. GetRouteEvent returns -1 for it.
  m_StartLocation.tile = e.firstTileId < 0 ? 0 : uint32(e.firstTileId);
  m_EndLocation.element = uint32(e.lastLinkId);
  m_EndLocation.tile = e.lastTileId < 0 ? 0 : uint32(e.lastTileId);
  m_FirstIndex = e.firstIndex;
  m_Middle = e.position;
  // The route index is kept in the event alone; GetRouteEvent gives back just the other two
  // values.
  SetRouteValues(routeIndex, e.positionIndex, e.heading);
  SetDegrees(m_StartPosition, e.start);
  SetDegrees(m_EndPosition, e.end);
  m_Position.Set(e.latitude, e.longitude, e.altitude);
  m_Point = vec2i(int32(std::llround(e.longitude * 100000)), int32(std::llround(e.latitude * 100000)));
  m_Length = e.length;
  m_Delay = e.delay;
  m_DistanceToDestination = int32(e.distanceToEnd);
  // The walk's box is left, top, right, bottom in map order (top the
  // southern edge).
  SetExtent(e.box[0], e.box[2], e.box[3], e.box[1]);
  m_Area = e.area;
  m_SpeedClass = e.speedClass;
  m_Level = e.level;
}

TRouteTrafficEvent CTrafficEventImpl::GetRouteEvent() const {
  TRouteTrafficEvent e;
  e.iconId = int32(m_Icon.GetId());
  e.text = m_Description.Wide();
  e.type = uint32(m_Category);
  e.code = uint32(m_Code);
  e.eventId = m_EventId;
  e.detailsUrl = m_DetailsUrl;
  e.route = m_Route;
  e.mapId = m_MapId;
  e.firstLinkId = int32(m_StartLocation.element);
  e.firstTileId = m_StartLocation.tile ? int32(m_StartLocation.tile) : -1;
  e.lastLinkId = int32(m_EndLocation.element);
  e.lastTileId = m_EndLocation.tile ? int32(m_EndLocation.tile) : -1;
  e.firstIndex = m_FirstIndex;
  e.position = m_Middle;
  e.positionIndex = m_RouteValues[1];
  e.heading = m_RouteValues[2];
  // An end without a valid position goes out as (-1, -1), which SetRouteEvent reads back as
  // invalid.
  e.start = Units(m_StartPosition);
  e.end = Units(m_EndPosition);
  // An invalid position leaves the three fields at their initial values.
  if (m_Position.IsValid()) {
    e.latitude = m_Position.GetLatitude();
    e.longitude = m_Position.GetLongitude();
    e.altitude = m_Position.GetAltitude();
  }
  e.length = m_Length;
  e.delay = m_Delay;
  e.distanceToEnd = uint32(m_DistanceToDestination);
  // The extent is kept as west, east, north, south; the box wants west, south, east, north.
  e.box[0] = m_Extent[0];
  e.box[1] = m_Extent[3];
  e.box[2] = m_Extent[1];
  e.box[3] = m_Extent[2];
  e.area = m_Area;
  e.speedClass = m_SpeedClass;
  e.level = m_Level;
  return e;
}

bool CTrafficEventImpl::SameAs(const CTrafficEventImpl& o) const {
  const int32 n = m_Description.GetLength();
  // Only the low byte of the category counts, so 100 and 356 (256 + 100) compare equal. The texts
  // come last, once their lengths are known to match, and empty ones are not read.
  return m_Code == o.m_Code && uint8(m_Category) == uint8(o.m_Category) && m_EventId == o.m_EventId &&
         m_DistanceToDestination == o.m_DistanceToDestination && m_Length == o.m_Length && m_Delay == o.m_Delay &&
         n == o.m_Description.GetLength() &&
         (n == 0 || std::memcmp(m_Description.GetBuffer(), o.m_Description.GetBuffer(), size_t(n) * sizeof(wchar)) == 0);
}

int CTrafficEventImpl::GetStartLandmark(tq7Api::ILandmark*& out) const { return GetLandmark(false, out); }
int CTrafficEventImpl::GetEndLandmark(tq7Api::ILandmark*& out) const { return GetLandmark(true, out); }

int CTrafficEventImpl::GetLandmark(bool end, tq7Api::ILandmark*& out) const {
  const TLocation& location = end ? m_EndLocation : m_StartLocation;
  // Without a map or a tile there is nothing to look up, so this is answered before the installed
  // reader is asked.
  if (m_MapId == 0 || location.tile == 0) return -15;
  return g_locations ? g_locations->GetLandmark(*this, end, out) : -1;
}

int CTrafficEventImpl::LoadLocationData(tq7Api::IProgressListener* listener) {
  if (m_MapId == 0 || m_StartLocation.tile == 0 || m_EndLocation.tile == 0 || !m_LoadListener || !listener) return -15;
  // A listener in the cell means a load is running, perhaps started through another copy.
  if (*m_LoadListener) return -10;
  *m_LoadListener = listener;
  // The listener is in the cell before the start, since the load reports through the cell. After a
  // failed start it is taken out again, or later attempts would be refused with -10.
  const int32 result =
      g_locations ? g_locations->StartLoad(m_MapId, m_StartLocation.tile, m_EndLocation.tile, m_LoadListener) : -1;
  if (result != 0) *m_LoadListener = nullptr;
  return result;
}

// Detaches the listener and reports -3 to it; the cell is the only link to the load that is
// touched here. The cell is emptied before the call, so a listener may start a new load from
// inside NotifyComplete, and no member is used afterwards.
void CTrafficEventImpl::CancelLoadLocationData() {
  if (!m_LoadListener || !*m_LoadListener) return;
  tq7Api::IProgressListener* listener = *m_LoadListener;
  *m_LoadListener = nullptr;
  listener->NotifyComplete(-3, nullptr);
}

}  // namespace tq7ApiImpl
