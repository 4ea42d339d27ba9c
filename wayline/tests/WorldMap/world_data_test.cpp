// The world data: the file it opens, the squares a view needs with their
// world copies, the pool they come from, the country at a position, saved
// states, and the three drawing passes read back from the GL framebuffer.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>

#include "Engine/MapRes/WorldMap/WorldData.h"
#include "Platform/LanguageCode.h"
#include "Platform/TQ7Platform.h"
#include "Graphics/gl_picture.h"
#include "support/capture_log.h"
#include "jpeg_fixture.h"
#include "support/world_scene.h"
#include "support/wwm_writer.h"

namespace {

using namespace wwm_test;
using worldmap_test::WorldScene;

// Level 0 of the writer's grid: 8 columns of 4500000 map units.
uint32 Index(uint32 col, uint32 row) { return col + row * 8; }

// A land of one country filling the square's south-west quarter.
Bytes QuarterLand(int country) {
  Area a;
  a.cls = country;
  a.count = 5;
  a.stored = {{0, 0}, {2250000, 0}, {2250000, 2250000}, {0, 2250000}};
  return AreaRecord(a);
}

class WorldDataTest : public worldmap_test::ResourceFixture {
 protected:
  void SetUp() override {
    ResourceFixture::SetUp();
    scene.base = base;
  }
  void TearDown() override {
    world.reset();
    ResourceFixture::TearDown();
  }
  bool Open(Writer& w) {
    Save(w.Build(), "WWM.mmd");
    world.reset(new CWorldData());
    return world->Init(&scene);
  }
  // The visible squares as {index, copies in slot order}.
  std::vector<std::pair<uint32, std::vector<uint32>>> Seen() const {
    std::vector<std::pair<uint32, std::vector<uint32>>> out;
    for (const CSquareData* s : world->Visible()) {
      std::vector<uint32> copies;
      for (uint32 k = 0; k < s->GetCopyCount(); ++k) copies.push_back(s->GetCopySlot(k));
      out.push_back({s->GetIndex(), copies});
    }
    return out;
  }

  WorldScene scene;
  std::unique_ptr<CWorldData> world;
};

TEST_F(WorldDataTest, TheFullFileIsPreferredAndTheReducedOneTakesOver) {
  Writer full, reduced;
  reduced.words[0] = 8;
  reduced.words[3] = 9000000;
  const Bytes broken{1, 2, 3, 4};
  struct Case {
    const char* name;
    const Bytes* wwm;
    const Bytes* lq;
    bool opens;
    uint32 side;
    int errors;
  } cases[] = {
      {"full only", nullptr, nullptr, true, 4500000, 0},
      {"reduced only", nullptr, nullptr, true, 9000000, 0},
      {"full unreadable", &broken, nullptr, true, 9000000, 0},
      {"both unreadable", &broken, &broken, false, 0, 1},
      {"neither", nullptr, nullptr, false, 0, 1},
  };
  const Bytes fullBytes = full.Build(), reducedBytes = reduced.Build();
  cases[0].wwm = &fullBytes;
  cases[1].lq = &reducedBytes;
  cases[2].lq = &reducedBytes;
  for (const Case& c : cases) {
    std::filesystem::remove(dir + "/Data/Res/WWM.mmd");
    std::filesystem::remove(dir + "/Data/Res/WWM_LQ.mmd");
    if (c.wwm) Save(*c.wwm, "WWM.mmd");
    if (c.lq) Save(*c.lq, "WWM_LQ.mmd");
    log.lines.clear();
    CWorldData data;
    EXPECT_EQ(c.opens, data.Init(&scene)) << c.name;
    EXPECT_EQ(c.side, data.SquareSide()) << c.name;
    EXPECT_EQ(c.errors, log.CountLevel(TQ7_LOG_ERROR, "")) << c.name;
    if (c.opens) {
      EXPECT_EQ(uint32(CWorldData::kPoolStart + 1), data.Provider().Nodes()) << c.name;
    }
  }
  EXPECT_EQ(1, log.Count("Opening world map file failed!"));
}

TEST_F(WorldDataTest, ViewsAcrossTheDateLineSeeSquaresInTheirWorldCopies) {
  Writer w;
  ASSERT_TRUE(Open(w));
  typedef std::vector<std::pair<uint32, std::vector<uint32>>> Seen_;
  struct Case {
    const char* name;
    recti view;
    Seen_ seen;
  } cases[] = {
      {"east of the line", recti(16000000, 0, 20000000, 1000000), {{Index(0, 2), {2}}, {Index(7, 2), {0}}}},
      {"west of the line", recti(-20000000, 0, -17000000, 1000000), {{Index(0, 2), {0}}, {Index(7, 2), {1}}}},
      {"up to the east edge", recti(14000000, 0, 18000000, 1000000), {{Index(7, 2), {0}}}},
      {"north edge", recti(0, 8000000, 100, 9000000), {{Index(4, 3), {0}}}},
      {"wider than the world",
       recti(-20000000, 0, 20000000, 100),
       {{Index(0, 2), {0, 2}},
        {Index(1, 2), {0}},
        {Index(2, 2), {0}},
        {Index(3, 2), {0}},
        {Index(4, 2), {0}},
        {Index(5, 2), {0}},
        {Index(6, 2), {0}},
        {Index(7, 2), {0, 1}}}},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(world->Culling(c.view));
    EXPECT_EQ(c.seen, Seen()) << c.name;
    for (const CSquareData* s : world->Visible()) EXPECT_TRUE(s->IsVisible() && s->IsLoaded()) << c.name;
  }
  // Squares left behind went back to the pool: only the visible ones hold entries.
  EXPECT_EQ(world->Visible().size(), world->Provider().Entries().size());
}

TEST_F(WorldDataTest, ThePoolReusesReleasedSquaresAndGrowsByTen) {
  Writer w;
  ASSERT_TRUE(Open(w));
  // Two rows of four squares, then the next four columns: eight squares
  // each, well inside the pool of twenty.
  for (int i = 0; i < 6; ++i) {
    const int32 x0 = i % 2 ? 0 : -18000000;
    ASSERT_TRUE(world->Culling(recti(x0, -9000000, x0 + 17999999, -1)));
    EXPECT_EQ(8u, world->Visible().size());
  }
  EXPECT_EQ(21u, world->Provider().Nodes());
  // The most recent squares come first in the pool's order.
  std::vector<const CSquareData*> order = world->Provider().Order();
  ASSERT_GE(order.size(), 8u);
  std::set<const CSquareData*> visible(world->Visible().begin(), world->Visible().end());
  for (size_t i = 0; i < 8; ++i) EXPECT_TRUE(visible.count(order[i])) << i;
  // The whole world at level 0 needs 32 squares: the pool grows 20 -> 30 -> 40.
  ASSERT_TRUE(world->Culling(recti(-18000000, -9000000, 18000000, 9000000)));
  EXPECT_EQ(32u, world->Visible().size());
  EXPECT_EQ(41u, world->Provider().Nodes());
  std::set<uint32> indexes;
  for (const CSquareData* s : world->Visible()) indexes.insert(s->GetIndex());
  EXPECT_EQ(32u, indexes.size());
  for (const auto& e : world->Provider().Entries()) EXPECT_EQ(1, e.references);
}

TEST_F(WorldDataTest, TheCountryAtAPositionIncludingTheEastAndNorthEdges) {
  Writer w;
  w.blocks[Writer::kLands][0][Index(1, 1)] = QuarterLand(3);
  // The north-east square: a land along its east and north edges.
  Area ne;
  ne.cls = 9;
  ne.count = 5;
  ne.stored = {{2000000, 2000000}, {4500000, 2000000}, {4500000, 4500000}, {2000000, 4500000}};
  w.blocks[Writer::kLands][0][Index(7, 3)] = AreaRecord(ne);
  ASSERT_TRUE(Open(w));
  const int32 x1 = -13500000, y1 = -4500000;
  struct Case {
    int32 x, y, tolerance, country;
  } cases[] = {
      {x1 + 1000, y1 + 1000, 0, 3},
      {x1 + 3000000, y1 + 1000, 0, -1},
      {x1 + 2250100, y1 + 1000, 200, 3},
      {18000000, 8000000, 0, -1},  // the east edge of the land's bounds is outside
      {18000000, 8000000, 10, 9},
      {17000000, 9000000, 10, 9},  // the north edge belongs to the last row
      {18000001, 0, 0, -1},
      {0, -9000001, 0, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(c.country, world->GetCountryAt(vec2i(c.x, c.y), c.tolerance)) << c.x << " " << c.y;
  EXPECT_EQ(scene.locks, scene.unlocks);
  EXPECT_GT(scene.locks, 0);
  // The probe stays out of the pool.
  EXPECT_TRUE(world->Provider().Entries().empty());
  int32 distance = 0;
  EXPECT_EQ(3, world->GetNearestCountry(vec2i(x1 + 2260000, y1 + 1000), distance, 20000));
  EXPECT_EQ(10000, distance);
  EXPECT_EQ(-1, world->GetNearestCountry(vec2i(x1 + 2260000, y1 + 1000), distance, 5000));
  EXPECT_EQ(0x7FFFFFFF, distance);
}

TEST_F(WorldDataTest, TheCountryNameAndCodeAtAPosition) {
  const int32 austria = CountryIndexFromIso3("AUT");
  ASSERT_GT(austria, 0);
  Writer w;
  w.blocks[Writer::kLands][0][Index(1, 1)] = QuarterLand(austria);
  ASSERT_TRUE(Open(w));
  const vec2i land(-13500000 + 1000, -4500000 + 1000), nearLand(-13500000 + 2250100, -4500000 + 1000),
      sea(-13500000 + 3000000, -4500000 + 1000);
  tq7PWString name, code;
  ASSERT_TRUE(world->GetCountryNameAt(land, name));
  EXPECT_EQ(std::string(CountryNameFromIndex(austria)), std::string(tq7PAString(name).GetString()));
  ASSERT_TRUE(world->GetCountryCodeAt(land, code, 0));
  EXPECT_EQ("AUT", std::string(tq7PAString(code).GetString()));
  // The code look-up takes a tolerance; the name look-up asks for the land itself.
  code.AssignUTF8("none");
  EXPECT_FALSE(world->GetCountryCodeAt(nearLand, code, 0));
  EXPECT_TRUE(world->GetCountryCodeAt(nearLand, code, 200));
  EXPECT_EQ("AUT", std::string(tq7PAString(code).GetString()));
  EXPECT_FALSE(world->GetCountryNameAt(nearLand, name));
  EXPECT_FALSE(world->GetCountryNameAt(sea, name));
  EXPECT_FALSE(world->GetCountryCodeAt(vec2i(18000001, 0), code, 0));
}

TEST_F(WorldDataTest, ACoveringMapReloadsTheSquareAndALevelChangeEmptiesTheView) {
  Writer w;
  w.blocks[Writer::kLands][0][Index(4, 2)] = QuarterLand(3);
  ASSERT_TRUE(Open(w));
  const recti view(0, 0, 8999999, 4499999);  // squares (4, 2) and (5, 2)
  ASSERT_TRUE(world->Culling(view));
  ASSERT_EQ(2u, world->Visible().size());
  CSquareData* first = world->Visible()[0];
  EXPECT_EQ(-1, first->GetCoverId());
  EXPECT_EQ(1u, first->m_Lands.size());
  // A detailed map now covers square (4, 2).
  scene.coveringMapId = 77;
  scene.covered = {uint16(Index(5, 2) + 8), uint16(Index(4, 2))};
  world->RebuildCoveredSquares();
  EXPECT_EQ(uint16(Index(4, 2)), scene.covered[0]);  // sorted in place
  ASSERT_TRUE(world->Culling(view));
  ASSERT_EQ(2u, world->Visible().size());
  EXPECT_EQ(77, world->Visible()[0]->GetCoverId());
  EXPECT_TRUE(world->Visible()[0]->IsLoaded());
  EXPECT_EQ(-1, world->Visible()[1]->GetCoverId());
  EXPECT_EQ(2u, world->Provider().Entries().size());

  // Level 1 has two squares of 18000000: the view now needs one.
  const int drops = scene.drops;
  world->SetLevel(1, true);
  EXPECT_TRUE(world->Visible().empty());
  EXPECT_TRUE(world->Provider().Entries().empty());
  EXPECT_GT(scene.drops, drops);
  ASSERT_TRUE(world->Culling(view));
  ASSERT_EQ(1u, world->Visible().size());
  EXPECT_EQ(1u, world->Visible()[0]->GetIndex());
}

TEST_F(WorldDataTest, AFailedReadRecordsAnEngineErrorAndEmptiesTheView) {
  Writer w;
  w.blocks[Writer::kLands][0][Index(4, 2)] = Bytes{};  // present, but of size 0
  ASSERT_TRUE(Open(w));
  EXPECT_TRUE(world->Culling(recti(0, 0, 8999999, 4499999)));
  ASSERT_EQ(1u, scene.errors.size());
  EXPECT_EQ(int32(CWorldData::kReadErrorType), scene.errors[0].first);
  EXPECT_TRUE(world->Visible().empty());
  EXPECT_TRUE(world->Provider().Entries().empty());
  // A view without the broken square loads again.
  EXPECT_TRUE(world->Culling(recti(-9000000, 0, -1, 4499999)));
  EXPECT_EQ(2u, world->Visible().size());
}

TEST_F(WorldDataTest, SavedStatesHoldTheirOwnSquares) {
  Writer w;
  ASSERT_TRUE(Open(w));
  const recti a(0, 0, 8999999, 4499999), b(-18000000, -9000000, -9000001, -4500001);
  CWorldData::TState state;
  ASSERT_TRUE(world->Culling(a));
  world->SaveState(state);  // the first save makes the list only
  ASSERT_NE(nullptr, state.squares);
  EXPECT_TRUE(state.squares->empty());
  world->SaveState(state);
  ASSERT_EQ(2u, state.squares->size());
  for (const auto& e : world->Provider().Entries()) EXPECT_EQ(2, e.references);
  ASSERT_TRUE(world->Culling(b));
  // The saved squares kept their index and content while the view moved.
  EXPECT_EQ(4u, world->Provider().Entries().size());
  EXPECT_EQ(Index(4, 2), (*state.squares)[0]->GetIndex());
  world->RestoreState(state);
  ASSERT_EQ(2u, world->Visible().size());
  EXPECT_EQ(Index(4, 2), world->Visible()[0]->GetIndex());
  EXPECT_EQ(Index(5, 2), world->Visible()[1]->GetIndex());
  EXPECT_TRUE(world->Visible()[0]->IsLoaded() && world->Visible()[1]->IsLoaded());
  EXPECT_EQ(2u, world->Provider().Entries().size());
  world->DiscardState(state, 0, true);
  EXPECT_EQ(nullptr, state.squares);
  EXPECT_EQ(2u, world->Provider().Entries().size());
  for (const auto& e : world->Provider().Entries()) EXPECT_EQ(1, e.references);
  world->ReleaseAll();
  EXPECT_TRUE(world->Provider().Entries().empty());
}

TEST_F(WorldDataTest, RestoringAStateAtAnotherLevel) {
  Writer w;
  ASSERT_TRUE(Open(w));
  const recti a(0, 0, 8999999, 4499999);
  // A view never saved, of level 1: the squares of level 0 go before the
  // level changes, and none is left behind in the pool.
  ASSERT_TRUE(world->Culling(a));
  ASSERT_EQ(2u, world->Provider().Entries().size());
  CWorldData::TState never;
  never.level = 1;
  world->RestoreState(never);
  EXPECT_EQ(1u, world->GetLevel());
  EXPECT_TRUE(world->Visible().empty());
  EXPECT_TRUE(world->Provider().Entries().empty());
  ASSERT_TRUE(world->Culling(a));
  ASSERT_EQ(1u, world->Visible().size());
  world->ReleaseAll();
  EXPECT_TRUE(world->Provider().Entries().empty());

  // A saved level-0 view restored over level 1 takes its level with the
  // detailed map's covered squares of that level.
  world->SetLevel(0, true);
  CWorldData::TState saved;
  world->SaveState(saved);
  ASSERT_TRUE(world->Culling(a));
  world->SaveState(saved);
  world->SetLevel(1, true);
  ASSERT_TRUE(world->Culling(a));
  scene.coveringMapId = 7;
  scene.covered = {uint16(Index(5, 2))};
  const int drops = scene.drops;
  world->RestoreState(saved);
  EXPECT_EQ(0u, world->GetLevel());
  EXPECT_GT(scene.drops, drops);
  ASSERT_EQ(2u, world->Visible().size());
  // The covered square of the restored level is reloaded by the next culling.
  ASSERT_TRUE(world->Culling(a));
  ASSERT_EQ(2u, world->Visible().size());
  EXPECT_EQ(-1, world->Visible()[0]->GetCoverId());
  EXPECT_EQ(7, world->Visible()[1]->GetCoverId());
  world->DiscardState(saved, saved.level, true);
  world->ReleaseAll();
  EXPECT_TRUE(world->Provider().Entries().empty());
}

TEST_F(WorldDataTest, LabelItemsOfVisibleSquares) {
  Writer w;
  Area water;
  water.count = 5;
  water.stored = {{0, 0}, {1000000, 0}, {1000000, 1000000}, {0, 1000000}};
  w.blocks[Writer::kWaters][0][Index(4, 2)] = AreaRecord(water);
  ASSERT_TRUE(Open(w));
  scene.view = recti(0, 0, 8999999, 4499999);
  ASSERT_TRUE(world->Culling(scene.view));
  const uint32 i = Index(4, 2);
  ASSERT_EQ(1u, world->Visible()[0]->m_Waters.size());
  EXPECT_TRUE(world->IsSquareVisible(i));
  EXPECT_FALSE(world->IsSquareVisible(Index(0, 0)));
  EXPECT_TRUE(world->SetItemLabelled(i, 3, 0));
  EXPECT_NE(0u, world->Visible()[0]->m_Waters[0].flags & CSquareData::TArea::kLabelled);
  EXPECT_TRUE(world->ClearItemLabelled(i, 3, 0));
  EXPECT_EQ(0u, world->Visible()[0]->m_Waters[0].flags & CSquareData::TArea::kLabelled);
  EXPECT_FALSE(world->SetItemLabelled(i, 3, 1));
  EXPECT_FALSE(world->SetItemLabelled(Index(0, 0), 3, 0));
  world->CollectLabels();
  EXPECT_EQ((std::vector<uint32>{Index(4, 2), Index(5, 2)}), scene.labelled);
  scene.globeAltitude = true;
  world->CollectLabels();
  EXPECT_EQ(2u, scene.labelled.size());
}

class WorldDrawingTest : public WorldDataTest {
 protected:
  void SetUp() override {
    WorldDataTest::SetUp();
    if (!gl.ok()) GTEST_SKIP() << gl.error();
    scene.Attach(gl);
  }
  testing_support::HeadlessGL gl{96, 48};
};

TEST_F(WorldDrawingTest, LandsWatersAndBordersAreDrawnInEveryCopy) {
  Writer w;
  // Square (0, 2) at the date line: a land in its south-west quarter and a
  // water inside that land; a border across square (3, 2).
  w.blocks[Writer::kLands][0][Index(0, 2)] = QuarterLand(3);
  Area water;
  water.count = 5;
  water.stored = {{500000, 500000}, {1500000, 500000}, {1500000, 1500000}, {500000, 1500000}};
  w.blocks[Writer::kWaters][0][Index(0, 2)] = AreaRecord(water);
  w.blocks[Writer::kBorders][0][Index(3, 2)] = Border({{0, 2296875}, {4500000, 2296875}});
  ASSERT_TRUE(Open(w));
  // A view one and a half worlds wide: square (0, 2) is seen in copies 0 and 2.
  scene.view = recti(-18000000, 0, 36000000, 4500000);
  ASSERT_TRUE(world->Culling(scene.view));
  ASSERT_TRUE(world->Render());
  const uint32 red = 0xFF0000, blue = 0x0000FF, white = 0xFFFFFF, black = 0x000000;
  const int32 x0 = -18000000;
  struct Probe {
    const char* what;
    int32 x, y;
    uint32 colour;
  } probes[] = {
      {"land", x0 + 2000000, 2000000, red},
      {"land, east copy", x0 + 36000000 + 2000000, 2000000, red},
      {"water", x0 + 1000000, 1000000, blue},
      {"water, east copy", x0 + 36000000 + 1000000, 1000000, blue},
      {"beside the land", x0 + 3500000, 1000000, white},
      {"border", x0 + 3 * 4500000 + 2250000, 2296875, black},
  };
  for (const Probe& p : probes) EXPECT_EQ(p.colour, scene.PixelAt(vec2i(p.x, p.y))) << p.what;
  EXPECT_TRUE(scene.wrap);  // the wrap setting is back
}

// A world of six continents (each a few convex pieces, cut at the squares'
// edges into the squares' land records), two lakes and three borders, drawn
// whole at 512 x 256 in the map's colours over the sea: every continent's
// middle is land, the oceans between them sea, the lakes water, and the
// borders cross the lands where the data puts them.
class WorldPictureTest : public WorldDataTest {
 protected:
  void SetUp() override {
    WorldDataTest::SetUp();
    if (!gl.ok()) GTEST_SKIP() << gl.error();
    scene.landColour = 0xFF50A878u;    // 0xAABBGGRR: a green land
    scene.waterColour = 0xFFC88040u;   // lakes in the sea's blue
    scene.borderColour = 0xFF203040u;  // dark brown borders
    scene.clearColour = 0x4080C8;      // the sea
    scene.Attach(gl);
  }
  testing_support::HeadlessGL gl{512, 256};
};

// World coordinates: x east from -18000000, y north from -9000000.
typedef std::vector<Point> Ring;
Ring Ellipse(double cx, double cy, double rx, double ry) {
  Ring r;
  for (int i = 0; i < 32; ++i) {
    const double a = 2 * 3.14159265358979 * i / 32;
    r.push_back({int32_t(cx + rx * std::cos(a)), int32_t(cy + ry * std::sin(a))});
  }
  return r;
}
// The part of a convex ring inside [x0, x1] x [y0, y1].
Ring ClipRing(const Ring& ring, int64_t x0, int64_t y0, int64_t x1, int64_t y1) {
  Ring out = ring;
  for (int side = 0; side < 4 && !out.empty(); ++side) {
    auto inside = [&](const Point& p) {
      return side == 0 ? p.x >= x0 : side == 1 ? p.x <= x1 : side == 2 ? p.y >= y0 : p.y <= y1;
    };
    Ring in = out;
    out.clear();
    for (size_t i = 0; i < in.size(); ++i) {
      const Point a = in[i], b = in[(i + 1) % in.size()];
      if (inside(a)) out.push_back(a);
      if (inside(a) != inside(b)) {
        const double at = side < 2 ? double(side == 0 ? x0 : x1) : double(side == 2 ? y0 : y1);
        const double t = side < 2 ? (at - a.x) / double(b.x - a.x) : (at - a.y) / double(b.y - a.y);
        out.push_back({int32_t(std::lround(a.x + t * (b.x - a.x))), int32_t(std::lround(a.y + t * (b.y - a.y)))});
      }
    }
  }
  return out;
}
// Adds each ring, cut into the level-0 squares, as area records of a layer.
void AddRings(Writer& w, int layer, const std::vector<Ring>& rings, int cls) {
  for (uint32 row = 0; row < 4; ++row)
    for (uint32 col = 0; col < 8; ++col) {
      const int64_t ox = int64_t(col) * 4500000 - 18000000, oy = (int64_t(row) - 2) * 4500000;
      for (const Ring& ring : rings) {
        const Ring part = ClipRing(ring, ox, oy, ox + 4500000, oy + 4500000);
        if (part.size() < 3) continue;
        Area a;
        a.cls = cls;
        a.count = uint32_t(part.size() + 1);
        for (const Point& p : part) a.stored.push_back({int32_t(p.x - ox), int32_t(p.y - oy)});
        const Bytes b = AreaRecord(a);
        Bytes& block = w.blocks[layer][0][Index(col, row)];
        block.insert(block.end(), b.begin(), b.end());
      }
    }
}

TEST_F(WorldPictureTest, ContinentsLakesAndBordersOverTheSea) {
  Writer w;
  const std::vector<Ring> lands = {
      Ellipse(-11500000, 4000000, 3500000, 2600000), Ellipse(-9000000, 1000000, 1200000, 1800000),  // north
      Ellipse(-7500000, -3500000, 1900000, 3600000),                                                 // south
      Ellipse(1000000, 5000000, 3200000, 1700000),                                                   // the north-west
      Ellipse(2500000, -500000, 3000000, 3800000),                                                   // the south
      Ellipse(10000000, 4300000, 6500000, 2700000), Ellipse(8500000, 1200000, 2200000, 1400000),    // the east
      Ellipse(13500000, -4500000, 2600000, 1700000),                                                 // the far south-east
  };
  AddRings(w, Writer::kLands, lands, 3);
  AddRings(w, Writer::kWaters, {Ellipse(9500000, 5000000, 1100000, 600000), Ellipse(3000000, 0, 500000, 900000)}, -1);
  // Borders: north to south through the east, west to east through the
  // south and through the north-west; cut at the squares' edges.
  auto border = [&](Point a, Point b) {
    for (uint32 row = 0; row < 4; ++row)
      for (uint32 col = 0; col < 8; ++col) {
        const int32_t ox = int32_t(col) * 4500000 - 18000000, oy = (int32_t(row) - 2) * 4500000;
        const Ring part = ClipRing({a, b}, ox, oy, ox + 4500000, oy + 4500000);
        if (part.size() < 2) continue;
        Bytes& block = w.blocks[Writer::kBorders][0][Index(col, row)];
        const Bytes rec = Border({{part[0].x - ox, part[0].y - oy}, {part[1].x - ox, part[1].y - oy}});
        block.insert(block.end(), rec.begin(), rec.end());
      }
  };
  border({7000000, 1600000}, {7000000, 6900000});
  border({-200000, -1500000}, {5400000, -1500000});
  border({-2000000, 5200000}, {4000000, 5200000});
  ASSERT_TRUE(Open(w));
  scene.view = recti(-18000000, -9000000, 18000000, 9000000);
  ASSERT_TRUE(world->Culling(scene.view));
  ASSERT_TRUE(world->Render());
  testing_graphics::DumpFramebuffer(gl, "world_map_flat.png");
  const uint32 land = 0x78A850, sea = 0x4080C8, lake = 0x4080C8, edge = 0x403020;
  struct Probe {
    const char* what;
    int32 x, y;
    uint32 colour;
  } probes[] = {
      {"north-western continent", -12000000, 4500000, land}, {"south-western continent", -7500000, -4000000, land},
      {"the north-west", 0, 4800000, land},                  {"the south", 1500000, -3000000, land},
      {"the east", 12000000, 3500000, land},                 {"the far south-east", 13500000, -4500000, land},
      {"the western ocean", -3000000, -4000000, sea},        {"the eastern ocean", 7000000, -4000000, sea},
      {"the far west", -17500000, -7000000, sea},            {"the lake in the east", 9500000, 5000000, lake},
      {"the lake in the south", 3000000, 0, lake},           {"the border through the east", 7000000, 4000000, edge},
      {"the border through the south", 2000000, -1500000, edge},
  };
  for (const Probe& p : probes) EXPECT_EQ(p.colour, scene.PixelAt(vec2i(p.x, p.y))) << p.what << std::hex;
  // The lands cover about the area of their ellipses (a third of the world).
  const std::vector<uint8_t> px = gl.readPixels();
  int landPixels = 0;
  for (size_t i = 0; i < px.size(); i += 4) landPixels += (uint32(px[i]) << 16 | uint32(px[i + 1]) << 8 | px[i + 2]) == land;
  EXPECT_GT(landPixels, 512 * 256 / 5);
  EXPECT_LT(landPixels, 512 * 256 / 2);
}

TEST_F(WorldDrawingTest, TexturedSquaresAreRebuiltAfterAContextLoss) {
  Writer w;
  w.blocks[Writer::kTextures][0][Index(4, 2)] = worldmap_test::SolidJpeg(64, 64, 0, 200, 0);
  w.blocks[Writer::kTextures][0][Index(5, 2)] = worldmap_test::SolidJpeg(64, 64, 200, 200, 0);
  ASSERT_TRUE(Open(w));
  scene.flatAltitude = false;
  scene.view = recti(0, 0, 8999999, 4499999);
  ASSERT_TRUE(world->Culling(scene.view));
  ASSERT_TRUE(world->Render());
  EXPECT_EQ(2, scene.textures);
  EXPECT_EQ(4, scene.strips);  // two rows of strips per square
  auto near = [](uint32 got, uint32 want) {
    for (int s = 0; s < 24; s += 8)
      if (std::abs(int(got >> s & 255) - int(want >> s & 255)) > 8) return false;
    return true;
  };
  EXPECT_TRUE(near(scene.PixelAt(vec2i(2000000, 2000000)), 0x00C800)) << std::hex << scene.PixelAt(vec2i(2000000, 2000000));
  EXPECT_TRUE(near(scene.PixelAt(vec2i(6500000, 2000000)), 0xC8C800)) << std::hex << scene.PixelAt(vec2i(6500000, 2000000));
  ASSERT_TRUE(world->Render());
  EXPECT_EQ(2, scene.textures);  // made once
  world->OnContextReset();
  ASSERT_TRUE(world->Render());
  EXPECT_EQ(4, scene.textures);
  // Imagery shown instead: the lands draw nothing.
  scene.imagery = true;
  const int strips = scene.strips;
  ASSERT_TRUE(world->Render());
  EXPECT_EQ(strips, scene.strips);
  // Released squares delete their textures.
  world->ReleaseAll();
  EXPECT_EQ(2, scene.deletedTextures);
}

}  // namespace
