// The engine's navigation and simulation services as the service proxies
// reach them: every call recorded with its arguments (the pass-on arguments
// by their index among opaque addresses of no real object), answering 100 +
// the call's number; the last listener given and the releases kept.
#pragma once
#include <NavigationApi.h>

#include <string>
#include <vector>

#include "Engine/UI/ServiceProxies.h"

namespace wayline_test {
namespace proxied_services {

using namespace tq7Api;

// Arguments the proxies only pass on: distinct addresses of no real object.
inline char g_objects[8];
// Only the address may be used: no object lives there, so reading a member or calling a method
// through it is undefined. The index runs from 0 to 7, the size of g_objects.
template <typename T>
T& Obj(int i) {
  return *reinterpret_cast<T*>(&g_objects[i]);
}
// Gives the same address as Obj for the same index, so both print alike in the journal.
template <typename T>
T* Ptr(int i) {
  return reinterpret_cast<T*>(&g_objects[i]);
}

// The array holds chars, so the distance from its start is the index: Obj(3) or Ptr(3) prints as
// "#3". Addresses outside the array print as "other", which keeps the text the same from run to
// run.
inline std::string Arg(const void* p) {
  if (!p) return "null";
  const char* c = static_cast<const char*>(p);
  if (c >= g_objects && c < g_objects + 8) return "#" + std::to_string(c - g_objects);
  return "other";
}

// Records every call with its arguments; answers 100 + the call's number.
class JournaledServices : public INavigationService, public ISimulationService {
 public:
  // Counts after adding, so the first call answers 101 and the third 103. A differing number per
  // call lets a test see that a proxy handed back this very call's result. Clearing calls starts
  // the numbers at 101 again.
  int Note(std::string s) {
    calls.push_back(s);
    return 100 + int(calls.size());
  }
  INavigationListener* lastListener = nullptr;
  std::vector<std::string> calls;
  int releases = 0;

  // The listener is left out of the text and kept in lastListener, which all four start methods
  // share: the latest start overwrites it, also with null.
  int32 StartNavigation(const ILandmarkList& w, const IRoutePreferences& p, IPositionProvider* pos,
                        INavigationListener* l, IProgressListener* pr) override {
    lastListener = l;
    return Note("StartNavigation(" + Arg(&w) + "," + Arg(&p) + "," + Arg(pos) + "," + Arg(pr) + ")");
  }
  // "Route" in the text tells this overload from the landmark one; the flag prints as 1 or 0.
  int StartNavigation(const IRoute& r, IPositionProvider* pos, INavigationListener* l, IProgressListener* pr,
                      bool stop) override {
    lastListener = l;
    return Note("StartNavigationRoute(" + Arg(&r) + "," + Arg(pos) + "," + Arg(pr) + "," + std::to_string(stop) + ")");
  }
  // Note's answer is above 100, so this is true on every call, as are the two simulation queries
  // built the same way.
  bool IsNavigationActive() override { return Note("IsNavigationActive") != 0; }
  int GetGuidedRoute(IRoute& r) override { return Note("GetGuidedRoute(" + Arg(&r) + ")"); }
  // Calls without a result use up a number too: after a first call answering 101 and this one, the
  // next answers 103.
  void StopNavigation() override { Note("StopNavigation"); }
  int32 SetNavigationRoadBlock(int32 a, int32 b) override {
    return Note("SetNavigationRoadBlock(" + std::to_string(a) + "," + std::to_string(b) + ")");
  }
  int SetNavigationRoadBlock(const IRouteInstruction& i) override { return Note("SetNavigationRoadBlockI(" + Arg(&i) + ")"); }
  int NavigationPlaceholder() override { return Note("NavigationPlaceholder"); }
  void RepeatVoiceInstruction() override { Note("RepeatVoiceInstruction"); }
  // Hands out the opaque address of index 5, for comparing only; GetInterface does the same with
  // index 6.
  ITransferStatistics* GetTransferStatistics() override {
    Note("GetTransferStatistics");
    return Ptr<ITransferStatistics>(5);
  }
  void* GetInterface(uint32 id) override {
    Note("GetInterface(" + std::to_string(id) + ")");
    return &g_objects[6];
  }
  // Counted apart from calls, so a release neither shows in the journal nor shifts the numbers. It
  // frees nothing; the object stays with its owner.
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
  // Written in tenths, cut toward zero: 1.5 is listed as 15 and 2.37 as 23.
  int SetSimulationSpeed(double s) override { return Note("SetSimulationSpeed(" + std::to_string(int(s * 10)) + ")"); }
  // The half makes the answer fractional, 101.5 for a first call, so a proxy that passed it
  // through an integer would show.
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
  // The trailing "I" marks the instruction overload, as on the navigation side.
  int SetSimulationRoadBlock(const IRouteInstruction& i) override { return Note("SetSimulationRoadBlockI(" + Arg(&i) + ")"); }
  int SimulationPlaceholder() override { return Note("SimulationPlaceholder"); }
};

}  // namespace proxied_services
}  // namespace wayline_test
