// The test town installed as the guidance engine's map of id -1, for tests
// that run the navigation system inside the scene (whose headers cannot see
// the road-network double's).
#pragma once

namespace nav_test {

class GuidanceMap {
 public:
  // With attachFails the guidance engine cannot bind to the map.
  explicit GuidanceMap(bool attachFails = false, unsigned mapId = 0xFFFFFFFFu);
  ~GuidanceMap();
  GuidanceMap(const GuidanceMap&) = delete;
  GuidanceMap& operator=(const GuidanceMap&) = delete;

 private:
  struct Impl;
  Impl* m_p;
};

}  // namespace nav_test
