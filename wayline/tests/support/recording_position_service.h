// A position service as the engine's answers the tracking service: it
// notes the listeners it is given ("add <interval>", "remove", or "remove
// other" for a listener it does not hold) and keeps the one added; it has
// no position yet (its positions are empty ones, its statistics zero) and
// reports the status the test sets (2 by default).
#pragma once
#include <PositionApi.h>

#include <string>
#include <vector>

#include "Engine/ApiImpl/PositionValues.h"

namespace wayline_test {

class RecordingPositionService : public tq7Api::IPositionService {
 public:
  int AddListener(tq7Api::IPositionListener* l, int interval) override {
    calls.push_back("add " + std::to_string(interval));
    listener = l;
    return 0;
  }
  int RemoveListener(tq7Api::IPositionListener* l) override {
    calls.push_back(l == listener ? "remove" : "remove other");
    return 0;
  }
  int GetUpdateInterval() override { return 0; }
  const tq7Api::IPosition& GetLastValidPosition() override { return m_none; }
  const tq7Api::IPosition& GetPosition() override { return m_none; }
  int GetStatus() override { return status; }
  void Reserved() override {}
  const tq7Api::IStatistics& GetStatistics() override { return m_statistics; }
  int Unsupported1() override { return -4; }
  int Unsupported2() override { return -4; }
  int SetEngineValue(int) override { return 0; }
  void Detach() override {}
  void UpdatePositionAndState(const tq7Api::IPosition&, int, bool) override {}
  std::vector<std::string> calls;
  tq7Api::IPositionListener* listener = nullptr;
  int status = 2;

 private:
  tq7ApiImpl::TPositionImpl m_none;
  tq7ApiImpl::TPosStatisticsImpl m_statistics;
};

// The application's tracking listener: the positions it is passed, in
// order.
class CountingTrackingListener : public tq7Api::ITrackingListener {
 public:
  void PositionUpdated(const tq7Api::IPosition& p) override { positions.push_back(&p); }
  std::vector<const tq7Api::IPosition*> positions;
};

}  // namespace wayline_test
