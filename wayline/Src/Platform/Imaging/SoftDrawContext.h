// The depth-independent half of the software rasteriser: the state stack,
// clip rectangles, modes, pixel access, rectangle fills, blits and the text
// slots. It draws into itself: it is also the image it draws into.
#pragma once
#include "Platform/Imaging/DrawContext.h"
#include "Platform/Imaging/Offscreen.h"
#include "Platform/stl/vector.h"

class _PThickLineEngine;
class tq7IPipelineOperations;

// One edge of the polygon being filled, on the current row.
struct TActiveEdge {
  int32 yEnd;     // first row below the edge
  int32 x;        // pixel column on the current row
  int32 dx, dy;   // remaining extent from where the edge became active
  int32 err;      // the exact position is x + err / dy
  uint32 down;    // 1 when the edge runs downwards from its first vertex
  int32 xFixed;   // 22.10 position, kept within pixel x
  int32 slope;    // 22.10 step per row
  int32 currentZ;
  int32 zSign, zStep, zErr, zErrInc, zErrDec;
  // Depth along the edge: zNum / (c1 + (yEnd - row) * c2).
  int64 zNum, c1, c2;
  // Perspective texture coordinates: uNum / denom, vNum / denom.
  int64 denom, denomStep, uNum, vNum, uStep, vStep;
};

class tq7PSoftDrawContext : public tq7PDrawContext, public tq7POffscreen {
 public:
  using tq7PDrawContext::operator new;
  using tq7PDrawContext::operator delete;
  // Create makes the drawing surface (the image's own Create stays reachable
  // as tq7POffscreen::Create).
  using tq7PDrawContext::Create;

  // A texture brush; the per-depth classes give the texel lookups.
  class PTextureBrush : public tq7Alloc {
   public:
    virtual ~PTextureBrush() {}
    // Keeps the texture (not owned) and the drawing flags.
    virtual void Init(tq7POffscreen* texture, int32 alpha, int32 intensity, int32 colorKeyed,
                      int32 smooth);
    // Takes the texture's pixels for a fill; false when it has none.
    virtual bool Prepare(const vec2i* points, int32 count);
    // Tiled texel at a screen point into out; 1.
    virtual int32 GetTexel(int32 x, int32 y, void* out) = 0;
    virtual int32 IsPerspective() const = 0;
    // Span set-up of the perspective brushes; the tiled brushes ignore it.
    virtual void SetSpan(int32, int32, int32, int32, int32, int32, int32, int32) {}

    tq7POffscreen* GetTexture() const { return m_pTexture; }
    uint8 GetAlpha() const { return m_nAlpha; }

    tq7POffscreen* m_pTexture = nullptr;
    int32 m_nPitch = 0;
    int32 m_nBytesPerPixel = 0;
    recti m_TexRect;
    uint8 m_nAlpha = 0;
    uint16 m_nIntensity = 256;
    uint8 m_bColorKeyed = 0;
    uint8 m_bSmooth = 0;
    const uint8* m_pBits = nullptr;
  };

  // One pen-and-brush state record.
  struct TDrawState {
    int32 brushStyle;
    uint32 brushColor;
    PTextureBrush* textureBrush;  // owned by this record
    int32 penStyle;
    uint32 penColor;
    int32 penWidth;
    uint32 auxValue;
    int32 polyFillMode;
  };
  static const TDrawState kDefaultState;

  // The span depth record of the scan converter.
  // Depth at x: num / (base + slope * (x - x0)), zR when that divisor is 0.
  struct TSpanDepth {
    int64 num, base;
    int32 slope, x0, zR;
  };
  // Edge-table entry: the edge from vertex nIdx to nIdx + 1.
  struct TEdgeEntry {
    int32 yTop, nIdx;
  };

  tq7PSoftDrawContext();
  ~tq7PSoftDrawContext() override;

  // Destroys the surface and all state records (the stack keeps its room).
  void Destroy();

  int32 Reserved2() override { return 0; }
  void Reserved3() override {}
  int32 SaveState() override;
  int32 RestoreState(int32 count) override;
  int32 SetBrush(int32 style, uint32 color) override;
  int32 SetBrushBitmap(tq7POffscreen* texture) override;
  int32 SetPen(int32 style, int32 width, uint32 color) override;
  int32 Reserved9() override { return 1; }
  void Reserved10() override {}
  int32 Reserved11() override { return 1; }
  int32 Reserved12() override;
  uint32 GetBrushColor() const override { return Top().brushColor; }
  int32 GetBrushStyle() const override { return Top().brushStyle; }
  uint32 GetPenColor() const override { return Top().penColor; }
  int32 GetPenWidth() const override { return Top().penWidth; }
  int32 GetPenStyle() const override { return Top().penStyle; }
  void Reserved18() override {}
  int32 Reserved19() override { return 1; }
  int32 Reserved20() override { return 1; }
  int32 Reserved21() override { return 1; }
  int32 SetAuxValue(uint32 value) override;
  uint32 GetAuxValue() const override { return Top().auxValue; }
  int32 Reserved24() override { return 1; }
  int32 Reserved25() override { return 0; }
  int32 Reserved26() override { return 1; }
  int32 Reserved27() override { return 0; }
  int32 SetPolyFillMode(int32 mode) override;
  int32 GetPolyFillMode() const override { return Top().polyFillMode; }
  int32 Reserved30() override { return 1; }
  int32 SetRenderMode(int32 mode) override;
  int32 SetStretchMode(int32 mode) override;
  int32 GetRenderMode() const override { return m_renderMode; }
  int32 GetStretchMode() const override { return m_stretchMode; }
  int32 Reserved35() override { return 0; }

  uint32 SetPixel(int32 x, int32 y, uint32 color) override;
  uint32 SetPixel(const vec2i& p, uint32 color) override { return SetPixel(p.x, p.y, color); }
  uint32 GetPixel(int32 x, int32 y) override;
  uint32 GetPixel(const vec2i& p) override { return GetPixel(p.x, p.y); }
  int32 MoveTo(int32 x, int32 y) override;
  int32 MoveTo(const vec2i& p) override { return MoveTo(p.x, p.y); }
  int32 LineTo(int32 x, int32 y) override;
  int32 LineTo(const vec2i& p) override { return LineTo(p.x, p.y); }
  int32 DrawLine(int32 x1, int32 y1, int32 x2, int32 y2) override;
  int32 DrawLine(const vec2i& p1, const vec2i& p2) override { return DrawLine(p1.x, p1.y, p2.x, p2.y); }
  int32 Polyline(const vec2i* points, int32 count) override;
  int32 Reserved47() override { return 0; }
  int32 PolyPolyline(const vec2i* points, const int32* counts, int32 partCount) override;

  int32 Rectangle(int32 left, int32 top, int32 right, int32 bottom) override;
  int32 Rectangle(const vec2i& c1, const vec2i& c2) override { return Rectangle(c1.x, c1.y, c2.x, c2.y); }
  int32 Rectangle(const recti& r) override { return Rectangle(r.left, r.top, r.right, r.bottom); }
  int32 FillRect(int32 left, int32 top, int32 right, int32 bottom) override;
  int32 FillRect(const vec2i& c1, const vec2i& c2) override { return FillRect(c1.x, c1.y, c2.x, c2.y); }
  int32 FillRect(const recti& r) override { return FillRect(r.left, r.top, r.right, r.bottom); }
  int32 FillSolidRect(const recti* rect, uint32 color) override;
  int32 Ellipse(int32 left, int32 top, int32 right, int32 bottom) override;
  int32 Ellipse(const vec2i& c1, const vec2i& c2) override { return Ellipse(c1.x, c1.y, c2.x, c2.y); }
  int32 Ellipse(const recti& r) override { return Ellipse(r.left, r.top, r.right, r.bottom); }
  int32 Circle(int32 x, int32 y, int32 radius) override;
  int32 Circle(const vec2i& c, int32 radius) override { return Circle(c.x, c.y, radius); }
  int32 Arc(int32, int32, int32, int32, int32, int32) override { return 1; }
  int32 Arc(const vec2i& p1, const vec2i& p2, int32 s, int32 e) override {
    return Arc(p1.x, p1.y, p2.x, p2.y, s, e);
  }
  int32 Arc(const recti& r, int32 s, int32 e) override { return Arc(r.left, r.top, r.right, r.bottom, s, e); }
  int32 Polygon(const vec2i* points, int32 count) override;
  int32 PolyPolygon(const vec2i* points, const int32* counts, int32 polygonCount) override;
  int32 DrawTriangleStrip(const vec2i* points, int32 count) override;
  int32 DrawTriangleFan(const vec2i* points, int32 count) override;

  int32 TextOut(int32 x, int32 y, const tq7PAStringBase& text) override;
  int32 TextOut(int32 x, int32 y, const tq7PWStringBase& text) override;
  int32 TextOut(int32, int32, const char*, int32) override { return 1; }
  int32 TextOut(int32, int32, const wchar*, int32) override { return 1; }
  int32 DrawText(const recti& rect, const tq7PAStringBase& text, uint32 flags) override;
  int32 DrawText(const recti& rect, const tq7PWStringBase& text, uint32 flags) override;
  int32 DrawText(const recti&, const char*, int32, uint32) override { return 1; }
  int32 DrawText(const recti&, const wchar*, int32, uint32) override { return 1; }
  int32 GetTextExtent(const tq7PAStringBase& text, vec2i& size) override;
  int32 GetTextExtent(const tq7PWStringBase& text, vec2i& size) override;
  int32 GetTextExtent(const char*, int32, vec2i&) override { return 1; }
  int32 GetTextExtent(const wchar*, int32, vec2i&) override { return 1; }
  int32 GetCharWidths(const tq7PAStringBase& text, int32* widths) override;
  int32 GetCharWidths(const tq7PWStringBase& text, int32* widths) override;
  int32 GetCharWidths(const char*, int32, int32*) override { return 1; }
  int32 GetCharWidths(const wchar*, int32, int32*) override { return 1; }

  int32 StretchBlit(int32 x, int32 y, int32 width, int32 height, const tq7POffscreen& source,
                    int32 sx, int32 sy, int32 sw, int32 sh) override;
  int32 StretchBlit(const vec2i& dest, const vec2i& destSize, const tq7POffscreen& source,
                    const vec2i& src, const vec2i& srcSize) override;
  int32 StretchBlit(const recti& dest, const tq7POffscreen& source, const recti& src) override;
  int32 GetClipRect(recti& out) const override;
  int32 SetClipRect(const recti* rect) override;
  int32 IntersectClipRect(const recti& rect) override;
  int32 Reserved90() override { return 0; }
  int32 RectVisible(const recti& rect) const override;
  int32 PtVisible(const vec2i& p) const override;
  int32 Reserved93() override { return 0; }
  void Reserved94() override {}
  int32 Reserved95() override { return 0; }
  int32 Reserved96() override { return 0; }
  int32 Reserved97() override { return 0; }
  int32 BlitReserved98(int32, int32, const tq7POffscreen&) override { return 0; }
  int32 BlitReserved99(const vec2i& p, const tq7POffscreen& s) override { return BlitReserved98(p.x, p.y, s); }
  int32 BlitReserved100(int32, int32, const tq7POffscreen&, uint32) override { return 0; }
  int32 BlitReserved101(const vec2i& p, const tq7POffscreen& s, uint32 key) override {
    return BlitReserved100(p.x, p.y, s, key);
  }
  void Reserved102() override {}
  int32 IsAntialiased() const override { return m_renderMode == 1 ? 1 : 0; }
  int32 Reserved104() override { return 1; }
  int32 Reserved105() override { return 0; }
  void Reserved106() override {}
  int32 Reserved107() override { return 0; }
  TSysBitmap* GetSysBitmap() override;
  void Reserved109() override;
  vec2i GetRefPoint() const override { return m_refPoint; }
  void Reserved111() override;
  void Reserved112() override {}

  int32 DrawThickSegmentPart(const vec2i& p1, const vec2i& p2, float fraction) override;
  int32 PolygonV(const tq7PVertexList& vertices) override;
  int32 FillPolygonV(const tq7PVertexList& vertices) override;
  int32 FillPolyPolygonV(const tq7PMultiVertexList& vertices) override;
  int32 PolylineV(const tq7PVertexList& vertices) override;
  int32 PolygonZ(const vec2i* points, int32 count, const int32* depths,
                 const vec2i* textureCoords) override;
  int32 PolylineZ(const vec2i* points, int32 count, const int32* depths) override;

  // The pixel hooks of the per-depth classes.
  virtual void SetTextureSpan(int32 xLeft, int32 xRight, int32 zLeft, int32 zRight, int32 uLeft,
                              int32 vLeft, int32 uRight, int32 vRight) = 0;
  virtual void ApplyRenderMode() = 0;
  virtual uint32 ConvertColor(uint32& color) = 0;
  virtual void PutPixel(int32 x, int32 y, uint32 color) = 0;
  virtual uint32 ReadPixel(int32 x, int32 y) = 0;
  virtual void FillHSpan(int32 x, int32 y, int32 count, uint32 color) = 0;
  virtual void FillHSpanMasked(int32 x, int32 y, int32 count, uint32 color) = 0;
  virtual void FillHSpanTextured(int32 x, int32 y, int32 count, PTextureBrush* brush) = 0;
  virtual void FillVSpan(int32 x, int32 y, int32 count, uint32 color) = 0;
  virtual void FillRectSpans(const recti& rect, uint32 color) = 0;
  virtual void FillEdgeSpanAA(const TActiveEdge& left, const TActiveEdge& right, int32 y,
                              const recti& clip, uint32 color) = 0;
  virtual void FillEdgeSpanAA2(const TActiveEdge& left, const TActiveEdge& right, int32 y,
                               const recti& clip, uint32 color) = 0;
  virtual void FillEdgeSpanAAMasked(const TActiveEdge& left, const TActiveEdge& right, int32 y,
                                    const recti& clip, uint32 color) = 0;
  virtual _PThickLineEngine* GetThickLineEngine() = 0;
  virtual void DrawThinLine(const vec2i& p1, const vec2i& p2, uint32 color) = 0;
  virtual void DrawDashedLine(const vec2i& p1, const vec2i& p2, uint32 color, int32 on, int32 off,
                              uint32& phase) = 0;
  virtual void DrawDepthLine(const vec2i& p1, const vec2i& p2, uint32 color, int32 z1, int32 z2) = 0;
  virtual void DrawDashedDepthLine(const vec2i& p1, const vec2i& p2, uint32 color, int32 z1,
                                   int32 z2, int32 on, int32 off, uint32& phase) = 0;
  virtual void DrawLineAA(const vec2i& p1, const vec2i& p2, uint32 color) = 0;
  virtual void DrawDashedLineAA(const vec2i&, const vec2i&, uint32, int32, int32, uint32&) {}
  virtual void DrawLineAA2(const vec2i& p1, const vec2i& p2, uint32 color) = 0;
  virtual void DrawDepthLineAA(const vec2i&, const vec2i&, uint32, int32, int32) {}
  virtual void DrawDashedDepthLineAA(const vec2i&, const vec2i&, uint32, int32, int32, int32,
                                     int32, uint32&) {}
  virtual void DrawWideSegment(const vec2i& p1, const vec2i& p2, int32 halfWidth, uint32 color,
                               const recti& clip, int32& orientation) = 0;
  virtual void DrawWideSegmentAA(const vec2i& p1, const vec2i& p2, int32 halfWidth, uint32 color,
                                 const recti& clip, int32& orientation) = 0;
  virtual void DrawWideSegmentAA2(const vec2i& p1, const vec2i& p2, int32 halfWidth,
                                  uint32 color) = 0;

  // The depth buffer, the mask and the render switches are fields that
  // the code owning them writes directly; no operation here sets them.
  int32 GetRowPitch() const { return m_rowPitch; }
  uint32 GetStateCount() const { return m_states.size(); }
  const recti& GetClipExclusive() const { return m_clipExcl; }
  const vec2i& GetCurrentPosition() const { return m_current; }

 protected:
  // The current record; the default record while the stack is empty.
  const TDrawState& Top() const { return m_states.empty() ? kDefaultState : m_states[m_states.size() - 1]; }
  // The current record for writing (an empty stack first gets the default).
  TDrawState* TopForWrite();
  // The brush style that fills use: a texture style without a brush of its
  // own fills nothing.
  int32 EffectiveBrushStyle() const;
  bool CheckSurface() const;
  // Whether an operation that clips to the clip rectangle can touch a pixel:
  // a clip that lies wholly off the surface leaves none, although its
  // inclusive form then reads as the pixel (0, 0).
  bool Drawable() const { return !m_clipNone && CheckSurface(); }
  void FillClipped(recti rect, uint32 color);
  void SetClipBoth(const recti& incl, const recti& excl, bool none);
  // Shared parts of the per-depth Create, ResetSurface, ApplyRenderMode and
  // SetTextureBrush; make gives a new brush of a kind (0 or 1) or null.
  int32 CreateSurface(int32 width, int32 height, int32 memoryFlag, int32 depth);
  int32 ResetCommon();
  void ApplyRenderModeLocked();
  int32 SetTextureBrushWith(tq7POffscreen* texture, int32 kind, int32 alpha, int32 intensity,
                            int32 colorKeyed, PTextureBrush* (*make)(int32 kind));
  // Whether wide lines of render mode 1 go through the thick-line engine:
  // the engine's crossing records hold columns below 4096 and rows below
  // 2048, so larger surfaces take the context's own wide segments.
  bool ThickEngineDraws();
  // The inclusive clip widened by a pen width on every side.
  recti WidenedClip(int32 width) const;

  // The scan converter. Parts are closed polygons following each other in
  // points; depths and texture coordinates go with the points.
  enum PlainSpanKind { kPlainColor, kPlainMasked, kPlainTexture };
  enum EdgeSpanKind { kEdgePlain, kEdgeAA, kEdgeAA2, kEdgeAAMasked, kEdgeTexture };
  void FillPolygon(const vec2i* points, const int32* counts, int32 parts, PlainSpanKind plain,
                   EdgeSpanKind edge, uint32 color, const int32* depths, const vec2i* texCoords,
                   bool vertexForm);
  // Fills with the current brush (nothing for a null brush); polygonForm
  // takes the mask and render-mode-2 edge hooks; vertexForm the vertex
  // lists' linear depths and texture weights.
  void FillWithBrush(const vec2i* points, const int32* counts, int32 parts, const int32* depths,
                     const vec2i* texCoords, bool polygonForm, bool vertexForm);
  // The pen's outline of a polyline (count points), depths optional;
  // vertexForm gives every one-pixel segment its depths.
  void DrawOutline(const vec2i* points, int32 count, const int32* depths, bool vertexForm = false);
  // Vertex records into the scratch arrays; false when they cannot grow.
  bool LoadVertices(const tq7PVertexList& list);
  int32 FillVertexParts(const tq7PVertexList& list, const int32* counts, int32 parts);
  // Diamond of radius r around p (nothing below radius 3), converted colour.
  void FillEndPatch(const vec2i& p, int32 radius, uint32 color);
  // Runs of the wide segments, clamped to the inclusive clip.
  void ClampedHRun(int32 x1, int32 x2, int32 y, uint32 color);
  void ClampedVRun(int32 x, int32 y1, int32 y2, uint32 color);

  // Depth helpers of the run writers.
  bool DepthActive() const { return m_depthOn && m_zBuffer; }
  void SetSpanDepth(int32 y, int32 zL, int32 zR, int32 xL, int32 xR);
  uint16 Quantise(int64 depth) const;
  static uint16 LineBias(uint16 q) { return (q >= 21 && q < 0xFFFF) ? uint16(q - 20) : q; }
  // Span depth test at column x of zRow (writes unless read-only).
  bool SpanDepthPass(int32 x);
  // Depth test of line pixels against the buffer (always writes).
  bool LineDepthPass(int32 x, int32 y, int64 depth);
  int32 LineDepthOffset() const;
  bool MaskPass(int32 x, int32 y) const {
    return m_pMask->GetBits()[int64(y) * m_maskPitch + x] == uint8(m_maskKey);
  }
  uint8* PixelAddress(int32 x, int32 y) const {
    return GetBits() + int64(y) * m_rowPitch + int64(x) * m_pixelBytes;
  }
  void CheckLocked() const;

  // Shared cores of the per-depth hooks over a pixel type Px (SoftRaster.h).
  template <class Px> void RunH(int32 x, int32 y, int32 count, uint32 color, bool masked);
  template <class Px> void RunV(int32 x, int32 y, int32 count, uint32 color);
  template <class Px> void RunRect(const recti& rect, uint32 color);
  template <class Px> void EdgeSpanAA(const TActiveEdge& left, const TActiveEdge& right, int32 y,
                                      const recti& box, uint32 color, int32 shift, bool masked);
  struct TDash;
  template <class Px> void ThinLine(vec2i p1, vec2i p2, uint32 color, TDash* dash);
  // A vertical clipped line comes back as a run (true) for the caller.
  struct TRun {
    int32 x, y, count;
  };
  template <class Px> bool LineAA(vec2i p1, vec2i p2, uint32 color, TDash* dash,
                                  const int32* depths, TRun& vertical);
  template <class Px> void WideSegment(vec2i p1, vec2i p2, int32 h, uint32 color,
                                       const recti& clip, int32& orientation);
  template <class Px> void WideSegmentAA(vec2i p1, vec2i p2, int32 h, uint32 color,
                                         const recti& clip, int32& orientation);

  vec2i m_refPoint;
  tq7std::vector<TDrawState> m_states;
  recti m_clipIncl;
  recti m_clipExcl;
  uint8 m_clipNone;  // the clip shares no pixel with the surface
  vec2i m_current;
  int32 m_renderMode;
  int32 m_stretchMode;
  uint8 m_useThickEngine;
  int32 m_rowPitch;
  tq7IPipelineOperations* m_renderFlags;
  uint8 m_depthOn;
  uint8 m_perspectiveOn;
  uint8 m_smoothTexture;
  uint8 m_depthReadOnly;
  uint16* m_zBuffer;
  uint16* m_zRow;
  int32 m_zPitch;
  int32 m_depthNear;
  int32 m_depthFar;
  int32 m_depthShift;
  uint16 m_depthDefault;
  TSpanDepth m_spanDepth;
  int32 m_depthLineOffset;
  int64 m_depthRange[2];
  int32 m_shapesOff;
  tq7POffscreen* m_pMask;
  int32 m_maskPitch;
  int32 m_maskKey;
  int32 m_pixelBytes;
  tq7std::vector<TEdgeEntry> m_edgeTable;
  tq7std::vector<TActiveEdge> m_activeEdges;
  tq7std::vector<vec2i> m_vertexPoints;
  tq7std::vector<int32> m_vertexDepths;
  tq7std::vector<vec2i> m_vertexTex;
  uint32 m_edgeCursor;
};

// The dash state of one-pixel lines and runs: the phase word P of a
// polyline is P > 0 "P pixels on", P < 0 "-P pixels off", 0 a fresh pattern.
struct tq7PSoftDrawContext::TDash {
  int32 on, off, dashOn, dashOff;
  TDash(uint32 phase, int32 onLength, int32 offLength) : dashOn(onLength), dashOff(offLength) {
    const int32 p = int32(phase);
    on = p > 0 ? p : (p == 0 ? onLength : 0);
    off = p < 0 ? -p : offLength;
  }
  int32 steps = 0;  // pixels passed so far
  // Whether the next pixel is drawn.
  bool Next() {
    ++steps;
    if (on > 0) {
      --on;
      return true;
    }
    if (off > 0) {
      --off;
      return false;
    }
    on = dashOn - 1;
    off = dashOff;
    return true;
  }
  // The phase word for the next segment, which starts on this one's last pixel.
  uint32 Phase() const { return on >= 1 ? uint32(on + 1) : uint32(-(off + 1)); }
  // Hands the phase back when at least one pixel was passed.
  void Store(uint32& phase) const {
    if (steps > 0) phase = Phase();
  }
};
