// The engine's landmark and route lists with a fault or a watch of their
// own, for the routing service's tests.
#pragma once
#include "Engine/ApiImpl/Routes.h"
#include "Engine/JSR293/Landmarks/LandmarkStore.h"

namespace jsr_test {

// A landmark list that has no landmark to give from the n-th look-up on
// (counted over all calls).
class FailingList : public tq7ApiImpl::CLandmarkListImpl {
 public:
  explicit FailingList(int failFrom) : failFrom(failFrom) {}
  const tq7Api::ILandmark* GetAt(int index) const override {
    if (++copies >= failFrom) return nullptr;
    return tq7ApiImpl::CLandmarkListImpl::GetAt(index);
  }
  int failFrom;
  mutable int copies = 0;
};

// A route list that says when it goes.
class WatchedList : public tq7ApiImpl::CRouteListImpl {
 public:
  explicit WatchedList(bool* gone) : gone(gone) {}
  ~WatchedList() override { *gone = true; }
  bool* gone;
};

}  // namespace jsr_test
