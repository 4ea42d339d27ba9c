// Overlay quadtrees in the engine's own GL frame over Andorra la Vella: a
// quadtree registered with the scene's overlay manager is culled over the
// view and its item drawn through the GL renderer's overlay canvas; the
// pixels are read back where the item lies and around it.
#include <gtest/gtest.h>

#include "Frame/engine_gl_fixture.h"
#include "support/overlay_owner.h"
#include "support/centre_item_owner.h"

namespace engine_test {
namespace {

const int32 kCentreX = 152180, kCentreY = 4250740;
const float kStreetAltitude = 1500.f;
// The item: a plain magenta rectangle of the overlay over the centre.
const recti kItemRect(kCentreX - 150, kCentreY - 100, kCentreX + 150, kCentreY + 100);
const uint32 kMagenta = 0xFFFF00FFu;

using PlainItem = wayline_test::PlainOverlayItem;

class OverlayFrameTest : public EngineGLTest {
 protected:
  bool IsMagenta(uint32 c) const { return (c & 0xFF) > 0xE0 && ((c >> 8) & 0xFF) < 0x20 && (c >> 16) > 0xE0; }
  vec2i Screen(int32 x, int32 y) const {
    vec2i s;
    EXPECT_TRUE(engine->GetMapController()->GetCamera().TransformToScreen(vec2i(x, y), s));
    return s;
  }
};

TEST_F(OverlayFrameTest, ItemsOfTheListedTilesAreDrawnWhereTheyLie) {
  ASSERT_TRUE(StartOverAndorra());
  CSceneMgr& scene = *engine->GetSceneMgr();
  ASSERT_NE(nullptr, scene.GetOverlayCanvas()) << "the GL side installs its overlay canvas";
  // a plain magenta strip in the deepest tile that holds the centre
  auto owner = std::make_shared<wayline_test::CentreItemOwner>(vec2i(kCentreX, kCentreY), kItemRect, kMagenta);
  owner->target = 9;
  TQuadtreeDefinitionPtr grid(new TQuadtreeDefinition());
  // the map tiles' grid: 16 x 8 level-0 tiles, nine levels below
  ASSERT_TRUE(grid->Init(u"Traffic quadtree", -18000000, -9000000, 16, 8, 2250000 >> 9, 2250000 >> 9, 9, 9));
  COverlayQuadtreePtr quadtree(new COverlayQuadtree());
  ASSERT_TRUE(quadtree->Init(grid, owner));
  ASSERT_TRUE(scene.GetMapOverlays()->AddQuadtree(quadtree));

  LookAt(kCentreX, kCentreY, kStreetAltitude);
  ASSERT_TRUE(Frame()) << "the visible tiles never loaded";
  testing_graphics::DumpFramebuffer(*gl, "andorra_overlay_frame.png");
  // the listed tiles are the level-9 tiles the view shows, the centre's among them
  int32 cx = (kCentreX + 18000000) / (2250000 >> 9), cy = (kCentreY + 9000000) / (2250000 >> 9);
  const TOverlayTileVector& listed = quadtree->GetVisibleTiles();
  ASSERT_FALSE(listed.empty());
  bool centre = false;
  for (uint32 i = 0; i < listed.size(); ++i) {
    EXPECT_EQ(9, listed[i]->m_Level);
    centre |= listed[i]->m_Id == grid->GetTileId(cx, cy, 9);
  }
  EXPECT_TRUE(centre);
  EXPECT_TRUE(owner->released.empty()) << "a still view releases nothing";
  EXPECT_EQ(listed.size(), owner->loaded.size()) << "each tile loaded once";
  EXPECT_GT(PlainItem::draws, 0);
  EXPECT_EQ(1u, quadtree->GetVisibleItems().size());

  // the item's pixels inside its rectangle, the map's around it
  const vec2i mid = Screen(kCentreX, kCentreY);
  const vec2i in[] = {mid, Screen(kCentreX - 120, kCentreY - 80), Screen(kCentreX + 120, kCentreY + 80)};
  for (const vec2i& p : in) EXPECT_TRUE(IsMagenta(Pixel(p.x, p.y))) << p.x << "," << p.y << std::hex << " " << Pixel(p.x, p.y);
  const vec2i out[] = {Screen(kCentreX - 260, kCentreY), Screen(kCentreX + 260, kCentreY),
                       Screen(kCentreX, kCentreY + 200), Screen(kCentreX, kCentreY - 200)};
  for (const vec2i& p : out) {
    if (p.x < 0 || p.y < 0 || p.x >= kWidth || p.y >= kHeight) continue;
    EXPECT_FALSE(IsMagenta(Pixel(p.x, p.y))) << p.x << "," << p.y;
  }

  // the view moves away: the tiles are released once and the item is gone
  LookAt(kCentreX + 40000, kCentreY + 20000, kStreetAltitude);
  Frame();
  EXPECT_EQ(listed.size() == 0 ? 0u : owner->loaded.size() - quadtree->GetVisibleTiles().size(),
            owner->released.size());
  EXPECT_TRUE(quadtree->GetVisibleItems().empty());
  pixels = gl->readPixels();
  int magenta = 0;
  for (int y = 0; y < kHeight; y += 8)
    for (int x = 0; x < kWidth; x += 8) magenta += IsMagenta(Pixel(x, y));
  EXPECT_EQ(0, magenta);
  scene.GetMapOverlays()->RemoveQuadtree(quadtree);
}

}  // namespace
}  // namespace engine_test
