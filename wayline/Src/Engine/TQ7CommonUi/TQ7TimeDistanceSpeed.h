// The speed values the navigation screen shows: two stored speeds (the
// first starts at 250 km/h) and the current speed, converted from metres
// per second into km/h or, with imperial units, mph.
#pragma once
#include "Platform/DString.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Types.h"

// The position state the current speed is read from.
class ITQ7SpeedSource {
 public:
  virtual ~ITQ7SpeedSource() {}
  // Metres per second.
  virtual float GetCurrentSpeed() const = 0;
};

// What the speed values need of the screen they belong to.
class ITQ7SpeedHost {
 public:
  virtual ~ITQ7SpeedHost() {}
  // The current position state; null while there is none.
  virtual const ITQ7SpeedSource* GetPositionState() = 0;
  // The engine's unit system: 0 metric, 1 and 2 imperial.
  virtual int32 GetUnitSystem() = 0;
};

class CTQ7TimeDistanceSpeed : public tq7Alloc {
 public:
  static const float kKmhPerMs;   // 3.6
  static const float kMphPerMs;   // 2.237
  static const float kInitialFirstSpeed;  // 69.444443 m/s, 250 km/h

  explicit CTQ7TimeDistanceSpeed(ITQ7SpeedHost* host = nullptr) : m_host(host) {}
  virtual ~CTQ7TimeDistanceSpeed() {}

  void SetHost(ITQ7SpeedHost* host) { m_host = host; }
  void SetFirstSpeed(float metresPerSecond) { m_firstSpeed = metresPerSecond; }
  void SetSecondSpeed(float metresPerSecond) { m_secondSpeed = metresPerSecond; }
  // The shown pair, kept and handed back unchanged.
  void SetShownValues(float first, float second) {
    m_firstShown = first;
    m_secondShown = second;
  }
  bool GetShownValues(float& first, float& second) const {
    first = m_firstShown;
    second = m_secondShown;
    return true;
  }
  // The source's current speed and the two stored speeds in the display
  // unit, each rounded half away from zero; false without a source.
  bool GetSpeeds(const ITQ7SpeedSource* source, float& current, float& first, float& second) const;
  // The current speed as "%d" in the display unit; empty for a speed of 0;
  // out untouched while there is no position state.
  void FormatCurrentSpeed(tq7PWString& out) const;
  // The speed limit of the road, metres per second (0 or less: none), and
  // its text: "%d" of the rounded limit in the display unit, empty without
  // a limit.
  void SetSpeedLimit(float metresPerSecond) { m_speedLimit = metresPerSecond; }
  float GetSpeedLimit() const { return m_speedLimit; }
  void FormatSpeedLimit(tq7PWString& out) const;

 private:
  float UnitFactor() const;

  ITQ7SpeedHost* m_host;
  float m_firstSpeed = kInitialFirstSpeed;
  float m_secondSpeed = 0.0f;
  float m_firstShown = -1.0f;
  float m_secondShown = -1.0f;
  float m_speedLimit = 0.0f;
};
