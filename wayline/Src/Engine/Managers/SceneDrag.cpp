// Touch drags of the map and the fling that follows a quick release.
#include <cmath>

#include "Engine/Camera/MapController.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/SceneMgr.h"
#include "Platform/Services/Numeric.h"

namespace {
constexpr float kSampleWindowMs = 500;
// Redraw reason bit 2 (value 4), the one each drag step and scene update clear.
constexpr uint32 kRedrawDrag = 4;
}  // namespace

// The view, the layer and extension visibility for the camera altitude and
// the redraw after a drag move.
void CSceneMgr::AfterDragMove(CMapController& mc, bool layerFlag) {
  mc.UpdateView(false);
  if (m_bShowMapLayers) {
    const float altitude = mc.GetAltitude();
    if (m_pLayerMgr) m_pLayerMgr->UpdateVisibility(altitude, layerFlag);
    GetMapResExtMgr().UpdateVisibility(altitude);
  }
  SetRedrawFlags(3);
}

void CSceneMgr::BeginDrag() {
  m_bDragging = true;
  m_dragWatch.Reset();
  m_dragWatch.Start();
  m_dragSamples.clear();
}

bool CSceneMgr::DragBy(int32 dx, int32 dy) {
  m_nRedrawMask &= ~kRedrawDrag;
  CMapController* mc = GetMapController();
  if (AnyKeyActionRunning() || !mc || mc->IsFreeViewMode()) return false;
  const vec2i centre((0 + m_pEngine->GetWidth()) / 2, (0 + m_pEngine->GetHeight()) / 2);
  C3DCamera& camera = mc->GetCamera();
  vec2i target;
  if (!camera.TransformToWorldS(vec2(float(centre.x - dx), float(centre.y - dy)), target, 0)) return false;
  // Camera units (1/32 map unit) throughout.
  const vec3i eye = camera.GetPosition();
  float ex = float(dx), ey = float(dy);
  vec2i old;  // the position now: the ground under the centre
  if (camera.GetMode() == 1 && camera.IsStraightDown() &&
      camera.TransformToWorldS(vec2(float(centre.x), float(centre.y)), old, 0)) {
    // A straight move on a top-down map keeps the other coordinate exactly;
    // the move is then measured on screen.
    if (dx == 0) target.x = old.x;
    if (dy == 0) target.y = old.y;
    vec2 a, b;
    if (camera.TransformToScreenS(old, a) && camera.TransformToScreenS(target, b)) ex = a.x - b.x, ey = a.y - b.y;
  }
  mc->SetCameraPosition(vec3i(target.x, eye.y, target.y), centre, 0, nullptr, false, false);
  AfterDragMove(*mc, camera.GetMode() == 1);
  RecordDragSample(ex, ey);
  return true;
}

bool CSceneMgr::DragTo(const vec2i& from, const vec2i& to) {
  m_nRedrawMask &= ~kRedrawDrag;
  CMapController* mc = GetMapController();
  if (AnyKeyActionRunning() || !mc || mc->IsFreeViewMode()) return false;
  C3DCamera& camera = mc->GetCamera();
  vec2i grabbed;
  if (!camera.TransformToWorldS(vec2(float(from.x), float(from.y)), grabbed, 0)) return false;
  mc->SetCameraPosition(vec3i(grabbed.x, camera.GetPosition().y, grabbed.y), to, 0, nullptr, false, false);
  AfterDragMove(*mc, mc->IsFlatView());
  RecordDragSample(float(to.x - from.x), float(to.y - from.y));
  return true;
}

void CSceneMgr::RecordDragSample(float dx, float dy) {
  const float t = float(m_dragWatch.GetCurrent(1));
  // The samples are in time order: drop the ones before the window.
  uint32 lo = 0, hi = m_dragSamples.size();
  while (lo < hi) {
    const uint32 mid = (lo + hi) / 2;
    if (m_dragSamples[mid].time < t - kSampleWindowMs)
      lo = mid + 1;
    else
      hi = mid;
  }
  for (; lo > 0; --lo) m_dragSamples.pop_front();
  const float d2 = dx * dx + dy * dy;
  m_dragSamples.push_back(TDragSample{d2 > 0 ? d2 * FastInvSqrt(d2) : 0.f, t});
}

float CSceneMgr::GetDragSpeed() const {
  const uint32 n = m_dragSamples.size();
  if (n == 0) return 0;
  const TDragSample& last = m_dragSamples[n - 1];
  if (n == 1) return last.distance / 0.025f;
  const float dt = std::fmax((last.time - m_dragSamples[n - 2].time) * 0.001f, 0.01f);
  return last.distance / dt;
}

void CSceneMgr::SetFlingVector(int32 x, int32 y) {
  if (x != 0 || y != 0) {
    m_flingWatch.Reset();
    m_flingWatch.Start();
  }
  m_flingVector = vec2i(x, y);
}

void CSceneMgr::StartFling(tq7Api::IProgressListener* listener) {
  if (m_flingVector.x == 0 && m_flingVector.y == 0) return;
  CMapController* mc = GetMapController();
  if (int64(m_flingWatch.GetCurrent(1)) <= 99 && mc) {
    CJSRServer* server = GetJSRServer();
    if (CMapService* service = server ? server->GetCurrentMapService() : nullptr) {
      service->SetProgressListener(listener);
      service->NotifyProgressListener(1, 0);
    }
    mc->Fling(m_flingVector.x, m_flingVector.y);
  }
  m_flingVector = vec2i(0, 0);
}
