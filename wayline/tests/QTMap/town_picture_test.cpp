// The town's tiles and links as a picture (a PNG for a person to look at,
// not a golden), and the check it stands for: the detailed tiles the map
// lists for each link's box are the tiles the writer put the link in.
#include <algorithm>
#include <set>

#include "Engine/Camera/MapController.h"
#include "Engine/MapRes/AraTileData.h"
#include "Engine/MapRes/NodTileData.h"
#include "Engine/MapRes/RoaTileData.h"
#include "Platform/Imaging/Offscreen.h"
#include "png_dump.h"
#include "qtmap_fixture.h"

using namespace mapwriter;

namespace {
struct Canvas {
  tq7POffscreen img;
  int32 x0, y1;  // map units of the left and top edges
  double unitsPerPixel;
  int32 shift = 0;  // pixels added to x (the second picture of a pair)
  void Put(int32 px, int32 py, uint32 rgb) {
    if (px < 0 || py < 0 || px >= img.GetWidth() || py >= img.GetHeight()) return;
    uint8* p = img.GetBits() + int64(py) * img.GetLineSize() + px * 4;
    p[0] = uint8(rgb >> 16);
    p[1] = uint8(rgb >> 8);
    p[2] = uint8(rgb);
  }
  int32 X(int32 x) const { return int32((x - x0) / unitsPerPixel) + shift; }
  int32 Y(int32 y) const { return int32((y1 - y) / unitsPerPixel); }
  void Line(int32 ax, int32 ay, int32 bx, int32 by, uint32 rgb) {
    int32 x = X(ax), y = Y(ay), ex = X(bx), ey = Y(by);
    int32 dx = std::abs(ex - x), dy = -std::abs(ey - y), sx = x < ex ? 1 : -1, sy = y < ey ? 1 : -1, err = dx + dy;
    while (true) {
      Put(x, y, rgb);
      if (x == ex && y == ey) break;
      int32 e2 = 2 * err;
      if (e2 >= dy) err += dy, x += sx;
      if (e2 <= dx) err += dx, y += sy;
    }
  }
  void Dot(int32 x, int32 y, uint32 rgb) {
    for (int32 dy = -2; dy <= 2; ++dy)
      for (int32 dx = -2; dx <= 2; ++dx) Put(X(x) + dx, Y(y) + dy, rgb);
  }
};
const uint32 kClassColours[11] = {0x208020, 0x2080C0, 0x804000, 0xC08000, 0x202020, 0x606060,
                                  0x9030A0, 0x00A0A0, 0xA0A000, 0x0000FF, 0xFF00FF};
}  // namespace

TEST_F(TownTest, LinksLieInTheirTiles) {
  Write();
  CQTMapMgr* map = Open();
  ASSERT_NE(nullptr, map);
  Canvas c;
  ASSERT_TRUE(c.img.Create(640, 640, 32, tq7POffscreen::clrTypeRGB, 1));
  std::memset(c.img.GetBits(), 0xFF, size_t(c.img.GetLineSize()) * 640);
  c.x0 = Town::kWest + 41 * 1600;
  c.y1 = Town::kSouth + 21 * 1600;
  c.unitsPerPixel = 4800.0 / 640;
  uint32 count = 0;
  ASSERT_EQ(1, map->CollectVisibleTiles(recti(c.x0, c.y1 - 4800, c.x0 + 4800, c.y1), count, false, false));
  for (uint32 i = 0; i < count; ++i) {
    recti r;
    map->GetTileBounds(i, r, true);
    c.Line(r.left, r.top, r.right, r.top, 0x3060D0);
    c.Line(r.right, r.top, r.right, r.bottom, 0x3060D0);
    c.Line(r.right, r.bottom, r.left, r.bottom, 0x3060D0);
    c.Line(r.left, r.bottom, r.left, r.top, 0x3060D0);
  }
  for (auto& l : town->links) {
    for (size_t k = 1; k < l.points.size(); ++k)
      c.Line(l.points[k - 1].first, l.points[k - 1].second, l.points[k].first, l.points[k].second,
             l.oneWay ? 0xD02020 : (l.roadClass == 0 ? 0x208020 : 0x202020));
    // the box of the link's points, inside the detailed tiles that hold them
    recti box;
    for (auto& p : l.points) box.ExtendByPoint(vec2i(p.first, p.second));
    if (box.left == box.right) box.right += 1;
    if (box.top == box.bottom) box.bottom += 1;
    map->ClearCollectedTiles();
    ASSERT_EQ(1, map->CollectVisibleTiles(box, count, false, false));
    std::set<uint32> got;
    for (uint32 i = 0; i < count; ++i) got.insert(map->CollectedTiles()[i]);
    for (uint32 id : l.tiles) {
      if (!town->Tile(id)) continue;  // outside the town's tiles (ring road corners, motorway ends)
      EXPECT_TRUE(got.count(id)) << std::string(l.name.begin(), l.name.end()) << " " << id;
    }
  }
  EXPECT_FALSE(imaging_test::DumpPng("town_tiles_and_links", c.img).empty());
}

// The decoded contents of the visible tiles (left) beside the writer's own
// record of what it wrote (right): links by class, a dot at the start of
// one-way links, nodes as dots, area outlines. Not a golden: the check is that
// both halves hold the same number of drawn pieces.
TEST_F(TownTest, DecodedContentsBesideTheWritersRecord) {
  Write();
  CQTMapMgr* map = Open();
  ASSERT_NE(nullptr, map);
  CMapController view;
  view.SetView(recti(Town::kWest + 42 * 1600, Town::kSouth + 18 * 1600, Town::kWest + 44 * 1600,
                     Town::kSouth + 20 * 1600),
               6);
  Settle(map, view);
  if (HasFatalFailure()) return;
  Canvas c;
  ASSERT_TRUE(c.img.Create(1280, 640, 32, tq7POffscreen::clrTypeRGB, 1));
  std::memset(c.img.GetBits(), 0xFF, size_t(c.img.GetLineSize()) * 640);
  c.x0 = Town::kWest + 42 * 1600;
  c.y1 = Town::kSouth + 20 * 1600;
  c.unitsPerPixel = 3200.0 / 640;
  size_t decoded = 0, written = 0;
  for (CQTreeNode* n : map->GetVisibleTiles()) {
    if (n->GetLevel() != 6) continue;
    if (CRoaTileData* roads = n->GetRoads())
      for (uint32 cls = 0; cls < 11; ++cls)
        for (uint32 i = 0; i < roads->GetLinkCount(cls); ++i, ++decoded) {
          const CLink& l = roads->GetLinks(cls)[i];
          for (uint32 k = 1; k < l.GetNumPoints(); ++k)
            c.Line(l.GetPoint(int32(k - 1)).x, l.GetPoint(int32(k - 1)).y, l.GetPoint(int32(k)).x,
                   l.GetPoint(int32(k)).y, kClassColours[cls]);
          if (l.m_flags & (kLF_OneWayForward | kLF_OneWayBackward)) {
            const vec2i& s = l.GetPoint((l.m_flags & kLF_OneWayForward) ? 0 : int32(l.GetNumPoints()) - 1);
            c.Dot(s.x, s.y, 0xD02020);
          }
        }
    if (CNodTileData* nodes = n->GetNodes())
      for (uint32 t = 0; t < 15; ++t)
        for (uint32 i = 0; i < nodes->GetNodeCount(t); ++i) c.Dot(nodes->GetNodes(t)[i].x, nodes->GetNodes(t)[i].y, 0x3060D0);
  }
  // the areas of the string tile (above the view's detailed tiles)
  CQTreeNode* st = map->GetNode(town->stringTile, true, false);
  ASSERT_TRUE(st->LoadResources_Offbrd(map));
  if (CAraTileData* areas = st->GetAreas())
    for (uint32 t = 0; t < 15; ++t)
      for (uint32 i = 0; i < areas->GetCount(t); ++i) {
        CSMPAraData* a = areas->GetArea(t, i);
        for (uint32 k = 1; k < a->m_numPoints; ++k)
          c.Line(a->m_pPoints[k - 1].x, a->m_pPoints[k - 1].y, a->m_pPoints[k].x, a->m_pPoints[k].y, 0x40A040);
      }
  c.shift = 640;
  for (auto& s : town->streets) {
    const TownLink& tl = *std::find_if(town->links.begin(), town->links.end(), [&](const TownLink& l) { return l.id == s.link; });
    for (size_t k = 1; k < s.points.size(); ++k)
      c.Line(s.points[k - 1].first, s.points[k - 1].second, s.points[k].first, s.points[k].second,
             kClassColours[s.roadClass]);
    if (tl.oneWay) {
      auto& p = tl.oneWay == 1 ? s.points.front() : s.points.back();
      c.Dot(p.first, p.second, 0xD02020);
    }
    ++written;
  }
  for (auto& r : town->nodeRecords)
    if (r.tile != town->stringTile) c.Dot(r.pos.first, r.pos.second, 0x3060D0);
  for (auto& ar : town->areaRecords) {
    auto ring = town->areas[ar.area].ring;
    if (ar.type < 10) ring.push_back(ring.front());
    for (size_t k = 1; k < ring.size(); ++k)
      c.Line(ring[k - 1].first, ring[k - 1].second, ring[k].first, ring[k].second, 0x40A040);
  }
  EXPECT_EQ(written, decoded);
  EXPECT_FALSE(imaging_test::DumpPng("town_decoded_beside_written", c.img).empty());
}
