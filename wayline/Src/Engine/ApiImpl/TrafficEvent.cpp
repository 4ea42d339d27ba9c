/*
 * Copies traffic events at two depths, computes the box around an affected stretch and turns the
 * stretch's ends into landmarks. SetStretch supplies the map id and tiles that the landmark and
 * load calls need. When a landmark call finds its map data absent, LoadLocationData fetches it,
 * and the caller asks again afterwards. The listener cell ties an event, its route copies and the
 * load together: a load started or cancelled through one holder counts for all of them.
 */
#include "Engine/ApiImpl/TrafficEvent.h"

#include <cmath>
#include <new>

#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/MapOverlay/Traffic/TrafficDetailsDownloader.h"

namespace tq7ApiImpl {

CTrafficEventImpl::CTrafficEventImpl() : m_Icon(kDefaultIcon) { Clear(); }

CTrafficEventImpl::CTrafficEventImpl(const CTrafficEventImpl& other)
    : tq7Api::ITrafficEvent(), tq7Alloc(), m_Icon(kDefaultIcon) {
  // The cell made here is replaced at once by the other event's, so the copy joins its load.
  Clear();
  AssignRoute(other);
}

CTrafficEventImpl& CTrafficEventImpl::operator=(const CTrafficEventImpl& other) {
  if (this != &other) AssignRoute(other);
  return *this;
}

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
  // Emptying a shared cell would silence a load that copies still wait for, so this event takes a
  // new cell instead. Without memory it has no cell, and LoadLocationData then returns -15.
  if (m_LoadListener && m_LoadListener.use_count() == 1) {
    *m_LoadListener = nullptr;
  } else {
    try {
      m_LoadListener = std::make_shared<tq7Api::IProgressListener*>(nullptr);
    } catch (const std::bad_alloc&) {
      m_LoadListener.reset();
    }
  }
}

// The stretch, map id, route values, distance and listener cell of this event stay as they were;
// AssignRoute copies those too.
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
  // The code and the further value have no getter: only an event of this
  // class gives them.
  if (const CTrafficEventImpl* same = dynamic_cast<const CTrafficEventImpl*>(&other)) {
    m_Code = same->m_Code;
    m_Extra = same->m_Extra;
  }
}

void CTrafficEventImpl::AssignRoute(const CTrafficEventImpl& other) {
  if (&other == this) return;
  Assign(other);
  m_DistanceToDestination = other.GetDistanceToDestination();
  m_StartPosition.Assign(other.GetStartPosition());
  m_EndPosition.Assign(other.GetEndPosition());
  for (int i = 0; i < 3; ++i) m_RouteValues[i] = other.m_RouteValues[i];
  m_StartLocation = other.m_StartLocation;
  m_EndLocation = other.m_EndLocation;
  m_MapId = other.m_MapId;
  m_LoadListener = other.m_LoadListener;
}

// The copy shares this event's listener cell; the caller owns it and ends it with Release.
tq7Api::ITrafficEvent* CTrafficEventImpl::Clone() const {
  CTrafficEventImpl* copy = new CTrafficEventImpl();
  if (copy) copy->AssignRoute(*this);
  return copy;
}

void CTrafficEventImpl::SetStretch(uint32 mapId, const tq7Api::ICoordinates& start, TLocation startLocation,
                                   const tq7Api::ICoordinates& end, TLocation endLocation) {
  m_MapId = mapId;
  m_StartPosition.Assign(start);
  m_EndPosition.Assign(end);
  m_StartLocation = startLocation;
  m_EndLocation = endLocation;
  // The ends are stored even when invalid, but the extent then keeps its former value.
  if (!start.IsValid() || !end.IsValid()) return;
  SetExtentFromBox(std::fmin(start.GetLongitude(), end.GetLongitude()),
                   std::fmax(start.GetLongitude(), end.GetLongitude()),
                   std::fmax(start.GetLatitude(), end.GetLatitude()), std::fmin(start.GetLatitude(), end.GetLatitude()));
}

void CTrafficEventImpl::SetExtentFromBox(double west, double east, double north, double south) {
  // In whole map units (halves away from zero), so that the tenth of a side
  // is cut without the noise of a degree's binary form.
  const int64 w = std::llround(west * 100000), e = std::llround(east * 100000);
  const int64 n = std::llround(north * 100000), s = std::llround(south * 100000);
  // From west 10.0 to east 10.5 is 50000 units, so the margin is 5000 and the box runs from 9.95
  // to 10.55. A side shorter than 10 units gets no margin.
  const int64 across = (e - w) / 10, down = (n - s) / 10;
  m_Extent[0] = double(w - across) / 100000;
  m_Extent[1] = double(e + across) / 100000;
  m_Extent[2] = double(n + down) / 100000;
  m_Extent[3] = double(s - down) / 100000;
}

int CTrafficEventImpl::GetStartLandmark(tq7Api::ILandmark*& out) const { return GetLandmark(false, out); }
int CTrafficEventImpl::GetEndLandmark(tq7Api::ILandmark*& out) const { return GetLandmark(true, out); }

int CTrafficEventImpl::GetLandmark(bool end, tq7Api::ILandmark*& out) const {
  const TLocation& location = end ? m_EndLocation : m_StartLocation;
  if (m_MapId == 0 || location.tile == 0) return -15;
  CJSRLandmark* landmark = new CJSRLandmark();
  if (!landmark) return -14;
  bool needsDownload = false;
  if (!CTrafficDetailsDownloader::GetLocationDetails(m_MapId, location.element, location.tile, *landmark,
                                                     needsDownload)) {
    delete landmark;
    return -1;
  }
  // This 0 looks like success, so a caller should set out to null beforehand and test it
  // afterwards.
  if (needsDownload) {
    delete landmark;
    return 0;
  }
  // Set after the details are read, so that the event's own position and text are the ones that
  // stand.
  const TCoordinates& at = end ? m_EndPosition : m_StartPosition;
  landmark->SetPosition(at.GetLatitude(), at.GetLongitude());
  landmark->SetDescription(m_Description);
  // The place of a traffic event: its category is the event's icon.
  landmark->category = int32(m_Icon.GetId());
  out = landmark;
  return 0;
}

int CTrafficEventImpl::LoadLocationData(tq7Api::IProgressListener* listener) {
  if (m_MapId == 0 || m_StartLocation.tile == 0 || m_EndLocation.tile == 0 || !m_LoadListener || !listener) return -15;
  // The running load may have been started through a copy, as the cell is shared.
  if (*m_LoadListener) return -10;
  *m_LoadListener = listener;
  // The listener is already in the cell at this point, so the load can report to it from its very
  // start.
  const int32 result =
      CTrafficDetailsDownloader::StartDownload(m_MapId, m_StartLocation.tile, m_EndLocation.tile, m_LoadListener);
  // Without this, a failed start would make each later call return -10.
  if (result != 0) *m_LoadListener = nullptr;
  return result;
}

void CTrafficEventImpl::CancelLoadLocationData() {
  if (!m_LoadListener || !*m_LoadListener) return;
  // The cell is emptied before the listener is called, so a listener that starts a new load from
  // NotifyComplete isn't turned away with -10.
  tq7Api::IProgressListener* listener = *m_LoadListener;
  *m_LoadListener = nullptr;
  listener->NotifyComplete(-3, nullptr);
}

}  // namespace tq7ApiImpl
