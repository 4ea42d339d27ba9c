// The software contexts of 24- and 32-bit surfaces (three colour bytes per
// pixel; a 32-bit pixel's fourth byte is written by opaque rectangles only).
#pragma once
#include "Platform/Imaging/SoftDrawContext.h"
#include "Platform/Imaging/TextureSpan.h"
#include "Platform/Imaging/ThickLineEngine.h"

// One set of methods serves both depths, as the three colour bytes are handled alike. The dashed
// and depth line methods have empty bodies here, and the AA2 forms only assert, so render mode 2
// must not be used for polygons on these surfaces.
class tq7PSoftDrawContext24 : public tq7PSoftDrawContext {
 public:
  // Repeats the texture over the screen.
  class PSimpleTextureBrush : public PTextureBrush {
   public:
    int32 GetTexel(int32 x, int32 y, void* out) override;
    // SetTextureSpanF relies on this answer before it casts a brush to the perspective class, so a
    // brush that returns nonzero here must derive from PPerspectiveTextureBrush.
    int32 IsPerspective() const override { return 0; }
  };
  // Maps texture coordinates along each span (texels).
  class PPerspectiveTextureBrush : public PSimpleTextureBrush {
   public:
    // Runs the base preparation, which locks the texture and finds its bits, and then restarts the
    // subdivision in m_span, even when the base reports failure.
    bool Prepare(const vec2i* points, int32 count) override;
    int32 IsPerspective() const override { return 1; }
    void SetSpan(int32 xL, int32 xR, int32 zL, int32 zR, int32 uL, int32 vL, int32 uR,
                 int32 vR) override {
      m_span.SetSpan(xL, xR, zL, zR, uL, vL, uR, vR);
    }
    void SetSpanF(int32 xL, int32 xR, int32 zL, int32 zR, float uL, float vL, float uR, float vR) {
      m_span.SetSpanF(xL, xR, zL, zR, uL, vL, uR, vR);
    }
    // Gives the coordinates as the span holds them, before the wrapping and the rectangle test
    // that GetPerspectiveTexel applies.
    void GetUV(int32 x, int32& u, int32& v) { m_span.GetUV(x, u, v); }
    // Three bytes of the texel at the span's coordinates for x; 0 when they
    // fall outside the texture rectangle.
    int32 GetPerspectiveTexel(int32 x, int32 y, uint8* out);

    // Has to be set through SetSpan or SetSpanF for the current row before GetUV or
    // GetPerspectiveTexel is called.
    TTextureSpan m_span;
  };

  tq7PSoftDrawContext24();
  ~tq7PSoftDrawContext24() override;

  int32 Create(int32 width, int32 height, int32 memoryFlag) override;
  int32 ResetSurface() override;
  int32 SetTextureBrush(tq7POffscreen* texture, int32 kind, int32 alpha, int32 intensity,
                        int32 colorKeyed) override;
  // Passes the ends on to the current texture brush and does nothing when there is none.
  void SetTextureSpan(int32 xLeft, int32 xRight, int32 zLeft, int32 zRight, int32 uLeft,
                      int32 vLeft, int32 uRight, int32 vRight) override;
  void ApplyRenderMode() override;
  uint32 ConvertColor(uint32& color) override;
  void PutPixel(int32 x, int32 y, uint32 color) override;
  uint32 ReadPixel(int32 x, int32 y) override;
  void FillHSpan(int32 x, int32 y, int32 count, uint32 color) override;
  void FillHSpanMasked(int32 x, int32 y, int32 count, uint32 color) override;
  // Expects a brush whose Prepare has succeeded, since the simple brush divides by the texture's
  // width and height and reads through m_pBits. With the depth test active, SetSpanDepth must also
  // have been called for this row.
  void FillHSpanTextured(int32 x, int32 y, int32 count, PTextureBrush* brush) override;
  void FillVSpan(int32 x, int32 y, int32 count, uint32 color) override;
  void FillRectSpans(const recti& rect, uint32 color) override;
  void FillEdgeSpanAA(const TActiveEdge& left, const TActiveEdge& right, int32 y,
                      const recti& clip, uint32 color) override;
  void FillEdgeSpanAA2(const TActiveEdge& left, const TActiveEdge& right, int32 y,
                       const recti& clip, uint32 color) override;
  void FillEdgeSpanAAMasked(const TActiveEdge& left, const TActiveEdge& right, int32 y,
                            const recti& clip, uint32 color) override;
  _PThickLineEngine* GetThickLineEngine() override { return &m_engine; }
  void DrawThinLine(const vec2i& p1, const vec2i& p2, uint32 color) override;
  // Draws nothing and leaves the phase as it was, so a caller that carries the phase from line to
  // line sees no advance.
  void DrawDashedLine(const vec2i&, const vec2i&, uint32, int32, int32, uint32&) override {}
  void DrawDepthLine(const vec2i&, const vec2i&, uint32, int32, int32) override {}
  void DrawDashedDepthLine(const vec2i&, const vec2i&, uint32, int32, int32, int32, int32,
                           uint32&) override {}
  void DrawLineAA(const vec2i& p1, const vec2i& p2, uint32 color) override;
  void DrawLineAA2(const vec2i& p1, const vec2i& p2, uint32 color) override;
  void DrawWideSegment(const vec2i& p1, const vec2i& p2, int32 halfWidth, uint32 color,
                       const recti& clip, int32& orientation) override;
  void DrawWideSegmentAA(const vec2i& p1, const vec2i& p2, int32 halfWidth, uint32 color,
                         const recti& clip, int32& orientation) override;
  void DrawWideSegmentAA2(const vec2i& p1, const vec2i& p2, int32 halfWidth,
                          uint32 color) override;
  // The float form of SetTextureSpan.
  virtual void SetTextureSpanF(int32 xLeft, int32 xRight, int32 zLeft, int32 zRight, float uLeft,
                               float vLeft, float uRight, float vRight);

 protected:
  // Makes the surface at the given depth (24 or 32).
  int32 CreateAtDepth(int32 width, int32 height, int32 memoryFlag, int32 depth);

  // Built with a pointer to this context. The 32-bit context inherits this same engine and has
  // none of its own.
  _PThickLineEngine24 m_engine;
};

// A 24-bit context whose surface has 32 bits per pixel.
class tq7PSoftDrawContext32 : public tq7PSoftDrawContext24 {
 public:
  // The only override: the surface gets 32 bits per pixel in place of 24, and all drawing is
  // inherited.
  int32 Create(int32 width, int32 height, int32 memoryFlag) override;
};
