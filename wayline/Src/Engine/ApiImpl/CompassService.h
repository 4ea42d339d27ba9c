// The compass service of the public interface: takes the readings of its
// compass source, smooths the heading and tells its listeners; the sensor
// system starts and stops it with its compass feed.
#pragma once
#include <PositionApi.h>

#include "Engine/Gps/HeadingSmoother.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/stl/vector.h"

namespace tq7ApiImpl {

class CCompassServiceImpl : public tq7Api::ICompassService,
                            public tq7Api::ICompassListener,
                            public TQ7::GSensor::IHeadingSmootherObserver,
                            public tq7Alloc {
 public:
  enum : int32 { kUpdateInterval = 50, kUnknownAccuracy = 32768, kNoStatus = 1 };
  CCompassServiceImpl();
  ~CCompassServiceImpl() override;
  CCompassServiceImpl(const CCompassServiceImpl&) = delete;
  CCompassServiceImpl& operator=(const CCompassServiceImpl&) = delete;

  int32 GetUpdateInterval() override { return kUpdateInterval; }
  const tq7Api::TCompassData& GetCompassData() override { return m_data; }
  int32 GetStatus() override { return m_status; }
  int SetSource(tq7Api::ICompassSource* source) override;
  int RemoveSource(tq7Api::ICompassSource* source) override;
  void AddListener(tq7Api::ICompassListener* listener) override;
  void RemoveListener(tq7Api::ICompassListener* listener) override;
  void CompassDataUpdated(const tq7Api::TCompassData& data) override;
  void CompassStatusChanged(int32 status) override;
  void HeadingSmoothed(int32 heading) override;
  void OnShownHeading(int16 heading) override { HeadingSmoothed(heading); }

  // Registers with the source (when one is set) unless running.
  void Start();
  // Unregisters from the source when running.
  void Stop();
  bool IsRunning() const { return m_running; }
  const tq7std::vector<tq7Api::ICompassListener*>& GetListeners() const { return m_listeners; }

  // The service the services manager hands out; null when it has none.
  static CCompassServiceImpl*& Instance() {
    static CCompassServiceImpl* service = nullptr;
    return service;
  }

 private:
  int32 m_status = kNoStatus;
  tq7Api::TCompassData m_data;
  tq7Api::TCompassData m_lastReading;
  bool m_hasReading = false;
  tq7Api::ICompassSource* m_pSource = nullptr;
  tq7std::vector<tq7Api::ICompassListener*> m_listeners;
  TQ7::GSensor::HeadingSmoother m_smoother;
  bool m_running = false;
};

}  // namespace tq7ApiImpl
