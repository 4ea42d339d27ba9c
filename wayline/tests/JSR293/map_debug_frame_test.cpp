// The map view's debug drawing in the engine's own frame: the engine started
// with the product's GL renderer on an 800 x 480 Mesa context over the
// written Andorra map, a map view made through the client. The debug
// interface's switch flips the world map's and the quadtree map's debug
// drawing; while the quadtree map's is on, every drawn tile is outlined, so
// the borders between the detailed tiles show in the frame read back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "Engine/JSR293/MapService.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "gl_frame_host.h"

namespace jsr_test {
namespace {

const int kWidth = 800, kHeight = 480;
// Andorra la Vella, seen from 2500 m.
const double kLat = 42.5082, kLon = 1.5284;

int Channel(uint32 c, int k) { return int((c >> (8 * k)) & 0xFF); }
bool IsOutline(uint32 c) {
  const uint32 o = CQTMap::kDebugOutlineColour;
  for (int k = 0; k < 3; ++k)
    if (std::abs(Channel(c, k) - Channel(o, k)) > 40) return false;
  return true;
}

class MapDebugFrameTest : public GLFrameHost {
 protected:
  MapDebugFrameTest() : GLFrameHost(kWidth, kHeight) {}
  int OutlinePixels() const {
    int n = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) n += IsOutline(Pixel(x, y));
    return n;
  }
  // Whether the outline colour lies within a pixel of the screen point.
  bool OutlineNear(const vec2i& at) const {
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        if (IsOutline(Pixel(at.x + dx, at.y + dy))) return true;
    return false;
  }
};

TEST_F(MapDebugFrameTest, TheDebugSwitchOutlinesTheDrawnTilesUntilItIsFlippedBack) {
  CMapService* service = client().CreateMapService(nullptr);
  ASSERT_NE(nullptr, service);
  auto* debug = static_cast<tq7Api::IMapDebugDetails*>(service->QueryInterface(tq7Api::IMapDebugDetails::kInterfaceId));
  ASSERT_NE(nullptr, debug);
  ASSERT_EQ(0, service->AttachRenderingArea(context.get(), 0));
  ASSERT_EQ(1, service->SetMap(kMapId));
  server->SetCurrentMapService(service);
  ASSERT_EQ(0, service->StartRendering(false, nullptr));
  service->SetCenterEx(tq7ApiImpl::TCoordinates(kLat, kLon, 2500), nullptr, nullptr, -1,
                       vec2i(kWidth / 2, kHeight / 2), 0, nullptr);
  Frames(30);
  CQTMapMgr* shown = scene().GetCurrentMap();
  ASSERT_NE(nullptr, shown);
  EXPECT_FALSE(shown->IsDebugDrawing());
  EXPECT_FALSE(scene().GetWorldMap().IsDebugDrawing());
  EXPECT_EQ(0, OutlinePixels()) << "nothing of the map is drawn in the outline colour";

  // The border between the detailed tile under the centre and its western
  // neighbour, where it crosses the centre's latitude.
  const recti& mapRect = *shown->GetMapRect();
  const int32 size = int32(shown->GetTileSize(shown->GetDepth()));
  ASSERT_GT(size, 0);
  const int32 x = Units(kLon);
  const int32 border = mapRect.left + (x - mapRect.left) / size * size;
  vec2i onBorder(-1, -1), inside(-1, -1);
  service->WorldToScreen(onBorder, tq7ApiImpl::TCoordinates(kLat, border / 100000.0));
  service->WorldToScreen(inside, tq7ApiImpl::TCoordinates(kLat, (border + size / 2) / 100000.0));
  ASSERT_TRUE(onBorder.x > 2 && onBorder.x < kWidth - 2 && onBorder.y > 2 && onBorder.y < kHeight - 2)
      << onBorder.x << "," << onBorder.y;
  ASSERT_GT(std::abs(inside.x - onBorder.x), 8) << "the tile spans more than a few pixels";

  debug->ToggleDebugDrawing();
  EXPECT_TRUE(shown->IsDebugDrawing());
  EXPECT_TRUE(scene().GetWorldMap().IsDebugDrawing());
  Frames(4);
  testing_graphics::DumpFramebuffer(*gl, "andorra_debug_tile_outlines.png");
  EXPECT_TRUE(OutlineNear(onBorder)) << std::hex << Pixel(onBorder.x, onBorder.y);
  EXPECT_FALSE(OutlineNear(inside)) << "the tile's middle keeps the map";
  EXPECT_GT(OutlinePixels(), kWidth) << "the borders cross the whole frame";

  debug->ToggleDebugDrawing();
  EXPECT_FALSE(shown->IsDebugDrawing());
  EXPECT_FALSE(scene().GetWorldMap().IsDebugDrawing());
  Frames(4);
  EXPECT_EQ(0, OutlinePixels());
  service->StopRendering();
  server->SetCurrentMapService(nullptr);
  service->Release();
}

}  // namespace
}  // namespace jsr_test
