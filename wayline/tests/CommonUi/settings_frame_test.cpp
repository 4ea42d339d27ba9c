// The common UI's settings store in the product started as the host starts
// it: the controller's own store, attached to the main map service the
// augmented-reality controller makes on the host's headless map screen.
// Automatic day and night colours follow the sun at the vehicle's position
// during guidance along a route calculated on the Andorra map (with the
// alarm manager's day override keeping the day colours after dark); an
// attach after the first run places the view's focus where the controller
// lays out the position and gives the view its stored map style. The
// alternative chosen among the calculated ones is the one the map screen
// displays and guidance follows, and the route a second map copies. The
// controller's map operations act on the started map: conversions, centring,
// north-up, a tap on a drawn favourite.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <CommonUiListener.h>
#include <MapCustomizationApi.h>

#include "Engine/Gps/AdvancedLocation.h"
#include "Engine/Graphics/EngineRendererGL.h"
#include "Engine/Graphics/NavInstructions/Scene/NavInstructionsBubbleHost.h"
#include "Engine/Gps/GpsSys.h"
#include "Engine/Navigation/GPSLogGenerator.h"
#include "Engine/TQ7CommonUi/BrowsedRouteItem.h"
#include "Engine/TQ7CommonUi/CUIQuenzelListener.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiSettingFile.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiPositionService.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiUtil.h"
#include "Engine/TQ7CommonUi/TQ7MapController.h"
#include "Engine/UI/NavInstructionsDisplayStyle.h"
#include "Engine/ApiImpl/Values/Coordinates.h"
#include "Extras/shop_fixtures.h"
#include "Platform/TQ7Time.h"
#include "common_ui_frame_host.h"
#include "support/display_style_writer.h"
#include "support/fake_position_source.h"
#include "support/navigation_questions_recorder.h"
#include "support/ui_views.h"
#include "support/clock_calls.h"
#include "support/host_ui_listener.h"

namespace {

using tq7Api::CTQ7CommonUiNavigation;
using tq7ApiImpl::TStringImpl;
using tq7CommonUi::CTQ7CommonUiSettings;

// The clock of time stamps at a fixed UTC time of a winter day (Andorra is
// one hour ahead): 12:00 is day there, 23:00 night.
int64 g_fixedNow = 0;
int64 FixedNow() { return g_fixedNow; }
void SetUtcHour(uint32 hour) {
  tq7PTime t;
  t.FromFields(2026, 1, 15, hour, 0, 0, 0);
  g_fixedNow = t.GetValue();
  wayline_test::SetNowFunction(&FixedNow);
}

class SettingsFrameTest : public wayline_test::CommonUiFrameHost {
 protected:
  void SetUp() override {
    CommonUiFrameHost::SetUp();
    if (HasFatalFailure()) return;
    controller = CNavInstructionsRenderer::GetInstance();
    ms = dynamic_cast<CMapService*>(main);
    ASSERT_NE(nullptr, ms);
    settings = controller->GetSettings();
    ASSERT_NE(nullptr, settings);
    ASSERT_EQ(main, settings->GetMapService()) << "the start attached its main view to the store";
    controller->SetUiListener(&host);
    prefs = main->GetPreferences();
  }
  void TearDown() override {
    wayline_test::SetNowFunction(nullptr);
    if (control) {
      control->SetQuestions(nullptr);
      control->ResetQuietly();
    }
    if (Engine()) Engine()->GetSensorSys().SetPositionSource(nullptr);
    if (places) Manager()->Release(places);
    places = nullptr;
    if (controller) controller->SetUiListener(nullptr);
    CommonUiFrameHost::TearDown();
  }
  // The frame after ticks host ticks of 50 ms.
  std::vector<uint8_t> FrameAfter(int ticks) {
    Frames(ticks);
    return pixels;
  }
  static double Brightness(const std::vector<uint8_t>& p) {
    double sum = 0;
    for (size_t i = 0; i + 3 < p.size(); i += 4) sum += p[i] + p[i + 1] + p[i + 2];
    return sum / (3.0 * double(p.size() / 4));
  }
  // The routes from Andorra la Vella to Canillo calculated by the navigation
  // control, offered on the map.
  bool CalculateRoutes() {
    control = dynamic_cast<CTQ7CommonUiNavigation*>(controller->GetNavigation());
    if (!control) return false;
    control->SetQuestions(&questions);
    settings->SetInt(54, 0);
    settings->SetBool(28, true);
    if (Manager()->Produce(places) != 0 || !places) return false;
    const struct {
      const char* name;
      double lat, lon;
    } stops[] = {{"Andorra la Vella", 42.5063, 1.5218}, {"Canillo", 42.5343, 1.5805}};
    for (const auto& s : stops) {
      tq7Api::ILandmark* l = places->AddNew();
      if (!l) return false;
      l->SetName(TStringImpl(s.name));
      l->GetQualifiedCoordinates().GetCoordinates().Set(s.lat, s.lon, 0);
    }
    if (control->SetRouteWaypoints(places, true) != 1) return false;
    control->StartRouting(false, true);
    return TickFor([&] { return !control->IsRouting(false) && control->GetRouteCount() > 0; });
  }
  bool Navigate() {
    control->StartNavigation();
    return TickFor([&] { return control->GetNavigationService()->IsNavigationActive(); });
  }
  // Guidance along the first of them.
  bool StartGuidance() {
    if (!CalculateRoutes()) return false;
    control->SelectRoute(0);
    return Navigate();
  }
  // The vehicle at Andorra la Vella, as a receiver reports it.
  void PositionInAndorraLaVella() {
    wayline_test::GpsFix fix;
    fix.latitude = 42.5063;
    fix.longitude = 1.5218;
    fix.altitude = 1050.0f;
    fix.validFix = true;
    fix.timeValid = true;
    fix.satellites = 8;
    fix.hasAccuracy = true;
    fix.accuracy = 5.0f;
    source.Deliver(fix);
    source.Deliver(fix);
    Engine()->GetSensorSys().SetPositionSource(&source);
  }

  CNavInstructionsRenderer* controller = nullptr;
  CMapService* ms = nullptr;
  CTQ7CommonUiSettings* settings = nullptr;
  tq7Api::IMapServicePreferences* prefs = nullptr;
  CTQ7CommonUiNavigation* control = nullptr;
  wayline_test::NavigationQuestionsRecorder questions;
  wayline_test::FakePositionSource source;
  tq7Api::IList<tq7Api::ILandmark>* places = nullptr;
  // The host's UI listener: the automatic colour switches it hears.
  wayline_test::HostUiListener host;
};

// The junctions the map screen browses step by step, and those of a route.
std::vector<std::pair<double, double>> Junctions(const CUIElements& shown) {
  std::vector<std::pair<double, double>> out;
  TRouteInstructionItem item;
  for (int32 i = 0; i < shown.GetCount(); ++i)
    if (shown.GetAt(item, i) == 0) out.push_back({item.x, item.y});
  return out;
}
std::vector<std::pair<double, double>> Junctions(const tq7ApiImpl::CRouteImpl& route) {
  std::vector<std::pair<double, double>> out;
  TBrowsedRoute read;
  if (tq7CommonUi::ReadBrowsedRoute(route, read))
    for (const TRouteInstructionItem& item : read.segments[0]) out.push_back({item.x, item.y});
  return out;
}

// The map screen with the display styles of its pages.
class StyledScreenFrameTest : public SettingsFrameTest {
 protected:
  void BeforeStart() override {
    const std::string style = wayline_test::StyleElement("EMICompass", 250, 60, 48, 48, 0, kW, kH);
    for (const std::string& base : {phone, card})
      for (const char* name : {"MapStyle.xml", "StatusStyle.xml", "StatusStyle_AR.xml", "NavigationStyle.xml",
                               "NavigationStyle_AR.xml", "NavigationStyle_StepByStep.xml", "RouteInfoStyle.xml"})
        wayline_test::WriteFileText(base + "Data/Res/" + name, style);
  }
};

// The alternative chosen among the offered ones is the one the map screen
// displays (its index, its instructions) and the one guidance follows.
TEST_F(StyledScreenFrameTest, TheChosenAlternativeIsTheDisplayedAndGuidedOne) {
  ASSERT_TRUE(CalculateRoutes());
  ASSERT_GE(control->GetRouteCount(), 2) << "the valley drive offers alternatives";
  CNavInstructionsRenderer* c = controller;
  const auto first = Junctions(*control->GetRoutes()->GetRoute(0));
  const auto second = Junctions(*control->GetRoutes()->GetRoute(1));
  ASSERT_FALSE(first.empty());
  ASSERT_NE(first, second) << "two alternatives with their own turns";
  EXPECT_TRUE(c->IsInRouteChoiceMode());
  EXPECT_EQ(0, c->GetRouteDisplayIndex());
  EXPECT_EQ(first, Junctions(c->GetRouteInstructions()));

  control->SelectRoute(1);
  EXPECT_FALSE(c->IsInRouteChoiceMode());
  EXPECT_EQ(1, c->GetRouteDisplayIndex());
  EXPECT_EQ(second, Junctions(c->GetRouteInstructions()));
  // The screen's buttons step from the alternative on display.
  c->SelectPreviousRoute();
  EXPECT_EQ(0, control->GetCurrentRouteIndex());
  EXPECT_EQ(first, Junctions(c->GetRouteInstructions()));
  c->SelectNextRoute();
  EXPECT_EQ(1, control->GetCurrentRouteIndex());
  EXPECT_EQ(second, Junctions(c->GetRouteInstructions()));
  // Once chosen, a tap on the other route chooses it on the route
  // information page only.
  TTappedRoute tapped;
  tapped.id = control->GetRouteId(0);
  EXPECT_FALSE(control->IsRouteInfoView());
  EXPECT_FALSE(c->SelectTappedRoute({tapped}));
  EXPECT_EQ(1, control->GetCurrentRouteIndex());
  c->SetDisplayStyleKind(eDSKRouteInfo, main);
  EXPECT_TRUE(control->IsRouteInfoView());
  EXPECT_TRUE(c->SelectTappedRoute({tapped}));
  EXPECT_EQ(0, c->GetRouteDisplayIndex());
  EXPECT_EQ(first, Junctions(c->GetRouteInstructions()));
  c->SetDisplayStyleKind(eDSKMap, main);
  EXPECT_FALSE(control->IsRouteInfoView());
  control->SelectRoute(1);

  int32 length = 0;
  ASSERT_EQ(1, control->GetRouteTotals(&length, nullptr, nullptr, nullptr));
  ASSERT_TRUE(Navigate());
  int32 guided = 0;
  ASSERT_EQ(1, control->GetRouteTotals(&guided, nullptr, nullptr, nullptr));
  EXPECT_EQ(length, guided);
  EXPECT_EQ(second, Junctions(c->GetRouteInstructions()));
  // The end of guidance leaves nothing on display.
  control->StopCurrent(false);
  EXPECT_EQ(0, c->GetRouteInstructions().GetCount());
}

// The position the screens go by, asked between frames of the main map:
// none before a fix; a receiver's fix; none again while the map is sent to
// it with a zoom (the compass's turn to heading-up), and the fix once the
// map lets go; none in the camera's augmented view seen in perspective.
TEST_F(StyledScreenFrameTest, ThePositionStateFollowsTheFixAndWaitsForTheFlightToIt) {
  CTQ7CommonUiUtil* util = CTQ7CommonUiUtil::Get();
  ASSERT_NE(nullptr, util);
  const tq7Api::ICoordinates* at = nullptr;
  bool available = false, fromFix = false;
  auto state = [&] {
    at = nullptr;
    available = fromFix = false;
    util->GetPositionState(at, available, fromFix);
  };
  Frames(2);
  EXPECT_EQ(nullptr, controller->GetCurrentMapService()) << "between frames";
  state();
  EXPECT_FALSE(available) << "no position yet";

  // A receiver's log standing in Andorra la Vella, taken by the position
  // service at the host's next source switch.
  {
    GPSLogGenerator writer(tq7PWString((DataRoot() + "gpsdemo.nmea").c_str()), 1);
    ASSERT_TRUE(writer.Init());
    tq7PTime t;
    t.FromFields(2019, 4, 7, 13, 0, 0, 0);
    for (int i = 0; i < 120; ++i) {
      TQ7::TAdvancedLocation l;
      l.latitude = 42.5063;
      l.longitude = 1.5218;
      l.altitude = 1050.0f;
      l.fixValid = l.speedValid = l.headingValid = 1;
      l.satellites = 8;
      l.accuracy = 5.0f;
      ASSERT_TRUE(writer.AddGPGGA(t, l));
      ASSERT_TRUE(writer.AddGPRMC(t, l));
      t.SetValue(t.GetValue() + 1000000);
    }
    ASSERT_TRUE(writer.FlushData());
  }
  auto* positions = dynamic_cast<tq7Api::ITQ7CommonUiPositionService*>(controller->GetPositionService());
  ASSERT_NE(nullptr, positions);
  ASSERT_TRUE(positions->InitPositionService(nullptr, 0));
  ASSERT_TRUE(TickFor([&] {
    Engine()->GetSensorSys().SensorDataUpdate();
    state();
    return available && Scene()->GetNavigationSys().HasGpsFix(false);
  }));
  EXPECT_EQ(Scene()->GetNavigationSys().HasGpsFix(false), fromFix);
  ASSERT_NE(nullptr, at);
  EXPECT_NEAR(42.5063, at->GetLatitude(), 1e-3);
  EXPECT_NEAR(1.5218, at->GetLongitude(), 1e-3);

  tq7CommonUi::TQ7MapController* views = tq7CommonUi::TQ7MapController::Get();
  ASSERT_NE(nullptr, views);
  main->ShowCurrentPosition(false, nullptr, -1);
  ASSERT_TRUE(views->IsFollowingPosition());
  views->ToggleViewMode();
  ASSERT_TRUE(views->IsFollowAnimationRunning()) << "the flight to the position";
  state();
  EXPECT_FALSE(available);
  // The map let go of the position (a move of the user's).
  views->StopFollowing();
  ASSERT_FALSE(views->IsFollowAnimationRunning());
  state();
  EXPECT_TRUE(available);

  // The camera's augmented view: seen in perspective it shows no place of
  // the map to go by; flat, the position stays.
  tq7Api::IMapServicePreferences* view = main->GetPreferences();
  ASSERT_NE(nullptr, view);
  view->SetTiltAngle(45);
  view->SetMapViewPerspective(1, false, nullptr);
  ASSERT_EQ(1, view->GetMapViewPerspective());
  state();
  EXPECT_TRUE(available) << "the map in perspective";
  main->SetAugmentedRealityMode(true, false);
  ASSERT_TRUE(main->IsAugmentedRealityMode());
  state();
  EXPECT_FALSE(available) << "the augmented view in perspective";
  view->SetMapViewPerspective(0, false, nullptr);
  ASSERT_EQ(0, view->GetMapViewPerspective());
  state();
  EXPECT_TRUE(available) << "the flat augmented view";
  main->SetAugmentedRealityMode(false, false);
}

// The controller's map operations over the started main map: screen points
// and places convert both ways over the camera, a centring puts the place
// under the asked point, a heading turns the camera and the north-up turn
// (the compass of a map the view-mode controller does not drive) brings it
// back to north.
TEST_F(StyledScreenFrameTest, TheMapOperationsConvertPointsCentreAndTurnTheCameraNorthUp) {
  IMapOperations* ops = controller->GetServices().mapOperations;
  ASSERT_NE(nullptr, ops) << "the start wired the map operations";
  ms->SetCenterEx(tq7ApiImpl::TCoordinates(42.5063, 1.5218, 2500), nullptr, nullptr, -1, vec2i(kW / 2, kH / 2), 0,
                  nullptr);
  Frames(2);
  double latitude = 0, longitude = 0;
  ASSERT_TRUE(ops->ScreenToMap(main, kW / 2, kH / 2, latitude, longitude));
  EXPECT_NEAR(42.5063, latitude, 1e-4);
  EXPECT_NEAR(1.5218, longitude, 1e-4);
  const struct {
    int32 x, y;
  } points[] = {{kW / 2, kH / 2}, {20, 30}, {kW - 10, kH - 40}, {50, kH / 3}, {kW / 3, kH - 5}};
  double previous = 0;
  for (const auto& p : points) {
    ASSERT_TRUE(ops->ScreenToMap(main, p.x, p.y, latitude, longitude)) << p.x << "," << p.y;
    EXPECT_NE(previous, latitude) << "each point its own place";
    previous = latitude;
    int32 x = -1, y = -1;
    ASSERT_TRUE(ops->MapToScreen(main, latitude, longitude, x, y));
    EXPECT_NEAR(p.x, x, 1) << p.x << "," << p.y;
    EXPECT_NEAR(p.y, y, 1) << p.x << "," << p.y;
  }

  const double zoom = ops->GetZoom(main);
  EXPECT_EQ(double(ms->GetZoomLevel()), zoom);
  ops->CentreAt(main, 42.5343, 1.5805, zoom, 100, 120);
  ASSERT_TRUE(ops->ScreenToMap(main, 100, 120, latitude, longitude));
  EXPECT_NEAR(42.5343, latitude, 1e-3) << "Canillo under the asked point";
  EXPECT_NEAR(1.5805, longitude, 1e-3);
  EXPECT_EQ(zoom, ops->GetZoom(main));

  ops->SetHeading(main, 90);
  EXPECT_EQ(90, ms->GetRotation());
  EXPECT_EQ(90.0, ops->GetHeading(main));
  Frames(2);
  ops->NorthUp(main);
  ASSERT_TRUE(TickFor([&] { return ms->GetRotation() == 0; }, 50)) << ms->GetRotation();
  EXPECT_EQ(0.0, ops->GetHeading(main));
}

// The move that brings a tapped place under a screen point: animated while
// the map renders (the map counts as moving and busy until it ends, and
// stops when asked), told to its listener at the end; the place then lies
// under the point.
TEST_F(StyledScreenFrameTest, TheMapAnimatesATappedPlaceUnderAPointAndTellsItsListener) {
  IMapOperations* ops = controller->GetServices().mapOperations;
  ASSERT_NE(nullptr, ops);
  ms->SetCenterEx(tq7ApiImpl::TCoordinates(42.5063, 1.5218, 2500), nullptr, nullptr, -1, vec2i(kW / 2, kH / 2), 0,
                  nullptr);
  Frames(2);
  wayline_test::ProgressRecorder heard;
  std::vector<int32> codes;
  heard.onComplete = [&](int32 code) { codes.push_back(code); };
  const double zoom = ops->GetZoom(main);
  EXPECT_FALSE(ops->IsMoving(main));
  EXPECT_EQ(0, ops->GetMode(main));
  ops->AnimateTo(main, 42.5100, 1.5300, 60, 80, &heard);
  EXPECT_TRUE(ops->IsMoving(main));
  EXPECT_EQ(1, ops->GetMode(main));
  EXPECT_TRUE(ops->IsFreeViewAnimating(main));
  ASSERT_TRUE(TickFor([&] { return !codes.empty(); }, 50));
  EXPECT_EQ(std::vector<int32>{0}, codes);
  EXPECT_FALSE(ops->IsMoving(main));
  double latitude = 0, longitude = 0;
  ASSERT_TRUE(ops->ScreenToMap(main, 60, 80, latitude, longitude));
  EXPECT_NEAR(42.5100, latitude, 2e-4);
  EXPECT_NEAR(1.5300, longitude, 2e-4);
  EXPECT_EQ(zoom, ops->GetZoom(main)) << "at the zoom the map had";

  // A move stopped on the way ends there, its listener told of the cancel.
  codes.clear();
  ops->AnimateTo(main, 42.5063, 1.5218, kW / 2, kH / 2, &heard);
  ASSERT_TRUE(ops->IsMoving(main));
  ops->StopMoving(main);
  EXPECT_FALSE(ops->IsMoving(main));
  TickFor([&] { return !codes.empty(); }, 50, 2000);
  EXPECT_EQ(std::vector<int32>{-3}, codes);
}

// A bubble row's route action has the navigation control route from the
// vehicle to the row's place, straight on to guidance; a row without a
// place routes nowhere.
TEST_F(SettingsFrameTest, ABubbleRowsRouteActionRoutesToItsPlace) {
  control = dynamic_cast<CTQ7CommonUiNavigation*>(controller->GetNavigation());
  ASSERT_NE(nullptr, control);
  control->SetQuestions(&questions);
  for (const char* q : {"disclaimer", "location", "network", "yesno"}) questions.answers[q] = 1;
  settings->SetInt(54, 0);
  PositionInAndorraLaVella();
  auto* gl3 = dynamic_cast<CEngineRendererGL*>(Engine()->GetSceneMgr()->GetRenderer());
  ASSERT_NE(nullptr, gl3);
  CNavInstructionsBubbleHost bubbleHost(gl3->GL(), *controller);
  TBubbleLandmark nowhere;
  nowhere.text = tq7PWString(u"Nowhere");
  bubbleHost.StartRoute(nowhere, 1, 0, 1);
  bubbleHost.RouteFollowUp();
  EXPECT_FALSE(control->IsRouting(false));
  EXPECT_FALSE(control->IsNavigating(false));
  EXPECT_EQ(0, control->GetWaypointCount());

  TBubbleLandmark canillo;
  canillo.text = tq7PWString(u"Canillo");
  canillo.hasPlace = true;
  canillo.latitude = 42.5343, canillo.longitude = 1.5805;
  bubbleHost.StartRoute(canillo, 1, 0, 1);
  bubbleHost.RouteFollowUp();
  ASSERT_TRUE(TickFor([&] { return control->GetNavigationService()->IsNavigationActive(); }))
      << "asked " << questions.asked.size();
  EXPECT_TRUE(control->IsNavigating(true));
  EXPECT_EQ(1, control->GetWaypointCount()) << "the row's place";
  control->ResetQuietly();
}

// A tap on a favourite drawn on the map: the map's info tool picks it under
// the tapped point and the controller opens the place's bubble with it; the
// tapped place is highlighted.
TEST_F(StyledScreenFrameTest, ATapOnADrawnFavouriteOpensItsBubble) {
  ASSERT_TRUE(controller->InitializeStores());
  TStoredLandmark place;
  place.name = tq7PWString(u"Casa de la Vall");
  place.latitude = 42.5067;
  place.longitude = 1.5211;
  place.iconId = 6005;
  ASSERT_TRUE(controller->AddPlace(CNavInstructionsRenderer::kStoreFavourites, place));
  ms->SetCenterEx(tq7ApiImpl::TCoordinates(place.latitude, place.longitude, 400), nullptr, nullptr, -1,
                  vec2i(kW / 2, kH / 3), 0, nullptr);
  Frames(30);
  testing_graphics::DumpFramebuffer(gl, "map_tap_favourite.png");
  IMapOperations* ops = controller->GetServices().mapOperations;
  ASSERT_NE(nullptr, ops);
  int32 x = -1, y = -1;
  ASSERT_TRUE(ops->MapToScreen(main, place.latitude, place.longitude, x, y));
  EXPECT_NEAR(kW / 2, x, 1);
  EXPECT_NEAR(kH / 3, y, 1);

  // Away from it nothing of the stores lies under a point.
  std::vector<TTapItem> under;
  ops->GetLandmarks(main, 20, kH - 20, under);
  EXPECT_TRUE(under.empty());

  const auto touch = [&](int kind) {
    controller->TouchEvent(tq7Api::INavInstructionsRenderer::TTouchEvent(kind), 0, x, y);
  };
  touch(0);
  timer.Tick(60);
  touch(2);
  ASSERT_TRUE(TickFor([&] { return !controller->GetBubbleItems().empty(); }, 20)) << LogText();
  ASSERT_EQ(1u, controller->GetBubbleItems().size());
  EXPECT_EQ(std::u16string(u"Casa de la Vall"), std::u16string(controller->GetBubbleItems()[0].name.GetString()));
  EXPECT_NEAR(place.latitude, controller->GetBubbleItems()[0].latitude, 1e-5);
  EXPECT_TRUE(controller->IsBubbleShownByTap());
  ops->GetLandmarks(main, x, y, under);
  ASSERT_EQ(1u, under.size()) << "the favourite under the tapped point";
  EXPECT_NEAR(x, under[0].rect.x + under[0].rect.width / 2, 1);
  // One of the user's own landmarks: a store of its own (a second tap on
  // it shows its bubble anew), neither of web links nor shown by the host,
  // and not a bare position.
  EXPECT_TRUE(under[0].secondCategory);
  EXPECT_FALSE(under[0].firstCategory);
  EXPECT_EQ(1, under[0].categoryKind);
  EXPECT_TRUE(under[0].link.IsEmpty());
}

// The offered routes are fitted into the part of the view the instruction
// layer leaves free: a new top margin fits them again below it, the route
// screen's whole-route view zooms to them after the map was moved away;
// without routes a new top margin brings the shown bubble's place out from
// under it, and a place in the free part stays where it is.
TEST_F(StyledScreenFrameTest, OfferedRoutesAndTheBubblesPlaceAreFittedAgainBelowANewTopMargin) {
  IMapOperations* ops = controller->GetServices().mapOperations;
  ASSERT_NE(nullptr, ops);
  const double ends[2][2] = {{42.5063, 1.5218}, {42.5343, 1.5805}};  // the trip's two stops
  const int32 top = kH / 3;
  const auto inFreePart = [&](double latitude, double longitude) {
    int32 x = -1, y = -1;
    return ops->MapToScreen(main, latitude, longitude, x, y) && x >= 0 && x < kW && y >= top && y < kH;
  };
  const auto settled = [&] {
    return TickFor([&] {
      Frames(1);
      return !ms->IsMapAnimationRunning();
    });
  };
  const auto moveAway = [&] {
    ms->SetCenterEx(tq7ApiImpl::TCoordinates(42.46, 1.45, 1500), nullptr, nullptr, -1, vec2i(kW / 2, kH / 2), 0,
                    nullptr);
    Frames(2);
    ASSERT_FALSE(inFreePart(ends[1][0], ends[1][1]));
  };
  EXPECT_FALSE(ops->RoutesFit(main)) << "no routes";
  ASSERT_TRUE(CalculateRoutes());
  ASSERT_TRUE(controller->IsInRouteChoiceMode());
  EXPECT_TRUE(ops->RoutesFit(main)) << "offered for a choice";
  ASSERT_NO_FATAL_FAILURE(moveAway());
  CNavInstructionsOrganizer::SetTopMargin(top);
  ASSERT_TRUE(settled());
  for (const auto& e : ends) EXPECT_TRUE(inFreePart(e[0], e[1])) << e[0] << " " << e[1];
  testing_graphics::DumpFramebuffer(gl, "map_routes_below_margin.png");

  // The route screen's whole-route view.
  ASSERT_NO_FATAL_FAILURE(moveAway());
  controller->ShowWholeRoute();
  timer.Tick(5);
  ASSERT_TRUE(settled());
  for (const auto& e : ends) EXPECT_TRUE(inFreePart(e[0], e[1])) << e[0] << " " << e[1];

  // Without routes: the shown bubble's place.
  control->ClearRouteLayer();
  ASSERT_FALSE(ops->RoutesFit(main));
  CNavInstructionsOrganizer::SetTopMargin(0);
  ms->SetCenterEx(tq7ApiImpl::TCoordinates(ends[1][0], ends[1][1], 1500), nullptr, nullptr, -1, vec2i(kW / 2, 20), 0,
                  nullptr);
  Frames(2);
  std::vector<TTapItem> items(1);
  items[0].landmark.name = tq7PWString(u"Canillo");
  items[0].landmark.latitude = ends[1][0];
  items[0].landmark.longitude = ends[1][1];
  controller->HandleTapOnLandmark(items, kW / 2, 20, false);
  ASSERT_TRUE(controller->IsBubbleShown(0));
  ASSERT_FALSE(inFreePart(ends[1][0], ends[1][1])) << "under the coming margin";
  CNavInstructionsOrganizer::SetTopMargin(top);
  ASSERT_TRUE(settled());
  EXPECT_TRUE(inFreePart(ends[1][0], ends[1][1]));
  // Already in the free part: the map stays.
  int32 x = -1, y = -1;
  ASSERT_TRUE(ops->MapToScreen(main, ends[1][0], ends[1][1], x, y));
  CNavInstructionsOrganizer::SetTopMargin(top);
  ASSERT_TRUE(settled());
  int32 x2 = -1, y2 = -1;
  ASSERT_TRUE(ops->MapToScreen(main, ends[1][0], ends[1][1], x2, y2));
  EXPECT_NEAR(x, x2, 1);
  EXPECT_NEAR(y, y2, 1);
  CNavInstructionsOrganizer::SetTopMargin(0);
}

// During guidance the whole-route view leaves the followed vehicle: the map
// shows both ends of the route and keeps them while the vehicle is guided.
TEST_F(StyledScreenFrameTest, TheWholeRouteViewDuringGuidanceShowsTheRouteAndStaysThere) {
  IMapOperations* ops = controller->GetServices().mapOperations;
  ASSERT_NE(nullptr, ops);
  const double ends[2][2] = {{42.5063, 1.5218}, {42.5343, 1.5805}};
  const auto onScreen = [&](double latitude, double longitude) {
    int32 x = -1, y = -1;
    return ops->MapToScreen(main, latitude, longitude, x, y) && x >= 0 && x < kW && y >= 0 && y < kH;
  };
  PositionInAndorraLaVella();
  ASSERT_TRUE(StartGuidance());
  ASSERT_TRUE(TickFor([&] {
    Frames(1);
    return ms->IsPositionLocked() && !ms->IsMapAnimationRunning();
  })) << "guidance follows the vehicle";
  Frames(10);
  ASSERT_TRUE(onScreen(ends[0][0], ends[0][1]));
  ASSERT_FALSE(onScreen(ends[1][0], ends[1][1])) << "the vehicle's view is close";
  EXPECT_FALSE(control->IsRouteOverviewShown());

  controller->ShowWholeRoute();
  EXPECT_TRUE(control->IsRouteOverviewShown());
  EXPECT_EQ(4, control->GetViewMode());
  EXPECT_FALSE(ms->IsPositionLocked());
  timer.Tick(5);
  ASSERT_TRUE(TickFor([&] {
    Frames(1);
    return !ms->IsMapAnimationRunning();
  }));
  Frames(40);
  for (const auto& e : ends) EXPECT_TRUE(onScreen(e[0], e[1])) << e[0] << " " << e[1];
  EXPECT_TRUE(control->IsNavigating(true));
  testing_graphics::DumpFramebuffer(gl, "guidance_whole_route.png");
}

// The chosen alternative is the route the main map draws in front, and a
// second map showing the main one's route takes that route with its look.
TEST_F(StyledScreenFrameTest, TheChosenRouteIsTheOneTheMapShowsAndASecondMapCopies) {
  IMapOperations* ops = controller->GetServices().mapOperations;
  ASSERT_NE(nullptr, ops);
  EXPECT_FALSE(ops->ShowsRoutes(main));
  ASSERT_TRUE(CalculateRoutes());
  ASSERT_GE(control->GetRouteCount(), 2);
  EXPECT_TRUE(ops->ShowsRoutes(main));
  tq7ApiImpl::CRoutesCollection& shown = *ms->GetRoutesCollection();
  EXPECT_EQ(control->GetRouteCount(), shown.Count()) << "the alternatives offered on the map";
  for (int32 chosen : {1, 0}) {
    control->SelectRoute(chosen);
    const auto* front = dynamic_cast<const tq7ApiImpl::CRouteImpl*>(ops->GetRoute(main));
    ASSERT_NE(nullptr, front);
    EXPECT_EQ(control->GetRouteId(chosen), int32(front->GetRouteId()));
  }
  control->SelectRoute(1);
  const int32 last = shown.Count() - 1;
  const tq7ApiImpl::TRouteDisplay look = *shown.GetDisplay(last);

  tq7Api::IMapService* second = nullptr;
  ASSERT_EQ(0, Manager()->Produce(second, nullptr));
  ASSERT_NE(nullptr, second);
  auto* other = dynamic_cast<CMapService*>(second);
  ASSERT_NE(nullptr, other);
  controller->CopyMapRoute(main, second);
  tq7ApiImpl::CRoutesCollection& copied = *other->GetRoutesCollection();
  ASSERT_EQ(1, copied.Count()) << "the main map's route";
  EXPECT_EQ(control->GetRouteId(1), int32(copied.Route(0)->GetRouteId()));
  EXPECT_EQ(look.Color1, copied.GetColor1(0));
  EXPECT_EQ(look.Color2, copied.GetColor2(0));
  EXPECT_EQ(look.DisplayMode, copied.GetDisplayMode(0));
  // A main map without routes leaves none on the second.
  control->ClearRouteLayer();
  EXPECT_FALSE(ops->ShowsRoutes(main));
  controller->CopyMapRoute(main, second);
  EXPECT_EQ(0, copied.Count());
  second->Release();
}

// Automatic colours wait for guidance and a position (the store's timer
// asks every 5 s), then follow the sun at the vehicle with a 2 s
// transition: night colours after dark, unless the alarm manager's day
// override holds, which brings the day colours back.
TEST_F(SettingsFrameTest, AutomaticColoursFollowTheSunDuringGuidanceAndTheDayOverrideKeepsTheDay) {
  ms->SetCenterEx(tq7ApiImpl::TCoordinates(42.5063, 1.5218, 1000), nullptr, nullptr, -1, vec2i(kW / 2, kH / 2), 0,
                    nullptr);
  ASSERT_TRUE(settings->SetInt(49, 0));
  const std::vector<uint8_t> day = FrameAfter(20);
  ASSERT_FALSE(prefs->GetNightColors());

  // Night in Andorra, but neither guidance nor a position yet.
  SetUtcHour(23);
  ASSERT_TRUE(settings->SetInt(49, 2));
  EXPECT_TRUE(settings->IsNightColorsTimerActive());
  Frames(110);
  EXPECT_FALSE(prefs->GetNightColors());
  EXPECT_TRUE(host.automaticColours.empty());

  ASSERT_TRUE(StartGuidance());
  PositionInAndorraLaVella();
  // The timer's next turn finds both and switches to night.
  ASSERT_TRUE(TickFor([&] { return prefs->GetNightColors(); }, 50, 20000));
  EXPECT_EQ(std::vector<bool>{false}, host.automaticColours);
  EXPECT_EQ(1, log().Count("~~~CTQ7CommonUiSettings Switch automatic day colors OFF"));
  EXPECT_FALSE(settings->IsNightColorsTimerActive());
  EXPECT_FALSE(settings->IsDayColors());
  ms->SetCenterEx(tq7ApiImpl::TCoordinates(42.5063, 1.5218, 1000), nullptr, nullptr, -1, vec2i(kW / 2, kH / 2), 0,
                    nullptr);
  const std::vector<uint8_t> night = FrameAfter(60);
  testing_graphics::DumpFramebuffer(gl, "settings_automatic_night.png");
  EXPECT_LT(Brightness(night), Brightness(day) - 30) << Brightness(day) << " " << Brightness(night);

  // The day override: the night counts as day.
  controller->GetAlarms().SetDayOverride(true);
  ASSERT_TRUE(settings->SetInt(49, 2));
  EXPECT_FALSE(prefs->GetNightColors());
  EXPECT_EQ((std::vector<bool>{false, true}), host.automaticColours);
  EXPECT_EQ(1, log().Count("~~~CTQ7CommonUiSettings Switch automatic day colors ON"));
  EXPECT_TRUE(settings->IsDayColors());
  const std::vector<uint8_t> kept = FrameAfter(60);
  testing_graphics::DumpFramebuffer(gl, "settings_automatic_day_override.png");
  EXPECT_GT(Brightness(kept), Brightness(night) + 30) << Brightness(night) << " " << Brightness(kept);
  // By day the override changes nothing; without it the night comes back.
  SetUtcHour(12);
  ASSERT_TRUE(settings->SetInt(49, 2));
  EXPECT_EQ(2u, host.automaticColours.size());
  controller->GetAlarms().SetDayOverride(false);
  ASSERT_TRUE(settings->SetInt(49, 2));
  EXPECT_EQ(2u, host.automaticColours.size()) << "day at noon";
  SetUtcHour(23);
  ASSERT_TRUE(settings->SetInt(49, 2));
  EXPECT_TRUE(prefs->GetNightColors());
  EXPECT_EQ((std::vector<bool>{false, true, false}), host.automaticColours);
}

// The car mode's grid is offered while the phone idles in its holder, until
// the host reports on its screen that the grid shows; the car-kit listener
// reads the same report, so being put into the holder then opens no second
// grid menu.
TEST_F(SettingsFrameTest, TheCarModeGridIsOfferedUntilTheHostsScreenReportsItShown) {
  ASSERT_EQ(&screen, CTQ7CommonUiAugRealController::GetInstance()->GetScreen());
  ASSERT_TRUE(settings->SetBool(CTQ7CommonUiSettings::EUCSCarMode, true));
  CUIQuenzelListener* listener = CUIQuenzelListener::Get();
  ASSERT_NE(nullptr, listener);
  controller->SetCarKitIndicator(true, false);
  EXPECT_TRUE(controller->ShowCarModeGridView()) << "in the holder, idle";

  screen.ReportPopoverGridView(true);
  EXPECT_FALSE(controller->ShowCarModeGridView()) << "the grid is shown";
  EXPECT_EQ(1, listener->GetState(CUIQuenzelListener::kGridView));
  wayline_test::RecordingViewFactory views;
  mvc::SetViewFactory(&views);
  controller->SetCarKitIndicator(false, true);
  controller->SetCarKitIndicator(true, true);
  EXPECT_EQ(0, views.popsToMap) << "no grid menu over the shown grid";

  screen.ReportPopoverGridView(false);
  EXPECT_TRUE(controller->ShowCarModeGridView());
  listener->UpdateState();
  EXPECT_EQ(0, listener->GetState(CUIQuenzelListener::kGridView));
  controller->SetCarKitIndicator(false, true);
  controller->SetCarKitIndicator(true, true);
  EXPECT_EQ(1, views.popsToMap) << "the grid menu, back on the map first";
  mvc::SetViewFactory(nullptr);
  ASSERT_TRUE(settings->SetBool(CTQ7CommonUiSettings::EUCSCarMode, false));
  EXPECT_EQ(nullptr, CUIQuenzelListener::Get());
}

// After the first run the attach puts the saved camera state back, places
// the view's focus at the point the controller gives the map layout (the
// middle, a quarter of the height above the bottom) and gives the view the
// stored map style (the satellite imagery).
class SettingsAfterFirstRunTest : public SettingsFrameTest {
 protected:
  void SetUp() override {
    settingsText = "[DEFAULT]\r\nFIRSTRUN=false\r\nMAPSTYLE=1\r\n";
    SettingsFrameTest::SetUp();
  }
};

TEST_F(SettingsAfterFirstRunTest, TheAttachPlacesTheFocusForTheLayoutAndGivesTheViewItsMapStyle) {
  bool first = true;
  ASSERT_TRUE(settings->GetBool(29, first));
  EXPECT_FALSE(first);
  auto* customization =
      static_cast<tq7Api::IMapCustomization*>(ms->QueryInterface(tq7Api::kMapCustomizationInterfaceId));
  ASSERT_NE(nullptr, customization);
  const tq7Api::TXy focus = customization->GetScreenFocusPoint();
  EXPECT_EQ(kW / 2, focus.x);
  EXPECT_EQ(kH - kH / 4, focus.y);
  int32 style = -1;
  ASSERT_TRUE(settings->GetInt(58, style));
  EXPECT_EQ(1, style);
  EXPECT_EQ(2u, Scene()->GetSatelliteMode());

  // The focus moved elsewhere comes back at the next attach.
  tq7Api::TXy elsewhere;
  elsewhere.x = 40, elsewhere.y = 40;
  customization->SetScreenFocusPoint(elsewhere);
  ASSERT_TRUE(settings->AttachMapService(nullptr));
  ASSERT_TRUE(settings->AttachMapService(ms));
  const tq7Api::TXy again = customization->GetScreenFocusPoint();
  EXPECT_EQ(kW / 2, again.x);
  EXPECT_EQ(kH - kH / 4, again.y);
}

// A recorded English voice installed on the data root of resource type 1:
// the automatic choice of a recorded voice stores the chosen voice's
// identifier; a named voice that the voice service refuses under another
// root is taken from that data root.
class SettingsVoiceTest : public SettingsFrameTest {
 protected:
  void BeforeStart() override {
    // (The card is the data root of resource type 1 once the start has set
    // the roots.)
    folder = card + "Data/AudioRes/";
    ASSERT_EQ(0, system(("mkdir -p '" + folder + "'").c_str()));
    // A voice content file whose body is a sound bundle without sections.
    const std::string bundle = std::string("BD\0\0\0\0", 6) + std::string(8, '\0');
    wayline_test::WriteFileText(
        folder + "Anna_12.vox",
        shop_test::ContentFileBytes(
            4, bundle,
            shop_test::Record("country { code: \"USA\" } language: \"eng\" name { language: \"eng\" text: \"Anna\" }",
                              "InfoData")));
  }
  std::string Stored(int32 id) {
    TStringImpl text;
    return settings->GetString(id, text) ? tq7CommonUi::Utf8Text(text) : std::string("-");
  }
  std::string folder;
};

TEST_F(SettingsVoiceTest, TheAutomaticRecordedVoiceIsStoredByItsIdentifierAndAPathMovesToTheDataRoot) {
  ASSERT_EQ(folder, settings->DataRoots().type1 + "Data/AudioRes/");
  ASSERT_TRUE(settings->SetAPILanguage(TStringImpl("English")));
  // The language chose the stored "Automatic_TTS" again: without the host's
  // text-to-speech player, the best recorded voice.
  EXPECT_EQ(1, log().Count("TQ7CommonUiSettings::Voice(): Find the best human voice"));
  EXPECT_EQ(folder + "Anna_12.vox", Stored(82));
  ASSERT_TRUE(settings->SetString(82, TStringImpl("Automatic_TTS")));
  ASSERT_TRUE(settings->SetString(82, TStringImpl("Automatic")));
  EXPECT_EQ(3, log().Count("TQ7CommonUiSettings::Voice(): Find the best human voice"));
  tq7Api::IVoice* voice = nullptr;
  ASSERT_EQ(0, Manager()->GetCommonSettings()->GetVoice(voice));
  ASSERT_NE(nullptr, voice);
  EXPECT_EQ(folder + "Anna_12.vox", tq7CommonUi::Utf8Text(voice->GetPath()));
  voice->Release();
  // The chosen voice's identifier, not the automatic choice.
  EXPECT_EQ(folder + "Anna_12.vox", Stored(82));
  EXPECT_EQ(3, log().Count("TQ7CommonUiSettings::Voice(): SET human " + folder + "Anna_12.vox"));

  const std::string elsewhere = "/storage/sdcard1/Data/AudioRes/Anna_12.vox";
  ASSERT_TRUE(settings->SetString(82, TStringImpl(elsewhere.c_str())));
  EXPECT_EQ(folder + "Anna_12.vox", Stored(82));
  EXPECT_EQ(1, log().Count("TQ7CommonUiSettings::Voice(): Voice " + elsewhere + " set with return code -11"));
}

}  // namespace

namespace {

// The POI categories of the show menu reach the map over Andorra: a
// category hidden through the settings store leaves the attached view's
// landmark filter and the scene's POI filter, which the tiles' culling
// reads in the next frame; shown again it is back, and the choice is stored.
TEST_F(SettingsFrameTest, AHiddenPoiCategoryLeavesTheMapsPoiFilter) {
  CMapService* view = static_cast<CMapService*>(main);
  EXPECT_EQ(1, view->SetMap(20));
  view->SetCenterEx(tq7ApiImpl::TCoordinates(42.5078, 1.5316, 500), nullptr, nullptr, -1, vec2i(kW / 2, kH / 2), 0,
                    nullptr);
  Frames(10);
  tq7Api::ITQ7PoiCategories* set = nullptr;
  ASSERT_TRUE(settings->GetPoiCategories(93, set));
  // The category the map's food places belong to (POI category 3 of the
  // map's POI store, landmark category 256 + 3).
  tq7Api::ITQ7LandmarkCategoryHelper* helper = tq7Api::ITQ7CommonUiUtil::Instance()->GetLandmarkCategoryHelper();
  const tq7Api::IList<tq7Api::ILandmarkCategory>* categories = set->GetCategories();
  int food = -1;
  std::vector<int> foodMembers;
  for (int i = 0; i < categories->Count() && food < 0; ++i) {
    tq7Api::IList<tq7Api::ILandmarkCategory>* members = helper->GetPoiCategories(int(categories->GetAt(i)->GetId()));
    std::vector<int> ids;
    for (int k = 0; members && k < members->Count(); ++k) ids.push_back(int(members->GetAt(k)->GetId()));
    if (std::find(ids.begin(), ids.end(), 256 + 3) != ids.end()) food = i, foodMembers = ids;
  }
  ASSERT_GE(food, 0);
  const int poiStore = 0x6000000;
  CMapScene& scene = Scene()->GetMapScene();
  auto shownOnMap = [&](int category) {
    return view->GetLandmarkStores().IsCategorySelected(poiStore, category) == 1 &&
           scene.IsPoiCategoryVisible(uint8(category - 256));
  };
  // The start's attach gave the view every category.
  for (int c = 256; c < 256 + 88; ++c) EXPECT_TRUE(shownOnMap(c)) << c;

  ASSERT_EQ(0, set->SetVisible(false, food));
  ASSERT_TRUE(settings->SavePoiCategories(93));
  Frames(2);
  for (int c = 256; c < 256 + 88; ++c) {
    const bool member = std::find(foodMembers.begin(), foodMembers.end(), c) != foodMembers.end();
    EXPECT_EQ(!member, shownOnMap(c)) << c;
  }
  TStringImpl stored;
  settings->GetRawString(TStringImpl("ShowPois"), TStringImpl(""), stored);
  std::string flags;
  for (int i = 0; i < categories->Count(); ++i) flags += i == food ? "0<TQ7>" : "1<TQ7>";
  EXPECT_EQ(flags, tq7CommonUi::Utf8Text(stored));

  ASSERT_EQ(0, set->SetVisible(true, food));
  ASSERT_TRUE(settings->SavePoiCategories(93));
  for (int c = 256; c < 256 + 88; ++c) EXPECT_TRUE(shownOnMap(c)) << c;
  // Without an attached view nothing is applied and nothing stored.
  ASSERT_EQ(0, set->SetVisible(false, food));
  ASSERT_TRUE(settings->AttachMapService(nullptr));
  EXPECT_FALSE(settings->SavePoiCategories(93));
  EXPECT_TRUE(scene.IsPoiCategoryVisible(3));
}

}  // namespace

namespace {

// The store's POI categories in the drawn map: the product root's icon
// database holds a solid-colour icon for every POI category, so that a
// category's icons are found in the frame by their colour.
class PoiFrameTest : public SettingsFrameTest {
 protected:
  PoiFrameTest() { rootOption = " --pois"; }
  void BeforeStart() override {
    std::vector<uint32> ids;
    for (uint32 c = 0; c < 89; ++c) ids.push_back(uint32(CStaticData::GetPoiCategoryResId(c)));
    for (const std::string& base : {phone, card}) ASSERT_TRUE(apiimpl_test::WriteIconDb(base + "Data/Res/Icon.db", ids));
  }
  // Pixels of the frame within the box of side 2 * r round (x, y) in the
  // colour of icon id as the icon atlas keeps it (four bits a channel).
  int IconPixels(uint32 id, int x, int y, int r) const {
    uint32 want = 0;
    for (int k = 0; k < 3; ++k) want |= ((wayline_test::GeneratedIcons::PixelOf(id) >> (8 * k + 4)) & 0xF) * 0x11u << (8 * k);
    int n = 0;
    const int w = kW, h = kH;
    for (int py = std::max(0, y - r); py < std::min(h, y + r); ++py)
      for (int px = std::max(0, x - r); px < std::min(w, x + r); ++px) {
        const uint32 c = Pixel(px, py);
        bool near = true;
        for (int k = 0; k < 3; ++k)
          near = near && std::abs(int((c >> (8 * k)) & 0xFF) - int((want >> (8 * k)) & 0xFF)) <= 8;
        n += near;
      }
    return n;
  }
};

// A food place of the written Andorra map is drawn with its category's icon
// at its place; its row of the show menu hidden through the settings store's
// POI categories, its icon is gone once the fade-out has run, and shown again
// it is back.
TEST_F(PoiFrameTest, AHiddenCategorysIconsLeaveTheMap) {
  // The food places the map was written with, the nearest to the centre of
  // Andorra la Vella.
  const std::string extract = std::string(WAYLINE_OSM_DATA) + "/andorra.osm.pbf";
  osmroads::Network net = osmroads::Read(extract);
  net.places = osmroads::ReadPlaces(extract, nullptr);
  osmmap::Options o;
  o.mapId = 20;
  const osmmap::OsmMap written(net, o);
  const std::pair<int32_t, int32_t> centre(osmroads::ToMapUnits(1.5216), osmroads::ToMapUnits(42.5075));
  std::pair<int32_t, int32_t> food;
  double best = 1e18;
  for (const auto& tile : written.poiNodes)
    for (const osmmap::PoiNode& p : tile.second) {
      const double dx = p.pos.first - centre.first, dy = p.pos.second - centre.second;
      if (p.category == osmmap::kPoiFood && dx * dx + dy * dy < best) best = dx * dx + dy * dy, food = p.pos;
    }
  ASSERT_LT(best, 1e18) << "no food place written";
  const uint32 foodIcon = uint32(CStaticData::GetPoiCategoryResId(osmmap::kPoiFood));

  CMapService* view = static_cast<CMapService*>(main);
  EXPECT_EQ(1, view->SetMap(20));
  view->SetCenterEx(tq7ApiImpl::TCoordinates(food.second / 1e5, food.first / 1e5, 300), nullptr, nullptr, -1,
                    vec2i(kW / 2, kH / 2), 0, nullptr);
  Frames(40);
  testing_graphics::DumpFramebuffer(gl, "poi_food_shown.png");
  EXPECT_GT(IconPixels(foodIcon, kW / 2, kH / 2, 12), 100) << "the food icon at its place, not " << std::hex
                                                            << Pixel(kW / 2, kH / 2);
  // (the lodging icon beside it is of the same colour in the atlas)
  const int all = IconPixels(foodIcon, kW / 2, kH / 2, kH);
  EXPECT_GT(all, 200) << "a lodging icon beside it";

  tq7Api::ITQ7PoiCategories* set = nullptr;
  ASSERT_TRUE(settings->GetPoiCategories(93, set));
  tq7Api::ITQ7LandmarkCategoryHelper* helper = tq7Api::ITQ7CommonUiUtil::Instance()->GetLandmarkCategoryHelper();
  const tq7Api::IList<tq7Api::ILandmarkCategory>* categories = set->GetCategories();
  int row = -1;
  for (int i = 0; i < categories->Count() && row < 0; ++i) {
    tq7Api::IList<tq7Api::ILandmarkCategory>* members = helper->GetPoiCategories(int(categories->GetAt(i)->GetId()));
    for (int k = 0; members && k < members->Count(); ++k)
      if (members->GetAt(k)->GetId() == 256 + osmmap::kPoiFood) row = i;
  }
  ASSERT_GE(row, 0);
  ASSERT_EQ(0, set->SetVisible(false, row));
  ASSERT_TRUE(settings->SavePoiCategories(93));
  Frames(10);
  testing_graphics::DumpFramebuffer(gl, "poi_food_hidden.png");
  // (the show menu's row of food places holds the lodgings too)
  EXPECT_EQ(0, IconPixels(foodIcon, kW / 2, kH / 2, kH)) << "no food or lodging icon left";

  ASSERT_EQ(0, set->SetVisible(true, row));
  ASSERT_TRUE(settings->SavePoiCategories(93));
  Frames(10);
  EXPECT_GT(IconPixels(foodIcon, kW / 2, kH / 2, 12), 100) << "the food icon back";
  EXPECT_EQ(all, IconPixels(foodIcon, kW / 2, kH / 2, kH));
}

}  // namespace
