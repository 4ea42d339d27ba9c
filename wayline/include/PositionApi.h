// The position interfaces: the position service hands each new position to
// its listeners; a tracking service passes the good ones on to a client.
#pragma once

#include "LandmarkApi.h"

namespace tq7Api {

// One satellite in view.
class ISatelliteInfo {
 public:
  virtual ~ISatelliteInfo() {}                                 // 0, 1
  virtual void Assign(const ISatelliteInfo& other) = 0;        // 2
  virtual bool IsUsedInFix() const = 0;                        // 3
  virtual int32 GetAzimuth() const = 0;                        // 4
  virtual int32 GetElevation() const = 0;                      // 5
  virtual int32 GetId() const = 0;                             // 6
  virtual int32 GetSignalStrength() const = 0;                 // 7
};

// One position fix.
class IPosition {
 public:
  virtual ~IPosition() {}                                                  // 0, 1
  virtual int32 GetMethod() const = 0;                                     // 2
  virtual int32 GetPositionState() const = 0;                              // 3
  virtual bool IsValid() const = 0;                                        // 4
  virtual bool HasCourse() const = 0;                                      // 5
  virtual double GetCourse() const = 0;                                    // 6
  virtual bool HasSpeed() const = 0;                                       // 7
  virtual double GetSpeed() const = 0;                                     // 8
  // When the position was taken on this device.
  virtual const ITime& GetTime() const = 0;                                // 9
  virtual const IQualifiedCoordinates& GetQualifiedCoordinates() const = 0;  // 10
  virtual int32 GetSatelliteCount() const = 0;                             // 11
  virtual const IList<ISatelliteInfo>& GetSatellites() const = 0;          // 12
  // The time the positioning source reported.
  virtual const ITime& GetSourceTime() const = 0;                          // 13
  // The address of the place; null when the position has none.
  virtual const IAddressInfo* GetAddress() const = 0;                      // 14
  // 0, or -14 when memory is exhausted (out null).
  virtual int32 CreateSatelliteInfo(ISatelliteInfo*& out) const = 0;      // 15
  virtual void ReleaseSatelliteInfo(ISatelliteInfo* info) const = 0;      // 16
  virtual int32 Reserved1() const = 0;                                     // 17
  virtual int32 Reserved2() const = 0;                                     // 18
};

// Running trip statistics over valid positions.
class IStatistics {
 public:
  virtual ~IStatistics() {}                       // 0, 1
  virtual void Reset() = 0;                       // 2
  virtual double GetAverageSpeed() const = 0;     // 3, metres per second
  virtual double GetMaxSpeed() const = 0;         // 4, metres per second
  virtual double GetDistance() const = 0;         // 5, metres
  virtual int32 GetDuration() const = 0;          // 6, whole seconds
};

// A file of recorded positions.
class IPositionStream {
 public:
  virtual ~IPositionStream() {}                            // 0, 1
  virtual int Write(const IPosition& position) = 0;        // 2
  virtual int GetCount() = 0;                              // 3
  // Record index read in full; null when it cannot be read.
  virtual const IPosition* GetPosition(int index) = 0;     // 4
  virtual void Release() = 0;                              // 5
};

// Told when a position source becomes available or unavailable.
class IAvailabilityListener {
 public:
  virtual ~IAvailabilityListener() {}      // 0, 1
  virtual void OnAvailabilityChanged() = 0;  // 2
};

// Where positions come from: the device's receiver, a recorded log or a
// replayed stream. The engine's sensor system polls GetPosition on every
// engine tick while the source's feed is on.
class IPositionSource {
 public:
  // The state of a source: delivering, waiting for its first fix, or
  // without positions (also the state of no source at all).
  typedef int32 TStatus;
  enum : TStatus { EAvailable = 0, ETemporarilyUnavailable = 1, EOutOfService = 2 };
  virtual ~IPositionSource() {}                                             // 0, 1
  // How often the source delivers a new position, in milliseconds.
  virtual int32 GetUpdateInterval() = 0;                                    // 2
  // The newest position (polling the source); null when none has come yet.
  virtual const IPosition* GetPosition() = 0;                              // 3
  // The position the source knew last; null when it keeps none.
  virtual const IPosition* GetLastKnownPosition() { return nullptr; }      // 4
  virtual const void* GetExtension1() { return nullptr; }                  // 5
  virtual const void* GetExtension2() { return nullptr; }                  // 6
  virtual TStatus GetStatus() = 0;                                          // 7
  virtual bool IsAvailable() { return true; }                              // 8
  // The sensor system's availability listener before it starts the source,
  // null after it stopped it.
  virtual void SetListener(IAvailabilityListener* listener) { (void)listener; }  // 9
  // Start delivering; the feed stays on only when this answers true.
  virtual bool StartUpdates() { return true; }                             // 10
  virtual void StopUpdates() {}                                             // 11
  // Gives the source back to whoever made it (a replay destroys itself).
  virtual void Release() = 0;                                               // 12
};

// A replay of a position stream in time (2 stopped, 1 paused, 0 playing).
class IPositionSourceStream : public IPositionSource {
 public:
  // Told when the replay reaches the last record.
  class IListener {
   public:
    virtual ~IListener() {}                 // 0, 1
    virtual void EndOfStream() = 0;         // 2
  };
  virtual int Start(IListener* listener) = 0;              // 13
  virtual int Pause() = 0;                                 // 14
  virtual int32 GetMaxSpeedFactor() = 0;                   // 15
  virtual int32 GetSpeedFactor() = 0;                      // 16
  virtual int SetSpeedFactor(int32 factor) = 0;            // 17
  virtual int Stop() = 0;                                  // 18
};

class IPositionListener {
 public:
  virtual ~IPositionListener() {}                                                  // 0, 1
  // status: that of the position source (0: a position).
  virtual void PositionInfoUpdated(const IPosition& position, int status) = 0;    // 2
};

class IPositionService {
 public:
  virtual ~IPositionService() {}                                                       // 0, 1
  // interval in milliseconds; -15 for a null listener.
  virtual int AddListener(IPositionListener* listener, int intervalMs) = 0;           // 2
  // -11 when the listener is not registered.
  virtual int RemoveListener(IPositionListener* listener) = 0;                        // 3
  virtual int GetUpdateInterval() = 0;                                                 // 4
  virtual const IPosition& GetLastValidPosition() = 0;                                 // 5
  virtual const IPosition& GetPosition() = 0;                                          // 6
  virtual int GetStatus() = 0;                                                         // 7
  virtual void Reserved() = 0;                                                         // 8
  virtual const IStatistics& GetStatistics() = 0;                                      // 9
  virtual int Unsupported1() = 0;                                                      // 10
  virtual int Unsupported2() = 0;                                                      // 11
  virtual int SetEngineValue(int value) = 0;                                           // 12
  virtual void Detach() = 0;                                                           // 13
  virtual void UpdatePositionAndState(const IPosition& position, int status, bool silent) = 0;  // 14
};

// The client's side of tracking: told of every position the source gave.
class ITrackingListener {
 public:
  virtual ~ITrackingListener() {}                                 // 0, 1
  virtual void PositionUpdated(const IPosition& position) = 0;    // 2
};

class ITrackingService {
 public:
  virtual ~ITrackingService() {}                                                         // 0, 1
  // -15 when either is null; otherwise the position service's AddListener.
  virtual int StartTracking(ITrackingListener* listener, IPositionService* service) = 0;  // 2
  // -11 before a start.
  virtual int StopTracking() = 0;                                                         // 3
  virtual void Release() = 0;                                                             // 4
  virtual void PositionInfoUpdated(const IPosition& position, int status) = 0;            // 5
};

// One compass reading: heading and accuracy in degrees, two further values
// passed through from the source.
struct TCompassData {
  double heading = 0, accuracy = 0, value3 = 0, value4 = 0;
  bool operator==(const TCompassData& o) const {
    return heading == o.heading && accuracy == o.accuracy && value3 == o.value3 && value4 == o.value4;
  }
};

// Told of compass readings and of the compass status (0 running).
class ICompassListener {
 public:
  virtual ~ICompassListener() {}                                    // 0, 1
  virtual void CompassDataUpdated(const TCompassData& data) = 0;    // 2
  virtual void CompassStatusChanged(int32 status) = 0;              // 3
};

// A source of compass readings.
class ICompassSource {
 public:
  virtual ~ICompassSource() {}                                      // 0, 1
  virtual int AddListener(ICompassListener* listener) = 0;          // 2
  virtual int RemoveListener(ICompassListener* listener) = 0;       // 3
};

class ICompassService {
 public:
  virtual ~ICompassService() {}                                     // 0, 1
  virtual int32 GetUpdateInterval() = 0;                            // 2
  virtual const TCompassData& GetCompassData() = 0;                 // 3
  virtual int32 GetStatus() = 0;                                    // 4
  // -15 without a source.
  virtual int SetSource(ICompassSource* source) = 0;                // 5
  // -15 without a source, -11 for another than the set one.
  virtual int RemoveSource(ICompassSource* source) = 0;             // 6
  virtual void AddListener(ICompassListener* listener) = 0;         // 7
  virtual void RemoveListener(ICompassListener* listener) = 0;      // 8
  virtual void CompassDataUpdated(const TCompassData& data) = 0;    // 9
  virtual void CompassStatusChanged(int32 status) = 0;              // 10
  virtual void HeadingSmoothed(int32 heading) = 0;                  // 11
};

}  // namespace tq7Api
