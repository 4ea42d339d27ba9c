// The application's listener of the engine's online connection: it keeps the
// states it is told, in order, and (given the engine) whether the last one
// came while an engine callback was in progress.
#pragma once
#include <vector>

#include "Engine/Managers/Engine.h"
#include "Engine/Utils/HTTPOffboard.h"

namespace wayline_test {

class ConnectionStatusRecorder : public IConnectionStatusListener {
 public:
  ConnectionStatusRecorder() = default;
  explicit ConnectionStatusRecorder(CEngine* e) : engine(e) {}
  void OnConnectionStatusUpdate(int32 state) override {
    states.push_back(state);
    if (engine) inCallback = !engine->NoCallbackInProgress();
  }
  CEngine* engine = nullptr;
  std::vector<int32> states;
  bool inCallback = false;
};

}  // namespace wayline_test
