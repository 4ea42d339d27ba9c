// The map screen's services on the engine started with the product's GL
// renderer over the written Andorra map. The screen controller's position
// listener: the controller makes it and starts it over the common UI's
// settings store; the first valid fix centres the real map service once on
// Andorra la Vella (at zoom level 88, the fix under the position point),
// every fix reaches the navigation control and the UI listener, the valid
// ones the position service, and a change of validity asks for one layout
// update. The immediate map screenshot: Andorra la Vella rendered through
// the map service into a file of the asked size, the view as before
// afterwards, the old file kept when the view's tiles were incomplete. The
// queued map screenshot: asked of the common UI's utility, worked off by the
// controller's screenshots helper on its timer once the host hands the
// controller its map service, and taken up again after a restart from the
// request file.
#include <gtest/gtest.h>
#include <png.h>
#include <sys/stat.h>

#include <cstdio>
#include <fstream>

#include <cmath>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include <CommonUiListener.h>

#include "Engine/ApiImpl/PositionValues.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/Managers/Engine.h"
#include "Engine/Navigation/NavigationSys.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiPositionListener.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiPositionService.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettings.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Engine/TQ7CommonUi/TQ7MapScreenshotsHelper.h"
#include "Platform/Startup/StaticData.h"
#include "Platform/Periphery/ApiString.h"
#include "Graphics/gl_picture.h"
#include "gl_frame_host.h"
#include "support/fake_position_source.h"
#include "support/generated_icons.h"
#include "support/frame_listener.h"
#include "support/nav_instructions_doubles.h"
#include "support/host_ui_listener.h"
#include "support/thumbnail_recorder.h"

namespace {

using tq7ApiImpl::TStringImpl;

const int kW = 480, kH = 800;

// The host's listener behind the notifications object: the fixes it hears.
tq7ApiImpl::TPositionImpl Fix(double latitude, double longitude, double accuracy, bool valid = true) {
  tq7ApiImpl::TPositionImpl p;
  p.SetValid(valid);
  p.SetPositionState(valid ? 3 : 0);
  p.Coordinates().GetCoordinates().Set(latitude, longitude, 1050);
  p.Coordinates().SetHorizontalAccuracy(accuracy);
  return p;
}

class PositionListenerTest : public jsr_test::GLFrameHost {
 protected:
  PositionListenerTest() : GLFrameHost(kW, kH) {}
  void SetUp() override {
    GLFrameHost::SetUp();
    if (HasFatalFailure()) return;
    // The host's services manager is the one the common UI reaches.
    CStaticData::SetServicesManager(&manager);
    const std::string folder = root + "/settings";
    mkdir(folder.c_str(), 0755);
    const TStringImpl f(folder.c_str());
    tq7CommonUi::CTQ7CommonUiSettings::SetSettingsFolder(&f);
    store.reset(new tq7CommonUi::CTQ7CommonUiSettings);
    ASSERT_TRUE(store->Initialize());
    service = client().CreateMapService(nullptr);
    ASSERT_NE(nullptr, service);
    ASSERT_EQ(0, service->AttachRenderingArea(context.get(), 0));
    ASSERT_EQ(1, service->SetMap(kMapId));
    server->SetCurrentMapService(service);
    ASSERT_EQ(0, service->StartRendering(false, nullptr));
    // The map starts over Encamp, high up.
    service->SetCenterEx(encamp, nullptr, nullptr, 40, vec2i(kW / 2, kH / 2), 0, nullptr);
    DrawFrames(2);
    controller = CNavInstructionsRenderer::GetInstance();
    TNavInstructionsServices s;
    s.navigation = &navigation;
    s.position = &positions;
    layout.active = true;
    s.navLayout = &layout;
    controller->SetServices(s);
    listener = controller->GetPositionListener();
    ASSERT_NE(nullptr, listener);
    listener->SetMapService(service);
  }
  void TearDown() override {
    incomplete.reset();
    if (controller) controller->Release(true);
    controller = nullptr;
    store.reset();
    tq7CommonUi::CTQ7CommonUiSettings::SetSettingsFolder(nullptr);
    if (CStaticData::Exists()) CStaticData::SetServicesManager(nullptr);
    GLFrameHost::TearDown();
  }
  // Where a place lies on the screen.
  vec2i ScreenOf(const tq7Api::ICoordinates& c) {
    vec2i p(-1, -1);
    EXPECT_EQ(0, service->WorldToScreen(p, c));
    return p;
  }
  // From now on every drawn frame reports tiles still to be read, as with
  // map data that does not come.
  void LeaveTilesIncomplete() {
    CMapService* s = service;
    incomplete.reset(new wayline_test::FrameListener(*service, [s] { s->tilesInViewStatus = 1; }));
  }
  vec2i CursorPoint() {
    vec2i p(-1, -1);
    service->GetCursorScreenPosition(p);
    return p;
  }

  const tq7ApiImpl::TCoordinates encamp{42.5343, 1.5805, 2500};
  std::unique_ptr<tq7CommonUi::CTQ7CommonUiSettings> store;
  CMapService* service = nullptr;
  std::unique_ptr<wayline_test::FrameListener> incomplete;
  CNavInstructionsRenderer* controller = nullptr;
  CTQ7CommonUiPositionListener* listener = nullptr;
  tq7Api::CTQ7CommonUiNavigation navigation;
  tq7CommonUi::CTQ7CommonUiPositionService positions{nullptr, "", nullptr};
  // The navigation layout's activity, which the controller reports.
  wayline_test::IdleNavLayout layout;
  wayline_test::HostUiListener heard;
};

// The capability: the first valid fix brings the map to Andorra la Vella,
// the next one leaves the view where it is.
TEST_F(PositionListenerTest, TheFirstValidFixCentresTheMapOnce) {
  struct Case {
    double accuracy;
    int areaLogs;  // centred on an area of the accuracy, or on the position
  };
  ASSERT_TRUE(controller->StartPositionListener(store.get(), &heard));
  ASSERT_TRUE(listener->WillCentreOnFirstFix()) << "FirstRun is on in a new store";
  for (const Case& c : {Case{20.0, 1}, Case{-1.0, 0}}) {
    SCOPED_TRACE(c.accuracy);
    // Each case from Encamp, near enough for the town to be apart from the
    // cursor in the middle, with a listener just made by the controller's start.
    service->SetCenterEx(encamp, nullptr, nullptr, 70, vec2i(kW / 2, kH / 2), 0, nullptr);
    DrawFrames(2);
    heard.positionValid.clear();
    std::unique_ptr<CTQ7CommonUiPositionListener> made;
    if (c.accuracy < 0) {
      made.reset(new CTQ7CommonUiPositionListener(controller));
      made->SetMapService(service);
      made->SetForwardListener(&heard);
      ASSERT_TRUE(made->Initialize(store.get()));
    }
    CTQ7CommonUiPositionListener* l = made ? made.get() : listener;
    const size_t from = log().lines.size();
    // Before any fix the map shows Encamp, far from the town.
    const tq7ApiImpl::TPositionImpl first = Fix(42.5063, 1.5218, c.accuracy);
    const vec2i cursor = CursorPoint();
    const vec2i before = ScreenOf(first.GetQualifiedCoordinates().GetCoordinates());
    EXPECT_GT(std::abs(before.x - cursor.x) + std::abs(before.y - cursor.y), 20);

    l->PositionInfoUpdated(first, 0);
    DrawFrames(2);
    EXPECT_FALSE(l->WillCentreOnFirstFix());
    EXPECT_EQ(88, service->GetZoomLevel());
    const vec2i at = ScreenOf(first.GetQualifiedCoordinates().GetCoordinates());
    EXPECT_NEAR(cursor.x, at.x, 2);
    EXPECT_NEAR(cursor.y, at.y, 2);
    EXPECT_EQ(c.areaLogs, log().CountSince(from, "PositionInfoUpdated CENTER ON AREA"));
    EXPECT_EQ(1, log().CountSince(from, "PositionInfoUpdated pos.isValid = 1"));

    // A later fix up the valley: the view stays.
    l->PositionInfoUpdated(Fix(42.5100, 1.5300, c.accuracy), 0);
    DrawFrames(2);
    const vec2i still = ScreenOf(first.GetQualifiedCoordinates().GetCoordinates());
    EXPECT_NEAR(at.x, still.x, 1);
    EXPECT_NEAR(at.y, still.y, 1);
    EXPECT_EQ(2u, heard.positionValid.size());
  }
}

TEST_F(PositionListenerTest, FirstRunOffOrAnInvalidOrNonZeroStatusFixDoesNotCentre) {
  ASSERT_TRUE(store->SetBool(CTQ7CommonUiPositionListener::kFirstRun, false));
  ASSERT_TRUE(controller->StartPositionListener(store.get(), &heard));
  EXPECT_FALSE(listener->WillCentreOnFirstFix());
  const tq7ApiImpl::TPositionImpl fix = Fix(42.5063, 1.5218, 20.0);
  const vec2i before = ScreenOf(fix.GetQualifiedCoordinates().GetCoordinates());
  listener->PositionInfoUpdated(fix, 0);
  DrawFrames(2);
  const vec2i after = ScreenOf(fix.GetQualifiedCoordinates().GetCoordinates());
  EXPECT_NEAR(before.x, after.x, 1);
  EXPECT_NEAR(before.y, after.y, 1);

  // With FirstRun on, neither an invalid fix nor a source status other than
  // 0 centres; the first valid fix of status 0 does.
  ASSERT_TRUE(store->SetBool(CTQ7CommonUiPositionListener::kFirstRun, true));
  CTQ7CommonUiPositionListener fresh(controller);
  fresh.SetMapService(service);
  ASSERT_TRUE(fresh.Initialize(store.get()));
  fresh.PositionInfoUpdated(Fix(42.5063, 1.5218, 20.0, false), 0);
  fresh.PositionInfoUpdated(fix, 1);
  EXPECT_TRUE(fresh.WillCentreOnFirstFix());
  fresh.PositionInfoUpdated(fix, 0);
  EXPECT_FALSE(fresh.WillCentreOnFirstFix());
  // A later Initialize does not bring the centring back.
  ASSERT_TRUE(fresh.Initialize(store.get()));
  EXPECT_FALSE(fresh.WillCentreOnFirstFix());
}

TEST_F(PositionListenerTest, EveryFixIsPassedOnAndTheValidOnesReachThePositionService) {
  ASSERT_TRUE(controller->StartPositionListener(store.get(), &heard));
  EXPECT_EQ(listener, positions.GetPositionListener()) << "registered with the position service";
  listener->PositionInfoUpdated(Fix(42.5063, 1.5218, 20.0), 0);
  EXPECT_NEAR(42.5063, positions.LastKnown().GetQualifiedCoordinates().GetCoordinates().GetLatitude(), 1e-9);
  // An invalid fix: heard by the host, not kept as the last known position.
  listener->PositionInfoUpdated(Fix(42.6, 1.6, 20.0, false), 2);
  EXPECT_NEAR(42.5063, positions.LastKnown().GetQualifiedCoordinates().GetCoordinates().GetLatitude(), 1e-9);
  EXPECT_EQ((std::vector<bool>{true, false}), heard.positionValid);
  EXPECT_EQ((std::vector<int32_t>{0, 2}), heard.positionStatuses);
  // The navigation control was handed the fix state of each (no fix in the
  // navigation system here) and the fix's position state.
  EXPECT_EQ(2, navigation.fixUpdates);
  EXPECT_FALSE(navigation.lastFixState);
  EXPECT_EQ(0, navigation.lastPositionState);

  // Without a map service the fixes are not even passed on.
  listener->SetMapService(nullptr);
  listener->PositionInfoUpdated(Fix(42.5063, 1.5218, 20.0), 0);
  EXPECT_EQ(2u, heard.positionValid.size());
  EXPECT_EQ(2, navigation.fixUpdates);
  // The controller gives the listener up with the position service.
  controller->Release(true);
  controller = nullptr;
  EXPECT_EQ(nullptr, positions.GetPositionListener());
}

TEST_F(PositionListenerTest, OneLayoutUpdatePerChangeOfValidityWhileTheLayoutIsActive) {
  ASSERT_TRUE(controller->StartPositionListener(store.get(), &heard));
  struct Case {
    bool layoutActive;
    std::vector<bool> fixes;
    int updates;
  };
  const Case cases[] = {
      {true, {true, true, false, false, true, false}, 4},
      // Inactive: nothing is remembered, so every fix asks again.
      {false, {true, true, false}, 3},
  };
  for (const Case& c : cases) {
    layout.active = c.layoutActive;
    controller->positionLayoutUpdates = 0;
    ASSERT_TRUE(listener->Initialize(store.get()));  // validity unknown again
    for (bool v : c.fixes) listener->PositionInfoUpdated(Fix(42.5063, 1.5218, 20.0, v), 0);
    EXPECT_EQ(c.updates, controller->positionLayoutUpdates) << c.layoutActive;
  }
}

TEST_F(PositionListenerTest, InitializeWithoutSettingsOrOwnerWarns) {
  const size_t from = log().lines.size();
  EXPECT_FALSE(controller->StartPositionListener(nullptr, &heard));
  CTQ7CommonUiPositionListener orphan(nullptr);
  EXPECT_FALSE(orphan.Initialize(store.get()));
  EXPECT_EQ(2, log().CountSince(from, "CTQ7CommonUiPositionListener::Initialize() - WARNING!"));
  // A listener without an owner ignores fixes.
  orphan.SetMapService(service);
  orphan.SetForwardListener(&heard);
  orphan.PositionInfoUpdated(Fix(42.5063, 1.5218, 20.0), 0);
  EXPECT_TRUE(heard.positionValid.empty());
}

// The pixels of a PNG file (RGBA rows from the top); false when unreadable.
bool ReadPng(const std::string& path, int& w, int& h, std::vector<uint8_t>& rgba) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  image.format = PNG_FORMAT_RGBA;
  w = int(image.width);
  h = int(image.height);
  rgba.assign(PNG_IMAGE_SIZE(image), 0);
  return png_image_finish_read(&image, nullptr, rgba.data(), 0, nullptr) != 0;
}

bool Exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

using Screenshots = CTQ7MapScreenshotsHelper;

TEST_F(PositionListenerTest, AnImmediateScreenshotRendersAndorraLaVellaAndKeepsTheView) {
  const tq7ApiImpl::TCoordinates vella(42.5063, 1.5218, 0);
  {
    // Without every one of the position icons: nothing is rendered.
    wayline_test::GeneratedIcons three({6019, 6020, 6021});
    ASSERT_TRUE(three.ok);
    const std::string path = root + "/screenshot_without_icons.png";
    EXPECT_EQ(-21, Screenshots::SaveMapAsImage(service, vella, path.c_str(), 320, 240, false, nullptr));
    EXPECT_EQ(1, log().Count("~~~Could not save screenshot. Invalid gps icons"));
    EXPECT_FALSE(Exists(path) || Exists(path + "_temp"));
  }
  wayline_test::GeneratedIcons icons({6019, 6020, 6021, 6022});
  ASSERT_TRUE(icons.ok);
  // The map shows the town a little off the picture's centre, its tiles
  // loaded by the engine's frames, turned by 30 degrees.
  service->SetCenter(vella, Screenshots::kScreenshotZoom, vec2i(kW / 2 + 20, kH / 2 + 20), 0, nullptr);
  DrawFrames(3);
  scene().UpdateMapLayersShown();
  ASSERT_EQ(0, service->SetRotationAt(vec2i(kW / 2, kH / 2), 30, 0));
  DrawFrames(3);
  const vec2i vellaBefore = ScreenOf(vella);
  const int32 rotationBefore = service->GetRotation();
  const int32 levelBefore = service->GetZoomLevel();
  ASSERT_TRUE(service->Preferences().IsPositionCursorVisible());
  struct Case {
    const char* name;
    bool showPosition;
  };
  for (const Case& c : {Case{"screenshot_andorra_la_vella.png", false},
                        Case{"screenshot_andorra_la_vella_position.png", true}}) {
    SCOPED_TRACE(c.name);
    const std::string path = root + "/" + c.name;
    std::remove(path.c_str());
    int32 tiles = -1;
    ASSERT_EQ(0, Screenshots::SaveMapAsImage(service, vella, path.c_str(), 320, 240, c.showPosition, &tiles));
    EXPECT_EQ(Screenshots::kTilesComplete, tiles);
    EXPECT_FALSE(Exists(path + "_temp")) << "moved onto the path";
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(ReadPng(path, w, h, rgba));
    EXPECT_EQ(320, w);
    EXPECT_EQ(240, h);
    // The map itself, not only its labels: the town's crossing in the
    // middle in the street colour, streets across the picture, land around.
    auto at = [&](int x, int y) {
      const uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
      return uint32(p[0]) << 16 | uint32(p[1]) << 8 | p[2];
    };
    auto street = [](uint32 c) { return (c >> 16) > 180 && ((c >> 8) & 0xFF) > 90 && ((c >> 8) & 0xFF) < 160 && (c & 0xFF) < 60; };
    auto land = [](uint32 c) { return (c >> 16) > 225 && ((c >> 8) & 0xFF) > 240 && (c & 0xFF) > 200; };
    EXPECT_TRUE(street(at(w / 2, h / 2))) << std::hex << at(w / 2, h / 2);
    int streets = 0, lands = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) streets += street(at(x, y)), lands += land(at(x, y));
    EXPECT_GT(streets, w * h / 20);
    EXPECT_GT(lands, w * h / 2);
    // (Kept for a person to look at.)
    if (!c.showPosition) {
      std::ifstream in(path, std::ios::binary);
      std::ofstream out(testing_graphics::DumpDir() + c.name, std::ios::binary);
      out << in.rdbuf();
    }
    // The view, its level and the cursor as before.
    DrawFrames(1);
    const vec2i vellaAfter = ScreenOf(vella);
    EXPECT_NEAR(vellaBefore.x, vellaAfter.x, 2);
    EXPECT_NEAR(vellaBefore.y, vellaAfter.y, 2);
    EXPECT_EQ(levelBefore, service->GetZoomLevel());
    EXPECT_EQ(rotationBefore, service->GetRotation());
    EXPECT_TRUE(service->Preferences().IsPositionCursorVisible());
  }
}

TEST_F(PositionListenerTest, AScreenshotOfIncompleteTilesKeepsTheOldFile) {
  const tq7ApiImpl::TCoordinates vella(42.5063, 1.5218, 0);
  wayline_test::GeneratedIcons icons({6019, 6020, 6021, 6022});
  ASSERT_TRUE(icons.ok);
  const std::string path = root + "/screenshot_kept.png";
  { std::ofstream(path) << "old"; }
  std::remove((path + "_temp").c_str());
  // Every engine frame leaves the view's tiles not all loaded.
  LeaveTilesIncomplete();
  int32 tiles = -1;
  EXPECT_EQ(0, Screenshots::SaveMapAsImage(service, vella, path.c_str(), 200, 200, true, &tiles));
  EXPECT_EQ(1, tiles);
  std::ifstream old(path);
  std::string text;
  old >> text;
  EXPECT_EQ("old", text);
  EXPECT_TRUE(Exists(path + "_temp")) << "only the temporary picture written";
  EXPECT_EQ(1, log().Count("tilesInViewStatus != ETivComplete --> do not save screenshot"));
  std::remove((path + "_temp").c_str());
  std::remove(path.c_str());

  // Without a map service with a view, or without the controller: -21.
  EXPECT_EQ(-21, Screenshots::SaveMapAsImage(nullptr, vella, path.c_str(), 200, 200, true, nullptr));
  controller->Release(true);
  controller = nullptr;
  EXPECT_EQ(-21, Screenshots::SaveMapAsImage(service, vella, path.c_str(), 200, 200, true, nullptr));
  EXPECT_FALSE(Exists(path));
}

// With a current position the picture shows the position marker (the
// vehicle arrow, at 54 x 54 in one of the four position icons) where the
// position lies in the pictured view; without showPosition the marker is
// left out, and the marker the live map draws is as before afterwards.
TEST_F(PositionListenerTest, AScreenshotWithThePositionShowsTheMarkerAtThePositionsPoint) {
  const tq7ApiImpl::TCoordinates vella(42.5063, 1.5218, 0);
  // The position north-east of the pictured centre.
  const tq7ApiImpl::TCoordinates here(42.5070, 1.5230, 0);
  wayline_test::GeneratedIcons icons({6019, 6020, 6021, 6022});
  ASSERT_TRUE(icons.ok);
  // The receiver's fix reaches the engine through its position source.
  wayline_test::FakePositionSource receiver;
  wayline_test::GpsFix fix;
  fix.latitude = here.GetLatitude();
  fix.longitude = here.GetLongitude();
  fix.altitude = 1050.0f;
  fix.fixTime = fix.deviceTime = int64(std::time(nullptr)) * 1000000;
  fix.timeValid = true;
  fix.satellites = 8;
  fix.hasPositionStatus = fix.hasAccuracy = fix.validFix = true;
  fix.accuracy = 8.0f;
  receiver.Deliver(fix);
  CStaticData::GetEngine()->GetSensorSys().SetPositionSource(&receiver);
  CNavigationArrow* marker = scene().GetNavigationSys().GetArrow();
  for (int i = 0; i < 20 && marker->GetMapPosition().x == CNavigationArrow::kNone; ++i) DrawFrames(1);
  ASSERT_NE(CNavigationArrow::kNone, marker->GetMapPosition().x) << "the engine took the fix";
  const int32 defaultSide = marker->GetOffset().x;
  ASSERT_NE(Screenshots::kMarkerExtent, defaultSide);

  // Where the position lies in the picture: the picture is the middle of the
  // screen with the view centred there on the place at the screenshot zoom.
  const int w = 320, h = 240;
  const vec2i origin((kW - w) / 2, (kH - h) / 2);
  service->SetCenter(vella, Screenshots::kScreenshotZoom, vec2i(kW / 2, kH / 2), 0, nullptr);
  DrawFrames(3);
  // The marker stands where the engine shows the vehicle: with guidance on
  // the installed map, the fix matched onto its street, a few metres off.
  const vec2i shown = marker->GetMapPosition();
  const tq7ApiImpl::TCoordinates drawn(shown.y / 100000.0, shown.x / 100000.0, 0);
  EXPECT_LT(std::abs(drawn.GetLatitude() - here.GetLatitude()) + std::abs(drawn.GetLongitude() - here.GetLongitude()),
            0.001)
      << "the marker near the fix";
  const vec2i onScreen = ScreenOf(drawn);
  const vec2i point(onScreen.x - origin.x, onScreen.y - origin.y);
  ASSERT_TRUE(point.x > 20 && point.x < w - 20 && point.y > 20 && point.y < h - 20) << point.x << " " << point.y;
  ASSERT_GT(std::abs(point.x - w / 2) + std::abs(point.y - h / 2), 40) << "away from the centre";

  // A pixel of one of the four position icons (each icon is one colour).
  auto markerColour = [](uint32 c) {
    for (uint32 id = 6019; id <= 6022; ++id) {
      const uint32 want = (id & 0xFF) << 16 | ((id >> 8) & 0xFF) << 8 | ((id >> 16) & 0xFF);
      int d = 0;
      for (int k = 0; k < 3; ++k) d += std::abs(int((c >> (8 * k)) & 0xFF) - int((want >> (8 * k)) & 0xFF));
      if (d <= 12) return true;
    }
    return false;
  };
  struct Case {
    const char* name;
    bool showPosition;
  };
  for (const Case& c : {Case{"screenshot_position_marker.png", true}, Case{"screenshot_without_position.png", false}}) {
    SCOPED_TRACE(c.name);
    const std::string path = root + "/" + c.name;
    std::remove(path.c_str());
    int32 tiles = -1;
    ASSERT_EQ(0, Screenshots::SaveMapAsImage(service, vella, path.c_str(), w, h, c.showPosition, &tiles));
    EXPECT_EQ(Screenshots::kTilesComplete, tiles);
    int pw = 0, ph = 0;
    std::vector<uint8_t> rgba;
    ASSERT_TRUE(ReadPng(path, pw, ph, rgba));
    ASSERT_EQ(w, pw);
    ASSERT_EQ(h, ph);
    auto at = [&](int x, int y) {
      const uint8_t* p = &rgba[(size_t(y) * pw + x) * 4];
      return uint32(p[0]) << 16 | uint32(p[1]) << 8 | p[2];
    };
    // Marker pixels in the 9 x 9 square at the position's point, and in the
    // whole picture.
    int atPoint = 0, all = 0;
    for (int y = point.y - 4; y <= point.y + 4; ++y)
      for (int x = point.x - 4; x <= point.x + 4; ++x) atPoint += markerColour(at(x, y));
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) all += markerColour(at(x, y));
    if (c.showPosition) {
      EXPECT_EQ(81, atPoint) << std::hex << at(point.x, point.y);
      // About the 54 x 54 sprite (its icon fills the sprite's quad), and
      // nothing of it far from the point.
      EXPECT_GT(all, 30 * 30);
      EXPECT_LT(all, 60 * 60);
      EXPECT_FALSE(markerColour(at(w / 2, h / 2))) << "the picture's centre is the place, not the position";
    } else {
      EXPECT_EQ(0, all);
    }
    std::ifstream in(path, std::ios::binary);
    std::ofstream out(testing_graphics::DumpDir() + c.name, std::ios::binary);
    out << in.rdbuf();
    // The live marker as before: shown, at its own size.
    EXPECT_TRUE(marker->IsArrowEnabled());
    EXPECT_EQ(defaultSide, marker->GetOffset().x);
    EXPECT_EQ(nullptr, marker->GetGpsTexture(0));
  }
  CStaticData::GetEngine()->GetSensorSys().SetPositionSource(nullptr);
}

// The pixel checks of a picture of Andorra la Vella: the town's crossing in
// the middle in the street colour, streets across the picture, land around.
void ExpectAndorraLaVella(const std::string& path, int width, int height) {
  int w = 0, h = 0;
  std::vector<uint8_t> rgba;
  ASSERT_TRUE(ReadPng(path, w, h, rgba)) << path;
  EXPECT_EQ(width, w);
  EXPECT_EQ(height, h);
  auto at = [&](int x, int y) {
    const uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
    return uint32(p[0]) << 16 | uint32(p[1]) << 8 | p[2];
  };
  auto street = [](uint32 c) { return (c >> 16) > 180 && ((c >> 8) & 0xFF) > 90 && ((c >> 8) & 0xFF) < 160 && (c & 0xFF) < 60; };
  auto land = [](uint32 c) { return (c >> 16) > 225 && ((c >> 8) & 0xFF) > 240 && (c & 0xFF) > 200; };
  int streets = 0, lands = 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) streets += street(at(x, y)), lands += land(at(x, y));
  EXPECT_GT(streets, w * h / 20) << path;
  EXPECT_GT(lands, w * h / 3) << path;
}

using Thumbnails = wayline_test::ThumbnailRecorder;

TEST_F(PositionListenerTest, QueuedScreenshotsAreRenderedByTheControllersHelperAndSurviveARestart) {
  wayline_test::GeneratedIcons icons({6019, 6020, 6021, 6022});
  ASSERT_TRUE(icons.ok);
  tq7Api::ITQ7CommonUiUtil* util = tq7Api::ITQ7CommonUiUtil::Instance();
  ASSERT_NE(nullptr, util);
  const tq7ApiImpl::TCoordinates vella(42.5063, 1.5218, 0);
  const std::string kept = root + "/screenshot_queued_restart.png";
  const std::string told = root + "/screenshot_queued_listener.png";
  const TStringImpl keptPath(kept.c_str()), toldPath(told.c_str());
  Thumbnails listener;
  {
    // Without a helper, or with a zero size: refused.
    EXPECT_EQ(-21, util->SaveMapAsImage(vella, keptPath, 320, 240, false, nullptr));
    CTQ7MapScreenshotsHelper helper;
    controller->SetScreenshotHelper(&helper);
    EXPECT_EQ(-15, util->SaveMapAsImage(vella, keptPath, 0, 240, false, nullptr));
    EXPECT_EQ(-15, util->SaveMapAsImage(vella, keptPath, 320, 240, false, nullptr)) << "no map service yet";
    controller->SetScreenshotsMapService(service);
    EXPECT_TRUE(helper.IsReady());
    // Queued, then the application ends before the helper's timer came.
    helper.Finish();
    ASSERT_EQ(0, util->SaveMapAsImage(vella, keptPath, 320, 240, false, nullptr));
    EXPECT_FALSE(helper.GetTimer().IsActive()) << "not running any more";
    controller->SetScreenshotHelper(nullptr);
  }
  EXPECT_FALSE(Exists(kept));
  EXPECT_EQ(2, log().Count("Save map as image res=-15"));

  // The map shows the town.
  service->SetCenter(vella, CTQ7MapScreenshotsHelper::kScreenshotZoom, vec2i(kW / 2 - 30, kH / 2 + 40), 0, nullptr);
  DrawFrames(3);
  // The restart: a new helper takes the map service and the stored request,
  // renders it on its timer 2 s later and forgets it.
  CTQ7MapScreenshotsHelper restarted;
  controller->SetScreenshotHelper(&restarted);
  controller->SetScreenshotsMapService(service);
  ASSERT_EQ(1u, restarted.GetRequests().size());
  EXPECT_EQ(kept, restarted.GetRequests()[0].path);
  EXPECT_EQ(2000u, restarted.GetTimer().GetInterval());
  // A request with a listener, asked while the stored one waits: worked
  // off after it, 1 ms after its turn, and not written to the file.
  ASSERT_EQ(0, util->SaveMapAsImage(vella, toldPath, 200, 150, true, &listener));
  ASSERT_EQ(2u, restarted.GetRequests().size());
  ASSERT_TRUE(TickUntil([&] { return restarted.GetRequests().empty(); }, 10000));
  EXPECT_EQ(std::vector<int>{0}, listener.results);
  EXPECT_EQ(std::vector<std::string>{told}, listener.paths);
  ExpectAndorraLaVella(kept, 320, 240);
  ExpectAndorraLaVella(told, 200, 150);
  EXPECT_FALSE(Exists(kept + "_temp") || Exists(told + "_temp"));
  {
    std::ifstream in(kept, std::ios::binary);
    std::ofstream out(testing_graphics::DumpDir() + "screenshot_queued_restart.png", std::ios::binary);
    out << in.rdbuf();
  }
  // Nothing waits in the file any more: a third start takes nothing in.
  CTQ7MapScreenshotsHelper third;
  ASSERT_EQ(0, third.LoadRequests());
  EXPECT_TRUE(third.GetRequests().empty());
  controller->SetScreenshotHelper(nullptr);
}

TEST_F(PositionListenerTest, AQueuedScreenshotWhoseTilesStayIncompleteIsTriedAgainThenReportedFailed) {
  wayline_test::GeneratedIcons icons({6019, 6020, 6021, 6022});
  ASSERT_TRUE(icons.ok);
  CTQ7MapScreenshotsHelper helper;
  controller->SetScreenshotHelper(&helper);
  controller->SetScreenshotsMapService(service);
  ASSERT_TRUE(TickUntil([&] { return !helper.GetTimer().IsActive(); }, 5000));
  const std::string path = root + "/screenshot_incomplete.png";
  Thumbnails listener;
  ASSERT_EQ(0, helper.AddRequest(42.5063, 1.5218, path.c_str(), 120, 90, false, &listener));
  // Each engine frame leaves the view's tiles incomplete.
  LeaveTilesIncomplete();
  for (int attempt = 1; attempt <= CTQ7MapScreenshotsHelper::kMaxAttempts; ++attempt) {
    ASSERT_NE(1, helper.ProcessNextRequest());
    if (attempt < CTQ7MapScreenshotsHelper::kMaxAttempts) {
      EXPECT_EQ(1u, helper.GetRequests().size()) << attempt;
      EXPECT_EQ(2000u, helper.GetTimer().GetInterval()) << attempt;
      EXPECT_TRUE(listener.results.empty()) << attempt;
    }
  }
  EXPECT_TRUE(helper.GetRequests().empty());
  EXPECT_EQ(std::vector<int>{-15}, listener.results) << "no picture written: not a success";
  EXPECT_FALSE(Exists(path));
  std::remove((path + "_temp").c_str());
  controller->SetScreenshotHelper(nullptr);
}

TEST_F(PositionListenerTest, AScreenshotOfAPlaceTheViewHasNotLoadedDrawsItsTiles) {
  wayline_test::GeneratedIcons icons({6019, 6020, 6021, 6022});
  ASSERT_TRUE(icons.ok);
  const tq7ApiImpl::TCoordinates vella(42.5063, 1.5218, 0);
  // Moved from Encamp high up to the town, no frame drawn yet: the tiles of
  // Encamp say nothing of the town's.
  const std::vector<uint8> encampView(service->GetViewState64().begin(), service->GetViewState64().end());
  service->SetCenter(vella, Screenshots::kScreenshotZoom, vec2i(kW / 2, kH / 2), 0, nullptr);
  EXPECT_NE(Screenshots::kTilesComplete, service->GetTilesInViewStatus(false));
  ASSERT_EQ(0, service->SetViewState(encampView.data(), uint32(encampView.size())));
  EXPECT_NE(Screenshots::kTilesComplete, service->GetTilesInViewStatus(false));
  // The screenshot's own frames, right after each other, read and draw the
  // town's tiles: the picture shows it and is reported complete.
  const std::string path = root + "/screenshot_after_jump.png";
  { std::ofstream(path) << "old"; }
  int32 tiles = -1;
  ASSERT_EQ(0, Screenshots::SaveMapAsImage(service, vella, path.c_str(), 320, 240, false, &tiles));
  EXPECT_EQ(Screenshots::kTilesComplete, tiles);
  ExpectAndorraLaVella(path, 320, 240);
  std::ifstream in(path, std::ios::binary);
  std::ofstream out(testing_graphics::DumpDir() + "screenshot_after_jump.png", std::ios::binary);
  out << in.rdbuf();
}

}  // namespace
