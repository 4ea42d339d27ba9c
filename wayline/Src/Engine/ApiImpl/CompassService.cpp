#include "Engine/ApiImpl/CompassService.h"

namespace tq7ApiImpl {

CCompassServiceImpl::CCompassServiceImpl() : m_smoother(this, TQ7::GSensor::HeadingSmoother::kNone) {}

CCompassServiceImpl::~CCompassServiceImpl() {
  m_status = kNoStatus;
  for (uint32 i = 0; i < m_listeners.size(); ++i) m_listeners[i]->CompassStatusChanged(kNoStatus);
  if (m_pSource && m_running) m_pSource->RemoveListener(this);
}

int CCompassServiceImpl::SetSource(tq7Api::ICompassSource* source) {
  if (!source) return -15;
  if (m_running && source == m_pSource) return 0;
  // A source replaced while running lets go of this service: it could no
  // longer be removed, and would call the service after it went.
  if (m_running && m_pSource) m_pSource->RemoveListener(this);
  m_pSource = source;
  if (m_running) m_pSource->AddListener(this);
  return 0;
}

int CCompassServiceImpl::RemoveSource(tq7Api::ICompassSource* source) {
  if (!source) return -15;
  if (source != m_pSource) return -11;
  m_pSource->RemoveListener(this);
  m_pSource = nullptr;
  return 0;
}

void CCompassServiceImpl::AddListener(tq7Api::ICompassListener* listener) {
  if (!listener) return;
  for (uint32 i = 0; i < m_listeners.size(); ++i)
    if (m_listeners[i] == listener) return;
  m_listeners.push_back(listener);
}

void CCompassServiceImpl::RemoveListener(tq7Api::ICompassListener* listener) {
  for (uint32 i = 0; i < m_listeners.size(); ++i)
    if (m_listeners[i] == listener) {
      m_listeners.erase(m_listeners.begin() + i);
      return;
    }
}

void CCompassServiceImpl::CompassDataUpdated(const tq7Api::TCompassData& data) {
  // A reading equal to the last one changes nothing (compared with the
  // reading as it came: the stored one holds the smoothed heading and the
  // known accuracy).
  if (m_hasReading && data == m_lastReading) return;
  m_hasReading = true;
  m_lastReading = data;
  m_data = data;
  if (m_data.accuracy == double(kUnknownAccuracy)) m_data.accuracy = 5.0;
  // Taken over by the smoother: it reports on its timer.
  if (m_smoother.SetHeading(int16(int32(data.heading)))) return;
  HeadingSmoothed(m_smoother.GetShown());
}

void CCompassServiceImpl::HeadingSmoothed(int32 heading) {
  m_data.heading = heading;
  for (uint32 i = 0; i < m_listeners.size(); ++i) m_listeners[i]->CompassDataUpdated(m_data);
}

void CCompassServiceImpl::CompassStatusChanged(int32 status) {
  if (status == m_status) return;
  m_status = status;
  if (status == 0) m_smoother.Reset(TQ7::GSensor::HeadingSmoother::kNone);
  for (uint32 i = 0; i < m_listeners.size(); ++i) m_listeners[i]->CompassStatusChanged(status);
}

void CCompassServiceImpl::Start() {
  if (!m_running && m_pSource) m_pSource->AddListener(this);
  m_running = true;
}

void CCompassServiceImpl::Stop() {
  if (m_running && m_pSource) m_pSource->RemoveListener(this);
  m_running = false;
}

}  // namespace tq7ApiImpl
