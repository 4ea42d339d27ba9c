// A caller's landmark list that cannot give one of its landmarks (index 1
// unless the test chooses another): it answers null there, as a list whose
// element is missing does; every other call is the engine list's own.
#pragma once
#include "Engine/JSR293/Landmarks/LandmarkStore.h"

namespace wayline_test {

class GappedLandmarkList : public tq7ApiImpl::CLandmarkListImpl {
 public:
  const tq7Api::ILandmark* GetAt(int index) const override {
    return index != missing ? CLandmarkListImpl::GetAt(index) : nullptr;
  }
  int missing = 1;
};

}  // namespace wayline_test
