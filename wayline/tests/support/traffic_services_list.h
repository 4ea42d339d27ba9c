// The services list of the traffic service: one address per map (kind 5),
// replaced by the test to switch servers; the servers it lists (one unless
// the test says more: then a server reported unavailable is dropped for
// another); lookups counted and unavailable servers noted. Always connected.
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "Engine/MapOverlay/Traffic/TrafficDownloader.h"

namespace wayline_test {

struct TrafficServicesList : ITrafficServices {
  bool GetServiceUrl(uint32 kind, bool, uint32, tq7PAString& out) override {
    std::lock_guard<std::mutex> g(m);
    ++lookups;
    if (kind != 5 || url.empty()) return false;
    out = url.c_str();
    return true;
  }
  bool HasServiceUrl(uint32 kind, const char* u, uint32) override {
    std::lock_guard<std::mutex> g(m);
    return kind == 5 && !url.empty() && (!u || url == u);
  }
  bool ReportUnavailable(const char* u, uint32 kind, int32, bool) override {
    std::lock_guard<std::mutex> g(m);
    reported.push_back(std::string(u) + "/" + std::to_string(kind));
    return servers > 1;
  }
  bool IsConnected() override { return true; }
  std::mutex m;
  std::string url;
  int servers = 1;
  int lookups = 0;
  std::vector<std::string> reported;
};

}  // namespace wayline_test
