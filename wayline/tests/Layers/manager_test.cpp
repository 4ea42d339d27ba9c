// The layer manager: initialisation, visibilities file, visibility by
// altitude and view state, colours with transition and fade, widths, type
// mappings and the public zoom-limit interface.
#include <sys/stat.h>

#include "layers_fixture.h"

using namespace layers_test;

namespace {

// All 72 lines as the writer makes them.
std::string AllLines(CLayerMgr& m) {
  // The lines are built from the manager's current limits and not from a stored sample, so a
  // comparison with a saved file also covers limits a test has just changed. Order is by group,
  // then by layer, and each line ends in CR LF.
  std::string s;
  for (uint32 g = 0; g < 7; ++g)
    for (uint32 i = 0; i < kLayersInGroup[g]; ++i) {
      const CLayer& l = m.Current(g, i);
      char line[64];
      std::snprintf(line, sizeof line, "%s: %d, %d, %d\r\n", l.m_code, l.m_zoomLimits[0], l.m_zoomLimits[1],
                    l.m_zoomLimits[2]);
      s += line;
    }
  return s;
}

// s is a shift in bits, not a channel number: 0 gives the lowest byte and 24 the highest.
uint32 Channel(uint32 c, int s) { return (c >> s) & 0xFF; }

}  // namespace

class VisibilitiesTest : public LayersTest {
 protected:
  // This path lies outside res/Data/Res, so files written here don't take part in Init, which
  // reads only the default visibilities file.
  std::string Path() { return dir + "vis.dat"; }
  int32 Load(const std::string& p) { return mgr->LoadVisibilities(tq7ApiImpl::TStringImpl(W(p))); }
  int32 Save(const std::string& p, bool overwrite) {
    return mgr->SaveVisibilities(tq7ApiImpl::TStringImpl(W(p)), overwrite);
  }
};

TEST_F(VisibilitiesTest, WriteReadRoundTripWithNeverShown) {
  // One limit is changed through the public setter and one directly in the layer. Both have to
  // reach the file, -1 as the plain text "-1".
  ASSERT_EQ(0, mgr->SetZoomLimit(0, 0, -1));
  L(6, 2).m_zoomLimits[1] = 200;
  ASSERT_EQ(0, Save(Path(), false));
  std::vector<uint8> bytes = ReadAll(Path());
  std::string text(bytes.begin(), bytes.end());
  // find has to return 0, so R100 must open the file with nothing before it. Only the first of its
  // three numbers is -1, since SetZoomLimit leaves the moving and zooming limits at 62.
  EXPECT_EQ(0u, text.find("R100: -1, 62, 62\r\nR080: 87, 87, 87\r\n"));
  EXPECT_EQ(AllLines(*mgr), text);
  size_t lines = 0;
  for (char c : text) lines += c == '\n';
  EXPECT_EQ(72u, lines);
  // Read into a fresh manager: current and default limits both.
  CLayerMgr other(&host);
  ASSERT_TRUE(other.Init(true));
  ASSERT_EQ(0, other.LoadVisibilities(tq7ApiImpl::TStringImpl(W(Path()))));
  for (uint32 g = 0; g < 7; ++g)
    for (uint32 i = 0; i < kLayersInGroup[g]; ++i)
      for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(L(g, i).m_zoomLimits[k], other.Current(g, i).m_zoomLimits[k]);
        // The loaded numbers become the defaults of the reading manager as well. They are compared
        // with the writer's current limits, because the writer's own defaults were not changed by
        // the setter.
        EXPECT_EQ(L(g, i).m_zoomLimits[k], other.Current(g, i).m_defaultZoomLimits[k]);
      }
  EXPECT_EQ(-1, other.Current(0, 0).m_zoomLimits[0]);
  EXPECT_EQ(200, other.Current(6, 2).m_zoomLimits[1]);
}

TEST_F(VisibilitiesTest, LinesAreMatchedInOrder) {
  struct Case {
    const char* name;
    std::string text;
    bool ok;
  };
  // Routes 1..4 written with distinct numbers, route 2's line missing.
  std::string routes = "ROUT: 20, 20, 20\r\nTURN: 21, 21, 21\r\nROUT: 23, 23, 23\r\nROUT: 24, 24, 24\r\n";
  // Several layers share the code ROUT, so a line can't name its layer by code alone. The reader
  // hands the lines out in file order: the line with 23 goes to the next layer coded ROUT, which
  // is (1, 2), whatever route it was meant for.
  WriteText(Path(), routes);
  ASSERT_EQ(0, Load(Path()));
  EXPECT_EQ(20, L(1, 0).m_zoomLimits[0]);
  EXPECT_EQ(21, L(1, 1).m_zoomLimits[0]);
  EXPECT_EQ(23, L(1, 2).m_zoomLimits[0]);
  EXPECT_EQ(24, L(1, 3).m_zoomLimits[0]);
  EXPECT_EQ(68, L(1, 4).m_zoomLimits[0]);  // no further line: kept
  EXPECT_EQ(62, L(0, 0).m_zoomLimits[0]);  // no line at all: kept

  // The reader passes over one character after each comma, expecting a blank. Without blanks the
  // first digit is lost: "87" is read as 7 and "95" as 5, while 62 follows a real blank and stays
  // whole.
  WriteText(Path(), "R100: 62,87,95\r\n");
  ASSERT_EQ(0, Load(Path()));
  EXPECT_EQ(62, L(0, 0).m_zoomLimits[0]);
  EXPECT_EQ(7, L(0, 0).m_zoomLimits[1]);
  EXPECT_EQ(5, L(0, 0).m_zoomLimits[2]);
}

TEST_F(VisibilitiesTest, BrokenLinesFailAndKeepWhatWasRead) {
  // Every text starts with a good R100 line and breaks in the R080 line, so each case shows both
  // the error and what was stored before it.
  const char* broken[] = {
      "R100: 30, 31, 32\r\nR080: 40, 41, 42",  // last line without CR or LF
      "R100: 30, 31, 32\r\nR080:",             // no blank after the code's colon
      "R100: 30, 31, 32\r\nR080: 40",          // no comma
      "R100: 30, 31, 32\r\nR080: 40,",         // comma at the very end
      "R100: 30, 31, 32\r\nR080: 40, 41,",     // second comma at the end
  };
  for (const char* t : broken) {
    // The reset puts the built-in limits back, so the 30 and 32 checked below must come from this
    // round's file and not from the one before.
    mgr->Init(true);
    WriteText(Path(), t);
    EXPECT_EQ(-6, Load(Path())) << t;
    EXPECT_EQ(30, L(0, 0).m_zoomLimits[0]) << t;
    EXPECT_EQ(32, L(0, 0).m_defaultZoomLimits[2]) << t;
  }
  // A file that can't be found gives the same -6 as a malformed one, so callers can't tell the two
  // apart by the code.
  EXPECT_EQ(-6, Load(dir + "missing.dat"));
}

TEST_F(VisibilitiesTest, SaveRefusesOverwriteAndTheDefaultFileIsOnlyRewritten) {
  WriteText(Path(), "old");
  // With overwrite false an existing file is refused with -5, and its old content must still be
  // there afterwards.
  EXPECT_EQ(-5, Save(Path(), false));
  EXPECT_EQ("old", ReadText(Path()));
  EXPECT_EQ(0, Save(Path(), true));
  EXPECT_EQ(AllLines(*mgr), ReadText(Path()));
  // The default file: missing, so not created.
  std::string def = dir + "res/Data/Res/LayersVisibilities.dat";
  EXPECT_NE(0, Save("", false));
  EXPECT_TRUE(ReadAll(def).empty());
  std::filesystem::create_directories(dir + "res/Data/Res");
  WriteText(def, "R100: 50, 51, 52\r\n");
  mgr->Init(true);  // reads the default file
  EXPECT_EQ(50, L(0, 0).m_zoomLimits[0]);
  // Here overwrite is false and the file exists, yet the save succeeds. The default file follows
  // the opposite rule to a named one: it has to exist already and is then replaced.
  EXPECT_EQ(0, Save("", false));
  EXPECT_EQ(AllLines(*mgr), ReadText(def));
  // No file with the extra ending .tmp may stay beside the default file after a successful save.
  EXPECT_FALSE(std::filesystem::exists(def + ".tmp"));
}

TEST_F(VisibilitiesTest, InitLogsAMissingFileAndKeepsEnabledFlags) {
  // The message comes from the Init done during set-up, when the test directory holds no default
  // visibilities file. Init still succeeds and goes on with the built-in limits.
  EXPECT_GE(log->CountLevel(TQ7_LOG_ERROR, "FAILED to load layers visibilities!!"), 1);
  L(0, 3).m_bEnabled = 0;
  // The argument decides what happens to the enabled flags: false leaves a switched-off layer off,
  // true switches it on again.
  ASSERT_TRUE(mgr->Init(false));
  EXPECT_EQ(0, L(0, 3).m_bEnabled);
  ASSERT_TRUE(mgr->Init(true));
  EXPECT_EQ(1, L(0, 3).m_bEnabled);
}

class ManagerTest : public LayersTest {};

TEST_F(ManagerTest, DayNightTransitionAndFlags) {
  uint32 c = 0;
  host.transition = 128;
  ASSERT_TRUE(mgr->GetLayerColor(CLayerMgr::eRoads, 0, false, c, CLayer::eColor0));
  uint32 d = 0xFF027FCC, n = 0xFF0099FF;
  // Halfway, each channel is the mean of day and night with the half rounded down. For the lowest
  // byte, 0xCC and 0xFF give (204 * 128 + 255 * 128 + 127) / 256 = 229, not 230.
  for (int s = 0; s < 32; s += 8)
    EXPECT_EQ((Channel(d, s) * 128 + Channel(n, s) * 128 + 127) / 256, Channel(c, s)) << s;
  // Cities and symbols switch with the night flag only.
  for (int32 t : {0, 128, 256}) {
    host.transition = t;
    host.nightMode = false;
    ASSERT_TRUE(mgr->GetLayerColor(CLayerMgr::eCities, 0, false, c, CLayer::eColor1));
    EXPECT_EQ(0xFF080808u, c);
    host.nightMode = true;
    ASSERT_TRUE(mgr->GetLayerColor(CLayerMgr::eCities, 0, false, c, CLayer::eColor1));
    EXPECT_EQ(0xFFC8DCC8u, c);
  }
  // Satellite night: night colours everywhere and the setter writes night.
  host.nightMode = false;
  host.transition = 0;
  host.satelliteMode = 2;
  host.satelliteValid = true;
  // Transition is 0 and the night flag is off, so only the satellite state can lead to the night
  // colour here.
  ASSERT_TRUE(mgr->GetLayerColor(CLayerMgr::eRoads, 0, false, c, CLayer::eColor0));
  EXPECT_EQ(n, c);
  ASSERT_TRUE(mgr->GetLayerColor(CLayerMgr::eSymbols, 1, false, c, CLayer::eColor0));
  EXPECT_EQ(0xFF080808u, c);
  int redraws = 0;
  // Only requests with flags 0 are counted, which is the kind the colour setter makes.
  host.redraw = [&](uint32 flags) { redraws += flags == 0; };
  ASSERT_TRUE(mgr->SetLayerColor(CLayerMgr::eRoads, 0, false, 0xFF123456, CLayer::eColor0));
  // Sub-index 1 is the night value and 0 the day value. The setter follows the same state as the
  // getter, so the day colour has to stay as it was.
  EXPECT_EQ(0xFF123456u, Colour(L(0, 0), 0, 1));
  EXPECT_EQ(d, Colour(L(0, 0), 0, 0));
  EXPECT_FALSE(mgr->SetLayerColor(CLayerMgr::eRoads, 11, false, 1, CLayer::eColor0));  // tunnel lacks it
  // The two requests come from the successful call and from the refused one for the tunnel, so a
  // redraw doesn't prove that a colour was changed.
  EXPECT_EQ(2, redraws) << "each colour setter asks for a redraw";
  host.redraw = nullptr;
  // Groups run from 0 to 6, so 7 is the first invalid one.
  EXPECT_FALSE(mgr->GetLayerColor(CLayerMgr::ELayerGroup(7), 0, false, c, CLayer::eColor0));
  EXPECT_GE(log->Count("Invalid layer group!"), 1);
}

TEST_F(ManagerTest, UninitialisedMessagesKeepTheirSpellings) {
  // This manager is constructed but Init is not called, so all three calls have to return false.
  // The log texts are matched letter by letter, which makes their differing spellings part of the
  // expected behaviour.
  CLayerMgr fresh(&host);
  uint32 c;
  EXPECT_FALSE(fresh.UpdateVisibility(10.0f, false));
  EXPECT_FALSE(fresh.GetLayerColor(CLayerMgr::eRoads, 0, false, c, CLayer::eColor0));
  EXPECT_FALSE(fresh.SetLayerColor(CLayerMgr::eRoads, 0, false, 0, CLayer::eColor0));
  EXPECT_EQ(1, log->Count("You have to initilise layer manager!"));
  EXPECT_EQ(1, log->Count("You have to initialize layer manager!"));
  EXPECT_EQ(1, log->Count("You have to initialise layer manager!"));
}

TEST_F(ManagerTest, ColourSchemeFadeRunsFromOldToNew) {
  uint32 c = 0;
  // Before any fade the current colours are given.
  ASSERT_TRUE(mgr->GetLayerColor(CLayerMgr::eRoads, 0, false, c, CLayer::eColor1));
  EXPECT_EQ(0xFF60E2FCu, c);
  ASSERT_FALSE(host.fadeRunning);
  // The fade has to begin before the colour changes, because this call captures the old look that
  // the new colours are blended with.
  mgr->BeginColorSchemeFade();
  EXPECT_TRUE(host.fadeRunning);
  EXPECT_EQ(2000u, host.fadeDurationMs);
  L(0, 0).At(CLayer::eColor1, 0)->currentValue.a = 0xFF000000;
  ASSERT_EQ(256, host.ColorFadeValue());
  ASSERT_TRUE(mgr->GetLayerColor(CLayerMgr::eRoads, 0, false, c, CLayer::eColor1));
  EXPECT_EQ(0xFF60E2FCu, c);
  // The test moves the clock itself, so the fade value is exact: 256 at the start, 128 after 1000
  // of the 2000 ms and 0 at the end. It is the weight of the old colour.
  Clock::Now() += 1000;
  ASSERT_EQ(128, host.ColorFadeValue());
  ASSERT_TRUE(mgr->GetLayerColor(CLayerMgr::eRoads, 0, false, c, CLayer::eColor1));
  // The new colour's lowest byte is 0, so only the old share remains: (252 * 128 + 127) / 256 =
  // 126.
  EXPECT_EQ((0xFCu * 128 + 127) / 256, Channel(c, 0));
  Clock::Now() += 1000;
  ASSERT_EQ(0, host.ColorFadeValue());
  ASSERT_TRUE(mgr->GetLayerColor(CLayerMgr::eRoads, 0, false, c, CLayer::eColor1));
  EXPECT_EQ(0xFF000000u, c);
  // The frozen look ignores the day/night state.
  mgr->BeginColorSchemeFade();
  host.transition = 256;
  // The second fade captured the changed colour, 0xFF000000. Moving the transition to 256 after
  // the capture must not alter what the captured layer returns.
  ASSERT_TRUE(mgr->GetDayNightLayerColor(mgr->Fade(0, 0), false, c, CLayer::eColor1, true));
  EXPECT_EQ(0xFF000000u, c);
}

TEST_F(ManagerTest, VisibilityByAltitudeAndViewState) {
  // GPS 3 has limit 17.
  float a17 = host.GetLevelValue(17);
  // A layer shows while the altitude is below the value of its limit's level. Going 1 percent to
  // each side keeps rounding at the exact boundary out of the test.
  ASSERT_TRUE(mgr->UpdateVisibility(a17 * 1.01f, false));
  EXPECT_FALSE(mgr->IsVisible(2, 3));
  ASSERT_TRUE(mgr->UpdateVisibility(a17 * 0.99f, false));
  EXPECT_TRUE(mgr->IsVisible(2, 3));
  // View state picks the limit: 3D buildings 98 still, 103 moving/zooming.
  float between = (host.GetLevelValue(98) + host.GetLevelValue(103)) / 2;  // below 98's, above 103's
  // A higher level means a lower altitude. Between the values of 98 and 103 the still limit shows
  // the buildings and the other two limits hide them, so the result tells which limit was picked.
  struct Case {
    bool zoom, move, visible;
  } cases[] = {{false, false, true}, {true, false, false}, {false, true, false}, {true, true, false}};
  for (const Case& c : cases) {
    host.continuousZoom = c.zoom, host.continuousMove = c.move;
    ASSERT_TRUE(mgr->UpdateVisibility(between, false));
    EXPECT_EQ(c.visible, mgr->IsVisible(3, 16)) << c.zoom << c.move;
  }
  host.continuousZoom = host.continuousMove = false;
  // Road-name symbols 8-14 above 380 with the view flag, unless forced.
  host.viewFlag = true;
  float high = 400.0f;
  // With limit 17 these symbols would be visible at altitude 400, as the forced update below
  // confirms. That leaves the view flag as the only reason for them to be hidden.
  for (uint32 i = 8; i <= 14; ++i) L(5, i).m_zoomLimits[0] = 17;
  ASSERT_TRUE(mgr->UpdateVisibility(high, false));
  for (uint32 i = 8; i <= 14; ++i) EXPECT_FALSE(mgr->IsVisible(5, i)) << i;
  EXPECT_TRUE(mgr->IsVisible(5, 7) || L(5, 7).m_zoomLimits[0] != 17);
  ASSERT_TRUE(mgr->UpdateVisibility(high, true));
  for (uint32 i = 8; i <= 14; ++i) EXPECT_TRUE(mgr->IsVisible(5, i)) << i;
  // POIs always, even with limit -1.
  ASSERT_TRUE(mgr->UpdateVisibility(1e9f, false));
  for (uint32 i = 0; i < 8; ++i) EXPECT_TRUE(mgr->IsVisible(6, i));
  // POI sizes from POI layer 0 times the density.
  host.pixelsPerMm = 10.0f;
  ASSERT_TRUE(mgr->UpdateVisibility(1e9f, false));
  // At 10 pixels per millimetre, 32 and 22 pixels correspond to stored sizes of 3.2 and 2.2 mm.
  EXPECT_FLOAT_EQ(32.0f, mgr->GetPoiSize(0));
  EXPECT_FLOAT_EQ(22.0f, mgr->GetPoiSize(1));
  host.currentLevel = 70;
  EXPECT_TRUE(mgr->IsVisibleAtCurrentLevel(CLayerMgr::eRoads, 0));   // 62
  // This check compares levels and not altitudes: limit 62 is reached at level 70, limit 87 is
  // not.
  EXPECT_FALSE(mgr->IsVisibleAtCurrentLevel(CLayerMgr::eRoads, 1));  // 87
  // POIs give false here although IsVisible has just returned true for them, so the two calls
  // can't stand in for each other.
  EXPECT_FALSE(mgr->IsVisibleAtCurrentLevel(CLayerMgr::ePois, 0));
}

TEST_F(ManagerTest, WidthStepsAndBuffers) {
  struct Case {
    int32 level, step;
  } cases[] = {{17, 0}, {46, 0}, {47, 1}, {111, 18}, {112, 19}};
  // The step is derived from an altitude, so each level is first turned into one. Levels up to 46
  // share step 0, and step 1 starts at 47.
  for (const Case& c : cases) {
    mgr->UpdateLineWidthZoomStep(host.GetLevelValue(c.level));
    EXPECT_EQ(c.step, mgr->GetLineWidthZoomStep()) << c.level;
  }
  CLayerMgr fresh(&host);
  // Before a zoom step has been set the getters have no entry to pick, so they answer 0 or false.
  EXPECT_EQ(0.0f, fresh.GetLineWidth(CLayerMgr::eRoads, 0, true));  // no step yet
  tq7Api::TFont font{};
  EXPECT_FALSE(fresh.GetLayerFontItemProperty(font, CLayerMgr::eAreas, 0, CLayer::eFont));

  host.pixelsPerMm = 4.0f;
  host.widthFactor = 2.0f;
  // Widths are kept ready multiplied, so this has to run after the density or the width factor
  // changes and before widths are read.
  mgr->UpdateAllWidthsWorkingBuffers();
  mgr->UpdateLineWidthZoomStep(host.GetLevelValue(46));  // step 0
  // True selects the first of the two stored widths, which is halved for roads at step 0: 0.0529 *
  // 0.5 * 4 = 0.1058 pixels. False selects the second, which is not halved.
  EXPECT_FLOAT_EQ(0.0529f * 0.5f * 4.0f, mgr->GetLineWidth(CLayerMgr::eRoads, 0, true));
  EXPECT_FLOAT_EQ(0.2116f * 4.0f, mgr->GetLineWidth(CLayerMgr::eRoads, 0, false));
  // The scaled getter adds the width factor to the density: 4 * 2 = 8. The plain getter above
  // leaves the factor out.
  EXPECT_FLOAT_EQ(0.2116f * 8.0f, mgr->GetScaledLineWidth(CLayerMgr::eRoads, 0, false));
  EXPECT_EQ(0.0f, mgr->GetLineWidth(CLayerMgr::eRoads, 11, true));  // tunnel: none
  // Route 0 at step 0: not halved.
  EXPECT_FLOAT_EQ(0.2644f * 4.0f, mgr->GetLineWidth(CLayerMgr::eRoutes, 0, true));
  // Below 0.01 is stored as 0.
  L(0, 0).At(CLayer::eLineWidth, 0)->currentValue.SetWidth(0.019f, 0.009f, 29);
  // The first width is halved before the test against 0.01: 0.019 * 0.5 = 0.0095, so it becomes 0.
  // Density is not part of that test, since 0.0095 * 4 would be well over the bound.
  mgr->UpdateWidthsWorkingBuffers(CLayerMgr::eRoads, 0, 0);
  EXPECT_EQ(0.0f, mgr->GetLineWidth(CLayerMgr::eRoads, 0, true));
  EXPECT_EQ(0.0f, mgr->GetLineWidth(CLayerMgr::eRoads, 0, false));
  // The GPS group has no line widths, so the request gives 0 and logs the group number, which is 2
  // for eGps.
  EXPECT_EQ(0.0f, mgr->GetLineWidth(CLayerMgr::eGps, 0, true));
  EXPECT_GE(log->Count("Invalid group = 2"), 1);
  ASSERT_TRUE(mgr->GetLayerFontItemProperty(font, CLayerMgr::eAreas, 0, CLayer::eFont));
  EXPECT_FLOAT_EQ(3.335f, font.size);
  // The font carries the public level, 17 below the stored one: 46 - 17 = 29.
  EXPECT_EQ(29, font.level);
}

TEST_F(ManagerTest, TypeMappings) {
  CLayerMgr::ELayerGroup g = CLayerMgr::eGps;
  // The GPS group and layer 99 are markers that no successful mapping below yields, so an output
  // left alone can be recognised.
  uint32 l = 99;
  ASSERT_TRUE(mgr->GetLayerFromMapNode(13, g, l, 0));
  EXPECT_EQ(CLayerMgr::ePois, g);
  EXPECT_EQ(4u, l);
  ASSERT_TRUE(mgr->GetLayerFromMapNode(13, g, l, 1));
  EXPECT_EQ(5u, l);
  g = CLayerMgr::eGps, l = 99;
  // Node type 8 is accepted but belongs to no layer: the call returns true and leaves both outputs
  // alone. Callers must therefore set them beforehand and can't rely on the result alone.
  ASSERT_TRUE(mgr->GetLayerFromMapNode(8, g, l, 0));
  EXPECT_EQ(CLayerMgr::eGps, g);
  EXPECT_EQ(99u, l);
  EXPECT_FALSE(mgr->GetLayerFromMapNode(16, g, l, 0));
  EXPECT_EQ(1, log->Count("Invalide map node ID16"));
  // Group -1 marks element types that have no layer. For them the call must return false and leave
  // the layer number at 99.
  struct Case {
    int32 type;
    int group, layer;
  } cases[] = {{2, 3, 0},   {5, 3, 7},   {17, 3, 12}, {27, 3, 10}, {107, 3, 9}, {36, 5, 12}, {47, 5, 4},
               {49, 5, 13}, {56, 5, 1},  {61, 5, 18}, {97, 5, 0},  {65, 4, 0},  {71, 4, 4},  {4, -1, 0},
               {30, -1, 0}, {70, -1, 0}};
  for (const Case& c : cases) {
    g = CLayerMgr::eGps, l = 99;
    bool ok = mgr->GetLayerFromElementType(c.type, g, l);
    EXPECT_EQ(c.group >= 0, ok) << c.type;
    if (c.group >= 0) {
      EXPECT_EQ(c.group, int(g)) << c.type;
      EXPECT_EQ(uint32(c.layer), l) << c.type;
    } else {
      EXPECT_EQ(99u, l);
    }
  }
  uint32 label = 0;
  ASSERT_TRUE(mgr->GetRoadLabelLayer(11, label));
  EXPECT_EQ(15u, label);
  EXPECT_FALSE(mgr->GetRoadLabelLayer(12, label));
  // (without a display selection nothing of the map's points is shown)
  EXPECT_FALSE(mgr->IsMapPoiCategoryShown(7));
  EXPECT_FALSE(mgr->IsMapPoiStoreShown());
}

TEST_F(ManagerTest, PublicZoomLimits) {
  CRenderStyleMgr styles(&host);
  host.renderStyles = &styles;
  // Public limits are 17 lower than stored ones, and the stored value is capped at 112. So 200 +
  // 17 = 217 becomes 112, and reading it back gives 112 - 17 = 95.
  ASSERT_EQ(0, mgr->SetZoomLimit(0, 0, 200));
  EXPECT_EQ(112, L(0, 0).m_zoomLimits[0]);
  EXPECT_EQ(95, mgr->GetZoomLimit(0, 0));
  EXPECT_EQ(62 - 17, mgr->GetDefaultZoomLimit(0, 0));
  // POI limits are passed through without the shift of 17 and without the cap.
  ASSERT_EQ(0, mgr->SetZoomLimit(6, 3, 200));
  EXPECT_EQ(200, mgr->GetZoomLimit(6, 3));
  // Public item numbers are not layer numbers. Item 3 of the areas stands for layer 4, and its
  // companion layer 8 has to receive the same limit: 10 + 17 = 27.
  ASSERT_EQ(0, mgr->SetZoomLimit(3, 3, 10));
  EXPECT_EQ(27, L(3, 4).m_zoomLimits[0]);
  EXPECT_EQ(27, L(3, 8).m_zoomLimits[0]);
  ASSERT_EQ(0, mgr->SetMovingZoomLimit(3, 3, 11));
  EXPECT_EQ(28, L(3, 8).m_zoomLimits[1]);
  EXPECT_EQ(11, mgr->GetMovingZoomLimit(3, 3));
  // 3D buildings hidden: stored -1, switched off, style manager told.
  styles.SetNavigationView(false);
  // Item 12 is areas layer 16. The value -1 means hidden and is stored as it is; adding 17 would
  // turn it into the ordinary limit 16.
  ASSERT_EQ(0, mgr->SetZoomLimit(3, 12, -1));
  EXPECT_EQ(-1, L(3, 16).m_zoomLimits[0]);
  EXPECT_EQ(0, L(3, 16).m_bEnabled);
  EXPECT_EQ(-1, mgr->GetZoomLimit(3, 12));
  // One public item controls two area styles, 16 and 17, so both have to be hidden.
  EXPECT_FALSE(styles.GetVisibility(CRenderStyleMgr::eAreas, 16, 0));
  EXPECT_FALSE(styles.GetVisibility(CRenderStyleMgr::eAreas, 17, 0));
  ASSERT_EQ(0, mgr->SetZoomLimit(3, 12, 90));
  EXPECT_EQ(1, L(3, 16).m_bEnabled);
  // Moving and zooming setters leave the enabled flag.
  mgr->SetZoomLimit(0, 1, -1);
  // A real limit set for zooming doesn't bring back a layer that SetZoomLimit(-1) switched off;
  // only SetZoomLimit with a real limit does, as shown above for the buildings.
  mgr->SetZoomingZoomLimit(0, 1, 50);
  EXPECT_EQ(0, L(0, 1).m_bEnabled);
  EXPECT_EQ(50, mgr->GetZoomingZoomLimit(0, 1));
  EXPECT_EQ(87 - 17, mgr->GetDefaultZoomingZoomLimit(0, 1));
  // Errors.
  EXPECT_EQ(-4, mgr->GetZoomLimit(7, 0));
  // An invalid group gives -4, an invalid item within a valid group -11. Negative numbers have to
  // be caught as well as numbers that are too high.
  EXPECT_EQ(-4, mgr->SetZoomLimit(-1, 0, 3));
  EXPECT_EQ(-11, mgr->GetZoomLimit(2, 4));  // GPS lists items 0-3
  EXPECT_EQ(-11, mgr->GetZoomLimit(3, 14));
  EXPECT_EQ(-11, mgr->GetZoomLimit(6, 8));   // POI item beyond the layers
  EXPECT_EQ(-11, mgr->SetZoomLimit(6, -1, 3));
  EXPECT_EQ(-11, mgr->GetZoomLimit(0, 300));
  // Once the map service is initialised and while it has a map controller,
  // the setters refresh visibility and ask for a redraw.
  host.altitude = 1e9f;
  const struct {
    bool initialised, controller, updated;
  } cases[] = {{false, true, false}, {true, false, false}, {true, true, true}};
  for (const auto& c : cases) {
    host.initialised = c.initialised;
    host.hasMapController = [&] { return c.controller; };
    host.redrawFlags = 0;
    // GPS layer 3 serves as a probe. The setter below changes a road, but at altitude 1e9 a full
    // refresh must clear this flag too, so a flag still at 1 means that no refresh ran.
    L(2, 3).m_bVisible = 1;
    ASSERT_EQ(0, mgr->SetZoomLimit(0, 2, 50));
    EXPECT_EQ(c.updated ? 3u : 0u, host.redrawFlags) << c.initialised << c.controller;
    EXPECT_EQ(c.updated ? 0 : 1, L(2, 3).m_bVisible) << c.initialised << c.controller;
  }
}
