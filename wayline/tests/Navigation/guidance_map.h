// The test town installed as the guidance engine's map of id -1, for tests
// that run the navigation system inside the scene (whose headers cannot see
// the road-network double's).
#pragma once

namespace nav_test {

class GuidanceMap {
 public:
  GuidanceMap();
  ~GuidanceMap();
  GuidanceMap(const GuidanceMap&) = delete;
  GuidanceMap& operator=(const GuidanceMap&) = delete;

 private:
  struct Impl;
  Impl* m_p;
};

}  // namespace nav_test
