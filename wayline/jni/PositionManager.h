// The Java-fed device sources: the positions and satellites Java pushes
// through the natives, and its compass readings. The position manager makes
// them once start-up has finished and hands them to the engine's services.
#pragma once
#include <jni.h>

#include <PositionApi.h>

#include "Engine/ApiImpl/LandmarkValues.h"
#include "Engine/ApiImpl/PositionValues.h"
#include "Engine/ApiImpl/Values/Coordinates.h"

namespace tq7CommonUi {
class CTQ7CommonUiPositionService;
}

namespace TQ7 {

class JNIEngine;

// One satellite of a position's list: the template its 32 elements are
// copied from.
class ExternalSatelliteInfo : public tq7Api::ISatelliteInfo {
 public:
  ExternalSatelliteInfo(bool inUse, int32 a, int32 b, int32 number, int32 c)
      : m_inUse(inUse), m_a(a), m_b(b), m_number(number), m_c(c) {}
  void Assign(const tq7Api::ISatelliteInfo& o) override {
    m_inUse = o.IsUsedInFix();
    m_a = o.GetAzimuth();
    m_b = o.GetElevation();
    m_number = o.GetId();
    m_c = o.GetSignalStrength();
  }
  bool IsUsedInFix() const override { return m_inUse; }
  int32 GetAzimuth() const override { return m_a; }
  int32 GetElevation() const override { return m_b; }
  int32 GetId() const override { return m_number; }
  int32 GetSignalStrength() const override { return m_c; }

 private:
  bool m_inUse;
  int32 m_a, m_b, m_number, m_c;
};

// A position as Java reported it.
class ExternalPosition : public tq7Api::IPosition {
 public:
  enum : int32 { kSatellites = 32, kPositionState = 4 };
  ExternalPosition();
  ExternalPosition(const ExternalPosition&) = delete;
  ExternalPosition& operator=(const ExternalPosition&) = delete;

  int32 GetMethod() const override { return m_method; }
  int32 GetPositionState() const override { return kPositionState; }
  bool IsValid() const override { return m_valid; }
  bool HasCourse() const override { return m_flagA; }
  double GetCourse() const override { return m_valueA; }
  bool HasSpeed() const override { return m_flagB; }
  double GetSpeed() const override { return m_valueB; }
  const tq7Api::ITime& GetTime() const override { return m_time2; }
  const tq7Api::IQualifiedCoordinates& GetQualifiedCoordinates() const override { return m_coordinates; }
  int32 GetSatelliteCount() const override { return 0; }
  const tq7Api::IList<tq7Api::ISatelliteInfo>& GetSatellites() const override { return m_satellites; }
  const tq7Api::ITime& GetSourceTime() const override { return m_time1; }
  const tq7Api::IAddressInfo* GetAddress() const override { return nullptr; }
  int32 CreateSatelliteInfo(tq7Api::ISatelliteInfo*& out) const override;
  void ReleaseSatelliteInfo(tq7Api::ISatelliteInfo* info) const override;
  int32 Reserved1() const override { return 0; }
  int32 Reserved2() const override { return 0; }

  void SetMethod(int32 method);
  void SetValid(bool v) { m_valid = v; }
  void SetFlagA(bool v) { m_flagA = v; }
  void SetValueA(double v) { m_valueA = v; }
  void SetFlagB(bool v) { m_flagB = v; }
  void SetValueB(double v) { m_valueB = v; }
  void SetTime1(int64 ms) { m_time1.SetMillisecondsSince1970(ms); }
  void SetTime2(int64 ms) { m_time2.SetMillisecondsSince1970(ms); }
  void SetCoordinates(double latitude, double longitude, double altitude, double accuracy);
  tq7Api::IList<tq7Api::ISatelliteInfo>& Satellites() { return m_satellites; }

 private:
  int32 m_method = 0;
  bool m_valid = false;
  bool m_flagA = false;
  double m_valueA = 0.0;
  bool m_flagB = false;
  double m_valueB = 0.0;
  tq7ApiImpl::TTimeImpl m_time2;
  tq7ApiImpl::TQualifiedCoordinates m_coordinates;
  tq7ApiImpl::TSatelliteList m_satellites;
  tq7ApiImpl::TTimeImpl m_time1;
};

// The position source Java feeds: the common UI's position service takes
// it as the host's source, and the sensor system reads its newest fix.
class ExternalPositionSource : public tq7Api::IPositionSource {
 public:
  enum : int32 { kUpdateIntervalMs = 500 };
  explicit ExternalPositionSource(JNIEngine* engine);

  int32 GetUpdateInterval() override { return kUpdateIntervalMs; }
  ExternalPosition& CurrentPosition() { return m_current; }
  ExternalPosition& LastKnownPosition() { return m_lastKnown; }
  uint64 GetFixCount() const { return m_fixes; }
  TStatus GetStatus() override { return m_status; }

  // One fix, in the order of JNISetGpsPosition.
  void SetGpsPosition(int64 time1, int64 time2, double latitude, double longitude, bool altitudeFlag, double altitude,
                      bool accuracyFlag, double accuracy, bool flagA, double valueA, bool flagB, double valueB,
                      int32 method);
  // A non-zero status makes the current position invalid until the next fix.
  void SetGpsStatus(int32 status);
  void NotifyAvailabilityChanged();

  // The sensor system's side: the newest fix (null before the first), and
  // the last known position the bridge's UI listener keeps from the valid
  // fixes the engine reported (invalid before the first; a fix lost or
  // the source stopped leaves it as it was).
  const tq7Api::IPosition* GetPosition() override { return m_fixes == 0 ? nullptr : &m_current; }
  const tq7Api::IPosition* GetLastKnownPosition() override { return &m_lastKnown; }
  bool StartUpdates() override;
  void StopUpdates() override;
  void SetListener(tq7Api::IAvailabilityListener* listener) override { m_listener = listener; }
  bool IsAvailable() override;
  // Owned by the position manager.
  void Release() override {}

 private:
  bool CallBoolean(jmethodID method);

  JNIEngine* m_engine;
  jmethodID m_enable, m_disable, m_available;
  tq7Api::IAvailabilityListener* m_listener = nullptr;
  ExternalPosition m_current;
  ExternalPosition m_lastKnown;
  uint64 m_fixes = 0;
  int32 m_status = 1;
};

// The compass Java feeds: switched on and off by the engine's compass
// service, readings pushed by the natives.
class ExternalCompassSource : public tq7Api::ICompassSource {
 public:
  enum : int32 { kAvailable = 0, kUnavailable = 1 };
  explicit ExternalCompassSource(JNIEngine* engine);
  ~ExternalCompassSource() override;
  ExternalCompassSource(const ExternalCompassSource&) = delete;
  ExternalCompassSource& operator=(const ExternalCompassSource&) = delete;

  // Start: Java switches the sensor on; the listener hears "unavailable"
  // until the first reading.
  int AddListener(tq7Api::ICompassListener* listener) override;
  int RemoveListener(tq7Api::ICompassListener* listener) override;

  void SendReading(const double values[4]);
  void SetAvailability(int32 availability);
  tq7Api::ICompassListener* GetListener() const { return m_listener; }

 private:
  void SetSensorEnabled(bool enabled);

  JNIEngine* m_engine;
  tq7Api::ICompassListener* m_listener = nullptr;
  jmethodID m_sensor;
};

// Made by the engine object once start-up has finished: the position source
// in the common UI's position service, the compass source in the engine's
// compass service.
class PositionManager {
 public:
  explicit PositionManager(JNIEngine* engine);
  ~PositionManager();
  PositionManager(const PositionManager&) = delete;
  PositionManager& operator=(const PositionManager&) = delete;

  ExternalPositionSource* GetPositionSource() const { return m_positionSource; }
  ExternalCompassSource* GetCompassSource() const { return m_compassSource; }
  // The common UI's position service the source feeds (null when none
  // could be had).
  tq7CommonUi::CTQ7CommonUiPositionService* GetPositionService() const { return m_positionService; }
  // The source feeds the screen controller's position service once the
  // controller has one (the start makes it after the bridge's services),
  // instead of the bridge's own; nothing when it does already.
  void FollowControllerService();

 private:
  JNIEngine* m_engine;
  ExternalPositionSource* m_positionSource = nullptr;
  ExternalCompassSource* m_compassSource = nullptr;
  tq7CommonUi::CTQ7CommonUiPositionService* m_positionService = nullptr;
  bool m_ownsPositionService = false;
};

}  // namespace TQ7
