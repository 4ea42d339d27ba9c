// The better-route fixture: the engine started through the common UI with
// the written Andorra map and the host's map screen; the navigation control
// calculates Andorra la Vella to Canillo, whose other route is offered as a
// better one. The platform's tool bars are recorded.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ApiImpl/product_root.h"
#include "Engine/ApiImpl/Routes.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/JSR293/MapService.h"
#include "Engine/JSR293/NavigationService.h"
#include "Engine/TQ7CommonUi/AugRealController.h"
#include "Engine/TQ7CommonUi/NavLayoutMgr.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/mvc/toolbars/Toolbars.h"
#include "support/common_ui_host.h"
#include "support/headless_map_screen.h"
#include "support/ui_views.h"
#include "support/wwm_writer.h"
#include "graphics_fixture.h"
#include "testing/egl_headless.h"

namespace better_route_test {

using tq7Api::CTQ7CommonUiNavigation;
using tq7ApiImpl::TStringImpl;

class BetterRouteTest : public wayline_test::CommonUiHost {
 protected:
  enum { kFullScreen = 39, kTrafficInformation = 61, kShowTraffic = 23 };
  void SetUp() override {
    if (drawsFrames) {
      // The engine draws with the product's GL renderer on the host's
      // context (a Mesa surface of the screen's size), as on the device.
      rendererMaker = nullptr;
      tq7Api::IServicesManager::SetHostGLContext(&hostContext);
    }
    CommonUiHost::SetUp();
    if (HasFatalFailure()) return;
    const wwm_test::Bytes world = wwm_test::AndorraWorld(apiimpl_test::AndorraCountry());
    for (const std::string& base : {phone, card}) wayline_test::WriteFile(base + "Data/Res/WWM.mmd", world);
    ASSERT_NE(nullptr, R());
    ASSERT_EQ(0, StartCommonUi());
    ASSERT_TRUE(R()->InitializeStores());
    // The controller's own initialisation makes the navigation layout.
    if (!R()->GetNavLayout()) R()->Initialize();
    map = apiimpl_test::WriteAndorraMap(*Manager(), true);
    ASSERT_NE(nullptr, map);
    control = dynamic_cast<CTQ7CommonUiNavigation*>(R()->GetNavigation());
    ASSERT_NE(nullptr, control);
    layout = dynamic_cast<tq7CommonUi::CTQ7NavLayoutMgr*>(R()->GetNavLayout());
    ASSERT_NE(nullptr, layout);
    Settings()->SetInt(54, 0);
    Settings()->SetBool(28, true);
    Settings()->SetInt(kTrafficInformation, 1);
    mvc::SetViewFactory(&factory);
    // The host's screen gives the map-services controller its main map,
    // which shows the routes.
    ASSERT_TRUE(gl.ok()) << gl.error();
    CTQ7CommonUiAugRealController::GetInstance()->SetScreen(&screen);
    timer.Tick(5);
    CMapService* shown = dynamic_cast<CMapService*>(CTQ7CommonUiAugRealController::GetInstance()->GetMapService());
    ASSERT_NE(nullptr, shown);
    ASSERT_TRUE(Settings()->AttachMapService(shown));
    shown->SetAsCurrent(0);
    ASSERT_EQ(shown, R()->MapServices()->GetMainMapService());
  }
  void TearDown() override {
    for (auto& b : factory.bars)
      if (!b->released && b->delegate) b->delegate->notifyCloseView();
    mvc::ToolbarsControllerImpl::destroyInstance();
    timer.Tick(5);
    mvc::SetViewFactory(nullptr);
    if (control) control->ResetQuietly();
    // The test's route handles give their references back while the engine
    // that holds the routes still runs.
    first.Assign(tq7ApiImpl::CRouteImpl());
    offer.Assign(tq7ApiImpl::CRouteImpl());
    if (places) Manager()->Release(places);
    places = nullptr;
    CTQ7CommonUiAugRealController::DestroyInstance();
    CommonUiHost::TearDown();
    if (drawsFrames) tq7Api::IServicesManager::SetHostGLContext(nullptr);
  }
  CNavInstructionsRenderer* R() { return CNavInstructionsRenderer::GetInstance(); }
  CTQ7CommonUiSettings* Settings() { return R()->GetSettings(); }
  void Add(const char* name, double lat, double lon) {
    tq7Api::ILandmark* l = places->AddNew();
    ASSERT_NE(nullptr, l);
    l->SetName(TStringImpl(name));
    l->GetQualifiedCoordinates().GetCoordinates().Set(lat, lon, 0);
  }
  // The Andorra route calculated, its other route kept as the offer.
  void Calculate() {
    ASSERT_EQ(0, Manager()->Produce(places));
    Add("Andorra la Vella", 42.5063, 1.5218);
    Add("Canillo", 42.5343, 1.5805);
    ASSERT_EQ(1, control->SetRouteWaypoints(places, true));
    control->StartRouting(false, true);
    ASSERT_TRUE(TickFor([&] { return !control->IsRouting(false) && control->GetRouteCount() >= 2; }))
        << "Andorra offers alternatives";
    first.Assign(*control->GetRoutes()->GetRoute(0));
    offer.Assign(*control->GetRoutes()->GetRoute(1));
    ASSERT_FALSE(first.IsEqual(offer));
    control->SelectRoute(0);
  }
  // The calculated route simulated a few seconds along.
  void Simulate() {
    Calculate();
    ASSERT_FALSE(HasFatalFailure());
    control->StartSimulation();
    ASSERT_TRUE(TickFor([&] { return control->GetSimulationService()->IsSimulationActive(); }));
    // A drawn map ends the simulation's start zoom.
    if (drawsFrames) {
      ASSERT_TRUE(DrawUntil([&] { return !control->IsZoomInProgress(); }));
    }
    timer.Tick(3000);
    ASSERT_TRUE(Along(first));
  }
  // The offer as the engine's guidance listener hands it over: shown beside
  // the current route in the overview.
  void Offer() {
    control->GetSimulationServiceListener().BetterRouteFound(offer, 0, 0, 300);
    ASSERT_TRUE(control->HasBetterRoute());
    ASSERT_TRUE(control->IsBetterRouteShown());
  }
  // Frames of the main map on the fake clock until done holds (the map's
  // animations take real time), within a generous limit.
  bool DrawUntil(const std::function<bool()>& done) {
    CMapService* main = dynamic_cast<CMapService*>(R()->MapServices()->GetMainMapService());
    if (!main || !gl.makeCurrent()) return false;
    for (int i = 0; i < 1000 && !done(); ++i) {
      main->RenderOneFrame();
      timer.Tick(20);
      usleep(2000);
    }
    return done();
  }
  bool Along(const tq7ApiImpl::CRouteImpl& route) {
    tq7ApiImpl::CRouteImpl current;
    return control->GetCurrentRoute(&current) == 1 && current.IsEqual(route);
  }
  // The routes drawn on the route layer, by route id, with their fills.
  std::vector<std::pair<uint32, uint32>> Drawn() {
    std::vector<std::pair<uint32, uint32>> out;
    tq7Api::IRoutesCollection* layer = control->RouteLayer();
    for (int32 i = 0; layer && i < layer->GetCount(); ++i) {
      const auto* r = dynamic_cast<const tq7ApiImpl::CRouteImpl*>(layer->GetRoute(i));
      out.push_back({r ? r->GetRouteId() : tq7ApiImpl::CRouteImpl::kNoRoute, layer->GetColor1(i)});
    }
    return out;
  }
  // The traffic tool bar on top, put there by the layout's choice of bar in
  // the instruction layer's next frame; null when the layout chose another.
  mvc::TrafficToolbarImpl* ShowTrafficBar() {
    if (layout) layout->Update();
    if (mvc::ToolbarsControllerImpl::getInstance()->getTopToolbar() != mvc::ToolbarsController::TrafficOverview)
      return nullptr;
    return mvc::TrafficToolbarImpl::getInstance();
  }

  CQTMapMgr* map = nullptr;
  CTQ7CommonUiNavigation* control = nullptr;
  tq7CommonUi::CTQ7NavLayoutMgr* layout = nullptr;
  tq7Api::IList<tq7Api::ILandmark>* places = nullptr;
  tq7ApiImpl::CRouteImpl first, offer;
  wayline_test::RecordingViewFactory factory;
  // Set by a fixture that looks at the main map's frames.
  bool drawsFrames = false;
  testing_support::HeadlessGL gl{320, 480};
  testing_graphics::HeadlessContext hostContext{&gl, 320, 480};
  wayline_test::HeadlessMapScreen screen{&gl};
};

}  // namespace better_route_test
