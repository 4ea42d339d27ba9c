// The owner of a cache of database nodes that refuses to recycle busy nodes
// (flag bit 0), grows by five nodes and counts the questions.
#pragma once
#include "Platform/Periphery/DbNode.h"

namespace wayline_test {

class BusyNodeCache : public db_gnode_cache {
 public:
  int CanRecycle(_db_gnode* n) override {
    ++asked;
    return (n->flags & 1) ? 0 : 1;
  }
  uint32 GrowStep() override { return 5; }
  int asked = 0;
};

}  // namespace wayline_test
