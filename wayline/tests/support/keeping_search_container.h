// A container of atomic search objects that keeps the objects it is given
// (and deletes them at its end) instead of queueing them; it counts the
// starts it is told of.
#pragma once
#include <vector>

#include "Engine/JSR293/Geocoding/AtomicSearch.h"

namespace wayline_test {

class KeepingContainer : public IAtomicSearchObjContainer {
 public:
  ~KeepingContainer() override {
    for (IAtomicSearchObj* o : kept) delete o;
  }
  void OnSearchStarting() override { ++starting; }
  bool AddSearch(IAtomicSearchObj* search) override {
    kept.push_back(search);
    return true;
  }
  int starting = 0;
  std::vector<IAtomicSearchObj*> kept;
};

}  // namespace wayline_test
