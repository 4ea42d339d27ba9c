// The town's tiles and links as a picture (a PNG for a person to look at,
// not a golden), and the check it stands for: the detailed tiles the map
// lists for each link's box are the tiles the writer put the link in.
#include <algorithm>
#include <set>

#include "Platform/Imaging/Offscreen.h"
#include "png_dump.h"
#include "qtmap_fixture.h"

using namespace mapwriter;

namespace {
struct Canvas {
  tq7POffscreen img;
  int32 x0, y1;  // map units of the left and top edges
  double unitsPerPixel;
  void Put(int32 px, int32 py, uint32 rgb) {
    if (px < 0 || py < 0 || px >= img.GetWidth() || py >= img.GetHeight()) return;
    uint8* p = img.GetBits() + int64(py) * img.GetLineSize() + px * 4;
    p[0] = uint8(rgb >> 16);
    p[1] = uint8(rgb >> 8);
    p[2] = uint8(rgb);
  }
  int32 X(int32 x) const { return int32((x - x0) / unitsPerPixel); }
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
};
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
