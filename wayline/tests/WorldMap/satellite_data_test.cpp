// The satellite layer: the level chosen for a view, the visible squares
// with their wrapped copies, coarser stored squares standing in for missing
// ones, download requests and the layer's start and stop.
#include <algorithm>
#include <array>
#include <cstdio>
#include <string>
#include <cstdlib>
#include <cstring>

#include "Engine/MapRes/WorldMap/SatelliteData.h"
#include "Engine/MapRes/WorldMap/SceneWorldMap.h"
#include "Graphics/gl_picture.h"
#include "jpeg_fixture.h"
#include "support/world_scene.h"
#include "sat_fixture.h"
#include "support/fake_host.h"
#include "support/satellite_scene.h"

namespace {

using namespace sat_test;

using wayline_test::SatelliteScene;

class SatelliteLayerTest : public SatZoneFixture {
 protected:
  void SetUp() override {
    SatZoneFixture::SetUp();
    tq7Platform::SetExternalFunctions(&host);
  }
  void TearDown() override {
    delete layer;
    layer = nullptr;
    SatZoneFixture::TearDown();
  }
  CSatelliteData& Start() {
    cache.Close();  // the stored squares are read by the layer's own cache
    layer = new CSatelliteData(&scene, folder.GetString());
    EXPECT_TRUE(layer->Init(true));
    return *layer;
  }
  const TSquare* Find(uint64 key) const {
    for (const TSquare& s : layer->Squares())
      if (s.nKey == key) return &s;
    return nullptr;
  }

  wayline_test::FakeHost host;
  SatelliteScene scene;
  CSatelliteData* layer = nullptr;
};

// Side of a level-L square in map units and the area a view needs to take
// that level on a viewport of D pixels: (side^2 << 12) / area < 104832 / D.
TEST_F(SatelliteLayerTest, TheLevelFollowsTheViewAreaModesAndAngle) {
  struct Case {
    uint32 mode;
    int32 side;  // of the square view
    uint32 viewport;
    float angle;
    int32 freeView;
    int32 level;
  } cases[] = {
      {0, 40000, 1000, 0, 0, -1},
      {ISatSquareHost::kImages, 40000, 1000, 0, 0, 10},
      // zoomed in further than level 10 allows
      {ISatSquareHost::kImages, 4000, 1000, 0, 0, -1},
      // terrain goes on to 13 and takes it when nothing coarser passes
      {ISatSquareHost::kTerrain, 4000, 1000, 0, 0, 13},
      {ISatSquareHost::kTerrain, 40000, 1000, 0, 0, 10},
      // a steep view compares with shift 10: one level coarser
      {ISatSquareHost::kImages, 40000, 1000, 60.0f, 0, 10},
      {ISatSquareHost::kImages, 40000, 1000, 70.0f, 0, 9},
      // a free-view drag takes one level less
      {ISatSquareHost::kImages, 40000, 1000, 0, 1, 9},
      {ISatSquareHost::kImages, 1000000, 40, 0, 0, 3},
  };
  CSatelliteData& l = Start();
  for (const Case& c : cases) {
    scene.mode = c.mode;
    scene.view = recti(0, 0, c.side, c.side);
    scene.viewport = c.viewport;
    scene.angle = c.angle;
    scene.freeView = c.freeView;
    EXPECT_EQ(c.level != -1, l.UpdateLevel()) << c.side << " " << c.mode;
    EXPECT_EQ(c.level, l.GetLevel()) << c.side << " " << c.mode << " " << c.angle;
    // without a mode bit the size is left as it was
    if (c.mode != 0) {
      EXPECT_EQ(c.level < 0 ? -1 : CSatQTreeZones::SquareSize(uint32(c.level)), l.SquareSizeFixed());
    }
    scene.freeView = 0;
    l.UpdateLevel();  // the drag ended: the level is chosen again
  }
}

TEST_F(SatelliteLayerTest, ViewsAcrossTheDateLineListTheFarSideOnceMore) {
  struct Case {
    recti view;
    uint32 mainColumn, copyColumn, copyFlag;
    int64 shift;
  } cases[] = {
      {recti(17600000, 0, 18400000, 1000000), 47, 0, TSquare::kEastCopy, CSatQTreeZones::kWorldWidth},
      {recti(-18400000, 0, -17600000, 1000000), 0, 47, TSquare::kWestCopy, -CSatQTreeZones::kWorldWidth},
  };
  for (const Case& c : cases) {
    // empty records: stored without an image, so nothing is asked for
    for (uint32 y = 11; y <= 13; ++y) {
      ASSERT_LE(0, Store(Key(c.mainColumn, y, 3), {}));
      ASSERT_LE(0, Store(Key(c.copyColumn, y, 3), {}));
    }
    CSatelliteData& l = Start();
    scene.view = c.view;
    scene.viewport = 30;
    ASSERT_TRUE(l.UpdateLevel());
    ASSERT_EQ(3, l.GetLevel());
    bool allReady = false;
    ASSERT_TRUE(l.UpdateSquares(c.view, allReady));
    EXPECT_TRUE(allReady);
    EXPECT_EQ(6u, l.Squares().size());
    for (uint32 y = 11; y <= 13; ++y) {
      const TSquare* main = Find(Key(c.mainColumn, y, 3));
      const TSquare* copy = Find(Key(c.copyColumn, y, 3));
      ASSERT_NE(nullptr, main);
      ASSERT_NE(nullptr, copy);
      EXPECT_EQ(uint32(TSquare::kNeeded | TSquare::kNoImage), main->nFlags);
      EXPECT_EQ(TSquare::kNeeded | TSquare::kNoImage | c.copyFlag, copy->nFlags);
      recti home = CSatQTreeZones::SquareRect(copy->nKey, 0);
      recti drawn = CSatelliteData::DrawRect(*copy);
      EXPECT_EQ(int64(home.left) + c.shift, drawn.left);
      EXPECT_EQ(CSatelliteData::DrawRect(*main).left, CSatQTreeZones::SquareRect(main->nKey, 0).left);
    }
    EXPECT_TRUE(l.AreSquaresStored());
    EXPECT_TRUE(scene.requests.empty());
    delete layer;
    layer = nullptr;
    ASSERT_TRUE(cache.Init(&zones, folder.GetString()));
  }
}

TEST_F(SatelliteLayerTest, AViewWiderThanTheWorldListsEachSquareOnce) {
  CSatelliteData& l = Start();
  scene.view = recti(-18400000, 0, 18400000, 1000000);
  scene.viewport = 1;
  ASSERT_TRUE(l.UpdateLevel());
  ASSERT_EQ(0, l.GetLevel());
  bool allReady = true;
  ASSERT_TRUE(l.UpdateSquares(scene.view, allReady));
  EXPECT_FALSE(allReady);
  ASSERT_EQ(6u, l.Squares().size());
  for (uint32 x = 0; x < 6; ++x) {
    const TSquare* s = Find(Key(x, 1, 0));
    ASSERT_NE(nullptr, s) << x;
    // needed by the main pass: the wrapped passes add no copy bits
    EXPECT_EQ(uint32(TSquare::kNeeded | TSquare::kPending), s->nFlags) << x;
  }
}

TEST_F(SatelliteLayerTest, AStoredCoarserSquareStandsInForMissingOnes) {
  struct Case {
    uint64 parent;  // the only stored square
    int32 side;
    uint32 viewport;
    int32 level;
    bool drawable;
  } cases[] = {
      // two levels up (the view's squares at level 3 lie under (5, 2) of level 1)
      {Key(5, 2, 1), 1000000, 40, 3, true},
      // offline, ten levels coarser: nothing worth drawing
      {Key(3, 1, 0), 40000, 1000, 10, false},
  };
  const auto jpeg = worldmap_test::SolidJpeg(256, 256, 0, 200, 0);
  for (const Case& c : cases) {
    ASSERT_LE(0, Store(c.parent, jpeg));
    CSatelliteData& l = Start();
    scene.view = recti(0, 0, c.side, c.side);
    scene.viewport = c.viewport;
    ASSERT_TRUE(l.UpdateLevel());
    ASSERT_EQ(c.level, l.GetLevel());
    bool allReady = true;
    ASSERT_TRUE(l.UpdateSquares(scene.view, allReady));
    EXPECT_FALSE(allReady);
    EXPECT_EQ(c.drawable, l.IsDrawable());
    const TSquare* sub = Find(c.parent);
    ASSERT_NE(nullptr, sub);
    EXPECT_EQ(uint32(TSquare::kNeeded | TSquare::kSubstitute | TSquare::kTerrainBits), sub->nFlags);
    ASSERT_NE(nullptr, sub->pData);
    EXPECT_TRUE(sub->pData->Image.HasBits());
    EXPECT_EQ(sub, &l.Squares().front());
    // offline: every missing square waits; no request, one pool entry
    for (const TSquare& s : l.Squares())
      if (&s != sub) {
        EXPECT_EQ(uint32(TSquare::kNeeded | TSquare::kPending), s.nFlags) << std::hex << s.nKey;
        EXPECT_EQ(nullptr, s.pData);
      }
    EXPECT_TRUE(scene.requests.empty());
    EXPECT_FALSE(l.AreSquaresStored());
    // the next frame keeps the substitute and loads nothing again
    ASSERT_TRUE(l.UpdateSquares(scene.view, allReady));
    EXPECT_EQ(sub->pData, Find(c.parent)->pData);
    EXPECT_EQ(1u, l.Provider().References(c.parent));
    delete layer;
    layer = nullptr;
    ASSERT_EQ(0, std::system(("rm -f '" + dir + "'*.sat").c_str()));
    ASSERT_TRUE(cache.Init(&zones, folder.GetString()));
  }
}

TEST_F(SatelliteLayerTest, MissingSquaresAreRequestedWithTheirZones) {
  for (bool accept : {true, false}) {
    scene.online = SatelliteScene::kNoService;  // no base squares at the start
    CSatelliteData& l = Start();
    scene.online = SatelliteScene::kConnected;
    scene.allowed = true;
    scene.accept = accept;
    scene.requests.clear();
    ASSERT_TRUE(l.UpdateLevel());
    ASSERT_EQ(3, l.GetLevel());
    bool allReady = true;
    ASSERT_TRUE(l.UpdateSquares(scene.view, allReady));
    EXPECT_FALSE(allReady);
    ASSERT_EQ(1u, scene.requests.size());
    const std::vector<uint64>& r = scene.requests[0];
    EXPECT_TRUE(std::is_sorted(r.begin(), r.end()));
    // nine squares of level 3 and the zones (level 3 roots are their own zones)
    EXPECT_EQ(9u, r.size());
    for (const TSquare& s : l.Squares())
      EXPECT_EQ(accept, (s.nFlags & TSquare::kPending) != 0) << std::hex << s.nKey;
    EXPECT_EQ(accept ? 9u : 0u, l.Pending().size());
    if (accept) {
      // a delivered square is no longer pending
      l.ClearPending(r[4]);
      EXPECT_EQ(8u, l.Pending().size());
      EXPECT_FALSE(Find(r[4])->nFlags & TSquare::kPending);
    }
    delete layer;
    layer = nullptr;
    ASSERT_TRUE(cache.Init(&zones, folder.GetString()));
  }
}

TEST_F(SatelliteLayerTest, DeeperSquaresAskForTheirZoneToo) {
  CSatelliteData& l = Start();
  scene.online = SatelliteScene::kConnected;
  scene.allowed = true;
  scene.view = recti(0, 0, 40000, 40000);
  scene.viewport = 1000;
  ASSERT_TRUE(l.UpdateLevel());
  ASSERT_EQ(10, l.GetLevel());
  bool allReady = true;
  ASSERT_TRUE(l.UpdateSquares(scene.view, allReady));
  ASSERT_FALSE(scene.requests.empty());
  const std::vector<uint64>& r = scene.requests.back();
  EXPECT_TRUE(std::is_sorted(r.begin(), r.end()));
  EXPECT_TRUE(std::adjacent_find(r.begin(), r.end()) == r.end());
  // every level-10 square's zone root (level 7) is asked for once
  for (const TSquare& s : l.Squares()) {
    uint64 zone;
    uint32 index;
    ASSERT_TRUE(l.Zones().GetZoneKey(s.nKey, zone, index));
    EXPECT_TRUE(std::binary_search(r.begin(), r.end(), zone)) << std::hex << zone;
    EXPECT_TRUE(std::binary_search(l.Pending().begin(), l.Pending().end(), zone));
  }
}

TEST_F(SatelliteLayerTest, StartsAreCountedAndTheLastStopClosesTheFiles) {
  scene.online = SatelliteScene::kConnected;
  CSatelliteData& l = Start();
  // the start asks for the 18 level-0 squares and their 72 children
  ASSERT_EQ(1u, scene.requests.size());
  EXPECT_EQ(90u, scene.requests[0].size());
  EXPECT_EQ(90u, l.Pending().size());
  EXPECT_EQ(1, log.Count("Memory used by satellite data manager: "));
  EXPECT_TRUE(l.Init(true));
  EXPECT_EQ(1u, scene.requests.size());
  EXPECT_TRUE(l.Init(false));
  EXPECT_TRUE(l.Cache().IsOpen());
  EXPECT_EQ(0, scene.cancels);
  EXPECT_TRUE(l.Init(false));
  EXPECT_FALSE(l.Cache().IsOpen());
  EXPECT_EQ(1, scene.cancels);
  EXPECT_TRUE(l.Pending().empty());
  EXPECT_TRUE(l.Init(false));  // no user left: nothing happens
}

TEST_F(SatelliteLayerTest, AStartWithoutADataFolderFails) {
  cache.Close();
  layer = new CSatelliteData(&scene, u"");
  ClearError();
  EXPECT_FALSE(layer->Init(true));
  EXPECT_EQ(-1, layer->GetLevel());
  EXPECT_FALSE(layer->Cache().IsOpen());
  EXPECT_EQ(1, log.Count("Error initializing satellite data manager ( "));
  EXPECT_EQ(1, LastType());
}

TEST_F(SatelliteLayerTest, ViewStatesAndContextLossKeepThePoolConsistent) {
  const auto jpeg = worldmap_test::SolidJpeg(256, 256, 10, 20, 200);
  for (uint32 x = 23; x <= 25; ++x)
    for (uint32 y = 11; y <= 13; ++y) ASSERT_LE(0, Store(Key(x, y, 3), jpeg));
  CSatelliteData& l = Start();
  ASSERT_TRUE(l.UpdateLevel());
  bool allReady = false;
  ASSERT_TRUE(l.UpdateSquares(scene.view, allReady));
  EXPECT_TRUE(allReady);
  EXPECT_TRUE(l.IsDrawable());
  ASSERT_EQ(9u, l.Squares().size());
  EXPECT_GT(l.GetMemoryUsed(), 9u * 256 * 256 * 2);

  CSatelliteData::TViewState* state = new CSatelliteData::TViewState();
  l.SaveViewState(*state);
  ASSERT_NE(nullptr, state->squares);
  EXPECT_EQ(9u, state->squares->size());
  EXPECT_EQ(3, state->level);

  // a GL context loss: the list is released and the pool forgets textures
  l.Squares().front().pData->nTexIndex = 5;
  EXPECT_TRUE(l.OnContextReset());
  EXPECT_TRUE(l.Squares().empty());
  for (const auto& ref : l.Provider().Table()) EXPECT_EQ(ISatTextures::kNoTexture, ref.data->nTexIndex);

  EXPECT_EQ(9u, l.Provider().Table().size());

  l.RestoreViewState(*state);
  EXPECT_EQ(9u, l.Squares().size());
  EXPECT_TRUE(l.IsDrawable());
  for (const TSquare& sq : l.Squares()) EXPECT_EQ(2u, l.Provider().References(sq.nKey));
  // the saved list and the restored one each hold a reference
  l.ReleaseViewState(state, true);
  EXPECT_EQ(nullptr, state);
  for (const TSquare& sq : l.Squares()) EXPECT_EQ(1u, l.Provider().References(sq.nKey));
  l.ReleaseHeldSquares();
  EXPECT_TRUE(l.Provider().Table().empty());

  // Releasing all squares takes the saved lists of the map views with the layer's own.
  ASSERT_TRUE(l.UpdateSquares(scene.view, allReady));
  CSatelliteData::TViewState* saved[2] = {new CSatelliteData::TViewState(), new CSatelliteData::TViewState()};
  l.SaveViewState(*saved[0]);
  l.ReleaseAllSquares({saved[0], saved[1], nullptr});
  EXPECT_TRUE(saved[0]->squares->empty());
  EXPECT_TRUE(l.Squares().empty());
  EXPECT_TRUE(l.Provider().Table().empty());
  for (CSatelliteData::TViewState*& s : saved) l.ReleaseViewState(s, true);
}

// The scene's world map keeps the imagery of each saved view: the saved
// lists hold references until they are restored over or dropped, and go
// before the imagery closes.
TEST_F(SatelliteLayerTest, TheWorldMapsSavedViewsHoldTheirImagery) {
  const auto jpeg = worldmap_test::SolidJpeg(256, 256, 10, 20, 200);
  for (uint32 x = 23; x <= 25; ++x)
    for (uint32 y = 11; y <= 13; ++y) ASSERT_LE(0, Store(Key(x, y, 3), jpeg));
  cache.Close();
  std::unique_ptr<CSceneWorldMap> map(new CSceneWorldMap());
  ASSERT_TRUE(map->StartImagery(&scene, folder.GetString()));
  CSatelliteData& l = *map->satellite;
  ASSERT_TRUE(l.UpdateLevel());
  bool allReady = false;
  ASSERT_TRUE(l.UpdateSquares(scene.view, allReady));
  ASSERT_EQ(9u, l.Squares().size());
  const uint64 first = l.Squares().front().nKey;

  {
    CSceneWorldMap::TState a;
    map->SaveState(a);
    ASSERT_NE(nullptr, a.satellite);
    EXPECT_EQ(9u, a.satellite->squares->size());
    EXPECT_EQ(2u, l.Provider().References(first));
    EXPECT_EQ(1u, map->SavedStates());
    map->SaveState(a);  // saved over: still one reference of its own
    EXPECT_EQ(2u, l.Provider().References(first));
    EXPECT_EQ(1u, map->SavedStates());
    // Another view shows nothing; restoring the first brings its squares.
    CSceneWorldMap::TState b;
    l.ReleaseHeldSquares();
    map->SaveState(b);
    EXPECT_TRUE(b.satellite->squares->empty());
    map->RestoreState(a);
    EXPECT_EQ(9u, l.Squares().size());
    EXPECT_EQ(2u, l.Provider().References(first));
    map->DiscardState(b, true);
    EXPECT_EQ(nullptr, b.satellite);
    EXPECT_EQ(1u, map->SavedStates());
  }  // a state that goes while the world map lives gives its squares back
  EXPECT_EQ(0u, map->SavedStates());
  EXPECT_EQ(1u, l.Provider().References(first));

  // Releasing the squares takes the saved lists too; so does closing the
  // imagery, whose pool empties.
  CSceneWorldMap::TState c;
  map->SaveState(c);
  map->ReleaseSquares();
  EXPECT_TRUE(c.satellite->squares->empty());
  EXPECT_TRUE(l.Provider().Table().empty());
  ASSERT_TRUE(l.UpdateSquares(scene.view, allReady));
  map->SaveState(c);
  EXPECT_EQ(2u, l.Provider().References(first));
  // A lost GL context: the saved lists go with the shown one.
  map->imageryObserver.OnContextReset();
  EXPECT_TRUE(c.satellite->squares->empty());
  EXPECT_TRUE(l.Squares().empty());
  ASSERT_TRUE(l.UpdateSquares(scene.view, allReady));
  map->SaveState(c);
  EXPECT_EQ(2u, l.Provider().References(first));
  map->ReleaseImagery();
  EXPECT_TRUE(c.satellite->squares->empty());
  EXPECT_TRUE(l.Provider().Table().empty());

  // A state that outlives the world map only frees its lists.
  CSceneWorldMap::TState late;
  map->SaveState(late);
  map.reset();
}

TEST_F(SatelliteLayerTest, CrossingLevel11WithBothModesReadsTheSquaresAgain) {
  const auto jpeg = worldmap_test::SolidJpeg(256, 256, 0, 0, 250);
  for (uint32 x = 3071; x <= 3072; ++x)
    for (uint32 y = 1535; y <= 1536; ++y) ASSERT_LE(0, Store(Key(x, y, 10), jpeg));
  scene.mode = ISatSquareHost::kImages | ISatSquareHost::kTerrain;
  scene.viewport = 10;
  scene.view = recti(0, 0, 5000, 5000);
  CSatelliteData& l = Start();
  ASSERT_EQ(10, l.GetLevel());
  bool allReady = false;
  ASSERT_TRUE(l.UpdateSquares(scene.view, allReady));
  EXPECT_TRUE(allReady);
  ASSERT_EQ(4u, l.Squares().size());
  // the squares were drawn: textures only, images gone
  uint32 id = 70;
  for (const TSquare& s : l.Squares()) {
    s.pData->Image.Destroy();
    s.pData->nTexIndex = id++;
  }
  scene.view = recti(0, 0, 2500, 2500);
  ASSERT_TRUE(l.UpdateLevel());
  EXPECT_EQ(11, l.GetLevel());
  EXPECT_EQ((std::vector<uint32>{70, 71, 72, 73}), scene.deleted);
  for (const TSquare& s : l.Squares()) {
    EXPECT_TRUE(s.pData->Image.HasBits()) << std::hex << s.nKey;
    EXPECT_EQ(ISatTextures::kNoTexture, s.pData->nTexIndex);
  }
  // images only: the same change of level reads nothing again
  scene.mode = ISatSquareHost::kImages;
  scene.deleted.clear();
  scene.view = recti(0, 0, 5000, 5000);
  ASSERT_TRUE(l.UpdateLevel());
  EXPECT_EQ(10, l.GetLevel());
  EXPECT_TRUE(scene.deleted.empty());
}

TEST_F(SatelliteLayerTest, SquaresAreDrawnAsImagesOrPlainQuads) {
  const uint64 plain = Key(23, 11, 3), image = Key(24, 11, 3);
  ASSERT_LE(0, Store(plain, {}));
  ASSERT_LE(0, Store(image, worldmap_test::SolidJpeg(200, 100, 250, 0, 0)));
  CSatelliteData& l = Start();
  scene.view = recti(-100000, -700000, 1000000, -600000);  // row 11 only
  scene.viewport = 4;
  ASSERT_TRUE(l.UpdateLevel());
  ASSERT_EQ(3, l.GetLevel());
  bool allReady = false;
  ASSERT_TRUE(l.UpdateSquares(scene.view, allReady));
  ASSERT_NE(nullptr, Find(image));
  ASSERT_NE(nullptr, Find(image)->pData);

  ASSERT_TRUE(l.Render());
  // the missing third square (25, 11) has nothing to draw
  std::vector<std::string> expected = {"fill",           "tex on", "tex off",  "quad 00000000", "tex on",
                                       "load 200x100",   "bind 40", "quad ffffffff uv", "tex off"};
  EXPECT_EQ(expected, scene.calls);
  ASSERT_EQ(2u, scene.quads.size());
  const recti r = CSatQTreeZones::SquareRect(image, 0);
  EXPECT_EQ(float(r.left), scene.quads[1][0].x);
  EXPECT_EQ(float(r.top), scene.quads[1][0].z);
  EXPECT_EQ(float(r.right), scene.quads[1][2].x);
  EXPECT_EQ(float(r.bottom), scene.quads[1][2].z);
  ASSERT_EQ(1u, scene.uvs.size());
  EXPECT_FLOAT_EQ(0.4f / 200, scene.uvs[0][0].x);
  EXPECT_FLOAT_EQ(1 - 0.4f / 100, scene.uvs[0][0].y);
  EXPECT_FLOAT_EQ(1 - 0.4f / 200, scene.uvs[0][2].x);
  EXPECT_FLOAT_EQ(0.4f / 100, scene.uvs[0][2].y);
  // only the texture is kept; the next frame binds it without loading
  EXPECT_FALSE(Find(image)->pData->Image.HasBits());
  EXPECT_EQ(40u, Find(image)->pData->nTexIndex);
  scene.calls.clear();
  ASSERT_TRUE(l.Render());
  EXPECT_EQ(0, std::count(scene.calls.begin(), scene.calls.end(), "load 200x100"));
  EXPECT_EQ(1, std::count(scene.calls.begin(), scene.calls.end(), "bind 40"));

  // images not shown and terrain off: nothing drawn
  struct Case {
    uint32 mode;
    bool gate;
    bool draws;
  } cases[] = {
      {0, true, false},
      {ISatSquareHost::kImages, false, false},
      {ISatSquareHost::kTerrain, false, true},
  };
  for (const Case& c : cases) {
    scene.mode = c.mode;
    scene.gate = c.gate;
    scene.calls.clear();
    EXPECT_TRUE(l.Render());
    EXPECT_EQ(c.draws, !scene.calls.empty()) << c.mode << " " << c.gate;
  }
}

using wayline_test::GLSatelliteScene;

class SatelliteDrawingTest : public SatZoneFixture {
 protected:
  void SetUp() override {
    SatZoneFixture::SetUp();
    tq7Platform::SetExternalFunctions(&host);
    if (!gl.ok()) GTEST_SKIP() << gl.error();
    scene.gl = &gl;
    scene.program = worldmap_test::UseProgram(
        "attribute vec2 p; attribute vec2 t; varying vec2 vt; void main() { vt = t; gl_Position = vec4(p, 0.0, 1.0); }",
        "precision mediump float; uniform float tex; uniform sampler2D s; varying vec2 vt;"
        "void main() { gl_FragColor = tex > 0.5 ? texture2D(s, vt) : vec4(0.0, 0.0, 0.0, 1.0); }");
    glViewport(0, 0, gl.width(), gl.height());
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  void TearDown() override {
    delete layer;
    SatZoneFixture::TearDown();
  }
  testing_support::HeadlessGL gl{384, 192};
  wayline_test::FakeHost host;
  GLSatelliteScene scene;
  CSatelliteData* layer = nullptr;
};

// Aerial-looking images: fields in stripes crossed by a road, a lake with a
// sandy shore, and a coarser forest square whose grid of paths is twice as
// wide apart.
std::vector<uint8_t> Fields() {
  return worldmap_test::PatternJpeg(256, 256, [](int32 x, int32 y, uint8* c) {
    const bool road = std::abs(x - y / 3 - 20) < 5, dark = (x / 32) % 2 == 1;
    c[0] = road ? 200 : dark ? 120 : 150, c[1] = road ? 200 : dark ? 140 : 170, c[2] = road ? 190 : dark ? 50 : 60;
  });
}
std::vector<uint8_t> Lake() {
  return worldmap_test::PatternJpeg(256, 256, [](int32 x, int32 y, uint8* c) {
    const float d = std::hypot(float(x) - 128, float(y) - 128);
    const bool water = d < 100, shore = d < 112;
    c[0] = water ? 40 : shore ? 220 : 110, c[1] = water ? 90 : shore ? 200 : 150, c[2] = water ? 170 : shore ? 140 : 60;
  });
}
std::vector<uint8_t> Forest() {
  return worldmap_test::PatternJpeg(256, 256, [](int32 x, int32 y, uint8* c) {
    const bool path = x % 64 < 3 || y % 64 < 3;
    c[0] = path ? 170 : 40, c[1] = path ? 150 : 90, c[2] = path ? 110 : 40;
  });
}

TEST_F(SatelliteDrawingTest, EachSquareShowsItsOwnImageAndACoarserOneFillsTheGap) {
  // Row 11 of level 3: squares 23 (fields) and 24 (a lake) stored, 25
  // missing; the level-2 square over it (12, 5), a forest, stands in.
  ASSERT_LE(0, Store(Key(23, 11, 3), Fields()));
  ASSERT_LE(0, Store(Key(24, 11, 3), Lake()));
  ASSERT_LE(0, Store(Key(12, 5, 2), Forest()));
  cache.Close();
  layer = new CSatelliteData(&scene, folder.GetString());
  ASSERT_TRUE(layer->Init(true));
  // Across the three squares and the whole height of their row (2 : 1, as
  // the picture).
  scene.view = recti(-400000, -749000, 1100000, 1000);
  scene.viewport = 16;  // picks level 3 for this view
  ASSERT_TRUE(layer->UpdateLevel());
  ASSERT_EQ(3, layer->GetLevel());

  bool allReady = true;
  ASSERT_TRUE(layer->UpdateSquares(scene.view, allReady));
  ASSERT_TRUE(layer->Render());
  testing_graphics::DumpFramebuffer(gl, "satellite_squares.png");
  // The nearest of the images' main colours: fields, lake water, forest.
  auto kind = [](uint32 rgb) {
    const int c[3] = {int(rgb >> 16 & 255), int(rgb >> 8 & 255), int(rgb & 255)};
    const struct {
      char kind;
      int rgb[3];
    } refs[] = {{'f', {135, 155, 55}}, {'l', {40, 90, 170}}, {'w', {40, 90, 40}}};
    char best = '?';
    int bestD = 40 * 40 * 3;
    for (const auto& r : refs) {
      int d = 0;
      for (int i = 0; i < 3; ++i) d += (c[i] - r.rgb[i]) * (c[i] - r.rgb[i]);
      if (d < bestD) best = r.kind, bestD = d;
    }
    return best;
  };
  const int32 y = -500000;
  struct Probe {
    uint64 key;
    char kind;
  } probes[] = {{Key(23, 11, 3), 'f'}, {Key(24, 11, 3), 'l'}, {Key(25, 11, 3), 'w'}};
  for (const Probe& p : probes) {
    const recti r = CSatQTreeZones::SquareRect(p.key, 0);
    const int32 x = (std::max(r.left, scene.view.left) + std::min(r.right, scene.view.right)) / 2;
    EXPECT_EQ(p.kind, kind(scene.PixelAt(x, y))) << std::hex << scene.PixelAt(x, y);
  }
}

}  // namespace
