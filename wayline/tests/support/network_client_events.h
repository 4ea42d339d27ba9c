// A network client of the platform registries: records the resets and
// cancels ("reset", "cancel <wait> <code>") it is told.
#pragma once
#include <string>
#include <vector>

#include "Platform/Streams/PlatformRegistries.h"

namespace wayline_test {

struct NetworkClientEvents : tq7PNetworkClient {
  void ResetConnection() override { events.push_back("reset"); }
  void Cancel(bool wait, int32 code) override {
    events.push_back(std::string("cancel ") + (wait ? "1 " : "0 ") + std::to_string(code));
  }
  std::vector<std::string> events;
};

}  // namespace wayline_test
