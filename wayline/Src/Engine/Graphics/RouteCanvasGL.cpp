/*
 * Draws route lines and areas through the renderer and keeps track of the texture and render
 * states it switched on itself, so that it can undo just those. The caller sets colour, texture
 * and overlay state first, and the draw calls that follow use them. Lines and polygons are built
 * in one shared scratch array that each call overwrites. Lines and plain areas join the primitive
 * buffer while it is open between Begin and Flush, whereas polygons and textured areas are drawn
 * at once. Without a renderer the calls do nothing.
 */
#include "Engine/Graphics/RouteCanvasGL.h"

#include "Engine/Graphics/Hardware/HWBuffer.h"
#include "Engine/Graphics/Hardware/OpenGLRenderer.h"
#include "Engine/Graphics/Renderer.h"
#include "Engine/Managers/SceneMgr.h"
#include "Platform/Imaging/Offscreen.h"

// The states are switched off before the textures go. Entries of kNoTexture mark icons without an
// image and have nothing to delete.
CRouteCanvasGL::~CRouteCanvasGL() {
  EndTexture();
  if (!m_pRenderer) return;
  for (auto& t : m_textures)
    if (t.second != kNoTexture) m_pRenderer->DeleteTexture(t.second);
}

// The ids belong to the lost context, so they are forgotten without being deleted. Clearing the
// flags keeps EndTexture from switching off states that this canvas has not set in the new one.
void CRouteCanvasGL::OnContextReset() {
  m_textures.clear();
  m_texture = kNoTexture;
  m_textureOn = m_blendOn = false;
}

void CRouteCanvasGL::TextureSize(int32 icon, int32& width, int32& height) {
  switch (icon) {
    case CRouteDrawingData::kDirectionMarkerIcon:
      width = 32, height = 128;
      break;
    case CRouteDrawingData::kArCentreIcon:
    case CRouteDrawingData::kArBandBehindIcon:
    case CRouteDrawingData::kArBandAheadIcon:
      width = height = 256;
      break;
    default:
      width = height = 64;
  }
}

uint32 CRouteCanvasGL::GetIconTexture(int32 icon) {
  auto it = m_textures.find(icon);
  if (it != m_textures.end()) return it->second;
  uint32 id = kNoTexture;
  CSceneMgr* scene = m_pRenderer ? m_pRenderer->GetSceneManager() : nullptr;
  int32 w = 0, h = 0;
  TextureSize(icon, w, h);
  tq7POffscreen image;
  if (scene && icon >= 0 && scene->GetIconImage(uint32(icon), w, h, image)) {
    CRenderer::TTextureParam param;
    // The textures repeat along the route.
    param.wrapS = param.wrapT = 0;
    id = m_pRenderer->LoadTextureFromOffscreen(image, param, ETO_Engine);
  }
  // An icon without an image is not asked for again.
  m_textures[icon] = id;
  return id;
}

// Leaves texturing and blending alone where they were already on before SetTexture.
void CRouteCanvasGL::EndTexture() {
  if (!m_pRenderer) return;
  if (m_textureOn) m_pRenderer->Disable(PF_Texture);
  if (m_blendOn) m_pRenderer->Disable(PF_Blend);
  m_textureOn = m_blendOn = false;
  m_texture = kNoTexture;
}

void CRouteCanvasGL::SetTexture(int32 icon) {
  if (!m_pRenderer) return;
  const uint32 id = icon >= 0 ? GetIconTexture(icon) : kNoTexture;
  if (id == kNoTexture) {
    EndTexture();
    // Plain areas, also where texturing was switched on for them.
    if (m_pRenderer->ApplyState(PF_Texture)) m_pRenderer->Disable(PF_Texture);
    return;
  }
  m_pRenderer->SetActiveTexture(id);
  m_texture = id;
  // The flags are set only when the state was off. Changing from one icon to another therefore
  // keeps them, and EndTexture still knows what to undo.
  if (!m_pRenderer->ApplyState(PF_Texture)) {
    m_pRenderer->Enable(PF_Texture);
    m_textureOn = true;
  }
  if (!m_pRenderer->ApplyState(PF_Blend)) {
    m_pRenderer->Enable(PF_Blend);
    m_blendOn = true;
  }
}

CHWBuffer* CRouteCanvasGL::Buffer() const { return m_pRenderer ? m_pRenderer->GetCurrentHWBuffer() : nullptr; }

void CRouteCanvasGL::Begin() {
  if (CHWBuffer* b = Buffer()) b->Begin(4);
}

void CRouteCanvasGL::Flush() {
  if (CHWBuffer* b = Buffer()) b->Flush();
}

void CRouteCanvasGL::SetColour(uint32 colour) {
  if (m_pRenderer) m_pRenderer->SetColor(colour, true);
}

namespace {
// Stencil codes: equal; keep, increment.
const int32 kEqual = 5, kKeep = 0, kIncrement = 3;
}  // namespace

// Clears the coverage marks between passes, so that a later colour can cover pixels that an
// earlier one has drawn. It does nothing while the overlay state is off.
void CRouteCanvasGL::StartPass() {
  if (!m_pRenderer || !m_pRenderer->ApplyState(kOverlayState)) return;
  if (auto* gl = dynamic_cast<COpenGLRenderer*>(m_pRenderer)) {
    // Clearing the stencil buffer honours the write mask, so all bits must be writable first.
    gl->StencilMask(0xFFFFFFFFu);
    gl->ClearStencilBuffer();
  }
}

void CRouteCanvasGL::EnableState(uint32 state) {
  if (!m_pRenderer) return;
  // The stencil is set up only on the change from off to on; enabling it again keeps the marks of
  // the current pass.
  if (state == kOverlayState && !m_pRenderer->ApplyState(kOverlayState)) {
    if (auto* gl = dynamic_cast<COpenGLRenderer*>(m_pRenderer)) {
      gl->StencilMask(0xFFFFFFFFu);
      gl->ClearStencilBuffer();
      // A pixel passes while its count is 0 and drawing raises it to 1, so further strips over it
      // fail the test until the next clear.
      gl->SetStencilFunc(kEqual, 0, 0xFFFFFFFFu);
      gl->SetStencilOp(kKeep, kKeep, kIncrement);
    }
  }
  m_pRenderer->Enable(state);
}

void CRouteCanvasGL::DisableState(uint32 state) {
  if (m_pRenderer) m_pRenderer->Disable(state);
}

bool CRouteCanvasGL::IsStateEnabled(uint32 state) { return m_pRenderer && m_pRenderer->ApplyState(state); }

// The width goes into the line tables, which the outline code then reads, so it has to be set
// before Outline2D.
void CRouteCanvasGL::DrawPolyline(const vec2i* points, int32 n, float width, bool scaled) {
  if (!m_pRenderer || !m_pTables || n < 2) return;
  m_pTables->SetWidths(0, width);
  m_strip.resize(size_t(LineOutline::Capacity(n)));
  int32 count = 0;
  if (!LineOutline::Outline2D(*m_pTables, points, n, count, m_strip.data(), nullptr, scaled) || count < 4) return;
  TPolygonDesc d;
  // One vertex fewer than count is drawn; as counts under 4 are rejected above, at least three
  // remain.
  d.nVertices = count - 1;
  d.pPositions = m_strip.data();
  // A strip of 2-D int32 points already in camera units (the camera's grid
  // offset taken off).
  d.nFlags = 0x158 | 0x200;
  CHWBuffer* b = Buffer();
  m_pRenderer->DrawPolygon3D(d, b && b->IsOpen());
}

// Unfilled polygons draw nothing. Unscaled points are multiplied by 32 in a copy, so the caller's
// array stays as it is: (10, 5) becomes (320, 160).
void CRouteCanvasGL::DrawPolygon(const vec2i* points, int32 n, bool scaled, bool filled) {
  if (!m_pRenderer || !filled || n < 3) return;
  m_strip.assign(points, points + n);
  if (!scaled)
    for (vec2i& p : m_strip) p = p * 32;
  TPolygonDesc d;
  d.nVertices = n;
  d.pPositions = m_strip.data();
  // A fan of 2-D int32 points in camera units (the grid offset taken off),
  // drawn at once.
  d.nFlags = 0x8158 | 0x200;
  m_pRenderer->DrawPolygon3D(d, false);
}

// The vertices are passed on as they are, in strip order and without scaling. Texture coordinates
// take effect only after SetTexture has found a texture.
void CRouteCanvasGL::DrawArea(const vec2i* vertices, const float* texture, int32 n) {
  if (!m_pRenderer || !vertices || n < 3) return;
  TPolygonDesc d;
  d.nVertices = n;
  d.pPositions = vertices;
  // Texture coordinates only with a texture in effect.
  const bool textured = texture && m_texture != kNoTexture;
  d.pTexCoords = textured ? texture : nullptr;
  // A strip of 2-D int32 points in camera units (the grid offset taken
  // off); textured areas are drawn at once, plain ones join the batch.
  d.nFlags = 0x158 | 0x200;
  CHWBuffer* b = Buffer();
  m_pRenderer->DrawPolygon3D(d, !textured && b && b->IsOpen());
}
