// Doubles of the drawn paths benchmark: a canvas with a view rectangle in
// map units that counts the points drawn, and a position stream of a drive
// east in chunks of 100 positions.
#pragma once
#include <algorithm>
#include <vector>

#include "Engine/MapRes/DrawnPaths.h"

namespace wayline_test {

struct CountingPathCanvas : IPathCanvas {
  recti view;
  int64 drawn = 0;
  bool IsRectVisible(const recti& r) override {
    return r.left <= view.right && r.right >= view.left && r.top <= view.bottom && r.bottom >= view.top;
  }
  float GetAltitude() override { return 500; }
  uint32 GetRouteColour(int32) override { return 0xFF00FF00; }
  float GetRouteLineWidth(int32 s) override { return s ? 20.f : 60.f; }
  void BeginBatch() override {}
  void Flush() override {}
  void DrawArea(const vec2i*, int32 count, uint32) override { drawn += count; }
  bool ProjectToScreen(double, double, vec2&) override { return false; }
  void DrawIcon(int32, const rectf&, uint32) override {}
  void DrawNumber(int32, const vec2&, int32, int32, uint32) override {}
  bool AddOccupied(const rectf&) override { return false; }
};

// Position i at (10 i, 37 i mod 200); chunk c holds positions 100 c to
// 100 c + 100 (its last one is the next chunk's first).
struct EastDriveStream : IPathPositionStream {
  explicit EastDriveStream(int32 points) : count(points) {
    for (int32 i = 0; i < count; ++i) positions.push_back(vec2i(i * 10, (i * 37) % 200));
    for (int32 c = 0; c < GetChunkCount(); ++c) {
      const int32 first = 100 * c, last = std::min(first + 100, count - 1);
      rects.push_back(recti(positions[size_t(first)].x, 0, positions[size_t(last)].x, 200));
    }
  }
  int32 Index() override { return 0; }
  bool AddListener(IListener*) override { return true; }
  void RemoveListener(IListener*) override {}
  int32 GetChunkCount() override { return (count - 2) / 100 + 1; }
  const recti* GetChunkRect(int32 c) override { return &rects[size_t(c)]; }
  bool ReadChunk(int32 c, bool, std::vector<vec2i>& out) override {
    const int32 first = 100 * c, last = std::min(first + 100, count - 1);
    out.assign(positions.begin() + first, positions.begin() + last + 1);
    return true;
  }
  int32 count;
  std::vector<vec2i> positions;
  std::vector<recti> rects;
};

}  // namespace wayline_test
