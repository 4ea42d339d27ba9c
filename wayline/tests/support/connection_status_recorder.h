// The application's listener of the engine's online connection: the states
// it is told, in order.
#pragma once
#include <vector>

#include "Engine/Utils/HTTPOffboard.h"

namespace wayline_test {

struct ConnectionStatusRecorder : IConnectionStatusListener {
  void OnConnectionStatusUpdate(int32 state) override { states.push_back(state); }
  std::vector<int32> states;
};

}  // namespace wayline_test
