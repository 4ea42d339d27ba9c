// The navigation control on the engine started through the common UI: the
// start hands it to the top-level controller over the running services
// manager; a screen sets Andorra la Vella and a place up the valley as the
// route's waypoints, asks for the route and gets it calculated by the
// routing service on the written Andorra map, with the route screens' texts
// and the route's own waypoints back as landmarks.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ApiImpl/product_root.h"
#include "Engine/ApiImpl/Routes.h"
#include "Engine/Graphics/NavInstructions/NavInstructionsRenderer.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiNavigation.h"
#include "Engine/TQ7CommonUi/TQ7CommonUiRecentTrips.h"
#include "Platform/Periphery/ApiString.h"
#include "support/common_ui_host.h"
#include "support/wwm_writer.h"

namespace {

using tq7Api::CTQ7CommonUiNavigation;
using tq7ApiImpl::TStringImpl;

std::string Utf8(const tq7Api::IString& s) {
  return s.GetBuffer() ? std::string(tq7PAString(s.GetBuffer()).GetString()) : std::string();
}

class NavigationControlTest : public wayline_test::CommonUiHost {
 protected:
  void SetUp() override {
    CommonUiHost::SetUp();
    if (HasFatalFailure()) return;
    WriteUiStrings({{107, u"Current position"}, {199, u"%d h %d min"}, {200, u"%d min"}, {201, u"%d s"}, {238, u"m"},
                    {239, u"km"}});
    // The world map names Andorra's country round the principality, so that
    // a route's landmarks find the written map through it.
    // (the installed entry's country)
    const wwm_test::Bytes world = wwm_test::AndorraWorld(apiimpl_test::AndorraCountry());
    for (const std::string& base : {phone, card}) wayline_test::WriteFile(base + "Data/Res/WWM.mmd", world);
  }
  void TearDown() override {
    if (places) Manager()->Release(places);
    places = nullptr;
    CommonUiHost::TearDown();
  }
  // The controller's navigation control after the start.
  CTQ7CommonUiNavigation* Control() {
    if (!CNavInstructionsRenderer::HasInstance()) return nullptr;
    return dynamic_cast<CTQ7CommonUiNavigation*>(CNavInstructionsRenderer::GetInstance()->GetNavigation());
  }
  void Add(const char* name, double lat, double lon) {
    tq7Api::ILandmark* l = places->AddNew();
    ASSERT_NE(nullptr, l);
    l->SetName(TStringImpl(name));
    l->GetQualifiedCoordinates().GetCoordinates().Set(lat, lon, 0);
  }

  tq7Api::IList<tq7Api::ILandmark>* places = nullptr;
};

TEST_F(NavigationControlTest, WithoutServicesManagerOrControllerTheControlStaysUninitialized) {
  {
    CTQ7CommonUiNavigation control;
    EXPECT_FALSE(control.Initialize()) << "no services manager before the start";
    EXPECT_FALSE(control.IsInitialized());
    // Nothing to calculate with: a request is not taken.
    control.StartRouting(false, false);
    EXPECT_FALSE(control.IsRouting(false));
    EXPECT_EQ(0, control.GetRouteCount());
  }
  // Started without a top-level controller: the start hands none over, and
  // a control of its own finds none to work for.
  ASSERT_EQ(0, StartCommonUi());
  EXPECT_FALSE(CNavInstructionsRenderer::HasInstance());
  CTQ7CommonUiNavigation control;
  EXPECT_FALSE(control.Initialize());
  EXPECT_FALSE(control.IsInitialized());
  EXPECT_EQ(nullptr, control.GetRoutingService());
  EXPECT_EQ(1, log().Count("CTQ7CommonUiNavigation::Initialize() - Invalid navigation instructions renderer!"));
}

// The capability: set the waypoints, request the route, see it computed.
TEST_F(NavigationControlTest, AScreensRouteRequestIsCalculatedOnTheAndorraMap) {
  // The host's bridge makes the top-level controller before the start.
  ASSERT_NE(nullptr, CNavInstructionsRenderer::GetInstance());
  ASSERT_EQ(0, StartCommonUi());
  // The Andorra map with its country, in the installed-maps list.
  ASSERT_NE(nullptr, apiimpl_test::WriteAndorraMap(*Manager(), true));
  CTQ7CommonUiNavigation* control = Control();
  ASSERT_NE(nullptr, control) << "the start hands the controller its navigation control";
  ASSERT_TRUE(control->IsInitialized());
  ASSERT_NE(nullptr, control->GetRoutingService());
  EXPECT_EQ(0, log().Count("CTQ7CommonUiNavigation::Initialize() - Memory!"));
  EXPECT_FALSE(control->IsAnyOperationActive());
  EXPECT_EQ(2, control->GetMainMapServiceState()) << "the map does not follow the position";

  ASSERT_EQ(0, Manager()->Produce(places));
  Add("Andorra la Vella", 42.5063, 1.5218);
  Add("Canillo", 42.5343, 1.5805);
  EXPECT_EQ(0, control->SetRouteWaypoints(nullptr, true));
  ASSERT_EQ(1, control->SetRouteWaypoints(places, true));
  EXPECT_EQ(2, control->GetWaypointCount());
  EXPECT_TRUE(control->GetRouteDefinition().startGiven) << "two landmarks: the first is the start";
  int32 transport = -1;
  control->GetTransportType(&transport);
  EXPECT_EQ(0, transport);

  TStringImpl text;
  ASSERT_TRUE(control->GetOriginText(&text));
  EXPECT_NE(std::string::npos, Utf8(text).find("Andorra la Vella")) << Utf8(text);
  ASSERT_TRUE(control->GetDestinationText(&text));
  EXPECT_NE(std::string::npos, Utf8(text).find("Canillo")) << Utf8(text);
  EXPECT_FALSE(control->GetRouteSummaryText(&text)) << "no route yet";
  int32 l = -1, t = -1, d = -1;
  EXPECT_EQ(0, control->GetRouteTotals(&l, &t, &d, nullptr));
  EXPECT_EQ(0, control->GetRouteDifferences(0, &l, &t, &d));

  // The request waits for the next tick of the control's timer: routing in
  // the loose sense only. The stored driving mode chooses the route type.
  CNavInstructionsRenderer::GetInstance()->GetSettings()->SetInt(54, 0);
  control->StartRouting(false, true);
  EXPECT_TRUE(control->IsRouting(false));
  EXPECT_FALSE(control->IsRouting(true));
  EXPECT_FALSE(control->IsSimulating(false));
  EXPECT_FALSE(control->IsNavigating(false));
  bool calculating = false;
  ASSERT_TRUE(TickFor([&] {
    calculating = calculating || control->IsRouting(true);
    return !control->IsRouting(false);
  }));
  EXPECT_TRUE(calculating);
  // The calculated route is kept as the newest recent trip.
  ASSERT_EQ(1, control->GetTripCount());
  tq7PWString tripName;
  ASSERT_TRUE(control->GetTripsFolder()->GetName(0, tripName));
  EXPECT_EQ("Route1;1;1;0;;", std::string(tq7PAString(tripName.GetString()).GetString()));
  EXPECT_EQ(0, log().Count("CTQ7CommonUiNavigation::StartRouting() -"));
  EXPECT_FALSE(CNavInstructionsRenderer::GetInstance()->GetSettings()->IsOn(28))
      << "nobody was asked: no acceptance is stored";

  // The route and its alternatives, the first selected.
  ASSERT_GE(control->GetRouteCount(), 1);
  ASSERT_LE(control->GetRouteCount(), 3);
  EXPECT_TRUE(control->HasRoute());
  EXPECT_EQ(0, control->GetCurrentRouteIndex());
  EXPECT_EQ(1, control->GetRouteChoice()) << "the routes are shown for the choice";
  ASSERT_EQ(1, control->GetRouteTotals(&l, &t, &d, nullptr));
  EXPECT_GT(l, 3000);
  EXPECT_GT(t, 60);
  EXPECT_EQ(0, d);
  int32 seconds = 0, metres = 0, delay = -1;
  control->GetRouteValues(0, seconds, metres, delay);
  EXPECT_EQ(l, metres);
  EXPECT_EQ(t, seconds);
  EXPECT_NE(-1, control->GetRouteId(0));
  EXPECT_EQ(-1, control->GetRouteId(control->GetRouteCount()));

  // Differences: none to itself; out of range refused.
  struct Case {
    int32 index, result;
  } cases[] = {{0, 1}, {-1, 0}, {control->GetRouteCount(), 0}};
  for (const Case& c : cases) {
    l = t = d = 7;
    EXPECT_EQ(c.result, control->GetRouteDifferences(c.index, &l, &t, &d)) << c.index;
    if (c.result == 1) {
      EXPECT_EQ(0, l | t | d) << c.index;
    }
  }
  if (control->GetRouteCount() > 1) {
    int32 l1 = 0, t1 = 0, d1 = 0, l0 = 0, t0 = 0, d0 = 0;
    ASSERT_EQ(1, control->GetRouteDifferences(1, &l1, &t1, &d1));
    control->GetRouteTotals(&l0, &t0, &d0, control->GetRoutes()->GetRoute(1));
    int32 lc = 0, tc = 0, dc = 0;
    control->GetRouteTotals(&lc, &tc, &dc, nullptr);
    EXPECT_EQ(l0 - lc, l1);
    EXPECT_EQ(t0 - tc, t1);
  }

  // The summary text of the current route.
  ASSERT_TRUE(control->GetRouteSummaryText(&text));
  const std::string summary = Utf8(text);
  EXPECT_NE(std::string::npos, summary.find(" km - ")) << summary;
  EXPECT_NE(std::string::npos, summary.find(" min")) << summary;

  // The route's waypoints come back as the two landmarks.
  tq7Api::IList<tq7Api::ILandmark>* back = nullptr;
  ASSERT_EQ(0, Manager()->Produce(back));
  ASSERT_TRUE(control->GetWaypointsManager().GetRouteWaypoints(*control->GetRoutes()->GetRoute(0), *back));
  ASSERT_EQ(2, back->Count());
  const double want[2][2] = {{42.5063, 1.5218}, {42.5343, 1.5805}};
  for (int i = 0; i < 2; ++i) {
    const tq7Api::ICoordinates& c = back->GetAt(i)->GetQualifiedCoordinates().GetCoordinates();
    EXPECT_NEAR(want[i][0], c.GetLatitude(), 1e-4) << i;
    EXPECT_NEAR(want[i][1], c.GetLongitude(), 1e-4) << i;
  }
  Manager()->Release(back);

  // A walking route: transport type 2; a reset forgets the routes.
  ASSERT_EQ(1, control->SetRouteWaypoints(places, false));
  control->GetTransportType(&transport);
  EXPECT_EQ(2, transport);
  EXPECT_EQ(-15, control->GetWaypointTexts(0, &text, &text)) << "the controller keeps no destination list";
  EXPECT_EQ(0, control->ResetQuietly());
  EXPECT_EQ(0, control->GetRouteCount());
  EXPECT_FALSE(control->HasRoute());
}

}  // namespace
