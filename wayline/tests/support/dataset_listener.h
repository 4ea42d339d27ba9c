// A listener of landmark searches: counts the finished datasets and keeps
// their types in order.
#pragma once
#include <vector>

#include "Engine/JSR293/Landmarks/VirtualLandmarkStore.h"

namespace wayline_test {

struct DatasetsHeard : ILandmarkSearchListener {
  void OnDatasetFinished(int32 type) override {
    ++told;
    lastType = type;
    types.push_back(type);
  }
  int told = 0;
  int32 lastType = -1;
  std::vector<int32> types;
};

}  // namespace wayline_test
