#include "guidance_map.h"

#include <memory>

#include "RoadNetwork/RoadNetworkDouble.h"
#include "RoadNetwork/TownPlan.h"

namespace nav_test {

struct GuidanceMap::Impl {
  Impl(bool attachFails, unsigned mapId) : install(mapId, net.get()) { net->SetAttachFails(attachFails); }
  roadnet_test::Town town = roadnet_test::MakeTown();
  std::unique_ptr<roadnet_test::RoadNetworkDouble> net = roadnet_test::BuildNetwork(town.spec);
  roadnet_test::ScopedMapInstall install;
};

GuidanceMap::GuidanceMap(bool attachFails, unsigned mapId) : m_p(new Impl(attachFails, mapId)) {}
GuidanceMap::~GuidanceMap() { delete m_p; }

}  // namespace nav_test
