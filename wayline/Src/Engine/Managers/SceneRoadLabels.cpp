// Road label items from the named links of the visible tiles, and the road
// labeller's view of the scene's camera, controller and renderer.
#include "Engine/Managers/SceneRoadLabels.h"

#include <algorithm>
#include <cmath>

#include "Engine/Camera/MapController.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Managers/SceneMgr.h"
#include "Engine/MapRes/Link.h"
#include "Engine/MapRes/RoaTileData.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/QTMap/QTreeNode.h"

TLinkRoadLabelItem::TLinkRoadLabelItem(const vec2i* pts, int32 n, const wchar* name)
    : m_points(pts, pts + (n > 0 ? n : 0)), m_name(name ? name : u"") {
  m_pText = m_name.c_str();
}

bool TLinkRoadLabelItem::BuildPath(CRoadLabeller& roads) {
  const vec2i c = roads.GetFrameCentre();
  const float hs = roads.GetHorizontalScale() != 0 ? roads.GetHorizontalScale() : 1;
  std::vector<vec2> local(m_points.size());
  for (size_t i = 0; i < m_points.size(); ++i)
    local[i] = vec2(float(m_points[i].x - c.x) / hs, float(c.y - m_points[i].y));
  m_pathCentre = c;
  m_pathScale = hs;
  m_flags &= ~uint32(kRebuildPath);
  return BuildLabelPath(local.data(), int32(local.size()), roads.GetPathTolerance(), m_path) == 1;
}

bool TLinkRoadLabelItem::Build(CRoadLabeller& roads) {
  if (m_name.empty() || m_points.size() < 2 || !BuildPath(roads)) return false;
  const int32 n = int32(m_name.size());
  if (!m_advances.resize(uint32(n), 0)) return false;
  m_textWidth = roads.MeasureText(m_pText, n, m_advances.data());
  if (m_textWidth <= 0) return false;
  // labels one text width plus the repeat distance apart
  const float step = m_textWidth + roads.GetMinRepeatDistance();
  int32 count = step > 0 ? int32(m_path.length / step) : 1;
  count = std::max(1, std::min(count, 15));
  m_anchors.clear();
  for (int32 k = 0; k < count; ++k) m_anchors.push_back(m_path.length * float(2 * k + 1) / float(2 * count));
  m_sets.clear();
  TRoadAnchorSet set;
  set.n = int16(count);
  set.maxLabels = int16(count > 1 ? count : 0);
  return m_sets.push_back(set);
}

bool TLinkRoadLabelItem::Prepare(CRoadLabeller& roads) {
  if (!(m_flags & kRebuildPath) && m_pathCentre == roads.GetFrameCentre() &&
      m_pathScale == roads.GetHorizontalScale())
    return true;
  return BuildPath(roads);
}

void TSceneRoadTile::DropItems() {
  TRoadLabelTile::DropItems();
  for (TLinkRoadLabelItem* item : owned) delete item;
  owned.clear();
  filled = false;
}

namespace {
// The road's first plain name (its names read from the map when no label
// collection has read them yet), or null.
const wchar* PlainName(CLink& link, CRoaTileData& roads) {
  if (link.m_nameOffset == CLink::kNone || !link.FillValidNames(&roads)) return nullptr;
  const TLinkNameList* names = link.GetNames();
  if (!names) return nullptr;
  for (uint32 k = 0; k < names->count; ++k)
    if (names->items[k].type == -1 && names->items[k].text && names->items[k].text[0]) return names->items[k].text;
  return nullptr;
}
}  // namespace

void TSceneRoadTile::Fill(CRoaTileData& roads) {
  filled = true;
  // A street is stored as many short links: its name goes along the chain
  // of consecutive links of one class that carry the same name and meet end
  // to end, not along each link on its own.
  std::vector<vec2i> chain;
  const wchar* chainName = nullptr;
  uint32 chainNameId = CLink::kNone;
  bool failed = false;
  auto flush = [&](uint32 cls) {
    if (chainName && chain.size() >= 2 && !failed) {
      TLinkRoadLabelItem* item = new TLinkRoadLabelItem(chain.data(), int32(chain.size()), chainName);
      if (!item || !owned.push_back(item)) {
        delete item;
        failed = true;
      } else {
        lists[cls].push_back(item);
      }
    }
    chain.clear();
    chainName = nullptr;
    chainNameId = CLink::kNone;
  };
  for (uint32 cls = 0; cls < uint32(kRoadLabelClasses) && cls < CRoaTileData::kClasses; ++cls) {
    CLink* links = roads.GetLinks(cls);
    for (uint32 i = 0; links && i < roads.GetLinkCount(cls); ++i) {
      CLink& link = links[i];
      const wchar* name = PlainName(link, roads);
      if (!name || link.m_nameOffset == CLink::kNone || link.GetNumPoints() < 2 || !link.GetPoints()) continue;
      const vec2i* p = link.GetPoints();
      const uint32 n = link.GetNumPoints();
      const vec2i f = p[0], l = p[n - 1];
      if (!chain.empty() && chainNameId == link.m_nameOffset) {
        const vec2i S = chain.front(), E = chain.back();
        // the ends tried in the order the tile's street chains take them
        if (f == S) {
          std::vector<vec2i> head;
          for (uint32 k = n; k-- > 1;) head.push_back(p[k]);
          chain.insert(chain.begin(), head.begin(), head.end());
          continue;
        }
        if (l == S) {
          chain.insert(chain.begin(), p, p + n - 1);
          continue;
        }
        if (f == E) {
          chain.insert(chain.end(), p + 1, p + n);
          continue;
        }
        if (l == E) {
          for (uint32 k = n - 1; k-- > 0;) chain.push_back(p[k]);
          continue;
        }
      }
      flush(cls);
      chain.assign(p, p + n);
      chainName = name;
      chainNameId = link.m_nameOffset;
    }
    flush(cls);
  }
}

// ---------------------------------------------------------------------------

CSceneRoadLabelHost::~CSceneRoadLabelHost() {
  for (auto& t : m_tiles) delete t.second;
  for (TSceneRoadTile* t : m_leaving) delete t;
}

float CSceneRoadLabelHost::GetUnitsPerPixel() {
  CMapController* mc = m_pScene->GetMapController();
  if (mc && mc->GetMapUnitsPerPixel() > 0) return float(mc->GetMapUnitsPerPixel());
  C3DCamera* camera = m_pScene->GetCamera();
  const float s = camera ? camera->GetPixelSize(false) : 0;
  return s > 0 ? s : 1;
}

float CSceneRoadLabelHost::GetPitchDegrees() {
  C3DCamera* camera = m_pScene->GetCamera();
  return camera ? camera->GetTiltAngle() : 90;
}

void CSceneRoadLabelHost::GetScreenSize(int32& w, int32& h) {
  C3DCamera* camera = m_pScene->GetCamera();
  w = camera ? camera->GetScreenWidth() : 0;
  h = camera ? camera->GetScreenHeight() : 0;
}

int32 CSceneRoadLabelHost::GetFontHeight() {
  IEngineRenderer* r = m_pScene->GetRenderer();
  return r ? r->GetFontHeight() : IRoadLabelHost::GetFontHeight();
}

int32 CSceneRoadLabelHost::MeasureText(const wchar* text, int32 n, int32* widths) {
  IEngineRenderer* r = m_pScene->GetRenderer();
  if (!r) return IRoadLabelHost::MeasureText(text, n, widths);
  // each character's own advance: the glyphs of a name bent along its
  // road stand as far apart as the font sets them
  for (int32 i = 0; widths && i < n; ++i) widths[i] = -1;
  const int32 total = r->GetTextWidth(text, n, widths, 0);
  // a renderer that gives the whole width only: spread over the characters
  if (widths && n > 0 && widths[0] < 0)
    for (int32 i = 0; i < n; ++i) widths[i] = total * (i + 1) / n - total * i / n;
  return total;
}

bool CSceneRoadLabelHost::IsMapMoving() { return m_pScene->IsInMotion(); }

void CSceneRoadLabelHost::RaiseRefreshDeadline(int64 untilMs) { m_pScene->RaiseLabelRefreshDeadline(untilMs); }

int64 CSceneRoadLabelHost::NowMs() { return int64(CEngine::NowMs()); }

bool CSceneRoadLabelHost::IsPerspective() {
  C3DCamera* camera = m_pScene->GetCamera();
  return camera && !camera->IsFlatMode();
}

float CSceneRoadLabelHost::GetCameraPitchRadians() {
  C3DCamera* camera = m_pScene->GetCamera();
  return camera ? camera->GetAngle(C3DCamera::eAxeX) : 1.5707963f;
}

vec2i CSceneRoadLabelHost::GetViewCentre() {
  CMapController* mc = m_pScene->GetMapController();
  if (mc) mc->GetViewCentre(m_centre);
  if (C3DCamera* camera = m_pScene->GetCamera()) {
    const int32 origin[2] = {m_centre.x, m_centre.y};
    m_projection.Set(camera, origin);
  }
  return m_centre;
}

float CSceneRoadLabelHost::GetHorizontalScale() {
  C3DCamera* camera = m_pScene->GetCamera();
  // map x per local x: local units are the camera's (ground) units, so a
  // local length in pixels is the camera's pixel size wherever it points
  const float s = camera ? camera->GetInverseLongitudeScale() : 0;
  m_hScale = s > 0 ? s : 1;
  return m_hScale;
}

bool CSceneRoadLabelHost::GetClipLineFrustum(TClipLineFrustum& f) {
  C3DCamera* camera = m_pScene->GetCamera();
  CMapController* mc = m_pScene->GetMapController();
  if (!camera || !mc || camera->IsFlatMode() || !camera->GetFrustum()) return false;
  const CViewFrustum& fr = *camera->GetFrustum();
  // the two lower edges from the near plane to the far plane; the frustum's
  // corners are (x, height, z) in map units, the ground is height 0
  const int32 edges[2][2] = {{3, 7}, {2, 6}};
  for (int32 k = 0; k < 2; ++k) {
    const vec3d& a = fr.GetCorner(edges[k][0]);
    const vec3d& b = fr.GetCorner(edges[k][1]);
    f.origin[k] = vec3d(a.x, a.z, a.y);
    f.direction[k] = vec3d(b.x - a.x, b.z - a.z, b.y - a.y);
  }
  const CMapController::TViewFootprint& fp = mc->GetFootprint();
  f.firstCorner = fp.ptsS[0];
  f.lastCorner = fp.ptsS[3];
  return true;
}

vec2 CSceneRoadLabelHost::ProjectToScreen(const vec2& local, bool round) {
  const vec2 off(-1e6f, -1e6f);
  C3DCamera* camera = m_pScene->GetCamera();
  if (!camera) return off;
  // another view's camera since the frame began: the projection follows it
  if (m_projection.camera != camera) {
    const int32 origin[2] = {m_centre.x, m_centre.y};
    m_projection.Set(camera, origin);
  }
  const float p[2] = {local.x, local.y};
  if (round) {
    int32 s[2];
    return m_projection.ToScreen(p, s) ? vec2(float(s[0]), float(s[1])) : off;
  }
  float s[2];
  return m_projection.ToScreenF(p, s) ? vec2(s[0], s[1]) : off;
}

vec2 CSceneRoadLabelHost::GetCameraRight() {
  // the screen images of the local axes; the screen's x axis in local
  // units is the first column of their inverse
  const float k = 1000;
  const vec2 o = ProjectToScreen(vec2(0, 0), false), ex = ProjectToScreen(vec2(k, 0), false),
             ey = ProjectToScreen(vec2(0, k), false);
  if (o.x < -1e5f || ex.x < -1e5f || ey.x < -1e5f) return vec2(0, -1);
  const float a = ex.x - o.x, b = ey.x - o.x, c = ex.y - o.y, d = ey.y - o.y;
  const float det = a * d - b * c;
  if (std::fabs(det) < 1e-6f) return vec2(0, -1);
  const vec2 right(d / det, -c / det);
  const float n = std::sqrt(right.x * right.x + right.y * right.y);
  return n > 0 ? vec2(right.y / n, -right.x / n) : vec2(0, -1);
}

int32 CSceneRoadLabelHost::GetSceneMode() {
  const CMapService* service = m_pScene->GetCurrentMapService();
  return service ? service->GetSceneMode() : 0;
}

bool CSceneRoadLabelHost::CanDrawFrame() {
  return m_pScene->GetMapController() && m_pScene->GetCamera() && m_pScene->GetCurrentMap();
}

void CSceneRoadLabelHost::ReleaseLeftTiles() {
  for (size_t i = 0; i < m_leaving.size();) {
    TSceneRoadTile* t = m_leaving[i];
    bool used = false;
    if (m_pRoads)
      for (const TRoadLabelRecord& r : m_pRoads->Records()) used = used || r.m_pTile == t;
    if (used) {
      ++i;
      continue;
    }
    delete t;
    m_leaving.erase(m_leaving.begin() + long(i));
  }
}

void CSceneRoadLabelHost::GetVisibleTiles(tq7std::vector<TRoadLabelTile*>& out) {
  CQTMapMgr* map = m_pScene->GetCurrentMap();
  std::map<const CQTreeNode*, TSceneRoadTile*> now;
  if (map) {
    for (CQTreeNode* node : map->GetVisibleTiles()) {
      if (!node || !node->GetRoads()) continue;
      auto it = m_tiles.find(node);
      TSceneRoadTile* t = nullptr;
      if (it != m_tiles.end()) {
        t = it->second;
        m_tiles.erase(it);
      } else {
        t = new TSceneRoadTile();
        if (!t) continue;
      }
      // the roads are read once the tile's job has loaded them
      const uint16 status = node->GetStatus();
      if (!t->filled && (status & kTS_LoadRoads) && !(status & kTS_Pending)) t->Fill(*node->GetRoads());
      now[node] = t;
      out.push_back(t);
    }
  }
  // tiles that left the view: their names go (fading out while records hold them)
  for (auto& gone : m_tiles) {
    for (TLinkRoadLabelItem* item : gone.second->owned) item->m_flags |= TRoadLabelItem::kDeleted;
    m_leaving.push_back(gone.second);
  }
  m_tiles.swap(now);
  ReleaseLeftTiles();
}

// ---------------------------------------------------------------------------
// Drawing

void CSceneRoadLabelHost::BeginLabelText() {
  if (IEngineRenderer* r = m_pScene->GetRenderer()) {
    r->SetLabelProjection(1);
    r->BeginTextBatch();
  }
}

void CSceneRoadLabelHost::EndLabelText() {
  if (IEngineRenderer* r = m_pScene->GetRenderer()) {
    r->EndTextBatch();
    r->SetLabelProjection(0);
  }
}

void CSceneRoadLabelHost::BeginScreenText() {
  m_bScreenText = true;
  if (IEngineRenderer* r = m_pScene->GetRenderer()) {
    r->SetScreenProjection(1);
    r->BeginTextBatch();
  }
}

void CSceneRoadLabelHost::EndScreenText() {
  m_bScreenText = false;
  if (IEngineRenderer* r = m_pScene->GetRenderer()) {
    r->EndTextBatch();
    r->SetScreenProjection(0);
  }
}

float CSceneRoadLabelHost::GetSizeUnit() {
  IEngineRenderer* r = m_pScene->GetRenderer();
  return r ? r->GetSizeUnitX() : 1;
}

uint32 CSceneRoadLabelHost::GetColor() {
  IEngineRenderer* r = m_pScene->GetRenderer();
  return r ? r->GetColor() : IRoadLabelHost::GetColor();
}

void CSceneRoadLabelHost::SetColor(uint32 argb) {
  if (IEngineRenderer* r = m_pScene->GetRenderer()) r->SetColor(argb, 0);
}

void CSceneRoadLabelHost::SetFont(const TRoadLabelFont& font) {
  IEngineRenderer* r = m_pScene->GetRenderer();
  if (!r) return;
  r->SetFontSize(font.size, true);
  r->SetFontStyle(font.style);
  r->SetTextAlign(font.hAlign | font.vAlign);
  r->SetColor(font.textColour, 0);
  m_outline = font.outlineColour;
}

uint32 CSceneRoadLabelHost::GetOutlineColor() { return m_outline; }

void CSceneRoadLabelHost::DrawGlyphRuns(const TLabelGlyph* runs, uint32 n, float halo, uint32 outline,
                                        const TLabelTilt* tilt) {
  (void)tilt;
  IEngineRenderer* r = m_pScene->GetRenderer();
  if (!r) return;
  // the halo's width in pixels (map labels give it in map units), at least
  // kMinHaloPixels so that the names stand out of the pale road fills
  float width = m_bScreenText ? halo : halo / GetUnitsPerPixel();
  if (!(width >= kMinHaloPixels)) width = kMinHaloPixels;
  for (uint32 i = 0; i < n; ++i) {
    const TLabelGlyph& g = runs[i];
    if (!g.text || g.count <= 0) continue;
    // the run's start and its direction on the screen
    vec2 at(g.x, g.y), dir(g.dx, g.dy);
    if (!m_bScreenText) {
      // in whole pixels: a run that shrinks below a pixel on the screen (a
      // view far above the map) has no direction and is not drawn
      at = ProjectToScreen(vec2(g.x, g.y), true);
      const float w = g.width > 0 ? g.width : 1;
      const vec2 end = ProjectToScreen(vec2(g.x + g.dx * w, g.y + g.dy * w), true);
      dir = vec2(end.x - at.x, end.y - at.y);
    }
    const float len = std::sqrt(dir.x * dir.x + dir.y * dir.y);
    if (!(len > 0)) continue;
    m_run.assign(g.text, size_t(g.count));
    r->SetTextPosition(int32(std::lround(at.x)), int32(std::lround(at.y)));
    r->DrawTextAlong(m_run.c_str(), dir.x / len, dir.y / len, outline, width);
  }
}
