// The 32-bit software context with two test hooks: it counts rectangle
// fills, and its texture brushes count themselves.
#pragma once
#include "Platform/Imaging/SoftDrawContext24.h"
#include "Platform/Imaging/ThickLineEngine.h"
#include "support/soft_dc_owner.h"

namespace imaging_test {

class TestContext32 : public SoftDCOwner<tq7PSoftDrawContext32> {
 public:
  class TestBrush : public PTextureBrush {
   public:
    explicit TestBrush(int* alive) : m_alive(alive) { ++*m_alive; }
    ~TestBrush() override { --*m_alive; }
    int32 GetTexel(int32, int32, void* out) override {
      static const uint8 kGrey[3] = {0x80, 0x80, 0x80};
      for (int i = 0; i < 3; ++i) static_cast<uint8*>(out)[i] = kGrey[i];
      return 1;
    }
    int32 IsPerspective() const override { return 0; }

   private:
    int* m_alive;
  };

  // Any texture (also none) gives a counting brush.
  int32 SetTextureBrush(tq7POffscreen*, int32, int32, int32, int32) override {
    TDrawState* s = TopForWrite();
    delete s->textureBrush;
    s->textureBrush = new TestBrush(&brushesAlive);
    s->brushStyle = bsTexture;
    return 1;
  }
  void FillRectSpans(const recti& r, uint32 c) override {
    ++fills;
    tq7PSoftDrawContext32::FillRectSpans(r, c);
  }

  _PThickLineEngine24& Engine() { return m_engine; }
  int brushesAlive = 0;
  int fills = 0;
};

}  // namespace imaging_test
