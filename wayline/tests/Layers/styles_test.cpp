// The render style manager: widths per camera zoom level and their update,
// visibility, label sizes and styles, POI colours and icon sizes.
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "layers_fixture.h"

using namespace layers_test;

// Checks what the style manager answers for a given zoom level, view and host state. At sets the
// host's level and runs Update, which prepares one width set for the current level and one for the
// next; the width queries then read from these sets. ComputeWidths fills a set for a chosen level
// directly, so the tests use it as the reference for what Update should have stored. Host changes
// that feed stored values, such as altitude for the weights or pixel density for icon limits, need
// an Update before they show.
class StylesTest : public LayersTest {
 protected:
  // Each test gets a new manager, so no zoom level, navigation view or hidden area carries over
  // from another test.
  void SetUp() override {
    LayersTest::SetUp();
    styles.reset(new CRenderStyleMgr(&host));
  }
  void At(int32 level) {
    host.zoomLevel = level;
    styles->Update();
  }
  std::unique_ptr<CRenderStyleMgr> styles;
};

TEST_F(StylesTest, WidthSelectionsAndErrors) {
  At(0);
  const CRenderStyleMgr::TWidthStruct& w = styles->Widths();
  // Level 0 outside the navigation view: growth 0, border ratio 0.04.
  EXPECT_FLOAT_EQ(5.8f * 0.04f, w.roads[0].outline);
  // Fill and outline together make half the road's width: 5.8 gives an outline of 0.232 and a fill
  // of 2.668, in sum 2.9. The query divides that by 1.11319 and returns about 2.605.
  EXPECT_FLOAT_EQ(5.8f * 0.5f - 5.8f * 0.04f, w.roads[0].fill);
  EXPECT_FLOAT_EQ((w.roads[0].fill + w.roads[0].outline) / 1.11319f,
                  styles->GetLineWidth(CRenderStyleMgr::eRoads, 0, CRenderStyleMgr::eFillAndOutline));
  EXPECT_FLOAT_EQ(w.roads[0].outline / 1.11319f,
                  styles->GetLineWidth(CRenderStyleMgr::eRoads, 0, CRenderStyleMgr::eOutline));
  // A selection outside the enum yields 0 and a log entry, not a width from some other field.
  EXPECT_EQ(0.0f, styles->GetLineWidth(CRenderStyleMgr::eRoads, 0, CRenderStyleMgr::ESelection(3)));
  EXPECT_EQ(1, log->Count("Invalid selection = 3"));
  EXPECT_EQ(1, log->Count("CRenderStyleMgr::GetWidthSelection"));
  EXPECT_EQ(0.0f, styles->GetLineWidthFrom(w, CRenderStyleMgr::eGps, 0, CRenderStyleMgr::eFill));
  EXPECT_EQ(1, log->Count("Invalid group = 2"));
  // Area layers read the line widths through a mapping: layer 10 uses entry 0.
  EXPECT_FLOAT_EQ(w.lines[0] / 1.11319f, styles->GetLineWidth(CRenderStyleMgr::eAreas, 10, CRenderStyleMgr::eFill));
}

TEST_F(StylesTest, WidthsPerLevel) {
  CRenderStyleMgr::TWidthStruct w{}, plain{};
  for (int32 level = 0; level <= 22; ++level) {
    styles->ComputeWidths(level, w);
    float g, r;
    styles->GetZoomFactors(level, 13, g, r);
    float base = 2.0f * (1 + g);  // roads 7 and 8
    // With growth 0 and ratio 0.04, the base is 2, the border 0.08 and the fill 0.92.
    float border = base * r, fill = base * 0.5f - border;
    if (level < 3) {
      EXPECT_FLOAT_EQ(fill, w.roads[7].fill) << level;
    } else if (level <= 5) {
      // From level 3 to 5 road 7 loses its fill and road 8 keeps half the fill value as its
      // outline, 0.46 in the example above.
      EXPECT_EQ(0.0f, w.roads[7].fill) << level;
      EXPECT_FLOAT_EQ(fill * 0.5f, w.roads[8].outline) << level;
    } else {
      // From level 6 on the road is a plain line of half the fill, with no outline.
      EXPECT_FLOAT_EQ(fill * 0.5f, w.roads[7].fill) << level;
      EXPECT_EQ(0.0f, w.roads[7].outline) << level;
    }
    if (level > 12) {
      // Beyond level 12 the largest roads lose their outline as well.
      EXPECT_EQ(0.0f, w.roads[0].outline) << level;
    }
    EXPECT_EQ(0.0f, w.routes[4].fill + w.routes[4].outline) << level;
    EXPECT_FLOAT_EQ(0.9f, w.routes[6].fill) << level;
    if (level >= 15) {
      styles->ComputeWidths(15, plain);
      // This line stops changing at level 15, so each higher level must give exactly the value of
      // level 15.
      EXPECT_EQ(plain.lines[2], w.lines[2]) << level;
    }
  }
  CRenderStyleMgr::TWidthStruct untouched = w;
  // A negative level must leave the caller's set as it was, here still that of level 22.
  styles->ComputeWidths(-1, w);
  EXPECT_EQ(0, std::memcmp(&untouched, &w, sizeof w));
}

TEST_F(StylesTest, UpdateTakesOverTheNeighbourSet) {
  // Whether a set is taken over from the neighbour level or computed, the
  // two sets are always those of the current and the next level.
  const auto expectLevels = [&](int32 current, int32 next) {
    // The set starts uninitialised and is compared byte by byte, so ComputeWidths has to write all
    // of it; a new field it left unset would break this check.
    CRenderStyleMgr::TWidthStruct want;
    styles->ComputeWidths(current, want);
    EXPECT_EQ(0, std::memcmp(&want, &styles->Widths(), sizeof want)) << current;
    styles->ComputeWidths(next, want);
    EXPECT_EQ(0, std::memcmp(&want, &styles->NextWidths(), sizeof want)) << next;
  };
  At(21);
  EXPECT_EQ(22, styles->GetNextZoomLevel());
  expectLevels(21, 22);
  // A copy is needed, because the next Update changes the manager's own set.
  CRenderStyleMgr::TWidthStruct next = styles->NextWidths();
  At(22);
  // Level 22 is the last one, so it is its own next level and both sets are equal.
  EXPECT_EQ(22, styles->GetNextZoomLevel());
  EXPECT_EQ(0, std::memcmp(&next, &styles->Widths(), sizeof next));
  expectLevels(22, 22);
  At(21);  // the new next level is the old current one
  expectLevels(21, 22);
  At(12);  // a jump: both sets anew
  expectLevels(12, 13);
  // Weights: between levels 5 and 6.
  At(5);
  // Three parts of level 5's altitude to one part of level 6's put the camera a quarter of the way
  // to level 6, hence weights of 0.75 and 0.25.
  host.altitude = (host.ZoomAltitude(5) * 3 + host.ZoomAltitude(6)) / 4;
  styles->Update();
  EXPECT_NEAR(0.75f, styles->GetWeight(), 1e-4);
  EXPECT_NEAR(0.25f, styles->GetNextWeight(), 1e-4);
  // Level 9's altitude does not lie between those of levels 5 and 6, so the old weights are kept.
  host.altitude = host.ZoomAltitude(9);  // outside: nothing changes
  styles->Update();
  EXPECT_NEAR(0.75f, styles->GetWeight(), 1e-4);
  // Symbol scale from level 16 on.
  At(16);
  host.altitude = host.ZoomAltitude(16);
  styles->Update();
  float s = 1.0f - 0.15f * 2;
  EXPECT_NEAR(s, styles->GetSymbolScale(), 1e-5);
  // Icon size limits follow the density.
  host.pixelsPerMm = 10.0f;
  styles->Update();
  // The lower limit is 2 mm, so 10 pixels per mm make 20 pixels.
  EXPECT_FLOAT_EQ(20.0f, styles->GetPoiMinSize());
}

TEST_F(StylesTest, VisibilityTables) {
  struct Case {
    int32 group, layer, detail;
    std::vector<int32> shownUpTo;  // last level shown (-1 never, 99 always)
  } cases[] = {{0, 0, 0, {99}}, {0, 3, 0, {9}},  {0, 7, 0, {5}},  {0, 8, 0, {5}},  {0, 1, 0, {99}},
               {3, 16, 0, {4}}, {3, 5, 0, {99}}, {4, 0, 0, {17}}, {4, 3, 0, {11}}, {4, 3, 5, {99}},
               {5, 2, 0, {3}},  {5, 3, 0, {7}},  {5, 20, 0, {99}}, {1, 6, 0, {99}}, {2, 4, 0, {99}}};
  // The detail value can lift a limit: city layer 3 ends at level 11 with detail 0 but is shown at
  // all levels with detail 5.
  for (const Case& c : cases)
    for (int32 level = 0; level <= 22; ++level) {
      At(level);
      EXPECT_EQ(level <= c.shownUpTo[0], styles->GetVisibility(c.group, c.layer, c.detail))
          << c.group << "/" << c.layer << " level " << level;
    }
  // An area switched off stays hidden even at levels where the table would show it.
  styles->SetAreaVisible(CRenderStyleMgr::eAreas, 5, false);
  for (int32 level = 0; level <= 22; ++level) {
    At(level);
    EXPECT_FALSE(styles->GetVisibility(CRenderStyleMgr::eAreas, 5, 0));
  }
  EXPECT_FALSE(styles->GetVisibility(7, 0, 0));
  EXPECT_EQ(1, log->Count("Invalid group = 7"));
  // 3D objects by altitude over the sine of the view angle.
  host.viewAngle = 0.5f;
  // Dividing by the sine gives 400 here and 600 below, with the limit in between. No Update runs
  // before either query, so visibility follows the host's present altitude.
  host.altitude = 0.4f * std::sin(0.5f) * 1000.0f;
  EXPECT_TRUE(styles->GetVisibility(CRenderStyleMgr::eAreas, 17, 0));
  host.altitude = 0.6f * std::sin(0.5f) * 1000.0f;
  EXPECT_FALSE(styles->GetVisibility(CRenderStyleMgr::eAreas, 17, 0));
  // POIs of every class, in the navigation view too.
  styles->SetNavigationView(true);
  for (int32 category : {9, 18, 1}) EXPECT_TRUE(styles->GetVisibility(CRenderStyleMgr::ePois, 0, category)) << category;
}

TEST_F(StylesTest, LabelSizesAndStyles) {
  const float symbols[24] = {2.0f, 1.8f, 0, 0, 2.4f, 2.4f, 2.4f, 2.2f, 2.2f, 2.2f, 2.1f, 2.1f,
                             2.1f, 2.3f, 2.3f, 1.8f, 1.8f, 1.8f, 1.8f, 3.0f, 3.0f, 3.8f, 2.5f, 1.5f};
  const uint8 symbolStyles[24] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 0, 1, 1, 0, 0};
  // The label size mode is 0 from the constructor on: every size is the
  // table's times 0.8.
  constexpr float kMode0 = 0.8f;
  for (int32 l = 0; l < 24; ++l) {
    // A size of 0 in the table, as for layers 2 and 3, stays 0 in any mode.
    EXPECT_FLOAT_EQ(symbols[l] * kMode0, styles->GetSymbolTextSize(l)) << l;
    EXPECT_EQ(symbolStyles[l], styles->GetSymbolFontStyle(l)) << l;
  }
  const float cities[5] = {3.3f, 3.0f, 2.5f, 2.3f, 2.3f};
  for (int32 l = 0; l < 5; ++l) EXPECT_FLOAT_EQ(cities[l] * kMode0, styles->GetCityTextSize(l)) << l;
  EXPECT_FLOAT_EQ(12.3f * kMode0, styles->GetAreaTextSize(0));
  EXPECT_EQ(2, styles->GetAreaFontStyle(12));
  EXPECT_EQ(0, styles->GetAreaFontStyle(13));
  for (int32 l = 0; l < 5; ++l) EXPECT_FLOAT_EQ(1.7f * kMode0, styles->GetPoiTextSize(l)) << l;
  EXPECT_TRUE(styles->SetNavigationView(true));
  // The return value tells whether the view changed, so setting the same view twice gives false.
  EXPECT_FALSE(styles->SetNavigationView(true));
  // The navigation view enlarges symbol layer 16 by 1.96 and cities by 1.4, on top of the mode's
  // 0.8: 1.8 becomes about 2.82 and 3.3 becomes about 3.70.
  EXPECT_FLOAT_EQ(1.8f * 1.96f * kMode0, styles->GetSymbolTextSize(16));
  EXPECT_FLOAT_EQ(3.3f * 1.4f * kMode0, styles->GetCityTextSize(0));
  EXPECT_EQ(1, styles->GetSymbolFontStyle(0));
  // Changing the view drops the stored level, as the widths depend on the view too; without this
  // an Update at the same level could keep the old ones.
  EXPECT_EQ(-1, styles->GetZoomLevel());  // recomputed at the next update
  EXPECT_TRUE(styles->SetNavigationView(false));
  // City bold style up to its limit.
  At(6);
  EXPECT_EQ(1, styles->GetCityFontStyle(3));
  At(7);
  EXPECT_EQ(0, styles->GetCityFontStyle(3));
}

TEST_F(StylesTest, PoiColoursAndIcons) {
  struct Case {
    int32 category;
    bool inverse, night;
    uint32 colour;
  } cases[] = {{9, false, false, 0xFFCC548E}, {9, true, false, 0xFFFFB3D4}, {9, false, true, 0xFFFFB3D4},
               {0, false, false, 0xFFCC9252}, {0, true, true, 0xFFCC9252}, // category 0 is of class 11
               {6017, true, false, 0xFFE6C8AA}, {6017, false, false, 0xFF1E1E1E}, {88, true, false, 0xFFFFFFFF},
               {-3, false, false, 0xFF000000}, {1, false, false, 0xFF7F47B2}};
  for (const Case& c : cases) {
    // Night and inverse each swap the light and dark colour, so both together cancel out: category
    // 0 gives 0xFFCC9252 with both off and with both on.
    host.nightMode = c.night;
    EXPECT_EQ(c.colour, styles->GetPoiCategoryColor(c.category, c.inverse)) << c.category;
  }
  // A name's colours: its category's dark colour on the light one, in
  // every mode (the label pass swaps them on light-halo views).
  struct TextCase {
    int32 style;
    bool night;
    uint32 text, outline;
  } texts[] = {{9, false, 0xFFCC548E, 0xFFFFB3D4}, {9, true, 0xFFCC548E, 0xFFFFB3D4},
               {6017, false, 0xFF1E1E1E, 0xFFE6C8AA}, {88, false, 0xFF000000, 0xFFFFFFFF},
               {-1, true, 0xFF000000, 0xFFFFFFFF}};
  for (const TextCase& c : texts) {
    host.nightMode = c.night;
    // Index 0 asks for the text colour and 1 for its outline. Styles 88 and -1 both come out as
    // black on white.
    EXPECT_EQ(c.text, styles->GetTextStyleColor(c.style, 0)) << c.style;
    EXPECT_EQ(c.outline, styles->GetTextStyleColor(c.style, 1)) << c.style;
  }
  host.nightMode = false;
  EXPECT_EQ(100, styles->GetPoiIconSize(4));
  host.pixelsPerMm = 10.0f;
  // The density has to be set before this Update, which works out the icon limits in pixels from
  // it.
  At(3);
  host.perspectiveTop = 0.5f;
  host.perspectiveBottom = 1.0f;
  host.screenHeight = 100;
  EXPECT_FLOAT_EQ(20.0f + 10.0f, styles->GetPerspectiveSize(50, 40, 0));  // capped at 3 mm
  // At 10 pixels per mm the limits are 20 and 30 pixels, so 25 lies between them and is not cut.
  EXPECT_FLOAT_EQ(25.0f, styles->GetPerspectiveSize(25, 40, 100));
  EXPECT_TRUE(styles->IsPoiIconLargeEnough(0, 0, true));    // 20 >= 18
  EXPECT_FALSE(styles->IsPoiIconLargeEnough(0, 2, false));  // 4 < 22
  host.currentLevel = 70;
  styles->Update();
  EXPECT_TRUE(styles->IsZoomValueBelow71());
  EXPECT_TRUE(styles->IsZoomValueBelow76());
  EXPECT_FALSE(styles->IsZoomStepAbove5());
  host.altitude = 200;
  host.cameraTilt = 60;
  EXPECT_TRUE(styles->AreHouseNumbersShown());
  // the host answers the detailed level of the map shown (5), or none
  host.areaLabelThreshold = [] { return 5; };
  // With an answer of 5 from the host, 5 passes and 4 does not. A second argument of 12 is let
  // through in both cases, even when the host has no detailed level.
  EXPECT_TRUE(styles->IsAreaLabelAllowed(5, 3));
  EXPECT_FALSE(styles->IsAreaLabelAllowed(4, 3));
  EXPECT_TRUE(styles->IsAreaLabelAllowed(4, 12));
  host.areaLabelThreshold = [] { return -1; };
  EXPECT_FALSE(styles->IsAreaLabelAllowed(5, 3));
  EXPECT_TRUE(styles->IsAreaLabelAllowed(5, 12));
}

TEST_F(StylesTest, QueriesDoNotAllocate) {
  At(4);
  // Read after the first Update, so that memory taken while preparing the widths is not counted
  // against the queries.
  uint32 before = tq7PMemMgr::Get()->GetUsage();
  // Adding up the results keeps the calls from being optimised away.
  float sum = 0;
  for (int i = 0; i < 10000; ++i) {
    sum += styles->GetLineWidth(CRenderStyleMgr::eRoads, i % 12, CRenderStyleMgr::eFillAndOutline);
    sum += styles->GetBlendedLineWidth(CRenderStyleMgr::eRoutes, i % 7, CRenderStyleMgr::eFill);
    sum += styles->GetVisibility(i % 7 == 2 ? 0 : i % 7, i % 5, i % 88) ? 1 : 0;
    sum += styles->GetSymbolTextSize(i % 24) + float(styles->GetPoiCategoryColor(i % 90, i & 1) & 1);
  }
  EXPECT_GT(sum, 0);
  EXPECT_EQ(before, tq7PMemMgr::Get()->GetUsage());
}

TEST_F(StylesTest, AReaderThreadSeesWholeWidthSets) {
  // The width of roads 0 at each level, and the matching next-level width.
  std::vector<std::pair<float, float>> valid;
  for (int32 level = 3; level <= 8; ++level) {
    CRenderStyleMgr::TWidthStruct a{}, b{};
    styles->ComputeWidths(level, a);
    styles->ComputeWidths(level + 1, b);
    // Fill and outline are added up because the reader below asks for both in one call.
    valid.emplace_back(a.roads[0].fill + a.roads[0].outline, b.roads[0].fill + b.roads[0].outline);
  }
  // The widths must be those of a listed level before the reader starts, or its first reads would
  // count as bad.
  At(3);
  std::atomic<bool> stop{false};
  std::atomic<int> bad{0}, reads{0};
  std::thread reader([&] {
    while (!stop.load()) {
      // Multiplying by 1.11319 undoes the query's scaling, so the result can be compared with the
      // raw sums.
      float cur = styles->GetLineWidth(CRenderStyleMgr::eRoads, 0, CRenderStyleMgr::eFillAndOutline) * 1.11319f;
      bool ok = false;
      // A fill from one level with an outline from another counts as bad unless its sum happens to
      // lie within 1e-4 of a listed one.
      for (auto& v : valid) ok |= std::fabs(v.first - cur) < 1e-4f;
      bad += !ok;
      ++reads;
    }
  });
  for (int round = 0; round < 400; ++round) {
    // Runs through levels 3 to 8 and jumps back to 3, so the reader meets both the takeover of a
    // neighbour's set and a full recomputation.
    At(3 + round % 6);
    std::this_thread::sleep_for(std::chrono::microseconds(50));
  }
  // The flag must be set before the join, as the reader loops until it sees it.
  stop = true;
  reader.join();
  // Makes sure the reader really ran alongside the updates; with no reads, zero bad ones would
  // mean nothing.
  EXPECT_GT(reads.load(), 100);
  EXPECT_EQ(0, bad.load());
}
