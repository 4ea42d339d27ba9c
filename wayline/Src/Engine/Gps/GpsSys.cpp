#include "Engine/Gps/GpsSys.h"

#include <climits>
#include <cmath>
#include <cstdlib>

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

uint32 DatumUnits(double degrees) {
  if (!(degrees > 0)) return 0;
  double u = std::round(degrees * kDatumUnitsPerDegree);
  return u >= 4294967295.0 ? 0xFFFFFFFFu : uint32(u);
}

// The attached map services keep the newest valid fix as their last position.
void BroadcastFix(CSceneMgr* scene, const TQ7::TAdvancedLocation& location) {
  if (!location.fixValid) return;
  CJSRServer* server = scene ? scene->GetJSRServer() : nullptr;
  if (!server && CStaticData::Exists()) server = CStaticData::GetJSRServer();
  if (server) server->BroadcastLastPosition(location.longitude, location.latitude);
}

}  // namespace

CSensorSys::CSensorSys() {}

CSensorSys::~CSensorSys() {
  if (m_pCompassService) m_pCompassService->RemoveListener(this);
  delete m_pTrackLog;
  std::free(reinterpret_cast<void*>(m_datumState));
}

bool CSensorSys::Init(CSceneMgr* scene) {
  m_pScene = scene;
  if (!m_pCompassService && (m_pCompassService = tq7ApiImpl::CCompassServiceImpl::Instance()))
    m_pCompassService->AddListener(this);
  tq7PWString marker;
  tq7PSystem::GetAppResBasePath(marker, tq7PSystem::ertRootA, false);
  marker.Append(u"TrackGPS.txt");
  if (tq7PFiles::GetFileSize(marker.GetString()) != ~uint64(0)) {
    delete m_pTrackLog;
    tq7PWString name;
    GPSLogGenerator::MakeLogFileName(name, u"GpsLog_");
    m_pTrackLog = new GPSLogGenerator(name, kTrackLogThreshold);
    if (m_pTrackLog->Init()) {
      m_pTrackLog->AddSentence("TARSEL GPS TRACK");
    } else {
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
      const tq7Api::IGpsLocation* newest = m_pPositionSource->GetLatestLocation();
      if (newest) {
        ConvertLocation(m_location, *newest);
      } else {
        m_location = TQ7::TAdvancedLocation();
      }
      if (m_pScene) m_pScene->GetNavigationSys().SetEngineLocationSource(m_pPositionSource->GetKind());
      WriteGPSPosToFile(m_location);
      if (m_pScene && m_pScene->GetCurrentMap() && m_pScene->GetCurrentMap()->GetCoordinateSystem() == 2)
        WGS84ToChinaCoordinates(m_location);
    } else {
      m_location = TQ7::TAdvancedLocation();
      if (m_pScene) m_pScene->GetNavigationSys().ResetMatcher(0, true);
    }
    for (double& c : m_location.compass) c = 32768.0;
    if (m_feeds[eSensorCompass] && m_compassState == 0) {
      m_location.compass[0] = m_compassValues[0];
      m_location.compass[1] = m_compassValues[1];
    }
    if (m_feeds[eSensorSecond] && m_pSecondSource) {
      double values[3] = {0.0, 0.0, 0.0};
      int64 time = 0;
      if (m_pSecondSource->Read(values, time) != tq7Api::ISensorSource::kNoData) {
        int64 previous = m_location.motionTime;
        for (int i = 0; i < 3; ++i) m_location.motion[i] = values[i];
        m_location.motionTime = time;
        if (time != previous) WriteGPSPosToFile(m_location);
      } else {
        for (double& m : m_location.motion) m = 0.0;
        m_location.motionTime = 0;
      }
    }
    if (m_pScene) m_pScene->GetNavigationSys().GpsDataUpdated(m_location, true);
    BroadcastFix(m_pScene, m_location);
    return;
  }
  m_bWasActive = 1;
  m_location.CopyLeadingPart(service->simulatedLocation);
  if (m_location.fixValid) {
    WriteGPSPosToFile(m_location);
    m_pScene->GetNavigationSys().GpsDataUpdated(m_location, true);
    BroadcastFix(m_pScene, m_location);
  }
}

void CSensorSys::ConvertLocation(TQ7::TAdvancedLocation& out, const tq7Api::IGpsLocation& in) {
  out.latitude = in.latitude;
  out.longitude = in.longitude;
  out.headingValid = in.hasHeading ? 1 : 0;
  out.heading = in.hasHeading ? (in.heading < 0.0f ? 0.0f : in.heading > 360.0f ? 360.0f : in.heading) : 0.0f;
  out.speedValid = in.hasSpeed ? 1 : 0;
  out.speed = in.hasSpeed ? (in.speed < 0.0f ? 0.0f : in.speed > 255.0f ? 255.0f : in.speed) : 0.0f;
  out.altitude = in.altitude;
  out.fixTime = in.fixTime;
  out.deviceTime = in.deviceTime;
  out.fixQuality = 1;
  out.fixValid = 0;
  out.satellites = in.satellites;
  if (!in.hasPositionStatus || !in.hasAccuracy) return;
  out.accuracy = in.accuracy;
  out.secondAccuracy = in.secondAccuracy;
  if (in.validFix) {
    out.fixValid = 1;
    if (out.satellites == 0) {
      out.satellites = 3;
      if (out.accuracy <= 50.0f) out.satellites = 5;
      if (out.accuracy <= 30.0f) out.satellites = 7;
      if (out.accuracy <= 10.0f) out.satellites = 9;
    }
  } else {
    out.fixValid = out.satellites >= 3 ? 1 : 0;
  }
  if (in.sourceKind != 4 && in.sourceKind != 5) {
    out.fixQuality = out.satellites > 3 ? 3 : 2;
    out.locationKind = TQ7::kLocationSatellite;
  } else {
    out.fixQuality = 1;
    out.heading = 0.0f;
    out.headingValid = 0;
    out.speed = 0.0f;
    out.speedValid = 0;
    out.locationKind = in.sourceKind == 4 ? TQ7::kLocationNetworkCellId : TQ7::kLocationNetworkWifi;
  }
  std::memset(out.satSignals, 0xFF, sizeof out.satSignals);
  for (uint32 i = 0; i < in.satelliteList.size(); ++i) {
    const tq7Api::TGpsSatellite& s = in.satelliteList[i];
    if (!s.valid || s.number < 1 || s.number > TQ7::TAdvancedLocation::kSatellites) continue;
    out.satSignals[s.number - 1] = uint8(s.signal);
    out.satElevations[s.number - 1] = uint8(s.elevation);
    out.satAzimuths[s.number - 1] = uint16(s.azimuth);
  }
}

void CSensorSys::WriteGPSPosToFile(const TQ7::TAdvancedLocation& l) {
  if (!m_pTrackLog) return;
  bool valid = TQ7::IsValidFix(l);
  if (valid && l.fixTime == m_lastLoggedFixTime) return;
  tq7PTime now;
  now.SetNowUTC();
  if (now.GetValue() - m_lastLogWrite.GetValue() < 1000000 && !valid) return;
  m_lastLogWrite = now;
  if (valid) m_lastLoggedFixTime = l.fixTime;
  tq7PTime time(m_lastLoggedFixTime);
  if (!m_pTrackLog->AddTypeSentence(l)) TQ7_LOG(TQ7_LOG_ERROR, "Failed to add custom nmea TYPE sentence to file!");
  if (!m_pTrackLog->AddGPGGA(time, l)) {
    TQ7_LOG(TQ7_LOG_ERROR, "Failed to add GPGGA sentence to file!");
    return;
  }
  if (!m_pTrackLog->AddGPRMC(time, l)) TQ7_LOG(TQ7_LOG_ERROR, "Failed to add GPRMC sentence to file!");
}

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
  uint32 timeOfWeek = uint32(((ms % kWeekMs) + kWeekMs) % kWeekMs);
  uint32 out[2] = {0, 0};
  int32 status = wgtochina_lb_static(&m_datumState, in[0], in[1], int32(p.altitude), kDatumGpsWeek, timeOfWeek,
                                     &out[0], &out[1]);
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

bool CSensorSys::SetSensorFeed(int32 type, bool on, int32 owner) {
  if (type < 0 || type > 2) return true;
  if (!on) {
    if (!m_feeds[type]) return true;
    if (type == eSensorCompass) {
      if (m_pCompassService) m_pCompassService->Stop();
    } else if (type == eSensorSecond) {
      if (m_pSecondSource) m_pSecondSource->Stop();
    } else if (m_pPositionSource) {
      m_pPositionSource->Stop();
      if (owner != kOwnerAvailability) m_pPositionSource->RemoveAvailabilityListener();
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
  } else if (type == eSensorSecond) {
    if (m_pSecondSource) m_feeds[type] = m_pSecondSource->Start() ? 1 : 0;
  } else if (m_pPositionSource) {
    if (owner != kOwnerAvailability) m_pPositionSource->SetAvailabilityListener(this);
    m_feeds[type] = m_pPositionSource->Start() ? 1 : 0;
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

bool CSensorSys::SetCompassUser(bool add, int32 id) {
  uint32 i = 0;
  while (i < m_compassUsers.size() && m_compassUsers[i] != id) ++i;
  if (add && i == m_compassUsers.size()) m_compassUsers.push_back(id);
  if (!add && i < m_compassUsers.size()) m_compassUsers.erase(m_compassUsers.begin() + i);
  SetSensorFeed(eSensorCompass, m_compassUsers.size() != 0, kOwnerCompassUsers);
  return true;
}

int32 CSensorSys::GetPositionSourceState() { return m_pPositionSource ? m_pPositionSource->GetState() : 2; }

bool CSensorSys::GetLastFixPositionExact(vec2d* out) {
  const tq7Api::IGpsLocation* l = m_pPositionSource ? m_pPositionSource->GetLastLocation() : nullptr;
  if (!l || !l->hasPositionStatus || !l->validFix) return false;
  out->x = l->longitude * 100000.0;
  out->y = l->latitude * 100000.0;
  return true;
}

bool CSensorSys::GetLastFixPosition(vec2i* out) {
  vec2d exact;
  if (!GetLastFixPositionExact(&exact)) return false;
  out->x = int32(std::round(exact.x));
  out->y = int32(std::round(exact.y));
  return true;
}

bool CSensorSys::GetLastFixTime(uint64* out) {
  if (!m_pPositionSource) return false;
  const tq7Api::IGpsLocation* l = m_pPositionSource->GetLatestLocation();
  if (!l) l = m_pPositionSource->GetLastLocation();
  if (!l || !l->fixTime || !l->timeValid) return false;
  *out = uint64(l->fixTime);
  return true;
}

bool CSensorSys::GetLastFixKind(int32* out) {
  const tq7Api::IGpsLocation* l = m_pPositionSource ? m_pPositionSource->GetLastLocation() : nullptr;
  *out = l && l->sourceKind == 5 ? 2 : 0;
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
    m_pPositionSource->Stop();
    m_feeds[eSensorPosition] = 0;
    TQ7_LOG(TQ7_LOG_WARNING, "Sent notification to disable feeding of sensor(%i) required by %i id owner", 0,
            int32(kOwnerAvailability));
  }
}
