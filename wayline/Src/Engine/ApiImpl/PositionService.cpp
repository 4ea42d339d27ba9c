/*
 * Holds the latest position and its status, feeds valid positions into the trip statistics and
 * calls the registered listeners one after another, inside the call that brought the update.
 * UpdatePositionAndState is the way in and Notify the way out. The shortest interval the listeners
 * asked for is kept as the update interval. Detach returns to the no-position status and takes the
 * source from the sensor system, but keeps the listeners.
 */
#include "Engine/ApiImpl/PositionService.h"

#include "Engine/Gps/GpsSys.h"
#include "Platform/Logger.h"

namespace tq7ApiImpl {

namespace {
int64 NowMicros() {
  tq7PTime now;
  now.SetNowUTC();
  return now.GetValue();
}
}  // namespace

CPositionService::CPositionService() {
  m_lastValid.Reset();
  m_position.Reset();
}

CPositionService::~CPositionService() {}

int CPositionService::AddListener(tq7Api::IPositionListener* listener, int intervalMs) {
  if (!listener) return -15;
  TListenerRecord r = {listener, intervalMs, NowMicros()};
  if (!m_listeners.push_back(r)) return -14;
  if (m_interval == 0 || m_interval > intervalMs) m_interval = intervalMs;
  return 0;
}

int CPositionService::RemoveListener(tq7Api::IPositionListener* listener) {
  uint32 i = 0;
  while (i < m_listeners.size() && m_listeners[i].listener != listener) ++i;
  if (i == m_listeners.size()) return -11;
  m_listeners.erase(m_listeners.begin() + i);
  // The minimum is worked out afresh, since the listener that left may have set it: of 1000 and
  // 500, removing 500 leaves 1000, and an empty list leaves 0.
  m_interval = 0;
  for (uint32 k = 0; k < m_listeners.size(); ++k)
    if (k == 0 || m_listeners[k].interval < m_interval) m_interval = m_listeners[k].interval;
  return 0;
}

int CPositionService::SetEngineValue(int value) {
  m_engineValue = value;
  return 0;
}

void CPositionService::Detach() {
  m_status = kNoPosition;
  m_statistics.Reset();
  SetSource(nullptr);
  m_engineValue = 0;
}

int32 CPositionService::SetSource(tq7Api::IPositionSource* source) {
  if (m_pSensors) m_pSensors->SetPositionSource(source);
  return 0;
}

void CPositionService::UpdatePositionAndState(const tq7Api::IPosition& position, int status, bool silent) {
  m_position.Assign(static_cast<const TPositionImpl&>(position));
  const int32 old = m_status;
  m_status = status;
  // Staying without a position is neither counted nor told; the change into kNoPosition still
  // reaches the listeners once.
  if (status == kNoPosition && old == kNoPosition) return;
  if (m_position.IsValid()) {
    // A silent update still counts in the statistics, but leaves the last valid position alone.
    if (!silent) m_lastValid.Assign(m_position);
    m_statistics.Update(m_position);
  }
  if (!silent) Notify();
}

void CPositionService::Notify() {
  // A listener that registers or unregisters one while it is told restarts
  // the round once; a second change in the same update ends it (a listener
  // adding one on every call would otherwise never let it finish).
  bool restarted = false;
  uint32 i = 0;
  while (i < m_listeners.size()) {
    const uint32 before = m_listeners.size();
    m_listeners[i].notified = NowMicros();
    m_listeners[i].listener->PositionInfoUpdated(m_position, m_status);
    if (m_listeners.size() != before) {
      TQ7_LOG(TQ7_LOG_ERROR,
              "Position service - Registering/Unregistering a position listener while in PositionInfoUpdated is not "
              "allowed");
      if (restarted) return;
      restarted = true;
      i = 0;
      continue;
    }
    ++i;
  }
}

}  // namespace tq7ApiImpl
