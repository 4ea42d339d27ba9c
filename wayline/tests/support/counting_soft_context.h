// A 32-bit software draw context that counts the segment and span hooks it
// is asked for (and the half width of the last wide segment), then draws as
// the context does.
#pragma once
#include "Platform/Imaging/SoftDrawContext24.h"

namespace wayline_test {

class CountingSoftContext32 : public tq7PSoftDrawContext32 {
 public:
  void DrawThinLine(const vec2i& a, const vec2i& b, uint32 c) override {
    ++thin;
    tq7PSoftDrawContext32::DrawThinLine(a, b, c);
  }
  void DrawWideSegment(const vec2i& a, const vec2i& b, int32 h, uint32 c, const recti& clip,
                       int32& o) override {
    ++wide;
    halfWidth = h;
    tq7PSoftDrawContext32::DrawWideSegment(a, b, h, c, clip, o);
  }
  void DrawWideSegmentAA(const vec2i& a, const vec2i& b, int32 h, uint32 c, const recti& clip,
                         int32& o) override {
    ++wideAA;
    tq7PSoftDrawContext32::DrawWideSegmentAA(a, b, h, c, clip, o);
  }
  void FillEdgeSpanAA(const TActiveEdge& l, const TActiveEdge& r, int32 y, const recti& box,
                      uint32 c) override {
    ++edgeAA;
    tq7PSoftDrawContext32::FillEdgeSpanAA(l, r, y, box, c);
  }
  int thin = 0, wide = 0, wideAA = 0, edgeAA = 0, halfWidth = -1;
};

}  // namespace wayline_test
