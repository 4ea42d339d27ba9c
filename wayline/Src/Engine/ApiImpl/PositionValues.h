// The value objects of the position interface: one position fix with its
// satellites, the data of one satellite, and the running trip statistics.
#pragma once
#include <PositionApi.h>

#include "Engine/ApiImpl/LandmarkValues.h"
#include "Engine/Gps/AdvancedLocation.h"
#include "Platform/Periphery/ApiList.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Time.h"
#include "Platform/TQ7Types.h"

namespace tq7ApiImpl {

// Little-endian 32-bit values of the byte forms.
inline void PutLe32(uint8* p, uint32 v) {
  for (int i = 0; i < 4; ++i) p[i] = uint8(v >> (8 * i));
}
inline uint32 GetLe32(const uint8* p) {
  return uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16 | uint32(p[3]) << 24;
}

// Microseconds since 1970 of a calendar time (fields clamped as tq7PTime
// does), and back.
int64 TimeToMicros(const tq7Api::ITime& time);
void SetTimeFromMicros(TTimeImpl& time, int64 micros);

class TSatelliteInfoImpl : public tq7Api::ISatelliteInfo, public tq7Alloc {
 public:
  enum : uint32 { kSerializedSize = 17 };
  void Assign(const tq7Api::ISatelliteInfo& o) override {
    usedInFix = o.IsUsedInFix();
    id = o.GetId();
    azimuth = o.GetAzimuth();
    elevation = o.GetElevation();
    signal = o.GetSignalStrength();
  }
  bool IsUsedInFix() const override { return usedInFix; }
  int32 GetAzimuth() const override { return azimuth; }
  int32 GetElevation() const override { return elevation; }
  int32 GetId() const override { return id; }
  int32 GetSignalStrength() const override { return signal; }
  // The 17-byte form: used in fix (1 byte), azimuth, elevation, signal
  // strength, id (4 bytes each, little-endian). Bytes written or read; 0
  // when the buffer is too small.
  uint32 Serialize(uint8* out, uint32 capacity) const;
  uint32 Deserialize(const uint8* in, uint32 size);

  bool usedInFix = false;
  int32 azimuth = 0;
  int32 elevation = 0;
  int32 signal = 0;
  int32 id = 0;
};

class TPosStatisticsImpl : public tq7Api::IStatistics, public tq7Alloc {
 public:
  enum : uint32 { kSerializedSize = 24 };
  TPosStatisticsImpl() { Reset(); }
  void Reset() override;
  double GetAverageSpeed() const override { return m_average; }
  double GetMaxSpeed() const override { return m_max; }
  double GetDistance() const override { return double(m_distance); }
  int32 GetDuration() const override { return m_durationMs / 1000; }
  int32 GetDurationMs() const { return m_durationMs; }
  // Adds the step from the last update to this position (its time and
  // speed).
  void Update(const tq7Api::IPosition& position);
  // The 24-byte form: average and maximum speed (raw doubles), distance and
  // duration in milliseconds (int32), little-endian. Bytes written or read;
  // 0 when the buffer is too small.
  uint32 Serialize(uint8* out, uint32 capacity) const;
  uint32 Deserialize(const uint8* in, uint32 size);

 private:
  double m_average = 0;
  double m_max = 0;
  int32 m_distance = 0;
  int32 m_durationMs = 0;
  int64 m_lastTime = 0;
  bool m_first = true;
};

typedef CListImpl<tq7Api::ISatelliteInfo, TSatelliteInfoImpl> TSatelliteList;

class TPositionImpl : public tq7Api::IPosition, public tq7Alloc {
 public:
  TPositionImpl() { Reset(); }
  TPositionImpl(const TPositionImpl& o) : tq7Api::IPosition(), tq7Alloc() { Assign(o); }
  TPositionImpl& operator=(const TPositionImpl& o) {
    Assign(o);
    return *this;
  }

  int32 GetMethod() const override { return m_method; }
  int32 GetPositionState() const override { return m_state; }
  bool IsValid() const override { return m_valid; }
  bool HasCourse() const override { return m_hasCourse; }
  double GetCourse() const override { return m_course; }
  bool HasSpeed() const override { return m_hasSpeed; }
  double GetSpeed() const override { return m_speed; }
  const tq7Api::ITime& GetTime() const override { return m_time; }
  const tq7Api::IQualifiedCoordinates& GetQualifiedCoordinates() const override { return m_coordinates; }
  int32 GetSatelliteCount() const override { return m_satelliteCount; }
  const tq7Api::IList<tq7Api::ISatelliteInfo>& GetSatellites() const override { return m_satellites; }
  const tq7Api::ITime& GetSourceTime() const override { return m_sourceTime; }
  const tq7Api::IAddressInfo* GetAddress() const override { return &m_address; }
  int32 CreateSatelliteInfo(tq7Api::ISatelliteInfo*& out) const override;
  void ReleaseSatelliteInfo(tq7Api::ISatelliteInfo* info) const override;
  int32 Reserved1() const override { return 0; }
  int32 Reserved2() const override { return 0; }

  void Assign(const TPositionImpl& o);
  // Same fix: flags, course, speed, state, accuracies, coordinates (when
  // both are valid), both times, the very same satellite objects, the
  // satellite count and the first 18 address fields (case ignored).
  bool IsEqual(const tq7Api::IPosition& o) const;
  // Method 1, no fix, no speed, no course, no satellites; coordinates,
  // times and address stay.
  void Reset();

  void SetValid(bool v) { m_valid = v; }
  void SetHasSpeed(bool v) { m_hasSpeed = v; }
  void SetHasCourse(bool v) { m_hasCourse = v; }
  void SetSpeed(double v) { m_speed = v; }
  void SetCourse(double v) { m_course = v; }
  void SetMethod(int32 v) { m_method = v; }
  void SetPositionState(int32 v) { m_state = v; }
  void SetSatelliteCount(int32 v) { m_satelliteCount = v; }
  void SetTime(const tq7PTime& t) { SetTimeFromMicros(m_time, t.GetValue()); }
  void SetSourceTime(const tq7PTime& t) { SetTimeFromMicros(m_sourceTime, t.GetValue()); }
  TQualifiedCoordinates& Coordinates() { return m_coordinates; }
  TSatelliteList& Satellites() { return m_satellites; }
  // The place of the position: its address (none clears it).
  void SetLocation(const tq7Api::ILandmark* landmark);
  TAddressInfoImpl& Address() { return m_address; }

  // The method of an engine location by its kind: 0 gives 3, 1 gives 4, 2
  // gives 5, 3 gives 1, others 0.
  static int32 MethodOfLocationKind(int32 kind);
  // Fills the position from a location the navigation system processed:
  // the fix, its kind, state, the reception time as time and the fix time
  // as source time, coordinates, accuracies and satellites (the existing
  // items are reused in order).
  void FillFromLocation(const TQ7::TAdvancedLocation& location, int32 state);

 private:
  int32 m_method = 1;
  int32 m_state = 0;
  bool m_hasCourse = false;
  bool m_hasSpeed = false;
  bool m_valid = false;
  double m_course = 0;
  double m_speed = 0;
  TQualifiedCoordinates m_coordinates;
  TSatelliteList m_satellites;
  TTimeImpl m_time;
  TTimeImpl m_sourceTime;
  int32 m_satelliteCount = 0;
  TAddressInfoImpl m_address;
};

}  // namespace tq7ApiImpl
