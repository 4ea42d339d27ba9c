// A label frame for a person to look at: 200 labels of mixed layers sorted
// into the drawing order, each placed where its box finds the collision mask
// free (the earlier in the order wins), two road paths marked first; the
// mask is written as a PNG (one pixel per cell, four times enlarged) beside
// a text dump of the sorted list.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "Engine/Managers/LabelMgr.h"
#include "Engine/Managers/Labeller.h"
#include "Platform/Imaging/Offscreen.h"
#include "support/plain_label.h"
#include "png_dump.h"

namespace {


TEST(LabelFrame, BoxesArePlacedInDrawingOrderAndDumped) {
  const int32 kW = 800, kH = 480, kBoxW = 60, kBoxH = 16;
  TLabelMask mask;
  mask.SetSampling(160);
  ASSERT_TRUE(mask.Resize(recti(0, 0, kW, kH)));
  mask.Clear();
  // two roads whose names must not be covered
  const vec2i road1[] = {vec2i(0, 300), vec2i(250, 260), vec2i(520, 330), vec2i(800, 280)};
  const vec2i road2[] = {vec2i(400, 0), vec2i(430, 200), vec2i(380, 480)};
  mask.MarkPolyline(road1, 4, 8.0f);
  mask.MarkPolyline(road2, 3, 8.0f);

  std::mt19937 rng(40);
  const int32 layers[] = {3, 40, 56, 58, 61, 65, 66, 93, 99};
  std::uniform_int_distribution<int32> x(kBoxW / 2, kW - kBoxW / 2), y(kBoxH / 2, kH - kBoxH / 2), layer(0, 8);
  std::vector<std::unique_ptr<PlainLabel>> owned;
  std::vector<TLabelItemBase*> items;
  for (int32 i = 0; i < 200; ++i) {
    owned.emplace_back(new PlainLabel(layers[layer(rng)], x(rng), y(rng), uint16(i % 3 * 50)));
    items.push_back(owned.back().get());
  }
  TQ7SortLabelItems(items.data(), uint32(items.size()));

  std::string dump = "order layer code priority shown x y placed\n";
  std::vector<bool> placed;
  uint32 shownCount = 0;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i) {
      EXPECT_FALSE(LabelDrawsBefore(items[i], items[i - 1])) << i;
    }
    const TLabelItemBase* l = items[i];
    const recti box(l->m_WorldPos.x - kBoxW / 2, l->m_WorldPos.y - kBoxH / 2, l->m_WorldPos.x + kBoxW / 2,
                    l->m_WorldPos.y + kBoxH / 2);
    const bool free = mask.TestRect(box) == 0;
    if (free) {
      mask.MarkRect(box.left, box.top, box.right, box.bottom);
      ++shownCount;
    }
    placed.push_back(free);
    const TLabelLayerInfo& info = kLabelLayerInfo[l->m_nLayer];
    char line[128];
    std::snprintf(line, sizeof line, "%3zu %3d %s %3d %3u %4d %4d %s\n", i, int(l->m_nLayer), info.m_pszCode,
                  int(info.m_nPriority), unsigned(l->m_nShown), l->m_WorldPos.x, l->m_WorldPos.y,
                  free ? "yes" : "no");
    dump += line;
  }
  // the earlier label keeps its place: a later one never overlaps it
  for (size_t i = 0; i < items.size(); ++i)
    for (size_t j = i + 1; j < items.size(); ++j) {
      if (!placed[i] || !placed[j]) continue;
      const vec2i a = items[i]->m_WorldPos, b = items[j]->m_WorldPos;
      EXPECT_FALSE(std::abs(a.x - b.x) < kBoxW - 2 && std::abs(a.y - b.y) < kBoxH - 2) << i << " and " << j;
    }
  EXPECT_GT(shownCount, 30u);
  EXPECT_LT(shownCount, 200u);
  // every placed box's centre cell is marked
  for (size_t i = 0; i < items.size(); ++i)
    if (placed[i]) {
      EXPECT_TRUE(mask.IsSet(mask.GetOffsetX() + (items[i]->m_WorldPos.x >> 1),
                             mask.GetOffsetY() + (items[i]->m_WorldPos.y >> 1)))
          << i;
    }

  // the picture: marked cells dark, four pixels per cell
  const int32 cellsX = kW / 2, cellsY = kH / 2, k = 4;
  tq7POffscreen image;
  ASSERT_TRUE(image.Create(cellsX * k, cellsY * k, 24, tq7POffscreen::clrTypeRGB, 1));
  for (int32 cy = 0; cy < cellsY; ++cy)
    for (int32 cx = 0; cx < cellsX; ++cx) {
      const bool on = mask.IsSet(mask.GetOffsetX() + cx, mask.GetOffsetY() + cy);
      for (int32 dy = 0; dy < k; ++dy) {
        uint8* row = image.GetBits() + size_t(cy * k + dy) * image.GetLineSize() + size_t(cx * k) * 3;
        std::fill(row, row + 3 * k, uint8(on ? 0x30 : 0xF0));
      }
    }
  const std::string png = imaging_test::DumpPng("label_frame_mask", image);
  ASSERT_FALSE(png.empty());
  const std::string text = png.substr(0, png.size() - 4) + ".txt";
  FILE* f = std::fopen(text.c_str(), "w");
  ASSERT_NE(nullptr, f);
  std::fputs(dump.c_str(), f);
  std::fclose(f);
  std::printf("label frame: %u of %zu labels placed; mask %s, sorted list %s\n", shownCount, items.size(),
              png.c_str(), text.c_str());
}

}  // namespace
