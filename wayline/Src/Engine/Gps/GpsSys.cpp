/*
 * Polls the position source once per engine frame and shapes its answer into the single record
 * m_location, which goes to the navigation system through GpsDataUpdated. SensorDataUpdate drives
 * this: ConvertLocation fills the record, WriteGPSPosToFile logs it, and WGS84ToChinaCoordinates
 * shifts it when the current map asks for that. Compass callbacks only store their values, and the
 * next frame merges them. While the navigation service simulates, its record replaces the polled
 * one. SetSensorFeed keeps the on/off flags that decide which sensors a frame reads.
 */
#include "Engine/Gps/GpsSys.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "Engine/Gps/NationalDatum.h"
#include "Engine/JSR293/JSRServer.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/Navigation/FixValidity.h"
#include "Engine/Navigation/GPSLogGenerator.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Platform/Files/FileUtils.h"
#include "Platform/Logger.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/Imaging/Vector.h"
#include "Platform/System.h"

namespace {

const int64 kGpsEpochMs = int64(315964800) * 1000;  // 1980-01-06 in Unix time
const int64 kWeekMs = int64(7) * 86400 * 1000;

// Negative values, zero and NaN all fail the test and give 0. The range ends near 1165 degrees
// (4294967295 / 3686400), so an unset coordinate of 2147483647 saturates instead of overflowing
// the cast. For example, 105 degrees becomes 387072000.
uint32 DatumUnits(double degrees) {
  if (!(degrees > 0)) return 0;
  double u = std::round(degrees * kDatumUnitsPerDegree);
  return u >= 4294967295.0 ? 0xFFFFFFFFu : uint32(u);
}

}  // namespace

CSensorSys::CSensorSys() {}

CSensorSys::~CSensorSys() {
  // Unregisters so that the service does not call into a destroyed object; the service itself is
  // not deleted here.
  if (m_pCompassService) m_pCompassService->RemoveListener(this);
  delete m_pTrackLog;
  // The datum block comes from malloc in IniCasm, hence free and not delete. A state word of 0 is
  // a null pointer, which free ignores.
  std::free(reinterpret_cast<void*>(m_datumState));
}

// A repeated call does not register with the compass service twice, because the pointer is kept
// after the first success. A track log that is already open is replaced when the marker file is
// found again.
bool CSensorSys::Init(CSceneMgr* scene) {
  m_pScene = scene;
  if (!m_pCompassService && (m_pCompassService = tq7ApiImpl::CCompassServiceImpl::Instance()))
    m_pCompassService->AddListener(this);
  tq7PWString marker;
  tq7PSystem::GetAppResBasePath(marker, tq7PSystem::ertRootA, false);
  marker.Append(u"TrackGPS.txt");
  // A size of all ones stands for a missing marker; an empty marker file still switches the log
  // on.
  if (tq7PFiles::GetFileSize(marker.GetString()) != ~uint64(0)) {
    delete m_pTrackLog;
    tq7PWString name;
    GPSLogGenerator::MakeLogFileName(name, u"GpsLog_");
    m_pTrackLog = new GPSLogGenerator(name, kTrackLogThreshold);
    if (m_pTrackLog->Init()) {
      m_pTrackLog->AddSentence("TARSEL GPS TRACK");
    } else {
      // A null m_pTrackLog is what turns logging off in WriteGPSPosToFile, so a log that failed to
      // open must not stay behind.
      delete m_pTrackLog;
      m_pTrackLog = nullptr;
    }
  }
  return true;
}

void CSensorSys::SensorDataUpdate() {
  CNavigationService* service = m_pScene ? m_pScene->GetNavigationService() : nullptr;
  if (!service || !service->IsSimulating()) {
    if (!m_pPositionSource) {
      if (m_pScene) m_pScene->GetNavigationSys().HideNavigationArrow();
      // The scene is refreshed only in the first frame after the source has gone, since the flag
      // is cleared right below; the arrow is hidden in every such frame.
      if (m_bWasActive) {
        CJSRServer* server = m_pScene ? m_pScene->GetJSRServer() : nullptr;
        if (!server) server = CStaticData::GetJSRServer();
        if (server) server->UpdateScene();
        TQ7_LOG(TQ7_LOG_ERROR, "CSensorSys::SetSensorFeed CStaticData::GetJSRServer()->UpdateScene();");
      }
      m_bWasActive = 0;
      return;
    }
    m_bWasActive = 1;
    if (m_feeds[eSensorPosition]) {
      const tq7Api::IPosition* newest = m_pPositionSource->GetPosition();
      if (newest) {
        ConvertLocation(m_location, *newest);
      } else {
        // Back to the defaults, where fixValid is 0, so that guidance is not fed the previous fix
        // as if it were new.
        m_location = TQ7::TAdvancedLocation();
      }
      // No source of the system predicts ahead of its fixes.
      if (m_pScene) m_pScene->GetNavigationSys().SetEngineLocationSource(0);
      // Logged before the datum shift, so the track file holds the coordinates as the source gave
      // them.
      WriteGPSPosToFile(m_location);
      if (m_pScene && m_pScene->GetCurrentMap() && m_pScene->GetCurrentMap()->GetCoordinateSystem() == 2)
        WGS84ToChinaCoordinates(m_location);
    } else {
      m_location = TQ7::TAdvancedLocation();
      if (m_pScene) m_pScene->GetNavigationSys().ResetMatcher(0, true);
    }
    // ConvertLocation does not touch the compass block, so old values would survive here. It is
    // refilled only while the feed is on and the last reported compass status is 0.
    for (double& c : m_location.compass) c = 32768.0;
    if (m_feeds[eSensorCompass] && m_compassState == 0) {
      m_location.compass[0] = m_compassValues[0];
      m_location.compass[1] = m_compassValues[1];
    }
    if (m_pScene) m_pScene->GetNavigationSys().GpsDataUpdated(m_location, true);
    return;
  }
  m_bWasActive = 1;
  // Only the leading part is replaced; compass, motion and accuracies keep the values of the last
  // real frame. An invalid simulated record is neither logged nor passed on.
  m_location.CopyLeadingPart(service->simulatedLocation);
  if (m_location.fixValid) {
    WriteGPSPosToFile(m_location);
    // The service is non-null only when m_pScene is, so the scene needs no test in this branch.
    m_pScene->GetNavigationSys().GpsDataUpdated(m_location, true);
  }
}

namespace {

// An invalid time becomes 0, which GetLastFixTime treats as having no time.
int64 MicrosOf(const tq7Api::ITime& t) { return t.IsValid() ? t.GetMillisecondsSince1970() * 1000 : 0; }

// Satellites of a position: its own count, else those of its list used in
// the fix (a source may only fill the list).
int32 SatellitesOf(const tq7Api::IPosition& p) {
  if (p.GetSatelliteCount() > 0) return p.GetSatelliteCount();
  int32 used = 0;
  const tq7Api::IList<tq7Api::ISatelliteInfo>& list = p.GetSatellites();
  for (int i = 0; i < list.Count(); ++i) {
    const tq7Api::ISatelliteInfo* s = list.GetAt(i);
    if (s && s->IsUsedInFix()) ++used;
  }
  return used;
}

}  // namespace

// Coordinates, course, speed and times are copied first, then validity, quality and satellites are
// derived from accuracy and method. Course and speed are clamped to the record's ranges and are 0
// when the source has none.
void CSensorSys::ConvertLocation(TQ7::TAdvancedLocation& out, const tq7Api::IPosition& in) {
  const tq7Api::IQualifiedCoordinates& q = in.GetQualifiedCoordinates();
  const tq7Api::ICoordinates& c = q.GetCoordinates();
  out.latitude = c.GetLatitude();
  out.longitude = c.GetLongitude();
  const float heading = float(in.GetCourse());
  const float speed = float(in.GetSpeed());
  out.headingValid = in.HasCourse() ? 1 : 0;
  out.heading = in.HasCourse() ? (heading < 0.0f ? 0.0f : heading > 360.0f ? 360.0f : heading) : 0.0f;
  out.speedValid = in.HasSpeed() ? 1 : 0;
  out.speed = in.HasSpeed() ? (speed < 0.0f ? 0.0f : speed > 255.0f ? 255.0f : speed) : 0.0f;
  out.altitude = float(c.GetAltitude());
  out.fixTime = MicrosOf(in.GetSourceTime());
  out.deviceTime = MicrosOf(in.GetTime());
  // These values stand if the accuracy is unknown and the function returns early: the coordinates
  // are filled in, but the fix counts as invalid.
  out.fixQuality = 1;
  out.fixValid = 0;
  out.satellites = SatellitesOf(in);
  // An accuracy is known when it is not negative.
  if (q.GetHorizontalAccuracy() < 0.0) return;
  out.accuracy = float(q.GetHorizontalAccuracy());
  out.secondAccuracy = float(q.GetVerticalAccuracy());
  if (in.IsValid()) {
    out.fixValid = 1;
    // A valid position without satellite data gets a count estimated from its accuracy, as later
    // tests overwrite earlier ones: 60 m gives 3, 40 m gives 5, 20 m gives 7 and 8 m gives 9.
    if (out.satellites == 0) {
      out.satellites = 3;
      if (out.accuracy <= 50.0f) out.satellites = 5;
      if (out.accuracy <= 30.0f) out.satellites = 7;
      if (out.accuracy <= 10.0f) out.satellites = 9;
    }
  } else {
    // A position its source does not call valid is still accepted when at least three satellites
    // back it.
    out.fixValid = out.satellites >= 3 ? 1 : 0;
  }
  const int32 kind = in.GetMethod();
  if (kind != 4 && kind != 5) {
    // Uses the count after the estimate above, so a valid fix with no satellite data is
    // two-dimensional at 60 m (3 satellites) and three-dimensional at 40 m (5).
    out.fixQuality = out.satellites > 3 ? 3 : 2;
    out.locationKind = TQ7::kLocationSatellite;
  } else {
    // Methods 4 and 5 are network positions: course and speed are dropped even if the source
    // supplied them, while fixValid stays as decided above.
    out.fixQuality = 1;
    out.heading = 0.0f;
    out.headingValid = 0;
    out.speed = 0.0f;
    out.speedValid = 0;
    out.locationKind = kind == 4 ? TQ7::kLocationNetworkCellId : TQ7::kLocationNetworkWifi;
  }
  // Clears the signals of satellites that were in the previous record but are not in this one.
  std::memset(out.satSignals, 0xFF, sizeof out.satSignals);
  const tq7Api::IList<tq7Api::ISatelliteInfo>& list = in.GetSatellites();
  for (int i = 0; i < list.Count(); ++i) {
    const tq7Api::ISatelliteInfo* s = list.GetAt(i);
    // The id minus one is the array index, so ids outside 1..32 would write past the arrays.
    if (!s || !s->IsUsedInFix() || s->GetId() < 1 || s->GetId() > TQ7::TAdvancedLocation::kSatellites) continue;
    out.satSignals[s->GetId() - 1] = uint8(s->GetSignalStrength());
    out.satElevations[s->GetId() - 1] = uint8(s->GetElevation());
    out.satAzimuths[s->GetId() - 1] = uint16(s->GetAzimuth());
  }
}

// Called every frame, so it limits itself: a valid fix is written once per fix time, and an
// invalid record at most once per second of the platform clock.
void CSensorSys::WriteGPSPosToFile(const TQ7::TAdvancedLocation& l) {
  if (!m_pTrackLog) return;
  bool valid = TQ7::IsValidFix(l);
  if (valid && l.fixTime == m_lastLoggedFixTime) return;
  tq7PTime now;
  now.SetNowUTC();
  if (now.GetValue() - m_lastLogWrite.GetValue() < 1000000 && !valid) return;
  m_lastLogWrite = now;
  if (valid) m_lastLoggedFixTime = l.fixTime;
  // An invalid record is written with the time of the last valid fix logged, or 0 if there was
  // none yet.
  tq7PTime time(m_lastLoggedFixTime);
  if (!m_pTrackLog->AddTypeSentence(l)) TQ7_LOG(TQ7_LOG_ERROR, "Failed to add custom nmea TYPE sentence to file!");
  if (!m_pTrackLog->AddGPGGA(time, l)) {
    TQ7_LOG(TQ7_LOG_ERROR, "Failed to add GPGGA sentence to file!");
    return;
  }
  if (!m_pTrackLog->AddGPRMC(time, l)) TQ7_LOG(TQ7_LOG_ERROR, "Failed to add GPRMC sentence to file!");
}

// Shifts the position in place and remembers the last successful conversion, so a position that
// has not moved by a datum unit costs no new computation.
void CSensorSys::WGS84ToChinaCoordinates(TQ7::TGpsPosition& p) {
  uint32 in[2] = {DatumUnits(p.longitude), DatumUnits(p.latitude)};
  if (in[0] == m_datumInput[0] && in[1] == m_datumInput[1]) {
    p.longitude = m_datumOutput[0];
    p.latitude = m_datumOutput[1];
    return;
  }
  if (m_datumState == 0) {
    int32 status = IniCasm(&m_datumState, in[0] ^ in[1]);
    TQ7_LOG(TQ7_LOG_DEBUG, "wgtochina_lb_static initialize with status: %d", status);
  }
  int64 ms = p.fixTime / 1000 - kGpsEpochMs;
  // The second modulo keeps times before 1980 positive. A fix time of 0 leaves a remainder of
  // -259200000 ms, and adding a week gives 345600000, four days into the week.
  uint32 timeOfWeek = uint32(((ms % kWeekMs) + kWeekMs) % kWeekMs);
  uint32 out[2] = {0, 0};
  int32 status = wgtochina_lb_static(&m_datumState, in[0], in[1], int32(p.altitude), kDatumGpsWeek, timeOfWeek,
                                     &out[0], &out[1]);
  // On failure, for example outside the datum's box, both the position and the remembered pair
  // stay as they were.
  if (status != 0) {
    TQ7_LOG(TQ7_LOG_DEBUG, "wgtochina_lb_static status: %d", status);
    return;
  }
  m_datumInput[0] = in[0];
  m_datumInput[1] = in[1];
  m_datumOutput[0] = out[0] / kDatumUnitsPerDegree;
  m_datumOutput[1] = out[1] / kDatumUnitsPerDegree;
  p.longitude = m_datumOutput[0];
  p.latitude = m_datumOutput[1];
}

// Returns true in every case, so callers learn the outcome only from m_feeds and the log. Asking
// for the state a feed already has does nothing.
bool CSensorSys::SetSensorFeed(int32 type, bool on, int32 owner) {
  if (type < 0 || type > 2) return true;
  if (!on) {
    if (!m_feeds[type]) return true;
    if (type == eSensorCompass) {
      if (m_pCompassService) m_pCompassService->Stop();
    } else if (type == eSensorPosition && m_pPositionSource) {
      m_pPositionSource->StopUpdates();
      // A stop for lack of availability keeps the listener; without it OnAvailabilityChanged would
      // not be called when the source comes back.
      if (owner != kOwnerAvailability) m_pPositionSource->SetListener(nullptr);
    }
    m_feeds[type] = 0;
    TQ7_LOG(TQ7_LOG_WARNING, "Sent notification to disable feeding of sensor(%i) required by %i id owner", type,
            owner);
    return true;
  }
  if (m_feeds[type]) return true;
  if (type == eSensorCompass) {
    if (m_pCompassService) {
      m_pCompassService->Start();
      m_feeds[type] = 1;
    }
  } else if (type == eSensorPosition && m_pPositionSource) {
    if (owner != kOwnerAvailability) m_pPositionSource->SetListener(this);
    // The flag follows the result of StartUpdates, so a refused start leaves the feed off and a
    // later request tries again.
    m_feeds[type] = m_pPositionSource->StartUpdates() ? 1 : 0;
  }
  if (m_feeds[type])
    TQ7_LOG(TQ7_LOG_WARNING, "Sent notification to enable feeding of sensor(%i) required by %i id owner.", type,
            owner);
  else
    TQ7_LOG(TQ7_LOG_WARNING, "Sensor source(%i) is not set! Required by %i id owner", type, owner);
  return true;
}

void CSensorSys::SetPositionSource(tq7Api::IPositionSource* source) {
  m_pPositionSource = source;
  SetSensorFeed(eSensorPosition, source != nullptr, kOwnerNewSource);
}

// The ids form a set: adding one twice stores it once, and a single removal takes it out. The
// compass feed is wanted as long as any id remains.
bool CSensorSys::SetCompassUser(bool add, int32 id) {
  uint32 i = 0;
  while (i < m_compassUsers.size() && m_compassUsers[i] != id) ++i;
  if (add && i == m_compassUsers.size()) m_compassUsers.push_back(id);
  if (!add && i < m_compassUsers.size()) m_compassUsers.erase(m_compassUsers.begin() + i);
  SetSensorFeed(eSensorCompass, m_compassUsers.size() != 0, kOwnerCompassUsers);
  return true;
}

int32 CSensorSys::GetPositionSourceState() {
  return m_pPositionSource ? m_pPositionSource->GetStatus() : tq7Api::IPositionSource::EOutOfService;
}

// Gives longitude as x and latitude as y in 1/100000 degree, so 13.5 degrees becomes 1350000. No
// datum shift is applied, and out is left untouched when false is returned.
bool CSensorSys::GetLastFixPositionExact(vec2d* out) {
  const tq7Api::IPosition* l = m_pPositionSource ? m_pPositionSource->GetLastKnownPosition() : nullptr;
  if (!l || !l->IsValid()) return false;
  const tq7Api::ICoordinates& c = l->GetQualifiedCoordinates().GetCoordinates();
  out->x = c.GetLongitude() * 100000.0;
  out->y = c.GetLatitude() * 100000.0;
  return true;
}

bool CSensorSys::GetLastFixPosition(vec2i* out) {
  vec2d exact;
  if (!GetLastFixPositionExact(&exact)) return false;
  out->x = int32(std::round(exact.x));
  out->y = int32(std::round(exact.y));
  return true;
}

// Prefers the current position and falls back to the last known one only when there is none. The
// result is in microseconds since 1970.
bool CSensorSys::GetLastFixTime(uint64* out) {
  if (!m_pPositionSource) return false;
  const tq7Api::IPosition* l = m_pPositionSource->GetPosition();
  if (!l) l = m_pPositionSource->GetLastKnownPosition();
  const int64 time = l ? MicrosOf(l->GetSourceTime()) : 0;
  if (time == 0) return false;
  *out = uint64(time);
  return true;
}

// The value 2 equals kLocationNetworkWifi. The output is written even when there is no position
// and the result is false.
bool CSensorSys::GetLastFixKind(int32* out) {
  const tq7Api::IPosition* l = m_pPositionSource ? m_pPositionSource->GetLastKnownPosition() : nullptr;
  *out = l && l->GetMethod() == 5 ? 2 : 0;
  return l != nullptr;
}

void CSensorSys::CompassDataUpdated(const tq7Api::TCompassData& data) {
  m_compassValues[0] = data.heading;
  m_compassValues[1] = data.accuracy;
}

void CSensorSys::CompassStatusChanged(int32 status) { m_compassState = status; }

void CSensorSys::OnAvailabilityChanged() {
  if (!m_pPositionSource) return;
  if (m_pPositionSource->IsAvailable()) {
    SetSensorFeed(eSensorPosition, true, kOwnerAvailability);
  } else if (m_feeds[eSensorPosition]) {
    // The listener and the source pointer both stay, so frames continue through the branch that
    // resets the location and the matcher until the source is available again.
    m_pPositionSource->StopUpdates();
    m_feeds[eSensorPosition] = 0;
    TQ7_LOG(TQ7_LOG_WARNING, "Sent notification to disable feeding of sensor(%i) required by %i id owner", 0,
            int32(kOwnerAvailability));
  }
}
