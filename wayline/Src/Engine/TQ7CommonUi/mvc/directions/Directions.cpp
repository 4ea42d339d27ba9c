#include "Engine/TQ7CommonUi/mvc/directions/Directions.h"

#include <cmath>
#include <cstdio>

#include "Engine/JSR293/Landmarks/LandmarkStore.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiLandmarkStore.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Platform/DString.h"
#include "Platform/Logger.h"

namespace mvc {
namespace {

DirectionsServices* g_services = nullptr;
DirectionsController* g_open = nullptr;

bool SamePlace(double lat1, double lon1, double lat2, double lon2) {
  return std::fabs(lat1 - lat2) <= 1e-6 && std::fabs(lon1 - lon2) <= 1e-6;
}

std::u16string Units(const tq7Api::IString& s) { return std::u16string(s.GetBuffer(), size_t(s.GetLength())); }

}  // namespace

void DirectionsController::setServices(DirectionsServices* services) { g_services = services; }
bool DirectionsController::isOpen() { return g_open != nullptr; }
DirectionsController* DirectionsController::instance() { return g_open; }

DirectionsController::DirectionsController(tq7Api::ITQ7CommonUiNavigation* navigation) : m_navigation(navigation) {}
DirectionsController::~DirectionsController() {}

DirectionsController* DirectionsController::open(const tq7Api::ILandmark* place,
                                                 tq7Api::ITQ7CommonUiNavigation* navigation) {
  if (g_open) return g_open;
  g_open = new DirectionsController(navigation);
  g_open->m_start.current = true;
  if (place) {
    g_open->m_destination.place.reset(new CJSRLandmark());
    g_open->m_destination.place->CopyFrom(*place);
  }
  g_open->m_focused = kDestinationField;
  return g_open;
}

void DirectionsController::close() {
  delete g_open;
  g_open = nullptr;
}

int32 DirectionsController::setLocation(const tq7Api::ILandmark* place) {
  if (!g_open || !place) return 0;
  Field& f = g_open->field(g_open->m_focused);
  f.current = false;
  f.place.reset(new CJSRLandmark());
  f.place->CopyFrom(*place);
  const int32 other = g_open->m_focused == kStartField ? kDestinationField : kStartField;
  const Field& o = g_open->field(other);
  if (!o.current && !o.place) g_open->m_focused = other;
  return 1;
}

bool DirectionsController::setSingleDestination(tq7Api::ITQ7CommonUiNavigation& navigation,
                                                const tq7Api::ILandmark& place, bool car, bool via) {
  if (via) {
    auto* control = dynamic_cast<tq7Api::CTQ7CommonUiNavigation*>(&navigation);
    if (!control || control->GetWaypointCount() == 0) return false;
    return control->GetWaypointsManager().InsertWaypoint(place, -1);
  }
  tq7ApiImpl::CLandmarkListImpl list;
  tq7Api::ILandmark* l = list.AddNew();
  if (!l) return false;
  l->CopyFrom(place);
  return navigation.SetRouteWaypoints(&list, car) == 1;
}

const tq7Api::ILandmark* DirectionsController::getPlace(int32 f) const { return field(f).place.get(); }
bool DirectionsController::isCurrentLocation(int32 f) const { return field(f).current; }

std::u16string DirectionsController::getFieldText(int32 f) const {
  const Field& x = field(f);
  if (x.current) return g_services ? g_services->GetUiString(107) : std::u16string();
  return x.place ? Units(x.place->GetName()) : std::u16string();
}

void DirectionsController::setFocusedField(int32 f) {
  if (f == kStartField || f == kDestinationField) m_focused = f;
}

void DirectionsController::setCurrentLocation(int32 f) {
  field(f).place.reset();
  field(f).current = true;
}

void DirectionsController::switchFields() {
  std::swap(m_start.current, m_destination.current);
  std::swap(m_start.place, m_destination.place);
}

bool DirectionsController::usable(int32 f, double& lat, double& lon) const {
  const Field& x = field(f);
  if (x.current) return g_services && g_services->GetCurrentPosition(lat, lon);
  if (!x.place) return false;
  const tq7Api::ICoordinates& c = x.place->GetQualifiedCoordinates().GetCoordinates();
  lat = c.GetLatitude();
  lon = c.GetLongitude();
  return lat >= -90 && lat <= 90 && lon >= -180 && lon <= 180;
}

bool DirectionsController::isRouteEnabled() const {
  double a = 0, b = 0, c = 0, d = 0;
  if (!usable(kStartField, a, b) || !usable(kDestinationField, c, d)) return false;
  return !SamePlace(a, b, c, d);
}

bool DirectionsController::makeCurrentPositionLandmark(CJSRLandmark& out) const {
  double lat = 0, lon = 0;
  if (!g_services || !g_services->GetCurrentPosition(lat, lon)) return false;
  out.GetQualifiedCoordinates().GetCoordinates().Set(lat, lon, 0);
  const std::string ns = tq7PAString(g_services->GetUiString(lat >= 0 ? 280 : 281).c_str()).GetString();
  const std::string ew = tq7PAString(g_services->GetUiString(lon >= 0 ? 282 : 283).c_str()).GetString();
  char name[160];
  std::snprintf(name, sizeof name, "%.6f %s, %.6f %s", std::fabs(lat), ns.c_str(), std::fabs(lon), ew.c_str());
  out.SetName(tq7ApiImpl::TStringImpl(name));
  out.SetIconId(out.GetAddressInfo().GetField(5).GetLength() == 0 ? 22064 : 6008);
  return true;
}

bool DirectionsController::startRoute() {
  if (!isRouteEnabled() || !m_navigation) {
    if (g_services) g_services->ShowMessage(g_services->GetUiString(kRouteFailedText));
    return false;
  }
  const bool car = !m_walking;
  if (m_start.current) {
    if (!m_destination.place) return false;
    if (!setSingleDestination(*m_navigation, *m_destination.place, car, false)) return false;
  } else {
    tq7ApiImpl::CLandmarkListImpl trip;
    CJSRLandmark here;
    const tq7Api::ILandmark* from = m_start.place.get();
    const tq7Api::ILandmark* to = m_destination.place.get();
    if (m_destination.current) {
      if (!makeCurrentPositionLandmark(here)) return false;
      to = &here;
    }
    if (!from || !to) return false;
    for (const tq7Api::ILandmark* p : {from, to})
      if (tq7Api::ILandmark* l = trip.AddNew()) l->CopyFrom(*p);
    if (m_navigation->SetRouteWaypoints(&trip, car) != 1) return false;
  }
  m_navigation->StartRouting(false, true);
  return true;
}

}  // namespace mvc

namespace mvc {
const tq7Api::ILandmark* FirstStoredLandmark(tq7Api::ITQ7CommonUiLandmarkStore* store) {
  return store && store->GetLandmarkCount() > 0 ? store->GetLandmarkAt(0) : nullptr;
}
}  // namespace mvc
