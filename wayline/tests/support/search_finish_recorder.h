// A search caller's listener: the kind of every search it hears finish, in
// order, and how many finished.
#pragma once
#include <vector>

#include "Engine/ApiImpl/Search.h"

namespace wayline_test {

struct SearchFinishes : ISearchListener {
  void OnSearchFinished(int32 kind) override {
    kinds.push_back(kind);
    ++finished;
  }
  std::vector<int32> kinds;
  int finished = 0;
};

}  // namespace wayline_test
