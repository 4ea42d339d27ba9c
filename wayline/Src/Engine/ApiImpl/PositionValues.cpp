#include "Engine/ApiImpl/PositionValues.h"

#include <cstring>

namespace tq7ApiImpl {

namespace {

void Put32(uint8* p, uint32 v) { PutLe32(p, v); }
uint32 Get32(const uint8* p) { return GetLe32(p); }
void PutDouble(uint8* p, double v) {
  uint64 bits;
  std::memcpy(&bits, &v, 8);
  Put32(p, uint32(bits));
  Put32(p + 4, uint32(bits >> 32));
}
double GetDouble(const uint8* p) {
  uint64 bits = uint64(Get32(p)) | uint64(Get32(p + 4)) << 32;
  double v;
  std::memcpy(&v, &bits, 8);
  return v;
}

bool SameTime(const tq7Api::ITime& a, const tq7Api::ITime& b) {
  return a.GetYear() == b.GetYear() && a.GetMonth() == b.GetMonth() && a.GetDay() == b.GetDay() &&
         a.GetHour() == b.GetHour() && a.GetMinute() == b.GetMinute() && a.GetSecond() == b.GetSecond() &&
         a.GetMillisecond() == b.GetMillisecond();
}

}  // namespace

int64 TimeToMicros(const tq7Api::ITime& t) { return t.GetMillisecondsSince1970() * 1000; }

void SetTimeFromMicros(TTimeImpl& time, int64 micros) {
  if (micros < 0) micros = 0;
  time.SetTime(tq7PTime(micros - micros % 1000));
}

uint32 TSatelliteInfoImpl::Serialize(uint8* out, uint32 capacity) const {
  if (capacity < kSerializedSize) return 0;
  out[0] = usedInFix ? 1 : 0;
  Put32(out + 1, uint32(azimuth));
  Put32(out + 5, uint32(elevation));
  Put32(out + 9, uint32(signal));
  Put32(out + 13, uint32(id));
  return kSerializedSize;
}

uint32 TSatelliteInfoImpl::Deserialize(const uint8* in, uint32 size) {
  if (size < kSerializedSize) return 0;
  usedInFix = in[0] != 0;
  azimuth = int32(Get32(in + 1));
  elevation = int32(Get32(in + 5));
  signal = int32(Get32(in + 9));
  id = int32(Get32(in + 13));
  return kSerializedSize;
}

void TPosStatisticsImpl::Reset() {
  m_average = m_max = 0;
  m_distance = m_durationMs = 0;
  m_first = true;
  tq7PTime now;
  now.SetNowUTC();
  m_lastTime = now.GetValue();
}

void TPosStatisticsImpl::Update(const tq7Api::IPosition& position) {
  const int64 t = TimeToMicros(position.GetTime());
  if (m_first) {
    m_first = false;
    m_lastTime = t;
    return;
  }
  const double v = position.GetSpeed();
  if (v > m_max) m_max = v;
  int64 dt = (t - m_lastTime) / 1000;
  // A clock put back counts as the smallest step, as a repeated time does:
  // distance and duration only grow.
  if (dt <= 0) dt = 1;
  m_distance = int32(v * double(dt) / 1000.0 + double(m_distance));
  m_durationMs = int32(m_durationMs + dt);
  m_average = double(float(m_distance) * 1000.0f / float(m_durationMs));
  m_lastTime = t;
}

uint32 TPosStatisticsImpl::Serialize(uint8* out, uint32 capacity) const {
  if (capacity < kSerializedSize) return 0;
  PutDouble(out, m_average);
  PutDouble(out + 8, m_max);
  Put32(out + 16, uint32(m_distance));
  Put32(out + 20, uint32(m_durationMs));
  return kSerializedSize;
}

uint32 TPosStatisticsImpl::Deserialize(const uint8* in, uint32 size) {
  if (size < kSerializedSize) return 0;
  m_average = GetDouble(in);
  m_max = GetDouble(in + 8);
  m_distance = int32(Get32(in + 16));
  m_durationMs = int32(Get32(in + 20));
  return kSerializedSize;
}

int32 TPositionImpl::CreateSatelliteInfo(tq7Api::ISatelliteInfo*& out) const {
  out = new TSatelliteInfoImpl();
  return out ? 0 : -14;
}

void TPositionImpl::ReleaseSatelliteInfo(tq7Api::ISatelliteInfo* info) const {
  delete static_cast<TSatelliteInfoImpl*>(info);
}

void TPositionImpl::Assign(const TPositionImpl& o) {
  if (&o == this) return;
  m_method = o.m_method;
  m_hasCourse = o.m_hasCourse;
  m_valid = o.m_valid;
  m_hasSpeed = o.m_hasSpeed;
  m_course = o.m_course;
  m_speed = o.m_speed;
  m_state = o.m_state;
  m_coordinates.Assign(o.m_coordinates);
  m_sourceTime.Copy(o.m_sourceTime);
  m_time.Copy(o.m_time);
  TSatelliteList& mine = m_satellites;
  const int32 n = o.m_satellites.Count();
  for (int32 i = 0; i < n; ++i) {
    const tq7Api::ISatelliteInfo* item = o.m_satellites.GetAt(i);
    if (i < mine.Count())
      mine.GetAt(i)->Assign(*item);
    else if (mine.Add(*item) != 0)
      break;
  }
  while (mine.Count() > n) mine.Remove(mine.Count() - 1);
  m_satelliteCount = o.m_satelliteCount;
  m_address.CopyFields(o.m_address);
}

bool TPositionImpl::IsEqual(const tq7Api::IPosition& o) const {
  if (m_method != o.GetMethod() || m_hasCourse != o.HasCourse() || m_valid != o.IsValid() ||
      m_hasSpeed != o.HasSpeed() || m_course != o.GetCourse() || m_speed != o.GetSpeed() ||
      m_state != o.GetPositionState())
    return false;
  const tq7Api::IQualifiedCoordinates& c = o.GetQualifiedCoordinates();
  if (m_coordinates.GetHorizontalAccuracy() != c.GetHorizontalAccuracy() ||
      m_coordinates.GetVerticalAccuracy() != c.GetVerticalAccuracy())
    return false;
  const bool mineValid = m_coordinates.GetCoordinates().GetLatitude() != kInvalidCoordinate;
  const bool otherValid = c.GetCoordinates().GetLatitude() != kInvalidCoordinate;
  if (mineValid && otherValid &&
      (m_coordinates.GetCoordinates().GetLatitude() != c.GetCoordinates().GetLatitude() || m_coordinates.GetCoordinates().GetLongitude() != c.GetCoordinates().GetLongitude() ||
       m_coordinates.GetCoordinates().GetAltitude() != c.GetCoordinates().GetAltitude()))
    return false;
  if (!SameTime(m_time, o.GetTime()) || !SameTime(m_sourceTime, o.GetSourceTime())) return false;
  const tq7Api::IList<tq7Api::ISatelliteInfo>& s = o.GetSatellites();
  if (s.Count() != m_satellites.Count()) return false;
  for (int32 i = 0; i < s.Count(); ++i)
    if (s.GetAt(i) != m_satellites.GetAt(i)) return false;
  if (m_satelliteCount != o.GetSatelliteCount()) return false;
  const tq7Api::IAddressInfo* a = o.GetAddress();
  if (!a) return false;
  for (uint32 i = 0; i < 18; ++i)
    if (m_address.GetField(i).CompareNoCase(a->GetField(i)) != 0) return false;
  return true;
}

void TPositionImpl::Reset() {
  m_method = 1;
  m_hasCourse = m_hasSpeed = m_valid = false;
  m_course = m_speed = 0;
  m_satellites.Clear();
}

void TPositionImpl::SetLocation(const tq7Api::ILandmark* landmark) {
  if (landmark)
    m_address.CopyFields(landmark->GetAddressInfo());
  else
    m_address.Clear();
}

int32 TPositionImpl::MethodOfLocationKind(int32 kind) {
  switch (kind) {
    case 0: return 3;
    case 1: return 4;
    case 2: return 5;
    case 3: return 1;
    default: return 0;
  }
}

void TPositionImpl::FillFromLocation(const TQ7::TAdvancedLocation& l, int32 state) {
  m_valid = l.fixValid != 0;
  m_hasSpeed = l.speedValid != 0;
  m_hasCourse = l.headingValid != 0;
  m_speed = l.speed;
  m_course = l.heading;
  m_method = MethodOfLocationKind(l.locationKind);
  m_state = state;
  SetTime(tq7PTime(l.deviceTime));
  SetSourceTime(tq7PTime(l.fixTime));
  m_coordinates.GetCoordinates().SetLatitude(l.latitude);
  m_coordinates.GetCoordinates().SetLongitude(l.longitude);
  m_coordinates.GetCoordinates().SetAltitude(l.altitude);
  m_coordinates.SetHorizontalAccuracy(l.accuracy);
  m_coordinates.SetVerticalAccuracy(l.secondAccuracy);
  m_satelliteCount = l.satellites;
  int32 used = 0;
  if (l.satellites >= 1) {
    for (int32 n = 1; n <= TQ7::TAdvancedLocation::kSatellites; ++n) {
      const uint8 raw = l.satSignals[n - 1];
      if (raw >= 200) continue;
      TSatelliteInfoImpl* s = used < m_satellites.Count() ? static_cast<TSatelliteInfoImpl*>(m_satellites.GetAt(used))
                                                          : static_cast<TSatelliteInfoImpl*>(m_satellites.AddNew());
      if (!s) break;
      s->usedInFix = raw < 100;
      s->signal = raw < 100 ? raw : raw - 100;
      s->azimuth = l.satAzimuths[n - 1];
      s->elevation = l.satElevations[n - 1];
      s->id = n;
      ++used;
    }
  }
  while (m_satellites.Count() > used) m_satellites.Remove(m_satellites.Count() - 1);
}

}  // namespace tq7ApiImpl
