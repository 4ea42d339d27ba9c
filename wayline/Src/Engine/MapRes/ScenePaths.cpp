/*
 * Links the current map service's paths to the scene's managers. Prepare and Draw hand this object
 * to the path collection as its canvas, and the other methods answer the canvas calls from the map
 * controller, the layer, style and label managers, the renderer or the strips. These are looked up
 * on each call and may be missing, in which case a query gives a neutral value and a drawing call
 * does nothing.
 */
#include "Engine/MapRes/ScenePaths.h"

#include <cmath>
#include <string>

#include "Engine/Camera/MapController.h"
#include "Engine/Managers/SceneMgr.h"

CPathsCollection* CScenePaths::Paths() const {
  CMapService* service = m_scene.GetCurrentMapService();
  return service ? &service->GetPaths() : nullptr;
}

bool CScenePaths::Prepare() {
  CPathsCollection* paths = Paths();
  // Having nothing to cull counts as success, so false comes from Culling alone.
  return !paths || !m_scene.GetMapController() || paths->Culling(*this);
}

bool CScenePaths::Draw() {
  CPathsCollection* paths = Paths();
  return !paths || !m_pStrips || !m_scene.GetMapController() || paths->Render(*this);
}

bool CScenePaths::IsRectVisible(const recti& rect) {
  CMapController* mc = m_scene.GetMapController();
  return mc && mc->IsRectVisible(rect, false);
}

float CScenePaths::GetAltitude() {
  CMapController* mc = m_scene.GetMapController();
  return mc ? mc->GetAltitude() : 0.f;
}

// The number counts on from eColor0, so 2 asks for eColor0 + 2. Without a layer manager the colour
// is 0.
uint32 CScenePaths::GetRouteColour(int32 number) {
  uint32 colour = 0;
  if (CLayerMgr* layers = m_scene.GetLayerMgr())
    layers->GetLayerColor(CLayerMgr::eRoutes, CLayerMgr::eRoute, false, colour, CLayer::EProperty(CLayer::eColor0 + number));
  return colour;
}

float CScenePaths::GetRouteLineWidth(int32 selection) {
  CRenderStyleMgr* styles = m_scene.GetRenderStyleMgr();
  return styles ? styles->GetLineWidth(CRenderStyleMgr::eRoutes, 0, CRenderStyleMgr::ESelection(selection)) : 0.f;
}

float CScenePaths::GetLongitudeScale() {
  CMapController* mc = m_scene.GetMapController();
  return mc ? mc->GetCamera().GetLongitudeScale() : 1.f;
}

void CScenePaths::BeginBatch() {
  if (m_pStrips) m_pStrips->BeginBatch();
}

void CScenePaths::Flush() {
  if (m_pStrips) m_pStrips->Flush();
}

void CScenePaths::DrawArea(const vec2i* points, int32 count, uint32 colour) {
  if (m_pStrips) m_pStrips->DrawArea(points, count, colour);
}

void CScenePaths::BeginMarkers() {
  // The projection stays switched until EndMarkers, so the two calls must come in pairs.
  if (IEngineRenderer* r = m_scene.GetRenderer()) r->SetScreenProjection(1);
}

void CScenePaths::EndMarkers() {
  if (IEngineRenderer* r = m_scene.GetRenderer()) r->SetScreenProjection(0);
}

bool CScenePaths::ProjectToScreen(double longitude, double latitude, vec2& screen) {
  CMapController* mc = m_scene.GetMapController();
  vec2i s;
  // Degrees are rounded to the nearest 1/100000: 11.25 becomes 1125000. On failure the caller's
  // screen point is left as it was.
  const vec2i map(int32(std::lround(longitude * 100000.0)), int32(std::lround(latitude * 100000.0)));
  if (!mc || !mc->GetCamera().TransformToScreen(map, s)) return false;
  screen = vec2(float(s.x), float(s.y));
  return true;
}

void CScenePaths::DrawIcon(int32 icon, const rectf& square, uint32 colour) {
  IEngineRenderer* r = m_scene.GetRenderer();
  CLabelMgr* labels = m_scene.GetLabelMgr();
  if (!r || !labels) return;
  r->SetColor(colour, 1);
  rectf uv;
  const int32 texture = labels->DrawIcon(uint32(icon), uv, int32(square.right - square.left),
                                         int32(square.bottom - square.top), 0, 0);
  // -1 means there is no texture to draw, yet EndIconDrawing is still called to close what
  // DrawIcon began.
  if (texture != -1) r->DrawTexturedRect(square, uv, uint32(texture));
  labels->EndIconDrawing();
}

void CScenePaths::DrawNumber(int32 number, const vec2& at, int32 fontSize, int32 style, uint32 colour) {
  IEngineRenderer* r = m_scene.GetRenderer();
  if (!r) return;
  const std::string digits = std::to_string(number);
  // The text of a number is plain ASCII, so widening it char by char gives valid UTF-16.
  const std::u16string text(digits.begin(), digits.end());
  r->SetFontSize(fontSize, false);
  r->SetFontStyle(style);
  r->SetColor(colour, 1);
  r->SetTextPosition(int32(at.x), int32(at.y));
  r->DrawText(text.c_str(), 1.0f, 0);
}
