// The tile road labeller host that keeps the glyph runs it is asked to
// draw, each also with the alpha of the colour it was drawn in; the colour
// is what the labeller sets (opaque black at first).
#pragma once
#include <utility>
#include <vector>

#include "support/road_label_hosts.h"

namespace wayline_test {

struct GlyphRunsRoadLabelHost : TileRoadLabelHost {
  uint32 colour = 0xFF000000u;
  std::vector<TLabelGlyph> runs;
  std::vector<std::pair<uint32, TLabelGlyph>> alphaRuns;  // alpha, run
  uint32 GetColor() override { return colour; }
  void SetColor(uint32 c) override { colour = c; }
  void DrawGlyphRuns(const TLabelGlyph* r, uint32 n, float, uint32, const TLabelTilt*) override {
    runs.insert(runs.end(), r, r + n);
    for (uint32 i = 0; i < n; ++i) alphaRuns.emplace_back(colour >> 24, r[i]);
  }
};

}  // namespace wayline_test
