// A small 32-bit software context for the tests: real pixel access and
// rectangle fills, every other hook a no-op.
#pragma once
#include "Platform/Imaging/SoftDrawContext.h"
#include "Platform/Imaging/ThickLineEngine.h"

namespace imaging_test {

// Create has to succeed before any pixel access, because it leads to ResetSurface, which sets the
// row pitch that Store and ReadPixel calculate with. Neither of those checks coordinates, so
// callers must stay inside the surface.
class TestContext32 : public tq7PSoftDrawContext {
 public:
  // Counts living brushes through its constructor and destructor, so a test can see a leaked brush
  // or one released too early.
  class TestBrush : public PTextureBrush {
   public:
    explicit TestBrush(int* alive) : m_alive(alive) { ++*m_alive; }
    ~TestBrush() override { --*m_alive; }

   private:
    int* m_alive;
  };

  TestContext32() : m_engine(this) {}

  int32 Create(int32 width, int32 height, int32 memoryFlag) override {
    // Drops the former surface and its saved states first, so a context can be created again. A
    // memoryFlag of 0 selects a system surface.
    Destroy();
    bool ok = memoryFlag ? tq7POffscreen::Create(width, height, 32, clrTypeBGR, 1)
                         : tq7POffscreen::CreateSys(width, height, 32);
    return ok ? ResetSurface() : 0;
  }
  int32 ResetSurface() override {
    m_engine.Link(_PThickLineShared::Get());
    SetClipRect(nullptr);
    // The pitch is cached here and must be renewed whenever the surface changes, or rows would be
    // addressed at the wrong offset.
    m_rowPitch = GetLineSize();
    ScopedLock lock(*this);
    SetRenderMode(m_renderMode);
    return 1;
  }
  int32 SetTextureBrush(tq7POffscreen*, int32, int32, int32, int32) override {
    TDrawState* s = TopForWrite();
    // The old brush goes before the pointer is overwritten, so a record owns at most one brush.
    delete s->textureBrush;
    s->textureBrush = new TestBrush(&brushesAlive);
    s->brushStyle = 8;
    return 1;
  }
  void SetTextureSpan(int32, int32, int32, int32, int32, int32, int32, int32) override {}
  void ApplyRenderMode() override {}
  uint32 ConvertColor(uint32& c) override {
    // Swaps red and blue and keeps green and the top byte: 0x00ABCDEF becomes 0x00EFCDAB. The
    // argument itself is changed too, and a second call restores it.
    c = (c & 0xFF00FF00u) | ((c & 0xFF) << 16) | ((c >> 16) & 0xFF);
    return c;
  }
  void PutPixel(int32 x, int32 y, uint32 c) override { Store(x, y, c); }
  uint32 ReadPixel(int32 x, int32 y) override {
    const uint8* p = GetBits() + y * m_rowPitch + x * 4;
    return uint32(p[0]) | (uint32(p[1]) << 8) | (uint32(p[2]) << 16) | (uint32(p[3]) << 24);
  }
  void FillHSpan(int32, int32, int32, uint32) override {}
  void FillHSpanMasked(int32, int32, int32, uint32) override {}
  void FillHSpanTextured(int32, int32, int32, PTextureBrush*) override {}
  void FillVSpan(int32, int32, int32, uint32) override {}
  void FillRectSpans(const recti& r, uint32 c) override {
    // Counts calls rather than pixels, so even an empty rectangle that arrives here is noticed.
    ++fills;
    for (int32 y = r.top; y < r.bottom; ++y)
      for (int32 x = r.left; x < r.right; ++x) Store(x, y, c);
  }
  void FillEdgeSpanAA(const TActiveEdge&, const TActiveEdge&, int32, const recti&, uint32) override {}
  void FillEdgeSpanAA2(const TActiveEdge&, const TActiveEdge&, int32, const recti&, uint32) override {}
  void FillEdgeSpanAAMasked(const TActiveEdge&, const TActiveEdge&, int32, const recti&, uint32) override {}
  _PThickLineEngine* GetThickLineEngine() override { return &m_engine; }
  void DrawThinLine(const vec2i&, const vec2i&, uint32) override {}
  void DrawDashedLine(const vec2i&, const vec2i&, uint32, int32, int32, uint32&) override {}
  void DrawDepthLine(const vec2i&, const vec2i&, uint32, int32, int32) override {}
  void DrawDashedDepthLine(const vec2i&, const vec2i&, uint32, int32, int32, int32, int32, uint32&) override {}
  void DrawLineAA(const vec2i&, const vec2i&, uint32) override {}
  void DrawDashedLineAA(const vec2i&, const vec2i&, uint32, int32, int32, uint32&) override {}
  void DrawLineAA2(const vec2i&, const vec2i&, uint32) override {}
  void DrawDepthLineAA(const vec2i&, const vec2i&, uint32, int32, int32) override {}
  void DrawDashedDepthLineAA(const vec2i&, const vec2i&, uint32, int32, int32, int32, int32, uint32&) override {}
  void DrawWideSegment(const vec2i&, const vec2i&, int32, uint32, const recti&, int32&) override {}
  void DrawWideSegmentAA(const vec2i&, const vec2i&, int32, uint32, const recti&, int32&) override {}
  void DrawWideSegmentAA2(const vec2i&, const vec2i&, int32, uint32) override {}

  // Gives tests the concrete engine, so they can draw with it directly and bypass the line logic
  // of the context.
  _PThickLineEngine24& Engine() { return m_engine; }
  int brushesAlive = 0;
  int fills = 0;

 private:
  void Store(int32 x, int32 y, uint32 c) {
    uint8* p = GetBits() + y * m_rowPitch + x * 4;
    // Writes the lowest byte first, the order ReadPixel assembles, so a value survives the round
    // trip whatever the byte order of the machine.
    for (int i = 0; i < 4; ++i) p[i] = uint8(c >> (8 * i));
  }
  _PThickLineEngine24 m_engine;
};

}  // namespace imaging_test
