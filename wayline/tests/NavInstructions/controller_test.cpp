// The top-level screen controller over recording neighbours (scene, map
// services, navigation control, navigation layout, host UI, sound output)
// and small display-style files: start-up, transparency, styles per map
// service and AR mode, the instruction-layer frame, element rectangles,
// style switches, icon texture sizes, speeding alarms, the browsed route's
// instructions, alarms and the sound front.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "../Platform/platform_fixture.h"
#include "Engine/Graphics/NavInstructions/CarKitHost.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include <CommonUiListener.h>
#include "Engine/TQ7CommonUi/mvc/alerts/AlertLines.h"
#include "Engine/TQ7CommonUi/mvc/Displayable.h"
#include "Engine/TQ7CommonUi/mvc/toolbars/Toolbars.h"
#include "support/guidance_events.h"
#include "support/nav_renderer_listeners.h"
#include "support/alert_zones_recorder.h"
#include "support/ui_views.h"
#include "support/tts_player_double.h"
#include "Engine/TQ7CommonUi/CUIQuenzelListener.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNetworkProvider.h"
#include "Engine/TQ7CommonUi/UILayoutRenderer.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/JSR293/Landmarks/LandmarkStore.h"
#include "Engine/JSR293/Landmarks/LandmarkStoreMgr.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiLandmarkStore.h"
#include "support/fake_clock.h"
#include "support/generated_icons.h"
#include "support/owned_services_recorder.h"
#include "support/no_route.h"
#include "support/installed_services_manager.h"
#include "support/stores_services_manager.h"
#include "support/nav_instructions_doubles.h"
#include "support/nav_controller_neighbours.h"
#include "support/nav_controller_services.h"
#include "support/toolbar_services_double.h"
#include "support/run_command.h"
#include "support/settings_file.h"
#include "support/map_preferences_double.h"
#include "support/landmark_store_owner.h"
#include "support/plain_screen.h"
#include "support/languageless_player.h"
#include "support/ui_messages.h"
#include "support/host_ui_listener.h"

namespace {

namespace fs = std::filesystem;
using namespace cui;
using namespace wayline_test;
// The text is copied into a std::string before the temporary tq7PAString ends with the statement,
// so the caller owns the result and can keep it or compare it later.
std::string Narrow(const tq7PWString& w) { return std::string(tq7PAString(w).GetString()); }

// Builds one resolution entry for a 480 x 800 screen. The text in more goes in just before the
// closing "/>", which is how NavigationStyle.xml gets its yArrowPoint attribute. The buffer holds
// 255 characters and a longer entry is cut there, closing "/>" included, so keep more short or
// enlarge the buffer.
std::string Res(int x, int y, int w, int h, const std::string& more = "") {
  char b[256];
  std::snprintf(b, sizeof b,
                "  <resolution screenWidth=\"480\" screenHeight=\"800\" corner=\"1\" x=\"%d\" y=\"%d\" width=\"%d\" "
                "height=\"%d\" keepRatio=\"0\" %s/>",
                x, y, w, h, more.c_str());
  return b;
}

// Wraps the resolution entry in an element named like the screen element it places. A style file
// is such pieces joined one after the other, without an enclosing root element.
std::string Item(const std::string& tag, const std::string& res) { return "<" + tag + ">\n" + res + "\n</" + tag + ">\n"; }

using wayline_test::StoresServicesManager;

// The fixture the other fixtures in here build on. It creates a folder of style files, points the
// platform and the settings at it, and connects the one controller instance to recording doubles.
// The doubles are members, so they are still alive when TearDown releases the controller. A test
// that hands the controller a double of its own has to take it away again, or call Wire(), before
// its locals end if the controller may still use it on release.
class ControllerTest : public testing_platform::PlatformTest {
 protected:
  // The start-up's checks of the terms and of the location access, as the
  // controller logs each (whatever its outcome).
  int TermsChecks() { return log->Count("::CheckTermsAndConditions - "); }
  // Both counters run over the whole log of the test and do not start again when the controller is
  // released and made anew. Tests that loop over several controllers therefore note the count
  // first and compare the difference.
  int LocationAccessChecks() { return log->Count("CNavInstructionsRenderer::CheckLocationAccess - "); }
  void SetUp() override {
    // (A derived fixture may have installed its own manager.)
    if (!CStaticData::Exists()) {
      // installedStores records that this fixture did the installing, so that BeforeShutdown
      // removes the manager only in that case. ProxyTest installs its own manager before calling
      // this SetUp and also removes it itself.
      ASSERT_TRUE(wayline_test::InstallServicesManager(&storesManager));
      installedStores = true;
    }
    testing_platform::PlatformTest::SetUp();
    // The process id keeps test processes running side by side apart, and the counter keeps the
    // tests of one process apart, so no test finds the style or settings files of another one.
    root = fs::path(::testing::TempDir()) / ("navinstr_" + std::to_string(::getpid()) + "_" + std::to_string(++made));
    fs::create_directories(root / "Data" / "Res");
    const std::string r = root.string() + "/";
    // Each byte becomes one UTF-16 unit, which is right for plain ASCII paths only. A temporary
    // folder with other characters in its name would need a real conversion here.
    std::u16string w(r.begin(), r.end());
    tq7PSystem::Get()->SetPaths(w.c_str(), uint32(w.size()), false, nullptr, 0, false);
    // At 254 dpi and a 480 x 800 screen the style values are pixels.
    Write("MapStyle.xml", Item("EMIGpsArrow", Res(200, 500, 80, 60)) + Item("EMIStatusText", Res(0, 0, 100, 20)) +
                              Item("EMIAutoZoomOff", Res(10, 10, 30, 30)));
    // The direction arrow is written as 300 x 300 on purpose: the controller gives it a size taken
    // from the screen density, so a rectangle of 300 in a result would show that the style value
    // had been passed through.
    Write("StatusStyle.xml", Item("EMIStatusTextBgr", Res(0, 760, 480, 40)) + Item("EMIDirectionArrow", Res(0, 0, 300, 300)));
    Write("StatusStyle_AR.xml", Item("EMIStatusTextBgr", Res(0, 700, 480, 100)));
    Write("RouteInfoStyle.xml", Item("EMIRouteInstructions", Res(0, 0, 480, 100)));
    // The attribute puts the arrow's point 25 percent above the lower edge of its rectangle. With
    // the rectangle at y 400 to 500 that is y = 475, the value the arrow point test expects.
    Write("NavigationStyle.xml", Item("EMIGpsArrow", Res(200, 400, 80, 100, "yArrowPoint=\"25\"")) +
                                     Item("EMINextTurn", Res(0, 0, 120, 120)) +
                                     Item("EMIDistanceToNextTurn", Res(0, 120, 120, 40)));
    // Belongs to NavigationStyle.xml by its "_AR" ending. Status and navigation have such a second
    // file, the map kind has none, and the tests on chained styles rely on that difference.
    // Together the files give five style kinds: map, status, route information, navigation and
    // step by step.
    Write("NavigationStyle_AR.xml", Item("EMINextTurn", Res(0, 0, 60, 60)));
    Write("NavigationStyle_StepByStep.xml", Item("EMIRouteInstruction", Res(0, 0, 480, 200)));
    // The controller's "Settings.ini" lies in the test's root.
    const tq7ApiImpl::TStringImpl folder(root.string().c_str());
    // Set before the controller is fetched, so that its settings file lies in this test's folder
    // from the first access on. TearDown sets the folder back to null.
    CTQ7CommonUiSettings::SetSettingsFolder(&folder);
    services.services = {&main};
    SetUITextSource(&scene);
    c = CNavInstructionsRenderer::GetInstance();
    Wire();
  }
  // The controller goes first, while the doubles, the text source, the settings folder and the
  // style files it may still use on release are in place. HasInstance is asked because some tests
  // release the controller themselves, and GetInstance would then make a new one just to release
  // it. The folder is removed with an error code, so a file that cannot be deleted does not throw
  // out of the tear-down.
  void TearDown() override {
    if (CNavInstructionsRenderer::HasInstance()) CNavInstructionsRenderer::GetInstance()->Release(true);
    CTQ7CommonUiSettings::SetSettingsFolder(nullptr);
    SetUITextSource(nullptr);
    CDisplayStyleProducer::Release();
    std::error_code ec;
    fs::remove_all(root, ec);
    testing_platform::PlatformTest::TearDown();
  }
  // The stores are dropped while the services manager is still installed; the manager is removed
  // after that, and only if SetUp of this class put it there.
  void BeforeShutdown() override {
    storesManager.DropStores();
    if (installedStores) wayline_test::RemoveServicesManager();
  }
  // The controller's store i as its places.
  std::vector<TStoredLandmark> Places(int32 i) {
    std::vector<TStoredLandmark> out;
    // An index that GetPlaceAt refuses is left out, so the list can be shorter than GetPlaceCount.
    // Tests that care about the exact number compare the size of the list.
    for (int32 k = 0; k < c->GetPlaceCount(i); ++k) {
      TStoredLandmark p;
      if (c->GetPlaceAt(i, k, p)) out.push_back(p);
    }
    return out;
  }
  // Gives the controller the standard neighbours. It is needed again after each Release(true) and
  // GetInstance(), because a new controller knows none of them, and at the end of tests that
  // passed in services living on the stack. It builds a fresh set with the four common neighbours,
  // so extras such as the engine services of a derived fixture are not in it.
  void Wire() {
    TNavInstructionsServices s = wayline_test::Neighbours(&scene, &services, &navigation, &layout);
    c->SetServices(s);
    c->SetUiSoundPlayer(&sound);
  }
  // The temporary stream closes at the end of the statement, so the file is complete on disk
  // before the next line runs. A file of the same name is replaced, which tests use to change a
  // style.
  void Write(const std::string& name, const std::string& text) { std::ofstream(root / "Data" / "Res" / name) << text; }
  // Values the controller's settings file holds from an earlier run.
  void Stored(const std::map<std::string, std::string>& values) {
    // An ASSERT inside a helper leaves the helper only. The calling test goes on after a failure
    // here, so later expectations may then fail as well.
    ASSERT_TRUE(wayline_test::StoreSettings(*c->GetSettings(), values));
  }
  // The main map service made, shown and started.
  void Start() {
    // The map service comes before the start-up because this call gives it its style set. With
    // Initialize alone there is no current style, and a frame then draws nothing, as
    // AFrameWithoutAStyleDrawsNothing shows.
    c->OnMapServiceCreated(&main);
    ASSERT_TRUE(c->Initialize());
    // Names the map service whose frame is being drawn. Render works on this one, so tests that
    // call Render without Start have to set it themselves.
    scene.drawn = &main;
  }

  static int made;
  fs::path root;
  RecordingNavScene scene;
  RecordingNavMapService main, second;
  ListedMapServices services;
  ScriptedNavigation navigation;
  RecordingNavLayout layout;
  RecordingHostUi host;
  RecordingUiSoundPlayer sound;
  // The controller is a single shared instance that the fixture does not own. After
  // c->Release(true) this pointer must be fetched again with GetInstance() before it is used.
  CNavInstructionsRenderer* c = nullptr;
  StoresServicesManager storesManager;
  bool installedStores = false;
};
int ControllerTest::made = 0;

// The percentage is held to 0..100 and turned round into an alpha: 50 gives 255 x 50 / 100 =
// 127.5, rounded to 128, while -5 counts as 0 (alpha 255) and 101 as 100 (alpha 0). Status text
// and route instructions take the value over, the latter also as a fraction of 255. The alarms
// keep their own alpha of 217 whatever is set.
TEST_F(ControllerTest, TransparencyBecomesTheLayerAlphaAndTheOverlaysKeepTheirs) {
  struct {
    int32 percent, alpha;
  } cases[] = {{-5, 255}, {0, 255}, {50, 128}, {100, 0}, {101, 0}};
  for (auto& k : cases) {
    c->SetTransparency(k.percent);
    EXPECT_EQ(k.alpha, c->GetTransparency()) << k.percent;
    EXPECT_EQ(k.alpha, c->GetStatusText().m_alpha) << k.percent;
    EXPECT_EQ(k.alpha, c->GetRouteInstructions().m_alpha) << k.percent;
    EXPECT_FLOAT_EQ(k.alpha / 255.0f, c->GetRouteInstructions().m_fAlpha) << k.percent;
    EXPECT_EQ(217, c->GetAlarms().m_alpha) << k.percent;
  }
}

// Two failures are arranged at once, the navigation control and the store for work, and yet the
// other stores are opened, the sort order and the icons are set and the stored transparency is
// applied. The host is told the overall result once per start-up. The car kit is made only by a
// start-up that succeeded, although "CarMode" was on from the beginning.
TEST_F(ControllerTest, StartUpRunsEveryStepEvenAfterAFailureAndAppliesTheStoredTransparency) {
  Stored({{"NaviBarTransparency", "50"}, {"CarMode", "true"}});
  c->SetCommonUiListener(&host);
  navigation.failInitialize = true;
  // A store whose file cannot be opened: a folder stands in its place.
  const fs::path work(Narrow(c->StorePath(CNavInstructionsRenderer::kStoreWork)));
  // With a folder where the store file should be, the file cannot be opened. Removing it further
  // down lets the second start-up open the store and succeed.
  fs::create_directories(work);
  c->OnMapServiceCreated(&main);
  EXPECT_FALSE(c->Initialize());
  // The expected value is the comparison itself: true for each store but the one whose file is
  // blocked, so one failing store must not keep those after it from being opened.
  for (int32 i = 0; i < CNavInstructionsRenderer::kStoreCount; ++i)
    EXPECT_EQ(i != CNavInstructionsRenderer::kStoreWork, c->GetStore(i).IsInitialized())
        << Narrow(c->GetStore(i).GetName());
  EXPECT_EQ(6060, c->GetStore(CNavInstructionsRenderer::kStoreAlerts).GetDefaultIconId());
  EXPECT_EQ(-1, c->GetStore(CNavInstructionsRenderer::kStoreContacts).GetDefaultIconId());
  EXPECT_EQ(50, c->GetFavourites().GetMaxCount());
  int32 k1 = 0, k2 = 0, k3 = 0;
  bool ascending = true;
  c->GetHistory().GetSortOrder(k1, k2, k3, ascending);
  EXPECT_EQ(4, k1) << "the history store: newest first";
  EXPECT_FALSE(ascending);
  // The stored 50 percent became alpha 128 although the start-up as a whole failed, so the
  // settings are applied whatever the other steps answer.
  EXPECT_EQ(128, c->GetTransparency());
  EXPECT_EQ(std::vector<bool>{false}, host.results);
  EXPECT_EQ(nullptr, c->GetCarKitHost()) << "no car kit after a failed start-up";
  navigation.failInitialize = false;
  fs::remove_all(work);
  EXPECT_TRUE(c->Initialize());
  EXPECT_EQ((std::vector<bool>{false, true}), host.results);
  EXPECT_NE(nullptr, c->GetCarKitHost());
}

// With the maker's name matching, the terms are checked, and with
// "ShouldSetDefaultLocationAccessValue" off the location access is checked too. Both happen in the
// first start-up only. The navigation style chosen in between survives the second Initialize,
// which would otherwise throw the user back to the map.
TEST_F(ControllerTest, ASecondStartUpKeepsTheStyleAndAsksNothingAgain) {
  scene.maker = "zUnDeR";
  Stored({{"ShouldSetDefaultLocationAccessValue", "false"}});
  c->OnMapServiceCreated(&main);
  ASSERT_TRUE(c->Initialize());
  EXPECT_EQ(eDSKMap, c->GetStyleKind(&main));
  EXPECT_EQ(1, TermsChecks()) << "the maker's name is matched ignoring case";
  EXPECT_EQ(1, LocationAccessChecks());
  c->SetDisplayStyleKind(eDSKNavigation, nullptr);
  ASSERT_TRUE(c->Initialize());
  EXPECT_EQ(eDSKNavigation, c->GetStyleKind(&main));
  EXPECT_EQ(1, TermsChecks());
  EXPECT_EQ(1, LocationAccessChecks());
}

// Where the default is still to be set, the start-up decides the location access by the maker: on
// for "Other", off for "ZUNDER", whose name is again matched ignoring case. In both cases setting
// 43 reads off afterwards and no location check is logged, so setting the default takes the place
// of the check.
TEST_F(ControllerTest, TheDefaultLocationAccessIsSetOnlyOnOtherMakersDevices) {
  struct {
    const char* maker;
    bool access;
  } cases[] = {{"Other", true}, {"ZUNDER", false}};
  for (auto& k : cases) {
    // Each case needs a controller that has not been started, because a second start-up of the
    // same one asks nothing again.
    if (CNavInstructionsRenderer::HasInstance()) c->Release(true);
    c = CNavInstructionsRenderer::GetInstance();
    Wire();
    scene.maker = k.maker;
    Stored({{"ShouldSetDefaultLocationAccessValue", "true"}, {"LocationAccess", "false"}});
    const int before = LocationAccessChecks();
    c->Initialize();
    EXPECT_FALSE(c->GetSettings()->IsOn(43)) << k.maker;
    EXPECT_EQ(k.access, c->GetSettings()->IsOn(41)) << k.maker;
    EXPECT_EQ(before, LocationAccessChecks()) << k.maker;
  }
}

// Start-up gives the home, work and car places the word of the language in use. "Maison" is
// rewritten as "Home", which leaves an update stamp; "Work" already has its word and is not
// written, so it carries no stamp. Starting three times neither duplicates the entry nor fills the
// empty car store.
TEST_F(ControllerTest, HomeWorkAndCarTakeTheirWordsOnceAndEmptyStoresStayEmpty) {
  ASSERT_TRUE(c->Initialize());
  TStoredLandmark l;
  l.name = u"Maison";
  ASSERT_TRUE(c->AddPlace(CNavInstructionsRenderer::kStoreHome, l));
  EXPECT_TRUE(c->GetSettings()->IsOn(36)) << "the settings flag follows the store";
  l.name = u"Work";
  l.latitude = 1;
  ASSERT_TRUE(c->AddPlace(CNavInstructionsRenderer::kStoreWork, l));
  ASSERT_TRUE(c->Initialize());
  ASSERT_TRUE(c->Initialize());
  // (An entry written again carries an update stamp.)
  const auto stamped = [](const TStoredLandmark& p) {
    // rfind with position 0 looks at the start of the text only, so this is a test for the prefix
    // and not for the words somewhere inside.
    for (const std::u16string& t : p.extraTexts)
      if (t.rfind(u"lmk_update_time_stamp = ", 0) == 0) return true;
    return false;
  };
  const std::vector<TStoredLandmark> home = Places(CNavInstructionsRenderer::kStoreHome);
  ASSERT_EQ(1u, home.size());
  EXPECT_EQ("Home", Narrow(home[0].name));
  EXPECT_TRUE(stamped(home[0]));
  const std::vector<TStoredLandmark> work = Places(CNavInstructionsRenderer::kStoreWork);
  ASSERT_EQ(1u, work.size());
  EXPECT_FALSE(stamped(work[0])) << "already carries the word";
  EXPECT_TRUE(Places(CNavInstructionsRenderer::kStoreCar).empty());
}


// A full release takes all screens out of the set of valid ones but does not delete them: both
// objects still exist and the test deletes them. The parent is deleted first on purpose, so that
// deleting the child afterwards would show any step through the link to its parent.
TEST_F(ControllerTest, AFullReleaseLeavesNoScreenValid) {
  PlainScreen* menu = new PlainScreen();
  PlainScreen* sub = new PlainScreen(menu);
  ASSERT_TRUE(mvc::Displayable::isValidDisplayable(menu));
  ASSERT_TRUE(mvc::Displayable::isValidDisplayable(sub));
  c->Release(true);
  EXPECT_FALSE(mvc::Displayable::isValidDisplayable(menu));
  EXPECT_FALSE(mvc::Displayable::isValidDisplayable(sub));
  EXPECT_EQ(0u, mvc::Displayable::getActiveViewsCount());
  // A screen deleted afterwards follows no link into the other one.
  delete menu;
  // Only the address is compared; nothing is read through it, as the parent has already been
  // deleted here.
  EXPECT_EQ(menu, sub->getParent());
  delete sub;
}

// The icon service is found when the controller starts, not when it is made. A known number gives
// an icon with a reference that the caller has to release; an unknown number gives null.
TEST_F(ControllerTest, TheScreensIconsComeFromTheEnginesIconDatabaseOnceStarted) {
  wayline_test::GeneratedIcons db({6005});
  ASSERT_TRUE(db.ok);
  EXPECT_FALSE(c->GetIcons().IsIconServiceResolved());
  Start();
  EXPECT_TRUE(c->GetIcons().IsIconServiceResolved());
  tq7Api::IIcon* icon = c->GetIcons().GetIcon(6005);
  ASSERT_NE(nullptr, icon);
  EXPECT_EQ(6005u, icon->GetId());
  icon->Release();
  EXPECT_EQ(nullptr, c->GetIcons().GetIcon(6006)) << "not in the database";
  // The generated database ends with this test, before TearDown runs, so the controller that reads
  // icons from it is released here while the database still exists.
  c->Release(true);
}

// SetCommonUiListener answers whether alerts can be used: false for no listener and for a host
// without support. The alerts store follows that answer, so it stays closed until a host that
// supports alerts is set, and it is opened by that very call.
TEST_F(ControllerTest, AlertsNeedTheHostsSupport) {
  EXPECT_FALSE(c->SetCommonUiListener(nullptr));
  host.alerts = false;
  EXPECT_FALSE(c->SetCommonUiListener(&host));
  EXPECT_FALSE(c->AreAlertsSupported());
  EXPECT_FALSE(c->GetStore(CNavInstructionsRenderer::kStoreAlerts).IsInitialized());
  host.alerts = true;
  EXPECT_TRUE(c->SetCommonUiListener(&host));
  EXPECT_TRUE(c->GetStore(CNavInstructionsRenderer::kStoreAlerts).IsInitialized());
}

// Each map service gets its own style set and its own current style. A second one takes over the
// kind shown on the main map at that moment, and has no current style while the main map has none,
// although its set of five kinds is already complete. Null is refused by the create, destroy and
// query calls alike.
TEST_F(ControllerTest, MapServicesGetTheirOwnStylesAndASecondOneTakesTheMainKind) {
  EXPECT_FALSE(c->OnMapServiceCreated(nullptr));
  EXPECT_FALSE(c->OnMapServiceDestroyed(nullptr));
  EXPECT_FALSE(c->HasMapServiceEntry(nullptr));
  // Without a style for the main map service the second starts with none.
  services.services = {&main, &second};
  c->OnMapServiceCreated(&second);
  EXPECT_EQ(nullptr, c->GetCurrentStyle(&second));
  EXPECT_EQ(5, c->GetStyleSet(&second)->GetCount());
  c->OnMapServiceDestroyed(&second);
  EXPECT_FALSE(c->HasMapServiceEntry(&second));

  c->OnMapServiceCreated(&main);
  ASSERT_TRUE(c->Initialize());
  c->SetDisplayStyleKind(eDSKNavigation, &main);
  c->OnMapServiceCreated(&second);
  ASSERT_NE(nullptr, c->GetCurrentStyle(&second));
  EXPECT_EQ(eDSKNavigation, c->GetStyleKind(&second));
  EXPECT_NE(c->GetCurrentStyle(&main), c->GetCurrentStyle(&second)) << "each map service has its own copy";
  // An AR style file is chained to the kinds that have one.
  EXPECT_NE(nullptr, c->GetCurrentStyle(&second)->GetAlternate());
  // The map kind has no "_AR" file, so nothing is chained to it, while navigation on the same map
  // service has its alternate.
  EXPECT_EQ(nullptr, c->GetStyleSet(&second)->FindById(eDSKMap)->GetAlternate());
}

// Only the AR half of the navigation style is taken away, and still the whole kind goes: four of
// five kinds are left and navigation is not found, although NavigationStyle.xml itself is there.
// The other kinds are not affected.
TEST_F(ControllerTest, AKindWhoseFileIsMissingIsLeftOut) {
  fs::remove(root / "Data" / "Res" / "NavigationStyle_AR.xml");
  c->OnMapServiceCreated(&main);
  EXPECT_EQ(4, c->GetStyleSet(&main)->GetCount());
  EXPECT_EQ(nullptr, c->GetStyleSet(&main)->FindById(eDSKNavigation));
  EXPECT_NE(nullptr, c->GetStyleSet(&main)->FindById(eDSKStepByStep));
}

// The stored camera height is in the user's units and reaches the map service in metres: 10 stays
// 10.0 for units 0, becomes 10 x 0.9144 = 9.144 for 1 and 10 x 0.3048 = 3.048 for 2. The compass
// of the second map is hidden at each of the three starts, that of the main map is not.
TEST_F(ControllerTest, EnteringARHandsOverTheCameraInMetres) {
  struct {
    int32 units;
    float height;
  } cases[] = {{0, 10.0f}, {1, 9.144f}, {2, 3.048f}};
  services.services = {&main, &second};
  c->OnMapServiceCreated(&main);
  c->OnMapServiceCreated(&second);
  Stored({{"CameraHeight", "10"}, {"CameraAutomaticFOV", "0"}, {"CameraHorizontalFOVAngle", "60"}, {"CameraVerticalFOVAngle", "45"}});
  ASSERT_TRUE(c->Initialize());
  for (auto& k : cases) {
    scene.units = k.units;
    EXPECT_TRUE(c->OnStartARMode(&second));
    EXPECT_FLOAT_EQ(k.height, second.cameraHeight) << k.units;
  }
  EXPECT_FLOAT_EQ(60, second.fov[0]);
  EXPECT_FLOAT_EQ(45, second.fov[1]);
  EXPECT_EQ(3, second.compassHidden);
  EXPECT_EQ((std::vector<std::string>{"3/0=12,-1", "3/1=12,-1", "3/2=12,-1"}),
            std::vector<std::string>(second.settings.begin(), second.settings.begin() + 3));
  EXPECT_TRUE(c->OnStartARMode(&main));
  EXPECT_EQ(0, main.compassHidden);

  Stored({{"CameraAutomaticFOV", "true"}});
  // -1 is a mark that no real angle would leave. It is still there afterwards because the
  // automatic field of view leaves the stored angles alone.
  second.fov[0] = -1;
  EXPECT_TRUE(c->OnStartARMode(&second)) << "the angles are not read with the automatic field of view";
  EXPECT_FLOAT_EQ(-1, second.fov[0]);
  c->GetSettings()->Uninitialize();
  EXPECT_FALSE(c->OnStartARMode(&second)) << "a store that is not started answers nothing";
}

// With guidance running and a position known, leaving AR keeps the navigation style and asks the
// map to follow the position again. Without guidance the style goes back to the map, even though a
// position is still known.
TEST_F(ControllerTest, LeavingARGoesBackToTheMapUnlessGuidanceRuns) {
  Start();
  c->SetDisplayStyleKind(eDSKNavigation, nullptr);
  navigation.navigating = true;
  navigation.fix = true;
  EXPECT_TRUE(c->OnStopARMode(&main));
  EXPECT_EQ(eDSKNavigation, c->GetStyleKind(&main));
  EXPECT_TRUE(c->GetFollowAfterAR());
  navigation.navigating = false;
  EXPECT_TRUE(c->OnStopARMode(&main));
  EXPECT_EQ(eDSKMap, c->GetStyleKind(&main));
}

// The exact journal matters: the text batch is opened and closed once, inside the switching of the
// drawing state, however many elements the frame has. The layout receives the elements in a fixed
// order that begins with the compass. The last part checks that a style switch changes the set of
// the next frame and that the rectangles arrive as written in the style file.
TEST_F(ControllerTest, OneFrameHandsTheElementsOnInOneTextBatch) {
  Start();
  scene.journal.clear();
  c->Render();
  EXPECT_EQ(1, scene.Count("begin batch"));
  EXPECT_EQ(1, scene.Count("end batch"));
  EXPECT_EQ((std::vector<std::string>{"enable 288", "begin batch", "end batch", "disable 352"}), scene.journal);
  // The compass is handed on without a rectangle; empty kinds and the
  // auto-zoom button (no second map service in AR) are not.
  EXPECT_EQ((std::vector<int32>{EMICompass, EMIGpsArrow, EMIStatusText}), layout.items);
  // The current map service is set only for the duration of Render, so outside a frame the answer
  // is null.
  EXPECT_EQ(nullptr, c->GetCurrentMapService());

  services.services = {&main, &second};
  c->OnMapServiceCreated(&second);
  // The auto-zoom button is offered on the main map while another map service shows AR, so the
  // second service has to be listed, created and in AR mode before the button appears.
  second.ar = true;
  c->Render();
  EXPECT_TRUE(layout.Drew(EMIAutoZoomOff));
  EXPECT_EQ(2, scene.Count("begin batch"));

  c->SetDisplayStyleKind(eDSKNavigation, nullptr);
  second.ar = false;
  c->Render();
  EXPECT_EQ((std::vector<int32>{EMICompass, EMIGpsArrow, EMINextTurn, EMIDistanceToNextTurn}), layout.items);
  EXPECT_EQ((std::vector<int32>{0, 120, 120, 40}), layout.rects[EMIDistanceToNextTurn]);
}


// Each frame of the instruction layer refreshes the shown shortcuts bar: a
// view mode that becomes available redraws every button, a new view-mode
// icon redraws its button; once the bar has gone frames leave it alone.
TEST_F(ControllerTest, EachFrameRefreshesTheShownShortcutsBar) {
  Start();
  // The closed bar is destroyed on its timer's next tick.
  wayline_test::FakeClock::Install();
  wayline_test::RecordingViewFactory factory;
  std::string barEvents;
  wayline_test::RecordingToolbarServices toolbarServices(barEvents);
  // With the search keys on and the view mode still unavailable the bar starts with three buttons.
  // Making the view mode available adds the fourth, which needs one redraw of the whole bar.
  toolbarServices.searchBarKeys = true;
  toolbarServices.viewModeIcon = 22068;
  mvc::SetViewFactory(&factory);
  mvc::SetToolbarServices(&toolbarServices);
  mvc::ShortcutsToolbarImpl::show();
  mvc::ShortcutsToolbarImpl* bar = mvc::ShortcutsToolbarImpl::getInstance();
  ASSERT_TRUE(bar);
  ASSERT_EQ(1u, factory.bars.size());
  wayline_test::RecordingToolBarView& view = *factory.bars.back();
  EXPECT_EQ(3, bar->getButtonsCount());

  toolbarServices.viewMode = true;
  c->Render();
  EXPECT_EQ(1, view.redraws);
  EXPECT_EQ(4, bar->getButtonsCount());
  c->Render();
  EXPECT_EQ(1, view.redraws) << "nothing changed";
  EXPECT_EQ(0u, view.buttonUpdates.size());
  // A changed icon is reported to its one button. The count of full redraws stays at 1, as the
  // check after closing the bar shows.
  toolbarServices.viewModeIcon = 22069;
  c->Render();
  EXPECT_EQ(1u, view.buttonUpdates.size());

  // Closing takes the bar out of getInstance at once, but the object itself is destroyed later, on
  // a timer tick. Frames drawn in that gap must not touch it.
  bar->notifyCloseView();
  EXPECT_FALSE(mvc::ShortcutsToolbarImpl::getInstance());
  toolbarServices.viewMode = false;
  // The count is taken first to show that the frame after the closing really was drawn and did not
  // merely stop early.
  const int frames = scene.Count("end batch");
  c->Render();
  EXPECT_EQ(frames + 1, scene.Count("end batch"));
  EXPECT_EQ(1, view.redraws);
  wayline_test::FakeClock::Advance(2);
  tq7Platform::GetTimerService()->OnTimer();
  EXPECT_FALSE(mvc::Displayable::isValidDisplayable(bar)) << "the closed bar is gone";
  // The clock, the toolbar services and the view factory are set globally, and the last two point
  // to locals of this test, so they have to be taken back before it ends.
  wayline_test::FakeClock::Remove();
  mvc::SetToolbarServices(nullptr);
  mvc::SetViewFactory(nullptr);
}

// A started controller whose map service was never announced has no style. Render then leaves the
// drawing state untouched and only logs, and SceneDrawFinished does the same at its own log level,
// so neither may assume that a style exists.
TEST_F(ControllerTest, AFrameWithoutAStyleDrawsNothing) {
  scene.drawn = &main;
  c->Initialize();
  scene.journal.clear();
  c->Render();
  EXPECT_TRUE(scene.journal.empty());
  EXPECT_EQ(1, log->CountLevel(5, "[split_view] Current style is NULL"));
  c->SceneDrawFinished();
  EXPECT_EQ(1, log->CountLevel(0, "SceneDrawFinished Current style is NULL"));
  EXPECT_EQ(nullptr, c->GetCurrentMapService());
}

// The square is 0.48 inch wide, 48 pixels at 100 dpi. The style's 480 x 800 are pixels at 254 dpi,
// so 480 x 100 / 254 gives 189 and 800 gives 315. The arrow's height of 152 becomes 60, leaving
// (60 - 48) / 2 = 6 pixels above the centred square. A height of 102 becomes 40, less than 48, and
// the style's rectangle is then kept.
TEST_F(ControllerTest, ThePositionArrowIsASquareOfAFixedSizeWhenItFits) {
  // 100 dpi: the square is 48 pixels; the reference screen is 189 x 315.
  scene.dpi = 100;
  services.width = 189, services.height = 315;
  Write("MapStyle.xml", Item("EMIGpsArrow", Res(50, 100, 127, 152)));
  c->OnMapServiceCreated(&main);
  TElementRect r;
  TItemLayout raw;
  ASSERT_TRUE(c->GetElementRect(EMIGpsArrow, 189, 315, r, &main, false, &raw));
  ASSERT_EQ(60, raw.bottom - raw.top);
  const int32 w = raw.right - raw.left;
  EXPECT_EQ(48, r.width);
  EXPECT_EQ(48, r.height);
  EXPECT_EQ(raw.left + ((w - 48) >> 1), r.x);
  EXPECT_EQ(raw.top + 6, r.y);
  // The producer keeps styles it has read. Without this release, creating the map service again
  // would bring back the old rectangle and not the file written next.
  CDisplayStyleProducer::Release();

  Write("MapStyle.xml", Item("EMIGpsArrow", Res(50, 100, 127, 102)));
  c->OnMapServiceDestroyed(&main);
  c->OnMapServiceCreated(&main);
  ASSERT_TRUE(c->GetElementRect(EMIGpsArrow, 189, 315, r, &main, false, &raw));
  EXPECT_EQ(40, r.height) << "too low for the square: kept";
  EXPECT_EQ(raw.right - raw.left, r.width);

  // A map service the controller does not know gives false, and the caller's rectangle must keep
  // its values; the 7 would show a write.
  TElementRect untouched;
  untouched.x = 7;
  EXPECT_FALSE(c->GetElementRect(EMIGpsArrow, 189, 315, untouched, &second, false));
  EXPECT_EQ(7, untouched.x);
}

// Neither the size nor the place of the style's 300 x 300 rectangle is used. The side is 0.6 inch,
// 152 pixels at 254 dpi, and the square stands on the left edge near the bottom, moved up by the
// height of the status bar.
TEST_F(ControllerTest, TheDirectionArrowSitsAboveTheStatusBar) {
  Start();
  c->SetDisplayStyleKind(eDSKStatus, nullptr);
  TElementRect r;
  ASSERT_TRUE(c->GetElementRect(EMIDirectionArrow, 480, 800, r, &main, false));
  // s = 0.6 x 254 = 152; y = 800 - 1.15 s, then up by the 40-pixel status bar.
  EXPECT_EQ(152, r.width);
  EXPECT_EQ(152, r.height);
  EXPECT_EQ(0, r.x);
  // 1.15 x 152 is 174.8, cut to 174, so the expected value is 800 - 174 - 40 = 586.
  EXPECT_EQ(800 - int32(1.15 * 152) - 40, r.y);
}

// The menu is made again only when a switch enters or leaves the map kind: 9 on leaving it, 8 on
// coming back. The guidance flag is set by navigation and step by step and cleared by the map. The
// status kind keeps what it finds, false when it follows the map and true when it follows
// navigation. The steps build on each other, so their order must not be changed.
TEST_F(ControllerTest, StyleSwitchesRecreateTheMenuAndSetTheGuidanceFlag) {
  Start();
  EXPECT_EQ(std::vector<int32>{8}, scene.menus);
  main.frames.clear();
  c->SetDisplayStyleKind(eDSKMap, nullptr);
  EXPECT_TRUE(main.frames.empty()) << "the same kind changes nothing";
  struct {
    int32 kind;
    bool guidance;
    std::vector<int32> menus;
  } steps[] = {{eDSKStatus, false, {8, 9}}, {eDSKNavigation, true, {8, 9}}, {eDSKStatus, true, {8, 9}},
               {eDSKRouteInfo, true, {8, 9}}, {eDSKMap, false, {8, 9, 8}}, {eDSKStepByStep, true, {8, 9, 8, 9}}};
  for (auto& s : steps) {
    c->SetDisplayStyleKind(s.kind, nullptr);
    EXPECT_EQ(s.kind, c->GetStyleKind(&main));
    EXPECT_EQ(s.guidance, c->GetGuidance()) << s.kind;
    EXPECT_EQ(s.menus, scene.menus) << s.kind;
  }
  EXPECT_EQ(1, navigation.angleRestores) << "leaving the route information";
  EXPECT_EQ(std::vector<std::string>{"000"}, main.views) << "entering the route information";
  // One frame request for each of the six switches; the earlier call with the kind already shown
  // added none.
  EXPECT_EQ(std::vector<int32>(6, 3), main.frames);
}

// Sizes go to a nearby power of two, and the change to the larger one comes before the middle: 40
// falls to 32, but 45 rises to 64 although it is closer to 32, and 23 rises to 32. Zero is logged
// and gives 16, the smallest size here, so a texture is still requested.
TEST_F(ControllerTest, IconTexturesComeInPowerOfTwoSizes) {
  struct {
    int32 in, out;
  } cases[] = {{40, 32}, {45, 64}, {50, 64}, {64, 64}, {33, 32}, {17, 16}, {23, 32}, {16, 16}, {0, 16}};
  for (auto& k : cases) EXPECT_EQ(k.out, IRNavigationInstruction::TextureSide(k.in, "width")) << k.in;
  EXPECT_EQ(1, log->CountLevel(5, "~~~~~~~~~~  GetTextureId::width is 0!!!"));
  c->Initialize();
  // The width of 45 becomes 64 and the missing height becomes 16, which is why the scene is asked
  // for 64x16. The log tells the height apart from the width tested above.
  EXPECT_EQ(77u, IRNavigationInstruction::GetTextureId(6005, 45, 0));
  EXPECT_EQ(std::vector<std::string>{"6005:64x16"}, scene.textureAsks);
  EXPECT_EQ(1, log->CountLevel(5, "GetTextureId::height is 0!!!"));
}

// Prepares what a speed check needs: a started controller, guidance information and the alarm
// switched on. The limit may be exceeded by 10 inside built-up areas and by 0 outside them, which
// the tests use to tell the two thresholds apart.
class SpeedingTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    Start();
    // Static, because the controller keeps the pointer and is released only after the test body
    // has ended.
    static tq7Api::INavigationInstruction info;
    c->SetNavigationInfo(&info);
    Stored({{"SpeedOn", "1"}, {"AlarmSpeedThresholdInsideBuildUpAreas", "10"}, {"AlarmSpeedThresholdOutsideBuildUpAreas", "0"}});
  }
  int Played() { return int(sound.played.size()); }
};

// The speed is kept over the limit, so only the time since the last alarm decides. After 1 second
// and again after 121 seconds nothing is repeated; after 721 seconds the alarm sounds a second
// time. The times stay well away from the five-minute mark itself.
TEST_F(SpeedingTest, TheAlarmIsRepeatedOnlyAfterFiveMinutes) {
  layout.speed = 66, layout.limit = 50;
  c->CheckSpeedAlarm();
  EXPECT_EQ(std::vector<std::string>{"text Slow down"}, sound.played);
  scene.now += 1000;
  c->CheckSpeedAlarm();
  scene.now += 2 * 60000;
  c->CheckSpeedAlarm();
  EXPECT_EQ(1, Played());
  scene.now += 10 * 60000;
  c->CheckSpeedAlarm();
  EXPECT_EQ(2, Played());
  EXPECT_DOUBLE_EQ(50, layout.readBack[0]);
}

// Limits up to 60 use the threshold of 10, higher ones the threshold of 0. The sum has to be
// exceeded and not just reached: at limit 50 a speed of 60 is silent and 60.5 sounds; at 60 the
// mark is 70; at 61 a speed of 61.5 is enough. A limit of 0 gives no alarm at any speed.
TEST_F(SpeedingTest, TheThresholdDependsOnTheLimit) {
  struct {
    double limit, speed;
    bool plays;
  } cases[] = {{50, 60, false}, {50, 60.5, true}, {60, 66, false}, {60, 70.5, true}, {61, 61.5, true}, {0, 200, false}};
  for (auto& k : cases) {
    sound.played.clear();
    // Moves the clock on by 400 seconds, past the repeat interval, so that an alarm in one case
    // cannot silence the next one.
    scene.now += 400000;
    layout.limit = k.limit, layout.speed = k.speed;
    c->CheckSpeedAlarm();
    EXPECT_EQ(k.plays, Played() == 1) << k.limit << " " << k.speed;
    EXPECT_EQ(k.plays, c->IsSpeedingFlag()) << k.limit << " " << k.speed;
  }
}

// A player that is busy leaves the speeding flag off, so the very next check tries again without
// waiting for the repeat interval. The bare name "speeding" is completed to a file under the
// sounds folder with the ending ".mp3", unlike a name that already has its ending. If speech is on
// but answers -4, both attempts appear in the journal, text first.
TEST_F(SpeedingTest, WithoutSpeechTheSoundFileIsPlayedAndABusyPlayerIsTriedAgain) {
  c->GetAlarms().SetSound(eUATSpeeding, u"speeding");
  layout.speed = 90, layout.limit = 50;
  scene.audio = 0;
  sound.busy = true;
  c->CheckSpeedAlarm();
  EXPECT_EQ(0, Played());
  EXPECT_FALSE(c->IsSpeedingFlag());
  sound.busy = false;
  c->CheckSpeedAlarm();
  EXPECT_EQ(std::vector<std::string>{"file Data\\Sounds\\speeding.mp3 ui"}, sound.played);
  // No speech possible (-4): the file is played instead.
  scene.audio = 1;
  sound.textResult = -4;
  sound.played.clear();
  scene.now += 400000;
  c->CheckSpeedAlarm();
  EXPECT_EQ((std::vector<std::string>{"text Slow down", "file Data\\Sounds\\speeding.mp3 ui"}), sound.played);
}

// A speed of 90 at a limit of 50 would sound in any other case. Each condition is tried alone, and
// the earlier ones are put back first, so every silence has exactly one cause: the route type,
// setting 18, or the missing guidance information.
TEST_F(SpeedingTest, NothingIsCheckedWithTheAlarmOffOrOnARouteOfType2) {
  layout.speed = 90, layout.limit = 50;
  scene.routeType = 2;
  c->CheckSpeedAlarm();
  scene.routeType = 0;
  c->GetSettings()->SetBool(18, false);
  c->CheckSpeedAlarm();
  c->GetSettings()->SetBool(18, true);
  c->SetNavigationInfo(nullptr);
  c->CheckSpeedAlarm();
  EXPECT_EQ(0, Played());
}

// The list is the sum of the route's segments: two items in the first and one in the second make
// three. Indexes outside 0..2 are answered with -12, and -15 means that there is no list yet.
// Select ignores such an index and keeps both the selection and its distance. A reset empties the
// list and sets the distance to -1.
TEST_F(ControllerTest, TheBrowsedRouteKeepsItsSelectionWithinTheList) {
  TRouteInstructionItem out;
  EXPECT_EQ(-15, c->GetRouteInstructions().GetAt(out, 0)) << "no list before start-up";
  Start();
  CUIElements& e = c->GetRouteInstructions();
  TBrowsedRoute route;
  route.segments.resize(2);
  for (int i = 0; i < 3; ++i) {
    TRouteInstructionItem item;
    item.x = i, item.y = 10 * i, item.distance = 100.0 * i;
    route.segments[size_t(i % 2)].push_back(item);
  }
  e.SetRoute(route);
  ASSERT_EQ(3, e.GetCount());
  e.Select(1);
  EXPECT_EQ(1, e.GetSelectedIndex());
  const double distance = e.GetDistance();
  e.Select(3);
  e.Select(-2);
  EXPECT_EQ(1, e.GetSelectedIndex());
  EXPECT_EQ(distance, e.GetDistance());
  EXPECT_EQ(-12, e.GetAt(out, 3));
  EXPECT_EQ(-12, e.GetAt(out, -1));
  EXPECT_EQ(0, e.GetAt(out, 2));
  // The same route again finds the selected instruction by its point.
  e.SetRoute(route);
  EXPECT_EQ(1, e.GetSelectedIndex());
  e.Reset(true);
  EXPECT_EQ(0, e.GetCount());
  EXPECT_EQ(-1.0, e.GetDistance());
}

// Each rebuild reads the values once per route, so with two routes valueReads rises by 2. It
// happens when a full 60000 ms have passed, not at 59999, or when the clock has gone back. A
// travel time of 3900 seconds is shown as 1:05, a length of 12500 m as 12.5 and one of 800 as
// metres; a third value of 0 gives an empty text and not a "0".
TEST_F(ControllerTest, RouteAlternativesAreRebuiltAtMostOnceAMinute) {
  Start();
  navigation.routes = {{1800, 12500, 0}, {3900, 800, 3}};
  c->Render();
  tq7PWString t[6];
  ASSERT_TRUE(c->GetRouteInstructions().GetAlternative(1, t));
  EXPECT_EQ("1:05", Narrow(t[0]));
  EXPECT_EQ("800", Narrow(t[2]));
  EXPECT_EQ("m", Narrow(t[3]));
  EXPECT_EQ("3", Narrow(t[4]));
  ASSERT_TRUE(c->GetRouteInstructions().GetAlternative(0, t));
  EXPECT_EQ("12.5", Narrow(t[2]));
  EXPECT_TRUE(t[4].IsEmpty());
  EXPECT_FALSE(c->GetRouteInstructions().GetAlternative(2, t));
  EXPECT_EQ(2, navigation.valueReads);
  scene.now += 59999;
  c->Render();
  EXPECT_EQ(2, navigation.valueReads);
  scene.now += 1;
  c->Render();
  EXPECT_EQ(4, navigation.valueReads);
  scene.now -= 5;
  c->Render();
  EXPECT_EQ(6, navigation.valueReads) << "a clock that went back rebuilds";
}

// An alarm is taken only while its setting is on. Reporting the same alarm a second time changes
// nothing and plays nothing; reporting it as inactive leaves no alarm, shown as -1. The sound name
// already ends in ".mp3" and is played as given.
TEST_F(ControllerTest, LowerAlarmKindsWinAndTheirSoundPlaysOnce) {
  Start();
  Stored({{"SafetyOn", "1"}});
  UiAlarmsManager& a = c->GetAlarms();
  a.SetAlarm(eUATSafety, {}, true, false, 0, 0);
  a.SetAlarm(eUATOther, {6100}, false, true, 0, 0);
  a.SetSound(eUATSafety, u"camera.mp3");
  a.SetSound(eUATOther, u"other.mp3");
  EXPECT_NE(0, a.GetAlarm(eUATOther).flags & UiAlarmsManager::kThird);
  a.OnAlarm(eUATSafety, 5, true, true, 40.0, false);
  EXPECT_EQ(eUATSafety, a.GetShownAlarm());
  EXPECT_EQ(int32(0xFF4040FF), a.GetShownColour());
  EXPECT_EQ(std::vector<std::string>{"file camera.mp3 ui"}, sound.played);
  a.OnAlarm(eUATSafety, 5, true, true, 40.0, false);
  EXPECT_EQ(1, int(sound.played.size())) << "already shown";
  a.OnAlarm(eUATSafety, 0, false, true, 40.0, false);
  EXPECT_EQ(-1, a.GetShownAlarm());
  // Without the setting safety alarms are not taken.
  c->GetSettings()->SetBool(15, false);
  a.OnAlarm(eUATSafety, 5, true, true, 40.0, false);
  EXPECT_EQ(-1, a.GetShownAlarm());
}

// An inactive alarm leaves the default limit of 69.44444 and no second speed. An active one
// without the flag puts its speed into the second field and keeps the default. With the flag the
// speed becomes the limit itself and the warning is on, unless that limit is 0. The layout is
// given the same limit in the same call.
TEST_F(ControllerTest, TheSpeedLimitShownFollowsTheAlarm) {
  Start();
  UiAlarmsManager& a = c->GetAlarms();
  struct {
    bool active, flag;
    double speed;
    float limit, second;
    bool warning;
  } cases[] = {{false, false, 80, 69.44444f, 0, false},
               {true, false, 80, 69.44444f, 80, false},
               {true, true, 50, 50, 0, true},
               {true, true, 0, 0, 0, false}};
  for (auto& k : cases) {
    a.OnAlarm(eUATSpeeding, 0, k.active, false, k.speed, k.flag);
    EXPECT_FLOAT_EQ(k.limit, a.GetSpeedLimit());
    EXPECT_FLOAT_EQ(k.second, a.GetSecondSpeed());
    EXPECT_EQ(k.warning, a.IsSpeedWarning());
    EXPECT_FLOAT_EQ(k.limit, float(layout.shown[0]));
  }
}

// Muting by the setting and muting on the user interface both silence sounds and texts, but they
// end differently. The host hears of an unmute only after a mute made on the user interface, so
// the first SetMute(false) reports nothing and the second reports once. Of the calls before the
// player is taken away, only the first clip and the last text get through.
TEST_F(ControllerTest, SoundsStaySilentWhileMuted) {
  Start();
  c->SetCommonUiListener(&host);
  const tq7Api::Sound::Item clip(tq7Api::ISound::eMimeMp3, u"Data/Sounds/click.mp3");
  c->PlaySound(clip, false);
  c->GetSettings()->SetBool(1, true);
  EXPECT_TRUE(c->IsMuted());
  c->PlaySound(clip, true);
  c->PlayText(u"x", false);
  c->SetMute(false);
  EXPECT_EQ(0, host.unmutes);
  c->SetMuteOnUi(true);
  EXPECT_TRUE(c->IsMuted());
  c->PlaySound(clip, false);
  c->SetMute(false);
  EXPECT_EQ(1, host.unmutes);
  c->SetMuteOnUi(false);
  c->PlayText(u"y", true);
  EXPECT_EQ((std::vector<std::string>{"sound 0", "text y"}), sound.played);
  // Without the UI sound player nothing plays, and nothing breaks.
  c->SetUiSoundPlayer(nullptr);
  c->PlaySound(clip, false);
  // -21 is the answer when there is no player. PlaySound has no result and just does nothing, so
  // callers need not check for a player before each sound.
  EXPECT_EQ(-21, c->ShowAlarmText(u"z"));
  EXPECT_EQ(-21, c->PlayUiSoundFile(u"a.mp3", false));
  EXPECT_EQ(2, int(sound.played.size()));
}

// On the map style the position stands in the middle across and a quarter of the height above the
// bottom: x = 240 and y = 800 - 200 = 600. The navigation style takes the point from its arrow
// rectangle instead.
TEST_F(ControllerTest, TheArrowPointOfTheNavigationStyleReachesTheMapService) {
  Start();
  EXPECT_EQ(480 / 2, main.point[0]);
  EXPECT_EQ(800 - 800 / 4, main.point[1]) << "the map style puts the position low in the view";
  c->SetDisplayStyleKind(eDSKNavigation, nullptr);
  // The arrow rectangle 400..500 at 25 %: y = 400 + 100 x 0.75.
  EXPECT_EQ(475, main.point[1]);
  // 0.48 inch (121 pixels) is larger than the arrow: it keeps its size.
  EXPECT_EQ(80, main.arrow[0]);
  EXPECT_EQ(100, main.arrow[1]);
}

using wayline_test::LoggingListener;

using wayline_test::SoundListener;

// Adding a listener twice keeps one entry, and null is ignored by both adding and removing.
// Listener b removes itself while it is being called; d, which comes after it, still hears that
// same event, and b is missing from the next round. The loop over the listeners must therefore not
// depend on the list staying unchanged.
TEST_F(ControllerTest, ListenersAreKeptOnceAndMayLeaveWhileCalled) {
  SoundListener sounds;
  c->AddPlaySoundListener(&sounds);
  c->AddPlaySoundListener(&sounds);
  c->AddPlaySoundListener(nullptr);
  c->OnPlaySoundStarted();
  EXPECT_EQ(1, sounds.started);
  c->RemovePlaySoundListener(nullptr);
  std::vector<std::string> journal;
  LoggingListener a(&journal, "a"), b(&journal, "b"), d(&journal, "d");
  b.removeSelf = true;
  for (auto* l : {&a, &b, &d}) c->AddLoggingListener(l);
  // The common-UI utility keeps the mode the listeners are told.
  c->OnReleaseLogging(true);
  EXPECT_TRUE(::CTQ7CommonUiUtil::Get()->GetDebugFlag());
  c->OnReleaseLogging(false);
  EXPECT_FALSE(::CTQ7CommonUiUtil::Get()->GetDebugFlag());
  EXPECT_EQ((std::vector<std::string>{"a:on", "b:on", "d:on", "a:off", "d:off"}), journal);
  c->RemovePlaySoundListener(&sounds);
  c->OnPlaySoundStarted();
  EXPECT_EQ(1, sounds.started);
}

TEST_F(ControllerTest, AlertZonesReachOnlyTheListenersStillRegistered) {
  // The first listener leaves when told of a zone and takes the second
  // with it: the second (gone, perhaps destroyed) hears nothing, the third
  // hears every zone once.
  wayline_test::AlertZonesRecorder first, second, third;
  // The callback changes the listener list while the controller is going through it, and it
  // removes one that has not been called yet. That one must be skipped, so a copy of the list
  // taken beforehand is not enough; each entry has to be checked again before it is called.
  first.whenAdded = [&] {
    c->RemoveAlertsListener(&second);
    c->RemoveAlertsListener(&first);
  };
  for (auto* l : {&first, &second, &third}) c->AddAlertsListener(l);
  c->AddAlertZone(42.567, 1.598, 300, u"42.567000,1.598000");
  c->RemoveAlertZone(u"42.567000,1.598000");
  EXPECT_EQ(std::vector<std::string>{"add 42.5670,1.5980 300 42.567000,1.598000"}, first.areas);
  EXPECT_TRUE(second.areas.empty());
  EXPECT_EQ((std::vector<std::string>{"add 42.5670,1.5980 300 42.567000,1.598000", "remove 42.567000,1.598000"}),
            third.areas);
  // The recorder lives on the stack, so it has to leave before the test ends and the controller
  // outlives it.
  c->RemoveAlertsListener(&third);
}

// Each group sets the same thing more than once and counts what is passed on. Step 1 of the layout
// scale is 1.25, which is already stored, and step 3 has no effect, so neither refreshes the host;
// step 2 stores 1.5 and refreshes it once. The API level is asked of the host once and then
// remembered.
TEST_F(ControllerTest, SmallForwardsActOnlyWhenSomethingChanges) {
  c->SetCommonUiListener(&host);
  Stored({{"NavLayoutScaleFactor", "1.25"}});
  c->SetNavLayoutScaleFactor(3);
  c->SetNavLayoutScaleFactor(1);
  EXPECT_EQ(0, host.settingsRefreshes);
  c->SetNavLayoutScaleFactor(2);
  double v = 0;
  EXPECT_TRUE(c->GetSettings()->GetDouble(75, v));
  EXPECT_DOUBLE_EQ(1.5, v);
  EXPECT_EQ(1, host.settingsRefreshes);

  int32 level = 0;
  EXPECT_TRUE(c->GetAndroidAPILevel(level));
  EXPECT_TRUE(c->GetAndroidAPILevel(level));
  EXPECT_EQ(29, level);
  EXPECT_EQ(1, host.apiAsks);

  // Clearing the mark needs two things: the mark has to be there, and the call has to change the
  // flag from off to on. The repeated call with the flag already on clears nothing more.
  c->EnableDeferredViewUpdates(true);
  EXPECT_EQ(0, navigation.markClears) << "without the mark only the flag is kept";
  c->EnableDeferredViewUpdates(false);
  navigation.deferredMark = true;
  c->EnableDeferredViewUpdates(true);
  c->EnableDeferredViewUpdates(true);
  EXPECT_EQ(1, navigation.markClears);

  // During guidance a value that is not empty is only stored, and a later one for the same name
  // replaces it. An empty value is acted on at once even then, and without guidance so is a value
  // that is not empty.
  navigation.navigating = true;
  c->SetNavigationParameter(u"avoid", u"tolls");
  c->SetNavigationParameter(u"avoid", u"ferries");
  EXPECT_EQ("avoid=ferries", navigation.stored);
  EXPECT_TRUE(navigation.acted.empty());
  c->SetNavigationParameter(u"avoid", u"");
  EXPECT_EQ(std::vector<std::string>{"avoid="}, navigation.acted);
  navigation.navigating = false;
  c->SetNavigationParameter(u"speed", u"fast");
  EXPECT_EQ((std::vector<std::string>{"avoid=", "speed=fast"}), navigation.acted);
}

// The link is kept when a start-up fails, so it is not lost. The first start-up that succeeds
// hands it over and forgets it; the third Initialize must not deliver it a second time.
TEST_F(ControllerTest, APendingLinkGoesToTheNavigationOnceStarted) {
  c->SetPendingNavigationRequest(u"nav://x");
  navigation.failInitialize = true;
  c->Initialize();
  EXPECT_TRUE(navigation.links.empty());
  navigation.failInitialize = false;
  c->Initialize();
  c->Initialize();
  EXPECT_EQ(std::vector<std::string>{"nav://x"}, navigation.links);
}

// Gives the map and navigation styles a richer set of elements, whose rectangles partly overlap on
// purpose. The files are written after the base SetUp, to replace its own, and before Start, which
// creates the map service and with it reads the styles.
class HitTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    const std::string items = Item("EMIMenu", Res(0, 300, 40, 50)) + Item("EMICompass", Res(400, 100, 40, 40)) +
                              Item("EMIDirectionArrow", Res(0, 0, 300, 300)) +
                              Item("EMIAutoZoomOff", Res(0, 0, 300, 300)) +
                              Item("EMINextTurnMute", Res(200, 200, 50, 50)) +
                              Item("EMICurrentStreetBgr", Res(0, 700, 480, 100)) +
                              Item("EMIRouteInstructionBgr", Res(0, 500, 200, 50)) +
                              Item("EMIDistanceBgrMax", Res(300, 600, 100, 50)) +
                              Item("EMIRouteInstructions", Res(250, 400, 100, 50));
    Write("MapStyle.xml", items);
    Write("NavigationStyle.xml", items);
    TNavInstructionsServices s = wayline_test::Neighbours(&scene, &services, &navigation, &layout);
    s.layoutRenderer = &renderer;
    c->SetServices(s);
    Start();
    // The layout's own distance box begins at x = 320 and is 40 wide, while the style's element
    // begins at 300. The box is what counts for a tap, so x = 350 hits and x = 310 does not.
    layout.distanceBox[0] = 320, layout.distanceBox[2] = 40, layout.distanceBox[3] = 40;
  }
  int32 At(int32 x, int32 y) { return c->HitTestInstructionLayer(x, y, &main); }
  HitRegionLayoutRenderer renderer;
};

// The style puts the menu at 0..40 x 300..350. The area tested starts below that, at y = 350, and
// reaches one more width to the right, up to and including x = 80. The compass at 400..440 x
// 100..140 grows by 25 pixels on each side, so 465,75 is its last corner point and 466 is outside.
TEST_F(HitTest, TheMenuBandIsDoubledAndTheCompassWidened) {
  EXPECT_EQ(-1, At(0, 0));
  EXPECT_EQ(EMIMenu, At(70, 400)) << "one width to the right, inside the doubled band";
  EXPECT_EQ(EMIMenu, At(80, 350));
  EXPECT_NE(EMIMenu, At(81, 400));
  EXPECT_NE(EMIMenu, At(10, 349));
  // 2.5 mm at 254 dpi: 25 pixels around the compass.
  EXPECT_EQ(EMICompass, At(465, 75));
  EXPECT_EQ(-1, At(466, 100));
  scene.dpi = 0;
  EXPECT_EQ(10, c->MmToPx(2.5)) << "unknown screen density";
}

// At y = 680 both squares lie under the finger, at 790 only the auto-zoom one. While the direction
// arrow is shown the auto-zoom button is out of the search altogether, so the point at 790 falls
// through to the street panel beneath it. What counts as shown is what the layout last drew.
TEST_F(HitTest, TheDirectionArrowHidesTheAutoZoomButton) {
  c->SetDisplayStyleKind(eDSKNavigation, nullptr);
  // 152-pixel squares: the auto-zoom button from 664 down, the direction
  // arrow from 626 to 778.
  layout.shownItems = {EMIAutoZoomOff};
  EXPECT_EQ(EMIAutoZoomOff, At(50, 680));
  EXPECT_EQ(EMIAutoZoomOff, At(50, 790));
  layout.shownItems = {EMIAutoZoomOff, EMIDirectionArrow};
  EXPECT_EQ(EMIDirectionArrow, At(50, 680));
  EXPECT_EQ(EMICurrentStreetBgr, At(50, 790)) << "the auto-zoom button is not tested";
}

// The same points are tapped on three kinds of screen, and the panels answer only on the
// navigation one. The route instruction list follows another rule: it is not found until the
// navigation has a route, and then also on the map.
TEST_F(HitTest, GuidanceElementsAreNotReportedOnMapAndRouteInformationScreens) {
  struct {
    int32 x, y, element;
  } taps[] = {{220, 420, EMINextTurnMute},  // moved down to twice its left edge below the top panel
              {10, 790, EMICurrentStreetBgr},
              {479, 700, EMICurrentStreetBgr},
              {100, 520, EMIRouteInstructionBgr},
              {350, 620, EMIDistanceBgrMax},
              {310, 620, -1}};
  for (int32 kind : {eDSKMap, eDSKNavigation, eDSKRouteInfo}) {
    c->SetDisplayStyleKind(kind, nullptr);
    const bool guidance = c->GetCurrentStyle(&main) && kind == eDSKNavigation;
    for (auto& t : taps) EXPECT_EQ(guidance ? t.element : -1, At(t.x, t.y)) << kind << " " << t.x << "," << t.y;
  }
  // The last kind of the loop, the route information, is still set here, so this shows that the
  // list is not found without a route even on that screen.
  EXPECT_EQ(-1, At(300, 420));
  navigation.hasRoute = true;
  c->SetDisplayStyleKind(eDSKMap, nullptr);
  EXPECT_EQ(EMIRouteInstructions, At(300, 420));
  EXPECT_EQ(-1, At(220, 220)) << "the mute button's own place";
}

// The layout renderer reports a region number, which is turned into an element. Regions 1 to 3
// mean three different panels in navigation but one and the same instruction panel in step by
// step. A number without an element gives -1. When the renderer reports no region at all, the
// style's rectangles are searched, which is how the compass is found at 420,120.
TEST_F(HitTest, TheLayoutRegionsNameTheTappedPanel) {
  struct {
    int32 region, kind, element;
  } cases[] = {{1, eDSKNavigation, EMINextStreetName}, {2, eDSKNavigation, EMIDistanceToNextTurn},
               {3, eDSKNavigation, EMINextTurn},       {1, eDSKStepByStep, EMIRouteInstructionBgr},
               {2, eDSKStepByStep, EMIRouteInstructionBgr}, {3, eDSKStepByStep, EMIRouteInstructionBgr},
               {7, eDSKNavigation, EMITrafficIncident}, {11, eDSKNavigation, EMIArrivalTimeBgr},
               {10, eDSKNavigation, EMIDistanceBgrMax}, {14, eDSKNavigation, EMICurrentStreetName},
               {22, eDSKNavigation, EMITrafficDelay},   {23, eDSKNavigation, EMIAutoZoomOff},
               {21, eDSKNavigation, EMICompass},        {99, eDSKNavigation, -1}};
  for (auto& k : cases) {
    c->SetDisplayStyleKind(k.kind, nullptr);
    renderer.region = k.region;
    EXPECT_EQ(k.element, c->GetTappedElement(470, 300, &main)) << k.region << " " << k.kind;
  }
  renderer.region = -1;
  EXPECT_EQ(EMICompass, c->GetTappedElement(420, 120, &main));
  // A hidden compass is not reported by either route, neither from its rectangle nor from its
  // layout region.
  main.compassShown = false;
  EXPECT_EQ(-1, c->GetTappedElement(420, 120, &main));
  renderer.region = 21;
  EXPECT_EQ(-1, c->GetTappedElement(470, 300, &main));
  layout.active = true;
  renderer.region = 3;
  EXPECT_EQ(-1, c->GetTappedElement(470, 300, &main)) << "the layout takes its own taps";
}

// The point lies where no style rectangle is, so the screen can only have been opened through the
// layout region. Event 0 is the finger going down and 2 the finger going up; nothing is opened
// before both have come.
TEST_F(HitTest, AFingerOnALayoutPanelActsOnThatPanel) {
  c->SetDisplayStyleKind(eDSKNavigation, nullptr);
  renderer.region = 7;  // the traffic panel, where the style has no element
  ASSERT_EQ(-1, At(470, 300));
  c->TouchEvent(0, 1, 470, 300);
  c->TouchEvent(2, 1, 470, 300);
  EXPECT_EQ(std::vector<std::string>{"12@470,300"}, scene.screens) << "the traffic screen opened";
}

TVoice Voice(const char* name, const char* language, int32 type) {
  TVoice v;
  v.name = tq7PWString(name);
  v.language = TLanguageCode(language);
  v.type = type;
  return v;
}

// Adds what choosing a voice needs: the engine's settings with the application language and its
// voices, a speech player and the host listener. All three are members and so outlive the
// controller's release in the base TearDown.
class VoiceTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    TNavInstructionsServices s = wayline_test::Neighbours(&scene, &services, &navigation, &layout);
    s.engineSettings = &engine;
    c->SetServices(s);
    c->SetTtsPlayer(&tts);
    c->SetCommonUiListener(&host);
  }
  std::vector<std::string> Names(TVoiceList* list) {
    std::vector<std::string> n;
    // A null list gives no names, so a failed call can be compared with an empty vector and need
    // not be guarded in each test.
    if (list)
      for (auto& v : *list) n.push_back(Narrow(v.name));
    return n;
  }
  VoiceEngineSettings engine;
  wayline_test::TtsPlayerDouble tts;
};

// For type 0 the first voice that fits both type and language wins: Anna has the other type and
// Karl comes later. For type 1 the player must speak the language as well; it speaks French, so
// the German query yields nothing and English is asked next, where every voice of the type stays.
// Each successful call hands over a new list that the caller has to delete.
TEST_F(VoiceTest, OnlyTheFirstMatchingVoiceStays) {
  engine.voices["deu"] = {Voice("Anna", "deu-DEU", 1), Voice("Hans", "deu-DEU", 0), Voice("Karl", "deu-DEU", 0),
                          Voice("Jean", "fra-FRA", 0)};
  tts.current = "fra-FRA";
  TVoiceList* list = nullptr;
  ASSERT_EQ(0, c->GetBestVoiceMatch(list, 0));
  EXPECT_EQ(std::vector<std::string>{"Hans"}, Names(list));
  delete list;
  // A speech voice needs the player to speak its language.
  engine.voices["eng"] = {Voice("Emma", "eng-GBR", 1), Voice("Bob", "eng-USA", 1), Voice("Ruth", "eng-GBR", 0),
                          Voice("Anna", "deu-DEU", 1)};
  ASSERT_EQ(0, c->GetBestVoiceMatch(list, 1));
  EXPECT_EQ((std::vector<std::string>{"Emma", "Bob"}), Names(list)) << "every English voice of the type";
  EXPECT_EQ((std::vector<std::string>{"deu-DEU", "deu-DEU", "eng-GBR"}), engine.queries);
  delete list;
  tts.current = "deu-DEU";
  ASSERT_EQ(0, c->GetBestVoiceMatch(list, 1));
  EXPECT_EQ(std::vector<std::string>{"Anna"}, Names(list));
  delete list;
  engine.app.clear();
  EXPECT_EQ(-1, c->GetBestVoiceMatch(list, 1));
}

// The numbers shown are cut down and not rounded: 110.574 km appears as 110, about 13.07 km as
// 13.0, and 222.6 m as 200 in steps of 25. The unit words are texts of the interface, which is why
// the scene has to supply them.
TEST_F(ControllerTest, DistancesAreMeasuredOnTheEllipsoidAndFormattedForTheUnits) {
  scene.strings = {{238, "m"}, {239, "km"}};
  tq7PWString value, unit;
  struct Case {
    TNavCoordinates from, to;
    const char *value, *unit;
  } cases[] = {
      // 1 degree of a meridian from the equator is 110 574 m (a sphere
      // would give 111 195 m); 52 N 13 E to 52.1 N 13.1 E about 13.07 km.
      {{0, 0}, {1, 0}, "110", "km"},
      {{52, 13}, {52.1, 13.1}, "13.0", "km"},
      {{0, 0}, {0, 0.002}, "200", "m"},  // 222.6 m, shown to 25 m
      {{52.5, 13.4}, {52.5, 13.4}, "0", "m"},
  };
  for (const Case& k : cases) {
    ASSERT_TRUE(c->GetFormattedDistance(value, unit, k.to, 0, &k.from));
    EXPECT_EQ(k.value, Narrow(value)) << k.to.latitude << " " << k.to.longitude;
    EXPECT_EQ(k.unit, Narrow(unit));
  }
  // Without a starting point the distance is from the position of the kind asked.
  ModePositions positions;
  TNavInstructionsServices s = wayline_test::Neighbours(&scene, &services, &navigation, &layout);
  c->SetServices(s);
  EXPECT_FALSE(c->GetFormattedDistance(value, unit, {0, 1}, 2, nullptr)) << "no position service";
  s.position = &positions;
  c->SetServices(s);
  positions.at[2] = {0, 0.999};
  // A failed call empties both texts, so a distance from an earlier call cannot stay on the screen
  // beside a new destination.
  EXPECT_FALSE(c->GetFormattedDistance(value, unit, {0, 1}, 1, nullptr)) << "no position of that kind";
  EXPECT_TRUE(value.IsEmpty() && unit.IsEmpty());
  ASSERT_TRUE(c->GetFormattedDistance(value, unit, {0, 1}, 2, nullptr));
  EXPECT_EQ("110", Narrow(value));  // 111.3 m
  EXPECT_EQ((std::vector<int32>{1, 2}), positions.modes);
  // Points that are not on the earth are not measured.
  const double nan = std::nan("");
  // Comparisons with NaN are false, so a check that only asks whether a value is too large or too
  // small would let it pass. Each bad point is tried as the destination and as the start, and
  // after the loop as the device's own position.
  for (TNavCoordinates bad : {TNavCoordinates{nan, 0}, TNavCoordinates{0, INFINITY}, TNavCoordinates{90.5, 0},
                              TNavCoordinates{0, -180.5}}) {
    EXPECT_FALSE(c->GetFormattedDistance(value, unit, bad, 2, nullptr));
    EXPECT_FALSE(c->GetFormattedDistance(value, unit, {0, 0}, 2, &bad));
  }
  positions.at[2] = {nan, 0};
  EXPECT_FALSE(c->GetFormattedDistance(value, unit, {0, 1}, 2, nullptr));
}

// The controller takes over the adopted object. When the engine's services close, it is shut down
// before it is deleted, while they can still be reached, and the controller's pointer becomes
// null, so that a second closing finds nothing to do.
TEST_F(ControllerTest, MapChangesReachTheOwnedServices) {
  // Nothing is wired: nothing happens.
  c->OnAvailableMapsChanged();
  std::vector<std::string> owned;
  TNavInstructionsServices s = wayline_test::Neighbours(&scene, &services, &navigation, &layout);
  c->SetServices(s);
  auto* recorder = new wayline_test::OwnedServicesRecorder(&owned);
  c->AdoptOwnedServices(recorder);
  EXPECT_EQ(recorder, c->GetOwnedServices());
  c->OnAvailableMapsChanged();
  EXPECT_EQ((std::vector<std::string>{"maps"}), owned);
  // The engine's services go: shut down, then deleted, once.
  c->OnServicesClosing();
  c->OnServicesClosing();
  EXPECT_EQ(nullptr, c->GetOwnedServices());
  EXPECT_EQ((std::vector<std::string>{"maps", "shutdown", "deleted"}), owned);
}

// The answers are 0 for installed, -4 for a kind that is unknown or that the player cannot play,
// -10 while the installed player is busy, and -15 for null. A refusal leaves the installed player
// in place. Setting the player that is already there succeeds even while it is busy, because
// nothing is replaced.
TEST_F(ControllerTest, EachKindOfSoundHasItsOwnPlayer) {
  ScriptedSoundPlayer mp3(tq7Api::ISound::eMimeMp3), speech(tq7Api::ISound::eMimeTts),
      speech2(tq7Api::ISound::eMimeTts);
  EXPECT_EQ(nullptr, c->GetSoundPlayer(1));
  EXPECT_EQ(0, c->SetSoundPlayer(&mp3, 0));
  EXPECT_EQ(0, c->SetSoundPlayer(&speech, 1));
  EXPECT_EQ(&mp3, c->GetSoundPlayer(0));
  EXPECT_EQ(&speech, c->GetSoundPlayer(1));
  // A player is installed only for a kind it plays.
  EXPECT_EQ(-4, c->SetSoundPlayer(&mp3, 1));
  EXPECT_EQ(-4, c->SetSoundPlayer(&mp3, 7));
  EXPECT_EQ(nullptr, c->GetSoundPlayer(7));
  EXPECT_EQ(&speech, c->GetSoundPlayer(1));
  // A busy player is not replaced; once idle it is.
  speech.busy = true;
  EXPECT_EQ(-10, c->SetSoundPlayer(&speech2, 1));
  EXPECT_EQ(&speech, c->GetSoundPlayer(1));
  EXPECT_EQ(0, c->SetSoundPlayer(&speech, 1)) << "the same player again";
  speech.busy = false;
  EXPECT_EQ(0, c->SetSoundPlayer(&speech2, 1));
  EXPECT_EQ(&speech2, c->GetSoundPlayer(1));
  EXPECT_EQ(-15, c->SetSoundPlayer(nullptr, 1));
  EXPECT_EQ(&speech2, c->GetSoundPlayer(1));
  EXPECT_EQ(&mp3, c->GetSoundPlayer(0));
  // A host's player handed over before the UI sound player exists (the
  // Java bridge's, whose start ends before the common UI's services are
  // made) waits for the next UI sound player; a forgotten one does not.
  c->SetUiSoundPlayer(nullptr);
  ScriptedSoundPlayer late(tq7Api::ISound::eMimeTts), gone(tq7Api::ISound::eMimeMp3);
  EXPECT_EQ(0, c->SetSoundPlayer(&late, 1));
  EXPECT_EQ(0, c->SetSoundPlayer(&gone, 0));
  EXPECT_EQ(-4, c->SetSoundPlayer(&mp3, 1)) << "only for a kind it plays";
  EXPECT_EQ(-4, c->SetSoundPlayer(&mp3, 7));
  EXPECT_EQ(-15, c->SetSoundPlayer(nullptr, 1));
  // A waiting player is not reported as installed. The kind and null checks already apply while it
  // waits, so a wrong player is refused here and not later, when there is nobody left to tell.
  EXPECT_EQ(nullptr, c->GetSoundPlayer(1));
  c->ForgetSoundPlayer(&gone);
  RecordingUiSoundPlayer next;
  c->SetUiSoundPlayer(&next);
  EXPECT_EQ(&late, c->GetSoundPlayer(1));
  EXPECT_EQ(nullptr, c->GetSoundPlayer(0));
  // Handed over once: a later UI sound player starts without it.
  RecordingUiSoundPlayer after;
  c->SetUiSoundPlayer(&after);
  EXPECT_EQ(nullptr, c->GetSoundPlayer(1));
  // The players are locals of this test, so the controller is left without one before they end.
  c->SetUiSoundPlayer(nullptr);
}

// A player that already has a language is finished: no language is set, and the score left by the
// caller is overwritten. Otherwise the answer of the supported-language query is passed on as it
// is, with a score of 0. An empty list of languages gives -11 and a missing player -4.
TEST_F(VoiceTest, AConfiguredPlayerIsLeftAlone) {
  int32 score = -5;
  tts.current = "fra-FRA";
  EXPECT_EQ(0, c->ConfigureTtsPlayer(score));
  EXPECT_EQ(9, score);
  EXPECT_TRUE(tts.set.empty());
  tts.current.clear();
  tts.supportedResult = -17;
  EXPECT_EQ(-17, c->ConfigureTtsPlayer(score));
  EXPECT_EQ(0, score);
  tts.supportedResult = -3;
  EXPECT_EQ(-3, c->ConfigureTtsPlayer(score));
  tts.supportedResult = 0;
  EXPECT_EQ(-11, c->ConfigureTtsPlayer(score)) << "no supported language";
  c->SetTtsPlayer(nullptr);
  EXPECT_EQ(-4, c->ConfigureTtsPlayer(score));
}

// The whole list is searched, so "deu-DEU" in third place wins over the Austrian entry before it
// and the Swiss one after it. Without a near match the player's own default is tried, then an
// English entry. With neither, the call answers -11 and leaves the player without a choice.
TEST_F(VoiceTest, TheBestSupportedLanguageIsSetAndEnglishIsTheLastResort) {
  int32 score = 0;
  tts.supported = {"fra-FRA", "deu-AUT", "deu-DEU", "deu-CHE"};
  EXPECT_EQ(0, c->ConfigureTtsPlayer(score));
  EXPECT_EQ(12, score);
  EXPECT_EQ(std::vector<std::string>{"deu-DEU"}, tts.set);

  // Equal scores: the first of the two English entries wins, whichever it is.
  engine.app = "eng-AUS";
  // Both orders are run so that a rule preferring one of the two variants would fail in one of
  // them; the first entry has to win each time.
  for (auto order : {std::vector<std::string>{"eng-USA", "eng-GBR"}, std::vector<std::string>{"eng-GBR", "eng-USA"}}) {
    tts.set.clear();
    tts.supported = order;
    TLanguageCode a(order[0].c_str()), target("eng-AUS");
    // The expected score is worked out from the language match itself: below 9 one point is added
    // to it. Comparing with a fixed number would tie the test to how close the matcher holds the
    // two variants to be.
    int32 want = TLanguageCode::GetMatchScore(a, target);
    if (want < 9) ++want;
    ASSERT_GE(want, 7);
    EXPECT_EQ(0, c->ConfigureTtsPlayer(score));
    EXPECT_EQ(want, score);
    EXPECT_EQ(std::vector<std::string>{order[0]}, tts.set);
  }

  // Nothing near the application language: the player's default, then English.
  engine.app = "jpn-JPN";
  tts.supported = {"ita-ITA", "eng-GBR", "fra-FRA"};
  tts.fallback = "fra-FRA";
  tts.set.clear();
  EXPECT_EQ(0, c->ConfigureTtsPlayer(score));
  EXPECT_EQ(std::vector<std::string>{"fra-FRA"}, tts.set);
  tts.fallback.clear();
  tts.set.clear();
  EXPECT_EQ(0, c->ConfigureTtsPlayer(score));
  EXPECT_EQ(7, score);
  EXPECT_EQ(std::vector<std::string>{"eng-GBR"}, tts.set);
  tts.supported = {"ita-ITA"};
  EXPECT_EQ(-11, c->ConfigureTtsPlayer(score));
  c->SetCommonUiListener(nullptr);
  EXPECT_EQ(-11, c->ConfigureTtsPlayer(score)) << "without the host";
}

}  // namespace

namespace {

using ScreenListener = wayline_test::GuidanceEvents;

// Uses a manager that can produce a navigation service. It is installed before the base SetUp,
// which then installs none of its own. BeforeShutdown does not call the base version for the same
// reason: the base manager was never installed, and this one is dropped and removed here.
class ProxyTest : public ControllerTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(wayline_test::InstallServicesManager(&manager));
    ControllerTest::SetUp();
  }
  void BeforeShutdown() override {
    manager.DropStores();
    wayline_test::RemoveServicesManager();
  }
  NavigationServicesManager manager;
};

// Two proxies share one service, and both give it the controller's one listener. The screen that
// started navigation last hears the events, so the second start silences the first. The inner
// listener is told of reached points before, during and after that, three in all here. With nobody
// connected the proxy answers with its defaults, 60 and 0.
TEST_F(ProxyTest, TheLatestScreensListenerGetsTheEventsAndTheInnerOneItsTwo) {
  tq7Api::ProxyNavigationListener& proxy = c->GetProxyListener();
  ScreenListener inner, first, second;
  for (ScreenListener* l : {&inner, &first, &second}) l->gain = 5;
  EXPECT_EQ(60, proxy.GetBetterRouteMinTimeGain());
  EXPECT_EQ(0, proxy.IsSoundAllowed());
  proxy.SetInnerListener(&inner);
  CJSRLandmark waypoint;
  proxy.WaypointReached(waypoint);
  proxy.DestinationReached(waypoint);
  proxy.NavigationError(-3);
  EXPECT_EQ(2, inner.Reached());

  tq7Api::INavigationService* a = nullptr;
  tq7Api::INavigationService* b = nullptr;
  ASSERT_EQ(0, c->CreateNavigationService(a));
  ASSERT_EQ(0, c->CreateNavigationService(b));
  ASSERT_NE(nullptr, a);
  EXPECT_NE(static_cast<tq7Api::INavigationService*>(&manager.service), a) << "a proxy, not the service";
  wayline_test::NoRoute routeObject;
  const tq7Api::IRoute* route = &routeObject;
  a->StartNavigation(*route, nullptr, &first, nullptr, false);
  EXPECT_EQ(&proxy, manager.service.listener) << "the service is given the proxy listener";
  b->StartNavigation(*route, nullptr, &second, nullptr, false);
  manager.service.listener->WaypointReached(waypoint);
  EXPECT_EQ(0, first.Reached());
  EXPECT_EQ(1, second.Reached());
  EXPECT_EQ(3, inner.Reached());
  EXPECT_EQ(5, manager.service.listener->GetBetterRouteMinTimeGain());
  a->Release();
  b->Release();
  // Each proxy gives back the one reference it holds, two proxies and two releases, so the service
  // behind them is let go as often as it was produced.
  EXPECT_EQ(2, manager.service.releases);
}

TEST_F(ProxyTest, AFailedProduceLeavesTheOutputAlone) {
  manager.result = -14;
  // The address is a mark only and is never followed. If it is unchanged after the call, the
  // failure did not write to the caller's pointer.
  tq7Api::INavigationService* out = reinterpret_cast<tq7Api::INavigationService*>(0x1);
  EXPECT_EQ(-14, c->CreateNavigationService(out));
  EXPECT_EQ(reinterpret_cast<tq7Api::INavigationService*>(0x1), out);
  tq7Api::ISimulationService* sim = nullptr;
  EXPECT_EQ(-14, c->CreateSimulationService(sim)) << "no simulation service in this manager";
  EXPECT_EQ(nullptr, sim);
}

TEST_F(ProxyTest, AProxyThatCannotBeMadeGivesTheServiceBack) {
  tq7Api::INavigationService* out = nullptr;
  // The heap is made to fail for this single call and put back before the expectations, which may
  // allocate memory themselves. The service was already produced when the proxy could not be made,
  // so it has to be released exactly once or it would leak.
  testing_platform::FailingHeap::Install(1000);
  const int32 r = c->CreateNavigationService(out);
  testing_platform::FailingHeap::Remove();
  EXPECT_EQ(-14, r);
  EXPECT_EQ(nullptr, out);
  EXPECT_EQ(1, manager.service.releases);
}

}  // namespace

namespace {

// Only a volume above 0 is faded for a call, and only what was faded is restored. A volume asked
// for during a call is not taken: the answer is the 7 that will come back. Going from state 1 to 2
// does not fade again, or the remembered 7 would be replaced by 0. State 0 ends the call and an
// unknown state changes nothing.
TEST_F(ControllerTest, TheVoiceFadesForACallThatFindsItAudible) {
  c->SetUiVolume(0);
  EXPECT_EQ(1, sound.cancels) << "silencing stops the sound being played";
  sound.cancels = 0;
  c->NotifyPhoneCallState(1);
  c->NotifyPhoneCallState(0);
  EXPECT_EQ(0, c->GetUiVolume()) << "nothing faded, nothing restored";
  EXPECT_EQ(7, c->SetUiVolume(7));
  c->NotifyPhoneCallState(1);
  EXPECT_EQ(0, c->GetUiVolume());
  EXPECT_EQ(1, sound.cancels);
  EXPECT_EQ(7, c->SetUiVolume(3)) << "no change during a call";
  c->NotifyPhoneCallState(2);
  EXPECT_EQ(0, c->GetUiVolume());
  c->NotifyPhoneCallState(0);
  EXPECT_EQ(7, c->GetUiVolume());
  c->NotifyPhoneCallState(-1);
  EXPECT_EQ(7, c->GetUiVolume());
  EXPECT_EQ(1, sound.cancels);
  // A volume the player cannot hold: the one it holds is answered.
  EXPECT_EQ(7, c->SetUiVolume(70));
}

// The second call finds the sound already on and stays quiet. The mute is also kept as setting 1,
// which has to follow both changes.
TEST_F(ControllerTest, UnmutingTellsTheHostOnce) {
  c->SetCommonUiListener(&host);
  c->SetMuteOnUi(true);
  EXPECT_TRUE(c->GetSettings()->IsOn(1));
  c->SetMuteOnUi(false);
  c->SetMuteOnUi(false);
  EXPECT_EQ(1, host.unmutes);
  EXPECT_FALSE(c->GetSettings()->IsOn(1));
}

// Only the first "%s" is replaced and the other percent signs stay as they are, so a translated
// text is never used as a format with missing arguments. While a question is open the same action
// does not ask again; after the answer 1 it goes ahead without asking. An action that is not known
// is refused without a question.
TEST_F(ControllerTest, OnlineQuestionsAreAskedOnceAndTheirTextIsNoFormat) {
  c->SetCommonUiListener(&host);
  scene.strings[15] = "Go online?";
  scene.strings[16] = "Download %s now? 100%d%% sure %s";
  scene.strings[18] = "No connection";
  scene.connected = false;
  // Without a connection the action fails, and the failure that is reported next for it is kept
  // quiet. A failure with another code does reach the host.
  EXPECT_FALSE(c->OnlineModeAction(0, {}));
  c->OnOnlineModeFailed(0);
  EXPECT_TRUE(host.messages.empty()) << "the failure that follows is not shown";
  c->OnOnlineModeFailed(2);
  EXPECT_EQ(std::vector<std::string>{"No connection -1"}, host.messages);
  scene.connected = true;
  EXPECT_FALSE(c->OnlineModeAction(1, {tq7PWString("maps")}));
  EXPECT_FALSE(c->OnlineModeAction(1, {tq7PWString("maps")}));
  EXPECT_EQ(std::vector<std::string>{"Download maps now? 100%d%% sure %s"}, host.questions);
  // The host hands the answer to the listener it was given with the question.
  ASSERT_NE(nullptr, host.questionAnswer);
  host.questionAnswer->OnConfirmation(1);
  EXPECT_TRUE(c->OnlineModeAction(1, {}));
  EXPECT_FALSE(c->OnlineModeAction(7, {}));
  EXPECT_EQ(1u, host.questions.size());
}

// In modes 0 and 1 a level below 90 is raised to 90 and a higher one is kept, so 70 becomes 90 and
// 120 stays. In mode 2 the level is taken as it is. Without guidance, or when the host cannot tell
// its brightness, the call answers false.
TEST_F(ControllerTest, TheBrightnessKeptDuringGuidanceIsAtLeastNinety) {
  c->OnMapServiceCreated(&main);
  c->SetCommonUiListener(&host);
  int32 level = -5;
  EXPECT_FALSE(c->SaveScreenBrightness(level)) << "no guidance";
  navigation.navigating = true;
  struct {
    int32 level, mode, saved;
  } cases[] = {{70, 0, 90}, {120, 0, 120}, {30, 1, 90}, {40, 2, 40}};
  for (auto& k : cases) {
    host.brightness[0] = k.level, host.brightness[1] = k.mode;
    ASSERT_TRUE(c->SaveScreenBrightness(level));
    EXPECT_EQ(k.saved, level) << k.level << " " << k.mode;
  }
  host.brightnessKnown = false;
  EXPECT_FALSE(c->SaveScreenBrightness(level));
}

}  // namespace

namespace {

// Adds the engine services to the neighbours and sets the host listener. Tests that make a new
// controller and then call Wire() work without the engine services from there on, so use
// SetServices(Neighbours()) where they are needed.
class StartupTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    c->SetServices(Neighbours());
    c->SetCommonUiListener(&host);
  }
  // The neighbours with the engine services.
  TNavInstructionsServices Neighbours() {
    TNavInstructionsServices s = wayline_test::Neighbours(&scene, &services, &navigation, &layout);
    s.engineServices = &engine;
    return s;
  }
  RecordingEngineServices engine;
};

// The mask holds one bit per store: 12 is 4 + 8, the stores for home and work. The start-up moves
// the bits to the pending marks of the cloud items and writes 0 back. Releasing the cloud goes the
// other way: with home no longer pending only 8 is stored. What is still owed therefore survives
// the end of the program.
TEST_F(StartupTest, StoresOwedToTheCloudAreRememberedAcrossRuns) {
  SilentCloudSync cloud;
  c->SetCloudSync(&cloud);
  Stored({{"CloudBackupUpdateMask", "12"}});
  c->Initialize();
  std::vector<std::string> pending;
  for (auto& item : c->GetCloudItems())
    if (item.pending) pending.push_back(Narrow(item.path));
  EXPECT_EQ((std::vector<std::string>{Narrow(c->StorePath(CNavInstructionsRenderer::kStoreHome)),
                                      Narrow(c->StorePath(CNavInstructionsRenderer::kStoreWork))}),
            pending);
  EXPECT_EQ("Home.lmk", fs::path(pending[0]).filename().string());
  EXPECT_EQ(7u, c->GetCloudItems().size());
  EXPECT_EQ(128, c->GetCloudItems()[4].type) << "History is registered fifth";
  int32 mask = -1;
  EXPECT_TRUE(c->GetSettings()->GetInt(66, mask));
  EXPECT_EQ(0, mask);
  c->Initialize();
  EXPECT_EQ(2, std::count_if(c->GetCloudItems().begin(), c->GetCloudItems().end(),
                             [](const TCloudItem& i) { return i.pending; }))
      << "registered once";
  c->MarkCloudItemPending(4, false);
  c->ReleaseCloudSync();
  EXPECT_TRUE(c->GetSettings()->GetInt(66, mask));
  EXPECT_EQ(8, mask);
  c->SetCloudSync(nullptr);  // the cloud object ends with this test
}

// The check runs and is logged in all three cases. The user is asked only if the access is off and
// the question has not been turned away for good.
TEST_F(StartupTest, TheLocationQuestionRespectsTheUsersChoices) {
  struct {
    const char* access;
    const char* dontShowAgain;
    int32 asked;
  } cases[] = {{"false", "true", 0}, {"false", "false", 1}, {"true", "false", 0}};
  for (auto& k : cases) {
    if (CNavInstructionsRenderer::HasInstance()) c->Release(true);
    c = CNavInstructionsRenderer::GetInstance();
    Wire();
    c->SetCommonUiListener(&host);
    host.locationAsked = 0;
    Stored({{"LocationAccess", k.access},
            {"DontShowAgainLocationAccessDialog", k.dontShowAgain},
            {"ShouldSetDefaultLocationAccessValue", "false"}});
    const int before = LocationAccessChecks();
    c->Initialize();
    EXPECT_EQ(before + 1, LocationAccessChecks()) << k.access << k.dontShowAgain;
    EXPECT_EQ(k.asked, host.locationAsked) << k.access << k.dontShowAgain;
  }
}

// The host and its counter live on while the controller is made anew, so a count that stays at 1
// means that the second controller did not ask. The stored acceptance is what holds it back.
TEST_F(StartupTest, TermsAreAskedOnlyOnTheMakersDevicesUntilAccepted) {
  scene.maker = "Zunder";
  c->Initialize();
  EXPECT_EQ(1, host.termsAsked);
  c->Release(true);
  c = CNavInstructionsRenderer::GetInstance();
  Wire();
  c->SetCommonUiListener(&host);
  Stored({{"TermsAndConditionsAccepted", "1"}});
  c->Initialize();
  EXPECT_EQ(1, host.termsAsked);
  EXPECT_EQ(1, log->Count("CheckTermsAndConditions - already accepted!"));
}

// The numbers come as 7, 3, 5 and are kept in ascending order. A refusal must not reach the engine
// at all, so the list of switches still has its one entry afterwards.
TEST_F(StartupTest, AnAcceptedOnlineQuestionSortsTheLocalMaps) {
  TLocalMap m;
  for (uint64 id : {7ull, 3ull, 5ull}) {
    m.id = id;
    engine.maps.push_back(m);
  }
  c->OnOnlineModeConfirmation(1);
  EXPECT_EQ((std::vector<uint64>{3, 5, 7}), c->GetLocalMapIds());
  EXPECT_EQ(std::vector<bool>{true}, engine.online);
  c->OnOnlineModeConfirmation(0);
  EXPECT_EQ(std::vector<bool>{true}, engine.online) << "a refusal switches nothing on";
}

// The action is matched ignoring case, and all its coordinates must be present, numeric to the
// last character, finite and on the earth. The limits themselves are allowed, as -90 and 180 show,
// while 90.5 and -180.1 are not. The text "nan" needs a check of its own, since it can be read as
// a number. A refused intent starts nothing.
TEST_F(StartupTest, IntentsNeedTwoValidCoordinates) {
  using P = std::map<std::string, std::string>;
  EXPECT_TRUE(c->HandleIntentAction(u"showonmap", P{{"latitude", "42.5"}, {"longitude", "1.52"}}));
  EXPECT_TRUE(c->IsBubbleShown(0));
  EXPECT_DOUBLE_EQ(1.52, c->GetBubblePlace().longitude);
  ASSERT_EQ(1u, c->GetBubbleItems().size()) << "the place's bubble";
  EXPECT_DOUBLE_EQ(42.5, c->GetBubbleItems()[0].latitude);
  EXPECT_EQ("navigation layout", layout.toggles.back());
  struct {
    const char* action;
    P params;
  } refused[] = {{"DriveTo", P{{"latitude", "42.5"}}},
                 {"DriveTo", P{{"latitude", "nan"}, {"longitude", "1"}}},
                 {"DriveTo", P{{"latitude", "1"}, {"longitude", "inf"}}},
                 {"DriveTo", P{{"latitude", "90.5"}, {"longitude", "1"}}},
                 {"DriveTo", P{{"latitude", "1"}, {"longitude", "-180.1"}}},
                 {"DriveTo", P{{"latitude", "1x"}, {"longitude", "2"}}},
                 {"Route", P{{"departure-latitude", "1"}, {"departure-longitude", "2"}, {"destination-latitude", "3"}}},
                 {"Fly", P{{"latitude", "1"}, {"longitude", "2"}}}};
  for (auto& k : refused) EXPECT_FALSE(c->HandleIntentAction(tq7PWString(k.action), k.params)) << k.action;
  EXPECT_TRUE(navigation.guidance.empty());
  EXPECT_TRUE(c->HandleIntentAction(u"DRIVETO", P{{"latitude", "-90"}, {"longitude", "180"}}));
  EXPECT_TRUE(c->HandleIntentAction(u"Route", P{{"departure-latitude", "1"},
                                               {"departure-longitude", "2"},
                                               {"destination-latitude", "3"},
                                               {"destination-longitude", "4"}}));
  EXPECT_EQ((std::vector<std::string>{"-90.000000,180.000000", "1.000000,2.000000>3.000000,4.000000"}),
            navigation.guidance);
}

// An empty token is ignored. A failed delivery, here -3, leaves the token owed, so setting the
// same one again sends it again; after an answer of 0 it is not repeated. A token set without a
// connection is stored though not sent, and registering again later delivers it.
TEST_F(StartupTest, APushTokenIsSentUntilTheServiceAcceptsIt) {
  c->SetPushNotificationToken(u"");
  c->SetPushNotificationToken(u"tok1");
  c->NotifyPushComplete(-3);
  c->SetPushNotificationToken(u"tok1");
  c->NotifyPushComplete(0);
  c->SetPushNotificationToken(u"tok1");
  EXPECT_EQ((std::vector<std::string>{"tok1", "tok1"}), engine.sent);
  EXPECT_EQ("tok1", c->GetSettings()->GetText(90));
  scene.connected = false;
  c->SetPushNotificationToken(u"tok2");
  EXPECT_EQ(2u, engine.sent.size()) << "not sent without a connection";
  // Once the network provider is there, it answers whether a Wi-Fi or
  // mobile connection exists; the stored token is registered again.
  scene.connected = true;
  tq7CommonUi::CTQ7CommonUiNetworkProvider provider;
  c->SetNetworkProvider(&provider);
  c->RegisterPushTokenAgain();
  EXPECT_EQ(2u, engine.sent.size()) << "the provider knows no connection";
  provider.OnConnectionStatusChanged(tq7Api::ITQ7CommonUiNetworkProvider::eMobile, tq7Api::INetworkListener::eNoProxy,
                                     nullptr, 0);
  c->RegisterPushTokenAgain();
  ASSERT_EQ(3u, engine.sent.size());
  EXPECT_EQ("tok2", engine.sent.back());
  // The provider is a local of this test, so the controller must let go of it before the end.
  c->SetNetworkProvider(nullptr);
}

// A trip belongs to the place if it is named exactly like it or "To " and that name. "Officer" and
// "Home office" merely contain similar letters and stay. A place is recognised by name and icon
// together: with another icon the stored entry is kept although the call answers 0, and an update
// with the right icon changes the position of the existing entry.
TEST_F(StartupTest, ACustomPlaceTakesOnlyItsOwnTrips) {
  c->GetSettings();
  c->Initialize();
  TStoredLandmark office;
  office.name = u"Office";
  office.iconId = 9;
  ASSERT_TRUE(c->AddPlace(CNavInstructionsRenderer::kStoreHistory, office));
  navigation.trips = {"Office", "Home", "To Office", "Officer", "Home office", "To Office"};
  EXPECT_EQ(0, c->DeleteCustomPlace(&office, true));
  EXPECT_EQ((std::vector<std::string>{"Home", "Officer", "Home office"}), navigation.trips);
  EXPECT_EQ(0, c->GetPlaceCount(CNavInstructionsRenderer::kStoreHistory));
  EXPECT_EQ(-1, c->DeleteCustomPlace(&office, false)) << "no longer stored";
  EXPECT_EQ(-1, c->DeleteCustomPlace(nullptr, true));

  // Of 60 matching trips 50 are read and deleted, so 10 are left. The limit counts the trips
  // looked at, which keeps a long history from holding up the call.
  navigation.trips.assign(60, "Office");
  navigation.tripReads = 0;
  ASSERT_TRUE(c->AddPlace(CNavInstructionsRenderer::kStoreHistory, office));
  c->DeleteCustomPlace(&office, true);
  EXPECT_EQ(10u, navigation.trips.size()) << "at most 50 trips looked at";
  EXPECT_EQ(50, navigation.tripReads);

  TStoredLandmark other = office;
  other.iconId = 3;
  ASSERT_TRUE(c->AddPlace(CNavInstructionsRenderer::kStoreHistory, office));
  EXPECT_EQ(0, c->DeleteCustomPlace(&other, false));
  EXPECT_EQ(1, c->GetPlaceCount(CNavInstructionsRenderer::kStoreHistory)) << "another icon: kept";
  other.iconId = 9;
  other.latitude = 5;
  EXPECT_EQ(0, c->UpdateCustomPlace(other));
  TStoredLandmark out;
  ASSERT_TRUE(c->GetPlaceAt(CNavInstructionsRenderer::kStoreHistory, 0, out));
  EXPECT_DOUBLE_EQ(5, out.latitude);
}

}  // namespace

namespace {

// Runs the exchange with the cloud against real files. The folder of the stores and a folder for
// downloads lie on disk, the clock is set by hand because the recognition of own uploads depends
// on time, and the backup is switched on before the start-up. That start-up has to register the
// two listeners through which the tests send their events.
class CloudTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    wayline_test::FakeClock::InstallForStopwatches();
    folder = fs::path(Narrow(CLandmarkStoreMgr::LandmarkFolder()));
    downloads = root / "downloads";
    fs::create_directories(folder);
    fs::create_directories(downloads);
    c->SetCloudSync(&cloud);
    Stored({{"CloudBackup", "1"}});
    ASSERT_TRUE(c->Initialize());
    ASSERT_NE(nullptr, cloud.auth);
    ASSERT_NE(nullptr, cloud.sync);
  }
  void TearDown() override {
    // The real clock is put back before the base class releases the controller and shuts the
    // platform down.
    wayline_test::FakeClock::RemoveAll();
    ControllerTest::TearDown();
  }
  std::string Store(const char* name) { return (folder / name).string(); }
  // A store file of another device: one place in the category named like the store.
  void WriteStoreFile(const std::string& path, const char16_t* name, const char16_t* place, double lat, double lon) {
    // Writes a genuine store through the store class, so that the import can read it. An older
    // file at the path is removed first, or its entries would be mixed in. The owner is declared
    // before the store and therefore outlives it.
    wayline_test::RecordingStoreOwner owner;
    fs::remove(path);
    CLandmarkStore s(&owner, tq7PWString(path.c_str()).GetString(), name, false, -1);
    ASSERT_EQ(0, s.Open());
    CJSRLandmarkCategoryRecord category;
    category.SetName(tq7ApiImpl::TStringImpl(name));
    ASSERT_EQ(0, s.AddCategory(category));
    CJSRLandmark l;
    l.SetName(tq7ApiImpl::TStringImpl(place));
    l.SetPosition(lat, lon);
    ASSERT_EQ(0, s.AddLandmark(l, int32(category.GetId())));
  }
  std::string Put(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
    return p.string();
  }
  // Cloud events come on another thread and run at the next tick.
  template <typename F>
  void FromHostThread(F f) {
    std::thread t(f);
    // Joining before the tick makes sure that the event has been queued, so the tick is certain to
    // handle it and the test does not depend on timing.
    t.join();
    c->OnTick();
  }
  void Authorize() {
    FromHostThread([this] { cloud.auth->onConfirmation(); });
  }
  fs::path folder, downloads;
  RecordingCloudSync cloud;
};

// Before authorisation a change is only noted, and noting it twice makes one entry. Authorisation
// asks for each of the seven items whether it is available. The answer leads to an upload only for
// the item with a change, so home is asked about but not sent.
TEST_F(CloudTest, ChangesBeforeAuthorisationAreSentOnceAfterIt) {
  const tq7PWString favourites(Store("Favourites.lmk").c_str());
  Put(folder / "Favourites.lmk", "fav");
  c->UpdateContentOnCloud(favourites);
  c->UpdateContentOnCloud(favourites);
  EXPECT_TRUE(cloud.calls.empty()) << "queued until authorised";
  EXPECT_EQ(7u, c->GetCloudItems().size());
  Authorize();
  EXPECT_EQ(3, c->GetCloudState());
  EXPECT_EQ(7u, cloud.calls.size());
  EXPECT_EQ(1, cloud.Count("available Favourites.lmk"));
  FromHostThread([this] { cloud.available["Favourites.lmk"]->onConfirmation(); });
  EXPECT_EQ(1, cloud.Count("update " + Store("Favourites.lmk")));
  // Only the store with a change is updated.
  FromHostThread([this] { cloud.available["Home.lmk"]->onConfirmation(); });
  EXPECT_EQ(0, cloud.Count("update " + Store("Home.lmk")));
  // Once authorised a saved store is checked at once.
  c->UpdateContentOnCloud(favourites);
  EXPECT_EQ(2, cloud.Count("available Favourites.lmk"));
}

// The error for a file the cloud does not have leads to its creation only if the local store has
// entries; an empty history would be uploaded for nothing. The MD5 in the log is compared with the
// system tool's result, whose first 32 characters are the digest, so the test does not check the
// code against itself.
TEST_F(CloudTest, AStoreMissingInTheCloudIsCreatedOnlyWhenItHoldsSomething) {
  Authorize();
  FromHostThread([this] { cloud.available["History.lmk"]->onError(-3); });
  EXPECT_EQ(0, cloud.Count("create " + Store("History.lmk")));
  TStoredLandmark l;
  l.name = u"Somewhere";
  ASSERT_TRUE(c->AddPlace(CNavInstructionsRenderer::kStoreHistory, l));
  Put(folder / "History.lmk", "one entry");
  FromHostThread([this] { cloud.available["History.lmk"]->onError(-3); });
  EXPECT_EQ(1, cloud.Count("create " + Store("History.lmk")));
  // The file handed over is recorded with its MD5 (as md5sum gives it).
  const std::string md5 = wayline_test::RunCommand("/usr/bin/md5sum " + Store("History.lmk")).substr(0, 32);
  EXPECT_EQ(1, log->Count("fileName = History.lmk, md5 = " + md5));
}

// Three steps recognise what has to be done. Shortly after an upload, here 5 seconds, a download
// is taken for its echo and dropped. At 16 seconds that no longer holds, and equal MD5 values of
// download and store file lead to the same result. Different content is imported. In each case the
// download is deleted and the store's own file stays.
TEST_F(CloudTest, TheEchoOfAnOwnUploadIsDroppedAndARealChangeImported) {
  const std::string local = Put(folder / "Favourites.lmk", "favourites v1");
  c->AddCloudBackupInfo(tq7PWString(local.c_str()));
  wayline_test::FakeClock::Advance(5000);
  std::string download = Put(downloads / "Favourites.lmk", "favourites v1");
  FromHostThread([&] { cloud.sync->onContentUpdated(tq7PWString(download.c_str())); });
  EXPECT_FALSE(fs::exists(download)) << "up to date";
  EXPECT_EQ(1, log->Count("is up to date"));
  // Eleven seconds later the same bytes are compared with the store's file.
  wayline_test::FakeClock::Advance(11000);
  download = Put(downloads / "Favourites.lmk", "favourites v1");
  FromHostThread([&] { cloud.sync->onContentUpdated(tq7PWString(download.c_str())); });
  EXPECT_FALSE(fs::exists(download));
  EXPECT_EQ(1, log->Count("same MD5, do nothing"));
  EXPECT_EQ(0, log->Count("CTQ7CommonUiLandmarkStore::Import()"));
  // Another store file is imported (its place merged in), and the imported file is deleted.
  download = (downloads / "Favourites.lmk").string();
  WriteStoreFile(download, u"Favourites", u"Canillo", 42.5665, 1.5990);
  FromHostThread([&] { cloud.sync->onContentUpdated(tq7PWString(download.c_str())); });
  EXPECT_EQ(1, log->Count("CTQ7CommonUiLandmarkStore::Import()"));
  // The search answers the index of the place, or a negative number if there is none, so 1 after
  // adding 1 means the place is the first entry.
  EXPECT_EQ(1, c->FindPlace(CNavInstructionsRenderer::kStoreFavourites, u"Canillo") + 1) << "merged";
  EXPECT_FALSE(fs::exists(download));
  EXPECT_TRUE(fs::exists(local));
}

// The file name decides which store a download belongs to, and it has to match exactly: another
// case, another ending or the bare ending is left alone. A path to the store's own file must not
// be treated as a download, because a download is deleted after use. Comparing the texts is not
// enough, since ".." spells the same file differently.
TEST_F(CloudTest, OnlyTheStoresOwnNamesAreTakenAndTheStoreFileIsNeverDeleted) {
  for (const char* name : {".lmk", "Other.lmk", "favourites.lmk", "Home.lmk.bak"}) {
    const std::string d = Put(downloads / name, "x");
    c->OnContentUpdated(tq7PWString(d.c_str()));
    EXPECT_TRUE(fs::exists(d)) << name;
  }
  // A download reported at the store's own path (also spelled through "..").
  const std::string local = Put(folder / "Home.lmk", "home");
  c->AddCloudBackupInfo(tq7PWString(local.c_str()));
  const std::string around = (folder / ".." / "stores" / "Home.lmk").string();
  c->OnContentUpdated(tq7PWString(around.c_str()));
  wayline_test::FakeClock::Advance(20000);
  c->OnContentUpdated(tq7PWString(local.c_str()));
  EXPECT_TRUE(fs::exists(local));
  EXPECT_EQ(0, log->Count("CTQ7CommonUiLandmarkStore::Import()")) << "nothing imported";
}

// A file that cannot be imported is moved and not deleted, so its content can still be looked at.
// It goes under the folder of the stores, because the download folder is not the controller's to
// fill. Only the latest failure per name is kept.
TEST_F(CloudTest, AFailedImportIsKeptUnderFailedBesideTheStores) {
  // (Bytes that are no store file cannot be read.)
  fs::create_directories(downloads / "x");
  const std::string work = Put(downloads / "x" / "Work.lmk", "work from the cloud");
  c->OnContentUpdated(tq7PWString(work.c_str()));
  ASSERT_EQ(1, log->Count("CTQ7CommonUiLandmarkStore::Import()"));
  EXPECT_FALSE(fs::exists(work));
  EXPECT_TRUE(fs::exists(folder / "Failed" / "Work.lmk")) << "beside the stores, not where the download was";
  EXPECT_FALSE(fs::exists(downloads / "x" / "Failed"));
  // A second failure replaces the kept file.
  Put(downloads / "x" / "Work.lmk", "work again");
  c->OnContentUpdated(tq7PWString(work.c_str()));
  std::ifstream kept(folder / "Failed" / "Work.lmk");
  EXPECT_EQ("work again", std::string(std::istreambuf_iterator<char>(kept), {}));
}

// After the error the state is 2 and changes are collected as they were before the first
// authorisation. The hundred errors and the confirmation come from another thread and have no
// effect until the tick, which handles them in their order and so ends with state 3.
TEST_F(CloudTest, AnAuthorisationErrorQueuesChangesAgain) {
  FromHostThread([this] { cloud.auth->onError(-5); });
  EXPECT_EQ(2, c->GetCloudState());
  c->UpdateContentOnCloud(tq7PWString(Store("Car.lmk").c_str()));
  EXPECT_TRUE(cloud.calls.empty());
  // Events fired while nothing ticks wait for the tick.
  std::thread t([this] {
    for (int i = 0; i < 100; ++i) cloud.sync->onError(i);
    cloud.auth->onConfirmation();
  });
  t.join();
  EXPECT_TRUE(cloud.calls.empty());
  c->OnTick();
  EXPECT_EQ(3, c->GetCloudState());
  EXPECT_EQ(7u, cloud.calls.size());
}

}  // namespace

namespace {

// Lays out the two pairs of map buttons on the main map. The rectangles are left, top, right,
// bottom. Each pair is one rectangle with two buttons, the vertical one split into upper and lower
// half, the horizontal one into left and right.
class MapActionsTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    wayline_test::FakeClock::InstallForStopwatches();
    Start();
    actions = c->GetMapActions(&main);
    ASSERT_NE(nullptr, actions);
    // The vertical pair 400..440 x 300..380, the horizontal pair 300..380 x 700..740.
    const int32 v[4] = {400, 300, 440, 380}, h[4] = {300, 700, 380, 740};
    actions->SetButtonRects(v, h);
  }
  void TearDown() override {
    wayline_test::FakeClock::RemoveAll();
    ControllerTest::TearDown();
  }
  void At(int32 event, int32 x, int32 y) {
    // The point has to be set before the event, because OnTouch looks for the button under the
    // last point given. In these tests event 0 is a press, 2 a finger-up and 5 the step of a
    // button that is held.
    actions->SetTouchPoint(x, y);
    actions->OnTouch(event);
  }
  CMapActions* actions = nullptr;
};

// In the vertical pair the middle lies at y = 340: above it is button 4, below it 3, and exactly
// on it none. The horizontal pair has its middle at x = 340 with button 1 on the left and 2 on the
// right. The margin of 10 pixels reaches to 389 but not to 390, so its outer edge does not belong
// to it.
TEST_F(MapActionsTest, ButtonsAreFoundWithAMillimetreToSpare) {
  struct {
    int32 x, y, button;
  } cases[] = {{420, 310, 4}, {420, 370, 3}, {420, 340, 0}, {310, 720, 1}, {370, 720, 2}, {340, 720, 0},
               {395, 310, 4}, {445, 370, 3}, {200, 200, 0}, {420, 389, 3}, {420, 390, 0}};
  // 1 mm at 254 dpi: 10 pixels.
  for (auto& k : cases) {
    actions->SetTouchPoint(k.x, k.y);
    EXPECT_EQ(k.button, actions->HitTest()) << k.x << "," << k.y;
  }
}

// The value 49 says that the touch belongs to the map buttons, and both searches for an element
// have to give it, or a tap on a button would also act on the element behind it.
TEST_F(MapActionsTest, ATouchOnAShownButtonBelongsToTheMapActions) {
  // Hidden buttons take nothing, whatever lies under the last touch.
  actions->SetTouchPoint(420, 310);
  EXPECT_EQ(-1, c->HitTestInstructionLayer(420, 310, &main));
  At(2, 10, 10);
  ASSERT_TRUE(c->AreMapActionsShown(&main));
  actions->SetTouchPoint(420, 310);
  EXPECT_EQ(49, c->HitTestInstructionLayer(420, 310, &main));
  EXPECT_EQ(49, c->GetTappedElement(420, 310, &main));
  actions->SetTouchPoint(200, 200);
  EXPECT_EQ(-1, c->HitTestInstructionLayer(200, 200, &main)) << "a touch beside the buttons";
}

// While a button is pressed the state is the number of that button. A finger-up from a tilt button
// stores the tilt the map has reached, -12.5 as -13. The buttons wait 3500 ms from then: 3499
// changes nothing, the next millisecond starts the hiding, and a further finger-up ends it. Steps
// of a held button have no effect in that state.
TEST_F(MapActionsTest, ATapShowsTheButtonsAndTheyStartHidingAfterThreeAndAHalfSeconds) {
  // The settings act on the main view, whose tilt they set.
  wayline_test::TiltingPreferences tilt;
  main.preferences = &tilt;
  ASSERT_TRUE(c->GetSettings()->AttachMapService(&main));
  EXPECT_FALSE(c->AreMapActionsShown(&main));
  At(0, 420, 370);
  EXPECT_EQ(CMapActions::kHidden, actions->GetState()) << "hidden: only a tap counts";
  At(2, 10, 10);
  EXPECT_EQ(CMapActions::kWaiting, actions->GetState());
  EXPECT_TRUE(c->AreMapActionsShown(&main));
  // The lower half of the vertical pair tilts; its finger-up keeps the tilt.
  At(0, 420, 370);
  EXPECT_EQ(3, actions->GetState());
  main.tilt = -12.5;
  At(2, 420, 370);
  EXPECT_EQ(-13, tilt.tilt);
  EXPECT_EQ("-13", wayline_test::StoredSetting(CTQ7CommonUiSettings::GetSettingsPath(), "3DAngle"));
  EXPECT_EQ(CMapActions::kWaiting, actions->GetState());
  wayline_test::FakeClock::Advance(3499);
  scene.now += 3499;
  c->OnTick();
  EXPECT_EQ(CMapActions::kWaiting, actions->GetState());
  scene.now += 1;
  c->OnTick();
  EXPECT_EQ(CMapActions::kHiding, actions->GetState());
  actions->OnTouch(5);
  EXPECT_EQ(CMapActions::kHiding, actions->GetState()) << "still pressed for hiding";
  At(2, 10, 10);
  EXPECT_EQ(CMapActions::kHidden, actions->GetState());
  // The preferences object is a local, so both the settings and the map service have to stop using
  // it here.
  c->GetSettings()->AttachMapService(nullptr);
  main.preferences = &main.view;
}

// Holding a button steps at once: zoom 40 to 41 with the first and back to 40 with the second, and
// a tilt from 60 to 65. The second step of the same hold adds nothing while the first is being
// animated. Sliding to another button is ignored until the finger is lifted. Three presses and two
// finger-ups make the five camera stops.
TEST_F(MapActionsTest, APressedButtonActsOnTheNextStep) {
  main.tilt = 60;
  At(2, 10, 10);
  At(0, 310, 720);
  actions->OnTouch(5);
  At(0, 370, 720);
  EXPECT_EQ(1, actions->GetState()) << "another button needs the finger lifted first";
  At(2, 370, 720);
  At(0, 370, 720);
  actions->OnTouch(5);
  actions->OnTouch(5);
  At(2, 370, 720);
  At(0, 420, 310);
  actions->OnTouch(5);
  EXPECT_EQ(5, main.cameraStops) << "at each press and each finger-up from a button";
  // One level nearer, one farther, one tilt step up.
  EXPECT_EQ((std::vector<std::string>{"zoom 41 animated", "zoom 40 animated", "tilt 65"}), main.steps);
}

// Buttons that nothing has laid out take no touch: shown after a tap, a
// press within a millimetre of the screen's corner is a press on the map,
// which neither selects a button nor stores the map's tilt.
TEST_F(ControllerTest, MapActionsNotLaidOutTakeNoTouch) {
  Start();
  CMapActions* actions = c->GetMapActions(&main);
  ASSERT_NE(nullptr, actions);
  actions->SetTouchPoint(200, 200);
  actions->OnTouch(2);
  ASSERT_EQ(CMapActions::kWaiting, actions->GetState());
  main.tilt = 30;
  const int32 stops = main.cameraStops;
  // A rectangle that was never set is 0,0 to 0,0, and the millimetre of margin, 10 pixels here,
  // would stretch it over all four of these points.
  const struct {
    int32 x, y;
  } corner[] = {{0, 1}, {5, 5}, {9, 9}, {1, 0}};
  for (const auto& k : corner) {
    actions->SetTouchPoint(k.x, k.y);
    EXPECT_EQ(0, actions->HitTest()) << k.x << "," << k.y;
    EXPECT_EQ(-1, c->HitTestInstructionLayer(k.x, k.y, &main)) << k.x << "," << k.y;
    actions->OnTouch(0);
    EXPECT_EQ(CMapActions::kShown, actions->GetState()) << "no button pressed at " << k.x << "," << k.y;
  }
  EXPECT_EQ(stops, main.cameraStops) << "the map's motion goes on";
  EXPECT_EQ("", wayline_test::StoredSetting(CTQ7CommonUiSettings::GetSettingsPath(), "3DAngle"));
}

// The second view starts at x = 401, so a touch at 450 arrives there as 49. A press outside all
// views is dropped. A finger-up outside them is still delivered to the main map, since otherwise
// that finger would count as down for ever.
TEST_F(ControllerTest, TouchesGoToTheMapServiceUnderTheFinger) {
  services.services = {&main, &second};
  services.split = true;
  services.width = 400, services.height = 600;
  c->OnMapServiceCreated(&main);
  c->OnMapServiceCreated(&second);
  ASSERT_TRUE(c->Initialize());
  CTQ7CommonUiTouchHandler* a = c->GetTouchHandler(&main);
  CTQ7CommonUiTouchHandler* b = c->GetTouchHandler(&second);
  c->TouchEvent(0, 7, 450, 20);
  CTQ7CommonUiTouchHandler::TTouchEvent e;
  ASSERT_TRUE(b->GetPointer(7, e));
  EXPECT_EQ(49, e.x) << "relative to its viewport";
  EXPECT_EQ(20, e.y);
  EXPECT_EQ(0, a->GetPointerCount());
  EXPECT_EQ(400, b->GetDoubleTapWindow());
  // Outside every viewport: the finger-up goes to the main map, the rest is dropped.
  c->TouchEvent(0, 1, 50, 50);
  ASSERT_EQ(1, a->GetPointerCount());
  c->TouchEvent(0, 2, 2000, 2000);
  c->TouchEvent(2, 1, 2000, 2000);
  EXPECT_EQ(0, a->GetPointerCount()) << "the main map heard the finger-up";
  EXPECT_EQ(0, b->GetPointerCount()) << "a finger-up in split view clears the other map's touches";
  // On a route of the route information view a press starts after 5 ms.
  navigation.routeInfoView = true;
  c->TouchEvent(0, 2, 50, 50);
  EXPECT_EQ(5, a->GetDoubleTapWindow());
  c->TouchEvent(2, 2, 50, 50);
  c->TouchEvent(0, 3, 300, 50);
  EXPECT_EQ(400, a->GetDoubleTapWindow());
}

// The host describes its touch by action, x, y and pointer number. Only action 1 with no negative
// value is passed on to the map, and the pointer keeps its number so that later events of the same
// finger fit. Each of the other cases spoils one of the four values.
TEST_F(ControllerTest, TheHostsCurrentTouchIsResumedOnlyWhenNoMapHasOne) {
  services.width = 480, services.height = 800;
  Start();
  CTQ7CommonUiTouchHandler* a = c->GetTouchHandler(&main);
  c->ResumeCurrentTouch();
  EXPECT_EQ(0, host.touchAsks) << "no host listener yet";
  c->SetCommonUiListener(&host);
  struct {
    int32 touch[4];
    bool fed;
  } cases[] = {{{1, 100, 200, 3}, true}, {{0, 100, 200, 3}, false}, {{1, -1, 200, 3}, false},
               {{1, 100, -1, 3}, false}, {{1, 100, 200, -1}, false}};
  for (auto& k : cases) {
    a->ClearTouches();
    std::copy(k.touch, k.touch + 4, host.touch);
    c->ResumeCurrentTouch();
    ASSERT_EQ(k.fed ? 1 : 0, a->GetPointerCount()) << k.touch[0] << " " << k.touch[1] << " " << k.touch[2];
    CTQ7CommonUiTouchHandler::TTouchEvent e;
    if (k.fed) {
      ASSERT_TRUE(a->GetPointer(3, e)) << "the moving finger goes on as pointer 3";
      EXPECT_EQ(100, e.x);
      EXPECT_EQ(200, e.y);
    }
  }
  // A finger already down on the map: the host is not asked.
  a->ClearTouches();
  c->TouchEvent(0, 1, 50, 50);
  const int32 asks = host.touchAsks;
  host.touch[0] = 1, host.touch[1] = 10, host.touch[2] = 10, host.touch[3] = 7;
  c->ResumeCurrentTouch();
  EXPECT_EQ(asks, host.touchAsks);
  CTQ7CommonUiTouchHandler::TTouchEvent e;
  EXPECT_FALSE(a->GetPointer(7, e));
}

// Selecting an instruction always moves the selection in the list, but the layout is touched only
// during guidance, and then the navigation layout is switched on before its page is set. A new
// list reports its page to the layout, -1 without a selection. An index outside the list keeps the
// old selection.
TEST_F(ControllerTest, StepByStepRouteSelectionAndPagesGoToTheElementAndTheLayout) {
  Start();
  TBrowsedRoute route;
  route.segments.resize(2);
  for (int i = 0; i < 3; ++i) {
    TRouteInstructionItem item;
    item.x = 10 + i, item.y = 20 + i, item.distance = 100.0 * (i + 1);
    route.segments[size_t(i % 2)].push_back(item);
  }
  c->SetInstructionsRoute(route, false);
  EXPECT_EQ(3, c->GetRouteInstructions().GetCount());
  EXPECT_EQ(-1, c->GetSelectedInstructionIndex());
  ASSERT_FALSE(layout.toggles.empty());
  EXPECT_EQ("instruction page -1", layout.toggles.back());

  // Not navigating: only the instruction is selected.
  layout.toggles.clear();
  c->SelectInstruction(2, 4);
  EXPECT_EQ(2, c->GetSelectedInstructionIndex());
  EXPECT_TRUE(layout.toggles.empty());
  // The same route again keeps the selected point's instruction; a reset
  // forgets the point.
  c->SetInstructionsRoute(route, false);
  EXPECT_EQ(2, c->GetSelectedInstructionIndex());
  EXPECT_EQ("instruction page 2", layout.toggles.back());
  c->SetInstructionsRoute(route, true);
  EXPECT_EQ(-1, c->GetSelectedInstructionIndex());

  // Navigating: the navigation layout shows the page first.
  navigation.navigating = true;
  layout.toggles.clear();
  c->SelectInstruction(1, 4);
  EXPECT_EQ((std::vector<std::string>{"navigation layout", "set page 4"}), layout.toggles);
  EXPECT_EQ(1, c->GetSelectedInstructionIndex());
  c->SelectInstruction(7, 5);
  EXPECT_EQ(1, c->GetSelectedInstructionIndex()) << "out of range: kept";

  CountingMenuRefresh menu;
  // Live() gives access to a global pointer. It is set to the local counter and has to be null
  // again before that counter ends.
  mvc::IMenuRefresh::Live() = &menu;
  c->SetNavLayoutPage(6);
  mvc::IMenuRefresh::Live() = nullptr;
  EXPECT_EQ(6, c->GetNavLayoutPage());
  EXPECT_EQ(1, menu.refreshes) << "the main menu follows the page";
}

// Both calls show a bubble at the map's focus point. A landmark is also stored as a visited place,
// so the history grows by one, while an item of the map leaves it as it was.
TEST_F(ControllerTest, ALandmarksBubbleGoesToTheHistoryAMapItemsDoesNot) {
  services.width = 480, services.height = 800;
  Start();
  const int32 history = CNavInstructionsRenderer::kStoreHistory;
  const int32 before = c->GetPlaceCount(history);
  TStoredLandmark item;
  item.name = tq7PWString("Bridge");
  c->ShowItemBubble(item);
  EXPECT_TRUE(c->IsBubbleShown(0));
  EXPECT_EQ(before, c->GetPlaceCount(history));
  TScreenPoint focus;
  ASSERT_TRUE(c->GetFocusPoint(focus, nullptr));
  EXPECT_EQ(focus.x, c->GetBubbleRect().x);
  EXPECT_EQ(focus.y, c->GetBubbleRect().y);
  c->HideBubble(true);
  TStoredLandmark place;
  place.name = tq7PWString("Old Town Hall");
  c->ShowLandmarkBubble(place);
  ASSERT_EQ(1u, c->GetBubbleItems().size());
  EXPECT_EQ("Old Town Hall", std::string(tq7PAString(c->GetBubbleItems()[0].name).GetString()));
  EXPECT_EQ(before + 1, c->GetPlaceCount(history));
}

// The check is scheduled only for the main map service and only while its view is not set up. The
// controller has one timer, so the check takes it over from purpose 4 instead of running beside
// it.
TEST_F(ControllerTest, AViewNotYetSetUpIsCheckedAgainASecondLater) {
  Start();
  c->ScheduleViewCheck(&main);
  EXPECT_FALSE(c->IsControllerTimerRunning()) << "the view is set up";
  main.viewSetUp = false;
  c->ScheduleViewCheck(&second);
  EXPECT_FALSE(c->IsControllerTimerRunning()) << "not the main map service";
  c->StartControllerTimer(4, 100);
  c->ScheduleViewCheck(&main);
  EXPECT_TRUE(c->IsControllerTimerRunning());
  EXPECT_EQ(1, c->GetTimerPurpose()) << "restarted for the view check";
}

}  // namespace

namespace {

TEST_F(MapActionsTest, AnEmptyTapShowsItsCoordinatesEveryOtherTime) {
  // The hemisphere words are the UI texts of the language in use.
  scene.strings[280] = "Nord";
  scene.strings[281] = "Est";
  scene.strings[282] = "Sud";
  scene.strings[283] = "Ouest";
  std::vector<TTapItem> none;
  main.cursor[0] = -33.8568, main.cursor[1] = 151.215153;
  c->HandleTapOnLandmark(none, 10, 10, false);
  ASSERT_EQ(1u, c->GetBubbleItems().size());
  EXPECT_EQ("33.856800 Sud, 151.215153 Est", Narrow(c->GetBubbleItems()[0].name));
  EXPECT_EQ(22064, c->GetBubbleItems()[0].iconId);
  EXPECT_TRUE(c->IsBubbleShownByTap());
  none.clear();
  c->HandleTapOnLandmark(none, 10, 10, false);
  EXPECT_FALSE(c->IsBubbleShownByTap()) << "the second empty tap only clears the flag";
  EXPECT_TRUE(none.empty());
  main.cursor[0] = 48.5;
  main.cursor[1] = -2.25;
  c->HandleTapOnLandmark(none, 10, 10, false);
  EXPECT_EQ("48.500000 Nord, 2.250000 Ouest", Narrow(c->GetBubbleItems()[0].name));
}

// The first tap on a place shows its bubble; the same place tapped again takes it back and offers
// the map buttons. With several items a long press keeps the first one of the special category and
// nothing else, while a short tap removes that one and keeps the others, two of three here.
TEST_F(MapActionsTest, TheSameLandmarkTappedTwiceTogglesAndOffersTheButtons) {
  TTapItem item;
  item.landmark.name = u"Cafe";
  item.rect = {100, 200, 40, 20};
  std::vector<TTapItem> list{item};
  c->HandleTapOnLandmark(list, 0, 0, false);
  EXPECT_TRUE(c->AreMultipleItems());
  ASSERT_EQ(1u, c->GetBubbleItems().size());
  list = {item};
  c->HandleTapOnLandmark(list, 0, 0, false);
  EXPECT_FALSE(c->AreMultipleItems());
  EXPECT_EQ(CMapActions::kWaiting, actions->GetState()) << "the buttons are offered";
  // Several items: a long press keeps the first special category only.
  TTapItem special = item;
  special.firstCategory = true;
  special.landmark.name = u"Special";
  std::vector<TTapItem> many{item, special, item};
  c->HandleTapOnLandmark(many, 0, 0, true);
  EXPECT_EQ(1u, many.size());
  EXPECT_EQ("Special", Narrow(many[0].landmark.name));
  many = {item, special, item};
  c->HandleTapOnLandmark(many, 0, 0, false);
  EXPECT_EQ(2u, many.size());
  EXPECT_FALSE(many[0].firstCategory || many[1].firstCategory);
}

// A link is opened only if it begins with http or https in any case; script, file and ftp links
// open nothing, whichever way they arrive. The page's title comes from the provider number and is
// empty for one without a text. Provider 0xA000 does not open its page but shows a bubble under
// its own category.
TEST_F(MapActionsTest, LinksOpenOnlyAsWebPages) {
  c->SetCommonUiListener(&host);
  scene.strings[119] = "Offers";
  scene.strings[703] = "Tickets";
  struct {
    int32 provider;
    const char* page;
    const char* view;
  } cases[] = {{0x8000, "https://a.example/x", "Offers|https://a.example/x"},
               {0x8100, "HTTP://b.example", "Tickets|HTTP://b.example"},
               {0x1, "http://c.example", "|http://c.example"},
               {0x1, "javascript:alert(1)", nullptr},
               {0x8000, "file:///data/secret", nullptr}};
  for (auto& k : cases) {
    host.webViews.clear();
    TTappedPoi poi;
    poi.provider = k.provider;
    poi.page = tq7PWString(k.page);
    c->HandleTappedPoi(poi);
    EXPECT_EQ(k.view ? std::vector<std::string>{k.view} : std::vector<std::string>{}, host.webViews) << k.page;
  }
  TTapItem linked;
  linked.categoryKind = 7;
  linked.link = u"ftp://d.example";
  std::vector<TTapItem> one{linked};
  host.webViews.clear();
  c->HandleTapOnLandmark(one, 0, 0, false);
  EXPECT_TRUE(host.webViews.empty());
  TTappedPoi yellow;
  yellow.provider = 0xA000;
  yellow.page = u"https://y.example";
  yellow.landmark.name = u"Plumber";
  c->HandleTappedPoi(yellow);
  EXPECT_EQ("YELLOW_PAGES", Narrow(c->GetBubbleCategory()));
  ASSERT_FALSE(c->GetBubbleItems().empty());
  EXPECT_EQ("Plumber", Narrow(c->GetBubbleItems()[0].name));
}

// The result is a sum of flags on a common base. During guidance a further flag is added that
// depends on the kind passed in, 0x40 for kind 2 and 0x10 for kind 0. Once the place is stored as
// an alert, 0x40000 takes the place of 0x20000, so the two never stand together in these results.
TEST_F(ControllerTest, DetailPagesAskForTheSectionsTheHostSupports) {
  c->SetCommonUiListener(&host);
  TStoredLandmark place;
  place.name = u"Museum";
  EXPECT_EQ(0x1FAAEu + 0x20000 + 0x80000, c->GetDetailPageSections(place, 2));
  navigation.navigating = true;
  EXPECT_EQ(0x1FAAEu + 0x40 + 0x20000 + 0x80000, c->GetDetailPageSections(place, 2));
  EXPECT_EQ(0x1FAAEu + 0x10 + 0x20000 + 0x80000, c->GetDetailPageSections(place, 0));
  ASSERT_TRUE(c->AddPlace(CNavInstructionsRenderer::kStoreAlerts, place));
  EXPECT_EQ(0x1FAAEu + 0x10 + 0x40000 + 0x80000, c->GetDetailPageSections(place, 0));
}

// For a view of 480 x 800 the point is held to 2..478 and 2..798. Each axis is treated alone:
// -5,100 becomes 2,100 with the y left as it was. The answer says whether anything moved, which
// tells the caller if the map has to be shifted to bring the place into view.
TEST(TapPoint, APointOutsideTheViewIsKeptTwoPixelsInside) {
  struct {
    int32 x, y, wx, wy;
    bool moved;
  } cases[] = {{-5, 100, 2, 100, true}, {500, 900, 478, 798, true}, {240, -1, 240, 2, true}, {240, 400, 240, 400, false}};
  for (auto& k : cases) {
    int32 x = k.x, y = k.y;
    EXPECT_EQ(k.moved, CNavInstructionsRenderer::ClampTapPoint(x, y, 480, 800));
    EXPECT_EQ(k.wx, x);
    EXPECT_EQ(k.wy, y);
  }
}

// Three routes have the indexes 0 to 2. Stepping back at 0 and forward at 2 stays there and does
// not go round, so three steps forward from 0 end at 2.
TEST_F(ControllerTest, RouteAlternativesStepWithinTheList) {
  ScriptedNavigation nav;
  nav.currentRoute = 0;
  nav.routes = {{1, 1, 1}, {2, 2, 2}, {3, 3, 3}};
  TNavInstructionsServices s;
  s.scene = &scene;
  s.mapServices = &services;
  s.navigation = &nav;
  s.navLayout = &layout;
  c->SetServices(s);
  c->SelectPreviousRoute();
  EXPECT_EQ(0, nav.currentRoute);
  c->SelectNextRoute();
  c->SelectNextRoute();
  c->SelectNextRoute();
  EXPECT_EQ(2, nav.currentRoute);
  c->SelectPreviousRoute();
  EXPECT_EQ(1, nav.currentRoute);
  Wire();  // the navigation control ends with this test
}

}  // namespace

namespace {

// Without an overlay of number 32768 the answer is -4 and the caller's text keeps its value. The
// search goes through the whole list, so the right overlay is found behind another one.
TEST_F(StartupTest, TheOverlayPreviewComesFromOverlay32768Only) {
  OverlayEngineServices overlays;
  TNavInstructionsServices s;
  s.scene = &scene;
  s.engineServices = &overlays;
  c->SetServices(s);
  tq7PWString out(u"untouched");
  EXPECT_EQ(-4, c->GetOverlayPreviewUrl(out, 1, 2));
  PreviewOverlay other(7), preview(32768);
  overlays.overlays = {&other};
  EXPECT_EQ(-4, c->GetOverlayPreviewUrl(out, 1, 2));
  EXPECT_EQ("untouched", Narrow(out));
  overlays.overlays = {&other, &preview};
  EXPECT_EQ(0, c->GetOverlayPreviewUrl(out, 1, 2));
  EXPECT_EQ("preview 1.0000,2.0000 480x760", Narrow(out));
  // The overlay services are locals, so the controller goes back to the fixture's neighbours
  // before they end.
  Wire();
}

// Showing the map screen asks about resuming only during guidance, and for one guidance only once.
// The second showing answers -1716 and makes no new dialog, but the screen is still noted as
// shown.
TEST_F(StartupTest, AResumeDialogIsMadeOncePerGuidance) {
  EXPECT_EQ(0, c->OnMapScreenShown());
  EXPECT_EQ(0, host.resumeDialogs) << "no guidance";
  navigation.navigating = true;
  c->OnMapScreenLeft();
  EXPECT_FALSE(c->IsMapScreenShown());
  EXPECT_EQ(0, c->OnMapScreenShown());
  EXPECT_EQ(-1716, c->OnMapScreenShown());
  EXPECT_EQ(1, host.resumeDialogs);
  EXPECT_TRUE(c->IsMapScreenShown());
}

// The alert is changed in the store, not in the copy passed in. An acceptance leaves the line as
// it was; the refusal turns 1 into 0 in the first line with the key, and a further line with the
// same key is left alone. No line is added for the other network. An answer for an alert that is
// no longer stored must not create one.
TEST_F(StartupTest, ARefusedNetworkIsWrittenIntoTheStoredAlert) {
  TStoredLandmark alert;
  alert.name = u"Speed camera";
  // The place's other texts keep their entries; only the first line of the
  // key is the field.
  alert.extraTexts = {u"Original icon id = 5", u"alert_twitter_enabled = 1", u"alert_twitter_enabled = 1"};
  c->SetCommonUiListener(&host);
  c->Initialize();
  ASSERT_TRUE(c->AddPlace(CNavInstructionsRenderer::kStoreAlerts, alert));
  c->OnSocialNetworkConfirmation(alert, 1, 1);
  c->OnSocialNetworkConfirmation(alert, 0, 1);
  TStoredLandmark out;
  ASSERT_TRUE(c->GetPlaceAt(CNavInstructionsRenderer::kStoreAlerts, 0, out));
  // (The store stamps the entry it rewrote.)
  ASSERT_EQ(0u, out.extraTexts.back().rfind(u"lmk_update_time_stamp = ", 0));
  out.extraTexts.pop_back();
  EXPECT_EQ((std::vector<std::u16string>{u"Original icon id = 5", u"alert_twitter_enabled = 0",
                                         u"alert_twitter_enabled = 1"}),
            out.extraTexts);
  EXPECT_EQ(-1, mvc::FindAlertLine(out.extraTexts, mvc::kAlertFacebookEnabledKey));
  TStoredLandmark gone;
  gone.name = u"Elsewhere";
  c->OnSocialNetworkConfirmation(gone, 0, 0);
  EXPECT_EQ(1, c->GetPlaceCount(CNavInstructionsRenderer::kStoreAlerts));
}

// The mark for a new start is cleared before or with the attempt, whatever its result. Otherwise a
// start-up that keeps failing would run again with every frame drawn.
TEST_F(ControllerTest, ALostContextMakesTheNextFrameStartOver) {
  Start();
  // Even a start-up that fails is not repeated frame after frame.
  navigation.failInitialize = true;
  c->OnContextReset();
  c->Render();
  EXPECT_EQ(2, navigation.initializations) << "initialised again";
  c->Render();
  EXPECT_EQ(2, navigation.initializations) << "once";
}

}  // namespace

namespace {

// Leaving the application removes the entries of all map services, the second one as well as the
// main one, and with them their buttons. Asking for the buttons afterwards gives null and not an
// old pointer.
TEST_F(ControllerTest, ExitingDropsEveryMapServicesTables) {
  services.services = {&main, &second};
  c->OnMapServiceCreated(&main);
  c->OnMapServiceCreated(&second);
  c->Initialize();
  c->OnExitApplication();
  EXPECT_FALSE(c->HasMapServiceEntry(&main));
  EXPECT_FALSE(c->HasMapServiceEntry(&second));
  EXPECT_EQ(nullptr, c->GetMapActions(&main));
  EXPECT_EQ("false", wayline_test::StoredSetting(CTQ7CommonUiSettings::GetSettingsPath(), "FirstRun"))
      << "the view kept on exit ends the first run";
}

// Three things are needed together: the exit was requested, the host shows its map view and the
// style is the map kind. The request stays in force when the application goes to the background
// without closing, so the later cases differ only in the host's view and in the style. Coming back
// to the foreground prepares the next round.
TEST_F(ControllerTest, AnExitRequestedForTheBackgroundClosesOnlyFromTheMapView) {
  Start();
  c->SetCommonUiListener(&host);
  struct {
    bool requested, inMapView;
    int32 kind;
    int32 exits;
  } cases[] = {{false, true, eDSKMap, 0}, {true, false, eDSKMap, 0}, {true, true, eDSKNavigation, 0},
               {true, true, eDSKMap, 1}};
  for (auto& k : cases) {
    c->SetDisplayStyleKind(k.kind, &main);
    if (k.requested) c->RequestExitInBackground();
    host.inMapView = k.inMapView;
    host.exits = 0;
    c->OnEnterBackground();
    c->OnEnterForeground();
    EXPECT_EQ(k.exits, host.exits) << k.requested << k.inMapView << " kind " << k.kind;
  }
  EXPECT_EQ(1, log->CountLevel(1, "CNavInstructionsRenderer::OnEnterBackground(): exit application due to resource updating"));
}

// Walks through one life of the car kit listener, so the steps depend on their order. The
// controller reports background, screens and holder changes; the listener keeps them as states and
// decides on an action from them. The decisions show in three places: the screens opened in the
// scene, the screen states and exits at the host, and the flag of the navigation control.
TEST_F(ControllerTest, TheCarKitListenerHearsTheHostsReportsWhileCarModeIsOn) {
  Start();
  c->SetCommonUiListener(&host);
  EXPECT_EQ(nullptr, c->GetCarKitHost()) << "no listener without \"CarMode\"";
  EXPECT_EQ(nullptr, CUIQuenzelListener::Get());
  // Switching the setting on does not make the listener by itself; the next successful start-up
  // does.
  c->GetSettings()->SetBool(2, true);
  ASSERT_TRUE(c->Initialize());
  CUIQuenzelListener* listener = CUIQuenzelListener::Get();
  ASSERT_NE(nullptr, listener);
  ASSERT_NE(nullptr, c->GetCarKitHost());

  // Screens and background: the inputs and the flags read from the controller.
  c->OnEnterBackground();
  EXPECT_EQ(1, listener->GetState(CUIQuenzelListener::kBackground));
  EXPECT_EQ(1, listener->GetState(CUIQuenzelListener::kInBackground));
  c->OnEnterForeground();
  EXPECT_EQ(1, listener->GetState(CUIQuenzelListener::kForeground));
  EXPECT_EQ(0, listener->GetState(CUIQuenzelListener::kInBackground));
  c->OnMapScreenShown();
  EXPECT_EQ(1, listener->GetState(CUIQuenzelListener::kScreenOn));
  c->OnMapScreenLeft();
  EXPECT_EQ(1, listener->GetState(CUIQuenzelListener::kScreenSwitchedOff));
  EXPECT_EQ(0, listener->GetState(CUIQuenzelListener::kScreenOn));
  c->OnMapScreenShown();

  // The first detached report equals the start state: nothing decided.
  c->SetCarKitIndicator(false, true);
  EXPECT_TRUE(scene.screens.empty());
  EXPECT_EQ(1, listener->GetState(CUIQuenzelListener::kForeground));
  // Put into the holder while idle: the grid main menu, on the next tick.
  c->SetCarKitIndicator(true, true);
  EXPECT_TRUE(scene.screens.empty());
  ASSERT_NE(nullptr, tq7Platform::GetTimerService());
  // The decision has been taken but runs from the timer, not inside the report, so nothing is
  // opened before this tick.
  tq7Platform::GetTimerService()->OnTimer();
  EXPECT_EQ((std::vector<std::string>{"25@-1,-1"}), scene.screens);
  EXPECT_EQ(0, listener->GetState(CUIQuenzelListener::kForeground)) << "the inputs were cleared";
  EXPECT_FALSE(listener->IsIdle());
  // Taken out after guidance began in car mode: screen off and exit.
  navigation.carModeGuidance = true;
  c->SetCarKitIndicator(false, true);
  EXPECT_EQ(std::vector<bool>{false}, host.screenStates);
  EXPECT_EQ(1, host.exits);
  EXPECT_FALSE(navigation.carModeGuidance) << "the navigation control's flag is cleared";
  // Taken out during guidance while moving on: nothing.
  navigation.navigating = true;
  c->SetCarKitIndicator(false, true);
  EXPECT_EQ(1, host.exits);
  EXPECT_EQ(1u, scene.screens.size());
  navigation.navigating = false;

  // "CarMode" off: the indicator cleared, the listener gone, reports unheard.
  c->ClearCarKitIndicator();
  EXPECT_EQ(0, listener->GetState(CUIQuenzelListener::kAttached));
  c->StopCarKitListener();
  EXPECT_EQ(nullptr, CUIQuenzelListener::Get());
  c->SetCarKitIndicator(true, true);
  // With the listener gone no further screen opens, but the controller still keeps the reported
  // change and its own background state, which can be asked without a listener.
  EXPECT_EQ(1u, scene.screens.size());
  EXPECT_TRUE(c->HasCarKitIndicatorChanged());
  EXPECT_FALSE(c->IsInBackground());
}

}  // namespace

namespace {

TTapItem Named(const char* name, int32 icon = -1) {
  TTapItem i;
  i.landmark.name = tq7PWString(name);
  i.landmark.iconId = icon;
  return i;
}

// Puts scripted map operations under the controller, which answer what lies beneath a tap and
// record what is asked of the map. The services are replaced after Start, so the touch handler
// belongs to the main map that is already set up. The journal and the list of questions are the
// means by which the tests see the order of the steps.
class MapTapTest : public MapActionsTest {
 protected:
  void SetUp() override {
    MapActionsTest::SetUp();
    TNavInstructionsServices s = wayline_test::Neighbours(&scene, &services, &navigation, &layout);
    s.mapOperations = &taps;
    c->SetServices(s);
    c->SetCommonUiListener(&host);
    handler = c->GetTouchHandler(&main);
    ASSERT_NE(nullptr, handler);
  }
  // The touch handler records a tap at (x, y).
  void Tap(int32 x, int32 y) {
    // Two marks are needed for a tap to be worked on: pending says that one was recorded,
    // tapToProcess that it has not been dealt with yet. With pending alone the controller takes
    // the tap as already processed.
    handler->tap.pending = true;
    handler->tap.x = x, handler->tap.y = y;
    handler->tap.latitude = 52.5, handler->tap.longitude = 13.25;
    handler->tapToProcess = true;
  }
  void Elapse(int64 ms) {
    // Only the scene's clock is moved and the controller's tick run. The platform's timer service
    // is separate and has to be driven by its own OnTimer.
    scene.now += ms;
    c->OnTick();
  }
  ScriptedMapOperations taps;
  CTQ7CommonUiTouchHandler* handler = nullptr;
};

// The zoom happens only if the overview is on, the route information is shown, the map shows
// routes and the routes can be fitted. Each of the other rows switches off one of these. They are
// asked when the timer runs, not when the zoom is scheduled.
TEST_F(MapTapTest, TheRouteOverviewZoomsToTheRoutesOnTheNextTick) {
  struct {
    bool overview, routeInfo, shows, fit;
    size_t fits;
  } cases[] = {{true, true, true, true, 1}, {false, true, true, true, 0}, {true, false, true, true, 0},
               {true, true, false, true, 0}, {true, true, true, false, 0}};
  for (const auto& k : cases) {
    navigation.overview = k.overview, navigation.routeInfoView = k.routeInfo;
    taps.showsRoutes = k.shows, taps.routesFit = k.fit;
    taps.journal.clear();
    c->ScheduleZoomToRoutes();
    EXPECT_TRUE(taps.journal.empty()) << "not before the tick";
    tq7Platform::GetTimerService()->OnTimer();
    EXPECT_EQ(k.fits, size_t(std::count(taps.journal.begin(), taps.journal.end(), "fit routes")))
        << k.overview << k.routeInfo << k.shows << k.fit;
  }
  // A new top margin fits the routes shown and then what the map shows.
  taps.journal.clear();
  CNavInstructionsOrganizer::SetTopMargin(CNavInstructionsOrganizer::GetTopMargin() + 5);
  EXPECT_EQ((std::vector<std::string>{"fit routes", "refit"}), taps.journal);
  // The margin is shared by all tests of the process, so it is set back to its old value.
  CNavInstructionsOrganizer::SetTopMargin(CNavInstructionsOrganizer::GetTopMargin() - 5);

  // A zoom still pending when the controller goes reaches nothing.
  taps.journal.clear();
  c->ScheduleZoomToRoutes();
  c->Release(true);
  tq7Platform::GetTimerService()->OnTimer();
  EXPECT_TRUE(taps.journal.empty());
}

// The tap is put off with timer purpose 4 for as long as the map moves, then the map is stopped.
// The place tapped may have moved on by then, so its position on the screen is worked out again
// from its coordinates: -30,900 is outside and is brought in to 2,798 by an animation. The
// selection waits for the end of that animation and runs at the new point.
TEST_F(MapTapTest, ATapOnAMovingMapWaitsForItAndBringsThePointIntoView) {
  taps.moving = true;
  Tap(100, 200);
  c->TouchEvent(0, 5, 100, 200);
  ASSERT_EQ(1, handler->GetPointerCount());
  c->OnMapTap();
  EXPECT_EQ(4, c->GetTimerPurpose());
  EXPECT_TRUE(c->IsControllerTimerRunning());
  EXPECT_FALSE(handler->tapToProcess);
  EXPECT_EQ(0, handler->GetPointerCount()) << "the finger's gesture is forgotten";
  EXPECT_TRUE(taps.asked.empty()) << "nothing is selected while the map moves";
  // After 100 ms the map is stopped; the tapped place now lies off the view.
  taps.screen[0] = -30, taps.screen[1] = 900;
  Elapse(99);
  EXPECT_TRUE(c->IsControllerTimerRunning());
  Elapse(1);
  EXPECT_FALSE(taps.moving);
  ASSERT_NE(nullptr, taps.listener);
  EXPECT_EQ("animate 2,798 listened", taps.journal.back()) << "kept two pixels inside the 480 x 800 view";
  EXPECT_TRUE(taps.asked.empty());
  // The map has moved: the point is on the view, the selection runs there.
  taps.screen[0] = 2, taps.screen[1] = 798;
  taps.listener->NotifyComplete(0, nullptr);
  EXPECT_EQ(nullptr, taps.listener);
  EXPECT_EQ(-1, c->GetTimerPurpose());
  EXPECT_EQ(2, main.cursorPoint[0]);
  EXPECT_EQ(798, main.cursorPoint[1]);
  EXPECT_EQ((std::vector<std::string>{"overlays", "pois", "landmarks at 2,798"}), taps.asked);
  EXPECT_EQ(CMapActions::kWaiting, actions->GetState()) << "the buttons come after the processed tap";
}

// In all these calls no query is made. The buttons appear after a tap that is already processed,
// since it may have been meant for the map itself; once the map actions are disabled they stay
// hidden after a tap as well.
TEST_F(MapTapTest, NothingIsSelectedWithoutAPendingTapOrTouchHandler) {
  c->OnMapTap();
  handler->tap.pending = true;  // recorded, but already processed
  c->OnMapTap();
  EXPECT_TRUE(taps.asked.empty());
  EXPECT_EQ(CMapActions::kWaiting, actions->GetState()) << "a processed tap still offers the buttons";
  c->DisableMapActions();
  actions->OnTouch(2);
  Tap(10, 10);
  c->OnMapTap();
  EXPECT_EQ(CMapActions::kHidden, actions->GetState());
}

// Overlays are asked first, then points of interest, then landmarks, and the first that has
// something ends the search. Each list of expected questions is thus one longer than the one
// before. The details are switched off so that the point of interest does not open its page here.
TEST_F(MapTapTest, TheQueriesAreAskedInOrderAndTheFirstAnswerWins) {
  TTapItem jam = Named("Jam"), works = Named("Works");
  jam.rect = {100, 100, 20, 20};
  works.rect = {140, 130, 20, 10};
  TTappedPoi museum;
  museum.landmark.name = u"Museum";
  struct {
    const char* what;
    std::vector<TTapItem> overlays;
    std::vector<TTappedPoi> pois;
    std::vector<std::string> asked;
  } cases[] = {
      {"overlays", {jam, works}, {museum}, {"overlays"}},
      {"points of interest", {}, {museum}, {"overlays", "pois"}},
      {"landmarks", {}, {}, {"overlays", "pois", "landmarks at 50,60"}},
  };
  taps.hasDetails = false;
  for (auto& k : cases) {
    taps.asked.clear();
    taps.overlays = k.overlays;
    taps.pois = k.pois;
    Tap(50, 60);
    c->OnMapTap();
    EXPECT_EQ(k.asked, taps.asked) << k.what;
  }
  // The overlay bubble sits in the middle of the items' common box.
  taps.overlays = {jam, works};
  Tap(50, 60);
  c->OnMapTap();
  // The two items span 100..160 across and 100..140 down, so the middle of their common box is
  // 130,120.
  EXPECT_EQ(130, c->GetBubbleRect().x);
  EXPECT_EQ(120, c->GetBubbleRect().y);
  EXPECT_EQ(2u, c->GetBubbleItems().size());
  EXPECT_TRUE(c->AreMultipleItems());
}

// Timer purpose 1 is the check of the view, and a tap still waiting when it ends counts as a long
// press. The points of interest are left out, and of the three landmarks only the one of the
// special category gets into the bubble.
TEST_F(MapTapTest, AfterTheViewCheckATapIsALongPress) {
  TTapItem plain = Named("Plain"), special = Named("Special");
  special.firstCategory = true;
  taps.overlays = {plain};
  taps.pois.resize(1);
  taps.landmarks = {plain, special, plain};
  Tap(70, 80);
  c->StartControllerTimer(1, 1000);
  Elapse(1000);
  EXPECT_EQ((std::vector<std::string>{"overlays", "landmarks at 70,80"}), taps.asked)
      << "overlays do not count and points of interest are not asked";
  EXPECT_EQ(70, main.cursorPoint[0]);
  EXPECT_EQ(std::vector<std::string>{"Plain"}, taps.highlights);
  ASSERT_EQ(1u, c->GetBubbleItems().size());
  EXPECT_EQ("Special", Narrow(c->GetBubbleItems()[0].name));
}

// Routes come right after the overlays, but only during guidance. The tapped route is shown in a
// bubble and not selected. Its label is stored in hundred-thousandths of a degree: 5250000 is
// 52.5, and that position on the screen, 300,400 here, is where the bubble goes.
TEST_F(MapTapTest, RoutesUnderTheTapAreTakenWhileGuidanceRuns) {
  TTappedRoute second;
  second.id = 22;
  second.labelLatitude = 5250000, second.labelLongitude = 1325000;
  taps.routes = {second};
  navigation.routeIds = {21, 22};
  navigation.routes = {{1, 1, 1}, {2, 2, 2}};
  navigation.currentRoute = 0;
  taps.screen[0] = 300, taps.screen[1] = 400;
  // Not navigating: routes are not asked.
  Tap(10, 10);
  c->OnMapTap();
  EXPECT_EQ((std::vector<std::string>{"overlays", "pois", "landmarks at 10,10"}), taps.asked);
  taps.asked.clear();
  navigation.navigating = true;
  Tap(10, 10);
  c->OnMapTap();
  EXPECT_EQ((std::vector<std::string>{"overlays", "routes"}), taps.asked);
  EXPECT_EQ(22, c->GetBubbleRouteId());
  EXPECT_EQ("to screen 52.500000,13.250000", taps.journal.back()) << "the bubble stands at the route's label";
  EXPECT_EQ(300, c->GetBubbleRect().x);
  EXPECT_TRUE(navigation.selectedRoutes.empty());
}

// On this view a landmark under the tap goes before the route, but the pin with icon 6008 that
// belongs to the route does not count as one. The selection is made by index, so route 7, second
// in the list of numbers 3 and 7, is selected as 1.
TEST_F(MapTapTest, TheRouteInformationViewLetsLandmarksGoFirst) {
  TTappedRoute r;
  r.id = 7;
  taps.routes = {r};
  navigation.routeIds = {3, 7};
  navigation.routes = {{1, 1, 1}, {2, 2, 2}};
  navigation.currentRoute = 0;
  navigation.routeInfoView = true;
  struct {
    const char* what;
    std::vector<TTapItem> landmarks;
    bool selected;
  } cases[] = {{"no landmark", {}, true},
               {"the route's own pin", {Named("Route", 6008)}, true},
               {"a landmark", {Named("Cafe")}, false}};
  for (auto& k : cases) {
    navigation.selectedRoutes.clear();
    taps.landmarks = k.landmarks;
    Tap(10, 10);
    c->OnMapTap();
    EXPECT_EQ(k.selected ? std::vector<int32>{1} : std::vector<int32>{}, navigation.selectedRoutes) << k.what;
  }
  // A layout that takes the taps itself gets the route at once and nothing more is asked.
  layout.active = true;
  taps.asked.clear();
  navigation.selectedRoutes.clear();
  taps.landmarks = {Named("Cafe")};
  Tap(10, 10);
  c->OnMapTap();
  EXPECT_EQ((std::vector<std::string>{"overlays", "routes"}), taps.asked);
  EXPECT_EQ(std::vector<int32>{1}, navigation.selectedRoutes);
}

// The number tapped has to be among the navigation's routes, and the current index has to lie
// within the list, so 2 and -1 are both refused for two routes. The value for no number is refused
// even when the navigation lists the same value, otherwise two routes without numbers would be
// taken for the same one.
TEST_F(MapTapTest, ATappedRouteMustBeOneOfTheNavigationsRoutes) {
  navigation.navigating = true;
  navigation.routeIds = {3, 7};
  navigation.routes = {{1, 1, 1}, {2, 2, 2}};
  auto route = [](int32 id) {
    TTappedRoute r;
    r.id = id;
    return std::vector<TTappedRoute>{r};
  };
  struct {
    std::vector<TTappedRoute> routes;
    int32 current;
    bool result;
  } cases[] = {{route(7), 0, true}, {route(8), 0, false}, {route(7), 2, false},
               {route(7), -1, false}, {{}, 0, false}};
  for (auto& k : cases) {
    navigation.currentRoute = k.current;
    EXPECT_EQ(k.result, c->SelectTappedRoute(k.routes)) << k.current;
  }
  navigation.routeIds = {TTappedRoute::kNone};
  navigation.currentRoute = 0;
  EXPECT_FALSE(c->SelectTappedRoute(route(TTappedRoute::kNone))) << "a route without id shows no bubble";
  navigation.navigating = false;
  navigation.routeIds = {3, 7};
  EXPECT_FALSE(c->SelectTappedRoute(route(7))) << "only during guidance or route information";
}

// The request for the details carries whether the place is a favourite, the sections wanted and
// the room for the page: 480 wide and 800 - 50 = 750 high because of the bottom margin. The place
// is highlighted on the map, and the page is opened under the title of its provider.
TEST_F(MapTapTest, APointOfInterestOpensItsDetailsPage) {
  c->GetSettings()->SetRawString(tq7ApiImpl::TStringImpl("DefaultWebPage"), tq7ApiImpl::TStringImpl("https://start.example/"));
  TTappedPoi museum;
  museum.landmark.name = u"Museum";
  museum.provider = 0x8000;
  scene.strings[119] = "Offers";
  c->Initialize();
  ASSERT_TRUE(c->AddPlace(CNavInstructionsRenderer::kStoreFavourites, museum.landmark));
  CNavInstructionsOrganizer::SetBottomMargin(50);
  taps.pois = {museum};
  taps.detailPage = "https://museum.example/page";
  Tap(10, 10);
  c->OnMapTap();
  // The bottom margin is shared by the whole process like the top one, so it is cleared as soon as
  // the tap has been handled.
  CNavInstructionsOrganizer::SetBottomMargin(0);
  EXPECT_EQ(std::vector<std::string>{"Museum fav " + std::to_string(0x1FAAE + 0x20000 + 0x80000) + " 480x750"},
            taps.detailAsks);
  EXPECT_EQ(std::vector<std::string>{"Museum"}, taps.highlights);
  EXPECT_EQ(std::vector<std::string>{"Offers|https://museum.example/page"}, host.webViews);
  // An empty page opens the application's default page; no details open nothing.
  host.webViews.clear();
  taps.detailPage.clear();
  c->ShowPoiDetails(museum);
  EXPECT_EQ(std::vector<std::string>{"|https://start.example/"}, host.webViews);
  taps.hasDetails = false;
  taps.detailPage = "https://other.example";
  c->ShowPoiDetails(museum);
  EXPECT_EQ(1u, host.webViews.size());
  // While routes are offered the route kind adds its section.
  navigation.routeChoice = 1;
  scene.routeType = 0;
  c->ShowPoiDetails(museum);
  EXPECT_NE(std::string::npos, taps.detailAsks.back().find(std::to_string(0x1FAAE + 0x10 + 0x20000 + 0x80000)));
}

// An empty tap would normally show the coordinates in a bubble. Over the world map it shows none,
// and the flag for such a bubble stays off, so the next tap is not taken for the second one.
TEST_F(MapTapTest, NoCoordinatesBubbleOverTheWorldMap) {
  scene.worldMap = true;
  Tap(10, 10);
  c->OnMapTap();
  EXPECT_TRUE(c->GetBubbleItems().empty());
  EXPECT_FALSE(c->IsBubbleShownByTap());
}

// Goes through the elements of the instruction layer one by one. A long press is answered for the
// compass but does nothing; without a map service, or for an element that has no action, the
// answer is false. The counters and journals are carried from one part to the next, so a new tap
// added in the middle changes the values expected later.
TEST_F(MapTapTest, LayerElementsRunTheirActions) {
  CountingMenuRefresh menu;
  mvc::IMenuRefresh::Live() = &menu;
  EXPECT_FALSE(c->OnLayoutElementTap(EMICompass, 0, 0, false, nullptr));
  EXPECT_TRUE(c->OnLayoutElementTap(EMICompass, 0, 0, true, &main));
  EXPECT_EQ(0, taps.northUps) << "not for a long press";
  main.compassShown = false;
  c->OnLayoutElementTap(EMICompass, 0, 0, false, &main);
  main.compassShown = true;
  c->OnLayoutElementTap(EMICompass, 0, 0, false, &main);
  EXPECT_EQ(1, taps.northUps);
  c->OnLayoutElementTap(EMINextStreetName, 5, 6, false, &main);
  c->OnLayoutElementTap(EMITrafficIncident, 7, 8, false, &main);
  c->OnLayoutElementTap(EMIRouteInstructions, 1, 1, true, &main);
  c->OnLayoutElementTap(EMIReserved43, 0, 0, false, &main);
  EXPECT_EQ((std::vector<std::string>{"11@5,6", "12@7,8", "2@0,0"}), scene.screens);
  c->OnLayoutElementTap(EMIDistanceBgrMax, 0, 0, false, &main);
  c->OnLayoutElementTap(EMIArrivalTimeBgr, 0, 0, false, &main);
  c->OnLayoutElementTap(EMILeftArrow, 0, 0, false, &main);
  EXPECT_EQ(std::vector<std::string>{"arrival"}, layout.toggles) << "the distance toggles only in guidance";
  c->OnLayoutElementTap(EMITrafficDelay, 0, 0, false, &main);
  EXPECT_EQ(1, navigation.trafficDelayActions);
  // The screen opened above re-created the menu, which closed the toolbar.
  EXPECT_EQ(std::vector<bool>{false}, scene.toolbar);
  scene.toolbar.clear();
  // The menu button opens the toolbar, or closes it while it is open.
  c->OnLayoutElementTap(EMIMenu, 0, 0, false, &main);
  // The toolbar flag tells the controller that the bar is open, so the same button now closes it.
  // The long press after that does nothing, which leaves one opening and one closing.
  c->SetToolbarFlag(true);
  c->OnLayoutElementTap(EMIMenu, 0, 0, false, &main);
  c->OnLayoutElementTap(EMIMenu, 0, 0, true, &main);
  EXPECT_EQ((std::vector<bool>{true, false}), scene.toolbar);
  EXPECT_EQ(1, menu.refreshes);
  // The mute button: the host hears of the unmute only when the UI muted.
  c->SetMute(true);
  c->OnLayoutElementTap(EMINextTurnMute, 0, 0, false, &main);
  EXPECT_FALSE(c->IsMuted());
  EXPECT_EQ(0, host.unmutes);
  c->SetMuteOnUi(true);
  c->OnLayoutElementTap(EMINextTurnMute, 0, 0, false, &main);
  EXPECT_FALSE(c->IsMuted());
  EXPECT_EQ(1, host.unmutes);
  EXPECT_FALSE(c->OnLayoutElementTap(EMIGpsArrow, 0, 0, false, &main)) << "an element without an action";
  // The bubble goes with a tap on the instruction page.
  TStoredLandmark place;
  place.name = tq7PWString(u"Canillo");
  c->ShowItemBubble(place);
  ASSERT_TRUE(c->IsBubbleShown(0));
  // Tapped twice with one difference: only while the layout shows the instruction page does the
  // tap take the bubble away.
  c->OnLayoutElementTap(EMIRouteInstructionBgr, 0, 0, false, &main);
  EXPECT_TRUE(c->IsBubbleShown(0));
  layout.instructionPage = true;
  c->OnLayoutElementTap(EMIRouteInstructionBgr, 0, 0, false, &main);
  EXPECT_FALSE(c->IsBubbleShown(0));
  mvc::IMenuRefresh::Live() = nullptr;
}

// In step by step the arrows turn the layout's pages and leave the routes alone, so the number of
// selections stays at 2. In the other styles they step through the routes and have them coloured
// again.
TEST_F(MapTapTest, TheArrowsPageStepByStepOrStepThroughTheRoutes) {
  navigation.routes = {{1, 1, 1}, {2, 2, 2}};
  navigation.currentRoute = 0;
  c->OnLayoutElementTap(EMIRightArrow, 0, 0, false, &main);
  EXPECT_EQ(std::vector<int32>{1}, navigation.selectedRoutes);
  EXPECT_EQ(std::vector<int32>{1}, navigation.routeColours) << "the routes are coloured again";
  layout.arPage = true;
  EXPECT_EQ(1, c->GetRouteDisplayIndex());
  c->OnLayoutElementTap(EMILeftArrow, 0, 0, false, &main);
  EXPECT_EQ((std::vector<int32>{1, 2}), navigation.routeColours);
  c->SetDisplayStyleKind(eDSKStepByStep, &main);
  c->OnLayoutElementTap(EMILeftArrow, 0, 0, false, &main);
  c->OnLayoutElementTap(EMIRightArrow, 0, 0, false, &main);
  EXPECT_EQ((std::vector<std::string>{"page -1", "page 1"}), layout.toggles);
  EXPECT_EQ(2u, navigation.selectedRoutes.size());
}

// The return is timed only if one is pending, and its delay comes from the touch handler. It takes
// over the controller's timer from the view check, as purpose 2. The follow timer of the handler
// is another one: restarting it has an effect only after the user has moved the map.
TEST_F(MapTapTest, TheReturnToThePositionWaitsForItsDelay) {
  c->StartFollowGpsTimer(false);
  EXPECT_FALSE(c->IsControllerTimerRunning()) << "nothing to return to";
  handler->returnPending = true;
  handler->returnDelay = 5000;
  c->StartControllerTimer(1, 1000);
  c->StartFollowGpsTimer(false);
  EXPECT_EQ(2, c->GetTimerPurpose());
  EXPECT_EQ(4, handler->forwardingMask) << "hidden buttons hear no finger-up";
  Elapse(4999);
  EXPECT_TRUE(c->IsControllerTimerRunning());
  Elapse(1);
  EXPECT_FALSE(c->IsControllerTimerRunning());
  c->RestartFollowGpsTimer();
  EXPECT_FALSE(handler->IsFollowTimerRunning()) << "no follow timer before the map was moved by hand";
  handler->EnterMovedMode();
  EXPECT_TRUE(handler->IsMapMoved());
  EXPECT_TRUE(handler->IsFollowTimerRunning());
  c->RestartFollowGpsTimer();
  EXPECT_TRUE(handler->IsFollowTimerRunning());
}

// The end of the movement counts only if its start was reported before. Between the two the
// listener is busy, and a tap made then is put off just as on a moving map. At the end during
// guidance the view is reset and the map follows the position.
TEST_F(MapTapTest, BackAtThePositionTheViewIsResetAndGuidanceFollows) {
  CNavInstructionsRenderer::CFollowGPSListener& l = c->GetFollowGpsListener();
  l.NotifyComplete(0, nullptr);
  EXPECT_TRUE(main.views.empty()) << "only after a start";
  l.NotifyStart(true);
  // While busy a tap waits for the map.
  Tap(10, 10);
  c->OnMapTap();
  EXPECT_EQ(4, c->GetTimerPurpose());
  c->StopControllerTimer();
  navigation.navigating = true;
  l.NotifyComplete(0, nullptr);
  EXPECT_FALSE(l.busy);
  EXPECT_EQ(std::vector<std::string>{"00-1"}, main.views);
  EXPECT_EQ("cursor off", taps.journal.back());
  EXPECT_TRUE(c->GetFollowAfterAR());
  // On the route information screen of a guidance view only the cursor mode changes.
  // A display style switch forgets the follow request.
  c->SetDisplayStyleKind(eDSKRouteInfo, &main);
  EXPECT_FALSE(c->GetFollowAfterAR());
  navigation.guidanceView = true;
  const size_t views = main.views.size();
  l.NotifyStart(true);
  l.NotifyComplete(0, nullptr);
  EXPECT_EQ("cursor on", taps.journal.back());
  EXPECT_EQ(views, main.views.size());
  EXPECT_FALSE(c->GetFollowAfterAR());
}

}  // namespace

namespace {

// The second map takes over the main map's position, zoom, heading, route and route name. It is
// centred in its own view, 200,300 for 400 x 600. Both maps stop their animation first, so that
// neither a moving source nor a moving target spoils the copy.
TEST_F(MapTapTest, ASecondMapStartsWithTheMainMapsViewAndRoute) {
  services.services = {&main, &second};
  services.width = 400, services.height = 600;
  c->OnMapServiceCreated(&second);
  taps.zoom[&main] = 14.5;
  taps.heading[&main] = 90;
  taps.animating = {&main, &second};
  wayline_test::NoRoute route;
  taps.route[&main] = &route;
  taps.routeName[&main] = "To Work";
  taps.routeChanged = &scene.routeChanged;
  c->OnStartRendering(&second);
  EXPECT_TRUE(taps.animating.empty()) << "both animations stop";
  EXPECT_EQ("50.300,10.200 z14.5 at 200,300", taps.centred[&second]);
  EXPECT_EQ(90, taps.heading[&second]);
  EXPECT_EQ(&route, taps.route[&second]);
  EXPECT_EQ("To Work", taps.routeName[&second]);
  // Giving the second map a route would normally raise this flag. It has to be as it was before
  // the copy, which is why it is tried once with false and once with true.
  EXPECT_FALSE(scene.routeChanged) << "copying is no route change";
  scene.routeChanged = true;
  c->CopyMapRoute(&main, &second);
  EXPECT_TRUE(scene.routeChanged);
  // The main map and a map in AR copy nothing.
  taps.centred.clear();
  c->OnStartRendering(&main);
  second.ar = true;
  c->OnStartRendering(&second);
  EXPECT_TRUE(taps.centred.empty());
  c->CopyMapRoute(nullptr, &second);
  c->CopyMapView(&main, nullptr);
}

}  // namespace

namespace {

// The renderer's layout follows each change of style: none on the map, its own for step by step
// and for the route description. Setting 7 shows the distance to the destination, but only while
// the guidance flag is set, so it goes off with the switch to the map.
TEST_F(ControllerTest, TheLayoutRendererFollowsTheStyleAndTheGuidance) {
  Start();
  auto* r = dynamic_cast<CUILayoutRenderer*>(c->GetLayoutRenderer());
  ASSERT_NE(nullptr, r) << "the controller's own renderer, made by the first layout update";
  EXPECT_EQ(CUILayoutRenderer::eLTNone, r->GetLayout());
  tq7Api::INavigationInstruction info;
  c->SetNavigationInfo(&info);
  EXPECT_EQ(&info, r->GetNavigationInfo());
  c->GetSettings()->SetBool(7, true);
  c->SetDisplayStyleKind(eDSKStepByStep, &main);
  EXPECT_EQ(CUILayoutRenderer::eLTStepByStep, r->GetLayout());
  EXPECT_TRUE(r->GetShowDistanceToDestination());
  layout.arPage = true;
  c->SetDisplayStyleKind(eDSKRouteInfo, &main);
  EXPECT_EQ(CUILayoutRenderer::eLTRouteDescription, r->GetLayout());
  EXPECT_EQ(1, r->GetVariant()) << "the AR page's state";
  r->SetElementRect(9, 0, 700, 300, 760);
  int32 w = 0, h = 0;
  c->GetRouteDescriptionPanelSize(w, h);
  EXPECT_EQ(300, w);
  EXPECT_EQ(60, h);
  // The panel of 700..760 is moved up by 60 to 640..700, so y = 650 is inside only after the move.
  c->MoveRouteDescriptionPanel(0, -60);
  EXPECT_EQ(9, r->HitTest(10, 650));
  c->SetDisplayStyleKind(eDSKMap, &main);
  EXPECT_FALSE(r->GetShowDistanceToDestination()) << "only while guiding";
  EXPECT_EQ(CUILayoutRenderer::eLTNone, r->GetLayout());
  c->SetNavigationInfo(nullptr);
}

}  // namespace

namespace {

using AlertsScreen = wayline_test::SocialNetworkAnswers;

// Each question gets a listener of its own that lives until the answer comes, which is what the
// pending count shows. The answer is given to the alerts screen if that is still open, and
// otherwise written into the stored alert. The screen is therefore looked up when the answer
// arrives and not remembered from the question, as it may have been closed since.
TEST_F(StartupTest, SocialNetworkAnswersReachTheOpenScreenOrTheStoredAlert) {
  c->SetCommonUiListener(&host);
  TStoredLandmark alert;
  alert.name = u"School";
  c->Initialize();
  ASSERT_TRUE(c->AddPlace(CNavInstructionsRenderer::kStoreAlerts, alert));
  AlertsScreen screen;
  c->RequestSocialNetworkConfirmation(&screen, 1, nullptr, 1, true);
  // Without an alert there is nothing to ask about, so no question is made and no listener is left
  // waiting.
  EXPECT_TRUE(host.socialQuestions.empty()) << "nothing to ask about";
  // The screen is open: it hears the refusal, the stored alert stays as it is.
  host.alertsScreen = &screen;
  c->RequestSocialNetworkConfirmation(&screen, 1, &alert, 1, true);
  ASSERT_EQ(1u, host.socialQuestions.size());
  EXPECT_EQ(1u, c->GetPendingSocialNetworkQuestions());
  host.socialQuestions[0].second->OnSocialNetworkConfirmation(0, 1);
  EXPECT_EQ(std::vector<std::string>{"refused 1 flag"}, screen.heard);
  EXPECT_EQ(0u, c->GetPendingSocialNetworkQuestions()) << "the listener is gone with its answer";
  TStoredLandmark out;
  ASSERT_TRUE(c->GetPlaceAt(CNavInstructionsRenderer::kStoreAlerts, 0, out));
  EXPECT_TRUE(out.extraTexts.empty());
  // Closed screen: the refusal is written into the alert.
  c->RequestSocialNetworkConfirmation(&screen, 0, &alert, 2, false);
  host.alertsScreen = nullptr;
  host.socialQuestions[1].second->OnSocialNetworkConfirmation(0, 0);
  ASSERT_TRUE(c->GetPlaceAt(CNavInstructionsRenderer::kStoreAlerts, 0, out));
  ASSERT_EQ(2u, out.extraTexts.size());
  EXPECT_EQ(u"alert_facebook_enabled = 0", out.extraTexts[0]);
  EXPECT_EQ(0u, out.extraTexts[1].rfind(u"lmk_update_time_stamp = ", 0)) << "stamped when written";
  EXPECT_EQ(1u, screen.heard.size());
  // An acceptance lets the alert post for its direction, and the open screen hears it.
  host.alertsScreen = &screen;
  c->RequestSocialNetworkConfirmation(&screen, 1, &alert, 2, false);
  c->RequestSocialNetworkConfirmation(nullptr, 0, &alert, 0, false);
  EXPECT_EQ(2u, c->GetPendingSocialNetworkQuestions());
  host.socialQuestions[2].second->OnSocialNetworkConfirmation(1, 1);
  host.socialQuestions[3].second->OnSocialNetworkConfirmation(1, 0);
  EXPECT_EQ("accepted 1", screen.heard.back());
  EXPECT_EQ(std::vector<std::string>{"School 1 leaving"}, host.alertMessages) << "direction 0 enables nothing";
  EXPECT_EQ(0u, c->GetPendingSocialNetworkQuestions());
  // The caller's own listener is passed through as it is.
  c->AskSocialNetwork(1, nullptr, false);
  c->AskSocialNetwork(1, &screen, false);
  ASSERT_EQ(5u, host.socialQuestions.size());
  EXPECT_EQ(&screen, host.socialQuestions[4].second);
}

}  // namespace

namespace {

using MapList = wayline_test::MapListCodes;

using OuterOffboard = wayline_test::OuterOffboardEvents;

// The maps accepted for download wait while the content manager is busy and are offered with the
// next change once it is idle. After that the list is empty, so a later change in the shop does
// not offer them again. Listener a leaves during its first call, and b still hears both changes.
TEST_F(StartupTest, AChangedMapListReachesItsListenersTheShopAndTheHostSide) {
  MapList a, b;
  a.leave = true;
  c->AddMapListListener(&a);
  c->AddMapListListener(&b);
  OuterOffboard outer;
  c->OnOffboardEvent(1, 2);
  c->SetOffboardListener(&outer);
  c->OnOffboardEvent(1, 2);
  c->OnOffboardStatus(3, 4);
  TLocalMap m;
  m.id = 9;
  engine.maps = {m};
  c->OnOnlineModeConfirmation(1);
  c->OnMapListChanged(5);
  EXPECT_TRUE(host.offered.empty()) << "the content manager is busy: the maps wait";
  engine.contentIdle = true;
  c->OnMapListChanged(6);
  EXPECT_EQ(std::vector<int32>{5}, a.codes) << "a listener may leave while it is called";
  EXPECT_EQ((std::vector<int32>{5, 6}), b.codes);
  EXPECT_EQ(std::vector<std::vector<uint64>>{{9}}, host.offered);
  EXPECT_TRUE(c->GetLocalMapIds().empty()) << "offered once";
  c->OnShopChanged();
  EXPECT_EQ(1u, host.offered.size());
  EXPECT_EQ((std::vector<std::string>{"event 3", "status 12", "maps 5", "maps 6"}), outer.heard);
  // The engine's traffic totals, through the controller's face, reach the
  // network provider: the received total of each report counts on mobile.
  tq7Api::IOffboardListener* face = c->GetOffboardListenerFace();
  // There is no provider at this point, so this report is counted nowhere; the 1500 checked later
  // come from the two reports after it.
  face->OnTrafficTotals(7, 1000);
  tq7CommonUi::CTQ7CommonUiNetworkProvider provider;
  // (The notice reaches the host's UI listener.)
  wayline_test::UiMessages ui;
  const std::vector<std::u16string>& notices = ui.texts;
  tq7Api::ITQ7CommonUIListener* before = c->GetUiListener();
  c->SetUiListener(&ui);
  c->SetNetworkProvider(&provider);
  EXPECT_EQ(&provider, c->GetNetworkProvider());
  provider.OnConnectionStatusChanged(tq7Api::ITQ7CommonUiNetworkProvider::eMobile, tq7Api::INetworkListener::eNoProxy,
                                     nullptr, 0);
  face->OnOnlineDataTotals(99, 1000);
  face->OnTrafficTotals(99, 500);
  EXPECT_EQ(1500, provider.GetMobileTrafficKiB()) << "both totals feed the one count; the sent values do not";
  EXPECT_TRUE(notices.empty());
  const uint64 blocks = tq7CommonUi::CTQ7CommonUiNetworkProvider::TrafficBlocksReported();
  // Brings the count from 1500 to 22480, which completes one block: the user gets one notice and
  // the count starts at 0 again.
  face->OnOnlineDataTotals(99, 20980);
  EXPECT_EQ(blocks + 1, tq7CommonUi::CTQ7CommonUiNetworkProvider::TrafficBlocksReported());
  EXPECT_EQ(1u, notices.size());
  EXPECT_EQ(0, provider.GetMobileTrafficKiB());
  c->SetNetworkProvider(nullptr);
  face->OnTrafficTotals(99, 90000);
  EXPECT_EQ(1u, notices.size()) << "without a provider nothing is counted";
  // The message recorder is a local, so the listener that was there before is put back.
  c->SetUiListener(before);
  EXPECT_TRUE(face->OnOffboardRequest(0) && face->OnOffboardConfirm());
}

// Setting the map service takes a picture and processes it at once, but only with a helper in
// place; the first call shows that a missing helper is no error. Leaving the application finishes
// the helper, so what it has collected is completed.
TEST_F(MapTapTest, ScreenshotsAreTakenFromTheMapServiceTheyAreGivenAndSavedAtTheEnd) {
  c->SetScreenshotsMapService(&main);  // no helper: nothing
  RecordingScreenshots shots;
  c->SetScreenshotHelper(&shots);
  c->SetScreenshotsMapService(&main);
  EXPECT_EQ(&shots, taps.screenshotClients[&main]);
  EXPECT_EQ((std::vector<std::string>{"take", "process"}), shots.journal);
  c->OnExitApplication();
  EXPECT_EQ("finish", shots.journal.back());
}

// Each return to the foreground looks for a logged-in shop user. Only then are the account
// notifications switched on and an owed token sent again. After the service has accepted the
// token, further returns send nothing.
TEST_F(StartupTest, ALoggedInShopUserSendsThePushTokenAgainInTheForeground) {
  std::vector<std::string> owned;
  c->AdoptOwnedServices(new wayline_test::OwnedServicesRecorder(&owned, c));
  c->SetPushNotificationToken(u"tok");
  ASSERT_EQ(1u, engine.sent.size());
  c->OnEnterForeground();
  EXPECT_EQ(1u, engine.sent.size());
  EXPECT_TRUE(owned.empty()) << "no account notifications without a shop user";
  host.shopLogin = true;
  c->OnEnterForeground();
  EXPECT_EQ(std::vector<std::string>{"account on"}, owned);
  EXPECT_EQ(2u, engine.sent.size()) << "not yet accepted";
  c->NotifyPushComplete(0);
  c->OnEnterForeground();
  EXPECT_EQ(2u, engine.sent.size());
  // The recorder writes to a vector of this test, so it has to be deleted before the vector ends.
  c->ReleaseOwnedServices();
}

// Saving the brightness must work in the background too, raising 50 to 90 as usual, but it must
// not report activity to the engine. The 1 is sent only when the application really comes back.
TEST_F(StartupTest, GuidanceStartedInTheBackgroundKeepsTheBrightnessWithoutWakingTheEngine) {
  c->OnMapServiceCreated(&main);
  c->OnEnterBackground();
  ASSERT_EQ(std::vector<int32>{0}, engine.activity);
  navigation.navigating = true;
  host.brightness[0] = 50, host.brightness[1] = 0;
  int32 level = 0;
  ASSERT_TRUE(c->SaveScreenBrightness(level));
  EXPECT_EQ(90, level);
  EXPECT_EQ(std::vector<int32>{0}, engine.activity) << "still in the background";
  c->OnEnterForeground();
  EXPECT_EQ((std::vector<int32>{0, 1}), engine.activity);
}

// Entering the background tells the engine 0 and saves the position, coming back tells it 1, and
// each of the two decides the backlight again. In the camera view the engine is still told, but
// the position is not saved, neither on entering the background nor on leaving the application.
// The journals grow through the whole test, so each check includes the steps before it.
TEST_F(StartupTest, LeavingAndReturningTellTheEngineKeepThePositionAndDecideTheBacklightAgain) {
  ModePositions positions;
  TNavInstructionsServices s = Neighbours();
  s.position = &positions;
  c->SetServices(s);
  Start();
  std::vector<std::string> owned;
  c->AdoptOwnedServices(new wayline_test::OwnedServicesRecorder(&owned));
  // The host's backlight switches (the stored mode lights the screen only
  // while guiding, so each decision switches it off).
  wayline_test::HostUiListener lights;
  c->SetUiListener(&lights);
  c->SetCommonUiListener(&host);
  CTQ7CommonUiSettings* settings = c->GetSettings();
  const std::string path = CTQ7CommonUiSettings::GetSettingsPath();
  EXPECT_EQ(1, positions.loads) << "the start reads the last known position back";
  EXPECT_EQ(settings, positions.savedInto);
  EXPECT_EQ(std::vector<bool>{false}, lights.backlight) << "the host listener was set";

  c->OnEnterBackground();
  EXPECT_EQ(std::vector<int32>{0}, engine.activity);
  EXPECT_EQ(1, positions.saves);
  EXPECT_EQ(settings, positions.savedInto);
  EXPECT_EQ("false", wayline_test::StoredSetting(path, "FirstRun")) << "the view was kept";
  c->OnEnterForeground();
  EXPECT_EQ((std::vector<int32>{0, 1}), engine.activity);
  EXPECT_EQ((std::vector<bool>{false, false, false}), lights.backlight);

  // The camera view keeps nothing; without a host listener the backlight is left alone.
  services.cameraView = true;
  c->SetCommonUiListener(nullptr);
  c->OnEnterBackground();
  c->OnEnterForeground();
  EXPECT_EQ((std::vector<int32>{0, 1, 0, 1}), engine.activity);
  EXPECT_EQ(1, positions.saves);
  EXPECT_EQ(3u, lights.backlight.size());
  c->OnExitApplication();
  EXPECT_EQ(1, positions.saves);
  EXPECT_EQ((std::vector<std::string>{"background", "background", "cancel notifications"}), owned);
  services.cameraView = false;
  c->OnExitApplication();
  EXPECT_EQ(2, positions.saves) << "leaving the application keeps the position too";
  c->ReleaseOwnedServices();
  c->SetUiListener(nullptr);
}

// Here the index is kept and not the point: the new route shares no point with the old one, yet
// instruction 1 is selected again, now with a distance of 10 x 8 = 80. Without guidance the route
// is not read at all, though the owned services are still refreshed.
TEST_F(StartupTest, RefreshedRouteInstructionsKeepTheSelectedIndex) {
  std::vector<std::string> maps;
  TNavInstructionsServices s = Neighbours();
  c->SetServices(s);
  Start();
  c->AdoptOwnedServices(new wayline_test::OwnedServicesRecorder(&maps));
  auto Route = [](std::vector<double> xs) {
    TBrowsedRoute r;
    r.segments.emplace_back();
    for (double x : xs) {
      TRouteInstructionItem item;
      item.x = x, item.y = -x, item.distance = 10 * x;
      r.segments.back().push_back(item);
    }
    return r;
  };
  c->SetInstructionsRoute(Route({1, 2, 3}), false);
  c->SelectInstruction(1, 0);
  engine.route = Route({7, 8, 9, 10});
  engine.hasRoute = true;

  c->RefreshRouteInstructions();
  EXPECT_EQ(std::vector<std::string>{"refresh"}, maps);
  EXPECT_EQ(0, engine.routeReads) << "no navigation, no route";
  EXPECT_EQ(3, c->GetRouteInstructions().GetCount());

  navigation.navigating = true;
  c->RefreshRouteInstructions();
  CUIElements& list = c->GetRouteInstructions();
  ASSERT_EQ(4, list.GetCount());
  EXPECT_EQ(1, list.GetSelectedIndex()) << "selected again on the new route";
  EXPECT_DOUBLE_EQ(80, list.GetDistance());

  // A route that cannot be read leaves the list as it is.
  engine.hasRoute = false;
  // This attempt is counted as the second read, but its failure must not empty the list the user
  // is looking at.
  c->RefreshRouteInstructions();
  EXPECT_EQ(4, list.GetCount());
  EXPECT_EQ(2, engine.routeReads);
  c->ReleaseOwnedServices();
}

}  // namespace
