// The map vertex-buffer builders' renderer side on GL: build arrays and the
// builder thread of the renderer, GL buffers through its texture manager,
// tile origins in a local model-view, range draws, stencil and masks.
#pragma once
#include "Engine/Graphics/Hardware/OpenGLRenderer.h"
#include "Engine/MapRes/MapVBO.h"

class CMapVBOCanvasGL : public IVBORenderer {
 public:
  explicit CMapVBOCanvasGL(COpenGLRenderer* renderer) : m_pRenderer(renderer) {}
  TVBOThreadRecord& GetVBOThreadRecord() override { return m_pRenderer->GetVBOThreadRecord(); }
  TVBOBuildArray* GetBuildArray(int32 i) override { return m_pRenderer->GetWorkingBuffer(i); }
  uint32 CreateBuffer(int32 kind, const void* data, uint32 size) override;
  void DeleteBuffer(uint32& id) override;
  void RegisterObserver(IOpenGLStatus* o) override { m_pRenderer->RegisterObserver(o); }
  void UnregisterObserver(IOpenGLStatus* o) override { m_pRenderer->UnregisterObserver(o); }
  void ResetModelView() override;
  void SetTileOrigin(const recti& rect, bool compact) override;
  void SetMapPlane(bool on) override;
  void SetState(uint32 state, bool on) override;
  void SetColour(uint32 colour) override { m_pRenderer->SetColor(colour, true); }
  void DrawStripRange(uint32 vbo, int32 stride, int32 first, int32 count) override;
  void DrawIndexedRange(uint32 vbo, uint32 ibo, int32 stride, int32 firstIndex, int32 count,
                        int32 baseVertex) override;
  void BeginStencil() override;
  void SetStencil(int32 func, int32 reference, int32 passOp) override;
  void EndStencil() override;
  void SetColourWrites(bool rgb, bool alpha) override { m_pRenderer->ColorMask(rgb, rgb, rgb, alpha); }
  void FillQuad(float w, float h) override;
  void FillMapTriangles(const vec2i* points, int32 count, uint32 colour) override;
  void SetFillMode(bool filled) override { m_outline = !filled; }
  void SetPenWidth(int32 width) override { m_pRenderer->SetPenWidth(width); }
  void SetDepthOffset(bool on) override;
  void SetTexCoordScale16(bool on) override { m_pRenderer->SetTextureCoordScale(on ? 1 : 0, false); }

 private:
  // A draw with face culling off (restored after).
  void DrawUnculled(const TVBOInfo& info);
  COpenGLRenderer* m_pRenderer;
  bool m_swapped = false;
  bool m_outline = false;
};
