// The labels of a map extension resource: keeps every landmark item handed
// on, in order, and takes each.
#pragma once
#include <vector>

#include "Engine/MapResExt/MapResExt.h"
#include "Engine/Landmarks/LandmarkRes.h"

namespace wayline_test {

class LandmarkLabelsRecorder : public IMapResExtLabels {
 public:
  bool AddLabel(CMapResExtItem* item) override {
    added.push_back(static_cast<CLandmarkItem*>(item));
    return true;
  }
  std::vector<CLandmarkItem*> added;
};

}  // namespace wayline_test
