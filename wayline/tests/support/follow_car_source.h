// The guidance side of the following car as the navigation system answers
// it while guidance runs: the smoothed place, the coming turn and the camera
// values it was given (counted when asked).
#pragma once
#include "Engine/Navigation/FollowCar.h"
#include "Engine/Navigation/NavigationArrow.h"
#include "SearchSys/inc/Navigation/Smoother.h"

namespace wayline_test {

class FollowCarSource : public IFollowCarSource {
 public:
  bool GetFollowCar(TFollowCar* info, TFollowCarTurn* turn, TFollowCarCamera* camera) override {
    ++asked;
    *info = place;
    *turn = coming;
    *camera = view;
    return true;
  }
  TFollowCar place;
  TFollowCarTurn coming;
  TFollowCarCamera view;
  int asked = 0;
};

}  // namespace wayline_test
