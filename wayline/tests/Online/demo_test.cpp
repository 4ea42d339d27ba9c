// A walk through the online services for reading: goes online, downloads the
// test town's map file, asks for a route and goes offline, printing every
// request the loopback server saw (path, owner, fields) and every state
// change. Quiet unless ONLINE_DEMO is set; the checks hold either way.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "Engine/Utils/HTTPOffboardCalculateRoute.h"
#include "MapWriter.h"
#include "online_fixture.h"

namespace {

using namespace online_test;

void Count(int* n) { ++*n; }

class OnlineDemo : public OnlineTest {
 protected:
  // The variable is looked up on each call, and callers build their text even when nothing is
  // printed.
  void Say(const std::string& line) {
    if (std::getenv("ONLINE_DEMO")) std::printf("online: %s\n", line.c_str());
  }
  // Prints the state as its number; offboard must already exist, so MakeOffboard comes first.
  void State() { Say("state " + std::to_string(offboard->GetState())); }
  // The requests that came since the last call.
  void PrintRequests() {
    std::vector<ServerRequest> all = server->Requests();
    for (; printed < all.size(); ++printed) {
      const ServerRequest& r = all[printed];
      // The owner is inferred from the path, not read from the request: any path but these two is
      // shown as 0x70000.
      const char* owner = r.path == "/listmap_terra6" ? "0x10000" : r.path == "/initmap_terra6" ? "0x10001" : "0x70000";
      std::string line = r.method + " " + r.path + " owner " + owner + " fields";
      for (const Field& f : Fields(r.body)) {
        // A tag holds the field number above its low three bits and the wire type in them: 0x1A
        // gives field 3, type 2. Type 2 is length-delimited, so only its size is printed.
        line += " " + std::to_string(f.tag >> 3) + "=";
        line += (f.tag & 7) == 2 ? "[" + std::to_string(f.bytes.size()) + " bytes]" : std::to_string(f.value);
      }
      Say(line);
    }
  }
  // Index of the first request not yet printed; it relies on the server's list only growing during
  // the test.
  size_t printed = 0;
};

TEST_F(OnlineDemo, OnlineTownAndRoute) {
  mapwriter::Town town;
  // Copied by iterators, so zero bytes in the map file do not cut it short.
  std::string mapFile(town.mapFile.begin(), town.mapFile.end());
  ASSERT_TRUE(server->Script("/listmap_terra6", "[" + OnlineServer::Reply(200, "maps list") + "]"));
  ASSERT_TRUE(server->Script("/initmap_terra6", "[" + OnlineServer::Reply(200, mapFile, "\"split\": 4096") + "]"));
  ASSERT_TRUE(server->Script("/route_terra6", "[" + OnlineServer::Reply(200, std::string(500, 'r'), "\"split\": 64") + "]"));
  MakeOffboard();
  MakeStorage();
  State();
  ASSERT_TRUE(offboard->Connect());
  State();
  ASSERT_TRUE(Connected());
  State();
  PrintRequests();

  int done = 0;
  // The observer points at the local done, which must outlive the download. No failure callback is
  // set, so a failed download shows up as the wait below giving up.
  HTTPOffboard::TOperationObserver observer{tq7std::procedure<void>(&Count, &done), tq7std::procedure<void>(),
                                            nullptr};
  ASSERT_TRUE(offboard->InitMap(town.options.mapId, town.options.version, nullptr, observer));
  ASSERT_TRUE(TickUntil([&] { return done == 1; }));
  PrintRequests();
  std::string name = std::to_string(town.options.mapId) + "_" + std::to_string(town.options.version) + ".map";
  EXPECT_EQ(mapFile, ReadFile(folder + name));
  Say("map file " + name + " " + std::to_string(mapFile.size()) + " bytes");

  TRouteParams route;
  route.mapId = town.options.mapId;
  route.mapFileNumber = town.options.version;
  route.routeInstanceId = 1;
  route.waypoints.push_back({1000100, 5000100});
  route.waypoints.push_back({1000900, 5000700});
  route.interfaceLanguage = "eng";
  host.openable[town.options.mapId] = true;
  ASSERT_EQ(0, offboard->CalculateRoute(&route, nullptr));
  // The reply arrives through the host while ticking; its lock guards the check for the route's
  // end.
  ASSERT_TRUE(TickUntil([this] {
    std::lock_guard<std::mutex> g(host.m);
    return !host.routeEnds.empty();
  }));
  PrintRequests();
  Say("route reply " + std::to_string(host.routeReply.size()) + " bytes in " + std::to_string(host.routeBlocks) +
      " blocks");
  EXPECT_EQ(500u, host.routeReply.size());

  offboard->Disconnect();
  State();
  // Only going online and going offline are announced; the connecting state adds no entry.
  EXPECT_EQ((std::vector<bool>{true, false}), host.onlineStates);
}

}  // namespace
