// The engine's services manager for tests on a bare platform that need the
// screen controller's landmark stores: a landmark store manager of its own
// (the stores' files under the platform's data root), made on first use.
// Install it before the platform fixture's SetUp and drop the store manager
// (DropStores) before the platform shuts down.
#pragma once
#include <memory>

#include "Engine/ApiImpl/ServicesManagerImpl.h"
#include "Engine/JSR293/Landmarks/LandmarkStoreMgr.h"

namespace wayline_test {

class StoresServicesManager : public tq7Api::CServicesManager {
 public:
  tq7Api::ILandmarkStoreManager* GetLandmarkStoreManager() override {
    if (!stores) stores.reset(new CLandmarkStoreMgr(nullptr));
    return stores.get();
  }
  void DropStores() { stores.reset(); }
  std::unique_ptr<CLandmarkStoreMgr> stores;
};

}  // namespace wayline_test
