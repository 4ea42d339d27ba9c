// Polygon drawing: primitive choice, conversion of map and screen positions
// into the float vertices the shaders take, batching, buffer objects.
#include <cstring>

#include "Engine/Graphics/Hardware/OpenGLRenderer.h"
#include "Engine/Graphics/Hardware/TextureManager.h"

namespace {
// Stands for "no buffer object" in a TVBOInfo and for "enabled arrays unknown" in m_enabledArrays.
const uint32 kNone = 0xFFFFFFFFu;
// Shift in x for one turn round a wrapping map. It is 64-bit because adding it to a coordinate can
// pass the int32 limit: twice this value is 2304000000.
const int64 kWorldWidth = 1152000000;
}  // namespace

// Writes n points as (x, 0, y) triples, so out needs room for 3 * n floats. Without a camera the
// offsets are 0 and the scale is 1. With f = 0, no wrap, a grid offset of (100, 200), a zero
// origin and scale 1, the point (10, 20) becomes 320 - 100 = 220 and 640 - 200 = 440.
void COpenGLRenderer::ConvertMapPoints(const int32* pts, int32 n, uint32 f, float* out) const {
  const C3DCamera* cam = Camera();
  const int64 mul = (f & 0x200) ? 1 : 32;
  const int64 gx = cam && !(f & 0x2) ? cam->m_gridOffset.x : 0, gy = cam && !(f & 0x2) ? cam->m_gridOffset.y : 0;
  const double ox = cam ? cam->m_origin.x : 0, oy = cam ? cam->m_origin.y : 0;
  int64 s = 0;
  if (cam && cam->m_wraps && n > 0) {
    // The first point decides the shift for the whole set. A choice per point would tear a shape
    // that lies across the threshold, leaving some corners a world width away from the others.
    const int64 x0 = int64(pts[0]) * mul - gx;
    if (x0 > cam->m_wrapThreshold) s = -kWorldWidth;
    else if (x0 < -int64(cam->m_wrapThreshold)) s = kWorldWidth;
  }
  const float scale = cam && cam->m_scaleOn ? cam->m_scale : 1.f;
  for (int32 i = 0; i < n; ++i) {
    const int64 x = int64(pts[2 * i]) * mul + s - gx, y = int64(pts[2 * i + 1]) * mul - gy;
    // The origin comes off in double, before the narrowing: near 1152000000 neighbouring floats
    // are 128 apart, so a subtraction in float would make vertices jump.
    out[3 * i] = float(double(x) - ox) * scale;
    out[3 * i + 1] = 0.f;
    out[3 * i + 2] = float(double(y) - oy) * scale;
  }
}

// False means the polygon cannot be drawn. After true, a non-null out points at the caller's own
// floats or at m_pScratch, which a later conversion overwrites, so it has to be drawn at once.
bool COpenGLRenderer::PreparePositions(const TPolygonDesc& d, bool batched, uint32 primitive, const float*& out) {
  const uint32 f = d.nFlags;
  const int32 n = d.nVertices;
  out = nullptr;
  const C3DCamera* cam = Camera();
  const float* prepared = nullptr;
  bool deferred = false;
  if (!(m_renderFlags & RF_ScreenMode)) {
    if (!(f & 0x10)) {
      if (f & 0x4000) {
        prepared = static_cast<const float*>(d.pPositions);
      } else {
        if (!cam || !EnsureScratch(n)) return false;
        cam->ConvertPoints(d.pPositions, n, (f & 0x8) != 0, false, f, m_pScratch);
        prepared = m_pScratch;
      }
    } else {
      if (!(f & 0x40)) return false;
      if (f & 0x8) {
        // Integer map pairs wait, so that ConvertMapPoints can write them straight into the
        // batch's memory instead of going through the scratch.
        deferred = true;
      } else {
        if (!cam || !EnsureScratch(n)) return false;
        cam->ConvertPoints(d.pPositions, n, false, true, f, m_pScratch);
        prepared = m_pScratch;
      }
    }
  } else {
    if ((f & 0x10) && !(f & 0x40)) {
      if (!EnsureScratch(n)) return false;
      for (int32 i = 0; i < n; ++i) {
        float x, y;
        if (f & 0x8) {
          x = float(static_cast<const int32*>(d.pPositions)[2 * i]);
          y = float(static_cast<const int32*>(d.pPositions)[2 * i + 1]);
        } else {
          x = static_cast<const float*>(d.pPositions)[2 * i];
          y = static_cast<const float*>(d.pPositions)[2 * i + 1];
        }
        m_pScratch[3 * i] = x;
        m_pScratch[3 * i + 1] = y;
        // Screen points carry their zero in the third value; ConvertMapPoints puts it in the
        // second.
        m_pScratch[3 * i + 2] = 0.f;
      }
      prepared = m_pScratch;
    } else if (!(f & 0x8) && !(f & 0x10)) {
      prepared = static_cast<const float*>(d.pPositions);
    } else {
      return false;
    }
  }
  if (batched) {
    CHWBuffer* hw = GetCurrentHWBuffer();
    float* slot = nullptr;
    // For deferred points prepared is still null here, and slot receives the place where they go.
    // The conversion has to fill it before FinishJoin runs on it.
    if (hw && hw->Add(prepared, d.pTexCoords, d.pIndices, d.pColors, n, d.nIndices, primitive, d.pNormals,
                      GetColorWord(), &slot) == 1) {
      if (deferred && slot) {
        ConvertMapPoints(static_cast<const int32*>(d.pPositions), n, f, slot);
        hw->FinishJoin(slot, n);
      }
      return true;  // out stays null: the batch has the vertices
    }
    if (deferred) {
      if (!EnsureScratch(n)) return false;
      ConvertMapPoints(static_cast<const int32*>(d.pPositions), n, f, m_pScratch);
      prepared = m_pScratch;
    }
    // Drawn now, in the primitive's own colour and with the program of the
    // state in effect.
    SetColor(GetColorWord(), true);
    // Set before SelectProgram, which chooses the program by it; DrawPrepared clears it after the
    // draw.
    if (d.pColors) m_vertexColors = true;
    SelectProgram();
    out = prepared;
    return true;
  }
  if (deferred) {
    if (!EnsureScratch(n)) return false;
    ConvertMapPoints(static_cast<const int32*>(d.pPositions), n, f, m_pScratch);
    prepared = m_pScratch;
  }
  out = prepared;
  return true;
}

namespace {
// Points an attribute array at client memory, or switches off an array the
// program reads but the primitive does not supply.
void Attribute(int32 loc, int32 size, GLenum type, GLboolean norm, int32 stride, const void* p, uint32& enabled,
               bool supplied) {
  // A location is -1 when the linked program has no such attribute.
  if (loc < 0) return;
  if (supplied) {
    if (loc < 32 && !(enabled >> loc & 1u)) return;
    glVertexAttribPointer(uint32(loc), size, type, norm, stride, p);
  } else if (loc < 32 && (enabled >> loc & 1u)) {
    glDisableVertexAttribArray(uint32(loc));
    // The bit goes with the array, so that SetAttributeArrays later compares against what GL
    // really has enabled.
    enabled &= ~(1u << loc);
  }
}
// Takes a null pointer as "not supplied", which suits client memory. DrawPolygonVBO calls the
// longer form, since null there can mean offset 0 in a bound buffer.
void Attribute(int32 loc, int32 size, GLenum type, GLboolean norm, int32 stride, const void* p, uint32& enabled) {
  Attribute(loc, size, type, norm, stride, p, enabled, p != nullptr);
}
}  // namespace

void COpenGLRenderer::DrawPrepared(const TPolygonDesc& d, const float* positions, uint32 primitive) {
  // kNone has all its bits set and would read as every array enabled; with 0 the calls below touch
  // no array.
  if (m_enabledArrays == kNone) m_enabledArrays = 0;
  Attribute(m_locPosition, 3, GL_FLOAT, GL_FALSE, 12, positions, m_enabledArrays);
  Attribute(m_locColor, 4, GL_UNSIGNED_BYTE, GL_FALSE, 4, d.pColors, m_enabledArrays);
  Attribute(m_locTexture, 2, GL_FLOAT, GL_FALSE, 8, d.pTexCoords, m_enabledArrays);
  Attribute(m_locNormal, 3, GL_FLOAT, GL_FALSE, 12, d.pNormals, m_enabledArrays);
  if (d.pIndices) glDrawElements(primitive, d.nIndices, GL_UNSIGNED_SHORT, d.pIndices);
  else glDrawArrays(primitive, 0, d.nVertices);
  // The second pass joins the vertices in stored order into one closed loop and does not use
  // pIndices. Positions are pointed at again because SelectProgram may have switched to a program
  // with another attribute location.
  if (d.nFlags & 0x80) {
    const uint32 saved = GetColorWord();
    SetColor(0xFF000000u, true);
    SelectProgram();
    Attribute(m_locPosition, 3, GL_FLOAT, GL_FALSE, 12, positions, m_enabledArrays);
    glDrawArrays(GL_LINE_LOOP, 0, d.nVertices);
    SetColor(saved, true);
  }
  if (d.pColors) {
    m_vertexColors = false;
    // Makes the next SetColor with apply raise m_dirty[0] even if the four bytes are unchanged.
    m_appliedStale = 1;
  }
  m_glMessage.Assign(u"DrawPolygon3D()");
  CheckError(m_glMessage);
}

bool COpenGLRenderer::DrawPolygon3D(const TPolygonDesc& d, bool batched) {
  if (!batched) {
    if (d.pColors) m_vertexColors = true;
    SelectProgram();
  }
  const uint32 f = d.nFlags;
  // Later tests override earlier ones: 0x8000 beats 0x2000, which beats 0x100, and these three
  // beat the outline choices. Flags 0x100 | 0x8000 thus draw a fan.
  uint32 primitive = ((f & 0x1) || (m_renderFlags & RF_Outline)) ? GL_LINE_LOOP : GL_TRIANGLES;
  if (m_renderFlags & RF_Outline) {
    if (f & 0x400) primitive = GL_LINE_STRIP;
    else if (f & 0x800) primitive = GL_LINES;
    else if (f & 0x1000) primitive = GL_POINTS;
  }
  if (f & 0x100) primitive = GL_TRIANGLE_STRIP;
  if (f & 0x2000) primitive = GL_TRIANGLES;
  if (f & 0x8000) primitive = GL_TRIANGLE_FAN;
  const float* p = nullptr;
  if (d.pPositions) {
    if (!PreparePositions(d, batched, primitive, p)) {
      // DrawPrepared, which normally clears the flag, is not reached on this path.
      if (!batched && d.pColors) m_vertexColors = false;
      return false;
    }
    if (!p) return true;
  }
  DrawPrepared(d, p, primitive);
  return true;
}

bool COpenGLRenderer::DrawPolygonVBO(const TVBOInfo& b) {
  uint32 primitive;
  if (b.nFlags & 0x100) primitive = GL_TRIANGLE_STRIP;
  else if (b.nFlags & 0x2000) primitive = GL_TRIANGLES;
  else if (b.nFlags & 0x800) primitive = GL_LINES;
  else {
    HandleHWError(u"DrawPolygonVBO failed!", 1);
    return false;
  }
  const bool colors = b.nColorBuffer != kNone || b.pColors;
  m_vertexColors = colors;
  SelectProgram();
  if (m_enabledArrays == kNone) m_enabledArrays = 0;
  // Binds the place an attribute is read from and tells whether it has one. It must run just
  // before Attribute, because glVertexAttribPointer records the buffer bound at that moment and
  // reads the pointer as a byte offset into it.
  auto source = [this](uint32 buffer, const void* p) -> bool {
    if (buffer == kNone && !p) return false;
    if (buffer == kNone) ResetActiveVertexBuffer();
    else if (m_pTextureMgr && m_pTextureMgr->GetActiveVertexBuffer() != buffer) SetActiveVertexBuffer(buffer);
    return true;
  };
  uint32& enabled = m_enabledArrays;
  if (source(b.nPositionBuffer, b.pPositions)) {
    if (b.bPositions2D) Attribute(m_locPosition, 2, b.bPositions16 ? GL_SHORT : GL_FLOAT, GL_FALSE, b.nPositionStride, b.pPositions, enabled, true);
    else Attribute(m_locPosition, 3, GL_FLOAT, GL_FALSE, b.nPositionStride, b.pPositions, enabled, true);
  }
  if (source(b.nNormalBuffer, b.pNormals)) Attribute(m_locNormal, 3, GL_FLOAT, GL_FALSE, b.nNormalStride, b.pNormals, enabled, true);
  if (source(b.nColorBuffer, b.pColors)) Attribute(m_locColor, 4, GL_UNSIGNED_BYTE, GL_FALSE, b.nColorStride, b.pColors, enabled, true);
  if (source(b.nTexCoordBuffer, b.pTexCoords))
    Attribute(m_locTexture, 2, b.bTexCoords16 ? GL_SHORT : GL_FLOAT, GL_FALSE, b.nTexCoordStride, b.pTexCoords, enabled, true);
  // With an index buffer bound, pIndices is a byte offset; for indices in client memory the
  // binding has to be removed first, or GL would take the address as an offset.
  if (b.nIndexBuffer != kNone) {
    if (m_pTextureMgr && m_pTextureMgr->GetActiveIndexBuffer() != b.nIndexBuffer) SetActiveIndexBuffer(b.nIndexBuffer);
    glDrawElements(primitive, b.nIndices, GL_UNSIGNED_SHORT, b.pIndices);
  } else if (b.pIndices) {
    ResetActiveIndexBuffer();
    glDrawElements(primitive, b.nIndices, GL_UNSIGNED_SHORT, b.pIndices);
  } else {
    glDrawArrays(primitive, b.nFirst, b.nVertices);
  }
  m_vertexColors = false;
  // DrawPrepared and DrawHWBuffer pass client addresses, which need both bindings gone.
  ResetActiveVertexBuffer();
  ResetActiveIndexBuffer();
  if (colors) m_appliedStale = 1;
  return true;
}

bool COpenGLRenderer::DrawHWBuffer(const THWBatch& h) {
  if (h.nPositionValues <= 0) return false;
  if (h.bTexCoords16) SetTextureCoordScale(1, false);
  // 16-bit positions are in eighths, so a stored 80 lands at 10. This and the texture factor have
  // to be set before SelectProgram, which uploads them.
  if (h.bPositions16) SetModelViewIdentity(true);
  const uint32 saved = GetColorWord();
  if (h.bVertexColors) {
    SetColor(h.nColor, true);
    m_vertexColors = true;
  } else {
    SetColor(ApplyState(PF_Texture) ? saved : h.nColor, true);
  }
  SelectProgram();
  if (m_enabledArrays == kNone) m_enabledArrays = 0;
  if (h.bPositions16) Attribute(m_locPosition, 2, GL_SHORT, GL_FALSE, 4, h.pPositions, m_enabledArrays);
  else Attribute(m_locPosition, 3, GL_FLOAT, GL_FALSE, 12, h.pPositions, m_enabledArrays);
  Attribute(m_locTexture, 2, h.bTexCoords16 ? GL_SHORT : GL_FLOAT, GL_FALSE, h.bTexCoords16 ? 4 : 8,
            h.bTexCoords ? h.pTexCoords : nullptr, m_enabledArrays);
  Attribute(m_locColor, 4, GL_UNSIGNED_BYTE, GL_FALSE, 4, h.bVertexColors ? h.pColors : nullptr, m_enabledArrays);
  Attribute(m_locNormal, 3, GL_FLOAT, GL_FALSE, 12, h.bNormals ? h.pNormals : nullptr, m_enabledArrays);
  const bool tri = h.nPrimitive == GL_TRIANGLES || h.nPrimitive == GL_TRIANGLE_STRIP;
  if (!tri || h.nIndices > 0) {
    if ((m_renderFlags & RF_Outline) && h.nPrimitive == GL_TRIANGLES) {
      // Each triangle becomes its own closed loop. An incomplete tail is left out: with 7 indices
      // the loops start at 0 and 3.
      for (int32 t = 0; t + 3 <= h.nIndices; t += 3) glDrawElements(GL_LINE_LOOP, 3, GL_UNSIGNED_SHORT, h.pIndices + t);
    } else {
      glDrawElements(h.nPrimitive, h.nIndices, GL_UNSIGNED_SHORT, h.pIndices);
    }
  } else {
    // Vertices counted from the layout: 2 values a vertex for 16-bit 2-D
    // positions, else 3.
    glDrawArrays(GL_TRIANGLE_STRIP, 0, h.nPositionValues / (h.bPositions16 ? 2 : 3));
  }
  if (h.bVertexColors) {
    m_vertexColors = false;
    // Has to come before SetColor, which then marks the restored colour for upload and clears the
    // stale mark.
    m_appliedStale = 1;
    SetColor(saved, true);
  } else {
    // the current colour comes back (the batch's stays applied): a batch
    // flushed while its owner adds in another colour leaves that colour
    SetColor(saved, false);
  }
  if (h.bTexCoords16) SetTextureCoordScale(0, false);
  if (h.bPositions16) SetModelViewIdentity(false);
  return true;
}
