// Shared ground of the routing and guidance tests: a platform record per
// test with a captured log, the town network under a map id, an engine
// bound to it, and recording fakes of the engine's listeners.
#pragma once
#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Engine/ApiImpl/Values/RoutePreferencesImpl.h"
#include "Platform/platform_fixture.h"
#include "Platform/TQ7Time.h"
#include "support/roadnet/RoadNetworkDouble.h"
#include "support/roadnet/TestStrings.h"
#include "SearchSys/inc/Routing/PRRouting.h"
#include "support/clock_calls.h"
#include "support/latch_progress.h"
#include "support/route_drawing_recorder.h"
#include "support/route_traffic.h"

namespace routing_test {

using roadnet_test::BuildNetwork;
using roadnet_test::RoadNetworkDouble;
using roadnet_test::Town;
using roadnet_test::TownPlan;




using RecordingObserver = wayline_test::RouteDrawingRecorder;
using LatchProgress = wayline_test::LatchProgress;
using InstantTraffic = wayline_test::RouteTraffic;
using NoRoadblocks = wayline_test::OpenRoads;

// The engine's route preferences (all off, fastest car route by default).
typedef tq7ApiImpl::CRoutePreferencesImpl FixedRouteOptions;

// "|ST|ST-<RT>|": the lanes of a lane record as the route dump draws them,
// the followed arrows in angle brackets.
inline std::string LanePicture(const CLaneDetailsRecord& r) {
  static const char* const names[14] = {"ST", "SR", "RT", "HR", "UR", "SL", "LT",
                                        "HL", "UL", "ML", "MR", "MB", "2R", "2L"};
  std::string s = "|";
  for (const CLaneItemRecord& l : r.m_arrItems) {
    for (uint32 k = 0; k < l.m_arrDirections.size(); ++k) {
      const CLaneDirectionRecord& d = l.m_arrDirections[k];
      if (k) s += "-";
      const char* name = d.m_eType >= 0 && d.m_eType < 14 ? names[d.m_eType] : "??";
      s += d.m_bFollowed ? std::string("<") + name + ">" : std::string(name);
    }
    s += "|";
  }
  return s;
}

// The local time of the matching comes through the clock seam.
inline int64 FixedNow() { return int64(1767000000) * 1000000; }  // 2025-12-29 09:20 UTC

class RoutingTest : public testing_platform::PlatformTest {
 protected:
  static constexpr uint32 kMapId = 7;

  void SetUp() override {
    setenv("TZ", "UTC", 1);
    PlatformTest::SetUp();
    wayline_test::SetNowFunction(&FixedNow);
  }
  void TearDown() override {
    for (CRoutingEngine* e : m_engines) CRoutingEngine::Destroy(e);
    m_engines.clear();
    m_installs.clear();
    wayline_test::SetNowFunction(nullptr);
    PlatformTest::TearDown();
  }

  // Puts a network under a map id for the rest of the test.
  RoadNetworkDouble* Install(std::unique_ptr<RoadNetworkDouble> net, uint32 mapId = kMapId) {
    RoadNetworkDouble* raw = net.get();
    m_installs.push_back(Installed{std::move(net), nullptr});
    m_installs.back().scope.reset(new roadnet_test::ScopedMapInstall(mapId, raw));
    return raw;
  }
  // A new engine, destroyed at the end of the test.
  CRoutingEngine* NewEngine() {
    CRoutingEngine* e = CRoutingEngine::Create();
    m_engines.push_back(e);
    return e;
  }
  // A new engine bound to the map id, with the observer set.
  CRoutingEngine* BoundEngine(uint32 mapId = kMapId) {
    CRoutingEngine* e = NewEngine();
    EXPECT_TRUE(e->Init(roadnet_test::FakeReader(), &strings, mapId, &traffic, &roadblocks));
    e->SetRouteDrawingObserver(&observer);
    e->SetRouteOptions(&options, nullptr);
    return e;
  }
  static CBaseWaypoint Waypoint(const vec2i& mapPosition, const std::u16string& name = u"",
                                const std::u16string& street = u"") {
    CBaseWaypoint w;
    w.SetPosition(mapPosition);
    w.SetText(0, tq7PWString(name.c_str()));
    w.SetText(1, tq7PWString(street.c_str()));
    return w;
  }
  static std::u16string Str(const tq7PWString& s) { return std::u16string(s.GetString()); }
  // Waits until the worker thread of an engine has ended (not only the flag).
  static void WaitForThreadEnd(CRoutingEngine* e) {
    while (e->HasThread()) tq7PThread::Sleep(1);
  }

  roadnet_test::TestStrings strings;
  InstantTraffic traffic;
  NoRoadblocks roadblocks;
  FixedRouteOptions options;
  RecordingObserver observer;

 private:
  struct Installed {
    std::unique_ptr<RoadNetworkDouble> net;
    std::unique_ptr<roadnet_test::ScopedMapInstall> scope;
  };
  std::vector<Installed> m_installs;
  std::vector<CRoutingEngine*> m_engines;
};

// The town installed and one engine bound to it.
class TownEngineTest : public RoutingTest {
 protected:
  void SetUp() override {
    RoutingTest::SetUp();
    town = roadnet_test::MakeTown();
    net = Install(BuildNetwork(town.plan));
    e = BoundEngine();
  }
  Town town;
  RoadNetworkDouble* net = nullptr;
  CRoutingEngine* e = nullptr;
};

}  // namespace routing_test
