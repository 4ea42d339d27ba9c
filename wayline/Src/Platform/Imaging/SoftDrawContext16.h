// The software context of 16-bit 5-6-5 surfaces, with its dashed and depth
// lines and the third render mode.
#pragma once
#include "Platform/Imaging/SoftDrawContext.h"
#include "Platform/Imaging/TextureSpan.h"
#include "Platform/Imaging/ThickLineEngine.h"

// The polygon fill of the base class drives this class through its virtual methods: for each row
// it may set the depth and texture span, then calls one of the FillHSpan or FillEdgeSpan forms.
// Horizontal runs arrive already clipped, with a count of at least 1, while the antialiased edge
// forms get the raw edges together with the clip.
class tq7PSoftDrawContext16 : public tq7PSoftDrawContext {
 public:
  // Repeats a 16-bit texture over the screen.
  class PSimpleTextureBrush : public PTextureBrush {
   public:
    void Init(tq7POffscreen* texture, int32 alpha, int32 intensity, int32 colorKeyed,
              int32 smooth) override;
    int32 GetTexel(int32 x, int32 y, void* out) override;
    // Tells this brush from the perspective one derived from it, which answers 1, when only a
    // PTextureBrush pointer is at hand.
    int32 IsPerspective() const override { return 0; }
    // The 16-bit value at index row * pitch + 2 * column, wrapped as GetTexel.
    uint32 GetTexelPair(int32 x, int32 y) const;
    // The texel a textured span draws at (x, y).
    virtual uint16 SpanTexel(int32 x, int32 y);
  };
  // Maps texture coordinates (1/16 texel) along each span, bilinear when
  // smoothing is on.
  class PPerspectiveTextureBrush : public PSimpleTextureBrush {
   public:
    // FillWithBrush calls this once before the first span and draws nothing when it returns false.
    bool Prepare(const vec2i* points, int32 count) override;
    int32 IsPerspective() const override { return 1; }
    void SetSpan(int32 xL, int32 xR, int32 zL, int32 zR, int32 uL, int32 vL, int32 uR,
                 int32 vR) override {
      // Replaces the mapping of the previous row, so it has to come before the texels of the new
      // row are read.
      m_span.SetSpan(xL, xR, zL, zR, uL, vL, uR, vR);
    }
    void SetSpanF(int32 xL, int32 xR, int32 zL, int32 zR, float uL, float vL, float uR, float vR) {
      m_span.SetSpanF(xL, xR, zL, zR, uL, vL, uR, vR);
    }
    int32 GetPerspectiveTexel16(int32 x, int32 y, uint16& out);
    uint16 SpanTexel(int32 x, int32 y) override;

    // Both setters write to this one object, so a brush holds the mapping of a single span at a
    // time.
    TTextureSpan m_span;
  };

  tq7PSoftDrawContext16();
  ~tq7PSoftDrawContext16() override;

  int32 Create(int32 width, int32 height, int32 memoryFlag) override;
  int32 ResetSurface() override;
  int32 SetTextureBrush(tq7POffscreen* texture, int32 kind, int32 alpha, int32 intensity,
                        int32 colorKeyed) override;
  // FillPolygon passes the true edge positions here, not the clipped ones. Edges at x -10 and 20
  // with the clip starting at 0 give xLeft -10 and xRight 20, while FillHSpanTextured is then
  // called with x 0 and count 21; its first pixel lies a third of the way along the span.
  void SetTextureSpan(int32 xLeft, int32 xRight, int32 zLeft, int32 zRight, int32 uLeft,
                      int32 vLeft, int32 uRight, int32 vRight) override;
  void ApplyRenderMode() override;
  // FillWithBrush ignores the result and goes on using the variable it passed, so the conversion
  // has to be made in place.
  uint32 ConvertColor(uint32& color) override;
  void PutPixel(int32 x, int32 y, uint32 color) override;
  uint32 ReadPixel(int32 x, int32 y) override;
  void FillHSpan(int32 x, int32 y, int32 count, uint32 color) override;
  void FillHSpanMasked(int32 x, int32 y, int32 count, uint32 color) override;
  void FillHSpanTextured(int32 x, int32 y, int32 count, PTextureBrush* brush) override;
  void FillVSpan(int32 x, int32 y, int32 count, uint32 color) override;
  void FillRectSpans(const recti& rect, uint32 color) override;
  // The clip passed by FillPolygon is inclusive on all four sides: a clip from 3 to 5 covers three
  // pixels.
  void FillEdgeSpanAA(const TActiveEdge& left, const TActiveEdge& right, int32 y,
                      const recti& clip, uint32 color) override;
  // FillWithBrush picks this form in render mode 2, for polygonForm fills only.
  void FillEdgeSpanAA2(const TActiveEdge& left, const TActiveEdge& right, int32 y,
                       const recti& clip, uint32 color) override;
  // Picked in render mode 1 when the pen is null, a mask is set and the fill is a polygonForm one.
  void FillEdgeSpanAAMasked(const TActiveEdge& left, const TActiveEdge& right, int32 y,
                            const recti& clip, uint32 color) override;
  // The engine is a member of the context, so callers must not delete it or keep the pointer
  // beyond the context's life.
  _PThickLineEngine* GetThickLineEngine() override { return &m_engine; }
  void DrawThinLine(const vec2i& p1, const vec2i& p2, uint32 color) override;
  void DrawDashedLine(const vec2i& p1, const vec2i& p2, uint32 color, int32 on, int32 off,
                      uint32& phase) override;
  void DrawDepthLine(const vec2i& p1, const vec2i& p2, uint32 color, int32 z1, int32 z2) override;
  void DrawDashedDepthLine(const vec2i& p1, const vec2i& p2, uint32 color, int32 z1, int32 z2,
                           int32 on, int32 off, uint32& phase) override;
  void DrawLineAA(const vec2i& p1, const vec2i& p2, uint32 color) override;
  void DrawDashedLineAA(const vec2i& p1, const vec2i& p2, uint32 color, int32 on, int32 off,
                        uint32& phase) override;
  void DrawLineAA2(const vec2i& p1, const vec2i& p2, uint32 color) override;
  void DrawDepthLineAA(const vec2i& p1, const vec2i& p2, uint32 color, int32 z1,
                       int32 z2) override;
  void DrawDashedDepthLineAA(const vec2i& p1, const vec2i& p2, uint32 color, int32 z1, int32 z2,
                             int32 on, int32 off, uint32& phase) override;
  void DrawWideSegment(const vec2i& p1, const vec2i& p2, int32 halfWidth, uint32 color,
                       const recti& clip, int32& orientation) override;
  void DrawWideSegmentAA(const vec2i& p1, const vec2i& p2, int32 halfWidth, uint32 color,
                         const recti& clip, int32& orientation) override;
  void DrawWideSegmentAA2(const vec2i& p1, const vec2i& p2, int32 halfWidth,
                          uint32 color) override;

  // Vertical runs of the dashed and depth lines (rows beyond the clip's
  // bottom or above row 0 are skipped).
  virtual void FillDashedVSpan(int32 x, int32 y, int32 count, uint32 color, int32 on, int32 off,
                               uint32& phase);
  virtual void FillDashedDepthVSpan(int32 x, int32 y, int32 count, uint32 color, int32 zTop,
                                    int32 zBottom, int32 on, int32 off, uint32& phase);
  virtual void FillDepthVSpan(int32 x, int32 y, int32 count, uint32 color, int32 zTop,
                              int32 zBottom);

 private:
  // Takes the end points by value, so changing them inside leaves the caller's points as they
  // were.
  void DepthLine(vec2i p1, vec2i p2, uint32 color, int32 z1, int32 z2, TDash* dash);
  void DepthVRun(int32 x, int32 y, int32 count, uint32 color, int32 zTop, int32 zBottom,
                 TDash* dash);
  void LineAAWith(const vec2i& p1, const vec2i& p2, uint32 color, int32 on, int32 off,
                  uint32* phase, const int32* depths);

  _PThickLineEngine16 m_engine;
};
