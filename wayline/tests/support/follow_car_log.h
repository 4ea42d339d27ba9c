// A following car of the navigation arrow: writes what the arrow hands it
// ("update x y", "render", "deleted") into a log the test owns; its model
// is loaded.
#pragma once
#include <string>
#include <vector>

#include "Engine/Navigation/NavigationArrow.h"

namespace wayline_test {

class FollowCarLog : public IArrowFollowCar {
 public:
  explicit FollowCarLog(std::vector<std::string>* log) : m_log(log) {}
  ~FollowCarLog() override { m_log->push_back("deleted"); }
  void Update(const vec2i& t) override { m_log->push_back("update " + std::to_string(t.x) + " " + std::to_string(t.y)); }
  void Render(CRenderer&) override { m_log->push_back("render"); }
  bool IsModelLoaded() const override { return true; }

 private:
  std::vector<std::string>* m_log;
};

}  // namespace wayline_test
