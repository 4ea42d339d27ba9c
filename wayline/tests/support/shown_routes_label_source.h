// A label source with a navigation service that shows the routes a test
// lists, each of the kind the test gives it, and navigates the one the test
// names (or none).
#pragma once
#include <map>
#include <vector>

#include "Engine/Managers/LabelMgr.h"
#include "Engine/MapRes/RouteDrawingData.h"
#include "support/plain_source.h"

namespace wayline_test {

struct ShownRoutesLabelSource : PlainSource {
  std::vector<CRouteDrawingData*> shown;
  std::map<const CRouteDrawingData*, int32> kinds;
  const CRouteDrawingData* navigated = nullptr;
  bool HasNavigationService() override { return true; }
  void GetShownRoutes(tq7std::vector<CRouteDrawingData*>& out) override {
    out.clear();
    for (CRouteDrawingData* r : shown) out.push_back(r);
  }
  int32 GetRouteKind(const CRouteDrawingData* r) override { return kinds[r]; }
  const CRouteDrawingData* GetNavigatedRoute() override { return navigated; }
  bool HoldsRoute(const CRouteDrawingData* r) override {
    for (CRouteDrawingData* s : shown)
      if (s == r) return true;
    return false;
  }
};

}  // namespace wayline_test
