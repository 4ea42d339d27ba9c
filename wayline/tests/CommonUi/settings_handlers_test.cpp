// The common UI's settings store acting on the engine: a map service of the
// GL renderer over the written Andorra map attached to the store, each set
// running its change handler on the real view (night colours, 3D view and
// angle, the scale bar, the buildings layer, a saved colour scheme, the car
// model, the sensor feed), the value written to "Settings.ini" at once, and
// the view's camera state kept by a detach and given back by the attach;
// pictures of the view by day and tilted in 3D.
#include <LandmarkSelectionApi.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <CommonUiListener.h>
#include <MapCustomizationApi.h>

#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/Landmarks/JSRLandmark.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiLandmarkStore.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettings.h"
#include "settings_reads.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettingFile.h"
#include "Platform/Periphery/ApiString.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/System.h"
#include "Platform/TQ7Platform.h"
#include "Graphics/gl_picture.h"
#include "gl_frame_host.h"
#include "support/fake_position_source.h"
#include "support/host_ui_listener.h"

namespace {

using tq7ApiImpl::TStringImpl;
using tq7CommonUi::CTQ7CommonUiSettings;

const int kW = 800, kH = 480;

std::string Utf8(const tq7Api::IString& s) { return tq7CommonUi::Utf8Text(s); }

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class SettingsHandlersTest : public jsr_test::GLFrameHost, public settings_test::StoreReads {
 protected:
  SettingsHandlersTest() : GLFrameHost(kW, kH) {}
  void SetUp() override {
    GLFrameHost::SetUp();
    if (HasFatalFailure()) return;
    CStaticData::SetServicesManager(&manager);
    folder = root + "/settings";
    path = folder + "/Settings.ini";
    mkdir(folder.c_str(), 0755);
    const TStringImpl f(folder.c_str());
    CTQ7CommonUiSettings::SetSettingsFolder(&f);
    service = client().CreateMapService(nullptr);
    ASSERT_NE(nullptr, service);
    ASSERT_EQ(0, service->AttachRenderingArea(context.get(), 0));
    ASSERT_EQ(1, service->SetMap(kMapId));
    server->SetCurrentMapService(service);
    ASSERT_EQ(0, service->StartRendering(false, nullptr));
    service->SetCenterEx(andorraLaVella, nullptr, nullptr, 80, vec2i(kW / 2, kH / 2), 0, nullptr);
    DrawFrames(2);
    prefs = service->GetPreferences();
    Start();
  }
  void TearDown() override {
    store.reset();
    // A screen controller a case made ends with the case, as the host ends
    // it with its session: the next case starts without one.
    if (CNavInstructionsRenderer::HasInstance()) CNavInstructionsRenderer::GetInstance()->Release(true);
    CTQ7CommonUiSettings::SetSettingsFolder(nullptr);
    tq7Platform::SetAppVariant(0);
    if (CStaticData::Exists()) CStaticData::SetServicesManager(nullptr);
    GLFrameHost::TearDown();
  }
  CTQ7CommonUiSettings& Start() {
    store.reset(new CTQ7CommonUiSettings);
    reads = store.get();
    EXPECT_TRUE(store->Initialize());
    return *store;
  }
  bool Written(const std::string& line) { return FileText(path).find(line + "\r\n") != std::string::npos; }
  std::string ViewState() {
    const tq7std::vector<uint8>& bytes = service->GetViewState64();
    std::string text;
    for (uint32 i = 0; i < bytes.size() && bytes[i]; ++i) text += char(bytes[i]);
    return text;
  }

  const tq7ApiImpl::TCoordinates andorraLaVella{42.5063, 1.5218, 0};
  std::string folder, path;
  std::unique_ptr<CTQ7CommonUiSettings> store;
  CMapService* service = nullptr;
  tq7Api::IMapServicePreferences* prefs = nullptr;
  // The host's UI listener: the automatic colour switches it hears.
  wayline_test::HostUiListener host;
};

TEST_F(SettingsHandlersTest, WithoutAMapViewTheViewSettingsAreRefused) {
  EXPECT_EQ(nullptr, store->GetMapService());
  EXPECT_FALSE(store->SetInt(49, 1));
  EXPECT_FALSE(store->SetBool(3, true));
  EXPECT_FALSE(store->SetInt(50, 1));
  EXPECT_FALSE(store->LoadViewAngle());
  EXPECT_FALSE(store->SaveViewState());
  EXPECT_FALSE(prefs->GetNightColors());
  EXPECT_FALSE(Written("NIGHTCOLORS=1"));
}

TEST_F(SettingsHandlersTest, NightColoursSwitchTheViewAndAutomaticWaitsForGuidance) {
  // The host's listener, as the application hands it to its controller.
  CNavInstructionsRenderer::GetInstance()->SetUiListener(&host);
  ASSERT_TRUE(store->AttachMapService(service));
  EXPECT_EQ(service, store->GetMapService());
  EXPECT_TRUE(store->SetInt(tq7Api::ITQ7CommonUiSettings::EUCSMapNightColors, 1));
  EXPECT_TRUE(prefs->GetNightColors());
  EXPECT_FALSE(store->IsDayColors());
  EXPECT_TRUE(Written("NIGHTCOLORS=1"));
  EXPECT_EQ(std::vector<bool>{false}, host.automaticColours);
  EXPECT_TRUE(store->SetInt(49, 0));
  EXPECT_FALSE(prefs->GetNightColors());
  EXPECT_TRUE(store->IsDayColors());
  EXPECT_EQ((std::vector<bool>{false, true}), host.automaticColours);
  // Day again: nothing switches.
  EXPECT_TRUE(store->SetInt(49, 0));
  EXPECT_EQ(2u, host.automaticColours.size());
  // Automatic without guidance: accepted, the timer asks again every 5 s.
  EXPECT_FALSE(store->IsNightColorsTimerActive());
  EXPECT_TRUE(store->SetInt(49, 2));
  EXPECT_TRUE(store->IsNightColorsTimerActive());
  EXPECT_TRUE(Written("NIGHTCOLORS=2"));
  EXPECT_FALSE(prefs->GetNightColors());
  Ticks(4, 2000);
  EXPECT_EQ(2u, host.automaticColours.size());
  EXPECT_TRUE(store->SetInt(49, 1));
  EXPECT_FALSE(store->IsNightColorsTimerActive());
  EXPECT_FALSE(store->SetInt(49, 3));
  EXPECT_EQ(1, Int(49));
}

TEST_F(SettingsHandlersTest, TheThreeDViewAndItsAngleTiltTheView) {
  ASSERT_TRUE(store->AttachMapService(service));
  // The angle alone marks the view as 3D, written with it.
  EXPECT_TRUE(store->SetInt(51, 45));
  EXPECT_EQ(45, prefs->GetTiltAngle());
  EXPECT_EQ(1, Int(50));
  EXPECT_TRUE(Written("3DANGLE=45"));
  EXPECT_TRUE(Written("3DVIEW=1"));
  EXPECT_TRUE(store->SetInt(50, 1));
  EXPECT_EQ(1, prefs->GetMapViewPerspective());
  EXPECT_EQ(45, Int(51));
  // 90 degrees is the flat view.
  EXPECT_TRUE(store->SetInt(51, 90));
  EXPECT_EQ(0, Int(50));
  EXPECT_TRUE(Written("3DVIEW=0"));
  EXPECT_TRUE(store->SetInt(50, 0));
  EXPECT_EQ(0, prefs->GetMapViewPerspective());
  // The perspective and angle read back into the cells without a write.
  ASSERT_TRUE(store->SetInt(51, 30));
  ASSERT_TRUE(store->SetInt(50, 1));
  const std::string before = FileText(path);
  EXPECT_TRUE(store->LoadViewAngle());
  EXPECT_EQ(1, Int(50));
  EXPECT_EQ(30, Int(51));
  EXPECT_EQ(before, FileText(path));
  EXPECT_FALSE(store->SetInt(50, 5));
}

// The automatic view follows the device's tilt, which the compass reading
// carries after its heading and accuracy (as the host hands it in): held
// upright the flat view turns 3D. The view is wider than high, so the roll
// decides.
TEST_F(SettingsHandlersTest, TheAutomaticViewFollowsTheDevicesTilt) {
  ASSERT_TRUE(store->AttachMapService(service));
  tq7Api::ICompassService* compass = tq7Api::IServicesManager::ServicesManager(true)->GetCompassService();
  ASSERT_NE(nullptr, compass);
  auto tilt = [compass](double pitch, double roll) {
    tq7Api::TCompassData d;
    d.heading = 10.0;
    d.accuracy = 22.5;
    d.value3 = pitch;
    d.value4 = roll;
    compass->CompassDataUpdated(d);
  };
  ASSERT_TRUE(store->SetInt(51, 30));  // (the angle of the 3D view)
  // No compass data: refused.
  prefs->SetMapViewPerspective(0, false, nullptr);
  tilt(0, 80);
  EXPECT_FALSE(store->SetInt(50, 2));
  EXPECT_EQ(0, prefs->GetMapViewPerspective());
  compass->CompassStatusChanged(0);
  struct Step {
    double pitch, roll;
    int perspective;
  } steps[] = {{10, 70, 1},     // upright
               {80, 40, 0},     // between: as it was
               {80, 10, 0},     // flat (the pitch does not count)
               {0, -80, 1},     // upright the other way round
               {120, 85, 0}};   // no pitch reading: as it was
  for (const Step& s : steps) {
    SCOPED_TRACE(testing::Message() << "pitch " << s.pitch << " roll " << s.roll);
    prefs->SetMapViewPerspective(0, false, nullptr);
    ASSERT_EQ(0, prefs->GetMapViewPerspective());
    tilt(s.pitch, s.roll);
    EXPECT_TRUE(store->SetInt(50, 2));
    EXPECT_EQ(s.perspective, prefs->GetMapViewPerspective());
  }
  EXPECT_TRUE(Written("3DVIEW=2"));
  compass->CompassStatusChanged(1);
}

TEST_F(SettingsHandlersTest, OnTheSmallScreenVariantTheAngleStaysAtForty) {
  tq7Platform::SetAppVariant(16);
  ASSERT_TRUE(store->AttachMapService(service));
  ASSERT_TRUE(store->SetInt(51, 45));
  // The view made flat at once (the setting's switch animates).
  prefs->SetMapViewPerspective(0, false, nullptr);
  ASSERT_EQ(0, prefs->GetMapViewPerspective());
  EXPECT_TRUE(store->SetInt(50, 1));
  EXPECT_EQ(1, prefs->GetMapViewPerspective());
  EXPECT_EQ(40, prefs->GetTiltAngle());
  EXPECT_EQ(40, Int(51));
  EXPECT_TRUE(Written("3DANGLE=40"));
  EXPECT_EQ(1, log().Count("~~~3D angle too big [45]. Set in to 40"));
}

TEST_F(SettingsHandlersTest, TheScaleBarAndTheBuildingsLayerFollowTheirSettings) {
  ASSERT_TRUE(store->AttachMapService(service));
  tq7Api::IMapLayers* layers = prefs->GetMapLayers();
  ASSERT_NE(nullptr, layers);
  for (bool on : {true, false, true}) {
    EXPECT_TRUE(store->SetBool(3, on));
    EXPECT_EQ(on, prefs->IsScreenElementVisible(1));
    EXPECT_EQ(on, Bool(3));
    EXPECT_TRUE(store->SetBool(25, on));
    EXPECT_EQ(on ? layers->GetDefaultZoomLimit(3, 12) : -1, layers->GetZoomLimit(3, 12)) << on;
    EXPECT_EQ(on ? layers->GetDefaultZoomingZoomLimit(3, 12) : -1, layers->GetZoomingZoomLimit(3, 12)) << on;
    EXPECT_EQ(on ? layers->GetDefaultMovingZoomLimit(3, 12) : -1, layers->GetMovingZoomLimit(3, 12)) << on;
    EXPECT_TRUE(Written(std::string("SHOWBUILDINGS=") + (on ? "true" : "false")));
  }
  // The view answers the scale bar's state even when it was switched elsewhere.
  prefs->SetScreenElementVisible(1, false);
  EXPECT_FALSE(Bool(3));
}

// The share of a frame's pixels in the map's land colour.
double LandShare(const std::vector<uint8_t>& p) {
  size_t n = 0;
  for (size_t i = 0; i + 3 < p.size(); i += 4)
    n += std::abs(int(p[i]) - 240) <= 8 && std::abs(int(p[i + 1]) - 255) <= 8 && std::abs(int(p[i + 2]) - 226) <= 8;
  return double(n) / double(p.size() / 4);
}

// The map style is the view's satellite mode: 1 the imagery (the scene's
// mode with its two low bits exchanged; with no imagery stored the land is
// not drawn, the roads are), 0 the map's own drawing; refused without a
// view; a read answers the view's style. An attach gives the view the
// stored style and the view options a new view starts with.
TEST_F(SettingsHandlersTest, TheMapStyleSwitchesTheViewsImageryAndTheAttachGivesItBack) {
  EXPECT_FALSE(store->SetInt(58, 1));
  EXPECT_FALSE(Written("MAPSTYLE=1"));
  ASSERT_TRUE(store->AttachMapService(service));
  DrawFrames(3);
  ASSERT_GT(LandShare(gl->readPixels()), 0.5) << "the town's land";
  EXPECT_TRUE(store->SetInt(58, 1));
  EXPECT_EQ(2u, scene().GetSatelliteMode());
  EXPECT_EQ(1, prefs->GetSatelliteMode());
  EXPECT_EQ(1, Int(58));
  EXPECT_TRUE(Written("MAPSTYLE=1"));
  DrawFrames(3);
  testing_graphics::DumpFramebuffer(*gl, "settings_map_style.png");
  EXPECT_LT(LandShare(gl->readPixels()), 0.01) << "the land gives way to the imagery layer";
  // Switched elsewhere, a read answers the view's style.
  ASSERT_EQ(0, prefs->SetSatelliteMode(0));
  EXPECT_EQ(0, Int(58));
  DrawFrames(3);
  EXPECT_GT(LandShare(gl->readPixels()), 0.5) << "the map's own drawing again";

  // The next attach gives the stored style back, with the cursor option
  // off and the view flag on.
  EXPECT_TRUE(store->AttachMapService(nullptr));
  prefs->SetUserOption3(true);
  prefs->SetUserOption4(false);
  ASSERT_TRUE(store->AttachMapService(service));
  EXPECT_EQ(2u, scene().GetSatelliteMode());
  EXPECT_FALSE(prefs->GetUserOption3());
  EXPECT_TRUE(prefs->GetUserOption4());
  EXPECT_TRUE(store->SetInt(58, 0));
  EXPECT_EQ(0u, scene().GetSatelliteMode());
  EXPECT_TRUE(Written("MAPSTYLE=0"));
}

// Where maps are saved follows "SaveMapsOnExternalStorage" (card first or
// phone first; refused without a map view); the buildings' transparency is
// the view's transparency range around the value, read back as the range's
// start + 10.
TEST_F(SettingsHandlersTest, TheSavePolicyAndTheBuildingsTransparencyFollowTheirSettings) {
  EXPECT_FALSE(store->SetBool(35, false));
  EXPECT_EQ(tq7Api::IServicesManager::ECardFirst, manager.GetDataSavePolicy());
  EXPECT_FALSE(store->SetInt(52, 40));
  ASSERT_TRUE(store->AttachMapService(service));
  for (bool card : {false, false, true, true}) {
    EXPECT_TRUE(store->SetBool(35, card));
    EXPECT_EQ(card ? tq7Api::IServicesManager::ECardFirst : tq7Api::IServicesManager::EPhoneFirst,
              manager.GetDataSavePolicy())
        << card;
    EXPECT_TRUE(Written(std::string("SAVEMAPSONEXTERNALSTORAGE=") + (card ? "true" : "false")));
  }
  auto* customization =
      static_cast<tq7Api::IMapCustomization*>(service->QueryInterface(tq7Api::kMapCustomizationInterfaceId));
  ASSERT_NE(nullptr, customization);
  struct Case {
    int32 value;
    bool accepted;
    uint32 from, to;
    int32 read;
  } cases[] = {{40, true, 30, 50, 40}, {5, true, 0, 15, 10}, {95, true, 85, 100, 95}, {-1, false, 85, 100, 95}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.value);
    EXPECT_EQ(k.accepted, store->SetInt(52, k.value));
    uint32 from = 999, to = 999;
    customization->GetMapFadeTransparency(from, to);
    EXPECT_EQ(k.from, from);
    EXPECT_EQ(k.to, to);
    int32 read = -1;
    EXPECT_TRUE(store->GetInt(52, read));
    EXPECT_EQ(k.read, read);
  }
  EXPECT_TRUE(Written("BUILDINGSTRANSPARENCY=95"));
}

// The height is set and read in the units of the unit system and kept in
// metres, clamped to the view's range.
TEST_F(SettingsHandlersTest, TheCameraHeightReadsBackInTheUnitsItWasSetIn) {
  ASSERT_TRUE(store->AttachMapService(service));
  struct Case {
    int units;
    double shown, metres, readBack;
  } cases[] = {{0, 2.5, 2.5, 2.5},          {2, 6.5616, 2.0, 6.5616},  {1, 3.2808, 3.0, 3.2808},
               {2, 1.0, 0.5, 1.6404},       {2, 20.0, 4.0, 13.1232},   {0, 9.0, 4.0, 4.0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "units " << c.units << " shown " << c.shown);
    ASSERT_TRUE(store->SetInt(48, c.units));
    ASSERT_TRUE(store->SetDouble(72, c.shown));
    EXPECT_NEAR(c.metres, store->GetRawDouble(TStringImpl("CameraHeight"), -1.0), 1e-3);
    EXPECT_NEAR(c.readBack, Double(72), 1e-3);
  }
  // Switching the units shows the kept height in the new ones.
  ASSERT_TRUE(store->SetInt(48, 0));
  ASSERT_TRUE(store->SetDouble(72, 2.0));
  ASSERT_TRUE(store->SetInt(48, 2));
  EXPECT_NEAR(6.5616, Double(72), 1e-3);
}

// The camera height and the two field-of-view angles read what the view's
// camera has, also after another hand changed it; a set angle keeps the
// other angle the camera has.
TEST_F(SettingsHandlersTest, TheCameraHeightAndAnglesReadTheViewsCamera) {
  ASSERT_TRUE(store->AttachMapService(service));
  ASSERT_TRUE(store->SetInt(48, 0));
  ASSERT_TRUE(store->SetDouble(72, 1.5));
  service->SetCameraHeight(3.0f);
  struct Case {
    int units;
    double shown;
  } cases[] = {{0, 3.0}, {1, 3.0 * 1.0936}, {2, 3.0 * 3.2808}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.units);
    ASSERT_TRUE(store->SetInt(48, c.units));
    EXPECT_NEAR(c.shown, Double(72), 1e-4);
  }
  EXPECT_NEAR(1.5, store->GetRawDouble(TStringImpl("CameraHeight"), -1.0), 1e-6) << "the stored metres stay";
  ASSERT_TRUE(store->SetInt(48, 0));

  ASSERT_TRUE(store->SetBool(33, false));
  ASSERT_TRUE(store->SetDouble(74, 30.0));
  service->SetFieldOfView(60.f, 45.f);
  EXPECT_NEAR(60.0, Double(73), 1e-4);
  EXPECT_NEAR(45.0, Double(74), 1e-4);
  ASSERT_TRUE(store->SetDouble(73, 70.0));
  float h = 0, v = 0;
  ASSERT_TRUE(service->GetFieldOfViewAngles(h, v));
  EXPECT_FLOAT_EQ(70.f, h);
  EXPECT_FLOAT_EQ(45.f, v) << "the camera's own vertical angle, not the stored one";
}

// What the view's camera has is what the automatic angles read, also
// after another hand (a second view, the debug interface) changed it.
TEST_F(SettingsHandlersTest, TheAutomaticAnglesReadTheViewsCamera) {
  ASSERT_TRUE(store->AttachMapService(service));
  bool automatic = false;
  ASSERT_TRUE(store->GetBool(33, automatic));
  EXPECT_TRUE(automatic);
  service->SetAutomaticFieldOfView(false);
  ASSERT_TRUE(store->GetBool(33, automatic));
  EXPECT_FALSE(automatic);
}

TEST_F(SettingsHandlersTest, AColourSchemeIsLoadedByNameAndAMissingOneFallsBackToTheBuiltIn) {
  ASSERT_TRUE(store->AttachMapService(service));
  tq7PWString base;
  tq7PSystem::GetAppResBasePath(base, tq7PSystem::ertRootA, false);
  std::string dir = tq7PAString(base).GetString();
  if (!dir.empty() && dir.back() != '/') dir += '/';
  dir += "Data/ColorSchemes/";
  ASSERT_EQ(0, system(("mkdir -p '" + dir + "'").c_str()));
  ASSERT_EQ(0, prefs->GetColorScheme()->Save(TStringImpl((dir + "Dusk.lgd").c_str()), true));
  TStringImpl name;
  EXPECT_TRUE(store->SetString(81, TStringImpl("Dusk")));
  EXPECT_EQ(dir + "Dusk.lgd", String(81));
  prefs->GetColorSchemeName(name);
  EXPECT_EQ("Dusk", Utf8(name));
  EXPECT_FALSE(service->GetLayerMgr()->Host()->builtInScheme);
  EXPECT_TRUE(Written("COLORSCHEME=" + dir + "Dusk.lgd"));
  EXPECT_EQ(1, log().Count("Set color scheme [Dusk]"));
  // A scheme that is not there: the built-in one, the stored value stays.
  EXPECT_FALSE(store->SetString(81, TStringImpl("Midnight")));
  EXPECT_EQ(dir + "Dusk.lgd", String(81));
  EXPECT_TRUE(service->GetLayerMgr()->Host()->builtInScheme);
  // "Default" and the empty text are the built-in scheme.
  for (const char* text : {"Dusk", "default", ""}) {
    EXPECT_TRUE(store->SetString(81, TStringImpl(text))) << text;
  }
  EXPECT_EQ("Default", String(81));
  EXPECT_TRUE(Written("COLORSCHEME=Default"));
}

TEST_F(SettingsHandlersTest, ADetachKeepsTheCameraStateAndTheNextAttachGivesItBack) {
  ASSERT_TRUE(store->AttachMapService(service));
  // The first run ends with the detach.
  EXPECT_TRUE(Bool(29));
  DrawFrames(1);
  const std::string state = ViewState();
  ASSERT_FALSE(state.empty());
  EXPECT_TRUE(store->AttachMapService(nullptr));
  EXPECT_EQ(nullptr, store->GetMapService());
  EXPECT_FALSE(Bool(29));
  EXPECT_EQ(state, String(86));
  EXPECT_TRUE(Written("STARTUPCAMERASTATE=" + state));
  EXPECT_TRUE(Written("FIRSTRUN=false"));
  // The view moves away; a restart of the store and the attach bring it back.
  const tq7ApiImpl::TCoordinates encamp{42.5343, 1.5805, 0};
  service->SetCenterEx(encamp, nullptr, nullptr, 60, vec2i(kW / 2, kH / 2), 0, nullptr);
  DrawFrames(1);
  ASSERT_NE(state, ViewState());
  Start();
  EXPECT_EQ(state, String(86));
  ASSERT_TRUE(store->AttachMapService(service));
  DrawFrames(1);
  EXPECT_EQ(state, ViewState());
  EXPECT_EQ(kMapId, service->GetMapId());
  // The attach writes every view setting once, the volume at 10.
  EXPECT_EQ(10, Int(46));
  EXPECT_TRUE(Written("VOLUME=10"));
  // Attaching the same view again changes nothing.
  EXPECT_TRUE(store->AttachMapService(service));
  // SaveViewState keeps the state without detaching.
  EXPECT_TRUE(store->SaveViewState());
  EXPECT_EQ(service, store->GetMapService());
}

TEST_F(SettingsHandlersTest, LocationAccessSwitchesThePositionFeed) {
  CSensorSys& sensors = engine->GetSensorSys();
  wayline_test::FakePositionSource source;
  sensors.SetPositionSource(&source);
  ASSERT_TRUE(source.running);
  EXPECT_TRUE(store->SetBool(41, false));
  EXPECT_FALSE(source.running);
  // Off, the frame reads no location from the source.
  wayline_test::GpsFix fix;
  fix.latitude = 42.5;
  fix.longitude = 1.5;
  fix.timeValid = true;
  fix.fixTime = fix.deviceTime = int64(1554642000) * 1000000;
  source.Deliver(fix);
  sensors.SensorDataUpdate();
  EXPECT_EQ(TQ7::TAdvancedLocation().latitude, sensors.GetLocation().latitude);
  EXPECT_TRUE(Written("LOCATIONACCESS=false"));
  EXPECT_EQ(1, log().Count("tq7CommonUiSettings::AllowedLocationAccess(): value = 0"));
  EXPECT_TRUE(store->SetBool(41, true));
  EXPECT_TRUE(source.running);
  sensors.SensorDataUpdate();
  EXPECT_EQ(42.5, sensors.GetLocation().latitude) << "on again, the frame reads the source";
  EXPECT_TRUE(Written("LOCATIONACCESS=true"));
  sensors.SetPositionSource(nullptr);
}

}  // namespace

namespace {

// Settings 63 and 64 choose the sort order of the controller's favourites
// and alerts: 2 by distance, name and time; 1 newest first; anything else
// by name, description and distance.
TEST_F(SettingsHandlersTest, TheFavouritesAndAlertsSortOrdersFollowTheirSettings) {
  EXPECT_FALSE(store->SetInt(63, 1)) << "needs the map service";
  ASSERT_TRUE(store->AttachMapService(service));
  EXPECT_TRUE(store->SetInt(64, 1)) << "accepted without a controller";
  CNavInstructionsRenderer* c = CNavInstructionsRenderer::GetInstance();
  ASSERT_TRUE(c->InitializeStores());
  struct Place {
    const char16_t* name;
    double lat, lon;
    int64 time;
  };
  for (int32 which : {CNavInstructionsRenderer::kStoreFavourites, CNavInstructionsRenderer::kStoreAlerts})
    for (const Place& p : {Place{u"Bravo", 42.5665, 1.5990, 2000}, Place{u"Alpha", 42.5345, 1.5803, 1000}}) {
      CJSRLandmark l;
      l.SetName(TStringImpl(p.name));
      l.SetPosition(p.lat, p.lon);
      l.SetTimeValue(p.time);
      ASSERT_EQ(0, c->GetStore(which).AddLandmark(l, -1));
    }
  const auto names = [&](int32 which) {
    std::vector<std::string> out;
    tq7CommonUi::CTQ7CommonUiLandmarkStore& s = c->GetStore(which);
    for (int32 i = 0; i < s.GetLandmarkCount(); ++i) {
      const tq7Api::IString& n = s.GetLandmarkNameAt(i);
      out.push_back(tq7PAString(n.GetBuffer(), n.GetLength()).GetString());
    }
    return out;
  };
  const struct {
    int32 id, value, k1, k2, k3;
    bool ascending;
    std::vector<std::string> order;
  } cases[] = {
      {63, 1, 4, 0, 0, false, {"Bravo", "Alpha"}}, {63, 0, 1, 2, 3, true, {"Alpha", "Bravo"}},
      {63, 2, 3, 1, 4, true, {"Alpha", "Bravo"}},  {63, 9, 1, 2, 3, true, {"Alpha", "Bravo"}},
      {64, 1, 4, 0, 0, false, {"Bravo", "Alpha"}}, {64, 2, 3, 1, 4, true, {"Alpha", "Bravo"}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(std::to_string(k.id) + " = " + std::to_string(k.value));
    ASSERT_TRUE(store->SetInt(k.id, k.value));
    const int32 which =
        k.id == 63 ? CNavInstructionsRenderer::kStoreFavourites : CNavInstructionsRenderer::kStoreAlerts;
    int32 k1 = 0, k2 = 0, k3 = 0;
    bool ascending = false;
    c->GetStore(which).GetSortOrder(k1, k2, k3, ascending);
    EXPECT_EQ(k.k1, k1);
    EXPECT_EQ(k.k2, k2);
    EXPECT_EQ(k.k3, k3);
    EXPECT_EQ(k.ascending, ascending);
    EXPECT_EQ(k.order, names(which));
  }
  c->Release(true);
}

// The favourites shown on the map follow their switch (the map's landmark
// stores selection); the safety cameras' switch, without such stores on
// the device, is accepted and selects nothing.
TEST_F(SettingsHandlersTest, TheFavouritesOnTheMapFollowTheirSwitch) {
  CNavInstructionsRenderer* c = CNavInstructionsRenderer::GetInstance();
  ASSERT_TRUE(c->InitializeStores());
  ASSERT_TRUE(store->AttachMapService(service));
  tq7Api::ILandmarkStoresSelection* selection = prefs->GetLandmarkStoresSelection();
  ASSERT_NE(nullptr, selection);
  const int32 favourites = c->GetFavourites().GetStoreId();
  ASSERT_GE(favourites, 0);
  EXPECT_NE(0, selection->IsStoreSelected(favourites)) << "shown by default (the attach applied it)";
  const int32 before = selection->GetStoreCount();
  EXPECT_TRUE(store->SetBool(24, false));
  EXPECT_EQ(0, selection->IsStoreSelected(favourites));
  EXPECT_EQ(before - 1, selection->GetStoreCount());
  EXPECT_TRUE(Written("SHOWFAVORITES=false"));
  EXPECT_TRUE(store->SetBool(24, true));
  EXPECT_NE(0, selection->IsStoreSelected(favourites));
  EXPECT_EQ(before, selection->GetStoreCount());
  EXPECT_TRUE(store->SetBool(22, false));
  EXPECT_EQ(before, selection->GetStoreCount());
  EXPECT_TRUE(Written("SHOWSAFETYCAMERAS=false"));
  c->Release(true);
}

}  // namespace

namespace {

// The share of pixels of two frames of one size that differ.
double Differing(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  size_t n = 0;
  for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
    n += a[i] != b[i] || a[i + 1] != b[i + 1] || a[i + 2] != b[i + 2];
  return double(n) / double(a.size() / 4);
}

// Andorra la Vella as the settings leave the view: day colours, then a 3D
// view at 45 degrees with the buildings (the town seen from the side: the
// streets converge towards the top, the scale bar longer).
TEST_F(SettingsHandlersTest, PicturesOfTheViewAsTheSettingsLeaveIt) {
  ASSERT_TRUE(store->AttachMapService(service));
  ASSERT_TRUE(store->SetInt(49, 0));
  DrawFrames(3);
  const std::vector<uint8_t> day = gl->readPixels();
  testing_graphics::DumpFramebuffer(*gl, "settings_day.png");
  EXPECT_FALSE(prefs->GetNightColors());

  ASSERT_TRUE(store->SetBool(25, true));
  ASSERT_TRUE(store->SetInt(51, 45));
  ASSERT_TRUE(store->SetInt(50, 1));
  Ticks(40, 50);
  DrawFrames(3);
  const std::vector<uint8_t> tilted = gl->readPixels();
  testing_graphics::DumpFramebuffer(*gl, "settings_3d45.png");
  EXPECT_EQ(1, prefs->GetMapViewPerspective());
  EXPECT_EQ(45, prefs->GetTiltAngle());
  EXPECT_GT(Differing(day, tilted), 0.05) << "the tilted view draws the town anew";
  EXPECT_TRUE(Written("3DVIEW=1"));
  EXPECT_TRUE(Written("3DANGLE=45"));
  // The file as the handlers left it, beside the pictures.
  std::ofstream(testing_graphics::DumpDir() + "Settings.ini", std::ios::binary) << FileText(path);
}

// The mean of a frame's red, green and blue.
double Brightness(const std::vector<uint8_t>& p) {
  double sum = 0;
  for (size_t i = 0; i + 3 < p.size(); i += 4) sum += p[i] + p[i + 1] + p[i + 2];
  return sum / (3.0 * double(p.size() / 4));
}

// The share of pixels whose every channel is the other frame's inverted,
// within a few steps.
double Inverted(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  size_t n = 0;
  for (size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4) {
    bool all = true;
    for (size_t c = 0; c < 3; ++c) all = all && std::abs(int(a[i + c]) + int(b[i + c]) - 255) <= 6;
    n += all;
  }
  return double(n) / double(a.size() / 4);
}

// Night colours and a saved colour scheme set through the settings reach
// the drawn map after the attach has put the built-in scheme back: the
// night picture is darker all over, the scheme with every colour inverted
// draws the town in the inverse of its day colours.
TEST_F(SettingsHandlersTest, NightColoursAndASavedSchemeRedrawTheMap) {
  ASSERT_TRUE(store->AttachMapService(service));
  ASSERT_TRUE(store->SetInt(49, 0));
  // (The built-in scheme loaded once more, as it is at the end: its load
  // builds the tiles again with the layers it shows.)
  ASSERT_TRUE(store->SetString(81, TStringImpl("Default")));
  DrawFrames(50);
  const std::vector<uint8_t> day = gl->readPixels();

  ASSERT_TRUE(store->SetInt(49, 1));
  DrawFrames(3);
  const std::vector<uint8_t> night = gl->readPixels();
  testing_graphics::DumpFramebuffer(*gl, "settings_night.png");
  EXPECT_TRUE(prefs->GetNightColors());
  EXPECT_GT(Differing(day, night), 0.9) << "night colours repaint the whole map";
  EXPECT_LT(Brightness(night), Brightness(day) - 30) << Brightness(day) << " " << Brightness(night);
  ASSERT_TRUE(store->SetInt(49, 0));
  DrawFrames(3);
  EXPECT_LT(Differing(day, gl->readPixels()), 0.01) << "day colours come back";

  // A scheme with every day colour inverted, saved and then loaded by name.
  tq7Api::IColorScheme* scheme = prefs->GetColorScheme();
  ASSERT_NE(nullptr, scheme);
  int32 inverted = 0;
  for (int32 g = 0; g < scheme->GetGroupsCount(); ++g)
    for (int32 i = 0; i < scheme->GetGroupItemsCount(g); ++i) {
      tq7Api::scheme::IItem* item = scheme->GetGroupItem(g, i);
      for (uint32 k = 0; item && k < item->GetPropertiesCount(); ++k) {
        tq7Api::scheme::IValue& v = item->GetProperty(k)->GetCurrentValue();
        uint32 c = 0;
        if (v.GetUnsigned(c) == 0 && v.SetUnsigned((c & 0xFF000000u) | (~c & 0x00FFFFFFu)) == 0) ++inverted;
      }
    }
  ASSERT_GT(inverted, 20);
  scheme->ApplyChanges();
  tq7PWString base;
  tq7PSystem::GetAppResBasePath(base, tq7PSystem::ertRootA, false);
  std::string dir = tq7PAString(base).GetString();
  if (!dir.empty() && dir.back() != '/') dir += '/';
  dir += "Data/ColorSchemes/";
  ASSERT_EQ(0, system(("mkdir -p '" + dir + "'").c_str()));
  ASSERT_EQ(0, scheme->Save(TStringImpl((dir + "Inverted.lgd").c_str()), true));
  ASSERT_TRUE(store->SetString(81, TStringImpl("Default")));
  DrawFrames(50);
  EXPECT_LT(Differing(day, gl->readPixels()), 0.01) << "the built-in scheme again";

  ASSERT_TRUE(store->SetString(81, TStringImpl("Inverted")));
  // Half way through the scheme's fade the colours are between the two.
  DrawFrames(20);
  const std::vector<uint8_t> half = gl->readPixels();
  EXPECT_GT(Differing(day, half), 0.5);
  EXPECT_LT(Inverted(day, half), 0.2);
  DrawFrames(40);
  const std::vector<uint8_t> negative = gl->readPixels();
  testing_graphics::DumpFramebuffer(*gl, "settings_inverted_scheme.png");
  EXPECT_GT(Inverted(day, negative), 0.6) << "the land, the roads and the waters in their inverse";
  EXPECT_TRUE(Written("COLORSCHEME=" + dir + "Inverted.lgd"));
}

}  // namespace
