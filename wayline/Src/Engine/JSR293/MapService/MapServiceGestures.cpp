// The map service's view operations beside the built ones: the two-finger
// gesture, the last broadcast position and the scene's online data
// volumes.
#include "Engine/Camera/MapController.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/Managers/SceneMgr.h"

void CMapService::Pinch(const vec2i& previous1, const vec2i& previous2, const vec2i& current1,
                        const vec2i& current2, bool keepHeading) {
  if (!m_pContext) return;
  CMapServiceScope scope(this);
  if (CMapController* mc = Controller()) mc->PinchZoom(previous1, previous2, current1, current2, !keepHeading);
}

void CMapService::SetLastPosition(const vec2d& position) { m_LastPosition.Set(position.y, position.x, 0); }

const tq7Api::ICoordinates& CMapService::GetLastPosition() const { return m_LastPosition; }

TOffboardDataTransferStatistics* CMapService::GetDataTransferStatistics() {
  return m_pSceneMgr ? &m_pSceneMgr->GetTransferStatistics() : nullptr;
}
