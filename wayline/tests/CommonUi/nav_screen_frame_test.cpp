// The navigation screen of the product in the engine's own frame: the
// engine started with its GL renderer on a 480 x 800 Mesa context over the
// written Andorra map, a route from Andorra la Vella to Encamp driven by the
// navigation service's simulation; the top-level screen controller wired to
// the common UI's scene side, which makes the real layout renderer and
// navigation layout manager for it. The engine's frames draw the guidance
// panel (then the step-by-step card) from the live guidance instruction in
// the words of the interface strings. Pictures: navscreen_guidance.png,
// navscreen_step_card.png, navscreen_junction_guidance.png (the turn's
// junction picture over an icon file with junction pieces),
// navscreen_turned_map.png and navscreen_north_up.png (the map turned by
// 40 degrees, then back to north after a tap on the compass),
// navscreen_signpost_lanes.png (signpost board, lane icon, traffic box),
// navscreen_lanes_row.png and navscreen_lanes_row_landscape.png (the lanes'
// arrows over the street's lines) and
// navscreen_road_shield.png (the current road's shield in landscape),
// navscreen_step_neighbours.png and navscreen_step_neighbours_dragged.png
// (the card of a route instruction between the instructions before and
// after it, then dragged), navscreen_texture_mirroring.png (the layout
// manager's textures mirrored, flipped and turned),
// navscreen_route_strip_compare.png (an alternative's strip in comparison
// with the active route, drawn by the host over its own background).
#include <GLES2/gl2.h>
#include <gtest/gtest.h>

#include <limits>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Engine/ApiImpl/PositionValues.h"
#include "Engine/ApiImpl/Routes.h"
#include "Engine/Graphics/EngineRendererGL.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/Graphics/NavInstructions/Scene/NavInstructionsBubbleHost.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiMapOperations.h"
#include "support/fake_clock.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/Managers/LayerMgr.h"
#include "Engine/TQ7CommonUi/BrowsedRouteItem.h"
#include "Engine/MapOverlay/Markers/MarkerOverlayRegistry.h"
#include "Engine/MapRes/RouteLabel.h"
#include "Engine/Navigation/GuidancePieces.h"
#include "Engine/Navigation/AbstractGeometry.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/Navigation/NavigationInfo.h"
#include "Engine/Navigation/NavigationSys.h"
#include "Engine/TQ7CommonUi/BackgroundRenderer.h"
#include "Engine/TQ7CommonUi/NavGuidancePanel.h"
#include "Engine/TQ7CommonUi/NavLayoutMgr.h"
#include "Engine/TQ7CommonUi/NavPanelDrawer.h"
#include "Engine/TQ7CommonUi/NavScreenLayoutRenderer.h"
#include "Engine/TQ7CommonUi/NavScreenScene.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiLandmarkStore.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiPositionService.h"
#include "Engine/TQ7CommonUi/TQ7MapController.h"
#include "Engine/Navigation/RoadShields.h"
#include "Platform/Periphery/RouteInstances.h"
#include "Graphics/gl_picture.h"
#include "Graphics/real_icons.h"
#include "guided_route_frame.h"
#include "routing_service_host.h"
#include "support/element_areas.h"
#include "support/langz_writer.h"
#include "support/layout_calls.h"
#include "support/nav_instructions_doubles.h"
#include "CVG/cvg_writer.h"
#include "guidance_artwork.h"
#include "support/synthetic_pieces.h"
#include "support/feature_host.h"
#include "support/queried_marker_overlay.h"
#include "support/screen_map_services.h"
#include "support/simulating_navigation.h"

namespace jsr_test {
namespace {

const int kW = 480, kH = 800;

// The strings the panel takes, as a product's language file has them: the
// instruction of each turn kind, the roundabout's exit ordinals, the
// arrivals, the turn text with its road ("%s onto %s"), the unit texts.
const std::map<int32, std::u16string> kWords = {
    {21, u"Start"},           {22, u"Waypoint"},         {24, u"Turn right"},
    {25, u"Turn left"},       {26, u"Bear left"},        {27, u"Bear right"},
    {28, u"Sharp right"},     {29, u"Sharp left"},       {30, u"Leave the roundabout"},
    {31, u"In the roundabout"}, {32, u"Turn back right"}, {33, u"Turn back left"},
    {34, u"Take the exit"},   {37, u"Take exit %s"},     {38, u"Take the exit"},
    {39, u"Leave the roundabout"}, {40, u"At the roundabout take the %s exit"}, {41, u"Follow the road"},
    {127, u"Waiting for a position from the satellites of the receiver in the car"},
    {700, u"Demonstration"},   {209, u"Unnamed place"},
    {46, u"Left, then right"}, {47, u"Right, then left"}, {48, u"Keep left"},
    {49, u"Keep right"},      {71, u"Unnamed road"},     {238, u"m"},
    {239, u"km"},             {244, u"km/h"},            {679, u"min"},
    {680, u"s"},              {699, u"h"},               {290, u"min"},
    {995, u"You have reached your waypoint"}, {996, u"You have reached your destination"},
    {57, u"first"},            {58, u"second"},           {59, u"third"},
    {60, u"fourth"},           {61, u"fifth"},            {62, u"sixth"},
    {1097, u"%s onto %s"}};

std::string Text(const tq7PWString& s) { return std::string(tq7PAString(s).GetString()); }

class NavScreenFrameTest : public GuidedRouteFrameHost {
 protected:
  explicit NavScreenFrameTest(int w = kW, int h = kH) : GuidedRouteFrameHost(w, h) {}
  void BeforeEngine() override {
    GuidedRouteFrameHost::BeforeEngine();
    wayline_test::ClearTextureUploads();
    wayline_test::ClearElementAreas();
    // The controller's landmark stores reach the engine's store manager
    // through the services manager of the start.
    CStaticData::SetServicesManager(&manager);
    wayline_test::LangWriter w = wayline_test::Numbered("eng", u"English", 701, "text");
    for (const auto& t : kWords) w.strings[size_t(t.first)] = t.second;
    using wayline_test::StyleElement;
    const std::string guidance = StyleElement("EMINextTurn", 10, 10, 80, 80) +
                                 StyleElement("EMIDistanceToNextTurn", 10, 90, 80, 30) +
                                 StyleElement("EMIArrivalTimeBgr", 0, 740, 160, 60) +
                                 StyleElement("EMIStatusTextBgr", 0, 760, 480, 40) + extraStyle;
    for (const std::string& base : {phone, card}) {
      wayline_test::WriteFile(base + "Data/StringRes/eng.langz", w.Build());
      for (const char* name : {"MapStyle.xml", "StatusStyle.xml", "StatusStyle_AR.xml", "NavigationStyle.xml",
                               "NavigationStyle_AR.xml", "NavigationStyle_StepByStep.xml", "RouteInfoStyle.xml"})
        wayline_test::WriteFileText(base + "Data/Res/" + name, guidance);
    }
  }
  void TearDown() override {
    // The controller and its scene side go while the engine still runs.
    if (sceneSide) sceneSide->Disconnect();
    if (CNavInstructionsRenderer::HasInstance()) CNavInstructionsRenderer::GetInstance()->Release(true);
    sceneSide.reset();
    CStaticData::SetServicesManager(nullptr);
    // The next test reads its own style files.
    CDisplayStyleProducer::Release();
    GuidedRouteFrameHost::TearDown();
  }
  int Grey(int x, int y) const { return int(Pixel(x, y) & 0xFF); }
  // Pixels of r whose three colour bytes lie within lo .. hi.
  int CountLevel(const recti& r, int lo, int hi) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) {
        const uint32 p = Pixel(x, y);
        bool in = true;
        for (int k = 0; k < 3; ++k) in = in && int(p >> (8 * k) & 0xFF) >= lo && int(p >> (8 * k) & 0xFF) <= hi;
        n += in;
      }
    return n;
  }
  int Ink(const recti& r) const {
    int ink = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) ink += Grey(x, y) < 100;
    return ink;
  }

  // The controller wired as the common UI's start wires it: its scene side
  // over the engine's scene, which makes its renderer and layout manager;
  // the map following the position (the panel with all its boxes).
  void WireController(CNavigationInfo* info, tq7CommonUi::CTQ7NavLayoutMgr*& layout,
                      CNavScreenLayoutRenderer*& renderer) {
    CNavInstructionsRenderer* c = CNavInstructionsRenderer::GetInstance();
    tq7Api::IMapService* ms = service;
    // (A test may have set up its own map services.)
    if (!screen) screen.reset(new wayline_test::OneMapServices(ms, frameWidth, frameHeight));
    sceneSide.reset(new CTQ7CommonUiNavScene(scene()));
    c->SetServices(wayline_test::Neighbours(sceneSide.get(), screen.get(), &navigationControl, nullptr));
    sceneSide->Connect(c);
    c->OnMapServiceCreated(ms);
    c->Initialize();
    layout = dynamic_cast<tq7CommonUi::CTQ7NavLayoutMgr*>(c->GetNavLayout());
    ASSERT_NE(nullptr, layout) << "the scene side made the common UI's layout manager";
    service->SetViewMode(1);
    c->SetDisplayStyleKind(eDSKNavigation, ms);
    c->SetNavigationInfo(info);
    renderer = dynamic_cast<CNavScreenLayoutRenderer*>(c->GetLayoutRenderer());
    ASSERT_NE(nullptr, renderer) << "the scene side made the real layout renderer, not the reduced one";
  }

  // The computed route's instructions as the step-by-step view browses
  // them (one segment, distances from the start).
  TBrowsedRoute DrivenRoute() {
    TBrowsedRoute out;
    out.segments.assign(1, std::vector<TRouteInstructionItem>());
    tq7ApiImpl::CListImpl<tq7Api::IRouteSegment, tq7ApiImpl::CRouteSegmentImpl> segments;
    if (routes.GetRoute(0)->GetSegments(segments) != 1) return out;
    for (int32 s = 0; s < segments.Count(); ++s) {
      tq7ApiImpl::CListImpl<tq7Api::IRouteInstruction, tq7ApiImpl::CRouteInstructionImpl> part;
      if (segments.GetAt(s)->GetInstructions(part) != 1) continue;
      for (int32 i = 0; i < part.Count(); ++i) {
        TRouteInstructionItem item;
        item.distance = part.GetAt(i)->GetDistanceFromStart();
        out.segments[0].push_back(item);
      }
    }
    return out;
  }

  // Elements a test adds to every display style.
  std::string extraStyle;
  wayline_test::SimulatingNavigation navigationControl;
  std::unique_ptr<wayline_test::OneMapServices> screen;
  std::unique_ptr<CTQ7CommonUiNavScene> sceneSide;
  // (Kept past the controller's release, which writes its last fix.)
  std::unique_ptr<tq7CommonUi::CTQ7CommonUiPositionService> positions;
};

// A tool bar coming over the map or going makes the map controller lay the
// map out again: the guidance panel takes the controller's layout back.
TEST_F(NavScreenFrameTest, AToolBarComingOrGoingLaysTheGuidancePanelOutAgain) {
  CNavigationInfo* info = StartGuidedRoute();
  ASSERT_NE(nullptr, info);
  tq7CommonUi::CTQ7NavLayoutMgr* layout = nullptr;
  CNavScreenLayoutRenderer* renderer = nullptr;
  ASSERT_NO_FATAL_FAILURE(WireController(info, layout, renderer));
  ASSERT_EQ(CNavGuidancePanel::eLTNavigation, renderer->GetLayout());
  tq7CommonUi::TQ7MapController* views = tq7CommonUi::TQ7MapController::Get();
  ASSERT_NE(nullptr, views);
  renderer->SetLayout(CNavGuidancePanel::eLTRouteDescription, 0);
  views->OnToolbarShown();
  EXPECT_EQ(CNavGuidancePanel::eLTNavigation, renderer->GetLayout()) << "a bar came";
  renderer->SetLayout(CNavGuidancePanel::eLTRouteDescription, 0);
  views->OnToolbarHidden();
  EXPECT_EQ(CNavGuidancePanel::eLTNavigation, renderer->GetLayout()) << "a bar went";
}

TEST_F(NavScreenFrameTest, TheEnginesFramesDrawTheControllersPanelInWordsAndItsTapsReachTheElements) {
  CNavigationInfo* info = StartGuidedRoute();
  ASSERT_NE(nullptr, info);
  // The icon service: the panel pieces, the instruction's turn icon, the
  // clock and the battery.
  std::vector<uint32> ids = {22158, 22159, 6039, 6050, 6059};
  for (uint32 id = 24259; id <= 24267; ++id) ids.push_back(id);
  const uint32 turn = info->GetTurnIcon(CNavigationInfo::kNextTurn).GetId();
  if (turn != 0xFFFFFFFFu) ids.push_back(turn);
  testing_graphics::RealIcons icons(ids, 64);
  ASSERT_TRUE(icons.ok);

  CNavInstructionsRenderer* c = CNavInstructionsRenderer::GetInstance();
  tq7Api::IMapService* ms = service;
  tq7CommonUi::CTQ7NavLayoutMgr* layout = nullptr;
  CNavScreenLayoutRenderer* renderer = nullptr;
  // The distance box shows the speed (not the distance to the destination).
  ASSERT_TRUE(c->GetSettings()->SetBool(tq7Api::ITQ7CommonUiSettings::EUCSShowDistanceToDestination, false));
  ASSERT_NO_FATAL_FAILURE(WireController(info, layout, renderer));
  EXPECT_EQ(CNavGuidancePanel::eLTNavigation, renderer->GetLayout());
  EXPECT_EQ(0, renderer->GetVariant());

  // The engine's frames: the map, then the layer with the panel over it
  // (the fade done after 2 s of frames).
  DrawFrames(50);
  pixels = gl->readPixels();
  testing_graphics::DumpFramebuffer(*gl, "navscreen_guidance.png");
  ASSERT_GT(wayline_test::PanelFramesDrawn(), 0) << "the engine's frame drew the controller's layer";
  const CNavGuidancePanel* panel = renderer->GetPanel();
  ASSERT_NE(nullptr, panel);

  // The texts are words of the interface strings, not string ids.
  const TGuidanceFacts& facts = renderer->GetLastFacts();
  const std::string unit = Text(facts.distanceUnit), speed = Text(facts.speedUnit);
  EXPECT_TRUE(unit == "m" || unit == "km" || unit == "M" || unit == "KM") << unit;
  EXPECT_TRUE(speed == "km/h" || speed == "KM/H") << speed;
  // The next street is the map's name of the road the route takes after the
  // turn, never an interface text: the route starts on a roundabout and
  // leaves it onto the avenue (its name; its road number is the road
  // information beside it), written in the panel's text area.
  const std::string next = Text(facts.nextStreet);
  EXPECT_NE(0u, next.rfind("text ", 0)) << next;
  EXPECT_EQ("Avinguda Prat de la Creu", next);
  EXPECT_GT(Ink(panel->GetElement(4)), 20) << "the street's words";
  EXPECT_FALSE(facts.distanceValue.IsEmpty());
  EXPECT_FALSE(facts.arrivalValue.IsEmpty());
  // The road's speed limit through the layout manager's formatter: none on
  // the first road, 50 km/h on one limited to 13.9 m/s.
  EXPECT_EQ(0.0, info->GetSpeedLimit());
  EXPECT_EQ("", Text(facts.speedLimit));
  info->SetSpeedLimit(13.8889f);
  DrawFrames(1);
  EXPECT_EQ("50", Text(renderer->GetLastFacts().speedLimit));
  EXPECT_FLOAT_EQ(13.8889f, layout->GetTimeDistanceSpeed().GetSpeedLimit());
  info->SetSpeedLimit(0.0f);
  DrawFrames(1);
  // A better route offered: its saving beside the arrival clock, a touch
  // there is the better-route box.
  EXPECT_EQ("", Text(facts.betterRouteSaving));
  ASSERT_TRUE(renderer->HasCollectionModel());
  navigationControl.betterRouteSaving = 299;
  DrawFrames(1);
  EXPECT_EQ("-5", Text(renderer->GetLastFacts().betterRouteSaving));
  ASSERT_GT(panel->GetSavingBoxWidth(), 0);
  const recti arrivalBox = panel->GetElement(9);
  EXPECT_EQ(22, renderer->HitTest(arrivalBox.left + 4, arrivalBox.top + 10));
  navigationControl.betterRouteSaving = 0;
  DrawFrames(1);
  EXPECT_EQ(-1, panel->GetSavingBoxWidth());

  // The panel light over the map, the distance's text dark on it.
  const recti bg = panel->GetElement(1), dist = panel->GetElement(2);
  ASSERT_GT(bg.Width(), 0);
  EXPECT_GT(Grey(bg.right - 6, bg.bottom - 4), 200);
  EXPECT_GT(Ink(dist), 30) << "the distance to the turn";

  // The manager's rules of the frame: guidance elements visible, the
  // style's elements handed over; the top bar off during guidance.
  EXPECT_TRUE(layout->IsElementVisible(23));
  EXPECT_TRUE(layout->IsElementVisible(27));
  EXPECT_FALSE(layout->IsElementVisible(47));
  EXPECT_EQ(-1, layout->GetElementIcon(23));
  const std::vector<int32>& drawn = layout->GetDrawnElements();
  EXPECT_NE(drawn.end(), std::find(drawn.begin(), drawn.end(), 23));
  EXPECT_EQ(NavLayout::kToolbarNone, layout->GetTopToolbar());

  // A tap on the distance reaches its element; one on the map below none of the panel's.
  EXPECT_EQ(cui::EMIDistanceToNextTurn, c->GetTappedElement((dist.left + dist.right) / 2, (dist.top + dist.bottom) / 2, ms));
  EXPECT_EQ(-1, renderer->HitTest(kW / 2, kH / 2));

  // Taps on the arrival box and on the distance box switch their contents
  // (travel time or arrival clock, distance to the destination or speed),
  // stored in the settings and shown from the next frame.
  EXPECT_TRUE(layout->GetShowETA()) << "the setting's default";
  EXPECT_TRUE(facts.showTravelTime);
  const bool distanceShown = layout->GetShowDistanceToDestination();
  EXPECT_TRUE(c->OnLayoutElementTap(cui::EMIArrivalTimeBgr, 0, 0, false, ms));
  EXPECT_TRUE(c->OnLayoutElementTap(cui::EMIDistanceBgrMax, 0, 0, false, ms));
  EXPECT_FALSE(layout->GetShowETA());
  EXPECT_NE(distanceShown, layout->GetShowDistanceToDestination());
  bool stored = true;
  EXPECT_TRUE(c->GetSettings()->GetBool(8, stored));
  EXPECT_FALSE(stored);
  EXPECT_TRUE(c->GetSettings()->GetBool(7, stored));
  EXPECT_EQ(layout->GetShowDistanceToDestination(), stored);
  DrawFrames(2);
  EXPECT_FALSE(renderer->GetLastFacts().showTravelTime);
  EXPECT_EQ(layout->GetShowDistanceToDestination(), renderer->GetLastFacts().showDistanceToDestination);
  EXPECT_FALSE(renderer->GetLastFacts().arrivalValue.IsEmpty()) << "the arrival clock";
  EXPECT_TRUE(renderer->GetLastFacts().arrivalUnit.IsEmpty()) << "without a host the 24-hour clock";
  // A host on the 12-hour clock: asked once per arrival minute, not in
  // every frame (the arrival may cross into the next minute once); the
  // clock gets its "AM" or "PM".
  // The host's side of the screen: the 12-hour clock.
  wayline_test::FeatureHost host;
  host.use24Hours = false;
  c->SetCommonUiListener(&host);
  renderer->SetShowETA(true);
  DrawFrames(1);
  renderer->SetShowETA(false);
  DrawFrames(6);
  EXPECT_GE(host.clockQuestions, 1);
  EXPECT_LE(host.clockQuestions, 2);
  const std::string half = Text(renderer->GetLastFacts().arrivalUnit);
  EXPECT_TRUE(half == "AM" || half == "PM") << half;
  // The device's clock format changed: asked again in the next frame (the
  // report cleared), the answer kept in the frames after it.
  const int32 beforeChange = host.clockQuestions;
  c->SetClockFormatChanged(true);
  DrawFrames(1);
  EXPECT_FALSE(c->IsClockFormatChanged());
  EXPECT_GE(host.clockQuestions, beforeChange + 1);
  const int32 after = host.clockQuestions;
  DrawFrames(2);
  EXPECT_LE(host.clockQuestions, after + 1) << "at most once more, for a new arrival minute";
  c->SetCommonUiListener(nullptr);

  // The step-by-step layout through the manager: the card in the next
  // frames; with "FullScreen" off the system bars stay.
  c->GetSettings()->SetBool(39, false);
  ASSERT_TRUE(layout->ShowNavigationLayout());
  EXPECT_TRUE(layout->AreBarsShown());
  EXPECT_EQ(eDSKStepByStep, c->GetStyleKind(ms));
  EXPECT_EQ(CNavGuidancePanel::eLTStepByStep, renderer->GetLayout());
  EXPECT_TRUE(layout->IsARToggleBlocked());
  // Without an item list the card shows the instruction ahead.
  layout->SetPage(0);
  const int32 before = wayline_test::PanelFramesDrawn();
  DrawFrames(5);
  pixels = gl->readPixels();
  testing_graphics::DumpFramebuffer(*gl, "navscreen_step_card.png");
  EXPECT_GT(wayline_test::PanelFramesDrawn(), before);
  EXPECT_EQ(0, renderer->GetCurrentItem());
  const recti card = panel->GetElement(1);
  ASSERT_GT(card.Width(), 0);
  EXPECT_GT(Grey((card.left + card.right) / 2, card.bottom - 4), 200) << "the card's light background";
  EXPECT_GT(Ink(panel->GetElement(2)), 10) << "the card's distance";

  // The card pages through the driven route's instructions: the right
  // arrow (what the tap flow calls in this layout) and a sideways drag of
  // more than half the screen each turn a page; the left arrow one back.
  TBrowsedRoute browsed = DrivenRoute();
  ASSERT_GE(browsed.segments[0].size(), 3u) << "the route to Encamp has a few turns";
  c->SetInstructionsRoute(browsed, false);
  layout->SetPage(0);
  layout->ShowInstructionPage(1);
  EXPECT_EQ(1, layout->GetPage());
  EXPECT_EQ(1, c->GetSelectedInstructionIndex());
  EXPECT_EQ(1, renderer->GetCurrentItem());
  layout->OnDrag(-kW / 4);
  EXPECT_TRUE(layout->IsDragging());
  layout->OnDrag(-kW * 5 / 8);
  layout->OnDragEnd(false);
  EXPECT_FALSE(layout->IsDragging());
  EXPECT_EQ(2, layout->GetPage());
  EXPECT_EQ(2, c->GetSelectedInstructionIndex());
  EXPECT_EQ(2, renderer->GetCurrentItem());
  layout->ShowInstructionPage(-1);
  EXPECT_EQ(1, c->GetSelectedInstructionIndex());
  EXPECT_EQ(1, renderer->GetCurrentItem());
  // While the map follows the vehicle the frames bring the card back to
  // the item of the guidance position (the first instruction reached).
  ASSERT_EQ(1, service->GetViewMode());
  DrawFrames(3);
  EXPECT_EQ(0, renderer->GetCurrentItem());
  EXPECT_EQ(0, layout->GetPage());
  navigation().StopSimulation();

  // In car mode, the phone taken out of its holder with the vehicle
  // standing: the car's place is saved in the Car store under its word, at
  // the last fix the position service kept, with the address the map finds
  // there.
  TNavInstructionsServices wired = c->GetServices();
  positions.reset(new tq7CommonUi::CTQ7CommonUiPositionService(&manager, phone.c_str(), nullptr));
  wired.position = positions.get();
  c->SetServices(wired);
  c->GetSettings()->SetBool(2, true);
  c->StartCarKitListener();
  ASSERT_NE(nullptr, info->GetInstructionPosition());
  tq7ApiImpl::TPositionImpl stopped(*static_cast<const tq7ApiImpl::TPositionImpl*>(info->GetInstructionPosition()));
  // A simulated place is no fix and has no coordinates: no car place is
  // stored from it.
  EXPECT_FALSE(stopped.IsValid());
  c->GetPositionListener()->PositionInfoUpdated(stopped, 0);
  stopped.SetValid(true);
  stopped.SetSpeed(0.0);
  info->SetPosition(stopped);
  c->GetPositionListener()->PositionInfoUpdated(stopped, 0);
  CTQ7CommonUiLandmarkStore& car = c->GetStore(CNavInstructionsRenderer::kStoreCar);
  ASSERT_TRUE(car.IsInitialized()) << "a category of the engine's store file";
  ASSERT_EQ(0, CNavInstructionsRenderer::GetPlaceCount(car));
  c->SetCarKitIndicator(true, true);
  c->SetCarKitIndicator(false, true);
  EXPECT_EQ(0, CNavInstructionsRenderer::GetPlaceCount(car)) << "no coordinates";
  // Standing with a fix in Andorra la Vella.
  stopped.Coordinates().GetCoordinates().SetLatitude(42.5063);
  stopped.Coordinates().GetCoordinates().SetLongitude(1.5218);
  info->SetPosition(stopped);
  c->GetPositionListener()->PositionInfoUpdated(stopped, 0);
  c->SetCarKitIndicator(true, true);
  EXPECT_EQ(0, CNavInstructionsRenderer::GetPlaceCount(car)) << "put into the holder";
  c->SetCarKitIndicator(false, true);
  ASSERT_EQ(1, CNavInstructionsRenderer::GetPlaceCount(car));
  TStoredLandmark place;
  ASSERT_TRUE(CNavInstructionsRenderer::GetPlaceAt(car, 0, place));
  const tq7Api::ICoordinates& at = stopped.GetQualifiedCoordinates().GetCoordinates();
  EXPECT_DOUBLE_EQ(at.GetLatitude(), place.latitude);
  EXPECT_DOUBLE_EQ(at.GetLongitude(), place.longitude);
  EXPECT_EQ(Text(c->GetUIString(729)), Text(place.name));
  EXPECT_FALSE(place.name.IsEmpty());
  const tq7Api::ILandmark* saved = car.GetLandmarkAt(0);
  ASSERT_NE(nullptr, saved);
  // (The place keeps the address the map gives it: here the town.)
  bool inTown = false;
  for (uint32 field = 0; field < 20; ++field) {
    const tq7Api::IString& part = saved->GetAddressInfo().GetField(field);
    inTown = inTown || (part.GetBuffer() && Text(tq7PWString(part.GetBuffer())) == "Andorra la Vella");
  }
  EXPECT_TRUE(inTown) << "the car place's address";
  // Taken out again: the one car place replaced, not a second one.
  c->SetCarKitIndicator(false, true);
  EXPECT_EQ(1, CNavInstructionsRenderer::GetPlaceCount(car));
}

// The icons every guidance frame asks for: the panel pieces, the clock and
// travel-time icons, the battery, the given ones and the turn's own icon.
std::vector<uint32> GuidanceIcons(CNavigationInfo* info, std::vector<uint32> more) {
  std::vector<uint32> ids = {22158, 22159, 6039, 6050, 6059};
  for (uint32 id = 24259; id <= 24267; ++id) ids.push_back(id);
  ids.insert(ids.end(), more.begin(), more.end());
  const uint32 turn = info->GetTurnIcon(CNavigationInfo::kNextTurn).GetId();
  if (turn != 0xFFFFFFFFu) ids.push_back(turn);
  return ids;
}

// Each colour byte of p within tolerance of the icon's synthetic colour.
bool Near(uint32 p, uint32 colour, int tolerance) {
  for (int k = 0; k < 3; ++k)
    if (std::abs(int(p >> (8 * k) & 0xFF) - int(colour >> (8 * k) & 0xFF)) > tolerance) return false;
  return true;
}

// The junction pieces of the synthetic artwork (arms, ring, marks, route
// arrows) as vector records of the real icon file (vector records carry the
// natural size the junction picture is composed by), in the artwork's key
// colours.
class JunctionArtwork {
 public:
  JunctionArtwork() { guidance_test::AddJunctionArtwork(pieces); }
  std::vector<uint32> Ids() const {
    std::vector<uint32> ids;
    for (const auto& p : pieces.pieces) ids.push_back(p.first);
    return ids;
  }
  bool Draw(uint32 id, std::vector<uint8>& cvg) const {
    auto it = pieces.pieces.find(id);
    if (it == pieces.pieces.end()) return false;
    return guidance_test::SyntheticPieces::VectorRecord(it->second, cvg);
  }

 private:
  guidance_test::SyntheticPieces pieces;
};

// The guidance frame in portrait by day: the panel shows the junction
// picture of the instruction's turn (grey arms, the white route arrow), not
// the database's plain turn icon; the bottom boxes carry their texts.
// Picture: navscreen_junction_guidance.png.
// The speed check of the engine's frames asks the common UI's layout manager
// for the guided position's speed and for the speed alarm's limit, both in
// the display's unit (km/h here), and keeps the pair it read.
TEST_F(NavScreenFrameTest, TheSpeedCheckReadsThePositionsSpeedAndTheAlarmsLimitInTheDisplaysUnit) {
  CNavigationInfo* info = StartGuidedRoute();
  ASSERT_NE(nullptr, info);
  CNavInstructionsRenderer* c = CNavInstructionsRenderer::GetInstance();
  tq7CommonUi::CTQ7NavLayoutMgr* layout = nullptr;
  CNavScreenLayoutRenderer* renderer = nullptr;
  ASSERT_NO_FATAL_FAILURE(WireController(info, layout, renderer));
  c->GetSettings()->SetBool(tq7Api::ITQ7CommonUiSettings::EUCSSpeedOn, true);
  c->GetSettings()->SetDouble(tq7Api::ITQ7CommonUiSettings::EUCSAlarmSpeedThresholdInsideBuildUpAreas, 5);
  tq7ApiImpl::TPositionImpl moving;
  moving.Assign(*static_cast<const tq7ApiImpl::TPositionImpl*>(info->GetInstructionPosition()));
  moving.SetHasSpeed(true);
  moving.SetSpeed(16.0);  // 57.6 km/h
  info->SetPosition(moving);
  // (The controller's view of its layout manager.)
  ::CTQ7NavLayoutMgr& display = *c->GetNavLayout();
  EXPECT_EQ(58.0, display.GetCurrentSpeed());
  // No speed alarm yet: the limit is 250 km/h.
  double limit = 0, second = 0;
  display.GetSpeedLimit(limit, second);
  EXPECT_EQ(250.0, limit);
  EXPECT_EQ(0.0, second);
  c->CheckSpeedAlarm();

  // The alarm's limit of 13.9 m/s, as the alarm service reports it to the
  // controller's alarms: 50 km/h.
  c->GetAlarms().DisplayAlarm(2, tq7PWString(), true, true, 13.8889f, true);
  display.GetSpeedLimit(limit, second);
  EXPECT_EQ(50.0, limit);
  c->CheckSpeedAlarm();
  float shownLimit = 0, shownSecond = -1;
  ASSERT_TRUE(layout->GetTimeDistanceSpeed().GetShownValues(shownLimit, shownSecond));
  EXPECT_EQ(50.0f, shownLimit);
  EXPECT_EQ(0.0f, shownSecond);
}

TEST_F(NavScreenFrameTest, ThePanelShowsTheTurnsJunctionPictureWithTheBoxesAndTheRouteStrip) {
  CNavigationInfo* info = StartGuidedRoute();
  ASSERT_NE(nullptr, info);
  // Guidance gives the turn ahead its junction geometry.
  for (int i = 0; i < 40 && info->GetJunctionIcon().GetTemplate() <= 0; ++i) Tick(950);
  ASSERT_GT(info->GetJunctionIcon().GetTemplate(), 0) << "the turn ahead has a junction picture";
  JunctionArtwork artwork;
  std::vector<uint32> ids = artwork.Ids();
  for (uint32 id : {22158u, 22159u, 6039u, 6050u, 6059u, 20111u, 20112u, 20113u}) ids.push_back(id);
  for (uint32 id = 24259; id <= 24267; ++id) ids.push_back(id);
  const uint32 turn = info->GetTurnIcon(CNavigationInfo::kNextTurn).GetId();
  if (turn != 0xFFFFFFFFu) ids.push_back(turn);
  testing_graphics::RealIcons icons(ids, 64, [&](uint32 id, std::vector<uint8>& cvg) { return artwork.Draw(id, cvg); });
  ASSERT_TRUE(icons.ok);

  tq7CommonUi::CTQ7NavLayoutMgr* layout = nullptr;
  CNavScreenLayoutRenderer* renderer = nullptr;
  ASSERT_NO_FATAL_FAILURE(WireController(info, layout, renderer));
  // The host's turn-icon colours: a dark outline, grey arms, a blue arrow
  // with a white edge.
  service->Customization().SetTurnIconColors(0xFFFFFFFFu, 0xFF1F5FD0u, 0xFFAFAFAFu, 0xFF404040u);
  DrawFrames(2);
  const CNavGuidancePanel* panel = renderer->GetPanel();
  ASSERT_NE(nullptr, panel);
  // The turn the voice announced stays on the panel until the vehicle has
  // left its junction; then the fork ahead, whose picture has a side arm.
  auto sideArm = [&] {
    const CAbstractGeometry* g = info->GetJunctionIcon().GetGeometry();
    if (!g || info->GetJunctionIcon().GetTemplate() <= 0) return false;
    for (uint32 i = 0; i < g->GetItemCount(); ++i)
      if (g->GetItem(i).GetSideRoad() == 1) return true;
    return false;
  };
  for (int i = 0; i < 400 && !sideArm(); ++i) DrawFrames(1);
  ASSERT_TRUE(sideArm()) << "the fork ahead";
  // A new turn may widen the panel, which then fades in over 350 ms of the
  // clock: the picture is read once it stands at full strength.
  DrawFrames(2);
  for (int i = 0; i < 20 && panel->IsFading(); ++i) DrawFrames(1);
  ASSERT_FALSE(panel->IsFading());
  ASSERT_EQ(255, panel->GetAlpha());
  pixels = gl->readPixels();
  testing_graphics::DumpFramebuffer(*gl, "navscreen_junction_guidance.png");

  // The turn icon: the blue route arrow and grey side arms on the light
  // panel; a texture per turn, not per frame.
  const recti icon = panel->GetElement(3);
  ASSERT_GT(icon.Width(), 20);
  const int area = icon.Width() * icon.Height();
  int arrow = 0;
  for (int y = icon.top; y < icon.bottom; ++y)
    for (int x = icon.left; x < icon.right; ++x) {
      const uint32 p = Pixel(x, y);
      arrow += (p & 0xFF) < 90 && (p >> 16 & 0xFF) > 150;
    }
  const int arms = CountLevel(icon, 150, 200), light = CountLevel(icon, 235, 255);
  EXPECT_GT(arrow, area / 30) << "the blue route arrow";
  EXPECT_GT(arms, area / 60) << "the junction's grey side arms";
  EXPECT_GT(light, area / 4) << "the panel around the junction";
  // (the junction picture is made square, as large as the icon's box allows)
  const int side = std::min(icon.Width(), icon.Height());
  EXPECT_GE(wayline_test::TextureUploadsOf(side, side), 1);
  EXPECT_LE(wayline_test::TextureUploadsOf(side, side), 3) << "the picture is kept while the turn stays";
  // Distance, arrival and speed boxes with their texts.
  EXPECT_GT(Ink(panel->GetElement(2)), 30) << "the distance to the turn";
  for (int32 e : {9, 10}) {
    const recti box = panel->GetElement(e);
    ASSERT_GT(box.Width(), 0) << e;
    EXPECT_EQ(kH, box.bottom) << e;
    EXPECT_GT(Ink(box), 20) << "the texts of box " << e;
  }
  // The map's compass moved to the control square right under the panel
  // (element 21).
  const recti square = panel->GetElement(21);
  ASSERT_GT(square.Width(), 0);
  EXPECT_EQ(panel->GetElement(1).bottom + panel->GetMargin(), square.top);
  EXPECT_EQ(kW - panel->GetMargin(), square.right);
  const tq7Api::TScreenRect compass = service->GetPreferences()->GetScreenElementArea(CMapService::kCompass);
  EXPECT_EQ(square.left, compass.x);
  EXPECT_EQ(square.top, compass.y);
  EXPECT_EQ(square.Width(), compass.width);
  EXPECT_EQ(square.Height(), compass.height);
  EXPECT_EQ(1, wayline_test::ElementAreasSet(compass.x, compass.y, compass.width, compass.height))
      << "placed once, not in every frame";
  // The panel's edges as the map screen asks them.
  recti bgRect;
  EXPECT_FALSE(renderer->GetPanelRect(nullptr, bgRect));
  ASSERT_TRUE(renderer->GetPanelRect(service, bgRect));
  EXPECT_EQ(panel->GetElement(1).bottom, bgRect.bottom);
  EXPECT_EQ(bgRect.bottom, renderer->GetPanelBottom());
  EXPECT_EQ(kH - panel->GetBottomRowHeight(), renderer->GetMapBottom(kH));
  navigation().StopSimulation();
}


// The route information screen's strip of each route the request computed:
// the active route in absolute values, an alternative in comparison with
// it, drawn by the host at its place over its own background.
TEST_F(NavScreenFrameTest, TheRouteStripOfAnAlternativeShowsItsDifferencesToTheActiveRoute) {
  CNavigationInfo* info = StartGuidedRoute();
  ASSERT_NE(nullptr, info);
  ASSERT_GE(routes.GetCount(), 2u) << "the main route and an alternative";
  std::vector<uint32> ids = {20111, 20112, 20113, 22169, 22172};
  for (uint32 id = 24259; id <= 24267; ++id) ids.push_back(id);
  testing_graphics::RealIcons icons(ids, 64);
  ASSERT_TRUE(icons.ok);
  navigationControl.list = &routes;
  navigationControl.active = 0;
  tq7CommonUi::CTQ7NavLayoutMgr* layout = nullptr;
  CNavScreenLayoutRenderer* renderer = nullptr;
  ASSERT_NO_FATAL_FAILURE(WireController(info, layout, renderer));
  CNavInstructionsRenderer* c = CNavInstructionsRenderer::GetInstance();
  const tq7ApiImpl::CRouteImpl* active = routes.GetRoute(0);
  const tq7ApiImpl::CRouteImpl* other = routes.GetRoute(1);
  DrawFrames(2);
  // Outside the route information layout the strip has no size.
  int32 w = -1, h = -1;
  c->GetRouteDescriptionSize(other, w, h);
  EXPECT_EQ(0, w);
  EXPECT_EQ(0, h);

  c->SetDisplayStyleKind(eDSKRouteInfo, service);
  DrawFrames(1);
  ASSERT_EQ(CNavGuidancePanel::eLTRouteDescription, renderer->GetLayout());
  // Absolute values: the alternative's own time and distance.
  c->GetRouteDescriptionSize(other, w, h);
  EXPECT_GT(w, 0);
  EXPECT_GT(h, 0);
  EXPECT_EQ(1, renderer->GetCurrentItem()) << "the route's place in the navigation's list";
  const std::string plainTime = Text(renderer->GetStripTimeValue());
  const std::string plainDistance = Text(renderer->GetStripDistanceValue());
  ASSERT_FALSE(plainTime.empty());
  EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(plainTime[0]))) << plainTime;
  EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(plainDistance[0]))) << plainDistance;
  EXPECT_EQ(0, renderer->GetStripTrafficDelayMinutes());
  EXPECT_TRUE(renderer->GetStripTexts().hasTraffic) << "the navigation's own route: the delay symbol shows";

  // Comparison: the active route keeps its absolute values, the
  // alternative shows "+" or "-" and the difference in whole minutes and
  // in distance.
  renderer->SetLayout(CNavGuidancePanel::eLTRouteDescription, 1);
  int32 aw = 0, ah = 0;
  c->GetRouteDescriptionSize(active, aw, ah);
  EXPECT_EQ(0, renderer->GetCurrentItem());
  const std::string activeTime = Text(renderer->GetStripTimeValue());
  ASSERT_FALSE(activeTime.empty());
  EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(activeTime[0]))) << activeTime;
  c->GetRouteDescriptionSize(other, w, h);
  const int32 dt = other->GetDuration() - active->GetDuration(), dd = other->GetLength() - active->GetLength();
  const std::string time = Text(renderer->GetStripTimeValue()), distance = Text(renderer->GetStripDistanceValue());
  ASSERT_GE(time.size(), 2u) << time;
  ASSERT_GE(distance.size(), 2u) << distance;
  EXPECT_EQ(dt < 0 ? '-' : '+', time[0]) << time << " for " << dt << " s";
  EXPECT_EQ(dd < 0 ? '-' : '+', distance[0]) << distance << " for " << dd << " m";
  const int32 a = std::abs(dt);
  EXPECT_EQ(a / 60 + (a % 60 >= 30 ? 1 : 0), std::atoi(time.c_str() + 1)) << time << " for " << dt << " s";
  const std::string unit = Text(renderer->GetStripDistanceUnit());
  const double shown = std::atof(distance.c_str() + 1) * (unit == "KM" || unit == "km" ? 1000.0 : 1.0);
  EXPECT_NEAR(std::abs(dd), shown, std::max(60.0, std::abs(dd) * 0.06)) << distance << " " << unit << " for " << dd;
  EXPECT_NE(plainTime, time);

  // Drawn at the host's place over its light background after the frame.
  DrawFrames(1);
  const int32 x = (kW - w) / 2, y = kH / 2 + 40;
  glEnable(GL_SCISSOR_TEST);
  glScissor(x, kH - y - h, w, h);
  glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
  pixels = gl->readPixels();
  const recti strip(x, y, x + w, y + h);
  const int before = Ink(strip);
  c->DrawRouteDescription(other, x, y);
  pixels = gl->readPixels();
  testing_graphics::DumpFramebuffer(*gl, "navscreen_route_strip_compare.png");
  EXPECT_GT(Ink(strip), before + 40) << "the difference's figures and the icons";
  EXPECT_GT(Grey(x + 2, y + 2), 200) << "the host's background stays";
  navigation().StopSimulation();
}

// A "CUSTOM" route shown on the map gets its route strip as its label: the
// controller measures the strip for the label and draws it inside the
// label's box in the engine's frame. Outside the route information layout
// the strip has no size and the route shows no label.
TEST_F(NavScreenFrameTest, ACustomRoutesLabelOnTheMapCarriesItsRouteStrip) {
  CNavigationInfo* info = StartGuidedRoute();
  ASSERT_NE(nullptr, info);
  ASSERT_GE(routes.GetCount(), 2u) << "the main route and an alternative";
  std::vector<uint32> ids = {20111, 20112, 20113, 22169, 22172};
  for (uint32 id = 24259; id <= 24267; ++id) ids.push_back(id);
  testing_graphics::RealIcons icons(ids, 64);
  ASSERT_TRUE(icons.ok);
  navigationControl.list = &routes;
  navigationControl.active = 0;
  tq7CommonUi::CTQ7NavLayoutMgr* layout = nullptr;
  CNavScreenLayoutRenderer* renderer = nullptr;
  ASSERT_NO_FATAL_FAILURE(WireController(info, layout, renderer));
  CNavInstructionsRenderer* c = CNavInstructionsRenderer::GetInstance();
  const tq7ApiImpl::CRouteImpl* other = routes.GetRoute(1);
  const tq7ApiImpl::TStringImpl custom("CUSTOM");
  // A white route with a light grey border: the label's box is light.
  ASSERT_EQ(0, service->GetRoutesCollection()->AddRoute(*other, 0xFFFFFFFFu, 0xFFD0D0D0u, 0xFFD0D0D0u, 0, -1,
                                                        &custom, 0xFF000000u, 0xFFFFFFFFu, 0xFF000000u));
  DrawFrames(2);
  EXPECT_EQ(nullptr, navigation().FindRouteLabel(other->GetRouteId())) << "no strip in the guidance layout";

  c->SetDisplayStyleKind(eDSKRouteInfo, service);
  DrawFrames(2);
  ASSERT_EQ(CNavGuidancePanel::eLTRouteDescription, renderer->GetLayout());
  int32 w = 0, h = 0;
  c->GetRouteDescriptionSize(other, w, h);
  ASSERT_GT(w, 0);
  ASSERT_GT(h, 0);
  const CRouteLabel* label = navigation().FindRouteLabel(other->GetRouteId());
  ASSERT_NE(nullptr, label);
  EXPECT_EQ(1, label->m_labelKind);
  EXPECT_EQ(1, label->m_drawnExternally);
  EXPECT_EQ(recti(0, 0, w, h), label->GetContentRect()) << "the strip's size";
  EXPECT_EQ(0xE6FFFFFFu, label->m_fillColour);
  EXPECT_EQ(0xE6D0D0D0u, label->m_borderColour);
  ASSERT_FALSE(label->m_anchors.empty());
  // The map centred on the label's place.
  const vec2i at = label->m_anchors[size_t(label->m_chosenAnchor)];
  service->SetCenterEx(tq7ApiImpl::TCoordinates(at.y / 100000.0, at.x / 100000.0, 0), nullptr, nullptr, -1,
                       vec2i(kW / 2, kH / 2), 0, nullptr);
  DrawFrames(2);
  ASSERT_EQ(label, navigation().FindRouteLabel(other->GetRouteId()));
  rectf box;
  ASSERT_TRUE(label->GetScreenRect(box, vec2(float(at.x), float(at.y)), label->m_chosenKind));
  const recti inside(std::max(0, int(box.left)), std::max(0, int(box.top)), std::min(kW, int(box.right)),
                     std::min(kH, int(box.bottom)));
  ASSERT_GT(inside.Width(), w / 2) << "the label stands on the screen";
  ASSERT_GT(inside.Height(), h / 2);
  pixels = gl->readPixels();
  testing_graphics::DumpFramebuffer(*gl, "navscreen_custom_route_label.png");
  // The strip's dark figures inside the label's box; back in the guidance
  // layout the label and its figures go.
  const int ink = Ink(inside);
  EXPECT_GT(ink, 40) << "the strip's time and distance";
  c->SetDisplayStyleKind(eDSKNavigation, service);
  Frames(2);
  EXPECT_EQ(nullptr, navigation().FindRouteLabel(other->GetRouteId()));
  EXPECT_LT(Ink(inside) + 40, ink);
  navigation().StopSimulation();
}

// Beside a second map in augmented mode the drawn map's panel is laid out
// but not drawn, and its rectangles are kept apart from those of the plain
// screen; with the drawn map itself in augmented mode the panel shows all
// its boxes whatever variant was asked.
TEST_F(NavScreenFrameTest, BesideAMapInAugmentedModeThePanelIsLaidOutButNotDrawn) {
  CNavigationInfo* info = StartGuidedRoute();
  ASSERT_NE(nullptr, info);
  std::vector<uint32> ids = {22158, 22159, 6039, 6050, 6059};
  for (uint32 id = 24259; id <= 24267; ++id) ids.push_back(id);
  testing_graphics::RealIcons icons(ids, 64);
  ASSERT_TRUE(icons.ok);
  CMapService* second = client().CreateMapService(nullptr);
  ASSERT_NE(nullptr, second);
  wayline_test::TwoMapServices* services = new wayline_test::TwoMapServices(service, second, frameWidth, frameHeight);
  screen.reset(services);
  wayline_test::TwoMapServices& two = *services;
  tq7CommonUi::CTQ7NavLayoutMgr* layout = nullptr;
  CNavScreenLayoutRenderer* renderer = nullptr;
  ASSERT_NO_FATAL_FAILURE(WireController(info, layout, renderer));
  DrawFrames(20);
  const CNavGuidancePanel* panel = renderer->GetPanel();
  ASSERT_NE(nullptr, panel);
  // (The fade runs on the wall clock: up to five seconds of it on a loaded machine.)
  for (int i = 0; i < 250 && panel->IsFading(); ++i) {
    usleep(20000);
    DrawFrames(1);
  }
  ASSERT_FALSE(panel->IsFading());
  pixels = gl->readPixels();
  const recti plain = panel->GetElement(0, 1);
  ASSERT_GT(plain.Width(), 0);
  const int32 area = plain.Width() * plain.Height();
  EXPECT_GT(CountLevel(plain, 248, 255), area / 2) << "the light panel drawn";
  const recti dist = panel->GetElement(0, 2);
  EXPECT_EQ(2, renderer->HitTest((dist.left + dist.right) / 2, (dist.top + dist.bottom) / 2, service));
  recti r;
  EXPECT_TRUE(renderer->GetPanelRect(service, r));

  // The second map in augmented mode: this map's panel is not drawn, its
  // control square moves to the top, a touch on the panel's place finds
  // nothing; the plain screen's rectangles stay as they were.
  two.secondInAR = true;
  DrawFrames(3);
  pixels = gl->readPixels();
  testing_graphics::DumpFramebuffer(*gl, "navscreen_beside_augmented_view.png");
  EXPECT_EQ(1, renderer->ModeIndexOf(service));
  EXPECT_LT(CountLevel(plain, 248, 255), area / 10) << "no panel over the map";
  EXPECT_FALSE(renderer->GetPanelRect(service, r)) << "no panel beside the augmented view";
  EXPECT_EQ(-1, renderer->HitTest((dist.left + dist.right) / 2, (dist.top + dist.bottom) / 2, service));
  const recti square = panel->GetElement(1, 21);
  ASSERT_GT(square.Width(), 0);
  EXPECT_EQ(panel->GetMargin(), square.top) << "the control square at the top";
  EXPECT_EQ(plain.left, panel->GetElement(0, 1).left);
  EXPECT_EQ(plain.Width(), panel->GetElement(0, 1).Width());

  // Back to the plain screen: the panel again, without a new fade (its
  // width did not change).
  two.secondInAR = false;
  DrawFrames(3);
  pixels = gl->readPixels();
  EXPECT_FALSE(panel->IsFading());
  EXPECT_GT(CountLevel(plain, 248, 255), area / 2);
  EXPECT_TRUE(renderer->GetPanelRect(service, r));

  // The drawn map in augmented mode with the variant without bottom boxes
  // asked: the full panel with its arrival and distance boxes.
  renderer->SetLayout(CNavGuidancePanel::eLTNavigation, 1);
  DrawFrames(2);
  EXPECT_FALSE(panel->HasHandler(9)) << "the variant without the bottom boxes";
  two.mainInAR = true;
  renderer->SetLayout(CNavGuidancePanel::eLTNavigation, 1);
  DrawFrames(2);
  EXPECT_EQ(2, renderer->ModeIndexOf(service));
  EXPECT_EQ(1, renderer->ModeIndexOf(second));
  EXPECT_TRUE(panel->HasHandler(9));
  EXPECT_TRUE(panel->HasHandler(10));
  EXPECT_GT(panel->GetElement(2, 9).Width(), 0);
  two.mainInAR = false;
  navigation().StopSimulation();
}

// The layout manager's marker refresh reaches the map service's overlays:
// with an overlay shown the scene is asked to draw the map again (its
// markers laid out anew), without one nothing happens.
TEST_F(NavScreenFrameTest, TheMarkerRefreshRedrawsTheMapOfEachShownOverlay) {
  CNavigationInfo* info = StartGuidedRoute();
  ASSERT_NE(nullptr, info);
  tq7CommonUi::CTQ7NavLayoutMgr* layout = nullptr;
  CNavScreenLayoutRenderer* renderer = nullptr;
  ASSERT_NO_FATAL_FAILURE(WireController(info, layout, renderer));
  navigation().StopSimulation();  // the map stays where it is
  DrawFrames(3);
  ASSERT_EQ(0u, scene().GetRedrawMask() & 3u) << "the settled map asks for no frame";
  layout->RefreshMarkers();
  EXPECT_EQ(0u, scene().GetRedrawMask() & 3u) << "no overlay: nothing to refresh";

  // (Every query for the markers of a tile counted, answered by the test
  // with no markers.)
  wayline_test::QueriedMarkerOverlay overlay(0x4A1, 16);
  ASSERT_EQ(0, service->GetMarkerOverlays()->AddOverlay(&overlay));
  for (int i = 0; i < 40 && overlay.queries == 0; ++i) DrawFrames(1);
  ASSERT_GT(overlay.queries, 0) << "the shown tiles' markers asked for";
  overlay.AnswerAll();
  DrawFrames(3);
  ASSERT_EQ(0u, scene().GetRedrawMask() & 3u);
  layout->RefreshMarkers();
  EXPECT_EQ(3u, scene().GetRedrawMask() & 3u) << "the overlay's map drawn again";
  DrawFrames(2);
  EXPECT_EQ(0u, scene().GetRedrawMask() & 3u) << "drawn";
  overlay.AnswerAll();
  ASSERT_EQ(0, service->GetMarkerOverlays()->RemoveOverlay(0));
}

// A paused simulation keeps the guidance layout: the step-by-step layout
// is refused while the simulation service reports its run paused and taken
// once the run goes on.
TEST_F(NavScreenFrameTest, APausedSimulationKeepsTheGuidanceLayoutUntilItRunsAgain) {
  CNavigationInfo* info = StartGuidedRoute();
  ASSERT_NE(nullptr, info);
  tq7CommonUi::CTQ7NavLayoutMgr* layout = nullptr;
  CNavScreenLayoutRenderer* renderer = nullptr;
  ASSERT_NO_FATAL_FAILURE(WireController(info, layout, renderer));
  CNavInstructionsRenderer* c = CNavInstructionsRenderer::GetInstance();
  DrawFrames(2);
  EXPECT_FALSE(layout->IsSimulationPaused());
  ASSERT_EQ(0, navigation().PauseSimulation());
  EXPECT_TRUE(layout->IsSimulationPaused());
  EXPECT_FALSE(layout->ShowNavigationLayout());
  DrawFrames(2);
  EXPECT_EQ(eDSKNavigation, c->GetStyleKind(service));
  EXPECT_EQ(CNavGuidancePanel::eLTNavigation, renderer->GetLayout());
  ASSERT_EQ(0, navigation().ResumeSimulation());
  EXPECT_FALSE(layout->IsSimulationPaused());
  EXPECT_TRUE(layout->ShowNavigationLayout());
  DrawFrames(2);
  EXPECT_EQ(eDSKStepByStep, c->GetStyleKind(service));
  EXPECT_EQ(CNavGuidancePanel::eLTStepByStep, renderer->GetLayout());
  navigation().StopSimulation();
}

// An 800 x 480 screen whose styles also place the mute icon, the menu and
// the demo panel.
class NavScreenLandscapeTest : public NavScreenFrameTest {
 protected:
  NavScreenLandscapeTest() : NavScreenFrameTest(800, 480) {
    using wayline_test::StyleElement;
    extraStyle = StyleElement("EMINextTurnMute", 10, 0, 50, 50) + StyleElement("EMIMenu", 420, 0, 60, 60) +
                 StyleElement("EMIDemoModePanel", 0, 300, 480, 50, 24);
  }
};

// The guidance frame in landscape at night: the panel dark with light
// texts; the manager draws the mute icon under the panel, the menu icon
// centred on the right edge and, five seconds into the simulation, the
// demo panel fading in (a black plate with its white word, centred).
// Picture: navscreen_landscape_night.png.
TEST_F(NavScreenLandscapeTest, TheNightFrameShowsTheDarkPanelTheMuteAndMenuIconsAndTheFadingDemoPanel) {
  const int W = frameWidth, H = frameHeight;
  CNavigationInfo* info = StartGuidedRoute();
  ASSERT_NE(nullptr, info);
  wayline_test::MarkedMapServices* marked = new wayline_test::MarkedMapServices(service, W, H);
  screen.reset(marked);
  testing_graphics::RealIcons icons(GuidanceIcons(info, {NavLayout::kMenuIcon, NavLayout::kMuteIcon}), 64);
  ASSERT_TRUE(icons.ok);
  CNavInstructionsRenderer* c = CNavInstructionsRenderer::GetInstance();
  tq7CommonUi::CTQ7NavLayoutMgr* layout = nullptr;
  CNavScreenLayoutRenderer* renderer = nullptr;
  ASSERT_NO_FATAL_FAILURE(WireController(info, layout, renderer));
  c->SetMute(true);
  service->GetPreferences()->SetNightColors(true, 0);
  // The street name shows for five seconds of the simulation, then the
  // demo panel; a second and a half into its fade.
  DrawFrames(20);
  EXPECT_FALSE(layout->IsElementVisible(NavLayout::kDemoPanel));
  for (int i = 0; i < 200 && !layout->IsElementVisible(NavLayout::kDemoPanel); ++i) DrawFrames(1);
  ASSERT_TRUE(layout->IsElementVisible(NavLayout::kDemoPanel));
  DrawFrames(30);
  pixels = gl->readPixels();
  testing_graphics::DumpFramebuffer(*gl, "navscreen_landscape_night.png");
  // What the frame shows at this moment: the car near the roundabout of
  // the route's start (how far round depends on where the simulation has
  // got to: "10 M" or "20 M" before its exit 49 m from the start; on a
  // loaded machine it may already have left it, and the next instruction
  // lies kilometres on); the demo panel in the place of the current
  // street's bar; the distance to the destination (6.7 km at the start)
  // and the travel time in the bottom boxes.
  const TGuidanceFacts& facts = renderer->GetLastFacts();
  const std::string unit = Text(facts.distanceUnit);
  EXPECT_TRUE(unit == "M" || unit == "KM") << unit;
  if (unit == "M") {
    EXPECT_LT(std::atoi(Text(facts.distanceValue).c_str()), 50) << Text(facts.distanceValue);
  }
  EXPECT_FALSE(layout->IsElementVisible(NavLayout::kCurrentStreet)) << "the street bar gave way to the demo panel";
  EXPECT_TRUE(facts.showDistanceToDestination);
  EXPECT_EQ("KM", Text(facts.speedUnit));
  const double toDestination = std::atof(Text(facts.speedValue).c_str());
  EXPECT_TRUE(toDestination >= 6.0 && toDestination <= 6.7) << Text(facts.speedValue);
  EXPECT_TRUE(facts.showTravelTime);

  const CNavGuidancePanel* panel = renderer->GetPanel();
  ASSERT_NE(nullptr, panel);
  EXPECT_TRUE(panel->IsLandscape());
  EXPECT_TRUE(renderer->GetLastFacts().night);
  // The night panel: dark, its distance in light ink.
  const recti bg = panel->GetElement(1), dist = panel->GetElement(2);
  ASSERT_GT(bg.Width(), 0);
  EXPECT_LT(Grey(bg.right - 6, bg.bottom - 4), 60) << "the panel's night background";
  EXPECT_GT(CountLevel(dist, 200, 255), 30) << "the distance in light ink";
  EXPECT_LT(CountLevel(dist, 200, 255), dist.Width() * dist.Height() / 2);

  const std::vector<int32>& own = layout->GetOwnDrawnElements();
  auto drew = [&](int32 id) { return std::find(own.begin(), own.end(), id) != own.end(); };
  // The menu: 420 .. 480 of the style's 480 across, its 60 high taken
  // three fifths, centred in the height; its colour over the map (alpha
  // 228), its black quarter at the top left.
  EXPECT_TRUE(drew(NavLayout::kMenu));
  const uint32 menu = testing_graphics::TestScene::IconColor(NavLayout::kMenuIcon);
  const int menuTop = (H - 36) / 2;
  EXPECT_TRUE(Near(Pixel(W - 20, menuTop + 30), menu, 40)) << std::hex << Pixel(W - 20, menuTop + 30);
  EXPECT_LT(Grey(W - 95, menuTop + 2), 40) << "the icon's black quarter";
  // Above the icon the map (whose road shields may stand right above it):
  // the icon's colour along a row across it, not along the row above.
  int across = 0, above = 0;
  for (int x = W - 95; x < W - 5; ++x) {
    across += Near(Pixel(x, menuTop + 30), menu, 40);
    above += Near(Pixel(x, menuTop - 6), menu, 40);
  }
  EXPECT_GT(across, 80);
  EXPECT_LT(above, across / 2) << "above the icon the map";
  // The mute icon: its top half the margin below the panel plus twice its
  // left edge.
  EXPECT_TRUE(drew(NavLayout::kMute));
  const int muteLeft = 16, muteTop = renderer->GetMuteIconAnchor() + 2 * muteLeft;
  EXPECT_TRUE(Near(Pixel(muteLeft + 60, muteTop + 20), testing_graphics::TestScene::IconColor(NavLayout::kMuteIcon), 40))
      << std::hex << Pixel(muteLeft + 60, muteTop + 20);

  // The demo panel: about 0.102 of full opacity a millisecond, centred on
  // its word.
  EXPECT_TRUE(drew(NavLayout::kDemoPanel));
  const int alpha = layout->GetDemoPanelAlpha();
  EXPECT_GT(alpha, 100);
  EXPECT_LT(alpha, 230);
  const recti demo = layout->GetDemoPanelBox();
  ASSERT_GT(demo.Width(), 20);
  EXPECT_LT(demo.Width(), W / 2) << "the box fits its word, not the style's full width";
  EXPECT_NEAR(W / 2, (demo.left + demo.right) / 2, 2);
  EXPECT_GT(CountLevel(demo, 110, 255), 20) << "the word, white at the panel's alpha";
  EXPECT_GT(CountLevel(demo, 0, 40), demo.Width() * demo.Height() / 3) << "the black plate";

  // Over a map that does not follow the vehicle (and the vehicle standing)
  // nothing else draws the map again: the fading panel asks for its own
  // frames, so its fade goes on.
  ASSERT_EQ(0, navigation().PauseSimulation());
  service->UnlockPosition();
  ASSERT_FALSE(service->IsPositionLocked());
  DrawFrames(1);
  const int32 fading = layout->GetDemoPanelAlpha();
  ASSERT_TRUE(layout->IsElementVisible(NavLayout::kDemoPanel));
  ASSERT_GT(fading, 0);
  ASSERT_LT(fading, 255);
  const int marksBefore = marked->marks;
  Ticks(10, 50);
  EXPECT_GE(marked->marks - marksBefore, 4) << "a redraw asked for 40 ms after each frame";
  EXPECT_GT(std::abs(layout->GetDemoPanelAlpha() - fading), 20) << "half a second on";
  navigation().StopSimulation();
}

// A style with a compass square.
class NavScreenCompassTest : public NavScreenFrameTest {
 protected:
  NavScreenCompassTest() { extraStyle = wayline_test::StyleElement("EMICompass", 400, 100, 60, 60); }
};

// During guidance along a vehicle route the map's compass shows only while
// the map does not follow the position; along a pedestrian route it always
// shows.
TEST_F(NavScreenCompassTest, TheCompassShowsUnlessAVehicleRouteIsFollowed) {
  CNavigationInfo* info = StartGuidedRoute();
  ASSERT_NE(nullptr, info);
  tq7CommonUi::CTQ7NavLayoutMgr* layout = nullptr;
  CNavScreenLayoutRenderer* renderer = nullptr;
  ASSERT_NO_FATAL_FAILURE(WireController(info, layout, renderer));
  tq7Api::IMapServicePreferences* prefs = service->GetPreferences();
  ASSERT_NE(nullptr, prefs);
  const struct {
    int32 transport;
    bool following;
    bool shown;
  } cases[] = {{0, true, false}, {2, true, true}, {0, false, true}, {2, false, true}};
  for (const auto& k : cases) {
    navigationControl.transport = k.transport;
    if (k.following)
      service->ShowCurrentPosition(false, nullptr, -1);
    else
      service->UnlockPosition();
    DrawFrames(2);
    ASSERT_EQ(k.following, tq7CommonUi::TQ7MapController::Get()->IsFollowingPosition()) << k.transport;
    EXPECT_EQ(k.shown, prefs->IsScreenElementVisible(tq7Api::kScreenElementCompass))
        << "transport " << k.transport << ", following " << k.following;
  }
  navigation().StopSimulation();
}

// A style whose distance background spans the whole bottom of the screen.
class NavScreenBottomBoxesTest : public NavScreenFrameTest {
 protected:
  NavScreenBottomBoxesTest() {
    extraStyle = wayline_test::StyleElement("EMIDistanceBgrMax", 0, 600, 480, 200) +
                 wayline_test::StyleElement("EMIArrivalTimeBgr", 240, 700, 240, 100);
  }
};

// A tap on the style's distance or arrival background is that element only
// where the guidance panel drew the distance box or the arrival box.
TEST_F(NavScreenBottomBoxesTest, TheDistanceAndArrivalBackgroundsAnswerOverThePanelsBoxes) {
  CNavigationInfo* info = StartGuidedRoute();
  ASSERT_NE(nullptr, info);
  // The icon service: the panel pieces, the turn icon, the clock and the battery.
  std::vector<uint32> ids = {22158, 22159, 6039, 6050, 6059};
  for (uint32 id = 24259; id <= 24267; ++id) ids.push_back(id);
  const uint32 turn = info->GetTurnIcon(CNavigationInfo::kNextTurn).GetId();
  if (turn != 0xFFFFFFFFu) ids.push_back(turn);
  testing_graphics::RealIcons icons(ids, 64);
  ASSERT_TRUE(icons.ok);
  tq7CommonUi::CTQ7NavLayoutMgr* layout = nullptr;
  CNavScreenLayoutRenderer* renderer = nullptr;
  ASSERT_NO_FATAL_FAILURE(WireController(info, layout, renderer));
  DrawFrames(50);
  CNavInstructionsRenderer* c = CNavInstructionsRenderer::GetInstance();
  const CNavGuidancePanel* panel = renderer->GetPanel();
  ASSERT_NE(nullptr, panel);
  const recti distance = panel->GetElement(10), arrival = panel->GetElement(9);
  ASSERT_GT(distance.Width(), 0);
  ASSERT_GT(arrival.Width(), 0);
  ASSERT_LT(distance.right, 240) << "the distance box lies left of the arrival background";
  ASSERT_GT(arrival.left, 240) << "the arrival box lies inside the arrival background";
  const int32 dx = (distance.left + distance.right) / 2, ax = (arrival.left + arrival.right) / 2;
  const struct {
    int32 x, y, element;
  } cases[] = {
      {dx, 620, cui::EMIDistanceBgrMax},  // above the box: its left and right edges decide
      {dx, 790, cui::EMIDistanceBgrMax},
      {ax, 750, cui::EMIArrivalTimeBgr},
      {ax, 650, -1},                   // the distance background only, beside its box
      {distance.right + 20, 790, -1},  // between the boxes
      {arrival.right + 15, 750, -1},   // the arrival background beside its box
  };
  for (const auto& k : cases)
    EXPECT_EQ(k.element, c->HitTestInstructionLayer(k.x, k.y, service)) << k.x << ", " << k.y;
  navigation().StopSimulation();
}

// A portrait screen whose styles place the status text over its background.
class NavScreenStatusTest : public NavScreenFrameTest {
 protected:
  NavScreenStatusTest() { extraStyle = wayline_test::StyleElement("EMIStatusText", 0, 760, 480, 40, 24); }
};

// In the status layout the manager draws the status background and the
// status words over it, one point smaller until they fit their rectangle,
// centred; at night the background is taken darkened. Picture:
// navscreen_status_text.png.
TEST_F(NavScreenStatusTest, TheStatusWordsShrinkIntoTheirBackgroundWhichDarkensAtNight) {
  CNavigationInfo* info = StartGuidedRoute();
  ASSERT_NE(nullptr, info);
  testing_graphics::RealIcons icons(GuidanceIcons(info, {BackgroundRenderer::kStatusIcon}), 64);
  ASSERT_TRUE(icons.ok);
  CNavInstructionsRenderer* c = CNavInstructionsRenderer::GetInstance();
  tq7CommonUi::CTQ7NavLayoutMgr* layout = nullptr;
  CNavScreenLayoutRenderer* renderer = nullptr;
  ASSERT_NO_FATAL_FAILURE(WireController(info, layout, renderer));
  c->SetDisplayStyleKind(eDSKStatus, service);
  c->GetStatusText().SetState(true);
  ASSERT_FALSE(c->GetStatusText().GetText().IsEmpty());
  DrawFrames(5);
  pixels = gl->readPixels();
  testing_graphics::DumpFramebuffer(*gl, "navscreen_status_text.png");

  const std::vector<int32>& own = layout->GetOwnDrawnElements();
  EXPECT_NE(own.end(), std::find(own.begin(), own.end(), NavLayout::kStatusTextBgr));
  EXPECT_NE(own.end(), std::find(own.begin(), own.end(), NavLayout::kStatusText));
  // The long words do not fit at 24 points across 480 pixels.
  const int32 size = layout->GetStatusFontSize();
  EXPECT_GT(size, 5);
  EXPECT_LT(size, 24);
  // The background's colour over the box (the record's 0, 760 .. 479,
  // 799), the white words inside it, centred.
  const recti box(0, 760, kW - 1, kH - 1);
  const uint32 plate = testing_graphics::TestScene::IconColor(BackgroundRenderer::kStatusIcon);
  EXPECT_TRUE(Near(Pixel(kW - 10, kH - 3), plate, 6)) << std::hex << Pixel(kW - 10, kH - 3);
  int minX = kW, maxX = -1, white = 0;
  for (int y = box.top; y < box.bottom; ++y)
    for (int x = box.left; x < box.right; ++x)
      if (Grey(x, y) > 235 && (Pixel(x, y) >> 8 & 0xFF) > 235) ++white, minX = std::min(minX, x), maxX = std::max(maxX, x);
  EXPECT_GT(white, 100) << "the status words";
  EXPECT_GT(minX, 0);
  EXPECT_LT(maxX, kW - 1);
  EXPECT_NEAR(kW / 2, (minX + maxX) / 2, 6);
  EXPECT_GT(maxX - minX, kW / 2) << "the words fill most of the width";
  const uint32 day = Pixel(kW - 10, kH - 3);
  // Outside the panel layouts the compass's square sits at the right edge
  // under the top; the map ends above the status background's bottom edge.
  EXPECT_EQ(CNavGuidancePanel::eLTNone, renderer->GetLayout());
  const recti square = renderer->GetPanel()->GetElement(21);
  ASSERT_GT(square.Width(), 0);
  const int32 margin = renderer->GetPanel()->GetMargin();
  EXPECT_EQ(margin, square.top);
  EXPECT_EQ(kW - margin, square.right);
  EXPECT_EQ(square.left, service->GetPreferences()->GetScreenElementArea(CMapService::kCompass).x);
  EXPECT_EQ(kH - (kH - 1), renderer->GetMapBottom(kH));

  // At night: the same piece darkened (its grey level, seven tenths of it).
  service->GetPreferences()->SetNightColors(true, 0);
  EXPECT_TRUE(layout->IsDarkenedElement(NavLayout::kStatusTextBgr));
  EXPECT_FALSE(layout->IsDarkenedElement(NavLayout::kStatusText));
  DrawFrames(3);
  pixels = gl->readPixels();
  const uint32 night = Pixel(kW - 10, kH - 3);
  const double grey = double((day & 0xFF) + (day >> 8 & 0xFF) + (day >> 16 & 0xFF)) / 3.0;
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(0.7 * grey, double(night >> (8 * k) & 0xFF), 6) << k;
  navigation().StopSimulation();
}

// A portrait screen whose styles place the information bubble.
class NavScreenBubbleTest : public NavScreenFrameTest {
 protected:
  NavScreenBubbleTest() {
    using wayline_test::StyleElement;
    extraStyle = StyleElement("EMIBubble", 40, 100, 400, 60) + StyleElement("EMIPushPinBubble", 0, 0, 20, 17) +
                 StyleElement("EMIBubbleDriveTo", 0, 0, 32, 32) + StyleElement("EMIBubbleGoTo", 0, 0, 24, 24);
  }
  // The bubble row's icons (the place during a simulation, its action) and
  // the background's pieces.
  static std::vector<uint32> BubblePieces() {
    std::vector<uint32> pieces = {22000, 22013, 22184, 22185};
    for (uint32 id = 22197; id <= 22243; ++id) pieces.push_back(id);
    return pieces;
  }
  // The controller wired with the map's own operations, which move the map;
  // the simulation stopped and the map at rest.
  void WireWithMapOperations(CNavigationInfo* info) {
    tq7CommonUi::CTQ7NavLayoutMgr* layout = nullptr;
    CNavScreenLayoutRenderer* renderer = nullptr;
    ASSERT_NO_FATAL_FAILURE(WireController(info, layout, renderer));
    CNavInstructionsRenderer* c = CNavInstructionsRenderer::GetInstance();
    TNavInstructionsServices wired = c->GetServices();
    wired.mapOperations = &operations;
    c->SetServices(wired);
    navigation().StopSimulation();
    DrawFrames(3);
    ASSERT_FALSE(service->IsMapAnimationRunning());
  }
  // (Kept by the fixture: the controller holds it until the tear-down.)
  tq7CommonUi::CTQ7CommonUiMapOperations operations;
};

// A tapped place's bubble in the guidance frame stands on the layout
// manager's segmented background: the left and right caps and the middle
// of its row, the tail under it pointing at the place (the bubble host's
// flat plate is not drawn). Picture: navscreen_bubble.png.
TEST_F(NavScreenBubbleTest, TheTappedPlacesBubbleStandsOnItsSegmentedBackground) {
  CNavigationInfo* info = StartGuidedRoute();
  ASSERT_NE(nullptr, info);
  testing_graphics::RealIcons icons(GuidanceIcons(info, BubblePieces()), 64);
  ASSERT_TRUE(icons.ok);
  CNavInstructionsRenderer* c = CNavInstructionsRenderer::GetInstance();
  tq7CommonUi::CTQ7NavLayoutMgr* layout = nullptr;
  CNavScreenLayoutRenderer* renderer = nullptr;
  ASSERT_NO_FATAL_FAILURE(WireController(info, layout, renderer));
  // The controller draws its bubble on the engine's GL renderer.
  std::vector<TTapItem> items(1);
  items[0].landmark.name = tq7PWString("Cafe Wayline");
  items[0].rect = TElementRect{220, 480, 40, 40};
  // The place the map shows at the tap (the bubble stays on it).
  tq7ApiImpl::TCoordinates under;
  ASSERT_EQ(0, service->ScreenToWorld(under, vec2i(240, 500)));
  items[0].landmark.latitude = under.GetLatitude();
  items[0].landmark.longitude = under.GetLongitude();
  c->HandleTapOnLandmark(items, 240, 500, false);
  ASSERT_TRUE(c->IsBubbleShown(0));
  DrawFrames(3);
  pixels = gl->readPixels();
  testing_graphics::DumpFramebuffer(*gl, "navscreen_bubble.png");
  ASSERT_NE(nullptr, c->GetBubble());
  ASSERT_TRUE(c->GetBubble()->IsShown(true));
  EXPECT_GT(wayline_test::BubbleBackgroundsDrawn(), 0);
  const recti R = c->GetBubble()->GetRect();
  ASSERT_EQ(1u, c->GetBubble()->GetRowCount());
  ASSERT_GT(R.Width(), 40);
  EXPECT_LE(R.bottom, 500) << "above the place";
  // Layout scale 1 on 480 x 800: caps 6 wide, the tail 20 x 17; the row
  // (the place with its action icon) starts with the left cap of a row
  // with an icon segment.
  using testing_graphics::TestScene;
  EXPECT_TRUE(Near(Pixel(R.right - 2, R.bottom - 3), TestScene::IconColor(22205), 12))
      << "right cap " << std::hex << Pixel(R.right - 2, R.bottom - 3);
  EXPECT_TRUE(Near(Pixel(R.left + 3, R.bottom - 3), TestScene::IconColor(22215), 12))
      << "left cap " << std::hex << Pixel(R.left + 3, R.bottom - 3);
  EXPECT_TRUE(Near(Pixel(R.right - 12, R.bottom - 6), TestScene::IconColor(22198), 12))
      << "middle " << std::hex << Pixel(R.right - 12, R.bottom - 6);
  EXPECT_TRUE(Near(Pixel(243, R.bottom + 10), TestScene::IconColor(22204), 12))
      << "tail " << std::hex << Pixel(243, R.bottom + 10);
  EXPECT_FALSE(Near(Pixel(240 + 20, R.bottom + 10), TestScene::IconColor(22204), 12)) << "beside the tail the map";
  EXPECT_GT(testing_graphics::InkIn(pixels, kW, kH, R.left, R.top, R.right, R.bottom), 20) << "the bubble's text";
  c->HideBubble(true);
  EXPECT_FALSE(c->GetBubble()->IsShown(false)) << "hidden at once";
  navigation().StopSimulation();
}

// A place tapped near the top of the map: its bubble is kept on the screen
// lower down, the map is moved so that the place comes under it, and the
// bubble is drawn only once the map has arrived (its caps and middle absent
// while the map moves, present after, over the place). Pictures:
// navscreen_bubble_moving.png, navscreen_bubble_arrived.png.
TEST_F(NavScreenBubbleTest, ATappedPlacesBubbleWaitsUntilTheMapHasBroughtThePlaceUnderIt) {
  wayline_test::FakeClock::InstallForStopwatches();
  CNavigationInfo* info = StartGuidedRoute();
  ASSERT_NE(nullptr, info);
  testing_graphics::RealIcons icons(GuidanceIcons(info, BubblePieces()), 64);
  ASSERT_TRUE(icons.ok);
  CNavInstructionsRenderer* c = CNavInstructionsRenderer::GetInstance();
  ASSERT_NO_FATAL_FAILURE(WireWithMapOperations(info));

  std::vector<TTapItem> items(1);
  items[0].landmark.name = tq7PWString("Cafe Wayline");
  items[0].rect = TElementRect{220, 40, 40, 40};
  tq7ApiImpl::TCoordinates place;
  ASSERT_EQ(0, service->ScreenToWorld(place, vec2i(240, 60)));
  items[0].landmark.latitude = place.GetLatitude();
  items[0].landmark.longitude = place.GetLongitude();
  c->HandleTapOnLandmark(items, 240, 60, false);
  ASSERT_TRUE(c->IsBubbleShown(0));
  DrawFrames(2);
  ASSERT_NE(nullptr, c->GetBubble());
  ASSERT_TRUE(service->IsMapAnimationRunning()) << "the map brings the place down";
  EXPECT_TRUE(c->GetBubble()->IsShown(false));
  EXPECT_FALSE(c->GetBubble()->IsShown(true)) << "not drawn while the map moves";
  const std::vector<uint8_t> moving = gl->readPixels();
  testing_graphics::DumpFramebuffer(*gl, "navscreen_bubble_moving.png");

  for (int i = 0; i < 200 && (service->IsMapAnimationRunning() || !c->GetBubble()->IsShown(true)); ++i)
    DrawFrames(1);
  ASSERT_FALSE(service->IsMapAnimationRunning());
  ASSERT_TRUE(c->GetBubble()->IsShown(true)) << "drawn once the map has arrived";
  DrawFrames(1);
  pixels = gl->readPixels();
  testing_graphics::DumpFramebuffer(*gl, "navscreen_bubble_arrived.png");
  const recti R = c->GetBubble()->GetRect();
  ASSERT_GT(R.Width(), 40);
  const int tipY = R.bottom + 17;
  EXPECT_GT(tipY, 60 + 20) << "kept lower down on the screen";
  vec2i at;
  ASSERT_EQ(0, service->GetScreenPosition(at, place));
  EXPECT_NEAR(tipY, at.y, 3) << "the place under the tail";
  // Above the place: the bubble's row (60), its tail (17) and half the
  // map's POI icon, the POI layers' size in millimetres on this screen.
  float poiMm = 0;
  ASSERT_TRUE(scene().GetLayerMgr()->GetLayerFloatProperty(poiMm, CLayerMgr::ePois, 0, CLayer::eFloat0));
  const int32 halfIcon = int32(std::lround(0.5 * poiMm * engine->GetRenderer()->GetPixelsPerMm()));
  EXPECT_NEAR(halfIcon + 17 + 60, at.y, 1) << "half a POI icon of " << poiMm << " mm kept clear";
  using testing_graphics::TestScene;
  const struct {
    int x, y;
    uint32 icon;
  } marks[] = {{R.right - 2, R.bottom - 3, 22205}, {R.left + 3, R.bottom - 3, 22215}, {R.right - 12, R.bottom - 6, 22198}};
  for (const auto& m : marks) {
    EXPECT_TRUE(Near(Pixel(m.x, m.y), TestScene::IconColor(m.icon), 12))
        << m.icon << " after " << std::hex << Pixel(m.x, m.y);
    EXPECT_FALSE(Near(testing_graphics::PixelAt(moving, kW, kH, m.x, m.y), TestScene::IconColor(m.icon), 12))
        << m.icon << " while moving";
  }
  c->HideBubble(true);
  wayline_test::FakeClock::RemoveAll();
}

// On a tilted view the sky stands over the far edge of the map: the
// bubble of the nearest place below the horizon (a long press: two rows)
// keeps the sky's height free above it as it keeps the top of a flat map
// free, so it is placed lower down and the map brings the place under it
// (left where the place was, the bubble would stand right at the sky's
// edge). Picture: navscreen_bubble_sky.png.
TEST_F(NavScreenBubbleTest, ABubbleOfAPlaceNearTheHorizonStaysBelowTheSky) {
  wayline_test::FakeClock::InstallForStopwatches();
  CNavigationInfo* info = StartGuidedRoute();
  ASSERT_NE(nullptr, info);
  testing_graphics::RealIcons icons(GuidanceIcons(info, BubblePieces()), 64);
  ASSERT_TRUE(icons.ok);
  CNavInstructionsRenderer* c = CNavInstructionsRenderer::GetInstance();
  ASSERT_NO_FATAL_FAILURE(WireWithMapOperations(info));
  ASSERT_TRUE(scene().GetMapController()->SetViewMode(true, false, false));
  service->SetTiltAngle(15.0);
  DrawFrames(3);
  const CHorizonData& horizon = scene().GetHorizon();
  ASSERT_TRUE(horizon.IsActive());
  const int32 sky = horizon.GetHorizonLine();
  ASSERT_GT(sky, 100) << "a tall sky at this tilt";

  // The nearest place to the sky that the view does not hide behind its
  // horizon.
  INavInstructionsScene* sceneSideOfController = c->GetServices().scene;
  ASSERT_NE(nullptr, sceneSideOfController);
  tq7ApiImpl::TCoordinates place;
  int32 y = sky;
  for (; y < kH; y += 10) {
    ASSERT_EQ(0, service->ScreenToWorld(place, vec2i(240, y)));
    if (!sceneSideOfController->IsPlaceBeyondHorizon(place.GetLatitude(), place.GetLongitude())) break;
  }
  ASSERT_LT(y, sky + 150);
  std::vector<TTapItem> items(1);
  items[0].landmark.name = tq7PWString("Cafe Wayline");
  items[0].landmark.latitude = place.GetLatitude();
  items[0].landmark.longitude = place.GetLongitude();
  items[0].rect = TElementRect{220, y - 20, 40, 40};
  c->HandleTapOnLandmark(items, 240, y, true);
  ASSERT_TRUE(c->IsBubbleShown(0));
  for (int i = 0; i < 200 && (service->IsMapAnimationRunning() || !c->GetBubble()->IsShown(true)); ++i)
    DrawFrames(1);
  ASSERT_TRUE(c->GetBubble()->IsShown(true));
  DrawFrames(1);
  testing_graphics::DumpFramebuffer(*gl, "navscreen_bubble_sky.png");
  ASSERT_EQ(2u, c->GetBubble()->GetRowCount());
  const recti R = c->GetBubble()->GetRect();
  EXPECT_GE(R.top, horizon.GetHorizonLine()) << "clear of the sky";
  // The bubble's anchor (its tail's point) is kept at the top of the free
  // space plus half the map's POI icon, the tail, the rows and the sky, with
  // 20 more below the top of the 3D view.
  ASSERT_EQ(1, service->GetPreferences()->GetMapViewPerspective());
  float poiMm = 0;
  ASSERT_TRUE(scene().GetLayerMgr()->GetLayerFloatProperty(poiMm, CLayerMgr::ePois, 0, CLayer::eFloat0));
  const int32 halfIcon = int32(std::lround(0.5 * poiMm * engine->GetRenderer()->GetPixelsPerMm()));
  TElementRect empty, row;
  ASSERT_TRUE(c->GetElementRect(cui::EMIBubble, kW, kH, row, service, false));
  // the style leaves the free space out: the whole screen
  const int32 top = c->GetElementRect(cui::EMIEmptySpace, kW, kH, empty, service, false) && empty.height > 0 ? empty.y : 0;
  const CBubble* bubble = c->GetBubble();
  const int32 keptAt = top + halfIcon + bubble->GetArrowHeight() + sky + 20 + 2 * row.height;
  EXPECT_EQ(keptAt, bubble->GetAnchor().y);
  vec2i at;
  ASSERT_EQ(0, service->GetScreenPosition(at, place));
  EXPECT_GT(at.y, y + 10) << "the map brought the place down";
  EXPECT_NEAR(R.bottom + 17, at.y, 3) << "the place under the tail";
  // Above the place: the two rows (60 each), the tail (17), half the map's
  // POI icon, the sky and, the main view being a 3D one, 20 more.
  EXPECT_NEAR(2 * 60 + 17 + halfIcon + sky + 20, at.y, 1);
  c->HideBubble(true);
  wayline_test::FakeClock::RemoveAll();
}

// A tap that waited for the map and whose place has left the view: the map
// brings the place back to 2 pixels inside the edge, and only when that
// move has ended is the tap processed there (the cursor at the point, the
// tap's timer done, the map's listener gone).
TEST_F(NavScreenBubbleTest, ATapWhosePlaceLeftTheViewIsProcessedWhenTheMapHasBroughtItBack) {
  wayline_test::FakeClock::InstallForStopwatches();
  CNavigationInfo* info = StartGuidedRoute();
  ASSERT_NE(nullptr, info);
  CNavInstructionsRenderer* c = CNavInstructionsRenderer::GetInstance();
  ASSERT_NO_FATAL_FAILURE(WireWithMapOperations(info));

  // The tapped place now lies 150 pixels below the view.
  tq7ApiImpl::TCoordinates place;
  ASSERT_EQ(0, service->ScreenToWorld(place, vec2i(240, kH + 150)));
  CTQ7CommonUiTouchHandler* handler = c->GetTouchHandler(service);
  ASSERT_NE(nullptr, handler);
  handler->tap.pending = true;
  handler->tap.x = 240, handler->tap.y = kH + 150;
  handler->tap.latitude = place.GetLatitude(), handler->tap.longitude = place.GetLongitude();
  c->StartControllerTimer(4, 0);
  c->TickControllerTimer(std::numeric_limits<int64>::max());
  ASSERT_TRUE(service->IsMapAnimationRunning()) << "the map brings the place back";
  EXPECT_NE(nullptr, service->GetProgressListener());
  EXPECT_EQ(4, c->GetTimerPurpose()) << "the tap still waits";
  vec2i cursor;
  const bool cursorThere = service->GetCursorScreenPosition(cursor) == 0 && cursor == vec2i(240, kH - 2);
  EXPECT_FALSE(cursorThere);

  for (int i = 0; i < 200 && (service->IsMapAnimationRunning() || c->GetTimerPurpose() == 4); ++i) DrawFrames(1);
  ASSERT_FALSE(service->IsMapAnimationRunning());
  vec2i at;
  ASSERT_EQ(0, service->GetScreenPosition(at, place));
  EXPECT_NEAR(240, at.x, 2);
  EXPECT_NEAR(kH - 2, at.y, 2) << "2 pixels inside the edge";
  EXPECT_EQ(-1, c->GetTimerPurpose()) << "processed once the map arrived";
  ASSERT_EQ(0, service->GetCursorScreenPosition(cursor));
  EXPECT_EQ(vec2i(240, kH - 2), cursor);
  EXPECT_EQ(nullptr, service->GetProgressListener());
  EXPECT_FALSE(handler->tapToProcess);
  wayline_test::FakeClock::RemoveAll();
}

TEST_F(NavScreenCompassTest, TheCompassTapTurnsTheTurnedMapBackToNorthAndThenFollowsThePosition) {
  CNavigationInfo* info = StartGuidedRoute();
  ASSERT_NE(nullptr, info);
  CNavInstructionsRenderer* c = CNavInstructionsRenderer::GetInstance();
  tq7CommonUi::CTQ7NavLayoutMgr* layout = nullptr;
  CNavScreenLayoutRenderer* renderer = nullptr;
  ASSERT_NO_FATAL_FAILURE(WireController(info, layout, renderer));
  tq7CommonUi::TQ7MapController* views = tq7CommonUi::TQ7MapController::Get();
  ASSERT_NE(nullptr, views) << "the controller's initialisation gave the view-mode controller its main map";
  service->UnlockPosition();

  // The map turned by 40 degrees at once.
  ASSERT_EQ(0, service->SetRotationAt(vec2i(kW / 2, kH / 2), 40, 0));
  Frames(10);
  ASSERT_EQ(40, service->GetRotation());
  testing_graphics::DumpFramebuffer(*gl, "navscreen_turned_map.png");
  const std::vector<uint8_t> turned = pixels;

  // The compass tap: back to north with an animation (the map does not
  // follow the simulated vehicle, so its camera mode stays).
  const int32 mode = service->GetViewMode();
  EXPECT_TRUE(c->OnLayoutElementTap(cui::EMICompass, 0, 0, false, service));
  EXPECT_FALSE(views->IsFollowAnimationRunning()) << "not following: no follow animation";
  for (int i = 0; i < 600 && service->GetRotation() != 0; ++i) DrawFrames(1);
  EXPECT_EQ(0, service->GetRotation());
  EXPECT_EQ(mode, service->GetViewMode());
  Frames(5);
  testing_graphics::DumpFramebuffer(*gl, "navscreen_north_up.png");
  // The map's pixels moved with the turn (the panel's area left aside).
  int changed = 0;
  for (int y = 200; y < 600; y += 4)
    for (int x = 0; x < kW; x += 4)
      changed += testing_graphics::PixelAt(turned, kW, kH, x, y) != Pixel(x, y);
  EXPECT_GT(changed, 1000) << "the north-up frame differs from the turned one";

  // Pointing north and following the simulated vehicle: a tap changes
  // nothing on a vehicle route.
  service->ShowCurrentPosition(false, nullptr, -1);
  ASSERT_TRUE(views->IsFollowingPosition());
  EXPECT_TRUE(c->OnLayoutElementTap(cui::EMICompass, 0, 0, false, service));
  EXPECT_EQ(mode, service->GetViewMode());
  EXPECT_FALSE(views->IsFollowAnimationRunning());
  // On a pedestrian route's simulation: mode 4 and an animated return to
  // the position that follows it on arrival.
  navigationControl.transport = 2;
  DrawFrames(1);  // (the compass comes back with the frame)
  EXPECT_TRUE(c->OnLayoutElementTap(cui::EMICompass, 0, 0, false, service));
  EXPECT_EQ(4, service->GetViewMode());
  EXPECT_TRUE(views->IsFollowAnimationRunning());
  // (The camera's animation runs on the wall clock.)
  for (int i = 0; i < 1000 && !service->IsPositionLocked(); ++i) {
    DrawFrames(1);
    usleep(10000);
  }
  EXPECT_TRUE(service->IsPositionLocked());
  // The AR controller's "stop following" reaches the view-mode controller.
  views->StopFollowing();
  EXPECT_FALSE(views->IsFollowAnimationRunning());
}

}  // namespace
}  // namespace jsr_test

namespace jsr_test {
namespace {

// A lane of the junction with its arrows (kind, recommended).
CLaneItemRecord JunctionLane(std::initializer_list<std::pair<int32, bool>> arrows) {
  CLaneItemRecord lane;
  for (const auto& a : arrows) {
    CLaneDirectionRecord r;
    r.m_eType = a.first;
    r.m_bFollowed = a.second;
    lane.m_arrDirections.push_back(r);
  }
  return lane;
}

// The guidance frame with what the live instruction carries near a
// junction of a major road: the signpost, the lanes, the road's numbers;
// the traffic event of the item list ahead. The route's simulation is
// paused at its start, the instruction's junction facts set as guidance
// sets them there.
class NavScreenJunctionTest : public NavScreenFrameTest {
 protected:
  explicit NavScreenJunctionTest(int w = kW, int h = kH) : NavScreenFrameTest(w, h) {}
  static constexpr uint32 kEventIcon = 14013, kShieldColour = 0xFF1A5FB4u;
  // The lane pieces as vector records (their natural sizes compose the
  // lanes) beside the guidance icons.
  std::unique_ptr<testing_graphics::RealIcons> InstallIcons(CNavigationInfo* info, std::vector<uint32> more) {
    guidance_test::AddLaneArtwork(lanePieces);
    std::vector<uint32> ids = GuidanceIcons(info, more);
    for (const auto& p : lanePieces.pieces) ids.push_back(p.first);
    for (uint32 id : {kEventIcon, 22148u, 20111u, 20112u, 20113u}) ids.push_back(id);
    // (Each icon once: the route's turns share their icons.)
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return std::unique_ptr<testing_graphics::RealIcons>(new testing_graphics::RealIcons(
        ids, 64, [&](uint32 id, std::vector<uint8>& cvg) { return DrawPiece(id, cvg); }));
  }
  bool DrawPiece(uint32 id, std::vector<uint8>& cvg) const {
    if (std::find(plates.begin(), plates.end(), id) != plates.end()) {
      // A plate of the icon's own colour at a natural size of 40 x 24 (the
      // file holds red in bits 16-23, the engine's colour word in 0-7).
      const uint32 c = testing_graphics::TestScene::IconColor(id);
      cvgtest::Writer w(2);
      w.Size(40, 24);
      w.Rect(cvgtest::kFillColor | cvgtest::kStrokeNone | cvgtest::kAllDefaults, 0, 0, 40, 24)
          .U32((c & 0xFFu) << 16 | (c & 0xFF00u) | (c >> 16 & 0xFFu));
      w.Eof();
      cvg = w.File();
      return true;
    }
    auto it = lanePieces.pieces.find(id);
    if (it == lanePieces.pieces.end()) return false;
    return guidance_test::SyntheticPieces::VectorRecord(it->second, cvg);
  }
  // The simulation ended where it was (the navigation control still
  // reports it): the instruction keeps what the test sets, starting from
  // what guidance last gave it.
  void Pause(CNavigationInfo* info) {
    const double remaining = info->GetDistanceToDestination(), turn = info->GetDistanceToNextTurn();
    const uint32 seconds = info->GetTimeToDestination();
    const tq7PWString next = info->GetNextStreet(), current = info->GetCurrentStreet();
    navigation().StopSimulation();
    Tick(50);
    info->SetDistanceToDestination(remaining);
    info->SetDistanceToNextTurn(turn);
    info->SetTimeToDestination(seconds);
    info->SetNextStreet(next);
    info->SetCurrentStreet(current);
    info->SetTurnIcon(25, 0, false, CNavigationInfo::kNextTurn);  // turn left
  }
  void SetSignpost(CNavigationInfo* info, std::initializer_list<const char16_t*> places) {
    CSignDetailRecord record;
    for (const char16_t* place : places) {
      TSignDetailItem item;
      item.wszText.Assign(place);
      item.nType = TSignDetailItem::ePlaceName;
      record.arrItems.push_back(item);
    }
    record.nColor1 = kShieldColour;  // a blue board with white texts and frame
    record.nColor2 = 0xFFFFFFFFu;
    record.nColor3 = 0xFFFFFFFFu;
    info->SetSignpost(record, tq7PWString(u"AND"));
    info->SetSignpostText(tq7PWString(u"Encamp"));
  }
  void SetLanes(CNavigationInfo* info, bool keepRight) {
    CLaneDetailsRecord lanes;
    lanes.m_arrItems.push_back(JunctionLane({{6, !keepRight}}));
    lanes.m_arrItems.push_back(JunctionLane({{0, true}}));
    lanes.m_arrItems.push_back(JunctionLane({{0, keepRight}, {2, keepRight}}));
    info->SetLanes(lanes);
  }
  // Pixels of r near a renderer colour (red in the low byte).
  int CountNear(const recti& r, uint32 colour, int tolerance) const {
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) n += Near(Pixel(x, y), colour, tolerance);
    return n;
  }
  // Dark pixels (the recommended arrows) and grey ones (the lanes not
  // taken) of a rectangle.
  int Dark(const recti& r) const { return CountLevel(r, 0, 60); }
  int GreyArrows(const recti& r) const { return CountLevel(r, 150, 200); }
  // Where the lanes picture of the panel's element 5 lies: from the
  // element's left edge plus the margin, as wide as the picture.
  static recti LanesPicture(const CNavGuidancePanel& panel) {
    const recti& r = panel.GetElement(5);
    return recti(r.left + panel.GetMargin(), r.top, r.left + panel.GetMargin() + panel.GetImageWidth(), r.bottom);
  }
  // The panel's lanes row and street lines over a table of cases, in this
  // order (the signpost, once set, stays on the instruction): a long next
  // street wraps into as many lines as the panel has rows; the lanes take
  // the top row, the street one line fewer below them, the two centred
  // together; the signpost board within 1000 m of the turn leaves no lanes
  // row; beyond 1000 m the lanes come back over the signpost's text.
  // The guided route with the junction's icons, the controller wired, the
  // simulation paused.
  void StartPausedJunction(CNavigationInfo*& info, CNavScreenLayoutRenderer*& renderer,
                           std::unique_ptr<testing_graphics::RealIcons>& icons) {
    info = StartGuidedRoute();
    ASSERT_NE(nullptr, info);
    icons = InstallIcons(info, {});
    ASSERT_TRUE(icons->ok);
    tq7CommonUi::CTQ7NavLayoutMgr* layout = nullptr;
    ASSERT_NO_FATAL_FAILURE(WireController(info, layout, renderer));
    Pause(info);
  }
  void CheckLanesRowTable(int32 rows) {
    CNavigationInfo* info = nullptr;
    CNavScreenLayoutRenderer* renderer = nullptr;
    std::unique_ptr<testing_graphics::RealIcons> icons;
    ASSERT_NO_FATAL_FAILURE(StartPausedJunction(info, renderer, icons));
    const tq7PWString longText(
        u"Carretera General de la Frontera amb Franca per Encamp Canillo i Soldeu fins al Pas de la Casa");
    info->SetNextStreet(longText);
    struct Case {
      const char* name;
      bool lanes, signpost;
      double turn;
      bool lanesRow;
      int32 lines;  // -1: the signpost board, no lines
    };
    const Case cases[] = {
        {"no lanes", false, false, 300, false, rows},
        {"lanes", true, false, 300, true, rows - 1},
        {"lanes with the signpost", true, true, 300, false, -1},
        {"lanes with the signpost beyond 1000 m", true, true, 1500, true, rows - 1},
        {"no lanes with the signpost beyond 1000 m", false, true, 1500, false, rows},
    };
    for (const Case& k : cases) {
      SCOPED_TRACE(k.name);
      if (k.lanes) SetLanes(info, true);
      else info->ClearLanes();
      if (k.signpost && !info->HasSignpost()) {
        SetSignpost(info, {u"Encamp", u"Canillo"});
        info->SetSignpostText(longText);
      }
      info->SetDistanceToNextTurn(k.turn);
      Frames(3);
      if (rows == 2 && k.lanesRow && !k.signpost)
        testing_graphics::DumpFramebuffer(*gl, "navscreen_lanes_row_landscape.png");
      const CNavGuidancePanel* panel = renderer->GetPanel();
      ASSERT_NE(nullptr, panel);
      EXPECT_EQ(k.lanes, renderer->GetLastFacts().lanesImage);
      EXPECT_EQ(k.lanesRow, panel->HasHandler(5));
      EXPECT_EQ(k.lanes, panel->HasHandler(12)) << "the lane icon beside the lanes row";
      const recti bg = panel->GetElement(1), text = panel->GetElement(4);
      if (k.lines < 0) {
        EXPECT_TRUE(renderer->GetLastFacts().signpost);
        EXPECT_TRUE(panel->GetTextLines().empty());
        EXPECT_EQ(bg.Height(), text.Height()) << "the board over the panel's height";
        continue;
      }
      const int32 n = int32(panel->GetTextLines().size());
      EXPECT_EQ(k.lines, n);
      if (!k.lanesRow) {
        EXPECT_NEAR(bg.top + bg.Height() / 2, (text.top + text.bottom) / 2, 1) << "the lines centred";
        continue;
      }
      // The lanes row on top, the lines right under it, the two centred.
      const recti lanes = panel->GetElement(5);
      const int32 row = lanes.Height();
      EXPECT_NEAR(bg.Height() / rows, row, 1);
      EXPECT_EQ(lanes.bottom, text.top);
      EXPECT_EQ(n * row, text.Height());
      EXPECT_EQ(bg.top + (bg.Height() - (1 + n) * row) / 2, lanes.top);
      EXPECT_EQ(text.left, lanes.left);
      EXPECT_EQ(text.right, lanes.right);
      EXPECT_GT(panel->GetImageWidth(), 0);
      EXPECT_LE(panel->GetImageWidth() + 2 * panel->GetMargin(), lanes.Width()) << "the picture within the column";
      EXPECT_GT(panel->GetImageWidth(), row) << "three lanes side by side";
    }
  }
  // The guided route's traffic as the navigation service's route walk
  // leaves it: one event ending distanceToEnd metres before the
  // destination, length metres long, five minutes of delay, the test icon.
  bool SetRouteTraffic(uint32 distanceToEnd, int32 length) {
    const tq7ApiImpl::CRouteImpl* guided = routes.GetRoute(0);
    CRouteInstanceTable* table = navigation().GetRouteInstances();
    if (!guided || !table) return false;
    TRouteInstance::TTrafficEvents events;
    tq7ApiImpl::CTrafficEventImpl* e = static_cast<tq7ApiImpl::CTrafficEventImpl*>(events.AddNew());
    if (!e) return false;
    TRouteTrafficEvent walked;
    walked.iconId = int32(kEventIcon);
    walked.distanceToEnd = distanceToEnd;
    walked.length = length;
    walked.delay = 300;
    walked.text.Assign(u"Accident");
    e->SetRouteEvent(walked, -1);
    tq7std::set<uint32> tiles;
    bool changed = false;
    return table->ReplaceTrafficData(guided->GetRouteId(), tiles, events, 0, changed) && changed;
  }
  guidance_test::SyntheticPieces lanePieces;
  // Icons written as plain vector plates (pictures drawn at their natural
  // size, such as road shields).
  std::vector<uint32> plates;
  wayline_test::DelayedNavigation delayed;
};

// Portrait by day within 300 m of the turn: the signpost board in the
// panel in place of the street lines, the lane icon right under the panel,
// the traffic event's box on the panel's right in the delay's orange with
// the event's icon and distance. The lane icon is made into a texture once
// per lanes and again for other lanes; beyond 1000 m the street lines come
// back. Picture: navscreen_signpost_lanes.png.
TEST_F(NavScreenJunctionTest, TheSignpostLanesAndTrafficBoxShowInThePanelOfTheEnginesFrame) {
  CNavigationInfo* info = StartGuidedRoute();
  ASSERT_NE(nullptr, info);
  std::unique_ptr<testing_graphics::RealIcons> icons = InstallIcons(info, {});
  ASSERT_TRUE(icons->ok);
  tq7CommonUi::CTQ7NavLayoutMgr* layout = nullptr;
  CNavScreenLayoutRenderer* renderer = nullptr;
  ASSERT_NO_FATAL_FAILURE(WireController(info, layout, renderer));
  CNavInstructionsRenderer* c = CNavInstructionsRenderer::GetInstance();
  c->SetServices(wayline_test::Neighbours(sceneSide.get(), screen.get(), &delayed, nullptr));
  Pause(info);
  SetSignpost(info, {u"Encamp", u"Canillo"});
  SetLanes(info, true);
  info->SetDistanceToNextTurn(300);
  // A traffic event 500 m ahead on the guided route, as the navigation
  // service keeps it: the layout manager reads it from the control's
  // current route into its item list and tells the renderer.
  const double remaining = info->GetDistanceToDestination();
  ASSERT_GT(remaining, 1000);
  delayed.route = routes.GetRoute(0);
  ASSERT_TRUE(SetRouteTraffic(uint32(remaining) - 500, 200));

  Frames(50);
  ASSERT_EQ(1u, layout->GetTrafficItems().size());
  EXPECT_EQ(int32(uint32(remaining) - 500), layout->GetTrafficItems()[0].position);
  EXPECT_EQ(int32(kEventIcon), layout->GetTrafficItems()[0].icon);
  const int32 first = c->GetRouteInstructions().GetCount() < 0 ? 0 : c->GetRouteInstructions().GetCount();
  EXPECT_EQ(first, layout->GetFirstTrafficItem()) << "the event after the route's instructions";
  EXPECT_EQ(first, renderer->GetFirstTrafficItem());
  ASSERT_TRUE(renderer->HasCollectionModel());
  ASSERT_EQ(size_t(first) + 1, renderer->GetCollectionModel().size());
  EXPECT_EQ(2, renderer->GetCollectionModel()[size_t(first)].kind);
  EXPECT_TRUE(renderer->HasTrafficItemAhead());
  EXPECT_FALSE(renderer->IsTrafficItemReached());
  // The manager's traffic elements with the signpost.
  EXPECT_TRUE(layout->HasTrafficOnRoute());
  for (int32 id : {22, 37, 39, 40}) EXPECT_TRUE(layout->IsElementVisible(id)) << id;
  for (int32 id : {19, 21, 38}) EXPECT_FALSE(layout->IsElementVisible(id)) << id;
  // The list dropped and made again at once: the same event, told again.
  layout->DestroyModels();
  EXPECT_TRUE(layout->GetTrafficItems().empty());
  EXPECT_TRUE(layout->GetItemModel().empty());
  renderer->SetFirstTrafficItem(-1);
  layout->RecreateModels();
  ASSERT_EQ(1u, layout->GetTrafficItems().size());
  EXPECT_EQ(first, renderer->GetFirstTrafficItem());
  ASSERT_EQ(size_t(first) + 1, renderer->GetCollectionModel().size());
  testing_graphics::DumpFramebuffer(*gl, "navscreen_signpost_lanes.png");
  const CNavGuidancePanel* panel = renderer->GetPanel();
  ASSERT_NE(nullptr, panel);
  const TGuidanceFacts& f = renderer->GetLastFacts();
  EXPECT_TRUE(f.signpost);
  EXPECT_EQ("Encamp", Text(f.nextStreet)) << "the signpost's text is the next street's";
  // The board: its blue fill and white texts fill the text column, which
  // ends where the traffic box starts.
  const recti board = panel->GetElement(4), box = panel->GetElement(6);
  ASSERT_TRUE(panel->HasHandler(4));
  ASSERT_GT(board.Width(), 20);
  EXPECT_GT(panel->GetImageWidth(), 0);
  EXPECT_TRUE(panel->GetTextLines().empty()) << "no street lines under the board";
  const int boardArea = board.Width() * board.Height();
  EXPECT_GT(CountNear(board, 0xFFB45F1Au, 40), boardArea / 3) << "the board's blue";
  EXPECT_GT(CountLevel(board, 230, 255), boardArea / 50) << "the white place names on it";
  EXPECT_EQ(board.right, box.left);
  // The traffic box: orange for a 5-minute delay, the event's own icon and
  // its distance of 500 m on it.
  ASSERT_TRUE(panel->HasHandler(6));
  EXPECT_EQ(panel->GetElement(1).right, box.right);
  EXPECT_EQ(5, f.trafficDelayMinutes);
  // (The test's panel pieces mix their own colours in: the hue is checked.)
  const uint32 orange = Pixel(box.right - 8, box.bottom - 4), plain = Pixel(board.left - 8, board.bottom - 4);
  EXPECT_GT(int(orange & 0xFF) - int(orange >> 16 & 0xFF), 60) << std::hex << orange;
  EXPECT_GT(int(orange >> 8 & 0xFF) - int(orange >> 16 & 0xFF), 30) << std::hex << orange;
  EXPECT_LT(std::abs(int(plain & 0xFF) - int(plain >> 16 & 0xFF)), 20) << "the panel's own grey " << std::hex << plain;
  const recti eventIcon = panel->GetElement(7);
  EXPECT_GT(CountNear(eventIcon, testing_graphics::TestScene::IconColor(kEventIcon), 20),
            eventIcon.Width() * eventIcon.Height() / 3);
  EXPECT_EQ("500", Text(f.trafficValue));
  EXPECT_GT(Ink(panel->GetElement(8)), 20) << "the event's distance";
  // The lane icon centred right under the panel: its three arrows dark on
  // the light box, the lanes not taken grey.
  const recti lanes = panel->GetElement(12);
  ASSERT_TRUE(panel->HasHandler(12));
  EXPECT_EQ(panel->GetElement(1).bottom, lanes.top);
  EXPECT_NEAR((lanes.left + lanes.right) / 2, kW / 2, 1);
  EXPECT_GT(lanes.Width(), lanes.Height()) << "three lanes side by side";
  const recti inner(lanes.left + panel->GetMargin(), lanes.top + panel->GetMargin(), lanes.right - panel->GetMargin(),
                    lanes.bottom - panel->GetMargin());
  EXPECT_GT(CountLevel(inner, 0, 60), inner.Width() * inner.Height() / 40) << "the recommended arrows";
  EXPECT_GT(CountLevel(inner, 150, 200), inner.Width() * inner.Height() / 60) << "the grey arrow of the left lane";
  EXPECT_GT(CountLevel(inner, 235, 255), inner.Width() * inner.Height() / 3) << "the box around them";
  // (the lane icon's picture fills the box inside its margin, its texture
  // of power-of-two sides)
  const int laneW = guidance_pieces::TextureSide(lanes.Width() - 2 * panel->GetMargin()),
            laneH = guidance_pieces::TextureSide(lanes.Height() - 2 * panel->GetMargin());
  EXPECT_EQ(1, wayline_test::TextureUploadsOf(laneW, laneH)) << "one texture while the lanes stay";
  EXPECT_EQ(renderer->GetLastFacts().laneIconWidth, panel->GetLaneIconWidth());
  EXPECT_GT(panel->GetLaneIconWidth(), panel->GetLaneIconHeight()) << "the three lanes' image";
  // Other lanes: the icon made again, once.
  SetLanes(info, false);
  DrawFrames(5);
  EXPECT_EQ(2, wayline_test::TextureUploadsOf(laneW, laneH));

  // The step-by-step card on the event's page: its icon and its 500 m on
  // the card, the instruction ahead its left neighbour.
  // (Browsing: the map no longer follows the vehicle.)
  service->UnlockPosition();
  ASSERT_TRUE(layout->ShowNavigationLayout());
  service->SetViewMode(2);
  layout->SetPage(first);
  Frames(3);
  EXPECT_EQ(first, layout->GetPage());
  testing_graphics::DumpFramebuffer(*gl, "navscreen_traffic_card.png");
  EXPECT_EQ(first, renderer->GetShownCard()) << "the event after the instructions";
  const recti card = renderer->GetPanel()->GetElement(1);
  ASSERT_GT(card.Width(), 0);
  const int eventInk = CountNear(card, testing_graphics::TestScene::IconColor(kEventIcon), 20);
  EXPECT_GT(eventInk, card.Height() * card.Height() / 8) << "the event's icon on the card";
  EXPECT_GT(Ink(renderer->GetPanel()->GetElement(2)), 10) << "the event's distance";
  EXPECT_GT(Ink(renderer->GetPanel()->GetElement(4)), 10) << "the event's text";
  EXPECT_LT(CountNear(recti(0, card.top, card.left, card.bottom), testing_graphics::TestScene::IconColor(kEventIcon), 20),
            eventInk / 10) << "not on the neighbour";
  layout->ShowGuidanceLayout();
  service->ShowCurrentPosition(false, nullptr, -1);
  DrawFrames(2);
  ASSERT_EQ(eDSKNavigation, c->GetStyleKind(service));

  // The traffic event reached: its box marks it.
  ASSERT_TRUE(SetRouteTraffic(uint32(remaining) + 50, 200));
  DrawFrames(2);
  EXPECT_TRUE(renderer->HasTrafficItemAhead()) << "inside the event";
  EXPECT_TRUE(renderer->IsTrafficItemReached());
  EXPECT_TRUE(renderer->GetLastFacts().trafficReached);
  // Passed: no upcoming traffic item; no box, no traffic elements.
  ASSERT_TRUE(SetRouteTraffic(uint32(remaining) + 500, 200));
  DrawFrames(2);
  EXPECT_EQ(-1, layout->GetFirstTrafficItem());
  EXPECT_EQ(-1, renderer->GetFirstTrafficItem());
  EXPECT_FALSE(renderer->GetPanel()->HasHandler(6));
  EXPECT_FALSE(layout->IsElementVisible(37));
  EXPECT_TRUE(layout->IsElementVisible(21)) << "the signpost without traffic";

  // Beyond 1000 m the board gives way to the street lines under the row of
  // the lanes.
  info->SetDistanceToNextTurn(1500);
  DrawFrames(2);
  EXPECT_FALSE(renderer->GetLastFacts().signpost);
  EXPECT_TRUE(renderer->GetPanel()->HasHandler(5));
  EXPECT_LT(renderer->GetPanel()->GetImageWidth(), renderer->GetPanel()->GetElement(5).Width());
  EXPECT_FALSE(renderer->GetPanel()->GetTextLines().empty());
  c->SetServices(wayline_test::Neighbours(sceneSide.get(), screen.get(), &navigationControl, nullptr));
}

// Portrait by day without a signpost: the junction's lanes as a row of
// arrows in the panel's top row, the next street's lines under it, the
// lane icon under the panel. Other lanes lay the panel out again and
// redraw the row; unchanged frames keep its texture. Picture:
// navscreen_lanes_row.png.
TEST_F(NavScreenJunctionTest, TheLanesRowStandsAboveTheStreetLinesInThePanelOfTheEnginesFrame) {
  CNavigationInfo* info = nullptr;
  CNavScreenLayoutRenderer* renderer = nullptr;
  std::unique_ptr<testing_graphics::RealIcons> icons;
  ASSERT_NO_FATAL_FAILURE(StartPausedJunction(info, renderer, icons));
  info->SetNextStreet(tq7PWString(u"Avinguda Meritxell"));
  SetLanes(info, true);
  info->SetDistanceToNextTurn(300);
  Frames(50);
  testing_graphics::DumpFramebuffer(*gl, "navscreen_lanes_row.png");
  const CNavGuidancePanel* panel = renderer->GetPanel();
  ASSERT_NE(nullptr, panel);
  EXPECT_FALSE(renderer->GetLastFacts().signpost);
  ASSERT_TRUE(renderer->GetLastFacts().lanesImage);
  ASSERT_TRUE(panel->HasHandler(5));
  ASSERT_NE(nullptr, renderer->GetLanesImage());
  EXPECT_TRUE(renderer->GetLanesImage()->IsLanesPicture());
  const recti bg = panel->GetElement(1), row = panel->GetElement(5), text = panel->GetElement(4);
  EXPECT_TRUE(bg.left <= row.left && row.right <= bg.right && bg.top <= row.top && row.bottom <= bg.bottom);
  EXPECT_EQ(row.bottom, text.top) << "the street under the lanes";
  ASSERT_EQ(1u, panel->GetTextLines().size());
  EXPECT_EQ("Avinguda Meritxell", Text(panel->GetTextLines()[0]));
  // The arrows of the lanes taken dark, the left lane's grey, on the light
  // panel; the street's letters below them.
  const recti picture = LanesPicture(*panel);
  const int area = picture.Width() * picture.Height();
  ASSERT_GT(area, 0);
  EXPECT_GT(Dark(picture), area / 40) << "the recommended arrows";
  EXPECT_GT(GreyArrows(picture), area / 60) << "the grey arrow of the left lane";
  EXPECT_GT(CountLevel(picture, 235, 255), area / 3) << "the panel around them";
  EXPECT_GT(Ink(text), 40) << "the street's letters";
  const int32 third = picture.Width() / 3;
  const recti left(picture.left, picture.top, picture.left + third, picture.bottom),
      right(picture.right - third, picture.top, picture.right, picture.bottom);
  const int darkLeft = Dark(left), darkRight = Dark(right);
  EXPECT_GT(darkRight, darkLeft) << "the right lanes recommended";
  // The lane icon under the panel as well.
  ASSERT_TRUE(panel->HasHandler(12));
  EXPECT_EQ(bg.bottom, panel->GetElement(12).top);

  // Unchanged frames: no layout, the same texture.
  const int32 passes = wayline_test::PanelLayoutPasses(), texture = renderer->GetLanesImage()->GetTexture();
  DrawFrames(5);
  EXPECT_EQ(passes, wayline_test::PanelLayoutPasses());
  EXPECT_EQ(texture, renderer->GetLanesImage()->GetTexture());
  // The left lane recommended now: laid out again, its arrow dark.
  const uint64 before = renderer->GetLanesImage()->GetSignature();
  SetLanes(info, false);
  Frames(3);
  EXPECT_NE(before, renderer->GetLanesImage()->GetSignature());
  EXPECT_GT(wayline_test::PanelLayoutPasses(), passes);
  const recti again = LanesPicture(*panel);
  EXPECT_EQ(picture, again);
  EXPECT_GT(Dark(left), darkLeft + area / 100) << "the left lane's arrow dark";
  EXPECT_LT(Dark(right), darkRight) << "the right lane's arrow grey";
}

// The lanes row's layout cases in portrait: three rows.
TEST_F(NavScreenJunctionTest, TheLanesRowTakesOneOfThePanelsRowsUnlessTheSignpostShows) {
  ASSERT_NO_FATAL_FAILURE(CheckLanesRowTable(3));
}

// The step-by-step card during guidance: the layout manager reads the
// guided route's instructions once into the controller's list, each with
// its turn icon and its text as the route gives them; the card of an
// instruction shows its icon, text and distance ahead, its neighbours the
// instructions before and after it, sliding with a drag. Picture:
// navscreen_step_neighbours.png.
TEST_F(NavScreenJunctionTest, TheStepCardsNeighboursAreTheRoutesInstructionsBeforeAndAfterIt) {
  CNavigationInfo* info = StartGuidedRoute();
  ASSERT_NE(nullptr, info);
  // The route's own instructions as its public interface gives them: each
  // has its turn icon and its words.
  std::vector<uint32> turnIcons;
  std::vector<std::string> turnTexts;
  {
    tq7ApiImpl::CListImpl<tq7Api::IRouteSegment, tq7ApiImpl::CRouteSegmentImpl> segments;
    ASSERT_EQ(1, routes.GetRoute(0)->GetSegments(segments));
    for (int32 s = 0; s < segments.Count(); ++s) {
      tq7ApiImpl::CListImpl<tq7Api::IRouteInstruction, tq7ApiImpl::CRouteInstructionImpl> part;
      ASSERT_EQ(1, segments.GetAt(s)->GetInstructions(part));
      for (int32 i = 0; i < part.Count(); ++i) {
        const tq7Api::IString& t = part.GetAt(i)->GetTurnText();
        turnTexts.push_back(Text(tq7PWString(t.GetBuffer(), uint32(t.GetLength()))));
        turnIcons.push_back(part.GetAt(i)->GetTurnIcon().GetId());
      }
    }
  }
  ASSERT_GE(turnTexts.size(), 3u) << "the route to Encamp has a few turns";
  // (Guidance binds the map too: the texts keep the interface's words.)
  for (size_t i = 0; i < turnTexts.size(); ++i) {
    EXPECT_GT(turnTexts[i].size(), 1u) << "instruction " << i << ": " << turnTexts[i];
    EXPECT_NE(0u, turnTexts[i].rfind("text ", 0)) << turnTexts[i];
  }
  // The first turn leaves the start's roundabout by its exit onto the
  // avenue: its number, then its name, once each.
  EXPECT_EQ("At the roundabout take the fourth exit onto CG3a, Avinguda Prat de la Creu.", turnTexts[1]);
  std::vector<uint32> more;
  for (uint32 id : turnIcons)
    if (id != 0xFFFFFFFFu) more.push_back(id);
  std::unique_ptr<testing_graphics::RealIcons> icons = InstallIcons(info, more);
  ASSERT_TRUE(icons->ok);
  tq7CommonUi::CTQ7NavLayoutMgr* layout = nullptr;
  CNavScreenLayoutRenderer* renderer = nullptr;
  ASSERT_NO_FATAL_FAILURE(WireController(info, layout, renderer));
  CNavInstructionsRenderer* c = CNavInstructionsRenderer::GetInstance();
  delayed.route = routes.GetRoute(0);
  c->SetServices(wayline_test::Neighbours(sceneSide.get(), screen.get(), &delayed, nullptr));
  Pause(info);
  DrawFrames(3);

  // The controller's list holds the route's instructions with their texts
  // and icons; the item list the renderer reads carries them.
  ASSERT_EQ(int32(turnTexts.size()), c->GetRouteInstructions().GetCount());
  TRouteInstructionItem second;
  ASSERT_EQ(0, c->GetRouteInstructions().GetAt(second, 1));
  EXPECT_EQ(turnTexts[1], Text(second.text));
  EXPECT_EQ(int32(turnIcons[1]), second.icon);
  ASSERT_TRUE(renderer->HasCollectionModel());
  const std::vector<TStepItem>& model = renderer->GetCollectionModel();
  ASSERT_EQ(turnTexts.size(), model.size()) << "no traffic on the route";
  EXPECT_EQ(1, model[2].kind);
  EXPECT_EQ(turnTexts[2], Text(model[2].text));
  EXPECT_DOUBLE_EQ(second.distance, model[1].instructionDistance);
  // Read once per route: more frames do not read the route again (the
  // selection stays).
  c->GetRouteInstructions().Select(2);
  DrawFrames(2);
  EXPECT_EQ(2, c->GetSelectedInstructionIndex());

  // The card of the second instruction between the first and the third.
  service->UnlockPosition();
  ASSERT_TRUE(layout->ShowNavigationLayout());
  service->SetViewMode(2);
  layout->SetPage(1);
  Frames(3);
  testing_graphics::DumpFramebuffer(*gl, "navscreen_step_neighbours.png");
  ASSERT_EQ(eDSKStepByStep, c->GetStyleKind(service));
  EXPECT_EQ(1, layout->GetPage());
  EXPECT_EQ(1, renderer->GetShownCard());
  const CNavGuidancePanel* panel = renderer->GetPanel();
  ASSERT_NE(nullptr, panel);
  const recti card = panel->GetElement(1);
  ASSERT_GT(card.Width(), 0);
  EXPECT_GT(Grey((card.left + card.right) / 2, card.bottom - 4), 200) << "the card's light background";
  EXPECT_GT(Ink(panel->GetElement(4)), 20) << "the instruction's words: " << turnTexts[1];
  EXPECT_GT(Ink(panel->GetElement(2)), 10) << "its distance";
  // Its distance is the instruction's distance ahead of the vehicle; the
  // cards are the route's instructions in their order.
  const std::vector<TStepItem>& cards = renderer->GetShownCards();
  ASSERT_EQ(turnTexts.size(), cards.size());
  tq7PWString value, unit;
  const double ahead = second.distance - info->GetTripDistance();
  ASSERT_GT(ahead, 0.0);
  FormatDistance(renderer->Texts(), value, unit, uint32(ahead + 0.5), true, true);
  EXPECT_EQ(Text(value), Text(cards[1].distanceValue));
  EXPECT_EQ(Text(unit), Text(cards[1].distanceUnit));
  // (The start's text names the place of the vehicle, which the drive
  // changed since the route was read above.)
  EXPECT_EQ(turnTexts[2], Text(cards[2].text));
  TRouteInstructionItem start;
  ASSERT_EQ(0, c->GetRouteInstructions().GetAt(start, 0));
  EXPECT_EQ(Text(start.text), Text(cards[0].text));
  EXPECT_FALSE(cards[0].text.IsEmpty());
  EXPECT_NE(0u, Text(cards[0].text).rfind("text ", 0)) << Text(cards[0].text);
  // The neighbours peek in a margin wide at the screen's edges, light
  // card pieces in the card's rows.
  const int32 Mt = int32(renderer->GetDrawer()->GetRenderer()->GetPixelsPerMm() * 0.8f);
  ASSERT_GE(Mt, 4);
  const recti peekLeft(1, card.top + 16, Mt - 1, card.bottom - 16), peekRight(kW - Mt + 1, card.top + 16, kW - 1, card.bottom - 16);
  EXPECT_GT(CountLevel(peekLeft, 200, 255), peekLeft.Width() * peekLeft.Height() / 2) << "the first instruction's card";
  EXPECT_GT(CountLevel(peekRight, 200, 255), peekRight.Width() * peekRight.Height() / 2) << "the third instruction's card";

  // Dragged half the screen to the left, the next card comes in with its
  // icon and words: light from half the screen on, ink on it.
  layout->OnDrag(-kW / 2);
  Frames(2);
  testing_graphics::DumpFramebuffer(*gl, "navscreen_step_neighbours_dragged.png");
  const recti incoming(kW / 2 + 4, card.top + 16, std::min(kW - 2, kW / 2 + card.Width() / 2), card.bottom - 16);
  EXPECT_GT(CountLevel(incoming, 200, 255), incoming.Width() * incoming.Height() / 3) << "the next card's background";
  EXPECT_GT(Ink(recti(kW / 2, card.top, kW, card.bottom)), 20) << "the next card's icon, distance and words";
  // The shown card moved left with the drag: its right part now left of
  // the middle.
  EXPECT_GT(CountLevel(recti(card.right - kW / 2 - 20, card.top + 16, card.right - kW / 2 - 4, card.bottom - 16), 200, 255),
            0);
  layout->OnDrag(0);
  layout->ResetDrag();

  // The first card has no previous neighbour.
  layout->SetPage(0);
  Frames(2);
  EXPECT_EQ(0, renderer->GetShownCard());
  EXPECT_EQ(Text(start.text), Text(renderer->GetShownCards()[0].text));
  layout->ShowGuidanceLayout();
  c->SetServices(wayline_test::Neighbours(sceneSide.get(), screen.get(), &navigationControl, nullptr));
}

// The layout manager's texture drawing over the engine's frame: a picture
// red on its left, blue on its right, drawn over a rectangle, over one given
// right to left (mirrored), flipped, both (plain again), and turned by half
// a turn. Picture: navscreen_texture_mirroring.png.
TEST_F(NavScreenFrameTest, TheManagersTexturesMirrorWhenDrawnRightToLeftOrFlippedAndTurnWithTheirDirection) {
  CNavigationInfo* info = StartGuidedRoute();
  ASSERT_NE(nullptr, info);
  tq7CommonUi::CTQ7NavLayoutMgr* layout = nullptr;
  CNavScreenLayoutRenderer* renderer = nullptr;
  ASSERT_NO_FATAL_FAILURE(WireController(info, layout, renderer));
  DrawFrames(2);
  ASSERT_NE(nullptr, renderer->GetDrawer());
  CRenderer* r = renderer->GetDrawer()->GetRenderer();
  // 8 x 8 texels (red, green, blue, alpha): the left half red, the right blue.
  std::vector<uint8> texels(8 * 8 * 4);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x) {
      uint8* t = &texels[size_t(y * 8 + x) * 4];
      t[0] = x < 4 ? 255 : 0, t[1] = 0, t[2] = x < 4 ? 0 : 255, t[3] = 255;
    }
  CRenderer::TTextureParam param;
  param.width = param.height = 8;
  param.minFilter = param.magFilter = 0x2600;  // nearest
  uint32 texture = r->LoadTexture(param, texels.data(), ETO_Engine);
  ASSERT_NE(0xFFFFFFFFu, texture);
  r->Set2DMode(true);
  const float halfTurn[2] = {-1.0f, 0.0f}, none[2] = {FLT_MAX, FLT_MAX};
  struct Case {
    const char* what;
    int32 left, right;
    bool flip;
    const float* rotation;
    bool redOnLeft;
  };
  const Case cases[] = {
      {"plain", 20, 80, false, nullptr, true},          {"right to left", 180, 120, false, nullptr, false},
      {"flipped", 220, 280, true, nullptr, false},      {"right to left, flipped", 380, 320, true, nullptr, true},
      {"half a turn", 20, 80, false, halfTurn, false},  {"no turn", 120, 180, false, none, true},
  };
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const int32 top = i < 4 ? 300 : 400;
    layout->DrawTexture(texture, cases[i].left, top, cases[i].right, top + 60, 255, cases[i].flip, cases[i].rotation);
  }
  pixels = gl->readPixels();
  testing_graphics::DumpFramebuffer(*gl, "navscreen_texture_mirroring.png");
  for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
    const Case& k = cases[i];
    const int32 top = i < 4 ? 300 : 400, x0 = std::min(k.left, k.right), x1 = std::max(k.left, k.right);
    const uint32 left = Pixel(x0 + 10, top + 30), right = Pixel(x1 - 10, top + 30);
    const uint32 red = 0xFF0000FFu, blue = 0xFFFF0000u;
    EXPECT_TRUE(Near(left, k.redOnLeft ? red : blue, 30)) << k.what << " " << std::hex << left;
    EXPECT_TRUE(Near(right, k.redOnLeft ? blue : red, 30)) << k.what << " " << std::hex << right;
  }
  r->DeleteTexture(texture);
}

class NavScreenJunctionLandscapeTest : public NavScreenJunctionTest {
 protected:
  NavScreenJunctionLandscapeTest() : NavScreenJunctionTest(800, 480) {}
};

// Landscape by day on a numbered road without lanes: the current road's
// shield in a box of its own between the distance box and the arrival box,
// in place of the current street's name; with lanes the lane icon takes
// that place at the bottom. Picture: navscreen_road_shield.png.
TEST_F(NavScreenJunctionLandscapeTest, TheCurrentRoadsShieldStandsBetweenTheBottomBoxes) {
  const int W = frameWidth, H = frameHeight;
  CNavigationInfo* info = StartGuidedRoute();
  ASSERT_NE(nullptr, info);
  Pause(info);
  info->SetCountryCode(tq7PWString(u"AND"), CNavigationInfo::kCurrentRoad);
  info->SetCurrentStreet(tq7PWString(u"Avinguda Meritxell"));
  CRoadInfoRecord number;
  number.m_wszText.Assign(u"CG2");
  tq7std::vector<CRoadInfoRecord> numbers;
  numbers.push_back(number);
  info->SetRoadNumbers(numbers, CNavigationInfo::kCurrentRoad);
  ASSERT_EQ(1, info->GetCurrentRoadNumbers().Count());
  // The shield picture the country's numbers take.
  CSignpostDetails shields;
  shields.SetFromRoadNumbers(info->GetCurrentRoadNumbers(), tq7PWString(u"AND"));
  rectf box(-10, -5, 10, 5);
  const uint32 shield =
      uint32(road_shields::SelectShieldStyle(shields.GetCountryIndex(), shields.GetItem(0)->valueC, box, false, 1, 1, 10).icon);
  plates.push_back(shield);
  std::unique_ptr<testing_graphics::RealIcons> icons = InstallIcons(info, {shield});
  ASSERT_TRUE(icons->ok);
  tq7CommonUi::CTQ7NavLayoutMgr* layout = nullptr;
  CNavScreenLayoutRenderer* renderer = nullptr;
  ASSERT_NO_FATAL_FAILURE(WireController(info, layout, renderer));
  Frames(50);
  testing_graphics::DumpFramebuffer(*gl, "navscreen_road_shield.png");
  const CNavGuidancePanel* panel = renderer->GetPanel();
  ASSERT_NE(nullptr, panel);
  EXPECT_TRUE(renderer->GetLastFacts().roadShield);
  ASSERT_TRUE(panel->HasHandler(14));
  EXPECT_FALSE(panel->HasHandler(13)) << "the shield in place of the street's name";
  // The shield's own colour between the two boxes, centred, none of it
  // over them.
  const recti distance = panel->GetElement(10), arrival = panel->GetElement(9);
  const uint32 colour = testing_graphics::TestScene::IconColor(shield);
  const int32 row = panel->GetBottomRowHeight();
  const recti between(distance.right, H - row, arrival.left, H);
  const int inside = CountNear(between, colour, 20);
  EXPECT_GT(inside, 50) << "the shield picture";
  EXPECT_EQ(0, CountNear(distance, colour, 20));
  EXPECT_EQ(0, CountNear(arrival, colour, 20));
  // The map's own road shields, in the same colour, show through the bottom
  // row beside the boxes: the panel's shield is the largest patch of that
  // colour there.
  const int bw = between.right - between.left, bh = between.bottom - between.top;
  std::vector<int> patch(size_t(bw * bh), -1);
  int left = W, right = 0;
  size_t largest = 0;
  for (int start = 0; start < bw * bh; ++start) {
    if (patch[start] != -1 || !Near(Pixel(between.left + start % bw, between.top + start / bw), colour, 20)) continue;
    std::vector<int> open{start}, members;
    patch[start] = start;
    while (!open.empty()) {
      const int at = open.back();
      open.pop_back();
      members.push_back(at);
      const int ax = at % bw, ay = at / bw;
      const int next[4][2] = {{ax - 1, ay}, {ax + 1, ay}, {ax, ay - 1}, {ax, ay + 1}};
      for (const auto& n : next) {
        if (n[0] < 0 || n[0] >= bw || n[1] < 0 || n[1] >= bh) continue;
        const int k = n[1] * bw + n[0];
        if (patch[k] != -1 || !Near(Pixel(between.left + n[0], between.top + n[1]), colour, 20)) continue;
        patch[k] = start;
        open.push_back(k);
      }
    }
    if (members.size() <= largest) continue;
    largest = members.size();
    left = W, right = 0;
    for (int m : members) left = std::min(left, between.left + m % bw), right = std::max(right, between.left + m % bw);
  }
  EXPECT_NEAR((left + right) / 2, W / 2, 4) << "centred";
  // The light box around it.
  EXPECT_GT(Grey(left - panel->GetMargin() / 2, H - row / 2), 200);

  // With lanes the lane icon stands at the bottom in that place.
  SetLanes(info, true);
  DrawFrames(3);
  EXPECT_TRUE(panel->HasHandler(12));
  EXPECT_FALSE(panel->HasHandler(14));
  EXPECT_EQ(H, panel->GetElement(12).bottom);
}

// The lanes row's layout cases in landscape: two rows, one line of the
// street under the lanes.
TEST_F(NavScreenJunctionLandscapeTest, TheLanesRowTakesOneOfThePanelsRowsUnlessTheSignpostShows) {
  ASSERT_NO_FATAL_FAILURE(CheckLanesRowTable(2));
}

// The arrow toward the vehicle and the distance to it, drawn by the layout
// manager while the map does not follow the vehicle; the auto-zoom button
// while it does. The arrow's icon is a plate wider than high, so that its
// turn shows.
class NavScreenDirectionTest : public NavScreenJunctionTest {
 protected:
  NavScreenDirectionTest() {
    extraStyle = wayline_test::StyleElement("EMIDirectionArrow", 380, 250, 80, 30) +
                 wayline_test::StyleElement("EMIDistanceToDirectionArrow", 340, 330, 140, 50, 36) +
                 wayline_test::StyleElement("EMIAutoZoomOff", 20, 250, 48, 48);
  }
  static constexpr uint32 kArrowIcon = 22032, kStaleArrowIcon = 22033, kAutoZoomIcon = 22149;
};

// Picture: navscreen_direction_arrow.png.
TEST_F(NavScreenDirectionTest, AwayFromTheVehicleTheArrowPointsAlongItsDirectionWithTheDistanceBeside) {
  EXPECT_EQ(5, tq7CommonUi::CTQ7NavLayoutMgr::DirectionAngle(std::cos(2.5 / 57.29577951308232),
                                                              std::sin(2.5 / 57.29577951308232)))
      << "halves away from zero";
  EXPECT_EQ(-5, tq7CommonUi::CTQ7NavLayoutMgr::DirectionAngle(std::cos(-2.5 / 57.29577951308232),
                                                               std::sin(-2.5 / 57.29577951308232)));
  EXPECT_EQ(0, tq7CommonUi::CTQ7NavLayoutMgr::DirectionAngle(std::cos(2.4 / 57.29577951308232),
                                                              std::sin(2.4 / 57.29577951308232)));
  EXPECT_EQ(-90, tq7CommonUi::CTQ7NavLayoutMgr::DirectionAngle(0, -1));

  CNavigationInfo* info = StartGuidedRoute();
  ASSERT_NE(nullptr, info);
  // (The simulation keeps running: the vehicle has its place on the map.)
  for (uint32 id : {kArrowIcon, kStaleArrowIcon, kAutoZoomIcon}) plates.push_back(id);
  std::unique_ptr<testing_graphics::RealIcons> icons = InstallIcons(info, {kArrowIcon, kStaleArrowIcon, kAutoZoomIcon});
  ASSERT_TRUE(icons->ok);
  tq7CommonUi::CTQ7NavLayoutMgr* layout = nullptr;
  CNavScreenLayoutRenderer* renderer = nullptr;
  ASSERT_NO_FATAL_FAILURE(WireController(info, layout, renderer));
  CNavInstructionsRenderer* c = CNavInstructionsRenderer::GetInstance();
  delayed.fix = true;
  c->SetServices(wayline_test::Neighbours(sceneSide.get(), screen.get(), &delayed, nullptr));
  service->ShowCurrentPosition(false, nullptr, -1);
  Frames(20);
  ASSERT_TRUE(service->IsPositionLocked());
  // Following the vehicle: the auto-zoom button only, drawn in a single
  // view where the display style places it (the layout renderer hands it to
  // the manager), and a tap there reaches it.
  EXPECT_TRUE(layout->IsElementVisible(8));
  EXPECT_FALSE(layout->IsElementVisible(6));
  EXPECT_FALSE(layout->IsElementVisible(7));
  const recti arrow(380, 250, 460, 280), distance(340, 330, 480, 380), zoom(20, 753, 67, 800);
  const uint32 arrowColour = testing_graphics::TestScene::IconColor(kArrowIcon);
  const uint32 zoomColour = testing_graphics::TestScene::IconColor(kAutoZoomIcon);
  EXPECT_EQ(0, CountNear(arrow, arrowColour, 20));
  {
    const std::vector<int32>& own = layout->GetOwnDrawnElements();
    EXPECT_NE(own.end(), std::find(own.begin(), own.end(), 8)) << "the auto-zoom button drawn";
  }
  testing_graphics::DumpFramebuffer(*gl, "navscreen_auto_zoom.png");
  EXPECT_GT(CountNear(zoom, zoomColour, 20), 400) << "the button's plate at its place";
  EXPECT_EQ(0, CountNear(recti(100, 753, 147, 800), zoomColour, 20)) << "and nowhere beside it";
  ASSERT_NE(nullptr, renderer->GetPanel());
  EXPECT_EQ(zoom, renderer->GetPanel()->GetElement(23));
  EXPECT_EQ(23, renderer->HitTest(43, 776));
  EXPECT_EQ(cui::EMIAutoZoomOff, c->GetTappedElement(43, 776, service));

  // The map 2 km north of the vehicle, no longer following it: the arrow
  // points down toward it, the distance beside it, no auto-zoom button.
  vec2i car(TQ7INT_MAX, TQ7INT_MAX);
  scene().GetNavigationSys().GetCurrentPosition(&car);
  ASSERT_NE(TQ7INT_MAX, car.x);
  service->UnlockPosition();
  const double north = car.y * 1e-5 + 0.018, east = car.x * 1e-5;
  service->SetCenterEx(tq7ApiImpl::TCoordinates(north, east, 2500), nullptr, nullptr, -1,
                       vec2i(frameWidth / 2, frameHeight / 2), 0, nullptr);
  Frames(20);
  testing_graphics::DumpFramebuffer(*gl, "navscreen_direction_arrow.png");
  ASSERT_FALSE(service->IsPositionLocked());
  EXPECT_FALSE(layout->IsElementVisible(8));
  EXPECT_LT(CountNear(zoom, zoomColour, 20), 20) << "no auto-zoom button away from the vehicle";
  ASSERT_TRUE(layout->IsElementVisible(6));
  ASSERT_TRUE(layout->IsElementVisible(7));
  const std::vector<int32>& own = layout->GetOwnDrawnElements();
  EXPECT_NE(own.end(), std::find(own.begin(), own.end(), 6));
  EXPECT_NE(own.end(), std::find(own.begin(), own.end(), 7));
  // (Screen y grows downward: the vehicle below the arrow gives about -90.)
  const int32 angle = layout->GetDirectionArrowAngle();
  EXPECT_EQ(0, angle % 5);
  EXPECT_GE(angle, -110);
  EXPECT_LE(angle, -70);
  // The 80 x 30 plate turned upright: its colour above and below the
  // element's own rectangle, little at its ends.
  const int cx = (arrow.left + arrow.right) / 2, cy = (arrow.top + arrow.bottom) / 2;
  EXPECT_GT(CountNear(recti(cx - 12, cy - 38, cx + 12, cy - 18), arrowColour, 20), 100) << "above";
  EXPECT_GT(CountNear(recti(cx - 12, cy + 18, cx + 12, cy + 38), arrowColour, 20), 100) << "below";
  EXPECT_LT(CountNear(recti(arrow.left, arrow.top, arrow.left + 15, arrow.bottom), arrowColour, 20), 20);
  // About 2 km from the map point under the car arrow's anchor, in dark
  // ink on the light map.
  const std::string text = Text(layout->GetPositionDistanceText());
  ASSERT_GE(text.size(), 3u) << text;
  EXPECT_EQ("KM", text.substr(text.size() - 2)) << text;
  const double km = std::atof(text.c_str());
  EXPECT_GT(km, 1.0) << text;
  EXPECT_LT(km, 3.5) << text;
  EXPECT_GT(Ink(distance), 30) << "the distance's figures";
  // A position that is no live fix takes the other arrow.
  delayed.fix = false;
  Frames(3);
  EXPECT_FALSE(layout->IsElementVisible(6)) << "no position shown without a fix";
  c->SetServices(wayline_test::Neighbours(sceneSide.get(), screen.get(), &navigationControl, nullptr));
}

}  // namespace
}  // namespace jsr_test

namespace jsr_test {
namespace {

// The step-by-step card with its bar (the instruction background) across
// the top of the screen.
class NavScreenPanelDragTest : public NavScreenFrameTest {
 protected:
  NavScreenPanelDragTest() { extraStyle = wayline_test::StyleElement("EMIRouteInstructionBgr", 0, 0, 480, 200); }
  // A guided route with the controller wired and the navigation layout
  // shown as the step-by-step card.
  void ShowTheCardOfAGuidedRoute(CNavInstructionsRenderer*& c, tq7CommonUi::CTQ7NavLayoutMgr*& layout,
                                 CNavScreenLayoutRenderer*& renderer) {
    CNavigationInfo* info = StartGuidedRoute();
    ASSERT_NE(nullptr, info);
    c = CNavInstructionsRenderer::GetInstance();
    ASSERT_NO_FATAL_FAILURE(WireController(info, layout, renderer));
    c->GetSettings()->SetBool(39, false);
    ASSERT_TRUE(layout->ShowNavigationLayout());
    ASSERT_EQ(eDSKStepByStep, c->GetStyleKind(service));
  }
};

TEST_F(NavScreenPanelDragTest, AFingerDraggingTheCardSidewaysTurnsItsPageAndLeavesTheMap) {
  CNavInstructionsRenderer* c = nullptr;
  tq7CommonUi::CTQ7NavLayoutMgr* layout = nullptr;
  CNavScreenLayoutRenderer* renderer = nullptr;
  ASSERT_NO_FATAL_FAILURE(ShowTheCardOfAGuidedRoute(c, layout, renderer));
  c->SetInstructionsRoute(DrivenRoute(), false);
  layout->SetPage(0);
  DrawFrames(2);
  ASSERT_EQ(0, layout->GetPage());
  const int32 level = service->GetZoomLevel();
  const bool following = service->IsPositionLocked();
  auto touch = [c](int kind, int x, int y) {
    c->TouchEvent(tq7Api::INavInstructionsRenderer::TTouchEvent(kind), 0, x, y);
  };

  // A drag of 300 px to the left on the bar in 250 ms: one page on.
  touch(0, 400, 100);
  for (int i = 1; i <= 5; ++i) {
    Tick(50);
    touch(1, 400 - 60 * i, 100);
  }
  EXPECT_TRUE(layout->IsDragging()) << "the bar follows the finger";
  touch(2, 100, 100);
  EXPECT_FALSE(layout->IsDragging());
  EXPECT_EQ(1, layout->GetPage());
  EXPECT_EQ(1, renderer->GetCurrentItem());
  EXPECT_EQ(level, service->GetZoomLevel()) << "the map did not move";
  EXPECT_EQ(following, service->IsPositionLocked());

  // A slow drag of 200 px (under half the screen, over 300 ms): no page.
  Ticks(100, 10);
  touch(0, 300, 100);
  for (int i = 1; i <= 5; ++i) {
    Tick(100);
    touch(1, 300 - 40 * i, 100);
  }
  touch(2, 100, 100);
  EXPECT_EQ(1, layout->GetPage());
  // (the frame the drag's end asks for)
  DrawFrames(1);

  // Back to the position (the map's position control): the guidance
  // layout replaces the card.
  c->GetTouchHandler(service)->ReturnToPosition();
  EXPECT_EQ(eDSKNavigation, c->GetStyleKind(service));
  // (The camera's animation runs on the wall clock.)
  for (int i = 0; i < 1000 && !service->IsPositionLocked(); ++i) {
    DrawFrames(1);
    usleep(10000);
  }
  EXPECT_TRUE(service->IsPositionLocked()) << "the map went back to the vehicle";
  navigation().StopSimulation();
}

// The card paged on by a drag brings the main map to the junction of the
// instruction it now shows, at the next frames.
TEST_F(NavScreenPanelDragTest, ACardPagedOnBringsTheMainMapToItsInstructionsJunction) {
  CNavInstructionsRenderer* c = nullptr;
  tq7CommonUi::CTQ7NavLayoutMgr* layout = nullptr;
  CNavScreenLayoutRenderer* renderer = nullptr;
  ASSERT_NO_FATAL_FAILURE(ShowTheCardOfAGuidedRoute(c, layout, renderer));
  TBrowsedRoute browsed;
  ASSERT_TRUE(tq7CommonUi::ReadBrowsedRoute(*routes.GetRoute(0), browsed));
  ASSERT_GE(browsed.segments[0].size(), 3u);
  c->SetInstructionsRoute(browsed, false);
  layout->SetPage(0);
  DrawFrames(2);
  ASSERT_EQ(0, layout->GetPage());
  auto touch = [c](int kind, int x, int y) {
    c->TouchEvent(tq7Api::INavInstructionsRenderer::TTouchEvent(kind), 0, x, y);
  };
  touch(0, 400, 100);
  for (int i = 1; i <= 5; ++i) {
    Tick(50);
    touch(1, 400 - 60 * i, 100);
  }
  touch(2, 100, 100);
  ASSERT_EQ(1, layout->GetPage());
  const int32 selected = c->GetSelectedInstructionIndex();
  ASSERT_TRUE(selected >= 0 && size_t(selected) < browsed.segments[0].size()) << selected;
  const TRouteInstructionItem& junction = browsed.segments[0][size_t(selected)];
  auto shown = [&](double& lat, double& lon) {
    int32 x = 0, y = 0;
    tq7ApiImpl::TCoordinates at(0, 0);
    if (!c->GetPositionScreenPoint(service, x, y) ||
        dynamic_cast<CMapService*>(service)->ScreenToWorld(at, vec2i(x, y)) != 0)
      return false;
    lat = at.GetLatitude(), lon = at.GetLongitude();
    return true;
  };
  double lat = 0, lon = 0;
  bool there = false;
  // (The camera's animation runs on the wall clock.)
  for (int i = 0; i < 1000 && !there; ++i) {
    DrawFrames(1);
    there = shown(lat, lon) && std::abs(lat - junction.y) < 0.00005 && std::abs(lon - junction.x) < 0.00005;
    if (!there) usleep(10000);
  }
  EXPECT_TRUE(there) << "the map shows " << lat << ", " << lon << ", not the junction " << junction.y << ", "
                     << junction.x << " of instruction " << selected;
  navigation().StopSimulation();
}

}  // namespace
}  // namespace jsr_test
