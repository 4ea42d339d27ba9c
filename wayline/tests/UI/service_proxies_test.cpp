// The navigation and simulation service proxies: listener substitution,
// pass-through of every other operation, one release of the service.
#include <string>
#include <vector>

#include "../Platform/platform_fixture.h"
#include "Engine/UI/ServiceProxies.h"

namespace {

using namespace tq7Api;

// Arguments the proxies only pass on: distinct addresses of no real object.
char g_objects[8];
template <typename T>
T& Obj(int i) {
  return *reinterpret_cast<T*>(&g_objects[i]);
}
template <typename T>
T* Ptr(int i) {
  return reinterpret_cast<T*>(&g_objects[i]);
}

std::string Arg(const void* p) {
  if (!p) return "null";
  const char* c = static_cast<const char*>(p);
  if (c >= g_objects && c < g_objects + 8) return "#" + std::to_string(c - g_objects);
  return "other";
}

// Records every call with its arguments; answers 100 + the call's number.
class FakeServices : public INavigationService, public ISimulationService {
 public:
  int Note(std::string s) {
    calls.push_back(s);
    return 100 + int(calls.size());
  }
  INavigationListener* lastListener = nullptr;
  std::vector<std::string> calls;
  int releases = 0;

  int32 StartNavigation(const ILandmarkList& w, const IRoutePreferences& p, IPositionProvider* pos,
                        INavigationListener* l, IProgressListener* pr) override {
    lastListener = l;
    return Note("StartNavigation(" + Arg(&w) + "," + Arg(&p) + "," + Arg(pos) + "," + Arg(pr) + ")");
  }
  int StartNavigation(const IRoute& r, IPositionProvider* pos, INavigationListener* l, IProgressListener* pr,
                      bool stop) override {
    lastListener = l;
    return Note("StartNavigationRoute(" + Arg(&r) + "," + Arg(pos) + "," + Arg(pr) + "," + std::to_string(stop) + ")");
  }
  bool IsNavigationActive() override { return Note("IsNavigationActive") != 0; }
  int GetGuidedRoute(IRoute& r) override { return Note("GetGuidedRoute(" + Arg(&r) + ")"); }
  void StopNavigation() override { Note("StopNavigation"); }
  int32 SetNavigationRoadBlock(int32 a, int32 b) override {
    return Note("SetNavigationRoadBlock(" + std::to_string(a) + "," + std::to_string(b) + ")");
  }
  int SetNavigationRoadBlock(const IRouteInstruction& i) override { return Note("SetNavigationRoadBlockI(" + Arg(&i) + ")"); }
  int NavigationPlaceholder() override { return Note("NavigationPlaceholder"); }
  void RepeatVoiceInstruction() override { Note("RepeatVoiceInstruction"); }
  ITransferStatistics* GetTransferStatistics() override {
    Note("GetTransferStatistics");
    return Ptr<ITransferStatistics>(5);
  }
  void* GetInterface(uint32 id) override {
    Note("GetInterface(" + std::to_string(id) + ")");
    return &g_objects[6];
  }
  void Release() override { ++releases; }

  int StartSimulation(const ILandmarkList& w, const IRoutePreferences& p, INavigationListener* l,
                      IProgressListener* pr) override {
    lastListener = l;
    return Note("StartSimulation(" + Arg(&w) + "," + Arg(&p) + "," + Arg(pr) + ")");
  }
  int StartSimulation(const IRoute& r, INavigationListener* l, IProgressListener* pr, bool stop) override {
    lastListener = l;
    return Note("StartSimulationRoute(" + Arg(&r) + "," + Arg(pr) + "," + std::to_string(stop) + ")");
  }
  bool IsSimulationActive() override { return Note("IsSimulationActive") != 0; }
  int GetSimulatedRoute(IRoute& r) override { return Note("GetSimulatedRoute(" + Arg(&r) + ")"); }
  void StopSimulation() override { Note("StopSimulation"); }
  int SetSimulationSpeed(double s) override { return Note("SetSimulationSpeed(" + std::to_string(int(s * 10)) + ")"); }
  double GetSimulationSpeed() override { return Note("GetSimulationSpeed") + 0.5; }
  int GetMaxSimulationSpeedFactor() override { return Note("GetMaxSimulationSpeedFactor"); }
  int GetSimulationSpeedFactor() override { return Note("GetSimulationSpeedFactor"); }
  int SetSimulationSpeedFactor(int f) override { return Note("SetSimulationSpeedFactor(" + std::to_string(f) + ")"); }
  int PauseSimulation() override { return Note("PauseSimulation"); }
  int ResumeSimulation() override { return Note("ResumeSimulation"); }
  bool IsSimulationPaused() override { return Note("IsSimulationPaused") != 0; }
  int32 SetSimulationRoadBlock(int32 a, int32 b) override {
    return Note("SetSimulationRoadBlock(" + std::to_string(a) + "," + std::to_string(b) + ")");
  }
  int SetSimulationRoadBlock(const IRouteInstruction& i) override { return Note("SetSimulationRoadBlockI(" + Arg(&i) + ")"); }
  int SimulationPlaceholder() override { return Note("SimulationPlaceholder"); }
};

class ServiceProxiesTest : public testing_platform::PlatformTest {
 protected:
  FakeServices service;
  ProxyNavigationListener controller;
};

TEST_F(ServiceProxiesTest, ListenersAreReplacedByTheControllersProxy) {
  NavigationServiceProxy* nav = new NavigationServiceProxy(&service, controller);
  INavigationListener* first = Ptr<INavigationListener>(1);
  INavigationListener* second = Ptr<INavigationListener>(2);
  EXPECT_EQ(101, nav->StartNavigation(Obj<const ILandmarkList>(3), Obj<const IRoutePreferences>(4),
                                      Ptr<IPositionProvider>(5), first, Ptr<IProgressListener>(6)));
  EXPECT_EQ(&controller, service.lastListener);
  EXPECT_EQ(first, controller.GetTarget());
  // The route form asks the service to stop a running guidance.
  EXPECT_EQ(102, nav->StartNavigation(Obj<const IRoute>(3), nullptr, second, Ptr<IProgressListener>(6), false));
  EXPECT_EQ(second, controller.GetTarget()) << "the newest caller gets the events";
  EXPECT_EQ(&controller, service.lastListener);
  EXPECT_EQ((std::vector<std::string>{"StartNavigation(#3,#4,#5,#6)", "StartNavigationRoute(#3,null,#6,1)"}),
            service.calls);
  EXPECT_EQ(1, log->Count("NavigationServiceProxy - ctor"));
  nav->Release();
  EXPECT_EQ(1, service.releases);

  SimulationServiceProxy* sim = new SimulationServiceProxy(&service, controller);
  service.calls.clear();
  sim->StartSimulation(Obj<const ILandmarkList>(3), Obj<const IRoutePreferences>(4), first, nullptr);
  EXPECT_EQ(first, controller.GetTarget());
  EXPECT_EQ(&controller, service.lastListener);
  sim->StartSimulation(Obj<const IRoute>(7), second, nullptr, false);
  EXPECT_EQ(second, controller.GetTarget());
  EXPECT_EQ((std::vector<std::string>{"StartSimulation(#3,#4,null)", "StartSimulationRoute(#7,null,1)"}), service.calls);
  sim->Release();
  EXPECT_EQ(2, service.releases);
}

TEST_F(ServiceProxiesTest, EveryOtherOperationPassesThrough) {
  NavigationServiceProxy* nav = new NavigationServiceProxy(&service, controller);
  SimulationServiceProxy* sim = new SimulationServiceProxy(&service, controller);
  EXPECT_TRUE(nav->IsNavigationActive());
  EXPECT_EQ(102, nav->GetGuidedRoute(Obj<IRoute>(1)));
  nav->StopNavigation();
  EXPECT_EQ(104, nav->SetNavigationRoadBlock(500, -3));
  EXPECT_EQ(105, nav->SetNavigationRoadBlock(Obj<const IRouteInstruction>(2)));
  EXPECT_EQ(106, nav->NavigationPlaceholder());
  nav->RepeatVoiceInstruction();
  EXPECT_EQ(Ptr<ITransferStatistics>(5), nav->GetTransferStatistics());
  EXPECT_EQ(&g_objects[6], nav->GetInterface(20100113));
  EXPECT_TRUE(sim->IsSimulationActive());
  EXPECT_EQ(111, sim->GetSimulatedRoute(Obj<IRoute>(1)));
  sim->StopSimulation();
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
  EXPECT_EQ(0, service.releases);
  nav->Release();
  sim->Release();
  EXPECT_EQ(2, service.releases);
}

}  // namespace
