/*
 * Answers the surface renderer's questions from the scene, its layer manager and the solar
 * calculator, and holds one process-wide maker function in an atomic, so that storing and reading
 * it from different threads does not race.
 */
#include "Engine/Managers/SceneSurfaces.h"

#include <atomic>

#include "Engine/Managers/SceneMgr.h"
#include "SearchSys/inc/Common/SunriseSunset.h"

namespace {
std::atomic<TSurfaceRendererMaker> g_maker{nullptr};
}

void SetSurfaceRendererMaker(TSurfaceRendererMaker maker) { g_maker.store(maker); }

TSurfaceRendererMaker GetSurfaceRendererMaker() { return g_maker.load(); }

void CSceneSurfaceHost::SetRedrawFlags(uint32 flags) { m_pScene->SetRedrawFlags(flags); }

// Keeps bit 0 alone: mode 3 gives 1, mode 2 gives 0.
uint32 CSceneSurfaceHost::Get3DDisplayFlags() { return m_pScene->GetSatelliteMode() & 1u; }

uint32 CSceneSurfaceHost::GetWallLayerColour() {
  uint32 colour = 0xFFFFFFFFu;
  CLayerMgr* layers = m_pScene->GetLayerMgr();
  if (layers && layers->IsInitialised())
    layers->GetLayerColor(CLayerMgr::eAreas, 17, false, colour, CLayer::eColor1);
  return colour;
}

bool CSceneSurfaceHost::ComputeSunPosition(double latitude, double longitude, float altitude, int64 timeUs,
                                           double& zenith, double& azimuth) {
  TSunRequest r;
  r.latitude = latitude;
  r.longitude = longitude;
  r.elevation = altitude;
  r.time = tq7PTime(timeUs);
  // The :: is needed, as the member of the same name hides the global function. On failure zenith
  // and azimuth stay untouched.
  if (!::ComputeSunPosition(r)) return false;
  zenith = r.zenith;
  azimuth = r.azimuth;
  return true;
}
