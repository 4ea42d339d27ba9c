// The label kinds the scene gives its label manager: the flags of the
// navigation service's route, the world map's city names from the squares
// in view (dropping the countries an installed map covers), and what the
// country labels read of the scene.
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Engine/Managers/SceneLabelKinds.h"
#include "Engine/MapRes/MapInfo.h"
#include "Engine/QTMap/QTMapLoader.h"
#include "engine_fixture.h"
#include "town_route.h"

namespace engine_test {
namespace {

// The camera's eye over a map point (map units), at its altitude.
void PlaceEyeAt(CMapController& mc, const vec2i& p) {
  C3DCamera& cam = mc.GetCamera();
  cam.SetPositionS(p.x * 32, cam.GetPosition().y, p.y * 32, nullptr, false);
}

// A waypoint of the town's street 2.
CBaseWaypoint OnStreet2(int32 east) {
  CBaseWaypoint w;
  w.SetPosition(OnStreet(2, east));
  return w;
}

class SceneLabelsTest : public TownRouteHost<EngineTest> {
 protected:
  // The engine with the map language unknown (the countries' own names) and
  // its view over Albania, framed.
  TestView& LookAtAlbania() {
    host.language = TLanguageCode("qaa");
    host.hasLanguage = true;
    EXPECT_TRUE(MakeEngine());
    TestView& v = AttachView(1);
    PlaceEyeAt(controller(), vec2i(2007019, 4085786));
    controller().GetCamera().Update();
    scene().SetRedrawFlags(3);
    Ticks(20);
    return v;
  }
  // The engine with a map service over the town, a route along street
  // 2 calculated and shown, the view on the town (the world map has the
  // town's land, where the scene finds the town).
  void StartWithRoute() {
    WriteTownWorld();
    ASSERT_TRUE(MakeEngine());
    TestView& v = AttachView(1, true, 480, 640, true);
    ASSERT_NO_FATAL_FAILURE(CalculateTownRoute(1, {OnStreet(2, 100), OnStreet(2, 700)}, id));
    nav = scene().GetNavigationService();
    routing = nav->GetRouteInstanceData(id);
    ASSERT_NO_FATAL_FAILURE(ShowTownRoute(v.service, id));
    controller().SetView(recti(kTownX0, kTownY0, kTownX0 + 900, kTownY0 + 900), 6);
  }
  // The route bound to the navigation, its drawing culled for the view.
  void Bind() {
    scene().GetNavigationSys().SetRoutingObj(nullptr, id, server->GetClient(), 0xFFFFFFFFu);
    Cull();
  }
  void Cull() { nav->UpdateRouteDrawing(); }
  void TearDown() override {
    if (nav) scene().GetNavigationSys().SetRoutingObj(nullptr, CNavigationSys::kNoRoute, nullptr, 0xFFFFFFFFu);
    TownRouteHost<EngineTest>::TearDown();
  }
  template <class T>
  std::vector<const T*> Labels(int32 layer) {
    std::vector<const T*> out;
    for (TLabelItemBase* l : labels().GetLabels())
      if (l->m_nLayer == layer)
        if (const T* t = dynamic_cast<const T*>(l)) out.push_back(t);
    return out;
  }
  // The waypoint labels' numbers and places (map units), by number.
  std::vector<std::pair<int32, vec2i>> WaypointPlaces() {
    std::vector<std::pair<int32, vec2i>> out;
    for (const TWaypointLabel* l : Labels<TWaypointLabel>(kLayerWAYP))
      out.push_back({l->m_nNumber, vec2i(l->m_WorldPos.x / 32, l->m_WorldPos.y / 32)});
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return out;
  }
  using Places = std::vector<std::pair<int32, vec2i>>;
  uint32 id = 0;
  CNavigationService* nav = nullptr;
  CRoutingEngine* routing = nullptr;
};

TEST_F(SceneLabelsTest, TheNavigationServicesRouteGetsItsWaypointFlags) {
  ASSERT_NO_FATAL_FAILURE(StartWithRoute());
  Cull();
  // a route the view shows is labelled, bound to the navigation or not
  labels().CollectLabels();
  EXPECT_EQ(2u, Labels<TWaypointLabel>(kLayerWAYP).size());
  labels().RemoveWaypointLabels(nullptr, nullptr);
  Bind();
  scene().GetNavigationSys().SetNavigationActive(false);  // not the navigation route
  labels().CollectLabels();
  std::vector<const TWaypointLabel*> w = Labels<TWaypointLabel>(kLayerWAYP);
  ASSERT_EQ(2u, w.size());
  const TWaypointLabel* start = w[0]->m_nIndex == 0 ? w[0] : w[1];
  const TWaypointLabel* destination = w[0]->m_nIndex == 0 ? w[1] : w[0];
  EXPECT_EQ(6036, start->m_nIconId);
  EXPECT_EQ(6034, destination->m_nIconId);
  EXPECT_EQ(0u, std::u16string(start->m_pText).rfind(u"1. ", 0)) << "numbered";
  EXPECT_EQ(0u, std::u16string(destination->m_pText).rfind(u"2. ", 0));
  EXPECT_EQ((Places{{1, OnStreet(2, 100)}, {2, OnStreet(2, 700)}}), WaypointPlaces());
  // kept in the next frame, not collected twice
  labels().CollectLabels();
  EXPECT_EQ(2u, Labels<TWaypointLabel>(kLayerWAYP).size());
  // as the navigation route its start is a via point
  labels().RemoveWaypointLabels(nullptr, nullptr);
  scene().GetNavigationSys().SetNavigationActive(true);
  labels().CollectLabels();
  w = Labels<TWaypointLabel>(kLayerWAYP);
  ASSERT_EQ(2u, w.size());
  EXPECT_EQ(6035, (w[0]->m_nIndex == 0 ? w[0] : w[1])->m_nIconId);
  EXPECT_EQ(6034, (w[0]->m_nIndex == 0 ? w[1] : w[0])->m_nIconId);

  // a new waypoint in the route's list: the route's labels go with the old
  // ones at once
  ASSERT_TRUE(routing->GetWaypoints()->InsertWaypoint(OnStreet2(400), 1, true));
  EXPECT_TRUE(Labels<TWaypointLabel>(kLayerWAYP).empty());
  Cull();
  labels().CollectLabels();
  EXPECT_EQ((Places{{1, OnStreet(2, 100)}, {2, OnStreet(2, 400)}, {3, OnStreet(2, 700)}}), WaypointPlaces());
}

TEST_F(SceneLabelsTest, WaypointChangesOfTheRoutesEngineRebuildItsFlags) {
  ASSERT_NO_FATAL_FAILURE(StartWithRoute());
  Bind();
  IUpdateRouteDrawing* observer = nav;
  CRouteDrawingData* drawing = nav->GetRoute(id);
  ASSERT_EQ(2u, drawing->GetWaypointCount());
  labels().CollectLabels();
  const Places before{{1, OnStreet(2, 100)}, {2, OnStreet(2, 700)}};
  EXPECT_EQ(before, WaypointPlaces());

  // a new GPS waypoint and changes without a known engine leave the flags
  routing->GetWaypoints()->GetWaypoint(1)->SetPosition(OnStreet(2, 600));
  observer->UpdateWaypoints(routing, eWpDrawGPS);
  observer->UpdateWaypoints(nullptr, eWpDrawInserted);
  EXPECT_EQ(2u, drawing->GetWaypointCount());
  EXPECT_EQ(before, WaypointPlaces());

  // the route's own change takes the old flags' labels away at once
  observer->UpdateWaypoints(routing, eWpDrawInserted);
  EXPECT_EQ(2u, drawing->GetWaypointCount());
  EXPECT_TRUE(Labels<TWaypointLabel>(kLayerWAYP).empty());
  Cull();
  labels().CollectLabels();
  EXPECT_EQ((Places{{1, OnStreet(2, 100)}, {2, OnStreet(2, 600)}}), WaypointPlaces());
  // all waypoints deleted: no records, no labels
  ASSERT_TRUE(routing->GetWaypoints()->DeleteAllWaypoints());
  EXPECT_EQ(0u, drawing->GetWaypointCount());
  EXPECT_TRUE(Labels<TWaypointLabel>(kLayerWAYP).empty());
}

TEST_F(SceneLabelsTest, WorldSquaresGiveCityNamesOfCountriesNoInstalledMapCovers) {
  // The scene's world file: two cities in level-0 square 0, one of a
  // country the town map covers, a capital of another one.
  const uint8_t covered = 0x51, open = 0x30;
  wwm_test::Writer w;
  w.languages = {"eng"};
  w.names = {{{1, "Covered"}}, {{1, "Lisbon"}}, {{1, "Tagus"}}};
  std::vector<uint32_t> offsets;
  w.Build(&offsets);
  wwm_test::Bytes nodes = wwm_test::NodeRecord(covered, 1000, 1000, 100000, true, offsets[0]);
  const wwm_test::Bytes capital = wwm_test::NodeRecord(open, 2000, 2000, 500000, false, offsets[1]);
  nodes.insert(nodes.end(), capital.begin(), capital.end());
  w.blocks[wwm_test::Writer::kNodes][0][0] = nodes;
  // and a named water there
  wwm_test::Area water;
  water.count = 5;
  water.stored = {{0, 0}, {1000000, 0}, {1000000, 1000000}, {0, 1000000}};
  water.name = offsets[2];
  w.blocks[wwm_test::Writer::kWaters][0][0] = wwm_test::AreaRecord(water);
  wayline_test::WriteFile(phone + "Data/Res/WWM.mmd", w.Build());
  ASSERT_TRUE(MakeEngine());
  AttachView(7);
  const CTQ7MapInfo* info = scene().GetCurrentMap()->GetMapDB().GetMapInfo();
  ASSERT_NE(nullptr, info);
  ASSERT_TRUE(info->HasCountry(covered));
  ASSERT_FALSE(info->HasCountry(open));

  CWorldData& world = scene().GetWorldMap().data;
  world.SetLevel(0, true);
  ASSERT_TRUE(world.Culling(recti(-18000000, -9000000, -13500001, -4500001)));
  ASSERT_EQ(1u, world.Visible().size());
  CSquareData& square = *world.Visible()[0];
  ASSERT_TRUE(square.IsLoaded());
  ASSERT_EQ(2u, square.m_Nodes.size());
  for (CSquareData::TNode& n : square.m_Nodes) n.flags |= CSquareData::kRecordVisible;
  ASSERT_EQ(1u, square.m_Waters.size());
  square.m_Waters[0].flags |= CSquareData::kRecordVisible;

  // at the low altitude the water gets no name
  controller().GetCamera().SetPosition(0, 50000, 0);
  world.CollectLabels();
  EXPECT_TRUE(Labels<TLabelArea>(kLayerWWAT).empty());
  labels().ClearLabels(false);
  for (CSquareData::TNode& n : square.m_Nodes) n.flags = CSquareData::kRecordVisible;

  controller().GetCamera().SetPosition(0, 100000, 0);  // above it, below the globe
  world.CollectLabels();
  std::vector<const TLabelArea*> waters = Labels<TLabelArea>(kLayerWWAT);
  ASSERT_EQ(1u, waters.size());
  EXPECT_EQ(u"Tagus", std::u16string(waters[0]->m_pText));
  std::vector<const TLabelNode*> cities = Labels<TLabelNode>(kLayerWCIT);
  ASSERT_EQ(1u, cities.size());
  EXPECT_EQ(u"Lisbon", std::u16string(cities[0]->m_pText));
  EXPECT_EQ(1, cities[0]->m_bCapital);
  EXPECT_EQ(0u, square.m_Nodes[0].flags & CSquareData::kRecordVisible);  // the covered country's city
  // the label stays while its square marks it, and goes with the mark
  labels().UpdateKeptLabels();
  ASSERT_EQ(1u, Labels<TLabelNode>(kLayerWCIT).size());
  square.ClearLabelCollected(0, 1);
  labels().UpdateKeptLabels();
  EXPECT_TRUE(Labels<TLabelNode>(kLayerWCIT).empty());
  // the water name goes when the camera comes down to the low altitude
  EXPECT_EQ(1u, Labels<TLabelArea>(kLayerWWAT).size());
  controller().GetCamera().SetPosition(0, 50000, 0);
  labels().UpdateKeptLabels();
  EXPECT_TRUE(Labels<TLabelArea>(kLayerWWAT).empty());
}


// A world file with one city of each of two countries: Lisbon in the
// level-0 square 28 (east of 0, north of 4,500,000), and a city of country
// 0, which the globe names too.
void WriteTwoCities(const std::string& path) {
  wwm_test::Writer w;
  w.languages = {"eng"};
  w.names = {{{1, "Lisbon"}}, {{1, "Quito"}}};
  std::vector<uint32_t> offsets;
  w.Build(&offsets);
  wwm_test::Bytes nodes = wwm_test::NodeRecord(0x30, 1600000, 250000, 500000, false, offsets[0]);
  const wwm_test::Bytes globe = wwm_test::NodeRecord(0, 1700000, 350000, 900000, false, offsets[1]);
  nodes.insert(nodes.end(), globe.begin(), globe.end());
  w.blocks[wwm_test::Writer::kNodes][0][28] = nodes;
  wayline_test::WriteFile(path, w.Build());
}

const vec2i kLisbon(1600000, 4750000);

// An engine over the two cities' world map, the view resting just north-east
// of Lisbon.
#define START_OVER_LISBON()                                                           \
  WriteTwoCities(phone + "Data/Res/WWM.mmd");                                         \
  ASSERT_TRUE(MakeEngine());                                                          \
  AttachView(7);                                                                      \
  scene().MoveCameraTo(vec2i(kLisbon.x + 50000, kLisbon.y + 50000), 1000000, true); \
  Ticks(20);                                                                          \
  CWorldData& world = scene().GetWorldMap().data;                                     \
  ASSERT_EQ(1u, world.Visible().size())

TEST_F(SceneLabelsTest, AFrameOverAWorldCityNamesIt) {
  START_OVER_LISBON();
  const vec2i lisbon = kLisbon;
  CSquareData& square = *world.Visible()[0];
  ASSERT_EQ(2u, square.m_Nodes.size());
  ASSERT_EQ(lisbon, vec2i(square.m_Nodes[0].x, square.m_Nodes[0].y));
  EXPECT_EQ(CSquareData::kRecordVisible, square.IsVisible(0, 0));
  std::vector<const TLabelNode*> cities = Labels<TLabelNode>(kLayerWCIT);
  ASSERT_EQ(2u, cities.size());
  const TLabelNode* first = cities[0]->m_nIndex == 0 ? cities[0] : cities[1];
  EXPECT_EQ(u"Lisbon", std::u16string(first->m_pText));
  EXPECT_EQ(vec2i(lisbon.x * 32, lisbon.y * 32), first->m_WorldPos);

  // the view leaves Lisbon in the same square: its mark goes, the other
  // city (in view) keeps its own; a new label of Lisbon waits for the view
  scene().MoveCameraTo(vec2i(lisbon.x + 350000, lisbon.y + 350000), 1000000, true);
  Ticks(20);
  ASSERT_EQ(1u, world.Visible().size());
  ASSERT_EQ(&square, world.Visible()[0]);
  EXPECT_EQ(0u, square.IsVisible(0, 0));
  EXPECT_EQ(CSquareData::kRecordVisible, square.IsVisible(0, 1));
  labels().ClearLabels(false);
  scene().SetRedrawFlags(3);
  Ticks(20);
  cities = Labels<TLabelNode>(kLayerWCIT);
  ASSERT_EQ(1u, cities.size());
  EXPECT_EQ(u"Quito", std::u16string(cities[0]->m_pText));

  // far west the square goes and its labels with it
  scene().MoveCameraTo(vec2i(-10000000, lisbon.y), 1000000, true);
  Ticks(20);
  EXPECT_TRUE(Labels<TLabelNode>(kLayerWCIT).empty());
}

// The scene drops the world-map labels when its map layers come or go (the
// zoom crossing the detail level) and when the world data change level or
// detailed map; the squares that stay name their cities again in the next
// frames.
TEST_F(SceneLabelsTest, WorldCityNamesComeBackAfterTheWorldLabelsAreDropped) {
  START_OVER_LISBON();
  const CSquareData* square = world.Visible()[0];
  ASSERT_EQ(2u, Labels<TLabelNode>(kLayerWCIT).size());

  const struct {
    const char* what;
    std::function<void()> drop;
  } drops[] = {
      {"the map layers flip", [&] { scene().ShowsMapLayers() ? scene().HideMapLayers() : scene().ShowMapLayers(); }},
      {"the covered squares are taken again", [&] { world.RebuildCoveredSquares(); }},
  };
  for (const auto& d : drops) {
    d.drop();
    EXPECT_TRUE(Labels<TLabelNode>(kLayerWCIT).empty()) << d.what;
    // the next redraws (the frame's own layer check may drop them once more)
    for (int32 redraw = 0; redraw < 2; ++redraw) {
      scene().SetRedrawFlags(3);
      Ticks(20);
    }
    ASSERT_EQ(1u, world.Visible().size()) << d.what;
    EXPECT_EQ(square, world.Visible()[0]) << d.what << ": the square stays";
    std::vector<std::u16string> names;
    for (const TLabelNode* l : Labels<TLabelNode>(kLayerWCIT)) names.push_back(l->m_pText);
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::u16string>{u"Lisbon", u"Quito"}), names) << d.what;
  }

  // a level change gives the squares back and drops their labels at once
  const uint32 level = world.GetLevel();
  world.SetLevel(level == 0 ? 1 : 0, true);
  EXPECT_TRUE(world.Visible().empty());
  EXPECT_TRUE(Labels<TLabelNode>(kLayerWCIT).empty());
}

TEST_F(SceneLabelsTest, TheGlobesCityNamesGoThroughTheLabelPass) {
  WriteTwoCities(phone + "Data/Res/WWM.mmd");
  ASSERT_TRUE(MakeEngine());
  AttachView(7);
  EXPECT_FALSE(labels().PassHost().IsWorldView());
  ASSERT_TRUE(scene().GetWorldMap().SetGlobeMode(true));
  // the globe shown alone, as the controller's globe state shows it
  scene().HideMapLayers();
  const float globe = controller().GetGlobeAltitude();
  const vec2i quito(1700000, 4850000);
  scene().MoveCameraTo(quito, globe * 1.01f, true);
  PlaceEyeAt(controller(), quito);  // what the globe turns to
  Ticks(20);
  CWorldSphere& sphere = scene().GetWorldMap().sphere;
  ASSERT_TRUE(sphere.LabelsShown());
  ASSERT_EQ(1u, sphere.Labels().size());  // only the city of country 0
  const CWorldSphere::TLabel& record = sphere.Labels()[0];
  ASSERT_EQ(CWorldSphere::kShown | CWorldSphere::kHanded, record.flags);
  std::vector<const TLabelNode*> cities = Labels<TLabelNode>(kLayerSCIT);
  ASSERT_EQ(1u, cities.size());
  EXPECT_EQ(u"Quito", std::u16string(cities[0]->m_pText));
  EXPECT_EQ(0, cities[0]->m_nIndex);
  EXPECT_EQ(1, cities[0]->m_bCapital);
  EXPECT_EQ(9, cities[0]->m_nRank);
  // at the record's screen point, in 16.16 fixed point
  EXPECT_NEAR(record.sx, cities[0]->m_WorldPos.x / 65536.0, 1e-4);
  EXPECT_NEAR(record.sy, cities[0]->m_WorldPos.y / 65536.0, 1e-4);

  // a kept name follows its city as the globe turns a little
  const vec2i before = cities[0]->m_WorldPos;
  PlaceEyeAt(controller(), vec2i(quito.x + 300000, quito.y));
  scene().SetRedrawFlags(3);
  Ticks(20);
  cities = Labels<TLabelNode>(kLayerSCIT);
  ASSERT_EQ(1u, cities.size());
  EXPECT_NE(before, cities[0]->m_WorldPos);
  EXPECT_NEAR(record.sx, cities[0]->m_WorldPos.x / 65536.0, 1e-4);
  EXPECT_NEAR(record.sy, cities[0]->m_WorldPos.y / 65536.0, 1e-4);

  // the pass sees the world view and the globe's disc
  ILabelPassHost& pass = labels().PassHost();
  EXPECT_TRUE(pass.IsWorldView());
  const recti v = renderer().GetViewportRect();
  const vec2 centre(float(v.left + v.right) / 2, float(v.top + v.bottom) / 2);
  const float r = float(sphere.ScreenRadius());
  EXPECT_TRUE(pass.IsOnVisibleGlobe(centre));
  EXPECT_TRUE(pass.IsOnVisibleGlobe(vec2(centre.x + r - 1, centre.y)));
  EXPECT_FALSE(pass.IsOnVisibleGlobe(vec2(centre.x + r + 2, centre.y)));

  // a country name of the world view is written (forced over what is
  // there) where the globe shows its point, and not at all on the globe's
  // far side
  auto textPosition = [] {
    for (const std::string& line : wayline_test::journal::Journal()) {
      int x = 0, y = 0;
      if (std::sscanf(line.c_str(), "CRenderer::SetTextPosition %d %d", &x, &y) == 2) return vec2i(x, y);
    }
    return vec2i(-1, -1);
  };
  labels().SetScreenRect(v);  // as the renderer gives it
  const vec2i land(quito.x + 200000, quito.y);
  vec2 onGlobe;
  ASSERT_TRUE(sphere.ProjectPoint(land, onGlobe));
  wayline_test::journal::Reset();
  labels().DrawPointText(kLayerWLND, u"Ecuador", land.x, land.y, true, true, true, 255, nullptr, nullptr, 0.f);
  EXPECT_EQ(vec2i(int32(onGlobe.x), int32(onGlobe.y)), textPosition());
  const vec2i far(quito.x - 18000000, -quito.y);
  ASSERT_FALSE(sphere.ProjectPoint(far, onGlobe));
  wayline_test::journal::Reset();
  EXPECT_FALSE(labels().DrawPointText(kLayerWLND, u"Ecuador", far.x, far.y, true, true, true, 255, nullptr, nullptr,
                                      0.f));
  EXPECT_EQ(vec2i(-1, -1), textPosition());

  // the globe turned so that the city lies behind it: its label goes and
  // its record may be handed again
  PlaceEyeAt(controller(), vec2i(quito.x - 18000000, -quito.y));
  scene().SetRedrawFlags(3);
  Ticks(20);
  EXPECT_EQ(0u, record.flags);
  EXPECT_TRUE(Labels<TLabelNode>(kLayerSCIT).empty());
  PlaceEyeAt(controller(), quito);
  scene().SetRedrawFlags(3);
  Ticks(20);
  EXPECT_EQ(1u, Labels<TLabelNode>(kLayerSCIT).size());

  // back on the flat map: no globe names, no world view
  ASSERT_TRUE(scene().GetWorldMap().SetGlobeMode(false));
  EXPECT_TRUE(Labels<TLabelNode>(kLayerSCIT).empty());
  EXPECT_FALSE(pass.IsWorldView());
}

// The country labels of the scene come from the built-in country table,
// whose one row with a label position is Albania's; with the map language
// unknown they carry the countries' own names.
TEST_F(SceneLabelsTest, ReleasingTheViewDestroysTheCountryLabels) {
  LookAtAlbania();
  if (HasFatalFailure()) return;
  labels().CollectCountryLabels();
  ASSERT_EQ(1u, labels().GetCountryLabels().size());
  EXPECT_EQ(std::u16string(u"SHQIP"), std::u16string(labels().GetCountryLabels()[0]->m_pText).substr(0, 5));
  EXPECT_EQ(1u, Labels<TCountryLabel>(kLayerWLND).size());
  engine->ReleaseViewState();
  EXPECT_TRUE(labels().GetCountryLabels().empty());
  EXPECT_TRUE(Labels<TCountryLabel>(kLayerWLND).empty());
}

// A view's record never names the country labels, which the country list
// owns: the view released and loaded again holds none of the destroyed
// ones, and the next collection puts the visible ones back.
TEST_F(SceneLabelsTest, AViewRecordKeepsNoCountryLabelAcrossTheViewsRelease) {
  TestView& v = LookAtAlbania();
  if (HasFatalFailure()) return;
  labels().CollectCountryLabels();
  const std::vector<const TCountryLabel*> countries(labels().GetCountryLabels().begin(),
                                                    labels().GetCountryLabels().end());
  ASSERT_EQ(1u, countries.size());
  ASSERT_EQ(1u, Labels<TCountryLabel>(kLayerWLND).size());
  const size_t others = labels().GetLabels().size() - 1;
  engine->SaveViewState(v.record, false);
  EXPECT_EQ(others, v.record.labels.labels.size());
  for (const TLabelItemBase* l : v.record.labels.labels)
    ASSERT_EQ(countries.end(), std::find(countries.begin(), countries.end(), l)) << "a country label in the record";
  engine->ReleaseViewState();
  engine->LoadViewState(v.record, 1);
  EXPECT_TRUE(Labels<TCountryLabel>(kLayerWLND).empty());
  labels().CollectCountryLabels();
  EXPECT_EQ(1u, Labels<TCountryLabel>(kLayerWLND).size());
}

}  // namespace
}  // namespace engine_test
