#include "Engine/Graphics/StreetDirections.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Engine/Graphics/Hardware/HWBuffer.h"
#include "Engine/Graphics/Renderer.h"
#include "Platform/Logger.h"

namespace {

// Whether arrow k may be drawn on the screen: its axis point within the
// widened label area, its box free of labels.
bool ArrowHasRoom(const TStreetArrowView& view, const TStreetArrows& arrows, int32 k, bool drawnBefore) {
  IStreetArrowScreen* screen = view.screen;
  if (!screen) return true;
  vec2 axis;
  if (!screen->Project(arrows.axis[k], axis)) return false;
  const int32 r = int32(std::lround(view.pixelScale)) * 20;
  const recti area = screen->GetLabelArea();
  if (axis.x < float(area.left - r) || axis.x > float(area.right + r) || axis.y < float(area.top - r) ||
      axis.y > float(area.bottom + r))
    return false;
  // The outline's box in map units, its corners on the screen.
  const vec2i* p = arrows.shape[k];
  recti box(p[0].x, p[0].y, p[0].x, p[0].y);
  for (int32 i = 1; i < TStreetArrows::kShapePoints; ++i) {
    box.left = std::min(box.left, p[i].x);
    box.right = std::max(box.right, p[i].x);
    box.top = std::min(box.top, p[i].y);
    box.bottom = std::max(box.bottom, p[i].y);
  }
  const vec2i corners[4] = {vec2i(box.left >> 5, box.top >> 5), vec2i(box.right >> 5, box.top >> 5),
                            vec2i(box.left >> 5, box.bottom >> 5), vec2i(box.right >> 5, box.bottom >> 5)};
  float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  for (int32 i = 0; i < 4; ++i) {
    vec2 c;
    if (!screen->Project(corners[i], c)) return false;
    if (i == 0 || c.x < x0) x0 = c.x;
    if (i == 0 || c.x > x1) x1 = c.x;
    if (i == 0 || c.y < y0) y0 = c.y;
    if (i == 0 || c.y > y1) y1 = c.y;
  }
  const int32 margin = drawnBefore ? 0 : int32(4.f * view.labelMargin);
  const recti onScreen(int32(std::floor(x0)) - margin, int32(std::floor(y0)) - margin,
                       int32(std::ceil(x1)) + margin, int32(std::ceil(y1)) + margin);
  return !screen->IsOccupied(onScreen);
}

}  // namespace

int32 RenderStreetDirections(CRenderer* renderer, CLink& link, uint8 mode, const TStreetArrowView& view,
                             const CRouteLink* route) {
  const int32 n = link.GetNumPoints();
  if (!renderer || n < 2 || view.arrowFactor == 0) return 0;
  if (mode == 0 && !(link.m_flags & (kLF_OneWayForward | kLF_OneWayBackward))) return 0;
  std::vector<vec2i> pts(link.GetPoints(), link.GetPoints() + n);
  // A route link's clip points (1/32 map units) replace its end points.
  if (route && route->m_StartClip.x != CRouteLink::kNoClip)
    pts.front() = vec2i(route->m_StartClip.x >> 5, route->m_StartClip.y >> 5);
  if (route && route->m_EndClip.x != CRouteLink::kNoClip)
    pts.back() = vec2i(route->m_EndClip.x >> 5, route->m_EndClip.y >> 5);
  const float w = StreetArrows::Width(view.layerWidth, view.zoomScale, view.density);
  if (w <= 0) return 0;
  const bool forward = mode == 1 || (link.m_flags & kLF_OneWayForward);
  TStreetArrows arrows;
  StreetArrows::Layout(pts.data(), n, forward, w, view.lonScale, view.lonScale != 0 ? 1.f / view.lonScale : 1.25f,
                       arrows);
  int32 drawn = 0;
  for (int32 k = 0; k < arrows.count; ++k) {
    if (!arrows.placed[k] || !ArrowHasRoom(view, arrows, k, (link.m_arrowBits >> k) & 1u)) {
      link.m_arrowBits = uint8(link.m_arrowBits & ~(1u << k));
      continue;
    }
    const vec2i* p = arrows.shape[k];
    // The shaft as a quad and the head as a triangle, each a fan of camera
    // units (the grid offset taken off), both turning the same way (a face
    // turning the other way is culled).
    const vec2i shaft[4] = {p[0], p[4], p[5], p[6]};
    const vec2i head[3] = {p[1], p[2], p[3]};
    TPolygonDesc d;
    d.nVertices = 4;
    d.pPositions = shaft;
    d.nFlags = 0x8158 | 0x200;
    bool ok = renderer->DrawPolygon3D(d, false);
    d.nVertices = 3;
    d.pPositions = head;
    d.nFlags = 0x8158 | 0x200;
    ok = renderer->DrawPolygon3D(d, false) && ok;
    if (!ok) {
      TQ7_LOG(TQ7_LOG_ERROR, "RenderStreetDirections - DrawPolygon3D failed!");
      continue;
    }
    link.m_arrowBits = uint8(link.m_arrowBits | (1u << k));
    ++drawn;
  }
  return drawn;
}

bool DrawLinkArea(CRenderer* renderer, const CLineTables& tables, std::vector<vec2i>& buffer, const vec2i* points,
                  int32 n, float width, bool useMargins, bool roundEnds, bool fill, bool border,
                  uint32 borderColour) {
  if (!renderer || !points || n < 2) return false;
  const size_t room = size_t(LineOutline::Capacity(n));
  if (buffer.size() < room) buffer.resize(room);
  int32 count = 0;
  if (useMargins) {
    // Camera units: the points and the width times 32.
    std::vector<vec2i> scaled(points, points + n);
    for (vec2i& p : scaled) p = p * 32;
    if (!LineOutline::MarginPoints(tables, scaled.data(), n, count, width * 32.f, buffer.data(), 0, nullptr,
                                   roundEnds, true, int32(buffer.size())))
      return false;
  } else if (!LineOutline::Outline2D(tables, points, n, count, buffer.data(), nullptr, false)) {
    return false;
  }
  if (count < 2) return false;
  if (border) {
    const uint32 colour = renderer->GetColorWord();
    const bool outlined = renderer->TestRenderFlags(RF_Outline) != 0;
    if (fill) renderer->SetColor(borderColour, true);
    renderer->DrawAreaOGL(buffer.data(), count, 2, true, false, nullptr, false);  // a line through all count points
    renderer->SetFillMode(!outlined);
    if (fill) renderer->SetColor(colour, true);
  }
  if (fill) renderer->DrawAreaOGL(buffer.data(), count - 1, false, nullptr);
  return true;
}

void CStreetArrowCanvasGL::SetColour(uint32 colour) {
  if (m_pRenderer) m_pRenderer->SetColor(colour, true);
}

void CStreetArrowCanvasGL::Begin(int32 mode) {
  if (m_pSource) m_pSource->GetFrameView(m_view);
  if (!m_pRenderer) return;
  // The arrows are plain colour: texturing an earlier pass left on (the
  // labels' text) is off until the batch ends.
  m_texturing = 0;
  for (uint32 flag : {uint32(PF_Texture), uint32(PF_AlphaTexture)})
    if (m_pRenderer->IsEnabled(flag)) m_texturing |= flag;
  if (m_texturing) m_pRenderer->Disable(m_texturing);
  if (CHWBuffer* b = m_pRenderer->GetCurrentHWBuffer()) b->Begin(mode);
}

void CStreetArrowCanvasGL::DrawArrows(CLink& link, uint8 layer) {
  if (m_pSource) m_view.layerWidth = m_pSource->GetRoadWidth(layer);
  m_arrows += RenderStreetDirections(m_pRenderer, link, 0, m_view, nullptr);
}

void CStreetArrowCanvasGL::DrawRouteArrows(CLink& link, const CRouteLink& route) {
  // a route link is drawn at the width of road layer 0
  if (m_pSource) m_view.layerWidth = m_pSource->GetRoadWidth(0);
  m_arrows += RenderStreetDirections(m_pRenderer, link, 1, m_view, &route);
}

void CStreetArrowCanvasGL::Flush() {
  if (!m_pRenderer) return;
  if (CHWBuffer* b = m_pRenderer->GetCurrentHWBuffer()) b->Flush();
  if (m_texturing) m_pRenderer->Enable(m_texturing);
  m_texturing = 0;
}
