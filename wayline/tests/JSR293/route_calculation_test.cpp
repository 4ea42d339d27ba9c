// Route calculation through the service host: the real engine and command
// server, the navigation service's route instances on the Andorra map, the
// offline computation queued, started on the routing worker and polled by
// the server's timer, and the reports its listeners get.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "Platform/System.h"

#include "andorra_host.h"
#include "support/failing_heap.h"
#include "support/paced_routing_engine.h"

namespace jsr_test {
namespace {

using wayline_test::ListenerCall;
using wayline_test::ProgressRecorder;

class RouteCalculationTest : public AndorraHost {};

// The map installed the way a device gets it: its region file alone in the
// maps folder, the online data folder empty. Loading the installed maps
// unpacks the map file and its overview data into the online data folder,
// where the scene opens the map.
class RegionInstallTest : public AndorraHost {
 protected:
  void WriteAndInstallMap() override {
    const std::string staging = root + "/staging";
    osmmap::OsmMap(Network(), MapOptions()).WriteTo(staging);
    CInstalledMapsList* installed = scene().GetInstalledMaps();
    ASSERT_NE(nullptr, installed);
    region = wayline_test::Text(installed->GetFolder()) + std::to_string(kMapId) + ".cmap";
    mkdir(wayline_test::Text(installed->GetFolder()).c_str(), 0755);
    ASSERT_EQ(0, rename((staging + "/Data/Maps/" + std::to_string(kMapId) + ".cmap").c_str(), region.c_str()));
    const size_t from = log().lines.size();
    ASSERT_TRUE(installed->Reload(true, nullptr));
    EXPECT_EQ(0, LogSince(from, "Fail loading region"));
    ASSERT_EQ(1u, installed->GetRegionCount());
    const int32 index = installed->FindMapIndex(kMapId);
    ASSERT_GE(index, 0);
    EXPECT_TRUE(installed->GetEntry(uint32(index))->onDevice);
    EXPECT_EQ(int32(MapOptions().version), installed->GetMaxFileNumber(kMapId, true));
  }
  std::string region;
};

TEST_F(RegionInstallTest, ARegionFileAloneIsUnpackedIntoTheOnlineFolderAndRoutes) {
  const std::string online = MapsRoot() + "Data/Temporary/Tiles/";
  EXPECT_EQ(phone + "Data/Temporary/Tiles/", online) << "the folder the online storage chose";
  EXPECT_TRUE(std::ifstream(online + std::to_string(kMapId) + "_" + std::to_string(MapOptions().version) + ".map").good())
      << "the map file taken out of the region";
  CNavigationService& nav = navigation();
  ProgressRecorder progress;
  const uint32 id = AndorraRoute(&progress, {{1.5218, 42.5063}, {1.5805, 42.5343}});
  ASSERT_TRUE(nav.AreWaypointsInMap(id));
  EXPECT_EQ(0, nav.RouteCalculation(id, 0, 1, false, false));
  ASSERT_TRUE(TickUntil([&] { return progress.Count("NotifyComplete") == 1; }));
  EXPECT_EQ("NotifyComplete 0", progress.Lines().back());
  CRoutingEngine* engine = nav.GetRouteInstanceData(id);
  ASSERT_NE(nullptr, engine);
  EXPECT_GT(engine->GetPathLinkSize(), 10);
  if (getenv("SERVICE_HOST_DEMO")) {
    std::string files;
    if (DIR* dir = opendir(online.c_str())) {
      std::vector<std::string> names;
      while (dirent* e = readdir(dir))
        if (e->d_name[0] != '.') names.push_back(e->d_name);
      closedir(dir);
      std::sort(names.begin(), names.end());
      for (const std::string& n : names) files += " " + n;
    }
    printf("region install: %s alone in the maps folder; unpacked into the online folder:%s; route of %d links\n",
           region.substr(region.rfind('/') + 1).c_str(), files.c_str(), engine->GetPathLinkSize());
  }
}

TEST_F(RouteCalculationTest, AnAndorraRouteRunsOfflineOnTheRoutingWorker) {
  CNavigationService& nav = navigation();
  ProgressRecorder progress;
  const uint32 id = AndorraRoute(&progress, {{1.5218, 42.5063}, {1.5805, 42.5343}});
  ASSERT_EQ(1u, id);
  ASSERT_TRUE(nav.AreWaypointsInMap(id));
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(0, nav.RouteCalculation(id, 0, 1, false, false));
  EXPECT_EQ(1u, server->GetQueuedCount());
  EXPECT_EQ(0, nav.GetStatus(id)) << "queued by the command, not started";
  Tick();  // the server's step takes it and starts the worker
  EXPECT_EQ(0u, server->GetQueuedCount());
  EXPECT_EQ(2, nav.GetStatus(id));
  // The engine was told that the host runs without the online service (its
  // preferences start out connected).
  ASSERT_NE(nullptr, nav.GetRouteInstanceData(id));
  EXPECT_FALSE(nav.GetRouteInstanceData(id)->GetRoutePreferences()->bOnline);
  ASSERT_TRUE(TickUntil([&] { return progress.Count("NotifyComplete") == 1; }));
  Tick();
  EXPECT_EQ(nullptr, server->GetCurrentCommand());

  const std::vector<ListenerCall> calls = progress.Calls();
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ("NotifyStart", calls.front().name);
  EXPECT_EQ(1, calls.front().a) << "offline";
  EXPECT_EQ("NotifyComplete", calls.back().name);
  EXPECT_EQ(0, calls.back().a);
  // Rising percentages while the worker runs (a tick may come only after a
  // short search has ended, so there may be none here: the paced worker of
  // the progress-step test makes them certain).
  int32 last = -1;
  for (int32 p : progress.Percentages()) {
    EXPECT_GT(p, last);
    EXPECT_LE(p, 100);
    last = p;
  }
  for (const ListenerCall& c : calls) {
    EXPECT_EQ(std::this_thread::get_id(), c.thread) << c.name;
    EXPECT_TRUE(c.inCallback) << c.name;
  }
  // The instance stays, idle, with its route.
  EXPECT_EQ(0, nav.GetStatus(id));
  CRoutingEngine* engine = nav.GetRouteInstanceData(id);
  ASSERT_NE(nullptr, engine);
  EXPECT_EQ(0u, engine->GetError());
  EXPECT_TRUE(engine->IsRouteAvailable(false));
  EXPECT_GT(engine->GetPathLinkSize(), 10);
  EXPECT_EQ(100, nav.GetLastProgressPercent());
  if (getenv("SERVICE_HOST_DEMO")) {
    const long ms = long(std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                                started).count());
    int64 metres = 0;
    for (int32 i = 0; i < engine->GetPathLinkSize(); ++i) metres += engine->GetPathLink(i).m_nLinkLength;
    std::string percentages;
    for (int32 p : progress.Percentages()) percentages += " " + std::to_string(p);
    printf("service host: route 1.5218 E 42.5063 N -> 1.5805 E 42.5343 N offline: progress%s, %d links, %lld m, "
           "%ld ms\n",
           percentages.c_str(), engine->GetPathLinkSize(), static_cast<long long>(metres), ms);
  }
}

TEST_F(RouteCalculationTest, TheMapsFileCachesGrowForARunAndComeBackAfterIt) {
  CNavigationService& nav = navigation();
  ProgressRecorder progress;
  const uint32 id = AndorraRoute(&progress, {{1.5218, 42.5063}, {1.5805, 42.5343}});
  ASSERT_EQ(1u, id);
  CQTMultiMapMgr& maps = scene().GetMultiMapMgr();
  ASSERT_NE(nullptr, maps.GetMainCache());
  const uint32 between = maps.GetMainCache()->GetMemorySize();
  const size_t from = log().lines.size();
  EXPECT_EQ(0, nav.RouteCalculation(id, 0, 1, false, false));
  Tick();
  ASSERT_TRUE(TickUntil([&] { return progress.Count("NotifyComplete") == 1; }));
  // grown at the start of the run, back to the size between runs at its end
  std::vector<long> mains;
  const std::string key = "Multi map files caches size: Main ";
  for (size_t i = from; i < log().lines.size(); ++i) {
    const std::string& l = log().lines[i].second;
    const size_t at = l.find(key);
    if (at != std::string::npos) mains.push_back(std::strtol(l.c_str() + at + key.size(), nullptr, 10));
  }
  ASSERT_EQ(2u, mains.size());
  EXPECT_GT(mains[0], long(between));
  EXPECT_EQ(long(between), mains[1]);
  EXPECT_EQ(between, maps.GetMainCache()->GetMemorySize());
  EXPECT_EQ(0u, nav.GetRouteInstanceData(id)->GetError());
}

TEST_F(RouteCalculationTest, AGuidanceRecalculationNeedsTheVehicleOnTheMap) {
  CNavigationService& nav = navigation();
  ProgressRecorder progress;
  // The waypoints lie on the map; the vehicle has no position on it.
  const uint32 id = AndorraRoute(&progress, {{1.5218, 42.5063}, {1.5805, 42.5343}});
  nav.GetRouteInstances()->SetRouteCalculationMode(id, 1);
  EXPECT_FALSE(nav.AreWaypointsInMap(id));
  nav.GetRouteInstances()->SetRouteCalculationMode(id, 0);
  EXPECT_TRUE(nav.AreWaypointsInMap(id));
  // Without the online service the guidance computation cannot go anywhere.
  EXPECT_EQ(17, nav.RouteCalculation(id, 1, 1, false, true));
  EXPECT_EQ(0u, server->GetQueuedCount());
  EXPECT_EQ((std::vector<std::string>{"NotifyComplete -25"}), progress.Lines());
  EXPECT_EQ(0, nav.RouteCalculation(id, 0, 1, false, true));
  EXPECT_EQ(1u, server->GetQueuedCount());
}

TEST_F(RouteCalculationTest, WhileARouteIsCalculatedAgainItsDrawingKeepsTheOldLinks) {
  CNavigationService& nav = navigation();
  ProgressRecorder progress;
  const uint32 id = AndorraRoute(&progress, {{1.5218, 42.5063}, {1.5805, 42.5343}});
  ASSERT_EQ(0, nav.RouteCalculation(id, 0, 1, false, false));
  ASSERT_TRUE(TickUntil([&] { return progress.Count("NotifyComplete") == 1; }));
  Tick();
  CRoutingEngine* engine = nav.GetRouteInstanceData(id);
  ASSERT_NE(nullptr, engine);
  uint32 shown[] = {id};
  ASSERT_TRUE(nav.SyncRouteDrawings(shown, 1, false));
  CRouteDrawingData* drawing = nav.GetRoute(id);
  ASSERT_NE(nullptr, drawing);
  ASSERT_EQ(&engine->GetPathLinkArray(), drawing->GetPathLinks());
  const size_t links = engine->GetPathLinkArray().size();
  ASSERT_GT(links, 10u);
  ASSERT_EQ(0, nav.RouteCalculation(id, 0, 1, false, false));
  Tick();  // the worker starts on the engine's own links
  ASSERT_NE(nullptr, drawing->GetPathLinks());
  EXPECT_NE(&engine->GetPathLinkArray(), drawing->GetPathLinks());
  EXPECT_EQ(links, drawing->GetPathLinks()->size());
  ASSERT_TRUE(TickUntil([&] { return progress.Count("NotifyComplete") == 2; }));
  Tick();
  ASSERT_EQ(drawing, nav.GetRoute(id));
  EXPECT_EQ(&engine->GetPathLinkArray(), drawing->GetPathLinks()) << "the new route is drawn from the engine again";
}

TEST_F(RouteCalculationTest, ReportedRequestsGetNoStartAndARefusedQueueFailsWith7) {
  CNavigationService& nav = navigation();
  ProgressRecorder progress;
  const uint32 id = AndorraRoute(&progress, {{1.5218, 42.5063}, {1.5805, 42.5343}});
  {
    // No memory for the queued command.
    wayline_test::FailingHeap noMemory;
    EXPECT_EQ(7, nav.RouteCalculation(id, 0, 1, false, true));
  }
  EXPECT_EQ((std::vector<std::string>{"NotifyComplete -14"}), progress.Lines());
  // Reported by the caller: no start of its own, the completion only.
  ProgressRecorder second;
  const uint32 other = AndorraRoute(&second, {{1.5218, 42.5063}, {1.5805, 42.5343}});
  EXPECT_EQ(0, nav.RouteCalculation(other, 0, 1, false, true));
  ASSERT_TRUE(TickUntil([&] { return second.Count("NotifyComplete") == 1; }));
  EXPECT_EQ(0u, second.Count("NotifyStart"));
  EXPECT_EQ((std::vector<std::string>{"NotifyComplete 0"}),
            std::vector<std::string>(1, second.Lines().back()));
}

TEST_F(RouteCalculationTest, AWorkerThatCannotStartIsReportedOnceAndTheInstanceDeletedOnce) {
  CNavigationService& nav = navigation();
  ProgressRecorder progress;
  // Waypoints on the open map, but the instance's engine has no map reader:
  // its computation cannot start.
  const uint32 id = nav.NewRouteInstance(&progress);
  nav.GetRouteInstances()->Get(id)->mapId = int32(kMapId);
  for (int32 i = 0; i < 2; ++i) {
    CBaseWaypoint w;
    w.SetPosition(i ? vec2i(Units(1.5805), Units(42.5343)) : vec2i(Units(1.5218), Units(42.5063)));
    ASSERT_TRUE(nav.GetRouteInstanceData(id)->GetWaypoints()->InsertWaypoint(w, i, true));
  }
  EXPECT_EQ(0, nav.RouteCalculation(id, 0, 1, false, true));
  Ticks(3);
  EXPECT_EQ((std::vector<std::string>{"NotifyComplete -18"}), progress.Lines());
  EXPECT_EQ(nullptr, nav.GetRouteInstanceData(id));
  EXPECT_EQ(nullptr, server->GetCurrentCommand());
  ASSERT_NE(nullptr, tq7PException::GetLast());
  EXPECT_EQ(31, tq7PException::GetLast()->type);
}

TEST_F(RouteCalculationTest, AListenerStartingARouteFromItsCompletionDoesNotReenterTheServer) {
  CNavigationService& nav = navigation();
  ProgressRecorder first, second;
  const uint32 a = AndorraRoute(&first, {{1.5218, 42.5063}, {1.5805, 42.5343}});
  const uint32 b = AndorraRoute(&second, {{1.5805, 42.5343}, {1.5218, 42.5063}});
  size_t queuedInside = 99;
  first.onComplete = [&](int32) {
    EXPECT_EQ(0, nav.RouteCalculation(b, 0, 1, false, false));
    queuedInside = server->GetQueuedCount();
    server->TimerEvent();  // a step from inside a listener does nothing
    EXPECT_EQ(queuedInside, server->GetQueuedCount());
  };
  EXPECT_EQ(0, nav.RouteCalculation(a, 0, 1, false, false));
  ASSERT_TRUE(TickUntil([&] { return second.Count("NotifyComplete") == 1; }));
  EXPECT_EQ(1u, queuedInside);
  EXPECT_EQ("NotifyComplete 0", second.Lines().back());
  EXPECT_EQ(2, nav.GetRouteInstances()->Count());
}

}  // namespace
}  // namespace jsr_test

namespace jsr_test {
namespace {

// A routing worker that runs until it is stopped, while the test sets the
// progress counts the poll reads.
using wayline_test::PacedEngine;

TEST_F(RouteCalculationTest, TheProgressStepIsFivePercentForVariant32AndOneOtherwise) {
  struct Case {
    uint32 variant;
    std::vector<int32> positions, reported;
  } cases[] = {{32, {3, 5, 7, 10, 12}, {5, 10}}, {0, {3, 3, 4, 6}, {3, 4, 6}}};
  for (const Case& c : cases) {
    tq7Platform::SetAppVariant(c.variant);
    CNavigationService& nav = navigation();
    ProgressRecorder progress;
    const uint32 id = AndorraRoute(&progress, {{1.5218, 42.5063}, {1.5805, 42.5343}});
    ASSERT_EQ(0, nav.RouteCalculation(id, 0, 1, false, false));  // NotifyStart, 0 %
    TRouteInstance* r = nav.GetRouteInstances()->Get(id);
    ASSERT_NE(nullptr, r);
    CRoutingEngine* real = r->routingEngine;
    PacedEngine paced;
    r->routingEngine = &paced;
    ASSERT_EQ(1, paced.Start(false, 0, 0));
    ASSERT_TRUE(TickUntil([&] { return paced.HasThread(); }, 2000));
    for (int32 position : c.positions) {
      nav.GetRouteProgress().m_nPosition = position;
      EXPECT_EQ(IQueableObject::eQRunning, nav.GetCommandStatus(IQueableObject::eQRoute, id));
    }
    EXPECT_EQ(c.reported, progress.Percentages()) << "variant " << c.variant;
    paced.StopRouteComputing(true);
    r->routingEngine = real;
    // The queued command finds no instance and ends.
    nav.DeleteRouteFromStore(id);
    Tick();
    EXPECT_EQ(0u, server->GetQueuedCount());
  }
  tq7Platform::SetAppVariant(0);
}

}  // namespace
}  // namespace jsr_test
