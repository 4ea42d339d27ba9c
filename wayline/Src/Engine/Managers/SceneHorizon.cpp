// What the sky of a tilted view reads of the scene: the map controller's
// camera and its view volume, the current map service's colours and the
// engine's camera fade.
#include <cmath>

#include "Engine/Camera/MapController.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/LayerMgr.h"
#include "Engine/Managers/LabelMgr.h"
#include "Engine/Managers/SceneMgr.h"
#include "Platform/Imaging/Offscreen.h"

const C3DCamera* CSceneMgr::TSkyView::Camera() const {
  const CMapController* mc = m_pScene->GetMapController();
  return mc ? &mc->GetCamera() : nullptr;
}

bool CSceneMgr::TSkyView::IsController3D() {
  const C3DCamera* c = Camera();
  return c && c->GetMode() == 0 && c->GetFrustum();
}

// The corners in camera units (map units x 32) from the eye's ground point,
// the height up: the space the map's 3-D shapes are drawn in.
void CSceneMgr::TSkyView::GetFrustum(double corners[8][3], double* farDistance) {
  const C3DCamera* c = Camera();
  const CViewFrustum* f = c ? c->GetFrustum() : nullptr;
  *farDistance = 0.0;
  if (!f) return;
  const vec3i& eye = c->GetPosition();
  for (int32 i = 0; i < CViewFrustum::kCorners; ++i) {
    const vec3d& p = f->GetCorner(i);
    corners[i][0] = p.x * 32.0 - eye.x;
    corners[i][1] = p.y * 32.0;
    corners[i][2] = p.z * 32.0 - eye.z;
  }
  *farDistance = double(f->GetFar()) * 32.0;
}

float CSceneMgr::TSkyView::GetFirstScale() {
  const C3DCamera* c = Camera();
  return c ? c->horizontalScale : 1.0f;
}

int32 CSceneMgr::TSkyView::GetLevel() {
  const C3DCamera* c = Camera();
  return c ? c->GetPosition().y : 0;
}

void CSceneMgr::TSkyView::GetThirdAxis(double axis[3]) {
  const C3DCamera* c = Camera();
  const vec3 a = c ? *c->GetAxis(C3DCamera::eAxeZ) : vec3(0, 0, 0);
  axis[0] = a.x;
  axis[1] = a.y;
  axis[2] = a.z;
}

// The view's horizontal angle as a share of the panorama's 512 units a
// half turn: a panel shows as much of the sky as the view's width covers.
float CSceneMgr::TSkyView::GetViewWidth() {
  const C3DCamera* c = Camera();
  const CViewFrustum* f = c ? c->GetFrustum() : nullptr;
  return f ? (f->GetLeft() + f->GetRight()) * 512.0f / 360.0f : 0.0f;
}

float CSceneMgr::TSkyView::GetHeadingDegrees() {
  const C3DCamera* c = Camera();
  return c ? c->GetAngleDegrees(C3DCamera::eAxeY) : 0.0f;
}

double CSceneMgr::TSkyView::ProjectScreenY(const int32 p[3]) {
  const C3DCamera* c = Camera();
  if (!c) return 0.0;
  // p: the corners' camera units times 32
  const vec3i& eye = c->GetPosition();
  const vec3i at(eye.x + int32(std::lround(p[0] / 32.0)), int32(std::lround(p[1] / 32.0)),
                 eye.z + int32(std::lround(p[2] / 32.0)));
  vec2 s;
  return c->TransformToScreen3DS(at, s) ? double(s.y) : 0.0;
}

void CSceneMgr::TSkyView::GetScreenSize(int32* width, int32* height) {
  const C3DCamera* c = Camera();
  *width = c ? c->GetScreenWidth() : 0;
  *height = c ? c->GetScreenHeight() : 0;
}

void CSceneMgr::TSkyView::SetMapRect(const recti& r) {
  if (r == m_mapRect) return;
  m_mapRect = r;
  if (m_pScene->m_pLabelMgr) m_pScene->m_pLabelMgr->SetScreenRect(r);
}

int32 CSceneMgr::TSkyView::GetDayNightPhase() {
  if (!m_pScene->GetCurrentMapService()) return 0;
  return m_pScene->m_pLayerMgr && m_pScene->m_pLayerMgr->IsNightColors() ? 255 : 0;
}

int32 CSceneMgr::TSkyView::GetSkyAlpha() { return m_pScene->m_pEngine ? m_pScene->m_pEngine->GetCameraFade() : 255; }

// The panorama of the resource folder: a JPEG or PNG coded picture.
bool CSceneMgr::TSkyView::LoadSkyImage(const char* name, tq7POffscreen& image) {
  tq7PWString path;
  m_pScene->m_worldDataHost.GetResourceBase(path);
  path.Append(u"Data/Res/");
  path.AppendUTF8(name);
  return image.LoadJPGFile(path.GetString(), tq7POffscreen::ptMemory, 32, tq7POffscreen::clrTypeRGB, 4) ||
         image.LoadPNG(path.GetString(), tq7POffscreen::ptMemory, 32, tq7POffscreen::clrTypeRGB, 4);
}
