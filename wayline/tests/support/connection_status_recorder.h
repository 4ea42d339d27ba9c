// The application's connection status listener: it keeps the states it is
// told and whether the last one came while an engine callback was in
// progress.
#pragma once
#include <vector>

#include "Engine/Managers/Engine.h"
#include "Engine/Utils/HTTPOffboard.h"

namespace wayline_test {

class ConnectionStatusRecorder : public IConnectionStatusListener {
 public:
  explicit ConnectionStatusRecorder(CEngine* e) : engine(e) {}
  void OnConnectionStatusUpdate(int32 state) override {
    states.push_back(state);
    inCallback = !engine->NoCallbackInProgress();
  }
  CEngine* engine;
  std::vector<int32> states;
  bool inCallback = false;
};

}  // namespace wayline_test
