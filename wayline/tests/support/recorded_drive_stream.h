// A recorded drive as a drawn path's position stream: chunk i = positions
// 100 i .. 100 i + 100; records the chunks read.
#pragma once
#include <vector>
#include <algorithm>

#include "Engine/MapRes/DrawnPaths.h"

namespace wayline_test {

// Drive lays positions on a straight line and computes a bounding rectangle for each chunk; the
// chunk methods then serve both by index. Rectangles are computed only there, so positions changed
// directly leave them stale until the next Drive.
struct RecordedDriveStream : IPathPositionStream {
  std::vector<vec2i> positions;
  std::vector<recti> rects;
  std::vector<IListener*> listeners;
  int32 indexResult = 0;
  std::vector<int32> reads;  // chunks read (full: i, simplified: -1 - i)

  // The count is the total wanted, not an addition: Drive(150) then Drive(250) keeps the first 150
  // and appends 100. No listener is told.
  void Drive(int32 count, int32 step = 100) {
    for (int32 i = int32(positions.size()); i < count; ++i) positions.push_back(vec2i(1000 + i * step, 5000));
    rects.clear();
    for (int32 c = 0; c < GetChunkCount(); ++c) {
      recti r(INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN);
      for (int32 i = 100 * c; i <= std::min(100 * c + 100, int32(positions.size()) - 1); ++i) {
        r.left = std::min(r.left, positions[size_t(i)].x);
        r.right = std::max(r.right, positions[size_t(i)].x);
        r.top = std::min(r.top, positions[size_t(i)].y);
        r.bottom = std::max(r.bottom, positions[size_t(i)].y);
      }
      rects.push_back(r);
    }
  }
  int32 Index() override { return indexResult; }
  bool AddListener(IListener* l) override {
    listeners.push_back(l);
    return true;
  }
  void RemoveListener(IListener* l) override { listeners.erase(std::remove(listeners.begin(), listeners.end(), l), listeners.end()); }
  // Neighbouring chunks share a position: 101 positions give 99 / 100 + 1 = 1 chunk, 102 give 2.
  int32 GetChunkCount() override { return positions.size() < 2 ? 0 : int32((positions.size() - 2) / 100 + 1); }
  // The pointer goes into rects, so the next Drive invalidates it.
  const recti* GetChunkRect(int32 c) override { return c >= 0 && size_t(c) < rects.size() ? &rects[size_t(c)] : nullptr; }
  bool ReadChunk(int32 c, bool simplified, std::vector<vec2i>& out) override {
    reads.push_back(simplified ? -1 - c : c);
    // Needs c below GetChunkCount(); with 150 positions, chunk 1 runs from 100 to 149.
    const int32 first = 100 * c, last = std::min(first + 100, int32(positions.size()) - 1);
    out.clear();
    if (simplified) {
      out = {positions[size_t(first)], positions[size_t(last)]};
    } else {
      for (int32 i = first; i <= last; ++i) out.push_back(positions[size_t(i)]);
    }
    return true;
  }
};

}  // namespace wayline_test
