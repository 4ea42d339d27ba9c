#include "Engine/Graphics/MapVBOCanvasGL.h"

#include <cstdint>

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>

namespace {
const uint32 kNone = 0xFFFFFFFFu;
const uint32 kStrip = 0x100, kTriangles = 0x2000, kLines = 0x800;
// GL compare functions and stencil operations of the renderer.
const int32 kAlways = 0, kGreaterOrEqual = 4, kKeep = 0, kReplace = 2;
const void* Offset(int64 bytes) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(bytes)); }
}  // namespace

uint32 CMapVBOCanvasGL::CreateBuffer(int32 kind, const void* data, uint32 size) {
  const uint32 id = m_pRenderer->LoadVBO(EVBOType(kind), const_cast<void*>(data), size, ETO_Engine);
  return id == kNone ? 0 : id;
}

void CMapVBOCanvasGL::DeleteBuffer(uint32& id) {
  if (id) m_pRenderer->DeleteVBO(id);
  id = 0;
}

void CMapVBOCanvasGL::ResetModelView() {
  m_pRenderer->RestoreCameraMatrices();
  m_swapped = false;
}

void CMapVBOCanvasGL::SetTileOrigin(const recti& rect, bool compact) {
  m_pRenderer->BeginLocalModelView();
  m_swapped = false;
  m_pRenderer->MoveModelViewTo(vec2i(rect.left, rect.top), compact);
}

void CMapVBOCanvasGL::SetMapPlane(bool on) {
  if (on == m_swapped) return;
  m_pRenderer->SwapLocalAxes();
  m_swapped = on;
}

void CMapVBOCanvasGL::SetState(uint32 state, bool on) {
  if (on) m_pRenderer->Enable(state);
  else m_pRenderer->Disable(state);
}

void CMapVBOCanvasGL::DrawUnculled(const TVBOInfo& info) {
  GLint cull = 0;
  glGetIntegerv(GL_CULL_FACE, &cull);
  if (cull) glDisable(GL_CULL_FACE);
  m_pRenderer->DrawPolygonVBO(info);
  if (cull) glEnable(GL_CULL_FACE);
}

void CMapVBOCanvasGL::DrawStripRange(uint32 vbo, int32 stride, int32 first, int32 count) {
  if (!vbo || count < 3) return;
  TVBOInfo info;
  info.nFlags = kStrip;
  info.nVertices = count;
  info.nPositionBuffer = vbo;
  info.nFirst = first;
  info.nPositionStride = stride;
  info.bPositions2D = stride <= 8;
  info.bPositions16 = stride == 4;
  // joined strips change their winding at every joint: no face culling
  DrawUnculled(info);
}

void CMapVBOCanvasGL::DrawIndexedRange(uint32 vbo, uint32 ibo, int32 stride, int32 firstIndex, int32 count,
                                       int32 baseVertex) {
  if (!vbo || !ibo || count < (m_outline ? 2 : 3)) return;
  TVBOInfo info;
  info.nFlags = m_outline ? kLines : kTriangles;
  info.nIndices = count;
  info.nPositionBuffer = vbo;
  info.pPositions = Offset(int64(baseVertex) * stride);
  info.nPositionStride = stride;
  info.bPositions2D = stride == 12;
  if (stride == 12) {
    // x, y and the colour of each area vertex
    info.nColorBuffer = vbo;
    info.pColors = Offset(int64(baseVertex) * stride + 8);
    info.nColorStride = stride;
  }
  if (stride == 16) {
    // x, height, y and the (u, v) of each building vertex, 16 bits each
    info.nTexCoordBuffer = vbo;
    info.pTexCoords = Offset(int64(baseVertex) * stride + 12);
    info.nTexCoordStride = stride;
    info.bTexCoords16 = 1;
  }
  info.nIndexBuffer = ibo;
  info.pIndices = Offset(int64(firstIndex) * 2);
  // building faces turn as their outlines and strips give them (walls and
  // roofs of either winding): no face culling for them
  if (stride == 16) DrawUnculled(info);
  else m_pRenderer->DrawPolygonVBO(info);
}

void CMapVBOCanvasGL::SetDepthOffset(bool on) {
  if (on) m_pRenderer->SetPolygonOffset(1.0f, 1.0f);
  else m_pRenderer->ResetPolygonOffset();
}

void CMapVBOCanvasGL::BeginStencil() {
  m_pRenderer->StencilMask(0xFFFFFFFFu);
  m_pRenderer->ClearStencilBuffer();
  m_pRenderer->Enable(PF_StencilTest);
}

void CMapVBOCanvasGL::SetStencil(int32 func, int32 reference, int32 passOp) {
  m_pRenderer->SetStencilFunc(func == 1 ? kGreaterOrEqual : kAlways, reference, 0xFFFFFFFFu);
  m_pRenderer->SetStencilOp(kKeep, kKeep, passOp == 1 ? kReplace : kKeep);
}

void CMapVBOCanvasGL::EndStencil() { m_pRenderer->Disable(PF_StencilTest); }

void CMapVBOCanvasGL::FillQuad(float w, float h) {
  // the tile's rectangle lies in the map plane, as its areas do, whatever
  // the winding the axis exchange gives it
  const float q[8] = {0, 0, w, 0, 0, h, w, h};
  TVBOInfo info;
  info.nFlags = kStrip;
  info.nVertices = 4;
  info.pPositions = q;
  info.nPositionStride = 8;
  info.bPositions2D = 1;
  const bool swapped = m_swapped;
  SetMapPlane(true);
  DrawUnculled(info);
  SetMapPlane(swapped);
}

void CMapVBOCanvasGL::FillMapTriangles(const vec2i* points, int32 count, uint32 colour) {
  if (!points || count < 3) return;
  // relative to the first point's map unit (float precision), in the map plane
  const vec2i o(points[0].x / 32, points[0].y / 32);
  tq7std::vector<float> xy;
  if (!xy.resize(uint32(count) * 2)) return;
  for (int32 i = 0; i < count; ++i) {
    xy[uint32(2 * i)] = float(points[i].x - o.x * 32);
    xy[uint32(2 * i + 1)] = float(points[i].y - o.y * 32);
  }
  SetTileOrigin(recti(o.x, o.y, o.x, o.y), false);
  SetMapPlane(true);
  m_pRenderer->SetColor(colour, true);
  m_pRenderer->Enable(PF_Blend);
  TVBOInfo info;
  info.nFlags = kTriangles;
  info.nVertices = count;
  info.pPositions = xy.data();
  info.nPositionStride = 8;
  info.bPositions2D = 1;
  DrawUnculled(info);
  m_pRenderer->Disable(PF_Blend);
  ResetModelView();
}
