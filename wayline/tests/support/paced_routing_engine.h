// A routing worker that runs until it is stopped, while the test sets the
// progress counts the poll reads.
#pragma once
#include <chrono>
#include <thread>

#include "SearchSys/inc/Routing/PRRouting.h"

namespace wayline_test {

class PacedEngine : public CRoutingEngine {
 public:
  void Run() override {
    while (!IsUserExit()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
};

}  // namespace wayline_test
