// The position service of the public interface: the current position and
// status, the last valid position, the trip statistics, and the listeners
// told of every update.
#pragma once
#include <PositionApi.h>

#include "Engine/ApiImpl/PositionValues.h"
#include "Platform/TQ7MemMgr.h"
#include "Platform/TQ7Time.h"
#include "Platform/stl/vector.h"

class CSensorSys;

namespace tq7Api {
class IPositionSource;
}

namespace tq7ApiImpl {

class CPositionService : public tq7Api::IPositionService, public tq7Alloc {
 public:
  enum : int32 { kNoPosition = 2 };
  CPositionService();
  ~CPositionService() override;
  CPositionService(const CPositionService&) = delete;
  CPositionService& operator=(const CPositionService&) = delete;

  int AddListener(tq7Api::IPositionListener* listener, int intervalMs) override;
  int RemoveListener(tq7Api::IPositionListener* listener) override;
  int GetUpdateInterval() override { return m_interval; }
  const tq7Api::IPosition& GetLastValidPosition() override { return m_lastValid; }
  const tq7Api::IPosition& GetPosition() override { return m_position; }
  int GetStatus() override { return m_status; }
  void Reserved() override {}
  const tq7Api::IStatistics& GetStatistics() override { return m_statistics; }
  int Unsupported1() override { return -4; }
  int Unsupported2() override { return -4; }
  int SetEngineValue(int value) override;
  void Detach() override;
  // The position is a TPositionImpl (the engine's own positions).
  void UpdatePositionAndState(const tq7Api::IPosition& position, int status, bool silent) override;

  // Gives the source to the sensor system (null switches its position feed
  // off); 0.
  int32 SetSource(tq7Api::IPositionSource* source);
  void SetSensorSys(CSensorSys* sensors) { m_pSensors = sensors; }
  int32 GetEngineValue() const { return m_engineValue; }

 private:
  struct TListenerRecord {
    tq7Api::IPositionListener* listener;
    int32 interval;
    int64 notified;
  };
  void Notify();

  TPosStatisticsImpl m_statistics;
  int32 m_status = kNoPosition;
  int32 m_interval = 0;
  TPositionImpl m_lastValid;
  TPositionImpl m_position;
  tq7std::vector<TListenerRecord> m_listeners;
  CSensorSys* m_pSensors = nullptr;
  int32 m_engineValue = 0;
};

}  // namespace tq7ApiImpl
