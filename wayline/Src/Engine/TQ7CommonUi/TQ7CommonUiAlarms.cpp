/*
 * Connects one alarm service to the common UI's display. Initialize finds the store, produces the
 * landmark buffer and then the service, and registers the object as listener; Release undoes this.
 * Each alarm callback first tests its bit in m_flags, and proximity alarms then pass through
 * ShownAlarm, the shared buffer and Show to the owner. m_lastShown links successive alarms, so
 * that the owner learns whether the alarm changed. The source and setting methods need the service
 * and return an error value without it.
 */
#include "Engine/TQ7CommonUi/TQ7CommonUiAlarms.h"

#include <LandmarkApi.h>
#include <LandmarkSelectionApi.h>
#include <MarkerApi.h>
#include <MarkerOverlayApi.h>
#include <OnlineOverlaysApi.h>
#include <ServicesManager.h>
#include <TQ7CommonUiSettings.h>

#include <cmath>

#include "Platform/Logger.h"
#include "Platform/System.h"

namespace tq7Api {

// Initialize gives these to the service in metres per second: 250 km/h, about 69.4, as the maximum
// speed and 1 km/h, about 0.28, as the minimum.
const double UiAlarms::kFirstSpeed = 250.0 / 3.6;
const double UiAlarms::kSecondSpeed = 1.0 / 3.6;
const double UiAlarms::kAlarmDistance = 400.0;

namespace {

bool NameIs(const IString& name, const char16_t* wanted) {
  const char16_t* b = name.GetBuffer();
  int i = 0;
  for (; b && i < name.GetLength() && wanted[i]; ++i)
    if (b[i] != wanted[i]) return false;
  // Both strings must end together, so a mere beginning of the wanted name doesn't match. The
  // comparison is case-sensitive, and a null buffer matches nothing.
  return b && i == name.GetLength() && wanted[i] == 0;
}

// The alarm shown of a nearest-first list: the first, or the second when
// the first lies 0 m away; -1 for an empty list. Its whole metres go to
// distance (0 for none).
template <class List>
int ShownAlarm(List& alarms, int32& distance) {
  distance = 0;
  const int count = alarms.GetCount();
  if (count < 1) return -1;
  // Fractions are dropped before the test for 0: distances of 0.6 and 35.9 give index 1 and 35 m.
  // A single alarm at 0.6 gives index 0 and 0 m, which Show hides.
  distance = int32(std::trunc(alarms.GetDistance(0)));
  if (count < 2 || distance != 0) return 0;
  distance = int32(std::trunc(alarms.GetDistance(1)));
  return 1;
}

}  // namespace

// The result of Initialize isn't returned from here; IsInitialized tells whether it worked.
UiAlarms::UiAlarms(IUiAlarmsOwner* owner, int32 type, uint8 flags) : m_type(type), m_owner(owner), m_flags(flags) {
  TQ7_ASSERT_TEXT(type >= 0 && type < eTypeCount, "nPriority >= 0 && nPriority < eUATCount");
  Initialize();
}

UiAlarms::~UiAlarms() { Release(); }

// The store the common UI's favourites live in: the common UI names it
// "Favourites"; "Favorites" is taken too.
int32 UiAlarms::FindFavourites() const {
  ILandmarkStoreManager* stores = m_manager ? m_manager->GetLandmarkStoreManager() : nullptr;
  if (!stores) return -1;
  ILandmarkStoreEnumerator& all = stores->GetStoreEnumerator(-1);
  const int32 count = all.GetStoreCount();
  for (int32 i = 0; i < count; ++i) {
    const int32 id = all.GetStoreIdAt(i);
    if (id < 0) continue;
    ILandmarkStore* store = stores->OpenLandmarkStore(id);
    if (!store) continue;
    // The name is compared while the store is open, and the store is released before either
    // outcome, so no path leaves it open.
    const bool match = NameIs(store->GetName(), u"Favourites") || NameIs(store->GetName(), u"Favorites");
    stores->ReleaseLandmarkStore(store);
    if (match) return id;
  }
  return -1;
}

bool UiAlarms::Initialize() {
  // A repeated call changes nothing while the service exists; after a failure or Release the whole
  // setup can be tried again.
  if (m_service) return true;
  m_manager = IServicesManager::ServicesManager(false);
  if (!m_manager) return false;
  if (m_type == eFavourites) m_storeId = FindFavourites();
  if (m_type == eMapPois) {
    ILandmarkStoreManager* stores = m_manager->GetLandmarkStoreManager();
    m_storeId = stores ? stores->GetMapPoiStoreId() : -1;
  }
  if (m_flags & kProximity) {
    // Proximity alarms need a store unless they watch markers, and the speed kind can't have them
    // at all. Without the flag a missing store is accepted and m_storeId stays -1.
    if ((m_type != eMarkers && m_storeId < 0) || m_type == eSpeed) {
      m_manager = nullptr;
      return false;
    }
  }
  if (!m_buffer) {
    if (m_manager->Produce(m_buffer) != 0 || !m_buffer) {
      m_buffer = nullptr;
      m_manager = nullptr;
      return false;
    }
    m_buffer->Clear();
  }
  if (m_manager->Produce(m_service) != 0 || !m_service) {
    m_service = nullptr;
    // The buffer was produced before the service, so it has to be given back when the service
    // fails.
    m_manager->Release(m_buffer);
    m_buffer = nullptr;
    m_manager = nullptr;
    return false;
  }
  m_service->SetListener(this);
  m_enabled = true;
  m_service->SetMaxSpeed(kFirstSpeed);
  m_service->SetMinSpeed(kSecondSpeed);
  m_service->SetAlarmDistance(kAlarmDistance);
  return true;
}

void UiAlarms::Release() {
  if (m_service) {
    // The source and the listener are taken off while the service still exists; after its release
    // neither could be reached.
    RemoveSource();
    m_service->SetListener(nullptr);
    if (m_manager) m_manager->Release(m_service);
    m_service = nullptr;
  }
  if (m_buffer) {
    if (m_manager)
      m_manager->Release(m_buffer);
    else
      m_buffer->Release();
    m_buffer = nullptr;
  }
  m_enabled = false;
}

int32 UiAlarms::RemoveSource() {
  if (!m_service) return -1;
  if (m_type == eMarkers) return m_service->GetMarkerOverlays().RemoveOverlayById(kMarkerOverlay) == 0 ? 0 : -11;
  return m_service->GetLandmarkStoresSelection().RemoveStore(m_storeId);
}

int32 UiAlarms::AddCategory(int32 category) {
  if (!m_service) return -1;
  ILandmarkStoresSelection& selection = m_service->GetLandmarkStoresSelection();
  // A category already selected is reported as -5 and not added twice. Markers have no store, so
  // they skip this test and pass -1 as the store.
  if (m_type != eMarkers && selection.IsCategorySelected(m_storeId, category) == 1) return -5;
  return selection.AddCategory(m_type == eMarkers ? -1 : m_storeId, category);
}

int32 UiAlarms::AddWholeSource() {
  if (!m_service) return -1;
  if (m_type != eMarkers) return m_service->GetLandmarkStoresSelection().AddStore(m_storeId);
  // Every online overlay of the services manager's list with the markers'
  // overlay id.
  IOnlineMarkerOverlays* overlays = m_manager ? m_manager->GetOnlineMarkerOverlays() : nullptr;
  // One overlay taken is enough for success, but the loop goes on to add every match. With no
  // match, or no overlay list, the result is -11.
  bool added = false;
  for (int i = 0; overlays && i < overlays->GetOverlayCount(); ++i) {
    IMarkerOverlayInfo* info = overlays->GetOverlayInfo(i);
    if (info && info->GetId() == kMarkerOverlay && m_service->GetMarkerOverlays().AddOnlineOverlay(info) == 0)
      added = true;
  }
  return added ? 0 : -11;
}

bool UiAlarms::SetEnabled(bool on) {
  if (!m_service) return false;
  // Only the listener is switched; the sources and limits stay in the service for the next
  // enabling. The result is the new state, so false means either switched off or no service.
  m_service->SetListener(on ? this : nullptr);
  m_enabled = on;
  return m_enabled;
}

double UiAlarms::SetAlarmDistance(double metres) {
  if (!m_service) return -1.0;
  m_service->SetAlarmDistance(metres);
  // Read back from the service, so the caller sees the value in force and not merely the one asked
  // for.
  return m_service->GetAlarmDistance();
}

double UiAlarms::SetFirstSpeed(double metresPerSecond) {
  if (!m_service) return -1.0;
  m_service->SetMaxSpeed(metresPerSecond);
  // The new limit is also displayed at once, as a speed alarm whatever this object's own type.
  // SetSecondSpeed does the same with 0 for changed and last.
  if (m_owner) m_owner->DisplayAlarm(eSpeed, nullptr, 1, 1, float(metresPerSecond), 1);
  return m_service->GetMaxSpeed();
}

double UiAlarms::SetSecondSpeed(double metresPerSecond) {
  if (!m_service) return -1.0;
  m_service->SetMinSpeed(metresPerSecond);
  if (m_owner) m_owner->DisplayAlarm(eSpeed, nullptr, 1, 0, float(metresPerSecond), 0);
  return m_service->GetMinSpeed();
}

void UiAlarms::SetSpeedValue(double kmh, int32 which) {
  if (m_service) m_service->SetSpeedTolerance(kmh, which);
}

void UiAlarms::Hide() {
  // m_lastShown isn't touched here; a caller that wants the next alarm told as changed resets it
  // to -1 itself.
  if (m_owner) m_owner->DisplayAlarm(m_type, nullptr, 0, 0, 0.0f, 0);
}

void UiAlarms::OnGeographicAreaAlarm(IList<IGeographicArea>&, const IPosition&) {}

void UiAlarms::OnPositionStatusChanged(bool hasFix) {
  if (!(m_flags & kProximity)) return;
  // -1 means nothing is on display, so repeated loss of the position hides the alarm only once.
  if (!hasFix && m_lastShown != -1) {
    Hide();
    m_lastShown = -1;
  }
}

void UiAlarms::Notice(uint8 bit, int32 alarmFlag) {
  if (!(m_flags & bit)) return;
  // A negative alarmFlag leaves the owner's flag alone, so OnGuidanceNotice1 and OnGuidanceNotice2
  // only refresh the night colours.
  if (alarmFlag >= 0 && m_owner) m_owner->SetAlarmFlag(alarmFlag);
  ITQ7CommonUiSettings* settings = m_owner ? m_owner->GetUiSettings() : nullptr;
  int night = 0;
  // Written again so that its change handler runs.
  if (settings && settings->GetInt(kNightColors, night) && night == 2) settings->SetInt(kNightColors, 2);
}

void UiAlarms::OnUTurnWaitingStarted() { Notice(kNotice1, 1); }
void UiAlarms::OnUTurnWaitingEnded() { Notice(kNotice2, 0); }
void UiAlarms::OnGuidanceNotice1() { Notice(kNotice3, -1); }
void UiAlarms::OnGuidanceNotice2() { Notice(kNotice4, -1); }

void UiAlarms::OnLandmarkAlarms(ILandmarkAlarms& alarms) {
  if (!(m_flags & kProximity) || !m_buffer) return;
  if (!m_owner || !m_owner->IsGuidingOrSimulating(0)) {
    Hide();
    return;
  }
  int32 distance = 0;
  const int index = ShownAlarm(alarms, distance);
  // The landmark must be in the buffer before Show, which displays the buffer and takes its id as
  // the alarm's identity. An empty list leaves the distance 0, so Show hides.
  if (index >= 0) alarms.GetLandmark(*m_buffer, index);
  Show(m_buffer->GetId(), distance);
}

// The callers have already checked that m_owner isn't null. Landmark 12 at 350 m and then at 340 m
// is told as changed first and unchanged after that; once it drops below 1 m it is hidden and
// forgotten, so its return counts as changed again.
void UiAlarms::Show(int32 shown, int32 distance) {
  const int32 changed = shown != m_lastShown ? 1 : 0;
  m_lastShown = shown;
  if (distance >= 1) {
    m_owner->DisplayAlarm(m_type, m_buffer, 1, changed, float(distance), 0);
  } else {
    Hide();
    m_lastShown = -1;
  }
}

void UiAlarms::OnMarkerAlarms(IAlarmList<IMarkerWrapper>& alarms) {
  if (!(m_flags & kProximity) || !m_buffer) return;
  // Unlike landmark alarms, marker alarms don't need guidance: a usable position in the foreground
  // is enough.
  const bool considered = m_owner && (m_owner->HasUsablePositionInForeground() || m_owner->IsGuidingOrSimulating(1));
  if (!considered) {
    Hide();
    m_lastShown = -1;
    return;
  }
  int32 distance = 0;
  const int index = ShownAlarm(alarms, distance);
  if (index >= 0) {
    IMarkerWrapper* wrapper = alarms.GetAt(index);
    IMarker* marker = wrapper ? wrapper->GetMarker() : nullptr;
    // Without a marker there is nothing to put in the buffer, so the alarm on display stays as it
    // is.
    if (!marker) return;
    if (marker->GetName().GetBuffer()) m_buffer->SetName(marker->GetName());
    const ICoordinates& at = marker->GetCoordinates();
    ICoordinates* place = nullptr;
    if (m_manager && m_manager->Produce(place) == 0 && place) {
      place->Set(at.GetLatitude(), at.GetLongitude(), 0.0);
      // Latitude and longitude are written straight into the buffer's own coordinates, whose
      // altitude isn't touched. The produced object is only a carrier and goes back to the
      // manager.
      ICoordinates& kept = m_buffer->GetQualifiedCoordinates().GetCoordinates();
      kept.SetLatitude(place->GetLatitude());
      kept.SetLongitude(place->GetLongitude());
      m_manager->Release(place);
    }
  }
  // The number of alarms takes the place of an id here, so a marker alarm is told as changed when
  // that number differs from the last one.
  Show(alarms.GetCount(), distance);
}

void UiAlarms::OnSpeedBelowMinimum(double speed) {
  // Sent with 0 for changed and last, where OnSpeedAboveMaximum sends 1 for both; these pairs let
  // the owner tell the two reports apart.
  if ((m_flags & kFirstSpeedReport) && m_owner) m_owner->DisplayAlarm(m_type, nullptr, 1, 0, float(speed), 0);
}

void UiAlarms::OnSpeedAboveMaximum(double speed) {
  if ((m_flags & kSecondSpeedReport) && m_owner) m_owner->DisplayAlarm(m_type, nullptr, 1, 1, float(speed), 1);
}

void UiAlarms::OnSpeedNormal() {
  // Visible 0 takes the speed alarm down. This has its own flag bit, so an object can report
  // speeds without reporting their end.
  if ((m_flags & kSpeedEnd) && m_owner) m_owner->DisplayAlarm(m_type, nullptr, 0, 0, 250.0f, 0);
}

}  // namespace tq7Api
