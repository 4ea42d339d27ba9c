// CSensorSys: turns what the position source and the compass deliver into
// the one location record guidance consumes, and switches the sensor feeds on
// and off for their owners. The handset has no second sensor source: its feed
// reports the source as not set and the record's motion block stays zero.
#pragma once
#include "Engine/Gps/AdvancedLocation.h"
#include <PositionApi.h>

#include "Engine/ApiImpl/CompassService.h"
#include "Platform/TQ7Time.h"
#include "Platform/TQ7Types.h"
#include "Platform/stl/vector.h"

class CSceneMgr;
class GPSLogGenerator;
struct vec2i;
struct vec2d;

class CSensorSys : public tq7Api::ICompassListener, public tq7Api::IAvailabilityListener {
 public:
  enum TSensorType { eSensorPosition = 0, eSensorSecond = 1, eSensorCompass = 2 };
  // Owner ids of the feed messages.
  enum { kOwnerEngine = 0, kOwnerNewSource = 2, kOwnerAvailability = 3, kOwnerCompassUsers = 4 };
  enum : uint32 { kTrackLogThreshold = 300 };

  CSensorSys();
  ~CSensorSys() override;

  // Registers with the compass service and opens the track log when the
  // marker file "TrackGPS.txt" is in the resource base folder. Always true.
  bool Init(CSceneMgr* scene);
  // One engine frame: the newest location to the navigation system.
  void SensorDataUpdate();
  bool SetSensorFeed(int32 type, bool on, int32 owner);
  void SetPositionSource(tq7Api::IPositionSource* source);
  bool SetCompassUser(bool add, int32 id);
  int32 GetPositionSourceState();
  bool GetLastFixPosition(vec2i* out);
  bool GetLastFixPositionExact(vec2d* out);
  bool GetLastFixTime(uint64* out);
  bool GetLastFixKind(int32* out);
  const TQ7::TAdvancedLocation& GetLocation() const { return m_location; }
  void WriteGPSPosToFile(const TQ7::TAdvancedLocation& location);
  void WGS84ToChinaCoordinates(TQ7::TGpsPosition& position);
  // The engine's location record from a source's position.
  static void ConvertLocation(TQ7::TAdvancedLocation& out, const tq7Api::IPosition& in);

  void CompassDataUpdated(const tq7Api::TCompassData& data) override;
  void CompassStatusChanged(int32 status) override;
  void OnAvailabilityChanged() override;

 private:
  int64 m_lastLoggedFixTime = 0;
  tq7PTime m_lastLogWrite;
  CSceneMgr* m_pScene = nullptr;
  TQ7::TAdvancedLocation m_location;
  double m_compassValues[2] = {0.0, 0.0};
  int32 m_compassState = 0;
  GPSLogGenerator* m_pTrackLog = nullptr;
  uintptr_t m_datumState = 0;
  tq7Api::IPositionSource* m_pPositionSource = nullptr;
  uint32 m_datumInput[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
  double m_datumOutput[2] = {0.0, 0.0};
  uint8 m_feeds[3] = {0, 0, 0};
  tq7std::vector<int32> m_compassUsers;
  uint8 m_bWasActive = 0;
  tq7ApiImpl::CCompassServiceImpl* m_pCompassService = nullptr;
};
