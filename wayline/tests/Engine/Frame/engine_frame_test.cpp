// The engine's own frame over Andorra la Vella: the engine started as the
// product starts it, drawing through the GL renderer on a host context, the
// map written from the OSM extract culled, loaded and drawn by the scene,
// the labels placed by the label manager drawn with the font manager's
// glyphs; the pixels are read back and checked where the map has its
// streets, away from them, inside the labels' places and after a pan.
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "Engine/Managers/LabelMgr.h"
#include "Engine/Managers/LayerMgr.h"
#include "Engine/Managers/MapNodeLayers.h"
#include "Engine/Managers/RenderStyleMgr.h"
#include "Engine/MapRes/AraTileData.h"
#include "Engine/MapRes/NodTileData.h"
#include "Platform/Imaging/Geometry2D.h"
#include "Platform/Imaging/Offscreen.h"
#include "Platform/ImageFiles/ImageFiles.h"
#include "Engine/Navigation/HorizonData.h"
#include "Engine/Managers/ScaleBar.h"
#include "Engine/Managers/SceneRoadLabels.h"
#include "Engine/MapRes/RoaTileData.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "Engine/QTMap/QTreeNode.h"
#include "Engine/Managers/SceneVBOScene.h"
#include "Engine/MapRes/WorldMap/SatZones.h"
#include "Engine/MapRes/WorldMap/SatelliteData.h"
#include "Engine/JSR293/JSRServer.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/JSR293/EngineMapServiceLink.h"
#include "Frame/engine_gl_fixture.h"
#include "WorldMap/jpeg_fixture.h"
#include "WorldMap/sat_fixture.h"
#include "Frame/online_frame.h"
#include "support/service_host.h"
#include "support/text_run_renderer.h"

namespace engine_test {
namespace {

// Andorra la Vella's centre (map units: degrees x 100000) and a street-level
// altitude over it.
const int32 kCentreX = 152180, kCentreY = 4250740;
const float kStreetAltitude = 1500.f, kOverviewAltitude = 12000.f;
// Low enough for the minor streets' layers (shown below their limit's
// altitude, about 732 m).
const float kMinorStreetsAltitude = 700.f;

bool Near(uint32 a, uint32 b, int tolerance = 4) {
  for (int k = 0; k < 3; ++k)
    if (std::abs(int((a >> (8 * k)) & 0xFF) - int((b >> (8 * k)) & 0xFF)) > tolerance) return false;
  return true;
}

using RunKeepingRenderer = wayline_test::TextRunRenderer;

// Whether two runs' boxes (from the baseline up by the font's height,
// shrunk by a pixel on every side) overlap: no axis of either box
// separates them.
// The corners of a run's box: from the baseline up by the font's height,
// shrunk by the given pixels on every side.
void RunCorners(const RunKeepingRenderer::TRun& r, double shrink, double out[4][2]) {
  const double ux = r.cosine, uy = r.sine, nx = uy, ny = -ux;  // up on the screen
  const double w = std::max(0.0, r.width - 2 * shrink), h = std::max(0.0, r.height - 2 * shrink);
  const double x0 = r.x + (ux + nx) * shrink, y0 = r.y + (uy + ny) * shrink;
  const double c[4][2] = {{x0, y0}, {x0 + ux * w, y0 + uy * w}, {x0 + ux * w + nx * h, y0 + uy * w + ny * h},
                          {x0 + nx * h, y0 + ny * h}};
  std::memcpy(out, c, sizeof(c));
}

// Whether two runs' boxes (shrunk by a pixel on every side) overlap: no
// axis of either box separates them.
bool RunsOverlap(const RunKeepingRenderer::TRun& a, const RunKeepingRenderer::TRun& b) {
  auto corners = [](const RunKeepingRenderer::TRun& r, double out[4][2]) { RunCorners(r, 1, out); };
  double ca[4][2], cb[4][2];
  corners(a, ca);
  corners(b, cb);
  const double axes[4][2] = {{a.cosine, a.sine}, {a.sine, -a.cosine}, {b.cosine, b.sine}, {b.sine, -b.cosine}};
  for (const auto& ax : axes) {
    double minA = 1e9, maxA = -1e9, minB = 1e9, maxB = -1e9;
    for (int k = 0; k < 4; ++k) {
      const double pa = ca[k][0] * ax[0] + ca[k][1] * ax[1], pb = cb[k][0] * ax[0] + cb[k][1] * ax[1];
      minA = std::min(minA, pa), maxA = std::max(maxA, pa), minB = std::min(minB, pb), maxB = std::max(maxB, pb);
    }
    if (maxA <= minB || maxB <= minA) return false;
  }
  return true;
}

class EngineFrameTest : public EngineGLTest {
 protected:
  void SetUp() override {
    EngineGLTest::SetUp();
    CEngine::SetRendererMaker(&RunKeepingRenderer::Make);
  }
  const std::vector<RunKeepingRenderer::TRun>& Runs() {
    return static_cast<RunKeepingRenderer*>(engine->GetRenderer())->runs;
  }
  const std::vector<RunKeepingRenderer::TRun>& PointTexts() {
    return static_cast<RunKeepingRenderer*>(engine->GetRenderer())->texts;
  }
  uint32 AreaColour(uint32 type) const { return scene().GetColorCache()[CSceneVBOScene::kAreaColours + type]; }
  // The screen points of the written area pieces of a type (string tiles
  // of the view): for polygons the points of a 6-pixel grid inside them
  // and inside no piece of a type drawn over them, for lines the points
  // along them; in both cases 12 pixels or more away from every street.
  std::vector<vec2i> AreaOnScreen(uint8_t type, const std::vector<uint8_t>& nearRoad) const {
    const C3DCamera& camera = engine->GetMapController()->GetCamera();
    std::vector<vec2i> out;
    auto keep = [&](const vec2i& s) {
      return s.x >= 2 && s.y >= 2 && s.x < kWidth - 2 && s.y < kHeight - 2 && !nearRoad[size_t(s.y) * kWidth + s.x];
    };
    // the view's extent on the map (its corners), a little grown
    int32 x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    for (const vec2& c : {vec2(0, 0), vec2(kWidth, 0), vec2(0, kHeight), vec2(kWidth, kHeight)}) {
      vec2i m;
      if (!camera.TransformToWorld(c, m, 0.f)) continue;
      x0 = std::min(x0, m.x - 100), y0 = std::min(y0, m.y - 100), x1 = std::max(x1, m.x + 100), y1 = std::max(y1, m.y + 100);
    }
    auto inView = [&](const osmmap::AreaPiece& a) {
      for (const auto& q : a.points)
        if (q.first >= x0 && q.first <= x1 && q.second >= y0 && q.second <= y1) return true;
      return false;
    };
    std::vector<const osmmap::AreaPiece*> above;  // the polygons drawn over this type
    for (const auto& tile : map->areas)
      for (const osmmap::AreaPiece& b : tile.second)
        if (b.type > type && b.type < 10 && inView(b)) above.push_back(&b);
    for (const auto& tile : map->areas)
      for (const osmmap::AreaPiece& a : tile.second) {
        if (a.type != type || !inView(a)) continue;
        if (type >= 10) {
          osmmap::Record line;
          line.points = a.points;
          std::vector<vec2i> pts;
          Sample(line, 2, 0, pts);
          for (const vec2i& p : pts)
            if (keep(p)) out.push_back(p);
          continue;
        }
        for (int y = 0; y < kHeight; y += 6)
          for (int x = 0; x < kWidth; x += 6) {
            vec2i m;
            if (!keep(vec2i(x, y)) || !camera.TransformToWorld(vec2(float(x), float(y)), m, 0.f)) continue;
            if (!osmmap::Inside(a.points, {m.x, m.y})) continue;
            bool over = false;
            for (const osmmap::AreaPiece* b : above) over = over || osmmap::Inside(b->points, {m.x, m.y});
            if (!over) out.push_back(vec2i(x, y));
          }
      }
    return out;
  }
  double ShareNear(const std::vector<vec2i>& points, uint32 colour, int reach = 0) const {
    int hits = 0;
    for (const vec2i& p : points) {
      bool hit = false;
      for (int dy = -reach; dy <= reach && !hit; ++dy)
        for (int dx = -reach; dx <= reach && !hit; ++dx) hit = Near(Pixel(p.x + dx, p.y + dy), colour, 6);
      hits += hit;
    }
    return points.empty() ? 0 : double(hits) / double(points.size());
  }
  // Pixels within the given distance of every street point of the map.
  std::vector<uint8_t> NearStreets(int reach) const {
    std::vector<uint8_t> near(size_t(kWidth) * kHeight, 0);
    for (const vec2i& s : AllStreetsOnScreen())
      for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx) {
          const int x = s.x + dx, y = s.y + dy;
          if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) near[size_t(y) * kWidth + x] = 1;
        }
    return near;
  }
  // The scene's road colours (fills and casings of every class, tunnels).
  bool IsRoadColour(uint32 c) const {
    const uint32* cache = scene().GetColorCache();
    for (uint32 k = 0; k < 11; ++k)
      if (Near(c, cache[CSceneVBOScene::kRoadFirstSet + k]) || Near(c, cache[CSceneVBOScene::kRoadSecondSet + k]))
        return true;
    return Near(c, cache[CSceneVBOScene::kTunnelColour]);
  }
  // The land's colour (the world map's lands, the first area layer) and
  // the waters' (the frame's clear colour: the sea).
  uint32 Land() const { return scene().GetColorCache()[CSceneVBOScene::kAreaColours]; }
  uint32 Water() const { return scene().GetBackgroundColor(); }
  // A colour the map itself draws: roads, the land, the sea, the areas.
  bool IsMapColour(uint32 c) const {
    if (IsRoadColour(c) || Near(c, Land()) || Near(c, Water())) return true;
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
  // The share of the points whose pixel is a road colour; the points in the
  // places the label manager took for the names written over the roads do
  // not count.
  double RoadShare(const std::vector<vec2i>& points) {
    TLabelMask& mask = scene().GetLabelMgr()->GetMask();
    int hits = 0, counted = 0;
    for (const vec2i& p : points) {
      if (mask.TestRect(recti(p.x & ~1, p.y & ~1, (p.x & ~1) + 2, (p.y & ~1) + 2)) != 0) continue;
      ++counted;
      hits += IsRoadColour(Pixel(p.x, p.y));
    }
    return counted == 0 ? 0 : double(hits) / double(counted);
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
  // (a little south of the centre: both avenues in the smaller view)
  const int32 cx = kCentreX, cy = kCentreY - 180;
  LookAt(cx, cy, kMinorStreetsAltitude);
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

  // The minor streets (the classes the upper levels leave out, shown below
  // their layers' limit) drawn too: all of them in the view, and two by name.
  std::vector<vec2i> minor;
  for (const osmmap::Record& r : map->records)
    if (r.roadClass >= 5) Sample(r, 4, -2, minor);
  ASSERT_GT(minor.size(), 200u);
  EXPECT_GT(RoadShare(minor), 0.7);
  for (const std::u16string street : {u"Carrer de la Grau", u"Carrer Esteve Dolsa Pujol"}) {
    const std::vector<vec2i> points = StreetOnScreen(street);
    SCOPED_TRACE(std::string(street.begin(), street.end()));
    ASSERT_GT(points.size(), 40u);
    EXPECT_GT(RoadShare(points), 0.7);
  }

  // Away from every street no road colour, and the colours of the land and
  // its areas most of all.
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
      farLand += !IsRoadColour(Pixel(x, y)) && IsMapColour(Pixel(x, y));
    }
  ASSERT_GT(far, 10000) << "part of the view lies away from the streets";
  EXPECT_LT(farRoad, far / 100);
  // (the town's built-up area covers most of it, the land the rest)
  EXPECT_GT(farLand, far / 2);

  // The glyphs (pixels in no colour of the map): the street names, drawn
  // along their streets; the texts set at a point (the settlements' names,
  // the scale bar's) stand where their places are.
  std::vector<uint8_t> pointText(size_t(kWidth) * kHeight, 0);
  for (const RunKeepingRenderer::TRun& t : PointTexts())
    for (int y = std::max(0, int(t.y - t.height / 2) - 2); y < std::min(kHeight, int(t.y + t.height / 2) + 3); ++y)
      for (int x = std::max(0, int(t.x - t.width / 2) - 2); x < std::min(kWidth, int(t.x + t.width / 2) + 3); ++x)
        pointText[size_t(y) * kWidth + x] = 1;
  int glyph = 0, glyphOnStreets = 0;
  for (int y = 1; y < kHeight - 1; ++y)
    for (int x = 1; x < kWidth - 1; ++x) {
      if (IsMapColour(Pixel(x, y)) || pointText[size_t(y) * kWidth + x]) continue;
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
  EXPECT_LT(markedCells, cells / 8);

  // The forests and the river the map holds in the view, in their layers'
  // colours (apart from the streets, which are drawn over them).
  {
    ASSERT_FALSE(Near(AreaColour(2), Land(), 8));
    ASSERT_FALSE(Near(AreaColour(10), Land(), 8));
    const std::vector<uint8_t> nearStreets = NearStreets(12);
    const std::vector<vec2i> forest = AreaOnScreen(2, nearStreets), river = AreaOnScreen(10, nearStreets);
    ASSERT_GT(forest.size(), 200u) << "a forest lies in the view";
    EXPECT_GT(ShareNear(forest, AreaColour(2)), 0.9);
    ASSERT_GT(river.size(), 50u) << "the river crosses the view";
    EXPECT_GT(ShareNear(river, AreaColour(10), 1), 0.8);
    std::printf("street level: %zu forest points, %zu river points\n", forest.size(), river.size());
  }

  // A street is stored as many short links: its name goes along the run of
  // consecutive links that carry it and meet end to end, so the road label
  // items of the tiles are far fewer than the links.
  {
    const std::u16string street = u"Avinguda de Tarragona";
    size_t links = 0, items = 0;
    double longest = 0;
    for (CQTreeNode* n : scene().GetCurrentMap()->GetVisibleTiles()) {
      const CRoaTileData* roads = n ? n->GetRoads() : nullptr;
      for (uint32 cls = 0; roads && cls < CRoaTileData::kClasses; ++cls)
        for (uint32 i = 0; i < roads->GetLinkCount(cls); ++i) {
          const TLinkNameList* names = roads->GetLinks(cls)[i].GetNames();
          for (uint32 k = 0; names && k < names->count; ++k)
            if (names->items[k].type == -1 && names->items[k].text && names->items[k].text == street) {
              ++links;
              break;
            }
        }
    }
    tq7std::vector<TRoadLabelTile*> tiles;
    scene().GetRoadLabelHost()->GetVisibleTiles(tiles);
    const float unitsPerPixel = scene().GetLabelMgr()->GetLineLabeller()->GetUnitsPerPixel();
    ASSERT_GT(unitsPerPixel, 0);
    for (TRoadLabelTile* t : tiles)
      for (auto& list : t->lists)
        for (TRoadLabelItem* item : list)
          if (item->m_pText && item->m_pText == street) {
            ++items;
            longest = std::max(longest, double(item->m_path.length / unitsPerPixel));
          }
    std::printf("%s: %zu links, %zu road label items, the longest %.0f pixels\n",
                std::string(street.begin(), street.end()).c_str(), links, items, longest);
    ASSERT_GT(items, 0u);
    EXPECT_LE(items * 3, links);
  }

  // The names' runs: each run of a name starts where the run before it
  // ends (the glyphs stand as far apart as the font sets them), and no run
  // of one name lies over a run of another.
  {
    const std::vector<RunKeepingRenderer::TRun>& runs = Runs();
    ASSERT_GT(runs.size(), 3u);
    std::vector<int> label(runs.size(), 0);
    int labels = 0;
    for (size_t i = 0; i < runs.size(); ++i) {
      const RunKeepingRenderer::TRun& r = runs[i];
      if (i > 0) {
        const RunKeepingRenderer::TRun& p = runs[i - 1];
        // a run of the same name: it starts within a few pixels of the end
        // of the run before or a little before it (its width along the
        // path at most two pixels short of the font's)
        const double ex = p.x + p.cosine * p.width - r.x, ey = p.y + p.sine * p.width - r.y;
        const double gap = std::hypot(r.x - p.x, r.y - p.y);
        if (std::hypot(ex, ey) <= 3) {
          label[i] = label[i - 1];
          continue;
        }
        EXPECT_FALSE(gap < p.width - 2 && gap > 0) << "run \"" << std::string(r.text.begin(), r.text.end())
                                                    << "\" starts " << gap << " pixels after a run "
                                                    << p.width << " pixels wide";
      }
      label[i] = ++labels;
    }
    // The names are whole: along the streets they name (a street is many
    // short records), none cut by the frame's edge.
    EXPECT_GE(labels, 5) << "readable street names";
    for (const RunKeepingRenderer::TRun& r : runs) {
      double c[4][2];
      RunCorners(r, 0, c);
      for (const auto& p : c)
        EXPECT_TRUE(p[0] >= -1 && p[0] <= kWidth + 1 && p[1] >= -1 && p[1] <= kHeight + 1)
            << "run \"" << std::string(r.text.begin(), r.text.end()) << "\" reaches (" << p[0] << ", " << p[1]
            << "), beyond the frame";
    }
    for (size_t i = 0; i < runs.size(); ++i)
      for (size_t j = i + 1; j < runs.size(); ++j) {
        if (label[i] == label[j]) continue;
        EXPECT_FALSE(RunsOverlap(runs[i], runs[j]))
            << std::string(runs[i].text.begin(), runs[i].text.end()) << " over "
            << std::string(runs[j].text.begin(), runs[j].text.end());
      }
  }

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
    // The text above the bar is letters, not boxes: the columns with dark
    // pixels come in at least one run for each letter, and the dark pixels
    // fill only part of each run's box (a letter has its counters and
    // gaps; a glyph drawn without its texture fills the whole cell).
    const int textBottom = y - int(4 * CScaleBar::kBarHeight) * d + 1, textTop = textBottom - 14;
    int runs = 0, darkText = 0, runBoxes = 0;
    int runStart = -1, runTop = 0, runBottom = 0;
    for (int x = x0; x <= x0 + bar; ++x) {
      int top = textBottom + 1, bottom = textTop - 1;
      for (int ty = textTop; ty <= textBottom && x < x0 + bar; ++ty)
        if (Near(Pixel(x, ty), 0x303030, 48)) {
          ++darkText;
          top = std::min(top, ty);
          bottom = std::max(bottom, ty);
        }
      if (top <= bottom) {
        if (runStart < 0) {
          runStart = x;
          runTop = top;
          runBottom = bottom;
        }
        runTop = std::min(runTop, top);
        runBottom = std::max(runBottom, bottom);
      } else if (runStart >= 0) {
        ++runs;
        runBoxes += (x - runStart) * (runBottom - runTop + 1);
        runStart = -1;
      }
    }
    int letters = 0;
    for (const char* c = text.GetString(); *c; ++c) letters += *c != ' ';
    EXPECT_GE(runs, letters) << text.GetString();
    EXPECT_GT(darkText, 20);
    EXPECT_LT(darkText, runBoxes * 6 / 10) << "the letters fill their boxes";
    std::printf("scale text \"%s\": %d dark column runs, %d dark pixels in run boxes of %d\n", text.GetString(), runs,
                darkText, runBoxes);
  }

  // A pan: the frame changes, and the streets are where the camera now puts them.
  const std::vector<uint8_t> before = pixels;
  LookAt(cx + 150, cy + 75, kMinorStreetsAltitude);
  ASSERT_TRUE(Frame());
  size_t changed = 0;
  for (size_t i = 0; i < pixels.size(); i += 4) changed += std::memcmp(&pixels[i], &before[i], 3) != 0;
  EXPECT_GT(changed, pixels.size() / 4 / 10);
  const std::vector<vec2i> moved = StreetOnScreen(u"Avinguda de Tarragona");
  ASSERT_GT(moved.size(), 20u);
  // The street's own number shields stand on it (their places are masked):
  // of all its points, those left in another colour than a road's stay few.
  size_t other = 0;
  for (const vec2i& p : moved)
    other += scene().GetLabelMgr()->GetMask().TestRect(recti(p.x & ~1, p.y & ~1, (p.x & ~1) + 2, (p.y & ~1) + 2)) == 0 && !IsRoadColour(Pixel(p.x, p.y));
  EXPECT_LT(other * 10, moved.size() * 3);
}

// The town's points of interest are drawn with the icons of their
// categories from the resources' icon database, each icon standing over its
// point (the atlas may keep 4 bits per channel, hence the tolerance); the
// second frame comes after the icons' fade-in.
TEST_F(EngineFrameTest, PointsOfInterestAreDrawnWithTheirCategoriesIconsAtTheirPlaces) {
  ASSERT_TRUE(StartOverAndorra());
  LookAt(kCentreX, kCentreY, kStreetAltitude);
  ASSERT_TRUE(Frame() && Frame());
  testing_graphics::DumpFramebuffer(*gl, "andorra_poi_icons.png");
  struct TShown {
    uint32 icon;
    vec2i at;
  };
  std::vector<TShown> shown;
  for (TLabelItemBase* l : scene().GetLabelMgr()->GetLabels()) {
    TLabelNode* n = l ? l->AsNode() : nullptr;
    vec2i s;
    if (!n || !n->m_pNode || l->m_nShown == 0 || (l->m_nLayer != kLayerLOGO && l->m_nLayer != kLayerIMLO)) continue;
    if (controller().GetCamera().TransformToScreen(n->m_pNode->GetPosition(), s) && s.x >= 10 && s.y >= 10 &&
        s.x < kWidth - 10 && s.y < kHeight - 10)
      shown.push_back({n->m_nIconId, s});
  }
  std::set<uint32> icons;
  for (const TShown& a : shown) {
    bool alone = true;
    for (const TShown& b : shown)
      alone = alone && (&a == &b || std::hypot(a.at.x - b.at.x, a.at.y - b.at.y) >= 40);
    if (!alone) continue;
    const uint32 rgba = wayline_test::GeneratedIcons::PixelOf(a.icon) & 0xFFFFFF;
    for (int dy = -3; dy <= 3; dy += 3)
      for (int dx = -3; dx <= 3; dx += 3)
        EXPECT_TRUE(Near(Pixel(a.at.x + dx, a.at.y + dy), rgba, 16))
            << "icon " << a.icon << " at " << a.at.x + dx << "," << a.at.y + dy << ": " << std::hex
            << Pixel(a.at.x + dx, a.at.y + dy) << " for " << rgba;
    icons.insert(a.icon);
  }
  EXPECT_GE(icons.size(), 2u) << "shops and restaurants of the town, apart from the others";
}

// The town's points of interest show their names from the map beside their
// icons: the label's text is the extract's name (shortened at a bracket or
// comma), drawn in a box beside the icon that holds the name's glyphs in
// the colour of the point's category.
TEST_F(EngineFrameTest, PointsOfInterestShowTheirNamesBesideTheirIcons) {
  ASSERT_TRUE(StartOverAndorra());
  const CRenderStyleMgr* styles = scene().GetRenderStyleMgr();
  ASSERT_NE(nullptr, styles);
  LookAt(kCentreX, kCentreY, kStreetAltitude);
  ASSERT_TRUE(Frame() && Frame());
  testing_graphics::DumpFramebuffer(*gl, "andorra_poi_names.png");
  int named = 0;
  for (TLabelItemBase* l : scene().GetLabelMgr()->GetLabels()) {
    TLabelNode* n = l ? l->AsNode() : nullptr;
    vec2i s;
    if (!n || !n->m_pNode || l->m_nShown == 0 || (l->m_nLayer != kLayerLOGO && l->m_nLayer != kLayerIMLO)) continue;
    if (!controller().GetCamera().TransformToScreen(n->m_pNode->GetPosition(), s)) continue;
    const osmroads::Place* place = nullptr;
    for (const osmroads::Place& p : AndorraNetwork().places)
      if (p.key != "place" && p.point.first == n->m_pNode->GetPosition().x && p.point.second == n->m_pNode->GetPosition().y)
        place = &p;
    if (!place || place->name.empty() || !n->m_pText) continue;
    const std::u16string text(n->m_pText), full = osmmap::Utf16(place->name);
    EXPECT_EQ(0u, full.find(text)) << place->name;
    const recti box(int32(n->m_rcText[0]), int32(n->m_rcText[1]), int32(n->m_rcText[2]), int32(n->m_rcText[3]));
    ASSERT_GT(box.right - box.left, 4) << place->name;
    EXPECT_LT(std::hypot((box.left + box.right) / 2.0 - s.x, (box.top + box.bottom) / 2.0 - s.y), 80.0)
        << "beside its icon: " << place->name;
    // the letters in the render style's text colour of the point's category
    const uint32 ink = styles->GetTextStyleColor(n->m_pNode->category, 0) & 0xFFFFFF;
    ASSERT_NE(0u, ink) << "a category's own colour, not black";
    int inked = 0;
    for (int y = std::max(0, box.top); y < std::min(kHeight, box.bottom); ++y)
      for (int x = std::max(0, box.left); x < std::min(kWidth, box.right); ++x) inked += Near(Pixel(x, y), ink, 24);
    EXPECT_GT(inked, 5) << "the name's letters in " << std::hex << ink << ": " << place->name;
    ++named;
  }
  EXPECT_GE(named, 1) << "a point of interest of the town shows its name";
}

// The layers and the render styles measure in the screen's pixels: the POI
// sizes of the layers and the icon limits of the styles follow the
// renderer's density, the icons' sizes grow with the camera's pixel factors
// of the view, and the town's icons are still drawn at that density.
TEST_F(EngineFrameTest, PointIconSizesFollowTheScreensDensityAndTheViewsPixelFactors) {
  ASSERT_TRUE(StartOverAndorra());
  LookAt(kCentreX, kCentreY, kStreetAltitude);
  ASSERT_TRUE(Frame() && Frame());
  const float ppmm = engine->GetRenderer()->GetPixelsPerMm();
  ASSERT_GT(ppmm, 2.0f) << "a screen of more than one pixel per millimetre";
  CLayerMgr* layers = scene().GetLayerMgr();
  const CRenderStyleMgr* styles = scene().GetRenderStyleMgr();
  ASSERT_TRUE(layers && styles);
  float mm = 0;
  ASSERT_TRUE(layers->GetLayerFloatProperty(mm, CLayerMgr::ePois, 0, CLayer::eFloat0));
  EXPECT_NEAR(mm * ppmm, layers->GetPoiSize(0), 1e-3f);
  // the largest icon is 3 mm on the screen; a small one takes the view's
  // pixel factor (flat view: the same at every row)
  EXPECT_NEAR(3.0f * ppmm, styles->GetPerspectiveSize(kHeight / 2.0f, 1000, 0), 1e-3f);
  const float factor = controller().GetPixelFactorNear();
  ASSERT_GT(factor, 0.0f);
  EXPECT_NEAR(2.0f * factor, styles->GetPerspectiveSize(kHeight / 2.0f, 2, 10000), 1e-3f);
  // the shown icons of the town stand out in their own colour over a
  // square of at least 2 mm
  int drawn = 0;
  const int half = int(ppmm) - 1;
  for (TLabelItemBase* l : scene().GetLabelMgr()->GetLabels()) {
    TLabelNode* n = l ? l->AsNode() : nullptr;
    vec2i at;
    if (!n || !n->m_pNode || l->m_nShown == 0 || (l->m_nLayer != kLayerLOGO && l->m_nLayer != kLayerIMLO)) continue;
    if (!controller().GetCamera().TransformToScreen(n->m_pNode->GetPosition(), at) || at.x < 20 || at.y < 20 ||
        at.x >= kWidth - 20 || at.y >= kHeight - 20)
      continue;
    const uint32 rgba = wayline_test::GeneratedIcons::PixelOf(n->m_nIconId) & 0xFFFFFF;
    bool all = true;
    for (int dy : {-half, 0, half})
      for (int dx : {-half, 0, half}) all = all && Near(Pixel(at.x + dx, at.y + dy), rgba, 16);
    drawn += all;
  }
  EXPECT_GE(drawn, 2) << "icons of at least 2 mm at " << ppmm << " pixels per mm";
}

// A layer's name that is not one of the fixed English texts is the text of
// its string id in the scene's strings (the language loaded at start), for
// the layers of the map service being drawn.
TEST_F(EngineFrameTest, LayerNamesComeFromTheScenesStrings) {
  ASSERT_TRUE(MakeEngine());
  WriteAndorra();
  TestView& v = AttachView(kAndorra, true, kWidth, kHeight, true);
  // the view becomes the engine's current map service, as when it starts
  // rendering
  SetCurrentEngineMapService(server, &v.service);
  ASSERT_EQ(&v.service, CStaticData::GetMapService());
  int named = 0, fixed = 0;
  for (uint32 g = 0; g < CLayerMgr::eGroupCount; ++g)
    for (uint32 i = 0; i < kLayersInGroup[g]; ++i) {
      CLayer& layer = v.layers.Current(g, i);
      tq7Api::IString& name = layer.GetName();
      const std::u16string got(name.GetBuffer(), size_t(name.GetLength()));
      const uint32 id = layer.m_nameId;
      if ((id >= 73 && id <= 88) || id == 124 || id == 154 || id == 155 || id == 182) {
        if (id == 86) {
          EXPECT_EQ(u"Lane suggestions", got) << "a fixed text in every language";
        }
        fixed += id == 86;
        continue;
      }
      const wchar* text = layer.m_nameId == uint32(-1) ? nullptr : scene().GetUIString(layer.m_nameId);
      if (!text || !text[0]) continue;
      EXPECT_EQ(std::u16string(text), got) << "layer " << g << "/" << i;
      ++named;
    }
  EXPECT_EQ(1, fixed);
  EXPECT_GE(named, 10) << "layer names in the loaded language";
}

// A change of a layer's colour or zoom limit, or an editor's changes to the
// colour scheme, asks the engine for a new frame of the map service being
// drawn; once that frame is drawn, nothing else asks for one.
TEST_F(EngineFrameTest, LayerChangesRedrawTheView) {
  ASSERT_TRUE(MakeEngine());
  WriteAndorra();
  TestView& v = AttachView(kAndorra, true, kWidth, kHeight, true);
  SetCurrentEngineMapService(server, &v.service);
  LookAt(kCentreX, kCentreY, kStreetAltitude);
  Frame();
  CMapService* shown = engine->GetJSRServer()->GetCurrentMapService();
  ASSERT_EQ(&v.service, shown);
  auto settle = [&] {
    for (int i = 0; i < 200 && engine->GetLabelRefreshDeadline() != -1; ++i) Tick(50);
    Ticks(20);
    const int before = shown->framesDrawn;
    Ticks(20);
    return before == shown->framesDrawn;
  };
  const struct {
    const char* change;
    std::function<void()> make;
  } kChanges[] = {
      {"a road colour", [&] { v.layers.SetLayerColor(CLayerMgr::eRoads, 0, false, 0xFF0000FFu, CLayer::eColor0); }},
      {"a zoom limit", [&] { EXPECT_EQ(0, v.layers.SetZoomLimit(CLayerMgr::eRoads, 0, 60)); }},
      {"the scheme's edits", [&] { v.layers.GetColorScheme().ApplyChanges(); }},
  };
  for (const auto& c : kChanges) {
    ASSERT_TRUE(settle()) << "frames stop before " << c.change;
    const int before = shown->framesDrawn;
    c.make();
    Ticks(4);
    EXPECT_GT(shown->framesDrawn, before) << c.change;
  }
}

// While a held zoom runs the layers follow their zooming limits, and once it
// ends their still limits again: roads that are never shown while zooming
// go and come back with the zoom.
TEST_F(EngineFrameTest, AHeldZoomShowsTheLayersOfTheirZoomingLimits) {
  ASSERT_TRUE(StartOverAndorra());
  LookAt(kCentreX, kCentreY, kStreetAltitude);
  ASSERT_TRUE(Frame());
  CLayerMgr* layers = scene().GetLayerMgr();
  ASSERT_NE(nullptr, layers);
  int items = 0;
  for (int32 item = 0; item < 64; ++item) items += layers->SetZoomingZoomLimit(CLayerMgr::eRoads, item, -1) == 0;
  ASSERT_GT(items, 0);
  auto shownRoads = [&] {
    int n = 0;
    for (uint32 i = 0; i < kLayersInGroup[CLayerMgr::eRoads]; ++i) n += layers->Current(CLayerMgr::eRoads, i).m_bVisible;
    return n;
  };
  ASSERT_GT(shownRoads(), 0) << "the still view shows the town's roads";
  scene().StartZoomAction(1);
  Frame();
  EXPECT_EQ(0, shownRoads()) << "no road while the zoom is held";
  scene().StopZoomAction();
  Frame();
  EXPECT_GT(shownRoads(), 0) << "the roads come back when the zoom ends";
}

// The legend icons of the drawn view's layers paint with the renderer's
// fonts: a letters icon puts its letters over its box (pixels inside the
// frame that are neither the box's colour nor the frame's).
TEST_F(EngineFrameTest, LegendLettersArePaintedWithTheRenderersFonts) {
  ASSERT_TRUE(StartOverAndorra());
  SetCurrentEngineMapService(server, engine->GetJSRServer()->GetCurrentMapService());
  LookAt(kCentreX, kCentreY, kStreetAltitude);
  ASSERT_TRUE(Frame());
  CLayerMgr* layers = scene().GetLayerMgr();
  ASSERT_NE(nullptr, layers);
  int painted = 0;
  for (uint32 n = 0; n < CLayerMgr::eLayerCount; ++n) {
    CLayer& layer = layers->Layers()[n];
    CLayerIconLetters* letters = dynamic_cast<CLayerIconLetters*>(layer.m_pIcon);
    if (!letters || letters->m_bLettersOnly) continue;
    CMemoryBitmap bitmap(40, 24);
    ASSERT_EQ(0, layer.GetIcon(true)->Draw(bitmap)) << layer.m_code;
    const uint32 box = bitmap.Pixel(1, 1);
    int inked = 0;
    for (int32 y = 1; y < 23; ++y)
      for (int32 x = 1; x < 39; ++x) inked += bitmap.Pixel(x, y) != box && bitmap.Pixel(x, y) != 0;
    EXPECT_GT(inked, 10) << "the letters of " << layer.m_code;
    ++painted;
  }
  EXPECT_GT(painted, 0);
}

// The street names fade in when the view reaches them: the fades keep the
// engine drawing (no other part asks for a frame) until they are over, and
// then the frames stop.
TEST_F(EngineFrameTest, FadingStreetNamesKeepFramesComingUntilTheirFadeEnds) {
  ASSERT_TRUE(StartOverAndorra());
  LookAt(kCentreX, kCentreY, kStreetAltitude);
  ASSERT_TRUE(Frame()) << "the visible tiles never loaded";
  CMapService* shown = engine->GetJSRServer()->GetCurrentMapService();
  auto settle = [&] {
    for (int i = 0; i < 200 && engine->GetLabelRefreshDeadline() != -1; ++i) Tick(50);
    ASSERT_EQ(-1, engine->GetLabelRefreshDeadline());
    const int before = shown->framesDrawn;
    Ticks(40);
    ASSERT_EQ(before, shown->framesDrawn) << "nothing else asks for frames";
  };
  ASSERT_NO_FATAL_FAILURE(settle());

  // a pan brings other streets and their names into the view
  LookAt(kCentreX + 400, kCentreY + 300, kStreetAltitude);
  ASSERT_TRUE(Frame());
  int64 deadline = engine->GetLabelRefreshDeadline();
  for (int i = 0; i < 20 && deadline == -1; ++i) {
    Tick();
    deadline = engine->GetLabelRefreshDeadline();
  }
  ASSERT_NE(-1, deadline) << "no name started a fade";
  EXPECT_LE(deadline, CEngine::NowMs() + TFadeItem::kFadeInMs);
  const int before = shown->framesDrawn;
  int ticks = 0;
  while (engine->GetLabelRefreshDeadline() != -1 && ticks < 1000) {
    Tick();
    ++ticks;
  }
  EXPECT_GT(ticks, 0);
  EXPECT_GE(CEngine::NowMs(), deadline);
  EXPECT_GE(shown->framesDrawn - before, ticks / 2) << "frames keep coming while the names fade";
  ASSERT_NO_FATAL_FAILURE(settle());
}

// The shown view's scene mode: while it is not 0 the street names are not
// written along the streets (the other labels stay); back at 0 they are.
TEST_F(EngineFrameTest, TheViewsSceneModeKeepsTheStreetNamesOff) {
  ASSERT_TRUE(StartOverAndorra());
  LookAt(kCentreX, kCentreY, kStreetAltitude);
  ASSERT_TRUE(Frame()) << "the visible tiles never loaded";
  CMapService* shown = engine->GetJSRServer()->GetCurrentMapService();
  ASSERT_NE(nullptr, shown);
  const std::vector<uint8_t> nearRoad = NearStreets(24);
  // the glyph pixels (in no colour of the map) along the streets
  auto glyphsOnStreets = [&] {
    int n = 0;
    for (int y = 1; y < kHeight - 1; ++y)
      for (int x = 1; x < kWidth - 1; ++x) n += nearRoad[size_t(y) * kWidth + x] && !IsMapColour(Pixel(x, y));
    return n;
  };
  const int named = glyphsOnStreets();
  EXPECT_GT(named, 300) << "the street names are drawn";
  EXPECT_FALSE(Runs().empty());

  shown->SetSceneMode(1);
  ASSERT_TRUE(Frame());
  testing_graphics::DumpFramebuffer(*gl, "andorra_scene_mode_1.png");
  EXPECT_TRUE(Runs().empty()) << "no name is written along a street";
  // (the icons, road numbers and point names stay)
  const int unnamed = glyphsOnStreets();
  EXPECT_LT(unnamed, named * 2 / 3);

  shown->SetSceneMode(0);
  ASSERT_TRUE(Frame());
  EXPECT_FALSE(Runs().empty());
  EXPECT_GT(glyphsOnStreets(), unnamed + (named - unnamed) * 3 / 4) << "the names are back";
}

// Area, road-number and motorway labels are written in the render style's
// font of their layer's style index, not in that of index 0.
TEST_F(EngineFrameTest, LabelLayersTakeTheFontOfTheirStyleIndex) {
  ASSERT_TRUE(StartOverAndorra());
  LookAt(kCentreX, kCentreY, kStreetAltitude);
  ASSERT_TRUE(Frame());
  CLabelMgr& labels = *scene().GetLabelMgr();
  const CRenderStyleMgr& styles = *scene().GetRenderStyleMgr();
  IEngineRenderer& r = *engine->GetRenderer();
  auto pixels = [&](float mm) { return int32(std::lround(double(mm) * labels.GetDpi() / 25.4)) + 2; };
  struct Case {
    int32 code;
    bool area;
    int32 style;
  } cases[] = {{58, false, 15}, {61, false, 18}, {4, true, 6}, {12, true, 2}, {25, true, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    auto font = [&](int32 index) {
      IEngineRenderer::TFont f;
      f.size = pixels(c.area ? styles.GetAreaTextSize(index) : styles.GetSymbolTextSize(index));
      f.face = c.area ? styles.GetAreaFontStyle(index) : styles.GetSymbolFontStyle(index);
      return f;
    };
    const IEngineRenderer::TFont own = font(c.style), first = font(0);
    r.SetFont(first);
    const int32 firstHeight = r.GetLineHeight();
    r.SetFont(own);
    const int32 ownHeight = r.GetLineHeight();
    ASSERT_NE(firstHeight, ownHeight) << "the style's index 0 and the layer's index give the same font";
    TLabelArea item;
    item.m_nLayer = c.code;
    r.SetFont(first);
    labels.SetLabelFont(item);
    EXPECT_EQ(ownHeight, r.GetLineHeight());
  }
}

// The label pass takes the view it draws in from the scene: the camera's
// altitude, light halos in view mode 1, the closer same-name distance of
// the navigation style.
TEST_F(EngineFrameTest, TheLabelPassCopiesTheViewItDrawsIn) {
  ASSERT_TRUE(StartOverAndorra());
  CLabelMgr& labels = *scene().GetLabelMgr();
  for (float altitude : {kStreetAltitude, kOverviewAltitude}) {
    SCOPED_TRACE(altitude);
    LookAt(kCentreX, kCentreY, altitude);
    ASSERT_TRUE(Frame());
    EXPECT_NEAR(altitude, labels.GetAltitude(), 1.0f);
    EXPECT_FLOAT_EQ(controller().GetAltitude(), labels.GetAltitude());
  }
  const int32 unit = labels.GetUnitX();
  ASSERT_GT(unit, 0);
  EXPECT_FALSE(labels.IsLightHalos());
  EXPECT_EQ(300 * unit, labels.GetNameIndex().NearRange());
  engine->GetJSRServer()->GetCurrentMapService()->viewMode = 1;
  ASSERT_NE(nullptr, scene().GetRenderStyleMgr());
  scene().GetRenderStyleMgr()->SetNavigationView(true);
  ASSERT_TRUE(Frame());
  EXPECT_TRUE(labels.IsLightHalos());
  EXPECT_EQ(75 * unit, labels.GetNameIndex().NearRange());
}

// World labels are sized in the units of the drawn view's pixels: the scale
// of the view's line labeller, a table up to 511 pixels, a product beyond.
TEST_F(EngineFrameTest, WorldLabelsAreSizedInTheUnitsOfTheViewsPixels) {
  ASSERT_TRUE(StartOverAndorra());
  CLabelMgr& labels = *scene().GetLabelMgr();
  std::vector<float> scales;
  for (float altitude : {kStreetAltitude, kOverviewAltitude}) {
    SCOPED_TRACE(altitude);
    LookAt(kCentreX, kCentreY, altitude);
    ASSERT_TRUE(Frame());
    ASSERT_NE(nullptr, labels.GetLineLabeller());
    const float upp = labels.GetLineLabeller()->GetUnitsPerPixel();
    ASSERT_GT(upp, 0);
    for (int32 p : {0, 1, 20, 511, 512, 900})
      EXPECT_NEAR(float(p) * upp, labels.PixelToWorld(p), 1e-4f * float(p) * upp) << p << " pixels";
    scales.push_back(upp);
  }
  EXPECT_LT(scales[0], scales[1]) << "a pixel covers more of the map from higher up";
}

// The valley's numbered roads carry their numbers on shields: the pass
// places a road number on its road and keeps it there.
TEST_F(EngineFrameTest, RoadNumbersAreShownOnTheirRoads) {
  ASSERT_TRUE(StartOverAndorra());
  LookAt(kCentreX, kCentreY, kOverviewAltitude);
  ASSERT_TRUE(Frame());
  ASSERT_TRUE(Frame());
  int numbers = 0, shown = 0;
  for (const TLabelItemBase* l : scene().GetLabelMgr()->GetLabels()) {
    const TLabelLink* n = l->m_nLayer >= kLayerRNRE && l->m_nLayer <= kLayerRNRC ? dynamic_cast<const TLabelLink*>(l) : nullptr;
    if (!n || !n->m_pLink) continue;
    ++numbers;
    if (!n->m_nShown) continue;
    ++shown;
    // the anchor lies on the road (a segment's midpoint, map units x 32)
    ASSERT_NE(TLabelItemBase::kNoAnchor, n->m_WorldPos.x);
    const vec2i* p = n->m_pLink->GetPoints();
    bool onRoad = false;
    for (int32 i = 0; i + 1 < n->m_pLink->GetNumPoints() && !onRoad; ++i)
      onRoad = std::abs((p[i].x + p[i + 1].x) * 16 - n->m_WorldPos.x) <= 32 &&
               std::abs((p[i].y + p[i + 1].y) * 16 - n->m_WorldPos.y) <= 32;
    EXPECT_TRUE(onRoad) << "layer " << n->m_nLayer;
  }
  std::printf("%d road numbers, %d shown\n", numbers, shown);
  ASSERT_GT(numbers, 0) << "the extract's roads carry numbers";
  EXPECT_GT(shown, 0);
}

// A tilted view cuts the road of a road number at the near edge of its
// ground footprint before a shield is sought on it: what lies behind that
// edge is under or behind the camera. The roads that run from behind the
// edge into the view keep their points in front of it and gain the
// crossing on the edge; no shown shield stands behind it. Seen from
// straight above a road is left whole.
TEST_F(EngineFrameTest, ATiltedViewCutsRoadNumberRoadsAtItsNearEdge) {
  ASSERT_TRUE(StartOverAndorra());
  ILabelPassHost* host = scene().GetLabelPassHost();
  ASSERT_NE(nullptr, host);
  // the road numbers, with their roads as the pass host gives them
  auto roadNumbers = [&] {
    std::vector<std::pair<const TLabelLink*, std::vector<vec2i>>> out;
    for (const TLabelItemBase* l : scene().GetLabelMgr()->GetLabels()) {
      const TLabelLink* n = l->m_nLayer >= kLayerRNRE && l->m_nLayer <= kLayerRNRC ? dynamic_cast<const TLabelLink*>(l) : nullptr;
      ILabelPassHost::TRoadShape shape;
      if (n && host->GetRoadShape(*n, shape)) out.emplace_back(n, std::vector<vec2i>(shape.points, shape.points + shape.count));
    }
    return out;
  };
  auto clip = [&](const std::vector<vec2i>& road) {
    std::vector<vec2i> pts(2 * road.size() - 1);
    std::copy(road.begin(), road.end(), pts.begin());
    pts.resize(size_t(std::max(0, host->ClipToView(pts.data(), int32(road.size())))));
    return pts;
  };

  LookAt(kCentreX, kCentreY, kStreetAltitude);
  ASSERT_TRUE(Frame());
  ASSERT_EQ(1, controller().GetCamera().GetMode()) << "straight down";
  for (const auto& r : roadNumbers()) EXPECT_EQ(r.second, clip(r.second));

  ASSERT_TRUE(controller().SetViewMode(true, false, false));
  controller().SetHeading(vec2i(kWidth / 2, kHeight / 2), 270.0f, 0);
  engine->GetJSRServer()->GetCurrentMapService()->SetTiltAngle(35.0);
  ASSERT_TRUE(Frame());
  ASSERT_TRUE(Frame());
  ASSERT_EQ(0, controller().GetCamera().GetMode());
  const CMapController::TViewFootprint& f = controller().GetFootprint();
  const vec2i a = f.nearEdge[0], b = f.nearEdge[1];
  const int32 front = tq7PGeometry2D::GetSide(a, b, f.pts[1]);
  ASSERT_NE(0, front);
  auto inFront = [&](const vec2i& p) { return tq7PGeometry2D::GetSide(a, b, p) != 3 - front; };
  // distance of a point from the edge's line, map units
  auto offLine = [&](const vec2i& p) {
    const double dx = double(b.x) - a.x, dy = double(b.y) - a.y;
    return std::fabs((double(p.x) - a.x) * dy - (double(p.y) - a.y) * dx) / std::hypot(dx, dy);
  };
  int crossing = 0, shown = 0;
  for (const auto& r : roadNumbers()) {
    const std::vector<vec2i>& road = r.second;
    std::vector<vec2i> kept;
    for (const vec2i& p : road)
      if (inFront(p)) kept.push_back(p);
    const std::vector<vec2i> cut = clip(road);
    if (kept.size() == road.size()) {
      EXPECT_EQ(road, cut) << "a road in front of the edge stays whole";
    } else if (!kept.empty()) {
      ++crossing;
      SCOPED_TRACE(crossing);
      // the road's points in front of the edge, in their order, and the
      // crossings on the edge between them
      std::vector<vec2i> own;
      for (const vec2i& p : cut) {
        ASSERT_TRUE(inFront(p)) << p.x << " " << p.y;
        if (std::find(road.begin(), road.end(), p) != road.end())
          own.push_back(p);
        else
          EXPECT_LE(offLine(p), 1.5) << "a crossing lies on the edge";
      }
      EXPECT_EQ(kept, own);
      EXPECT_GT(cut.size(), kept.size()) << "the cut adds its crossing";
    }
    const TLabelLink& n = *r.first;
    if (n.m_nShown && n.m_WorldPos.x != TLabelItemBase::kNoAnchor) {
      ++shown;
      EXPECT_TRUE(inFront(vec2i((n.m_WorldPos.x + 16) >> 5, (n.m_WorldPos.y + 16) >> 5))) << "a shield behind the edge";
    }
  }
  EXPECT_GT(crossing, 0) << "roads run from behind the edge into the view";
  EXPECT_GT(shown, 0);
}

// The settlement names take their text sizes from the view's render style
// (its city sizes in millimetres at the display's density), not the
// renderer's default size.
TEST_F(EngineFrameTest, SettlementNamesAreSetInTheRenderStylesCitySizes) {
  ASSERT_TRUE(StartOverAndorra());
  LookAt(kCentreX, kCentreY, kOverviewAltitude);
  ASSERT_TRUE(Frame());
  ASSERT_TRUE(Frame());
  const CRenderStyleMgr* styles = scene().GetRenderStyleMgr();
  ASSERT_NE(nullptr, styles);
  CLabelMgr& labels = *scene().GetLabelMgr();
  std::set<int32> citySizes;
  for (int32 k = 0; k < CRenderStyleMgr::eCitiesLayerAll; ++k)
    citySizes.insert(int32(std::lround(double(styles->GetCityTextSize(k)) * labels.GetDpi() / 25.4)) + 2);
  const int32 fallback = int32(engine->GetRenderer()->GetDensityFactor() * 11.0) + 2;
  ASSERT_EQ(0u, citySizes.count(fallback)) << "the style's sizes tell from the default";
  std::set<std::u16string> settlements;
  for (const TLabelItemBase* l : labels.GetLabels())
    if (l->m_nLayer >= kLayerURB9 && l->m_nLayer <= kLayerURB0 && l->m_pText) settlements.insert(l->m_pText);
  ASSERT_FALSE(settlements.empty());
  const RunKeepingRenderer& r = *static_cast<RunKeepingRenderer*>(engine->GetRenderer());
  int drawn = 0;
  for (size_t i = 0; i < r.texts.size(); ++i) {
    if (!settlements.count(r.texts[i].text)) continue;
    ++drawn;
    EXPECT_EQ(1u, citySizes.count(r.textFontSizes[i])) << r.textFontSizes[i];
  }
  EXPECT_GT(drawn, 0) << "settlement names are drawn";
}

// The settlements' markers take the render style's sizes: the marker of a
// size class is its factor times the style's text scale factor in density
// units across, 1.4 times that in the enlarged navigation style (large
// icons); read back from the frame by the marker icon's colour around the
// settlement's point.
TEST_F(EngineFrameTest, SettlementMarkersTakeTheRenderStylesScaleAndLargeIcons) {
  ASSERT_TRUE(StartOverAndorra());
  CRenderStyleMgr* styles = scene().GetRenderStyleMgr();
  ASSERT_NE(nullptr, styles);
  // the markers of the layers' size classes (style index 0 to 4) and their
  // factors; their colours lie a few steps apart in the icon atlas's four
  // bits a channel, so the marker is told by its layer
  const double factors[] = {5.0, 4.0, 4.0, 4.0, 4.0};
  const uint32 icons[] = {6033, 6028, 6032, 6030, 6027};
  for (const bool large : {false, true}) {
    SCOPED_TRACE(large ? "large icons" : "plain style");
    styles->SetNavigationView(large);
    LookAt(kCentreX, kCentreY, kOverviewAltitude);
    ASSERT_TRUE(Frame() && Frame());
    ASSERT_EQ(large, styles->IsNavigationView());
    testing_graphics::DumpFramebuffer(*gl, large ? "andorra_markers_large.png" : "andorra_markers.png");
    const double u = std::round(engine->GetRenderer()->GetSizeUnitY());
    const double scale = styles->GetSymbolScale();
    ASSERT_GT(scale, 0.0);
    int measured = 0;
    for (TLabelItemBase* l : scene().GetLabelMgr()->GetLabels()) {
      TLabelNode* n = l ? l->AsNode() : nullptr;
      vec2i s;
      if (!n || !n->m_pNode || l->m_nShown == 0 || l->m_nLayer < kLayerURB9 || l->m_nLayer > kLayerURB0) continue;
      if (!controller().GetCamera().TransformToScreen(n->m_pNode->GetPosition(), s) || s.x < 40 || s.y < 40 ||
          s.x >= kWidth - 40 || s.y >= kHeight - 40)
        continue;
      const int32 style = TQ7LabelLayer(l->m_nLayer).m_nStyle;
      ASSERT_TRUE(style >= 0 && style < 5) << style;
      const uint32 colour = wayline_test::GeneratedIcons::PixelOf(icons[style]) & 0xFFFFFF;
      if (!Near(Pixel(s.x, s.y), colour, 16)) continue;  // another label over it
      auto run = [&](int dx, int dy) {
        int k = 0;
        while (k < 40 && Near(Pixel(s.x + dx * (k + 1), s.y + dy * (k + 1)), colour, 16)) ++k;
        return k;
      };
      const double across = 1 + run(-1, 0) + run(1, 0), down = 1 + run(0, -1) + run(0, 1);
      const double expected = 2 * std::round(u * factors[style] * scale * (large ? 1.4 : 1.0) + 1e-9);
      EXPECT_NEAR(expected, across, 2.5) << l->m_nLayer << " at " << s.x << "," << s.y;
      EXPECT_NEAR(expected, down, 2.5) << l->m_nLayer << " at " << s.x << "," << s.y;
      ++measured;
    }
    EXPECT_GE(measured, 1) << "a settlement's marker is drawn";
  }
}

// The settlements' names follow the render style's level: shown below
// level 104, none closer in while browsing.
TEST_F(EngineFrameTest, SettlementNamesFollowTheRenderStylesLevel) {
  ASSERT_TRUE(StartOverAndorra());
  CRenderStyleMgr* styles = scene().GetRenderStyleMgr();
  ASSERT_NE(nullptr, styles);
  struct Case {
    float altitude;
    bool town;
  } cases[] = {{kOverviewAltitude, true}, {600.f, false}, {kOverviewAltitude, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.altitude);
    LookAt(kCentreX, kCentreY, c.altitude);
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Frame());
    ASSERT_FALSE(styles->IsNavigationView());
    const int32 level = styles->GetLevelStep();
    EXPECT_EQ(c.town, level < 104) << level;
    bool town = false;
    for (const TLabelItemBase* l : scene().GetLabelMgr()->GetLabels())
      town |= l->m_nLayer >= kLayerURB9 && l->m_nLayer <= kLayerURB0 && l->m_pText &&
              std::u16string(l->m_pText) == u"Andorra la Vella";
    EXPECT_EQ(c.town, town) << "level " << level;
  }
}

// The map's named areas carry the label layer of their area type, so the
// pass writes their names inside them: the town's park at street level.
TEST_F(EngineFrameTest, NamedAreasOfTheMapShowTheirNames) {
  osmmap::Options named;
  named.areaNames = true;
  map.reset(new osmmap::OsmMap(AndorraNetwork(), named));
  ASSERT_TRUE(StartOverAndorra());
  LookAt(kCentreX, kCentreY, kStreetAltitude);
  ASSERT_TRUE(Frame());
  ASSERT_TRUE(Frame());
  const TLabelArea* park = nullptr;
  for (const TLabelItemBase* l : scene().GetLabelMgr()->GetLabels()) {
    const TLabelArea* a = dynamic_cast<const TLabelArea*>(l);
    if (a && a->m_pArea && a->m_pText && std::u16string(a->m_pText) == u"Parc Central") park = a;
  }
  ASSERT_NE(nullptr, park) << "the park's name collected";
  EXPECT_EQ(TQ7AreaLabelLayer(park->m_nSubType), park->m_nLayer);
  EXPECT_NE(0, park->m_nShown) << "placed";
  // its text drawn inside the park's outline on the screen, in glyphs, a
  // word a line
  std::vector<vec2i> outline;
  for (uint16 i = 0; i < park->m_pArea->m_numPoints; ++i) {
    vec2i s;
    ASSERT_TRUE(controller().GetCamera().TransformToScreen(park->m_pArea->m_pPoints[i], s));
    outline.push_back(s);
  }
  outline.push_back(outline.front());
  int drawn = 0;
  for (const RunKeepingRenderer::TRun& t : PointTexts()) {
    if (t.text != u"Parc" && t.text != u"Central") continue;
    ++drawn;
    EXPECT_TRUE(tq7PGeometry2D::IsPointInPolygon(outline.data(), int32(outline.size()), vec2i(int32(t.x), int32(t.y))))
        << t.x << "," << t.y;
    int glyphs = 0, pixels = 0;
    for (int y = std::max(0, int(t.y - t.height / 2)); y < std::min(kHeight, int(t.y + t.height / 2)); ++y)
      for (int x = std::max(0, int(t.x - t.width / 2)); x < std::min(kWidth, int(t.x + t.width / 2)); ++x) {
        ++pixels;
        glyphs += !IsMapColour(Pixel(x, y));
      }
    EXPECT_GT(glyphs, pixels / 20) << "the letters in the name's place";
    // in the label text colour of its layer's style, with the halo its
    // style switches on (none without the switch)
    const CLayerMgr& layers = *scene().GetLayerMgr();
    const uint32 style = uint32(TQ7LabelLayer(park->m_nLayer).m_nStyle);
    uint32 colour = 0;
    ASSERT_TRUE(layers.GetLayerColor(CLayerMgr::ELayerGroup(3), style, false, colour, CLayer::eColor2));
    EXPECT_EQ(colour & 0xFFFFFF, t.colour & 0xFFFFFF) << std::hex << t.colour;
    int32 haloOn = 0;
    layers.GetLayerIntegerProperty(haloOn, CLayerMgr::ELayerGroup(3), style, CLayer::eInteger1);
    EXPECT_EQ(haloOn != 0, t.outlineWidth > 0);
  }
  EXPECT_EQ(2, drawn) << "on two lines";
}

// The map's area names lie in tiles above its detailed level, where the
// render styles name only some kinds of area: over the town's largest named
// shopping or industrial area its name is left out while the kinds named at
// every level keep theirs.
TEST_F(EngineFrameTest, TilesAboveTheDetailedLevelNameOnlyTheKindsNamedAtEveryLevel) {
  osmmap::Options named;
  named.areaNames = true;
  map.reset(new osmmap::OsmMap(AndorraNetwork(), named));
  const osmroads::Feature* shops = nullptr;
  for (const osmroads::Feature& f : AndorraNetwork().features)
    if (f.type == 4 && !f.name.empty() && f.points.size() >= 3 && (!shops || f.points.size() > shops->points.size()))
      shops = &f;
  ASSERT_NE(nullptr, shops) << "a named commercial or industrial area in the extract";
  int64_t sx = 0, sy = 0;
  for (const auto& p : shops->points) {
    sx += p.first;
    sy += p.second;
  }
  const int32 n = int32(shops->points.size());
  ASSERT_TRUE(StartOverAndorra());
  const std::set<int32> everywhere = {1, 2, 5, 6, 9, 10, 12};
  for (const vec2i& at : {vec2i(int32(sx / n), int32(sy / n)), vec2i(kCentreX, kCentreY)}) {
    SCOPED_TRACE(testing::Message() << at.x << "," << at.y);
    LookAt(at.x, at.y, kStreetAltitude);
    ASSERT_TRUE(Frame());
    ASSERT_TRUE(Frame());
    size_t areas = 0;
    for (const TLabelItemBase* l : scene().GetLabelMgr()->GetLabels()) {
      const TLabelArea* a = dynamic_cast<const TLabelArea*>(l);
      if (!a || !a->m_pArea) continue;
      ++areas;
      const std::u16string text = a->m_pText ? std::u16string(a->m_pText) : std::u16string();
      EXPECT_EQ(1u, everywhere.count(a->m_nSubType)) << "kind " << a->m_nSubType;
      EXPECT_EQ(std::u16string::npos, text.find(osmmap::Utf16(shops->name)));
    }
    if (at.x == kCentreX) {
      EXPECT_GT(areas, 0u) << "the town's park keeps its name";
    }
  }
}

// A view tilted far enough to see past the ground's far edge shows the
// sky above it: the day panorama of the resource folder, the band fading
// the map's far edge into it; looking straight down shows none.
TEST_F(EngineFrameTest, ATiltedViewShowsTheSkyOverTheFarEdge) {
  // the day panorama: one colour
  const uint32 sky = 0x9040C8;  // 0xBBGGRR
  tq7POffscreen panorama;
  ASSERT_TRUE(panorama.Create(CHorizonData::kSkyWidth, CHorizonData::kSkyHeight, 32, tq7POffscreen::clrTypeRGB, 4));
  for (int32 y = 0; y < CHorizonData::kSkyHeight; ++y)
    for (int32 x = 0; x < CHorizonData::kSkyWidth; ++x) {
      uint8* p = panorama.GetBits() + size_t(y) * size_t(panorama.GetLineSize()) + 4 * x;
      p[0] = uint8(sky & 0xFF), p[1] = uint8(sky >> 8 & 0xFF), p[2] = uint8(sky >> 16), p[3] = 255;
    }
  std::vector<uint8> png(1 << 20);
  uint32 size = uint32(png.size());
  ASSERT_TRUE(tq7SavePNGToMemory(png.data(), size, panorama));
  for (const std::string& root : {phone, card})
    wayline_test::WriteFile(root + "Data/Res/horz_d.stx", std::vector<uint8_t>(png.begin(), png.begin() + size));
  // the GL renderer's own screen overlays, which draw the sky
  manager.SetScreenOverlays(nullptr);
  ASSERT_TRUE(StartOverAndorra());
  CMapService* s = engine->GetJSRServer()->GetCurrentMapService();
  ASSERT_NE(nullptr, s);
  const CHorizonData& horizon = scene().GetHorizon();
  LookAt(kCentreX, kCentreY, kStreetAltitude);
  ASSERT_TRUE(Frame());
  EXPECT_FALSE(horizon.IsActive()) << "straight down";
  int skyTop = 0;
  for (int x = 0; x < kWidth; x += 10) skyTop += Near(Pixel(x, 5), sky, 12);
  EXPECT_EQ(0, skyTop);

  ASSERT_TRUE(controller().SetViewMode(true, false, false));
  s->SetTiltAngle(15.0);
  ASSERT_TRUE(Frame());
  testing_graphics::DumpFramebuffer(*gl, "andorra_tilted_sky.png");
  ASSERT_TRUE(horizon.IsActive());
  EXPECT_TRUE(horizon.IsBandVisible());
  skyTop = 0;
  for (int x = 0; x < kWidth; x += 10) skyTop += Near(Pixel(x, 5), sky, 12);
  EXPECT_EQ(kWidth / 10, skyTop) << "the sky along the top";
  // a strip above the far edge of the ground, not more
  int rows = 0;
  while (rows < kHeight && Near(Pixel(kWidth / 2, rows), sky, 12)) ++rows;
  EXPECT_GT(rows, 2);
  EXPECT_LT(rows, kHeight / 4);
  // the map below it
  int ground = 0;
  for (int x = 0; x < kWidth; x += 10) ground += Near(Pixel(x, kHeight - 5), sky, 12);
  EXPECT_EQ(0, ground);
}

// A tilted view draws the far ground with coarser tiles: beyond its first
// level horizon line the tiles one level above the detailed ones, with the
// main roads of the valley; a flat view takes the detailed tiles all over.
TEST_F(EngineFrameTest, ATiltedViewTakesCoarserTilesBeyondItsLevelLines) {
  ASSERT_TRUE(StartOverAndorra());
  CMapService* s = engine->GetJSRServer()->GetCurrentMapService();
  ASSERT_NE(nullptr, s);
  // the tiles taken as themselves, not under their children, above the detailed level
  auto coarser = [&] {
    std::vector<const CQTreeNode*> out;
    for (const CQTreeNode* n : scene().GetCurrentMap()->GetVisibleTiles())
      if (n->GetLevel() < osmmap::OsmMap::kLevels && !(n->GetStatus() & (kTS_WithChildren | kTS_InPlaceOfChildren)))
        out.push_back(n);
    return out;
  };
  LookAt(kCentreX, kCentreY, kStreetAltitude);
  ASSERT_TRUE(Frame());
  EXPECT_TRUE(coarser().empty()) << "straight down";
  EXPECT_EQ(0u, controller().GetLevelHorizonCount());

  ASSERT_TRUE(controller().SetViewMode(true, false, false));
  s->SetTiltAngle(15.0);
  ASSERT_TRUE(Frame());
  testing_graphics::DumpFramebuffer(*gl, "andorra_tilted_levels.png");
  ASSERT_GE(controller().GetLevelHorizonCount(), 1u);
  const std::vector<const CQTreeNode*> far = coarser();
  ASSERT_FALSE(far.empty());
  uint32 mainRoads = 0;
  for (const CQTreeNode* n : far) {
    const int32 d = int32(osmmap::OsmMap::kLevels) - int32(n->GetLevel());
    SCOPED_TRACE(n->GetTileId());
    EXPECT_LE(d, 3);
    EXPECT_LE(uint32(d), controller().GetLevelHorizonCount());
    EXPECT_TRUE(controller().IsRectBeyondHorizon(d, n->GetRect(), 0, false));
    if (n->GetLevel() == osmmap::OsmMap::kLevels - 1 && n->GetRoads())
      for (uint32 cls = 0; cls <= 4; ++cls) mainRoads += n->GetRoads()->GetLinkCount(cls);
  }
  EXPECT_GT(mainRoads, 0u) << "the far tiles bring the main roads";
  // the detailed tiles still cover the near ground
  uint32 detailed = 0;
  for (const CQTreeNode* n : scene().GetCurrentMap()->GetVisibleTiles())
    detailed += n->GetLevel() == osmmap::OsmMap::kLevels;
  EXPECT_GT(detailed, 0u);
}

// A lower display level: the valley's roads around the town, most of the
// frame the land.
TEST_F(EngineFrameTest, OverviewFrameShowsTheValleysRoads) {
  ASSERT_TRUE(StartOverAndorra());
  // The valley has no trunk road: its main roads (primary to tertiary) are
  // hidden above about 4883 m, and at lower altitudes the view takes the
  // tiles below the upper-level streets' ones. Their layers' still zoom
  // limit raised to the trunk roads' level (about 29 km) shows those the
  // render style keeps at this level.
  CLayerMgr& layers = *scene().GetLayerMgr();
  LookAt(kCentreX, kCentreY, kOverviewAltitude);
  ASSERT_TRUE(Frame());
  for (uint32 road = 2; road <= 4; ++road) EXPECT_FALSE(layers.IsVisible(CLayerMgr::eRoads, road)) << road;
  for (int32 item = 2; item <= 4; ++item)
    ASSERT_EQ(0, layers.SetZoomLimit(CLayerMgr::eRoads, item, layers.GetZoomLimit(CLayerMgr::eRoads, 1)));
  for (uint32 road = 2; road <= 4; ++road) EXPECT_TRUE(layers.IsVisible(CLayerMgr::eRoads, road)) << road;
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
      land += Near(Pixel(x, y), Land());
    }
  // the secondary roads (class 3) end at the render style's zoom level 9,
  // below this altitude, whatever their layer's limit: the frame holds the
  // other main roads only
  EXPECT_FALSE(scene().GetLayerVisibility(CLayerMgr::eRoads, 3, uint32(-1)));
  EXPECT_TRUE(scene().GetLayerVisibility(CLayerMgr::eRoads, 2, uint32(-1)));
  EXPECT_GT(road, kWidth * kHeight / 100);
  EXPECT_GT(land, kWidth * kHeight / 2);
  const std::vector<vec2i> street = StreetOnScreen(u"Avinguda de Tarragona", 16);
  ASSERT_GT(street.size(), 5u);
  EXPECT_GT(RoadShare(street), 0.6);

  // The forests on the valley's slopes in their colour.
  const std::vector<vec2i> forest = AreaOnScreen(2, NearStreets(6));
  ASSERT_GT(forest.size(), 1000u);
  EXPECT_GT(ShareNear(forest, AreaColour(2)), 0.9);

  // The settlements' names: the towns and villages of the valley, as the
  // extract names them, each drawn in glyphs at its place, none over
  // another.
  std::set<std::u16string> places;
  for (const osmroads::Place& p : AndorraNetwork().places)
    if (p.key == "place") places.insert(std::u16string(tq7PWString(tq7PAString(p.name.c_str())).GetString()));
  std::vector<RunKeepingRenderer::TRun> names;
  for (const RunKeepingRenderer::TRun& t : PointTexts())
    if (places.count(t.text)) names.push_back(t);
  std::set<std::u16string> shown;
  for (const RunKeepingRenderer::TRun& t : names) shown.insert(t.text);
  EXPECT_GE(shown.size(), 6u);
  for (const std::u16string town : {u"Andorra la Vella", u"Santa Coloma", u"Engordany"})
    EXPECT_TRUE(shown.count(town)) << std::string(town.begin(), town.end());
  auto box = [](const RunKeepingRenderer::TRun& t) {
    return recti(int32(t.x - t.width / 2), int32(t.y - t.height / 2), int32(t.x + t.width / 2),
                 int32(t.y + t.height / 2));
  };
  for (size_t i = 0; i < names.size(); ++i) {
    const recti b = box(names[i]);
    SCOPED_TRACE(std::string(names[i].text.begin(), names[i].text.end()));
    int glyphs = 0, pixels = 0;
    for (int y = std::max(0, b.top); y < std::min(kHeight, b.bottom); ++y)
      for (int x = std::max(0, b.left); x < std::min(kWidth, b.right); ++x) {
        ++pixels;
        glyphs += !IsMapColour(Pixel(x, y));
      }
    EXPECT_GT(glyphs, pixels / 20) << "the letters in the name's place";
    EXPECT_LT(glyphs, pixels * 3 / 4);
    for (size_t j = i + 1; j < names.size(); ++j) {
      const recti c = box(names[j]);
      EXPECT_FALSE(b.left + 1 < c.right - 1 && c.left + 1 < b.right - 1 && b.top + 1 < c.bottom - 1 &&
                   c.top + 1 < b.bottom - 1)
          << "over " << std::string(names[j].text.begin(), names[j].text.end());
    }
  }
}

// Between the street level and the overview (display level 6, from
// 3500 m) the view takes the tiles one level above the detailed ones: the
// main roads (primary to tertiary, shown below about 4883 m) are drawn
// there with their names, and the settlements with theirs;
// andorra_middle_frame.png.
TEST_F(EngineFrameTest, MiddleAltitudeFrameShowsTheMainRoadsAndTheirNames) {
  ASSERT_TRUE(StartOverAndorra());
  CLayerMgr& layers = *scene().GetLayerMgr();
  for (const float altitude : {3800.f, 4700.f}) {
    SCOPED_TRACE(altitude);
    LookAt(kCentreX, kCentreY, altitude);
    ASSERT_TRUE(Frame()) << "the visible tiles never loaded";
    if (altitude == 3800.f) testing_graphics::DumpFramebuffer(*gl, "andorra_middle_frame.png");
    for (uint32 road = 2; road <= 4; ++road) EXPECT_TRUE(layers.IsVisible(CLayerMgr::eRoads, road)) << road;
    const auto& tiles = scene().GetCurrentMap()->GetVisibleTiles();
    bool middle = false;
    for (const CQTreeNode* n : tiles) middle = middle || n->GetLevel() == osmmap::OsmMap::kLevels - 1;
    EXPECT_TRUE(middle) << "the view takes the tiles above the detailed ones";
    // the valley's main street and every main road of the view, on road pixels
    const std::vector<vec2i> street = StreetOnScreen(u"Avinguda de Tarragona", 8);
    ASSERT_GT(street.size(), 5u);
    EXPECT_GT(RoadShare(street), 0.6);
    std::vector<vec2i> main;
    for (const osmmap::Record& r : map->records)
      if (r.roadClass >= 2 && r.roadClass <= 4) Sample(r, 8, -2, main);
    ASSERT_GT(main.size(), 50u);
    EXPECT_GT(RoadShare(main), 0.6);
    // the minor streets (hidden below their limits) leave their places to the land
    std::vector<vec2i> minor;
    for (const osmmap::Record& r : map->records)
      if (r.roadClass >= 6) Sample(r, 8, -2, minor);
    std::vector<vec2i> alone;
    const std::vector<uint8_t> nearMain = [&] {
      std::vector<uint8_t> near(size_t(kWidth) * kHeight, 0);
      for (const vec2i& s : main)
        for (int dy = -8; dy <= 8; ++dy)
          for (int dx = -8; dx <= 8; ++dx) {
            const int x = s.x + dx, y = s.y + dy;
            if (x >= 0 && y >= 0 && x < kWidth && y < kHeight) near[size_t(y) * kWidth + x] = 1;
          }
      return near;
    }();
    for (const vec2i& p : minor)
      if (!nearMain[size_t(p.y) * kWidth + p.x]) alone.push_back(p);
    ASSERT_GT(alone.size(), 20u);
    EXPECT_LT(RoadShare(alone), 0.2);
    // names along the main roads, and the town's name at its place
    std::set<std::u16string> mainNames;
    for (const osmmap::Record& r : map->records)
      if (r.roadClass <= 4 && !r.name.empty()) mainNames.insert(r.name);
    int named = 0;
    for (const RunKeepingRenderer::TRun& run : Runs())
      for (const std::u16string& n : mainNames) named += n.find(run.text) != std::u16string::npos;
    EXPECT_GT(named, 0) << Runs().size() << " runs";
    bool town = false;
    for (const RunKeepingRenderer::TRun& t : PointTexts()) town = town || t.text == u"Andorra la Vella";
    EXPECT_TRUE(town);
  }
  // Coming down from the overview, whose tiles keep their settlements, each
  // settlement is still named once.
  LookAt(kCentreX, kCentreY, kOverviewAltitude);
  ASSERT_TRUE(Frame());
  LookAt(kCentreX, kCentreY, 4700.f);
  ASSERT_TRUE(Frame());
  std::set<std::u16string> places;
  for (const osmroads::Place& p : AndorraNetwork().places)
    if (p.key == "place") places.insert(std::u16string(tq7PWString(tq7PAString(p.name.c_str())).GetString()));
  std::map<std::u16string, int> times;
  for (const RunKeepingRenderer::TRun& t : PointTexts())
    if (places.count(t.text)) ++times[t.text];
  EXPECT_EQ(1, times[u"Andorra la Vella"]);
  for (const auto& t : times) EXPECT_EQ(1, t.second) << std::string(t.first.begin(), t.first.end());
}

// A view that starts between the minor streets' altitude and the middle
// tiles' (display level 6: the detailed tiles, the string tile above them
// taken with them but loading no nodes) names the town from the detailed
// tiles' own settlements: the name drawn in glyphs beside the town's place,
// once, as when the view comes down from the overview;
// andorra_town_<altitude>.png.
class StreetLevelTownTest : public EngineFrameTest, public testing::WithParamInterface<float> {};

TEST_P(StreetLevelTownTest, TheTownIsNamedAtItsPlace) {
  const float altitude = GetParam();
  ASSERT_TRUE(StartOverAndorra());
  const osmroads::Place* town = nullptr;
  for (const osmroads::Place& p : AndorraNetwork().places)
    if (p.key == "place" && p.name == "Andorra la Vella") town = &p;
  ASSERT_NE(nullptr, town);
  LookAt(town->point.first, town->point.second, altitude);
  ASSERT_TRUE(Frame()) << "the visible tiles never loaded";
  testing_graphics::DumpFramebuffer(*gl, "andorra_town_" + std::to_string(int(altitude)) + ".png");
  uint32 detailed = 0;
  for (const CQTreeNode* n : scene().GetCurrentMap()->GetVisibleTiles()) {
    detailed += n->GetLevel() == osmmap::OsmMap::kLevels;
    if (n->GetLevel() == osmmap::OsmMap::kLevels - 2) {
      EXPECT_NE(0, n->GetStatus() & kTS_WithChildren);
    }
  }
  ASSERT_GT(detailed, 0u) << "the view takes the detailed tiles";
  auto named = [&] {
    std::vector<RunKeepingRenderer::TRun> out;
    for (const RunKeepingRenderer::TRun& t : PointTexts())
      if (t.text == u"Andorra la Vella") out.push_back(t);
    return out;
  };
  const std::vector<RunKeepingRenderer::TRun> names = named();
  ASSERT_EQ(1u, names.size()) << PointTexts().size() << " point texts";
  const RunKeepingRenderer::TRun& t = names[0];
  // beside the town's place on the screen
  vec2i place;
  ASSERT_TRUE(engine->GetMapController()->GetCamera().TransformToScreen(vec2i(town->point.first, town->point.second),
                                                                        place));
  EXPECT_LT(std::abs(t.x - place.x), t.width / 2 + 40) << t.x << " " << place.x;
  EXPECT_LT(std::abs(t.y - place.y), t.height / 2 + 40) << t.y << " " << place.y;
  // its letters in the frame's pixels
  const recti b(int32(t.x - t.width / 2), int32(t.y - t.height / 2), int32(t.x + t.width / 2),
                int32(t.y + t.height / 2));
  int glyphs = 0, pixels = 0;
  for (int y = std::max(0, b.top); y < std::min(kHeight, b.bottom); ++y)
    for (int x = std::max(0, b.left); x < std::min(kWidth, b.right); ++x) {
      ++pixels;
      glyphs += !IsMapColour(Pixel(x, y));
    }
  ASSERT_GT(pixels, 100);
  EXPECT_GT(glyphs, pixels / 20) << "the letters in the name's place";
  EXPECT_LT(glyphs, pixels * 3 / 4);
  // Coming down from the overview, whose tiles keep their settlements, the
  // town is still named once.
  LookAt(town->point.first, town->point.second, kOverviewAltitude);
  ASSERT_TRUE(Frame());
  LookAt(town->point.first, town->point.second, altitude);
  ASSERT_TRUE(Frame());
  EXPECT_EQ(1u, named().size());
}

INSTANTIATE_TEST_SUITE_P(Altitudes, StreetLevelTownTest, testing::Values(1000.f, 2500.f),
                         [](const testing::TestParamInfo<float>& i) { return std::to_string(int(i.param)) + "m"; });

// A map may store its polygons without triangles: the tile jobs that cull
// them triangulate them, so the valley's forests are filled as on a map
// that gives their triangles.
TEST_F(EngineFrameTest, PolygonsStoredWithoutTrianglesAreFilledToo) {
  osmmap::Options o;
  o.areaTriangles = false;
  map.reset(new osmmap::OsmMap(AndorraNetwork(), o));
  ASSERT_TRUE(StartOverAndorra());
  LookAt(kCentreX, kCentreY, kOverviewAltitude);
  ASSERT_TRUE(Frame()) << "the visible tiles never loaded";
  testing_graphics::DumpFramebuffer(*gl, "andorra_untriangulated_areas.png");
  const std::vector<vec2i> forest = AreaOnScreen(2, NearStreets(6));
  ASSERT_GT(forest.size(), 1000u);
  EXPECT_GT(ShareNear(forest, AreaColour(2)), 0.9);
  // every polygon of the visible tiles came without triangles and has its own
  size_t polygons = 0, triangulated = 0;
  for (const CQTreeNode* n : scene().GetCurrentMap()->GetVisibleTiles()) {
    const CAraTileData* areas = n->GetAreas();
    for (uint32 type = 0; areas && type < 10; ++type)
      for (uint32 i = 0; i < areas->GetCount(type); ++i) {
        const CSMPAraData* a = areas->GetArea(type, i);
        ASSERT_FALSE(a->m_flags & kAF_Fan);
        ++polygons;
        triangulated += a->m_triangles.size() >= 3;
      }
  }
  ASSERT_GT(polygons, 20u);
  EXPECT_GT(triangulated, polygons * 9 / 10);
}

// An animated zoom shows the layers of the altitude it ends at: the
// primary roads (limit level 95) are hidden once the view zoomed out to
// level 60 and shown again once it zoomed back in to level 100. The tiles
// read on the way in, while the roads were hidden, draw their streets once
// the roads show.
TEST_F(EngineFrameTest, AnimatedZoomsShowTheLayersOfTheAltitudeTheyEndAt) {
  ASSERT_TRUE(StartOverAndorra());
  LookAt(kCentreX, kCentreY, kStreetAltitude);
  ASSERT_TRUE(Frame());
  CLayerMgr* layers = scene().GetLayerMgr();
  ASSERT_NE(nullptr, layers);
  const struct {
    int level;
    bool primaryRoads;
  } cases[] = {{60, false}, {100, true}};
  for (const auto& c : cases) {
    controller().ZoomToLevel(c.level, 300);
    ASSERT_TRUE(controller().IsFreeViewMode()) << "an animated zoom to level " << c.level;
    // (the frames the pacing lets through step the animation: their count
    // varies with the machine's speed)
    for (int i = 0; i < 2000 && controller().IsFreeViewMode(); ++i) {
      scene().SetRedrawFlags(3);
      Tick(50);
    }
    ASSERT_FALSE(controller().IsFreeViewMode()) << "the zoom to level " << c.level << " ended";
    EXPECT_NEAR(controller().GetLevelValue(c.level), controller().GetAltitude(), 0.01f * controller().GetAltitude());
    EXPECT_EQ(c.primaryRoads, layers->IsVisible(CLayerMgr::eRoads, 2)) << "level " << c.level;
  }
  ASSERT_TRUE(Frame());
  testing_graphics::DumpFramebuffer(*gl, "andorra_zoomed_in_frame.png");
  const std::vector<vec2i> street = StreetOnScreen(u"Avinguda de Tarragona");
  ASSERT_GT(street.size(), 40u) << "the street crosses the view";
  EXPECT_GT(RoadShare(street), 0.7);
}

// Low display levels: the world map under the detailed map, its lands in
// the land's colour, the sea (where no land lies) in the waters' colour
// the frame is cleared with, the border a line in the border layer's
// colour; zoomed out further, the coast moves towards the middle.
// Country names are built at the world-wide levels and destroyed once the
// view comes down to the levels that switch them off, unless a second map
// service shows another view (whose level may still want them).
TEST_F(EngineFrameTest, CountryNamesOutliveTheirLevelOnlyWhileAnotherMapServiceShows) {
  // interface strings up to the country names' ids ("text <id>")
  wayline_test::WriteFile(phone + "Data/StringRes/eng.langz", wayline_test::Numbered("eng", u"English", 700, "text").Build());
  ASSERT_TRUE(StartOverAndorra());
  const CLabelMgr& labels = *scene().GetLabelMgr();
  auto countriesAfter = [&](float altitude) {
    LookAt(kCentreX, kCentreY, altitude);
    Frame();
    return labels.GetCountryLabels().size();
  };
  EXPECT_GT(countriesAfter(1000000.f), 0u) << "the country names of the world-wide view";
  EXPECT_EQ(0u, countriesAfter(kStreetAltitude)) << "one map service: gone at street level";
  AttachView(kAndorra, true, kWidth, kHeight);
  ASSERT_EQ(2u, engine->GetJSRServer()->GetMapServiceCount());
  MakeCurrent(*views.front(), kAndorra);
  EXPECT_GT(countriesAfter(1000000.f), 0u);
  EXPECT_GT(countriesAfter(kStreetAltitude), 0u) << "kept while another map service shows";
}

// A second view set up while its map is already the scene's current map is
// placed on that map's base map as the first was: at street level its frame
// shows the map's roads and land.
TEST_F(EngineFrameTest, ASecondViewOverTheCurrentMapShowsTheMapAtStreetLevel) {
  ASSERT_TRUE(MakeEngine());
  WriteAndorra();
  ASSERT_TRUE(engine->GetSceneMgr()->GetInstalledMaps()->Reload(false, nullptr));
  auto attach = [&]() -> TestView& { return AttachMapView(kAndorra, kWidth, kHeight); };
  TestView& first = attach();
  const int32 limit = controller().GetLevelLimit();
  ASSERT_NE(CMapController::kUnset, limit);
  TestView& second = attach();
  ASSERT_NE(first.record.mapController, second.record.mapController);
  ASSERT_EQ(second.record.mapController, engine->GetMapController());
  ASSERT_NE(nullptr, controller().BaseMap());
  EXPECT_EQ(limit, controller().GetLevelLimit());
  LookAt(kCentreX, kCentreY, kStreetAltitude);
  ASSERT_TRUE(Frame()) << "the visible tiles never loaded";
  ASSERT_EQ(second.record.mapController, engine->GetMapController());
  testing_graphics::DumpFramebuffer(*gl, "andorra_second_view_frame.png");
  EXPECT_TRUE(controller().IsDetailLevelReached());
  EXPECT_TRUE(scene().ShowsMapLayers());
  int road = 0, land = 0;
  for (int y = 0; y < kHeight; ++y)
    for (int x = 0; x < kWidth; ++x) {
      road += IsRoadColour(Pixel(x, y));
      land += Near(Pixel(x, y), Land());
    }
  EXPECT_GT(road, kWidth * kHeight / 100);
  EXPECT_GT(land, kWidth * kHeight / 10);
}

// The world map's lands take one colour while the camera is below the map
// controller's world-detail altitude; above it they are drawn from their
// squares' textures (this world file has none: the lands are not drawn in
// their colour), unless the file asks for one colour at every altitude.
TEST_F(EngineFrameTest, TheWorldMapsLandsTakeOneColourBelowTheWorldDetailAltitude) {
  for (const std::string& root : {phone, card})
    wayline_test::WriteFile(root + "Data/Res/WWM.mmd", wwm_test::WorldAroundAndorra::Build(0, false));
  ASSERT_TRUE(StartOverAndorra());
  const C3DCamera& camera = engine->GetMapController()->GetCamera();
  // inland: Toulouse and Zaragoza, where they are in view
  auto inlandIsLand = [&] {
    int probes = 0, land = 0;
    for (const auto& p : {std::make_pair(1.44, 43.6), std::make_pair(-0.88, 41.65)}) {
      vec2i s(-1, -1);
      camera.TransformToScreen(
          vec2i(wwm_test::WorldAroundAndorra::Units(p.first), wwm_test::WorldAroundAndorra::Units(p.second)), s);
      if (s.x < 2 || s.y < 2 || s.x >= kWidth - 2 || s.y >= kHeight - 2) continue;
      ++probes;
      land += Near(Pixel(s.x, s.y), Land(), 6);
    }
    EXPECT_GT(probes, 0);
    return land == probes;
  };
  LookAt(kCentreX, kCentreY, 790000.f);
  Frame();
  ASSERT_TRUE(engine->GetMapController()->IsBelowWorldDetailAltitude());
  EXPECT_TRUE(inlandIsLand()) << "one colour below";
  LookAt(kCentreX, kCentreY, 1000000.f);
  Frame();
  ASSERT_FALSE(engine->GetMapController()->IsBelowWorldDetailAltitude());
  ASSERT_FALSE(engine->GetMapController()->IsAboveAltitudeThreshold()) << "not yet the globe";
  EXPECT_FALSE(inlandIsLand()) << "the squares' textures above";
}

// Far above the level at which the Andorra map fits the screen the frame is
// the world view alone: the world map's lands, waters and border over the
// frame's clear, which is black there (the water colour clears only the map
// view): the sea is the world map's water pieces in the waters' colour, and
// where the lands and waters cover the view no clear shows.
TEST_F(EngineFrameTest, LowDisplayLevelFramesShowTheWorldMapsLandsSeaAndBorder) {
  ASSERT_TRUE(StartOverAndorra());
  const uint32 worldClear = 0x000000;
  const uint32 border = scene().GetLayerMgr() ? [&] {
    uint32 c = 0;
    scene().GetLayerMgr()->GetLayerColor(CLayerMgr::eAreas, 14, false, c, CLayer::eColor1);
    return c;
  }() : 0u;
  ASSERT_NE(0u, border);
  ASSERT_FALSE(Near(Land(), Water(), 16));
  ASSERT_FALSE(Near(Water(), worldClear, 16));
  ASSERT_FALSE(Near(Land(), worldClear, 16));
  ASSERT_FALSE(Near(border, worldClear, 16));
  const C3DCamera& camera = engine->GetMapController()->GetCamera();
  auto at = [&](double lon, double lat) {
    vec2i s(-1, -1);
    camera.TransformToScreen(vec2i(wwm_test::WorldAroundAndorra::Units(lon), wwm_test::WorldAroundAndorra::Units(lat)), s);
    return s;
  };
  auto inside = [&](const vec2i& s) { return s.x >= 2 && s.y >= 2 && s.x < kWidth - 2 && s.y < kHeight - 2; };
  struct Case {
    float altitude;
    const char* picture;
  } cases[] = {{300000.f, "andorra_world_frame.png"}, {1000000.f, "andorra_world_wide_frame.png"}};
  double seaShare[2] = {0, 0};
  for (size_t k = 0; k < 2; ++k) {
    const Case& c = cases[k];
    SCOPED_TRACE(c.picture);
    LookAt(kCentreX, kCentreY, c.altitude);
    Frame();
    testing_graphics::DumpFramebuffer(*gl, c.picture);
    ASSERT_FALSE(engine->GetMapController()->IsAtLevelLimit());
    EXPECT_FALSE(scene().ShowsMapLayers());
    // inland (the valleys, Toulouse, Zaragoza) the land; out at sea (off
    // Barcelona, the Gulf of Lion) the water
    for (const auto& p : {std::make_pair(1.52, 42.5), std::make_pair(1.44, 43.6), std::make_pair(-0.88, 41.65)}) {
      const vec2i s = at(p.first, p.second);
      if (!inside(s)) continue;
      EXPECT_TRUE(Near(Pixel(s.x, s.y), Land(), 6)) << p.first << " " << p.second << ": " << std::hex << Pixel(s.x, s.y);
    }
    for (const auto& p : {std::make_pair(3.0, 41.8), std::make_pair(4.0, 42.5), std::make_pair(5.0, 40.0)}) {
      const vec2i s = at(p.first, p.second);
      if (!inside(s)) continue;
      EXPECT_TRUE(Near(Pixel(s.x, s.y), Water(), 6)) << p.first << " " << p.second << ": " << std::hex << Pixel(s.x, s.y);
    }
    EXPECT_TRUE(inside(at(3.0, 41.8))) << "the sea off the coast is in view";
    // the border: at each of its points in view a pixel of its colour
    // within two pixels, and the land (no line) 40 km south of it inland
    int points = 0, found = 0;
    const auto line = wwm_test::WorldAroundAndorra::Border();
    for (size_t i = 0; i + 1 < line.size(); ++i)
      for (int t = 1; t < 4; ++t) {
        const double lon = line[i].first + (line[i + 1].first - line[i].first) * t / 4,
                     lat = line[i].second + (line[i + 1].second - line[i].second) * t / 4;
        const vec2i s = at(lon, lat);
        if (!inside(s)) continue;
        ++points;
        bool hit = false;
        for (int dy = -2; dy <= 2 && !hit; ++dy)
          for (int dx = -2; dx <= 2 && !hit; ++dx) hit = Near(Pixel(s.x + dx, s.y + dy), border, 24);
        found += hit;
        const vec2i south = at(lon, lat - 0.4);
        if (lon < 2.0 && inside(south)) {
          EXPECT_TRUE(Near(Pixel(south.x, south.y), Land(), 6)) << lon << " " << lat - 0.4;
        }
      }
    EXPECT_GE(points, 8);
    EXPECT_GE(found, points * 9 / 10);
    int sea = 0, clear = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) {
        sea += Near(Pixel(x, y), Water(), 6);
        clear += Near(Pixel(x, y), worldClear, 6);
      }
    seaShare[k] = double(sea) / (kWidth * kHeight);
    EXPECT_EQ(0, clear) << "the world map's lands and waters cover the view";
  }
  EXPECT_GT(seaShare[0], 0.02);
  EXPECT_GT(seaShare[1], seaShare[0] + 0.1) << "zoomed out, more of the sea";
}

// The scale bar stands in the bottom-left corner over the detailed map; far
// above it, where the scene draws the world map alone, the bar is left out.
TEST_F(EngineFrameTest, TheScaleBarIsLeftOutWhileTheWorldMapIsDrawnAlone) {
  ASSERT_TRUE(StartOverAndorra());
  const recti& v = glRenderer().GetViewportRect();
  const int d = int(glRenderer().GetDensityFactor() + 0.5f);
  const int x0 = v.left + int(CScaleBar::kMargin) * d, y = v.bottom - int(CScaleBar::kMargin) * d - 2;
  auto barPixels = [&] {
    int dark = 0;
    for (int x = x0; x < x0 + int(CScaleBar::kMaxBarPixels); ++x) dark += Near(Pixel(x, y), 0x303030, 16);
    return dark;
  };
  struct Case {
    float altitude;
    bool worldAlone;
  } cases[] = {{kMinorStreetsAltitude, false}, {20000000.f, true}, {kMinorStreetsAltitude, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.altitude);
    LookAt(kCentreX, kCentreY, c.altitude);
    Frame();
    ASSERT_EQ(c.worldAlone, scene().GetWorldMapFlag());
    if (c.worldAlone)
      EXPECT_EQ(0, barPixels()) << "no scale bar over the world map";
    else
      EXPECT_GT(barPixels(), 10) << "the scale bar over the detailed map";
  }
}

// The satellite squares of every level from `from` to last around the town's
// centre: the one holding it and, with reach r map units, the squares
// within r of it.
std::vector<uint64> SquaresAroundTheCentre(int32 reach, uint32 last = 21, uint32 from = 2) {
  std::vector<uint64> keys;
  for (uint32 level = from; level <= last; ++level) {
    const recti first = CSatQTreeZones::SquareRect(CSatQTreeZones::MakeKey(0, 0, level), 0);
    const int64 side = int64(first.right) - first.left;
    if (side < 16) break;  // finer than the view can take
    uint32 x = uint32((int64(kCentreX) - first.left) / side), y = uint32((int64(kCentreY) - first.top) / side);
    auto rect = [&] { return CSatQTreeZones::SquareRect(CSatQTreeZones::MakeKey(x, y, level), 0); };
    while (rect().right <= kCentreX) ++x;
    while (rect().left > kCentreX) --x;
    while (rect().bottom <= kCentreY) ++y;
    while (rect().top > kCentreY) --y;
    const int ring = int(reach / side) + (reach ? 1 : 0);
    for (int dy = -ring; dy <= ring; ++dy)
      for (int dx = -ring; dx <= ring; ++dx) keys.push_back(CSatQTreeZones::MakeKey(x + dx, y + dy, level));
  }
  return keys;
}

// The imagery's colour (one no map layer has), as 0xBBGGRR: red 220,
// green 40, blue 200.
const uint32 kImagery = 0xC828DCu;
bool IsImagery(uint32 c) { return Near(c, kImagery, 12); }

// The overview shown with the satellite imagery: images with the terrain's
// finer levels (images alone stop at squares of some six kilometres, wider
// than this view wants), the imagery following the view from the next
// zoom on. Checks the imagery covers the frame: at its middle, near its
// corners and on most pixels.
class SatelliteFrameTest : public EngineFrameTest {
 protected:
  int ImageryPixels() const {
    int n = 0;
    for (int y = 0; y < kHeight; ++y)
      for (int x = 0; x < kWidth; ++x) n += IsImagery(Pixel(x, y));
    return n;
  }
  // The service's look at its view: an area arriving in view, then the
  // next frame's evaluation; the last status its listener heard (-1: none).
  static int MapDataStatus(CJSRServer& server, CMapService& s, const wayline_test::MapServiceRecorder& listener) {
    const recti world(-18000000, -9000000, 18000000, 9000000);
    server.BroadcastToMapServices(&world, false, 1);
    s.NotifyMapDataState(1);
    const std::vector<wayline_test::ListenerCall> heard = listener.Calls();
    for (auto c = heard.rbegin(); c != heard.rend(); ++c)
      if (c->name == "OnMapDataStatus") return c->a;
    return -1;
  }
  void ShowImagery() {
    scene().SetSatelliteMode(3);
    ASSERT_EQ(3u, scene().GetSatelliteMode());
    LookAt(kCentreX, kCentreY, kOverviewAltitude * 1.05f);
  }
  // (the middle's probe lies below the town's marker at the very middle)
  void ExpectImageryOverTheFrame() {
    for (const vec2i& p : {vec2i(kWidth / 2, kHeight / 2 + 24), vec2i(20, 20), vec2i(kWidth - 20, 20),
                           vec2i(kWidth - 20, kHeight - 60), vec2i(200, kHeight - 100)})
      EXPECT_TRUE(IsImagery(Pixel(p.x, p.y))) << p.x << "," << p.y << ": " << std::hex << Pixel(p.x, p.y);
    EXPECT_GT(ImageryPixels(), kWidth * kHeight * 9 / 10);
  }
  // The loopback services: the satellite service under "/sat"; the
  // server's map list names the written map, which stays on the device.
  static bool ScriptSatelliteServices(wayline_test::OnlineServer& online) {
    const std::string list = wayline_test::Record(1, online.Base()) + wayline_test::Record(2, online.Base() + "/sat");
    return online.Port() != 0 && ScriptAndorraServices(online, list);
  }
  std::string OnlineFolder() {
    const tq7PWString& folder = scene().GetOnlineDataStorage().GetPath();
    std::string path;
    for (uint32 i = 0; i < folder.GetLength(); ++i) path += char(folder.GetString()[i]);
    return path;
  }
  // Stores one solid square over the town at every level the view may take
  // in the scene's online data folder, as a download stores them.
  void StoreSquaresOverTheTown() {
    const tq7PWString& folder = scene().GetOnlineDataStorage().GetPath();
    CSatQTreeZones zones;
    TSquareCache cache;
    std::filesystem::create_directories(OnlineFolder());
    ASSERT_TRUE(cache.Init(&zones, folder.GetString()));
    const std::vector<uint8_t> jpeg = worldmap_test::SolidJpeg(256, 256, 220, 40, 200);
    for (uint64 key : SquaresAroundTheCentre(0))
      ASSERT_LE(0, sat_test::StoreSquare(cache, key, jpeg)) << CSatQTreeZones::LevelOf(key);
    cache.Close();
  }
};

// Satellite imagery: squares stored in the scene's online data folder as a
// download stores them (one over the town at every level the view may take)
// come up as textures on ground quads once the scene's imagery is switched
// on (a square without its image would be a black quad).
TEST_F(SatelliteFrameTest, StoredSatelliteSquaresAreDrawnAsTexturedQuads) {
  ASSERT_TRUE(StartOverAndorra());
  LookAt(kCentreX, kCentreY, kOverviewAltitude);
  ASSERT_TRUE(Frame()) << "the visible tiles never loaded";
  EXPECT_EQ(0, ImageryPixels());

  for (uint64 key : SquaresAroundTheCentre(0))
    ASSERT_TRUE(CSatQTreeZones::SquareRect(key, 0).Contains(vec2i(kCentreX, kCentreY)));
  ASSERT_NO_FATAL_FAILURE(StoreSquaresOverTheTown());
  ShowImagery();
  ASSERT_TRUE(Frame()) << "the visible tiles never loaded";
  testing_graphics::DumpFramebuffer(*gl, "andorra_satellite_frame.png");
  ExpectImageryOverTheFrame();
  // switched off, the map's own frame again
  scene().SetSatelliteMode(0);
  LookAt(kCentreX, kCentreY, kOverviewAltitude);
  ASSERT_TRUE(Frame()) << "the visible tiles never loaded";
  EXPECT_EQ(0, ImageryPixels());
}

// The terrain meshes measure their distance from the camera's eye: the
// squared distance the imagery's mesh manager gives is that to the eye of
// the camera the frame was drawn with (in whole map units).
TEST_F(SatelliteFrameTest, TerrainDistancesAreMeasuredFromTheCameraEye) {
  ASSERT_TRUE(StartOverAndorra());
  ASSERT_NO_FATAL_FAILURE(StoreSquaresOverTheTown());
  ShowImagery();
  ASSERT_TRUE(Frame()) << "the visible tiles never loaded";
  CSatelliteData* imagery = scene().GetWorldMap().satellite.get();
  ASSERT_NE(nullptr, imagery);
  const vec3 eye = controller().GetCamera().GetPositionF();
  ASSERT_GT(eye.z, 1000.f) << "the camera looks down from its altitude";
  const int32 e[3] = {int32(eye.x), int32(eye.y), int32(eye.z)};
  EXPECT_EQ(0u, imagery->GetCameraDistanceSq(e));
  const int32 beside[3] = {e[0] + 3, e[1] - 4, e[2]};
  EXPECT_EQ(25u, imagery->GetCameraDistanceSq(beside));
  const int32 ground[3] = {e[0], e[1], 0};
  EXPECT_EQ(uint64(int64(e[2]) * e[2]), imagery->GetCameraDistanceSq(ground));
}

// Another imagery mode of a map view that shows the imagery reads the
// view's squares again; when their zone files can no longer be read the
// scene keeps the mode it had.
TEST_F(SatelliteFrameTest, AModeWhoseSquaresCannotBeReadAgainLeavesTheImageryAsItWas) {
  ASSERT_TRUE(MakeEngine());
  WriteAndorra();
  MakeResourceFiles();
  CMapService* s = client().CreateMapService(nullptr);
  ASSERT_NE(nullptr, s);
  ASSERT_EQ(0, s->AttachRenderingArea(context.get(), 0));
  ASSERT_EQ(1, s->SetMap(kAndorra));
  ASSERT_EQ(0, s->StartRendering(false, nullptr));
  LookAt(kCentreX, kCentreY, kOverviewAltitude);
  ASSERT_TRUE(Frame()) << "the visible tiles never loaded";
  ASSERT_NO_FATAL_FAILURE(StoreSquaresOverTheTown());
  tq7Api::IMapServicePreferences& preferences = *s->GetPreferences();
  // (the interface's modes have the terrain and image bits the other way
  // round: 3 both, 1 the images)
  ASSERT_EQ(0, preferences.SetSatelliteMode(3));
  LookAt(kCentreX, kCentreY, kOverviewAltitude * 1.05f);
  ASSERT_TRUE(Frame()) << "the visible tiles never loaded";
  ExpectImageryOverTheFrame();
  // the terrain alone and back: the view's squares read again from their
  // files each time
  ASSERT_EQ(0, preferences.SetSatelliteMode(2));
  EXPECT_EQ(2, preferences.GetSatelliteMode());
  ASSERT_EQ(0, preferences.SetSatelliteMode(3));
  EXPECT_EQ(3, preferences.GetSatelliteMode());

  // the zone files end inside their first stored square: each record
  // (its key, its size, its image) now runs past its file's end
  int cut = 0;
  for (const auto& e : std::filesystem::directory_iterator(OnlineFolder())) {
    if (e.path().extension() != ".sat") continue;
    std::string bytes;
    {
      std::ifstream in(e.path(), std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    size_t first = std::string::npos;
    for (uint64 key : SquaresAroundTheCentre(0))
      first = std::min(first, bytes.find(std::string(reinterpret_cast<const char*>(&key), 8)));
    if (first == std::string::npos) continue;
    std::filesystem::resize_file(e.path(), first + 12);
    ++cut;
  }
  ASSERT_GT(cut, 0);
  preferences.SetSatelliteMode(2);
  EXPECT_EQ(3, preferences.GetSatelliteMode()) << "the squares could not be read again";
  EXPECT_EQ(3u, scene().GetSatelliteMode());
  s->StopRendering();
  s->DetachRenderingArea();
  s->Release();
}

std::string LE32(uint32 v) { return std::string(reinterpret_cast<const char*>(&v), 4); }
std::string LE64(uint64 v) { return std::string(reinterpret_cast<const char*>(&v), 8); }

// The satellite service's reply holding the squares (one chunk each), all
// of one solid image; more: further members of the reply object.
std::string SquaresReply(const std::vector<uint64>& keys, const std::string& more = "") {
  const std::vector<uint8_t> jpeg = worldmap_test::SolidJpeg(256, 256, 220, 40, 200);
  const std::string image(jpeg.begin(), jpeg.end());
  std::string chunks;
  for (uint64 key : keys) {
    const std::string data = LE32(uint32(image.size())) + image;
    chunks += std::string(chunks.empty() ? "" : ", ") + "[\"p\", \"" +
              wayline_test::Hex(LE32(uint32(12 + data.size())) + LE64(key) + data) + "\"]";
  }
  return "{\"status\": 200, \"chunks\": [" + chunks + "]" + (more.empty() ? "" : ", " + more) + "}";
}

// The packed square keys of a satellite request body (03, field 1 the
// variant, field 2 the keys as varints, 04).
std::vector<uint64> RequestedKeys(const std::string& body) {
  std::vector<uint64> keys;
  size_t i = body.size() > 1 && body[0] == '\x03' ? 1 : 0;
  const size_t end = body.size() > 1 && body.back() == '\x04' ? body.size() - 1 : body.size();
  auto varint = [&](uint64& v) {
    v = 0;
    for (int shift = 0; i < end && shift < 64; shift += 7) {
      const uint8 b = uint8(body[i++]);
      v |= uint64(b & 0x7F) << shift;
      if (!(b & 0x80)) return true;
    }
    return false;
  };
  uint64 tag, value;
  while (i < end && varint(tag)) {
    if ((tag & 7) == 0) {
      if (!varint(value)) break;
    } else if ((tag & 7) == 2) {
      if (!varint(value) || value > end - i) break;
      const size_t stop = i + size_t(value);
      if (tag >> 3 == 2)
        while (i < stop && varint(value)) keys.push_back(value);
      i = stop;
    } else {
      break;
    }
  }
  return keys;
}

// The same imagery downloaded: the engine connects to the loopback server
// its services list names for the satellite service, the imagery asks it
// for the squares the view misses, the reply's squares land in the zone
// files of the online data folder and are drawn.
TEST_F(SatelliteFrameTest, DownloadedSatelliteSquaresAreDrawnAsTexturedQuads) {
  curl_global_init(CURL_GLOBAL_ALL);
  ASSERT_TRUE(MakeEngine());
  wayline_test::OnlineServer online;
  ASSERT_TRUE(ScriptSatelliteServices(online));
  // The first reply holds the squares of level 7 around the centre (the
  // first level of the zones the view's squares lie in), every later one
  // the squares of levels 2 to 12 around it; one chunk per square.
  auto reply = [](const std::vector<uint64>& keys) { return SquaresReply(keys); };
  const std::vector<uint64> zones = SquaresAroundTheCentre(11000, 7, 7), served = SquaresAroundTheCentre(11000, 12);
  ASSERT_TRUE(online.Script("/sat/satellite_terra6", "[" + reply(zones) + ", " + reply(served) + "]"));

  // The map's file is on the device when the map list is read: connected,
  // and the installed maps reloaded from the map list.
  WriteAndorra();
  ASSERT_TRUE(ConnectToServices(online.Base()));
  ASSERT_EQ(2, online.WaitRequests(2, 0));
  // the map's view, once the map list was read
  ASSERT_TRUE(StartOverAndorra(false));
  LookAt(kCentreX, kCentreY, kOverviewAltitude);
  ASSERT_TRUE(Frame()) << "the visible tiles never loaded";
  EXPECT_EQ(0, ImageryPixels());

  // Switched on, the imagery asks for the base squares; the reply opens
  // the zone files of the town's squares. The view's squares at this level
  // (terrain shown) wait for their zone files, so they are asked for only
  // when the imagery is switched on again.
  ShowImagery();
  ASSERT_TRUE(TickUntil([&] {
    for (const auto& e : std::filesystem::directory_iterator(OnlineFolder()))
      if (e.path().extension() == ".sat") return true;
    return false;
  }));
  Frame(40);
  scene().SetSatelliteMode(0);
  Frame(40);
  ShowImagery();
  bool shown = false;
  for (int i = 0; i < 30 && !shown; ++i) {
    Frame(100);
    shown = ImageryPixels() > kWidth * kHeight * 9 / 10;
  }
  testing_graphics::DumpFramebuffer(*gl, "andorra_downloaded_satellite_frame.png");
  ASSERT_TRUE(shown) << "the downloaded imagery never covered the frame";
  ExpectImageryOverTheFrame();

  // The requests went to the satellite service's address: the base squares,
  // then the view's squares of its level that the server holds (the view
  // looks straight down, a tilt above 60 degrees: level 11 at this
  // altitude).
  std::set<uint64> asked;
  int satelliteRequests = 0;
  for (const wayline_test::ServerRequest& r : online.Requests()) {
    if (r.path != "/sat/satellite_terra6") continue;
    ++satelliteRequests;
    EXPECT_EQ("POST", r.method);
    for (uint64 k : RequestedKeys(r.body)) asked.insert(k);
  }
  ASSERT_GT(satelliteRequests, 0);
  EXPECT_GE(satelliteRequests, 2);
  int servedAndAsked = 0;
  CSatelliteData* imagery = scene().GetWorldMap().satellite.get();
  ASSERT_NE(nullptr, imagery);
  EXPECT_EQ(11, imagery->GetLevel());
  for (uint64 k : served)
    servedAndAsked += int(asked.count(k) && int32(CSatQTreeZones::LevelOf(k)) == imagery->GetLevel());
  // (the view's squares of its level are asked for unless the reply to the
  // base squares' request, which holds every level, came first)
  bool deliveredFirst = false;
  for (uint64 k : served) deliveredFirst = deliveredFirst || int32(CSatQTreeZones::LevelOf(k)) == imagery->GetLevel();
  EXPECT_TRUE(servedAndAsked > 0 || (deliveredFirst && satelliteRequests == 2)) << asked.size() << " keys asked for";
  // the squares lie in zone files of the online data folder
  int zoneFiles = 0;
  for (const auto& e : std::filesystem::directory_iterator(OnlineFolder()))
    zoneFiles += e.path().extension() == ".sat";
  EXPECT_GT(zoneFiles, 0);
  engine->GetCommonSettings().SetAllowConnection(false);
  curl_global_cleanup();
}

// A map service over the town with the imagery on: while the squares it
// asked the loopback satellite service for have not arrived (the reply is
// held), the service's next look at its view tells the data as missing
// online (1); once they arrived, as complete (0).
TEST_F(SatelliteFrameTest, AMapServiceTellsTheImageryMissingUntilItsSquaresArrive) {
  curl_global_init(CURL_GLOBAL_ALL);
  ASSERT_TRUE(MakeEngine());
  wayline_test::OnlineServer online;
  ASSERT_TRUE(ScriptSatelliteServices(online));
  const std::vector<uint64> served = SquaresAroundTheCentre(11000, 12);
  // Every reply waits for the test (however slowly the frames come), so no
  // square arrives before the release, however many requests the imagery
  // makes meanwhile.
  const std::string held = "\"hold\": true, \"hold_s\": 300";
  std::string replies = SquaresReply(served, held);
  for (int i = 0; i < 8; ++i) replies += ", " + SquaresReply(served, held);
  ASSERT_TRUE(online.Script("/sat/satellite_terra6", "[" + replies + "]"));
  // The map's file is on the device when the map list is read.
  WriteAndorra();
  ASSERT_TRUE(ConnectToServices(online.Base()));
  MakeResourceFiles();
  CMapService* s = client().CreateMapService(nullptr);
  ASSERT_NE(nullptr, s);
  ASSERT_EQ(0, s->AttachRenderingArea(context.get(), 0));
  ASSERT_EQ(1, s->SetMap(kAndorra));
  ASSERT_EQ(0, s->StartRendering(false, nullptr));
  wayline_test::MapServiceRecorder listener;
  s->SetMapServiceListener(&listener);
  LookAt(kCentreX, kCentreY, kOverviewAltitude);
  ASSERT_TRUE(Frame()) << "the visible tiles never loaded";
  CJSRServer* server = engine->GetJSRServer();
  ASSERT_NE(nullptr, server);
  auto status = [&] { return MapDataStatus(*server, *s, listener); };
  EXPECT_EQ(0, status()) << "the map's tiles are in, no imagery shown";

  ShowImagery();
  ASSERT_EQ(1, online.WaitHeld(1)) << "the imagery asks for its squares";
  CSatelliteData* imagery = scene().GetWorldMap().satellite.get();
  ASSERT_NE(nullptr, imagery);
  ASSERT_FALSE(imagery->Pending().empty());
  Frame(40);
  EXPECT_EQ(1, status()) << "squares missing, online";
  ASSERT_TRUE(TickUntil([&] {
    online.Release(true);
    Frame(4);
    return imagery->Pending().empty();
  })) << "the squares never arrived";
  EXPECT_EQ(0, status()) << "the squares arrived";
  s->SetMapServiceListener(nullptr);
  engine->GetCommonSettings().SetAllowConnection(false);
  curl_global_cleanup();
}

// Offline, a map service over the valleys showing the imagery (without
// the terrain, whose detailed levels need no images) tells the data as
// missing offline (2) while the view's squares are stored nowhere, and as
// complete (0) again once the imagery is off.
TEST_F(SatelliteFrameTest, OfflineAMapServiceTellsTheImageryMissingWhileItsSquaresAreStoredNowhere) {
  ASSERT_TRUE(MakeEngine());
  WriteAndorra();
  MakeResourceFiles();
  CMapService* s = client().CreateMapService(nullptr);
  ASSERT_NE(nullptr, s);
  ASSERT_EQ(0, s->AttachRenderingArea(context.get(), 0));
  ASSERT_EQ(1, s->SetMap(kAndorra));
  ASSERT_EQ(0, s->StartRendering(false, nullptr));
  wayline_test::MapServiceRecorder listener;
  s->SetMapServiceListener(&listener);
  // high enough for squares of the images' coarser levels
  const float altitude = 300000.f;
  LookAt(kCentreX, kCentreY, altitude);
  ASSERT_TRUE(Frame()) << "the visible tiles never loaded";
  ASSERT_FALSE(engine->IsOffboardConnected());
  CJSRServer* server = engine->GetJSRServer();
  ASSERT_NE(nullptr, server);
  auto status = [&] { return MapDataStatus(*server, *s, listener); };
  EXPECT_EQ(0, status()) << "the map's tiles are in, no imagery shown";

  scene().SetSatelliteMode(2);
  ASSERT_EQ(2u, scene().GetSatelliteMode());
  LookAt(kCentreX, kCentreY, altitude);
  ASSERT_TRUE(Frame());
  CSatelliteData* imagery = scene().GetWorldMap().satellite.get();
  ASSERT_NE(nullptr, imagery);
  ASSERT_NE(-1, imagery->GetLevel()) << "the view takes squares";
  ASSERT_FALSE(imagery->Squares().empty());
  ASSERT_TRUE(imagery->Pending().empty()) << "nothing is asked for offline";
  EXPECT_EQ(2, status()) << "no square stored, offline";

  scene().SetSatelliteMode(0);
  LookAt(kCentreX, kCentreY, altitude);
  ASSERT_TRUE(Frame());
  EXPECT_EQ(0, status()) << "the imagery is off";
  s->SetMapServiceListener(nullptr);
}

// The map installed on the device while the engine is online: the view
// over it loads without asking the map service for a tile (a tile the map
// lacks has no data rather than waiting for one).
TEST_F(EngineFrameTest, AnInstalledMapAsksTheOnlineMapServiceForNoneOfItsTiles) {
  curl_global_init(CURL_GLOBAL_ALL);
  ASSERT_TRUE(MakeEngine());
  wayline_test::OnlineServer online;
  ASSERT_NE(0, online.Port());
  ASSERT_TRUE(ScriptAndorraServices(online, wayline_test::Record(1, online.Base())));
  WriteAndorra();
  ASSERT_TRUE(ConnectToServices(online.Base()));
  ASSERT_TRUE(StartOverAndorra(false));
  LookAt(kCentreX, kCentreY, kOverviewAltitude);
  EXPECT_TRUE(Frame()) << "the visible tiles never loaded";
  ASSERT_TRUE(engine->IsOffboardConnected());

  CQTMapMgr* shown = scene().GetCurrentMap();
  ASSERT_NE(nullptr, shown);
  ASSERT_FALSE(shown->GetVisibleTiles().empty());
  for (CQTreeNode* n : shown->GetVisibleTiles()) {
    SCOPED_TRACE(n->GetTileId());
    EXPECT_TRUE(n->IsHeaderRead());
    EXPECT_FALSE(n->GetStatus() & kTS_Pending);
  }
  for (const wayline_test::ServerRequest& r : online.Requests()) EXPECT_NE("/tilemap_terra6", r.path);
  engine->GetCommonSettings().SetAllowConnection(false);
  curl_global_cleanup();
}

}  // namespace
}  // namespace engine_test
