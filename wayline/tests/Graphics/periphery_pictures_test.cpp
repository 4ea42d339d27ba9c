// The map periphery drawn by the GL renderer on llvmpipe and read back: a
// drawn path's border and fill strips, a framed route label from its
// texture, and a textured city model seen in a tilted view. The frames are
// written as pictures (drawn_path.png, route_label.png, city_model_tilted.png).
#include <filesystem>
#include <fstream>
#include <set>
#include <vector>

#include "Engine/Graphics/PeripheryGL.h"
#include "Platform/ImageFiles/ImageFiles.h"
#include "Platform/Imaging/SignFrame.h"
#include "Platform/Imaging/ThickLineEngine.h"
#include "gl_picture.h"
#include "graphics_fixture.h"
#include "map_view.h"
#include "support/city_models_view.h"
#include "support/sign_template_icons.h"
#include "support/gl_path_canvas.h"
#include "support/screen_route_label_renderer.h"

using testing_graphics::GraphicsTest;

namespace {

const uint32 kBackground = 0xFF000000u;

// Channel distance of two colour words (red in the low byte).
int32 Distance(uint32 a, uint32 b) {
  int32 d = 0;
  for (int32 k = 0; k < 3; ++k) d = std::max(d, std::abs(int32(a >> (8 * k) & 0xFF) - int32(b >> (8 * k) & 0xFF)));
  return d;
}

// ---------------------------------------------------------------------------
// Drawn path

using PathCanvas = wayline_test::GlPathCanvas;

class PeripheryPicturesTest : public GraphicsTest {};

// One map unit is one pixel from map (800000, 4700000) at the bottom left.
TEST_F(PeripheryPicturesTest, DrawnPathShowsItsFillInsideItsBorder) {
  MakeRenderer();
  renderer->BeginFrame();
  camera.m_origin = vec2(800000.f * 32.f, 4700000.f * 32.f);
  testing_graphics::MapIsScreen(*renderer, W, H);
  renderer->ApplyMatrices();
  // a bend: east along map y 10, then up to the north-east
  std::vector<vec2d> coords{{8.00008, 47.00010}, {8.00040, 47.00010}, {8.00056, 47.00040}};
  CCoordListPath path(&coords, nullptr, false);
  PathCanvas canvas(renderer.get());
  ASSERT_TRUE(path.Culling(canvas));
  ASSERT_TRUE(path.Render(canvas, 0, 0));
  Read();
  testing_graphics::DumpFramebuffer(*gl, "drawn_path.png");
  auto map = [&](int x, int y) { return At(x, H - 1 - y); };
  EXPECT_LE(Distance(0xFF00D000u, map(24, 10)), 8) << "the fill along the first leg";
  EXPECT_LE(Distance(0xFF005000u, map(24, 13)), 8) << "the border beside it";
  EXPECT_LE(Distance(0xFF005000u, map(24, 7)), 8);
  EXPECT_EQ(kBackground, map(24, 20)) << "off the path";
  EXPECT_LE(Distance(0xFF00D000u, map(48, 25)), 8) << "the second leg";
  EXPECT_EQ(kBackground, map(4, 40));
}

// ---------------------------------------------------------------------------
// Route label

using LabelRenderer = wayline_test::ScreenRouteLabelRenderer;

TEST_F(PeripheryPicturesTest, RouteLabelDrawsItsFramedTextureBesideTheAnchor) {
  wayline_test::EdgedTemplateIcons icons;
  SetSignTemplateIcons(&icons);
  const bool ownArea = _PThickLineShared::Get() == nullptr;
  ASSERT_EQ(1, _PThickLineShared::StartUp());
  MakeRenderer();
  renderer->BeginFrame();
  {
    LabelRenderer host(renderer.get());
    CRouteLabel label(0, &host);
    label.SetSize(40, 20);
    label.m_fillColour = 0xFF336699u;  // red 0x99, green 0x66, blue 0x33
    label.m_anchors = {vec2i(10, 36)};  // box (11, 15) .. (51, 35), y downwards
    label.Draw();
    EXPECT_NE(-1, label.GetTexture());
    EXPECT_FLOAT_EQ(40.f / 64.f, label.GetExtentU());
    EXPECT_FLOAT_EQ(20.f / 32.f, label.GetExtentV());
    Read();
    testing_graphics::DumpFramebuffer(*gl, "route_label.png");
  }
  if (ownArea) _PThickLineShared::ShutDown();
  SetSignTemplateIcons(nullptr);
  // the nine pieces inside the box, their dark edges (no alpha) leaving
  // seams of background between them; nothing around the box
  int32 framed = 0;
  for (int y = 15; y < 35; ++y)
    for (int x = 11; x < 51; ++x) framed += At(x, y) != kBackground;
  EXPECT_GT(framed, 40 * 20 / 3) << "the pieces cover the box";
  EXPECT_LT(framed, 40 * 20) << "with seams between them";
  EXPECT_EQ(framed, W * H - CountColor(kBackground)) << "nothing drawn outside the box";
  EXPECT_EQ(kBackground, At(5, 5));
  EXPECT_EQ(kBackground, At(58, 40));
  EXPECT_EQ(kBackground, At(30, 42)) << "below the box";
  // the frame's shading keeps the fill's hue: red strongest, blue weakest
  const uint32 centre = At(31, 25);
  const int32 red = int32(centre & 0xFF), green = int32(centre >> 8 & 0xFF), blue = int32(centre >> 16 & 0xFF);
  EXPECT_GT(red, green) << std::hex << centre;
  EXPECT_GT(green, blue) << std::hex << centre;
}

// ---------------------------------------------------------------------------
// City model

void Put(std::vector<uint8>& b, uint64 v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(uint8(v >> (8 * i)));
}

// A 16 x 16 JPEG: the left half orange, the right half blue.
std::vector<uint8> HalvesJpeg() {
  tq7POffscreen img;
  EXPECT_TRUE(img.Create(16, 16, 24, tq7POffscreen::clrTypeRGB, 1));
  img.Lock();
  for (int32 y = 0; y < 16; ++y)
    for (int32 x = 0; x < 16; ++x) {
      uint8* p = img.GetBits() + y * img.GetLineSize() + 3 * x;
      const bool left = x < 8;
      p[0] = left ? 0xF0 : 0x20, p[1] = left ? 0x90 : 0x40, p[2] = left ? 0x20 : 0xE0;
    }
  img.Unlock();
  std::vector<uint8> out(16384);
  uint32 size = uint32(out.size());
  EXPECT_TRUE(SaveJPGToMemory(out.data(), size, img, 95));
  out.resize(size);
  return out;
}

// A box house of side s and height h at the origin: roof (texture's left
// half) and four walls (its right half), as triangles.
std::vector<uint8> HouseModel(int32 ox, int32 oy, int16 s, int16 h, const std::vector<uint8>& jpeg) {
  struct V {
    int16 x, y, z;
    uint16 u, v;
  };
  std::vector<V> tris;
  auto quad = [&](V a, V b, V c, V d) {
    for (const V& q : {a, b, c, a, c, d}) tris.push_back(q);
  };
  const uint16 roof = 8000, wall = 26000, t = 16000;
  quad({0, h, 0, roof, t}, {s, h, 0, roof, t}, {s, h, s, roof, t}, {0, h, s, roof, t});
  quad({0, 0, 0, wall, t}, {s, 0, 0, wall, t}, {s, h, 0, wall, t}, {0, h, 0, wall, t});
  quad({s, 0, 0, wall, t}, {s, 0, s, wall, t}, {s, h, s, wall, t}, {s, h, 0, wall, t});
  quad({s, 0, s, wall, t}, {0, 0, s, wall, t}, {0, h, s, wall, t}, {s, h, s, wall, t});
  quad({0, 0, s, wall, t}, {0, 0, 0, wall, t}, {0, h, 0, wall, t}, {0, h, s, wall, t});
  std::vector<uint8> b;
  Put(b, uint32(ox), 4);
  Put(b, uint32(oy), 4);
  Put(b, tris.size(), 2);
  Put(b, tris.size(), 2);
  Put(b, 0, 2), Put(b, 0, 2), Put(b, uint16(s), 2), Put(b, uint16(s), 2);
  for (const V& v : tris) Put(b, uint16(v.x), 2), Put(b, uint16(v.y), 2), Put(b, uint16(v.z), 2), Put(b, v.u, 2), Put(b, v.v, 2);
  Put(b, 0, 4);
  Put(b, jpeg.size(), 4);
  b.insert(b.end(), jpeg.begin(), jpeg.end());
  return b;
}

// The index of one model in tile 2049 of a 64000-unit map of one column
// and two levels (cell side 16000).
std::vector<uint8> OneModelIndex(int32 x, int32 y, uint64 id, const recti& box) {
  std::vector<uint8> b;
  auto compact = [&b](uint32 v) { Put(b, uint64(v) << 2 | 3u, 4); };
  compact(uint32(x));
  compact(uint32(y));
  Put(b, 1 << 1, 1);
  Put(b, id, 8);
  for (int32 v : {box.left, box.top, box.right, box.bottom}) compact(uint32(v));
  return b;
}

// The house from the south tilted by 50 degrees: the roof (orange) lies
// above the footprint's far part and the front wall (blue) below it.
TEST_F(PeripheryPicturesTest, CityModelStandsTexturedInATiltedView) {
  namespace fs = std::filesystem;
  char pattern[] = "/tmp/city_picture_XXXXXX";
  const std::string dir = mkdtemp(pattern);
  fs::create_directories(dir + "/Data/3DCities/Q1");
  const int32 ox = 20000, oy = 5000;
  auto write = [&](const std::string& rel, const std::vector<uint8>& bytes) {
    std::ofstream(dir + "/" + rel, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
  };
  write("Data/3DCities/town.3dcity", OneModelIndex(ox, oy, 7, recti(ox, oy, ox + 20, oy + 20)));
  write("Data/3DCities/Q1/7.Collada", HouseModel(ox, oy, 20, 16, HalvesJpeg()));
  MakeRenderer();
  CCityModelsGL gl_side(renderer.get());
  wayline_test::FixedCityView view;
  view.root = std::u16string(dir.begin(), dir.end()) + u"/";
  view.camera = vec2i(ox + 10, oy - 10);
  view.tiles = {{2049, {0, 0}}};
  view.SetRenderer(&gl_side);
  {
    CCityModels models(&view);
    // the first frame reads the index, the update loads the model
    renderer->BeginFrame();
    ASSERT_TRUE(models.Render());
    ASSERT_TRUE(models.Update());
    ASSERT_EQ(1u, models.GetTiles().size());
    EXPECT_EQ(1, models.GetTiles().begin()->second->m_loadedQuality);
    renderer->BeginFrame();
    camera.m_gridOffset = vec2i((ox - 22) * 32, (oy - 14) * 32);
    testing_graphics::TiltedMapIsScreen(*renderer, W, H, 50.f);
    renderer->ApplyMatrices();
    ASSERT_TRUE(models.Render());
    Read();
    testing_graphics::DumpFramebuffer(*gl, "city_model_tilted.png");
    models.UnloadAll();
  }
  fs::remove_all(dir);
  const uint32 orange = 0xFF2090F0u, blue = 0xFFE04020u;
  int32 roof = 0, wall = 0, roofTop = H, wallTop = H;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) {
      if (Distance(orange, At(x, y)) <= 40) ++roof, roofTop = std::min(roofTop, y);
      if (Distance(blue, At(x, y)) <= 40) ++wall, wallTop = std::min(wallTop, y);
    }
  EXPECT_GT(roof, 60) << "the roof in the texture's orange";
  EXPECT_GT(wall, 60) << "the front wall in its blue";
  EXPECT_LT(roofTop, wallTop) << "the roof lies above the wall";
  EXPECT_EQ(kBackground, At(2, 2));
  EXPECT_EQ(kBackground, At(W - 3, H - 3));
}

}  // namespace
