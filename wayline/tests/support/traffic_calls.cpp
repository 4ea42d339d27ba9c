/*
 * Notes each wrapped routing data request in state shared under one mutex, then forwards it;
 * readers get a copy.
 */
#include "support/traffic_calls.h"

#include <mutex>

class CTrafficManager;

// The name is already mangled, so extern "C" keeps it exact for the linker; traffic takes the
// place of the implicit this.
extern "C" bool __real__ZN15CTrafficManager19DownloadRoutingDataERK5vec2ib(CTrafficManager* traffic,
                                                                            const vec2i& position, bool force);

namespace {
std::mutex g_mutex;
wayline_test::RoutingDataRequests g_requests;
}  // namespace

extern "C" bool __wrap__ZN15CTrafficManager19DownloadRoutingDataERK5vec2ib(CTrafficManager* traffic,
                                                                            const vec2i& position, bool force) {
  {
    std::lock_guard<std::mutex> g(g_mutex);
    ++g_requests.count;
    g_requests.last = position;
    g_requests.lastForce = force;
  }
  // Runs after the lock is released, so a nested request cannot deadlock on the non-recursive
  // mutex; requests that return false are counted too.
  return __real__ZN15CTrafficManager19DownloadRoutingDataERK5vec2ib(traffic, position, force);
}

namespace wayline_test {

RoutingDataRequests RoutingDataRequestsSeen() {
  std::lock_guard<std::mutex> g(g_mutex);
  return g_requests;
}

}  // namespace wayline_test
