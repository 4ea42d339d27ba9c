/*
 * Registers the traffic object with a scene for its lifetime, passes the on/off switch on to the
 * scene's maps and holds the other preferences within fixed limits. The download counters are made
 * on demand and shared, so they can outlive this object.
 */
#include "Engine/ApiImpl/Traffic.h"

#include <new>

#include "Engine/Managers/SceneMgr.h"
#include "Engine/QTMap/QTMultiMapMgr.h"
#include "Platform/Logger.h"
#include "Platform/Startup/StaticData.h"

namespace {

int32 Clamp(int32 value, int32 low, int32 high) { return value < low ? low : value > high ? high : value; }

}  // namespace

CTraffic::CTraffic(CSceneMgr* scene)
    : m_pScene(scene ? scene : (CStaticData::Exists() ? CStaticData::GetSceneMgr() : nullptr)) {
  if (m_pScene) m_pScene->SetTraffic(this);
}

CTraffic::~CTraffic() {
  // Another traffic object may have registered since; its entry must stay.
  if (m_pScene && m_pScene->GetTraffic() == this) m_pScene->SetTraffic(nullptr);
  if (m_Statistics) {
    TQ7_LOG(TQ7_LOG_ERROR, "#### Traffic total uploaded: %u KB", unsigned(m_Statistics->GetSentKilobytes()));
    TQ7_LOG(TQ7_LOG_ERROR, "#### Traffic total downloaded: %u KB", unsigned(m_Statistics->GetReceivedKilobytes()));
  }
  m_Statistics.reset();
}

// Null until GetSharedTransferStatistics has made the counters; the caller doesn't own them.
tq7Api::ITransferStatistics* CTraffic::GetTransferStatistics() { return m_Statistics.get(); }

std::shared_ptr<TOffboardDataTransferStatistics> CTraffic::GetSharedTransferStatistics() {
  if (!m_Statistics) {
    // A failed allocation leaves the downloads uncounted.
    TOffboardDataTransferStatistics* statistics = new (std::nothrow) TOffboardDataTransferStatistics();
    if (statistics) {
      try {
        m_Statistics.reset(statistics);
      } catch (const std::bad_alloc&) {
        // When reset throws, it has already deleted the new object, so nothing is left to free
        // here.
        m_Statistics.reset();
      }
    }
  }
  return m_Statistics;
}

int CTraffic::SetEnabled(bool enabled) {
  if (enabled == m_Enabled) return 0;
  m_Enabled = enabled;
  if (m_pScene) m_pScene->GetMultiMapMgr().SetTraffic(enabled);
  return 0;
}

int CTraffic::SetUpdateInterval(int seconds) {
  // Out-of-range values are adjusted, not refused: 60 becomes 240 and the result is still 0.
  m_UpdateInterval = Clamp(seconds, kMinUpdateInterval, kMaxUpdateInterval);
  return 0;
}

int CTraffic::SetDataValidity(int seconds) {
  m_DataValidity = Clamp(seconds, kMinDataValidity, kMaxDataValidity);
  return 0;
}

int CTraffic::SetDownloadRadius(int metres) {
  m_DownloadRadius = Clamp(metres, kMinDownloadRadius, kMaxDownloadRadius);
  return 0;
}
