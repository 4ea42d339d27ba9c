// A drawn paths collection's owner that counts the refreshes it is asked
// for.
#pragma once
#include "Engine/MapRes/DrawnPaths.h"

namespace wayline_test {

struct PathsRefreshOwner : CPathsCollection::IOwner {
  int32 refreshes = 0;
  void RefreshPaths() override { ++refreshes; }
};

}  // namespace wayline_test
