// Building walls and the sun: the altitude window, wall vertices and
// texture coordinates, the wall and shade textures by their curve, their
// rebuild rule, the sun-lighting settings and the sun direction.
#include <cmath>

#include "Engine/Graphics/SurfaceRendererHW.h"
#include "gl_picture.h"
#include "graphics_fixture.h"
#include "map_view.h"
#include "support/surface_host_answers.h"
#include "support/sea_level_place.h"

using testing_graphics::GraphicsTest;
using testing_support::GLRecorder;

namespace {

using FakeSurfaceHost = wayline_test::SurfaceHostAnswers;

TBuildingOutlineItem Square(uint32 base, uint16 height) {
  TBuildingOutlineItem item;
  item.origin = vec2i(1000, 2000);
  TBuildingOutline o;
  o.offsets = {0, 0, 10, 0, 10, 10, 0, 10};
  o.pointCount = 0x8000 | 4;  // the top bit is the item's flag
  o.height = height;
  o.base = base;
  o.indices = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1};
  item.outlines.push_back(o);
  return item;
}

class SurfaceTest : public GraphicsTest {
 protected:
  void SetUp() override {
    GraphicsTest::SetUp();
    surfaces.reset(new CSurfaceRendererHW(host));
    ASSERT_TRUE(surfaces->Init());
  }
  void TearDown() override {
    surfaces.reset();
    GraphicsTest::TearDown();
  }
  FakeSurfaceHost host;
  std::unique_ptr<CSurfaceRendererHW> surfaces;
};

TEST_F(SurfaceTest, WallsStandOnTheirBaseWithinTheAltitudeWindow) {
  struct Case {
    int64 base;
    bool terrain;
    bool ok;
    int32 drawnBase;
  } cases[] = {
      {-14400, true, true, -14400}, {-14401, true, false, 0}, {284800, true, true, 284800},
      {284801, true, false, 0},     {-14401, false, true, 0}, {500, false, true, 0},
  };
  for (const Case& c : cases) {
    host.terrain = c.terrain;
    const TBuildingOutlineItem item = Square(uint32(c.base), 30);
    uint32 n = 0;
    const int32* v = surfaces->BuildWallVertices(item, item.outlines[0], n);
    ASSERT_EQ(c.ok, v != nullptr) << c.base;
    if (!c.ok) {
      MakeRenderer();
      EXPECT_FALSE(surfaces->DrawOutlineWalls(*renderer, item));
      continue;
    }
    ASSERT_EQ(8u, n);
    EXPECT_EQ((std::vector<int32>{1010, c.drawnBase, 2010, 1010, c.drawnBase + 30, 2010}),
              std::vector<int32>(v + 12, v + 18))
        << c.base;
  }
  const float* uv = surfaces->EnsureWallTexCoords(8);
  EXPECT_EQ(0.0f, uv[0]);
  EXPECT_EQ(1.0f, uv[1]);
  EXPECT_EQ(1.0f / 512, uv[3]);
  EXPECT_EQ(uv, surfaces->EnsureWallTexCoords(6)) << "one shared array";
  EXPECT_TRUE(surfaces->EndFrame(0, 0));
}

TEST_F(SurfaceTest, OutlinesDrawTheirIndicesAndSkipBadOnes) {
  MakeRenderer();
  renderer->BeginFrame();
  TBuildingOutlineItem item = Square(0, 30);
  TBuildingOutline bad = item.outlines[0];
  bad.indices.push_back(8);  // names no vertex of the outline
  item.outlines.push_back(bad);
  GLRecorder::Get().Install(GLRecorder::kPassThrough);
  EXPECT_TRUE(surfaces->DrawOutlineWalls(*renderer, item));
  EXPECT_EQ(1, GLRecorder::Get().Count("glDrawElements(4,10,")) << GLRecorder::Get().Count("glDraw");
  EXPECT_EQ(1, GLRecorder::Get().Count("glDraw"));
  // Drawn as the item draws itself: triangle strips, at once.
  GLRecorder::Get().Clear();
  EXPECT_TRUE(surfaces->DrawItemWalls(*renderer, item));
  EXPECT_EQ(1, GLRecorder::Get().Count("glDrawElements(5,10,"));
  EXPECT_EQ(1, GLRecorder::Get().Count("glDraw"));
  host.terrain = true;
  TBuildingOutlineItem low = Square(uint32(-14401), 30);
  GLRecorder::Get().Clear();
  EXPECT_FALSE(surfaces->DrawItemWalls(*renderer, low));
  EXPECT_EQ(0, GLRecorder::Get().Count("glDraw"));
}

TEST_F(SurfaceTest, WallAndShadeTexturesFollowTheirCurve) {
  std::vector<uint8> wall(4 * 16 * 256);
  CSurfaceRenderer::BuildWallPixels(0xAF3060C0u, wall.data());
  auto px = [&](int row, int x) { return &wall[4 * (row * 16 + x)]; };
  // Values of an independent evaluation of the curve.
  const std::pair<int, int> alpha[] = {{0, 180}, {1, 180}, {64, 172}, {128, 151}, {200, 87}, {255, 40}};
  for (auto& a : alpha) EXPECT_EQ(a.second, px(a.first, 7)[3]) << a.first;
  EXPECT_EQ((std::vector<int>{0xC0, 0x60, 0x30}), (std::vector<int>{px(0, 0)[0], px(0, 0)[1], px(0, 0)[2]}));
  EXPECT_EQ((std::vector<int>{161, 80, 40}), (std::vector<int>{px(9, 15)[0], px(9, 15)[1], px(9, 15)[2]}));
  for (int row = 1; row < 256; ++row) ASSERT_LE(px(row, 3)[3], px(row - 1, 3)[3]) << row;
  std::vector<uint8> shade(16 * 128);
  CSurfaceRenderer::BuildShadePixels(shade.data());
  const std::pair<int, int> grey[] = {{0, 180}, {32, 172}, {64, 151}, {100, 86}, {127, 40}};
  for (auto& g : grey) EXPECT_EQ(g.second, shade[g.first * 16 + 5]) << g.first;
}

TEST_F(SurfaceTest, TheWallTextureIsRebuiltOnlyForANewColour) {
  MakeRenderer();
  renderer->BeginFrame();
  GLRecorder::Get().Install(GLRecorder::kPassThrough);
  ASSERT_TRUE(surfaces->BindWallTexture(*renderer));
  EXPECT_EQ(0xAF3060C0u, surfaces->GetWallTextureColour()) << "alpha forced";
  const int32 first = surfaces->GetWallTextureId();
  ASSERT_TRUE(surfaces->BindWallTexture(*renderer));
  EXPECT_EQ(1, GLRecorder::Get().Count("glTexImage2D"));
  host.colour = 0x803060C0u;  // only the alpha differs: the same texture
  ASSERT_TRUE(surfaces->BindWallTexture(*renderer));
  EXPECT_EQ(1, GLRecorder::Get().Count("glTexImage2D"));
  host.colour = 0xFF102030u;
  ASSERT_TRUE(surfaces->BindWallTexture(*renderer));
  EXPECT_EQ(2, GLRecorder::Get().Count("glTexImage2D"));
  EXPECT_EQ(0xAF102030u, surfaces->GetWallTextureColour());
  renderer->BeginFrame();
  EXPECT_EQ(1, GLRecorder::Get().Count("glDeleteTextures")) << "the old one goes at the next frame";
  (void)first;
  ASSERT_TRUE(surfaces->BindShadeTexture(*renderer));
  ASSERT_TRUE(surfaces->BindShadeTexture(*renderer));
  EXPECT_EQ(3, GLRecorder::Get().Count("glTexImage2D"));
  // A lost context: the ids are set to none from outside and rebuilt.
  surfaces->SetWallTextureId(-1);
  surfaces->SetShadeTextureId(-1);
  ASSERT_TRUE(surfaces->BindWallTexture(*renderer));
  ASSERT_TRUE(surfaces->BindShadeTexture(*renderer));
  EXPECT_EQ(5, GLRecorder::Get().Count("glTexImage2D"));
}

TEST_F(SurfaceTest, SunSettingsRedrawOnlyOnChange) {
  tq7PTime t;
  t.FromFields(2026, 6, 21, 8, 0, 0, 0);
  surfaces->SetSunLightingTime(t);
  surfaces->SetSunLightingTime(t);
  surfaces->EnableSunLighting();
  surfaces->EnableSunLighting();
  surfaces->SetSunLightingMode(2);
  surfaces->SetSunLightingMode(2);
  surfaces->DisableSunLighting();
  EXPECT_EQ((std::vector<uint32>{3, 3, 3, 3}), host.redraws);
  EXPECT_EQ(t.GetValue(), surfaces->GetSunLightingTime().GetValue());
  EXPECT_EQ(2, surfaces->GetSunLightingMode());
  tq7PTime start;
  start.FromFields(2010, 3, 21, 12, 0, 0, 0);
  EXPECT_EQ(start.GetValue(), CSurfaceRendererHW(host).GetSunLightingTime().GetValue());
}

TEST_F(SurfaceTest, TheSunDirectionFollowsZenithAndAzimuth) {
  const vec3 light = surfaces->GetSunDirection();
  EXPECT_NEAR(-0.374817f, light.x, 1e-6);
  EXPECT_NEAR(-0.8f, light.y, 1e-6);
  EXPECT_NEAR(0.468521f, light.z, 1e-6);
  struct Case {
    double z, a;
    float x, y, zz;
  } cases[] = {{90, 90, -1, 0, 0}, {0, 0, 0, -1, 0}, {90, 0, 0, 0, -1}, {60, 180, 0, -0.5f, 0.8660254f}};
  for (const Case& c : cases) {
    host.zenith = c.z, host.azimuth = c.a;
    surfaces->UpdateSunDirection(48.1, 11.5, 0);
    const vec3 d = surfaces->GetSunDirection();
    EXPECT_NEAR(c.x, d.x, 1e-6) << c.z << "/" << c.a;
    EXPECT_NEAR(c.y, d.y, 1e-6);
    EXPECT_NEAR(c.zz, d.z, 1e-6);
  }
  host.sunOk = false;
  host.zenith = 0;
  surfaces->UpdateSunDirection(0, 0, 0);
  EXPECT_NEAR(0.8660254f, surfaces->GetSunDirection().z, 1e-6) << "kept when there is no sun position";
}

// The night query at real places: the sun's rising and setting decide.
TEST_F(SurfaceTest, NightFollowsTheSunAtThePlace) {
  struct Case {
    double lat, lon;
    int h;
    bool night;
  } cases[] = {{52.37, 4.90, 12, false}, {52.37, 4.90, 22, true}, {52.37, 4.90, 5, true},
               {-33.87, 151.21, 2, false},  // a summer afternoon in Sydney (UTC + 11)
               {69.65, 18.96, 11, true}};   // polar night in Tromso
  // The sun's tables, which the engine sets up when it starts.
  ASSERT_EQ(1, LoadSpaData());
  for (const Case& c : cases) {
    tq7PTime t;
    t.FromFields(2026, 12, 21, uint32(c.h), 0, 0, 0);
    EXPECT_EQ(c.night, CSurfaceRenderer::IsNight(c.lat, c.lon, 0, t)) << c.lat << " " << c.h;
    wayline_test::SeaLevelPlace place(c.lat, c.lon);
    EXPECT_EQ(c.night, CSurfaceRenderer::IsNight(place, t)) << "through the place's interface";
  }
}

// A box of four side faces (quads) and a triangle that names a missing
// vertex.
TLandmarkModel Box(bool image) {
  TLandmarkModel m;
  m.vertices = {0, 0, 0, 100, 0, 0, 100, 0, 100, 0, 0, 100, 0, 50, 0, 100, 50, 0, 100, 50, 100, 0, 50, 100};
  const uint16 sides[4][4] = {{0, 1, 5, 4}, {1, 2, 6, 5}, {2, 3, 7, 6}, {3, 0, 4, 7}};
  for (int f = 0; f < 4; ++f) {
    TModelFace face;
    face.indices.assign(sides[f], sides[f] + 4);
    face.texCoords = {0, 0, 1, 0, 1, 1, 0, 1};
    face.colour = 0xFF000000u | uint32(0x40 * f);
    m.faces.push_back(face);
  }
  TModelFace bad;
  bad.indices = {0, 1, 8};
  m.faces.push_back(bad);
  if (image) {
    m.imageWidth = m.imageHeight = 2;
    m.image = {0xF800, 0x07E0, 0x001F, 0xFFFF};
  }
  return m;
}

TEST_F(SurfaceTest, ATexturedModelIsOneBatchAndAPlainOneColoursEachFace) {
  MakeRenderer();
  renderer->BeginFrame();
  GLRecorder::Get().Install(GLRecorder::kPassThrough);
  TLandmarkModel textured = Box(true);
  ASSERT_TRUE(surfaces->DrawLandmarkModel(*renderer, textured));
  EXPECT_NE(-1, textured.textureId);
  EXPECT_TRUE(textured.image.empty()) << "the image's pixels are released";
  EXPECT_EQ(1, GLRecorder::Get().Count("glTexImage2D"));
  EXPECT_EQ(1, GLRecorder::Get().Count("glDraw")) << "four faces, one batch";
  EXPECT_FALSE(renderer->IsEnabled(PF_Texture));
  GLRecorder::Get().Clear();
  ASSERT_TRUE(surfaces->DrawLandmarkModel(*renderer, textured));
  EXPECT_EQ(0, GLRecorder::Get().Count("glTexImage2D")) << "made once";

  GLRecorder::Get().Clear();
  TLandmarkModel plain = Box(false);
  ASSERT_TRUE(surfaces->DrawLandmarkModel(*renderer, plain));
  EXPECT_EQ(-1, plain.textureId);
  EXPECT_EQ(4, GLRecorder::Get().Count("glDraw")) << "one call per face, the bad face skipped";
  EXPECT_EQ(4, GLRecorder::Get().Count("glDrawElements(4,6,"));

  host.terrain = true;
  plain.base = 284801;
  GLRecorder::Get().Clear();
  EXPECT_FALSE(surfaces->DrawLandmarkModel(*renderer, plain));
  EXPECT_EQ(0, GLRecorder::Get().Count("glDraw"));
}

TEST_F(SurfaceTest, ModelColourFollowsDimmingAndTransparency) {
  const struct {
    bool dimmed;
    uint8 transparency;
    uint32 colour;
  } cases[] = {{false, 255, 0xFFFFFFFFu}, {true, 255, 0xAAFFFFFFu}, {false, 0x40, 0x40FFFFFFu}, {true, 0x40, 0x40FFFFFFu}};
  for (auto& c : cases) {
    host.dimmed = c.dimmed;
    host.transparency = c.transparency;
    EXPECT_EQ(c.colour, surfaces->GetModelColour());
  }
}

}  // namespace

namespace {
// A square house of side 24 pixels and height 16 with its south-west
// corner at pixel (20, 8) of the fixture's map-is-screen view (walls are in
// map units), its walls as one strip round the outline.
TBuildingOutlineItem House() {
  TBuildingOutlineItem item;
  item.origin = vec2i(20, 8);
  TBuildingOutline o;
  const int16 s = 24;
  o.offsets = {0, 0, s, 0, s, s, 0, s};
  o.pointCount = 4;
  o.height = 16;
  o.indices = {0, 1, 2, 3, 4, 5, 6, 7, 0, 1};
  item.outlines.push_back(o);
  return item;
}
}  // namespace

// A house's walls in a tilted view with the wall texture of the layer
// colour: the south wall stands in that colour, bright at its top and
// fading with the texture's alpha towards its foot; nothing shows beside
// the house.
TEST_F(SurfaceTest, AHouseShowsItsWallTextureInATiltedView) {
  MakeRenderer();
  host.terrain = false;
  host.colour = 0xFF3060C0u;
  renderer->BeginFrame();
  testing_graphics::TiltedMapIsScreen(*renderer, W, H, 50.f);
  renderer->ApplyMatrices();
  renderer->Enable(PF_DepthTest);
  renderer->Enable(PF_Blend);
  renderer->Enable(PF_Texture);
  renderer->SetColor(0xFFFFFFFFu, true);
  ASSERT_TRUE(surfaces->BindWallTexture(*renderer));
  ASSERT_TRUE(surfaces->DrawItemWalls(*renderer, House()));
  renderer->Disable(PF_Texture);
  renderer->Disable(PF_Blend);
  renderer->Disable(PF_DepthTest);
  Read();
  testing_graphics::DumpFramebuffer(*gl, "house_walls.png");

  // the south wall in the middle column: its lit rows, top and foot
  const int x = 32;
  int top = -1, foot = -1;
  for (int y = 0; y < H; ++y)
    if ((At(x, y) & 0xFF) > 0) {
      if (top < 0) top = y;
      foot = y;
    }
  ASSERT_GE(top, 0) << "the wall shows";
  ASSERT_GT(foot - top, 4);
  const uint32 high = At(x, top + 1), low = At(x, foot - 1);
  EXPECT_GT(high & 0xFF, low & 0xFF) << std::hex << high << " " << low << ": brighter at the top";
  // the layer colour's hue: red over green over blue
  EXPECT_GT(high & 0xFF, high >> 8 & 0xFF);
  EXPECT_GT(high >> 8 & 0xFF, high >> 16 & 0xFF);
  // over black: red 0xC0 x 0.84 at alpha about 180 / 255 near the top, at
  // the floor alpha 40 / 255 at the foot
  EXPECT_NEAR(0xC0 * 0.84 * 180 / 255, int(high & 0xFF), 10);
  EXPECT_LT(int(low & 0xFF), 60);
  EXPECT_EQ(0xFF000000u, At(4, H / 2)) << "beside the house";
  EXPECT_EQ(0xFF000000u, At(W - 4, H / 2));
}
