// The street-name chains of a synthetic tile on GL: three named streets
// (one of two links meeting end to end, one straight, one with a bend)
// become three chains; each is drawn along its polyline in the labeller's
// frame in its own colour and its name at every label position the layout
// gives, measured with the renderer's font. Picture: street_chains.png.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "gl_picture.h"
#include "graphics_fixture.h"
#include "support/street_chain_tile.h"
#include "support/font_chain_scene.h"

namespace {

const int kFont = 16;


// The point at distance d along a polyline.
vec2 PointAlong(const tq7std::vector<vec2>& line, float d) {
  for (uint32 i = 1; i < line.size(); ++i) {
    const vec2 a = line[i - 1], b = line[i];
    const float l = std::hypot(b.x - a.x, b.y - a.y);
    if (d <= l && l > 0) return vec2(a.x + (b.x - a.x) * d / l, a.y + (b.y - a.y) * d / l);
    d -= l;
  }
  return line.empty() ? vec2(0, 0) : line.back();
}

class StreetChainsPictureTest : public testing_graphics::GraphicsTest {
 protected:
  static constexpr int CW = 480, CH = 480;
  void SetUp() override {
    GraphicsTest::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NO_FATAL_FAILURE(UseDisplay(CW, CH));
  }
  void TearDown() override {
    set.reset();
    GraphicsTest::TearDown();
  }
  uint32 Px(int x, int y) const {
    const uint8_t* p = &pixels[(size_t(CH - 1 - y) * CW + x) * 4];
    return uint32(p[0]) | uint32(p[1]) << 8 | uint32(p[2]) << 16;
  }
  // Near-white text pixels in the box around p.
  int Ink(const vec2& p, int half) const {
    int n = 0;
    for (int y = int(p.y) - half; y <= int(p.y) + half; ++y)
      for (int x = int(p.x) - 3 * half; x <= int(p.x) + 3 * half; ++x)
        if (x >= 0 && y >= 0 && x < CW && y < CH) {
          const uint32 c = Px(x, y);
          n += (c & 0xFF) > 180 && (c >> 8 & 0xFF) > 180 && (c >> 16 & 0xFF) > 180;
        }
    return n;
  }
  testing_support::ChainTile tile;
  std::unique_ptr<CStreetChainSet> set;
};

TEST_F(StreetChainsPictureTest, ChainsOfATileWithTheirLabelPositions) {
  // map y grows upwards: the labeller frame (origin (0, CH)) turns it down
  tile.Add(1, {{20, 420}, {200, 420}});
  tile.Add(1, {{200, 420}, {460, 420}});
  tile.SetNames(tile.Add(2, {{60, 60}, {60, 380}}), {{-1, u"Oak Lane"}});
  tile.SetNames(tile.Add(3, {{140, 330}, {420, 330}, {420, 40}}), {{-1, u"Main Street"}});
  set.reset(new CStreetChainSet(nullptr));
  set->Build(tile.Classes(), 0);
  ASSERT_EQ(3u, set->GetChainCount(0));

  wayline_test::FontChainScene chains(*renderer, kFont);
  chains.origin = vec2i(0, CH);
  chains.spacing = 40;
  renderer->BeginFrame();
  renderer->Set2DMode(true);
  const uint32 colours[3] = {0xFF2050E0u, 0xFF20C040u, 0xFFE04020u};
  struct Drawn {
    std::string name;
    tq7std::vector<vec2> line;
    std::vector<vec2> labels;
    uint32 colour;
  };
  std::vector<Drawn> drawn;
  int k = 0;
  for (CStreetChain* c = set->FirstChain(0); c; c = set->NextChain(0, c), ++k) {
    ASSERT_TRUE(c->FindName(nullptr));
    ASSERT_TRUE(c->UpdateLayout(chains));
    Drawn d{std::string(tq7PAString(c->GetName()).GetString()), c->GetPolyline(), {}, colours[k % 3]};
    renderer->SetColor(d.colour, true);
    for (uint32 i = 1; i < d.line.size(); ++i) {
      const vec2 a = d.line[i - 1], b = d.line[i];
      renderer->FillRect(recti(int32(std::fmin(a.x, b.x)) - 2, int32(std::fmin(a.y, b.y)) - 2,
                               int32(std::fmax(a.x, b.x)) + 3, int32(std::fmax(a.y, b.y)) + 3));
    }
    renderer->SetColor(0xFFFFFFFFu, false);
    renderer->SetFontStyle(0);
    renderer->SetFontSize(kFont, true);
    renderer->SetTextAlign(4, 32);
    const float one = 1.f;
    for (float p : c->GetPositions()) {
      const vec2 at = PointAlong(d.line, p);
      d.labels.push_back(at);
      renderer->SetTextPosition(at.x, at.y - 12);
      renderer->DrawText(c->GetName().GetString(), &one, nullptr, 0, 0, true);
    }
    drawn.push_back(d);
  }
  renderer->GetFontManager()->EndTextBatch();
  glFinish();
  pixels = gl->readPixels();
  testing_graphics::DumpFramebuffer(*gl, "street_chains.png");

  std::vector<std::string> names;
  for (const Drawn& d : drawn) names.push_back(d.name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ((std::vector<std::string>{"Elm", "Main Street", "Oak Lane"}), names);
  for (const Drawn& d : drawn) {
    SCOPED_TRACE(d.name);
    ASSERT_GE(d.line.size(), 2u);
    // the line in its colour just after its first point, in screen pixels
    const vec2 start = PointAlong(d.line, 3);
    EXPECT_EQ(d.colour & 0xFFFFFFu, Px(int(start.x), int(start.y))) << std::hex << Px(int(start.x), int(start.y));
    // every label position shows its name above the line
    ASSERT_FALSE(d.labels.empty());
    for (const vec2& p : d.labels) EXPECT_GT(Ink(vec2(p.x, p.y - 12), 8), 10) << p.x << "," << p.y;
  }
  // the joined street: both links, labels repeated along its 440 pixels
  for (const Drawn& d : drawn)
    if (d.name == "Elm") {
      EXPECT_FLOAT_EQ(60.f, d.line.front().y) << "map y 420 is 60 pixels from the top";
      EXPECT_GE(d.labels.size(), 3u);
    }
}

}  // namespace
