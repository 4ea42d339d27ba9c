// The navigation and simulation service proxies: listener substitution,
// pass-through of every other operation, one release of the service.
#include <string>
#include <vector>

#include "../Platform/platform_fixture.h"
#include "Engine/UI/ServiceProxies.h"
#include "support/journaled_navigation_services.h"

namespace {

using namespace tq7Api;

using wayline_test::proxied_services::Obj;
using wayline_test::proxied_services::Ptr;
using wayline_test::proxied_services::g_objects;
using FakeServices = wayline_test::proxied_services::JournaledServices;

// Drives the navigation and simulation proxies over one fake service that writes each call to a
// journal. A start call stores the caller's listener as the target of the shared controller and
// hands the controller itself to the service; the other operations go through with their arguments
// and results unchanged. Both proxies use the same service and controller, so the journal, the
// target and the release count carry over from one proxy to the other within a test. The proxies
// come from new and are given up through Release.
class ServiceProxiesTest : public testing_platform::PlatformTest {
 protected:
  FakeServices service;
  ProxyNavigationListener controller;
};

TEST_F(ServiceProxiesTest, ListenersAreReplacedByTheControllersProxy) {
  NavigationServiceProxy* nav = new NavigationServiceProxy(&service, controller);
  // Ptr and Obj make numbered dummies; the journal shows them as # and the number, so an argument
  // that is swapped or lost can be seen.
  INavigationListener* first = Ptr<INavigationListener>(1);
  INavigationListener* second = Ptr<INavigationListener>(2);
  EXPECT_EQ(101, nav->StartNavigation(Obj<const ILandmarkList>(3), Obj<const IRoutePreferences>(4),
                                      Ptr<IPositionProvider>(5), first, Ptr<IProgressListener>(6)));
  // The service must see the controller and not the caller's listener, which is reachable only as
  // the controller's target.
  EXPECT_EQ(&controller, service.lastListener);
  EXPECT_EQ(first, controller.GetTarget());
  // The route form asks the service to stop a running guidance.
  EXPECT_EQ(102, nav->StartNavigation(Obj<const IRoute>(3), nullptr, second, Ptr<IProgressListener>(6), false));
  EXPECT_EQ(second, controller.GetTarget()) << "the newest caller gets the events";
  EXPECT_EQ(&controller, service.lastListener);
  // The listener is left out of the journal, as lastListener covers it. The caller passed false as
  // the last argument of the route form, but the service receives 1.
  EXPECT_EQ((std::vector<std::string>{"StartNavigation(#3,#4,#5,#6)", "StartNavigationRoute(#3,null,#6,1)"}),
            service.calls);
  EXPECT_EQ(1, log->Count("NavigationServiceProxy - ctor"));
  nav->Release();
  // Releasing the proxy releases the service once. The fake only counts this, so it can serve the
  // simulation proxy next.
  EXPECT_EQ(1, service.releases);

  SimulationServiceProxy* sim = new SimulationServiceProxy(&service, controller);
  // The navigation calls are dropped so that the journal compared below holds the simulation calls
  // alone.
  service.calls.clear();
  sim->StartSimulation(Obj<const ILandmarkList>(3), Obj<const IRoutePreferences>(4), first, nullptr);
  EXPECT_EQ(first, controller.GetTarget());
  EXPECT_EQ(&controller, service.lastListener);
  sim->StartSimulation(Obj<const IRoute>(7), second, nullptr, false);
  EXPECT_EQ(second, controller.GetTarget());
  // As with navigation, the route form turns the caller's false into 1 for the service.
  EXPECT_EQ((std::vector<std::string>{"StartSimulation(#3,#4,null)", "StartSimulationRoute(#7,null,1)"}), service.calls);
  sim->Release();
  // The count was not cleared: one release from each proxy.
  EXPECT_EQ(2, service.releases);
}

TEST_F(ServiceProxiesTest, EveryOtherOperationPassesThrough) {
  NavigationServiceProxy* nav = new NavigationServiceProxy(&service, controller);
  SimulationServiceProxy* sim = new SimulationServiceProxy(&service, controller);
  // Many of the results are distinct numbers, so a proxy method that forwards to the wrong
  // operation shows up in its result as well as in the journal.
  EXPECT_TRUE(nav->IsNavigationActive());
  EXPECT_EQ(102, nav->GetGuidedRoute(Obj<IRoute>(1)));
  nav->StopNavigation();
  EXPECT_EQ(104, nav->SetNavigationRoadBlock(500, -3));
  // The two forms of the road block call share a name; the journal marks the one taking an
  // instruction with a final I.
  EXPECT_EQ(105, nav->SetNavigationRoadBlock(Obj<const IRouteInstruction>(2)));
  EXPECT_EQ(106, nav->NavigationPlaceholder());
  nav->RepeatVoiceInstruction();
  EXPECT_EQ(Ptr<ITransferStatistics>(5), nav->GetTransferStatistics());
  EXPECT_EQ(&g_objects[6], nav->GetInterface(20100113));
  EXPECT_TRUE(sim->IsSimulationActive());
  EXPECT_EQ(111, sim->GetSimulatedRoute(Obj<IRoute>(1)));
  sim->StopSimulation();
  // The journal writes this speed as 25, ten times the value, which keeps the fraction visible in
  // a whole number.
  EXPECT_EQ(113, sim->SetSimulationSpeed(2.5));
  EXPECT_EQ(114.5, sim->GetSimulationSpeed());
  EXPECT_EQ(115, sim->GetMaxSimulationSpeedFactor());
  EXPECT_EQ(116, sim->GetSimulationSpeedFactor());
  EXPECT_EQ(117, sim->SetSimulationSpeedFactor(4));
  EXPECT_EQ(118, sim->PauseSimulation());
  EXPECT_EQ(119, sim->ResumeSimulation());
  EXPECT_TRUE(sim->IsSimulationPaused());
  EXPECT_EQ(121, sim->SetSimulationRoadBlock(7, 8));
  EXPECT_EQ(122, sim->SetSimulationRoadBlock(Obj<const IRouteInstruction>(2)));
  EXPECT_EQ(123, sim->SimulationPlaceholder());
  sim->RepeatVoiceInstruction();
  EXPECT_EQ(Ptr<ITransferStatistics>(5), sim->GetTransferStatistics());
  EXPECT_EQ(&g_objects[6], sim->GetInterface(1));
  // Compared as one sequence, so an extra, missing or doubled call to the service fails the test
  // too.
  EXPECT_EQ((std::vector<std::string>{
                "IsNavigationActive", "GetGuidedRoute(#1)", "StopNavigation", "SetNavigationRoadBlock(500,-3)",
                "SetNavigationRoadBlockI(#2)", "NavigationPlaceholder", "RepeatVoiceInstruction",
                "GetTransferStatistics", "GetInterface(20100113)", "IsSimulationActive", "GetSimulatedRoute(#1)",
                "StopSimulation", "SetSimulationSpeed(25)", "GetSimulationSpeed", "GetMaxSimulationSpeedFactor",
                "GetSimulationSpeedFactor", "SetSimulationSpeedFactor(4)", "PauseSimulation", "ResumeSimulation",
                "IsSimulationPaused", "SetSimulationRoadBlock(7,8)", "SetSimulationRoadBlockI(#2)",
                "SimulationPlaceholder", "RepeatVoiceInstruction", "GetTransferStatistics", "GetInterface(1)"}),
            service.calls);
  EXPECT_EQ(nullptr, controller.GetTarget()) << "no listener-taking call was made";
  // Passing calls through must not release the service; the count moves only with the two Release
  // calls below.
  EXPECT_EQ(0, service.releases);
  nav->Release();
  sim->Release();
  EXPECT_EQ(2, service.releases);
}

}  // namespace
