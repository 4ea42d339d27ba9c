// The services manager's resource update listener: the paths of the
// resources it hears updated, in order.
#pragma once
#include <string>
#include <vector>

#include "Engine/ApiImpl/ResourceUpdater.h"
#include "Platform/DString.h"

namespace wayline_test {

struct ResourceUpdateJournal : tq7Api::CServicesManager::IResourceUpdateListener {
  void OnResourceUpdated(const tq7PWString& path) override { paths.push_back(tq7PAString(path).GetString()); }
  std::vector<std::string> paths;
};

}  // namespace wayline_test
