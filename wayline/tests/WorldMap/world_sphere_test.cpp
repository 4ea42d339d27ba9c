// The globe: its mesh, the eye distance that follows the map camera, screen
// points back to longitude and latitude, the labels facing the viewer, the
// texture files, and the earth with its halo drawn on the GL context.
#include <GLES2/gl2.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "Engine/MapRes/WorldMap/WorldSphere.h"
#include "Graphics/gl_picture.h"
#include "Platform/TQ7Platform.h"
#include "jpeg_fixture.h"
#include "support/globe_scene.h"
#include "support/world_scene.h"

namespace {

const float kPi = 3.14159265f;

using wayline_test::GlobeScene;

class WorldSphereTest : public worldmap_test::ResourceFixture {
 protected:
  void SetUp() override {
    ResourceFixture::SetUp();
    scene.base = base;
  }
  // A PNG whose pixel (x, y) has the colour `at` gives (bytes red, green,
  // blue, alpha).
  static std::vector<uint8_t> PatternPng(int32 w, int32 h, const std::function<void(int32, int32, uint8*)>& at) {
    tq7POffscreen img;
    EXPECT_TRUE(img.Create(w, h, 32, tq7POffscreen::clrTypeBGR, 1));
    for (int32 y = 0; y < h; ++y)
      for (int32 x = 0; x < w; ++x) {
        uint8* p = img.GetBits() + size_t(y) * img.GetLineSize() + 4 * size_t(x);
        uint8 c[4];
        at(x, y, c);
        p[0] = c[2], p[1] = c[1], p[2] = c[0], p[3] = c[3];
      }
    std::vector<uint8_t> out(size_t(w) * h * 4 + 4096);
    uint32 size = uint32(out.size());
    EXPECT_TRUE(img.SavePNGToMemory(out.data(), size));
    out.resize(size);
    return out;
  }
  bool Start() {
    Save(worldmap_test::SolidJpeg(16, 16, 0, 200, 0), "earth.stx");
    Save(PatternPng(16, 16, [](int32, int32, uint8* c) { c[0] = 200, c[1] = 0, c[2] = 0, c[3] = 255; }), "atm_128.stx");
    return globe.Init(&scene);
  }

  GlobeScene scene;
  CWorldSphere globe;
};

TEST_F(WorldSphereTest, TheMeshIsOneStripOfRingsJoinedByRepeatedVertices) {
  ASSERT_TRUE(globe.GenerateSphere(vec3(1, 2, 3), 50, 60));
  ASSERT_EQ(3720u, globe.VertexCount());
  const std::vector<float>& p = globe.Positions();
  for (uint32 v = 0; v < globe.VertexCount(); ++v) {
    const float dx = p[3 * v] - 1, dy = p[3 * v + 1] - 2, dz = p[3 * v + 2] - 3;
    ASSERT_NEAR(50.0f, std::sqrt(dx * dx + dy * dy + dz * dz), 1e-3) << v;
  }
  // Ring 0: the last a-vertex (120) repeated at 122 and 123; ring 0 starts at the south pole.
  for (uint32 k : {122u, 123u})
    for (int c = 0; c < 3; ++c) EXPECT_EQ(p[3 * 120 + c], p[3 * k + c]) << k;
  EXPECT_NEAR(3 - 50.0f, p[3 * 1 + 2], 1e-3);
  const std::vector<float>& t = globe.TexCoords();
  EXPECT_FLOAT_EQ(1.0f, t[0]);
  EXPECT_FLOAT_EQ(2.0f / 60, t[1]);
  EXPECT_FLOAT_EQ(0.0f, t[2 * 120]);
  EXPECT_FALSE(globe.GenerateSphere(vec3(), 0, 60));
  EXPECT_FALSE(globe.GenerateSphere(vec3(), 50, 3));
}

TEST_F(WorldSphereTest, TheTextureFilesAreCheckedAtStart) {
  struct Case {
    const char* file;
    bool starts, low;
  } cases[] = {{"earth.stx", true, false}, {"earth_lq.stx", true, true}, {nullptr, false, false}};
  for (const Case& c : cases) {
    std::filesystem::remove(dir + "/Data/Res/earth.stx");
    std::filesystem::remove(dir + "/Data/Res/earth_lq.stx");
    if (c.file) Save({1, 2, 3}, c.file);
    scene.engineError = 0;
    CWorldSphere g;
    EXPECT_EQ(c.starts, g.Init(&scene)) << (c.file ? c.file : "none");
    EXPECT_EQ(c.low, g.LowQualityTexture());
    EXPECT_EQ(c.starts ? 0 : int32(CWorldSphere::kTextureError), scene.engineError);
  }
  EXPECT_EQ(1, log.CountLevel(TQ7_LOG_ERROR, "Opening sphere texture file failed!"));
}

TEST_F(WorldSphereTest, TheEyeRecedesFromTheGlobeAltitudeToTheHighest) {
  ASSERT_TRUE(Start());
  const double f = 20 * kPi / 180, a = kPi * (2 * 6000000 * std::tan(f)) / 36000000;
  const double atThreshold = 50 * std::cos(a) + 50 * std::sin(a) / std::tan(f);
  struct Case {
    float altitude;
    bool culled;
    double distance;
  } cases[] = {{6000000, true, atThreshold}, {9000000, true, atThreshold + 200}, {12000000, true, atThreshold + 400},
               {5999999, false, 0}};
  for (const Case& c : cases) {
    scene.altitude = c.altitude;
    EXPECT_EQ(c.culled, globe.Culling()) << c.altitude;
    if (c.culled) {
      EXPECT_NEAR(c.distance, globe.EyeDistance(), 1e-3) << c.altitude;
    }
  }
  scene.controller = false;
  EXPECT_FALSE(globe.Culling());
}

TEST_F(WorldSphereTest, ScreenPointsMapBackToLongitudeAndLatitude) {
  ASSERT_TRUE(Start());
  const vec2i positions[] = {vec2i(0, 0), vec2i(1000000, 4500000), vec2i(-9000000, -3000000), vec2i(17000000, 100)};
  for (const vec2i& p : positions) {
    scene.position = p;
    ASSERT_TRUE(globe.Culling());
    vec2i world;
    ASSERT_TRUE(globe.TransformToWorld(vec2i(32, 32), world));
    EXPECT_NEAR(p.x, world.x, 20) << p.x << " " << p.y;
    EXPECT_NEAR(p.y, world.y, 20) << p.x << " " << p.y;
    // A point above the centre lies north of it, one to the right east of it.
    vec2i north, east;
    ASSERT_TRUE(globe.TransformToWorld(vec2i(32, 22), north));
    ASSERT_TRUE(globe.TransformToWorld(vec2i(42, 32), east));
    EXPECT_GT(north.y, world.y);
    EXPECT_GT(east.x, world.x);
  }
  // Far away the globe is small: the corner misses it and stays unknown.
  scene.altitude = 12000000;
  ASSERT_TRUE(globe.Culling());
  vec2i world(1, 1);
  EXPECT_TRUE(globe.TransformToWorld(vec2i(0, 0), world));
  EXPECT_EQ(vec2i(CWorldSphere::kNoPosition, CWorldSphere::kNoPosition), world);
  EXPECT_FALSE(globe.IsOnGlobe(vec2i(0, 0)));
  EXPECT_TRUE(globe.IsOnGlobe(vec2i(33, 31)));
}

TEST_F(WorldSphereTest, LabelsFacingTheViewerAreShownAndHandedOnce) {
  ASSERT_TRUE(Start());
  CSquareData::TNodes nodes(4);
  nodes[0].x = 0, nodes[0].y = 0, nodes[0].population = 5;              // under the eye
  nodes[1].x = 18000000, nodes[1].y = 0, nodes[1].population = 5;       // the far side
  nodes[2].x = 300000, nodes[2].y = 200000, nodes[2].population = 1;    // a small city
  nodes[3].x = -500000, nodes[3].y = 500000, nodes[3].population = 3;
  ASSERT_TRUE(globe.SetLabels(nodes));
  ASSERT_TRUE(globe.Culling());
  ASSERT_TRUE(globe.LabelsShown()) << globe.ScreenRadius();
  std::deque<CWorldSphere::TLabel>& l = globe.Labels();
  EXPECT_EQ((std::vector<uint32>{1, 0, 0, 1}), (std::vector<uint32>{l[0].flags & 1, l[1].flags & 1, l[2].flags & 1, l[3].flags & 1}));
  EXPECT_NEAR(32.0f, l[0].sx, 0.5f);
  EXPECT_NEAR(32.0f, l[0].sy, 0.5f);
  EXPECT_LT(l[3].sx, 32.0f);  // west
  EXPECT_LT(l[3].sy, 32.0f);  // north, screen y grows downwards
  // A globe larger than 0.9 x the map view's height shows the small cities too.
  scene.mapViewHeight = 40;
  ASSERT_TRUE(globe.Culling());
  EXPECT_EQ(1u, l[2].flags & 1);
  globe.CollectLabels();
  globe.CollectLabels();
  EXPECT_EQ((std::vector<std::pair<uint32, int32>>{{0, 5}, {2, 1}, {3, 3}}), scene.added);
  // Far away the globe is too small for labels.
  scene.altitude = 12000000;
  ASSERT_TRUE(globe.Culling());
  EXPECT_FALSE(globe.LabelsShown());
  globe.CollectLabels();
  EXPECT_EQ(1, scene.cleaned);
  // The last activation's end empties the list.
  globe.SetActive(true);
  globe.SetActive(true);
  globe.SetActive(false);
  EXPECT_EQ(4u, globe.Labels().size());
  globe.SetActive(false);
  EXPECT_TRUE(globe.Labels().empty());
  EXPECT_FALSE(globe.IsActive());
}

// The halo is a square in the plane behind the globe's centre, square to
// the line of sight, wherever the camera is and however it is turned.
TEST_F(WorldSphereTest, TheHaloStandsSquareBehindTheGlobe) {
  ASSERT_TRUE(Start());
  struct Case {
    vec2i position;
    float rotation;
    float altitude;
  } cases[] = {{vec2i(0, 0), 0, 6000000},
               {vec2i(1000000, 4500000), 0.3f, 9000000},
               {vec2i(-9000000, -3000000), -1.2f, 12000000},
               {vec2i(17000000, 100), 2.5f, 7000000}};
  for (const Case& c : cases) {
    scene.position = c.position;
    scene.rotation = c.rotation;
    scene.altitude = c.altitude;
    ASSERT_TRUE(globe.Culling());
    const float R = 50, D = globe.EyeDistance();
    const float r = R / D * std::sqrt(D * D - R * R), h = R / D * R;
    const float s = (r - r * (0.2f * r) / (D - h)) * 1.3f, depth = -h - 0.2f * r;
    const vec3 sight = CWorldSphere::Direction(c.position.x, c.position.y);
    const vec3* q = globe.Atmosphere();
    for (int i = 0; i < 4; ++i) {
      EXPECT_NEAR(depth, vec3::Dot(q[i], sight), 1e-3f) << i << " " << c.position.x;
      const vec3 across = q[i] - sight * vec3::Dot(q[i], sight);
      EXPECT_NEAR(s * std::sqrt(2.0f), std::sqrt(vec3::Dot(across, across)), 1e-3f) << i;
      // Neighbouring corners are a side apart.
      const vec3 side = q[(i + 1) % 4] - q[i];
      EXPECT_NEAR(2 * s, std::sqrt(vec3::Dot(side, side)), 1e-3f) << i;
    }
  }
}

TEST_F(WorldSphereTest, TheEarthIsDrawnOverItsHalo) {
  testing_support::HeadlessGL gl(64, 64);
  if (!gl.ok()) GTEST_SKIP() << gl.error();
  scene.Attach(gl);
  ASSERT_TRUE(Start());
  scene.altitude = 12000000;  // a small globe in the middle
  ASSERT_TRUE(globe.Culling());
  ASSERT_TRUE(globe.Render());
  const std::vector<uint8_t> px = gl.readPixels();
  auto at = [&](int x, int y) {
    const uint8_t* q = px.data() + (size_t(y) * 64 + x) * 4;
    return uint32(q[0]) << 16 | uint32(q[1]) << 8 | q[2];
  };
  const int r = globe.ScreenRadius();
  ASSERT_GT(r, 3);
  auto near = [](uint32 got, uint32 want) {
    for (int s = 0; s < 24; s += 8)
      if (std::abs(int(got >> s & 255) - int(want >> s & 255)) > 12) return false;
    return true;
  };
  EXPECT_TRUE(near(at(32, 32), 0x00C800)) << std::hex << at(32, 32);           // earth
  EXPECT_TRUE(near(at(32 + r + 1, 32), 0xC80000)) << std::hex << at(32 + r + 1, 32);  // halo
  EXPECT_EQ(0xFFFFFFu, at(2, 2));                                               // space
  EXPECT_EQ(2, scene.loads);
  ASSERT_TRUE(globe.Render());
  EXPECT_EQ(2, scene.loads);  // loaded once
  globe.OnContextReset();
  ASSERT_TRUE(globe.Render());
  EXPECT_EQ(4, scene.loads);
  // A texture that cannot be loaded fails the frame (JPEG, then PNG tried).
  globe.OnContextReset();
  scene.failTextures = true;
  EXPECT_FALSE(globe.Render());
  EXPECT_EQ(6, scene.loads);
}

// The globe as a person sees it, at 256 x 256: an earth texture of oceans,
// continents, ice caps and a graticule every 30 degrees, shaded by the
// globe's normals towards its light (from the upper left), over a halo that
// fades outwards. Lit limb bright, far limb dark; land and sea both on the
// disc; the halo just outside it; space in the corners.
TEST_F(WorldSphereTest, APictureOfTheShadedGlobe) {
  testing_support::HeadlessGL gl(256, 256);
  if (!gl.ok()) GTEST_SKIP() << gl.error();
  scene.viewport = recti(0, 0, 256, 256);
  scene.shade = true;
  scene.light = vec3(0.6f, -0.5f, -0.62f);
  scene.Attach(gl);
  Save(worldmap_test::PatternJpeg(128, 64, [](int32 x, int32 y, uint8* rgb) {
         const float lon = float(x) / 128 * 360 - 180, lat = 90 - float(y) / 64 * 180;
         const bool ice = std::fabs(lat) > 70;
         const bool land = std::sin(lon * kPi / 60) * std::cos(lat * kPi / 50) + 0.3f * std::sin(lat * kPi / 25) > 0.35f;
         const bool grid = int32(x) % 11 == 0 || int32(y) % 11 == 0;
         const uint8 c[3] = {uint8(ice ? 240 : land ? 110 : 40), uint8(ice ? 240 : land ? 190 : 110), uint8(ice ? 245 : land ? 80 : 230)};
         for (int i = 0; i < 3; ++i) rgb[i] = grid ? uint8(c[i] / 2 + 100) : c[i];
       }),
       "earth.stx");
  std::vector<uint8_t> halo = PatternPng(64, 64, [](int32 x, int32 y, uint8* rgba) {
    const float r = std::hypot(float(x) - 31.5f, float(y) - 31.5f) / 32;
    rgba[0] = 150, rgba[1] = 190, rgba[2] = 255;
    rgba[3] = uint8(r >= 1 ? 0 : r < 0.85f ? 255 : 255 * (1 - r) / 0.15f);
  });
  Save(halo, "atm_128.stx");
  ASSERT_TRUE(globe.Init(&scene));
  scene.altitude = 9000000;
  ASSERT_TRUE(globe.Culling());
  ASSERT_TRUE(globe.Render());
  testing_graphics::DumpFramebuffer(gl, "globe.png");
  const std::vector<uint8_t> px = gl.readPixels();
  auto at = [&](int x, int y) { return px.data() + (size_t(y) * 256 + x) * 4; };
  auto brightness = [&](int x, int y) { return int(at(x, y)[0]) + at(x, y)[1] + at(x, y)[2]; };
  const int r = globe.ScreenRadius();
  ASSERT_GT(r, 50) << "the globe fills the picture";
  ASSERT_LT(r, 128);
  // Mean brightness of the disc near its edge, on the light's side and on the far side.
  auto rim = [&](float dx, float dy) {
    int sum = 0, n = 0;
    for (float k = 0.75f; k <= 0.9f; k += 0.05f)
      for (int j = -3; j <= 3; ++j) {
        sum += brightness(128 + int(dx * k * r) + j, 128 + int(dy * k * r));
        ++n;
      }
    return sum / n;
  };
  const int near = std::max(rim(-0.7f, 0.7f), rim(0.7f, -0.7f)), far = std::min(rim(-0.7f, 0.7f), rim(0.7f, -0.7f));
  EXPECT_GT(near, 2 * far) << "one side lit, the other in shadow";
  int landPixels = 0, seaPixels = 0;
  for (int y = 128 - r / 2; y < 128 + r / 2; ++y)
    for (int x = 128 - r / 2; x < 128 + r / 2; ++x) {
      const uint8_t* q = at(x, y);
      landPixels += q[1] > q[2] && q[1] > q[0];
      seaPixels += q[2] > q[1] && q[2] > q[0];
    }
  EXPECT_GT(landPixels, r * r / 20) << "continents";
  EXPECT_GT(seaPixels, r * r / 20) << "oceans";
  const uint8_t* glow = at(128 + r + 3, 128);
  EXPECT_TRUE(glow[2] > glow[0] && glow[0] < 250) << "the halo just outside the disc";
  EXPECT_EQ(0xFF, at(1, 1)[0]) << "space";
  EXPECT_EQ(0xFF, at(1, 1)[2]);
}

// With vertex buffers the mesh is built when it is first drawn, uploaded
// once into three buffers and its arrays freed; the picture is the one the
// arrays give.
TEST_F(WorldSphereTest, TheMeshGoesIntoVertexBuffersOnce) {
  testing_support::HeadlessGL gl(64, 64);
  if (!gl.ok()) GTEST_SKIP() << gl.error();
  scene.Attach(gl);
  ASSERT_TRUE(Start());
  scene.altitude = 12000000;
  ASSERT_TRUE(globe.Culling());
  ASSERT_TRUE(globe.Render());
  const std::vector<uint8_t> arrays = gl.readPixels();

  scene.buffers = true;
  CWorldSphere g;
  ASSERT_TRUE(g.Init(&scene));
  EXPECT_EQ(0u, g.VertexCount());  // not built yet
  ASSERT_TRUE(g.Culling());
  glClear(GL_COLOR_BUFFER_BIT);
  ASSERT_TRUE(g.Render());
  EXPECT_EQ((std::vector<uint32>{3720 * 12, 3720 * 12, 3720 * 8}), scene.uploadSizes);
  EXPECT_EQ(3720u, scene.bufferStrips);
  EXPECT_TRUE(g.Positions().empty() && g.TexCoords().empty());
  EXPECT_EQ(arrays, gl.readPixels());
  ASSERT_TRUE(g.Render());
  EXPECT_EQ(3u, scene.uploadSizes.size());  // uploaded once
  // A lost context takes the buffers: the next frame builds and uploads again.
  g.OnContextReset();
  EXPECT_EQ(CWorldSphere::kNoBuffer, g.Buffers()[0]);
  ASSERT_TRUE(g.Render());
  EXPECT_EQ(6u, scene.uploadSizes.size());
  EXPECT_TRUE(scene.errors.empty());
}

// A failed upload (positions 2, normals 3, texture coordinates 4) fails
// the frame, records the engine error and drops the buffers already made,
// so the next frame uploads the whole mesh again.
TEST_F(WorldSphereTest, AFailedUploadDropsTheBuffersMadeBefore) {
  scene.buffers = true;
  for (int failing = 0; failing < 3; ++failing) {
    SCOPED_TRACE(failing);
    scene.uploads = 0;
    scene.failUpload = failing;
    scene.deleted.clear();
    scene.errors.clear();
    scene.uploadSizes.clear();
    CWorldSphere g;
    ASSERT_TRUE(Start() && g.Init(&scene));
    ASSERT_TRUE(g.Culling());
    EXPECT_FALSE(g.Render());
    EXPECT_EQ(std::vector<int32>{int32(CWorldSphere::kBufferErrorType)}, scene.errors);
    EXPECT_EQ(size_t(failing), scene.deleted.size());
    for (int32 id : g.Buffers()) EXPECT_EQ(CWorldSphere::kNoBuffer, id);
    const std::string text = "GenerateVBO failed! Error " + std::to_string(failing + 2);
    EXPECT_EQ(1, log.CountLevel(TQ7_LOG_ERROR, text.c_str()));
    EXPECT_TRUE(g.Render());
    for (int32 id : g.Buffers()) EXPECT_NE(CWorldSphere::kNoBuffer, id);
    EXPECT_EQ(size_t(failing + 3), scene.uploadSizes.size());
  }
}

}  // namespace
