// Scene view modes: the navigation colour scheme loaded from
// "Navigation.lgd" while navigating and given back afterwards, the
// navigation render style below 1500, and the map layers switch.
#include <fstream>

#include "../Labels/plain_label.h"
#include "../engine_fixture.h"

namespace engine_test {
namespace {

std::u16string W(const std::string& s) { return std::u16string(s.begin(), s.end()); }

class ViewModeTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    ASSERT_TRUE(MakeEngine());
    view = &AttachView();
    view->record.renderStyleMgr = &styles;
    engine->SaveViewState(view->record, false);
    engine->RestoreViewState(view->record, 1);
  }
  void TearDown() override {
    view->record.renderStyleMgr = nullptr;
    EngineTest::TearDown();
  }
  std::string SchemeFile() const { return phone + "Data/Res/Navigation.lgd"; }
  // A scheme file written by the colour scheme itself.
  void WriteScheme() {
    MakeFile(SchemeFile());
    tq7ApiImpl::TStringImpl path(SchemeFile().c_str());
    ASSERT_EQ(CColorScheme::kOk, view->layers.GetColorScheme().Save(path, true));
  }
  TestView* view = nullptr;
  CRenderStyleMgr styles;
};

TEST_F(ViewModeTest, TheNavigationSchemeComesAndGoesWithNavigation) {
  WriteScheme();
  scene().SetNavSchemeForced(true);
  scene().UpdateNavigationScheme();
  EXPECT_TRUE(scene().IsNavSchemeActive());
  // the scheme to go back to is the one in force before
  EXPECT_TRUE(scene().GetPreviousScheme().IsEmpty());
  EXPECT_EQ(W(SchemeFile()), std::u16string(view->layers.GetColorScheme().GetName().GetString()));
  // once active it is not loaded again
  scene().UpdateNavigationScheme();
  EXPECT_TRUE(scene().IsNavSchemeActive());
  scene().SetNavSchemeForced(false);
  scene().UpdateNavigationScheme();
  EXPECT_FALSE(scene().IsNavSchemeActive());
  // the application's preference keeps the user's scheme
  view->service.schemePreference = true;
  scene().SetNavSchemeForced(true);
  scene().UpdateNavigationScheme();
  EXPECT_FALSE(scene().IsNavSchemeActive());
  // and so does augmented reality
  view->service.schemePreference = false;
  view->service.augmentedReality = true;
  scene().UpdateNavigationScheme();
  EXPECT_FALSE(scene().IsNavSchemeActive());
}

TEST_F(ViewModeTest, ADamagedOrMissingSchemeFileLeavesThePresentScheme) {
  // the user's own scheme is in force
  const std::string user = phone + "Data/Res/User.lgd";
  MakeFile(user);
  tq7ApiImpl::TStringImpl userPath(user.c_str());
  ASSERT_EQ(CColorScheme::kOk, view->layers.GetColorScheme().Save(userPath, true));
  ASSERT_EQ(CColorScheme::kOk, view->layers.GetColorScheme().Load(userPath));
  scene().SetNavSchemeForced(true);
  scene().UpdateNavigationScheme();  // no file
  EXPECT_FALSE(scene().IsNavSchemeActive());
  MakeFile(SchemeFile());
  std::ofstream(SchemeFile(), std::ios::binary) << "not a colour scheme at all, just text";
  const std::u16string before(view->layers.GetColorScheme().GetName().GetString());
  scene().UpdateNavigationScheme();
  EXPECT_FALSE(scene().IsNavSchemeActive());
  EXPECT_EQ(before, std::u16string(view->layers.GetColorScheme().GetName().GetString()));
  EXPECT_TRUE(scene().GetPreviousScheme().IsEmpty());
  // a good file later is taken, and the user's scheme comes back after navigation
  WriteScheme();
  scene().UpdateNavigationScheme();
  EXPECT_TRUE(scene().IsNavSchemeActive());
  EXPECT_EQ(W(user), std::u16string(scene().GetPreviousScheme().GetString()));
  scene().SetNavSchemeForced(false);
  scene().UpdateNavigationScheme();
  EXPECT_EQ(W(user), std::u16string(view->layers.GetColorScheme().GetName().GetString()));
}

TEST_F(ViewModeTest, TheNavigationStyleFollowsTheWishAndTheAltitude) {
  // no scheme file: the style alone
  struct Step {
    bool forced;
    float altitude;
    bool changed, style;
  } steps[] = {{true, 1000, true, true}, {true, 1400, false, true}, {true, 1600, true, false},
               {true, 1500, true, true}, {false, 1000, true, false}};
  for (const Step& s : steps) {
    scene().SetNavSchemeForced(s.forced);
    C3DCamera& camera = controller().GetCamera();
    const vec3i p = camera.GetPosition();
    camera.SetPositionS(p.x, int32(s.altitude * 32), p.z, nullptr, false);
    ASSERT_FLOAT_EQ(s.altitude, controller().GetAltitude());
    EXPECT_EQ(s.changed, scene().UpdateNavigationScheme()) << s.altitude;
    EXPECT_EQ(s.style, styles.IsNavigationView()) << s.altitude;
  }
}

TEST_F(ViewModeTest, HidingTheMapLayersDropsTheSelection) {
  CJSRLandmark l;
  l.name = "Museum";
  view->record.infoTool->SetSelectedLandmark(&l);
  scene().ShowMapLayers();
  EXPECT_TRUE(scene().ShowsMapLayers());
  scene().HideMapLayers();
  EXPECT_FALSE(scene().ShowsMapLayers());
  EXPECT_FALSE(view->record.infoTool->HasSelectedLandmark());
  scene().ShowMapLayers();
  EXPECT_TRUE(scene().ShowsMapLayers());
}

TEST_F(ViewModeTest, SatelliteModesSwitchTheImageryAndClearTheLabels) {
  const uint32 start = scene().GetSatelliteMode();
  ASSERT_EQ(0u, start);
  labels().AddLabel(new PlainLabel(65, 1, 1));
  // the present mode: nothing at all
  size_t mark = Mark();
  scene().SetSatelliteMode(0);
  EXPECT_TRUE(Since(mark).empty());
  // imagery that cannot start keeps the old mode and the labels
  standin::SetFailing("TWorldMap::StartImagery", true);
  scene().SetSatelliteMode(2);
  standin::SetFailing("TWorldMap::StartImagery", false);
  EXPECT_EQ(0u, scene().GetSatelliteMode());
  EXPECT_EQ(0, CountSince(mark, "TWorldMap::Refresh"));
  EXPECT_EQ(1u, labels().GetLabels().size());
  struct Step {
    uint32 mode;
    const char* satelliteCall;  // null: none
  } steps[] = {{2, "TWorldMap::StartImagery"}, {3, "TWorldMap::EnableImagery"}, {0, "TWorldMap::ReleaseImagery"},
               {7, nullptr}};
  for (const Step& s : steps) {
    mark = Mark();
    scene().SetSatelliteMode(s.mode);
    EXPECT_EQ(s.mode, scene().GetSatelliteMode());
    for (const char* call : {"TWorldMap::StartImagery", "TWorldMap::EnableImagery", "TWorldMap::ReleaseImagery"})
      EXPECT_EQ(s.satelliteCall && std::string(call) == s.satelliteCall ? 1 : 0, CountSince(mark, call)) << s.mode << call;
    EXPECT_EQ(1, CountSince(mark, "TWorldMap::Refresh")) << s.mode;
    EXPECT_TRUE(labels().GetLabels().empty());
  }
}

}  // namespace
}  // namespace engine_test
