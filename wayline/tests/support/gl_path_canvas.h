// A drawn path's canvas on the GL path strips: everything in view at an
// altitude of 500, fill 4 and border 8 map units wide in the route colours
// (route 1 0xFF00D000, others 0xFF005000); no icons, numbers or screen
// positions.
#pragma once
#include "Engine/Graphics/PeripheryGL.h"

namespace wayline_test {

struct GlPathCanvas : IPathCanvas {
  explicit GlPathCanvas(COpenGLRenderer* r) : strips(r) {}
  void BeginBatch() override { strips.BeginBatch(); }
  void Flush() override { strips.Flush(); }
  void DrawArea(const vec2i* points, int32 count, uint32 colour) override { strips.DrawArea(points, count, colour); }
  bool IsRectVisible(const recti&) override { return true; }
  float GetAltitude() override { return 500; }
  uint32 GetRouteColour(int32 number) override { return number == 1 ? 0xFF00D000u : 0xFF005000u; }
  float GetRouteLineWidth(int32 selection) override { return selection == 0 ? 4.f : 8.f; }
  bool ProjectToScreen(double, double, vec2&) override { return false; }
  void DrawIcon(int32, const rectf&, uint32) override {}
  void DrawNumber(int32, const vec2&, int32, int32, uint32) override {}
  bool AddOccupied(const rectf&) override { return false; }
  CPathStripsGL strips;
};

}  // namespace wayline_test
