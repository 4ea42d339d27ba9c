// The engine's own frame over Andorra la Vella: the engine started as the
// product starts it, drawing through the GL renderer on a host context, the
// map written from the OSM extract culled, loaded and drawn by the scene,
// the labels placed by the label manager drawn with the font manager's
// glyphs; the pixels are read back and checked where the map has its
// streets, away from them, inside the labels' places and after a pan.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "Engine/Managers/ScaleBar.h"
#include "Engine/Managers/SceneVBOScene.h"
#include "Frame/engine_gl_fixture.h"

namespace engine_test {
namespace {

// Andorra la Vella's centre (map units: degrees x 100000) and a street-level
// altitude over it.
const int32 kCentreX = 152180, kCentreY = 4250740;
const float kStreetAltitude = 1500.f, kOverviewAltitude = 12000.f;

bool Near(uint32 a, uint32 b, int tolerance = 4) {
  for (int k = 0; k < 3; ++k)
    if (std::abs(int((a >> (8 * k)) & 0xFF) - int((b >> (8 * k)) & 0xFF)) > tolerance) return false;
  return true;
}

class EngineFrameTest : public EngineGLTest {
 protected:
  // The scene's road colours (fills and casings of every class, tunnels).
  bool IsRoadColour(uint32 c) const {
    const uint32* cache = scene().GetColorCache();
    for (uint32 k = 0; k < 11; ++k)
      if (Near(c, cache[CSceneVBOScene::kRoadFirstSet + k]) || Near(c, cache[CSceneVBOScene::kRoadSecondSet + k]))
        return true;
    return Near(c, cache[CSceneVBOScene::kTunnelColour]);
  }
  // A colour the map itself draws: roads, the land, the areas.
  bool IsMapColour(uint32 c) const {
    if (IsRoadColour(c) || Near(c, scene().GetBackgroundColor())) return true;
    const uint32* cache = scene().GetColorCache();
    for (uint32 k = 0; k < 16; ++k)
      if (Near(c, cache[CSceneVBOScene::kAreaColours + k])) return true;
    return false;
  }
  CSceneMgr& scene() const { return *engine->GetSceneMgr(); }
  // The screen points (pixels, top-left origin) of a record, every step map
  // units along it, inside the frame grown by margin pixels.
  void Sample(const osmmap::Record& r, int32 step, int32 margin, std::vector<vec2i>& out) const {
    const C3DCamera& camera = engine->GetMapController()->GetCamera();
    for (size_t i = 0; i + 1 < r.points.size(); ++i) {
      const double dx = r.points[i + 1].first - r.points[i].first, dy = r.points[i + 1].second - r.points[i].second;
      const int n = std::max(1, int(std::hypot(dx, dy) / step));
      for (int k = 0; k < n; ++k) {
        const vec2i p(r.points[i].first + int32(dx * k / n), r.points[i].second + int32(dy * k / n));
        vec2i s;
        if (camera.TransformToScreen(p, s) && s.x >= -margin && s.y >= -margin && s.x < kWidth + margin &&
            s.y < kHeight + margin)
          out.push_back(s);
      }
    }
  }
  // The points of the named street's records inside the frame.
  std::vector<vec2i> StreetOnScreen(const std::u16string& name, int32 step = 4) const {
    std::vector<vec2i> out;
    for (const osmmap::Record& r : map->records)
      if (r.name.find(name) != std::u16string::npos) Sample(r, step, -2, out);
    return out;
  }
  // The share of the points whose pixel is a road colour.
  double RoadShare(const std::vector<vec2i>& points) const {
    int hits = 0;
    for (const vec2i& p : points) hits += IsRoadColour(Pixel(p.x, p.y));
    return points.empty() ? 0 : double(hits) / double(points.size());
  }
  // Every street point of the map on the screen (and just beyond it).
  std::vector<vec2i> AllStreetsOnScreen() const {
    std::vector<vec2i> out;
    for (const osmmap::Record& r : map->records) Sample(r, 4, 50, out);
    return out;
  }
};

TEST_F(EngineFrameTest, StreetLevelFrameShowsTheStreetsTheirNamesAndMovesWithThePan) {
  ASSERT_TRUE(StartOverAndorra());
  LookAt(kCentreX, kCentreY, kStreetAltitude);
  ASSERT_TRUE(Frame()) << "the visible tiles never loaded";
  testing_graphics::DumpFramebuffer(*gl, "andorra_street_frame.png");
  // the detailed tiles (with their string tiles above, for the areas)
  size_t detailed = 0;
  for (const CQTreeNode* n : scene().GetCurrentMap()->GetVisibleTiles()) {
    detailed += n->GetLevel() == osmmap::OsmMap::kLevels;
    EXPECT_GE(n->GetLevel(), osmmap::OsmMap::kLevels - 2);
  }
  EXPECT_GE(detailed, 4u);

  // Two streets of the town centre in road colours along their polylines.
  for (const std::u16string street : {u"Avinguda de Tarragona", u"Avinguda Prat de la Creu"}) {
    const std::vector<vec2i> points = StreetOnScreen(street);
    SCOPED_TRACE(std::string(street.begin(), street.end()));
    ASSERT_GT(points.size(), 40u) << "the street crosses the view";
    EXPECT_GT(RoadShare(points), 0.7);
  }

  // The minor streets (the classes the upper levels leave out) drawn too:
  // all of them in the view, and two by name.
  std::vector<vec2i> minor;
  for (const osmmap::Record& r : map->records)
    if (r.roadClass >= 5) Sample(r, 4, -2, minor);
  ASSERT_GT(minor.size(), 400u);
  EXPECT_GT(RoadShare(minor), 0.7);
  for (const std::u16string street : {u"Carrer dels Canals", u"Carrer Esteve Dolsa Pujol"}) {
    const std::vector<vec2i> points = StreetOnScreen(street);
    SCOPED_TRACE(std::string(street.begin(), street.end()));
    ASSERT_GT(points.size(), 40u);
    EXPECT_GT(RoadShare(points), 0.7);
  }

  // Away from every street no road colour, and the land's colour most of all.
  const std::vector<vec2i> streets = AllStreetsOnScreen();
  std::vector<uint8_t> nearRoad(size_t(kWidth) * kHeight, 0);
  for (const vec2i& s : streets)
    for (int dy = -24; dy <= 24; ++dy)
      for (int dx = -24; dx <= 24; ++dx) {
        const int x = s.x + dx, y = s.y + dy;
        if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) nearRoad[size_t(y) * kWidth + x] = 1;
      }
  int far = 0, farRoad = 0, farLand = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      if (nearRoad[size_t(y) * kWidth + x]) continue;
      ++far;
      farRoad += IsRoadColour(Pixel(x, y));
      farLand += Near(Pixel(x, y), scene().GetBackgroundColor());
    }
  ASSERT_GT(far, 10000) << "part of the view lies away from the streets";
  EXPECT_LT(farRoad, far / 100);
  EXPECT_GT(farLand, far / 2);

  // The glyphs (pixels in no colour of the map): the street names, drawn
  // along their streets.
  int glyph = 0, glyphOnStreets = 0;
  for (int y = 1; y < kHeight - 1; ++y)
    for (int x = 1; x < kWidth - 1; ++x) {
      if (IsMapColour(Pixel(x, y))) continue;
      ++glyph;
      glyphOnStreets += nearRoad[size_t(y) * kWidth + x];
    }
  EXPECT_GT(glyph, 300) << "the street names are drawn";
  EXPECT_GT(glyphOnStreets, glyph * 95 / 100);
  // The names lie in the places the label manager took for them in its
  // collision mask (the scale bar's corner aside; the halos reach a little
  // beyond), which holds only a small part of the view.
  TLabelMask& mask = scene().GetLabelMgr()->GetMask();
  // (the mask's cells are two pixels square)
  int glyphMarked = 0, glyphCounted = 0, cells = 0, markedCells = 0;
  for (int y = 0; y + 2 <= kHeight; y += 2)
    for (int x = 0; x + 2 <= kWidth; x += 2) {
      ++cells;
      markedCells += mask.TestRect(recti(x, y, x + 2, y + 2)) != 0;
    }
  for (int y = 1; y < kHeight - 1; ++y)
    for (int x = 1; x < kWidth - 1; ++x) {
      if (IsMapColour(Pixel(x, y)) || (x < 160 && y > kHeight - 60)) continue;
      ++glyphCounted;
      glyphMarked += mask.TestRect(recti(x & ~1, y & ~1, (x & ~1) + 2, (y & ~1) + 2)) != 0;
    }
  ASSERT_GT(glyphCounted, 300);
  EXPECT_GT(glyphMarked, glyphCounted * 80 / 100) << "the names and their halos in the places taken for them";
  EXPECT_GT(markedCells, 0);
  EXPECT_LT(markedCells, cells / 20);

  // The scale bar in the bottom-left corner: dark, as long on the screen as
  // the ground length its text names at the camera's scale.
  {
    tq7PAString text;
    uint8 bar = 0;
    ASSERT_TRUE(scene().GetScaleBarText(glRenderer().GetDisplayDensity(), 0, true, text, bar,
                                        CScaleBar::kMaxBarPixels));
    int value = 0;
    char unit[4] = {};
    ASSERT_EQ(2, std::sscanf(text.GetString(), "%d %3s", &value, unit)) << text.GetString();
    ASSERT_STREQ("m", unit);
    const C3DCamera& camera = engine->GetMapController()->GetCamera();
    vec2i a, b;  // a kilometre of latitude on the screen
    ASSERT_TRUE(camera.TransformToScreen(vec2i(kCentreX, kCentreY), a));
    ASSERT_TRUE(camera.TransformToScreen(vec2i(kCentreX, kCentreY + 1000), b));
    const double pixelsPerMetre = std::hypot(b.x - a.x, b.y - a.y) / (1000 * CSceneMgr::kMetresPerMapUnit);
    EXPECT_NEAR(value * pixelsPerMetre, bar, 0.03 * bar + 1) << text.GetString();
    const recti& v = glRenderer().GetViewportRect();
    const int d = int(glRenderer().GetDensityFactor() + 0.5f);
    const int x0 = v.left + int(CScaleBar::kMargin) * d, y = v.bottom - int(CScaleBar::kMargin) * d - 2;
    int dark = 0, darkBeyond = 0;
    for (int x = x0; x < x0 + bar; ++x) dark += Near(Pixel(x, y), 0x303030, 16);
    for (int x = x0 + bar + 4; x < x0 + bar + 40; ++x) darkBeyond += Near(Pixel(x, y), 0x303030, 16);
    EXPECT_GT(dark, bar * 9 / 10);
    EXPECT_EQ(0, darkBeyond);
  }

  // A pan: the frame changes, and the streets are where the camera now puts them.
  const std::vector<uint8_t> before = pixels;
  LookAt(kCentreX + 300, kCentreY + 150, kStreetAltitude);
  ASSERT_TRUE(Frame());
  size_t changed = 0;
  for (size_t i = 0; i < pixels.size(); i += 4) changed += std::memcmp(&pixels[i], &before[i], 3) != 0;
  EXPECT_GT(changed, pixels.size() / 4 / 10);
  const std::vector<vec2i> moved = StreetOnScreen(u"Avinguda de Tarragona");
  ASSERT_GT(moved.size(), 20u);
  EXPECT_GT(RoadShare(moved), 0.7);
}

// A lower display level: the valley's roads around the town, most of the
// frame the land.
TEST_F(EngineFrameTest, OverviewFrameShowsTheValleysRoads) {
  ASSERT_TRUE(StartOverAndorra());
  LookAt(kCentreX, kCentreY, kOverviewAltitude);
  ASSERT_TRUE(Frame()) << "the visible tiles never loaded";
  testing_graphics::DumpFramebuffer(*gl, "andorra_overview_frame.png");
  // two display levels above the street level's detailed tiles: the
  // coarser tiles of the upper-level streets
  const auto& tiles = scene().GetCurrentMap()->GetVisibleTiles();
  ASSERT_GT(tiles.size(), 2u);
  for (const CQTreeNode* n : tiles) EXPECT_EQ(osmmap::OsmMap::kLevels - 2, n->GetLevel());
  int road = 0, land = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      road += IsRoadColour(Pixel(x, y));
      land += Near(Pixel(x, y), scene().GetBackgroundColor());
    }
  EXPECT_GT(road, kWidth * kHeight / 50);
  EXPECT_GT(land, kWidth * kHeight / 2);
  const std::vector<vec2i> street = StreetOnScreen(u"Avinguda de Tarragona", 16);
  ASSERT_GT(street.size(), 5u);
  EXPECT_GT(RoadShare(street), 0.6);
}

}  // namespace
}  // namespace engine_test
