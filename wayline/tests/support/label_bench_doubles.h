// Doubles of the label benchmarks: labels made by tile jobs with a little
// work each (as the name look-ups of a map tile take) and their source;
// road label hosts with fixed glyph widths, and a grid of named roads.
#pragma once
#include <string>
#include <vector>

#include "Engine/Managers/LabelMgr.h"
#include "Engine/Managers/RoadLabeller.h"
#include "support/plain_source.h"

namespace wayline_test {

// A label of a map object (itself), whose object operations do nothing.
struct BenchLabel : TDetachedLabel {
  const void* GetMapObject() const override { return this; }
};

// A tile whose job makes its labels (with a little work per label, as the
// name look-ups of a map tile take).
struct BenchTile {
  CLabelMgr* mgr = nullptr;
  int32 first = 0;
  void Execute(uint32) {
    for (int32 k = 0; k < 31; ++k) {
      BenchLabel* l = new BenchLabel();
      uint32 h = uint32(first + k);
      for (int i = 0; i < 2000; ++i) h = h * 1664525u + 1013904223u;
      l->m_nLayer = 35 + int32(h % 30);
      l->m_WorldPos = vec2i(int32(h >> 8), first + k);
      l->m_nMapId = 1;
      mgr->AddLabel(l);
    }
  }
};

// Every map loaded with all its labels; the tiles' jobs.
struct BenchSource : PlainSource {
  std::vector<BenchTile> tiles;
  bool HasMapManager() override { return true; }
  bool GetMapLabelFlags(int32, uint32& flags) override {
    flags = 0xFF;
    return true;
  }
  void MakeTileJobs(tq7std::vector<tq7std::procedure<void>>& jobs) override {
    for (BenchTile& t : tiles) jobs.push_back(tq7std::procedure<void>(&t, &BenchTile::Execute, uint32(3)));
  }
};

// Widths of 6 to 30 pixels, as glyphs of a road name have.
struct WidthHost : IRoadLabelHost {
  int32 MeasureText(const wchar*, int32 n, int32* widths) override {
    int32 total = 0;
    for (int32 i = 0; i < n; ++i) total += widths ? (widths[i] = 6 + (i * 7) % 25) : 0;
    return total;
  }
  float GetUnitsPerPixel() override { return 0.37f; }
};

// 300 named roads, 150 pixels each, in three columns of 100 rows 8 pixels
// apart (local units are pixels); pitch 90 places the names flat in the
// world, 45 in screen space.
struct GridRoad : TRoadLabelItem {
  GridRoad(float x, float y, const std::u16string& name) : text(name) {
    const vec2 pts[3] = {vec2(x, y), vec2(x + 75, y + 2), vec2(x + 150, y)};
    BuildLabelPath(pts, 3, 0, m_path);
    m_pText = text.c_str();
    for (size_t i = 0; i < text.size(); ++i) m_advances.push_back(7);
    m_textWidth = 7.0f * float(text.size());
    m_anchors.push_back(m_path.length / 2);
    TRoadAnchorSet set;
    set.n = 1;
    m_sets.push_back(set);
  }
  std::u16string text;
};

struct GridHost : IRoadLabelHost {
  TRoadLabelTile* tile = nullptr;
  float pitch = 90;
  int64 now = 0;
  float GetPitchDegrees() override { return pitch; }
  int64 NowMs() override { return now; }
  void GetVisibleTiles(tq7std::vector<TRoadLabelTile*>& out) override { out.push_back(tile); }
  int32 MeasureText(const wchar* text, int32 n, int32* widths) override {
    (void)text;
    for (int32 i = 0; widths && i < n; ++i) widths[i] = 7;
    return 7 * n;
  }
};

}  // namespace wayline_test
