#include "guidance_map.h"

#include <memory>

#include "RoadNetwork/RoadNetworkDouble.h"
#include "RoadNetwork/TownPlan.h"

namespace nav_test {

struct GuidanceMap::Impl {
  roadnet_test::Town town = roadnet_test::MakeTown();
  std::unique_ptr<roadnet_test::RoadNetworkDouble> net = roadnet_test::BuildNetwork(town.spec);
  roadnet_test::ScopedMapInstall install{0xFFFFFFFFu, net.get()};
};

GuidanceMap::GuidanceMap() : m_p(new Impl) {}
GuidanceMap::~GuidanceMap() { delete m_p; }

}  // namespace nav_test
